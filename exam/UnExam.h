#pragma once
// The exam window: one paper worked through one question at a time, with the
// answer sheet, the clock, marks and favourites, submission and review. The
// exam itself (rows, stores, judging, the clock's seconds) is the session's;
// the window wires its controls to it and shows what it answers.

#include "BusyGuard.h"
#include "ExamKeys.h"
#include "ExamSession.h"
#include "SheetList.h"

#include <QDateTime>
#include <QDialog>
#include <QStringList>

#include <memory>

class IPageView;
class QTimer;
class TChoicePage;
class TExamClock;
class TFrmOfficeBar;
class TOfficeView;
class TQuestionAnswer;
class TSyncState;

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
    // A new exam of PaperID (TExamSession::Start), on question 1; examMode:
    // under exam conditions (the reference, the hint of the correct answer and
    // the explanation kept back until submission).
    void StartExam(bool examMode = false);
    // An exam that exists already (TExamSession::Open), on its opening
    // question, or in review when submitted. limitSeconds > 0 counts down to
    // that limit; <= 0 counts the time used up. name heads the result window.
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
    bool ReviewMode() const { return m_session.Review(); }
    int UsedSeconds() const { return m_session.UsedSeconds(); }

    // Handlers, each inside the window's busy guard (BusyGuard.h); the clock's
    // tick shows the time behind modal windows too (ExamClock.h).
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
    // Opens the task document, minimises the window and shows the Office exam bar.
    void BtnOpenFileClick();
    void BtnUserDirClick();
    void BtnMaterialDirClick();
    void BtnReAnswerClick();
    void BtnCheckClick();   // TOfficeView::Check
    void BtnRestoreClick(); // TOfficeView::Restore
    // A click on option index's picture, or its key: ticks it as a click on its box.
    void ImgClick(int index);
    // The ticks changed: they are kept until the question is left.
    void PageTickedChange();
    void PanScallResize();

    QTimer* tmr1 = nullptr; // the clock's timer
    IPageView* wb1() const; // the task page's browser (null before the first Office question)
    TFrmOfficeBar* OfficeBar() const; // null before the first task file is opened

    // The Office question folders of a question below the program folder.
    static QString UserAnswerFolder(int questionId);
    static QString QuestionFileFolder(int questionId);
    static QString StandardAnswerFolder(int questionId);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void FormActivate();
    void KeyPress(TExamKey key);
    // Moves to target(selected index, count) when that is an item.
    void navigate(int (*target)(int index, int count));
    void moveTo(int index);
    void setNavigation(int index, int count);
    void openFolder(const QString& folder);
    void showQuestion();
    // True while exam conditions keep the reference and explanations back.
    bool keptBack() const;
    void showExamConditions();
    // Hands the paper in, after the candidate's yes when ask.
    void submit(bool ask);
    // Hides the bar and brings the window back from the office program.
    void returnToPaper();
    void refreshSheetIcons();
    void enterReview();
    int selectedIndex() const;

    std::unique_ptr<Ui::FrmExam> ui;
    TChoicePage* m_page = nullptr;
    TOfficeView* m_office = nullptr;
    QMetaObject::Connection m_focusWatch;
    TExamSession m_session;
    TBusyGuard m_guard;
    TExamClock* m_clock = nullptr;
    TSyncState* m_sync = nullptr;
    std::unique_ptr<TQuestionAnswer> m_answer;
    bool m_closed = false; // the question on screen and the time were stored on close
    int m_examMinutes = 0;
    QString m_paperName; // for the result window
};
