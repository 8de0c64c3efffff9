// The texts of the maker's codes: SDK errors and the values of aperture, shutter speed and ISO.
#include "capture/camera/canon/wzcanoncodetexts.h"

#include <algorithm>
#include <iterator>

namespace {

// Pairs a code with its text. The texts are string literals, so the tables own nothing and need no
// cleanup.
struct CodeText
{
    quint32 code;
    const char *text;
};

// Searched by textOf from the start, so the ascending order only helps the reader. Success, code
// 0, has no entry, so callers should ask for a text only after a failure. Texts may repeat, as
// "Permission error" does for 0x0029 and 0x00A9, and so do not identify the code.
const CodeText kErrors[] = {
    {0x0001, "Not implemented"},
    {0x0002, "Internal error"},
    {0x0003, "Memory allocation error"},
    {0x0004, "Memory release error"},
    {0x0005, "Operation canceled"},
    {0x0006, "Version error"},
    {0x0007, "Not supported"},
    {0x0008, "Unexpected exception"},
    {0x0009, "Protection violation"},
    {0x000A, "Missing subcomponent"},
    {0x000B, "Selection unavailable"},
    {0x0020, "IO error"},
    {0x0021, "Too many files open"},
    {0x0022, "File does not exist"},
    {0x0023, "Open error"},
    {0x0024, "Close error"},
    {0x0025, "Seek error"},
    {0x0026, "Tell error"},
    {0x0027, "Read error"},
    {0x0028, "Write error"},
    {0x0029, "Permission error"},
    {0x002A, "Disk full"},
    {0x002B, "File already exists"},
    {0x002C, "Format error"},
    {0x002D, "Invalid data"},
    {0x002E, "File naming error"},
    {0x0040, "Directory does not exist"},
    {0x0041, "I/O error"},
    {0x0042, "No file in directory"},
    {0x0043, "File in directory"},
    {0x0044, "Directory full"},
    {0x0050, "Property (and additional property information) unavailable"},
    {0x0051, "Property mismatch"},
    {0x0053, "Property not loaded"},
    {0x0060, "Invalid function parameter"},
    {0x0061, "Handle error"},
    {0x0062, "Pointer error"},
    {0x0063, "Index error"},
    {0x0064, "Length error"},
    {0x0065, "FN pointer error"},
    {0x0066, "Sort FN error"},
    {0x0080, "Device not found"},
    {0x0081, "Device busy"},
    {0x0082, "Device error"},
    {0x0083, "Device emergency"},
    {0x0084, "Device memory full"},
    {0x0085, "Internal device error"},
    {0x0086, "Device parameter invalid"},
    {0x0087, "No disk"},
    {0x0088, "Disk error"},
    {0x0089, "The CF gate has been changed"},
    {0x008A, "The dial has been changed"},
    {0x008B, "Device not installed"},
    {0x008C, "Device connected in awake mode"},
    {0x008D, "Device not released"},
    {0x00A0, "Stream I/O error"},
    {0x00A1, "Stream open error"},
    {0x00A2, "Stream already open"},
    {0x00A3, "Failed to open stream"},
    {0x00A4, "Failed to close stream"},
    {0x00A5, "Stream seek error"},
    {0x00A6, "Stream tell error"},
    {0x00A7, "Failed to read stream"},
    {0x00A8, "Failed to write stream"},
    {0x00A9, "Permission error"},
    {0x00AA, "Could not start reading thumbnail"},
    {0x00AB, "Invalid stream option"},
    {0x00AC, "Invalid stream termination"},
    {0x00C0, "Port in use"},
    {0x00C1, "Port disconnected"},
    {0x00C2, "Incompatible device"},
    {0x00C3, "Buffer full"},
    {0x00C4, "USB bus error"},
    {0x00D0, "Failed to lock the UI"},
    {0x00D1, "Failed to unlock the UI"},
    {0x00E0, "Unknown STI"},
    {0x00E1, "Internal STI error"},
    {0x00E2, "Device creation error"},
    {0x00E3, "Device release error"},
    {0x00E4, "Device startup failed"},
    {0x00F0, "Enumeration terminated (there was no suitable enumeration item)"},
    {0x00F1, "Called in a mode when the function could not be used"},
    {0x00F2, "Handle not found"},
    {0x00F3, "Invalid ID"},
    {0x00F4, "Timeout"},
    {0x00F5, "Not used."},
    {0x2003, "Session open error"},
    {0x2004, "Invalid transaction ID"},
    {0x2007, "Transfer problem"},
    {0x2008, "Storage error"},
    {0x200A, "Unsupported device property"},
    {0x200B, "Invalid object format code"},
    {0x2011, "Failed self-diagnosis"},
    {0x2012, "Failed in partial deletion"},
    {0x2014, "Unsupported selection by format"},
    {0x2015, "Invalid object information"},
    {0x2016, "Invalid code format"},
    {0x2017, "Unknown vendor code"},
    {0x2018, "Capture already terminated"},
    {0x201A, "Invalid parent object"},
    {0x201B, "Invalid property format"},
    {0x201C, "Invalid property value"},
    {0x201E, "Session already open"},
    {0x201F, "Transaction canceled"},
    {0x2020, "Unsupported choice of destination"},
    {0x8D01, "Focus failed"},
    {0x8D02, "Reserved"},
    {0x8D03, "Currently configuring mirror up"},
    {0x8D04, "Currently cleaning sensor"},
    {0x8D05, "Currently performing silent operations"},
    {0x8D06, "Card not installed"},
    {0x8D07, "Error writing to card"},
    {0x8D08, "Card write protected"},
    {0xA001, "Unknown command"},
    {0xA005, "Operation refused"},
    {0xA006, "Lens cover closed"},
    {0xA102, "Image data set not ready for live view"},
};

const CodeText kApertures[] = {
    {0x00, "-"},   {0x08, "1"},   {0x0B, "1.1"}, {0x0C, "1.2"}, {0x0D, "1.2"}, {0x10, "1.4"}, {0x13, "1.6"},
    {0x14, "1.8"}, {0x15, "1.8"}, {0x18, "2"},   {0x1B, "2.2"}, {0x1C, "2.5"}, {0x1D, "2.5"}, {0x20, "2.8"},
    {0x23, "3.2"}, {0x24, "3.5"}, {0x25, "3.5"}, {0x28, "4"},   {0x2B, "4.5"}, {0x2C, "4.5"}, {0x2D, "5.0"},
    {0x30, "5.6"}, {0x33, "6.3"}, {0x34, "6.7"}, {0x35, "7.1"}, {0x38, "8"},   {0x3B, "9"},   {0x3C, "9.5"},
    {0x3D, "10"},  {0x40, "11"},  {0x43, "13"},  {0x44, "13"},  {0x45, "14"},  {0x48, "16"},  {0x4B, "18"},
    {0x4C, "19"},  {0x4D, "20"},  {0x50, "22"},  {0x53, "25"},  {0x54, "27"},  {0x55, "29"},  {0x58, "32"},
    {0x5B, "36"},  {0x5C, "38"},  {0x5D, "40"},  {0x60, "45"},  {0x63, "51"},  {0x64, "54"},  {0x65, "57"},
    {0x68, "64"},  {0x6B, "72"},  {0x6C, "76"},  {0x6D, "80"},  {0x70, "91"},
};

// Eight codes further on, the time is halved: 0x38 is 1 s, 0x40 is 0.5 s and 0x48 is 1/4 s, with
// the steps rounded to the customary figures. Offsets 3, 4 and 5 are third and half stops as for
// apertures, and texts repeat here too, as "20 s" does for 0x14 and 0x15. An entry added below
// 0x10 would be shown, but the shutter property would refuse to write it.
const CodeText kShutterSpeeds[] = {
    {0x00, "-"},        {0x0C, "Bulb"},     {0x10, "30 s"},     {0x13, "25 s"},     {0x14, "20 s"},
    {0x15, "20 s"},     {0x18, "15 s"},     {0x1B, "13 s"},     {0x1C, "10 s"},     {0x1D, "10 s"},
    {0x20, "8 s"},      {0x23, "6 s"},      {0x24, "6 s"},      {0x25, "5 s"},      {0x28, "4 s"},
    {0x2B, "3.2 s"},    {0x2C, "3 s"},      {0x2D, "2.5 s"},    {0x30, "2 s"},      {0x33, "1.6 s"},
    {0x34, "1.5 s"},    {0x35, "1.3 s"},    {0x38, "1 s"},      {0x3B, "0.8 s"},    {0x3C, "0.7 s"},
    {0x3D, "0.6 s"},    {0x40, "0.5 s"},    {0x43, "0.4 s"},    {0x44, "0.3 s"},    {0x45, "0.3 s"},
    {0x48, "1/4 s"},    {0x4B, "1/5 s"},    {0x4C, "1/6 s"},    {0x4D, "1/6 s"},    {0x50, "1/8 s"},
    {0x53, "1/10 s"},   {0x54, "1/10 s"},   {0x55, "1/13 s"},   {0x58, "1/15 s"},   {0x5B, "1/20 s"},
    {0x5C, "1/20 s"},   {0x5D, "1/25 s"},   {0x60, "1/30 s"},   {0x63, "1/40 s"},   {0x64, "1/45 s"},
    {0x65, "1/50 s"},   {0x68, "1/60 s"},   {0x6B, "1/80 s"},   {0x6C, "1/90 s"},   {0x6D, "1/100 s"},
    {0x70, "1/125 s"},  {0x73, "1/160 s"},  {0x74, "1/180 s"},  {0x75, "1/200 s"},  {0x78, "1/250 s"},
    {0x7B, "1/320 s"},  {0x7C, "1/350 s"},  {0x7D, "1/400 s"},  {0x80, "1/500 s"},  {0x83, "1/640 s"},
    {0x84, "1/750 s"},  {0x85, "1/800 s"},  {0x88, "1/1000 s"}, {0x8B, "1/1250 s"}, {0x8C, "1/1500 s"},
    {0x8D, "1/1600 s"}, {0x90, "1/2000 s"}, {0x93, "1/2500 s"}, {0x94, "1/3000 s"}, {0x95, "1/3200 s"},
    {0x98, "1/4000 s"}, {0x9B, "1/5000 s"}, {0x9C, "1/6000 s"}, {0x9D, "1/6400 s"}, {0xA0, "1/8000 s"},
};

// Eight codes double the speed: 0x48 is 100, 0x50 is 200 and 0x58 is 400, with third stops at
// offsets 3 and 5, so 0x53 is 250 and 0x55 is 320. There are no half stops, and above 6400 only
// full stops are listed, so a code such as 0x7B is treated as unknown. Code 0 is "Auto" and stands
// outside this scale.
const CodeText kIsoSpeeds[] = {
    {0x00, "Auto"}, {0x28, "6"},    {0x30, "12"},   {0x38, "25"},    {0x40, "50"},    {0x48, "100"},   {0x4B, "125"},
    {0x4D, "160"},  {0x50, "200"},  {0x53, "250"},  {0x55, "320"},   {0x58, "400"},   {0x5B, "500"},   {0x5D, "640"},
    {0x60, "800"},  {0x63, "1000"}, {0x65, "1250"}, {0x68, "1600"},  {0x6B, "2000"},  {0x6D, "2500"},  {0x70, "3200"},
    {0x73, "4000"}, {0x75, "5000"}, {0x78, "6400"}, {0x80, "12800"}, {0x88, "25600"}, {0x90, "51200"}, {0x98, "102400"},
};

// The table's text of the code, or the unknown text.
template <size_t N>
QString textOf(const CodeText (&table)[N], quint32 code, const QString &unknown)
{
    // The array length is part of the parameter type, so a table can grow without a count to keep
    // in step. If a code were entered twice, the first entry would win.
    const auto found =
        std::find_if(std::begin(table), std::end(table), [code](const CodeText &entry) { return entry.code == code; });
    // The end iterator must not be dereferenced, so the test comes first. The caller has already
    // built the unknown text, even when it is not needed.
    return found == std::end(table) ? unknown : QString::fromLatin1(found->text);
}

} // namespace

