#include "skineditor/components/skincomponentpackage.h"

#include "base/wzreaderkinds.h"
#include "base/wzxmllimits.h"
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <algorithm>

namespace SkinComponentPackage {

namespace {

const QByteArray XmlDeclaration = QByteArrayLiteral("<?xml version='1.0' encoding='utf-8'?>\n");
constexpr int NewInfoIndent = 2;
constexpr int RewriteIndent = 1;

QByteArray pngBytes(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An XML entry parsed within the bounds of a skin's; one that would inflate beyond them is
// not inflated at all.
QDomDocument entryXml(ZipReader &archive, const QString &name, QString *error = nullptr)
{
    if (isSkinXmlEntryTooLarge(archive, name)) {
        if (error)
            *error = documentTooLargeReason(MaxSkinXmlBytes);
        return QDomDocument();
    }
    const QByteArray bytes = archive.fileData(name);
    const QString damage = skinXmlEntryDamage(archive, name);
    if (!damage.isEmpty()) {
        if (error)
            *error = damage;
        return QDomDocument();
    }
    return parsedXml(bytes, error);
}

// Saves the archive to path; false with the system's reason in error.
bool saved(ZipWriter &archive, const QString &path, QString *error)
{
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (archive.save(path) == 0)
        return true;
    if (error)
        *error = !archive.errorString().isEmpty()
                     ? archive.errorString()
                     : QCoreApplication::translate("SkinComponentLibrary", "the file '%1' could not be written")
                           .arg(QDir::toNativeSeparators(path));
    return false;
}

// Saves the package read into path again: every entry it holds, known or not, in its place, the
// first of each changed name with its new data, and the changed names it did not hold after them.
bool savedWithChanges(ZipReader &archive, QList<std::pair<QString, QByteArray>> changes, const QString &path,
                      QString *error = nullptr)
{
    archive.readAll();
    ZipWriter written;
    const QDateTime now = QDateTime::currentDateTime();
    for (const ZipReader::Entry &entry : archive.entries()) {
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [&entry](const auto &each) { return each.first == entry.name; });
        if (change == changes.end()) {
            written.addEntry(entry.name, entry.data, now);
            continue;
        }
        written.addEntry(entry.name, change->second, now);
        changes.erase(change);
    }
    for (const auto &[name, data] : std::as_const(changes))
        written.addFile(data, name);
    return saved(written, path, error);
}

// The text of the root's last direct child of that name; empty when there is none.
QString lastChildText(const QDomDocument &document, const QString &name)
{
    QString text;
    for (QDomElement child = document.documentElement().firstChildElement(name); !child.isNull();
         child = child.nextSiblingElement(name))
        text = child.text();
    return text;
}

QString osVersion()
{
    return QSysInfo::prettyProductName();
}

void stampVersions(QDomDocument &info)
{
    writeUpdateInfoItem(info, QStringLiteral("version"), QString::number(CurrentVersion));
    writeUpdateInfoItem(info, QStringLiteral("softwareversion"), softwareVersion());
    writeUpdateInfoItem(info, QStringLiteral("osversion"), osVersion());
}

} // namespace

QDomDocument parsedXml(const QByteArray &bytes, QString *error)
{
    QDomDocument document;
    if (!parseSkinXml(bytes, &document, error))
        return QDomDocument();
    return document;
}

ZipReader opened(const QString &path, bool *read)
{
    const QFileInfo info(path);
    QByteArray bytes;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (info.isFile() && info.size() <= ComponentPackageBounds.maxBytes) {
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        QFile file(info.canonicalFilePath());
        if (file.open(QIODevice::ReadOnly))
            bytes = file.read(ComponentPackageBounds.maxBytes);
    }
    // A reader that is not opened has no entries: a missing or unreadable file holds nothing.
    ZipReader archive(bytes);
    const bool isRead = !bytes.isEmpty() && archive.open();
    if (read)
        *read = isRead;
    return archive;
}

QString newPackagePath(const QDir &folder, const QString &title)
{
    QString stem;
    for (const QChar c : title) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == ' ' || u == '_')
            stem.append(c);
    }
    // A title of dots alone would name the folder itself or its parent.
    if (stem.isEmpty() || stem == QLatin1String(".") || stem == QLatin1String(".."))
        stem = QStringLiteral("component");
    QString path = folder.absoluteFilePath(stem + QLatin1Char('.') + Suffix);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = folder.absoluteFilePath(QStringLiteral("%1-%2.%3").arg(stem).arg(n).arg(Suffix));
    return path;
}

void writeUpdateInfoItem(QDomDocument &infoXml, const QString &item, const QString &itemText)
{
    QDomElement root = infoXml.documentElement();
    if (!root.elementsByTagName(item).isEmpty()) {
        QDomElement element = root.firstChildElement(item);
        if (element.isNull())
            return; // only deeper elements of that name: nothing to change
        if (element.hasChildNodes())
            element.firstChild().setNodeValue(itemText);
        else
            element.appendChild(infoXml.createTextNode(itemText));
        return;
    }
    QDomElement element = infoXml.createElement(item);
    element.appendChild(infoXml.createTextNode(itemText));
    root.appendChild(element);
}

QString softwareVersion()
{
    return QCoreApplication::applicationVersion() + QLatin1Char(' ')
           + QCoreApplication::translate("DialogSkinWidgets", "64bit");
}

QString defaultAuthor()
{
    // The account name of the session, the one user name the program knows without asking.
    return qEnvironmentVariable("USER");
}

QByteArray newInfoXml(const QString &title, const QString &author)
{
    QDomDocument info;
    info.appendChild(info.createElement(QStringLiteral("componentinfo")));
    writeUpdateInfoItem(info, QStringLiteral("title"), title);
    writeUpdateInfoItem(info, QStringLiteral("author"), author);
    stampVersions(info);
    return XmlDeclaration + info.toByteArray(NewInfoIndent);
}

