// The charts of the statistics page: Qt Charts in a plugin of its own, so its
// library is loaded only when the page is first opened.

#include "StatsView.h"

#include <QAction>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QCursor>
#include <QDateTimeAxis>
#include <QGraphicsSimpleTextItem>
#include <QGridLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

QString copyText()
{
    return QStringLiteral("复制数据");
}

// Three charts and four text labels in one grid; SetData keeps the data and rebuilds every chart
// from scratch, and each chart's context menu copies the plain table that SetData stored for it.
class TChartsStatsView final : public QWidget, public IStatsView
{
public:
    explicit TChartsStatsView(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("StatsCharts"));
        // Each view's copy action holds the address of its table member, so it copies whatever the
        // last SetData stored, not the empty text present at construction.
        m_history = chartView(QStringLiteral("StatsHistory"), &m_historyTable);
        m_topics = chartView(QStringLiteral("StatsTopics"), &m_topicTable);
        m_activity = chartView(QStringLiteral("StatsActivity"), &m_activityTable);
        m_headline = label(QStringLiteral("StatsHeadline"));
        m_basis = label(QStringLiteral("StatsBasis"));
        m_focus = label(QStringLiteral("StatsFocus"));
        m_totals = label(QStringLiteral("StatsTotals"));
        // The stretches above and below centre the three readiness labels vertically in the cell
        // under the history chart.
        auto* readiness = new QWidget(this);
        auto* r = new QVBoxLayout(readiness);
        r->addStretch();
        r->addWidget(m_headline);
        r->addWidget(m_basis);
        r->addWidget(m_focus);
        r->addStretch();
        // History sits top left and topics fill column 1 across rows 0 and 1; activity and the
        // totals line span both columns below them.
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(m_history, 0, 0);
        grid->addWidget(m_topics, 0, 1, 2, 1);
        grid->addWidget(readiness, 1, 0);
        grid->addWidget(m_activity, 2, 0, 1, 2);
        grid->addWidget(m_totals, 3, 0, 1, 2);
        // Rows 0 to 2 share the extra height 3:2 with the small readiness row between; the totals
        // row has no stretch factor, so the charts take the spare height.
        grid->setRowStretch(0, 3);
        grid->setRowStretch(1, 1);
        grid->setRowStretch(2, 2);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }
    ~TChartsStatsView() override { TopicClicked = nullptr; }

    QWidget* Widget() override { return this; }

    void SetData(const TStatsChartData& data) override
    {
        // Kept whole because the fill steps and the hover handlers read m_data after this call
        // returns; it must be set before the charts are filled.
        m_data = data;
        m_historyTable = data.historyTable;
        m_topicTable = data.topicTable;
        m_activityTable = data.activityTable;
        for (QLabel* l : {m_headline, m_basis, m_focus, m_totals}) {
            l->setFont(data.font);
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, data.text);
            l->setPalette(p);
        }
        // Worked size: a 15-pixel font becomes 15 * 7 / 5 = 21 pixels. A font with neither size
        // set keeps its size and only turns bold.
        QFont big = data.font;
        // The skins size their font in pixels.
        if (big.pixelSize() > 0)
            big.setPixelSize(big.pixelSize() * 7 / 5);
        else if (big.pointSizeF() > 0)
            big.setPointSizeF(big.pointSizeF() * 1.4);
        big.setBold(true);
        m_headline->setFont(big);
        m_headline->setText(data.headline);
        m_basis->setText(data.basis);
        // An empty basis or focus is hidden so it takes no room in the readiness column.
        m_basis->setVisible(!data.basis.isEmpty());
        m_focus->setText(data.focus);
        m_focus->setVisible(!data.focus.isEmpty());
        m_totals->setText(data.totals);
        fillHistory();
        fillTopics();
        fillActivity();
    }

