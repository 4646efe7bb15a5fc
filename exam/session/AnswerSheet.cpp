/*
 * Holds one item per answer row plus the item on screen and its pending mark. SetCurrent seeds the
 * pending mark from the stored one. Stored and MarkStored copy it into the item only after a store
 * succeeds, and StoreFailed puts it back to what the item holds. Items therefore follow the
 * database while the pending mark follows the screen. Icon and ReviewIcon turn items into icon
 * numbers, and the *Texts methods give one decimal text per item in sheet order.
 */
#include "AnswerSheet.h"

#include <functional>

namespace {
// Maps every item through field to its decimal text, keeping sheet order.
QStringList texts(const QVector<TSheetItem>& items, const std::function<int(const TSheetItem&)>& field)
{
    QStringList out;
    out.reserve(items.size());
    for (const TSheetItem& item : items)
        out << QString::number(field(item));
    return out;
}
} // namespace

void TAnswerSheet::Clear()
{
    m_items.clear();
    // With m_current at -1, Stored, MarkStored and StoreFailed do nothing until SetCurrent picks
    // an item.
    m_current = -1;
    m_pendingMark = 0;
}

void TAnswerSheet::Append(const TSheetItem& item)
{
    m_items.append(item);
}

void TAnswerSheet::AppendStored(int answerId, const QString& status, const QString& mark, int judge, int complete)
{
    TSheetItem item;
    item.AnswerID = answerId;
    bool ok = false;
    item.Status = status.toInt(&ok);
    // Non-numeric text such as "x" and negatives such as "-2" both become -1, which Icon shows as
    // Unanswered and Unanswered() counts.
    if (!ok || item.Status < 0)
        item.Status = -1;
    // Only the exact text "0" means unmarked; any other text, empty included, reads as marked.
    item.Mark = mark == QLatin1String("0") ? 0 : 1;
    item.Judge = judge;
    item.Complete = complete;
    m_items.append(item);
}

// Linear scan that returns the first matching row, or -1 when the answer is not on the sheet.
int TAnswerSheet::IndexOfAnswer(int answerId) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_items.at(i).AnswerID == answerId)
            return i;
    }
    return -1;
}

void TAnswerSheet::SetCurrent(int index, int questionId, int questionType, int storedMark, const QString& storedAnswer)
{
    // An out-of-range index leaves the current item and the pending mark untouched.
    if (index < 0 || index >= Count())
        return;
    m_current = index;
    TSheetItem& item = m_items[index];
    item.QuestionID = questionId;
    item.QuestionType = questionType;
    item.Mark = storedMark;
    item.UserAnswer = storedAnswer;
    m_pendingMark = storedMark;
}

void TAnswerSheet::Stored(int status, const QString& answer)
{
    if (m_current < 0)
        return;
    TSheetItem& item = m_items[m_current];
    item.Status = status;
    item.UserAnswer = answer;
    // The answer statement stores the pending mark with the answer, so the item takes it too.
    item.Mark = m_pendingMark;
}

void TAnswerSheet::MarkStored()
{
    if (m_current >= 0)
        m_items[m_current].Mark = m_pendingMark;
}

void TAnswerSheet::StoreFailed()
{
    // Reverts the shown mark to the item's stored mark.
    if (m_current >= 0)
        m_pendingMark = m_items.at(m_current).Mark;
}

int TAnswerSheet::Unanswered() const
{
    int n = 0;
    for (const TSheetItem& item : m_items)
        n += item.Status != 1 ? 1 : 0;
    return n;
}

bool TAnswerSheet::Submitted() const
{
    // An empty sheet never counts as submitted.
    if (m_items.isEmpty())
        return false;
    for (const TSheetItem& item : m_items) {
        if (item.Complete != 1)
            return false;
    }
    return true;
}

int TAnswerSheet::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return SheetIcon::Unanswered;
    const TSheetItem& item = m_items.at(index);
    if (item.Status < 0)
        return SheetIcon::Unanswered;
    // The item on screen ignores its status unless that status is negative, and shows only whether
    // the pending mark is set.
    if (index == m_current)
        return m_pendingMark ? SheetIcon::MarkedOnScreen : SheetIcon::OnScreen;
    // For example, Status 1 with Mark 1 gives 4 (MarkedAnswered), and Status 0 with Mark 1 gives 3
    // (MarkedUnanswered).
    return item.Mark ? item.Status + 3 : item.Status;
}

int TAnswerSheet::ReviewIcon(const TSheetItem& item)
{
    // Type 4 shows the Office icon whatever its status or score.
    if (item.QuestionType == 4)
        return SheetIcon::Office;
    if (item.Status != 1)
        return SheetIcon::NotAnswered;
    // A score at or above the question's score counts as right; anything lower counts as wrong.
    return item.UserScore >= item.Score ? SheetIcon::Right : SheetIcon::Wrong;
}

QStringList TAnswerSheet::StatusTexts() const { return texts(m_items, [](const TSheetItem& i) { return i.Status; }); }
QStringList TAnswerSheet::MarkTexts() const { return texts(m_items, [](const TSheetItem& i) { return i.Mark; }); }
QStringList TAnswerSheet::JudgeTexts() const { return texts(m_items, [](const TSheetItem& i) { return i.Judge; }); }
QStringList TAnswerSheet::CompleteTexts() const { return texts(m_items, [](const TSheetItem& i) { return i.Complete; }); }
