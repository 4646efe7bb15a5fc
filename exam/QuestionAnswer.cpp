/*
 * Stands between the window's answer controls and TExamSession. Save stores the question on
 * screen: a choice's ticks, or an Office question's mark. KeepTicks keeps ticks as they change
 * without a box on failure. The mark waits on the sheet as a pending flag until Save runs, while a
 * collect is stored at once. A failed store shows a warning, and the mark button then shows the
 * sheet's pending mark.
 */
#include "QuestionAnswer.h"

#include "BsDlg.h"
#include "ChoicePage.h"
#include "ExamLogic.h"
#include "ExamSession.h"
#include "ExamTexts.h"

#include <QCheckBox>
#include <QPushButton>

using ExamTexts::InfoTitle;

TQuestionAnswer::TQuestionAnswer(QWidget* window, TExamSession& session, const Controls& controls)
    : m_window(window), m_session(session), m_controls(controls)
{
}

bool TQuestionAnswer::Save()
{
    // The question on screen is stored whatever the sheet's selection shows.
    if (m_session.Review() || m_session.Sheet().Current() < 0)
        return true;
    const TExamQuestion& q = m_session.Question();
    if (!q.IsOffice() && !q.IsChoice())
        return true;
    QString error;
    bool stored = false;
    if (q.IsOffice()) {
        // An Office question is not judged, but its mark is kept with its row.
        stored = m_session.SaveMark(&error);
    } else {
        const QString answer = m_controls.Page->Ticked();
        // The hint needs 显示答案 ticked, a non-empty answer and a mismatch. For example, ticks AB
        // against a correct AC show the box, and no ticks show nothing. The answer is stored in
        // every case.
        if (answer != q.CorrectAnswer && m_controls.ShowAnswer->isChecked() && !answer.isEmpty())
            TBsDlg::Information(m_window, QString(),
                                QStringLiteral("答案错误，正确答案是") + ExamLogic::AnswerText(q.Type, q.CorrectAnswer));
        stored = m_session.SaveChoice(answer, nullptr, &error);
    }
    if (!stored)
        StoreFailed(error);
    return stored;
}

void TQuestionAnswer::KeepTicks()
{
    QString error;
    // A failure here is only logged, and no box is shown.
    if (!m_session.Review() && !m_session.KeepTicks(m_controls.Page->Ticked(), &error))
        qWarning("ticks not kept: %s", qPrintable(error));
}

void TQuestionAnswer::StoreFailed(const QString& reason)
{
    TBsDlg::Warning(m_window, InfoTitle, ExamTexts::StoreFailed, reason);
    showPendingMark();
}

void TQuestionAnswer::ShowFlags()
{
    // Only a Mark of 1 counts as marked.
    m_controls.Mark->setText(m_session.Question().Mark == 1 ? QStringLiteral("已标记") : QStringLiteral("标记"));
    m_controls.Collect->setText(m_session.Collected() ? QStringLiteral("已收藏") : QStringLiteral("收藏"));
}

void TQuestionAnswer::showPendingMark()
{
    m_controls.Mark->setText(m_session.Sheet().PendingMark() ? QStringLiteral("已标记") : QStringLiteral("标记"));
}

void TQuestionAnswer::ToggleMark()
{
    TAnswerSheet& sheet = m_session.Sheet();
    // This flips only the sheet's pending mark, which Save later stores with the row.
    const bool marking = !sheet.PendingMark();
    sheet.SetPendingMark(marking ? 1 : 0);
    showPendingMark();
    TBsDlg::Information(m_window, InfoTitle, marking ? QStringLiteral("标记成功！") : QStringLiteral("取消标记成功！"));
}

void TQuestionAnswer::ToggleCollect()
{
    const bool collecting = !m_session.Collected();
    QString error;
    // When the store fails, the caption keeps its old text.
    if (!m_session.SetCollected(collecting, &error)) {
        TBsDlg::Warning(m_window, InfoTitle, collecting ? QStringLiteral("收藏失败！") : QStringLiteral("取消收藏失败！"), error);
        return;
    }
    TBsDlg::Information(m_window, InfoTitle, collecting ? QStringLiteral("收藏成功！") : QStringLiteral("取消收藏成功！"));
    m_controls.Collect->setText(collecting ? QStringLiteral("已收藏") : QStringLiteral("收藏"));
}
