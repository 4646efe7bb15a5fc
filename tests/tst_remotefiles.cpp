// Remote names, the HTTP client, the download cache and the picture loaders,
// against a loopback file server.

#include "FileServer.h"
#include "RemoteFiles.h"
#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestRemoteFiles : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test function, so each starts with a 2000 ms transfer
    // time-out. downloadFailuresLeaveNothing lowers it to 300 ms, and a failed comparison there
    // returns before its own reset would run.
    void init() { Http::SetTransferTimeout(2000); }
    void urlFileName_data();
    void urlFileName();
    void downloadFresh();
    void downloadKeepsExistingFiles();
    void downloadFailuresLeaveNothing_data();
    void downloadFailuresLeaveNothing();
    void boundedTransfers_data();
    void boundedTransfers();
    void downloadRefusesUnsafeNames_data();
    void downloadRefusesUnsafeNames();
    void downloadFromFileUrl();
    void pictureLoaders();
    void picturesFetchedTogether();
    void timersHeldDuringTransfer();
    void startedTransfersLeaveTheLoopRunning();
    void limitsFromText_data();
    void limitsFromText();
    void limitsFromTheBank();
};

// Each row gives a remote name and the local file name expected from it. The name is split at
// slashes, blanks, tabs and control characters, and the last non-empty item is kept; "dir/" gives
// nothing, yet "a/ " gives "a". Quotes group an item, blanks and slashes included, and a doubled
// quote inside stands for one quote. An unclosed quote runs to the end of the text.
void TestRemoteFiles::urlFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    QTest::newRow("sub folders") << "dir/sub/file.docx" << "file.docx";
    QTest::newRow("trailing slash") << "dir/" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("plain name") << "file.docx" << "file.docx";
    QTest::newRow("blank in last part") << "last part my file.docx" << "file.docx";
    QTest::newRow("blank in folder") << "my dir/a.xlsx" << "a.xlsx";
    QTest::newRow("leading blanks and tabs") << " \t dir/a.png" << "a.png";
    QTest::newRow("trailing blank") << "dir/a.png " << "a.png";
    QTest::newRow("control character ends item") << QStringLiteral("dir/a\x01.png") << ".png";
    QTest::newRow("quoted item keeps blanks") << "dir/\"my file.docx\"" << "my file.docx";
    QTest::newRow("doubled quote") << "\"a\"\"b.txt\"" << "a\"b.txt";
    QTest::newRow("quoted item with slash") << "\"x/y.txt\"" << "x/y.txt";
    QTest::newRow("unterminated quote") << "dir/\"open name" << "open name";
    QTest::newRow("GBK name") << "素材/计算机发展简史.docx" << "计算机发展简史.docx";
    QTest::newRow("GBK after blank") << "任务 文件.xlsx" << "文件.xlsx";
    QTest::newRow("double slash") << "a//b" << "b";
    QTest::newRow("only slashes") << "//" << "";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("slash then blank end") << "a/ " << "a";
}

void TestRemoteFiles::urlFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(UrlFileName(name), file);
}

// One fetch should put the same bytes in the working folder and in the copy folder, named by the
// last item of the remote name only.
void TestRemoteFiles::downloadFresh()
{
    TFileServer server;
    server.Put(QStringLiteral("q/sub/a.docx"), "DOCX-A");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    const QString copy = dir.filePath(QStringLiteral("c"));
    QDir().mkpath(folder);
    QDir().mkpath(copy);
    QString local;
    DownloadFile(server.BaseUrl(), QStringLiteral("q/sub/a.docx"), folder, &local, copy);
    QCOMPARE(local, QDir(folder).filePath(QStringLiteral("a.docx")));
    QCOMPARE(ReadBytes(local), QByteArray("DOCX-A"));
    QCOMPARE(ReadBytes(QDir(copy).filePath(QStringLiteral("a.docx"))), QByteArray("DOCX-A"));
    // Exactly one request proves the copy folder was filled from the download and not by a second
    // fetch.
    QCOMPARE(server.Requests(QStringLiteral("q/sub/a.docx")), 1);
    QCOMPARE(FilesIn(folder), QStringList{QStringLiteral("a.docx")});

    // Empty name: nothing requested, nothing written.
    DownloadFile(server.BaseUrl(), QString(), folder, &local, copy);
    // The empty name also clears a previous result; `local` still held the first path before this
    // call.
    QCOMPARE(local, QString());
    QCOMPARE(server.TotalRequests(), 1);
}

