// The readers of the Excel kinds: each finds its cell, sheet or chart and
// says what it shows in a candidate's words.

#include "officecheck/ExcelDoc.h"
#include "officecheck/OfficeUnits.h"

#include <QRegularExpression>

#include <cmath>

namespace OfficeCheck {

namespace {

// Every reader below must be handed an Excel document. The static_cast does no check, so it relies
// on the caller matching the format given in the kind table.
const ExcelDoc& X(const OfficeDoc& d) { return static_cast<const ExcelDoc&>(d); }

// A located address: sheet, row and column are set as the sheet's cell map keys them. cell stays
// null when nothing is stored there, and readers then use an empty value and style 0.
struct At {
    const XlSheet* sheet = nullptr;
    int row = 0, col = 0;
    const XlCell* cell = nullptr;
};

// Returns nothing when Locate cannot resolve the target. An address that resolves but holds no
// cell still yields an At, so readers can tell a wrong reference (NoCell) from an empty cell.
std::optional<At> Cell(const ExcelDoc& doc, const QString& target)
{
    At at;
    if (!doc.Locate(target, &at.sheet, &at.row, &at.col))
        return std::nullopt;
    const auto it = at.sheet->cells.constFind({at.row, at.col});
    at.cell = it == at.sheet->cells.constEnd() ? nullptr : &*it;
    return at;
}

// Maps the style's horizontal alignment to the word that ExcelAlign compares with AlignWanted's
// result. centerContinuous counts as centred, and an empty or unknown value reads as 常规.
QString AlignText(const QString& h)
{
    if (h == QLatin1String("center") || h == QLatin1String("centerContinuous"))
        return QStringLiteral("居中");
    if (h == QLatin1String("right"))
        return QStringLiteral("右对齐");
    if (h == QLatin1String("left"))
        return QStringLiteral("左对齐");
    if (h == QLatin1String("justify") || h == QLatin1String("distributed"))
        return QStringLiteral("两端对齐");
    return QStringLiteral("常规");
}


// "Sheet1!$A$2:$A$5" -> bounding box in (r1, c1, r2, c2).
bool RefBox(const QString& ref, int box[4])
{
    // Only the text after the last '!' is kept, without '$' or parentheses: "Sheet1!$A$2:$A$5"
    // becomes "A2:A5". The sheet named in the reference plays no part.
    QString area = ref.section(QLatin1Char('!'), -1).remove(QLatin1Char('$')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    const QStringList ends = area.split(QLatin1Char(':'));
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    // A single cell such as "B3" gives a one-cell box with both corners at B3.
    if (!ParseCellRef(ends.first(), &r1, &c1))
        return false;
    r2 = r1;
    c2 = c1;
    if (ends.size() == 2 && !ParseCellRef(ends.at(1), &r2, &c2))
        return false;
    // Corners are sorted, so "A5:A2" and "A2:A5" give the same box.
    box[0] = std::min(r1, r2);
    box[1] = std::min(c1, c2);
    box[2] = std::max(r1, r2);
    box[3] = std::max(c1, c2);
    return true;
}

// Unites every piece of every series reference into one bounding box, splitting on commas for
// references that list several areas. Sheet names are dropped, unparsable pieces are skipped, and
// no parsable piece gives an empty string. Example: "$A$2:$A$5" and "$B$2:$B$5" give rows 2 to 5
// and columns 1 to 2, written as the two corners.
QString ChartRange(const XlChart& chart)
{
    int all[4] = {0, 0, 0, 0};
    bool any = false;
    for (const QString& ref : chart.refs) {
        for (const QString& piece : ref.split(QLatin1Char(','))) {
            int box[4];
            if (!RefBox(piece, box))
                continue;
            if (!any) {
                std::copy(box, box + 4, all);
                any = true;
            } else {
                all[0] = std::min(all[0], box[0]);
                all[1] = std::min(all[1], box[1]);
                all[2] = std::max(all[2], box[2]);
                all[3] = std::max(all[3], box[3]);
            }
        }
    }
    return any ? CellRef(all[0], all[1]) + QLatin1Char(':') + CellRef(all[2], all[3]) : QString();
}

// A chart by "" (the workbook's first), "销售统计" (that sheet's first),
// "销售统计#2" (that sheet's second) or "#2" (the workbook's second), in the
// order the sheets and their drawings hold them.
const XlChart* ChartAt(const ExcelDoc& doc, const QString& target)
{
    QString sheet = target.trimmed();
    int wanted = 1;
    // Only a whole number after the last '#' counts as an index. Otherwise the full text, '#'
    // included, is taken as the sheet name.
    const qsizetype hash = sheet.lastIndexOf(QLatin1Char('#'));
    bool numbered = false;
    const int n = hash >= 0 ? sheet.mid(hash + 1).trimmed().toInt(&numbered) : 0;
    if (numbered) {
        // An index of 0 or less finds no chart.
        if (n < 1)
            return nullptr;
        wanted = n;
        sheet = sheet.left(hash).trimmed();
    }
    // seen counts charts across every matching sheet in order. With no sheet named, "#3" with two
    // charts on the first sheet finds the second sheet's first chart.
    int seen = 0;
    for (const XlSheet& s : doc.Sheets()) {
        if (!sheet.isEmpty() && s.name != sheet)
            continue;
        for (const XlChart& c : s.charts) {
            if (++seen == wanted)
                return &c;
        }
    }
    return nullptr;
}

} // namespace

static Outcome ExcelValue(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString e = expected.trimmed();
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(e, target);
    const QString got = at->cell ? ShownNumber(*at->cell) : QString();
    // A number with an optional "±tolerance" is compared with the stored value, not the shown
    // text. Without a tolerance 0.005 is allowed, so "12.5" passes 12.504 but not 12.506.
    static const QRegularExpression tol(QStringLiteral("^([-+]?[0-9.]+)\\s*(?:±\\s*([0-9.]+))?$"));
    const QRegularExpressionMatch m = tol.match(e);
    if (m.hasMatch()) {
        const double want = m.captured(1).toDouble();
        const double within = m.captured(2).isEmpty() ? 0.005 : m.captured(2).toDouble();
        bool ok = false;
        // A missing cell, or a value that does not parse as a number, fails the numeric test
        // whatever the tolerance.
        const double v = at->cell ? at->cell->value.toDouble(&ok) : 0;
        return Judge(ok && std::abs(v - want) <= within, m.captured(1), got.isEmpty() ? QStringLiteral("空") : got);
    }
    // Any other requirement is compared as exact text with the number as shown, both sides
    // trimmed. "空" reports an empty or missing cell.
    return Judge(got.trimmed() == e, e, got.isEmpty() ? QStringLiteral("空") : got);
}

static Outcome ExcelFormula(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // A bare name that is no cell asks only that the formula uses that
    // function; anything else is an expression compared whole, with its "$"
    // references as written when the teacher wrote any.
    static const QRegularExpression bareName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
    // keepDollar is passed to NormalFormula for both the requirement and the formula, so the two
    // are normalised alike.
    const bool keepDollar = expected.contains(QLatin1Char('$'));
    const QString want = NormalFormula(expected, keepDollar);
    int r = 0, c = 0;
    // A cell reference such as "A1" also fits the bare-name pattern. It is ruled out here and
    // compared as a whole expression instead.
    const bool functionOnly = bareName.match(want).hasMatch() && !ParseCellRef(want, &r, &c);
    const QString wantText = functionOnly ? QStringLiteral("使用 %1 函数").arg(want) : QLatin1Char('=') + want;
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(wantText, target);
    const QString formula = at->sheet->Formula(at->row, at->col);
    // An empty formula fails at once. The report names any typed value, so a hand-entered result
    // is visible.
    if (formula.isEmpty()) {
        // A typed result looks right on screen; say what is really there.
        const QString value = at->cell ? ShownNumber(*at->cell).trimmed() : QString();
        return Judge(false, wantText, value.isEmpty() ? QStringLiteral("无公式") : QStringLiteral("无公式，值为 %1").arg(value));
    }
    const QString got = NormalFormula(formula, keepDollar);
    // Finds each function call in the normalised formula, nested calls included. The lookbehind
    // stops a match from starting inside a longer name, so wanting SUM is not met by SUMIF alone.
    static const QRegularExpression call(QStringLiteral("(?<![A-Z0-9_.])([A-Z_][A-Z0-9_.]*)\\("));
    bool pass = got == want;
    if (functionOnly) {
        pass = false;
        auto it = call.globalMatch(got);
        while (it.hasNext())
            pass = pass || it.next().captured(1) == want;
    }
    return Judge(pass, wantText, QLatin1Char('=') + formula.trimmed());
}

namespace {

// What a number format shows, as far as a candidate sees it: decimals, the
// thousands separator, percent, scientific, the symbols around the number and
// how a negative number looks. Padding ("_ "), fills and a second section that
// only repeats the minus sign show nothing different.
struct Shown {
    // kind starts as General. It becomes Number at the first digit placeholder, Text at '@' and
    // Date at a date or time letter.
    enum class Kind { General, Number, Text, Date } kind = Kind::General;
    int decimals = 0;
    bool thousands = false, percent = false, scientific = false;
    QString symbols;  // literal text of the positive section ("¥", "元")
    QString negative; // "-", "()" and "red" as the negative section shows it
    QString dateCode; // a date or time format, as written but for its quoting

