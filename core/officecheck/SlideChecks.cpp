// The readers of the PowerPoint kinds.

#include "officecheck/SlideDoc.h"
#include "officecheck/OfficeUnits.h"

#include <algorithm>

namespace OfficeCheck {

namespace {

// The static_cast is only valid when d really is a SlideDoc; every kind registered in SlideKinds
// below is tagged Format::Slides, so these readers are paired with slide documents.
const SlideDoc& S(const OfficeDoc& d) { return static_cast<const SlideDoc&>(d); }

} // namespace

namespace {

Outcome NoSlide(const QString& expected, const QString& target)
{
    // A blank or all-space target is reported as slide 1, e.g. target "" gives "无第1张幻灯片" and
    // target " 3 " gives "无第3张幻灯片".
    return Judge(false, expected, QStringLiteral("无第%1张幻灯片").arg(target.trimmed().isEmpty() ? QStringLiteral("1") : target.trimmed()));
}

bool SlideHas(const Slide& s, QStringView element, Ns ns)
{
    // Searches the whole slide tree depth first, so the element counts wherever it is nested; a
    // slide without a parsed root counts as not having it.
    return s.root && s.root->Find(ns, element) != nullptr;
}

} // namespace

static Outcome SlideCount(const OfficeDoc& d, const QString&, const QString& expected)
{
    // The target is ignored because the count is for the whole deck.
    const int got = static_cast<int>(S(d).Slides().size());
    // QString::toInt yields 0 for text that is not a number, so an expected value of "abc" passes
    // only for a deck with no slides.
    return Judge(got == expected.trimmed().toInt(), QStringLiteral("%1 张").arg(expected.trimmed()), QStringLiteral("%1 张").arg(got));
}

static Outcome SlideLayout(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    // Compared exactly: only the expected side is trimmed, and no Plain normalisation is applied.
    const QString got = LayoutName(*s);
    return Judge(got == expected.trimmed(), expected.trimmed(), got);
}

static Outcome SlideTransition(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = TransitionName(*s);
    // When the expected text reads as a yes and is not literally "无", any transition passes, as
    // long as TransitionName does not report "无". Otherwise the transition name must match
    // exactly.
    const std::optional<bool> any = ParseYesNo(expected);
    if (any && *any && expected.trimmed() != QStringLiteral("无"))
        return Judge(got != QStringLiteral("无"), QStringLiteral("有切换效果"), got);
    return Judge(got == expected.trimmed(), expected.trimmed(), got);
}

static Outcome SlideTitleText(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    // The title is the text of the slide's "title" placeholder; the comparison goes through Plain
    // on both sides, while the report shows the raw trimmed text.
    const QString got = ShapeText(Placeholder(s->root, u"title")).trimmed();
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got.isEmpty() ? QStringLiteral("无标题") : got);
}

static Outcome SlideTitleFont(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    std::vector<TextPiece> pieces;
    // Each title run is judged on its own, so a title whose runs mix fonts is reported piece by
    // piece to AllPieces.
    for (const TitleRun& run : TitleRuns(*s)) {
        QString font = RunFont(S(d), run);
        // A run with no resolvable font is shown as "默认" but is still compared with the expected
        // text through Plain.
        if (font.isEmpty())
            font = QStringLiteral("默认");
        pieces.push_back({run.text, font, Plain(font) == Plain(expected)});
    }
    return AllPieces(pieces, expected.trimmed(), QStringLiteral("无标题"));
}

static Outcome SlideTitleSize(const OfficeDoc& d, const QString& target, const QString& expected)
{
    // The requirement is parsed before the slide is looked up, so an unreadable requirement gives
    // CannotJudge even when the slide is missing.
    const std::optional<Units::SizeWant> want = Units::ParseSizeWant(expected);
    if (!want)
        return CannotJudge(expected, QStringLiteral("要求无法识别"));
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(want->Text(), target);
    std::vector<TextPiece> pieces;
    for (const TitleRun& run : TitleRuns(*s)) {
        const double got = RunSizePt(run);
        // Found gives the text shown for this run's size, and Fits gives the verdict against the
        // requirement.
        pieces.push_back({run.text, want->Found(got), want->Fits(got)});
    }
    return AllPieces(pieces, want->Text(), QStringLiteral("无标题"));
}

static Outcome SlidePicture(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有图片"), target);
    // Any p:pic element anywhere in the slide tree counts as a picture.
    const bool got = SlideHas(*s, u"pic", Ns::P);
    // An empty expected value means "有". A value ParseYesNo cannot read falls back to true through
    // value_or, so a picture is then required.
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("有图片") : QStringLiteral("无图片"),
                 got ? QStringLiteral("有图片") : QStringLiteral("无图片"));
}

static Outcome SlideTable(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有表格"), target);
    // Any a:tbl element anywhere in the slide tree counts as a table.
    const bool got = SlideHas(*s, u"tbl", Ns::A);
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("有表格") : QStringLiteral("无表格"),
                 got ? QStringLiteral("有表格") : QStringLiteral("无表格"));
}

