// libFuzzer target: the JSON answers of a Sony network camera as its event loop takes them. The
// camera is never reached (its description address is refused), so the bytes go straight to the
// event parser; then every setting is read as the widgets read it. Nothing decoded may be larger
// than the data it came from.

#include "capture/camera/base/wzcameraproperty.h"
#include "capture/camera/sony/wzsonycameracontrol.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QLoggingCategory>

#include "fuzzcheck.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QCoreApplication *application = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        static int argc = 1;
        static char name[] = "fuzz_camerajson";
        static char *argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    WzSonyCameraControl camera(QUrl(QStringLiteral("file:///nowhere")), QHostAddress(QHostAddress::LocalHost), nullptr);
    // Twice: a later answer replaces what an earlier one set.
    for (int pass = 0; pass < 2; ++pass) {
        camera.parseEvents(QJsonDocument::fromJson(bytes));
        check(camera.availableApis().size() <= bytes.size());
        for (WzCameraProperty *property : {camera.shutter(), camera.aperture(), camera.iso(), camera.programMode(),
                                           camera.imageFormat(), camera.battery(), camera.whiteBalance()}) {
            check(property->values().size() <= bytes.size());
            property->text();
            property->currentIndex();
            for (const QVariant &value : property->values())
                property->valueText(value);
        }
    }
    return 0;
}
