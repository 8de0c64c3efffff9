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
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

QStringList titles(const QList<CompToolboxThumbnail *> &thumbnails)
{
    QStringList result;
    for (CompToolboxThumbnail *thumbnail : thumbnails)
        result.append(QFileInfo(thumbnail->filePath()).fileName());
    return result;
}

} // namespace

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

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QScopedPointer<QTemporaryDir> m_dir;
    QScopedPointer<RecordingHost> m_host;
    QScopedPointer<DialogSkinWidgets> m_toolbox;
};

void TestComponentToolbox::init()
{
    QSettings().clear();
    m_dir.reset(new QTemporaryDir);
    m_host.reset(new RecordingHost);
    touch(path("Built-in_Rotavista4/Shipped/arrow.svg"));
    touch(path("Built-in_Rotavista4/Shipped/arrow_o.svg"));
    touch(path("Built-in_Rotavista4/Shipped/dot.png"));
    touch(path("Built-in_Rotavista4/Shipped/spin.json"));
    touch(path("Mine/star.png"));
    m_toolbox.reset(new DialogSkinWidgets(nullptr, {}, SkinModel2::create(), m_host.data()));
    m_toolbox->library()->setRootFolder(QDir(m_dir->path()));
    m_toolbox->loadLibrary();
    SkinComponentLibrary *library = m_toolbox->library();
    QVERIFY(library->createWidget("Play Button", "Mine", "<skin/>", QImage()));
    QVERIFY(library->setWidgetInfo(library->widgets.last(), "tags", "nav|round"));
    QVERIFY(library->createWidget("Stop Button", "Mine", "<skin/>", QImage()));
    QVERIFY(library->setWidgetInfo(library->widgets.last(), "tags", "nav"));
    QVERIFY(library->createWidget("Ticker", "User Defined", "<skin/>", QImage()));
    m_toolbox->resize(1200, 900);
}

void TestComponentToolbox::cleanup()
{
    m_toolbox.reset();
}

// A fresh start runs the dark theme: the toolbox takes its colours, as the rest of the program.
void TestComponentToolbox::darkThemeUnlessTurnedOff()
{
    CompToolboxThumbnail *thumbnail = m_toolbox->iconsView()->visibleThumbnails().first();
    QCOMPARE(m_toolbox->iconsView()->viewport()->backgroundRole(), QPalette::Base);
    QCOMPARE(thumbnail->backgroundRole(), QPalette::Base);
    QSettings().setValue("General/darktheme", false);
    thumbnail->setActive(false);
    QCOMPARE(thumbnail->backgroundRole(), QPalette::Dark);
}

void TestComponentToolbox::filters()
{
    QCOMPARE(m_toolbox->activeCategories(), QStringList{"Shipped"});
    m_toolbox->setActiveCategories({"Mine", "Shipped"});
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()),
             (QStringList{"Play Button.wzskc", "Stop Button.wzskc"}));
    QCOMPARE(titles(m_toolbox->iconsView()->visibleThumbnails()), (QStringList{"arrow.svg", "dot.png", "star.png"}));

    // Text filters every tab (icons by their path, folder names included); tags only components.
    m_toolbox->filterField()->setText("STOP");
    m_toolbox->filterEdited();
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()), QStringList{"Stop Button.wzskc"});
    QVERIFY(m_toolbox->iconsView()->visibleThumbnails().isEmpty());
    m_toolbox->filterField()->setText("shipped");
    m_toolbox->filterEdited();
    QCOMPARE(titles(m_toolbox->iconsView()->visibleThumbnails()), (QStringList{"arrow.svg", "dot.png"}));
    QCOMPARE(m_toolbox->lottiesView()->visibleThumbnails().size(), 1);

    m_toolbox->resetFilter();
    // A filter tag is picked from the tags the components carry.
    WzTagsWidget *tags = m_toolbox->filterTagsField();
    tags->comboBox->setCurrentIndex(tags->comboBox->findText("round"));
    emit tags->comboBox->textActivated(QStringLiteral("round"));
    QCOMPARE(tags->tagList(), QStringList{"round"});
    QCOMPARE(titles(m_toolbox->widgetsView()->visibleThumbnails()), QStringList{"Play Button.wzskc"});
    QCOMPARE(m_toolbox->iconsView()->visibleThumbnails().size(), 3);
    m_toolbox->resetFilter();
    QCOMPARE(m_toolbox->widgetsView()->visibleThumbnails().size(), 2);
    QVERIFY(m_toolbox->filterField()->text().isEmpty());
}

