/*
 * Main window of the exam-practice program: six pages sit in a tab widget whose tab bar is hidden,
 * and the buttons btn1 to btn6 switch between them through SelectPage. FillPaperList(kind) refills
 * a page from database queries: topic papers (Lv1), mock papers (Lv2), collected questions with
 * their review state (Lv3), exam records (Lv4), videos (Lv5) and a statistics page. Double-click
 * or Enter opens a modal exam, explanation or video window, and the affected list and the
 * due-review count are refreshed when it closes. The chosen subject lives in Dm->SubjectID and
 * Dm->SubjectName, with -1 meaning none. It is read from settings at start and written back after
 * each change. A one-shot timer loads banner pictures five seconds after start, and a second timer
 * then rotates them.
 */
#include "UnMain.h"

#include "AtomicFile.h"
#include "BsDlg.h"
#include "DbQuery.h"
#include "DrawnIcon.h"
#include "Modal.h"
#include "PageLogic.h"
#include "StatsPage.h"
#include "ProgramFolder.h"
#include "ReviewBook.h"
#include "Settings.h"
#include "ShippedPicture.h"
#include "SqlText.h"
#include "UnChangeSubject.h"
#include "UnDm.h"
#include "ExamLogic.h"
#include "exam/UnExam.h"
#include "explain/UnExplane.h"
#include "explain/UnVideo.h"
#include "ui_UnMain.h"
#include "WorkArea.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTimer>

namespace {

// Caption of every notice and warning box raised through kInfoTitle on this window.
const QString kInfoTitle = QStringLiteral("提示信息");
// Stems are shown on one line of this many characters at most.
constexpr int kStemChars = 60;

// Gives the first selected row, or null when the list is empty or nothing is selected; callers
// return early on null.
QTreeWidgetItem* selectedRow(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    // The row-count test comes first, so an emptied list with a stale selection still gives null.
    return list->topLevelItemCount() == 0 || selected.isEmpty() ? nullptr : selected.first();
}

// A row of the collected questions: sorts by the key it keeps for a column
// (a number), rows without one after those with one, else by text.
class TSortItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Holds the numeric key for a column; columns whose rows lack it fall back to comparing text.
    static constexpr int SortRole = Qt::UserRole + 8;
    // Keys compare as numbers, so rows keyed 3 and 12 sort 3 first, where text would put "12"
    // first. A keyed row is less than an unkeyed one, so in ascending order rows without a key
    // come after all keyed rows.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        // An item not yet in a tree has no sort column, so column 0 is used.
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const QVariant a = data(column, SortRole);
        const QVariant b = other.data(column, SortRole);
        if (a.isValid() && b.isValid())
            return a.toDouble() < b.toDouble();
        // Exactly one side has a key here; the keyed side counts as smaller.
        if (a.isValid() != b.isValid())
            return a.isValid();
        return text(column) < other.text(column);
    }
};

// The two paper pictures: a document with a pencil (topic papers) and a form
// with a pencil (mock-exam papers), 32 × 32.
QIcon paperIcon(bool form)
{
    // The lambda paints into a 32-pixel square; the sheet spans x 5 to 24 and y 3 to 28.
    return DrawnIcon(32, [form](QPainter& p) {
    p.setPen(QPen(QColor(0x6f, 0x94, 0xc2), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 19, 25));
    p.setPen(QPen(form ? QColor(0xc2, 0x4e, 0x1b) : QColor(0x2f, 0x7b, 0xd9), 1.2));
    if (form) {
        // For y = 8, 13 and 18 (23 is past 22), this draws three rows, each a small box followed
        // by a line.
        for (int y = 8; y <= 22; y += 5) {
            p.drawRect(QRectF(8, y - 2, 3, 3));
            p.drawLine(QPointF(13, y), QPointF(21, y));
        }
    } else {
        // For y = 8, 11, 14, 17 and 20, this draws five text lines on the plain sheet.
        for (int y = 8; y <= 22; y += 3)
            p.drawLine(QPointF(8, y), QPointF(21, y));
    }
    // The pencil across the lower right corner.
    p.translate(24, 20);
    // The pencil is drawn upright in the rotated frame; after the 45-degree turn its tip at (0, 8)
    // lands near (18, 26) on the icon, pointing down and left onto the sheet.
    p.rotate(45);
    p.setPen(QPen(QColor(0x80, 0x5a, 0x10), 0.8));
    p.setBrush(QColor(0xf2, 0xb8, 0x3a));
    p.drawRect(QRectF(-2, -10, 4, 14));
    p.setBrush(QColor(0xf0, 0xd2, 0xa8));
    const QPointF tip[3] = {QPointF(-2, 4), QPointF(2, 4), QPointF(0, 8)};
    p.drawPolygon(tip, 3);
    });
}

} // namespace

