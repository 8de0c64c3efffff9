// The component library on disk: which folders are categories and in what order, what each
// scan lists, and how categories and items are added, renamed, moved and deleted.
#include "componenttesthost.h"

#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "support/filesizelimit.h"
#include "support/hostilepictures.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <optional>

namespace {

// QVERIFY returns from the function it stands in, so a failed open ends only this helper: the test
// is marked failed, yet the calling test runs on. The default content is one byte, which is no
// readable picture or package. Tests that use it check names, records and files, not pixels. The
// file is closed and flushed when the helper returns, so a scan started afterwards sees the bytes.
void touch(const QString &path, const QByteArray &bytes = "x")
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Unlike touch(), this gives a picture that can be decoded. QImage::save() picks the format from
// the file suffix, so the path has to end in a known one. The opaque red fill lets a preview test
// tell picture from background.
void writePng(const QString &path, QSize size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
}

// The order of the list is kept, so comparing the result checks how the library sorts its icons as
// well as which ones it found.
QStringList fileNames(const QList<SkinIcon *> &icons)
{
    QStringList names;
    for (const SkinIcon *icon : icons)
        names.append(QFileInfo(icon->filePath).fileName());
    return names;
}

// Copies every file below source into target, keeping the sub-folders, as the application
// installs its built-in categories.
void copyTree(const QString &source, const QString &target)
{
    // The iterator yields files alone, so an empty sub-folder of the source does not turn up in
    // the target.
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The path relative to the source is what keeps the category sub-folders:
        // "Arrows/left.svg" below the source becomes "Arrows/left.svg" below the target.
        const QString copy = target + QLatin1Char('/') + QDir(source).relativeFilePath(file);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // QFile::copy() does not overwrite, so copying two trees into one target fails here when
        // both hold a file of the same relative path. As with touch(), the failure ends this
        // helper and not the test.
        QVERIFY2(QFile::copy(file, copy), qPrintable(copy));
    }
}

// Serves widgets, icons and animations alike. An item type with a title member is listed by title,
// any other by the file name without its folder, and the order of the list is kept.
template <typename Item>
QStringList namesIn(const QList<Item *> &items, const QString &category)
{
    QStringList names;
    for (const Item *item : items) {
        if (item->category != category)
            continue;
        // The test happens at compile time for each item type, and the branch not taken is
        // discarded. With a plain "if", the types without a title member would not compile.
        if constexpr (requires { item->title; })
            names.append(item->title);
        else
            names.append(QFileInfo(item->filePath).fileName());
    }
    return names;
}

// Writes the package again with these bytes as its preview, every other entry as it was.
bool replacePreview(const QString &package, const QByteArray &preview)
{
    // Entries are matched by name and copied one by one in their old order, so only an entry that
    // is already there gets the new bytes. A package without a preview entry would be saved
    // without one and the function would still return true. ZipWriter::save() reports success as
    // 0, hence the comparison at the end.
    ZipReader read(package);
    if (!read.open())
        return false;
    read.readAll();
    ZipWriter written;
    const QDateTime now = QDateTime::currentDateTime();
    for (const ZipReader::Entry &entry : read.entries()) {
        if (!written.addEntry(entry.name, entry.name == SkinComponentPackage::PreviewEntry ? preview : entry.data, now))
            return false;
    }
    return written.save(package) == 0;
}

} // namespace

// Each test lays out files in its own temporary folder, calls load() to have the library scan
// them, then works through the library. It compares three things that have to agree: the records
// in the library's lists, the files on disk, and what the recording host was told or asked. Files
// put down after load() are unknown to the library unless one of its own calls brings them in.
class TestComponentLibrary : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void emptyFolder();
    void categoryOrder();
    void iconsAndStateImages();
    void categoryDescriptionsAndAnimations();
    void addCategory();
    void removeCategoriesRefusals();
    void removeCategoriesStaysInside();
    void renameCategoryMovesRecords();
    void moveItems();
    void removeItems();
    void importDroppedFiles();
    void iconGoesInWithAllItsPictures_data();
    void iconGoesInWithAllItsPictures();
    void movedIconTakesAllItsPictures();
    void unreadableComponentsAreLeftOut();
    void previewBeyondThePixelsIsLeftOut();
    void previewsShareOneBudget();
    void iconPreview_data();
    void iconPreview();
    void builtInLibrary();

private:
    // Turns a path relative to the library's root into the full path, the form in which the
    // records hold their files.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    void load();
    // The three members are destroyed in reverse order: the library first, then the host it was
    // given as a raw pointer, then the folder with its files. Reordering them would let the
    // library outlive what it uses.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<RecordingHost> m_host;
    QScopedPointer<SkinComponentLibrary> m_library;
};

// Qt Test runs this before each test function and before each row of a data-driven one, so no
// files, notices or questions carry over. The library is not made here, because a test first has
// to put down the files that the scan should find.
void TestComponentLibrary::init()
{
    m_dir.reset(new QTemporaryDir);
    m_host.reset(new RecordingHost);
}

// Builds a new library over whatever the folder holds at this moment. The root folder has to be
// set before loadLibrary(), which scans below it. The host answers the library's questions and
// records its notices, so no dialog is needed.
void TestComponentLibrary::load()
{
    m_library.reset(new SkinComponentLibrary(m_host.data()));
    m_library->setRootFolder(QDir(m_dir->path()));
    m_library->loadLibrary();
}

