#pragma once
// Answering from the keyboard in the exam window. Every key goes through the
// window's own handlers, so it does exactly what the matching click does,
// under the same busy guard:
//   A–F, 1–6           tick option A–F (as a click on its picture)
//   ←, PageUp          previous question ("上一题")
//   →, PageDown        next question ("下一题")
//   Home, End          first, last question
//   M                  mark ("标记"),  S  collect ("收藏")
// While the Office task page has the focus, keys belong to the page.

#include <QObject>
#include <Qt>

class TFrmExam;

enum class ExamKeyAction { None, Tick, Previous, Next, First, Last, Mark, Collect };

struct TExamKey
{
    ExamKeyAction Action = ExamKeyAction::None;
    int Option = -1; // 0..5 for Tick
    bool operator==(const TExamKey& o) const { return Action == o.Action && Option == o.Option; }
};

// What a key without modifiers does in the exam window.
TExamKey ExamKeyFor(int key);

// Makes the window answer the keys above. They are window shortcuts, off
// while the focus is inside the task page (looked up at every focus move, as
// the page is made at the first Office question).
// Returns the watch on the application's focus; the window ends it first
// thing when it goes, before its children (and their focus) go.
QMetaObject::Connection InstallExamKeys(TFrmExam* window);
