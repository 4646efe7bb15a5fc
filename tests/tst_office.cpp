// Office operation questions in the exam window: the task page, the candidate,
// material and reference folders, and the folder buttons, against the
// loopback file server.

#include "ProcessSetup.h"
#include "FileServer.h"
#include "ProgramFolder.h"
#include "RemoteFiles.h"
#include "TestHooks.h"
#include "TestSupport.h"
#include "ZipFixture.h"
#include "exam/ExamWidgets.h"
#include "exam/OfficeView.h"
#include "exam/UnExam.h"
#include "ViewPlugins.h"

#include <QApplication>
#include <QDesktopServices>
#include <QTemporaryDir>
#include <QContextMenuEvent>
#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace {

const QStringList kBank = {
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'Office 专题',40,24,45)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE,F_QUESTION_HTML) VALUES "
                   "(401,4,'Word 题',20,'','ref/a.docx|ref/b.xlsx','task/a.docx|task/sub/c.txt','pages/t1.html'),"
                   "(402,1,'单选',2,'x|y','A','',''),"
                   "(403,4,'同名文件',10,'','','one/same.txt|two/same.txt',''),"
                   "(404,4,'无素材',10,'','ref/a.docx','',''),"
                   "(405,4,'有坏文件',10,'','','task/missing.docx|task/a.docx','pages/t2.html')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,401,1),(5,402,2),(5,403,3),(5,404,4),(5,405,5)"),
};

} // namespace

class TestOffice : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // First: it checks that nothing before it loaded the browser.
    void browserLoadsThePageWithoutMenu();
    void firstVisit();
    void secondVisitKeepsTheCandidatesWork();
    void deletedTaskFileFetchedAgain();
    void sameLastPartFirstWins();
    void filesFetchedTogether();
    void leftQuestionKeepsFetching();
    void referenceWhileTaskFilesCome();
    void noTaskFilesNoFolders();
    void failedTaskFileFetchedNextTime();
    void brokenDocumentsNotKept_data();
    void brokenDocumentsNotKept();
    void switchingQuestionKinds();
    void folderButtons();
    void folderWithoutFileManager();
    void markOfOfficeQuestionStored();
    void keysStayInTheTaskPage();

private:
    std::unique_ptr<TFrmExam> open();
    // Selects a question and waits until the files it fetches have arrived or failed.
    void select(TFrmExam* w, int row)
    {
        w->findChild<QListWidget*>(QStringLiteral("Lv1"))->setCurrentRow(row);
        QVERIFY(filesSettled(w));
    }
    static bool filesSettled(TFrmExam* w)
    {
        auto* office = w->findChild<TOfficeView*>();
        return office && QTest::qWaitFor([office] { return !office->FilesPending(); }, 10000);
    }
    QPushButton* button(TFrmExam* w, const char* name) { return w->findChild<QPushButton*>(QString::fromLatin1(name)); }

    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
    std::unique_ptr<TFileServer> m_server;
};

// A small real document that says text: an Office task or reference file is
// kept only when it opens as the kind its name gives.
QByteArray Document(const char* kind, const char* text)
{
    // Made once per text: a zip carries its time, and tests compare bytes.
    static QHash<QByteArray, QByteArray> made;
    const QByteArray key = QByteArray(kind) + '/' + text;
    if (made.contains(key))
        return made.value(key);
    const bool word = QByteArray(kind) == "docx";
    const QByteArray part = word ? QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>)") + text + "</w:t></w:r></w:p></w:body></w:document>"
                                 : QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets/><definedNames><definedName name="n">)") + text + "</definedName></definedNames></workbook>";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.zip"));
    const char* main = word ? "word/document.xml" : "xl/workbook.xml";
    if (!MakeZip(path, {{QStringLiteral("[Content_Types].xml"), ContentTypes},
                        {QStringLiteral("_rels/.rels"), PackageRels(main)},
                        {QString::fromLatin1(main), part}}))
        qFatal("cannot write a test document");
    made.insert(key, ReadBytes(path));
    return made.value(key);
}

