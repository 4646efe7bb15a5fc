#include "UnExam.h"

#include "BsDlg.h"
#include "Clock.h"
#include "DbQuery.h"
#include "ExamKeys.h"
#include "ExamLogic.h"
#include "ExamWidgets.h"
#include "FormKeys.h"
#include "ProgramFolder.h"
#include "LabelPictures.h"
#include "SqlText.h"
#include "UnDm.h"
#include "OfficeFiles.h"
#include "UnCheck.h"
#include "UnResult.h"
#include "officecheck/CheckPoints.h"
#include "ViewPlugins.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"
#include "Modal.h"
#include "TestHooks.h"
#include "UnPictureView.h"
#include "ui_UnExam.h"
#include "WorkArea.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

using namespace SqlText;

namespace {
const QString kInfoTitle = QStringLiteral("提示信息");
const QString kSubmittedSuffix = QStringLiteral("  [已交卷]");

// The state icon of a sheet item, kept beside the picture so it can be read back.
void setSheetIcon(QListWidgetItem* item, int icon)
{
    if (item->data(TFrmExam::IconRole).isValid() && item->data(TFrmExam::IconRole).toInt() == icon)
        return;
    item->setData(TFrmExam::IconRole, icon);
    item->setIcon(SheetIcons::Icon(icon));
}
} // namespace

// The one re-entrancy guard of the window, taken at every handler's entry:
// while one handler runs (and waits on the bank, a transfer or a message box),
// another handler that fires meanwhile, such as a held button's repeat or a
// selection notice, finds the window busy and does nothing.
class TFrmExam::TBusyGuard
{
public:
    explicit TBusyGuard(TFrmExam& window) : m_busy(window.m_busy), m_entered(!window.m_busy) { m_busy = true; }
    ~TBusyGuard()
    {
        if (m_entered)
            m_busy = false;
    }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;
    explicit operator bool() const { return m_entered; }

private:
    bool& m_busy;
    bool m_entered;
};

// What the check at submission scored.
struct TOfficeTally
{
    int Checked = 0;
    double Got = 0.0;
    double Score = 0.0;
};

TFrmExam::TFrmExam(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmExam>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    ui->PGMain->tabBar()->hide();
    ui->PGMain->setCurrentIndex(0);
    ui->PanScall->verticalScrollBar()->setObjectName(QStringLiteral("DevScorbar"));
    ui->PanScall->setStyleSheet(QStringLiteral("QScrollArea#PanScall, QWidget#PanScallContent { background: white; }"));
    ui->SheetTabOption->setStyleSheet(QStringLiteral("QWidget#SheetTabOption { background: white; }"));
    QFont questionFont(QStringList{QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    questionFont.setPixelSize(14);
    ui->LBTitle->setFont(questionFont);
    ui->LBTitle->setStyleSheet(QStringLiteral("color: black;"));
    ui->Lv1->setFont(questionFont);

    m_boxes = {ui->CKA, ui->CKB, ui->CKC, ui->CKD, ui->CKE, ui->CKF};
    m_images = {ui->ImgA, ui->ImgB, ui->ImgC, ui->ImgD, ui->ImgE, ui->ImgF};
    m_lines = {ui->LevelA, ui->LevelB, ui->LevelC, ui->LevelD, ui->LevelE, ui->LevelF};
    m_group = new QButtonGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_boxes[i]->setFont(questionFont);
        m_group->addButton(m_boxes[i], i);
        connect(m_images[i], &TImage::clicked, this, [this, i] { ImgClick(i); });
    }

    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(1000);
    connect(tmr1, &QTimer::timeout, this, &TFrmExam::tmr1Timer);

    connect(ui->Lv1, &QListWidget::itemSelectionChanged, this, &TFrmExam::Lv1SelectItem);
    connect(ui->BtnNext, &QPushButton::clicked, this, &TFrmExam::BtnNextClick);
    connect(ui->BtnNextEx, &QPushButton::clicked, this, &TFrmExam::BtnNextClick);
    connect(ui->BtnPre, &QPushButton::clicked, this, &TFrmExam::BtnPreClick);
    connect(ui->BtnPreEX, &QPushButton::clicked, this, &TFrmExam::BtnPreClick);
    connect(ui->BtnMark, &QPushButton::clicked, this, &TFrmExam::BtnMarkClick);
    connect(ui->BtnCollect, &QPushButton::clicked, this, &TFrmExam::BtnCollectClick);
    connect(ui->BtnComplete, &QPushButton::clicked, this, &TFrmExam::BtnCompleteClick);
    connect(ui->BtnJX, &QPushButton::clicked, this, &TFrmExam::BtnJXClick);
    connect(ui->BtnJC, &QPushButton::clicked, this, &TFrmExam::BtnJCClick);
    connect(ui->BtnUserDir, &QPushButton::clicked, this, &TFrmExam::BtnUserDirClick);
    connect(ui->BtnMaterialDir, &QPushButton::clicked, this, &TFrmExam::BtnMaterialDirClick);
    connect(ui->BtnReAnswer, &QPushButton::clicked, this, &TFrmExam::BtnReAnswerClick);
    connect(ui->BtnCheck, &QPushButton::clicked, this, &TFrmExam::BtnCheckClick);
    connect(ui->BtnRestore, &QPushButton::clicked, this, &TFrmExam::BtnRestoreClick);
    ui->PanScall->installEventFilter(this);
    ui->PanScall->viewport()->installEventFilter(this);

    ui->BtnUserDir->hide();
    ui->BtnMaterialDir->hide();
    ui->BtnReAnswer->hide();
    ui->BtnCheck->hide();
    ui->BtnRestore->hide();
    KeepOpenOnEscape(this); // Esc would end the practice
    connect(ui->ImgTitle, &TImage::clicked, this, [this] { ShowPictureView(this, ui->ImgTitle); });
    m_focusWatch = InstallExamKeys(this);

    KeepInWorkArea(this);
}

TFrmExam::~TFrmExam()
{
    QObject::disconnect(m_focusWatch);
}

QString TFrmExam::UserAnswerFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/UserAnswer/") + QString::number(questionId);
}

