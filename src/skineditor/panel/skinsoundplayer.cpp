#include "skineditor/panel/skinsoundplayer.h"

#include <QAudioOutput>
#include <QMediaFormat>
#include <QMediaPlayer>

bool SkinMediaSoundPlayer::play(const QUrl &file)
{
    if (!m_player) {
        if (!QMediaFormat().supportedAudioCodecs(QMediaFormat::Decode).contains(QMediaFormat::AudioCodec::MP3))
            return false;
        m_player = new QMediaPlayer(this);
        m_player->setAudioOutput(new QAudioOutput(m_player));
        connect(m_player, &QMediaPlayer::playbackStateChanged, this, &SkinSoundPlayer::playingChanged);
    }
    // file-gate: plays a private temporary copy of the skin's sound, written from the bytes the skin holds
    m_player->setSource(file);
    m_player->play();
    return true;
}

void SkinMediaSoundPlayer::stop()
{
    if (!m_player)
        return;
    m_player->stop();
    // file-gate: plays a private temporary copy of the skin's sound, written from the bytes the skin holds
    m_player->setSource(QUrl());
}

bool SkinMediaSoundPlayer::isPlaying() const
{
    return m_player && m_player->playbackState() == QMediaPlayer::PlayingState;
}
