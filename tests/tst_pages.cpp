// The three pages of the main window — collected questions, the user's exams,
// course videos — through their handlers, with the procedures behind them on a
// small bank in a temporary program folder.

#include "Bank.h"
#include "Clock.h"
#include "DbConnection.h"
#include "FileServer.h"
#include "ProcessSetup.h"
#include "RemoteFiles.h"
#include "Settings.h"
#include "SqlText.h"
#include "TestHooks.h"
#include "TestSupport.h"
#include "browse/PageLogic.h"
#include "browse/UnMain.h"
#include "exam/UnExam.h"
#include "explain/UnExplane.h"
#include "explain/UnVideo.h"
#include "explain/VideoControl.h"
#include "ViewPlugins.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace SqlText;

namespace {

QByteArray demoVideo()
{
    // Reads the demo clip from the path given by DEMO_VIDEO when the test is built; if the file
    // cannot be opened the result is an empty byte array, so the server would then serve an empty
    // body.
    QFile f(QStringLiteral(DEMO_VIDEO));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Subject 11 has papers 6 (four questions, 10 points, pass 6, 30 minutes) and
// 7; subject 12 has paper 9.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_DICT_LEVEL VALUES (1,'一级',1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1),(12,'一级WPS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (6,11,1,1,'专题一',10,6,30),(7,11,2,1,'模拟一',100,60,90),(9,12,1,1,'WPS专题',10,6,20)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_PARSE_INFO) VALUES "
                   "(1,1,'第一题',2,'a|b','A','解析一'),(2,2,'第二题',4,'a|b|c','A|C',''),(3,3,'第三题',2,'对|错','B',''),"
                   "(4,4,'操作题',2,'',''  ,''),(5,1,'WPS题',2,'a|b','B','')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (6,1,1),(6,2,2),(6,3,3),(6,4,4),(7,3,1),(7,1,2),(9,5,1)"),
};

// One answer row: (exam, question, index, status, answer, complete).
QString answerRow(int exam, int question, int index, int status, const QString& answer, int complete = 0)
{
    // The answer goes between single quotes exactly as given, so an empty QString stores an empty
    // text, not NULL. That is why unanswered rows read back as "" in the checks. Example:
    // answerRow(1, 2, 2, 0, QString()) ends in VALUES (1,2,2,0,'',0), with the complete flag left
    // at its default 0.
    return QStringLiteral("INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_ANSWER_STATUS,F_USER_ANSWER,F_COMPLETE_FLAG) "
                          "VALUES (%1,%2,%3,%4,'%5',%6)")
        .arg(exam).arg(question).arg(index).arg(status).arg(answer).arg(complete);
}

QStringList column(QTreeWidget* list, int col)
{
    // Collects one column's text from every top-level item in display order; an empty tree gives
    // an empty list.
    QStringList out;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        out << list->topLevelItem(i)->text(col);
    return out;
}

QStringList rowTexts(QTreeWidget* list, int row)
{
    QStringList out;
    // A row past the end gives an empty list, so a comparison fails with a readable difference
    // instead of reading a null item.
    if (row >= list->topLevelItemCount())
        return out;
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->topLevelItem(row)->text(c);
    return out;
}

QStringList headers(QTreeWidget* list)
{
    QStringList out;
    // Header texts in column order, compared against the expected column titles of each page.
    for (int c = 0; c < list->columnCount(); ++c)
        out << list->headerItem()->text(c);
    return out;
}

} // namespace

// Qt Test runs each private slot as a test function, each _data slot supplying the rows for the
// slot of the same name. init and cleanup wrap every function and every data row, so each one
// starts from a fresh bank, box recorder and file server.
class TestPages : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row.
    void init();
    // Runs after every test function and every data row, undoing what init set up.
    void cleanup();
    // Logic of the rows.
    void startAndUsedTime_data();
    void startAndUsedTime();
    void scoreAndStatus_data();
    void scoreAndStatus();
    void oneLine_data();
    void oneLine();
    void videoLength_data();
    void videoLength();
    // Bank.
    void upgradeKeepsRows();
    // Page 4.
    void examList();
    void resumeContinuesTheSameExam();
    void resumedExamResultNamesIt_data();
    void resumedExamResultNamesIt();
    void reviewOfSubmittedExam();
    void deleteRecord_data();
    void deleteRecord();
    void deleteIsAllOrNothing();
    // Page 3.
    void collectList();
    void collectPractice();
    void wrongPractice();
    void rightAnswerLeavesWrongList();
    void nothingToPractise_data();
    void nothingToPractise();
    void cancelCollect();
    // Page 5.
    void videoList();
    void videoPlays();
    void videoUnreachable();
    // All pages.
    void failingStatementLeavesPageEmpty_data();
    void failingStatementLeavesPageEmpty();

private:
    // Builds a main window and opens one page through the handler of its button; any page number
    // other than 3, 4 or 5 opens none.
    std::unique_ptr<TFrmMain> openMain(int page);
    TQuery run(const QString& sql);

    // Fixture over the bank built from kBank. Its Statements list records the SQL sent by the
    // program, and a statement containing FailWhenContains fails, as deleteRecord and
    // cancelCollect show.
    std::unique_ptr<TBankFixture> m_bank;
    // Records message boxes. Answers queues the replies to yes/no boxes, and Take hands back the
    // boxes recorded so far and empties the record; cancelCollect relies on that when it takes
    // twice.
    std::unique_ptr<TBoxRecorder> m_boxes;
    // Local file server; its base URL becomes the program's file base, so videos are fetched from
    // it.
    std::unique_ptr<TFileServer> m_server;
    // What each modal window does in the test: gets the window, returns its result.
    std::function<int(QDialog*)> m_onWindow;
    QStringList m_windows; // class names of the windows opened
};

void TestPages::init()
{
    // A new bank for every test, so rows inserted by one test never reach the next.
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    m_server = std::make_unique<TFileServer>();
    // User 1 is the signed-in user. Rows for user 2 throughout the tests show that the pages
    // filter by user.
    Dm->UserID = 1;
    Dm->UserTelNo = QStringLiteral("13800138000");
    // The main window reads the subject from its settings file.
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    // Video files are requested relative to this URL, so the tests decide through the server what
    // each path returns.
    Dm->FileBaseURL = m_server->BaseUrl();
    // Bounds how long one transfer may take, so a download that never answers cannot hold a video
    // test.
    Http::SetTransferTimeout(3000);
    m_windows.clear();
    m_onWindow = nullptr;
    // Every modal window the program opens passes through this hook instead of a blocking event
    // loop. Its class name is recorded, then the test's handler drives it and returns its result;
    // without a handler the window is rejected at once.
    TestHooks::ModalWindow.Set([this](QDialog* dialog) {
        m_windows << QString::fromLatin1(dialog->metaObject()->className());
        return m_onWindow ? m_onWindow(dialog) : int(QDialog::Rejected);
    });
}

