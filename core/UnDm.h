#pragma once
// The data module: the one database connection, the skins and the state that
// every window reads and writes. One instance, Dm, for the whole run.

#include "DbConnection.h"
#include "SqlText.h"
#include "Skins.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QImage;
class TQuery;

inline const QString AppVersion = QStringLiteral("V1.0.0.1");
inline QString NoSubjectName() { return QStringLiteral("未选择科目"); }

class TAnswerJournal;

class TDm : public QObject
{
    Q_OBJECT
public:
    // Takes the connection; Connect() opens it and runs DataModuleCreate.
    TDm(QObject* owner, std::unique_ptr<TDbConnection> connection);
    ~TDm() override;

    // Opens DB1, then sets the state fields. False with the connection's failure text.
    bool Connect(QString* error);
    void DataModuleCreate();

    void ChangeSkin(int number);

    // A statement of the program (SqlText::Build). OpenQuery wants its result
    // set; ExecQuery runs it for its effect.
    bool OpenQuery(TQuery& query, const SqlText::Statement& statement, QString* error = nullptr);
    bool ExecQuery(TQuery& query, const SqlText::Statement& statement, QString* error = nullptr);
    // A statement typed as text (tools, tests).
    bool OpenQuery(TQuery& query, const QString& sql, QString* error = nullptr);
    bool ExecQuery(TQuery& query, const QString& sql, QString* error = nullptr);
    QString GetSysParam(int id, int flag);
    static void SplitText(const QString& text, const QString& separator, QStringList& list);

    // Remote files under FileBaseURL.
    void DownloadFile(const QString& name, const QString& folder, QString* localPath, const QString& copyFolder);
    // The picture named, decoded as its kind; false (image untouched) when the
    // transfer or the decode fails.
    bool LoadJpgFromURL(QImage* image, const QString& name);
    bool LoadPngFromURL(QImage* image, const QString& name);

    TSkinData SkinData;
    std::unique_ptr<TDbConnection> DB1;
    // On SQL Server, after a login: the exam's stores go through this local
    // journal (null on the embedded bank, which is local already).
    std::unique_ptr<TAnswerJournal> Journal;
    // Opens the logged-in user's journal where the engine needs one; a journal
    // that cannot open leaves the stores direct (logged).
    void StartJournal();

    bool LoginOK = false;
    int UserID = -1;
    QString UserTelNo;
    QString LoginToken;
    QString PrefillTelNo;
    QString PrefillPwd;
    int SubjectID = -1;
    QString SubjectName = NoSubjectName();
    int SkinIndex = 1;
    QString FileBaseURL;

private:
    // The transfer limits of T_SYS_PARAM (3–6), else the defaults.
    void readTransferLimits();
};

// The single instance (null until the entry sequence or a test creates it).
extern TDm* Dm;

// 32 upper-case hex digits from a fresh GUID.
QString NewLoginToken();
