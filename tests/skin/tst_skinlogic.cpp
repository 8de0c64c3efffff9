/*
 * Checks how skin logic is read from XML, held in memory and written back: modifiers, actions with
 * filters, logic blocks with expressions and conditions, and variables. Most tests are
 * table-driven, with a data slot supplying rows of input and expected ids or text and the matching
 * slot running them. Round trips go from parsed node to object through readConfig or createChild,
 * then through writeConfig into a fresh document whose child keys are compared in order. Other
 * tests build blocks in code to check copying, comparison, initial values and the events a block
 * depends on. The vocabulary has to be filled before the rows are built; beyond that, a test that
 * needs a skin creates its own.
 */
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/hlxconfigskinvariable.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"

#include <QDomDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// A parsed node that keeps its document alive.
struct Xml
{
    // QVERIFY returns from the function it stands in, which here is the constructor. Text that
    // doesn't parse is recorded as a failure, but the calling test goes on with a null node.
    explicit Xml(const QString &text) { QVERIFY(document.setContent(text)); }
    QDomElement node() const { return document.documentElement(); }
    QDomDocument document;
};

// The texts of the direct children of a node, "key=text", in document order.
QStringList childKeys(const QDomElement &node)
{
    // Only elements count, so text and comments between them are skipped. A child with elements of
    // its own gives just its tag: a=1 followed by b holding c gives "a=1", "b". A childless empty
    // element gives "b=", with the equals sign. A null node gives an empty list, which
    // modifierFile relies on for modifiers that weren't written.
    QStringList keys;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const bool leaf = e.firstChildElement().isNull();
        keys << (leaf ? e.tagName() + QLatin1Char('=') + e.text() : e.tagName());
    }
    return keys;
}

// The new element becomes the root of the document, so callers can reach what was written through
// documentElement(). A document holds one root element, hence one call per document.
QDomElement newNode(QDomDocument &document, const QString &tag)
{
    QDomElement node = document.createElement(tag);
    document.appendChild(node);
    return node;
}

// Sets just the trigger and the two names. Comparison, compare value and operator keep what a
// newly created condition has, which logicBlockRoundTrip shows being written as equal, "0" and
// and.
SkinElementLogicConditionSPtr condition(int trigger, const QString &variable = {}, const QString &placeholder = {})
{
    auto c = SkinElementLogicConditionSPtr::create();
    c->logicTrigger = trigger;
    c->variableName = variable;
    c->placeholderName = placeholder;
    return c;
}

// Gives the element its own shared pointer and then hangs it under the skin's root. The pointer
// returned has the concrete type, so a fixture can go on to set fields that only a text, cloner,
// external or PDF element has.
template <typename Kind>
QSharedPointer<Kind> placed(const SkinSPtr &skin)
{
    auto element = QSharedPointer<Kind>::create(skin);
    element->setSharedThis(element);
    skin->root()->appendChild(element);
    return element;
}

using ElementFixture = std::function<SkinElementSPtr(const SkinSPtr &)>;

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data. A row's values must be streamed in the order and with the exact types of its addColumn
// calls, and QFETCH asks for them by column name.
class tst_SkinLogic : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first test and its rows. The order matters because actionFile_data
    // already looks up an id in skinActionTypeKeys while it builds its table.
    void initTestCase() { fillSkinVocabulary(); }

    void legacyActionsBecomeModifiers_data();
    void legacyActionsBecomeModifiers();
    void modifierFile_data();
    void modifierFile();
    void actionFile_data();
    void actionFile();
    void actionFilterRoundTrip();
    void actionCopySharesFilters();
    void logicBlockDefaults();
    void logicBlockRoundTrip();
    void copiesAreDeep();
    void initialValues_data();
    void initialValues();
    void canBeAdditive_data();
    void canBeAdditive();
    void triggerNamesMatchTheFileKeys_data();
    void triggerNamesMatchTheFileKeys();
    void collectTriggers_data();
    void collectTriggers();
    void differsFrom_data();
    void differsFrom();
    void variableFile_data();
    void variableFile();
    void variableWithoutBlockRemovesIt();
    void variablesSurviveSaveAndLoad();
    void clonerRowFields_data();
    void clonerRowFields();
};

// An old action kind joins an operation and a source in one keyword. Each row expects that keyword
// split into a modifier's type and source, with actionvalue as the offset and actionvalue2 as the
// factor.
void tst_SkinLogic::legacyActionsBecomeModifiers_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("source");
    QTest::addColumn<float>("offset");
    QTest::addColumn<float>("factor");

    // The three arrays run in parallel, so a new keyword needs an entry at the same index in each
    // and a higher loop bound. Index 3, scalexpan, pairs type 3 with source 3.
    const char *keys[] = {"rotatepan",  "rotatetilt", "rotatefov", "scalexpan", "scaleypan",
                          "scalextilt", "scaleytilt", "scalexfov", "scaleyfov", "movexpan",
                          "moveypan",   "movextilt",  "moveytilt", "movexfov",  "moveyfov"};
    const int types[] = {1, 1, 1, 3, 4, 3, 4, 3, 4, 5, 6, 5, 6, 5, 6};
    // Scaling reads from other sources than rotating and moving do: pan is 3 instead of 1, tilt 5
    // instead of 4, fov 7 instead of 6. So rotatepan expects source 1, but scalexpan source 3.
    const int sources[] = {1, 4, 6, 3, 3, 5, 5, 7, 7, 1, 1, 4, 4, 6, 6};
    for (int i = 0; i < 15; ++i) {
        // The numbers -2.5 and 0.25 are exact in binary, and they differ from the defaults 0 and
        // 1. A swapped, dropped or defaulted value therefore shows up in the comparison.
        QTest::newRow(keys[i]) << QStringLiteral("<action><type>%1</type><actionvalue>-2.5</actionvalue>"
                                                 "<actionvalue2>0.25</actionvalue2></action>")
                                      .arg(QLatin1String(keys[i]))
                               << types[i] << sources[i] << -2.5f << 0.25f;
    }
    // Text that isn't a number gives the same result as a missing value: offset 0 and factor 1.
    QTest::newRow("values that are no numbers")
        << "<action><type>movexpan</type><actionvalue>left</actionvalue><actionvalue2>x</actionvalue2></action>" << 5
        << 1 << 0.0f << 1.0f;
    QTest::newRow("values absent") << "<action><type>rotatefov</type></action>" << 1 << 6 << 0.0f << 1.0f;
}

