#pragma once
// The entry sequence: one running copy, the data module, the login window and,
// after a login, the main window until it closes. Returns the exit code.

#include <memory>

class QApplication;
class TDbConnection;

int RunEntrySequence(QApplication& app);
// The same on the given connection instead of the one this build opens.
int RunEntrySequence(QApplication& app, std::unique_ptr<TDbConnection> connection);
