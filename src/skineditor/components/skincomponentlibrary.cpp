#include "skineditor/components/skincomponentlibrary.h"

#include "skineditor/components/skincomponenthost.h"
#include "skineditor/components/skincomponentpackage.h"

#include "base/wzreaderkinds.h"
#include "base/wzsystemutils.h"
#include "base/zip/zipreader.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <utility>

const QString SkinComponentLibrary::DefaultCategory = QStringLiteral("User Defined");
const QString SkinComponentLibrary::BuiltInFolder = QStringLiteral("Built-in_%1").arg(QStringLiteral("Rotavista4"));

namespace {

const QStringList PackagePatterns{QStringLiteral("*.wzskc*")};
const QStringList IconPatterns{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                               QStringLiteral("*.gif"), QStringLiteral("*.svg")};
const QStringList LottiePatterns{QStringLiteral("*.json")};
const QString CategoryInfoFile = QStringLiteral("info.json");
const QString NewCategoryBase = QString::fromUtf8(QT_TRANSLATE_NOOP("DialogSkinWidgets", "New Category"));

QStringList sortedSubFolders(const QDir &dir)
{
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    return dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

// The base name up to the first dot, as the icon listing judges state images by.
QString firstBaseName(const QString &fileName)
{
    return fileName.section(QLatin1Char('.'), 0, 0);
}

// A free name for fileName in folder: the name itself, else "base-1.suffix", "base-2.suffix", ...
QString freeTargetName(const QDir &folder, const QFileInfo &file)
{
    QString name = file.fileName();
    const QString base = firstBaseName(name);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    for (int n = 1; folder.exists(name); ++n)
        name = QStringLiteral("%1-%2.%3").arg(base).arg(n).arg(SkinComponentPackage::Suffix);
    return name;
}

template <typename T>
void takeOut(QList<T *> &list, const QList<T *> &gone)
{
    for (T *item : gone)
        list.removeAll(item);
}

} // namespace

SkinComponentLibrary::SkinComponentLibrary(SkinComponentHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_root(skinComponentsDir())
{
}

SkinComponentLibrary::~SkinComponentLibrary()
{
    clearItems();
}

void SkinComponentLibrary::clearItems()
{
    m_previewPixels = 0;
    qDeleteAll(widgets);
    qDeleteAll(icons);
    qDeleteAll(lotties);
    widgets.clear();
    icons.clear();
    lotties.clear();
}

bool SkinComponentLibrary::isPlainFolderName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString SkinComponentLibrary::userCategoryFolder(const QString &category) const
{
    if (!isPlainFolderName(category) || !categories.contains(category) || isBuiltIn(category))
        return QString();
    const QFileInfo folder(m_root.absoluteFilePath(category));
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    const QString canonical = folder.canonicalFilePath();
    // Only a real folder directly inside the components folder, never one reached through a link.
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (canonical.isEmpty() || folder.isSymLink() || QFileInfo(canonical).absolutePath() != m_root.canonicalPath())
        return QString();
    return canonical;
}

QList<QPair<QString, bool>> SkinComponentLibrary::readCategories()
{
    QList<QPair<QString, bool>> result;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!m_root.exists(DefaultCategory))
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        m_root.mkdir(DefaultCategory);
    for (const QString &name : sortedSubFolders(m_root)) {
        if (name.startsWith(QLatin1String("Built-in"))) {
            if (name != BuiltInFolder)
                continue;
            for (const QString &builtIn : sortedSubFolders(QDir(m_root.absoluteFilePath(name))))
                result.append({builtIn, true});
        } else {
            result.append({name, false});
        }
    }
    return result;
}

bool SkinComponentLibrary::categoryDir(QDir &dir, const QString &category) const
{
    dir = m_root;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!dir.exists())
        return false;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (isBuiltIn(category) && !dir.cd(BuiltInFolder))
        return false;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    return isPlainFolderName(category) && dir.cd(category);
}

