/*
 * Checks how a skin archive is read, upgraded, copied and written. Helpers build archives in a
 * temporary folder, from XML text or from pictures, and a skin class that stores its messages lets
 * a test see what a load would have shown. Most tests load such a file or build a tree by hand,
 * inspect the elements under root(), and often save and read again to compare. Keywords are looked
 * up as ids in a vocabulary that has to be filled before the first test runs. The limits on
 * elements, text and pixels are tested from both sides: the load that refuses or leaves out, and
 * the save that declines to write.
 */
#include "base/wzdigestedbytes.h"
#include "base/wzsystemutils.h"
#include "config/hlxconfigskinelement.h"
#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/media/skinlocalfile.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/skinsound.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementfactory.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinelementmodifier.h"
#include "skin/skinvariable.h"
#include "support/hostilepictures.h"
#include "support/warningfree.h"
#include "support/ziptesting.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QSettings>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <QTest>

namespace {

// A skin that keeps what it would have shown the user.
class RecordingSkin : public Skin
{
public:
    // One call of showMessage(), with its three arguments kept apart so that a test can check the
    // kind and title exactly and the text in part.
    struct Message
    {
        MessageKind kind;
        QString title;
        QString text;
    };
    // Grows over the life of the skin and is not emptied here between loads. unreadableFiles()
    // relies on this: a quiet load leaves it empty, and the reporting load after it brings it to
    // exactly one.
    QList<Message> messages;

    // Appends and returns at once, so a load that reports something runs on without waiting for a
    // user.
    void showMessage(MessageKind kind, const QString &title, const QString &text) override
    {
        messages.append({kind, title, text});
    }

    // Hides Skin::create(), which would give a plain skin that records nothing. The inner create()
    // is the one of QSharedPointer, so this does not call itself. The self reference has to be set
    // before clear(): without it clear() makes no root element, as defaultsWhenAbsent() shows, and
    // a test would then work on a null root.
    static QSharedPointer<RecordingSkin> create()
    {
        auto skin = QSharedPointer<RecordingSkin>::create();
        skin->setSelfRef(skin);
        skin->clear();
        return skin;
    }
};

// Writes a skin file made of the given "skin.xml" and extra entries.
QString writeSkinFile(const QTemporaryDir &dir, const QByteArray &xml,
                      const QString &name = QStringLiteral("fixture.wzsk"))
{
    ZipWriter archive;
    archive.addFile(xml, QStringLiteral("skin.xml"));
    const QString file = dir.filePath(name);
    // save() returns 0 on success. QCOMPARE cannot be used here, since on failure it leaves the
    // function with a plain return and this one returns a string; qFatal ends the run instead.
    if (archive.save(file) != 0)
        qFatal("cannot write the fixture");
    return file;
}

// The skin file writeSkinOfPictures() makes in the folder; empty when it could not be written.
QString writeSkinOfPictures(const QTemporaryDir &dir, const QList<QByteArray> &pictures)
{
    const QString file = dir.filePath(QStringLiteral("received.wzsk"));
    // The first argument is a string here and not a folder, so another overload is chosen, the one
    // that tells whether the file was written. The empty result lets the caller check it with
    // QVERIFY.
    return writeSkinOfPictures(file, pictures) ? file : QString();
}

// Reads the document back as stored, for comparisons byte by byte. The opened archive is used
// without a check, so call this only after a save whose result was compared with 0.
QByteArray skinXml(const QString &file)
{
    return openedZipFile(file)->fileData(QStringLiteral("skin.xml"));
}

// Gives a null element when there is no such child. Looking inside a null node gives null again,
// so calls can be chained. Names match by case, which keeps "alpha" and "Alpha" apart.
QDomElement firstChild(const QDomNode &node, const char *tag)
{
    return node.firstChildElement(QString::fromLatin1(tag));
}

// A missing key and an empty one both give an empty string. To prove that a key was left out, test
// firstChild() for null, as fixtureRoundTrips() does for the root's keys.
QString keyText(const QDomNode &node, const char *key)
{
    return firstChild(node, key).text();
}

// Walks only the direct children, so the actions of a nested element do not mix with those of its
// parent. A child without the key adds an empty string, which keeps the list in step with the
// children.
QStringList childTexts(const QDomNode &node, const char *tag, const char *key)
{
    QStringList result;
    for (QDomElement e = firstChild(node, tag); !e.isNull(); e = e.nextSiblingElement(QString::fromLatin1(tag)))
        result << keyText(e, key);
    return result;
}

// The compiler joins the three literals into one. The middle one is not raw, because a raw literal
// would hold a backslash and a digit instead of a zero byte. The notes therefore read "no", a zero
// byte, "tes", and the load must give "notes". The elements mix valid keys with unknown types, a
// number that is text, and elements to be dropped.
const char fixture[] = R"(<?xml version='1.0' encoding='utf-8'?>
<skin>
  <width>800</width>
  <height>600</height>
  <grid>4</grid>
  <marginleft>3</marginleft>
  <language>de</language>
  <skinnotes>no)"
                       "\0"
                       R"(tes</skinnotes>
  <version>5</version>
  <elements>
    <element>
      <type>container</type>
      <id>Button 1</id>
      <x>10</x><y>20</y><width>200</width><height>100</height>
      <alpha>1</alpha><Alpha>0.5</Alpha>
      <keytext>Space</keytext>
      <cursor>none</cursor><handcursor>1</handcursor>
      <action><type>zoomin</type></action>
      <action><type>hide</type><actiontarget>x</actiontarget></action>
      <action><type>scaleypan</type><actionvalue>5</actionvalue><actionvalue2>abc</actionvalue2></action>
      <action><type>nosuchaction</type></action>
      <action><type>toggleposition</type><actionvalue>1/2</actionvalue><actionvalue2>3/4</actionvalue2></action>
      <modifier><type>movex</type><source>tilt</source><factor>0.5</factor></modifier>
      <modifier><type>nosuchtype</type><source>pan</source></modifier>
      <logicblock><logicproperty>alpha</logicproperty>
        <expression><newvalue>0.5</newvalue><condition><logictrigger>fullscreen</logictrigger></condition></expression>
      </logicblock>
      <element><type>container</type><id>button_1</id><anchor>8</anchor><xunit>percent</xunit><x>5</x></element>
      <element><type>swf</type><id>flash</id><element><type>container</type><id>lost</id></element></element>
      <element><id>older element without type or image</id></element>
    </element>
    <element><type>container</type><guihide>1</guihide></element>
  </elements>
</skin>
)";

QByteArray fixtureBytes()
{
    // The length is given because the text holds a zero byte: built from the bare pointer, the
    // array would end after "no" in the notes. The one subtracted is the terminating zero that the
    // compiler adds.
    return QByteArray(fixture, sizeof(fixture) - 1);
}

// Version 2: positions in the older convention, with position logic values of which
// some lack a part or hold text.
const char legacy[] = R"(<skin>
  <version>2</version>
  <elements>
    <element><type>container</type><id>a</id><x>10</x><y>20</y><width>200</width><height>100</height>
      <element><type>container</type><id>b</id><anchor>8</anchor><x>5</x><y>6</y><width>40</width><height>20</height>
        <logicblock><logicproperty>position</logicproperty>
          <expression><newvalue>100/50</newvalue></expression>
          <expression><newvalue>100</newvalue></expression>
          <expression><newvalue>abc/60</newvalue></expression>
          <expression><newvalue></newvalue></expression>
        </logicblock>
      </element>
      <element><type>container</type><id>z</id><width>0</width><height>0</height>
        <element><type>container</type><id>p</id><xunit>percent</xunit><yunit>percent</yunit><x>50</x><y>50</y>
          <wunit>percent</wunit><width>50</width>
          <logicblock><expression><newvalue>30/40</newvalue></expression></logicblock>
        </element>
      </element>
    </element>
  </elements>
</skin>)";

// The highest type id a skin file may name; the factory makes no element for most of them.
constexpr int HighestTypeId = 20;
// The id fixtureReads() finds on an element of type "container". everyRecord() compares with it to
// decide where the later kinds go.
constexpr int ContainerTypeId = 9;

// Makes a condition on the variable "v", which everyRecord() defines. The trigger id comes from
// the vocabulary, so this works only after initTestCase(). Callers pass different compare values
// ("1", "2" and "4"), so a condition that ended up in the wrong place would change the written
// document.
SkinElementLogicConditionSPtr condition(const QString &compareValue)
{
    auto result = SkinElementLogicConditionSPtr::create();
    result->logicTrigger = skinLogicTriggerKeys.id(QStringLiteral("variable"));
    result->variableName = QStringLiteral("v");
    result->compareValue = compareValue;
    return result;
}

// Builds a block with one expression and one condition. The element is only named as its owner:
// the caller still has to append the block to the element's list. Block and expression are given
// the same property id.
SkinElementLogicBlockSPtr alphaBlock(const SkinElementSPtr &element)
{
    const int property = skinLogicPropertyKeys.id(QStringLiteral("alpha"));
    auto block = SkinElementLogicBlockSPtr::create(element, property);
    auto expression = SkinElementLogicExpressionSPtr::create(block.data(), property);
    expression->newValue = QStringLiteral("0.5");
    expression->addCondition(condition(QStringLiteral("1")));
    block->addExpression(expression);
    return block;
}

// Calls visit for the element and every element below it, parents first.
void forEachElement(const SkinElementSPtr &element, const std::function<void(const SkinElementSPtr &)> &visit)
{
    visit(element);
    // The loop holds a reference into the child list, so visit must not add or remove children of
    // an element that is being walked. editEveryRecord() therefore removes its element after the
    // walk has ended.
    for (const SkinElementSPtr &child : element->children)
        forEachElement(child, visit);
}

