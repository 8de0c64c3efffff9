/*
 * Shares processed images between threads through one process-wide table behind a mutex, which
 * fills only while a Scope is alive.
 */
#include "project/wzprocessedpixels.h"

#include <QHash>

#include <mutex>

namespace {

// A page previews one cell; a few exports at once each keep theirs.
constexpr qsizetype maxKept = 4;

struct KeptPixels
{
    std::mutex mutex;
    int scopes = 0;
    QHash<QByteArray, WzImageSPtr> byKey;
};

KeptPixels &keptPixels()
{
    static KeptPixels kept;
    return kept;
}

} // namespace

namespace WzProcessedPixels {

Scope::Scope()
{
    KeptPixels &kept = keptPixels();
    std::lock_guard lock(kept.mutex);
    ++kept.scopes;
}

Scope::~Scope()
{
    // Declared outside the locked block, so the images swapped into it are released after the
    // mutex is free and no other thread waits for that.
    QHash<QByteArray, WzImageSPtr> released;
    KeptPixels &kept = keptPixels();
    {
        std::lock_guard lock(kept.mutex);
        if (--kept.scopes == 0)
            released.swap(kept.byKey);
    }
}

void keep(const QByteArray &pixelKey, const WzImageSPtr &pixels)
{
    if (pixelKey.isEmpty() || !pixels)
        return;
    KeptPixels &kept = keptPixels();
    std::lock_guard lock(kept.mutex);
    if (kept.scopes == 0)
        return;
    // With four kept, a new key pushes out whichever entry the hash lists first, not the oldest; a
    // known key just replaces its own.
    if (kept.byKey.size() >= maxKept && !kept.byKey.contains(pixelKey))
        kept.byKey.erase(kept.byKey.begin());
    kept.byKey.insert(pixelKey, pixels);
}

WzImageSPtr find(const QByteArray &pixelKey)
{
    KeptPixels &kept = keptPixels();
    std::lock_guard lock(kept.mutex);
    return kept.byKey.value(pixelKey);
}

} // namespace WzProcessedPixels
