// The main window, the subject window and the banner strip through their
// handlers, on a small bank in a temporary program folder.

#include "Gbk.h"
#include "TestHooks.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TestSupport.h"
#include "browse/UnChangeSubject.h"
#include "browse/PageLogic.h"
#include "browse/UnMain.h"
#include "exam/UnExam.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Seeds every test's bank. Levels 1, 2 and 4 carry 1 in their last column and level 3 carries 0,
// which is why the subject window lists only 一级, 二级 and 四级. Subject 13 carries 0 and is left out
// of level 1's list, and subject 31 sits under the hidden level 3. Subject 11 has three type 1
// papers whose index column is 3, 1 and 2, so sorting by index lists paper 6, then 8, then 5. Its
// one type 2 paper is 9, and question 1 is linked to papers 6 and 9 only.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_DICT_LEVEL VALUES (1,'一级',1),(2,'二级',1),(3,'三级',0),(4,'四级',1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1),(12,'一级WPS',1,1),(13,'一级关闭',1,0),(21,'二级MS',2,1),(31,'三级网络',3,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,3,'专题三',20,12,30),(6,11,1,1,'专题一',20,12,30),(8,11,1,2,'专题二',20,12,30),"
                   "(9,11,2,1,'模拟一',100,60.5,90),(10,21,1,1,'二级专题',10,6,20)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES (1,1,'q',2,'a|b','A')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (6,1,1),(9,1,1)"),
};

// Gathers one column's text from each top-level item in list order, so a whole list can be checked
// with one QCOMPARE against a QStringList.
QStringList names(QTreeWidget* list, int column = 0)
{
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(column);
    return out;
}

} // namespace

// Drives the main window, the subject window and the banner strip through their handlers. Each
// test gets a fresh bank and a message box recorder, and modal windows are answered by a hook
// instead of being shown.
class TestMain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStartWithoutSubject();
    void cancelledSubjectPromptsAgain();
    void subjectButtonRewritesAndReloads();
    void paperLists();
    void unreadablePaperId();
    void failingPaperStatement();
    void openingPapers();
    void mockExamConditions_data();
    void mockExamConditions();
    void skinChoice();
    void longSubjectFitsButton();
    void shippedPictures();
    void unwritableSettingsReported();
    void subjectWindow();
    void subjectWindowEdgeCases();
    void subjectWindowKeysAndDoubleClick_data();
    void subjectWindowKeysAndDoubleClick();
    void bannersRotate();
    void bannerButtons();
    void bannerCounts_data();
    void bannerCounts();
    void bannerPartWayFailure();

private:
    std::unique_ptr<TFrmMain> openMain();

    // Rebuilt in init for each test; tests change its schema, make statements fail with
    // FailWhenContains, and read back the statements it ran.
    std::unique_ptr<TBankFixture> m_bank;
    // Catches the message boxes the windows raise, and feeds them the answers queued in Choices,
    // so a test can check each box's title, text and icon without showing it.
    std::unique_ptr<TBoxRecorder> m_boxes;
    // What the modal subject window does: a subject id to confirm, or 0 to cancel.
    int m_confirmSubject = 0;
    // Counts how many subject windows the hook answered, so a test can tell whether a prompt
    // opened the window once or again.
    int m_subjectWindows = 0;
    // The paper id and the exam mode of each exam window the hook was asked to show, in the order
    // they came; the hook only records them and rejects the window.
    QVector<int> m_openedPapers;
    QVector<bool> m_openedModes;
};

// Resets the bank, the box recorder, the user and the hook's answers before each test, so no test
// sees a subject, box or opened paper left by another.
void TestMain::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    // User 1 shows up in the expected statements as F_USER_ID=1, and this telephone number in the
    // welcome label that firstStartWithoutSubject checks.
    Dm->UserID = 1;
    Dm->UserTelNo = QStringLiteral("13800138000");
    m_confirmSubject = 0;
    m_subjectWindows = 0;
    m_openedPapers.clear();
    m_openedModes.clear();
    // Stands in for exec on modal windows. The subject window is worked through its radio buttons,
    // list and buttons as a user would, and an exam window is only recorded and rejected.
    TestHooks::ModalWindow.Set([this](QDialog* dialog) {
        if (auto* subject = qobject_cast<TFrmChangeSubject*>(dialog)) {
            ++m_subjectWindows;
            auto* list = subject->findChild<QListWidget*>(QStringLiteral("ListSubject"));
            // Look through the levels, as a user would, for the subject to confirm.
            for (QRadioButton* level : subject->findChildren<QRadioButton*>()) {
                // A zero id means cancel, so the loop stops before any level is clicked and the
                // window is closed as it opened.
                if (!m_confirmSubject)
                    break;
                level->click();
                for (int i = 0; i < list->count(); ++i) {
                    if (list->item(i)->data(TFrmChangeSubject::SubjectIdRole).toInt() == m_confirmSubject) {
                        list->setCurrentRow(i);
                        subject->btnOkClick();
                        return int(QDialog::Accepted);
                    }
                }
            }
            // Reached when no level lists the wanted subject, or when cancel was asked for; the
            // window is closed and reported as rejected.
            subject->btnCloseClick();
            return int(QDialog::Rejected);
        }
        if (auto* exam = qobject_cast<TFrmExam*>(dialog)) {
            m_openedPapers << exam->PaperID;
            m_openedModes << exam->Session().ExamMode();
        }
        // Any other modal window, the exam window included, is rejected without running, so the
        // test goes on at once.
        return int(QDialog::Rejected);
    });
}

