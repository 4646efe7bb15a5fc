/*
 * Stores checked questions in a subject's bank inside one database transaction, and picks each SQL
 * statement by the connection's engine. ImportQuestions works in order: it validates the list,
 * reads the subject's existing questions and topic papers, drops duplicates, creates the missing
 * topic papers, then writes each question's picture and row and links the row to its paper. After
 * that it runs the paper-score statement for the existing papers it extended, and finally commits.
 * ImportTransaction ties the database transaction to the picture files created during it, so every
 * early return rolls back and deletes those files. Every insert is checked by its returned row
 * count, which must be exactly one.
 */
#include "BankStore.h"

#include "DbQuery.h"
#include "SafeText.h"
#include "SqlText.h"
#include "UnDm.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QUrl>

#include <cmath>

namespace BankImport {

namespace {

using Engine = TDbConnection::Engine;

Engine engineOf(TDm& dm)
{
    // When DB1 is null, the embedded engine's SQL is chosen.
    return dm.DB1 ? dm.DB1->engine() : Engine::Embedded;
}

// Rolls back unless committed; removes the pictures written for the import
// unless it committed.
class ImportTransaction
{
public:
    explicit ImportTransaction(TDm& dm) : m_dm(dm) {}
    // Runs on every return from ImportQuestions. A rollback is sent only while Begin has succeeded
    // and Commit has not, and its result is ignored. Recorded files are deleted on any exit that
    // did not commit.
    ~ImportTransaction()
    {
        if (m_open) {
            TQuery q;
            m_dm.ExecQuery(q, SqlText::Build(engineOf(m_dm), SqlText::BankRollback, {}));
        }
        if (!m_committed) {
            for (const QString& path : m_files)
                QFile::remove(path);
        }
    }
    // The embedded and server engines use different begin statements. m_open records whether a
    // rollback is owed.
    bool Begin(QString* error)
    {
        TQuery q;
        const Engine e = engineOf(m_dm);
        m_open = m_dm.ExecQuery(q, SqlText::Build(e, e == Engine::Embedded ? SqlText::BankBeginEmbedded : SqlText::BankBeginServer, {}),
                                error);
        return m_open;
    }
    // If the commit statement fails, m_open stays true, so the destructor still rolls back and
    // removes the pictures.
    bool Commit(QString* error)
    {
        TQuery q;
        if (!m_dm.ExecQuery(q, SqlText::Build(engineOf(m_dm), SqlText::BankCommit, {}), error))
            return false;
        m_open = false;
        m_committed = true;
        return true;
    }
    // Only files this import created are recorded. A picture found identical on disk is not
    // recorded, so it survives a rollback.
    void Written(const QString& path) { m_files << path; }

private:
    TDm& m_dm;
    bool m_open = false;
    bool m_committed = false;
    QStringList m_files;
};

// The picture as the client shows it: JPEG and PNG keep their bytes, any
// other format Qt reads is stored as PNG.
bool storablePicture(const QByteArray& data, QByteArray* bytes, QString* suffix)
{
    QByteArray copy = data;
    // QBuffer needs a non-const QByteArray, which is why the const input is copied first.
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The format is taken from the header before read(). A null image means the data cannot be
    // decoded, and the picture is refused. PNG and JPEG keep their exact bytes, and both jpeg and
    // jpg get the suffix jpg.
    const QByteArray format = reader.format().toLower();
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    if (format == "png" || format == "jpeg" || format == "jpg") {
        *bytes = data;
        *suffix = format == "png" ? QStringLiteral("png") : QStringLiteral("jpg");
        return true;
    }
    // Any other decodable format, a BMP for example, is re-encoded as PNG into *bytes. The result
    // of save() is the result of the function.
    QBuffer out(bytes);
    out.open(QIODevice::WriteOnly);
    *suffix = QStringLiteral("png");
    return image.save(&out, "PNG");
}

// Writes the picture below folder/img under a name made from its own name and
// its content: the same picture twice is one file, a different one of the same
// name never overwrites it. *relative is "img/NAME".
bool writePicture(const QString& folder, const Picture& picture, QString* relative, bool* created, QString* error)
{
    QByteArray bytes;
    QString suffix;
    if (!storablePicture(picture.Data, &bytes, &suffix)) {
        *error = QStringLiteral("图片“%1”无法解码").arg(picture.Name);
        return false;
    }
    // Only the base of the sanitised name is used, because the suffix comes from storablePicture.
    const QString stem = QFileInfo(SafePictureName(picture.Name)).completeBaseName();
    // The first ten hex digits of the SHA-256 of the stored bytes go into the name, so the same
    // content under the same name always maps to the same file. For example, photo.bmp becomes
    // img/photo-HASH.png, where HASH is those ten digits.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(10));
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral("img"))) {
        *error = QStringLiteral("无法创建图片文件夹 %1").arg(QDir::toNativeSeparators(dir.filePath(QStringLiteral("img"))));
        return false;
    }
    // Up to 999 names are tried: first the plain one, then -2, -3 and so on after the hash, for
    // when a different file already holds the name.
    for (int n = 1; n < 1000; ++n) {
        const QString name = stem + QLatin1Char('-') + hash + (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + suffix;
        const QString path = dir.filePath(QStringLiteral("img/") + name);
        static_assert(MaxPictureName > 80, "img/, 60 characters of name, a hash, a counter and an extension fit the column");
        QFile file(path);
        // NewOnly makes open fail when the file exists. Creating the file and checking that the
        // name is free are therefore one step, and an existing file is never overwritten.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            // A short write or a failed flush removes the partial file, so no broken picture stays
            // behind.
            if (file.write(bytes) != bytes.size() || !file.flush()) {
                file.close();
                QFile::remove(path);
                *error = QStringLiteral("无法写入图片 %1").arg(QDir::toNativeSeparators(path));
                return false;
            }
            *relative = QStringLiteral("img/") + name;
            *created = true;
            return true;
        }
        QFile existing(path);
        // A taken name is reused only when the file there has the same size and the same bytes.
        // Otherwise the loop tries the next counter. created=false tells the caller not to delete
        // the file on rollback.
        if (existing.open(QIODevice::ReadOnly) && existing.size() == bytes.size() && existing.readAll() == bytes) {
            *relative = QStringLiteral("img/") + name;
            *created = false;
            return true;
        }
    }
    *error = QStringLiteral("无法为图片“%1”找到可用的文件名").arg(picture.Name);
    return false;
}

} // namespace

