// Conditions, modifiers, visibility code, the small generator helpers, and what a received skin
// cannot slip into the output: numbers script cannot read, pictures from the disk in its SVGs.

#include "skinscripttestutil.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/wzskinimage.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/skinelementmodifier.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace SkinScriptTest;

// Builds small skins in memory, runs the script generator on them and compares the emitted
// JavaScript with exact expected text. Table tests pair a _data slot, which fills rows, with the
// slot of the same name, which Qt Test runs once per row. Where the output is a whole statement or
// can be wrapped into one, it also goes to nodeCheck, whose empty result counts as success, so a
// changed expectation has to remain valid script. The condition tests share the skin made in
// initTestCase, while other tests that need a skin build their own. The last tests feed in
// complete XML and SVG documents and look at the finished script or at rendered pixels.
class tst_SkinScriptLogic : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void condition_data();
    void condition();
    void conditionChain();
    void modifiers();
    void visibility();
    void hotspotProxy_data();
    void hotspotProxy();
    void colours();
    void gunzip();
    void nonFiniteNumbers_data();
    void nonFiniteNumbers();
    void svgPictures_data();
    void svgPictures();
    void scriptLines_data();
    void scriptLines();

private:
    // Filled once by initTestCase. The condition rows refer to its variables by name, so renaming
    // one here changes what the generator emits for them.
    SkinSPtr m_skin;
};

// Second argument expected in getVariableValue calls for a placeholder such as $(*limit) and for a
// variable the skin doesn't have. It takes the element's own hotspot first, then the player's
// current one, then an empty id.
static const QString hotspotId =
    QStringLiteral("me.hotspot ? me.hotspot.id : (player.hotspot ? player.hotspot.id : '')");

void tst_SkinScriptLogic::initTestCase()
{
    // Qt Test calls initTestCase before the other slots, so the vocabulary is filled before a skin
    // is created or XML is read.
    fillSkinVocabulary();
    m_skin = Skin::create();
    addVariable(m_skin, QStringLiteral("count"), SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("limit"), SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("flag"), SkinVariableBoolean, SkinVariablePropertyNone);
    // The user data property matters here: the expected code reads this variable from the current
    // node through getNodeUserdataPropValue instead of getVariableValue.
    addVariable(m_skin, QStringLiteral("shop"), SkinVariableText, SkinVariablePropertyUserData);
    addVariable(m_skin, QStringLiteral("picked"), SkinVariableHotspot, SkinVariablePropertyNone);
    // condition() and conditionChain() fetch this element with children.first(), so it has to stay
    // the first child of the root. Its id is also the key expected in the mouse over row.
    addElement(m_skin->root(), 9, QStringLiteral("box"));
}

