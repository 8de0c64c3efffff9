/*
 * Runs edits through WzObjectProjectController on small in-memory projects and checks the undo
 * stack, the element and output lists and the emitted signals afterwards. The data functions store
 * edits as ControllerEdit callables that take the controller; the matching test function builds a
 * new controller, fills its project and only then runs the edit. Most of that filling goes
 * straight into the project's lists, so it leaves nothing on the undo stack. Edits pick elements
 * and outputs by position, so the fill order in a test function and the indexes in its rows must
 * be changed together.
 */
#include "support/commandtestsupport.h"

#include <QSignalSpy>
#include <QUndoStack>

namespace {

// The hotspot needs at least one point, because the "modify hotspot and its points" row writes to
// points.first().
QSharedPointer<WzObjectElementPointHotspot> pointHotspot(const QString &id)
{
    auto hotspot = QSharedPointer<WzObjectElementPointHotspot>::create();
    hotspot->id = id;
    hotspot->title = id;
    hotspot->points.append(WzHotspotPointItem{0, 0, 0, 10, 20});
    return hotspot;
}

QSharedPointer<WzObjectElementMaskPoly> mask(const QString &id)
{
    auto element = QSharedPointer<WzObjectElementMaskPoly>::create();
    element->id = id;
    element->polygon = QPolygon({QPoint(0, 0), QPoint(10, 0), QPoint(0, 10)});
    return element;
}

// Adds an HTML5 output to the project without undo, as a loaded file would hold it.
RtvConfigObjectOutputItem *addOutput(WzObjectProject &project, const QString &fileName)
{
    // The output wraps this DOM element, so the file name set through the object can later be read
    // from the "filename" child, as outputOrder() does.
    QDomElement element = project.document().createElement(QStringLiteral("htmlcss"));
    auto *output = new RtvConfigObjectOutputHtmlCss(element);
    output->setFilename(fileName);
    project.config()->output()->node().appendChild(element);
    // The DOM tree and the output list are separate records and both must get the output, in the
    // same order, or the two halves of outputOrder() would disagree.
    project.config()->output()->outputList().append(output);
    return output;
}

// QDom nodes are shared handles, so the deep clone is what keeps the new width out of the
// project's own output. The clone is not attached to the document.
RtvConfigObjectOutputItem *modifiedCopy(RtvConfigObjectOutputItem *output, int windowWidth)
{
    auto *copy = new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
    copy->setWindowWidth(windowWidth);
    return copy;
}

// Lists the file names in list order, then "|", then the names in DOM order. Outputs a and b give
// a, b, |, a, b, so one comparison covers both records.
QStringList outputOrder(const WzObjectProject &project)
{
    QStringList order;
    for (const RtvConfigObjectOutputPlayer *output : project.config()->output()->outputs())
        order.append(output->filename());
    order.append(QStringLiteral("|"));
    const QDomNode node = project.config()->output()->node();
    // A child element without a file name still adds an empty string, so a stray node changes the
    // result too.
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order.append(e.firstChildElement(QStringLiteral("filename")).text());
    return order;
}

} // namespace

// The element, output, user-data and viewing-parameter commands.
class TestElementCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void undoRedo_data();
    void undoRedo();
    void merging_data();
    void merging();
    void activeElementLeavingTheProject_data();
    void activeElementLeavingTheProject();
    void removedOutputReturnsToItsPlace();
    void signalOrder();

private:
    QStringList m_warnings;
};