// Builds the status-bar widgets and timers that the .ui file does not hold, wires every signal and
// sets the list columns. FormCreate runs last because it uses CboxSkin, LBUserTel and tmr1, which
// are made here.
TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::FrmMain>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setMinimumSize(1002, 690);
    resize(1002, 690);

    // Item i of the combo stands for skin number i + 1; FormCreate and CboxSkinChange both convert
    // between the two.
    CboxSkin = new QComboBox(this);
    CboxSkin->setObjectName(QStringLiteral("CboxSkin"));
    CboxSkin->addItems(TSkinData::Names());
    LBUserTel = new QLabel(QStringLiteral("欢迎您"), this);
    LBUserTel->setObjectName(QStringLiteral("LBUserTel"));
    ui->statusbar->addWidget(CboxSkin);
    ui->statusbar->addWidget(LBUserTel, 1);
    // Stays hidden until showReviewDue is given a count of zero or more.
    LBReviewDueStatus = new QLabel(this);
    LBReviewDueStatus->setObjectName(QStringLiteral("LBReviewDueStatus"));
    LBReviewDueStatus->hide();
    ui->statusbar->addWidget(LBReviewDueStatus);
    ui->statusbar->addPermanentWidget(new QLabel(QStringLiteral("砚桥题库 · 全国计算机等级考试练习系统"), this));
    ui->statusbar->addPermanentWidget(new QLabel(QStringLiteral("版本号") + AppVersion, this));

    // tmr1 fires once, five seconds after start, to load the banners; tmr2 rotates them every five
    // seconds once tmr1Timer has started it.
    tmr1 = new QTimer(this);
    tmr1->setObjectName(QStringLiteral("tmr1"));
    tmr1->setInterval(5000);
    tmr2 = new QTimer(this);
    tmr2->setObjectName(QStringLiteral("tmr2"));
    tmr2->setInterval(5000);
    connect(tmr1, &QTimer::timeout, this, &TFrmMain::tmr1Timer);
    connect(tmr2, &QTimer::timeout, this, &TFrmMain::tmr2Timer);
    // The two small buttons sit flat over the ends of the banner.
    const QString overlay = QStringLiteral("QPushButton { padding: 0; min-height: 0; border: none; color: white;"
                                           " background: rgba(0, 0, 0, 70); font-weight: bold; }"
                                           " QPushButton:hover { background: rgba(0, 0, 0, 120); }");
    // The same flat, half-transparent style is used for both arrows so they sit over the banner
    // picture.
    ui->btnPrvImg->setStyleSheet(overlay);
    ui->btnNextImg->setStyleSheet(overlay);
    connect(ui->btnPrvImg, &QPushButton::clicked, this, &TFrmMain::btnPrvImgClick);
    connect(ui->btnNextImg, &QPushButton::clicked, this, &TFrmMain::btnNextImgClick);

    connect(ui->btn1, &QPushButton::clicked, this, &TFrmMain::btn1Click);
    connect(ui->btn2, &QPushButton::clicked, this, &TFrmMain::btn2Click);
    connect(ui->btn3, &QPushButton::clicked, this, &TFrmMain::btn3Click);
    connect(ui->btn4, &QPushButton::clicked, this, &TFrmMain::btn4Click);
    connect(ui->btn5, &QPushButton::clicked, this, &TFrmMain::btn5Click);
    connect(ui->btn6, &QPushButton::clicked, this, &TFrmMain::btn6Click);
    connect(ui->BtnSubject, &QPushButton::clicked, this, &TFrmMain::BtnSubjectClick);
    connect(ui->Lv1, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::Lv1DblClick);
    connect(ui->Lv2, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::Lv2DblClick);
    connect(ui->Lv3, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::Lv3DblClick);
    connect(ui->Lv4, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::Lv4DblClick);
    connect(ui->Lv5, &QTreeWidget::itemDoubleClicked, this, &TFrmMain::Lv5DblClick);
    connect(ui->Lv4, &QTreeWidget::customContextMenuRequested, this, &TFrmMain::Lv4ContextPopup);
    connect(ui->BtnCollectPractice, &QPushButton::clicked, this, &TFrmMain::BtnCollectPracticeClick);
    connect(ui->BtnWrongPractice, &QPushButton::clicked, this, &TFrmMain::BtnWrongPracticeClick);
    connect(ui->BtnReviewPractice, &QPushButton::clicked, this, &TFrmMain::BtnReviewPracticeClick);
    connect(ui->BtnCancelCollect, &QPushButton::clicked, this, &TFrmMain::BtnCancelCollectClick);
    connect(ui->MnDeleteExam, &QAction::triggered, this, &TFrmMain::MnDeleteExamClick);
    ui->Lv1->setColumnWidth(0, 560);
    ui->Lv2->setColumnWidth(0, 360);
    ui->Lv3->setColumnWidth(0, 60);
    ui->Lv3->setColumnWidth(1, 100);
    ui->Lv3->setColumnWidth(2, 460);
    // Sorted by the key each row keeps (numbers and days), not by its text.
    ui->Lv3->setSortingEnabled(true);
    // Column 0 is keyed by the row number, so the initial order is the order the query returned.
    ui->Lv3->sortByColumn(0, Qt::AscendingOrder);
    // The records page says how it is used.
    ui->Lv4->setToolTip(QStringLiteral("回车或双击：继续未完成的练习，或查看已交卷的试卷；Delete：删除"));
    ui->Lv4->setColumnWidth(0, 60);
    ui->Lv4->setColumnWidth(1, 260);
    ui->Lv4->setColumnWidth(2, 140);
    ui->Lv5->setColumnWidth(0, 60);
    ui->Lv5->setColumnWidth(1, 460);
    // The filter lets eventFilter see Enter and Delete before the lists handle them.
    for (QTreeWidget* list : {ui->Lv1, ui->Lv2, ui->Lv3, ui->Lv4, ui->Lv5})
        list->installEventFilter(this);
    // activated is emitted only for a user's choice, so setting the index from code never saves a
    // skin.
    connect(CboxSkin, &QComboBox::activated, this, &TFrmMain::CboxSkinChange);
    FormCreate();
}

