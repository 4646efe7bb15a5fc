// The explanation viewer and the error report, through their handlers, with a
// real short video from the loopback file server where the multimedia
// backend can play.

#include "FileServer.h"
#include "TestHooks.h"
#include "ProcessSetup.h"
#include "RemoteFiles.h"
#include "SafeText.h"
#include "TestSupport.h"
#include "exam/UnExam.h"
#include "explain/MediaTime.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"
#include "explain/VideoControl.h"
#include "BoxText.h"
#include "ViewPlugins.h"
#include "WorkArea.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTextLayout>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

namespace {

// Reads the demo video named by the DEMO_VIDEO build macro. A missing file gives an empty array,
// so the server then serves an empty v.mp4.
QByteArray demoVideo()
{
    QFile f(QStringLiteral(DEMO_VIDEO));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Questions 1 to 6 pair an answer with text, video and picture explanations in different
// combinations. Question 7 is type 4 with two office reference files, one of them with markup in
// its name. The four error categories feed the report's choices, and paper 5 holds question 1.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_ANSWER,F_PARSE_INFO,F_PARASE_MP4,F_PARSE_IMG) VALUES "
                   "(1,1,'t',2,'A|C','文字解析内容','',''),"
                   "(2,1,'t',2,'B','','v.mp4',''),"
                   "(3,1,'t',2,'B','','','p.JPG'),"
                   "(4,1,'t',2,'B','','','p.png'),"
                   "(5,1,'t',2,'B','','','p.gif'),"
                   "(6,1,'t',2,'D','全部','v.mp4','p.png'),"
                   "(7,4,'t',20,'office/word01/answer/计算机发展简史.docx|office/x/<b>表.xlsx','','','')"),
    QStringLiteral("INSERT INTO T_DICT_CORRECT VALUES (1,'题目有误'),(2,'答案有误'),(3,'解析有误'),(4,'其他')"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'p',2,1,10)"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,1,1)"),
};

// Receives the addresses the desktop would open.
class TUrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Every address handed to open, in the order received.
    QList<QUrl> Opened;
public slots:
    // Named open because setUrlHandler below calls the slot by that name, passing the URL.
    void open(const QUrl& url) { Opened << url; }
};

} // namespace

// Drives the explanation window, the error report and the exam buttons that open them, each
// against a fresh bank, box recorder and file server.
class TestExplain : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void playerLoadedAtFirstVideo();
    void boxLines_data();
    void boxLines();
    void boxLinesLongWordBroken();
    void boxShowsItsLines();
    void restoredSize_data();
    void restoredSize();
    void openedSizeOnTheScreen();
    void formatMediaTime_data();
    void formatMediaTime();
    void loadExplanation_data();
    void loadExplanation();
    void pictureFailsThenRetries();
    void noRowOrTwoRows();
    void playPauseCaptions();
    void withoutMediaLibraries();
    void seekArithmetic();
    void realVideoPlaysAndSeeks();
    void reportChecks();
    void reportStoresExactly_data();
    void reportStoresExactly();
    void reportFailureKeepsInputs();
    void examButtonsOpenTheWindows();
    void officeReferenceAsFileNames_data();
    void officeReferenceAsFileNames();

private:
    // Made in init and dropped in cleanup, so no test sees another test's rows, recorded boxes or
    // served files.
    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
    std::unique_ptr<TFileServer> m_server;
};

void TestExplain::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    m_server = std::make_unique<TFileServer>();
    // The pictures are generated at known sizes so that tests can compare the loaded pixmap's
    // size. p.gif holds PNG bytes but is never requested.
    m_server->Put(QStringLiteral("p.JPG"), TestPicture("JPG", 40, 30));
    m_server->Put(QStringLiteral("p.png"), TestPicture("PNG", 50, 20));
    m_server->Put(QStringLiteral("p.gif"), TestPicture("PNG", 5, 5));
    m_server->Put(QStringLiteral("v.mp4"), demoVideo());
    // User 3 is the id stored with each error report.
    Dm->UserID = 3;
    // Every remote file is fetched from this test's loopback server.
    Dm->FileBaseURL = m_server->BaseUrl();
    Http::SetTransferTimeout(3000);
    ForgetPictures(); // each test's server has pictures of its own under the same names
    // Set back on for each test, since withoutMediaLibraries turns it off.
    TVideoControl::LibrariesAvailable() = true;
}

void TestExplain::cleanup()
{
    // Drops any modal-window hook, whose lambda may hold references to a finished test's locals.
    TestHooks::ModalWindow.Set({});
    m_server.reset();
    m_boxes.reset();
    m_bank.reset();
}

