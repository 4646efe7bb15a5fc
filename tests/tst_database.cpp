// The data module's database access on a fresh embedded bank: every statement
// of the client with sample values, failures, quoting and the dialect layer.

#include "Bank.h"
#include "Clock.h"
#include "DbConnection.h"
#include "DbQuery.h"
#include "EmbeddedDialect.h"
#include "SafeText.h"
#include "SqlText.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace SqlText;

namespace {
// Seed rows for a fresh bank. The papers in subject 11 are inserted so that neither their insert
// order nor their ids give the expected topic order (names ending A, B, C). Only paper 5 has
// questions, listed as 300, 100, 200. Level 3 and subject 12 carry a 0 in their last column, and
// the banners are inserted with index 30 before index 10.
const QStringList kSmallBank = {
    QStringLiteral("INSERT INTO T_SYS_PARAM VALUES (1,0,'http://files.example/base')"),
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'13900000001','secret','13900000001')"),
    QStringLiteral("INSERT INTO T_DICT_LEVEL VALUES (1,'一级',1),(2,'二级',1),(3,'三级',0)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1),(12,'一级关闭',1,0),(21,'二级MS',2,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,3,'专题C',20,12,30),(6,11,1,1,'专题A',20.5,12,30),"
                   "(8,11,1,2,'专题B',20,12,30),(9,11,2,1,'模拟一',100,60,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_PARSE_INFO)"
                   " VALUES (300,1,'第三',2,'a|b','A','解析三'),(100,2,'第一',1.5,'a|b|c','A|C',''),(200,3,'第二',2,'对|错','B','')"),
    // Paper order differs from question id order on purpose.
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,300,1),(5,100,2),(5,200,3)"),
    QStringLiteral("INSERT INTO T_DICT_CORRECT VALUES (1,'题目有误'),(2,'答案有误')"),
    QStringLiteral("INSERT INTO T_ROLL_IMG (F_IMG_INDEX,F_IMG_DATA,F_INFO_URL) VALUES (30,X'FFD8FF03','u30'),(10,X'FFD8FF01','u10')"),
};
} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void demoPapersAddUp();
    void dataModuleCreate();
    void selectStatements_data();
    void selectStatements();
    void createExamAndSheet();
    void createExamUnknownPaper();
    void writeStatements();
    void failedStatementKeepsConnection();
    void openQueryNeedsRows();
    void sysParamMissingOrAmbiguous_data();
    void sysParamMissingOrAmbiguous();
    void splitText_data();
    void splitText();
    void hostileStringsRoundTrip_data();
    void hostileStringsRoundTrip();
    void dialectOnlyOutsideLiterals_data();
    void dialectOnlyOutsideLiterals();
    void numbersReadInShortForm();
    void odbcConnectionString();
    void builderRefusesMismatchedSlots_data();
    void builderRefusesMismatchedSlots();
    void refusedStatementFails();
    void sqlServerKeepsBackslashBeforeBreak_data();
    void sqlServerKeepsBackslashBeforeBreak();
    void newBankDropsTheOldLog();
    void storedTimesInOneForm();
    void typedCallsFromText_data();
    void typedCallsFromText();
};

void TestDatabase::dataModuleCreate()
{
    TBankFixture bank(kSmallBank);
    TDm& dm = *bank.Module;
    // The base URL is read while the module is created, from the seeded T_SYS_PARAM row with ids 1
    // and 0.
    QCOMPARE(dm.FileBaseURL, QStringLiteral("http://files.example/base"));
    // The user and subject stay at -1 until a login and a subject choice. The -1 subject matches
    // no paper (see the "no subject matches nothing" row).
    QCOMPARE(dm.UserID, -1);
    QCOMPARE(dm.SubjectID, -1);
    QCOMPARE(dm.SubjectName, QStringLiteral("未选择科目"));
    QCOMPARE(dm.SkinIndex, 1);
    QVERIFY(!dm.LoginOK);
    QCOMPARE(AppVersion, QStringLiteral("V1.0.0.1"));
}

