#include "EmbeddedProcs.h"

#include "Clock.h"
#include "DbQuery.h"
#include "ReviewBook.h"
#include "SafeText.h"
#include "SqlText.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QString sqlErrorText(const QSqlError& e)
{
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

// Commits on success, rolls back on every other way out. IMMEDIATE takes the
// write lock at the start (waiting the busy timeout for another process): a
// deferred transaction that has read first cannot wait for it in WAL mode and
// fails with "database is locked" when another connection wrote meanwhile.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase& db) : m_db(db), m_open(run(QStringLiteral("BEGIN IMMEDIATE"))) {}
    ~Transaction()
    {
        if (m_open)
            run(QStringLiteral("ROLLBACK"));
    }
    bool started() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return run(QStringLiteral("COMMIT"));
    }
    // Why BEGIN or COMMIT failed.
    const QString& errorText() const { return m_error; }

private:
    bool run(const QString& sql)
    {
        QSqlQuery q(m_db);
        if (q.exec(sql))
            return true;
        m_error = sqlErrorText(q.lastError());
        return false;
    }

    QSqlDatabase& m_db;
    QString m_error;
    bool m_open;
};

bool createExam(QSqlDatabase& db, int paperId, int userId, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, tx.errorText());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM T_PAPER WHERE F_PAPER_ID=?"));
    q.addBindValue(paperId);
    if (!q.exec() || !q.next())
        return fail(error, sqlErrorText(q.lastError()));
    QVector<QVector<QVariant>> rows;
    if (q.value(0).toInt() > 0) {
        QSqlQuery ins(db);
        ins.prepare(QStringLiteral("INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES(?,?,?)"));
        ins.addBindValue(paperId);
        ins.addBindValue(userId);
        ins.addBindValue(Clock::StoredTime(Clock::Now()));
        if (!ins.exec())
            return fail(error, sqlErrorText(ins.lastError()));
        const qlonglong examId = ins.lastInsertId().toLongLong();
        // One answer row per question, inserted in the paper's order so that the
        // row keys follow that order too.
        QSqlQuery answers(db);
        answers.prepare(QStringLiteral(
            "INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) "
            "SELECT ?,F_QUESTION_ID,F_QUESTION_INDEX FROM T_PAPER_QUESTION WHERE F_PAPER_ID=? "
            "ORDER BY F_QUESTION_INDEX,F_QUESTION_ID"));
        answers.addBindValue(examId);
        answers.addBindValue(paperId);
        if (!answers.exec())
            return fail(error, sqlErrorText(answers.lastError()));
        rows.append({QVariant(examId)});
    }
    if (!tx.commit())
        return fail(error, tx.errorText());
    query.SetResult({QStringLiteral("F_EXAM_ID")}, std::move(rows));
    *hasRows = true;
    return true;
}