// Clears the hook, so a later test's dialogs are not answered by a lambda that captures this
// test's state. Clears the style sheet a skin test may have put on the whole application.
void TestMain::cleanup()
{
    TestHooks::ModalWindow.Set({});
    // A skin applies a style sheet to the whole application, which would otherwise carry into the
    // next test's fonts and sizes.
    qApp->setStyleSheet(QString());
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmMain> TestMain::openMain()
{
    return std::make_unique<TFrmMain>();
}

// Without a subject file the window opens on page 1 and lists papers for subject -1. Asking for
// page 2 shows a box, opens the subject window, and then saves and lists the chosen subject.
void TestMain::firstStartWithoutSubject()
{
    auto w = openMain();
    QCOMPARE(w->windowTitle(), QStringLiteral("砚桥题库V1.0.0.1"));
    QCOMPARE(get<QPushButton>(w.get(), "BtnSubject")->text().section(QLatin1Char('\n'), 1), QStringLiteral("未选择科目"));
    QCOMPARE(get<QLabel>(w.get(), "LBUserTel")->text(), QStringLiteral("欢迎您，13800138000"));
    QVERIFY(m_boxes->Boxes.isEmpty());
    // The only statement at opening: with no subject chosen the list is asked for subject -1, so
    // it comes back empty.
    QCOMPARE(m_bank->Statements, (QStringList{"SELECT * FROM V_SUBJECT_PAPER WHERE F_SUBJECT_ID=-1 AND F_PAPER_TYPE_ID=1 ORDER BY F_PAPER_INDEX"}));
    QVERIFY(get<QPushButton>(w.get(), "btn1")->isChecked());

    m_confirmSubject = 11;
    get<QPushButton>(w.get(), "btn2")->click();
    // The hint box comes before the subject window; the hook then confirms subject 11.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("您好，您未选择科目，请先选择科目！"), TBsDlg::Icon::Information}}));
    QCOMPARE(m_subjectWindows, 1);
    QCOMPARE(Dm->SubjectID, 11);
    QCOMPARE(get<QTabWidget>(w.get(), "PGMain")->currentIndex(), 1);
    QVERIFY(get<QPushButton>(w.get(), "btn2")->isChecked());
    QVERIFY(!get<QPushButton>(w.get(), "btn1")->isChecked());
    // Paper 9 is subject 11's only type 2 paper in the bank, so the mock exam page lists only 模拟一.
    QCOMPARE(names(get<QTreeWidget>(w.get(), "Lv2")), QStringList{QStringLiteral("模拟一")});
    QCOMPARE(get<QPushButton>(w.get(), "BtnSubject")->text().section(QLatin1Char('\n'), 1), QStringLiteral("一级MS"));
    int id = 0;
    QString name;
    Settings::ReadSubject(&id, &name);
    QCOMPARE(id, 11);
    QCOMPARE(name, QStringLiteral("一级MS"));
}

// A cancelled subject window leaves no subject and writes no file, yet the page still switches.
// The next page button asks for a subject again and opens a second window.
void TestMain::cancelledSubjectPromptsAgain()
{
    auto w = openMain();
    get<QPushButton>(w.get(), "btn1")->click();
    QCOMPARE(m_boxes->Take().size(), 1);
    QCOMPARE(m_subjectWindows, 1);
    QVERIFY(!QFile::exists(Settings::SubjectFile()));
    QCOMPARE(Dm->SubjectID, -1);
    QCOMPARE(get<QPushButton>(w.get(), "BtnSubject")->text().section(QLatin1Char('\n'), 1), QStringLiteral("未选择科目"));
    // Page 3 prompts just as page 1 did, which shows the cancel kept no subject.
    get<QPushButton>(w.get(), "btn3")->click();
    QCOMPARE(m_boxes->Take().size(), 1);
    QCOMPARE(m_subjectWindows, 2);
    QCOMPARE(get<QTabWidget>(w.get(), "PGMain")->currentIndex(), 2);
}

// The subject button rewrites the subject file and reloads the list even when its window is
// cancelled. Confirming subject 21 reloads page 1 for that subject.
void TestMain::subjectButtonRewritesAndReloads()
{
    QString error;
    QVERIFY(Settings::WriteSubject(11, QStringLiteral("一级MS"), &error));
    auto w = openMain();
    QCOMPARE(names(get<QTreeWidget>(w.get(), "Lv1")), (QStringList{"专题一", "专题二", "专题三"}));
    // The file is deleted first, so its presence after the cancelled window can only come from the
    // button's own write.
    QFile::remove(Settings::SubjectFile());
    m_bank->Statements.clear();
    get<QPushButton>(w.get(), "BtnSubject")->click(); // cancelled
    QCOMPARE(m_subjectWindows, 1);
    // The file holds a [SUBJECT] section with CRLF line ends and the name in GBK bytes, for
    // subject 11 named 一级MS.
    QCOMPARE(ReadBytes(Settings::SubjectFile()), QByteArray("[SUBJECT]\r\nID=11\r\nNAME=") + ToGbk(QStringLiteral("一级MS")) + "\r\n");
    QVERIFY(m_bank->Statements.contains(QStringLiteral("SELECT * FROM V_SUBJECT_PAPER WHERE F_SUBJECT_ID=11 AND F_PAPER_TYPE_ID=1 ORDER BY F_PAPER_INDEX")));
    // Choosing another subject reloads the visible list for it.
    m_confirmSubject = 21;
    // Subject 21's only paper is paper 10, so page 1 then lists 二级专题 alone.
    get<QPushButton>(w.get(), "BtnSubject")->click();
    QCOMPARE(names(get<QTreeWidget>(w.get(), "Lv1")), QStringList{QStringLiteral("二级专题")});
    QVERIFY(m_boxes->Boxes.isEmpty());
}

// Checks the columns of the practice and mock lists against the bank rows, and the statements
// pages 3 to 5 run for subject 11 and user 1.
void TestMain::paperLists()
{
    Dm->SubjectID = 11;
    QString error;
    Settings::WriteSubject(11, QStringLiteral("一级MS"), &error);
    auto w = openMain();
    auto* lv1 = get<QTreeWidget>(w.get(), "Lv1");
    QCOMPARE(names(lv1), (QStringList{"专题一", "专题二", "专题三"}));
    // Paper 6 is the only one of the three linked in T_PAPER_QUESTION, and it is the only row here
    // that shows 1.
    QCOMPARE(names(lv1, 1), (QStringList{"1", "0", "0"}));
    QCOMPARE(lv1->topLevelItem(0)->data(0, TFrmMain::PaperIdRole).toString(), QStringLiteral("6"));
    QCOMPARE(lv1->columnCount(), 3);
    QCOMPARE(names(lv1, 2), (QStringList{"未做", "未做", "未做"}));
    QVERIFY(!lv1->topLevelItem(0)->icon(0).isNull());
    w->btn2Click();
    auto* lv2 = get<QTreeWidget>(w.get(), "Lv2");
    QCOMPARE(lv2->columnCount(), 6);
    QCOMPARE(lv2->topLevelItem(0)->text(5), QStringLiteral("未做"));
    QCOMPARE(lv2->topLevelItem(0)->text(0), QStringLiteral("模拟一"));
    QCOMPARE(lv2->topLevelItem(0)->text(1), QStringLiteral("1"));
    // Paper 9's row (9,11,2,1,'模拟一',100,60.5,90) gives columns 1 to 4 as 1, 100, 60.5 and 90分钟.
    QCOMPARE(lv2->topLevelItem(0)->text(2), QStringLiteral("100"));
    QCOMPARE(lv2->topLevelItem(0)->text(3), QStringLiteral("60.5"));
    QCOMPARE(lv2->topLevelItem(0)->text(4), QStringLiteral("90分钟"));
    QCOMPARE(lv2->topLevelItem(0)->data(0, TFrmMain::PaperIdRole).toString(), QStringLiteral("9"));
    // Pages 3 to 5 list the subject's collected questions, exams and videos:
    // none in this bank.
    m_bank->Statements.clear();
    // Three clicks give the four statements below in this order, and none of them returns a row in
    // this bank.
    w->btn3Click();
    w->btn4Click();
    w->btn5Click();
    QCOMPARE(get<QTabWidget>(w.get(), "PGMain")->currentIndex(), 4);
    QCOMPARE(m_bank->Statements, (QStringList{"SELECT * FROM V_USER_COLLECT WHERE F_SUBJECT_ID=11 AND F_USER_ID=1 ORDER BY F_COLLECT_ID",
                                              "SELECT * FROM T_QUESTION_REVIEW WHERE F_USER_ID=1 AND F_SUBJECT_ID=11",
                                              "SELECT * FROM V_USER_EXAM WHERE F_USER_ID=1 AND F_SUBJECT_ID=11 ORDER BY F_EXAM_ID DESC",
                                              "SELECT * FROM T_VIDEO_COURSE WHERE F_SUBJECT_ID=11 ORDER BY F_VIDEO_INDEX"}));
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv3")->topLevelItemCount(), 0);
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv4")->topLevelItemCount(), 0);
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv5")->topLevelItemCount(), 0);
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv4")->columnCount(), 6);
}

// The view is rebuilt without F_PAPER_ID. Page 1 then stores -1 as the paper id and leaves column
// 1 empty, page 2 stores an empty id, and a double-click opens paper -1.
void TestMain::unreadablePaperId()
{
    m_bank->ChangeSchema({QStringLiteral("DROP VIEW V_SUBJECT_PAPER"),
                          QStringLiteral("CREATE VIEW V_SUBJECT_PAPER AS SELECT F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME FROM T_PAPER")});
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    auto w = openMain();
    auto* lv1 = get<QTreeWidget>(w.get(), "Lv1");
    QCOMPARE(lv1->topLevelItemCount(), 3);
    // Page 1 and page 2 handle a missing id differently: -1 here, an empty text in Lv2.
    QCOMPARE(lv1->topLevelItem(0)->data(0, TFrmMain::PaperIdRole).toString(), QStringLiteral("-1"));
    QCOMPARE(lv1->topLevelItem(0)->text(1), QString());
    w->btn2Click();
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv2")->topLevelItem(0)->data(0, TFrmMain::PaperIdRole).toString(), QString());
    lv1->setCurrentItem(lv1->topLevelItem(0));
    // The hook records an exam window for paper -1, the id taken from the item.
    w->Lv1DblClick();
    QCOMPARE(m_openedPapers, QVector<int>{-1});
}

// A failing paper statement leaves page 1 empty and raises no message box.
void TestMain::failingPaperStatement()
{
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    auto w = openMain();
    // Set after the window opens, so only the reload by btn1Click fails.
    m_bank->FailWhenContains = QStringLiteral("V_SUBJECT_PAPER");
    w->btn1Click();
    QCOMPARE(get<QTreeWidget>(w.get(), "Lv1")->topLevelItemCount(), 0);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

// Opening papers by double-click and by Enter: a practice paper opens directly, while a mock paper
// asks for a mode and, once begun, whether to continue.
void TestMain::openingPapers()
{
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    auto w = openMain();
    auto* lv1 = get<QTreeWidget>(w.get(), "Lv1");
    // With no current item nothing opens.
    w->Lv1DblClick(); // no selection
    QVERIFY(m_openedPapers.isEmpty());
    // Row 1 is 专题二, which is paper 8 once the list is sorted by index.
    lv1->setCurrentItem(lv1->topLevelItem(1));
    w->Lv1DblClick();
    QCOMPARE(m_openedPapers, QVector<int>{8});
    w->btn2Click();
    auto* lv2 = get<QTreeWidget>(w.get(), "Lv2");
    lv2->setCurrentItem(lv2->topLevelItem(0));
    // A mock paper asks how it is taken; practice comes first the first time.
    const TBox modeBox{QStringLiteral("模拟考试"), PageLogic::ExamModeQuestion() + QStringLiteral("|练习模式|考试模式|取消"),
                       TBsDlg::Icon::Question};
    // Index 0 picks the first button of the mode box, 练习模式 on a first choice.
    m_boxes->Choices = {0};
    w->Lv2DblClick();
    QCOMPARE(m_boxes->Take(), QVector<TBox>{modeBox});
    QCOMPARE(lv2->topLevelItem(0)->text(5), QStringLiteral("进行中"));
    // The paper has an unfinished attempt now: the candidate starts anew.
    m_boxes->Choices = {1, 0};
    QTest::keyClick(lv2, Qt::Key_Return);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"),
                                              QStringLiteral("该试卷有未完成的练习（已答0题，剩余90分钟），是否继续？|继续|重新开始|取消"),
                                              TBsDlg::Icon::Question},
                                             modeBox}));
    QCOMPARE(m_openedPapers, (QVector<int>{8, 9, 9}));
    // The exam really starts before the window is shown.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("3"));
    // An empty list opens nothing.
    Dm->SubjectID = 12;
    w->btn1Click();
    w->Lv1DblClick();
    QCOMPARE(m_openedPapers.size(), 3);
}