void TestComponentLibrary::emptyFolder()
{
    load();
    // Loading is not read-only: the "User Defined" category is made on disk when the root has
    // none, so this name appears in category lists even where a test never created it.
    QCOMPARE(m_library->categories, QStringList{QStringLiteral("User Defined")});
    QVERIFY(m_library->builtInCategories.isEmpty());
    QVERIFY(QFileInfo(path(QStringLiteral("User Defined"))).isDir());
}

// The sub-folders of "Built-in_Rotavista4" are categories themselves and are sorted in among the
// user's own. The other two names that begin with "Built-in" are listed neither as categories nor
// through their sub-folders.
void TestComponentLibrary::categoryOrder()
{
    for (const char *folder : {"alpha", "Cosmos", "Zeta", "Built-in_Rotavista4/Buttons", "Built-in_Rotavista4/Arrows",
                               "Built-in_Other/Ignored", "Built-inX"})
        QVERIFY(QDir().mkpath(path(QString::fromLatin1(folder))));
    load();
    // The order ignores case: "alpha" comes before "Arrows", whereas a comparison by character
    // code would put the lower-case name last. "User Defined" was made by the load and takes its
    // place in the same order.
    QCOMPARE(m_library->categories,
             (QStringList{QStringLiteral("alpha"), QStringLiteral("Arrows"), QStringLiteral("Buttons"),
                          QStringLiteral("Cosmos"), QStringLiteral("User Defined"), QStringLiteral("Zeta")}));
    QCOMPARE(m_library->builtInCategories, (QStringList{QStringLiteral("Arrows"), QStringLiteral("Buttons")}));
    QCOMPARE(m_library->userCategories(), (QStringList{QStringLiteral("alpha"), QStringLiteral("Cosmos"),
                                                       QStringLiteral("User Defined"), QStringLiteral("Zeta")}));
}

// An icon may bring a mouse-over and an active picture, found by the ending of their names. The
// scan has to attach those to the icon they belong to and leave files of other kinds out.
void TestComponentLibrary::iconsAndStateImages()
{
    for (const char *name : {"play.png", "play_o.png", "play_a.png", "stop.svg", "stop_over.svg", "Next.JPG",
                             "readme.txt", "backup.wzskc.bak"})
        touch(path(QStringLiteral("Icons/%1").arg(QString::fromLatin1(name))));
    load();
    // Eight files give four icons. "play_o.png" and "play_a.png" are only states of "play.png",
    // while "stop_over.svg" is listed in its own right and still serves "stop.svg" as its over
    // picture. The upper-case suffix of "Next.JPG" counts as a picture too.
    QCOMPARE(fileNames(m_library->icons), (QStringList{QStringLiteral("Next.JPG"), QStringLiteral("play.png"),
                                                       QStringLiteral("stop.svg"), QStringLiteral("stop_over.svg")}));
    const SkinIcon *play = m_library->icons.at(1);
    QCOMPARE(play->overFilePath, path(QStringLiteral("Icons/play_o.png")));
    QCOMPARE(play->activeFilePath, path(QStringLiteral("Icons/play_a.png")));
    const SkinIcon *stop = m_library->icons.at(2);
    QCOMPARE(stop->type, int(SkinIcon::Svg));
    QCOMPARE(stop->overFilePath, path(QStringLiteral("Icons/stop_over.svg")));
    // There is no active picture for "stop.svg", and a state without a file is an empty path, not
    // a path to something missing.
    QVERIFY(stop->activeFilePath.isEmpty());
    QCOMPARE(m_library->icons.at(0)->type, int(SkinIcon::Jpeg));
    // A file named on after ".wzskc" is tried as a package (this one is none and is skipped).
    QCOMPARE(m_library->widgetFiles(QStringLiteral("Icons")).size(), 1);
    // widgetFiles() goes by the file name and counts the candidate, whereas the widgets list holds
    // packages that could be read.
    QVERIFY(m_library->widgets.isEmpty());
}

// The same file name means two things here. In a built-in category "info.json" supplies the
// description and is not an animation; in the user's own category it is an ordinary animation
// file.
void TestComponentLibrary::categoryDescriptionsAndAnimations()
{
    const QByteArray info = R"({"description": "Round <a href='x'>buttons</a>"})";
    touch(path(QStringLiteral("Built-in_Rotavista4/Round/info.json")), info);
    touch(path(QStringLiteral("Built-in_Rotavista4/Round/spin.json")), "{}");
    touch(path(QStringLiteral("Mine/info.json")), R"({"other": 1})");
    touch(path(QStringLiteral("Mine/bounce.json")), "{}");
    load();
    QCOMPARE(m_library->categoryDescriptions.value(QStringLiteral("Round")),
             QStringLiteral("Round <a href='x'>buttons</a>"));
    // The map's value() gives an empty string both for a category that has no entry and for one
    // with an empty description, so the test accepts either.
    QCOMPARE(m_library->categoryDescriptions.value(QStringLiteral("Mine")), QString());
    QStringList names;
    for (const SkinLottie *lottie : m_library->lotties)
        names.append(lottie->category + QLatin1Char('/') + lottie->fileName);
    // "Round" comes before "Mine" although M sorts before R: the built-in category is scanned
    // ahead of the user's. Tests that take the first record of a list depend on such an order.
    QCOMPARE(names, (QStringList{QStringLiteral("Round/spin.json"), QStringLiteral("Mine/bounce.json"),
                                 QStringLiteral("Mine/info.json")}));
    QVERIFY(m_library->lotties.first()->builtIn);
}

