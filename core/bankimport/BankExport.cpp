/*
 * Reads one subject's questions out of the bank into the shared Question model, then writes them
 * as a Moodle XML quiz or as the spreadsheet template. LoadSubjectQuestions fills an ExportReport
 * through the data module's queries. It reads pictures from a folder and runs each question
 * through the import's Validate, so only questions that would import again are kept. MoodleXmlOf
 * turns that list into XML bytes with pictures embedded as base64. WriteExport picks the writer by
 * the path's extension; for a workbook it first writes the pictures into a sibling folder and
 * points each question's Image.Name there.
 */
#include "BankExport.h"

#include "AtomicFile.h"
#include "BankFormats.h"
#include "DbQuery.h"
#include "SqlText.h"
#include "UnDm.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamWriter>

namespace BankImport {

QString ExportReport::Summary() const
{
    // Indexed by the type's numeric value; the summary reads slots 1 to 3 for single, multiple and
    // judge, and slot 0 is never read.
    int counts[4] = {0, 0, 0, 0};
    for (const Question& q : Questions)
        ++counts[int(q.Type)];
    return QStringLiteral("导出 %1 题：单选 %2，多选 %3，判断 %4；图片 %5")
        .arg(Questions.size())
        .arg(counts[1])
        .arg(counts[2])
        .arg(counts[3])
        .arg(Pictures);
}

bool LoadSubjectQuestions(TDm& dm, int subjectId, const QString& filesDir, ExportReport* report)
{
    *report = ExportReport();
    TQuery q;
    QString error;
    // Without an open connection, the statements are built in the embedded dialect.
    const auto engine = dm.DB1 ? dm.DB1->engine() : TDbConnection::Engine::Embedded;
    // Exactly one row must come back for the subject. A failed query reports its own text; an
    // empty or multiple result reports the subject as missing.
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankSubject, {{u"SubjectID", subjectId}}), &error) || q.RecordCount() != 1) {
        report->Problems.append(Problem{QString(), error.isEmpty() ? QStringLiteral("科目 %1 不存在").arg(subjectId) : error});
        return false;
    }
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankExportQuestions, {{u"SubjectID", subjectId}}), &error)) {
        report->Problems.append(Problem{QString(), error});
        return false;
    }
    // A question that sits in several papers comes back once per paper. Only its first row is
    // used, so the row order of the export query decides its Topic.
    QSet<int> seen;
    bool ok = true;
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
        if (seen.contains(id))
            continue;
        seen.insert(id);
        const QString where = QStringLiteral("题库中的第 %1 题").arg(id);
        Question question;
        question.Place = where;
        question.Type = QuestionType(q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID")));
        question.Stem = q.AsString(QStringLiteral("F_QUESTION_TITLE"));
        question.Options = SplitOptions(q.AsString(QStringLiteral("F_OPTION")));
        question.Score = q.AsFloat(QStringLiteral("F_SCORE"));
        question.Explanation = q.AsString(QStringLiteral("F_PARSE_INFO"));
        question.Topic = q.AsString(QStringLiteral("F_PAPER_NAME")).simplified();
        QString bad;
        // The stored answer letters must name existing options; with four options, "E" fails and
        // the question is reported and left out.
        if (!ParseAnswerLetters(q.AsString(QStringLiteral("F_ANSWER")), int(question.Options.size()), &question.Answer, &bad)) {
            report->Problems.append(Problem{where, QStringLiteral("答案“%1”不在选项中").arg(bad)});
            ok = false;
            continue;
        }
        // Option pictures are stored '|'-separated. Any non-blank name left after removing the
        // separators gives only a warning, and the question is still exported without them.
        if (!q.AsString(QStringLiteral("F_OPTION_IMG")).remove(QLatin1Char('|')).trimmed().isEmpty())
            report->Problems.append(Problem{where, QStringLiteral("选项的图片未导出"), true});
        const QString picture = q.AsString(QStringLiteral("F_QUESTION_TIMG")).trimmed();
        if (!picture.isEmpty()) {
            // An empty filesDir means no picture can be found, so a question with a picture is an
            // error rather than being exported without it.
            if (filesDir.isEmpty()) {
                report->Problems.append(Problem{where, QStringLiteral("题目带有图片，但没有文件服务器的文件夹（--files）")});
                ok = false;
                continue;
            }
            question.Image = PictureBeside(filesDir, picture, &error);
            // Failure is detected from the error text, which is cleared after each use so the next
            // question starts with it empty.
            if (!error.isEmpty()) {
                report->Problems.append(Problem{where, error});
                error.clear();
                ok = false;
                continue;
            }
            // Counts questions whose picture was read, not distinct files.
            ++report->Pictures;
        }
        // What would not import again is not exported either.
        const QStringList faults = Validate(question);
        for (const QString& fault : faults)
            report->Problems.append(Problem{where, fault});
        // Every fault is listed before the question is dropped, so one report shows all reasons.
        if (!faults.isEmpty()) {
            ok = false;
            continue;
        }
        report->Questions << question;
    }
    // False when any question was dropped; the report still holds the questions that passed.
    return ok;
}

