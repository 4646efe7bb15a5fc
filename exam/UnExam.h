#pragma once
// The exam window: one paper worked through one question at a time, with the
// answer sheet, the clock, marks and favourites, submission and review. The
// exam itself (rows, stores, judging, the clock's seconds) is the session's;
// the window wires its controls to it and shows what it answers.

#include "ExamKeys.h"
#include "ExamLogic.h"
#include "ExamSession.h"
#include "SheetList.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <memory>

class IPageView;
class QTimer;
class TChoicePage;
class TFrmOfficeBar;
class TOfficeView;

namespace Ui {
class FrmExam;
}

class TFrmExam : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmExam(QWidget* parent = nullptr);
    ~TFrmExam() override;

    // Sheet items carry their answer id and their state icon number.
    static constexpr int AnswerIdRole = TSheetList::AnswerIdRole;
    static constexpr int IconRole = TSheetList::IconRole;

    int PaperID = 0;
    // Creates a new exam of PaperID for the logged-in user and shows question 1;
    // examMode: under exam conditions (handed in when time is up, 5 minutes
    // before shown in red, the reference, the hint of the correct answer and
    // the explanation kept back until submission).
    void StartExam(bool examMode = false);
    // Opens an exam that exists already (no new exam is created): its answer
    // rows as stored, on the question it was left on (else the first question
    // not answered yet, the first one when all are), the clock going on from the seconds the exam record keeps.
    // limitSeconds > 0 counts down to that limit and turns red past it;
    // limitSeconds <= 0 is an exam without a paper's time: the clock counts up
    // from the time used (00:00:00 for a new one). A submitted exam opens in
    // review mode. False (and an empty sheet) when the exam is not one of the
    // logged-in user's or its rows cannot be read.
    // name heads the result window: the paper's name, or the practice's.
    bool OpenExistingExam(int examId, const QString& caption, const QString& name, int limitSeconds);
    // Loads and shows the question of one answer row; false when the row could
    // not be read (the question on screen stays).
    bool LoadAnswerRow(int answerId);

    // The exam and the question on screen, as the session holds them.
    const TExamSession& Session() const { return m_session; }
    int ExamID() const { return m_session.ExamID(); }
    int ExamMinutes() const { return m_examMinutes; }
    QDateTime EndTime() const { return m_session.EndTime(); }
    int CurQuestionID() const { return m_session.Question().QuestionID; }
    bool Collected() const { return m_session.Collected(); }
    const TAnswerSheet& Sheet() const { return m_session.Sheet(); }
    int CurItemIndex() const { return Sheet().Current(); }
    int CurAnswerID() const;
    int CurMarkStatus() const { return Sheet().PendingMark(); }
    QStringList AnswerStatusList() const { return Sheet().StatusTexts(); }
    QStringList MarkStatusList() const { return Sheet().MarkTexts(); }
    QStringList JudgeFlagList() const { return Sheet().JudgeTexts(); }
    QStringList CompleteFlagList() const { return Sheet().CompleteTexts(); }
    // Review of a submitted exam: nothing is written any more.
    bool ReviewMode() const { return m_session.Review(); }
    // Seconds spent on the exam so far, earlier openings included.
    int UsedSeconds() const { return m_session.UsedSeconds(); }

    // Handlers. Each runs only when no other handler of this window is under
    // way (a held button's repeat or a selection notice arriving meanwhile is
    // dropped); the clock tick only sets its label and runs behind modal windows.
    void Lv1SelectItem();
    void BtnNextClick();
    void BtnPreClick();
    void KeyHomePress(); // first question, as a click on its sheet item
    void KeyEndPress();  // last question
    void tmr1Timer();
    void BtnMarkClick();
    void BtnCollectClick();
    void BtnCompleteClick();
    void BtnJXClick();
    void BtnJCClick();
    // Opens the candidate's copy of the task document with the desktop's
    // program, minimises the window and shows the Office exam bar.
    void BtnOpenFileClick();
    void BtnUserDirClick();
    void BtnMaterialDirClick();
    void BtnReAnswerClick();
    // Checks the candidate's files against the question's check points, stores
    // the score and shows the result (the differences from the reference files
    // when the question has no points).
    void BtnCheckClick();
    // Puts the material files back after a yes; the replaced files are kept
    // in the candidate folder's backup.
    void BtnRestoreClick();
    // A click on option index's picture, or its key: ticks it as a click on its box.
    void ImgClick(int index);
    // The ticks changed: they are kept until the question is left.
    void PageTickedChange();
    void PanScallResize();

    QTimer* tmr1 = nullptr;
    // The task page's browser, made the first time an Office question is shown
    // (null while none could be made).
    IPageView* wb1() const;
    // The Office exam bar, made the first time a task file is opened (null before).
    TFrmOfficeBar* OfficeBar() const;

    // The Office question folders of a question below the program folder.
    static QString UserAnswerFolder(int questionId);
    static QString QuestionFileFolder(int questionId);
    static QString StandardAnswerFolder(int questionId);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    // Runs a handler's body unless another handler of the window is under way.
    template <typename Body> bool guarded(Body&& body);
    void FormActivate();
    void KeyPress(TExamKey key);
    void startClock(int usedSeconds, int limitSeconds);
    void moveTo(int index);
    void setNavigation(int index, int count);
    void openFolder(const QString& folder);
    void showQuestion();
    void showFlagButtons();
    // True while exam conditions keep the reference and explanations back.
    bool keptBack() const;
    void showExamConditions();
    // Hands the paper in, after the candidate's yes when ask.
    void submit(bool ask);
    // Hides the bar and brings the window back from the office program.
    void returnToPaper();
    // The answer journal's state in the status area, and what the server refused.
    void showSyncState();
    // Waits, with a box and 取消, until the journal has sent every store;
    // false (having said so) when the candidate gave up or time ran out.
    bool waitForStores();
    void showRefusals();
    // Judges and stores the question on screen; false when the store failed
    // (the warning was shown).
    bool judgeAndSaveAnswer();
    void storeFailed(const QString& reason);
    void refreshSheetIcons();
    void enterReview();
    void showMarkCaption();
    // Shows the clock (and the bar's) and returns what it shows.
    ExamLogic::ClockFace showClock();
    int selectedIndex() const;

    std::unique_ptr<Ui::FrmExam> ui;
    TChoicePage* m_page = nullptr;
    TOfficeView* m_office = nullptr;
    QMetaObject::Connection m_focusWatch;
    TExamSession m_session;
    bool m_busy = false;   // a handler is under way
    bool m_closed = false; // the question on screen and the time were stored on close
    bool m_autoSubmitted = false; // time was up under exam conditions
    int m_examMinutes = 0;
    QString m_paperName; // for the result window
};
