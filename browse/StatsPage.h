#pragma once
// The statistics page of the main window: the current user's progress in the
// current subject, drawn by the charts plugin (loaded when the page is first
// filled). It reads only; a click on a topic starts a practice of that
// topic's questions he got wrong or never answered.

#include "StatsStore.h"
#include "StatsView.h"

#include <QWidget>

#include <functional>

class QLabel;

class TStatsPage : public QWidget
{
    Q_OBJECT
public:
    explicit TStatsPage(QWidget* parent);

    // Reads the figures of Dm's user and subject and shows them.
    void Refresh();
    // A click on a topic's bar.
    void TopicClicked(int topic);
    // Opens a practice just created (exam, caption, name); set by the main window.
    std::function<void(int examId, const QString& caption, const QString& name)> OpenPractice;

    const Stats::Figures& Figures() const { return m_figures; }
    // What the charts show: the figures in texts, the skin's colours and font.
    static TStatsChartData ChartData(const Stats::Figures& figures, const QPalette& palette, const QFont& font);

private:
    IStatsView* m_view = nullptr;
    QLabel* m_failure = nullptr;
    Stats::Figures m_figures;
};