TFrmMain::~TFrmMain() = default;

void TFrmMain::FormCreate()
{
    {
        // The blocker keeps the initial selection from reaching any handler. SkinIndex is 1-based,
        // so a SkinIndex of 3 selects the third name.
        const QSignalBlocker block(CboxSkin);
        CboxSkin->setCurrentIndex(Dm->SkinIndex - 1);
    }
    LoadShippedPicture(ui->Image1, QStringLiteral("Images/Logo/logoEx.png"), QStringLiteral("Images/Logo/logoExDesc.png"));
    LoadShippedPicture(ui->Image3, QStringLiteral("Images/Logo/WxMPQREx.jpg"), QStringLiteral("Images/Logo/WxMPQRExDesc.jpg"));
    // With the tab bar gone, pages change only through SelectPage and the side buttons.
    ui->PGMain->tabBar()->hide();
    BannerUrls.clear();
    ui->btn1->setChecked(true);
    ui->PGMain->setCurrentIndex(0);
    LBUserTel->setText(QStringLiteral("欢迎您，") + Dm->UserTelNo);
    // The saved subject must be read before the title and the first list, which both use it.
    Settings::ReadSubject(&Dm->SubjectID, &Dm->SubjectName);
    setSubjectTitle();
    FillPaperList(1);
    updateReviewDue();
    KeepInWorkArea(this);
    // Starts the one-shot banner load.
    tmr1->start();
}

void TFrmMain::setSubjectTitle()
{
    // The title line shows the subject, shortened to the button when it is long;
    // measured in the font the skin gives the button, not the unstyled one.
    QPushButton* button = ui->BtnSubject;
    // Polishing applies the skin's style sheet first, so the font and padding used for measuring
    // are the ones that will be drawn.
    button->ensurePolished();
    QStyleOptionButton option;
    option.initFrom(button);
    // Before layout the button may still be narrower than its minimum, so the larger of the two
    // widths is used.
    option.rect = QRect(0, 0, std::max(button->width(), button->minimumWidth()), button->height());
    // For example, a contents rectangle 120 pixels wide leaves 116 pixels, and a longer name is
    // cut to fit with a trailing ellipsis.
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width() - 4;
    const QString title = button->fontMetrics().elidedText(Dm->SubjectName, Qt::ElideRight, room);
    // When the room is too small, elidedText can come back empty, and the full name is shown
    // instead. The label is two lines: the switch caption, then the subject.
    ui->BtnSubject->setText(QStringLiteral("切换科目\n") + (title.isEmpty() ? Dm->SubjectName : title));
    ui->BtnSubject->setToolTip(Dm->SubjectName);
}

int TFrmMain::CurrentPage() const
{
    // Pages are 1-based here, the same numbering FillPaperList and SelectPage use.
    return ui->PGMain->currentIndex() + 1;
}

// Kinds 3 to 6 go to their own fill methods and unknown kinds do nothing. Only the two paper lists
// (1 topic, 2 mock) are filled here, one row per paper of the current subject.
void TFrmMain::FillPaperList(int kind)
{
    switch (kind) {
    case 3:
        fillCollects();
        return;
    case 4:
        fillExams();
        return;
    case 5:
        fillVideos();
        return;
    case 6:
        fillStats();
        return;
    case 1:
    case 2:
        break;
    default:
        return;
    }
    QTreeWidget* list = kind == 1 ? ui->Lv1 : ui->Lv2;
    list->clear();
    TQuery q;
    // On a failed query the list stays empty, since it was already cleared.
    if (!Dm->OpenQuery(q, SqlText::Build(kind == 1 ? SqlText::TopicPapers : SqlText::MockPapers, {{u"SubjectID", Dm->SubjectID}})))
        return;
    // Both icons are painted once, on the first call, and reused afterwards.
    static const QIcon topic = paperIcon(false);
    static const QIcon mock = paperIcon(true);
    for (q.First(); !q.Eof(); q.Next()) {
        auto* item = new QTreeWidgetItem(list);
        bool ok = false;
        const QString name = q.AsString(QStringLiteral("F_PAPER_NAME"), &ok);
        item->setText(0, ok ? name : QString());
        const QString count = q.AsString(QStringLiteral("F_QUESTION_COUNT"), &ok);
        item->setText(1, ok ? count : QString());
        const QString id = q.AsString(QStringLiteral("F_PAPER_ID"), &ok);
        // The ID is stored as text. A missing ID becomes "-1" for topic papers or an empty string
        // for mock papers, which later reads back as -1 or 0 in the paper-state lookup.
        item->setData(0, PaperIdRole, ok ? id : (kind == 1 ? QStringLiteral("-1") : QString()));
        item->setIcon(0, kind == 1 ? topic : mock);
        // Only mock papers fill score, pass score and time; the time gets a minutes suffix and
        // stays blank when unknown.
        if (kind == 2) {
            item->setText(2, q.AsString(QStringLiteral("F_PAPER_SCORE")));
            item->setText(3, q.AsString(QStringLiteral("F_PASS_SCORE")));
            const QString minutes = q.AsString(QStringLiteral("F_EXAM_TIME"));
            item->setText(4, minutes.isEmpty() ? QString() : minutes + QStringLiteral("分钟"));
        }
        // What the candidate needs to continue an exam of the paper as the
        // records page does.
        item->setData(0, CaptionRole,
                      ExamLogic::ExamCaption(Dm->SubjectName, name, q.AsString(QStringLiteral("F_PAPER_SCORE")),
                                             q.AsString(QStringLiteral("F_PASS_SCORE")), q.AsInteger(QStringLiteral("F_QUESTION_COUNT")),
                                             q.AsString(QStringLiteral("F_EXAM_TIME"))));
    }
    // The state text goes after the data columns: column 2 for topic papers, column 5 for mock
    // papers.
    showPaperStates(list, kind == 1 ? 2 : 5);
}

