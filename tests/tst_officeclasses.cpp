// The Office checker on small documents in the form Microsoft Office writes
// them (theme fonts, runs split by w:proofErr and bookmarks, table styles
// switched by w:tblLook, shared formulas, chart sheets, transitions of
// PowerPoint 2013 inside mc:AlternateContent, title sizes from the master's
// p:titleStyle), each class of work judged right and wrong.

#include "ZipFixture.h"
#include "officecheck/OfficeCheck.h"
#include "officecheck/OfficeUnits.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

using namespace OfficeCheck;

// Registers Verdict with Qt's meta-type system so that QTest::addColumn<Verdict> and
// QFETCH(Verdict, ...) can store and read it in a data row.
Q_DECLARE_METATYPE(OfficeCheck::Verdict)

namespace {

// Declares the w: prefix. It is spliced into both the document root and the styles root, so the w:
// elements in each part resolve to the same namespace.
const QByteArray WNs = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";

// Builds one w:r. When rPr is empty, no w:rPr is written, so the run takes all its formatting from
// the paragraph style, table style and document defaults. Example: Run("A", "<w:b/>") gives
// <w:r><w:rPr><w:b/></w:rPr><w:t xml:space="preserve">A</w:t></w:r>.
QByteArray Run(const QByteArray& text, const QByteArray& rPr = {})
{
    return "<w:r>" + (rPr.isEmpty() ? QByteArray() : "<w:rPr>" + rPr + "</w:rPr>") + "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// Sets only the east Asian font, with the eastAsia hint. The ASCII and hAnsi fonts of such a run
// still come from the theme through docDefaults.
QByteArray Ea(const char* font) { return QByteArray(R"(<w:rFonts w:hint="eastAsia" w:eastAsia=")") + font + R"("/>)"; }
// WordprocessingML sizes are in half-points, and both the normal and the complex-script size are
// written. Sz(24) is 12 pt, Sz(21) is 10.5 pt and Sz(44) is 22 pt.
QByteArray Sz(int half) { return "<w:sz w:val=\"" + QByteArray::number(half) + "\"/><w:szCs w:val=\"" + QByteArray::number(half) + "\"/>"; }

// A Word document as Word writes it. right: every run formatted alike;
// otherwise the title's middle run is 楷体 and the body's last run 五号.
TZipEntries WordParts(bool right)
{
    // The title's run format is east Asian font, bold and 22 pt. The wrong variant rebuilds the
    // middle run with the same bold and size but another font, so only the font check on the title
    // can fail. That is why the row "bold on every run" passes on word-wrong.docx.
    const QByteArray heiti = Ea("黑体") + "<w:b/>" + Sz(44);
    // Paragraphs are appended in a fixed order, and the expected messages count them: the title is
    // 第1段 and the body is 第2段. Each table cell paragraph and the empty paragraph after a table
    // also count, which puts the second table's header at 第10段.
    QByteArray body;
    // The title: runs split by a proofing mark and a bookmark, one format.
    body += R"(<w:p><w:pPr><w:jc w:val="center"/></w:pPr>)" + Run("计算机", heiti) + R"(<w:proofErr w:type="spellStart"/>)"
        + R"(<w:bookmarkStart w:id="0" w:name="_GoBack"/>)" + Run("发展", right ? heiti : Ea("楷体") + "<w:b/>" + Sz(44))
        + R"(<w:bookmarkEnd w:id="0"/><w:proofErr w:type="spellEnd"/>)" + Run("简史", heiti) + "</w:p>";
    // Both body runs carry an explicit size. In the wrong variant the last run has 21 half-points
    // (10.5 pt), and the test expects it to be reported as 五号, or as 10.5磅 when the question is
    // asked in points.
    body += R"(<w:p><w:pPr><w:pStyle w:val="Body"/></w:pPr>)" + Run("1946年，第一台电子计算机", Sz(24))
        + Run("在美国诞生。", right ? Sz(24) : Sz(21)) + "</w:p>";
    // A centred heading in a style that takes the inherited indent away the
    // way LibreOffice writes it.
    body += R"(<w:p><w:pPr><w:pStyle w:val="Centered"/></w:pPr>)" + Run("居中的小标题") + "</w:p>";
    // This paragraph has no run or paragraph formatting of its own. Its first-line indent of 2
    // characters (firstLineChars 200, in hundredths of a character) can only come from the Body
    // style. The broken variant replaces that attribute in styles.xml.
    body += R"(<w:p><w:pPr><w:pStyle w:val="Body"/></w:pPr>)" + Run("缩进两字符的正文") + "</w:p>";
    // Two tables of one style: header formatting switched on, and off.
    auto table = [](const QByteArray& look, const QByteArray& head) -> QByteArray {
        // Each table has two 3000-twip columns and two rows. head.right(1) takes the last byte of
        // the header text ('A' or 'B'), so every cell text is unique across the two tables, for
        // example 主机A or 12B. The lower right cell alone picks the Body paragraph style, so it
        // tests a paragraph style set in a cell against the table style.
        return R"(<w:tbl><w:tblPr><w:tblStyle w:val="GridTable4"/><w:tblW w:w="0" w:type="auto"/>)" + look
            + R"(</w:tblPr><w:tblGrid><w:gridCol w:w="3000"/><w:gridCol w:w="3000"/></w:tblGrid>)"
              R"(<w:tr><w:tc><w:p>)" + Run(head) + R"(</w:p></w:tc><w:tc><w:p>)" + Run("数量" + head.right(1)) + R"(</w:p></w:tc></w:tr>)"
              R"(<w:tr><w:tc><w:p>)" + Run("主机" + head.right(1)) + R"(</w:p></w:tc><w:tc><w:p><w:pPr><w:pStyle w:val="Body"/></w:pPr>)" + Run("12" + head.right(1)) + R"(</w:p></w:tc></w:tr>)"
              R"(</w:tbl><w:p/>)";
    };
    // firstRow and firstColumn are on and noHBand is 0. The firstRow, firstCol and band1Horz parts
    // of GridTable4 therefore apply, and the tests expect 设备A bold, centred, white and shaded
    // 4472C4, 主机A bold, and the second-row cell shaded D9E2F3.
    body += table(R"(<w:tblLook w:val="04A0" w:firstRow="1" w:lastRow="0" w:firstColumn="1" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)", "设备A");
    // All conditional parts are switched off, so the header 设备B keeps only the unconditional table
    // style. The tests expect 不加粗, and justified alignment inherited from the Normal style.
    body += table(R"(<w:tblLook w:val="0400" w:firstRow="0" w:lastRow="0" w:firstColumn="0" w:lastColumn="0" w:noHBand="0" w:noVBand="1"/>)", "设备B");
    // Content for later versions with a fallback for the others: the reader
    // takes the Choice it understands (w14 it does not), else the Fallback.
    body += R"(<w:p><mc:AlternateContent><mc:Choice Requires="w14">)" + Run("新版的文字") + R"(</mc:Choice><mc:Fallback>)" + Run("旧版的文字")
        + R"(</mc:Fallback></mc:AlternateContent></w:p>)";
    // The wp prefix is declared on the document root with a namespace the reader knows, so this
    // Choice is taken. Its Sz(28), 14 pt, is expected to read as 四号, and the Fallback text must
    // not appear in the document text at all.
    body += R"(<w:p><mc:AlternateContent><mc:Choice Requires="wp">)" + Run("认得的选择", Sz(28)) + R"(</mc:Choice><mc:Fallback>)" + Run("不该读的替代")
        + R"(</mc:Fallback></mc:AlternateContent></w:p>)";
    // The root declares mc, w14 and wp and marks w14 as ignorable. The section is an A4 page in
    // twips (11906 by 16838), with 1440-twip (1 inch) top and bottom margins and 1800-twip side
    // margins.
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document )" + WNs
        + R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml")"
          R"( xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" mc:Ignorable="w14"><w:body>)"
        + body + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1800" w:bottom="1440" w:left="1800"/></w:sectPr></w:body></w:document>)";
    // Inheritance chain under test: docDefaults set theme fonts and 21 half-points. Normal ("a")
    // justifies. Body adds a 2-character first line and 24 half-points. Centered, based on Body,
    // adds w:hanging="0", and the test expects this to cancel the inherited first line, giving 0
    // 字符. GridTable4 sets 18 half-points (9 pt, 小五) and defines firstRow, firstCol and band1Horz
    // overrides.
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:styles )" + WNs + R"(>)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia" w:hAnsiTheme="minorHAnsi"/><w:kern w:val="2"/><w:sz w:val="21"/></w:rPr></w:rPrDefault>)"
        R"(<w:pPrDefault/></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:name w:val="Normal"/><w:pPr><w:widowControl w:val="0"/><w:jc w:val="both"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Body"><w:name w:val="Body Text"/><w:basedOn w:val="a"/><w:pPr><w:ind w:firstLineChars="200" w:firstLine="480"/></w:pPr><w:rPr><w:sz w:val="24"/></w:rPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Centered"><w:name w:val="Heading Centered"/><w:basedOn w:val="Body"/><w:pPr><w:ind w:hanging="0"/><w:jc w:val="center"/></w:pPr></w:style>)"
        R"(<w:style w:type="table" w:default="1" w:styleId="a1"><w:name w:val="Normal Table"/><w:tblPr><w:tblInd w:w="0" w:type="dxa"/></w:tblPr></w:style>)"
        R"(<w:style w:type="table" w:styleId="GridTable4"><w:name w:val="Grid Table 4 Accent 1"/><w:basedOn w:val="a1"/><w:tblPr><w:tblStyleRowBandSize w:val="1"/><w:tblStyleColBandSize w:val="1"/></w:tblPr><w:rPr><w:sz w:val="18"/></w:rPr>)"
        R"(<w:tblStylePr w:type="firstRow"><w:pPr><w:jc w:val="center"/></w:pPr><w:rPr><w:b/><w:bCs/><w:color w:val="FFFFFF" w:themeColor="background1"/></w:rPr><w:tblPr/><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="4472C4" w:themeFill="accent1"/></w:tcPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="firstCol"><w:rPr><w:b/><w:bCs/></w:rPr></w:tblStylePr>)"
        R"(<w:tblStylePr w:type="band1Horz"><w:tcPr><w:shd w:val="clear" w:color="auto" w:fill="D9E2F3" w:themeFill="accent1" w:themeFillTint="33"/></w:tcPr></w:tblStylePr></w:style>)"
        R"(</w:styles>)";
    // The theme supplies the names that the asciiTheme and eastAsiaTheme references in docDefaults
    // point to. Each font set gives its typeface both in the latin entry and in a script="Hans"
    // font entry.
    const QByteArray theme = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office 主题"><a:themeElements><a:fontScheme name="Office">)"
        R"(<a:majorFont><a:latin typeface="等线 Light"/><a:ea typeface=""/><a:font script="Hans" typeface="等线 Light"/></a:majorFont>)"
        R"(<a:minorFont><a:latin typeface="等线"/><a:ea typeface=""/><a:font script="Hans" typeface="等线"/></a:minorFont>)"
        R"(</a:fontScheme></a:themeElements></a:theme>)";
    // The position of each entry matters: PartsFor edits parts[3] (word/document.xml) and parts[4]
    // (word/styles.xml) by index in the broken variant. The document relationships name the styles
    // and theme parts by relative target.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("word/document.xml")},
            {QStringLiteral("word/_rels/document.xml.rels"), PartRels({{"rId1", "styles.xml"}, {"rId2", "theme/theme1.xml"}})},
            {QStringLiteral("word/document.xml"), document},
            {QStringLiteral("word/styles.xml"), styles},
            {QStringLiteral("word/theme/theme1.xml"), theme}};
}

