/*
 * Names the 16-bit numbers that PTP containers and datasets carry, so that other code can send and
 * compare them by name. Apart from Vendor, the enums have a fixed quint16 type, the width of these
 * fields on the wire. They are unscoped, so a name converts to an integer without a cast and lives
 * directly in WzPtp, where the prefixes keep the groups apart.
 */
#pragma once

#include <QtGlobal>

// Codes of the Picture Transfer Protocol and of the Canon and Nikon extensions that this program
// sends or acts on. The name tables of all codes a camera may report are in wzptpcodenames.cpp.
namespace WzPtp {

enum Operation : quint16 {
    GetDeviceInfo = 0x1001,
    OpenSession = 0x1002,
    CloseSession = 0x1003,
    GetObjectInfo = 0x1008,
    GetObject = 0x1009,
    InitiateCapture = 0x100E,
    GetDevicePropDesc = 0x1014,
    GetDevicePropValue = 0x1015,
    SetDevicePropValue = 0x1016,
    // Operation codes from 0x9000 are left to the vendors, so a number here has its meaning only
    // together with the camera's vendor.
    NikonInitiateCaptureRecInSdram = 0x90C0,
    NikonAfDrive = 0x90C1,
    NikonGetEvent = 0x90C7,
    NikonDeviceReady = 0x90C8,
    NikonAfAndCaptureRecInSdram = 0x90CB,
    NikonStartLiveView = 0x9201,
    NikonEndLiveView = 0x9202,
    NikonGetLiveViewImage = 0x9203,
    NikonMfDrive = 0x9204,
    CanonRemoteRelease = 0x910F,
    CanonSetDevicePropValueEx = 0x9110,
    CanonResetUILock = 0x911C,
    CanonRequestDevPropValue = 0x9127,
    CanonDoAf = 0x9154,
};

enum Response : quint16 {
    ResponseOk = 0x2001,
    ResponseGeneralError = 0x2002,
    ResponseOperationNotSupported = 0x2005,
    ResponseInvalidObjectHandle = 0x2009,
    ResponseDevicePropNotSupported = 0x200A,
    ResponseDeviceBusy = 0x2019,
    ResponseSessionAlreadyOpen = 0x201E,
};

enum Event : quint16 {
    EventObjectAdded = 0x4002,
    EventDevicePropChanged = 0x4006,
    EventNikonObjectAddedInSdram = 0xC101,
};

enum Property : quint16 {
    PropBatteryLevel = 0x5001,
    PropImageSize = 0x5003,
    PropCompressionSetting = 0x5004,
    PropWhiteBalance = 0x5005,
    PropFNumber = 0x5007,
    PropFocalLength = 0x5008,
    PropExposureTime = 0x500D,
    PropExposureProgramMode = 0x500E,
    PropExposureIndex = 0x500F,
    PropNikonAutofocusDrive = 0xD08D,
    PropNikonOrientationSensorMode = 0xD092,
    PropNikonExposureStatus = 0xD10A,
    PropNikonRecordingMedia = 0xD10B,
    PropNikonLiveViewMode = 0xD1A0,
    PropNikonLiveViewStatus = 0xD1A2,
    PropNikonLiveViewProhibition = 0xD1A4,
    // Canon and Nikon properties interleave in the 0xD000 range, so the number alone does not tell
    // the vendor.
    PropCanonEvfOutputDevice = 0xD1B0,
    PropNikonExposureIndicateStatus = 0xD1B1,
};

// Data types of device property values.
enum DataType : quint16 {
    TypeUndefined = 0x0000,
    TypeInt8 = 0x0001,
    TypeUInt8 = 0x0002,
    TypeInt16 = 0x0003,
    TypeUInt16 = 0x0004,
    TypeInt32 = 0x0005,
    TypeUInt32 = 0x0006,
    TypeInt64 = 0x0007,
    TypeUInt64 = 0x0008,
    TypeInt128 = 0x0009,
    TypeUInt128 = 0x000A,
    // Combined with an element type: 0x4004 is an array of TypeUInt16. TypeString has this bit set
    // too, so test for strings first.
    TypeArrayFlag = 0x4000,
    TypeString = 0xFFFF,
};

enum Vendor { VendorGeneric = 0, VendorCanon = 1, VendorNikon = 2 };

} // namespace WzPtp
