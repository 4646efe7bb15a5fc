/*
 * Runs one exam paper in a window. The constructor wires the controls to the session, the choice
 * page, the answer helper, the clock, the Office view and the sync state. StartExam and
 * OpenExistingExam set the session up, fill the sheet list and move to a question. Every move goes
 * through navigate, then moveTo, then LoadAnswerRow, then showQuestion, and the answer on screen
 * is saved before the next question loads. Submission saves, hands in, and switches the window to
 * review. done stores the answer, the time used and the position once before the window closes.
 * Most handlers run inside m_guard.Run.
 */
#include "UnExam.h"

#include "ChoicePage.h"
#include "ExamClock.h"
#include "ExamLogic.h"
#include "ExamWidgets.h"
#include "FormKeys.h"
#include "HandIn.h"
#include "Modal.h"
#include "OfficeQuestion.h"
#include "OfficeView.h"
#include "QuestionAnswer.h"
#include "SheetList.h"
#include "SyncState.h"
#include "UnDm.h"
#include "UnOfficeBar.h"
#include "UnPictureView.h"
#include "UnResult.h"
#include "ViewPlugins.h"
#include "WorkArea.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"
#include "ui_UnExam.h"

#include <QCloseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>

namespace {
const QString kSubmittedSuffix = QStringLiteral("  [已交卷]");
} // namespace

// The clock's third lambda dereferences m_office, which stays null until the TOfficeView further
// down is made.
TFrmExam::TFrmExam(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmExam>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    // Pages are switched only by code: page 0 holds choice questions and page 1 holds Office
    // questions (see showQuestion).
    ui->PGMain->tabBar()->hide();
    ui->PGMain->setCurrentIndex(0);
    ui->PanScall->verticalScrollBar()->setObjectName(QStringLiteral("DevScorbar"));
    ui->PanScall->setStyleSheet(QStringLiteral("QScrollArea#PanScall, QWidget#PanScallContent { background: white; }"));
    ui->SheetTabOption->setStyleSheet(QStringLiteral("QWidget#SheetTabOption { background: white; }"));
    m_page = ui->PanScallContent;
    m_page->Bind();
    ui->Lv1->setFont(ui->LBTitle->font());
    connect(m_page, &TChoicePage::optionPictureClicked, this, &TFrmExam::ImgClick);
    connect(m_page, &TChoicePage::tickedChanged, this, &TFrmExam::PageTickedChange);
    m_answer = std::make_unique<TQuestionAnswer>(this, m_session,
                                                 TQuestionAnswer::Controls{m_page, ui->CKShowAnswer, ui->BtnMark, ui->BtnCollect});

    // When the clock ends the exam it calls submit(false), which hands the paper in without asking
    // the candidate.
    m_clock = new TExamClock(this, m_session, m_guard, {ui->LTime, ui->LExamHint, [this] { return m_office->Bar(); }},
                             [this] { submit(false); });
    tmr1 = m_clock->Timer();
    // tmr1 is the clock's own timer; each timeout is passed back to the clock through tmr1Timer.
    connect(tmr1, &QTimer::timeout, this, &TFrmExam::tmr1Timer);

    connect(ui->Lv1, &QListWidget::itemSelectionChanged, this, &TFrmExam::Lv1SelectItem);
    // Each pair binds a button to its handler; the two next buttons share one handler, and so do
    // the two previous buttons.
    const std::pair<QPushButton*, void (TFrmExam::*)()> buttons[] = {
        {ui->BtnNext, &TFrmExam::BtnNextClick},         {ui->BtnNextEx, &TFrmExam::BtnNextClick},
        {ui->BtnPre, &TFrmExam::BtnPreClick},           {ui->BtnPreEX, &TFrmExam::BtnPreClick},
        {ui->BtnMark, &TFrmExam::BtnMarkClick},         {ui->BtnCollect, &TFrmExam::BtnCollectClick},
        {ui->BtnComplete, &TFrmExam::BtnCompleteClick}, {ui->BtnJX, &TFrmExam::BtnJXClick},
        {ui->BtnJC, &TFrmExam::BtnJCClick},             {ui->BtnOpenFile, &TFrmExam::BtnOpenFileClick},
        {ui->BtnUserDir, &TFrmExam::BtnUserDirClick},   {ui->BtnMaterialDir, &TFrmExam::BtnMaterialDirClick},
        {ui->BtnReAnswer, &TFrmExam::BtnReAnswerClick}, {ui->BtnCheck, &TFrmExam::BtnCheckClick},
        {ui->BtnRestore, &TFrmExam::BtnRestoreClick},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, handler);
    connect(ui->PanScall, &TQuestionScroll::viewWidthChanged, this, &TFrmExam::PanScallResize);
    m_office = new TOfficeView(this, {ui->Sheet1, ui->BtnOpenFile, ui->BtnUserDir, ui->BtnMaterialDir, ui->BtnReAnswer, ui->BtnCheck, ui->BtnRestore});
    // The Office exam bar's buttons run the window's own handlers, in its guard.
    m_office->SetBarActions([this] { BtnCheckClick(); }, [this] { m_guard.Run([this] { returnToPaper(); }); },
                            [this] { m_guard.Run([this] { returnToPaper(); submit(true); }); });
    // Modal to the main window only: the Office exam bar, a window of its
    // own, must take clicks while the exam waits behind the office program.
    setWindowModality(Qt::WindowModal);
    KeepOpenOnEscape(this); // Esc would end the practice
    connect(ui->ImgTitle, &TImage::clicked, this, [this] { ShowPictureView(this, ui->ImgTitle); });
    // The returned connection is kept so the destructor can cut it.
    m_focusWatch = InstallExamKeys(
        this, [this](TExamKey key) { KeyPress(key); }, [this]() -> const QWidget* { return wb1() ? wb1()->Widget() : nullptr; });
    // On SQL Server the answers go through the local journal.
    m_sync = new TSyncState(this, ui->LSyncState, m_guard);
    KeepInWorkArea(this);
}