// Each row gives the mode remembered for user 1 (-1 for none), the button index chosen, the
// expected button order, and the mode the exam opens in (-1 for none). With 考试模式 remembered it is
// listed first, so choice 0 picks it and the row expects 1.
void TestMain::mockExamConditions_data()
{
    QTest::addColumn<int>("remembered"); // -1: never chosen
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("buttons");
    QTest::addColumn<int>("opened"); // -1: nothing opened, else the exam's mode
    // Nothing remembered: practice is listed first, so choice 0 opens practice.
    QTest::newRow("first time, practice") << -1 << 0 << "练习模式|考试模式|取消" << 0;
    QTest::newRow("first time, exam conditions") << -1 << 1 << "练习模式|考试模式|取消" << 1;
    // With 考试模式 remembered it moves to the front, so the same index 0 now opens exam conditions.
    QTest::newRow("exam conditions remembered first") << 1 << 0 << "考试模式|练习模式|取消" << 1;
    QTest::newRow("practice remembered, exam chosen") << 0 << 1 << "练习模式|考试模式|取消" << 1;
    QTest::newRow("cancelled") << 1 << 2 << "考试模式|练习模式|取消" << -1;
}

// Opens paper 9 from page 2, answers the mode box with one button index, then checks the box, the
// mode the exam window got, the T_EXAM row, and what is remembered for this user and for the next.
void TestMain::mockExamConditions()
{
    QFETCH(int, remembered);
    QFETCH(int, choice);
    QFETCH(QString, buttons);
    QFETCH(int, opened);
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    // Only rows with a remembered mode write one, so the -1 rows start with none stored for user
    // 1.
    if (remembered >= 0)
        QVERIFY(Settings::WriteExamMode(Dm->UserID, remembered == 1, nullptr));
    auto w = openMain();
    w->btn2Click();
    auto* lv2 = get<QTreeWidget>(w.get(), "Lv2");
    lv2->setCurrentItem(lv2->topLevelItem(0));
    m_boxes->Choices = {choice};
    w->Lv2DblClick();
    // The box text is the mode question, then the buttons joined by '|'.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("模拟考试"), PageLogic::ExamModeQuestion() + QLatin1Char('|') + buttons,
                                              TBsDlg::Icon::Question}}));
    if (opened < 0) {
        QVERIFY(m_openedPapers.isEmpty());
        QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("0"));
        // On cancel no exam row is made and the remembered mode reads as before, false for -1 and
        // 0 rows.
        QCOMPARE(Settings::ReadExamMode(Dm->UserID), remembered == 1); // a cancel changes nothing
        return;
    }
    QCOMPARE(m_openedModes, QVector<bool>{opened == 1});
    // Kept with the exam, and remembered as this user's next default.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_EXAM_MODE FROM T_EXAM")), QString::number(opened));
    QCOMPARE(Settings::ReadExamMode(Dm->UserID), opened == 1);
    QCOMPARE(Settings::ReadExamMode(Dm->UserID + 1), false); // another user's choice is his own
}