QString TFrmExam::QuestionFileFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/QuestionFile/") + QString::number(questionId);
}

QString TFrmExam::StandardAnswerFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/StanardAnswer/") + QString::number(questionId);
}

void TFrmExam::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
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
    const QList<QListWidgetItem*> selected = ui->Lv1->selectedItems();
    return selected.isEmpty() ? -1 : ui->Lv1->row(selected.first());
}

int TFrmExam::CurAnswerID() const
{
    return m_sheet.Current() >= 0 ? m_sheet.Item(m_sheet.Current()).AnswerID : 0;
}

bool TFrmExam::loadSheet()
{
    const QSignalBlocker block(ui->Lv1);
    ui->Lv1->clear();
    m_sheet.Clear();
    TQuery sheet;
    if (!Dm->OpenQuery(sheet, Build(AnswerSheet, {{u"ExamID", ExamID}})))
        return false;
    int n = 1;
    for (sheet.First(); !sheet.Eof(); sheet.Next(), ++n) {
        m_sheet.AppendStored(sheet.AsInteger(QStringLiteral("F_ANSWER_ID")), sheet.AsString(QStringLiteral("F_ANSWER_STATUS")),
                             sheet.AsString(QStringLiteral("F_MARK_STATUS")), sheet.AsInteger(QStringLiteral("F_JUGE_FLAG")),
                             sheet.AsInteger(QStringLiteral("F_COMPLETE_FLAG")));
        auto* listItem = new QListWidgetItem(QString::number(n), ui->Lv1);
        listItem->setData(AnswerIdRole, sheet.AsString(QStringLiteral("F_ANSWER_ID")));
        listItem->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        setSheetIcon(listItem, m_sheet.Icon(n - 1));
    }
    return true;
}

void TFrmExam::startClock(int usedSeconds, int limitSeconds)
{
    m_usedBefore = qMax(0, usedSeconds);
    m_limitSeconds = qMax(0, limitSeconds);
    m_openedAt = Clock::Now();
    // Without a limit the clock counts up from the time used: its "end" lies
    // that far in the past, and the clock text is the distance to it.
    EndTime = m_openedAt.addSecs(qint64(m_limitSeconds > 0 ? m_limitSeconds - m_usedBefore : -m_usedBefore));
    tmr1->start();
}

int TFrmExam::UsedSeconds() const
{
    if (!m_openedAt.isValid())
        return m_usedBefore;
    return m_usedBefore + int(qMax<qint64>(0, m_openedAt.secsTo(Clock::Now())));
}

void TFrmExam::StartExam()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    {
        const QSignalBlocker block(ui->Lv1);
        ui->Lv1->clear();
    }
    m_sheet.Clear();

    TQuery exam;
    if (!Dm->OpenQuery(exam, Build(CreateExam, {{u"PaperID", PaperID}, {u"UserID", Dm->UserID}})))
        return;
    if (exam.RecordCount() == 1)
        ExamID = exam.AsInteger(QStringLiteral("F_EXAM_ID"));
    // The time used counts from the creation of the exam, whether or not the
    // paper header below can be read.
    m_usedBefore = 0;
    m_openedAt = Clock::Now();

    loadSheet();
    const int count = m_sheet.Count();
    if (count > 0)
        moveTo(0);

    TQuery paper;
    if (!Dm->OpenQuery(paper, Build(PaperHeader, {{u"PaperID", PaperID}})) || paper.RecordCount() != 1)
        return;
    m_paperName = paper.AsString(QStringLiteral("F_PAPER_NAME"));
    setWindowTitle(ExamLogic::ExamCaption(Dm->SubjectName, m_paperName,
                                          paper.AsString(QStringLiteral("F_PAPER_SCORE")),
                                          paper.AsString(QStringLiteral("F_PASS_SCORE")), count,
                                          paper.AsString(QStringLiteral("F_EXAM_TIME"))));
    ExamMinutes = paper.AsInteger(QStringLiteral("F_EXAM_TIME"));
    startClock(0, ExamMinutes * 60);
}

