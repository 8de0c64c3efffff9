/*
 * Carries a sound's settings to and from its config node and its data to and from the archive,
 * linked by the file name in the node.
 */
#include "skin/media/skinsound.h"

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/hlxconfigskinsound.h"

SkinSound::SkinSound(const QSharedPointer<Skin> &skin)
    : skin(skin)
{
}

SkinSound::~SkinSound() = default;

void SkinSound::writeConfig(HlxConfigSkinSound *node, ZipWriter *archive, int index) const
{
    // Named by position, not id: index 2 gives "snd_2.mp3", so sounds sharing an id keep separate
    // entries.
    const QString name = QStringLiteral("snd_%1.mp3").arg(index);
    node->setId(m_id);
    node->setLevel(level);
    node->setLoop(loop);
    node->setFrame(frame);
    node->setFilename(name);
    if (archive)
        archive->addFile(data, name);
}

void SkinSound::readConfig(HlxConfigSkinSound *node, ZipReader *archive)
{
    m_id = node->id();
    level = float(node->level());
    loop = node->loop();
    // The int conversion drops any fraction: 12.7 becomes 12.
    frame = int(float(node->doubleValue("frame", 3000)));
    // Without an archive, data keeps what it held before.
    if (archive)
        data = archive->fileData(node->filename());
}
