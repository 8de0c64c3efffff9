// The skin controller's frame (macros, the life of its stack, commands without a model,
// the trace), skin setting edits, and the conversions to buttons and image sizes.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skinelementaction.h"
#include "skin/skinpropertyids.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"
#include "skineditor/controller/wzskincontroller.h"
#include "support/skineditortesting.h"

#include <QSignalSpy>
#include <QTest>

namespace {

using Ids = SkinPropertyIds;

// The members are built in this order and destroyed in reverse. The model exists before the
// controller takes it and still has an owner here while the controller goes down. The stack
// reference points into the controller and is valid only as long as the fixture lives.
struct Fixture
{
    SkinModel2SPtr model = SkinModel2::create();
    WzSkinController controller{model};
    QUndoStack &stack = *controller.undoStack();
};

// The solid fill matters because QImage leaves the pixels of a new image uninitialised, and QImage
// equality compares pixel content. Two calls with the same size therefore compare equal.
QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

// Each arg() call replaces every occurrence of the lowest numbered marker, so the first call fills
// all the %1 places and the second all the %2 places. View box, document size and rectangle agree,
// so blue covers the whole picture at whatever size it is drawn.
QByteArray svgDocument(int width, int height)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 %1 %2' width='%1' height='%2'>"
                          "<rect width='%1' height='%2' fill='blue'/></svg>")
        .arg(width)
        .arg(height)
        .toUtf8();
}

// The carrier only transports the new value. The property id names the one value meant, so the
// carrier's other fields do not matter to the edit.
void editAlpha(Fixture &f, const SkinElementSPtr &element, float alpha)
{
    auto edit = carrier<SkinElementRectangle>(f.model);
    edit->alpha = alpha;
    f.controller.slotModifyElement(element, edit, Ids::PropAlpha);
}

// Collects the undo trace while it lives.
class TraceCapture
{
public:
    // The debug category is switched on before the handler goes in, since a disabled category
    // never reaches a handler. Lines left by an earlier capture are cleared, because the list is
    // shared by all instances.
    TraceCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("rotavista.skinundo.debug=true"));
        s_lines.clear();
        m_previous = qInstallMessageHandler(&TraceCapture::handle);
    }
    // Puts the former handler back and silences the category again, so that tests which run later
    // print no trace.
    ~TraceCapture()
    {
        qInstallMessageHandler(m_previous);
        silenceUndoLog();
    }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer here, so the handler is static and can write only to
    // static storage. While a capture lives, messages of other categories are dropped and not
    // handed on to the former handler.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The QByteArray makes this a comparison of text and not of pointers, and it also accepts
        // a null category.
        if (QByteArray(context.category) == "rotavista.skinundo")
            s_lines << message;
    }
    // One list serves the whole class, so captures must not overlap: a second one would clear the
    // lines of the first.
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

// Qt Test runs the private slots in the order of their declaration. A slot ending in _data fills a
// table, and the slot of the same name then runs once for each row. Each test builds its own model
// and controller, so no edit carries over to the next test or row.
class tst_SkinController : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The vocabulary is set up here for the whole run, and the
    // trace stays silent except while a TraceCapture lives.
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void macroIsOneStep();
    void oneChangedPerStep_data();
    void oneChangedPerStep();
    void destroyingDropsCommandsQuietly();
    void commandsOutliveTheirModel();
    void constructorChangesNothing();
    void traceLines();
    void positionOf_data();
    void positionOf();

    void skinSettings_data();
    void skinSettings();
    void emptyTextStaysEmpty();

    void convertImage();
    void convertSkipsOtherKinds_data();
    void convertSkipsOtherKinds();
    void convertThenEdit();
    void convertSvg();
    void resetImageSize_data();
    void resetImageSize();
};

