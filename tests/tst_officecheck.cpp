// The Office checker on documents made by a real office suite (LibreOffice
// headless, driven through UNO the way a candidate works), by a second producer
// (python-docx / openpyxl) and in the form Microsoft Office writes (built here),
// plus files it must refuse to judge.

#include "Bank.h"
#include "TestSupport.h"
#include "ZipFixture.h"
#include "officecheck/CheckPoints.h"
#include "officecheck/OfficeCheck.h"
#include "officecheck/OfficeUnits.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace OfficeCheck;

// Qt Test cases drive the Office checker (CheckOne, CheckFolder, CheckAnswer,
// CompareWithReference, CompareFolders, CandidateChanged) against two sets of documents and
// compare the reported found text, Verdict and points. The first set is generated once by
// initTestCase into m_docs by external scripts; the second is built in-process from the XML part
// lists in the anonymous namespace and zipped with MakeZip into m_work. cleanup empties m_work
// after each test so built packages and lock files never carry over. Later functions cover score
// scaling, lock files beside a document, reference comparison and loading check points from a
// question bank, including one opened from an older schema. Registering Verdict as a metatype is
// what lets it be a QTest data column and a QFETCH type.
Q_DECLARE_METATYPE(OfficeCheck::Verdict)

namespace {

// A document in Word's own dialect: theme fonts in the defaults, formatting
// through a style chain, the first-line indent in characters; a table whose
// style (through basedOn) centres it and shades its header row and bands, with
// a merged header, a cell merged down and cells shaded directly; a second table
// under the default table style, shaded behind its cells.
TZipEntries WordStyledParts(const QByteArray& bodyIndent = R"(<w:ind w:firstLineChars="200" w:firstLine="420"/>)")
{
    // The namespace declaration is spliced into both the document and styles roots. The default
    // bodyIndent gives the body paragraph 2 characters twice over: firstLineChars is in hundredths
    // of a character (200), and firstLine is 420 twips, which is 2 × 10.5 pt × 20 twips per point.
    const QByteArray w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    // Each paragraph tests a different route: the title has only a style reference and reaches
    // font, size, bold and centring through Title1 → HeadBase → a; the body adds the caller's
    // indent to Body1; the third paragraph has no pPr at all, so it falls back to docDefaults and
    // Normal. The section is 16838 × 11906 twips, wider than tall and A4 in size (29.7 × 21 cm).
    // Its top margin is 1440 twips, which is 2.54 cm. Its column gap of 425 twips is about 0.75 cm
    // and close to 2 characters of 10.5 pt (420 twips).
    QByteArray document = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )" + w + R"(><w:body>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Title1"/></w:pPr><w:r><w:t>计算机发展简史</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:pStyle w:val="Body1"/>)" + bodyIndent + R"(</w:pPr><w:r><w:t>1946年，第一台电子计算机诞生。</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>主题字体的段落</w:t></w:r></w:p>)"
        R"(<w:tbl><w:tblPr><w:tblStyle w:val="BlueGrid"/><w:tblW w:w="0" w:type="auto"/><w:tblLook w:val="04A0"/></w:tblPr>)"
        R"(<w:tblGrid><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/><w:gridCol w:w="2000"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:p><w:r><w:t>项目</w:t></w:r></w:p></w:tc><w:tc><w:tcPr><w:gridSpan w:val="2"/></w:tcPr><w:p/></w:tc></w:tr>)"
        R"(<w:tr><w:tc><w:tcPr><w:vMerge w:val="restart"/><w:shd w:val="clear" w:color="auto" w:fill="C00000"/></w:tcPr><w:p/></w:tc>)"
        R"(<w:tc><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="FFFF00"/></w:tcPr><w:p/></w:tc><w:tc><w:p/></w:tc></w:tr>)"
        R"(<w:tr><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc><w:tc><w:p/></w:tc><w:tc><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="auto"/></w:tcPr><w:p/></w:tc></w:tr>)"
        R"(</w:tbl><w:p/>)"
        R"(<w:tbl><w:tblPr><w:shd w:val="clear" w:color="auto" w:fill="EEEEEE"/></w:tblPr><w:tblGrid><w:gridCol w:w="2000"/></w:tblGrid>)"
        R"(<w:tr><w:tc><w:p/></w:tc></w:tr>)"
        R"(<w:tr><w:tblPrEx><w:shd w:val="clear" w:color="auto" w:fill="DDDDDD"/></w:tblPrEx><w:tc><w:p/></w:tc></w:tr></w:tbl>)"
        R"(<w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/><w:pgMar w:top="1440" w:bottom="1440" w:left="1800" w:right="1800"/><w:cols w:num="2" w:space="425"/></w:sectPr>)"
        R"(</w:body></w:document>)";
    QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles )" + w + R"(>)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" w:hAnsiTheme="minorHAnsi"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/><w:pPr><w:jc w:val="both"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="HeadBase"><w:basedOn w:val="a"/><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:rFonts w:eastAsia="黑体" w:hint="eastAsia"/><w:b/><w:sz w:val="44"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Title1"><w:basedOn w:val="HeadBase"/><w:rPr><w:sz w:val="44"/></w:rPr></w:style>)"
        R"(<w:style w:type="table" w:default="1" w:styleId="a1"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/></w:tblPr></w:style>)"
        R"(<w:style w:type="table" w:styleId="GridBase"><w:basedOn w:val="a1"/><w:tblPr><w:jc w:val="center"/></w:tblPr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3"/></w:tcPr></w:tblStylePr></w:style>)"
        R"(<w:style w:type="table" w:styleId="BlueGrid"><w:basedOn w:val="GridBase"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/></w:tblPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Body1"><w:basedOn w:val="a"/><w:pPr><w:spacing w:line="360" w:lineRule="auto"/></w:pPr><w:rPr><w:rFonts w:eastAsia="宋体"/></w:rPr></w:style>)"
        R"(</w:styles>)";
    // The minor font scheme gives 等线 for both Latin and the Hans script, which is what the
    // paragraph using minorHAnsi/minorEastAsia is expected to report; the major scheme gives 等线
    // Light.
    QByteArray theme = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office 主题"><a:themeElements><a:fontScheme name="Office">)"
        R"(<a:majorFont><a:latin typeface="等线 Light"/><a:ea typeface=""/><a:font script="Hans" typeface="等线 Light"/></a:majorFont>)"
        R"(<a:minorFont><a:latin typeface="等线"/><a:ea typeface=""/><a:font script="Hans" typeface="等线"/></a:minorFont>)"
        R"(</a:fontScheme></a:themeElements></a:theme>)";
    // Position matters: unreadableFiles replaces parts[3] (the document) and parts[4] (the styles)
    // by index, so inserting or reordering entries here would make those cases overwrite the wrong
    // part.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("word/document.xml")},
            {QStringLiteral("word/_rels/document.xml.rels"), PartRels({{"rId1", "styles.xml"}, {"rId2", "theme/theme1.xml"}})},
            {QStringLiteral("word/document.xml"), document},
            {QStringLiteral("word/styles.xml"), styles},
            {QStringLiteral("word/theme/theme1.xml"), theme}};
}