bool TFrmExam::OpenExistingExam(int examId, const QString& caption, const QString& name, int limitSeconds)
{
    const TBusyGuard busy(*this);
    if (!busy)
        return false;
    ExamID = examId;
    ExamMinutes = qMax(0, limitSeconds) / 60;
    TQuery record;
    if (!Dm->OpenQuery(record, Build(ExamUsedSeconds, {{u"ExamID", ExamID}, {u"UserID", Dm->UserID}})) || record.RecordCount() != 1
        || !loadSheet()) {
        const QSignalBlocker block(ui->Lv1);
        ui->Lv1->clear();
        m_sheet.Clear();
        ExamID = 0;
        return false;
    }
    const int used = record.AsInteger(QStringLiteral("F_USED_SECONDS"));
    setWindowTitle(caption);
    m_paperName = name;
    if (m_sheet.Submitted()) {
        m_usedBefore = used;
        enterReview();
        return true;
    }
    int first = 0;
    for (int i = 0; i < m_sheet.Count(); ++i) {
        if (m_sheet.Item(i).Status != 1) {
            first = i;
            break;
        }
    }
    if (m_sheet.Count() > 0)
        moveTo(first);
    startClock(used, limitSeconds);
    return true;
}

bool TFrmExam::LoadAnswerRow(int answerId)
{
    const int index = m_sheet.IndexOfAnswer(answerId);
    TQuery row;
    if (index < 0 || !Dm->OpenQuery(row, Build(AnswerRow, {{u"ExamID", ExamID}, {u"AnswerID", answerId}}))
        || row.RecordCount() != 1)
        return false;
    CurQuestionType = row.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"));
    CurQuestionID = row.AsInteger(QStringLiteral("F_QUESTION_ID"));
    CorrectAnswer = row.AsString(QStringLiteral("F_ANSWER"));
    QuestionScore = row.AsFloat(QStringLiteral("F_SCORE"));
    m_sheet.SetCurrent(index, CurQuestionID, CurQuestionType, row.AsInteger(QStringLiteral("F_MARK_STATUS")),
                       row.AsString(QStringLiteral("F_USER_ANSWER")));
    ui->BtnMaterialDir->hide();
    ui->BtnUserDir->hide();
    ui->BtnReAnswer->hide();
    ui->BtnCheck->hide();
    ui->BtnRestore->hide();
    if (CurQuestionType >= 1 && CurQuestionType <= 3) {
        ShowChoiceQuestion(row, CurQuestionType);
    } else if (CurQuestionType == 4) {
        ui->BtnMaterialDir->show();
        ui->BtnUserDir->show();
        ui->BtnReAnswer->show();
        ui->BtnCheck->show();
        ui->BtnRestore->setVisible(!m_review); // a submitted exam's files stay as handed in
        ShowOfficeQuestion(row);
    }
    return true;
}

void TFrmExam::ShowChoiceQuestion(TQuery& row, int questionType)
{
    ui->PGMain->setCurrentIndex(0);
    ui->ImgTitle->Clear();
    ui->ImgTitle->hide();
    m_group->setExclusive(false);
    for (int i = 0; i < 6; ++i) {
        m_images[i]->Clear();
        m_images[i]->hide();
        m_boxes[i]->hide();
        m_boxes[i]->setChecked(false);
        m_lines[i]->hide();
    }
    ui->LevelTitle->hide();
    const bool radio = questionType == 1 || questionType == 3;
    m_group->setExclusive(radio);
    for (TOptionBox* box : m_boxes)
        box->SetRadioMode(radio);

    const int width = ui->PanScall->viewport()->width();
    ui->LBTitle->setText(QStringLiteral("%1，(%2)%3(%4分)")
                             .arg(QString::number(selectedIndex() + 1), row.AsString(QStringLiteral("F_QUESTION_ID")),
                                  row.AsString(QStringLiteral("F_QUESTION_TITLE")), row.AsString(QStringLiteral("F_SCORE"))));
    ui->LBTitle->setGeometry(0, 5, width, qMax(20, ui->LBTitle->heightForWidth(width)));

    QStringList options, pictures;
    TDm::SplitText(row.AsString(QStringLiteral("F_OPTION")), QStringLiteral("|"), options);
    TDm::SplitText(row.AsString(QStringLiteral("F_OPTION_IMG")), QStringLiteral("|"), pictures);
    const int shown = options.size() >= 2 ? qMin(6, int(options.size())) : 0;

    // Every picture of the question is fetched at once; the page is laid out
    // when all have arrived or failed.
    const QString titlePicture = row.AsString(QStringLiteral("F_QUESTION_TIMG"));
    QVector<TPictureLoad> loads;
    if (!titlePicture.isEmpty())
        loads << TPictureLoad{ui->ImgTitle, titlePicture, PictureKindOf(titlePicture), false};
    std::array<int, 6> loadIndex{-1, -1, -1, -1, -1, -1};
    for (int i = 0; i < shown; ++i) {
        if (i < pictures.size() && !pictures.at(i).isEmpty()) {
            loadIndex[i] = int(loads.size());
            loads << TPictureLoad{m_images[i], pictures.at(i), PictureKindOf(pictures.at(i)), false};
        }
    }
    LoadPictures(Dm->FileBaseURL, loads);

    ui->ImgTitle->FitToPicture();
    QVector<int> heights(6, -1);
    for (int i = 0; i < shown; ++i) {
        if (loadIndex[i] >= 0) {
            m_images[i]->FitToPicture();
            heights[i] = m_images[i]->height();
        }
    }
    const ExamLogic::ChoiceLayout layout = ExamLogic::LayoutChoice(!titlePicture.isEmpty(), ui->ImgTitle->height(), shown, heights);
    if (layout.TitlePictureTop >= 0) {
        ui->ImgTitle->move(0, layout.TitlePictureTop);
        ui->ImgTitle->show();
    }
    ui->LevelTitle->setGeometry(0, layout.TitleLineTop, width, 3);
    ui->LevelTitle->show();
    ui->LevelTitle->raise();
    for (int i = 0; i < layout.BoxCount; ++i) {
        m_boxes[i]->setGeometry(0, layout.BoxTop[i], 838, 40);
        m_boxes[i]->setText(ExamLogic::OptionCaption(questionType, i, options.at(i)));
        m_boxes[i]->show();
        if (layout.PictureTop[i] >= 0) {
            m_images[i]->move(0, layout.PictureTop[i]);
            m_images[i]->show();
            m_lines[i]->setGeometry(0, layout.LineTop[i], width, 3);
            m_lines[i]->show();
        }
    }
    const QString previous = row.AsString(QStringLiteral("F_USER_ANSWER"));
    for (int i = 0; i < 6; ++i) {
        if (previous.contains(QLatin1Char(char('A' + i))))
            m_boxes[i]->setChecked(true);
        // In review the stored answer is shown and cannot be changed.
        m_boxes[i]->setEnabled(!m_review);
    }
    RefreshFlagButtons(row);
    showReviewAnswer(row);
    int bottom = qMax(layout.Bottom, ui->LBTitle->geometry().bottom());
    if (ui->LBReview->isVisibleTo(this)) {
        ui->LBReview->setGeometry(0, bottom + 10, width, 30);
        bottom = ui->LBReview->geometry().bottom();
    }
    ui->PanScallContent->resize(width, bottom + 10);
}

