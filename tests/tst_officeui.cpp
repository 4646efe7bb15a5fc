// "检查答案" and "恢复素材" of the exam window, on real documents of the demo
// bank served by the loopback file server.

#include "Clock.h"
#include "FileServer.h"
#include "RemoteFiles.h"
#include "TestHooks.h"
#include "OffThread.h"
#include "TestSupport.h"
#include "exam/UnCheck.h"
#include "exam/UnExam.h"
#include "exam/UnOfficeBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QThread>
#include <QProgressDialog>
#include "exam/OfficeView.h"

// Waits until the Office files the window fetches have arrived or failed.
static bool officeFilesSettled(QObject* w)
{
    // Takes the first TOfficeView under the window; without one it returns false at once.
    // Otherwise qWaitFor keeps processing events for up to 10 seconds, so downloads from the
    // loopback server can finish before the test reads the candidate folder.
    auto* office = w->findChild<TOfficeView*>();
    return office && QTest::qWaitFor([office] { return !office->FilesPending(); }, 10000);
}


namespace {

// These names match the file paths in kBank and the paths init serves. candidateWord and the Excel
// paths join them to the answer folders.
const QString kWord = QStringLiteral("计算机发展简史.docx");
const QString kExcel = QStringLiteral("销售统计.xlsx");

// Points of 10 in all on a question of 20: the checker scales them.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'Office 专题',40,24,45)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE,F_QUESTION_HTML) VALUES "
                   "(501,4,'Word 题',20,'','office/word01/answer/计算机发展简史.docx','office/word01/计算机发展简史.docx',''),"
                   "(502,4,'Excel 题',20,'','office/excel01/answer/销售统计.xlsx','office/excel01/销售统计.xlsx',''),"
                   "(503,4,'无参考答案',20,'','','office/excel01/销售统计.xlsx','')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,501,1),(5,502,2),(5,503,3)"),
    QStringLiteral("INSERT INTO T_QUESTION_CHECK (F_QUESTION_ID,F_CHECK_ORDER,F_FILE_NAME,F_CHECK_KIND,F_CHECK_TARGET,F_EXPECTED,F_POINTS,F_CAPTION) VALUES "
                   "(501,1,'office/word01/计算机发展简史.docx','word.font.eastasia','计算机发展简史','黑体',2,'标题段落：<b>字体</b>'),"
                   "(501,2,'office/word01/计算机发展简史.docx','word.font.size','计算机发展简史','二号',2,'标题段落：字号'),"
                   "(501,3,'office/word01/计算机发展简史.docx','word.indent.firstline','1946年|第一代计算机|今天，计算机','2字符',2,'正文各段：首行缩进'),"
                   "(501,4,'office/word01/计算机发展简史.docx','word.margin.top','','2.5厘米',4,'页面：上边距')"),
};

// Reads from the DEMO_OFFICE folder given at build time. The same bytes are served to the window
// and used in comparisons, so a test can write "right work" or "material" byte for byte. A missing
// file aborts the whole run through qFatal rather than failing one test.
QByteArray demoFile(const QString& path)
{
    QFile file(QStringLiteral(DEMO_OFFICE "/") + path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("demo file missing: %s", qPrintable(path));
    return file.readAll();
}

// What the result window showed, read while it was up.
struct TShown
{
    // Counts only check windows (TFrmCheck). The result window shown at submission fills
    // resultOffice and resultCounts and leaves this alone.
    int windows = 0;
    QStringList rows; // "序号|检查项|要求|你的结果|得分|icon"
    // Stays empty when the check window's message label is hidden, so a comparison with QString()
    // means no message was shown.
    QString messages;
    bool scoreShown = false;
    // Recorded even when the label is hidden. Tests check scoreShown before they rely on it.
    QString score;
    bool gridShown = false;
    QString resultOffice; // the result window's Office line
    QStringList resultCounts; // its count lines, "<hidden>" for a hidden one
};

} // namespace

// Each test gets a fresh bank, box recorder and file server from init, and cleanup drops them. No
// bank rows or served files carry over from one test to the next.
class TestOfficeUi : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void checkScoresAndStores_data();
    void checkScoresAndStores();
    void unreadableFile();
    void failedStoreWarns();
    void pointsUnreadableWarns();
    void noPointsComparesWithReference_data();
    void noPointsComparesWithReference();
    void neitherPointsNorReference();
    void buttonsOnlyForOfficeQuestions();
    void reviewChecksWithoutStoring();
    void submissionScoresCheckedQuestions();
    void submissionScoresOnlyThisAttempt();
    void resultCountsOfficeWork_data();
    void resultCountsOfficeWork();
    void reviewShowsTheStoredRows();
    void checkRunsOffTheWindowThread();
    void officeBar();
    void officeBarWithoutDocument();
    void restoreKeepsBackup();
    void restoreNotWanted();
    void restoreWithNothingToKeep();
    void restoreFailureLeavesEverything_data();
    void restoreFailureLeavesEverything();