void tst_SkinLogic::legacyActionsBecomeModifiers()
{
    QFETCH(QString, action);
    QFETCH(int, type);
    QFETCH(int, source);
    QFETCH(float, offset);
    QFETCH(float, factor);

    // The old action stands next to a regular modifier, so the test sees both the conversion and
    // its place in the list. Source roll reads as 12, which none of the converted rows uses, so
    // the two modifiers can't be mistaken for each other.
    const Xml xml(QStringLiteral("<element><type>container</type>") + action
                  + QStringLiteral("<modifier><type>rotate</type><source>roll</source></modifier></element>"));
    auto skin = Skin::create();
    HlxConfigSkinElement node(xml.node());
    auto element = skin->root()->createChild(&node, nullptr);
    QVERIFY(element);
    // A converted action moves over entirely: it leaves no entry in actions and adds one to
    // modifiers, which makes two together with the file's own.
    QVERIFY(element->actions.isEmpty());
    QCOMPARE(element->modifiers.size(), 2);
    const SkinElementModifierSPtr converted = element->modifiers.first(); // before the file's own
    QCOMPARE(converted->type, type);
    QCOMPARE(converted->source, source);
    QCOMPARE(converted->offset, offset);
    QCOMPARE(converted->factor, factor);
    // The converted modifier must know the element it was created for, just as one read from a
    // modifier node.
    QCOMPARE(converted->element(), element);
    QCOMPARE(element->modifiers.at(1)->source, 12);
}

// Factor comes before offset here, the reverse of the legacy table above. Both are floats, so
// values streamed in the wrong order are not caught by a type check.
void tst_SkinLogic::modifierFile_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("source");
    QTest::addColumn<float>("factor");
    QTest::addColumn<float>("offset");
    QTest::addColumn<QStringList>("written"); // empty: the element writer drops it

    // Missing keys give type 0, source 0, factor 1 and offset 0. With neither a type nor a source
    // the element writer leaves the modifier out.
    QTest::newRow("no keys") << "<modifier/>" << 0 << 0 << 1.0f << 0.0f << QStringList();
    // The written order is type, source, offset, factor, whatever the input had. The offset that
    // was absent from the input is written too, as its default 0.
    QTest::newRow("move x by tilt")
        << "<modifier><type>movex</type><source>tilt</source><factor>0.5</factor></modifier>" << 5 << 4 << 0.5f << 0.0f
        << QStringList{QStringLiteral("type=movex"), QStringLiteral("source=tilt"), QStringLiteral("offset=0"),
                       QStringLiteral("factor=0.5")};
    // An unknown keyword reads as 0 without disturbing its neighbours: source is still 1 and
    // offset still 3. Type 0 alone is enough for the modifier to be dropped on writing.
    QTest::newRow("unknown type") << "<modifier><type>spin</type><source>pan</source><offset>3</offset></modifier>" << 0
                                  << 1 << 1.0f << 3.0f << QStringList();
    // Pan with a capital doesn't match pan, so the source is 0. Together with the row before, this
    // shows that a modifier needs both a type and a source to be written.
    QTest::newRow("keywords are case-sensitive")
        << "<modifier><type>rotate</type><source>Pan</source></modifier>" << 1 << 0 << 1.0f << 0.0f << QStringList();
}

// Goes through a whole element rather than a single modifier, because leaving out an incomplete
// modifier is the element writer's doing.
void tst_SkinLogic::modifierFile()
{
    QFETCH(QString, xml);
    QFETCH(int, type);
    QFETCH(int, source);
    QFETCH(float, factor);
    QFETCH(float, offset);
    QFETCH(QStringList, written);

    const Xml parsed(QStringLiteral("<element><type>container</type>") + xml + QStringLiteral("</element>"));
    auto skin = Skin::create();
    HlxConfigSkinElement in(parsed.node());
    auto element = skin->root()->createChild(&in, nullptr);
    QCOMPARE(element->modifiers.size(), 1);
    const SkinElementModifier &modifier = *element->modifiers.first();
    QCOMPARE(modifier.type, type);
    QCOMPARE(modifier.source, source);
    QCOMPARE(modifier.factor, factor);
    QCOMPARE(modifier.offset, offset);

    QDomDocument document;
    HlxConfigSkinElement out(newNode(document, QStringLiteral("element")));
    int counter = 0;
    element->writeConfig(&out, nullptr, counter);
    const QDomElement modifierNode = document.documentElement().firstChildElement(QStringLiteral("modifier"));
    // If the modifier was dropped, modifierNode is null and childKeys returns an empty list, which
    // is what the rows with an empty written column expect.
    QCOMPARE(childKeys(modifierNode), written);
}

// The written column holds the complete list of keys in order, so it also shows which keys are
// left out when they have no value.
void tst_SkinLogic::actionFile_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("timing");
    QTest::addColumn<QStringList>("written");

    // The reader takes the misspelt source dectivate as id 18, and the writer puts out the correct
    // spelling. A file with the old spelling is thus put right by loading and saving it. The
    // absent transition keys read as time -1, timing 3 (easeout) and delay 0 and are written out,
    // whereas the empty action values and variable name are not.
    QTest::newRow("misspelt deactivate")
        << "<action><source>dectivate</source><type>hide</type><actiontarget>box</actiontarget></action>" << 18
        << skinActionTypeKeys.id(QStringLiteral("hide")) << -1 << 3
        << QStringList{QStringLiteral("source=deactivate"),
                       QStringLiteral("type=hide"),
                       QStringLiteral("actiontarget=box"),
                       QStringLiteral("actiontransitiontime=-1"),
                       QStringLiteral("actiontransitiontimingfunction=easeout"),
                       QStringLiteral("actiontransitiondelay=0")};
    // An unknown timing function ends up as 3, easeout, the same as a missing one. The other
    // transition values are kept: the time stays 200.
    QTest::newRow("unknown timing function")
        << "<action><source>click</source><type>zoomin</type><actiontransitiontime>200</actiontransitiontime>"
           "<actiontransitiontimingfunction>bounce</actiontransitiontimingfunction></action>"
        << 3 << 5 << 200 << 3
        << QStringList{QStringLiteral("source=click"), QStringLiteral("type=zoomin"),
                       QStringLiteral("actiontransitiontime=200"),
                       QStringLiteral("actiontransitiontimingfunction=easeout"),
                       QStringLiteral("actiontransitiondelay=0")};
    // The closing tag of the transition time is split over two adjacent string literals, which the
    // compiler joins again. With every key set to something other than its default, the output
    // repeats the input key for key.
    QTest::newRow("all values")
        << "<action><source>variablechanged</source><type>panleft</type><actionvalue>1</actionvalue>"
           "<actionvalue2>2</actionvalue2><actiontarget>_self</actiontarget><actiontransitiontime>5</"
           "actiontransitiontime>"
           "<actiontransitiontimingfunction>linear</actiontransitiontimingfunction>"
           "<actiontransitiondelay>7</actiontransitiondelay><actionvariablename>v</actionvariablename></action>"
        << 19 << 1 << 5 << 1
        << QStringList{QStringLiteral("source=variablechanged"),
                       QStringLiteral("type=panleft"),
                       QStringLiteral("actionvalue=1"),
                       QStringLiteral("actionvalue2=2"),
                       QStringLiteral("actiontarget=_self"),
                       QStringLiteral("actiontransitiontime=5"),
                       QStringLiteral("actiontransitiontimingfunction=linear"),
                       QStringLiteral("actiontransitiondelay=7"),
                       QStringLiteral("actionvariablename=v")};
}

