/*
 * Reads a Word package into a flat list of paragraphs with their runs and table position, along
 * with the styles, theme, header and footer text, and body section properties. It then answers
 * formatting questions by walking inheritance chains. Load reads the main part and its related
 * parts; Walk and WalkTable then descend the body through tables and wrapper elements, and
 * CollectRuns gathers each paragraph's runs. Property lookups build an ordered chain: direct
 * properties, then character style, table and paragraph styles in their order, then document
 * defaults. The first element found in that chain wins. The free functions at the end turn those
 * raw values into display text.
 */
#include "officecheck/WordDoc.h"
#include "officecheck/OfficeUnits.h"

#include <algorithm>
#include <cmath>

namespace OfficeCheck {

namespace {

// A missing element reads as off, and a present element without val reads as on. Otherwise only
// "0", "false", "off" and "none" turn it off, so any other value, such as "1" or "true", is on.
bool OnOff(const XNode* element)
{
    if (!element)
        return false;
    const QString v = element->Attr(u"val");
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("off")
                           && v != QLatin1String("none"));
}

} // namespace

// Returns null with *error set when the main part has no document body or holds more than
// MaxParagraphs paragraphs. The new WordDoc takes the package. An empty MainPart falls back to
// word/document.xml.
std::unique_ptr<WordDoc> WordDoc::Load(std::unique_ptr<Package> package, QString* error)
{
    std::unique_ptr<WordDoc> doc(new WordDoc);
    doc->m_pkg = std::move(package);
    Package& pkg = *doc->m_pkg;
    doc->m_mainPart = pkg.MainPart();
    if (doc->m_mainPart.isEmpty())
        doc->m_mainPart = QStringLiteral("word/document.xml");
    const XNode* root = pkg.Xml(doc->m_mainPart, error);
    const XNode* document = root ? root->Child(Ns::W, u"document") : nullptr;
    const XNode* body = document ? document->Child(Ns::W, u"body") : nullptr;
    if (!body) {
        // An error text already set by Xml is kept; only an empty one is replaced.
        if (error->isEmpty())
            *error = QStringLiteral("no document body");
        return nullptr;
    }
    const QHash<QString, QString> rels = pkg.Rels(doc->m_mainPart);
    // Errors from the optional parts land here and are discarded, so a broken styles, theme or
    // header part only leaves its data out.
    QString ignored;
    // Styles and theme are optional: a document without them uses the defaults.
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        const QString& target = it.value();
        // The suffix test accepts styles.xml but not stylesWithEffects.xml.
        if (target.endsWith(QLatin1String("styles.xml")) && !target.endsWith(QLatin1String("stylesWithEffects.xml"))) {
            const XNode* st = pkg.Xml(target, &ignored);
            const XNode* styles = st ? st->Child(Ns::W, u"styles") : nullptr;
            if (!styles)
                continue;
            if (const XNode* dd = styles->Child(Ns::W, u"docDefaults")) {
                if (const XNode* r = dd->Child(Ns::W, u"rPrDefault"))
                    doc->m_defaultRPr = r->Child(Ns::W, u"rPr");
                if (const XNode* p = dd->Child(Ns::W, u"pPrDefault"))
                    doc->m_defaultPPr = p->Child(Ns::W, u"pPr");
            }
            // Every style is stored under its styleId together with its basedOn parent, and a
            // repeated id replaces the earlier entry. Of the styles marked default, only paragraph
            // and table ones are remembered.
            for (const XNode* s : styles->Children(Ns::W, u"style")) {
                Style style;
                if (const XNode* b = s->Child(Ns::W, u"basedOn"))
                    style.basedOn = b->Attr(u"val");
                style.node = s;
                const QString id = s->Attr(u"styleId");
                doc->m_styles.insert(id, style);
                const QString isDefault = s->Attr(u"default");
                if (isDefault == QLatin1String("1") || isDefault == QLatin1String("true") || isDefault == QLatin1String("on")) {
                    if (s->Attr(u"type") == QLatin1String("paragraph"))
                        doc->m_defaultParaStyle = id;
                    else if (s->Attr(u"type") == QLatin1String("table"))
                        doc->m_defaultTableStyle = id;
                }
            }
        } else if (target.contains(QLatin1String("theme/"))) {
            doc->m_theme.Read(pkg.Xml(target, &ignored));
        } else if (target.contains(QLatin1String("header")) || target.contains(QLatin1String("footer"))) {
            const XNode* hf = pkg.Xml(target, &ignored);
            if (!hf)
                continue;
            const bool footer = target.contains(QLatin1String("footer"));
            (footer ? doc->m_footers : doc->m_headers) << hf->TextOf(Ns::W, u"t");
            std::vector<const XNode*> fields;
            hf->FindAll(Ns::W, u"instrText", &fields);
            QString instr;
            for (const XNode* f : fields)
                instr += f->text;
            fields.clear();
            hf->FindAll(Ns::W, u"fldSimple", &fields);
            for (const XNode* f : fields)
                instr += f->Attr(u"instr");
            // Complex field instructions and simple field instructions are searched together,
            // case-insensitively. Any instruction text containing PAGE sets the flag, including
            // names such as NUMPAGES, and the flag is never cleared by a later part.
            if (instr.contains(QLatin1String("PAGE"), Qt::CaseInsensitive))
                doc->m_pageField = true;
        }
    }
    // LinePitchPt reads its section properties from the body's direct sectPr child.
    doc->m_sectPr = body->Child(Ns::W, u"sectPr");
    doc->Walk(*body, {});
    // Walk stops as soon as the cap is hit, and the partial document is discarded here.
    if (doc->m_tooLarge) {
        *error = QStringLiteral("too many paragraphs");
        return nullptr;
    }
    // Every w:drawing and w:pict element anywhere under the body is counted, nested ones included.
    std::vector<const XNode*> pics;
    body->FindAll(Ns::W, u"drawing", &pics);
    body->FindAll(Ns::W, u"pict", &pics);
    doc->m_pictures = static_cast<int>(pics.size());
    return doc;
}

