/*
 * Drives the Office question's part of the exam window. Show loads the task page into a browser
 * made on first need, prepares the question's folders and starts the task downloads. The downloads
 * are keyed by question id, and their callbacks record failed names and redraw the status line
 * over the page. Transfers live in two maps by question id, so a question that is left goes on
 * fetching, and Show drops only finished entries. OpenDocument, Check and Restore refuse while the
 * task files of the question on screen are still coming. Boxes open over the Office bar while it
 * is visible, and over the window otherwise.
 */
#include "OfficeView.h"

#include "BsDlg.h"
#include "Clock.h"
#include "ExamSession.h"
#include "Modal.h"
#include "OfficeQuestion.h"
#include "OffThread.h"
#include "RemoteFiles.h"
#include "UnCheck.h"
#include "UnOfficeBar.h"
#include "TransferWait.h"
#include "ViewPlugins.h"

#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QUrl>

namespace {
const QString kInfoTitle = QStringLiteral("提示信息");
} // namespace

TOfficeView::TOfficeView(QWidget* window, const Controls& controls)
    : QObject(window), m_window(window), m_controls(controls)
{
    ShowButtons(false, false);
    // The label goes in at index 0 of the page host's box layout, so it sits above the page.
    // Without a box layout it is not inserted and stays a plain hidden child.
    m_filesState = new QLabel(m_controls.PageHost);
    m_filesState->setObjectName(QStringLiteral("LFilesState"));
    m_filesState->setWordWrap(true);
    m_filesState->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum); // one line over the page, the page takes the rest
    m_filesState->hide();
    if (auto* box = qobject_cast<QBoxLayout*>(m_controls.PageHost->layout()))
        box->insertWidget(0, m_filesState);
}

void TOfficeView::showFilesState()
{
    // One line for the question on screen: its reference files coming, else
    // its task files coming, else those that failed.
    QString text;
    bool failed = false;
    // Reference files take precedence over task files, which take precedence over failures. With
    // none of them the text stays empty and the label hides.
    if (running(m_referenceLoads)) {
        text = QStringLiteral("正在下载参考答案的文件…");
    } else if (running(m_taskLoads)) {
        // For example, coming names a.docx and b.xlsx are joined with 、 after the prefix.
        text = QStringLiteral("正在下载本题的文件：") + m_coming.value(m_shownId).join(QStringLiteral("、"));
    } else if (m_failed.contains(m_shownId)) {
        text = QStringLiteral("以下文件下载失败：%1。再次进入本题时将重新下载。").arg(m_failed.value(m_shownId).join(QStringLiteral("、")));
        failed = true;
    }
    m_filesState->setText(text);
    // Failures are drawn red and progress grey.
    m_filesState->setStyleSheet(failed ? QStringLiteral("color: #d81e06; padding: 4px;") : QStringLiteral("color: #606060; padding: 4px;"));
    m_filesState->setVisible(!text.isEmpty());
}

bool TOfficeView::FilesPending() const
{
    return running(m_taskLoads) || running(m_referenceLoads);
}

// This is true only when the question on screen has an entry in loads and that entry is still
// running. Transfers of other questions never count.
bool TOfficeView::running(const std::map<int, TTransfers>& loads) const
{
    const auto load = loads.find(m_shownId);
    return load != loads.end() && load->second.Running();
}

bool TOfficeView::taskFilesComing()
{
    // When the task files are still coming, this shows a box and returns true so that the caller
    // stops.
    if (!running(m_taskLoads))
        return false;
    TBsDlg::Information(dialogParent(), kInfoTitle, QStringLiteral("本题的文件正在下载，请稍候。"));
    return true;
}

QWidget* TOfficeView::dialogParent() const
{
    // A bar that was never made, or that is hidden, sends boxes to the window.
    return m_bar && m_bar->isVisible() ? m_bar.get() : m_window;
}

TOfficeView::~TOfficeView() = default;

void TOfficeView::SetBarActions(std::function<void()> check, std::function<void()> back, std::function<void()> complete)
{
    m_check = std::move(check);
    m_back = std::move(back);
    m_complete = std::move(complete);
}

void TOfficeView::ShowBar(int number, const TExamQuestion& question, const QWidget* exam)
{
    // The bar is made once and owned by m_bar. Its handlers call through m_check, m_back and
    // m_complete, so the actions given to SetBarActions are the ones run.
    if (!m_bar) {
        m_bar = std::make_unique<TFrmOfficeBar>();
        m_bar->CheckRequested = [this] { m_check(); };
        m_bar->BackRequested = [this] { m_back(); };
        m_bar->CompleteRequested = [this] { m_complete(); };
    }
    m_bar->ShowQuestion(number, OfficeQuestion::OfficeKind(question));
    m_bar->Place(exam);
    m_bar->show();
    m_bar->raise();
}

