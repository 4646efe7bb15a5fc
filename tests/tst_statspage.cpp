// The statistics page of the main window: its charts plugin is loaded when the
// page is first opened and not before, the figures reach the charts in the
// skin's colours, a click on a topic's bar starts the practice of that topic.

#include "Settings.h"
#include "StatsStore.h"
#include "TestHooks.h"
#include "TestSupport.h"
#include "browse/StatsPage.h"
#include "browse/UnMain.h"
#include "exam/UnExam.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>

namespace {

// Subject 11: topic papers 6 (专题A：基础: 101, 102, 103) and 5 (专题B：网络: 105,
// 106), mock paper 9 (101, 103, 104 only there, Excel question 201).
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_DICT_LEVEL VALUES (1,'一级',1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (6,11,1,1,'专题A：基础',6,4,30),(5,11,1,2,'专题B：网络',4,2,30),(9,11,2,1,'模拟一',26,15.6,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE) VALUES "
                   "(101,1,'一',2,'a|b','A',''),(102,1,'二',2,'a|b','B',''),(103,3,'三',2,'对|错','A',''),(104,1,'四',2,'a|b','A',''),"
                   "(105,1,'五',2,'a|b','A',''),(106,1,'六',2,'a|b','A',''),(201,4,'表格',20,'','','office/e/x.xlsx')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (6,101,1),(6,102,2),(6,103,3),(5,105,1),(5,106,2),(9,101,1),(9,103,2),(9,104,3),(9,201,4)"),
    // A submitted mock: 101 right, 103 wrong, 104 right, Excel all points.
    QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE) VALUES "
                   "(1,9,1,'2026-11-02T09:00:00','2026-11-02 10:00:00',3000,24),(2,5,1,'2026-11-05T09:00:00','2026-11-05 09:10:00',600,4)"),
    QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS) VALUES "
                   "(1,101,1,2,1),(1,103,2,0,1),(1,104,3,2,1),(1,201,4,20,1),(2,105,1,2,1),(2,106,2,2,1)"),
};

// The bars of a chart in the colour given, top to bottom: their centres.
QList<QPoint> barCentres(QGraphicsView* view, const QColor& colour)
{
    // The image is scanned row by row from the top, and y also takes the value image.height() so
    // that a band reaching the bottom edge is still closed: on that pass the inner loop does not
    // run and left stays -1.
    const QImage image = view->viewport()->grab().toImage();
    QList<QPoint> centres;
    int top = -1;
    for (int y = 0; y <= image.height(); ++y) {
        int left = -1;
        // Stops at the first pixel of exactly this colour, so anti-aliased edge pixels of a bar,
        // whose colour only blends with it, are not counted.
        for (int x = 0; left < 0 && y < image.height() && x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                left = x;
        // The first row holding the colour opens a band, and top keeps that row until the band
        // ends.
        if (left >= 0 && top < 0)
            top = y;
        // The first row without the colour closes the band. Its middle row is taken, e.g. a band
        // from row 10 to row 19, closed at y = 20, gives mid = (10 + 20 - 1) / 2 = 14.
        if (left < 0 && top >= 0) {
            const int mid = (top + y - 1) / 2;
            int l = -1, r = -1;
            // The whole middle row is scanned for the leftmost and rightmost pixel of the colour;
            // the centre's x is their average.
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, mid) == colour) {
                    l = l < 0 ? x : l;
                    r = x;
                }
            // Bands of fewer than four rows are dropped, e.g. top 30 closed at y = 33 gives 3
            // rows.
            if (y - top >= 4) // a band, not a line of a glyph
                centres << QPoint((l + r) / 2, mid);
            // Clearing top lets the next band further down be found.
            top = -1;
        }
    }
    return centres;
}

} // namespace

// Qt Test runs these slots in their declared order and calls init and cleanup around each one, so
// chartsLoadedAtFirstOpen runs before any other slot has opened the page in this process.
class TestStatsPage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // First: nothing may have loaded the charts library before.
    void chartsLoadedAtFirstOpen();
    void figuresInTheSkin();
    void topicBarStartsPractice();
    void masteredTopicSaysSo();
    void copyData();
    void readinessWithEnoughPractice();

