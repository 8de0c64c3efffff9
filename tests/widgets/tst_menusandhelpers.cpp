/*
 * Tests small widget helpers: a colour menu, a combo box that opens its items as nested menus,
 * free functions for spin boxes, labels, tool tips and screen positions, and the sound file
 * filter. initTestCase fills the global vocabulary and registers the enumerations once before the
 * other slots, and the colour test reads its keys and values from there. That test also writes to
 * QSettings and clears it at its end; the remaining tests use only widgets of their own.
 */
#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"
#include "widgets/controls/wzcategoriescombobox.h"
#include "widgets/controls/wzhighlightcolormenu.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/wzsoundfile.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class TestMenusAndHelpers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void colorMenu_data();
    void colorMenu();
    void categoriesComboBox();
    void categoriesPopupStaysOnScreen();
    void setSpinBoxValue_data();
    void setSpinBoxValue();
    void labelTextOrEmpty_data();
    void labelTextOrEmpty();
    void placeholderToolTip();
    void indentedLabel();
    void clampToScreen_data();
    void clampToScreen();
    void toolTipLook();
    void soundFileFilter();
};

void TestMenusAndHelpers::initTestCase()
{
    fillSkinVocabulary();
    registerConfigEnumerations();
}

void TestMenusAndHelpers::colorMenu_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QColor>("outline");
    QTest::newRow("dark theme") << true << QColor(Qt::white);
    QTest::newRow("light theme") << false << QColor(Qt::darkGray);
}

void TestMenusAndHelpers::colorMenu()
{
    QFETCH(bool, dark);
    QFETCH(QColor, outline);
    // Written before the menu is built, so that the menu finds the theme of this row.
    QSettings().setValue(QStringLiteral("General/darktheme"), dark);

    WzHighlightColorMenu menu;
    QCOMPARE(menu.title(), QStringLiteral("Assign Color"));
    const QList<QAction *> actions = menu.actions();
    // No Color and the separator take the first two places, so a total of size + 1 leaves size - 1
    // colours. The list therefore goes on with key 1 after the separator, not with key 0.
    QCOMPARE(actions.size(), int(skinTagColorKeys.size()) + 1);
    QCOMPARE(actions.at(0)->data().toString(), QStringLiteral("nocolor"));
    QCOMPARE(actions.at(0)->text(), QStringLiteral("No Color"));
    QVERIFY(actions.at(1)->isSeparator());
    QCOMPARE(actions.at(2)->data().toString(), skinTagColorKeys.value(1));

    QSignalSpy selected(&menu, &WzHighlightColorMenu::colorSelected);
    actions.at(2)->trigger();
    QCOMPARE(selected.size(), 1);
    // The signal carries the key of the colour, not its value.
    QCOMPARE(selected.first().first().toString(), skinTagColorKeys.value(1));

    // The swatch: a filled circle with a thick outline, clear around it.
    const QString key = skinTagColorKeys.value(1);
    const QImage swatch = WzHighlightColorMenu::swatch(QColor(skinTagColorValues.value(key)), dark).toImage();
    // Saves the swatch to the working directory for a look by eye, only when the variable is set.
    if (qEnvironmentVariableIsSet("RTV_KEEP_GRABS"))
        swatch.save(QStringLiteral("colorswatch.png"));
    QCOMPARE(swatch.size(), QSize(64, 64));
    // Three sample points on the 64 by 64 picture: the centre for the fill, a point near the top
    // for the outline and a corner, outside the circle, for transparency.
    QCOMPARE(swatch.pixelColor(32, 32), QColor(skinTagColorValues.value(key)));
    QCOMPARE(swatch.pixelColor(32, 5), outline);
    QCOMPARE(swatch.pixelColor(0, 0).alpha(), 0);
    // Keeps the theme of this row from reaching the next one or a later test. A check that fails
    // above returns before this line.
    QSettings().clear();
}