void TOfficeView::HideBar()
{
    if (m_bar)
        m_bar->hide();
}

void TOfficeView::ShowButtons(bool office, bool review, bool reference)
{
    m_controls.OpenFile->setVisible(office);
    m_controls.MaterialDir->setVisible(office);
    m_controls.UserDir->setVisible(office);
    // The reference button needs both office and reference, and the restore button is hidden in
    // review.
    m_controls.Reference->setVisible(office && reference);
    m_controls.Check->setVisible(office);
    m_controls.Restore->setVisible(office && !review);
}

void TOfficeView::Show(const TExamQuestion& question, int examId, const QString& fileBaseUrl)
{
    if (!question.Page.isEmpty()) {
        // One browser is made and then reused for every later question with a page.
        if (!wb1) {
            // Without the browser plugin the page stays empty; the rest of
            // the question works as usual.
            wb1 = ViewPlugins::CreatePageView(m_controls.PageHost);
            if (wb1) {
                wb1->Widget()->setObjectName(QStringLiteral("wb1"));
                m_controls.PageHost->layout()->addWidget(wb1->Widget());
            }
        }
        if (wb1)
            wb1->SetUrl(QUrl(RemoteUrl(fileBaseUrl, question.Page), QUrl::TolerantMode));
    }
    // What an earlier question still fetches goes on into its folders; only
    // the line over the page is this question's.
    for (auto* loads : {&m_taskLoads, &m_referenceLoads}) {
        // Erase returns the next iterator, so finished transfers of all questions are dropped
        // while running ones are kept.
        for (auto load = loads->begin(); load != loads->end();)
            load = load->second.Running() ? std::next(load) : loads->erase(load);
    }
    const int id = question.QuestionID;
    m_shownId = id;
    m_fileBaseUrl = fileBaseUrl;
    QString backup;
    // When work of an earlier attempt was moved aside, backup receives that folder, and the box at
    // the end reports it.
    OfficeQuestion::PrepareFolders(question, examId, &backup);
    // A transfer for this id that is still running is not restarted, and its coming and failed
    // names stay as they are. Otherwise the old failures are cleared before a new try.
    if (!running(m_taskLoads)) {
        m_failed.remove(id);
        QVector<TDownload> task = OfficeQuestion::TaskDownloads(question);
        QStringList coming;
        for (const TDownload& d : std::as_const(task)) {
            // Names are kept only when IsSafeLocalName accepts them, and only once each. For
            // example, two downloads with the same file name give one entry. With no names, no
            // transfer starts.
            if (IsSafeLocalName(UrlFileName(d.Name)) && !coming.contains(UrlFileName(d.Name)))
                coming << UrlFileName(d.Name);
        }
        if (!coming.isEmpty()) {
            m_coming.insert(id, coming);
            // The callback captures id rather than reading m_shownId, so its results land under
            // the question they belong to. showFilesState then redraws the line for whichever
            // question is on screen.
            m_taskLoads[id] = StartDownloads(fileBaseUrl, std::move(task), [this, id](QVector<TDownload>& done) {
                m_coming.remove(id);
                QStringList failed;
                for (const TDownload& d : std::as_const(done)) {
                    const QString file = UrlFileName(d.Name);
                    // A download whose LocalPath is empty counts as failed.
                    if (IsSafeLocalName(file) && d.LocalPath.isEmpty() && !failed.contains(file))
                        failed << file;
                }
                if (!failed.isEmpty())
                    m_failed.insert(id, failed);
                showFilesState();
            });
        }
    }
    showFilesState();
    if (!backup.isEmpty())
        TBsDlg::Information(m_window, kInfoTitle, QStringLiteral("上次练习的文件已移到 %1").arg(QDir::toNativeSeparators(backup)));
}

void TOfficeView::OpenFolder(const QString& folder)
{
    // A desktop without a file manager opens nothing; the candidate still
    // needs to know where his files are.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        TBsDlg::Warning(m_window, kInfoTitle, QStringLiteral("无法打开文件夹，请在文件管理器中打开：\n") + QDir::toNativeSeparators(folder));
}