private:
    // Starts an exam on paper 5 and selects a question by its row in the list. The rows follow
    // T_PAPER_QUESTION's order: 0, 1 and 2 give questions 501, 502 and 503.
    std::unique_ptr<TFrmExam> open(int row);
    QString candidateWord() const { return TFrmExam::UserAnswerFolder(501) + u'/' + kWord; }
    // The columns go into the SQL as they stand, so callers can pass expressions such as
    // IFNULL(...) or "F_CHECK_REPORT IS NOT NULL". The query filters on the question only, so it
    // suits tests with one attempt; the two-attempt test builds its own query with F_EXAM_ID.
    QString answerRow(const QString& columns, int questionId)
    {
        return m_bank->Scalar(QStringLiteral("SELECT %1 FROM T_EXAM_ANSWER WHERE F_QUESTION_ID=%2").arg(columns).arg(questionId));
    }

    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
    // Serves the demo documents over loopback; its BaseUrl becomes Dm->FileBaseURL.
    std::unique_ptr<TFileServer> m_server;
    TShown m_shown;
};

// The server must exist before its BaseUrl goes into Dm->FileBaseURL. Its paths carry the
// "office/" prefix so they match F_QUESTION_FILE and F_ANSWER in kBank.
void TestOfficeUi::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    m_server = std::make_unique<TFileServer>();
    const QStringList paths = {QStringLiteral("word01/") + kWord, QStringLiteral("word01/answer/") + kWord,
                               QStringLiteral("excel01/") + kExcel, QStringLiteral("excel01/answer/") + kExcel};
    for (const QString& path : paths)
        m_server->Put(QStringLiteral("office/") + path, demoFile(path));
    Dm->UserID = 1;
    // 11 is the value in T_PAPER's second column for paper 5.
    Dm->SubjectID = 11;
    Dm->FileBaseURL = m_server->BaseUrl();
    // The result record is reset per test because the hook below accumulates rows into it.
    m_shown = TShown();
    // Replaces the modal exec of every dialog. The hook reads the widgets while the dialog still
    // exists and returns Accepted at once, so no test blocks on a window.
    TestHooks::ModalWindow.Set([this](QDialog* dialog) {
        auto* check = qobject_cast<TFrmCheck*>(dialog);
        // Any dialog other than the check window is treated as the result window. Its Office line
        // is recorded as empty when hidden.
        if (!check) {
            if (auto* office = dialog->findChild<QLabel*>(QStringLiteral("LBOffice")))
                m_shown.resultOffice = office->isHidden() ? QString() : office->text();
            m_shown.resultCounts.clear();
            // Labels are looked up by object name. A missing label is skipped, so the list gets
            // shorter, while a hidden one is recorded as "<hidden>".
            for (const char* name : {"LBRight", "LBPartial", "LBWrong", "LBUnanswered"}) {
                if (auto* line = dialog->findChild<QLabel*>(QString::fromLatin1(name)))
                    m_shown.resultCounts << (line->isVisibleTo(dialog) ? line->text() : QStringLiteral("<hidden>"));
            }
            return int(QDialog::Accepted);
        }
        ++m_shown.windows;
        QTableWidget* grid = check->Grid();
        m_shown.gridShown = !grid->isHidden();
        for (int r = 0; r < grid->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->item(r, c)->text();
            // The icon flag comes from the first column's item and is appended after the text
            // cells. That makes the last field of each row "icon" or "no icon".
            cells << (grid->item(r, 0)->icon().isNull() ? QStringLiteral("no icon") : QStringLiteral("icon"));
            m_shown.rows << cells.join(u'|');
        }
        // Without the isHidden test, a hidden label's stale text would read as a shown message.
        m_shown.messages = check->Messages()->isHidden() ? QString() : check->Messages()->text();
        m_shown.scoreShown = !check->ScoreLabel()->isHidden();
        m_shown.score = check->ScoreLabel()->text();
        return int(QDialog::Accepted);
    });
}

