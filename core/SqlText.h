#pragma once
// Every statement of the client, as a template with {Slot} placeholders, and the
// one helper that fills them. Spacing is part of the statement text.
//
// Slots are typed by where they stand: '{Name}' between quotes takes a string,
// {Name} outside quotes an integer, {Name:number} outside quotes a number. A
// value of another type, a slot without a value or a value without a slot
// makes the whole statement fail (an invalid statement that no engine runs),
// in every build type.
//
// A statement stays typed down to the engine: SQL Server receives the text
// with the values filled in, the embedded bank binds them to the template's
// placeholders and calls its procedures with typed arguments.

#include "DbEngine.h"

#include <QMetaType>
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace SqlText {

inline constexpr char16_t SysParam[] = u"SELECT * FROM T_SYS_PARAM WHERE F_SPARAM_ID={ParamID} AND F_SPARAM_FLAG={Flag}";
// The transfer limits a deployment may set: 3/4 a picture's megabytes and
// seconds, 5/6 a task or reference file's.
inline constexpr char16_t TransferParams[] = u"SELECT F_SPARAM_ID,F_SPARAM_VALUE FROM T_SYS_PARAM WHERE F_SPARAM_ID IN (3,4,5,6) AND F_SPARAM_FLAG=0";
inline constexpr char16_t UserByTel[] = u"SELECT F_USER_ID FROM T_USER WHERE F_TEL_NO='{TelNo}'";
inline constexpr char16_t UserByTelPwd[] = u"SELECT *FROM T_USER WHERE F_TEL_NO='{TelNo}' AND F_PASSWORD='{Pwd}'";
inline constexpr char16_t UserRowByTel[] = u"SELECT *FROM T_USER WHERE F_TEL_NO='{TelNo}'";
inline constexpr char16_t UserLogin[] = u"EXEC P_UserLogin {UserID},'{LoginToken}'";
inline constexpr char16_t InsertUser[] = u"INSERT INTO T_USER (F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES('{TelNo}','{Pwd}','{TelNo}')";
inline constexpr char16_t UpdatePassword[] = u"UPDATE T_USER SET F_PASSWORD='{NewPwd}' WHERE F_TEL_NO='{TelNo}'";
inline constexpr char16_t TopicPapers[] = u"SELECT * FROM V_SUBJECT_PAPER WHERE F_SUBJECT_ID={SubjectID} AND F_PAPER_TYPE_ID=1 ORDER BY F_PAPER_INDEX";
inline constexpr char16_t MockPapers[] = u"SELECT * FROM V_SUBJECT_PAPER WHERE F_SUBJECT_ID={SubjectID} AND F_PAPER_TYPE_ID=2 ORDER BY F_PAPER_INDEX";
inline constexpr char16_t OpenLevels[] = u"SELECT * FROM T_DICT_LEVEL WHERE F_OPEN_FLAG=1";
inline constexpr char16_t OpenSubjects[] = u"SELECT * FROM T_DICT_SUBJECT  WHERE F_OPEN_FLAG=1 AND F_LEVEL_ID={LevelID}";
inline constexpr char16_t Banners[] = u"SELECT * FROM T_ROLL_IMG ORDER BY F_IMG_INDEX ";
inline constexpr char16_t CreateExam[] = u"EXEC P_CREATE_EXAM {PaperID},{UserID}";
inline constexpr char16_t AnswerSheet[] = u"SELECT F_ANSWER_ID,ISNULL(F_ANSWER_STATUS,0) AS F_ANSWER_STATUS, ISNULL(F_MARK_STATUS,0) AS F_MARK_STATUS,ISNULL(F_JUGE_FLAG,0) AS F_JUGE_FLAG,ISNULL(F_COMPLETE_FLAG,0) AS F_COMPLETE_FLAG  FROM V_EXAM_ANSWER WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t PaperHeader[] = u"SELECT * FROM V_SUBJECT_PAPER WHERE F_PAPER_ID={PaperID}";
inline constexpr char16_t AnswerRow[] = u"SELECT * FROM V_EXAM_ANSWER WHERE F_EXAM_ID={ExamID} AND F_ANSWER_ID={AnswerID}";
inline constexpr char16_t UpdateAnswer[] = u"UPDATE T_EXAM_ANSWER SET F_USER_SCORE={Score:number},F_ANSWER_STATUS={Status},F_MARK_STATUS={Mark},F_USER_ANSWER='{Answer}' WHERE F_ANSWER_ID={AnswerID}";
inline constexpr char16_t UpdateMark[] = u"UPDATE T_EXAM_ANSWER SET F_MARK_STATUS={Mark} WHERE F_ANSWER_ID={AnswerID}";
inline constexpr char16_t CollectTest[] = u"SELECT F_COLLECT_ID FROM T_USER_COLLECT WHERE F_SUBJECT_ID={SubjectID} AND F_QUESTION_ID={QuestionID} AND F_USER_ID={UserID}";
inline constexpr char16_t CollectInsert[] = u"INSERT INTO T_USER_COLLECT(F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID)VALUES({SubjectID},{QuestionID},{UserID})";
inline constexpr char16_t CollectDelete[] = u"DELETE FROM  T_USER_COLLECT WHERE F_SUBJECT_ID={SubjectID} AND F_QUESTION_ID={QuestionID} AND F_USER_ID={UserID}";
inline constexpr char16_t ExamUsedSeconds[] = u"SELECT ISNULL(F_USED_SECONDS,0) AS F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID={ExamID} AND F_USER_ID={UserID}";
// The exam record as an exam window reopens it: the seconds used and the
// answer row it was on.
inline constexpr char16_t ExamRecord[] = u"SELECT ISNULL(F_USED_SECONDS,0) AS F_USED_SECONDS,ISNULL(F_CURRENT_ANSWER_ID,0) AS F_CURRENT_ANSWER_ID,F_EXAM_MODE FROM T_EXAM WHERE F_EXAM_ID={ExamID} AND F_USER_ID={UserID}";
inline constexpr char16_t StoreExamMode[] = u"UPDATE T_EXAM SET F_EXAM_MODE={Mode} WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t StorePosition[] = u"UPDATE T_EXAM SET F_CURRENT_ANSWER_ID={AnswerID} WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t StoreUsedSeconds[] = u"UPDATE T_EXAM SET F_USED_SECONDS={Seconds} WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t ReviewSheet[] = u"SELECT F_ANSWER_ID,F_QUESTION_ID,F_QUESTION_TYPE_ID,ISNULL(F_USER_SCORE,0) AS F_USER_SCORE,ISNULL(F_SCORE,0) AS F_SCORE FROM V_EXAM_ANSWER WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t SubmitExam[] = u"EXEC P_SUBMIT_EXAM {ExamID}";
inline constexpr char16_t QuestionRow[] = u"SELECT * FROM T_QUESTION WHERE F_QUESTION_ID={QuestionID}";
inline constexpr char16_t CorrectKinds[] = u"SELECT * FROM T_DICT_CORRECT ";
inline constexpr char16_t CorrectInsert[] = u"INSERT INTO T_USER_CORRECT(F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID) VALUES({QuestionID},'{Title}','{Info}',{UserID})";
// The pages of the main window: a user's exams, collected questions, practices
// without a paper, and the subject's course videos.
inline constexpr char16_t UserExams[] = u"SELECT * FROM V_USER_EXAM WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} ORDER BY F_EXAM_ID DESC";
// A user's exams of the papers of a subject, newest first: the paper lists'
// state of each paper (one statement per list, not per paper).
inline constexpr char16_t PaperStates[] = u"SELECT F_PAPER_ID,F_EXAM_ID,F_TOTAL_SCORE,F_PAPER_SCORE,F_ANSWERED_COUNT,F_USED_SECONDS,F_EXAM_TIME FROM V_USER_EXAM WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_EXAM_KIND=0 ORDER BY F_EXAM_ID DESC";
inline constexpr char16_t DeleteExam[] = u"EXEC P_DELETE_EXAM {ExamID},{UserID}";
inline constexpr char16_t UserCollects[] = u"SELECT * FROM V_USER_COLLECT WHERE F_SUBJECT_ID={SubjectID} AND F_USER_ID={UserID} ORDER BY F_COLLECT_ID";
inline constexpr char16_t CreateCollectExam[] = u"EXEC P_CREATE_COLLECT_EXAM {SubjectID},{UserID}";
inline constexpr char16_t CreateWrongExam[] = u"EXEC P_CREATE_WRONG_EXAM {SubjectID},{UserID}";
inline constexpr char16_t VideoCourses[] = u"SELECT * FROM T_VIDEO_COURSE WHERE F_SUBJECT_ID={SubjectID} ORDER BY F_VIDEO_INDEX";
// The check points of an Office operation question, in their order.
inline constexpr char16_t QuestionChecks[] = u"SELECT * FROM T_QUESTION_CHECK WHERE F_QUESTION_ID={QuestionID} ORDER BY F_CHECK_ORDER,F_CHECK_ID";
// The wrong-answer book: one review state per user, subject and question.
// Dates are local calendar days as 'yyyy-MM-dd'; no due date: the question
// has left the book.
inline constexpr char16_t ReviewStates[] = u"SELECT * FROM T_QUESTION_REVIEW WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID}";
inline constexpr char16_t ReviewInsert[] = u"INSERT INTO T_QUESTION_REVIEW(F_USER_ID,F_SUBJECT_ID,F_QUESTION_ID,F_STABILITY,F_DIFFICULTY,F_LAST_REVIEW,F_DUE_DATE,F_REPS,F_LAPSES) VALUES({UserID},{SubjectID},{QuestionID},{Stability:number},{Difficulty:number},'{LastReview}','{DueDate}',{Reps},{Lapses})";
inline constexpr char16_t ReviewInsertLeave[] = u"INSERT INTO T_QUESTION_REVIEW(F_USER_ID,F_SUBJECT_ID,F_QUESTION_ID,F_STABILITY,F_DIFFICULTY,F_LAST_REVIEW,F_DUE_DATE,F_REPS,F_LAPSES) VALUES({UserID},{SubjectID},{QuestionID},{Stability:number},{Difficulty:number},'{LastReview}',NULL,{Reps},{Lapses})";
inline constexpr char16_t ReviewUpdate[] = u"UPDATE T_QUESTION_REVIEW SET F_STABILITY={Stability:number},F_DIFFICULTY={Difficulty:number},F_LAST_REVIEW='{LastReview}',F_DUE_DATE='{DueDate}',F_REPS={Reps},F_LAPSES={Lapses} WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_QUESTION_ID={QuestionID}";
inline constexpr char16_t ReviewUpdateLeave[] = u"UPDATE T_QUESTION_REVIEW SET F_STABILITY={Stability:number},F_DIFFICULTY={Difficulty:number},F_LAST_REVIEW='{LastReview}',F_DUE_DATE=NULL,F_REPS={Reps},F_LAPSES={Lapses} WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_QUESTION_ID={QuestionID}";
inline constexpr char16_t ReviewDue[] = u"SELECT * FROM T_QUESTION_REVIEW WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_DUE_DATE<='{Today}'";
inline constexpr char16_t ReviewDueCount[] = u"SELECT COUNT(*) AS F_DUE_COUNT FROM T_QUESTION_REVIEW WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_DUE_DATE<='{Today}'";
inline constexpr char16_t ReviewNextDue[] = u"SELECT MIN(F_DUE_DATE) AS F_NEXT_DUE FROM T_QUESTION_REVIEW WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} AND F_DUE_DATE>'{Today}'";
// The stored choice and judgement answers of a user in a subject, oldest
// first, with the day of their exam: the history the book is rebuilt from.
inline constexpr char16_t ReviewHistory[] = u"SELECT a.F_QUESTION_ID,q.F_QUESTION_TYPE_ID,a.F_USER_ANSWER,q.F_ANSWER,e.F_START_TIME FROM T_EXAM_ANSWER a JOIN T_EXAM e ON e.F_EXAM_ID=a.F_EXAM_ID LEFT JOIN T_PAPER p ON p.F_PAPER_ID=e.F_PAPER_ID JOIN T_QUESTION q ON q.F_QUESTION_ID=a.F_QUESTION_ID WHERE COALESCE(e.F_SUBJECT_ID,p.F_SUBJECT_ID)={SubjectID} AND e.F_USER_ID={UserID} AND a.F_ANSWER_STATUS=1 AND q.F_QUESTION_TYPE_ID IN (1,2,3) ORDER BY e.F_EXAM_ID,a.F_ANSWER_ID";
inline constexpr char16_t ReviewClear[] = u"DELETE FROM T_QUESTION_REVIEW WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID}";
inline constexpr char16_t CreateReviewExam[] = u"EXEC P_CREATE_REVIEW_EXAM {SubjectID},{UserID}";
// The statistics page: a user's submitted exams of a subject, his answers per
// day and topic, the questions of the subject's papers, and a practice
// of one topic's questions he got wrong or never answered.
inline constexpr char16_t StatExams[] = u"SELECT * FROM V_STAT_EXAM WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} ORDER BY F_FINISHED,F_EXAM_ID";
inline constexpr char16_t StatTopicDays[] = u"SELECT * FROM V_STAT_TOPIC_DAY WHERE F_USER_ID={UserID} AND F_SUBJECT_ID={SubjectID} ORDER BY F_DAY,F_TOPIC_ID";
inline constexpr char16_t StatPaperItems[] = u"SELECT * FROM V_STAT_PAPER_ITEM WHERE F_SUBJECT_ID={SubjectID} ORDER BY F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_ID,F_QUESTION_INDEX";
inline constexpr char16_t CreateTopicExam[] = u"EXEC P_CREATE_TOPIC_EXAM {SubjectID},{UserID},{TopicID}";
// Filling a subject's bank from teachers' files (tkbank). One import is one
// transaction; new ids come from the engine in the insert's own result (the
// embedded bank returns the row, SQL Server outputs it), so two imports at once
// never take the same id. Texts on SQL Server are Unicode literals, and every
// write there happens only inside a transaction: a connection that broke and
// was opened again (its transaction rolled back by the server) writes nothing.
inline constexpr char16_t BankSubject[] = u"SELECT F_SUBJECT_ID,F_SUBJECT_NAME FROM T_DICT_SUBJECT WHERE F_SUBJECT_ID={SubjectID}";
inline constexpr char16_t BankBeginEmbedded[] = u"BEGIN IMMEDIATE";
// Serializable on SQL Server: a second import at the same time cannot slip a
// duplicate or a paper of the same name past the checks (one of two that
// collide is rolled back whole). The embedded bank takes its write lock at BEGIN.
inline constexpr char16_t BankBeginServer[] = u"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE; BEGIN TRANSACTION";
inline constexpr char16_t BankCommit[] = u"COMMIT TRANSACTION";
inline constexpr char16_t BankRollback[] = u"ROLLBACK TRANSACTION";
inline constexpr char16_t BankSubjectQuestions[] = u"SELECT q.F_QUESTION_ID,q.F_QUESTION_TYPE_ID,q.F_QUESTION_TITLE,q.F_OPTION FROM T_QUESTION q WHERE q.F_QUESTION_ID IN (SELECT pq.F_QUESTION_ID FROM T_PAPER_QUESTION pq JOIN T_PAPER p ON p.F_PAPER_ID=pq.F_PAPER_ID WHERE p.F_SUBJECT_ID={SubjectID}) ORDER BY q.F_QUESTION_ID";
inline constexpr char16_t BankSubjectPapers[] = u"SELECT F_PAPER_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME FROM T_PAPER WHERE F_SUBJECT_ID={SubjectID} ORDER BY F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_ID";
inline constexpr char16_t BankLastQuestionIndex[] = u"SELECT ISNULL(MAX(F_QUESTION_INDEX),0) AS F_LAST FROM T_PAPER_QUESTION WHERE F_PAPER_ID={PaperID}";
inline constexpr char16_t BankInsertPaperEmbedded[] = u"INSERT INTO T_PAPER(F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME) VALUES({SubjectID},{TypeID},{Index},'{Name}',{Score:number},{Pass:number},{Minutes}) RETURNING F_PAPER_ID";
inline constexpr char16_t BankInsertPaperServer[] = u"INSERT INTO T_PAPER(F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME) OUTPUT INSERTED.F_PAPER_ID SELECT {SubjectID},{TypeID},{Index},N'{Name}',{Score:number},{Pass:number},{Minutes} WHERE @@TRANCOUNT>0";
inline constexpr char16_t BankInsertQuestionEmbedded[] = u"INSERT INTO T_QUESTION(F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_QUESTION_TIMG,F_OPTION,F_ANSWER,F_PARSE_INFO) VALUES({TypeID},'{Title}',{Score:number},'{Picture}','{Options}','{Answer}','{Explanation}') RETURNING F_QUESTION_ID";
inline constexpr char16_t BankInsertQuestionServer[] = u"INSERT INTO T_QUESTION(F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_QUESTION_TIMG,F_OPTION,F_ANSWER,F_PARSE_INFO) OUTPUT INSERTED.F_QUESTION_ID SELECT {TypeID},N'{Title}',{Score:number},N'{Picture}',N'{Options}',N'{Answer}',N'{Explanation}' WHERE @@TRANCOUNT>0";
inline constexpr char16_t BankInsertPaperQuestionEmbedded[] = u"INSERT INTO T_PAPER_QUESTION(F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES({PaperID},{QuestionID},{Index}) RETURNING F_QUESTION_ID";
inline constexpr char16_t BankInsertPaperQuestionServer[] = u"INSERT INTO T_PAPER_QUESTION(F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX) OUTPUT INSERTED.F_QUESTION_ID SELECT {PaperID},{QuestionID},{Index} WHERE @@TRANCOUNT>0";
inline constexpr char16_t BankPaperScoreEmbedded[] = u"UPDATE T_PAPER SET F_PAPER_SCORE=(SELECT ISNULL(SUM(q.F_SCORE),0) FROM T_PAPER_QUESTION pq JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID WHERE pq.F_PAPER_ID={PaperID}) WHERE F_PAPER_ID={PaperID} RETURNING F_PAPER_ID";
inline constexpr char16_t BankPaperScoreServer[] = u"UPDATE T_PAPER SET F_PAPER_SCORE=(SELECT ISNULL(SUM(q.F_SCORE),0) FROM T_PAPER_QUESTION pq JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID WHERE pq.F_PAPER_ID={PaperID}) OUTPUT INSERTED.F_PAPER_ID WHERE F_PAPER_ID={PaperID} AND @@TRANCOUNT>0";
// The choice and judgement questions of a subject's papers, each with every
// paper it is in: topic papers first, then in the papers' own order.
inline constexpr char16_t BankExportQuestions[] = u"SELECT p.F_PAPER_TYPE_ID,p.F_PAPER_NAME,q.F_QUESTION_ID,q.F_QUESTION_TYPE_ID,q.F_QUESTION_TITLE,q.F_SCORE,q.F_QUESTION_TIMG,q.F_OPTION,q.F_OPTION_IMG,q.F_ANSWER,q.F_PARSE_INFO FROM T_PAPER p JOIN T_PAPER_QUESTION pq ON pq.F_PAPER_ID=p.F_PAPER_ID JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID WHERE p.F_SUBJECT_ID={SubjectID} AND q.F_QUESTION_TYPE_ID IN (1,2,3) ORDER BY p.F_PAPER_TYPE_ID,p.F_PAPER_INDEX,p.F_PAPER_ID,pq.F_QUESTION_INDEX,q.F_QUESTION_ID";
// Mock papers drawn from a subject's questions: every question of the subject
// with each paper it is in.
inline constexpr char16_t BankPaperPool[] = u"SELECT p.F_PAPER_ID,p.F_PAPER_TYPE_ID,p.F_PAPER_INDEX,p.F_PAPER_NAME,q.F_QUESTION_ID,q.F_QUESTION_TYPE_ID,q.F_SCORE FROM T_PAPER p LEFT JOIN T_PAPER_QUESTION pq ON pq.F_PAPER_ID=p.F_PAPER_ID LEFT JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID WHERE p.F_SUBJECT_ID={SubjectID} ORDER BY q.F_QUESTION_ID,p.F_PAPER_ID";
// An Office question's answer with the rows of its check, in one statement so
// that the score and the rows it came from are stored together.
inline constexpr char16_t UpdateOfficeAnswer[] = u"UPDATE T_EXAM_ANSWER SET F_USER_SCORE={Score:number},F_ANSWER_STATUS={Status},F_MARK_STATUS={Mark},F_USER_ANSWER='{Answer}',F_CHECK_REPORT='{Report}' WHERE F_ANSWER_ID={AnswerID}";
// The check rows stored with an answer of an exam (empty: none stored).
inline constexpr char16_t StoredCheckReport[] = u"SELECT ISNULL(F_CHECK_REPORT,'') AS F_CHECK_REPORT FROM T_EXAM_ANSWER WHERE F_EXAM_ID={ExamID} AND F_ANSWER_ID={AnswerID}";
// Every answer row of an exam with its question, and the questions a user
// collected in a subject: read once when an exam opens on SQL Server, so that
// moving between questions never waits on the server.
inline constexpr char16_t ExamAnswerRows[] = u"SELECT * FROM V_EXAM_ANSWER WHERE F_EXAM_ID={ExamID}";
inline constexpr char16_t CollectedQuestions[] = u"SELECT F_QUESTION_ID FROM T_USER_COLLECT WHERE F_SUBJECT_ID={SubjectID} AND F_USER_ID={UserID}";

// One slot value, typed by its compile-time type: int, double or a string.
// Nothing converts into a value silently (bool, 64-bit, byte strings, string
// builder expressions and variants are refused at compile time).
class Value
{
public:
    enum class Kind { Integer, Number, String };
    Value(int v) : m_kind(Kind::Integer), m_int(v) {}
    Value(double v) : m_kind(Kind::Number), m_number(v) {}
    Value(const QString& v) : m_kind(Kind::String), m_text(v) {}
    Value(const char16_t* v) : Value(QString::fromUtf16(v)) {}
    template <typename T> Value(T) = delete;

    Kind kind() const { return m_kind; }
    int Integer() const { return m_int; }
    double Number() const { return m_number; }
    const QString& Text() const { return m_text; }

private:
    Kind m_kind;
    int m_int = 0;
    double m_number = 0;
    QString m_text;
};

using Slots = std::initializer_list<std::pair<const char16_t*, Value>>;

// One statement: a template with its typed values, or a text as a person or
// a tool typed it.
class Statement
{
public:
    Statement() = default; // invalid: runs nowhere
    // Text typed by a person (tksql, tests): run as it stands. "EXEC NAME a,b"
    // with literal arguments is read once into a typed procedure call.
    static Statement FromText(const QString& sql);

    bool IsValid() const { return m_valid; }
    // The procedure an EXEC statement calls ("P_CREATE_EXAM"), else empty.
    const QString& Procedure() const { return m_procedure; }
    // The values in the order their slots stand in the template (a slot used
    // twice appears twice); a procedure's arguments in order.
    const std::vector<Value>& Values() const { return m_values; }
    // The whole text for the engine given (what SQL Server receives: every
    // text as a Unicode literal N'…').
    QString Text(DbEngine engine) const;
    // The embedded engine's form of a template: every slot a '?' placeholder,
    // in the embedded dialect. Empty for a text statement.
    QString Placeholders() const;
    // A text statement (FromText) that is no procedure call: its text.
    const QString& RawText() const { return m_raw; }
    const char16_t* Template() const { return m_template; }

private:
    friend Statement Build(const char16_t* tmpl, Slots values);
    friend Statement BuildInOrder(const char16_t* tmpl, const std::vector<Value>& values);
    const char16_t* m_template = nullptr;
    QString m_raw;
    QString m_procedure;
    std::vector<Value> m_values;
    bool m_valid = false;
};

// The statement of a template with its values; invalid when the slots and
// the values do not match (see above).
Statement Build(const char16_t* tmpl, Slots values);
// The statement of a template with its values in slot order, as Values()
// gives them: a statement kept as data (the answer journal) read back.
// Invalid when the count or a value's type does not fit the slots.
Statement BuildInOrder(const char16_t* tmpl, const std::vector<Value>& values);
// Its whole text for an engine; a null QString when refused.
QString Build(DbEngine engine, const char16_t* tmpl, Slots values);

// The text of a string slot between its quotes: representable (SafeText.h),
// every quote doubled, and on SQL Server a backslash before a line break kept
// (T-SQL would drop both as a line continuation otherwise).
QString QuotedText(DbEngine engine, const QString& value);

} // namespace SqlText

Q_DECLARE_METATYPE(SqlText::Statement)
