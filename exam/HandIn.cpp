/*
 * Hands the paper in through steps taken in a fixed order: an optional yes-or-no box that names
 * the count of unanswered questions, the wait for pending stores, the Office questions checked by
 * the session, and then the session's Submit. During the check, files are read on a worker, and
 * missing reference files are fetched behind a wait box. Any step that fails shows a warning over
 * window, or stops silently, and returns false. True comes back only after Submit succeeds.
 */
#include "HandIn.h"

#include "BsDlg.h"
#include "ExamSession.h"
#include "ExamTexts.h"
#include "OffThread.h"
#include "SyncState.h"
#include "TransferWait.h"
#include "UnDm.h"

bool HandInPaper(QWidget* window, TExamSession& session, TSyncState& sync, bool ask, TExamResult* outcome)
{
    const int unanswered = session.Sheet().Unanswered();
    // For example, 3 unanswered questions name the count in the question, while 0 gives the plain
    // question.
    const QString question = unanswered > 0 ? QStringLiteral("您还有%1道题未作答，确定要交卷吗？").arg(unanswered)
                                            : QStringLiteral("确定要交卷吗？");
    if (ask && !TBsDlg::Question(window, QStringLiteral("交卷"), question))
        return false;
    // When the wait fails, the function returns with no box of its own.
    if (!sync.WaitForStores())
        return false;
    const QString submitFailed = QStringLiteral("交卷失败，请检查网络连接！");
    TExamSession::OfficeTally office;
    QString error;
    const auto offThread = [window](const std::function<void()>& work) {
        RunOffThread(window, QStringLiteral("正在检查操作题的文件…"), work);
    };
    // Reference files still missing come with a box the candidate may cancel
    // (the comparison then goes without them).
    const auto fetch = [window](QVector<TDownload>& downloads) {
        // The completion callback does nothing, so the fetch only starts the transfers and then
        // waits on them.
        TTransfers running = StartDownloads(Dm->FileBaseURL, downloads, [](QVector<TDownload>&) {});
        WaitForTransfers(window, QStringLiteral("正在下载参考答案的文件…"), running);
    };
    if (!session.CheckOfficeQuestions(&office, &error, offThread, fetch)) {
        // A failed store of the Office tally gets the store-failure text, and every other failure
        // gets the network text.
        TBsDlg::Warning(window, ExamTexts::InfoTitle, office.StoreFailed ? ExamTexts::StoreFailed : submitFailed, error);
        return false;
    }
    if (!session.Submit(office, outcome, &error)) {
        TBsDlg::Warning(window, ExamTexts::InfoTitle, submitFailed, error);
        return false;
    }
    return true;
}