void TestMenusAndHelpers::categoriesComboBox()
{
    WzCategoriesComboBox box;
    // An item without a category goes straight into the menu. The two View items share one submenu
    // although Links was added between them, so four items give three entries, in the order in
    // which each first appeared.
    box.addItem(QStringLiteral("None"), 0);
    box.addItem(QStringLiteral("Pan Left"), 1, QStringLiteral("View"));
    box.addItem(QStringLiteral("Go to URL"), 7, QStringLiteral("Links"));
    box.addItem(QStringLiteral("Pan Right"), 2, QStringLiteral("View"));
    QCOMPARE(box.count(), 4);

    QMenu *menu = box.popupMenu();
    QCOMPARE(menu->accessibleName(), QStringLiteral("categoriesMenu"));
    QCOMPARE(menu->palette().color(QPalette::Inactive, QPalette::Base),
             menu->palette().color(QPalette::Inactive, QPalette::Window));
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(0)->text(), QStringLiteral("None"));
    QVERIFY(!entries.at(0)->menu());
    QCOMPARE(entries.at(1)->menu()->title(), QStringLiteral("View"));
    QCOMPARE(entries.at(2)->menu()->title(), QStringLiteral("Links"));
    QCOMPARE(entries.at(1)->menu()->actions().size(), 2);
    QCOMPARE(entries.at(1)->menu()->accessibleName(), QStringLiteral("categoriesMenu"));

    QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
    // The second View entry is Pan Right. Choosing it must select index 3, its place in the order
    // of adding, not its place in the submenu.
    entries.at(1)->menu()->actions().at(1)->trigger();
    QCOMPARE(box.currentIndex(), 3);
    QCOMPARE(box.currentData().toInt(), 2);
    // More than one signal is allowed here; what counts is that the last one carries the new
    // index.
    QVERIFY(changed.size() >= 1);
    QCOMPARE(changed.last().first().toInt(), 3);

    // Choosing the current item again still reports it.
    changed.clear();
    // The index is 3 already, and QComboBox reports no change for an index set again, so the
    // signal must come from the menu handling.
    entries.at(1)->menu()->actions().at(1)->trigger();
    QCOMPARE(changed.size(), 1);
}

void TestMenusAndHelpers::categoriesPopupStaysOnScreen()
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QWidget window;
    auto *box = new WzCategoriesComboBox(&window);
    for (int i = 0; i < 8; ++i)
        box->addItem(QStringLiteral("Item %1").arg(i), i);
    window.resize(300, 60);
    // Leaves 60 by 40 pixels to the screen's corner, too little for a menu of eight items, so the
    // popup has to move inwards.
    window.move(screen.width() - 60, screen.height() - 40);
    window.show();
    // Positions on the screen can be relied on only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QMenu *menu = box->popupMenu();
    // showPopup has to return while the menu is still open, or the checks from here on could not
    // run.
    QVERIFY(menu->isVisible());
    // Moved inwards by its own size. The platform may nudge a popup further; a plain menu
    // moved there by hand shows where it lands.
    QMenu reference;
    reference.addAction(QStringLiteral("x"));
    reference.move(screen.width() - menu->width(), screen.height() - menu->height());
    reference.show();
    QCOMPARE(menu->pos(), reference.pos());
    reference.hide();
    // Wherever the platform puts it, the menu must begin to the left of the box.
    QVERIFY(menu->pos().x() < box->mapToGlobal(QPoint(0, 0)).x());
    menu->hide();
}

void TestMenusAndHelpers::setSpinBoxValue_data()
{
    QTest::addColumn<double>("current");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("shown");
    QTest::addColumn<bool>("changed");
    QTest::newRow("rounds up") << 1.0 << 1.006 << 1.01 << true;
    QTest::newRow("negative rounds away from zero") << 1.0 << -1.006 << -1.01 << true;
    // At two decimals 1.004 is 1.00, the value already shown, so no change may be reported.
    QTest::newRow("same at two decimals") << 1.0 << 1.004 << 1.0 << false;
    // 0.125 is exact in binary, so this is a true half and shows that halves round up to 0.13.
    QTest::newRow("half") << 0.0 << 0.125 << 0.13 << true;
}

void TestMenusAndHelpers::setSpinBoxValue()
{
    QFETCH(double, current);
    QFETCH(double, value);
    QFETCH(double, shown);
    QFETCH(bool, changed);
    QDoubleSpinBox box;
    // Range and decimals come before the value, because setValue limits and rounds by them. The
    // default range starts at 0 and would turn -1.01 into 0.
    box.setRange(-10, 10);
    box.setDecimals(2);
    box.setValue(current);
    // Attached after the start value, which would otherwise be counted. The :: in the next call is
    // needed because the test slot of the same name hides the free function.
    QSignalSpy spy(&box, &QDoubleSpinBox::valueChanged);
    ::setSpinBoxValue(&box, value);
    QCOMPARE(box.value(), shown);
    QCOMPARE(spy.size(), changed ? 1 : 0);
}