void TestDatabase::selectStatements_data()
{
    // Each row names a built statement, a result column, and the values expected from that column
    // in row order. An empty list means the query succeeds but returns no rows.
    QTest::addColumn<Statement>("sql");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("values");

    QTest::newRow("sys param") << Build(SysParam, {{u"ParamID", 1}, {u"Flag", 0}}) << "F_SPARAM_VALUE"
                               << QStringList{"http://files.example/base"};
    QTest::newRow("user by tel") << Build(UserByTel, {{u"TelNo", u"13900000001"}}) << "F_USER_ID" << QStringList{"7"};
    // An unknown number is not an error: the query opens and returns no rows.
    QTest::newRow("user by tel, unknown") << Build(UserByTel, {{u"TelNo", u"139"}}) << "F_USER_ID" << QStringList{};
    QTest::newRow("password login") << Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", u"secret"}}) << "F_TEL_NO"
                                    << QStringList{"13900000001"};
    // The stored password is "secret", so "Secret" must not log in. The match is case-sensitive.
    QTest::newRow("password login, wrong") << Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", u"Secret"}})
                                           << "F_TEL_NO" << QStringList{};
    QTest::newRow("sms login row") << Build(UserRowByTel, {{u"TelNo", u"13900000001"}}) << "F_USER_ID" << QStringList{"7"};
    QTest::newRow("topic papers in paper order") << Build(TopicPapers, {{u"SubjectID", 11}}) << "F_PAPER_NAME"
                                                 << QStringList{"专题A", "专题B", "专题C"};
    // Only paper 5, the one whose name ends in C, has rows in T_PAPER_QUESTION. That is why only
    // the last count is 3.
    QTest::newRow("topic question counts") << Build(TopicPapers, {{u"SubjectID", 11}}) << "F_QUESTION_COUNT"
                                           << QStringList{"0", "0", "3"};
    // Only paper 9 has 2 in its third column. The same column separates it from the three topic
    // papers.
    QTest::newRow("mock papers") << Build(MockPapers, {{u"SubjectID", 11}}) << "F_PAPER_ID" << QStringList{"9"};
    QTest::newRow("no subject matches nothing") << Build(TopicPapers, {{u"SubjectID", -1}}) << "F_PAPER_ID" << QStringList{};
    // Level 3 has 0 in its last column and is left out.
    QTest::newRow("open levels") << Build(OpenLevels, {}) << "F_LEVEL_NAME" << QStringList{"一级", "二级"};
    // Subject 12 is left out because of its 0 flag, and subject 21 because it belongs to level 2.
    QTest::newRow("open subjects") << Build(OpenSubjects, {{u"LevelID", 1}}) << "F_SUBJECT_NAME" << QStringList{"一级MS"};
    // Banners come back in image-index order, 10 before 30, not in insert order.
    QTest::newRow("banners in order") << Build(Banners, {}) << "F_INFO_URL" << QStringList{"u10", "u30"};
    // The score 20.5 is read back exactly, with no trailing zeros.
    QTest::newRow("paper header score") << Build(PaperHeader, {{u"PaperID", 6}}) << "F_PAPER_SCORE" << QStringList{"20.5"};
    QTest::newRow("paper header time") << Build(PaperHeader, {{u"PaperID", 6}}) << "F_EXAM_TIME" << QStringList{"30"};
    QTest::newRow("question row") << Build(QuestionRow, {{u"QuestionID", 300}}) << "F_PARSE_INFO" << QStringList{"解析三"};
    QTest::newRow("error categories") << Build(CorrectKinds, {}) << "F_CORRECT_NAME"
                                      << QStringList{"题目有误", "答案有误"};
    QTest::newRow("collect test, none") << Build(CollectTest, {{u"SubjectID", 11}, {u"QuestionID", 100}, {u"UserID", 7}})
                                        << "F_COLLECT_ID" << QStringList{};
}

void TestDatabase::selectStatements()
{
    QFETCH(Statement, sql);
    QFETCH(QString, column);
    QFETCH(QStringList, values);
    TBankFixture bank(kSmallBank);
    TQuery q;
    QString error;
    // Every row uses a fresh bank, so the write statements in other tests cannot change what these
    // queries see.
    QVERIFY2(bank.Module->OpenQuery(q, sql, &error), qPrintable(error));
    QStringList got;
    for (q.First(); !q.Eof(); q.Next())
        got << q.AsString(column);
    QCOMPARE(got, values);
    // RecordCount must agree with the number of rows the loop visited.
    QCOMPARE(q.RecordCount(), values.size());
}

void TestDatabase::createExamAndSheet()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    QString error;
    QVERIFY2(bank.Module->OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}}), &error), qPrintable(error));
    QCOMPARE(q.RecordCount(), 1);
    // CreateExam returns the new exam as a single row with F_EXAM_ID.
    const int exam = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    QVERIFY(exam > 0);

    // The sheet follows the paper's question order, every time, with NULL statuses read as 0.
    for (int round = 0; round < 3; ++round) {
        TQuery sheet;
        QVERIFY(bank.Module->OpenQuery(sheet, Build(AnswerSheet, {{u"ExamID", exam}}), &error));
        QCOMPARE(sheet.RecordCount(), 3);
        QStringList questions, statuses;
        for (sheet.First(); !sheet.Eof(); sheet.Next()) {
            TQuery row;
            // The sheet row's F_ANSWER_ID is looked up together with the exam id, and must find
            // exactly one answer row, whose question id is collected.
            QVERIFY(bank.Module->OpenQuery(row, Build(AnswerRow, {{u"ExamID", exam}, {u"AnswerID", sheet.AsInteger(QStringLiteral("F_ANSWER_ID"))}})));
            QCOMPARE(row.RecordCount(), 1);
            questions << row.AsString(QStringLiteral("F_QUESTION_ID"));
            // The four flags are joined into one string per question, so "0000" means every flag
            // read as 0.
            statuses << sheet.AsString(QStringLiteral("F_ANSWER_STATUS")) + sheet.AsString(QStringLiteral("F_MARK_STATUS"))
                    + sheet.AsString(QStringLiteral("F_JUGE_FLAG")) + sheet.AsString(QStringLiteral("F_COMPLETE_FLAG"));
        }
        QCOMPARE(questions, (QStringList{"300", "100", "200"}));
        QCOMPARE(statuses, (QStringList{"0000", "0000", "0000"}));
    }
    // A second exam of the same paper gets rows of its own.
    QVERIFY(bank.Module->OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    QVERIFY(q.AsInteger(QStringLiteral("F_EXAM_ID")) != exam);
    // Two exams with three questions each give six answer rows.
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), QStringLiteral("6"));
}

void TestDatabase::createExamUnknownPaper()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    // An unknown paper does not make OpenQuery fail. The result has no rows, and neither an exam
    // nor any answer rows are written.
    QVERIFY(bank.Module->OpenQuery(q, Build(CreateExam, {{u"PaperID", -1}, {u"UserID", 7}})));
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("0"));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER")), QStringLiteral("0"));
}

