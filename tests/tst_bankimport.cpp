// A school's own questions into the bank: validation with the place of every
// fault, one transaction per import, topic papers, duplicates, pictures.

#include "BankExport.h"
#include "BankFormats.h"
#include "BankPaper.h"
#include "BankQuestion.h"
#include "BankStore.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "XlsxGrid.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

using namespace BankImport;

// Registers Question and PaperRequest with Qt's meta-type system. QTest::addColumn and QFETCH need
// this to carry these types in the data tables of validation and paperRefused.
Q_DECLARE_METATYPE(BankImport::Question)
Q_DECLARE_METATYPE(BankImport::PaperRequest)

namespace {

// Seed rows for every bank fixture here: one open level and two open subjects, 101 and 102.
// Imports and papers target 101. Subject 102 only serves as the other subject, whose papers and
// questions must never count for 101, as duplicatesSkipped and poolBank check.
const QStringList kSubject = {
    QStringLiteral("INSERT INTO T_DICT_LEVEL(F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG) VALUES(1,'一级',1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(101,'计算机基础',1,1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(102,'WPS',1,1)"),
};

// A valid single-choice baseline: four options, answer index 0 (letter A), a topic, and a Place
// that problem messages use as their prefix. Tests change one field of it at a time, so each
// faulty variant should yield exactly one message.
Question single(const QString& stem, const QString& topic = QStringLiteral("专题一：硬件"))
{
    Question q;
    q.Type = QuestionType::Single;
    q.Stem = stem;
    q.Options = {QStringLiteral("运算器"), QStringLiteral("控制器"), QStringLiteral("存储器"), QStringLiteral("输入设备")};
    q.Answer = {0};
    q.Topic = topic;
    q.Place = QStringLiteral("题库.xlsx 第2行");
    return q;
}

// The fourth option holds a pipe, the character that joins options in the stored F_OPTION.
// importAddsTopicPapers therefore expects it back as "a#&#b". The explicit score 3 becomes the
// whole full mark of the 专题二 topic paper.
Question multiple()
{
    Question q;
    q.Type = QuestionType::Multiple;
    q.Stem = QStringLiteral("下列属于计算机病毒特征的有：");
    q.Options = {QStringLiteral("传染性"), QStringLiteral("潜伏性"), QStringLiteral("免疫性"), QStringLiteral("a|b")};
    q.Answer = {0, 1};
    q.Score = 3;
    q.Explanation = QStringLiteral("病毒不具有免疫性。");
    q.Topic = QStringLiteral("专题二：安全");
    q.Place = QStringLiteral("题库.xlsx 第3行");
    return q;
}

// A judgement question takes the fixed options from JudgeOptions(). Validation rejects any other
// pair, as the "judgement options" row shows. Answer index 0 is stored as letter A with options
// "正确|错误".
Question judge()
{
    Question q;
    q.Type = QuestionType::Judge;
    q.Stem = QStringLiteral("断电后内存中的数据会丢失。");
    q.Options = JudgeOptions();
    q.Answer = {0};
    q.Topic = QStringLiteral("专题一：硬件");
    q.Place = QStringLiteral("题库.xlsx 第4行");
    return q;
}

// Flattens problems to their message text, place prefix included, so tests can compare the exact
// wording and order of every reported fault.
QStringList messages(const QList<Problem>& problems)
{
    QStringList out;
    for (const Problem& p : problems)
        out << p.Message();
    return out;
}

// One question on one line, to compare whole questions in tables.
QString describe(const Question& q)
{
    // Field order: type name, stem, options joined by " / ", answer letters, score, topic,
    // explanation, picture name, place. An empty field leaves two separators side by side, e.g. "¦
    // ¦", which is how the expected rows show a missing topic or picture.
    return QStringList{TypeName(q.Type), q.Stem, q.Options.join(QStringLiteral(" / ")), AnswerText(q.Answer), QString::number(q.Score),
                       q.Topic, q.Explanation, q.Image.Name, q.Place}
        .join(QStringLiteral(" ¦ "));
}

QStringList describeAll(const QList<Question>& questions)
{
    QStringList out;
    for (const Question& q : questions)
        out << describe(q);
    return out;
}

// Joins the BANK_FILES folder, given to the build as a macro, with a file name. That folder holds
// the committed sample files: quiz.gift, aiken.txt, moodle.xml, the workbooks and the pictures.
QString bankFile(const char* name)
{
    return QStringLiteral(BANK_FILES "/") + QString::fromUtf8(name);
}

// Everything an import can change, as text, to compare before and after.
QString bankState(TBankFixture& f)
{
    // Rows of the three tables that imports and paper assembly write. The dictionary tables are
    // left out because no code path tested here changes them.
    QStringList parts;
    // ORDER BY 1,2 sorts by the first two columns, so two snapshots of the same rows compare equal
    // whatever order the rows were inserted in.
    for (const char* table : {"T_PAPER", "T_QUESTION", "T_PAPER_QUESTION"}) {
        for (const QStringList& row : f.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1,2").arg(QLatin1String(table))))
            parts << row.join(QLatin1Char('\t'));
    }
    return parts.join(QLatin1Char('\n'));
}

} // namespace

// A QtTest suite. Each slot named x_data fills a table with addColumn and newRow. QtTest then runs
// x once per row, and x reads the row back with QFETCH. The other slots run once, in declaration
// order.
class TestBankImport : public QObject
{
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void topicChecks_data();
    void topicChecks();
    void answerLetters_data();
    void answerLetters();
    void optionsKeepPipes();
    void safePictureNames_data();
    void safePictureNames();
    void importAddsTopicPapers();
    void importExtendsTopicPaper();
    void duplicatesSkipped();
    void dryRunWritesNothing();
    void anyErrorAddsNothing();
    void failureMidwayAddsNothing_data();
    void failureMidwayAddsNothing();
    void picturesNeverCollide();
    void unknownSubject();
    void readsCommittedFiles_data();
    void readsCommittedFiles();
    void moodlePicturesDecode();
    void brokenFiles_data();
    void brokenFiles();
    void readsGbkText();
    void detectsFormat_data();
    void detectsFormat();
    void plainFromHtml_data();
    void plainFromHtml();
    void readsWorkbook();
    void workbookErrors();
    void templateReadsBack();
    void gridColumns_data();
    void gridColumns();
    void roundTrip_data();
    void roundTrip();
    void exportNeedsPictures();
    void parseTake_data();
    void parseTake();
    void drawIsAShuffle();
    void paperWithSeed();
    void paperFromTopics();
    void paperRefused_data();
    void paperRefused();
    void paperFailureAddsNothing();
    void serverAllOrNothing();
    void serverConnectionLost();
    void toolOnServer();
    void concurrentImports();
};

// Validate returns bare messages without a place, unlike CheckQuestions. Answers are option
// indexes shown as letters, so index 4 of four options prints as "E".
void TestBankImport::validation_data()
{
    QTest::addColumn<Question>("question");
    QTest::addColumn<QString>("expected");
    Question q = single(QStringLiteral("x"));
    q.Stem = QStringLiteral("  ");
    // A stem of spaces only counts as empty, so the check trims before testing.
    QTest::newRow("empty stem") << q << "题干为空";
    q = single(QStringLiteral("x"));
    q.Options = {QStringLiteral("唯一")};
    q.Answer = {0};
    QTest::newRow("one option") << q << "至少需要两个选项";
    q = single(QStringLiteral("x"));
    q.Answer = {4};
    QTest::newRow("answer not an option") << q << "答案“E”不在选项中";
    q = single(QStringLiteral("x"));
    q.Answer = {0, 1};
    QTest::newRow("two answers for single") << q << "单选题只能有一个正确答案";
    q = single(QStringLiteral("x"));
    q.Answer = {};
    QTest::newRow("no answer") << q << "没有正确答案";
    q = judge();
    q.Answer = {0, 1};
    QTest::newRow("two answers for judgement") << q << "判断题只能有一个正确答案";
    q = judge();
    q.Options = {QStringLiteral("对"), QStringLiteral("错")};
    // The options must be exactly those of JudgeOptions(). "对" and "错" are refused even though
    // they mean the same.
    QTest::newRow("judgement options") << q << "判断题的选项只能是“正确”“错误”";
    q = single(QStringLiteral("x"));
    q.Options << QStringLiteral("E") << QStringLiteral("F") << QStringLiteral("G");
    // Seven options exceed the limit of six named in the message. The six-option workbook question
    // in readsWorkbook is still accepted.
    QTest::newRow("seven options") << q << "选项多于 6 个";
    q = single(QStringLiteral("x"));
    q.Options[1] = QString();
    // Option letters count from A, so index 1 is reported as B.
    QTest::newRow("empty option") << q << "选项B为空";
    q = single(QStringLiteral("x"));
    // "#&#" is how OptionsText escapes a pipe inside an option. An option that already held it
    // would come back from SplitOptions as a pipe, as optionsKeepPipes shows.
    q.Options[2] = QStringLiteral("a#&#b");
    QTest::newRow("reserved separator") << q << "选项C含有保留的“#&#”";
    // 0xD800 is a lone high surrogate. It has no UTF-8 form, so it falls under the "cannot be
    // stored" message rather than the control-character one.
    q = single(QStringLiteral("题干") + QChar(0xD800) + QStringLiteral("尾"));
    QTest::newRow("lone surrogate") << q << "题干含有数据库无法保存的字符";
    q = single(QStringLiteral("x"));
    // 0x01 in an option gets the control-character message. NUL in the explanation below gets the
    // "cannot be stored" one instead, so the two checks differ by character.
    q.Options[3] = QStringLiteral("a\x01b");
    QTest::newRow("control character") << q << "选项D含有控制字符";
    // The carriage return of "\r\n" makes this stem fail. A bare "\n" is allowed, as the two-line
    // stem from the workbook in readsWorkbook shows.
    q = single(QStringLiteral("行一\r\n行二"));
    QTest::newRow("carriage return") << q << "题干含有控制字符";
    q = single(QStringLiteral("x"));
    q.Explanation = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::newRow("NUL in explanation") << q << "解析含有数据库无法保存的字符";
    // One character over MaxTextLength. The message names 20000, so that is the limit, and a stem
    // of exactly that length passes.
    q = single(QString(MaxTextLength + 1, QLatin1Char('x')));
    QTest::newRow("stem too long") << q << "题干超过 20000 字";
    q = single(QStringLiteral("x"));
    q.Score = -1;
    QTest::newRow("negative score") << q << "分值无效";
    q = single(QStringLiteral("x"));
    // A picture with a name but no bytes is reported as missing, not as undecodable.
    q.Image = Picture{QStringLiteral("cpu.png"), QByteArray()};
    QTest::newRow("missing picture") << q << "图片“cpu.png”不存在";
    q = single(QStringLiteral("x"));
    // The data starts with the PNG signature but holds no image after it, so the check really
    // decodes the picture rather than only looking at its first bytes.
    q.Image = Picture{QStringLiteral("cpu.png"), QByteArray("\x89PNG\r\n\x1a\nnot a picture")};
    QTest::newRow("undecodable picture") << q << "图片“cpu.png”无法解码";
}

void TestBankImport::validation()
{
    QFETCH(Question, question);
    QFETCH(QString, expected);
    // Comparing against a one-element list also proves that no second message was produced for the
    // same question.
    QCOMPARE(Validate(question), QStringList{expected});
}

void TestBankImport::topicChecks_data()
{
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("fine") << "专题一：数制" << QStringList{};
    QTest::newRow("none") << " " << QStringList{"题库.xlsx 第2行：没有专题"};
    QTest::newRow("too long") << QString(201, QChar(0x9898)) << QStringList{"题库.xlsx 第2行：专题名称超过 200 字"};
    QTest::newRow("control character") << "专题\x01" << QStringList{"题库.xlsx 第2行：专题名称含有数据库无法保存的字符"};
    QTest::newRow("lone surrogate") << QStringLiteral("专题") + QChar(0xDC00) << QStringList{"题库.xlsx 第2行：专题名称含有数据库无法保存的字符"};
}

void TestBankImport::topicChecks()
{
    QFETCH(QString, topic);
    QFETCH(QStringList, expected);
    Question q = single(QStringLiteral("题"));
    q.Topic = topic;
    // CheckQuestions takes a list and returns Problem objects with places. Validate returns plain
    // messages for a single question.
    QCOMPARE(messages(CheckQuestions({q})), expected);
}

// Letters may be lower case, in any order and repeated, with or without separators; the result is
// sorted and has no duplicates. "cA" gives indexes {2, 0} and prints "A|C"; "AA" gives "A". On
// failure `bad` holds the rejected token: "E" lies beyond four options A–D, and "1" is no letter.
void TestBankImport::answerLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("options");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("parsed");
    QTest::newRow("one") << "B" << 4 << true << "B";
    QTest::newRow("run of letters") << "cA" << 4 << true << "A|C";
    QTest::newRow("separators") << "A|C、D，B" << 4 << true << "A|B|C|D";
    QTest::newRow("repeated") << "AA" << 4 << true << "A";
    QTest::newRow("beyond options") << "E" << 4 << false << "E";
    QTest::newRow("not a letter") << "1" << 4 << false << "1";
}

