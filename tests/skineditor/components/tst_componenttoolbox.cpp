// The components toolbox: filtering, picking graphics for the property panel, the drag
// payloads, and categories managed on disk from the toolbox and its category rows.
#include "componenttesthost.h"

#include "image/widgets/wzhidpipixmap.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"
#include "skineditor/components/widgets/comptoolboxthumbnail.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"
#include "skineditor/components/widgets/dlgcreatewidget.h"
#include "skineditor/components/widgets/itemsthumbnailview.h"
#include "skineditor/components/widgets/widgetscategoriesview.h"
#include "skineditor/model/skinmodel2.h"
#include "widgets/fields/wztagscombobox.h"
#include "widgets/fields/wztagswidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Opening with WriteOnly creates the missing file with zero bytes, and the QFile destructor closes
// it. It returns void because QVERIFY leaves the function with a bare return. A failed open is
// recorded and ends only this helper, so the caller goes on to its next line.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

// Gives the file names with their extension, in the order of the thumbnails. A comparison with
// this list therefore checks the sorting of a view as well as its content.
QStringList titles(const QList<CompToolboxThumbnail *> &thumbnails)
{
    QStringList result;
    for (CompToolboxThumbnail *thumbnail : thumbnails)
        result.append(QFileInfo(thumbnail->filePath()).fileName());
    return result;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. init() and cleanup() surround
// each test and each row of the _data functions, so a test may rename or delete what it likes in
// the folder without affecting the next one.
class TestComponentToolbox : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filters();
    void darkThemeUnlessTurnedOff();
    void picking_data();
    void picking();
    void dragPayloadMovesItem();
    void categoriesOnDisk();
    void categoryClicks_data();
    void categoryClicks();
    void categoryPictures();
    void createComponentDialog();
    void informationEdits();
    void drivenByClicksKeysAndSlider();
    void returnInsertsTheActiveComponent();

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // The order of these members matters when they are destroyed. It runs from the last to the
    // first, so the toolbox goes before the host it holds a raw pointer to and before the folder
    // its library reads.
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<RecordingHost> m_host;
    QScopedPointer<DialogSkinWidgets> m_toolbox;
};

// Builds the same small library for each run. Files are laid on disk first and read by
// loadLibrary(), then three components are added through the library itself. Shipped holds only
// graphics, Mine holds a picture and two components, and User Defined holds one component.
void TestComponentToolbox::init()
{
    // Settings outlive a test: the theme, the slider and the creation dialog all store values
    // there. Clearing them first lets each run start from the defaults.
    QSettings().clear();
    m_dir.reset(new QTemporaryDir);
    m_host.reset(new RecordingHost);
    touch(path(QStringLiteral("Built-in_Rotavista4/Shipped/arrow.svg")));
    // This file is never listed as an icon of its own. It shows up only as the second path when
    // arrow.svg is picked, so the expected icon lists leave it out.
    touch(path(QStringLiteral("Built-in_Rotavista4/Shipped/arrow_o.svg")));
    touch(path(QStringLiteral("Built-in_Rotavista4/Shipped/dot.png")));
    touch(path(QStringLiteral("Built-in_Rotavista4/Shipped/spin.json")));
    touch(path(QStringLiteral("Mine/star.png")));
    m_toolbox.reset(new DialogSkinWidgets(nullptr, {}, SkinModel2::create(), m_host.data()));
    // The root folder has to point to the temporary folder before loadLibrary() runs, because that
    // call reads the files created above.
    m_toolbox->library()->setRootFolder(QDir(m_dir->path()));
    m_toolbox->loadLibrary();
    SkinComponentLibrary *library = m_toolbox->library();
    QVERIFY(library->createWidget(QStringLiteral("Play Button"), QStringLiteral("Mine"), "<skin/>", QImage()));
    // widgets.last() is the component created one line earlier, so each setWidgetInfo() call must
    // directly follow its createWidget(). Several tags go in as one string split by a bar:
    // "nav|round" is read back as the two tags nav and round.
    QVERIFY(library->setWidgetInfo(library->widgets.last(), QStringLiteral("tags"), QStringLiteral("nav|round")));
    QVERIFY(library->createWidget(QStringLiteral("Stop Button"), QStringLiteral("Mine"), "<skin/>", QImage()));
    QVERIFY(library->setWidgetInfo(library->widgets.last(), QStringLiteral("tags"), QStringLiteral("nav")));
    // The title exists in User Defined only. That lets informationEdits() reuse it inside Mine,
    // and gives the creation dialog one component to offer for replacement.
    QVERIFY(library->createWidget(QStringLiteral("Ticker"), QStringLiteral("User Defined"), "<skin/>", QImage()));
    m_toolbox->resize(1200, 900);
}

