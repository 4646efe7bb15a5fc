#pragma once
// The three document models behind the checks, and the reader functions of the
// kind table. Internal to the checker.

#include "officecheck/OfficeCheck.h"
#include "officecheck/OoxmlPackage.h"

#include <QHash>
#include <QMap>

#include <memory>
#include <optional>
#include <vector>

namespace OfficeCheck {

struct Outcome {
    Verdict verdict = Verdict::Cannot;
    QString expected;
    QString found;
};

Outcome Judge(bool pass, const QString& expected, const QString& found);
Outcome CannotJudge(const QString& expected, const QString& why);
// "是/有/加粗/true/1" -> true, "否/无/不加粗/false/0" -> false.
std::optional<bool> ParseYesNo(const QString& text);
// Lower-case, without blanks, for comparing names typed by a teacher.
QString Plain(const QString& text);
// "未找到单元格 {target}", failed.
Outcome NoCell(const QString& expected, const QString& target);
// An alignment as a teacher writes it, in the names the readers say ("居中对齐" -> "居中").
QString AlignWanted(const QString& expected);
// A colour as a teacher writes it ("#ddebf7") in the form files store it ("DDEBF7").
QString ColorHex(const QString& text);

// What a shading or fill point asks: any ("有", also when empty), none ("无")
// or one colour; said with its noun ("底纹" -> "有底纹", "底纹 DDEBF7", "无底纹").
struct FillWant {
    std::optional<bool> any; // unset when a colour is asked
    QString color;
    QString noun;
    QString Expected() const;
    QString Found(const QString& fill) const; // fill: hex colour, empty for none
    bool Fits(const QString& fill) const;
};
FillWant ParseFillWant(const QString& expected, const QString& noun);

// A stretch of a paragraph's or a title's text and the value it shows.
struct TextPiece {
    QString text;
    QString value;
    bool fits = false;
};
// Every piece with text must fit: neighbouring runs that show the same value
// are one part; the found value names the first part that does not fit
// ("第2部分文字（“中间”）：楷体") when the text has more than one part.
Outcome AllPieces(const std::vector<TextPiece>& pieces, const QString& expected, const QString& noText);
// The start of a text to say which one is meant: "1946年，第一台电…".
QString Snippet(const QString& text, int length = 8);

class OfficeDoc
{
public:
    enum class Format { Word, Excel, Slides };
    virtual ~OfficeDoc() = default;
    Format format() const { return m_format; }
    // Opens and models the document; nullptr with the reason when it cannot.
    static std::unique_ptr<OfficeDoc> Open(const QString& path, QString* error);
    static std::unique_ptr<OfficeDoc> OpenBytes(const QByteArray& bytes, QString* error);

protected:
    explicit OfficeDoc(Format f) : m_format(f) {}

private:
    Format m_format;
};

// ---- Word -------------------------------------------------------------------

struct WordRun {
    QString text;
    const XNode* rPr = nullptr;
};

struct WordPara {
    int number = 0;          // 1-based, in document order, counting every paragraph
    QString text;
    const XNode* pPr = nullptr;
    QString styleId;
    std::vector<WordRun> runs;
    bool inTable = false;
    bool dropCapFrame = false;
    // Where a paragraph in a table cell sits: its table, row (0-based, -1
    // when unknown) and grid column (1-based); a table style formats it by that.
    const XNode* table = nullptr;
    int row = -1, col = 0;
};

struct WordSection {
    const XNode* sectPr = nullptr;
};

class WordDoc : public OfficeDoc
{
public:
    // More paragraphs than this and the document is not checked.
    static constexpr std::size_t MaxParagraphs = 100'000;
    static std::unique_ptr<WordDoc> Load(std::unique_ptr<Package> package, QString* error);

    const std::vector<WordPara>& Paragraphs() const { return m_paras; }
    // The first paragraph containing text (a drop cap joined to its paragraph).
    const WordPara* FindParagraph(const QString& text) const;
    const XNode* BodySection() const { return m_sectPr; }
    const std::vector<const XNode*>& Tables() const { return m_tables; }
    int PictureCount() const { return m_pictures; }
    QString AllText() const;
    QStringList HeaderTexts(bool footer) const;
    bool HasPageNumberField() const;

