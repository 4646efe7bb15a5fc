// The answer journal against the loopback TDS server: stores kept on disk
// while the server is stopped, frozen or hanging, sent in their order once it
// returns (also by the next run after the journal was dropped unsent), a
// refused store kept with its reason and never sent again, an insert that
// landed before its answer was lost not doubled, and the window's event loop
// running while the server does not answer.

#include "AnswerJournal.h"
#include "OdbcConnection.h"
#include "ProgramFolder.h"
#include "SqlText.h"
#include "TdsServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace SqlText;

namespace {

constexpr int kUser = 7;
constexpr int kOtherUser = 8;
constexpr int kExam = 1;
// Long enough for a frozen server's login time-out and a few pauses.
constexpr int kDrainMs = 60000;

// HangsOnCollect: the server runs the collect's insert and never answers it.
enum class Outage { Stopped, Frozen, Hanging, HangsOnCollect };

// The stores of one stretch of an exam, in the order the candidate made them.
struct TStore
{
    Statement Store;
    Statement Check;
};

QVector<TStore> examStores()
{
    return {
        {Build(UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"A|C"}, {u"AnswerID", 1}}), {}},
        {Build(UpdateAnswer, {{u"Score", 0.0}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"B'引号😀\n第二行"}, {u"AnswerID", 2}}), {}},
        {Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 1}}), {}},
        {Build(UpdateAnswer, {{u"Score", 2.0}, {u"Status", 1}, {u"Mark", 1}, {u"Answer", u"D"}, {u"AnswerID", 1}}), {}},
        {Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}}),
         Build(CollectTest, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}})},
        {Build(StoreUsedSeconds, {{u"Seconds", 125}, {u"ExamID", kExam}}), {}},
        {Build(UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"A|B|C"}, {u"AnswerID", 3}}), {}},
    };
}

} // namespace

class TestJournal : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void noJournalOnTheEmbeddedBank();
    void statusText_data();
    void statusText();
    void appendTakesOnlyResendable_data();
    void appendTakesOnlyResendable();
    void sentInOrderAfterOutage_data();
    void sentInOrderAfterOutage();
    void leftEntriesSentAtNextStart();
    void droppedWhileServerFrozen();
    void refusedKeptAndNotRetried();
    void insertThatLandedIsNotDoubled();
    void waitReportsWhatIsLeft();
    void pendingShownOverTheServer();
    void killedWhileSending_data();
    void killedWhileSending();
    void unreadableEntryRefused_data();
    void unreadableEntryRefused();

private:
    std::unique_ptr<TAnswerJournal> journal(int user = kUser);
    bool outage(Outage kind, bool on);
    int serverInt(const QString& sql);
    QStringList sentTexts(const QString& containing);
    QStringList sentOf(const QStringList& texts);
    QStringList batchesOfThisTest();

    std::unique_ptr<TTdsServer> m_tds;
    std::unique_ptr<QTemporaryDir> m_folder;
    qsizetype m_batchesBefore = 0;
};

void TestJournal::initTestCase()
{
    m_tds = std::make_unique<TTdsServer>();
    QVERIFY2(m_tds->Ready(), qPrintable(m_tds->Failure()));
    if (m_tds->External())
        QSKIP("the journal's outages need the stand-in's control");
    // A hanging server costs this per statement instead of ten seconds.
    TOdbcConnection::SetStatementTimeout(2);
}

void TestJournal::cleanupTestCase()
{
    TOdbcConnection::SetStatementTimeout(0);
}

