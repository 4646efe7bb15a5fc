// Checking Office documents, each figure beside its floor measured in the same
// run: inflating every XML part of the file and reading it through once with
// QXmlStreamReader, which any checker has to do.
//  - a 300-paragraph .docx with styles, a theme and 40 check points;
//  - a 5 000-row .xlsx with shared strings, a shared formula column and 10 points;
//  - the same two documents, saved again by LibreOffice, and a document and a
//    workbook of that size written by python-docx / openpyxl, each checked in
//    a process of its own against inflating and tokenising its parts in one
//    (when LibreOffice and the Python modules are installed);
//  - hostile files, each checked in a process of its own so its time and peak
//    memory are its own: 100 000 distinct element names, 50 000 attributes on
//    one element, 4 000 000 empty paragraphs, a 1 000 000-cell sheet. Each must
//    be refused ("cannot check") in about the time of reading it, within
//    about 150 MiB.

#include "BenchUtil.h"
#include "ZipFixture.h"
#include "officecheck/OfficeCheck.h"
#include "officecheck/OoxmlPackage.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cstdio>

using namespace OfficeCheck;

namespace {

// The number of in-process rounds per Measure call; each round times the floor and then the check.
constexpr int kRuns = 30;

// The content types an office suite needs to open the benchmark's documents.
QByteArray Types(const char* mainPart, const char* mainType)
{
    // mainPart is passed without a leading slash because the string already ends in one. For
    // example, Types("word/document.xml", ...) gives PartName="/word/document.xml".
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
                      R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
                      R"(<Default Extension="xml" ContentType="application/xml"/><Override PartName="/)")
        + mainPart + R"(" ContentType=")" + mainType + R"("/></Types>)";
}

// Relationships with their real types, which an office suite goes by.
QByteArray TypedRels(const QList<QPair<QByteArray, QByteArray>>& typesAndTargets)
{
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)";
    int id = 0;
    // Ids are numbered in list order from rId1, and each type is appended to the officeDocument
    // relationships namespace. For example, {{"styles", "styles.xml"}} gives Id="rId1" with a type
    // ending in /styles.
    for (const auto& [type, target] : typesAndTargets)
        xml += "<Relationship Id=\"rId" + QByteArray::number(++id) + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            + type + "\" Target=\"" + target + "\"/>";
    return xml + "</Relationships>";
}

// Builds 300 paragraphs, each in style Body1 with four runs. Body1 is based on the default style
// a, and a theme supplies a minor font. The check points in main read these properties.
TZipEntries WordDocument()
{
    const QByteArray w = R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main")";
    QByteArray body;
    for (int i = 1; i <= 300; ++i) {
        body += R"(<w:p><w:pPr><w:pStyle w:val="Body1"/><w:ind w:firstLineChars="200" w:firstLine="480"/><w:spacing w:line="360" w:lineRule="auto"/></w:pPr>)";
        for (int r = 0; r < 4; ++r)
            body += "<w:r><w:rPr><w:rFonts w:eastAsia=\"宋体\"/><w:sz w:val=\"24\"/></w:rPr><w:t>第" + QByteArray::number(i)
                + "段的第" + QByteArray::number(r) + "处文字，计算机基础知识与办公软件应用。</w:t></w:r>";
        body += "</w:p>";
    }
    const QByteArray document = R"(<?xml version="1.0" encoding="UTF-8"?><w:document )" + w + "><w:body>" + body
        + R"(<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1417" w:bottom="1417" w:left="1800" w:right="1800"/></w:sectPr></w:body></w:document>)";
    const QByteArray styles = R"(<?xml version="1.0" encoding="UTF-8"?><w:styles )" + w + R"(>)"
        R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:asciiTheme="minorHAnsi" w:eastAsiaTheme="minorEastAsia"/><w:sz w:val="21"/></w:rPr></w:rPrDefault></w:docDefaults>)"
        R"(<w:style w:type="paragraph" w:default="1" w:styleId="a"><w:pPr><w:jc w:val="both"/></w:pPr></w:style>)"
        R"(<w:style w:type="paragraph" w:styleId="Body1"><w:basedOn w:val="a"/><w:rPr><w:rFonts w:eastAsia="宋体"/></w:rPr></w:style></w:styles>)";
    const QByteArray theme = R"(<?xml version="1.0" encoding="UTF-8"?><a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="t"><a:themeElements><a:fontScheme name="f"><a:minorFont><a:latin typeface="等线"/><a:ea typeface=""/><a:font script="Hans" typeface="等线"/></a:minorFont></a:fontScheme></a:themeElements></a:theme>)";
    return {{QStringLiteral("[Content_Types].xml"), Types("word/document.xml", "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")},
            {QStringLiteral("_rels/.rels"), PackageRels("word/document.xml")},
            {QStringLiteral("word/_rels/document.xml.rels"), TypedRels({{"styles", "styles.xml"}, {"theme", "theme/theme1.xml"}})},
            {QStringLiteral("word/document.xml"), document},
            {QStringLiteral("word/styles.xml"), styles},
            {QStringLiteral("word/theme/theme1.xml"), theme}};
}