void TestBankImport::answerLetters()
{
    QFETCH(QString, text);
    QFETCH(int, options);
    QFETCH(bool, ok);
    QFETCH(QString, parsed);
    QList<int> answer;
    QString bad;
    QCOMPARE(ParseAnswerLetters(text, options, &answer, &bad), ok);
    // On success the parsed indexes are printed back as letters. On failure the test checks that
    // the rejected text itself is reported.
    QCOMPARE(ok ? AnswerText(answer) : bad, parsed);
}

void TestBankImport::optionsKeepPipes()
{
    // OptionsText joins with "|" and writes each pipe inside an option as "#&#": "5 | 2" becomes
    // "5 #&# 2" and "||" becomes "#&##&#". SplitOptions undoes both steps, so the list survives
    // unchanged.
    const QStringList options{QStringLiteral("5 | 2"), QStringLiteral("x"), QStringLiteral("||")};
    QCOMPARE(OptionsText(options), QStringLiteral("5 #&# 2|x|#&##&#"));
    QCOMPARE(SplitOptions(OptionsText(options)), options);
}

// SafePictureName keeps only the last path segment, after "/" or "\". It lower-cases the
// extension, turns spaces into underscores and falls back to "picture" when nothing is left. In
// "x.p/ng" the slash ends the path, so the name is just "ng".
void TestBankImport::safePictureNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "cpu.png" << "cpu.png";
    QTest::newRow("chinese") << "网络拓扑.JPG" << "网络拓扑.jpg";
    QTest::newRow("path climbing") << "../../etc/passwd" << "passwd";
    QTest::newRow("windows path") << "C:\\pics\\a b.png" << "a_b.png";
    QTest::newRow("only dots") << ".." << "picture";
    QTest::newRow("empty") << "" << "picture";
    QTest::newRow("odd extension") << "x.p/ng" << "ng";
}

void TestBankImport::safePictureNames()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(SafePictureName(name), safe);
}

// The picture name climbs with "../", but the stored file lands under img/ in the files folder,
// named from its base name "cpu" plus a suffix.
void TestBankImport::importAddsTopicPapers()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    Question withPicture = single(QStringLiteral("如图所示，负责运算的部件是："));
    withPicture.Image = Picture{QStringLiteral("../cpu.png"), TestPicture("PNG", 8, 6, Qt::red)};
    const QList<Question> questions{withPicture, multiple(), judge()};
    ImportReport report;
    // ImportOptions holds the subject id, the folder pictures are written to, and a dry-run flag,
    // false here. The problems are printed when the import fails.
    QVERIFY2(ImportQuestions(*f.Module, questions, ImportOptions{101, files.path(), false}, &report),
             qPrintable(messages(report.Problems).join(QLatin1Char('\n'))));
    QCOMPARE(report.Summary(), QStringLiteral("导入 3 题：单选 1，多选 1，判断 1；图片 1；跳过 0"));
    // One new id per imported question, in input order. The next check ties the first id to the
    // lowest F_QUESTION_ID.
    QCOMPARE(report.Ids.size(), 3);
    // Topic papers in order of first use, after the subject's last one.
    QCOMPARE(f.Rows(QStringLiteral("SELECT F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE FROM T_PAPER ORDER BY F_PAPER_INDEX")),
             (QVector<QStringList>{{"101", "1", "1", "专题一：硬件", "4", "2"}, {"101", "1", "2", "专题二：安全", "3", "2"}}));
    // Joins each question to its topic paper to read type, score, options, answer, explanation,
    // paper name, position in the paper and picture path in one row.
    const QVector<QStringList> rows = f.Rows(QStringLiteral(
        "SELECT q.F_QUESTION_ID,q.F_QUESTION_TYPE_ID,q.F_SCORE,q.F_OPTION,q.F_ANSWER,q.F_PARSE_INFO,p.F_PAPER_NAME,pq.F_QUESTION_INDEX,q.F_QUESTION_TIMG "
        "FROM T_QUESTION q JOIN T_PAPER_QUESTION pq ON pq.F_QUESTION_ID=q.F_QUESTION_ID JOIN T_PAPER p ON p.F_PAPER_ID=pq.F_PAPER_ID ORDER BY q.F_QUESTION_ID"));
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0).at(0).toInt(), report.Ids.at(0));
    // mid(1, 7) skips the id and the picture path. multiple() keeps its score 3 and is the first
    // question of 专题二, so its index is 1. judge() sets no score and is stored with 2 points. That
    // makes 专题一's full marks 2 + 2 = 4 with the picture question.
    QCOMPARE(rows.at(1).mid(1, 7), (QStringList{"2", "3", "传染性|潜伏性|免疫性|a#&#b", "A|B", "病毒不具有免疫性。", "专题二：安全", "1"}));
    // judge() comes second in 专题一, after the picture question, so its index is 2. An empty
    // explanation is stored as an empty string.
    QCOMPARE(rows.at(2).mid(1, 7), (QStringList{"3", "2", "正确|错误", "A", "", "专题一：硬件", "2"}));
    // The picture lies below img/ of the file server folder and decodes.
    const QString picture = rows.at(0).at(8);
    QVERIFY2(picture.startsWith(QStringLiteral("img/cpu-")) && picture.endsWith(QStringLiteral(".png")), qPrintable(picture));
    // The path in F_QUESTION_TIMG is relative to the files folder; joined to it, the file decodes
    // to the original 8×6 image.
    QCOMPARE(QImage(QDir(files.path()).filePath(picture)).size(), QSize(8, 6));
    // PicturesWritten lists the same relative paths the rows hold, one per written file.
    QCOMPARE(report.PicturesWritten, QStringList{picture});
}

void TestBankImport::importExtendsTopicPaper()
{
    // T_PAPER values are positional: id, subject, paper type, index, name, then three numbers.
    // Paper 7 is 101's topic paper 专题一 at index 4. Paper 8 has 专题二's name but belongs to subject
    // 102. Question 900 (2 points) sits at position 5 of paper 7.
    TBankFixture f(kSubject + QStringList{
                       QStringLiteral("INSERT INTO T_PAPER VALUES(7,101,1,4,'专题一：硬件',2,1,30)"),
                       QStringLiteral("INSERT INTO T_PAPER VALUES(8,102,1,1,'专题二：安全',2,1,30)"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES(900,1,'旧题',2,'a|b','A')"),
                       QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES(7,900,5)"),
                   });
    ImportReport report;
    // The files folder is empty, which works here because neither question has a picture.
    QVERIFY(ImportQuestions(*f.Module, {single(QStringLiteral("新题")), multiple()}, ImportOptions{101, QString(), false}, &report));
    // Paper 7 is extended after its last question and its full marks follow;
    // paper 8 of another subject is not this subject's topic.
    QCOMPARE(f.Rows(QStringLiteral("SELECT F_QUESTION_ID,F_QUESTION_INDEX FROM T_PAPER_QUESTION WHERE F_PAPER_ID=7 ORDER BY F_QUESTION_INDEX")),
             (QVector<QStringList>{{"900", "5"}, {QString::number(report.Ids.at(0)), "6"}}));
    // Full marks 4 = question 900's 2 points plus the new single question's 2.
    QCOMPARE(f.Scalar(QStringLiteral("SELECT F_PAPER_SCORE FROM T_PAPER WHERE F_PAPER_ID=7")), QStringLiteral("4"));
    // No paper named 专题二 exists for 101, so a new one is made at index 5, one after paper 7's
    // index 4, the highest in subject 101.
    QCOMPARE(f.Scalar(QStringLiteral("SELECT F_PAPER_INDEX||' '||F_SUBJECT_ID FROM T_PAPER WHERE F_PAPER_NAME='专题二：安全' AND F_PAPER_ID<>8")),
             QStringLiteral("5 101"));
    // Engine ids: after the highest one there.
    QVERIFY(report.Ids.at(0) > 900);
}

void TestBankImport::duplicatesSkipped()
{
    // Question 900 is linked only to paper 7, a type-2 paper of subject 101, not a topic paper.
    // Duplicates are therefore found across every paper of the subject.
    TBankFixture f(kSubject + QStringList{
                       QStringLiteral("INSERT INTO T_PAPER VALUES(7,101,2,1,'模拟卷',2,1,30)"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) "
                                      "VALUES(900,1,'CPU 能直接访问的是：',2,'运算器|控制器|存储器|输入设备','A')"),
                       QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES(7,900,1)"),
                   });
    // The stem differs from question 900's only in doubled, leading and trailing whitespace, and
    // the options are the same. It still counts as a duplicate, so the comparison normalises
    // whitespace.
    Question again = single(QStringLiteral("  CPU  能直接访问的是：\n"));
    again.Place = QStringLiteral("quiz.gift 第3行");
    // twice equals judge(), which comes earlier in the same list. It is a duplicate within the
    // batch and is reported against the first one's place, 题库.xlsx 第4行.
    Question twice = judge();
    twice.Place = QStringLiteral("quiz.gift 第9行");
    ImportReport report;
    QVERIFY(ImportQuestions(*f.Module, {again, judge(), twice}, ImportOptions{101, QString(), false}, &report));
    // Skipped duplicates are reported as problems, yet the import still returns true. Here 1 is
    // added and 2 are skipped.
    QCOMPARE(report.Summary(), QStringLiteral("导入 1 题：单选 0，多选 0，判断 1；图片 0；跳过 2"));
    QCOMPARE(messages(report.Problems),
             (QStringList{"quiz.gift 第3行：与题库中的第 900 题重复（已跳过）", "quiz.gift 第9行：与题库.xlsx 第4行重复（已跳过）"}));
    // Another subject does not hold it: there it is new.
    QVERIFY(ImportQuestions(*f.Module, {again}, ImportOptions{102, QString(), false}, &report));
    // Question 900 is reached only through a paper of 101, so for subject 102 the same stem is new
    // and is added.
    QCOMPARE(report.Added, 1);
}