// Declares the a:, r: and p: prefixes. It is shared by every presentation part built below so that
// their prefixes resolve alike.
const QByteArray PNs = R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main")";

// A presentation as PowerPoint 2016 writes it: the master's title style sizes
// the titles, slide 2's transition is a PowerPoint 2013 preset with a fade
// for older readers. variant "right": slide 1's title 40 pt 黑体 in two runs;
// "mixed": its second run 36 pt 楷体; "small": all 28 pt, on a layout of
// another name; "morph": slide 2 carries a transition of a later version.
TZipEntries SlideParts(const QString& variant)
{
    // Slide roots also declare mc and p14, because the transitions written in the Choice branches
    // carry a p14:dur attribute.
    const QByteArray mc = R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:p14="http://schemas.microsoft.com/office/powerpoint/2010/main")";
    // The title is recognised by its p:ph type="title" placeholder. spPr is empty, and all the
    // runs sit in one a:p, so a multi-run title is one paragraph.
    auto titleShape = [](const QByteArray& runs) -> QByteArray {
        return R"(<p:sp><p:nvSpPr><p:cNvPr id="2" name="标题 1"/><p:cNvSpPr><a:spLocks noGrp="1"/></p:cNvSpPr><p:nvPr><p:ph type="title"/></p:nvPr></p:nvSpPr><p:spPr/>)"
               R"(<p:txBody><a:bodyPr/><a:lstStyle/><a:p>)" + runs + R"(</a:p></p:txBody></p:sp>)";
    };
    // DrawingML sizes are in hundredths of a point, so 4000 is 40 pt. sz 0 drops the attribute,
    // and a null font drops both latin and ea, leaving size and font to be inherited from the
    // master's title style.
    auto run = [](const QByteArray& text, int sz, const char* font) -> QByteArray {
        return "<a:r><a:rPr lang=\"zh-CN\" altLang=\"en-US\"" + (sz ? " sz=\"" + QByteArray::number(sz) + "\"" : QByteArray())
            + " dirty=\"0\">" + (font ? QByteArray("<a:latin typeface=\"") + font + "\"/><a:ea typeface=\"" + font + "\"/>" : QByteArray())
            + "</a:rPr><a:t>" + text + "</a:t></a:r>";
    };
    // right and morph give both runs 40 pt 黑体. mixed makes the second run 36 pt 楷体, and small
    // makes both 28 pt 黑体. The expected messages name the differing run as 第2部分文字 with its text.
    QByteArray first;
    if (variant == QLatin1String("mixed"))
        first = run("信息技术", 4000, "黑体") + run("基础", 3600, "楷体");
    else if (variant == QLatin1String("small"))
        first = run("信息技术", 2800, "黑体") + run("基础", 2800, "黑体");
    else
        first = run("信息技术", 4000, "黑体") + run("基础", 4000, "黑体");
    // Slide 2's title states neither size nor font. The tests expect 44磅 from the master's lvl1pPr
    // sz="4400", and 等线 Light from the +mj theme references resolved through the theme's major
    // font.
    const QByteArray second = run("计算机的组成", 0, nullptr);
    // The Choice requires p15 and holds the curtains preset, while the Fallback holds a plain
    // fade. The tests expect the Choice to be understood, reported as 窗帘, so asking for 淡出 fails.
    const QByteArray p15 = R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice xmlns:p15="http://schemas.microsoft.com/office/powerpoint/2012/main" Requires="p15">)"
        R"(<p:transition spd="slow" p14:dur="2000"><p15:prstTrans prst="curtains"/></p:transition></mc:Choice>)"
        R"(<mc:Fallback><p:transition spd="slow"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>)";
    // The Choice requires p159, which the tests expect the reader not to understand. The
    // Fallback's fade is read instead and reported as 淡出, both in checks and in the comparison
    // with ppt-right.pptx.
    const QByteArray morph = R"(<mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice xmlns:p159="http://schemas.microsoft.com/office/powerpoint/2015/09/main" Requires="p159">)"
        R"(<p:transition spd="slow" p14:dur="2000"><p159:morph option="byObject"/></p:transition></mc:Choice>)"
        R"(<mc:Fallback><p:transition spd="slow"><p:fade/></p:transition></mc:Fallback></mc:AlternateContent>)";
    // extra is placed after p:clrMapOvr because the slide schema puts the transition after
    // clrMapOvr. Slide 1 gets nothing there, so checking its transition reports 无.
    auto slide = [&](const QByteArray& shapes, const QByteArray& extra) -> QByteArray {
        return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sld )" + PNs + mc + R"(><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/>)"
            + shapes + R"(</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>)" + extra + "</p:sld>";
    };
    // Only the small variant gets the obj layout named Title and Content. The comparison row
    // "PowerPoint, title sizes" expects this layout difference to produce no line of its own.
    const bool blank = variant != QLatin1String("small");
    const QByteArray layout = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldLayout )" + PNs + (blank ? QByteArray(R"( type="title"><p:cSld name="标题幻灯片">)") : QByteArray(R"( type="obj"><p:cSld name="Title and Content">)"))
        + R"(<p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld></p:sldLayout>)";
    // The master's lvl1 title defaults are the only source of size and font for a run that states
    // neither: 44 pt, and the +mj-lt, +mj-ea and +mj-cs theme references.
    const QByteArray master = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><p:sldMaster )" + PNs + R"(><p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr/></p:spTree></p:cSld>)"
        R"(<p:txStyles><p:titleStyle><a:lvl1pPr algn="l"><a:defRPr sz="4400" kern="1200"><a:latin typeface="+mj-lt"/><a:ea typeface="+mj-ea"/><a:cs typeface="+mj-cs"/></a:defRPr></a:lvl1pPr></p:titleStyle></p:txStyles></p:sldMaster>)";
    // The major latin typeface is the name the title font check on slide 2 expects, reached
    // through the master's +mj-lt and +mj-ea references.
    const QByteArray theme = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office 主题"><a:themeElements><a:fontScheme name="Office">)"
        R"(<a:majorFont><a:latin typeface="等线 Light"/><a:ea typeface=""/><a:font script="Hans" typeface="等线 Light"/></a:majorFont><a:minorFont><a:latin typeface="等线"/><a:ea typeface=""/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
    // Both slides share one relationships part, so both use slideLayout1, which in turn points at
    // the one master.
    const QByteArray layoutRels = PartRels({{"rId1", "../slideLayouts/slideLayout1.xml"}});
    // The order of p:sldId in presentation.xml is what numbers the slides. rId2 resolves to
    // slide1.xml and becomes target "1", and rId3 resolves to slide2.xml and becomes target "2".
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("ppt/presentation.xml")},
            {QStringLiteral("ppt/_rels/presentation.xml.rels"), PartRels({{"rId2", "slides/slide1.xml"}, {"rId3", "slides/slide2.xml"}, {"rId4", "slideMasters/slideMaster1.xml"}, {"rId9", "theme/theme1.xml"}})},
            {QStringLiteral("ppt/presentation.xml"), R"(<?xml version="1.0" encoding="UTF-8"?><p:presentation )" + PNs + R"(><p:sldIdLst><p:sldId id="256" r:id="rId2"/><p:sldId id="257" r:id="rId3"/></p:sldIdLst></p:presentation>)"},
            {QStringLiteral("ppt/slides/slide1.xml"), slide(titleShape(first), {})},
            {QStringLiteral("ppt/slides/slide2.xml"), slide(titleShape(second), variant == QLatin1String("morph") ? morph : p15)},
            {QStringLiteral("ppt/slides/_rels/slide1.xml.rels"), layoutRels},
            {QStringLiteral("ppt/slides/_rels/slide2.xml.rels"), layoutRels},
            {QStringLiteral("ppt/slideLayouts/slideLayout1.xml"), layout},
            {QStringLiteral("ppt/slideLayouts/_rels/slideLayout1.xml.rels"), PartRels({{"rId1", "../slideMasters/slideMaster1.xml"}})},
            {QStringLiteral("ppt/slideMasters/slideMaster1.xml"), master},
            {QStringLiteral("ppt/theme/theme1.xml"), theme}};
}

