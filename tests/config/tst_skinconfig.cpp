/*
 * Exercises the skin configuration classes against real XML: a document is opened as a tree of
 * wrapper objects, read or changed through them, and then compared as serialized text. The
 * wrappers are views on DOM elements, so setters, adders and removers show up directly in the
 * document, while a change made to the DOM itself shows up in the wrappers only after reload().
 * Opening a skin can already alter the document, because a missing "elements" child is created,
 * and expected texts have to account for that. Wrapper lifetime is checked as well, with pointers
 * that outlive the skin or variable they came from.
 */
#include "config/hlxconfigskin.h"
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementaction.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinelementlogiccondition.h"
#include "config/hlxconfigskinelementlogicexpression.h"
#include "config/hlxconfigskinelementmodifier.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinexternalizedsubcolor.h"
#include "config/hlxconfigskinlocalfile.h"
#include "config/hlxconfigskinsound.h"
#include "config/hlxconfigskinvariable.h"
#include "support/warningfree.h"

#include <QDomDocument>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// A skin document parsed from text and opened as a configuration tree.
struct SkinFixture
{
    // Parsing has to come first, since the skin is opened on the root element of the parsed
    // document. qFatal ends the process on malformed XML, so a test never goes on with a null
    // skin.
    explicit SkinFixture(const QString &xml)
    {
        if (!document.setContent(xml))
            qFatal("fixture does not parse: %s", qPrintable(xml));
        skin = std::make_unique<HlxConfigSkin>(document.documentElement());
    }

    // An indent of -1 writes no line breaks or indentation, which lets the tests compare against
    // plain one-line strings. The text reflects the document after opening, so "<skin/>" comes
    // back as "<skin><elements/></skin>".
    QString xml() const { return document.toString(-1); }

    // Declared before the skin so that it is destroyed after it; members are destroyed in reverse
    // order.
    QDomDocument document;
    std::unique_ptr<HlxConfigSkin> skin;
};

// The element tree as ids with their children in brackets: "a[a1[a11],a2],b".
QString describe(const QList<HlxConfigSkinElement *> &elements)
{
    // Recurses depth first and keeps list order. An "a" holding "a1" and "a2", followed by a
    // sibling "b", gives "a[a1,a2],b", and an empty list gives an empty string.
    QStringList parts;
    for (const HlxConfigSkinElement *element : elements) {
        QString part = element->id();
        // Leaves get no brackets, so "b" and not "b[]".
        if (!element->childElements().isEmpty())
            part += QLatin1Char('[') + describe(element->childElements()) + QLatin1Char(']');
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

// Counts direct children only; elements of the same tag nested deeper are not seen.
int countChildren(const QDomNode &node, const QString &tag)
{
    int count = 0;
    for (QDomElement e = node.firstChildElement(tag); !e.isNull(); e = e.nextSiblingElement(tag))
        ++count;
    return count;
}

// Mixes kinds and order on purpose: the two sounds stand at opposite ends, a1 and a2 have other
// children between them, and some elements are empty. A reader that expected children of one kind
// to be adjacent would miss entries here.
const char *const handWrittenSkin = R"(<skin>
  <width>800</width>
  <sound><id>click</id></sound>
  <element><id>stray</id></element>
  <elements>
    <element><id>a</id>
      <action><actionvalue>1</actionvalue>
        <filterexpression><newvalue>f</newvalue><condition/><condition/></filterexpression>
      </action>
      <element><id>a1</id><element><id>a11</id></element></element>
      <modifier><factor>2</factor></modifier>
      <logicblock><expression><condition><comparevalue>5</comparevalue></condition></expression></logicblock>
      <element><id>a2</id></element>
      <action/>
      <externalfile><url>u.js</url></externalfile>
      <localfile><filename>l.css</filename></localfile>
    </element>
    <element><id>b</id></element>
  </elements>
  <variable><name>v</name>
    <logicblock><transitiontime>1</transitiontime></logicblock>
    <logicblock><transitiontime>2</transitiontime></logicblock>
  </variable>
  <externalfile><url>skin.js</url></externalfile>
  <localfile><filename>skin.css</filename></localfile>
  <externalizedcolor><title>Accent</title><subcolor/><subcolor><color>#00ff00</color></subcolor></externalizedcolor>
  <sound><id>music</id></sound>
</skin>)";

} // namespace