void TestPages::cleanup()
{
    // The hook captures this; it is cleared first so it never outlives the test object's per-test
    // state.
    TestHooks::ModalWindow.Set({});
    // Undoes any fixed time set by a test, so the next test does not start from a stale clock.
    Clock::Set(QDateTime());
    // Torn down in reverse order of creation.
    m_server.reset();
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmMain> TestPages::openMain(int page)
{
    auto w = std::make_unique<TFrmMain>();
    // Cleared after construction and before the button click, so Statements holds only the queries
    // of the page being opened; examList, collectList and videoList compare that list exactly.
    m_bank->Statements.clear();
    switch (page) {
    case 3:
        w->btn3Click();
        break;
    case 4:
        w->btn4Click();
        break;
    case 5:
        w->btn5Click();
        break;
    default:
        break;
    }
    return w;
}

TQuery TestPages::run(const QString& sql)
{
    TQuery q;
    QString error;
    if (!Dm->OpenQuery(q, sql, &error))
        qWarning("statement failed: %s", qPrintable(error));
    return q;
}

// ---------------------------------------------------------------- row texts

void TestPages::startAndUsedTime_data()
{
    // Stored start-time text and the expected start text, then the used-seconds text and the
    // expected used-time text.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("used");
    // The T separator becomes a space and the seconds are dropped; zero seconds still gives a full
    // time.
    QTest::newRow("ISO with T") << "2026-03-05T08:07:09" << "2026-03-05 08:07" << "0" << "00:00:00";
    // Milliseconds are dropped with the seconds. 3725 s is 1 h (3600) + 2 min (120) + 5 s, giving
    // 01:02:05.
    QTest::newRow("blank, milliseconds") << "2026-03-05 18:59:59.997" << "2026-03-05 18:59" << "3725" << "01:02:05";
    // Text that is not a time is shown as it is, and empty seconds give an empty used time.
    QTest::newRow("not a time") << "gestern" << "gestern" << "" << "";
    // Hours do not wrap at a day: 90061 s is 25 × 3600 + 60 + 1, giving 25:01:01.
    QTest::newRow("over a day") << "" << "" << "90061" << "25:01:01";
    // A start time without zero padding is left untouched, and negative seconds give an empty used
    // time.
    QTest::newRow("negative seconds") << "2026-1-5 8:07" << "2026-1-5 8:07" << "-5" << "";
}

void TestPages::startAndUsedTime()
{
    QFETCH(QString, stored);
    QFETCH(QString, start);
    QFETCH(QString, seconds);
    QFETCH(QString, used);
    // The two functions are independent; each row checks both at once.
    QCOMPARE(PageLogic::StartTimeText(stored), start);
    QCOMPARE(PageLogic::UsedTimeText(seconds), used);
}

void TestPages::scoreAndStatus_data()
{
    QTest::addColumn<bool>("submitted");
    QTest::addColumn<double>("score");
    QTest::addColumn<double>("full");
    // The score is always compared with the answered/total pair 3 and 4 passed below.
    QTest::addColumn<QVariant>("pass"); // invalid: no pass line
    QTest::addColumn<QString>("scoreText");
    QTest::addColumn<QString>("status");
    // Before submission the score column shows how many questions were answered out of the total,
    // whatever the score.
    QTest::newRow("open") << false << 0.0 << 10.0 << QVariant(6.0) << "3/4题已答" << "未交卷";
    // Reaching the pass line exactly counts as passed; 6.0 is shown as 6 with no trailing zeros.
    QTest::newRow("passed at the line") << true << 6.0 << 10.0 << QVariant(6.0) << "6/10" << "通过";
    // 5.5 is below the line of 6, so the status is the failed one.
    QTest::newRow("just under") << true << 5.5 << 10.0 << QVariant(6.0) << "5.5/10" << "未通过";
    // Without a pass line a submitted exam shows only that it was submitted.
    QTest::newRow("no pass line") << true << 4.8 << 8.0 << QVariant() << "4.8/8" << "已交卷";
    QTest::newRow("open, no pass line") << false << 0.0 << 8.0 << QVariant() << "3/4题已答" << "未交卷";
}

void TestPages::scoreAndStatus()
{
    QFETCH(bool, submitted);
    QFETCH(double, score);
    QFETCH(double, full);
    QFETCH(QVariant, pass);
    QFETCH(QString, scoreText);
    QFETCH(QString, status);
    QCOMPARE(PageLogic::ScoreText(submitted, score, full, 3, 4), scoreText);
    // An invalid QVariant becomes an empty optional, which StatusText takes as having no pass
    // line.
    const std::optional<double> line = pass.isValid() ? std::optional<double>(pass.toDouble()) : std::nullopt;
    QCOMPARE(PageLogic::StatusText(submitted, score, line), status);
}

void TestPages::oneLine_data()
{
    // Source text, the most characters to keep, and the expected single line.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("line");
    // A line break becomes a space, and text well under the limit is otherwise kept.
    QTest::newRow("short") << "下列 属于\n输出设备的是：" << 20 << "下列 属于 输出设备的是：";
    // Text exactly at the limit is not cut.
    QTest::newRow("exactly") << "12345" << 5 << "12345";
    // Longer text keeps max − 1 characters and ends in an ellipsis: six characters with max 5 give
    // the first four plus the ellipsis.
    QTest::newRow("cut") << "123456" << 5 << "1234…";
    // The emoji takes two UTF-16 units at positions 3 and 4. Cutting after four units would split
    // it, so the whole emoji goes and only the first three letters remain before the ellipsis.
    QTest::newRow("no half character") << QStringLiteral("abc\U0001F600def") << 5 << "abc…";
}

void TestPages::oneLine()
{
    QFETCH(QString, text);
    QFETCH(int, max);
    QFETCH(QString, line);
    QCOMPARE(PageLogic::OneLine(text, max), line);
}

void TestPages::videoLength_data()
{
    // Seconds text, minutes text, and the expected length shown on page 5.
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("text");
    // Positive seconds win over minutes; under a minute they are shown as seconds.
    QTest::newRow("demo video") << "3" << "1" << "3秒";
    QTest::newRow("just under a minute") << "59" << "1" << "59秒";
    // From 60 seconds the length is shown in whole minutes.
    QTest::newRow("a minute") << "60" << "" << "1分钟";
    QTest::newRow("below half a minute more") << "89" << "" << "1分钟";
    // Minutes are rounded to the nearest: 89 s gives 1, 90 s is 1.5 minutes and gives 2.
    QTest::newRow("half a minute rounds up") << "90" << "" << "2分钟";
    // 4530 s is 75.5 minutes, so 76 is shown even though the minutes column says 75.
    QTest::newRow("long course") << "4530" << "75" << "76分钟";
    QTest::newRow("seconds unknown") << "" << "12" << "12分钟";
    // Zero, empty or non-numeric seconds fall back to the minutes column.
    QTest::newRow("zero seconds taken as unknown") << "0" << "2" << "2分钟";
    // Negative seconds with no minutes leave the length empty.
    QTest::newRow("negative seconds taken as unknown") << "-5" << "" << "";
    QTest::newRow("not a number") << "abc" << "3" << "3分钟";
    QTest::newRow("nothing known") << "" << "" << "";
}

void TestPages::videoLength()
{
    QFETCH(QString, seconds);
    QFETCH(QString, minutes);
    QFETCH(QString, text);
    QCOMPARE(PageLogic::VideoLengthText(seconds, minutes), text);
}

// --------------------------------------------------------------------- bank

void TestPages::upgradeKeepsRows()
{
    // A bank of the first schema version with an exam in it.
    QTemporaryDir dir;
    // Built through its own named connection, so the old schema is written without the program's
    // connection.
    const QString file = dir.filePath(QStringLiteral("old.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-bank"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // SplitScript turns the schema text into single statements; a failing one is printed in
        // the failure message.
        for (const QString& statement : Bank::SplitScript(Bank::SchemaText()))
            QVERIFY2(q.exec(statement), qPrintable(statement));
        for (const QString& statement : kBank)
            QVERIFY(q.exec(statement));
        // Only four values: the old T_EXAM has no columns for kind, subject or mode, and the start
        // time keeps its T separator.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_EXAM VALUES (40,6,1,'2026-01-02T03:04:05')")));
        QVERIFY(q.exec(answerRow(40, 1, 1, 1, QStringLiteral("B"))));
        QVERIFY(q.exec(answerRow(40, 2, 2, 0, QString())));
        // The block ends before removeDatabase, so no QSqlDatabase or QSqlQuery still uses the
        // connection when it is removed.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-bank"));

    // Opening the old file through the program's connection brings it to the latest schema
    // version, which the following checks confirm.
    auto connection = TDbConnection::Embedded(file);
    QString error;
    QVERIFY2(connection->Open(&error), qPrintable(error));
    TQuery q;
    QVERIFY(connection->Run(QStringLiteral("SELECT MAX(F_VERSION) AS V FROM T_SCHEMA_VERSION"), true, q, &error));
    // The version table reports the latest version, so every upgrade step ran.
    QCOMPARE(q.AsInteger(QStringLiteral("V")), Bank::LatestVersion());
    QVERIFY(Bank::LatestVersion() >= 3);
    // The exam survives the upgrade: kind reads 0, the start time comes back with a space, and
    // only one of its two answer rows has status 1, so 1 of 2 is answered.
    QVERIFY(connection->Run(Build(UserExams, {{u"UserID", 1}, {u"SubjectID", 11}}), ResultRows::Required, q, &error));
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.AsString(QStringLiteral("F_EXAM_ID")), QStringLiteral("40"));
    QCOMPARE(q.AsString(QStringLiteral("F_EXAM_KIND")), QStringLiteral("0"));
    QCOMPARE(q.AsString(QStringLiteral("F_START_TIME")), QStringLiteral("2026-01-02 03:04:05"));
    QCOMPARE(q.AsString(QStringLiteral("F_QUESTION_COUNT")), QStringLiteral("2"));
    QCOMPARE(q.AsString(QStringLiteral("F_ANSWERED_COUNT")), QStringLiteral("1"));
    // The video course table exists after the upgrade but holds no rows.
    QVERIFY(connection->Run(Build(VideoCourses, {{u"SubjectID", 11}}), ResultRows::Required, q, &error));
    QCOMPARE(q.RecordCount(), 0);
    connection->Close();
}

// ------------------------------------------------------------------- page 4

void TestPages::examList()
{
    // Only exams 1, 2 and 3 belong to user 1 in subject 11. Paper exams take their subject from
    // the paper, so exam 5 on paper 9 drops out; practices, with paper 0, carry their own subject,
    // so exam 6 drops out too.
    m_bank->Exec(QStringLiteral(
        "INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_USED_SECONDS,F_TOTAL_SCORE,F_END_TIME,F_EXAM_KIND,F_SUBJECT_ID,F_EXAM_MODE) VALUES "
        "(1,6,1,'2026-03-01T08:00:00',754,NULL,NULL,0,NULL,0),"
        "(2,6,1,'2026-03-02T09:30:15',1500,6,'2026-03-02 09:55:15',0,NULL,1)," // under exam conditions
        "(3,0,1,'2026-03-03T10:00:00',NULL,2,'2026-03-03 10:05:00',2,11,0),"
        "(4,6,2,'2026-03-04T10:00:00',10,NULL,NULL,0,NULL,0),"   // another user
        "(5,9,1,'2026-03-04T11:00:00',10,NULL,NULL,0,NULL,0),"   // another subject
        "(6,0,1,'2026-03-05T12:00:00',0,NULL,NULL,1,12,0)"));    // a practice of another subject
    // Exam 1: two of four questions have status 1, giving 2 of 4 answered.
    m_bank->Exec(answerRow(1, 1, 1, 1, QStringLiteral("A")));
    m_bank->Exec(answerRow(1, 2, 2, 0, QString()));
    m_bank->Exec(answerRow(1, 3, 3, 1, QStringLiteral("A")));
    m_bank->Exec(answerRow(1, 4, 4, 0, QString()));
    // Exam 2 has all four questions answered and complete.
    for (int i = 1; i <= 4; ++i)
        m_bank->Exec(answerRow(2, i, i, 1, QStringLiteral("A"), 1));
    // Exam 3, a practice over question 2 (4 points) and question 1 (2 points), so its full score
    // is 6.
    m_bank->Exec(answerRow(3, 2, 1, 1, QStringLiteral("A"), 1));
    m_bank->Exec(answerRow(3, 1, 2, 1, QStringLiteral("A"), 1));

    auto w = openMain(4);
    auto* lv4 = get<QTreeWidget>(w.get(), "Lv4");
    QCOMPARE(headers(lv4), (QStringList{"序号", "试卷名称", "开始时间", "用时", "得分", "状态"}));
    QVERIFY(lv4->toolTip().contains(QStringLiteral("双击")) && lv4->toolTip().contains(QStringLiteral("Delete")));
    // A single query fills the page; sorting by exam id descending puts the newest exam first.
    QCOMPARE(m_bank->Statements, QStringList{"SELECT * FROM V_USER_EXAM WHERE F_USER_ID=1 AND F_SUBJECT_ID=11 ORDER BY F_EXAM_ID DESC"});
    QCOMPARE(lv4->topLevelItemCount(), 3);
    // Newest first; a practice's full score is the sum of its questions' points.
    QCOMPARE(rowTexts(lv4, 0), (QStringList{"1", "错题练习", "2026-03-03 10:00", "", "2/6", "已交卷"}));
    // Exam mode 1 appends a suffix to the paper name; 1500 s is 00:25:00, and 6 of 10 meets the
    // pass line of 6.
    QCOMPARE(rowTexts(lv4, 1), (QStringList{"2", "专题一（考试模式）", "2026-03-02 09:30", "00:25:00", "6/10", "通过"}));
    // 754 s is 12 min 34 s; the exam is open, so the count of answered questions is shown.
    QCOMPARE(rowTexts(lv4, 2), (QStringList{"3", "专题一", "2026-03-01 08:00", "00:12:34", "2/4题已答", "未交卷"}));
    // CaptionRole holds the exam window title used when resuming; LimitRole holds the time limit
    // in seconds, 0 for a practice.
    QCOMPARE(lv4->topLevelItem(0)->data(0, TFrmMain::CaptionRole).toString(), QStringLiteral("一级MS--错题练习   试题数量：2题"));
    QCOMPARE(lv4->topLevelItem(0)->data(0, TFrmMain::LimitRole).toInt(), 0);
    QCOMPARE(lv4->topLevelItem(2)->data(0, TFrmMain::CaptionRole).toString(),
             QStringLiteral("一级MS--试卷：专题一   总分：10分   通过分：6分   试题数量：4题   时长:30分钟"));
    // Paper 6 has 30 minutes, so 30 × 60 = 1800 seconds.
    QCOMPARE(lv4->topLevelItem(2)->data(0, TFrmMain::LimitRole).toInt(), 1800);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestPages::resumeContinuesTheSameExam()
{
    // A fixed clock makes the timer arithmetic below exact.
    Clock::Set(QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)));
    // Question 1 answered, 600 of the 1800 seconds used.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_USED_SECONDS) VALUES (8,6,1,'2026-03-01T08:00:00',600)"));
    m_bank->Exec(answerRow(8, 1, 1, 1, QStringLiteral("A")));
    m_bank->Exec(answerRow(8, 2, 2, 0, QString()));
    m_bank->Exec(answerRow(8, 3, 3, 0, QString()));
    m_bank->Exec(answerRow(8, 4, 4, 0, QString()));
    // Kept to show, at the end, that the answer rows are updated in place rather than deleted and
    // inserted again.
    const QString firstAnswer = m_bank->Scalar(QStringLiteral("SELECT MIN(F_ANSWER_ID) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=8"));

    auto w = openMain(4);
    auto* lv4 = get<QTreeWidget>(w.get(), "Lv4");
    QCOMPARE(lv4->topLevelItemCount(), 1);
    int examId = 0, current = -1;
    QString clock, title;
    // The window's state is read before anything changes. Moving the clock 1000 ms and firing the
    // timer leaves 1800 − 600 − 1 = 1199 s. Then question 2 is answered, 59 more seconds pass, and
    // Next saves it before the window is left.
    m_onWindow = [&](QDialog* dialog) {
        auto* exam = qobject_cast<TFrmExam*>(dialog);
        examId = exam->ExamID();
        current = exam->CurItemIndex();
        title = exam->windowTitle();
        Clock::Advance(1000);
        exam->tmr1Timer();
        clock = get<QLabel>(exam, "LTime")->text();
        // Question 2 (multiple choice): tick A and C and move on.
        get<QAbstractButton>(exam, "CKA")->setChecked(true);
        get<QAbstractButton>(exam, "CKC")->setChecked(true);
        Clock::Advance(59000);
        exam->BtnNextClick();
        exam->reject();
        return int(QDialog::Rejected);
    };
    lv4->setCurrentItem(lv4->topLevelItem(0));
    // Cleared so the check below sees only what the double-click sent.
    m_bank->Statements.clear();
    w->Lv4DblClick();
    QCOMPARE(m_windows, QStringList{"TFrmExam"});
    // Resuming must not call the procedure that creates a new exam.
    QVERIFY(!m_bank->Statements.join(QLatin1Char('\n')).contains(QStringLiteral("P_CREATE_EXAM")));
    QCOMPARE(examId, 8);
    QCOMPARE(current, 1); // the first question not answered yet
    QCOMPARE(title, QStringLiteral("一级MS--试卷：专题一   总分：10分   通过分：6分   试题数量：4题   时长:30分钟"));
    // 1800 − 600 = 1200 s left at the start; after one second 1199 s, shown as 00:19:59.
    QCOMPARE(clock, QStringLiteral("00:19:59")); // 1200 s left, one gone
    // Written into the same exam, nothing new created; the time used is kept.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("1"));
    // Question 2 gets A|C and its 4 points. Question 3, reached by Next, now has score 0, while
    // questions 1 and 4, not touched in this session, keep NULL.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_QUESTION_ID,F_ANSWER_STATUS,F_USER_ANSWER,F_USER_SCORE FROM T_EXAM_ANSWER WHERE F_EXAM_ID=8 ORDER BY F_QUESTION_INDEX")),
             (QVector<QStringList>{{"1", "1", "A", "NULL"}, {"2", "1", "A|C", "4"}, {"3", "0", "", "0"}, {"4", "0", "", "NULL"}}));
    // 600 s already used plus 1 + 59 s in this session gives 660.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=8")), QStringLiteral("660"));
    // The smallest answer id is unchanged, so no answer row was recreated.
    QCOMPARE(firstAnswer, m_bank->Scalar(QStringLiteral("SELECT MIN(F_ANSWER_ID) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=8")));
    // The page is filled again when the window closes.
    QCOMPARE(rowTexts(lv4, 0).mid(3), (QStringList{"00:11:00", "2/4题已答", "未交卷"}));
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestPages::resumedExamResultNamesIt_data()
{
    QTest::addColumn<int>("paper");
    QTest::addColumn<QString>("heading");
    QTest::newRow("paper exam") << 6 << QStringLiteral("专题一");
    QTest::newRow("collected practice") << 0 << QStringLiteral("收藏练习");
}

void TestPages::resumedExamResultNamesIt()
{
    // Submitted after resuming from the records: the result window is headed by
    // the exam's name, as for an exam just started, not by the window caption.
    QFETCH(int, paper);
    QFETCH(QString, heading);
    // Paper 0 means a practice, so its kind is 1 and it carries subject 11; paper 6 gives a paper
    // exam of kind 0.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_USED_SECONDS,F_EXAM_KIND,F_SUBJECT_ID) "
                                "VALUES (8,%1,1,'2026-03-01T08:00:00',600,%2,11)")
                     .arg(paper)
                     .arg(paper ? 0 : 1));
    m_bank->Exec(answerRow(8, 1, 1, 1, QStringLiteral("A")));
    m_bank->Exec(answerRow(8, 2, 2, 0, QString()));
    auto w = openMain(4);
    auto* lv4 = get<QTreeWidget>(w.get(), "Lv4");
    QCOMPARE(lv4->topLevelItemCount(), 1);
    QString shown;
    // Handles two windows in turn: in the exam window it queues a yes for the confirm box and
    // submits; in the result window it reads the heading label and accepts.
    m_onWindow = [&](QDialog* dialog) {
        if (auto* exam = qobject_cast<TFrmExam*>(dialog)) {
            m_boxes->Answers = {true};
            exam->BtnCompleteClick();
            return int(QDialog::Rejected);
        }
        if (auto* name = dialog->findChild<QLabel*>(QStringLiteral("LBPaperName")))
            shown = name->text();
        return int(QDialog::Accepted);
    };
    lv4->setCurrentItem(lv4->topLevelItem(0));
    w->Lv4DblClick();
    // Submitting from the exam window opens the result window next.
    QCOMPARE(m_windows, (QStringList{"TFrmExam", "TFrmResult"}));
    QCOMPARE(m_boxes->Take().size(), 1); // the yes/no question
    QCOMPARE(shown, heading);
}