void TestComponentToolbox::picking_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pick");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("picked");
    QTest::newRow("raster") << int(PickRasterImage) << "dot.png" << QStringList{"dot.png"}
                            << QStringList{"Built-in_Rotavista4/Shipped/dot.png", "", ""};
    QTest::newRow("svg") << int(PickSvgImage) << "arrow.svg" << QStringList{"arrow.svg"}
                         << QStringList{"Built-in_Rotavista4/Shipped/arrow.svg",
                                        "Built-in_Rotavista4/Shipped/arrow_o.svg", ""};
    QTest::newRow("lottie") << int(PickLottie) << "spin.json" << QStringList{"spin.json"}
                            << QStringList{"Built-in_Rotavista4/Shipped/spin.json"};
    QTest::newRow("nothing chosen") << int(PickSvgImage) << QString() << QStringList{"arrow.svg"} << QStringList();
}

void TestComponentToolbox::picking()
{
    QFETCH(int, kind);
    QFETCH(QString, pick);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, picked);
    m_toolbox->setGraphicPicking(PickGraphicType(kind));
    m_toolbox->show();
    QTabWidget *tabs = m_toolbox->tabs();
    QVERIFY(!tabs->isTabVisible(0));
    QCOMPARE(tabs->isTabVisible(1), kind != PickLottie);
    QCOMPARE(tabs->isTabVisible(2), kind == PickLottie);
    QVERIFY(m_toolbox->informationBox()->isHidden());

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
    QVERIFY(!m_toolbox->informationBox()->isHidden());
    QCOMPARE(m_toolbox->iconsView()->visibleThumbnails().size(), 2);
}