// The third ImportOptions field set to true makes a dry run. It checks everything and reports what
// an import would do, without touching the bank or the files folder.
void TestBankImport::dryRunWritesNothing()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    Question withPicture = single(QStringLiteral("如图"));
    withPicture.Image = Picture{QStringLiteral("cpu.jpg"), TestPicture("JPG", 4, 4)};
    const QString before = bankState(f);
    ImportReport report;
    QVERIFY(ImportQuestions(*f.Module, {withPicture, multiple(), judge()}, ImportOptions{101, files.path(), true}, &report));
    // The summary counts the three questions and the picture as if they had been imported. Ids
    // stay empty because no rows were inserted.
    QCOMPARE(report.Summary(), QStringLiteral("导入 3 题：单选 1，多选 1，判断 1；图片 1；跳过 0"));
    QVERIFY(report.Ids.isEmpty());
    QCOMPARE(bankState(f), before);
    QCOMPARE(FilesIn(files.path()), QStringList());
}

void TestBankImport::anyErrorAddsNothing()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    Question good = single(QStringLiteral("好题"));
    good.Image = Picture{QStringLiteral("cpu.png"), TestPicture("PNG", 4, 4)};
    // Answer index 5 is letter F, beyond the four options A–D.
    Question bad = single(QStringLiteral("坏题"));
    bad.Answer = {5};
    bad.Place = QStringLiteral("题库.xlsx 第17行");
    Question worse = judge();
    worse.Answer = {};
    worse.Place = QStringLiteral("题库.xlsx 第18行");
    const QString before = bankState(f);
    ImportReport report;
    // The valid question with its picture is held back too: one bad question stops the whole list,
    // and every fault is reported, in input order.
    QVERIFY(!ImportQuestions(*f.Module, {good, bad, worse}, ImportOptions{101, files.path(), false}, &report));
    QCOMPARE(messages(report.Problems), (QStringList{"题库.xlsx 第17行：答案“F”不在选项中", "题库.xlsx 第18行：没有正确答案"}));
    QCOMPARE(bankState(f), before);
    QCOMPARE(FilesIn(files.path()), QStringList());
    // Nothing was even sent to the bank.
    QCOMPARE(f.Statements, QStringList());
}

void TestBankImport::failureMidwayAddsNothing_data()
{
    QTest::addColumn<int>("failing");
    // 1 subject, 2 BEGIN, 3 questions, 4 papers, 5-6 two new papers, then per
    // question: last index (first of a paper), insert, link; 18 the extended
    // paper's full marks; 19 COMMIT. Every one of them after BEGIN fails once.
    for (int n = 2; n <= 19; ++n)
        QTest::addRow("statement %d", n) << n;
}

// Paper 7 already holds topic 专题二, so only 专题一：硬件 and 专题三 are created, as statements 5–6. Three
// papers are first used, giving 3 index reads, plus 4 inserts and 4 links: 11 statements, 7–17.
// The rerun sends exactly 19.
void TestBankImport::failureMidwayAddsNothing()
{
    QFETCH(int, failing);
    TBankFixture f(kSubject + QStringList{QStringLiteral("INSERT INTO T_PAPER VALUES(7,101,1,1,'专题二：安全',0,0,30)")});
    QTemporaryDir files;
    Question withPicture = single(QStringLiteral("如图"));
    withPicture.Image = Picture{QStringLiteral("cpu.png"), TestPicture("PNG", 4, 4)};
    const QString before = bankState(f);
    // The fixture fails the statement whose running number equals this value. Statement 1, the
    // subject check, comes before BEGIN and is not tested.
    f.FailStatementNumber = failing;
    ImportReport report;
    const QList<Question> questions{withPicture, multiple(), judge(), single(QStringLiteral("其他"), QStringLiteral("专题三"))};
    QVERIFY(!ImportQuestions(*f.Module, questions, ImportOptions{101, files.path(), false}, &report));
    // The injected error text must reach the report, so the failing statement is named rather than
    // swallowed.
    QVERIFY(messages(report.Problems).join(QLatin1Char('\n')).contains(QStringLiteral("simulated failure")));
    // Reset before the snapshot and the rerun, so those statements are not failed as well.
    f.FailStatementNumber = 0;
    QCOMPARE(bankState(f), before);
    // No picture is left in img/ after a failed import, even though the first question carries
    // one.
    QCOMPARE(FilesIn(QDir(files.path()).filePath(QStringLiteral("img"))), QStringList());
    // The bank takes the same import whole, in the statements the table names.
    f.Sent = 0;
    QVERIFY(ImportQuestions(*f.Module, questions, ImportOptions{101, files.path(), false}, &report));
    // The rerun must take exactly the 19 statements that the data rows counted. If the count
    // changed, the rows would no longer cover every statement.
    QCOMPARE(f.Sent, 19);
}

void TestBankImport::picturesNeverCollide()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    // Two images of the same size and name that differ only in colour, so only their bytes tell
    // them apart.
    const QByteArray red = TestPicture("PNG", 4, 4, Qt::red);
    const QByteArray blue = TestPicture("PNG", 4, 4, Qt::blue);
    Question a = single(QStringLiteral("甲"));
    a.Image = Picture{QStringLiteral("图.png"), red};
    Question b = single(QStringLiteral("乙"));
    b.Image = Picture{QStringLiteral("图.png"), blue};
    Question c = single(QStringLiteral("丙"));
    c.Image = Picture{QStringLiteral("sub/图.png"), red};
    ImportReport report;
    // a and b share a name with different bytes. a and c share bytes but c's name has a folder.
    QVERIFY(ImportQuestions(*f.Module, {a, b, c}, ImportOptions{101, files.path(), false}, &report));
    const QVector<QStringList> names = f.Rows(QStringLiteral("SELECT F_QUESTION_TIMG FROM T_QUESTION ORDER BY F_QUESTION_ID"));
    QCOMPARE(names.size(), 3);
    // Same name, different bytes: a second file name is chosen instead of overwriting.
    QVERIFY(names.at(0) != names.at(1));
    QCOMPARE(names.at(0), names.at(2)); // the same picture is one file
    // Three questions, two distinct contents, two files in img/.
    QCOMPARE(FilesIn(QDir(files.path()).filePath(QStringLiteral("img"))).size(), 2);
    // A file of that name with other content is never overwritten.
    const QString taken = QDir(files.path()).filePath(names.at(1).at(0));
    // Overwrites b's stored file with foreign bytes. An import whose picture matches b's old
    // content must now treat that path as taken.
    WriteBytes(taken, "someone else's");
    Question d = single(QStringLiteral("丁"));
    d.Image = Picture{QStringLiteral("图.png"), blue};
    QVERIFY(ImportQuestions(*f.Module, {d}, ImportOptions{101, files.path(), false}, &report));
    QCOMPARE(ReadBytes(taken), QByteArray("someone else's"));
    const QString fresh = f.Scalar(QStringLiteral("SELECT F_QUESTION_TIMG FROM T_QUESTION WHERE F_QUESTION_TITLE='丁'"));
    // d carries b's original bytes, but the file at b's path no longer holds them, so a new name
    // is chosen and the foreign file stays as it is.
    QVERIFY(fresh != names.at(1).at(0));
    QCOMPARE(ReadBytes(QDir(files.path()).filePath(fresh)), blue);
}

void TestBankImport::unknownSubject()
{
    TBankFixture f(kSubject);
    ImportReport report;
    // Subject 999 is not in T_DICT_SUBJECT. The import fails with one subject-level message and no
    // per-question messages.
    QVERIFY(!ImportQuestions(*f.Module, {judge()}, ImportOptions{999, QString(), false}, &report));
    QCOMPARE(messages(report.Problems), QStringList{QStringLiteral("科目 999 不存在")});
}

// Places differ by format. GIFT and Aiken count by the line where a question starts; Moodle XML
// counts questions, the skipped essay included, so the true-false question is 第4题. Aiken questions
// carry no topic. Moodle scores come from the file, while GIFT questions read with score 0.
void TestBankImport::readsCommittedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("problems");
    QTest::newRow("GIFT") << "quiz.gift"
        << QStringList{
               "单选 ¦ 世界上第一台电子数字计算机 ENIAC 诞生于哪一年？ ¦ 1943年 / 1946年 / 1949年 / 1951年 ¦ B ¦ 0 ¦ 专题一：计算机基础 ¦ ENIAC 于 1946 年在宾夕法尼亚大学诞生。 ¦  ¦ quiz.gift 第4行",
               "多选 ¦ 下列属于计算机病毒特征的有： ¦ 传染性 / 潜伏性 / 免疫性 ¦ A|B ¦ 0 ¦ 专题一：计算机基础 ¦  ¦  ¦ quiz.gift 第13行",
               "判断 ¦ 计算机断电后，内存（RAM）中的数据会全部丢失。 ¦ 正确 / 错误 ¦ A ¦ 0 ¦ 专题一：计算机基础 ¦  ¦  ¦ quiz.gift 第19行",
               "判断 ¦ 回收站中的文件不能再恢复。 ¦ 正确 / 错误 ¦ B ¦ 0 ¦ 专题一：计算机基础 ¦ 清空回收站后才不能直接恢复。 ¦  ¦ quiz.gift 第21行",
               "单选 ¦ 在 Python 中，集合 {1, 2} 与 {2, 3} 的并集写作： ¦ a | b / a & b / a ~ b / a = b ¦ A ¦ 0 ¦ 专题二：符号与转义 ¦  ¦  ¦ quiz.gift 第25行",
               "单选 ¦ 如图所示，负责运算的部件是： ¦ 运算器 / 控制器 / 存储器 ¦ A ¦ 0 ¦ 专题二：符号与转义 ¦  ¦ cpu.png ¦ quiz.gift 第27行",
           }
        << QStringList{"quiz.gift 第30行：不支持的题型 shortanswer（已跳过）", "quiz.gift 第32行：不支持的题型 essay（已跳过）"};
    QTest::newRow("Aiken") << "aiken.txt"
        << QStringList{
               "单选 ¦ 下列设备中，属于输出设备的是： ¦ 键盘 / 鼠标 / 扫描仪 / 打印机 ¦ D ¦ 0 ¦  ¦  ¦  ¦ aiken.txt 第1行",
               "单选 ¦ CPU 能够直接访问的存储器是： ¦ 硬盘 / U 盘 / 内存 / 光盘 ¦ C ¦ 0 ¦  ¦  ¦  ¦ aiken.txt 第8行",
               "多选 ¦ 下列属于 Office 套件组件的有（多选）： ¦ Word / Excel / Photoshop ¦ A|B ¦ 0 ¦  ¦  ¦  ¦ aiken.txt 第15行",
           }
        << QStringList{};
    QTest::newRow("Moodle XML") << "moodle.xml"
        << QStringList{
               "单选 ¦ 如图所示的网络拓扑结构属于： ¦ 总线型 / 星型 / 环型 / 网状型 ¦ B ¦ 2 ¦ 专题三：网络 ¦ 所有结点都连接到中心交换机上，是星型拓扑。 ¦ 拓扑.png ¦ moodle.xml 第1题",
               "多选 ¦ 下列做法中，有助于保护个人信息安全的有 & 哪些？ ¦ 定期更新系统补丁 / 在公共电脑上保存密码 / 开启双重验证 ¦ A|C ¦ 4 ¦ 专题三：网络 ¦  ¦  ¦ moodle.xml 第2题",
               "判断 ¦ HTTP 协议默认使用 80 端口。 ¦ 正确 / 错误 ¦ A ¦ 1 ¦ 专题三：网络 ¦ HTTPS 默认 443 端口。 ¦  ¦ moodle.xml 第4题",
               "单选 ¦ 下图是什么格式？ ¦ GIF / PNG ¦ A ¦ 0 ¦ 专题三：网络 ¦  ¦ dot.gif ¦ moodle.xml 第5题",
           }
        << QStringList{"moodle.xml 第3题：不支持的题型 essay（已跳过）"};
}