// Spreadsheet parts use the main namespace as the default (no prefix), plus r: for relationship
// ids.
const QByteArray SNs = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";

// A workbook as Excel writes it: numbers in B2:B5 under five number formats,
// a total in B6, a shared formula in C2:C5, shares in D2:D5 against the
// absolute total, a difference in E2, and its chart on a chart sheet whose
// title is linked to A1. variant "right" (B6 =SUM($B$2:$B$5)), "relative"
// (=SUM(B2:B5)), "typed" (355 typed into B6), "script" (formulas without
// cached results, as a script writes them), "nocache" (the title's cached
// text missing).
TZipEntries ExcelParts(const QString& variant)
{
    // Only the script variant writes formulas without cached results. The comparison rows expect
    // such a reference to be compared by formulas and not by values.
    const bool cached = variant != QLatin1String("script");
    // Returns an empty array when results are not cached, so the cell holds an <f> with no <v>.
    auto v = [&](const QByteArray& value) -> QByteArray { return cached ? QByteArray("<v>" + value + "</v>") : QByteArray(); };
    // The three B6 forms are relative, absolute, or a typed 355 with no formula. 355 is
    // 60+95+80+120. Every form uses style 5, whose format 0.000 is what the row "three decimals
    // are not two" expects.
    QByteArray b6 = variant == QLatin1String("relative") ? "<c r=\"B6\" s=\"5\"><f>SUM(B2:B5)</f>" + v("355") + "</c>"
        : variant == QLatin1String("typed") ? QByteArray(R"(<c r="B6" s="5"><v>355</v></c>)")
                                            : "<c r=\"B6\" s=\"5\"><f>SUM($B$2:$B$5)</f>" + v("355") + "</c>";
    // A1 and B1 hold shared-string indices 0 and 1 (销售统计 and 销售额). A1 is also the cell the chart
    // title links to.
    QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c></row>)";
    const int values[] = {60, 95, 80, 120};
    // Builds rows 2 to 5. Column A takes shared strings 2 to 5, and B takes styles 1 to 4 in turn,
    // so each of B2 to B5 shows a different number format. The column C formula is written in full
    // only in C2, with ref C2:C5 and si 0. C3 to C5 carry just si 0, so the tests expect the
    // reader to shift B2*2 by the row offset, giving =B4*2 in C4. E2 is 60 minus 120, cached as
    // -60.
    for (int i = 0; i < 4; ++i) {
        const QByteArray r = QByteArray::number(i + 2);
        const QByteArray n = QByteArray::number(values[i]);
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(i + 2) + "</v></c>"
            + "<c r=\"B" + r + "\" s=\"" + QByteArray::number(i + 1) + "\"><v>" + n + "</v></c>"
            + (i == 0 ? QByteArray("<c r=\"C2\"><f t=\"shared\" ref=\"C2:C5\" si=\"0\">B2*2</f>" + v("120") + "</c>")
                      : QByteArray("<c r=\"C" + r + "\"><f t=\"shared\" si=\"0\"/>" + v(QByteArray::number(values[i] * 2)) + "</c>"))
            + "<c r=\"D" + r + "\"><f>B" + r + "/$B$6</f>" + v("0.25") + "</c>"
            + (i == 0 ? QByteArray("<c r=\"E2\"><f>B2-C2</f>" + v("-60") + "</c>") : QByteArray()) + "</row>";
    }
    // A6 takes shared string 6 (合计).
    rows += "<row r=\"6\"><c r=\"A6\" t=\"s\"><v>6</v></c>" + b6 + "</row>";
    // x14ac is declared and marked ignorable, as in a workbook saved by Excel. The reader must
    // accept it without taking it as worksheet content.
    const QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet )" + SNs
        + R"( xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" xmlns:x14ac="http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac" mc:Ignorable="x14ac"><sheetData>)" + rows + "</sheetData></worksheet>";
    // Seven unique strings, indexed 0 to 6 in the order the cells above refer to them.
    const QByteArray shared = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sst )" + SNs + R"( count="7" uniqueCount="7">)"
        R"(<si><t>销售统计</t></si><si><t>销售额</t></si><si><t>一季度</t></si><si><t>二季度</t></si><si><t>三季度</t></si><si><t>四季度</t></si><si><t>合计</t></si></sst>)";
    // cellXfs indices 0 to 5 map to number formats 0 (General), 176, built-in 2, 177, 178 and 179.
    // B3 has no custom code of its own, so the tests expect built-in id 2 to be shown as 0.00. A1
    // has no s attribute and falls on xf 0, which is General.
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><styleSheet )" + SNs + R"(>)"
        R"(<numFmts count="4"><numFmt numFmtId="176" formatCode="0.00_ "/><numFmt numFmtId="177" formatCode="0.00;\-0.00"/>)"
        R"x(<numFmt numFmtId="178" formatCode="#,##0.00_);[Red]\(#,##0.00\)"/><numFmt numFmtId="179" formatCode="0.000"/></numFmts>)x"
        R"(<fonts count="1"><font><sz val="11"/><name val="等线"/><family val="2"/><charset val="134"/><scheme val="minor"/></font></fonts>)"
        R"(<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>)"
        R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
        R"(<cellXfs count="6"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/><xf numFmtId="176" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
        R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/><xf numFmtId="177" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/>)"
        R"(<xf numFmtId="178" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/><xf numFmtId="179" fontId="0" fillId="0" borderId="0" applyNumberFormat="1"/></cellXfs>)"
        R"(</styleSheet>)";
    // The nocache variant drops the title's strCache. The test still expects 销售统计, which the
    // reader can only get by following the 销售统计!$A$1 reference to the cell's shared string.
    const QByteArray cache = variant == QLatin1String("nocache") ? QByteArray()
                                                                 : QByteArray(R"(<c:strCache><c:ptCount val="1"/><c:pt idx="0"><c:v>销售统计</c:v></c:pt></c:strCache>)");
    // A clustered column bar chart is expected to read as 柱形图. Its single series takes its name
    // from B1, its categories from A2:A5 and its values from B2:B5, so the range the test expects,
    // A1:B5, is the box enclosing all three references.
    const QByteArray chart = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><c:chartSpace xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<c:roundedCorners val="0"/><mc:AlternateContent xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006"><mc:Choice Requires="c14" xmlns:c14="http://schemas.microsoft.com/office/drawing/2007/8/2/chart"><c14:style val="102"/></mc:Choice><mc:Fallback><c:style val="2"/></mc:Fallback></mc:AlternateContent>)"
        R"(<c:chart><c:title><c:tx><c:strRef><c:f>销售统计!$A$1</c:f>)" + cache + R"(</c:strRef></c:tx><c:overlay val="0"/></c:title><c:autoTitleDeleted val="0"/>)"
        R"(<c:plotArea><c:layout/><c:barChart><c:barDir val="col"/><c:grouping val="clustered"/><c:varyColors val="0"/>)"
        R"(<c:ser><c:idx val="0"/><c:order val="0"/><c:tx><c:strRef><c:f>销售统计!$B$1</c:f></c:strRef></c:tx><c:cat><c:strRef><c:f>销售统计!$A$2:$A$5</c:f></c:strRef></c:cat><c:val><c:numRef><c:f>销售统计!$B$2:$B$5</c:f></c:numRef></c:val></c:ser>)"
        R"(<c:axId val="1"/><c:axId val="2"/></c:barChart></c:plotArea></c:chart></c:chartSpace>)";
    // A chart sheet's drawing uses an absoluteAnchor rather than a cell anchor. The graphic frame
    // reaches the chart only through r:id rId1 in the drawing's own relationships.
    const QByteArray drawing = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><xdr:wsDr xmlns:xdr="http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing" xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main">)"
        R"(<xdr:absoluteAnchor><xdr:pos x="0" y="0"/><xdr:ext cx="8672689" cy="6286500"/><xdr:graphicFrame macro=""><xdr:nvGraphicFramePr><xdr:cNvPr id="2" name="图表 1"/><xdr:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></xdr:cNvGraphicFramePr></xdr:nvGraphicFramePr>)"
        R"(<xdr:xfrm><a:off x="0" y="0"/><a:ext cx="0" cy="0"/></xdr:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/chart"><c:chart xmlns:c="http://schemas.openxmlformats.org/drawingml/2006/chart" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" r:id="rId1"/></a:graphicData></a:graphic></xdr:graphicFrame><xdr:clientData/></xdr:absoluteAnchor></xdr:wsDr>)";
    // A chartsheet holds no cells. Its only link to the chart is the drawing r:id, which resolves
    // through the chartsheet relationships to drawing1.xml.
    const QByteArray chartsheet = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><chartsheet )" + SNs + R"(><sheetPr/><sheetViews><sheetView zoomScale="86" workbookViewId="0" zoomToFit="1"/></sheetViews><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/><drawing r:id="rId1"/></chartsheet>)";
    // The workbook lists the worksheet 销售统计 first and the chart sheet 图表1 second. The chart is
    // therefore the workbook's first chart, found by the sheet name 图表1, while the worksheet 销售统计
    // itself is expected to report 无图表.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("xl/workbook.xml")},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), PartRels({{"rId1", "worksheets/sheet1.xml"}, {"rId2", "chartsheets/sheet1.xml"}, {"rId3", "sharedStrings.xml"}, {"rId4", "styles.xml"}})},
            {QStringLiteral("xl/workbook.xml"), R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook )" + SNs + R"(><sheets><sheet name="销售统计" sheetId="1" r:id="rId1"/><sheet name="图表1" sheetId="2" r:id="rId2"/></sheets></workbook>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
            {QStringLiteral("xl/chartsheets/sheet1.xml"), chartsheet},
            {QStringLiteral("xl/chartsheets/_rels/sheet1.xml.rels"), PartRels({{"rId1", "../drawings/drawing1.xml"}})},
            {QStringLiteral("xl/drawings/drawing1.xml"), drawing},
            {QStringLiteral("xl/drawings/_rels/drawing1.xml.rels"), PartRels({{"rId1", "../charts/chart1.xml"}})},
            {QStringLiteral("xl/charts/chart1.xml"), chart},
            {QStringLiteral("xl/sharedStrings.xml"), shared},
            {QStringLiteral("xl/styles.xml"), styles}};
}