namespace {

// Message texts for the box tests: a sentence split by commas, one holding a long path, and one
// packed with closing punctuation.
const QString kThanks = QStringLiteral("您反馈的错误我们已经收到，我们将在2个工作日内进行处理，谢谢！");
const QString kMoved = QStringLiteral("上次练习的文件已移到 /home/考生/砚桥题库/QFiles/UserAnswer/1001/备份/20261212-235220，可在那里找回。");
const QString kClosing = QStringLiteral("（每道题都要作答）。请检查：文件名、格式，然后再试！好的。");

int advance(const QFontMetrics& fm, const QString& text)
{
    return fm.horizontalAdvance(text);
}

} // namespace

// The second column lists runs that must land whole on one line at every width tried.
void TestExplain::boxLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("whole"); // words (a clause) and paths no line may split
    QTest::newRow("thanks") << kThanks << QStringList{"您反馈的错误我们已经收到，", "我们将在2个工作日内进行处理，", "谢谢！"};
    QTest::newRow("path in a sentence")
        << kMoved << QStringList{"/home/考生/砚桥题库/QFiles/UserAnswer/1001/备份/20261212-235220", "找回。"};
    QTest::newRow("windows path") << QStringLiteral("文件已移到 C:\\砚桥题库\\QFiles\\UserAnswer\\1001\\备份\\20261212-235220 里。")
                                  << QStringList{"C:\\砚桥题库\\QFiles\\UserAnswer\\1001\\备份\\20261212-235220", "里。"};
    QTest::newRow("closing punctuation") << kClosing << QStringList{"（每道题都要作答）。", "请检查：", "文件名、", "格式，", "然后再试！", "好的。"};
    QTest::newRow("latin words") << QStringLiteral("Cannot open the file because another program holds it, thanks!")
                                 << QStringList{"Cannot", "another", "program", "thanks!"};
}

void TestExplain::boxLines()
{
    // Every width from a short line to a long one: the lines cover the text,
    // fit, and never split a word, a path or closing punctuation off.
    QFETCH(QString, text);
    QFETCH(QStringList, whole);
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const QString closing = QStringLiteral("！，。）、：；？”");
    int longest = 0;
    for (const QString& run : whole)
        longest = qMax(longest, advance(fm, run));
    const int em = advance(fm, QStringLiteral("中"));
    // From the widest run with a closing mark after it, which stays with it.
    for (int width = longest + em + 2; width <= advance(fm, text) + em; width += em / 3) {
        const QStringList lines = BoxLines(text, font, width);
        const QString at = QStringLiteral("width %1: %2").arg(width).arg(lines.join(QLatin1Char('|')));
        QVERIFY2(!lines.isEmpty(), qPrintable(at));
        QString joined;
        for (const QString& line : lines) {
            QVERIFY2(advance(fm, line) <= width, qPrintable(at));
            // No line may be empty or begin with a closing mark such as ， or ）.
            QVERIFY2(!line.isEmpty() && !closing.contains(line.front()), qPrintable(at));
            // A blank at a break is dropped from the lines. It is put back when the text has a
            // space where the rebuilt string ends, so the join must equal the text exactly.
            if (!joined.isEmpty() && !joined.back().isSpace() && !line.isEmpty() && text.mid(joined.size(), 1) == QStringLiteral(" "))
                joined += QLatin1Char(' ');
            joined += line;
        }
        QCOMPARE(joined, text);
        for (const QString& run : whole) {
            bool inOneLine = false;
            for (const QString& line : lines)
                inOneLine = inOneLine || line.contains(run);
            QVERIFY2(inOneLine, qPrintable(at + QStringLiteral(" splits ") + run));
        }
    }
}

void TestExplain::boxLinesLongWordBroken()
{
    // A path longer than a line is broken where it reaches the edge, not lost;
    // a new line starts each paragraph.
    const QFont font = QApplication::font();
    const QFontMetrics fm(font);
    const QString path = QStringLiteral("/home/a/QFiles/UserAnswer/1001/备份/20261212-235220");
    // Half the path's width forces the path onto at least two lines after the first paragraph's
    // line.
    const int width = advance(fm, path) / 2;
    const QStringList lines = BoxLines(QStringLiteral("移到\n") + path, font, width);
    QVERIFY2(lines.size() >= 3, qPrintable(lines.join(QLatin1Char('|'))));
    QCOMPARE(lines.first(), QStringLiteral("移到"));
    QCOMPARE(lines.mid(1).join(QString()), path);
    for (const QString& line : lines)
        QVERIFY(advance(fm, line) <= width);
    // Empty text still yields one empty line.
    QCOMPARE(BoxLines(QString(), font, 100), QStringList{QString()});
}