void TestOffice::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    m_server = std::make_unique<TFileServer>();
    m_server->Put(QStringLiteral("task/a.docx"), Document("docx", "TASK-A"));
    m_server->Put(QStringLiteral("task/sub/c.txt"), "TASK-C");
    m_server->Put(QStringLiteral("ref/a.docx"), Document("docx", "REF-A"));
    m_server->Put(QStringLiteral("ref/b.xlsx"), Document("xlsx", "REF-B"));
    m_server->Put(QStringLiteral("one/same.txt"), "FIRST");
    m_server->Put(QStringLiteral("two/same.txt"), "SECOND");
    m_server->Put(QStringLiteral("pages/t1.html"), "<html><body><h1>任务一</h1><table><tr><td>1</td></tr></table></body></html>");
    m_server->Put(QStringLiteral("pages/t2.html"), "<html><body>任务二</body></html>");
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    Dm->FileBaseURL = m_server->BaseUrl();
    Http::SetTransferTimeout(3000);
}

void TestOffice::cleanup()
{
    m_server.reset();
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmExam> TestOffice::open()
{
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 5;
    w->StartExam();
    if (!filesSettled(w.get()))
        qWarning("the files of the first question did not settle");
    return w;
}

void TestOffice::firstVisit()
{
    auto w = open();
    const QString candidate = TFrmExam::UserAnswerFolder(401);
    const QString material = TFrmExam::QuestionFileFolder(401);
    const QString reference = TFrmExam::StandardAnswerFolder(401);
    QCOMPARE(candidate, ProgramFolder() + QStringLiteral("QFiles/UserAnswer/401"));
    QCOMPARE(FilesIn(candidate), (QStringList{"a.docx", "c.txt"}));
    QCOMPARE(FilesIn(material), (QStringList{"a.docx", "c.txt"}));
    QCOMPARE(ReadBytes(material + QStringLiteral("/c.txt")), QByteArray("TASK-C"));
    QCOMPARE(m_server->Requests(QStringLiteral("task/a.docx")), 1);
    QCOMPARE(m_server->Requests(QStringLiteral("task/sub/c.txt")), 1);
    QCOMPARE(w->findChild<QTabWidget*>(QStringLiteral("PGMain"))->currentIndex(), 1);
    QVERIFY(!w->findChild<QLabel*>(QStringLiteral("LFilesState"))->isVisibleTo(w.get()));
    QVERIFY(m_boxes->Boxes.isEmpty());
    // The reference files come when the candidate opens their folder, once.
    QVERIFY(FilesIn(reference).isEmpty());
    QCOMPARE(m_server->Requests(QStringLiteral("ref/a.docx")), 0);
    TUrlCatcher catcher;
    for (int open = 0; open < 2; ++open) {
        button(w.get(), "BtnReAnswer")->click();
        QTRY_COMPARE(catcher.Opened.size(), open + 1);
        QCOMPARE(catcher.Opened.last().toLocalFile(), reference);
        QCOMPARE(FilesIn(reference), (QStringList{"a.docx", "b.xlsx"}));
        QCOMPARE(ReadBytes(reference + QStringLiteral("/a.docx")), Document("docx", "REF-A"));
        QCOMPARE(m_server->Requests(QStringLiteral("ref/a.docx")), 1);
        QCOMPARE(m_server->Requests(QStringLiteral("ref/b.xlsx")), 1);
    }
}

void TestOffice::secondVisitKeepsTheCandidatesWork()
{
    auto w = open();
    const QString candidate = TFrmExam::UserAnswerFolder(401);
    WriteBytes(candidate + QStringLiteral("/a.docx"), "EDITED");
    WriteBytes(TFrmExam::StandardAnswerFolder(401) + QStringLiteral("/a.docx"), "LOCAL-REF");
    m_server->Put(QStringLiteral("ref/a.docx"), "NEW-REF");
    select(w.get(), 1);
    select(w.get(), 0);
    // The same attempt finds its work as it left it.
    QCOMPARE(ReadBytes(candidate + QStringLiteral("/a.docx")), QByteArray("EDITED"));
    QVERIFY(m_boxes->Boxes.isEmpty());
    auto again = open(); // a new exam of the same paper
    QCOMPARE(m_server->Requests(QStringLiteral("task/a.docx")), 1);
    QCOMPARE(m_server->Requests(QStringLiteral("task/sub/c.txt")), 1);
    // The reference files are not fetched by a visit.
    QCOMPARE(m_server->Requests(QStringLiteral("ref/a.docx")), 0);
    QCOMPARE(m_server->Requests(QStringLiteral("ref/b.xlsx")), 0);
    // A new attempt starts from the material; the old work is in the backup.
    QCOMPARE(ReadBytes(candidate + QStringLiteral("/a.docx")), Document("docx", "TASK-A"));
    const QVector<TBox> boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), 1);
    QVERIFY2(boxes.first().Text.startsWith(QStringLiteral("上次练习的文件已移到 ") + QDir::toNativeSeparators(QStringLiteral("备份/"))),
             qPrintable(boxes.first().Text));
    const QString backup = boxes.first().Text.mid(QStringLiteral("上次练习的文件已移到 ").size());
    QCOMPARE(ReadBytes(candidate + u'/' + QDir::fromNativeSeparators(backup) + QStringLiteral("/a.docx")), QByteArray("EDITED"));
    QCOMPARE(ReadBytes(TFrmExam::QuestionFileFolder(401) + QStringLiteral("/a.docx")), Document("docx", "TASK-A"));
    QCOMPARE(ReadBytes(TFrmExam::StandardAnswerFolder(401) + QStringLiteral("/a.docx")), QByteArray("LOCAL-REF"));
    // Work in the new attempt, then back to the first: each finds its own files.
    WriteBytes(candidate + QStringLiteral("/a.docx"), "SECOND");
    select(again.get(), 1);
    select(w.get(), 1);
    select(w.get(), 0);
    QCOMPARE(ReadBytes(candidate + QStringLiteral("/a.docx")), QByteArray("EDITED"));
    m_boxes->Take(); // the second attempt's work went to the backup too
    select(again.get(), 0);
    QCOMPARE(ReadBytes(candidate + QStringLiteral("/a.docx")), QByteArray("SECOND"));
    m_boxes->Take();
}

