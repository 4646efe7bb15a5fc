#pragma once
// Handing the paper in once the question on screen is stored: the
// candidate's yes (naming the questions not answered), the wait for the
// answer journal, the Office questions with check points checked and scored
// once more (their files read off the window's thread) and the exam
// completed. A step that fails says why in a box and stops the rest.

class QWidget;
class TExamSession;
class TSyncState;
struct TExamResult;

// False when the candidate said no or a step failed; boxes open over window.
bool HandInPaper(QWidget* window, TExamSession& session, TSyncState& sync, bool ask, TExamResult* outcome);