// The server holds different bytes from both local files, so any overwrite would show up in the
// reads that follow.
void TestRemoteFiles::downloadKeepsExistingFiles()
{
    TFileServer server;
    server.Put(QStringLiteral("a.docx"), "SERVER");
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    const QString copy = dir.filePath(QStringLiteral("c"));
    WriteBytes(QDir(folder).filePath(QStringLiteral("a.docx")), "EDITED");
    WriteBytes(QDir(copy).filePath(QStringLiteral("a.docx")), "PRISTINE");
    QString local;
    // The repeated calls show the cache check runs on every call, not just the first, and each
    // still reports the existing path.
    for (int i = 1; i <= 3; ++i) {
        DownloadFile(server.BaseUrl(), QStringLiteral("a.docx"), folder, &local, copy);
        QCOMPARE(server.Requests(QStringLiteral("a.docx")), 0); // a file that is there is not fetched again
    }
    QCOMPARE(local, QDir(folder).filePath(QStringLiteral("a.docx")));
    QCOMPARE(ReadBytes(QDir(folder).filePath(QStringLiteral("a.docx"))), QByteArray("EDITED"));
    QCOMPARE(ReadBytes(QDir(copy).filePath(QStringLiteral("a.docx"))), QByteArray("PRISTINE"));

    // Present in the folder but not yet in the copy folder: the copy is made from the local file.
    QFile::remove(QDir(copy).filePath(QStringLiteral("a.docx")));
    // With only the copy folder missing the file, the copy takes the locally edited bytes, and the
    // server is still not asked.
    DownloadFile(server.BaseUrl(), QStringLiteral("a.docx"), folder, &local, copy);
    QCOMPARE(ReadBytes(QDir(copy).filePath(QStringLiteral("a.docx"))), QByteArray("EDITED"));
}

void TestRemoteFiles::downloadFailuresLeaveNothing_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("404") << int(TFileServer::Mode::NotFound);
    QTest::newRow("500") << int(TFileServer::Mode::ServerError);
    QTest::newRow("slower than the time-out") << int(TFileServer::Mode::Slow);
    QTest::newRow("body cut short") << int(TFileServer::Mode::CutShort);
}

// Every failure must clear the caller's path (`local` starts as "stale") and leave no partial file
// in either folder. The same name then downloads in full, so a failure is not remembered.
void TestRemoteFiles::downloadFailuresLeaveNothing()
{
    QFETCH(int, mode);
    TFileServer server;
    server.Put(QStringLiteral("big.xlsx"), QByteArray(50000, 'x'));
    server.SetMode(QStringLiteral("big.xlsx"), TFileServer::Mode(mode));
    // With a 1500 ms delay and a 300 ms time-out, the Slow row can end only by the time-out.
    server.SetSlowDelay(1500);
    Http::SetTransferTimeout(300);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("f"));
    const QString copy = dir.filePath(QStringLiteral("c"));
    QDir().mkpath(folder);
    QDir().mkpath(copy);
    QString local = QStringLiteral("stale");
    DownloadFile(server.BaseUrl(), QStringLiteral("big.xlsx"), folder, &local, copy);
    QCOMPARE(local, QString());
    QCOMPARE(FilesIn(folder), QStringList());
    QCOMPARE(FilesIn(copy), QStringList());
    // The next call tries again and, once the server answers, fills the cache.
    server.SetMode(QStringLiteral("big.xlsx"), TFileServer::Mode::Normal);
    Http::SetTransferTimeout(2000);
    DownloadFile(server.BaseUrl(), QStringLiteral("big.xlsx"), folder, &local, copy);
    QCOMPARE(ReadBytes(local).size(), 50000);
    QCOMPARE(ReadBytes(QDir(copy).filePath(QStringLiteral("big.xlsx"))).size(), 50000);
}