// The result of a submitted exam, read in the same transaction that submits it.
// Every question falls in one class: answered choice and judgement questions
// are right (the full score) or wrong; an answered Office question with check
// points is right (the full score), partly right (some points) or wrong (none);
// an answered Office question without check points is left to the candidate's
// own assessment; a row without a stored answer is not answered. An exam
// without a paper scores against the sum of its questions and has no pass score.
const char* const kSubmitResult =
    "SELECT e.F_TOTAL_SCORE, IFNULL(p.F_PAPER_SCORE, s.F_SUM_SCORE) AS F_PAPER_SCORE, p.F_PASS_SCORE,"
    " s.F_QUESTION_COUNT, s.F_ANSWERED, s.F_RIGHT, s.F_WRONG, s.F_UNANSWERED, s.F_OFFICE, e.F_USED_SECONDS,"
    " s.F_PARTIAL, s.F_SELF_ASSESSED"
    " FROM T_EXAM e LEFT JOIN T_PAPER p ON p.F_PAPER_ID = e.F_PAPER_ID"
    " JOIN (SELECT COUNT(*) AS F_QUESTION_COUNT,"
    "  IFNULL(SUM(CASE WHEN r.F_STATUS = 1 THEN 1 ELSE 0 END), 0) AS F_ANSWERED,"
    "  IFNULL(SUM(CASE WHEN r.F_CLASS = 1 THEN 1 ELSE 0 END), 0) AS F_RIGHT,"
    "  IFNULL(SUM(CASE WHEN r.F_CLASS = 3 THEN 1 ELSE 0 END), 0) AS F_WRONG,"
    "  IFNULL(SUM(CASE WHEN r.F_CLASS = 4 THEN 1 ELSE 0 END), 0) AS F_UNANSWERED,"
    "  IFNULL(SUM(CASE WHEN r.F_TYPE = 4 THEN 1 ELSE 0 END), 0) AS F_OFFICE,"
    "  IFNULL(SUM(r.F_SCORE), 0) AS F_SUM_SCORE,"
    "  IFNULL(SUM(CASE WHEN r.F_CLASS = 2 THEN 1 ELSE 0 END), 0) AS F_PARTIAL,"
    "  IFNULL(SUM(CASE WHEN r.F_CLASS = 5 THEN 1 ELSE 0 END), 0) AS F_SELF_ASSESSED"
    "  FROM (SELECT q.F_QUESTION_TYPE_ID AS F_TYPE, q.F_SCORE, IFNULL(a.F_ANSWER_STATUS,0) AS F_STATUS,"
    "   CASE WHEN IFNULL(a.F_ANSWER_STATUS,0) <> 1 THEN 4"
    "    WHEN q.F_QUESTION_TYPE_ID = 4 AND c.F_QUESTION_ID IS NULL THEN 5"
    "    WHEN q.F_QUESTION_TYPE_ID IN (1,2,3,4) AND IFNULL(a.F_USER_SCORE,0) >= IFNULL(q.F_SCORE,0) THEN 1"
    "    WHEN q.F_QUESTION_TYPE_ID = 4 AND IFNULL(a.F_USER_SCORE,0) > 0 THEN 2"
    "    WHEN q.F_QUESTION_TYPE_ID IN (1,2,3,4) THEN 3 ELSE 0 END AS F_CLASS"
    "   FROM T_EXAM_ANSWER a LEFT JOIN T_QUESTION q ON q.F_QUESTION_ID = a.F_QUESTION_ID"
    "   LEFT JOIN (SELECT DISTINCT F_QUESTION_ID FROM T_QUESTION_CHECK) c ON c.F_QUESTION_ID = a.F_QUESTION_ID"
    "   WHERE a.F_EXAM_ID = ?) r) s"
    " WHERE e.F_EXAM_ID = ?";

bool submitExam(QSqlDatabase& db, int examId, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, sqlErrorText(db.lastError()));
    QSqlQuery open(db);
    open.prepare(QStringLiteral("SELECT F_END_TIME FROM T_EXAM WHERE F_EXAM_ID=?"));
    open.addBindValue(examId);
    if (!open.exec())
        return fail(error, sqlErrorText(open.lastError()));
    // A submitted exam keeps its finish time and its total: submitting again changes nothing.
    if (open.next() && open.value(0).isNull()) {
        QSqlQuery flags(db);
        flags.prepare(QStringLiteral("UPDATE T_EXAM_ANSWER SET F_COMPLETE_FLAG=1,F_JUGE_FLAG=1 WHERE F_EXAM_ID=?"));
        flags.addBindValue(examId);
        QSqlQuery record(db);
        record.prepare(QStringLiteral(
            "UPDATE T_EXAM SET F_END_TIME=?,F_USED_SECONDS=IFNULL(F_USED_SECONDS,0),"
            "F_TOTAL_SCORE=(SELECT IFNULL(SUM(F_USER_SCORE),0) FROM T_EXAM_ANSWER WHERE F_EXAM_ID=?) WHERE F_EXAM_ID=?"));
        record.addBindValue(Clock::StoredTime(Clock::Now()));
        record.addBindValue(examId);
        record.addBindValue(examId);
        if (!flags.exec())
            return fail(error, sqlErrorText(flags.lastError()));
        if (!record.exec())
            return fail(error, sqlErrorText(record.lastError()));
    }
    open.finish();
    QSqlQuery result(db);
    result.prepare(QString::fromLatin1(kSubmitResult));
    result.addBindValue(examId);
    result.addBindValue(examId);
    if (!result.exec())
        return fail(error, sqlErrorText(result.lastError()));
    QStringList columns;
    for (int c = 0; c < result.record().count(); ++c)
        columns << result.record().fieldName(c);
    QVector<QVector<QVariant>> rows;
    while (result.next()) {
        QVector<QVariant> row;
        for (int c = 0; c < columns.size(); ++c)
            row << result.value(c);
        rows << row;
    }
    result.finish();
    if (!tx.commit())
        return fail(error, sqlErrorText(db.lastError()));
    query.SetResult(columns, std::move(rows));
    *hasRows = true;
    return true;
}