void TestExplain::boxShowsItsLines()
{
    // A real box: its label holds the lines BoxLines makes and lays them out
    // as they are, no line broken again.
    m_boxes.reset();
    const QString text = kThanks + kMoved;
    QStringList shown;
    QStringList laidOut;
    int labelWidth = 0;
    // The zero-delay timer fires inside the box's own event loop. It reads the label named
    // qt_msgbox_label, then accepts the box so that Information returns.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) {
            shown = label->text().split(QLatin1Char('\n'));
            labelWidth = label->contentsRect().width();
            // The label's own word wrapping at its width.
            for (const QString& para : shown) {
                QTextLayout layout(para, label->font());
                QTextOption option;
                option.setWrapMode(QTextOption::WordWrap);
                layout.setTextOption(option);
                layout.beginLayout();
                for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                    line.setLineWidth(labelWidth);
                    // Each wrapped line is trimmed, since word wrap leaves trailing blanks on it.
                    laidOut << para.mid(line.textStart(), line.textLength()).trimmed();
                }
                layout.endLayout();
            }
        }
        box->accept();
    });
    TBsDlg::Information(nullptr, QStringLiteral("纠错"), text);
    // Recreated so that cleanup and any later step find a recorder.
    m_boxes = std::make_unique<TBoxRecorder>();
    QVERIFY(shown.size() >= 2);
    QVERIFY2(laidOut == shown, qPrintable(QStringLiteral("%1 wide: %2 laid out as %3").arg(labelWidth).arg(shown.join(QLatin1Char('|')), laidOut.join(QLatin1Char('|')))));
    // Blanks are removed before comparing because line breaks may drop them.
    QCOMPARE(shown.join(QString()).remove(QLatin1Char(' ')), QString(text).remove(QLatin1Char(' ')));
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QString& l) { return l.contains(QStringLiteral("谢谢！")); }));
    QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
                        [](const QString& l) { return l.contains(QStringLiteral("/home/考生/砚桥题库/QFiles/UserAnswer/1001/备份/20261212-235220")); }));
}

void TestExplain::restoredSize_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QSize>("size");
    // The explanation window's wanted size.
    const QSize explanation(767, 683);
    const QMargins thinFrame(1, 23, 1, 1); // a border and a title bar
    QTest::newRow("800 wide, thin frame") << explanation << QSize() << QSize(800, 760) << thinFrame << explanation;
    QTest::newRow("800 wide, frame not known yet") << explanation << QSize() << QSize(800, 760) << kFallbackFrame << explanation;
    QTest::newRow("width just fits the frame") << explanation << QSize() << QSize(769, 707) << thinFrame << explanation;
    // The thin frame takes 2 pixels of width and 24 of height, so a 768 by 706 area leaves 766 by
    // 682 and the size shrinks to that.
    QTest::newRow("one pixel short each way") << explanation << QSize() << QSize(768, 706) << thinFrame << QSize(766, 682);
    // 600 - 24 leaves 576 of height, while the width stays as wanted.
    QTest::newRow("title bar taken from the height") << explanation << QSize() << QSize(1024, 600) << thinFrame << QSize(767, 576);
    // 780 - 20 = 760 wide and 700 - 50 = 650 high.
    QTest::newRow("wide borders") << explanation << QSize() << QSize(780, 700) << QMargins(10, 40, 10, 10) << QSize(760, 650);
    QTest::newRow("no frame") << explanation << QSize() << QSize(767, 683) << QMargins() << explanation;
    // The 700 by 600 minimum holds even though the area leaves only 638 by 456.
    QTest::newRow("minimum wins over the room") << explanation << QSize(700, 600) << QSize(640, 480) << thinFrame << QSize(700, 600);
    QTest::newRow("large screen keeps the size") << QSize(1004, 720) << QSize() << QSize(1920, 1040) << thinFrame << QSize(1004, 720);
}

void TestExplain::restoredSize()
{
    QFETCH(QSize, wanted);
    QFETCH(QSize, minimum);
    QFETCH(QSize, area);
    QFETCH(QMargins, frame);
    QFETCH(QSize, size);
    // An invalid minimum in a row is passed as 0 by 0, meaning no minimum.
    QCOMPARE(RestoredSize(wanted, minimum.isValid() ? minimum : QSize(0, 0), area, frame), size);
}

void TestExplain::openedSizeOnTheScreen()
{
    // No framed window is shown here: the room is the fallback frame's.
    QCOMPARE(FrameMargins(nullptr), kFallbackFrame);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The screen must be wide enough for the full width plus the fallback frame.
    QVERIFY(area.width() >= 767 + kFallbackFrame.left() + kFallbackFrame.right());
    TFrmExplan w;
    QCOMPARE(w.width(), 767);
    QCOMPARE(w.height(), qMin(683, area.height() - kFallbackFrame.top() - kFallbackFrame.bottom()));
    // Centred: the frame as much left as right of it.
    const int left = w.x() - area.left();
    // A QRect's right() is its last pixel, hence the + 1. The two gaps may differ by one pixel
    // when the spare room is odd.
    const int right = area.right() + 1 - (w.x() + w.width() + kFallbackFrame.left() + kFallbackFrame.right());
    QVERIFY2(qAbs(left - right) <= 1, qPrintable(QStringLiteral("%1 %2").arg(left).arg(right)));
}

