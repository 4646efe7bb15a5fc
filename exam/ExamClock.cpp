#include "ExamClock.h"

#include "BusyGuard.h"
#include "Clock.h"
#include "ExamSession.h"
#include "UnOfficeBar.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

TExamClock::TExamClock(QWidget* window, TExamSession& session, TBusyGuard& guard, Controls controls,
                       std::function<void()> handIn)
    : QObject(window), m_session(session), m_guard(guard), m_controls(std::move(controls)), m_handIn(std::move(handIn)),
      m_timer(new QTimer(window))
{
    m_timer->setObjectName(QStringLiteral("tmr1"));
    m_timer->setInterval(1000);
}

void TExamClock::Start(int usedSeconds, int limitSeconds)
{
    m_session.StartClock(usedSeconds, limitSeconds);
    m_timer->start();
}

void TExamClock::Tick()
{
    // No busy check for the label: the clock goes on behind the message boxes
    // and windows a handler opens. Blocking waits hold it back.
    const bool timeUp = Show().TimeUp;
    // Under exam conditions the paper is handed in when time is up, once;
    // while another handler waits, at the next tick.
    if (!m_autoSubmitted && timeUp) {
        if (m_guard.Run(m_handIn))
            m_autoSubmitted = true;
        return;
    }
    // The time used is kept every 30 seconds, so a killed program gives no
    // time back; never inside another handler's wait.
    if (!m_guard.Busy()) {
        QString error;
        if (!m_session.KeepUsedSeconds(30, &error))
            qWarning("time used not kept: %s", qPrintable(error));
    }
}

void TExamClock::Stop()
{
    m_timer->stop();
    m_controls.Time->setStyleSheet(QString());
    m_controls.Time->setProperty("overTime", false);
}

ExamLogic::ClockFace TExamClock::Show()
{
    QLabel* time = m_controls.Time;
    if (m_session.Review()) {
        time->setText(ExamLogic::DurationText(m_session.UsedBefore()));
        return {};
    }
    const bool keptBack = m_session.ExamMode(); // not in review, so exam conditions still hold
    const ExamLogic::ClockFace face = ExamLogic::ClockAt(m_session.EndTime(), Clock::Now(), m_session.LimitSeconds() > 0, keptBack);
    time->setText(face.Text);
    if (face.Closing && m_controls.Hint->text().isEmpty()) {
        m_controls.Hint->setText(QStringLiteral("距离考试结束不到5分钟，时间到将自动交卷"));
        m_controls.Hint->show();
    }
    if (TFrmOfficeBar* bar = m_controls.Bar())
        bar->ShowTime(face.Text, face.Red);
    if (face.Red != time->property("overTime").toBool()) {
        time->setProperty("overTime", face.Red);
        time->setStyleSheet(face.Red ? QStringLiteral("color: #d81e06;") : QString());
    }
    return face;
}
