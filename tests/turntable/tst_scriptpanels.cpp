// The panels that turntable scripts build: widgets, handlers, layout, the Bluetooth chooser and
// the turntable control dock.
#include "fakebluetooth.h"
#include "scriptfixture.h"

#include "capture/turntable/widgets/dockwidgetturntablecontrol.h"
#include "capture/turntable/wzbluetoothbackend.h"
#include "project/wzobjectprojectcontroller.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

// Loads short scripts through ScriptFixture and checks the Qt widgets they produce in the setup
// and control panels. A test can reach a widget from two sides: eval() runs more script in the
// same engine, while button(), widgets() and the grids give the C++ objects, so what one side
// changes can be checked on the other. Script errors are collected in the fixture's list instead
// of ending the test. The last test shows the panels in a real dock with a host of its own.
class TestScriptPanels : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void comboValues();
    void spinBoxes();
    void handlersRunOncePerChange();
    void handlerErrorsAreReported();
    void handlerIsNotReentered();
    void enablingAPanel();
    void bluetoothChooser_data();
    void bluetoothChooser();
    void dockShowsAndClearsThePanels();

private:
    // Grid cell (row, column) of each widget of the setup panel, in the order added.
    static QList<QPoint> cells(const WzScriptUI *panel, const QGridLayout *grid);
};

QList<QPoint> TestScriptPanels::cells(const WzScriptUI *panel, const QGridLayout *grid)
{
    QList<QPoint> result;
    for (const WzScriptWidget *wrapper : panel->widgets()) {
        // The list of widgets can have null entries, which take no cell; skipping them keeps the
        // result in step with the expected points.
        if (!wrapper)
            continue;
        const int index = grid->indexOf(wrapper->widget());
        // A widget missing from the grid keeps (-1, -1) and so cannot match an expected cell.
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        if (index >= 0)
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        result.append(QPoint(row, column));
    }
    return result;
}

void TestScriptPanels::layout_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::addColumn<int>("stretchColumn");

    // The first widget of a row sits in column 1, not 0. The stretch lands two columns past the
    // longest row: three widgets end in column 3, so column 5 stretches.
    QTest::newRow("two rows") << "setup.addLabel('a'); setup.addComboBox(); setup.addNewLine();"
                                 "setup.addLabel('b'); setup.addSpinBox(0, 9); setup.addButton('c');"
                              << QList<QPoint>{{0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 3}} << 5;
    QTest::newRow("two line breaks leave an empty row")
        << "setup.addLabel('a'); setup.addNewLine(); setup.addNewLine(); setup.addLabel('b');"
        << QList<QPoint>{{0, 1}, {2, 1}} << 3;
    QTest::newRow("lower-case spellings") << "setup.addCheckbox('a'); setup.addLineedit('b'); setup.addCombobox();"
                                             "setup.addSpinbox(1, 2); setup.addDoubleSpinbox(1, 2);"
                                          << QList<QPoint>{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}} << 7;
}

void TestScriptPanels::layout()
{
    QFETCH(QString, script);
    QFETCH(QList<QPoint>, expected);
    QFETCH(int, stretchColumn);

    ScriptFixture fixture;
    QVERIFY(fixture.load(script));
    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(cells(fixture.setupPanel(), fixture.setupGrid), expected);
    // Checking each column also catches a second stretched one, which would share the spare width
    // and pull the widgets apart.
    for (int column = 0; column < fixture.setupGrid->columnCount(); ++column)
        QCOMPARE(fixture.setupGrid->columnStretch(column), column == stretchColumn ? 1 : 0);
    QCOMPARE(fixture.controlGrid->count(), 0);
}

void TestScriptPanels::comboValues()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var empty = setup.addComboBox();"
                                        "var box = setup.addComboBox();"
                                        "box.addItem('One', 1); box.addItem('Uno', 1); box.addItem('Two', 'two');")));
    QVERIFY(fixture.eval(QStringLiteral("empty.currentValue() === undefined && empty.currentIndex() === -1")).toBool());
    // One and Uno both carry the value 1; the choice falls on the last match, index 1, not on the
    // first.
    QCOMPARE(fixture.eval(QStringLiteral("box.setCurrentValue(1); box.currentIndex()")).toInt(), 1);
    // An unknown value leaves the selection alone instead of clearing it.
    QCOMPARE(fixture.eval(QStringLiteral("box.setCurrentValue('none'); box.currentIndex()")).toInt(), 1);
    // The lower-case name is a property that can be set and read, beside the currentValue()
    // method.
    QCOMPARE(fixture.eval(QStringLiteral("box.currentvalue = 'two'; box.currentvalue")).toString(),
             QStringLiteral("two"));
    QCOMPARE(fixture.eval(QStringLiteral("box.setCurrentIndex(0); box.currentValue()")).toInt(), 1);
    QCOMPARE(fixture.eval(QStringLiteral("box.count()")).toInt(), 3);
}