void TestJournal::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(m_tds->Start());
    QVERIFY(m_tds->Freeze(false));
    QVERIFY(m_tds->Hang(false));
    m_tds->Sql(QStringLiteral("DROP TRIGGER IF EXISTS TR_LOCKED_ANSWER"));
    m_tds->Sql(QStringLiteral("DELETE FROM T_EXAM_ANSWER"));
    m_tds->Sql(QStringLiteral("DELETE FROM T_EXAM"));
    m_tds->Sql(QStringLiteral("DELETE FROM T_USER_COLLECT"));
    m_tds->Sql(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES(1,5,7),(2,5,8)"));
    m_tds->Sql(QStringLiteral("INSERT INTO T_EXAM_ANSWER(F_ANSWER_ID,F_EXAM_ID,F_QUESTION_ID) VALUES(1,1,300),(2,1,100),(3,1,200),"
                              "(999,1,400),(20,2,300)"));
    QCOMPARE(serverInt(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), 5);
    m_batchesBefore = m_tds->Batches().size();
}

// The batches the server ran since the test began.
QStringList TestJournal::batchesOfThisTest()
{
    return m_tds->Batches().mid(m_batchesBefore);
}

// Of the texts given, those the server ran, each once, in the order it
// first ran them.
QStringList TestJournal::sentOf(const QStringList& texts)
{
    QStringList out;
    for (const QString& b : batchesOfThisTest()) {
        if (texts.contains(b) && !out.contains(b))
            out << b;
    }
    return out;
}

std::unique_ptr<TAnswerJournal> TestJournal::journal(int user)
{
    // As the program makes it: in the program folder, from its connection.
    SetProgramFolder(m_folder->path());
    auto j = TAnswerJournal::ForConnection(*m_tds->Connection(), user);
    if (!j)
        qFatal("no journal for a SQL Server connection");
    QString error;
    if (!j->Open(&error))
        qWarning("journal not opened: %s", qPrintable(error));
    return j;
}

bool TestJournal::outage(Outage kind, bool on)
{
    switch (kind) {
    case Outage::Stopped:
        return on ? m_tds->Stop() : m_tds->Start();
    case Outage::Frozen:
        return m_tds->Freeze(on);
    case Outage::Hanging:
        return m_tds->Hang(on);
    case Outage::HangsOnCollect:
        return on ? m_tds->HangOn(QStringLiteral("INSERT INTO T_USER_COLLECT")) : true;
    }
    return false;
}

int TestJournal::serverInt(const QString& sql)
{
    const QList<QVariantList> rows = m_tds->Sql(sql);
    return rows.isEmpty() || rows.first().isEmpty() ? -1 : rows.first().first().toInt();
}

// The batches the server ran that contain a text, each distinct one once, in
// the order it first arrived.
QStringList TestJournal::sentTexts(const QString& containing)
{
    QStringList out;
    for (const QString& b : batchesOfThisTest()) {
        if (b.contains(containing) && !out.contains(b))
            out << b;
    }
    return out;
}

void TestJournal::noJournalOnTheEmbeddedBank()
{
    // The embedded bank stores directly: there is no journal to make.
    auto embedded = TDbConnection::Embedded(m_folder->filePath(QStringLiteral("TKDB.db")));
    QVERIFY(!TAnswerJournal::ForConnection(*embedded, kUser));
    SetProgramFolder(m_folder->path());
    auto j = TAnswerJournal::ForConnection(*m_tds->Connection(), kUser);
    QVERIFY(j);
    QCOMPARE(j->File(), m_folder->filePath(QStringLiteral("Journal.db")));
}

void TestJournal::statusText_data()
{
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QString>("text");
    QTest::newRow("all sent") << 0 << true << QStringLiteral("已保存");
    QTest::newRow("all sent, server gone since") << 0 << false << QStringLiteral("已保存");
    QTest::newRow("one waiting") << 1 << true << QStringLiteral("1 条答案待同步");
    QTest::newRow("many waiting") << 37 << true << QStringLiteral("37 条答案待同步");
    QTest::newRow("server out of reach") << 3 << false << QStringLiteral("服务器连接中断，答案已保存在本机");
}

void TestJournal::statusText()
{
    QFETCH(int, pending);
    QFETCH(bool, connected);
    QFETCH(QString, text);
    QCOMPARE(JournalStatusText(pending, connected), text);
}