// Reads and writes the action directly, with the skin's root as its element. The ids are checked
// between the two steps, so a mistake in reading can't be hidden by an equal and opposite one in
// writing.
void tst_SkinLogic::actionFile()
{
    QFETCH(QString, xml);
    QFETCH(int, source);
    QFETCH(int, type);
    QFETCH(int, time);
    QFETCH(int, timing);
    QFETCH(QStringList, written);

    const Xml parsed(xml);
    auto skin = Skin::create();
    HlxConfigSkinElementAction in(parsed.node());
    SkinElementAction action(skin->root());
    action.readConfig(&in);
    QCOMPARE(action.source, source);
    QCOMPARE(action.type, type);
    QCOMPARE(action.actionTransitionTime, time);
    QCOMPARE(action.actionTransitionTimingFunction, timing);

    QDomDocument document;
    HlxConfigSkinElementAction out(newNode(document, QStringLiteral("action")));
    action.writeConfig(&out);
    QCOMPARE(childKeys(document.documentElement()), written);
}

// Filters are expressions that belong to an action instead of a logic block. The test takes two of
// them from XML to objects, to a new document and to objects again, checking number, order and
// content on the way.
void tst_SkinLogic::actionFilterRoundTrip()
{
    // The two filters differ in size, one condition against three, so a swap or a merge is
    // noticed. The second holds a condition without keys, one with a variable and one with a
    // placeholder.
    const Xml parsed(QStringLiteral(
        "<action><type>show</type>"
        "<filterexpression><condition><logictrigger>fullscreen</logictrigger></condition></filterexpression>"
        "<filterexpression>"
        "<condition/>"
        "<condition><logictrigger>variable</logictrigger><logiccomparison>greater</logiccomparison>"
        "<comparevalue>3</comparevalue><logicoperator>or</logicoperator><variablename>n</variablename>"
        "</condition>"
        "<condition><logictrigger>placeholder</logictrigger><placeholdername>p</placeholdername></condition>"
        "</filterexpression></action>"));
    auto skin = Skin::create();
    HlxConfigSkinElementAction in(parsed.node());
    SkinElementAction action(skin->root());
    action.readConfig(&in);

    QCOMPARE(action.filterExpressions.size(), 2);
    QCOMPARE(action.filterExpressions.at(0)->conditions.size(), 1);
    QCOMPARE(action.filterExpressions.at(1)->conditions.size(), 3);
    // A filter expression points back to its action through filterOwner() and takes its element
    // from there, here the root. Its block() is null, which tells it apart from an expression in a
    // logic block.
    QCOMPARE(action.filterExpressions.at(0)->filterOwner(), &action);
    QCOMPARE(action.filterExpressions.at(0)->element(), skin->root());
    QVERIFY(!action.filterExpressions.at(0)->block());
    const SkinElementLogicCondition &bare = *action.filterExpressions.at(1)->conditions.at(0);
    QCOMPARE(bare.logicTrigger, 0);
    // Reading a condition without a comparevalue key leaves the value empty. One created in code
    // starts with "0", as copiesAreDeep shows, so the two aren't interchangeable.
    QCOMPARE(bare.compareValue, QString());
    const SkinElementLogicCondition &full = *action.filterExpressions.at(1)->conditions.at(1);
    // The keywords read as ids: variable is 18, greater is 2 and or is 1.
    QCOMPARE(full.logicTrigger, 18);
    QCOMPARE(full.logicComparison, 2);
    QCOMPARE(full.compareValue, QStringLiteral("3"));
    QCOMPARE(full.logicOperator, 1);
    QCOMPARE(full.variableName, QStringLiteral("n"));
    QCOMPARE(action.filterExpressions.at(1)->conditions.at(2)->placeholderName, QStringLiteral("p"));

    QDomDocument document;
    HlxConfigSkinElementAction out(newNode(document, QStringLiteral("action")));
    action.writeConfig(&out);
    const QDomNodeList filters = document.documentElement().elementsByTagName(QStringLiteral("filterexpression"));
    QCOMPARE(filters.size(), 2);
    // A filter only decides whether its action applies, so no newvalue key is written for it,
    // unlike for an expression in a logic block.
    QVERIFY(filters.at(0).firstChildElement(QStringLiteral("newvalue")).isNull());
    // The plain tag means that the condition has child elements; a childless one would give
    // "condition=". So even the condition that was read from an empty node is written with keys.
    QCOMPARE(childKeys(filters.at(1).toElement()),
             (QStringList{QStringLiteral("condition"), QStringLiteral("condition"), QStringLiteral("condition")}));
    // Index 1 is the variable condition, since the conditions are the filter's only child nodes.
    // Anything written ahead of them would shift it. The empty placeholder name leaves no key
    // behind.
    QCOMPARE(childKeys(filters.at(1).childNodes().at(1).toElement()),
             (QStringList{QStringLiteral("logictrigger=variable"), QStringLiteral("logiccomparison=greater"),
                          QStringLiteral("comparevalue=3"), QStringLiteral("logicoperator=or"),
                          QStringLiteral("variablename=n")}));

    // And back again: the same structure in the same order.
    HlxConfigSkinElementAction again(document.documentElement());
    SkinElementAction reread(skin->root());
    reread.readConfig(&again);
    QCOMPARE(reread.filterExpressions.size(), 2);
    QCOMPARE(reread.filterExpressions.at(1)->conditions.size(), 3);
    QVERIFY(reread.filterExpressions.at(1)->sameAs(*action.filterExpressions.at(1)));
}

// Assigning an action copies the list of filters but not the filters: both actions point to the
// same expression object. A filter changed through one of them is changed for the other as well.
void tst_SkinLogic::actionCopySharesFilters()
{
    auto skin = Skin::create();
    SkinElementAction source(skin->root());
    source.type = 7;
    source.filterExpressions << SkinElementLogicExpressionSPtr::create(&source, skin->root());
    SkinElementAction target(skin->root());
    target = source;
    QCOMPARE(target.type, 7);
    QCOMPARE(target.filterExpressions.first().data(), source.filterExpressions.first().data());

    // A copied expression has conditions of its own and no new value.
    SkinElementLogicExpression expression(nullptr, 0);
    expression.newValue = QStringLiteral("x");
    expression.addCondition(condition(3));
    SkinElementLogicExpression copy(expression);
    QCOMPARE(copy.newValue, QString());
    QCOMPARE(copy.conditions.size(), 1);
    // Another pointer but the same trigger: the condition was cloned, not shared as the filters of
    // an action are.
    QVERIFY(copy.conditions.first() != expression.conditions.first());
    QCOMPARE(copy.conditions.first()->logicTrigger, 3);
}