// The skin list has six entries and opens on entry 0 without writing the config file. Entry 4 maps
// to skin 5, and a restart reads skin 5 back and selects entry 4.
void TestMain::skinChoice()
{
    auto w = openMain();
    auto* combo = get<QComboBox>(w.get(), "CboxSkin");
    // Entry 4 is the one named Win10界面.
    QCOMPARE(combo->count(), 6);
    QCOMPARE(combo->itemText(4), QStringLiteral("Win10界面"));
    QCOMPARE(combo->currentIndex(), 0);
    QVERIFY(!QFile::exists(Settings::ConfigFile())); // selecting the saved skin writes nothing
    // Entry 4 gives skin 5: SkinIndex, the applied skin and the written file all say 5.
    w->CboxSkinChange(4);
    QCOMPARE(Dm->SkinIndex, 5);
    QCOMPARE(Dm->SkinData.Applied(), 5);
    QCOMPARE(ReadBytes(Settings::ConfigFile()), QByteArray("[CNFG]\r\nSKIN=5\r\n"));
    // A restart selects entry 4.
    Dm->SkinIndex = Settings::ReadSkin();
    // A second window built after Settings::ReadSkin must select entry 4 again.
    auto again = openMain();
    QCOMPARE(get<QComboBox>(again.get(), "CboxSkin")->currentIndex(), 4);
}