void TestMenusAndHelpers::labelTextOrEmpty_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("read");
    // Only a label that is exactly one dash reads as empty; with a blank after it, the dash is
    // text.
    QTest::newRow("dash") << "-"
                          << "";
    QTest::newRow("dash and blank") << "- "
                                    << "- ";
    QTest::newRow("text") << "a.jpg"
                          << "a.jpg";
}

void TestMenusAndHelpers::labelTextOrEmpty()
{
    QFETCH(QString, text);
    QFETCH(QString, read);
    QLabel label(text);
    QCOMPARE(::labelTextOrEmpty(&label), read);
}

void TestMenusAndHelpers::placeholderToolTip()
{
    QCOMPARE(::placeholderToolTip(28), QStringLiteral("Placeholder: $(ut)"));
    // A number without a placeholder still gives a tool tip, just with an empty name.
    QCOMPARE(::placeholderToolTip(-7), QStringLiteral("Placeholder: $()"));
}

void TestMenusAndHelpers::indentedLabel()
{
    // The row comes without a parent, so the caller owns it; the unique_ptr deletes it together
    // with its layout and label.
    std::unique_ptr<QWidget> row(::indentedLabel(QStringLiteral("Indented")));
    QVERIFY(!row->parent());
    auto *layout = qobject_cast<QHBoxLayout *>(row->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->count(), 2);
    // The indent is a spacer 20 pixels wide in front of the label, not a margin of the layout.
    QCOMPARE(layout->itemAt(0)->spacerItem()->sizeHint().width(), 20);
    QCOMPARE(qobject_cast<QLabel *>(layout->itemAt(1)->widget())->text(), QStringLiteral("Indented"));
}

void TestMenusAndHelpers::clampToScreen_data()
{
    // The rows are computed from the real screen, so they hold at any resolution.
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QPoint>("result");
    QTest::newRow("fits") << QPoint(10, 10) << QPoint(10, 10);
    // The test passes a size of 100 by 60 and a margin of 4. On a screen of 1920 by 1080 the point
    // 1870, 1060 moves to 1816, 1016.
    QTest::newRow("near the corner") << QPoint(screen.width() - 50, screen.height() - 20)
                                     << QPoint(screen.width() - 100 - 4, screen.height() - 60 - 4);
    // A point already past the edges is left as it is, not pulled back.
    QTest::newRow("beyond the width") << QPoint(screen.width() + 5, screen.height() + 5)
                                      << QPoint(screen.width() + 5, screen.height() + 5);
}

void TestMenusAndHelpers::clampToScreen()
{
    QFETCH(QPoint, pos);
    QFETCH(QPoint, result);
    // Both are passed by reference and changed in place, so copies of the fetched point are used.
    int x = pos.x();
    int y = pos.y();
    ::clampToScreen(QGuiApplication::primaryScreen(), x, y, 100, 60, 4);
    QCOMPARE(QPoint(x, y), result);
}

void TestMenusAndHelpers::toolTipLook()
{
    QFrame frame;
    QPalette palette = frame.palette();
    // Only the inactive group is set, and the base is partly transparent. The look must take both
    // colours from there for all three groups and make the background opaque.
    palette.setColor(QPalette::Inactive, QPalette::ToolTipBase, QColor(255, 255, 200, 100));
    palette.setColor(QPalette::Inactive, QPalette::ToolTipText, QColor(10, 20, 30));
    frame.setPalette(palette);
    applyToolTipLook(&frame);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(frame.palette().color(group, QPalette::Window), QColor(255, 255, 200));
        QCOMPARE(frame.palette().color(group, QPalette::WindowText), QColor(10, 20, 30));
    }
    QCOMPARE(frame.frameStyle(), 2);
}

void TestMenusAndHelpers::soundFileFilter()
{
    QCOMPARE(WzSoundFile::extensions(),
             (QStringList{QStringLiteral("mp3"), QStringLiteral("ogg"), QStringLiteral("ac3")}));
    QCOMPARE(WzSoundFile::wildcards(), QStringLiteral("*.mp3 *.ogg *.ac3"));
    // Two semicolons separate the entries of a Qt file filter, and the first repeats the wildcards
    // in the order of the extensions.
    QCOMPARE(WzSoundFile::fileFilter(), QStringLiteral("Sound Files (*.mp3 *.ogg *.ac3);; All Files(*.*)"));
}

QTEST_MAIN(TestMenusAndHelpers)
#include "tst_menusandhelpers.moc"
