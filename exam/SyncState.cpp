#include "SyncState.h"

#include "AnswerJournal.h"
#include "BsDlg.h"
#include "BusyGuard.h"
#include "ExamSession.h"
#include "ExamTexts.h"
#include "UnDm.h"

#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

using ExamTexts::InfoTitle;

namespace {
TAnswerJournal* journal()
{
    return Dm ? Dm->Journal.get() : nullptr;
}
} // namespace

TSyncState::TSyncState(QWidget* window, QLabel* state, TBusyGuard& guard)
    : QObject(window), m_window(window), m_state(state), m_guard(guard)
{
    // The journal's state is shown here instead of a box per store the
    // server did not take yet.
    if (TAnswerJournal* sync = journal()) {
        connect(sync, &TAnswerJournal::StateChanged, this, &TSyncState::showState);
        connect(sync, &TAnswerJournal::RefusalsArrived, this, &TSyncState::showRefusals, Qt::QueuedConnection);
        showState();
    }
}

bool TSyncState::WaitForStores()
{
    // On SQL Server every answer must be on the server before the paper is
    // handed in. A box shows the wait and lets the candidate give up; the
    // answers stay in the journal either way.
    TAnswerJournal* sync = journal();
    if (!sync || sync->Pending() == 0)
        return true;
    sync->Kick();
    QProgressDialog box(QStringLiteral("正在把答案同步到服务器…"), QStringLiteral("取消"), 0, 0, m_window);
    box.setWindowTitle(InfoTitle);
    box.setWindowModality(Qt::WindowModal);
    box.setMinimumDuration(300);
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(sync, &TAnswerJournal::Drained, &loop, &QEventLoop::quit);
    connect(&box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(TExamSession::kSyncWaitMs);
    if (sync->Pending() > 0)
        loop.exec();
    if (sync->Pending() == 0)
        return true;
    TBsDlg::Warning(m_window, InfoTitle,
                    QStringLiteral("还有%1条答案未同步到服务器，暂不能交卷。答案已保存在本机，请稍后再交卷。").arg(sync->Pending()),
                    sync->StatusText());
    return false;
}

void TSyncState::showState()
{
    m_state->setText(journal()->StatusText());
    m_state->show();
}

void TSyncState::showRefusals()
{
    // Each refusal once, with the server's reason; never inside a handler.
    if (!m_guard.Run([this] {
            for (const TJournalRefusal& refused : journal()->TakeNewRefusals())
                TBsDlg::Warning(m_window, InfoTitle, QStringLiteral("服务器拒绝保存一条答案，该答案只保存在本机。"), refused.Reason);
        }))
        QTimer::singleShot(1000, this, &TSyncState::showRefusals);
}
