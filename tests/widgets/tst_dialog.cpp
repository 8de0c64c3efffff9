/*
 * Checks how WzDialog keeps its window geometry in QSettings, moves values between widgets and the
 * properties of a bound object, and opens links. The geometry tests show and close real windows
 * and share the default QSettings store, which is emptied before each test. The binding tests use
 * Record as the data side: updateDataToUI() copies its properties into widgets, updateUIToData()
 * copies them back. Three helpers make the widget for a named kind, read what it shows and enter a
 * value as a user would, so one data-driven test serves all these kinds. The link test catches
 * URLs in a handler instead of starting desktop programs.
 */
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/wzdialog.h"
#include "widgettesthelpers.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QTest>
#include <QWindow>

namespace {

// The data object the dialogs bind to.
class Record : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(int number MEMBER number)
    Q_PROPERTY(double ratio MEMBER ratio)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QDate date MEMBER date)
    Q_PROPERTY(QVariant anything MEMBER anything)
    Q_PROPERTY(QColor color MEMBER color)
public:
    bool flag = false;
    int number = 0;
    double ratio = 0;
    QString text;
    QDate date;
    // A QVariant property can become invalid, so a test can tell "no value was written" from a
    // written 0 or -1.
    QVariant anything;
    QColor color;
};
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestDialog : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so one row's
    // settings can't reach the next.
    void init();
    void geometryIsKeptPerDialogName();
    void acceptingSavesTheGeometry();
    void shiftAtFirstShowSkipsRestoringForGood();
    void fallbackPositionAndSize_data();
    void fallbackPositionAndSize();
    void bindingsRoundTrip_data();
    void bindingsRoundTrip();
    void comboBoxesKeepTheirItemWhenNothingMatches();
    void buttonGroupWithoutMatchingButton();
    void missingPropertiesAreSkipped();
    void widgetSignalsDuringTheWalkDoNotWriteBack();
    void linksOpenOnlyForWebAndMail_data();
    void linksOpenOnlyForWebAndMail();
};

void TestDialog::init()
{
    QSettings().clear();
}

// Shows a dialog of that name, gives it the geometry and closes it.
static bool closeAt(const QString &name, const QRect &geometry)
{
    // Returns false if the window is not exposed in time, so callers wrap the call in QVERIFY to
    // stop their test there.
    WzDialog dialog;
    dialog.loadSettings(name);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    // The geometry is set after the first show, because showing is when the dialog places itself
    // and would override an earlier value.
    dialog.setGeometry(geometry);
    dialog.close();
    return true;
}

// Saves a geometry under one name, then shows that a new dialog object with this name takes it
// over while a dialog with another name doesn't.
void TestDialog::geometryIsKeptPerDialogName()
{
    QVERIFY(closeAt(QStringLiteral("alpha"), QRect(40, 50, 333, 222)));
    QVERIFY(QSettings().contains(QStringLiteral("alpha/geometry")));

    WzDialog same;
    same.loadSettings(QStringLiteral("alpha"));
    same.show();
    QVERIFY(QTest::qWaitForWindowExposed(&same));
    QCOMPARE(same.geometry(), QRect(40, 50, 333, 222));

    // Nothing is stored under "beta", so this dialog must come up in some size other than the 333
    // x 222 stored for "alpha".
    WzDialog other;
    other.loadSettings(QStringLiteral("beta"));
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    QVERIFY(other.size() != QSize(333, 222));
}

