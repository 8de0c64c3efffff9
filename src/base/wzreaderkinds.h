#pragma once

#include "base/wzjobbudget.h"
#include "base/wzxmllimits.h"

#include <QtGlobal>

// Every kind of bytes from strangers the program reads, with the bounds its reader keeps: one
// table, whose numbers the readers take their limits from, and which the tests of received files
// draw their entry places from. A reader that weighs what it reads with functions of its own (a
// skin's elements) keeps them beside itself and its numbers here.

// What a picture's reader takes: its bytes (0: as they stream from the file, never whole) and its
// pixels, checked by the header before anything is decoded; or, for a photograph, as many as the
// image memory budget the machine's memory sets holds. What one decode spends in all (job): the
// memory the reader and its libraries hold at once (for a photograph beyond the image memory
// budget, which its pixels may take) and the time. The most of one text of its metadata kept.
struct WzPictureBounds
{
    qint64 maxBytes = 0;
    qint64 maxPixels = 0;
    bool pixelsOfMemoryBudget = false;
    WzJobBounds job{};
    qint64 maxMetadataTextBytes = 64 << 10;
};

// What a JSON document's reader takes: its bytes, and the items of the kind that cost most once
// read (for an animation, the shapes one frame draws, every copy counted).
struct WzJsonBounds
{
    qint64 maxBytes = 0;
    qint64 maxItems = 0;
};

// A skin's raster picture (a file, a drop, an entry of a received skin): a background for a 5K
// screen (5120 × 2880) fits, and a picture decodes into at most 64 MiB.
// Decoded, its pixels at 16 bits a sample and the reader's working memory fit 192 MiB.
inline constexpr WzPictureBounds SkinPictureBounds{.maxBytes = 64 << 20,
                                                   .maxPixels = qint64(4096) * 4096,
                                                   .job = {.maxBytes = qint64(192) << 20, .maxMilliseconds = 20000}};
// A picture a project names for a hotspot, drawn at the hotspot's size and in its tool tip, and the
// preview the cloud service sends of a project: as a skin's picture.
inline constexpr WzPictureBounds HotspotPictureBounds = SkinPictureBounds;
inline constexpr WzPictureBounds CloudPreviewBounds = SkinPictureBounds;
// A photograph of a project: read as it streams, its pixels within the image memory budget (and
// within maxPixels, when one is set); a decode of the largest within five minutes.
inline constexpr WzPictureBounds PhotographBounds{.pixelsOfMemoryBudget = true,
                                                  .job = {.maxBytes = qint64(256) << 20, .maxMilliseconds = 300000}};
// A frame of a camera's live view: far beyond what cameras send, decoded beside the window and
// dropped when it passes a bound.
inline constexpr WzPictureBounds LiveViewFrameBounds{.maxBytes = 64 << 20,
                                                     .maxPixels = qint64(8192) * 6144,
                                                     .job = {.maxBytes = qint64(512) << 20, .maxMilliseconds = 5000}};
// What a file of a capture's watched folder holds, its picture or else all its bytes: read
// within one time, beyond which the file is not known by what it holds.
inline constexpr WzJobBounds ShotContentJob{.maxMilliseconds = 60000};
// A Lottie animation of a skin: far beyond what animations made for a skin hold.
inline constexpr WzJsonBounds LottieJsonBounds{.maxBytes = 16 << 20, .maxItems = 100000};

// What a reader that takes its bytes whole (a file read into memory, a network reply) holds at
// most: one larger is refused before, or as soon as, it passes the cap.
struct WzByteBounds
{
    qint64 maxBytes = 0;
};

