/*
 * Holds the exam window's custom controls. TOptionBox is a checkable button that paints its own
 * round or square indicator beside word-wrapped text. TImage is a label that shows a loading line,
 * a failure line or a picture, and turns a left click into a retry or a view request. SheetIcons
 * draws the answer sheet's icons once and caches them. TQuestionScroll scrolls by fixed steps,
 * takes the focus when the pointer enters, and reports the viewport's width.
 */
#include "ExamWidgets.h"

#include "AnswerSheet.h"
#include "DrawnIcon.h"
#include "UnPictureView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

TOptionBox::TOptionBox(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setAutoRepeat(false);
    setCursor(Qt::PointingHandCursor);
    // This starting size matches the 838 by 40 geometry that the choice page gives each box.
    resize(838, 40);
}

void TOptionBox::SetRadioMode(bool radio)
{
    m_radio = radio;
    update();
}

void TOptionBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionButton opt;
    opt.initFrom(this);
    opt.state |= isChecked() ? QStyle::State_On : QStyle::State_Off;
    if (isDown())
        opt.state |= QStyle::State_Sunken;
    // Radio mode uses the exclusive indicator's metrics and primitive, and check mode uses the
    // check box's.
    const QStyle::PrimitiveElement indicator = m_radio ? QStyle::PE_IndicatorRadioButton : QStyle::PE_IndicatorCheckBox;
    const int iw = style()->pixelMetric(m_radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, &opt, this);
    const int ih = style()->pixelMetric(m_radio ? QStyle::PM_ExclusiveIndicatorHeight : QStyle::PM_IndicatorHeight, &opt, this);
    // The indicator sits 2 px from the left edge and is centred vertically.
    opt.rect = QRect(2, (height() - ih) / 2, iw, ih);
    style()->drawPrimitive(indicator, &opt, &p, this);
    // The text colour is taken from the Disabled group when the box is disabled, which is where
    // the review's green and red are set.
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    p.setFont(font());
    // Text starts 10 px past the indicator and wraps within the rest of the width.
    const QRect textRect(iw + 10, 0, width() - iw - 12, height());
    p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect.adjusted(-2, 2, 0, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

TImage::TImage(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
}

void TImage::Clear()
{
    clear();
    m_failed = false;
    setStyleSheet(QString());
    // The width is kept and the height set to 0, so a cleared image takes no vertical room until
    // it is fitted again.
    resize(width(), 0);
}

void TImage::showLine(const QString& text, const QString& colour)
{
    clear();
    setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    setText(text);
}

void TImage::ShowLoading()
{
    m_failed = false;
    showLine(QStringLiteral("图片加载中…"), QStringLiteral("#808080"));
}

void TImage::ShowFailed()
{
    m_failed = true;
    showLine(QStringLiteral("图片加载失败，点击重试"), QStringLiteral("#d81e06"));
}

void TImage::ShowPicture(const QImage& picture)
{
    m_failed = false;
    setStyleSheet(QString());
    setPixmap(QPixmap::fromImage(picture));
}

void TImage::FitToPicture()
{
    // A picture gives its natural size, a text line at least 24 px of height, and nothing at all
    // gives 0 by 0.
    if (!pixmap().isNull())
        resize(pixmap().deviceIndependentSize().toSize());
    else if (!text().isEmpty())
        resize(sizeHint().width(), qMax(24, sizeHint().height()));
    else
        resize(0, 0);
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left release inside the label counts, so dragging off the label before letting go
    // does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // After a failure a click means retry; otherwise it is an ordinary picture click.
        if (m_failed)
            emit retryClicked();
        else
            emit clicked();
    }
    QLabel::mouseReleaseEvent(event);
}

std::unique_ptr<QMenu> TImage::MakeContextMenu()
{
    // An image without a picture gets no menu.
    if (pixmap().isNull())
        return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    connect(menu->addAction(QStringLiteral("查看大图")), &QAction::triggered, this, [this] { ShowPictureView(window(), this); });
    return menu;
}

void TImage::contextMenuEvent(QContextMenuEvent* event)
{
    if (auto menu = MakeContextMenu())
        menu->exec(event->globalPos());
}