// The toolbox goes first because the next init() replaces the folder and the host, which the old
// toolbox would otherwise still be using.
void TestComponentToolbox::cleanup()
{
    m_toolbox.reset();
}

// A fresh start runs the dark theme: the toolbox takes its colours, as the rest of the program.
void TestComponentToolbox::darkThemeUnlessTurnedOff()
{
    // The Shipped category is active from the start and holds icons, so first() has a thumbnail to
    // return.
    CompToolboxThumbnail *thumbnail = m_toolbox->iconsView()->visibleThumbnails().first();
    QCOMPARE(m_toolbox->iconsView()->viewport()->backgroundRole(), QPalette::Base);
    QCOMPARE(thumbnail->backgroundRole(), QPalette::Base);
    QSettings().setValue("General/darktheme", false);
    // The thumbnail was not active before, so this call changes no selection. The role is compared
    // after it, once the thumbnail has had a reason to refresh its look under the changed setting.
    thumbnail->setActive(false);
    QCOMPARE(thumbnail->backgroundRole(), QPalette::Dark);
}

// Narrows the views by category, then by text, then by tag. Each filter is reset before the next
// kind is tried, so that every result comes from one kind of filter on top of the active
// categories.
void TestComponentToolbox::filters()
{
    QCOMPARE(m_toolbox->activeCategories(), QStringList{QStringLiteral("Shipped")});
    m_toolbox->setActiveCategories({QStringLiteral("Mine"), QStringLiteral("Shipped")});
    // Ticker is missing because its category, User Defined, is not among the active ones. Shipped
    // adds no component to this list.
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()),
             (QStringList{QStringLiteral("Play Button.wzskc"), QStringLiteral("Stop Button.wzskc")}));
    QCOMPARE(titles(m_toolbox->iconsView()->visibleThumbnails()),
             (QStringList{QStringLiteral("arrow.svg"), QStringLiteral("dot.png"), QStringLiteral("star.png")}));

    // Text filters every tab (icons by their path, folder names included); tags only components.
    m_toolbox->filterField()->setText(QStringLiteral("STOP"));
    m_toolbox->filterEdited();
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()), QStringList{QStringLiteral("Stop Button.wzskc")});
    QVERIFY(m_toolbox->iconsView()->visibleThumbnails().isEmpty());
    m_toolbox->filterField()->setText(QStringLiteral("shipped"));
    m_toolbox->filterEdited();
    // No icon is called "shipped", so the two matches come from the folder in their path. star.png
    // lies in Mine and drops out.
    QCOMPARE(titles(m_toolbox->iconsView()->visibleThumbnails()),
             (QStringList{QStringLiteral("arrow.svg"), QStringLiteral("dot.png")}));
    QCOMPARE(m_toolbox->lottiesView()->visibleThumbnails().size(), 1);

    m_toolbox->resetFilter();
    // A filter tag is picked from the tags the components carry.
    WzTagsWidget *tags = m_toolbox->filterTagsField();
    // Changing the index from code does not emit textActivated, which Qt keeps for choices made by
    // the user. The next line emits it so that the field takes the tag over.
    tags->comboBox->setCurrentIndex(tags->comboBox->findText(QStringLiteral("round")));
    emit tags->comboBox->textActivated(QStringLiteral("round"));
    QCOMPARE(tags->tagList(), QStringList{QStringLiteral("round")});
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()), QStringList{QStringLiteral("Play Button.wzskc")});
    // The three icons of both active categories stay, since tags do not narrow this tab.
    QCOMPARE(m_toolbox->iconsView()->visibleThumbnails().size(), 3);
    m_toolbox->resetFilter();
    // The reset drops the tag and the text but keeps the active categories, so both components of
    // Mine are back.
    QCOMPARE(m_toolbox->widgetsView()->visibleThumbnails().size(), 2);
    QVERIFY(m_toolbox->filterField()->text().isEmpty());
}