    // Effective run properties.
    QString Font(const WordPara& p, const WordRun& r, bool eastAsia) const;
    double SizePt(const WordPara& p, const WordRun* r) const;
    bool Toggle(const WordPara& p, const WordRun& r, QStringView element) const;
    QString RunAttr(const WordPara& p, const WordRun& r, QStringView element, QStringView attr) const;
    // Effective paragraph attribute, merged attribute by attribute.
    std::optional<QString> ParaAttr(const WordPara& p, QStringView element, QStringView attr) const;
    const XNode* ParaElement(const WordPara& p, QStringView element) const;
    // Table properties: the table's own, then its style chain (the default
    // table style when it names none).
    const XNode* TableElement(const XNode& tbl, QStringView element) const;
    // The w:style elements behind a table, nearest first.
    std::vector<const XNode*> TableStyles(const XNode& tbl) const;
    // Text runs whose text is not blank.
    static std::vector<const WordRun*> TextRuns(const WordPara& p);
    double LinePitchPt() const;
    // The conditional parts of the table's style that reach a cell
    // ("nwCell", "firstRow", "band1Horz" ... "wholeTable"), strongest first,
    // as the table's w:tblLook switches them on.
    QStringList CellConditions(const XNode& tbl, int row, int rows, int col, int cols) const;
    // The first-line indent in effect: positive for a first line, negative for
    // a hanging one, in hundredths of a character when chars is set, else in
    // twips. Whichever of the two a level sets replaces the other from below.
    struct FirstIndent { double value = 0; bool chars = false; };
    FirstIndent FirstLineIndent(const WordPara& p) const;

private:
    WordDoc() : OfficeDoc(Format::Word) {}
    struct TableCell { const XNode* table = nullptr; int row = -1, col = 0; };
    void Walk(const XNode& node, const TableCell& cell);
    void WalkTable(const XNode& tbl);
    // The properties (w:rPr or w:pPr) a table style gives the paragraph's cell.
    void TableStyleChain(const WordPara& p, QStringView propsName, std::vector<const XNode*>* out) const;
    void CollectRuns(const XNode& node, WordPara* para);
    std::vector<const XNode*> RunChain(const WordPara& p, const WordRun* r) const;
    std::vector<const XNode*> ParaChain(const WordPara& p) const;
    std::vector<const XNode*> Styles(const QString& id) const;
    void StyleChain(const QString& id, QStringView propsName, std::vector<const XNode*>* out) const;
    QString ThemeFont(const QString& themeName) const;

    std::unique_ptr<Package> m_pkg;
    QString m_mainPart;
    std::vector<WordPara> m_paras;
    std::vector<const XNode*> m_tables;
    int m_pictures = 0;
    const XNode* m_sectPr = nullptr;
    struct Style { QString basedOn; const XNode* node = nullptr; };
    QHash<QString, Style> m_styles;
    QString m_defaultParaStyle;
    QString m_defaultTableStyle;
    const XNode* m_defaultRPr = nullptr;
    const XNode* m_defaultPPr = nullptr;
    QHash<QString, QString> m_themeFonts; // "majorEastAsia" ... -> typeface
    QStringList m_headers, m_footers;
    bool m_pageField = false;
    bool m_tooLarge = false;
};

// ---- Excel ------------------------------------------------------------------

struct XlCell {
    QString value;   // shown value (shared strings resolved), cached for formulas
    QString formula; // without "=", as written; empty for a shared formula's followers
    int sharedIndex = -1; // a follower of that shared formula
    bool isNumber = false;
    int style = 0;
};

struct XlShared {
    int row = 0, col = 0;
    QString formula;
};

struct XlChart {
    QString type;    // c:barChart col -> "柱形图" ...
    QString title;
    QString titleRef; // the cell a title is linked to, when its text is not cached
    QStringList refs; // every series reference, as written
};

struct XlSheet {
    QString name;
    QMap<QPair<int, int>, XlCell> cells; // (row, col), 1-based
    QHash<int, double> rowHeights;       // custom heights, pt
    std::vector<std::pair<std::pair<int, int>, double>> colWidths; // (min,max) -> width
    QStringList merged;
    QString autoFilter;
    QStringList condRanges;
    std::vector<XlChart> charts;
    QHash<int, XlShared> shared; // shared formulas by index, expanded when asked for