// Rebuilds m_paperStates, keyed by paper ID, from one query, then writes each row's state text.
// openPaper reads the same map, so it must match the list shown.
void TFrmMain::showPaperStates(QTreeWidget* list, int column)
{
    // One statement for the whole list: the user's exams of the subject's papers.
    m_paperStates.clear();
    TQuery q;
    // The query is skipped for an empty list; the map is still cleared, and the loop below has no
    // rows to visit.
    if (list->topLevelItemCount() > 0 && Dm->OpenQuery(q, SqlText::Build(SqlText::PaperStates, {{u"UserID", Dm->UserID}, {u"SubjectID", Dm->SubjectID}}))) {
        for (q.First(); !q.Eof(); q.Next()) {
            PageLogic::TPaperState& state = m_paperStates[q.AsInteger(QStringLiteral("F_PAPER_ID"))];
            // A non-empty total score marks a submitted exam. The best score is the maximum seen,
            // so scores of 60, 85 and 72 give 85.
            if (!q.AsString(QStringLiteral("F_TOTAL_SCORE")).isEmpty()) {
                const double score = q.AsFloat(QStringLiteral("F_TOTAL_SCORE"));
                if (!state.Best || score > *state.Best)
                    state.Best = score;
                state.PaperScore = q.AsFloat(QStringLiteral("F_PAPER_SCORE"));
            } else if (state.OpenExamID == 0) { // the newest unfinished one
                state.OpenExamID = q.AsInteger(QStringLiteral("F_EXAM_ID"));
                state.OpenAnswered = q.AsInteger(QStringLiteral("F_ANSWERED_COUNT"));
                state.OpenUsedSeconds = q.AsInteger(QStringLiteral("F_USED_SECONDS"));
                // Minutes become seconds, so 90 gives a limit of 5400.
                state.OpenLimitSeconds = q.AsInteger(QStringLiteral("F_EXAM_TIME")) * 60;
            }
        }
    }
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        // A paper with no exams gets a default-constructed state from value().
        item->setText(column, PageLogic::PaperStateText(m_paperStates.value(item->data(0, PaperIdRole).toString().toInt())));
    }
}

void TFrmMain::storeSubject()
{
    // Nothing is saved while no subject is chosen.
    if (Dm->SubjectID == -1)
        return;
    QString error;
    if (!Settings::WriteSubject(Dm->SubjectID, Dm->SubjectName, &error))
        TBsDlg::Warning(this, kInfoTitle, error);
}

// Pages outside 1 to 6 are ignored. When no subject is set, the page still switches, and the user
// is then asked to choose a subject before anything is filled.
void TFrmMain::SelectPage(int page)
{
    QPushButton* buttons[6] = {ui->btn1, ui->btn2, ui->btn3, ui->btn4, ui->btn5, ui->btn6};
    if (page < 1 || page > 6)
        return;
    buttons[page - 1]->setChecked(true);
    ui->PGMain->setCurrentIndex(page - 1);
    if (Dm->SubjectID != -1)
        return;
    TBsDlg::Information(this, kInfoTitle, QStringLiteral("您好，您未选择科目，请先选择科目！"));
    {
        // The scope destroys the dialog before the title and settings are updated. If the user
        // closes it without choosing, the ID stays -1: storeSubject then does nothing and the
        // count is hidden.
        TFrmChangeSubject subject(this);
        ShowModal(&subject);
    }
    setSubjectTitle();
    storeSubject();
    updateReviewDue();
}

void TFrmMain::btnClick(int n)
{
    // Selecting first means a missing subject is chosen before the page is filled.
    SelectPage(n);
    FillPaperList(n);
}

void TFrmMain::BtnSubjectClick()
{
    {
        TFrmChangeSubject subject(this);
        ShowModal(&subject);
    }
    setSubjectTitle();
    storeSubject();
    // The current page is refilled for the new subject.
    FillPaperList(CurrentPage());
    // Page 3's fill already shows the due count when it could read the review states, so the
    // separate count query is skipped there.
    if (CurrentPage() != 3)
        updateReviewDue();
}