// Builds 5 001 rows. Row 1 is a header of three shared strings. Rows 2..5001 each hold a
// shared-string name in A, four numbers in B..E and a shared SUM formula in F.
TZipEntries Workbook()
{
    const QByteArray s = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="F1" t="s"><v>2</v></c></row>)";
    QByteArray shared = R"(<si><t>姓名</t></si><si><t>成绩</t></si><si><t>合计</t></si>)";
    for (int r = 2; r <= 5001; ++r) {
        const QByteArray n = QByteArray::number(r);
        // Column A's string index is r + 1 because the three header strings take indices 0..2. Row
        // 2 uses index 3, which is the first string appended below in the same pass.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"s\"><v>" + QByteArray::number(r + 1) + "</v></c>";
        for (const char* col : {"B", "C", "D", "E"})
            rows += QByteArray("<c r=\"") + col + n + "\"><v>" + QByteArray::number(r % 97) + "</v></c>";
        // Only F2 carries the formula text and the ref range; the later cells share it through
        // si="0".
        rows += r == 2 ? QByteArray(R"(<c r="F2"><f t="shared" ref="F2:F5001" si="0">SUM(B2:E2)</f><v>8</v></c>)")
                       : "<c r=\"F" + n + "\"><f t=\"shared\" si=\"0\"/><v>" + QByteArray::number(4 * (r % 97)) + "</v></c>";
        rows += "</row>";
        shared += "<si><t>学生" + n + "</t></si>";
    }
    return {{QStringLiteral("[Content_Types].xml"), Types("xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml")},
            {QStringLiteral("_rels/.rels"), PackageRels("xl/workbook.xml")},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), TypedRels({{"worksheet", "worksheets/sheet1.xml"}, {"sharedStrings", "sharedStrings.xml"}})},
            {QStringLiteral("xl/workbook.xml"), R"(<?xml version="1.0"?><workbook )" + s + R"(><sheets><sheet name="成绩" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), R"(<?xml version="1.0"?><worksheet )" + s + "><sheetData>" + rows + "</sheetData></worksheet>"},
            {QStringLiteral("xl/sharedStrings.xml"), R"(<?xml version="1.0"?><sst )" + s + ">" + shared + "</sst>"}};
}

// Inflating and tokenising every XML part once.
double Floor(const QString& path, const TZipEntries& entries)
{
    // Times opening the package plus reading every listed entry through with QXmlStreamReader. A
    // part that cannot be read, or a file with no valid token at all, stops the program, so a
    // floor never comes from a failed read.
    QElapsedTimer t;
    t.start();
    QString error;
    auto package = Package::OpenFile(path, &error);
    qint64 tokens = 0;
    for (const auto& e : entries) {
        QByteArray bytes;
        if (!package->Read(e.first, &bytes, &error))
            qFatal("%s", qPrintable(error));
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd())
            tokens += xml.readNext() != QXmlStreamReader::Invalid;
    }
    if (tokens == 0)
        qFatal("nothing read");
    return ElapsedMs(t);
}