void TestPages::reviewOfSubmittedExam()
{
    // An end time marks the exam as submitted; paper 7 has 100 points and a pass line of 60.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_USED_SECONDS,F_TOTAL_SCORE,F_END_TIME) "
                                "VALUES (8,7,1,'2026-03-01T08:00:00',300,2,'2026-03-01 08:05:00')"));
    m_bank->Exec(answerRow(8, 3, 1, 1, QStringLiteral("B"), 1));
    m_bank->Exec(answerRow(8, 1, 2, 1, QStringLiteral("B"), 1));
    // Only question 3 carries a score, so the stored answers can be checked for being left
    // untouched.
    m_bank->Exec(QStringLiteral("UPDATE T_EXAM_ANSWER SET F_USER_SCORE=2 WHERE F_QUESTION_ID=3"));
    auto w = openMain(4);
    auto* lv4 = get<QTreeWidget>(w.get(), "Lv4");
    // A score of 2 of 100 is under the line of 60, so the status is the failed one.
    QCOMPARE(rowTexts(lv4, 0), (QStringList{"1", "模拟一", "2026-03-01 08:00", "00:05:00", "2/100", "未通过"}));
    bool review = false;
    int examId = 0;
    m_onWindow = [&](QDialog* dialog) {
        auto* exam = qobject_cast<TFrmExam*>(dialog);
        review = exam->ReviewMode();
        examId = exam->ExamID();
        exam->reject();
        return int(QDialog::Rejected);
    };
    lv4->setCurrentItem(lv4->topLevelItem(0));
    // Return on the selected row opens the exam as a double-click does.
    QTest::keyClick(lv4, Qt::Key_Return);
    QCOMPARE(m_windows, QStringList{"TFrmExam"});
    // A submitted exam opens in review mode.
    QVERIFY(review);
    QCOMPARE(examId, 8);
    // Review writes nothing.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_ANSWER,F_USER_SCORE FROM T_EXAM_ANSWER ORDER BY F_QUESTION_INDEX")),
             (QVector<QStringList>{{"B", "2"}, {"B", "NULL"}}));
    // The used seconds stay at 300 although the window was opened and closed.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM")), QStringLiteral("300"));
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestPages::deleteRecord_data()
{
    // The reply to the confirm box, whether Delete or the context action is used, and text that
    // makes a statement fail.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("failing");
    QTest::newRow("yes, menu") << true << false << "";
    QTest::newRow("yes, Delete key") << true << true << "";
    QTest::newRow("no") << false << false << "";
    // Confirmed, but the delete procedure fails.
    QTest::newRow("statement fails") << true << false << "P_DELETE_EXAM";
}

