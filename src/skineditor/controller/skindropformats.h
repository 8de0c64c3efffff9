#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

class QMimeData;

// The drag formats of the skin editor and the kinds of dropped files, shared by every widget
// that takes drops. Payloads are plain text, written and read as UTF-8.
namespace SkinDropFormats {

// A component package path (".wzskc"), from the components toolbox.
inline const QString Widget = QStringLiteral("helixar/skinwidget");
// The normal-state file of an icon, from the components toolbox.
inline const QString Icon = QStringLiteral("helixar/skinicon");
// A Lottie JSON file, from the components toolbox.
inline const QString Lottie = QStringLiteral("helixar/skinlottie");
// The id of a tour node, from another application.
inline const QString Node = QStringLiteral("helixar/node");
// The id of a skin sound, from the element tree's sound rows.
inline const QString Sound = QStringLiteral("helixar/skinsound");
// The id of a skin element, from another application.
inline const QString Element = QStringLiteral("helixar/skinelement");

inline const QString SoundSuffix = QStringLiteral("mp3");
inline const QString SkinSuffix = QStringLiteral("wzsk");
inline const QString ComponentSuffix = QStringLiteral("wzskc");
inline const QString LottieSuffix = QStringLiteral("json");

// Whether the drag carries a component, an icon or a Lottie animation of the toolbox.
bool carriesToolboxItem(const QMimeData &data);
// The payload of a format, decoded from UTF-8.
QString payload(const QMimeData &data, const QString &format);
// The lower-cased suffix of the URL's local file.
QString suffixOf(const QUrl &url);
// The lower-cased suffix of the drag's first URL; empty without URLs.
QString firstSuffix(const QMimeData &data);
bool isSvgSuffix(const QString &suffix);
// Whether the dropped file can become a skin sound: an existing ".mp3" file.
bool isSoundFile(const QString &path);
// The local paths of the dropped files that can become sounds, in drop order.
QStringList soundFiles(const QList<QUrl> &urls);

} // namespace SkinDropFormats