// Every kind the factory makes, each with an action with a filter, a modifier and a logic
// block (the kinds after the container inside it), beside a variable with a block, a
// sound, files and an exposed colour.
SkinSPtr everyRecord()
{
    const SkinSPtr skin = Skin::create();
    // The check mark lies outside Latin-1, so a step that narrowed the notes to it would change
    // the written text.
    skin->skinNotes = QStringLiteral("notes ✓");
    SkinElementSPtr parent = skin->root();
    for (int typeId = 1; typeId <= HighestTypeId; ++typeId) {
        const SkinElementSPtr element = createSkinElement(typeId, skin);
        if (!element)
            continue;
        // The element gets its own shared pointer before it joins the tree and before records name
        // it as their owner. The tests that build elements by hand keep the same order.
        element->setSharedThis(element);
        parent->appendChild(element);
        element->setId(QStringLiteral("kind %1").arg(typeId));
        auto action = SkinElementActionSPtr::create(element);
        action->type = skinActionTypeKeys.id(QStringLiteral("hide"));
        // This is the id the container gets on its turn in this loop, so the target exists once
        // the loop is done, though the first kinds name it before it is made.
        action->actionTarget = QStringLiteral("kind 9");
        // The filter is a logic expression that belongs to the action and not to a block, so it
        // takes both the action and the element. independentCopySharesNothing() checks both links
        // in the copy.
        auto filter = SkinElementLogicExpressionSPtr::create(action.data(), element);
        filter->addCondition(condition(QStringLiteral("2")));
        action->filterExpressions.append(filter);
        element->actions.append(action);
        auto modifier = SkinElementModifierSPtr::create(element);
        modifier->type = skinModifierTypeKeys.id(QStringLiteral("movex"));
        modifier->factor = 0.5f;
        element->modifiers.append(modifier);
        element->logicBlocks.append(alphaBlock(element));
        // From here on new kinds go into the container. It thereby stays the last child of the
        // root, and removing that last child takes the container away together with every kind
        // made after it.
        if (typeId == ContainerTypeId)
            parent = element;
    }
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The pictures are set once the tree is complete. The casts pick elements by class instead of
    // by type id, so a kind derived from the image or the code class is filled too.
    forEachElement(skin->root(), [&picture](const SkinElementSPtr &element) {
        if (const auto image = element.dynamicCast<SkinElementImage>())
            image->images.at(0)->setImage(picture);
        if (const auto code = element.dynamicCast<SkinElementCode>()) {
            auto file = QSharedPointer<SkinLocalFile>::create();
            file->fileName = QStringLiteral("code.css");
            file->data = "b {}";
            code->localFiles.append(file);
        }
    });

    // The variable is made first because its logic block is created with a pointer to it. The
    // expression takes the variable property where the element blocks take alpha.
    auto *variable = new SkinVariable;
    variable->name = QStringLiteral("v");
    variable->logicBlock = SkinElementLogicBlockSPtr::create(variable);
    auto expression = SkinElementLogicExpressionSPtr::create(variable->logicBlock.data(), SkinLogicVariable);
    expression->newValue = QStringLiteral("3");
    expression->addCondition(condition(QStringLiteral("4")));
    variable->logicBlock->addExpression(expression);
    skin->variables.append(variable);
    // The sound refers back to the skin through a weak pointer. A strong one would form a circle
    // with the skin's own list of sounds, and neither would ever be freed.
    auto sound = SkinSoundSPtr::create(skin);
    sound->setId(QStringLiteral("click"));
    sound->data = "RIFF sound";
    skin->sounds.append(sound);
    auto external = QSharedPointer<SkinExternalFile>::create();
    external->url = QStringLiteral("https://example.com/a.js");
    skin->externalFiles.append(external);
    auto local = QSharedPointer<SkinLocalFile>::create();
    local->fileName = QStringLiteral("skin.css");
    local->data = "a {}";
    skin->localFiles.append(local);
    auto color = QSharedPointer<SkinExternalizedColor>::create();
    color->title = QStringLiteral("Accent");
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->category = 1;
    // The elements are named by the text of their ids and not by pointers, so this record holds no
    // link into the tree.
    sub->skinElements << QStringLiteral("kind 7");
    color->subColors.append(sub);
    skin->externalizedColors.append(color);
    return skin;
}

// "skin.xml" and every asset, as saving would write them.
QMap<QString, QByteArray> writtenForm(const Skin &skin)
{
    // Gives a form in which two skins can be compared with one test for equality. The map is
    // sorted by name, so the order in which entries were written does not count.
    ZipWriter archive;
    // writeXml() puts the assets into the archive and returns the document, which it does not add
    // itself. It has to run before the archive is read back, or no asset would be found there.
    QMap<QString, QByteArray> files{{QStringLiteral("skin.xml"), skin.writeXml(&archive)}};
    const std::unique_ptr<ZipReader> written = readBack(archive);
    for (const ZipReader::Entry &entry : readEntries(*written))
        files.insert(entry.name, entry.data);
    return files;
}

// Changes every record of the skin in place, as edits do.
void editEveryRecord(const Skin &skin)
{
    // The skin is const, but its elements are reached through shared pointers and can be changed
    // all the same. The at(0) calls rely on everyRecord() having given each action a filter and
    // each block an expression with a condition. The root has no such records, so for it only the
    // position changes.
    forEachElement(skin.root(), [](const SkinElementSPtr &element) {
        // Adding to the present value changes the position whatever it was; a fixed number might
        // equal it and leave the written form as before.
        element->setX(element->x() + 1);
        for (const SkinElementActionSPtr &action : element->actions) {
            action->actionValue = QStringLiteral("edited");
            action->filterExpressions.at(0)->conditions.at(0)->compareValue = QStringLiteral("9");
        }
        for (const SkinElementModifierSPtr &modifier : element->modifiers)
            modifier->factor = 7;
        for (const SkinElementLogicBlockSPtr &block : element->logicBlocks) {
            block->expressions.at(0)->newValue = QStringLiteral("0.9");
            block->expressions.at(0)->conditions.at(0)->compareValue = QStringLiteral("9");
        }
        // The new picture is 2 by 2 where everyRecord() set one of 4 by 4, so the size alone makes
        // it differ and its unfilled pixels do not matter.
        if (auto image = element.dynamicCast<SkinElementImage>())
            image->images.at(0)->setImage(QImage(2, 2, QImage::Format_ARGB32));
        if (auto code = element.dynamicCast<SkinElementCode>(); code && !code->localFiles.isEmpty())
            code->localFiles.at(0)->data = "edited";
    });
    skin.variables.at(0)->logicBlock->expressions.at(0)->conditions.at(0)->compareValue = QStringLiteral("9");
    skin.sounds.at(0)->data = "edited";
    skin.localFiles.at(0)->data = "edited";
    skin.externalFiles.at(0)->url = QStringLiteral("edited.js");
    skin.externalizedColors.at(0)->subColors.at(0)->color = Qt::blue;
    // Done last, since the elements inside it have to be edited first. It also tests that the copy
    // has a child list of its own, not only elements of its own.
    skin.root()->children.removeLast();
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in "_data"
// is no test: it fills the table from which the test of the same name is run once for each row.
class tst_SkinFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before all tests. Helpers such as condition() and everyRecord() ask the
    // vocabulary for ids and depend on it being filled.
    void initTestCase() { fillSkinVocabulary(); }
    // Runs again before every test function and every data row, so what it sets up holds for each
    // of them separately.
    void init() { failOnAnyWarning(); }

    void fixtureReads();
    void fixtureRoundTrips();
    void baseKeys_data();
    void baseKeys();
    void legacyUpgradeRunsOnce();
    void legacyRectangleSizes();
    void scriptIdentifiers_data();
    void scriptIdentifiers();
    void unreadableFiles_data();
    void unreadableFiles();
    void oversizedDocumentIsNotInflated();
    void documentBeyondItsHeaderIsDamaged();
    void mostElementsFitTheReadSize();
    void swfElementsAreReported();
    void damagedAssetsAreReported();
    void picturesBeyondBoundsAreLeftOut_data();
    void picturesBeyondBoundsAreLeftOut();
    void onePictureIsReadOnce_data();
    void onePictureIsReadOnce();
    void oneAnimationIsReadOnce_data();
    void oneAnimationIsReadOnce();
    void picturesBeyondTheDocumentBudgetAreLeftOut_data();
    void picturesBeyondTheDocumentBudgetAreLeftOut();
    void fullBudgetTakesCopiesAndFreedRoom_data();
    void fullBudgetTakesCopiesAndFreedRoom();
    void defaultsWhenAbsent();
    void saveFailureKeepsRememberedName();
    void saveRefusesWhatWouldNotOpen();
    void saveRefusesPicturesBeyondTheBudget();
    void copyIsDeep();
    void independentCopySharesNothing();
    void treeHasNoCycles();
    void treeOperations();
    void skinFolders();
};

// Loads the fixture and checks what became of each odd key, including the records that are turned
// into something else.
void tst_SkinFile::fixtureReads()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    // The second argument decides whether the load shows messages; false keeps it quiet. A result
    // of 0 means the skin was read, even though parts of it were dropped.
    QCOMPARE(skin->load(writeSkinFile(dir, fixtureBytes()), false), 0);
    QCOMPARE(skin->width, 800);
    QCOMPARE(skin->height, 600);
    QCOMPARE(skin->grid, 4);
    QCOMPARE(skin->marginLeft, 3);
    QCOMPARE(skin->language(), QStringLiteral("de"));
    QCOMPARE(skin->skinNotes, QStringLiteral("notes"));
    QCOMPARE(skin->embeddedStylesheet, Skin::defaultEmbeddedStylesheet());

    const SkinElementSPtr root = skin->root();
    QCOMPARE(root->children.size(), 2);
    const SkinElementSPtr a = root->children.at(0);
    QCOMPARE(a->typeId(), 9);
    QCOMPARE(a->parent(), root);
    // The fixture gives alpha as 1 and the older "Alpha" as 0.5, and the older key wins. In
    // baseKeys() an alpha of 0.7 beats the same older key, so a new key of 1 gives way and another
    // value does not.
    QCOMPARE(a->alpha, 0.5f);
    QCOMPARE(a->keyText, QStringLiteral(" "));
    // The fixture says "none" together with a hand cursor, which ends as 2. A cursor of "default"
    // in the same place stays 1, as baseKeys() checks.
    QCOMPARE(a->cursor, 2);
    QVERIFY(a->permeable);
    // The SWF element and the element without type or image are gone with their subtrees.
    QCOMPARE(a->children.size(), 1);
    QCOMPARE(a->children.at(0)->id(), QStringLiteral("button_1"));
    QCOMPARE(a->children.at(0)->parent(), a);

    // Actions: sources filled in; the old modifier action became a modifier.
    QCOMPARE(a->actions.size(), 4);
    QCOMPARE(a->actions.at(0)->source, 5); // zoomin: pressed
    QCOMPARE(a->actions.at(1)->source, 3); // hide: click
    QCOMPARE(a->actions.at(2)->type, 0);
    QCOMPARE(a->actions.at(3)->actionValue, QStringLiteral("1/2")); // versioned skin: kept
    // The converted action comes first, before the two modifiers of the file. Its name splits into
    // scaley and pan, the first value 5 becomes the offset, and the second, "abc", is no number
    // and leaves the factor at 1. The modifier of unknown type is still in the list and disappears
    // only on saving.
    QCOMPARE(a->modifiers.size(), 3);
    QCOMPARE(a->modifiers.at(0)->type, 4);
    QCOMPARE(a->modifiers.at(0)->source, 3);
    QCOMPARE(a->modifiers.at(0)->offset, 5.0f);
    QCOMPARE(a->modifiers.at(0)->factor, 1.0f);
    QCOMPARE(a->modifiers.at(1)->type, 5);
    QCOMPARE(a->modifiers.at(1)->source, 4);
    QCOMPARE(a->modifiers.at(1)->factor, 0.5f);
    QCOMPARE(a->logicBlocks.size(), 1);
    QCOMPARE(a->logicBlocks.at(0)->logicProperty, 5);
    QCOMPARE(a->logicBlocks.at(0)->expressions.at(0)->conditions.at(0)->logicTrigger, 2);
    // The key says hidden and the member says visible, so a 1 in the file becomes false.
    QVERIFY(!root->children.at(1)->guiVisible);
}

