#pragma once
// One exam as the exam window works it, without widgets: the exam and its
// paper, the answer sheet, the question on screen, the clock's seconds, and
// every store, submission and review. The window reads its controls into
// these calls and shows what they return; each call returns false with the
// reason when the bank refused it, and the sheet then keeps what the bank holds.

#include "AnswerSheet.h"
#include "ExamResult.h"
#include "ExamStore.h"
#include "OfficeQuestion.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>

class TExamSession
{
public:
    // A new exam of the paper for the logged-in user, its sheet read. False
    // when the exam could not be created or its sheet not read. examMode: a
    // mock exam under exam conditions, kept with the exam.
    bool Start(int paperId, QString* error, bool examMode = false);
    // An exam that exists already, as stored: its sheet and the seconds used.
    // False (and an empty sheet) when it is not the logged-in user's.
    bool Open(int examId, QString* error);
    bool ReadPaperHeader(TPaperHeader* header, QString* error) const;
    // The sheet item an opened exam was left on, or -1 when none was stored.
    int ResumeIndex() const { return m_resumeIndex; }
    // The item an opened exam shows first: where it was left, else the first
    // question not answered, else the first; -1 for an empty sheet.
    int OpeningIndex() const;

    int ExamID() const { return m_examId; }
    int PaperID() const { return m_paperId; }
    TAnswerSheet& Sheet() { return m_sheet; }
    const TAnswerSheet& Sheet() const { return m_sheet; }
    // The question on screen (AnswerID 0 before the first one loads).
    const TExamQuestion& Question() const { return m_question; }
    bool Collected() const { return m_collected; }
    // A submitted exam: nothing is written any more.
    bool Review() const { return m_review; }
    // Under exam conditions: submitted by itself when time is up, the
    // reference and explanations kept back until then.
    bool ExamMode() const { return m_examMode; }

    // Loads the question of a sheet item; the question on screen stays when
    // its row cannot be read.
    bool LoadQuestion(int index, QString* error);

    // Judges and stores the answer of the choice question on screen with the
    // pending mark. *score receives the points it earned.
    bool SaveChoice(const QString& answer, double* score, QString* error);
    // The ticks of the question on screen as the candidate changes them, kept
    // in a small file beside the bank (not judged or sent before the question
    // is left), so a killed program shows them again.
    bool KeepTicks(const QString& answer, QString* error);
    // Ticks kept for the question on screen that were never stored, else null.
    QString KeptTicks() const;
    // Stores the pending mark of the Office question on screen when it changed,
    // and keeps the candidate folder's files as this attempt's work.
    bool SaveMark(QString* error);
    // Stores the automatic score of the Office question on screen.
    bool SaveOfficeScore(double got, bool answered, QString* error);
    bool SetCollected(bool collected, QString* error);

    // The clock: seconds used before this opening, and the limit (0: none).
    void StartClock(int usedSeconds, int limitSeconds);
    int UsedBefore() const { return m_usedBefore; }
    int LimitSeconds() const { return m_limitSeconds; }
    bool ClockRunning() const { return m_openedAt.isValid(); }
    // Seconds spent on the exam so far, earlier openings included.
    int UsedSeconds() const;
    // The moment the limit is reached; without a limit the clock counts up
    // and this lies the time used in the past.
    QDateTime EndTime() const { return m_endTime; }
    bool StoreUsedSeconds(QString* error);
    // Stores the time used when the last store is at least everySeconds old
    // (on the embedded bank; SQL Server keeps it at the answers' stores and
    // at closing, so a slow server never holds the clock's tick).
    bool KeepUsedSeconds(int everySeconds, QString* error);
    // Stores the question on screen as the one to continue at.
    bool StorePosition(QString* error);
    // On closing (SQL Server): tells the wrong-answer book of the answers it
    // has not heard of yet, waiting a moment for the journal; what it cannot
    // tell is left to a rebuild of the book.
    void TellBookOnClosing();

    // Checks every Office question with check points and stores its score with
    // the rows of the check; a question without points keeps its comparison
    // with the reference files.
    struct OfficeTally
    {
        int Checked = 0;
        double Got = 0.0;
        double Score = 0.0;
        bool StoreFailed = false; // false: what failed was reading the rows or the points
    };
    // run runs the judging of the files (a worker thread in the window;
    // directly when empty); reading the points and storing stay here.
    using Runner = std::function<void(const std::function<void()>&)>;
    // fetch fetches the reference files a question without points is compared
    // with, where they never were (the window with a box; waiting when empty).
    using Fetcher = std::function<void(QVector<TDownload>& downloads)>;
    bool CheckOfficeQuestions(OfficeTally* tally, QString* error, const Runner& run = {}, const Fetcher& fetch = {});
    // On SQL Server: waits (the window's timers running) until the answer
    // journal has sent every store; false with the reason when it cannot yet.
    bool SyncStores(QString* error);
    static constexpr int kSyncWaitMs = 15000;
    // Stores the time used and completes the exam; the result with the Office
    // tally. The exam is in review afterwards.
    bool Submit(const OfficeTally& office, TExamResult* result, QString* error);
    // The check of the Office question on screen as stored at submission, for
    // the review: the rows with their verdicts and points (HasPoints), or the
    // comparison lines, or one line saying that none was stored. False when the
    // question on screen is no Office question or the bank could not be read.
    bool StoredCheck(OfficeQuestion::Outcome* outcome, QString* error) const;
    // Switches to review and reads each row's type and scores for its icon.
    bool EnterReview(QString* error);

private:
    bool readSheet(QString* error);
    void readRows();
    // What a store of the question on screen changed in its kept row.
    void keepRow(const std::function<void(TExamQuestion& row)>& change);
    void keepAnswer(int status, double score, const QString& answer);
    // Tells the wrong-answer book the answers stored since it was told last.
    void tellBook();
    // On SQL Server: the journal has sent everything and the server answered.
    bool serverCaughtUp() const;

    int m_examId = 0;
    int m_paperId = 0;
    int m_resumeIndex = -1;
    TAnswerSheet m_sheet;
    TExamQuestion m_question;
    bool m_collected = false;
    bool m_review = false;
    bool m_examMode = false;
    int m_limitSeconds = 0;
    int m_usedBefore = 0;
    QDateTime m_openedAt;
    QDateTime m_keptAt; // when the time used was last stored
    QDateTime m_endTime;
    // On SQL Server: the exam's rows and the user's collected questions as read
    // at opening and kept up by every store since, by answer id.
    QHash<int, TExamQuestion> m_rows;
    QSet<int> m_collectedIds;
    bool m_collectedKnown = false;
    // Answers the wrong-answer book has not been told of yet.
    struct TBookEntry
    {
        int QuestionID;
        int Type;
        QString Previous, Answer, Correct;
    };
    QVector<TBookEntry> m_bookBacklog;
};