// Qt Test runs the private slots as test functions in the order of declaration. The class has no
// data members, so each test builds its own document and none depends on another having run.
class tst_SkinConfig : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before each test function, and again before each data row.
    void init() { failOnAnyWarning(); }
    void opensHandWrittenSkin();
    // Found by name: the "_data" suffix ties it to rootElementOnOpen(), so the two must be renamed
    // together.
    void rootElementOnOpen_data();
    void rootElementOnOpen();
    void addersAppendAtTheEnd();
    void writtenSkinOpensAgain();
    void removersKeepWrappersAlive();
    void removerOnEmptyListDoesNothing();
    void variableLogicBlock();
    void reloadRebuildsFromDocument();
};

void tst_SkinConfig::opensHandWrittenSkin()
{
    SkinFixture fixture(QString::fromLatin1(handWrittenSkin));
    const HlxConfigSkin &skin = *fixture.skin;

    QCOMPARE(skin.width(), 800);
    // "element" directly under "skin" is no part of the tree.
    QCOMPARE(describe(skin.rootElement()->childElements()), QStringLiteral("a[a1[a11],a2],b"));
    // The document brings its own "elements", so opening must not append a second one.
    QCOMPARE(countChildren(fixture.document.documentElement(), QStringLiteral("elements")), 1);

    const HlxConfigSkinElement *a = skin.rootElement()->childElements().at(0);
    // The second action is the empty "<action/>", which still gets a wrapper. A failed QCOMPARE
    // returns from the test, so checking the size first keeps the at() calls below within range.
    QCOMPARE(a->actions().size(), 2);
    QCOMPARE(a->actions().at(0)->actionValue(), QStringLiteral("1"));
    QCOMPARE(a->actions().at(0)->filterExpressions().size(), 1);
    QCOMPARE(a->actions().at(0)->filterExpressions().at(0)->newValue(), QStringLiteral("f"));
    QCOMPARE(a->actions().at(0)->filterExpressions().at(0)->conditions().size(), 2);
    QCOMPARE(a->modifiers().size(), 1);
    QCOMPARE(a->modifiers().at(0)->factor(), 2.0f);
    QCOMPARE(a->logicBlocks().size(), 1);
    QCOMPARE(a->logicBlocks().at(0)->expressions().at(0)->conditions().at(0)->compareValue(), QStringLiteral("5"));
    QCOMPARE(a->externalFiles().at(0)->url(), QStringLiteral("u.js"));
    QCOMPARE(a->localFiles().at(0)->fileName(), QStringLiteral("l.css"));

    // Both sounds are collected in document order although all the other skin children lie between
    // them.
    QCOMPARE(skin.sounds().size(), 2);
    QCOMPARE(skin.sounds().at(0)->id(), QStringLiteral("click"));
    QCOMPARE(skin.sounds().at(1)->id(), QStringLiteral("music"));
    QCOMPARE(skin.variables().size(), 1);
    // Of two logic blocks a variable views the last.
    QCOMPARE(skin.variables().at(0)->logicBlock()->transitionTime(), 2);
    QCOMPARE(skin.externalFiles().at(0)->url(), QStringLiteral("skin.js"));
    QCOMPARE(skin.localFiles().at(0)->fileName(), QStringLiteral("skin.css"));
    QCOMPARE(skin.externalizedColors().size(), 1);
    const HlxConfigSkinExternalizedColor *color = skin.externalizedColors().at(0);
    QCOMPARE(color->title(), QStringLiteral("Accent"));
    QCOMPARE(color->subColors().size(), 2);
    // The first subcolor has no "color" child and reads as white. The second holds #00ff00, which
    // is Qt::green. QCOMPARE needs the same type on both sides, hence the explicit QColor.
    QCOMPARE(color->subColors().at(0)->color(), QColor(Qt::white));
    QCOMPARE(color->subColors().at(1)->color(), QColor(Qt::green));
}