private:
    // Returns the window already shown at 1100×720 with the statistics page open, so the charts
    // have been laid out and can be grabbed as images.
    std::unique_ptr<TFrmMain> openStats();
    // Created by init from kBank for every test and destroyed by cleanup, so no test sees the rows
    // another wrote.
    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
    // Window titles of the exam windows opened while a test runs, filled by the modal hook set in
    // init.
    QStringList m_titles;
    // The ExamID of each of those windows, in the same order as m_titles.
    QList<int> m_exams;
};

void TestStatsPage::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    // User 1 owns both exams seeded in kBank.
    Dm->UserID = 1;
    Dm->UserTelNo = QStringLiteral("13800138000");
    // Under skin 1 the tests below expect the window colour #eef4fb and the accent colour #2f7bd9.
    Dm->ChangeSkin(1);
    // Subject 11 is the subject whose papers are seeded in kBank.
    Settings::WriteSubject(11, QStringLiteral("一级MS"), nullptr);
    m_titles.clear();
    m_exams.clear();
    // Every modal dialog goes through this hook. An exam window is recorded, and Rejected is
    // returned at once, so no window blocks the test.
    TestHooks::ModalWindow.Set([this](QDialog* dialog) {
        if (auto* exam = qobject_cast<TFrmExam*>(dialog)) {
            m_titles << exam->windowTitle();
            m_exams << exam->ExamID();
        }
        return int(QDialog::Rejected);
    });
}

