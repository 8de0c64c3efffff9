// A library that provides the camera SDK's function table, as an adapter over the maker's SDK
// would: here over the tests' fake SDK, with one camera.
#include "support/camera/fakecanonsdk.h"

extern "C" Q_DECL_EXPORT const WzCanonSdkFunctions *rtvCanonSdkFunctions()
{
    FakeCanonSdk &sdk = FakeCanonSdk::instance();
    if (sdk.m_allCameras.isEmpty())
        sdk.addCamera("Canon EOS From A Library");
    return sdk.functions();
}