void Measure(const char* name, const QString& path, const TZipEntries& entries, const QList<CheckPoint>& points, double goalMs)
{
    // Floor and check alternate in each round, so both see the same state of the file cache. Every
    // point is worth 1, so got equals score only when every point passes; otherwise the program
    // stops and shows the first result's found text. The ratio is the check's median over the
    // floor's median.
    TSamples check, floor;
    for (int i = 0; i < kRuns; ++i) {
        floor.Add(Floor(path, entries));
        QElapsedTimer t;
        t.start();
        // doc is the key that each CheckPoint's file field refers to.
        const CheckReport report = CheckFiles(points, {{QStringLiteral("doc"), path}}, 0);
        check.Add(ElapsedMs(t));
        if (report.got != report.score)
            qFatal("%s: %s", name, qPrintable(report.results.isEmpty() ? QString() : report.results.first().found));
    }
    const double ratio = check.P50() / floor.P50();
    Report(name, QStringLiteral("%1 (p95 %2)").arg(Ms(check.P50()), Ms(check.P95())),
           QStringLiteral("%1 (x%2)").arg(Ms(floor.P50())).arg(ratio, 0, 'f', 2),
           QStringLiteral("<= %1 and <= 2 x floor").arg(Ms(goalMs)));
}

CheckPoint Point(const char* kind, const QString& target, const char* expected)
{
    CheckPoint p;
    p.file = QStringLiteral("doc");
    p.kind = QString::fromLatin1(kind);
    p.target = target;
    // Expected values are decoded as UTF-8 because many of them are Chinese text; the kinds are
    // plain ASCII.
    p.expected = QString::fromUtf8(expected);
    p.points = 1;
    return p;
}

QByteArray WordWithBody(const QByteArray& body)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>)"
        + body + "</w:body></w:document>";
}

TZipEntries HostileWord(const QByteArray& document)
{
    // Holds only the content types, the root relationships and the document part, with no styles,
    // theme or document relationships.
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("word/document.xml")},
            {QStringLiteral("word/document.xml"), document}};
}

TZipEntries ManyNames()
{
    QByteArray body;
    // Writes 100 000 distinct empty elements, x0 to x99999, after one ordinary paragraph, so the
    // reader meets a new name at every element.
    for (int i = 0; i < 100000; ++i)
        body += "<x" + QByteArray::number(i) + "/>";
    return HostileWord(WordWithBody("<w:p><w:r><w:t>计算机</w:t></w:r></w:p>" + body));
}

TZipEntries ManyAttributes()
{
    QByteArray attrs;
    // All 50 000 attributes sit on the single w:p start tag.
    for (int i = 0; i < 50000; ++i)
        attrs += " a" + QByteArray::number(i) + "=\"1\"";
    return HostileWord(WordWithBody("<w:p" + attrs + "><w:r><w:t>计算机</w:t></w:r></w:p>"));
}

TZipEntries ManyParagraphs()
{
    QByteArray body;
    // This is exactly the final size, 6 bytes of "<w:p/>" times 4 000 000, so the appends never
    // reallocate.
    body.reserve(4000000 * 6);
    for (int i = 0; i < 4000000; ++i)
        body += "<w:p/>";
    return HostileWord(WordWithBody(body));
}

TZipEntries ManyCells()
{
    const QByteArray s = R"(xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships")";
    QByteArray rows;
    rows.reserve(1000000 * 24);
    // 100 000 rows of the 10 columns A..J give the 1 000 000 cells, and each cell holds its row
    // number.
    for (int r = 1; r <= 100000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\">";
        for (const char* col : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"})
            rows += QByteArray("<c r=\"") + col + n + "\"><v>" + n + "</v></c>";
        rows += "</row>";
    }
    return {{QStringLiteral("[Content_Types].xml"), ContentTypes},
            {QStringLiteral("_rels/.rels"), PackageRels("xl/workbook.xml")},
            {QStringLiteral("xl/_rels/workbook.xml.rels"), PartRels({{"rId1", "worksheets/sheet1.xml"}})},
            {QStringLiteral("xl/workbook.xml"), R"(<?xml version="1.0"?><workbook )" + s + R"(><sheets><sheet name="大表" sheetId="1" r:id="rId1"/></sheets></workbook>)"},
            {QStringLiteral("xl/worksheets/sheet1.xml"), R"(<?xml version="1.0"?><worksheet )" + s + "><sheetData>" + rows + "</sheetData></worksheet>"}};
}

