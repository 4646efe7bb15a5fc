// The presentation model (slides in presentation.xml's order, with their
// layout and master) and the readers of the PowerPoint kinds.

#include "officecheck/OfficeDocs.h"
#include "officecheck/OfficeUnits.h"

#include <algorithm>
#include <cmath>

namespace OfficeCheck {

namespace {

QString RelId(const XNode* node)
{
    for (const XAttr& a : node->attrs) {
        if (a.ns == Ns::R && a.name == QLatin1String("id"))
            return a.value;
    }
    return {};
}

const XNode* Top(const XNode* root, QStringView name)
{
    return root ? root->Child(Ns::P, name) : nullptr;
}

const XNode* SpTree(const XNode* top)
{
    const XNode* cSld = top ? top->Child(Ns::P, u"cSld") : nullptr;
    return cSld ? cSld->Child(Ns::P, u"spTree") : nullptr;
}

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
    const QString t = ph->HasAttr(u"type") ? ph->Attr(u"type") : QStringLiteral("body");
    if (type == u"title")
        return t == QLatin1String("title") || t == QLatin1String("ctrTitle");
    return t == type;
}

const SlideDoc& S(const OfficeDoc& d) { return static_cast<const SlideDoc&>(d); }

// A run of the title with its properties, from the run up to the master's
// title style at the run's paragraph level.
struct TitleRun {
    QString text;
    std::vector<const XNode*> chain;
};

const XNode* LevelDefaults(const XNode* list, int level)
{
    const XNode* lvl = list ? list->Child(Ns::A, QString(QStringLiteral("lvl%1pPr").arg(level + 1))) : nullptr;
    return lvl ? lvl->Child(Ns::A, u"defRPr") : nullptr;
}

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
    const XNode* lists[] = {body->Child(Ns::A, u"lstStyle"), listOf(Placeholder(s.layout, u"title")),
                            listOf(Placeholder(s.master, u"title"))};
    for (const XNode* para : body->Children(Ns::A, u"p")) {
        const XNode* pPr = para->Child(Ns::A, u"pPr");
        const int level = pPr && pPr->HasAttr(u"lvl") ? std::clamp(pPr->Attr(u"lvl").toInt(), 0, 8) : 0;
        for (const XNode& r : para->kids) {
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

QString RunFont(const SlideDoc& doc, const TitleRun& run)
{
    for (const XNode* pr : run.chain) {
        const XNode* ea = pr->Child(Ns::A, u"ea");
        if (ea && !ea->Attr(u"typeface").isEmpty())
            return doc.ThemeFont(ea->Attr(u"typeface"));
    }
    return doc.ThemeFont(QStringLiteral("+mj-ea"));
}

double RunSizePt(const TitleRun& run)
{
    for (const XNode* pr : run.chain) {
        if (pr->HasAttr(u"sz"))
            return Units::HundredthsToPt(pr->Attr(u"sz").toDouble());
    }
    return 18; // the format's default, 1800 hundredths
}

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

} // namespace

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
        if (error->isEmpty())
            *error = QStringLiteral("no presentation");
        return nullptr;
    }
    const QHash<QString, QString> rels = pkg.Rels(main);
    QString ignored;
    for (const QString& target : rels) {
        if (!target.contains(QLatin1String("theme/")))
            continue;
        const XNode* th = pkg.Xml(target, &ignored);
        if (!th || th->kids.empty())
            continue;
        doc->m_themeName = th->kids.front().Attr(u"name");
        if (const XNode* fonts = th->Find(Ns::A, u"fontScheme")) {
            for (const auto& [element, prefix] : {std::pair{u"majorFont", u"+mj-"}, std::pair{u"minorFont", u"+mn-"}}) {
                const XNode* f = fonts->Child(Ns::A, element);
                if (!f)
                    continue;
                const QString pre = QString::fromUtf16(prefix);
                if (const XNode* e = f->Child(Ns::A, u"latin"))
                    doc->m_themeFonts.insert(pre + QStringLiteral("lt"), e->Attr(u"typeface"));
                QString ea;
                if (const XNode* e = f->Child(Ns::A, u"ea"))
                    ea = e->Attr(u"typeface");
                for (const XNode* script : f->Children(Ns::A, u"font")) {
                    if (ea.isEmpty() && script->Attr(u"script") == QLatin1String("Hans"))
                        ea = script->Attr(u"typeface");
                }
                doc->m_themeFonts.insert(pre + QStringLiteral("ea"), ea);
            }
        }
        break;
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

const Slide* SlideDoc::SlideByTarget(const QString& target) const
{
    const int n = target.trimmed().isEmpty() ? 1 : target.trimmed().toInt();
    return n >= 1 && n <= static_cast<int>(m_slides.size()) ? &m_slides[static_cast<std::size_t>(n - 1)] : nullptr;
}

QString SlideDoc::ThemeFont(const QString& ref) const
{
    return ref.startsWith(QLatin1Char('+')) ? m_themeFonts.value(ref) : ref;
}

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
    for (const XNode& effect : tr->kids) {
        if (effect.ns == Ns::P15 && effect.name == QLatin1String("prstTrans")) {
            // The presets of PowerPoint 2013 and later; any other is still a transition.
            static const Name presets[] = {
                {u"fallOver", u"跌落"}, {u"drape", u"悬挂"}, {u"curtains", u"窗帘"}, {u"wind", u"风"},
                {u"prestige", u"威望"}, {u"fracture", u"折断"}, {u"crush", u"压碎"}, {u"peelOff", u"剥离"},
                {u"pageCurlDouble", u"页面卷曲"}, {u"pageCurlSingle", u"页面卷曲"}, {u"airplane", u"飞机"},
                {u"origami", u"折纸"},
            };
            const QString prst = effect.HasAttr(u"prst") ? effect.Attr(u"prst") : QStringLiteral("fallOver");
            for (const Name& n : presets) {
                if (prst == QStringView(n.element))
                    return QString::fromUtf16(n.name);
            }
            return QStringLiteral("其他切换效果");
        }
        if (effect.ns != Ns::P && effect.ns != Ns::P14 && effect.ns != Ns::P15)
            continue;
        for (const Name& n : names) {
            if (effect.name == QStringView(n.element))
                return QString::fromUtf16(n.name);
        }
        if (effect.name != QLatin1String("sndAc") && effect.name != QLatin1String("extLst"))
            return QStringLiteral("其他切换效果");
    }
    return QStringLiteral("无");
}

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

namespace {

Outcome NoSlide(const QString& expected, const QString& target)
{
    return Judge(false, expected, QStringLiteral("无第%1张幻灯片").arg(target.trimmed().isEmpty() ? QStringLiteral("1") : target.trimmed()));
}

bool SlideHas(const Slide& s, QStringView element, Ns ns)
{
    return s.root && s.root->Find(ns, element) != nullptr;
}

} // namespace

Outcome SlideCount(const OfficeDoc& d, const QString&, const QString& expected)
{
    const int got = static_cast<int>(S(d).Slides().size());
    return Judge(got == expected.trimmed().toInt(), QStringLiteral("%1 张").arg(expected.trimmed()), QStringLiteral("%1 张").arg(got));
}

Outcome SlideLayout(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = LayoutName(*s);
    return Judge(got == expected.trimmed(), expected.trimmed(), got);
}

Outcome SlideTransition(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = TransitionName(*s);
    const std::optional<bool> any = ParseYesNo(expected);
    if (any && *any && expected.trimmed() != QStringLiteral("无"))
        return Judge(got != QStringLiteral("无"), QStringLiteral("有切换效果"), got);
    return Judge(got == expected.trimmed(), expected.trimmed(), got);
}

Outcome SlideTitleText(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = ShapeText(Placeholder(s->root, u"title")).trimmed();
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got.isEmpty() ? QStringLiteral("无标题") : got);
}