// LibraryMapped tells whether a library is mapped into this process. A text-only explanation must
// leave the multimedia library unloaded, and a video one must load it. QtTest runs slots in
// declaration order, which is why this test is declared first.
void TestExplain::playerLoadedAtFirstVideo()
{
#ifndef Q_OS_LINUX
    QSKIP("reads the process's mapped libraries on Linux only");
#else
    // Runs first: nothing of this test binary has opened a video before.
    QVERIFY(!LibraryMapped(QStringLiteral("libQt6Multimedia")));
    TFrmExplan text;
    text.QuestionID = 1;
    text.LoadExplanation();
    QVERIFY(!LibraryMapped(QStringLiteral("libQt6Multimedia")));
    TFrmExplan video;
    video.QuestionID = 2;
    video.LoadExplanation();
    QVERIFY(LibraryMapped(QStringLiteral("libQt6Multimedia")));
#endif
}

// FormatMediaTime takes microseconds, so 61000000 is 61 s, and the text is shifted by 5 ms. So 0
// shows .005, and 3599.996 s shows 01:00:00.001. For negative times each field keeps the sign: -1
// s plus 5 ms is -995 ms, and -61 s plus 5 ms shows -1 minute, 0 seconds and -995 ms.
void TestExplain::formatMediaTime_data()
{
    QTest::addColumn<qint64>("t");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00.005";
    QTest::newRow("61 s") << qint64(61000000) << "00:01:01.005";
    QTest::newRow("just under an hour") << qint64(3599996000) << "01:00:00.001";
    // NoMediaTime shows N/A.
    QTest::newRow("no time") << NoMediaTime << "N/A";
    QTest::newRow("ten hours") << qint64(36000000000) << "10:00:00.005";
    QTest::newRow("-5 ms") << qint64(-5000) << "00:00:00.000";
    QTest::newRow("-1 s") << qint64(-1000000) << "00:00:00.-995";
    QTest::newRow("-61 s") << qint64(-61000000) << "00:-01:00.-995";
}

void TestExplain::formatMediaTime()
{
    QFETCH(qint64, t);
    QFETCH(QString, text);
    QCOMPARE(FormatMediaTime(t), text);
}

// The tabs listed are the visible ones, in order, and ★ marks a tab with content. The text tab
// always shows; the video and picture tabs show only when they have content.
void TestExplain::loadExplanation_data()
{
    QTest::addColumn<int>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("picture");
    QTest::newRow("text only") << 1 << "正确答案：A|C" << QStringList{"★文字解析"} << "文字解析内容" << QSize();
    QTest::newRow("video only") << 2 << "正确答案：B" << QStringList{"文字解析", "★视频解析"} << "" << QSize();
    QTest::newRow("JPG upper case") << 3 << "正确答案：B" << QStringList{"文字解析", "★图片解析"} << "" << QSize(40, 30);
    QTest::newRow("png") << 4 << "正确答案：B" << QStringList{"文字解析", "★图片解析"} << "" << QSize(50, 20);
    // A gif explanation marks the picture tab but loads nothing, and loadExplanation checks that
    // the file is never requested.
    QTest::newRow("gif: marked and empty") << 5 << "正确答案：B" << QStringList{"文字解析", "★图片解析"} << "" << QSize();
    QTest::newRow("all three") << 6 << "正确答案：D" << QStringList{"★文字解析", "★视频解析", "★图片解析"} << "全部" << QSize(50, 20);
}

