#pragma once
// The course player: one course video of the subject, with the controls of the
// explanation viewer's video page.

#include <QDialog>

#include <memory>

class TVideoControl;

namespace Ui {
class FrmVideo;
}

class TFrmVideo : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmVideo(QWidget* parent = nullptr);
    ~TFrmVideo() override;

    // Opens the video `name` of the file server and plays it.
    void OpenVideo(const QString& name);
    void BtnPlayClick();
    // The video cannot be fetched or played: said once per video.
    void FFPlayerFailed();

    TVideoControl* Video() const { return m_video; }

private:
    std::unique_ptr<Ui::FrmVideo> ui;
    TVideoControl* m_video = nullptr;
    bool m_failureShown = false;
};