// Shows that writing settles in one step: the first save may differ from the fixture, but the file
// it makes is read and written again without any change.
void tst_SkinFile::fixtureRoundTrips()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    QCOMPARE(skin->load(writeSkinFile(dir, fixtureBytes()), false), 0);
    const QString saved = dir.filePath(QStringLiteral("saved.wzsk"));
    // The second argument tells save() to remember the name. The later save passes false, and the
    // remembered name is then still the first one.
    QCOMPARE(skin->save(saved, true), 0);
    QCOMPARE(skin->fileName(), saved);

    const QByteArray xml = skinXml(saved);
    // Compared as exact bytes, because a parser would accept other quotes, spaces or another order
    // of keys, and this test would not notice the change.
    QVERIFY(xml.startsWith("<?xml version='1.0' encoding='utf-8'?>\n<skin>\n  <elements>\n"));
    QDomDocument document;
    QVERIFY(document.setContent(xml));
    const QDomElement skinNode = document.documentElement();
    QCOMPARE(keyText(skinNode, "version"), QStringLiteral("5"));
    QCOMPARE(keyText(skinNode, "embeddedstylesheet"), Skin::defaultEmbeddedStylesheet());
    QCOMPARE(keyText(skinNode, "skinnotes"), QStringLiteral("notes"));
    const QDomElement elements = firstChild(skinNode, "elements");
    QVERIFY(firstChild(elements, "type").isNull()); // the root's own keys are left out
    QVERIFY(firstChild(elements, "id").isNull());
    const QDomElement a = firstChild(elements, "element");
    QCOMPARE(keyText(a, "type"), QStringLiteral("container"));
    QCOMPARE(keyText(a, "alpha"), QStringLiteral("0.5"));
    // The value is written under both spellings. Both have to agree, since the reader may take
    // either of them, depending on the first.
    QCOMPARE(keyText(a, "Alpha"), QStringLiteral("0.5"));
    QCOMPARE(keyText(a, "keytext"), QStringLiteral("Space"));
    QCOMPARE(keyText(a, "cursor"), QStringLiteral("pointer"));
    QCOMPARE(keyText(a, "width"), QStringLiteral("200"));
    // Four actions were in memory. The one of type 0 is left out here, and so is the modifier of
    // unknown type below.
    QCOMPARE(childTexts(a, "action", "type"),
             (QStringList{QStringLiteral("zoomin"), QStringLiteral("hide"), QStringLiteral("toggleposition")}));
    QCOMPARE(childTexts(a, "modifier", "type"), (QStringList{QStringLiteral("scaley"), QStringLiteral("movex")}));
    QCOMPARE(childTexts(a, "element", "id"), QStringList{QStringLiteral("button_1")});
    QVERIFY(!xml.contains("nan"));

    // Reading what was written and writing it again changes nothing.
    const SkinSPtr again = Skin::create();
    QCOMPARE(again->load(saved, false), 0);
    const QString resaved = dir.filePath(QStringLiteral("resaved.wzsk"));
    QCOMPARE(again->save(resaved, false), 0);
    // Equality of the whole document covers every key at once, also those that no line above looks
    // at.
    QCOMPARE(skinXml(resaved), xml);
    QCOMPARE(again->fileName(), saved);
}

void tst_SkinFile::baseKeys_data()
{
    QTest::addColumn<QString>("keys"); // inside a container element
    QTest::addColumn<QString>("version");
    // Tells the test which value to read. "action" stands for both values of the first action
    // joined by a bar, and "source" for the source of that action.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("expected");

    QTest::newRow("older alpha key") << "<Alpha>0.5</Alpha>"
                                     << "5"
                                     << "alpha"
                                     << "0.5";
    QTest::newRow("alpha wins over the older key") << "<alpha>0.7</alpha><Alpha>0.5</Alpha>"
                                                   << "5"
                                                   << "alpha"
                                                   << "0.7";
    // The element has no cursor key at all, so the 3 is what a container starts with. The next row
    // gets the same 3 for a keyword that is not known.
    QTest::newRow("no cursor keeps the kind's") << ""
                                                << "5"
                                                << "cursor"
                                                << "3";
    QTest::newRow("unknown cursor keyword") << "<cursor>hand</cursor>"
                                            << "5"
                                            << "cursor"
                                            << "3";
    QTest::newRow("hand cursor without cursor") << "<handcursor>1</handcursor>"
                                                << "5"
                                                << "cursor"
                                                << "2";
    QTest::newRow("cursor wins over hand cursor") << "<cursor>default</cursor><handcursor>1</handcursor>"
                                                  << "5"
                                                  << "cursor"
                                                  << "1";
    // An anchor of 12 falls back to 0 instead of being cut to the nearest valid value. An anchor
    // of 8 is valid: the older positions use it for the bottom right.
    QTest::newRow("anchor outside the grid") << "<anchor>12</anchor>"
                                             << "5"
                                             << "anchor"
                                             << "0";
    QTest::newRow("unknown unit keyword") << "<xunit>inches</xunit>"
                                          << "5"
                                          << "xUnit"
                                          << "0";
    const QString toggle = QStringLiteral("<action><type>toggleposition</type><source>click</source>"
                                          "<actionvalue>1</actionvalue><actionvalue2>2</actionvalue2></action>");
    // Without a version the values 1 and 2 are joined as "1/2" in the first value, and the second
    // is emptied, hence nothing after the bar. The next row has the same action with a version,
    // and both values stay as they were.
    QTest::newRow("toggle position without version") << toggle << "0"
                                                     << "action"
                                                     << "1/2|";
    QTest::newRow("toggle position with version") << toggle << "5"
                                                  << "action"
                                                  << "1|2";
    // The misspelling is the input under test: the reader has to know it as a keyword of its own.
    // Correcting it here would leave that untested.
    QTest::newRow("misspelt deactivate source") << "<action><type>hide</type><source>dectivate</source></action>"
                                                << "5"
                                                << "source"
                                                << "18";
}

void tst_SkinFile::baseKeys()
{
    QFETCH(QString, keys);
    QFETCH(QString, version);
    QFETCH(QString, member);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // Both texts go in with one call of arg(), which replaces the two places in a single pass.
    // With two calls, a percent sign and digit in the first text could be taken for a place to
    // fill.
    const QString xml = QStringLiteral("<skin><version>%1</version><elements><element><type>container</type>%2"
                                       "</element></elements></skin>")
                            .arg(version, keys);
    const SkinSPtr skin = Skin::create();
    QCOMPARE(skin->load(writeSkinFile(dir, xml.toUtf8()), false), 0);
    const SkinElementSPtr e = skin->root()->children.at(0);
    QString actual;
    if (member == QStringLiteral("alpha"))
        actual = QString::number(e->alpha);
    else if (member == QStringLiteral("cursor"))
        actual = QString::number(e->cursor);
    else if (member == QStringLiteral("anchor"))
        actual = QString::number(e->anchor());
    else if (member == QStringLiteral("xUnit"))
        actual = QString::number(e->xUnit());
    else if (member == QStringLiteral("action"))
        actual = e->actions.at(0)->actionValue + QLatin1Char('|') + e->actions.at(0)->actionValue2;
    else if (member == QStringLiteral("source"))
        actual = QString::number(e->actions.at(0)->source);
    // A member name that no branch knows leaves the actual text empty. Every row expects some
    // text, so a mistyped name fails instead of passing unnoticed.
    QCOMPARE(actual, expected);
}

// Loads a skin of version 2, checks the converted positions, and then makes sure that a saved skin
// is not converted a second time.
void tst_SkinFile::legacyUpgradeRunsOnce()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    QCOMPARE(skin->load(writeSkinFile(dir, legacy), false), 0);
    // The geometry is already converted at this point, yet the skin still reports the version of
    // its file. Only the saved document carries version 5.
    QCOMPARE(skin->version(), 2);
    const SkinElementSPtr a = skin->root()->children.at(0);
    const SkinElementSPtr b = a->children.at(0);
    const SkinElementSPtr p = a->children.at(1)->children.at(0);
    QCOMPARE(a->x(), 10.0);
    QCOMPARE(a->y(), 20.0);
    // Bottom right: the distance of the far edge.
    QCOMPARE(b->x(), -45.0);
    // The older convention measures to the near edge. With x 5 and width 40 the far edge is 45
    // away, with y 6 and height 20 it is 26, and both become negative because they are counted
    // from the bottom right.
    QCOMPARE(b->y(), -26.0);
    // Logic positions become distances from the anchor point (here a's bottom right at
    // 210, 120); parts that are missing or not numbers stay as they were.
    const QStringList values{QStringLiteral("70/50"), QStringLiteral("70"), QStringLiteral("abc/40"),
                             QStringLiteral("")};
    // For "100/50" the far edges lie at 100 + 40 and 50 + 20, so the distances are 210 - 140 = 70
    // and 120 - 70 = 50. A y of 60 gives 120 - 80 = 40 beside the text that stays. The lone "100"
    // becomes "70" without a second part, and the empty value remains empty.
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(b->logicBlocks.at(0)->expressions.at(i)->newValue, values.at(i));
    // Percentages inside a parent without size stay numbers.
    QCOMPARE(p->x(), 0.0);
    // The parent is 0 wide and 0 high, so a share of it would be a division by zero. The result
    // has to be 0, because a value that is not a number would be written to the file as "nan".
    QCOMPARE(p->logicBlocks.at(0)->expressions.at(0)->newValue, QStringLiteral("0/0"));

    const QString saved = dir.filePath(QStringLiteral("upgraded.wzsk"));
    QCOMPARE(skin->save(saved, false), 0);
    QVERIFY(!skinXml(saved).contains("nan"));
    const SkinSPtr reread = Skin::create();
    QCOMPARE(reread->load(saved, false), 0);
    // The new version is what stops a second conversion. If it ran again, the x of -45 with width
    // 40 would turn into 5.
    QCOMPARE(reread->version(), 5);
    const SkinElementSPtr b2 = reread->root()->children.at(0)->children.at(0);
    QCOMPARE(b2->x(), -45.0);
    QCOMPARE(b2->y(), -26.0);
    QCOMPARE(b2->logicBlocks.at(0)->expressions.at(0)->newValue, QStringLiteral("70/50"));
}

