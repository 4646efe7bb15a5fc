#pragma once
// The Office question in the exam window: its task page, the buttons of its
// three folders, checking the candidate's files and putting the material
// back. The window's handlers run these inside its busy guard; the exam's
// rows stay the session's.

#include "RemoteFiles.h"

#include <QObject>
#include <QString>

#include <QHash>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class IPageView;
class QLabel;
class QPushButton;
class TFrmOfficeBar;
class QWidget;
class TExamSession;
struct TExamQuestion;

class TOfficeView : public QObject
{
    Q_OBJECT
public:
    struct Controls
    {
        QWidget* PageHost = nullptr; // the page of the window the task page fills
        QPushButton* OpenFile = nullptr;        QPushButton* UserDir = nullptr;
        QPushButton* MaterialDir = nullptr;
        QPushButton* Reference = nullptr;
        QPushButton* Check = nullptr;
        QPushButton* Restore = nullptr;
    };
    TOfficeView(QWidget* window, const Controls& controls);
    ~TOfficeView() override;

    // The folder and check buttons for an Office question; 恢复素材 only
    // before submission (a submitted exam's files stay as handed in), 参考答案
    // only where reference is shown.
    void ShowButtons(bool office, bool review, bool reference = true);
    // Shows the task page and makes the question's folders ready for this
    // exam; tells once where work of an earlier attempt went. The task files
    // the candidate has no copy of yet come meanwhile: a line over the page
    // names those still coming, and those that failed (fetched again at the
    // next visit).
    void Show(const TExamQuestion& question, int examId, const QString& fileBaseUrl);
    // The task or reference files of the question on screen are still coming.
    bool FilesPending() const;
    // Opens a folder in the desktop's file manager, or says where it is.
    void OpenFolder(const QString& folder);
    // Opens the reference folder once the reference files are there: they are
    // fetched when first needed (here or by a check without points), once.
    void OpenReference(const TExamQuestion& question);
    // Opens the candidate's copy of the task document with the desktop's
    // program for it; false (having said why) when there is none or it did
    // not open.
    bool OpenDocument(const TExamQuestion& question);
    // Checks the candidate's files against the question's check points and
    // shows the result (the differences from the reference files when the
    // question has no points). Before submission the score is stored with
    // the answer; stored reports whether that worked (and why not). In review
    // it shows the check stored at submission.
    void Check(TExamSession& session, const std::function<void(bool ok, const QString& error)>& stored);
    // Puts the material back after a yes.
    void Restore(int questionId);

    // What the Office exam bar's 检查答案, 返回试卷 and 交卷 run.
    void SetBarActions(std::function<void()> check, std::function<void()> back, std::function<void()> complete);
    // Shows the bar for question number, placed on exam's screen; while it is
    // shown, boxes and the check window open over it rather than over the
    // minimised exam window.
    void ShowBar(int number, const TExamQuestion& question, const QWidget* exam);
    void HideBar();
    // The bar, made the first time it is shown (null before).
    TFrmOfficeBar* Bar() const { return m_bar.get(); }

    // The task page's browser, made the first time an Office question is shown
    // (a child widget of the page; null while none could be made).
    IPageView* wb1 = nullptr;

private:
    QWidget* dialogParent() const;
    // True (having said so) while the task files are still coming.
    bool taskFilesComing();
    void showFilesState();

    QLabel* m_filesState = nullptr;
    QString m_fileBaseUrl;
    // Running transfers by question id: a question left goes on fetching.
    bool running(const std::map<int, TTransfers>& loads) const;
    std::map<int, TTransfers> m_taskLoads;
    std::map<int, TTransfers> m_referenceLoads;
    QHash<int, QStringList> m_coming; // names still coming, by question id
    QHash<int, QStringList> m_failed; // names that did not come at the last try, by question id
    int m_shownId = 0;

    QWidget* m_window;
    std::unique_ptr<TFrmOfficeBar> m_bar;
    std::function<void()> m_check, m_back, m_complete;
    Controls m_controls;
};