// Reads a block node that has nothing but an empty expression, to pin down what missing keys mean.
void tst_SkinLogic::logicBlockDefaults()
{
    const Xml parsed(QStringLiteral("<logicblock><expression/></logicblock>"));
    auto skin = Skin::create();
    auto element = placed<SkinElementText>(skin);
    // Property 0 is the position, so a value taken from the element would start with 33. That
    // makes it visible if reading fell back to the element instead of leaving the value empty.
    element->setX(33);
    // The block is made for alpha, but the node names no property. Reading replaces the
    // constructor's choice with 0 rather than keeping it.
    SkinElementLogicBlock block(element, SkinLogicAlpha);
    HlxConfigSkinElementLogic node(parsed.node());
    block.readConfig(&node);
    QCOMPARE(block.logicProperty, 0);
    QCOMPARE(block.transitionEnabled, false);
    QCOMPARE(block.transitionTime, 1000);
    QCOMPARE(block.transitionTimingFunction, 0);
    QCOMPARE(block.transitionDelay, 0);
    QCOMPARE(block.additiveMode, false);
    QCOMPARE(block.expressions.size(), 1);
    QCOMPARE(block.expressions.first()->newValue, QString()); // not the element's position
    QCOMPARE(block.expressions.first()->block(), &block);
    // The only valid index is 0. An index past the end or below zero gives null instead of
    // failing, so callers have to test the result.
    QVERIFY(!block.expression(1));
    QVERIFY(!block.expression(-1));
}

// Sets values that differ from the defaults, writes the element, and reads it back as a second
// child of the same skin.
void tst_SkinLogic::logicBlockRoundTrip()
{
    auto skin = Skin::create();
    auto element = placed<SkinElementText>(skin);
    auto block = SkinElementLogicBlockSPtr::create(element, SkinLogicTextColor);
    block->transitionEnabled = true;
    block->transitionTime = 250;
    block->transitionTimingFunction = 4;
    block->transitionDelay = 9;
    // The constructor already derives a value from the block's element, so setNewValue has to come
    // after it to take effect.
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), SkinLogicTextColor);
    expression->setNewValue(QStringLiteral("1/2/3/255"));
    expression->addCondition(condition(44));
    expression->addCondition(condition(60)); // no keyword: written as nothing
    // The expression goes into the block and the block into the element's list. The element writer
    // finds it only through that list.
    block->addExpression(expression);
    element->logicBlocks << block;

    QDomDocument document;
    HlxConfigSkinElement out(newNode(document, QStringLiteral("element")));
    int counter = 0;
    element->writeConfig(&out, nullptr, counter);
    const QDomElement blockNode = document.documentElement().firstChildElement(QStringLiteral("logicblock"));
    QCOMPARE(childKeys(blockNode),
             (QStringList{QStringLiteral("logicproperty=textcolor"), QStringLiteral("transitionenabled=1"),
                          QStringLiteral("transitiontime=250"), QStringLiteral("transitiontimingfunction=easeinout"),
                          QStringLiteral("transitiondelay=9"), QStringLiteral("additivemode=0"),
                          QStringLiteral("expression")}));
    QCOMPARE(
        childKeys(blockNode.firstChildElement(QStringLiteral("expression"))),
        (QStringList{QStringLiteral("newvalue=1/2/3/255"), QStringLiteral("condition"), QStringLiteral("condition")}));
    // The last condition has trigger 60, for which there is no keyword, so the logictrigger key is
    // missing altogether. What remains are the values of a new condition; the empty variable name
    // isn't written either.
    QCOMPARE(
        childKeys(
            blockNode.firstChildElement(QStringLiteral("expression")).lastChildElement(QStringLiteral("condition"))),
        (QStringList{QStringLiteral("logiccomparison=equal"), QStringLiteral("comparevalue=0"),
                     QStringLiteral("logicoperator=and")}));

    HlxConfigSkinElement in(document.documentElement());
    auto reread = skin->root()->createChild(&in, nullptr);
    QCOMPARE(reread->logicBlocks.size(), 1);
    const SkinElementLogicBlock &back = *reread->logicBlocks.first();
    // The block read back must belong to the new element, not to the one it was written from,
    // although both live in the same skin.
    QCOMPARE(back.element(), reread);
    QCOMPARE(back.logicProperty, int(SkinLogicTextColor));
    QCOMPARE(back.transitionTimingFunction, 4);
    QCOMPARE(back.expressions.first()->conditions.at(1)->logicTrigger, 0); // trigger 60 came back as the default
    QCOMPARE(back.expressions.first()->conditions.at(0)->logicTrigger, 44);
    QCOMPARE(back.expressions.first()->newValue, QStringLiteral("1/2/3/255"));
}

// A copied block shares the element but nothing below it: expressions and conditions are new
// objects with equal content.
void tst_SkinLogic::copiesAreDeep()
{
    auto skin = Skin::create();
    auto element = placed<SkinElementText>(skin);
    SkinElementLogicBlock block(element, SkinLogicText);
    block.transitionTime = 40;
    auto expression = SkinElementLogicExpressionSPtr::create(&block, SkinLogicText);
    expression->setNewValue(QStringLiteral("wide"));
    expression->addCondition(condition(0, QStringLiteral("v"), QStringLiteral("p")));
    block.addExpression(expression);

    auto copy = SkinElementLogicBlockSPtr::create(block);
    QCOMPARE(copy->transitionTime, 40);
    // The pointer to the text element is converted to the base type first, because QCOMPARE wants
    // both sides to have the same type.
    QCOMPARE(copy->element(), SkinElementSPtr(element));
    QCOMPARE(copy->expressions.size(), 1);
    const SkinElementLogicExpressionSPtr copied = copy->expressions.first();
    QVERIFY(copied != expression);
    // The copied expression must point to the new block. Left pointing to the source, it would
    // refer to an object with a lifetime of its own.
    QCOMPARE(copied->block(), copy.data());
    QCOMPARE(copied->newValue, QStringLiteral("wide"));
    QVERIFY(copied->conditions.first() != expression->conditions.first());
    QCOMPARE(copied->conditions.first()->placeholderName, QStringLiteral("p"));
    QVERIFY(!copy->differsFrom(block));

    // Changing the copy leaves the source alone.
    copied->conditions.first()->compareValue = QStringLiteral("9");
    QCOMPARE(expression->conditions.first()->compareValue, QStringLiteral("0"));
}