void TestScriptPanels::spinBoxes()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var s = setup.addSpinBox(1, 100); var d = setup.addDoubleSpinBox(0.1, 125);"
                                        "var d3 = setup.addDoubleSpinBox(0, 1, 3);")));
    // A value out of range is clamped, so 500 becomes the maximum of 100.
    QCOMPARE(fixture.eval(QStringLiteral("s.setValue(500); s.value()")).toInt(), 100);
    // The string '42' is converted to a number, and 42 + 5 gives 47.
    QCOMPARE(fixture.eval(QStringLiteral("s.setValue('42'); s.step = 5; s.suffix = ' ms'; s.value() + s.step")).toInt(),
             47);
    // Without a third argument the box keeps one decimal, so 2.24 becomes 2.2; d3 asks for three
    // and turns 0.1234 into 0.123.
    QCOMPARE(fixture.eval(QStringLiteral("d.setValue(2.24); d.value()")).toNumber(), 2.2);
    QCOMPARE(fixture.eval(QStringLiteral("d3.setValue(0.1234); d3.value()")).toNumber(), 0.123);
    auto *spin = qobject_cast<QSpinBox *>(fixture.setupPanel()->widgets().at(0)->widget());
    QVERIFY(spin);
    QCOMPARE(spin->suffix(), QStringLiteral(" ms"));
    QCOMPARE(spin->singleStep(), 5);
}

void TestScriptPanels::handlersRunOncePerChange()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(
        QStringLiteral("var changes = 0; var clicks = 0;"
                       "var edit = setup.addLineEdit('x'); edit.onchange = function () { changes++; };"
                       "var button = setup.addButton('b');"
                       "var count = function () { clicks++; }; button.onclick = count; button.onClick = count;")));
    // A text set by the script counts as a change too, and runs the handler once.
    QCOMPARE(fixture.eval(QStringLiteral("edit.text = 'changed by the script'; changes")).toInt(), 1);
    fixture.button(QStringLiteral("b"))->click();
    // The same function was assigned under both spellings, yet one click may run it just once; two
    // connections would give 2.
    QCOMPARE(fixture.eval(QStringLiteral("clicks")).toInt(), 1);
}

void TestScriptPanels::handlerErrorsAreReported()
{
    ScriptFixture fixture;
    // The line breaks inside the script matter: the failing call stands on its third line, the
    // number that the error text has to name.
    QVERIFY(fixture.load(QStringLiteral("var button = setup.addButton('b');\n"
                                        "button.onclick = function () {\n"
                                        "    undefinedFunction();\n"
                                        "};\n")));
    fixture.button(QStringLiteral("b"))->click();
    QCOMPARE(fixture.errors.size(), 1);
    QVERIFY2(fixture.texts(fixture.errors)
                 .first()
                 .startsWith(QStringLiteral("Uncaught exception at line 3 : ReferenceError")),
             qPrintable(fixture.texts(fixture.errors).first()));
    // The widget stays usable.
    fixture.button(QStringLiteral("b"))->click();
    // The second click adds a second error, so the handler is still attached after it has thrown.
    QCOMPARE(fixture.errors.size(), 2);
}

void TestScriptPanels::handlerIsNotReentered()
{
    ScriptFixture fixture;
    // deepest records how far runs were nested and runs how many took place; host.processEvents()
    // is the gap through which the queued click gets in.
    QVERIFY(fixture.load(QStringLiteral("var runs = 0; var depth = 0; var deepest = 0;"
                                        "var button = setup.addButton('b');"
                                        "button.onclick = function () {"
                                        "    runs++; depth++; deepest = Math.max(deepest, depth);"
                                        "    host.processEvents();"
                                        "    depth--;"
                                        "};")));
    QAbstractButton *button = fixture.button(QStringLiteral("b"));
    // A second click waits in the queue and arrives while the first handler lets events run.
    QTimer::singleShot(0, button, &QAbstractButton::click);
    button->click();
    QCOMPARE(fixture.eval(QStringLiteral("deepest")).toInt(), 1);
    // The click that came during the run is dropped, not saved for later. The fresh click below
    // runs as usual, so the guard is released when the handler ends.
    QCOMPARE(fixture.eval(QStringLiteral("runs")).toInt(), 1);
    button->click();
    QCOMPARE(fixture.eval(QStringLiteral("runs")).toInt(), 2);
}