void TestPages::deleteRecord()
{
    QFETCH(bool, answer);
    QFETCH(bool, byKey);
    QFETCH(QString, failing);
    // Exams 1 and 2 belong to user 1, exam 3 to user 2; each gets two answer rows, six in all.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES "
                                "(1,6,1,'2026-03-01T08:00:00'),(2,7,1,'2026-03-02T08:00:00'),(3,6,2,'2026-03-02T08:00:00')"));
    for (int exam = 1; exam <= 3; ++exam) {
        m_bank->Exec(answerRow(exam, 1, 1, 0, QString()));
        m_bank->Exec(answerRow(exam, 3, 2, 0, QString()));
    }
    auto w = openMain(4);
    auto* lv4 = get<QTreeWidget>(w.get(), "Lv4");
    // Newest first: exam 2 on paper 7, then exam 1 on paper 6; user 2's exam is not listed.
    QCOMPARE(column(lv4, 1), (QStringList{"模拟一", "专题一"}));
    lv4->setCurrentItem(lv4->topLevelItem(1)); // exam 1
    m_bank->FailWhenContains = failing;
    // The single queued reply answers the confirm box.
    m_boxes->Answers = {answer};
    m_bank->Statements.clear();
    if (byKey) {
        QTest::keyClick(lv4, Qt::Key_Delete);
    } else {
        auto* action = get<QAction>(w.get(), "MnDeleteExam");
        QCOMPARE(action->text(), QStringLiteral("删除记录"));
        action->trigger();
    }
    // The confirm box always comes; a warning follows only when the statement fails.
    QVector<TBox> expected{{QStringLiteral("提示信息"), QStringLiteral("确定要删除这条考试记录吗？"), TBsDlg::Icon::Question}};
    if (!failing.isEmpty())
        expected << TBox{QStringLiteral("提示信息"), QStringLiteral("删除记录失败！"), TBsDlg::Icon::Warning};
    QCOMPARE(m_boxes->Take(), expected);
    // The record goes only when the user confirms and the statement succeeds.
    const bool gone = answer && failing.isEmpty();
    // The procedure is sent whenever the user says yes, even in the row where it then fails.
    QCOMPARE(m_bank->Statements.contains(QStringLiteral("EXEC P_DELETE_EXAM 1,1")), answer);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT GROUP_CONCAT(F_EXAM_ID) FROM (SELECT F_EXAM_ID FROM T_EXAM ORDER BY 1)")),
             gone ? QStringLiteral("2,3") : QStringLiteral("1,2,3"));
    // Exam 1's two answer rows go with it, leaving exam 2's and exam 3's four.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=1")), gone ? QStringLiteral("0") : QStringLiteral("2"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), gone ? QStringLiteral("4") : QStringLiteral("6"));
    // The page is refilled after a successful delete.
    QCOMPARE(column(lv4, 1), gone ? QStringList{"模拟一"} : (QStringList{"模拟一", "专题一"}));
}