// A long subject name, measured in skin 1's font, must be cut with an ellipsis to fit the button's
// content width. The full name stays in the tooltip.
void TestMain::longSubjectFitsButton()
{
    // Measured in the skin's font: the title line must fit inside the button.
    QVERIFY(Dm->SkinData.Apply(1));
    // The guard clears the style sheet even when a QVERIFY below returns early.
    const auto unskin = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    const QString name = QStringLiteral("计算机基础及MS Office应用（二级）");
    Settings::WriteSubject(11, name, nullptr);
    auto w = openMain();
    w->show();
    auto* button = get<QPushButton>(w.get(), "BtnSubject");
    const QString title = button->text().section(QLatin1Char('\n'), 1);
    QStyleOptionButton option;
    option.initFrom(button);
    // The room is the content rectangle the style gives the button, inside its frame and margins.
    const int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    // U+2026 is the ellipsis; the title must end with it and be shorter than the full name.
    QVERIFY2(title.endsWith(QChar(0x2026)) && title.size() < name.size(), qPrintable(title));
    QVERIFY2(button->fontMetrics().horizontalAdvance(title) <= room, qPrintable(title));
    QCOMPARE(button->toolTip(), name);
}

// With an empty logo folder no logo is shown. With a zlib-packed PNG logo and a damaged code
// picture, the logo shows at 40 by 20, the code picture stays empty, and neither Desc copy
// remains.
void TestMain::shippedPictures()
{
    QDir().mkpath(ProgramFolder() + QStringLiteral("Images/Logo"));
    auto w = openMain();
    // The folder exists but holds no picture, so Image1 has no pixmap.
    QVERIFY(get<QLabel>(w.get(), "Image1")->pixmap().isNull());
    // A real compressed logo, and a damaged code picture: the temporary copies go in every case.
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    QFile logo(ProgramFolder() + QStringLiteral("Images/Logo/logoEx.png"));
    logo.open(QIODevice::WriteOnly);
    logo.write(qCompress(png).mid(4)); // qCompress prefixes the length to a zlib stream
    logo.close();
    QFile code(ProgramFolder() + QStringLiteral("Images/Logo/WxMPQREx.jpg"));
    code.open(QIODevice::WriteOnly);
    code.write("damaged");
    code.close();
    // A second window reads the files written above; the first was built before they existed.
    auto again = openMain();
    QCOMPARE(get<QLabel>(again.get(), "Image1")->pixmap().size(), QSize(40, 20));
    QVERIFY(get<QLabel>(again.get(), "Image3")->pixmap().isNull());
    QVERIFY(!QFile::exists(ProgramFolder() + QStringLiteral("Images/Logo/logoExDesc.png")));
    QVERIFY(!QFile::exists(ProgramFolder() + QStringLiteral("Images/Logo/WxMPQRExDesc.jpg")));
}