// Opens the selected paper. When an unfinished attempt exists, the candidate picks continue (0),
// start over (1), or cancel or close (anything else). Only start over falls through to a new exam.
void TFrmMain::openPaper(QTreeWidget* list)
{
    if (list->topLevelItemCount() == 0 || list->selectedItems().isEmpty())
        return;
    const QTreeWidgetItem* item = list->selectedItems().first();
    const int paperId = item->data(0, PaperIdRole).toString().toInt();
    const PageLogic::TPaperState state = m_paperStates.value(paperId);
    if (state.OpenExamID > 0) {
        // An unfinished attempt is continued unless the candidate starts anew.
        const int choice = TBsDlg::Choose(this, QStringLiteral("提示信息"), PageLogic::ContinueQuestion(state),
                                          {QStringLiteral("继续"), QStringLiteral("重新开始"), QStringLiteral("取消")});
        if (choice == 0) {
            // Continuing reuses the caption and time limit stored on the row, and refreshes the
            // states because the attempt may now be submitted.
            openExam(state.OpenExamID, item->data(0, CaptionRole).toString(), item->text(0), state.OpenLimitSeconds);
            showPaperStates(list, list == ui->Lv1 ? 2 : 5);
            return;
        }
        if (choice != 1)
            return;
    }
    bool examMode = false;
    // Topic papers always start in practice mode; only mock papers ask which mode to use.
    if (list == ui->Lv2 && !chooseExamMode(&examMode))
        return;
    TFrmExam exam(this);
    exam.PaperID = paperId;
    // PaperID must be set before StartExam.
    exam.StartExam(examMode);
    ShowModal(&exam);
    // The states are refreshed so the list shows the new attempt or score.
    showPaperStates(list, list == ui->Lv1 ? 2 : 5);
    updateReviewDue(); // its answers may have put questions into the book
}

// The button order follows the last saved choice. The answer is mapped back by comparing the
// button text, not its position, so either order works. For example, if the last choice was exam
// mode, the buttons are exam, practice, cancel, and choice 1 gives practice (false). Cancel, or a
// negative result, returns false and leaves *examMode untouched. A failed save is only logged, and
// the exam still starts.
bool TFrmMain::chooseExamMode(bool* examMode)
{
    // The way this candidate chose last time comes first, as the default.
    const QString exam = QStringLiteral("考试模式");
    const QString practice = QStringLiteral("练习模式");
    const bool last = Settings::ReadExamMode(Dm->UserID);
    const QStringList buttons = last ? QStringList{exam, practice, QStringLiteral("取消")}
                                     : QStringList{practice, exam, QStringLiteral("取消")};
    const int choice = TBsDlg::Choose(this, QStringLiteral("模拟考试"), PageLogic::ExamModeQuestion(), buttons);
    if (choice < 0 || choice >= 2)
        return false;
    *examMode = buttons.at(choice) == exam;
    QString error;
    if (!Settings::WriteExamMode(Dm->UserID, *examMode, &error))
        qWarning("choice of exam conditions not kept: %s", qPrintable(error));
    return true;
}

void TFrmMain::Lv1DblClick() { openPaper(ui->Lv1); }
void TFrmMain::Lv2DblClick() { openPaper(ui->Lv2); }