// A workbook as Excel writes it: shared strings, a shared formula, a style.
TZipEntries ExcelSharedParts()
{
    // One namespace string serves every workbook part; the r prefix is needed for the sheet's
    // r:id.
    const QByteArray s = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    // A single sheet named 成绩 bound to rId1, so targets such as 成绩![总分]3 and 成绩2!A1 resolve or
    // fail against this name.
    QByteArray book = R"(<?xml version="1.0" encoding="UTF-8"?><workbook )" + s + R"(><sheets><sheet name="成绩" sheetId="1" r:id="rId1"/></sheets></workbook>)";
    // Only D2 holds the shared formula text; D3 and D4 carry just si="0", so the checker must
    // shift the master formula by the row offset: D4 is two rows below D2, giving SUM(B4:C4).
    // Cached values match the sums: 80+90 = 170, 70+75 = 145, 60+65 = 125. Column A and row 1 are
    // shared-string indices, and D2–D4 use style index 1.
    QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?><worksheet )" + s + R"(><sheetData>)"
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>4</v></c><c r="B2"><v>80</v></c><c r="C2"><v>90</v></c><c r="D2" s="1"><f t="shared" ref="D2:D4" si="0">SUM(B2:C2)</f><v>170</v></c></row>)"
        R"(<row r="3"><c r="A3" t="s"><v>5</v></c><c r="B3"><v>70</v></c><c r="C3"><v>75</v></c><c r="D3" s="1"><f t="shared" si="0"/><v>145</v></c></row>)"
        R"(<row r="4"><c r="A4" t="s"><v>6</v></c><c r="B4"><v>60</v></c><c r="C4"><v>65</v></c><c r="D4" s="1"><f t="shared" si="0"/><v>125</v></c></row>)"
        R"(</sheetData><autoFilter ref="A1:D4"/><mergeCells count="0"/></worksheet>)";
    // Index 3 is split into two rich-text runs, 总 and a bold 分, so the header must be read as the
    // joined text 总分 for the [总分] column lookup to find column D. Index 5 is 李四, the value
    // expected in A3.
    QByteArray shared = R"(<?xml version="1.0" encoding="UTF-8"?><sst )" + s + R"(>)"
        R"(<si><t>姓名</t></si><si><t>语文</t></si><si><t>数学</t></si><si><r><t>总</t></r><r><rPr><b/></rPr><t>分</t></r></si><si><t>张三</t></si><si><t>李四</t></si><si><t>王五</t></si></sst>)";
    // Style index 1 in cellXfs joins custom format 176 (0.0_ ), font 1 (bold 12 pt 黑体), fill 2
    // (solid FFFF00) and centred alignment; D2–D4 carry s="1", so font, fill, alignment and
    // number-format checks on any of them read this one xf.
    QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?><styleSheet )" + s + R"(>)"
        R"(<numFmts count="1"><numFmt numFmtId="176" formatCode="0.0_ "/></numFmts>)"
        R"(<fonts count="2"><font><sz val="11"/><name val="等线"/></font><font><b/><sz val="12"/><name val="黑体"/></font></fonts>)"
        R"(<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill><fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/></patternFill></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/></border></borders>)"
        R"(<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="176" fontId="1" fillId="2" borderId="0" applyAlignment="1"><alignment horizontal="center"/></xf></cellXfs>)"
        R"(</styleSheet>)";
    // parts[4] here is the worksheet, which the 300 000-cell case in unreadableFiles replaces by
    // index.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("xl/workbook.xml")},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), PartRels({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "sharedStrings.xml"}, {"rId3", "styles.xml"}})},
            {QStringLiteral("xl/workbook.xml"), book},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
            {QStringLiteral("xl/sharedStrings.xml"), shared},
            {QStringLiteral("xl/styles.xml"), styles}};
}

// A presentation as PowerPoint writes it: slides listed out of file-name order,
// a transition only PowerPoint 2010 knows inside mc:AlternateContent.
TZipEntries SlidesParts()
{
    // Namespaces shared by the presentation and every slide; each slide adds mc and p14 on top.
    const QByteArray ns = R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";
    // The slide list names rId3 before rId2, so slide 1 is slide2.xml (第一张) and slide 2 is
    // slide1.xml (第二张); ordering by file name would swap them.
    QByteArray pres = R"(<?xml version="1.0" encoding="UTF-8"?><p:presentation )" + ns + R"(><p:sldIdLst><p:sldId id="256" r:id="rId3"/><p:sldId id="257" r:id="rId2"/></p:sldIdLst></p:presentation>)";
    // Each slide has one title placeholder whose run is sz 4000, in hundredths of a point (40 pt),
    // with East Asian typeface +mj-ea, so the font must be looked up in the theme's major font (等线
    // Light). extra is appended after cSld, where a transition belongs.
    auto slide = [&](const QByteArray& title, const QByteArray& extra) -> QByteArray {
        return R"(<?xml version="1.0" encoding="UTF-8"?><p:sld )" + ns + R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main"><p:cSld><p:spTree>)"
               R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="标题 1"/><p:cNvSpPr/><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:txBody><a:bodyPr/><a:p><a:r><a:rPr lang="zh-CN" sz="4000"><a:ea typeface="+mj-ea"/></a:rPr><a:t>)"
            + title + R"(</a:t></a:r></a:p></p:txBody></p:sp></p:spTree></p:cSld>)" + extra + "</p:sld>";
    };
    // The vortex transition exists only in the p14 Choice, with a plain fade as Fallback; the
    // expected 涡流 shows the checker reads the Choice branch rather than the Fallback.
    const QByteArray vortex = R"(<mc:AlternateContent><mc:Choice Requires="p14"><p:transition spd="slow" p14:dur="3000"><p14:vortex dir="r"/></p:transition></mc:Choice><mc:Fallback><p:transition spd="slow"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>)";
    QByteArray theme = R"(<?xml version="1.0" encoding="UTF-8"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office 主题"><a:themeElements><a:fontScheme name="Office">)"
        R"(<a:majorFont><a:latin typeface="等线 Light"/><a:ea typeface=""/><a:font script="Hans" typeface="等线 Light"/></a:majorFont><a:minorFont><a:latin typeface="等线"/><a:ea typeface=""/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
    // Only slide2.xml (slide 1 in list order) has a rels part pointing to a layout, whose type is
    // title; slide1.xml has none, so slide 2 reports no layout.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("ppt/presentation.xml")},
            {QStringLiteral("ppt/_rels/presentation.xml.rels"), PartRels({{"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide2.xml"}, {"rId9", "theme/theme1.xml"}})},
            {QStringLiteral("ppt/presentation.xml"), pres},
            {QStringLiteral("ppt/slides/slide1.xml"), slide("第二张", vortex)},
            {QStringLiteral("ppt/slides/slide2.xml"), slide("第一张", {})},
            {QStringLiteral("ppt/theme/theme1.xml"), theme},
            {QStringLiteral("ppt/slides/_rels/slide2.xml.rels"), PartRels({{"rId1", "../slideLayouts/slideLayout1.xml"}})},
            {QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), R"(<?xml version="1.0" encoding="UTF-8"?><p:sldLayout )" + ns + R"( type="title"><p:cSld name="标题幻灯片"/></p:sldLayout>)"}};
}

CheckPoint Point(const QString& file, const QString& kind, const QString& target, const QString& expected, double points = 1)
{
    CheckPoint p;
    p.file = file;
    p.kind = kind;
    p.target = target;
    p.expected = expected;
    p.points = points;
    return p;
}

} // namespace

// Qt Test fixture whose private slots run in declaration order, each *_data slot supplying rows to
// the slot of the same stem; m_docs keeps the documents generated once in initTestCase for the
// whole run, and m_work is a scratch folder that cleanup empties between tests.
class TestOfficeCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void fontSizeNames_data();
    void fontSizeNames();
    void officeSuiteWork_data();
    void officeSuiteWork();
    void microsoftDialect_data();
    void microsoftDialect();
    void secondProducer_data();
    void secondProducer();
    void unreadableFiles_data();
    void unreadableFiles();
    void lockFileBesideDocument_data();
    void lockFileBesideDocument();
    void pointsScaledToScore();
    void kindTableIsComplete();
    void referenceComparison_data();
    void referenceComparison();
    void foldersComparedAndChanged();
    void demoQuestions_data();
    void demoQuestions();
    void upgradeKeepsRows();

private:
    // Resolves a generated document name inside m_docs; the file need not exist, which
    // officeSuiteWork relies on only for names the scripts produce.
    QString Doc(const QString& name) const { return m_docs.filePath(name); }
    QTemporaryDir m_docs;
    QTemporaryDir m_work;
};

// Any QVERIFY failure here aborts the whole test case, so no later test runs without its
// documents.
void TestOfficeCheck::initTestCase()
{
    // One LibreOffice run makes every document of this binary (about 3 s).
    QVERIFY2(QFile::exists(QStringLiteral("/usr/bin/python3")) && !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty(),
             "LibreOffice and Debian's python3-uno are test packages: run ./setup.sh test as root");
    // Merged channels put the script's error output in readAll, so a failed run shows the script's
    // own message.
    QProcess lo;
    lo.setProcessChannelMode(QProcess::MergedChannels);
    // The script gets the two demo source documents and the output folder; all LibreOffice-made
    // documents the tests open through Doc come from this one run.
    lo.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(OFFICE_SCRIPTS "/lodocs.py"), QStringLiteral(DEMO_OFFICE "/word01/计算机发展简史.docx"),
              QStringLiteral(DEMO_OFFICE "/excel01/销售统计.xlsx"), m_docs.path()});
    // waitForFinished returns false on a 120 s timeout, which fails here instead of hanging.
    QVERIFY(lo.waitForFinished(120000));
    QVERIFY2(lo.exitCode() == 0, lo.readAll().constData());
    QProcess py;
    py.setProcessChannelMode(QProcess::MergedChannels);
    // The second script writes into the same folder, so Doc finds both producers' files.
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OFFICE_SCRIPTS "/pydocs.py"), m_docs.path()});
    QVERIFY(py.waitForFinished(60000));
    QVERIFY2(py.exitCode() == 0, py.readAll().constData());
    // QDir::Hidden is needed because LibreOffice lock names start with a dot; a leftover lock
    // beside a generated document could make later checks report it as still open.
    QVERIFY(QDir(m_docs.path()).entryList({QStringLiteral(".~lock.*")}, QDir::Hidden | QDir::Files).isEmpty());
}

