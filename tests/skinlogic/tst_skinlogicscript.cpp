// Logic blocks of elements (state choice, value lines, triggers, transitions) and the
// classes of hotspot templates, cloners and marker clone sources.

#include "skinscript/skinscripttestutil.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/script/javascriptskinscopes.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skinelementlogicblock.h"

#include <QRegularExpression>
#include <QTest>

using namespace SkinScriptTest;

namespace {

// The defaults suit triggers that look at the element or player state. A trigger on a variable
// also needs the variable's name, which some tests fill in later through the block.
SkinElementLogicConditionSPtr condition(int trigger, const QString &value = QStringLiteral("1"),
                                        const QString &variable = QString())
{
    auto c = SkinElementLogicConditionSPtr::create();
    c->logicTrigger = trigger;
    c->compareValue = value;
    c->variableName = variable;
    return c;
}

// A block on the element with one expression per value; each expression holds the
// given condition (a mouse-over test when none is given).
SkinElementLogicBlockSPtr addBlock(const SkinElementSPtr &element, int property, const QStringList &values,
                                   int trigger = 3)
{
    auto block = SkinElementLogicBlockSPtr::create(element, property);
    // An empty list is allowed and leaves a block without expressions, which
    // blockWithoutExpressions() relies on.
    for (const QString &value : values) {
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->newValue = value;
        expression->conditions << condition(trigger);
        block->expressions << expression;
    }
    // The element and the caller share the block, so additive mode or transitions can still be set
    // on the returned pointer after it has been attached.
    element->logicBlocks << block;
    return block;
}

// A timer whose logic follows its active state: code that runs on every tick.
void addTicking(const SkinElementSPtr &parent, const QString &id)
{
    // Trigger 10 is the active state. On an element of type 11, the timer, it puts the call of the
    // logic function into the code that runs with each tick, so the surrounding scope needs a
    // timer function of its own.
    addBlock(addElement(parent, 11, id), SkinLogicAlpha, {QStringLiteral("0.5")}, 10);
}

// One generator run over a skin, up to the point where the main scope's elements are
// written: the code of any element can then be asked for.
struct Run
{
    explicit Run(const SkinSPtr &skin)
        : driver(skin, QStringLiteral("images"), true)
    {
        // Both steps come before any code is requested, as elements are written against the scopes
        // and condition variables known to the driver.
        driver.collectTemplates();
        driver.registerConditionVariables();
        // The driver refers to its skin weakly, so a strong reference is held for as long as the
        // run exists. Elements are looked up in this skin by id; the pointers a test used to build
        // its own skin are not passed to the generator.
        copy = driver.skin.toStrongRef();
    }
    SkinElementSPtr element(const QString &id) const { return copy->root()->findElementsById(id, false); }
    JavaScriptSkinBase *main() const { return driver.mainGenerator; }
    // Gives a null pointer when no writer is registered for the element, as value() then returns a
    // default-constructed entry.
    JsSkinElement *writer(const QString &id) const { return driver.elementWriters.value(element(id)); }
    // The main scope's code for the element: its logic functions and their calls.
    void logic(const QString &id) { main()->elementLogicCode(element(id)); }
    // Code lists are kept per player event. Names that begin with an underscore, such as "_init"
    // and "_lateinit", hold start-up code instead of the code of a player event.
    QStringList init() const { return main()->playerEventCode.value(QStringLiteral("_init")); }

    JavaScriptSkin driver;
    SkinSPtr copy;
};

// Whether the lines hold the wanted lines as one run.
bool holdsRun(const QStringList &lines, const QStringList &wanted)
{
    // An empty expectation holds for any lines. Table rows with an empty list therefore assert
    // nothing here and need a check of their own.
    if (wanted.isEmpty())
        return true;
    // The bound keeps mid() at full length: with 5 lines and 2 wanted, i runs from 0 to 3. If more
    // lines are wanted than exist, the loop is not entered and the answer is false.
    for (qsizetype i = 0; i + wanted.size() <= lines.size(); ++i) {
        if (lines.mid(i, wanted.size()) == wanted)
            return true;
    }
    return false;
}

// Used for failure messages and also to turn generated lines back into a script that node can
// read.
QString show(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Each test builds a small skin in memory, generates script from it and compares lines, with tabs
// and quotes counting. Tests of a single block use Run and read the "_init" list; tests of
// template classes and of the whole skin use generateScript(), where scopes are nested and the
// indentation is deeper. Comparing text shows that the wanted lines are there, while the node
// checks show that the result still parses, so a change to the writers usually has to satisfy
// both.
class tst_SkinLogicScript : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void transitionList_data();
    void transitionList();
    void delayedUpdates();
    void selectiveChoice();
    void additiveChoice();
    void propertyLines_data();
    void propertyLines();
    void triggers_data();
    void triggers();
    void stateReset();
    void blockWithoutExpressions();
    void variablesByScope();
    void hotspotTemplates();
    void clonerClasses_data();
    void clonerClasses();
    void clonerEventsAndTimer();
    void markerCloneClass();
    void wholeSkinIsValidScript();
};

void tst_SkinLogicScript::initTestCase()
{
    fillSkinVocabulary();
}

// ---- transitions ----

void tst_SkinLogicScript::transitionList_data()
{
    // blocks: property:enabled:time:timing:delay, separated by blanks
    QTest::addColumn<int>("anchor");
    // In "1:1:300:4:100" property 1 is the size, 1 switches the transition on, 300 is its time, 4
    // selects ease-in-out and 100 is the delay. A time of 0 leaves the block's default time
    // untouched.
    QTest::addColumn<QString>("blocks");
    QTest::addColumn<QString>("expected");
    // Visibility contributes no entry, so the list is empty even though the block's transition is
    // switched on.
    QTest::newRow("visible only") << 0 << "4:1:500:0:0"
                                  << "";
    // Anchor 8 measures the position from the right and bottom edges, so the transition has to
    // name those properties instead of left and top.
    QTest::newRow("position bottom right") << 8 << "0:1:500:1:0"
                                           << "right 500ms linear 0ms, bottom 500ms linear 0ms";
    // A centred element shifts when its size changes, so an enabled size transition also adds left
    // and top. They come after the 0s entries of the position block, and in CSS the last entry for
    // a property wins, so the shift is animated.
    QTest::newRow("position off, size centred")
        << 4 << "0:0:0:0:0 1:1:300:4:100"
        << "left 0s, top 0s, width 300ms ease-in-out 100ms, height 300ms ease-in-out 100ms, "
           "left 300ms ease-in-out 100ms, top 300ms ease-in-out 100ms";
    // With the size transition off, the centred element gets no entries for left and top, only the
    // two for width and height.
    QTest::newRow("size off, centred") << 4 << "1:0:300:4:100"
                                       << "width 0s, height 0s";
    // Scaling and angle both act through transform. Scaling is listed first although its block was
    // added second: the list follows a fixed order of properties, not the order of the blocks.
    QTest::newRow("scaling then angle") << 0 << "3:1:200:2:0 2:0:0:0:0"
                                        << "transform 0s, transform 200ms ease-in 0ms";
    // Two radius blocks share one border-radius entry. Block 9 is the enabled one, yet its 700 and
    // 5 do not show up in the expected time and delay.
    QTest::newRow("one radius entry") << 0 << "8:0:0:0:0 9:1:700:3:5"
                                      << "border-radius 1000ms ease 0ms";
    // The blocks arrive as 11, 6, 7, 5 and the entries come out as 5, 6, 7, 11: opacity,
    // background, border, text. The disabled background still gets an entry with 0s.
    QTest::newRow("colours in order")
        << 0 << "11:1:100:5:0 6:0:0:0:0 7:1:100:0:0 5:1:250:0:50"
        << "opacity 250ms ease 50ms, background-color 0s, border-color 100ms ease 0ms, color 100ms step-end 0ms";
}

void tst_SkinLogicScript::transitionList()
{
    QFETCH(int, anchor);
    QFETCH(QString, blocks);
    QFETCH(QString, expected);
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), 8, QStringLiteral("e"));
    e->setAnchor(anchor);
    for (const QString &spec : blocks.split(QLatin1Char(' '))) {
        const QStringList f = spec.split(QLatin1Char(':'));
        // The value only has to exist so that the block has an expression; the transition list
        // does not depend on it.
        const auto block = addBlock(e, f.at(0).toInt(), {QStringLiteral("0/0")});
        block->transitionEnabled = f.at(1) == QLatin1String("1");
        if (f.at(2) != QLatin1String("0"))
            block->transitionTime = f.at(2).toInt();
        block->transitionTimingFunction = f.at(3).toInt();
        block->transitionDelay = f.at(4).toInt();
    }
    Run run(skin);
    run.logic(QStringLiteral("e"));
    // Every block's function writes the same list.
    const QStringList init = run.init();
    int functions = 0;
    for (const QString &line : init) {
        if (!line.contains(QLatin1String(".style.transition=")))
            continue;
        ++functions;
        // The closing quote belongs to the comparison, so an additional entry at the end of the
        // list fails the test as well.
        QVERIFY2(line.endsWith(QStringLiteral(".style.transition='") + expected + QStringLiteral("';")),
                 qPrintable(line));
    }
    // Counts one list per block. Without this the loop would also pass if no transition line had
    // been written at all.
    QCOMPARE(functions, int(blocks.split(QLatin1Char(' ')).size()));
}