// The rows run on the project built in undoRedo(): elements h1 (hotspot) and m1 (mask), outputs a
// and b. first() therefore means h1 or output a.
void TestElementCommands::undoRedo_data()
{
    QTest::addColumn<ControllerEdit>("edit");

    QTest::newRow("create hotspot") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotCreateObjectElement(QStringLiteral("Create Hotspot"), pointHotspot(QStringLiteral("h2")));
    });
    // The target is looked up when the edit runs, since no project exists yet while the rows are
    // built.
    QTest::newRow("delete hotspot") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotDeleteObjectElement(QStringLiteral("Delete Hotspot"), c.project()->elements().first());
    });
    QTest::newRow("modify hotspot and its points") << ControllerEdit([](WzObjectProjectController &c) {
        const WzObjectElementSPtr target = c.project()->elements().first();
        // The clone must be taken before the changes: the slot gets the old state and a target
        // that has already been modified.
        const WzObjectElementSPtr old = target->clone();
        auto *hotspot = qobject_cast<WzObjectElementPointHotspot *>(target.data());
        hotspot->title = QStringLiteral("changed");
        hotspot->points.first().x = 99;
        c.slotModifyObjectElement(QStringLiteral("Modify Hotspot"), old, target, ElementPointHotspotPlacement);
    });
    QTest::newRow("create output") << ControllerEdit([](WzObjectProjectController &c) {
        QDomElement element = c.project()->document().createElement(QStringLiteral("htmlcss"));
        auto *output = new RtvConfigObjectOutputHtmlCss(element);
        output->setFilename(QStringLiteral("new/index.html"));
        c.slotCreateOutput(output, element, QStringLiteral("Add Output"));
    });
    QTest::newRow("remove output") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotDeleteOutput(c.project()->config()->output()->outputs().first(), QStringLiteral("Remove Output"));
    });
    QTest::newRow("modify output skin") << ControllerEdit([](WzObjectProjectController &c) {
        RtvConfigObjectOutputItem *output = c.project()->config()->output()->outputs().first();
        auto *copy = new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
        copy->setSkinFile(QStringLiteral("other.ggsk"));
        // The spy lives only inside this edit, so it counts the signal of the first application
        // and not those of later undo or redo steps.
        QSignalSpy skin(c.project().data(), &WzObjectProject::outputSkinChanged);
        c.slotModifyOutput(output, copy, OutputSkinFile, QStringLiteral("Modify Skin"));
        QCOMPARE(skin.size(), 1);
    });
    QTest::newRow("user data") << ControllerEdit([](WzObjectProjectController &c) {
        // The eight strings are all different, so a value that ends up in the wrong field can be
        // told apart.
        c.slotModifyUserdata(new WzUserdata{QStringLiteral("t"), QStringLiteral("d"), QStringLiteral("a"),
                                            QStringLiteral("2024"), QStringLiteral("c"), QStringLiteral("s"),
                                            QStringLiteral("i"), QStringLiteral("x")},
                             QStringLiteral("Modify User Data"));
    });
    QTest::newRow("maximum zoom in pixels") << ControllerEdit([](WzObjectProjectController &c) {
        auto *parameters = new WzViewingParameters;
        parameters->zoomMax = 3000;
        c.slotModifyViewingParameters(parameters, ViewZoomMax, QStringLiteral("Modify Maximum Zoom"));
        QCOMPARE(c.project()->config()->control()->zoomMaxPixels(), 3000.0);
    });
    // The parameters carry zoomMax 3000 as in the row above, but the code is ViewDefaultView, so
    // the maximum must read 2.0 and not 3000.
    QTest::newRow("default view leaves the maximum zoom alone") << ControllerEdit([](WzObjectProjectController &c) {
        auto *parameters = new WzViewingParameters;
        parameters->startColumn = 3;
        parameters->zoomMax = 3000;
        c.slotModifyViewingParameters(parameters, ViewDefaultView, QStringLiteral("Modify Default View"));
        QCOMPARE(c.project()->config()->control()->zoomMaxPixels(), 2.0);
    });
}

void TestElementCommands::undoRedo()
{
    QFETCH(ControllerEdit, edit);
    WzObjectProjectController controller;
    setUpController(controller);
    controller.project()->elements().append(pointHotspot(QStringLiteral("h1")));
    controller.project()->elements().append(mask(QStringLiteral("m1")));
    addOutput(*controller.project(), QStringLiteral("a/index.html"));
    addOutput(*controller.project(), QStringLiteral("b/index.html"));
    checkUndoRedo(controller, edit);
}

