/*
 * Builds trees of wrappers over small XML documents and checks that the wrappers, their Qt parents
 * and the document agree. Most tests make a ProjectFixture from the children of one object
 * element, act on the tree and compare the saved XML or the wrapper lists. The table-driven tests
 * carry functions as data: a row picks, adds or removes a wrapper, and one shared body checks the
 * outcome. QPointers show whether a reload deleted a wrapper or a removal left it alive. The
 * keyword tables are filled once in initTestCase(), before any tree is built.
 */
#include "projectconfigfixture.h"

#include "config/configenumerations.h"
#include "config/vocabulary/skinvocabulary.h"

#include <QFile>
#include <QPointer>
#include <QTest>

namespace {

using Nodes = QList<WzConfigNode *>;

// Turns a list of one wrapper class into a list of base pointers, so that one test body can handle
// every kind of child. The pointers are borrowed, not owned.
template <typename T>
Nodes nodes(const QList<T *> &list)
{
    return Nodes(list.cbegin(), list.cend());
}

// Picks one wrapper of a built tree.
using Pick = WzConfigNode *(*)(RtvConfigObject &);
// Adds one child and returns the list it was added to.
using Add = Nodes (*)(RtvConfigObject &);

// What a remover took out and what the tree still lists afterwards, so that removers() can judge
// both without knowing the class.
struct Removal
{
    // A QPointer turns null when its object is deleted, so removers() can ask whether a wrapper
    // survived without touching freed memory.
    QList<QPointer<WzConfigNode>> removed;
    Nodes remaining;
};
using Remove = Removal (*)(RtvConfigObject &);

// Reads the wrapper list, not the document. Tests that care about both orders compare this with
// childTexts().
QStringList menuTexts(const RtvConfigObjectOutputPlayer &player)
{
    QStringList texts;
    for (const RtvConfigObjectOutputMenuLink *link : player.menuLinks())
        texts.append(link->text());
    return texts;
}

// The text of field in every child element named tag, in document order.
QStringList childTexts(const QDomNode &node, const QString &tag, const QString &field)
{
    QStringList texts;
    // Visits direct children only. A child without the field adds an empty string, so the result
    // has one entry for each element and positions can be compared.
    for (QDomElement child = node.firstChildElement(tag); !child.isNull(); child = child.nextSiblingElement(tag))
        texts.append(child.firstChildElement(field).text());
    return texts;
}

} // namespace

// Lets the function pointer types be used as columns of test data. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(Pick)
Q_DECLARE_METATYPE(Add)
Q_DECLARE_METATYPE(Remove)

class TestProjectConfig : public QObject
{
    Q_OBJECT

private slots:
    // Runs before the other slots, so the keywords are in place when the first wrapper tree is
    // built.
    void initTestCase()
    {
        registerConfigEnumerations();
        fillSkinVocabulary();
    }