void TestRemoteFiles::boundedTransfers_data()
{
    // A server that misbehaves slowly or without end: every transfer ends by
    // its deadline or its size bound, writes nothing, and the program's event
    // loop keeps running meanwhile.
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("deadline"); // each row can end only by the limit it names
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<bool>("waits"); // long enough for the test's timer to fire meanwhile
    QTest::newRow("one byte every 100 ms, past the deadline") << int(TFileServer::Mode::Trickle) << 800 << 1024 * 1024 << true;
    QTest::newRow("a body without end, past the size bound") << int(TFileServer::Mode::Endless) << 100000 << 1024 * 1024 << false;
}

// Both limit sets passed to SetLimits get the row's values, so a download ends by whichever bound
// the row's server mode reaches first.
void TestRemoteFiles::boundedTransfers()
{
    QFETCH(int, mode);
    QFETCH(int, deadline);
    QFETCH(int, maxBytes);
    QFETCH(bool, waits);
    TFileServer server;
    server.Put(QStringLiteral("task.docx"), QByteArray(2000, 'x'));
    server.SetMode(QStringLiteral("task.docx"), TFileServer::Mode(mode));
    // Trickle sends 2000 bytes at one byte per 100 ms, about 200 s, so the 800 ms deadline ends
    // it. The Endless row's 100000 ms deadline leaves only the 1 MiB bound to stop it.
    server.SetSlowDelay(100);
    const TTransferLimits tight{maxBytes, deadline};
    Http::SetLimits(tight, tight);
    QTemporaryDir dir;
    int ticks = 0;
    QTimer tick; // not a window's: it runs during the wait
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(20);
    QString local = QStringLiteral("stale");
    DownloadFile(server.BaseUrl(), QStringLiteral("task.docx"), dir.path(), &local, QString());
    // The limits are reset before any comparison, because a failing QCOMPARE returns at once and
    // would leave the tight limits for later tests.
    Http::SetLimits({}, {});
    QCOMPARE(local, QString());
    // Hidden entries are listed too, so a leftover temporary file would also fail the test.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Only the slow row is long enough to be sure the 20 ms timer fired; the endless body may
    // reach its bound sooner.
    if (waits)
        QVERIFY(ticks > 0);
}

void TestRemoteFiles::downloadRefusesUnsafeNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent") << "..";
    QTest::newRow("parent in last part") << "a/..";
    QTest::newRow("dot") << "a/.";
    QTest::newRow("backslash") << "a/..\\..\\evil.txt";
    QTest::newRow("drive colon") << "C:evil.txt";
    QTest::newRow("quoted slash") << "\"../evil.txt\"";
    QTest::newRow("trailing slash") << "dir/";
}

// Each name is refused before any request is sent. The folder sits two levels down, so a write
// through ".." into its parent would also be caught.
void TestRemoteFiles::downloadRefusesUnsafeNames()
{
    QFETCH(QString, name);
    TFileServer server;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("inner/f"));
    QDir().mkpath(folder);
    QString local = QStringLiteral("stale");
    DownloadFile(server.BaseUrl(), name, folder, &local, QString());
    QCOMPARE(local, QString());
    // Zero requests shows the check happens before the transfer, not after the body arrives.
    QCOMPARE(server.TotalRequests(), 0);
    QCOMPARE(FilesIn(folder), QStringList());
    QCOMPARE(FilesIn(dir.filePath(QStringLiteral("inner"))), QStringList());
}