// The second argument is a duration in milliseconds, and 50 is added to it so that the update runs
// after the transition has ended: 0 gives 50, 1000 gives 1050 and 500.5 gives 550.5. For a
// position the code also stores me and sets it again inside the timeout, since me may stand for
// another scope by the time the callback runs.
void tst_SkinLogicScript::delayedUpdates()
{
    JavaScriptSkinBase generator(nullptr);
    QCOMPARE(generator.updatePositionCode(QStringLiteral("me._a"), 0),
             QStringList({QStringLiteral("var that = me;"), QStringLiteral("var el = me._a;"),
                          QStringLiteral("setTimeout(function() {me = that; el.wzUpdatePosition();}, 50);")}));
    QCOMPARE(generator.updateSizeCode(QStringLiteral("me._a"), 1000),
             QStringList({QStringLiteral("setTimeout(function() {skin.updateSize(me._a);}, 1050);")}));
    QCOMPARE(generator.updateSizeCode(QStringLiteral("me._a"), 500.5).first(),
             QStringLiteral("setTimeout(function() {skin.updateSize(me._a);}, 550.5);"));
    // Numbers are written with six significant digits: 1234517 + 50 = 1234567 becomes 1.23457e+06,
    // which script still reads as a number, though a rounded one.
    QCOMPARE(generator.updateSizeCode(QStringLiteral("me._a"), 1234517).first(),
             QStringLiteral("setTimeout(function() {skin.updateSize(me._a);}, 1.23457e+06);"));
}

// ---- the block's function ----

void tst_SkinLogicScript::selectiveChoice()
{
    // In selective mode the first expression that holds wins. The function stores its index, 0 or
    // 1 here, or -1 when none holds, and applies styles only if that state differs from the
    // previous one.
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), 7, QStringLiteral("e"));
    addBlock(e, SkinLogicAlpha, {QStringLiteral("0.25"), QStringLiteral("0.75")});
    Run run(skin);
    run.logic(QStringLiteral("e"));
    const QStringList init = run.init();
    QCOMPARE(init.first(), QStringLiteral("me._e.logicBlock_alpha = function() {"));
    // The tests form an if / else if chain, so the second value is reached only when the first
    // condition fails. Both conditions are the same here, as only the shape of the code matters.
    QVERIFY2(holdsRun(init, {QStringLiteral("\tvar newLogicStateAlpha;"), QStringLiteral("\tif ("),
                             QStringLiteral("\t\t((me.elementMouseOver['e'] == 1))"), QStringLiteral("\t)"),
                             QStringLiteral("\t{"), QStringLiteral("\t\tnewLogicStateAlpha = 0;"),
                             QStringLiteral("\t}"), QStringLiteral("\telse if (")}),
             qPrintable(show(init)));
    // State -1 leads to the default branch. Storing the new state before any style is written
    // keeps a repeated call with the same result from touching the element.
    QVERIFY(holdsRun(init,
                     {QStringLiteral("\telse {"), QStringLiteral("\t\tnewLogicStateAlpha = -1;"), QStringLiteral("\t}"),
                      QStringLiteral("\tif (me._e.wzCurrentLogicStateAlpha != newLogicStateAlpha) {"),
                      QStringLiteral("\t\tme._e.wzCurrentLogicStateAlpha = newLogicStateAlpha;"),
                      QStringLiteral("\t\tme._e.style.transition='opacity 0s';"),
                      QStringLiteral("\t\tif (me._e.wzCurrentLogicStateAlpha == 0) {")}));
    QVERIFY(holdsRun(init, {QStringLiteral("\t\t\tme._e.style.opacity=0.25;"), QStringLiteral("\t\t}"),
                            QStringLiteral("\t\telse if (me._e.wzCurrentLogicStateAlpha == 1) {")}));
    // The default branch restores opacity 1 and takes the visibility from wzVisible, so an element
    // hidden by other logic does not reappear. The call after the function's closing brace sets
    // the initial state.
    QVERIFY(holdsRun(init, {QStringLiteral("\t\telse {"),
                            QStringLiteral("\t\t\tme._e.style.visibility=me._e.wzVisible?'inherit':'hidden';"),
                            QStringLiteral("\t\t\tme._e.style.opacity=1;"), QStringLiteral("\t\t}"),
                            QStringLiteral("\t}"), QStringLiteral("}"), QStringLiteral("me._e.logicBlock_alpha();")}));
    // The function is called a second time in the late start-up code, in addition to the call at
    // the end of "_init".
    QCOMPARE(run.main()->playerEventCode.value(QStringLiteral("_lateinit")),
             QStringList({QStringLiteral("me._e.logicBlock_alpha();")}));
    QVERIFY(nodeCheck(show(init)).isEmpty());
}