// "word-right.docx", "ppt-mixed.pptx", "excel-script.xlsx" ...
TZipEntries PartsFor(const QString& file)
{
    // The variant is taken from after the first '-' up to the first '.'. Example:
    // "excel-script.xlsx" gives "script.xlsx", then "script".
    const QString variant = file.section(QLatin1Char('-'), 1).section(QLatin1Char('.'), 0, 0);
    if (file.startsWith(QLatin1String("word"))) {
        // Every variant except "wrong" starts from the right parts, including "broken".
        TZipEntries parts = WordParts(variant != QLatin1String("wrong"));
        if (variant == QLatin1String("broken")) {
            // Numbers no office suite writes, as a damaged or forged file holds them.
            parts[3].second.replace(R"(<w:sz w:val="24"/>)", R"(<w:sz w:val="99999999"/>)");
            // Changes only the Body style in styles.xml. Paragraph 4 inherits a first line of
            // absurd length with no firstLineChars, and the test expects 无法识别 for it.
            parts[4].second.replace(R"(w:firstLineChars="200" w:firstLine="480")", R"(w:firstLine="99999999999999")");
        }
        return parts;
    }
    if (file.startsWith(QLatin1String("ppt")))
        return SlideParts(variant);
    // Any name that begins with neither "word" nor "ppt" builds a workbook. Unknown variants fall
    // through to the absolute SUM form in B6.
    return ExcelParts(variant);
}