// The picked column holds the paths the signal must carry, relative to the temporary folder
// because that folder gets its name only at run time. Images give three entries, with the "_o"
// partner of an svg in second place, and a lottie gives one. An empty list means that no signal
// may come.
void TestComponentToolbox::picking_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("picked");
    QTest::newRow("raster") << int(PickRasterImage) << "dot.png" << QStringList{QStringLiteral("dot.png")}
                            << QStringList{QStringLiteral("Built-in_Rotavista4/Shipped/dot.png"), QStringLiteral(""),
                                           QStringLiteral("")};
    QTest::newRow("svg") << int(PickSvgImage) << "arrow.svg" << QStringList{QStringLiteral("arrow.svg")}
                         << QStringList{QStringLiteral("Built-in_Rotavista4/Shipped/arrow.svg"),
                                        QStringLiteral("Built-in_Rotavista4/Shipped/arrow_o.svg"), QStringLiteral("")};
    QTest::newRow("lottie") << int(PickLottie) << "spin.json" << QStringList{QStringLiteral("spin.json")}
                            << QStringList{QStringLiteral("Built-in_Rotavista4/Shipped/spin.json")};
    QTest::newRow("nothing chosen") << int(PickSvgImage) << QString() << QStringList{QStringLiteral("arrow.svg")}
                                    << QStringList();
}

// Runs one pick from start to end: enter the mode, check what is offered, choose a graphic,
// accept, and check both the signal and the return to normal.
void TestComponentToolbox::picking()
{
    QFETCH(int, kind);
    QFETCH(QString, pick);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, picked);
    m_toolbox->setGraphicPicking(PickGraphicType(kind));
    m_toolbox->show();
    QTabWidget *tabs = m_toolbox->tabs();
    // Tab 0 holds the components, tab 1 the icons and tab 2 the lotties. A pick leaves just the
    // tab that can supply the wanted kind.
    QVERIFY(!tabs->isTabVisible(0));
    QCOMPARE(tabs->isTabVisible(1), kind != PickLottie);
    QCOMPARE(tabs->isTabVisible(2), kind == PickLottie);
    QVERIFY(m_toolbox->informationBox()->isHidden());

    // The casts give both branches the shared base type, so one pointer can serve the checks below
    // for either view.
    ItemsThumbnailView *view = kind == PickLottie ? static_cast<ItemsThumbnailView *>(m_toolbox->lottiesView())
                                                  : static_cast<ItemsThumbnailView *>(m_toolbox->iconsView());
    QCOMPARE(titles(view->visibleThumbnails()), visible);
    if (!pick.isEmpty()) {
        if (kind == PickLottie)
            m_toolbox->setActiveLottie(m_toolbox->library()->lotties.first());
        else
            for (SkinIcon *icon : m_toolbox->library()->icons)
                if (icon->filePath.endsWith(pick))
                    m_toolbox->setActiveIcon(icon);
    }
    // The spy is set up after the choice and before accept(), so it counts just what accepting
    // sends.
    QSignalSpy spy(m_toolbox.data(), &DialogSkinWidgets::signalGraphicPicked);
    m_toolbox->accept();
    QStringList expected;
    for (const QString &relative : picked)
        expected.append(relative.isEmpty() ? QString() : path(relative));
    QCOMPARE(spy.count(), picked.isEmpty() ? 0 : 1);
    if (!picked.isEmpty())
        QCOMPARE(spy.first().first().toStringList(), expected);

    // Leaving the pick brings the normal toolbox back.
    QVERIFY(!m_toolbox->isGraphicPicking());
    for (int tab = 0; tab < 3; ++tab)
        QVERIFY(tabs->isTabVisible(tab));
    QCOMPARE(tabs->currentIndex(), 0);
    // isHidden() tells whether the box itself was hidden, whatever the state of its window.
    // isVisible() would also depend on the dialog being on screen, which is not the question here.
    QVERIFY(!m_toolbox->informationBox()->isHidden());
    // Both arrow.svg and dot.png are listed again, so the limit to one kind of image ended with
    // the pick.
    QCOMPARE(m_toolbox->iconsView()->visibleThumbnails().size(), 2);
}

