/*
 * Shared helpers for tests. There are file and picture utilities, and a recorder that answers
 * message and choice boxes through TestHooks. A bank fixture makes a fresh SQLite bank in a
 * temporary program folder and hooks every statement the data module sends. A guard makes a folder
 * read-only even for root, and a catcher takes desktop URL opens. The fixture changes and reads
 * the bank through a separate named QSqlDatabase connection, so neither touches the module's own
 * connection.
 */
#include "TestSupport.h"

#include <QDesktopServices>

#include "Bank.h"
#include "ProgramFolder.h"
#include "TestHooks.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#ifdef Q_OS_LINUX
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

QByteArray TestPicture(const char* format, int width, int height, QColor colour)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // If the format cannot be written, save fails and the returned bytes stay empty.
    img.save(&buffer, format);
    return bytes;
}

QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    // The "<missing>" marker keeps an unreadable file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void WriteBytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

QStringList FilesIn(const QString& folder)
{
    // Hidden files are listed too; only names come back, sorted by name.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

char* toString(const TBox& box)
{
    // This is used by QCOMPARE output, in the form "[Title] Text (warning)".
    const char* icon = box.Icon == TBsDlg::Icon::Warning       ? "warning"
                       : box.Icon == TBsDlg::Icon::Information ? "information"
                       : box.Icon == TBsDlg::Icon::Question    ? "question"
                                                               : "none";
    return QTest::toString(QStringLiteral("[%1] %2 (%3)").arg(box.Title, box.Text, QString::fromLatin1(icon)));
}

TBoxRecorder::TBoxRecorder()
{
    TestHooks::MessageBox.Set([this](const QString& title, const QString& text, TBsDlg::Icon icon) {
        Boxes.append(TBox{title, text, icon});
        // Boxes without a question are answered true; questions take the prepared Answers in
        // order.
        if (icon != TBsDlg::Icon::Question)
            return true;
        // A yes/no box nobody prepared an answer for fails the test and gets "否".
        if (Answers.isEmpty()) {
            QTest::qFail("unexpected yes/no box", __FILE__, __LINE__);
            return false;
        }
        return Answers.takeFirst();
    });
    TestHooks::Choice.Set([this](const QString& title, const QString& text, const QStringList& buttons) {
        // The buttons are joined after the text with "|", and the box is recorded with the
        // Question icon.
        Boxes.append(TBox{title, text + u'|' + buttons.join(u'|'), TBsDlg::Icon::Question});
        if (Choices.isEmpty()) {
            QTest::qFail("unexpected box with buttons", __FILE__, __LINE__);
            // With no prepared choice the last button is taken, so with 3 buttons the index is 2.
            return int(buttons.size()) - 1;
        }
        return Choices.takeFirst();
    });
}

TBoxRecorder::~TBoxRecorder()
{
    // The hooks are cleared first, so a box shown later cannot reach this destroyed recorder.
    TestHooks::MessageBox.Set({});
    TestHooks::Choice.Set({});
    // A box that no test looked at was not expected: it fails the test.
    if (!Boxes.isEmpty() && !QTest::currentTestFailed()) {
        const QByteArray text = QByteArray("unexpected message box ") + toString(Boxes.first());
        QTest::qFail(text.constData(), __FILE__, __LINE__);
    }
}

QVector<TBox> TBoxRecorder::Take()
{
    QVector<TBox> out;
    // Swapping empties Boxes, so the destructor counts these boxes as seen.
    out.swap(Boxes);
    return out;
}

TBankFixture::TBankFixture(const QStringList& statements)
{
    // The program folder is set first, because Folder() and the bank path depend on it.
    SetProgramFolder(m_dir.path());
    const QString bank = Folder() + QStringLiteral("TKDB.db");
    QString error;
    if (!Bank::Create(bank, {}, &error))
        qFatal("cannot create bank: %s", qPrintable(error));
    Module = std::make_unique<TDm>(nullptr, TDbConnection::Embedded(bank));
    Module->DB1->SetStatementHook([this](const QString& sql, QString* err) {
        Statements << sql;
        ++Sent;
        if (OnStatement)
            OnStatement(sql);
        // FailStatementNumber 2 fails the second statement sent after construction; a failure
        // returns false with err set, as a real error would.
        if ((!FailWhenContains.isEmpty() && sql.contains(FailWhenContains)) || Sent == FailStatementNumber) {
            if (err)
                *err = QStringLiteral("simulated failure");
            return false;
        }
        return true;
    });
    // Setup statements go through the direct connection, not the module, so the hook does not see
    // them.
    for (const QString& s : statements)
        Exec(s);
    if (!Module->Connect(&error))
        qFatal("cannot open bank: %s", qPrintable(error));
    // The statements from Connect are dropped, so counts start from the test's first statement.
    Statements.clear();
    Sent = 0;
}

TBankFixture::~TBankFixture()
{
    // The module is closed before the program folder is cleared and before m_dir deletes the
    // folder.
    Module.reset();
    SetProgramFolder(QString());
}

QString TBankFixture::Folder() const { return ProgramFolder(); }

static QSqlDatabase direct(const QString& folder)
{
    const QString name = QStringLiteral("fixture-direct");
    // One named connection is reused; it is reopened when a new fixture's folder differs from the
    // last one.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    if (db.databaseName() != folder + QStringLiteral("TKDB.db")) {
        db.close();
        db.setDatabaseName(folder + QStringLiteral("TKDB.db"));
    }
    if (!db.isOpen())
        db.open();
    return db;
}

