// The SQL Server engine end to end: the client's statements through the real
// FreeTDS ODBC driver against the loopback TDS server (tests/tds), and the same
// statement table on the embedded bank; long texts, numbers, NULLs, pictures,
// a lost connection and a server that is down; an Office question checked
// and scored through the same engine.

#include "AnswerJournal.h"
#include "FileServer.h"
#include "OdbcConnection.h"
#include "ProgramFolder.h"
#include "SqlText.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "Entry.h"
#include "SingleInstance.h"
#include "Modal.h"
#include "TestHooks.h"
#include "exam/ExamWidgets.h"
#include "exam/UnCheck.h"
#include "exam/UnExam.h"
#include "ExamStore.h"
#include "OfficeQuestion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTableWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include "exam/OfficeView.h"

// Waits until the Office files the window fetches have arrived or failed.
static bool officeFilesSettled(QObject* w)
{
    // Finds the window's Office view and polls until it no longer reports pending files, for at
    // most 10000 ms. A window without a TOfficeView gives false at once, so a test that expects
    // Office files fails instead of waiting.
    auto* office = w->findChild<TOfficeView*>();
    return office && QTest::qWaitFor([office] { return !office->FilesPending(); }, 10000);
}


using namespace SqlText;

namespace {

// One block of seed rows for a single table. It is inserted as one multi-row INSERT, and rows are
// inserted in array order.
struct TSeed
{
    // The table name followed by its column list, as in "T_USER (F_USER_ID,...)". insertStatement
    // takes the text before the first space as the table name, so the name must come first and
    // hold no space.
    const char* Table;
    // Only the server path acts on this flag, by wrapping the insert in IDENTITY_INSERT ON/OFF.
    // SQL Server rejects explicit values for an IDENTITY column unless that setting is on for the
    // table.
    bool ExplicitIdentity; // the row names its IDENTITY key
    // The VALUES tuples as SQL text. {BLOB:hex} markers are rewritten by withBlobs before the
    // statement runs.
    const char* Values;
};

// {BLOB:hex} stands for a binary literal in the engine's own form.
const TSeed kSeed[] = {
    {"T_SYS_PARAM (F_SPARAM_ID,F_SPARAM_FLAG,F_SPARAM_VALUE)", false, "(1,0,'http://files.example/base')"},
    {"T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO)", true,
     "(7,'13900000001','secret','13900000001'),(8,'张三','密码一','13900000008')"},
    {"T_DICT_LEVEL (F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG)", true, "(1,'一级',1),(2,'二级',1),(3,'三级',0)"},
    {"T_DICT_SUBJECT (F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG)", true, "(11,'一级MS',1,1),(12,'一级关闭',1,0),(21,'二级MS',2,1)"},
    {"T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME)", true,
     "(5,11,1,3,'专题C',20,12,30),(6,11,1,1,'专题A',20.5,12,30),(8,11,1,2,'专题B',20,12,30),(9,11,2,1,'模拟一',100,60,90)"},
    {"T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_PARSE_INFO)", true,
     "(300,1,'第三',2,'a|b','A','解析三'),(100,2,'第一',1.5,'a|b|c','A|C',''),(200,3,'第二',0.1,'对|错','B','')"},
    {"T_PAPER_QUESTION (F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX)", false, "(5,300,1),(5,100,2),(5,200,3)"},
    {"T_DICT_CORRECT (F_CORRECT_ID,F_CORRECT_NAME)", true, "(1,'题目有误'),(2,'答案有误')"},
    {"T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL)", false, "(30,{BLOB:FFD8FF03},'u30'),(10,{BLOB:FFD8FF01},'u10')"},
    {"T_USER_COLLECT (F_COLLECT_ID,F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID)", true, "(50,21,100,7)"},
};

// Children first, so that a real server's foreign keys allow every delete.
const char* const kTables[] = {"T_QUESTION_CHECK", "T_USER_CORRECT", "T_USER_COLLECT", "T_LOGIN_RECORD", "T_EXAM_ANSWER", "T_EXAM",
                               "T_PAPER_QUESTION", "T_PAPER", "T_QUESTION", "T_DICT_SUBJECT", "T_DICT_LEVEL",
                               "T_ROLL_IMG", "T_DICT_CORRECT", "T_USER", "T_SYS_PARAM"};

// Renders the same hex digits in each engine's binary literal form. For hex "FFD8FF01", the server
// gets 0xFFD8FF01 and the embedded bank gets X'FFD8FF01'. The digits are passed through unchanged,
// so callers supply them already in text form.
QString binaryLiteral(bool server, const QByteArray& hex)
{
    return server ? QStringLiteral("0x") + QString::fromLatin1(hex) : QStringLiteral("X'%1'").arg(QString::fromLatin1(hex));
}

QString withBlobs(bool server, QString values)
{
    // Only uppercase hex digits match, so a lowercase marker would stay in the SQL as written.
    // pictureBytes skips this function and calls binaryLiteral directly with toHex().toUpper().
    static const QRegularExpression blob(QStringLiteral(R"(\{BLOB:([0-9A-F]+)\})"));
    QRegularExpressionMatch m;
    // Each pass searches from the start again after one replacement. The loop ends because neither
    // "0x..." nor "X'...'" can contain another "{BLOB:" marker.
    while ((m = blob.match(values)).hasMatch())
        values.replace(m.capturedStart(), m.capturedLength(), binaryLiteral(server, m.captured(1).toLatin1()));
    return values;
}

QString insertStatement(bool server, const QString& table, bool explicitIdentity, const QString& values)
{
    // Embedded rows and rows that let the server assign the key get the plain insert.
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, withBlobs(server, values));
    if (!server || !explicitIdentity)
        return insert;
    // For example, "T_USER (F_USER_ID,...)" with the server flag gives "SET IDENTITY_INSERT T_USER
    // ON;INSERT INTO T_USER (...) VALUES ...;SET IDENTITY_INSERT T_USER OFF" as one batch. Turning
    // the setting off again matters because SQL Server allows it on only one table per session at
    // a time.
    const QString name = table.section(QLatin1Char(' '), 0, 0);
    return QStringLiteral("SET IDENTITY_INSERT %1 ON;%2;SET IDENTITY_INSERT %1 OFF").arg(name, insert);
}

QStringList seedStatements(bool server)
{
    // Keeps kSeed order, in which each parent table is seeded before its children. For example,
    // T_PAPER and T_QUESTION come before T_PAPER_QUESTION, and T_USER and the subjects come before
    // T_USER_COLLECT.
    QStringList out;
    for (const TSeed& s : kSeed)
        out << insertStatement(server, QString::fromUtf8(s.Table), s.ExplicitIdentity, QString::fromUtf8(s.Values));
    return out;
}

// A text of exactly n characters made of the unit repeated.
QString textOf(const QString& unit, int n)
{
    // Repeats the unit until it reaches at least n characters, then cuts. For unit "ab" and n=5
    // this gives "ababab", cut to "ababa". An n of 0 or less returns an empty text.
    QString out;
    while (out.size() < n)
        out += unit;
    return out.left(n);
}

QByteArray demoFile(const QString& path)
{
    // DEMO_FILES is a compile-time path. Each requested file is read whole into memory.
    QFile file(QStringLiteral(DEMO_FILES "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("demo file missing: %s", qPrintable(path));
    return file.readAll();
}

QString quoted(const QString& text)
{
    // Doubles each single quote so the text can sit inside an SQL literal: it's becomes it''s. The
    // caller adds the surrounding quotes, as textsRoundTrip does.
    return QString(text).replace(QLatin1Char('\''), QStringLiteral("''"));
}

} // namespace

// The small bank on one engine, with a data module on it as the client has.
class TEngineBank
{
public:
    // Builds a freshly seeded bank per test. Embedded: an in-memory fixture fed the embedded seed
    // statements. Server: a data module on the loopback connection, every table emptied in kTables
    // order, then the server seed. On any failure, Failure holds the reason and setup stops, so
    // every test checks Failure before touching Dm.
    TEngineBank(bool server, TTdsServer* tds) : m_server(server)
    {
        if (!server) {
            m_embedded = std::make_unique<TBankFixture>(seedStatements(false));
            // Dm points into the fixture, which keeps ownership of the module.
            Dm = m_embedded->Module.get();
            return;
        }
        // m_dir is a member and is already constructed before this body runs, so the program
        // folder points at a temporary folder owned by this bank.
        SetProgramFolder(m_dir.path());
        m_module = std::make_unique<TDm>(nullptr, tds->Connection());
        // Dm is set before Connect, so it is non-null even when the connection fails and Failure
        // is set.
        Dm = m_module.get();
        QString error;
        if (!m_module->Connect(&error)) {
            Failure = error;
            return;
        }
        QStringList statements;
        // Every row of the previous test is deleted before seeding. This makes the server bank
        // start from the same rows as the embedded one, whatever an earlier test wrote.
        for (const char* t : kTables)
            statements << QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t));
        for (const QString& s : statements + seedStatements(true)) {
            if (!Exec(s, &error)) {
                // The failing statement is put in front of the error, so the test's failure
                // message shows which delete or seed insert broke.
                Failure = s + QStringLiteral(": ") + error;
                return;
            }
        }
        // Runs only after seeding, so what the module reads at creation comes from the seeded
        // rows. createExamAndSheet checks this through FileBaseURL, which should hold the
        // T_SYS_PARAM value.
        m_module->DataModuleCreate();
    }

    bool Server() const { return m_server; }
    // Runs a statement that yields no rows, using a throwaway TQuery. The error out-parameter is
    // optional.
    bool Exec(const SqlText::Statement& sql, QString* error = nullptr)
    {
        TQuery q;
        return Dm->ExecQuery(q, sql, error);
    }
    // Text overload. It wraps raw SQL with Statement::FromText, so the same text goes unchanged to
    // whichever engine this bank uses.
    bool Exec(const QString& sql, QString* error = nullptr) { return Exec(SqlText::Statement::FromText(sql), error); }
    QStringList Column(const QString& sql, const QString& column) { return Column(SqlText::Statement::FromText(sql), column); }
    // One column of every row, as text; a failed statement gives {"<failed: …>"}.
    QStringList Column(const SqlText::Statement& sql, const QString& column)
    {
        TQuery q;
        QString error;
        if (!Dm->OpenQuery(q, sql, &error))
            return {QStringLiteral("<failed: %1>").arg(error)};
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.AsString(column);
        return out;
    }
    // Returns an empty string on success and the error text otherwise. Tests write
    // QCOMPARE(b->Insert(...), QString()) so a failed insert prints its reason.
    QString Insert(const QString& table, bool explicitIdentity, const QString& values)
    {
        QString error;
        return Exec(insertStatement(m_server, table, explicitIdentity, values), &error) ? QString() : error;
    }

    // Not owned: it points into m_embedded or m_module, and is valid only while this bank lives.
    TDm* Dm = nullptr;
    // Empty when setup succeeded.
    QString Failure;

