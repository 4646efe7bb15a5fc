#pragma once
// Controls of the exam window: the option box (radio or check mode, wrapped
// caption), the picture that reports clicks and opens a large view from its
// context menu, the question's scroll area and the answer-sheet icons.

#include <QAbstractButton>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QVector>

#include <memory>

class QMenu;

class TOptionBox : public QAbstractButton
{
    Q_OBJECT
public:
    explicit TOptionBox(QWidget* parent = nullptr);
    void SetRadioMode(bool radio);
    bool RadioMode() const { return m_radio; }
    QSize sizeHint() const override { return {838, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

private:
    bool m_radio = true;
};

class TImage : public QLabel
{
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr);
    // Empties the picture; the control keeps its place with height 0.
    void Clear();
    // A line in place of the picture while it comes, or after it failed.
    void ShowLoading();
    void ShowFailed();
    void ShowPicture(const QImage& picture);
    bool Failed() const { return m_failed; }
    // Sized to the picture, or to the line in its place, or 0 high without either.
    void FitToPicture();
    // The context menu: "查看大图" opens the picture at full size. Null
    // without a picture.
    std::unique_ptr<QMenu> MakeContextMenu();

signals:
    // A click on the picture; on a failed one, retryClicked instead.
    void clicked();
    void retryClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void showLine(const QString& text, const QString& colour);
    bool m_failed = false;
};

// The scroll area of a choice question: a wheel message scrolls 8 pixels
// whatever its size, the pointer entering gives it the focus (so the wheel and
// keys reach it), and a new width of its view is reported for the layout.
class TQuestionScroll : public QScrollArea
{
    Q_OBJECT
public:
    explicit TQuestionScroll(QWidget* parent = nullptr);

signals:
    void viewWidthChanged(int width);

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
};

namespace SheetIcons {
// The 24×24 state icons (numbered as SheetIcon in AnswerSheet.h), drawn at
// 1x, 2x and 3x so they stay crisp.
QIcon Icon(int index);
} // namespace SheetIcons
