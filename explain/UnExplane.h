#pragma once
// The explanation window: the correct answer and the text, video and picture
// explanations of one question.

#include <QDialog>

#include <memory>

class IVideoView;
class TVideoControl;

namespace Ui {
class FrmExplan;
}

class TFrmExplan : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmExplan(QWidget* parent = nullptr);
    ~TFrmExplan() override;

    int QuestionID = 0;

    void LoadExplanation();
    void OpenVideo(const QString& name);
    void BtnPlayClick();
    void FFPlayerFileOpen(qint64 duration);
    void FFPlayerPosition(qint64 position);
    void TrackBarMouseDown();
    void TrackBarMouseUp(int x);

    // The player, made only for a question with a video (null otherwise).
    IVideoView* FFPlayer() const;
    bool Playing() const;
    bool WasPaused() const;
    qint64 Duration() const; // microseconds

private:
    std::unique_ptr<Ui::FrmExplan> ui;
    TVideoControl* m_video = nullptr;
};