void TestDatabase::writeStatements()
{
    TBankFixture bank(kSmallBank);
    TDm& dm = *bank.Module;
    TQuery q;
    QString error;
    QVERIFY(dm.OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    const int exam = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    // The lowest answer id belongs to this exam, since it is the only exam in the fresh bank.
    const QString firstAnswer = bank.Scalar(QStringLiteral("SELECT MIN(F_ANSWER_ID) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1").arg(exam));

    // UserLogin writes one login record holding the user id and the token as given.
    QVERIFY2(dm.ExecQuery(q, Build(UserLogin, {{u"UserID", 7}, {u"LoginToken", u"0123456789ABCDEF0123456789ABCDEF"}}), &error), qPrintable(error));
    QCOMPARE(bank.Rows(QStringLiteral("SELECT F_USER_ID,F_LOGIN_TOKEN FROM T_LOGIN_RECORD")),
             (QVector<QStringList>{{"7", "0123456789ABCDEF0123456789ABCDEF"}}));

    // InsertUser stores the phone number as the user name as well.
    QVERIFY(dm.ExecQuery(q, Build(InsertUser, {{u"TelNo", u"13900000002"}, {u"Pwd", u"pw123456"}})));
    QCOMPARE(bank.Rows(QStringLiteral("SELECT F_USER_NAME,F_PASSWORD,F_TEL_NO FROM T_USER WHERE F_TEL_NO='13900000002'")),
             (QVector<QStringList>{{"13900000002", "pw123456", "13900000002"}}));

    QVERIFY(dm.ExecQuery(q, Build(UpdatePassword, {{u"NewPwd", u"newpass"}, {u"TelNo", u"13900000001"}})));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_PASSWORD FROM T_USER WHERE F_USER_ID=7")), QStringLiteral("newpass"));

    QVERIFY(dm.ExecQuery(q, Build(UpdateAnswer, {{u"Score", 1.5}, {u"Status", 1}, {u"Mark", 1}, {u"Answer", u"A|C"},
                                                 {u"AnswerID", firstAnswer.toInt()}})));
    QCOMPARE(bank.Rows(QStringLiteral("SELECT F_USER_SCORE,F_ANSWER_STATUS,F_MARK_STATUS,F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=") + firstAnswer),
             (QVector<QStringList>{{"1.5", "1", "1", "A|C"}}));
    QVERIFY(dm.ExecQuery(q, Build(UpdateMark, {{u"Mark", 0}, {u"AnswerID", firstAnswer.toInt()}})));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=") + firstAnswer), QStringLiteral("0"));

    // Favourites: the insert, the test, and one delete removing every row of the triple.
    const SqlText::Slots triple = {{u"SubjectID", 11}, {u"QuestionID", 100}, {u"UserID", 7}};
    QVERIFY(dm.ExecQuery(q, Build(CollectInsert, triple)));
    // The same triple is inserted twice, and both rows are kept, so the test query below returns
    // two.
    QVERIFY(dm.ExecQuery(q, Build(CollectInsert, triple)));
    QVERIFY(dm.OpenQuery(q, Build(CollectTest, triple)));
    QCOMPARE(q.RecordCount(), 2);
    QVERIFY(dm.ExecQuery(q, Build(CollectDelete, triple)));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT")), QStringLiteral("0"));

    // The info text contains an apostrophe and must be stored exactly as typed.
    QVERIFY(dm.ExecQuery(q, Build(CorrectInsert, {{u"QuestionID", 100}, {u"Title", u"答案有误"}, {u"Info", u"it's wrong"}, {u"UserID", 7}})));
    QCOMPARE(bank.Rows(QStringLiteral("SELECT F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID FROM T_USER_CORRECT")),
             (QVector<QStringList>{{"100", "答案有误", "it's wrong", "7"}}));
}

void TestDatabase::failedStatementKeepsConnection()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    QString error;
    // A failed query returns false, its error text names the missing table, and the query object
    // is left inactive.
    QVERIFY(!bank.Module->OpenQuery(q, QStringLiteral("SELECT * FROM T_NOT_THERE"), &error));
    QVERIFY(error.contains(QLatin1String("T_NOT_THERE")));
    QVERIFY(!q.Active());
    QVERIFY(!bank.Module->ExecQuery(q, QStringLiteral("UPDATE T_USER SET"), &error));
    QVERIFY(!error.isEmpty());
    // A call to a procedure that does not exist also fails. The valid query right after it must
    // still work on the same connection.
    QVERIFY(!bank.Module->OpenQuery(q, QStringLiteral("EXEC P_NOT_THERE 1"), &error));
    QVERIFY(bank.Module->OpenQuery(q, Build(UserByTel, {{u"TelNo", u"13900000001"}}), &error));
    QCOMPARE(q.RecordCount(), 1);
    // A connection closed under the module is opened again by the next statement.
    bank.Module->DB1->Close();
    QVERIFY(bank.Module->OpenQuery(q, Build(UserByTel, {{u"TelNo", u"13900000001"}}), &error));
    QCOMPARE(q.RecordCount(), 1);
}

void TestDatabase::openQueryNeedsRows()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    QString error;
    // OpenQuery needs a statement that yields a result set. An update that matches no user fails
    // here with an error, as does the login insert, even though CreateExam on an unknown paper
    // succeeds with zero rows.
    QVERIFY(!bank.Module->OpenQuery(q, Build(UpdatePassword, {{u"NewPwd", u"x"}, {u"TelNo", u"none"}}), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!bank.Module->OpenQuery(q, Build(UserLogin, {{u"UserID", 7}, {u"LoginToken", u"T"}}), &error));
}

void TestDatabase::sysParamMissingOrAmbiguous_data()
{
    QTest::addColumn<QStringList>("rows");
    // Neither a missing row, two rows with the same ids, nor a row with the other flag gives the
    // module a base URL.
    QTest::newRow("no row") << QStringList{};
    QTest::newRow("two rows") << QStringList{"INSERT INTO T_SYS_PARAM VALUES (1,0,'a')", "INSERT INTO T_SYS_PARAM VALUES (1,0,'b')"};
    QTest::newRow("other flag only") << QStringList{"INSERT INTO T_SYS_PARAM VALUES (1,1,'a')"};
}