// The rows give the text a new expression starts with, taken from the current state of the
// element. Parts of one value are joined with a slash, and the four sides of a border with a
// vertical bar. The property column holds the number of the property the block drives.
void tst_SkinLogic::initialValues_data()
{
    QTest::addColumn<ElementFixture>("fixture");
    QTest::addColumn<int>("property");
    QTest::addColumn<bool>("additive");
    QTest::addColumn<QString>("value");

    // This fixture returns a pointer to a text element, which converts to the base pointer that
    // ElementFixture promises. Rows whose result must not depend on the position use it too.
    const ElementFixture at10_5 = [](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setX(10.5);
        e->setY(20);
        return e;
    };
    QTest::newRow("position in pixels") << at10_5 << 0 << false << "10.5/20";
    // An additive block starts with no change, 0/0, although the element sits at 10.5/20.
    QTest::newRow("position, additive") << at10_5 << 0 << true << "0/0";
    // Unit 1 is percent and is written with two decimals, so 10.5 becomes 10.50. Pixels are
    // written as short as possible.
    QTest::newRow("position in percent") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setXUnit(1);
        e->setYUnit(1);
        e->setX(10.5);
        e->setY(20);
        return e;
    }) << 0 << false << "10.50/20.00";
    // A slash inside the CSS text would be taken for the one between x and y. It is turned into a
    // vertical bar, so calc(100%/3) with y 4 gives calc(100%|3)/4, with a single slash left.
    QTest::newRow("position from CSS") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setUseXPosCss(true);
        e->setXPosCss(QStringLiteral("calc(100%/3)"));
        e->setY(4);
        return e;
    }) << 0 << false << "calc(100%|3)/4";
    // Width and height are formatted independently: 120 in pixels stays 120, while 50 in percent
    // becomes 50.00.
    QTest::newRow("size") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setWidth(120, true);
        e->heightUnit = 1;
        e->setHeight(50, true);
        return e;
    }) << 1 << false << "120/50.00";
    QTest::newRow("size from CSS") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->useWidthCss = true;
        e->widthCss = QStringLiteral("a/b");
        e->setHeight(8, true);
        return e;
    }) << 1 << false << "a|b/8";
    QTest::newRow("size, additive") << at10_5 << 1 << true << "0/0";
    // Additive mode doesn't change the starting value for scaling: it stays at the element's 0.5/2
    // instead of going to zero.
    QTest::newRow("scaling, also additive") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->scaleX = 0.5f;
        e->scaleY = 2;
        return e;
    }) << 2 << true << "0.5/2";
    QTest::newRow("angle") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->angle = 45.25f;
        return e;
    }) << 3 << false << "45.25";
    QTest::newRow("angle, additive") << at10_5 << 3 << true << "0/0";
    QTest::newRow("hidden") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->visible = false;
        return e;
    }) << 4 << false << "false";
    QTest::newRow("alpha") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->alpha = 0.75f;
        return e;
    }) << 5 << false << "0.75";
    // Colours are written as red, green, blue and alpha, each from 0 to 255. The alpha is written
    // even when it is full, as the text colour row shows.
    QTest::newRow("background colour") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->backgroundColor = QColor(1, 2, 3, 4);
        return e;
    }) << 6 << false << "1/2/3/4";
    // Both separators appear together: slashes within a colour, bars between the four sides. With
    // four different colours, a changed order of the sides would be seen.
    QTest::newRow("split border colours") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->splitBorderColor = true;
        e->setBorderColorSplitValues({QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255), QColor(1, 1, 1, 0)});
        return e;
    }) << 7 << false << "255/0/0/255|0/255/0/255|0/0/255/255|1/1/1/0";
    QTest::newRow("split border radii") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->splitBorderRadius = true;
        e->setBorderRadiusSplitValues({1, 2, 3, 4});
        return e;
    }) << 8 << false << "1|2|3|4";
    QTest::newRow("image border radius") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->imageBorderRadius = 6;
        return e;
    }) << 9 << false << "6";
    QTest::newRow("text") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setText(QStringLiteral("Hello"));
        return e;
    }) << 10 << false << "Hello";
    QTest::newRow("text colour") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->textColor = QColor(9, 8, 7);
        return e;
    }) << 11 << false << "9/8/7/255";
    QTest::newRow("cloner repeat") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementCloner>(s);
        e->clonerRepeat = 2.5f;
        return e;
    }) << 12 << false << "2.5";
    // The slashes of a URL stay as they are. The replacement by bars applies to the CSS rows for
    // position and size, where a slash separates two parts.
    QTest::newRow("external url") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementExternal>(s);
        e->setUrl(QStringLiteral("https://example.org/a"));
        return e;
    }) << 13 << false << "https://example.org/a";
    QTest::newRow("pdf file") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementPdf>(s);
        e->pdfFile = QStringLiteral("doc.pdf");
        return e;
    }) << 15 << false << "doc.pdf";
    QTest::newRow("tab index") << ElementFixture([](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->tabIndex = 3;
        return e;
    }) << 16 << false << "3";
    // This property starts empty, regardless of the element's position.
    QTest::newRow("css classes") << at10_5 << 17 << false << "";
}

// The value is worked out in the expression's constructor, which looks at the block. So
// additiveMode has to be set before the expression is made; setting it later would not change
// newValue.
void tst_SkinLogic::initialValues()
{
    QFETCH(ElementFixture, fixture);
    QFETCH(int, property);
    QFETCH(bool, additive);
    QFETCH(QString, value);

    auto skin = Skin::create();
    const SkinElementSPtr element = fixture(skin);
    SkinElementLogicBlock block(element, property);
    block.additiveMode = additive;
    QCOMPARE(SkinElementLogicExpression(&block, property).newValue, value);
}

// A row uses either the fixture with property, or variableType when the fixture is empty. The
// column that doesn't apply is filled in but not read.
void tst_SkinLogic::canBeAdditive_data()
{
    QTest::addColumn<ElementFixture>("fixture"); // null: a variable's block
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("variableType");
    QTest::addColumn<bool>("additive");

    const ElementFixture plainText = [](const SkinSPtr &s) { return placed<SkinElementText>(s); };
    const ElementFixture cssWidth = [](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->useWidthCss = true;
        return e;
    };
    // Only y comes from CSS, and that is enough to rule out additive mode for the position. The
    // same element still allows it for the angle, so CSS matters only to the property it supplies.
    const ElementFixture cssY = [](const SkinSPtr &s) {
        auto e = placed<SkinElementText>(s);
        e->setUseYPosCss(true);
        return e;
    };
    // Does by hand what placed() does, for an element of the base type. The size row for it
    // expects false, though the same property is additive for a text element.
    const ElementFixture plain = [](const SkinSPtr &s) {
        auto e = SkinElementSPtr::create(s);
        e->setSharedThis(e);
        s->root()->appendChild(e);
        return e;
    };
    QTest::newRow("position") << plainText << 0 << 0 << true;
    QTest::newRow("position from CSS") << cssY << 0 << 0 << false;
    QTest::newRow("size") << plainText << 1 << 0 << true;
    QTest::newRow("size with CSS width") << cssWidth << 1 << 0 << false;
    QTest::newRow("size of an element without one") << plain << 1 << 0 << false;
    QTest::newRow("angle") << cssY << 3 << 0 << true;
    QTest::newRow("alpha") << plainText << 5 << 0 << false;
    // A variable's block follows the type of the variable: a number (1) can be added to, a boolean
    // (2) can't.
    QTest::newRow("number variable") << ElementFixture() << 14 << 1 << true;
    QTest::newRow("boolean variable") << ElementFixture() << 14 << 2 << false;
}

void tst_SkinLogic::canBeAdditive()
{
    QFETCH(ElementFixture, fixture);
    QFETCH(int, property);
    QFETCH(int, variableType);
    QFETCH(bool, additive);

    auto skin = Skin::create();
    // An empty std::function converts to false, which marks the rows about variables. The block is
    // a temporary that refers to the local variable, so it is gone before the variable is.
    if (!fixture) {
        SkinVariable variable;
        variable.type = variableType;
        QCOMPARE(SkinElementLogicBlock(&variable).canBeAdditive(), additive);
        return;
    }
    QCOMPARE(SkinElementLogicBlock(fixture(skin), property).canBeAdditive(), additive);
}