// A file URL base is fetched like the HTTP server. The address keeps the whole remote name, while
// the saved file takes only its last item.
void TestRemoteFiles::downloadFromFileUrl()
{
    QTemporaryDir served;
    WriteBytes(served.filePath(QStringLiteral("素材/任务 文件.docx")), "LOCAL");
    QTemporaryDir dir;
    QString local;
    const QString base = QUrl::fromLocalFile(served.path()).toString();
    DownloadFile(base, QStringLiteral("素材/\"任务 文件.docx\""), dir.path(), &local, QString());
    // The quotes stay in the address, so this name points to no file, though its last item would
    // be valid.
    QCOMPARE(local, QString()); // the quoted name's address does not exist on the server
    DownloadFile(base, QStringLiteral("素材/任务 文件.docx"), dir.path(), &local, QString());
    // The blank splits the last part, so "任务 文件.docx" is stored as "文件.docx".
    QCOMPARE(local, dir.filePath(QStringLiteral("文件.docx")));
    QCOMPARE(ReadBytes(local), QByteArray("LOCAL"));
    DownloadFile(base, QStringLiteral("missing.docx"), dir.path(), &local, QString());
    QCOMPARE(local, QString());
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("文件.docx")});
}

// Each loader must leave the image untouched when it fails. The request counts at the end show
// which failures reached the server.
void TestRemoteFiles::pictureLoaders()
{
    TFileServer server;
    server.Put(QStringLiteral("a.jpg"), TestPicture("JPG", 30, 12, Qt::red));
    server.Put(QStringLiteral("b.png"), TestPicture("PNG", 8, 9, Qt::blue));
    server.Put(QStringLiteral("garbage.png"), "not a picture");
    server.Put(QStringLiteral("png-as.jpg"), TestPicture("PNG", 20, 10, Qt::green));
    TBankFixture bank;
    bank.Module->FileBaseURL = server.BaseUrl();
    QImage image;
    QVERIFY(bank.Module->LoadJpgFromURL(&image, QStringLiteral("a.jpg")));
    QCOMPARE(image.size(), QSize(30, 12));
    QVERIFY(bank.Module->LoadPngFromURL(&image, QStringLiteral("b.png")));
    QCOMPARE(image.size(), QSize(8, 9));
    // Failures leave the picture as it was.
    QVERIFY(!bank.Module->LoadPngFromURL(&image, QStringLiteral("missing.png")));
    QCOMPARE(image.size(), QSize(8, 9));
    QVERIFY(!bank.Module->LoadPngFromURL(&image, QStringLiteral("garbage.png")));
    QCOMPARE(image.size(), QSize(8, 9));
    // PNG bytes behind a .jpg name are refused by the JPEG loader, so a decode in the asked-for
    // format is required.
    QVERIFY(!bank.Module->LoadJpgFromURL(&image, QStringLiteral("png-as.jpg")));
    QCOMPARE(image.size(), QSize(8, 9));
    server.SetMode(QStringLiteral("a.jpg"), TFileServer::Mode::ServerError);
    QVERIFY(!bank.Module->LoadJpgFromURL(&image, QStringLiteral("a.jpg")));
    QCOMPARE(image.size(), QSize(8, 9));
    bank.Module->FileBaseURL.clear();
    QVERIFY(!bank.Module->LoadPngFromURL(&image, QStringLiteral("b.png")));
    QCOMPARE(image.size(), QSize(8, 9));
    // a.jpg was asked for twice, for the success and the 500. b.png only once, because the call
    // with an empty FileBaseURL sent no request.
    QCOMPARE(server.Requests(QStringLiteral("a.jpg")), 2);
    QCOMPARE(server.Requests(QStringLiteral("b.png")), 1);
}