void TestComponentToolbox::dragPayloadMovesItem()
{
    // A category folder whose name is not plain ASCII: the payload carries it as UTF-8.
    QVERIFY(m_toolbox->library()->addCategory(QStringLiteral("Größe")).size());
    m_toolbox->setActiveCategories({"Mine"});
    CompToolboxThumbnail *thumbnail = m_toolbox->widgetsView()->visibleThumbnails().first();
    std::unique_ptr<QMimeData> data(thumbnail->createMimeData());
    QCOMPARE(data->formats(), QStringList{SkinItemDrag::Widget});
    QCOMPARE(QString::fromUtf8(data->data(SkinItemDrag::Widget)), path("Mine/Play Button.wzskc"));

    CategoryWidget *row = m_toolbox->categoriesView()->row(QStringLiteral("Größe"));
    QVERIFY(row);
    row->dropItem(data.get());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Größe/Play Button.wzskc"))));
    QVERIFY(!QFileInfo::exists(path("Mine/Play Button.wzskc")));
    QCOMPARE(m_toolbox->library()->widgets.first()->category, QStringLiteral("Größe"));

    // Its own category and built-in rows take no move.
    std::unique_ptr<QMimeData> again(m_toolbox->widgetsView()->thumbnails().first()->createMimeData());
    m_toolbox->categoriesView()->row(QStringLiteral("Größe"))->dropItem(again.get());
    QVERIFY(QFileInfo::exists(path(QStringLiteral("Größe/Play Button.wzskc"))));
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, again.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_toolbox->categoriesView()->row(QStringLiteral("Shipped")), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestComponentToolbox::categoriesOnDisk()
{
    WidgetsCategoriesView *view = m_toolbox->categoriesView();
    QCOMPARE(view->categories(), (QStringList{"Shipped", "User Defined", "Mine"}));
    m_toolbox->addCategory();
    QVERIFY(QFileInfo(path("New Category")).isDir());
    QCOMPARE(view->categories().last(), QStringLiteral("New Category"));

    m_toolbox->renameCategory("New Category", "Fresh");
    QVERIFY(QFileInfo(path("Fresh")).isDir());
    QCOMPARE(view->row("Fresh")->name(), QStringLiteral("Fresh"));

    // The built-in notice, then a removal with a question because components are inside.
    m_toolbox->setActiveCategories({"Shipped", "Fresh"});
    m_toolbox->removeCategories();
    QCOMPARE(m_host->notices.last(), QStringLiteral("You cannot delete any of the built-in categories!"));
    QVERIFY(QFileInfo(path("Fresh")).isDir());
    m_toolbox->setActiveCategories({"Mine"});
    m_toolbox->removeCategories();
    QCOMPARE(m_host->questions.size(), 1);
    QVERIFY(!QFileInfo::exists(path("Mine")));
    QVERIFY(!view->row("Mine"));
    QCOMPARE(m_toolbox->activeCategories(), QStringList{"Shipped"});
    QCOMPARE(m_toolbox->library()->widgets.size(), 1);
}

void TestComponentToolbox::categoryClicks_data()
{
    QTest::addColumn<QStringList>("clicks"); // category, then "", "ctrl" or "shift"
    QTest::addColumn<QStringList>("active");
    const QStringList five{"A", "B", "C", "D", "E"};
    QTest::newRow("shift range") << QStringList{"C", "", "E", "shift"} << QStringList{"C", "D", "E"};
    QTest::newRow("shift back") << QStringList{"C", "", "E", "shift", "A", "shift"}
                                << QStringList{"C", "D", "E", "B", "A"};
    QTest::newRow("ctrl keeps last") << QStringList{"B", "", "B", "ctrl"} << QStringList{"B"};
    QTest::newRow("ctrl toggles") << QStringList{"B", "", "D", "ctrl", "B", "ctrl"} << QStringList{"D"};
}

void TestComponentToolbox::categoryClicks()
{
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, active);
    WidgetsCategoriesView view;
    view.setCategories({{"A", false}, {"B", false}, {"C", false}, {"D", false}, {"E", false}});
    connect(&view, &WidgetsCategoriesView::activeCategoriesChanged, &view, &WidgetsCategoriesView::setActiveCategories);
    QStringList last;
    connect(&view, &WidgetsCategoriesView::activeCategoriesChanged, this, [&](const QStringList &l) { last = l; });
    for (int i = 0; i < clicks.size(); i += 2)
        view.emitActiveCategoriesChanged(clicks.at(i), clicks.at(i + 1) == "ctrl", clicks.at(i + 1) == "shift");
    QCOMPARE(last, active);

    // An anchor left past the end by removed rows stays inside the list.
    view.removeCategories({"C", "D", "E"});
    view.emitActiveCategoriesChanged("A", false, true);
    QVERIFY(!last.isEmpty());
}

void TestComponentToolbox::categoryPictures()
{
    // Built-in and user rows carry their own pictures, not the desktop style's.
    WidgetsCategoriesView *view = m_toolbox->categoriesView();
    const QList<std::pair<QString, QString>> rows{{"Shipped", ":/images/element_container_starred.png"},
                                                  {"Mine", ":/images/element_container.png"}};
    for (const auto &[category, picture] : rows) {
        const auto *icon = view->row(category)->findChild<QLabel *>();
        QVERIFY(!icon->pixmap().isNull());
        QCOMPARE(icon->pixmap().toImage(), hiDpiPixmap(icon, picture, QSize(22, 22), Qt::IgnoreAspectRatio).toImage());
    }

    // "Select All Categories" is a picture button that activates every category.
    QPushButton *selectAll = nullptr;
    for (QPushButton *button : m_toolbox->findChildren<QPushButton *>())
        if (button->toolTip() == QStringLiteral("Select All Categories"))
            selectAll = button;
    QVERIFY(selectAll);
    QVERIFY(selectAll->text().isEmpty());
    QVERIFY(!selectAll->icon().isNull());
    QCOMPARE(selectAll->icon().availableSizes(), QList<QSize>{QSize(64, 64)});
    m_toolbox->setActiveCategories({"Mine"});
    QTest::mouseClick(selectAll, Qt::LeftButton);
    QCOMPARE(m_toolbox->activeCategories(), view->categories());
}