// Only w: children are visited, in document order. Paragraphs are numbered from 1 in that order,
// so table paragraphs are numbered among body paragraphs. cell carries the table position; the
// empty value passed by Load means outside any table.
void WordDoc::Walk(const XNode& node, const TableCell& cell)
{
    for (const XNode& kid : node.kids) {
        if (kid.ns != Ns::W)
            continue;
        if (kid.name == QLatin1String("p")) {
            // The cap is tested before adding, so at most MaxParagraphs paragraphs are stored.
            // m_tooLarge also makes every enclosing Walk return.
            if (m_paras.size() >= MaxParagraphs) {
                m_tooLarge = true;
                return;
            }
            WordPara para;
            para.number = static_cast<int>(m_paras.size()) + 1;
            para.inTable = cell.table != nullptr;
            para.table = cell.table;
            para.row = cell.row;
            para.col = cell.col;
            para.tableRows = cell.rows;
            para.tableCols = cell.cols;
            para.pPr = kid.Child(Ns::W, u"pPr");
            if (para.pPr) {
                if (const XNode* st = para.pPr->Child(Ns::W, u"pStyle"))
                    para.styleId = st->Attr(u"val");
                if (const XNode* fr = para.pPr->Child(Ns::W, u"framePr")) {
                    const QString dc = fr->Attr(u"dropCap");
                    // A framePr whose dropCap is set and not "none" marks a drop-cap frame, which
                    // FindParagraph joins with the following paragraph.
                    para.dropCapFrame = !dc.isEmpty() && dc != QLatin1String("none");
                }
            }
            CollectRuns(kid, &para);
            m_paras.push_back(std::move(para));
        } else if (kid.name == QLatin1String("tbl")) {
            // Tables are recorded in the order they start, before their cells, so a nested table
            // follows its parent.
            m_tables.push_back(&kid);
            WalkTable(kid);
        } else if (kid.name == QLatin1String("tr") || kid.name == QLatin1String("tc") || kid.name == QLatin1String("sdt")
                   || kid.name == QLatin1String("sdtContent") || kid.name == QLatin1String("customXml")
                   || kid.name == QLatin1String("ins")) {
            // Rows and cells met here are wrapped (content controls): their
            // place in the table is not known, only the table.
            Walk(kid, kid.name == QLatin1String("tr") || kid.name == QLatin1String("tc") ? TableCell{cell.table, -1, 0, cell.rows, cell.cols} : cell);
        }
        if (m_tooLarge)
            return;
    }
}