// The file field is set to the fixed name "doc". judged passes the real path to CheckOne
// separately, while checkedOnWorkerThreads overwrites file for each point. points defaults to 1.
CheckPoint Point(const QString& kind, const QString& target, const QString& expected, double points = 1)
{
    CheckPoint p;
    p.file = QStringLiteral("doc");
    p.kind = kind;
    p.target = target;
    p.expected = expected;
    p.points = points;
    return p;
}

} // namespace

// Each _data slot fills a table whose rows QtTest runs through the slot of the same name. One
// object holds the temporary folder for all of them.
class TestOfficeClasses : public QObject
{
    Q_OBJECT

private slots:
    void judged_data();
    void judged();
    void comparedWithReference_data();
    void comparedWithReference();
    void checkedOnWorkerThreads();

private:
    // Builds a package once per file name and returns its path on later calls, because the same
    // name always yields the same parts. An empty string means the zip could not be written, and
    // every caller checks for it with QVERIFY.
    QString Make(const QString& file)
    {
        const QString path = m_dir.filePath(file);
        if (!QFile::exists(path) && !MakeZip(path, PartsFor(file)))
            return {};
        return path;
    }
    // Lives as long as the test object, so built files are shared by every row and slot.
    // QTemporaryDir removes the folder when it is destroyed.
    QTemporaryDir m_dir;
};