namespace SheetIcons {

namespace {

void disc(QPainter& p, const QColor& fill, const QColor& rim)
{
    // The gradient centre is offset up and left of the disc's centre, so each disc shows a lighter
    // spot there.
    QRadialGradient g(QPointF(9, 8), 13);
    g.setColorAt(0, fill.lighter(135));
    g.setColorAt(1, fill);
    p.setBrush(g);
    p.setPen(QPen(rim, 1.2));
    p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
}

const QColor kGrey(0xb8, 0xbe, 0xc6), kGreyRim(0x8a, 0x92, 0x9c);
const QColor kGreen(0x3c, 0xb3, 0x5a), kGreenRim(0x24, 0x85, 0x3e);
const QColor kRed(0xe0, 0x3a, 0x3a), kRedRim(0xa8, 0x22, 0x22);

// The six icons of an exam in progress: grey, green, red discs, each also with a pin.
void drawProgress(QPainter& p, int i)
{
    // i % 3 picks the colour and i >= 3 adds a pin; for example, i = 4 is green with a red pin and
    // i = 5 is red with a yellow pin.
    const int kind = i % 3; // 0 grey, 1 green, 2 red
    static const QColor fills[3] = {kGrey, kGreen, kRed};
    static const QColor rims[3] = {kGreyRim, kGreenRim, kRedRim};
    disc(p, fills[kind], rims[kind]);
    if (i >= 3) {
        // A pin in the upper right: red on grey and green, yellow on red.
        const QColor head = i == 5 ? QColor(0xff, 0xd5, 0x2a) : QColor(0xd9, 0x1e, 0x1e);
        p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1.4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16.5, 8.5), QPointF(12.5, 13.5));
        p.setPen(QPen(head.darker(150), 1));
        p.setBrush(head);
        p.drawEllipse(QRectF(14.5, 1.5, 8, 8));
    }
}

// The four icons of review: a tick on green, a cross on red, a dash on grey,
// and a page with lines for an Office question.
void drawReview(QPainter& p, int i)
{
    const QPen white(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    switch (i) {
    case SheetIcon::Right:
        disc(p, kGreen, kGreenRim);
        p.setPen(white);
        p.drawPolyline(QPolygonF{QPointF(7.5, 12.5), QPointF(10.5, 15.5), QPointF(16.5, 8.5)});
        break;
    case SheetIcon::Wrong:
        disc(p, kRed, kRedRim);
        p.setPen(white);
        p.drawLine(QPointF(8.5, 8.5), QPointF(15.5, 15.5));
        p.drawLine(QPointF(15.5, 8.5), QPointF(8.5, 15.5));
        break;
    case SheetIcon::NotAnswered:
        disc(p, kGrey, kGreyRim);
        p.setPen(white);
        p.drawLine(QPointF(8, 12), QPointF(16, 12));
        break;
    default: {
        const QColor blue(0x2f, 0x6f, 0xd0);
        p.setPen(QPen(blue.darker(140), 1.2));
        p.setBrush(blue);
        p.drawRoundedRect(QRectF(4.5, 2.5, 15, 19), 2.5, 2.5);
        p.setPen(QPen(Qt::white, 1.6, Qt::SolidLine, Qt::RoundCap));
        for (double y : {8.0, 12.0, 16.0})
            p.drawLine(QPointF(8, y), QPointF(16, y));
        break;
    }
    }
}

} // namespace

QIcon Icon(int index)
{
    // The cache is filled on the first call only and reused by every call after it.
    static QVector<QIcon> icons;
    if (icons.isEmpty()) {
        for (int i = 0; i < SheetIcon::Count; ++i) {
            icons << DrawnIcon(24, [i](QPainter& p) {
                // Indices below Right are drawn as progress discs, and the rest as review icons.
                if (i < SheetIcon::Right)
                    drawProgress(p, i);
                else
                    drawReview(p, i);
            });
        }
    }
    // An index out of range returns icon 0.
    return icons.value(index < 0 || index >= SheetIcon::Count ? 0 : index);
}

} // namespace SheetIcons

TQuestionScroll::TQuestionScroll(QWidget* parent) : QScrollArea(parent) {}

bool TQuestionScroll::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        // The scroll box takes the focus when the pointer enters the viewport, as it also does on
        // the enterEvent for the frame itself.
        setFocus();
        break;
    case QEvent::Resize:
        // This fires on each viewport resize, including when a scroll bar appearing narrows the
        // viewport.
        emit viewWidthChanged(viewport()->width());
        break;
    default:
        break;
    }
    return QScrollArea::viewportEvent(event);
}

void TQuestionScroll::wheelEvent(QWheelEvent* event)
{
    // Each wheel event moves a fixed 8 px whatever its size: down when the y delta is negative, up
    // otherwise.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + (event->angleDelta().y() < 0 ? 8 : -8));
    event->accept();
}

void TQuestionScroll::enterEvent(QEnterEvent* event)
{
    setFocus();
    QScrollArea::enterEvent(event);
}