void WordDoc::WalkTable(const XNode& tbl)
{
    // rows counts direct w:tr children only, and cols is the widest row measured by grid span.
    // Both are handed to every cell for the first and last row and column tests.
    const int rows = static_cast<int>(tbl.Children(Ns::W, u"tr").size());
    const int cols = GridColumns(tbl);
    int row = 0;
    for (const XNode& kid : tbl.kids) {
        if (kid.ns != Ns::W)
            continue;
        if (kid.name != QLatin1String("tr")) {
            if (kid.name == QLatin1String("sdt") || kid.name == QLatin1String("customXml"))
                Walk(kid, {&tbl, -1, 0, rows, cols});
            continue;
        }
        const XNode* trPr = kid.Child(Ns::W, u"trPr");
        const XNode* before = trPr ? trPr->Child(Ns::W, u"gridBefore") : nullptr;
        // gridBefore skips grid columns at the row start, with negative values read as 0. Columns
        // are 1-based: a cell's col is at+1, and each cell advances at by its span. Example:
        // gridBefore 1 with cells spanning 2 and 1 gives cols 2 and 4.
        int at = before ? std::max(0, before->Attr(u"val").toInt()) : 0;
        for (const XNode& tc : kid.kids) {
            if (tc.Is(Ns::W, u"tc")) {
                Walk(tc, {&tbl, row, at + 1, rows, cols});
                at += GridSpan(tc);
            } else if (tc.ns == Ns::W) {
                // Other w: children of a row, such as content controls wrapping cells, are walked
                // with row -1, so their position is unknown.
                Walk(tc, {&tbl, -1, 0, rows, cols});
            }
        }
        ++row;
    }
}

int GridSpan(const XNode& tc)
{
    const XNode* pr = tc.Child(Ns::W, u"tcPr");
    const XNode* span = pr ? pr->Child(Ns::W, u"gridSpan") : nullptr;
    // A missing or unparsable val gives 1, because toInt yields 0 and the clamp lifts it. Any span
    // is kept within 1 to 64.
    return span ? std::clamp(span->Attr(u"val").toInt(), 1, 64) : 1;
}

int GridColumns(const XNode& tbl)
{
    // Sums the cell spans of each direct row and keeps the largest; gridBefore is not counted. A
    // table without rows gives 0.
    int cols = 0;
    for (const XNode* tr : tbl.Children(Ns::W, u"tr")) {
        int n = 0;
        for (const XNode* tc : tr->Children(Ns::W, u"tc"))
            n += GridSpan(*tc);
        cols = std::max(cols, n);
    }
    return cols;
}

namespace {

bool LookFlag(const XNode* look, QStringView name, int bit)
{
    if (!look)
        return false;
    // A named attribute takes precedence over the bit. Otherwise val is parsed as hex and masked:
    // val "04A0" sets 0x20, 0x80 and 0x400, so firstRow, firstColumn and noVBand are on.
    if (look->HasAttr(name)) {
        const QString v = look->Attr(name);
        return v == QLatin1String("1") || v == QLatin1String("true") || v == QLatin1String("on");
    }
    return look->Attr(u"val").toInt(nullptr, 16) & bit;
}

} // namespace