void TestJournal::appendTakesOnlyResendable_data()
{
    QTest::addColumn<Statement>("statement");
    QTest::addColumn<Statement>("check");
    QTest::addColumn<bool>("taken");
    const Statement collectCheck = Build(CollectTest, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}});
    QTest::newRow("answer") << Build(UpdateAnswer, {{u"Score", 1.0}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"A"}, {u"AnswerID", 1}})
                            << Statement() << true;
    QTest::newRow("used time") << Build(StoreUsedSeconds, {{u"Seconds", 60}, {u"ExamID", kExam}}) << Statement() << true;
    QTest::newRow("collect removed") << Build(CollectDelete, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}})
                                     << Statement() << true;
    QTest::newRow("collect with its check") << Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}})
                                            << collectCheck << true;
    QTest::newRow("collect without a check")
        << Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}}) << Statement() << false;
    QTest::newRow("submission") << Build(SubmitExam, {{u"ExamID", kExam}}) << Statement() << false;
    QTest::newRow("typed text") << Statement::FromText(QStringLiteral("UPDATE T_EXAM SET F_USED_SECONDS=1")) << Statement() << false;
    QTest::newRow("invalid") << Statement() << Statement() << false;
    QTest::newRow("check of another kind")
        << Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}})
        << Statement::FromText(QStringLiteral("SELECT 1")) << false;
}

void TestJournal::appendTakesOnlyResendable()
{
    QFETCH(Statement, statement);
    QFETCH(Statement, check);
    QFETCH(bool, taken);
    QVERIFY(m_tds->Stop()); // nothing leaves, so the count shows what was taken
    auto j = journal();
    QVERIFY(j->IsOpen());
    QString error;
    QCOMPARE(j->Append(kExam, statement, &error, check), taken);
    QCOMPARE(j->Pending(), taken ? 1 : 0);
    QCOMPARE(error.isEmpty(), taken);
}

void TestJournal::sentInOrderAfterOutage_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("server stopped") << int(Outage::Stopped);
    QTest::newRow("server frozen") << int(Outage::Frozen);
    QTest::newRow("server runs but never answers") << int(Outage::Hanging);
}

