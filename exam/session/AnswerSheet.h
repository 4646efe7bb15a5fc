#pragma once
// The answer sheet of one exam, without widgets: one item per answer row, in
// sheet order, holding what the database holds for that row, and which item's
// question is on screen. The window, submission and review all read it; an
// item changes only after the statement that stores it succeeded.

#include <QString>
#include <QStringList>
#include <QVector>

struct TSheetItem
{
    int AnswerID = 0;
    int QuestionID = 0;   // 0 until the row was loaded
    int QuestionType = 0; // 0 until the row was loaded
    int Status = 0;       // F_ANSWER_STATUS: 1 when an answer is stored, -1 when not a number
    int Mark = 0;         // F_MARK_STATUS
    int Judge = 0;        // F_JUGE_FLAG
    int Complete = 0;     // F_COMPLETE_FLAG
    QString UserAnswer;   // F_USER_ANSWER
    double Score = 0.0;     // F_SCORE of the question (review)
    double UserScore = 0.0; // F_USER_SCORE (review)
};

// The sheet's state icons: the six of an exam in progress, then the four of review.
namespace SheetIcon {
enum : int {
    Unanswered = 0, Answered = 1, OnScreen = 2, MarkedUnanswered = 3, MarkedAnswered = 4, MarkedOnScreen = 5,
    Right = 6, Wrong = 7, NotAnswered = 8, Office = 9,
    Count = 10
};
}

class TAnswerSheet
{
public:
    void Clear();
    void Append(const TSheetItem& item);
    // An item as the sheet statement reads it: status and mark as text. A status
    // that is not a number shows icon 0 and counts as not answered.
    void AppendStored(int answerId, const QString& status, const QString& mark, int judge, int complete);
    int Count() const { return int(m_items.size()); }
    const TSheetItem& Item(int index) const { return m_items.at(index); }
    TSheetItem& Item(int index) { return m_items[index]; }
    int IndexOfAnswer(int answerId) const;

    // The item whose question is on screen; -1 before the first question loads.
    int Current() const { return m_current; }
    // The question of this item is now on screen.
    void SetCurrent(int index, int questionId, int questionType, int storedMark, const QString& storedAnswer);
    // The mark shown for the question on screen; it reaches the item with its answer.
    int PendingMark() const { return m_pendingMark; }
    void SetPendingMark(int mark) { m_pendingMark = mark; }
    // The answer (and the pending mark) of the question on screen was stored.
    void Stored(int status, const QString& answer);
    // The pending mark was stored on its own (Office questions).
    void MarkStored();
    // A store failed: what is shown goes back to what the database holds.
    void StoreFailed();

    // Items whose answer status is 0 (Office questions included).
    int Unanswered() const;
    // Every row carries the completion flag: the exam was submitted.
    bool Submitted() const;

    // The icon of an item while the exam runs: status, plus 3 when marked; the
    // question on screen shows 2, or 5 when marked; 0 for a status that is not
    // a number.
    int Icon(int index) const;
    // The icon of an item in review: Office, not answered, right (full score) or wrong.
    static int ReviewIcon(const TSheetItem& item);

    QStringList StatusTexts() const;
    QStringList MarkTexts() const;
    QStringList JudgeTexts() const;
    QStringList CompleteTexts() const;

private:
    QVector<TSheetItem> m_items;
    int m_current = -1;
    int m_pendingMark = 0;
};