// Calls the conversion directly on a rectangle built by hand, without a file. The stored size
// loses one border width of 2, so 100 becomes 98 and a height of 50 in the logic block becomes 48.
void tst_SkinFile::legacyRectangleSizes()
{
    const SkinSPtr skin = Skin::create();
    auto box = QSharedPointer<SkinElementAbstractRectangle>::create(skin);
    box->setSharedThis(box);
    skin->root()->appendChild(box);
    box->setBorderWidth(2);
    box->setWidth(100, true);
    box->setHeight(7, true);
    auto block = SkinElementLogicBlockSPtr::create(box, SkinLogicSize);
    for (const char *value : {"100/50", "100", "wide/50"}) {
        auto expression = SkinElementLogicExpressionSPtr::create();
        expression->newValue = QString::fromLatin1(value);
        block->addExpression(expression);
    }
    // The block has to be in the element's list before the conversion, which reaches the logic
    // values through the element. The test keeps its own pointer to read them afterwards.
    box->logicBlocks.append(block);
    skin->upgradeLegacyGeometry(box, false);
    QCOMPARE(box->storedWidth(), 98.0f);
    QCOMPARE(box->storedHeight(), 7.0f); // 5 would be too small: kept
    QCOMPARE(block->expressions.at(0)->newValue, QStringLiteral("98/48"));
    QCOMPARE(block->expressions.at(1)->newValue, QStringLiteral("98"));
    QCOMPARE(block->expressions.at(2)->newValue, QStringLiteral("wide/48"));
}

void tst_SkinFile::scriptIdentifiers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("identifier");

    QTest::newRow("spaces") << "button 1"
                            << "button_1";
    // Upper case letters are removed and not turned into lower case, so the first letter is lost.
    QTest::newRow("upper case dropped") << "Button 1"
                                        << "utton_1";
    QTest::newRow("empty") << ""
                           << "_";
    QTest::newRow("single digit") << "7"
                                  << "_7";
    QTest::newRow("leading digit") << "3d view"
                                   << "_3d_view";
    // The hyphen, the parentheses, the exclamation mark and the letter outside ASCII are dropped,
    // while the space becomes an underscore.
    QTest::newRow("other characters dropped") << "zoom-in (über)!"
                                              << "zoomin_ber";
    QTest::newRow("double underscore") << "a__b"
                                       << "a_b";
    // The two spaces, the two underscores and the last space make five underscores in a row, which
    // shrink to one. The row above gives the same identifier, so two different ids can end up
    // equal and the result alone is no unique name.
    QTest::newRow("runs of underscores") << "a  __ b"
                                         << "a_b";
}

void tst_SkinFile::scriptIdentifiers()
{
    QFETCH(QString, id);
    QFETCH(QString, identifier);
    QCOMPARE(makeScriptIdentifier(id), identifier);
}

void tst_SkinFile::unreadableFiles_data()
{
    // Read together with isArchive: empty content means no file when that is false, and an archive
    // without "skin.xml" when it is true.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<bool>("isArchive");
    QTest::addColumn<QString>("reason"); // what the message says beyond its form

    QTest::newRow("missing file") << QByteArray() << false << QString();
    QTest::newRow("not an archive") << QByteArray("just text") << false << QString();
    QTest::newRow("archive without skin.xml") << QByteArray() << true << QString();
    QTest::newRow("broken XML") << QByteArray("<skin><elements></skin>") << true << QString();
    // Neither the parser nor the reader after it are kept busy for good.
    QTest::newRow("a million nested elements")
        << "<skin><elements>" + QByteArray("<element><type>container</type>").repeated(1000000) << true
        << "Skin error: Elements are nested deeper than 256 levels.";
    // One element beyond the limit. The expected text names the limit, so the row follows when the
    // constant changes.
    QTest::newRow("more elements than any skin")
        << "<skin><elements>"
               + QByteArray("<element><type>container</type><id>a</id></element>").repeated(MaxSkinElements + 1)
               + "</elements></skin>"
        << true
        << QStringLiteral("Skin error: There are more than %1 elements named \"element\".").arg(MaxSkinElements);
    // Within every count of elements, keys and runs of text, beyond the budget of the whole
    // document: refused before its tree is built.
    QTest::newRow("more nodes than the budget")
        << "<skin><elements>" + QByteArray("<element>" + QByteArray("<k/>").repeated(999) + "</element>").repeated(4100)
               + "</elements></skin>"
        << true << "Skin error: The document holds more than";
    // 5000 texts of 4096 characters are 20,480,000 together, while each alone is far below the 16
    // MB that a single text may have. Only a sum over the whole document can refuse this.
    QTest::newRow("more text than the budget")
        << "<skin><elements><element>" + QByteArray("<t>" + QByteArray(4096, 'a') + "</t>").repeated(5000)
               + "</element></elements></skin>"
        << true << "Skin error: The document holds more than";
    // Elements of few nodes each that become records, and scripts, of many.
    QTest::newRow("actions beyond the budget")
        << "<skin><elements>"
               + QByteArray("<element><type>container</type>" + QByteArray("<action/>").repeated(999) + "</element>")
                     .repeated(400)
               + "</elements></skin>"
        << true << "Skin error: The document holds more than";
    // The document is short and its element count is within the limit. The cost lies in what each
    // scroll area turns into, which has to be counted as well. saveRefusesWhatWouldNotOpen() uses
    // the same number for the way out.
    QTest::newRow("scroll areas beyond the budget")
        << "<skin><elements>" + QByteArray("<element><type>scrollarea</type></element>").repeated(2300)
               + "</elements></skin>"
        << true << "Skin error: The document holds more than";
    // One byte over 16 MB, and the only text of that size, so the limit for a single text is what
    // refuses it.
    QTest::newRow("one text of megabytes")
        << "<skin><elements><element><type>code</type><code>" + QByteArray((16 << 20) + 1, 'a')
               + "</code></element>"
                 "</elements></skin>"
        << true << "Skin error: A text is longer than 16 MB.";
    // 300 attributes of 5 bytes each make 1500 bytes, beyond the 1024 of a tag. Repeating a name
    // is an XML error too, but the expected message is about the length, so the length has to be
    // checked first.
    QTest::newRow("a tag of many attributes") << "<skin " + QByteArray("a=\"\" ").repeated(300) + "/>" << true
                                              << "Skin error: A tag is longer than 1024 bytes.";
    // A prefix no declaration binds is no error to the document tree: read the same way, the
    // document is counted all the same.
    const QByteArray tooManyElements =
        QByteArray("<element><type>container</type></element>").repeated(MaxSkinElements + 1) + "</elements></skin>";
    const QString tooManyElementsReason =
        QStringLiteral("Skin error: There are more than %1 elements named \"element\".").arg(MaxSkinElements);
    QTest::newRow("an undeclared prefix before more elements than any skin")
        << "<skin><p:x/><elements>" + tooManyElements << true << tooManyElementsReason;
    QTest::newRow("an empty namespace before more elements than any skin")
        << "<skin xmlns:p=\"\"><elements>" + tooManyElements << true << tooManyElementsReason;
    // Every node the tree holds counts: instructions, namespace declarations, and the white space
    // an element keeps as its text.
    QTest::newRow("instructions beyond the budget") << "<skin>" + QByteArray("<?a?>").repeated(MaxSkinNodes) + "</skin>"
                                                    << true << "Skin error: The document holds more than";
    // 17,000 declarations of 1000 characters each. A whole tag has 1015 bytes and stays under the
    // limit of 1024, so only the sum over the document can refuse it.
    QTest::newRow("namespace declarations beyond the budget")
        << "<skin><elements><element>" + QByteArray("<k xmlns:a=\"" + QByteArray(1000, 'a') + "\"/>").repeated(17000)
               + "</element></elements></skin>"
        << true << "Skin error: The document holds more than";
    // Each text is 9 MB of spaces, within the limit for one text. Two of them together go beyond
    // the budget, which would not happen if blank text were passed over in the count.
    QTest::newRow("blank texts beyond the budget")
        << "<skin><elements>"
               + QByteArray("<element><code>" + QByteArray(9 << 20, ' ') + "</code></element>").repeated(2)
               + "</elements></skin>"
        << true << "Skin error: The document holds more than";
    // The tree holds names as texts: long ones, within every count of nodes and every tag's length,
    // weigh as much as values of that length.
    QTest::newRow("attribute names beyond the budget")
        << skinXmlOfLongNames(20000, 10, 93) << true << "Skin error: The document holds more than";
    // The names alone add up to 17,000,000 characters. Each tag has 1003 bytes, so the limit for a
    // tag does not apply.
    QTest::newRow("element names beyond the budget")
        << "<skin><skinnotes>" + QByteArray("<" + QByteArray(1000, 'n') + "/>").repeated(17000) + "</skinnotes></skin>"
        << true << "Skin error: The document holds more than";
    // Its declarations would be held whole before any element is counted.
    QTest::newRow("a document type") << QByteArray("<!DOCTYPE skin [<!ENTITY a \"\"><!ENTITY b \"\">]><skin/>") << true
                                     << "Skin error: The document declares a document type, which is not read.";
}