void TFrmExam::ShowOfficeQuestion(TQuery& row)
{
    ui->PGMain->setCurrentIndex(1);
    ui->LBReview->hide();
    const QString page = row.AsString(QStringLiteral("F_QUESTION_HTML"));
    if (!page.isEmpty()) {
        if (!wb1) {
            // Without the browser plugin the page stays empty; the rest of
            // the question works as usual.
            wb1 = ViewPlugins::CreatePageView(ui->Sheet1);
            if (wb1) {
                wb1->Widget()->setObjectName(QStringLiteral("wb1"));
                ui->Sheet1->layout()->addWidget(wb1->Widget());
            }
        }
        if (wb1)
            wb1->SetUrl(QUrl(RemoteUrl(Dm->FileBaseURL, page), QUrl::TolerantMode));
    }
    QStringList taskFiles, referenceFiles;
    const QString questionFile = row.AsString(QStringLiteral("F_QUESTION_FILE"));
    const QString answer = row.AsString(QStringLiteral("F_ANSWER"));
    TDm::SplitText(questionFile, QStringLiteral("|"), taskFiles);
    TDm::SplitText(answer, QStringLiteral("|"), referenceFiles);
    const int id = row.AsInteger(QStringLiteral("F_QUESTION_ID"));
    m_taskFiles.clear();
    for (const QString& entry : std::as_const(taskFiles))
        m_taskFiles << UrlFileName(entry);
    m_referenceFiles.clear();
    for (const QString& entry : std::as_const(referenceFiles))
        m_referenceFiles << UrlFileName(entry);
    if (!questionFile.isEmpty()) {
        const QString candidate = UserAnswerFolder(id);
        const QString material = QuestionFileFolder(id);
        QDir().mkpath(candidate);
        QDir().mkpath(material);
        for (const QString& entry : std::as_const(taskFiles)) {
            const QString file = UrlFileName(entry);
            if (IsSafeLocalName(file) && QFileInfo::exists(QDir(candidate).filePath(file)))
                continue; // the candidate's work survives later visits
            QString local;
            Dm->DownloadFile(entry, candidate, &local, material);
        }
    }
    if (!answer.isEmpty()) {
        const QString reference = StandardAnswerFolder(id);
        QDir().mkpath(reference);
        for (const QString& entry : std::as_const(referenceFiles)) {
            QString local;
            Dm->DownloadFile(entry, reference, &local, QString());
        }
    }
    RefreshFlagButtons(row);
}

void TFrmExam::RefreshFlagButtons(TQuery& row)
{
    ui->BtnMark->setText(row.AsString(QStringLiteral("F_MARK_STATUS")) == QLatin1String("1") ? QStringLiteral("已标记")
                                                                                             : QStringLiteral("标记"));
    ui->BtnCollect->setText(QStringLiteral("收藏"));
    Collected = false;
    TQuery collect;
    if (Dm->OpenQuery(collect, Build(CollectTest, {{u"SubjectID", Dm->SubjectID},
                                                   {u"QuestionID", row.AsInteger(QStringLiteral("F_QUESTION_ID"))},
                                                   {u"UserID", Dm->UserID}}))
        && collect.RecordCount() >= 1) {
        ui->BtnCollect->setText(QStringLiteral("已收藏"));
        Collected = true;
    }
}