private:
    // Chooses server or embedded SQL forms in Insert and in the seed, for example 0x versus X''
    // literals.
    bool m_server;
    // Members are destroyed in reverse declaration order, so m_module and m_embedded go before
    // this folder is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<TBankFixture> m_embedded;
    std::unique_ptr<TDm> m_module;
};

// Qt Test case for both engines. Slots run in declaration order, and each test with a _data
// companion runs once per data row. One TTdsServer is shared by every test from initTestCase to
// cleanupTestCase, so tests that stop, freeze, hang, delay or drop it put it back before
// asserting.
class TestMssql : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void statements_data();
    void statements();
    void createExamAndSheet_data();
    void createExamAndSheet();
    void submitExam_data();
    // The data functions for resumePosition and unicodePasswords are defined inline. Qt Test pairs
    // a _data slot with its test by name, not by position.
    void resumePosition_data() { addEngines("paper 5"); }
    void unicodePasswords_data() { addEngines("characters outside GBK"); }
    void unicodePasswords();
    void resumePosition();
    void journalCarriesTheExam();
    void submitExam();
    void officeCheckScores_data();
    void officeCheckScores();
    void officeClassesAndStoredRows_data() { addEngines("Office questions of every class"); }
    void officeClassesAndStoredRows();
    void numbersAndNulls_data();
    void numbersAndNulls();
    void textsRoundTrip_data();
    void textsRoundTrip();
    void pictureBytes_data();
    void pictureBytes();
    void failureText_data();
    void failureText();
    void repeatableStatements_data();
    void repeatableStatements();
    void credentialsInConnectionString();
    void wrongPassword();
    void serverDownAtStart();
    void serverSilentAtStart();
    void restartBetweenMoves();
    void droppedWhileIdle();
    void droppedMidStatement_data();
    void droppedMidStatement();
    void slowStatementCancelled();
    void nullsInEveryColumnKind_data();
    void nullsInEveryColumnKind();
    void tksqlOnServer();

private:
    // Adds the single "server" column with one embedded and one tds row, both named after the
    // given text.
    void addEngines(const char* name);
    // Reads the "server" column of the current data row, so it works only in tests whose data
    // function adds that column.
    std::unique_ptr<TEngineBank> bank();
    // Skips the calling test when the server is external, since an external server cannot be
    // stopped, frozen or dropped from here.
    void needControl();

    // Created once in initTestCase and reset in cleanupTestCase. Every TEngineBank on the server
    // path connects through it.
    std::unique_ptr<TTdsServer> m_tds;
};

void TestMssql::initTestCase()
{
    // A server that fails to start fails initTestCase. Qt Test then runs none of the other tests.
    m_tds = std::make_unique<TTdsServer>();
    QVERIFY2(m_tds->Ready(), qPrintable(m_tds->Failure()));
}

void TestMssql::cleanupTestCase()
{
    // Stops the loopback server before the application object is torn down.
    m_tds.reset();
}

void TestMssql::needControl()
{
    if (m_tds->External())
        QSKIP("needs the loopback stand-in: a real server cannot be dropped or restarted from here");
}

std::unique_ptr<TEngineBank> TestMssql::bank()
{
    // The server flag chooses the engine. The bank is new for each data row, so writes in one row
    // never reach another.
    QFETCH(bool, server);
    auto b = std::make_unique<TEngineBank>(server, m_tds.get());
    return b;
}