    // Two codes count as the same format when every field agrees. "0.00_ " and "0.00" are equal;
    // "0.00" and "#,##0.00" are not, because of thousands.
    bool operator==(const Shown& o) const
    {
        return kind == o.kind && decimals == o.decimals && thousands == o.thousands && percent == o.percent
            && scientific == o.scientific && symbols == o.symbols && negative == o.negative && dateCode == o.dateCode;
    }
};

// Splits a code on ';' into its sections, ignoring semicolons inside quotes or brackets and
// keeping each backslash with the character it escapes. There is always at least one section, so
// an empty code gives one empty section. Example: "0.00;[Red]-0.00" gives "0.00" and "[Red]-0.00".
QStringList Sections(const QString& code)
{
    QStringList out{QString()};
    bool quoted = false;
    int bracket = 0;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('\\') && i + 1 < code.size()) {
            out.last() += c;
            out.last() += code.at(++i);
            continue;
        }
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('['))
            ++bracket;
        else if (!quoted && c == QLatin1Char(']'))
            bracket = std::max(0, bracket - 1);
        if (c == QLatin1Char(';') && !quoted && bracket == 0)
            out << QString();
        else
            out.last() += c;
    }
    return out;
}

// One section: false when it holds what this reading does not know
// (conditions, scaling commas, fractions).
bool ReadSection(const QString& section, Shown* shown, QString* literal, bool* red)
{
    // placeholders counts the digit placeholders read so far. '.' and ',' only take effect after
    // one, so a leading "." or "," falls through to literal text.
    int placeholders = 0;
    bool afterPoint = false, pendingComma = false;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        const char16_t u = c.unicode();
        if (u == u'"') {
            // Quoted text goes into the literal, and an unclosed quote takes the rest of the
            // section.
            const qsizetype close = section.indexOf(QLatin1Char('"'), i + 1);
            *literal += section.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? section.size() : close;
        } else if (u == u'\\' && i + 1 < section.size()) {
            *literal += section.at(++i);
        } else if (u == u'_' || u == u'*') {
            ++i; // padding as wide as the next character, or a fill
        } else if (u == u'[') {
            const qsizetype close = section.indexOf(QLatin1Char(']'), i);
            const QString inside = section.mid(i + 1, close < 0 ? -1 : close - i - 1);
            i = close < 0 ? section.size() : close;
            // A currency tag such as "[$¥-804]" adds its symbol, the text between '$' and the
            // first '-'. [Red] or 红色 marks red, a condition such as "[<0]" is refused, and any
            // other bracket is dropped.
            if (inside.startsWith(QLatin1Char('$')))
                *literal += inside.mid(1).section(QLatin1Char('-'), 0, 0);
            else if (inside.compare(QLatin1String("Red"), Qt::CaseInsensitive) == 0 || inside == QStringLiteral("红色"))
                *red = true;
            else if (inside.startsWith(QLatin1Char('<')) || inside.startsWith(QLatin1Char('>')) || inside.startsWith(QLatin1Char('=')))
                return false;
        } else if (u == u'0' || u == u'#' || u == u'?') {
            // A comma sets thousands only once another placeholder follows it. In "#,##0.00" the
            // comma is pending after '#' and confirmed by the next '#', giving thousands and 2
            // decimals.
            if (pendingComma)
                shown->thousands = true;
            pendingComma = false;
            ++placeholders;
            if (afterPoint)
                ++shown->decimals;
            if (shown->kind == Shown::Kind::General)
                shown->kind = Shown::Kind::Number;
        } else if (u == u'.' && placeholders > 0 && !afterPoint) {
            afterPoint = true;
        } else if (u == u',' && placeholders > 0) {
            pendingComma = true;
        } else if (u == u'%') {
            shown->percent = true;
        } else if ((u == u'E' || u == u'e') && i + 1 < section.size()
                   && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            shown->scientific = true;
            ++i;
        } else if (u == u'@') {
            shown->kind = Shown::Kind::Text;
        } else if (u == u'/') {
            return false;
        } else if (QStringLiteral("yYmMdDhHsS").contains(c)) {
            shown->kind = Shown::Kind::Date;
        } else if (section.mid(i).startsWith(QLatin1String("General"), Qt::CaseInsensitive)) {
            i += 6;
        } else if (!c.isSpace()) {
            *literal += c;
        }
    }
    // A comma after the last digit divides by a thousand: not read here.
    return !pendingComma;
}