bool TFrmExam::JudgeAndSaveAnswer()
{
    // The question on screen is stored whatever the sheet's selection shows.
    if (m_review || m_sheet.Current() < 0)
        return true;
    const int answerId = CurAnswerID();
    if (CurQuestionType == 4) {
        // An Office question is not judged, but its mark is kept with its row.
        if (m_sheet.PendingMark() == m_sheet.Item(m_sheet.Current()).Mark)
            return true;
        TQuery q;
        if (Dm->ExecQuery(q, Build(UpdateMark, {{u"Mark", m_sheet.PendingMark()}, {u"AnswerID", answerId}}))) {
            m_sheet.MarkStored();
            return true;
        }
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("答案保存失败，请检查网络连接！"));
        m_sheet.StoreFailed();
        showMarkCaption();
        return false;
    }
    if (CurQuestionType < 1 || CurQuestionType > 3)
        return true;
    bool ticked[6];
    for (int i = 0; i < 6; ++i)
        ticked[i] = m_boxes[i]->isChecked();
    const QString answer = ExamLogic::UserAnswer(ticked);
    const double score = ExamLogic::Score(answer, CorrectAnswer, QuestionScore);
    if (answer != CorrectAnswer && ui->CKShowAnswer->isChecked() && !answer.isEmpty())
        TBsDlg::Information(this, QString(), QStringLiteral("答案错误，正确答案是") + ExamLogic::AnswerLetters(CorrectAnswer));
    return storeAnswer(answerId, score, answer.isEmpty() ? 0 : 1, answer);
}

bool TFrmExam::storeAnswer(int answerId, double score, int status, const QString& answer)
{
    TQuery q;
    if (!Dm->ExecQuery(q, Build(UpdateAnswer, {{u"Score", score}, {u"Status", status}, {u"Mark", m_sheet.PendingMark()},
                                               {u"Answer", answer}, {u"AnswerID", answerId}}))) {
        // The sheet and the mark button keep what the database holds.
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("答案保存失败，请检查网络连接！"));
        m_sheet.StoreFailed();
        showMarkCaption();
        return false;
    }
    m_sheet.Stored(status, answer);
    return true;
}

void TFrmExam::showMarkCaption()
{
    ui->BtnMark->setText(m_sheet.PendingMark() ? QStringLiteral("已标记") : QStringLiteral("标记"));
}

void TFrmExam::RefreshSheetIcons()
{
    for (int i = 0; i < ui->Lv1->count() && i < m_sheet.Count(); ++i)
        setSheetIcon(ui->Lv1->item(i), m_review ? TAnswerSheet::ReviewIcon(m_sheet.Item(i)) : m_sheet.Icon(i));
}

void TFrmExam::setNavigation(int index, int count)
{
    const bool first = index <= 0;
    const bool last = index == count - 1;
    ui->BtnPre->setEnabled(!first);
    ui->BtnPreEX->setEnabled(!first);
    ui->BtnNext->setEnabled(!last);
    ui->BtnNextEx->setEnabled(!last);
}

void TFrmExam::selectRow(int index)
{
    const QSignalBlocker block(ui->Lv1);
    if (index < 0)
        ui->Lv1->clearSelection();
    else
        ui->Lv1->setCurrentRow(index);
}

void TFrmExam::moveTo(int index)
{
    if (index < 0 || index >= m_sheet.Count())
        return;
    selectRow(index);
    setNavigation(index, m_sheet.Count());
    JudgeAndSaveAnswer();
    if (!LoadAnswerRow(m_sheet.Item(index).AnswerID)) {
        // The question on screen stays, and so do the selection and the buttons.
        selectRow(m_sheet.Current());
        if (m_sheet.Current() >= 0)
            setNavigation(m_sheet.Current(), m_sheet.Count());
    }
    RefreshSheetIcons();
}

void TFrmExam::Lv1SelectItem()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    const int index = selectedIndex();
    if (ui->Lv1->count() == 0 || index < 0)
        return;
    moveTo(index);
}

void TFrmExam::BtnNextClick()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    const int index = selectedIndex();
    if (ui->Lv1->count() == 0 || index < 0 || index >= ui->Lv1->count() - 1)
        return;
    moveTo(index + 1);
}

void TFrmExam::BtnPreClick()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    const int index = selectedIndex();
    if (ui->Lv1->count() == 0 || index <= 0)
        return;
    moveTo(index - 1);
}

void TFrmExam::KeyHomePress()
{
    const TBusyGuard busy(*this);
    if (busy && selectedIndex() > 0)
        moveTo(0);
}

void TFrmExam::KeyEndPress()
{
    const TBusyGuard busy(*this);
    const int index = selectedIndex();
    if (busy && index >= 0 && index < ui->Lv1->count() - 1)
        moveTo(ui->Lv1->count() - 1);
}