// A file of a user's or a stranger's: a turntable's script, many times any driver's.
inline constexpr WzByteBounds TurntableScriptBounds{.maxBytes = 4 << 20};
// A skin component package: packages are small.
inline constexpr WzByteBounds ComponentPackageBounds{.maxBytes = qint64(64) << 20};
// A settings file: far more than the program's own settings ever take. A larger one is not read
// (it could take minutes on every start) and not written over either.
inline constexpr WzByteBounds SettingsFileBounds{.maxBytes = 8 << 20};
// A sound a user adds to a skin: several minutes of music fit.
inline constexpr WzByteBounds SkinSoundBounds{.maxBytes = qint64(64) << 20};
// A file of keyboard shortcuts: some hundred shortcuts take a few kilobytes.
inline constexpr WzByteBounds ShortcutsFileBounds{.maxBytes = qint64(1) << 20};
// A project's 3D model: the page holds its bytes and what its loader makes of them, many times as
// much.
inline constexpr WzByteBounds ModelFileBounds{.maxBytes = qint64(64) << 20};
// The record of the files the program installed: far more than the paths of every built-in file
// take; a larger file is not ours.
inline constexpr WzByteBounds InstalledFilesRecordBounds{.maxBytes = 16 << 20};

// A translation's PO file: real translation files stay far below.
inline constexpr WzByteBounds PoFileBounds{.maxBytes = 16 << 20};
// A file a project's text includes: a user's text, a page or two.
inline constexpr WzByteBounds TextIncludeBounds{.maxBytes = 1 << 20};
// An output template's file: the built-in page is a few kilobytes.
inline constexpr WzByteBounds TemplateFileBounds{.maxBytes = qint64(16) << 20};
// The program's own records, which anything may have overwritten: the files the user chose, what
// was uploaded to the cloud, the cloud's tokens. A larger one is not ours.
inline constexpr WzByteBounds ChosenFilesRecordBounds{.maxBytes = 32 << 20};
inline constexpr WzByteBounds UploadRecordBounds{.maxBytes = 64 << 20};
// The record of what an export wrote into its output folder: a line a file, for tens of thousands
// of tiles.
inline constexpr WzByteBounds OutputRecordBounds{.maxBytes = qint64(64) << 20};
inline constexpr WzByteBounds SecretsFileBounds{.maxBytes = 1 << 20};

// A received document's archive (a skin, a package): the archive file, and the data of its entries
// taken together (base/zip/zipreader.h); what one entry's directory record claims it holds, and the
// central directory of any archive read.
inline constexpr WzByteBounds ReceivedArchiveBounds{.maxBytes = qint64(512) << 20};
inline constexpr WzByteBounds ReceivedArchiveEntryBounds{.maxBytes = qint64(256) << 20};
inline constexpr WzByteBounds ArchiveDirectoryBounds{.maxBytes = qint64(64) << 20};
// The translation files of a project's or a skin's folder, together.
inline constexpr WzByteBounds TranslationFolderBounds{.maxBytes = qint64(64) << 20};
// A line of the program's sealed records: far more than the longest line the program writes (a path
// of the system's longest, percent-encoded, and a few digests); a longer one is no line of ours.
inline constexpr WzByteBounds SealedLineBounds{.maxBytes = 64 * 1024};
// The first bytes of a video file, where its movie header is looked for.
inline constexpr WzByteBounds VideoHeaderBounds{.maxBytes = 5000000};
// A value of a photograph's TIFF or Exif directory: far beyond any tag's.
inline constexpr WzByteBounds TiffValueBounds{.maxBytes = 10000000};
// A picture a camera on the USB announces before it is downloaded: far beyond what cameras take.
inline constexpr WzByteBounds CameraDownloadBounds{.maxBytes = qint64(1) << 30};
// A request to the program's web server: its head, and the body of a form it posts.
inline constexpr WzByteBounds WebRequestHeadBounds{.maxBytes = 16 << 10};
inline constexpr WzByteBounds WebRequestBodyBounds{.maxBytes = 64 << 10};

