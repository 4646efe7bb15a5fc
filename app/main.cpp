// 砚桥题库: the program's entry.

#include "ProcessSetup.h"
#include "Entry.h"

#include <QApplication>

// PrepareProcess runs before QApplication exists, NameApplication only after it.
int main(int argc, char** argv)
{
    PrepareProcess();
    QApplication app(argc, argv);
    NameApplication();
    return RunEntrySequence(app);
}
