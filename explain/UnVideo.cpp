#include "UnVideo.h"

#include "BsDlg.h"
#include "RemoteFiles.h"
#include "UnDm.h"
#include "VideoControl.h"
#include "ui_UnVideo.h"
#include "WorkArea.h"


TFrmVideo::TFrmVideo(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmVideo>())
{
    ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    KeepInWorkArea(this);
    m_video = new TVideoControl(ui->BtnPlay, ui->TrackBar, ui->LBCur, ui->LBAll, ui->PanMp4, this);
    m_video->Failed = [this](const QString&) { FFPlayerFailed(); };
}

TFrmVideo::~TFrmVideo() = default;

void TFrmVideo::OpenVideo(const QString& name)
{
    m_failureShown = false;
    // Without a player on this machine the video cannot be played either.
    if (!m_video->Open(QUrl(RemoteUrl(Dm->FileBaseURL, name), QUrl::TolerantMode))) {
        FFPlayerFailed();
        return;
    }
    // The user asked for this video: it plays at once.
    m_video->PlayClick();
}

void TFrmVideo::BtnPlayClick()
{
    m_video->PlayClick();
}

void TFrmVideo::FFPlayerFailed()
{
    // The player may report one failure several ways; the user hears of it once.
    if (m_failureShown)
        return;
    m_failureShown = true;
    TBsDlg::Warning(this, QStringLiteral("提示信息"), QStringLiteral("视频加载失败，请检查网络连接！"));
}