// The hook is cleared first, so no dialog raised while tearing down writes into m_shown.
// Clock::Set with a null QDateTime undoes any fixed time a test set, and the fixtures are dropped
// in reverse order of creation.
void TestOfficeUi::cleanup()
{
    TestHooks::ModalWindow.Set({});
    Clock::Set(QDateTime());
    m_server.reset();
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmExam> TestOfficeUi::open(int row)
{
    // PaperID must be set before StartExam, which builds the question list from that paper.
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 5;
    w->StartExam();
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(row);
    // Only a warning, so the test goes on. Callers that need the files verify them themselves, as
    // checkScoresAndStores does with QFileInfo::exists.
    if (!officeFilesSettled(w.get()))
        qWarning("the files of question %d did not settle", row);
    return w;
}

void TestOfficeUi::checkScoresAndStores_data()
{
    QTest::addColumn<bool>("reference");
    QTest::newRow("right work") << true;
    QTest::newRow("untouched material") << false;
}

// The "untouched material" case relies on open leaving the material's copy in the candidate
// folder. The exists check confirms that copy is there before the check runs.
void TestOfficeUi::checkScoresAndStores()
{
    QFETCH(bool, reference);
    auto w = open(0);
    QCOMPARE(w->CurQuestionID(), 501);
    if (reference)
        WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    QVERIFY(QFileInfo::exists(candidateWord()));
    w->BtnCheckClick();
    QVERIFY(m_boxes->Boxes.isEmpty());
    QCOMPARE(m_shown.windows, 1);
    QVERIFY(m_shown.gridShown);
    QCOMPARE(m_shown.rows.size(), 4);
    QVERIFY(m_shown.scoreShown);
    // Bank text stays text.
    QVERIFY2(m_shown.rows.at(0).startsWith(QStringLiteral("1|标题段落：<b>字体</b>|黑体|")), qPrintable(m_shown.rows.at(0)));
    double got = 0;
    for (const QString& row : std::as_const(m_shown.rows)) {
        const QStringList cells = row.split(u'|');
        QCOMPARE(cells.last(), QStringLiteral("icon"));
        // Each row says what it got of what it is worth: "4/4分".
        QVERIFY2(cells.at(4).endsWith(QStringLiteral("分")) && cells.at(4).contains(u'/'), qPrintable(cells.at(4)));
        // The part before the slash is the points earned. For "4/4分" that is "4", read as 4.0.
        // With the reference file the four rows, worth 2, 2, 2 and 4 points of 10, scale to 4, 4,
        // 4 and 8, summing to the question's 20.
        got += cells.at(4).section(u'/', 0, 0).toDouble();
    }
    if (reference) {
        QCOMPARE(m_shown.score, QStringLiteral("得分：20/20分"));
        QCOMPARE(got, 20.0);
        QCOMPARE(m_shown.messages, QString());
    } else {
        // Untouched files earn nothing, whatever the material already passes,
        // and the window says why.
        QCOMPARE(m_shown.score, QStringLiteral("得分：0/20分"));
        QCOMPARE(got, 0.0);
        QCOMPARE(m_shown.messages, QStringLiteral("考生文件夹中的文件与素材相同，按未作答计 0 分"));
    }
    // The stored score must equal the sum of the shown rows. In the untouched case that is 0 even
    // though the material may already pass some checks.
    QCOMPARE(answerRow(QStringLiteral("F_USER_SCORE"), 501).toDouble(), got);
    // The answer status is 1 only when the file differs from the material. The window's sheet
    // mirrors the stored status.
    QCOMPARE(answerRow(QStringLiteral("F_ANSWER_STATUS"), 501), reference ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(w->Sheet().Item(0).Status, reference ? 1 : 0);
}

void TestOfficeUi::unreadableFile()
{
    auto w = open(0);
    // These bytes are not a document, so every check row reports that it cannot check, with 0
    // points and no icon. The file still counts as worked on.
    WriteBytes(candidateWord(), "not a document");
    w->BtnCheckClick();
    QCOMPARE(m_shown.windows, 1);
    QCOMPARE(m_shown.messages, kWord + QStringLiteral("：文件无法读取，请先保存并关闭文档"));
    QCOMPARE(m_shown.score, QStringLiteral("得分：0/20分"));
    for (const QString& row : std::as_const(m_shown.rows))
        QVERIFY2(row.contains(QStringLiteral("|无法检查|0/")) && row.endsWith(QStringLiteral("分|no icon")), qPrintable(row));
    QCOMPARE(answerRow(QStringLiteral("F_USER_SCORE"), 501).toDouble(), 0.0);
    QCOMPARE(answerRow(QStringLiteral("F_ANSWER_STATUS"), 501), QStringLiteral("1")); // the file differs from the material
}

void TestOfficeUi::failedStoreWarns()
{
    auto w = open(0);
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    // Any statement containing this text fails in the bank fixture. The score's UPDATE fails while
    // the reads the check needs still succeed.
    m_bank->FailWhenContains = QStringLiteral("SET F_USER_SCORE");
    w->BtnCheckClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("答案保存失败，请检查网络连接！"),
                                              TBsDlg::Icon::Warning}}));
    QCOMPARE(m_shown.windows, 1); // the result is still shown
    QCOMPARE(m_shown.score, QStringLiteral("得分：20/20分"));
    m_bank->FailWhenContains.clear();
    // After clearing the fault, both columns are still NULL: nothing was stored. The in-memory
    // sheet also keeps status 0, so the window does not claim a store that failed.
    QCOMPARE(answerRow(QStringLiteral("IFNULL(F_USER_SCORE,'none')"), 501), QStringLiteral("none"));
    QCOMPARE(answerRow(QStringLiteral("IFNULL(F_ANSWER_STATUS,'none')"), 501), QStringLiteral("none"));
    QCOMPARE(w->Sheet().Item(0).Status, 0);
}

void TestOfficeUi::pointsUnreadableWarns()
{
    auto w = open(0);
    // Fails the read of the check points. The window must warn and show no result rather than fall
    // back to a comparison with the reference.
    m_bank->FailWhenContains = QStringLiteral("T_QUESTION_CHECK");
    // A snapshot of the statement count; only statements sent after it are checked for UPDATEs.
    const int sent = m_bank->Statements.size();
    w->BtnCheckClick();
    m_bank->FailWhenContains.clear();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("检查项读取失败，请检查网络连接！"),
                                              TBsDlg::Icon::Warning}}));
    QCOMPARE(m_shown.windows, 0); // no comparison passed off as the check
    for (const QString& sql : m_bank->Statements.mid(sent))
        QVERIFY2(!sql.startsWith(QStringLiteral("UPDATE")), qPrintable(sql));
}