// steps is the number checkUndoRedo() must return after the two edits of a row: 1 if they merged,
// 2 if they stayed apart.
void TestElementCommands::merging_data()
{
    QTest::addColumn<ControllerEdit>("edit");
    QTest::addColumn<int>("steps");

    // The description is what changes whatever code is passed, so the id row differs from the
    // first row only in its code. Capturing by value is required, because the callable runs long
    // after describe() has returned.
    const auto describe = [](ObjectElementProperty code, int firstElement, int secondElement) {
        return ControllerEdit([=](WzObjectProjectController &c) {
            for (int element : {firstElement, secondElement}) {
                const WzObjectElementSPtr target = c.project()->elements().at(element);
                // Cloned anew in each pass, so the second edit's old state already holds the first
                // "+".
                const WzObjectElementSPtr old = target->clone();
                qobject_cast<WzObjectElementHotspot *>(target.data())->description += QStringLiteral("+");
                c.slotModifyObjectElement(QStringLiteral("Modify Hotspot"), old, target, code);
            }
        });
    };
    QTest::newRow("two description edits merge") << describe(ElementHotspotDescription, 0, 0) << 1;
    QTest::newRow("two id edits stay two") << describe(ElementHotspotId, 0, 0) << 2;
    QTest::newRow("description edits of two hotspots stay two") << describe(ElementHotspotDescription, 0, 1) << 2;
    // Only the window width is touched, even in the OutputFilename row, so the code alone decides
    // that result. The widths are 800 plus the index: 800 twice for one output, 800 and 801 for
    // two.
    const auto widths = [](ObjectOutputProperty code, int secondOutput) {
        return ControllerEdit([=](WzObjectProjectController &c) {
            for (int output : {0, secondOutput}) {
                RtvConfigObjectOutputItem *item = c.project()->config()->output()->outputs().at(output);
                c.slotModifyOutput(item, modifiedCopy(item, 800 + output), code, QStringLiteral("Width"));
            }
        });
    };
    QTest::newRow("two window widths of one output merge") << widths(OutputWindowWidth, 0) << 1;
    QTest::newRow("widths of two outputs stay two") << widths(OutputWindowWidth, 1) << 2;
    QTest::newRow("codes outside the merge list stay two") << widths(OutputFilename, 0) << 2;
    QTest::newRow("default column edits merge") << ControllerEdit([](WzObjectProjectController &c) {
        for (int column : {1, 2}) {
            auto *parameters = new WzViewingParameters;
            parameters->startColumn = column;
            c.slotModifyViewingParameters(parameters, ViewStartColumn, QStringLiteral("Modify Default Column"));
        }
    }) << 1;
}

// Both elements must be hotspots, since the rows cast elements 0 and 1 to WzObjectElementHotspot
// and use the pointer unchecked.
void TestElementCommands::merging()
{
    QFETCH(ControllerEdit, edit);
    QFETCH(int, steps);
    WzObjectProjectController controller;
    setUpController(controller);
    controller.project()->elements().append(pointHotspot(QStringLiteral("h1")));
    controller.project()->elements().append(pointHotspot(QStringLiteral("h2")));
    addOutput(*controller.project(), QStringLiteral("a/index.html"));
    addOutput(*controller.project(), QStringLiteral("b/index.html"));
    QCOMPARE(checkUndoRedo(controller, edit), steps);
}

void TestElementCommands::activeElementLeavingTheProject_data()
{
    // Each edit takes the active element (the first of two) out of the project.
    QTest::addColumn<ControllerEdit>("edit");
    QTest::addColumn<bool>("isMask");
    const auto deleteFirst = ControllerEdit([](WzObjectProjectController &c) {
        c.slotDeleteObjectElement(QStringLiteral("Delete"), c.project()->elements().first());
    });
    // Relies on the test having created the first element through the controller as its latest
    // undoable step.
    const auto undoCreate = ControllerEdit([](WzObjectProjectController &c) { c.undoStack()->undo(); });
    QTest::newRow("delete hotspot") << deleteFirst << false;
    QTest::newRow("delete mask") << deleteFirst << true;
    QTest::newRow("undo create hotspot") << undoCreate << false;
    QTest::newRow("undo create mask") << undoCreate << true;
}