// Replies from the network, each within the cap of its kind (base/wzreplycap.h).
// A feed of releases is a few kilobytes; anything near this is no feed of ours.
inline constexpr WzByteBounds UpdateFeedReplyBounds{.maxBytes = 4 << 20};
// A release's notes, shown from memory: the web engine's limit for a page it is given whole.
inline constexpr WzByteBounds ReleaseNotesReplyBounds{.maxBytes = (2 << 20) - 1024};
// A news feed of a few items is a few kilobytes.
inline constexpr WzByteBounds NewsFeedReplyBounds{.maxBytes = 4 << 20};
// What a turntable's script fetches: a controller's status page is a few hundred bytes.
inline constexpr WzByteBounds TurntableFetchReplyBounds{.maxBytes = 4 << 20};
// A network camera's description of itself, its answers to calls, and a picture it took.
inline constexpr WzByteBounds CameraDescriptionReplyBounds{.maxBytes = 1 << 20};
inline constexpr WzByteBounds CameraAnswerReplyBounds{.maxBytes = 4 << 20};
inline constexpr WzByteBounds CameraPictureReplyBounds{.maxBytes = qint64(256) << 20};
// A frame of a network camera's live view, as its header announces it; the stream, a stream without
// end: what Qt holds of it unread, two of the largest frames with their headers and padding.
inline constexpr WzByteBounds CameraLiveViewFrameBounds{.maxBytes = 4 << 20};
inline constexpr WzByteBounds CameraLiveViewStreamBounds{.maxBytes =
                                                             2 * (136 + CameraLiveViewFrameBounds.maxBytes + 255)};
// A camera's answer to the search for cameras on the network (SSDP): a few hundred bytes.
inline constexpr WzByteBounds CameraAnnouncementBounds{.maxBytes = 8192};
// A message a page sends to the live reload channel of the program's web server: a few short texts.
inline constexpr WzByteBounds LiveReloadMessageBounds{.maxBytes = 64 * 1024};
// A video site's description of a video is a few kilobytes.
inline constexpr WzByteBounds VideoSiteReplyBounds{.maxBytes = 1 << 20};
// An answer of the cloud service: far beyond a project list or a preview picture.
inline constexpr WzByteBounds CloudReplyBounds{.maxBytes = 16 << 20};

enum class WzReaderFamily { Xml, Picture, Json, Bytes };

struct WzReaderKind
{
    const char *name;
    WzReaderFamily family;
    WzXmlLimits xml{};
    WzPictureBounds picture{};
    WzJsonBounds json{};
    WzByteBounds bytes{};
};

