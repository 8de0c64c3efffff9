#pragma once

#include "skineditor/components/skincomponentitems.h"

#include <QByteArray>
#include <QDir>
#include <QDomDocument>
#include <QFileInfoList>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

class SkinComponentHost;

// The library of ready-made skin items: component packages, icons and Lottie animations, kept
// as plain files in category folders of the skin components folder. User categories are its
// direct sub-folders; built-in categories are the sub-folders of "Built-in_Rotavista4" in it.
//
// The library owns every item record. Each operation changes the disk first and then the
// records and lists, without scanning again, and reports what the views must redraw through
// its signals.
class SkinComponentLibrary : public QObject
{
    Q_OBJECT
public:
    static const QString DefaultCategory; // "User Defined", always present
    static const QString BuiltInFolder;   // "Built-in_Rotavista4"
    // The most pixels of a component's preview on a side, and of all previews together: a
    // library of many components gets smaller previews.
    static constexpr int PreviewSide = 512;
    static constexpr qint64 MaxPreviewPixels = qint64(4096) * 4096;

    explicit SkinComponentLibrary(SkinComponentHost *host, QObject *parent = nullptr);
    ~SkinComponentLibrary() override;

    // The skin components folder this library works in; skinComponentsDir() by default.
    void setRootFolder(const QDir &folder) { m_root = folder; }
    QDir rootFolder() const { return m_root; }

    // Scans every category folder. Expects an empty library.
    void loadLibrary();
    void clearItems();

    // (name, built-in) of every category folder, user categories alphabetically with the
    // built-in ones where their folder sorts; creates "User Defined" when missing.
    QList<QPair<QString, bool>> readCategories();
    bool categoryDir(QDir &dir, const QString &category) const;
    QFileInfoList widgetFiles(const QString &category) const;
    QFileInfoList iconFiles(const QString &category) const;
    QFileInfoList lottieFiles(const QString &category) const;
    // Titles found in the packages of the category, read from disk.
    QStringList widgetTitles(const QString &category) const;
    // The package of the category whose "info.xml" carries the title; a file info naming no
    // file when there is none.
    QFileInfo findWidgetFile(const QString &title, const QString &category) const;
    QStringList userCategories() const;
    bool isBuiltIn(const QString &category) const { return builtInCategories.contains(category); }

    // Lists the package; one that cannot be read is left out and noted for reportUnreadable().
    void loadWidget(const QFileInfo &file, const QString &category);
    void addIcon(const QFileInfo &file, const QString &category);
    void addLottie(const QFileInfo &file, const QString &category);

    // Answers for listed packages from their records, for others from the file.
    QString widgetVersion(const QString &file) const;
    // The package's component document, read from its file.
    QDomDocument widgetXml(const QString &file) const;
    void widgetCategoryAndTags(const QString &file, QString &category, QStringList &tags) const;

    // Writes a new package into the category, or replaces the one listed with that title
    // there. The written or replaced record; null after a failure, which has been reported.
    SkinWidget *createWidget(const QString &title, const QString &category, const QByteArray &skinXml,
                             const QImage &preview);
    // Writes one information item of the component and takes it into the record only when the
    // package was saved; a failure is reported. item is "title", "author", "copyright",
    // "description" or "tags".
    bool setWidgetInfo(SkinWidget *widget, const QString &item, const QString &value);
    bool setWidgetPreview(SkinWidget *widget, const QString &imageFile);

    // Creates the category folder; an empty title picks "New Category", "New Category-1", ...
    // The name created, or empty after a refusal or failure (reported).
    QString addCategory(const QString &categoryTitle);
    // Deletes the categories' folders with their files after asking; false when refused.
    bool removeCategories(const QStringList &names);
    bool renameCategory(const QString &oldName, const QString &newName);
    bool removeWidget(SkinWidget *widget);
    bool removeIcon(SkinIcon *icon);
    bool removeLottie(SkinLottie *lottie);
    // Moves the item whose file that is into the user category; false when nothing moved.
    bool moveWidget(const QString &fileName, const QString &category);
    // Copies dropped packages, images and animations into the user category and lists them.
    void addWidgets(const QStringList &files, const QString &category);

    QList<SkinWidget *> widgets;
    QList<SkinIcon *> icons;
    QList<SkinLottie *> lotties;
    QStringList categories;
    QStringList builtInCategories;
    QMap<QString, QString> categoryDescriptions;
    QStringList allTags;

signals:
    void widgetsChanged();
    void iconsChanged();
    void lottiesChanged();
    // A record was removed: views drop their pointers to it before it is deleted.
    void widgetRemoved(SkinWidget *widget);
    void iconRemoved(SkinIcon *icon);
    void lottieRemoved(SkinLottie *lottie);
    void categoryAdded(const QString &name, bool edit);
    void categoryRenamed(const QString &oldName, const QString &newName);
    void tagsChanged(const QStringList &tags);

private:
    // Tells the user, in one notice, which packages loadWidget left out since the last notice.
    void reportUnreadable();
    // Copies the files of one item (empty paths passed over; the first under firstName when
    // given) into the folder, each written whole through a temporary file, never over a file
    // there, all of them or none; false, with "file: reason" added to failures, when they are not.
    static bool copyIntoFolder(const QStringList &sources, const QDir &folder, QStringList &failures,
                               const QString &firstName = QString());
    // Copies the files of one item into the folder, then removes them where they were; says why
    // when they could not all be copied, and then moves nothing.
    bool moveIntoFolder(const QStringList &sources, const QDir &folder, const QString &firstName = QString());
    // The box a new preview fits into: what the library's count of components leaves each, and
    // no more than the budget has left; empty when nothing is left.
    QSize previewBox() const;
    // Gives the record the picture as its preview, made to fit previewBox().
    void setPreview(SkinWidget *widget, const QImage &picture);
    // Lists the record, its preview counted; and takes it out again.
    void listWidget(SkinWidget *widget);
    void unlistWidget(SkinWidget *widget);
    void loadCategoryInfo(const QString &category);
    void updateTagList();
    // The folder of a user category when it is a direct child of the root; empty otherwise.
    QString userCategoryFolder(const QString &category) const;
    static bool isPlainFolderName(const QString &name);

    SkinComponentHost *m_host;
    QDir m_root;
    // The packages the last scan found, and the pixels of the previews held.
    qsizetype m_packagesFound = 0;
    qint64 m_previewPixels = 0;
    // "file: reason" of each package left out and not reported yet.
    QStringList m_unreadable;
};