void TestMssql::statements_data()
{
    // sql is what is run. wantRows says whether its own rows are compared or whether it is
    // executed and then check is read. column is the column compared, and values is the expected
    // column text in row order.
    QTest::addColumn<bool>("server");
    QTest::addColumn<Statement>("sql");
    QTest::addColumn<bool>("wantRows");
    QTest::addColumn<Statement>("check");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");

    struct Row
    {
        const char* name;
        Statement sql;
        bool wantRows;
        Statement check;
        QString column;
        QStringList values;
    };
    // Expected values come from the seed. Topic papers for subject 11 are type 1 and ordered by
    // F_PAPER_INDEX: 6 'A' (index 1, 20.5), 8 'B' (2), 5 'C' (3). So scores read "20.5","20","20",
    // and question counts read "0","0","3", since only paper 5 has T_PAPER_QUESTION rows. Level 3
    // and subject 12 are closed, so they drop out. Banners come by F_IMG_INDEX, 10 before 30,
    // although 30 was inserted first. "Secret" finds nothing because the seeded password is
    // "secret".
    const Row rows[] = {
        {"sys param", Build(SysParam, {{u"ParamID", 1}, {u"Flag", 0}}), true, {}, "F_SPARAM_VALUE", {"http://files.example/base"}},
        {"sys param, none", Build(SysParam, {{u"ParamID", 1}, {u"Flag", 1}}), true, {}, "F_SPARAM_VALUE", {}},
        {"user by tel", Build(UserByTel, {{u"TelNo", u"13900000001"}}), true, {}, "F_USER_ID", {"7"}},
        {"user by tel, unknown", Build(UserByTel, {{u"TelNo", u"139"}}), true, {}, "F_USER_ID", {}},
        {"password login", Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", u"secret"}}), true, {}, "F_TEL_NO", {"13900000001"}},
        {"password login, wrong case", Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", u"Secret"}}), true, {}, "F_TEL_NO", {}},
        {"password login, Chinese password", Build(UserByTelPwd, {{u"TelNo", u"13900000008"}, {u"Pwd", u"密码一"}}), true, {},
         "F_USER_NAME", {"张三"}},
        {"sms login row", Build(UserRowByTel, {{u"TelNo", u"13900000008"}}), true, {}, "F_PASSWORD", {"密码一"}},
        {"login token", Build(UserLogin, {{u"UserID", 7}, {u"LoginToken", u"0123456789ABCDEF0123456789ABCDEF"}}), false,
         Statement::FromText(QStringLiteral("SELECT F_LOGIN_TOKEN FROM T_LOGIN_RECORD WHERE F_USER_ID=7")), "F_LOGIN_TOKEN", {"0123456789ABCDEF0123456789ABCDEF"}},
        {"register", Build(InsertUser, {{u"TelNo", u"13900000002"}, {u"Pwd", u"新密码'1"}}), false,
         Statement::FromText(QStringLiteral("SELECT F_USER_NAME,F_PASSWORD FROM T_USER WHERE F_TEL_NO='13900000002'")), "F_PASSWORD", {"新密码'1"}},
        {"password reset", Build(UpdatePassword, {{u"NewPwd", u"改后"}, {u"TelNo", u"13900000001"}}), false,
         Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", u"改后"}}), "F_USER_ID", {"7"}},
        {"topic papers in order", Build(TopicPapers, {{u"SubjectID", 11}}), true, {}, "F_PAPER_NAME", {"专题A", "专题B", "专题C"}},
        {"topic papers, scores in short form", Build(TopicPapers, {{u"SubjectID", 11}}), true, {}, "F_PAPER_SCORE", {"20.5", "20", "20"}},
        {"topic papers, question count", Build(TopicPapers, {{u"SubjectID", 11}}), true, {}, "F_QUESTION_COUNT", {"0", "0", "3"}},
        {"mock papers", Build(MockPapers, {{u"SubjectID", 11}}), true, {}, "F_EXAM_TIME", {"90"}},
        {"papers, no subject", Build(TopicPapers, {{u"SubjectID", -1}}), true, {}, "F_PAPER_ID", {}},
        {"open levels", Build(OpenLevels, {}), true, {}, "F_LEVEL_NAME", {"一级", "二级"}},
        {"open subjects", Build(OpenSubjects, {{u"LevelID", 1}}), true, {}, "F_SUBJECT_NAME", {"一级MS"}},
        {"banners in order", Build(Banners, {}), true, {}, "F_INFO_URL", {"u10", "u30"}},
        {"paper header", Build(PaperHeader, {{u"PaperID", 6}}), true, {}, "F_PAPER_SCORE", {"20.5"}},
        {"collect test, none", Build(CollectTest, {{u"SubjectID", 11}, {u"QuestionID", 100}, {u"UserID", 7}}), true, {}, "F_COLLECT_ID", {}},
        {"collect test, collected", Build(CollectTest, {{u"SubjectID", 21}, {u"QuestionID", 100}, {u"UserID", 7}}), true, {},
         "F_COLLECT_ID", {"50"}},
        {"collect insert", Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", 7}}), false,
         Statement::FromText(QStringLiteral("SELECT F_QUESTION_ID FROM T_USER_COLLECT WHERE F_USER_ID=7 ORDER BY F_QUESTION_ID")), "F_QUESTION_ID", {"100", "300"}},
        {"collect delete", Build(CollectDelete, {{u"SubjectID", 21}, {u"QuestionID", 100}, {u"UserID", 7}}), false,
         Statement::FromText(QStringLiteral("SELECT F_QUESTION_ID FROM T_USER_COLLECT WHERE F_USER_ID=7")), "F_QUESTION_ID", {}},
        {"collected questions", Build(UserCollects, {{u"SubjectID", 21}, {u"UserID", 7}}), true, {}, "F_QUESTION_TITLE", {"第一"}},
        {"collected questions, other subject", Build(UserCollects, {{u"SubjectID", 11}, {u"UserID", 7}}), true, {}, "F_QUESTION_ID", {}},
        {"user exams, none", Build(UserExams, {{u"UserID", 7}, {u"SubjectID", 11}}), true, {}, "F_EXAM_ID", {}},
        {"course videos, none", Build(VideoCourses, {{u"SubjectID", 11}}), true, {}, "F_VIDEO_NAME", {}},
        {"question explanation", Build(QuestionRow, {{u"QuestionID", 300}}), true, {}, "F_PARSE_INFO", {"解析三"}},
        {"question, empty explanation", Build(QuestionRow, {{u"QuestionID", 100}}), true, {}, "F_PARSE_INFO", {""}},
        {"error categories", Build(CorrectKinds, {}), true, {}, "F_CORRECT_NAME", {"题目有误", "答案有误"}},
        {"error report", Build(CorrectInsert, {{u"QuestionID", 300}, {u"Title", u"答案有误"}, {u"Info", u"选项'B'才对"}, {u"UserID", 7}}),
         false, Statement::FromText(QStringLiteral("SELECT F_CORRECT_TITLE,F_CORRECT_INFO FROM T_USER_CORRECT WHERE F_QUESTION_ID=300")), "F_CORRECT_INFO", {"选项'B'才对"}},
    };
    // Engine is the outer loop, so every embedded row comes before any tds row and each row name
    // starts with its engine.
    for (const bool server : {false, true}) {
        for (const Row& r : rows) {
            QTest::addRow("%s: %s", server ? "tds" : "embedded", r.name)
                << server << r.sql << r.wantRows << r.check << r.column << r.values;
        }
    }
}

// The "server" column is read inside bank(). Each row gets its own freshly seeded bank, so rows
// that write, such as register, password reset or collect insert, do not change what later rows
// see.
void TestMssql::statements()
{
    QFETCH(Statement, sql);
    QFETCH(bool, wantRows);
    QFETCH(Statement, check);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    // A reading statement is compared directly on its own rows, and check is left unused.
    if (wantRows) {
        QCOMPARE(b->Column(sql, column), values);
        return;
    }
    // A writing statement must succeed first. Its effect is then read back through check, since it
    // returns no rows itself.
    QString error;
    QVERIFY2(b->Exec(sql, &error), qPrintable(error));
    QCOMPARE(b->Column(check, column), values);
}

void TestMssql::addEngines(const char* name)
{
    // Gives a data table with only the engine column. The test's other inputs live in the test
    // body.
    QTest::addColumn<bool>("server");
    QTest::addRow("embedded: %s", name) << false;
    QTest::addRow("tds: %s", name) << true;
}

void TestMssql::createExamAndSheet_data()
{
    addEngines("paper 5");
}

void TestMssql::createExamAndSheet()
{
    // Walks the client's exam path on paper 5: the procedure creates the exam and returns its id,
    // the sheet lists one answer row per question, and each row is then read alone.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    TQuery exam;
    QVERIFY(b->Dm->OpenQuery(exam, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    QCOMPARE(exam.RecordCount(), 1);
    bool ok = false;
    // AsInteger sets ok only when the value converts, and an id of 0 or less would mean no exam
    // row was created.
    const int examId = exam.AsInteger(QStringLiteral("F_EXAM_ID"), &ok);
    QVERIFY(ok && examId > 0);
    // The sheet comes in paper order, answer keys ascending, NULL statuses as 0.
    TQuery sheet;
    QVERIFY(b->Dm->OpenQuery(sheet, Build(AnswerSheet, {{u"ExamID", examId}})));
    QCOMPARE(sheet.RecordCount(), 3);
    QStringList questions;
    // Answer ids are checked strictly ascending. Starting at 0 requires every id to be positive.
    int lastAnswer = 0;
    for (sheet.First(); !sheet.Eof(); sheet.Next()) {
        const int answer = sheet.AsInteger(QStringLiteral("F_ANSWER_ID"));
        QVERIFY(answer > lastAnswer);
        lastAnswer = answer;
        // All four status columns read "0" on a new sheet on both engines, whether the engine
        // stores 0 or NULL.
        for (const char* c : {"F_ANSWER_STATUS", "F_MARK_STATUS", "F_JUGE_FLAG", "F_COMPLETE_FLAG"})
            QCOMPARE(sheet.AsString(QString::fromLatin1(c)), QStringLiteral("0"));
        TQuery row;
        QVERIFY(b->Dm->OpenQuery(row, Build(AnswerRow, {{u"ExamID", examId}, {u"AnswerID", answer}})));
        QCOMPARE(row.RecordCount(), 1);
        questions << row.AsString(QStringLiteral("F_QUESTION_TITLE"));
    }
    // Paper 5 lists questions 300, 100 and 200 at indexes 1, 2 and 3, so the titles follow paper
    // order rather than question id: 300's title, then 100's, then 200's.
    QCOMPARE(questions, (QStringList{"第三", "第一", "第二"}));
    // The data module read its file server address through the same engine.
    QCOMPARE(b->Dm->FileBaseURL, QStringLiteral("http://files.example/base"));
    // An unknown paper: the procedure answers with no row, not with a failure.
    TQuery none;
    // The procedure returns an empty result here, so OpenQuery succeeds with zero rows instead of
    // failing.
    QVERIFY(b->Dm->OpenQuery(none, Build(CreateExam, {{u"PaperID", 999}, {u"UserID", 7}})));
    QCOMPARE(none.RecordCount(), 0);
    // The procedure run as a statement without rows still creates the exam.
    TQuery q;
    QVERIFY(b->Dm->ExecQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    // Two exams in total: one from the first call and one from this ExecQuery. The unknown paper
    // added none.
    QCOMPARE(b->Column(QStringLiteral("SELECT COUNT(*) AS N FROM T_EXAM"), QStringLiteral("N")), QStringList{"2"});
}

void TestMssql::submitExam_data()
{
    addEngines("paper 5: right, wrong, not answered");
}

void TestMssql::submitExam()
{
    // Scores paper 5 after answering only the first two sheet rows, which are questions 300 and
    // 100 in paper order.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    TQuery exam;
    QVERIFY(b->Dm->OpenQuery(exam, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    const int examId = exam.AsInteger(QStringLiteral("F_EXAM_ID"));
    TQuery sheet;
    QVERIFY(b->Dm->OpenQuery(sheet, Build(AnswerSheet, {{u"ExamID", examId}})));
    QCOMPARE(sheet.RecordCount(), 3);
    QVector<int> answers;
    for (sheet.First(); !sheet.Eof(); sheet.Next())
        answers << sheet.AsInteger(QStringLiteral("F_ANSWER_ID"));
    // 300 right (2 points), 100 a partial multiple choice (wrong), 200 not answered.
    QVERIFY(b->Exec(Build(UpdateAnswer, {{u"Score", 2.0}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"A"}, {u"AnswerID", answers.at(0)}})));
    QVERIFY(b->Exec(Build(UpdateAnswer, {{u"Score", 0.0}, {u"Status", 1}, {u"Mark", 1}, {u"Answer", u"A"}, {u"AnswerID", answers.at(1)}})));
    QVERIFY(b->Exec(Build(StoreUsedSeconds, {{u"Seconds", 75}, {u"ExamID", examId}})));
    // In order: total 2 (only 300 scored, worth 2), paper score 20 and pass 12 from paper 5's seed
    // row, 3 questions, 2 answered, 1 right, 1 wrong, 1 unanswered, 0 Office, 75 seconds from
    // StoreUsedSeconds.
    const QStringList expected{"2", "20", "12", "3", "2", "1", "1", "1", "0", "75"};
    // Submitting twice must return the same totals and flags. The second call must not score the
    // exam again or change any row.
    for (int call = 0; call < 2; ++call) {
        // The second call returns the same row and changes nothing.
        TQuery result;
        QVERIFY(b->Dm->OpenQuery(result, Build(SubmitExam, {{u"ExamID", examId}})));
        QCOMPARE(result.RecordCount(), 1);
        QStringList row;
        for (const char* c : {"F_TOTAL_SCORE", "F_PAPER_SCORE", "F_PASS_SCORE", "F_QUESTION_COUNT", "F_ANSWERED", "F_RIGHT",
                              "F_WRONG", "F_UNANSWERED", "F_OFFICE", "F_USED_SECONDS"})
            row << result.AsString(QString::fromLatin1(c));
        QCOMPARE(row, expected);
        // After submission all three rows carry the complete and judged flags, including the
        // unanswered question 200.
        QCOMPARE(b->Column(Build(AnswerSheet, {{u"ExamID", examId}}), QStringLiteral("F_COMPLETE_FLAG")), (QStringList{"1", "1", "1"}));
        QCOMPARE(b->Column(Build(AnswerSheet, {{u"ExamID", examId}}), QStringLiteral("F_JUGE_FLAG")), (QStringList{"1", "1", "1"}));
        QCOMPARE(b->Column(Build(ExamUsedSeconds, {{u"ExamID", examId}, {u"UserID", 7}}), QStringLiteral("F_USED_SECONDS")),
                 QStringList{"75"});
    }
}

void TestMssql::unicodePasswords()
{
    // What is stored is what was typed: a password with characters outside
    // the server's code page matches itself only, never its "?" form.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    QString error;
    QVERIFY2(b->Exec(Build(UpdatePassword, {{u"NewPwd", u"abc123😀"}, {u"TelNo", u"13900000001"}}), &error), qPrintable(error));
    // Looks up user 7 by phone and password. It returns ["7"] on a match and an empty list
    // otherwise.
    const auto logsIn = [&](const QString& password) {
        return b->Column(Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", password}}), QStringLiteral("F_USER_ID"));
    };
    QCOMPARE(logsIn(QStringLiteral("abc123😀")), QStringList{"7"});
    // "abc123?" is what a lossy conversion of the stored emoji would give. The other two variants
    // put a different non-ASCII character in the same place. None may match, which shows the
    // stored value kept the exact character.
    QCOMPARE(logsIn(QStringLiteral("abc123?")), QStringList{});
    QCOMPARE(logsIn(QStringLiteral("abc123🙂")), QStringList{});
    QCOMPARE(logsIn(QStringLiteral("abc123한")), QStringList{});
}

void TestMssql::resumePosition()
{
    // The question an exam was left on comes back when it is continued.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    // The exam session reads the user from the data module, so the user must be set before Start
    // creates an exam.
    b->Dm->UserID = 7;
    TExamSession first;
    QString error;
    // Start creates an exam on paper 5, LoadQuestion moves to index 2, and StorePosition writes
    // that index. Only the stored position is visible to a second session.
    QVERIFY2(first.Start(5, &error), qPrintable(error));
    QVERIFY(first.LoadQuestion(2, &error));
    QVERIFY2(first.StorePosition(&error), qPrintable(error));
    TExamSession again;
    QVERIFY2(again.Open(first.ExamID(), &error), qPrintable(error));
    // A separate session opening the same exam reads back the stored index, 2.
    QCOMPARE(again.ResumeIndex(), 2);
    TExamSession fresh;
    QVERIFY(fresh.Start(5, &error));
    // Reusing again shows that Open replaces the earlier exam's state: an exam whose position was
    // never stored gives -1.
    QVERIFY(again.Open(fresh.ExamID(), &error));
    QCOMPARE(again.ResumeIndex(), -1);
}

void TestMssql::journalCarriesTheExam()
{
    // Needs the loopback server because it freezes the server mid-exam. This test works through
    // the global Dm rather than the bank's member.
    needControl();
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    Dm->UserID = 7;
    Dm->SubjectID = 11;
    Dm->StartJournal();
    QVERIFY(Dm->Journal);
    // A statement the frozen server never answers gives up sooner.
    TOdbcConnection::SetStatementTimeout(2);
    // QVERIFY and QCOMPARE return early on failure. The guard still clears the modal hook, the
    // journal and the timeout, so later tests start clean.
    const auto stop = qScopeGuard([] {
        TestHooks::ModalWindow.Set({});
        Dm->Journal.reset();
        TOdbcConnection::SetStatementTimeout(0);
    });
    TBoxRecorder boxes;
    // Every modal window is reported as accepted without being shown, so the test never blocks on
    // a dialog.
    TestHooks::ModalWindow.Set([](QDialog*) { return int(QDialog::Accepted); });
    TFrmExam w;
    w.PaperID = 5;
    w.StartExam();
    // Paper 5 opens on its first question, 300, and the sync label shows the saved status before
    // anything is frozen.
    QCOMPARE(w.CurQuestionID(), 300);
    auto* state = get<QLabel>(&w, "LSyncState");
    QVERIFY(state->isVisibleTo(&w));
    QCOMPARE(state->text(), QStringLiteral("已保存"));
    // The server stops answering while the candidate answers and closes the
    // window: the answer, the time and the position wait in the journal, and
    // no box says the store failed.
    QVERIFY(m_tds->Freeze(true));
    get<TOptionBox>(&w, "CKA")->click();
    // Moving on needs nothing of the frozen server: the rows were read when
    // the exam opened, and each move's store waits in the journal.
    w.BtnNextClick();
    QCOMPARE(w.CurQuestionID(), 100);
    // The title starts with the question number in the paper, 2, and the question id, 100.
    QVERIFY(get<QLabel>(&w, "LBTitle")->text().startsWith(QStringLiteral("2，(100)")));
    w.BtnPreClick();
    QCOMPARE(w.CurQuestionID(), 300);
    QVERIFY(get<TOptionBox>(&w, "CKA")->isChecked()); // the answer just given, not the server's empty row
    QVERIFY(boxes.Boxes.isEmpty());
    // Handing in now waits for the journal, in a box the candidate cancels:
    // nothing is submitted, and the answer stays kept.
    QTimer::singleShot(1500, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* wait = qobject_cast<QProgressDialog*>(top); wait && wait->isVisible())
                wait->cancel();
        }
    });
    // Answers yes to the first question box, the confirmation that counts 2 unanswered questions.
    // Submission then hits the pending journal and shows a second box saying it cannot hand in.
    boxes.Answers = {true};
    w.BtnCompleteClick();
    const QVector<TBox> shown = boxes.Take();
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.at(0).Text, QStringLiteral("您还有2道题未作答，确定要交卷吗？"));
    QVERIFY2(shown.at(1).Text.contains(QStringLiteral("未同步到服务器，暂不能交卷")), qPrintable(shown.at(1).Text));
    // The exam is still open for answering, so nothing was submitted.
    QVERIFY(!w.ReviewMode());
    w.reject();
    QVERIFY(boxes.Boxes.isEmpty());
    // Closing the window adds no box. At least three entries for this exam wait: the answer, the
    // used time and the position.
    QVERIFY(Dm->Journal->Pending(w.ExamID()) >= 3);
    // While frozen, the label shows the journal's own status text for the current pending count
    // and connection state.
    QCOMPARE(state->text(), JournalStatusText(Dm->Journal->Pending(), Dm->Journal->Connected()));
    // It answers again: everything arrives, and the status says so.
    QVERIFY(m_tds->Freeze(false));
    // Kick asks the journal to try again now rather than waiting. WaitUntilEmpty allows up to 60 s
    // for the entries to reach the thawed server.
    Dm->Journal->Kick();
    QVERIFY(Dm->Journal->WaitUntilEmpty(60000));
    QTRY_COMPARE(state->text(), QStringLiteral("已保存"));
    TQuery q;
    QVERIFY(Dm->OpenQuery(q, QStringLiteral("SELECT F_USER_ANSWER,F_USER_SCORE FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1 AND F_QUESTION_ID=300")
                                 .arg(w.ExamID())));
    QCOMPARE(q.AsString(QStringLiteral("F_USER_ANSWER")), QStringLiteral("A"));
    // Question 300 is worth 2 and A is its right answer, so the journalled answer arrives already
    // scored.
    QCOMPARE(q.AsFloat(QStringLiteral("F_USER_SCORE")), 2.0);
    // Continued, then handed in: the result counts the answer the journal carried.
    TFrmExam again;
    // The time limit 30 * 60 = 1800 seconds matches paper 5's exam time of 30. The continued exam
    // reopens on question 300 with A still ticked.
    QVERIFY(again.OpenExistingExam(w.ExamID(), QStringLiteral("专题C"), QStringLiteral("专题C"), 30 * 60));
    QCOMPARE(again.CurQuestionID(), 300);
    QVERIFY(get<TOptionBox>(&again, "CKA")->isChecked());
    boxes.Answers = {true};
    again.BtnCompleteClick();
    // Only the unanswered-questions confirmation appears this time, since the journal is empty.
    // The exam's total is the 2 points of question 300.
    QCOMPARE(boxes.Take(), (QVector<TBox>{{QStringLiteral("交卷"), QStringLiteral("您还有2道题未作答，确定要交卷吗？"), TBsDlg::Icon::Question}}));
    QVERIFY(again.ReviewMode());
    QVERIFY(Dm->OpenQuery(q, QStringLiteral("SELECT F_TOTAL_SCORE FROM T_EXAM WHERE F_EXAM_ID=%1").arg(w.ExamID())));
    QCOMPARE(q.AsFloat(QStringLiteral("F_TOTAL_SCORE")), 2.0);
}

void TestMssql::officeCheckScores_data()
{
    addEngines("Word question, points half its score");
}

void TestMssql::officeCheckScores()
{
    // Question 600 is worth 20 and its four check rows are worth 2.5 + 2.5 + 3 + 2 = 10 points.
    // The score shown is on the question's scale: 10 of 10 points gives 20.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    const QString word = QStringLiteral("计算机发展简史.docx");
    const QString material = QStringLiteral("office/word01/") + word;
    const QString reference = QStringLiteral("office/word01/answer/") + word;
    // Points of 10 on a question of 20, captions and targets with quotes and
    // Chinese, read back through the engine's text columns.
    QCOMPARE(b->Insert(QStringLiteral("T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME)"),
                       true, QStringLiteral("(40,21,1,1,'Office 专题',20,12,45)")),
             QString());
    // F_ANSWER holds the reference file's path and F_QUESTION_FILE the material's. Both are
    // relative to the file server's base address.
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE,F_QUESTION_HTML)"),
                       true, QStringLiteral("(600,4,'Word 题',20,'','%1','%2','')").arg(reference, material)),
             QString());
    QCOMPARE(b->Insert(QStringLiteral("T_PAPER_QUESTION (F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX)"), false, QStringLiteral("(40,600,1)")),
             QString());
    // The rows are inserted in check order 2, 1, 3, 4 and must come back sorted by F_CHECK_ORDER.
    // The caption written as '标题段落：''字体''' reads back with single quotes.
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION_CHECK (F_QUESTION_ID,F_CHECK_ORDER,F_FILE_NAME,F_CHECK_KIND,F_CHECK_TARGET,F_EXPECTED,F_POINTS,F_CAPTION)"),
                       false,
                       QStringLiteral("(600,2,'%1','word.font.size','计算机发展简史','二号',2.5,'标题段落：字号'),"
                                      "(600,1,'%1','word.font.eastasia','计算机发展简史','黑体',2.5,'标题段落：''字体'''),"
                                      "(600,3,'%1','word.indent.firstline','1946年|第一代计算机|今天，计算机','2字符',3,'正文各段：首行缩进'),"
                                      "(600,4,'%1','word.margin.top','','2.5厘米',2,'页面：上边距')")
                           .arg(material)),
             QString());
    // The material and reference are served from the demo folder. Setting FileBaseURL after the
    // bank's setup sends the window's downloads here instead of to the seeded address.
    TFileServer files;
    files.Put(material, demoFile(material));
    files.Put(reference, demoFile(reference));
    b->Dm->UserID = 7;
    b->Dm->SubjectID = 21;
    b->Dm->FileBaseURL = files.BaseUrl();
    TBoxRecorder boxes;
    QStringList captions;
    QString score;
    QString office;
    // A check dialog's captions (grid column 1) and score label are recorded. Any other dialog
    // with an LBOffice label, the result window, gives its text. Every dialog reports accepted.
    TestHooks::ModalWindow.Set([&](QDialog* dialog) {
        if (auto* check = qobject_cast<TFrmCheck*>(dialog)) {
            captions.clear();
            for (int r = 0; r < check->Grid()->rowCount(); ++r)
                captions << check->Grid()->item(r, 1)->text();
            score = check->ScoreLabel()->text();
        } else if (auto* line = dialog->findChild<QLabel*>(QStringLiteral("LBOffice"))) {
            office = line->text();
        }
        return int(QDialog::Accepted);
    });
    // Reads one column of question 600's answer row. The bank holds only this one exam, so there
    // is at most one row.
    const auto answerColumn = [&](const char* column) {
        return b->Column(QStringLiteral("SELECT %1 FROM T_EXAM_ANSWER WHERE F_QUESTION_ID=600").arg(QLatin1String(column)),
                         QLatin1String(column));
    };
    TFrmExam w;
    w.PaperID = 40;
    w.StartExam();
    QVERIFY(officeFilesSettled(&w));
    QCOMPARE(w.CurQuestionID(), 600);
    // The window copies the material into the candidate's answer folder for question 600, and
    // checking reads that copy.
    const QString candidate = TFrmExam::UserAnswerFolder(600) + u'/' + word;
    QVERIFY(QFileInfo::exists(candidate));
    // The untouched material: the points come in their order; it is no answer
    // and the 0 is stored.
    w.BtnCheckClick();
    QCOMPARE(captions, (QStringList{"标题段落：'字体'", "标题段落：字号", "正文各段：首行缩进", "页面：上边距"}));
    QCOMPARE(score, CheckScoreText(0, 20));
    QCOMPARE(answerColumn("F_USER_SCORE"), QStringList{"0"});
    QCOMPARE(answerColumn("F_ANSWER_STATUS"), QStringList{"0"});
    // The right work saved and never checked by hand: submission checks it and
    // the exam's total counts it.
    WriteBytes(candidate, demoFile(reference));
    boxes.Answers = {true};
    w.BtnCompleteClick();
    TestHooks::ModalWindow.Set({});
    // Only the yes/no confirmation appears. The checking done during submission opens no box of
    // its own.
    QCOMPARE(boxes.Take().size(), 1); // the yes/no question only
    QVERIFY(w.ReviewMode());
    // All 10 points on the question's scale of 20 store 20 with status 1. The exam's total is 20,
    // since paper 40 has only this question.
    QCOMPARE(answerColumn("F_USER_SCORE"), QStringList{"20"});
    QCOMPARE(answerColumn("F_ANSWER_STATUS"), QStringList{"1"});
    QCOMPARE(b->Column(QStringLiteral("SELECT F_TOTAL_SCORE FROM T_EXAM WHERE F_PAPER_ID=40"), QStringLiteral("F_TOTAL_SCORE")),
             QStringList{"20"});
    // The result window's Office line reports one Office question scored automatically at 20 of
    // 20.
    QCOMPARE(office, QStringLiteral("操作题1道，自动评分20/20分"));
}

