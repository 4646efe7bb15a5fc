// The exam window's figures on the embedded bank, each printed beside its
// baseline measured in the same run:
//  - a move between two choice questions, window shown and painted, against
//    the statements of that move run alone;
//  - statements per move;
//  - a move onto a question with 7 pictures from a loopback server that
//    answers each after 50 ms, against one transfer;
//  - StartExam of a 1 000-question paper, and a move at 1 000 sheet items;
//  - resident memory at the login window, the exam window and after the
//    first Office question, against a one-dialog program (this process
//    before it made any window of ours).
// Banks lie on disk beside the benchmark, not in a memory file system, so
// every commit pays its real sync.

#include "BenchUtil.h"
#include "FileServer.h"
#include "ProcessSetup.h"
#include "RemoteFiles.h"
#include "TestSupport.h"
#include "UnDm.h"
#include "accounts/UnUserLogin.h"
#include "exam/ChoicePage.h"
#include "exam/UnExam.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Timed moves per figure in moves() and largePaper(), and also the number of rounds in which
// moves() replays the statements alone.
constexpr int kMoves = 200;

// Returns three statements for a paper of count choice questions, whatever count is: the T_PAPER
// row, one multi-row T_QUESTION insert and one multi-row T_PAPER_QUESTION insert. Question ids
// start at firstQuestion and positions at 1, and the type cycles 1, 2, 3. For example,
// choicePaper(7, 1000, 5001) gives questions 5001..6000 at positions 1..1000.
QStringList choicePaper(int paperId, int count, int firstQuestion)
{
    // The 11 here is the same value the benchmarks put in Dm->SubjectID before opening a paper.
    QStringList rows{QStringLiteral("INSERT INTO T_PAPER VALUES (%1,11,1,1,'p',100,60,60)").arg(paperId)};
    QStringList questions, links;
    for (int i = 0; i < count; ++i) {
        const int q = firstQuestion + i;
        questions << QStringLiteral("(%1,%2,'题目 %1：下列说法中正确的是哪一项？',2,'甲选项|乙选项|丙选项|丁选项','A')").arg(q).arg(i % 3 + 1);
        // Positions start at 1, so with firstQuestion 1 each question q sits at position q.
        links << QStringLiteral("(%1,%2,%3)").arg(paperId).arg(q).arg(i + 1);
    }
    rows << QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES ")
                + questions.join(QLatin1Char(','));
    rows << QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES ") + links.join(QLatin1Char(','));
    return rows;
}

// Finds the answer sheet by its object name. Every caller dereferences the result, so the exam
// window must own a QListWidget named Lv1 once StartExam has run.
QListWidget* sheetOf(TFrmExam& exam)
{
    return exam.findChild<QListWidget*>(QStringLiteral("Lv1"));
}

// One move: the sheet's selection changes, then the window paints.
double timedMove(TFrmExam& exam, int row)
{
    // repaint() paints before it returns, unlike update(), so the paint falls inside the measured
    // time.
    QElapsedTimer t;
    t.start();
    sheetOf(exam)->setCurrentRow(row);
    exam.repaint();
    return ElapsedMs(t);
}

// Runs on the bank main builds with choicePaper(1, 40, 1). Ten untimed moves come first. Then each
// of the kMoves timed moves records its time and the statements the bank saw. The statements of
// the final move are then replayed through Dm with no widget work, as the baseline.
void moves(TBankFixture& bank)
{
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    TFrmExam exam;
    exam.PaperID = 1;
    exam.StartExam();
    exam.show();
    QCoreApplication::processEvents();
    const int count = sheetOf(exam)->count();
    // These are rows 1..10. The timed loop goes on from row 11 and wraps at count: with 40 items,
    // i = 29 gives row 0. So one move's row always differs from the previous one.
    for (int i = 0; i < 10; ++i)
        timedMove(exam, (i + 1) % count);
    // Statements of each move, and the time of the moves.
    TSamples move;
    // fewest starts far above any real count, so the first move's size replaces it.
    int fewest = 1 << 30, most = 0;
    QStringList lastMove;
    for (int i = 0; i < kMoves; ++i) {
        // Cleared before each move, so that afterwards the list holds only that move's statements.
        bank.Statements.clear();
        move.Add(timedMove(exam, (i + 11) % count));
        fewest = qMin(fewest, int(bank.Statements.size()));
        most = qMax(most, int(bank.Statements.size()));
        lastMove = bank.Statements;
    }
    // The same statements alone, through the data module.
    TSamples alone;
    for (int i = 0; i < kMoves; ++i) {
        QElapsedTimer t;
        t.start();
        for (const QString& sql : std::as_const(lastMove)) {
            TQuery q;
            // The prefix test is case-sensitive. Only statements that begin with upper-case SELECT
            // are opened as queries; every other statement is executed.
            if (sql.startsWith(QLatin1String("SELECT")))
                Dm->OpenQuery(q, sql);
            else
                Dm->ExecQuery(q, sql);
        }
        alone.Add(ElapsedMs(t));
    }
    // The arguments are the label, the measured figure, the baseline and the goal text, in that
    // order, as in every Report call here.
    Report("move between choice questions (p50)", Ms(move.P50()), Ms(alone.P50()) + QStringLiteral(" statements alone"),
           QStringLiteral("-"));
    Report("move between choice questions (p95)", Ms(move.P95()), Ms(alone.P95()) + QStringLiteral(" statements alone"),
           QStringLiteral("<= 15 ms"));
    Report("statements per move", QStringLiteral("%1..%2").arg(fewest).arg(most), QStringLiteral("-"),
           QStringLiteral("exactly 3"));
}