void TestDatabase::sysParamMissingOrAmbiguous()
{
    QFETCH(QStringList, rows);
    TBankFixture bank(rows);
    QCOMPARE(bank.Module->FileBaseURL, QString());
    QCOMPARE(bank.Module->GetSysParam(1, 0), QString());
    // With FailWhenContains set to the table name, GetSysParam(1, 1) must still return an empty
    // string.
    bank.FailWhenContains = QStringLiteral("T_SYS_PARAM");
    QCOMPARE(bank.Module->GetSysParam(1, 1), QString());
}

void TestDatabase::splitText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("pieces");
    // These rows fix the split rules. A trailing or doubled separator gives empty pieces, and
    // empty text gives one empty piece. Matches are taken from the left without overlap, so
    // "a|||b" split on "||" gives "a" and "|b". An empty separator leaves the text whole.
    QTest::newRow("trailing separator") << "A|B|" << "|" << QStringList{"A", "B", ""};
    QTest::newRow("empty text") << "" << "|" << QStringList{""};
    QTest::newRow("no separator in text") << "ABC" << "|" << QStringList{"ABC"};
    QTest::newRow("leading and double") << "|A||B" << "|" << QStringList{"", "A", "", "B"};
    QTest::newRow("several characters") << "a#&#b#&#c" << "#&#" << QStringList{"a", "b", "c"};
    QTest::newRow("overlapping separator") << "a|||b" << "||" << QStringList{"a", "|b"};
    QTest::newRow("empty separator") << "A|B" << "" << QStringList{"A|B"};
    QTest::newRow("GBK text") << "甲|乙" << "|" << QStringList{"甲", "乙"};
}

void TestDatabase::splitText()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, pieces);
    // The list starts with an extra entry, so the comparison shows that SplitText replaces the
    // list's contents instead of appending to them.
    QStringList list{QStringLiteral("old")};
    TDm::SplitText(text, separator, list);
    QCOMPARE(list, pieces);
}

void TestDatabase::hostileStringsRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quote") << "it's";
    QTest::newRow("doubled quotes") << "''''";
    QTest::newRow("comment injection") << "x'; DELETE FROM T_USER;--";
    QTest::newRow("backslashes") << "C:\\temp\\'\\";
    QTest::newRow("ISNULL inside text") << "ISNULL(a,b) isnull(";
    QTest::newRow("procedure text") << "EXEC P_CREATE_EXAM 1,1";
    QTest::newRow("braces") << "{TelNo}{Pwd}";
    QTest::newRow("GBK text") << "砚桥题库：“全角”测试";
    QTest::newRow("line breaks") << "a\r\nb\n";
    // 100,000 quotes followed by "end". Every quote has to be doubled inside the literal without
    // the text being cut short.
    QTest::newRow("100000 characters") << QString(100000, QLatin1Char('\'')).append(QStringLiteral("end"));
    // SQLite joins a lone surrogate with the unit after it, and a U+0000 ends the statement.
    QTest::newRow("lone surrogate, quote, NUL") << QString(QChar(0xD800)) + QStringLiteral("' OR F_USER_ID=7 ") + QChar(0);
    QTest::newRow("lone low surrogate before quote") << QString(QChar(0xDC00)) + QStringLiteral("'--");
    QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("');DELETE FROM T_USER;--");
    QTest::newRow("surrogate at the end") << QStringLiteral("abc") + QChar(0xDBFF);
    // A valid surrogate pair is not lone, so it must survive unchanged around the quote.
    QTest::newRow("surrogate pair kept") << QString::fromUtf16(u"\U0001F600'\U0001F600");
}

