/*
 * Digests the inputs of an image's tiles into one hex key.
 */
#include "output/wztileinputs.h"

#include "base/wzdigest.h"

QByteArray WzTileInputs::key() const
{
    // Without it, different photographs with equal settings would share a key.
    if (cell.photographDigest.isEmpty())
        return {};
    return WzDigest::hexOf(inputsKey(*this));
}