void TFrmExam::tmr1Timer()
{
    // No busy check: the tick only sets its label, and the clock goes on behind
    // the message boxes and windows a handler opens. Blocking waits hold it back.
    showClock();
}

void TFrmExam::showClock()
{
    if (m_review) {
        ui->LTime->setText(ExamLogic::DurationText(m_usedBefore));
        return;
    }
    const QDateTime now = Clock::Now();
    ui->LTime->setText(ExamLogic::ClockText(EndTime, now));
    const bool overTime = m_limitSeconds > 0 && now > EndTime;
    if (overTime != ui->LTime->property("overTime").toBool()) {
        ui->LTime->setProperty("overTime", overTime);
        ui->LTime->setStyleSheet(overTime ? QStringLiteral("color: #d81e06;") : QString());
    }
}

void TFrmExam::BtnMarkClick()
{
    const TBusyGuard busy(*this);
    if (!busy || m_review)
        return;
    const int i = selectedIndex();
    if (ui->Lv1->count() == 0 || i < 0 || m_sheet.Current() < 0)
        return;
    if (m_sheet.PendingMark()) {
        m_sheet.SetPendingMark(0);
        ui->BtnMark->setText(QStringLiteral("标记"));
        TBsDlg::Information(this, kInfoTitle, QStringLiteral("取消标记成功！"));
    } else {
        m_sheet.SetPendingMark(1);
        ui->BtnMark->setText(QStringLiteral("已标记"));
        TBsDlg::Information(this, kInfoTitle, QStringLiteral("标记成功！"));
    }
    RefreshSheetIcons();
}

void TFrmExam::BtnCollectClick()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    TQuery q;
    const SqlText::Slots triple = {{u"SubjectID", Dm->SubjectID}, {u"QuestionID", CurQuestionID}, {u"UserID", Dm->UserID}};
    if (!Collected) {
        if (Dm->ExecQuery(q, Build(CollectInsert, triple))) {
            TBsDlg::Information(this, kInfoTitle, QStringLiteral("收藏成功！"));
            ui->BtnCollect->setText(QStringLiteral("已收藏"));
            Collected = true;
        } else {
            TBsDlg::Warning(this, kInfoTitle, QStringLiteral("收藏失败！"));
        }
        return;
    }
    if (Dm->ExecQuery(q, Build(CollectDelete, triple))) {
        TBsDlg::Information(this, kInfoTitle, QStringLiteral("取消收藏成功！"));
        ui->BtnCollect->setText(QStringLiteral("收藏"));
        Collected = false;
    } else {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("取消收藏失败！"));
    }
}

void TFrmExam::BtnCompleteClick()
{
    const TBusyGuard busy(*this);
    if (!busy || m_review || ExamID <= 0 || m_sheet.Count() == 0)
        return;
    // The question on screen is judged and stored as a move stores it; what
    // could not be stored is not submitted.
    const bool stored = JudgeAndSaveAnswer();
    RefreshSheetIcons();
    if (!stored)
        return;
    const int unanswered = m_sheet.Unanswered();
    const QString question = unanswered > 0 ? QStringLiteral("您还有%1道题未作答，确定要交卷吗？").arg(unanswered)
                                            : QStringLiteral("确定要交卷吗？");
    if (!TBsDlg::Question(this, QStringLiteral("交卷"), question))
        return;
    // Office questions with check points are checked once more and scored
    // before the exam is completed.
    TOfficeTally office;
    if (!checkOfficeQuestions(&office))
        return;
    // The time used goes onto the exam record first; the procedure then
    // completes the exam in one transaction and reads its result.
    const int used = UsedSeconds();
    TQuery time, result;
    if (!Dm->ExecQuery(time, Build(StoreUsedSeconds, {{u"Seconds", used}, {u"ExamID", ExamID}}))
        || !Dm->OpenQuery(result, Build(SubmitExam, {{u"ExamID", ExamID}})) || result.RecordCount() != 1) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("交卷失败，请检查网络连接！"));
        return;
    }
    TExamResult outcome = TExamResult::FromRow(result);
    outcome.OfficeChecked = office.Checked;
    outcome.OfficeGot = office.Got;
    outcome.OfficeScore = office.Score;
    for (int i = 0; i < m_sheet.Count(); ++i) {
        m_sheet.Item(i).Complete = 1;
        m_sheet.Item(i).Judge = 1;
    }
    m_usedBefore = outcome.UsedSeconds;
    enterReview();
    TFrmResult window(this);
    window.ShowResult(m_paperName, outcome);
    if (ShowModal(&window) != QDialog::Accepted)
        QTimer::singleShot(0, this, [this] { reject(); }); // "关闭" closes the exam too, once this handler ends
}

