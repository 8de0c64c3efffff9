// libFuzzer target: takes arbitrary bytes as the XMP packet of a photograph, as the image readers
// hand it over. A packet is either read or refused with a reason, never beyond its limits: one
// larger than they allow is always refused, and a refused one sets no pose.

#include "base/wzxmllimits.h"
#include "image/formats/wzxmp.h"
#include "image/wzimagemetadata.h"

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray packet(reinterpret_cast<const char *>(data), qsizetype(size));
    WzImageMetadata metadata;
    metadata.heading = 1;
    metadata.pitch = 2;
    metadata.roll = 3;
    QString refusal;
    const bool rdf = readXmp(packet, metadata, &refusal);
    check(!(rdf && !refusal.isEmpty()));
    if (packet.trimmed().size() > XmpXmlLimits.maxBytes)
        check(!refusal.isEmpty());
    if (!refusal.isEmpty())
        check(metadata.heading == 1 && metadata.pitch == 2 && metadata.roll == 3);
    return 0;
}