void tst_SkinConfig::rootElementOnOpen_data()
{
    // Column names and types must match the QFETCH lines in the test function.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("tree");

    QTest::newRow("empty skin") << "<skin/>"
                                << "<skin><elements/></skin>"
                                << "";
    // The new "elements" goes after the existing children, not to a fixed place in front.
    QTest::newRow("created at the end") << "<skin><width>1</width><sound/></skin>"
                                        << "<skin><width>1</width><sound/><elements/></skin>"
                                        << "";
    QTest::newRow("present stays alone") << "<skin><elements/><width>1</width></skin>"
                                         << "<skin><elements/><width>1</width></skin>"
                                         << "";
    // The second "elements" is neither merged nor removed: the text stays the same, but only the
    // element with id 1 appears in the tree.
    QTest::newRow("first of two is the root") << "<skin><elements><element><id>1</id></element></elements>"
                                                 "<elements><element><id>2</id></element></elements></skin>"
                                              << "<skin><elements><element><id>1</id></element></elements>"
                                                 "<elements><element><id>2</id></element></elements></skin>"
                                              << "1";
}

void tst_SkinConfig::rootElementOnOpen()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QString, tree);

    // The constructor does the opening, and the text is compared before rootElement() is called,
    // so any difference between the two texts comes from opening alone.
    SkinFixture fixture(before);
    QCOMPARE(fixture.xml(), after);
    QCOMPARE(describe(fixture.skin->rootElement()->childElements()), tree);
}

void tst_SkinConfig::addersAppendAtTheEnd()
{
    // There is no "elements" yet, so opening appends it behind the old sound before any adder
    // runs. That is why the expected text has it between the two sounds.
    SkinFixture fixture(QStringLiteral("<skin><sound><id>old</id></sound></skin>"));
    HlxConfigSkin &skin = *fixture.skin;

    HlxConfigSkinElement *button = skin.rootElement()->addElement();
    button->setId(QStringLiteral("button"));
    HlxConfigSkinElementAction *action = button->addAction();
    // Each adder returns the wrapper of the element it just made, so one chain builds three nested
    // levels.
    action->addFilterExpression()->addCondition()->setVariableName(QStringLiteral("v"));
    button->addModifier()->setFactor(0.5f);
    button->addLogicBlock()->addExpression()->setNewValue(QStringLiteral("1"));
    // Nothing is set on this file or the next, so they appear as bare empty tags.
    button->addExternalFile();
    button->addLocalFile();
    // Added after the other kinds and therefore written after "localfile": children stay in call
    // order and are not grouped by kind.
    button->addElement()->setId(QStringLiteral("inner"));
    skin.addSound()->setId(QStringLiteral("new"));
    skin.addVariable()->addLogicBlock()->setTransitionTime(5);
    skin.addExternalFile()->setUrl(QStringLiteral("a.js"));
    skin.addLocalFile()->setFileName(QStringLiteral("b.css"));
    skin.addExternalizedColor()->addSubColor()->setColor(Qt::red);

    // Comparing the whole text also shows that values never set leave no trace; the variable, for
    // instance, gets no "name".
    QCOMPARE(
        fixture.xml(),
        QStringLiteral("<skin><sound><id>old</id></sound>"
                       "<elements><element><id>button</id>"
                       "<action><filterexpression><condition><variablename>v</variablename></condition>"
                       "</filterexpression></action>"
                       "<modifier><factor>0.5</factor></modifier>"
                       "<logicblock><expression><newvalue>1</newvalue></expression></logicblock>"
                       "<externalfile/><localfile/><element><id>inner</id></element></element></elements>"
                       "<sound><id>new</id></sound>"
                       "<variable><logicblock><transitiontime>5</transitiontime></logicblock></variable>"
                       "<externalfile><url>a.js</url></externalfile>"
                       "<localfile><filename>b.css</filename></localfile>"
                       "<externalizedcolor><subcolor><color>#ff0000</color></subcolor></externalizedcolor></skin>"));

    QCOMPARE(describe(skin.rootElement()->childElements()), QStringLiteral("button[inner]"));
    QCOMPARE(skin.sounds().size(), 2);
    QCOMPARE(skin.sounds().at(1)->id(), QStringLiteral("new"));
    // Skin-level wrappers made by adders also belong to the skin as QObjects.
    QCOMPARE(skin.sounds().at(1)->parent(), &skin);
    // A wrapper made while opening has no QObject parent, and neither has the added button. The
    // parent therefore cannot be used to tell whether a wrapper is still owned by the tree.
    QCOMPARE(skin.sounds().at(0)->parent(), nullptr);
    QCOMPARE(button->parent(), nullptr);
}

