#pragma once

#include <QString>

class WzCameraList;

// The program's one camera list, made on first use with the back-ends of this machine: PTP
// cameras on the USB buses, the camera maker's SDK when the setting "capture/canonsdklibrary"
// names a library that provides it (wzcanonsdk.h), the system's video inputs and Sony cameras on
// the local network. The application makes it at start-up, before its first window.
//
// Under test (QStandardPaths' test mode) the list starts without back-ends, so that no test
// reaches real devices or the network by accident: tests install the fakes they drive with
// WzCameraList::setBackend (see tests/support/camera).
WzCameraList *cameraList();

// Loads the SDK library and gives the list its back-end; false without a path (nothing to do) or,
// with the reason in error, when the library cannot serve.
bool installCanonSdkBackend(WzCameraList *list, const QString &libraryPath, QString *error);