void tst_SkinLogicScript::additiveChoice()
{
    // In additive mode all expressions that hold count together: the function collects their
    // indices in an array and sums their deltas on top of the element's own position of 20/30.
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), 7, QStringLiteral("e"));
    e->setX(20);
    e->setY(30);
    const auto block = addBlock(e, SkinLogicPosition, {QStringLiteral("10/0"), QStringLiteral("5/5")});
    block->additiveMode = true;
    Run run(skin);
    run.logic(QStringLiteral("e"));
    const QStringList init = run.init();
    QVERIFY2(
        holdsRun(init, {QStringLiteral("\tvar newConditionsTruePosition = [];"), QStringLiteral("\tvar deltaX = 0;"),
                        QStringLiteral("\tvar deltaY = 0;"), QStringLiteral("\tif (")}),
        qPrintable(show(init)));
    // Each expression gets its own test: no "else if".
    QCOMPARE(init.filter(QStringLiteral("else if")).size(), 0);
    // Two arrays in script are equal only if they are the same object, so the lists of indices are
    // compared as JSON text; otherwise each call would look like a change. Deltas are added per
    // index, and the position is written once after the last of them.
    QVERIFY(holdsRun(
        init,
        {QStringLiteral(
             "\tif (JSON.stringify(me._e.wzConditionsTruePosition) != JSON.stringify(newConditionsTruePosition)) {"),
         QStringLiteral("\t\tme._e.wzConditionsTruePosition = newConditionsTruePosition;"),
         QStringLiteral("\t\tme._e.style.transition='left 0s, top 0s';"),
         QStringLiteral("\t\tif (me._e.wzConditionsTruePosition.includes(0)) {"), QStringLiteral("\t\t\tdeltaX += 10;"),
         QStringLiteral("\t\t\tdeltaY += 0;"), QStringLiteral("\t\t}"),
         QStringLiteral("\t\tif (me._e.wzConditionsTruePosition.includes(1)) {"), QStringLiteral("\t\t\tdeltaX += 5;"),
         QStringLiteral("\t\t\tdeltaY += 5;"), QStringLiteral("\t\t}"),
         QStringLiteral("\t\t\tme._e.style.left=(20+deltaX) + 'px';"),
         QStringLiteral("\t\t\tme._e.style.top=(30+deltaY) + 'px';"), QStringLiteral("\t}")}));

    // Both expressions hold: the deltas add up.
    const QString script =
        QStringLiteral("var me={elementMouseOver:{e:1},_e:{style:{}}};\n")
        + show(init.mid(0, init.indexOf(QStringLiteral("}")) + 1))
        + QStringLiteral(
            "\nme._e.logicBlock_position();\n"
            "if (me._e.style.left !== '35px' || me._e.style.top !== '35px') throw new Error(me._e.style.left);");
    // The function is cut out at the first line that is a bare "}", as inner braces are indented,
    // and runs against a stub of me in which the mouse is over e. Both conditions hold, so left is
    // 20 + 10 + 5 = 35 and top is 30 + 0 + 5 = 35. The stub has no stored list, which differs from
    // the new one and opens the update branch.
    const QString error = nodeRun(script);
    // A null string means that node could not be started, an empty one that the script ran without
    // error. The order matters, since a null string is empty too.
    if (error.isNull())
        QSKIP("node is not installed");
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SkinLogicScript::propertyLines_data()
{
    // kind: skin file type id; additive; value; expected expression lines; expected
    // default lines (both as the block writes them, before the function's indentation).
    QTest::addColumn<int>("kind");
    // The numbers are the logic properties as stored in a block. The first list is looked for as a
    // run inside the function, and so is the second, separately; an empty list makes no claim
    // about the text.
    QTest::addColumn<int>("property");
    QTest::addColumn<bool>("additive");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expressionLines");
    QTest::addColumn<QStringList>("defaultLines");

    // A "-" keeps the element's own value. The test places the element at 12/8, so "-/50" writes
    // left 12px and top 50px, and the default branch returns to 12px and 8px.
    QTest::newRow("position top left, kept x")
        << 7 << 0 << false << "-/50"
        << QStringList{QStringLiteral("\t\tme._e.style.left='12px';"), QStringLiteral("\t\tme._e.style.top='50px';")}
        << QStringList{QStringLiteral("\t\tme._e.style.left='12px';"), QStringLiteral("\t\tme._e.style.top='8px';")};
    // A pair without its slash is not read as one number: no line is written, and propertyLines()
    // checks that the branch is really empty.
    QTest::newRow("position without slash") << 7 << 0 << false << "50" << QStringList{} << QStringList{};
    // The element is 100 by 20, so "40/-" gives 40px by 20px. A changed size is followed by
    // skin.updateSize() in both branches.
    QTest::newRow("size pixels") << 7 << 1 << false << "40/-"
                                 << QStringList{QStringLiteral("\t\tme._e.style.width='40px';"),
                                                QStringLiteral("\t\tme._e.style.height='20px';"),
                                                QStringLiteral("\t\tskin.updateSize(me._e);")}
                                 << QStringList{QStringLiteral("\t\tme._e.style.width='100px';"),
                                                QStringLiteral("\t\tme._e.style.height='20px';"),
                                                QStringLiteral("\t\tskin.updateSize(me._e);")};
    // Each expression only adds to the deltas. The default lines of an additive block are the
    // closing lines that apply the sum, here 100 + deltaW and 20 + deltaH.
    QTest::newRow("size additive") << 7 << 1 << true << "5/6"
                                   << QStringList{QStringLiteral("\t\tdeltaW += 5;"),
                                                  QStringLiteral("\t\tdeltaH += 6;")}
                                   << QStringList{QStringLiteral("\t\tme._e.style.width=(100+deltaW) + 'px';"),
                                                  QStringLiteral("\t\tme._e.style.height=(20+deltaH) + 'px';")};
    // For scaling, "-" stands for the element's own factor, which is 1 here. The factors go into
    // wzParameter first, and the transform is then built from the whole object, so an angle stored
    // there is kept.
    QTest::newRow("scaling") << 7 << 2 << false << "2/-"
                             << QStringList{QStringLiteral("\t\tme._e.wzParameter.sx = 2;"),
                                            QStringLiteral("\t\tme._e.wzParameter.sy = 1;"),
                                            QStringLiteral(
                                                "\t\tme._e.style.transform=parameterToTransform(me._e.wzParameter);"),
                                            QStringLiteral("\t\tskin.updateSize(me._e);")}
                             << QStringList{QStringLiteral("\t\tme._e.wzParameter.sx = 1;")};
    QTest::newRow("angle keeps decimals")
        << 7 << 3 << false << "45.5"
        << QStringList{QStringLiteral("\t\tme._e.wzParameter.a = 45.5;"),
                       QStringLiteral("\t\tme._e.style.transform=parameterToTransform(me._e.wzParameter);")}
        << QStringList{QStringLiteral("\t\tme._e.wzParameter.a = 0;")};
    // The closing lines of an additive angle stand one tab further left than those of an additive
    // size, and the comparison is exact about that.
    QTest::newRow("angle additive")
        << 7 << 3 << true << "15" << QStringList{QStringLiteral("\t\tdeltaAngle += 15;")}
        << QStringList{QStringLiteral("\tme._e.wzParameter.a = 0 + deltaAngle;"),
                       QStringLiteral("\tme._e.style.transform=parameterToTransform(me._e.wzParameter);")};
    // Showing the element again depends on its opacity: "inherit" is used only if the opacity is
    // above 0 or not set, so an element faded out by an alpha block stays hidden.
    QTest::newRow("visible") << 7 << 4 << false << "false"
                             << QStringList{QStringLiteral("\t\tme._e.style.visibility=\"hidden\";"),
                                            QStringLiteral("\t\tme._e.wzVisible=false;")}
                             << QStringList{QStringLiteral("\t\tme._e.style.visibility=(Number(me._e.style.opacity)>0||"
                                                           "!me._e.style.opacity)?'inherit':'hidden';"),
                                            QStringLiteral("\t\tme._e.wzVisible=true;")};
    // Alpha 0 also hides the element through its visibility, besides setting the opacity to 0.
    QTest::newRow("alpha zero") << 7 << 5 << false << "0"
                                << QStringList{QStringLiteral("\t\tme._e.style.visibility=\"hidden\";"),
                                               QStringLiteral("\t\tme._e.style.opacity=0;")}
                                << QStringList{QStringLiteral("\t\tme._e.style.opacity=1;")};
    // A value that is not a number becomes 0 as a whole; none of its text reaches the script.
    QTest::newRow("alpha that is no number")
        << 7 << 5 << false << "1);alert(1" << QStringList{QStringLiteral("\t\tme._e.style.opacity=0;")}
        << QStringList{};
    // The fourth part is alpha from 0 to 255: 128 / 255 = 0.501961 with six digits. When it is
    // missing, as in the rows below, alpha is 1.
    QTest::newRow("background colour")
        << 7 << 6 << false << "255/0/0/128"
        << QStringList{QStringLiteral("\t\tme._e.style.backgroundColor=\"rgba(255,0,0,0.501961)\";")}
        << QStringList{QStringLiteral("\t\tme._e.style.backgroundColor=\"rgba(255,255,255,1)\";")};
    // One colour per side needs four parts. With three, only the first is used and applies to the
    // whole border.
    QTest::newRow("border colour of three parts")
        << 7 << 7 << false << "1/2/3|4/5/6|7/8/9"
        << QStringList{QStringLiteral("\t\tme._e.style.borderColor=\"rgba(1,2,3,1)\";")}
        << QStringList{QStringLiteral("\t\tme._e.style.borderColor=\"rgba(0,0,0,1)\";")};
    QTest::newRow("border colour of four parts")
        << 7 << 7 << false << "1/2/3|4/5/6|7/8/9|0/0/0"
        << QStringList{QStringLiteral(
               "\t\tme._e.style.borderColor=\"rgba(1,2,3,1) rgba(4,5,6,1) rgba(7,8,9,1) rgba(0,0,0,1)\";")}
        << QStringList{};
    // Each of the four corners gets its own px, while the element's plain radius of 0 is written
    // as one value.
    QTest::newRow("border radius") << 7 << 8 << false << "1|2|3|4"
                                   << QStringList{QStringLiteral("\t\tme._e.style.borderRadius=\"1px 2px 3px 4px\";")}
                                   << QStringList{QStringLiteral("\t\tme._e.style.borderRadius=\"0px\";")};
    // Quotes in the value are escaped, so the text stays inside its string literal and the script
    // still parses.
    QTest::newRow("border radius quoted")
        << 7 << 8 << false << "5\";x=\""
        << QStringList{QStringLiteral("\t\tme._e.style.borderRadius=\"5\\\";x=\\\"px\";")} << QStringList{};
    // On an element of type 3 the radius goes to the inner element rather than to the outer box.
    QTest::newRow("image border radius")
        << 3 << 9 << false << "6" << QStringList{QStringLiteral("\t\tme._e.wzSubElement.style.borderRadius=\"6px\";")}
        << QStringList{QStringLiteral("\t\tme._e.wzSubElement.style.borderRadius=\"0px\";")};
    QTest::newRow("text colour") << 8 << 11 << false << "0/0/255"
                                 << QStringList{QStringLiteral("\t\tme._e.style.color=\"rgba(0,0,255,1)\";")}
                                 << QStringList{};
    QTest::newRow("cloner repeat") << 17 << 12 << false << "3"
                                   << QStringList{QStringLiteral("\t\tme._e.wzNumRepeat = 3;"),
                                                  QStringLiteral("\t\tme._e.wzUpdate();")}
                                   << QStringList{QStringLiteral("\t\tme._e.wzNumRepeat = 1;"),
                                                  QStringLiteral("\t\tme._e.wzUpdate();")};
    // A relative address is resolved against basePath when the script runs; the absolute one in
    // the next row is written alone. Slashes are escaped in both.
    QTest::newRow("external url relative")
        << 15 << 13 << false << "images/a.png"
        << QStringList{QStringLiteral("\t\tme._e.wzSetImage(basePath + \"images\\/a.png\");")} << QStringList{};
    QTest::newRow("external url absolute")
        << 15 << 13 << false << "https://x.org/a.png"
        << QStringList{QStringLiteral("\t\tme._e.wzSetImage(\"https:\\/\\/x.org\\/a.png\");")} << QStringList{};
    // The test sets the element's own file to "C:\docs\doc.pdf". The default branch keeps only the
    // file name and places it below media/.
    QTest::newRow("pdf file") << 20 << 15 << false << "media/b.pdf"
                              << QStringList{QStringLiteral("\t\tme._e.wzInitPdf('media\\/b.pdf');")}
                              << QStringList{QStringLiteral("\t\tme._e.wzInitPdf('media\\/doc.pdf');")};
    QTest::newRow("tab index") << 7 << 16 << false << "3"
                               << QStringList{QStringLiteral("\t\tme._e.setAttribute('tabindex', '3');")}
                               << QStringList{QStringLiteral("\t\tme._e.setAttribute('tabindex', '-1');")};
    // Commas and blanks both separate classes, so "a, b,c" turns into "a b c". Assigning className
    // replaces the whole attribute, so the two built-in classes have to be written again in both
    // branches.
    QTest::newRow("css classes") << 7 << 17 << false << "a, b,c"
                                 << QStringList{QStringLiteral(
                                        "\t\tme._e.className = 'wzskin wzskin_rectangle a b c';")}
                                 << QStringList{QStringLiteral("\t\tme._e.className = 'wzskin wzskin_rectangle ';")};
}