void TestOffice::deletedTaskFileFetchedAgain()
{
    auto w = open();
    QFile::remove(TFrmExam::UserAnswerFolder(401) + QStringLiteral("/a.docx"));
    WriteBytes(TFrmExam::QuestionFileFolder(401) + QStringLiteral("/a.docx"), "MATERIAL");
    m_server->Put(QStringLiteral("task/a.docx"), Document("docx", "TASK-A2"));
    select(w.get(), 1);
    select(w.get(), 0);
    QCOMPARE(m_server->Requests(QStringLiteral("task/a.docx")), 2);
    QCOMPARE(ReadBytes(TFrmExam::UserAnswerFolder(401) + QStringLiteral("/a.docx")), Document("docx", "TASK-A2"));
    QCOMPARE(ReadBytes(TFrmExam::QuestionFileFolder(401) + QStringLiteral("/a.docx")), QByteArray("MATERIAL"));
}

void TestOffice::filesFetchedTogether()
{
    // Every file of question 401 answers only after a while: the question
    // shows at once, a line names the files still coming, and they are all
    // asked for before the first answer.
    for (const char* name : {"task/a.docx", "task/sub/c.txt", "ref/a.docx", "ref/b.xlsx"})
        m_server->SetMode(QString::fromLatin1(name), TFileServer::Mode::Slow);
    m_server->SetSlowDelay(300);
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 5;
    w->StartExam();
    QCOMPARE(w->CurQuestionID(), 401);
    auto* state = w->findChild<QLabel*>(QStringLiteral("LFilesState"));
    QVERIFY(state->isVisibleTo(w.get()));
    QCOMPARE(state->text(), QStringLiteral("正在下载本题的文件：a.docx、c.txt"));
    // Meanwhile the document cannot be opened yet, and the candidate is told why.
    button(w.get(), "BtnOpenFile")->click();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("本题的文件正在下载，请稍候。"), TBsDlg::Icon::Information}}));
    QVERIFY(filesSettled(w.get()));
    QVERIFY(!state->isVisibleTo(w.get()));
    QVERIFY(m_server->MaxInFlight() >= 2);
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(401)), (QStringList{QStringLiteral("a.docx"), QStringLiteral("c.txt")}));
    TUrlCatcher catcher;
    button(w.get(), "BtnReAnswer")->click();
    QCOMPARE(state->text(), QStringLiteral("正在下载参考答案的文件…"));
    QTRY_COMPARE(catcher.Opened.size(), 1);
    QCOMPARE(FilesIn(TFrmExam::StandardAnswerFolder(401)), (QStringList{QStringLiteral("a.docx"), QStringLiteral("b.xlsx")}));
    QVERIFY(!state->isVisibleTo(w.get()));
}