void TestExplain::pictureFailsThenRetries()
{
    // The window opens while its picture is missing, says so, and fetches it
    // again on a click once it is there.
    m_server->SetMode(QStringLiteral("p.png"), TFileServer::Mode::NotFound);
    TFrmExplan w;
    w.QuestionID = 4;
    w.LoadExplanation();
    auto* image = get<QLabel>(&w, "ImgPrase");
    QCOMPARE(image->text(), QStringLiteral("图片加载中…"));
    // Waits until the fetch has ended, here by failing.
    QVERIFY(QTest::qWaitFor([&w] { return !w.PicturePending(); }, 10000));
    QCOMPARE(image->text(), QStringLiteral("图片加载失败，点击重试"));
    QVERIFY(image->pixmap().isNull());
    m_server->SetMode(QStringLiteral("p.png"), TFileServer::Mode::Normal);
    QTest::mouseClick(image, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(QTest::qWaitFor([&w] { return !w.PicturePending(); }, 10000));
    QCOMPARE(image->pixmap().size(), QSize(50, 20));
    // One failed request and one retry.
    QCOMPARE(m_server->Requests(QStringLiteral("p.png")), 2);
}

void TestExplain::loadExplanation()
{
    QFETCH(int, question);
    QFETCH(QString, answer);
    QFETCH(QStringList, tabs);
    QFETCH(QString, text);
    QFETCH(QSize, picture);
    TFrmExplan w;
    QCOMPARE(w.windowTitle(), QStringLiteral("查看解析"));
    w.QuestionID = question;
    w.LoadExplanation();
    // Pictures load in the background, and PicturePending turns false when the fetch ends.
    QVERIFY(QTest::qWaitFor([&w] { return !w.PicturePending(); }, 10000));
    QCOMPARE(get<QLabel>(&w, "LBAnswer")->text(), answer);
    auto* pages = get<QTabWidget>(&w, "PG1");
    QStringList shown;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i))
            shown << pages->tabText(i);
    }
    QCOMPARE(shown, tabs);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(get<QPlainTextEdit>(&w, "MemoPrase")->toPlainText(), text);
    QCOMPARE(get<QLabel>(&w, "ImgPrase")->pixmap().isNull() ? QSize() : get<QLabel>(&w, "ImgPrase")->pixmap().size(), picture);
    const bool video = tabs.contains(QStringLiteral("★视频解析"));
    // A player exists, and the play and seek controls are enabled, only for a question with a
    // video.
    QCOMPARE(w.FFPlayer() != nullptr, video);
    QCOMPARE(get<QPushButton>(&w, "BtnPlay")->isEnabled(), video);
    QCOMPARE(get<QSlider>(&w, "TrackBar")->isEnabled(), video);
    QCOMPARE(m_server->Requests(QStringLiteral("p.gif")), 0);
}

void TestExplain::noRowOrTwoRows()
{
    // Question 99 has no row.
    TFrmExplan none;
    none.QuestionID = 99;
    none.LoadExplanation();
    QCOMPARE(get<QLabel>(&none, "LBAnswer")->text(), QStringLiteral("正确答案："));
    // With no row, the video and picture tabs stay visible and the play button stays disabled.
    QVERIFY(get<QTabWidget>(&none, "PG1")->isTabVisible(1));
    QVERIFY(get<QTabWidget>(&none, "PG1")->isTabVisible(2));
    QVERIFY(!get<QPushButton>(&none, "BtnPlay")->isEnabled());

    // A view that doubles question 1 makes its lookup return two rows. The window treats that like
    // no row: a bare answer label and empty text.
    m_bank->ChangeSchema({QStringLiteral("ALTER TABLE T_QUESTION RENAME TO T_QUESTION_BASE"),
                          QStringLiteral("CREATE VIEW T_QUESTION AS SELECT * FROM T_QUESTION_BASE UNION ALL SELECT * FROM T_QUESTION_BASE WHERE F_QUESTION_ID=1")});
    TFrmExplan two;
    two.QuestionID = 1;
    two.LoadExplanation();
    QCOMPARE(get<QLabel>(&two, "LBAnswer")->text(), QStringLiteral("正确答案："));
    QCOMPARE(get<QPlainTextEdit>(&two, "MemoPrase")->toPlainText(), QString());
}

void TestExplain::playPauseCaptions()
{
    TFrmExplan w;
    w.QuestionID = 2;
    w.LoadExplanation();
    auto* play = get<QPushButton>(&w, "BtnPlay");
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QStringList captions;
    // Three clicks leave the video playing, so the panel click below pauses it.
    for (int i = 0; i < 3; ++i) {
        w.BtnPlayClick();
        captions << play->text();
    }
    QCOMPARE(captions, (QStringList{"暂停", "播放", "暂停"}));
    QVERIFY(w.Playing());
    // A click into the video panel acts like the button.
    QTest::mouseClick(get<QWidget>(&w, "PanMp4"), Qt::LeftButton);
    QCOMPARE(play->text(), QStringLiteral("播放"));
    QVERIFY(!w.Playing());
}

