#pragma once

// The program runs its helper programs (rotavista-lottie-frame) only from beside itself, as the
// installation puts them; a test runs those this build made.
#include "base/wzlimitedprocess.h"

#include <QString>

inline void useBuildHelpers()
{
    WzLimitedProcess::setHelperFolder(QStringLiteral(RTV_BUILD_HELPER_DIR));
}
