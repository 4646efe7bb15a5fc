#pragma once
// The Office exam bar: a small frameless window above every other, shown
// while the candidate works on a task file in the office program. It keeps
// the question and the time left in view and offers 检查答案, 返回试卷 and
// 交卷, each running the exam window's own handler.

#include <QPoint>
#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class FrmOfficeBar;
}

class TFrmOfficeBar : public QWidget
{
    Q_OBJECT
public:
    // A window of its own (no parent), so that it stays up while the exam
    // window is minimised.
    TFrmOfficeBar();
    ~TFrmOfficeBar() override;

    // "第3题 Word".
    void ShowQuestion(int number, const QString& kind);
    // The exam window's clock text, red as there.
    void ShowTime(const QString& text, bool red);
    // At the top right of the work area of the screen the exam window is on.
    void Place(const QWidget* exam);

    void BtnCheckClick();
    void BtnBackClick();
    void BtnCompleteClick();

    // What the buttons run, set by the exam window.
    std::function<void()> CheckRequested;
    std::function<void()> BackRequested;
    std::function<void()> CompleteRequested;

protected:
    // Frameless, so it is dragged by any free spot of the bar.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<Ui::FrmOfficeBar> ui;
    QPoint m_grab;
};