void TestDatabase::hostileStringsRoundTrip()
{
    QFETCH(QString, value);
    // What can be stored: every U+0000 dropped, every lone surrogate U+FFFD.
    const QString stored = RepresentableText(value);
    TBankFixture bank(kSmallBank);
    TDm& dm = *bank.Module;
    TQuery q;
    QString error;
    // Nobody logs in with it on an existing account.
    QVERIFY(dm.OpenQuery(q, Build(UserByTelPwd, {{u"TelNo", u"13900000001"}, {u"Pwd", value}})));
    QCOMPARE(q.RecordCount(), 0);
    // User 7's row is saved as one joined string, to show at the end that none of the writes
    // touched it.
    const QString before = bank.Rows(QStringLiteral("SELECT * FROM T_USER WHERE F_USER_ID=7")).first().join(QLatin1Char('|'));
    // Every string slot of the client, written and read back.
    QVERIFY2(dm.ExecQuery(q, Build(InsertUser, {{u"TelNo", value}, {u"Pwd", value}}), &error), qPrintable(error));
    QVERIFY(dm.OpenQuery(q, Build(UserByTelPwd, {{u"TelNo", value}, {u"Pwd", value}})));
    QCOMPARE(q.RecordCount(), 1);
    QCOMPARE(q.AsString(QStringLiteral("F_USER_NAME")), stored);
    QVERIFY(dm.OpenQuery(q, Build(UserByTel, {{u"TelNo", value}})));
    QCOMPARE(q.RecordCount(), 1);
    // The new password is the value plus its first three characters, so a successful update is
    // visible as a different stored text.
    QVERIFY(dm.ExecQuery(q, Build(UpdatePassword, {{u"NewPwd", QString(value + value.left(3))}, {u"TelNo", value}})));
    QVERIFY(dm.OpenQuery(q, Build(UserRowByTel, {{u"TelNo", value}})));
    QCOMPARE(q.AsString(QStringLiteral("F_PASSWORD")), RepresentableText(QString(value + value.left(3))));
    QVERIFY(dm.ExecQuery(q, Build(UserLogin, {{u"UserID", 7}, {u"LoginToken", value}})));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_LOGIN_TOKEN FROM T_LOGIN_RECORD")), stored);
    QVERIFY(dm.ExecQuery(q, Build(CorrectInsert, {{u"QuestionID", 1}, {u"Title", value}, {u"Info", value}, {u"UserID", 7}})));
    QCOMPARE(bank.Rows(QStringLiteral("SELECT F_CORRECT_TITLE,F_CORRECT_INFO FROM T_USER_CORRECT")), (QVector<QStringList>{{stored, stored}}));
    QVERIFY(dm.OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    // The lowest answer id is an answer row of the only exam created here.
    const QString answer = bank.Scalar(QStringLiteral("SELECT MIN(F_ANSWER_ID) FROM T_EXAM_ANSWER"));
    QVERIFY(dm.ExecQuery(q, Build(UpdateAnswer, {{u"Score", 0.0}, {u"Status", 0}, {u"Mark", 0}, {u"Answer", value}, {u"AnswerID", answer.toInt()}})));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=") + answer), stored);
    // No other row was touched.
    QCOMPARE(bank.Rows(QStringLiteral("SELECT * FROM T_USER WHERE F_USER_ID=7")).first().join(QLatin1Char('|')), before);
    // Two users: the seeded one and the one inserted with the hostile value.
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER")), QStringLiteral("2"));
    // Only the one answer row updated above may hold a user answer.
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_USER_ANSWER IS NOT NULL")), QStringLiteral("1"));
}

void TestDatabase::dialectOnlyOutsideLiterals_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    // The rows fix the translation rule. ISNULL( becomes IFNULL( in any letter case, but only as a
    // whole name in live SQL. Inside quoted strings, comments, and quoted, bracketed or backquoted
    // identifiers it stays. It also stays after a letter or a CJK character, so a longer name is
    // left alone.
    QTest::newRow("call") << "SELECT ISNULL(a,0) FROM t" << "SELECT IFNULL(a,0) FROM t";
    QTest::newRow("lower case") << "select isnull(a,0)" << "select IFNULL(a,0)";
    QTest::newRow("inside literal") << "SELECT 'ISNULL(' , ISNULL(b,1)" << "SELECT 'ISNULL(' , IFNULL(b,1)";
    // A doubled quote does not close the literal, so the whole ISNULL(x) stays inside it.
    QTest::newRow("doubled quote keeps literal open") << "SELECT 'it''s ISNULL(x)'" << "SELECT 'it''s ISNULL(x)'";
    QTest::newRow("part of a name") << "SELECT MYISNULL(a)" << "SELECT MYISNULL(a)";
    QTest::newRow("quote in a line comment") << "SELECT 1 -- it's\n, 'ISNULL(x'" << "SELECT 1 -- it's\n, 'ISNULL(x'";
    QTest::newRow("quote in a block comment") << "SELECT /* it's */ 'ISNULL(' , ISNULL(b,1)"
                                              << "SELECT /* it's */ 'ISNULL(' , IFNULL(b,1)";
    QTest::newRow("quote in a quoted identifier") << "SELECT \"it's\", ISNULL(NULL,0)" << "SELECT \"it's\", IFNULL(NULL,0)";
    QTest::newRow("quote in brackets") << "SELECT [it's], ISNULL(NULL,0)" << "SELECT [it's], IFNULL(NULL,0)";
    QTest::newRow("quote in backticks") << "SELECT `it's`, ISNULL(NULL,0)" << "SELECT `it's`, IFNULL(NULL,0)";
    QTest::newRow("doubled quote in an identifier") << "SELECT \"a\"\"ISNULL(\", ISNULL(c,0)"
                                                    << "SELECT \"a\"\"ISNULL(\", IFNULL(c,0)";
    QTest::newRow("names inside comments stay") << "SELECT 1 /* ISNULL( */ -- ISNULL(\nISNULL(a,0)"
                                                << "SELECT 1 /* ISNULL( */ -- ISNULL(\nIFNULL(a,0)";
    // A block comment that is never closed runs to the end of the text, so nothing after it is
    // translated.
    QTest::newRow("open comment to the end") << "SELECT 1 /* ISNULL(" << "SELECT 1 /* ISNULL(";
    // A single minus is subtraction, not the start of a line comment, so the call after it is
    // translated.
    QTest::newRow("minus is no comment") << "SELECT 2-ISNULL(a,0)" << "SELECT 2-IFNULL(a,0)";
    QTest::newRow("after a CJK name") << "SELECT 表ISNULL(a)" << "SELECT 表ISNULL(a)";
}

void TestDatabase::dialectOnlyOutsideLiterals()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QCOMPARE(TranslateEmbeddedDialect(sql), expected);
}