// Each row names a fixture file, a check kind, a target, the expected answer, and the verdict and
// found text the checker must give.
void TestOfficeClasses::judged_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Verdict>("verdict");
    QTest::addColumn<QString>("found");
    // The title text exists only when its three runs are joined, across the proofErr and bookmark
    // elements between them. Finding the paragraph by this target therefore needs text gathered
    // across those boundaries.
    const QString title = QStringLiteral("计算机发展简史");
    const QString body = QStringLiteral("1946年");
    // Every run with text is judged: split runs of one format pass, a
    // different middle or last run fails and is named.
    QTest::newRow("runs split by proofing marks and bookmarks") << "word-right.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Pass << "黑体";
    // On failure the message names the paragraph number and its text, then the part number and
    // text of the offending run, then its font.
    QTest::newRow("title's middle run 楷体") << "word-wrong.docx" << "word.font.eastasia" << title << "黑体" << Verdict::Fail
                                         << "第1段（“计算机发展简史”）：第2部分文字（“发展”）：楷体";
    // word-wrong.docx differs only in the middle run's font, so a bold check on the same title
    // passes.
    QTest::newRow("bold on every run") << "word-wrong.docx" << "word.font.bold" << title << "加粗" << Verdict::Pass << "加粗";
    // Both runs have 24 half-points, which is 12 pt and reported as 小四.
    QTest::newRow("body in one size") << "word-right.docx" << "word.font.size" << body << "小四" << Verdict::Pass << "小四";
    QTest::newRow("body's last run 五号") << "word-wrong.docx" << "word.font.size" << body << "小四" << Verdict::Fail
                                        << "第2段（“1946年，第一…”）：第2部分文字（“在美国诞生。”）：五号";
    // When the expected value is given in 磅, the found size is reported in points too: 21
    // half-points gives 10.5磅.
    QTest::newRow("size said in points when asked in points") << "word-wrong.docx" << "word.font.size" << body << "12磅" << Verdict::Fail
                                                          << "第2段（“1946年，第一…”）：第2部分文字（“在美国诞生。”）：10.5磅";
    // A derived style takes the inherited first-line indent away with w:hanging="0".
    QTest::newRow("hanging 0 replaces the inherited first line") << "word-right.docx" << "word.indent.firstline" << "居中的小标题" << "0字符" << Verdict::Pass << "0 字符";
    // Asks for the 2-character indent on the paragraph whose style cancels it. This paragraph is
    // 第3段, and 0 字符 is reported.
    QTest::newRow("indent asked where it was taken away") << "word-right.docx" << "word.indent.firstline" << "居中的小标题" << "2字符" << Verdict::Fail
                                                      << "第3段（“居中的小标题”）：0 字符";
    // The target is the start of paragraph 4's text, so that paragraph is found without its full
    // text.
    QTest::newRow("inherited first line stays") << "word-right.docx" << "word.indent.firstline" << "缩进两字符" << "2字符" << Verdict::Pass << "2 字符";
    // Table styles: the header row's text is bold where w:tblLook switches
    // the first row on, and not where it is off.
    QTest::newRow("header bold by the table style") << "word-right.docx" << "word.font.bold" << "设备A" << "加粗" << Verdict::Pass << "加粗";
    // The message counts paragraphs through the first table: its four cell paragraphs and the
    // empty paragraph after it, which makes 设备B 第10段.
    QTest::newRow("header of a table with the first row off") << "word-right.docx" << "word.font.bold" << "设备B" << "加粗" << Verdict::Fail
                                                           << "第10段（“设备B”）：不加粗";
    // Over the default paragraph style, as Word shows it; under a style chosen for the paragraph.
    QTest::newRow("header centred by the table style over Normal") << "word-right.docx" << "word.align" << "设备A" << "居中" << Verdict::Pass << "居中";
    // 12A uses the Body style, based on Normal, and its row is not a header row, so Normal's
    // justification applies.
    QTest::newRow("body row justified by Normal") << "word-right.docx" << "word.align" << "12A" << "两端对齐" << Verdict::Pass << "两端对齐";
    QTest::newRow("header of the table with the first row off") << "word-right.docx" << "word.align" << "设备B" << "居中" << Verdict::Fail
                                                                << "第10段（“设备B”）：两端对齐";
    // 主机A has no paragraph style, so the table style's 18 half-points (9 pt, 小五) replaces the 21
    // from docDefaults.
    QTest::newRow("cell text sized by the table style over Normal") << "word-right.docx" << "word.font.size" << "主机A" << "小五" << Verdict::Pass << "小五";
    // 12A chooses Body, whose 24 half-points (小四) are expected to win over the table style's 18.
    QTest::newRow("a paragraph style chosen in the cell wins") << "word-right.docx" << "word.font.size" << "12A" << "小四" << Verdict::Pass << "小四";
    // 12A is in row 2, column 2, so neither the firstRow nor the firstCol part of the style makes
    // it bold.
    QTest::newRow("body row not bold") << "word-right.docx" << "word.font.bold" << "12A" << "不加粗" << Verdict::Pass << "不加粗";
    // 主机A is in column 1, and firstColumn="1" switches on the firstCol part, whose rPr is bold.
    QTest::newRow("first column bold by the style") << "word-right.docx" << "word.font.bold" << "主机A" << "加粗" << Verdict::Pass << "加粗";
    QTest::newRow("header colour from the style") << "word-right.docx" << "word.font.color" << "设备A" << "白色" << Verdict::Pass << "白色";
    // Expected 有 only asks that some shading exists. The found text still names the colour and its
    // hex fill, 4472C4 from the firstRow part.
    QTest::newRow("header shading from the style") << "word-right.docx" << "word.table.shading" << "1!1,1" << "有" << Verdict::Pass << "底纹 蓝色（4472C4）";
    // The fill D9E2F3 comes from band1Horz, and a colour name given by hand is expected to match
    // it.
    QTest::newRow("shading asked by colour name") << "word-right.docx" << "word.table.shading" << "1!2,2" << "浅蓝" << Verdict::Pass << "底纹 浅蓝色（D9E2F3）";
    QTest::newRow("shading of another colour") << "word-right.docx" << "word.table.shading" << "1!2,2" << "黄色" << Verdict::Fail << "底纹 浅蓝色（D9E2F3）";
    // Absurd numbers from a broken file are not read as sizes.
    QTest::newRow("absurd size") << "word-broken.docx" << "word.font.size" << body << "小四" << Verdict::Fail
                                 << "第2段（“1946年，第一…”）：无法识别";
    QTest::newRow("absurd size asked in points") << "word-broken.docx" << "word.font.size" << body << "12磅" << Verdict::Fail
                                                 << "第2段（“1946年，第一…”）：无法识别";
    QTest::newRow("absurd indent") << "word-broken.docx" << "word.indent.firstline" << "缩进两字符" << "2字符" << Verdict::Fail
                                   << "第4段（“缩进两字符的正文”）：无法识别";
    // mc:AlternateContent in Word: the Choice the reader knows, else the Fallback.
    QTest::newRow("unknown Choice: the Fallback's text") << "word-right.docx" << "word.text.present" << "" << "旧版的文字" << Verdict::Pass << "含 1 处";
    QTest::newRow("unknown Choice is not read") << "word-right.docx" << "word.text.absent" << "" << "新版的文字" << Verdict::Pass << "无";
    // Sz(28) on the chosen run is 14 pt, reported as 四号.
    QTest::newRow("known Choice is read") << "word-right.docx" << "word.font.size" << "认得的选择" << "四号" << Verdict::Pass << "四号";
    QTest::newRow("Fallback after a known Choice is not read") << "word-right.docx" << "word.text.absent" << "" << "不该读的替代" << Verdict::Pass << "无";
    // PowerPoint titles: all runs, sizes from the master's title style.
    QTest::newRow("title in two runs, one font") << "ppt-right.pptx" << "ppt.title.font" << "1" << "黑体" << Verdict::Pass << "黑体";
    // The PowerPoint message has no paragraph number, only the run's part number and text.
    QTest::newRow("title's second run 楷体") << "ppt-mixed.pptx" << "ppt.title.font" << "1" << "黑体" << Verdict::Fail << "第2部分文字（“基础”）：楷体";
    QTest::newRow("title in two runs, one size") << "ppt-right.pptx" << "ppt.title.size" << "1" << "40磅" << Verdict::Pass << "40磅";
    QTest::newRow("title's second run 36 pt") << "ppt-mixed.pptx" << "ppt.title.size" << "1" << "40磅" << Verdict::Fail << "第2部分文字（“基础”）：36磅";
    // An expected size without a unit is compared in points and passes against the inherited 44
    // pt.
    QTest::newRow("size from the master's title style") << "ppt-right.pptx" << "ppt.title.size" << "2" << "44" << Verdict::Pass << "44磅";
    // 小初 is a size name, while the slide title's runs state 28 pt. Unlike the Word rows, the found
    // text is plain points.
    QTest::newRow("size by name, found by name") << "ppt-small.pptx" << "ppt.title.size" << "1" << "小初" << Verdict::Fail << "28磅";
    QTest::newRow("theme font of the master's title style") << "ppt-right.pptx" << "ppt.title.font" << "2" << "等线 Light" << Verdict::Pass << "等线 Light";
    // Transitions inside mc:AlternateContent.
    QTest::newRow("PowerPoint 2013 preset") << "ppt-right.pptx" << "ppt.transition" << "2" << "窗帘" << Verdict::Pass << "窗帘";
    // 有 asks only whether any transition exists. The found text still names the one read from the
    // Choice.
    QTest::newRow("PowerPoint 2013 preset is a transition") << "ppt-right.pptx" << "ppt.transition" << "2" << "有" << Verdict::Pass << "窗帘";
    QTest::newRow("preset is not the fallback") << "ppt-right.pptx" << "ppt.transition" << "2" << "淡出" << Verdict::Fail << "窗帘";
    // The p159 Choice is not understood, so the Fallback's fade is what is reported.
    QTest::newRow("unknown choice, the fallback") << "ppt-morph.pptx" << "ppt.transition" << "2" << "淡出" << Verdict::Pass << "淡出";
    // Slide 1 carries no p:transition element at all.
    QTest::newRow("no transition on slide 1") << "ppt-right.pptx" << "ppt.transition" << "1" << "有" << Verdict::Fail << "无";
    // Formulas: "$" as written when asked, expressions without a function.
    QTest::newRow("absolute references asked and given") << "excel-right.xlsx" << "excel.formula" << "B6" << "SUM($B$2:$B$5)" << Verdict::Pass << "=SUM($B$2:$B$5)";
    QTest::newRow("absolute references asked, relative given") << "excel-relative.xlsx" << "excel.formula" << "B6" << "SUM($B$2:$B$5)" << Verdict::Fail << "=SUM(B2:B5)";
    // With no $ in the expected formula, case, a leading = and $ signs are all ignored, so the
    // relative form matches the absolute one.
    QTest::newRow("no $ asked: either passes") << "excel-right.xlsx" << "excel.formula" << "B6" << "=sum(B2:B5)" << Verdict::Pass << "=SUM($B$2:$B$5)";
    // A mixed reference is compared $ by $, so B$2 does not match $B$2.
    QTest::newRow("mixed reference asked") << "excel-right.xlsx" << "excel.formula" << "B6" << "SUM(B$2:B$5)" << Verdict::Fail << "=SUM($B$2:$B$5)";
    // A bare function name passes when the cell's formula uses that function.
    QTest::newRow("function only") << "excel-relative.xlsx" << "excel.formula" << "B6" << "SUM" << Verdict::Pass << "=SUM(B2:B5)";
    // B6 holds only a typed value, and the found text reports that and its value.
    QTest::newRow("function only, typed value") << "excel-typed.xlsx" << "excel.formula" << "B6" << "SUM" << Verdict::Fail << "无公式，值为 355";
    QTest::newRow("share against the absolute total") << "excel-right.xlsx" << "excel.formula" << "D3" << "B3/$B$6" << Verdict::Pass << "=B3/$B$6";
    // Spaces and a leading = in the expected formula are ignored, and with no $ asked the absolute
    // $B$6 still matches.
    QTest::newRow("share, $ not asked") << "excel-right.xlsx" << "excel.formula" << "D3" << "= B3 / B6" << Verdict::Pass << "=B3/$B$6";
    QTest::newRow("share against the wrong cell") << "excel-right.xlsx" << "excel.formula" << "D3" << "B3/$B$7" << Verdict::Fail << "=B3/$B$6";
    // C4 is two rows below the master cell C2, so the shared B2*2 is expected to read as B4*2.
    QTest::newRow("product in a shared formula") << "excel-right.xlsx" << "excel.formula" << "C4" << "=B4*2" << Verdict::Pass << "=B4*2";
    QTest::newRow("difference") << "excel-right.xlsx" << "excel.formula" << "E2" << "B2-C2" << Verdict::Pass << "=B2-C2";
    // Operand order is compared: B2-C2 and C2-B2 are different answers.
    QTest::newRow("difference the other way") << "excel-right.xlsx" << "excel.formula" << "E2" << "C2-B2" << Verdict::Fail << "=B2-C2";
    // Number formats by what they show.
    QTest::newRow("padding shows nothing") << "excel-right.xlsx" << "excel.numfmt" << "B2" << "0.00" << Verdict::Pass << "0.00_ ";
    QTest::newRow("built-in id 2") << "excel-right.xlsx" << "excel.numfmt" << "B3" << "0.00_ " << Verdict::Pass << "0.00";
    // A negative section that only puts back the minus sign shows the same as a single-section
    // 0.00.
    QTest::newRow("a negative section that only repeats the sign") << "excel-right.xlsx" << "excel.numfmt" << "B4" << "0.00" << Verdict::Pass << "0.00;\\-0.00";
    QTest::newRow("red parentheses differ") << "excel-right.xlsx" << "excel.numfmt" << "B5" << "#,##0.00" << Verdict::Fail << "#,##0.00_);[Red]\\(#,##0.00\\)";
    // The expected code is written without backslash escapes and is compared by what it shows, so
    // it matches the escaped code.
    QTest::newRow("the same red parentheses") << "excel-right.xlsx" << "excel.numfmt" << "B5" << "#,##0.00;[Red](#,##0.00)" << Verdict::Pass << "#,##0.00_);[Red]\\(#,##0.00\\)";
    // B6 uses style 5, format 179, which is 0.000.
    QTest::newRow("three decimals are not two") << "excel-right.xlsx" << "excel.numfmt" << "B6" << "0.00" << Verdict::Fail << "0.000";
    // A decimal count in words is compared with the decimals the code shows, and the found text
    // adds the count in brackets.
    QTest::newRow("decimals in words") << "excel-right.xlsx" << "excel.numfmt" << "B2" << "2位小数" << Verdict::Pass << "0.00_ （2 位小数）";
    // A1 has no s attribute, so xf 0 and format 0 apply, reported as General.
    QTest::newRow("general format by its menu name") << "excel-right.xlsx" << "excel.numfmt" << "A1" << "常规" << Verdict::Pass << "General";
    QTest::newRow("general format is not two decimals") << "excel-right.xlsx" << "excel.numfmt" << "B3" << "G/通用格式" << Verdict::Fail << "0.00";
    // 0.00_ shows no thousands separator, so #,##0.00 fails.
    QTest::newRow("thousands asked, none shown") << "excel-right.xlsx" << "excel.numfmt" << "B2" << "#,##0.00" << Verdict::Fail << "0.00_ ";
    // A chart on its own chart sheet, its title linked to a cell.
    QTest::newRow("chart sheet is the workbook's first chart") << "excel-right.xlsx" << "excel.chart.type" << "" << "柱形图" << Verdict::Pass << "柱形图";
    // The sheet name before # picks the chart sheet, and the number after it is given as 1.
    QTest::newRow("chart sheet by name") << "excel-right.xlsx" << "excel.chart.range" << "图表1#1" << "A1:B5" << Verdict::Pass << "A1:B5";
    QTest::newRow("cell-linked title, cached") << "excel-right.xlsx" << "excel.chart.title" << "" << "销售统计" << Verdict::Pass << "销售统计";
    // Without a strCache the title is expected to come from the linked cell A1.
    QTest::newRow("cell-linked title without cache") << "excel-nocache.xlsx" << "excel.chart.title" << "" << "销售统计" << Verdict::Pass << "销售统计";
    QTest::newRow("cell-linked title, another title asked") << "excel-right.xlsx" << "excel.chart.title" << "" << "季度销售额" << Verdict::Fail << "销售统计";
    // The worksheet has no drawing, so a chart type asked of it fails with 无图表.
    QTest::newRow("no chart on the worksheet") << "excel-right.xlsx" << "excel.chart.type" << "销售统计" << "柱形图" << Verdict::Fail << "无图表";
}