// Runs after each test: removing and recreating the folder keeps the QTemporaryDir path valid
// while clearing packages, lock files and the bank databases earlier tests wrote there.
void TestOfficeCheck::cleanup()
{
    QDir(m_work.path()).removeRecursively();
    QDir().mkpath(m_work.path());
}

// Each row gives input text, the size in points it must parse to, and the text FontSizeText must
// print back for that size.
void TestOfficeCheck::fontSizeNames_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("pt");
    QTest::addColumn<QString>("shown");
    QTest::newRow("初号") << "初号" << 42.0 << "初号";
    QTest::newRow("小初") << "小初" << 36.0 << "小初";
    QTest::newRow("一号") << "一号" << 26.0 << "一号";
    QTest::newRow("小一") << "小一" << 24.0 << "小一";
    QTest::newRow("二号") << "二号" << 22.0 << "二号";
    QTest::newRow("小二") << "小二" << 18.0 << "小二";
    QTest::newRow("三号") << "三号" << 16.0 << "三号";
    QTest::newRow("小三") << "小三" << 15.0 << "小三";
    QTest::newRow("四号") << "四号" << 14.0 << "四号";
    QTest::newRow("小四") << "小四" << 12.0 << "小四";
    QTest::newRow("五号") << "五号" << 10.5 << "五号";
    QTest::newRow("小五") << "小五" << 9.0 << "小五";
    // A size given in 磅 or as a bare number is taken as points; the bare 40 comes back written
    // with 磅, so the name form is used only for sizes on the named scale.
    QTest::newRow("points") << "13磅" << 13.0 << "13磅";
    QTest::newRow("bare number") << "40" << 40.0 << "40磅";
}

void TestOfficeCheck::fontSizeNames()
{
    QFETCH(QString, text);
    QFETCH(double, pt);
    QFETCH(QString, shown);
    // value_or(-1) turns a failed parse into a value no row expects, so a text that cannot be
    // parsed fails the comparison.
    QCOMPARE(Units::ParseFontSize(text).value_or(-1), pt);
    QCOMPARE(Units::FontSizeText(pt), shown);
}

