/*
 * Keeps each store of an exam in a local SQLite file first and sends it to the server later. On
 * the window thread, TAnswerJournal writes a row per statement: the template's text, its values as
 * JSON, and an optional check statement. It also reads waiting rows back so the window can show
 * stores the server has not had yet, and it hands out refusals. TJournalWorker is moved onto its
 * own QThread with its own connection to the same file; it takes the user's oldest waiting row,
 * sends it through an engine made by the factory, and deletes the row or marks it refused. After a
 * failure it waits, doubling the pause each time. The two sides share only the file (WAL mode), a
 * shared stop flag and queued signals, and Open must come first: every query answers empty, zero
 * or false while the journal is closed.
 */
#include "AnswerJournal.h"

#include "DbConnection.h"
#include "DbQuery.h"
#include "OdbcConnection.h"
#include "ProgramFolder.h"

#include <QAtomicInt>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Numbers the QSqlDatabase connection names ("journal-N", "journal-send-N"), so that every journal
// and every worker gets a name of its own; only uniqueness matters, hence the relaxed increment.
QAtomicInt g_serial;

// The stores of an exam: what the journal sends, and the checks of those
// that cannot be sent twice. A template is kept in the file as its text and
// found here again when read back.
const char16_t* const kTemplates[] = {
    SqlText::UpdateAnswer,   SqlText::UpdateMark,    SqlText::UpdateOfficeAnswer, SqlText::StoreUsedSeconds,
    SqlText::StorePosition,  SqlText::StoreExamMode, SqlText::CollectInsert,      SqlText::CollectDelete,
    SqlText::CollectTest,
};

// Returns the pointer held in kTemplates rather than a copy, so callers can compare templates by
// address (t == SqlText::UpdateAnswer). Text outside the list gives null, and readBack then turns
// the row into an invalid statement.
const char16_t* knownTemplate(const QString& text)
{
    for (const char16_t* t : kTemplates) {
        if (text == QStringView(t))
            return t;
    }
    return nullptr;
}