static Outcome SlideHyperlink(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    std::vector<const XNode*> links;
    s->root->FindAll(Ns::A, u"hlinkClick", &links);
    QStringList targets;
    // A link whose r:id has no entry in the slide's relationships adds an empty string to the
    // targets.
    for (const XNode* l : links)
        targets << s->rels.value(RelId(l));
    const QString want = expected.trimmed();
    // By default the check passes when at least one link exists. A non-empty expected value that
    // is not a yes/no answer instead requires some target to contain it, e.g. want "page2" passes
    // for the target "slides/page2.xml".
    bool pass = !targets.isEmpty();
    if (!want.isEmpty() && !ParseYesNo(want))
        pass = std::any_of(targets.cbegin(), targets.cend(), [&](const QString& t) { return t.contains(want); });
    return Judge(pass, want.isEmpty() ? QStringLiteral("有超链接") : want,
                 targets.isEmpty() ? QStringLiteral("无超链接") : targets.join(QLatin1Char(' ')));
}

static Outcome SlideNumber(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("显示幻灯片编号"), target);
    // Only a sldNum placeholder on the slide itself counts; a number shown only through the layout
    // or master is not seen.
    const bool got = Placeholder(s->root, u"sldNum") != nullptr;
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("显示幻灯片编号") : QStringLiteral("不显示幻灯片编号"),
                 got ? QStringLiteral("显示幻灯片编号") : QStringLiteral("不显示幻灯片编号"));
}

static Outcome SlideFooter(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(expected.trimmed(), target);
    const QString got = ShapeText(Placeholder(s->root, u"ftr")).trimmed();
    // This is a substring test, so an empty expected value passes whenever the footer placeholder
    // has any text.
    return Judge(!got.isEmpty() && got.contains(expected.trimmed()), expected.trimmed(), got.isEmpty() ? QStringLiteral("无页脚") : got);
}

static Outcome SlideBackground(const OfficeDoc& d, const QString& target, const QString& expected)
{
    const Slide* s = S(d).SlideByTarget(target);
    if (!s)
        return NoSlide(QStringLiteral("有背景"), target);
    // The first child of the parsed root is the slide element. Only a p:bg under its p:cSld
    // counts, so a background inherited from the layout or master reads as not set.
    const XNode* top = s->root->kids.empty() ? nullptr : &s->root->kids.front();
    const XNode* cSld = top ? top->Child(Ns::P, u"cSld") : nullptr;
    const bool got = cSld && cSld->Child(Ns::P, u"bg");
    const std::optional<bool> want = ParseYesNo(expected.isEmpty() ? QStringLiteral("有") : expected);
    return Judge(got == want.value_or(true), want.value_or(true) ? QStringLiteral("设置了背景") : QStringLiteral("未设置背景"),
                 got ? QStringLiteral("设置了背景") : QStringLiteral("未设置背景"));
}

static Outcome SlideTheme(const OfficeDoc& d, const QString&, const QString& expected)
{
    // The theme belongs to the whole deck, so the target is ignored.
    const QString got = S(d).ThemeName();
    return Judge(Plain(got) == Plain(expected), expected.trimmed(), got.isEmpty() ? QStringLiteral("无") : got);
}


// This format's part of the kind table: each kind's reader and how a candidate calls it.
const std::vector<Kind>& SlideKinds()
{
    // The table is built once, on first call, as a function-local static. Each entry holds the
    // key, the format, the display name and the reader function.
    static const std::vector<Kind> kinds{
        {u"ppt.count", OfficeDoc::Format::Slides, u"幻灯片张数", SlideCount},
        {u"ppt.layout", OfficeDoc::Format::Slides, u"版式", SlideLayout},
        {u"ppt.transition", OfficeDoc::Format::Slides, u"切换效果", SlideTransition},
        {u"ppt.title.text", OfficeDoc::Format::Slides, u"标题文字", SlideTitleText},
        {u"ppt.title.font", OfficeDoc::Format::Slides, u"标题字体", SlideTitleFont},
        {u"ppt.title.size", OfficeDoc::Format::Slides, u"标题字号", SlideTitleSize},
        {u"ppt.picture", OfficeDoc::Format::Slides, u"图片", SlidePicture},
        {u"ppt.table", OfficeDoc::Format::Slides, u"表格", SlideTable},
        {u"ppt.hyperlink", OfficeDoc::Format::Slides, u"超链接", SlideHyperlink},
        {u"ppt.slidenumber", OfficeDoc::Format::Slides, u"幻灯片编号", SlideNumber},
        {u"ppt.footer", OfficeDoc::Format::Slides, u"页脚", SlideFooter},
        {u"ppt.background", OfficeDoc::Format::Slides, u"背景", SlideBackground},
        {u"ppt.theme", OfficeDoc::Format::Slides, u"主题", SlideTheme},
    };
    return kinds;
}

} // namespace OfficeCheck
