#pragma once
// Fixtures: a fresh embedded bank in a temporary program folder, a recorder in
// place of the message box, and a way to drive modal windows.

#include "BsDlg.h"
#include "DbQuery.h"
#include "UnDm.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>

#include <functional>
#include <memory>

// A real picture of the given format ("PNG", "JPG") and size.
QByteArray TestPicture(const char* format, int width, int height, QColor colour = Qt::gray);
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray ReadBytes(const QString& path);
// Writes a file whole, creating its folders.
void WriteBytes(const QString& path, const QByteArray& data);
// The file names in a folder, sorted.
QStringList FilesIn(const QString& folder);
// Whether a shared library whose file name starts with prefix is mapped into
// this process (Linux; false elsewhere).
bool LibraryMapped(const QString& prefix);

// A named child control of a window.
template <typename T> T* get(const QObject* parent, const char* name)
{
    return parent->findChild<T*>(QString::fromLatin1(name));
}

struct TBox
{
    QString Title;
    QString Text;
    TBsDlg::Icon Icon;
    bool operator==(const TBox& o) const { return Title == o.Title && Text == o.Text && Icon == o.Icon; }
};
char* toString(const TBox& box);

// Every box a handler shows lands here instead of on screen. Boxes that the
// test did not take when the recorder goes fail the test. A yes/no box takes
// the next of Answers (true: "是").
class TBoxRecorder
{
public:
    TBoxRecorder();
    ~TBoxRecorder();
    QVector<TBox> Boxes;
    QVector<bool> Answers;
    // The buttons a box with named buttons takes, in turn (its box is
    // recorded with its buttons after the text: "text|继续|重新开始|取消").
    QVector<int> Choices;
    QVector<TBox> Take();
};

// While it lives the folder cannot be written, not even by root: its mode is
// 0555 and this thread gives up the capabilities that pass over file modes.
class TReadOnlyFolder
{
public:
    explicit TReadOnlyFolder(QString folder);
    ~TReadOnlyFolder();
    TReadOnlyFolder(const TReadOnlyFolder&) = delete;
    TReadOnlyFolder& operator=(const TReadOnlyFolder&) = delete;

private:
    QString m_folder;
    bool m_dropped = false;
};

// A temporary program folder with a fresh bank (schema only, plus the given
// statements), a data module on it and statement recording.
class TBankFixture
{
public:
    explicit TBankFixture(const QStringList& statements = {});
    ~TBankFixture();

    QString Folder() const; // with trailing "/"
    // Runs a statement directly on the bank (setup and read-back).
    void Exec(const QString& sql);
    // Changes tables or views under a running module: the module's connection
    // opens again on its next statement and so sees the new schema.
    void ChangeSchema(const QStringList& statements);
    QVector<QStringList> Rows(const QString& sql);
    QString Scalar(const QString& sql);

    // Every statement the client sends, exactly as sent.
    QStringList Statements;
    // Called before each statement the client sends (to change the bank under it).
    std::function<void(const QString& sql)> OnStatement;
    // Statements whose text contains this fail (empty: none).
    QString FailWhenContains;
    // Statements sent so far, and the number of the one that fails (1 is the
    // first sent after the fixture was made; 0: none).
    int Sent = 0;
    int FailStatementNumber = 0;

    std::unique_ptr<TDm> Module;

private:
    QTemporaryDir m_dir;
};

// Takes the place of the desktop's opener for a URL scheme while it lives
// (QDesktopServices::setUrlHandler): what the program asked to open.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    explicit TUrlCatcher(const QString& scheme = QStringLiteral("file"));
    ~TUrlCatcher() override;
    QList<QUrl> Opened;
public slots:
    void open(const QUrl& url) { Opened << url; }

private:
    QString m_scheme;
};
