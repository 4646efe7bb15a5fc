#include "officecheck/OfficeDocs.h"
#include "officecheck/OfficeUnits.h"

#include <algorithm>

namespace OfficeCheck {

namespace {

bool OnOff(const XNode* element)
{
    if (!element)
        return false;
    const QString v = element->Attr(u"val");
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false") && v != QLatin1String("off")
                           && v != QLatin1String("none"));
}

} // namespace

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
        if (error->isEmpty())
            *error = QStringLiteral("no document body");
        return nullptr;
    }
    const QHash<QString, QString> rels = pkg.Rels(doc->m_mainPart);
    QString ignored;
    // Styles and theme are optional: a document without them uses the defaults.
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        const QString& target = it.value();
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
            const XNode* th = pkg.Xml(target, &ignored);
            const XNode* fonts = th ? th->Find(Ns::A, u"fontScheme") : nullptr;
            if (!fonts)
                continue;
            for (const char16_t* which : {u"major", u"minor"}) {
                const XNode* f = fonts->Child(Ns::A, QString(QString::fromUtf16(which) + QStringLiteral("Font")));
                if (!f)
                    continue;
                const QString w = QString::fromUtf16(which);
                if (const XNode* latin = f->Child(Ns::A, u"latin")) {
                    doc->m_themeFonts.insert(w + QStringLiteral("HAnsi"), latin->Attr(u"typeface"));
                    doc->m_themeFonts.insert(w + QStringLiteral("Ascii"), latin->Attr(u"typeface"));
                }
                QString ea;
                if (const XNode* e = f->Child(Ns::A, u"ea"))
                    ea = e->Attr(u"typeface");
                for (const XNode* script : f->Children(Ns::A, u"font")) {
                    if (ea.isEmpty() && script->Attr(u"script") == QLatin1String("Hans"))
                        ea = script->Attr(u"typeface");
                }
                doc->m_themeFonts.insert(w + QStringLiteral("EastAsia"), ea);
            }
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
            if (instr.contains(QLatin1String("PAGE"), Qt::CaseInsensitive))
                doc->m_pageField = true;
        }
    }
    doc->m_sectPr = body->Child(Ns::W, u"sectPr");
    doc->Walk(*body, {});
    if (doc->m_tooLarge) {
        *error = QStringLiteral("too many paragraphs");
        return nullptr;
    }
    std::vector<const XNode*> pics;
    body->FindAll(Ns::W, u"drawing", &pics);
    body->FindAll(Ns::W, u"pict", &pics);
    doc->m_pictures = static_cast<int>(pics.size());
    return doc;
}

void WordDoc::Walk(const XNode& node, const TableCell& cell)
{
    for (const XNode& kid : node.kids) {
        if (kid.ns != Ns::W)
            continue;
        if (kid.name == QLatin1String("p")) {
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
            para.pPr = kid.Child(Ns::W, u"pPr");
            if (para.pPr) {
                if (const XNode* st = para.pPr->Child(Ns::W, u"pStyle"))
                    para.styleId = st->Attr(u"val");
                if (const XNode* fr = para.pPr->Child(Ns::W, u"framePr")) {
                    const QString dc = fr->Attr(u"dropCap");
                    para.dropCapFrame = !dc.isEmpty() && dc != QLatin1String("none");
                }
            }
            CollectRuns(kid, &para);
            m_paras.push_back(std::move(para));
        } else if (kid.name == QLatin1String("tbl")) {
            m_tables.push_back(&kid);
            WalkTable(kid);
        } else if (kid.name == QLatin1String("tr") || kid.name == QLatin1String("tc") || kid.name == QLatin1String("sdt")
                   || kid.name == QLatin1String("sdtContent") || kid.name == QLatin1String("customXml")
                   || kid.name == QLatin1String("ins")) {
            // Rows and cells met here are wrapped (content controls): their
            // place in the table is not known, only the table.
            Walk(kid, kid.name == QLatin1String("tr") || kid.name == QLatin1String("tc") ? TableCell{cell.table, -1, 0} : cell);
        }
        if (m_tooLarge)
            return;
    }
}

void WordDoc::WalkTable(const XNode& tbl)
{
    int row = 0;
    for (const XNode& kid : tbl.kids) {
        if (kid.ns != Ns::W)
            continue;
        if (kid.name != QLatin1String("tr")) {
            if (kid.name == QLatin1String("sdt") || kid.name == QLatin1String("customXml"))
                Walk(kid, {&tbl, -1, 0});
            continue;
        }
        const XNode* trPr = kid.Child(Ns::W, u"trPr");
        const XNode* before = trPr ? trPr->Child(Ns::W, u"gridBefore") : nullptr;
        int at = before ? std::max(0, before->Attr(u"val").toInt()) : 0;
        for (const XNode& tc : kid.kids) {
            if (tc.Is(Ns::W, u"tc")) {
                Walk(tc, {&tbl, row, at + 1});
                at += GridSpan(tc);
            } else if (tc.ns == Ns::W) {
                Walk(tc, {&tbl, -1, 0});
            }
        }
        ++row;
    }
}

int GridSpan(const XNode& tc)
{
    const XNode* pr = tc.Child(Ns::W, u"tcPr");
    const XNode* span = pr ? pr->Child(Ns::W, u"gridSpan") : nullptr;
    return span ? std::clamp(span->Attr(u"val").toInt(), 1, 64) : 1;
}