void TestMssql::officeClassesAndStoredRows()
{
    // Paper 42 is worth 82: Office questions of 20, 20, 20, 10 and 10, plus a choice worth 2. Only
    // 610, 611 and 612 get check rows, and 610 gets two.
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    QCOMPARE(b->Insert(QStringLiteral("T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME)"),
                       true, QStringLiteral("(42,21,2,1,'模拟 Office',82,50,90)")),
             QString());
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE,F_QUESTION_HTML)"),
                       true,
                       QStringLiteral("(610,4,'全对',20,'','','a.docx',''),(611,4,'部分',20,'','','a.docx',''),(612,4,'全错',20,'','','a.docx',''),"
                                      "(613,4,'自评',10,'','','a.docx',''),(614,4,'未做',10,'','','a.docx',''),(615,1,'单选',2,'甲|乙','A','','')")),
             QString());
    QCOMPARE(b->Insert(QStringLiteral("T_PAPER_QUESTION (F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX)"), false,
                       QStringLiteral("(42,610,1),(42,611,2),(42,612,3),(42,613,4),(42,614,5),(42,615,6)")),
             QString());
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION_CHECK (F_QUESTION_ID,F_CHECK_ORDER,F_FILE_NAME,F_CHECK_KIND,F_CHECK_TARGET,F_EXPECTED,F_POINTS,F_CAPTION)"),
                       false,
                       QStringLiteral("(610,1,'a.docx','word.margin.top','','2.5厘米',2,'上边距'),(610,2,'a.docx','word.margin.bottom','','2.5厘米',2,'下边距'),"
                                      "(611,1,'a.docx','word.margin.top','','2.5厘米',2,'上边距'),(612,1,'a.docx','word.margin.top','','2.5厘米',2,'上边距')")),
             QString());
    int examId = 0;
    QString error;
    // Goes through ExamStore directly, with no window, on whichever engine bank() chose.
    QVERIFY2(ExamStore::CreateExam(42, 7, &examId, &error), qPrintable(error));
    TAnswerSheet sheet;
    QVERIFY2(ExamStore::ReadSheet(examId, &sheet, &error), qPrintable(error));
    QCOMPARE(sheet.Count(), 6);
    // Sheet items are in paper order, so answer(0) to answer(5) belong to questions 610 to 615.
    const auto answer = [&](int i) { return sheet.Item(i).AnswerID; };
    // The rows of the full marks, with texts beyond the server's code page.
    OfficeQuestion::Outcome full;
    full.HasPoints = true;
    full.Answered = true;
    OfficeCheck::CheckResult row;
    row.caption = QStringLiteral("上边距 ‘計’ 😀");
    row.expected = QStringLiteral("2.5厘米");
    row.found = QStringLiteral("2.5厘米");
    row.verdict = OfficeCheck::Verdict::Pass;
    // Both rows pass with 10 of 10. Together they give the report's 20, equal to 610's score.
    row.got = row.worth = 10;
    full.Report.results << row << row;
    full.Report.got = full.Report.score = 20;
    // The serialised report is stored with 610's answer, and must read back identical text
    // including the caption's emoji and traditional character.
    const QString fullText = OfficeQuestion::StoredCheckText(full);
    QVERIFY2(ExamStore::StoreOfficeAnswer(examId, answer(0), 20, 1, 0, QString(), fullText, &error), qPrintable(error));
    // 611 stores 8 of 20, 612 and 613 store 0, and 614 stores nothing. Unlike 612, question 613
    // has no check rows. 615 stores the right choice A for 2 points.
    QVERIFY2(ExamStore::StoreOfficeAnswer(examId, answer(1), 8, 1, 1, QString(), QStringLiteral("{}"), &error), qPrintable(error));
    QVERIFY2(ExamStore::StoreOfficeAnswer(examId, answer(2), 0, 1, 0, QString(), QStringLiteral("{}"), &error), qPrintable(error));
    QVERIFY2(ExamStore::StoreOfficeAnswer(examId, answer(3), 0, 1, 0, QString(), QStringLiteral("{}"), &error), qPrintable(error));
    QVERIFY2(ExamStore::StoreAnswer(examId, answer(5), 2, 1, 0, QStringLiteral("A"), &error), qPrintable(error));
    QVERIFY2(ExamStore::StoreUsedSeconds(examId, 30, &error), qPrintable(error));
    TExamResult result;
    QVERIFY2(ExamStore::Submit(examId, &result, &error), qPrintable(error));
    // right: the choice and the full Office question; partly right; wrong;
    // left to the candidate; not answered.
    QCOMPARE((QList<int>{result.QuestionCount, result.Answered, result.Right, result.Partial, result.Wrong,
                         result.SelfAssessed, result.Unanswered, result.Office}),
             (QList<int>{6, 5, 2, 1, 1, 1, 1, 5}));
    QCOMPARE(result.TotalScore, 30.0);
    // The stored rows come back as they were written, on either engine.
    QString stored;
    QVERIFY2(ExamStore::ReadCheckReport(examId, answer(0), &stored, &error), qPrintable(error));
    QCOMPARE(stored, fullText);
    OfficeQuestion::Outcome back;
    QVERIFY(OfficeQuestion::ReadStoredCheck(stored, &back));
    QCOMPARE(back.Report.results.size(), 2);
    QCOMPARE(back.Report.results.at(1).caption, row.caption);
    QCOMPARE(back.Report.got, 20.0);
    // A row without stored rows reads as empty; another exam's row is not read.
    QVERIFY2(ExamStore::ReadCheckReport(examId, answer(4), &stored, &error), qPrintable(error));
    QCOMPARE(stored, QString());
    // This bank has only one exam, so examId + 1 refers to none and the read must fail.
    QVERIFY(!ExamStore::ReadCheckReport(examId + 1, answer(0), &stored, &error));
}