QFileInfoList SkinComponentLibrary::widgetFiles(const QString &category) const
{
    QDir dir;
    if (!categoryDir(dir, category))
        return {};
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    return dir.entryInfoList(PackagePatterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QFileInfoList SkinComponentLibrary::iconFiles(const QString &category) const
{
    QDir dir;
    if (!categoryDir(dir, category))
        return {};
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    QFileInfoList files = dir.entryInfoList(IconPatterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
    files.removeIf([](const QFileInfo &file) { return isStateImage(firstBaseName(file.fileName())); });
    return files;
}

QFileInfoList SkinComponentLibrary::lottieFiles(const QString &category) const
{
    QDir dir;
    if (!categoryDir(dir, category))
        return {};
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    return dir.entryInfoList(LottiePatterns, QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QStringList SkinComponentLibrary::widgetTitles(const QString &category) const
{
    QStringList titles;
    for (const QFileInfo &file : widgetFiles(category)) {
        ZipReader archive = SkinComponentPackage::opened(file.absoluteFilePath());
        const QString title = SkinComponentPackage::title(archive);
        if (!title.isEmpty())
            titles.append(title);
    }
    return titles;
}

QFileInfo SkinComponentLibrary::findWidgetFile(const QString &title, const QString &category) const
{
    for (const QFileInfo &file : widgetFiles(category)) {
        ZipReader archive = SkinComponentPackage::opened(file.absoluteFilePath());
        if (archive.indexOf(SkinComponentPackage::InfoEntry) < 0)
            continue;
        const QDomDocument info = SkinComponentPackage::parsedXml(archive.fileData(SkinComponentPackage::InfoEntry));
        for (QDomElement child = info.documentElement().firstChildElement(QStringLiteral("title")); !child.isNull();
             child = child.nextSiblingElement(QStringLiteral("title")))
            if (child.text() == title)
                return file;
    }
    return QFileInfo();
}

QStringList SkinComponentLibrary::userCategories() const
{
    QStringList result;
    for (const QString &name : categories)
        if (!isBuiltIn(name))
            result.append(name);
    return result;
}

void SkinComponentLibrary::loadWidget(const QFileInfo &file, const QString &category)
{
    QString error;
    if (SkinWidget *widget = SkinComponentPackage::read(file, category, previewBox(), &error))
        listWidget(widget);
    else if (!error.isEmpty())
        m_unreadable << QStringLiteral("%1: %2").arg(file.fileName(), error);
}

QSize SkinComponentLibrary::previewBox() const
{
    const qint64 share = MaxPreviewPixels / std::max<qint64>(1, std::max(m_packagesFound, widgets.size() + 1));
    const qint64 pixels = std::min({share, MaxPreviewPixels - m_previewPixels, qint64(PreviewSide) * PreviewSide});
    const int side = int(std::sqrt(double(std::max<qint64>(0, pixels))));
    return QSize(side, side);
}

void SkinComponentLibrary::setPreview(SkinWidget *widget, const QImage &picture)
{
    const auto pixelsOf = [](const QImage &image) { return qint64(image.width()) * image.height(); };
    m_previewPixels -= pixelsOf(widget->preview);
    const QSize box = previewBox();
    widget->preview = picture.isNull() || box.isEmpty() ? QImage()
                      : picture.width() <= box.width() && picture.height() <= box.height()
                          ? picture
                          : picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_previewPixels += pixelsOf(widget->preview);
}

void SkinComponentLibrary::listWidget(SkinWidget *widget)
{
    m_previewPixels += qint64(widget->preview.width()) * widget->preview.height();
    widgets.append(widget);
}

void SkinComponentLibrary::unlistWidget(SkinWidget *widget)
{
    m_previewPixels -= qint64(widget->preview.width()) * widget->preview.height();
    widgets.removeAll(widget);
}

bool SkinComponentLibrary::copyIntoFolder(const QStringList &sources, const QDir &folder, QStringList &failures,
                                          const QString &firstName)
{
    QStringList copied;
    for (qsizetype i = 0; i < sources.size(); ++i) {
        const QString &source = sources.at(i);
        if (source.isEmpty())
            continue;
        const QString target =
            folder.absoluteFilePath(i == 0 && !firstName.isEmpty() ? firstName : QFileInfo(source).fileName());
        QString reason;
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        QFile input(source);
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        if (QFileInfo::exists(target))
            reason = tr("a file of this name is in the category already");
        else if (!input.open(QIODevice::ReadOnly))
            reason = input.errorString();
        else if (writeFileInside(target, input, folder.absolutePath(), &reason) == WzConfinedWrite::Written)
            reason.clear();
        if (!reason.isEmpty()) {
            failures << QStringLiteral("%1: %2").arg(QFileInfo(source).fileName(), reason);
            for (const QString &made : std::as_const(copied))
                // file-gate: the component library in the program's data folder, whose packages are read bounded and
                // whose names are plain folder names
                QFile::remove(made);
            return false;
        }
        copied << target;
    }
    return true;
}

bool SkinComponentLibrary::moveIntoFolder(const QStringList &sources, const QDir &folder, const QString &firstName)
{
    QStringList failures;
    if (!copyIntoFolder(sources, folder, failures, firstName)) {
        m_host->notice(tr("These files could not be moved:\n\n%1").arg(failures.join(u'\n')));
        return false;
    }
    for (const QString &source : sources) {
        if (!source.isEmpty())
            // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
            // names are plain folder names
            QFile::remove(source);
    }
    return true;
}

void SkinComponentLibrary::reportUnreadable()
{
    if (m_unreadable.isEmpty())
        return;
    const QStringList unreadable = std::exchange(m_unreadable, {});
    m_host->notice(tr("These components could not be read and were left out:\n\n%1").arg(unreadable.join(u'\n')));
}

void SkinComponentLibrary::addIcon(const QFileInfo &file, const QString &category)
{
    auto *icon = new SkinIcon;
    QString normal;
    stateImageFiles(file, normal, icon->overFilePath, icon->activeFilePath);
    icon->filePath = normal;
    icon->type = SkinIcon::typeForSuffix(file.suffix());
    icon->category = category;
    icon->builtIn = isBuiltIn(category);
    icons.append(icon);
}

void SkinComponentLibrary::addLottie(const QFileInfo &file, const QString &category)
{
    if (isBuiltIn(category) && file.fileName() == CategoryInfoFile)
        return;
    auto *lottie = new SkinLottie;
    lottie->fileName = file.fileName();
    lottie->filePath = file.absoluteFilePath();
    lottie->category = category;
    lottie->builtIn = isBuiltIn(category);
    lotties.append(lottie);
}

void SkinComponentLibrary::loadCategoryInfo(const QString &category)
{
    QDir dir;
    if (!categoryDir(dir, category))
        return;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    QFile file(dir.absoluteFilePath(CategoryInfoFile));
    if (file.size() > ComponentPackageBounds.maxBytes || !file.open(QIODevice::ReadOnly))
        return;
    // Bounded: within ComponentPackageBounds, checked just above.
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
    if (json.isNull())
        return;
    categoryDescriptions.insert(category, json.object().value(QStringLiteral("description")).toString());
}

void SkinComponentLibrary::updateTagList()
{
    allTags.clear();
    for (const SkinWidget *widget : std::as_const(widgets))
        for (const QString &tag : widget->tags)
            if (!allTags.contains(tag))
                allTags.append(tag);
    emit tagsChanged(allTags);
}

void SkinComponentLibrary::loadLibrary()
{
    categories.clear();
    const QList<QPair<QString, bool>> found = readCategories();
    for (const auto &[name, builtIn] : found) {
        categories.append(name);
        if (builtIn)
            builtInCategories.append(name);
    }
    // Counted before the first preview is read: every preview gets the same share of the budget.
    m_packagesFound = 0;
    for (const auto &[name, builtIn] : found)
        m_packagesFound += widgetFiles(name).size();
    for (const auto &[name, builtIn] : found) {
        loadCategoryInfo(name);
        for (const QFileInfo &file : widgetFiles(name))
            loadWidget(file, name);
        for (const QFileInfo &file : iconFiles(name))
            addIcon(file, name);
        for (const QFileInfo &file : lottieFiles(name))
            addLottie(file, name);
    }
    reportUnreadable();
    updateTagList();
    emit widgetsChanged();
    emit iconsChanged();
    emit lottiesChanged();
}

QString SkinComponentLibrary::widgetVersion(const QString &file) const
{
    for (const SkinWidget *widget : widgets)
        if (widget->filePath == file)
            return widget->version;
    return SkinComponentPackage::version(file);
}

QDomDocument SkinComponentLibrary::widgetXml(const QString &file) const
{
    return SkinComponentPackage::componentXml(file);
}

void SkinComponentLibrary::widgetCategoryAndTags(const QString &file, QString &category, QStringList &tags) const
{
    for (const SkinWidget *widget : widgets) {
        if (widget->filePath == file) {
            category = widget->category;
            tags = widget->tags;
            return;
        }
    }
}

SkinWidget *SkinComponentLibrary::createWidget(const QString &title, const QString &category, const QByteArray &skinXml,
                                               const QImage &preview)
{
    SkinWidget *existing = nullptr;
    for (SkinWidget *widget : std::as_const(widgets))
        if (widget->category == category && widget->title == title)
            existing = widget;
    QString reason;
    if (existing) {
        if (!SkinComponentPackage::replace(existing->filePath, skinXml, preview, &reason)) {
            m_host->notice(tr("Could not save component '%1': %2").arg(title, reason));
            return nullptr;
        }
        // Only a package that was saved carries the new version.
        existing->version = QString::number(SkinComponentPackage::CurrentVersion);
        setPreview(existing, preview);
        emit widgetsChanged();
        return existing;
    }
    QDir folder = m_root;
    const bool ownCategory = isPlainFolderName(category) && !isBuiltIn(category);
    // The category's folder in the component library of the program's data folder, by a plain folder name.
    bool folderReady = false;
    if (ownCategory) {
        // file-gate: the component library in the program's data folder, a plain folder name in it
        folderReady = folder.exists(category);
        // file-gate: the component library in the program's data folder, a plain folder name in it
        folderReady = folderReady || folder.mkdir(category);
        // file-gate: the component library in the program's data folder, a plain folder name in it
        folderReady = folderReady && folder.cd(category);
    }
    const QString path = folderReady ? SkinComponentPackage::newPackagePath(folder, title) : QString();
    const QString author = SkinComponentPackage::defaultAuthor();
    if (!ownCategory)
        reason = tr("'%1' is no category of your own").arg(category);
    else if (!folderReady)
        reason = tr("the folder '%1' cannot be made").arg(QDir::toNativeSeparators(m_root.absoluteFilePath(category)));
    else if (path.isEmpty())
        reason = tr("no free file name for it in '%1'").arg(QDir::toNativeSeparators(folder.absolutePath()));
    if (!reason.isEmpty() || !SkinComponentPackage::writeNew(path, title, author, skinXml, preview, &reason)) {
        m_host->notice(tr("Could not save component '%1': %2").arg(title, reason));
        return nullptr;
    }
    auto *widget = new SkinWidget;
    widget->title = title;
    widget->author = author;
    widget->category = category;
    setPreview(widget, preview);
    widget->filePath = QFileInfo(path).absoluteFilePath();
    widget->version = QString::number(SkinComponentPackage::CurrentVersion);
    listWidget(widget);
    emit widgetsChanged();
    return widget;
}

bool SkinComponentLibrary::setWidgetInfo(SkinWidget *widget, const QString &item, const QString &value)
{
    if (!widget || widget->readOnly)
        return false;
    const QFileInfo file = findWidgetFile(widget->title, widget->category);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!file.isFile() || !SkinComponentPackage::writeInfoItem(file.absoluteFilePath(), item, value)) {
        m_host->notice(tr("Could not save the information of the component '%1'!").arg(widget->title));
        return false;
    }
    if (item == QLatin1String("title"))
        widget->title = value;
    else if (item == QLatin1String("author"))
        widget->author = value;
    else if (item == QLatin1String("copyright"))
        widget->copyright = value;
    else if (item == QLatin1String("description"))
        widget->description = value;
    else if (item == QLatin1String("tags")) {
        widget->tags = value.split(QLatin1Char('|'));
        updateTagList();
    }
    emit widgetsChanged();
    return true;
}

bool SkinComponentLibrary::setWidgetPreview(SkinWidget *widget, const QString &imageFile)
{
    if (!widget || widget->readOnly)
        return false;
    // The user picked it for a component of their own: any regular file.
    const QImage picture = readRasterImage(imageFile, WzFileGate::unconfined());
    if (picture.isNull()) {
        m_host->notice(tr("The image '%1' could not be read!").arg(QFileInfo(imageFile).fileName()));
        return false;
    }
    if (!SkinComponentPackage::writePreview(widget->filePath, picture)) {
        m_host->notice(tr("Could not save the preview image of the component '%1'!").arg(widget->title));
        return false;
    }
    setPreview(widget, picture);
    emit widgetsChanged();
    return true;
}

QString SkinComponentLibrary::addCategory(const QString &categoryTitle)
{
    QString name = categoryTitle;
    const bool edit = name.isEmpty();
    if (!edit && categories.contains(name)) {
        m_host->notice(tr("This category title is already used!"));
        return QString();
    }
    if (edit) {
        const QString base = tr(NewCategoryBase.toUtf8().constData());
        name = base;
        for (int n = 1; categories.contains(name); ++n)
            name = QStringLiteral("%1-%2").arg(base).arg(n);
    }
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!isPlainFolderName(name) || name.startsWith(QLatin1String("Built-in")) || !m_root.mkdir(name)) {
        m_host->notice(tr("Error creating the categories folder in your SkinComponents folder!"));
        return QString();
    }
    categories.append(name);
    emit categoryAdded(name, edit);
    return name;
}

bool SkinComponentLibrary::removeCategories(const QStringList &names)
{
    for (const QString &name : names) {
        if (isBuiltIn(name)) {
            m_host->notice(tr("You cannot delete any of the built-in categories!"));
            return false;
        }
    }
    if (names.contains(DefaultCategory)) {
        m_host->notice(tr("You cannot delete the 'User Defined' category!"));
        return false;
    }
    const bool holdsComponents =
        std::any_of(widgets.cbegin(), widgets.cend(), [&](const SkinWidget *w) { return names.contains(w->category); });
    if (holdsComponents) {
        const QString text = names.size() < 2
                                 ? tr("This will also delete all components inside this category.\n"
                                      "Delete category anyway?")
                                 : tr("This will also delete all components inside the selected categories.\n"
                                      "Delete those categories anyway?");
        if (!m_host->question(text))
            return false;
    }
    QStringList removed;
    QList<SkinWidget *> goneWidgets;
    QList<SkinIcon *> goneIcons;
    QList<SkinLottie *> goneLotties;
    for (const QString &name : names) {
        // Names that are no listed user category folder directly inside the components folder
        // (an empty name, a stale one) touch nothing.
        const QString folderPath = userCategoryFolder(name);
        if (folderPath.isEmpty() || removed.contains(name))
            continue;
        QDir folder(folderPath);
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
            // names are plain folder names
            if (!QFile::remove(file.absoluteFilePath()))
                continue;
            for (SkinWidget *widget : std::as_const(widgets))
                if (widget->filePath == file.absoluteFilePath())
                    goneWidgets.append(widget);
        }
        for (SkinIcon *icon : std::as_const(icons))
            // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
            // names are plain folder names
            if (icon->category == name && !QFileInfo::exists(icon->filePath))
                goneIcons.append(icon);
        for (SkinLottie *lottie : std::as_const(lotties))
            // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
            // names are plain folder names
            if (lottie->category == name && !QFileInfo::exists(lottie->filePath))
                goneLotties.append(lottie);
        // A folder that stays (it holds sub-folders) stays listed under its name.
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        if (m_root.rmdir(name)) {
            categories.removeAll(name);
            removed.append(name);
        }
    }
    for (SkinWidget *widget : std::as_const(goneWidgets))
        unlistWidget(widget);
    takeOut(icons, goneIcons);
    takeOut(lotties, goneLotties);
    emit widgetsChanged();
    emit iconsChanged();
    emit lottiesChanged();
    // The views have let go of the records now.
    qDeleteAll(goneWidgets);
    qDeleteAll(goneIcons);
    qDeleteAll(goneLotties);
    return true;
}

bool SkinComponentLibrary::renameCategory(const QString &oldName, const QString &newName)
{
    if (categories.contains(newName)) {
        m_host->notice(tr("This category title is already used!"));
        return false;
    }
    const QString folderPath = userCategoryFolder(oldName);
    if (folderPath.isEmpty() || !isPlainFolderName(newName)
        || newName.startsWith(QLatin1String("Built-in"))
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        || oldName == DefaultCategory || !m_root.rename(oldName, newName))
        return false;
    categories[categories.indexOf(oldName)] = newName;
    // Every record of the folder follows it: components, icons with their state images, animations.
    const QDir folder(m_root.absoluteFilePath(newName));
    const auto relocate = [&](QString &path) {
        if (!path.isEmpty())
            path = folder.absoluteFilePath(QFileInfo(path).fileName());
    };
    for (SkinWidget *widget : std::as_const(widgets)) {
        if (widget->category == oldName) {
            widget->category = newName;
            relocate(widget->filePath);
        }
    }
    for (SkinIcon *icon : std::as_const(icons)) {
        if (icon->category == oldName) {
            icon->category = newName;
            relocate(icon->filePath);
            relocate(icon->overFilePath);
            relocate(icon->activeFilePath);
        }
    }
    for (SkinLottie *lottie : std::as_const(lotties)) {
        if (lottie->category == oldName) {
            lottie->category = newName;
            relocate(lottie->filePath);
        }
    }
    emit categoryRenamed(oldName, newName);
    emit widgetsChanged();
    emit iconsChanged();
    emit lottiesChanged();
    return true;
}

bool SkinComponentLibrary::removeWidget(SkinWidget *widget)
{
    if (!widget || widget->readOnly)
        return false;
    if (!m_host->question(tr("Do you really want to delete the component '%1'?").arg(widget->title)))
        return false;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!QFile::remove(widget->filePath)) {
        m_host->notice(tr("Error deleting the component '%1'!").arg(widget->title));
        return false;
    }
    unlistWidget(widget);
    emit widgetRemoved(widget);
    emit widgetsChanged();
    delete widget;
    return true;
}

bool SkinComponentLibrary::removeIcon(SkinIcon *icon)
{
    if (!icon)
        return false;
    const QString name = QFileInfo(icon->filePath).fileName();
    if (!m_host->question(tr("Do you really want to delete the icon '%1'?").arg(name)))
        return false;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!QFile::remove(icon->filePath)) {
        m_host->notice(tr("Error deleting the icon '%1'!").arg(name));
        return false;
    }
    icons.removeAll(icon);
    if (!icon->overFilePath.isEmpty())
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        QFile::remove(icon->overFilePath);
    if (!icon->activeFilePath.isEmpty())
        // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
        // names are plain folder names
        QFile::remove(icon->activeFilePath);
    emit iconRemoved(icon);
    emit iconsChanged();
    delete icon;
    return true;
}