void TestJournal::sentInOrderAfterOutage()
{
    QFETCH(int, kind);
    auto j = journal();
    // The worker has its connection open when the server goes.
    QString error;
    QVERIFY(j->Append(kExam, Build(StorePosition, {{u"AnswerID", 1}, {u"ExamID", kExam}}), &error));
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QVERIFY(outage(Outage(kind), true));
    // The window's timer keeps firing while the stores are made and the
    // worker waits on the server.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(5);
    const QVector<TStore> stores = examStores();
    for (const TStore& s : stores)
        QVERIFY2(j->Append(kExam, s.Store, &error, s.Check), qPrintable(error));
    // Nothing is answered yet: every store still waits, and the window's
    // loop runs while the journal waits.
    QCOMPARE(j->Pending(), stores.size());
    int left = -1;
    QVERIFY(!j->WaitUntilEmpty(1500, kExam, &left));
    QCOMPARE(left, stores.size());
    QVERIFY(ticks > 0);
    QVERIFY(!j->Connected() || Outage(kind) != Outage::Stopped);

    QVERIFY(outage(Outage(kind), false));
    QVERIFY(j->WaitUntilEmpty(kDrainMs, kExam, &left));
    QCOMPARE(left, 0);
    QCoreApplication::processEvents(); // what the worker said before its last store left
    QVERIFY(j->Connected());
    QCOMPARE(j->StatusText(), QStringLiteral("已保存"));

    // What the server holds is the last store of each value.
    const QVariantList a1 = m_tds->Sql(QStringLiteral("SELECT F_USER_ANSWER,F_MARK_STATUS,F_USER_SCORE FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")).value(0);
    QCOMPARE(a1.size(), 3);
    QCOMPARE(a1.at(0).toString(), QStringLiteral("D"));
    QCOMPARE(a1.at(1).toInt(), 1);
    QCOMPARE(a1.at(2).toDouble(), 2.0);
    const QVariantList a2 = m_tds->Sql(QStringLiteral("SELECT F_USER_ANSWER,F_USER_SCORE FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=2")).value(0);
    QCOMPARE(a2.size(), 2);
    QCOMPARE(a2.at(0).toString(), QStringLiteral("B'引号😀\n第二行"));
    QCOMPARE(a2.at(1).toDouble(), 0.0);
    const QVariant score = m_tds->Sql(QStringLiteral("SELECT F_USER_SCORE FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=3")).value(0).value(0);
    QCOMPARE(score.toDouble(), 1.5); // a number stays a number through the file
    QCOMPARE(serverInt(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=300 AND F_USER_ID=7")), 1);
    QCOMPARE(serverInt(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=1")), 125);
    // In the order they were made.
    QStringList expected;
    for (const TStore& s : stores)
        expected << s.Store.Text(DbEngine::SqlServer);
    QCOMPARE(sentOf(expected), expected);
}

void TestJournal::leftEntriesSentAtNextStart()
{
    QVERIFY(m_tds->Stop());
    const QVector<TStore> stores = examStores();
    {
        auto first = journal();
        for (const TStore& s : stores) {
            QString error;
            QVERIFY2(first->Append(kExam, s.Store, &error, s.Check), qPrintable(error));
        }
        // Another candidate on the same computer, with an exam of his own.
        auto other = journal(kOtherUser);
        QString error;
        QVERIFY(other->Append(2, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 20}}), &error));
        // Both dropped without a word to the server, as a killed program.
    }
    QVERIFY(m_tds->Start());
    auto next = journal();
    QCOMPARE(next->Pending(), stores.size());
    QVERIFY(next->WaitUntilEmpty(kDrainMs));
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), 1);
    QCOMPARE(m_tds->Sql(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")).value(0).value(0).toString(),
             QStringLiteral("D"));
    QCOMPARE(serverInt(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=1")), 125);
    QStringList expected;
    for (const TStore& s : stores)
        expected << s.Store.Text(DbEngine::SqlServer);
    QCOMPARE(sentOf(expected), expected);
    // The other candidate's store waits for him.
    QCOMPARE(serverInt(QStringLiteral("SELECT IFNULL(F_MARK_STATUS,0) FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=20")), 0);
    next.reset();
    auto other = journal(kOtherUser);
    QCOMPARE(other->Pending(), 1);
    QVERIFY(other->WaitUntilEmpty(kDrainMs));
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=20")), 1);
}

void TestJournal::droppedWhileServerFrozen()
{
    // The journal goes (the window closes) while its worker waits on a
    // frozen server: it does not hold the window, and the store is sent by
    // the next run.
    QVERIFY(m_tds->Freeze(true));
    const Statement store = Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 3}});
    {
        auto j = journal();
        QString error;
        QVERIFY(j->Append(kExam, store, &error));
        QTest::qWait(300); // the worker is on its way to the server
    }
    QVERIFY(m_tds->Freeze(false));
    auto next = journal();
    QVERIFY(next->WaitUntilEmpty(kDrainMs));
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=3")), 1);
}

