#pragma once
// What the candidate gives for the question on screen, between the window's
// controls and the session: a choice's ticks judged and stored when the
// question is left (with 显示答案, a wrong one first shows the correct
// answer), an Office question's mark stored with its row, the 标记 and 收藏
// buttons and what a click on them keeps. A store that fails is said in a
// box with the reason; the sheet and the mark button keep what the bank holds.

#include <QString>

class QCheckBox;
class QPushButton;
class QWidget;
class TChoicePage;
class TExamSession;

class TQuestionAnswer
{
public:
    struct Controls
    {
        TChoicePage* Page = nullptr;
        QCheckBox* ShowAnswer = nullptr;
        QPushButton* Mark = nullptr;
        QPushButton* Collect = nullptr;
    };
    TQuestionAnswer(QWidget* window, TExamSession& session, const Controls& controls);

    // Stores the question on screen as leaving it does; true when there was
    // nothing to store (review, no question, neither choice nor Office).
    bool Save();
    // Keeps the ticks as they change, until the question is stored.
    void KeepTicks();
    void StoreFailed(const QString& reason);
    // The buttons' captions for the question just shown.
    void ShowFlags();
    // 标记: the mark waits on the sheet until the question is stored.
    void ToggleMark();
    // 收藏: stored at once.
    void ToggleCollect();

private:
    void showPendingMark();

    QWidget* m_window;
    TExamSession& m_session;
    Controls m_controls;
};