void TestComponentToolbox::createComponentDialog()
{
    DlgCreateWidget dialog("<skin><elements/></skin>", QImage(8, 8, QImage::Format_ARGB32), m_toolbox.data());
    connect(&dialog, &DlgCreateWidget::createWidget, m_toolbox.data(), &DialogSkinWidgets::createWidget);
    connect(&dialog, &DlgCreateWidget::createCategory, m_toolbox.data(),
            qOverload<const QString &>(&DialogSkinWidgets::addCategory));
    // User categories in the reverse order of the library's.
    QCOMPARE(dialog.categoryBox()->itemText(0), QStringLiteral("User Defined"));
    QCOMPARE(dialog.categoryBox()->itemText(1), QStringLiteral("Mine"));
    QCOMPARE(dialog.replaceBox()->count(), 1);

    dialog.addCategoryNamed(QStringLiteral("Side-bar Items!"));
    QCOMPARE(dialog.chosenCategory(), QStringLiteral("Sidebar Items"));
    QVERIFY(QFileInfo(path("Sidebar Items")).isDir());
    QCOMPARE(dialog.replaceBox()->count(), 0);

    dialog.replaceButton()->setChecked(true);
    QVERIFY(!dialog.titleField()->isEnabled());
    dialog.newButton()->setChecked(true);
    QVERIFY(dialog.titleField()->isEnabled());
    dialog.titleField()->setText("Menu");
    dialog.openToolboxBox()->setChecked(false);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo(path("Sidebar Items/Menu.wzskc")).isFile());
    QCOMPARE(QSettings().value("skineditor/opencomponentstoolboxoncreation").toBool(), false);
    QCOMPARE(m_toolbox->library()->widgetTitles("Sidebar Items"), QStringList{"Menu"});
}

void TestComponentToolbox::informationEdits()
{
    m_toolbox->setActiveCategories({"Mine"});
    SkinWidget *play = m_toolbox->library()->widgets.first();
    m_toolbox->setActiveWidget(play);
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));

    // A title another component of the category has: refused, the old title comes back.
    m_toolbox->titleField()->setText("Stop Button");
    emit m_toolbox->titleField()->editingFinished();
    QCOMPARE(m_host->notices.last(), QStringLiteral("This title is already used by another component.\n"
                                                    "Component titles must be unique inside each category!"));
    QCOMPARE(m_toolbox->titleField()->text(), QStringLiteral("Play Button"));

    // Each field writes itself into the package at once.
    m_toolbox->authorField()->setText("Ann");
    emit m_toolbox->authorField()->editingFinished();
    m_toolbox->titleField()->setText("Ticker"); // taken only in another category
    emit m_toolbox->titleField()->editingFinished();
    std::unique_ptr<SkinWidget> read(SkinComponentPackage::read(QFileInfo(play->filePath), "Mine"));
    QVERIFY(read);
    QCOMPARE(read->author, QStringLiteral("Ann"));
    QCOMPARE(read->title, QStringLiteral("Ticker"));
    QCOMPARE(play->title, QStringLiteral("Ticker"));
    QCOMPARE(read->tags, (QStringList{"nav", "round"}));
}

QTEST_MAIN(TestComponentToolbox)
#include "tst_componenttoolbox.moc"