// Takes the payload a thumbnail would offer and hands it straight to a category row, so no real
// mouse drag is needed. The move has to show on disk and in the library.
void TestComponentToolbox::dragPayloadMovesItem()
{
    // A category folder whose name is not plain ASCII: the payload carries it as UTF-8.
    QVERIFY(m_toolbox->library()->addCategory(QStringLiteral("Größe")).size());
    m_toolbox->setActiveCategories({QStringLiteral("Mine")});
    CompToolboxThumbnail *thumbnail = m_toolbox->widgetsView()->visibleThumbnails().first();
    // createMimeData() leaves the object to the caller here, as no QDrag takes it over. The
    // unique_ptr frees it at the end of the test.
    std::unique_ptr<QMimeData> data(thumbnail->createMimeData());
    QCOMPARE(data->formats(), QStringList{SkinItemDrag::Widget});
    QCOMPARE(QString::fromUtf8(data->data(SkinItemDrag::Widget)), path(QStringLiteral("Mine/Play Button.wzskc")));

    CategoryWidget *row = m_toolbox->categoriesView()->row(QStringLiteral("Größe"));
    QVERIFY(row);
    row->dropItem(data.get());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Größe/Play Button.wzskc"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/Play Button.wzskc"))));
    // The library entry keeps its place in the list and changes its category, so first() is still
    // Play Button.
    QCOMPARE(m_toolbox->library()->widgets.first()->category, QStringLiteral("Größe"));

    // Its own category and built-in rows take no move.
    std::unique_ptr<QMimeData> again(m_toolbox->widgetsView()->thumbnails().first()->createMimeData());
    m_toolbox->categoriesView()->row(QStringLiteral("Größe"))->dropItem(again.get());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Größe/Play Button.wzskc"))));
    // A widget receives a drop only after it accepted the enter event. Leaving the event
    // unaccepted is how a built-in row refuses the item before any drop.
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, again.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_toolbox->categoriesView()->row(QStringLiteral("Shipped")), &enter);
    QVERIFY(!enter.isAccepted());
}

// Follows a category through adding, renaming and removing, checking the folder on disk along with
// the rows of the view.
void TestComponentToolbox::categoriesOnDisk()
{
    WidgetsCategoriesView *view = m_toolbox->categoriesView();
    // The built-in category comes first and User Defined precedes Mine, so the order is not
    // alphabetical.
    QCOMPARE(view->categories(),
             (QStringList{QStringLiteral("Shipped"), QStringLiteral("User Defined"), QStringLiteral("Mine")}));
    m_toolbox->addCategory();
    QVERIFY(QFileInfo(path(QStringLiteral("New Category"))).isDir());
    QCOMPARE(view->categories().last(), QStringLiteral("New Category"));

    m_toolbox->renameCategory(QStringLiteral("New Category"), QStringLiteral("Fresh"));
    QVERIFY(QFileInfo(path(QStringLiteral("Fresh"))).isDir());
    QCOMPARE(view->row(QStringLiteral("Fresh"))->name(), QStringLiteral("Fresh"));

    // The built-in notice, then a removal with a question because components are inside.
    m_toolbox->setActiveCategories({QStringLiteral("Shipped"), QStringLiteral("Fresh")});
    // A single built-in category in the selection stops the whole removal: Fresh could be deleted
    // on its own, yet its folder stays.
    m_toolbox->removeCategories();
    QCOMPARE(m_host->notices.last(), QStringLiteral("You cannot delete any of the built-in categories!"));
    QVERIFY(QFileInfo(path(QStringLiteral("Fresh"))).isDir());
    m_toolbox->setActiveCategories({QStringLiteral("Mine")});
    m_toolbox->removeCategories();
    // The single question belongs to Mine, which holds two components. The refused removal before
    // it gave a notice and asked nothing.
    QCOMPARE(m_host->questions.size(), 1);
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine"))));
    QVERIFY(!view->row(QStringLiteral("Mine")));
    // Removing the only active category does not leave the selection empty; it falls back to
    // Shipped.
    QCOMPARE(m_toolbox->activeCategories(), QStringList{QStringLiteral("Shipped")});
    // Of the three components from init(), the two in Mine went with their folder and Ticker is
    // left.
    QCOMPARE(m_toolbox->library()->widgets.size(), 1);
}