QStringList WordDoc::CellConditions(const XNode& tbl, int row, int rows, int col, int cols) const
{
    const XNode* pr = tbl.Child(Ns::W, u"tblPr");
    const XNode* look = pr ? pr->Child(Ns::W, u"tblLook") : nullptr;
    // col is 1-based, so the first column is col 1 and the last is col equal to cols.
    const bool firstRow = LookFlag(look, u"firstRow", 0x20) && row == 0;
    const bool lastRow = LookFlag(look, u"lastRow", 0x40) && row == rows - 1;
    const bool firstCol = LookFlag(look, u"firstColumn", 0x80) && col == 1;
    const bool lastCol = LookFlag(look, u"lastColumn", 0x100) && col == cols;
    // Conditions come out as corners, then edges, then bands, with wholeTable last.
    // TableStyleChain pushes properties in this order, so earlier conditions win.
    QStringList out;
    if (firstRow && firstCol) out << QStringLiteral("nwCell");
    if (firstRow && lastCol) out << QStringLiteral("neCell");
    if (lastRow && firstCol) out << QStringLiteral("swCell");
    if (lastRow && lastCol) out << QStringLiteral("seCell");
    if (firstRow) out << QStringLiteral("firstRow");
    if (lastRow) out << QStringLiteral("lastRow");
    if (firstCol) out << QStringLiteral("firstCol");
    if (lastCol) out << QStringLiteral("lastCol");
    auto bandSize = [&](QStringView element) {
        const XNode* e = TableElement(tbl, element);
        // A band size missing from the table and its styles, or below 1, counts as 1.
        return e ? std::max(1, e->Attr(u"val").toInt()) : 1;
    };
    // Bands count from the first row (column) that is not a header.
    if (!LookFlag(look, u"noHBand", 0x200) && !firstRow && !lastRow) {
        // Skipping the header row makes the first body row band 1. Example: with firstRow on and
        // band size 1, row 1 gives n=0 (band1Horz) and row 2 gives band2Horz.
        const int n = row - (LookFlag(look, u"firstRow", 0x20) ? 1 : 0);
        out << ((n / bandSize(u"tblStyleRowBandSize")) % 2 ? QStringLiteral("band2Horz") : QStringLiteral("band1Horz"));
    }
    if (!LookFlag(look, u"noVBand", 0x400) && !firstCol && !lastCol) {
        // col-1 converts to a 0-based column before the first column is skipped.
        const int n = col - 1 - (LookFlag(look, u"firstColumn", 0x80) ? 1 : 0);
        out << ((n / bandSize(u"tblStyleColBandSize")) % 2 ? QStringLiteral("band2Vert") : QStringLiteral("band1Vert"));
    }
    out << QStringLiteral("wholeTable");
    return out;
}

void WordDoc::TableStyleChain(const WordPara& p, QStringView propsName, std::vector<const XNode*>* out) const
{
    // Nothing is added for a paragraph outside a table, or for a table with neither its own style
    // nor a default table style. For each condition in turn, every style from the table's own up
    // through its bases contributes.
    if (!p.table)
        return;
    const std::vector<const XNode*> styles = TableStyles(*p.table);
    if (styles.empty())
        return;
    // Row -1 means the cell's place is unknown, so only whole-table properties apply.
    const QStringList conditions = p.row < 0 ? QStringList{QStringLiteral("wholeTable")}
        : CellConditions(*p.table, p.row, p.tableRows, p.col, p.tableCols);
    for (const QString& condition : conditions) {
        for (const XNode* style : styles) {
            // The style's own properties are its whole-table part.
            if (condition == QLatin1String("wholeTable")) {
                if (const XNode* props = style->Child(Ns::W, propsName))
                    out->push_back(props);
            }
            for (const XNode* part : style->Children(Ns::W, u"tblStylePr")) {
                if (part->Attr(u"type") != condition)
                    continue;
                if (const XNode* props = part->Child(Ns::W, propsName))
                    out->push_back(props);
            }
        }
    }
}

void WordDoc::CollectRuns(const XNode& node, WordPara* para)
{
    for (const XNode& kid : node.kids) {
        if (kid.ns != Ns::W)
            continue;
        // Run text joins w:t text and w:tab as a tab character; other run children add nothing.
        // Wrappers are descended so that hyperlink, field and content-control runs belong to the
        // paragraph. Runs under any other element are not collected.
        if (kid.name == QLatin1String("r")) {
            WordRun run;
            run.rPr = kid.Child(Ns::W, u"rPr");
            for (const XNode& piece : kid.kids) {
                if (piece.Is(Ns::W, u"t"))
                    run.text += piece.text;
                else if (piece.Is(Ns::W, u"tab"))
                    run.text += QLatin1Char('\t');
            }
            para->text += run.text;
            para->runs.push_back(std::move(run));
        } else if (kid.name == QLatin1String("hyperlink") || kid.name == QLatin1String("ins") || kid.name == QLatin1String("smartTag")
                   || kid.name == QLatin1String("fldSimple") || kid.name == QLatin1String("sdt")
                   || kid.name == QLatin1String("sdtContent") || kid.name == QLatin1String("customXml")) {
            CollectRuns(kid, para);
        }
    }
}

