// The statistics page on a large embedded bank: the demo bank with 12 500
// submitted exams of 40 answer rows each (500 000 rows) over 201 users, on
// disk. Printed beside a question move of the exam window on the same bank:
//  - the page's figures read (its three statements and the readiness
//    estimate) for a candidate with 50 exams, and for one with 2 500;
//  - the charts filled from them (the plugin's SetData) for the first.

#include "Bank.h"
#include "BenchUtil.h"
#include "Clock.h"
#include "StatsStore.h"
#include "TestSupport.h"
#include "UnDm.h"
#include "browse/StatsPage.h"
#include "exam/UnExam.h"

#include <QApplication>
#include <QListWidget>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Bank size: 12 500 exams of 40 rows each, 500 000 answer rows in all.
constexpr int kExams = 12500;
constexpr int kRowsPerExam = 40;
constexpr int kHeavyExams = 2500;  // user 1; users 2..201 have 50 each

bool fill(const QString& path)
{
    // A named connection keeps the fill apart from the application's default connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    bool ok = true;
    {
        // The subject's papers and their questions with points.
        QSqlQuery q(db);
        // Only subject 101's papers are read, with their questions in question-index order.
        q.exec(QStringLiteral("SELECT pq.F_PAPER_ID, pq.F_QUESTION_ID, q.F_SCORE FROM T_PAPER_QUESTION pq "
                              "JOIN T_PAPER p ON p.F_PAPER_ID=pq.F_PAPER_ID JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID "
                              "WHERE p.F_SUBJECT_ID=101 ORDER BY pq.F_PAPER_ID, pq.F_QUESTION_INDEX"));
        QMap<int, QVector<QPair<int, double>>> papers;
        while (q.next())
            papers[q.value(0).toInt()].append({q.value(1).toInt(), q.value(2).toDouble()});
        // QMap keys come back in ascending order, so together with the fixed seed the generated
        // bank is the same on every run.
        const QList<int> ids = papers.keys();
        QRandomGenerator rng(42);
        // All inserts run in one transaction, committed after the last exam.
        db.transaction();
        QSqlQuery exam(db), answer(db);
        exam.prepare(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE) "
                                    "VALUES(?,?,?,?,?,?,?)"));
        answer.prepare(QStringLiteral("INSERT INTO T_EXAM_ANSWER(F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS) "
                                      "VALUES(?,?,?,?,?)"));
        const QDateTime today = Clock::Now();
        for (int e = 1; ok && e <= kExams; ++e) {
            // Exams 1..2500 go to user 1. The other 10 000 cycle over users 2..201, giving 50
            // each: e=2501 gives 2, e=2700 gives 201, and e=2701 gives 2 again.
            const int user = e <= kHeavyExams ? 1 : 2 + (e - kHeavyExams - 1) % 200;
            const int paper = ids.at(int(rng.bounded(int(ids.size()))));
            // The end time falls anywhere in the last 56 days.
            const QDateTime end = today.addSecs(-qint64(rng.bounded(56 * 86400)));
            const auto& questions = papers.value(paper);
            double total = 0;
            for (int i = 0; ok && i < kRowsPerExam; ++i) {
                // A paper with fewer than 40 questions has them repeated from its first one.
                const auto& [question, points] = questions.at(i % questions.size());
                // Full points are given with a 65% chance. Otherwise a question worth more than 4
                // gets half its points (10 gives 5) and a smaller one gets 0.
                const double got = rng.bounded(100) < 65 ? points : (points > 4 ? points / 2 : 0);
                total += got;
                answer.bindValue(0, e);
                answer.bindValue(1, question);
                answer.bindValue(2, i + 1);
                answer.bindValue(3, got);
                // Status is 1 with a 95% chance.
                answer.bindValue(4, rng.bounded(100) < 95 ? 1 : 0);
                ok = answer.exec();
            }
            // The exam row is written after its answers because its total score is the sum of
            // their points.
            exam.bindValue(0, e);
            exam.bindValue(1, paper);
            exam.bindValue(2, user);
            // The start time is 1800 s before the end and is written with a 'T' separator, while
            // the end time uses a blank.
            exam.bindValue(3, end.addSecs(-1800).toString(Qt::ISODate));
            exam.bindValue(4, end.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
            exam.bindValue(5, 1500);
            exam.bindValue(6, total);
            ok = ok && exam.exec();
        }
        ok = ok && db.commit();
        QSqlQuery analyze(db);
        // ANALYZE refreshes SQLite's table statistics, so the measured queries are planned as on a
        // settled bank.
        analyze.exec(QStringLiteral("ANALYZE"));
    }
    db.close();
    return ok;
}