// An empty title asks the library to make up a name, and a given title is used as it stands or
// refused. The returned string is the name really used, and it is empty when nothing was created.
void TestComponentLibrary::addCategory()
{
    load();
    QSignalSpy added(m_library.data(), &SkinComponentLibrary::categoryAdded);
    // The first free name is taken: the plain one, then "-1", then "-2", since each call leaves a
    // folder behind that the next one finds.
    QCOMPARE(m_library->addCategory(QString()), QStringLiteral("New Category"));
    QCOMPARE(m_library->addCategory(QString()), QStringLiteral("New Category-1"));
    QCOMPARE(m_library->addCategory(QString()), QStringLiteral("New Category-2"));
    QCOMPARE(added.count(), 3);
    // The signal's second argument is true for a made-up name and false for one the caller gave,
    // as the check after "Named" shows.
    QCOMPARE(added.last().at(1).toBool(), true);
    QVERIFY(QFileInfo(path(QStringLiteral("New Category-2"))).isDir());

    QCOMPARE(m_library->addCategory(QStringLiteral("Named")), QStringLiteral("Named"));
    QCOMPARE(added.last().at(1).toBool(), false);
    QVERIFY(m_host->notices.isEmpty());

    // Taken names and names that are no plain folder name are refused.
    QVERIFY(m_library->addCategory(QStringLiteral("Named")).isEmpty());
    QCOMPARE(m_host->notices.last(), QStringLiteral("This category title is already used!"));
    // Three kinds of bad name: one with a separator would make nested folders, ".." would point
    // above the root, and the third is the folder reserved for built-in categories.
    for (const char *bad : {"a/b", "..", "Built-in_Rotavista4"}) {
        QVERIFY(m_library->addCategory(QString::fromLatin1(bad)).isEmpty());
        QCOMPARE(m_host->notices.last(),
                 QStringLiteral("Error creating the categories folder in your SkinComponents folder!"));
    }
    // Making the path "a/b" would have created "a" on the way, so its absence shows that the name
    // was refused before anything touched the disk.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a"))));
}

// A refusal covers the whole list: one built-in name among those to delete keeps the user's own
// category as well, which the check on "Mine/icon.png" confirms after both attempts.
void TestComponentLibrary::removeCategoriesRefusals()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("Built-in_Rotavista4/Shipped"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("Mine"))));
    touch(path(QStringLiteral("Mine/icon.png")));
    load();
    QVERIFY(!m_library->removeCategories({QStringLiteral("Shipped"), QStringLiteral("Mine")}));
    QCOMPARE(m_host->notices.last(), QStringLiteral("You cannot delete any of the built-in categories!"));
    QVERIFY(!m_library->removeCategories({QStringLiteral("User Defined")}));
    QCOMPARE(m_host->notices.last(), QStringLiteral("You cannot delete the 'User Defined' category!"));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Mine/icon.png"))));

    // Icons alone: deleted without a question.
    QVERIFY(m_library->removeCategories({QStringLiteral("Mine")}));
    // A question is asked when a category holds components, as the next test shows; icons do not
    // bring it up. The record of the icon has to go together with its file.
    QVERIFY(m_host->questions.isEmpty());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine"))));
    QVERIFY(m_library->icons.isEmpty());
    QCOMPARE(m_library->categories, (QStringList{QStringLiteral("Shipped"), QStringLiteral("User Defined")}));
}

// Deletion has to stay within listed category folders and has to respect the user's answer. "Two"
// has a sub-folder, which the deletion leaves alone, so that folder cannot go away.
void TestComponentLibrary::removeCategoriesStaysInside()
{
    QVERIFY(QDir().mkpath(path(QStringLiteral("One"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("Two/sub"))));
    load();
    // The component is made through the library, so "One" holds a package with a record. That is
    // what makes the deletion ask.
    QVERIFY(m_library->createWidget(QStringLiteral("C"), QStringLiteral("One"), "<skin/>", QImage()));

    // The plural question; No leaves both.
    m_host->answer = false;
    QVERIFY(!m_library->removeCategories({QStringLiteral("One"), QStringLiteral("Two")}));
    QCOMPARE(m_host->questions.last(), QStringLiteral("This will also delete all components inside the selected "
                                                      "categories.\nDelete those categories anyway?"));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("One/C.wzskc"))));

    // An empty or unlisted name deletes nothing outside a category folder; a folder that
    // keeps a sub-folder stays listed.
    touch(path(QStringLiteral("outside.txt")));
    m_host->answer = true;
    // The call returns true although "Two" stays and two of the names match no category. The
    // return value therefore does not say that each named category is gone; the category list
    // does.
    QVERIFY(
        m_library->removeCategories({QString(), QStringLiteral("Nope"), QStringLiteral("One"), QStringLiteral("Two")}));
    // An empty name joined to the root is the root itself. A file lying directly in the root is
    // thus what would be lost if the empty name were taken for a category folder.
    QVERIFY(QFileInfo::exists(path(QStringLiteral("outside.txt"))));
    QVERIFY(m_library->widgets.isEmpty());
    QVERIFY(m_library->categories.contains(QStringLiteral("Two")));
    QVERIFY(!m_library->categories.contains(QStringLiteral("One")));
}