void TestBankImport::readsCommittedFiles()
{
    QFETCH(QString, file);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, problems);
    // The second argument true skips unsupported question types and turns them into "已跳过" notices
    // instead of errors.
    const ReadResult read = ReadQuestionFile(bankFile(file.toUtf8().constData()), true);
    QCOMPARE(describeAll(read.Questions), questions);
    QCOMPARE(messages(read.Problems), problems);
    // Every question read from a committed file must already pass Validate on its own.
    for (const Question& q : read.Questions)
        QCOMPARE(Validate(q), QStringList());
    // Without --skip-unsupported the same types are errors.
    const ReadResult strict = ReadQuestionFile(bankFile(file.toUtf8().constData()), false);
    // A strict read turns the same skipped types into errors. aiken.txt has none, so it has no
    // errors either way.
    QCOMPARE(strict.HasErrors(), !problems.isEmpty());
}

void TestBankImport::moodlePicturesDecode()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    ReadResult read = ReadQuestionFile(bankFile("moodle.xml"), true);
    // AssignTopics is called with a base name before each import in this file. ImportQuestions
    // requires a topic on every question, as topicChecks shows.
    AssignTopics(&read.Questions, QString(), QStringLiteral("moodle"));
    ImportReport report;
    QVERIFY(ImportQuestions(*f.Module, read.Questions, ImportOptions{101, files.path(), false}, &report));
    // Four questions are read from moodle.xml after the essay is skipped; two of them embed a
    // picture.
    QCOMPARE(report.Summary(), QStringLiteral("导入 4 题：单选 2，多选 1，判断 1；图片 2；跳过 0"));
    const QVector<QStringList> names = f.Rows(QStringLiteral("SELECT F_QUESTION_TIMG FROM T_QUESTION WHERE F_QUESTION_TIMG<>'' ORDER BY F_QUESTION_ID"));
    QCOMPARE(names.size(), 2);
    // The PNG keeps its bytes; the GIF is stored as a PNG the client shows.
    QVERIFY2(names.at(0).at(0).startsWith(QStringLiteral("img/拓扑-")) && names.at(0).at(0).endsWith(QStringLiteral(".png")), qPrintable(names.at(0).at(0)));
    // The embedded 拓扑.png is stored with its bytes unchanged, and they equal the committed
    // cpu.png.
    QCOMPARE(ReadBytes(QDir(files.path()).filePath(names.at(0).at(0))), ReadBytes(bankFile("cpu.png")));
    QVERIFY2(names.at(1).at(0).startsWith(QStringLiteral("img/dot-")) && names.at(1).at(0).endsWith(QStringLiteral(".png")), qPrintable(names.at(1).at(0)));
    // Loading with the explicit "PNG" format proves the stored file really is PNG data, not GIF
    // bytes under a .png name. The GIF is 1×1 pixel.
    QImage gif(QDir(files.path()).filePath(names.at(1).at(0)), "PNG");
    QCOMPARE(gif.size(), QSize(1, 1));
}

void TestBankImport::brokenFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("gift: missing brace") << "quiz.gift" << QByteArray("第一题{=对 ~错}\n\n第二题\n{=对\n~错\n")
                                         << QStringList{"quiz.gift 第4行：缺少“}”"};
    QTest::newRow("gift: no right answer") << "quiz.gift" << QByteArray("题{~a ~b}") << QStringList{"quiz.gift 第1行：没有正确答案"};
    QTest::newRow("gift: two right answers") << "quiz.gift" << QByteArray("题{=a =b ~c}")
                                             << QStringList{"quiz.gift 第1行：单选题只能有一个正确答案"};
    QTest::newRow("gift: one option") << "quiz.gift" << QByteArray("// c\n题{=a}") << QStringList{"quiz.gift 第2行：不支持的题型 shortanswer"};
    QTest::newRow("gift: matching") << "quiz.gift" << QByteArray("配对{=a -> 1 =b -> 2}") << QStringList{"quiz.gift 第1行：不支持的题型 matching"};
    QTest::newRow("gift: numerical") << "quiz.gift" << QByteArray("年份{#1946}") << QStringList{"quiz.gift 第1行：不支持的题型 numerical"};
    // The unescaped "{1}" in the stem is read as a first answer group, so the question appears to
    // have two.
    QTest::newRow("gift: unescaped brace") << "quiz.gift" << QByteArray("集合{1}的{=a ~b}") << QStringList{"quiz.gift 第1行：一道题只能有一组答案"};
    // Pictures are looked up relative to the file's folder, and a path leaving that folder is
    // refused.
    QTest::newRow("gift: picture outside") << "quiz.gift" << QByteArray("[html]<img src=\"../cpu.png\">题{=a ~b}")
                                           << QStringList{"quiz.gift 第1行：图片“../cpu.png”不在文件所在的文件夹内"};
    QTest::newRow("gift: picture missing") << "quiz.gift" << QByteArray("[html]<img src=\"无.png\">题{=a ~b}")
                                           << QStringList{"quiz.gift 第1行：图片“无.png”不存在"};
    // A file that decodes as neither UTF-8 nor GBK gets one file-level message without a line.
    QTest::newRow("gift: neither UTF-8 nor GBK") << "quiz.gift" << QByteArray("\xFF\xFE\x80{=a ~b}") << QStringList{"quiz.gift：不是 UTF-8 或 GBK 文本"};
    // Falling back to GBK is only a notice, as readsGbkText confirms, and reading continues to the
    // answer check.
    QTest::newRow("aiken: GBK read, answer wrong") << "a.txt" << QByteArray("\xCC\xE2\nA. \xBC\xD7\nB. \xD2\xD2\nANSWER: C\n")
                                                   << QStringList{"a.txt：不是 UTF-8 文本，已按 GBK 编码读取", "a.txt 第4行：答案“C”不在选项中"};
    // The explicit length 14 keeps the embedded NUL: 3 UTF-8 bytes for each of the two characters,
    // 1 for the NUL and 7 for "{=a ~b}".
    QTest::newRow("gift: NUL in stem") << "quiz.gift" << QByteArray("题\0干{=a ~b}", 14)
                                       << QStringList{"quiz.gift 第1行：题干含有数据库无法保存的字符"};
    QTest::newRow("aiken: answer beyond options") << "a.txt" << QByteArray("题\nA. 一\nB. 二\nANSWER: E\n")
                                                  << QStringList{"a.txt 第4行：答案“E”不在选项中"};
    QTest::newRow("aiken: no answer line") << "a.txt" << QByteArray("题\nA. 一\nB. 二\n\n题二\nA. x\nB. y\nANSWER: A")
                                           << QStringList{"a.txt 第1行：缺少“ANSWER:”行"};
    QTest::newRow("aiken: letters out of order") << "a.txt" << QByteArray("题\nA. 一\nC. 二\nANSWER: A\n\n下一题\nA. x\nB. y\nANSWER: B\n")
                                                 << QStringList{"a.txt 第3行：选项字母应为“B”"};
    QTest::newRow("aiken: one option") << "a.txt" << QByteArray("题\nA. 一\nANSWER: A\n") << QStringList{"a.txt 第1行：至少需要两个选项"};
    // A document type definition is refused even when it only declares an internal entity.
    QTest::newRow("xml: DTD") << "m.xml"
                              << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE quiz [<!ENTITY x \"y\">]><quiz></quiz>")
                              << QStringList{"m.xml：XML 不能带有文档类型定义（DTD）"};
    // The XML parser's own English message and line are passed through after the file name.
    QTest::newRow("xml: undeclared entity") << "m.xml" << QByteArray("<?xml version=\"1.0\"?><quiz>&x;</quiz>")
                                            << QStringList{"m.xml：XML 格式错误（第1行）：Entity 'x' not declared."};
    QTest::newRow("xml: not a quiz") << "m.xml" << QByteArray("<?xml version=\"1.0\"?><html/>")
                                     << QStringList{"m.xml：不是 Moodle XML 题库（缺少 <quiz>）"};
    QTest::newRow("xml: unclosed") << "m.xml" << QByteArray("<?xml version=\"1.0\"?>\n<quiz>\n<question type=\"truefalse\">")
                                   << QStringList{"m.xml：XML 格式错误（第3行）：Premature end of document."};
    // A category element takes no question number, so essay is 第1题 and matching 第2题.
    QTest::newRow("xml: unsupported type") << "m.xml"
                                           << QByteArray("<quiz><question type=\"category\"/><question type=\"essay\"/><question type=\"matching\"/></quiz>")
                                           << QStringList{"m.xml 第1题：不支持的题型 essay", "m.xml 第2题：不支持的题型 matching"};
    // A picture must be embedded in the XML. A web address in src is not fetched.
    QTest::newRow("xml: picture not in file") << "m.xml"
                                              << QByteArray("<quiz><question type=\"truefalse\"><questiontext format=\"html\"><text>&lt;img src=\"http://x/a.png\"&gt;</text></questiontext>"
                                                            "<answer fraction=\"100\"><text>true</text></answer></question></quiz>")
                                              << QStringList{"m.xml 第1题：图片“http://x/a.png”不在文件中"};
    // "@@@@" is not valid base64.
    QTest::newRow("xml: bad base64") << "m.xml"
                                     << QByteArray("<quiz><question type=\"truefalse\"><questiontext format=\"html\"><text>&lt;img src=\"@@PLUGINFILE@@/a.png\"&gt;</text>"
                                                   "<file name=\"a.png\" encoding=\"base64\">@@@@</file></questiontext>"
                                                   "<answer fraction=\"100\"><text>true</text></answer></question></quiz>")
                                     << QStringList{"m.xml 第1题：图片“a.png”的 base64 数据有误"};
    // Valid base64 whose bytes do not decode as an image.
    QTest::newRow("xml: picture not decodable") << "m.xml"
                                                << QByteArray("<quiz><question type=\"truefalse\"><questiontext format=\"html\"><text>题&lt;img src=\"@@PLUGINFILE@@/a.png\"&gt;</text>"
                                                              "<file name=\"a.png\" encoding=\"base64\">AAAA</file></questiontext>"
                                                              "<answer fraction=\"100\"><text>true</text></answer></question></quiz>")
                                                << QStringList{"m.xml 第1题：图片“a.png”无法解码"};
    QTest::newRow("xml: true-false answer") << "m.xml"
                                            << QByteArray("<quiz><question type=\"truefalse\"><questiontext><text>题</text></questiontext>"
                                                          "<answer fraction=\"100\"><text>yes</text></answer></question></quiz>")
                                            << QStringList{"m.xml 第1题：判断题的答案只能是 true 或 false"};
    QTest::newRow("xml: grade not a number") << "m.xml"
                                             << QByteArray("<quiz><question type=\"multichoice\"><questiontext><text>题</text></questiontext><defaultgrade>两分</defaultgrade>"
                                                           "<answer fraction=\"100\"><text>a</text></answer><answer fraction=\"0\"><text>b</text></answer></question></quiz>")
                                             << QStringList{"m.xml 第1题：分值“两分”不是数字"};
}

