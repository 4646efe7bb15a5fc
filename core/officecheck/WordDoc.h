#pragma once
// The Word document model: paragraphs with their runs, styles, table styles,
// sections, headers and footers, and the effective properties an office suite
// shows; the facts the checks and the reference comparison share.

#include "officecheck/OfficeDoc.h"
#include "officecheck/ThemeFonts.h"

namespace OfficeCheck {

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
    int tableRows = 0, tableCols = 0; // the table's size, counted once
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
    struct TableCell { const XNode* table = nullptr; int row = -1, col = 0, rows = 0, cols = 0; };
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
    ThemeFonts m_theme;
    QStringList m_headers, m_footers;
    bool m_pageField = false;
    bool m_tooLarge = false;
};

// Word tables: a cell's width in grid columns, and the widest row's.
int GridSpan(const XNode& tc);
int GridColumns(const XNode& tbl);


// Facts of a paragraph or a section, in the words the rows use.
QString AlignName(const QString& jc);
// An indent in characters of the paragraph's font size, whichever way it is stored.
double IndentChars(const WordDoc& doc, const WordPara& p, QStringView charsAttr, QStringView twipsAttr,
                   QStringView negCharsAttr, QStringView negTwipsAttr);
struct LineSpacing {
    QString rule = QStringLiteral("auto"); // "auto" (multiple), "exact", "atLeast"
    double value = 1; // multiple, or points
};
QString LineSpacingText(const LineSpacing& s);
LineSpacing ParaLineSpacing(const WordDoc& doc, const WordPara& p);
// A shading's colour (hex), empty for none.
QString ShadingFill(const XNode* shd);
double SectionTwips(const WordDoc& doc, QStringView element, QStringView attr, double fallback);
QString PaperText(double w, double h);

// Differences of a candidate's document from the reference (WordCompare.cpp).
QStringList CompareWord(const WordDoc& ref, const WordDoc& cand);

} // namespace OfficeCheck
