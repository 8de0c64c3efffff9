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
    virtual void play(const QUrl &file) = 0;
    // Stops and lets go of the file.
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
signals:
    void playingChanged();
};

// The desktop's audio through Qt Multimedia. The media player is made on the first sound,
// so that a panel that never plays one needs no audio back-end.
class SkinMediaSoundPlayer : public SkinSoundPlayer
{
    Q_OBJECT
public:
    using SkinSoundPlayer::SkinSoundPlayer;
    void play(const QUrl &file) override;
    void stop() override;
    bool isPlaying() const override;

private:
    QMediaPlayer *m_player = nullptr;
};