TSamples pageFill(int user, int runs)
{
    TSamples s;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        Stats::Figures f;
        // Each run loads the figures afresh into a new Figures, with today taken from Clock.
        Stats::Load(*Dm, user, 101, Clock::Now().date(), &f);
        s.Add(ElapsedMs(t));
    }
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-stats-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("TKDB.db"));
    QString error;
    QElapsedTimer build;
    build.start();
    if (!Bank::Create(path, {QStringLiteral(DEMO_SEED)}, &error) || !fill(path)) {
        std::fprintf(stderr, "cannot build the bank: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("bank of %d exams, %d answer rows built in %.1f s\n", kExams, kExams * kRowsPerExam, ElapsedMs(build) / 1000);
    // The measurements open the bank as an embedded connection, separate from the fill's
    // connection.
    TDm dm(nullptr, TDbConnection::Embedded(path));
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // Stats::Load in pageFill and the page's Refresh both read through Dm, so it must be set
    // before either runs.
    Dm = &dm;
    // User 2 has 50 exams, so the whole-page measurement below is for a typical candidate.
    Dm->UserID = 2;
    Dm->SubjectID = 101;
    Dm->SubjectName = QStringLiteral("计算机基础及MS Office应用");

    // A question move of the exam window on the same bank.
    TSamples move;
    {
        TFrmExam exam;
        exam.PaperID = 13;
        // The exam is started before it is shown, and the pending events are processed so the
        // answer sheet exists and has been laid out.
        exam.StartExam();
        exam.show();
        QCoreApplication::processEvents();
        auto* sheet = exam.findChild<QListWidget*>(QStringLiteral("Lv1"));
        for (int i = 0; i < 60; ++i) {
            QElapsedTimer t;
            t.start();
            // (i + 1) % 15 visits rows 1..14 and then 0, so every step moves the selection to a
            // different row.
            sheet->setCurrentRow((i + 1) % 15);
            // repaint paints synchronously, so the timing includes drawing the new question.
            exam.repaint();
            // The first 10 moves are warm-up; 50 samples are kept.
            if (i >= 10)
                move.Add(ElapsedMs(t));
        }
    }
    // The first three loads are warm-up, and their timings are discarded.
    pageFill(2, 3);
    const TSamples typical = pageFill(2, 30);
    const TSamples heavy = pageFill(1, 10);
    Report("page figures, 50 exams of 12 500 (p50)", Ms(typical.P50()), Ms(move.P50()) + QStringLiteral(" question move"),
           QStringLiteral("-"));
    Report("page figures, 50 exams of 12 500 (p95)", Ms(typical.P95()), Ms(move.P95()) + QStringLiteral(" question move"),
           QStringLiteral("<= 150 ms"));
    Report("page figures, 2 500 exams (100 000 rows, p50)", Ms(heavy.P50()), Ms(move.P50()) + QStringLiteral(" question move"),
           QStringLiteral("-"));
    // The whole page: figures read and the charts filled (plugin loaded before).
    TStatsPage page(nullptr);
    page.resize(1000, 650);
    page.show();
    // This first Refresh loads the charts plugin outside the timed loop.
    page.Refresh();
    QCoreApplication::processEvents();
    TSamples whole;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        // Each timed step reads the figures, fills the charts and paints them synchronously.
        page.Refresh();
        page.repaint();
        whole.Add(ElapsedMs(t));
    }
    Report("page filled and painted, 50 exams (p50)", Ms(whole.P50()), Ms(move.P50()) + QStringLiteral(" question move"),
           QStringLiteral("<= 150 ms"));
    return 0;
}