const WordPara* WordDoc::FindParagraph(const QString& text) const
{
    // An empty or whitespace-only request returns the first paragraph with visible text. Otherwise
    // the raw text is searched for the trimmed request. After that, a drop-cap frame and its next
    // paragraph are tried joined, which returns the next one.
    const QString wanted = text.trimmed();
    for (std::size_t i = 0; i < m_paras.size(); ++i) {
        const WordPara& p = m_paras[i];
        if (wanted.isEmpty() ? !p.text.trimmed().isEmpty() : p.text.contains(wanted))
            return &p;
        if (p.dropCapFrame && i + 1 < m_paras.size() && QString(p.text + m_paras[i + 1].text).contains(wanted))
            return &m_paras[i + 1];
    }
    return nullptr;
}

QString WordDoc::AllText() const
{
    QStringList lines;
    for (const WordPara& p : m_paras)
        lines << p.text;
    // Paragraphs are joined with one newline each, empty ones included, so line k+1 is paragraph
    // k+1.
    return lines.join(QLatin1Char('\n'));
}

QStringList WordDoc::HeaderTexts(bool footer) const { return footer ? m_footers : m_headers; }
bool WordDoc::HasPageNumberField() const { return m_pageField; }

std::vector<const XNode*> WordDoc::Styles(const QString& id) const
{
    std::vector<const XNode*> chain;
    QString current = id;
    // basedOn is followed from id for at most 32 steps, stopping at an empty or unknown id. The
    // nearest style comes first, and a cycle repeats but ends at 32 entries.
    for (int guard = 0; !current.isEmpty() && guard < 32; ++guard) {
        const auto it = m_styles.constFind(current);
        if (it == m_styles.constEnd())
            break;
        chain.push_back(it->node);
        current = it->basedOn;
    }
    return chain;
}

void WordDoc::StyleChain(const QString& id, QStringView propsName, std::vector<const XNode*>* out) const
{
    // Only styles that have the named properties element contribute to out.
    for (const XNode* style : Styles(id)) {
        if (const XNode* props = style->Child(Ns::W, propsName))
            out->push_back(props);
    }
}

std::vector<const XNode*> WordDoc::TableStyles(const XNode& tbl) const
{
    const XNode* pr = tbl.Child(Ns::W, u"tblPr");
    const XNode* st = pr ? pr->Child(Ns::W, u"tblStyle") : nullptr;
    // The table's tblStyle is used if present, otherwise the default table style. With neither,
    // the empty id yields an empty chain.
    return Styles(st ? st->Attr(u"val") : m_defaultTableStyle);
}

const XNode* WordDoc::TableElement(const XNode& tbl, QStringView element) const
{
    // The table's direct tblPr is checked first, then each style's tblPr from nearest to farthest.
    if (const XNode* pr = tbl.Child(Ns::W, u"tblPr")) {
        if (const XNode* e = pr->Child(Ns::W, element))
            return e;
    }
    for (const XNode* style : TableStyles(tbl)) {
        const XNode* pr = style->Child(Ns::W, u"tblPr");
        if (const XNode* e = pr ? pr->Child(Ns::W, element) : nullptr)
            return e;
    }
    return nullptr;
}

std::vector<const XNode*> WordDoc::RunChain(const WordPara& p, const WordRun* r) const
{
    std::vector<const XNode*> chain;
    // The chain runs from nearest to farthest, and every lookup below returns its first hit. A
    // run's character style is read only when the run has rPr, and a null r starts the chain at
    // paragraph level.
    if (r && r->rPr) {
        chain.push_back(r->rPr);
        if (const XNode* rs = r->rPr->Child(Ns::W, u"rStyle"))
            StyleChain(rs->Attr(u"val"), u"rPr", &chain);
    }
    // A table style sits between the document defaults and the paragraph
    // style, but above the default paragraph style ("Normal"): Word shows the
    // table style's formatting in cells whose paragraphs keep that style.
    const bool defaultStyle = p.styleId.isEmpty() || p.styleId == m_defaultParaStyle;
    if (defaultStyle)
        TableStyleChain(p, u"rPr", &chain);
    StyleChain(p.styleId.isEmpty() ? m_defaultParaStyle : p.styleId, u"rPr", &chain);
    // A paragraph with its own non-default style ranks above the table style, so the table style
    // follows it.
    if (!defaultStyle)
        TableStyleChain(p, u"rPr", &chain);
    // Document defaults come last, below every style.
    if (m_defaultRPr)
        chain.push_back(m_defaultRPr);
    return chain;
}