// Also used by the SDK loader to explain a failed initialisation. The text is returned in English,
// without going through translation.
QString canonErrorText(quint32 code)
{
    // Base 16 with width 0 prints lower-case digits without padding: 0x0052, which has no entry,
    // gives "Unknown Error 0x52".
    return textOf(kErrors, code, QStringLiteral("Unknown Error 0x%1").arg(code, 0, 16));
}

// Gives the bare number without an "f/" in front, so a caller that wants one has to add it.
QString canonApertureText(quint32 code)
{
    // The question mark sets an unlisted code apart from a real aperture: 0x71 gives "? 0x71" and
    // cannot be mistaken for f/71.
    return textOf(kApertures, code, QStringLiteral("? 0x%1").arg(code, 0, 16));
}

// The unit is part of the text, unlike for aperture and ISO, so callers must not append another.
// "-" and "Bulb" carry none.
QString canonShutterText(quint32 code)
{
    // The code is shown in hexadecimal, the notation of the table, so an unlisted value can be
    // looked up there directly: 0xA3 gives "? 0xa3".
    return textOf(kShutterSpeeds, code, QStringLiteral("? 0x%1").arg(code, 0, 16));
}

QString canonIsoText(quint32 code)
{
    // Unlike the other texts, this fallback is decimal: 0x7B gives "? 123", which is the code and
    // not a speed.
    return textOf(kIsoSpeeds, code, QStringLiteral("? %1").arg(code));
}