// Covers the path through accept(), where closeAt() covers close(), and checks that a dialog
// without a settings name stores nothing.
void TestDialog::acceptingSavesTheGeometry()
{
    WzDialog dialog;
    dialog.loadSettings(QStringLiteral("accepted"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.setGeometry(10, 20, 301, 202);
    dialog.accept();

    // loadSettings() is not called here, so this dialog has no name to save under.
    WzDialog unnamed;
    unnamed.show();
    unnamed.close();

    QSettings settings;
    QVERIFY(settings.contains(QStringLiteral("accepted/geometry")));
    // Comparing the whole key list also catches a stray key from the unnamed dialog. It relies on
    // init() having emptied the store.
    QCOMPARE(settings.allKeys(), QStringList{QStringLiteral("accepted/geometry")});
}

// Holding Shift at the first show suppresses the restore, and that decision must last as long as
// the dialog object does.
void TestDialog::shiftAtFirstShowSkipsRestoringForGood()
{
    QVERIFY(closeAt(QStringLiteral("shifted"), QRect(30, 30, 345, 234)));

    // The simulated key needs a window to go to, and the dialog must not be shown before Shift is
    // down. A separate window takes the key events.
    QWindow keyboardTarget;
    keyboardTarget.show();
    QTest::keyPress(&keyboardTarget, Qt::Key_Shift, Qt::ShiftModifier);
    // Confirms the precondition: without Shift registered in the application, the size check below
    // would test nothing.
    QVERIFY(QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));

    WzDialog dialog;
    dialog.loadSettings(QStringLiteral("shifted"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Shift is released before the second show, so only the dialog's remembered decision can still
    // prevent the restore there.
    QTest::keyRelease(&keyboardTarget, Qt::Key_Shift, Qt::NoModifier);
    QVERIFY(!QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    QVERIFY(dialog.size() != QSize(345, 234));

    // Shown again without Shift: still no restore for this dialog object.
    dialog.hide();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.size() != QSize(345, 234));
}

// Whatever it is restored to, a dialog opens with all of its frame on the available screen.
void TestDialog::fallbackPositionAndSize_data()
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The frame the platform gives a window, measured on one.
    QWidget probe;
    // The frame size is known only once the window is on screen, so the probe has to be exposed
    // before it is measured.
    probe.show();
    QVERIFY(QTest::qWaitForWindowExposed(&probe));
    // Width and height that the frame adds to the client area. A client area of 300 x 200 in a
    // frame of 304 x 230 gives 4 x 30; a platform without frames gives 0 x 0.
    const QSize frame = probe.frameGeometry().size() - probe.size();
    // The stored values are QVariants so that an invalid one can mean that the key is absent.
    QTest::addColumn<QVariant>("storedSize");
    QTest::addColumn<QVariant>("storedPos");
    QTest::addColumn<QByteArray>("storedGeometry");
    QTest::addColumn<QSize>("expectedSize"); // inside the frame
    QTest::addColumn<QPoint>("expectedPos"); // of the frame

    const QVariant none;
    // The frame must fill the available area, so the client size is that area less the frame. With
    // 800 x 600 available and a 4 x 30 frame, the stored 1800 x 1500 becomes 796 x 570.
    QTest::newRow("too large for the screen")
        << QVariant(QSize(screen.width() + 1000, screen.height() + 900)) << QVariant(QPoint(100, 100)) << QByteArray()
        << screen.size() - frame << screen.topLeft();
    // QRect::bottomRight() is the last pixel inside, hence the added (1, 1). For an 800 x 600
    // screen at the origin and no frame, (799, 599) becomes (800, 600), and a 300 x 200 dialog
    // stored at (700, 550) moves to (500, 400).
    QTest::newRow("overhanging right and bottom")
        << QVariant(QSize(300, 200)) << QVariant(QPoint(screen.width() - 100, screen.height() - 50)) << QByteArray()
        << QSize(300, 200) << screen.bottomRight() + QPoint(1, 1) - QPoint(300 + frame.width(), 200 + frame.height());
    // Only x is corrected, from -50 to the left edge; y stays 10.
    QTest::newRow("left of the screen") << QVariant(QSize(300, 200)) << QVariant(QPoint(-50, 10)) << QByteArray()
                                        << QSize(300, 200) << QPoint(screen.left(), 10);
    // With no stored size the dialog is expected in 500 x 300, still at the stored position.
    QTest::newRow("position without size")
        << none << QVariant(QPoint(60, 70)) << QByteArray() << QSize(500, 300) << QPoint(60, 70);
    // Bytes that don't parse as a geometry must not block the fallback to the separate size and
    // position.
    QTest::newRow("foreign geometry bytes") << QVariant(QSize(310, 210)) << QVariant(QPoint(20, 25))
                                            << QByteArray("not a geometry") << QSize(310, 210) << QPoint(20, 25);
}

void TestDialog::fallbackPositionAndSize()
{
    QFETCH(QVariant, storedSize);
    QFETCH(QVariant, storedPos);
    QFETCH(QByteArray, storedGeometry);
    QFETCH(QSize, expectedSize);
    QFETCH(QPoint, expectedPos);

    {
        // Ending the block destroys this QSettings object, which writes its pending changes before
        // the dialog reads the keys.
        QSettings settings;
        if (storedSize.isValid())
            settings.setValue(QStringLiteral("old/size"), storedSize);
        if (storedPos.isValid())
            settings.setValue(QStringLiteral("old/pos"), storedPos);
        if (!storedGeometry.isEmpty())
            settings.setValue(QStringLiteral("old/geometry"), storedGeometry);
    }
    WzDialog dialog;
    dialog.loadSettings(QStringLiteral("old"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // size() excludes the frame while pos() includes it, which is why the two expected columns are
    // measured differently.
    QCOMPARE(dialog.size(), expectedSize);
    QCOMPARE(dialog.pos(), expectedPos);
}

// In these rows "edited" is what enterValue() receives and "written" what the property must then
// hold. They differ where the widget converts the input.
void TestDialog::bindingsRoundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("stored");  // the property before loading
    QTest::addColumn<QVariant>("edited");  // what the user then enters
    QTest::addColumn<QVariant>("written"); // the property after writing back

    QTest::newRow("check box") << "check" << QByteArray("flag") << QVariant(true) << QVariant(false) << QVariant(false);
    QTest::newRow("spin box") << "spin" << QByteArray("number") << QVariant(42) << QVariant(7) << QVariant(7);
    // Both numbers fit the two decimals a QDoubleSpinBox has by default, so rounding can't disturb
    // the comparison.
    QTest::newRow("double spin box") << "double" << QByteArray("ratio") << QVariant(2.5) << QVariant(0.75)
                                     << QVariant(0.75);
    // The mixed slashes check that text passes through unchanged in both directions.
    QTest::newRow("line edit") << "line" << QByteArray("text") << QVariant(QStringLiteral("C:\\a/b"))
                               << QVariant(QStringLiteral("x\\y")) << QVariant(QStringLiteral("x\\y"));
    QTest::newRow("date edit") << "date" << QByteArray("date") << QVariant(QDate(2020, 2, 29))
                               << QVariant(QDate(2021, 3, 1)) << QVariant(QDate(2021, 3, 1));
    // "free" is not among the items, so the typed text itself has to be written.
    QTest::newRow("editable combo box") << "editablecombo" << QByteArray("text") << QVariant(QStringLiteral("two"))
                                        << QVariant(QStringLiteral("free")) << QVariant(QStringLiteral("free"));
    // Here the property holds item data, not the visible text: "k2" selects the second item. The
    // edit is an index, so 0 selects the first item and "k1" is written.
    QTest::newRow("combo box by item data") << "combo" << QByteArray("text") << QVariant(QStringLiteral("k2"))
                                            << QVariant(0) << QVariant(QStringLiteral("k1"));
    // The alpha value of 4 must survive as well as the three colour channels.
    QTest::newRow("colour button") << "color" << QByteArray("color") << QVariant(QColor(1, 2, 3, 4))
                                   << QVariant(QColor(Qt::cyan)) << QVariant(QColor(Qt::cyan));
    // The same button bound to a text property: "#102030" is loaded as a colour, and cyan is
    // written back as the name "#00ffff".
    QTest::newRow("colour button from text") << "color" << QByteArray("text") << QVariant(QStringLiteral("#102030"))
                                             << QVariant(QColor(Qt::cyan)) << QVariant(QStringLiteral("#00ffff"));
    QTest::newRow("anchor") << "anchor" << QByteArray("number") << QVariant(8) << QVariant(3) << QVariant(3);
    QTest::newRow("button group") << "group" << QByteArray("number") << QVariant(2) << QVariant(1) << QVariant(1);
}

// Returns a QObject because a QButtonGroup is not a QWidget. The parent owns what is created, and
// a kind that matches none of the names yields the button group.
static QObject *makeWidget(const QString &kind, QWidget *parent)
{
    if (kind == QLatin1String("check"))
        return new QCheckBox(parent);
    if (kind == QLatin1String("spin")) {
        auto *box = new QSpinBox(parent);
        box->setRange(-100, 100);
        return box;
    }
    if (kind == QLatin1String("double"))
        return new QDoubleSpinBox(parent);
    if (kind == QLatin1String("line"))
        return new QLineEdit(parent);
    if (kind == QLatin1String("date"))
        return new QDateEdit(parent);
    if (kind == QLatin1String("editablecombo") || kind == QLatin1String("combo")) {
        auto *box = new QComboBox(parent);
        box->setEditable(kind == QLatin1String("editablecombo"));
        // Item text and item data differ, so a test can tell which of the two a binding used.
        box->addItem(QStringLiteral("one"), QStringLiteral("k1"));
        box->addItem(QStringLiteral("two"), QStringLiteral("k2"));
        return box;
    }
    if (kind == QLatin1String("color")) {
        auto *button = new WzColorButton;
        button->setParent(parent);
        return button;
    }
    if (kind == QLatin1String("anchor"))
        return new WzAnchorWidget(parent);
    auto *group = new QButtonGroup(parent);
    // The ids 0 to 2 are given explicitly, because they are the numbers the bound property holds;
    // QButtonGroup would otherwise assign negative ones.
    for (int id = 0; id < 3; ++id)
        group->addButton(new QRadioButton(parent), id);
    return group;
}

// Reads a widget through its own getter, independently of the dialog's code. An object of none of
// the earlier types must be a QButtonGroup, since the last cast is used unchecked.
static QVariant shownValue(QObject *widget)
{
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        return box->isChecked();
    if (auto *box = qobject_cast<QSpinBox *>(widget))
        return box->value();
    if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        return box->value();
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *edit = qobject_cast<QDateEdit *>(widget))
        return edit->date();
    // Mirrors the two combo box bindings: text for an editable box, the current item's data for a
    // fixed one.
    if (auto *box = qobject_cast<QComboBox *>(widget))
        return box->isEditable() ? QVariant(box->currentText()) : box->currentData();
    if (auto *button = qobject_cast<WzColorButton *>(widget))
        return button->color();
    if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget))
        return anchor->id();
    return qobject_cast<QButtonGroup *>(widget)->checkedId();
}

