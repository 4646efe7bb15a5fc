// Nothing is lost when things fail: a whole practice with each of its
// statements failing in turn, a client killed between two moves, a program
// folder and a download folder that cannot be written, and a second process
// (tksql) writing to and changing the embedded bank while the client runs.

#include "DbQuery.h"
#include "FileServer.h"
#include "RemoteFiles.h"
#include "Settings.h"
#include "SqlText.h"
#include "TestSupport.h"
#include "accounts/UnUserLogin.h"
#include "exam/ExamWidgets.h"
#include "exam/UnExam.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {

// Seed rows for every test's fresh bank: user 7 with phone 13900000001 and password secret1,
// subject 11, and paper 5 whose four questions 301 to 304 are linked in positions 1 to 4, so a
// started exam always holds four answer rows.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','secret1','13900000001')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'专题一',20,12,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),"
                   "(302,2,'多选题',1.5,'a|b|c|d','','A|C'),"
                   "(303,3,'判断题',2,'对|错','','A'),"
                   "(304,1,'第四',3,'x|y|z','','C')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,301,1),(5,302,2),(5,303,3),(5,304,4)"),
};

// Compared with == against the recorded box text, so it must match the client's warning character
// for character.
const QString kAnswerLost = QStringLiteral("答案保存失败，请检查网络连接！");

// Clicks the option box found by object name on the form, as a user would, so the form's own click
// handling stores the answer.
void tick(TFrmExam* w, const char* box)
{
    get<TOptionBox>(w, box)->click();
}

// Start, answer, mark, collect, forward, back, jump, close.
void playPractice(TFrmExam* w)
{
    // PaperID must be set before StartExam. Traced: row 1 gets B and is marked and collected, row
    // 2 gets A and C, row 3 gets A, the form goes back to row 2 and adds B, then jumps to
    // zero-based row 3 (the fourth) and ticks C before closing.
    w->PaperID = 5;
    w->StartExam();
    tick(w, "CKB");
    w->BtnMarkClick();
    w->BtnCollectClick();
    w->BtnNextClick();
    tick(w, "CKA");
    tick(w, "CKC");
    w->BtnNextClick();
    tick(w, "CKA");
    w->BtnPreClick();
    tick(w, "CKB");
    get<QListWidget>(w, "Lv1")->setCurrentRow(3);
    tick(w, "CKC");
    w->BtnCollectClick();
    w->BtnPreClick();
    w->BtnNextClick();
    w->reject();
}

// Returns the quoted answer of an answer UPDATE, e.g. "F_USER_ANSWER='A|C' WHERE F_ANSWER_ID=2"
// gives "A|C"; with no match the captured text is empty.
QString answerOf(const QString& update)
{
    // Static so the pattern is compiled once and reused for every statement scanned.
    static const QRegularExpression re(QStringLiteral("F_USER_ANSWER='([^']*)' WHERE F_ANSWER_ID=(\\d+)"));
    return re.match(update).captured(1);
}

// The pattern is anchored at the end of the statement; without a match the empty capture converts
// to 0.
int answerIdOf(const QString& update)
{
    static const QRegularExpression re(QStringLiteral("WHERE F_ANSWER_ID=(\\d+)$"));
    return re.match(update).captured(1).toInt();
}

} // namespace

// Qt Test runs each private slot as one test function.
class TestFaults : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, so each one starts from a
    // newly seeded bank and an empty box recorder.
    void init();
    void cleanup();
    void everyStatementFailingInTurn();
    void killedBetweenMoves();
    void readOnlyProgramFolder();
    void downloadFolderNotWritable();
    void secondProcessWrites();
    void secondProcessChangesSchema();

private:
    // Owns the seeded bank; it also counts statements sent (Sent), keeps their text (Statements)
    // and can fail a chosen one.
    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
};

void TestFaults::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    // User 7 and subject 11 match the rows seeded in kBank.
    Dm->UserID = 7;
    Dm->SubjectID = 11;
    Dm->SubjectName = QStringLiteral("一级MS");
}

void TestFaults::cleanup()
{
    // Released in the reverse order of creation in init.
    m_boxes.reset();
    m_bank.reset();
}