void tst_SkinLogicScript::propertyLines()
{
    QFETCH(int, kind);
    QFETCH(int, property);
    QFETCH(bool, additive);
    QFETCH(QString, value);
    QFETCH(QStringList, expressionLines);
    QFETCH(QStringList, defaultLines);
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), kind, QStringLiteral("e"));
    e->setX(12);
    e->setY(8);
    // The cast gives null for other types of element, so only the pdf row receives a file.
    if (auto *pdf = dynamic_cast<SkinElementPdf *>(e.data()))
        pdf->pdfFile = QStringLiteral("C:\\docs\\doc.pdf");
    addBlock(e, property, {value})->additiveMode = additive;
    Run run(skin);
    run.logic(QStringLiteral("e"));
    const QStringList init = run.init();
    // Keeps the lines up to the function's closing brace and leaves out the calls behind it. If
    // there is no such line, indexOf() gives -1, the length becomes 0, and the check for an empty
    // function reports it.
    const QStringList function = init.mid(0, init.indexOf(QStringLiteral("}")) + 1);
    QVERIFY2(!function.isEmpty(), qPrintable(show(init)));
    // The function's body is indented once.
    QVERIFY2(holdsRun(function, indentLines(expressionLines, 1)), qPrintable(show(function)));
    QVERIFY2(holdsRun(function, indentLines(defaultLines, 1)), qPrintable(show(function)));
    if (expressionLines.isEmpty()) {
        // The expression's branch stays empty.
        const qsizetype branch = function.indexOf(QRegularExpression(QStringLiteral("^\t\tif \\(.* == 0\\) \\{$")));
        // Finds the branch for state 0 and expects its closing brace on the very next line. This
        // is the real test for values that cannot be read, as the empty expectation above passes
        // with any text. value() returns an empty string past the end, so a missing line fails the
        // comparison instead of stopping the run.
        QVERIFY2(branch > 0 && function.value(branch + 1) == QLatin1String("\t\t}"), qPrintable(show(function)));
    }
    const QString error = nodeCheck(show(function));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SkinLogicScript::triggers_data()
{
    // kind, condition trigger, where the call goes: "w:<list>" a list of the element's
    // writer, anything else a player event of the scope; each as often as listed.
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QStringList>("lists");
    QTest::newRow("mouse over") << 7 << 3 << QStringList{QStringLiteral("w:mouseover"), QStringLiteral("w:mouseout")};
    // The mouse-out list is included because the state has to be cleared when the pointer leaves
    // with the button still held down.
    QTest::newRow("mouse down") << 7 << 4
                                << QStringList{QStringLiteral("w:mousedown"), QStringLiteral("w:mouseup"),
                                               QStringLiteral("w:mouseout")};
    // Expects no call in any list for this element, whose parent is the root of the skin.
    QTest::newRow("parent mouse") << 7 << 5 << QStringList{};
    QTest::newRow("pan") << 7 << 7 << QStringList{QStringLiteral("positionchanged")};
    QTest::newRow("fullscreen") << 7 << 2
                                << QStringList{QStringLiteral("fullscreenenter"), QStringLiteral("fullscreenexit")};
    QTest::newRow("active timer") << 11 << 10 << QStringList{QStringLiteral("w:c_timer"), QStringLiteral("changenode")};
    // The same event is listed twice because the call is expected twice in its code; the lists are
    // compared as counts, not as sets.
    QTest::newRow("active marker") << 16 << 10
                                   << QStringList{QStringLiteral("changenode"), QStringLiteral("changenode")};
    // A video's active state depends on playback as well as on the node, so its start, pause and
    // end each call the function. The seek bar below follows playback only and has no entry for
    // the node change.
    QTest::newRow("active video") << 18 << 10
                                  << QStringList{QStringLiteral("configloaded"), QStringLiteral("changenode"),
                                                 QStringLiteral("videoended"), QStringLiteral("videopaused"),
                                                 QStringLiteral("videostarted")};
    QTest::newRow("active seek bar") << 19 << 10
                                     << QStringList{QStringLiteral("configloaded"), QStringLiteral("videoended"),
                                                    QStringLiteral("videopaused"), QStringLiteral("videostarted")};
    // Trigger 18 compares a variable, and "nobody" does not exist in this skin. The call then goes
    // to three general events instead of to a listener for the variable.
    QTest::newRow("unknown variable") << 7 << 18
                                      << QStringList{QStringLiteral("configloaded"), QStringLiteral("changenode"),
                                                     QStringLiteral("sizechanged")};
}