// A skin whose "skin.xml" claims, in the archive's headers, more than skin XML may hold: refused
// by the header, before anything is inflated or parsed.
void tst_SkinFile::oversizedDocumentIsNotInflated()
{
    ZipWriter archive;
    archive.addFile("<skin/>", QStringLiteral("skin.xml"));
    QByteArray bytes = archive.bytes();
    const quint32 claimed = quint32(MaxSkinXmlBytes + 1);
    // Writes the claimed size over the one in the first header with this signature; the archive
    // has one entry, so that is the right one. Numbers in a ZIP header are little-endian on every
    // platform. A failed QVERIFY leaves only the lambda, and the test goes on with the failure
    // recorded.
    const auto claim = [&bytes, claimed](const QByteArray &signature, int sizeOffset) {
        const qsizetype header = bytes.indexOf(signature);
        QVERIFY(header >= 0);
        qToLittleEndian(claimed, bytes.data() + header + sizeOffset);
    };
    // The size is stored in both headers, so both are changed. With only one changed they would
    // contradict each other, and the result would depend on which one a reader looks at.
    claim(QByteArray("PK\x03\x04"), 22); // local header: uncompressed size
    claim(QByteArray("PK\x01\x02"), 24); // central directory: uncompressed size
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("claims.wzsk"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    // The file is closed before the load, because a QFile may still hold bytes in its buffer that
    // another reader of the file would miss.
    out.close();

    const auto skin = RecordingSkin::create();
    QCOMPARE(skin->load(file, true), -2);
    // The position is the first line and column because no parser has run: the refusal comes from
    // the header alone.
    QCOMPARE(skin->loadError(), QStringLiteral("Skin error: The document is larger than 256 MB.\nLine 1, Column 1"));
    QCOMPARE(skin->messages.size(), 1);
}

// A "skin.xml" that inflates past what its header claims is cut there: the archive is damaged,
// and the message says so, not that the document ends too early.
void tst_SkinFile::documentBeyondItsHeaderIsDamaged()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("underclaims.wzsk"));
    QFile out(file);
    // The entry has to inflate to clearly more than its header says, hence the repeated elements.
    // The document itself is well formed, so the damage is the only thing to report.
    const QByteArray bytes = archiveUnderclaiming(QStringLiteral("skin.xml"),
                                                  "<skin>" + QByteArray("<elements/>").repeated(100) + "</skin>");
    QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
    out.close();

    const auto skin = RecordingSkin::create();
    QCOMPARE(skin->load(file, true), -2);
    // The text has to name the entry. A reader that passed the cut data on to the parser would
    // instead report a missing end tag.
    QCOMPARE(skin->loadError(), QStringLiteral("Skin error: The archive's entry 'skin.xml' is damaged: it holds other "
                                               "data than its header says.\nLine 1, Column 1"));
    QCOMPARE(skin->messages.size(), 1);
}

// Guards the relation between two limits: if elements grow more keys, a skin with the most
// elements allowed must still fit the size that a load accepts.
void tst_SkinFile::mostElementsFitTheReadSize()
{
    // Every kind of element, written whole three containers deep with an action and a
    // logic block: a skin of the most elements of these must open again.
    const SkinSPtr skin = Skin::create();
    SkinElementSPtr parent = skin->root();
    constexpr int ContainerType = 9;
    constexpr int Depth = 3;
    for (int level = 0; level < Depth; ++level) {
        const SkinElementSPtr box = createSkinElement(ContainerType, skin);
        box->setSharedThis(box);
        parent->appendChild(box);
        parent = box;
    }
    constexpr int LastType = 22;
    // The three containers are written as well and are counted from the start; otherwise the
    // average would come out too high.
    int written = Depth;
    // Tries ids beyond HighestTypeId and from 0 on. Those for which the factory makes nothing are
    // skipped and not counted.
    for (int type = 0; type <= LastType; ++type) {
        const SkinElementSPtr element = createSkinElement(type, skin);
        if (!element)
            continue;
        element->setSharedThis(element);
        element->setId(QStringLiteral("Element %1").arg(type));
        auto action = SkinElementActionSPtr::create(element);
        action->actionTarget = QStringLiteral("Element 0");
        element->actions.append(action);
        element->logicBlocks.append(SkinElementLogicBlockSPtr::create(element, SkinLogicAlpha));
        parent->appendChild(element);
        ++written;
    }
    ZipWriter archive;
    // The average includes the head of the document, so it errs a little on the high side, apart
    // from rounding down. The 64-bit type keeps the product with the largest element count from
    // overflowing.
    const qint64 bytesPerElement = skin->writeXml(&archive).size() / written;
    QVERIFY2(bytesPerElement * MaxSkinElements <= MaxSkinXmlBytes, qPrintable(QString::number(bytesPerElement)));

    // Texts, the kind of the most keys and the longest names, written whole as often as a skin may
    // hold elements stay within every budget of the document (names count as text): the skin saves,
    // and so opens again.
    constexpr int TextType = 8;
    const SkinSPtr texts = Skin::create();
    for (int i = 0; i < MaxSkinElements; ++i) {
        const SkinElementSPtr element = createSkinElement(TextType, texts);
        element->setSharedThis(element);
        element->setId(QStringLiteral("Text %1").arg(i));
        element->actions.append(SkinElementActionSPtr::create(element));
        element->logicBlocks.append(SkinElementLogicBlockSPtr::create(element, SkinLogicAlpha));
        texts->root()->appendChild(element);
    }
    QTemporaryDir dir;
    // No second load is needed: save() applies the document's budgets itself and would return
    // another value than 0 for a skin beyond them.
    QCOMPARE(texts->save(dir.filePath(QStringLiteral("texts.wzsk")), false), 0);
}

void tst_SkinFile::unreadableFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, isArchive);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.wzsk"));
    // An archive is written in any case, with the content under "skin.xml", or with an empty
    // "other.xml" when there is no content. Without either flag or content nothing is written and
    // the load meets a missing file.
    if (isArchive) {
        ZipWriter archive;
        archive.addFile(content, QLatin1String(content.isEmpty() ? "other.xml" : "skin.xml"));
        archive.save(file);
    } else if (!content.isEmpty()) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    const auto skin = RecordingSkin::create();
    // A value that differs from the default of 640, so a failed load that reset the skin would be
    // noticed.
    skin->width = 123;
    const SkinElementSPtr root = skin->root();
    QCOMPARE(skin->load(file, false), -2);
    // Compares the pointers: the old tree itself has to remain, not an equal new one. The document
    // must therefore be read completely before the skin is changed.
    QCOMPARE(skin->root(), root);
    QCOMPARE(skin->width, 123);
    // The name is taken over although the load failed and the content is still the old one.
    QCOMPARE(skin->fileName(), file);
    QVERIFY(skin->messages.isEmpty());

    QCOMPARE(skin->load(file, true), -2);
    QCOMPARE(skin->messages.size(), 1);
    QCOMPARE(skin->messages.first().kind, Skin::MessageKind::Critical);
    QCOMPARE(skin->messages.first().title, QStringLiteral("Loading Skin"));
    QVERIFY(skin->loadError().startsWith(QStringLiteral("Skin error: ")));
    QVERIFY(skin->loadError().contains(QStringLiteral("\nLine ")));
    // Every text starts with an empty string, so the rows without a reason pass here and are
    // checked only for the form of the message.
    QVERIFY2(skin->loadError().startsWith(reason), qPrintable(skin->loadError()));
    // The message names the file: the user may have several skins open.
    QCOMPARE(skin->messages.first().text, QStringLiteral("The skin file '%1' could not be read.\n%2")
                                              .arg(QDir::toNativeSeparators(file), skin->loadError()));
}

void tst_SkinFile::swfElementsAreReported()
{
    QTemporaryDir dir;
    const QString file = writeSkinFile(dir, fixtureBytes());
    const auto quiet = RecordingSkin::create();
    QCOMPARE(quiet->load(file, false), 0);
    QVERIFY(quiet->messages.isEmpty());
    // The quiet load drops the same SWF elements but leaves this flag unset, while the reporting
    // load below sets it. Code that reads the flag therefore has to know how the skin was loaded.
    QVERIFY(!quiet->droppedElements);

    const auto told = RecordingSkin::create();
    QCOMPARE(told->load(file, true), 0);
    QCOMPARE(told->messages.size(), 1);
    QVERIFY(told->messages.first().text.startsWith(QStringLiteral("This skin contains SWF elements")));
    QVERIFY(told->droppedElements);
}

void tst_SkinFile::damagedAssetsAreReported()
{
    QTemporaryDir dir;
    // Only what the document names is read, and so only its damage is found.
    ZipWriter archive;
    archive.addFile("<skin><elements><element><type>image</type><id>b</id><image>button_1.png</image></element>"
                    "</elements></skin>",
                    QStringLiteral("skin.xml"));
    archive.addFile("picture", QStringLiteral("button_1.png"));
    QByteArray bytes = archive.bytes();
    // Flipping one bit makes the stored checksum differ whatever it was. Index 1 is the picture,
    // since entries are listed in the order they were added, and the offset leads to the checksum
    // in its local header.
    bytes[archive.entries().at(1).localHeaderOffset + 14] ^= 1; // its CRC
    const QString file = dir.filePath(QStringLiteral("damaged.wzsk"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const auto skin = RecordingSkin::create();
    // A damaged picture does not fail the load: the result is 0 and the user gets a warning, where
    // an unreadable document gives -2 and a critical message.
    QCOMPARE(skin->load(file, true), 0);
    QCOMPARE(skin->messages.size(), 1);
    QCOMPARE(skin->messages.first().kind, Skin::MessageKind::Warning);
    QVERIFY(skin->messages.first().text.contains(QStringLiteral("button_1.png")));
}

void tst_SkinFile::picturesBeyondBoundsAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("picture");
    // What the warning says of it after its name; empty for a picture named as too large.
    QTest::addColumn<QString>("why");

    QTest::newRow("SVG document beyond the bytes")
        << QByteArray("svg") << QStringLiteral("big.svg") << svgOfRectangles(MaxSkinPictureBytes + 1) << QString();
    // Inflated whenever it is drawn: a few kilobytes in the archive.
    QTest::newRow("SVGZ document inflating beyond the bytes")
        << QByteArray("svg") << QStringLiteral("big.svgz") << gzipOf(svgOfRectangles(MaxSkinPictureBytes + 1))
        << QString();
    // 4097 by 4096 is one column more than a square of 4096, so the row lies just past that size
    // and not far beyond it.
    QTest::newRow("PNG picture beyond the pixels")
        << QByteArray("image") << QStringLiteral("big.png") << pngClaiming(QSize(4097, 4096)) << QString();
    // 100,000 by 100,000 is 10,000,000,000, which does not fit into 32 bits. The count has to be
    // made in a wider type, or it would come out wrong.
    QTest::newRow("PNG picture of gigapixels")
        << QByteArray("image") << QStringLiteral("big.png") << pngClaiming(QSize(100000, 100000)) << QString();
    // Its pictures the renderer decodes whole, and with them the document.
    QTest::newRow("SVG document of pictures beyond the pixels")
        << QByteArray("svg") << QStringLiteral("big.svg")
        << svgOfEmbeddedPictures(2, pngOfSize(QSize(4096, 4096), PngGrey)) << QString();
    // The same, however the document spells its addresses: the reader sees the same pictures.
    QTest::newRow("SVG document of pictures beyond the pixels, a character reference in their addresses")
        << QByteArray("svg") << QStringLiteral("big.svg")
        << svgOfEmbeddedPictures(2, pngOfSize(QSize(4096, 4096), PngGrey)).replace("base64,", "base64&#44;")
        << QString();
    // What Qt's handlers make room for and walk, beyond what their header queries tell.
    QTest::newRow("GIF picture of a screen beyond its frame")
        << QByteArray("image") << QStringLiteral("big.gif") << gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)})
        << QString();
    // This row has a reason, and so do the next two: the picture contradicts itself, and is
    // reported in other words than one that is merely too large.
    QTest::newRow("GIF picture of a frame beyond its screen")
        << QByteArray("image") << QStringLiteral("big.gif") << gifOfFrames(QSize(1, 1), {QRect(0, 0, 60000, 60000)})
        << QStringLiteral("its frame 1 claims 60000 × 60000 pixels at 0, 0, beyond its screen of 1 × 1");
    // A negative height is how a BMP says that its rows run from the top down. The message has to
    // give the 4096 without the sign.
    QTest::newRow("BMP picture claiming rows it does not hold")
        << QByteArray("image") << QStringLiteral("big.bmp") << bmpClaiming(QSize(4096, -4096))
        << QStringLiteral("it claims 4096 rows of");
    QTest::newRow("WebP animation of frames beyond its canvas")
        << QByteArray("image") << QStringLiteral("big.webp") << webpOfAnimation(QSize(16, 16), QSize(4000, 4000), 2)
        << QStringLiteral("its frame 1 claims 4000 × 4000 pixels at 0, 0, beyond its canvas of 16 × 16");
    QTest::newRow("SVG document of GIF pictures of screens beyond their frames")
        << QByteArray("svg") << QStringLiteral("big.svg")
        << svgOfEmbeddedPictures(2, gifOfFrames(QSize(5000, 5000), {QRect(0, 0, 1, 1)}), "image/gif") << QString();
    // In this encoding each letter of the document takes two bytes, so a search for the addresses
    // in the raw bytes would find nothing. The pictures are seen only if the text is decoded
    // first.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("SVG document of pictures beyond the pixels, in UTF-16")
        << QByteArray("svg") << QStringLiteral("big.svg")
        << QByteArray(utf16(QString::fromLatin1(svgOfEmbeddedPictures(2, pngOfSize(QSize(4096, 4096), PngGrey)))))
        << QString();
}

