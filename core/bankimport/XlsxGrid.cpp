// The only file of the bank import that knows the Office checker's reader.

#include "XlsxGrid.h"

#include "officecheck/ExcelDoc.h"

namespace BankImport {

namespace {

// Checked before the grid is allocated, so a sheet whose last non-empty cell lies beyond these
// bounds is refused rather than filled.
constexpr int MaxColumns = 64;
constexpr int MaxRows = 200000;

// Owns the opened document and frees it on every return. rows is cleared first, so any failure
// leaves it empty.
bool gridOf(std::unique_ptr<OfficeCheck::OfficeDoc> doc, const QString& preferred, QVector<QStringList>* rows, QString* error)
{
    rows->clear();
    const auto* book = dynamic_cast<const OfficeCheck::ExcelDoc*>(doc.get());
    if (!book) {
        *error = QStringLiteral("不是 Excel 工作簿");
        return false;
    }
    const auto& sheets = book->Sheets();
    if (sheets.empty()) {
        *error = QStringLiteral("工作簿中没有工作表");
        return false;
    }
    // Uses the first sheet unless a sheet carries the preferred name. When several sheets share
    // that name, the last match wins.
    const OfficeCheck::XlSheet* sheet = &sheets.front();
    for (const auto& s : sheets) {
        if (s.name == preferred)
            sheet = &s;
    }
    // The extent counts only cells with text, so cells holding empty text past the data add
    // nothing: text at (3,2) and (1,5) gives 3 rows of 5 columns.
    int lastRow = 0;
    int lastCol = 0;
    for (auto it = sheet->cells.cbegin(); it != sheet->cells.cend(); ++it) {
        if (it.value().value.isEmpty())
            continue;
        lastRow = qMax(lastRow, it.key().first);
        lastCol = qMax(lastCol, it.key().second);
    }
    if (lastRow > MaxRows || lastCol > MaxColumns) {
        *error = QStringLiteral("工作表超过 %1 行或 %2 列").arg(MaxRows).arg(MaxColumns);
        return false;
    }
    rows->fill(QStringList(lastCol, QString()), lastRow);
    // Keys are 1-based. Keys below 1 and empty cells beyond the extent fail the bounds test and
    // are skipped, and an all-empty sheet succeeds with no rows.
    for (auto it = sheet->cells.cbegin(); it != sheet->cells.cend(); ++it) {
        const int r = it.key().first;
        const int c = it.key().second;
        if (r >= 1 && r <= lastRow && c >= 1 && c <= lastCol)
            (*rows)[r - 1][c - 1] = it.value().value;
    }
    return true;
}

} // namespace

bool ReadSheetGrid(const QString& path, const QString& preferred, QVector<QStringList>* rows, QString* error)
{
    QString why;
    // The two entry points differ only in how the workbook is opened. An open failure puts the
    // reader's reason inside the error text.
    std::unique_ptr<OfficeCheck::OfficeDoc> doc = OfficeCheck::OfficeDoc::Open(path, &why);
    if (!doc) {
        *error = QStringLiteral("无法读取工作簿（%1）").arg(why);
        return false;
    }
    return gridOf(std::move(doc), preferred, rows, error);
}

bool ReadSheetGridBytes(const QByteArray& bytes, const QString& preferred, QVector<QStringList>* rows, QString* error)
{
    QString why;
    std::unique_ptr<OfficeCheck::OfficeDoc> doc = OfficeCheck::OfficeDoc::OpenBytes(bytes, &why);
    if (!doc) {
        *error = QStringLiteral("无法读取工作簿（%1）").arg(why);
        return false;
    }
    return gridOf(std::move(doc), preferred, rows, error);
}

} // namespace BankImport