void TestJournal::refusedKeptAndNotRetried()
{
    m_tds->Sql(QStringLiteral("CREATE TRIGGER TR_LOCKED_ANSWER BEFORE UPDATE ON T_EXAM_ANSWER WHEN OLD.F_ANSWER_ID=999 "
                              "BEGIN SELECT RAISE(ABORT,'答案行已锁定'); END"));
    const Statement locked = Build(UpdateAnswer, {{u"Score", 1.0}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"X"}, {u"AnswerID", 999}});
    auto j = journal();
    QSignalSpy refusals(j.get(), &TAnswerJournal::RefusalsArrived);
    QString error;
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 1}}), &error));
    QVERIFY(j->Append(kExam, locked, &error));
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 2}}), &error));
    // A refused entry does not hold the queue: the one after it is sent.
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QCoreApplication::processEvents(); // the refusal was reported before the last store left
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=2")), 1);
    QCOMPARE(refusals.count(), 1);
    const QVector<TJournalRefusal> kept = j->Refused(kExam);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().ExamID, kExam);
    QCOMPARE(kept.first().Statement, locked.Text(DbEngine::SqlServer));
    QVERIFY2(kept.first().Reason.contains(QStringLiteral("答案行已锁定")), qPrintable(kept.first().Reason));
    // Reported once.
    QCOMPARE(j->TakeNewRefusals().size(), 1);
    QCOMPARE(j->TakeNewRefusals().size(), 0);
    // Never sent again: not by a kick, a later store or the next run.
    j->Kick();
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 3}}), &error));
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    j.reset();
    auto next = journal();
    QSignalSpy again(next.get(), &TAnswerJournal::RefusalsArrived);
    QVERIFY(next->WaitUntilEmpty(kDrainMs));
    QCoreApplication::processEvents();
    QCOMPARE(again.count(), 0); // reported in the earlier run
    QCOMPARE(next->Refused().size(), 1);
    QCOMPARE(next->TakeNewRefusals().size(), 0);
    QCOMPARE(sentTexts(QStringLiteral("F_ANSWER_ID=999")).size(), 1);
    int sends = 0;
    for (const QString& b : batchesOfThisTest())
        sends += b.contains(QStringLiteral("F_ANSWER_ID=999")) ? 1 : 0;
    QCOMPARE(sends, 1);
}

void TestJournal::insertThatLandedIsNotDoubled()
{
    // The insert runs on the server and the link breaks before its answer:
    // the resend finds the row and does not add a second one.
    QVERIFY(m_tds->DropOn(QStringLiteral("INSERT INTO T_USER_COLLECT"), true));
    auto j = journal();
    QString error;
    const Slots triple = {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}};
    QVERIFY(j->Append(kExam, Build(CollectInsert, triple), &error, Build(CollectTest, triple)));
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 1}}), &error));
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QCOMPARE(serverInt(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=300 AND F_USER_ID=7")), 1);
    QCOMPARE(sentTexts(QStringLiteral("INSERT INTO T_USER_COLLECT")).size(), 1);
    QVERIFY(!sentTexts(QStringLiteral("SELECT F_COLLECT_ID FROM T_USER_COLLECT")).isEmpty());
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), 1);
    QVERIFY(j->Refused().isEmpty());
}