// A picture of a received skin is bounded before it is inflated or decoded: left out, and named.
void tst_SkinFile::picturesBeyondBoundsAreLeftOut()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, entry);
    QFETCH(QByteArray, picture);
    QFETCH(QString, why);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("received.wzsk"));
    QVERIFY(writeSkinWithPicture(file, kind, entry, picture));
    // Kept only for the rows with a reason, since those alone look for the same bytes in the
    // written archive.
    const QByteArray received = why.isEmpty() ? QByteArray() : picture;
    picture.clear();

    const auto skin = RecordingSkin::create();
    QCOMPARE(skin->load(file, true), 0);
    QCOMPARE(skin->messages.size(), 1);
    QCOMPARE(skin->messages.first().kind, Skin::MessageKind::Warning);
    const QString text = skin->messages.first().text;
    // A picture that is too large is named alone on the last line. One with a reason has its name,
    // a colon and the reason, and must not be called too large as well.
    if (why.isEmpty())
        QVERIFY2(text.contains(QLatin1String("too large")) && text.endsWith(QLatin1Char('\n') + entry),
                 qPrintable(text));
    else
        QVERIFY2(!text.contains(QLatin1String("too large"))
                     && text.contains(QLatin1Char('\n') + entry + QLatin1String(": ") + why),
                 qPrintable(text));
    // The warning stays available after the load, with the same text that was shown.
    QCOMPARE(skin->loadWarnings(), QStringList(text));
    // Only the picture is left out; its element remains in the tree.
    QCOMPARE(skin->root()->children.size(), 1);
    ZipWriter written;
    // The returned document is ignored. Only the assets in the archive matter here, because that
    // is where the bytes of a picture would be written.
    skin->writeXml(&written);
    const std::unique_ptr<ZipReader> read = readBack(written);
    QByteArrayList writtenData;
    for (const ZipReader::Entry &writtenEntry : readEntries(*read))
        writtenData << writtenEntry.data;
    // A picture no reader takes is kept undecoded, and written back as it came; a refused save
    // would not keep it either.
    if (!why.isEmpty()) {
        // The bytes are compared whole, so decoding the picture and encoding it again would fail.
        // As nothing is lost, the skin is not marked as having dropped elements, and saving is not
        // refused.
        QVERIFY(writtenData.contains(received));
        QVERIFY(!skin->droppedElements);
        QCOMPARE(skin->saveRefusal(), QString());
        return;
    }
    // Nothing of a picture too large reaches the element: what it would write back is empty.
    for (const QByteArray &data : std::as_const(writtenData))
        QVERIFY(data.size() < 1024);
}

void tst_SkinFile::onePictureIsReadOnce_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<bool>("archived"); // else the picture is in the document as Base64, as in a component

    for (const char *kind : {"image", "svg"}) {
        QTest::addRow("%s, archive entry", kind) << QByteArray(kind) << true;
        QTest::addRow("%s, Base64 text", kind) << QByteArray(kind) << false;
    }
}

// Every element that names one picture shares one decoded copy (one document for an SVG): a few
// kilobytes of elements cost no more than the picture itself.
void tst_SkinFile::onePictureIsReadOnce()
{
    QFETCH(QByteArray, kind);
    QFETCH(bool, archived);
    constexpr int Elements = 120;
    const bool svg = kind == "svg";
    // The SVG row wraps the raster picture, so it also goes through the reading of pictures inside
    // a document.
    const QByteArray picture = svg ? svgOfEmbeddedPictures(1, pngOfSize(QSize(64, 48))) : pngOfSize(QSize(64, 48));
    const auto skin = RecordingSkin::create();
    if (archived) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("received.wzsk"));
        QVERIFY(writeSkinWithPicture(file, kind, svg ? QStringLiteral("p.svg") : QStringLiteral("p.png"), picture,
                                     Elements));
        QCOMPARE(skin->load(file, true), 0);
    } else {
        const QByteArray element =
            "<element><type>" + kind + "</type><image>" + picture.toBase64() + "</image></element>";
        // There is no archive to pass, so the picture is taken from the text itself. The 120
        // elements carry equal texts, and the sharing has to come from their content and not from
        // an entry name.
        QCOMPARE(skin->readXml("<skin><elements>" + element.repeated(Elements) + "</elements></skin>", nullptr), 0);
    }
    QVERIFY(skin->messages.isEmpty());
    const QList<SkinElementSPtr> elements = skin->root()->children;
    QCOMPARE(elements.size(), Elements);
    // Gives the address of the held data, because equal content would not prove that it is shared.
    // The const accessors are needed: data() or bits() would detach a shared copy, and each
    // element would show an address of its own.
    const auto held = [svg](const SkinElementSPtr &element) {
        if (svg)
            return quintptr(element.dynamicCast<SkinElementSvg>()->normalData.constData());
        return quintptr(element.dynamicCast<SkinElementImage>()->images.first()->image().constBits());
    };
    // Without this, 120 elements that all hold nothing would have equal null addresses, and the
    // loop below would pass.
    QVERIFY(held(elements.first()));
    for (const SkinElementSPtr &element : elements)
        QCOMPARE(held(element), held(elements.first()));
}

void tst_SkinFile::oneAnimationIsReadOnce_data()
{
    QTest::addColumn<bool>("fonts");
    QTest::addColumn<QString>("how");
    for (const bool fonts : {false, true}) {
        for (const char *how : {"one entry", "two entries of the same bytes", "Base64 text"})
            QTest::addRow("%s, %s", fonts ? "with fonts" : "without fonts", how) << fonts << QString::fromLatin1(how);
    }
}

// Every element that names one Lottie animation (by an entry, another entry of the same bytes or
// its text) takes one copy of it, read and rid of its outside fonts once: 200 elements naming an
// animation of megabytes cost what the animation costs.
void tst_SkinFile::oneAnimationIsReadOnce()
{
    QFETCH(bool, fonts);
    QFETCH(QString, how);
    constexpr int Elements = 200;
    QByteArray animation = redSquareLottie;
    if (fonts) {
        // Takes off the closing brace of the animation so that the fonts can be added as its last
        // key; the added text ends with the brace again. One font has no address and has to stay,
        // the other points outside and has to go.
        animation.chop(1);
        animation += R"(,"fonts":{"list":[{"fName":"Sans","fFamily":"Sans","fStyle":"Regular"},)"
                     R"({"fName":"Far","fFamily":"Far","fPath":"https://fonts.example/far.css","origin":1}]}})";
    }
    const auto skin = RecordingSkin::create();
    QTemporaryDir dir;
    if (how == QLatin1String("Base64 text")) {
        const QByteArray element =
            "<element><type>lottie</type><lottiefile>" + animation.toBase64() + "</lottiefile></element>";
        QCOMPARE(skin->readXml("<skin><elements>" + element.repeated(Elements) + "</elements></skin>", nullptr), 0);
    } else {
        const bool two = how == QLatin1String("two entries of the same bytes");
        QByteArray xml = "<skin><elements>";
        // With two entries, the odd elements name "b.json" and the even ones "a.json". Both hold
        // the same bytes, so sharing by entry name alone would leave two copies.
        for (int i = 0; i < Elements; ++i)
            xml += "<element><type>lottie</type><lottiefile>" + QByteArray(two && i % 2 ? "b.json" : "a.json")
                   + "</lottiefile></element>";
        ZipWriter archive;
        archive.addFile(xml + "</elements></skin>", QStringLiteral("skin.xml"));
        archive.addFile(animation, QStringLiteral("a.json"));
        archive.addFile(animation, QStringLiteral("b.json"));
        const QString file = dir.filePath(QStringLiteral("received.wzsk"));
        QCOMPARE(archive.save(file), 0);
        QCOMPARE(skin->load(file, true), 0);
    }
    const QList<SkinElementSPtr> elements = skin->root()->children;
    QCOMPARE(elements.size(), Elements);
    const auto first = elements.first().dynamicCast<SkinElementLottie>();
    QVERIFY(first);
    // The flag follows the row: it is set when a font was removed and stays unset for an animation
    // without fonts.
    QCOMPARE(first->outsideFontsRemoved, fonts);
    QCOMPARE(first->lottieData.contains("far.css"), false);
    QCOMPARE(first->lottieData.contains("\"Sans\""), fonts);
    for (const SkinElementSPtr &element : elements) {
        const auto lottie = element.dynamicCast<SkinElementLottie>();
        // Asks whether both hold the same buffer. A comparison with == would also accept 200
        // separate copies.
        QVERIFY(lottie->lottieData.isSharedWith(first->lottieData));
        QCOMPARE(lottie->outsideFontsRemoved, fonts);
        // Digested once too: not one pass over the megabytes for each element.
        QVERIFY(lottie->digestedAnimation().digest().isSharedWith(first->digestedAnimation().digest()));
    }
    // The digest belongs to the data as held, after the outside fonts are gone, and not to the
    // bytes of the archive.
    QCOMPARE(first->digestedAnimation().digest(), WzDigestedBytes(first->lottieData).digest());
}