// Folders made at the config and subject file paths make both writes fail. Each failure raises a
// warning box naming its file, while the skin and the subject still change in memory.
void TestMain::unwritableSettingsReported()
{
    // Settings "files" that are folders cannot be written: each write is reported, the choice still holds.
    QDir().mkpath(Settings::ConfigFile());
    QDir().mkpath(Settings::SubjectFile());
    auto w = openMain();
    // Entry 2 gives skin 3, the same one-off mapping as in skinChoice.
    w->CboxSkinChange(2);
    QCOMPARE(Dm->SkinIndex, 3);
    m_confirmSubject = 11;
    w->BtnSubjectClick();
    QCOMPARE(Dm->SubjectID, 11);
    const auto boxes = m_boxes->Take();
    // The skin's box comes first and the subject's second, in the order of the two actions above.
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(0).Icon, TBsDlg::Icon::Warning);
    QVERIFY(boxes.at(0).Text.contains(QLatin1String("Config.dll")));
    QVERIFY(boxes.at(1).Text.contains(QLatin1String("Subject.dll")));
}

// Opens the subject window directly. It checks the size and the visible levels, reloads on level
// changes, hides OK when nothing is selected, and confirms 一级WPS into Dm without writing the
// subject file.
void TestMain::subjectWindow()
{
    Dm->SubjectID = 99;
    Dm->SubjectName = QStringLiteral("旧科目");
    TFrmChangeSubject w;
    QCOMPARE(w.windowTitle(), QStringLiteral("选择切换科目"));
    QCOMPARE(w.size(), QSize(448, 473));
    QStringList levels;
    for (auto* r : w.findChildren<QRadioButton*>())
        levels << r->text();
    // Level 3 carries 0 in the bank and gets no button; LevelIDs keeps the ids of the shown levels
    // in the same order.
    QCOMPARE(levels, (QStringList{"一级", "二级", "四级"}));
    QCOMPARE(w.LevelIDs, (QStringList{"1", "2", "4"}));
    auto* list = get<QListWidget>(&w, "ListSubject");
    auto* ok = get<QPushButton>(&w, "btnOk");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("一级MS"));
    // Subject 99 is in no list, so the first subject of the first level starts selected.
    QVERIFY(list->item(0)->isSelected());
    QVERIFY(ok->isVisibleTo(&w));
    QCOMPARE(list->iconSize(), QSize(64, 64));
    // Switching levels reloads; a level without subjects empties the list.
    w.findChildren<QRadioButton*>().at(1)->click();
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("二级MS"));
    // Button 2 is 四级, which has no subject in the bank, so the list empties and OK hides.
    w.findChildren<QRadioButton*>().at(2)->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(!ok->isVisibleTo(&w));
    // With the list empty, OK leaves the old subject 99 in place.
    w.btnOkClick();
    QCOMPARE(Dm->SubjectID, 99);
    w.findChildren<QRadioButton*>().at(0)->click();
    QCOMPARE(list->count(), 2);
    // Clearing the selection hides OK, and selecting row 1 shows it again.
    list->clearSelection();
    QVERIFY(!ok->isVisibleTo(&w));
    list->setCurrentRow(1);
    QVERIFY(ok->isVisibleTo(&w));
    w.btnOkClick();
    QCOMPARE(Dm->SubjectID, 12);
    QCOMPARE(Dm->SubjectName, QStringLiteral("一级WPS"));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The window only sets Dm; saving the subject file is left to the main window, as
    // subjectButtonRewritesAndReloads shows.
    QVERIFY(!QFile::exists(Settings::SubjectFile()));
}

// Closing after a level change rejects and keeps the old subject. A failing level statement gives
// a window with no levels, an empty list and no box.
void TestMain::subjectWindowEdgeCases()
{
    Dm->SubjectID = 99;
    Dm->SubjectName = QStringLiteral("旧科目");
    {
        TFrmChangeSubject w;
        w.findChildren<QRadioButton*>().at(1)->click();
        w.btnCloseClick();
        // The level switch before closing does not change Dm's subject.
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(Dm->SubjectID, 99);
        QCOMPARE(Dm->SubjectName, QStringLiteral("旧科目"));
    }
    // Every statement naming T_DICT_LEVEL fails for the second window, which is built after this.
    m_bank->FailWhenContains = QStringLiteral("T_DICT_LEVEL");
    TFrmChangeSubject failed;
    QVERIFY(failed.findChildren<QRadioButton*>().isEmpty());
    QCOMPARE(get<QListWidget>(&failed, "ListSubject")->count(), 0);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

// Six ways to end the window on a selected subject. Both Enter keys and a double-click on the
// subject confirm; Esc, Enter on 取消 and a double-click on empty space do not.
void TestMain::subjectWindowKeysAndDoubleClick_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<bool>("confirms");
    QTest::newRow("Enter") << "Enter" << true;
    QTest::newRow("keypad Enter") << "keypad Enter" << true;
    QTest::newRow("double-click on a subject") << "double-click" << true;
    QTest::newRow("double-click on empty space") << "double-click empty" << false;
    QTest::newRow("Esc") << "Esc" << false;
    QTest::newRow("Enter on 取消") << "Enter on cancel" << false;
}