// Two edits of different properties inside one macro must leave a single entry with the macro's
// text. A single undo has to take back both of them.
void tst_SkinController::macroIsOneStep()
{
    Fixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    f.controller.slotBeginUndoMacro(QStringLiteral("Both"));
    editAlpha(f, box, 0.5f);
    auto visible = carrier<SkinElementRectangle>(f.model);
    visible->visible = false;
    f.controller.slotModifyElement(box, visible, Ids::PropVisible);
    f.controller.slotEndUndoMacro();
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), QStringLiteral("Both"));
    f.stack.undo();
    QCOMPARE(box->alpha, 1.0f);
    QVERIFY(box->visible);
}

// However many commands a step holds, its first run, its undo and its redo each tell the
// views once, after the whole step, with the bounding box of the result.
void tst_SkinController::oneChangedPerStep_data()
{
    QTest::addColumn<int>("elements");
    QTest::addColumn<bool>("nested"); // the moves inside an outer macro of the caller

    QTest::newRow("one element") << 1 << false;
    QTest::newRow("1,000 elements") << 1000 << false;
    QTest::newRow("1,000 elements in an outer macro") << 1000 << true;
}

// The signal handler records the right edge of the bounding box at the moment of the signal, not
// after the call. A signal sent before the box is recomputed would record the old edge and fail,
// even if the box were right later.
void tst_SkinController::oneChangedPerStep()
{
    QFETCH(int, elements);
    QFETCH(bool, nested);
    Fixture f;
    f.model->setSize(100, 100);
    f.model->showOffCanvasElements = true; // the view that shows the box beyond the page
    QList<SkinElementSPtr> boxes;
    for (int i = 0; i < elements; ++i) {
        boxes << addElement<SkinElementRectangle>(f.model, QStringLiteral("Box %1").arg(i));
        f.model->selectElement(boxes.last());
    }
    // The last box is the one that reaches beyond the canvas once moved.
    boxes.last()->setCanvasX(100 - boxes.last()->width());

    // The spy starts only after the page, the boxes and the selection are set up, so its count
    // covers nothing but the move, its undo and its redo.
    QSignalSpy changed(f.model.data(), &SkinModel2::changed);
    float boxRightAtSignal = 0;
    connect(f.model.data(), &SkinModel2::changed, this, [&] { boxRightAtSignal = f.model->boundingBoxMax.x(); });
    if (nested)
        f.controller.slotBeginUndoMacro(QStringLiteral("Outer"));
    f.controller.slotMoveSelectedElements(3, 0);
    if (nested) {
        QCOMPARE(changed.count(), 0); // nothing before the outer step ends
        f.controller.slotEndUndoMacro();
    }
    // Even without the outer macro, moving 1,000 selected elements is one entry on the stack.
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(changed.count(), 1);
    // The last box ended exactly at the canvas edge, 100, and was moved by 3, so the result
    // reaches to 103. The undo below brings the edge back to 100.
    QCOMPARE(boxRightAtSignal, 103.0f);

    f.stack.undo();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(boxRightAtSignal, 100.0f);
    // With one element the first box is also the last one, which was placed against the right
    // edge. Otherwise the first box returns to its starting position, 0.
    QCOMPARE(boxes.first()->canvasX(), elements == 1 ? 100 - boxes.first()->width() : 0.0f);

    f.stack.redo();
    QCOMPARE(changed.count(), 3);
    QCOMPARE(boxRightAtSignal, 103.0f);
    QCOMPARE(boxes.last()->canvasX(), 103 - boxes.last()->width());
}

// Destroying the controller must delete its stack without undoing the edits and without signals,
// so that listeners are not called during the teardown.
void tst_SkinController::destroyingDropsCommandsQuietly()
{
    auto model = SkinModel2::create();
    auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    auto controller = std::make_unique<WzSkinController>(model);
    // QPointer turns null by itself when the stack is deleted, which is how the test can see that
    // the controller owned it.
    QPointer<QUndoStack> stack = controller->undoStack();
    auto edit = carrier<SkinElementRectangle>(model);
    edit->alpha = 0.5f;
    controller->slotModifyElement(box, edit, Ids::PropAlpha);
    // The spies are created after the edit, so the signals of the push itself are not counted.
    // They keep their counts after the stack is gone.
    QSignalSpy indexSpy(stack.data(), &QUndoStack::indexChanged);
    QSignalSpy cleanSpy(stack.data(), &QUndoStack::cleanChanged);
    controller.reset();
    QVERIFY(stack.isNull());
    QCOMPARE(box->alpha, 0.5f); // no undo ran
    QCOMPARE(indexSpy.count(), 0);
    QCOMPARE(cleanSpy.count(), 0);
}

