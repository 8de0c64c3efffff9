#pragma once

#include <QByteArray>
#include <QSharedPointer>
#include <QString>
#include <QtGlobal>
#include <QWeakPointer>

class HlxConfigSkinSound;
class Skin;
class ZipReader;
class ZipWriter;

// A sound the player of the skin can play. It refers to its skin weakly: the skin
// owns its sounds.
class SkinSound
{
public:
    explicit SkinSound(const QSharedPointer<Skin> &skin);
    SkinSound(const SkinSound &other) = default;
    SkinSound &operator=(const SkinSound &other) = default;
    virtual ~SkinSound();

    QString id() const { return m_id; }
    void setId(const QString &id) { m_id = id; }

    // The node of the sound at that position of the skin's list; its data goes into
    // the archive when there is one.
    void writeConfig(HlxConfigSkinSound *node, ZipWriter *archive, int index) const;
    void readConfig(HlxConfigSkinSound *node, ZipReader *archive);

    float level = 1.0f;
    int frame = 0;
    int loop = -1; // 0 plays endlessly, -1 does not start by itself
    QWeakPointer<Skin> skin;
    QByteArray data;

private:
    QString m_id;
};

using SkinSoundSPtr = QSharedPointer<SkinSound>;
