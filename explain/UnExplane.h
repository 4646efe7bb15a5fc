#pragma once
// The explanation window: the correct answer and the text, video and picture
// explanations of one question.

#include "RemoteFiles.h"

#include <QDialog>

#include <memory>

#include "OfficeQuestion.h"

class IVideoView;
class TVideoControl;

namespace Ui {
class FrmExplan;
}

// The reference of an Office question after the caption: each file by its
// name, a link that opens the local copy where one has been fetched, and a
// link to the folder that holds them. Names are shown as text, never as markup.
QString OfficeReferenceHtml(const QString& caption, const QList<OfficeQuestion::ReferenceFile>& files,
                            const QString& folder);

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

    // The explanation's picture is still coming.
    bool PicturePending() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPicture();
    QString m_picture;
    bool m_pictureFailed = false;
    TTransfers m_pictureLoad;
    std::unique_ptr<Ui::FrmExplan> ui;
    TVideoControl* m_video = nullptr;
};