// Edits question 2 of the bank moves() used, so that one move onto sheet row 1 needs seven
// pictures, each served after a 50 ms delay.
void pictures(TBankFixture& bank)
{
    TFileServer server;
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        names << QStringLiteral("pic%1.png").arg(i);
        server.Put(names.last(), TestPicture("PNG", 120, 80));
        server.SetMode(names.last(), TFileServer::Mode::Slow);
    }
    server.SetSlowDelay(50);
    Dm->FileBaseURL = server.BaseUrl();
    // The next UPDATE overwrites this one's option pictures and makes question 2 type 2 with six
    // options. The question ends with one title picture, pic0, and six option pictures, pic1 to
    // pic6.
    bank.Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='%1', F_OPTION_IMG='%2' WHERE F_QUESTION_ID=2")
                  .arg(names.first(), QStringList(names.mid(1, 4)).join(QLatin1Char('|'))));
    bank.Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TYPE_ID=2, F_OPTION='a|b|c|d|e|f', F_OPTION_IMG='%1' WHERE F_QUESTION_ID=2")
                  .arg(QStringList(names.mid(1, 6)).join(QLatin1Char('|'))));
    TFrmExam exam;
    exam.PaperID = 1;
    exam.StartExam();
    exam.show();
    QCoreApplication::processEvents();
    // Each move finds the pictures gone from memory, so all seven are fetched.
    auto* page = exam.findChild<TChoicePage*>();
    TSamples onto, shown, one;
    // Each round moves to row 0, clears the pictures from memory and times the move onto row 1. It
    // then waits until the page has no pictures pending and paints. Last, it times one fetch of
    // pic0 on its own as the baseline.
    for (int i = 0; i < 15; ++i) {
        timedMove(exam, 0);
        ForgetPictures();
        QElapsedTimer all;
        all.start();
        onto.Add(timedMove(exam, 1));
        // WaitForMoreEvents blocks until an event arrives instead of spinning, so the wait adds no
        // busy load while the transfers finish.
        while (page->PicturesPending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        exam.repaint();
        shown.Add(ElapsedMs(all));
        QVector<TFetch> single{TFetch{RemoteUrl(server.BaseUrl(), names.first()), false, {}}};
        QElapsedTimer t;
        t.start();
        Http::FetchAll(single, Http::PictureLimits());
        one.Add(ElapsedMs(t));
    }
    Report("move onto a question with 7 pictures (p50)", Ms(onto.P50()),
           Ms(one.P50()) + QStringLiteral(" one transfer (%1 x)").arg(onto.P50() / one.P50(), 0, 'f', 2),
           QStringLiteral("window not held: far below one transfer"));
    // The 1.3 x goal can only be met if the seven 50 ms fetches overlap. Fetched one after
    // another, they would take about 350 ms, which is 7 x one transfer.
    Report("the 7 pictures shown after the move (p50)", Ms(shown.P50()),
           Ms(one.P50()) + QStringLiteral(" one transfer (%1 x)").arg(shown.P50() / one.P50(), 0, 'f', 2),
           QStringLiteral("<= 1.3 x"));
    // The file server is destroyed on return, so the base URL is cleared for the benchmarks that
    // follow.
    Dm->FileBaseURL.clear();
}