// Renaming moves a folder on disk, and the records below it hold full paths. Each widget, icon,
// state picture and animation record therefore has to be rewritten to the new folder, along with
// its category name.
void TestComponentLibrary::renameCategoryMovesRecords()
{
    touch(path(QStringLiteral("Old/b.png")));
    touch(path(QStringLiteral("Old/b_o.png")));
    touch(path(QStringLiteral("Old/anim.json")));
    touch(path(QStringLiteral("Other/x.png")));
    load();
    QVERIFY(m_library->createWidget(QStringLiteral("W"), QStringLiteral("Old"), "<skin/>", QImage()));

    QVERIFY(!m_library->renameCategory(QStringLiteral("Old"), QStringLiteral("Other")));
    QCOMPARE(m_host->notices.last(), QStringLiteral("This category title is already used!"));
    // A refused rename leaves the old folder in place. The next call shows that "User Defined"
    // cannot be renamed at all, even to a free name.
    QVERIFY(QFileInfo(path(QStringLiteral("Old"))).isDir());
    QVERIFY(!m_library->renameCategory(QStringLiteral("User Defined"), QStringLiteral("Mine")));

    QVERIFY(m_library->renameCategory(QStringLiteral("Old"), QStringLiteral("New")));
    QVERIFY(m_library->categories.contains(QStringLiteral("New")));
    QCOMPARE(m_library->widgets.first()->filePath, path(QStringLiteral("New/W.wzskc")));
    QCOMPARE(m_library->widgets.first()->category, QStringLiteral("New"));
    const SkinIcon *icon = m_library->icons.first();
    QCOMPARE(icon->filePath, path(QStringLiteral("New/b.png")));
    QCOMPARE(icon->overFilePath, path(QStringLiteral("New/b_o.png")));
    QCOMPARE(icon->category, QStringLiteral("New"));
    QCOMPARE(m_library->lotties.first()->filePath, path(QStringLiteral("New/anim.json")));
    // The earlier comparisons look at the records. This one looks at the disk, so a path that was
    // rewritten without its file having moved would be noticed.
    QVERIFY(QFileInfo::exists(icon->overFilePath));
}

// A component and a picture treat a taken name differently. The component gets a counter appended
// to its file name, while the picture is refused and stays where it was.
void TestComponentLibrary::moveItems()
{
    // These two are no real packages, so the scan lists no component for them, yet their file
    // names are taken all the same.
    touch(path(QStringLiteral("Target/button.wzskc")));
    touch(path(QStringLiteral("Target/button-1.wzskc")));
    touch(path(QStringLiteral("Target/taken.png")));
    touch(path(QStringLiteral("Source/taken.png")));
    touch(path(QStringLiteral("Source/i.svg")));
    touch(path(QStringLiteral("Source/i_a.svg")));
    touch(path(QStringLiteral("Source/a.json")));
    QVERIFY(QDir().mkpath(path(QStringLiteral("Built-in_Rotavista4/Shipped"))));
    load();
    SkinWidget *widget =
        m_library->createWidget(QStringLiteral("button"), QStringLiteral("Source"), "<skin/>", QImage());
    QVERIFY(widget);

    QVERIFY(m_library->moveWidget(widget->filePath, QStringLiteral("Target")));
    // "button.wzskc" and "button-1.wzskc" exist in the target, so the counter reaches 2. The
    // existing record is updated in place: the pointer from createWidget() stays valid and shows
    // the new path and category.
    QCOMPARE(widget->filePath, path(QStringLiteral("Target/button-2.wzskc")));
    QCOMPARE(widget->category, QStringLiteral("Target"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Source/button.wzskc"))));

    SkinIcon *icon = m_library->icons.at(0);
    QCOMPARE(QFileInfo(icon->filePath).fileName(), QStringLiteral("i.svg"));
    QVERIFY(m_library->moveWidget(icon->filePath, QStringLiteral("Target")));
    // The caller names only the main picture, and the active one follows it on disk and in the
    // record.
    QCOMPARE(icon->activeFilePath, path(QStringLiteral("Target/i_a.svg")));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Source/i_a.svg"))));

    // A name taken in the target, a built-in target and an unknown file move nothing.
    SkinIcon *taken = m_library->icons.at(1);
    // The moved icon keeps its position in the list although its category changed, so index 1 is
    // still the "taken.png" from "Source". The target holds a file of that name.
    QVERIFY(!m_library->moveWidget(taken->filePath, QStringLiteral("Target")));
    QCOMPARE(taken->filePath, path(QStringLiteral("Source/taken.png")));
    QVERIFY(!m_library->moveWidget(m_library->lotties.first()->filePath, QStringLiteral("Shipped")));
    QVERIFY(!m_library->moveWidget(path(QStringLiteral("Source/unknown.png")), QStringLiteral("Target")));
    // The same animation that was refused for the built-in target now moves into a user's
    // category, so the earlier refusal came from the target and not from the file.
    QVERIFY(m_library->moveWidget(m_library->lotties.first()->filePath, QStringLiteral("Target")));
    QCOMPARE(m_library->lotties.first()->filePath, path(QStringLiteral("Target/a.json")));
}

// Deleting runs through a fixed order of hurdles: a read-only component is turned down first, then
// the user is asked, then the files go, and the record is dropped after that.
void TestComponentLibrary::removeItems()
{
    touch(path(QStringLiteral("Mine/b.png")));
    touch(path(QStringLiteral("Mine/b_o.png")));
    touch(path(QStringLiteral("Mine/a.json")));
    load();
    SkinWidget *widget = m_library->createWidget(QStringLiteral("W"), QStringLiteral("Mine"), "<skin/>", QImage());
    QVERIFY(widget);

    m_host->answer = false;
    QVERIFY(!m_library->removeWidget(widget));
    QCOMPARE(m_host->questions.last(), QStringLiteral("Do you really want to delete the component 'W'?"));
    QVERIFY(QFileInfo::exists(widget->filePath));
    widget->readOnly = true;
    // The earlier question is cleared so that the empty list below proves that a read-only
    // component is refused without asking, even though the host would now say yes.
    m_host->questions.clear();
    m_host->answer = true;
    QVERIFY(!m_library->removeWidget(widget));
    QVERIFY(m_host->questions.isEmpty());
    widget->readOnly = false;

    QSignalSpy removed(m_library.data(), &SkinComponentLibrary::widgetRemoved);
    QVERIFY(m_library->removeWidget(widget));
    // One deletion sends one signal, and by then both the record and the package are gone.
    QCOMPARE(removed.count(), 1);
    QVERIFY(m_library->widgets.isEmpty());
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/W.wzskc"))));

    // The question names the main picture only, but the mouse-over picture is deleted with it.
    // Left behind, it would be a state picture without an icon.
    QVERIFY(m_library->removeIcon(m_library->icons.first()));
    QCOMPARE(m_host->questions.last(), QStringLiteral("Do you really want to delete the icon 'b.png'?"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/b.png"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/b_o.png"))));

    // A file already gone is reported and the record stays.
    QVERIFY(QFile::remove(path(QStringLiteral("Mine/a.json"))));
    QVERIFY(!m_library->removeLottie(m_library->lotties.first()));
    QCOMPARE(m_host->notices.last(), QStringLiteral("Error deleting the lottie file 'a.json'!"));
    // Dropping the record here would hide the failure, so it stays listed as long as the deletion
    // was not carried out.
    QCOMPARE(m_library->lotties.size(), 1);
}