void TestComponentToolbox::categoryClicks_data()
{
    QTest::addColumn<QStringList>("clicks"); // category, then "", "ctrl" or "shift"
    QTest::addColumn<QStringList>("active");
    const QStringList five{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                           QStringLiteral("E")};
    QTest::newRow("shift range") << QStringList{QStringLiteral("C"), QStringLiteral(""), QStringLiteral("E"),
                                                QStringLiteral("shift")}
                                 << QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")};
    // A second shift click adds to the selection instead of replacing it. C, D and E are active
    // after the first one; going back to A then appends B and A, in the order they are passed.
    QTest::newRow("shift back") << QStringList{QStringLiteral("C"),     QStringLiteral(""),  QStringLiteral("E"),
                                               QStringLiteral("shift"), QStringLiteral("A"), QStringLiteral("shift")}
                                << QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E"),
                                               QStringLiteral("B"), QStringLiteral("A")};
    // Ctrl on the only active category does not turn it off, so at least one stays active.
    QTest::newRow("ctrl keeps last") << QStringList{QStringLiteral("B"), QStringLiteral(""), QStringLiteral("B"),
                                                    QStringLiteral("ctrl")}
                                     << QStringList{QStringLiteral("B")};
    // B is active, ctrl on D gives B and D, and ctrl on B then takes B out, leaving D.
    QTest::newRow("ctrl toggles") << QStringList{QStringLiteral("B"),    QStringLiteral(""),  QStringLiteral("D"),
                                                 QStringLiteral("ctrl"), QStringLiteral("B"), QStringLiteral("ctrl")}
                                  << QStringList{QStringLiteral("D")};
}