void TestJournal::waitReportsWhatIsLeft()
{
    // Submission waits for the journal: with the server gone the wait ends
    // with what is left, and the window's loop ran all along.
    QVERIFY(m_tds->Stop());
    auto j = journal();
    QString error;
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 1}}), &error));
    QVERIFY(j->Append(kExam, Build(StoreUsedSeconds, {{u"Seconds", 30}, {u"ExamID", kExam}}), &error));
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start(5);
    int left = -1;
    QVERIFY(!j->WaitUntilEmpty(1000, kExam, &left));
    QCOMPARE(left, 2);
    QVERIFY(ticks > 0);
    QVERIFY(!j->Connected());
    QCOMPARE(j->StatusText(), QStringLiteral("服务器连接中断，答案已保存在本机"));
    QCOMPARE(j->Pending(2), 0); // another exam's count
    QVERIFY(m_tds->Start());
    QSignalSpy drained(j.get(), &TAnswerJournal::Drained);
    QVERIFY(j->WaitUntilEmpty(kDrainMs, kExam, &left));
    QCOMPARE(left, 0);
    QCoreApplication::processEvents();
    QVERIFY(drained.count() >= 1);
    QCOMPARE(serverInt(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=1")), 30);
}

void TestJournal::pendingShownOverTheServer()
{
    // While the server is out of reach the window reads what it stored from
    // the journal: the last answer and mark of each row, the last time used.
    QVERIFY(m_tds->Stop());
    auto j = journal();
    QString error;
    for (const TStore& s : examStores())
        QVERIFY2(j->Append(kExam, s.Store, &error, s.Check), qPrintable(error));
    QVERIFY(j->Append(kExam, Build(UpdateOfficeAnswer, {{u"Score", 7}, {u"Status", 1}, {u"Mark", 1}, {u"Answer", u""},
                                                        {u"Report", u"行"}, {u"AnswerID", 999}}),
                      &error));
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 0}, {u"AnswerID", 999}}), &error));
    QVERIFY(j->Append(2, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 20}}), &error));
    const QHash<int, TPendingAnswer> rows = j->PendingAnswers(kExam);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows.value(1).Answer, QStringLiteral("D"));
    QCOMPARE(rows.value(1).Score, 2.0);
    QCOMPARE(rows.value(1).Mark, 1);
    QCOMPARE(rows.value(2).Answer, QStringLiteral("B'引号😀\n第二行"));
    QCOMPARE(rows.value(2).Mark, 0);
    QCOMPARE(rows.value(3).Score, 1.5);
    QVERIFY(rows.value(999).Answered);
    QCOMPARE(rows.value(999).Score, 7.0);
    QCOMPARE(rows.value(999).Status, 1);
    QCOMPARE(rows.value(999).Mark, 0); // the later mark
    QVERIFY(!rows.contains(20));       // another exam's row
    QCOMPARE(j->PendingUsedSeconds(kExam), 125);
    QCOMPARE(j->PendingUsedSeconds(2), -1);
    QCOMPARE(j->PendingCollected(11, 300), 1);
    QVERIFY(j->Append(kExam, Build(CollectDelete, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", kUser}}), &error));
    QCOMPARE(j->PendingCollected(11, 300), 0); // the later store wins
    QCOMPARE(j->PendingCollected(11, 100), -1);
    QCOMPARE(j->PendingCollected(21, 300), -1);
    // Once sent, the server holds them and the journal shows nothing.
    QVERIFY(m_tds->Start());
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QVERIFY(j->PendingAnswers(kExam).isEmpty());
    QCOMPARE(j->PendingUsedSeconds(kExam), -1);
    QCOMPARE(j->PendingCollected(11, 300), -1);
    QCOMPARE(serverInt(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=300")), 0);
}

static QByteArray lineOf(QProcess& process)
{
    while (!process.canReadLine() && process.waitForReadyRead(30000)) {
    }
    return process.readLine().trimmed();
}

void TestJournal::killedWhileSending_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("outageKind");
    QTest::newRow("answers, server frozen") << QStringLiteral("answers") << int(Outage::Frozen);
    QTest::newRow("collect landed, answer never came") << QStringLiteral("collect") << int(Outage::HangsOnCollect);
}

void TestJournal::killedWhileSending()
{
    // A real kill of a program whose worker is in the middle of a send: the
    // next run sends what was written, and checks the insert that may have
    // landed instead of doubling it.
    QFETCH(QString, kind);
    QFETCH(int, outageKind);
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QStringLiteral(JOURNALWRITER_PATH), {m_folder->filePath(QStringLiteral("Journal.db")), m_tds->Host(),
                                                       QString::number(m_tds->Port()), kind});
    QVERIFY(writer.waitForStarted());
    QCOMPARE(lineOf(writer), QByteArray("ready"));
    QVERIFY(outage(Outage(outageKind), true));
    writer.write("go\n");
    QCOMPARE(lineOf(writer), QByteArray("appended"));
    const QString collects = QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=300 AND F_USER_ID=7");
    if (kind == QLatin1String("collect")) {
        // Killed once the insert has run on the server, its answer held back.
        for (int i = 0; i < 600 && serverInt(collects) == 0; ++i)
            QTest::qWait(50);
        QCOMPARE(serverInt(collects), 1);
    }
    writer.kill();
    QVERIFY(writer.waitForFinished());
    QVERIFY(outage(Outage(outageKind), false));

    auto j = journal();
    QCOMPARE(j->Pending(), kind == QLatin1String("collect") ? 1 : 3);
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QVERIFY(j->Refused().isEmpty());
    if (kind == QLatin1String("collect")) {
        QCOMPARE(serverInt(collects), 1);
        int inserts = 0;
        for (const QString& b : batchesOfThisTest())
            inserts += b.startsWith(QLatin1String("INSERT INTO T_USER_COLLECT")) ? 1 : 0;
        QCOMPARE(inserts, 1);
    } else {
        QStringList expected;
        for (int n = 1; n <= 3; ++n) {
            expected << Build(UpdateAnswer, {{u"Score", 1.0}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", QStringLiteral("第%1次").arg(n)},
                                             {u"AnswerID", n}})
                            .Text(DbEngine::SqlServer);
            QCOMPARE(m_tds->Sql(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(n)).value(0).value(0).toString(),
                     QStringLiteral("第%1次").arg(n));
        }
        QCOMPARE(sentOf(expected), expected);
    }
}

void TestJournal::unreadableEntryRefused_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("values");
    const QString mark = QString::fromUtf16(UpdateMark);
    QTest::newRow("statement the journal does not know") << QStringLiteral("UPDATE T_EXAM SET F_TOTAL_SCORE={Score}")
                                                         << QStringLiteral("[{\"i\":1}]");
    QTest::newRow("text for an integer slot") << mark << QStringLiteral("[{\"s\":\"1\"},{\"i\":1}]");
    QTest::newRow("a value missing") << mark << QStringLiteral("[{\"i\":1}]");
    QTest::newRow("a value too many") << mark << QStringLiteral("[{\"i\":1},{\"i\":1},{\"i\":1}]");
    QTest::newRow("values cut short") << mark << QStringLiteral("[{\"i\":1},{\"i\"");
    QTest::newRow("value of no known type") << mark << QStringLiteral("[{\"x\":1},{\"i\":1}]");
}

void TestJournal::unreadableEntryRefused()
{
    // An entry the file holds but this program cannot read back (another
    // version wrote it, the disk damaged it) is refused with a reason, not
    // sent and not left to block the queue.
    QFETCH(QString, tmpl);
    QFETCH(QString, values);
    const QString file = m_folder->filePath(QStringLiteral("Journal.db"));
    QVERIFY(m_tds->Stop());
    journal().reset(); // the file with its table
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO T_JOURNAL(F_USER_ID,F_EXAM_ID,F_TEMPLATE,F_VALUES,F_WRITTEN) VALUES(7,1,?,?,'')"));
        q.addBindValue(tmpl);
        q.addBindValue(values);
        QVERIFY(q.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    QVERIFY(m_tds->Start());
    auto j = journal();
    QString error;
    QVERIFY(j->Append(kExam, Build(UpdateMark, {{u"Mark", 1}, {u"AnswerID", 2}}), &error));
    QVERIFY(j->WaitUntilEmpty(kDrainMs));
    QCOMPARE(serverInt(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=2")), 1);
    const QVector<TJournalRefusal> refused = j->Refused();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().Reason, QStringLiteral("本机记录无法读取"));
    QVERIFY(sentTexts(QStringLiteral("F_TOTAL_SCORE")).isEmpty());
    QVERIFY(sentTexts(QStringLiteral("F_ANSWER_ID=1")).isEmpty());
}

QTEST_GUILESS_MAIN(TestJournal)
#include "tst_journal.moc"