// Values keep their type: {"i": 3}, {"n": 1.5}, {"s": "text"}.
QString valuesText(const SqlText::Statement& st)
{
    // Example: values 3, 1.5 and "a" become [{"i":3},{"n":1.5},{"s":"a"}]. JSON has only one
    // number type, so the key is what keeps integer and floating values apart when they are read
    // back.
    QJsonArray array;
    for (const SqlText::Value& v : st.Values()) {
        switch (v.kind()) {
        case SqlText::Value::Kind::Integer:
            array.append(QJsonObject{{QStringLiteral("i"), v.Integer()}});
            break;
        case SqlText::Value::Kind::Number:
            array.append(QJsonObject{{QStringLiteral("n"), v.Number()}});
            break;
        case SqlText::Value::Kind::String:
            array.append(QJsonObject{{QStringLiteral("s"), v.Text()}});
            break;
        }
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The statement kept as its template's text and its values; invalid when
// either cannot be read back.
SqlText::Statement readBack(const QString& templateText, const QString& values)
{
    const char16_t* tmpl = knownTemplate(templateText);
    if (!tmpl)
        return SqlText::Statement();
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(values.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isArray())
        return SqlText::Statement();
    std::vector<SqlText::Value> list;
    // Each element must be an object with exactly one key. Any other shape makes the whole
    // statement invalid rather than rebuilding part of it with values in the wrong slots.
    for (const QJsonValue& item : doc.array()) {
        const QJsonObject o = item.toObject();
        if (o.size() != 1)
            return SqlText::Statement();
        const QString key = o.begin().key();
        const QJsonValue v = o.begin().value();
        if (key == QLatin1String("i") && v.isDouble())
            list.emplace_back(v.toInt());
        else if (key == QLatin1String("n") && v.isDouble())
            list.emplace_back(v.toDouble());
        else if (key == QLatin1String("s") && v.isString())
            list.emplace_back(v.toString());
        else
            return SqlText::Statement();
    }
    // The values go back in the order they were written, the same order valuesText took them from
    // Values().
    return SqlText::BuildInOrder(tmpl, list);
}

QString sqlError(const QSqlError& e)
{
    // Prefers the driver's own message and falls back to Qt's text; when both are blank, the fixed
    // "未知错误" is returned so the reason is never empty.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return text.trimmed().isEmpty() ? QStringLiteral("未知错误") : text.trimmed();
}

// Lets a caller set the optional reason and return false in one statement; a null error pointer is
// allowed.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Opens a connection of this thread to the journal file, durable at every
// commit, and makes its table.
bool openFile(const QString& name, const QString& file, QString* error)
{
    // Each thread adds its own named connection because a QSqlDatabase connection may only be used
    // in the thread that created it.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(file);
    // A writer of the other thread holds the file for a few milliseconds at most.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(error, QStringLiteral("本机答案记录无法打开：") + sqlError(db.lastError()));
    QSqlQuery q(db);
    // WAL lets the window read while the worker writes, and synchronous=FULL makes each commit
    // reach the disk before exec returns. F_STATE is 0 for waiting and 2 for refused; F_TRIES
    // counts send attempts; F_REPORTED marks refusals already handed out.
    const QString statements[] = {
        QStringLiteral("PRAGMA journal_mode=WAL"),
        QStringLiteral("PRAGMA synchronous=FULL"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS T_JOURNAL(F_ENTRY_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
                       "F_USER_ID INTEGER NOT NULL,F_EXAM_ID INTEGER NOT NULL,F_TEMPLATE TEXT NOT NULL,"
                       "F_VALUES TEXT NOT NULL,F_CHECK_TEMPLATE TEXT,F_CHECK_VALUES TEXT,"
                       "F_STATE INTEGER NOT NULL DEFAULT 0,F_TRIES INTEGER NOT NULL DEFAULT 0,"
                       "F_REASON TEXT,F_REPORTED INTEGER NOT NULL DEFAULT 0,F_WRITTEN TEXT NOT NULL)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS IX_JOURNAL_USER ON T_JOURNAL(F_USER_ID,F_STATE,F_ENTRY_ID)"),
    };
    for (const QString& s : statements) {
        if (!q.exec(s))
            return fail(error, QStringLiteral("本机答案记录无法打开：") + sqlError(q.lastError()));
    }
    return true;
}

// The inner scope destroys the QSqlDatabase handle before removeDatabase; otherwise Qt would
// report the connection as still in use.
void closeFile(const QString& name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// Values stored in F_STATE. A sent entry is deleted instead of getting a state of its own, and the
// SQL text elsewhere writes these as the literals 0 and 2.
enum : int { Waiting = 0, RefusedState = 2 };

} // namespace

// Example: pending 3 with the link up gives "3 条答案待同步"; pending 0 gives "已保存" whatever the link
// state.
QString JournalStatusText(int pending, bool connected)
{
    if (pending <= 0)
        return QStringLiteral("已保存");
    if (!connected)
        return QStringLiteral("服务器连接中断，答案已保存在本机");
    return QStringLiteral("%1 条答案待同步").arg(pending);
}

bool IsJournalStatement(const SqlText::Statement& statement)
{
    // A statement qualifies only when its template is one of kTemplates, so that readBack can
    // rebuild it from the file after a restart.
    return statement.IsValid() && statement.Template() && knownTemplate(QString::fromUtf16(statement.Template()));
}

// Sends the user's entries in order on its own thread and connection.
class TJournalWorker : public QObject
{
    Q_OBJECT
public:
    // Only copies the settings: the constructor runs on the window thread before moveToThread, so
    // nothing that belongs to a thread is made here.
    TJournalWorker(QString file, int userId, TAnswerJournal::EngineFactory factory, std::shared_ptr<std::atomic_bool> stop)
        : m_file(std::move(file)), m_userId(userId), m_factory(std::move(factory)), m_stop(std::move(stop)),
          m_name(QStringLiteral("journal-send-%1").arg(g_serial.fetchAndAddRelaxed(1)))
    {
    }
    // Runs on the worker's thread through deleteLater at the thread's end. The engine is released
    // before the file connection is closed.
    ~TJournalWorker() override
    {
        m_engine.reset();
        if (m_opened)
            closeFile(m_name);
    }

    // On the worker's thread: the connections, then what the file holds.
    void Start()
    {
        // The timer is created here, after the move, so that it belongs to the worker's thread;
        // parented to this, it is deleted along with the worker.
        m_pause = new QTimer(this);
        m_pause->setSingleShot(true);
        connect(m_pause, &QTimer::timeout, this, &TJournalWorker::SendAll);
        // The factory is called here so that the server connection is made, and used, on the
        // worker's thread only.
        if (m_factory)
            m_engine = m_factory();
        SendAll();
    }
    // Something was written: sent at once unless a pause runs.
    void Wake()
    {
        // A Wake that arrives during a pause does nothing: the new entry waits for the timer,
        // unless Kick cuts the pause short.
        if (!m_pause->isActive())
            SendAll();
    }
    void Kick()
    {
        // Resetting the count makes the next failure's pause start again at kFirstPauseMs.
        m_failures = 0;
        m_pause->stop();
        SendAll();
    }

signals:
    void LinkChanged(bool connected);
    void Progressed();
    void Refused();

private:
    struct Entry
    {
        qint64 ID = 0;
        SqlText::Statement Statement;
        SqlText::Statement Check;
        bool Readable = true;
        int Tries = 0;
    };
    enum class Outcome { Sent, Refused, Link };

    // Sends entries until the stop flag is set, nothing waits, or a failure schedules a retry. The
    // file is opened lazily, and a file failure pauses without marking the link as down.
    void SendAll()
    {
        if (!m_opened) {
            QString ignored;
            m_opened = openFile(m_name, m_file, &ignored);
            if (!m_opened) {
                // Removes the half-added connection so that the next addDatabase under the same
                // name does not clash with it.
                closeFile(m_name);
                return pauseAfterFailure(false);
            }
        }
        // The flag is checked only between entries: a send already under way is not interrupted.
        while (!m_stop->load()) {
            Entry e;
            bool any = false;
            if (!next(&e, &any))
                return pauseAfterFailure(false);
            if (!any)
                return;
            QString reason;
            switch (send(e, &reason)) {
            // The window hears of the link before it can see the entry gone.
            case Outcome::Sent:
                setLink(true);
                m_failures = 0;
                if (!finish(e.ID, Waiting, QString()))
                    return pauseAfterFailure(false);
                emit Progressed();
                break;
            case Outcome::Refused:
                setLink(true);
                // The refused entry is set aside with its reason and the loop goes on, so one
                // refusal does not hold back the entries after it.
                if (!finish(e.ID, RefusedState, reason))
                    return pauseAfterFailure(false);
                emit Refused();
                emit Progressed();
                break;
            case Outcome::Link:
                // The entry stays waiting with its try already counted, so the next attempt runs
                // the check first.
                if (m_engine)
                    m_engine->Close(); // a link that timed out is not trusted again
                return pauseAfterFailure(true);
            }
        }
    }

    // Returns false when the query fails, and true with *any false when nothing waits. The check
    // is read only when its template column is not NULL, and an unreadable check makes the whole
    // entry unreadable.
    bool next(Entry* e, bool* any)
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(QStringLiteral("SELECT F_ENTRY_ID,F_TEMPLATE,F_VALUES,F_CHECK_TEMPLATE,F_CHECK_VALUES,F_TRIES FROM T_JOURNAL "
                                 "WHERE F_USER_ID=? AND F_STATE=0 ORDER BY F_ENTRY_ID LIMIT 1"));
        q.addBindValue(m_userId);
        if (!q.exec())
            return false;
        *any = q.next();
        if (!*any)
            return true;
        e->ID = q.value(0).toLongLong();
        e->Statement = readBack(q.value(1).toString(), q.value(2).toString());
        e->Readable = e->Statement.IsValid();
        if (!q.value(3).isNull()) {
            e->Check = readBack(q.value(3).toString(), q.value(4).toString());
            e->Readable = e->Readable && e->Check.IsValid();
        }
        e->Tries = q.value(5).toInt();
        return true;
    }

    Outcome send(const Entry& e, QString* reason)
    {
        // An unreadable row counts as refused; if it were treated as a link failure it would be
        // retried without end.
        if (!e.Readable) {
            *reason = QStringLiteral("本机记录无法读取");
            return Outcome::Refused;
        }
        // No engine (the factory gave null) counts as a link failure, so the entry is retried
        // after a pause.
        if (!m_engine) {
            *reason = QStringLiteral("没有服务器连接");
            return Outcome::Link;
        }
        TQuery q;
        // An earlier try may have landed before its answer was lost: a
        // statement that cannot run twice is checked first.
        if (e.Tries > 0 && e.Check.IsValid()) {
            // The check runs only from the second attempt on. If it fails, the engine's
            // LastFailureWasLink decides whether the entry waits or is refused.
            if (!m_engine->Run(e.Check, ResultRows::Required, q, reason))
                return m_engine->LastFailureWasLink() ? Outcome::Link : Outcome::Refused;
            // A row found means the earlier try landed. Example: Tries 1 and CollectTest finds the
            // row, so the entry is deleted without inserting it a second time.
            if (q.RecordCount() > 0)
                return Outcome::Sent;
        }
        // Counted before it goes out, so that a kill during the send still
        // has the check made at the next start.
        {
            QSqlQuery u(QSqlDatabase::database(m_name));
            u.prepare(QStringLiteral("UPDATE T_JOURNAL SET F_TRIES=F_TRIES+1 WHERE F_ENTRY_ID=?"));
            u.addBindValue(e.ID);
            // If the count cannot be written, the entry waits rather than being refused, and it is
            // retried after the pause.
            if (!u.exec()) {
                *reason = sqlError(u.lastError());
                return Outcome::Link;
            }
        }
        if (m_engine->Run(e.Statement, ResultRows::None, q, reason))
            return Outcome::Sent;
        return m_engine->LastFailureWasLink() ? Outcome::Link : Outcome::Refused;
    }

    // A sent entry leaves the file; a refused one stays with its reason.
    bool finish(qint64 id, int state, const QString& reason)
    {
        // Returns false on an SQL failure; SendAll then pauses, and next() hands back the same row
        // afterwards.
        QSqlQuery q(QSqlDatabase::database(m_name));
        if (state == Waiting) {
            q.prepare(QStringLiteral("DELETE FROM T_JOURNAL WHERE F_ENTRY_ID=?"));
            q.addBindValue(id);
        } else {
            q.prepare(QStringLiteral("UPDATE T_JOURNAL SET F_STATE=?,F_REASON=? WHERE F_ENTRY_ID=?"));
            q.addBindValue(state);
            q.addBindValue(reason);
            q.addBindValue(id);
        }
        return q.exec();
    }

    // Emits only on a real change. Starting at true, the first successful send emits nothing.
    void setLink(bool connected)
    {
        if (connected == m_connected)
            return;
        m_connected = connected;
        emit LinkChanged(connected);
    }

    void pauseAfterFailure(bool link)
    {
        if (link)
            setLink(false);
        // Example: failures 0, 1 and 2 give pauses of 500, 1000 and 2000 ms, and from the seventh
        // failure on the pause is capped at 30000. Capping the shift at 16 keeps the shifted value
        // small enough for a qint64.
        const int doublings = std::min(m_failures, 16);
        ++m_failures;
        const qint64 pause = std::min<qint64>(qint64(TAnswerJournal::kFirstPauseMs) << doublings, TAnswerJournal::kLongestPauseMs);
        // No pause is started once the stop flag is set, so a stopping worker stays idle until its
        // thread quits.
        if (!m_stop->load())
            m_pause->start(int(pause));
    }

    QString m_file;
    int m_userId;
    TAnswerJournal::EngineFactory m_factory;
    std::shared_ptr<std::atomic_bool> m_stop;
    QString m_name;
    bool m_opened = false;
    std::unique_ptr<IDbEngine> m_engine;
    QTimer* m_pause = nullptr;
    int m_failures = 0;
    bool m_connected = true;
};

// Opens nothing: Open must be called before the journal can be used.
TAnswerJournal::TAnswerJournal(QString file, int userId, EngineFactory engine, QObject* parent)
    : QObject(parent), m_file(std::move(file)), m_userId(userId), m_factory(std::move(engine)),
      m_stop(std::make_shared<std::atomic_bool>(false))
{
}

std::unique_ptr<TAnswerJournal> TAnswerJournal::ForConnection(const TDbConnection& connection, int userId, QObject* parent)
{
    // A connection with no server engine maker gives no journal, and the caller stores directly
    // instead.
    EngineFactory make = connection.ServerEngineMaker();
    if (!make)
        return nullptr;
    return std::make_unique<TAnswerJournal>(DefaultFile(), userId, std::move(make), parent);
}

QString TAnswerJournal::DefaultFile()
{
    return ProgramFolder() + QStringLiteral("Journal.db");
}

TAnswerJournal::~TAnswerJournal()
{
    // Setting the flag first makes the worker leave its loop after the current entry and start no
    // new pause. quit takes effect only once the worker is back in its event loop.
    m_stop->store(true);
    if (m_thread) {
        m_thread->quit();
        if (m_thread->wait(kStopGraceMs)) {
            delete m_thread; // the worker went with its thread's end
        } else {
            // A statement to a server that does not answer: the thread ends
            // at its time-out and takes its worker and itself along. What it
            // was sending stays in the file and is sent (or checked) next time.
            disconnect(m_worker, nullptr, this, nullptr);
            connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
            // Covers a thread that ended between the failed wait and the connect: its finished
            // signal has already fired, and deleteLater would never run.
            if (m_thread->isFinished())
                delete m_thread;
        }
    }
    // The window thread's own connection is closed last, after the worker has been stopped or let
    // go.
    if (!m_connection.isEmpty())
        closeFile(m_connection);
}

bool TAnswerJournal::Open(QString* error)
{
    // Calling Open a second time does nothing and reports success.
    if (IsOpen())
        return true;
    const QString name = QStringLiteral("journal-%1").arg(g_serial.fetchAndAddRelaxed(1));
    // Opening on the window thread first creates the file and its table before the worker starts,
    // and reports the reason synchronously.
    if (!openFile(name, m_file, error)) {
        closeFile(name);
        return false;
    }
    m_connection = name;
    m_thread = new QThread; // deleted in the destructor, or by itself when left behind
    m_thread->setObjectName(QStringLiteral("answer journal"));
    // The shared stop flag lives on in the worker even when the journal is destroyed and the
    // thread is left behind.
    m_worker = new TJournalWorker(m_file, m_userId, m_factory, m_stop); // deleted when its thread ends
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(m_worker, &TJournalWorker::LinkChanged, this, &TAnswerJournal::onLinkChanged);
    connect(m_worker, &TJournalWorker::Progressed, this, &TAnswerJournal::onProgress);
    connect(m_worker, &TJournalWorker::Refused, this, &TAnswerJournal::RefusalsArrived);
    m_thread->start();
    // Queued, so Start runs on the worker's thread once that thread's event loop is running.
    QMetaObject::invokeMethod(m_worker, &TJournalWorker::Start, Qt::QueuedConnection);
    QSqlQuery unreported(QSqlDatabase::database(m_connection));
    unreported.prepare(QStringLiteral("SELECT COUNT(*) FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=2 AND F_REPORTED=0"));
    unreported.addBindValue(m_userId);
    if (unreported.exec() && unreported.next() && unreported.value(0).toInt() > 0) {
        // Refusals of an earlier run that were never shown.
        QTimer::singleShot(0, this, [this] {
            if (IsOpen())
                emit RefusalsArrived();
        });
    }
    return true;
}

bool TAnswerJournal::Append(int examId, const SqlText::Statement& statement, QString* error, const SqlText::Statement& check)
{
    if (!IsOpen())
        return fail(error, QStringLiteral("本机答案记录未打开"));
    if (!IsJournalStatement(statement))
        return fail(error, QStringLiteral("该语句不能记入本机答案记录"));
    // The repeatability test is made on the SQL Server text of the statement.
    const bool repeatable = IsRepeatableStatement(statement.Text(DbEngine::SqlServer));
    if (check.IsValid() && !IsJournalStatement(check))
        return fail(error, QStringLiteral("该检查语句不能记入本机答案记录"));
    if (!repeatable && !check.IsValid())
        return fail(error, QStringLiteral("不能重发的语句需要检查语句"));
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("INSERT INTO T_JOURNAL(F_USER_ID,F_EXAM_ID,F_TEMPLATE,F_VALUES,F_CHECK_TEMPLATE,F_CHECK_VALUES,F_WRITTEN) "
                             "VALUES(?,?,?,?,?,?,?)"));
    q.addBindValue(m_userId);
    q.addBindValue(examId);
    q.addBindValue(QString::fromUtf16(statement.Template()));
    q.addBindValue(valuesText(statement));
    // A QString-typed null QVariant writes SQL NULL, which next() reads as "no check".
    q.addBindValue(check.IsValid() ? QVariant(QString::fromUtf16(check.Template())) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(check.IsValid() ? QVariant(valuesText(check)) : QVariant(QMetaType(QMetaType::QString)));
    q.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    if (!q.exec())
        return fail(error, QStringLiteral("本机答案记录无法写入：") + sqlError(q.lastError()));
    // The row is committed before the worker is woken, so the worker's next() can already see it.
    // StateChanged lets the window refresh its pending count.
    QMetaObject::invokeMethod(m_worker, &TJournalWorker::Wake, Qt::QueuedConnection);
    emit StateChanged();
    return true;
}

int TAnswerJournal::Pending(int examId) const
{
    if (!IsOpen())
        return 0;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    // examId 0 counts the waiting entries of every exam; a failed query counts as 0.
    q.prepare(examId ? QStringLiteral("SELECT COUNT(*) FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=0 AND F_EXAM_ID=?")
                     : QStringLiteral("SELECT COUNT(*) FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=0"));
    q.addBindValue(m_userId);
    if (examId)
        q.addBindValue(examId);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

namespace {

double numberOf(const SqlText::Value& v)
{
    // Reads a score that may have been stored either as an integer or as a floating value.
    return v.kind() == SqlText::Value::Kind::Integer ? double(v.Integer()) : v.Number();
}

// The waiting statements of a user's exam (0: of every exam), oldest first.
QVector<SqlText::Statement> waiting(const QString& connection, int userId, int examId)
{
    QVector<SqlText::Statement> out;
    QSqlQuery q(QSqlDatabase::database(connection));
    // Binding examId twice lets one prepared statement serve both cases: 0 matches every exam.
    // Rows that cannot be read back are left out.
    q.prepare(QStringLiteral("SELECT F_TEMPLATE,F_VALUES FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=0 AND (?=0 OR F_EXAM_ID=?) "
                             "ORDER BY F_ENTRY_ID"));
    q.addBindValue(userId);
    q.addBindValue(examId);
    q.addBindValue(examId);
    if (!q.exec())
        return out;
    while (q.next()) {
        const SqlText::Statement st = readBack(q.value(0).toString(), q.value(1).toString());
        if (st.IsValid())
            out << st;
    }
    return out;
}

} // namespace

QHash<int, TPendingAnswer> TAnswerJournal::PendingAnswers(int examId) const
{
    QHash<int, TPendingAnswer> out;
    if (!IsOpen())
        return out;
    // Statements are folded oldest first, so a later store overwrites the fields of an earlier one
    // for the same answer id.
    for (const SqlText::Statement& st : waiting(m_connection, m_userId, examId)) {
        const std::vector<SqlText::Value>& v = st.Values();
        const char16_t* t = st.Template();
        // Values stand in their slots' order (SqlText.h).
        if (t == SqlText::UpdateAnswer || t == SqlText::UpdateOfficeAnswer) {
            // The last value is the answer id; an answer store sets Score, Status, Mark and Answer
            // from values 0 to 3. Example: UpdateAnswer followed by UpdateMark with 1 leaves
            // Answered set and Mark 1.
            TPendingAnswer& a = out[v.back().Integer()];
            a.AnswerID = v.back().Integer();
            a.Answered = true;
            a.Score = numberOf(v.at(0));
            a.Status = v.at(1).Integer();
            a.Marked = true;
            a.Mark = v.at(2).Integer();
            a.Answer = v.at(3).Text();
        } else if (t == SqlText::UpdateMark) {
            TPendingAnswer& a = out[v.back().Integer()];
            a.AnswerID = v.back().Integer();
            a.Marked = true;
            a.Mark = v.at(0).Integer();
        }
    }
    return out;
}

int TAnswerJournal::PendingCollected(int subjectId, int questionId) const
{
    int collected = -1;
    if (!IsOpen())
        return collected;
    // Collects are searched across every exam (0). Example: an insert followed by a delete of the
    // same question gives 0.
    for (const SqlText::Statement& st : waiting(m_connection, m_userId, 0)) {
        const char16_t* t = st.Template();
        if (t != SqlText::CollectInsert && t != SqlText::CollectDelete)
            continue;
        // SubjectID, QuestionID, UserID.
        const std::vector<SqlText::Value>& v = st.Values();
        if (v.at(0).Integer() == subjectId && v.at(1).Integer() == questionId && v.at(2).Integer() == m_userId)
            collected = t == SqlText::CollectInsert ? 1 : 0;
    }
    return collected;
}

int TAnswerJournal::PendingUsedSeconds(int examId) const
{
    int seconds = -1;
    if (!IsOpen())
        return seconds;
    for (const SqlText::Statement& st : waiting(m_connection, m_userId, examId)) {
        // The last waiting store wins; its first value is the seconds and its last value is the
        // exam id.
        if (st.Template() == SqlText::StoreUsedSeconds && st.Values().back().Integer() == examId)
            seconds = st.Values().front().Integer();
    }
    return seconds;
}

QVector<TJournalRefusal> TAnswerJournal::Refused(int examId) const
{
    QVector<TJournalRefusal> out;
    if (!IsOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT F_ENTRY_ID,F_EXAM_ID,F_TEMPLATE,F_VALUES,F_REASON FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=2 "
                             "AND (?=0 OR F_EXAM_ID=?) ORDER BY F_ENTRY_ID"));
    q.addBindValue(m_userId);
    q.addBindValue(examId);
    q.addBindValue(examId);
    if (!q.exec())
        return out;
    while (q.next()) {
        const SqlText::Statement st = readBack(q.value(2).toString(), q.value(3).toString());
        // The statement is shown as SQL Server text; when it cannot be rebuilt, the raw template
        // column is shown instead.
        out.append(TJournalRefusal{q.value(0).toLongLong(), q.value(1).toInt(),
                                   st.IsValid() ? st.Text(DbEngine::SqlServer) : q.value(2).toString(), q.value(4).toString()});
    }
    return out;
}

QVector<TJournalRefusal> TAnswerJournal::TakeNewRefusals()
{
    QVector<TJournalRefusal> out;
    if (!IsOpen())
        return out;
    QSqlQuery q(QSqlDatabase::database(m_connection));
    q.prepare(QStringLiteral("SELECT F_ENTRY_ID FROM T_JOURNAL WHERE F_USER_ID=? AND F_STATE=2 AND F_REPORTED=0"));
    q.addBindValue(m_userId);
    if (!q.exec())
        return out;
    // Unreported ids are gathered first and then matched against the full list of refusals, so
    // that each can be marked one by one.
    QVector<qint64> fresh;
    while (q.next())
        fresh << q.value(0).toLongLong();
    for (const TJournalRefusal& r : Refused()) {
        if (!fresh.contains(r.EntryID))
            continue;
        QSqlQuery mark(QSqlDatabase::database(m_connection));
        mark.prepare(QStringLiteral("UPDATE T_JOURNAL SET F_REPORTED=1 WHERE F_ENTRY_ID=?"));
        mark.addBindValue(r.EntryID);
        // Only entries whose mark succeeded are returned; one whose update failed is offered again
        // on the next call.
        if (mark.exec())
            out << r;
    }
    return out;
}

void TAnswerJournal::Kick()
{
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, &TJournalWorker::Kick, Qt::QueuedConnection);
}

// Returns at once when nothing waits or the journal is closed, because Pending gives 0 then.
// Otherwise it runs a nested event loop that quits on the deadline or on a StateChanged that finds
// the count at zero.
bool TAnswerJournal::WaitUntilEmpty(int timeoutMs, int examId, int* pending)
{
    int left = Pending(examId);
    if (left > 0 && IsOpen()) {
        Kick();
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &TAnswerJournal::StateChanged, &loop, [&] {
            if (Pending(examId) == 0)
                loop.quit();
        });
        // A negative timeout is raised to 0, so the loop ends at the next timer event.
        deadline.start(std::max(timeoutMs, 0));
        loop.exec();
        left = Pending(examId);
    }
    if (pending)
        *pending = left;
    return left == 0;
}

void TAnswerJournal::onLinkChanged(bool connected)
{
    // Forwards the worker's link state only when it differs from the one held here.
    if (m_connected == connected)
        return;
    m_connected = connected;
    emit StateChanged();
}

void TAnswerJournal::onProgress()
{
    emit StateChanged();
    // Drained fires only when no entry of any exam is waiting; refused entries are not counted.
    if (Pending() == 0)
        emit Drained();
}

#include "AnswerJournal.moc"