// The candidate's work from LibreOffice: right work passes, each mistake fails
// exactly the point it breaks.
void TestOfficeCheck::officeSuiteWork_data()
{
    // Columns: file inside m_docs, check kind, target inside the document, required value, the
    // verdict expected and the exact found text the checker must report.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("found");
    const QString title = QStringLiteral("计算机发展简史");
    // The body target lists several paragraph texts separated by '|'; failing rows report the
    // first paragraph that breaks the rule, such as 第2段.
    const QString body = QStringLiteral("1946年|第一代计算机|今天");
    QTest::newRow("title font") << "word-right.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("title size") << "word-right.docx" << "word.font.size" << title << "二号" << Verdict::Pass << "二号";
    QTest::newRow("title bold") << "word-right.docx" << "word.font.bold" << title << "加粗" << Verdict::Pass << "加粗";
    QTest::newRow("title centred") << "word-right.docx" << "word.align" << title << "居中" << Verdict::Pass << "居中";
    QTest::newRow("body indent in twips is 2 characters") << "word-right.docx" << "word.indent.firstline" << body << "2字符" << Verdict::Pass << "2 字符";
    // The same indent passes when asked in centimetres: 2 characters of 小四 (12 pt) is 24 pt, and
    // 24 / 72 × 2.54 ≈ 0.85 cm.
    QTest::newRow("body indent in cm") << "word-right.docx" << "word.indent.firstline" << body << "0.85厘米" << Verdict::Pass << "0.85 厘米";
    QTest::newRow("body line spacing") << "word-right.docx" << "word.linespacing" << body << "1.5倍行距" << Verdict::Pass << "1.5 倍行距";
    QTest::newRow("body size") << "word-right.docx" << "word.font.size" << body << "小四" << Verdict::Pass << "小四";
    // An expected 有 asks only for some shading and a hex value asks for that colour; both pass
    // with the same found text naming colour and code.
    QTest::newRow("shading") << "word-right.docx" << "word.shading" << "1946年" << "有" << Verdict::Pass << "底纹 浅蓝色（DDEBF7）";
    QTest::newRow("shading colour") << "word-right.docx" << "word.shading" << "1946年" << "DDEBF7" << Verdict::Pass << "底纹 浅蓝色（DDEBF7）";
    // A failing paragraph is named by its position and the start of its text, ending in … when cut
    // short.
    QTest::newRow("no shading elsewhere") << "word-right.docx" << "word.shading" << "第一代" << "有" << Verdict::Fail << "第3段（“第一代计算机使用…”）：无底纹";
    QTest::newRow("paper") << "word-right.docx" << "word.page.size" << "" << "A4" << Verdict::Pass << "A4";
    QTest::newRow("top margin") << "word-right.docx" << "word.margin.top" << "" << "2.5厘米" << Verdict::Pass << "2.5 厘米";
    QTest::newRow("wrong size") << "word-size.docx" << "word.font.size" << title << "二号" << Verdict::Fail << "第1段（“计算机发展简史”）：三号";
    QTest::newRow("wrong size, font still right") << "word-size.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("wrong font") << "word-font.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Fail << "第1段（“计算机发展简史”）：楷体";
    QTest::newRow("indent missing") << "word-indent.docx" << "word.indent.firstline" << body << "2字符" << Verdict::Fail << "第2段（“1946年，世界…”）：0 字符";
    QTest::newRow("material untouched") << "word-material.docx" << "word.align" << title << "居中" << Verdict::Fail << "第1段（“计算机发展简史”）：左对齐";
    // The untouched material keeps a 2.54 cm (1440 twips) top margin, which does not meet 2.5 cm.
    QTest::newRow("material margin") << "word-material.docx" << "word.margin.top" << "" << "2.5厘米" << Verdict::Fail << "2.54 厘米";
    QTest::newRow("paragraph gone") << "word-right.docx" << "word.align" << "不存在的段落" << "居中" << Verdict::Fail << "未找到段落“不存在的段落”";
    QTest::newRow("table inserted") << "word-table.docx" << "word.table" << "1" << "3行3列" << Verdict::Pass << "3行×3列";
    QTest::newRow("table centred") << "word-table.docx" << "word.table.align" << "1" << "居中" << Verdict::Pass << "居中";
    // A target of 1 names the first table; the next row leaves the target empty and gets the same
    // left-aligned table.
    QTest::newRow("table left as it was") << "word-table-left.docx" << "word.table.align" << "1" << "居中" << Verdict::Fail << "左对齐";
    QTest::newRow("table asked left") << "word-table-left.docx" << "word.table.align" << "" << "左对齐" << Verdict::Pass << "左对齐";
    QTest::newRow("no table to align") << "word-right.docx" << "word.table.align" << "1" << "居中" << Verdict::Fail << "无表格";
    QTest::newRow("cell shaded") << "word-table.docx" << "word.table.shading" << "1!2,2" << "有" << Verdict::Pass << "底纹 橙色";
    // Cell B2 is the same cell as 1!2,2 (second row, second column), and the colour may be given
    // with # and in lower case.
    QTest::newRow("cell shading colour, cell by name") << "word-table.docx" << "word.table.shading" << "B2" << "#ffc000" << Verdict::Pass << "底纹 橙色";
    QTest::newRow("cell shaded another colour") << "word-table.docx" << "word.table.shading" << "1!2,2" << "FF0000" << Verdict::Fail << "底纹 橙色";
    QTest::newRow("cell left unshaded") << "word-table-unshaded.docx" << "word.table.shading" << "1!2,2" << "有" << Verdict::Fail << "无底纹";
    QTest::newRow("wrong cell shaded") << "word-table-wrongcell.docx" << "word.table.shading" << "1!2,2" << "FFC000" << Verdict::Fail << "无底纹";
    QTest::newRow("the cell shaded by mistake") << "word-table-wrongcell.docx" << "word.table.shading" << "1!3,3" << "无" << Verdict::Fail << "底纹 橙色";
    // Row 4 lies outside the table; a target that cannot be read at all fails with a different
    // message in the next row.
    QTest::newRow("cell outside the table") << "word-table.docx" << "word.table.shading" << "1!4,1" << "有" << Verdict::Fail << "无第4行第1列";
    QTest::newRow("cell target unreadable") << "word-table.docx" << "word.table.shading" << "第二行" << "有" << Verdict::Fail << "未找到单元格 第二行";
    QTest::newRow("no table to shade") << "word-right.docx" << "word.table.shading" << "1!1,1" << "有" << Verdict::Fail << "无表格";
    QTest::newRow("SUM formula") << "excel-right.xlsx" << "excel.formula" << "B6" << "SUM(B2:B5)" << Verdict::Pass << "=SUM(B2:B5)";
    QTest::newRow("formula by function") << "excel-right.xlsx" << "excel.formula" << "B7" << "AVERAGE" << Verdict::Pass << "=AVERAGE(B2:B5)";
    QTest::newRow("cached value") << "excel-right.xlsx" << "excel.value" << "B6" << "355" << Verdict::Pass << "355";
    // A column can be named by its header text in brackets followed by a row number, so this
    // resolves to B6.
    QTest::newRow("cell by its column header") << "excel-right.xlsx" << "excel.formula" << "[销售额（万元）]6" << "SUM(B2:B5)" << Verdict::Pass << "=SUM(B2:B5)";
    QTest::newRow("column chart") << "excel-right.xlsx" << "excel.chart.type" << "" << "柱形图" << Verdict::Pass << "柱形图";
    QTest::newRow("chart title") << "excel-right.xlsx" << "excel.chart.title" << "" << "季度销售额" << Verdict::Pass << "季度销售额";
    QTest::newRow("chart range") << "excel-right.xlsx" << "excel.chart.range" << "" << "A1:B5" << Verdict::Pass << "A1:B5";
    // A typed number where a formula is required fails while reporting the value found.
    QTest::newRow("typed value instead of formula") << "excel-typed.xlsx" << "excel.formula" << "B6" << "SUM(B2:B5)" << Verdict::Fail << "无公式，值为 355";
    QTest::newRow("two columns apart") << "word-columns.docx" << "word.columns" << "" << "2栏，间距0.75厘米" << Verdict::Pass << "2 栏，间距 0.75 厘米";
    QTest::newRow("one column") << "word-material.docx" << "word.columns" << "" << "2栏" << Verdict::Fail << "1 栏";
    QTest::newRow("empty cell, no formula") << "excel-typed.xlsx" << "excel.formula" << "B9" << "SUM(B2:B5)" << Verdict::Fail << "无公式";
    QTest::newRow("typed value is still the value") << "excel-typed.xlsx" << "excel.value" << "B6" << "355" << Verdict::Pass << "355";
    QTest::newRow("wrong chart type") << "excel-line.xlsx" << "excel.chart.type" << "" << "柱形图" << Verdict::Fail << "折线图";
    QTest::newRow("no chart") << "excel-material.xlsx" << "excel.chart.type" << "" << "柱形图" << Verdict::Fail << "无图表";
    // Chart targets take the form sheet#n or #n; #n alone counts charts across the workbook, and a
    // number past the last chart reports 无图表.
    QTest::newRow("first of two charts") << "excel-twocharts.xlsx" << "excel.chart.type" << "销售统计" << "柱形图" << Verdict::Pass << "柱形图";
    QTest::newRow("second chart of the sheet") << "excel-twocharts.xlsx" << "excel.chart.type" << "销售统计#2" << "饼图" << Verdict::Pass << "饼图";
    QTest::newRow("second chart of the workbook") << "excel-twocharts.xlsx" << "excel.chart.title" << "#2" << "季度占比" << Verdict::Pass << "季度占比";
    QTest::newRow("second chart's range") << "excel-twocharts.xlsx" << "excel.chart.range" << "#2" << "A1:B5" << Verdict::Pass << "A1:B5";
    QTest::newRow("no third chart") << "excel-twocharts.xlsx" << "excel.chart.type" << "销售统计#3" << "饼图" << Verdict::Fail << "无图表";
    QTest::newRow("no second chart") << "excel-right.xlsx" << "excel.chart.title" << "#2" << "季度占比" << Verdict::Fail << "无图表";
    // Slide targets are 1-based slide positions; slide 3 of a two-slide file fails with its own
    // message.
    QTest::newRow("transition") << "ppt-right.pptx" << "ppt.transition" << "2" << "推进" << Verdict::Pass << "推进";
    QTest::newRow("transition missing") << "ppt-notransition.pptx" << "ppt.transition" << "2" << "推进" << Verdict::Fail << "无";
    QTest::newRow("title font") << "ppt-right.pptx" << "ppt.title.font" << "1" << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("title size") << "ppt-right.pptx" << "ppt.title.size" << "1" << "40" << Verdict::Pass << "40磅";
    QTest::newRow("wrong title font") << "ppt-font.pptx" << "ppt.title.font" << "1" << "黑体" << Verdict::Fail << "宋体";
    QTest::newRow("slide count") << "ppt-right.pptx" << "ppt.count" << "" << "2" << Verdict::Pass << "2 张";
    QTest::newRow("no such slide") << "ppt-right.pptx" << "ppt.transition" << "3" << "推进" << Verdict::Fail << "无第3张幻灯片";
    // Part of a paragraph formatted apart in LibreOffice: every run is judged.
    QTest::newRow("title's middle characters 楷体") << "word-parts.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Fail
                                                << "第1段（“计算机发展简史”）：第2部分文字（“发展”）：楷体";
    // Size is checked run by run too, and passes here because every run of the title still has 二号.
    QTest::newRow("title's size in every run") << "word-parts.docx" << "word.font.size" << title << "二号" << Verdict::Pass << "二号";
    QTest::newRow("body's last characters 五号") << "word-parts.docx" << "word.font.size" << "1946年" << "小四" << Verdict::Fail
                                              << "第2段（“1946年，世界…”）：第2部分文字（“学诞生。”）：五号";
    // Slide titles are judged run by run as well; only the run that differs is named.
    QTest::newRow("slide title's last characters 36 pt") << "ppt-parts.pptx" << "ppt.title.size" << "1" << "40" << Verdict::Fail
                                                      << "第2部分文字（“基础”）：36磅";
    QTest::newRow("slide title's font in every run") << "ppt-parts.pptx" << "ppt.title.font" << "1" << "黑体" << Verdict::Pass << "黑体";
    // Absolute references must match as written: the plain SUM(B2:B5) in excel-right fails when $
    // signs are asked for.
    QTest::newRow("absolute references") << "excel-formulas.xlsx" << "excel.formula" << "B6" << "SUM($B$2:$B$5)" << Verdict::Pass << "=SUM($B$2:$B$5)";
    QTest::newRow("absolute references missing") << "excel-right.xlsx" << "excel.formula" << "B6" << "SUM($B$2:$B$5)" << Verdict::Fail << "=SUM(B2:B5)";
    QTest::newRow("share without a function") << "excel-formulas.xlsx" << "excel.formula" << "C2" << "B2/$B$6" << Verdict::Pass << "=B2/$B$6";
    // The expected formula may be written with or without a leading =.
    QTest::newRow("product without a function") << "excel-formulas.xlsx" << "excel.formula" << "D2" << "=B2*2" << Verdict::Pass << "=B2*2";
    // A centred heading style based on an indented body style, its indent
    // taken away with w:hanging="0" as LibreOffice writes it.
    QTest::newRow("heading style without the inherited indent") << "word-styles.docx" << "word.indent.firstline" << title << "0字符" << Verdict::Pass << "0 字符";
    QTest::newRow("heading style asked for an indent") << "word-styles.docx" << "word.indent.firstline" << title << "2字符" << Verdict::Fail
                                                       << "第1段（“计算机发展简史”）：0 字符";
    QTest::newRow("heading style centred") << "word-styles.docx" << "word.align" << title << "居中" << Verdict::Pass << "居中";
    QTest::newRow("body style's indent") << "word-styles.docx" << "word.indent.firstline" << body << "2字符" << Verdict::Pass << "2 字符";
    // A Word kind pointed at a workbook is neither pass nor fail but Cannot.
    QTest::newRow("Word kind on a workbook") << "excel-right.xlsx" << "word.align" << "x" << "居中" << Verdict::Cannot << "文件类型不符";
}

// Each row is checked on its own through CheckOne against the generated file.
void TestOfficeCheck::officeSuiteWork()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QFETCH(QString, found);
    const CheckResult r = CheckOne(Point(file, kind, target, expected), Doc(file));
    QCOMPARE(r.found, found);
    QCOMPARE(r.verdict, verdict);
    // With the default single point and no scaling, got is 1.0 exactly when the verdict is Pass.
    QCOMPARE(r.got, verdict == Verdict::Pass ? 1.0 : 0.0);
}