Outcome SlideTitleFont(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    std::vector<TextPiece> pieces;
    for (const TitleRun& run : TitleRuns(*s)) {
        QString font = RunFont(S(d), run);
        if (font.isEmpty())
            font = QStringLiteral("默认");
        pieces.push_back({run.text, font, Plain(font) == Plain(expected)});
    }
    return AllPieces(pieces, expected.trimmed(), QStringLiteral("无标题"));
}

Outcome SlideTitleSize(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const std::optional<Units::SizeWant> want = Units::ParseSizeWant(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(want->Text(), target);
    std::vector<TextPiece> pieces;
    for (const TitleRun& run : TitleRuns(*s)) {
        const double got = RunSizePt(run);
        pieces.push_back({run.text, want->Found(got), want->Fits(got)});
    }
    return AllPieces(pieces, want->Text(), QStringLiteral("无标题"));
}

Outcome SlidePicture(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有图片"), target);
    const bool got = SlideHas(*s, u"pic", Ns::P);
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("有图片") : QStringLiteral("无图片"),
                 got ? QStringLiteral("有图片") : QStringLiteral("无图片"));
}

Outcome SlideTable(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有表格"), target);
    const bool got = SlideHas(*s, u"tbl", Ns::A);
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("有表格") : QStringLiteral("无表格"),
                 got ? QStringLiteral("有表格") : QStringLiteral("无表格"));
}

