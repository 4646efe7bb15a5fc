#pragma once
// A video page: the play button, the track bar, the two time texts and the
// panel the picture goes into, driving the player of the video plugin. The
// explanation viewer and the course player share it.

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class IVideoView;
class QLabel;
class QPushButton;
class QSlider;
class QWidget;

class TVideoControl : public QObject
{
    Q_OBJECT
public:
    TVideoControl(QPushButton* play, QSlider* track, QLabel* current, QLabel* total, QWidget* panel, QObject* parent);
    ~TVideoControl() override;

    // Makes the player the first time and opens url, paused. False when no
    // player can be made here; the controls then stay disabled.
    bool Open(const QUrl& url);

    // The play button and a click into the picture: play or pause.
    void PlayClick();
    // The player's reports, in microseconds.
    void FileOpen(qint64 duration);
    void Position(qint64 position);
    // A press on the track bar pauses; the release jumps to that share of the
    // video and plays on if it played before.
    void TrackMouseDown();
    void TrackMouseUp(int x);

    IVideoView* Player() const { return m_playerWidget ? m_player : nullptr; }
    bool Playing() const { return m_playing; }
    bool WasPaused() const { return m_wasPaused; }
    qint64 Duration() const { return m_duration; }

    // Called when the video cannot be fetched or played.
    std::function<void(const QString& error)> Failed;

    // Whether the multimedia backend can play at all (tests may say it cannot).
    static bool& LibrariesAvailable();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPlaying(bool playing);
    void seekToBar();

    QPushButton* m_play;
    QSlider* m_track;
    QLabel* m_current;
    QLabel* m_total;
    QWidget* m_panel;
    IVideoView* m_player = nullptr;
    // The player is a child widget of the page and may go first when the window closes.
    QPointer<QWidget> m_playerWidget;
    bool m_playing = false;
    bool m_wasPaused = false;
    qint64 m_duration = 0; // microseconds
};