void TestScriptPanels::enablingAPanel()
{
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("control.addButton('a'); control.addNewLine(); control.addLineEdit('b');"
                                        "control.setEnabled(false);")));
    // Disabling the panel has to reach each widget in it, so they are looked at one by one, null
    // entries aside.
    for (WzScriptWidget *wrapper : fixture.controlPanel()->widgets()) {
        if (wrapper)
            QVERIFY(!wrapper->widget()->isEnabled());
    }
    fixture.eval(QStringLiteral("control.setEnabled(true)"));
    QVERIFY(fixture.button(QStringLiteral("a"))->isEnabled());
}

void TestScriptPanels::bluetoothChooser_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("every name") << ""
                                << QStringList{QStringLiteral("Capsule"), QStringLiteral("MyCapsule"),
                                               QStringLiteral("Other")};
    // The pattern need not match from the start of the name, so MyCapsule is listed as well.
    QTest::newRow("found anywhere in the name")
        << "Caps.*" << QStringList{QStringLiteral("Capsule"), QStringLiteral("MyCapsule")};
}

void TestScriptPanels::bluetoothChooser()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, listed);

    // The backend has to exist before the script loads, since the chooser starts its first search
    // without being told to.
    FakeBluetoothBackend backend;
    backend.addDevice(QStringLiteral("11:22:33:44:55:01"), QStringLiteral("Capsule"));
    backend.addDevice(QStringLiteral("11:22:33:44:55:02"), QStringLiteral("MyCapsule"));
    backend.addDevice(QStringLiteral("11:22:33:44:55:03"), QStringLiteral("Other"));
    discoveredBluetoothDevices().clear();
    ScriptFixture fixture;
    QVERIFY(fixture.load(QStringLiteral("var box = setup.addBluetoothComboBox('%1');").arg(filter)));
    auto *box = qobject_cast<QComboBox *>(fixture.setupPanel()->widgets().at(0)->widget());
    // The shared list gets all three devices whatever the filter, so its size can tell that the
    // search has delivered everything; only the box is filtered.
    QTRY_COMPARE(discoveredBluetoothDevices().size(), 3);
    QCOMPARE(box->count(), listed.size());
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names.append(box->itemText(i));
    QCOMPARE(names, listed);
    // The value of an entry is the device address, while its text is the name.
    QCOMPARE(fixture.eval(QStringLiteral("box.currentValue()")).toString(), QStringLiteral("11:22:33:44:55:01"));
    // A second search lists nobody twice, but the program-wide list keeps every finding.
    fixture.eval(QStringLiteral("box.updatePortList()"));
    // Three more findings make six, duplicates included. Waiting for them makes sure the second
    // search has run before the box is counted again.
    QTRY_COMPARE(discoveredBluetoothDevices().size(), 6);
    QCOMPARE(box->count(), listed.size());
}

void TestScriptPanels::dockShowsAndClearsThePanels()
{
    // Made first so that it ends last: it lets the engine of this host go too.
    ScriptFixture scripts;
    auto controller = std::make_shared<WzObjectProjectController>();
    WzTurntableControl host;
    // Made after the host and before the script loads, so the dock is there to receive the panels
    // and is destroyed while the host still exists.
    DockWidgetTurntableControl dock(controller, &host);
    QCOMPARE(dock.windowTitle(), QStringLiteral("Turntable Control"));
    QCOMPARE(dock.objectName(), QStringLiteral("dockWidgetTurntableControl"));
    QCOMPARE(dock.setupBox()->title(), QStringLiteral("Table Setup"));
    QCOMPARE(dock.controlBox()->title(), QStringLiteral("Table Control"));

    QVERIFY(host.loadScript(scripts.write(QStringLiteral("control.addLabel('Pos: -'); control.addButton('Stop');"))));
    auto *setupGrid = qobject_cast<QGridLayout *>(dock.setupBox()->layout());
    auto *controlGrid = qobject_cast<QGridLayout *>(dock.controlBox()->layout());
    // A script that adds nothing to "setup" leaves the box empty but present.
    QCOMPARE(setupGrid->count(), 0);
    QCOMPARE(controlGrid->count(), 2);
    QCOMPARE(qobject_cast<QLabel *>(controlGrid->itemAtPosition(0, 1)->widget())->text(), QStringLiteral("Pos: -"));
    // Unloading has to take the script's widgets out of the dock, while the dock and its grid stay
    // for the next script.
    host.unloadScript();
    QCOMPARE(controlGrid->count(), 0);
}

QTEST_MAIN(TestScriptPanels)
#include "tst_scriptpanels.moc"