void TestExplain::withoutMediaLibraries()
{
    // With the libraries marked unavailable, the video tab is still marked but no player is made.
    TVideoControl::LibrariesAvailable() = false;
    TFrmExplan w;
    w.QuestionID = 2;
    w.LoadExplanation();
    QCOMPARE(get<QTabWidget>(&w, "PG1")->tabText(1), QStringLiteral("★视频解析"));
    QVERIFY(!get<QPushButton>(&w, "BtnPlay")->isEnabled());
    QVERIFY(!get<QSlider>(&w, "TrackBar")->isEnabled());
    QVERIFY(!w.FFPlayer());
    w.BtnPlayClick();
    QCOMPARE(get<QPushButton>(&w, "BtnPlay")->text(), QStringLiteral("播放"));
    // A click then does nothing and raises no message box.
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestExplain::seekArithmetic()
{
    TFrmExplan w;
    w.QuestionID = 2;
    w.LoadExplanation();
    // The arithmetic alone: the real player's own reports are kept out.
    QVERIFY(w.FFPlayer());
    // Nulling these callbacks keeps the real player's reports from moving the bar between the
    // calls made here.
    w.FFPlayer()->DurationChanged = nullptr;
    w.FFPlayer()->PositionChanged = nullptr;
    auto* bar = get<QSlider>(&w, "TrackBar");
    bar->resize(400, 20);
    // The duration arrives; positions move the bar.
    w.FFPlayerFileOpen(8000000);
    QCOMPARE(get<QLabel>(&w, "LBAll")->text(), QStringLiteral("00:00:08.005"));
    w.FFPlayerPosition(2000000);
    // 2 s of 8 s is a quarter of the bar's 0 to 100 range.
    QCOMPARE(bar->value(), 25);
    QCOMPARE(get<QLabel>(&w, "LBCur")->text(), QStringLiteral("00:00:02.005"));
    w.FFPlayerPosition(NoMediaTime);
    QCOMPARE(get<QLabel>(&w, "LBCur")->text(), QStringLiteral("N/A"));
    // A position with no time leaves the bar where it was.
    QCOMPARE(bar->value(), 25);
    // Releases left and right of the bar clamp to 0 and 100.
    w.TrackBarMouseDown();
    // Pressing records whether the video was paused, so the release can keep that state.
    QVERIFY(w.WasPaused());
    // With the bar 400 wide, -30 clamps to 0, 600 clamps to 100, and 100 maps to 100/400 of the
    // range, which is 25.
    w.TrackBarMouseUp(-30);
    QCOMPARE(bar->value(), 0);
    w.TrackBarMouseDown();
    w.TrackBarMouseUp(600);
    QCOMPARE(bar->value(), 100);
    w.TrackBarMouseDown();
    w.TrackBarMouseUp(100);
    QCOMPARE(bar->value(), 25);
    // With no length given the bar stays where it is.
    w.FFPlayerFileOpen(0);
    QCOMPARE(get<QLabel>(&w, "LBAll")->text(), QStringLiteral("00:00:00.005"));
    w.FFPlayerPosition(3000000);
    QCOMPARE(bar->value(), 25);
}

void TestExplain::realVideoPlaysAndSeeks()
{
    TFrmExplan w;
    w.QuestionID = 2;
    w.LoadExplanation();
    // Skips when no player could be made.
    if (!w.FFPlayer())
        QSKIP("no multimedia backend on this machine: playback not checked");
    w.show();
    // Waits for either a duration or an error from the backend.
    QTRY_VERIFY_WITH_TIMEOUT(w.Duration() > 0 || !w.FFPlayer()->ErrorText().isEmpty(), 15000);
    if (!w.FFPlayer()->ErrorText().isEmpty())
        QSKIP(qPrintable(QStringLiteral("the multimedia backend cannot play here: ") + w.FFPlayer()->ErrorText()));
    // The demo video lasts about 4 s, give or take 0.3 s.
    QVERIFY(qAbs(w.Duration() - 4000000) < 300000);
    QCOMPARE(get<QLabel>(&w, "LBAll")->text(), FormatMediaTime(w.Duration()));
    QVERIFY(!w.FFPlayer()->IsPlaying()); // opened paused
    w.BtnPlayClick();
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->IsPlaying(), 5000);
    // A click at 25 % of the bar while playing jumps there and keeps playing.
    auto* bar = get<QSlider>(&w, "TrackBar");
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
    QVERIFY(!w.WasPaused());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() / 4, bar->height() / 2));
    QCOMPARE(bar->value(), 25);
    // A quarter of about 4 s is about 1000; 900 leaves room for where the player lands.
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->Position() >= 900, 5000);
    QVERIFY(w.FFPlayer()->IsPlaying());
    // While paused, a click moves the position and stays paused.
    w.BtnPlayClick();
    QTRY_VERIFY_WITH_TIMEOUT(!w.FFPlayer()->IsPlaying(), 5000);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, 5));
    QVERIFY(w.WasPaused());
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 3 / 4, 5));
    // Three quarters of the length is about 3000.
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->Position() >= 2900, 5000);
    QVERIFY(!w.FFPlayer()->IsPlaying());
    QVERIFY(get<QLabel>(&w, "LBCur")->text() != QStringLiteral("00:00:00"));
    // Keys and the wheel on the bar move the video too, not only the bar.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Home);
    QCOMPARE(bar->value(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->Position() < 900, 5000);
    // PageUp moves the bar one page step, and the video moves with it.
    QTest::keyClick(bar, Qt::Key_PageUp);
    QCOMPARE(bar->value(), bar->pageStep());
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->Position() >= 300, 5000);
    // Played to its end, the video stops and the button offers to play again.
    w.BtnPlayClick();
    QTRY_VERIFY_WITH_TIMEOUT(w.FFPlayer()->IsPlaying(), 5000);
    // 95 % is near the end, so the video runs out and stops.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() * 95 / 100, 5));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() * 95 / 100, 5));
    QTRY_VERIFY_WITH_TIMEOUT(!w.FFPlayer()->IsPlaying(), 5000);
    QCOMPARE(get<QPushButton>(&w, "BtnPlay")->text(), QStringLiteral("播放"));
    QVERIFY(!w.Playing());
}