// Builds its own bank, paper 7 with 1 000 questions. main's bank has already gone out of scope by
// the time this runs.
void largePaper()
{
    TBankFixture bank(choicePaper(7, 1000, 5001));
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    TSamples start;
    // Five fresh windows that are never shown, so the median covers StartExam alone.
    for (int i = 0; i < 5; ++i) {
        TFrmExam exam;
        exam.PaperID = 7;
        QElapsedTimer t;
        t.start();
        exam.StartExam();
        start.Add(ElapsedMs(t));
    }
    TFrmExam exam;
    exam.PaperID = 7;
    exam.StartExam();
    exam.show();
    QCoreApplication::processEvents();
    TSamples move;
    for (int i = 0; i < kMoves; ++i)
        move.Add(timedMove(exam, (i * 37 + 1) % 1000));
    Report("StartExam, 1 000 questions (median)", Ms(start.P50()), QStringLiteral("-"), QStringLiteral("<= 100 ms"));
    Report("move at 1 000 sheet items (p50 / p95)", Ms(move.P50()) + QStringLiteral(" / ") + Ms(move.P95()),
           QStringLiteral("-"), QStringLiteral("<= 15 ms p95"));
}

// When all benchmarks run, this one runs first, before main's bank exists. The paper holds the 40
// choice questions plus question 900 at position 41, whose page comes from a local file server.
void memory(double minimalMb)
{
    const qint64 self = QCoreApplication::applicationPid();
    TBankFixture bank(choicePaper(1, 40, 1)
                      + QStringList{QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_QUESTION_HTML) "
                                                   "VALUES (900,4,'Word 题',20,'page.html')"),
                                    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (1,900,41)")});
    TFileServer server;
    server.Put(QStringLiteral("page.html"), "<html><body><h1>任务</h1><p>打开文档并排版。</p></body></html>");
    Dm->FileBaseURL = server.BaseUrl();
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    {
        // The login window lives in this block, so it is destroyed before the exam window is made.
        TFrmUserLOgin login;
        login.show();
        QCoreApplication::processEvents();
        Report("resident memory, login window", QString::number(ResidentMb(self, false), 'f', 0) + QStringLiteral(" MB"),
               QString::number(minimalMb, 'f', 0) + QStringLiteral(" MB one-dialog program"), QStringLiteral("-"));
    }
    TFrmExam exam;
    exam.PaperID = 1;
    exam.StartExam();
    exam.show();
    for (int i = 0; i < 5; ++i)
        timedMove(exam, i);
    QCoreApplication::processEvents();
    Report("resident memory, exam window", QString::number(ResidentMb(self, false), 'f', 0) + QStringLiteral(" MB"),
           QString::number(minimalMb, 'f', 0) + QStringLiteral(" MB one-dialog program"), QStringLiteral("<= 100 MB"));
    // Row 40 is the 41st and last sheet item, question 900. The three seconds of events that
    // follow let its page load before memory is read.
    timedMove(exam, 40);
    QElapsedTimer settle;
    settle.start();
    // Each processEvents call returns after at most 50 ms, so the loop checks the three-second
    // limit often.
    while (settle.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    Report("resident memory, after an Office question", QString::number(ResidentMb(self, true), 'f', 0)
               + QStringLiteral(" MB with the browser's processes"),
           QString::number(minimalMb, 'f', 0) + QStringLiteral(" MB one-dialog program"), QStringLiteral("-"));
    Dm->FileBaseURL.clear();
}

} // namespace

int main(int argc, char** argv)
{
    // Banks on the disk the program folder lives on.
    const QString work = QDir::currentPath() + QStringLiteral("/bench-work");
    QDir().mkpath(work);
    // TMPDIR is set before PrepareProcess and QApplication run. Every temporary location taken
    // later, the banks included, then lies under bench-work, since QDir::tempPath reads TMPDIR on
    // Unix.
    qputenv("TMPDIR", QFile::encodeName(work));
    PrepareProcess();
    QApplication app(argc, argv);
    double minimalMb = 0;
    {
        // Measured before anything else and destroyed at the end of the block, so this baseline
        // holds none of the benchmarks' windows.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("一个对话框"), &dialog));
        dialog.show();
        QCoreApplication::processEvents();
        minimalMb = ResidentMb(QCoreApplication::applicationPid(), false);
    }
    // With no argument, all four benchmarks run in the order below. Otherwise argv[1] selects
    // memory, move, pictures or large; any other name runs nothing and still returns 0.
    const bool all = argc < 2;
    const QString only = all ? QString() : QString::fromLocal8Bit(argv[1]);
    if (all || only == QLatin1String("memory"))
        memory(minimalMb);
    if (all || only == QLatin1String("move") || only == QLatin1String("pictures")) {
        // One bank serves both benchmarks. pictures() edits question 2 only after moves() has
        // taken its figures.
        TBankFixture bank(choicePaper(1, 40, 1));
        if (all || only == QLatin1String("move"))
            moves(bank);
        if (all || only == QLatin1String("pictures"))
            pictures(bank);
    }
    if (all || only == QLatin1String("large"))
        largePaper();
    return 0;
}