// Files from outside are copied into a category by addWidgets(). A single call may mix icons,
// animations and names that have to be left out, and one unusable file does not stop the others.
void TestComponentLibrary::importDroppedFiles()
{
    QTemporaryDir drops;
    const auto drop = [&](const char *name) { return drops.filePath(QString::fromLatin1(name)); };
    touch(drop("star.png"));
    touch(drop("star_o.png"));
    touch(drop("star_a.png"));
    touch(drop("lone_o.png"));
    touch(drop("spin.json"), "{}");
    // The two files of this name differ in content, "x" in the category and "new" in the drop, so
    // reading the file afterwards tells whether the import overwrote it.
    touch(path(QStringLiteral("Mine/exists.json")));
    touch(drop("exists.json"), "new");
    load();
    QSignalSpy icons(m_library.data(), &SkinComponentLibrary::iconsChanged);
    // "star_o.png" and "star_a.png" are not in the list but lie beside "star.png", and the import
    // has to fetch them by itself. "lone_o.png" has the name of a state picture with no icon to
    // belong to, so it is not copied.
    m_library->addWidgets({drop("star.png"), drop("lone_o.png"), drop("spin.json"), drop("exists.json")},
                          QStringLiteral("Mine"));
    // One signal stands for the whole call, however many files it brought in.
    QCOMPARE(icons.count(), 1);
    QCOMPARE(fileNames(m_library->icons), QStringList{QStringLiteral("star.png")});
    QCOMPARE(m_library->icons.first()->activeFilePath, path(QStringLiteral("Mine/star_a.png")));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/lone_o.png"))));
    QCOMPARE(m_library->lotties.size(), 2); // exists.json as scanned, spin.json imported
    QFile kept(path(QStringLiteral("Mine/exists.json")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("x"));

    // Not into a built-in category nor an unknown one.
    QVERIFY(QDir().mkpath(path(QStringLiteral("Built-in_Rotavista4/Shipped"))));
    m_library->addWidgets({drop("star.png")}, QStringLiteral("Shipped"));
    m_library->addWidgets({drop("star.png")}, QStringLiteral("../Mine"));
    QCOMPARE(m_library->icons.size(), 1);
}

// Both rows hit the same picture, "star_o.png", in different ways: in one the copy breaks off
// part-way, in the other it cannot start because the name is taken.
void TestComponentLibrary::iconGoesInWithAllItsPictures_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("full disk") << "full disk";
    QTest::newRow("a picture of that name there") << "taken";
}

