#pragma once
// The exam window: one paper worked through one question at a time, with the
// answer sheet, the clock, marks and favourites, submission and review.

#include "AnswerSheet.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <array>
#include <memory>

class QButtonGroup;
class IPageView;
class QTimer;
class TImage;
class TOptionBox;
class TQuery;
class QFrame;
class QWidget;

namespace Ui {
class FrmExam;
}

struct TOfficeTally;

class TFrmExam : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmExam(QWidget* parent = nullptr);
    ~TFrmExam() override;

    // Sheet items carry their answer id and their state icon number.
    static constexpr int AnswerIdRole = Qt::UserRole;
    static constexpr int IconRole = Qt::UserRole + 1;

    int PaperID = 0;
    // Creates a new exam of PaperID for the logged-in user and shows question 1.
    void StartExam();
    // Opens an exam that exists already (no new exam is created): its answer
    // rows as stored, on the first question not answered yet (the first one
    // when all are), the clock going on from the seconds the exam record keeps.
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

    // Window state of the exam and of the question on screen.
    int ExamID = 0;
    int ExamMinutes = 0;
    QDateTime EndTime;
    int CurQuestionID = 0;
    int CurQuestionType = 0;
    QString CorrectAnswer;
    double QuestionScore = 0.0;
    bool Collected = false;
    // The sheet's state, read from the one answer-sheet model.
    const TAnswerSheet& Sheet() const { return m_sheet; }
    int CurItemIndex() const { return m_sheet.Current(); }
    int CurAnswerID() const;
    int CurMarkStatus() const { return m_sheet.PendingMark(); }
    QStringList AnswerStatusList() const { return m_sheet.StatusTexts(); }
    QStringList MarkStatusList() const { return m_sheet.MarkTexts(); }
    QStringList JudgeFlagList() const { return m_sheet.JudgeTexts(); }
    QStringList CompleteFlagList() const { return m_sheet.CompleteTexts(); }
    // Review of a submitted exam: nothing is written any more.
    bool ReviewMode() const { return m_review; }
    // Seconds spent on the exam so far, earlier openings included.
    int UsedSeconds() const;

    // Displays and their helpers.
    void ShowChoiceQuestion(TQuery& row, int questionType);
    void ShowOfficeQuestion(TQuery& row);
    void RefreshFlagButtons(TQuery& row);
    // Judges and stores the question on screen; false when the store failed
    // (the warning was shown).
    bool JudgeAndSaveAnswer();
    void RefreshSheetIcons();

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
    void ImgClick(int index);
    void PanScallResize();

    QTimer* tmr1 = nullptr;
    // The task page's browser, made the first time an Office question is shown
    // (a child widget of the window; null while none could be made).
    IPageView* wb1 = nullptr;

    // The Office question folders of a question below the program folder.
    static QString UserAnswerFolder(int questionId);
    static QString QuestionFileFolder(int questionId);
    static QString StandardAnswerFolder(int questionId);

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    QMetaObject::Connection m_focusWatch;
    class TBusyGuard;
    void FormActivate();
    bool loadSheet();
    void startClock(int usedSeconds, int limitSeconds);
    void moveTo(int index);
    void selectRow(int index);
    void setNavigation(int index, int count);
    void openFolder(const QString& folder);
    void storeUsedSeconds();
    // Stores the answer row of the question on screen with the pending mark;
    // false (after the warning) when the store failed.
    // Checks every Office question with check points and stores its score;
    // false (with the store warning shown) when a store failed.
    bool checkOfficeQuestions(TOfficeTally* tally);
    bool storeAnswer(int answerId, double score, int status, const QString& answer);
    void enterReview();
    void showReviewAnswer(TQuery& row);
    void showMarkCaption();
    void showClock();
    int selectedIndex() const;

    std::unique_ptr<Ui::FrmExam> ui;
    QButtonGroup* m_group = nullptr;
    std::array<TOptionBox*, 6> m_boxes{};
    std::array<TImage*, 6> m_images{};
    std::array<QFrame*, 6> m_lines{};
    TAnswerSheet m_sheet;
    bool m_busy = false;   // a handler is under way
    bool m_closed = false; // the question on screen and the time were stored on close
    bool m_review = false;
    int m_limitSeconds = 0;     // 0: no time limit, the clock counts up
    int m_usedBefore = 0;       // seconds used in earlier openings
    QDateTime m_openedAt;       // when this opening's clock started
    QString m_paperName;        // for the result window
    QStringList m_taskFiles;      // local names of the Office question's material files
    QStringList m_referenceFiles; // local names of its reference files
};