static void enterValue(QObject *widget, const QVariant &value)
{
    // The combo box pointer is declared in the if statement itself, so it is still in scope in the
    // next branch, which handles the fixed box. That branch takes an index. The final branch needs
    // an id that exists in the group, because button() returns null for others.
    if (auto *box = qobject_cast<QCheckBox *>(widget))
        box->setChecked(value.toBool());
    else if (auto *box = qobject_cast<QSpinBox *>(widget))
        box->setValue(value.toInt());
    else if (auto *box = qobject_cast<QDoubleSpinBox *>(widget))
        box->setValue(value.toDouble());
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->setText(value.toString());
    else if (auto *edit = qobject_cast<QDateEdit *>(widget))
        edit->setDate(value.toDate());
    else if (auto *box = qobject_cast<QComboBox *>(widget); box && box->isEditable())
        box->setEditText(value.toString());
    else if (box)
        box->setCurrentIndex(value.toInt());
    else if (auto *button = qobject_cast<WzColorButton *>(widget))
        button->setColor(value.value<QColor>());
    else if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget))
        anchor->setId(value.toInt());
    else
        qobject_cast<QButtonGroup *>(widget)->button(value.toInt())->setChecked(true);
}

// Follows one row through both directions: property to widget, a user edit, then widget to
// property.
void TestDialog::bindingsRoundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, edited);
    QFETCH(QVariant, written);

    WzDialog dialog;
    Record record;
    // The property is filled before loading, so the widget can only get the value through the
    // binding.
    record.setProperty(property.constData(), stored);
    QObject *widget = makeWidget(kind, &dialog);
    dialog.addBinding(widget, &record, property);

    dialog.updateDataToUI();
    const QVariant shown = shownValue(widget);
    // The types differ for the colour button bound to text: it shows a QColor while the property
    // holds a QString, so both are compared as colours.
    if (shown.metaType() == stored.metaType())
        QCOMPARE(shown, stored);
    else // a colour given as text
        QCOMPARE(shown.value<QColor>(), QColor(stored.toString()));

    enterValue(widget, edited);
    dialog.updateUIToData();
    QCOMPARE(record.property(property.constData()), written);
}