void TestOfficeUi::noPointsComparesWithReference_data()
{
    QTest::addColumn<bool>("reference");
    QTest::newRow("same as reference") << true;
    QTest::newRow("material") << false;
}

// Question 502 has a reference answer but no check rows. The window hides the grid and the score
// and only lists the comparison, one line per difference, each prefixed with the file name.
void TestOfficeUi::noPointsComparesWithReference()
{
    QFETCH(bool, reference);
    auto w = open(1);
    QCOMPARE(w->CurQuestionID(), 502);
    const QString candidate = TFrmExam::UserAnswerFolder(502) + u'/' + kExcel;
    if (reference)
        WriteBytes(candidate, demoFile(QStringLiteral("excel01/answer/") + kExcel));
    const int sent = m_bank->Statements.size();
    w->BtnCheckClick();
    QVERIFY(m_boxes->Boxes.isEmpty());
    QCOMPARE(m_shown.windows, 1);
    QVERIFY(!m_shown.gridShown);
    QVERIFY(!m_shown.scoreShown);
    if (reference) {
        QCOMPARE(m_shown.messages, kExcel + QStringLiteral("：与参考答案一致"));
    } else {
        QVERIFY(!m_shown.messages.isEmpty());
        QVERIFY2(!m_shown.messages.contains(QStringLiteral("与参考答案一致")), qPrintable(m_shown.messages));
        for (const QString& line : m_shown.messages.split(u'\n'))
            QVERIFY2(line.startsWith(kExcel + QStringLiteral("：")), qPrintable(line));
    }
    // No score is stored.
    for (const QString& sql : m_bank->Statements.mid(sent))
        QVERIFY2(!sql.startsWith(QStringLiteral("UPDATE")), qPrintable(sql));
    QCOMPARE(answerRow(QStringLiteral("IFNULL(F_USER_SCORE,'none')"), 502), QStringLiteral("none"));
}

// Question 503 has neither check rows nor a reference answer. The check window still opens, with a
// single message and no score.
void TestOfficeUi::neitherPointsNorReference()
{
    auto w = open(2);
    QCOMPARE(w->CurQuestionID(), 503);
    w->BtnCheckClick();
    QCOMPARE(m_shown.windows, 1);
    QCOMPARE(m_shown.messages, QStringLiteral("本题没有检查项和参考答案，无法检查。"));
    QVERIFY(!m_shown.scoreShown);
    QCOMPARE(answerRow(QStringLiteral("IFNULL(F_USER_SCORE,'none')"), 503), QStringLiteral("none"));
}

void TestOfficeUi::buttonsOnlyForOfficeQuestions()
{
    auto w = open(0);
    // The window is shown so isVisibleTo reflects the layout. mouseClick goes through the button's
    // clicked signal rather than calling the slot directly.
    w->show();
    for (const char* name : {"BtnCheck", "BtnRestore"}) {
        auto* button = get<QPushButton>(w.get(), name);
        QVERIFY(button);
        QVERIFY(button->isVisibleTo(w.get()));
        QVERIFY(!button->toolTip().isEmpty());
    }
    QCOMPARE(get<QPushButton>(w.get(), "BtnCheck")->text(), QStringLiteral("检查答案"));
    QCOMPARE(get<QPushButton>(w.get(), "BtnRestore")->text(), QStringLiteral("恢复素材"));
    QTest::mouseClick(get<QPushButton>(w.get(), "BtnCheck"), Qt::LeftButton);
    QCOMPARE(m_shown.windows, 1);
}

void TestOfficeUi::officeBar()
{
    // TUrlCatcher records the URLs the window asks the desktop to open instead of launching a
    // program.
    TUrlCatcher opener;
    auto w = open(0);
    w->show();
    QVERIFY(get<QPushButton>(w.get(), "BtnOpenFile")->isVisibleTo(w.get()));
    QVERIFY(!w->OfficeBar()); // nothing made before a task file is opened
    QTest::mouseClick(get<QPushButton>(w.get(), "BtnOpenFile"), Qt::LeftButton);
    // The candidate's copy opens with the desktop's program; the bar takes the window's place.
    QCOMPARE(opener.Opened, QList<QUrl>{QUrl::fromLocalFile(candidateWord())});
    QVERIFY(w->isMinimized());
    TFrmOfficeBar* bar = w->OfficeBar();
    QVERIFY(bar && bar->isVisible());
    QVERIFY(bar->windowFlags().testFlags(Qt::WindowStaysOnTopHint | Qt::FramelessWindowHint));
    QCOMPARE(get<QLabel>(bar, "LBQuestion")->text(), QStringLiteral("第1题 Word"));
    // The clock moves 5 seconds and tmr1Timer is called by hand to stand in for the timer's tick.
    // The bar's time label must then copy the window's.
    Clock::Advance(5000);
    w->tmr1Timer();
    QCOMPARE(get<QLabel>(bar, "LTime")->text(), get<QLabel>(w.get(), "LTime")->text());
    // 检查答案 checks and stores as the window's button does, without leaving the document.
    QTest::mouseClick(get<QPushButton>(bar, "BtnCheck"), Qt::LeftButton);
    QCOMPARE(m_shown.windows, 1);
    QCOMPARE(answerRow(QStringLiteral("F_ANSWER_STATUS"), 501), QStringLiteral("0")); // the material untouched
    QVERIFY(bar->isVisible());
    // 返回试卷 brings the window back.
    QTest::mouseClick(get<QPushButton>(bar, "BtnBack"), Qt::LeftButton);
    QVERIFY(!bar->isVisible());
    QVERIFY(!w->isMinimized());
    // The next question's file, then 交卷 from the bar: the same question and submission.
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(1);
    QVERIFY(officeFilesSettled(w.get()));
    w->BtnOpenFileClick();
    QCOMPARE(get<QLabel>(bar, "LBQuestion")->text(), QStringLiteral("第2题 Excel"));
    QCOMPARE(opener.Opened.size(), 2);
    // The recorder answers the submission's yes/no question with yes. Submitting from the bar
    // hides it and restores the window, which enters review mode.
    m_boxes->Answers = {true};
    QTest::mouseClick(get<QPushButton>(bar, "BtnComplete"), Qt::LeftButton);
    QCOMPARE(m_boxes->Take().size(), 1);
    QVERIFY(w->ReviewMode());
    QVERIFY(!bar->isVisible());
    QVERIFY(!w->isMinimized());
}