// A dropped icon whose mouse-over picture cannot be copied (the disk takes only part of it, or
// the category holds a file of that name): the icon is not added, nothing of it stays in the
// category, and the user is told which file and why.
void TestComponentLibrary::iconGoesInWithAllItsPictures()
{
    QFETCH(QString, obstacle);
    QTemporaryDir drops;
    const auto drop = [&](const char *name) { return drops.filePath(QString::fromLatin1(name)); };
    touch(drop("star.png"));
    // The size decides where the copy fails. "star.png" is one byte and fits below the limit of
    // 4096 set further down, while 8192 bytes do not. The failure thus comes after the main
    // picture went in, and that picture has to be taken out again.
    touch(drop("star_o.png"), QByteArray(8192, 'o'));
    touch(drop("star_a.png"));
    if (obstacle == QLatin1String("taken"))
        touch(path(QStringLiteral("Mine/star_o.png")), "theirs");
    else
        QVERIFY(QDir().mkpath(path(QStringLiteral("Mine"))));
    load();
    // Taken before the import, this list is empty for the full disk and holds just "star_o.png"
    // for the taken name. Comparing it afterwards covers both rows with one check: nothing added
    // and nothing of the user's removed.
    const QStringList before = QDir(path(QStringLiteral("Mine"))).entryList(QDir::Files);
    {
        // The limit object lives until the closing brace, so it covers the import and is gone
        // before the checks. Holding it in an optional lets the other row run the same block
        // without a limit.
        std::optional<FileSizeLimit> full;
        if (obstacle == QLatin1String("full disk")) {
            full.emplace(4096);
            QVERIFY(full->active());
        }
        m_library->addWidgets({drop("star.png")}, QStringLiteral("Mine"));
    }
    QVERIFY(m_library->icons.isEmpty() || fileNames(m_library->icons) != QStringList{QStringLiteral("star.png")});
    QCOMPARE(QDir(path(QStringLiteral("Mine"))).entryList(QDir::Files), before);
    // One notice for the whole icon: the pictures that were given up along with the failing one
    // are not reported separately.
    QCOMPARE(m_host->notices.size(), 1);
    QVERIFY2(m_host->notices.first().contains(QLatin1String("star_o.png")), qPrintable(m_host->notices.first()));
}

// An icon moved into a category that holds a file of its mouse-over picture's name: nothing
// moves, the icon keeps its pictures where they are, and the user is told which file.
void TestComponentLibrary::movedIconTakesAllItsPictures()
{
    touch(path(QStringLiteral("Source/star.png")));
    touch(path(QStringLiteral("Source/star_o.png")));
    touch(path(QStringLiteral("Target/star_o.png")), "theirs");
    load();
    // A state picture alone is no icon.
    QCOMPARE(m_library->icons.size(), 1);
    SkinIcon *icon = m_library->icons.first();
    // "star.png" itself is free in the target, so only its mouse-over picture stands in the way.
    // Each picture has to be checked before the first is moved, or undone afterwards, for the icon
    // to stay whole.
    QVERIFY(!m_library->moveWidget(icon->filePath, QStringLiteral("Target")));
    QCOMPARE(icon->filePath, path(QStringLiteral("Source/star.png")));
    QCOMPARE(icon->overFilePath, path(QStringLiteral("Source/star_o.png")));
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Source/star_o.png"))));
    // Had the main picture gone ahead alone, it would lie in the target now, cut off from its
    // mouse-over picture.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Target/star.png"))));
    QCOMPARE(m_host->notices.size(), 1);
    QVERIFY2(m_host->notices.first().contains(QLatin1String("star_o.png")), qPrintable(m_host->notices.first()));
}

// A package whose component document is beyond what a skin may hold is left out, and one notice
// names every such package; the others are listed.
void TestComponentLibrary::unreadableComponentsAreLeftOut()
{
    QDir().mkpath(path(QStringLiteral("Mine")));
    QImage preview(8, 8, QImage::Format_ARGB32);
    preview.fill(Qt::blue);
    const QByteArray good = "<skin><elements><element><type>container</type><id>a</id></element></elements></skin>";
    // 300 elements, one inside the other, go past the 256 levels that the notice mentions. The
    // first six bytes are the opening tag of the root, which the prefixed package below relies on
    // to put an extra element directly after it.
    const QByteArray deep = "<skin><elements>" + QByteArray("<element><type>container</type>").repeated(300)
                            + QByteArray("</element>").repeated(300) + "</elements></skin>";
    QVERIFY(SkinComponentPackage::writeNew(path(QStringLiteral("Mine/good.wzskc")), QStringLiteral("Good"),
                                           QStringLiteral("a"), good, preview));
    QVERIFY(SkinComponentPackage::writeNew(path(QStringLiteral("Mine/deep.wzskc")), QStringLiteral("Deep"),
                                           QStringLiteral("a"), deep, preview));
    // A second package of the same kind is needed to show that the notice collects names instead
    // of appearing once per package.
    QVERIFY(SkinComponentPackage::writeNew(path(QStringLiteral("Mine/deeper.wzskc")), QStringLiteral("Deeper"),
                                           QStringLiteral("a"), deep, preview));
    // A prefix no declaration binds hides nothing after it.
    QVERIFY(SkinComponentPackage::writeNew(path(QStringLiteral("Mine/prefixed.wzskc")), QStringLiteral("Prefixed"),
                                           QStringLiteral("a"), deep.first(6) + "<p:x/>" + deep.sliced(6), preview));
    load();
    QCOMPARE(namesIn(m_library->widgets, QStringLiteral("Mine")), QStringList{QStringLiteral("Good")});
    // Three packages are refused and one notice is given. It has to hold each file name as well as
    // the reason.
    QCOMPARE(m_host->notices.size(), 1);
    for (const char *name : {"deep.wzskc", "deeper.wzskc", "prefixed.wzskc", "nested deeper than 256 levels"})
        QVERIFY2(m_host->notices.first().contains(QLatin1String(name)), qPrintable(m_host->notices.first()));

    // Dropped into the library, such a package is left out the same way.
    QTemporaryDir drops;
    QVERIFY(QFile::copy(path(QStringLiteral("Mine/deep.wzskc")), drops.filePath(QStringLiteral("dropped.wzskc"))));
    m_library->addWidgets({drops.filePath(QStringLiteral("dropped.wzskc"))}, QStringLiteral("Mine"));
    // Still the one good component: the dropped package gets no record. Unlike the scan, which
    // reported three at once, this import gives a notice of its own.
    QCOMPARE(m_library->widgets.size(), 1);
    QCOMPARE(m_host->notices.size(), 2);
    QVERIFY(m_host->notices.last().contains(QLatin1String("dropped.wzskc")));
}