// Each row runs one CheckPoint against one built file. found is compared before verdict, so a
// mismatch shows the checker's text first.
void TestOfficeClasses::judged()
{
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, target);
    QFETCH(QString, expected);
    QFETCH(Verdict, verdict);
    QFETCH(QString, found);
    const QString path = Make(file);
    QVERIFY(!path.isEmpty());
    const CheckResult r = CheckOne(Point(kind, target, expected), path);
    QCOMPARE(r.found, found);
    QCOMPARE(r.verdict, verdict);
}

// Each row names a reference file and a candidate file, and lists the lines expected, in order,
// when the candidate is compared with the reference.
void TestOfficeClasses::comparedWithReference_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("candidate");
    QTest::addColumn<QStringList>("lines");
    // Identical packages yield the single line 与参考答案一致.
    QTest::newRow("Word, same") << "word-right.docx" << "word-right.docx" << QStringList{"与参考答案一致"};
    // Differences are listed per run, in document order. Each line names the paragraph and the run
    // text, then the candidate's value and the reference's value.
    QTest::newRow("Word, middle and last runs") << "word-right.docx" << "word-wrong.docx"
                                               << QStringList{"第1段“发展”：中文字体 楷体，参考答案 黑体", "第2段“在美国诞生。”：字号 五号，参考答案 小四"};
    QTest::newRow("PowerPoint, same") << "ppt-right.pptx" << "ppt-right.pptx" << QStringList{"与参考答案一致"};
    // A title whose runs differ reports its values joined by /, for font and for size alike.
    QTest::newRow("PowerPoint, a run of the title") << "ppt-right.pptx" << "ppt-mixed.pptx"
                                                   << QStringList{"第1张幻灯片：标题字体 黑体/楷体，参考答案 黑体", "第1张幻灯片：标题字号 40磅/36磅，参考答案 40磅"};
    // Another layout name is no difference; the smaller title is.
    QTest::newRow("PowerPoint, title sizes") << "ppt-right.pptx" << "ppt-small.pptx" << QStringList{"第1张幻灯片：标题字号 28磅，参考答案 40磅"};
    // The candidate's p159 transition falls back to a fade, which differs from the reference's
    // curtains.
    QTest::newRow("PowerPoint, a later transition") << "ppt-right.pptx" << "ppt-morph.pptx" << QStringList{"第2张幻灯片：切换效果 淡出，参考答案 窗帘"};
    QTest::newRow("Excel, same") << "excel-right.xlsx" << "excel-right.xlsx" << QStringList{"与参考答案一致"};
    // A reference written by a script has no cached results: the formulas
    // are compared, the values are not.
    QTest::newRow("Excel, reference without results") << "excel-script.xlsx" << "excel-right.xlsx" << QStringList{"与参考答案一致"};
    // A typed value in B6 is reported as 公式 无 against the reference's formula.
    QTest::newRow("Excel, typed value against a script's reference") << "excel-script.xlsx" << "excel-typed.xlsx"
                                                                    << QStringList{"销售统计!B6：公式 无，参考答案 =SUM($B$2:$B$5)"};
    // The reference's formula has $ signs, so the candidate's relative SUM is reported as
    // different.
    QTest::newRow("Excel, absolute references of the reference") << "excel-right.xlsx" << "excel-relative.xlsx"
                                                                 << QStringList{"销售统计!B6：公式 =SUM(B2:B5)，参考答案 =SUM($B$2:$B$5)"};
}