// Peak resident memory of this process, in MiB (Linux).
double PeakMib()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// In a child process: "--floor PATH PART..." inflates and tokenises the
// parts, "--check PATH" checks one point; each prints "ms peakMiB verdict".
int Child(const QStringList& args)
{
    QElapsedTimer t;
    // The timer starts before the package is opened, so both modes include the time to open the
    // file.
    t.start();
    QString verdict;
    if (args.at(1) == QLatin1String("--floor")) {
        QString error;
        auto package = Package::OpenFile(args.at(2), &error);
        qint64 tokens = 0;
        QStringList parts = args.mid(3);
        // Without a part list, every part ending in .xml or .rels is read. MeasureProcess relies
        // on this for files written by other programs, whose parts are not known here.
        if (parts.isEmpty() && package) {
            for (const QString& name : package->PartNames()) {
                if (name.endsWith(QLatin1String(".xml")) || name.endsWith(QLatin1String(".rels")))
                    parts << name;
            }
        }
        for (const QString& part : std::as_const(parts)) {
            QByteArray bytes;
            // A null package or a failed read ends the loop, and the tokens counted so far are
            // still printed.
            if (!package || !package->Read(part, &bytes, &error))
                break;
            QXmlStreamReader xml(bytes);
            while (!xml.atEnd())
                tokens += xml.readNext() != QXmlStreamReader::Invalid;
        }
        // The hyphen keeps the verdict one space-free field, because the parent splits the line on
        // spaces and reads fields 0 to 2.
        verdict = QString::number(tokens) + QStringLiteral("-tokens");
    } else {
        CheckPoint p;
        p.file = QStringLiteral("doc");
        p.kind = args.at(3);
        // Without a target or an expected value, A1 and 1 are used. MeasureHostile passes only the
        // kind, so these defaults apply to it.
        p.target = args.size() > 4 ? args.at(4) : QStringLiteral("A1");
        p.expected = args.size() > 5 ? args.at(5) : QStringLiteral("1");
        p.points = 1;
        const CheckResult r = CheckOne(p, args.at(2));
        verdict = VerdictText(r.verdict);
    }
    // Prints one line: the milliseconds with two decimals, the peak MiB with one decimal, then the
    // verdict.
    std::printf("%.2f %.1f %s\n", ElapsedMs(t), PeakMib(), qPrintable(verdict));
    return 0;
}

// A check as a process (open, model, one point, exit) against a process that
// inflates and tokenises every XML part: the median of a few runs of each.
void MeasureProcess(const char* name, const QString& path, const QStringList& point)
{
    // Runs this same executable, which main routes to Child because of the first argument; each
    // child gets up to five minutes.
    auto run = [&](const QStringList& args) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(300000);
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    };
    TSamples check, floor, checkMem, floorMem;
    QString verdict;
    // Seven rounds of floor then check, reported as the medians of time and peak memory; the
    // verdict shown is the last round's.
    for (int i = 0; i < 7; ++i) {
        const QStringList f = run({QStringLiteral("--floor"), path});
        const QStringList c = run(QStringList{QStringLiteral("--check"), path} + point);
        // A child that crashed or timed out prints nothing, and empty output splits into a single
        // field, so fewer than three fields stops the program.
        if (f.size() < 3 || c.size() < 3)
            qFatal("%s: a child failed", name);
        floor.Add(f.at(0).toDouble());
        floorMem.Add(f.at(1).toDouble());
        check.Add(c.at(0).toDouble());
        checkMem.Add(c.at(1).toDouble());
        verdict = c.at(2);
    }
    Report(name, QStringLiteral("%1, %2 MiB, %3").arg(Ms(check.P50())).arg(checkMem.P50(), 0, 'f', 1).arg(verdict),
           QStringLiteral("%1, %2 MiB (x%3)").arg(Ms(floor.P50())).arg(floorMem.P50(), 0, 'f', 1).arg(check.P50() / floor.P50(), 0, 'f', 2),
           QStringLiteral("<= 2 x floor"));
}

