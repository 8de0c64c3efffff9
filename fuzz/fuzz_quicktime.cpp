// libFuzzer target: parses arbitrary bytes as a QuickTime / MP4 movie and reads every field the
// program ever shows of it. No atom may hold more bytes than its container (or, where it was
// inflated, than the inflation limit), nor nest deeper than the reader allows, and every track
// must belong to the movie atom.

#include "skin/video/quicktimefile.h"

#include <QLoggingCategory>

#include <cstdint>
#include <cstdlib>

namespace {

void walk(const QTAtom *atom, int depth)
{
    if (depth > kMaxAtomDepth + 1)
        abort();
    atom->describe();
    const auto *container = dynamic_cast<const QTAtomContainer *>(atom);
    if (!container)
        return;
    for (const QTAtom *child : container->children()) {
        if (child->parent() != container || child->size() > qMax(container->size(), qint64(kMaxInflatedHeaderSize)))
            abort();
        walk(child, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        return true;
    }();
    Q_UNUSED(ready);
    QuickTimeFile file;
    const int result = file.loadFromData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (result != QuickTimeFile::Ok && result != QuickTimeFile::NoMovie)
        abort();
    walk(file.root(), 0);
    for (QTAtomTrackContainer *track : file.tracks()) {
        // The movie atom is a top-level atom, or the root itself after a compressed header at the top.
        const QTAtomContainer *movie = track->parent();
        if (!movie || movie->type() != fourCC("moov") || (movie != file.root() && movie->parent() != file.root()))
            abort();
        if (const QTTrackHeaderAtom *header = findTrackHeader(track)) {
            header->trackId();
            header->width();
            header->height();
            header->isComplete();
        }
    }
    return 0;
}