// Commands on the stack must not keep the model alive or touch it once it is gone. An element
// edit, a skin setting and a conversion are pushed, then the whole history is run back and forth
// without a model.
void tst_SkinController::commandsOutliveTheirModel()
{
    auto model = SkinModel2::create();
    WzSkinController controller(model);
    auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    model->selectElement(box);
    auto edit = carrier<SkinElementRectangle>(model);
    edit->alpha = 0.5f;
    controller.slotModifySelectedElements(edit, Ids::PropAlpha);
    controller.slotModifySkinSettings(800, Ids::CanvasWidth);
    controller.slotConvertSelectedToButton();
    // The test lets go of the carrier and of its own model pointer. The box pointer is kept, so
    // the element can still be read at the end.
    edit.reset();
    model.reset();
    // The capture starts after the pushes, whose own trace lines would otherwise fill the list.
    TraceCapture trace;
    controller.undoStack()->setIndex(0);
    controller.undoStack()->setIndex(controller.undoStack()->count());
    // An undo followed by a redo would also end at an alpha of 0.5, so the value below cannot tell
    // the difference alone. The empty trace shows that no command got as far as logging.
    QCOMPARE(trace.lines(), QStringList());
    QCOMPARE(box->alpha, 0.5f);
}

// QUndoStack runs redo() when a command is pushed, so a constructor that already applied the edit
// would do the work outside of that. The command here is never pushed. The comparison inside the
// scope covers its construction, the one after the scope its destruction.
void tst_SkinController::constructorChangesNothing()
{
    Fixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    f.model->selectElement(box);
    auto edit = carrier<SkinElementRectangle>(f.model);
    edit->alpha = 0.5f;
    const QByteArray before = savedSkin(*f.model);
    {
        ModifyElementsUndoCommand command(f.model, edit, Ids::PropAlpha);
        QCOMPARE(savedSkin(*f.model), before);
    }
    QCOMPARE(savedSkin(*f.model), before);
}

void tst_SkinController::traceLines()
{
    Fixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    TraceCapture trace;
    editAlpha(f, box, 0.5f);
    f.stack.undo();
    f.stack.redo();
    const QStringList lines = trace.lines();
    // Four lines come from one edit: the constructor, the redo() that the push runs, the undo and
    // the second redo.
    QCOMPARE(lines.size(), 4);
    QVERIFY2(
        lines.at(0).startsWith(QStringLiteral("SkinUndoLog:  ModifyElementsUndoCommand::ModifyElementsUndoCommand(")),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QStringLiteral("void ModifyElementsUndoCommand::redo()")), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).contains(QStringLiteral("void ModifyElementsUndoCommand::undo()")), qPrintable(lines.at(2)));
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(QStringLiteral(" | Modified Property:  24")), qPrintable(line));
}

// The rows fix how fractions are cut. The centre is 10 + 31 / 2 = 25.5 and gives 25. A left edge
// of -3.7 gives -3, where rounding down would give -4. The right edge is 10 + 31 = 41. The bottom
// ignores these columns and comes from the fixed y and height of the test, 20 + 40 = 60.
void tst_SkinController::positionOf_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expected");

    QTest::newRow("no position") << 10.0f << 31.0f << 7 << 0;
    QTest::newRow("centre truncated") << 10.0f << 31.0f << int(WzSkinController::HorCenter) << 25;
    QTest::newRow("left toward zero") << -3.7f << 31.0f << int(WzSkinController::Left) << -3;
    QTest::newRow("right") << 10.0f << 31.0f << int(WzSkinController::Right) << 41;
    QTest::newRow("bottom") << 10.0f << 31.0f << int(WzSkinController::Bottom) << 60;
}

