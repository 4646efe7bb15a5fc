/*
 * Reads a spreadsheet package into per-sheet facts and answers lookups on them. Load opens the
 * workbook part, reads shared strings and the style tables found among the workbook's
 * relationships, then streams each sheet in workbook order through LoadSheet. LoadSheet collects
 * cells and sheet-level facts and calls LoadCharts for the sheet's drawings. Chart titles linked
 * to cells are filled in last, once every sheet's cells exist. Shared formulas are stored once per
 * sheet and expanded on demand by XlSheet::Formula through ShiftFormula, while the free helpers
 * convert A1 references and normalise formula text for comparison.
 */
#include "officecheck/ExcelDoc.h"
#include "officecheck/OfficeUnits.h"

#include <QRegularExpression>

#include <cmath>

namespace OfficeCheck {

// Accepts an optional "$" before the letters and before the digits, up to 3 letters and 7 digits,
// and nothing after them. For "$AB$12", AB gives 1*26+2 = 28, so col 28 and row 12. It returns
// false without touching row or col for "A0", "12", "A1B", "ABCD1" or an empty view.
bool ParseCellRef(QStringView ref, int* row, int* col)
{
    int i = 0, c = 0, r = 0;
    const int n = static_cast<int>(ref.size());
    if (i < n && ref[i] == u'$')
        ++i;
    const int letters = i;
    while (i < n && ref[i].toUpper() >= u'A' && ref[i].toUpper() <= u'Z' && i - letters < 3)
        c = c * 26 + (ref[i++].toUpper().unicode() - u'A' + 1);
    if (i == letters)
        return false;
    if (i < n && ref[i] == u'$')
        ++i;
    const int digits = i;
    while (i < n && ref[i].isDigit() && i - digits < 7)
        r = r * 10 + ref[i++].digitValue();
    if (i == digits || i != n || r < 1)
        return false;
    *row = r;
    *col = c;
    return true;
}

// Writes the column in bijective base 26. For col 28, (27 % 26) gives 'B', then c = 27 / 26 = 1
// gives 'A', so the result is "AB". A column of 0 or less yields no letters, only the row.
QString CellRef(int row, int col)
{
    QString letters;
    for (int c = col; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

// Rewrites a formula as if copied dRow rows down and dCol columns right. For example, "A1+$B2"
// shifted by (1, 1) becomes "B2+$B3".
QString ShiftFormula(const QString& formula, int dRow, int dCol)
{
    // Relative references move with the cell; "$" parts, strings and function
    // names stay.
    static const QRegularExpression ref(QStringLiteral("(\"[^\"]*\")|(?<![A-Za-z0-9_.])(\\$?)([A-Za-z]{1,3})(\\$?)([0-9]{1,7})(?![0-9A-Za-z_(])"));
    // Group 1 of the pattern matches a quoted string. Groups 2 to 5 are the column "$", the
    // letters, the row "$" and the digits of a reference that has no name character or dot before
    // it, and no letter, digit, underscore or "(" after it. A call such as LOG10( is therefore
    // left alone.
    QString out;
    qsizetype last = 0;
    auto it = ref.globalMatch(formula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(formula).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        // Quoted strings are copied unchanged, so an "A1" inside quotes never shifts.
        if (m.capturedLength(1) > 0) {
            out += m.captured(1);
            continue;
        }
        int row = 0, col = 0;
        // The pattern accepts a row of 0, for example "A0", which ParseCellRef rejects; such a
        // match is copied unchanged.
        if (!ParseCellRef(QString(m.captured(3) + m.captured(5)), &row, &col)) {
            out += m.captured(0);
            continue;
        }
        if (m.captured(2).isEmpty())
            col += dCol;
        if (m.captured(4).isEmpty())
            row += dRow;
        // Shifts that go above the first row or left of the first column clamp to 1: "A1" shifted
        // by (-2, 0) stays "A1".
        const QString moved = CellRef(std::max(1, row), std::max(1, col));
        // The "$" markers are put back on each side of the split between the moved reference's
        // letters and digits.
        const int split = static_cast<int>(moved.indexOf(QRegularExpression(QStringLiteral("[0-9]"))));
        out += m.captured(2) + moved.left(split) + m.captured(4) + moved.mid(split);
    }
    out += QStringView(formula).mid(last);
    return out;
}

// Normalises a formula for comparison. For example, "= sum( a1 , $B2 )" becomes "SUM(A1,B2)" when
// keepDollar is false.
QString NormalFormula(QString formula, bool keepDollar)
{
    formula = formula.trimmed();
    if (formula.startsWith(QLatin1Char('=')))
        formula.remove(0, 1);
    // Outside strings: no blanks, no "$" unless asked for, one letter case.
    QString out;
    bool inString = false;
    for (const QChar c : std::as_const(formula)) {
        // The quote flips the state before the test, so text between quotes keeps its blanks, its
        // "$" and its case.
        if (c == QLatin1Char('"'))
            inString = !inString;
        if (!inString && (c.isSpace() || (!keepDollar && c == QLatin1Char('$'))))
            continue;
        out += inString ? c : c.toUpper();
    }
    // This runs after upper-casing, so a lower-case "_xlfn." prefix outside strings is removed as
    // well.
    out.remove(QStringLiteral("_XLFN."));
    return out;
}

namespace {

// Gives the rgb value as hex, dropping the first two digits of an eight-digit value. Failing that,
// it gives a theme or indexed label, and otherwise an empty string, which is also the result for a
// null node.
QString ColorOf(const XNode* color)
{
    if (!color)
        return {};
    QString rgb = color->Attr(u"rgb").toUpper();
    if (rgb.size() == 8)
        rgb = rgb.mid(2);
    if (!rgb.isEmpty())
        return rgb;
    if (color->HasAttr(u"theme"))
        return QStringLiteral("主题色%1").arg(color->Attr(u"theme"));
    if (color->HasAttr(u"indexed"))
        return QStringLiteral("索引色%1").arg(color->Attr(u"indexed"));
    return {};
}

// Supplies codes for built-in number format ids that the workbook does not define; NumFmtCode
// turns any id not listed here into "General".
const QHash<int, QString>& BuiltinFormats()
{
    static const QHash<int, QString> formats{
        {0, QStringLiteral("General")}, {1, QStringLiteral("0")}, {2, QStringLiteral("0.00")},
        {3, QStringLiteral("#,##0")}, {4, QStringLiteral("#,##0.00")}, {9, QStringLiteral("0%")},
        {10, QStringLiteral("0.00%")}, {11, QStringLiteral("0.00E+00")}, {14, QStringLiteral("yyyy/m/d")},
        {22, QStringLiteral("yyyy/m/d h:mm")}, {49, QStringLiteral("@")},
    };
    return formats;
}

// Returns the display name of the first chart-namespace child of the plot area that has a known
// chart type, and sets *raw to that element's name. Bar charts are split into horizontal bars or
// columns by barDir. When no child matches, for example a plot area with only axes, it returns an
// empty string and leaves *raw untouched.
QString ChartTypeName(const XNode& plot, QString* raw)
{
    struct Type { const char16_t* element; const char16_t* name; };
    static const Type types[] = {
        {u"lineChart", u"折线图"}, {u"line3DChart", u"折线图"}, {u"pieChart", u"饼图"}, {u"pie3DChart", u"饼图"},
        {u"doughnutChart", u"圆环图"}, {u"ofPieChart", u"复合饼图"}, {u"areaChart", u"面积图"}, {u"area3DChart", u"面积图"},
        {u"scatterChart", u"散点图"}, {u"radarChart", u"雷达图"}, {u"bubbleChart", u"气泡图"}, {u"stockChart", u"股价图"},
        {u"surfaceChart", u"曲面图"}, {u"surface3DChart", u"曲面图"},
    };
    for (const XNode& k : plot.kids) {
        if (k.ns != Ns::C)
            continue;
        if (k.name == QLatin1String("barChart") || k.name == QLatin1String("bar3DChart")) {
            *raw = k.name;
            const XNode* dir = k.Child(Ns::C, u"barDir");
            return dir && dir->Attr(u"val") == QLatin1String("bar") ? QStringLiteral("条形图") : QStringLiteral("柱形图");
        }
        for (const Type& t : types) {
            if (k.name == QStringView(t.element)) {
                *raw = k.name;
                return QString::fromUtf16(t.name);
            }
        }
    }
    return {};
}

} // namespace

// Builds a document that owns the package and returns null on failure. A failure in shared strings
// or in any sheet aborts the load, while an unreadable styles part is skipped. error is
// dereferenced, so it must not be null.
std::unique_ptr<ExcelDoc> ExcelDoc::Load(std::unique_ptr<Package> package, QString* error)
{
    std::unique_ptr<ExcelDoc> doc(new ExcelDoc);
    doc->m_pkg = std::move(package);
    Package& pkg = *doc->m_pkg;
    QString main = pkg.MainPart();
    // When the package names no main part, the usual workbook path is assumed.
    if (main.isEmpty())
        main = QStringLiteral("xl/workbook.xml");
    const XNode* root = pkg.Xml(main, error);
    const XNode* book = root ? root->Child(Ns::S, u"workbook") : nullptr;
    const XNode* sheets = book ? book->Child(Ns::S, u"sheets") : nullptr;
    if (!sheets) {
        // An error already set by Xml is kept; a generic message is written only when none was
        // set.
        if (error->isEmpty())
            *error = QStringLiteral("no sheets");
        return nullptr;
    }
    const QHash<QString, QString> rels = pkg.Rels(main);
    QStringList shared;
    QString ignored;
    // Relationship targets are recognised by how their file name ends, not by relationship type.
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        if (it.value().endsWith(QLatin1String("sharedStrings.xml"))) {
            if (!doc->LoadSharedStrings(it.value(), &shared, error))
                return nullptr;
        } else if (it.value().endsWith(QLatin1String("styles.xml"))) {
            const XNode* st = pkg.Xml(it.value(), &ignored);
            const XNode* ss = st ? st->Child(Ns::S, u"styleSheet") : nullptr;
            if (!ss)
                continue;
            // Ids defined here take precedence over the built-in table in NumFmtCode.
            if (const XNode* f = ss->Child(Ns::S, u"numFmts")) {
                for (const XNode* n : f->Children(Ns::S, u"numFmt"))
                    doc->m_numFmts.insert(n->Attr(u"numFmtId").toInt(), n->Attr(u"formatCode"));
            }
            if (const XNode* f = ss->Child(Ns::S, u"fonts")) {
                // Fonts, fills, borders and cell formats are appended in document order, so a
                // position in each list is the id that cell formats refer to.
                for (const XNode* n : f->Children(Ns::S, u"font")) {
                    XlFont font;
                    if (const XNode* e = n->Child(Ns::S, u"name"))
                        font.name = e->Attr(u"val");
                    if (const XNode* e = n->Child(Ns::S, u"sz"))
                        font.size = e->Attr(u"val").toDouble();
                    auto on = [&](QStringView name) {
                        const XNode* e = n->Child(Ns::S, name);
                        // Any val other than "0" or "false" turns the property on.
                        return e && e->Attr(u"val") != QLatin1String("0") && e->Attr(u"val") != QLatin1String("false");
                    };
                    font.bold = on(u"b");
                    font.italic = on(u"i");
                    if (const XNode* e = n->Child(Ns::S, u"u"))
                        font.underline = e->HasAttr(u"val") ? e->Attr(u"val") : QStringLiteral("single");
                    font.color = ColorOf(n->Child(Ns::S, u"color"));
                    doc->m_fonts.push_back(font);
                }
            }
            if (const XNode* f = ss->Child(Ns::S, u"fills")) {
                for (const XNode* n : f->Children(Ns::S, u"fill")) {
                    const XNode* pattern = n->Child(Ns::S, u"patternFill");
                    const QString type = pattern ? pattern->Attr(u"patternType") : QString();
                    QString color;
                    // The pattern types none and gray125 give no colour. A solid fill without a
                    // readable fgColor is still marked as filled, and a gradient overrides the
                    // pattern result.
                    if (pattern && !type.isEmpty() && type != QLatin1String("none") && type != QLatin1String("gray125"))
                        color = ColorOf(pattern->Child(Ns::S, u"fgColor"));
                    if (pattern && type == QLatin1String("solid") && color.isEmpty())
                        color = QStringLiteral("有");
                    if (n->Child(Ns::S, u"gradientFill"))
                        color = QStringLiteral("渐变");
                    doc->m_fills << color;
                }
            }
            if (const XNode* f = ss->Child(Ns::S, u"borders")) {
                for (const XNode* n : f->Children(Ns::S, u"border")) {
                    bool any = false;
                    // A border counts as present when any of its child sides has a style other
                    // than "none".
                    for (const XNode& side : n->kids)
                        any = any || (!side.Attr(u"style").isEmpty() && side.Attr(u"style") != QLatin1String("none"));
                    doc->m_borders.push_back(any);
                }
            }
            if (const XNode* f = ss->Child(Ns::S, u"cellXfs")) {
                for (const XNode* n : f->Children(Ns::S, u"xf")) {
                    XlXf xf;
                    // These ids index the tables above; the accessors at the end of the file
                    // return defaults for ids outside them.
                    xf.numFmt = n->Attr(u"numFmtId").toInt();
                    xf.font = n->Attr(u"fontId").toInt();
                    xf.fill = n->Attr(u"fillId").toInt();
                    xf.border = n->Attr(u"borderId").toInt();
                    if (const XNode* a = n->Child(Ns::S, u"alignment")) {
                        xf.hAlign = a->Attr(u"horizontal");
                        xf.vAlign = a->Attr(u"vertical");
                    }
                    doc->m_xfs.push_back(xf);
                }
            }
        }
    }
    // Sheets load in workbook order. A sheet whose relationship id has no target, or whose part
    // fails to stream, aborts the whole load.
    for (const XNode* s : sheets->Children(Ns::S, u"sheet")) {
        XlSheet sheet;
        sheet.name = s->Attr(u"name");
        const QString part = rels.value(RelId(s));
        if (part.isEmpty() || !doc->LoadSheet(part, &sheet, shared, error))
            return nullptr;
        doc->m_sheets.push_back(std::move(sheet));
    }
    // This runs after every sheet is loaded, because a title may link to a cell on another sheet.
    doc->ResolveChartTitles();
    return doc;
}

// Works by element depth: 1 is the sheet root, 2 its sections, 3 rows, column entries and merges,
// 4 cells, 5 v, f and is, and 6 to 7 inline text. Text is appended across character events until
// its element closes.
bool ExcelDoc::LoadSheet(const QString& part, XlSheet* sheet, const QStringList& shared, QString* error)
{
    // One streaming pass over the sheet into its facts: cells by reference,
    // row heights, column widths, merged ranges, filter, conditional formats
    // and the drawings its charts hang off (a chart sheet has only those).
    int depth = 0;
    QString section; // the sheet's child being read: "sheetData", "cols" ...
    // These let rows and cells without an "r" attribute continue on from the previous one.
    int rowNumber = 0, colNumber = 0;
    bool inCell = false, inInline = false, inRun = false, hasFormula = false;
    enum class Text { None, Value, Formula, Inline } text = Text::None;
    int r = 0, col = 0, sharedIndex = -1;
    XlCell cell;
    QString type, value, formula, formulaType;
    QStringList drawings;
    QString lastUri;
    Ns lastNs = Ns::Other;
    // The namespace lookup reruns only when the URI differs from the last one seen. Elements
    // outside the sheet namespace still raise depth but are otherwise ignored.
    auto inSheet = [&](const QXmlStreamReader& xml) {
        if (xml.namespaceUri() != lastUri) {
            lastUri = xml.namespaceUri().toString();
            lastNs = NamespaceOf(lastUri);
        }
        return lastNs == Ns::S;
    };
    auto attr = [](const QXmlStreamReader& xml, QLatin1String name) { return xml.attributes().value(name); };
    const Package::Visitor visit = [&](const QXmlStreamReader& xml, QString* e) {
        if (xml.isStartElement()) {
            ++depth;
            if (!inSheet(xml))
                return true;
            const QStringView name = xml.name();
            if (depth == 2) {
                section = name.toString();
                if (name == u"autoFilter") {
                    sheet->autoFilter = attr(xml, QLatin1String("ref")).toString();
                } else if (name == u"conditionalFormatting") {
                    sheet->condRanges << attr(xml, QLatin1String("sqref")).toString();
                } else if (name == u"drawing") {
                    for (const QXmlStreamAttribute& a : xml.attributes()) {
                        // Only r:id attributes are kept; LoadCharts resolves them through the
                        // sheet's relationships.
                        if (NamespaceOf(a.namespaceUri()) == Ns::R && a.name() == u"id")
                            drawings << a.value().toString();
                    }
                }
            } else if (depth == 3) {
                if (section == u"sheetData" && name == u"row") {
                    const QXmlStreamAttributes a = xml.attributes();
                    // A row without r follows the previous row, so r="3" followed by a row without
                    // r gives rows 3 and 4.
                    rowNumber = a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toInt() : rowNumber + 1;
                    const QStringView custom = a.value(QLatin1String("customHeight"));
                    // Only custom heights are recorded; rows at the default height leave no entry.
                    if (custom == u"1" || custom == u"true")
                        sheet->rowHeights.insert(rowNumber, a.value(QLatin1String("ht")).toDouble());
                    colNumber = 0;
                } else if (section == u"cols" && name == u"col") {
                    const QXmlStreamAttributes a = xml.attributes();
                    // Each column entry keeps its min to max range together with its width, in
                    // document order.
                    sheet->colWidths.push_back({{a.value(QLatin1String("min")).toInt(), a.value(QLatin1String("max")).toInt()},
                                                a.value(QLatin1String("width")).toDouble()});
                } else if (section == u"mergeCells" && name == u"mergeCell") {
                    // Merge references are upper-cased, so the comparison ignores their case.
                    sheet->merged << attr(xml, QLatin1String("ref")).toString().toUpper();
                }
            } else if (depth == 4 && section == u"sheetData" && name == u"c") {
                const QXmlStreamAttributes a = xml.attributes();
                r = rowNumber;
                col = colNumber + 1;
                // A cell without r takes the next column in its row. A cell whose r fails to parse
                // leaves inCell false, so its children are skipped and it is never stored.
                inCell = !a.hasAttribute(QLatin1String("r")) || ParseCellRef(a.value(QLatin1String("r")), &r, &col);
                if (inCell)
                    colNumber = col;
                cell = XlCell{};
                // A cell without s gets style 0, the first cell format.
                cell.style = a.value(QLatin1String("s")).toInt();
                type = a.value(QLatin1String("t")).toString();
                value.clear();
                formula.clear();
                formulaType.clear();
                hasFormula = false;
                sharedIndex = -1;
            } else if (depth == 5 && inCell) {
                if (name == u"v") {
                    text = Text::Value;
                } else if (name == u"f") {
                    text = Text::Formula;
                    hasFormula = true;
                    formulaType = attr(xml, QLatin1String("t")).toString();
                    sharedIndex = attr(xml, QLatin1String("si")).toInt();
                } else if (name == u"is") {
                    inInline = true;
                }
            } else if (depth == 6 && inInline) {
                // Rich text runs count, phonetic guides do not.
                if (name == u"t")
                    text = Text::Inline;
                else if (name == u"r")
                    inRun = true;
            } else if (depth == 7 && inRun && name == u"t") {
                text = Text::Inline;
            }
            return true;
        }
        if (xml.isEndElement()) {
            // On the cell's close its value is finished. A shared string index that is out of
            // range or not numeric gives an empty value.
            if (depth == 4 && inCell) {
                inCell = false;
                // The counter is a member, so the limit applies to the cells of all sheets in the
                // document together.
                if (++m_cellCount > MaxCells) {
                    *e = QStringLiteral("too many cells");
                    return false;
                }
                if (type == QLatin1String("s")) {
                    bool ok = false;
                    const int index = value.toInt(&ok);
                    cell.value = ok && index >= 0 && index < shared.size() ? shared.at(index) : QString();
                } else if (type == QLatin1String("inlineStr")) {
                    cell.value = value;
                } else {
                    cell.value = value;
                    // Only cells with no t or with t="n" are flagged numeric; other types keep
                    // their text without the flag.
                    cell.isNumber = type.isEmpty() || type == QLatin1String("n");
                }
                if (hasFormula) {
                    // The first cell of a shared formula carries the text and is stored as the
                    // master with its position. Later cells carry only si and get their text
                    // through Formula.
                    if (formulaType == QLatin1String("shared")) {
                        if (!formula.isEmpty())
                            sheet->shared.insert(sharedIndex, {r, col, formula});
                        else
                            cell.sharedIndex = sharedIndex;
                    }
                    cell.formula = formula;
                }
                sheet->cells.insert({r, col}, cell);
            } else if (depth == 5) {
                // Closing a depth-5 element ends its text, and closing is also ends the inline
                // string.
                inInline = false;
                text = Text::None;
            } else if (depth == 6) {
                inRun = false;
                text = Text::None;
            } else if (depth == 7) {
                text = Text::None;
            } else if (depth == 2) {
                section.clear();
            }
            --depth;
            return true;
        }
        // Character events append to the buffer of the open element, so text split over several
        // events is joined.
        switch (text) {
        case Text::Value:
        case Text::Inline:
            value += xml.text();
            break;
        case Text::Formula:
            formula += xml.text();
            break;
        case Text::None:
            break;
        }
        return true;
    };
    if (!m_pkg->Stream(part, visit, error))
        return false;
    // Charts are read after the stream because they need the drawing ids found during it.
    LoadCharts(part, drawings, sheet);
    return true;
}

namespace {

// The text a chart title shows: its rich text, or the cached text of the cell
// it is linked to (the cell's own text comes later, when the cache is missing).
QString TitleText(const XNode& title, QString* cellRef)
{
    const XNode* tx = title.Child(Ns::C, u"tx");
    if (!tx)
        return {};
    if (const XNode* rich = tx->Child(Ns::C, u"rich"))
        return rich->TextOf(Ns::A, u"t");
    // The cell reference is recorded even when the cache supplies text; ResolveChartTitles uses it
    // only when the title is still empty.
    if (const XNode* ref = tx->Child(Ns::C, u"strRef")) {
        if (const XNode* f = ref->Child(Ns::C, u"f"))
            *cellRef = f->text.trimmed();
        if (const XNode* cache = ref->Child(Ns::C, u"strCache"))
            return cache->TextOf(Ns::C, u"v");
    }
    return {};
}

} // namespace

// For each drawing id, follows the sheet's relationships to the drawing part, then the drawing's
// relationships to each chart part, skipping any missing link. Each chart found adds one entry
// with its type, every formula text under its plot area and its title. A chart without a title
// element keeps an empty title.
void ExcelDoc::LoadCharts(const QString& part, const QStringList& drawingIds, XlSheet* sheet)
{
    // Charts hang off the sheet's drawing, on a worksheet as on a chart sheet.
    if (drawingIds.isEmpty())
        return;
    Package& pkg = *m_pkg;
    const QHash<QString, QString> rels = pkg.Rels(part);
    for (const QString& id : drawingIds) {
        const QString drawingPart = rels.value(id);
        QString ignored;
        const XNode* drawing = drawingPart.isEmpty() ? nullptr : pkg.Xml(drawingPart, &ignored);
        if (!drawing)
            continue;
        const QHash<QString, QString> drawingRels = pkg.Rels(drawingPart);
        std::vector<const XNode*> chartRefs;
        drawing->FindAll(Ns::C, u"chart", &chartRefs);
        for (const XNode* ref : chartRefs) {
            const QString chartPart = drawingRels.value(RelId(ref));
            const XNode* chartRoot = chartPart.isEmpty() ? nullptr : pkg.Xml(chartPart, &ignored);
            const XNode* space = chartRoot ? chartRoot->Child(Ns::C, u"chartSpace") : nullptr;
            const XNode* chart = space ? space->Child(Ns::C, u"chart") : nullptr;
            if (!chart)
                continue;
            XlChart found;
            QString raw;
            std::vector<const XNode*> series;
            if (const XNode* plot = chart->Child(Ns::C, u"plotArea")) {
                found.type = ChartTypeName(*plot, &raw);
                std::vector<const XNode*> fs;
                plot->FindAll(Ns::C, u"f", &fs);
                for (const XNode* f : fs)
                    found.refs << f->text;
                plot->FindAll(Ns::C, u"ser", &series);
            }
            if (const XNode* title = chart->Child(Ns::C, u"title")) {
                if (title->Child(Ns::C, u"tx")) {
                    found.title = TitleText(*title, &found.titleRef);
                } else if (series.size() == 1) {
                    // A title without text shows the only series' name.
                    if (const XNode* tx = series.front()->Child(Ns::C, u"tx")) {
                        found.title = tx->TextOf(Ns::C, u"v");
                        // The series reference is kept only when the name has no cached text, so
                        // ResolveChartTitles can fill it in later.
                        if (const XNode* f = tx->Find(Ns::C, u"f"); f && found.title.isEmpty())
                            found.titleRef = f->text.trimmed();
                    }
                } else {
                    // With no series or several series, the default title text is shown.
                    found.title = QStringLiteral("图表标题");
                }
            }
            sheet->charts.push_back(found);
        }
    }
}

// Fills titles that are still empty from their cell link. A link without "!" refers to the chart's
// own sheet, and "$" is dropped before Locate, so "Sheet2!$B$1" reads B1 on Sheet2.
void ExcelDoc::ResolveChartTitles()
{
    for (XlSheet& sheet : m_sheets) {
        for (XlChart& chart : sheet.charts) {
            if (!chart.title.isEmpty() || chart.titleRef.isEmpty())
                continue;
            const XlSheet* at = nullptr;
            int row = 0, col = 0;
            QString ref = chart.titleRef;
            if (!ref.contains(QLatin1Char('!')))
                ref = sheet.name + QLatin1Char('!') + ref;
            if (Locate(ref.remove(QLatin1Char('$')), &at, &row, &col)) {
                const auto it = at->cells.constFind({row, col});
                // A link to an absent cell leaves the title empty.
                if (it != at->cells.constEnd())
                    chart.title = it->value;
            }
        }
    }
}

// Depth 2 is an si, depth 3 its t or r, and depth 4 the t inside a run. Other elements at depth 3
// set neither flag, so their text is skipped.
bool ExcelDoc::LoadSharedStrings(const QString& part, QStringList* shared, QString* error)
{
    // One streaming pass: each si's text, rich text runs counted, phonetic
    // guides not.
    int depth = 0;
    bool inItem = false, inRun = false, collecting = false;
    QString text;
    const Package::Visitor visit = [&](const QXmlStreamReader& xml, QString*) {
        if (xml.isStartElement()) {
            ++depth;
            const QStringView name = xml.name();
            if (depth == 2 && name == u"si") {
                inItem = true;
                text.clear();
            } else if (depth == 3 && inItem) {
                collecting = name == u"t";
                inRun = name == u"r";
            } else if (depth == 4 && inRun && name == u"t") {
                collecting = true;
            }
        } else if (xml.isEndElement()) {
            if (depth == 2 && inItem) {
                *shared << text;
                inItem = false;
            } else if (depth == 3) {
                collecting = false;
                inRun = false;
            } else if (depth == 4) {
                collecting = false;
            }
            --depth;
        } else if (collecting) {
            text += xml.text();
        }
        return true;
    };
    return m_pkg->Stream(part, visit, error);
}

// Returns the cell's own formula, or for a follower of a shared formula, the master shifted by the
// offset from the master. For a master at C2 "A2*2", a follower at C5 gets "A5*2". The result is
// empty when the cell or the master is missing.
QString XlSheet::Formula(int row, int col) const
{
    const auto it = cells.constFind({row, col});
    if (it == cells.constEnd())
        return {};
    if (it->sharedIndex < 0 || !it->formula.isEmpty())
        return it->formula;
    const auto m = shared.constFind(it->sharedIndex);
    return m == shared.constEnd() ? QString() : ShiftFormula(m->formula, row - m->row, col - m->col);
}

// Resolves "Sheet!A1", "'Name'!A1", a bare "A1" on the first sheet, or "[header]row". The sheet
// part is everything before the last "!", and *sheet is set even when the cell part then fails.
// For example, "Data![Total]3" gives row 3 in the column of the first cell in rows 1 to 5 whose
// trimmed text is "Total".
bool ExcelDoc::Locate(const QString& target, const XlSheet** sheet, int* row, int* col) const
{
    QString t = target.trimmed();
    const XlSheet* s = m_sheets.empty() ? nullptr : &m_sheets.front();
    const int bang = static_cast<int>(t.lastIndexOf(QLatin1Char('!')));
    if (bang >= 0) {
        QString name = t.left(bang);
        if (name.size() >= 2 && name.startsWith(QLatin1Char('\'')) && name.endsWith(QLatin1Char('\'')))
            name = name.mid(1, name.size() - 2);
        s = nullptr;
        for (const XlSheet& candidate : m_sheets) {
            if (candidate.name == name)
                s = &candidate;
        }
        t = t.mid(bang + 1);
    }
    if (!s)
        return false;
    *sheet = s;
    // "[header]row": the column whose header (in the first rows) holds that text.
    static const QRegularExpression byHeader(QStringLiteral("^\\[(.+)\\](\\d+)$"));
    const QRegularExpressionMatch m = byHeader.match(t);
    if (m.hasMatch()) {
        // Cells come in row order: the header rows are the first few.
        for (auto it = s->cells.cbegin(); it != s->cells.cend() && it.key().first <= 5; ++it) {
            if (it->value.trimmed() == m.captured(1).trimmed()) {
                *row = m.captured(2).toInt();
                *col = it.key().second;
                // A header row of 0, as in "[Total]0", fails.
                return *row > 0;
            }
        }
        return false;
    }
    return ParseCellRef(t, row, col);
}

// Uses the sheet named before the first "!". An empty target, or a bare name that matches no
// sheet, falls back to the first sheet; an unmatched name with "!" gives null.
const XlSheet* ExcelDoc::SheetByTarget(const QString& target) const
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return m_sheets.empty() ? nullptr : &m_sheets.front();
    const QString name = t.section(QLatin1Char('!'), 0, 0);
    for (const XlSheet& s : m_sheets) {
        if (s.name == name)
            return &s;
    }
    return t.contains(QLatin1Char('!')) || m_sheets.empty() ? nullptr : &m_sheets.front();
}

// An out-of-range index returns a shared default entry, so callers always receive a usable
// reference.
const XlXf& ExcelDoc::Xf(int index) const
{
    static const XlXf none;
    return index >= 0 && index < static_cast<int>(m_xfs.size()) ? m_xfs[static_cast<std::size_t>(index)] : none;
}

const XlFont& ExcelDoc::Font(int index) const
{
    static const XlFont none;
    return index >= 0 && index < static_cast<int>(m_fonts.size()) ? m_fonts[static_cast<std::size_t>(index)] : none;
}

// Codes defined by the workbook come first, then the built-ins, then "General".
QString ExcelDoc::NumFmtCode(int id) const
{
    if (m_numFmts.contains(id))
        return m_numFmts.value(id);
    return BuiltinFormats().value(id, QStringLiteral("General"));
}

QString ExcelDoc::FillColor(int index) const
{
    // An empty result means either no fill or an index outside the table.
    return index >= 0 && index < m_fills.size() ? m_fills.at(index) : QString();
}

bool ExcelDoc::HasBorder(int index) const
{
    return index >= 0 && index < static_cast<int>(m_borders.size()) && m_borders[static_cast<std::size_t>(index)];
}

QString ShownNumber(const XlCell& c)
{
    bool ok = false;
    const double v = c.value.toDouble(&ok);
    // Only values that parse as numbers and are flagged numeric go through Units::Num; all others
    // are returned as their stored text.
    return ok && c.isNumber ? Units::Num(v, 4) : c.value;
}

} // namespace OfficeCheck