bool TFrmExam::checkOfficeQuestions(TOfficeTally* tally)
{
    TQuery rows;
    if (!Dm->OpenQuery(rows, Build(ReviewSheet, {{u"ExamID", ExamID}}))) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("交卷失败，请检查网络连接！"));
        return false;
    }
    for (rows.First(); !rows.Eof(); rows.Next()) {
        if (rows.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID")) != 4)
            continue;
        const int questionId = rows.AsInteger(QStringLiteral("F_QUESTION_ID"));
        const int index = m_sheet.IndexOfAnswer(rows.AsInteger(QStringLiteral("F_ANSWER_ID")));
        QList<OfficeCheck::CheckPoint> points;
        QString error;
        if (index < 0 || !OfficeCheck::LoadPoints(*Dm, questionId, &points, &error)) {
            TBsDlg::Warning(this, kInfoTitle, QStringLiteral("交卷失败，请检查网络连接！"));
            return false;
        }
        if (points.isEmpty())
            continue;
        const double score = rows.AsFloat(QStringLiteral("F_SCORE"));
        const QString candidate = UserAnswerFolder(questionId);
        const QString material = QuestionFileFolder(questionId);
        bool answered = false;
        const OfficeCheck::CheckReport report = OfficeCheck::CheckAnswer(
            points, QDir(material).entryList(QDir::Files), material, candidate, score, &answered);
        const int status = answered ? 1 : 0;
        const TSheetItem& item = m_sheet.Item(index);
        TQuery q;
        if (!Dm->ExecQuery(q, Build(UpdateAnswer, {{u"Score", report.got}, {u"Status", status}, {u"Mark", item.Mark},
                                                   {u"Answer", item.UserAnswer}, {u"AnswerID", item.AnswerID}}))) {
            TBsDlg::Warning(this, kInfoTitle, QStringLiteral("答案保存失败，请检查网络连接！"));
            return false;
        }
        m_sheet.Item(index).Status = status;
        ++tally->Checked;
        tally->Got += report.got;
        tally->Score += score;
    }
    return true;
}

void TFrmExam::enterReview()
{
    m_review = true;
    tmr1->stop();
    ui->LTime->setStyleSheet(QString());
    ui->LTime->setProperty("overTime", false);
    if (!windowTitle().endsWith(kSubmittedSuffix))
        setWindowTitle(windowTitle() + kSubmittedSuffix);
    ui->BtnComplete->setEnabled(false);
    ui->BtnMark->setEnabled(false);
    ui->BtnRestore->hide();
    // The review icons need each row's type and scores.
    TQuery rows;
    if (Dm->OpenQuery(rows, Build(ReviewSheet, {{u"ExamID", ExamID}}))) {
        for (rows.First(); !rows.Eof(); rows.Next()) {
            const int i = m_sheet.IndexOfAnswer(rows.AsInteger(QStringLiteral("F_ANSWER_ID")));
            if (i < 0)
                continue;
            TSheetItem& item = m_sheet.Item(i);
            item.QuestionID = rows.AsInteger(QStringLiteral("F_QUESTION_ID"));
            item.QuestionType = rows.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"));
            item.UserScore = rows.AsFloat(QStringLiteral("F_USER_SCORE"));
            item.Score = rows.AsFloat(QStringLiteral("F_SCORE"));
        }
    }
    showClock();
    const int current = m_sheet.Current();
    if (current >= 0)
        LoadAnswerRow(m_sheet.Item(current).AnswerID); // shown again, read-only
    else if (m_sheet.Count() > 0)
        moveTo(0);
    RefreshSheetIcons();
}

void TFrmExam::showReviewAnswer(TQuery& row)
{
    if (!m_review || CurQuestionType < 1 || CurQuestionType > 3) {
        ui->LBReview->hide();
        return;
    }
    const QString stored = row.AsString(QStringLiteral("F_USER_ANSWER"));
    const bool answered = row.AsInteger(QStringLiteral("F_ANSWER_STATUS")) == 1;
    const bool right = answered && row.AsFloat(QStringLiteral("F_USER_SCORE")) >= QuestionScore;
    // "未作答" says it all; it is not repeated as the verdict.
    const QString text = QStringLiteral("正确答案：%1    您的答案：").arg(ExamLogic::AnswerLetters(CorrectAnswer));
    ui->LBReview->setText(answered ? text + QStringLiteral("%1    %2").arg(ExamLogic::AnswerLetters(stored),
                                                                        right ? QStringLiteral("正确") : QStringLiteral("错误"))
                                   : text + QStringLiteral("未作答"));
    ui->LBReview->setStyleSheet(right ? QStringLiteral("color: #24853e;") : QStringLiteral("color: #d81e06;"));
    ui->LBReview->setProperty("right", right);
    ui->LBReview->show();
}

void TFrmExam::BtnJXClick()
{
    const TBusyGuard busy(*this);
    if (!busy || ui->Lv1->count() == 0 || selectedIndex() < 0)
        return;
    TFrmExplan explain(this);
    explain.QuestionID = CurQuestionID;
    explain.LoadExplanation();
    ShowModal(&explain);
}

void TFrmExam::BtnJCClick()
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    TFrmCorrect report(this);
    report.QuestionID = CurQuestionID;
    ShowModal(&report);
}

void TFrmExam::openFolder(const QString& folder)
{
    const TBusyGuard busy(*this);
    if (!busy)
        return;
    // A desktop without a file manager opens nothing; the candidate still
    // needs to know where his files are.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("无法打开文件夹，请在文件管理器中打开：\n") + QDir::toNativeSeparators(folder));
}