// Tests the view alone, without the toolbox, by calling the method that turns a click and its
// modifiers into a new selection.
void TestComponentToolbox::categoryClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, active);
    WidgetsCategoriesView view;
    view.setCategories({{QStringLiteral("A"), false},
                        {QStringLiteral("B"), false},
                        {QStringLiteral("C"), false},
                        {QStringLiteral("D"), false},
                        {QStringLiteral("E"), false}});
    // The view announces the selection it wants, and this connection hands it straight back as the
    // active one. The next click then builds on the result of the previous one.
    connect(&view, &WidgetsCategoriesView::activeCategoriesChanged, &view, &WidgetsCategoriesView::setActiveCategories);
    QStringList last;
    connect(&view, &WidgetsCategoriesView::activeCategoriesChanged, this, [&](const QStringList &l) { last = l; });
    // Clicks come in pairs, the category at i and its modifier at i + 1, hence the step of two.
    for (int i = 0; i < clicks.size(); i += 2)
        view.emitActiveCategoriesChanged(clicks.at(i), clicks.at(i + 1) == QStringLiteral("ctrl"),
                                         clicks.at(i + 1) == QStringLiteral("shift"));
    QCOMPARE(last, active);

    // An anchor left past the end by removed rows stays inside the list.
    view.removeCategories({QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")});
    view.emitActiveCategoriesChanged(QStringLiteral("A"), false, true);
    QVERIFY(!last.isEmpty());
}

void TestComponentToolbox::categoryPictures()
{
    // Built-in and user rows carry their own pictures, not the desktop style's.
    WidgetsCategoriesView *view = m_toolbox->categoriesView();
    const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("Shipped"), QStringLiteral(":/images/element_container_starred.png")},
        {QStringLiteral("Mine"), QStringLiteral(":/images/element_container.png")}};
    for (const auto &[category, picture] : rows) {
        const auto *icon = view->row(category)->findChild<QLabel *>();
        // Two null pixmaps would give equal images, so the comparison below means something only
        // after this check.
        QVERIFY(!icon->pixmap().isNull());
        // The expected picture is scaled for the same label, so both have the same pixel ratio.
        // They are compared as QImage because QPixmap has no comparison of its content.
        QCOMPARE(icon->pixmap().toImage(), hiDpiPixmap(icon, picture, QSize(22, 22), Qt::IgnoreAspectRatio).toImage());
    }

    // "Select All Categories" is a picture button that activates every category.
    QPushButton *selectAll = nullptr;
    // The button shows no text, so its tooltip is what identifies it.
    for (QPushButton *button : m_toolbox->findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("Select All Categories"))
            selectAll = button;
    QVERIFY(selectAll);
    QVERIFY(selectAll->text().isEmpty());
    QVERIFY(!selectAll->icon().isNull());
    QCOMPARE(selectAll->icon().availableSizes(), QList<QSize>{QSize(64, 64)});
    // Starting from one active category makes sure that the click has something to change.
    m_toolbox->setActiveCategories({QStringLiteral("Mine")});
    QTest::mouseClick(selectAll, Qt::LeftButton);
    QCOMPARE(m_toolbox->activeCategories(), view->categories());
}

// The dialog does not write to disk itself: it emits signals and the toolbox does the work. The
// connections run directly, so folders and files can be checked as soon as a call on the dialog
// returns.
void TestComponentToolbox::createComponentDialog()
{
    DlgCreateWidget dialog("<skin><elements/></skin>", QImage(8, 8, QImage::Format_ARGB32), m_toolbox.data());
    connect(&dialog, &DlgCreateWidget::createWidget, m_toolbox.data(), &DialogSkinWidgets::createWidget);
    // addCategory() also exists without arguments, so qOverload has to name the version that takes
    // the category name.
    connect(&dialog, &DlgCreateWidget::createCategory, m_toolbox.data(),
            qOverload<const QString &>(&DialogSkinWidgets::addCategory));
    // User categories in the reverse order of the library's.
    QCOMPARE(dialog.categoryBox()->itemText(0), QStringLiteral("User Defined"));
    QCOMPARE(dialog.categoryBox()->itemText(1), QStringLiteral("Mine"));
    // The box lists the components of the chosen category: User Defined is selected first and
    // holds only Ticker.
    QCOMPARE(dialog.replaceBox()->count(), 1);

    // The hyphen and the exclamation mark are dropped while the space is kept, giving "Sidebar
    // Items". The new category is selected at once, and as it is empty there is nothing to
    // replace.
    dialog.addCategoryNamed(QStringLiteral("Side-bar Items!"));
    QCOMPARE(dialog.chosenCategory(), QStringLiteral("Sidebar Items"));
    QVERIFY(QFileInfo(path(QStringLiteral("Sidebar Items"))).isDir());
    QCOMPARE(dialog.replaceBox()->count(), 0);

    // Replacing a component turns the title field off, so "new" has to be chosen again before a
    // title is entered.
    dialog.replaceButton()->setChecked(true);
    QVERIFY(!dialog.titleField()->isEnabled());
    dialog.newButton()->setChecked(true);
    QVERIFY(dialog.titleField()->isEnabled());
    dialog.titleField()->setText(QStringLiteral("Menu"));
    dialog.openToolboxBox()->setChecked(false);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(path(QStringLiteral("Sidebar Items/Menu.wzskc"))).isFile());
    QCOMPARE(QSettings().value("skineditor/opencomponentstoolboxoncreation").toBool(), false);
    QCOMPARE(m_toolbox->library()->widgetTitles(QStringLiteral("Sidebar Items")), QStringList{QStringLiteral("Menu")});
}