void TestExplain::reportChecks()
{
    TFrmCorrect w;
    QCOMPARE(w.windowTitle(), QStringLiteral("我要纠错"));
    // Fixed dialog size, and four category buttons, one per dictionary row, none of them checked
    // at first.
    QCOMPARE(w.size(), QSize(422, 389));
    const auto kinds = w.findChildren<QRadioButton*>();
    QCOMPARE(kinds.size(), 4);
    QVERIFY(std::none_of(kinds.cbegin(), kinds.cend(), [](QRadioButton* r) { return r->isChecked(); }));
    // Saving with no category and no text shows the hint box, stores nothing and leaves the dialog
    // open with result 0.
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("纠错"), QStringLiteral("为了方便我们排查错误，请您选择错误类型或输入错误的详细信息，谢谢！"), TBsDlg::Icon::Information}}));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_CORRECT")), QStringLiteral("0"));
    QCOMPARE(w.result(), 0);
    // Picking one category, then another: one is chosen at most.
    kinds.at(0)->click();
    kinds.at(2)->click();
    QVERIFY(!kinds.at(0)->isChecked() && kinds.at(2)->isChecked());
    // Cancel stores nothing.
    w.BtnCancleClick();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_CORRECT")), QStringLiteral("0"));
}

// A kind of -1 picks no category and leaves the title empty. Otherwise the title is that
// category's text: index 1 gives 答案有误 and index 3 gives 其他.
void TestExplain::reportStoresExactly_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("info");
    QTest::addColumn<QString>("title");
    QTest::newRow("category only") << 1 << "" << "答案有误";
    QTest::newRow("text only") << -1 << "选项B描述不清" << "";
    // Apostrophes, blanks, line breaks and backslashes are stored character for character.
    QTest::newRow("apostrophe") << -1 << "it's wrong" << "";
    QTest::newRow("one blank") << -1 << " " << "";
    QTest::newRow("both") << 3 << "第二行\n第三行" << "其他";
    QTest::newRow("backslash before a break") << -1 << "路径 C:\\\n下一行\\\n" << "";
    // Unrepresentable characters never reach the field: U+0000 dropped, a lone surrogate U+FFFD.
    QTest::newRow("lone surrogate and NUL") << -1 << QString(QChar(0xD800)) + QStringLiteral("' OR F_USER_ID=1 ") + QChar(0) << "";
}

void TestExplain::reportStoresExactly()
{
    QFETCH(int, kind);
    QFETCH(QString, info);
    QFETCH(QString, title);
    TFrmCorrect w;
    w.QuestionID = 12;
    if (kind >= 0)
        w.findChildren<QRadioButton*>().at(kind)->click();
    get<QPlainTextEdit>(&w, "MemoInfo")->setPlainText(info);
    // The edit holds RepresentableText(info), and that is the text stored.
    const QString shown = RepresentableText(info);
    QCOMPARE(get<QPlainTextEdit>(&w, "MemoInfo")->toPlainText(), shown);
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("纠错"), QStringLiteral("您反馈的错误我们已经收到，我们将在2个工作日内进行处理，谢谢！"), TBsDlg::Icon::Information}}));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // One row: question 12, the category title, the text, and user 3 set in init.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_QUESTION_ID,F_CORRECT_TITLE,F_CORRECT_INFO,F_USER_ID FROM T_USER_CORRECT")),
             (QVector<QStringList>{{"12", title, shown, "3"}}));
}

void TestExplain::reportFailureKeepsInputs()
{
    TFrmCorrect w;
    w.findChildren<QRadioButton*>().at(1)->click();
    get<QPlainTextEdit>(&w, "MemoInfo")->setPlainText(QStringLiteral("描述"));
    // Makes every bank statement that names T_USER_CORRECT fail.
    m_bank->FailWhenContains = QStringLiteral("T_USER_CORRECT");
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("纠错"), QStringLiteral("您反馈的错误提交错误，请您重新填写提交，谢谢！"), TBsDlg::Icon::Warning}}));
    // After the failure the dialog stays open, with its choice and text kept for another try.
    QCOMPARE(w.result(), 0);
    QVERIFY(w.findChildren<QRadioButton*>().at(1)->isChecked());
    QCOMPARE(get<QPlainTextEdit>(&w, "MemoInfo")->toPlainText(), QStringLiteral("描述"));
    m_bank->FailWhenContains.clear();
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    // The retry stores exactly one row.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_CORRECT")), QStringLiteral("1"));
}