// The named triggers are the ids the skin file's keys read as.
void tst_SkinLogic::triggerNamesMatchTheFileKeys_data()
{
    QTest::addColumn<int>("trigger");
    QTest::addColumn<QString>("key");
    // One pair for each trigger id from 0 to LogicTriggerLast. A trigger added to the enum needs a
    // pair here as well as a keyword in the vocabulary.
    const std::pair<SkinLogicTrigger, const char *> triggers[] = {
        {LogicTriggerPlayerWidth, "playerwidth"},
        {LogicTriggerPlayerHeight, "playerheight"},
        {LogicTriggerFullscreen, "fullscreen"},
        {LogicTriggerMouseOver, "mouseover"},
        {LogicTriggerMouseDown, "mousedown"},
        {LogicTriggerParentMouseOver, "mouseoverparent"},
        {LogicTriggerParentMouseDown, "mousedownparent"},
        {LogicTriggerPan, "pan"},
        {LogicTriggerTilt, "tilt"},
        {LogicTriggerFov, "fov"},
        {LogicTriggerActive, "active"},
        {LogicTriggerLoading, "loading"},
        {LogicTriggerLoadingTiles, "loadingtiles"},
        {LogicTriggerVisited, "visited"},
        {LogicTriggerTags, "tags"},
        {LogicTriggerViewMode, "viewmode"},
        {LogicTriggerViewState, "viewstate"},
        {LogicTriggerPolyMode, "polymode"},
        {LogicTriggerVariable, "variable"},
        {LogicTriggerIsMobile, "ismobile"},
        {LogicTriggerAutoRotating, "autorotating"},
        {LogicTriggerProjection, "projection"},
        {LogicTriggerAspectRatio, "playeraspectratio"},
        {LogicTriggerHost, "host"},
        {LogicTriggerIsTour, "istour"},
        {LogicTriggerGyroAvailable, "gyroavailable"},
        {LogicTriggerGyro, "gyro"},
        {LogicTriggerOs, "os"},
        {LogicTriggerBrowser, "browser"},
        {LogicTriggerNodeId, "nodeid"},
        {LogicTriggerPlaceholder, "placeholder"},
        {LogicTriggerClonerCount, "clonercount"},
        {LogicTriggerClonerTag, "clonertag"},
        {LogicTriggerClonerTitle, "clonertitle"},
        {LogicTriggerClonerIndex, "clonerindex"},
        {LogicTriggerVrAvailable, "vravailable"},
        {LogicTriggerVrActive, "vractive"},
        {LogicTriggerHasTouch, "hastouch"},
        {LogicTriggerHotspotXPos, "hotspotxpos"},
        {LogicTriggerHotspotYPos, "hotspotypos"},
        {LogicTriggerHotspotMargin, "hotspotmargin"},
        {LogicTriggerHasMap, "hasmap"},
        {LogicTriggerHasFloorPlan, "hasfloorplan"},
        {LogicTriggerNodeOnFloorPlan, "nodeonfloorplan"},
        {LogicTriggerLanguage, "language"},
        {LogicTriggerNodesCount, "nodescount"},
        {LogicTriggerHasSounds, "hassounds"},
        {LogicTriggerClonerDescription, "clonerdescription"},
        {LogicTriggerBrowserTheme, "browsertheme"},
        {LogicTriggerSoundsPermitted, "soundspermitted"},
        {LogicTriggerPointHotspotsCount, "numpoinths"},
        {LogicTriggerTranslationsCount, "numtranslations"},
        {LogicTriggerColumn, "column"},
        {LogicTriggerRow, "row"},
        {LogicTriggerState, "state"},
        {LogicTriggerColumnsCount, "numcolumns"},
        {LogicTriggerRowsCount, "numrows"},
        {LogicTriggerStatesCount, "numstates"},
        {LogicTriggerZoom, "zoom"},
        {LogicTriggerHasZoom, "haszoom"},
    };
    for (const auto &[trigger, key] : triggers)
        QTest::newRow(key) << int(trigger) << QString::fromLatin1(key);
    // Compares the number of pairs with the number of ids, so a trigger added at the end of the
    // enum without a pair fails here. With 60 pairs, LogicTriggerLast has to be 59, which is why
    // other tests take 60 as an unknown trigger.
    QCOMPARE(std::size(triggers), size_t(LogicTriggerLast + 1));
}

void tst_SkinLogic::triggerNamesMatchTheFileKeys()
{
    QFETCH(int, trigger);
    QFETCH(QString, key);
    // Checks both directions, id to keyword for writing and keyword to id for reading, since a
    // skin has to come back from its file with the same triggers.
    QCOMPARE(skinLogicTriggerKeys.key(trigger), key);
    QCOMPARE(skinLogicTriggerKeys.id(key), trigger);
}

// The expected events are the union over the conditions, without duplicates and in rising order.
// Four triggers can share one event, as in "page facts", where only 11 is left. Ids from 102 on
// come from the table of observed variables in the test; the smaller ones are fixed.
void tst_SkinLogic::collectTriggers_data()
{
    QTest::addColumn<QList<int>>("triggers"); // one condition each, in one expression
    QTest::addColumn<QString>("variable");    // the variable of trigger 18
    QTest::addColumn<bool>("variableBlock");  // the block drives a variable, not an element
    QTest::addColumn<QList<int>>("events");

    QTest::newRow("none") << QList<int>{} << "" << false << QList<int>{};
    QTest::newRow("width and fullscreen") << QList<int>{0, 2} << "" << false << QList<int>{0, 7, 8};
    QTest::newRow("mouse") << QList<int>{3, 4, 5, 6} << "" << false << QList<int>{18, 19, 20, 21};
    QTest::newRow("view") << QList<int>{7, 8, 9, 52, 53, 58, 21} << "" << false << QList<int>{12, 13};
    QTest::newRow("node") << QList<int>{13, 14, 15} << "" << false << QList<int>{10, 14, 31};
    QTest::newRow("loading") << QList<int>{11, 12} << "" << false << QList<int>{1, 2, 3, 11};
    QTest::newRow("states") << QList<int>{16, 17, 20, 54} << "" << false << QList<int>{11, 15, 16, 17};
    QTest::newRow("page facts") << QList<int>{19, 23, 27, 59} << "" << false << QList<int>{11};
    QTest::newRow("cloner") << QList<int>{31, 34, 47} << "" << false << QList<int>{28};
    QTest::newRow("hotspots and vr") << QList<int>{38, 35, 37} << "" << false << QList<int>{11, 30, 32, 34};
    QTest::newRow("gyro, language, sounds")
        << QList<int>{25, 26, 44, 49} << "" << false << QList<int>{11, 26, 27, 35, 36};
    QTest::newRow("placeholder") << QList<int>{30} << "" << false << QList<int>{10, 11, 33};
    QTest::newRow("points of interest") << QList<int>{50} << "" << false << QList<int>{10, 11};
    // Trigger 60 lies beyond the last known one and contributes nothing, rather than a catch-all
    // event.
    QTest::newRow("unknown trigger") << QList<int>{60} << "" << false << QList<int>{};
    // A variable condition gives 10 and 11 plus the id under which its variable is observed, here
    // 102.
    QTest::newRow("observed variable") << QList<int>{18} << "count" << false << QList<int>{10, 11, 102};
    // The name is listed under both 104 and 105, but only 104 is collected.
    QTest::newRow("variable seen under two ids: the smallest")
        << QList<int>{18} << "twice" << false << QList<int>{10, 11, 104};
    // A name that isn't in the table gives 0 in place of an observed id. Event 0 also turns up in
    // the width row, so it doesn't by itself point to an unknown variable.
    QTest::newRow("unobserved variable") << QList<int>{18} << "other" << false << QList<int>{0, 10, 11};
    // For an element's block, a variable that the skin declares as a hotspot property adds event
    // 33 to its own id 103. The next row expects no 33, because there the block drives a variable.
    QTest::newRow("hotspot property") << QList<int>{18} << "hs" << false << QList<int>{10, 11, 33, 103};
    QTest::newRow("hotspot property of a variable's block")
        << QList<int>{18} << "hs" << true << QList<int>{10, 11, 103};
}

