// The video player: Qt Multimedia in a plugin of its own, so its libraries are
// loaded only when the first video is opened.

#include "ViewPlugins.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QObject>
#include <QVideoWidget>

namespace {

// A QVideoWidget that is also the player's video output; each QMediaPlayer signal it cares about
// is passed on to the matching IVideoView callback member, but only if that callback is set.
class TFfVideoView final : public QVideoWidget, public IVideoView
{
public:
    explicit TFfVideoView(QWidget* parent) : QVideoWidget(parent)
    {
        // Sound only where there is a device for it: without one the player's
        // audio side has nothing to write to.
        if (!QMediaDevices::audioOutputs().isEmpty()) {
            // The audio output is parented to the widget, so it is deleted with it; with no
            // device, m_audio stays null and the player has no audio output.
            m_audio = new QAudioOutput(this);
            m_player.setAudioOutput(m_audio);
        }
        // The widget itself draws the frames, so callers embed the object that Widget() returns.
        m_player.setVideoOutput(this);
        // Each connection has this widget as its context, so Qt drops it once the widget is
        // destroyed.
        QObject::connect(&m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (DurationChanged)
                DurationChanged(ms);
        });
        QObject::connect(&m_player, &QMediaPlayer::positionChanged, this, [this](qint64 ms) {
            if (PositionChanged)
                PositionChanged(ms);
        });
        // Only PlayingState gives true; paused and stopped both report false.
        QObject::connect(&m_player, &QMediaPlayer::playbackStateChanged, this, [this](QMediaPlayer::PlaybackState state) {
            if (PlayingChanged)
                PlayingChanged(state == QMediaPlayer::PlayingState);
        });
        // The error code is dropped; the callback gets only the player's text.
        QObject::connect(&m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error, const QString& text) {
            if (Failed)
                Failed(text);
        });
    }
    // The callbacks are cleared before stop(), so a state change that stop() emits does not call
    // into the owner while this view is being destroyed.
    ~TFfVideoView() override
    {
        DurationChanged = nullptr;
        PositionChanged = nullptr;
        PlayingChanged = nullptr;
        Failed = nullptr;
        m_player.stop();
    }
    QWidget* Widget() override { return this; }
    bool Available() const override { return m_player.isAvailable(); }
    void SetSource(const QUrl& url) override { m_player.setSource(url); }
    void Play() override { m_player.play(); }
    void Pause() override { m_player.pause(); }
    void Stop() override { m_player.stop(); }
    bool IsPlaying() const override { return m_player.playbackState() == QMediaPlayer::PlayingState; }
    void SetPosition(qint64 ms) override { m_player.setPosition(ms); }
    qint64 Position() const override { return m_player.position(); }
    // Gives an empty string while there is no error, so callers can test isEmpty().
    QString ErrorText() const override
    {
        return m_player.error() == QMediaPlayer::NoError ? QString() : m_player.errorString();
    }

private:
    QMediaPlayer m_player;
    QAudioOutput* m_audio = nullptr;
};

} // namespace

// The plugin offers only video: CreatePageView returns nullptr, and each video view is a new
// widget under the given parent.
class TVideoViewPlugin final : public QObject, public IViewPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YQ_VIEW_PLUGIN_IID)
    Q_INTERFACES(IViewPlugin)
public:
    IPageView* CreatePageView(QWidget*) override { return nullptr; }
    IVideoView* CreateVideoView(QWidget* parent) override { return new TFfVideoView(parent); }
};

#include "FfVideoView.moc"