// Each broken file: nothing reaches the bank and every fault is named with its place.
void TestBankImport::brokenFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(name);
    WriteBytes(path, content);
    ReadResult read = ReadQuestionFile(path, false);
    // Topics are set so that the import does not also report missing topics.
    AssignTopics(&read.Questions, QString(), QStringLiteral("t"));
    QStringList found = messages(read.Problems);
    if (!read.HasErrors()) {
        TBankFixture f(kSubject);
        ImportReport report;
        QVERIFY(!ImportQuestions(*f.Module, read.Questions, ImportOptions{101, dir.path(), false}, &report));
        found += messages(report.Problems);
        // Even when the import reports the fault, no question row may exist.
        QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")), QStringLiteral("0"));
    }
    QCOMPARE(found, expected);
}

// A file a Chinese Windows editor saved in GBK reads as its UTF-8 form does.
void TestBankImport::readsGbkText()
{
    const QByteArray utf8 = ReadBytes(bankFile("aiken.txt"));
    // GB18030 contains GBK, so encoding the committed UTF-8 text with it yields the bytes a GBK
    // editor would save for this text.
    QStringEncoder gbk("GB18030");
    QVERIFY(gbk.isValid());
    const QByteArray bytes = gbk.encode(QString::fromUtf8(utf8));
    // The bytes must differ, or the test would read UTF-8 again and prove nothing.
    QVERIFY(bytes != utf8);
    const ReadOptions options{QStringLiteral("aiken.txt"), QString(), false};
    const ReadResult fromGbk = ReadAiken(bytes, options);
    QCOMPARE(messages(fromGbk.Problems), QStringList{QStringLiteral("aiken.txt：不是 UTF-8 文本，已按 GBK 编码读取")});
    QVERIFY(!fromGbk.HasErrors());
    // Besides the text, places and line numbers also match, so decoding does not shift any line.
    QCOMPARE(describeAll(fromGbk.Questions), describeAll(ReadAiken(utf8, options).Questions));
}

void TestBankImport::detectsFormat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("format");
    // The zip signature makes a file an xlsx workbook only together with the .xlsx name. The same
    // bytes under .xml are Unknown.
    QTest::newRow("xlsx") << "a.xlsx" << QByteArray("PK\x03\x04....") << int(Format::Xlsx);
    QTest::newRow("zip named otherwise") << "a.xml" << QByteArray("PK\x03\x04....") << int(Format::Unknown);
    // XML is found by content even under .txt, after a UTF-8 byte order mark and leading spaces.
    QTest::newRow("xml by content") << "a.txt" << QByteArray("\xEF\xBB\xBF  <?xml version=\"1.0\"?><quiz>") << int(Format::MoodleXml);
    // The .gift extension wins over content that looks like Aiken.
    QTest::newRow("gift by extension") << "a.gift" << QByteArray("ANSWER: A") << int(Format::Gift);
    // For .txt the content decides between Aiken and GIFT.
    QTest::newRow("aiken text") << "a.txt" << QByteArray("题\nA. x\nB. y\nANSWER: A") << int(Format::Aiken);
    QTest::newRow("gift text") << "a.txt" << QByteArray("题{=x ~y}") << int(Format::Gift);
    QTest::newRow("unknown") << "a.doc" << QByteArray("题") << int(Format::Unknown);
}

void TestBankImport::detectsFormat()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, head);
    QFETCH(int, format);
    QCOMPARE(int(DetectFormat(name, head)), format);
}

// Paragraphs and br become newlines, and runs of ordinary spaces collapse to one. Named and
// numeric entities are decoded. Image sources are collected as written, without URL decoding, and
// a quoted ">" inside an attribute does not end the tag. Script, style and comment content is
// dropped, "&#0;" and "&#xD800;" stay as literal text, and nbsp and U+3000 survive collapsing.
void TestBankImport::plainFromHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QStringList>("pictures");
    QTest::newRow("paragraphs") << "<p>第一段</p>\n<p>第二  段</p>" << "第一段\n第二 段" << QStringList{};
    QTest::newRow("break and entities") << "a&lt;b&amp;c<br/>&#x4E2D;&#25991;&nbsp;x" << "a<b&c\n中文 x" << QStringList{};
    QTest::newRow("pictures") << "<p>看图<img src='@@PLUGINFILE@@/a%20b.png' alt=\"x>y\"></p>" << "看图" << QStringList{"@@PLUGINFILE@@/a%20b.png"};
    QTest::newRow("script dropped") << "x<script>alert(1)</script>y<style>p{}</style>" << "xy" << QStringList{};
    QTest::newRow("NUL reference dropped") << "a&#0;b&#xD800;c" << "a&#0;b&#xD800;c" << QStringList{};
    QTest::newRow("comment") << "a<!-- <img src=x> -->b" << "ab" << QStringList{};
    QTest::newRow("no-break spaces stay") << "<p>&nbsp;a&nbsp;&nbsp;b </p>" << " a  b" << QStringList{};
    QTest::newRow("ideographic space is text") << "甲\u3000\u3000乙 \t 丙" << "甲\u3000\u3000乙 丙" << QStringList{};
    // Each br counts: three in a row give three newlines, and the trailing one is trimmed away.
    QTest::newRow("breaks counted") << "a<br><br><br>b<br>" << "a\n\n\nb" << QStringList{};
}

void TestBankImport::plainFromHtml()
{
    QFETCH(QString, html);
    QFETCH(QString, plain);
    QFETCH(QStringList, pictures);
    QStringList found;
    // The second argument collects picture sources in document order.
    QCOMPARE(PlainFromHtml(html, &found), plain);
    QCOMPARE(found, pictures);
    // What comes out goes back in and out the same.
    QCOMPARE(PlainFromHtml(HtmlFromPlain(plain)), plain);
}

// 题库.xlsx and 题库-错误.xlsx were saved by LibreOffice Calc from CSV text.
void TestBankImport::readsWorkbook()
{
    // Questions start at row 3. Every row carries a score, topic, explanation or picture column,
    // which describe prints.
    const ReadResult read = ReadQuestionFile(bankFile("题库.xlsx"), false);
    QCOMPARE(messages(read.Problems), QStringList());
    QCOMPARE(describeAll(read.Questions),
             (QStringList{
                 "单选 ¦ 十进制数 13 转换成二进制数是： ¦ 1011 / 1101 / 1110 / 1001 ¦ B ¦ 2 ¦ 专题一：数制 ¦ 除 2 取余、逆序排列：13 = 8 + 4 + 1。 ¦  ¦ 题库.xlsx 第3行",
                 "多选 ¦ 下列文件扩展名中，属于图像文件的有： ¦ .jpg / .png / .docx / .bmp / .xlsx / .gif ¦ A|B|D|F ¦ 4 ¦ 专题一：数制 ¦ .docx 是 Word 文档。 ¦  ¦ 题库.xlsx 第4行",
                 "判断 ¦ 二进制数 1+1 的结果是 10。 ¦ 正确 / 错误 ¦ A ¦ 0 ¦ 专题一：数制 ¦ 逢二进一。 ¦  ¦ 题库.xlsx 第5行",
                 "单选 ¦ 如图所示的网络拓扑结构属于： ¦ 总线型 / 星型 / 环型 / 网状型 ¦ B ¦ 3 ¦ 专题二：网络 ¦ 所有结点都连到中心交换机。 ¦ 网络.png ¦ 题库.xlsx 第6行",
                 "判断 ¦ IP 地址 \"192.168.1.1\" 属于 C 类地址。 ¦ 正确 / 错误 ¦ B ¦ 1 ¦  ¦  ¦  ¦ 题库.xlsx 第7行",
                 "多选 ¦ 下列说法正确的有：\n（可多选） ¦ A 与 B / C|D / E ¦ A|C ¦ 0 ¦ 专题二：网络 ¦  ¦  ¦ 题库.xlsx 第8行",
             }));
    // The picture named in the workbook row is read from the file of that name beside the
    // workbook.
    QCOMPARE(read.Questions.at(3).Image.Data, ReadBytes(bankFile("网络.png")));
}

void TestBankImport::workbookErrors()
{
    const ReadResult read = ReadQuestionFile(bankFile("题库-错误.xlsx"), false);
    QList<Question> questions = read.Questions;
    // Topics are filled so that only the workbook's own faults remain.
    AssignTopics(&questions, QString(), QStringLiteral("题库-错误"));
    TBankFixture f(kSubject);
    ImportReport report;
    QVERIFY(!ImportQuestions(*f.Module, questions, ImportOptions{101, QString(), false}, &report));
    // Reading problems come first, then import problems. Each faulty row yields one message.
    QCOMPARE(messages(read.Problems + report.Problems),
             (QStringList{
                 "题库-错误.xlsx 第3行：答案“E”不在选项中",
                 "题库-错误.xlsx 第4行：题型“填空”应为单选、多选或判断",
                 "题库-错误.xlsx 第5行：判断题的答案“对错”应为正确或错误",
                 "题库-错误.xlsx 第6行：分值“两分”不是正数",
                 "题库-错误.xlsx 第7行：图片“无此图.png”不存在",
                 "题库-错误.xlsx 第8行：至少需要两个选项",
                 "题库-错误.xlsx 第9行：题干为空",
             }));
    // The faults stop the whole import, so no row is written.
    QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")), QStringLiteral("0"));
}

void TestBankImport::templateReadsBack()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("模板.xlsx"));
    QString error;
    // An empty question list with the third argument true writes the blank template with its
    // example row.
    QVERIFY2(WriteQuestionsXlsx(path, {}, true, &error), qPrintable(error));
    // Only the file itself: the temporary one beside it is gone.
    QCOMPARE(FilesIn(dir.path()), QStringList{QStringLiteral("模板.xlsx")});
    QVector<QStringList> rows;
    // ReadSheetGrid returns the sheet named "题目" as rows of cell text.
    QVERIFY(ReadSheetGrid(path, QStringLiteral("题目"), &rows, &error));
    QCOMPARE(rows.size(), 2);
    // Thirteen header columns: type, stem, options A–F, answer, score, explanation, picture and
    // topic.
    QCOMPARE(rows.at(0), (QStringList{"题型", "题干", "选项A", "选项B", "选项C", "选项D", "选项E", "选项F", "答案", "分值", "解析", "图片", "专题"}));
    // The example row is marked by the 【示例】 prefix of its stem, which is how the reader below can
    // skip it.
    QVERIFY(rows.at(1).at(1).startsWith(QStringLiteral("【示例】")));
    // The example row is not a question; an empty template reads as none.
    const ReadResult read = ReadQuestionFile(path, false);
    QCOMPARE(messages(read.Problems), QStringList());
    QCOMPARE(read.Questions.size(), 0);
    // 题型 takes only its three values: the sheet carries the list validation.
    QByteArray sheet;
    {
        // Read with another zip reader than the program's own.
        QProcess unzip;
        // Needs python3 on the PATH. It prints sheet1.xml from the archive to standard output, and
        // a failure to start or finish fails the test at waitForFinished.
        unzip.start(QStringLiteral("python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
                     path});
        QVERIFY(unzip.waitForFinished());
        sheet = unzip.readAllStandardOutput();
    }
    // The sheet must hold a list validation whose values are exactly the three supported types.
    QVERIFY2(sheet.contains("<dataValidation type=\"list\"") && sheet.contains("\"单选,多选,判断\""), sheet.constData());
}

