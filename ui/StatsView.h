#pragma once
// The charts of the statistics page, in a plugin of their own (Qt Charts)
// loaded the first time the page opens. The program hands the view finished
// figures and texts; the plugin draws them and reports a click on a topic.
// Like ViewPlugins.h, plain types only: the plugin links none of the
// program's code.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QtPlugin>

#include <functional>

class QWidget;

struct TStatsChartData {
    struct Point {
        QDateTime when;
        double percent = 0;  // score in percent of the paper's total
        QString tip;         // paper, date, score and time used
    };
    struct Bar {
        int topic = 0;       // the key a click reports
        QString name;
        double percent = 0;
        QString label;       // "72%（36/50题）"
        QString tip;
    };
    struct Day {
        QDate day;
        int answered = 0;
    };
    QList<Point> mocks;       // oldest first
    QList<Point> practices;   // topic-practice papers, oldest first
    double passPercent = 60;
    QList<Bar> bars;          // weakest first
    QString headline;         // 预计得分 … or what is missing
    QString basis;            // 根据最近 …
    QString focus;            // 先练：…
    QList<Day> activity;      // oldest first
    QString totals;
    // What "复制数据" copies from each chart: tab-separated with a header.
    QString historyTable;
    QString topicTable;
    QString activityTable;
    // The skin's colours and font.
    QColor text;
    QColor background;
    QColor accent;
    QColor light;             // the lighter series and the grid
    QColor pass;              // the pass line
    QFont font;
};

class IStatsView
{
public:
    virtual ~IStatsView() = default;
    // A child of the parent given at creation; dies with it.
    virtual QWidget* Widget() = 0;
    virtual void SetData(const TStatsChartData& data) = 0;
    // A click on a topic's bar, with its key; set by the owner.
    std::function<void(int topic)> TopicClicked;
};

class IStatsPlugin
{
public:
    virtual ~IStatsPlugin() = default;
    virtual IStatsView* CreateStatsView(QWidget* parent) = 0;
};

#define YQ_STATS_PLUGIN_IID "cn.yanqiao.StatsPlugin/1.0"
Q_DECLARE_INTERFACE(IStatsPlugin, YQ_STATS_PLUGIN_IID)

namespace ViewPlugins {
// Loads the charts plugin on first use; null when it is missing or broken.
IStatsView* CreateStatsView(QWidget* parent);
} // namespace ViewPlugins