// QCOMPARE on the QStringList checks both the lines and their order.
void TestOfficeClasses::comparedWithReference()
{
    QFETCH(QString, reference);
    QFETCH(QString, candidate);
    QFETCH(QStringList, lines);
    const QString ref = Make(reference);
    const QString cand = Make(candidate);
    QVERIFY(!ref.isEmpty() && !cand.isEmpty());
    QCOMPARE(CompareWithReference(ref, cand), lines);
}

void TestOfficeClasses::checkedOnWorkerThreads()
{
    // The exam window checks on a worker thread while the clock runs: checks
    // of the same folder at once on several threads give what one gives alone.
    QTemporaryDir folder;
    // Each package is built in m_dir by Make and then copied into a separate folder, so the
    // threads below read only that folder.
    for (const QString& file : {QStringLiteral("word-wrong.docx"), QStringLiteral("ppt-mixed.pptx"), QStringLiteral("excel-right.xlsx")})
        QVERIFY(QFile::copy(Make(file), folder.filePath(file)));
    // Each point is worth 2 and names its file as office/ followed by the file name.
    auto at = [](const char* file, const char* kind, const char* target, const char* expected) {
        CheckPoint p = Point(QString::fromUtf8(kind), QString::fromUtf8(target), QString::fromUtf8(expected), 2);
        p.file = QStringLiteral("office/") + QString::fromUtf8(file);
        return p;
    };
    const QList<CheckPoint> points{at("word-wrong.docx", "word.font.eastasia", "计算机发展简史", "黑体"),
                                   at("word-wrong.docx", "word.font.bold", "设备A", "加粗"),
                                   at("ppt-mixed.pptx", "ppt.title.size", "1", "40"),
                                   at("ppt-mixed.pptx", "ppt.transition", "2", "窗帘"),
                                   at("excel-right.xlsx", "excel.formula", "D3", "B3/$B$6"),
                                   at("excel-right.xlsx", "excel.chart.title", "", "销售统计")};
    // Baseline run on one thread. Four points pass: bold on 设备A, the curtains transition, the D3
    // formula and the chart title. Two fail: the title font and the 40 pt size. 4 times 2 gives 8.
    const CheckReport alone = CheckFolder(points, folder.path(), 12);
    QCOMPARE(alone.got, 8.0);
    // reports is sized before any thread starts, so each thread's reference to its own element
    // stays valid. No two threads write the same CheckReport.
    std::vector<CheckReport> reports(4);
    std::vector<std::thread> threads;
    for (CheckReport& r : reports)
        threads.emplace_back([&r, &points, &folder] { r = CheckFolder(points, folder.path(), 12); });
    // Every thread is joined before any report is read. Otherwise a report could be compared while
    // it is still being written.
    for (std::thread& t : threads)
        t.join();
    for (const CheckReport& r : reports) {
        QCOMPARE(r.got, alone.got);
        QCOMPARE(r.results.size(), alone.results.size());
        for (int i = 0; i < r.results.size(); ++i) {
            QCOMPARE(r.results.at(i).found, alone.results.at(i).found);
            QCOMPARE(r.results.at(i).verdict, alone.results.at(i).verdict);
            // In this data a point scores all or nothing, so the score text is 2/2分 for a pass and
            // 0/2分 for a fail.
            QCOMPARE(PointsText(r.results.at(i)), alone.results.at(i).verdict == Verdict::Pass ? QStringLiteral("2/2分") : QStringLiteral("0/2分"));
        }
    }
}

// QTEST_MAIN supplies main() and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOfficeClasses)
#include "tst_officeclasses.moc"
