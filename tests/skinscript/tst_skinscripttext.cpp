// Texts with placeholders in script form, and the functions that update them.

#include "skinscripttestutil.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"

#include <QTest>

using namespace SkinScriptTest;

// These tests turn element texts with placeholders into script and compare the generated strings
// character by character with what is expected. A text goes into a JsTextExpression, the generator
// fills in its script, translation template, parameters and update events, and the update
// functions are then written from that expression. Most tests share one skin, built once before
// the first of them runs, but each creates its own driver and generator, so variable ids start
// afresh. The table-driven test also passes its generated update function to a script syntax
// check.
class tst_SkinScriptText : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs this slot with textExpression by its _data suffix, so the two must be renamed
    // together.
    void textExpression_data();
    void textExpression();
    void singleQuotedSplice();
    void conditionVariablesComeFirst();
    void updateFunctions();

private:
    SkinSPtr m_skin;
};

// The id expression expected wherever a variable needs a hotspot: the element's own hotspot first,
// then the player's current one, then an empty string. It is compared as text, so even its spacing
// matters.
static const QString hotspotId =
    QStringLiteral("me.hotspot ? me.hotspot.id : (player.hotspot ? player.hotspot.id : '')");

void tst_SkinScriptText::initTestCase()
{
    fillSkinVocabulary();
    m_skin = Skin::create();
    // The three variables differ in their property kind, and that selects the expected getter:
    // count is read with getVariableValue, colour with getHotspotPropValue and shop with
    // getNodeUserdataPropValue.
    addVariable(m_skin, QStringLiteral("count"), SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(m_skin, QStringLiteral("colour"), SkinVariableText, SkinVariablePropertyHotspot);
    addVariable(m_skin, QStringLiteral("shop"), SkinVariableText, SkinVariablePropertyUserData);
}

void tst_SkinScriptText::textExpression_data()
{
    // The scope column is an int, so each row casts its enum value; Qt Test rejects a value whose
    // type differs from the column's.
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowScript");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("translationTemplate");
    QTest::addColumn<QStringList>("parameters");
    // Events are compared as a list, so both their order and the absence of duplicates count.
    QTest::addColumn<QList<int>>("events");

    const QString pan = QStringLiteral("player.getPanN().toFixed(1)");
    const QString tilt = QStringLiteral("player.getTilt().toFixed(1)");
    const QString distance = QStringLiteral("(Number(me.hotspot.distance)).toFixed(1)");
    QTest::newRow("plain text") << int(ScopeSkin) << "Hello" << false << "\"Hello\""
                                << "\"Hello\"" << QStringList() << QList<int>();
    // The expected script holds three backslashes before the n: two for the escaped backslash and
    // one for the line break's own escape.
    QTest::newRow("quotes, backslash and line break escaped")
        << int(ScopeSkin) << "It's \"x\" \\\n"
        << false << "\"It\\'s \\\"x\\\" \\\\\\n\""
        << "\"It\\'s \\\"x\\\" \\\\\\n\"" << QStringList() << QList<int>();
    QTest::newRow("pan in a sentence") << int(ScopeSkin) << "Pan: $(ap) deg" << false
                                       << QStringLiteral("\"Pan: \"+") + pan + QStringLiteral("+\" deg\"")
                                       << "\"Pan: %1 deg\"" << QStringList{pan} << QList<int>{12};
    // Tilt comes first in the text and so becomes %1, although pan is replaced earlier. Both
    // report event 12, which is listed once. The slash is expected in escaped form.
    QTest::newRow("markers follow the text's order")
        << int(ScopeSkin) << "$(at) / $(ap)" << false << tilt + QStringLiteral("+\" \\/ \"+") + pan << "\"%1 \\/ %2\""
        << QStringList{tilt, pan} << QList<int>{12};
    // The script repeats the expression, with an empty string between the two uses, while the
    // template repeats %1 and refers to a single parameter.
    QTest::newRow("one placeholder twice, one parameter")
        << int(ScopeSkin) << "$(ap)$(ap)" << false << pan + QStringLiteral("+\"\"+") + pan << "\"%1%1\""
        << QStringList{pan} << QList<int>{12};
    QTest::newRow("only a placeholder") << int(ScopeSkin) << "$(ap)" << false << pan << "\"%1\"" << QStringList{pan}
                                        << QList<int>{12};
    {
        // Eleven placeholders in the reverse of their replacement order: marker 1 must
        // not be found inside marker 10 or 11.
        const QStringList codes = {QStringLiteral("p"),    QStringLiteral("state"),  QStringLiteral("row"),
                                   QStringLiteral("col"),  QStringLiteral("states"), QStringLiteral("rows"),
                                   QStringLiteral("cols"), QStringLiteral("az"),     QStringLiteral("af"),
                                   QStringLiteral("at"),   QStringLiteral("ap")};
        // Entry i is the expression for code i, so both lists must be kept in the same order.
        const QStringList expressions = {QStringLiteral("(player.getPercentLoaded()*100.0).toFixed(0)"),
                                         QStringLiteral("player.getState()"),
                                         QStringLiteral("player.getY()"),
                                         QStringLiteral("player.getX()"),
                                         QStringLiteral("player.getStatesCount()"),
                                         QStringLiteral("player.getRowsCount()"),
                                         QStringLiteral("player.getColumnsCount()"),
                                         QStringLiteral("player.getZoom().toFixed(2)"),
                                         QStringLiteral("player.getFov().toFixed(2)"),
                                         tilt,
                                         pan};
        QStringList text, markers;
        // Index 0 gives "$(p)" with marker %1, and index 10 gives "$(ap)" with marker %11.
        for (int i = 0; i < codes.size(); ++i) {
            text << QStringLiteral("$(") + codes.at(i) + QStringLiteral(")");
            markers << QStringLiteral("%") + QString::number(i + 1);
        }
        QTest::newRow("eleven placeholders")
            << int(ScopeSkin) << text.join(QLatin1Char(' ')) << false << expressions.join(QStringLiteral("+\" \"+"))
            << QStringLiteral("\"") + markers.join(QLatin1Char(' ')) + QStringLiteral("\"") << expressions
            << QList<int>{12, 11, 15, 29};
    }
    // The expression already calls the player._ function itself, which updateFunctions shows is
    // handled differently when the parameter is pushed.
    QTest::newRow("user data") << int(ScopeSkin) << "$(ut)" << false << "player._(me.wzUserdata.title)"
                               << "\"%1\"" << QStringList{QStringLiteral("player._(me.wzUserdata.title)")}
                               << QList<int>{11};
    QTest::newRow("skin variable") << int(ScopeSkin) << "$(*count)" << false
                                   << QStringLiteral("player.getVariableValue('count', ") + hotspotId
                                          + QStringLiteral(")")
                                   << "\"%1\""
                                   << QStringList{QStringLiteral("player.getVariableValue('count', ") + hotspotId
                                                  + QStringLiteral(")")}
                                   << QList<int>{100};
    // The variable count exists, yet it stays literal because the unknown name stands before it.
    // No event is recorded for either.
    QTest::newRow("unknown variable stops the variable pass")
        << int(ScopeSkin) << "$(*nope) $(*count)" << false << "\"$(*nope) $(*count)\""
        << "\"$(*nope) $(*count)\"" << QStringList() << QList<int>();
    // Besides the variable's own id, 100, a property variable is expected to report event 11,
    // since its value also depends on the current node or hotspot.
    QTest::newRow("hotspot property in a template")
        << int(ScopeHotspotTemplate) << "$(*colour)" << false
        << QStringLiteral("player.getHotspotPropValue(player.getCurrentNode(), ") + hotspotId
               + QStringLiteral(", 'colour')")
        << "\"%1\""
        << QStringList{QStringLiteral("player.getHotspotPropValue(player.getCurrentNode(), ") + hotspotId
                       + QStringLiteral(", 'colour')")}
        << QList<int>{100, 11};
    QTest::newRow("node property in a cloner")
        << int(ScopeClonerInstance) << "$(*shop)" << false
        << "player.getNodeUserdataPropValue(me.wzUserdata.nodeid, 'shop')"
        << "\"%1\"" << QStringList{QStringLiteral("player.getNodeUserdataPropValue(me.wzUserdata.nodeid, 'shop')")}
        << QList<int>{100, 11};
    // The digit after the colon ends up as the argument of toFixed; without it the distance is
    // expected with one decimal.
    QTest::newRow("distance with three decimals")
        << int(ScopeHotspotTemplate) << "$(hDm:3)" << false << "(Number(me.hotspot.distance)).toFixed(3)"
        << "\"%1\"" << QStringList{QStringLiteral("(Number(me.hotspot.distance)).toFixed(3)")} << QList<int>{11};
    // Only the single-digit form is exercised as valid above; with two digits the whole text stays
    // literal and yields no parameters.
    QTest::newRow("precision 12 is no placeholder")
        << int(ScopeHotspotTemplate) << "$(hDm:12)" << false << "\"$(hDm:12)\""
        << "\"$(hDm:12)\"" << QStringList() << QList<int>();
    // In the form without brackets nothing marks the end of the code, so hDm matches and the
    // remaining "i" is left as plain text after the value.
    QTest::newRow("short form taken by the shorter code")
        << int(ScopeHotspotTemplate) << "$hDmi" << false << distance + QStringLiteral("+\"i\"") << "\"%1i\""
        << QStringList{distance} << QList<int>{11};
    QTest::newRow("hotspot title in the skin")
        << int(ScopeSkin) << "$(hs)" << false << "player.hotspot.title"
        << "\"%1\"" << QStringList{QStringLiteral("player.hotspot.title")} << QList<int>{33};
    // The braces belong to the parameter rather than the template, so a translator sees only "Go
    // %1".
    QTest::newRow("node link of a cloner")
        << int(ScopeClonerInstance) << "Go $(hu)" << false << "\"Go \"+\"{\"+me.wzNodeId+\"}\""
        << "\"Go %1\"" << QStringList{QStringLiteral("\"{\"+me.wzNodeId+\"}\"")} << QList<int>();
    QTest::newRow("cloner tag") << int(ScopeClonerInstance) << "$(ctag)" << false << "me.wzTag"
                                << "\"%1\"" << QStringList{QStringLiteral("me.wzTag")} << QList<int>{28};
    // The same code gives player.hotspot.title with event 33 in the skin scope, but here it reads
    // the element's own user data and needs no event.
    QTest::newRow("marker title") << int(ScopeMarkerCloneSource) << "$(hs)" << false << "me.wzUserdata.title"
                                  << "\"%1\"" << QStringList{QStringLiteral("me.wzUserdata.title")} << QList<int>();
    // With scripts allowed, the prefix and the surrounding spaces are dropped and the rest is used
    // unquoted, as both script and template.
    QTest::newRow("script text") << int(ScopeSkin) << "JavaScript: alert(1) " << true << "alert(1)"
                                 << "alert(1)" << QStringList() << QList<int>();
    QTest::newRow("script text not allowed")
        << int(ScopeSkin) << "JavaScript: alert(1)" << false << "\"JavaScript: alert(1)\""
        << "\"JavaScript: alert(1)\"" << QStringList() << QList<int>();
}

void tst_SkinScriptText::textExpression()
{
    QFETCH(int, scope);
    QFETCH(QString, text);
    QFETCH(bool, allowScript);

    JavaScriptSkin driver(m_skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    // The scope has to be set before the expression is built, because it decides which object a
    // placeholder reads from.
    generator.scopeKind = scope;
    JsTextExpression expression(text);
    generator.buildTextExpression(expression, allowScript);

    QTEST(expression.script, "script");
    QTEST(expression.translationTemplate, "translationTemplate");
    QTEST(expression.parameters, "parameters");
    QTEST(expression.updateEvents, "events");

    // Whatever the text, its update function is valid script.
    const QStringList lines = generator.textUpdateCode(QStringLiteral("me._t"), expression);
    // Wrapping the lines in a function declares me and player as parameters and gives the check
    // one complete piece of script. An empty result means it is valid.
    const QString error = nodeCheck(QStringLiteral("function f(me, player) {\n") + lines.join(QLatin1Char('\n'))
                                    + QStringLiteral("\n}\n"));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// Here the text already carries its single quotes and only the placeholder pass runs. Each splice
// must close and reopen the literal with the same kind of quote.
void tst_SkinScriptText::singleQuotedSplice()
{
    JavaScriptSkin driver(m_skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    // The short form produces "$appx", so the code must end after "ap" and leave "px" in the
    // literal for both forms to give the same script.
    for (const QString &form : {QStringLiteral("$(ap)"), QStringLiteral("$ap")}) {
        JsTextExpression expression(QStringLiteral("'calc(10px + ") + form + QStringLiteral("px)'"));
        expression.singleQuoted = true;
        generator.expandPlayerPlaceholders(expression);
        QCOMPARE(expression.script, QStringLiteral("'calc(10px + '+player.getPanN().toFixed(1)+'px)'"));
    }
    // Without a placeholder the script must stay exactly as the text was given, quotes included.
    JsTextExpression plain(QStringLiteral("'10px'"));
    plain.singleQuoted = true;
    generator.expandPlayerPlaceholders(plain);
    QCOMPARE(plain.script, QStringLiteral("'10px'"));
    QVERIFY(plain.updateEvents.isEmpty());
}

void tst_SkinScriptText::conditionVariablesComeFirst()
{
    // Variables that conditions watch get the first ids; one shown by a text comes later.
    const SkinSPtr skin = Skin::create();
    // The variable shown is added first and also stands first in the text, so neither order could
    // give watched the id 100 by chance.
    addVariable(skin, QStringLiteral("shown"), SkinVariableNumber, SkinVariablePropertyNone);
    addVariable(skin, QStringLiteral("watched"), SkinVariableNumber, SkinVariablePropertyNone);
    const SkinElementSPtr box = addElement(skin->root(), 9, QStringLiteral("box"));
    auto block = SkinElementLogicBlockSPtr::create(box, SkinLogicVisible);
    auto expression = SkinElementLogicExpressionSPtr::create();
    auto condition = SkinElementLogicConditionSPtr::create();
    condition->logicTrigger = 18;
    condition->variableName = QStringLiteral("watched");
    expression->conditions << condition;
    block->expressions << expression;
    box->logicBlocks << block;

    JavaScriptSkin driver(skin, QStringLiteral("images"), false);
    // This must run before the text is built; otherwise shown would be met first and take id 100.
    driver.registerConditionVariables();
    JavaScriptSkinBase generator(&driver);
    JsTextExpression text(QStringLiteral("$(*shown) $(*watched)"));
    generator.buildTextExpression(text, false);
    QCOMPARE(driver.observedVariables,
             (QMap<int, QString>{{100, QStringLiteral("watched")}, {101, QStringLiteral("shown")}}));
    // The events follow the text, so 101 precedes 100, and watched reuses the id it already has.
    QCOMPARE(text.updateEvents, (QList<int>{101, 100}));
}

void tst_SkinScriptText::updateFunctions()
{
    JavaScriptSkin driver(m_skin, QStringLiteral("images"), false);
    JavaScriptSkinBase generator(&driver);
    JsTextExpression expression(QStringLiteral("$(ap) $(ut)"));
    generator.buildTextExpression(expression, false);
    // Pan is translated after conversion to a string, whereas the title, already translated by its
    // own expression, is only converted. The whole template goes to player._ with the parameters,
    // and the element is rewritten only when the result differs from wzText.
    QCOMPARE(generator.textUpdateCode(QStringLiteral("me._t"), expression),
             (QStringList{QStringLiteral("me._t.wzUpdateText=function() {"), QStringLiteral("\tvar params = [];"),
                          QStringLiteral("\tparams.push(player._(String(player.getPanN().toFixed(1))));"),
                          QStringLiteral("\tparams.push(String(player._(me.wzUserdata.title)));"),
                          QStringLiteral("\tvar hs = player._(\"%1 %2\", params);"),
                          QStringLiteral("\tif (hs!=this.wzText) {"), QStringLiteral("\t\tthis.wzText=hs;"),
                          QStringLiteral("\t\tplayer.setSanitizedHtml(this.wzTextDiv,hs);"),
                          QStringLiteral("\t\tif (this.wzUpdatePosition) this.wzUpdatePosition();"),
                          QStringLiteral("\t}"), QStringLiteral("}")}));
    // The alt text arrives already escaped and is placed between single quotes unchanged. The over
    // and active images are optional, so each is tested before its attribute is set.
    QCOMPARE(generator.altTextUpdateCode(QStringLiteral("me._i"), QStringLiteral("A \\'b\\'")),
             (QStringList{QStringLiteral("me._i.wzUpdateText=function() {"),
                          QStringLiteral("\tlet altText = player._('A \\'b\\'');"),
                          QStringLiteral("\tme._i.wzSubElement.setAttribute('alt', altText);"),
                          QStringLiteral("\tif (me._i.wzSubElementOver) {"),
                          QStringLiteral("\t\tme._i.wzSubElementOver.setAttribute('alt', altText);"),
                          QStringLiteral("\t}"), QStringLiteral("\tif (me._i.wzSubElementActive) {"),
                          QStringLiteral("\t\tme._i.wzSubElementActive.setAttribute('alt', altText);"),
                          QStringLiteral("\t}"), QStringLiteral("}")}));
}

// The tests need no window system, so this main creates only a core application. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_SkinScriptText)
#include "tst_skinscripttext.moc"
