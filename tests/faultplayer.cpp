// Test helper: faultplayer FOLDER plays paper 5 of the bank in FOLDER as user 7
// in the exam window: ticks B, moves on, ticks A and C, moves on, says "moved"
// and waits to be killed.
#include "ProgramFolder.h"
#include "UnDm.h"
#include "exam/ExamWidgets.h"
#include "exam/UnExam.h"

#include <QApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2)
        return 2;
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    TDm dm(nullptr, TDbConnection::Embedded(ProgramFolder() + QStringLiteral("TKDB.db")));
    QString error;
    if (!dm.Connect(&error))
        return 1;
    dm.UserID = 7;
    dm.SubjectID = 11;
    TFrmExam w;
    w.PaperID = 5;
    w.StartExam();
    w.findChild<TOptionBox*>(QStringLiteral("CKB"))->click();
    w.BtnNextClick();
    w.findChild<TOptionBox*>(QStringLiteral("CKA"))->click();
    w.findChild<TOptionBox*>(QStringLiteral("CKC"))->click();
    w.BtnNextClick();
    std::printf("moved\n");
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
}
