#pragma once

class WzCameraList;

// The program's one camera list, made on first use with the back-ends of this machine: PTP
// cameras on the USB buses. The application makes it at start-up, before its first window.
//
// Under test (QStandardPaths' test mode) the list starts without back-ends, so that no test
// reaches real devices or the network by accident: tests install the fakes they drive with
// WzCameraList::setBackend (see tests/support/camera).
WzCameraList *cameraList();