void TestOfficeCheck::microsoftDialect_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("found");
    QTest::newRow("font through the style chain") << "styled.docx" << "word.font.eastasia" << "计算机发展简史" << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("size through the style") << "styled.docx" << "word.font.size" << "计算机发展简史" << "二号" << Verdict::Pass << "二号";
    QTest::newRow("bold from basedOn") << "styled.docx" << "word.font.bold" << "计算机发展简史" << "加粗" << Verdict::Pass << "加粗";
    QTest::newRow("centred by basedOn") << "styled.docx" << "word.align" << "计算机发展简史" << "居中" << Verdict::Pass << "居中";
    // Justification here comes only from the default paragraph style, since the paragraph has no
    // pPr.
    QTest::newRow("justified by the default style") << "styled.docx" << "word.align" << "主题字体" << "两端对齐" << Verdict::Pass << "两端对齐";
    QTest::newRow("theme East Asian font") << "styled.docx" << "word.font.eastasia" << "主题字体" << "等线" << Verdict::Pass << "等线";
    QTest::newRow("theme Latin font") << "styled.docx" << "word.font.latin" << "主题字体" << "等线" << Verdict::Pass << "等线";
    // docDefaults sz 21 half-points is 10.5 pt, which is named 五号.
    QTest::newRow("default size") << "styled.docx" << "word.font.size" << "主题字体" << "五号" << Verdict::Pass << "五号";
    QTest::newRow("indent in characters") << "styled.docx" << "word.indent.firstline" << "1946年" << "2字符" << Verdict::Pass << "2 字符";
    QTest::newRow("line spacing from style") << "styled.docx" << "word.linespacing" << "1946年" << "1.5倍行距" << Verdict::Pass << "1.5 倍行距";
    QTest::newRow("landscape") << "styled.docx" << "word.page.orientation" << "" << "横向" << Verdict::Pass << "横向";
    QTest::newRow("columns") << "styled.docx" << "word.columns" << "" << "2" << Verdict::Pass << "2 栏";
    // Column spacing can be asked in characters of the body size: 425 twips against 2 × 10.5 pt =
    // 420 twips passes, and so does 0.75 cm; asking 1 cm fails and reports the found 0.75 cm.
    QTest::newRow("column spacing in characters of the body size") << "styled.docx" << "word.columns" << "" << "2栏，间距2字符" << Verdict::Pass << "2 栏，间距 2 字符";
    QTest::newRow("column spacing in centimetres") << "styled.docx" << "word.columns" << "" << "2栏，间距0.75厘米" << Verdict::Pass << "2 栏，间距 0.75 厘米";
    QTest::newRow("column spacing too small") << "styled.docx" << "word.columns" << "" << "2栏，间距1厘米" << Verdict::Fail << "2 栏，间距 0.75 厘米";
    // A spacing word that cannot be read gives Cannot, not Fail.
    QTest::newRow("column spacing unreadable") << "styled.docx" << "word.columns" << "" << "2栏，间距宽" << Verdict::Cannot << "要求无法识别";
    QTest::newRow("paper") << "styled.docx" << "word.page.size" << "" << "A4" << Verdict::Pass << "A4";
    QTest::newRow("text present") << "styled.docx" << "word.text.present" << "" << "电子计算机" << Verdict::Pass << "含 1 处";
    QTest::newRow("text replaced") << "styled.docx" << "word.text.absent" << "" << "电脑" << Verdict::Pass << "无";
    QTest::newRow("no picture") << "styled.docx" << "word.picture" << "" << "有" << Verdict::Fail << "无图片";
    QTest::newRow("no header") << "styled.docx" << "word.header" << "" << "计算机" << Verdict::Fail << "无";
    // 居中对齐 is accepted as the same requirement as 居中.
    QTest::newRow("table centred by its style's basedOn") << "styled.docx" << "word.table.align" << "1" << "居中对齐" << Verdict::Pass << "居中";
    // Table 2 names no table style, so it takes the default style a1, which has no alignment, and
    // is reported left-aligned.
    QTest::newRow("table under the default table style") << "styled.docx" << "word.table.align" << "2" << "居中" << Verdict::Fail << "左对齐";
    // Column 3 of row 1 lies inside the gridSpan=2 header cell, so it is shaded by the style's
    // firstRow fill.
    QTest::newRow("merged header shaded by the style") << "styled.docx" << "word.table.shading" << "1!1,3" << "4472C4" << Verdict::Pass << "底纹 蓝色（4472C4）";
    QTest::newRow("cell shaded directly") << "styled.docx" << "word.table.shading" << "1!2,2" << "有" << Verdict::Pass << "底纹 黄色";
    QTest::newRow("first band from the style") << "styled.docx" << "word.table.shading" << "1!2,3" << "D9E2F3" << Verdict::Pass << "底纹 浅蓝色（D9E2F3）";
    // Row 3 is the second band with a band size of 1, which the style leaves unshaded, and cell
    // 3,2 has no direct shading.
    QTest::newRow("second band has none") << "styled.docx" << "word.table.shading" << "1!3,2" << "有" << Verdict::Fail << "无底纹";
    // A fill of auto counts as no shading, so 无 passes.
    QTest::newRow("auto fill is none") << "styled.docx" << "word.table.shading" << "1!3,3" << "无" << Verdict::Pass << "无底纹";
    // A3 is the vMerge continuation cell; its shading is read from the restart cell above, filled
    // C00000.
    QTest::newRow("cell merged down") << "styled.docx" << "word.table.shading" << "1!A3" << "C00000" << Verdict::Pass << "底纹 深红";
    QTest::newRow("table shading behind the cell") << "styled.docx" << "word.table.shading" << "2!1,1" << "EEEEEE" << Verdict::Pass << "底纹 浅灰色（EEEEEE）";
    // The row's tblPrEx shading DDDDDD overrides the table-level EEEEEE, so asking for EEEEEE
    // fails there.
    QTest::newRow("row shading behind the cell") << "styled.docx" << "word.table.shading" << "2!2,1" << "EEEEEE" << Verdict::Fail << "底纹 浅灰色（DDDDDD）";
    QTest::newRow("no third table") << "styled.docx" << "word.table.shading" << "3!1,1" << "有" << Verdict::Fail << "无表格";
    QTest::newRow("shared formula, master") << "shared.xlsx" << "excel.formula" << "D2" << "SUM(B2:C2)" << Verdict::Pass << "=SUM(B2:C2)";
    // D4 carries only the shared index, and the checker moves the master D2 formula down two rows.
    QTest::newRow("shared formula, moved two rows") << "shared.xlsx" << "excel.formula" << "D4" << "SUM(B4:C4)" << Verdict::Pass << "=SUM(B4:C4)";
    QTest::newRow("shared formula by column header") << "shared.xlsx" << "excel.formula" << "成绩![总分]3" << "SUM(B3:C3)" << Verdict::Pass << "=SUM(B3:C3)";
    QTest::newRow("shared string") << "shared.xlsx" << "excel.value" << "A3" << "李四" << Verdict::Pass << "李四";
    // The tolerance form accepts 144.7 to 145.7, so the cached 145 passes; 146 without tolerance
    // fails.
    QTest::newRow("cached value with tolerance") << "shared.xlsx" << "excel.value" << "D3" << "145.2±0.5" << Verdict::Pass << "145";
    QTest::newRow("cached value off") << "shared.xlsx" << "excel.value" << "D3" << "146" << Verdict::Fail << "145";
    QTest::newRow("style font through cellXfs") << "shared.xlsx" << "excel.font.name" << "D2" << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("style fill") << "shared.xlsx" << "excel.fill" << "D2" << "FFFF00" << Verdict::Pass << "填充 黄色";
    QTest::newRow("style alignment") << "shared.xlsx" << "excel.align" << "D3" << "居中" << Verdict::Pass << "居中";
    QTest::newRow("custom number format") << "shared.xlsx" << "excel.numfmt" << "D4" << "0.0_ " << Verdict::Pass << "0.0_ ";
    QTest::newRow("auto-filter") << "shared.xlsx" << "excel.autofilter" << "成绩" << "有" << Verdict::Pass << "自动筛选 A1:D4";
    // An unknown sheet name fails with the whole target quoted.
    QTest::newRow("unknown sheet") << "shared.xlsx" << "excel.value" << "成绩2!A1" << "姓名" << Verdict::Fail << "未找到单元格 成绩2!A1";
    // Slide 1 is the first slide in sldIdLst, not slide1.xml.
    QTest::newRow("slides in list order") << "slides.pptx" << "ppt.title.text" << "1" << "第一张" << Verdict::Pass << "第一张";
    QTest::newRow("transition only in Choice") << "slides.pptx" << "ppt.transition" << "2" << "涡流" << Verdict::Pass << "涡流";
    QTest::newRow("theme title font") << "slides.pptx" << "ppt.title.font" << "1" << "等线 Light" << Verdict::Pass << "等线 Light";
    QTest::newRow("layout by its type") << "slides.pptx" << "ppt.layout" << "1" << "标题幻灯片" << Verdict::Pass << "标题幻灯片";
    QTest::newRow("slide without layout") << "slides.pptx" << "ppt.layout" << "2" << "标题幻灯片" << Verdict::Fail << "无";
    QTest::newRow("no transition on first") << "slides.pptx" << "ppt.transition" << "1" << "推进" << Verdict::Fail << "无";
}