std::vector<const XNode*> WordDoc::ParaChain(const WordPara& p) const
{
    std::vector<const XNode*> chain;
    // The order is the same as RunChain without the run and character-style levels.
    if (p.pPr)
        chain.push_back(p.pPr);
    const bool defaultStyle = p.styleId.isEmpty() || p.styleId == m_defaultParaStyle;
    if (defaultStyle)
        TableStyleChain(p, u"pPr", &chain);
    StyleChain(p.styleId.isEmpty() ? m_defaultParaStyle : p.styleId, u"pPr", &chain);
    if (!defaultStyle)
        TableStyleChain(p, u"pPr", &chain);
    if (m_defaultPPr)
        chain.push_back(m_defaultPPr);
    return chain;
}

QString WordDoc::ThemeFont(const QString& themeName) const
{
    return m_theme.Word(themeName);
}

QString WordDoc::Font(const WordPara& p, const WordRun& r, bool eastAsia) const
{
    const QStringView plain = eastAsia ? u"eastAsia" : u"ascii";
    const QStringView theme = eastAsia ? u"eastAsiaTheme" : u"asciiTheme";
    // The first level whose rFonts has a relevant attribute decides; a level whose rFonts lacks it
    // is passed over. For Latin text, ascii is tried before hAnsi.
    for (const XNode* props : RunChain(p, &r)) {
        const XNode* fonts = props->Child(Ns::W, u"rFonts");
        if (!fonts)
            continue;
        // A theme reference wins over the plain name at the same level.
        if (fonts->HasAttr(theme))
            return ThemeFont(fonts->Attr(theme));
        if (fonts->HasAttr(plain))
            return fonts->Attr(plain);
        if (!eastAsia && fonts->HasAttr(u"hAnsi"))
            return fonts->Attr(u"hAnsi");
    }
    // Without any font the suite shows its body theme font, or Times New Roman / 宋体.
    const QString fromTheme = ThemeFont(eastAsia ? QStringLiteral("minorEastAsia") : QStringLiteral("minorHAnsi"));
    if (!fromTheme.isEmpty())
        return fromTheme;
    return eastAsia ? QStringLiteral("宋体") : QStringLiteral("Times New Roman");
}

double WordDoc::SizePt(const WordPara& p, const WordRun* r) const
{
    // sz holds half-points. A level whose val does not parse is passed over, and r may be null.
    for (const XNode* props : RunChain(p, r)) {
        if (const XNode* sz = props->Child(Ns::W, u"sz")) {
            bool ok = false;
            const double half = sz->Attr(u"val").toDouble(&ok);
            if (ok)
                return Units::HalfPointsToPt(half);
        }
    }
    return 10; // the format's default: 20 half-points
}

bool WordDoc::Toggle(const WordPara& p, const WordRun& r, QStringView element) const
{
    // The nearest element decides through OnOff, so a direct b val="0" turns off bold inherited
    // from a style. If the element is absent everywhere, the result is false.
    for (const XNode* props : RunChain(p, &r)) {
        if (const XNode* e = props->Child(Ns::W, element))
            return OnOff(e);
    }
    return false;
}

QString WordDoc::RunAttr(const WordPara& p, const WordRun& r, QStringView element, QStringView attr) const
{
    for (const XNode* props : RunChain(p, &r)) {
        // An element without the attribute does not stop the search. An empty string means no
        // level set it.
        if (const XNode* e = props->Child(Ns::W, element)) {
            if (e->HasAttr(attr))
                return e->Attr(attr);
        }
    }
    return {};
}

std::optional<QString> WordDoc::ParaAttr(const WordPara& p, QStringView element, QStringView attr) const
{
    // nullopt tells an absent attribute apart from one present with an empty value.
    for (const XNode* props : ParaChain(p)) {
        if (const XNode* e = props->Child(Ns::W, element)) {
            if (e->HasAttr(attr))
                return e->Attr(attr);
        }
    }
    return std::nullopt;
}