void TestOffice::leftQuestionKeepsFetching()
{
    // The candidate moves on while question 401's files are coming: they
    // still arrive in its folders, the next question's line is its own, and
    // coming back fetches nothing again.
    for (const char* name : {"task/a.docx", "task/sub/c.txt"})
        m_server->SetMode(QString::fromLatin1(name), TFileServer::Mode::Slow);
    m_server->SetSlowDelay(600);
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 5;
    w->StartExam();
    QCOMPARE(w->CurQuestionID(), 401);
    select(w.get(), 2);
    QCOMPARE(w->CurQuestionID(), 403);
    auto* state = w->findChild<QLabel*>(QStringLiteral("LFilesState"));
    QVERIFY(!state->isVisibleTo(w.get()));
    QTRY_COMPARE(FilesIn(TFrmExam::UserAnswerFolder(401)), (QStringList{QStringLiteral("a.docx"), QStringLiteral("c.txt")}));
    QVERIFY(!state->isVisibleTo(w.get())); // 401's end says nothing on 403's page
    select(w.get(), 0);
    QVERIFY(!state->isVisibleTo(w.get()));
    QCOMPARE(m_server->Requests(QStringLiteral("task/a.docx")), 1);
    QCOMPARE(m_server->Requests(QStringLiteral("task/sub/c.txt")), 1);
}

void TestOffice::referenceWhileTaskFilesCome()
{
    // 参考答案 while the task files are still coming: the line says what is
    // coming now, and says nothing once both have come, whichever ends last.
    for (const char* name : {"task/a.docx", "task/sub/c.txt", "ref/a.docx", "ref/b.xlsx"})
        m_server->SetMode(QString::fromLatin1(name), TFileServer::Mode::Slow);
    m_server->SetSlowDelay(400);
    TUrlCatcher catcher;
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 5;
    w->StartExam();
    auto* state = w->findChild<QLabel*>(QStringLiteral("LFilesState"));
    QCOMPARE(state->text(), QStringLiteral("正在下载本题的文件：a.docx、c.txt"));
    QTest::qWait(100);
    button(w.get(), "BtnReAnswer")->click();
    QCOMPARE(state->text(), QStringLiteral("正在下载参考答案的文件…"));
    QTRY_COMPARE(catcher.Opened.size(), 1);
    QVERIFY(filesSettled(w.get()));
    QVERIFY(!state->isVisibleTo(w.get()));
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(401)), (QStringList{QStringLiteral("a.docx"), QStringLiteral("c.txt")}));
}