void tst_SkinLogicScript::triggers()
{
    QFETCH(int, kind);
    QFETCH(int, trigger);
    QFETCH(QStringList, lists);
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), kind, QStringLiteral("e"));
    const auto block = addBlock(e, SkinLogicTabIndex, {QStringLiteral("1")}, trigger);
    // Set for each row to keep the test simple; the name matters for the row whose trigger reads a
    // variable.
    block->expressions.first()->conditions.first()->variableName = QStringLiteral("nobody");
    Run run(skin);
    run.logic(QStringLiteral("e"));
    const QString call = QStringLiteral("me._e.logicBlock_tabindex();");
    QMap<QString, int> expected;
    for (const QString &list : lists)
        ++expected[list];
    QMap<QString, int> found;
    for (auto it = run.main()->playerEventCode.cbegin(); it != run.main()->playerEventCode.cend(); ++it) {
        // Leaves out "_init" and "_lateinit", which call the function at start-up whatever the
        // trigger is.
        if (it.key().startsWith(QLatin1Char('_')))
            continue;
        for (const QString &line : it.value())
            found[it.key()] += line.contains(call) ? 1 : 0;
    }
    const auto &handlers = run.writer(QStringLiteral("e"))->handlerCode;
    // Handler code is a single text per list, so occurrences are counted inside it, while player
    // events are counted line by line above. The "w:" prefix keeps the two sources apart in one
    // map.
    for (auto it = handlers.cbegin(); it != handlers.cend(); ++it)
        found[QStringLiteral("w:") + it.key()] += int(it.value().count(call));
    // The counting creates an entry for each list it looks at, even when the call is not in it.
    // These zeros have to go, or the maps would differ although the calls agree.
    found.removeIf([](auto it) { return it.value() == 0; });
    QCOMPARE(found, expected);
    // Several videos can report the same event, so the code is wrapped in a test of the video's
    // id. It also runs when the event comes without arguments.
    if (kind == 18)
        QVERIFY(run.main()
                    ->playerEventCode.value(QStringLiteral("videoended"))
                    .first()
                    .startsWith(QStringLiteral("if (typeof args == 'undefined' || args['video'] == me._e__vid) {")));
}

void tst_SkinLogicScript::stateReset()
{
    // An additive position starts with an empty array, the form its function compares with.
    // Scaling keeps the single number -1 although its additive flag is set, so the flag alone does
    // not decide the kind of state. No reset line is expected for the border radius of this text
    // element.
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), 8, QStringLiteral("e"));
    addBlock(e, SkinLogicPosition, {QStringLiteral("1/1")})->additiveMode = true;
    addBlock(e, SkinLogicScaling, {QStringLiteral("1/1")})->additiveMode = true;
    addBlock(e, SkinLogicBorderRadius, {QStringLiteral("1")});
    addBlock(e, SkinLogicTextColor, {QStringLiteral("1/1/1")});
    Run run(skin);
    QCOMPARE(run.main()->logicStateInitCode(run.element(QStringLiteral("e"))),
             QStringList({QStringLiteral("me._e.wzConditionsTruePosition = [];"),
                          QStringLiteral("me._e.wzCurrentLogicStateScaling = -1;"),
                          QStringLiteral("me._e.wzCurrentLogicStateTextColor = -1;")}));
}

