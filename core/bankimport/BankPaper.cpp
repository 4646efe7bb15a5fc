/*
 * Builds a mock paper from a subject's question bank. ParseTake turns the "type:count" text into
 * the request's Take list. AssemblePaper checks the request, then reads every paper and question
 * of the subject inside one transaction and gathers a pool of question ids per type. It draws from
 * each pool with DrawQuestions and inserts the new paper with its questions, committing only when
 * every step succeeded. PaperResult collects the drawn ids, the total score and the problems.
 */
#include "BankPaper.h"

#include "BankStore.h"
#include "DbQuery.h"
#include "SafeText.h"
#include "SqlText.h"
#include "UnDm.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <random>

namespace BankImport {

namespace {

using Engine = TDbConnection::Engine;

QString typeLabel(int type)
{
    // Type 4 has no QuestionType name, so it gets its label here.
    return type == 4 ? QStringLiteral("操作") : TypeName(QuestionType(type));
}

} // namespace

QString PaperResult::Summary(const PaperRequest& request) const
{
    QStringList parts;
    for (const auto& t : request.Take)
        parts << QStringLiteral("%1 %2").arg(typeLabel(t.first)).arg(t.second);
    return QStringLiteral("模拟卷“%1”（编号 %2）：%3 题（%4），满分 %5，及格 %6，%7 分钟；种子 %8")
        .arg(request.Name)
        .arg(PaperId)
        .arg(QuestionIds.size())
        .arg(parts.join(QStringLiteral("，")))
        .arg(FormatNumber(Score))
        .arg(FormatNumber(request.PassScore))
        .arg(request.Minutes)
        .arg(request.Seed);
}

bool ParseTake(const QString& text, QList<QPair<int, int>>* take, QString* error)
{
    take->clear();
    // Full-width commas and colons are accepted too: "单选：20，判断:0" gives ((1,20)). A zero count is
    // accepted but adds nothing.
    const QStringList items = QString(text).replace(QChar(0xFF0C), QLatin1Char(',')).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QSet<int> seen;
    for (const QString& item : items) {
        const QString t = QString(item).replace(QChar(0xFF1A), QLatin1Char(':'));
        const QString name = t.section(QLatin1Char(':'), 0, 0).trimmed();
        bool ok = false;
        const int count = t.section(QLatin1Char(':'), 1).trimmed().toInt(&ok);
        int type = 0;
        QuestionType parsed;
        if (name == QStringLiteral("操作") || name == QStringLiteral("操作题"))
            type = 4;
        else if (ParseTypeName(name, &parsed))
            type = int(parsed);
        // Rejects an unknown type name, a count that is not a whole number, a negative count, and
        // an item without a colon such as "单选20".
        if (!type || !ok || count < 0 || !t.contains(QLatin1Char(':'))) {
            *error = QStringLiteral("“%1”应写作 题型:数量（题型为单选、多选、判断或操作）").arg(item.trimmed());
            return false;
        }
        // A type named twice is an error even when one of its counts is zero.
        if (seen.contains(type)) {
            *error = QStringLiteral("题型“%1”写了两次").arg(name);
            return false;
        }
        seen.insert(type);
        if (count > 0)
            take->append({type, count});
    }
    if (take->isEmpty()) {
        *error = QStringLiteral("没有要抽取的题目");
        return false;
    }
    return true;
}

QList<int> DrawQuestions(const QList<int>& pool, int count, quint32 seed)
{
    QList<int> order = pool;
    std::mt19937 rng(seed);
    // The shuffle and the range reduction are written out: the standard
    // library's own may differ between builds, the engine's output does not.
    for (qsizetype i = order.size() - 1; i > 0; --i) {
        // The modulo keeps j in 0..i, so each position swaps with itself or an earlier one. The
        // same pool and seed always give the same order.
        const qsizetype j = qsizetype(rng() % quint32(i + 1));
        std::swap(order[i], order[j]);
    }
    // Only the first count ids of the shuffled order are kept.
    return order.mid(0, count);
}

bool AssemblePaper(TDm& dm, const PaperRequest& request, PaperResult* result)
{
    *result = PaperResult();
    const auto fail = [&](const QString& text) {
        result->Problems.append(Problem{QString(), text});
        return false;
    };
    // The request is checked before anything touches the database.
    if (request.Name.trimmed().isEmpty())
        return fail(QStringLiteral("试卷名称为空"));
    if (request.Name.size() > MaxPaperName || !IsRepresentableText(request.Name))
        return fail(QStringLiteral("试卷名称过长或含有数据库无法保存的字符"));
    if (request.Minutes <= 0 || request.Minutes > 24 * 60)
        return fail(QStringLiteral("考试时间应为 1 到 1440 分钟"));
    if (!std::isfinite(request.PassScore) || request.PassScore < 0)
        return fail(QStringLiteral("及格分无效"));
    const Engine engine = dm.DB1 ? dm.DB1->engine() : Engine::Embedded;
    TQuery q;
    QString error;
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankSubject, {{u"SubjectID", request.SubjectId}}), &error))
        return fail(error);
    if (q.RecordCount() != 1)
        return fail(QStringLiteral("科目 %1 不存在").arg(request.SubjectId));

    // One transaction from the first read: the pool and the new paper agree.
    struct Tx
    {
        TDm& dm;
        Engine engine;
        bool open = false;
        // Rolls back while open is set, so every return after the begin discards the work. open is
        // cleared only after a successful commit, so a failed commit still rolls back.
        ~Tx()
        {
            if (open) {
                TQuery r;
                dm.ExecQuery(r, SqlText::Build(engine, SqlText::BankRollback, {}));
            }
        }
    } tx{dm, engine};
    if (!dm.ExecQuery(q, SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankBeginEmbedded : SqlText::BankBeginServer, {}), &error))
        return fail(error);
    tx.open = true;
    if (!dm.OpenQuery(q, SqlText::Build(engine, SqlText::BankPaperPool, {{u"SubjectID", request.SubjectId}}), &error))
        return fail(error);
    QSet<QString> topics;
    QHash<int, QList<int>> pools; // type -> ids ascending
    QHash<int, double> scores;
    int lastMock = 0;
    // Each row pairs a paper with one of its questions. Rows whose question id is not positive
    // still count for topics and the mock index but add nothing to a pool.
    for (q.First(); !q.Eof(); q.Next()) {
        const int paperType = q.AsInteger(QStringLiteral("F_PAPER_TYPE_ID"));
        const QString paperName = q.AsString(QStringLiteral("F_PAPER_NAME")).simplified();
        if (paperType == 1)
            topics.insert(paperName);
        if (paperType == 2) {
            lastMock = qMax(lastMock, q.AsInteger(QStringLiteral("F_PAPER_INDEX")));
            // Names are compared after folding white space, so names differing only in spacing
            // clash.
            if (paperName == request.Name.simplified())
                return fail(QStringLiteral("模拟卷“%1”已存在").arg(request.Name));
        }
        const int id = q.AsInteger(QStringLiteral("F_QUESTION_ID"));
        if (id <= 0)
            continue;
        // With a From list, only topic papers (type 1) named in it contribute; mock papers never
        // do.
        if (!request.From.isEmpty() && (paperType != 1 || !request.From.contains(paperName)))
            continue;
        QList<int>& pool = pools[q.AsInteger(QStringLiteral("F_QUESTION_TYPE_ID"))];
        // Only a repeat of the last id is skipped. This removes a question listed in several
        // papers only because the rows come in ascending question id.
        if (pool.isEmpty() || pool.last() != id)
            pool << id;
        scores.insert(id, q.AsFloat(QStringLiteral("F_SCORE")));
    }
    bool ok = true;
    // All missing topics and short types are collected before returning, so one run reports every
    // reason.
    for (const QString& topic : request.From) {
        if (!topics.contains(topic))
            ok = fail(QStringLiteral("专题“%1”不存在").arg(topic));
    }
    for (const auto& t : request.Take) {
        const int have = int(pools.value(t.first).size());
        if (have < t.second)
            ok = fail(QStringLiteral("%1题只有 %2 道，不够 %3 道").arg(typeLabel(t.first)).arg(have).arg(t.second));
    }
    if (!ok)
        return false;
    // Each type draws with its own stream from the one seed, so asking for more
    // of one type leaves the draw of the others as it was.
    for (const auto& t : request.Take) {
        // The per-type seed wraps modulo 2^32. It depends only on the request seed and the type
        // id, not on the order of Take.
        const QList<int> drawn = DrawQuestions(pools.value(t.first), t.second, request.Seed + quint32(t.first) * 0x9E3779B9u);
        for (int id : drawn) {
            result->QuestionIds << id;
            result->Score += scores.value(id);
        }
    }
    // The full score is the sum of the drawn questions' stored scores, so it is known only after
    // the draw.
    if (request.PassScore > result->Score)
        return fail(QStringLiteral("及格分 %1 高于满分 %2").arg(FormatNumber(request.PassScore), FormatNumber(result->Score)));
    // The new mock paper takes the next index after the highest existing one. The insert must
    // return exactly one row, the new paper, whose id is read next.
    if (!dm.OpenQuery(q,
                      SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankInsertPaperEmbedded : SqlText::BankInsertPaperServer,
                                     {{u"SubjectID", request.SubjectId}, {u"TypeID", 2}, {u"Index", lastMock + 1}, {u"Name", request.Name.simplified()},
                                      {u"Score", result->Score}, {u"Pass", request.PassScore}, {u"Minutes", request.Minutes}}),
                      &error)
        || q.RecordCount() != 1)
        return fail(error.isEmpty() ? QStringLiteral("新建试卷失败（连接可能已断开）") : error);
    q.First();
    result->PaperId = q.AsInteger(QStringLiteral("F_PAPER_ID"));
    // Question positions in the paper start at 1 and follow the draw order.
    for (int i = 0; i < result->QuestionIds.size(); ++i) {
        if (!WriteOneRow(dm,
                         SqlText::Build(engine, engine == Engine::Embedded ? SqlText::BankInsertPaperQuestionEmbedded : SqlText::BankInsertPaperQuestionServer,
                                        {{u"PaperID", result->PaperId}, {u"QuestionID", result->QuestionIds.at(i)}, {u"Index", i + 1}}),
                         &error))
            return fail(error);
    }
    if (!dm.ExecQuery(q, SqlText::Build(engine, SqlText::BankCommit, {}), &error))
        return fail(error);
    // Cleared after the commit so the destructor does not roll back.
    tx.open = false;
    return true;
}

} // namespace BankImport