void TestOffice::sameLastPartFirstWins()
{
    auto w = open();
    select(w.get(), 2);
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(403)), QStringList{QStringLiteral("same.txt")});
    QCOMPARE(ReadBytes(TFrmExam::UserAnswerFolder(403) + QStringLiteral("/same.txt")), QByteArray("FIRST"));
    QCOMPARE(ReadBytes(TFrmExam::QuestionFileFolder(403) + QStringLiteral("/same.txt")), QByteArray("FIRST"));
    QCOMPARE(m_server->Requests(QStringLiteral("two/same.txt")), 0);
    QVERIFY(!QFileInfo::exists(TFrmExam::StandardAnswerFolder(403)));
}

void TestOffice::noTaskFilesNoFolders()
{
    auto w = open();
    select(w.get(), 3);
    QVERIFY(!QFileInfo::exists(TFrmExam::UserAnswerFolder(404)));
    QVERIFY(!QFileInfo::exists(TFrmExam::QuestionFileFolder(404)));
    TUrlCatcher catcher;
    button(w.get(), "BtnReAnswer")->click();
    QTRY_COMPARE(catcher.Opened.size(), 1);
    QCOMPARE(FilesIn(TFrmExam::StandardAnswerFolder(404)), QStringList{QStringLiteral("a.docx")});
}

void TestOffice::brokenDocumentsNotKept_data()
{
    // What a broken server or proxy sends as the .docx, each with status 200
    // and a length that matches: not kept, so the next visit fetches it again.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("an HTML error page") << QByteArray("<html><body><h1>502 Bad Gateway</h1></body></html>");
    QTest::newRow("the document cut short") << Document("docx", "TASK-A").left(120);
    QTest::newRow("a raw zlib stream") << qCompress(QByteArray(4000, 'a'));
    QTest::newRow("a workbook under a document's name") << Document("xlsx", "REF-B");
}

void TestOffice::brokenDocumentsNotKept()
{
    QFETCH(QByteArray, body);
    m_server->Put(QStringLiteral("task/a.docx"), body);
    auto w = open();
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(401)), QStringList{QStringLiteral("c.txt")});
    QCOMPARE(FilesIn(TFrmExam::QuestionFileFolder(401)), QStringList{QStringLiteral("c.txt")});
    m_server->Put(QStringLiteral("task/a.docx"), Document("docx", "TASK-A"));
    select(w.get(), 1);
    select(w.get(), 0);
    QCOMPARE(ReadBytes(TFrmExam::UserAnswerFolder(401) + QStringLiteral("/a.docx")), Document("docx", "TASK-A"));
    QCOMPARE(ReadBytes(TFrmExam::QuestionFileFolder(401) + QStringLiteral("/a.docx")), Document("docx", "TASK-A"));
}

void TestOffice::failedTaskFileFetchedNextTime()
{
    auto w = open();
    select(w.get(), 4);
    QCOMPARE(FilesIn(TFrmExam::UserAnswerFolder(405)), QStringList{QStringLiteral("a.docx")});
    QCOMPARE(FilesIn(TFrmExam::QuestionFileFolder(405)), QStringList{QStringLiteral("a.docx")});
    QCOMPARE(m_server->Requests(QStringLiteral("task/missing.docx")), 1);
    auto* state = w->findChild<QLabel*>(QStringLiteral("LFilesState"));
    QVERIFY(state->isVisibleTo(w.get()));
    QCOMPARE(state->text(), QStringLiteral("以下文件下载失败：missing.docx。再次进入本题时将重新下载。"));
    m_server->Put(QStringLiteral("task/missing.docx"), Document("docx", "NOW-THERE"));
    select(w.get(), 1);
    select(w.get(), 4);
    QCOMPARE(m_server->Requests(QStringLiteral("task/missing.docx")), 2);
    QCOMPARE(ReadBytes(TFrmExam::UserAnswerFolder(405) + QStringLiteral("/missing.docx")), Document("docx", "NOW-THERE"));
}