void TFrmMain::fillCollects()
{
    // Sorting is off while rows are added, so they stay in query order and match their numbers.
    // Every exit path turns it back on.
    ui->Lv3->setSortingEnabled(false);
    ui->Lv3->clear();
    TQuery q;
    if (!Dm->OpenQuery(q, SqlText::Build(SqlText::UserCollects, {{u"SubjectID", Dm->SubjectID}, {u"UserID", Dm->UserID}}))) {
        ui->Lv3->setSortingEnabled(true);
        return;
    }
    // The review state of each collected question that is in the book (or was).
    QHash<int, ReviewBook::State> states;
    QVector<ReviewBook::State> read;
    // When the states cannot be read, the map stays empty: columns 4 and 5 stay blank and the due
    // count is left as it was.
    const bool haveStates = ReviewBook::States(Dm->UserID, Dm->SubjectID, &read);
    for (const ReviewBook::State& state : std::as_const(read))
        states.insert(state.QuestionID, state);
    const QDate today = ReviewBook::Today();
    int n = 1;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        auto* item = new TSortItem(ui->Lv3);
        const QString stem = q.AsString(QStringLiteral("F_QUESTION_TITLE"));
        const int question = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
        item->setText(0, QString::number(n));
        // The row number is also the column 0 key, so that column sorts 2 before 10.
        item->setData(0, TSortItem::SortRole, n);
        item->setText(1, PageLogic::QuestionTypeText(q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"))));
        item->setText(2, PageLogic::OneLine(stem, kStemChars));
        item->setToolTip(2, stem);
        item->setText(3, q.AsString(QStringLiteral("F_PAPER_NAME")));
        item->setData(0, QuestionIdRole, question);
        // Questions with no review state get no text or key in columns 4 and 5, so they sort after
        // the keyed rows.
        const auto state = states.constFind(question);
        if (state == states.constEnd())
            continue;
        // Due days sort by day; questions that left the book after every due one.
        if (state->InBook()) {
            item->setText(4, state->Due <= today ? QStringLiteral("今天") : state->Due.toString(QStringLiteral("yyyy-MM-dd")));
            // Overdue days are clamped to today. A question due two days ago and one due today
            // share the same key and both read as today.
            item->setData(4, TSortItem::SortRole, double(std::max(state->Due, today).toJulianDay()));
        } else {
            item->setText(4, QStringLiteral("已掌握"));
            // 1e9 is far above any Julian day number now in use (about 2.46 million), so mastered
            // questions sort after every due one.
            item->setData(4, TSortItem::SortRole, 1e9);
        }
        const double recall = ReviewBook::Recall(*state, today);
        // A recall of 0.734 shows as 73%; the unrounded value is kept as the sort key.
        item->setText(5, QStringLiteral("%1%").arg(qRound(recall * 100)));
        item->setData(5, TSortItem::SortRole, recall);
    }
    ui->Lv3->setSortingEnabled(true);
    if (haveStates)
        showReviewDue(ReviewBook::CountDue(read, today));
}

void TFrmMain::updateReviewDue()
{
    int count = 0;
    // -1 means "no count", either because no subject is chosen or because the count could not be
    // read; it hides both labels.
    if (Dm->SubjectID == -1 || !ReviewBook::DueCount(Dm->UserID, Dm->SubjectID, &count))
        count = -1;
    showReviewDue(count);
}

void TFrmMain::showReviewDue(int count)
{
    // The page label and the status-bar label always show the same text; an empty text hides both.
    const QString text = count < 0 ? QString() : QStringLiteral("今日待复习 %1 题").arg(count);
    for (QLabel* label : {ui->LBReviewDue, LBReviewDueStatus}) {
        label->setText(text);
        label->setVisible(!text.isEmpty());
    }
}

// Lists every exam of the user in the current subject. Each row stores what Lv4DblClick needs to
// reopen the exam: the exam ID, the caption and the time limit.
void TFrmMain::fillExams()
{
    ui->Lv4->clear();
    TQuery q;
    if (!Dm->OpenQuery(q, SqlText::Build(SqlText::UserExams, {{u"UserID", Dm->UserID}, {u"SubjectID", Dm->SubjectID}})))
        return;
    int n = 1;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        const int kind = q.AsInteger(QStringLiteral("F_EXAM_KIND"));
        const QString paperName = q.AsString(QStringLiteral("F_PAPER_NAME"));
        // An empty total score marks an exam that was never submitted.
        const bool submitted = !q.AsString(QStringLiteral("F_TOTAL_SCORE")).isEmpty();
        const double score = q.AsFloat(QStringLiteral("F_TOTAL_SCORE"));
        const double fullScore = q.AsFloat(QStringLiteral("F_PAPER_SCORE"));
        const int count = q.AsInteger(QStringLiteral("F_QUESTION_COUNT"));
        auto* item = new QTreeWidgetItem(ui->Lv4);
        item->setText(0, QString::number(n));
        item->setText(1, PageLogic::ExamName(kind, paperName, q.AsInteger(QStringLiteral("F_EXAM_MODE")) == 1));
        item->setText(2, PageLogic::StartTimeText(q.AsString(QStringLiteral("F_START_TIME"))));
        item->setText(3, PageLogic::UsedTimeText(q.AsString(QStringLiteral("F_USED_SECONDS"))));
        item->setText(4, PageLogic::ScoreText(submitted, score, fullScore, q.AsInteger(QStringLiteral("F_ANSWERED_COUNT")), count));
        // Only paper exams with a stated pass score get a pass mark; practice exams are judged
        // without one.
        std::optional<double> passScore;
        if (kind == PageLogic::PaperExam && !q.AsString(QStringLiteral("F_PASS_SCORE")).isEmpty())
            passScore = q.AsFloat(QStringLiteral("F_PASS_SCORE"));
        item->setText(5, PageLogic::StatusText(submitted, score, passScore));
        item->setData(0, ExamIdRole, q.AsInteger(QStringLiteral("F_EXAM_ID")));
        // What the exam window needs to open the exam again as it was started.
        if (kind == PageLogic::PaperExam) {
            item->setData(0, CaptionRole, ExamLogic::ExamCaption(Dm->SubjectName, paperName, q.AsString(QStringLiteral("F_PAPER_SCORE")),
                                                                 q.AsString(QStringLiteral("F_PASS_SCORE")), count,
                                                                 q.AsString(QStringLiteral("F_EXAM_TIME"))));
            // Paper exams keep their limit in seconds; practice exams store 0.
            item->setData(0, LimitRole, q.AsInteger(QStringLiteral("F_EXAM_TIME")) * 60);
        } else {
            item->setData(0, CaptionRole, PageLogic::PracticeCaption(Dm->SubjectName, kind, count));
            item->setData(0, LimitRole, 0);
        }
    }
}

void TFrmMain::fillVideos()
{
    ui->Lv5->clear();
    TQuery q;
    if (!Dm->OpenQuery(q, SqlText::Build(SqlText::VideoCourses, {{u"SubjectID", Dm->SubjectID}})))
        return;
    int n = 1;
    for (q.First(); !q.Eof(); q.Next(), ++n) {
        auto* item = new QTreeWidgetItem(ui->Lv5);
        item->setText(0, QString::number(n));
        item->setText(1, q.AsString(QStringLiteral("F_VIDEO_NAME")));
        item->setText(2, PageLogic::VideoLengthText(q.AsString(QStringLiteral("F_VIDEO_SECONDS")), q.AsString(QStringLiteral("F_VIDEO_MINUTES"))));
        // The video file is kept on the row for Lv5DblClick.
        item->setData(0, VideoFileRole, q.AsString(QStringLiteral("F_VIDEO_FILE")));
    }
}