int GridColumns(const XNode& tbl)
{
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
    const bool firstRow = LookFlag(look, u"firstRow", 0x20) && row == 0;
    const bool lastRow = LookFlag(look, u"lastRow", 0x40) && row == rows - 1;
    const bool firstCol = LookFlag(look, u"firstColumn", 0x80) && col == 1;
    const bool lastCol = LookFlag(look, u"lastColumn", 0x100) && col == cols;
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
        return e ? std::max(1, e->Attr(u"val").toInt()) : 1;
    };
    // Bands count from the first row (column) that is not a header.
    if (!LookFlag(look, u"noHBand", 0x200) && !firstRow && !lastRow) {
        const int n = row - (LookFlag(look, u"firstRow", 0x20) ? 1 : 0);
        out << ((n / bandSize(u"tblStyleRowBandSize")) % 2 ? QStringLiteral("band2Horz") : QStringLiteral("band1Horz"));
    }
    if (!LookFlag(look, u"noVBand", 0x400) && !firstCol && !lastCol) {
        const int n = col - 1 - (LookFlag(look, u"firstColumn", 0x80) ? 1 : 0);
        out << ((n / bandSize(u"tblStyleColBandSize")) % 2 ? QStringLiteral("band2Vert") : QStringLiteral("band1Vert"));
    }
    out << QStringLiteral("wholeTable");
    return out;
}

void WordDoc::TableStyleChain(const WordPara& p, QStringView propsName, std::vector<const XNode*>* out) const
{
    if (!p.table)
        return;
    const std::vector<const XNode*> styles = TableStyles(*p.table);
    if (styles.empty())
        return;
    const QStringList conditions = p.row < 0 ? QStringList{QStringLiteral("wholeTable")}
        : CellConditions(*p.table, p.row, static_cast<int>(p.table->Children(Ns::W, u"tr").size()), p.col, GridColumns(*p.table));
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
    return lines.join(QLatin1Char('\n'));
}

QStringList WordDoc::HeaderTexts(bool footer) const { return footer ? m_footers : m_headers; }
bool WordDoc::HasPageNumberField() const { return m_pageField; }

std::vector<const XNode*> WordDoc::Styles(const QString& id) const
{
    std::vector<const XNode*> chain;
    QString current = id;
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
    for (const XNode* style : Styles(id)) {
        if (const XNode* props = style->Child(Ns::W, propsName))
            out->push_back(props);
    }
}

std::vector<const XNode*> WordDoc::TableStyles(const XNode& tbl) const
{
    const XNode* pr = tbl.Child(Ns::W, u"tblPr");
    const XNode* st = pr ? pr->Child(Ns::W, u"tblStyle") : nullptr;
    return Styles(st ? st->Attr(u"val") : m_defaultTableStyle);
}

const XNode* WordDoc::TableElement(const XNode& tbl, QStringView element) const
{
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
    if (r && r->rPr) {
        chain.push_back(r->rPr);
        if (const XNode* rs = r->rPr->Child(Ns::W, u"rStyle"))
            StyleChain(rs->Attr(u"val"), u"rPr", &chain);
    }
    StyleChain(p.styleId.isEmpty() ? m_defaultParaStyle : p.styleId, u"rPr", &chain);
    // A table style sits between the document defaults and the paragraph style.
    TableStyleChain(p, u"rPr", &chain);
    if (m_defaultRPr)
        chain.push_back(m_defaultRPr);
    return chain;
}

std::vector<const XNode*> WordDoc::ParaChain(const WordPara& p) const
{
    std::vector<const XNode*> chain;
    if (p.pPr)
        chain.push_back(p.pPr);
    StyleChain(p.styleId.isEmpty() ? m_defaultParaStyle : p.styleId, u"pPr", &chain);
    TableStyleChain(p, u"pPr", &chain);
    if (m_defaultPPr)
        chain.push_back(m_defaultPPr);
    return chain;
}

QString WordDoc::ThemeFont(const QString& themeName) const
{
    return m_themeFonts.value(themeName);
}

QString WordDoc::Font(const WordPara& p, const WordRun& r, bool eastAsia) const
{
    const QStringView plain = eastAsia ? u"eastAsia" : u"ascii";
    const QStringView theme = eastAsia ? u"eastAsiaTheme" : u"asciiTheme";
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
    for (const XNode* props : RunChain(p, &r)) {
        if (const XNode* e = props->Child(Ns::W, element))
            return OnOff(e);
    }
    return false;
}

QString WordDoc::RunAttr(const WordPara& p, const WordRun& r, QStringView element, QStringView attr) const
{
    for (const XNode* props : RunChain(p, &r)) {
        if (const XNode* e = props->Child(Ns::W, element)) {
            if (e->HasAttr(attr))
                return e->Attr(attr);
        }
    }
    return {};
}

std::optional<QString> WordDoc::ParaAttr(const WordPara& p, QStringView element, QStringView attr) const
{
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
            const double pitch = grid->Attr(u"linePitch").toDouble(&ok);
            if (ok && pitch > 0)
                return Units::TwipsToPt(pitch);
        }
    }
    return 12;
}

} // namespace OfficeCheck
