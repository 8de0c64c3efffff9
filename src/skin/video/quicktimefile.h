#pragma once

#include "base/wzfilegate.h"

#include "skin/video/qtatom.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

// A QuickTime or MP4 movie file read into memory as a tree of atoms, enough to find the tracks of
// its movie header. Only the first bytes of a file are read, so the movie header has to lie near
// the start of the file.
class QuickTimeFile
{
public:
    enum Result { Ok = 0, CannotOpen = -1, NoMovie = -2, NoFileName = -99 };

    QuickTimeFile();
    ~QuickTimeFile();
    QuickTimeFile(const QuickTimeFile &) = delete;
    QuickTimeFile &operator=(const QuickTimeFile &) = delete;

    // Reads at most maxBytes from the start of the file (all of it when maxBytes is negative)
    // and parses them; one of the Result codes.
    int load(const QString &fileName, qint64 maxBytes, const WzFileGate &gate);
    // Parses bytes already in memory; Ok or NoMovie.
    int loadFromData(const QByteArray &data);

    // The track atoms of the movie, in file order; they live as long as this object.
    const QList<QTAtomTrackContainer *> &tracks() const { return m_tracks; }
    const QByteArray &data() const { return m_data; }
    QTAtomContainer *root() const { return m_root.get(); }

private:
    void clear();

    QList<QTAtomTrackContainer *> m_tracks; // not owning: they belong to the tree
    QByteArray m_data;
    std::unique_ptr<QTAtomContainer> m_root;
};