// A received package's preview picture is bounded before it is decoded: one whose header claims
// more pixels than a skin takes leaves the package out, named with its picture.
void TestComponentLibrary::previewBeyondThePixelsIsLeftOut()
{
    QDir().mkpath(path(QStringLiteral("Mine")));
    QImage preview(8, 8, QImage::Format_ARGB32);
    preview.fill(Qt::blue);
    const QByteArray component = "<skin><elements><element><type>container</type></element></elements></skin>";
    // The title is cut out of the path: skipping the five characters of "Mine/" and taking four
    // leaves "good" and "huge". Both packages are alike until the preview of the second is
    // swapped.
    for (const char *name : {"Mine/good.wzskc", "Mine/huge.wzskc"})
        QVERIFY(SkinComponentPackage::writeNew(path(QLatin1String(name)), QString::fromLatin1(name).mid(5, 4),
                                               QStringLiteral("a"), component, preview));
    // The header claims 100000 by 100000, which is 10,000,000,000 pixels, or about 40 GB at four
    // bytes each. The size has to be judged from the header, since decoding first would ask for
    // that memory.
    QVERIFY(replacePreview(path(QStringLiteral("Mine/huge.wzskc")), pngClaiming(QSize(100000, 100000))));
    load();
    QCOMPARE(namesIn(m_library->widgets, QStringLiteral("Mine")), QStringList{QStringLiteral("good")});
    QCOMPARE(m_host->notices.size(), 1);
    for (const char *name : {"huge.wzskc", "preview.png"})
        QVERIFY2(m_host->notices.first().contains(QLatin1String(name)), qPrintable(m_host->notices.first()));
}

// Previews are decoded at the size the toolbox shows them, all within one budget of pixels: a
// library of many packages gets smaller ones, and a package written later still fits.
void TestComponentLibrary::previewsShareOneBudget()
{
    constexpr int Packages = 80;
    QDir().mkpath(path(QStringLiteral("Mine")));
    const QByteArray component = "<skin><elements><element><type>container</type></element></elements></skin>";
    for (int i = 0; i < Packages; ++i) {
        const QString package = path(QStringLiteral("Mine/p%1.wzskc").arg(i));
        // The package is written without a picture and its preview entry is then filled with a
        // ready-made PNG, so the library meets pictures at full size and has to scale them itself.
        // The first is square and larger than the rest, so both shapes are covered.
        QVERIFY(SkinComponentPackage::writeNew(package, QStringLiteral("P%1").arg(i), QStringLiteral("a"), component,
                                               QImage()));
        QVERIFY(replacePreview(package, pngOfSize(i == 0 ? QSize(4096, 4096) : QSize(1024, 768))));
    }
    load();
    QCOMPARE(m_library->widgets.size(), Packages);
    // Adds up the pixels of all previews. One that is wider or higher than the toolbox's side
    // gives the largest possible number instead, so the single comparison with the budget also
    // fails for an oversized picture.
    const auto pixels = [this] {
        qint64 all = 0;
        for (const SkinWidget *widget : std::as_const(m_library->widgets)) {
            if (widget->preview.width() > SkinComponentLibrary::PreviewSide
                || widget->preview.height() > SkinComponentLibrary::PreviewSide)
                return std::numeric_limits<qint64>::max();
            all += qint64(widget->preview.width()) * widget->preview.height();
        }
        return all;
    };
    // Without this check the budget could be met by dropping pictures. Each of the 80 components
    // has to keep one, and at full size they would come to 78,905,344 pixels.
    for (const SkinWidget *widget : std::as_const(m_library->widgets))
        QVERIFY2(!widget->preview.isNull(), qPrintable(widget->title));
    QVERIFY(pixels() <= SkinComponentLibrary::MaxPreviewPixels);

    // This picture arrives through createWidget() and not through the scan, after the 80 others
    // have had their share. It has to be scaled down as well, and the total is measured again with
    // it included.
    QImage large(4096, 3072, QImage::Format_ARGB32);
    large.fill(Qt::blue);
    QVERIFY(m_library->createWidget(QStringLiteral("Later"), QStringLiteral("Mine"), component, large));
    QVERIFY(pixels() <= SkinComponentLibrary::MaxPreviewPixels);
}

// Each picture the icon has gets a square of 500 by 500, side by side, so the width is 500 times
// their number. The pixel to check is the centre of the last square: with three pictures that
// square starts at 1000 and its centre is at 1250.
void TestComponentLibrary::iconPreview_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QSize>("previewSize");
    QTest::addColumn<QPoint>("redPixel");
    QTest::newRow("normal only") << QStringList{QStringLiteral("p.png")} << QSize(500, 500) << QPoint(250, 250);
    QTest::newRow("active only") << QStringList{QStringLiteral("p.png"), QStringLiteral("p_a.png")} << QSize(1000, 500)
                                 << QPoint(750, 250);
    QTest::newRow("all three") << QStringList{QStringLiteral("p.png"), QStringLiteral("p_o.png"),
                                              QStringLiteral("p_a.png")}
                               << QSize(1500, 500) << QPoint(1250, 250);
}

