/*
 * Shows the statistics page. On each Refresh the chart view is created from the plugin if it does
 * not exist yet, the figures of Dm's user and subject are loaded into m_figures, and the static
 * ChartData turns them into the texts, points and colours the view draws. A click on a topic's bar
 * comes back from the view into TopicClicked. That method creates a practice, hands it to the
 * OpenPractice callback and refreshes the page. A failure label takes the charts' place when the
 * plugin is missing or loading fails.
 */
#include "StatsPage.h"

#include "BsDlg.h"
#include "Clock.h"
#include "DbQuery.h"
#include "PageLogic.h"
#include "Readiness.h"
#include "UnDm.h"

#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString kInfoTitle = QStringLiteral("提示信息");

QString barName(const Stats::TopicLine& line)
{
    // Topics numbered above zero get the shortened name; others keep their full name.
    return line.topic > 0 ? Readiness::ShortTopicName(line.name) : line.name;
}

QString pointTip(const Stats::ExamPoint& e)
{
    // The tip has four lines: the paper name, the finish time, the score over the paper's score
    // with the percent rounded to a whole number, and the time used.
    return QStringLiteral("%1\n%2\n得分 %3/%4（%5%）\n用时 %6")
        .arg(e.paperName, e.finished.toString(QStringLiteral("yyyy-MM-dd hh:mm")), FormatNumber(e.score), FormatNumber(e.paperScore))
        .arg(std::lround(e.Percent()))
        .arg(Stats::DurationText(e.usedSeconds));
}
} // namespace

TStatsPage::TStatsPage(QWidget* parent) : QWidget(parent)
{
    // The skin styles the page by this name; the charts take its colours.
    setObjectName(QStringLiteral("StatsPage"));
    // Without this attribute, a plain QWidget does not paint a style-sheet background.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_failure = new QLabel(this);
    m_failure->setObjectName(QStringLiteral("StatsFailure"));
    m_failure->setAlignment(Qt::AlignCenter);
    // The label stays hidden until a plugin or loading failure.
    m_failure->hide();
    layout->addWidget(m_failure);
}

TStatsChartData TStatsPage::ChartData(const Stats::Figures& f, const QPalette& palette, const QFont& font)
{
    TStatsChartData d;
    // Mock exams and topic practices become two separate series of points, each holding time,
    // percent and tip.
    for (const Stats::ExamPoint& e : f.mocks)
        d.mocks.append({e.finished, e.Percent(), pointTip(e)});
    for (const Stats::ExamPoint& e : f.topicPractices)
        d.practices.append({e.finished, e.Percent(), pointTip(e)});
    d.passPercent = f.passPercent;
    // Bars follow the WeakestFirst order. A topic never practised gets a bar at 0 rather than a
    // share.
    for (const Stats::TopicLine& t : f.WeakestFirst()) {
        TStatsChartData::Bar bar;
        bar.topic = t.topic;
        bar.name = barName(t);
        bar.percent = t.Practised() ? t.Share() * 100 : 0;
        bar.label = Stats::TopicLabel(t);
        bar.tip = t.name + QStringLiteral("：") + bar.label + QStringLiteral("\n点击练习做错和未做的题");
        d.bars << bar;
    }
    const Readiness::Estimate& r = f.readiness;
    // The paper name is prefixed only when there is one and the estimate is ready.
    d.headline = f.mockPaperName.isEmpty() || !r.ready ? Readiness::Headline(r)
                                                       : f.mockPaperName + QStringLiteral("：") + Readiness::Headline(r);
    // When the estimate is not ready, basis and focus keep their default values.
    if (r.ready) {
        d.basis = Readiness::Basis(r);
        // Beside each topic the accuracy its bar shows; the estimate's own
        // rate only for a topic never practised.
        d.focus = Readiness::FocusLine(
            r,
            [&f](int topic) {
                const QString name = f.TopicName(topic);
                return topic > 0 ? Readiness::ShortTopicName(name) : name;
            },
            [&f, &r](int topic) {
                // The topic is found by a linear scan of the figures' topics. A topic with no
                // practice, or one not listed, falls back to the estimate's own rate.
                for (const Stats::TopicLine& t : f.topics)
                    if (t.topic == topic && t.Practised())
                        return t.Share();
                return r.rates.P(topic);
            });
    }
    for (const Stats::DayActivity& a : f.activity)
        d.activity.append({a.day, a.answered});
    // The accuracy is rounded to a whole percent; for example, 0.676 shows as 68.
    d.totals = QStringLiteral("已交卷 %1 份 · 答题 %2 道 · 正确率 %3% · 练习时长 %4")
                   .arg(f.papersSubmitted)
                   .arg(f.questionsAnswered)
                   .arg(std::lround(f.Accuracy() * 100))
                   .arg(Stats::DurationText(f.secondsPractised));
    d.historyTable = Stats::HistoryTable(f);
    d.topicTable = Stats::TopicTable(f);
    d.activityTable = Stats::ActivityTable(f);
    // These colours are read after ensurePolished in Refresh, so they are the skin's colours. Only
    // the pass-line colour is fixed.
    d.text = palette.color(QPalette::WindowText);
    d.background = palette.color(QPalette::Window);
    d.accent = palette.color(QPalette::Highlight);
    d.light = palette.color(QPalette::AlternateBase);
    d.pass = QColor(0xd9, 0x48, 0x0f);
    d.font = font;
    return d;
}

void TStatsPage::Refresh()
{
    // The view is created once. If the plugin cannot be created, m_view stays null, so every later
    // Refresh tries again and loads no figures.
    if (!m_view) {
        m_view = ViewPlugins::CreateStatsView(this);
        if (!m_view) {
            m_failure->setText(QStringLiteral("学习统计组件缺失，无法显示图表。"));
            m_failure->show();
            return;
        }
        layout()->addWidget(m_view->Widget());
        // Bar clicks from the view are routed to this page's TopicClicked.
        m_view->TopicClicked = [this](int topic) { TopicClicked(topic); };
    }
    QString error;
    if (!Stats::Load(*Dm, Dm->UserID, Dm->SubjectID, Clock::Now().date(), &m_figures, &error)) {
        m_failure->setText(QStringLiteral("学习统计读取失败，请检查网络连接！"));
        m_failure->show();
        // Only the charts are hidden on failure. The view itself is kept for the next Refresh.
        m_view->Widget()->hide();
        return;
    }
    m_failure->hide();
    m_view->Widget()->show();
    // The widget is polished first so that palette() and font() already carry the style sheet's
    // values when ChartData copies them.
    ensurePolished();
    m_view->SetData(ChartData(m_figures, palette(), font()));
}

void TStatsPage::TopicClicked(int topic)
{
    int examId = 0, count = 0;
    if (!Stats::CreateTopicPractice(*Dm, Dm->SubjectID, Dm->UserID, topic, &examId, &count)) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("创建练习失败，请检查网络连接！"));
        return;
    }
    // Success with no exam id means the topic had nothing left to practise.
    if (examId <= 0) {
        TBsDlg::Information(this, kInfoTitle, QStringLiteral("该专题已全部掌握"));
        return;
    }
    // OpenPractice is optional. The page is refreshed either way once a practice has been created.
    if (OpenPractice)
        OpenPractice(examId, PageLogic::PracticeCaption(Dm->SubjectName, PageLogic::TopicPractice, count),
                     PageLogic::ExamName(PageLogic::TopicPractice, QString()));
    Refresh();
}
