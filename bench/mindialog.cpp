// The smallest Qt Widgets program with one dialog: the baseline for the
// client's start time and memory.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("一个对话框"));
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(QStringLiteral("一个对话框"), &dialog));
    dialog.resize(360, 240);
    dialog.show();
    return app.exec();
}