// A value that is in neither list must not move the current index, though the editable box still
// shows it as text.
void TestDialog::comboBoxesKeepTheirItemWhenNothingMatches()
{
    WzDialog dialog;
    Record record;
    record.text = QStringLiteral("elsewhere");
    auto *editable = qobject_cast<QComboBox *>(makeWidget(QStringLiteral("editablecombo"), &dialog));
    auto *fixed = qobject_cast<QComboBox *>(makeWidget(QStringLiteral("combo"), &dialog));
    // Both boxes start at index 1, so a reset to the first item or to no item would be noticed.
    editable->setCurrentIndex(1);
    fixed->setCurrentIndex(1);
    dialog.addBinding(editable, &record, "text");
    dialog.addBinding(fixed, &record, "text");

    dialog.updateDataToUI();
    QCOMPARE(editable->currentText(), QStringLiteral("elsewhere"));
    QCOMPARE(editable->currentIndex(), 1);
    QCOMPARE(fixed->currentIndex(), 1);

    // A fixed combo box with no current item writes an empty text.
    Record cleared;
    // The property starts non-empty, so an empty text afterwards proves that it was written.
    cleared.text = QStringLiteral("before");
    fixed->setCurrentIndex(-1);
    // A second dialog holds just this one binding, so the bindings of the first are not run again.
    // The widget still belongs to the first dialog.
    WzDialog other;
    other.addBinding(fixed, &cleared, "text");
    other.updateUIToData();
    QCOMPARE(cleared.text, QString());
}