void TestPages::deleteIsAllOrNothing()
{
    // The exam record cannot go: its answer rows stay too. Another user's exam
    // is never removed.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES (1,6,1),(3,6,2)"));
    m_bank->Exec(answerRow(1, 1, 1, 0, QString()));
    m_bank->Exec(answerRow(3, 1, 1, 0, QString()));
    // The trigger aborts any delete on T_EXAM, so the exam row cannot be removed.
    m_bank->ChangeSchema({QStringLiteral("CREATE TRIGGER TR_KEEP BEFORE DELETE ON T_EXAM BEGIN SELECT RAISE(ABORT,'kept'); END")});
    TQuery q;
    QString error;
    // The procedure fails, and the answer count stays at 2, so any answer rows it removed first
    // are put back with the failing exam delete.
    QVERIFY(!Dm->ExecQuery(q, Build(DeleteExam, {{u"ExamID", 1}, {u"UserID", 1}}), &error));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), QStringLiteral("2"));
    m_bank->ChangeSchema({QStringLiteral("DROP TRIGGER TR_KEEP")});
    // Exam 3 belongs to user 2. Deleting it as user 1 succeeds as a statement but removes nothing,
    // so both counts stay at 2.
    QVERIFY2(Dm->ExecQuery(q, Build(DeleteExam, {{u"ExamID", 3}, {u"UserID", 1}}), &error), qPrintable(error));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), QStringLiteral("2"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("2"));
}

