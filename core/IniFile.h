#pragma once
// INI profile files as the system's profile functions treat them: GBK bytes,
// names compared without case, CRLF or LF lines. A write changes only its keys,
// reaches the disk at once in one atomic rewrite and keeps everything else in
// the file. A value is one line: each line break in a written value (CRLF, CR
// or LF) becomes one space, and a U+0000 is dropped, so no value can add a
// line, a key or a section.

#include "AtomicFile.h"

#include <QPair>
#include <QString>
#include <QVector>

class TIniFile
{
public:
    explicit TIniFile(QString fileName, FileAccess access = FileAccess::Default)
        : m_file(std::move(fileName)), m_access(access) {}

    const QString& FileName() const { return m_file; }

    // Missing file, section or key: the default. Strings are read up to 2047 bytes.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Decimal, or hex with "0x" or "$"; anything else reads as the default.
    int ReadInteger(const QString& section, const QString& key, int def) const;

    // False with "Unable to write to {FileName}" in *error when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value, QString* error);
    bool WriteInteger(const QString& section, const QString& key, int value, QString* error);
    // Several keys of one section in one rewrite: all of them reach the file or none.
    using Values = QVector<QPair<QString, QString>>;
    bool WriteSection(const QString& section, const Values& values, QString* error);

    // The text a value is written as (see above).
    static QString OneLine(const QString& value);

private:
    QString m_file;
    FileAccess m_access;
};

// How the integer reader takes a value apart; exposed for the settings readers.
bool ParseIniInteger(const QString& text, int* value);
