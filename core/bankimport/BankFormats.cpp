/*
 * Recognizes which question file format a file holds and hands its bytes to the reader of that
 * format, with a size limit chosen per format. DetectFormat looks at the first bytes and the
 * extension. ReadQuestionFile opens the file, detects its format, checks the size and passes the
 * whole content on. FormatName gives the label used in messages.
 */
#include "BankFormats.h"

#include <QFile>
#include <QFileInfo>

namespace BankImport {

Format DetectFormat(const QString& fileName, const QByteArray& head)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // A zip header is taken as a workbook only with the .xlsx extension; any other zip is unknown.
    if (head.startsWith("PK\x03\x04"))
        return suffix == QLatin1String("xlsx") ? Format::Xlsx : Format::Unknown;
    // Only the first 512 bytes are checked for XML, after removing a UTF-8 byte order mark and
    // leading white space. XML wins over any extension.
    QByteArray start = head.left(512);
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    start = start.trimmed();
    if (start.startsWith("<?xml") || start.startsWith("<quiz"))
        return Format::MoodleXml;
    if (suffix == QLatin1String("gift"))
        return Format::Gift;
    if (suffix == QLatin1String("aiken"))
        return Format::Aiken;
    if (suffix == QLatin1String("txt")) {
        // GIFT answers stand in braces; Aiken has none and an ANSWER: line.
        const bool braces = head.contains('{');
        // A .txt with any brace in its head is read as GIFT. Without braces it is Aiken only when
        // the text ANSWER: appears, and GIFT otherwise.
        return !braces && head.contains("ANSWER:") ? Format::Aiken : Format::Gift;
    }
    return Format::Unknown;
}

QString FormatName(Format format)
{
    switch (format) {
    case Format::Xlsx:
        return QStringLiteral("Excel 模板");
    case Format::MoodleXml:
        return QStringLiteral("Moodle XML");
    case Format::Gift:
        return QStringLiteral("GIFT");
    case Format::Aiken:
        return QStringLiteral("Aiken");
    case Format::Unknown:
        break;
    }
    return QStringLiteral("未知");
}

ReadResult ReadQuestionFile(const QString& path, bool skipUnsupported)
{
    ReadResult result;
    const QFileInfo info(path);
    ReadOptions options{info.fileName(), info.absolutePath(), skipUnsupported};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.Problems.append(Problem{options.FileName, QStringLiteral("无法打开文件")});
        return result;
    }
    // peek leaves the read position at the start, so readAll below still gets the whole file.
    const QByteArray head = file.peek(4096);
    const Format format = DetectFormat(path, head);
    const qint64 bound = format == Format::MoodleXml ? MaxXmlFileBytes : MaxTextFileBytes;
    if (format == Format::Unknown) {
        result.Problems.append(Problem{options.FileName, QStringLiteral("不认识的文件格式（支持 .xlsx、Moodle XML、GIFT、Aiken）")});
        return result;
    }
    if (format == Format::Xlsx) {
        // The Office checker's reader keeps its own bounds on the package.
        file.close();
        return ReadXlsx(path, options);
    }
    if (file.size() > bound) {
        // The limit is shown in whole MB, rounded down.
        result.Problems.append(Problem{options.FileName, QStringLiteral("文件大于 %1 MB").arg(bound / 1024 / 1024)});
        return result;
    }
    const QByteArray bytes = file.readAll();
    switch (format) {
    case Format::MoodleXml:
        return ReadMoodleXml(bytes, options);
    case Format::Gift:
        return ReadGift(bytes, options);
    case Format::Aiken:
        return ReadAiken(bytes, options);
    default:
        break;
    }
    return result;
}

} // namespace BankImport