// ------------------------------------------------------------------- page 3

void TestPages::collectList()
{
    // 100 characters, well over the line length, so the list has to cut it.
    const QString longStem = QStringLiteral("很长的题干").repeated(20);
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TITLE='%1' WHERE F_QUESTION_ID=2").arg(longStem));
    // In the order collected; a question collected twice shows once; other
    // subjects, other users and questions that are gone do not show.
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_COLLECT_ID,F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES "
                                "(1,11,3,1),(2,11,2,1),(3,11,3,1),(4,12,5,1),(5,11,1,2),(6,11,99,1),(7,11,4,1)"));
    // Questions 3, 2 and 4 show in order of first collection; question 3's second row, subject 12,
    // user 2 and the missing question 99 are left out.
    auto w = openMain(3);
    auto* lv3 = get<QTreeWidget>(w.get(), "Lv3");
    QCOMPARE(headers(lv3), (QStringList{"序号", "题型", "试题", "所在试卷", "下次复习", "掌握度"}));
    // The collection view is read first, then the review table for the same user and subject; with
    // no review rows those two columns stay empty.
    QCOMPARE(m_bank->Statements, (QStringList{"SELECT * FROM V_USER_COLLECT WHERE F_SUBJECT_ID=11 AND F_USER_ID=1 ORDER BY F_COLLECT_ID",
                                              "SELECT * FROM T_QUESTION_REVIEW WHERE F_USER_ID=1 AND F_SUBJECT_ID=11"}));
    QCOMPARE(lv3->topLevelItemCount(), 3);
    QCOMPARE(rowTexts(lv3, 0), (QStringList{"1", "判断题", "第三题", "专题一", "", ""}));
    // The stem is cut to 59 characters plus an ellipsis, 60 in all.
    QCOMPARE(rowTexts(lv3, 1), (QStringList{"2", "多选题", longStem.left(59) + QStringLiteral("…"), "专题一", "", ""}));
    QCOMPARE(rowTexts(lv3, 2), (QStringList{"3", "Office操作题", "操作题", "专题一", "", ""}));
    // The tooltip keeps the whole stem.
    QCOMPARE(lv3->topLevelItem(1)->toolTip(2), longStem);
    // Double-click: the question alone, read-only, with its explanation.
    int shown = 0;
    QString answerText;
    // The explanation window is only read and rejected.
    m_onWindow = [&](QDialog* dialog) {
        auto* explain = qobject_cast<TFrmExplan*>(dialog);
        shown = explain->QuestionID;
        answerText = get<QLabel>(explain, "LBAnswer")->text();
        return int(QDialog::Rejected);
    };
    lv3->setCurrentItem(lv3->topLevelItem(0));
    w->Lv3DblClick();
    QCOMPARE(m_windows, QStringList{"TFrmExplan"});
    QCOMPARE(shown, 3);
    QCOMPARE(answerText, QStringLiteral("正确答案：B"));
    // Viewing a collected question creates no exam.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("0"));
}

void TestPages::collectPractice()
{
    // User 1 has questions 3 and 1 collected in subject 11, with question 3 twice, so the practice
    // has two questions in that order.
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_COLLECT_ID,F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES "
                                "(1,11,3,1),(2,11,1,1),(3,11,3,1),(4,12,5,1),(5,11,2,2),(6,11,99,1)"));
    Clock::Set(QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)));
    auto w = openMain(3);
    QString title, clock;
    int examId = 0;
    m_onWindow = [&](QDialog* dialog) {
        auto* exam = qobject_cast<TFrmExam*>(dialog);
        title = exam->windowTitle();
        examId = exam->ExamID();
        // 61 s pass before the timer fires.
        Clock::Advance(61000);
        exam->tmr1Timer();
        clock = get<QLabel>(exam, "LTime")->text();
        exam->reject();
        return int(QDialog::Rejected);
    };
    // A real button click, so the click signal is connected to the handler.
    get<QPushButton>(w.get(), "BtnCollectPractice")->click();
    QVERIFY(m_bank->Statements.contains(QStringLiteral("EXEC P_CREATE_COLLECT_EXAM 11,1")));
    QCOMPARE(m_windows, QStringList{"TFrmExam"});
    QCOMPARE(title, QStringLiteral("一级MS--收藏练习   试题数量：2题"));
    // A practice has no limit, so 61 s show as 00:01:01 counting up.
    QCOMPARE(clock, QStringLiteral("00:01:01")); // no limit: the clock counts up
    // The practice is the only exam: paper 0, user 1, kind 1, subject 11.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_EXAM_KIND,F_SUBJECT_ID FROM T_EXAM")),
             (QVector<QStringList>{{QString::number(examId), "0", "1", "1", "11"}}));
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_QUESTION_ID,F_QUESTION_INDEX FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1 ORDER BY F_ANSWER_ID").arg(examId)),
             (QVector<QStringList>{{"3", "1"}, {"1", "2"}}));
    // It is listed with the user's exams.
    w->btn4Click();
    QCOMPARE(column(get<QTreeWidget>(w.get(), "Lv4"), 1), QStringList{"收藏练习"});
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestPages::wrongPractice()
{
    // Exams 1, 2 and 4 are paper exams of user 1; exam 3 belongs to user 2; exam 5 is a practice
    // in subject 11.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_EXAM_KIND,F_SUBJECT_ID) VALUES "
                                "(1,6,1,0,NULL),(2,7,1,0,NULL),(3,6,2,0,NULL),(4,9,1,0,NULL),(5,0,1,1,11)"));
    m_bank->Exec(answerRow(1, 1, 1, 1, QStringLiteral("B")));   // wrong
    m_bank->Exec(answerRow(1, 2, 2, 1, QStringLiteral("A|C"))); // right, later wrong in exam 5
    m_bank->Exec(answerRow(1, 3, 3, 1, QStringLiteral("A")));   // wrong, later right in exam 2
    m_bank->Exec(answerRow(1, 4, 4, 1, QStringLiteral("x")));   // an Office question is never practised here
    m_bank->Exec(answerRow(2, 3, 1, 1, QStringLiteral("B")));
    m_bank->Exec(answerRow(2, 1, 2, 0, QString()));             // not answered: not a newer answer
    m_bank->Exec(answerRow(3, 2, 1, 1, QStringLiteral("A")));   // another user
    m_bank->Exec(answerRow(4, 5, 1, 1, QStringLiteral("A")));   // another subject
    m_bank->Exec(answerRow(5, 2, 1, 1, QStringLiteral("A")));
    auto w = openMain(3);
    QString title;
    int examId = 0;
    m_onWindow = [&](QDialog* dialog) {
        auto* exam = qobject_cast<TFrmExam*>(dialog);
        title = exam->windowTitle();
        examId = exam->ExamID();
        exam->reject();
        return int(QDialog::Rejected);
    };
    // Called directly, without the button's signal.
    w->BtnWrongPracticeClick();
    QVERIFY(m_bank->Statements.contains(QStringLiteral("EXEC P_CREATE_WRONG_EXAM 11,1")));
    QCOMPARE(title, QStringLiteral("一级MS--错题练习   试题数量：2题"));
    // A wrong-answer practice: paper 0, kind 2, subject 11.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_PAPER_ID,F_USER_ID,F_EXAM_KIND,F_SUBJECT_ID FROM T_EXAM WHERE F_EXAM_ID=%1").arg(examId)),
             (QVector<QStringList>{{"0", "1", "2", "11"}}));
    // Newest mistakes first, each once.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_QUESTION_ID,F_QUESTION_INDEX FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1 ORDER BY F_ANSWER_ID").arg(examId)),
             (QVector<QStringList>{{"2", "1"}, {"1", "2"}}));
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestPages::rightAnswerLeavesWrongList()
{
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES (1,6,1)"));
    // Question 1 answered B, the only wrong answer in the bank.
    m_bank->Exec(answerRow(1, 1, 1, 1, QStringLiteral("B")));
    auto w = openMain(3);
    // Answer it right in the practice and leave the window.
    m_onWindow = [&](QDialog* dialog) {
        auto* exam = qobject_cast<TFrmExam*>(dialog);
        get<QAbstractButton>(exam, "CKA")->setChecked(true);
        exam->reject();
        return int(QDialog::Rejected);
    };
    w->BtnWrongPracticeClick();
    QCOMPARE(m_windows.size(), 1);
    // The practice's answer row holds A although the window was only left, not submitted.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_EXAM_ID<>1")), QStringLiteral("A"));
    // The right answer took the question off the wrong list, so this click opens no window and
    // shows a box instead.
    w->BtnWrongPracticeClick();
    QCOMPARE(m_windows.size(), 1);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("您还没有做错的试题！"), TBsDlg::Icon::Information}}));
    // No third exam was created by the second click.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("2"));
}