void MeasureHostile(const char* name, const QString& path, const TZipEntries& entries, const char* kind, const char* goal)
{
    auto run = [&](const QStringList& args) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), args);
        child.waitForFinished(300000);
        return QString::fromUtf8(child.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    };
    QStringList parts;
    // The floor child reads exactly the .xml and .rels entries that were zipped, in the same
    // order.
    for (const auto& e : entries) {
        if (e.first.endsWith(QLatin1String(".xml")) || e.first.endsWith(QLatin1String(".rels")))
            parts << e.first;
    }
    // One run each, since every hostile file is large; the figures are printed exactly as the
    // children wrote them.
    const QStringList floor = run(QStringList{QStringLiteral("--floor"), path} + parts);
    const QStringList check = run({QStringLiteral("--check"), path, QString::fromLatin1(kind)});
    if (floor.size() < 3 || check.size() < 3)
        qFatal("%s: a child failed", name);
    Report(name, QStringLiteral("%1 ms, %2 MiB, %3").arg(check.at(0), check.at(1), check.at(2)),
           QStringLiteral("%1 ms, %2 MiB").arg(floor.at(0), floor.at(1)), QString::fromUtf8(goal));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // This check comes before any other work, so the children started by MeasureProcess and
    // MeasureHostile do none of the parent's work. A child needs at least the mode and the path.
    if (args.size() >= 3 && (args.at(1) == QLatin1String("--floor") || args.at(1) == QLatin1String("--check")))
        return Child(args);
    QTemporaryDir dir;
    const QString docx = dir.filePath(QStringLiteral("bench.docx"));
    const QString xlsx = dir.filePath(QStringLiteral("bench.xlsx"));
    const TZipEntries word = WordDocument();
    const TZipEntries book = Workbook();
    if (!MakeZip(docx, word) || !MakeZip(xlsx, book))
        qFatal("cannot write the documents");

    // 40 points spread over the document, the later paragraphs the dearest to find.
    QList<CheckPoint> wordPoints;
    const char* kinds[][2] = {{"word.font.eastasia", "宋体"}, {"word.font.size", "小四"}, {"word.indent.firstline", "2字符"},
                              {"word.linespacing", "1.5倍行距"}, {"word.align", "两端对齐"}, {"word.font.latin", "等线"},
                              {"word.font.bold", "不加粗"}};
    // Adds 35 points, taking the seven kinds in turn, on run 3 of paragraphs 10, 18, ... up to 282
    // (10 + 34 * 8). Five whole-document points with an empty target follow, for 40 in all.
    for (int i = 0; i < 35; ++i) {
        const auto& k = kinds[i % 7];
        wordPoints << Point(k[0], QStringLiteral("第%1段的第3处").arg(10 + i * 8), k[1]);
    }
    wordPoints << Point("word.page.size", QString(), "A4") << Point("word.margin.top", QString(), "2.5厘米")
               << Point("word.text.present", QString(), "办公软件") << Point("word.text.absent", QString(), "电脑")
               << Point("word.picture", QString(), "无");
    Measure("check .docx, 300 paragraphs, 40 points", docx, word, wordPoints, 100);

    QList<CheckPoint> bookPoints;
    for (int i = 0; i < 5; ++i) {
        // Uses rows 1000 to 5000 in steps of 1000, each with a formula point and a value point.
        // For row 1000 the expected value is 4 * (1000 % 97) = 120.
        const int row = 1000 * (i + 1);
        // The pointer from qPrintable lasts until the end of this full statement, and Point copies
        // it into a QString before then.
        bookPoints << Point("excel.formula", QStringLiteral("F%1").arg(row), qPrintable(QStringLiteral("SUM(B%1:E%1)").arg(row)))
                   << Point("excel.value", QStringLiteral("成绩![合计]%1").arg(row), qPrintable(QString::number(4 * (row % 97))));
    }
    Measure("check .xlsx, 5000 rows, 10 points", xlsx, book, bookPoints, 100);

    // Single points on the last paragraph and the last data row, the furthest into each document.
    const QStringList wordPoint{QStringLiteral("word.font.size"), QStringLiteral("第300段的第3处"), QStringLiteral("小四")};
    const QStringList bookPoint{QStringLiteral("excel.formula"), QStringLiteral("F5000"), QStringLiteral("SUM(B5000:E5000)")};
    MeasureProcess("process: .docx, 300 paragraphs", docx, wordPoint);
    MeasureProcess("process: .xlsx, 5000 rows", xlsx, bookPoint);
    // The same documents as LibreOffice saves them, and as python-docx and
    // openpyxl write them, when those are installed.
    QProcess lo;
    // OFFICE_SCRIPTS is a path fixed at build time. lo-bench.docx and lo-bench.xlsx are read from
    // the temporary folder only when the script exits with 0 within two minutes.
    lo.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OFFICE_SCRIPTS "/lodocs.py"), QStringLiteral("--resave"), dir.path(), docx, xlsx});
    if (lo.waitForFinished(120000) && lo.exitCode() == 0) {
        MeasureProcess("process: LibreOffice .docx, 300 paragraphs", dir.filePath(QStringLiteral("lo-bench.docx")), wordPoint);
        MeasureProcess("process: LibreOffice .xlsx, 5000 rows", dir.filePath(QStringLiteral("lo-bench.xlsx")), bookPoint);
    } else {
        std::printf("LibreOffice documents skipped: %s\n", lo.readAllStandardError().constData());
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(OFFICE_SCRIPTS "/pydocs.py"), QStringLiteral("--bench"), dir.path()});
    if (py.waitForFinished(120000) && py.exitCode() == 0) {
        MeasureProcess("process: python-docx, 300 paragraphs", dir.filePath(QStringLiteral("py-bench.docx")), wordPoint);
        MeasureProcess("process: openpyxl, 5000 rows", dir.filePath(QStringLiteral("py-bench.xlsx")), bookPoint);
    } else {
        std::printf("python-docx / openpyxl documents skipped: %s\n", py.readAllStandardError().constData());
    }

    // Each entry names the generator, the file it is zipped to, the point kind checked and the
    // goal text shown in the report.
    const struct {
        const char* name;
        const char* file;
        TZipEntries (*make)();
        const char* kind;
        const char* goal;
    } hostile[] = {
        // Within the bounds: read in time linear in its names.
        {"hostile: 100 000 element names", "names.docx", ManyNames, "word.font.eastasia", "judged in linear time, <= 150 MiB"},
        {"hostile: 50 000 attributes", "attrs.docx", ManyAttributes, "word.font.eastasia", "无法检查, <= 150 MiB"},
        {"hostile: 4 000 000 empty paragraphs", "paras.docx", ManyParagraphs, "word.font.eastasia", "无法检查, <= 150 MiB"},
        {"hostile: 1 000 000 cells", "cells.xlsx", ManyCells, "excel.value", "无法检查, <= 150 MiB"},
    };
    for (const auto& h : hostile) {
        const QString path = dir.filePath(QString::fromLatin1(h.file));
        // Built and zipped in this process, so the children's peak memory leaves out the cost of
        // making the XML. The entries also give MeasureHostile the part list for the floor.
        const TZipEntries entries = h.make();
        if (!MakeZip(path, entries))
            qFatal("cannot write %s", h.file);
        MeasureHostile(h.name, path, entries, h.kind, h.goal);
    }
    return 0;
}