// Exams without a paper: 1 practice of collected questions, 2 of wrongly
// answered ones, 3 a review of the due questions of the wrong-answer book,
// 4 a practice of one topic's open questions.
enum ExamKind { PaperExam = 0, CollectPractice = 1, WrongPractice = 2, ReviewPractice = 3, TopicPractice = 4 };

// The questions of a practice, in the order they are worked.
const QString kCollectedQuestions = QStringLiteral(
    "SELECT c.F_QUESTION_ID FROM T_USER_COLLECT c JOIN T_QUESTION q ON q.F_QUESTION_ID=c.F_QUESTION_ID "
    "WHERE c.F_SUBJECT_ID=? AND c.F_USER_ID=? GROUP BY c.F_QUESTION_ID ORDER BY MIN(c.F_COLLECT_ID)");
// A choice or judgement question whose latest stored answer of the user in the
// subject was wrong; the newest mistakes first.
const QString kWrongQuestions = QStringLiteral(
    "SELECT F_QUESTION_ID FROM ("
    " SELECT a.F_QUESTION_ID, a.F_EXAM_ID, a.F_ANSWER_ID, a.F_USER_ANSWER, q.F_ANSWER,"
    "  ROW_NUMBER() OVER (PARTITION BY a.F_QUESTION_ID ORDER BY a.F_EXAM_ID DESC, a.F_ANSWER_ID DESC) AS F_RANK"
    " FROM T_EXAM_ANSWER a JOIN T_EXAM e ON e.F_EXAM_ID=a.F_EXAM_ID"
    " LEFT JOIN T_PAPER p ON p.F_PAPER_ID=e.F_PAPER_ID"
    " JOIN T_QUESTION q ON q.F_QUESTION_ID=a.F_QUESTION_ID"
    " WHERE COALESCE(e.F_SUBJECT_ID,p.F_SUBJECT_ID)=? AND e.F_USER_ID=? AND a.F_ANSWER_STATUS=1"
    " AND q.F_QUESTION_TYPE_ID IN (1,2,3)"
    ") t WHERE F_RANK=1 AND COALESCE(F_USER_ANSWER,'')<>COALESCE(F_ANSWER,'') "
    "ORDER BY F_EXAM_ID DESC, F_ANSWER_ID DESC");

