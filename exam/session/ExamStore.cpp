/*
 * Reads and writes an exam's rows through the global engine Dm. Reads open a query and copy its
 * columns into sheet, question, header, review and result structures. Writes go through store(),
 * which hands the statement to the answer journal when the engine has one and runs it at once
 * otherwise. A journaled write may not have reached the server yet, so ReadSheet, ReadQuestion,
 * ReadQuestions, ReadExamRecord and ReadCollected lay what the journal still holds over the
 * server's values. Reads that expect a single row fail through oneRow, which puts the real row
 * count in the error text.
 */
#include "ExamStore.h"

#include "AnswerJournal.h"

#include "DbQuery.h"
#include "SqlText.h"
#include "UnDm.h"

using namespace SqlText;

namespace {

// Without an engine this returns false and leaves *error as it was, so the caller gets a failure
// with no new reason.
bool open(const Statement& statement, TQuery& q, QString* error)
{
    if (!Dm)
        return false;
    return Dm->OpenQuery(q, statement, error);
}

bool exec(const Statement& statement, QString* error)
{
    // The query is local and thrown away, because a write only reports success.
    TQuery q;
    return Dm && Dm->ExecQuery(q, statement, error);
}

// A store of the exam: into the answer journal where the engine has one (it
// is sent from there; the window never waits on the server), else run here.
bool store(int examId, const Statement& statement, QString* error, const Statement& check = Statement())
{
    // The check statement reaches only the journal; the direct path below runs the statement alone
    // and ignores check.
    if (Dm && Dm->Journal)
        return Dm->Journal->Append(examId, statement, error, check);
    return exec(statement, error);
}

// What the journal still holds for the exam's answer rows, shown over the
// server's older rows.
QHash<int, TPendingAnswer> pendingAnswers(int examId)
{
    // An empty hash when there is no journal, so the callers' overlay lookups never match and the
    // server's values stand.
    return Dm && Dm->Journal ? Dm->Journal->PendingAnswers(examId) : QHash<int, TPendingAnswer>();
}

bool oneRow(const TQuery& q, QString* error)
{
    // Zero rows and several rows are both refused, and the count is filled into the message: a
    // missing row gives 0.
    if (q.RecordCount() == 1)
        return true;
    if (error)
        *error = QStringLiteral("应有 1 行，实有 %1 行").arg(q.RecordCount());
    return false;
}

QStringList split(const QString& text)
{
    QStringList list;
    TDm::SplitText(text, QStringLiteral("|"), list);
    return list;
}

} // namespace