void TestMssql::numbersAndNulls_data()
{
    // Each score is written and then read back both as text and as a double. The expected text is
    // the shortest form, for example 20.0 gives "20", not "20.0".
    QTest::addColumn<bool>("server");
    QTest::addColumn<double>("score");
    QTest::addColumn<QString>("text");
    for (const bool server : {false, true}) {
        const char* engine = server ? "tds" : "embedded";
        QTest::addRow("%s: 20", engine) << server << 20.0 << "20";
        QTest::addRow("%s: 1.5", engine) << server << 1.5 << "1.5";
        QTest::addRow("%s: 0.1", engine) << server << 0.1 << "0.1";
        QTest::addRow("%s: 0", engine) << server << 0.0 << "0";
    }
}

void TestMssql::numbersAndNulls()
{
    QFETCH(double, score);
    QFETCH(QString, text);
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    TQuery exam;
    // Creates an exam on paper 5 and takes the first sheet row, question 300, worth 2.
    QVERIFY(b->Dm->OpenQuery(exam, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    const int examId = exam.AsInteger(QStringLiteral("F_EXAM_ID"));
    TQuery sheet;
    QVERIFY(b->Dm->OpenQuery(sheet, Build(AnswerSheet, {{u"ExamID", examId}})));
    const int answer = sheet.AsInteger(QStringLiteral("F_ANSWER_ID"));

    // Before any answer the row's values are NULL: empty text, 0, 0.0.
    TQuery row;
    QVERIFY(b->Dm->OpenQuery(row, Build(AnswerRow, {{u"ExamID", examId}, {u"AnswerID", answer}})));
    bool ok = false;
    // A NULL column gives an empty text, 0 or 0.0, with ok still true, so callers cannot tell NULL
    // from a real zero by ok.
    QCOMPARE(row.AsString(QStringLiteral("F_USER_ANSWER"), &ok), QString());
    QVERIFY(ok);
    QCOMPARE(row.AsString(QStringLiteral("F_USER_SCORE")), QString());
    QCOMPARE(row.AsInteger(QStringLiteral("F_ANSWER_STATUS"), &ok), 0);
    QVERIFY(ok);
    QCOMPARE(row.AsFloat(QStringLiteral("F_USER_SCORE"), &ok), 0.0);
    QVERIFY(ok);
    QCOMPARE(row.AsString(QStringLiteral("F_SCORE")), QStringLiteral("2"));

    TQuery q;
    QVERIFY(b->Dm->ExecQuery(q, Build(UpdateAnswer, {{u"Score", score}, {u"Status", 1}, {u"Mark", 1}, {u"Answer", u"A|B"}, {u"AnswerID", answer}})));
    QVERIFY(b->Dm->OpenQuery(row, Build(AnswerRow, {{u"ExamID", examId}, {u"AnswerID", answer}})));
    QCOMPARE(row.AsString(QStringLiteral("F_USER_SCORE")), text);
    // The double must come back exactly as written, so 0.1 may not drift through either engine's
    // storage.
    QCOMPARE(row.AsFloat(QStringLiteral("F_USER_SCORE")), score);
    QCOMPARE(row.AsString(QStringLiteral("F_MARK_STATUS")), QStringLiteral("1"));
    QCOMPARE(row.AsString(QStringLiteral("F_USER_ANSWER")), QStringLiteral("A|B"));
    // UpdateMark changes only the mark column. The first row's answer status stays 1, and the
    // other two rows were never answered.
    QVERIFY(b->Dm->ExecQuery(q, Build(UpdateMark, {{u"Mark", 0}, {u"AnswerID", answer}})));
    QCOMPARE(b->Column(Build(AnswerSheet, {{u"ExamID", examId}}), QStringLiteral("F_MARK_STATUS")), (QStringList{"0", "0", "0"}));
    QCOMPARE(b->Column(Build(AnswerSheet, {{u"ExamID", examId}}), QStringLiteral("F_ANSWER_STATUS")), (QStringList{"1", "0", "0"}));
    // The third question of the paper is worth 0.1.
    QCOMPARE(b->Column(Build(QuestionRow, {{u"QuestionID", 200}}), QStringLiteral("F_SCORE")), QStringList{"0.1"});
}

void TestMssql::textsRoundTrip_data()
{
    // Lengths 1, 89, 4000 and 20000 go through the long columns. Only texts of at most 89
    // characters also go through the short columns, because textsRoundTrip returns early above
    // that.
    QTest::addColumn<bool>("server");
    QTest::addColumn<QString>("text");
    const QString chinese = QStringLiteral("计算机基础题干，含全角标点：“引号”、（括号）与数字123。");
    const QString ascii = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789. ");
    for (const bool server : {false, true}) {
        const char* engine = server ? "tds" : "embedded";
        for (const int n : {1, 89, 4000, 20000}) {
            QTest::addRow("%s: Chinese %d", engine, n) << server << textOf(chinese, n);
            QTest::addRow("%s: ASCII %d", engine, n) << server << textOf(ascii, n);
        }
        // Doubled quotes, a double quote and a trailing quote test quoting in both directions.
        QTest::addRow("%s: quotes", engine) << server << QStringLiteral("it's ''two'' \"double\" '");
        // A null QString, which compares equal to the empty text read back.
        QTest::addRow("%s: empty", engine) << server << QString();
        // Includes the | and #&# separators and a CRLF with a tab, which must all survive storage
        // unchanged.
        QTest::addRow("%s: separators and line breaks", engine) << server << QStringLiteral("A|B#&#C\r\n第二行\t制表");
    }
}

void TestMssql::textsRoundTrip()
{
    QFETCH(QString, text);
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    // The text becomes one quoted SQL literal, used below both in VALUES and in a WHERE
    // comparison.
    const QString literal = QLatin1Char('\'') + quoted(text) + QLatin1Char('\'');
    // Long columns: the stem (NVARCHAR(MAX)) and the explanation (VARCHAR(MAX)
    // in the stand-in's older layout, GBK on the wire).
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_PARSE_INFO)"), true,
                       QStringLiteral("(900,1,%1,2,%1)").arg(literal)),
             QString());
    TQuery q;
    QVERIFY(b->Dm->OpenQuery(q, Build(QuestionRow, {{u"QuestionID", 900}})));
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.AsString(QStringLiteral("F_QUESTION_TITLE")), text);
    QCOMPARE(q.AsString(QStringLiteral("F_PARSE_INFO")), text);
    // The client's own insert of an error report.
    QVERIFY(b->Dm->ExecQuery(q, Build(CorrectInsert, {{u"QuestionID", 900}, {u"Title", u"题目有误"}, {u"Info", text}, {u"UserID", 7}})));
    QCOMPARE(b->Column(QStringLiteral("SELECT F_CORRECT_INFO FROM T_USER_CORRECT WHERE F_QUESTION_ID=900"), QStringLiteral("F_CORRECT_INFO")),
             QStringList{text});
    // Long texts end here, since the short columns are only tested with texts up to 89 characters.
    if (text.size() > 89)
        return;
    // Short columns: a subject name (VARCHAR(200) in the stand-in) and a paper name (NVARCHAR(200)).
    QCOMPARE(b->Insert(QStringLiteral("T_DICT_SUBJECT (F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG)"), true,
                       QStringLiteral("(31,%1,3,1)").arg(literal)),
             QString());
    QCOMPARE(b->Column(Build(OpenSubjects, {{u"LevelID", 3}}), QStringLiteral("F_SUBJECT_NAME")), QStringList{text});
    QCOMPARE(b->Insert(QStringLiteral("T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME)"),
                       true, QStringLiteral("(31,31,1,1,%1,1,1,1)").arg(literal)),
             QString());
    QCOMPARE(b->Column(Build(PaperHeader, {{u"PaperID", 31}}), QStringLiteral("F_PAPER_NAME")), QStringList{text});
    // And as a value the statement compares with.
    QCOMPARE(b->Column(QStringLiteral("SELECT F_PAPER_ID FROM T_PAPER WHERE F_PAPER_NAME=%1").arg(literal), QStringLiteral("F_PAPER_ID")),
             QStringList{"31"});
}

