#include "VideoControl.h"

#include "MediaTime.h"
#include "ViewPlugins.h"

#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

TVideoControl::TVideoControl(QPushButton* play, QSlider* track, QLabel* current, QLabel* total, QWidget* panel,
                             QObject* parent)
    : QObject(parent), m_play(play), m_track(track), m_current(current), m_total(total), m_panel(panel)
{
    connect(m_play, &QPushButton::clicked, this, &TVideoControl::PlayClick);
    m_panel->installEventFilter(this);
    m_track->installEventFilter(this);
    // Wheel, arrow and page keys move the bar by the user's hand: the video
    // follows, so the bar never shows a place the video is not at.
    connect(m_track, &QSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction && action != QAbstractSlider::SliderMove)
            seekToBar();
    });
}

TVideoControl::~TVideoControl()
{
    if (IVideoView* player = Player()) {
        // The player widget may outlive this object by a moment; it must not
        // report into it any more.
        player->DurationChanged = nullptr;
        player->PositionChanged = nullptr;
        player->PlayingChanged = nullptr;
        player->Failed = nullptr;
        player->Stop(); // freeing the window ends playback
    }
}

bool& TVideoControl::LibrariesAvailable()
{
    static bool available = true;
    return available;
}

bool TVideoControl::Open(const QUrl& url)
{
    if (!LibrariesAvailable())
        return false;
    if (!Player()) {
        IVideoView* player = ViewPlugins::CreateVideoView(m_panel);
        if (!player || !player->Available()) {
            LibrariesAvailable() = false;
            if (player)
                delete player->Widget();
            return false;
        }
        m_player = player;
        QWidget* picture = m_player->Widget();
        m_playerWidget = picture;
        picture->setObjectName(m_panel->objectName() + QStringLiteral("Video"));
        picture->installEventFilter(this);
        m_panel->layout()->addWidget(picture);
        // Positions arrive in milliseconds; the window works in microseconds.
        m_player->DurationChanged = [this](qint64 ms) { FileOpen(ms * 1000); };
        m_player->PositionChanged = [this](qint64 ms) { Position(ms * 1000); };
        m_player->PlayingChanged = [this](bool playing) { showPlaying(playing); };
        m_player->Failed = [this](const QString& error) {
            if (Failed)
                Failed(error);
        };
    }
    m_player->SetSource(url);
    m_track->setEnabled(true);
    m_play->setEnabled(true);
    return true;
}

void TVideoControl::showPlaying(bool playing)
{
    // The caption names what a click will do, so it follows what the player
    // does (a video that ends stops by itself).
    m_playing = playing;
    m_play->setText(playing ? QStringLiteral("暂停") : QStringLiteral("播放"));
}

void TVideoControl::PlayClick()
{
    if (!m_play->isEnabled())
        return;
    const bool play = !m_playing;
    showPlaying(play);
    IVideoView* player = Player();
    if (!player)
        return;
    if (play)
        player->Play();
    else
        player->Pause();
}

void TVideoControl::FileOpen(qint64 duration)
{
    m_duration = duration;
    m_total->setText(FormatMediaTime(m_duration));
}

void TVideoControl::Position(qint64 position)
{
    m_current->setText(FormatMediaTime(position));
    if (position >= 0 && m_duration > 0) {
        const QSignalBlocker quiet(m_track);
        m_track->setValue(static_cast<int>(qBound(qint64(0), position * 100 / m_duration, qint64(100))));
    }
}

void TVideoControl::TrackMouseDown()
{
    IVideoView* player = Player();
    m_wasPaused = !player || !player->IsPlaying();
    if (!m_wasPaused)
        player->Pause();
}

void TVideoControl::TrackMouseUp(int x)
{
    const int width = qMax(1, m_track->width());
    m_track->setValue(qBound(0, x * 100 / width, 100));
    seekToBar();
    if (IVideoView* player = Player(); player && !m_wasPaused)
        player->Play();
}

void TVideoControl::seekToBar()
{
    if (IVideoView* player = Player())
        player->SetPosition(m_duration * m_track->sliderPosition() / 100 / 1000);
}

bool TVideoControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_track && m_track->isEnabled()) {
        // A click on the bar jumps to that share of the video.
        if (event->type() == QEvent::MouseButtonPress) {
            TrackMouseDown();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            TrackMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint().x());
            return true;
        }
        if (event->type() == QEvent::MouseMove)
            return true;
    }
    if ((watched == m_panel || (m_playerWidget && watched == m_playerWidget)) && event->type() == QEvent::MouseButtonRelease) {
        PlayClick();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