void TFrmExam::BtnUserDirClick() { openFolder(UserAnswerFolder(CurQuestionID)); }
void TFrmExam::BtnMaterialDirClick() { openFolder(QuestionFileFolder(CurQuestionID)); }
void TFrmExam::BtnReAnswerClick() { openFolder(StandardAnswerFolder(CurQuestionID)); }

void TFrmExam::BtnCheckClick()
{
    const TBusyGuard busy(*this);
    if (!busy || CurQuestionType != 4 || m_sheet.Current() < 0)
        return;
    QList<OfficeCheck::CheckPoint> points;
    QString error;
    if (!OfficeCheck::LoadPoints(*Dm, CurQuestionID, &points, &error)) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("检查项读取失败，请检查网络连接！"));
        return;
    }
    const QString candidate = UserAnswerFolder(CurQuestionID);
    TFrmCheck result(this);
    if (points.isEmpty()) {
        QStringList lines =
            OfficeCheck::CompareFolders(m_referenceFiles, StandardAnswerFolder(CurQuestionID), candidate);
        // A question with neither points nor reference files says so instead
        // of an empty window.
        if (lines.isEmpty())
            lines << QStringLiteral("本题没有检查项和参考答案，无法检查。");
        result.ShowDifferences(lines);
        ShowModal(&result);
        return;
    }
    bool answered = false;
    const OfficeCheck::CheckReport report =
        OfficeCheck::CheckAnswer(points, m_taskFiles, QuestionFileFolder(CurQuestionID), candidate, QuestionScore, &answered);
    result.ShowReport(report);
    // The score goes with the answer row like a choice's.
    if (!m_review && storeAnswer(CurAnswerID(), report.got, answered ? 1 : 0, m_sheet.Item(m_sheet.Current()).UserAnswer))
        RefreshSheetIcons();
    ShowModal(&result);
}

void TFrmExam::BtnRestoreClick()
{
    const TBusyGuard busy(*this);
    if (!busy || CurQuestionType != 4 || m_review)
        return;
    if (!TBsDlg::Question(this, kInfoTitle, QStringLiteral("确定要恢复素材吗？考生文件夹中的文件将被素材文件替换。")))
        return;
    QString error;
    QString backup;
    if (!RestoreMaterial(QuestionFileFolder(CurQuestionID), UserAnswerFolder(CurQuestionID), Clock::Now(), &error, &backup))
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("恢复素材失败，考生文件夹中的文件未改动：") + error);
    else if (backup.isEmpty())
        TBsDlg::Information(this, kInfoTitle, QStringLiteral("素材已恢复。"));
    else
        TBsDlg::Information(this, kInfoTitle,
                            QStringLiteral("素材已恢复，原来的文件已移到考生文件夹的“%1”中。").arg(QDir::toNativeSeparators(backup)));
}

void TFrmExam::ImgClick(int index)
{
    const TBusyGuard busy(*this);
    if (!busy || m_review || index < 0 || index >= 6)
        return;
    TOptionBox* box = m_boxes.at(size_t(index));
    if (!box->isEnabled())
        return;
    if (box->RadioMode())
        box->setChecked(true);
    else
        box->setChecked(!box->isChecked());
}

void TFrmExam::PanScallResize()
{
    // Layout only: it runs whenever the scroll box changes size.
    const int width = ui->PanScall->viewport()->width();
    ui->LBTitle->resize(width, qMax(20, ui->LBTitle->heightForWidth(width)));
    ui->LevelTitle->resize(width, 3);
    for (QFrame* line : m_lines)
        line->resize(width, 3);
    ui->LBReview->resize(width, ui->LBReview->height());
    ui->PanScallContent->resize(width, ui->PanScallContent->height());
}

bool TFrmExam::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->PanScall->viewport() || watched == ui->PanScall) {
        switch (event->type()) {
        case QEvent::Wheel: {
            // 8 pixels per wheel message, whatever its size.
            QScrollBar* bar = ui->PanScall->verticalScrollBar();
            const auto* wheel = static_cast<QWheelEvent*>(event);
            bar->setValue(bar->value() + (wheel->angleDelta().y() < 0 ? 8 : -8));
            return true;
        }
        case QEvent::Enter:
            ui->PanScall->setFocus();
            break;
        case QEvent::Resize:
            if (watched == ui->PanScall->viewport())
                PanScallResize();
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmExam::storeUsedSeconds()
{
    if (m_review || ExamID <= 0 || !m_openedAt.isValid())
        return;
    TQuery q;
    // A failure here loses only this opening's time; the answers are stored.
    Dm->ExecQuery(q, Build(StoreUsedSeconds, {{u"Seconds", UsedSeconds()}, {u"ExamID", ExamID}}));
}

void TFrmExam::closeEvent(QCloseEvent* event)
{
    // The title bar's close button during a handler's wait closes nothing.
    if (m_busy) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmExam::done(int result)
{
    if (!m_closed) {
        const TBusyGuard busy(*this);
        if (!busy)
            return;
        // Closing stores the question on screen as leaving it would, and the time used.
        m_closed = true;
        JudgeAndSaveAnswer();
        storeUsedSeconds();
        tmr1->stop();
    }
    QDialog::done(result);
}
