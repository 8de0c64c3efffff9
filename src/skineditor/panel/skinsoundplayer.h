#pragma once

#include <QObject>
#include <QUrl>

class QMediaPlayer;

// What the sound preview of the property panel needs of an audio player; tests give the
// panel one of their own.
class SkinSoundPlayer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    // False when the sound cannot be played here at all.
    virtual bool play(const QUrl &file) = 0;
    // Stops and lets go of the file.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
signals:
    void playingChanged();
};

// The desktop's audio through Qt Multimedia. The media player is made on the first sound,
// and only where an MP3 decoder is installed: without one, Qt's GStreamer back-end fails
// in the player's constructor.
class SkinMediaSoundPlayer : public SkinSoundPlayer
{
    Q_OBJECT
public:
    using SkinSoundPlayer::SkinSoundPlayer;
    bool play(const QUrl &file) override;
    void stop() override;
    bool isPlaying() const override;

private:
    QMediaPlayer *m_player = nullptr;
};