void TestBankImport::gridColumns_data()
{
    QTest::addColumn<QVector<QStringList>>("rows");
    QTest::addColumn<QStringList>("expected");
    // Columns are found by header text in any order, and the unknown column 备注 is ignored. "单选题"
    // is accepted for 单选, and the lower-case answer "b" is accepted. Row numbers are 1-based, with
    // the header as row 1.
    QTest::newRow("columns in another order")
        << QVector<QStringList>{{"答案", "题干", "选项B", "选项A", "题型", "备注"}, {"b", "题", "乙", "甲", "单选题", "x"}}
        << QStringList{"单选 ¦ 题 ¦ 甲 / 乙 ¦ B ¦ 0 ¦  ¦  ¦  ¦ t.xlsx 第2行"};
    // Each missing required column gets its own message at the header row.
    QTest::newRow("missing columns") << QVector<QStringList>{{"题干", "选项A"}}
                                     << QStringList{"t.xlsx 第1行：缺少“题型”列", "t.xlsx 第1行：缺少“答案”列"};
    // A row of blanks is skipped but still counted, so the judgement question keeps its sheet row
    // 3.
    QTest::newRow("empty rows skipped")
        << QVector<QStringList>{{"题型", "题干", "答案"}, {"", " ", ""}, {"判断", "对吗", "错误"}}
        << QStringList{"判断 ¦ 对吗 ¦ 正确 / 错误 ¦ B ¦ 0 ¦  ¦  ¦  ¦ t.xlsx 第3行"};
    // A judgement row may not fill option columns, because its options are fixed.
    QTest::newRow("judgement with options") << QVector<QStringList>{{"题型", "题干", "答案", "选项A"}, {"判断", "对吗", "正确", "是"}}
                                            << QStringList{"t.xlsx 第2行：判断题不填选项"};
    QTest::newRow("empty sheet") << QVector<QStringList>{} << QStringList{"t.xlsx：工作表是空的"};
}

void TestBankImport::gridColumns()
{
    QFETCH(QVector<QStringList>, rows);
    QFETCH(QStringList, expected);
    // The grid is read under the name "t.xlsx", which becomes the place prefix.
    const ReadResult read = QuestionsFromGrid(rows, ReadOptions{QStringLiteral("t.xlsx"), QString(), false});
    QCOMPARE(describeAll(read.Questions) + messages(read.Problems), expected);
}

void TestBankImport::roundTrip_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Moodle XML") << "导出.xml";
    QTest::newRow("spreadsheet") << "导出.xlsx";
}

// Every committed file into one subject, exported, and the export imported
// into an empty bank: the same questions, topics, points and pictures.
void TestBankImport::roundTrip()
{
    QFETCH(QString, file);
    QTemporaryDir out;
    const QString path = QDir(out.path()).filePath(file);
    // Place is cleared because it names different files on the two sides. The picture name becomes
    // the first 40 base64 characters of its bytes, so pictures compare by content whatever name
    // storage gave them.
    const auto content = [](const QList<Question>& questions) {
        QStringList lines;
        for (Question q : questions) {
            q.Place.clear();
            q.Image.Name = q.Image.Data.isEmpty() ? QString() : QString::fromLatin1(q.Image.Data.toBase64().left(40));
            lines << describe(q);
        }
        return lines;
    };
    QStringList before;
    {
        TBankFixture a(kSubject);
        QTemporaryDir files;
        QList<Question> questions;
        // Read permissively so that the unsupported GIFT and Moodle types are skipped, not errors.
        for (const char* name : {"quiz.gift", "aiken.txt", "moodle.xml", "题库.xlsx"}) {
            ReadResult read = ReadQuestionFile(bankFile(name), true);
            AssignTopics(&read.Questions, QString(), QFileInfo(QString::fromUtf8(name)).completeBaseName());
            questions += read.Questions;
        }
        ImportReport report;
        // The four files hold 6 + 3 + 4 + 6 = 19 questions. The workbook's network question
        // matches Moodle's stem and options despite another score and explanation and is skipped:
        // 18 remain, with 8 single, 5 multiple and 5 judgement. Four pictures minus the skipped
        // one's leave 3.
        QVERIFY(ImportQuestions(*a.Module, questions, ImportOptions{101, files.path(), false}, &report));
        // The workbook's network question is the Moodle one again.
        QCOMPARE(report.Summary(), QStringLiteral("导入 18 题：单选 8，多选 5，判断 5；图片 3；跳过 1"));
        ExportReport exported;
        // LoadSubjectQuestions reads subject 101 back from the bank and its pictures from the
        // files folder.
        QVERIFY(LoadSubjectQuestions(*a.Module, 101, files.path(), &exported));
        QCOMPARE(exported.Summary(), QStringLiteral("导出 18 题：单选 8，多选 5，判断 5；图片 3"));
        QString error;
        QVERIFY2(WriteExport(path, exported.Questions, &error), qPrintable(error));
        before = content(exported.Questions);
    }
    // A second, empty bank: nothing there can be a duplicate, so all 18 exported questions must
    // import.
    TBankFixture b(kSubject);
    QTemporaryDir files;
    ReadResult read = ReadQuestionFile(path, false);
    QCOMPARE(messages(read.Problems), QStringList());
    // Topics are compared too, so they must come from the exported file.
    AssignTopics(&read.Questions, QString(), QStringLiteral("导出"));
    ImportReport report;
    QVERIFY(ImportQuestions(*b.Module, read.Questions, ImportOptions{101, files.path(), false}, &report));
    QCOMPARE(report.Summary(), QStringLiteral("导入 18 题：单选 8，多选 5，判断 5；图片 3；跳过 0"));
    ExportReport again;
    QVERIFY(LoadSubjectQuestions(*b.Module, 101, files.path(), &again));
    // Equal content on both sides means type, text, options, answer, score, topic, explanation and
    // picture bytes all survive the export and the import.
    QCOMPARE(content(again.Questions), before);
}

void TestBankImport::exportNeedsPictures()
{
    // Question 900 has an option picture and a question picture missing from the folder. 901 has
    // only an option picture. 902's answer C lies beyond two options. 903's stem holds char(1).
    TBankFixture f(kSubject + QStringList{
                       QStringLiteral("INSERT INTO T_PAPER VALUES(7,101,1,1,'专题',2,1,30)"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_QUESTION_TIMG,F_OPTION,F_OPTION_IMG,F_ANSWER) "
                                      "VALUES(900,1,'看图',2,'img/none.png','a|b','img/x.png|','A')"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) "
                                      "VALUES(901,1,'选项有图',2,'a|b','img/x.png|','A')"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) "
                                      "VALUES(902,1,'答案坏了',2,'a|b','C')"),
                       QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) "
                                      "VALUES(903,1,'控'||char(1)||'制',2,'a|b','A')"),
                       QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES(7,900,1),(7,901,2),(7,902,3),(7,903,4)"),
                   });
    QTemporaryDir files;
    ExportReport report;
    // Export refuses the whole subject when any question cannot be written. The problems are
    // listed per question in id order, and 900 gets two.
    QVERIFY(!LoadSubjectQuestions(*f.Module, 101, files.path(), &report));
    QCOMPARE(messages(report.Problems),
             (QStringList{"题库中的第 900 题：选项的图片未导出", "题库中的第 900 题：图片“img/none.png”不存在",
                          "题库中的第 901 题：选项的图片未导出", "题库中的第 902 题：答案“C”不在选项中",
                          "题库中的第 903 题：题干含有控制字符"}));
}

void TestBankImport::parseTake_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parsed");
    // Type names map to ids 1 单选, 2 多选, 3 判断, 4 操作, and pairs keep the order written.
    QTest::newRow("all four") << "单选:20,多选:5,判断:10,操作:3" << "1:20 2:5 3:10 4:3";
    // Full-width colon and comma are accepted, so is the name "单选题", and a zero count is dropped
    // from the list.
    QTest::newRow("full-width, zero dropped") << "判断：2，单选题:1,多选:0" << "3:2 1:1";
    QTest::newRow("unknown type") << "填空:2" << "“填空:2”应写作 题型:数量（题型为单选、多选、判断或操作）";
    QTest::newRow("no count") << "单选" << "“单选”应写作 题型:数量（题型为单选、多选、判断或操作）";
    QTest::newRow("negative") << "单选:-1" << "“单选:-1”应写作 题型:数量（题型为单选、多选、判断或操作）";
    QTest::newRow("twice") << "单选:1,单选:2" << "题型“单选”写了两次";
    // A request whose only count is zero leaves nothing to draw and is refused.
    QTest::newRow("nothing") << "单选:0" << "没有要抽取的题目";
}

void TestBankImport::parseTake()
{
    QFETCH(QString, text);
    QFETCH(QString, parsed);
    QList<QPair<int, int>> take;
    QString error;
    QStringList found;
    if (ParseTake(text, &take, &error)) {
        for (const auto& t : take)
            found << QStringLiteral("%1:%2").arg(t.first).arg(t.second);
    }
    // Prints the pairs as type:count when parsing succeeds, otherwise the error text.
    QCOMPARE(found.isEmpty() ? error : found.join(QLatin1Char(' ')), parsed);
}

void TestBankImport::drawIsAShuffle()
{
    QList<int> pool;
    // The pool is 3, 6, …, 150, fifty ids that do not match their positions.
    for (int i = 1; i <= 50; ++i)
        pool << i * 3;
    // Arguments are pool, count and seed, and the same arguments must give the same result.
    const QList<int> a = DrawQuestions(pool, 50, 7);
    QCOMPARE(DrawQuestions(pool, 50, 7), a);
    QList<int> sorted = a;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(sorted, pool);        // a permutation: every question once
    QVERIFY(a != pool);            // and not the pool's order
    // A shorter draw with the same seed is the prefix of the full shuffle, so changing the count
    // never changes which questions come first.
    QCOMPARE(DrawQuestions(pool, 10, 7), a.mid(0, 10));
    QVERIFY(DrawQuestions(pool, 10, 8) != a.mid(0, 10));
}

namespace {

// A subject with two topic papers: 12 single, 6 multiple, 8 judgement, 2 Office questions.
QStringList poolBank()
{
    QStringList s = kSubject;
    // Papers 1 and 2 are topic papers of 101, paper 3 is 101's type-2 mock paper at index 1, and
    // paper 4 belongs to 102.
    s << QStringLiteral("INSERT INTO T_PAPER VALUES(1,101,1,1,'专题一',0,0,30),(2,101,1,2,'专题二',0,0,30),(3,101,2,1,'模拟卷（一）',0,0,90),(4,102,1,1,'别科',0,0,30)");
    int id = 100;
    // Two statements in all: every write of the fixture costs a sync.
    QStringList questions, links;
    // Ids run from 101 upward, and each question's position in its paper equals its id. Singles
    // get 101–112 (109–112 in 专题二), multiples 113–118, judgements 119–126 (123–126 in 专题二), type-4
    // questions 127–128, and 129 is subject 102's.
    const auto add = [&](int type, int paper, double score) {
        ++id;
        // Score is formatted with arg(double), so 2.0 prints as "2".
        questions << QStringLiteral("(%1,%2,'题%1',%3,'a|b','A')").arg(id).arg(type).arg(score);
        links << QStringLiteral("(%1,%2,%3)").arg(paper).arg(id).arg(id);
    };
    for (int i = 0; i < 12; ++i)
        add(1, i < 8 ? 1 : 2, 2);
    for (int i = 0; i < 6; ++i)
        add(2, i < 3 ? 1 : 2, 4);
    for (int i = 0; i < 8; ++i)
        add(3, i < 4 ? 1 : 2, 1);
    // Both type-4 questions, at 20 points each, go to 专题二.
    add(4, 2, 20);
    add(4, 2, 20);
    add(1, 4, 2); // another subject's question
    // Question 101 also stands in the mock paper: drawn once at most.
    links << QStringLiteral("(3,101,1)");
    s << QStringLiteral("INSERT INTO T_QUESTION(F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES ")
             + questions.join(QLatin1Char(','));
    s << QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES ") + links.join(QLatin1Char(','));
    return s;
}

// Takes 5 single, 2 multiple, 4 judgement and 1 type-4 question: 12 in all. Full marks 5×2 + 2×4 +
// 4×1 + 1×20 = 42, pass 30, 90 minutes.
PaperRequest request(const QString& name, quint32 seed)
{
    PaperRequest r;
    r.SubjectId = 101;
    r.Name = name;
    r.Minutes = 90;
    r.PassScore = 30;
    r.Take = {{1, 5}, {2, 2}, {3, 4}, {4, 1}};
    r.Seed = seed;
    return r;
}

} // namespace