// Reads the first section for how positive numbers look and a non-blank second section for how
// negatives look; later sections are not read. Returns nothing when either of those sections is
// refused.
std::optional<Shown> Interpret(const QString& code)
{
    Shown shown;
    const QStringList sections = Sections(code);
    QString literal;
    bool red = false;
    if (!ReadSection(sections.first(), &shown, &literal, &red))
        return std::nullopt;
    // A date keeps only its lower-cased code, without quotes, backslashes or "[$-…]" locale tags:
    // [$-804]yyyy"年"m"月" becomes "yyyy年m月". symbols and negative stay empty.
    if (shown.kind == Shown::Kind::Date) {
        QString plain;
        for (const QChar c : sections.first()) {
            if (c != QLatin1Char('"') && c != QLatin1Char('\\'))
                plain += c.toLower();
        }
        shown.dateCode = plain.remove(QRegularExpression(QStringLiteral("\\[\\$-[0-9a-f]+\\]")));
        return shown;
    }
    shown.symbols = literal;
    // Without a second section, negatives show a minus, in red when the first section says so.
    shown.negative = QStringLiteral("-");
    if (red)
        shown.negative += QStringLiteral("red");
    if (sections.size() > 1 && !sections.at(1).trimmed().isEmpty()) {
        Shown neg;
        QString negLiteral;
        bool negRed = false;
        if (!ReadSection(sections.at(1), &neg, &negLiteral, &negRed))
            return std::nullopt;
        // A second section replaces that rule: parentheses win over a minus, and neither gives "no
        // sign". Red then comes only from the second section, so "#,##0;[Red](#,##0)" gives
        // "()red" and "0;0" gives "no sign".
        shown.negative = negLiteral.contains(QLatin1Char('(')) ? QStringLiteral("()")
            : negLiteral.contains(QLatin1Char('-')) ? QStringLiteral("-") : QStringLiteral("no sign");
        if (negRed)
            shown.negative += QStringLiteral("red");
    }
    return shown;
}

} // namespace