void tst_SkinController::positionOf()
{
    QFETCH(float, x);
    QFETCH(float, width);
    QFETCH(int, position);
    QFETCH(int, expected);

    auto model = SkinModel2::create();
    auto box = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
    // Without a border, the expected numbers follow from position and size alone.
    box->setBorderWidth(0);
    box->setX(x);
    box->setY(20);
    box->setWidth(width);
    box->setHeight(40);
    QCOMPARE(WzSkinController::positionOf(*box, WzSkinController::AlignDistributePosition(position)), expected);
}

// Two edits of the same number setting merge into one step, while text settings keep a step for
// each edit. The two values of a row differ, because the test requires each edit to change the
// saved skin.
void tst_SkinController::skinSettings_data()
{
    QTest::addColumn<int>("prop");
    QTest::addColumn<QVariant>("first");
    QTest::addColumn<QVariant>("second");
    QTest::addColumn<bool>("merges");

    QTest::newRow("width") << int(Ids::CanvasWidth) << QVariant(800) << QVariant(1024) << true;
    QTest::newRow("height") << int(Ids::CanvasHeight) << QVariant(600) << QVariant(700) << true;
    QTest::newRow("grid") << int(Ids::CanvasGrid) << QVariant(5) << QVariant(10) << true;
    QTest::newRow("margin top") << int(Ids::CanvasMarginTop) << QVariant(1) << QVariant(2) << true;
    QTest::newRow("margin bottom") << int(Ids::CanvasMarginBottom) << QVariant(1) << QVariant(2) << true;
    QTest::newRow("margin left") << int(Ids::CanvasMarginLeft) << QVariant(1) << QVariant(2) << true;
    QTest::newRow("margin right") << int(Ids::CanvasMarginRight) << QVariant(1) << QVariant(2) << true;
    QTest::newRow("style sheet") << int(Ids::CanvasEmbeddedStylesheet) << QVariant(QStringLiteral(".a{}"))
                                 << QVariant(QStringLiteral(".b{}")) << false;
    QTest::newRow("notes") << int(Ids::CanvasSkinNotes) << QVariant(QStringLiteral("one"))
                           << QVariant(QStringLiteral("two")) << false;
    QTest::newRow("language") << int(Ids::CanvasLanguage) << QVariant(QStringLiteral("de"))
                              << QVariant(QStringLiteral("fr")) << false;
}

void tst_SkinController::skinSettings()
{
    QFETCH(int, prop);
    QFETCH(QVariant, first);
    QFETCH(QVariant, second);
    QFETCH(bool, merges);

    Fixture f;
    QSignalSpy update(&f.controller, &WzSkinController::signalUpdateEditor);
    // The type held by the variant picks the overload, so number rows go through the int version
    // of the slot and text rows through the QString version.
    const auto edit = [&](const QVariant &value) {
        if (value.typeId() == QMetaType::Int)
            f.controller.slotModifySkinSettings(value.toInt(), Ids::CanvasProperties(prop));
        else
            f.controller.slotModifySkinSettings(value.toString(), Ids::CanvasProperties(prop));
    };
    const QByteArray before = savedSkin(*f.model);
    edit(first);
    const QByteArray afterFirst = savedSkin(*f.model);
    QVERIFY(afterFirst != before);
    edit(second);
    const QByteArray afterSecond = savedSkin(*f.model);
    QVERIFY(afterSecond != afterFirst);
    QCOMPARE(f.stack.count(), merges ? 1 : 2);
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Skin Settings"));
    // Every number edit refreshes the canvas, also one merged into the edit before.
    QCOMPARE(update.count(), first.typeId() == QMetaType::Int ? 2 : 0);

    // A merged step must keep the oldest former value and the newest new one. For the width row,
    // 800 and then 1024 make one step: its undo returns to the width before 800, and its redo goes
    // straight to 1024.
    f.stack.setIndex(0);
    QCOMPARE(savedSkin(*f.model), before);
    f.stack.setIndex(f.stack.count());
    QCOMPARE(savedSkin(*f.model), afterSecond);
    // With two separate steps, one undo from the end must stop at the first value.
    if (!merges) {
        f.stack.undo();
        QCOMPARE(savedSkin(*f.model), afterFirst);
    }
}