private:
    // The table pointer is captured by the copy lambda, so it must point at a member that lives as
    // long as the view.
    QChartView* chartView(const QString& name, const QString* table)
    {
        auto* view = new QChartView(this);
        view->setObjectName(name);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumSize(240, 160);
        // With this policy the right-click menu lists the view's actions, which here is just the
        // copy action.
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto* copy = new QAction(copyText(), view);
        copy->setObjectName(name + QStringLiteral("Copy"));
        connect(copy, &QAction::triggered, view, [table] { QApplication::clipboard()->setText(*table); });
        view->addAction(copy);
        return view;
    }

    QLabel* label(const QString& name)
    {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setWordWrap(true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return l;
    }

    // A new chart in the skin's colours and font, owned by the view.
    QChart* freshChart(QChartView* view, const QString& title)
    {
        auto* chart = new QChart();
        chart->setTitle(title);
        chart->setTitleFont(m_data.font);
        chart->setTitleBrush(m_data.text);
        chart->setBackgroundBrush(m_data.background);
        chart->setBackgroundRoundness(0);
        chart->setMargins(QMargins(4, 4, 4, 4));
        chart->legend()->setFont(m_data.font);
        chart->legend()->setLabelColor(m_data.text);
        chart->setAnimationOptions(QChart::NoAnimation);
        view->setBackgroundBrush(m_data.background);
        // The old chart is fetched before setChart and deleted after it; with it go its series,
        // axes and text items, and the connections the previous fill made from them.
        QChart* old = view->chart();
        view->setChart(chart);
        delete old;  // setChart hands the old chart back to its caller
        return chart;
    }

    void styleAxis(QAbstractAxis* axis)
    {
        axis->setLabelsFont(m_data.font);
        axis->setLabelsColor(m_data.text);
        axis->setLinePenColor(m_data.light);
        axis->setGridLineColor(m_data.light);
        axis->setTitleBrush(m_data.text);
    }

    // An empty tip shows nothing, so points or bars without tip text stay silent.
    void showTip(const QString& tip)
    {
        if (!tip.isEmpty())
            QToolTip::showText(QCursor::pos(), tip);
    }

    void fillHistory()
    {
        // X values are milliseconds since the epoch, the unit the date-time axis reads.
        QChart* chart = freshChart(m_history, QStringLiteral("成绩走势（得分率）"));
        auto* mocks = new QLineSeries(chart);
        mocks->setName(QStringLiteral("模拟考试"));
        mocks->setPointsVisible(true);
        mocks->setPen(QPen(m_data.accent, 2));
        auto* practices = new QLineSeries(chart);
        practices->setName(QStringLiteral("专题练习"));
        practices->setPointsVisible(true);
        practices->setPen(QPen(m_data.light, 1.5));
        auto* pass = new QLineSeries(chart);
        pass->setName(QStringLiteral("及格线 %1%").arg(qRound(m_data.passPercent)));
        pass->setPen(QPen(m_data.pass, 1.5, Qt::DashLine));
        // First and last span the points of both series, so the axis covers mocks and practices
        // together.
        QDateTime first, last;
        const auto add = [&](QLineSeries* series, const QList<TStatsChartData::Point>& points) {
            for (const TStatsChartData::Point& p : points) {
                series->append(double(p.when.toMSecsSinceEpoch()), p.percent);
                first = first.isValid() ? std::min(first, p.when) : p.when;
                last = last.isValid() ? std::max(last, p.when) : p.when;
            }
        };
        add(mocks, m_data.mocks);
        add(practices, m_data.practices);
        // With no points at all the axis shows the last seven days up to now.
        if (!first.isValid()) {
            last = QDateTime::currentDateTime();
            first = last.addDays(-7);
        }
        // A span under a day is widened by a day each side: one point at 10:00 gives an axis from
        // 10:00 the day before to 10:00 the day after, so the range is never empty.
        if (first.secsTo(last) < 86400) {
            first = first.addDays(-1);
            last = last.addDays(1);
        }
        // The pass line has just two points, at the ends of the axis range, so it crosses the
        // whole chart.
        pass->append(double(first.toMSecsSinceEpoch()), m_data.passPercent);
        pass->append(double(last.toMSecsSinceEpoch()), m_data.passPercent);
        chart->addSeries(pass);
        chart->addSeries(practices);
        chart->addSeries(mocks);
        auto* x = new QDateTimeAxis(chart);
        x->setFormat(QStringLiteral("MM-dd"));
        x->setRange(first, last);
        x->setTickCount(5);
        auto* y = new QValueAxis(chart);
        y->setRange(0, 100);
        y->setLabelFormat(QStringLiteral("%d%"));
        y->setTickCount(6);
        styleAxis(x);
        styleAxis(y);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        for (QLineSeries* s : {pass, practices, mocks}) {
            s->attachAxis(x);
            s->attachAxis(y);
        }
        // Makes one handler per series; it keeps a pointer into m_data, which stays valid because
        // SetData replaces the chart, and so these connections, whenever it reassigns m_data.
        const auto hover = [this](const QList<TStatsChartData::Point>* points) {
            return [this, points](const QPointF& at, bool state) {
                if (!state) {
                    QToolTip::hideText();
                    return;
                }
                // The nearest point in time of that series.
                const TStatsChartData::Point* best = nullptr;
                // Strict less-than keeps the first of two equally near points: with points at 1000
                // and 3000 and the cursor at 2000, the one at 1000 wins.
                for (const TStatsChartData::Point& p : *points)
                    if (!best || std::abs(p.when.toMSecsSinceEpoch() - at.x()) < std::abs(best->when.toMSecsSinceEpoch() - at.x()))
                        best = &p;
                if (best)
                    showTip(best->tip);
            };
        };
        connect(mocks, &QLineSeries::hovered, this, hover(&m_data.mocks));
        connect(practices, &QLineSeries::hovered, this, hover(&m_data.practices));
        // The view's own tooltip only speaks when there is no mock exam to draw.
        m_history->setToolTip(m_data.mocks.isEmpty() ? QStringLiteral("还没有交卷的模拟考试") : QString());
    }

    void fillTopics()
    {
        QChart* chart = freshChart(m_topics, QStringLiteral("各专题正确率（点击练习错题和未做题）"));
        chart->legend()->hide();
        auto* series = new QHorizontalBarSeries(chart);
        auto* set = new QBarSet(QStringLiteral("正确率"), series);
        set->setColor(m_data.accent);
        set->setBorderColor(m_data.accent);
        set->setLabelColor(m_data.text);
        set->setLabelFont(m_data.font);
        QStringList categories;
        // The first category is drawn at the bottom: the weakest goes last.
        for (qsizetype i = m_data.bars.size() - 1; i >= 0; --i) {
            const TStatsChartData::Bar& bar = m_data.bars.at(i);
            set->append(bar.percent);
            categories << bar.name;
        }
        series->append(set);
        series->setBarWidth(0.6);
        chart->addSeries(series);
        auto* names = new QBarCategoryAxis(chart);
        names->append(categories);
        auto* values = new QValueAxis(chart);
        values->setRange(0, 100);
        values->setLabelFormat(QStringLiteral("%d%"));
        values->setTickCount(6);
        styleAxis(names);
        styleAxis(values);
        chart->addAxis(names, Qt::AlignLeft);
        chart->addAxis(values, Qt::AlignBottom);
        series->attachAxis(names);
        series->attachAxis(values);
        // Each bar's "72%（36/50题）" beside its end, or inside a long bar.
        QList<QGraphicsSimpleTextItem*> labels;
        // Built in the same reversed order, so labels.at(i) belongs to set->at(i).
        for (qsizetype i = m_data.bars.size() - 1; i >= 0; --i) {
            auto* text = new QGraphicsSimpleTextItem(m_data.bars.at(i).label, chart);
            text->setFont(m_data.font);
            text->setZValue(100);  // over the bars
            text->setAcceptedMouseButtons(Qt::NoButton);  // a click goes to the bar
            labels << text;
        }
        // Maps each bar's end to chart coordinates; when the text plus a 6-pixel gap would pass
        // the plot's right edge it is drawn inside the bar in the background colour. Example: end
        // at 400, text 80 wide, plot edge at 450: 400 + 6 + 80 = 486 > 450, so the text starts at
        // 314.
        const auto place = [chart, series, set, labels, this] {
            for (int i = 0; i < labels.size(); ++i) {
                QGraphicsSimpleTextItem* text = labels.at(i);
                const QPointF end = chart->mapToPosition(QPointF(set->at(i), i), series);
                const QRectF box = text->boundingRect();
                const bool inside = end.x() + 6 + box.width() > chart->plotArea().right();
                text->setBrush(inside ? m_data.background : m_data.text);
                text->setPos(inside ? end.x() - 6 - box.width() : end.x() + 6, end.y() - box.height() / 2);
            }
        };
        // Placed again whenever the plot area moves or resizes, and once now for the current
        // layout.
        connect(chart, &QChart::plotAreaChanged, this, place);
        place();
        // Undoes the reversed order and returns null for an index outside the bars.
        const auto barAt = [this](int index) -> const TStatsChartData::Bar* {
            const qsizetype i = m_data.bars.size() - 1 - index;
            return i >= 0 && i < m_data.bars.size() ? &m_data.bars.at(i) : nullptr;
        };
        connect(set, &QBarSet::hovered, this, [this, barAt](bool state, int index) {
            const TStatsChartData::Bar* bar = barAt(index);
            if (state && bar)
                showTip(bar->tip);
            else
                QToolTip::hideText();
        });
        // Queued: what the click starts refreshes this page, and so replaces
        // the chart whose bar is still handling the click.
        connect(
            set, &QBarSet::clicked, this,
            [this, barAt](int index) {
                const TStatsChartData::Bar* bar = barAt(index);
                if (bar && TopicClicked)
                    TopicClicked(bar->topic);
            },
            Qt::QueuedConnection);
        // What a click does, said where the bars are.
        QString tips;
        // Listed in the data's order, not the drawn order; trimming drops the last line break.
        for (const TStatsChartData::Bar& bar : m_data.bars)
            tips += bar.name + QStringLiteral("：") + bar.label + QLatin1Char('\n');
        m_topics->setToolTip(tips.trimmed());
    }

    void fillActivity()
    {
        QChart* chart = freshChart(m_activity, QStringLiteral("最近 8 周每天答题数"));
        chart->legend()->hide();
        auto* series = new QBarSeries(chart);
        auto* set = new QBarSet(QStringLiteral("答题数"), series);
        set->setColor(m_data.accent);
        set->setBorderColor(m_data.accent);
        int most = 0;
        // One bar per day, in the order of m_data.activity, so a hovered index reads that same
        // day.
        for (const TStatsChartData::Day& d : m_data.activity) {
            set->append(d.answered);
            most = std::max(most, d.answered);
        }
        series->append(set);
        series->setBarWidth(0.8);
        chart->addSeries(series);
        // Dates once a week on a value axis: one category per day would not fit.
        auto* days = new QCategoryAxis(chart);
        // Starting half a unit early centres bar i on value i, where its weekly label sits.
        days->setStartValue(-0.5);
        // A label every seventh day: 56 days give labels at 0, 7, up to 49.
        for (qsizetype i = 0; i < m_data.activity.size(); i += 7)
            days->append(m_data.activity.at(i).day.toString(QStringLiteral("MM-dd")), double(i));
        days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        // With no days the range is -0.5 to -0.5.
        days->setRange(-0.5, double(m_data.activity.size()) - 0.5);
        auto* counts = new QValueAxis(chart);
        // At least 0 to 5, so a quiet stretch still has a scale: a busiest day of 3 gives 0 to 5,
        // of 12 gives 0 to 12.
        counts->setRange(0, std::max(5, most));
        counts->setLabelFormat(QStringLiteral("%d"));
        counts->setTickCount(3);
        styleAxis(days);
        styleAxis(counts);
        chart->addAxis(days, Qt::AlignBottom);
        chart->addAxis(counts, Qt::AlignLeft);
        series->attachAxis(days);
        series->attachAxis(counts);
        connect(set, &QBarSet::hovered, this, [this](bool state, int index) {
            if (state && index >= 0 && index < m_data.activity.size()) {
                const TStatsChartData::Day& d = m_data.activity.at(index);
                showTip(QStringLiteral("%1：%2 题").arg(d.day.toString(Qt::ISODate)).arg(d.answered));
            } else {
                QToolTip::hideText();
            }
        });
    }

    // Hover and click handlers read this after SetData returns.
    TStatsChartData m_data;
    // The three tables are what the copy actions put on the clipboard; their addresses are fixed
    // at construction.
    QString m_historyTable;
    QString m_topicTable;
    QString m_activityTable;
    QChartView* m_history = nullptr;
    QChartView* m_topics = nullptr;
    QChartView* m_activity = nullptr;
    QLabel* m_headline = nullptr;
    QLabel* m_basis = nullptr;
    QLabel* m_focus = nullptr;
    QLabel* m_totals = nullptr;
};

} // namespace

class TStatsViewPlugin final : public QObject, public IStatsPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YQ_STATS_PLUGIN_IID)
    Q_INTERFACES(IStatsPlugin)
public:
    // A new view each call, a child of parent; the plugin keeps no pointer to it.
    IStatsView* CreateStatsView(QWidget* parent) override { return new TChartsStatsView(parent); }
};

#include "ChartsStatsView.moc"