void TestComponentToolbox::informationEdits()
{
    m_toolbox->setActiveCategories({QStringLiteral("Mine")});
    SkinWidget *play = m_toolbox->library()->widgets.first();
    m_toolbox->setActiveWidget(play);
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));

    // A title another component of the category has: refused, the old title comes back.
    m_toolbox->titleField()->setText(QStringLiteral("Stop Button"));
    emit m_toolbox->titleField()->editingFinished();
    QCOMPARE(m_host->notices.last(), QStringLiteral("This title is already used by another component.\n"
                                                    "Component titles must be unique inside each category!"));
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));

    // Each field writes itself into the package at once.
    m_toolbox->authorField()->setText(QStringLiteral("Ann"));
    emit m_toolbox->authorField()->editingFinished();
    m_toolbox->titleField()->setText(QStringLiteral("Ticker")); // taken only in another category
    emit m_toolbox->titleField()->editingFinished();
    // Reads the package from disk into a separate object, which shows that the edits reached the
    // file and not only the entry in memory. The path is taken from play after the title change,
    // so it must still lead to the package.
    std::unique_ptr<SkinWidget> read(
        SkinComponentPackage::read(QFileInfo(play->filePath), QStringLiteral("Mine"), QSize()));
    QVERIFY(read);
    QCOMPARE(read->author, QStringLiteral("Ann"));
    QCOMPARE(read->title, QStringLiteral("Ticker"));
    QCOMPARE(play->title, QStringLiteral("Ticker"));
    // The tags set in init() are still there, so writing the author and the title leaves the other
    // fields alone.
    QCOMPARE(read->tags, (QStringList{QStringLiteral("nav"), QStringLiteral("round")}));
}