static Outcome ExcelNumFmt(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(expected.trimmed(), target);
    // A cell that does not exist reads with style 0's number format.
    const QString code = X(d).NumFmtCode(X(d).Xf(at->cell ? at->cell->style : 0).numFmt);
    const std::optional<Shown> got = Interpret(code);
    // "2位小数", "百分比", "千位分隔": only what the words name is asked.
    static const QRegularExpression words(QStringLiteral("(\\d+)\\s*位小数|百分比|千位分隔"));
    // Words such as "2位小数", "百分比" or "千位分隔" check only what they name, and need a number format.
    // "0.00%" meets "2位小数百分比", while a general or text format fails all of them.
    if (words.match(expected).hasMatch()) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\s*位小数")).match(expected);
        bool pass = got.has_value() && got->kind == Shown::Kind::Number;
        if (pass && m.hasMatch())
            pass = got->decimals == m.captured(1).toInt();
        if (pass && expected.contains(QStringLiteral("百分比")))
            pass = got->percent;
        if (pass && expected.contains(QStringLiteral("千位分隔")))
            pass = got->thousands;
        // The report adds the decimals, percent and separator read from the code, so a mismatch
        // can be seen.
        QString shown = code;
        if (got && got->kind == Shown::Kind::Number)
            shown += QStringLiteral("（%1 位小数%2%3）").arg(got->decimals)
                         .arg(got->percent ? QStringLiteral("，百分比") : QString(), got->thousands ? QStringLiteral("，千位分隔") : QString());
        return Judge(pass, expected.trimmed(), shown);
    }
    // The names the suites' menus give the general format.
    static const QStringList general{QStringLiteral("常规"), QStringLiteral("G/通用格式"), QStringLiteral("通用"), QStringLiteral("通用格式")};
    // Otherwise the requirement is itself a format code, or a menu name for General. It passes
    // when both codes read as the same Shown.
    const std::optional<Shown> want = Interpret(general.contains(expected.trimmed()) ? QStringLiteral("General") : expected);
    if (want && got)
        return Judge(*want == *got, expected.trimmed(), code);
    // A code this reading cannot interpret is compared as written.
    auto norm = [](QString c) { return c.remove(QLatin1Char('\\')).remove(QLatin1Char('"')).remove(QStringLiteral(";@")).trimmed().toLower(); };
    // Both codes lose backslashes, quotes and ";@" and are trimmed and lower-cased, so [<100]"低"
    // matches [<100]低.
    return Judge(norm(code) == norm(expected), expected.trimmed(), code);
}