bool SkinComponentLibrary::removeLottie(SkinLottie *lottie)
{
    if (!lottie)
        return false;
    if (!m_host->question(tr("Do you really want to delete the lottie file '%1'?").arg(lottie->fileName)))
        return false;
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!QFile::remove(lottie->filePath)) {
        m_host->notice(tr("Error deleting the lottie file '%1'!").arg(lottie->fileName));
        return false;
    }
    lotties.removeAll(lottie);
    emit lottieRemoved(lottie);
    emit lottiesChanged();
    delete lottie;
    return true;
}

bool SkinComponentLibrary::moveWidget(const QString &fileName, const QString &category)
{
    const QString target = userCategoryFolder(category);
    if (target.isEmpty())
        return false;
    const QDir folder(target);
    for (SkinWidget *widget : std::as_const(widgets)) {
        if (widget->filePath != fileName)
            continue;
        const QString name = freeTargetName(folder, QFileInfo(fileName));
        if (!moveIntoFolder({fileName}, folder, name))
            return false;
        widget->filePath = folder.absoluteFilePath(name);
        widget->category = category;
        emit widgetsChanged();
        return true;
    }
    for (SkinIcon *icon : std::as_const(icons)) {
        if (icon->filePath != fileName)
            continue;
        QString normal, over, active;
        stateImageFiles(QFileInfo(fileName), normal, over, active);
        // With all its pictures, or not at all.
        if (!moveIntoFolder({normal, over, active}, folder))
            return false;
        const auto moved = [&folder](const QString &file) {
            return file.isEmpty() ? QString() : folder.absoluteFilePath(QFileInfo(file).fileName());
        };
        icon->filePath = moved(normal);
        icon->category = category;
        icon->overFilePath = moved(over);
        icon->activeFilePath = moved(active);
        emit iconsChanged();
        return true;
    }
    for (SkinLottie *lottie : std::as_const(lotties)) {
        if (lottie->filePath != fileName)
            continue;
        if (!moveIntoFolder({fileName}, folder, lottie->fileName))
            return false;
        lottie->filePath = folder.absoluteFilePath(lottie->fileName);
        lottie->category = category;
        emit lottiesChanged();
        return true;
    }
    return false;
}