QString ImportReport::Summary() const
{
    return QStringLiteral("导入 %1 题：单选 %2，多选 %3，判断 %4；图片 %5；跳过 %6")
        .arg(Added)
        .arg(Single)
        .arg(Multiple)
        .arg(Judge)
        .arg(Pictures)
        .arg(Skipped);
}

bool WriteOneRow(TDm& dm, const QString& sql, QString* error)
{
    TQuery q;
    // An OpenQuery failure leaves *error as OpenQuery set it. Only the row-count check supplies
    // its own message.
    if (!dm.OpenQuery(q, sql, error))
        return false;
    if (q.RecordCount() != 1) {
        *error = QStringLiteral("写入未在事务中完成（连接可能已断开）");
        return false;
    }
    return true;
}

QString LocalFilesFolder(const QString& fileBaseUrl)
{
    const QUrl url(fileBaseUrl.trimmed());
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

bool ImportQuestions(TDm& dm, const QList<Question>& questions, const ImportOptions& options, ImportReport* report)
{
    *report = ImportReport();
    const auto problem = [&](const QString& place, const QString& text, bool warning = false) {
        report->Problems.append(Problem{place, text, warning});
    };
    // The count limit is checked before validation, so an oversized list is refused without
    // checking each question.
    if (questions.size() > MaxQuestionsPerImport) {
        problem(QString(), QStringLiteral("一次最多导入 %1 题").arg(MaxQuestionsPerImport));
        return false;
    }
    report->Problems = CheckQuestions(questions);
    // valid needs an empty list, so any problem CheckQuestions returns, a warning included, stops
    // the import here.
    bool valid = report->Problems.isEmpty();
    bool pictures = false;
    for (const Question& q : questions)
        pictures = pictures || !q.Image.IsEmpty();
    // A target folder is needed only when pictures will be written. A dry run accepts pictures
    // without --files.
    if (pictures && !options.DryRun && options.FilesDir.isEmpty()) {
        problem(QString(), QStringLiteral("题目带有图片，但没有文件服务器的文件夹（--files）"));
        valid = false;
    }
    if (!valid)
        return false;

    const Engine engine = engineOf(dm);
    QString error;
    TQuery q;
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankSubject, {{u"SubjectID", options.SubjectId}}), &error)) {
        problem(QString(), error);
        return false;
    }
    // The subject must exist as exactly one row before the transaction begins.
    if (q.RecordCount() != 1) {
        problem(QString(), QStringLiteral("科目 %1 不存在").arg(options.SubjectId));
        return false;
    }

    // The transaction object is created in every mode so its destructor runs on every return. A
    // dry run skips Begin, so no rollback is sent and nothing is written.
    ImportTransaction tx(dm);
    if (!options.DryRun && !tx.Begin(&error)) {
        problem(QString(), error);
        return false;
    }
    // Read inside the transaction: a second import at the same time waits and
    // then sees these rows.
    QHash<QString, QString> known; // duplicate key -> where it is
    // Every question already in the subject is keyed by its normalised stem and options. The value
    // is the text that names its question id in a duplicate warning.
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankSubjectQuestions, {{u"SubjectID", options.SubjectId}}), &error)) {
        problem(QString(), error);
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        known.insert(DuplicateKey(q.AsString(QStringLiteral("F_QUESTION_TITLE")), SplitOptions(q.AsString(QStringLiteral("F_OPTION")))),
                     QStringLiteral("题库中的第 %1 题").arg(q.AsInteger(QStringLiteral("F_QUESTION_ID"))));
    }
    QHash<QString, int> topicPapers;
    int lastTopicIndex = 0;
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankSubjectPapers, {{u"SubjectID", options.SubjectId}}), &error)) {
        problem(QString(), error);
        return false;
    }
    for (q.First(); !q.Eof(); q.Next()) {
        // Only paper type 1 counts as a topic paper. The highest index among these is where new
        // papers continue. When two papers share a simplified name, the first row read wins.
        if (q.AsInteger(QStringLiteral("F_PAPER_TYPE_ID")) != 1)
            continue;
        lastTopicIndex = qMax(lastTopicIndex, q.AsInteger(QStringLiteral("F_PAPER_INDEX")));
        const QString name = q.AsString(QStringLiteral("F_PAPER_NAME")).simplified();
        if (!topicPapers.contains(name))
            topicPapers.insert(name, q.AsInteger(QStringLiteral("F_PAPER_ID")));
    }

    // What goes in: the questions that are not duplicates, grouped by topic in file order.
    QList<const Question*> adding;
    QStringList newTopics;
    QHash<QString, double> newTopicScore;
    for (const Question& question : questions) {
        // Each question is checked against the bank and against every earlier question of this
        // list. A duplicate becomes a warning and is skipped, and the first occurrence stays.
        const QString key = DuplicateKey(question.Stem, question.Options);
        const auto it = known.constFind(key);
        if (it != known.constEnd()) {
            problem(question.Place, QStringLiteral("与%1重复（已跳过）").arg(it.value()), true);
            ++report->Skipped;
            continue;
        }
        // An empty Place gets a generic label, so a later duplicate still has something to name.
        known.insert(key, question.Place.isEmpty() ? QStringLiteral("前面的题") : question.Place);
        adding << &question;
        if (!topicPapers.contains(question.Topic) && !newTopics.contains(question.Topic))
            newTopics << question.Topic;
        // A Score of zero or less falls back to the type's default. Only topics without an
        // existing paper accumulate points.
        const double score = question.Score > 0 ? question.Score : DefaultScore(question.Type);
        if (!topicPapers.contains(question.Topic))
            newTopicScore[question.Topic] += score;
    }

    // New topic papers after the subject's last one; full marks are their
    // questions' points, passing 60 % of that.
    for (const QString& topic : newTopics) {
        const double score = newTopicScore.value(topic);
        // For example, questions worth 2, 2 and 1 give a score of 5 and a pass of round(3.0)=3,
        // and 7 points give round(4.2)=4.
        const double pass = std::round(score * 0.6);
        int paperId = 0;
        // A dry run inserts nothing and maps the topic to paper id 0. That id is used only as a
        // hash key afterwards.
        if (!options.DryRun) {
            // New papers get type 1, the next index and 30 minutes. The insert returns the new
            // row, and F_PAPER_ID is read from it. A wrong row count with no error text is
            // reported as a possibly dropped connection.
            if (!dm.OpenQuery(q,
                              SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankInsertPaperEmbedded : SqlText::BankInsertPaperServer,
                                             {{u"SubjectID", options.SubjectId}, {u"TypeID", 1}, {u"Index", ++lastTopicIndex},
                                             {u"Name", topic}, {u"Score", score}, {u"Pass", pass}, {u"Minutes", 30}}),
                              &error)
                || q.RecordCount() != 1) {
                problem(QString(), error.isEmpty() ? QStringLiteral("新建专题“%1”失败（连接可能已断开）").arg(topic) : error);
                return false;
            }
            q.First();
            paperId = q.AsInteger(QStringLiteral("F_PAPER_ID"));
        }
        topicPapers.insert(topic, paperId);
    }
    // For each paper, the last question index used. It is loaded from the database at the paper's
    // first question and then incremented locally, so added questions follow the existing ones in
    // list order.
    QHash<int, int> nextIndex; // paper -> last question index used
    // Existing papers that received questions. New papers are left out because their score was set
    // when they were created.
    QSet<int> extended;
    for (const Question* question : adding) {
        const int paperId = topicPapers.value(question->Topic);
        QString picture;
        // Pictures are counted in a dry run too, but written only otherwise. The relative name
        // returned is what goes into the question row.
        if (!question->Image.IsEmpty()) {
            ++report->Pictures;
            if (!options.DryRun) {
                bool created = false;
                // A failed write ends the whole import. Pictures written for earlier questions are
                // removed by the transaction's destructor.
                if (!writePicture(options.FilesDir, question->Image, &picture, &created, &error)) {
                    problem(question->Place, error);
                    return false;
                }
                if (created) {
                    tx.Written(QDir(options.FilesDir).filePath(picture));
                    report->PicturesWritten << picture;
                }
            }
        }
        switch (question->Type) {
        case QuestionType::Single:
            ++report->Single;
            break;
        case QuestionType::Multiple:
            ++report->Multiple;
            break;
        case QuestionType::Judge:
            ++report->Judge;
            break;
        }
        ++report->Added;
        // The counters above are updated in a dry run as well, so its report shows what would have
        // been imported.
        if (options.DryRun)
            continue;
        if (!nextIndex.contains(paperId)) {
            // The last-index query must return one row with F_LAST. Anything else ends the import
            // with whatever error text OpenQuery gave.
            if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankLastQuestionIndex, {{u"PaperID", paperId}}), &error) || q.RecordCount() != 1) {
                problem(question->Place, error);
                return false;
            }
            q.First();
            nextIndex.insert(paperId, q.AsInteger(QStringLiteral("F_LAST")));
            if (!newTopics.contains(question->Topic))
                extended.insert(paperId);
        }
        const double score = question->Score > 0 ? question->Score : DefaultScore(question->Type);
        if (!dm.OpenQuery(q,
                          SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankInsertQuestionEmbedded : SqlText::BankInsertQuestionServer,
                                         {{u"TypeID", int(question->Type)}, {u"Title", question->Stem}, {u"Score", score},
                                         {u"Picture", picture}, {u"Options", OptionsText(question->Options)},
                                         {u"Answer", AnswerText(question->Answer)}, {u"Explanation", question->Explanation}}),
                          &error)
            || q.RecordCount() != 1) {
            problem(question->Place, error.isEmpty() ? QStringLiteral("写入题目失败（连接可能已断开）") : error);
            return false;
        }
        q.First();
        const int questionId = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
        // For example, a paper whose last index is 12 gives 13, 14 and so on to the questions
        // added to it.
        const int index = ++nextIndex[paperId];
        if (!WriteOneRow(dm,
                         SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankInsertPaperQuestionEmbedded : SqlText::BankInsertPaperQuestionServer,
                                        {{u"PaperID", paperId}, {u"QuestionID", questionId}, {u"Index", index}}),
                         &error)) {
            problem(question->Place, error);
            return false;
        }
        report->Ids << questionId;
    }
    // Runs after all inserts, so each extended paper's score statement sees all of its new
    // questions. In a dry run the set is empty, because the loop continues before it is filled.
    for (const int paperId : std::as_const(extended)) {
        if (!WriteOneRow(dm, SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankPaperScoreEmbedded : SqlText::BankPaperScoreServer, {{u"PaperID", paperId}}),
                         &error)) {
            problem(QString(), error);
            return false;
        }
    }
    // Commit is the only path that keeps the rows and the pictures. A failed commit returns false,
    // and the destructor undoes both.
    if (!options.DryRun && !tx.Commit(&error)) {
        problem(QString(), error);
        return false;
    }
    return true;
}

} // namespace BankImport