// Inside the caller's transaction: a practice exam of the given kind over the
// questions, in their order, with its row (F_EXAM_ID, F_QUESTION_COUNT) in
// *rows; nothing when there are no questions.
bool insertPractice(QSqlDatabase& db, int kind, int subjectId, int userId, const QVector<int>& questions,
                    QVector<QVector<QVariant>>* rows, QString* error)
{
    if (questions.isEmpty())
        return true;
    QSqlQuery ins(db);
    ins.prepare(QStringLiteral("INSERT INTO T_EXAM(F_PAPER_ID,F_USER_ID,F_START_TIME,F_EXAM_KIND,F_SUBJECT_ID) VALUES(0,?,?,?,?)"));
    ins.addBindValue(userId);
    ins.addBindValue(Clock::StoredTime(Clock::Now()));
    ins.addBindValue(kind);
    ins.addBindValue(subjectId);
    if (!ins.exec())
        return fail(error, sqlErrorText(ins.lastError()));
    const qlonglong examId = ins.lastInsertId().toLongLong();
    QSqlQuery answer(db);
    answer.prepare(QStringLiteral("INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES(?,?,?)"));
    for (int i = 0; i < questions.size(); ++i) {
        answer.bindValue(0, examId);
        answer.bindValue(1, questions.at(i));
        answer.bindValue(2, i + 1);
        if (!answer.exec())
            return fail(error, sqlErrorText(answer.lastError()));
    }
    rows->append({QVariant(examId), QVariant(int(questions.size()))});
    return true;
}

// Creates an exam of the given kind over the questions the selection finds:
// one row (F_EXAM_ID, F_QUESTION_COUNT), or no exam and no row when it finds none.
bool createPractice(QSqlDatabase& db, ExamKind kind, int subjectId, int userId, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, sqlErrorText(db.lastError()));
    QSqlQuery pick(db);
    pick.prepare(kind == CollectPractice ? kCollectedQuestions : kWrongQuestions);
    pick.addBindValue(subjectId);
    pick.addBindValue(userId);
    if (!pick.exec())
        return fail(error, sqlErrorText(pick.lastError()));
    QVector<int> questions;
    while (pick.next())
        questions << pick.value(0).toInt();
    QVector<QVector<QVariant>> rows;
    if (!insertPractice(db, kind, subjectId, userId, questions, &rows, error))
        return false;
    if (!tx.commit())
        return fail(error, sqlErrorText(db.lastError()));
    query.SetResult({QStringLiteral("F_EXAM_ID"), QStringLiteral("F_QUESTION_COUNT")}, std::move(rows));
    *hasRows = true;
    return true;
}

// A practice of the user's questions of the subject due today or earlier on
// the program's clock, lowest predicted recall first, at most
// ReviewBook::PracticeSize: one row (F_EXAM_ID, F_QUESTION_COUNT), or no exam
// and no row when nothing is due.
bool createReviewExam(QSqlDatabase& db, int subjectId, int userId, TQuery& query, bool* hasRows, QString* error)
{
    const QDateTime now = Clock::Now();
    Transaction tx(db);
    if (!tx.started())
        return fail(error, tx.errorText());
    QSqlQuery pick(db);
    pick.prepare(QStringLiteral(
        "SELECT r.F_QUESTION_ID,r.F_STABILITY,r.F_LAST_REVIEW,r.F_DUE_DATE FROM T_QUESTION_REVIEW r "
        "JOIN T_QUESTION q ON q.F_QUESTION_ID=r.F_QUESTION_ID "
        "WHERE r.F_USER_ID=? AND r.F_SUBJECT_ID=? AND r.F_DUE_DATE<=? AND q.F_QUESTION_TYPE_ID IN (1,2,3)"));
    pick.addBindValue(userId);
    pick.addBindValue(subjectId);
    pick.addBindValue(now.date().toString(QStringLiteral("yyyy-MM-dd")));
    if (!pick.exec())
        return fail(error, sqlErrorText(pick.lastError()));
    QVector<ReviewBook::State> due;
    while (pick.next()) {
        ReviewBook::State s;
        s.QuestionID = pick.value(0).toInt();
        s.SubjectID = subjectId;
        s.Stability = pick.value(1).toDouble();
        s.LastReview = ReviewBook::StoredDate(pick.value(2).toString());
        s.Due = ReviewBook::StoredDate(pick.value(3).toString());
        due << s;
    }
    pick.finish();
    ReviewBook::SortDue(&due, now.date(), ReviewBook::PracticeSize);
    QVector<int> questions;
    for (const ReviewBook::State& state : std::as_const(due))
        questions << state.QuestionID;
    QVector<QVector<QVariant>> rows;
    if (!insertPractice(db, ReviewPractice, subjectId, userId, questions, &rows, error))
        return false;
    if (!tx.commit())
        return fail(error, tx.errorText());
    query.SetResult({QStringLiteral("F_EXAM_ID"), QStringLiteral("F_QUESTION_COUNT")}, std::move(rows));
    *hasRows = true;
    return true;
}

