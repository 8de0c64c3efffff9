/*
 * Loads the start of a movie through the file gate, has the atom tree built from it and lists the
 * tracks directly under the first "moov" atom at the top level.
 */
#include "skin/video/quicktimefile.h"

QuickTimeFile::QuickTimeFile() = default;

QuickTimeFile::~QuickTimeFile() = default;

void QuickTimeFile::clear()
{
    // The track pointers go before the tree that owns their atoms.
    m_tracks.clear();
    m_root.reset();
    m_data.clear();
}

int QuickTimeFile::load(const QString &fileName, qint64 maxBytes, const WzFileGate &gate)
{
    clear();
    if (fileName.isEmpty())
        return NoFileName;
    WzGatedFile file = gate.openFile(fileName);
    if (!file.isOpen())
        return CannotOpen;
    return loadFromData(file.read(maxBytes));
}

int QuickTimeFile::loadFromData(const QByteArray &data)
{
    clear();
    m_data = data;
    m_root = std::make_unique<QTAtomContainer>();
    // The root has no header, so -8 puts its first child at byte 0.
    m_root->readFrom(*this, -8);
    const auto *movie = dynamic_cast<const QTAtomContainer *>(m_root->findAtom(fourCC("moov"), false));
    if (!movie)
        return NoMovie;
    for (QTAtom *child : movie->children()) {
        if (auto *track = dynamic_cast<QTAtomTrackContainer *>(child))
            m_tracks.append(track);
    }
    return Ok;
}