// The toolbox as a user works it: a click on a category shows its description, a click on a
// component makes it the active one, the arrow keys step through the components shown, Delete
// removes the active one after asking, and the slider sizes the thumbnails, kept for the next time.
void TestComponentToolbox::drivenByClicksKeysAndSlider()
{
    QFile info(path(QStringLiteral("Mine/info.json")));
    QVERIFY(info.open(QIODevice::WriteOnly));
    info.write(R"({"description": "Buttons I drew"})");
    // Closing flushes the buffered text, so the toolbox created next finds the complete file.
    info.close();
    // The toolbox opened anew reads the category's description with the library.
    m_toolbox.reset(new DialogSkinWidgets(nullptr, {}, SkinModel2::create(), m_host.data()));
    m_toolbox->library()->setRootFolder(QDir(m_dir->path()));
    m_toolbox->loadLibrary();
    m_toolbox->resize(1200, 900);
    m_toolbox->show();
    // Without an active window QApplication::focusWidget() returns null, and the key presses below
    // would have no target.
    QVERIFY(QTest::qWaitForWindowActive(m_toolbox.data()));

    WidgetsCategoriesView *categories = m_toolbox->categoriesView();
    // Looks the label up by its text on each call and gives false when no label carries it. It
    // therefore covers both a missing description and a hidden one.
    const auto description = [this] {
        for (const QLabel *label : m_toolbox->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Buttons I drew"))
                return label->isVisible();
        }
        return false;
    };
    QTest::mouseClick(categories->row(QStringLiteral("Shipped")), Qt::LeftButton);
    QVERIFY(!description());
    QTest::mouseClick(categories->row(QStringLiteral("Mine")), Qt::LeftButton);
    QCOMPARE(m_toolbox->activeCategories(), QStringList{QStringLiteral("Mine")});
    QVERIFY(description());

    // Keys go where the user's focus is, after the click on a component.
    const auto press = [](Qt::Key key) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        QTest::keyClick(focus, key);
    };
    const QList<CompToolboxThumbnail *> shown = m_toolbox->widgetsView()->visibleThumbnails();
    QCOMPARE(titles(shown), (QStringList{QStringLiteral("Play Button.wzskc"), QStringLiteral("Stop Button.wzskc")}));
    QTest::mouseClick(shown.first(), Qt::LeftButton, {}, shown.first()->rect().center());
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));
    press(Qt::Key_Right);
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Stop Button"));
    // Two components are shown, so stepping right from the last one wraps to Play Button, and
    // stepping left from the first wraps to Stop Button.
    press(Qt::Key_Right);
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));
    press(Qt::Key_Left);
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Stop Button"));
    press(Qt::Key_Delete);
    QCOMPARE(m_host->questions,
             QStringList{QStringLiteral("Do you really want to delete the component 'Stop Button'?")});
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("Mine/Stop Button.wzskc"))));
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()), QStringList{QStringLiteral("Play Button.wzskc")});

    auto *slider = m_toolbox->findChild<QSlider *>();
    QVERIFY(slider);
    const int before = m_toolbox->widgetsView()->visibleThumbnails().first()->width();
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 2, slider->height() / 2));
    // How far a click moves a slider depends on the style, so the End key settles it at the
    // maximum.
    QTest::keyClick(slider, Qt::Key_End);
    QCOMPARE(slider->value(), slider->maximum());
    // The new size may be laid out only once events have run. QTRY_VERIFY evaluates the whole
    // expression again on each try, so it fetches the current thumbnail every time.
    QTRY_VERIFY(m_toolbox->widgetsView()->visibleThumbnails().first()->width() > before);
    const int larger = slider->value();
    QPushButton *close = nullptr;
    for (QPushButton *button : m_toolbox->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("Close") && button->isVisible())
            close = button;
    }
    QVERIFY(close);
    close->click();
    QVERIFY(!m_toolbox->isVisible());
    // No library is loaded here: the constructor alone has to bring back the stored slider value.
    DialogSkinWidgets again(nullptr, {}, SkinModel2::create(), m_host.data());
    QCOMPARE(again.findChild<QSlider *>()->value(), larger);
}

// Return inserts the component a click made active, as a double click on it does; with none
// active it inserts nothing, and the toolbox stays open.
void TestComponentToolbox::returnInsertsTheActiveComponent()
{
    m_toolbox->resize(1200, 900);
    m_toolbox->show();
    QVERIFY(QTest::qWaitForWindowActive(m_toolbox.data()));
    QStringList inserted;
    // Keeps the file path of each insertion and ignores the element, so the count and the chosen
    // component can both be checked.
    connect(m_toolbox.data(), &DialogSkinWidgets::signalInsertWidgetIntoSkin, this,
            [&inserted](const SkinElementSPtr &, const QString &file) { inserted << file; });
    QTest::mouseClick(m_toolbox->categoriesView()->row(QStringLiteral("Mine")), Qt::LeftButton);
    // The click on the category has made no component active, so this press must do nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(inserted.count(), 0);
    const QList<CompToolboxThumbnail *> shown = m_toolbox->widgetsView()->visibleThumbnails();
    QTest::mouseClick(shown.last(), Qt::LeftButton, {}, shown.last()->rect().center());
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Stop Button"));
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, Qt::Key_Return);
    QCOMPARE(inserted.count(), 1);
    QVERIFY2(inserted.first().endsWith(QStringLiteral("Mine/Stop Button.wzskc")), qPrintable(inserted.first()));
    // Key_Enter is the key on the number pad, which Qt reports apart from Key_Return. The second
    // insertion also shows that the component stays active after the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(inserted.count(), 2);
    // In a plain QDialog, Return presses the default button, which could close the window. Here
    // the toolbox has to stay open for further insertions.
    QVERIFY(m_toolbox->isVisible());
}

// Creates the QApplication that widgets need before any of them is built, then runs the tests. The
// moc file is included below because the Q_OBJECT class is declared in a source file and not in a
// header.
QTEST_MAIN(TestComponentToolbox)
#include "tst_componenttoolbox.moc"