void TestMssql::pictureBytes_data()
{
    addEngines("banner");
}

void TestMssql::pictureBytes()
{
    QFETCH(bool, server);
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    // A real picture of some hundred kilobytes comes back byte for byte.
    const QByteArray picture = TestPicture("PNG", 600, 400, Qt::darkCyan) + QByteArray(200 * 1024, '\x5A');
    QCOMPARE(b->Insert(QStringLiteral("T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL)"), false,
                       QStringLiteral("(20,%1,'big')").arg(binaryLiteral(server, picture.toHex().toUpper()))),
             QString());
    TQuery q;
    QVERIFY(b->Dm->OpenQuery(q, Build(Banners, {})));
    // Banners are ordered by F_IMG_INDEX, so the new index 20 falls between the seeded 10 and 30,
    // and the big picture is the middle row.
    QCOMPARE(q.RecordCount(), 3);
    QCOMPARE(q.AsBytes(QStringLiteral("F_IMG_DATA")), QByteArray::fromHex("FFD8FF01"));
    q.Next();
    QCOMPARE(q.AsBytes(QStringLiteral("F_IMG_DATA")), picture);
    q.Next();
    QCOMPARE(q.AsBytes(QStringLiteral("F_IMG_DATA")), QByteArray::fromHex("FFD8FF03"));
}

void TestMssql::failureText_data()
{
    addEngines("failures");
}

void TestMssql::failureText()
{
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    TQuery q;
    QString error;
    // A failing statement leaves the query inactive, and the error names the missing table.
    QVERIFY(!b->Dm->OpenQuery(q, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), &error));
    QVERIFY2(error.contains(QLatin1String("NO_SUCH_TABLE")), qPrintable(error));
    QVERIFY(!q.Active());
    // A statement without a result set run for rows fails, and the next one works.
    QVERIFY(!b->Dm->OpenQuery(q, Build(CollectDelete, {{u"SubjectID", 1}, {u"QuestionID", 1}, {u"UserID", 1}}), &error));
    QCOMPARE(error, QStringLiteral("CommandText does not return a result set"));
    // The failed calls leave the module able to run the next statement.
    QCOMPARE(b->Column(Build(OpenLevels, {}), QStringLiteral("F_LEVEL_ID")), (QStringList{"1", "2"}));
}

