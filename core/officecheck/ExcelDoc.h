#pragma once
// The Excel workbook model: sheets with their cells, shared formulas, styles
// and charts (on worksheets and chart sheets), and cell references.

#include "officecheck/OfficeDoc.h"

#include <QMap>

namespace OfficeCheck {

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
    bool LoadSharedStrings(const QString& part, QStringList* shared, QString* error);
    void LoadCharts(const QString& part, const QStringList& drawingIds, XlSheet* sheet);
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

// Cell references: "B6" <-> (6, 2).
bool ParseCellRef(QStringView ref, int* row, int* col);
QString CellRef(int row, int col);
QString ShiftFormula(const QString& formula, int dRow, int dCol);
// A formula as compared: no "=", no blanks outside strings, upper case; "$"
// removed unless keepDollar (absolute references asked for are part of it).
QString NormalFormula(QString formula, bool keepDollar = false);
// A cell's value as shown in a row: numbers in their shortest form.
QString ShownNumber(const XlCell& c);

// Differences of a candidate's workbook from the reference (ExcelCompare.cpp).
QStringList CompareExcel(const ExcelDoc& ref, const ExcelDoc& cand);

} // namespace OfficeCheck