namespace ExamStore {

bool CreateExam(int paperId, int userId, int* examId, QString* error)
{
    TQuery q;
    // A query that returns no row still counts as success with *examId 0, so the caller tells a
    // missing paper by the id, not by the return value.
    if (!open(Build(SqlText::CreateExam, {{u"PaperID", paperId}, {u"UserID", userId}}), q, error))
        return false;
    *examId = q.RecordCount() == 1 ? q.AsInteger(QStringLiteral("F_EXAM_ID")) : 0;
    return true;
}

bool ReadSheet(int examId, TAnswerSheet* sheet, QString* error)
{
    TQuery q;
    if (!open(Build(SqlText::AnswerSheet, {{u"ExamID", examId}}), q, error))
        return false;
    // The journal is read once, after the query, and applied to each row by answer id.
    const QHash<int, TPendingAnswer> pending = pendingAnswers(examId);
    for (q.First(); !q.Eof(); q.Next()) {
        const int answerId = q.AsInteger(QStringLiteral("F_ANSWER_ID"));
        QString status = q.AsString(QStringLiteral("F_ANSWER_STATUS"));
        QString mark = q.AsString(QStringLiteral("F_MARK_STATUS"));
        const auto waiting = pending.constFind(answerId);
        // Status and mark are replaced separately, as text. For example, a server status "0" with
        // a journal entry that answered status 1 gives the sheet "1", and the server mark stays
        // unless the entry is also Marked.
        if (waiting != pending.constEnd()) {
            if (waiting->Answered)
                status = QString::number(waiting->Status);
            if (waiting->Marked)
                mark = QString::number(waiting->Mark);
        }
        // The judge and complete flags always come from the server; the journal does not override
        // them.
        sheet->AppendStored(answerId, status, mark, q.AsInteger(QStringLiteral("F_JUGE_FLAG")),
                            q.AsInteger(QStringLiteral("F_COMPLETE_FLAG")));
    }
    return true;
}

bool ReadPaperHeader(int paperId, TPaperHeader* header, QString* error)
{
    TQuery q;
    // MinutesText and Minutes read the same column, once as text and once as a number.
    if (!open(Build(PaperHeader, {{u"PaperID", paperId}}), q, error) || !oneRow(q, error))
        return false;
    header->Name = q.AsString(QStringLiteral("F_PAPER_NAME"));
    header->ScoreText = q.AsString(QStringLiteral("F_PAPER_SCORE"));
    header->PassText = q.AsString(QStringLiteral("F_PASS_SCORE"));
    header->MinutesText = q.AsString(QStringLiteral("F_EXAM_TIME"));
    header->Minutes = q.AsInteger(QStringLiteral("F_EXAM_TIME"));
    return true;
}

bool ReadExamRecord(int examId, int userId, int* seconds, int* answerId, bool* examMode, QString* error)
{
    TQuery q;
    if (!open(Build(ExamRecord, {{u"ExamID", examId}, {u"UserID", userId}}), q, error) || !oneRow(q, error))
        return false;
    *seconds = q.AsInteger(QStringLiteral("F_USED_SECONDS"));
    // The larger value wins. Server 600 with journal 660 gives 660, while a journal value of 540
    // keeps 600, so an older pending store never winds the clock back.
    if (Dm && Dm->Journal)
        *seconds = qMax(*seconds, Dm->Journal->PendingUsedSeconds(examId));
    *answerId = q.AsInteger(QStringLiteral("F_CURRENT_ANSWER_ID"));
    *examMode = q.AsInteger(QStringLiteral("F_EXAM_MODE")) == 1;
    return true;
}

bool StoreExamMode(int examId, bool examMode, QString* error)
{
    // Stored under the exam id, like the answer and clock stores, so the journal files it with
    // that exam.
    return store(examId, Build(SqlText::StoreExamMode, {{u"Mode", examMode ? 1 : 0}, {u"ExamID", examId}}), error);
}

namespace {

// The answer row the query stands on, with what the journal still holds of it over the server's values.
TExamQuestion questionRow(const TQuery& q, const QHash<int, TPendingAnswer>& pending)
{
    TExamQuestion r;
    r.AnswerID = q.AsInteger(QStringLiteral("F_ANSWER_ID"));
    r.QuestionID = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
    r.Type = q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"));
    r.Title = q.AsString(QStringLiteral("F_QUESTION_TITLE"));
    r.TitlePicture = q.AsString(QStringLiteral("F_QUESTION_TIMG"));
    r.Options = split(q.AsString(QStringLiteral("F_OPTION")));
    r.OptionPictures = split(q.AsString(QStringLiteral("F_OPTION_IMG")));
    r.CorrectAnswer = q.AsString(QStringLiteral("F_ANSWER"));
    // F_SCORE is read twice: as a number for arithmetic and as text so its short written form is
    // kept.
    r.Score = q.AsFloat(QStringLiteral("F_SCORE"));
    r.ScoreText = q.AsString(QStringLiteral("F_SCORE"));
    r.StoredAnswer = q.AsString(QStringLiteral("F_USER_ANSWER"));
    r.StoredStatus = q.AsInteger(QStringLiteral("F_ANSWER_STATUS"));
    r.StoredScore = q.AsFloat(QStringLiteral("F_USER_SCORE"));
    r.Mark = q.AsInteger(QStringLiteral("F_MARK_STATUS"));
    const auto waiting = pending.constFind(r.AnswerID);
    // Answer, status and score are overlaid together only when the entry answered; the mark is
    // overlaid on its own, so a pending mark change leaves the server's answer untouched.
    if (waiting != pending.constEnd()) {
        if (waiting->Answered) {
            r.StoredAnswer = waiting->Answer;
            r.StoredStatus = waiting->Status;
            r.StoredScore = waiting->Score;
        }
        if (waiting->Marked)
            r.Mark = waiting->Mark;
    }
    r.Page = q.AsString(QStringLiteral("F_QUESTION_HTML"));
    r.TaskFiles = q.AsString(QStringLiteral("F_QUESTION_FILE"));
    return r;
}

} // namespace

bool ReadQuestion(int examId, int answerId, TExamQuestion* question, QString* error)
{
    TQuery q;
    if (!open(Build(AnswerRow, {{u"ExamID", examId}, {u"AnswerID", answerId}}), q, error) || !oneRow(q, error))
        return false;
    *question = questionRow(q, pendingAnswers(examId));
    // The id asked for is written over the one read from the row.
    question->AnswerID = answerId;
    return true;
}

bool ReadQuestions(int examId, QHash<int, TExamQuestion>* questions, QString* error)
{
    TQuery q;
    if (!open(Build(ExamAnswerRows, {{u"ExamID", examId}}), q, error))
        return false;
    const QHash<int, TPendingAnswer> pending = pendingAnswers(examId);
    // The hash is cleared only after the query opened, so a failed read leaves the caller's
    // earlier rows in place; a repeated answer id keeps the later row.
    questions->clear();
    for (q.First(); !q.Eof(); q.Next()) {
        const TExamQuestion row = questionRow(q, pending);
        questions->insert(row.AnswerID, row);
    }
    return true;
}

bool StoreAnswer(int examId, int answerId, double score, int status, int mark, const QString& answer, QString* error)
{
    // Score, status, mark and answer are written in one statement, so the row never shows a new
    // status with an old score.
    return store(examId, Build(UpdateAnswer, {{u"Score", score}, {u"Status", status}, {u"Mark", mark}, {u"Answer", answer},
                                     {u"AnswerID", answerId}}),
                error);
}

bool StoreMark(int examId, int answerId, int mark, QString* error)
{
    return store(examId, Build(UpdateMark, {{u"Mark", mark}, {u"AnswerID", answerId}}), error);
}

bool StoreOfficeAnswer(int examId, int answerId, double score, int status, int mark, const QString& answer,
                       const QString& report, QString* error)
{
    return store(examId, Build(UpdateOfficeAnswer, {{u"Score", score}, {u"Status", status}, {u"Mark", mark}, {u"Answer", answer},
                                           {u"Report", report}, {u"AnswerID", answerId}}),
                error);
}

bool ReadCheckReport(int examId, int answerId, QString* report, QString* error)
{
    TQuery q;
    // The row must exist; an answer stored without a report gives an empty string here, not a
    // failure.
    if (!open(Build(StoredCheckReport, {{u"ExamID", examId}, {u"AnswerID", answerId}}), q, error) || !oneRow(q, error))
        return false;
    *report = q.AsString(QStringLiteral("F_CHECK_REPORT"));
    return true;
}

bool StoreUsedSeconds(int examId, int seconds, QString* error)
{
    return store(examId, Build(SqlText::StoreUsedSeconds, {{u"Seconds", seconds}, {u"ExamID", examId}}), error);
}

bool StorePosition(int examId, int answerId, QString* error)
{
    return store(examId, Build(SqlText::StorePosition, {{u"AnswerID", answerId}, {u"ExamID", examId}}), error);
}

bool ReadCollected(int subjectId, int questionId, int userId, bool* collected, QString* error)
{
    TQuery q;
    if (!open(Build(CollectTest, {{u"SubjectID", subjectId}, {u"QuestionID", questionId}, {u"UserID", userId}}), q, error))
        return false;
    *collected = q.RecordCount() >= 1;
    const int waiting = PendingCollected(subjectId, questionId);
    // A pending journal entry overrides the server: a server row plus a pending uncollect (0)
    // gives false, and -1 leaves the server's verdict.
    if (waiting >= 0)
        *collected = waiting == 1;
    return true;
}

int PendingCollected(int subjectId, int questionId)
{
    // -1 without a journal, the same value as when nothing is waiting.
    return Dm && Dm->Journal ? Dm->Journal->PendingCollected(subjectId, questionId) : -1;
}

bool ReadCollectedSet(int subjectId, int userId, QSet<int>* questionIds, QString* error)
{
    TQuery q;
    // This set is the server's alone; no journal entries are laid over it.
    if (!open(Build(CollectedQuestions, {{u"SubjectID", subjectId}, {u"UserID", userId}}), q, error))
        return false;
    questionIds->clear();
    for (q.First(); !q.Eof(); q.Next())
        questionIds->insert(q.AsInteger(QStringLiteral("F_QUESTION_ID")));
    return true;
}

bool SetCollected(int subjectId, int questionId, int userId, bool collected, QString* error)
{
    // The same three slots build the insert, its existence test and the delete, so all three
    // address the same row. Collects are stored under exam id 0 because they belong to no exam.
    const Slots triple = {{u"SubjectID", subjectId}, {u"QuestionID", questionId}, {u"UserID", userId}};
    // A collect is an insert: before a resend the journal looks whether it landed.
    return collected ? store(0, Build(CollectInsert, triple), error, Build(CollectTest, triple))
                     : store(0, Build(CollectDelete, triple), error);
}

bool ReadReviewRows(int examId, QVector<TReviewRow>* rows, QString* error)
{
    TQuery q;
    if (!open(Build(ReviewSheet, {{u"ExamID", examId}}), q, error))
        return false;
    rows->clear();
    // One row per answer row, in the order the query returns them.
    for (q.First(); !q.Eof(); q.Next()) {
        rows->append(TReviewRow{q.AsInteger(QStringLiteral("F_ANSWER_ID")), q.AsInteger(QStringLiteral("F_QUESTION_ID")),
                                q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID")), q.AsFloat(QStringLiteral("F_USER_SCORE")),
                                q.AsFloat(QStringLiteral("F_SCORE"))});
    }
    return true;
}

bool Submit(int examId, TExamResult* result, QString* error)
{
    TQuery q;
    if (!open(Build(SubmitExam, {{u"ExamID", examId}}), q, error) || !oneRow(q, error))
        return false;
    TExamResult& r = *result;
    // The result is reset first, so fields this query does not fill keep their defaults instead of
    // values from an earlier submission.
    r = TExamResult();
    r.TotalScore = q.AsFloat(QStringLiteral("F_TOTAL_SCORE"));
    r.PaperScore = q.AsFloat(QStringLiteral("F_PAPER_SCORE"));
    // A blank pass score leaves PassScore at its default, because a paper without a pass mark has
    // no number to read.
    if (!q.AsString(QStringLiteral("F_PASS_SCORE")).isEmpty())
        r.PassScore = q.AsFloat(QStringLiteral("F_PASS_SCORE"));
    r.QuestionCount = q.AsInteger(QStringLiteral("F_QUESTION_COUNT"));
    r.Answered = q.AsInteger(QStringLiteral("F_ANSWERED"));
    r.Right = q.AsInteger(QStringLiteral("F_RIGHT"));
    r.Wrong = q.AsInteger(QStringLiteral("F_WRONG"));
    r.Unanswered = q.AsInteger(QStringLiteral("F_UNANSWERED"));
    r.Office = q.AsInteger(QStringLiteral("F_OFFICE"));
    r.UsedSeconds = q.AsInteger(QStringLiteral("F_USED_SECONDS"));
    r.Partial = q.AsInteger(QStringLiteral("F_PARTIAL"));
    r.SelfAssessed = q.AsInteger(QStringLiteral("F_SELF_ASSESSED"));
    return true;
}

} // namespace ExamStore