    // Ties the project template in the resources to what the wrappers make of it: the file's
    // opening, the tree once it is completed, and the values and lists read from it.
    void newProjectDocument()
    {
        QFile file(QStringLiteral(":/resources/new_project.rtvx"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        // Looks at the raw bytes, because parsing would no longer show how the declaration was
        // written.
        QVERIFY(content.startsWith(R"(<?xml version="1.0" encoding="utf-8"?>)"));
        QDomDocument document;
        QVERIFY(document.setContent(content));
        // The XML declaration is the first child of the document, so the comment is its next
        // sibling. The blanks count: one before the text and two after it.
        QCOMPARE(document.firstChild().nextSibling().toComment().data(), QStringLiteral(" Rotavista project file  "));

        RtvConfigObject object(document.documentElement().firstChild());

        QString images;
        // Order ids run from "0,0,0,0" to "11,0,0,0", with the column in the first place.
        for (int column = 0; column < 12; ++column)
            images += QStringLiteral("<image><orderid>%1,0,0,0</orderid></image>").arg(column);
        // Elements that are already in the file keep their place: here the input comes first,
        // while emptyObjectIsCompleted() shows the project settings first when building creates
        // everything.
        QCOMPARE(xmlOf(object.node()),
                 QStringLiteral("<object><input><images>%1</images><columns>12</columns><rows>1</rows>"
                                "<states>1</states><animations>1</animations></input>"
                                "<userdata><customprops/></userdata><control/><output/><basepath/><hotspots/>"
                                "<imageprocessing><crop/><levels/><sharpen/><masks/><transform><transform3d>"
                                "<translation/><rotation/></transform3d></transform></imageprocessing>"
                                "<projectsettings/></object>")
                     .arg(images));
        // An existing value changes in place.
        object.input()->setColumns(24);
        // The new number still stands between the images and the rows. Removing and appending the
        // element would have moved it behind the animations.
        QVERIFY(xmlOf(object.input()->node()).contains(u"</images><columns>24</columns><rows>1</rows>"));

        QCOMPARE(object.input()->inputImages()->images().size(), 12);
        QCOMPARE(object.input()->inputImages()->images().last()->orderId(), QStringLiteral("11,0,0,0"));
        QVERIFY(object.output()->outputs().isEmpty());
        QVERIFY(object.hotspots()->hotspots().isEmpty());
        QVERIFY(object.imageProcessing()->guides().isEmpty());
        QVERIFY(object.imageProcessing()->masks()->maskPolys().isEmpty());
    }

    void emptyObjectIsCompleted()
    {
        ProjectFixture fixture;
        // Building the wrappers writes the missing elements into the document, in the order the
        // wrappers are created. Only containers appear, no settings such as columns or rows.
        QCOMPARE(fixture.objectXml(),
                 QStringLiteral("<object><projectsettings/><input><images/></input><control/>"
                                "<userdata><customprops/></userdata><imageprocessing><crop/><levels/><sharpen/>"
                                "<masks/><transform><transform3d><translation/><rotation/></transform3d>"
                                "</transform></imageprocessing><output/><hotspots/></object>"));

        // Building again on the completed element adds nothing.
        const QString completed = fixture.objectXml();
        // A second wrapper tree on the same element. Unchanged XML shows that existing children
        // are found and used instead of being created twice.
        RtvConfigObject again(fixture.object->node());
        QCOMPARE(fixture.objectXml(), completed);
    }

    void singleChildrenAreNamedQObjectChildren()
    {
        ProjectFixture fixture;
        RtvConfigObject &object = *fixture.object;
        QStringList names;
        // Qt keeps children in the order they were added, so this list also fixes the order of
        // creation. It matches the order of the elements in emptyObjectIsCompleted().
        for (const QObject *child : object.findChildren<QObject *>(Qt::FindDirectChildrenOnly))
            names.append(child->objectName());
        QCOMPARE(names,
                 QStringList({QStringLiteral("projectsettings"), QStringLiteral("input"), QStringLiteral("control"),
                              QStringLiteral("userdata"), QStringLiteral("imageprocessing"), QStringLiteral("output"),
                              QStringLiteral("hotspots")}));
        QCOMPARE(object.userdata()->customProps()->objectName(), QStringLiteral("customprops"));
        QCOMPARE(object.userdata()->customProps()->parent(), object.userdata());
        QCOMPARE(object.input()->inputImages()->objectName(), QStringLiteral("images"));
        QCOMPARE(object.imageProcessing()->transform()->transform3D()->rotation()->objectName(),
                 QStringLiteral("rotation"));
        // Created by the transform itself: its child, but without a name.
        QCOMPARE(object.imageProcessing()->transform()->transform3D()->parent(), object.imageProcessing()->transform());
        QVERIFY(object.imageProcessing()->transform()->transform3D()->objectName().isEmpty());
    }

    void userdataProperty()
    {
        ProjectFixture fixture;
        // The name is looked up at run time. An unknown property would give an invalid variant and
        // so a null pointer, which cannot equal the userdata wrapper.
        const QVariant userdata = fixture.object->property("userdata");
        QCOMPARE(userdata.value<RtvConfigObjectUserdata *>(), fixture.object->userdata());
    }

    // Each row holds the same element twice, marked 1 and 2, and says which of the two the wrapper
    // views. Crop, images and html take the first, transform3d and vector the last. Making them
    // alike would change which settings are read from a document with repeated elements.
    void repeatedSingleChild_data()
    {
        QTest::addColumn<QString>("objectXml");
        QTest::addColumn<Pick>("pick");
        QTest::addColumn<QString>("viewed");

        // Only a lambda without captures converts to a function pointer, and its return type must
        // match exactly, hence the explicit base class. The cast to Pick gives the value the type
        // that the column was declared with.
        QTest::newRow("crop: first") << "<imageprocessing><crop><n>1</n></crop><crop><n>2</n></crop></imageprocessing>"
                                     << Pick([](RtvConfigObject &o) -> WzConfigNode * {
                                            return o.imageProcessing()->crop();
                                        })
                                     << "1";
        QTest::newRow("images: first") << "<input><images><n>1</n></images><images><n>2</n></images></input>"
                                       << Pick([](RtvConfigObject &o) -> WzConfigNode * {
                                              return o.input()->inputImages();
                                          })
                                       << "1";
        QTest::newRow("html: first") << "<output><htmlcss><html><n>1</n></html><html><n>2</n></html></htmlcss></output>"
                                     << Pick([](RtvConfigObject &o) -> WzConfigNode * {
                                            return o.output()->outputs().first()->html();
                                        })
                                     << "1";
        QTest::newRow("transform3d: last") << "<imageprocessing><transform><transform3d><n>1</n></transform3d>"
                                              "<transform3d><n>2</n></transform3d></transform></imageprocessing>"
                                           << Pick([](RtvConfigObject &o) -> WzConfigNode * {
                                                  return o.imageProcessing()->transform()->transform3D();
                                              })
                                           << "2";
        QTest::newRow("vector: last") << "<hotspots><hotspot><vector><n>1</n></vector><vector><n>2</n></vector>"
                                         "</hotspot></hotspots>"
                                      << Pick([](RtvConfigObject &o) -> WzConfigNode * {
                                             return o.hotspots()->hotspots().first()->vector();
                                         })
                                      << "2";
    }

    void repeatedSingleChild()
    {
        QFETCH(QString, objectXml);
        QFETCH(Pick, pick);
        QFETCH(QString, viewed);

        ProjectFixture fixture(objectXml);
        // Reads the marker from the element that the picked wrapper views, so the answer is "1" or
        // "2".
        QCOMPARE(pick(*fixture.object)->value(QByteArray("n")), viewed);
    }

    void hotspotIsCompleted()
    {
        ProjectFixture fixture(QStringLiteral("<hotspots><hotspot><id>a</id><pointitem/></hotspot></hotspots>"));
        const RtvConfigObjectHotspotItem *hotspot = fixture.object->hotspots()->hotspots().first();
        // The missing containers are appended behind what the hotspot already holds, so the id and
        // the point item keep their places.
        QCOMPARE(xmlOf(hotspot->node()),
                 QStringLiteral("<hotspot><id>a</id><pointitem/><customprops/><vector/></hotspot>"));
        QCOMPARE(hotspot->pointItems().size(), 1);
    }

    // Object names come from the position in the list, not from the id: the hotspot with the id
    // "x" is "hs0", and the two without an id get names as well.
    void hotspotNames()
    {
        ProjectFixture fixture(
            QStringLiteral("<hotspots><hotspot><id>x</id></hotspot><hotspot/><hotspot/></hotspots>"));
        RtvConfigObjectHotspots *hotspots = fixture.object->hotspots();
        auto names = [hotspots] {
            QStringList names;
            for (const RtvConfigObjectHotspotItem *hotspot : hotspots->hotspots()) {
                // A wrapper with another parent is left out, so a wrong owner shows up as a
                // missing name in the comparison.
                if (hotspot->parent() == hotspots)
                    names.append(hotspot->objectName());
            }
            return names;
        };
        QCOMPARE(names(), QStringList({QStringLiteral("hs0"), QStringLiteral("hs1"), QStringLiteral("hs2")}));

        // The new hotspot takes the next free position: three exist, so it becomes "hs3".
        hotspots->addHotspot();
        QCOMPARE(names(), QStringList({QStringLiteral("hs0"), QStringLiteral("hs1"), QStringLiteral("hs2"),
                                       QStringLiteral("hs3")}));

        const QPointer<RtvConfigObjectHotspotItem> first = hotspots->hotspots().first();
        hotspots->removeAllHotspots();
        QVERIFY(hotspots->hotspots().isEmpty());
        // The elements must leave the document along with the list, or the next build would bring
        // the hotspots back.
        QVERIFY(hotspots->node().firstChildElement(QStringLiteral("hotspot")).isNull());
        QVERIFY(first); // the caller decides what becomes of removed wrappers
    }

    // Each row adds one child and returns the list it should appear in, together with the exact
    // XML of the new element. The shared checks are in adders().
    void adders_data()
    {
        QTest::addColumn<Add>("add");
        QTest::addColumn<QString>("added");

        QTest::newRow("image") << Add([](RtvConfigObject &o) {
            o.input()->inputImages()->addImage();
            return nodes(o.input()->inputImages()->images());
        }) << "<image/>";
        QTest::newRow("mask polygon") << Add([](RtvConfigObject &o) {
            o.imageProcessing()->masks()->addMaskPoly();
            return nodes(o.imageProcessing()->masks()->maskPolys());
        }) << "<maskpoly/>";
        QTest::newRow("guide") << Add([](RtvConfigObject &o) {
            o.imageProcessing()->addGuide();
            return nodes(o.imageProcessing()->guides());
        }) << "<guide/>";
        // Three different numbers, so that a swap of row, column and state would show in the XML.
        QTest::newRow("individual transform") << Add([](RtvConfigObject &o) {
            o.imageProcessing()->transform()->addIndividualTransform(1, 2, 3);
            return nodes(o.imageProcessing()->transform()->individualTransforms());
        }) << "<individualtransform><row>1</row><column>2</column><state>3</state></individualtransform>";
        // Takes a row and a state but no column, unlike the individual transform.
        QTest::newRow("dewobble") << Add([](RtvConfigObject &o) {
            o.imageProcessing()->transform()->addDewobble(4, 5);
            return nodes(o.imageProcessing()->transform()->dewobbles());
        }) << "<dewobbletransform><row>4</row><state>5</state></dewobbletransform>";
        QTest::newRow("point item") << Add([](RtvConfigObject &o) {
            o.hotspots()->hotspots().first()->addPointItem();
            return nodes(o.hotspots()->hotspots().first()->pointItems());
        }) << "<pointitem/>";
        QTest::newRow("poly item") << Add([](RtvConfigObject &o) {
            o.hotspots()->hotspots().first()->addPolyItem();
            return nodes(o.hotspots()->hotspots().first()->polyItems());
        }) << "<polyitem/>";
        // A new hotspot is completed at once, with the same containers that hotspotIsCompleted()
        // sees added to one read from a document.
        QTest::newRow("hotspot") << Add([](RtvConfigObject &o) {
            o.hotspots()->addHotspot();
            return nodes(o.hotspots()->hotspots());
        }) << "<hotspot><customprops/><vector/></hotspot>";
        QTest::newRow("level tile") << Add([](RtvConfigObject &o) {
            o.output()->outputs().first()->addLevelTile();
            return nodes(o.output()->outputs().first()->levelTiles());
        }) << "<leveltile/>";
        QTest::newRow("menu link") << Add([](RtvConfigObject &o) {
            o.output()->outputs().first()->addMenuLink();
            return nodes(o.output()->outputs().first()->menuLinks());
        }) << "<menulink/>";
        // The enumerators are saved as the keywords "number" and "hotspot". The empty third
        // argument leaves no element behind.
        QTest::newRow("custom property")
            << Add([](RtvConfigObject &o) {
                   o.addCustomProperty(QStringLiteral("speed"), SkinVariableNumber, QString(),
                                       SkinVariablePropertyHotspot, QStringLiteral("5"));
                   return nodes(o.customProperties());
               })
            << "<customproperty><variablename>speed</variablename><type>number</type>"
               "<propertytype>hotspot</propertytype><defaultvalue>5</defaultvalue></customproperty>";
        QTest::newRow("custom property value") << Add([](RtvConfigObject &o) {
            o.userdata()->customProps()->addValue();
            return nodes(o.userdata()->customProps()->values());
        }) << "<custompropvalue/>";
    }

    // New children go to the end of both the list and the element, owned by the node.
    void adders()
    {
        QFETCH(Add, add);
        QFETCH(QString, added);

        // Holds one child of each kind beforehand, so the checks can tell whether the new one was
        // put after it and under the same element.
        ProjectFixture fixture(QStringLiteral(
            "<customproperty/><input><images><image/></images></input><userdata><customprops>"
            "<custompropvalue/></customprops></userdata><imageprocessing><guide/><masks><maskpoly/></masks>"
            "<transform><individualtransform/><dewobbletransform/></transform></imageprocessing>"
            "<output><htmlcss><leveltile/><menulink/></htmlcss></output>"
            "<hotspots><hotspot><pointitem/><polyitem/></hotspot></hotspots>"));
        const Nodes list = add(*fixture.object);
        // One child read from the document and one just added.
        QCOMPARE(list.size(), 2);
        WzConfigNode *child = list.last();
        QCOMPARE(xmlOf(child->node()), added);
        // The cast gives null if the Qt parent is missing or is not a config node.
        auto *owner = qobject_cast<WzConfigNode *>(child->parent());
        QVERIFY(owner);
        // Nodes compare equal when they refer to the same element, not when they look alike, so
        // this pins the very element. It is also behind the containers that building added.
        QCOMPARE(owner->node().lastChild(), child->node());
        QCOMPARE(list.first()->node().parentNode(), owner->node());
    }

    // The tag fills both elements of the test document, and the place says where in the object
    // they go. The removed wrappers are noted before the call, since afterwards first() is a
    // different one.
    void removers_data()
    {
        QTest::addColumn<Remove>("remove");
        QTest::addColumn<QString>("tag");
        // Where two elements of the tag are placed in the object.
        QTest::addColumn<QString>("place");

        QTest::newRow("guide") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectImageProcessing *p = o.imageProcessing();
            Removal r{{p->guides().first()}, {}};
            p->removeGuide(p->guides().first());
            r.remaining = nodes(p->guides());
            return r;
        }) << "guide"
                               << "<imageprocessing>%1</imageprocessing>";
        QTest::newRow("individual transform") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectTransform *t = o.imageProcessing()->transform();
            Removal r{{t->individualTransforms().first()}, {}};
            t->removeIndividualTransform(t->individualTransforms().first());
            r.remaining = nodes(t->individualTransforms());
            return r;
        }) << "individualtransform"
                                              << "<imageprocessing><transform>%1</transform></imageprocessing>";
        QTest::newRow("dewobble") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectTransform *t = o.imageProcessing()->transform();
            Removal r{{t->dewobbles().first()}, {}};
            t->removeDewobble(t->dewobbles().first());
            r.remaining = nodes(t->dewobbles());
            return r;
        }) << "dewobbletransform"
                                  << "<imageprocessing><transform>%1</transform></imageprocessing>";
        QTest::newRow("level tile") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectOutputPlayer *p = o.output()->outputs().first();
            Removal r{{p->levelTiles().first()}, {}};
            p->removeLevelTile(p->levelTiles().first());
            r.remaining = nodes(p->levelTiles());
            return r;
        }) << "leveltile"
                                    << "<output><htmlcss>%1</htmlcss></output>";
        QTest::newRow("menu link") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectOutputPlayer *p = o.output()->outputs().first();
            Removal r{{p->menuLinks().first()}, {}};
            p->removeMenuLink(p->menuLinks().first());
            r.remaining = nodes(p->menuLinks());
            return r;
        }) << "menulink"
                                   << "<output><htmlcss>%1</htmlcss></output>";
        // Definitions stand directly under the object, so the place is nothing but the marker
        // itself.
        QTest::newRow("custom property") << Remove([](RtvConfigObject &o) {
            Removal r{{o.customProperties().first()}, {}};
            o.removeCustomProperty(o.customProperties().first());
            r.remaining = nodes(o.customProperties());
            return r;
        }) << "customproperty"
                                         << "%1";
        QTest::newRow("custom property value") << Remove([](RtvConfigObject &o) {
            WzConfigCustomPropsValues *v = o.userdata()->customProps();
            Removal r{{v->values().first()}, {}};
            v->removeValue(v->values().first());
            r.remaining = nodes(v->values());
            return r;
        }) << "custompropvalue"
                                               << "<userdata><customprops>%1</customprops></userdata>";
        // Both wrappers are noted, because the call takes out everything. The remaining list is
        // then expected to be empty: 2 - 2 = 0.
        QTest::newRow("all images") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectInputImages *i = o.input()->inputImages();
            Removal r{{i->images().first(), i->images().last()}, {}};
            i->removeAllImages();
            r.remaining = nodes(i->images());
            return r;
        }) << "image"
                                    << "<input><images>%1</images></input>";
        QTest::newRow("all mask polygons") << Remove([](RtvConfigObject &o) {
            RtvConfigObjectMasks *m = o.imageProcessing()->masks();
            Removal r{{m->maskPolys().first(), m->maskPolys().last()}, {}};
            m->removeAllMaskPolys();
            r.remaining = nodes(m->maskPolys());
            return r;
        }) << "maskpoly"
                                           << "<imageprocessing><masks>%1</masks></imageprocessing>";
    }

    // Removers detach the element and unlist the wrapper, which stays alive for the caller.
    void removers()
    {
        QFETCH(Remove, remove);
        QFETCH(QString, tag);
        QFETCH(QString, place);

        // The inner arg() replaces both markers with the tag, giving for example
        // "<guide/><guide/>", and the outer one puts that pair in its place.
        ProjectFixture fixture(place.arg(QStringLiteral("<%1/><%1/>").arg(tag)));
        const Removal removal = remove(*fixture.object);
        // The wrapper must still exist before its node is read. A null parent node then shows that
        // the element has left the document.
        for (const QPointer<WzConfigNode> &removed : removal.removed) {
            QVERIFY(removed);
            QVERIFY(removed->node().parentNode().isNull());
        }
        // Counting the short form works because these elements are empty and building adds nothing
        // to them. After one of two is removed, one is left in the document and one in the list.
        const qsizetype elementsLeft = fixture.objectXml().count(QStringLiteral("<%1/>").arg(tag));
        QCOMPARE(elementsLeft, removal.remaining.size());
        QCOMPARE(elementsLeft, 2 - removal.removed.size());

        // The caller owns removed wrappers; those read from the document have no parent to free them.
        for (const QPointer<WzConfigNode> &removed : removal.removed) {
            if (!removed->parent())
                delete removed.data();
        }
    }

    // A definition and its values are tied only by the variable name, so removing the definition
    // must leave the values in the userdata alone.
    void removingDefinitionKeepsValues()
    {
        ProjectFixture fixture(QStringLiteral("<userdata><customprops><custompropvalue><variablename>v</variablename>"
                                              "</custompropvalue></customprops></userdata>"));
        RtvConfigObject &object = *fixture.object;
        WzConfigCustomProperty *definition = object.addCustomProperty(QStringLiteral("v"), SkinVariableText, QString(),
                                                                      SkinVariablePropertyUserData, QString());
        // The wrapper is unlisted but not deleted, and its detached element keeps its content,
        // which is why the name can still be read at the end.
        object.removeCustomProperty(definition);
        QVERIFY(object.customProperty(QStringLiteral("v")) == nullptr);
        QVERIFY(object.userdata()->customProps()->findValue(QStringLiteral("v")));
        QCOMPARE(definition->variableName(), QStringLiteral("v"));
    }

    // Covers the rules the lookups share: the first match wins, names are case-sensitive, no match
    // gives null, and a missing number counts as 0.
    void finders()
    {
        ProjectFixture fixture(QStringLiteral(
            "<customproperty><variablename>a</variablename><defaultvalue>1</defaultvalue></customproperty>"
            "<customproperty><variablename>a</variablename><defaultvalue>2</defaultvalue></customproperty>"
            "<imageprocessing><guide><id>g1</id><position>1</position></guide>"
            "<guide><id>g1</id><position>2</position></guide><transform>"
            "<individualtransform><row>1</row><column>2</column><offx>1</offx></individualtransform>"
            "<individualtransform><row>1</row><column>2</column><state>3</state><offx>2</offx>"
            "</individualtransform><dewobbletransform><anchorimage>4</anchorimage></dewobbletransform>"
            "</transform></imageprocessing><userdata><customprops><customprops><custompropvalue>"
            "<variablename>deep</variablename></custompropvalue></customprops></customprops></userdata>"));
        const RtvConfigObject &object = *fixture.object;
        const RtvConfigObjectImageProcessing *processing = object.imageProcessing();

        // Both guides have the id "g1", and the position tells them apart: 1 belongs to the first.
        QCOMPARE(processing->guide(QStringLiteral("g1"))->position(), 1.0);
        QVERIFY(processing->guide(QStringLiteral("G1")) == nullptr);
        // The first transform has the same row and column but no state, so it does not match state
        // 3, and the search goes on to the second.
        QCOMPARE(processing->transform()->individualTransform(1, 2, 3)->offX(), 2);
        // A missing state reads as 0, so this finds the first transform.
        QCOMPARE(processing->transform()->individualTransform(1, 2, 0)->offX(), 1);
        // Row and column are swapped here, which must not match.
        QVERIFY(processing->transform()->individualTransform(2, 1, 0) == nullptr);
        // The element has neither row nor state, so both read as 0 and it answers to (0, 0) only.
        QCOMPARE(processing->transform()->dewobble(0, 0)->anchorImage(), 4);
        QVERIFY(processing->transform()->dewobble(0, 1) == nullptr);
        QCOMPARE(object.customProperty(QStringLiteral("a"))->defaultValue(), QStringLiteral("1"));
        QVERIFY(object.customProperty(QStringLiteral("A")) == nullptr);
        // Only direct children of "customprops" are values.
        QVERIFY(object.userdata()->customProps()->values().isEmpty());
        // The value sits in a nested container of the same name, and the search does not go down
        // into that.
        QVERIFY(object.userdata()->customProps()->findValue(QStringLiteral("deep")) == nullptr);
    }

    // Keywords that are not recognised fall back to number and userdata, whether the element is
    // absent, empty or written in another case.
    void customPropertyKeywords_data()
    {
        QTest::addColumn<QString>("definition");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("propertyType");

        QTest::newRow("absent") << "" << int(SkinVariableNumber) << int(SkinVariablePropertyUserData);
        QTest::newRow("known") << "<type>boolean</type><propertytype>animation</propertytype>"
                               << int(SkinVariableBoolean) << int(SkinVariablePropertyAnimation);
        QTest::newRow("hotspot") << "<type>hotspot</type><propertytype>hotspot</propertytype>"
                                 << int(SkinVariableHotspot) << int(SkinVariablePropertyHotspot);
        // "Text" is close to a keyword but does not match, so the type becomes number and not
        // text.
        QTest::newRow("case differs") << "<type>Text</type><propertytype>Hotspot</propertytype>"
                                      << int(SkinVariableNumber) << int(SkinVariablePropertyUserData);
        QTest::newRow("empty") << "<type/><propertytype></propertytype>" << int(SkinVariableNumber)
                               << int(SkinVariablePropertyUserData);
    }

    void customPropertyKeywords()
    {
        QFETCH(QString, definition);
        QFETCH(int, type);
        QFETCH(int, propertyType);

        ProjectFixture fixture(QStringLiteral("<customproperty>%1</customproperty>").arg(definition));
        const WzConfigCustomProperty *property = fixture.object->customProperties().first();
        // The columns are plain int, so the enumerations are cast for the comparison.
        QCOMPARE(int(property->type()), type);
        QCOMPARE(int(property->propertyType()), propertyType);
    }

    // Sorting changes the order of the wrapper list only, with the widest tile first. The elements
    // stay where they are in the document.
    void sortLevelTiles()
    {
        ProjectFixture fixture(QStringLiteral("<output><htmlcss><leveltile><width>256</width></leveltile><leveltile/>"
                                              "<leveltile><width>1024</width></leveltile>"
                                              "<leveltile><width>512</width></leveltile></htmlcss></output>"));
        RtvConfigObjectOutputPlayer *output = fixture.object->output()->outputs().first();
        output->sortLevelTiles();
        QList<int> widths;
        for (const RtvConfigObjectOutputLevelTile *tile : output->levelTiles())
            widths.append(tile->width());
        // The document holds 256, none, 1024 and 512. A missing width reads as 0, so that tile
        // goes last.
        QCOMPARE(widths, QList<int>({1024, 512, 256, 0}));
        // Still the original order. The empty string belongs to the tile without a width.
        QCOMPARE(
            childTexts(output->node(), QStringLiteral("leveltile"), QStringLiteral("width")),
            QStringList({QStringLiteral("256"), QStringLiteral(""), QStringLiteral("1024"), QStringLiteral("512")}));
    }

    // Building the output turns the separate text and link settings into an ordinary menu link, so
    // the change happens without any call from the test.
    void legacyMenuEntryBecomesLink()
    {
        ProjectFixture fixture(QStringLiteral("<output><htmlcss><custommenutext>Visit</custommenutext>"
                                              "<custommenulink>page.html</custommenulink>"
                                              "<menulink><text>A</text></menulink></htmlcss></output>"));
        const RtvConfigObjectOutputPlayer *output = fixture.object->output()->outputs().first();
        // The converted entry goes behind the links that already exist, although its elements come
        // first in the document.
        QCOMPARE(menuTexts(*output), QStringList({QStringLiteral("A"), QStringLiteral("Visit")}));
        QCOMPARE(output->menuLinks().last()->url(), QStringLiteral("page.html"));
        QCOMPARE(output->menuLinks().last()->parent(), output);
        // The new element is the last of all children, behind the containers that building added,
        // and not merely the last link.
        QCOMPARE(output->node().lastChildElement(QStringLiteral("menulink")), output->node().lastChild());
        // The old elements are emptied, not removed, and are saved as a pair of tags. With no text
        // left, a later build has nothing to convert.
        QCOMPARE(xmlOf(output->node().firstChildElement(QStringLiteral("custommenutext"))),
                 QStringLiteral("<custommenutext></custommenutext>"));
        QCOMPARE(xmlOf(output->node().firstChildElement(QStringLiteral("custommenulink"))),
                 QStringLiteral("<custommenulink></custommenulink>"));

        // Built again, the emptied entry moves nothing.
        RtvConfigObjectOutputHtmlCss again(output->node());
        QCOMPARE(menuTexts(again), QStringList({QStringLiteral("A"), QStringLiteral("Visit")}));
    }

    // The index counts within the existing links and is limited to their range: with two links, -1
    // acts like 0 and 5 like 2.
    void insertMenuLink_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("front") << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << 0
                               << QStringList({QStringLiteral("new"), QStringLiteral("A"), QStringLiteral("B")});
        QTest::newRow("middle") << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << 1
                                << QStringList({QStringLiteral("A"), QStringLiteral("new"), QStringLiteral("B")});
        QTest::newRow("end") << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << 2
                             << QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("new")});
        QTest::newRow("past the end") << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << 5
                                      << QStringList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("new")});
        QTest::newRow("before the start")
            << QStringList({QStringLiteral("A"), QStringLiteral("B")}) << -1
            << QStringList({QStringLiteral("new"), QStringLiteral("A"), QStringLiteral("B")});
        // Without links there is only one place, whatever the index.
        QTest::newRow("no links") << QStringList() << 0 << QStringList({QStringLiteral("new")});
        QTest::newRow("no links, past the end") << QStringList() << 3 << QStringList({QStringLiteral("new")});
    }

    // List and document keep the same order; links stay together before later settings.
    void insertMenuLink()
    {
        QFETCH(QStringList, links);
        QFETCH(int, index);
        QFETCH(QStringList, expected);

        QString linkXml;
        for (const QString &text : links)
            linkXml += QStringLiteral("<menulink><text>%1</text></menulink>").arg(text);
        // The quality element stands for a setting that follows the links, so a link appended to
        // the end of the element would be noticed.
        ProjectFixture fixture(
            QStringLiteral("<output><htmlcss>%1<quality>80</quality></htmlcss></output>").arg(linkXml));
        RtvConfigObjectOutputPlayer *output = fixture.object->output()->outputs().first();

        RtvConfigObjectOutputMenuLink *link = output->insertMenuLink(index, QStringLiteral("new"), QStringLiteral("u"));
        QCOMPARE(link->url(), QStringLiteral("u"));
        QCOMPARE(link->parent(), output);
        QCOMPARE(menuTexts(*output), expected);
        // The same expectation as for the list, but read from the elements, so the two cannot
        // drift apart unseen.
        QCOMPARE(childTexts(output->node(), QStringLiteral("menulink"), QStringLiteral("text")), expected);
        // With no link in the document there is no group to stay with, so the place of the new
        // element is not checked.
        if (!links.isEmpty()) {
            // For the end row the elements must be A, B, new and then quality, so even the last
            // link goes before the setting.
            const QDomElement lastLink = output->node().lastChildElement(QStringLiteral("menulink"));
            QCOMPARE(lastLink.nextSiblingElement().tagName(), QStringLiteral("quality"));
        }
    }

    // What a reload replaces depends on the kind of output, so pointers to its children may or may
    // not outlive it. The element name decides the class of the wrapper.
    void reloadOutputs()
    {
        ProjectFixture fixture(QStringLiteral("<output><flash/><qtvr/><htmlcss/></output>"));
        const QList<RtvConfigObjectOutputPlayer *> outputs = fixture.object->output()->outputs();
        QCOMPARE(outputs.size(), 3);
        auto *flash = qobject_cast<RtvConfigObjectOutputFlash *>(outputs.at(0));
        auto *qtvr = qobject_cast<RtvConfigObjectOutputQtvr *>(outputs.at(1));
        auto *html5 = qobject_cast<RtvConfigObjectOutputHtmlCss *>(outputs.at(2));
        // A cast gives null if an element was given the wrong class, so this must hold before the
        // pointers are used.
        QVERIFY(flash && qtvr && html5);
        QCOMPARE(xmlOf(flash->node()), QStringLiteral("<flash><html/><hotspottext/><hotspotstyle/><loading><text/>"
                                                      "<bar/><image/></loading><cursor/></flash>"));

        const QPointer<QObject> flashLoading = flash->loading();
        const QPointer<QObject> flashText = flash->hotspotText();
        const QPointer<QObject> flashHtml = flash->html();
        flash->reload();
        // The loading wrapper is deleted and made anew, so a pointer kept from before the reload
        // must not be used.
        QVERIFY(!flashLoading);
        QVERIFY(flash->loading() && flash->cursor() && flash->loading()->bar());
        // Hotspot text and html are kept by the flash output, while the QTVR output replaces its
        // hotspot text.
        QVERIFY(flashText && flashHtml);

        const QPointer<QObject> qtvrText = qtvr->hotspotText();
        qtvr->reload();
        QVERIFY(!qtvrText);
        QVERIFY(qtvr->hotspotText() && qtvr->hotspotStyle());

        const QList<QPointer<QObject>> html5Children = {html5->html(), html5->hotspotText(), html5->hotspotStyle()};
        html5->reload();
        // Here all three children are the same objects as before the reload.
        for (const QPointer<QObject> &child : html5Children)
            QVERIFY(child);
    }

    // The object's reload rebuilds its seven children and sees outputs placed in the document.
    void reloadObject()
    {
        ProjectFixture fixture(QStringLiteral("<customproperty/>"));
        RtvConfigObject &object = *fixture.object;
        const QPointer<QObject> output = object.output();
        // A copied QDomNode refers to the same element, so appending to the copy changes the
        // document that the wrappers view.
        QDomNode outputElement = object.output()->node();
        outputElement.appendChild(fixture.document.createElement(QStringLiteral("htmlcss")));
        // The tree does not follow changes made directly in the document. They show only after a
        // reload.
        QVERIFY(object.output()->outputs().isEmpty());

        object.reload();
        // The old output wrapper is gone, so it has to be fetched again from the object.
        QVERIFY(!output);
        QCOMPARE(object.output()->outputs().size(), 1);
        // The definition was already listed before the reload. One entry shows that the list is
        // not filled a second time on top of the old one.
        QCOMPARE(object.customProperties().size(), 1);
        // The property must follow to the new userdata wrapper and not keep the earlier pointer.
        QCOMPARE(object.property("userdata").value<RtvConfigObjectUserdata *>(), object.userdata());
    }

    void touchLastModified()
    {
        ProjectFixture fixture;
        RtvConfigObjectImageProcessing *processing = fixture.object->imageProcessing();
        // One second of slack, so that a stored time without milliseconds still passes:
        // 12:00:00.700 kept as 12:00:00 is later than 11:59:59.700.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        processing->touchLastModified();
        QVERIFY(processing->lastModified() >= before);
        // The time must also be in the document, since that is what gets saved.
        QVERIFY(!processing->value(QByteArray("lastmodified")).isEmpty());
    }
};

// Runs without a graphical environment, as the wrappers and the XML classes used here need none.
QTEST_GUILESS_MAIN(TestProjectConfig)
#include "tst_projectconfig.moc"