const XNode* WordDoc::ParaElement(const WordPara& p, QStringView element) const
{
    for (const XNode* props : ParaChain(p)) {
        if (const XNode* e = props->Child(Ns::W, element))
            return e;
    }
    return nullptr;
}

WordDoc::FirstIndent WordDoc::FirstLineIndent(const WordPara& p) const
{
    // The first level with any of the four attributes decides, even when the value is 0. A hanging
    // indent comes back negative, and chars means hundredths of a character rather than twips.
    // Example: hangingChars="200" gives {-200, true}, which is -2 characters. With no level
    // setting any attribute, a default FirstIndent is returned.
    for (const XNode* props : ParaChain(p)) {
        const XNode* ind = props->Child(Ns::W, u"ind");
        if (!ind)
            continue;
        const bool any = ind->HasAttr(u"firstLine") || ind->HasAttr(u"firstLineChars") || ind->HasAttr(u"hanging")
            || ind->HasAttr(u"hangingChars");
        if (!any)
            continue;
        // Characters win over twips at the same level, a hanging indent over a first-line one.
        const double hangingChars = ind->Attr(u"hangingChars").toDouble();
        const double firstChars = ind->Attr(u"firstLineChars").toDouble();
        if (hangingChars != 0)
            return {-hangingChars, true};
        const double hanging = ind->Attr(u"hanging").toDouble();
        if (hanging != 0)
            return {-hanging, false};
        if (firstChars != 0)
            return {firstChars, true};
        return {ind->Attr(u"firstLine").toDouble(), false};
    }
    return {};
}

std::vector<const WordRun*> WordDoc::TextRuns(const WordPara& p)
{
    std::vector<const WordRun*> runs;
    // Only runs with non-whitespace text are kept, in paragraph order.
    for (const WordRun& r : p.runs) {
        if (!r.text.trimmed().isEmpty())
            runs.push_back(&r);
    }
    return runs;
}

double WordDoc::LinePitchPt() const
{
    if (m_sectPr) {
        if (const XNode* grid = m_sectPr->Child(Ns::W, u"docGrid")) {
            bool ok = false;
            // A missing, unparsable or non-positive linePitch falls back to 12.
            const double pitch = grid->Attr(u"linePitch").toDouble(&ok);
            if (ok && pitch > 0)
                return Units::TwipsToPt(pitch);
        }
    }
    return 12;
}

// ---- facts the checks and the comparison share ----------------------------

QString AlignName(const QString& jc)
{
    // Any other value, including an empty one, maps to left; "end" counts as right.
    if (jc == QLatin1String("center"))
        return QStringLiteral("居中");
    if (jc == QLatin1String("right") || jc == QLatin1String("end"))
        return QStringLiteral("右对齐");
    if (jc == QLatin1String("both"))
        return QStringLiteral("两端对齐");
    if (jc == QLatin1String("distribute"))
        return QStringLiteral("分散对齐");
    return QStringLiteral("左对齐");
}

double IndentChars(const WordDoc& doc, const WordPara& p, QStringView charsAttr, QStringView twipsAttr,
                   QStringView negCharsAttr, QStringView negTwipsAttr)
{
    const auto runs = WordDoc::TextRuns(p);
    // Twips are turned into characters using the size of the first run with text, or the paragraph
    // level when there is none. Example: firstLine 420 twips is 21 pt, which at 10.5 pt is 2
    // characters.
    const double size = doc.SizePt(p, runs.empty() ? nullptr : runs.front());
    // The first-line case reuses FirstLineIndent so both attribute kinds are resolved at one
    // level. Other indents try, in order: chars, negative chars, twips, then negative twips, each
    // looked up on its own along the chain.
    if (charsAttr == u"firstLineChars") {
        const WordDoc::FirstIndent first = doc.FirstLineIndent(p);
        if (first.chars)
            return first.value / 100.0;
        return size > 0 ? Units::TwipsToPt(first.value) / size : 0;
    }
    auto number = [&](QStringView attr) {
        const std::optional<QString> v = doc.ParaAttr(p, u"ind", attr);
        return v ? v->toDouble() : 0.0;
    };
    const std::optional<QString> chars = doc.ParaAttr(p, u"ind", charsAttr);
    if (chars && chars->toDouble() != 0)
        return chars->toDouble() / 100.0;
    if (!negCharsAttr.isEmpty()) {
        const std::optional<QString> neg = doc.ParaAttr(p, u"ind", negCharsAttr);
        if (neg && neg->toDouble() != 0)
            return -neg->toDouble() / 100.0;
    }
    double twips = number(twipsAttr);
    if (twips == 0 && !negTwipsAttr.isEmpty())
        twips = -number(negTwipsAttr);
    // A size of 0 or less gives 0 instead of dividing.
    return size > 0 ? Units::TwipsToPt(twips) / size : 0;
}

