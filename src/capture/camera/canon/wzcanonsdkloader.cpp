/*
 * Loads the library that provides the camera SDK's function table and wraps it in a shared
 * WzCanonSdk. load goes from file to entry point to table, checks the table, initialises the SDK
 * and only then creates the object, so whoever holds one can call the functions at once. Each
 * failure ends in a null pointer and a translated message.
 */
#include "capture/camera/canon/wzcanonsdkloader.h"

#include "capture/camera/canon/wzcanoncodetexts.h"

#include <QCoreApplication>
#include <QLibrary>

#include <algorithm>
#include <array>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("WzCanonSdk", text);
}

bool allFunctionsPresent(const WzCanonSdkFunctions &table)
{
    // The size must match the function pointers in WzCanonSdkFunctions. If it is raised without a
    // new line here, the spare element is null and every library is rejected; a line too many does
    // not compile.
    const std::array<const void *, 23> functions = {
        reinterpret_cast<const void *>(table.initialize),
        reinterpret_cast<const void *>(table.getCameraList),
        reinterpret_cast<const void *>(table.getChildCount),
        reinterpret_cast<const void *>(table.getChildAtIndex),
        reinterpret_cast<const void *>(table.release),
        reinterpret_cast<const void *>(table.getDeviceInfo),
        reinterpret_cast<const void *>(table.openSession),
        reinterpret_cast<const void *>(table.closeSession),
        reinterpret_cast<const void *>(table.setObjectEventHandler),
        reinterpret_cast<const void *>(table.setPropertyEventHandler),
        reinterpret_cast<const void *>(table.setStateEventHandler),
        reinterpret_cast<const void *>(table.sendCommand),
        reinterpret_cast<const void *>(table.getPropertyData),
        reinterpret_cast<const void *>(table.setPropertyData),
        reinterpret_cast<const void *>(table.getPropertyDescription),
        reinterpret_cast<const void *>(table.getItemInfo),
        reinterpret_cast<const void *>(table.createMemoryStream),
        reinterpret_cast<const void *>(table.download),
        reinterpret_cast<const void *>(table.downloadComplete),
        reinterpret_cast<const void *>(table.getStreamPointer),
        reinterpret_cast<const void *>(table.getStreamLength),
        reinterpret_cast<const void *>(table.createLiveViewImage),
        reinterpret_cast<const void *>(table.downloadLiveViewImage),
    };
    return std::all_of(functions.begin(), functions.end(), [](const void *f) { return f != nullptr; });
}

} // namespace

WzCanonSdk::WzCanonSdk(const WzCanonSdkFunctions *functions)
    : m_functions(functions)
{
}

// Defined where QLibrary is a complete type, as deleting one through std::unique_ptr requires.
WzCanonSdk::~WzCanonSdk() = default;

// error must point to a string; it is written only on failure.
std::shared_ptr<WzCanonSdk> WzCanonSdk::load(const QString &path, QString *error)
{
    // file-gate: the camera maker's library the user installed for the program, no document names it
    auto library = std::make_unique<QLibrary>(path);
    if (!library->load()) {
        *error = tr("The camera SDK library %1 cannot be loaded: %2").arg(path, library->errorString());
        return nullptr;
    }
    // resolve gives null for a missing symbol, so the entry point is tested before it is called.
    const auto entry = reinterpret_cast<WzCanonSdkEntryPoint>(library->resolve(kWzCanonSdkEntryPointName));
    const WzCanonSdkFunctions *table = entry ? entry() : nullptr;
    if (!table) {
        *error = tr("The library %1 does not provide the camera SDK functions.").arg(path);
        return nullptr;
    }
    // The size is tested first, because a smaller table would be read past its end by the function
    // check. A larger one with the same version is accepted.
    if (table->structSize < sizeof(WzCanonSdkFunctions) || table->version != kWzCanonSdkVersion
        || !allFunctionsPresent(*table)) {
        *error = tr("The library %1 provides another version of the camera SDK functions.").arg(path);
        return nullptr;
    }
    if (const WzCanonError result = table->initialize(); result != 0) {
        *error = tr("The camera SDK cannot be initialised: %1").arg(canonErrorText(result));
        return nullptr;
    }
    // The object takes over the QLibrary together with the table that came from it.
    auto sdk = std::make_shared<WzCanonSdk>(table);
    sdk->m_library = std::move(library);
    return sdk;
}