void TestPages::nothingToPractise_data()
{
    QTest::addColumn<bool>("collected");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("text");
    // The statement sent and the box shown for each practice button.
    QTest::newRow("collected") << true << "EXEC P_CREATE_COLLECT_EXAM 11,1" << "您还没有收藏的试题！";
    QTest::newRow("wrong") << false << "EXEC P_CREATE_WRONG_EXAM 11,1" << "您还没有做错的试题！";
}

void TestPages::nothingToPractise()
{
    QFETCH(bool, collected);
    QFETCH(QString, statement);
    QFETCH(QString, text);
    // Only rows that do not count: another subject's, another user's, a right answer.
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (12,5,1),(11,1,2)"));
    // Exam 1 answers question 1 right; exam 2 is on paper 9 of subject 12.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES (1,6,1),(2,9,1)"));
    m_bank->Exec(answerRow(1, 1, 1, 1, QStringLiteral("A")));
    m_bank->Exec(answerRow(2, 5, 1, 1, QStringLiteral("A")));
    auto w = openMain(3);
    m_bank->Statements.clear();
    get<QPushButton>(w.get(), collected ? "BtnCollectPractice" : "BtnWrongPractice")->click();
    // The procedure is still sent; its empty result leads to the box.
    QCOMPARE(m_bank->Statements.first(), statement);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), text, TBsDlg::Icon::Information}}));
    QVERIFY(m_windows.isEmpty());
    // No exam is created, so the count stays at the two inserted above.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("2"));
}

void TestPages::cancelCollect()
{
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_COLLECT_ID,F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES "
                                "(1,11,3,1),(2,11,1,1),(3,11,3,1),(4,12,3,1)"));
    auto w = openMain(3);
    auto* lv3 = get<QTreeWidget>(w.get(), "Lv3");
    const qsizetype sent = m_bank->Statements.size();
    // With no row selected nothing is sent.
    w->BtnCancelCollectClick(); // nothing selected
    QCOMPARE(m_bank->Statements.size(), sent);
    lv3->setCurrentItem(lv3->topLevelItem(0));
    m_bank->Statements.clear();
    get<QPushButton>(w.get(), "BtnCancelCollect")->click();
    // Deletes by subject, question and user, so both collection rows of question 3 go, not only
    // the one selected; the text is compared exactly.
    QCOMPARE(m_bank->Statements.first(), QStringLiteral("DELETE FROM  T_USER_COLLECT WHERE F_SUBJECT_ID=11 AND F_QUESTION_ID=3 AND F_USER_ID=1"));
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("取消收藏成功！"), TBsDlg::Icon::Information}}));
    // Refilled: only question 1 is left on the page.
    QCOMPARE(column(lv3, 2), QStringList{"第一题"});
    // Collection row 4, question 3 in subject 12, stays.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_COLLECT_ID FROM T_USER_COLLECT ORDER BY 1")), (QVector<QStringList>{{"2"}, {"4"}}));
    // A failing delete says so and keeps the row.
    lv3->setCurrentItem(lv3->topLevelItem(0));
    // Makes the next delete fail.
    m_bank->FailWhenContains = QStringLiteral("DELETE");
    w->BtnCancelCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("取消收藏失败！"), TBsDlg::Icon::Warning}}));
    // After the failure the page still shows the row.
    QCOMPARE(column(lv3, 2), QStringList{"第一题"});
}

// ------------------------------------------------------------------- page 5

void TestPages::videoList()
{
    // Inserted out of index order, with one row of subject 12, so sorting and filtering can be
    // checked.
    m_bank->Exec(QStringLiteral("INSERT INTO T_VIDEO_COURSE(F_SUBJECT_ID,F_VIDEO_INDEX,F_VIDEO_NAME,F_VIDEO_FILE,F_VIDEO_MINUTES,F_VIDEO_SECONDS) VALUES "
                                "(11,2,'第二课','course/b.mp4',12,NULL),(11,1,'第一课','course/a.mp4',NULL,NULL),(12,1,'别科','course/c.mp4',3,NULL),"
                                "(11,3,'第三课','course/d.mp4',1,4)"));
    auto w = openMain(5);
    auto* lv5 = get<QTreeWidget>(w.get(), "Lv5");
    QCOMPARE(m_bank->Statements, QStringList{"SELECT * FROM T_VIDEO_COURSE WHERE F_SUBJECT_ID=11 ORDER BY F_VIDEO_INDEX"});
    QCOMPARE(headers(lv5), (QStringList{"序号", "课程名称", "时长"}));
    // Minutes and seconds both NULL leave the length empty.
    QCOMPARE(rowTexts(lv5, 0), (QStringList{"1", "第一课", ""}));
    QCOMPARE(rowTexts(lv5, 1), (QStringList{"2", "第二课", "12分钟"}));
    // Seconds known and positive win over the minutes: 4 s, not 1 minute.
    QCOMPARE(rowTexts(lv5, 2), (QStringList{"3", "第三课", "4秒"}));
    // The row keeps the file path relative to the base URL.
    QCOMPARE(lv5->topLevelItem(1)->data(0, TFrmMain::VideoFileRole).toString(), QStringLiteral("course/b.mp4"));
    // With no row selected no window opens.
    w->Lv5DblClick(); // nothing selected
    QVERIFY(m_windows.isEmpty());
}