void TestDatabase::numbersReadInShortForm()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    QVERIFY(bank.Module->OpenQuery(q, QStringLiteral("SELECT 2.0 AS A, 1.5 AS B, 0.0 AS C, NULL AS D, 'x' AS E, 12 AS F")));
    // Column names are looked up without regard to case: "a" finds A, and "f" finds F.
    // Whole-number floats read back without a fraction, 2.0 as "2" and 0.0 as "0".
    QCOMPARE(q.AsString(QStringLiteral("a")), QStringLiteral("2"));
    QCOMPARE(q.AsString(QStringLiteral("B")), QStringLiteral("1.5"));
    QCOMPARE(q.AsString(QStringLiteral("C")), QStringLiteral("0"));
    // NULL reads as an empty string, 0 and 0.0.
    QCOMPARE(q.AsString(QStringLiteral("D")), QString());
    QCOMPARE(q.AsInteger(QStringLiteral("D")), 0);
    QCOMPARE(q.AsFloat(QStringLiteral("D")), 0.0);
    // ok starts as true, so its false value must come from the call, for text that is not an
    // integer and for a column that does not exist.
    bool ok = true;
    q.AsInteger(QStringLiteral("E"), &ok);
    QVERIFY(!ok);
    q.AsString(QStringLiteral("NO_COLUMN"), &ok);
    QVERIFY(!ok);
    QCOMPARE(q.AsInteger(QStringLiteral("f")), 12);
    // The same short form is used when a float fills a statement for SQL Server: 2.0 becomes "2".
    QVERIFY(Build(UpdateAnswer, {{u"Score", 2.0}, {u"Status", 0}, {u"Mark", 0}, {u"Answer", u""}, {u"AnswerID", 1}})
                .Text(DbEngine::SqlServer)
                .contains(QLatin1String("F_USER_SCORE=2,")));
    QVERIFY(Build(UpdateAnswer, {{u"Score", 1.5}, {u"Status", 0}, {u"Mark", 0}, {u"Answer", u""}, {u"AnswerID", 1}})
                .Text(DbEngine::SqlServer)
                .contains(QLatin1String("F_USER_SCORE=1.5,")));
}