void tst_SkinLogic::collectTriggers()
{
    QFETCH(QList<int>, triggers);
    QFETCH(QString, variable);
    QFETCH(bool, variableBlock);
    QFETCH(QList<int>, events);

    auto skin = Skin::create();
    auto *hotspotProperty = new SkinVariable;
    hotspotProperty->name = QStringLiteral("hs");
    hotspotProperty->propertyType = SkinVariablePropertyHotspot;
    // It stands first in the list and isn't a hotspot property. A lookup that ignored case would
    // stop at it, and event 33 would be missing from the "hotspot property" row.
    auto *Hs = new SkinVariable; // differs in case only: never found for "hs"
    Hs->name = QStringLiteral("Hs");
    skin->variables << Hs << hotspotProperty;

    auto element = placed<SkinElementText>(skin);
    // Declared before the block, which keeps a pointer to it, and therefore destroyed after it.
    SkinVariable driven;
    SkinElementLogicBlock block = variableBlock ? SkinElementLogicBlock(&driven) : SkinElementLogicBlock(element, 4);
    auto expression = SkinElementLogicExpressionSPtr::create(&block, block.logicProperty);
    // The same variable name goes to all conditions of a row, but only trigger 18 makes use of it.
    for (int trigger : triggers)
        expression->addCondition(condition(trigger, variable));
    block.addExpression(expression);

    const QMap<int, QString> observed{{102, QStringLiteral("count")},
                                      {103, QStringLiteral("hs")},
                                      {104, QStringLiteral("twice")},
                                      {105, QStringLiteral("twice")}};
    // Sorted so that the comparison doesn't depend on the order in which the events were
    // collected.
    QList<int> collected = block.collectTriggers(observed).values();
    std::sort(collected.begin(), collected.end());
    QCOMPARE(collected, events);
}

// A row names one change, made to a copy of a block, and says whether the two blocks then count as
// different.
void tst_SkinLogic::differsFrom_data()
{
    QTest::addColumn<std::function<void(SkinElementLogicBlock &)>>("change");
    QTest::addColumn<bool>("differs");

    using Change = std::function<void(SkinElementLogicBlock &)>;
    QTest::newRow("unchanged") << Change([](SkinElementLogicBlock &) {}) << false;
    // The placeholder name is left out of the comparison, so blocks that differ in nothing else
    // count as equal. The variable name in the next row does count.
    QTest::newRow("placeholder name only") << Change([](SkinElementLogicBlock &b) {
        b.expressions.first()->conditions.first()->placeholderName = QStringLiteral("other");
    }) << false;
    QTest::newRow("variable name") << Change([](SkinElementLogicBlock &b) {
        b.expressions.first()->conditions.first()->variableName = QStringLiteral("other");
    }) << true;
    QTest::newRow("compare value") << Change([](SkinElementLogicBlock &b) {
        b.expressions.first()->conditions.first()->compareValue = QStringLiteral("1");
    }) << true;
    QTest::newRow("new value") << Change([](SkinElementLogicBlock &b) {
        b.expressions.first()->newValue = QStringLiteral("x");
    }) << true;
    // The added condition has the default values. The different number of conditions is enough,
    // without any of the shared ones having changed.
    QTest::newRow("one condition more") << Change([](SkinElementLogicBlock &b) {
        b.expressions.first()->addCondition(condition(0));
    }) << true;
    QTest::newRow("one expression fewer") << Change([](SkinElementLogicBlock &b) { b.expressions.clear(); }) << true;
    QTest::newRow("delay") << Change([](SkinElementLogicBlock &b) { b.transitionDelay = 1; }) << true;
    QTest::newRow("additive") << Change([](SkinElementLogicBlock &b) { b.additiveMode = true; }) << true;
}

// The copy is deep, so the change touches only other. The question is asked both ways because the
// lists may differ in length: a check that walked just its own expressions would miss the extra
// one when asked from the shorter side.
void tst_SkinLogic::differsFrom()
{
    QFETCH(std::function<void(SkinElementLogicBlock &)>, change);
    QFETCH(bool, differs);

    auto skin = Skin::create();
    auto element = placed<SkinElementText>(skin);
    SkinElementLogicBlock block(element, SkinLogicAlpha);
    auto expression = SkinElementLogicExpressionSPtr::create(&block, SkinLogicAlpha);
    // Names both a variable and a placeholder, so that the rows changing them replace a real name
    // with another one.
    expression->addCondition(condition(18, QStringLiteral("v"), QStringLiteral("p")));
    block.addExpression(expression);
    SkinElementLogicBlock other(block);
    change(other);
    QCOMPARE(block.differsFrom(other), differs);
    QCOMPARE(other.differsFrom(block), differs);
}

// Expects what a variable holds after reading, for missing, unknown and complete keys.
void tst_SkinLogic::variableFile_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("initValue");
    QTest::addColumn<int>("propertyType");
    QTest::addColumn<bool>("expose");
    QTest::addColumn<bool>("hasBlock");

    QTest::newRow("no keys") << "<variable/>"
                             << "" << 1 << "" << 3 << false << false;
    // An unknown property type isn't treated like a missing one: node reads as 0, while the row
    // without the key expects 3.
    QTest::newRow("unlisted property type")
        << "<variable><name>a</name><type>boolean</type><propertytype>node</propertytype></variable>"
        << "a" << 2 << "" << 0 << false << false;
    QTest::newRow("everything")
        << "<variable><name>hs</name><type>text</type><initvalue>x</initvalue><description>d</description>"
           "<propertytype>hotspot</propertytype><expose>1</expose>"
           "<logicblock><expression><newvalue>y</newvalue></expression></logicblock></variable>"
        << "hs" << 0 << "x" << 1 << true << true;
}