// The rows fix the comparison numbers: 0 is ==, 1 is !=, 2 is >, 3 is >=, 4 is <, 5 is <=, 6 is
// contains, 8 is ends with, 9 is starts with and 10 is a regular expression. Trigger 18 reads the
// variable in the name column, and trigger 30 the placeholder there.
void tst_SkinScriptLogic::condition_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<int>("trigger");
    QTest::addColumn<int>("comparison");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name"); // variable or placeholder name
    QTest::addColumn<int>("joiner");   // -1 last, else the operator
    QTest::addColumn<QString>("expected");

    // Qt Test checks the type of each streamed value against its column, so the enum value is
    // turned into an int first.
    const int skin = ScopeSkin;
    // Joiner 0 leaves a trailing " && " and joiner 1 a trailing " || ", because the text is meant
    // to be followed by another condition.
    QTest::newRow("pan greater, and") << skin << 7 << 2 << "90"
                                      << "" << 0 << "((player.getPanN() > 90)) && ";
    QTest::newRow("pan lower, or") << skin << 7 << 4 << "90"
                                   << "" << 1 << "((player.getPanN() < 90)) || ";
    QTest::newRow("node id equal") << skin << 29 << 0 << "node1"
                                   << "" << -1 << "((player.getCurrentNode() == \"node1\"))";
    // The pattern becomes a quoted string inside new RegExp, and the trigger's value becomes the
    // argument of test().
    QTest::newRow("node id pattern") << skin << 29 << 10 << "^n"
                                     << "" << -1 << "(((new RegExp(\"^n\")).test(player.getCurrentNode())))";
    QTest::newRow("tags contain") << skin << 14 << 6 << "red"
                                  << "" << -1 << "((me.wzUserdata.tags.indexOf(\"red\") != -1))";
    // On tags, a comparison other than contains yields the negated test: equality with "red" holds
    // when indexOf gives -1, that is, when the tag is absent.
    QTest::newRow("tags other comparison") << skin << 14 << 0 << "red"
                                           << "" << -1 << "((me.wzUserdata.tags.indexOf(\"red\") == -1))";
    // A placeholder as the compare value turns into a call and stays unquoted. In quotes, the pan
    // would be compared with the text of the call.
    QTest::newRow("placeholder compare value")
        << skin << 7 << 2 << "$(*limit)"
        << "" << -1
        << QStringLiteral("((player.getPanN() > player.getVariableValue('limit', ") + hotspotId + QStringLiteral(")))");
    // The javascript: prefix is dropped and the rest is copied as an expression, without quotes.
    QTest::newRow("script compare value") << skin << 7 << 0 << "javascript:player.getTilt()"
                                          << "" << -1 << "((player.getPanN() == player.getTilt()))";
    QTest::newRow("mouse over, boolean") << skin << 3 << 0 << "true"
                                         << "" << -1 << "((me.elementMouseOver['box'] == true))";
    QTest::newRow("text variable of nodes")
        << skin << 18 << 0 << "yes"
        << "shop" << -1 << "((player.getNodeUserdataPropValue(me.wzUserdata.nodeid, 'shop') == \"yes\"))";
    // A number variable gets its compare value wrapped in Number("5"), unlike a number trigger,
    // where the value is written bare.
    QTest::newRow("number variable") << skin << 18 << 3 << "5"
                                     << "count" << -1 << "((player.getVariableValue('count') >= Number(\"5\")))";
    QTest::newRow("boolean variable") << skin << 18 << 1 << "true"
                                      << "flag" << -1 << "((player.getVariableValue('flag') != true))";
    // A name the skin doesn't know still gives a complete comparison: the variable is asked for at
    // run time, and the empty value is written as '' so that the right side of == isn't blank.
    QTest::newRow("no such variable, empty value")
        << skin << 18 << 0 << ""
        << "gone" << -1
        << QStringLiteral("((player.getVariableValue('gone', ") + hotspotId + QStringLiteral(") == ''))");
    // toFixed returns text, but the unquoted 10 makes JavaScript compare numbers: "9.5" > 10 is
    // false, while "9.5" > "10" would compare characters and be true.
    QTest::newRow("numeric placeholder in a template")
        << int(ScopeHotspotTemplate) << 30 << 2 << "10"
        << "$(hDm)" << -1 << "(((Number(me.hotspot.distance)).toFixed(1) > 10))";
    QTest::newRow("text placeholder") << skin << 30 << 9 << "1"
                                      << "$(ap)" << -1 << "(((player.getPanN().toFixed(1)).startsWith(\"1\")))";
    // Forms that would not compile as the plain rules have them.
    QTest::newRow("ordering on a text trigger") << skin << 23 << 2 << "m"
                                                << "" << -1 << "((window.location.hostname > \"m\"))";
    // Both sides are strings, so <= orders them alphabetically. A bare b would be read as an
    // identifier.
    QTest::newRow("ordering on a text variable")
        << skin << 18 << 5 << "b"
        << "shop" << -1 << "((player.getNodeUserdataPropValue(me.wzUserdata.nodeid, 'shop') <= \"b\"))";
    // Numbers have no indexOf in JavaScript, so the trigger is wrapped in String() and the value
    // is quoted. A pan of 10 becomes "10", which contains "1".
    QTest::newRow("word comparison on a number trigger")
        << skin << 7 << 6 << "1"
        << "" << -1 << "(((String(player.getPanN())).indexOf(\"1\") != -1))";
    QTest::newRow("word comparison on a number variable")
        << skin << 18 << 8 << "0"
        << "count" << -1 << "(((String(player.getVariableValue('count'))).endsWith(\"0\")))";
    // A hotspot variable holds an id, so the value is quoted like text and no Number() is put
    // around it.
    QTest::newRow("hotspot variable compares as text")
        << skin << 18 << 0 << "hs1"
        << "picked" << -1 << "((player.getVariableValue('picked') == \"hs1\"))";
    // The value can't be written as a bare number, so it becomes a string literal. Its apostrophe
    // is escaped on the way, which is harmless between double quotes.
    QTest::newRow("text where a number belongs is quoted") << skin << 27 << 0 << "it's"
                                                           << "" << -1 << "((player.getOS() == \"it\\'s\"))";
    QTest::newRow("unknown comparison tests equality") << skin << 7 << 99 << "1"
                                                       << "" << -1 << "((player.getPanN() == 1))";
    // An unknown trigger is written as undefined, which keeps the expression valid. undefined == 1
    // is false, so the condition doesn't hold.
    QTest::newRow("unknown trigger") << skin << 99 << 0 << "1"
                                     << "" << -1 << "((undefined == 1))";
}

