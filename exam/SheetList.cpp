/*
 * Fills the answer-sheet list with one numbered item per question and keeps each item's state icon
 * in step with the sheet. Fill and SelectRow block signals, so changes the window makes itself
 * raise no selection notice. The icon number is stored on each item so that an unchanged icon is
 * skipped.
 */
#include "SheetList.h"

#include "AnswerSheet.h"
#include "ExamWidgets.h"

namespace {

// The icon's number is kept beside the picture so it can be read back, and an
// unchanged icon is not drawn again.
void setSheetIcon(QListWidgetItem* item, int icon)
{
    // When the item already holds this number, drawing it again is skipped.
    if (item->data(TSheetList::IconRole).isValid() && item->data(TSheetList::IconRole).toInt() == icon)
        return;
    item->setData(TSheetList::IconRole, icon);
    item->setIcon(SheetIcons::Icon(icon));
}

} // namespace

TSheetList::TSheetList(QWidget* parent) : QListWidget(parent) {}

void TSheetList::Fill(const TAnswerSheet& sheet)
{
    const QSignalBlocker block(this);
    clear();
    for (int n = 0; n < sheet.Count(); ++n) {
        auto* listItem = new QListWidgetItem(QString::number(n + 1), this);
        // The answer id is stored as text.
        listItem->setData(AnswerIdRole, QString::number(sheet.Item(n).AnswerID));
        listItem->setTextAlignment(Qt::AlignHCenter | Qt::AlignBottom);
        setSheetIcon(listItem, sheet.Icon(n));
    }
}

void TSheetList::RefreshIcons(const TAnswerSheet& sheet, bool review)
{
    // The loop stops at the shorter of the list and the sheet, so a list and sheet of different
    // sizes never go out of range.
    for (int i = 0; i < count() && i < sheet.Count(); ++i)
        setSheetIcon(item(i), review ? TAnswerSheet::ReviewIcon(sheet.Item(i)) : sheet.Icon(i));
}

void TSheetList::SelectRow(int index)
{
    const QSignalBlocker block(this);
    if (index < 0)
        clearSelection();
    else
        setCurrentRow(index);
}

int TSheetList::SelectedIndex() const
{
    const QList<QListWidgetItem*> selected = selectedItems();
    // With several items selected, the row of the first one is returned.
    return selected.isEmpty() ? -1 : row(selected.first());
}