// The way a skin is saved: fresh document, lists cleared, filled through the adders.
void tst_SkinConfig::writtenSkinOpensAgain()
{
    QDomDocument document;
    // The root element must exist before a skin can be opened on it.
    document.appendChild(document.createElement(QStringLiteral("skin")));
    {
        // The inner scope destroys this skin before the document is written out, so the text
        // depends on the DOM alone and not on live wrappers.
        HlxConfigSkin skin(document.documentElement());
        skin.removeAllSounds();
        skin.removeAllVariables();
        skin.removeAllExternalFiles();
        skin.removeAllLocalFiles();
        skin.removeAllExternalizedColors();
        skin.setWidth(320);
        skin.rootElement()->addElement()->setId(QStringLiteral("e"));
        skin.addLocalFile()->setFileName(QStringLiteral("font.woff"));
        skin.addVariable()->setName(QStringLiteral("v"));
    }

    QDomDocument reread;
    // toString() without an argument indents its output, so unlike the fixture texts this one is
    // read back with line breaks in it.
    QVERIFY(reread.setContent(document.toString()));
    HlxConfigSkin skin(reread.documentElement());
    QCOMPARE(skin.width(), 320);
    QCOMPARE(describe(skin.rootElement()->childElements()), QStringLiteral("e"));
    QCOMPARE(skin.localFiles().size(), 1);
    QCOMPARE(skin.localFiles().at(0)->fileName(), QStringLiteral("font.woff"));
    QCOMPARE(skin.variables().at(0)->name(), QStringLiteral("v"));
    // A variable without a logic block yields null, so callers have to check before using it.
    QCOMPARE(skin.variables().at(0)->logicBlock(), nullptr);
}

void tst_SkinConfig::removersKeepWrappersAlive()
{
    // A QPointer turns null when its object is deleted. Both are declared outside the block so
    // that they can be examined after the fixture is gone.
    QPointer<HlxConfigSkinSound> readSound;
    QPointer<HlxConfigSkinSound> addedSound;
    {
        SkinFixture fixture(QStringLiteral("<skin><sound><id>a</id></sound><width>2</width></skin>"));
        // One wrapper comes from opening and one from an adder. They differ in their QObject
        // parent, yet must behave alike on removal and destruction.
        readSound = fixture.skin->sounds().at(0);
        addedSound = fixture.skin->addSound();
        addedSound->setId(QStringLiteral("b"));

        fixture.skin->removeAllSounds();

        // Both sounds have left the document while "width" stays. The "elements" was appended on
        // opening.
        QCOMPARE(fixture.xml(), QStringLiteral("<skin><width>2</width><elements/></skin>"));
        QVERIFY(fixture.skin->sounds().isEmpty());
        // Still usable, now viewing detached elements.
        QVERIFY(readSound);
        QVERIFY(addedSound);
        QCOMPARE(readSound->id(), QStringLiteral("a"));
        QCOMPARE(addedSound->id(), QStringLiteral("b"));
    }
    // Gone with the skin node, not leaked.
    QVERIFY(!readSound);
    QVERIFY(!addedSound);
}