TFrmExam::~TFrmExam()
{
    // Cutting the key watch first stops it from reaching KeyPress while the window's members are
    // destroyed.
    QObject::disconnect(m_focusWatch);
}

QString TFrmExam::UserAnswerFolder(int questionId) { return OfficeQuestion::UserAnswerFolder(questionId); }
QString TFrmExam::QuestionFileFolder(int questionId) { return OfficeQuestion::QuestionFileFolder(questionId); }
QString TFrmExam::StandardAnswerFolder(int questionId) { return OfficeQuestion::StandardAnswerFolder(questionId); }

void TFrmExam::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // Acts only when the window gains activation, not when it loses it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TFrmExam::FormActivate()
{
    // Maximised by the window manager, so the frame and title bar are inside
    // the work area too; a restored window fills it again when activated.
    if (!(windowState() & Qt::WindowMaximized))
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

int TFrmExam::selectedIndex() const
{
    return ui->Lv1->SelectedIndex();
}

IPageView* TFrmExam::wb1() const
{
    return m_office->wb1;
}

int TFrmExam::CurAnswerID() const
{
    // Gives 0 when no sheet item is current.
    return Sheet().Current() >= 0 ? Sheet().Item(Sheet().Current()).AnswerID : 0;
}

void TFrmExam::StartExam(bool examMode)
{
    m_guard.Run([this, examMode] {
        QString error;
        const bool started = m_session.Start(PaperID, &error, examMode);
        showExamConditions();
        // The list is filled before the result is checked, so it shows whatever rows the session
        // has even after a failed start.
        ui->Lv1->Fill(Sheet());
        // A paper whose exam could not even be created shows nothing.
        if (!started && m_session.ExamID() == 0) {
            qWarning("exam not created: %s", qPrintable(error));
            return;
        }
        const int count = Sheet().Count();
        if (count > 0)
            moveTo(0);
        TPaperHeader paper;
        if (!m_session.ReadPaperHeader(&paper, &error)) {
            qWarning("paper header not read: %s", qPrintable(error));
            return;
        }
        m_paperName = paper.Name;
        setWindowTitle(ExamLogic::ExamCaption(Dm->SubjectName, m_paperName, paper.ScoreText, paper.PassText, count,
                                              paper.MinutesText));
        m_examMinutes = paper.Minutes;
        // The clock starts with no time used and the paper's limit in seconds; for example, 90
        // minutes gives 5400.
        m_clock->Start(0, m_examMinutes * 60);
    });
}

bool TFrmExam::OpenExistingExam(int examId, const QString& caption, const QString& name, int limitSeconds)
{
    bool opened = false;
    m_guard.Run([&] {
        // Negative limits count as 0, and integer division drops spare seconds: 5400 gives 90
        // minutes, and 59 gives 0.
        m_examMinutes = qMax(0, limitSeconds) / 60;
        QString error;
        const bool ok = m_session.Open(examId, &error);
        ui->Lv1->Fill(Sheet());
        if (!ok) {
            qWarning("exam %d not opened: %s", examId, qPrintable(error));
            return;
        }
        opened = true;
        showExamConditions();
        setWindowTitle(caption);
        m_paperName = name;
        // A submitted exam goes straight to review and never starts the clock.
        if (Sheet().Submitted()) {
            enterReview();
            return;
        }
        moveTo(m_session.OpeningIndex());
        // The clock resumes from the seconds used in earlier openings.
        m_clock->Start(m_session.UsedBefore(), limitSeconds);
    });
    return opened;
}

bool TFrmExam::LoadAnswerRow(int answerId)
{
    QString error;
    if (!m_session.LoadQuestion(Sheet().IndexOfAnswer(answerId), &error)) {
        // A failure with an empty error is not logged.
        if (!error.isEmpty())
            qWarning("question not loaded: %s", qPrintable(error));
        return false;
    }
    showQuestion();
    return true;
}

void TFrmExam::showQuestion()
{
    const TExamQuestion& q = m_session.Question();
    m_office->ShowButtons(q.IsOffice(), ReviewMode(), !keptBack());
    if (q.IsChoice()) {
        ui->PGMain->setCurrentIndex(0);
        m_page->ShowQuestion(q, selectedIndex() + 1, ui->PanScall->viewport()->width(), Dm->FileBaseURL, ReviewMode());
        // Ticks the candidate gave before the program was ended come back.
        const QString kept = m_session.KeptTicks();
        // Only a null string means no ticks were kept; an empty kept string is still applied.
        if (!kept.isNull())
            m_page->SetTicked(kept);
        m_answer->ShowFlags();
    } else if (q.IsOffice()) {
        ui->PGMain->setCurrentIndex(1);
        m_page->HideReview();
        m_answer->ShowFlags();
        m_office->Show(q, ExamID(), Dm->FileBaseURL);
    }
}

bool TFrmExam::keptBack() const
{
    // True only in exam mode and before review.
    return m_session.ExamMode() && !ReviewMode();
}

void TFrmExam::showExamConditions()
{
    // Under exam conditions nothing tells an answer before submission.
    const bool kept = keptBack();
    // The box is unchecked before it is hidden, so a hidden box cannot keep answers showing.
    if (kept)
        ui->CKShowAnswer->setChecked(false);
    ui->CKShowAnswer->setVisible(!kept);
    ui->BtnJX->setVisible(!kept);
    // The hint shows only under exam conditions and only when the clock has put text in it.
    ui->LExamHint->setVisible(kept && !ui->LExamHint->text().isEmpty());
}

void TFrmExam::refreshSheetIcons()
{
    ui->Lv1->RefreshIcons(Sheet(), ReviewMode());
}

void TFrmExam::setNavigation(int index, int count)
{
    const bool first = index <= 0;
    // For example, at index 4 of 5 items, Next is disabled and Previous is enabled.
    const bool last = index == count - 1;
    ui->BtnPre->setEnabled(!first);
    ui->BtnPreEX->setEnabled(!first);
    ui->BtnNext->setEnabled(!last);
    ui->BtnNextEx->setEnabled(!last);
}

void TFrmExam::moveTo(int index)
{
    if (index < 0 || index >= Sheet().Count())
        return;
    // A visible bar belongs to the question being left, so the window is brought back first.
    if (m_office->Bar() && m_office->Bar()->isVisible())
        returnToPaper(); // the bar belongs to the question on screen
    ui->Lv1->SelectRow(index);
    setNavigation(index, Sheet().Count());
    // The question being left is saved before the next one loads; its result is not checked here.
    m_answer->Save();
    if (!LoadAnswerRow(Sheet().Item(index).AnswerID)) {
        // The question on screen stays, and so do the selection and the buttons.
        ui->Lv1->SelectRow(Sheet().Current());
        if (Sheet().Current() >= 0)
            setNavigation(Sheet().Current(), Sheet().Count());
    }
    refreshSheetIcons();
}

// The navigation controls and keys share one shape: from the selected item
// and the count, target names the item to show, or none (out of range).
void TFrmExam::navigate(int (*target)(int index, int count))
{
    // The move is skipped when the list is empty or nothing is selected. For example, at index 2
    // of 5 KeyEndPress targets 4, and at index 4 it targets -1, so nothing happens.
    m_guard.Run([this, target] {
        const int index = selectedIndex();
        const int count = ui->Lv1->count();
        if (count == 0 || index < 0)
            return;
        const int to = target(index, count);
        if (to >= 0 && to < count)
            moveTo(to);
    });
}

void TFrmExam::Lv1SelectItem() { navigate([](int index, int) { return index; }); }
void TFrmExam::BtnNextClick() { navigate([](int index, int) { return index + 1; }); }
void TFrmExam::BtnPreClick() { navigate([](int index, int) { return index - 1; }); }
// Home at the first item targets -1, so the question on screen is not reloaded.
void TFrmExam::KeyHomePress() { navigate([](int index, int) { return index > 0 ? 0 : -1; }); }
void TFrmExam::KeyEndPress() { navigate([](int index, int count) { return index < count - 1 ? count - 1 : -1; }); }

void TFrmExam::KeyPress(TExamKey key)
{
    if (key.Action == ExamKeyAction::Tick) {
        // A tick key acts as a click on that option's picture, so review mode ignores it as well.
        ImgClick(key.Option);
        return;
    }
    // A key acts only where a click could: 标记 and 收藏 when shown and enabled.
    const struct
    {
        ExamKeyAction Action;
        void (TFrmExam::*Handler)();
        const QWidget* Control;
    } keys[] = {
        {ExamKeyAction::Previous, &TFrmExam::BtnPreClick, nullptr},  {ExamKeyAction::Next, &TFrmExam::BtnNextClick, nullptr},
        {ExamKeyAction::First, &TFrmExam::KeyHomePress, nullptr},    {ExamKeyAction::Last, &TFrmExam::KeyEndPress, nullptr},
        {ExamKeyAction::Mark, &TFrmExam::BtnMarkClick, ui->BtnMark}, {ExamKeyAction::Collect, &TFrmExam::BtnCollectClick, ui->BtnCollect},
    };
    for (const auto& k : keys)
        if (k.Action == key.Action && (!k.Control || (k.Control->isEnabled() && k.Control->isVisibleTo(this))))
            (this->*k.Handler)();
}

void TFrmExam::tmr1Timer()
{
    m_clock->Tick();
}

void TFrmExam::BtnMarkClick()
{
    m_guard.Run([this] {
        // Marking needs an exam still being answered, a selection and a current item.
        if (ReviewMode() || ui->Lv1->count() == 0 || selectedIndex() < 0 || Sheet().Current() < 0)
            return;
        m_answer->ToggleMark();
        refreshSheetIcons();
    });
}

void TFrmExam::BtnCollectClick()
{
    m_guard.Run([this] { m_answer->ToggleCollect(); });
}

void TFrmExam::BtnCompleteClick()
{
    m_guard.Run([this] { submit(true); });
}

void TFrmExam::submit(bool ask)
{
    // Nothing is handed in during review, without an exam id, or with an empty sheet.
    if (ReviewMode() || ExamID() <= 0 || Sheet().Count() == 0)
        return;
    // The question on screen is judged and stored as a move stores it; what
    // could not be stored is not submitted.
    const bool stored = m_answer->Save();
    refreshSheetIcons();
    TExamResult outcome;
    // The sync state is passed along with the session and the ask flag; when storing fails, or the
    // hand-in returns false, the window stays as it is.
    if (!stored || !HandInPaper(this, m_session, *m_sync, ask, &outcome))
        return;
    returnToPaper();
    enterReview();
    TFrmResult window(this);
    window.ShowResult(m_paperName, outcome);
    if (ShowModal(&window) != QDialog::Accepted)
        QTimer::singleShot(0, this, [this] { reject(); }); // "关闭" closes the exam too, once this handler ends
}

void TFrmExam::enterReview()
{
    // The clock stops before anything else, so no tick runs during the switch.
    m_clock->Stop();
    // The suffix is added only once, even if review is entered again.
    if (!windowTitle().endsWith(kSubmittedSuffix))
        setWindowTitle(windowTitle() + kSubmittedSuffix);
    ui->BtnComplete->setEnabled(false);
    ui->BtnMark->setEnabled(false);
    ui->BtnRestore->hide();
    ui->LExamHint->hide();
    // Review shows every correct answer; the hint of a wrong one has no use.
    ui->CKShowAnswer->setChecked(false);
    ui->CKShowAnswer->setEnabled(false);
    // The review icons need each row's type and scores.
    QString error;
    // A failed read is only logged; review goes on with the rows already held.
    if (!m_session.EnterReview(&error))
        qWarning("review rows not read: %s", qPrintable(error));
    showExamConditions(); // what exam conditions kept back is shown now
    m_clock->Show();
    const int current = Sheet().Current();
    // The current question is reloaded; with none current, the first item is shown.
    if (current >= 0)
        LoadAnswerRow(Sheet().Item(current).AnswerID); // shown again, read-only
    else if (Sheet().Count() > 0)
        moveTo(0);
    refreshSheetIcons();
}

void TFrmExam::BtnJXClick()
{
    m_guard.Run([this] {
        // An explanation needs a selected item.
        if (ui->Lv1->count() == 0 || selectedIndex() < 0)
            return;
        TFrmExplan explain(this);
        explain.QuestionID = CurQuestionID();
        explain.LoadExplanation();
        ShowModal(&explain);
    });
}

void TFrmExam::BtnJCClick()
{
    m_guard.Run([this] {
        TFrmCorrect report(this);
        report.QuestionID = CurQuestionID();
        ShowModal(&report);
    });
}

void TFrmExam::openFolder(const QString& folder)
{
    m_guard.Run([&] { m_office->OpenFolder(folder); });
}

void TFrmExam::BtnUserDirClick() { openFolder(UserAnswerFolder(CurQuestionID())); }
void TFrmExam::BtnMaterialDirClick() { openFolder(QuestionFileFolder(CurQuestionID())); }
void TFrmExam::BtnReAnswerClick()
{
    m_guard.Run([this] { m_office->OpenReference(m_session.Question()); });
}

void TFrmExam::BtnCheckClick()
{
    m_guard.Run([this] {
        if (!m_session.Question().IsOffice() || Sheet().Current() < 0)
            return;
        // After the check, stored answers refresh the sheet icons and a failed store is reported
        // through the answer helper.
        m_office->Check(m_session, [this](bool stored, const QString& error) {
            if (stored)
                refreshSheetIcons();
            else
                m_answer->StoreFailed(error);
        });
    });
}

void TFrmExam::BtnOpenFileClick()
{
    m_guard.Run([this] {
        // The document is opened only for a current Office question, and the bar is shown only
        // when opening succeeded.
        if (!m_session.Question().IsOffice() || Sheet().Current() < 0 || !m_office->OpenDocument(m_session.Question()))
            return;
        // The office program comes to the front; the bar keeps the time and the way back.
        m_office->ShowBar(Sheet().Current() + 1, m_session.Question(), this);
        m_clock->Show();
        showMinimized();
    });
}

void TFrmExam::returnToPaper()
{
    m_office->HideBar();
    // A minimised window comes back maximised, as FormActivate keeps it.
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    activateWindow();
}

TFrmOfficeBar* TFrmExam::OfficeBar() const
{
    return m_office->Bar();
}

void TFrmExam::BtnRestoreClick()
{
    m_guard.Run([this] {
        // Restoring is refused in review and for choice questions.
        if (m_session.Question().IsOffice() && !ReviewMode())
            m_office->Restore(CurQuestionID());
    });
}

void TFrmExam::ImgClick(int index)
{
    m_guard.Run([this, index] {
        // Ticks are ignored in review.
        if (!ReviewMode())
            m_page->TickOption(index);
    });
}

void TFrmExam::PageTickedChange()
{
    m_answer->KeepTicks();
}

void TFrmExam::PanScallResize()
{
    // Choice options are laid out again to the scroll area's new visible width.
    m_page->Relayout(ui->PanScall->viewport()->width());
}

void TFrmExam::closeEvent(QCloseEvent* event)
{
    // The title bar's close button during a handler's wait closes nothing.
    if (m_guard.Busy()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmExam::done(int result)
{
    // m_closed makes the stores run at most once; it is set only inside the lambda, so if Run
    // returns false the window stays open and a later done tries again.
    if (!m_closed) {
        const bool stored = m_guard.Run([this] {
            // Closing stores the question on screen as leaving it would, and the time used.
            m_closed = true;
            m_answer->Save();
            QString error;
            // A failure here loses only this opening's time; the answers are stored.
            if (!m_session.StoreUsedSeconds(&error))
                qWarning("time used not stored: %s", qPrintable(error));
            if (!m_session.StorePosition(&error))
                qWarning("question on screen not stored: %s", qPrintable(error));
            m_session.TellBookOnClosing();
            // The timer is stopped so no tick runs after the time used has been stored.
            tmr1->stop();
        });
        if (!stored)
            return;
    }
    QDialog::done(result);
}