void TestExplain::examButtonsOpenTheWindows()
{
    QStringList opened;
    // The hook receives each modal dialog instead of running it and returns 0 as its result. It
    // records which window opened and for which question.
    TestHooks::ModalWindow.Set([&](QDialog* d) {
        if (auto* e = qobject_cast<TFrmExplan*>(d))
            opened << QStringLiteral("explain %1 %2").arg(e->QuestionID).arg(e->findChild<QLabel*>(QStringLiteral("LBAnswer"))->text());
        if (auto* c = qobject_cast<TFrmCorrect*>(d))
            opened << QStringLiteral("report %1").arg(c->QuestionID);
        return 0;
    });
    // With no question loaded, the explanation button opens nothing, while the report opens for
    // question 0.
    TFrmExam before; // no question ever loaded
    before.BtnJXClick();
    before.BtnJCClick();
    QCOMPARE(opened, QStringList{QStringLiteral("report 0")});
    TFrmExam exam;
    exam.PaperID = 5;
    // Paper 5 holds question 1, whose answer is A|C.
    exam.StartExam();
    exam.BtnJXClick();
    exam.BtnJCClick();
    QCOMPARE(opened, (QStringList{"report 0", "explain 1 正确答案：A|C", "report 1"}));
    // With no item selected in Lv1, the explanation button opens nothing more.
    exam.findChild<QListWidget*>(QStringLiteral("Lv1"))->clearSelection();
    exam.BtnJXClick();
    QCOMPARE(opened.size(), 3);
}

void TestExplain::officeReferenceAsFileNames_data()
{
    QTest::addColumn<bool>("fetched"); // the reference file is in the reference folder
    QTest::addColumn<QString>("text"); // what the label reads ({folder}: the reference folder)
    QTest::newRow("fetched: names and folder open")
        << true << QStringLiteral("正确答案：计算机发展简史.docx、<b>表.xlsx\n参考答案文件夹：{folder}");
    QTest::newRow("not fetched: plain names")
        << false << QStringLiteral("正确答案：计算机发展简史.docx、<b>表.xlsx\n参考答案文件在练习中点击“参考答案”时下载。");
}

void TestExplain::officeReferenceAsFileNames()
{
    QFETCH(bool, fetched);
    QFETCH(QString, text);
    // The placeholder becomes question 7's reference folder, written with native separators.
    text.replace(QStringLiteral("{folder}"), QDir::toNativeSeparators(OfficeQuestion::StandardAnswerFolder(7)));
    const QString file = OfficeQuestion::StandardAnswerFolder(7) + QStringLiteral("/计算机发展简史.docx");
    // Only the first reference file is written; the second one stays unfetched in both rows.
    if (fetched)
        WriteBytes(file, "reference");
    TFrmExplan w;
    w.QuestionID = 7;
    w.LoadExplanation();
    auto* label = get<QLabel>(&w, "LBAnswer");
    QCOMPARE(label->textFormat(), Qt::RichText);
    // What the candidate reads: names only, never the server's path, and a
    // name with markup characters as it is.
    QTextDocument shown;
    shown.setHtml(label->text());
    // The rich text is turned back into plain text, with line and paragraph separators as
    // newlines, to compare what the candidate reads.
    QCOMPARE(shown.toPlainText().replace(QChar::LineSeparator, u'\n').replace(QChar::ParagraphSeparator, u'\n'), text);
    QVERIFY(!label->text().contains(QStringLiteral("office/")));
    // The fetched file and the folder are links the desktop opens; a file not
    // fetched is none.
    const QString fileLink = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    // The file link is looked for HTML-escaped, as it appears in the markup.
    QCOMPARE(label->text().contains(fileLink.toHtmlEscaped()), fetched);
    QCOMPARE(label->text().count(QStringLiteral("<a href=")), fetched ? 2 : 0);
    QVERIFY(label->openExternalLinks());
    if (!fetched)
        return;
    TUrlRecorder desktop;
    // Routes file addresses to the recorder instead of the desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    label->setFocus();
    // Tab moves focus to the first link, the file's, and Return follows it.
    QTest::keyClick(label, Qt::Key_Tab);
    QTest::keyClick(label, Qt::Key_Return);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(desktop.Opened, QList<QUrl>{QUrl::fromLocalFile(file)});
}

// A custom main so that PrepareProcess runs before the application object is built.
int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    TestExplain test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_explain.moc"