Outcome SlideHyperlink(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    std::vector<const XNode*> links;
    s->root->FindAll(Ns::A, u"hlinkClick", &links);
    QStringList targets;
    for (const XNode* l : links)
        targets << s->rels.value(RelId(l));
    const QString want = expected.trimmed();
    bool pass = !targets.isEmpty();
    if (!want.isEmpty() && !ParseYesNo(want))
        pass = std::any_of(targets.cbegin(), targets.cend(), [&](const QString& t) { return t.contains(want); });
    return Judge(pass, want.isEmpty() ? QStringLiteral("有超链接") : want,
                 targets.isEmpty() ? QStringLiteral("无超链接") : targets.join(QLatin1Char(' ')));
}

Outcome SlideNumber(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("显示幻灯片编号"), target);
    const bool got = Placeholder(s->root, u"sldNum") != nullptr;
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("显示幻灯片编号") : QStringLiteral("不显示幻灯片编号"),
                 got ? QStringLiteral("显示幻灯片编号") : QStringLiteral("不显示幻灯片编号"));
}

Outcome SlideFooter(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = ShapeText(Placeholder(s->root, u"ftr")).trimmed();
    return Judge(!got.isEmpty() && got.contains(expected.trimmed()), expected.trimmed(), got.isEmpty() ? QStringLiteral("无页脚") : got);
}

Outcome SlideBackground(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有背景"), target);
    const XNode* top = s->root->kids.empty() ? nullptr : &s->root->kids.front();
    const XNode* cSld = top ? top->Child(Ns::P, u"cSld") : nullptr;
    const bool got = cSld && cSld->Child(Ns::P, u"bg");
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("设置了背景") : QStringLiteral("未设置背景"),
                 got ? QStringLiteral("设置了背景") : QStringLiteral("未设置背景"));
}

Outcome SlideTheme(const OfficeDoc& d, const QString&, const QString& expected)
{
    const QString got = S(d).ThemeName();
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got.isEmpty() ? QStringLiteral("无") : got);
}

