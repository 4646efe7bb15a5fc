#pragma once
// The answer journal of the SQL Server engine: every store of an exam (an
// answer, a mark, a collect, the time used, an Office score) is written first
// to a small SQLite file in the program folder, durable when Append returns,
// and sent to the server afterwards by a worker thread with a connection of
// its own, in the order written, each once. The window never waits on the
// server for a store.
//
// The worker keeps an entry and tries again, with a growing pause, while the
// server cannot be reached or does not answer; an entry the server refuses is
// kept with the server's reason, reported once and never sent again, and the
// next entry goes on. Entries left by an earlier run of the same user (any
// exam) are sent first when the journal opens.
//
// Only statements that may be sent twice are taken: an UPDATE that sets
// literal values or a DELETE as they stand; an INSERT or a procedure only with
// a check, a SELECT that finds a row when the statement has already landed,
// run before every resend.

#include "DbEngine.h"
#include "SqlText.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TDbConnection;
class TJournalWorker;

// An entry the server refused, with its reason.
struct TJournalRefusal
{
    qint64 EntryID = 0;
    int ExamID = 0;
    QString Statement; // the text the server received
    QString Reason;
};

// What the entries still waiting hold for one answer row, folded in their
// order: the window shows these over the server's older row.
struct TPendingAnswer
{
    int AnswerID = 0;
    bool Answered = false; // an answer store waits: Score, Status and Answer
    double Score = 0.0;
    int Status = 0;
    QString Answer;
    bool Marked = false; // a mark waits (an answer store carries one too)
    int Mark = 0;
};

// The status area's text: everything stored, entries still to send, or the
// server out of reach with entries kept here.
QString JournalStatusText(int pending, bool connected);

class TAnswerJournal : public QObject
{
    Q_OBJECT
public:
    // Makes the worker's own connection to the server; called on the worker.
    using EngineFactory = std::function<std::unique_ptr<IDbEngine>()>;

    // The journal file (e.g. ProgramFolder() + "Journal.db") for one user.
    TAnswerJournal(QString file, int userId, EngineFactory engine, QObject* parent = nullptr);
    // The journal of the program folder (Journal.db) for a user of a SQL
    // Server connection, its worker with a connection of its own to the same
    // server; null on the embedded bank, which stores directly. Not opened yet.
    static std::unique_ptr<TAnswerJournal> ForConnection(const TDbConnection& connection, int userId,
                                                         QObject* parent = nullptr);
    static QString DefaultFile();
    // Stops the worker; entries not sent stay in the file for the next start.
    // A worker held by a server that does not answer is left to end by itself.
    ~TAnswerJournal() override;
    TAnswerJournal(const TAnswerJournal&) = delete;
    TAnswerJournal& operator=(const TAnswerJournal&) = delete;

    // Opens (or creates) the file and starts sending what it holds. False with
    // the reason when the file cannot be used.
    bool Open(QString* error);
    bool IsOpen() const { return !m_connection.isEmpty(); }
    QString File() const { return m_file; }
    int UserID() const { return m_userId; }

    // Keeps a store of the exam. It is on disk when this returns true; false
    // with the reason when the file cannot be written or the statement is not
    // one the journal may send (see above). check: for a statement that cannot
    // be sent twice, the SELECT that finds what it stored.
    bool Append(int examId, const SqlText::Statement& statement, QString* error,
                const SqlText::Statement& check = SqlText::Statement());

    // Entries not sent yet, of one exam or (0) of every exam of the user.
    int Pending(int examId = 0) const;
    // Whether the last attempt reached the server (true until one fails).
    bool Connected() const { return m_connected; }
    QString StatusText() const { return JournalStatusText(Pending(), m_connected); }
    // The answer rows of the exam with stores still waiting, by answer id.
    QHash<int, TPendingAnswer> PendingAnswers(int examId) const;
    // Whether the last collect store of the question still waiting collects
    // it (1) or removes it (0); -1 when none waits.
    int PendingCollected(int subjectId, int questionId) const;
    // The last time used of the exam still waiting to be sent, else -1.
    int PendingUsedSeconds(int examId) const;
    // Every refused entry of the user, oldest first (examId 0: of every exam).
    QVector<TJournalRefusal> Refused(int examId = 0) const;
    // The refused entries not reported yet, marked reported: each is shown once.
    QVector<TJournalRefusal> TakeNewRefusals();

    // Sends now instead of after the current pause.
    void Kick();
    // Runs the event loop until no entry of the exam (0: of the user) waits,
    // or until timeoutMs have passed. False on time-out with the entries
    // still waiting in *pending. The window's timers keep running meanwhile.
    bool WaitUntilEmpty(int timeoutMs, int examId = 0, int* pending = nullptr);

    // The first pause after a failed attempt and its bound; each failure in
    // a row doubles it.
    static constexpr int kFirstPauseMs = 500;
    static constexpr int kLongestPauseMs = 30000;
    // How long the destructor waits for the worker to end.
    static constexpr int kStopGraceMs = 2000;

signals:
    // The pending count or the link state changed.
    void StateChanged();
    // An entry was refused: TakeNewRefusals() has it.
    void RefusalsArrived();
    // Every entry of the user has been sent.
    void Drained();

private:
    void onLinkChanged(bool connected);
    void onProgress();

    QString m_file;
    int m_userId;
    EngineFactory m_factory;
    QString m_connection; // the window thread's QSqlDatabase, empty while closed
    bool m_connected = true;
    QThread* m_thread = nullptr;        // ends itself when left behind
    TJournalWorker* m_worker = nullptr; // lives on m_thread
    std::shared_ptr<std::atomic_bool> m_stop;
};

// The statements the journal takes and can read back after a restart.
bool IsJournalStatement(const SqlText::Statement& statement);
