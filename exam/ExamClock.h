#pragma once
// The exam window's clock: the one-second timer, the time shown (left or
// used, red past the limit or in the last 5 minutes under exam conditions,
// the closing hint line, the Office exam bar's copy) and the time used kept
// every 30 seconds. The seconds themselves are the session's.

#include "ExamLogic.h"

#include <QObject>

#include <functional>

class QLabel;
class QTimer;
class QWidget;
class TBusyGuard;
class TExamSession;
class TFrmOfficeBar;

class TExamClock : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QLabel* Time = nullptr;
        QLabel* Hint = nullptr; // the closing hint line
        std::function<TFrmOfficeBar*()> Bar; // the Office exam bar, null while none
    };
    // The timer is a child of window named "tmr1", ticking every second; the
    // window connects it to its handler, which calls Tick. handIn hands the
    // paper in when time is up under exam conditions.
    TExamClock(QWidget* window, TExamSession& session, TBusyGuard& guard, Controls controls,
               std::function<void()> handIn);

    QTimer* Timer() const { return m_timer; }
    // Starts the session's clock from the seconds used before and the timer.
    void Start(int usedSeconds, int limitSeconds);
    // One second: shows the time; when time is up under exam conditions runs
    // handIn once in the guard (at a later tick while another handler waits);
    // else keeps the time used every 30 seconds, never inside a handler.
    void Tick();
    // Stops for the review, which shows the time used, not in red.
    void Stop();
    // Shows the clock (and the bar's) and returns what it shows.
    ExamLogic::ClockFace Show();

private:
    TExamSession& m_session;
    TBusyGuard& m_guard;
    Controls m_controls;
    std::function<void()> m_handIn;
    QTimer* m_timer;
    bool m_autoSubmitted = false; // time was up under exam conditions
};