QString LineSpacingText(const LineSpacing& s)
{
    // Exact and at-least spacing print points with one decimal. Anything else is a multiple, where
    // 1 and 2 within 0.01 get fixed names.
    if (s.rule == QLatin1String("exact"))
        return QStringLiteral("固定值 %1 磅").arg(Units::Num(s.value, 1));
    if (s.rule == QLatin1String("atLeast"))
        return QStringLiteral("最小值 %1 磅").arg(Units::Num(s.value, 1));
    if (std::abs(s.value - 1) < 0.01)
        return QStringLiteral("单倍行距");
    if (std::abs(s.value - 2) < 0.01)
        return QStringLiteral("2 倍行距");
    return Units::Amount(s.value, QStringLiteral("倍行距"));
}

LineSpacing ParaLineSpacing(const WordDoc& doc, const WordPara& p)
{
    LineSpacing s{QStringLiteral("auto"), 1};
    const std::optional<QString> line = doc.ParaAttr(p, u"spacing", u"line");
    // Without a line attribute the spacing is single. lineRule is looked up on its own, so it may
    // come from another level than line.
    if (!line)
        return s;
    const QString rule = doc.ParaAttr(p, u"spacing", u"lineRule").value_or(QStringLiteral("auto"));
    s.rule = rule;
    // An auto value is in 240ths of a line, so 360 gives 1.5. Other rules hold twips, so 400 gives
    // 20 pt.
    s.value = rule == QLatin1String("auto") ? line->toDouble() / 240.0 : Units::TwipsToPt(line->toDouble());
    return s;
}

double SectionTwips(const WordDoc& doc, QStringView element, QStringView attr, double fallback)
{
    const XNode* s = doc.BodySection();
    const XNode* e = s ? s->Child(Ns::W, element) : nullptr;
    bool ok = false;
    const double v = e ? e->Attr(attr).toDouble(&ok) : 0;
    // The fallback is used when there is no section, no element, or an unparsable attribute.
    return ok ? v : fallback;
}

// Sizes are in twips, short side first. Both B5 entries report "B5".
struct PaperName { const char16_t* name; double w, h; }; // twips
const PaperName papers[] = {
    {u"A4", 11906, 16838}, {u"A3", 16838, 23811}, {u"A5", 8391, 11906}, {u"B5", 10319, 14571},
    {u"B5", 9979, 14175}, {u"16开", 10433, 14742}, {u"32开", 7371, 10433}, {u"Letter", 12240, 15840},
    {u"Legal", 12240, 20160},
};

QString PaperText(double w, double h)
{
    // Sorting the sides ignores orientation, and each side may be off by up to 60 twips. An
    // unmatched size prints width × height in centimetres in the given order.
    const double a = std::min(w, h), b = std::max(w, h);
    for (const PaperName& p : papers) {
        if (std::abs(p.w - a) <= 60 && std::abs(p.h - b) <= 60)
            return QString::fromUtf16(p.name);
    }
    return QStringLiteral("%1×%2 厘米").arg(Units::Num(Units::TwipsToCm(w), 1), Units::Num(Units::TwipsToCm(h), 1));
}

QString ShadingFill(const XNode* shd)
{
    if (!shd)
        return {};
    const QString fill = shd->Attr(u"fill");
    const QString val = shd->Attr(u"val");
    // A fill other than auto wins, uppercased. Otherwise a pattern val other than clear or nil
    // returns its colour, which may itself be empty. An empty result means no shading.
    if (!fill.isEmpty() && fill.compare(QLatin1String("auto"), Qt::CaseInsensitive) != 0)
        return fill.toUpper();
    if (!val.isEmpty() && val != QLatin1String("clear") && val != QLatin1String("nil"))
        return shd->Attr(u"color").toUpper();
    return {};
}

} // namespace OfficeCheck