namespace {

// What a candidate sets on a title, each said once when all its text agrees
// and part by part when it does not ("黑体/楷体").
struct TitleFacts {
    QString text, font, size, bold;
};

TitleFacts Facts(const SlideDoc& doc, const Slide& s)
{
    TitleFacts f;
    f.text = ShapeText(Placeholder(s.root, u"title")).trimmed();
    QStringList fonts, sizes, bolds;
    auto add = [](QStringList* list, const QString& v) {
        if (list->isEmpty() || list->last() != v)
            *list << v;
    };
    for (const TitleRun& run : TitleRuns(s)) {
        if (run.text.trimmed().isEmpty())
            continue;
        add(&fonts, RunFont(doc, run));
        add(&sizes, Units::SizeWant{}.Found(RunSizePt(run)));
        add(&bolds, RunBold(run) ? QStringLiteral("加粗") : QStringLiteral("不加粗"));
    }
    f.font = fonts.join(QLatin1Char('/'));
    f.size = sizes.join(QLatin1Char('/'));
    f.bold = bolds.join(QLatin1Char('/'));
    return f;
}

} // namespace

QStringList CompareSlides(const SlideDoc& ref, const SlideDoc& cand)
{
    QStringList out;
    const auto& rs = ref.Slides();
    const auto& cs = cand.Slides();
    if (rs.size() != cs.size())
        out << QStringLiteral("幻灯片数 %1 张，参考答案 %2 张").arg(cs.size()).arg(rs.size());
    // Slides are matched by title text first, then by position.
    std::vector<bool> used(cs.size(), false);
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const QString title = Plain(ShapeText(Placeholder(rs[i].root, u"title")));
        std::size_t match = cs.size();
        for (std::size_t j = 0; j < cs.size() && !title.isEmpty(); ++j) {
            if (!used[j] && Plain(ShapeText(Placeholder(cs[j].root, u"title"))) == title) {
                match = j;
                break;
            }
        }
        if (match == cs.size() && i < cs.size() && !used[i])
            match = i;
        if (match == cs.size()) {
            out << QStringLiteral("参考答案第%1张幻灯片：未找到").arg(i + 1);
            continue;
        }
        used[match] = true;
        const QString where = QStringLiteral("第%1张幻灯片：").arg(match + 1);
        auto diff = [&](const QString& what, const QString& got, const QString& want) {
            if (got != want)
                out << where + QStringLiteral("%1 %2，参考答案 %3")
                                   .arg(what, got.isEmpty() ? QStringLiteral("无") : got, want.isEmpty() ? QStringLiteral("无") : want);
        };
        // What a candidate changes; a layout only through a check point, since
        // producers name layouts of the same kind differently.
        const TitleFacts a = Facts(ref, rs[i]), b = Facts(cand, cs[match]);
        diff(QStringLiteral("标题"), b.text, a.text);
        diff(QStringLiteral("标题字体"), b.font, a.font);
        diff(QStringLiteral("标题字号"), b.size, a.size);
        diff(QStringLiteral("标题字形"), b.bold, a.bold);
        diff(QStringLiteral("切换效果"), TransitionName(cs[match]), TransitionName(rs[i]));
        auto count = [](const Slide& s, Ns ns, QStringView element) {
            std::vector<const XNode*> found;
            if (s.root)
                s.root->FindAll(ns, element, &found);
            return static_cast<int>(found.size());
        };
        const int pr = count(rs[i], Ns::P, u"pic"), pc = count(cs[match], Ns::P, u"pic");
        if ((pr > 0) != (pc > 0))
            out << where + QStringLiteral("图片 %1，参考答案 %2").arg(pc ? QStringLiteral("有") : QStringLiteral("无"), pr ? QStringLiteral("有") : QStringLiteral("无"));
        const int tr = count(rs[i], Ns::A, u"tbl"), tc = count(cs[match], Ns::A, u"tbl");
        if ((tr > 0) != (tc > 0))
            out << where + QStringLiteral("表格 %1，参考答案 %2").arg(tc ? QStringLiteral("有") : QStringLiteral("无"), tr ? QStringLiteral("有") : QStringLiteral("无"));
    }
    return out;
}

} // namespace OfficeCheck