void TestElementCommands::activeElementLeavingTheProject()
{
    QFETCH(ControllerEdit, edit);
    QFETCH(bool, isMask);
    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    // Both branches are converted to the base pointer because the conditional operator needs one
    // common type.
    const WzObjectElementSPtr first = isMask ? WzObjectElementSPtr(mask(QStringLiteral("m1")))
                                             : WzObjectElementSPtr(pointHotspot(QStringLiteral("h1")));
    // Created through the slot so that there is a step to undo. The second element is appended
    // directly, so undo takes out this one and not its neighbour.
    controller.slotCreateObjectElement(QStringLiteral("Create"), first, false);
    project.elements().append(isMask ? WzObjectElementSPtr(mask(QStringLiteral("m2")))
                                     : WzObjectElementSPtr(pointHotspot(QStringLiteral("h2"))));
    project.setActiveObjectElement(first);
    // Set up after the activation, so the single signal expected below is the one for losing the
    // active element.
    QSignalSpy active(&project, &WzObjectProject::activeObjectElementChanged);

    edit(controller);
    QVERIFY(!project.elements().contains(first));
    QVERIFY(!project.activeElement());
    QCOMPARE(active.size(), 1);
    // Bringing the element back does not make it active again.
    QUndoStack *stack = controller.undoStack();
    // After the undo rows the create can be redone. After the delete rows nothing can be redone,
    // so the delete is undone instead.
    stack->canRedo() ? stack->redo() : stack->undo();
    QVERIFY(project.elements().contains(first));
    QVERIFY(!project.activeElement());
}

// Removes the first of two outputs, because putting it back at the end would give b, a and be
// noticed. Removing the last one could not show that difference.
void TestElementCommands::removedOutputReturnsToItsPlace()
{
    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    addOutput(project, QStringLiteral("a"));
    addOutput(project, QStringLiteral("b"));
    const QStringList before = outputOrder(project);
    controller.slotDeleteOutput(project.config()->output()->outputs().first(), QStringLiteral("Remove"));
    QCOMPARE(outputOrder(project), QStringList({QStringLiteral("b"), QStringLiteral("|"), QStringLiteral("b")}));
    controller.undoStack()->undo();
    QCOMPARE(outputOrder(project), before);
}

void TestElementCommands::signalOrder()
{
    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    QStringList order;
    connect(&project, &WzObjectProject::masksChanged, this, [&] { order << QStringLiteral("masks"); });
    connect(&project, &WzObjectProject::activeObjectElementEdited, this, [&] { order << QStringLiteral("edited"); });
    QSignalSpy open(&controller, &WzObjectProjectController::signalOpenProperties);
    const auto element = mask(QStringLiteral("m"));
    controller.slotCreateObjectElement(QStringLiteral("Create Mask"), element);
    // Creating a mask reports the masks first and the edit second; the modification below expects
    // the reverse.
    QCOMPARE(order, QStringList({QStringLiteral("masks"), QStringLiteral("edited")}));
    QCOMPARE(open.size(), 1);
    // Cleared so that the next comparison sees only the signals of the modification.
    order.clear();
    const WzObjectElementSPtr old = element->clone();
    element->reuseRow = true;
    controller.slotModifyObjectElement(QStringLiteral("Modify Mask"), old, element, ElementMaskReuseRows);
    // Only the first two signals are fixed, so further ones may follow. If fewer arrive, mid()
    // returns a shorter list and the comparison fails.
    QCOMPARE(order.mid(0, 2), QStringList({QStringLiteral("edited"), QStringLiteral("masks")}));
    controller.slotCreateObjectElement(QStringLiteral("Create Mask"), mask(QStringLiteral("n")), false);
    // The count stays at 1: the first create, without a third argument, asked to open the
    // properties, while passing false does not.
    QCOMPARE(open.size(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include has to follow
// the class, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestElementCommands)
#include "tst_elementcommands.moc"