void TestOfficeUi::officeBarWithoutDocument()
{
    TUrlCatcher opener;
    auto w = open(0);
    // With the candidate's copy removed, opening warns and creates no bar. The window is not
    // minimized.
    QVERIFY(QFile::remove(candidateWord()));
    w->BtnOpenFileClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("考生文件夹中没有本题的文件，请先恢复素材。"),
                                              TBsDlg::Icon::Warning}}));
    QVERIFY(opener.Opened.isEmpty());
    QVERIFY(!w->OfficeBar());
    QVERIFY(!w->isMinimized());
}

void TestOfficeUi::reviewChecksWithoutStoring()
{
    auto w = open(0);
    w->show();
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    w->BtnCheckClick();
    // Answers yes to the submission's confirmation. The boxes are then taken so later emptiness
    // checks start clean.
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    QVERIFY(w->ReviewMode());
    // In review the restore button is hidden and the check button stays, so a candidate can reread
    // the check but not change the files.
    QVERIFY(!get<QPushButton>(w.get(), "BtnRestore")->isVisibleTo(w.get()));
    QVERIFY(get<QPushButton>(w.get(), "BtnCheck")->isVisibleTo(w.get()));
    const QString stored = answerRow(QStringLiteral("F_USER_SCORE"), 501);
    QCOMPARE(stored.toDouble(), 20.0);
    // The candidate's file changes after submission: the review shows the
    // check as it was scored, and the stored score stays.
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/") + kWord));
    const int sent = m_bank->Statements.size();
    m_shown = TShown();
    w->BtnCheckClick();
    QCOMPARE(m_shown.windows, 1);
    QCOMPARE(m_shown.score, QStringLiteral("得分：20/20分"));
    QCOMPARE(m_shown.rows.size(), 4);
    for (const QString& sql : m_bank->Statements.mid(sent))
        QVERIFY2(!sql.startsWith(QStringLiteral("UPDATE")), qPrintable(sql));
    QCOMPARE(answerRow(QStringLiteral("F_USER_SCORE"), 501), stored);
    // Restoring in review mode does nothing, not even a confirmation box.
    w->BtnRestoreClick();
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestOfficeUi::submissionScoresCheckedQuestions()
{
    // The right work is saved but never checked by hand: submission checks it.
    auto w = open(0);
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    // Moving to another question before submitting leaves 501 never checked by hand, so any stored
    // score must come from the submission's own check.
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(1);
    QVERIFY(officeFilesSettled(w.get()));
    // Clearing the statements limits the search below to this submission, so the order of the
    // UPDATE and EXEC found is theirs.
    m_bank->Statements.clear();
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    QCOMPARE(m_boxes->Take().size(), 1); // the yes/no question only
    QVERIFY(w->ReviewMode());
    QCOMPARE(answerRow(QStringLiteral("F_USER_SCORE"), 501).toDouble(), 20.0);
    QCOMPARE(answerRow(QStringLiteral("F_ANSWER_STATUS"), 501), QStringLiteral("1"));
    // The exam total equals the Word question's 20, since only it has check points.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_TOTAL_SCORE FROM T_EXAM")).toDouble(), 20.0);
    // Questions without points are left to the candidate.
    QCOMPARE(m_shown.resultOffice, QStringLiteral("操作题1道，自动评分20/20分；操作题2道，请对照参考答案自评"));
    // The check's store precedes the exam's completion.
    const auto update = std::find_if(m_bank->Statements.cbegin(), m_bank->Statements.cend(), [](const QString& s) {
        return s.startsWith(QLatin1String("UPDATE T_EXAM_ANSWER SET F_USER_SCORE=20"));
    });
    const auto submit = std::find_if(m_bank->Statements.cbegin(), m_bank->Statements.cend(),
                                     [](const QString& s) { return s.startsWith(QLatin1String("EXEC P_SUBMIT_EXAM")); });
    QVERIFY(update != m_bank->Statements.cend());
    // Both iterators point into the same vector, so comparing them compares the statements'
    // positions.
    QVERIFY(update < submit);
}

void TestOfficeUi::submissionScoresOnlyThisAttempt()
{
    // Right work done in one attempt, left unsubmitted.
    auto first = open(0);
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    get<QListWidget>(first.get(), "Lv1")->setCurrentRow(1);
    QVERIFY(officeFilesSettled(first.get()));
    // The first attempt's id is kept to reopen it after the window is destroyed unsubmitted.
    const int firstExam = first->ExamID();
    first.reset();
    // A new attempt starts from the material (the old work goes to the
    // backup, and the page says so once) and earns nothing from the old work.
    auto second = open(1);
    m_boxes->Answers = {true};
    second->BtnCompleteClick();
    const QVector<TBox> boxes = m_boxes->Take();
    // Two boxes: the one-time notice that the earlier files went to the backup, then the
    // submission's confirmation.
    QCOMPARE(boxes.size(), 2);
    QVERIFY(boxes.first().Text.startsWith(QStringLiteral("上次练习的文件已移到 ")));
    // Filters on the exam as well, because both attempts have a row for question 501.
    const QString row = QStringLiteral("SELECT %1 FROM T_EXAM_ANSWER WHERE F_QUESTION_ID=501 AND F_EXAM_ID=%2");
    QCOMPARE(m_bank->Scalar(row.arg(QStringLiteral("F_USER_SCORE")).arg(second->ExamID())).toDouble(), 0.0);
    QCOMPARE(m_bank->Scalar(row.arg(QStringLiteral("IFNULL(F_ANSWER_STATUS,0)")).arg(second->ExamID())), QStringLiteral("0"));
    QCOMPARE(m_shown.resultOffice, QStringLiteral("操作题1道，自动评分0/20分；操作题2道，请对照参考答案自评"));
    second.reset();
    // The first attempt, continued and submitted, still scores its own work.
    TFrmExam again;
    // Reopens the first attempt by its id. Its candidate file is the one moved aside, and it is
    // still scored 20 on submission.
    QVERIFY(again.OpenExistingExam(firstExam, QStringLiteral("Office 专题"), QStringLiteral("Office 专题"), 45 * 60));
    QVERIFY(officeFilesSettled(&again));
    m_boxes->Answers = {true};
    again.BtnCompleteClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    QCOMPARE(m_bank->Scalar(row.arg(QStringLiteral("F_USER_SCORE")).arg(firstExam)).toDouble(), 20.0);
}

void TestOfficeUi::resultCountsOfficeWork_data()
{
    // The Word question has check points; the Excel questions have none and
    // are left to the candidate once worked on.
    QTest::addColumn<QByteArray>("word");  // the candidate's Word file at submission
    // Counts come in the order right, partial, wrong and unanswered, over the paper's three
    // questions.
    QTest::addColumn<bool>("excelWork");   // the Excel question's file changed
    QTest::addColumn<QStringList>("counts");
    QTest::addColumn<QString>("office");
    QTest::newRow("right work") << demoFile(QStringLiteral("word01/answer/") + kWord) << false
                                << QStringList{"答对：1题", "部分得分：0题", "答错：0题", "未答：2题"}
                                << "操作题1道，自动评分20/20分；操作题2道，请对照参考答案自评";
    QTest::newRow("work that earns nothing") << QByteArray("not a document") << false
                                             << QStringList{"答对：0题", "部分得分：0题", "答错：1题", "未答：2题"}
                                             << "操作题1道，自动评分0/20分；操作题2道，请对照参考答案自评";
    QTest::newRow("untouched material") << demoFile(QStringLiteral("word01/") + kWord) << false
                                        << QStringList{"答对：0题", "部分得分：0题", "答错：0题", "未答：3题"}
                                        << "操作题1道，自动评分0/20分；操作题2道，请对照参考答案自评";
    // In this case the Excel question 502 was worked on but has no points, so it is neither right
    // nor wrong and leaves the unanswered count. That count is 2: the untouched Word question and
    // 503. In "right work" the same 2 are 502 and 503.
    QTest::newRow("worked question without points") << demoFile(QStringLiteral("word01/") + kWord) << true
                                                    << QStringList{"答对：0题", "部分得分：0题", "答错：0题", "未答：2题"}
                                                    << "操作题1道，自动评分0/20分；操作题2道，请对照参考答案自评";
}

void TestOfficeUi::resultCountsOfficeWork()
{
    QFETCH(QByteArray, word);
    QFETCH(bool, excelWork);
    QFETCH(QStringList, counts);
    QFETCH(QString, office);
    auto w = open(0);
    WriteBytes(candidateWord(), word);
    // Selecting row 1 opens question 502 in this attempt, which is why its comparison report is
    // stored while 503, never opened, has none.
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(1);
    QVERIFY(officeFilesSettled(w.get()));
    if (excelWork)
        WriteBytes(TFrmExam::UserAnswerFolder(502) + u'/' + kExcel, demoFile(QStringLiteral("excel01/answer/") + kExcel));
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    QVERIFY(w->ReviewMode());
    QCOMPARE(m_shown.resultCounts, counts);
    QCOMPARE(m_shown.resultOffice, office);
    // A question without points is marked as worked on or not; its comparison
    // with the reference is kept for the review when this attempt opened it.
    QCOMPARE(answerRow(QStringLiteral("IFNULL(F_ANSWER_STATUS,0)"), 502), excelWork ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(answerRow(QStringLiteral("F_CHECK_REPORT IS NOT NULL"), 502), QStringLiteral("1"));
    QCOMPARE(answerRow(QStringLiteral("F_CHECK_REPORT IS NOT NULL"), 503), QStringLiteral("0"));
    QCOMPARE(answerRow(QStringLiteral("F_CHECK_REPORT IS NOT NULL"), 501), QStringLiteral("1"));
}

void TestOfficeUi::reviewShowsTheStoredRows()
{
    // The rows the candidate saw when checking right work by hand.
    auto w = open(0);
    // The rows shown by this manual check are kept as the expected review.
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/answer/") + kWord));
    w->BtnCheckClick();
    const QStringList checked = m_shown.rows;
    QCOMPARE(checked.size(), 4);
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    QVERIFY(w->ReviewMode());
    // The folder changes after submission; the review's rows are those of the
    // submission, shown by the check window as they were.
    WriteBytes(candidateWord(), demoFile(QStringLiteral("word01/") + kWord));
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(1);
    QVERIFY(officeFilesSettled(w.get()));
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(0);
    QVERIFY(officeFilesSettled(w.get()));
    QCOMPARE(w->CurQuestionID(), 501);
    OfficeQuestion::Outcome stored;
    QString error;
    // StoredCheck must send exactly one statement, a SELECT, and write nothing.
    const int sent = m_bank->Statements.size();
    QVERIFY2(w->Session().StoredCheck(&stored, &error), qPrintable(error));
    QCOMPARE(m_bank->Statements.size(), sent + 1); // one read, nothing written
    QVERIFY(m_bank->Statements.last().startsWith(QLatin1String("SELECT")));
    QVERIFY(stored.HasPoints);
    // A fresh check window fed only the stored report must rebuild, cell for cell, the rows seen
    // when checking.
    TFrmCheck window;
    window.ShowReport(stored.Report);
    QStringList rows;
    for (int r = 0; r < window.Grid()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < window.Grid()->columnCount(); ++c)
            cells << window.Grid()->item(r, c)->text();
        cells << (window.Grid()->item(r, 0)->icon().isNull() ? QStringLiteral("no icon") : QStringLiteral("icon"));
        rows << cells.join(u'|');
    }
    QCOMPARE(rows, checked);
    QCOMPARE(window.ScoreLabel()->text(), QStringLiteral("得分：20/20分"));
    // A question this attempt never opened and without points has nothing stored.
    get<QListWidget>(w.get(), "Lv1")->setCurrentRow(2);
    QVERIFY(officeFilesSettled(w.get()));
    QCOMPARE(w->CurQuestionID(), 503);
    QVERIFY2(w->Session().StoredCheck(&stored, &error), qPrintable(error));
    QVERIFY(!stored.HasPoints);
    QCOMPARE(stored.Differences, QStringList{QStringLiteral("没有保存交卷时的检查结果。")});
}

void TestOfficeUi::checkRunsOffTheWindowThread()
{
    // A slow check reads its files on a worker: the window's timers go on
    // (its clock ticks) and a progress box comes up while it waits.
    QWidget window;
    int ticks = 0;
    // Ticks every 20 ms; the count stays at 0 if the event loop is blocked during the worker's
    // run.
    QTimer tick;
    connect(&tick, &QTimer::timeout, &window, [&ticks] { ++ticks; });
    tick.start(20);
    bool sawProgress = false;
    QTimer look;
    // Polls every 50 ms for the progress dialog by its object name. One sighting while it is
    // visible is enough.
    connect(&look, &QTimer::timeout, &window, [&] {
        const auto* progress = window.findChild<QProgressDialog*>(QStringLiteral("OffThreadProgress"));
        sawProgress = sawProgress || (progress && progress->isVisible());
    });
    look.start(50);
    Qt::HANDLE worker = nullptr;
    // The call returns only after the function has run, since worker is set when it is checked.
    // The 1.5 s sleep leaves time for ticks and for the progress box to appear.
    RunOffThread(&window, QStringLiteral("正在检查操作题的文件…"), [&worker] {
        worker = QThread::currentThreadId();
        QThread::msleep(1500);
    });
    QVERIFY(worker != nullptr);
    QVERIFY(worker != QThread::currentThreadId());
    QVERIFY(ticks > 0);
    QVERIFY(sawProgress);
    // The progress dialog no longer exists once the call has returned.
    QVERIFY(!window.findChild<QProgressDialog*>(QStringLiteral("OffThreadProgress")));
}

void TestOfficeUi::restoreKeepsBackup()
{
    auto w = open(0);
    const QByteArray material = demoFile(QStringLiteral("word01/") + kWord);
    const QByteArray work = demoFile(QStringLiteral("word01/answer/") + kWord);
    WriteBytes(candidateWord(), work);
    WriteBytes(TFrmExam::UserAnswerFolder(501) + QStringLiteral("/notes.txt"), "MINE");
    // A fixed clock makes the backup folder's name predictable: the time to the second, written as
    // year-month-day, a dash, then hour-minute-second.
    Clock::Set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    m_boxes->Answers = {true};
    w->BtnRestoreClick();
    // Two boxes: the confirmation question, answered yes, then the notice naming the backup folder
    // with native separators.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"),
                                              QStringLiteral("确定要恢复素材吗？考生文件夹中的文件将被素材文件替换。"),
                                              TBsDlg::Icon::Question},
                                             {QStringLiteral("提示信息"),
                                              QStringLiteral("素材已恢复，原来的文件已移到考生文件夹的“%1”中。")
                                                  .arg(QDir::toNativeSeparators(QStringLiteral("备份/20260304-050607"))),
                                              TBsDlg::Icon::Information}}));
    QCOMPARE(ReadBytes(candidateWord()), material);
    const QString backup = TFrmExam::UserAnswerFolder(501) + QStringLiteral("/备份/20260304-050607");
    QCOMPARE(FilesIn(backup), QStringList{kWord});
    QCOMPARE(ReadBytes(backup + u'/' + kWord), work);
    // Files that are not material stay, and nothing temporary is left.
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(501)), (QStringList{QStringLiteral("notes.txt"), kWord}));
    // Hidden entries are listed as well, so a leftover temporary folder would show up here.
    QCOMPARE(QDir(TFrmExam::UserAnswerFolder(501)).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{QStringLiteral("备份")});
    // A second restore a second later keeps the first backup.
    WriteBytes(candidateWord(), "AGAIN");
    // One second later gives a different folder name, so the second backup sits beside the first
    // and does not overwrite it.
    Clock::Set(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 8)));
    m_boxes->Answers = {true};
    w->BtnRestoreClick();
    m_boxes->Take();
    QCOMPARE(ReadBytes(backup + u'/' + kWord), work);
    QCOMPARE(ReadBytes(TFrmExam::UserAnswerFolder(501) + QStringLiteral("/备份/20260304-050608/") + kWord), QByteArray("AGAIN"));
    QCOMPARE(ReadBytes(candidateWord()), material);
}