// Each row builds a fresh package in m_work, and the point's file field is the full path.
void TestOfficeCheck::microsoftDialect()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QFETCH(QString, found);
    const QString path = m_work.filePath(file);
    // The part list is chosen by extension, and any name that is neither .docx nor .xlsx gets the
    // presentation parts.
    QVERIFY(MakeZip(path, file.endsWith(QLatin1String(".docx")) ? WordStyledParts()
                  : file.endsWith(QLatin1String(".xlsx")) ? ExcelSharedParts() : SlidesParts()));
    const CheckResult r = CheckOne(Point(path, kind, target, expected), path);
    QCOMPARE(r.found, found);
    QCOMPARE(r.verdict, verdict);
}

void TestOfficeCheck::secondProducer_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("found");
    // Documents from python-docx and openpyxl, generated in initTestCase, exercise the same kinds
    // through another producer's XML.
    QTest::newRow("python-docx style font") << "py-styles.docx" << "word.font.eastasia" << "报告标题" << "黑体" << Verdict::Pass << "黑体";
    QTest::newRow("python-docx style size") << "py-styles.docx" << "word.font.size" << "报告标题" << "小二" << Verdict::Pass << "小二";
    // Direct run formatting wins over the paragraph style's size.
    QTest::newRow("python-docx direct beats style") << "py-styles.docx" << "word.font.size" << "直接格式" << "三号" << Verdict::Pass << "三号";
    QTest::newRow("python-docx theme font") << "py-styles.docx" << "word.font.latin" << "正文段落" << "Cambria" << Verdict::Pass << "Cambria";
    QTest::newRow("python-docx table") << "py-styles.docx" << "word.table" << "1" << "3行2列" << Verdict::Pass << "3行×2列";
    QTest::newRow("python-docx table not aligned") << "py-styles.docx" << "word.table.align" << "1" << "居中" << Verdict::Fail << "左对齐";
    QTest::newRow("python-docx table centred") << "py-styles.docx" << "word.table.align" << "2" << "居中" << Verdict::Pass << "居中";
    QTest::newRow("python-docx header row shaded by the style") << "py-styles.docx" << "word.table.shading" << "2!1,2" << "4F81BD" << Verdict::Pass << "底纹 蓝色（4F81BD）";
    QTest::newRow("python-docx cell shaded directly") << "py-styles.docx" << "word.table.shading" << "2!3,2" << "有" << Verdict::Pass << "底纹 橙色";
    QTest::newRow("python-docx header") << "py-styles.docx" << "word.header" << "" << "课程报告" << Verdict::Pass << "课程报告";
    QTest::newRow("openpyxl formula") << "py-book.xlsx" << "excel.formula" << "D2" << "SUM(B2:C2)" << Verdict::Pass << "=SUM(B2:C2)";
    QTest::newRow("openpyxl merged") << "py-book.xlsx" << "excel.merged" << "A6:D6" << "" << Verdict::Pass << "合并 A6:D6";
    QTest::newRow("openpyxl bold") << "py-book.xlsx" << "excel.font.bold" << "A1" << "加粗" << Verdict::Pass << "加粗";
    QTest::newRow("openpyxl number format") << "py-book.xlsx" << "excel.numfmt" << "B2" << "0.00" << Verdict::Pass << "0.00";
    QTest::newRow("openpyxl sorted descending") << "py-book.xlsx" << "excel.sorted" << "A2:D4" << "B降序" << Verdict::Pass << "按 B 列降序";
    // A failed sort names the first adjacent pair of rows found out of order.
    QTest::newRow("openpyxl not ascending") << "py-book.xlsx" << "excel.sorted" << "A2:D4" << "B升序" << Verdict::Fail << "第2行与第3行次序不符";
    QTest::newRow("openpyxl sheet name") << "py-book.xlsx" << "excel.sheetname" << "1" << "成绩表" << Verdict::Pass << "成绩表";
    QTest::newRow("openpyxl column width") << "py-book.xlsx" << "excel.colwidth" << "A" << "15" << Verdict::Pass << "15 字符";
}

void TestOfficeCheck::secondProducer()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QFETCH(QString, found);
    const CheckResult r = CheckOne(Point(file, kind, target, expected), Doc(file));
    QCOMPARE(r.found, found);
    QCOMPARE(r.verdict, verdict);
}

void TestOfficeCheck::unreadableFiles_data()
{
    // Every row builds a file the checker must refuse; how says how to build it, and name is the
    // file placed in m_work.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("how");
    // missing builds nothing, so the named file does not exist.
    QTest::newRow("missing") << "作业.docx" << "missing";
    QTest::newRow("truncated zip") << "作业.docx" << "truncated";
    QTest::newRow("zip bomb") << "作业.docx" << "bomb";
    QTest::newRow("XML with an entity") << "作业.docx" << "entity";
    QTest::newRow("encrypted entry") << "作业.docx" << "encrypted";
    QTest::newRow("encrypted Office file") << "作业.docx" << "cfb";
    QTest::newRow("not a zip") << "作业.xlsx" << "text";
    // A name in LibreOffice lock form holding plain text is treated as unreadable like any other
    // file.
    QTest::newRow("lock file") << ".~lock.作业.docx#" << "lock";
    // Hostile files are refused at a bound, not read to the end.
    QTest::newRow("50 000 attributes on one element") << "作业.docx" << "attributes";
    QTest::newRow("nested past the bound") << "作业.docx" << "deep";
    QTest::newRow("150 000 paragraphs") << "作业.docx" << "paragraphs";
    QTest::newRow("600 000 elements in the styles") << "作业.docx" << "styles";
    QTest::newRow("300 000 cells") << "作业.docx" << "cells";
    QTest::newRow("9 million characters of text") << "作业.docx" << "text";
    QTest::newRow("Office lock file") << "~$作业.docx" << "lock";
}

// Every case ends in the same assertions: one message for the file, both points Cannot with 0 got,
// and a reference comparison that reports the same line.
void TestOfficeCheck::unreadableFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, how);
    const QString path = m_work.filePath(name);
    // Half of a real document, so the zip data stops partway.
    if (how == QLatin1String("truncated")) {
        const QByteArray whole = ReadBytes(Doc(QStringLiteral("word-right.docx")));
        WriteBytes(path, whole.left(whole.size() / 2));
    } else if (how == QLatin1String("bomb")) {
        // A second entry with the document's name holds 100 MiB of spaces; the size check proves
        // it compresses to under 1 MiB, so only the expanded size can trigger refusal.
        auto parts = WordStyledParts();
        parts.append({QStringLiteral("word/document.xml"), QByteArray(100 * 1024 * 1024, ' ')});
        QVERIFY(MakeZip(path, parts));
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    } else if (how == QLatin1String("entity")) {
        auto parts = WordStyledParts();
        // The document declares internal entities that expand into one another inside the text.
        parts[3].second = R"(<?xml version="1.0"?><!DOCTYPE d [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;">]><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>&b;</w:t></w:r></w:p></w:body></w:document>)";
        QVERIFY(MakeZip(path, parts));
    } else if (how == QLatin1String("attributes") || how == QLatin1String("deep") || how == QLatin1String("paragraphs")
               || how == QLatin1String("text")) {
        // These cases keep a normal title paragraph first and append the oversized body, so the
        // refusal comes from size alone and not from a missing paragraph.
        QByteArray body;
        if (how == QLatin1String("attributes")) {
            QByteArray attrs;
            // 50 000 distinct attributes on one paragraph element.
            for (int i = 0; i < 50000; ++i)
                attrs += " a" + QByteArray::number(i) + "=\"1\"";
            body = "<w:p" + attrs + "/>";
        } else if (how == QLatin1String("deep")) {
            // 300 nested sdt elements.
            body = QByteArray("<w:sdt>").repeated(300) + QByteArray("</w:sdt>").repeated(300);
        } else if (how == QLatin1String("paragraphs")) {
            body = QByteArray("<w:p/>").repeated(150000);
        } else {
            // 9 000 000 repetitions of a three-byte UTF-8 character, about 27 MB of text in one
            // run.
            body = "<w:p><w:r><w:t>" + QByteArray("计").repeated(9000000) + "</w:t></w:r></w:p>";
        }
        auto parts = WordStyledParts();
        parts[3].second = R"(<?xml version="1.0"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body><w:p><w:r><w:t>计算机发展简史</w:t></w:r></w:p>)"
            + body + "</w:body></w:document>";
        QVERIFY(MakeZip(path, parts));
    } else if (how == QLatin1String("styles")) {
        // The document is fine; a part it only borrows formatting from is not.
        auto parts = WordStyledParts();
        // The styles part, replaced by index, is the only oversized part in this case.
        parts[4].second = R"(<?xml version="1.0"?><w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
            + QByteArray("<w:latentStyles/>").repeated(600000) + "</w:styles>";
        QVERIFY(MakeZip(path, parts));
    } else if (how == QLatin1String("cells")) {
        // 30 000 rows of 10 empty cells gives 300 000 cells; parts[4] is the worksheet in the
        // Excel part list.
        auto parts = ExcelSharedParts();
        QByteArray rows;
        for (int r = 1; r <= 30000; ++r) {
            const QByteArray n = QByteArray::number(r);
            rows += "<row r=\"" + n + "\">";
            for (const char* col : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
                rows += QByteArray("<c r=\"") + col + n + "\"/>";
            rows += "</row>";
        }
        parts[4].second = R"(<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" + rows
            + "</sheetData></worksheet>";
        QVERIFY(MakeZip(path, parts));
    } else if (how == QLatin1String("encrypted")) {
        // The third MakeZip argument is used for the encrypted-entry row.
        QVERIFY(MakeZip(path, WordStyledParts(), "secret"));
    } else if (how == QLatin1String("cfb")) {
        // The hex header followed by 4096 zero bytes is what the encrypted Office file row uses.
        WriteBytes(path, QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(4096, '\0'));
    } else if (how == QLatin1String("text") || how == QLatin1String("lock")) {
        // Plain text for both the not-a-zip row and the lock-file rows.
        WriteBytes(path, "not a document");
    }
    // Points of 4 and 6 add to 10 while the score is 20, so refusal must still give 0 of 20.
    const QList<CheckPoint> points{Point(name, QStringLiteral("word.align"), QStringLiteral("计算机发展简史"), QStringLiteral("居中"), 4),
                                   Point(name, QStringLiteral("word.page.size"), QString(), QStringLiteral("A4"), 6)};
    const CheckReport report = CheckFolder(points, m_work.path(), 20);
    // One message for the unreadable file, not one per point.
    QCOMPARE(report.messages, QStringList{QStringLiteral("%1：文件无法读取，请先保存并关闭文档").arg(name)});
    QCOMPARE(report.results.size(), 2);
    for (const CheckResult& r : report.results) {
        QCOMPARE(r.verdict, Verdict::Cannot);
        QCOMPARE(r.found, QStringLiteral("无法检查"));
        QCOMPARE(r.got, 0.0);
    }
    QCOMPARE(report.got, 0.0);
    QCOMPARE(report.score, 20.0);
    // CompareWithReference reports the same refusal using only the candidate's file name.
    QCOMPARE(CompareWithReference(Doc(QStringLiteral("word-right.docx")), path),
             QStringList{QStringLiteral("%1：文件无法读取，请先保存并关闭文档").arg(QFileInfo(path).fileName())});
}