// An empty text is a value like any other: it must replace the old style sheet and not be taken as
// "no change". A null and an empty QString compare equal, so the check is for emptiness only.
void tst_SkinController::emptyTextStaysEmpty()
{
    Fixture f;
    f.model->embeddedStylesheet = QStringLiteral(".old{}");
    f.controller.slotModifySkinSettings(QString(), Ids::CanvasEmbeddedStylesheet);
    QCOMPARE(f.model->embeddedStylesheet, QString());
    f.stack.undo();
    QCOMPARE(f.model->embeddedStylesheet, QStringLiteral(".old{}"));
}

// A conversion replaces the element object, so everything that refers to the image has to move to
// the button: its place among its siblings, its children and their parent, the selection, the
// active element and the actions. Undo must move all of it back.
void tst_SkinController::convertImage()
{
    Fixture f;
    addElement<SkinElementRectangle>(f.model, QStringLiteral("First"));
    auto before = addElement<SkinElementText>(f.model, QStringLiteral("Second"));
    auto image = addElement<SkinElementImage>(f.model, QStringLiteral("Logo"));
    addElement<SkinElementRectangle>(f.model, QStringLiteral("Last"));
    auto childA = addElement<SkinElementRectangle>(f.model, QStringLiteral("A"), image);
    auto childB = addElement<SkinElementRectangle>(f.model, QStringLiteral("B"), image);
    // The image gets a picture, an alpha, an action and two children, so that the saved skin would
    // show the loss of any of these after an undo.
    image->images.first()->setImage(picture(8, 4));
    image->alpha = 0.5f;
    image->actions.append(SkinElementActionSPtr::create(image));
    image->actions.first()->type = 4;
    f.model->selectElement(before);
    f.model->selectElement(image);
    f.model->setActiveElement(image);
    const QByteArray start = savedSkin(*f.model);

    f.controller.slotConvertSelectedToButton();
    QCOMPARE(f.stack.text(0), QStringLiteral("Convert Images to Buttons"));
    // Logo was added third, between Second and Last, so the button must take index 2. This shared
    // pointer also keeps the button alive through the undo, which makes the identity check after
    // the redo meaningful: a new object could not have the same address.
    const SkinElementSPtr button = f.model->root()->children.at(2);
    QVERIFY(dynamic_cast<SkinElementButton *>(button.data()));
    QCOMPARE(button->id(), QStringLiteral("Logo"));
    QCOMPARE(button->children, QList<SkinElementSPtr>({childA, childB}));
    QCOMPARE(childA->parent(), button);
    // The order of the selection counts as well: the button takes the image's place behind the
    // text element.
    QCOMPARE(f.model->selection, QList<SkinElementSPtr>({before, button}));
    QCOMPARE(f.model->activeElement(), button);
    // The lists hold shared pointers, so equality means the button has the very same action
    // objects and not copies.
    QCOMPARE(button->actions, image->actions);
    auto *looks = dynamic_cast<SkinElementButton *>(button.data());
    // Of the button's three pictures only the first comes from the image. The second is checked to
    // be empty.
    QCOMPARE(looks->images.size(), 3);
    QCOMPARE(looks->images.first()->image(), picture(8, 4));
    QVERIFY(looks->images.at(1)->image().isNull());
    const QByteArray converted = savedSkin(*f.model);

    f.stack.undo();
    QCOMPARE(f.model->root()->children.at(2), SkinElementSPtr(image));
    QCOMPARE(image->children, QList<SkinElementSPtr>({childA, childB}));
    QCOMPARE(childB->parent(), SkinElementSPtr(image));
    QCOMPARE(f.model->selection, QList<SkinElementSPtr>({before, image}));
    QCOMPARE(f.model->activeElement(), SkinElementSPtr(image));
    QCOMPARE(savedSkin(*f.model), start);

    // The same button comes back, so that later commands still find it.
    f.stack.redo();
    QCOMPARE(f.model->root()->children.at(2), button);
    QCOMPARE(button->children, QList<SkinElementSPtr>({childA, childB}));
    QCOMPARE(savedSkin(*f.model), converted);
}

