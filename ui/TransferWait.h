#pragma once
// Waiting for transfers the candidate asked for (the reference files a check
// needs): the window's loop keeps running, its clock ticking, and after
// 300 ms a box says what it waits for, with 取消.

#include <QString>

class QWidget;
class TTransfers;

// Returns when the transfers have ended (true) or the candidate gave up
// (false: they are ended too).
bool WaitForTransfers(QWidget* parent, const QString& waitingText, TTransfers& running);