void tst_SkinLogicScript::blockWithoutExpressions()
{
    // A hand-edited file may hold such a block: it is left out rather than written
    // as an else without its if.
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr e = addElement(skin->root(), 7, QStringLiteral("e"));
    addBlock(e, SkinLogicAlpha, {});
    // The second block is complete and shows that leaving one block out does not affect its
    // neighbour: exactly one function has to remain.
    addBlock(e, SkinLogicVisible, {QStringLiteral("true")});
    Run run(skin);
    run.logic(QStringLiteral("e"));
    QCOMPARE(run.init().filter(QStringLiteral("logicBlock_alpha")).size(), 0);
    QCOMPARE(run.init().filter(QStringLiteral("= function() {")).size(), 1);
}

void tst_SkinLogicScript::variablesByScope()
{
    // Each scope writes the logic of its own variables: here the walk is seen through
    // a generator that records the names it is given.
    struct Recorder : JavaScriptSkinBase
    {
        using JavaScriptSkinBase::JavaScriptSkinBase;
        // Replaces the code writer with one that records names. The selection of variables stays
        // in the base class and is what the test looks at.
        void variableLogicCode(SkinVariable *variable) override { names << variable->name; }
        QStringList names;
    };
    const SkinSPtr skin = Skin::create();
    // The second number is the variable's property type: 0 belongs to the skin, 1 to hotspot
    // templates. "none" never gets a logic block and must not be recorded in any scope, although
    // its type would fit the skin.
    for (const auto &[name, property] : {std::pair{"plain", 0}, std::pair{"hs", 1}, std::pair{"none", 0}}) {
        SkinVariable *v = addVariable(skin, QString::fromLatin1(name), 0, property);
        if (QLatin1String(name) != QLatin1String("none"))
            v->logicBlock = SkinElementLogicBlockSPtr::create(v);
    }
    JavaScriptSkin driver(skin, QStringLiteral("images"), true);
    for (const int scope : {int(ScopeSkin), int(ScopeHotspotTemplate), int(ScopeClonerInstance)}) {
        Recorder recorder(&driver);
        // The scope has to be set before the walk, since it decides which variables are visited. A
        // cloner's copies own none of them, so their list stays empty.
        recorder.scopeKind = scope;
        recorder.scopeVariablesLogicCode();
        QCOMPARE(recorder.names, scope == ScopeSkin              ? QStringList{QStringLiteral("plain")}
                                 : scope == ScopeHotspotTemplate ? QStringList{QStringLiteral("hs")}
                                                                 : QStringList{});
    }
}

// ---- template classes ----

void tst_SkinLogicScript::hotspotTemplates()
{
    // Two templates with different needs, so that the test can tell whether code for one ends up
    // in the other. The quote in the second id has to survive both in string literals and in the
    // lookup of templates.
    const SkinSPtr skin = Skin::create();
    const auto a = addElement(skin->root(), 12, QStringLiteral("a"));
    const auto b = addElement(skin->root(), 12, QStringLiteral("b'x"));
    qSharedPointerCast<SkinElementHotspot>(b)->distort = true;
    qSharedPointerCast<SkinElementHotspot>(b)->distortDistance = 250;
    // A child of a listens to node changes, and b's timer runs.
    const auto label = addElement(a, 7, QStringLiteral("label"));
    // Trigger 29 puts the call into the changenode code, which gives the template class an event
    // function of its own.
    addBlock(label, SkinLogicAlpha, {QStringLiteral("0.5")}, 29);
    addTicking(b, QStringLiteral("tick"));

    const QString script = generateScript(skin);
    const QString error = nodeCheck(script);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList lines = script.split(QLatin1Char('\n'));
    const qsizetype add = lines.indexOf(QStringLiteral("\tme.addSkinHotspot=function(hotspot) {"));
    QVERIFY2(add > 0, qPrintable(script));
    // Only the start of the function is taken, so the runs below are searched for within the chain
    // that picks a template by its id and not elsewhere in the script.
    const QStringList chain = lines.mid(add, 19);
    QVERIFY2(
        holdsRun(chain,
                 {QStringLiteral("\tme.addSkinHotspot=function(hotspot) {"), QStringLiteral("\t\tvar hsinst = null;"),
                  QStringLiteral("\t\t\tif (hotspot.skinid=='a') {"), QStringLiteral("\t\t\t\thotspot.skinid = 'a';"),
                  QStringLiteral("\t\t\t\thsinst = new SkinHotspotClass_a(me, hotspot);")}),
        qPrintable(show(chain)));
    // The last template takes every other hotspot; its quote stays inside the text.
    QVERIFY(holdsRun(chain, {QStringLiteral("\t\t} else"), QStringLiteral("\t\t{"),
                             QStringLiteral("\t\t\t\thotspot.skinid = 'b\\'x';")}));
    QVERIFY(holdsRun(lines, {QStringLiteral("\tme.removeSkinHotspots=function() {"),
                             QStringLiteral("\t\thotspotTemplates = {};"), QStringLiteral("\t}"),
                             QStringLiteral("\tplayer.addListener('hotspotsremoved',function() {")}));

    // The template's event function takes the event the skin's listener passes on.
    QVERIFY(lines.contains(QStringLiteral("\t\t\tme.wzEvent_changenode=function(event) {")));
    // The skin registers one listener and passes the event on to each copy of the template. The
    // search starts at this line because other listeners contain similar loops.
    const qsizetype listener = lines.indexOf(QStringLiteral("\t\tplayer.addListener('changenode', function(event) {"));
    QVERIFY(listener > 0);
    QVERIFY(holdsRun(lines.mid(listener),
                     {QStringLiteral("\t\t\tif (hotspotTemplates.hasOwnProperty('a')) {"),
                      QStringLiteral("\t\t\t\tfor(var i = 0; i < hotspotTemplates['a'].length; i++) {"),
                      QStringLiteral("\t\t\t\t\thotspotTemplates['a'][i].wzEvent_changenode(event);")}));
    // 3D and timer of b, none of them in a.
    QVERIFY(holdsRun(lines, {QStringLiteral("\t\tme.wzUse3d=true;"), QStringLiteral("\t\tme.wz3dDistance=250;")}));
    // Exactly one class may have the timer function: b contains the ticking element and a does
    // not. The call checked next is what reaches it from outside the class.
    QCOMPARE(lines.filter(QStringLiteral("me.hotspotTimerEvent=function() {")).size(), 1);
    QVERIFY(lines.contains(QStringLiteral("\t\t\tme.hotspotTimerEvent();")));
    QVERIFY(lines.contains(QStringLiteral("\t\t\tme.__div = me._a;")));
}