void TestStatsPage::cleanup()
{
    // The hook captures this and writes into its lists, so it is cleared before the fixtures go.
    TestHooks::ModalWindow.Set({});
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmMain> TestStatsPage::openStats()
{
    auto w = std::make_unique<TFrmMain>();
    w->resize(1100, 720);
    w->show();
    // The statistics page is built only when btn6 is clicked; processing events afterwards lets
    // the work queued by the click finish before the test looks at the page.
    get<QPushButton>(w.get(), "btn6")->click();
    QCoreApplication::processEvents();
    return w;
}

void TestStatsPage::chartsLoadedAtFirstOpen()
{
    // Checked before anything has created the page, so the library must not be mapped yet.
    QVERIFY(!LibraryMapped(QStringLiteral("libQt6Charts")));
    auto w = std::make_unique<TFrmMain>();
    // Opening other pages must leave the charts library unloaded and the statistics page
    // uncreated.
    w->btn1Click();
    w->btn4Click();
    QVERIFY(!LibraryMapped(QStringLiteral("libQt6Charts")));
    QVERIFY(!w->findChild<TStatsPage*>());
    auto* button = get<QPushButton>(w.get(), "btn6");
    QCOMPARE(button->text(), QStringLiteral("学习统计"));
    button->click();
    QVERIFY(LibraryMapped(QStringLiteral("libQt6Charts")));
    // Tab index 5 of PGMain holds the statistics page.
    QCOMPARE(get<QTabWidget>(w.get(), "PGMain")->currentIndex(), 5);
    QVERIFY(button->isChecked());
    QVERIFY(w->findChild<TStatsPage*>());
    QVERIFY(w->findChild<QGraphicsView*>(QStringLiteral("StatsTopics")));
}

void TestStatsPage::figuresInTheSkin()
{
    auto w = openStats();
    auto* page = w->findChild<TStatsPage*>();
    QVERIFY(page);
    // One mock with 24 of 26, 5 choice answers: too little practice for a figure yet.
    QCOMPARE(get<QLabel>(w.get(), "StatsHeadline")->text(), QStringLiteral("再练习 25 道题后显示"));
    // The used seconds add up to 3000 + 600 = 3600, i.e. 1小时0分. The accuracy counts the five
    // choice answers, of which only 103 is wrong: 4 of 5 = 80%. The six answers also include the
    // Excel question 201.
    QCOMPARE(get<QLabel>(w.get(), "StatsTotals")->text(), QStringLiteral("已交卷 2 份 · 答题 6 道 · 正确率 80% · 练习时长 1小时0分"));
    auto* topics = w->findChild<QGraphicsView*>(QStringLiteral("StatsTopics"));
    // 基础 counts 101 right and 103 wrong; 102 was never answered. 网络 counts 105 and 106. 其他 holds
    // 104, which is only in the mock. Excel is scored in points: 20 of 20.
    QCOMPARE(topics->toolTip(), QStringLiteral("基础：50%（1/2题）\n网络：100%（2/2题）\n其他：100%（1/1题）\nExcel：100%（20/20分）"));
    // The charts are in the skin's colours: its window colour behind them and
    // its accent on the bars; they follow a change of skin.
    QCOMPARE(page->palette().color(QPalette::Window), QColor(QStringLiteral("#eef4fb")));
    QCOMPARE(page->palette().color(QPalette::Highlight), QColor(QStringLiteral("#2f7bd9")));
    // Pixel (2,2) lies outside every bar, so it shows the chart's background.
    QCOMPARE(topics->viewport()->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#eef4fb")));
    // Four bars, one per line of the tooltip.
    QCOMPARE(barCentres(topics, QColor(QStringLiteral("#2f7bd9"))).size(), 4);
    Dm->ChangeSkin(5);
    // After a change of skin, clicking the button again redraws the open page in the new skin's
    // colours.
    w->btn6Click();
    QCoreApplication::processEvents();
    QCOMPARE(topics->viewport()->grab().toImage().pixelColor(2, 2), QColor(QStringLiteral("#ffffff")));
    QCOMPARE(barCentres(topics, QColor(QStringLiteral("#0078d7"))).size(), 4);
    QCOMPARE(get<QLabel>(w.get(), "StatsHeadline")->font().family(), page->font().family());
}

void TestStatsPage::topicBarStartsPractice()
{
    auto w = openStats();
    auto* topics = w->findChild<QGraphicsView*>(QStringLiteral("StatsTopics"));
    // The centres come top to bottom, so the first entry is the top bar.
    const QList<QPoint> bars = barCentres(topics, QColor(QStringLiteral("#2f7bd9")));
    QCOMPARE(bars.size(), 4);
    // The weakest, 专题A, is on top: 102 never answered and 103 answered wrong.
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, bars.first());
    QCoreApplication::processEvents();
    QCOMPARE(m_titles, QStringList{QStringLiteral("一级MS--专题强化练习   试题数量：2题")});
    // The practice is stored as a new exam for subject 11 and user 1 with F_PAPER_ID 0, so it has
    // no paper behind it.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_EXAM_KIND,F_SUBJECT_ID,F_USER_ID,F_PAPER_ID FROM T_EXAM WHERE F_EXAM_ID=%1").arg(m_exams.first())),
             (QVector<QStringList>{{"4", "11", "1", "0"}}));
    // Only the topic's questions not yet mastered, 102 and 103, are put in the practice, in that
    // order; 101, answered right, is left out.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_QUESTION_ID FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1 ORDER BY F_QUESTION_INDEX").arg(m_exams.first())),
             (QVector<QStringList>{{"102"}, {"103"}}));
    // Starting the practice shows no message box.
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestStatsPage::masteredTopicSaysSo()
{
    auto w = openStats();
    auto* topics = w->findChild<QGraphicsView*>(QStringLiteral("StatsTopics"));
    const QList<QPoint> bars = barCentres(topics, QColor(QStringLiteral("#2f7bd9")));
    QCOMPARE(bars.size(), 4);
    // 专题B, second: both its questions right.
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, bars.at(1));
    QCoreApplication::processEvents();
    // A topic with nothing left to practise opens no exam window.
    QVERIFY(m_titles.isEmpty());
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("该专题已全部掌握"), TBsDlg::Icon::Information}}));
    // Still only the two seeded exams, so no practice exam was created.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("2"));
}

