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

#include <functional>

class QWidget;

enum class ExamKeyAction { None, Tick, Previous, Next, First, Last, Mark, Collect };

struct TExamKey
{
    ExamKeyAction Action = ExamKeyAction::None;
    int Option = -1; // 0..5 for Tick
    bool operator==(const TExamKey& o) const { return Action == o.Action && Option == o.Option; }
};

// What a key without modifiers does in the exam window.
TExamKey ExamKeyFor(int key);

// Makes the window answer the keys above: each calls act with its action.
// They are window shortcuts, off while the focus is inside the task page
// (page() is asked at every focus move, as the page is made at the first
// Office question; null while there is none).
// Returns the watch on the application's focus; the window ends it first
// thing when it goes, before its children (and their focus) go.
QMetaObject::Connection InstallExamKeys(QWidget* window, std::function<void(TExamKey)> act,
                                        std::function<const QWidget*()> page);