// Enter and a double-click on a subject confirm it as "确定" does; Esc cancels.
void TestMain::subjectWindowKeysAndDoubleClick()
{
    QFETCH(QString, way);
    QFETCH(bool, confirms);
    Dm->SubjectID = 99;
    Dm->SubjectName = QStringLiteral("旧科目");
    TFrmChangeSubject w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* list = get<QListWidget>(&w, "ListSubject");
    list->setFocus();
    // Right moves the current item from 一级MS to 一级WPS, so a confirming way must give subject 12.
    QTest::keyClick(list, Qt::Key_Right); // from 一级MS to the second subject
    QCOMPARE(list->currentItem()->text(), QStringLiteral("一级WPS"));
    QSignalSpy finished(&w, &QDialog::finished);
    if (way == QLatin1String("Enter"))
        QTest::keyClick(list, Qt::Key_Return);
    else if (way == QLatin1String("keypad Enter"))
        QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    else if (way.startsWith(QLatin1String("double-click"))) {
        // The first click of the pair, then the second that makes it a double-click.
        const QPoint at = way == QLatin1String("double-click") ? list->visualItemRect(list->currentItem()).center()
                                                               : QPoint(list->viewport()->width() - 5, list->viewport()->height() - 5);
        // The lone press and release come first, so the double-click arrives as the second click
        // of a pair; the empty-space point is 5 pixels in from the viewport's bottom right corner,
        // away from both items.
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    else if (way == QLatin1String("Esc"))
        QTest::keyClick(list, Qt::Key_Escape);
    else {
        get<QPushButton>(&w, "btnClose")->setFocus();
        QTest::keyClick(get<QPushButton>(&w, "btnClose"), Qt::Key_Return);
    }
    // A double-click on empty space chooses nothing, so the window stays open and finished is not
    // emitted.
    if (way == QLatin1String("double-click empty")) {
        QVERIFY(w.isVisible()); // nothing chosen, the window stays open
        QCOMPARE(finished.count(), 0);
    } else {
        QCOMPARE(finished.count(), 1);
        QCOMPARE(w.result(), int(confirms ? QDialog::Accepted : QDialog::Rejected));
    }
    // Confirming ways give 一级WPS (12); the others keep the old subject 99 in place.
    QCOMPARE(Dm->SubjectID, confirms ? 12 : 99);
    QCOMPARE(Dm->SubjectName, confirms ? QStringLiteral("一级WPS") : QStringLiteral("旧科目"));
}

// Banners are read in F_IMG_INDEX order whatever the insert order, written to files 1 to 3, and
// shown in turn with a wrap from 3 back to 1. A deleted file leaves the last picture on screen.
void TestMain::bannersRotate()
{
    QDir().mkpath(ProgramFolder() + QStringLiteral("Images"));
    const QByteArray b10 = TestPicture("JPG", 60, 9, Qt::red), b20 = TestPicture("JPG", 60, 9, Qt::green), b30 = TestPicture("JPG", 60, 9, Qt::blue);
    // Inserted as 30, 10, 20; the files and URLs below come out as 10, 20, 30.
    m_bank->Exec(QStringLiteral("INSERT INTO T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL) VALUES (30,X'%1','u30'),(10,X'%2','u10'),(20,X'%3','u20')")
                     .arg(QString::fromLatin1(b30.toHex()), QString::fromLatin1(b10.toHex()), QString::fromLatin1(b20.toHex())));
    auto w = openMain();
    // tmr1 waits 5000 ms before the load; after it fires it stops and tmr2 starts the rotation.
    QVERIFY(w->tmr1->isActive());
    QCOMPARE(w->tmr1->interval(), 5000);
    QVERIFY(!w->tmr2->isActive());
    w->tmr1Timer();
    QVERIFY(!w->tmr1->isActive());
    QVERIFY(w->tmr2->isActive());
    QCOMPARE(ReadBytes(TFrmMain::BannerFile(1)), b10);
    QCOMPARE(ReadBytes(TFrmMain::BannerFile(2)), b20);
    QCOMPARE(ReadBytes(TFrmMain::BannerFile(3)), b30);
    QCOMPARE(w->BannerUrls, (QStringList{"u10", "u20", "u30"}));
    auto* banner = get<QLabel>(w.get(), "ImageRollImg");
    // The pixel is compared with the same JPEG decoded, since a lossy JPEG need not give back the
    // exact colour it was made from.
    auto shown = [&] { return banner->pixmap().toImage().pixelColor(30, 4); };
    auto colour = [](const QByteArray& jpg) { return QImage::fromData(jpg, "JPG").pixelColor(30, 4); };
    QVector<int> sequence{w->BannerIndex};
    QCOMPARE(shown(), colour(b10));
    for (int i = 0; i < 3; ++i) {
        w->tmr2Timer();
        sequence << w->BannerIndex;
    }
    // Three ticks from banner 1 go 2, 3 and then wrap to 1.
    QCOMPARE(sequence, (QVector<int>{1, 2, 3, 1}));
    QCOMPARE(shown(), colour(b10));
    QVERIFY(get<QPushButton>(w.get(), "btnPrvImg")->isVisibleTo(w.get()));
    QVERIFY(get<QPushButton>(w.get(), "btnNextImg")->isVisibleTo(w.get()));
    QCOMPARE(banner->size(), QSize(600, 90));
    // A file deleted meanwhile keeps the picture on screen.
    QFile::remove(TFrmMain::BannerFile(2));
    // The index still moves to 2, but with file 2 gone the label keeps banner 1's picture.
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 2);
    QCOMPARE(shown(), colour(b10));
}