// A practice of one topic of the subject (a key of V_STAT_QUESTION: a topic
// paper, 0 for the questions only mock papers hold, -1..-3 for the Office
// skills): the questions whose latest answer in a submitted exam earned less
// than full points, and those never answered there, in the topic paper's order.
const QString kTopicQuestions = QStringLiteral(
    "SELECT s.F_QUESTION_ID FROM V_STAT_QUESTION s"
    " LEFT JOIN (SELECT a.F_QUESTION_ID, IFNULL(a.F_USER_SCORE,0) AS F_USER_SCORE,"
    "  ROW_NUMBER() OVER (PARTITION BY a.F_QUESTION_ID ORDER BY a.F_EXAM_ID DESC, a.F_ANSWER_ID DESC) AS F_RANK"
    "  FROM T_EXAM_ANSWER a JOIN T_EXAM e ON e.F_EXAM_ID=a.F_EXAM_ID"
    "  LEFT JOIN T_PAPER p ON p.F_PAPER_ID=e.F_PAPER_ID"
    "  WHERE COALESCE(e.F_SUBJECT_ID,p.F_SUBJECT_ID)=? AND e.F_USER_ID=? AND e.F_END_TIME IS NOT NULL"
    "  AND a.F_ANSWER_STATUS=1) l ON l.F_QUESTION_ID=s.F_QUESTION_ID AND l.F_RANK=1"
    " LEFT JOIN T_PAPER_QUESTION o ON o.F_PAPER_ID=s.F_TOPIC_ID AND o.F_QUESTION_ID=s.F_QUESTION_ID"
    " WHERE s.F_SUBJECT_ID=? AND s.F_TOPIC_ID=? AND (l.F_QUESTION_ID IS NULL OR l.F_USER_SCORE < s.F_SCORE)"
    " ORDER BY IFNULL(o.F_QUESTION_INDEX,0), s.F_QUESTION_ID");

bool createTopicPractice(QSqlDatabase& db, int subjectId, int userId, int topic, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, tx.errorText());
    QSqlQuery pick(db);
    pick.prepare(kTopicQuestions);
    pick.addBindValue(subjectId);
    pick.addBindValue(userId);
    pick.addBindValue(subjectId);
    pick.addBindValue(topic);
    if (!pick.exec())
        return fail(error, sqlErrorText(pick.lastError()));
    QVector<int> questions;
    while (pick.next())
        questions << pick.value(0).toInt();
    pick.finish();
    QVector<QVector<QVariant>> rows;
    if (!insertPractice(db, TopicPractice, subjectId, userId, questions, &rows, error))
        return false;
    if (!tx.commit())
        return fail(error, tx.errorText());
    query.SetResult({QStringLiteral("F_EXAM_ID"), QStringLiteral("F_QUESTION_COUNT")}, std::move(rows));
    *hasRows = true;
    return true;
}

// Removes an exam of the user with all its answer rows, or nothing.
bool deleteExam(QSqlDatabase& db, int examId, int userId, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, sqlErrorText(db.lastError()));
    QSqlQuery answers(db);
    answers.prepare(QStringLiteral("DELETE FROM T_EXAM_ANSWER WHERE F_EXAM_ID=? "
                                   "AND EXISTS (SELECT 1 FROM T_EXAM WHERE F_EXAM_ID=? AND F_USER_ID=?)"));
    answers.addBindValue(examId);
    answers.addBindValue(examId);
    answers.addBindValue(userId);
    if (!answers.exec())
        return fail(error, sqlErrorText(answers.lastError()));
    QSqlQuery exam(db);
    exam.prepare(QStringLiteral("DELETE FROM T_EXAM WHERE F_EXAM_ID=? AND F_USER_ID=?"));
    exam.addBindValue(examId);
    exam.addBindValue(userId);
    if (!exam.exec())
        return fail(error, sqlErrorText(exam.lastError()));
    if (!tx.commit())
        return fail(error, sqlErrorText(db.lastError()));
    query.Close();
    *hasRows = false;
    return true;
}