void TestOfficeCheck::lockFileBesideDocument_data()
{
    // lock is the lock file to write beside the document (empty for none), and open is whether the
    // document should be reported as still open.
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("open");
    QTest::newRow("none") << "" << false;
    QTest::newRow("LibreOffice or WPS") << ".~lock.计算机发展简史.docx#" << true;
    QTest::newRow("Microsoft Office") << "~$计算机发展简史.docx" << true;
    // A lock name with the first characters of the document name dropped still belongs to it; a
    // lock for another document does not.
    QTest::newRow("Word, a long name shortened") << "~$机发展简史.docx" << true;
    QTest::newRow("another document's lock") << "~$销售统计.xlsx" << false;
}

void TestOfficeCheck::lockFileBesideDocument()
{
    // The saved document is checked; a lock file beside it says the candidate
    // may not have saved the last change, on one line above the rows.
    QFETCH(QString, lock);
    QFETCH(bool, open);
    // The document keeps its real name so lock names can be matched against it.
    const QString name = QStringLiteral("计算机发展简史.docx");
    QFile::copy(Doc(QStringLiteral("word-right.docx")), m_work.filePath(name));
    // An empty lock column writes nothing.
    if (!lock.isEmpty())
        WriteBytes(m_work.filePath(lock), ",someone,host,01.01.2026 10:00,file:///x;");
    // The point names the file with a folder prefix while the folder holds only the bare name, and
    // the check still finds it.
    const CheckReport report = CheckFolder({Point(QStringLiteral("office/word01/") + name, QStringLiteral("word.align"),
                                                  QStringLiteral("计算机发展简史"), QStringLiteral("居中"), 5)},
                                           m_work.path(), 5);
    // The open warning is a message only: the verdict and points below are unchanged by it.
    QCOMPARE(report.messages, open ? QStringList{QStringLiteral("计算机发展简史.docx 仍在 Office 中打开，检查的是最后一次保存的内容；请先保存。")}
                                   : QStringList{});
    QCOMPARE(OpenInOfficeSuite(m_work.filePath(name)), open);
    QCOMPARE(report.results.first().verdict, Verdict::Pass);
    QCOMPARE(report.got, 5.0);
    QCOMPARE(PointsText(report.results.first()), QStringLiteral("5/5分"));
    // Left as the material was while still open: the open line comes first,
    // as the likely reason.
    bool answered = true;
    // Material and candidate folders are the same, so the document counts as untouched.
    const CheckReport untouched = CheckAnswer({Point(QStringLiteral("office/word01/") + name, QStringLiteral("word.align"),
                                                     QStringLiteral("计算机发展简史"), QStringLiteral("居中"), 5)},
                                              {QStringLiteral("office/word01/") + name}, m_work.path(), m_work.path(), 5, &answered);
    QVERIFY(!answered);
    // When the document is also open, the open line comes before the untouched line.
    const QStringList expectedLines = open ? QStringList{report.messages.first(), UntouchedMessage()} : QStringList{UntouchedMessage()};
    QCOMPARE(untouched.messages, expectedLines);
    QCOMPARE(PointsText(untouched.results.first()), QStringLiteral("0/5分"));
}

// Points of 2, 3 and 5 add to 10 against a score of 20, so each is doubled: the failed size is
// worth 4 and gets 0, the passing font gets 3 × 2 = 6.
void TestOfficeCheck::pointsScaledToScore()
{
    QFile::copy(Doc(QStringLiteral("word-size.docx")), m_work.filePath(QStringLiteral("a.docx")));
    const QList<CheckPoint> points{Point(QStringLiteral("a.docx"), QStringLiteral("word.font.size"), QStringLiteral("计算机"), QStringLiteral("二号"), 2),
                                   Point(QStringLiteral("a.docx"), QStringLiteral("word.font.eastasia"), QStringLiteral("计算机"), QStringLiteral("黑体"), 3),
                                   Point(QStringLiteral("a.docx"), QStringLiteral("word.no.such.kind"), QString(), QString(), 5)};
    const CheckReport report = CheckFolder(points, m_work.path(), 20);
    QCOMPARE(report.results.at(0).worth, 4.0);
    QCOMPARE(report.results.at(0).got, 0.0);
    QCOMPARE(report.results.at(1).got, 6.0);
    // An unknown kind gives Cannot but still counts toward the total, so the score stays 20 and
    // got is 6.
    QCOMPARE(report.results.at(2).verdict, Verdict::Cannot);
    QCOMPARE(report.results.at(2).found, QStringLiteral("不支持的检查项"));
    QCOMPARE(report.got, 6.0);
    QCOMPARE(report.score, 20.0);
    // Points that already add up are kept.
    QCOMPARE(CheckFolder(points, m_work.path(), 10).got, 3.0);
}

// Every listed kind must be among KindNames, and removeDuplicates returning 0 shows no name
// appears twice.
void TestOfficeCheck::kindTableIsComplete()
{
    QStringList kinds = KindNames();
    for (const char* k : {"word.font.eastasia", "word.font.size", "word.indent.firstline", "word.linespacing", "word.page.size",
                          "word.columns", "word.header", "word.pagenumber", "word.table", "word.table.align", "word.table.shading", "word.dropcap", "word.picture",
                          "excel.formula", "excel.value", "excel.numfmt", "excel.merged", "excel.sorted", "excel.autofilter",
                          "excel.condformat", "excel.chart.type", "ppt.count", "ppt.layout", "ppt.transition",
                          "ppt.title.font", "ppt.picture", "ppt.hyperlink", "ppt.slidenumber", "ppt.background"})
        QVERIFY2(kinds.contains(QString::fromLatin1(k)), k);
    QCOMPARE(kinds.removeDuplicates(), 0);
}

