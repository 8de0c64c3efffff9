#pragma once

#include "capture/camera/canon/wzcanonsdk.h"

#include <QString>

#include <memory>

class QLibrary;

// The SDK's function table in use, with the library that provides it. Made from a table directly
// (tests) or by loading a library (load); the library stays loaded while any camera holds it.
class WzCanonSdk
{
public:
    explicit WzCanonSdk(const WzCanonSdkFunctions *functions);
    ~WzCanonSdk();
    WzCanonSdk(const WzCanonSdk &) = delete;
    WzCanonSdk &operator=(const WzCanonSdk &) = delete;

    // Loads the library, checks its table (size, version, every function present) and
    // initialises the SDK once; null with the reason in error when any step fails.
    static std::shared_ptr<WzCanonSdk> load(const QString &path, QString *error);

    const WzCanonSdkFunctions &functions() const { return *m_functions; }

private:
    std::unique_ptr<QLibrary> m_library;
    const WzCanonSdkFunctions *m_functions;
};