void tst_SkinLogicScript::clonerClasses_data()
{
    // The source decides what identifies a copy: a node id, an item of a table or translation
    // list, or a hotspot id. The constructor's first parameter changes with it, and the row facts
    // are the lines that turn it into the copy's title, tag and similar fields.
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("rowFacts");
    QTest::newRow("nodes") << 0 << "(nodeId, parentScope, wzParent, parameter) {"
                           << QStringList{QStringLiteral("\tme.wzNodeId=nodeId;"),
                                          QStringLiteral("\tme.wzTitle=parameter.title;")};
    // Items of a table name their node in firstnode. It is also stored in a local nodeId, the name
    // that the node source has as a parameter, so code inside the class finds it in both cases.
    QTest::newRow("table") << 1 << "(item, parentScope, wzParent, parameter) {"
                           << QStringList{QStringLiteral("\tme.wzTag = item['tag'];"),
                                          QStringLiteral("\tme.wzTitle = item['title'];"),
                                          QStringLiteral("\tme.wzDescription = item['description'];"),
                                          QStringLiteral("\tme.wzNodeCount = item['nodecount'];"),
                                          QStringLiteral("\tme.wzNodeId=item['firstnode'];"),
                                          QStringLiteral("\tlet nodeId=item['firstnode'];")};
    QTest::newRow("translations") << 2 << "(item, parentScope, wzParent, parameter) {"
                                  << QStringList{QStringLiteral("\tme.wzTag = item['tag'];"),
                                                 QStringLiteral("\tme.wzTitle = item['title'];"),
                                                 QStringLiteral("\tme.wzUserdata=skin.player.userdata;")};
    QTest::newRow("hotspots") << 3 << "(hotspotId, parentScope, wzParent, parameter) {"
                              << QStringList{QStringLiteral("\tme.hotspot = player.getHotspot(hotspotId);"),
                                             QStringLiteral("\tme.wzTag = me.hotspot.id;")};
}