void TestPages::videoPlays()
{
    // The server serves the demo clip under the path stored in the bank.
    m_server->Put(QStringLiteral("course/a.mp4"), demoVideo());
    m_bank->Exec(QStringLiteral("INSERT INTO T_VIDEO_COURSE(F_SUBJECT_ID,F_VIDEO_INDEX,F_VIDEO_NAME,F_VIDEO_FILE,F_VIDEO_MINUTES) VALUES (11,1,'第一课','course/a.mp4',1)"));
    auto w = openMain(5);
    auto* lv5 = get<QTreeWidget>(w.get(), "Lv5");
    lv5->setCurrentItem(lv5->topLevelItem(0));
    bool available = true, opened = false, moving = false, paused = false;
    QString title, before, after;
    qint64 duration = 0;
    m_onWindow = [&](QDialog* dialog) {
        auto* player = qobject_cast<TFrmVideo*>(dialog);
        title = player->windowTitle();
        // No player object means this machine has no multimedia backend; the window is rejected at
        // once.
        available = player->Video()->Player() != nullptr;
        if (!available)
            return int(QDialog::Rejected);
        player->show();
        // Waits up to 15 s until the clip reports a length or the window reports a failure in a
        // box.
        opened = QTest::qWaitFor([&] { return player->Video()->Duration() > 0 || !m_boxes->Boxes.isEmpty(); }, 15000);
        if (!opened || !m_boxes->Boxes.isEmpty())
            return int(QDialog::Rejected);
        duration = player->Video()->Duration();
        // It plays at once; the button pauses it.
        before = get<QPushButton>(player, "BtnPlay")->text();
        // Playback is moving once the current-position label leaves zero.
        moving = QTest::qWaitFor([&] { return get<QLabel>(player, "LBCur")->text() != QStringLiteral("00:00:00"); }, 5000);
        // The button toggles playback; after a click it offers to play again.
        player->BtnPlayClick();
        after = get<QPushButton>(player, "BtnPlay")->text();
        paused = QTest::qWaitFor([&] { return !player->Video()->Player()->IsPlaying(); }, 5000);
        return int(QDialog::Rejected);
    };
    w->Lv5DblClick();
    QCOMPARE(m_windows, QStringList{"TFrmVideo"});
    QCOMPARE(title, QStringLiteral("第一课"));
    // Even without a player the window reports the failure in one box.
    if (!available) {
        // Without a player the failure is said all the same.
        QCOMPARE(m_boxes->Take().size(), 1);
        QSKIP("no multimedia backend on this machine: playback not checked");
    }
    // A box here means the backend failed to open the clip, so playback is not checked.
    if (!m_boxes->Boxes.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the multimedia backend cannot play here: ") + m_boxes->Take().first().Text));
    QVERIFY(opened);
    // The length must lie within a tenth of 3000000.
    QVERIFY(qAbs(duration - 3000000) < 300000);
    QCOMPARE(before, QStringLiteral("暂停"));
    QVERIFY(moving);
    QCOMPARE(after, QStringLiteral("播放"));
    QVERIFY(paused);
    // The clip was fetched from the test server.
    QVERIFY(m_server->Requests(QStringLiteral("course/a.mp4")) > 0);
}

void TestPages::videoUnreachable()
{
    // The server answers not found for this path.
    m_server->SetMode(QStringLiteral("course/gone.mp4"), TFileServer::Mode::NotFound);
    m_bank->Exec(QStringLiteral("INSERT INTO T_VIDEO_COURSE(F_SUBJECT_ID,F_VIDEO_INDEX,F_VIDEO_NAME,F_VIDEO_FILE,F_VIDEO_MINUTES) VALUES (11,1,'丢失','course/gone.mp4',1)"));
    auto w = openMain(5);
    auto* lv5 = get<QTreeWidget>(w.get(), "Lv5");
    lv5->setCurrentItem(lv5->topLevelItem(0));
    m_onWindow = [&](QDialog* dialog) {
        // Shown so loading starts; the handler waits up to 15 s for the failure box.
        dialog->show();
        if (!QTest::qWaitFor([&] { return !m_boxes->Boxes.isEmpty(); }, 15000))
            return int(QDialog::Rejected);
        // More reports of the same failure add no box.
        QTest::qWait(300);
        return int(QDialog::Rejected);
    };
    w->Lv5DblClick();
    QCOMPARE(m_windows, QStringList{"TFrmVideo"});
    // Exactly one warning, even though the failure may be reported more than once.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("视频加载失败，请检查网络连接！"), TBsDlg::Icon::Warning}}));
    // The main window goes on working.
    w->btn5Click();
    QCOMPARE(lv5->topLevelItemCount(), 1);
}

// ---------------------------------------------------------------- all pages

void TestPages::failingStatementLeavesPageEmpty_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("list");
    // Page number, text that makes the page's query fail, and the name of the page's list.
    QTest::newRow("collected") << 3 << "V_USER_COLLECT" << "Lv3";
    QTest::newRow("exams") << 4 << "V_USER_EXAM" << "Lv4";
    QTest::newRow("videos") << 5 << "T_VIDEO_COURSE" << "Lv5";
}

void TestPages::failingStatementLeavesPageEmpty()
{
    QFETCH(int, page);
    QFETCH(QString, failing);
    QFETCH(QString, list);
    // One row for each page, so each list has something to lose.
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (11,1,1)"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES (1,6,1)"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_VIDEO_COURSE(F_SUBJECT_ID,F_VIDEO_INDEX,F_VIDEO_NAME,F_VIDEO_FILE) VALUES (11,1,'课','a.mp4')"));
    auto w = openMain(page);
    auto* lv = w->findChild<QTreeWidget*>(list);
    QCOMPARE(lv->topLevelItemCount(), 1);
    // Only the query of the page under test fails.
    m_bank->FailWhenContains = failing;
    // Refilling with a failing query empties the list and shows no box.
    w->FillPaperList(page);
    QCOMPARE(lv->topLevelItemCount(), 0);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

int main(int argc, char** argv)
{
    // Runs before QApplication is built.
    PrepareProcess(); // the program's media backend
    QApplication app(argc, argv);
    // qExec runs every private slot of this object, with init and cleanup around each.
    TestPages test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pages.moc"
