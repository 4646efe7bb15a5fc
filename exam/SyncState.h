#pragma once
// The answer journal of SQL Server as the exam window shows it: its state in
// the status area, each answer the server refused once in a box, and the wait
// for every store before the paper is handed in. On the embedded bank there
// is no journal and this does nothing.

#include <QObject>

class QLabel;
class QWidget;
class TBusyGuard;

class TSyncState : public QObject
{
    Q_OBJECT
public:
    // Boxes open over window; a refusal waits for guard, as a handler does.
    TSyncState(QWidget* window, QLabel* state, TBusyGuard& guard);

    // Waits, with a box and 取消, until the journal has sent every store;
    // false (having said so) when the candidate gave up or time ran out.
    bool WaitForStores();

private:
    void showState();
    void showRefusals();

    QWidget* m_window;
    QLabel* m_state;
    TBusyGuard& m_guard;
};