QByteArray serialisedInfo(const QDomDocument &infoXml)
{
    return infoXml.toByteArray(RewriteIndent);
}

SkinWidget *read(const QFileInfo &file, const QString &category, QSize previewBox, QString *error)
{
    ZipReader archive = opened(file.absoluteFilePath());
    if (archive.indexOf(InfoEntry) < 0)
        return nullptr;
    auto *widget = new SkinWidget;
    widget->tags = QStringList{QString()};
    widget->version = QStringLiteral("0");
    const QDomDocument info = entryXml(archive, InfoEntry);
    for (QDomElement child = info.documentElement().firstChildElement(); !child.isNull();
         child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("title"))
            widget->title = child.text();
        else if (tag == QLatin1String("author"))
            widget->author = child.text();
        else if (tag == QLatin1String("copyright"))
            widget->copyright = child.text();
        else if (tag == QLatin1String("description"))
            widget->description = child.text();
        else if (tag == QLatin1String("version"))
            widget->version = child.text();
        else if (tag == QLatin1String("tags"))
            widget->tags = child.text().split(QLatin1Char('|'));
    }
    widget->category = category;
    widget->filePath = file.absoluteFilePath();
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    widget->readOnly = !file.isWritable();
    if (archive.indexOf(PreviewEntry) >= 0) {
        const QByteArray preview = readSkinPicture(&archive, PreviewEntry);
        if (!previewBox.isEmpty())
            widget->preview = decodeRasterImage(preview, previewBox);
        if (archive.indexOf(PreviewEntry) < 0) {
            delete widget;
            if (error)
                *error = QCoreApplication::translate("DialogSkinWidgets", "The picture '%1' is too large or damaged.")
                             .arg(PreviewEntry);
            return nullptr;
        }
    }
    // Read to know it can be, and read again when it is inserted: a library of many large
    // components would otherwise hold every one.
    QString reason;
    const bool holdsComponent = archive.indexOf(ComponentEntry) >= 0 || archive.indexOf(LegacyComponentEntry) >= 0;
    if (holdsComponent && componentXml(archive, &reason).isNull()) {
        delete widget;
        if (error)
            *error = reason;
        return nullptr;
    }
    return widget;
}

QString version(const QString &file)
{
    ZipReader archive = opened(file);
    if (archive.indexOf(InfoEntry) < 0)
        return QStringLiteral("0");
    const QDomDocument info = entryXml(archive, InfoEntry);
    if (info.documentElement().firstChildElement(QStringLiteral("version")).isNull())
        return QStringLiteral("0");
    return lastChildText(info, QStringLiteral("version"));
}

QDomDocument componentXml(ZipReader &archive, QString *error)
{
    if (archive.indexOf(ComponentEntry) >= 0)
        return entryXml(archive, ComponentEntry, error);
    if (archive.indexOf(LegacyComponentEntry) >= 0)
        return entryXml(archive, LegacyComponentEntry, error);
    if (error)
        *error = QCoreApplication::translate("DialogSkinWidgets", "The file holds no skin component.");
    return QDomDocument();
}

QDomDocument componentXml(const QString &file, QString *error)
{
    ZipReader archive = opened(file);
    return componentXml(archive, error);
}

QString title(ZipReader &archive)
{
    if (archive.indexOf(InfoEntry) < 0)
        return QString();
    return lastChildText(entryXml(archive, InfoEntry), QStringLiteral("title"));
}

bool writeNew(const QString &path, const QString &title, const QString &author, const QByteArray &skinXml,
              const QImage &preview, QString *error)
{
    ZipWriter archive;
    archive.addFile(skinXml, ComponentEntry);
    archive.addFile(pngBytes(preview), PreviewEntry);
    archive.addFile(newInfoXml(title, author), InfoEntry);
    return saved(archive, path, error);
}

bool replace(const QString &path, const QByteArray &skinXml, const QImage &preview, QString *error)
{
    const QString name = QDir::toNativeSeparators(path);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QCoreApplication::translate("SkinComponentLibrary", "the file '%1' is not there").arg(name);
        return false;
    }
    bool read = false;
    ZipReader archive = opened(path, &read);
    if (!read) {
        if (error)
            *error = QCoreApplication::translate("SkinComponentLibrary", "the file '%1' cannot be read").arg(name);
        return false;
    }
    QList<std::pair<QString, QByteArray>> changes{{PreviewEntry, pngBytes(preview)}, {ComponentEntry, skinXml}};
    if (archive.indexOf(InfoEntry) >= 0) {
        QDomDocument info = entryXml(archive, InfoEntry);
        stampVersions(info);
        changes.append({InfoEntry, serialisedInfo(info)});
    }
    return savedWithChanges(archive, changes, path, error);
}

bool writeInfoItem(const QString &path, const QString &item, const QString &itemText)
{
    bool read = false;
    ZipReader archive = opened(path, &read);
    if (!read || archive.indexOf(InfoEntry) < 0)
        return false;
    archive.readAll();
    QDomDocument info = entryXml(archive, InfoEntry);
    if (info.isNull())
        return false;
    writeUpdateInfoItem(info, item, itemText);
    return savedWithChanges(archive, {{InfoEntry, serialisedInfo(info)}}, path);
}

bool writePreview(const QString &path, const QImage &preview)
{
    bool read = false;
    ZipReader archive = opened(path, &read);
    return read && savedWithChanges(archive, {{PreviewEntry, pngBytes(preview)}}, path);
}

} // namespace SkinComponentPackage