// An id without a button must leave the selection alone, and a group without a selection must not
// write QButtonGroup's -1.
void TestDialog::buttonGroupWithoutMatchingButton()
{
    WzDialog dialog;
    Record record;
    // The group has the ids 0 to 2, so 9 matches no button and button 1 has to stay checked.
    record.number = 9;
    auto *group = qobject_cast<QButtonGroup *>(makeWidget(QStringLiteral("group"), &dialog));
    group->button(1)->setChecked(true);
    dialog.addBinding(group, &record, "number");
    dialog.updateDataToUI();
    QCOMPARE(group->checkedId(), 1);

    // Nothing selected and no other kind matched: the property receives no id.
    Record loose;
    // Starting from a valid 5 makes the invalid value at the end proof of a write.
    loose.anything = 5;
    auto *empty = new QButtonGroup(&dialog);
    empty->addButton(new QRadioButton(&dialog), 0);
    WzDialog other;
    other.addBinding(empty, &loose, "anything");
    other.updateUIToData();
    QVERIFY(!loose.anything.isValid());
}

// Binds names Record doesn't declare. Writing back must ignore them, while loading logs each name
// and empties the widget.
void TestDialog::missingPropertiesAreSkipped()
{
    WzDialog dialog;
    Record record;
    auto *edit = new QLineEdit(QStringLiteral("typed"), &dialog);
    auto *check = new QCheckBox(&dialog);
    check->setChecked(true);
    dialog.addBinding(edit, &record, "nosuchproperty");
    dialog.addBinding(check, &record, "alsomissing");

    dialog.updateUIToData();
    // QObject::setProperty() creates a dynamic property for an unknown name, so an empty list
    // shows that nothing was set.
    QVERIFY(record.dynamicPropertyNames().isEmpty());

    // ignoreMessage() also makes the test fail if the message doesn't appear, so both debug lines
    // are required. The inner quotes are part of the logged text.
    QTest::ignoreMessage(QtDebugMsg, "\"nosuchproperty\"");
    QTest::ignoreMessage(QtDebugMsg, "\"alsomissing\"");
    dialog.updateDataToUI();
    // Both widgets held something before, "typed" and a tick, so these checks prove that loading
    // reached them.
    QCOMPARE(edit->text(), QString());
    QVERIFY(!check->isChecked());
}