void TestOfficeUi::restoreWithNothingToKeep()
{
    // The candidate deleted his copy: the material comes back and there is no
    // backup to speak of.
    auto w = open(0);
    // With no candidate copy, nothing is moved aside. The second box is the plain notice and no
    // backup folder is created.
    QVERIFY(QFile::remove(candidateWord()));
    m_boxes->Answers = {true};
    w->BtnRestoreClick();
    const QVector<TBox> boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(1), (TBox{QStringLiteral("提示信息"), QStringLiteral("素材已恢复。"), TBsDlg::Icon::Information}));
    QCOMPARE(ReadBytes(candidateWord()), demoFile(QStringLiteral("word01/") + kWord));
    QVERIFY(!QFileInfo::exists(TFrmExam::UserAnswerFolder(501) + QStringLiteral("/备份")));
}

void TestOfficeUi::restoreNotWanted()
{
    auto w = open(0);
    WriteBytes(candidateWord(), "WORK");
    // Answering no leaves a single box, the question, and changes nothing.
    m_boxes->Answers = {false};
    w->BtnRestoreClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    QCOMPARE(ReadBytes(candidateWord()), QByteArray("WORK"));
    QVERIFY(!QFileInfo::exists(TFrmExam::UserAnswerFolder(501) + QStringLiteral("/备份")));
}