// The window is destroyed when this method returns. The due count is refreshed only if the exam
// could actually be opened.
void TFrmMain::openExam(int examId, const QString& caption, const QString& name, int limitSeconds)
{
    TFrmExam exam(this);
    // An exam whose rows cannot be read is not shown at all.
    if (!exam.OpenExistingExam(examId, caption, name, limitSeconds))
        return;
    ShowModal(&exam);
    updateReviewDue(); // its answers may have put questions into the book
}

void TFrmMain::Lv3DblClick()
{
    const QTreeWidgetItem* item = selectedRow(ui->Lv3);
    if (!item)
        return;
    TFrmExplan explain(this);
    // QuestionID must be set before LoadExplanation reads it.
    explain.QuestionID = item->data(0, QuestionIdRole).toInt();
    explain.LoadExplanation();
    ShowModal(&explain);
}

// Runs one of three procedures that build a practice exam; any kind other than collect or review
// builds the wrong-answer exam. Zero rows means there is nothing to practise, exactly one row
// gives the new exam to open, and any other count is dropped without a message.
void TFrmMain::startPractice(int kind)
{
    TQuery q;
    const SqlText::Slots args = {{u"SubjectID", Dm->SubjectID}, {u"UserID", Dm->UserID}};
    const char16_t* procedure = kind == PageLogic::CollectPractice ? SqlText::CreateCollectExam
                                : kind == PageLogic::ReviewPractice ? SqlText::CreateReviewExam
                                                                    : SqlText::CreateWrongExam;
    if (!Dm->OpenQuery(q, SqlText::Build(procedure, args)))
        return;
    // An empty review names the next due date when one is known. It also refreshes the count,
    // which may be stale.
    if (q.RecordCount() == 0 && kind == PageLogic::ReviewPractice) {
        QDate next;
        QString text = QStringLiteral("今天没有需要复习的试题！");
        if (ReviewBook::NextDue(Dm->UserID, Dm->SubjectID, &next) && next.isValid())
            text += QStringLiteral("下次复习日期：") + next.toString(QStringLiteral("yyyy-MM-dd"));
        TBsDlg::Information(this, kInfoTitle, text);
        updateReviewDue();
        return;
    }
    if (q.RecordCount() == 0) {
        TBsDlg::Information(this, kInfoTitle, kind == PageLogic::CollectPractice ? QStringLiteral("您还没有收藏的试题！")
                                                                                 : QStringLiteral("您还没有做错的试题！"));
        return;
    }
    if (q.RecordCount() != 1)
        return;
    openExam(q.AsInteger(QStringLiteral("F_EXAM_ID")),
             PageLogic::PracticeCaption(Dm->SubjectName, kind, q.AsInteger(QStringLiteral("F_QUESTION_COUNT"))),
             PageLogic::ExamName(kind, QString()), 0);
    // Practice can change collects, records and review state, so the current page is refilled.
    // Page 3 skips the separate count query, as in BtnSubjectClick.
    FillPaperList(CurrentPage());
    if (CurrentPage() != 3)
        updateReviewDue();
}

// The statistics page is made, and its charts plugin loaded, when it is first filled.
void TFrmMain::fillStats()
{
    // The page is parented to TabSheet6 and added to its layout once; later calls only refresh it.
    if (!m_stats) {
        m_stats = new TStatsPage(ui->TabSheet6);
        ui->TabSheet6->layout()->addWidget(m_stats);
        // Exams opened from the statistics page go through openExam with no time limit.
        m_stats->OpenPractice = [this](int examId, const QString& caption, const QString& name) { openExam(examId, caption, name, 0); };
    }
    m_stats->Refresh();
}

void TFrmMain::BtnCollectPracticeClick() { startPractice(PageLogic::CollectPractice); }
void TFrmMain::BtnWrongPracticeClick() { startPractice(PageLogic::WrongPractice); }
void TFrmMain::BtnReviewPracticeClick() { startPractice(PageLogic::ReviewPractice); }

// Removes the selected question from the user's collection, reports the result, and refills page 3
// only on success.
void TFrmMain::BtnCancelCollectClick()
{
    const QTreeWidgetItem* item = selectedRow(ui->Lv3);
    if (!item)
        return;
    TQuery q;
    if (!Dm->ExecQuery(q, SqlText::Build(SqlText::CollectDelete, {{u"SubjectID", Dm->SubjectID},
                                                                  {u"QuestionID", item->data(0, QuestionIdRole).toInt()},
                                                                  {u"UserID", Dm->UserID}}))) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("取消收藏失败！"));
        return;
    }
    TBsDlg::Information(this, kInfoTitle, QStringLiteral("取消收藏成功！"));
    FillPaperList(3);
}

// Reopens the selected record with the caption, name and limit stored by fillExams. Page 4 is
// refilled afterwards so its score and status are current.
void TFrmMain::Lv4DblClick()
{
    const QTreeWidgetItem* item = selectedRow(ui->Lv4);
    if (!item)
        return;
    openExam(item->data(0, ExamIdRole).toInt(), item->data(0, CaptionRole).toString(), item->text(1), item->data(0, LimitRole).toInt());
    FillPaperList(4);
}