void TestStatsPage::copyData()
{
    auto w = openStats();
    auto* page = w->findChild<TStatsPage*>();
    // The clipboard is read right after each action, because the next action replaces its text.
    for (const char* name : {"StatsTopicsCopy", "StatsHistoryCopy", "StatsActivityCopy"}) {
        auto* action = w->findChild<QAction*>(QString::fromLatin1(name));
        QVERIFY2(action, name);
        QCOMPARE(action->text(), QStringLiteral("复制数据"));
        // Each copy is checked here; for the topics table, TopicTable's text is itself pinned at
        // the end of the test.
        action->trigger();
        const QString text = QApplication::clipboard()->text();
        if (qstrcmp(name, "StatsTopicsCopy") == 0)
            QCOMPARE(text, Stats::TopicTable(page->Figures()));
        else if (qstrcmp(name, "StatsHistoryCopy") == 0)
            QCOMPARE(text, QStringLiteral("日期\t试卷\t得分\t总分\t得分率\t用时\n2026-11-02 10:00\t模拟一\t24\t26\t92%\t50分\n"
                                          "2026-11-05 09:10\t专题B：网络\t4\t4\t100%\t10分\n"));
        else
            QCOMPARE(text.count(QLatin1Char('\n')), Stats::kActivityDays + 1);
    }
    // Pins TopicTable's output, so the copy check above is not just comparing the function with
    // itself.
    QCOMPARE(Stats::TopicTable(page->Figures()),
             QStringLiteral("专题\t正确率\t对/做\n专题A：基础\t50%\t1/2题\n专题B：网络\t100%\t2/2题\n其他\t100%\t1/1题\nExcel\t100%\t20/20分\n"));
}

void TestStatsPage::readinessWithEnoughPractice()
{
    // 30 more answers of 专题A (101 and 103 right, 102 wrong, ten times each):
    // 35 answers and a mock are enough for an estimate.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE) "
                                "VALUES (3,6,1,'2026-11-06T09:00:00','2026-11-06 09:30:00',1800,40)"));
    QStringList rows;
    for (int i = 0; i < 30; ++i)
        rows << QStringLiteral("(3,%1,%2,%3,1)").arg(101 + i % 3).arg(i + 1).arg(i % 3 == 1 ? 0 : 2);
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS) VALUES ")
                 + rows.join(QLatin1Char(',')));
    auto w = openStats();
    const QString headline = get<QLabel>(w.get(), "StatsHeadline")->text();
    QVERIFY2(QRegularExpression(QStringLiteral("^模拟一：预计得分 \\d+（\\d+–\\d+），通过概率 \\d+%$")).match(headline).hasMatch(),
             qPrintable(headline));
    // The 35 practice answers are the 5 earlier choice answers plus the 30 inserted above. The one
    // mock is exam 1.
    QCOMPARE(get<QLabel>(w.get(), "StatsBasis")->text(), QStringLiteral("根据最近 1 次模拟考试和 35 道练习题"));
    // The two topics to practise first, each with the accuracy its bar shows.
    const QString focus = get<QLabel>(w.get(), "StatsFocus")->text();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^先练：(.+)（(\\d+)%）、(.+)（(\\d+)%）$")).match(focus);
    QVERIFY2(m.hasMatch(), qPrintable(focus));
    const QString bars = w->findChild<QGraphicsView*>(QStringLiteral("StatsTopics"))->toolTip();
    // Capture groups 1 and 3 are the two topic names and groups 2 and 4 their percentages. Each
    // pair must appear in the tooltip as "name：pct%".
    for (int i : {1, 3})
        QVERIFY2(bars.contains(m.captured(i) + QStringLiteral("：") + m.captured(i + 1) + QLatin1Char('%')), qPrintable(focus + bars));
    // 基础 now has 1 + 20 right of 2 + 30 answered: 21/32 = 65.6%, shown rounded as 66%.
    QVERIFY(bars.startsWith(QStringLiteral("基础：66%（21/32题）")));
}

QTEST_MAIN(TestStatsPage)
#include "tst_statspage.moc"