// Seven pictures each answer after 400 ms. FetchPictures returns how many loaded, and each slot
// gets its own picture, shown by the widths 10 to 16 in order.
void TestRemoteFiles::picturesFetchedTogether()
{
    TFileServer server;
    QVector<TImageLoad> loads;
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("p%1.png").arg(i);
        server.Put(name, TestPicture("PNG", 10 + i, 10));
        server.SetMode(name, TFileServer::Mode::Slow);
        loads << TImageLoad{name, PictureKind::Png, {}, false};
    }
    server.SetSlowDelay(400);
    QCOMPARE(FetchPictures(server.BaseUrl(), loads), 7);
    // All seven were asked for before the first answer came: one wait, not seven.
    QCOMPARE(server.MaxInFlight(), 7);
    for (int i = 0; i < 7; ++i)
        QCOMPARE(loads.at(i).Image.width(), 10 + i);
}

// A timer owned by a window must not fire while FetchPictures waits. The `waiting` flag limits
// counting to that call.
void TestRemoteFiles::timersHeldDuringTransfer()
{
    TFileServer server;
    server.Put(QStringLiteral("slow.png"), TestPicture("PNG", 20, 10, Qt::gray));
    server.SetMode(QStringLiteral("slow.png"), TFileServer::Mode::Slow);
    server.SetSlowDelay(500);
    QWidget window;
    QTimer windowTimer(&window);
    int ticksDuringWait = 0;
    bool waiting = false;
    connect(&windowTimer, &QTimer::timeout, this, [&] {
        if (waiting)
            ++ticksDuringWait;
    });
    windowTimer.start(20);
    QVector<TImageLoad> loads{TImageLoad{QStringLiteral("slow.png"), PictureKind::Png, {}, false}};
    waiting = true;
    FetchPictures(server.BaseUrl(), loads);
    waiting = false;
    QCOMPARE(ticksDuringWait, 0);
    QVERIFY(loads.first().Loaded);
    // Afterwards the window's timer runs again.
    int after = 0;
    connect(&windowTimer, &QTimer::timeout, this, [&] { ++after; });
    // QTRY_VERIFY spins the event loop until the condition holds or its default time-out passes,
    // so the held timer must resume after the call.
    QTRY_VERIFY(after > 0);
}

// StartPictures returns at once and calls back when its transfers end. ForgetPictures empties the
// picture memory first, so the first start really goes to the server.
void TestRemoteFiles::startedTransfersLeaveTheLoopRunning()
{
    TFileServer server;
    server.Put(QStringLiteral("slow.png"), TestPicture("PNG", 20, 10, Qt::gray));
    server.SetMode(QStringLiteral("slow.png"), TFileServer::Mode::Slow);
    server.SetSlowDelay(500);
    ForgetPictures();
    QWidget window;
    QTimer windowTimer(&window);
    int ticks = 0;
    connect(&windowTimer, &QTimer::timeout, this, [&] { ++ticks; });
    windowTimer.start(20);
    int done = 0;
    QSize got;
    const auto picture = [] { return QVector<TImageLoad>{TImageLoad{QStringLiteral("slow.png"), PictureKind::Png, {}, false}}; };
    TTransfers running = StartPictures(server.BaseUrl(), picture(), [&](QVector<TImageLoad>& loads) {
        ++done;
        got = loads.constFirst().Image.size();
    });
    QVERIFY(running.Running());
    QCOMPARE(done, 0); // returns at once
    QTRY_COMPARE(done, 1);
    // A 500 ms answer with a 20 ms timer gives about 25 ticks, so 10 leaves a wide margin.
    QVERIFY(ticks >= 10); // the window's timer ran all along
    QCOMPARE(got, QSize(20, 10));
    QVERIFY(!running.Running());
    // Seen once, it comes from memory: done runs before the call returns.
    TTransfers again = StartPictures(server.BaseUrl(), picture(), [&](QVector<TImageLoad>&) { ++done; });
    // A picture seen before is answered from memory, so the callback runs before StartPictures
    // returns and no second request is made.
    QCOMPARE(done, 2);
    QCOMPARE(server.Requests(QStringLiteral("slow.png")), 1);
    // Transfers ended by their owner never report.
    ForgetPictures();
    {
        // The TTransfers is destroyed at the end of this block while its answer is still 500 ms
        // away. Waiting 1000 ms then shows the callback never runs.
        TTransfers ended = StartPictures(server.BaseUrl(), picture(), [&](QVector<TImageLoad>&) { ++done; });
        QVERIFY(ended.Running());
    }
    QTest::qWait(1000);
    QCOMPARE(done, 2);
}