void tst_SkinLogic::variableFile()
{
    QFETCH(QString, xml);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(QString, initValue);
    QFETCH(int, propertyType);
    QFETCH(bool, expose);
    QFETCH(bool, hasBlock);

    const Xml parsed(xml);
    HlxConfigSkinVariable node(parsed.node());
    SkinVariable variable;
    // A new variable starts with "0", but reading replaces that even if the file has no initvalue.
    // The "no keys" row therefore expects an empty string.
    QCOMPARE(variable.initValue, QStringLiteral("0"));
    variable.readConfig(&node);
    QCOMPARE(variable.name, name);
    QCOMPARE(variable.type, type);
    QCOMPARE(variable.initValue, initValue);
    QCOMPARE(variable.propertyType, propertyType);
    QCOMPARE(variable.expose, expose);
    QCOMPARE(bool(variable.logicBlock), hasBlock);
    // Only the "everything" row has a block, so the fixed texts "d" and "y" below belong to that
    // row. Another row with a block would have to use the same ones.
    if (hasBlock) {
        QCOMPARE(variable.description(), QStringLiteral("d"));
        QCOMPARE(variable.logicBlock->logicProperty, int(SkinLogicVariable));
        // The block points back to its variable and has no element. That makes variable() and
        // element() the way to tell the two kinds of block apart.
        QCOMPARE(variable.logicBlock->variable(), &variable);
        QVERIFY(!variable.logicBlock->element());
        QCOMPARE(variable.logicBlock->expressions.first()->newValue, QStringLiteral("y"));
    }
}

// Writes into the very node the variable was read from, as happens when an existing document is
// updated. Such a write must neither double the block nor leave an old one behind.
void tst_SkinLogic::variableWithoutBlockRemovesIt()
{
    const Xml parsed(QStringLiteral("<variable><name>v</name><logicblock><expression/></logicblock></variable>"));
    HlxConfigSkinVariable node(parsed.node());
    SkinVariable variable;
    variable.readConfig(&node);
    QVERIFY(variable.logicBlock);
    variable.writeConfig(&node);
    // The wrapper and parsed refer to the same DOM, so what was written through the one is visible
    // through the other.
    QCOMPARE(parsed.node().elementsByTagName(QStringLiteral("logicblock")).size(), 1); // written into the one there

    // Without its block the variable has nothing to write there, so the writer has to remove the
    // old node itself. Otherwise the block would return at the next load.
    variable.logicBlock.reset();
    variable.writeConfig(&node);
    QVERIFY(parsed.node().firstChildElement(QStringLiteral("logicblock")).isNull());
}

// Takes two variables through a real file: one nearly all defaults, one with type, property type,
// expose flag and logic block set.
void tst_SkinLogic::variablesSurviveSaveAndLoad()
{
    // Removes the directory and the saved file when the test ends, also when a check returns
    // early.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vars.wzsk"));
    {
        // The first skin lives only in this inner scope. It is gone before the second one loads,
        // so what the checks below find can only have come from the file.
        auto skin = Skin::create();
        auto *count = new SkinVariable;
        count->name = QStringLiteral("count");
        count->initValue = QStringLiteral("3");
        count->setDescription(QStringLiteral("How many"));
        auto *flag = new SkinVariable;
        flag->name = QStringLiteral("Flag");
        flag->type = SkinVariableBoolean;
        flag->propertyType = SkinVariablePropertyUserData;
        flag->expose = true;
        flag->logicBlock = SkinElementLogicBlockSPtr::create(flag);
        flag->logicBlock->transitionTime = 20;
        // No value is set here: the expression takes its starting value from the variable's
        // initial value, which is still "0". The check after loading depends on that.
        auto expression = SkinElementLogicExpressionSPtr::create(flag->logicBlock.data(), SkinLogicVariable);
        expression->addCondition(condition(18, QStringLiteral("count")));
        flag->logicBlock->addExpression(expression);
        skin->variables << count << flag;
        // Both save and load report success as 0.
        QCOMPARE(skin->save(path, true), 0);
    }
    auto skin = Skin::create();
    QCOMPARE(skin->load(path, false), 0);
    QCOMPARE(skin->variables.size(), 2);
    const SkinVariable *count = skin->variable(QStringLiteral("count"));
    QVERIFY(count);
    QCOMPARE(count->initValue, QStringLiteral("3"));
    QCOMPARE(count->description(), QStringLiteral("How many"));
    // Neither the type nor the property type was set on this variable, so these checks cover the
    // defaults on their way through the file.
    QCOMPARE(count->type, int(SkinVariableNumber));
    QCOMPARE(count->propertyType, int(SkinVariablePropertyNone));
    QVERIFY(!count->logicBlock);
    QVERIFY(!skin->variable(QStringLiteral("flag"))); // names are case-sensitive
    const SkinVariable *flag = skin->variable(QStringLiteral("Flag"));
    QVERIFY(flag);
    QCOMPARE(flag->type, int(SkinVariableBoolean));
    QCOMPARE(flag->propertyType, int(SkinVariablePropertyUserData));
    QVERIFY(flag->expose);
    QVERIFY(flag->logicBlock);
    QCOMPARE(flag->logicBlock->variable(), flag);
    QCOMPARE(flag->logicBlock->transitionTime, 20);
    // The new value of the expression started as the initial value and was written.
    QCOMPARE(flag->logicBlock->expressions.first()->newValue, QStringLiteral("0"));
    QCOMPARE(flag->logicBlock->expressions.first()->conditions.first()->variableName, QStringLiteral("count"));

    // Clearing empties the list of variables, so the pointers count and flag must not be used
    // after this line.
    skin->clear();
    QVERIFY(skin->variables.isEmpty());
}

// A row of text is cut at the vertical bars into a first field, a second field and the remainder.
void tst_SkinLogic::clonerRowFields_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("rest");

    QTest::newRow("three fields") << "a|b|c"
                                  << "a"
                                  << "b"
                                  << "c";
    // Without a bar the second field is not empty but repeats the whole row, while the remainder
    // is empty.
    QTest::newRow("no separator") << "a"
                                  << "a"
                                  << "a"
                                  << "";
    QTest::newRow("two fields") << "a|b"
                                << "a"
                                << "b"
                                << "";
    // The remainder starts after the second bar and keeps the bars that follow, so a|b|c|d leaves
    // c|d.
    QTest::newRow("four fields") << "a|b|c|d"
                                 << "a"
                                 << "b"
                                 << "c|d";
    // Two bars enclose three empty fields. The second one is empty here, since the fallback to the
    // whole row applies only when there is no bar.
    QTest::newRow("empty fields") << "||"
                                  << ""
                                  << ""
                                  << "";
}

void tst_SkinLogic::clonerRowFields()
{
    QFETCH(QString, row);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, rest);
    QCOMPARE(pipeFieldFirst(row), first);
    QCOMPARE(pipeFieldSecond(row), second);
    QCOMPARE(pipeFieldRest(row), rest);
}

// Provides a main function with a core application and no GUI one, so the tests run without a
// display. The moc output is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_SkinLogic)
#include "tst_skinlogic.moc"