static Outcome ExcelFontName(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(expected.trimmed(), target);
    // A missing cell takes style 0's font, and both names pass through Plain before comparing.
    const QString got = X(d).Font(X(d).Xf(at->cell ? at->cell->style : 0).font).name;
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got);
}

static Outcome ExcelFontSize(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // The requirement is parsed before the cell is looked up, so an unreadable requirement is
    // reported even when the target is also wrong.
    const std::optional<double> want = Units::ParseFontSize(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(Units::FontSizeText(*want), target);
    const double got = X(d).Font(X(d).Xf(at->cell ? at->cell->style : 0).font).size;
    // 0.01 of slack absorbs rounding, so a stored 10.5 meets a requirement read as 10.5 but a
    // stored 11 does not.
    return Judge(std::abs(got - *want) < 0.01, Units::FontSizeText(*want), Units::FontSizeText(got));
}

static Outcome ExcelFontBold(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<bool> want = ParseYesNo(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const QString wantText = *want ? QStringLiteral("加粗") : QStringLiteral("不加粗");
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(wantText, target);
    const bool got = X(d).Font(X(d).Xf(at->cell ? at->cell->style : 0).font).bold;
    return Judge(got == *want, wantText, got ? QStringLiteral("加粗") : QStringLiteral("不加粗"));
}

static Outcome ExcelFill(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const FillWant want = ParseFillWant(expected, QStringLiteral("填充"));
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(want.Expected(), target);
    const QString fill = X(d).FillColor(X(d).Xf(at->cell ? at->cell->style : 0).fill);
    // want decides both the verdict and the wording of the expected and found text, given the fill
    // colour of the cell's style.
    return Judge(want.Fits(fill), want.Expected(), want.Found(fill));
}

static Outcome ExcelAlign(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString want = AlignWanted(expected);
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(want, target);
    const QString got = AlignText(X(d).Xf(at->cell ? at->cell->style : 0).hAlign);
    return Judge(got == want, want, got);
}

static Outcome ExcelBorder(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // An empty requirement means a border is wanted.
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const std::optional<At> at = Cell(X(d), target);
    if (!at)
        return NoCell(*want ? QStringLiteral("有边框") : QStringLiteral("无边框"), target);
    const bool got = X(d).HasBorder(X(d).Xf(at->cell ? at->cell->style : 0).border);
    return Judge(got == *want, *want ? QStringLiteral("有边框") : QStringLiteral("无边框"),
                 got ? QStringLiteral("有边框") : QStringLiteral("无边框"));
}

static Outcome ExcelMerged(const OfficeDoc& d, const QString& target, const QString&)
{
    const XlSheet* s = X(d).SheetByTarget(target);
    // The range is the text after the last '!', without '$' and upper-cased, and must equal a
    // merged range exactly. "Sheet1!$a$1:$c$1" asks for "A1:C1", and a merge of A1:D1 does not
    // meet it.
    const QString range = target.section(QLatin1Char('!'), -1).remove(QLatin1Char('$')).toUpper().trimmed();
    const QString want = QStringLiteral("%1 合并").arg(range);
    if (!s)
        return Judge(false, want, QStringLiteral("未找到工作表"));
    return Judge(s->merged.contains(range), want,
                 s->merged.isEmpty() ? QStringLiteral("无合并单元格") : QStringLiteral("合并 %1").arg(s->merged.join(QLatin1Char(','))));
}

static Outcome ExcelRowHeight(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<double> want = Units::LeadingNumber(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const XlSheet* s = X(d).SheetByTarget(target);
    // The target names a row by number after the sheet, as in "Sheet1!3". Text that is not a
    // number gives 0, which reports no row found.
    const int row = target.section(QLatin1Char('!'), -1).trimmed().toInt();
    const QString wantText = QStringLiteral("%1 磅").arg(Units::Num(*want, 1));
    if (!s || row < 1)
        return Judge(false, wantText, QStringLiteral("未找到行"));
    // Only rows with a stored height are judged, and a row at the default height fails. 0.5 point
    // of slack is allowed.
    if (!s->rowHeights.contains(row))
        return Judge(false, wantText, QStringLiteral("默认行高"));
    const double got = s->rowHeights.value(row);
    return Judge(std::abs(got - *want) <= 0.5, wantText, Units::Amount(got, QStringLiteral("磅"), 1));
}

static Outcome ExcelColWidth(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<double> want = Units::LeadingNumber(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const XlSheet* s = X(d).SheetByTarget(target);
    int row = 0, col = 0;
    const QString letters = target.section(QLatin1Char('!'), -1).trimmed();
    const QString wantText = QStringLiteral("%1 字符").arg(Units::Num(*want, 1));
    // The target names a column by letters, as in "Sheet1!C". Adding "1" lets ParseCellRef turn
    // them into a column number.
    if (!s || !ParseCellRef(QString(letters + QLatin1Char('1')), &row, &col))
        return Judge(false, wantText, QStringLiteral("未找到列"));
    // colWidths holds inclusive column spans, and the first span covering the column decides. A
    // requirement of 12 passes a stored 12.7.
    for (const auto& [span, width] : s->colWidths) {
        if (col >= span.first && col <= span.second) {
            // The file stores the width with the cell padding added.
            return Judge(std::abs(width - *want) <= 0.8, wantText, Units::Amount(width, QStringLiteral("字符"), 1));
        }
    }
    return Judge(false, wantText, QStringLiteral("默认列宽"));
}

static Outcome ExcelSorted(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // The requirement names a column of one to three letters and a direction, as "B列升序" or "c 降序".
    static const QRegularExpression sortRule(QStringLiteral("^\\s*([A-Za-z]{1,3})\\s*列?\\s*(升序|降序)\\s*$"));
    const QRegularExpressionMatch m = sortRule.match(expected);
    if (!m.hasMatch())
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const QString wantText = QStringLiteral("按 %1 列%2").arg(m.captured(1).toUpper(), m.captured(2));
    const XlSheet* s = X(d).SheetByTarget(target);
    int box[4];
    if (!s || !RefBox(target, box))
        return CannotJudge(wantText, QStringLiteral("区域无法识别"));
    int r = 0, col = 0;
    ParseCellRef(QString(m.captured(1) + QLatin1Char('1')), &r, &col);
    const bool descending = m.captured(2) == QStringLiteral("降序");
    // Compares each pair of neighbouring rows of the range in the named column, which may lie
    // outside the range: rows 2 to 5 give pairs 2–3, 3–4 and 4–5. Two numbers compare by value and
    // anything else as locale text, with a missing cell read as empty text. Equal neighbours pass
    // in either direction.
    for (int row = box[0]; row < box[2]; ++row) {
        const XlCell a = s->cells.value({row, col}), b = s->cells.value({row + 1, col});
        bool na = false, nb = false;
        const double va = a.value.toDouble(&na), vb = b.value.toDouble(&nb);
        const int cmp = na && nb ? (va < vb ? -1 : va > vb ? 1 : 0) : QString::localeAwareCompare(a.value, b.value);
        if (descending ? cmp < 0 : cmp > 0)
            return Judge(false, wantText, QStringLiteral("第%1行与第%2行次序不符").arg(row).arg(row + 1));
    }
    return Judge(true, wantText, wantText);
}

static Outcome ExcelAutoFilter(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const XlSheet* s = X(d).SheetByTarget(target);
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    // A sheet that cannot be found counts as having no filter, so "无" passes for it.
    const bool got = s && !s->autoFilter.isEmpty();
    return Judge(got == *want, *want ? QStringLiteral("有自动筛选") : QStringLiteral("无自动筛选"),
                 got ? QStringLiteral("自动筛选 %1").arg(s->autoFilter) : QStringLiteral("无自动筛选"));
}

static Outcome ExcelSheetName(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // The target is a 1-based sheet index, and empty means the first sheet. Text that is not a
    // number gives 0, which reports "无".
    const int index = target.trimmed().isEmpty() ? 1 : target.toInt();
    const auto& sheets = X(d).Sheets();
    const QString got = index >= 1 && index <= static_cast<int>(sheets.size()) ? sheets[static_cast<std::size_t>(index - 1)].name
                                                                              : QStringLiteral("无");
    return Judge(got == expected.trimmed(), expected.trimmed(), got);
}

static Outcome ExcelCondFormat(const OfficeDoc& d, const QString& target, const QString&)
{
    const XlSheet* s = X(d).SheetByTarget(target);
    // A target holding '!' or ':' names a range that must equal one of the space-separated ranges
    // of some rule, as "B2:B10" in "B2:B10 D2:D10". Any other target asks only that the sheet has
    // a rule.
    const QString range = target.contains(QLatin1Char('!')) || target.contains(QLatin1Char(':'))
        ? target.section(QLatin1Char('!'), -1).remove(QLatin1Char('$')).toUpper().trimmed() : QString();
    bool got = false;
    if (s) {
        for (QString r : s->condRanges)
            got = got || range.isEmpty() || r.remove(QLatin1Char('$')).toUpper().split(QLatin1Char(' ')).contains(range);
    }
    return Judge(got, range.isEmpty() ? QStringLiteral("有条件格式") : QStringLiteral("%1 有条件格式").arg(range),
                 s && !s->condRanges.isEmpty() ? QStringLiteral("条件格式 %1").arg(s->condRanges.join(QLatin1Char(','))) : QStringLiteral("无条件格式"));
}

static Outcome ExcelChartType(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const XlChart* c = ChartAt(X(d), target);
    // "簇状" is dropped from the requirement, so "簇状柱形图" asks for a chart type of "柱形图".
    const QString want = expected.trimmed().remove(QStringLiteral("簇状"));
    if (!c)
        return Judge(false, want, QStringLiteral("无图表"));
    return Judge(c->type == want, want, c->type.isEmpty() ? QStringLiteral("未知类型") : c->type);
}

static Outcome ExcelChartTitle(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const XlChart* c = ChartAt(X(d), target);
    if (!c)
        return Judge(false, expected.trimmed(), QStringLiteral("无图表"));
    return Judge(c->title.trimmed() == expected.trimmed(), expected.trimmed(), c->title.isEmpty() ? QStringLiteral("无标题") : c->title);
}

static Outcome ExcelChartRange(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const XlChart* c = ChartAt(X(d), target);
    // The requirement loses its sheet and '$' and is upper-cased before it is compared with the
    // united box of all the chart's series.
    const QString want = expected.section(QLatin1Char('!'), -1).remove(QLatin1Char('$')).toUpper().trimmed();
    if (!c)
        return Judge(false, want, QStringLiteral("无图表"));
    const QString got = ChartRange(*c);
    return Judge(got == want, want, got.isEmpty() ? QStringLiteral("无数据区域") : got);
}

// This format's part of the kind table: each kind's reader and how a candidate calls it.
const std::vector<Kind>& ExcelKinds()
{
    // Built once on the first call and returned by reference for the rest of the run.
    static const std::vector<Kind> kinds{
        {u"excel.value", OfficeDoc::Format::Excel, u"单元格值", ExcelValue},
        {u"excel.formula", OfficeDoc::Format::Excel, u"公式", ExcelFormula},
        {u"excel.numfmt", OfficeDoc::Format::Excel, u"数字格式", ExcelNumFmt},
        {u"excel.font.name", OfficeDoc::Format::Excel, u"字体", ExcelFontName},
        {u"excel.font.size", OfficeDoc::Format::Excel, u"字号", ExcelFontSize},
        {u"excel.font.bold", OfficeDoc::Format::Excel, u"加粗", ExcelFontBold},
        {u"excel.fill", OfficeDoc::Format::Excel, u"填充", ExcelFill},
        {u"excel.align", OfficeDoc::Format::Excel, u"对齐方式", ExcelAlign},
        {u"excel.border", OfficeDoc::Format::Excel, u"边框", ExcelBorder},
        {u"excel.merged", OfficeDoc::Format::Excel, u"合并单元格", ExcelMerged},
        {u"excel.rowheight", OfficeDoc::Format::Excel, u"行高", ExcelRowHeight},
        {u"excel.colwidth", OfficeDoc::Format::Excel, u"列宽", ExcelColWidth},
        {u"excel.sorted", OfficeDoc::Format::Excel, u"排序", ExcelSorted},
        {u"excel.autofilter", OfficeDoc::Format::Excel, u"自动筛选", ExcelAutoFilter},
        {u"excel.sheetname", OfficeDoc::Format::Excel, u"工作表名", ExcelSheetName},
        {u"excel.condformat", OfficeDoc::Format::Excel, u"条件格式", ExcelCondFormat},
        {u"excel.chart.type", OfficeDoc::Format::Excel, u"图表类型", ExcelChartType},
        {u"excel.chart.title", OfficeDoc::Format::Excel, u"图表标题", ExcelChartTitle},
        {u"excel.chart.range", OfficeDoc::Format::Excel, u"图表数据区域", ExcelChartRange},
    };
    return kinds;
}

} // namespace OfficeCheck