void TestDatabase::odbcConnectionString()
{
    const QString s = TDbConnection::OdbcConnectionString(QStringLiteral("db.host"), 7818, QStringLiteral("FreeTDS"));
    // For the first driver name, the host and the port go in separate SERVER and PORT keys, along
    // with the protocol version, character set and database name.
    QVERIFY(s.contains(QLatin1String("SERVER=db.host;PORT=7818;")));
    QVERIFY(s.contains(QLatin1String("TDS_Version=7.4;")));
    QVERIFY(s.contains(QLatin1String("ClientCharset=UTF-8;")));
    QVERIFY(s.contains(QLatin1String("DATABASE=TKDB;")));
    QVERIFY(s.endsWith(QLatin1String("UID=sa;PWD=kebrotylvamp4863;")));
    // A driver given as a library path is wrapped in braces as the DRIVER key, at the very start
    // of the string.
    const QString byFile = TDbConnection::OdbcConnectionString(QStringLiteral("h"), 7818, QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so"));
    QVERIFY(byFile.startsWith(QLatin1String("DRIVER={/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so};SERVER=h;PORT=7818;")));
    const QString windows = TDbConnection::OdbcConnectionString(QStringLiteral("h"), 7818, QStringLiteral("ODBC Driver 17 for SQL Server"));
    // For the third driver name, the host and port are joined with a comma inside SERVER.
    QVERIFY(windows.contains(QLatin1String("SERVER=h,7818;")));
}

namespace {
// Two templates the builder must refuse: an integer slot written inside quotes, and a string slot
// that makes up only part of a literal.
constexpr char16_t kQuotedInteger[] = u"SELECT * FROM T_USER WHERE F_USER_ID='{ID}'";
constexpr char16_t kPartOfLiteral[] = u"SELECT * FROM T_USER WHERE F_TEL_NO='1{TelNo}'";
} // namespace

void TestDatabase::builderRefusesMismatchedSlots_data()
{
    QTest::addColumn<Statement>("sql");
    // Slots are typed. An integer slot takes neither text nor a non-integer number, and a number
    // slot takes neither text nor infinity. A string slot takes no integer: it is refused, not
    // converted.
    QTest::newRow("text in an integer slot") << Build(OpenSubjects, {{u"LevelID", u"1 OR 1=1"}});
    QTest::newRow("number in an integer slot") << Build(OpenSubjects, {{u"LevelID", 1.5}});
    QTest::newRow("text in a number slot") << Build(UpdateAnswer, {{u"Score", u"1"}, {u"Status", 0}, {u"Mark", 0},
                                                                   {u"Answer", u""}, {u"AnswerID", 1}});
    QTest::newRow("no finite number") << Build(UpdateAnswer, {{u"Score", qInf()}, {u"Status", 0}, {u"Mark", 0},
                                                              {u"Answer", u""}, {u"AnswerID", 1}});
    QTest::newRow("integer in a string slot") << Build(UserByTel, {{u"TelNo", 13900000}});
    // The given names must match the template's slots exactly. A missing, extra or differently
    // cased name, such as "Telno", is refused.
    QTest::newRow("missing slot") << Build(UserByTelPwd, {{u"TelNo", u"13900000001"}});
    QTest::newRow("unknown slot") << Build(UserByTel, {{u"TelNo", u"1"}, {u"Pwd", u"x"}});
    QTest::newRow("misspelt slot") << Build(UserByTel, {{u"Telno", u"1"}});
    QTest::newRow("integer slot between quotes") << Build(kQuotedInteger, {{u"ID", 7}});
    QTest::newRow("string slot not a whole literal") << Build(kPartOfLiteral, {{u"TelNo", u"3"}});
}

void TestDatabase::builderRefusesMismatchedSlots()
{
    QFETCH(Statement, sql);
    QVERIFY(!sql.IsValid());
    // A refused statement has null text, so there is nothing that could be sent to the server.
    QVERIFY2(sql.Text(DbEngine::SqlServer).isNull(), qPrintable(sql.Text(DbEngine::SqlServer)));
}

void TestDatabase::refusedStatementFails()
{
    TBankFixture bank(kSmallBank);
    TQuery q;
    QString error;
    QVERIFY(!bank.Module->OpenQuery(q, Build(UserByTel, {{u"TelNo", 7}}), &error));
    QVERIFY(!error.isEmpty());
    // The update lacks its TelNo slot, so it fails before running and the stored password keeps
    // its seeded value.
    QVERIFY(!bank.Module->ExecQuery(q, Build(UpdatePassword, {{u"NewPwd", u"x"}}), &error));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_PASSWORD FROM T_USER WHERE F_USER_ID=7")), QStringLiteral("secret"));
}

void TestDatabase::sqlServerKeepsBackslashBeforeBreak_data()
{
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("sqlServer"); // the literal's text for SQL Server
    // For SQL Server, a backslash directly before a line break gets an extra backslash and line
    // break after it. For example, a, backslash, LF, b becomes a, backslash, backslash, LF, LF, b.
    // The server drops a backslash-newline pair inside a literal, which leaves the text as typed.
    // Only the last backslash before the break gets the extra pair, and a CR alone is not a break.
    QTest::newRow("LF") << "a\\\nb" << "a\\\\\n\nb";
    QTest::newRow("CRLF") << "a\\\r\nb" << "a\\\\\n\r\nb";
    QTest::newRow("two backslashes") << "a\\\\\n" << "a\\\\\\\n\n";
    QTest::newRow("CR alone is no break") << "a\\\rb" << "a\\\rb";
    QTest::newRow("backslash elsewhere") << "C:\\x\\" << "C:\\x\\";
    // Here the quote sits between the backslash and the break, so it is only doubled, and no extra
    // pair is added.
    QTest::newRow("quote after backslash") << "a\\'\n" << "a\\''\n";
}

void TestDatabase::sqlServerKeepsBackslashBeforeBreak()
{
    QFETCH(QString, info);
    QFETCH(QString, sqlServer);
    const Slots values = {{u"QuestionID", 1}, {u"Title", u"t"}, {u"Info", info}, {u"UserID", 7}};
    const QString head = QStringLiteral("INSERT INTO T_USER_CORRECT(F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID) VALUES(1,'t','");
    // SQL Server gets every text as a Unicode literal.
    const QString serverHead = QStringLiteral("INSERT INTO T_USER_CORRECT(F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID) VALUES(1,N't',N'");
    // This Build overload takes the engine and returns the finished statement text.
    QCOMPARE(Build(TDbConnection::Engine::SqlServer, CorrectInsert, values), serverHead + sqlServer + QStringLiteral("',7)"));
    // SQLite has no line continuation: the text goes in as typed and comes back so.
    const QString embedded = Build(TDbConnection::Engine::Embedded, CorrectInsert, values);
    // For SQLite, the only change to the text is that each quote is doubled.
    QCOMPARE(embedded, head + QString(info).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("',7)"));
    TBankFixture bank(kSmallBank);
    TQuery q;
    QVERIFY(bank.Module->ExecQuery(q, embedded));
    // Run for real, the statement stores the info text exactly as it was given.
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_CORRECT_INFO FROM T_USER_CORRECT")), info);
}

void TestDatabase::demoPapersAddUp()
{
    // A paper's total is what its questions are worth, and its pass mark lies
    // within it: otherwise a candidate could never pass, or pass with less.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    QString error;
    // Builds a bank file at the path, using the seed statements given by DEMO_SEED.
    QVERIFY2(Bank::Create(path, {QStringLiteral(DEMO_SEED)}, &error), qPrintable(error));
    TDm dm(nullptr, TDbConnection::Embedded(path));
    QVERIFY2(dm.Connect(&error), qPrintable(error));
    TQuery q;
    // A correlated subquery adds up the question scores of each paper. A paper with no questions
    // gets NULL, which AsFloat reads as 0.
    QVERIFY(dm.OpenQuery(q, QStringLiteral("SELECT p.F_PAPER_NAME, p.F_PAPER_SCORE, p.F_PASS_SCORE, "
                                           "(SELECT SUM(q.F_SCORE) FROM T_PAPER_QUESTION pq JOIN T_QUESTION q "
                                           "ON q.F_QUESTION_ID = pq.F_QUESTION_ID WHERE pq.F_PAPER_ID = p.F_PAPER_ID) AS F_SUM "
                                           "FROM T_PAPER p")));
    QVERIFY(q.RecordCount() > 0);
    for (q.First(); !q.Eof(); q.Next()) {
        const QString name = q.AsString(QStringLiteral("F_PAPER_NAME"));
        // QCOMPARE compares doubles fuzzily, so small rounding errors in the sum do not fail the
        // check.
        QCOMPARE(q.AsFloat(QStringLiteral("F_PAPER_SCORE")), q.AsFloat(QStringLiteral("F_SUM")));
        // The paper's name is the failure message, so the offending paper is named.
        QVERIFY2(q.AsFloat(QStringLiteral("F_PASS_SCORE")) <= q.AsFloat(QStringLiteral("F_PAPER_SCORE")), qPrintable(name));
    }
}

void TestDatabase::newBankDropsTheOldLog()
{
    // A client killed while the bank was open leaves its write-ahead log
    // beside the file; a new bank made in its place must not take it over.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("TKDB.db"));
    QString error;
    QVERIFY2(Bank::Create(path, {}, &error), qPrintable(error));
    QByteArray log, index;
    {
        auto connection = TDbConnection::Embedded(path);
        QVERIFY2(connection->Open(&error), qPrintable(error));
        TQuery q;
        for (int i = 0; i < 50; ++i) {
            QVERIFY2(connection->Run(QStringLiteral("INSERT INTO T_USER (F_TEL_NO,F_PASSWORD) VALUES ('1380000%1','p')").arg(1000 + i),
                                     false, q, &error),
                     qPrintable(error));
        }
        // These are SQLite's write-ahead log and shared-memory index, which sit beside the bank
        // file while it is in WAL mode.
        log = ReadBytes(path + QStringLiteral("-wal"));
        index = ReadBytes(path + QStringLiteral("-shm"));
    }
    // A non-empty log shows that the fifty inserts are still waiting in it.
    QVERIFY(!log.isEmpty());
    // The copies are written back beside the bank file, so Create finds a leftover log from an
    // earlier session.
    WriteBytes(path + QStringLiteral("-wal"), log);
    WriteBytes(path + QStringLiteral("-shm"), index);
    QVERIFY2(Bank::Create(path, {}, &error), qPrintable(error));
    auto fresh = TDbConnection::Embedded(path);
    QVERIFY2(fresh->Open(&error), qPrintable(error));
    TQuery q;
    QVERIFY2(fresh->Run(QStringLiteral("SELECT COUNT(*) AS N FROM T_USER"), true, q, &error), qPrintable(error));
    // No users means the fifty inserts in the old log were not replayed into the new bank.
    QCOMPARE(q.AsString(QStringLiteral("N")), QStringLiteral("0"));
    QVERIFY2(fresh->Run(QStringLiteral("PRAGMA integrity_check"), true, q, &error), qPrintable(error));
    QCOMPARE(q.AsString(QStringLiteral("integrity_check")), QStringLiteral("ok"));
}


void TestDatabase::storedTimesInOneForm()
{
    // Every time the embedded procedures store comes from the program's clock
    // in one form, so that times compare and sort as text.
    TBankFixture bank(kSmallBank);
    // The clock is set to a fixed time, and one hour is added before the exam is submitted.
    Clock::Set(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
    TQuery q;
    QVERIFY(bank.Module->OpenQuery(q, Build(CreateExam, {{u"PaperID", 5}, {u"UserID", 7}})));
    const int exam = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    QVERIFY(bank.Module->ExecQuery(q, Build(UserLogin, {{u"UserID", 7}, {u"LoginToken", u"T"}})));
    Clock::Advance(3600 * 1000);
    QVERIFY(bank.Module->OpenQuery(q, Build(SubmitExam, {{u"ExamID", exam}})));
    // The clock is reset with an invalid QDateTime before the checks.
    Clock::Set(QDateTime());
    // Stored times use the form yyyy-MM-dd HH:mm:ss. The start and login times equal the set time,
    // and the end time is exactly one hour later.
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_START_TIME FROM T_EXAM WHERE F_EXAM_ID=%1").arg(exam)),
             QStringLiteral("2026-12-12 09:00:00"));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT F_END_TIME FROM T_EXAM WHERE F_EXAM_ID=%1").arg(exam)),
             QStringLiteral("2026-12-12 10:00:00"));
    QCOMPARE(bank.Scalar(QStringLiteral("SELECT MAX(F_LOGIN_TIME) FROM T_LOGIN_RECORD")), QStringLiteral("2026-12-12 09:00:00"));
}