void TestDialog::widgetSignalsDuringTheWalkDoNotWriteBack()
{
    WzDialog dialog;
    Record record;
    // Must differ from the spin box's initial 0; otherwise valueChanged would not be emitted and
    // the guard would not be exercised.
    record.number = 5;
    record.text = QStringLiteral("new");
    auto *spin = new QSpinBox(&dialog);
    auto *edit = new QLineEdit(QStringLiteral("old"), &dialog);
    // The spin box is bound first, so that its signal fires while the line edit still shows the
    // old text.
    dialog.addBinding(spin, &record, "number");
    dialog.addBinding(edit, &record, "text");
    // Without the guard the spin box change would write the line edit's stale "old" back.
    connect(spin, &QSpinBox::valueChanged, &dialog, &WzDialog::updateUIToData);

    dialog.updateDataToUI();
    QCOMPARE(record.text, QStringLiteral("new"));
    QCOMPARE(edit->text(), QStringLiteral("new"));
    QCOMPARE(spin->value(), 5);
}

void TestDialog::linksOpenOnlyForWebAndMail_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("opened");
    // The space makes this a link that needs tolerant parsing.
    QTest::newRow("http") << "http://example.org/a b" << true;
    // Schemes are case-insensitive and QUrl lowercases them, so the upper-case form has to be
    // accepted too.
    QTest::newRow("https") << "HTTPS://example.org/" << true;
    QTest::newRow("mailto") << "mailto:someone@example.org" << true;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // Parsed as a URL, a bare path has an empty scheme and has to be refused like the unlisted
    // ones.
    QTest::newRow("no scheme") << "/usr/bin/xterm" << false;
    QTest::newRow("custom") << "ssh://host" << false;
}

void TestDialog::linksOpenOnlyForWebAndMail()
{
    QFETCH(QString, link);
    QFETCH(bool, opened);

    LinkCatcher catcher;
    // The refused schemes are registered too. If the dialog did open one, the catcher would record
    // it and the test would fail, with no real program started.
    const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),      QStringLiteral("mailto"),
                              QStringLiteral("file"), QStringLiteral("javascript"), QStringLiteral("ssh"),
                              QStringLiteral("")};
    for (const QString &scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &catcher, "open");

    WzDialog dialog;
    dialog.linkActivated(link);
    QCOMPARE(catcher.opened.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(catcher.opened.first(), QUrl(link, QUrl::TolerantMode));

    // URL handlers apply to the whole process, so they are removed before this row's catcher goes
    // out of scope.
    for (const QString &scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

// Creates the QApplication that the widgets need and runs the tests. The moc output is included
// below because the Q_OBJECT classes are defined in this source file.
QTEST_MAIN(TestDialog)
#include "tst_dialog.moc"
