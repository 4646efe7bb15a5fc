/*
 * Holds the program's data module: the database connection, the session state and helpers for
 * queries, system parameters, downloads and pictures. The global Dm points to the most recently
 * constructed TDm until that one is destroyed. Connect opens the connection and only then sets the
 * session defaults, reading the file base URL and the transfer limits through the same query
 * helpers. StartJournal needs a positive UserID and the connection.
 */
#include "UnDm.h"

#include "AnswerJournal.h"

#include "DbQuery.h"
#include "RemoteFiles.h"
#include "SqlText.h"

#include <QHash>
#include <QImage>
#include <QUuid>

TDm* Dm = nullptr;

TDm::TDm(QObject* owner, std::unique_ptr<TDbConnection> connection) : QObject(owner), DB1(std::move(connection))
{
    Dm = this;
}

TDm::~TDm()
{
    // Clears Dm only if no later TDm took it over.
    if (Dm == this)
        Dm = nullptr;
}

bool TDm::Connect(QString* error)
{
    if (!DB1 || !DB1->Open(error))
        return false;
    // Session fields are reset only once the connection is open, since GetSysParam and
    // readTransferLimits query through it.
    DataModuleCreate();
    return true;
}

void TDm::DataModuleCreate()
{
    SkinIndex = 1;
    LoginOK = false;
    UserID = -1;
    LoginToken.clear();
    SubjectID = -1;
    SubjectName = NoSubjectName();
    FileBaseURL = GetSysParam(1, 0);
    readTransferLimits();
}

void TDm::StartJournal()
{
    // The old journal is dropped first, so with no connection or user there is none.
    Journal.reset();
    if (!DB1 || UserID <= 0)
        return;
    Journal = TAnswerJournal::ForConnection(*DB1, UserID);
    QString error;
    if (Journal && !Journal->Open(&error)) {
        qWarning("answer journal not opened, stores go to the server directly: %s", qPrintable(error));
        // When the journal fails to open it is discarded, leaving Journal null.
        Journal.reset();
    }
}

void TDm::readTransferLimits()
{
    // Without the parameters (or the statement failing) the defaults hold.
    QHash<int, QString> values;
    TQuery q;
    if (OpenQuery(q, SqlText::Build(SqlText::TransferParams, {}))) {
        for (q.First(); !q.Eof(); q.Next())
            values.insert(q.AsInteger(QStringLiteral("F_SPARAM_ID")), q.AsString(QStringLiteral("F_SPARAM_VALUE")));
    }
    // Parameters 3 and 4 set the picture limits and 5 and 6 the file limits; absent ids pass empty
    // strings.
    Http::SetLimits(Http::LimitsFrom(values.value(3), values.value(4), Http::DefaultPictureLimits),
                    Http::LimitsFrom(values.value(5), values.value(6), Http::DefaultFileLimits));
}

void TDm::ChangeSkin(int number)
{
    SkinData.Apply(number);
}

bool TDm::OpenQuery(TQuery& query, const SqlText::Statement& statement, QString* error)
{
    // Without a connection both helpers return false and leave error untouched; OpenQuery requires
    // result rows, ExecQuery expects none.
    return DB1 && DB1->Run(statement, ResultRows::Required, query, error);
}

bool TDm::ExecQuery(TQuery& query, const SqlText::Statement& statement, QString* error)
{
    return DB1 && DB1->Run(statement, ResultRows::None, query, error);
}

bool TDm::OpenQuery(TQuery& query, const QString& sql, QString* error)
{
    return OpenQuery(query, SqlText::Statement::FromText(sql), error);
}

bool TDm::ExecQuery(TQuery& query, const QString& sql, QString* error)
{
    return ExecQuery(query, SqlText::Statement::FromText(sql), error);
}

QString TDm::GetSysParam(int id, int flag)
{
    TQuery q;
    // A failed statement or any row count other than exactly one gives an empty string.
    if (!OpenQuery(q, SqlText::Build(SqlText::SysParam, {{u"ParamID", id}, {u"Flag", flag}})) || q.RecordCount() != 1)
        return QString();
    return q.AsString(QStringLiteral("F_SPARAM_VALUE"));
}

void TDm::SplitText(const QString& text, const QString& separator, QStringList& list)
{
    list.clear();
    if (separator.isEmpty()) {
        list << text;
        return;
    }
    // Splits on every occurrence and keeps empty pieces: "a,,b" by "," gives "a", "", "b", and
    // text without the separator gives one piece.
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        list << text.mid(from, at - from);
        from = at + separator.size();
    }
    list << text.mid(from);
}

void TDm::DownloadFile(const QString& name, const QString& folder, QString* localPath, const QString& copyFolder)
{
    ::DownloadFile(FileBaseURL, name, folder, localPath, copyFolder);
}

static bool LoadPictureFromURL(const QString& baseUrl, QImage* image, const QString& name, PictureKind kind)
{
    QVector<TImageLoad> loads{TImageLoad{name, kind, {}, false}};
    // A zero from FetchPictures means failure and leaves image untouched.
    if (FetchPictures(baseUrl, loads) == 0)
        return false;
    *image = loads.first().Image;
    return true;
}

bool TDm::LoadJpgFromURL(QImage* image, const QString& name)
{
    return LoadPictureFromURL(FileBaseURL, image, name, PictureKind::Jpeg);
}

bool TDm::LoadPngFromURL(QImage* image, const QString& name)
{
    return LoadPictureFromURL(FileBaseURL, image, name, PictureKind::Png);
}

QString NewLoginToken()
{
    // Cutting the braces and removing the hyphens leaves the 32 uppercase hex digits of the UUID.
    QString text = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    text = text.mid(1, text.size() - 2);
    text.remove(QLatin1Char('-'));
    return text;
}