void TestFaults::everyStatementFailingInTurn()
{
    // The practice once without a failure: how many statements it sends.
    {
        // Scoped so the form is destroyed before Sent is read, and statements sent while it closes
        // are counted too.
        TFrmExam w;
        playPractice(&w);
        // Drains the boxes of the clean run so they are not checked as belonging to a failing run.
        m_boxes->Take();
    }
    const int total = m_bank->Sent;
    // Guards that the loop below covers a meaningful number of failure points.
    QVERIFY(total > 15);
    // failing is 1-based, matching Sent, while Statements is indexed from 0.
    for (int failing = 1; failing <= total; ++failing) {
        // Called by hand because Qt Test wraps only the whole test function; each failing run
        // needs its own fresh bank and statement count.
        cleanup();
        init();
        // Set before the form is built, so every statement the form sends is counted from the
        // start of this fresh fixture.
        m_bank->FailStatementNumber = failing;
        TFrmExam w;
        playPractice(&w);
        const QVector<TBox> boxes = m_boxes->Take();
        // value() returns an empty string rather than asserting if the index is past the recorded
        // statements.
        const QString context = QStringLiteral("statement %1 of %2 failed: %3").arg(failing).arg(total).arg(m_bank->Statements.value(failing - 1));
        const QByteArray where = context.toUtf8();

        // Every state the sheet shows as stored (answered, marked) is what the bank holds.
        QListWidget* sheet = get<QListWidget>(&w, "Lv1");
        // Bounded by both counts so a short status list cannot be read past its end.
        for (int i = 0; i < sheet->count() && i < w.AnswerStatusList().size(); ++i) {
            // AnswerIdRole ties each sheet row to its T_EXAM_ANSWER row.
            const int answerId = sheet->item(i)->data(TFrmExam::AnswerIdRole).toInt();
            // COALESCE turns NULL into 0, so a never-written status compares equal to the form's
            // "0".
            const QString stored = m_bank->Scalar(
                QStringLiteral("SELECT COALESCE(F_ANSWER_STATUS,0) FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(answerId));
            QVERIFY2(w.AnswerStatusList().at(i) == stored, where.constData());
            const QString mark = m_bank->Scalar(
                QStringLiteral("SELECT COALESCE(F_MARK_STATUS,0) FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(answerId));
            QVERIFY2(w.MarkStatusList().value(i) == mark, where.constData());
        }
        // The last answer sent for each question is in the bank, or its failure was reported.
        QMap<int, QString> lastSent;
        QSet<int> failed;
        // Example: if answer 2 is sent as A and then as A|C and the second UPDATE fails, lastSent
        // keeps A but 2 stays in failed and is skipped; if the first fails and the second
        // succeeds, 2 leaves failed and A|C must be stored.
        for (int n = 0; n < m_bank->Statements.size(); ++n) {
            const QString& sql = m_bank->Statements.at(n);
            if (!sql.startsWith(QLatin1String("UPDATE T_EXAM_ANSWER SET F_USER_SCORE")))
                continue;
            const int id = answerIdOf(sql);
            // n is 0-based, hence n + 1 against the 1-based failing.
            if (n + 1 == failing) {
                failed.insert(id);
                continue;
            }
            lastSent[id] = answerOf(sql);
            failed.remove(id);
        }
        for (auto it = lastSent.cbegin(); it != lastSent.cend(); ++it) {
            if (failed.contains(it.key()))
                continue;
            QVERIFY2(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(it.key()))
                         == it.value(),
                     where.constData());
        }
        // Only a failed answer UPDATE obliges the form to warn; any other failing statement must
        // produce no such warning.
        const bool answerLost = m_bank->Statements.value(failing - 1).startsWith(QLatin1String("UPDATE T_EXAM_ANSWER SET F_USER_SCORE"));
        if (answerLost) {
            bool reported = false;
            for (const TBox& b : boxes)
                reported = reported || (b.Text == kAnswerLost && b.Icon == TBsDlg::Icon::Warning);
            QVERIFY2(reported, where.constData());
        }
        // Any failure the user was told about is a failure that happened.
        for (const TBox& b : boxes)
            QVERIFY2(b.Text != kAnswerLost || answerLost, where.constData());
    }
}

void TestFaults::killedBetweenMoves()
{
    // The player runs in its own process on the bank folder, so killing it cannot disturb this
    // test process.
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the child build widgets without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    player.setProcessEnvironment(env);
    player.start(QStringLiteral(FAULTPLAYER_PATH), {m_bank->Folder()});
    QVERIFY(player.waitForStarted());
    QByteArray said;
    QElapsedTimer timer;
    timer.start();
    // Waits up to 30 seconds for "moved" on stdout and stops early if the child exits, so a
    // crashed player fails the check below instead of hanging.
    while (!said.contains("moved") && timer.elapsed() < 30000 && player.state() == QProcess::Running) {
        // Returns within a second even without output, so the loop conditions are rechecked.
        player.waitForReadyRead(1000);
        said += player.readAllStandardOutput();
    }
    QVERIFY2(said.contains("moved"), said.constData());
    player.kill(); // SIGKILL: no clean shutdown, no checkpoint
    QVERIFY(player.waitForFinished());
    // A restart: the bank opened afresh holds both answers stored before the kill.
    m_bank->Module->DB1->Close();
    TQuery q;
    QVERIFY(m_bank->Module->OpenQuery(q, QStringLiteral("SELECT F_ANSWER_ID,F_USER_ANSWER FROM T_EXAM_ANSWER ORDER BY F_ANSWER_ID")));
    // One row per question of paper 5; ordered by id, the first two must hold the answers given
    // before the kill.
    QCOMPARE(q.RecordCount(), 4);
    q.First();
    QCOMPARE(q.AsString(QStringLiteral("F_USER_ANSWER")), QStringLiteral("B"));
    q.Next();
    QCOMPARE(q.AsString(QStringLiteral("F_USER_ANSWER")), QStringLiteral("A|C"));
}

void TestFaults::readOnlyProgramFolder()
{
    // Stays read-only until the end of the function, covering the login and the exam.
    TReadOnlyFolder readOnly(m_bank->Folder());
    // The settings failure is reported, and the login goes on.
    TFrmUserLOgin login;
    get<QLineEdit>(&login, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    get<QLineEdit>(&login, "EdPwd")->setText(QStringLiteral("secret1"));
    // Saving user info forces the settings write that the read-only folder makes fail.
    get<QCheckBox>(&login, "CKSaveUserInfo")->setChecked(true);
    login.BtnLoginAClick();
    const QVector<TBox> boxes = m_boxes->Take();
    // Exactly one box: the settings warning, and nothing from the login itself.
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Icon, TBsDlg::Icon::Warning);
    QVERIFY(boxes.first().Text.contains(QLatin1String("UserInfo.dll")));
    QVERIFY(Dm->LoginOK);
    // Nothing partial of the settings file is left behind.
    QVERIFY(!QFile::exists(Settings::UserInfoFile()));
    // The exam works: answers are stored in the bank.
    TFrmExam w;
    w.PaperID = 5;
    w.StartExam();
    tick(&w, "CKB");
    w.BtnNextClick();
    w.reject();
    QCOMPARE(m_boxes->Take(), QVector<TBox>{});
    // Answer row 1 is the first question, which got B before BtnNextClick.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("B"));
}

void TestFaults::downloadFolderNotWritable()
{
    TFileServer server;
    server.Put(QStringLiteral("task.docx"), "PK-document");
    const QString folder = m_bank->Folder() + QStringLiteral("QFiles/");
    QDir().mkpath(folder);
    QString local;
    {
        // The braces end the read-only state before the second download below.
        TReadOnlyFolder readOnly(folder);
        DownloadFile(server.BaseUrl(), QStringLiteral("task.docx"), folder, &local, QString());
    }
    // On failure the local path stays empty and no partial file remains in the folder.
    QVERIFY(local.isEmpty());
    QCOMPARE(FilesIn(folder), QStringList{});
    // Once it can be written, the same call works.
    DownloadFile(server.BaseUrl(), QStringLiteral("task.docx"), folder, &local, QString());
    QCOMPARE(ReadBytes(local), QByteArray("PK-document"));
}

void TestFaults::secondProcessWrites()
{
    TQuery first;
    // This exam is the 1 in the final T_EXAM count.
    QVERIFY(Dm->OpenQuery(first, SqlText::Build(SqlText::CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    // tksql writes the bank again and again while the client stores answers and makes exams.
    int tksqlRuns = 0;
    QString tksqlFailure;
    QProcess tksql;
    // Even runs change user 7's password and odd runs create an exam; over runs 0 to 19 the ten
    // odd runs add ten exams.
    auto startTksql = [&] {
        const QString sql = tksqlRuns % 2 ? QStringLiteral("EXEC P_CREATE_EXAM 5,7")
                                          : QStringLiteral("UPDATE T_USER SET F_PASSWORD='p%1' WHERE F_USER_ID=7").arg(tksqlRuns);
        tksql.start(QStringLiteral(TKSQL_PATH), {QStringLiteral("--bank"), m_bank->Folder() + QStringLiteral("TKDB.db"), sql});
    };
    // On a non-zero exit the output is kept and no further run starts; otherwise the next run
    // starts until 20 have finished.
    QObject::connect(&tksql, &QProcess::finished, &tksql, [&](int code) {
        if (code != 0)
            tksqlFailure = QString::fromLocal8Bit(tksql.readAllStandardError() + tksql.readAllStandardOutput());
        ++tksqlRuns;
        if (tksqlRuns < 20 && tksqlFailure.isEmpty())
            startTksql();
    });
    startTksql();
    int clientStatements = 0;
    QElapsedTimer timer;
    timer.start();
    // The 60-second limit ends the loop if tksql stalls; QTest::qWait spins the event loop, which
    // is what lets the finished handler fire and restart tksql.
    while (tksqlRuns < 20 && tksqlFailure.isEmpty() && timer.elapsed() < 60000) {
        TQuery q;
        QString error;
        // Cycles through answer ids 1 to 4: counts 0, 3 and 4 give ids 1, 4 and 1.
        const int answer = 1 + clientStatements % 4;
        QVERIFY2(Dm->ExecQuery(q, SqlText::Build(SqlText::UpdateAnswer, {{u"Score", 1.0}, {u"Status", 1}, {u"Mark", 0},
                                                                          {u"Answer", u"A"}, {u"AnswerID", answer}}), &error),
                 qPrintable(error));
        // Each loop pass also creates one exam, giving 1 + clientStatements + 10 exams in all.
        QVERIFY2(Dm->OpenQuery(q, SqlText::Build(SqlText::CreateExam, {{u"PaperID", 5}, {u"UserID", 7}}), &error), qPrintable(error));
        ++clientStatements;
        // A person moves a few times a second at most; a loop that writes
        // without a pause would only measure SQLite's unfair lock retries.
        QTest::qWait(5);
    }
    // Waits for the last tksql run to finish before its results are checked.
    tksql.waitForFinished();
    QVERIFY2(tksqlFailure.isEmpty(), qPrintable(tksqlFailure));
    QCOMPARE(tksqlRuns, 20);
    QVERIFY(clientStatements > 0);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QString::number(1 + clientStatements + 10));
}

void TestFaults::secondProcessChangesSchema()
{
    TFrmExam w;
    w.PaperID = 5;
    // The first answer is stored before the schema change, the rest after it.
    w.StartExam();
    tick(&w, "CKB");
    w.BtnNextClick();
    // Another connection changes a table and a view the client reads, while its connection stays open.
    for (const QString& sql : {QStringLiteral("ALTER TABLE T_QUESTION ADD COLUMN F_EXTRA TEXT"),
                               QStringLiteral("DROP VIEW V_EXAM_ANSWER"),
                               QStringLiteral("CREATE VIEW V_EXAM_ANSWER AS"
                                              " SELECT a.F_EXAM_ID, a.F_ANSWER_ID, a.F_QUESTION_ID, q.F_QUESTION_TYPE_ID, q.F_QUESTION_TITLE,"
                                              " q.F_SCORE, q.F_QUESTION_TIMG, q.F_OPTION, q.F_OPTION_IMG, q.F_ANSWER, a.F_USER_ANSWER,"
                                              " q.F_QUESTION_FILE, q.F_QUESTION_HTML, a.F_ANSWER_STATUS, a.F_MARK_STATUS, a.F_JUGE_FLAG,"
                                              " a.F_COMPLETE_FLAG, a.F_USER_SCORE, q.F_EXTRA"
                                              " FROM T_EXAM_ANSWER a JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID"
                                              " ORDER BY a.F_EXAM_ID, a.F_QUESTION_INDEX, a.F_ANSWER_ID")}) {
        QProcess tksql;
        // Each statement runs in its own tksql process and must exit with code 0.
        tksql.start(QStringLiteral(TKSQL_PATH), {QStringLiteral("--bank"), m_bank->Folder() + QStringLiteral("TKDB.db"), sql});
        QVERIFY(tksql.waitForFinished());
        QVERIFY2(tksql.exitCode() == 0, tksql.readAllStandardError().constData());
    }
    tick(&w, "CKA");
    tick(&w, "CKC");
    w.BtnNextClick();
    w.BtnPreClick();
    w.reject();
    QCOMPARE(m_boxes->Take(), QVector<TBox>{});
    // Expected: rows 1 and 2 hold B and A|C, the third row, left without a tick, holds an empty
    // answer, and the fourth, never opened, shows as NULL.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER ORDER BY F_ANSWER_ID")),
             (QVector<QStringList>{{"B"}, {"A|C"}, {""}, {"NULL"}}));
}

// Generates main, which creates the application object and runs every private slot in declaration
// order.
QTEST_MAIN(TestFaults)
#include "tst_faults.moc"