void TestBankImport::paperWithSeed()
{
    TBankFixture f(poolBank());
    PaperResult first;
    QVERIFY(AssemblePaper(*f.Module, request(QStringLiteral("模拟卷（二）"), 42), &first));
    QCOMPARE(first.QuestionIds.size(), 12);
    QCOMPARE(first.Score, 5 * 2 + 2 * 4 + 4 * 1 + 20.0);
    // The paper: a mock paper after the last one, its questions in draw order by type.
    QCOMPARE(f.Rows(QStringLiteral("SELECT F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME FROM T_PAPER WHERE F_PAPER_ID=%1").arg(first.PaperId)),
             (QVector<QStringList>{{"101", "2", "2", "42", "30", "90"}}));
    const QVector<QStringList> rows = f.Rows(QStringLiteral(
        "SELECT pq.F_QUESTION_ID,q.F_QUESTION_TYPE_ID FROM T_PAPER_QUESTION pq JOIN T_QUESTION q ON q.F_QUESTION_ID=pq.F_QUESTION_ID "
        "WHERE pq.F_PAPER_ID=%1 ORDER BY pq.F_QUESTION_INDEX").arg(first.PaperId));
    QStringList ids, types;
    for (const QStringList& r : rows) {
        ids << r.at(0);
        types << r.at(1);
    }
    // Types follow the order of Take, with 5 ones, 2 twos, 4 threes and a four. Within a type, the
    // ids keep draw order, the same order as QuestionIds.
    QCOMPARE(types.join(QString()), QStringLiteral("111112233334"));
    QStringList expectedIds;
    for (int id : first.QuestionIds)
        expectedIds << QString::number(id);
    QCOMPARE(ids, expectedIds);
    // Question 101 stands in both paper 1 and paper 3 yet is drawn at most once, so all 12 ids
    // differ.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 12);
    QVERIFY(!ids.contains(QStringLiteral("129"))); // the other subject's
    // The same seed draws the same questions; another seed does not.
    PaperResult again;
    QVERIFY(AssemblePaper(*f.Module, request(QStringLiteral("模拟卷（三）"), 42), &again));
    // The seed alone decides the draw. A new paper name does not change it.
    QCOMPARE(again.QuestionIds, first.QuestionIds);
    QCOMPARE(again.Summary(request(QStringLiteral("模拟卷（三）"), 42)),
             QStringLiteral("模拟卷“模拟卷（三）”（编号 %1）：12 题（单选 5，多选 2，判断 4，操作 1），满分 42，及格 30，90 分钟；种子 42").arg(again.PaperId));
    PaperResult other;
    QVERIFY(AssemblePaper(*f.Module, request(QStringLiteral("模拟卷（四）"), 43), &other));
    QVERIFY(other.QuestionIds != first.QuestionIds);
}

void TestBankImport::paperFromTopics()
{
    TBankFixture f(poolBank());
    PaperRequest r = request(QStringLiteral("专题二测验"), 5);
    // From restricts the pool to the named topic papers. The names must belong to this subject.
    r.From = {QStringLiteral("专题二")};
    r.Take = {{1, 4}, {3, 4}};
    // Full marks are 4×2 + 4×1 = 12, so a pass mark of 6 is allowed.
    r.PassScore = 6;
    PaperResult result;
    QVERIFY(AssemblePaper(*f.Module, r, &result));
    // Exactly the single and judgement questions of 专题二.
    QList<int> sorted = result.QuestionIds;
    std::sort(sorted.begin(), sorted.end());
    // 专题二 holds exactly four singles and four judgements, so taking four of each must return all
    // of them.
    QCOMPARE(sorted, (QList<int>{109, 110, 111, 112, 123, 124, 125, 126}));
}

void TestBankImport::paperRefused_data()
{
    QTest::addColumn<PaperRequest>("req");
    QTest::addColumn<QStringList>("expected");
    PaperRequest r = request(QStringLiteral("太多"), 1);
    // Every shortage is reported, not just the first. There are 12 singles because 101 counts
    // once, and two type-4 questions.
    r.Take = {{1, 13}, {4, 3}};
    QTest::newRow("too few") << r << QStringList{"单选题只有 12 道，不够 13 道", "操作题只有 2 道，不够 3 道"};
    r = request(QStringLiteral("专题"), 1);
    // 别科 exists as a paper name, but of subject 102, so for 101 it is unknown.
    r.From = {QStringLiteral("专题一"), QStringLiteral("别科")};
    r.Take = {{1, 1}};
    QTest::newRow("unknown topic") << r << QStringList{"专题“别科”不存在"};
    // 模拟卷（一） is already mock paper 3 of subject 101.
    r = request(QStringLiteral("模拟卷（一）"), 1);
    QTest::newRow("name taken") << r << QStringList{"模拟卷“模拟卷（一）”已存在"};
    r = request(QStringLiteral("高分"), 1);
    r.PassScore = 43;
    // 43 exceeds the full marks of 42 from request().
    QTest::newRow("pass above full marks") << r << QStringList{"及格分 43 高于满分 42"};
    r = request(QStringLiteral("无时"), 1);
    r.Minutes = 0;
    // The time must lie between 1 and 1440 minutes, and 0 is refused.
    QTest::newRow("no time") << r << QStringList{"考试时间应为 1 到 1440 分钟"};
    r = request(QStringLiteral("x"), 1);
    r.SubjectId = 5;
    QTest::newRow("no subject") << r << QStringList{"科目 5 不存在"};
}

void TestBankImport::paperRefused()
{
    QFETCH(PaperRequest, req);
    QFETCH(QStringList, expected);
    TBankFixture f(poolBank());
    const QString before = bankState(f);
    PaperResult result;
    // Every refusal happens before any write, as the unchanged snapshot confirms.
    QVERIFY(!AssemblePaper(*f.Module, req, &result));
    QCOMPARE(messages(result.Problems), expected);
    QCOMPARE(bankState(f), before);
}

void TestBankImport::paperFailureAddsNothing()
{
    TBankFixture f(poolBank());
    // subject, BEGIN, pool, paper, 12 links, COMMIT: each failing in turn.
    PaperResult whole;
    f.Sent = 0;
    // A full run first counts its statements. It also creates 整卷, whose name does not clash with
    // the one drawn below.
    QVERIFY(AssemblePaper(*f.Module, request(QStringLiteral("整卷"), 9), &whole));
    QCOMPARE(f.Sent, 17);
    const QString before = bankState(f);
    // Statement 1 is the subject check before the transaction, so failures start at 2. If a failed
    // run left the paper behind, the next run would hit the name check, and the snapshot would
    // change.
    for (int n = 2; n <= 17; ++n) {
        f.Sent = 0;
        f.FailStatementNumber = n;
        PaperResult result;
        QVERIFY2(!AssemblePaper(*f.Module, request(QStringLiteral("模拟卷（二）"), 9), &result), qPrintable(QString::number(n)));
        f.FailStatementNumber = 0;
        QCOMPARE(bankState(f), before);
    }
}

// SQL Server through ODBC on the loopback stand-in: the same import, one
// transaction, ids from the server, Unicode text kept; a failure at any
// statement leaves the server's bank as it was.
void TestBankImport::serverAllOrNothing()
{
    TTdsServer tds;
    QVERIFY2(tds.Ready(), qPrintable(tds.Failure()));
    // Subject rows are inserted only into the local server. Against an external server the test
    // relies on them already being there.
    if (!tds.External()) {
        tds.Sql(QStringLiteral("INSERT INTO T_DICT_LEVEL(F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG) VALUES(1,'一级',1)"));
        tds.Sql(QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(101,'计算机基础',1,1)"));
    }
    // TDm is built on the server's ODBC connection and must connect before any import.
    TDm dm(nullptr, tds.Connection());
    QString error;
    QVERIFY2(dm.Connect(&error), qPrintable(error));
    QList<Question> questions;
    for (const char* name : {"quiz.gift", "moodle.xml"}) {
        ReadResult read = ReadQuestionFile(bankFile(name), true);
        AssignTopics(&read.Questions, QString(), QStringLiteral("file"));
        questions += read.Questions;
    }
    // A character outside GBK: only a Unicode literal keeps it.
    questions[0].Stem += QStringLiteral(" 𠀀é");
    QTemporaryDir files;
    int sent = 0;
    int failAt = 0;
    // Called before every statement the bank connection sends. Returning false with an error text
    // fails that statement and leaves the counter in place.
    dm.DB1->SetStatementHook([&](const QString&, QString* e) {
        if (++sent != failAt)
            return true;
        *e = QStringLiteral("simulated failure");
        return false;
    });
    // Reads the single count cell, or 0 when the query returns no row.
    const auto count = [&](const char* table) {
        return tds.Sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).value(0).toInt();
    };
    ImportReport report;
    // Fails statement 2, then 3, and so on, until one run goes through. After each failure the
    // three tables must be empty and img/ must hold no file.
    for (failAt = 2;; ++failAt) {
        sent = 0;
        if (ImportQuestions(dm, questions, ImportOptions{101, files.path(), false}, &report))
            break;
        QVERIFY(messages(report.Problems).join(QLatin1Char('\n')).contains(QStringLiteral("simulated failure")));
        QCOMPARE(count("T_QUESTION"), 0);
        QCOMPARE(count("T_PAPER"), 0);
        QCOMPARE(count("T_PAPER_QUESTION"), 0);
        QCOMPARE(FilesIn(QDir(files.path()).filePath(QStringLiteral("img"))), QStringList());
        // A guard so that an import that never succeeds still ends the loop.
        QVERIFY(failAt < 200);
    }
    // Every statement of the import failed once before it went through whole.
    QCOMPARE(failAt, sent + 1);
    // When the loop ends, failAt is one past the successful run's count: every statement from 2 to
    // the last was failed once.
    QVERIFY(failAt > 30);
    // GIFT gives 6 and Moodle 4: 3 + 2 single, 1 + 1 multiple, 2 + 1 judgement. The pictures are
    // cpu.png, 拓扑.png and dot.gif.
    QCOMPARE(report.Summary(), QStringLiteral("导入 10 题：单选 5，多选 2，判断 3；图片 3；跳过 0"));
    QStringList ids;
    for (const QVariantList& row : tds.Sql(QStringLiteral("SELECT F_QUESTION_ID FROM T_QUESTION ORDER BY F_QUESTION_ID")))
        ids << row.value(0).toString();
    QStringList reported;
    for (int id : report.Ids)
        reported << QString::number(id);
    QCOMPARE(ids, reported);
    // The first stem, with its character outside GBK, must read back unchanged from the server.
    QCOMPARE(tds.Sql(QStringLiteral("SELECT F_QUESTION_TITLE FROM T_QUESTION WHERE F_QUESTION_ID=%1").arg(report.Ids.first())).value(0).value(0).toString(),
             questions.first().Stem);
    // On the server too, the pipe inside the Python option is stored as "#&#".
    QCOMPARE(tds.Sql(QStringLiteral("SELECT F_OPTION FROM T_QUESTION WHERE F_QUESTION_TITLE LIKE '在 Python 中%'")).value(0).value(0).toString(),
             QStringLiteral("a #&# b|a & b|a ~ b|a = b"));
    // The export reads back what went in.
    failAt = 0;
    // The hook stays installed, but with failAt 0 the counter never matches, so nothing fails.
    ExportReport exported;
    QVERIFY2(LoadSubjectQuestions(dm, 101, files.path(), &exported), qPrintable(messages(exported.Problems).join(QLatin1Char('\n'))));
    QCOMPARE(exported.Questions.size(), 10);
    QCOMPARE(exported.Questions.first().Stem, questions.first().Stem);
    QCOMPARE(exported.Questions.first().Explanation, questions.first().Explanation);
    // A mock paper on the server, repeatable by its seed.
    PaperRequest r;
    r.SubjectId = 101;
    r.Name = QStringLiteral("服务器模拟卷");
    r.Minutes = 30;
    r.PassScore = 5;
    r.Take = {{1, 3}, {3, 2}};
    r.Seed = 11;
    PaperResult paper;
    QVERIFY(AssemblePaper(dm, r, &paper));
    r.Name = QStringLiteral("服务器模拟卷二");
    PaperResult again;
    QVERIFY(AssemblePaper(dm, r, &again));
    // Repeatable by seed on the server as in the embedded bank: 3 singles and 2 judgements, the
    // same ids under a new name.
    QCOMPARE(again.QuestionIds, paper.QuestionIds);
    QCOMPARE(tds.Sql(QStringLiteral("SELECT COUNT(*) FROM T_PAPER_QUESTION WHERE F_PAPER_ID=%1").arg(again.PaperId)).value(0).value(0).toInt(), 5);
}