void TestOffice::browserLoadsThePageWithoutMenu()
{
#ifdef Q_OS_LINUX
    // Not even its libraries: they come with the plugin at the first Office question.
    QVERIFY(!LibraryMapped(QStringLiteral("libQt6WebEngine")));
#endif
    auto w = std::make_unique<TFrmExam>();
    QVERIFY(!w->wb1()); // nothing pays for the browser before an Office question
    w->PaperID = 5;
    m_bank->Exec(QStringLiteral("UPDATE T_PAPER_QUESTION SET F_QUESTION_INDEX=0 WHERE F_QUESTION_ID=402"));
    w->StartExam();
    QVERIFY(!w->wb1());
    select(w.get(), 1);
    QVERIFY(w->wb1());
#ifdef Q_OS_LINUX
    QVERIFY(LibraryMapped(QStringLiteral("libQt6WebEngineCore")));
#endif
    QCOMPARE(w->wb1()->Url(), QUrl(m_server->BaseUrl() + QStringLiteral("/pages/t1.html")));
    QCOMPARE(w->wb1()->Widget()->contextMenuPolicy(), Qt::NoContextMenu);
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_server->Requests(QStringLiteral("pages/t1.html")) >= 1, 20000);
    // A right-click into the page produces no menu. The browser asks for its
    // menu on its own time, so the check waits, and a second page that keeps
    // the default policy shows that such a menu would be seen here.
    auto rightClickShowsMenu = [](QWidget* view) {
        QWidget* inner = view->focusProxy() ? view->focusProxy() : view;
        QTest::qWait(300);
        QTest::mouseClick(inner, Qt::RightButton, {}, QPoint(30, 30));
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 2000) {
            QTest::qWait(50);
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popup->close();
                return true;
            }
        }
        return false;
    };
    QVERIFY(!rightClickShowsMenu(w->wb1()->Widget()));
    {
        QWidget other;
        other.resize(400, 300);
        IPageView* control = ViewPlugins::CreatePageView(&other);
        QVERIFY(control);
        control->Widget()->setContextMenuPolicy(Qt::DefaultContextMenu);
        control->Widget()->resize(400, 300);
        control->SetUrl(QUrl(m_server->BaseUrl() + QStringLiteral("/pages/t1.html")));
        other.show();
        QTRY_VERIFY_WITH_TIMEOUT(m_server->Requests(QStringLiteral("pages/t1.html")) >= 2, 20000);
        if (!rightClickShowsMenu(control->Widget()))
            QSKIP("the browser shows no menu on this display at all: the missing menu proves nothing here");
    }
    QVERIFY(button(w.get(), "BtnMark")->contextMenuPolicy() == Qt::DefaultContextMenu);
    // An Office question without a page keeps the previous page.
    select(w.get(), 3);
    QCOMPARE(w->wb1()->Url(), QUrl(m_server->BaseUrl() + QStringLiteral("/pages/t1.html")));
    select(w.get(), 4);
    QCOMPARE(w->wb1()->Url(), QUrl(m_server->BaseUrl() + QStringLiteral("/pages/t2.html")));
    w->hide();
}

void TestOffice::switchingQuestionKinds()
{
    auto w = open();
    auto* pages = w->findChild<QTabWidget*>(QStringLiteral("PGMain"));
    auto visible = [&] {
        return QString::fromLatin1("%1%2%3")
            .arg(int(button(w.get(), "BtnUserDir")->isVisibleTo(w.get())))
            .arg(int(button(w.get(), "BtnMaterialDir")->isVisibleTo(w.get())))
            .arg(int(button(w.get(), "BtnReAnswer")->isVisibleTo(w.get())));
    };
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(visible(), QStringLiteral("111"));
    select(w.get(), 1);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(visible(), QStringLiteral("000"));
    QCOMPARE(w->findChild<TOptionBox*>(QStringLiteral("CKA"))->text(), QStringLiteral("A.x"));
    select(w.get(), 2);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(visible(), QStringLiteral("111"));
    // Leaving an Office question judges nothing.
    m_bank->Statements.clear();
    select(w.get(), 1);
    QVERIFY(std::none_of(m_bank->Statements.cbegin(), m_bank->Statements.cend(),
                         [](const QString& s) { return s.startsWith(QLatin1String("UPDATE")); }));
}