void tst_SkinFile::picturesBeyondTheDocumentBudgetAreLeftOut_data()
{
    QTest::addColumn<QByteArray>("kind");

    QTest::newRow("raster pictures") << QByteArray("image");
    QTest::newRow("SVG pictures of raster pictures") << QByteArray("svg");
}

// However the pixels are spread over pictures, the document holds no more than its budget: the
// pictures beyond it are left out, and named.
void tst_SkinFile::picturesBeyondTheDocumentBudgetAreLeftOut()
{
    QFETCH(QByteArray, kind);
    // As many pictures of the largest size as the budget holds, and one more. Each is allowed by
    // itself, so only the sum can refuse the last.
    constexpr int Pictures = MaxSkinDocumentPixels / MaxSkinPicturePixels + 1;
    QList<QByteArray> pictures;
    // The index makes the pictures differ. Equal ones would be shared and take no further room,
    // and the budget would never be reached.
    for (int i = 0; i < Pictures; ++i)
        pictures << (kind == "svg" ? svgOfEmbeddedPictures(1, largestPicture(i)) : largestPicture(i));
    QTemporaryDir dir;
    const QString file = writeSkinOfPictures(dir, pictures);
    QVERIFY(!file.isEmpty());

    const auto skin = RecordingSkin::create();
    QCOMPARE(skin->load(file, true), 0);
    const QString lastEntry = QStringLiteral("p%1.").arg(Pictures - 1);
    QCOMPARE(skin->loadWarnings().size(), 1);
    const QString warning = skin->loadWarnings().first();
    // Everything after the first line has to begin with the last picture, and there is only one
    // line break, so no other picture is named. The name is compared up to the dot because the
    // ending depends on the kind.
    QVERIFY2(warning.contains(QLatin1String("too large")) && warning.section(QLatin1Char('\n'), 1).startsWith(lastEntry)
                 && warning.count(QLatin1Char('\n')) == 1,
             qPrintable(warning));
    const QList<SkinElementSPtr> elements = skin->root()->children;
    QCOMPARE(elements.size(), Pictures);
    for (int i = 0; i < Pictures; ++i) {
        const SkinElementSPtr element = elements.at(i);
        const bool shown = kind == "svg" ? !element.dynamicCast<SkinElementSvg>()->normalData.isEmpty()
                                         : !element.dynamicCast<SkinElementImage>()->images.first()->image().isNull();
        // Pictures are taken in the order of the document, so the first ones keep their room and
        // the one past the budget is missing.
        QCOMPARE(shown, i < Pictures - 1);
    }
}

void tst_SkinFile::fullBudgetTakesCopiesAndFreedRoom_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("raster pictures") << QByteArray("image");
    QTest::newRow("SVG pictures of raster pictures, drawn") << QByteArray("svg");
}

// The budget holds what the document's elements hold. A document whose pictures fill it still
// takes copies of them (pasted, or from a component), and new pictures once the elements that
// held pictures are gone, also when they were drawn.
void tst_SkinFile::fullBudgetTakesCopiesAndFreedRoom()
{
    QFETCH(QByteArray, kind);
    const bool svg = kind == "svg";
    const auto picture = [svg](int index) {
        return svg ? svgOfEmbeddedPictures(1, largestPicture(index)) : largestPicture(index);
    };
    QList<QByteArray> pictures;
    // Here without the extra one: the budget is filled, and the load still gives no warning.
    for (int i = 0; i < MaxSkinDocumentPixels / MaxSkinPicturePixels; ++i)
        pictures << picture(i);
    QTemporaryDir dir;
    const QString file = writeSkinOfPictures(dir, pictures);
    QVERIFY(!file.isEmpty());
    const auto skin = RecordingSkin::create();
    QCOMPARE(skin->load(file, true), 0);
    QVERIFY(skin->loadWarnings().isEmpty());
    // As the canvas and the export draw them.
    for (const SkinElementSPtr &element : std::as_const(skin->root()->children)) {
        if (const auto drawn = element.dynamicCast<SkinElementSvg>()) {
            // Drawing may leave decoded pictures behind. They must not keep their room once the
            // elements are removed, which the end of this test checks.
            drawn->renderImages();
            QVERIFY(!drawn->normalImage.isNull());
        }
    }

    // Adds an element from a document of its own, with the picture as text and no archive, and
    // tells whether the picture was taken. Only a bool is returned, so no pointer is left in the
    // test that would keep the element alive and its room occupied.
    const auto inserted = [&skin, &kind, svg](const QByteArray &bytes) {
        QDomDocument component;
        component.setContent("<element><type>" + kind + "</type><image>" + bytes.toBase64() + "</image></element>");
        HlxConfigSkinElement node(component.documentElement());
        const SkinElementSPtr element = skin->root()->createChild(&node, nullptr);
        return svg ? !element.dynamicCast<SkinElementSvg>()->normalData.isEmpty()
                   : !element.dynamicCast<SkinElementImage>()->images.first()->image().isNull();
    };
    // Accepted although the budget is full, since the same picture is already held. The next one
    // is new and has to be refused.
    QVERIFY(inserted(pictures.first()));
    // The number of pictures is the first index not used yet, so this one equals none of those in
    // the skin.
    const QByteArray another = picture(int(pictures.size()));
    QVERIFY(!inserted(another));
    // Removes all elements, also the one whose picture was refused. The picture refused before
    // then fits, so room is given back and the refusal is not remembered.
    while (!skin->root()->children.isEmpty())
        skin->root()->removeDescendant(skin->root()->children.first());
    QVERIFY(inserted(another));
}

void tst_SkinFile::defaultsWhenAbsent()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    // Both members get values other than the expected ones first. Only then does the test show
    // that a load resets what the document does not mention, instead of leaving the old content.
    skin->embeddedStylesheet.clear();
    skin->skinNotes = QStringLiteral("x");
    QCOMPARE(skin->load(writeSkinFile(dir, "<skin/>"), false), 0);
    QCOMPARE(skin->width, 640);
    QCOMPARE(skin->height, 480);
    QCOMPARE(skin->grid, 1);
    QCOMPARE(skin->version(), 0);
    QCOMPARE(skin->embeddedStylesheet, Skin::defaultEmbeddedStylesheet());
    QVERIFY(skin->skinNotes.isEmpty());
    QVERIFY(skin->root());
    QVERIFY(skin->root()->children.isEmpty());

    // An emptied style sheet is not saved and comes back as the default.
    skin->embeddedStylesheet.clear();
    // Saving leaves out the empty style sheet, and a missing one is read as the default. An
    // emptied style sheet thus does not survive a save and a load.
    QCOMPARE(skin->save(dir.filePath(QStringLiteral("s.wzsk")), false), 0);
    QVERIFY(!skinXml(dir.filePath(QStringLiteral("s.wzsk"))).contains("embeddedstylesheet"));
    QCOMPARE(skin->load(dir.filePath(QStringLiteral("s.wzsk")), false), 0);
    QCOMPARE(skin->embeddedStylesheet, Skin::defaultEmbeddedStylesheet());

    // Without its self reference a skin cannot make elements: clear does nothing.
    Skin loose;
    loose.clear();
    QVERIFY(!loose.root());
}

void tst_SkinFile::saveFailureKeepsRememberedName()
{
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    // The folder does not exist, so the file cannot be written. The result is 1, and the name is
    // remembered although the save failed.
    const QString target = dir.filePath(QStringLiteral("missing/folder/x.wzsk"));
    QCOMPARE(skin->save(target, true), 1);
    QCOMPARE(skin->fileName(), target);
}

// A skin within the element count but beyond the budget of the whole document is not written:
// the file would never open again.
void tst_SkinFile::saveRefusesWhatWouldNotOpen()
{
    constexpr int ScrollAreaType = 10;
    // The same number as in the row of unreadableFiles_data() that a load refuses, so both
    // directions are held to one limit.
    constexpr int ScrollAreas = 2300;
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    for (int i = 0; i < ScrollAreas; ++i) {
        const SkinElementSPtr element = createSkinElement(ScrollAreaType, skin);
        QVERIFY(element);
        element->setSharedThis(element);
        skin->root()->appendChild(element);
    }
    const QString target = dir.filePath(QStringLiteral("x.wzsk"));
    QCOMPARE(skin->save(target, true), Skin::SaveBeyondLimits);
    QVERIFY2(skin->saveError().startsWith(QStringLiteral("The document holds more than")),
             qPrintable(skin->saveError()));
    // The refusal has to come before the file is created: a target that exists would be lost or
    // cut short by a save that stops halfway.
    QVERIFY(!QFileInfo::exists(target));

    // Keeps the first element and drops the rest. The same skin can then be saved, so a refusal
    // depends only on what the skin holds at that moment.
    skin->root()->children.resize(1);
    QCOMPARE(skin->save(target, true), 0);
    QCOMPARE(Skin::create()->load(target, false), 0);
}

// Pictures the user added from files, more together than a document may hold: not written, for
// a load would leave some of them out.
void tst_SkinFile::saveRefusesPicturesBeyondTheBudget()
{
    constexpr int ImageType = 3;
    constexpr int Pictures = MaxSkinDocumentPixels / MaxSkinPicturePixels + 1;
    QTemporaryDir dir;
    const SkinSPtr skin = Skin::create();
    for (int i = 0; i < Pictures; ++i) {
        const auto element = createSkinElement(ImageType, skin).dynamicCast<SkinElementImage>();
        QVERIFY(element);
        element->setSharedThis(element);
        skin->root()->appendChild(element);
        // Sets the bytes directly, as from a file. The budget of a load does not hold the pictures
        // back here, and the save is the first to refuse them.
        element->images.first()->setData(largestPicture(i), QStringLiteral("p%1.png").arg(i));
    }
    const QString target = dir.filePath(QStringLiteral("x.wzsk"));
    QCOMPARE(skin->save(target, true), Skin::SaveBeyondLimits);
    QVERIFY2(skin->saveError().startsWith(QStringLiteral("Its pictures hold")), qPrintable(skin->saveError()));
    QVERIFY(!QFileInfo::exists(target));

    // Without the last picture the rest fills the budget exactly. Loading without a warning shows
    // that save and load draw the line at the same place.
    skin->root()->children.removeLast();
    QCOMPARE(skin->save(target, true), 0);
    const auto reopened = RecordingSkin::create();
    QCOMPARE(reopened->load(target, true), 0);
    QVERIFY(reopened->loadWarnings().isEmpty());
}