// The link to SQL Server breaks in the middle of an import: the server rolls
// the transaction back, the connection is opened again for the next
// statement, and that statement, outside any transaction, writes nothing.
void TestBankImport::serverConnectionLost()
{
    TTdsServer tds;
    QVERIFY2(tds.Ready(), qPrintable(tds.Failure()));
    if (tds.External())
        QSKIP("needs the loopback stand-in: a real server cannot be dropped from here");
    tds.Sql(QStringLiteral("INSERT INTO T_DICT_LEVEL(F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG) VALUES(1,'一级',1)"));
    tds.Sql(QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(101,'计算机基础',1,1)"));
    TDm dm(nullptr, tds.Connection());
    QString error;
    QVERIFY2(dm.Connect(&error), qPrintable(error));
    ReadResult read = ReadQuestionFile(bankFile("quiz.gift"), true);
    AssignTopics(&read.Questions, QString(), QStringLiteral("quiz"));
    QTemporaryDir files;
    int sent = 0;
    int dropAt = 0;
    // Drops the server's connection when the counter reaches dropAt. The hook still returns true,
    // so that statement goes out on a broken link.
    dm.DB1->SetStatementHook([&](const QString&, QString*) {
        if (++sent == dropAt)
            tds.Drop();
        return true;
    });
    const auto count = [&](const char* table) {
        return tds.Sql(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0).value(0).toInt();
    };
    // 3: the first read in the transaction; then papers, questions, links, commit.
    for (dropAt = 3; dropAt <= 20; ++dropAt) {
        sent = 0;
        ImportReport report;
        QVERIFY2(!ImportQuestions(dm, read.Questions, ImportOptions{101, files.path(), false}, &report), qPrintable(QString::number(dropAt)));
        // It failed at the broken link (the driver's error, or a write that
        // found no transaction), not before.
        const QString why = messages(report.Problems).join(QLatin1Char('\n'));
        // sent > dropAt shows the import sent at least one more statement after the drop before
        // giving up.
        QVERIFY2(sent > dropAt && (why.contains(QStringLiteral("连接可能已断开")) || why.contains(QStringLiteral("[FreeTDS]"))), qPrintable(why));
        QCOMPARE(count("T_QUESTION"), 0);
        QCOMPARE(count("T_PAPER"), 0);
        QCOMPARE(count("T_PAPER_QUESTION"), 0);
    }
    // A draw of a mock paper broken the same way adds no paper.
    dropAt = 0;
    ImportReport report;
    // A complete import provides questions for the paper draws. Its report stays in scope below.
    QVERIFY2(ImportQuestions(dm, read.Questions, ImportOptions{101, files.path(), false}, &report),
             qPrintable(messages(report.Problems).join(QLatin1Char('\n'))));
    const int papers = count("T_PAPER");
    PaperRequest r;
    r.SubjectId = 101;
    r.Name = QStringLiteral("断线模拟卷");
    r.Minutes = 30;
    r.PassScore = 1;
    r.Take = {{1, 2}, {3, 2}};
    // Each drop point breaks a different statement of the draw. Every paper link after the import
    // belongs to a topic paper, one per added question, so the link count must stay at
    // report.Added.
    for (dropAt = 4; dropAt <= 8; ++dropAt) {
        sent = 0;
        PaperResult result;
        QVERIFY(!AssemblePaper(dm, r, &result));
        QVERIFY(sent > dropAt);
        QCOMPARE(count("T_PAPER"), papers);
        QCOMPARE(count("T_PAPER_QUESTION"), report.Added);
    }
}

// The command-line tool against SQL Server (--server HOST,PORT): an import,
// a broken file adding nothing, an export and a paper.
void TestBankImport::toolOnServer()
{
    TTdsServer tds;
    QVERIFY2(tds.Ready(), qPrintable(tds.Failure()));
    if (tds.External())
        QSKIP("writes a subject of its own into the stand-in only");
    tds.Sql(QStringLiteral("INSERT INTO T_DICT_LEVEL(F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG) VALUES(1,'一级',1)"));
    tds.Sql(QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(101,'计算机基础',1,1)"));
    const QString server = QStringLiteral("%1,%2").arg(tds.Host()).arg(tds.Port());
    QTemporaryDir dir;
    // Runs the tool against the server with a 60-second limit. It returns -1 on timeout, otherwise
    // the exit code, and combines stdout and stderr in out.
    const auto run = [&](QStringList args, QString* out) {
        QProcess p;
        p.start(QStringLiteral(TKBANK_PATH), QStringList{QStringLiteral("--server"), server} + args);
        if (!p.waitForFinished(60000))
            return -1;
        *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    };
    QString out;
    QCOMPARE(run({QStringLiteral("import"), bankFile("题库.xlsx"), bankFile("aiken.txt"), QStringLiteral("--subject"), QStringLiteral("101"),
                  QStringLiteral("--files"), dir.path()},
                 &out),
             0);
    // The workbook gives 6 and Aiken 3: 2 + 2 single, 2 + 1 multiple, 2 judgement, one picture.
    // The ids follow on the next line.
    QVERIFY2(out.startsWith(QStringLiteral("导入 9 题：单选 4，多选 3，判断 2；图片 1；跳过 0\n题目编号：")), qPrintable(out));
    const int questions = tds.Sql(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")).value(0).value(0).toInt();
    QCOMPARE(questions, 9);
    WriteBytes(QDir(dir.path()).filePath(QStringLiteral("坏.gift")), "题{=a ~b}\n\n题二{=a\n");
    QCOMPARE(run({QStringLiteral("import"), bankFile("aiken.txt"), QDir(dir.path()).filePath(QStringLiteral("坏.gift")),
                  QStringLiteral("--subject"), QStringLiteral("101")},
                 &out),
             1);
    // The fault is reported with the file's name and line, and the exit code 1 marks failure.
    QVERIFY2(out.contains(QStringLiteral("坏.gift 第3行：缺少“}”")), qPrintable(out));
    // The question count stays at 9 after the failed run.
    QCOMPARE(tds.Sql(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")).value(0).value(0).toInt(), questions);
    const QString exported = QDir(dir.path()).filePath(QStringLiteral("导出.xml"));
    QCOMPARE(run({QStringLiteral("export"), QStringLiteral("--subject"), QStringLiteral("101"), exported, QStringLiteral("--files"), dir.path()}, &out), 0);
    QCOMPARE(out, QStringLiteral("导出 9 题：单选 4，多选 3，判断 2；图片 1\n"));
    // The exported file must read back as 9 questions without a bank.
    QCOMPARE(ReadQuestionFile(exported, false).Questions.size(), 9);
    QCOMPARE(run({QStringLiteral("paper"), QStringLiteral("--subject"), QStringLiteral("101"), QStringLiteral("--name"), QStringLiteral("服务器卷"),
                  QStringLiteral("--time"), QStringLiteral("30"), QStringLiteral("--pass"), QStringLiteral("3"), QStringLiteral("--take"),
                  QStringLiteral("单选:2,判断:2"), QStringLiteral("--seed"), QStringLiteral("3")},
                 &out),
             0);
    // 2 singles and 2 judgements from the 9 imported questions, so the paper holds 4.
    QVERIFY2(out.contains(QStringLiteral("4 题（单选 2，判断 2）")), qPrintable(out));
}

// Three imports of the same files at once into one embedded bank: one adds
// them, the others wait for it and then find every question there already.
void TestBankImport::concurrentImports()
{
    TBankFixture f(kSubject);
    QTemporaryDir files;
    // Every process opens the fixture's own database file, so all three write to the same bank as
    // f.
    const QString bank = f.Folder() + QStringLiteral("TKDB.db");
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < 3; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        runs.back()->start(QStringLiteral(TKBANK_PATH),
                           {QStringLiteral("--bank"), bank, QStringLiteral("import"), bankFile("aiken.txt"), bankFile("quiz.gift"),
                            QStringLiteral("--subject"), QStringLiteral("101"), QStringLiteral("--files"), files.path(),
                            QStringLiteral("--skip-unsupported")});
    }
    int added = 0, skipped = 0;
    for (auto& p : runs) {
        QVERIFY(p->waitForFinished(60000));
        const QString out = QString::fromUtf8(p->readAllStandardOutput() + p->readAllStandardError());
        // Runs that skip every question still exit with 0: duplicates are not failures.
        QVERIFY2(p->exitCode() == 0, qPrintable(out));
        // GIFT gives 6 and Aiken 3: 3 + 2 single, 1 + 1 multiple, 2 judgement, and GIFT's one
        // picture.
        if (out.contains(QStringLiteral("导入 9 题：单选 5，多选 2，判断 2；图片 1；跳过 0")))
            ++added;
        else if (out.contains(QStringLiteral("导入 0 题：单选 0，多选 0，判断 0；图片 0；跳过 9")))
            ++skipped;
        else
            QFAIL(qPrintable(out));
    }
    QCOMPARE(added, 1);
    QCOMPARE(skipped, 2);
    QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")), QStringLiteral("9"));
    // Three topic papers: GIFT's two topics plus one for the Aiken questions, which carry no topic
    // in the file.
    QCOMPARE(f.Scalar(QStringLiteral("SELECT COUNT(*) FROM T_PAPER")), QStringLiteral("3"));
    // The winning run wrote one picture. The others skipped every question and wrote none.
    QCOMPARE(FilesIn(QDir(files.path()).filePath(QStringLiteral("img"))).size(), 1);
}

// Creates the application object and runs every slot of the suite. The moc include below is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBankImport)
#include "tst_bankimport.moc"