// Receives what the desktop would be asked to open.
void TestOffice::folderButtons()
{
    // The real opener runs; only the desktop's handler for file URLs is ours.
    // A program folder with blanks and Chinese in its path must arrive whole.
    QTemporaryDir base;
    const QString folder = base.path() + QStringLiteral("/my programs/砚桥/");
    QVERIFY(QDir().mkpath(folder));
    TUrlCatcher catcher;
    SetProgramFolder(folder);
    auto w = open();
    button(w.get(), "BtnUserDir")->click();
    button(w.get(), "BtnMaterialDir")->click();
    button(w.get(), "BtnReAnswer")->click();
    QTRY_COMPARE(catcher.Opened.size(), 3);
    QStringList opened;
    for (const QUrl& url : std::as_const(catcher.Opened)) {
        QVERIFY2(url.isLocalFile(), qPrintable(url.toString()));
        opened << url.toLocalFile();
        QVERIFY(QFileInfo(url.toLocalFile()).isDir());
    }
    QCOMPARE(opened, (QStringList{folder + QStringLiteral("QFiles/UserAnswer/401"),
                                  folder + QStringLiteral("QFiles/QuestionFile/401"),
                                  folder + QStringLiteral("QFiles/StanardAnswer/401")}));
}

void TestOffice::folderWithoutFileManager()
{
    // A desktop with no program for folders: the real opener finds none, and
    // the candidate is told where his files are instead of nothing happening.
    QTemporaryDir emptyPath;
    const QByteArray path = qgetenv("PATH");
    const char* const desktop[] = {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
    QHash<QByteArray, QByteArray> saved;
    for (const char* name : desktop) {
        if (qEnvironmentVariableIsSet(name))
            saved.insert(name, qgetenv(name));
        qunsetenv(name);
    }
    qputenv("PATH", QFile::encodeName(emptyPath.path()));
    auto w = open();
    button(w.get(), "BtnUserDir")->click();
    qputenv("PATH", path);
    for (auto it = saved.cbegin(); it != saved.cend(); ++it)
        qputenv(it.key().constData(), it.value());
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"),
                                              QStringLiteral("无法打开文件夹，请在文件管理器中打开：\n") +
                                                  QDir::toNativeSeparators(TFrmExam::UserAnswerFolder(401)),
                                              TBsDlg::Icon::Warning}}));
}

void TestOffice::markOfOfficeQuestionStored()
{
    auto w = open();
    w->BtnMarkClick();
    m_boxes->Take();
    m_bank->Statements.clear();
    select(w.get(), 1);
    QCOMPARE(m_bank->Statements.first(), QStringLiteral("UPDATE T_EXAM_ANSWER SET F_MARK_STATUS=1 WHERE F_ANSWER_ID=1"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("1"));
    select(w.get(), 0);
    QCOMPARE(button(w.get(), "BtnMark")->text(), QStringLiteral("已标记"));
    // An unchanged mark is not written again.
    m_bank->Statements.clear();
    select(w.get(), 1);
    QVERIFY(!m_bank->Statements.first().contains(QLatin1String("F_MARK_STATUS=")));
}

void TestOffice::keysStayInTheTaskPage()
{
    auto w = open();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(w->wb1());
    QWidget* page = w->wb1()->Widget();
    page->setFocus();
    QTRY_VERIFY(QApplication::focusWidget() && (QApplication::focusWidget() == page || page->isAncestorOf(QApplication::focusWidget())));
    for (Qt::Key key : {Qt::Key_Right, Qt::Key_PageDown, Qt::Key_End, Qt::Key_M, Qt::Key_S})
        QTest::keyClick(QApplication::focusWidget(), key);
    QCOMPARE(w->CurItemIndex(), 0); // the page had them
    QVERIFY(m_boxes->Boxes.isEmpty());
    // Out of the page, the same key answers again.
    w->findChild<QListWidget*>(QStringLiteral("Lv1"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(w->CurItemIndex(), 1);
    w->hide();
}

int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    TestOffice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_office.moc"
