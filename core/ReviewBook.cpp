/*
 * Holds the wrong-answer book in two layers. Pure functions (GradeOf, Next, Recall, SortDue,
 * CountDue) turn answers into FSRS states, and the bank functions read and write review rows
 * through Dm with statements built by SqlText. Load fills a per-process cache keyed by (user,
 * subject). RecordAnswer looks up that cache to choose INSERT or UPDATE, sends one statement, and
 * changes the cache only after the statement succeeds. The cache belongs to the connection Dm->DB1
 * and is cleared whenever that pointer changes, and a failed write drops the affected book so the
 * next call reads the bank again.
 */
#include "ReviewBook.h"

#include "Clock.h"
#include "DbQuery.h"
#include "SqlText.h"
#include "UnDm.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <map>
#include <utility>

namespace ReviewBook {

namespace {

// The question type of an Office question, which GradeOf never grades.
constexpr int kOfficeQuestion = 4;

// The same yyyy-MM-dd text that StoredDate reads back, so dates go to the bank and return
// unchanged.
QString dateText(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

// The kept states of each loaded (user, subject), valid for one connection.
struct Kept
{
    // Compared by address with Dm->DB1.get(); a different or missing connection clears every book.
    const TDbConnection* Connection = nullptr;
    // Keyed by (userId, subjectId); each inner hash maps a question id to its state.
    std::map<std::pair<int, int>, QHash<int, State>> Books;
};

Kept& kept()
{
    // A function-local static: one cache for the whole process, created on first use.
    static Kept k;
    return k;
}

// Returns null both for a book never loaded and after a connection change. In the second case it
// also clears all books and records the new connection, so the caller must Load. The pointer stays
// valid until that map entry is erased, because std::map nodes do not move.
QHash<int, State>* keptBook(int userId, int subjectId)
{
    Kept& k = kept();
    if (!Dm || k.Connection != Dm->DB1.get()) {
        k.Books.clear();
        k.Connection = Dm ? Dm->DB1.get() : nullptr;
        return nullptr;
    }
    const auto it = k.Books.find({userId, subjectId});
    return it == k.Books.end() ? nullptr : &it->second;
}

// After this keptBook returns null for the pair, which forces a fresh read on next use.
void dropBook(int userId, int subjectId) { kept().Books.erase({userId, subjectId}); }

// Lets callers write "return fail(...)"; error may be null.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Appends to out without clearing it, and always returns true. Only the ids, stability and
// difficulty are checked for readability. An unreadable or empty due date becomes an invalid Due,
// which means the question has left the book.
bool readStates(TQuery& q, QVector<State>* out)
{
    for (q.First(); !q.Eof(); q.Next()) {
        State s;
        bool ok = true, okNext = true;
        s.QuestionID = q.AsInteger(QStringLiteral("F_QUESTION_ID"), &okNext);
        ok = ok && okNext;
        s.SubjectID = q.AsInteger(QStringLiteral("F_SUBJECT_ID"), &okNext);
        ok = ok && okNext;
        s.Stability = q.AsFloat(QStringLiteral("F_STABILITY"), &okNext);
        ok = ok && okNext;
        s.Difficulty = q.AsFloat(QStringLiteral("F_DIFFICULTY"), &okNext);
        ok = ok && okNext;
        s.LastReview = StoredDate(q.AsString(QStringLiteral("F_LAST_REVIEW")));
        s.Due = StoredDate(q.AsString(QStringLiteral("F_DUE_DATE")));
        s.Reps = q.AsInteger(QStringLiteral("F_REPS"));
        s.Lapses = q.AsInteger(QStringLiteral("F_LAPSES"));
        // A row that cannot be read as a memory state is left out rather
        // than scheduled from made-up numbers.
        if (!ok || !(s.Stability > 0) || !s.LastReview.isValid())
            continue;
        out->append(s);
    }
    return true;
}

bool open(const SqlText::Statement& sql, TQuery& q, QString* error)
{
    if (!Dm)
        return fail(error, QStringLiteral("no database"));
    return Dm->OpenQuery(q, sql, error);
}

bool exec(const SqlText::Statement& sql, QString* error)
{
    if (!Dm)
        return fail(error, QStringLiteral("no database"));
    TQuery q;
    return Dm->ExecQuery(q, sql, error);
}

// The one statement that writes a state: INSERT for a question new to the
// book, else UPDATE with every column (so running it twice changes nothing).
SqlText::Statement writeStatement(int userId, const State& s, bool insert)
{
    using namespace SqlText;
    // A first answer recorded live is always wrong, so it gets Due = today and ReviewInsert. An
    // insert without a due date comes only from Rebuild, when the replayed history ends with the
    // question already out of the book. The Leave statements take no DueDate parameter.
    if (insert && !s.InBook())
        return Build(ReviewInsertLeave, {{u"UserID", userId}, {u"SubjectID", s.SubjectID}, {u"QuestionID", s.QuestionID},
                                         {u"Stability", s.Stability}, {u"Difficulty", s.Difficulty},
                                         {u"LastReview", dateText(s.LastReview)}, {u"Reps", s.Reps}, {u"Lapses", s.Lapses}});
    if (insert)
        return Build(ReviewInsert, {{u"UserID", userId}, {u"SubjectID", s.SubjectID}, {u"QuestionID", s.QuestionID},
                                    {u"Stability", s.Stability}, {u"Difficulty", s.Difficulty},
                                    {u"LastReview", dateText(s.LastReview)}, {u"DueDate", dateText(s.Due)},
                                    {u"Reps", s.Reps}, {u"Lapses", s.Lapses}});
    if (!s.InBook())
        return Build(ReviewUpdateLeave, {{u"Stability", s.Stability}, {u"Difficulty", s.Difficulty},
                                         {u"LastReview", dateText(s.LastReview)}, {u"Reps", s.Reps}, {u"Lapses", s.Lapses},
                                         {u"UserID", userId}, {u"SubjectID", s.SubjectID}, {u"QuestionID", s.QuestionID}});
    return Build(ReviewUpdate, {{u"Stability", s.Stability}, {u"Difficulty", s.Difficulty},
                                {u"LastReview", dateText(s.LastReview)}, {u"DueDate", dateText(s.Due)}, {u"Reps", s.Reps},
                                {u"Lapses", s.Lapses}, {u"UserID", userId}, {u"SubjectID", s.SubjectID},
                                {u"QuestionID", s.QuestionID}});
}

// Splits a multiple-choice answer on '|' and trims each part, dropping parts that end up empty.
// For example, "A| B|" gives {A, B}.
QSet<QString> letters(const QString& answer)
{
    QSet<QString> out;
    for (const QString& part : answer.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        out.insert(part.trimmed());
    out.remove(QString());
    return out;
}

} // namespace

QDate Today() { return Clock::Now().date(); }

// Only the first ten characters are read, so a time after the date is ignored.
QDate StoredDate(const QString& text)
{
    return QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
}

// Good needs the exact answer text. A multiple choice is Hard only when the given letters are a
// non-empty strict subset of the right ones. For example, with right "A|B|C", the answer "A|C" is
// Hard and "A|D" is Again.
std::optional<Fsrs::Grade> GradeOf(int questionType, const QString& userAnswer, const QString& correctAnswer)
{
    if (questionType < 1 || questionType > 3 || questionType == kOfficeQuestion || userAnswer.isEmpty())
        return std::nullopt;
    if (userAnswer == correctAnswer)
        return Fsrs::Grade::Good;
    if (questionType == 2) {
        const QSet<QString> given = letters(userAnswer);
        const QSet<QString> right = letters(correctAnswer);
        if (!given.isEmpty() && given.size() < right.size() && right.contains(given))
            return Fsrs::Grade::Hard;
    }
    return Fsrs::Grade::Again;
}

std::optional<State> Next(const std::optional<State>& before, int questionId, int subjectId, Fsrs::Grade grade, const QDate& today)
{
    // A right answer to a question with no state creates nothing: only a wrong answer starts a
    // state.
    if (!before && grade != Fsrs::Grade::Again)
        return std::nullopt;
    State s;
    s.QuestionID = questionId;
    s.SubjectID = subjectId;
    Fsrs::Memory memory;
    if (!before) {
        memory = Fsrs::Review(false, {}, 0, grade);
    } else {
        // Copying the previous state carries Reps and Lapses forward, so the increments below
        // count across answers.
        s = *before;
        // The elapsed days are clamped at 0 if today is earlier than the last review, and are 0
        // when no last review is known.
        const int elapsed = before->LastReview.isValid() ? std::max<qint64>(0, before->LastReview.daysTo(today)) : 0;
        memory = Fsrs::Review(true, {before->Stability, before->Difficulty}, elapsed, grade);
    }
    s.Stability = memory.Stability;
    s.Difficulty = memory.Difficulty;
    s.LastReview = today;
    // Every graded answer counts as a rep, right or wrong.
    s.Reps += 1;
    if (grade == Fsrs::Grade::Again) {
        // Every wrong answer is a lapse, and a relearning step brings the
        // question back the same day.
        s.Lapses += 1;
        s.Due = today;
    } else if (Fsrs::Retrievability(LeaveDays, s.Stability) >= LeaveRecall - 1e-12) {
        s.Due = QDate();
    } else {
        s.Due = today.addDays(Fsrs::ScheduledDays(s.Stability));
    }
    return s;
}

double Recall(const State& state, const QDate& day)
{
    // With no valid last review the elapsed days are 0.
    const qint64 elapsed = state.LastReview.isValid() ? std::max<qint64>(0, state.LastReview.daysTo(day)) : 0;
    return Fsrs::Retrievability(static_cast<double>(elapsed), state.Stability);
}

void SortDue(QVector<State>* states, const QDate& day, int limit)
{
    // A stable sort on recall, then due date, then question id. Equal keys keep their input order.
    std::stable_sort(states->begin(), states->end(), [&](const State& a, const State& b) {
        const double ra = Recall(a, day), rb = Recall(b, day);
        if (ra != rb)
            return ra < rb;
        if (a.Due != b.Due)
            return a.Due < b.Due;
        return a.QuestionID < b.QuestionID;
    });
    // A negative limit keeps every state; a limit of 0 empties the list.
    if (limit >= 0 && states->size() > limit)
        states->resize(limit);
}

int CountDue(const QVector<State>& states, const QDate& day)
{
    // Questions that have left the book never count, whatever their date.
    return int(std::count_if(states.begin(), states.end(), [&](const State& s) { return s.InBook() && s.Due <= day; }));
}

bool Load(int userId, int subjectId, QString* error)
{
    QVector<State> states;
    if (!States(userId, subjectId, &states, error)) {
        dropBook(userId, subjectId);
        return false;
    }
    // Called for its side effect only: it drops the cached books of an earlier connection before
    // this one is filled.
    keptBook(userId, subjectId); // drops copies of another connection
    QHash<int, State>& book = kept().Books[{userId, subjectId}];
    book.clear();
    for (const State& s : std::as_const(states))
        book.insert(s.QuestionID, s);
    return true;
}

void Forget()
{
    kept().Books.clear();
    kept().Connection = nullptr;
}

bool RecordAnswer(int userId, int questionId, int subjectId, Fsrs::Grade grade, QString* error)
{
    QHash<int, State>* book = keptBook(userId, subjectId);
    if (!book) {
        if (!Load(userId, subjectId, error))
            return false;
        // Cannot be null here: Load has just created this book for the current connection.
        book = keptBook(userId, subjectId);
    }
    std::optional<State> before;
    if (const auto it = book->constFind(questionId); it != book->constEnd())
        before = *it;
    // Graded on today's date from the program's clock.
    const std::optional<State> after = Next(before, questionId, subjectId, grade, Today());
    // A right answer to a question outside the book: nothing to write, and this counts as success.
    if (!after)
        return true;
    if (!exec(writeStatement(userId, *after, !before), error)) {
        // What the bank holds is not known now: read it again next time.
        dropBook(userId, subjectId);
        return false;
    }
    // The cache changes only after the bank accepted the statement, so cache and bank agree.
    book->insert(questionId, *after);
    return true;
}

bool AnswerStored(int userId, int subjectId, int questionId, int questionType, const QString& previousAnswer,
                  const QString& answer, const QString& correctAnswer, QString* error)
{
    // Without this check an unchanged answer stored again would be graded again and add another
    // rep or lapse.
    if (answer == previousAnswer)
        return true;
    const std::optional<Fsrs::Grade> grade = GradeOf(questionType, answer, correctAnswer);
    if (!grade)
        return true;
    return RecordAnswer(userId, questionId, subjectId, *grade, error);
}

bool StoreAnswer(const AnswerStore& a, QString* error, QString* reviewError)
{
    TQuery q;
    if (!Dm)
        return fail(error, QStringLiteral("no database"));
    if (!Dm->ExecQuery(q, SqlText::Build(SqlText::UpdateAnswer, {{u"Score", a.Score}, {u"Status", a.Status}, {u"Mark", a.Mark},
                                                                  {u"Answer", a.Answer}, {u"AnswerID", a.AnswerID}}),
                       error))
        return false;
    // The review runs only for rows stored with Status 1. Its result is deliberately ignored, so a
    // review failure shows only in reviewError.
    if (a.Status == 1)
        AnswerStored(a.UserID, a.SubjectID, a.QuestionID, a.QuestionType, a.PreviousAnswer, a.Answer, a.CorrectAnswer, reviewError);
    return true;
}

bool States(int userId, int subjectId, QVector<State>* states, QString* error)
{
    TQuery q;
    if (!open(SqlText::Build(SqlText::ReviewStates, {{u"UserID", userId}, {u"SubjectID", subjectId}}), q, error))
        return false;
    states->clear();
    // readStates appends, hence the clear first.
    return readStates(q, states);
}

bool DueCount(int userId, int subjectId, int* count, QString* error)
{
    TQuery q;
    if (!open(SqlText::Build(SqlText::ReviewDueCount, {{u"UserID", userId}, {u"SubjectID", subjectId}, {u"Today", dateText(Today())}}), q,
              error))
        return false;
    // With no row the read fails, and the function returns false with "no count".
    q.First();
    bool ok = false;
    *count = q.AsInteger(QStringLiteral("F_DUE_COUNT"), &ok);
    return ok || fail(error, QStringLiteral("no count"));
}

bool DueList(int userId, int subjectId, QVector<State>* states, QString* error)
{
    const QDate today = Today();
    TQuery q;
    if (!open(SqlText::Build(SqlText::ReviewDue, {{u"UserID", userId}, {u"SubjectID", subjectId}, {u"Today", dateText(today)}}), q, error))
        return false;
    states->clear();
    // The SQL already picks the due rows; here they are ordered by recall and cut to PracticeSize.
    readStates(q, states);
    SortDue(states, today, PracticeSize);
    return true;
}

bool NextDue(int userId, int subjectId, QDate* day, QString* error)
{
    TQuery q;
    if (!open(SqlText::Build(SqlText::ReviewNextDue, {{u"UserID", userId}, {u"SubjectID", subjectId}, {u"Today", dateText(Today())}}), q,
              error))
        return false;
    q.First();
    *day = StoredDate(q.AsString(QStringLiteral("F_NEXT_DUE")));
    return true;
}

// Replays each stored answer through Next in the order the query returns them, each on the day its
// exam started. Questions answered right before they were ever wrong never enter the book. The
// cached book is dropped before the rows are cleared, so a failure partway leaves no stale copy
// behind.
bool Rebuild(int userId, int subjectId, QString* error)
{
    TQuery q;
    if (!open(SqlText::Build(SqlText::ReviewHistory, {{u"SubjectID", subjectId}, {u"UserID", userId}}), q, error))
        return false;
    QHash<int, State> book;
    QVector<int> order;
    for (q.First(); !q.Eof(); q.Next()) {
        const QDate day = StoredDate(q.AsString(QStringLiteral("F_START_TIME")));
        const std::optional<Fsrs::Grade> grade = GradeOf(q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID")),
                                                         q.AsString(QStringLiteral("F_USER_ANSWER")), q.AsString(QStringLiteral("F_ANSWER")));
        // Answers with no grade, or with an unreadable start day, are skipped.
        if (!grade || !day.isValid())
            continue;
        const int question = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
        std::optional<State> before;
        if (const auto it = book.constFind(question); it != book.constEnd())
            before = *it;
        if (const std::optional<State> after = Next(before, question, subjectId, *grade, day)) {
            // The order is recorded only on a question's first entry, so rows are inserted in
            // first-seen order, once each.
            if (!before)
                order << question;
            book.insert(question, *after);
        }
    }
    dropBook(userId, subjectId);
    // The old rows are removed first, so every state below is written with an INSERT.
    if (!exec(SqlText::Build(SqlText::ReviewClear, {{u"UserID", userId}, {u"SubjectID", subjectId}}), error))
        return false;
    for (const int question : std::as_const(order)) {
        if (!exec(writeStatement(userId, book.value(question), true), error))
            return false;
    }
    return true;
}

} // namespace ReviewBook
