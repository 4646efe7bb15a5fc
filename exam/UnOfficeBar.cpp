/*
 * Provides a small frameless window that stays on top while an office program covers the exam,
 * with no parent. It shows the question number and kind and the time. Each of its three buttons
 * calls its own callback member (CheckRequested, BackRequested or CompleteRequested), and an unset
 * callback does nothing. Place puts the bar near the top right of the exam's screen, and pressing
 * and dragging with the left button moves it.
 */
#include "UnOfficeBar.h"

#include "ui_UnOfficeBar.h"

#include <QMouseEvent>
#include <QScreen>

TFrmOfficeBar::TFrmOfficeBar()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::FrmOfficeBar>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("FrmOfficeBar"));
    // A frameless window still needs an edge to stand out from the document below.
    setStyleSheet(QStringLiteral("QWidget#FrmOfficeBar { border: 1px solid #7a8ba0; }"));
    setAttribute(Qt::WA_StyledBackground);
    connect(ui->BtnCheck, &QPushButton::clicked, this, &TFrmOfficeBar::BtnCheckClick);
    connect(ui->BtnBack, &QPushButton::clicked, this, &TFrmOfficeBar::BtnBackClick);
    connect(ui->BtnComplete, &QPushButton::clicked, this, &TFrmOfficeBar::BtnCompleteClick);
}

TFrmOfficeBar::~TFrmOfficeBar() = default;

void TFrmOfficeBar::ShowQuestion(int number, const QString& kind)
{
    // trimmed drops the trailing space when kind is empty: number 3 with no kind gives "第3题".
    ui->LBQuestion->setText(QStringLiteral("第%1题 %2").arg(number).arg(kind).trimmed());
}

void TFrmOfficeBar::ShowTime(const QString& text, bool red)
{
    ui->LTime->setText(text);
    // An empty style sheet returns the time to the default colour.
    ui->LTime->setStyleSheet(red ? QStringLiteral("color: #d81e06;") : QString());
}

void TFrmOfficeBar::Place(const QWidget* exam)
{
    adjustSize();
    // Falls back to the bar's own screen when no exam window is given or it has none.
    const QScreen* screen = exam && exam->screen() ? exam->screen() : this->screen();
    const QRect area = screen->availableGeometry();
    // adjustSize runs first so width is final. For example, on a 1920-wide area at the origin, a
    // bar 300 wide goes to x 1603, y 16.
    move(area.right() - width() - 16, area.top() + 16);
}

void TFrmOfficeBar::BtnCheckClick()
{
    if (CheckRequested)
        CheckRequested();
}

void TFrmOfficeBar::BtnBackClick()
{
    if (BackRequested)
        BackRequested();
}

void TFrmOfficeBar::BtnCompleteClick()
{
    if (CompleteRequested)
        CompleteRequested();
}

void TFrmOfficeBar::mousePressEvent(QMouseEvent* event)
{
    // The offset of the press from the frame's top-left is kept, so dragging keeps the bar under
    // the same point instead of jumping.
    m_grab = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void TFrmOfficeBar::mouseMoveEvent(QMouseEvent* event)
{
    // Only a drag with the left button moves the bar.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_grab);
    QWidget::mouseMoveEvent(event);
}