    // The cell's formula without "=", a shared formula moved to the cell.
    QString Formula(int row, int col) const;
};

struct XlXf {
    int numFmt = 0, font = 0, fill = 0, border = 0;
    QString hAlign, vAlign;
};

struct XlFont {
    QString name;
    double size = 11;
    bool bold = false, italic = false;
    QString underline, color;
};

class ExcelDoc : public OfficeDoc
{
public:
    // More cells than this in the workbook and it is not checked.
    static constexpr qint64 MaxCells = 250'000;
    static std::unique_ptr<ExcelDoc> Load(std::unique_ptr<Package> package, QString* error);
    const std::vector<XlSheet>& Sheets() const { return m_sheets; }
    // "Sheet1!B6", "B6" (first sheet), "Sheet1![合计]7" (column by header).
    bool Locate(const QString& target, const XlSheet** sheet, int* row, int* col) const;
    const XlSheet* SheetByTarget(const QString& target) const;
    const XlXf& Xf(int index) const;
    const XlFont& Font(int index) const;
    QString NumFmtCode(int id) const;
    QString FillColor(int index) const; // empty when none
    bool HasBorder(int index) const;

private:
    ExcelDoc() : OfficeDoc(Format::Excel) {}
    bool LoadSheet(const QString& part, XlSheet* sheet, const QStringList& shared, QString* error);
    void LoadCharts(const QString& part, const XNode& sheetRoot, XlSheet* sheet);
    void ResolveChartTitles();
    std::unique_ptr<Package> m_pkg;
    std::vector<XlSheet> m_sheets;
    std::vector<XlXf> m_xfs;
    std::vector<XlFont> m_fonts;
    QStringList m_fills;
    std::vector<bool> m_borders;
    QHash<int, QString> m_numFmts;
    qint64 m_cellCount = 0;
};

// Word tables: a cell's width in grid columns, and the widest row's.
int GridSpan(const XNode& tc);
int GridColumns(const XNode& tbl);

// Cell references: "B6" <-> (6, 2).
bool ParseCellRef(QStringView ref, int* row, int* col);
QString CellRef(int row, int col);
QString ShiftFormula(const QString& formula, int dRow, int dCol);
// A formula as compared: no "=", no blanks outside strings, upper case; "$"
// removed unless keepDollar (absolute references asked for are part of it).
QString NormalFormula(QString formula, bool keepDollar = false);

// ---- PowerPoint -------------------------------------------------------------

struct Slide {
    QString part;
    const XNode* root = nullptr;
    const XNode* layout = nullptr;
    const XNode* master = nullptr;
    QHash<QString, QString> rels;
};

class SlideDoc : public OfficeDoc
{
public:
    static std::unique_ptr<SlideDoc> Load(std::unique_ptr<Package> package, QString* error);
    const std::vector<Slide>& Slides() const { return m_slides; }
    const Slide* SlideByTarget(const QString& target) const;
    QString ThemeName() const { return m_themeName; }
    QString ThemeFont(const QString& ref) const; // "+mj-ea" -> typeface

private:
    SlideDoc() : OfficeDoc(Format::Slides) {}
    std::unique_ptr<Package> m_pkg;
    std::vector<Slide> m_slides;
    QString m_themeName;
    QHash<QString, QString> m_themeFonts;
};

// A placeholder shape of a slide (type "title", "ctrTitle", "sldNum", "ftr" ...).
const XNode* Placeholder(const XNode* slideRoot, QStringView type);
QString ShapeText(const XNode* shape);
QString TransitionName(const Slide& s);
QString LayoutName(const Slide& s);

// ---- the readers of the kind table ------------------------------------------

using Reader = Outcome (*)(const OfficeDoc& doc, const QString& target, const QString& expected);

struct Kind {
    const char16_t* name;
    OfficeDoc::Format format;
    const char16_t* wording;
    Reader reader;
};

const Kind* FindKind(const QString& name);

// Readers, one per kind (WordChecks.cpp, ExcelChecks.cpp, SlideDoc.cpp).
Outcome WordFontEastAsia(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordFontLatin(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordFontSize(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordBold(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordItalic(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordUnderline(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordColor(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordAlign(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordIndentFirst(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordIndentLeft(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordIndentRight(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordLineSpacing(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordSpaceBefore(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordSpaceAfter(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordShading(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordBorder(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordDropCap(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordPageSize(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordOrientation(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordMarginTop(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordMarginBottom(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordMarginLeft(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordMarginRight(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordColumns(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordHeader(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordFooter(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordPageNumber(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordTable(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordTableAlign(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordTableShading(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordTextPresent(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordTextAbsent(const OfficeDoc&, const QString& target, const QString& expected);
Outcome WordPicture(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelValue(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelFormula(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelNumFmt(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelFontName(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelFontSize(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelFontBold(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelFill(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelAlign(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelBorder(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelMerged(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelRowHeight(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelColWidth(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelSorted(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelAutoFilter(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelSheetName(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelCondFormat(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelChartType(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelChartTitle(const OfficeDoc&, const QString& target, const QString& expected);
Outcome ExcelChartRange(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideCount(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideLayout(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTransition(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTitleText(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTitleFont(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTitleSize(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlidePicture(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTable(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideHyperlink(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideNumber(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideFooter(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideBackground(const OfficeDoc&, const QString& target, const QString& expected);
Outcome SlideTheme(const OfficeDoc&, const QString& target, const QString& expected);

QStringList CompareWord(const WordDoc& ref, const WordDoc& cand);
QStringList CompareExcel(const ExcelDoc& ref, const ExcelDoc& cand);
QStringList CompareSlides(const SlideDoc& ref, const SlideDoc& cand);

} // namespace OfficeCheck
