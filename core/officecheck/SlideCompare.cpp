// The comparison of a candidate's presentation with the reference: slides
// matched by their title, then compared for what a candidate changes.

#include "officecheck/SlideDoc.h"
#include "officecheck/OfficeUnits.h"

namespace OfficeCheck {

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