void TFrmMain::Lv4ContextPopup(const QPoint& pos)
{
    // The menu appears only over a row; its action works on the selected row through
    // MnDeleteExamClick.
    if (!ui->Lv4->itemAt(pos))
        return;
    QMenu menu(this);
    menu.addAction(ui->MnDeleteExam);
    menu.exec(ui->Lv4->viewport()->mapToGlobal(pos));
}

void TFrmMain::MnDeleteExamClick()
{
    const QTreeWidgetItem* item = selectedRow(ui->Lv4);
    // Nothing is deleted without a selected row and the user's confirmation.
    if (!item || !TBsDlg::Question(this, kInfoTitle, QStringLiteral("确定要删除这条考试记录吗？")))
        return;
    TQuery q;
    // The delete is keyed by both the exam ID and the user ID.
    if (!Dm->ExecQuery(q, SqlText::Build(SqlText::DeleteExam, {{u"ExamID", item->data(0, ExamIdRole).toInt()}, {u"UserID", Dm->UserID}}))) {
        TBsDlg::Warning(this, kInfoTitle, QStringLiteral("删除记录失败！"));
        return;
    }
    FillPaperList(4);
}

void TFrmMain::Lv5DblClick()
{
    const QTreeWidgetItem* item = selectedRow(ui->Lv5);
    if (!item)
        return;
    TFrmVideo player(this);
    player.setWindowTitle(item->text(1));
    player.OpenVideo(item->data(0, VideoFileRole).toString());
    ShowModal(&player);
}

// The combo index is 0-based and skins are 1-based, so index 2 selects skin 3. A failed save only
// warns; the skin stays applied for this session.
void TFrmMain::CboxSkinChange(int index)
{
    Dm->SkinIndex = index + 1;
    Dm->ChangeSkin(Dm->SkinIndex);
    QString error;
    if (!Settings::WriteSkin(Dm->SkinIndex, &error))
        TBsDlg::Warning(this, kInfoTitle, error);
}

// Returning true consumes the key, so the list does not also act on it. All other events go to the
// base class.
bool TFrmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // Enter acts as a double-click; Delete removes an exam record.
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && (watched == ui->Lv1 || watched == ui->Lv2)) {
            openPaper(static_cast<QTreeWidget*>(watched));
            return true;
        }
        if (enter && watched == ui->Lv3) {
            Lv3DblClick();
            return true;
        }
        if (enter && watched == ui->Lv4) {
            Lv4DblClick();
            return true;
        }
        if (enter && watched == ui->Lv5) {
            Lv5DblClick();
            return true;
        }
        if (key == Qt::Key_Delete && watched == ui->Lv4) {
            MnDeleteExamClick();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TFrmMain::BannerFile(int n)
{
    // Banners are numbered from 1, giving RollImg1.jpg, RollImg2.jpg and so on under the program
    // folder.
    return ProgramFolder() + QStringLiteral("Images/RollImg%1.jpg").arg(n);
}

bool TFrmMain::showBanner(int n)
{
    QPixmap pixmap;
    // On failure the picture already shown stays in place.
    if (!QFileInfo::exists(BannerFile(n)) || !pixmap.load(BannerFile(n)))
        return false;
    ui->ImageRollImg->setPixmap(pixmap);
    return true;
}

void TFrmMain::tmr1Timer()
{
    // Runs once: whatever happens, the load is not repeated.
    tmr1->stop();
    TQuery q;
    if (!Dm->OpenQuery(q, QString::fromUtf16(SqlText::Banners)))
        return;
    int n = 0;
    // Rows are written to numbered files in order. The first unreadable row or failed write stops
    // the loop, so BannerUrls[i] always belongs to file i + 1.
    for (q.First(); !q.Eof(); q.Next()) {
        bool ok = false;
        const QByteArray data = q.AsBytes(QStringLiteral("F_IMG_DATA"), &ok);
        const QString url = q.AsString(QStringLiteral("F_INFO_URL"));
        if (!ok || data.isEmpty())
            break;
        // Only a banner whose file is fully written counts.
        if (!WriteFileAtomically(BannerFile(n + 1), data))
            break;
        BannerUrls << url;
        ++n;
    }
    // With nothing written, no rotation starts and the banner is left unchanged.
    if (BannerUrls.isEmpty())
        return;
    tmr2->start();
    BannerIndex = 1;
    showBanner(1);
    // The arrows are shown only when there are at least two banners to move between.
    if (BannerUrls.size() >= 2) {
        ui->btnPrvImg->show();
        ui->btnNextImg->show();
    }
}

void TFrmMain::tmr2Timer()
{
    if (BannerUrls.isEmpty())
        return;
    // The index wraps, so with 3 banners 3 goes back to 1.
    BannerIndex = BannerIndex >= BannerUrls.size() ? 1 : BannerIndex + 1;
    showBanner(BannerIndex);
}

void TFrmMain::btnPrvImgClick()
{
    tmr2->stop();
    // The index wraps backwards, so 1 goes to the last banner. Restarting tmr2 begins a fresh
    // five-second interval.
    BannerIndex = BannerIndex <= 1 ? int(BannerUrls.size()) : BannerIndex - 1;
    tmr2->start();
}

void TFrmMain::btnNextImgClick()
{
    tmr2->stop();
    // Stopping and restarting tmr2 also restarts its five-second interval.
    BannerIndex = BannerIndex >= BannerUrls.size() ? 1 : BannerIndex + 1;
    tmr2->start();
}
