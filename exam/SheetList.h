#pragma once
// The answer sheet of the exam window: one numbered item per question with
// its state icon. Selecting an item is how the candidate moves; the window
// sets the selection itself without a notice.

#include <QListWidget>

class TAnswerSheet;

class TSheetList : public QListWidget
{
    Q_OBJECT
public:
    explicit TSheetList(QWidget* parent = nullptr);

    // Items carry their answer id and their state icon number.
    static constexpr int AnswerIdRole = Qt::UserRole;
    static constexpr int IconRole = Qt::UserRole + 1;

    // One item per question of the sheet, nothing selected.
    void Fill(const TAnswerSheet& sheet);
    // Each item's icon as the sheet has it now (review icons in review).
    void RefreshIcons(const TAnswerSheet& sheet, bool review);
    // Selects row index (none when negative) without a selection notice.
    void SelectRow(int index);
    // The selected row, or -1.
    int SelectedIndex() const;
};