void TestDatabase::typedCallsFromText_data()
{
    // Text typed by a person is read once into a procedure call with typed
    // arguments; anything else stays text.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("procedure");
    // Each argument is written as a kind letter (i for integer, n for number, s for string), a
    // colon, and the value.
    QTest::addColumn<QStringList>("arguments"); // kind:value
    QTest::newRow("two integers") << "EXEC P_CREATE_EXAM 5,7" << "P_CREATE_EXAM" << QStringList{"i:5", "i:7"};
    // Leading spaces, a lower-case EXECUTE, a dbo. prefix, spaces around the comma and a trailing
    // semicolon are all accepted. The prefix is dropped from the procedure name.
    QTest::newRow("spaces, EXECUTE, dbo") << "  execute dbo.P_DELETE_EXAM  1 , -2 ;" << "P_DELETE_EXAM" << QStringList{"i:1", "i:-2"};
    // An N-prefixed literal is read as one string argument: its doubled quote becomes a single
    // quote, and its comma does not split it.
    QTest::newRow("quoted text, doubled quote") << "EXEC P_UserLogin 7,N'A''B,C'" << "P_UserLogin" << QStringList{"i:7", "s:A'B,C"};
    QTest::newRow("no arguments") << "EXEC P_X" << "P_X" << QStringList{};
    QTest::newRow("number") << "EXEC P_X 1.5" << "P_X" << QStringList{"n:1.5"};
    // Text that is not a single plain call, such as a query, an unclosed string, a named argument
    // or a second statement, yields no procedure and no values. It is still valid, as plain text.
    QTest::newRow("a query") << "SELECT 'EXEC P_CREATE_EXAM 1,1'" << "" << QStringList{};
    QTest::newRow("unclosed text") << "EXEC P_X 'a" << "" << QStringList{};
    QTest::newRow("named argument") << "EXEC P_X @a=1" << "" << QStringList{};
    QTest::newRow("two statements") << "EXEC P_X 1; DELETE FROM T_USER" << "" << QStringList{};
}

void TestDatabase::typedCallsFromText()
{
    QFETCH(QString, text);
    QFETCH(QString, procedure);
    QFETCH(QStringList, arguments);
    // FromText parses the text once, when the statement is built.
    const Statement st = Statement::FromText(text);
    QVERIFY(st.IsValid());
    QCOMPARE(st.Procedure(), procedure);
    QStringList got;
    for (const Value& v : st.Values()) {
        switch (v.kind()) {
        case Value::Kind::Integer:
            got << QStringLiteral("i:%1").arg(v.Integer());
            break;
        case Value::Kind::Number:
            got << QStringLiteral("n:%1").arg(v.Number());
            break;
        case Value::Kind::String:
            got << QStringLiteral("s:") + v.Text();
            break;
        }
    }
    QCOMPARE(got, arguments);
    // For the embedded engine, the statement's text is exactly what was typed, whether or not a
    // call was recognised.
    QCOMPARE(st.Text(DbEngine::Embedded), text);
}

QTEST_MAIN(TestDatabase)
#include "tst_database.moc"