void TestMssql::repeatableStatements_data()
{
    // IsRepeatableStatement decides whether a statement may be sent again after the connection
    // drops. droppedMidStatement relies on this: repeatable statements run twice, the others run
    // once or fail.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("repeatable");
    // This engine-specific Build overload yields server SQL text, matching the QString column.
    QTest::newRow("select") << Build(DbEngine::SqlServer, UserRowByTel, {{u"TelNo", u"1"}}) << true;
    QTest::newRow("answer update") << Build(DbEngine::SqlServer, UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"A,B"}, {u"AnswerID", 3}}) << true;
    QTest::newRow("mark update") << Build(DbEngine::SqlServer, UpdateMark, {{u"Mark", 1}, {u"AnswerID", 3}}) << true;
    // true even with "WHERE" and "F_A=F_A+1" inside the new password. This shows the check looks
    // past quoted text.
    QTest::newRow("password update, quote and WHERE inside") << Build(DbEngine::SqlServer, UpdatePassword, {{u"NewPwd", u"x' WHERE 1=1, F_A=F_A+1"}, {u"TelNo", u"1"}}) << true;
    QTest::newRow("collect delete") << Build(DbEngine::SqlServer, CollectDelete, {{u"SubjectID", 1}, {u"QuestionID", 2}, {u"UserID", 3}}) << true;
    QTest::newRow("insert") << Build(DbEngine::SqlServer, CollectInsert, {{u"SubjectID", 1}, {u"QuestionID", 2}, {u"UserID", 3}}) << false;
    // A keyword inside a literal does not make an insert count as a query.
    QTest::newRow("insert naming SELECT in a text") << Build(DbEngine::SqlServer, CorrectInsert, {{u"QuestionID", 1}, {u"Title", u"SELECT"}, {u"Info", u""}, {u"UserID", 3}}) << false;
    QTest::newRow("create exam") << Build(DbEngine::SqlServer, CreateExam, {{u"PaperID", 1}, {u"UserID", 2}}) << false;
    QTest::newRow("login token") << Build(DbEngine::SqlServer, UserLogin, {{u"UserID", 1}, {u"LoginToken", u"AB"}}) << false;
    // Running this update twice adds 2, not 1, so it must not be repeated.
    QTest::newRow("counting update") << QStringLiteral("UPDATE T_PAPER SET F_PAPER_INDEX=F_PAPER_INDEX+1 WHERE F_PAPER_ID=1") << false;
    // The literal is never closed, and the statement must not be taken as repeatable.
    QTest::newRow("unclosed literal") << QStringLiteral("UPDATE T_USER SET F_PASSWORD='x WHERE F_TEL_NO='1'") << false;
}

void TestMssql::repeatableStatements()
{
    QFETCH(QString, sql);
    QFETCH(bool, repeatable);
    QCOMPARE(IsRepeatableStatement(sql), repeatable);
}

void TestMssql::credentialsInConnectionString()
{
    // Host, port, driver, user and password go into one ODBC connection string. The credentials
    // come last as UID and PWD.
    const QString plain = TDbConnection::OdbcConnectionString(QStringLiteral("h"), 7818, QStringLiteral("FreeTDS"),
                                                              QStringLiteral("yq_client"), QStringLiteral("abc123"));
    QVERIFY(plain.endsWith(QLatin1String("UID=yq_client;PWD=abc123;")));
    // A password that holds a separator or a brace is braced, "}" doubled.
    const QString odd = TDbConnection::OdbcConnectionString(QStringLiteral("h"), 7818, QStringLiteral("FreeTDS"),
                                                            QStringLiteral("u"), QStringLiteral("a;b}c"));
    // a;b}c becomes {a;b}}c}: braces keep the ";" from ending the value, and the inner "}" is
    // doubled so it does not close the braces.
    QVERIFY2(odd.endsWith(QLatin1String("UID=u;PWD={a;b}}c};")), qPrintable(odd));
}

void TestMssql::wrongPassword()
{
    // Connects with the default user but a wrong password, so the server refuses the login.
    auto connection = m_tds->Connection(TDbConnection::DefaultUser(), QStringLiteral("not-the-password"));
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!connection->Open(&error));
    QVERIFY2(error.contains(QLatin1String("Login failed")), qPrintable(error));
    QVERIFY(!connection->IsOpen());
    // A statement on it fails the same way and does not hang.
    TQuery q;
    // A statement on the unopened connection tries to log in again and fails with the same text.
    QVERIFY(!connection->Run(Build(OpenLevels, {}), ResultRows::Required, q, &error));
    QVERIFY2(error.contains(QLatin1String("Login failed")), qPrintable(error));
    // Both failed logins together stay under twice the connect timeout, so neither waits without
    // limit.
    QVERIFY(t.elapsed() < 2 * TOdbcConnection::kConnectSeconds * 1000);
}

void TestMssql::serverDownAtStart()
{
    needControl();
    QTemporaryDir lockFolder;
    // A temporary lock folder means the single-instance check never sees the lock of another
    // client on this machine.
    TSingleInstance::SetLockFolder(lockFolder.path()); // never the lock of a client running on this machine
    QVERIFY(m_tds->Stop());
    TBoxRecorder boxes;
    int modals = 0;
    // The comma expression counts the dialog and returns 0. A login window would be one such
    // dialog.
    TestHooks::ModalWindow.Set([&](QDialog*) { return ++modals, 0; });
    QElapsedTimer t;
    t.start();
    // Runs the client's start-up sequence against the stopped server, with the application object
    // the test runs in.
    const int code = RunEntrySequence(*qobject_cast<QApplication*>(QCoreApplication::instance()), m_tds->Connection());
    const qint64 elapsed = t.elapsed();
    // The hook, the lock folder and the server are restored before any assertion. A failing check
    // would otherwise leave the server down for the tests after it.
    TestHooks::ModalWindow.Set({});
    TSingleInstance::SetLockFolder(QString());
    QVERIFY(m_tds->Start());
    // One box with the connection's failure text, no login window, a non-zero exit.
    QCOMPARE(code, 1);
    const auto shown = boxes.Take();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().Title, QStringLiteral("系统提示"));
    QVERIFY2(!shown.first().Text.isEmpty(), "the box carries the connection's failure text");
    QCOMPARE(modals, 0);
    // At most the connect timeout plus 3 s of slack.
    QVERIFY2(elapsed < (TOdbcConnection::kConnectSeconds + 3) * 1000, qPrintable(QString::number(elapsed)));
}

void TestMssql::serverSilentAtStart()
{
    needControl();
    // A server that takes the connection and never answers: the login gives up in bounded time.
    QVERIFY(m_tds->Hang(true));
    auto connection = m_tds->Connection();
    QString error;
    QElapsedTimer t;
    t.start();
    const bool opened = connection->Open(&error);
    const qint64 elapsed = t.elapsed();
    // The server is back to normal before the assertions, for the same reason as in
    // serverDownAtStart.
    QVERIFY(m_tds->Hang(false));
    QVERIFY(!opened);
    QVERIFY(!error.isEmpty());
    QVERIFY2(elapsed < (TOdbcConnection::kConnectSeconds + 3) * 1000, qPrintable(QString::number(elapsed)));
    // Once the server answers again the same connection object opens.
    QVERIFY2(connection->Open(&error), qPrintable(error));
}

void TestMssql::restartBetweenMoves()
{
    needControl();
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    TBoxRecorder boxes;
    b.Dm->UserID = 7;
    b.Dm->SubjectID = 11;
    b.Dm->SubjectName = QStringLiteral("一级MS");
    TFrmExam w;
    w.PaperID = 5;
    // Paper 5 starts on question 300. Clicking A answers it right, and BtnNextClick stores it on
    // the first connection.
    w.StartExam();
    get<TOptionBox>(&w, "CKA")->click(); // right: A
    w.BtnNextClick();
    // Logins counts the server's accepted logins. Restart drops the client's connection between
    // two moves.
    const int loginsBefore = m_tds->Logins();
    QVERIFY(m_tds->Restart());
    get<TOptionBox>(&w, "CKA")->click();
    // A and C together answer question 100 right.
    get<TOptionBox>(&w, "CKC")->click(); // right: A|C
    w.BtnNextClick();
    // The move after the restart stores its answer on a new connection, with no box.
    QCOMPARE(boxes.Take(), QVector<TBox>{});
    // Exactly one new login: the move after the restart reconnects once and stores without a box.
    QCOMPARE(m_tds->Logins(), loginsBefore + 1);
    // Rows come in paper order: 300 with A and 2.0, 100 with A|C and 1.5, and 200 unanswered with
    // NULL in both columns.
    QCOMPARE(m_tds->Sql(QStringLiteral("SELECT F_USER_ANSWER, F_USER_SCORE FROM T_EXAM_ANSWER ORDER BY F_QUESTION_INDEX")),
             (QList<QVariantList>{{QStringLiteral("A"), 2.0}, {QStringLiteral("A|C"), 1.5}, {QVariant(), QVariant()}}));
}