void TestOfficeCheck::referenceComparison_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QStringList>("lines");
    // Identical files give a single line saying they agree.
    QTest::newRow("same") << "word-right.docx" << "word-right.docx" << QStringList{"与参考答案一致"};
    // The inserted paragraph shifts nothing: the three body paragraphs are
    // found by their text and only their real difference is listed.
    QTest::newRow("inserted paragraph") << "word-right.docx" << "word-inserted.docx"
                                        << QStringList{"第3段：首行缩进 0 字符，参考答案 2 字符", "第4段：首行缩进 0 字符，参考答案 2 字符",
                                                       "第5段：首行缩进 0 字符，参考答案 2 字符"};
    // Excel differences name the sheet and cell, with the found and the reference's value.
    QTest::newRow("typed value") << "excel-right.xlsx" << "excel-typed.xlsx" << QStringList{"销售统计!B6：公式 无，参考答案 =SUM(B2:B5)"};
    QTest::newRow("chart type") << "excel-right.xlsx" << "excel-line.xlsx" << QStringList{"工作表“销售统计”：图表类型 折线图，参考答案 柱形图"};
    QTest::newRow("transition") << "ppt-right.pptx" << "ppt-notransition.pptx" << QStringList{"第2张幻灯片：切换效果 无，参考答案 推进"};
    QTest::newRow("characters formatted apart") << "word-right.docx" << "word-parts.docx"
                                                << QStringList{"第1段“发展”：中文字体 楷体，参考答案 黑体", "第2段“学诞生。”：字号 五号，参考答案 小四"};
    // When a title has runs in two sizes, both are listed, separated by /.
    QTest::newRow("title in two sizes") << "ppt-right.pptx" << "ppt-parts.pptx"
                                        << QStringList{"第1张幻灯片：标题字号 40磅/36磅，参考答案 40磅"};
    // Files of different types give one line naming the candidate file.
    QTest::newRow("different kinds") << "ppt-right.pptx" << "word-right.docx" << QStringList{"word-right.docx：文件类型与参考答案不同"};
}

void TestOfficeCheck::referenceComparison()
{
    QFETCH(QString, reference);
    QFETCH(QString, candidate);
    QFETCH(QStringList, lines);
    QCOMPARE(CompareWithReference(Doc(reference), Doc(candidate)), lines);
}

// Material, candidate and reference folders each hold the same file name so they can be compared
// pair by pair.
void TestOfficeCheck::foldersComparedAndChanged()
{
    const QString material = m_work.filePath(QStringLiteral("material"));
    const QString user = m_work.filePath(QStringLiteral("user"));
    const QString reference = m_work.filePath(QStringLiteral("reference"));
    for (const QString& d : {material, user, reference})
        QDir().mkpath(d);
    const QString name = QStringLiteral("演示.pptx");
    QFile::copy(Doc(QStringLiteral("ppt-material.pptx")), material + QLatin1Char('/') + name);
    // The candidate starts as an exact copy of the material.
    QFile::copy(Doc(QStringLiteral("ppt-material.pptx")), user + QLatin1Char('/') + name);
    QFile::copy(Doc(QStringLiteral("ppt-right.pptx")), reference + QLatin1Char('/') + name);
    const QStringList files{QStringLiteral("office/ppt01/") + name};
    // A lock file in the candidate folder alone does not count as a change.
    WriteBytes(user + QStringLiteral("/.~lock.演示.pptx#"), "lock");
    QVERIFY(!CandidateChanged(files, material, user));
    QFile::remove(user + QLatin1Char('/') + name);
    // A different document under the same name counts as changed, and the folder comparison
    // prefixes each difference with the file name.
    QFile::copy(Doc(QStringLiteral("ppt-notransition.pptx")), user + QLatin1Char('/') + name);
    QVERIFY(CandidateChanged(files, material, user));
    QCOMPARE(CompareFolders(files, reference, user),
             QStringList{QStringLiteral("演示.pptx：第2张幻灯片：切换效果 无，参考答案 推进")});
    // A deleted file also counts as changed and is reported as unreadable.
    QFile::remove(user + QLatin1Char('/') + name);
    QVERIFY(CandidateChanged(files, material, user));
    QCOMPARE(CompareFolders(files, reference, user), QStringList{UnreadableMessage(name)});
}

void TestOfficeCheck::demoQuestions_data()
{
    // Question ids in the demo seed, each paired with its demo folder.
    QTest::addColumn<int>("questionId");
    QTest::addColumn<QString>("folder");
    QTest::newRow("Word") << 2001 << "word01";
    QTest::newRow("Excel") << 2002 << "excel01";
    QTest::newRow("PowerPoint") << 2003 << "ppt01";
}

void TestOfficeCheck::demoQuestions()
{
    QFETCH(int, questionId);
    QFETCH(QString, folder);
    // A fresh bank is created from the demo seed for each row.
    const QString bank = m_work.filePath(QStringLiteral("demo.db"));
    QString error;
    QVERIFY2(Bank::Create(bank, {QStringLiteral(DEMO_SEED)}, &error), qPrintable(error));
    QList<CheckPoint> points;
    {
        // The bank connection lives only in this block, so dm is destroyed once the points are
        // loaded.
        TDm dm(nullptr, TDbConnection::Embedded(bank));
        QVERIFY2(dm.Connect(&error), qPrintable(error));
        QVERIFY2(LoadPoints(dm, questionId, &points, &error), qPrintable(error));
    }
    // Demo questions must have at least five points adding up to 20.
    QVERIFY(points.size() >= 5);
    double sum = 0;
    for (const CheckPoint& p : points)
        sum += p.points;
    QCOMPARE(sum, 20.0);
    const QString dir = QStringLiteral(DEMO_OFFICE "/") + folder;
    // The answer folder must pass every point; a failure prints the point caption and what was
    // found.
    const CheckReport right = CheckFolder(points, dir + QStringLiteral("/answer"), 20);
    for (const CheckResult& r : right.results)
        QVERIFY2(r.verdict == Verdict::Pass, qPrintable(r.caption + QLatin1Char(' ') + r.found));
    QCOMPARE(right.got, 20.0);
    // The untouched material must score under 20 without any messages.
    const CheckReport material = CheckFolder(points, dir, 20);
    QVERIFY(material.messages.isEmpty());
    QVERIFY(material.got < 20.0);
    // As an answer: the material left as it was earns nothing, even where it
    // passes points already (the PowerPoint material has its two slides); the
    // reference work is an answer and earns everything.
    const QStringList files = QDir(dir).entryList(QDir::Files);
    bool answered = true;
    // The candidate folder is the material folder, so nothing has changed.
    const CheckReport untouched = CheckAnswer(points, files, dir, dir, 20, &answered);
    QVERIFY(!answered);
    QCOMPARE(untouched.got, 0.0);
    QCOMPARE(untouched.messages, QStringList{UntouchedMessage()});
    // Verdicts are still reported as for the material, but none of them earns points.
    for (int i = 0; i < untouched.results.size(); ++i) {
        QCOMPARE(untouched.results.at(i).verdict, material.results.at(i).verdict);
        QCOMPARE(untouched.results.at(i).got, 0.0);
    }
    // The PowerPoint material already passes some points, which shows the zero above comes from
    // the untouched rule.
    if (folder == QLatin1String("ppt01"))
        QVERIFY(material.got > 0);
    // The answer folder against the material counts as answered and earns the full 20.
    const CheckReport done = CheckAnswer(points, files, dir, dir + QStringLiteral("/answer"), 20, &answered);
    QVERIFY(answered);
    QCOMPARE(done.got, 20.0);
    QVERIFY(done.messages.isEmpty());
}

void TestOfficeCheck::upgradeKeepsRows()
{
    // A bank of the first schema version with rows in it gets the check table
    // in place when it is opened.
    const QString bank = m_work.filePath(QStringLiteral("old.db"));
    {
        // A named connection keeps this setup apart from any default connection that TDm may use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(bank);
        QVERIFY(db.open());
        // The schema script is split and run one statement at a time, because QSqlQuery::exec on
        // SQLite executes only the first statement of a string.
        for (const QString& s : Bank::SplitScript(QString::fromUtf8(ReadBytes(QStringLiteral(DEMO_SCHEMA))))) {
            QSqlQuery q(db);
            QVERIFY2(q.exec(s), qPrintable(s));
        }
        QSqlQuery q(db);
        // One question row exists before the upgrade, and its survival is checked at the end.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID, F_QUESTION_TYPE_ID, F_SCORE) VALUES (7, 4, 20)")));
        db.close();
    }
    // Removal comes after the block, when no QSqlDatabase object for the connection is left alive.
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    TDm dm(nullptr, TDbConnection::Embedded(bank));
    QString error;
    QVERIFY2(dm.Connect(&error), qPrintable(error));
    TQuery q;
    // Inserting into the check table proves Connect created it on the old bank.
    QVERIFY2(dm.ExecQuery(q, QStringLiteral("INSERT INTO T_QUESTION_CHECK (F_QUESTION_ID, F_CHECK_ORDER, F_FILE_NAME, F_CHECK_KIND, F_POINTS) VALUES (7, 1, 'a.docx', 'word.align', 20)"), &error),
             qPrintable(error));
    QList<CheckPoint> points;
    QVERIFY(LoadPoints(dm, 7, &points, &error));
    QCOMPARE(points.size(), 1);
    // The question row written before the upgrade is still there.
    QVERIFY(dm.OpenQuery(q, QStringLiteral("SELECT F_SCORE FROM T_QUESTION WHERE F_QUESTION_ID=7"), &error));
    QCOMPARE(q.RecordCount(), 1);
}

// QTEST_MAIN supplies main() and runs every private slot in order; the moc include is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestOfficeCheck)
#include "tst_officecheck.moc"