void TBankFixture::Exec(const QString& sql)
{
    QSqlQuery q(direct(Folder()));
    if (!q.exec(sql))
        qFatal("fixture statement failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
}

void TBankFixture::ChangeSchema(const QStringList& statements)
{
    for (const QString& s : statements)
        Exec(s);
    Module->DB1->Close();
}

QVector<QStringList> TBankFixture::Rows(const QString& sql)
{
    QSqlQuery q(direct(Folder()));
    if (!q.exec(sql))
        qFatal("fixture query failed: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
    QVector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int c = 0; c < q.record().count(); ++c)
            row << (q.value(c).isNull() ? QStringLiteral("NULL") : VariantText(q.value(c)));
        rows << row;
    }
    return rows;
}

QString TBankFixture::Scalar(const QString& sql)
{
    const auto rows = Rows(sql);
    // Gives an empty string when the query returns no rows or no columns.
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

bool LibraryMapped(const QString& prefix)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The leading "/" anchors the prefix at a path component, so "libfoo" matches
    // "/usr/lib/libfoo.so.1".
    const QByteArray needle = '/' + prefix.toUtf8();
    return maps.readAll().contains(needle);
}

#ifdef Q_OS_LINUX
namespace {
// The capabilities by which root writes where the modes say no.
constexpr quint32 kOverride = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);

// Version 3 of the capability call uses two data structs; these three bits lie in data[0]. Turning
// them on restores only bits that are still permitted.
bool setOverride(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    if (on)
        data[0].effective |= data[0].permitted & kOverride;
    else
        data[0].effective &= ~kOverride;
    return syscall(SYS_capset, &header, data) == 0;
}
} // namespace
#endif

TReadOnlyFolder::TReadOnlyFolder(QString folder) : m_folder(std::move(folder))
{
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
#ifdef Q_OS_LINUX
    // Only root drops them, and m_dropped records the drop, so the destructor restores only what
    // was dropped.
    m_dropped = geteuid() == 0 && setOverride(false);
#endif
}

TReadOnlyFolder::~TReadOnlyFolder()
{
#ifdef Q_OS_LINUX
    if (m_dropped)
        setOverride(true);
#endif
    // The mode is restored as 0755, with owner write back.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                        | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                        | QFileDevice::ExeOther);
}

TUrlCatcher::TUrlCatcher(const QString& scheme) : m_scheme(scheme)
{
    // Qt calls this object's "open" slot for each URL of the scheme.
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

TUrlCatcher::~TUrlCatcher()
{
    QDesktopServices::unsetUrlHandler(m_scheme);
}