inline constexpr WzReaderKind ReaderKinds[] = {
    {"a reply from outside", WzReaderFamily::Xml, OutsideReplyXmlLimits},
    {"the XMP packet of a photograph", WzReaderFamily::Xml, XmpXmlLimits},
    {"logic on the clipboard", WzReaderFamily::Xml, LogicClipboardXmlLimits},
    {"an output template", WzReaderFamily::Xml, OutputTemplateXmlLimits},
    {"a skin", WzReaderFamily::Xml, SkinXmlLimits},
    {"a project", WzReaderFamily::Xml, ProjectXmlLimits},
    {"a skin's picture", WzReaderFamily::Picture, {}, SkinPictureBounds},
    {"a hotspot's picture", WzReaderFamily::Picture, {}, HotspotPictureBounds},
    {"the preview of a cloud project", WzReaderFamily::Picture, {}, CloudPreviewBounds},
    {"a photograph", WzReaderFamily::Picture, {}, PhotographBounds},
    {"a frame of a camera's live view", WzReaderFamily::Picture, {}, LiveViewFrameBounds},
    {"a Lottie animation", WzReaderFamily::Json, {}, {}, LottieJsonBounds},
    {"a turntable's script", WzReaderFamily::Bytes, {}, {}, {}, TurntableScriptBounds},
    {"a skin component package", WzReaderFamily::Bytes, {}, {}, {}, ComponentPackageBounds},
    {"a settings file", WzReaderFamily::Bytes, {}, {}, {}, SettingsFileBounds},
    {"a skin's sound", WzReaderFamily::Bytes, {}, {}, {}, SkinSoundBounds},
    {"a file of shortcuts", WzReaderFamily::Bytes, {}, {}, {}, ShortcutsFileBounds},
    {"a project's 3D model", WzReaderFamily::Bytes, {}, {}, {}, ModelFileBounds},
    {"the record of installed files", WzReaderFamily::Bytes, {}, {}, {}, InstalledFilesRecordBounds},
    {"a translation's PO file", WzReaderFamily::Bytes, {}, {}, {}, PoFileBounds},
    {"a file a text includes", WzReaderFamily::Bytes, {}, {}, {}, TextIncludeBounds},
    {"an output template's file", WzReaderFamily::Bytes, {}, {}, {}, TemplateFileBounds},
    {"the record of chosen files", WzReaderFamily::Bytes, {}, {}, {}, ChosenFilesRecordBounds},
    {"the record of an output's written files", WzReaderFamily::Bytes, {}, {}, {}, OutputRecordBounds},
    {"the record of uploads", WzReaderFamily::Bytes, {}, {}, {}, UploadRecordBounds},
    {"the store of the cloud's tokens", WzReaderFamily::Bytes, {}, {}, {}, SecretsFileBounds},
    {"a received archive", WzReaderFamily::Bytes, {}, {}, {}, ReceivedArchiveBounds},
    {"an entry of a received archive", WzReaderFamily::Bytes, {}, {}, {}, ReceivedArchiveEntryBounds},
    {"the directory of an archive", WzReaderFamily::Bytes, {}, {}, {}, ArchiveDirectoryBounds},
    {"the translation files of a folder", WzReaderFamily::Bytes, {}, {}, {}, TranslationFolderBounds},
    {"a line of a sealed record", WzReaderFamily::Bytes, {}, {}, {}, SealedLineBounds},
    {"the head of a video file", WzReaderFamily::Bytes, {}, {}, {}, VideoHeaderBounds},
    {"a value of a TIFF directory", WzReaderFamily::Bytes, {}, {}, {}, TiffValueBounds},
    {"a picture a camera on the USB announces", WzReaderFamily::Bytes, {}, {}, {}, CameraDownloadBounds},
    {"the head of a request to the web server", WzReaderFamily::Bytes, {}, {}, {}, WebRequestHeadBounds},
    {"the body of a request to the web server", WzReaderFamily::Bytes, {}, {}, {}, WebRequestBodyBounds},
    {"an update feed", WzReaderFamily::Bytes, {}, {}, {}, UpdateFeedReplyBounds},
    {"a release's notes", WzReaderFamily::Bytes, {}, {}, {}, ReleaseNotesReplyBounds},
    {"a news feed", WzReaderFamily::Bytes, {}, {}, {}, NewsFeedReplyBounds},
    {"a turntable script's request", WzReaderFamily::Bytes, {}, {}, {}, TurntableFetchReplyBounds},
    {"a network camera's description", WzReaderFamily::Bytes, {}, {}, {}, CameraDescriptionReplyBounds},
    {"a network camera's answer", WzReaderFamily::Bytes, {}, {}, {}, CameraAnswerReplyBounds},
    {"a network camera's picture", WzReaderFamily::Bytes, {}, {}, {}, CameraPictureReplyBounds},
    {"a frame of a network camera's live view", WzReaderFamily::Bytes, {}, {}, {}, CameraLiveViewFrameBounds},
    {"a network camera's live view", WzReaderFamily::Bytes, {}, {}, {}, CameraLiveViewStreamBounds},
    {"a camera's announcement on the network", WzReaderFamily::Bytes, {}, {}, {}, CameraAnnouncementBounds},
    {"a message to the live reload channel", WzReaderFamily::Bytes, {}, {}, {}, LiveReloadMessageBounds},
    {"a video site's answer", WzReaderFamily::Bytes, {}, {}, {}, VideoSiteReplyBounds},
    {"an answer of the cloud service", WzReaderFamily::Bytes, {}, {}, {}, CloudReplyBounds},
};

// The bound of a reader that takes its bytes whole (base/wzcappedread.h, base/wzreplycap.h): the
// bytes of a kind of the table above, made from its bounds and never from a number, so that the
// table is the one place the caps are set (scripts/check-bounded-readers.py refuses bounds made
// anywhere else).
class WzReadCap
{
public:
    constexpr WzReadCap(const WzByteBounds &bounds)
        : m_maxBytes(bounds.maxBytes)
    {
    }
    constexpr WzReadCap(const WzPictureBounds &bounds)
        : m_maxBytes(bounds.maxBytes)
    {
    }
    constexpr WzReadCap(const WzJsonBounds &bounds)
        : m_maxBytes(bounds.maxBytes)
    {
    }
    constexpr WzReadCap(const WzXmlLimits &limits)
        : m_maxBytes(limits.maxBytes)
    {
    }

    constexpr qint64 maxBytes() const { return m_maxBytes; }

private:
    qint64 m_maxBytes;
};