void TOfficeView::OpenReference(const TExamQuestion& question)
{
    // While the reference fetch of the question on screen is running, a second click does nothing.
    if (running(m_referenceLoads))
        return;
    const QString folder = OfficeQuestion::StandardAnswerFolder(question.QuestionID);
    // With every file there already the folder opens at once.
    const int id = question.QuestionID;
    // This replaces any finished entry for the id. The folder opens from the callback, and only if
    // that question is still shown.
    m_referenceLoads[id] = StartDownloads(m_fileBaseUrl, OfficeQuestion::ReferenceDownloads(question), [this, id, folder](QVector<TDownload>&) {
        showFilesState();
        // Asked for on another question: the files are there, the folder stays shut.
        if (id == m_shownId)
            OpenFolder(folder);
    });
    showFilesState();
}

bool TOfficeView::OpenDocument(const TExamQuestion& question)
{
    if (taskFilesComing())
        return false;
    const QString document = OfficeQuestion::CandidateDocument(question);
    // An empty path means the candidate's folder has no document for the question.
    if (document.isEmpty()) {
        TBsDlg::Warning(dialogParent(), kInfoTitle, QStringLiteral("考生文件夹中没有本题的文件，请先恢复素材。"));
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(document))) {
        TBsDlg::Warning(dialogParent(), kInfoTitle, QStringLiteral("无法打开文件，请在考生文件夹中打开：\n") + QDir::toNativeSeparators(document));
        return false;
    }
    return true;
}

void TOfficeView::Check(TExamSession& session, const std::function<void(bool ok, const QString& error)>& stored)
{
    const TExamQuestion question = session.Question();
    OfficeQuestion::Outcome outcome;
    QString error;
    // Review shows the stored check, while before submission the files are judged live.
    if (session.Review()) {
        // The check as scored at submission, not the folder as it is now.
        if (!session.StoredCheck(&outcome, &error)) {
            TBsDlg::Warning(dialogParent(), kInfoTitle, QStringLiteral("检查结果读取失败，请检查网络连接！"), error);
            return;
        }
    } else {
        if (taskFilesComing())
            return;
        QList<OfficeCheck::CheckPoint> points;
        if (!OfficeQuestion::LoadPoints(question.QuestionID, &points, &error)) {
            TBsDlg::Warning(dialogParent(), kInfoTitle, QStringLiteral("检查项读取失败，请检查网络连接！"), error);
            return;
        }
        // Without points the work is compared with the reference files: they
        // are fetched now if they never were (the candidate may give up).
        if (points.isEmpty()) {
            TTransfers references = StartDownloads(m_fileBaseUrl, OfficeQuestion::ReferenceDownloads(question), [](QVector<TDownload>&) {});
            // When the wait returns false, no check is run and no window is shown.
            if (!WaitForTransfers(dialogParent(), QStringLiteral("正在下载参考答案的文件…"), references))
                return;
        }
        // The files are read on a worker; the clock goes on meanwhile.
        RunOffThread(dialogParent(), QStringLiteral("正在检查操作题的文件…"),
                     [&outcome, &question, &points] { outcome = OfficeQuestion::Judge(question, points); });
    }
    TFrmCheck result(dialogParent());
    // Without check points, the differences window is shown and no score is stored.
    if (!outcome.HasPoints) {
        result.ShowDifferences(outcome.Differences);
        ShowModal(&result);
        return;
    }
    result.ShowReport(outcome.Report);
    // The score goes with the answer row like a choice's.
    if (!session.Review())
        stored(session.SaveOfficeScore(outcome.Report.got, outcome.Answered, &error), error);
    ShowModal(&result);
}

void TOfficeView::Restore(int questionId)
{
    if (taskFilesComing())
        return;
    if (!TBsDlg::Question(dialogParent(), kInfoTitle, QStringLiteral("确定要恢复素材吗？考生文件夹中的文件将被素材文件替换。")))
        return;
    QString error;
    QString backup;
    // Restore receives Clock::Now(). An empty backup means no earlier files were moved aside.
    if (!OfficeQuestion::Restore(questionId, Clock::Now(), &backup, &error))
        TBsDlg::Warning(dialogParent(), kInfoTitle, QStringLiteral("恢复素材失败，考生文件夹中的文件未改动：") + error);
    else if (backup.isEmpty())
        TBsDlg::Information(dialogParent(), kInfoTitle, QStringLiteral("素材已恢复。"));
    else
        TBsDlg::Information(dialogParent(), kInfoTitle,
                            QStringLiteral("素材已恢复，原来的文件已移到考生文件夹的“%1”中。").arg(QDir::toNativeSeparators(backup)));
}