// The previous and next buttons move one banner at a time, wrap at both ends, and leave tmr2
// running so the next tick goes on from the banner chosen.
void TestMain::bannerButtons()
{
    QDir().mkpath(ProgramFolder() + QStringLiteral("Images"));
    const QString hex = QString::fromLatin1(TestPicture("JPG", 60, 9, Qt::gray).toHex());
    m_bank->Exec(QStringLiteral("INSERT INTO T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL) VALUES (1,X'%1','a'),(2,X'%1','b'),(3,X'%1','c')").arg(hex));
    auto w = openMain();
    // The load shows banner 1, and the tick moves to 2.
    w->tmr1Timer();
    w->tmr2Timer(); // banner 2 on screen
    QCOMPARE(w->BannerIndex, 2);
    w->btnPrvImgClick();
    QCOMPARE(w->BannerIndex, 1);
    QVERIFY(w->tmr2->isActive());
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 2);
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 3);
    // 3 back to 2, tick to 3, back to 2 and to 1, tick to 2: the check below sees 2.
    w->btnPrvImgClick(); // back to 2
    w->tmr2Timer();      // 3
    w->btnPrvImgClick();
    w->btnPrvImgClick();
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 2);
    w->btnNextImgClick(); // 3
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 1);
    // From banner 1, previous wraps to 3, and the tick after it wraps to 1.
    w->btnPrvImgClick(); // wraps to 3
    QCOMPARE(w->BannerIndex, 3);
    w->tmr2Timer();
    QCOMPARE(w->BannerIndex, 1);
}

// One banner, none, and two rows whose statement fails; the failing case must behave as none.
void TestMain::bannerCounts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("failStatement");
    QTest::newRow("one banner") << 1 << false;
    QTest::newRow("none") << 0 << false;
    QTest::newRow("failing statement") << 2 << true;
}

// The load runs one statement whatever the count. URLs, tmr2, the picture and the hidden previous
// button follow the count of banners read, and no case raises a box.
void TestMain::bannerCounts()
{
    QFETCH(int, rows);
    QFETCH(bool, failStatement);
    QDir().mkpath(ProgramFolder() + QStringLiteral("Images"));
    // Rows are numbered from 0, and each carries the same red picture and the URL u.
    for (int i = 0; i < rows; ++i)
        m_bank->Exec(QStringLiteral("INSERT INTO T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL) VALUES (%1,X'%2','u')")
                         .arg(i).arg(QString::fromLatin1(TestPicture("JPG", 60, 9, Qt::red).toHex())));
    auto w = openMain();
    if (failStatement)
        m_bank->FailWhenContains = QStringLiteral("T_ROLL_IMG");
    m_bank->Statements.clear();
    // The statements are cleared just before, so the count of 1 is this load's alone.
    w->tmr1Timer();
    QVERIFY(!w->tmr1->isActive());
    QCOMPARE(m_bank->Statements.size(), 1);
    const int expected = failStatement ? 0 : rows;
    QCOMPARE(w->BannerUrls.size(), expected);
    QCOMPARE(w->tmr2->isActive(), expected > 0);
    // The previous button stays hidden for 0 and 1 banners alike; three banners in bannersRotate
    // show it.
    QVERIFY(!get<QPushButton>(w.get(), "btnPrvImg")->isVisibleTo(w.get()));
    QCOMPARE(get<QLabel>(w.get(), "ImageRollImg")->pixmap().isNull(), expected == 0);
    // With one banner two ticks wrap straight back to 1.
    if (expected == 1) {
        w->tmr2Timer();
        w->tmr2Timer();
        QCOMPARE(w->BannerIndex, 1);
    }
    QVERIFY(m_boxes->Boxes.isEmpty());
}

// A NULL picture in row 2 stops the load there, keeping only banner 1 and its file. Without an
// Images folder nothing is written or counted. tmr1 stays stopped either way, and no box is
// raised.
void TestMain::bannerPartWayFailure()
{
    // Banner 2 cannot be read: only banner 1 counts, and the load is not repeated.
    QDir().mkpath(ProgramFolder() + QStringLiteral("Images"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL) VALUES (1,X'%1','a'),(2,NULL,'b'),(3,X'%1','c')")
                     .arg(QString::fromLatin1(TestPicture("JPG", 60, 9, Qt::red).toHex())));
    auto w = openMain();
    w->tmr1Timer();
    // Only banner 1's URL is kept, though row 3 holds a readable picture.
    QCOMPARE(w->BannerUrls, QStringList{QStringLiteral("a")});
    QVERIFY(QFile::exists(TFrmMain::BannerFile(1)));
    QVERIFY(!QFile::exists(TFrmMain::BannerFile(2)));
    QVERIFY(!QFile::exists(TFrmMain::BannerFile(3)));
    QVERIFY(!w->tmr1->isActive());

    // No Images folder: nothing written, nothing counted.
    QDir(ProgramFolder() + QStringLiteral("Images")).removeRecursively();
    // A new window with the folder gone loads nothing, and neither timer is left running.
    auto other = openMain();
    other->tmr1Timer();
    QVERIFY(other->BannerUrls.isEmpty());
    QVERIFY(!other->tmr2->isActive());
    QVERIFY(!other->tmr1->isActive());
    QVERIFY(m_boxes->Boxes.isEmpty());
}

// QTEST_MAIN with QApplication included makes a full widget application, which these windows need.
QTEST_MAIN(TestMain)
#include "tst_main.moc"