void TestOfficeUi::restoreFailureLeavesEverything_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("candidate folder read-only") << QStringLiteral("readonly");
    QTest::newRow("backup cannot be made") << QStringLiteral("backup");
    QTest::newRow("material missing") << QStringLiteral("material");
}

void TestOfficeUi::restoreFailureLeavesEverything()
{
    QFETCH(QString, fault);
    auto w = open(0);
    const QString folder = TFrmExam::UserAnswerFolder(501);
    WriteBytes(candidateWord(), "WORK");
    if (fault == QLatin1String("backup"))
        WriteBytes(folder + QStringLiteral("/备份"), "A FILE WHERE THE BACKUP GOES");
    if (fault == QLatin1String("material"))
        QVERIFY(QFile::remove(TFrmExam::QuestionFileFolder(501) + u'/' + kWord));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    m_boxes->Answers = {true};
    {
        // The read-only lock lives only in this scope and is released before the folder is listed
        // and read again.
        std::unique_ptr<TReadOnlyFolder> locked;
        if (fault == QLatin1String("readonly"))
            locked = std::make_unique<TReadOnlyFolder>(folder);
        w->BtnRestoreClick();
    }
    const QVector<TBox> boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes.at(1).Icon, TBsDlg::Icon::Warning);
    QVERIFY2(boxes.at(1).Text.startsWith(QStringLiteral("恢复素材失败，考生文件夹中的文件未改动：")), qPrintable(boxes.at(1).Text));
    QCOMPARE(ReadBytes(candidateWord()), QByteArray("WORK"));
    // The folder's entries, hidden ones included, match those before the restore, so a failed
    // restore leaves no partial copy or backup behind.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
}

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestOfficeUi)
#include "tst_officeui.moc"
