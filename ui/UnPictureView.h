#pragma once
// A picture at full size in a scrollable window: Ctrl + wheel zooms,
// "适应窗口" fits the whole picture into the window, "原始大小" goes back to
// full size.

#include <QDialog>
#include <QPixmap>

#include <memory>

class QLabel;

namespace Ui {
class FrmPictureView;
}

namespace PictureZoom {
constexpr double Min = 0.1;
constexpr double Max = 8.0;
// One wheel notch (120 units of angle) multiplies or divides by 1.25; the
// result stays within Min..Max.
double AfterWheel(double zoom, int angleDelta);
// The zoom at which the whole picture fits into the area, never above 1:
// a small picture stays at full size.
double Fit(QSize picture, QSize area);
} // namespace PictureZoom

class TFrmPictureView : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmPictureView(const QPixmap& picture, QWidget* parent = nullptr);
    ~TFrmPictureView() override;

    double Zoom() const { return m_zoom; }
    void SetZoom(double zoom);
    void BtnFitClick();
    void BtnActualClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::FrmPictureView> ui;
    QPixmap m_picture;
    double m_zoom = 1.0;
};

// Opens the picture of a picture control in the window, modally; nothing
// happens for an empty control.
void ShowPictureView(QWidget* parent, const QLabel* image);