// Builds one condition from the row, compares the expression generated for it, then checks that
// the expression parses inside a function.
void tst_SkinScriptLogic::condition()
{
    QFETCH(int, scope);
    QFETCH(int, trigger);
    QFETCH(int, comparison);
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(int, joiner);

    JavaScriptSkin driver(m_skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    // The scope has to be set before the expression is generated. The hotspot template row relies
    // on it for its me.hotspot access.
    generator.scopeKind = scope;
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = trigger;
    condition->logicComparison = comparison;
    condition->compareValue = value;
    condition->variableName = name;
    // The single name column fills both fields, and the trigger decides which one is read, so rows
    // need no separate placeholder column.
    condition->placeholderName = name;
    // A joiner of -1 means last in the chain. The operator field then gets 0, which must not show
    // up in the text because the last flag is passed as true below.
    condition->logicOperator = joiner < 0 ? 0 : joiner;
    // The element is taken from the driver's skin and not from m_skin, since the generator works
    // on a copy. The driver holds that skin through a weak reference, hence toStrongRef.
    const SkinElementSPtr box = driver.skin.toStrongRef()->root()->children.first();
    const QString text = generator.conditionExpression(condition, box, joiner < 0);
    QTEST(text, "expected");
    // A row with a joiner ends in an operator, so "true" is appended as the missing right operand:
    // "((player.getPanN() > 90)) && " becomes a complete return statement.
    const QString error = nodeCheck(QStringLiteral("function f(me, player) { return ") + text
                                    + QLatin1String(joiner < 0 ? "" : "true") + QStringLiteral("; }\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SkinScriptLogic::conditionChain()
{
    JavaScriptSkin driver(m_skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    const SkinElementSPtr box = driver.skin.toStrongRef()->root()->children.first();
    auto expression = SkinElementLogicExpressionSPtr::create();
    // The operator belongs to the condition before it: 1 gives || after the first, 0 gives &&
    // after the second, and the 1 on the third is dropped because nothing follows.
    for (int op : {1, 0, 1}) {
        auto condition = SkinElementLogicConditionSPtr::create();
        // The comparison is left at its default, which the expected lines show to be ==.
        condition->logicTrigger = 7;
        condition->compareValue = QStringLiteral("10");
        condition->logicOperator = op;
        expression->conditions << condition;
    }
    QStringList lines;
    // The last argument chooses between "if (" and "else if (". The lines end at the closing
    // parenthesis, so the caller has to add the body.
    generator.conditionChainCode(lines, expression, box, false);
    QCOMPARE(lines, (QStringList{QStringLiteral("if ("), QStringLiteral("\t((player.getPanN() == 10)) || "),
                                 QStringLiteral("\t((player.getPanN() == 10)) && "),
                                 QStringLiteral("\t((player.getPanN() == 10))"), QStringLiteral(")")}));

    // No conditions: always true, and still an if statement.
    lines.clear();
    generator.conditionChainCode(lines, SkinElementLogicExpressionSPtr::create(), box, true);
    QCOMPARE(lines, (QStringList{QStringLiteral("else if ("), QStringLiteral("\ttrue"), QStringLiteral(")")}));
    // An else if can't stand alone, so an empty if goes in front and an empty body behind before
    // the check.
    const QString error =
        nodeCheck(QStringLiteral("if (false) {}\n") + lines.join(QLatin1Char('\n')) + QStringLiteral(" {}\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SkinScriptLogic::modifiers()
{
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr needle = addElement(skin->root(), 3, QStringLiteral("needle"));
    // The generator works on a copy of its own; the element here gets its script name as a loaded
    // or saved skin's elements have it.
    skin->assignScriptIds();
    // Appends to the original element. modifierCode is handed that same element, so modifiers
    // added after the generator was created are still seen.
    const auto add = [&needle](int type, int source, float factor, float offset) {
        auto modifier = SkinElementModifierSPtr::create(needle);
        modifier->type = type;
        modifier->source = source;
        modifier->factor = factor;
        modifier->offset = offset;
        needle->modifiers << modifier;
    };
    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    add(0, 1, 1, 0); // no type: skipped
    generator.modifierCode(needle);
    // A list holding nothing but typeless modifiers adds no event code at all, not even the
    // opening and closing lines of the transform.
    QVERIFY(generator.playerEventCode.isEmpty());

    // Type 1 with source 1 is expected as a rotation by the pan, with its sign turned by the -1.0
    // factor.
    add(1, 1, 1, 0);
    // The factor is a float, whose nearest value to 0.1 is about 0.1000000015. The expected text
    // shows that it must still be written as 0.1.
    add(5, 9, 0.1f, -10);
    generator.modifierCode(needle);
    // The transform is collected in hs and assigned once at the end, since separate assignments
    // would overwrite each other. The element's own wzParameter comes first, then the modifiers in
    // list order, and the spaces keep the functions apart. The skipped modifier is still in the
    // list and leaves no trace.
    QCOMPARE(
        generator.playerEventCode.value(QStringLiteral("_timer")),
        (QStringList{QStringLiteral("var hs='';"), QStringLiteral("if (me._needle.wzParameter) {"),
                     QStringLiteral("\ths+=parameterToTransform(me._needle.wzParameter) + ' ';"), QStringLiteral("}"),
                     QStringLiteral("hs+='rotate(' + (-1.0*(1 * player.getPanN() + 0)) + 'deg) ';"),
                     QStringLiteral("hs+='translate(' + (0.1 * player.mouse.x + -10) + 'px,0px) ';"),
                     QStringLiteral("me._needle.style.transform=hs;")}));
}

void tst_SkinScriptLogic::visibility()
{
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr video = addElement(skin->root(), 18, QStringLiteral("clip"));
    const SkinElementSPtr external = addElement(skin->root(), 15, QStringLiteral("picture"));
    const SkinElementSPtr image = addElement(skin->root(), 3, QStringLiteral("image"));
    // The expected code addresses elements by script name, as in me._clip, so the names are set by
    // hand here. The image gets none because no code is expected for it.
    video->setJsId(QStringLiteral("clip"));
    external->setJsId(QStringLiteral("picture"));
    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);

    // With opacity 0 the video is hidden and its media emptied as well. An empty last argument
    // means the element is addressed by its own script name.
    QCOMPARE(generator.opacityVisibilityCode(video, 0, QString()),
             (QStringList{QStringLiteral("me._clip.style.opacity='0';"),
                          QStringLiteral("me._clip.style.visibility='hidden';"),
                          QStringLiteral("me._clip.wzInitMedia('');")}));
    // Above 0, visibility follows wzVisible, so an element hidden for another reason doesn't
    // reappear. The video is started only when it isn't loaded yet. "el" replaces me._clip
    // throughout.
    QCOMPARE(generator.opacityVisibilityCode(video, 0.5, QStringLiteral("el")),
             (QStringList{QStringLiteral("el.style.opacity='0.5';"),
                          QStringLiteral("el.style.visibility=el.wzVisible?'inherit':'hidden';"),
                          QStringLiteral("if (el.wzVideoNotLoaded) {"),
                          QStringLiteral("\tel.wzInitMedia(el.wzVideoSource);"), QStringLiteral("}")}));
    // Run before unloadOnHide is switched off below: hiding clears the source and showing sets it
    // again from wzText.
    QCOMPARE(
        generator.mediaVisibilityCode(external, true, true, QString()),
        (QStringList{QStringLiteral("if (me._picture.wzVisible) {"),
                     QStringLiteral("\tme._picture.wzSubElement.src=me._picture.wzText;"), QStringLiteral("} else {"),
                     QStringLiteral("\tme._picture.wzSubElement.src='';"), QStringLiteral("}")}));
    // An image has no media to load or unload, so it gets no code.
    QVERIFY(generator.mediaVisibilityCode(image, true, false, QString()).isEmpty());
    // The cast depends on addElement having made an external element for type 15. From here on,
    // hiding must keep the content loaded.
    static_cast<SkinElementExternal *>(external.data())->unloadOnHide = false;
    QVERIFY(generator.mediaVisibilityCode(external, true, false, QString()).isEmpty());
    QVERIFY(generator.mediaVisibilityCode(external, false, false, QString()).isEmpty());
    // With the third argument true, the test of wzVisible is written even though neither branch
    // has work to do. Empty branches are valid script.
    QCOMPARE(
        generator.mediaVisibilityCode(external, false, true, QString()),
        (QStringList{QStringLiteral("if (me._picture.wzVisible) {"), QStringLiteral("} else {"), QStringLiteral("}")}));
}

// The first character picks the test: * matches without a condition, { compares the whole text
// with event.url, # starts a regular expression on event.id, and other text is compared with
// event.id.
void tst_SkinScriptLogic::hotspotProxy_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("every hotspot") << "*" << QStringList{QStringLiteral("go();")};
    QTest::newRow("node link") << "{node2}"
                               << QStringList{QStringLiteral("if (event.url=='{node2}') {"), QStringLiteral("\tgo();"),
                                              QStringLiteral("}")};
    // The # is a marker and is cut off before the pattern is written.
    QTest::newRow("pattern") << "#^info"
                             << QStringList{QStringLiteral("var pat=new RegExp('^info', '');"),
                                            QStringLiteral("if (pat.test(event.id)) {"), QStringLiteral("\tgo();"),
                                            QStringLiteral("}")};
    QTest::newRow("id") << "info1"
                        << QStringList{QStringLiteral("if (event.id=='info1') {"), QStringLiteral("\tgo();"),
                                       QStringLiteral("}")};
    QTest::newRow("quote in an id") << "it's"
                                    << QStringList{QStringLiteral("if (event.id=='it\\'s') {"),
                                                   QStringLiteral("\tgo();"), QStringLiteral("}")};
    // The pattern ^a\d' has to survive a JavaScript string literal, so both the backslash and the
    // quote are escaped. Undoubled, \d would be read as a plain d and the expression would match
    // something else.
    QTest::newRow("quote and backslash in a pattern")
        << "#^a\\d'"
        << QStringList{QStringLiteral("var pat=new RegExp('^a\\\\d\\'', '');"),
                       QStringLiteral("if (pat.test(event.id)) {"), QStringLiteral("\tgo();"), QStringLiteral("}")};
}

void tst_SkinScriptLogic::hotspotProxy()
{
    QFETCH(QString, pattern);
    const QStringList lines = hotspotProxyMatchCode(pattern, QStringLiteral("go();"));
    QTEST(lines, "lines");
    // event and go are parameters of the wrapper, so the lines form the body of a complete
    // function.
    const QString error = nodeCheck(QStringLiteral("function f(event, go) {\n") + lines.join(QLatin1Char('\n'))
                                    + QStringLiteral("\n}\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void tst_SkinScriptLogic::colours()
{
    QCOMPARE(rgbaColorString(QColor(255, 0, 0)), QStringLiteral("rgba(255,0,0,1)"));
    QCOMPARE(rgbaColorString(QColor(0, 0, 0, 0)), QStringLiteral("rgba(0,0,0,0)"));
    // Alpha is written as a fraction: 128 / 255 is 0.501961 to six digits.
    QCOMPARE(rgbaColorString(QColor(1, 2, 3, 128)), QStringLiteral("rgba(1,2,3,0.501961)"));
    // Three parts mean an opaque colour. A fourth part sets alpha, so 10/20/30/0 is fully
    // transparent.
    QCOMPARE(colorFromSlashText(QStringLiteral("10/20/30")), QColor(10, 20, 30, 255));
    QCOMPARE(colorFromSlashText(QStringLiteral("10/20/30/0")), QColor(10, 20, 30, 0));
    // An empty part counts as 0 and doesn't shift the parts after it.
    QCOMPARE(colorFromSlashText(QStringLiteral("10//30")), QColor(10, 0, 30));
    // Has to come before the call that logs the message. Qt Test also fails the test if the
    // message doesn't appear.
    QTest::ignoreMessage(QtDebugMsg, "10/20 is not a color value!");
    QVERIFY(!colorFromSlashText(QStringLiteral("10/20")).isValid());
}

void tst_SkinScriptLogic::scriptLines_data()
{
    QTest::addColumn<QString>("block");
    QTest::addColumn<QStringList>("lines");

    // The 8 spaces shared by the outer lines and the closing line come off, and the 4 left before
    // b; become one tab. The empty first line and the closing line yield no entry.
    QTest::newRow("margin and nesting") << "\n        a {\n            b;\n        }\n        "
                                        << QStringList{QStringLiteral("a {"), QStringLiteral("\tb;"),
                                                       QStringLiteral("}")};
    QTest::newRow("blank line kept") << "\n    a\n\n    b\n    "
                                     << QStringList{QStringLiteral("a"), QStringLiteral(""), QStringLiteral("b")};
    // There is no margin here, so 6 spaces become one tab and the remaining 2 are kept.
    QTest::newRow("spaces short of a tab stay") << "\nx\n      y\n"
                                                << QStringList{QStringLiteral("x"), QStringLiteral("\t  y")};
    // x is indented by 2 while the closing line has 4. Just the spaces that exist are removed, and
    // no text is cut off.
    QTest::newRow("less than the margin") << "\n  x\n    " << QStringList{QStringLiteral("x")};
    QTest::newRow("no line") << "" << QStringList{};
}

// Fixed script blocks are written as raw strings in the generator's sources.
void tst_SkinScriptLogic::scriptLines()
{
    QFETCH(QString, block);
    QFETCH(QStringList, lines);
    // The :: is needed because the slot of the same name hides the free function inside this
    // class.
    QCOMPARE(::scriptLines(block), lines);
}

void tst_SkinScriptLogic::gunzip()
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"/>";
    const QByteArray packed = gzipped(svg, true);
    QString error;
    QCOMPARE(gunzipBytes(packed, &error), svg);
    QVERIFY(error.isEmpty());
    QCOMPARE(gunzipBytes(svg), svg); // not compressed: unchanged

    QByteArray corrupt = packed;
    // Flipping bits with a non-zero mask always changes a byte, so these two neighbours are sure
    // to differ from the original data.
    corrupt[corrupt.size() / 2] = char(corrupt.at(corrupt.size() / 2) ^ 0x5a);
    corrupt[corrupt.size() / 2 + 1] = char(corrupt.at(corrupt.size() / 2 + 1) ^ 0xa5);
    QVERIFY(gunzipBytes(corrupt, &error).isEmpty());
    QVERIFY(!error.isEmpty());
    // Cleared so that the next check can't pass on the message left by the previous failure.
    error.clear();
    // A gzip stream ends with 8 bytes of checksum and length, so cutting 12 also removes the end
    // of the compressed data.
    QVERIFY(gunzipBytes(packed.left(packed.size() - 12), &error).isEmpty());
    QVERIFY(!error.isEmpty());

    // A small input that claims to unpack to more than the cap is refused, not allocated.
    const QByteArray bomb = gzipped(QByteArray(MaxSkinPictureBytes + 1, 'a'));
    error.clear();
    QVERIFY(gunzipBytes(bomb, &error).isEmpty());
    // Checks the reason as well, since damaged data would also give an empty result with an error.
    QVERIFY(error.contains(QLatin1String("too large")));
}

void tst_SkinScriptLogic::nonFiniteNumbers_data()
{
    QTest::addColumn<QString>("value");
    // 12.5 is the ordinary case. 1e39 fits a double but exceeds the largest float, about 3.4e38,
    // so it turns infinite when narrowed, and 1e400 exceeds even a double.
    for (const char *value : {"12.5", "nan", "inf", "-inf", "1e39", "-1e39", "1e400"})
        QTest::newRow(value) << value;
}

void tst_SkinScriptLogic::nonFiniteNumbers()
{
    QFETCH(QString, value);
    // Position, size, angle, scale and opacity of a received skin, and of its action and modifier.
    const QByteArray xml =
        QStringLiteral(
            "<skin><elements><element><type>container</type><id>box</id><x>%1</x><y>%1</y>"
            "<width>%1</width><height>%1</height><angle>%1</angle><scalex>%1</scalex><scaley>%1</scaley>"
            "<alpha>%1</alpha><modifier><type>movex</type><source>tilt</source><factor>%1</factor>"
            "<offset>%1</offset></modifier></element>"
            "<element><type>container</type><id>other</id><action><type>toggleposition</type>"
            "<actionvalue>%1</actionvalue><actionvalue2>%1</actionvalue2></action></element></elements></skin>")
            .arg(value)
            .toUtf8();
    const SkinSPtr skin = Skin::create();
    // 0 is the success code: such numbers must not make the whole skin unreadable, so they have to
    // be dealt with by the time the script is written.
    QCOMPARE(skin->readXml(xml, nullptr), 0);
    JavaScriptSkin generator(skin, QStringLiteral("images"), false);
    generator.collectTemplates();
    const QString script = generator.generate().join(QLatin1Char('\n'));
    // An empty script would pass the checks below, so the element with the odd numbers has to be
    // in the output.
    QVERIFY(script.contains(QStringLiteral("me._box")));
    // The word boundaries let names such as isNaN through, while NaN or -Infinity standing alone
    // is caught in either case.
    static const QRegularExpression notANumber(QStringLiteral("\\b(nan|inf|infinity)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = notANumber.match(script);
    // On failure, shows 120 characters starting 60 before the match. qMax keeps the start from
    // going negative, also when there is no match and capturedStart is -1.
    QVERIFY2(!match.hasMatch(), qPrintable(script.mid(qMax(0, match.capturedStart() - 60), 120)));
    const QString problem = nodeCheck(script);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_SkinScriptLogic::svgPictures_data()
{
    // %1: the picture's path on disk, %2: the same picture as a data address, %3: a style sheet on
    // disk that paints class "c" red, %4: an SVG picture as a data address that names that style sheet
    QTest::addColumn<QString>("svg");
    // True if the centre of the result must be red. Rows expecting false reach for a file on disk,
    // directly or through a nested picture; rows expecting true carry their content themselves.
    QTest::addColumn<bool>("drawn");

    const QString open =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
                       "width=\"4\" height=\"4\">");
    QTest::newRow("absolute path") << open + QStringLiteral("<image href=\"%1\" width=\"4\" height=\"4\"/></svg>")
                                   << false;
    QTest::newRow("xlink") << open + QStringLiteral("<image xlink:href=\"%1\" width=\"4\" height=\"4\"/></svg>")
                           << false;
    QTest::newRow("file address")
        << open + QStringLiteral("<image xlink:href=\"file://%1\" width=\"4\" height=\"4\"/></svg>") << false;
    QTest::newRow("inside a group")
        << open + QStringLiteral("<g><g><image xlink:href=\"%1\" width=\"4\" height=\"4\"/></g></g></svg>") << false;
    // The attribute holds just &picture;, and the path appears once the XML parser has expanded
    // the entity. The DOCTYPE has to precede the root element, so it goes before the opening tag.
    QTest::newRow("through an entity") << QStringLiteral("<!DOCTYPE svg [<!ENTITY picture \"%1\">]>") + open
                                              + QStringLiteral(
                                                  "<image xlink:href=\"&picture;\" width=\"4\" height=\"4\"/></svg>")
                                       << false;
    // Guards the other direction: an embedded PNG needs no file and must still be drawn.
    QTest::newRow("data address") << open + QStringLiteral("<image xlink:href=\"%2\" width=\"4\" height=\"4\"/></svg>")
                                  << true;
    QTest::newRow("style sheet instruction")
        << QStringLiteral("<?xml-stylesheet type=\"text/css\" href=\"%3\"?>") + open
               + QStringLiteral("<rect class=\"c\" width=\"4\" height=\"4\"/></svg>")
        << false;
    // The outer document names no file. The path sits in the base64 text of the inner picture,
    // which would be red if its style sheet were read.
    QTest::newRow("SVG picture as data address")
        << open + QStringLiteral("<image xlink:href=\"%4\" width=\"4\" height=\"4\"/></svg>") << false;
    QTest::newRow("drawing") << open + QStringLiteral("<rect width=\"4\" height=\"4\" fill=\"#ff0000\"/></svg>")
                             << true;
}

void tst_SkinScriptLogic::svgPictures()
{
    QFETCH(QString, svg);
    QFETCH(bool, drawn);
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(Qt::red);
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("private.png"));
    // The file really exists and is red, so a row expecting false can't pass merely because there
    // was nothing to load.
    QVERIFY(red.save(picture));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString styleSheet = dir.filePath(QStringLiteral("private.css"));
    QFile css(styleSheet);
    QVERIFY(css.open(QIODevice::WriteOnly));
    css.write(".c { fill: #ff0000 }");
    // Closing writes out buffered data, so the style sheet is complete on disk before a document
    // refers to it.
    css.close();
    // The real path goes in directly, because a %3 placeholder would vanish in the base64 encoding
    // and the replacements below wouldn't find it.
    const QByteArray inner = "<?xml-stylesheet type=\"text/css\" href=\"" + styleSheet.toUtf8()
                             + "\"?><svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\">"
                               "<rect class=\"c\" width=\"4\" height=\"4\"/></svg>";
    const QByteArray document = svg.replace(QStringLiteral("%1"), picture)
                                    .replace(QStringLiteral("%2"), QStringLiteral("data:image/png;base64,")
                                                                       + QString::fromLatin1(png.toBase64()))
                                    .replace(QStringLiteral("%3"), styleSheet)
                                    .replace(QStringLiteral("%4"), QStringLiteral("data:image/svg+xml;base64,")
                                                                       + QString::fromLatin1(inner.toBase64()))
                                    .toUtf8();

    // Runs the document plain and gzipped, since unpacking must not lead around the rules for
    // pictures.
    for (const QByteArray &form : {document, gzipped(document)}) {
        const QImage image = renderSvgToImage(form, QSize(4, 4));
        // The size is right in the refused cases too: the reference is left out, but the document
        // itself still renders.
        QCOMPARE(image.size(), QSize(4, 4));
        QCOMPARE(image.pixelColor(2, 2) == QColor(Qt::red), drawn);
        // The same through a skin's pictures, which parse a document once for every drawing.
        SkinPictureStore store;
        const std::optional<QByteArray> held = store.admitSvg(form);
        // Admission succeeds even where the inner picture is not drawn. The check also ends the
        // test before an empty optional is dereferenced.
        QVERIFY(held);
        // Draws from the bytes admitSvg returned, not from the original form, and must agree with
        // the direct rendering above.
        const QImage stored = store.renderedSvg(*held, QSize(4, 4));
        QCOMPARE(stored.size(), QSize(4, 4));
        QCOMPARE(stored.pixelColor(2, 2) == QColor(Qt::red), drawn);
    }
}

// The guiless main creates a QCoreApplication, so the tests need no display. QImage works without
// one.
QTEST_GUILESS_MAIN(tst_SkinScriptLogic)
#include "tst_skinscriptlogic.moc"