void tst_SkinFile::copyIsDeep()
{
    QTemporaryDir dir;
    const SkinSPtr source = Skin::create();
    QCOMPARE(source->load(writeSkinFile(dir, legacy), false), 0);
    const SkinSPtr copy = Skin::create();
    copy->copyFrom(*source);
    // The source still reports 2, but its positions are already converted and the copy takes them
    // as they are. The copy therefore has to carry version 5; under the old number they could be
    // converted again.
    QCOMPARE(copy->version(), 5);
    const SkinElementSPtr a = source->root()->children.at(0);
    const SkinElementSPtr ca = copy->root()->children.at(0);
    QVERIFY(a != ca);
    QCOMPARE(ca->skin(), copy);
    QCOMPARE(ca->children.at(0)->x(), a->children.at(0)->x());
    // Compares pointers, while the next line compares the value: the block has to be another
    // object with the same content.
    QVERIFY(ca->children.at(0)->logicBlocks.at(0) != a->children.at(0)->logicBlocks.at(0));
    QCOMPARE(ca->children.at(0)->logicBlocks.at(0)->expressions.at(0)->newValue, QStringLiteral("70/50"));
}

// The live preview hands such a copy to another thread: the copy must write what the
// skin writes, link only inside itself, and stay as it was while the skin is edited.
void tst_SkinFile::independentCopySharesNothing()
{
    // Not const, because the test releases it later to see whether the copy depends on it.
    SkinSPtr skin = everyRecord();
    const QMap<QString, QByteArray> before = writtenForm(*skin);
    const SkinSPtr copy = skin->independentCopy();
    QCOMPARE(writtenForm(*copy), before);

    int elements = 0;
    // A QCOMPARE that fails in here leaves only this call of the lambda. The walk goes on, and the
    // failure is still recorded for the test.
    forEachElement(copy->root(), [&](const SkinElementSPtr &element) {
        ++elements;
        QCOMPARE(element->skin(), copy);
        for (const SkinElementSPtr &child : element->children)
            QCOMPARE(child->parent(), element);
        for (const SkinElementActionSPtr &action : element->actions) {
            QCOMPARE(action->element(), element);
            QCOMPARE(action->filterExpressions.at(0)->filterOwner(), action.data());
            QCOMPARE(action->filterExpressions.at(0)->element(), element);
        }
        for (const SkinElementModifierSPtr &modifier : element->modifiers)
            QCOMPARE(modifier->element(), element);
        for (const SkinElementLogicBlockSPtr &block : element->logicBlocks) {
            QCOMPARE(block->element(), element);
            QCOMPARE(block->expressions.at(0)->block(), block.data());
        }
    });
    int kinds = 0;
    forEachElement(skin->root(), [&kinds](const SkinElementSPtr &) { ++kinds; });
    // The links above are checked only for elements that the copy has. The equal count makes sure
    // that none is missing.
    QCOMPARE(elements, kinds);
    QCOMPARE(copy->variables.at(0)->logicBlock->variable(), copy->variables.at(0));
    QCOMPARE(copy->sounds.at(0)->skin.toStrongRef(), copy);

    editEveryRecord(*skin);
    // Proves that the edits reach the written form. Without this check, the next line would also
    // pass if editing had changed nothing.
    QVERIFY(writtenForm(*skin) != before);
    QCOMPARE(writtenForm(*copy), before);

    // Nothing of the copy keeps the skin alive.
    const QWeakPointer<Skin> gone = skin;
    const QWeakPointer<SkinElement> goneRoot = skin->root();
    // Releases the only strong pointer this test holds. A strong link left in the copy, to the
    // skin or to an element, would keep one of the weak pointers below from becoming null.
    skin.reset();
    QVERIFY(gone.isNull());
    QVERIFY(goneRoot.isNull());
    // Written once more after the original is freed, so the copy cannot depend on memory that
    // belonged to it.
    QCOMPARE(writtenForm(*copy), before);
}

// Releasing the skin frees the whole tree: nothing keeps itself alive.
void tst_SkinFile::treeHasNoCycles()
{
    QTemporaryDir dir;
    SkinSPtr skin = Skin::create();
    QCOMPARE(skin->load(writeSkinFile(dir, fixtureBytes()), false), 0);
    // Only weak pointers are kept, one for each kind of object in the tree. A strong one held by
    // the test would itself keep the object alive and spoil the result.
    const QWeakPointer<Skin> weakSkin = skin;
    const QWeakPointer<SkinElement> root = skin->root();
    const QWeakPointer<SkinElement> leaf = skin->root()->children.at(0)->children.at(0);
    const QWeakPointer<SkinElementAction> action = skin->root()->children.at(0)->actions.at(0);
    const QWeakPointer<SkinElementLogicBlock> block = skin->root()->children.at(0)->logicBlocks.at(0);
    // The strong pointer made here is a temporary and is gone before the reset. The check also
    // shows that an element finds its skin while that is alive.
    QVERIFY(leaf.toStrongRef()->skin() == skin);
    skin.reset();
    QVERIFY(weakSkin.isNull());
    QVERIFY(root.isNull());
    QVERIFY(leaf.isNull());
    QVERIFY(action.isNull());
    QVERIFY(block.isNull());
}

void tst_SkinFile::treeOperations()
{
    const SkinSPtr skin = Skin::create();
    const SkinElementSPtr root = skin->root();
    QList<SkinElementSPtr> made;
    for (int i = 0; i < 5; ++i) {
        auto e = SkinElementSPtr(new SkinElementContainer(skin));
        e->setSharedThis(e);
        e->setId(QString::number(i));
        made << e;
    }
    // appendChild() returns the index of the new child, so the first gives 0 and the second 1.
    QCOMPARE(root->appendChild(made[0]), 0);
    QCOMPARE(root->appendChild(made[1]), 1);
    for (int i = 2; i < 5; ++i)
        made[0]->appendChild(made[i]);
    made[0]->guiTreeOpen = false;
    // Starting the root at -1 gives its children depth 0 and made[2] depth 1. The depth is set
    // inside made[0] too, although that one is closed.
    QCOMPARE(root->updateTreeDepth(-1), 2);
    QCOMPARE(made[2]->treeDepth, 1);

    // Already a child: index 0 does not move it.
    made[1]->setParent(root, 0);
    QCOMPARE(root->children, (QList<SkinElementSPtr>{made[0], made[1]}));
    // Inserting an element that has a parent moves it: made[3] leaves made[0], which keeps made[2]
    // and made[4].
    root->insertChild(0, made[3]);
    QCOMPARE(root->children.first(), made[3]);
    QCOMPARE(made[0]->children.size(), 2);

    // The element is a grandchild of the root, so the search goes below the direct children. Its
    // parent is cleared, and a second call finds nothing and returns false.
    QVERIFY(root->removeDescendant(made[4]));
    QVERIFY(!made[4]->parent());
    QCOMPARE(made[0]->children, QList<SkinElementSPtr>{made[2]});
    QVERIFY(!root->removeDescendant(made[4]));

    // Marks everything still in the tree. made[4] lives on only through the list in this test and
    // has to stay unmarked.
    root->setMarkedRecursive(true);
    QVERIFY(made[2]->marked);
    QVERIFY(!made[4]->marked);

    // An element written on its own (counter 0) keeps its keys; the modifier without
    // a source and the action without a type are left out.
    QDomDocument document;
    document.appendChild(document.createElement(QStringLiteral("element")));
    HlxConfigSkinElement node(document.documentElement());
    auto action = SkinElementActionSPtr::create(made[2]);
    made[2]->actions << action;
    auto modifier = SkinElementModifierSPtr::create(made[2]);
    modifier->type = 1;
    made[2]->modifiers << modifier;
    int counter = 0;
    // The counter goes from 0 to 1 for the one element written. There is no archive, which is fine
    // for a container without assets. The next checks need its type and id to be present, whereas
    // the root of a whole skin leaves them out.
    made[2]->writeConfig(&node, nullptr, counter);
    QCOMPARE(counter, 1);
    QCOMPARE(node.stringValue("type", {}), QStringLiteral("container"));
    QCOMPARE(node.stringValue("id", {}), QStringLiteral("2"));
    QVERIFY(node.actions().isEmpty());
    QVERIFY(node.modifiers().isEmpty());
}

void tst_SkinFile::skinFolders()
{
    QSettings settings;
    // Clears what an earlier run may have left: a check that fails returns at once and never
    // reaches the removal at the end.
    settings.remove("General");
    const QString base = appDataDir().absolutePath() + QStringLiteral("/TallowmereSoftware/Rotavista4/");
    QCOMPARE(skinDir(false).absolutePath(), base + QStringLiteral("Skins"));
    QCOMPARE(skinDir(true).absolutePath(), base + QStringLiteral("VrSkins"));
    QCOMPARE(skinComponentsDir().absolutePath(), base + QStringLiteral("SkinComponents"));
    // Comes after the calls above because asking for the folder has to create it.
    QVERIFY(QFileInfo(base + QStringLiteral("VrSkins")).isDir());

    QTemporaryDir chosen;
    settings.setValue("General/skin/dir", chosen.path());
    settings.setValue("General/skin/componentsdir", chosen.path() + QStringLiteral("/parts"));
    QCOMPARE(skinDir(false).absolutePath(), chosen.path());
    // The chosen folder applies to the ordinary skins only; the other folder keeps its default
    // place. The components have a setting of their own.
    QCOMPARE(skinDir(true).absolutePath(), base + QStringLiteral("VrSkins"));
    QCOMPARE(skinComponentsDir().absolutePath(), chosen.path() + QStringLiteral("/parts"));
    settings.remove("General");
}

// Runs with a core application only, so the tests need no display. QImage works without a GUI
// application.
QTEST_GUILESS_MAIN(tst_SkinFile)
#include "tst_skinfile.moc"