// Only images are converted, yet the call leaves a step on the stack even when there is nothing to
// convert. The child count tells the cases apart: 1 for the mixed selection, 0 for the text alone
// and for no selection. With a single element the step's text names it, whatever its kind.
void tst_SkinController::convertSkipsOtherKinds_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("commands");

    QTest::newRow("image, button and text")
        << QStringList{QStringLiteral("Image"), QStringLiteral("Button"), QStringLiteral("Text")}
        << QStringLiteral("Convert Images to Buttons") << 1;
    QTest::newRow("one text") << QStringList{QStringLiteral("Text")}
                              << QStringLiteral("Convert Image \"Text\" to Button") << 0;
    QTest::newRow("nothing") << QStringList() << QStringLiteral("Convert Images to Buttons") << 0;
}

void tst_SkinController::convertSkipsOtherKinds()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, text);
    QFETCH(int, commands);

    Fixture f;
    const QList<SkinElementSPtr> elements{addElement<SkinElementImage>(f.model, QStringLiteral("Image")),
                                          addElement<SkinElementButton>(f.model, QStringLiteral("Button")),
                                          addElement<SkinElementText>(f.model, QStringLiteral("Text"))};
    // Elements are selected in the order of this list, not in the order of the row's names.
    for (const SkinElementSPtr &element : elements) {
        if (selected.contains(element->id()))
            f.model->selectElement(element);
    }
    f.controller.slotConvertSelectedToButton();
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.text(0), text);
    QCOMPARE(f.stack.command(0)->childCount(), commands);
}

// The button a conversion makes is the target of later edits; undoing and redoing the
// whole history must keep finding the very element those edits hold.
void tst_SkinController::convertThenEdit()
{
    // Four steps go on the stack: the conversion, the width, the size reset and the resize.
    Fixture f;
    auto image = addElement<SkinElementImage>(f.model, QStringLiteral("Logo"));
    image->images.first()->setImage(picture(40, 30));
    f.model->selectElement(image);
    const QByteArray start = savedSkin(*f.model);
    f.controller.slotConvertSelectedToButton();
    // The conversion is undone and redone before the later edits, so these already work on a
    // button that a redo has put back.
    f.stack.undo();
    f.stack.redo();
    auto width = carrier<SkinElementButton>(f.model);
    width->setWidth(77, true);
    f.controller.slotModifySelectedElements(width, Ids::PropWidth);
    f.controller.slotResetImageSize(true);
    // The picture is 40 wide and the reset asks for half, so 20 replaces the 77 set just before.
    QCOMPARE(f.model->root()->children.first()->width(), 20.0f);
    f.controller.slotResizeSelectedElements(3, 4, 5, 6);
    const QByteArray end = savedSkin(*f.model);
    // The resize adds its third argument to the width: 20 + 5 = 25.
    QCOMPARE(f.model->root()->children.first()->width(), 25.0f);
    // The second round catches commands that work once but lose their saved state on being run
    // again.
    for (int round = 0; round < 2; ++round) {
        f.stack.setIndex(0);
        QCOMPARE(savedSkin(*f.model), start);
        f.stack.setIndex(f.stack.count());
        QCOMPARE(savedSkin(*f.model), end);
    }
    // Undoes the four steps one at a time. Clearing the stack afterwards deletes the commands
    // without running them, so the skin must stay at its start.
    for (int step = 0; step < 4; ++step)
        f.stack.undo();
    f.stack.clear();
    QCOMPARE(savedSkin(*f.model), start);
}