void tst_SkinConfig::removerOnEmptyListDoesNothing()
{
    // With "elements" already present, opening changes nothing, so the text comparison covers the
    // removers alone. The variable shows that they leave other kinds in place.
    SkinFixture fixture(QStringLiteral("<skin><variable/><elements/></skin>"));
    fixture.skin->removeAllExternalizedColors();
    fixture.skin->removeAllSounds();
    QCOMPARE(fixture.xml(), QStringLiteral("<skin><variable/><elements/></skin>"));
    QCOMPARE(fixture.skin->variables().size(), 1);
}

void tst_SkinConfig::variableLogicBlock()
{
    // A variable can be opened on its own root element, without a skin around it.
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral(
        "<variable><logicblock><transitiontime>1</transitiontime></logicblock><name>v</name></variable>")));
    QPointer<HlxConfigSkinElementLogic> first;
    QPointer<HlxConfigSkinElementLogic> second;
    {
        HlxConfigSkinVariable variable(document.documentElement());
        first = variable.logicBlock();
        QCOMPARE(first->transitionTime(), 1);

        // Adding does not replace the block that is there: the new one goes to the end of the
        // variable, behind "name", and becomes the one viewed. The earlier wrapper stays alive.
        second = variable.addLogicBlock();
        second->setTransitionTime(2);
        QCOMPARE(variable.logicBlock(), second.data());
        QVERIFY(first);
        QCOMPARE(document.toString(-1),
                 QStringLiteral("<variable><logicblock><transitiontime>1</transitiontime></logicblock><name>v</name>"
                                "<logicblock><transitiontime>2</transitiontime></logicblock></variable>"));

        // Takes out only the viewed block, the one with time 2. The block with time 1 stays in the
        // document, but logicBlock() returns null and does not fall back to it.
        variable.removeLogicBlock();
        QCOMPARE(variable.logicBlock(), nullptr);
        QVERIFY(second);
        QCOMPARE(document.toString(-1),
                 QStringLiteral(
                     "<variable><logicblock><transitiontime>1</transitiontime></logicblock><name>v</name></variable>"));
        variable.removeLogicBlock(); // nothing left to remove
    }
    // Both wrappers end with the variable, including the one replaced as the view and the one
    // whose element was removed.
    QVERIFY(!first);
    QVERIFY(!second);
}

void tst_SkinConfig::reloadRebuildsFromDocument()
{
    SkinFixture fixture(QStringLiteral("<skin><elements><element><id>a</id></element></elements></skin>"));
    QDomElement elements = fixture.document.documentElement().firstChildElement(QStringLiteral("elements"));
    QDomElement added = fixture.document.createElement(QStringLiteral("element"));
    // appendChild returns the node it appended, so the second call puts the text inside "id" and
    // not beside it.
    added.appendChild(fixture.document.createElement(QStringLiteral("id")))
        .appendChild(fixture.document.createTextNode(QStringLiteral("b")));
    // QDomElement is a handle to a shared node, so this changes the very document the skin was
    // opened on.
    elements.appendChild(added);
    fixture.document.documentElement().appendChild(fixture.document.createElement(QStringLiteral("sound")));

    // The wrappers were built on opening and do not follow the DOM, so "b" is not seen yet.
    QCOMPARE(describe(fixture.skin->rootElement()->childElements()), QStringLiteral("a"));
    fixture.skin->reload();
    // The root is fetched again, so the check does not rely on wrappers from before the reload.
    QCOMPARE(describe(fixture.skin->rootElement()->childElements()), QStringLiteral("a,b"));
    QCOMPARE(fixture.skin->sounds().size(), 1);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(tst_SkinConfig)
#include "tst_skinconfig.moc"
