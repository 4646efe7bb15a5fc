// The presentation model: slides in presentation.xml's order, with their
// layout and master; placeholders, titles run by run and transitions.

#include "officecheck/SlideDoc.h"
#include "officecheck/OfficeUnits.h"

#include <algorithm>
#include <cmath>

namespace OfficeCheck {

namespace {

// Returns the named p: element directly under a part's document root. A null root gives null, so
// callers can chain lookups on a layout or master that failed to load.
const XNode* Top(const XNode* root, QStringView name)
{
    return root ? root->Child(Ns::P, name) : nullptr;
}

// Steps from a slide, layout or master top element to p:cSld/p:spTree; a missing step at any level
// gives null.
const XNode* SpTree(const XNode* top)
{
    const XNode* cSld = top ? top->Child(Ns::P, u"cSld") : nullptr;
    return cSld ? cSld->Child(Ns::P, u"spTree") : nullptr;
}

// Flattens the shape tree into out in document order. It descends into p:grpSp so that grouped
// placeholders are still found; the group element itself is not added, and children outside the p:
// namespace are skipped.
void Shapes(const XNode* tree, std::vector<const XNode*>* out)
{
    if (!tree)
        return;
    for (const XNode& k : tree->kids) {
        if (k.ns != Ns::P)
            continue;
        if (k.name == QLatin1String("grpSp"))
            Shapes(&k, out);
        else
            out->push_back(&k);
    }
}

// Only the first of the three non-visual holders that the shape has is examined. If that holder
// has no p:nvPr or p:ph, the result is null and the remaining holders are not tried.
const XNode* PhOf(const XNode* shape)
{
    for (const char16_t* nv : {u"nvSpPr", u"nvPicPr", u"nvGraphicFramePr"}) {
        if (const XNode* n = shape->Child(Ns::P, nv)) {
            const XNode* pr = n->Child(Ns::P, u"nvPr");
            return pr ? pr->Child(Ns::P, u"ph") : nullptr;
        }
    }
    return nullptr;
}

bool PhMatches(const XNode* ph, QStringView type)
{
    // A ph without a type attribute counts as "body", so asking for "body" also finds untyped
    // placeholders.
    const QString t = ph->HasAttr(u"type") ? ph->Attr(u"type") : QStringLiteral("body");
    // Asking for "title" also accepts "ctrTitle", so the title of a title slide is found by the
    // same call; every other type must match exactly.
    if (type == u"title")
        return t == QLatin1String("title") || t == QLatin1String("ctrTitle");
    return t == type;
}

const XNode* LevelDefaults(const XNode* list, int level)
{
    // Paragraph levels are 0-based and elements are 1-based: level 0 reads a:lvl1pPr and level 8
    // reads a:lvl9pPr.
    const XNode* lvl = list ? list->Child(Ns::A, QString(QStringLiteral("lvl%1pPr").arg(level + 1))) : nullptr;
    return lvl ? lvl->Child(Ns::A, u"defRPr") : nullptr;
}

} // namespace

// Builds, for each run, a chain of property elements ordered nearest first: the run's a:rPr, the
// title shape's own a:lstStyle, the layout's title placeholder lstStyle, the master's title
// placeholder lstStyle, and finally the master's p:txStyles/p:titleStyle. RunFont, RunSizePt and
// RunBold each stop at the first element that sets their property, so this order decides
// precedence.
std::vector<TitleRun> TitleRuns(const Slide& s)
{
    std::vector<TitleRun> runs;
    const XNode* shape = Placeholder(s.root, u"title");
    const XNode* body = shape ? shape->Child(Ns::P, u"txBody") : nullptr;
    if (!body)
        return runs;
    const XNode* master = Top(s.master, u"sldMaster");
    const XNode* styles = master ? master->Child(Ns::P, u"txStyles") : nullptr;
    const XNode* titleStyle = styles ? styles->Child(Ns::P, u"titleStyle") : nullptr;
    auto listOf = [](const XNode* sp) {
        const XNode* b = sp ? sp->Child(Ns::P, u"txBody") : nullptr;
        return b ? b->Child(Ns::A, u"lstStyle") : nullptr;
    };
    // Entries can be null when the layout or master has no title placeholder or no list style;
    // LevelDefaults returns null for a null list, so these entries simply add nothing.
    const XNode* lists[] = {body->Child(Ns::A, u"lstStyle"), listOf(Placeholder(s.layout, u"title")),
                            listOf(Placeholder(s.master, u"title"))};
    for (const XNode* para : body->Children(Ns::A, u"p")) {
        const XNode* pPr = para->Child(Ns::A, u"pPr");
        // A missing pPr or lvl gives level 0, and the value is clamped to 0..8. For example,
        // lvl="12" reads lvl9pPr.
        const int level = pPr && pPr->HasAttr(u"lvl") ? std::clamp(pPr->Attr(u"lvl").toInt(), 0, 8) : 0;
        for (const XNode& r : para->kids) {
            // Only text runs and fields become TitleRuns; line breaks and other paragraph children
            // are skipped.
            if (!r.Is(Ns::A, u"r") && !r.Is(Ns::A, u"fld"))
                continue;
            TitleRun run;
            run.text = r.TextOf(Ns::A, u"t");
            if (const XNode* pr = r.Child(Ns::A, u"rPr"))
                run.chain.push_back(pr);
            for (const XNode* list : lists) {
                if (const XNode* def = LevelDefaults(list, level))
                    run.chain.push_back(def);
            }
            if (const XNode* def = LevelDefaults(titleStyle, level))
                run.chain.push_back(def);
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// Looks for the first a:ea in the chain that has a non-empty typeface. ThemeFont turns a theme
// reference such as "+mj-ea" into the scheme's face and passes a plain face name through
// unchanged. When nothing in the chain sets it, the major East Asian theme font is used.
QString RunFont(const SlideDoc& doc, const TitleRun& run)
{
    for (const XNode* pr : run.chain) {
        const XNode* ea = pr->Child(Ns::A, u"ea");
        if (ea && !ea->Attr(u"typeface").isEmpty())
            return doc.ThemeFont(ea->Attr(u"typeface"));
    }
    return doc.ThemeFont(QStringLiteral("+mj-ea"));
}

// sz is in hundredths of a point, and the first element in the chain that carries it wins. For
// example, sz="4400" on the run gives 44.
double RunSizePt(const TitleRun& run)
{
    for (const XNode* pr : run.chain) {
        if (pr->HasAttr(u"sz"))
            return Units::HundredthsToPt(pr->Attr(u"sz").toDouble());
    }
    return 18; // the format's default, 1800 hundredths
}

// The first b attribute found ends the search, even b="0", so a run can turn off bold given by the
// title style. Only "1" and "true" count as bold.
bool RunBold(const TitleRun& run)
{
    for (const XNode* pr : run.chain) {
        if (pr->HasAttr(u"b")) {
            const QString b = pr->Attr(u"b");
            return b == QLatin1String("1") || b == QLatin1String("true");
        }
    }
    return false;
}


// slideRoot is the part's document root; its first child is taken as the top element (slide,
// layout or master). The first matching shape in the flattened order is returned.
const XNode* Placeholder(const XNode* slideRoot, QStringView type)
{
    if (!slideRoot || slideRoot->kids.empty())
        return nullptr;
    std::vector<const XNode*> shapes;
    Shapes(SpTree(&slideRoot->kids.front()), &shapes);
    for (const XNode* shape : shapes) {
        const XNode* ph = PhOf(shape);
        if (ph && PhMatches(ph, type))
            return shape;
    }
    return nullptr;
}

// One line per a:p, joined with '\n'. A null shape or a shape without p:txBody gives an empty
// string.
QString ShapeText(const XNode* shape)
{
    if (!shape)
        return {};
    const XNode* body = shape->Child(Ns::P, u"txBody");
    if (!body)
        return {};
    QStringList paras;
    for (const XNode* p : body->Children(Ns::A, u"p"))
        paras << p->TextOf(Ns::A, u"t");
    return paras.join(QLatin1Char('\n'));
}

// Steps, in order: resolve the main part, require a p:presentation root, read the theme, then load
// the slides in p:sldIdLst order. A slide whose relationship id leads to no part, or whose part
// cannot be read, makes the whole load return null. A missing layout, master or theme only leaves
// the matching pointer or fields empty.
std::unique_ptr<SlideDoc> SlideDoc::Load(std::unique_ptr<Package> package, QString* error)
{
    std::unique_ptr<SlideDoc> doc(new SlideDoc);
    doc->m_pkg = std::move(package);
    Package& pkg = *doc->m_pkg;
    QString main = pkg.MainPart();
    if (main.isEmpty())
        main = QStringLiteral("ppt/presentation.xml");
    const XNode* root = pkg.Xml(main, error);
    const XNode* pres = Top(root, u"presentation");
    if (!pres) {
        // An error already reported by Xml is kept; the generic message is used only when the part
        // was read but has no p:presentation.
        if (error->isEmpty())
            *error = QStringLiteral("no presentation");
        return nullptr;
    }
    const QHash<QString, QString> rels = pkg.Rels(main);
    // Collects the errors of the optional parts (theme, layout, master), which are not allowed to
    // fail the load.
    QString ignored;
    // Only the first relationship target containing "theme/" that is met is read; the loop stops
    // there.
    for (const QString& target : rels) {
        if (target.contains(QLatin1String("theme/"))) {
            doc->m_theme.Read(pkg.Xml(target, &ignored));
            break;
        }
    }
    if (const XNode* list = pres->Child(Ns::P, u"sldIdLst")) {
        for (const XNode* id : list->Children(Ns::P, u"sldId")) {
            Slide slide;
            slide.part = rels.value(RelId(id));
            slide.root = slide.part.isEmpty() ? nullptr : pkg.Xml(slide.part, error);
            if (!slide.root)
                return nullptr;
            slide.rels = pkg.Rels(slide.part);
            for (const QString& target : slide.rels) {
                if (target.contains(QLatin1String("slideLayouts/"))) {
                    slide.layout = pkg.Xml(target, &ignored);
                    // The master is found through the layout's own relationships, not through the
                    // slide's.
                    for (const QString& mt : pkg.Rels(target)) {
                        if (mt.contains(QLatin1String("slideMasters/")))
                            slide.master = pkg.Xml(mt, &ignored);
                    }
                }
            }
            doc->m_slides.push_back(slide);
        }
    }
    return doc;
}

// target is a 1-based slide number written as text, and blank means slide 1. Text that is not a
// number converts to 0 and gives null. Out-of-range numbers also give null, for example "3" when
// there are two slides.
const Slide* SlideDoc::SlideByTarget(const QString& target) const
{
    const int n = target.trimmed().isEmpty() ? 1 : target.trimmed().toInt();
    return n >= 1 && n <= static_cast<int>(m_slides.size()) ? &m_slides[static_cast<std::size_t>(n - 1)] : nullptr;
}


// Names the slide's p:transition effect in the candidate's words. "无" means there is no transition
// element, or the element holds nothing but a sound or extensions.
QString TransitionName(const Slide& s)
{
    struct Name { const char16_t* element; const char16_t* name; };
    static const Name names[] = {
        {u"fade", u"淡出"}, {u"push", u"推进"}, {u"wipe", u"擦除"}, {u"split", u"分割"}, {u"cut", u"切出"},
        {u"dissolve", u"溶解"}, {u"cover", u"覆盖"}, {u"pull", u"揭开"}, {u"randomBar", u"随机线条"},
        {u"circle", u"圆形"}, {u"diamond", u"菱形"}, {u"plus", u"加号"}, {u"wedge", u"楔入"}, {u"wheel", u"轮辐"},
        {u"zoom", u"缩放"}, {u"blinds", u"百叶窗"}, {u"checker", u"棋盘"}, {u"comb", u"梳理"}, {u"strips", u"阶梯状"},
        {u"random", u"随机"}, {u"newsflash", u"新闻快报"}, {u"vortex", u"涡流"}, {u"ripple", u"涟漪"},
        {u"glitter", u"闪耀"}, {u"honeycomb", u"蜂巢"}, {u"flash", u"闪光"}, {u"shred", u"粉碎"}, {u"switch", u"切换"},
        {u"flip", u"翻转"}, {u"gallery", u"库"}, {u"cube", u"立方体"}, {u"doors", u"门"}, {u"box", u"框"},
        {u"window", u"窗口"}, {u"ferris", u"摩天轮"}, {u"conveyor", u"传送带"}, {u"pan", u"平移"}, {u"reveal", u"显示"},
        {u"prism", u"棱镜"}, {u"flythrough", u"飞过"}, {u"warp", u"扭曲"},
    };
    const XNode* top = s.root && !s.root->kids.empty() ? &s.root->kids.front() : nullptr;
    const XNode* tr = top ? top->Child(Ns::P, u"transition") : nullptr;
    if (!tr)
        return QStringLiteral("无");
    // Children are scanned in order, and the first effect that is known, or unknown but counted,
    // decides the name.
    for (const XNode& effect : tr->kids) {
        if (effect.ns == Ns::P15 && effect.name == QLatin1String("prstTrans")) {
            // The presets of PowerPoint 2013 and later; any other is still a transition.
            static const Name presets[] = {
                {u"fallOver", u"跌落"}, {u"drape", u"悬挂"}, {u"curtains", u"窗帘"}, {u"wind", u"风"},
                {u"prestige", u"威望"}, {u"fracture", u"折断"}, {u"crush", u"压碎"}, {u"peelOff", u"剥离"},
                {u"pageCurlDouble", u"页面卷曲"}, {u"pageCurlSingle", u"页面卷曲"}, {u"airplane", u"飞机"},
                {u"origami", u"折纸"},
            };
            // A prstTrans without prst is treated as "fallOver" and named 跌落; any preset not in
            // the table is still reported as a transition.
            const QString prst = effect.HasAttr(u"prst") ? effect.Attr(u"prst") : QStringLiteral("fallOver");
            for (const Name& n : presets) {
                if (prst == QStringView(n.element))
                    return QString::fromUtf16(n.name);
            }
            return QStringLiteral("其他切换效果");
        }
        // Children in namespaces other than p, p14 and p15 are passed over.
        if (effect.ns != Ns::P && effect.ns != Ns::P14 && effect.ns != Ns::P15)
            continue;
        for (const Name& n : names) {
            if (effect.name == QStringView(n.element))
                return QString::fromUtf16(n.name);
        }
        // A sound action or an extension list is not an effect. Any other unlisted element in
        // these namespaces is reported as an unnamed transition.
        if (effect.name != QLatin1String("sndAc") && effect.name != QLatin1String("extLst"))
            return QStringLiteral("其他切换效果");
    }
    return QStringLiteral("无");
}

// The layout's type is mapped to its Chinese name. Types not in the table fall back to the
// layout's own cSld name, and then to the raw type text.
QString LayoutName(const Slide& s)
{
    struct Name { const char16_t* type; const char16_t* name; };
    static const Name names[] = {
        {u"title", u"标题幻灯片"}, {u"obj", u"标题和内容"}, {u"secHead", u"节标题"}, {u"twoObj", u"两栏内容"},
        {u"twoTxTwoObj", u"比较"}, {u"titleOnly", u"仅标题"}, {u"blank", u"空白"}, {u"objTx", u"内容与标题"},
        {u"picTx", u"图片与标题"}, {u"vertTx", u"标题和竖排文字"}, {u"vertTitleAndTx", u"竖排标题与文本"},
        {u"tx", u"标题和文本"},
    };
    const XNode* layout = Top(s.layout, u"sldLayout");
    if (!layout)
        return QStringLiteral("无");
    const QString type = layout->Attr(u"type");
    for (const Name& n : names) {
        if (type == QStringView(n.type))
            return QString::fromUtf16(n.name);
    }
    const XNode* cSld = layout->Child(Ns::P, u"cSld");
    return cSld && !cSld->Attr(u"name").isEmpty() ? cSld->Attr(u"name") : type;
}

} // namespace OfficeCheck