void TestMssql::droppedWhileIdle()
{
    needControl();
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    // The link breaks between two statements; an insert must neither be lost nor doubled.
    QVERIFY(m_tds->Drop());
    TQuery q;
    QString error;
    QVERIFY2(b.Dm->ExecQuery(q, Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", 7}}), &error), qPrintable(error));
    // Counted on the server itself. The seed has no collect row for subject 11, so 1 means exactly
    // one insert arrived.
    QCOMPARE(m_tds->Sql(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_SUBJECT_ID=11")).value(0).value(0).toInt(), 1);
    QVERIFY(m_tds->Drop());
    // A second idle drop before a query: the query reconnects and finds the one row.
    QCOMPARE(b.Column(Build(CollectTest, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", 7}}), QStringLiteral("F_COLLECT_ID")).size(), 1);
}

void TestMssql::droppedMidStatement_data()
{
    // ranBeforeDrop says whether the server runs the statement before cutting the link or cuts it
    // unrun. timesRun is how often it must have been executed in the end.
    QTest::addColumn<Statement>("statement");
    QTest::addColumn<bool>("ranBeforeDrop");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<int>("timesRun");
    // A dropped select is resent and runs once.
    QTest::newRow("select, unanswered: run again") << Build(OpenLevels, {}) << false << true << 1;
    // Updates that set fixed values are resent even though they already ran, so they run twice
    // with the same effect.
    QTest::newRow("answer update, applied: run again")
        << Build(UpdateAnswer, {{u"Score", 2}, {u"Status", 1}, {u"Mark", 0}, {u"Answer", u"B"}, {u"AnswerID", 1}}) << true << true << 2;
    QTest::newRow("password update, applied: run again")
        << Build(UpdatePassword, {{u"NewPwd", u"新'的"}, {u"TelNo", u"13900000001"}}) << true << true << 2;
    // An insert is never resent. The client reports failure even when the row arrived, so nothing
    // is doubled.
    QTest::newRow("insert, applied: failed, not doubled")
        << Build(CollectInsert, {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", 7}}) << true << false << 1;
    // Not resent even though it never ran, since the client cannot tell that from the applied
    // case. It fails and runs 0 times.
    QTest::newRow("insert, unanswered: failed")
        << Build(CorrectInsert, {{u"QuestionID", 300}, {u"Title", u"题目有误"}, {u"Info", u""}, {u"UserID", 7}}) << false << false << 0;
    QTest::newRow("create exam, applied: failed, not doubled") << Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}}) << true << false << 1;
}

void TestMssql::droppedMidStatement()
{
    needControl();
    QFETCH(Statement, statement);
    // The server-side text is used both to arm the drop on that exact batch and to count it in the
    // batch log.
    const QString sql = statement.Text(DbEngine::SqlServer);
    QFETCH(bool, ranBeforeDrop);
    QFETCH(bool, succeeds);
    QFETCH(int, timesRun);
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    TQuery q;
    QVERIFY(b.Dm->OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    // Both baselines are taken after the exam created above, so only the statement under test
    // changes them.
    const int examsBefore = m_tds->Sql(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")).value(0).value(0).toInt();
    const int batchesBefore = int(m_tds->Batches().size());
    QVERIFY(m_tds->DropOn(sql, ranBeforeDrop));
    // Selects and the exam procedure are run for rows. Everything else is run as a statement
    // without rows.
    const bool wantRows = sql.startsWith(QLatin1String("SELECT")) || sql.startsWith(QLatin1String("EXEC P_CREATE_EXAM"));
    QString error;
    // Goes to the connection object directly, so the data module's own handling plays no part.
    QCOMPARE(b.Dm->DB1->Run(statement, wantRows ? ResultRows::Required : ResultRows::None, q, &error), succeeds);
    if (!succeeds)
        QVERIFY(!error.isEmpty());
    // How often the server ran it: once more only where that cannot double anything.
    const QStringList sent = m_tds->Batches().mid(batchesBefore);
    // A batch dropped unrun was sent but not executed, hence minus 1. For example, a select
    // dropped unrun is sent twice: 2 - 1 = 1. An applied update is sent twice: 2. An unanswered
    // insert is sent once: 1 - 1 = 0.
    const int executed = int(sent.count(sql)) - (ranBeforeDrop ? 0 : 1);
    QCOMPARE(executed, timesRun);
    // The procedure ran once before the drop, so exactly one exam was added even though the call
    // reported failure.
    if (sql.startsWith(QLatin1String("EXEC P_CREATE_EXAM")))
        QCOMPARE(m_tds->Sql(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")).value(0).value(0).toInt(), examsBefore + 1);
    // The next statement finds a fresh connection.
    QCOMPARE(b.Column(Build(OpenLevels, {}), QStringLiteral("F_LEVEL_ID")), (QStringList{"1", "2"}));
}

void TestMssql::slowStatementCancelled()
{
    needControl();
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    const int logins = m_tds->Logins();
    // The statement times out after 1 s, but the server delays each answer by 1.5 s.
    TOdbcConnection::SetStatementTimeout(1);
    QVERIFY(m_tds->Delay(1.5));
    QString error;
    QElapsedTimer t;
    t.start();
    const QStringList rows = b.Column(Build(OpenLevels, {}), QStringLiteral("F_LEVEL_ID"));
    const qint64 elapsed = t.elapsed();
    // Delay and timeout are reset before the assertions so a failure cannot slow later tests.
    QVERIFY(m_tds->Delay(0));
    TOdbcConnection::SetStatementTimeout(0);
    // The statement fails once its time is up; the server's late answer and the
    // acknowledged cancel leave the connection usable for the next one.
    QCOMPARE(rows.size(), 1);
    QVERIFY2(rows.first().startsWith(QLatin1String("<failed:")), qPrintable(rows.first()));
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
    QCOMPARE(b.Column(Build(OpenLevels, {}), QStringLiteral("F_LEVEL_ID")), (QStringList{"1", "2"}));
    // No new login: after the cancel the same connection serves the next statement.
    QCOMPARE(m_tds->Logins(), logins);
}

void TestMssql::nullsInEveryColumnKind_data()
{
    addEngines("nulls");
}

void TestMssql::nullsInEveryColumnKind()
{
    auto b = bank();
    QVERIFY2(b->Failure.isEmpty(), qPrintable(b->Failure));
    // NULL in a long Unicode column, a long GBK column, a short column, a number and a picture.
    QCOMPARE(b->Insert(QStringLiteral("T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE)"), true,
                       QStringLiteral("(901,NULL,NULL,NULL)")),
             QString());
    // A banner at index 1, with NULL picture and link, sorts before the seeded 10 and 30, so it is
    // the first row Banners returns.
    QCOMPARE(b->Insert(QStringLiteral("T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL)"), false, QStringLiteral("(1,NULL,NULL)")), QString());
    QCOMPARE(b->Insert(QStringLiteral("T_USER_CORRECT (F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID)"), false,
                       QStringLiteral("(901,NULL,NULL,NULL)")),
             QString());
    TQuery q;
    QVERIFY(b->Dm->OpenQuery(q, Build(QuestionRow, {{u"QuestionID", 901}})));
    bool ok = false;
    // NULL reads as empty text, 0 and 0.0 with ok true, the same as numbersAndNulls shows for an
    // answer row.
    QCOMPARE(q.AsString(QStringLiteral("F_QUESTION_TITLE"), &ok), QString());
    QVERIFY(ok);
    QCOMPARE(q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"), &ok), 0);
    QVERIFY(ok);
    QCOMPARE(q.AsFloat(QStringLiteral("F_SCORE"), &ok), 0.0);
    QVERIFY(ok);
    QVERIFY(q.Value(0).isValid());
    QVERIFY(b->Dm->OpenQuery(q, Build(Banners, {})));
    // A NULL picture reads as empty bytes with ok true.
    QCOMPARE(q.AsBytes(QStringLiteral("F_IMG_DATA"), &ok), QByteArray());
    QVERIFY(ok);
    QCOMPARE(q.AsString(QStringLiteral("F_INFO_URL")), QString());
    // Read through Value, the same NULL columns are null QVariants, so raw values still tell NULL
    // apart from empty text.
    QVERIFY(b->Dm->OpenQuery(q, QStringLiteral("SELECT F_CORRECT_TITLE,F_CORRECT_INFO FROM T_USER_CORRECT")));
    QVERIFY(q.Value(0).isNull());
    QVERIFY(q.Value(1).isNull());
}

void TestMssql::tksqlOnServer()
{
    TEngineBank b(true, m_tds.get());
    QVERIFY2(b.Failure.isEmpty(), qPrintable(b.Failure));
    const QString server = QStringLiteral("%1,%2").arg(m_tds->Host()).arg(m_tds->Port());
    // Runs the tksql tool at TKSQL_PATH against the loopback server's "host,port". It waits up to
    // 30 s, merges stdout and stderr, and returns the exit code.
    auto run = [&](const QString& sql, QString* out) {
        QProcess p;
        p.start(QStringLiteral(TKSQL_PATH), {QStringLiteral("--server"), server, sql});
        p.waitForFinished(30000);
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    QCOMPARE(run(Build(DbEngine::SqlServer, OpenLevels, {}), &out), 0);
    // Query output is a tab-separated header, one line per row, then a row count.
    QVERIFY2(out.startsWith(QStringLiteral("F_LEVEL_ID\tF_LEVEL_NAME\tF_OPEN_FLAG\n1\t一级\t1\n2\t二级\t1\n(2 rows)")), qPrintable(out));
    QCOMPARE(run(Build(DbEngine::SqlServer, CreateExam, {{u"PaperID", 5}, {u"UserID", 7}}), &out), 0);
    // The exam procedure's result is printed like a query, starting with its F_EXAM_ID header.
    QVERIFY2(out.startsWith(QLatin1String("F_EXAM_ID\n")), qPrintable(out));
    // A procedure's name inside a text does not make a statement a query.
    QCOMPARE(run(Build(DbEngine::SqlServer, CorrectInsert, {{u"QuestionID", 300}, {u"Title", u"EXEC P_CREATE_EXAM 5,7"}, {u"Info", u"x"}, {u"UserID", 7}}), &out), 0);
    QCOMPARE(out, QStringLiteral("OK\n"));
    QCOMPARE(b.Column(QStringLiteral("SELECT F_CORRECT_TITLE FROM T_USER_CORRECT"), QStringLiteral("F_CORRECT_TITLE")),
             QStringList{"EXEC P_CREATE_EXAM 5,7"});
    // A failing statement exits with 1 and prints the server's error, which names the table.
    QCOMPARE(run(QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), &out), 1);
    QVERIFY2(out.contains(QLatin1String("NO_SUCH_TABLE")), qPrintable(out));
}

// Creates the application object and runs every slot of TestMssql in declaration order.
QTEST_MAIN(TestMssql)
#include "tst_mssql.moc"