namespace {

// Writes <element format="..."><text>text</text></element> and leaves the format attribute off
// when format is empty.
void writeText(QXmlStreamWriter& xml, const QString& element, const QString& format, const QString& text)
{
    xml.writeStartElement(element);
    if (!format.isEmpty())
        xml.writeAttribute(QStringLiteral("format"), format);
    xml.writeTextElement(QStringLiteral("text"), text);
    xml.writeEndElement();
}

// Fixed seven decimals, so a share of one third prints as 33.3333333.
QString fraction(double v)
{
    return QString::number(v, 'f', 7);
}

} // namespace

QByteArray MoodleXmlOf(const QList<Question>& questions)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("quiz"));
    QString topic;
    // A category question is written before the first question and whenever the topic changes.
    // Questions must therefore arrive grouped by topic to get one category each; an interleaved
    // list repeats categories.
    bool first = true;
    for (const Question& q : questions) {
        if (first || q.Topic != topic) {
            first = false;
            topic = q.Topic;
            xml.writeStartElement(QStringLiteral("question"));
            xml.writeAttribute(QStringLiteral("type"), QStringLiteral("category"));
            xml.writeStartElement(QStringLiteral("category"));
            // A "/" inside a name is written twice.
            xml.writeTextElement(QStringLiteral("text"), QStringLiteral("$course$/top/") + QString(topic).replace(QLatin1Char('/'), QStringLiteral("//")));
            xml.writeEndElement();
            xml.writeEndElement();
        }
        const bool judge = q.Type == QuestionType::Judge;
        xml.writeStartElement(QStringLiteral("question"));
        xml.writeAttribute(QStringLiteral("type"), judge ? QStringLiteral("truefalse") : QStringLiteral("multichoice"));
        xml.writeStartElement(QStringLiteral("name"));
        // The name is the folded stem cut to 40 UTF-16 units. If the cut falls inside a surrogate
        // pair, the lone high surrogate is dropped, leaving 39.
        QString name = q.Stem.simplified().left(40);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
        xml.writeTextElement(QStringLiteral("text"), name);
        xml.writeEndElement();
        // Text without a picture stays plain, so spacing comes back as it was.
        xml.writeStartElement(QStringLiteral("questiontext"));
        if (q.Image.IsEmpty()) {
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
            xml.writeTextElement(QStringLiteral("text"), q.Stem);
        } else {
            // The embedded file and the img reference use the same sanitized name. The src is
            // percent-encoded, while the file element carries the name unencoded.
            const QString name = SafePictureName(q.Image.Name);
            xml.writeAttribute(QStringLiteral("format"), QStringLiteral("html"));
            xml.writeTextElement(QStringLiteral("text"), QStringLiteral("<p>%1</p><p><img src=\"@@PLUGINFILE@@/%2\" alt=\"\"></p>")
                                                             .arg(HtmlFromPlain(q.Stem), QString::fromLatin1(QUrl::toPercentEncoding(name))));
            xml.writeStartElement(QStringLiteral("file"));
            xml.writeAttribute(QStringLiteral("name"), name);
            xml.writeAttribute(QStringLiteral("path"), QStringLiteral("/"));
            xml.writeAttribute(QStringLiteral("encoding"), QStringLiteral("base64"));
            xml.writeCharacters(QString::fromLatin1(q.Image.Data.toBase64()));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        writeText(xml, QStringLiteral("generalfeedback"), QStringLiteral("plain_text"), q.Explanation);
        // A score of zero or less is replaced by the type's default: 4 for multiple choice, 2
        // otherwise.
        xml.writeTextElement(QStringLiteral("defaultgrade"), FormatNumber(q.Score > 0 ? q.Score : DefaultScore(q.Type)));
        xml.writeTextElement(QStringLiteral("penalty"), QStringLiteral("0"));
        xml.writeTextElement(QStringLiteral("hidden"), QStringLiteral("0"));
        if (judge) {
            // Answer index 0 is the first judge option, so true is marked correct; an empty answer
            // also reads as 0 here.
            const bool right = q.Answer.value(0) == 0;
            for (const bool value : {true, false}) {
                xml.writeStartElement(QStringLiteral("answer"));
                xml.writeAttribute(QStringLiteral("fraction"), value == right ? QStringLiteral("100") : QStringLiteral("0"));
                xml.writeAttribute(QStringLiteral("format"), QStringLiteral("moodle_auto_format"));
                xml.writeTextElement(QStringLiteral("text"), value ? QStringLiteral("true") : QStringLiteral("false"));
                xml.writeEndElement();
            }
        } else {
            xml.writeTextElement(QStringLiteral("single"), q.Type == QuestionType::Single ? QStringLiteral("true") : QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("shuffleanswers"), QStringLiteral("false"));
            xml.writeTextElement(QStringLiteral("answernumbering"), QStringLiteral("ABCD"));
            // Correct options share 100 equally: two correct options get 50.0000000 each, a single
            // answer gets 100.0000000, and wrong options get 0.
            const double share = q.Answer.isEmpty() ? 0 : 100.0 / q.Answer.size();
            for (int i = 0; i < q.Options.size(); ++i) {
                xml.writeStartElement(QStringLiteral("answer"));
                xml.writeAttribute(QStringLiteral("fraction"), q.Answer.contains(i) ? fraction(share) : QStringLiteral("0"));
                xml.writeAttribute(QStringLiteral("format"), QStringLiteral("plain_text"));
                xml.writeTextElement(QStringLiteral("text"), q.Options.at(i));
                xml.writeEndElement();
            }
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

bool WriteExport(const QString& path, const QList<Question>& questions, QString* error)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().toLower();
    // The suffix is compared in lower case, so "Bank.XML" is written as Moodle XML. The bytes are
    // built in memory first and then written in one atomic replace.
    if (suffix == QLatin1String("xml")) {
        if (!WriteFileAtomically(path, MoodleXmlOf(questions))) {
            *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return true;
    }
    if (suffix != QLatin1String("xlsx")) {
        *error = QStringLiteral("导出文件应为 .xml 或 .xlsx");
        return false;
    }
    // Pictures go into a folder beside the workbook, named in the 图片 column.
    const QString folderName = info.completeBaseName() + QStringLiteral("_图片");
    QDir folder(info.absoluteDir().filePath(folderName));
    // Works on a copy, so the caller's questions keep the bank's own picture names.
    QList<Question> rows = questions;
    // Maps each name already written to its bytes, so identical pictures are written once and
    // share a name.
    QHash<QString, QByteArray> written;
    for (Question& q : rows) {
        if (q.Image.IsEmpty())
            continue;
        const QFileInfo safe(SafePictureName(q.Image.Name));
        QString name = safe.fileName();
        // A name already used for different bytes gets a counter: a second distinct "a.png"
        // becomes "a-2.png", a third "a-3.png".
        for (int n = 2; written.contains(name) && written.value(name) != q.Image.Data; ++n)
            name = QStringLiteral("%1-%2.%3").arg(safe.completeBaseName()).arg(n).arg(safe.suffix());
        if (!written.contains(name)) {
            // The folder is made only when the first picture is written, so an export without
            // pictures creates none.
            if (!folder.mkpath(QStringLiteral(".")) || !WriteFileAtomically(folder.filePath(name), q.Image.Data)) {
                *error = QStringLiteral("无法写入 %1").arg(QDir::toNativeSeparators(folder.filePath(name)));
                return false;
            }
            written.insert(name, q.Image.Data);
        }
        q.Image.Name = folderName + QLatin1Char('/') + name;
    }
    // All pictures are written before the workbook; false means a write failed, and error names
    // the file.
    return WriteQuestionsXlsx(path, rows, false, error);
}

} // namespace BankImport