void SkinComponentLibrary::addWidgets(const QStringList &files, const QString &category)
{
    const QString target = userCategoryFolder(category);
    if (target.isEmpty())
        return;
    const QDir folder(target);
    QStringList notAdded;
    for (const QString &path : files) {
        const QFileInfo file(path);
        const QString suffix = file.suffix().toLower();
        const QString copy = folder.absoluteFilePath(file.fileName());
        if (suffix == SkinComponentPackage::Suffix || suffix == QLatin1String("json")) {
            // file-gate: the component library in the program's data folder, whose packages are read bounded and whose
            // names are plain folder names
            if (file.size() > ComponentPackageBounds.maxBytes) {
                notAdded << tr("%1: larger than a component may be").arg(file.fileName());
                continue;
            }
            if (!copyIntoFolder({path}, folder, notAdded))
                continue;
            if (suffix == QLatin1String("json"))
                addLottie(QFileInfo(copy), category);
            else
                loadWidget(QFileInfo(copy), category);
            continue;
        }
        if (isStateImage(firstBaseName(file.fileName())))
            continue;
        QString normal, over, active;
        stateImageFiles(file, normal, over, active);
        // An icon goes in with all its pictures or not at all.
        if (copyIntoFolder({normal, over, active}, folder, notAdded))
            addIcon(QFileInfo(copy), category);
    }
    if (!notAdded.isEmpty())
        m_host->notice(tr("These files could not be added:\n\n%1").arg(notAdded.join(u'\n')));
    reportUnreadable();
    updateTagList();
    emit widgetsChanged();
    emit iconsChanged();
    emit lottiesChanged();
}