void TestComponentLibrary::iconPreview()
{
    QFETCH(QStringList, files);
    QFETCH(QSize, previewSize);
    QFETCH(QPoint, redPixel);
    // Real pictures are needed here, since createPreview() has to decode them. They are twice as
    // wide as high, so they cannot fill a square and leave room above and below.
    for (const QString &file : files)
        writePng(path(QStringLiteral("Mine/") + file), QSize(40, 20));
    load();
    SkinIcon *icon = m_library->icons.first();
    icon->createPreview();
    QCOMPARE(icon->preview.size(), previewSize);
    QCOMPARE(icon->preview.pixel(redPixel), qRgb(255, 0, 0));
    // A wide image fills the square's width and is centred vertically.
    QCOMPARE(icon->preview.pixelColor(redPixel.x(), 100).alpha(), 0);
}

// The library the program ships: the generated categories and the ones written by hand, all
// listed with their descriptions, components with previews and elements, icons with their over
// pictures, and an animation that is a Lottie document.
void TestComponentLibrary::builtInLibrary()
{
    // The trees are merged below the built-in folder and only then scanned. Both directories come
    // from macros that the build has to define as string literals.
    const QString builtIn = path(SkinComponentLibrary::BuiltInFolder);
    copyTree(QStringLiteral(RTV_BUILTIN_COMPONENTS_DIR), builtIn);
    copyTree(QStringLiteral(RTV_SOURCE_COMPONENTS_DIR), builtIn);
    load();
    const QStringList categories{QStringLiteral("Player Controls"), QStringLiteral("Round Buttons"),
                                 QStringLiteral("Animations"), QStringLiteral("Arrows"), QStringLiteral("Buttons")};
    // These names have to be among the built-in categories, but others may be there too, so adding
    // a category does not break this test. Shipping one without a description does.
    for (const QString &category : categories) {
        QVERIFY2(m_library->builtInCategories.contains(category), qPrintable(category));
        QVERIFY2(!m_library->categoryDescriptions.value(category).isEmpty(), qPrintable(category));
    }

    // This list is compared as a whole, in order: a component added to this category, removed from
    // it or retitled has to be changed here too.
    QCOMPARE(namesIn(m_library->widgets, QStringLiteral("Player Controls")),
             (QStringList{QStringLiteral("Control Bar"), QStringLiteral("Full Screen Button"),
                          QStringLiteral("Hotspot Marker"), QStringLiteral("Zoom Buttons")}));
    // The loop covers the components of each category, not just the ones named above, so whatever
    // is added to the shipped library has to meet the same demands.
    for (const SkinWidget *widget : std::as_const(m_library->widgets)) {
        QVERIFY2(!widget->preview.isNull(), qPrintable(widget->title));
        QCOMPARE(widget->version, QStringLiteral("3"));
        QVERIFY(!widget->description.isEmpty());
        // The first child element of the root has to be "elements" itself. A component document
        // that begins with anything else fails, even if the elements follow later.
        const QDomElement elements = m_library->widgetXml(widget->filePath).documentElement().firstChildElement();
        QCOMPARE(elements.tagName(), QStringLiteral("elements"));
        QVERIFY2(!elements.firstChildElement(QStringLiteral("element")).isNull(), qPrintable(widget->title));
    }

    const QStringList roundButtons = namesIn(m_library->icons, QStringLiteral("Round Buttons"));
    QVERIFY(roundButtons.contains(QStringLiteral("fullscreen.png")));
    // The exact size and the need for a mouse-over picture hold for this category only; icons of
    // the others are passed over.
    for (const SkinIcon *icon : std::as_const(m_library->icons)) {
        if (icon->category != QLatin1String("Round Buttons"))
            continue;
        // Loading the picture proves that the file can be decoded, since an unreadable one has an
        // empty size.
        QCOMPARE(QImage(icon->filePath).size(), QSize(40, 40));
        QVERIFY2(QFileInfo::exists(icon->overFilePath), qPrintable(icon->filePath));
    }

    QCOMPARE(namesIn(m_library->lotties, QStringLiteral("Animations")),
             QStringList{QStringLiteral("loading_spinner.json")});
    QFile spinner(builtIn + QStringLiteral("/Animations/loading_spinner.json"));
    QVERIFY(spinner.open(QIODevice::ReadOnly));
    const QJsonObject lottie = QJsonDocument::fromJson(spinner.readAll()).object();
    // In a Lottie document "ip" is the first frame and "op" the frame where it ends, so the end
    // has to lie after the start for anything to play. Without layers there would be nothing to
    // draw.
    QVERIFY(lottie.value(QStringLiteral("op")).toDouble() > lottie.value(QStringLiteral("ip")).toDouble());
    QVERIFY(!lottie.value(QStringLiteral("layers")).toArray().isEmpty());
}

// This main sets up a QCoreApplication and no graphical one, so the tests run without a display.
// QImage works that way, but nothing in here may use QPixmap or a QWidget.
QTEST_GUILESS_MAIN(TestComponentLibrary)
#include "tst_componentlibrary.moc"