// QTEST_MAIN defines main, which builds the application object that the widgets need and runs the
// private slots in declaration order.
QTEST_MAIN(TestRemoteFiles)
void TestRemoteFiles::limitsFromText_data()
{
    // Limits come from text giving megabytes and seconds. Each field falls back to its own default
    // on its own: 20 MiB and 30 s for pictures. The fallback applies when the text is empty, zero,
    // negative, not a whole number, or above a terabyte or a day (100000 s is more than 86400).
    QTest::addColumn<QString>("megabytes");
    QTest::addColumn<QString>("seconds");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("deadlineMs");
    const qint64 mb = 1024 * 1024;
    QTest::newRow("both set") << "50" << "60" << 50 * mb << 60000;
    QTest::newRow("blanks around") << " 5 " << " 9 " << 5 * mb << 9000;
    QTest::newRow("none set") << "" << "" << 20 * mb << 30000;
    QTest::newRow("only the size") << "8" << "" << 8 * mb << 30000;
    QTest::newRow("only the time") << "" << "300" << 20 * mb << 300000;
    QTest::newRow("zero keeps the default") << "0" << "0" << 20 * mb << 30000;
    QTest::newRow("negative keeps the default") << "-5" << "-1" << 20 * mb << 30000;
    QTest::newRow("not a number") << "20MB" << "half a minute" << 20 * mb << 30000;
    QTest::newRow("a fraction is not a whole number") << "1.5" << "2.5" << 20 * mb << 30000;
    QTest::newRow("beyond a terabyte or a day") << "2000000" << "100000" << 20 * mb << 30000;
}

void TestRemoteFiles::limitsFromText()
{
    QFETCH(QString, megabytes);
    QFETCH(QString, seconds);
    QFETCH(qint64, maxBytes);
    QFETCH(int, deadlineMs);
    // The picture defaults are passed as the fallback, so the rows' default columns are those
    // values.
    const TTransferLimits got = Http::LimitsFrom(megabytes, seconds, Http::DefaultPictureLimits);
    QCOMPARE(got.MaxBytes, maxBytes);
    QCOMPARE(got.DeadlineMs, deadlineMs);
}

// The limits live in Http, not in the bank, so each bank opened replaces them. By the values
// checked, parameters 3 and 4 set the picture megabytes and seconds, and 5 and 6 set the file
// ones.
void TestRemoteFiles::limitsFromTheBank()
{
    {
        // A deployment's limits, read when the bank is opened.
        TBankFixture bank({QStringLiteral("INSERT INTO T_SYS_PARAM (F_SPARAM_ID,F_SPARAM_FLAG,F_SPARAM_VALUE) VALUES "
                                          "(3,0,'2'),(4,0,'5'),(5,0,'700'),(6,0,'600'),(6,1,'1')")});
        // The extra row (6,1,'1') leaves the file deadline at 600 s, so only the flag-0 row for
        // parameter 6 is used.
        QCOMPARE(Http::PictureLimits().MaxBytes, qint64(2) * 1024 * 1024);
        QCOMPARE(Http::PictureLimits().DeadlineMs, 5000);
        QCOMPARE(Http::FileLimits().MaxBytes, qint64(700) * 1024 * 1024);
        QCOMPARE(Http::FileLimits().DeadlineMs, 600000);
    }
    // A bank without them: the defaults again.
    TBankFixture plain;
    // The first bank is closed by the end of its block, and opening one without these rows brings
    // back the defaults, not the previous values.
    QCOMPARE(Http::PictureLimits().MaxBytes, Http::DefaultPictureLimits.MaxBytes);
    QCOMPARE(Http::FileLimits().DeadlineMs, Http::DefaultFileLimits.DeadlineMs);
}

#include "tst_remotefiles.moc"
