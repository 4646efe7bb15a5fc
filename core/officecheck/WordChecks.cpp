// The readers of the Word kinds: each finds its target, reads the effective
// value and says it in a candidate's words.

#include "officecheck/ExcelDoc.h"
#include "officecheck/WordDoc.h"
#include "officecheck/OfficeUnits.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace OfficeCheck {

namespace {

// An unchecked static_cast: every reader in this file must be called only with a WordDoc.
const WordDoc& W(const OfficeDoc& d) { return static_cast<const WordDoc&>(d); }

QString NotFound(const QString& target) { return QStringLiteral("未找到段落“%1”").arg(target); }

// Runs one paragraph judgement on every paragraph named in target ("A|B");
// a paragraph that fails is named by its number and its first words.
Outcome EachParagraph(const WordDoc& doc, const QString& target, const QString& expectedText,
                      const std::function<Outcome(const WordPara&)>& judge)
{
    // The first target that names no paragraph ends the check with a failed judgement that names
    // it. The first judgement that does not pass is returned at once, so later paragraphs are not
    // examined. Only a Fail gets the paragraph prefix; other non-pass verdicts are returned as
    // they are. When every paragraph passes, the first paragraph's outcome is returned, so its
    // found value is the one shown.
    const QStringList targets = target.split(QLatin1Char('|'));
    Outcome first;
    bool haveFirst = false;
    for (const QString& t : targets) {
        const WordPara* p = doc.FindParagraph(t);
        if (!p)
            return Judge(false, expectedText, NotFound(t.trimmed()));
        Outcome o = judge(*p);
        if (o.verdict != Verdict::Pass) {
            if (o.verdict == Verdict::Fail)
                o.found = QStringLiteral("第%1段（“%2”）：%3").arg(p->number).arg(Snippet(p->text), o.found);
            return o;
        }
        if (!haveFirst) {
            first = o;
            haveFirst = true;
        }
    }
    return first;
}

// Every text run of the paragraph must show a value that fits.
Outcome EachRun(const WordDoc& doc, const QString& target, const QString& expectedText,
                const std::function<QString(const WordPara&, const WordRun&)>& value,
                const std::function<bool(const QString&)>& fits)
{
    // Builds one piece per text run, holding the run's text, its shown value and whether that
    // value fits. AllPieces combines the pieces, and "段落无文字" is its message for a paragraph with
    // no text runs.
    return EachParagraph(doc, target, expectedText, [&](const WordPara& p) {
        std::vector<TextPiece> pieces;
        for (const WordRun* r : WordDoc::TextRuns(p)) {
            const QString v = value(p, *r);
            pieces.push_back({r->text, v, fits(v)});
        }
        return AllPieces(pieces, expectedText, QStringLiteral("段落无文字"));
    });
}

Outcome FontFamily(const OfficeDoc& d, const QString& target, const QString& expected, bool eastAsia)
{
    // Names are compared in their Plain forms on both sides, so any difference that Plain removes
    // does not fail a run.
    const QString want = expected.trimmed();
    return EachRun(W(d), target, want,
                   [&](const WordPara& p, const WordRun& r) { return W(d).Font(p, r, eastAsia); },
                   [&](const QString& v) { return Plain(v) == Plain(want); });
}

Outcome RunToggle(const OfficeDoc& d, const QString& target, const QString& expected, QStringView element,
                  const QString& on, const QString& off)
{
    // Expected text that cannot be read as yes or no cannot be judged. Otherwise each run is shown
    // as the on or off label; for example, with bold wanted, a run that is not bold shows "不加粗"
    // and fails.
    const std::optional<bool> want = ParseYesNo(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    return EachRun(W(d), target, *want ? on : off,
                   [&](const WordPara& p, const WordRun& r) { return W(d).Toggle(p, r, element) ? on : off; },
                   [&](const QString& v) { return v == (*want ? on : off); });
}

QString Twips(const std::optional<QString>& v) { return v.value_or(QString()); }

// Character indents become lengths through the point size of the paragraph's first text run, or
// through the paragraph's size when it has no runs. For example, 2 characters at 12 pt make 24 pt
// before conversion to centimetres.
double IndentCm(const WordDoc& doc, const WordPara& p, QStringView charsAttr, QStringView twipsAttr,
                QStringView negCharsAttr, QStringView negTwipsAttr)
{
    const auto runs = WordDoc::TextRuns(p);
    const double size = doc.SizePt(p, runs.empty() ? nullptr : runs.front());
    return Units::PtToCm(IndentChars(doc, p, charsAttr, twipsAttr, negCharsAttr, negTwipsAttr) * size);
}

// A wanted length in characters ("2字符", or a bare number) or centimetres
// ("0.75厘米"), said the way it is compared.
struct LengthWant {
    // inChars chooses the unit for parsing, showing and the tolerance alike.
    bool inChars = true;
    double value = 0;
    QString Text() const { return Found(value); }
    QString Found(double got) const
    {
        return inChars ? Units::Amount(got, QStringLiteral("字符"), 1) : Units::Amount(got, QStringLiteral("厘米"));
    }
    bool Fits(double got) const
    {
        // In characters the tolerance is 0.1 plus 2% of the wanted value, so a want of 2 accepts
        // 1.86 to 2.14. In centimetres the tolerance is a flat 0.05.
        return inChars ? std::abs(got - value) <= 0.1 + 0.02 * std::abs(value) : std::abs(got - value) <= 0.05;
    }
};

std::optional<LengthWant> ParseLengthWant(const QString& expected)
{
    LengthWant w;
    // The want is in characters when the text says "字符" or cannot be parsed as centimetres; in
    // that case its leading number is used.
    w.inChars = expected.contains(QStringLiteral("字符")) || !Units::ParseLengthCm(expected);
    const std::optional<double> v = w.inChars ? Units::LeadingNumber(expected) : Units::ParseLengthCm(expected);
    if (!v)
        return std::nullopt;
    w.value = *v;
    return w;
}

Outcome Indent(const OfficeDoc& d, const QString& target, const QString& expected, QStringView charsAttr,
               QStringView twipsAttr, QStringView altChars, QStringView altTwips, QStringView negChars = {},
               QStringView negTwips = {})
{
    const WordDoc& doc = W(d);
    const std::optional<LengthWant> want = ParseLengthWant(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    return EachParagraph(doc, target, want->Text(), [&](const WordPara& p) {
        // Word writes "start"/"end" in newer files, "left"/"right" in older ones.
        auto has = [&](QStringView a) { return !a.isEmpty() && doc.ParaAttr(p, u"ind", a).has_value(); };
        // The character attribute is used unless it is absent and the alternative name is present;
        // the twips attribute is chosen the same way, independently.
        const QStringView c = has(charsAttr) || !has(altChars) ? charsAttr : altChars;
        const QStringView t = has(twipsAttr) || !has(altTwips) ? twipsAttr : altTwips;
        // The indent is measured in the want's unit, so the comparison and the shown value never
        // mix characters and centimetres.
        const double got = want->inChars ? IndentChars(doc, p, c, t, negChars, negTwips) : IndentCm(doc, p, c, t, negChars, negTwips);
        return Judge(want->Fits(got), want->Text(), want->Found(got));
    });
}

// "单倍" and "双倍" are checked before any number. Otherwise the first number in the text is used:
// with "固定" it is an exact value, with "最小" an at-least value, and anything else, such as "1.5倍",
// is a multiple (auto 1.5).
std::optional<LineSpacing> ParseLineSpacing(const QString& text)
{
    const QString t = Plain(text);
    if (t.contains(QStringLiteral("单倍")))
        return LineSpacing{QStringLiteral("auto"), 1};
    if (t.contains(QStringLiteral("双倍")))
        return LineSpacing{QStringLiteral("auto"), 2};
    static const QRegularExpression num(QStringLiteral("(\\d+(?:\\.\\d+)?)"));
    const QRegularExpressionMatch m = num.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const double v = m.captured(1).toDouble();
    if (t.contains(QStringLiteral("固定")))
        return LineSpacing{QStringLiteral("exact"), v};
    if (t.contains(QStringLiteral("最小")))
        return LineSpacing{QStringLiteral("atLeast"), v};
    return LineSpacing{QStringLiteral("auto"), v};
}

Outcome Spacing(const OfficeDoc& d, const QString& target, const QString& expected, QStringView twipsAttr,
                QStringView linesAttr)
{
    const WordDoc& doc = W(d);
    // The want is in lines when the expected text contains "行", and in points otherwise.
    const bool inLines = expected.contains(QStringLiteral("行"));
    const std::optional<double> want = Units::LeadingNumber(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const QString wantText = inLines ? QStringLiteral("%1 行").arg(Units::Num(*want, 2))
                                     : QStringLiteral("%1 磅").arg(Units::Num(*want, 1));
    return EachParagraph(doc, target, wantText, [&](const WordPara& p) {
        const std::optional<QString> lines = doc.ParaAttr(p, u"spacing", linesAttr);
        const double pt = Units::TwipsToPt(Twips(doc.ParaAttr(p, u"spacing", twipsAttr)).toDouble());
        // "行" here is the document grid's line pitch, as the suite counts it.
        const double gotLines = lines && lines->toDouble() != 0 ? lines->toDouble() / 100.0 : pt / doc.LinePitchPt();
        const double gotPt = lines && lines->toDouble() != 0 ? gotLines * doc.LinePitchPt() : pt;
        // Lines are accepted within 0.05 plus 5%; points within 0.5 plus 5%, so a want of 12 pt
        // accepts values 1.1 pt either way.
        if (inLines)
            return Judge(std::abs(gotLines - *want) <= 0.05 + 0.05 * *want, wantText,
                         Units::Amount(gotLines, QStringLiteral("行")));
        return Judge(std::abs(gotPt - *want) <= 0.5 + 0.05 * *want, wantText, Units::Amount(gotPt, QStringLiteral("磅"), 1));
    });
}

const XNode* Section(const WordDoc& doc) { return doc.BodySection(); }

// Reads the body section's margin on one side. The value is taken as an absolute value, so a
// negative margin compares by its size, and the tolerance is 0.02 cm. 1440 for top and bottom and
// 1800 for left and right are the twips used when the section sets none.
Outcome Margin(const OfficeDoc& d, const QString& expected, QStringView side)
{
    const std::optional<double> want = Units::ParseLengthCm(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const double fallback = side == u"top" || side == u"bottom" ? 1440 : 1800;
    const double got = Units::TwipsToCm(std::abs(SectionTwips(W(d), u"pgMar", side, fallback)));
    return Judge(std::abs(got - *want) <= 0.02, QStringLiteral("%1 厘米").arg(Units::Num(*want)),
                 Units::Amount(got, QStringLiteral("厘米")));
}

QString NoTable() { return QStringLiteral("无表格"); }

// The table a target names: its number in document order, the first when empty.
const XNode* TableAt(const WordDoc& doc, const QString& target)
{
    // Blank means table 1. Text that is not a number converts to 0 and, like an out-of-range
    // number, gives null.
    const int index = target.trimmed().isEmpty() ? 1 : target.trimmed().toInt();
    const auto& tables = doc.Tables();
    return index >= 1 && index <= static_cast<int>(tables.size()) ? tables[static_cast<std::size_t>(index - 1)] : nullptr;
}

// The cell covering grid column col (1-based) of a row (0-based); a cell
// merged down from above is the cell it continues, and row becomes its row.
const XNode* CellAtGrid(const std::vector<const XNode*>& rows, int* row, int col)
{
    // Cells are located by adding w:gridBefore and each cell's GridSpan until the running total
    // reaches col. For example, with gridBefore 1 and spans 2 and 1, column 3 is the first cell,
    // because 1 + 2 = 3. A column inside the skipped grid gives null. A cell with vMerge but not
    // "restart" sends the search one row up with the same column; a merge that never restarts
    // gives null.
    for (int r = *row; r >= 0 && col >= 1; --r) {
        const XNode* trPr = rows[static_cast<std::size_t>(r)]->Child(Ns::W, u"trPr");
        const XNode* before = trPr ? trPr->Child(Ns::W, u"gridBefore") : nullptr;
        int at = before ? std::max(0, before->Attr(u"val").toInt()) : 0;
        if (col <= at)
            return nullptr;
        const XNode* found = nullptr;
        for (const XNode* tc : rows[static_cast<std::size_t>(r)]->Children(Ns::W, u"tc")) {
            at += GridSpan(*tc);
            if (col <= at) {
                found = tc;
                break;
            }
        }
        if (!found)
            return nullptr;
        const XNode* pr = found->Child(Ns::W, u"tcPr");
        const XNode* vMerge = pr ? pr->Child(Ns::W, u"vMerge") : nullptr;
        if (!vMerge || vMerge->Attr(u"val") == QLatin1String("restart")) {
            *row = r;
            return found;
        }
    }
    return nullptr;
}

// The fill a cell shows: its own shading, then what its table style gives the
// cell, then the shading behind the cells (the row's, the table's).
QString CellFill(const WordDoc& doc, const XNode& tbl, const std::vector<const XNode*>& rows, int row, int col,
                 const XNode& tc)
{
    auto cellShading = [](const XNode* holder) {
        const XNode* pr = holder ? holder->Child(Ns::W, u"tcPr") : nullptr;
        return ShadingFill(pr ? pr->Child(Ns::W, u"shd") : nullptr);
    };
    QString fill = cellShading(&tc);
    if (!fill.isEmpty())
        return fill;
    const std::vector<const XNode*> styles = doc.TableStyles(tbl);
    // The conditions are tried in the order CellConditions gives them, and each condition is tried
    // across every style before the next one. An earlier condition therefore beats a later one,
    // whichever style holds it.
    for (const QString& condition : doc.CellConditions(tbl, row, static_cast<int>(rows.size()), col, GridColumns(tbl))) {
        for (const XNode* style : styles) {
            for (const XNode* part : style->Children(Ns::W, u"tblStylePr")) {
                if (part->Attr(u"type") == condition && !(fill = cellShading(part)).isEmpty())
                    return fill;
            }
        }
    }
    // Next comes the whole-style cell shading of each style, then the row's w:tblPrEx shading, and
    // last the table-level w:shd.
    for (const XNode* style : styles) {
        if (!(fill = cellShading(style)).isEmpty())
            return fill;
    }
    const XNode* ex = rows[static_cast<std::size_t>(row)]->Child(Ns::W, u"tblPrEx");
    fill = ShadingFill(ex ? ex->Child(Ns::W, u"shd") : nullptr);
    return fill.isEmpty() ? ShadingFill(doc.TableElement(tbl, u"shd")) : fill;
}

Outcome Presence(bool found, const QString& expected, const QString& foundText, const QString& missingText)
{
    // An empty expectation is read as "有", so an empty requirement asks for presence.
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    return Judge(found == *want, *want ? QStringLiteral("有") : QStringLiteral("无"), found ? foundText : missingText);
}

} // namespace

static Outcome WordFontEastAsia(const OfficeDoc& d, const QString& t, const QString& e) { return FontFamily(d, t, e, true); }
static Outcome WordFontLatin(const OfficeDoc& d, const QString& t, const QString& e) { return FontFamily(d, t, e, false); }

// Each run's size is put into the want's own shown form, and the two texts are compared, so how
// sizes round or are named is decided by SizeWant.
static Outcome WordFontSize(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<Units::SizeWant> want = Units::ParseSizeWant(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    return EachRun(W(d), target, want->Text(),
                   [&](const WordPara& p, const WordRun& r) { return want->Found(W(d).SizePt(p, &r)); },
                   [&](const QString& v) { return v == want->Text(); });
}

static Outcome WordBold(const OfficeDoc& d, const QString& t, const QString& e)
{
    return RunToggle(d, t, e, u"b", QStringLiteral("加粗"), QStringLiteral("不加粗"));
}

static Outcome WordItalic(const OfficeDoc& d, const QString& t, const QString& e)
{
    return RunToggle(d, t, e, u"i", QStringLiteral("倾斜"), QStringLiteral("不倾斜"));
}

static Outcome WordUnderline(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // Styles other than none, single, double and wave, such as "dotted", are all shown under the
    // generic name "下划线".
    auto name = [](const QString& u) {
        if (u.isEmpty() || u == QLatin1String("none"))
            return QStringLiteral("无下划线");
        if (u == QLatin1String("double"))
            return QStringLiteral("双下划线");
        if (u == QLatin1String("wave"))
            return QStringLiteral("波浪线");
        return u == QLatin1String("single") ? QStringLiteral("单下划线") : QStringLiteral("下划线");
    };
    const std::optional<bool> yes = ParseYesNo(expected);
    // A yes/no requirement becomes "下划线" or "无下划线". Any other text must match a run's style name
    // exactly; for example, "双下划线" passes only for double underlines.
    const QString want = yes ? (*yes ? QStringLiteral("下划线") : QStringLiteral("无下划线")) : expected.trimmed();
    return EachRun(W(d), target, want,
                   [&](const WordPara& p, const WordRun& r) { return name(W(d).RunAttr(p, r, u"u", u"val")); },
                   [&](const QString& v) {
                       // The generic want accepts every underlined style, and fails only runs
                       // without an underline.
                       if (want == QStringLiteral("下划线"))
                           return v != QStringLiteral("无下划线");
                       return v == want;
                   });
}

static Outcome WordColor(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString want = expected.trimmed();
    // The hex is shown by its colour name when ColorText knows one; otherwise the candidate's own
    // wording is shown.
    const QString wantText = Units::ColorText(ColorHex(want)) == ColorHex(want) ? want : Units::ColorText(ColorHex(want));
    // The shown value carries the hex for the comparison; it is said by name.
    QHash<QString, QString> hexOf;
    return EachRun(W(d), target, wantText,
                   [&](const WordPara& p, const WordRun& r) {
                       const QString c = W(d).RunAttr(p, r, u"color", u"val").toUpper();
                       const QString shown = c.isEmpty() || c == QLatin1String("AUTO") ? QStringLiteral("自动") : Units::ColorText(c);
                       hexOf.insert(shown, c);
                       return shown;
                   },
                   [&](const QString& v) {
                       // An automatic colour fits only when "自动" is asked for; a wanted colour
                       // never matches "auto".
                       if (v == QStringLiteral("自动"))
                           return want == QStringLiteral("自动");
                       return Units::ColorFits(hexOf.value(v), want) || ColorHex(hexOf.value(v)) == ColorHex(want);
                   });
}

static Outcome WordAlign(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString want = AlignWanted(expected);
    return EachParagraph(W(d), target, want, [&](const WordPara& p) {
        // A paragraph without w:jc passes an empty string, and AlignName decides how that is
        // named.
        const QString got = AlignName(W(d).ParaAttr(p, u"jc", u"val").value_or(QString()));
        return Judge(got == want, want, got);
    });
}

static Outcome WordIndentFirst(const OfficeDoc& d, const QString& t, const QString& e)
{
    // First-line indents have no alternative attribute names; hanging indents are passed as the
    // negative form.
    return Indent(d, t, e, u"firstLineChars", u"firstLine", {}, {}, u"hangingChars", u"hanging");
}

static Outcome WordIndentLeft(const OfficeDoc& d, const QString& t, const QString& e)
{
    // Left indents fall back to the start attributes, and right indents to the end attributes
    // below.
    return Indent(d, t, e, u"leftChars", u"left", u"startChars", u"start");
}

static Outcome WordIndentRight(const OfficeDoc& d, const QString& t, const QString& e)
{
    return Indent(d, t, e, u"rightChars", u"right", u"endChars", u"end");
}

static Outcome WordLineSpacing(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<LineSpacing> want = ParseLineSpacing(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    return EachParagraph(W(d), target, LineSpacingText(*want), [&](const WordPara& p) {
        const LineSpacing got = ParaLineSpacing(W(d), p);
        // The rule must match exactly, and the value must be within 2% of the larger of 1 and the
        // want. A want of 1 accepts ±0.02; a want of exact 20 pt accepts ±0.4.
        const bool pass = got.rule == want->rule && std::abs(got.value - want->value) <= 0.02 * std::max(1.0, want->value);
        return Judge(pass, LineSpacingText(*want), LineSpacingText(got));
    });
}

static Outcome WordSpaceBefore(const OfficeDoc& d, const QString& t, const QString& e) { return Spacing(d, t, e, u"before", u"beforeLines"); }
static Outcome WordSpaceAfter(const OfficeDoc& d, const QString& t, const QString& e) { return Spacing(d, t, e, u"after", u"afterLines"); }

static Outcome WordShading(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const FillWant want = ParseFillWant(expected, QStringLiteral("底纹"));
    return EachParagraph(W(d), target, want.Expected(), [&](const WordPara& p) {
        QString fill = ShadingFill(W(d).ParaElement(p, u"shd"));
        if (fill.isEmpty()) {
            // Shading put on every run of the paragraph shows the same way.
            const auto runs = WordDoc::TextRuns(p);
            // If any text run has no fill, the paragraph counts as unshaded. Otherwise the fill of
            // the last run is used, and a paragraph with no text runs stays empty.
            QString common;
            for (const WordRun* r : runs) {
                const XNode* shd = r->rPr ? r->rPr->Child(Ns::W, u"shd") : nullptr;
                const QString f = ShadingFill(shd);
                if (f.isEmpty()) {
                    common.clear();
                    break;
                }
                common = f;
            }
            fill = common;
        }
        return Judge(want.Fits(fill), want.Expected(), want.Found(fill));
    });
}

static Outcome WordBorder(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // A side counts as bordered when its val is anything other than empty, "none" or "nil". The
    // expectation passed here is empty, so a missing paragraph is reported without a wanted value.
    return EachParagraph(W(d), target, QString(), [&](const WordPara& p) {
        const XNode* bdr = W(d).ParaElement(p, u"pBdr");
        bool any = false;
        if (bdr) {
            for (const XNode& side : bdr->kids) {
                const QString v = side.Attr(u"val");
                any = any || (!v.isEmpty() && v != QLatin1String("none") && v != QLatin1String("nil"));
            }
        }
        return Presence(any, expected, QStringLiteral("有边框"), QStringLiteral("无边框"));
    });
}

static Outcome WordDropCap(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const WordDoc& doc = W(d);
    // Only two wants exist: "悬挂" when the text says so, otherwise "下沉".
    const QString want = expected.contains(QStringLiteral("悬挂")) ? QStringLiteral("悬挂") : QStringLiteral("下沉");
    const WordPara* p = doc.FindParagraph(target);
    if (!p)
        return Judge(false, want, NotFound(target));
    QString got = QStringLiteral("无");
    const auto& paras = doc.Paragraphs();
    const int index = p->number - 1;
    // The paragraph before the target is read first and the target itself second. A drop cap may
    // sit in its own framed paragraph ahead of the text, and a value on the target overrides one
    // found before it.
    for (int i : {index - 1, index}) {
        if (i < 0 || paras[static_cast<std::size_t>(i)].pPr == nullptr)
            continue;
        const XNode* fr = paras[static_cast<std::size_t>(i)].pPr->Child(Ns::W, u"framePr");
        const QString dc = fr ? fr->Attr(u"dropCap") : QString();
        if (dc == QLatin1String("drop"))
            got = QStringLiteral("下沉");
        else if (dc == QLatin1String("margin"))
            got = QStringLiteral("悬挂");
    }
    return Judge(got == want, want, got);
}

static Outcome WordPageSize(const OfficeDoc& d, const QString&, const QString& expected)
{
    const WordDoc& doc = W(d);
    // The two numbers are the width and height used when the section sets none. PaperText names
    // the size, and the comparison ignores whatever Plain strips.
    const QString got = PaperText(SectionTwips(doc, u"pgSz", u"w", 11906), SectionTwips(doc, u"pgSz", u"h", 16838));
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got);
}

static Outcome WordOrientation(const OfficeDoc& d, const QString&, const QString& expected)
{
    const WordDoc& doc = W(d);
    const XNode* s = Section(doc);
    const XNode* sz = s ? s->Child(Ns::W, u"pgSz") : nullptr;
    // A page counts as landscape either by its orient attribute or by being wider than it is tall.
    const bool landscape = (sz && sz->Attr(u"orient") == QLatin1String("landscape"))
        || SectionTwips(doc, u"pgSz", u"w", 11906) > SectionTwips(doc, u"pgSz", u"h", 16838);
    const QString got = landscape ? QStringLiteral("横向") : QStringLiteral("纵向");
    // The requirement only has to contain the found word, so longer wording still passes.
    return Judge(expected.contains(got), expected.trimmed(), got);
}

static Outcome WordMarginTop(const OfficeDoc& d, const QString&, const QString& e) { return Margin(d, e, u"top"); }
static Outcome WordMarginBottom(const OfficeDoc& d, const QString&, const QString& e) { return Margin(d, e, u"bottom"); }
static Outcome WordMarginLeft(const OfficeDoc& d, const QString&, const QString& e) { return Margin(d, e, u"left"); }
static Outcome WordMarginRight(const OfficeDoc& d, const QString&, const QString& e) { return Margin(d, e, u"right"); }

static Outcome WordColumns(const OfficeDoc& d, const QString&, const QString& expected)
{
    // "2栏", or "2栏，间距2字符" / "2栏，间距0.75厘米": the spacing only when asked.
    const qsizetype split = expected.indexOf(QStringLiteral("间距"));
    // The column count is the leading number before "间距", or of the whole text when there is no
    // spacing. A spacing part that cannot be parsed makes the whole requirement unjudgeable.
    const std::optional<double> want = Units::LeadingNumber(split < 0 ? expected : expected.left(split));
    const std::optional<LengthWant> parsed = split < 0 ? std::nullopt : ParseLengthWant(expected.mid(split + 2));
    if (!want || (split >= 0 && !parsed))
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const LengthWant space = parsed.value_or(LengthWant{});
    const WordDoc& doc = W(d);
    const int got = static_cast<int>(SectionTwips(doc, u"cols", u"num", 1));
    QString wantText = QStringLiteral("%1 栏").arg(*want);
    QString gotText = QStringLiteral("%1 栏").arg(got);
    // The wanted count is truncated to an integer, so "2.5栏" compares as 2.
    bool pass = got == static_cast<int>(*want);
    if (split >= 0) {
        // Characters of the body text's size; without w:space the format says half an inch.
        const double pt = Units::TwipsToPt(SectionTwips(doc, u"cols", u"space", 720));
        // Characters here are measured at the document's default size, taken from an empty
        // paragraph with no run.
        const double gotSpace = space.inChars ? pt / doc.SizePt(WordPara{}, nullptr) : Units::PtToCm(pt);
        pass = pass && space.Fits(gotSpace);
        wantText += QStringLiteral("，间距 ") + space.Text();
        gotText += QStringLiteral("，间距 ") + space.Found(gotSpace);
    }
    return Judge(pass, wantText, gotText);
}

static Outcome HeaderFooter(const OfficeDoc& d, const QString& expected, bool footer)
{
    // Passes when any header or footer text contains the requirement. On failure, all the texts
    // are shown joined, or "无" when there are none.
    const QStringList texts = W(d).HeaderTexts(footer);
    for (const QString& t : texts) {
        if (t.contains(expected.trimmed()))
            return Judge(true, expected.trimmed(), t.trimmed());
    }
    QString shown = texts.join(QLatin1Char(' ')).trimmed();
    return Judge(false, expected.trimmed(), shown.isEmpty() ? QStringLiteral("无") : shown);
}

static Outcome WordHeader(const OfficeDoc& d, const QString&, const QString& e) { return HeaderFooter(d, e, false); }
static Outcome WordFooter(const OfficeDoc& d, const QString&, const QString& e) { return HeaderFooter(d, e, true); }

static Outcome WordPageNumber(const OfficeDoc& d, const QString&, const QString& expected)
{
    return Presence(W(d).HasPageNumberField(), expected, QStringLiteral("有页码"), QStringLiteral("无页码"));
}

static Outcome WordTable(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // Takes the first two numbers separated by non-digits, so "3行4列" and "3×4" both give 3 rows
    // and 4 columns. Rows are counted as w:tr children and columns by GridColumns.
    static const QRegularExpression rc(QStringLiteral("(\\d+)\\D+(\\d+)"));
    const QRegularExpressionMatch m = rc.match(expected);
    if (!m.hasMatch())
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const QString want = QStringLiteral("%1行×%2列").arg(m.captured(1), m.captured(2));
    const XNode* tbl = TableAt(W(d), target);
    if (!tbl)
        return Judge(false, want, NoTable());
    const QString got = QStringLiteral("%1行×%2列").arg(tbl->Children(Ns::W, u"tr").size()).arg(GridColumns(*tbl));
    return Judge(got == want, want, got);
}

static Outcome WordTableAlign(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString want = AlignWanted(expected);
    const XNode* tbl = TableAt(W(d), target);
    if (!tbl)
        return Judge(false, want, NoTable());
    const XNode* jc = W(d).TableElement(*tbl, u"jc");
    const QString got = AlignName(jc ? jc->Attr(u"val") : QString());
    return Judge(got == want, want, got);
}

static Outcome WordTableShading(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const FillWant want = ParseFillWant(expected, QStringLiteral("底纹"));
    // An optional "N!" table number, followed by either "row,col" (with an ASCII or full-width
    // comma) or a letter-number cell reference. For example, "2!3,4" is table 2, row 3, column 4,
    // and "B3" is resolved by ParseCellRef.
    static const QRegularExpression form(QStringLiteral("^\\s*(?:(\\d+)\\s*!)?\\s*(?:(\\d+)\\s*[,，]\\s*(\\d+)|([A-Za-z]{1,3}\\d{1,7}))\\s*$"));
    const QRegularExpressionMatch m = form.match(target);
    // Without a numeric pair the captures give 0, and ParseCellRef then fills in row and col from
    // the reference.
    int row = m.captured(2).toInt(), col = m.captured(3).toInt();
    if (!m.hasMatch() || (m.capturedLength(4) > 0 && !ParseCellRef(m.capturedView(4), &row, &col)))
        return NoCell(want.Expected(), target);
    const XNode* tbl = TableAt(W(d), m.captured(1));
    if (!tbl)
        return Judge(false, want.Expected(), NoTable());
    const auto rows = tbl->Children(Ns::W, u"tr");
    // The row is 0-based here; CellAtGrid may move it up to the first row of a vertical merge, and
    // CellFill reads that row's shading.
    int at = row - 1;
    const XNode* tc = row >= 1 && row <= static_cast<int>(rows.size()) ? CellAtGrid(rows, &at, col) : nullptr;
    if (!tc)
        return Judge(false, want.Expected(), QStringLiteral("无第%1行第%2列").arg(row).arg(col));
    const QString fill = CellFill(W(d), *tbl, rows, at, col, *tc);
    return Judge(want.Fits(fill), want.Expected(), want.Found(fill));
}

static Outcome WordTextPresent(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString text = (expected.isEmpty() ? target : expected).trimmed();
    // The requirement's text is searched for, or the target's when no requirement is given, and
    // every occurrence in the whole document text is counted.
    const int n = static_cast<int>(W(d).AllText().count(text));
    return Judge(n > 0, QStringLiteral("含“%1”").arg(text), n > 0 ? QStringLiteral("含 %1 处").arg(n) : QStringLiteral("无"));
}

static Outcome WordTextAbsent(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const QString text = (expected.isEmpty() ? target : expected).trimmed();
    // Passes only when the text occurs nowhere; the number of occurrences is shown otherwise.
    const int n = static_cast<int>(W(d).AllText().count(text));
    return Judge(n == 0, QStringLiteral("不含“%1”").arg(text), n == 0 ? QStringLiteral("无") : QStringLiteral("含 %1 处").arg(n));
}

static Outcome WordPicture(const OfficeDoc& d, const QString&, const QString& expected)
{
    const int n = W(d).PictureCount();
    return Presence(n > 0, expected, QStringLiteral("有 %1 张图片").arg(n), QStringLiteral("无图片"));
}

// This format's part of the kind table: each kind's reader and how a candidate calls it.
const std::vector<Kind>& WordKinds()
{
    // Each entry pairs a kind id with the Word format, the name shown to a candidate and its
    // reader. All readers take the document, target and expected text; the page-level kinds ignore
    // the target.
    static const std::vector<Kind> kinds{
        {u"word.font.eastasia", OfficeDoc::Format::Word, u"中文字体", WordFontEastAsia},
        {u"word.font.latin", OfficeDoc::Format::Word, u"西文字体", WordFontLatin},
        {u"word.font.size", OfficeDoc::Format::Word, u"字号", WordFontSize},
        {u"word.font.bold", OfficeDoc::Format::Word, u"加粗", WordBold},
        {u"word.font.italic", OfficeDoc::Format::Word, u"倾斜", WordItalic},
        {u"word.font.underline", OfficeDoc::Format::Word, u"下划线", WordUnderline},
        {u"word.font.color", OfficeDoc::Format::Word, u"字体颜色", WordColor},
        {u"word.align", OfficeDoc::Format::Word, u"对齐方式", WordAlign},
        {u"word.indent.firstline", OfficeDoc::Format::Word, u"首行缩进", WordIndentFirst},
        {u"word.indent.left", OfficeDoc::Format::Word, u"左缩进", WordIndentLeft},
        {u"word.indent.right", OfficeDoc::Format::Word, u"右缩进", WordIndentRight},
        {u"word.linespacing", OfficeDoc::Format::Word, u"行距", WordLineSpacing},
        {u"word.space.before", OfficeDoc::Format::Word, u"段前间距", WordSpaceBefore},
        {u"word.space.after", OfficeDoc::Format::Word, u"段后间距", WordSpaceAfter},
        {u"word.shading", OfficeDoc::Format::Word, u"段落底纹", WordShading},
        {u"word.border", OfficeDoc::Format::Word, u"段落边框", WordBorder},
        {u"word.dropcap", OfficeDoc::Format::Word, u"首字下沉", WordDropCap},
        {u"word.page.size", OfficeDoc::Format::Word, u"纸张大小", WordPageSize},
        {u"word.page.orientation", OfficeDoc::Format::Word, u"纸张方向", WordOrientation},
        {u"word.margin.top", OfficeDoc::Format::Word, u"上页边距", WordMarginTop},
        {u"word.margin.bottom", OfficeDoc::Format::Word, u"下页边距", WordMarginBottom},
        {u"word.margin.left", OfficeDoc::Format::Word, u"左页边距", WordMarginLeft},
        {u"word.margin.right", OfficeDoc::Format::Word, u"右页边距", WordMarginRight},
        {u"word.columns", OfficeDoc::Format::Word, u"分栏", WordColumns},
        {u"word.header", OfficeDoc::Format::Word, u"页眉", WordHeader},
        {u"word.footer", OfficeDoc::Format::Word, u"页脚", WordFooter},
        {u"word.pagenumber", OfficeDoc::Format::Word, u"页码", WordPageNumber},
        {u"word.table", OfficeDoc::Format::Word, u"表格行列数", WordTable},
        {u"word.table.align", OfficeDoc::Format::Word, u"表格对齐方式", WordTableAlign},
        {u"word.table.shading", OfficeDoc::Format::Word, u"单元格底纹", WordTableShading},
        {u"word.text.present", OfficeDoc::Format::Word, u"文字内容", WordTextPresent},
        {u"word.text.absent", OfficeDoc::Format::Word, u"文字替换", WordTextAbsent},
        {u"word.picture", OfficeDoc::Format::Word, u"图片", WordPicture},
    };
    return kinds;
}

} // namespace OfficeCheck
