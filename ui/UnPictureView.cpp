/*
 * Shows a pixmap in a resizable dialog by sizing its label to the picture's device-independent
 * size times the zoom, with the scroll area doing the scrolling. SetZoom is the one place that
 * clamps the zoom, resizes the label and updates the percentage text; the fit button, the
 * actual-size button and Ctrl+wheel on the viewport all go through it. PictureZoom holds the plain
 * zoom arithmetic.
 */
#include "UnPictureView.h"

#include "Modal.h"
#include "ui_UnPictureView.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace PictureZoom {

double AfterWheel(double zoom, int angleDelta)
{
    // Fractional deltas give fractional exponents; e.g. from 1.0, a delta of 120 gives 1.25 and
    // -240 gives 0.64.
    const double notches = angleDelta / 120.0;
    return std::clamp(zoom * std::pow(1.25, notches), Min, Max);
}

double Fit(QSize picture, QSize area)
{
    if (picture.isEmpty() || area.isEmpty())
        return 1.0;
    // The smaller ratio makes both sides fit; e.g. 2000×1000 into 800×600 gives min(0.4, 0.6) =
    // 0.4.
    const double scale = std::min(double(area.width()) / picture.width(), double(area.height()) / picture.height());
    return std::clamp(scale, Min, 1.0);
}

} // namespace PictureZoom

TFrmPictureView::TFrmPictureView(const QPixmap& picture, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::FrmPictureView>()), m_picture(picture)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    ui->ImgPicture->setPixmap(m_picture);
    connect(ui->BtnFit, &QPushButton::clicked, this, &TFrmPictureView::BtnFitClick);
    connect(ui->BtnActual, &QPushButton::clicked, this, &TFrmPictureView::BtnActualClick);
    ui->ScrPicture->viewport()->installEventFilter(this);
    // Large enough for the picture where the screen allows.
    const QSize wanted = m_picture.deviceIndependentSize().toSize() + QSize(40, 80);
    // Capped at 90% of the available screen area and never below 320×240; without a primary screen
    // the size from the form stays.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(wanted.boundedTo(screen->availableGeometry().size() * 0.9).expandedTo(QSize(320, 240)));
    SetZoom(1.0);
}

TFrmPictureView::~TFrmPictureView() = default;

void TFrmPictureView::SetZoom(double zoom)
{
    m_zoom = std::clamp(zoom, PictureZoom::Min, PictureZoom::Max);
    const QSizeF full = m_picture.deviceIndependentSize();
    ui->ImgPicture->resize((full * m_zoom).toSize());
    ui->LBZoom->setText(QStringLiteral("%1%").arg(qRound(m_zoom * 100)));
}

void TFrmPictureView::BtnFitClick()
{
    SetZoom(PictureZoom::Fit(m_picture.deviceIndependentSize().toSize(), ui->ScrPicture->viewport()->size()));
}

void TFrmPictureView::BtnActualClick()
{
    SetZoom(1.0);
}

bool TFrmPictureView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ui->ScrPicture->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // The point under the mouse stays where it is.
            const QPointF at = wheel->position();
            QScrollBar* h = ui->ScrPicture->horizontalScrollBar();
            QScrollBar* v = ui->ScrPicture->verticalScrollBar();
            const double before = m_zoom;
            // Scroll offset plus cursor position, divided by the old zoom, is the picture point
            // under the cursor; multiplying by the new zoom and subtracting the cursor position
            // puts it back there. Example: value 100, x 50, zoom 1 gives 150; at 1.25 the new
            // value is qRound(187.5 - 50) = 138.
            const QPointF content((h->value() + at.x()) / before, (v->value() + at.y()) / before);
            SetZoom(PictureZoom::AfterWheel(m_zoom, wheel->angleDelta().y()));
            h->setValue(qRound(content.x() * m_zoom - at.x()));
            v->setValue(qRound(content.y() * m_zoom - at.y()));
            // Consumed so the scroll area does not also scroll for this wheel event.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShowPictureView(QWidget* parent, const QLabel* image)
{
    const QPixmap picture = image->pixmap();
    if (picture.isNull())
        return;
    TFrmPictureView view(picture, parent);
    ShowModal(&view);
}