bool userLogin(QSqlDatabase& db, int userId, const QString& token, TQuery& query, bool* hasRows, QString* error)
{
    Transaction tx(db);
    if (!tx.started())
        return fail(error, tx.errorText());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO T_LOGIN_RECORD(F_USER_ID,F_LOGIN_TOKEN,F_LOGIN_TIME) VALUES(?,?,?)"));
    q.addBindValue(userId);
    q.addBindValue(token);
    q.addBindValue(Clock::StoredTime(Clock::Now()));
    if (!q.exec())
        return fail(error, sqlErrorText(q.lastError()));
    if (!tx.commit())
        return fail(error, tx.errorText());
    query.Close();
    *hasRows = false;
    return true;
}

} // namespace

namespace EmbeddedProcs {

bool Call(QSqlDatabase& db, const QString& name, const std::vector<SqlText::Value>& args, TQuery& query, bool* hasRows,
          QString* error)
{
    using Kind = SqlText::Value::Kind;
    *hasRows = false;
    // The arguments must be what the procedure takes, in number and kind.
    const auto takes = [&](std::initializer_list<Kind> kinds) {
        if (args.size() != kinds.size())
            return false;
        std::size_t i = 0;
        for (Kind k : kinds) {
            if (args.at(i++).kind() != k)
                return false;
        }
        return true;
    };
    const auto is = [&](const char* procedure) { return name.compare(QLatin1String(procedure), Qt::CaseInsensitive) == 0; };
    const QString badArgs = QStringLiteral("过程 %1 的参数无效").arg(name);
    const bool twoInts = takes({Kind::Integer, Kind::Integer});
    if (is("P_CREATE_EXAM"))
        return twoInts ? createExam(db, args[0].Integer(), args[1].Integer(), query, hasRows, error) : fail(error, badArgs);
    if (is("P_SUBMIT_EXAM"))
        return takes({Kind::Integer}) ? submitExam(db, args[0].Integer(), query, hasRows, error) : fail(error, badArgs);
    if (is("P_CREATE_COLLECT_EXAM") || is("P_CREATE_WRONG_EXAM")) {
        if (!twoInts)
            return fail(error, badArgs);
        return createPractice(db, is("P_CREATE_COLLECT_EXAM") ? CollectPractice : WrongPractice, args[0].Integer(),
                              args[1].Integer(), query, hasRows, error);
    }
    if (is("P_CREATE_REVIEW_EXAM")) {
        if (!twoInts)
            return fail(error, badArgs);
        return createReviewExam(db, args[0].Integer(), args[1].Integer(), query, hasRows, error);
    }
    if (is("P_CREATE_TOPIC_EXAM")) {
        if (!takes({Kind::Integer, Kind::Integer, Kind::Integer}))
            return fail(error, badArgs);
        return createTopicPractice(db, args[0].Integer(), args[1].Integer(), args[2].Integer(), query, hasRows, error);
    }
    if (is("P_DELETE_EXAM"))
        return twoInts ? deleteExam(db, args[0].Integer(), args[1].Integer(), query, hasRows, error) : fail(error, badArgs);
    if (is("P_UserLogin")) {
        if (!takes({Kind::Integer, Kind::String}))
            return fail(error, badArgs);
        return userLogin(db, args[0].Integer(), RepresentableText(args[1].Text()), query, hasRows, error);
    }
    return fail(error, QStringLiteral("找不到存储过程 '%1'").arg(name));
}

} // namespace EmbeddedProcs