// The pictures are drawn at twice the element's size, 200 x 100 for 100 x 50, whatever the size of
// the documents, here 10 x 5 and 20 x 10. The button itself keeps the width of 100.
void tst_SkinController::convertSvg()
{
    Fixture f;
    auto svg = addElement<SkinElementSvg>(f.model, QStringLiteral("Icon"));
    svg->setWidth(100, true);
    svg->setHeight(50, true);
    svg->normalData = svgDocument(10, 5);
    svg->overData = svgDocument(20, 10);
    f.model->selectElement(svg);
    const QByteArray start = savedSkin(*f.model);
    f.controller.slotConvertSelectedSVGToButton();
    QCOMPARE(f.stack.text(0), QStringLiteral("Convert SVG \"Icon\" to Button"));
    auto *button = dynamic_cast<SkinElementButton *>(f.model->root()->children.first().data());
    QVERIFY(button);
    QCOMPARE(button->images.at(0)->image().size(), QSize(200, 100));
    QCOMPARE(button->images.at(1)->image().size(), QSize(200, 100));
    // The centre pixel shows that the drawing was scaled up to the new size. Drawn at its own 10 x
    // 5 in a corner, it would not reach this point.
    QCOMPARE(button->images.at(0)->image().pixelColor(100, 50), QColor(Qt::blue));
    // Only the normal and over documents were set, so the third picture stays empty.
    QVERIFY(button->images.at(2)->image().isNull());
    QCOMPARE(button->quality, 90);
    QCOMPARE(button->storedWidth(), 100.0f);
    f.stack.undo();
    QCOMPARE(savedSkin(*f.model), start);
}

// An image takes its size from its picture, an SVG from its document. Half of 301 x 201 is 150.5 x
// 100.5, which the test's conversion to int compares as 150 x 100.
void tst_SkinController::resetImageSize_data()
{
    QTest::addColumn<bool>("svg");
    QTest::addColumn<bool>("half");
    QTest::addColumn<QSize>("expected");

    QTest::newRow("image") << false << false << QSize(301, 201);
    QTest::newRow("image, half") << false << true << QSize(150, 100);
    QTest::newRow("svg view box") << true << false << QSize(64, 48);
    QTest::newRow("svg, half") << true << true << QSize(32, 24);
}

void tst_SkinController::resetImageSize()
{
    QFETCH(bool, svg);
    QFETCH(bool, half);
    QFETCH(QSize, expected);

    Fixture f;
    // A plain pointer to the common base lets both kinds share the checks below. The model keeps
    // the element alive after the local shared pointer is gone.
    SkinElementResizable *sized = nullptr;
    if (svg) {
        auto element = addElement<SkinElementSvg>(f.model, QStringLiteral("Picture"));
        element->normalData = svgDocument(64, 48);
        f.model->selectElement(element);
        sized = element.data();
    } else {
        auto element = addElement<SkinElementImage>(f.model, QStringLiteral("Picture"));
        element->images.first()->setImage(picture(301, 201));
        f.model->selectElement(element);
        sized = element.data();
    }
    // Units in percent and a width below what the size setters take.
    sized->widthUnit = 1;
    sized->heightUnit = 1;
    sized->setWidth(4, true);
    // Taken after the odd units and width are set, so the undo has to restore these too and not
    // just some valid size.
    const QByteArray start = savedSkin(*f.model);

    f.controller.slotResetImageSize(half);
    QCOMPARE(f.stack.text(0), QStringLiteral("Reset Image Size"));
    // The reset also switches both units from 1 back to 0, since the new size is in pixels and not
    // in percent.
    QCOMPARE(sized->widthUnit, 0);
    QCOMPARE(sized->heightUnit, 0);
    QCOMPARE(QSize(int(sized->storedWidth()), int(sized->storedHeight())), expected);
    f.stack.undo();
    QCOMPARE(savedSkin(*f.model), start);

    f.model->selection.clear();
    f.controller.slotResetImageSize(half);
    QCOMPARE(f.stack.count(), 1);
}

// Supplies main() with the application object and runs the test class. The moc file is included
// below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_SkinController)
#include "tst_skincontroller.moc"