void tst_SkinLogicScript::clonerClasses()
{
    QFETCH(int, source);
    QFETCH(QString, header);
    QFETCH(QStringList, rowFacts);
    // The mask may change nothing but the overflow of the copy's box, so each source is checked
    // with it off and on.
    for (const bool mask : {false, true}) {
        const SkinSPtr skin = Skin::create();
        auto c = qSharedPointerCast<SkinElementCloner>(addElement(skin->root(), 17, QStringLiteral("c")));
        c->clonerSource = source;
        c->mask = mask;
        addElement(c, 7, QStringLiteral("cell"));
        Run run(skin);
        // Each cloner has a generator of its own. It is asked for directly, so the class appears
        // without the indentation it gets inside the full script.
        JavaScriptSkinBase *generator = run.driver.generatorForElement(run.element(QStringLiteral("c")));
        QVERIFY(dynamic_cast<JavaScriptSkinCloneElement *>(generator));
        const QStringList lines = generator->scopeCode();
        QCOMPARE(lines.first(), QStringLiteral("function SkinCloner_c_Class") + header);
        QVERIFY2(holdsRun(lines, rowFacts), qPrintable(show(lines)));
        QVERIFY(
            lines.contains(QStringLiteral("\t\tme.__div.setAttribute('style','visibility: inherit; overflow: %1;');")
                               .arg(QLatin1String(mask ? "hidden" : "visible"))));
        // The size is cleared before the values from the parameter are applied, so nothing from
        // earlier styles remains. This applies to a cloner with its default size settings;
        // clonerEventsAndTimer() covers one without a size.
        QVERIFY(holdsRun(lines, {QStringLiteral("\t\tme.__div.style.width='';"),
                                 QStringLiteral("\t\tme.__div.style.height='';"),
                                 QStringLiteral("\t\tme.__div.style.width=parameter.width;")}));
        QVERIFY(lines.contains(QStringLiteral("\tme.__div.appendChild(me._cell);")));
        QCOMPARE(lines.last(), QStringLiteral("};"));
        const QString error = nodeCheck(show(lines));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
}

void tst_SkinLogicScript::clonerEventsAndTimer()
{
    // A cloner inside a hotspot template: its copies' node change and timer code reach
    // them through the template's functions.
    const SkinSPtr skin = Skin::create();
    const auto t = addElement(skin->root(), 12, QStringLiteral("t"));
    auto c = qSharedPointerCast<SkinElementCloner>(addElement(t, 17, QStringLiteral("c")));
    c->clonerSource = 0;
    // The CSS sizes are switched on but left empty, so the cloner offers no size to its copies and
    // the class must not contain lines that read a box from the parameter.
    c->widthCss.clear();
    c->heightCss.clear();
    c->useWidthCss = c->useHeightCss = true;
    const auto cell = addElement(c, 7, QStringLiteral("cell"));
    // One block reacts to node changes and one to the timer, so the cloner class needs both
    // functions, and so does the template around it.
    addBlock(cell, SkinLogicAlpha, {QStringLiteral("0.5")}, 29);
    addTicking(c, QStringLiteral("tick"));

    const QString script = generateScript(skin);
    const QString error = nodeCheck(script);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList lines = script.split(QLatin1Char('\n'));
    const qsizetype cloner =
        lines.indexOf(QStringLiteral("\tfunction SkinCloner_c_Class(nodeId, parentScope, wzParent, parameter) {"));
    const qsizetype hotspot = lines.indexOf(QStringLiteral("\tfunction SkinHotspotClass_t(parentScope,hotspot) {"));
    // The class of the cloner has to come before that of the template; the slices below depend on
    // this order, since the first one ends where the template's class begins.
    QVERIFY2(cloner > 0 && hotspot > cloner, qPrintable(script));
    const QStringList clonerClass = lines.mid(cloner, hotspot - cloner);
    // Both size texts empty: no box lines.
    QCOMPARE(clonerClass.filter(QStringLiteral("parameter.left")).size(), 0);
    QVERIFY(clonerClass.contains(QStringLiteral("\t\t\tme.wzEvent_changenode=function(event) {")));
    QVERIFY(clonerClass.contains(QStringLiteral("\t\t\tme.wzTimerEvent=function() {")));
    const QStringList hotspotClass = lines.mid(hotspot);
    // The template does not run the cell's logic itself. It walks through the cloner's instances
    // and hands the event to each of them, and the timer takes the same path below.
    QVERIFY2(holdsRun(hotspotClass, {QStringLiteral("\t\t\tme.wzEvent_changenode=function(event) {"),
                                     QStringLiteral("\t\t\t\tfor(var i = 0; i < me._c.wzInstances.length; i++) {"),
                                     QStringLiteral("\t\t\t\t\tme._c.wzInstances[i].wzEvent_changenode(event);"),
                                     QStringLiteral("\t\t\t\t}")}),
             qPrintable(show(hotspotClass)));
    QVERIFY(holdsRun(hotspotClass, {QStringLiteral("\t\t\tme.hotspotTimerEvent=function() {"),
                                    QStringLiteral("\t\t\t\tfor(var i = 0; i < me._c.wzInstances.length; i++) {"),
                                    QStringLiteral("\t\t\t\t\tme._c.wzInstances[i].wzTimerEvent();")}));
}

void tst_SkinLogicScript::markerCloneClass()
{
    const SkinSPtr skin = Skin::create();
    const auto source = addElement(skin->root(), 7, QStringLiteral("dot"));
    addTicking(source, QStringLiteral("tick"));
    addBlock(source, SkinLogicAlpha, {QStringLiteral("0.5")}, 29);
    // The marker uses "dot" as its normal state, which turns that element into a class that can be
    // created once per marker. The node id gives the marker a target.
    auto marker = qSharedPointerCast<SkinElementMarker>(addElement(skin->root(), 16, QStringLiteral("m")));
    marker->setNodeId(QStringLiteral("{n1}"));
    marker->setNormalCloneId(QStringLiteral("dot"));

    const QString script = generateScript(skin);
    const QString error = nodeCheck(script);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList lines = script.split(QLatin1Char('\n'));
    const qsizetype start = lines.indexOf(QStringLiteral("\tfunction SkinElement_dot_Class(parentScope,wzParent) {"));
    QVERIFY2(start > 0, qPrintable(script));
    // Takes the class including its closing line, hence the + 1. The search for "};" starts at the
    // class header, as other classes may end with the same line earlier in the script.
    const QStringList cls = lines.mid(start, lines.indexOf(QStringLiteral("\t};"), start) - start + 1);
    QVERIFY(holdsRun(cls, {QStringLiteral("\t\tme.elementMouseOver={};"), QStringLiteral("\t\t"),
                           QStringLiteral("\t\tme.findElements=function(id,regex) {")}));
    QVERIFY(cls.contains(QStringLiteral("\t\t\tme.wzEvent_changenode=function(event) {")));
    // The timer listener is the last statement of the class and is written on one line, with its
    // closing brackets at the end. The next check makes sure that there is only one, however many
    // blocks the copied element has.
    QVERIFY2(cls.at(cls.size() - 2).endsWith(QStringLiteral(" });")), qPrintable(show(cls)));
    QVERIFY(cls.filter(QStringLiteral("\tplayer.addListener('timer', function() { ")).size() == 1);
    // The marker's listener passes the event to its copy.
    QVERIFY(script.contains(QStringLiteral("me._m__normalInst.wzEvent_changenode(event);")));
}

void tst_SkinLogicScript::wholeSkinIsValidScript()
{
    // A block on every property, selective and additive, with transitions, in every
    // kind of scope.
    const SkinSPtr skin = Skin::create();
    // This variable is the one that conditions with trigger 18 compare, both in the variables
    // below and in the element blocks.
    addVariable(skin, QStringLiteral("level"), 1, 0);
    // Variables with logic of their own, one of the skin's scope, one of the templates'.
    for (const auto &[name, propertyType] : {std::pair{"derived", 0}, std::pair{"perhotspot", 1}}) {
        SkinVariable *variable = addVariable(skin, QString::fromLatin1(name), 1, propertyType);
        variable->logicBlock = SkinElementLogicBlockSPtr::create(variable);
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->newValue = QStringLiteral("2");
        expression->conditions << condition(18, QStringLiteral("1"), QStringLiteral("level"));
        variable->logicBlock->expressions << expression;
    }
    // Spreads the cases over the properties by number: odd ones use the mouse-over trigger 3 and
    // even ones the variable trigger 18, while 0, 3, 6 and 9 get a transition. The set leaves out
    // properties tied to one type of element, which are added separately further down.
    const auto fill = [](const SkinElementSPtr &e, bool additive) {
        for (const int property : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17}) {
            // Each property gets a value of its own form: colours take three numbers, visibility a
            // truth value, and properties 10 and 17 a text with both kinds of quotes and a
            // placeholder. The rest accept a pair or at least must not break the script with one.
            const QString value = property == 6 || property == 7 || property == 11 ? QStringLiteral("10/20/30")
                                  : property == 10 || property == 17               ? QStringLiteral("it's \"$(ap)\"")
                                  : property == 4                                  ? QStringLiteral("true")
                                                                                   : QStringLiteral("3/4");
            // The second value is "-/-", so the path that keeps the element's own values is
            // written too, and selective blocks contain an else if.
            auto block = addBlock(e, property, {value, QStringLiteral("-/-")}, property % 2 ? 3 : 18);
            block->additiveMode = additive;
            block->transitionEnabled = property % 3 == 0;
            for (const auto &expression : block->expressions)
                expression->conditions.first()->variableName = QStringLiteral("level");
        }
    };
    const auto text = addElement(skin->root(), 8, QStringLiteral("text"));
    // Centred and sized by its text, so position, size and transform code have to work together in
    // one element.
    text->setAnchor(4);
    qSharedPointerCast<SkinElementText>(text)->autoSize = true;
    fill(text, false);
    fill(addElement(skin->root(), 7, QStringLiteral("additive")), true);
    auto cloner = qSharedPointerCast<SkinElementCloner>(addElement(skin->root(), 17, QStringLiteral("cloner")));
    // The repeat count and the size belong to the cloner itself, while the cell below it carries
    // the general blocks inside the copied class.
    addBlock(cloner, SkinLogicClonerRepeat, {QStringLiteral("4")});
    addBlock(cloner, SkinLogicSize, {QStringLiteral("50/60")});
    fill(addElement(cloner, 7, QStringLiteral("cell")), false);
    const auto hotspot = addElement(skin->root(), 12, QStringLiteral("tmpl"));
    fill(addElement(hotspot, 7, QStringLiteral("hsbox")), true);
    auto external = addElement(skin->root(), 15, QStringLiteral("ext"));
    addBlock(external, SkinLogicExternalUrl, {QStringLiteral("images/$(ap).png")});
    addBlock(addElement(skin->root(), 20, QStringLiteral("pdf")), SkinLogicPdfFile, {QStringLiteral("a'b.pdf")});
    addBlock(addElement(skin->root(), 18, QStringLiteral("video")), SkinLogicVisible, {QStringLiteral("true")}, 10);
    auto scroll = addElement(skin->root(), 10, QStringLiteral("scroll"));
    // An enabled transition on the scaling of an element of type 10, a combination that fill()
    // does not produce.
    addBlock(scroll, SkinLogicScaling, {QStringLiteral("2/2")})->transitionEnabled = true;
    const auto dot = addElement(skin->root(), 7, QStringLiteral("dot"));
    // The element is written twice, once in the skin and once as the class that the marker copies,
    // so its blocks have to be valid in both scopes.
    fill(dot, false);
    auto marker = qSharedPointerCast<SkinElementMarker>(addElement(skin->root(), 16, QStringLiteral("m")));
    marker->setNormalCloneId(QStringLiteral("dot"));

    const QString script = generateScript(skin);
    const QString error = nodeCheck(script);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(script.contains(QStringLiteral("me._cloner.wzNumRepeat = 4;")));
    // The template's class holds the logic of the hotspot variable, the skin that of the other.
    const qsizetype templateClass = script.indexOf(QStringLiteral("function SkinHotspotClass_tmpl("));
    QVERIFY(templateClass > 0);
    // The search starts at the template's class, so a match proves that the function is not in the
    // skin's part before it. The function of "derived" has to come first, ahead of that class.
    QVERIFY(script.indexOf(QStringLiteral("var newLogicState_perhotspot;"), templateClass) > templateClass);
    const qsizetype derived = script.indexOf(QStringLiteral("var newLogicState_derived;"));
    QVERIFY(derived > 0 && derived < templateClass);
    QVERIFY(script.contains(QStringLiteral("me._hsbox.logicBlock_position = function() {")));
    // Position blocks have a transition here, which requires the delayed update. The search stops
    // before the number, so the test does not depend on the exact delay.
    QVERIFY(script.contains(QStringLiteral("setTimeout(function() {me = that; el.wzUpdatePosition();}, ")));
}

// Only text is generated and no widget is created, so a core application is enough and the test
// can run without a display.
QTEST_GUILESS_MAIN(tst_SkinLogicScript)
#include "tst_skinlogicscript.moc"
