// The Position section and the panel's navigation: what a selection shows in the ID,
// position and size fields, that each edit is one undo step of its property, the unit
// switches with their conversions, the ID rule, unique IDs, the aspect lock, and how
// sections are walked, switched to the Actions or Modifiers pane and kept across restarts.

#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinsound.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzclicklabel.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/fields/wzanchorwidget.h"

#include "skinpanelfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTest>

#include <cmath>

namespace {

using Ids = SkinPropertyIds;
using P = SkinProperties;
// Builds the elements of a case and returns the selection, first one active.
using Setup = std::function<QList<SkinElementSPtr>(PanelFixture &)>;
// Checks the panel or the elements; QVERIFY inside reports the failure.
using Check = std::function<void(PanelFixture &, const QList<SkinElementSPtr> &)>;
using Edit = std::function<void(P &)>;

// Adds an element of the given kind through the fixture and stores its size directly on it, so
// building a case makes no undo step. Kind must be a class that offers setWidth and setHeight.
// Without a parent argument, an empty pointer is handed on to f.add.
template <typename Kind>
QSharedPointer<Kind> sizedChild(PanelFixture &f, const QString &id, float width, float height,
                                const SkinElementSPtr &parent = {})
{
    auto e = f.add<Kind>(id, parent);
    e->setWidth(width, true);
    e->setHeight(height, true);
    return e;
}

// A text element inside a container of the given size.
QSharedPointer<SkinElementText> inParent(PanelFixture &f, float parentWidth, float parentHeight)
{
    // The parent's size is what percentages are worked out against, so the unit rows choose it for
    // easy numbers. The child is named e1 because unitSwitch() expects that ID in the text of the
    // undo step.
    auto parent = sizedChild<SkinElementContainer>(f, QStringLiteral("parent"), parentWidth, parentHeight);
    return sizedChild<SkinElementText>(f, QStringLiteral("e1"), 100, 40, parent);
}

// Both sides are brought to ARGB32 first, because a pixmap and a file loaded from the resources
// may come in different pixel formats, and the comparison should depend on the picture alone.
bool sameImage(const QPixmap &shown, const char *path)
{
    const QImage expected = QImage(QLatin1String(path)).convertToFormat(QImage::Format_ARGB32);
    return shown.toImage().convertToFormat(QImage::Format_ARGB32) == expected;
}

// Lets a data row name a combo by a short string, since the panel and its widgets do not exist yet
// when the rows are built. An unknown name gives a null pointer, which choose() would dereference,
// so rows must keep to x, y, w and h.
QComboBox *unitCombo(P &p, const QString &which)
{
    const QHash<QString, QComboBox *> combos{{QStringLiteral("x"), p.position.xUnit},
                                             {QStringLiteral("y"), p.position.yUnit},
                                             {QStringLiteral("w"), p.position.widthUnit},
                                             {QStringLiteral("h"), p.position.heightUnit}};
    return combos.value(which);
}

// Selects by the unit stored as item data, not by position in the list. The index change is what
// the panel reacts to, as if a user had picked the entry. A unit the combo does not offer gives
// index -1 and clears the choice.
void choose(QComboBox *combo, int unit)
{
    combo->setCurrentIndex(combo->findData(unit));
}

// A panel with a skin setting and a sound field of its own, as their sections bind them.
class SkinWidePanel : public SkinProperties
{
public:
    // The three widgets are created by their member initialisers, after the base constructor and
    // before this body, so they already exist when they are bound here.
    SkinWidePanel(PanelFixture &f)
        : SkinProperties(f.controller, f.model, &f.window, &f.scroll)
    {
        setHost(&f.host);
        // A spin box starts with the range 0 to 99. Without the wider range, the canvas width of
        // 640 would be cut to 99 when the field is filled, and so would the 800 the test sets.
        canvasWidth->setRange(0, 10000);
        // A binding joins the signal that reports an edit, the property ID that the undo command
        // carries, a function that reads the value from the skin, and the adapter that moves
        // values in and out of the widget.
        bindCanvasField(canvasWidth, &QSpinBox::valueChanged,
                        SkinCanvasField{CanvasWidth, [](const Skin &skin) { return QVariant(skin.width); },
                                        SkinPropertyWidgets::spinBox(canvasWidth)});
        bindCanvasField(notes, &QLineEdit::textEdited,
                        SkinCanvasField{CanvasSkinNotes, [](const Skin &skin) { return QVariant(skin.skinNotes); },
                                        SkinPropertyWidgets::lineEdit(notes)});
        // Unlike the canvas fields, a sound field also brings its own writer, which puts the
        // edited value into the sound it is given.
        bindSoundField(soundId, &QLineEdit::textEdited,
                       SkinSoundField{PropSoundId, [](const SkinSound &sound) { return QVariant(sound.id()); },
                                      [](SkinSound &sound, const QVariant &v) { sound.setId(v.toString()); },
                                      SkinPropertyWidgets::lineEdit(soundId)});
        // Refills the fields whenever the model reports a change. skinWideFields() relies on it:
        // its call of emitChanged() is what brings the prepared values into the widgets.
        QObject::connect(f.model.data(), &SkinModel2::changed, this, &SkinProperties::slotUpdateProperties);
    }

    QSpinBox *canvasWidth = new QSpinBox(this);
    QLineEdit *notes = new QLineEdit(this);
    QLineEdit *soundId = new QLineEdit(this);
};

// QLineEdit sends textEdited for input by the user but not for setText(). Fields bound to
// textEdited would miss the change, so the signal is sent by hand after the text is in place.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->textEdited(text);
}

// The units as the combos hold them in their item data. Pixels and Percent are also the values an
// element stores as its unit.
constexpr int Pixels = 0;
constexpr int Percent = 1;
// This one is a choice of the combo and not a stored unit: on the element, CSS is a separate flag
// such as useXPosCss, and the pixel or percent unit stays beside it.
constexpr int Css = 4;

} // namespace

// Lets the function types travel in a QVariant, which is how QTest keeps the columns that
// addColumn() declares and QFETCH reads back.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Check)
Q_DECLARE_METATYPE(Edit)

class TestSkinPropertyPosition : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    // QTest runs this before each data row as well as before each plain test, so open sections or
    // options remembered by one case cannot change how the next panel starts.
    void init() { QSettings().clear(); }

    void selectionFillsFields_data();
    void selectionFillsFields();
    void editIsOneStep_data();
    void editIsOneStep();
    void typedIdMergesIntoOneStep();
    void idRule_data();
    void idRule();
    void unitSwitch_data();
    void unitSwitch();
    void uniqueIds_data();
    void uniqueIds();
    void aspectLockKeepsTheRatio();
    void positionReset();
    void resetSizeOnPress_data();
    void resetSizeOnPress();
    void skinWideFields_data();
    void skinWideFields();
    void prevNextPane_data();
    void prevNextPane();
    void actionsAndModifiersPane();
    void sectionStatesAcrossRestarts();
};

// Each row pairs a function that builds the selection with one that looks at the panel afterwards.
// The elements are changed directly and before they are selected, so the panel sees finished
// values and the undo stack stays empty.
void TestSkinPropertyPosition::selectionFillsFields_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Check>("check");

    QTest::newRow("percent position shows two decimals") << Setup([](PanelFixture &f) {
        auto e = inParent(f, 200, 100);
        e->setXUnit(Percent);
        // X is in percent and y stays in pixels, so the check can show that the number of decimals
        // follows the unit of each axis on its own: two for x, none for y.
        e->setX(12.5);
        return QList<SkinElementSPtr>{e};
    }) << Check([](PanelFixture &f, auto &) {
        QCOMPARE(f.panel->position.xUnit->currentData().toInt(), Percent);
        QCOMPARE(f.panel->position.x->decimals(), 2);
        QCOMPARE(f.panel->position.x->value(), 12.5);
        QCOMPARE(f.panel->position.y->decimals(), 0);
    });
    // The values differ by less than a whole pixel. They must still count as different, although a
    // pixel field without decimals could not show the half. The units agree, so the unit combo
    // keeps its entry while the number goes blank.
    QTest::newRow("x 10 and 10.5 shows nothing") << Setup([](PanelFixture &f) {
        auto a = f.add<SkinElementText>(QStringLiteral("a"));
        auto b = f.add<SkinElementText>(QStringLiteral("b"));
        a->setX(10);
        b->setX(10.5);
        return QList<SkinElementSPtr>{a, b};
    }) << Check([](PanelFixture &f, auto &) {
        QVERIFY(f.panel->position.x->cleanText().isEmpty());
        QCOMPARE(f.panel->position.xUnit->currentData().toInt(), Pixels);
    });
    QTest::newRow("different ids: empty and disabled") << Setup([](PanelFixture &f) {
        return QList<SkinElementSPtr>{f.add<SkinElementText>(QStringLiteral("a")),
                                      f.add<SkinElementText>(QStringLiteral("b"))};
    }) << Check([](PanelFixture &f, auto &) {
        QVERIFY(f.panel->position.id->text().isEmpty());
        QVERIFY(!f.panel->position.id->isEnabled());
        // isHidden() tells whether the widget itself was hidden. isVisible() would also be false
        // as long as the window around it is not shown, and so could not tell the two cases apart.
        QVERIFY(f.panel->position.idWarning->isHidden());
    });
    QTest::newRow("duplicate ids: shown with the warning") << Setup([](PanelFixture &f) {
        QList<SkinElementSPtr> elements{f.add<SkinElementText>(QStringLiteral("same")),
                                        f.add<SkinElementRectangle>(QStringLiteral("same"))};
        // Has to come before the selection: the duplicates are collected here, and the panel is
        // filled when selectionFillsFields() calls select() afterwards.
        f.model->collectElementWarnings();
        return elements;
    }) << Check([](PanelFixture &f, auto &) {
        QCOMPARE(f.panel->position.id->text(), QStringLiteral("same"));
        QVERIFY(f.panel->position.id->isEnabled());
        QVERIFY(!f.panel->position.idWarning->isHidden());
    });
    // One element keeps its default unit and the other is in percent. Index -1 means that no entry
    // of the combo is chosen, and the number field offers two decimals while the units disagree.
    QTest::newRow("mixed units: no unit, no value") << Setup([](PanelFixture &f) {
        auto a = f.add<SkinElementText>(QStringLiteral("a"));
        auto b = f.add<SkinElementText>(QStringLiteral("b"));
        b->setWidth(100, true);
        b->widthUnit = Percent;
        return QList<SkinElementSPtr>{a, b};
    }) << Check([](PanelFixture &f, auto &) {
        QCOMPARE(f.panel->position.widthUnit->currentIndex(), -1);
        QCOMPARE(f.panel->position.width->decimals(), 2);
    });
    QTest::newRow("position as css") << Setup([](PanelFixture &f) {
        auto e = f.add<SkinElementText>(QStringLiteral("e1"));
        e->setUseXPosCss(true);
        e->setXPosCss(QStringLiteral("calc(50% - 10px)"));
        e->setAnchor(1);
        return QList<SkinElementSPtr>{e};
    }) << Check([](PanelFixture &f, auto &) {
        // The CSS text field takes the place of the number field for x alone; y keeps its number
        // field, since each axis has its own flag.
        const P::PositionFields &p = f.panel->position;
        QCOMPARE(p.xUnit->currentData().toInt(), Css);
        QVERIFY(!p.xCss->isHidden() && p.x->isHidden());
        QVERIFY(p.yCss->isHidden() && !p.y->isHidden());
        QCOMPARE(p.xCss->text(), QStringLiteral("calc(50% - 10px)"));
        // Measured from the left: no centre column, and the icon says so.
        QVERIFY(!p.anchor->centreColumnOffered());
        // The loss of the centre choice is limited to the axis that uses CSS. Y is still a plain
        // number here, so the centre row remains on offer.
        QVERIFY(p.anchor->centreRowOffered());
        QVERIFY(sameImage(p.xIcon->pixmap(), ":/images/posX_fromLeft.png"));
    });
    QTest::newRow("anchors agree: icons of the anchor") << Setup([](PanelFixture &f) {
        auto a = f.add<SkinElementText>(QStringLiteral("a"));
        auto b = f.add<SkinElementText>(QStringLiteral("b"));
        // Anchors 8 and 5 share the right edge but differ in their vertical place. So the x icon
        // can be shown, the y icon is empty, and the anchor widget reports -1 because no single
        // anchor fits both elements.
        a->setAnchor(8);
        b->setAnchor(5);
        return QList<SkinElementSPtr>{a, b};
    }) << Check([](PanelFixture &f, auto &) {
        QVERIFY(sameImage(f.panel->position.xIcon->pixmap(), ":/images/posX_fromRight.png"));
        QVERIFY(f.panel->position.yIcon->pixmap().isNull());
        QCOMPARE(f.panel->position.anchor->id(), -1);
    });
    // This row and the next select the same two kinds of element in opposite order. The first of
    // the selection is the active one, and it decides whether the placement fields are enabled.
    QTest::newRow("container in the safe area first: placement disabled") << Setup([](PanelFixture &f) {
        auto c = f.add<SkinElementContainer>(QStringLiteral("c"));
        c->useSafeArea = true;
        return QList<SkinElementSPtr>{c, f.add<SkinElementText>(QStringLiteral("t"))};
    }) << Check([](PanelFixture &f, auto &) {
        QVERIFY(!f.panel->position.x->isEnabled());
        QVERIFY(!f.panel->position.anchor->isEnabled());
        // The CSS field is not part of what the safe area disables, so the check pins down that it
        // stays enabled beside the disabled number field.
        QVERIFY(f.panel->position.xCss->isEnabled());
    });
    QTest::newRow("text first: placement enabled") << Setup([](PanelFixture &f) {
        auto c = f.add<SkinElementContainer>(QStringLiteral("c"));
        c->useSafeArea = true;
        return QList<SkinElementSPtr>{f.add<SkinElementText>(QStringLiteral("t")), c};
    }) << Check([](PanelFixture &f, auto &) { QVERIFY(f.panel->position.x->isEnabled()); });
    QTest::newRow("hotspot template: no size rows") << Setup([](PanelFixture &f) {
        return QList<SkinElementSPtr>{f.add<SkinElementHotspot>(QStringLiteral("h"))};
    }) << Check([](PanelFixture &f, auto &) {
        const P::PositionFields &p = f.panel->position;
        // The list covers number fields, CSS fields, unit, lock and reset button together, because
        // hiding the plain fields alone would leave parts of the size rows behind. X must remain,
        // as a hotspot still has a position.
        for (QWidget *w :
             QList<QWidget *>{p.width, p.height, p.widthCss, p.heightCss, p.widthUnit, p.aspectLock, p.resetSize})
            QVERIFY(w->isHidden());
        QVERIFY(!p.x->isHidden());
    });
    QTest::newRow("image: reset size buttons")
        << Setup([](PanelFixture &f) { return QList<SkinElementSPtr>{f.add<SkinElementImage>(QStringLiteral("i"))}; })
        << Check([](PanelFixture &f, auto &) {
               QVERIFY(!f.panel->position.resetSize->isHidden());
               QVERIFY(!f.panel->position.width->isHidden());
               QVERIFY(f.panel->position.widthCss->isHidden());
           });
}

// The order matters: build the elements, select them, then look at the panel. The last line holds
// for all rows: filling widgets sets their values and can fire their change signals, and none of
// that may be taken for an edit and reach the undo stack.
void TestSkinPropertyPosition::selectionFillsFields()
{
    QFETCH(Setup, setup);
    QFETCH(Check, check);
    PanelFixture f;
    const QList<SkinElementSPtr> elements = setup(f);
    f.select(elements);
    check(f, elements);
    QCOMPARE(f.stack().count(), 0);
}

// A row gives the number of rectangles to select, the edit made through the panel's own widgets,
// the property ID that the undo command must carry, and a look at the elements after the edit.
void TestSkinPropertyPosition::editIsOneStep_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("property");
    QTest::addColumn<Check>("check");
    // With two elements selected, one change of the field writes 42 to both of them, and it must
    // still be a single command and not one for each element.
    QTest::newRow("x of two elements") << 2 << Edit([](P &p) { p.position.x->setValue(42); }) << int(Ids::PropX)
                                       << Check([](PanelFixture &, auto &elements) {
                                              for (const SkinElementSPtr &e : elements)
                                                  QCOMPARE(e->x(), 42.0);
                                          });
    QTest::newRow("width of 3 is kept") << 1 << Edit([](P &p) {
        p.position.width->setValue(3);
    }) << int(Ids::PropWidth) << Check([](PanelFixture &, auto &elements) {
        // The stored width belongs to the resizable class, hence the cast from the general element
        // pointer. The word template is required because the auto parameter makes the type of
        // elements dependent inside this lambda.
        QCOMPARE(elements[0].template staticCast<SkinElementResizable>()->storedWidth(), 3.f);
    });
    QTest::newRow("height") << 1 << Edit([](P &p) { p.position.height->setValue(77); }) << int(Ids::PropHeight)
                            << Check([](PanelFixture &, auto &elements) { QCOMPARE(elements[0]->height(), 77.f); });
    QTest::newRow("anchor") << 2 << Edit([](P &p) { p.position.anchor->setId(8); }) << int(Ids::PropAnchor)
                            << Check([](PanelFixture &, auto &elements) {
                                   for (const SkinElementSPtr &e : elements)
                                       QCOMPARE(e->anchor(), 8);
                               });
    // The text is set and then announced by hand, because setText() does not send the textEdited
    // signal that stands for typing.
    QTest::newRow("x css text") << 1 << Edit([](P &p) {
        p.position.xCss->setText(QStringLiteral("3em"));
        emit p.position.xCss->textEdited(QStringLiteral("3em"));
    }) << int(Ids::PropXPosCss) << Check([](PanelFixture &, auto &elements) {
        QCOMPARE(elements[0]->xPosCss(), QStringLiteral("3em"));
    });
    QTest::newRow("height css text") << 1 << Edit([](P &p) {
        p.position.heightCss->setText(QStringLiteral("50vh"));
        emit p.position.heightCss->textEdited(QStringLiteral("50vh"));
    }) << int(Ids::PropHeightCss) << Check([](PanelFixture &, auto &elements) {
        QCOMPARE(elements[0].template staticCast<SkinElementResizable>()->heightCss, QStringLiteral("50vh"));
    });
    // editIsOneStep() places its elements at x 5, so the reset to 0 is a real change and must
    // leave a step behind.
    QTest::newRow("x icon double-click") << 1 << Edit([](P &p) {
        emit p.position.xIcon->mouseDoubleClick();
    }) << int(Ids::PropX) << Check([](PanelFixture &, auto &elements) { QCOMPARE(elements[0]->x(), 0.0); });
}

// Runs one edit on fresh rectangles of 120 by 60 at x 5. The rows use values that differ from
// these, as an edit that changes nothing would give no step to count.
void TestSkinPropertyPosition::editIsOneStep()
{
    QFETCH(int, count);
    QFETCH(Edit, edit);
    QFETCH(int, property);
    QFETCH(Check, check);
    PanelFixture f;
    QList<SkinElementSPtr> elements;
    for (int n = 1; n <= count; ++n) {
        auto e = sizedChild<SkinElementRectangle>(f, QStringLiteral("e%1").arg(n), 120, 60);
        e->setX(5);
        elements << e;
    }
    f.select(elements);
    edit(*f.panel);
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->id(), property);
    // The step names the element when just one was edited, and uses the general plural text
    // otherwise.
    QCOMPARE(f.stack().command(0)->text(),
             count == 1 ? QStringLiteral("Modify Element \"e1\"") : QStringLiteral("Modify Elements"));
    check(f, elements);
    // The saved skin is compared before and after the undo to prove that the undo reached the
    // model, whichever property the row edited. X must be 5 again in all rows: it was either
    // restored or not touched at all.
    const QByteArray changed = savedSkin(*f.model);
    f.stack().undo();
    QVERIFY(savedSkin(*f.model) != changed);
    QCOMPARE(elements[0]->x(), 5.0);
}

// Each key press is an edit of its own and would give three steps for xyz. They are expected to
// merge into one, so a single undo leads from exyz straight back to e, in the element and in the
// field.
void TestSkinPropertyPosition::typedIdMergesIntoOneStep()
{
    PanelFixture f;
    auto e = f.add<SkinElementText>(QStringLiteral("e"));
    f.select({e});
    QLineEdit *id = f.panel->position.id;
    // The text cursor stands at the end of the filled field, so the typed characters are appended
    // to the old ID and do not replace it.
    id->setFocus();
    QTest::keyClicks(id, QStringLiteral("xyz"));
    QCOMPARE(e->id(), QStringLiteral("exyz"));
    QCOMPARE(f.stack().count(), 1);
    f.stack().undo();
    QCOMPARE(e->id(), QStringLiteral("e"));
    QCOMPARE(id->text(), QStringLiteral("e"));
}

// The first two rows sit on both sides of the length limit: 50 characters pass and 51 do not. The
// third is only 9 characters long, so it can be refused for nothing but its line break.
void TestSkinPropertyPosition::idRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("50 characters") << QString(50, QLatin1Char('a')) << true;
    QTest::newRow("51 characters") << QString(51, QLatin1Char('a')) << false;
    QTest::newRow("line break") << "two\nlines" << false;
}

// setText() hands over the whole string as one change, which is why an accepted ID gives exactly
// one step. It sends textChanged but not textEdited, so the rule has to act on the former.
void TestSkinPropertyPosition::idRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    PanelFixture f;
    auto e = f.add<SkinElementText>(QStringLiteral("old"));
    f.select({e});
    f.panel->position.id->setText(typed);
    QCOMPARE(e->id(), accepted ? typed : QStringLiteral("old"));
    QCOMPARE(f.stack().count(), accepted ? 1 : 0);
    // A refused text must not stay in the field, or the panel would show an ID the element does
    // not have. Putting the old ID back changes the field again, and that may cause neither a
    // second message nor a step.
    QCOMPARE(f.panel->position.id->text(), accepted ? typed : QStringLiteral("old"));
    QCOMPARE(f.host.messages,
             accepted ? QStringList()
                      : QStringList{QStringLiteral(
                          "The Element ID cannot contain line breaks, and can only be 50 characters long.")});
}

// Besides the start state and the unit to pick, each row lists the IDs of the commands the switch
// must consist of, in their order. A switch between pixels and percent needs one command, while
// CSS can need a second one.
void TestSkinPropertyPosition::unitSwitch_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QString>("combo");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QList<int>>("commands");
    QTest::addColumn<Check>("check");
    // Captures by value, because the returned function runs later, in unitSwitch(), when the
    // arguments of this helper are long gone.
    const auto textAt = [](float parentWidth, double x, int unit) {
        return Setup([=](PanelFixture &f) {
            auto e = inParent(f, parentWidth, 100);
            e->setXUnit(unit);
            e->setX(x);
            return QList<SkinElementSPtr>{e};
        });
    };
    // The position keeps its place on screen when the unit changes: 50 / 200 * 100 gives 25. The
    // next row goes the other way, 25 / 100 * 200 = 50.
    QTest::newRow("50 px in 200 px is 25 %") << textAt(200, 50, Pixels) << "x" << Percent << QList<int>{Ids::PropXUnit}
                                             << Check([](PanelFixture &, auto &elements) {
                                                    QCOMPARE(elements[0]->xUnit(), Percent);
                                                    QCOMPARE(elements[0]->x(), 25.0);
                                                });
    QTest::newRow("25 % in 200 px is 50 px")
        << textAt(200, 25, Percent) << "x" << Pixels << QList<int>{Ids::PropXUnit}
        << Check([](PanelFixture &, auto &elements) { QCOMPARE(elements[0]->x(), 50.0); });
    // The conversion to percent divides by the parent's width. With a width of 0 there is no
    // meaningful share, and the expected result is a plain 0 instead of an infinite or undefined
    // number.
    QTest::newRow("parent without width gives 0 %")
        << textAt(0, 50, Pixels) << "x" << Percent << QList<int>{Ids::PropXUnit}
        << Check([](PanelFixture &, auto &elements) { QCOMPARE(elements[0]->x(), 0.0); });
    QTest::newRow("width 33 % of 250 px is 83 px (82.5 rounded)") << Setup([](PanelFixture &f) {
        auto e = inParent(f, 250, 100);
        e->widthUnit = Percent;
        e->setWidth(33, true);
        return QList<SkinElementSPtr>{e};
    }) << "w" << Pixels << QList<int>{Ids::PropWUnit} << Check([](PanelFixture &, auto &elements) {
        auto r = elements[0].template staticCast<SkinElementResizable>();
        QCOMPARE(r->widthUnit, Pixels);
        QCOMPARE(r->storedWidth(), 83.f);
    });
    // Two commands: the first turns CSS on, the second writes the old number with its unit as
    // text, so the element does not start from an empty CSS value. The number is not converted, it
    // stays 10%.
    QTest::newRow("css from 10 % fills the text")
        << textAt(200, 10, Percent) << "x" << Css << QList<int>{Ids::PropUseXPosCss, Ids::PropXPosCss}
        << Check([](PanelFixture &, auto &elements) {
               QVERIFY(elements[0]->useXPosCss());
               QCOMPARE(elements[0]->xPosCss(), QStringLiteral("10%"));
           });
    // The half pixel survives as 12.5px here, whereas the row above that converts a width from
    // percent to pixels rounds to a whole number.
    QTest::newRow("css from pixels fills the text")
        << textAt(200, 12.5, Pixels) << "x" << Css << QList<int>{Ids::PropUseXPosCss, Ids::PropXPosCss}
        << Check([](PanelFixture &, auto &elements) { QCOMPARE(elements[0]->xPosCss(), QStringLiteral("12.5px")); });
    // The element already has a CSS text, so it is not overwritten with the number, and the switch
    // consists of the flag's command alone.
    QTest::newRow("css keeps a text of its own") << Setup([](PanelFixture &f) {
        auto e = inParent(f, 200, 100);
        e->setXPosCss(QStringLiteral("1em"));
        return QList<SkinElementSPtr>{e};
    }) << "x" << Css << QList<int>{Ids::PropUseXPosCss}
                                                 << Check([](PanelFixture &, auto &elements) {
                                                        QVERIFY(elements[0]->useXPosCss());
                                                        QCOMPARE(elements[0]->xPosCss(), QStringLiteral("1em"));
                                                    });
    // The element still has percent as its stored unit beneath the CSS flag. Leaving CSS for
    // pixels therefore takes two commands: the flag goes off, and the stored 25 % of 200 is
    // converted to 50.
    QTest::newRow("pixels from css at percent") << Setup([](PanelFixture &f) {
        auto e = inParent(f, 200, 100);
        e->setXUnit(Percent);
        e->setX(25);
        e->setUseXPosCss(true);
        e->setXPosCss(QStringLiteral("25%"));
        return QList<SkinElementSPtr>{e};
    }) << "x" << Pixels << QList<int>{Ids::PropUseXPosCss, Ids::PropXUnit}
                                                << Check([](PanelFixture &, auto &elements) {
                                                       QVERIFY(!elements[0]->useXPosCss());
                                                       QCOMPARE(elements[0]->xUnit(), Pixels);
                                                       QCOMPARE(elements[0]->x(), 50.0);
                                                   });
    // The same rule for a size: 12.5 is written with its percent sign and not turned into pixels
    // of the parent's height of 100.
    QTest::newRow("height css from percent")
        << Setup([](PanelFixture &f) {
               auto e = inParent(f, 200, 100);
               e->heightUnit = Percent;
               e->setHeight(12.5, true);
               return QList<SkinElementSPtr>{e};
           })
        << "h" << Css << QList<int>{Ids::PropUseHeightCss, Ids::PropHeightCss}
        << Check([](PanelFixture &, auto &elements) {
               QCOMPARE(elements[0].template staticCast<SkinElementResizable>()->heightCss, QStringLiteral("12.5%"));
           });
}

// Picks the unit through the combo and then looks at three things: the elements, the make-up of
// the undo step, and the saved skin after an undo.
void TestSkinPropertyPosition::unitSwitch()
{
    QFETCH(Setup, setup);
    QFETCH(QString, combo);
    QFETCH(int, unit);
    QFETCH(QList<int>, commands);
    QFETCH(Check, check);
    PanelFixture f;
    const QList<SkinElementSPtr> elements = setup(f);
    f.select(elements);
    const QByteArray before = savedSkin(*f.model);
    choose(unitCombo(*f.panel, combo), unit);
    check(f, elements);
    // One step, of the commands in their order.
    QCOMPARE(f.stack().count(), 1);
    // The commands of a switch are children of one macro, so the stack counts a single step while
    // the child IDs still show what was done and in which order.
    const QUndoCommand *macro = f.stack().command(0);
    QCOMPARE(macro->text(), QStringLiteral("Modify Element \"e1\""));
    QList<int> ids;
    for (int i = 0; i < macro->childCount(); ++i)
        ids << macro->child(i)->id();
    QCOMPARE(ids, commands);
    // The panel shows the new unit.
    QCOMPARE(unitCombo(*f.panel, combo)->currentData().toInt(), unit);
    // One undo must take back unit, number, CSS flag and CSS text together. Comparing the whole
    // saved skin also catches a change to a property the row does not look at.
    f.stack().undo();
    QCOMPARE(savedSkin(*f.model), before);
}

// The test puts an element btn_1 into the skin first, so that number is taken and the new IDs
// start at btn_2. With three elements selected, none of them keeps the bare btn.
void TestSkinPropertyPosition::uniqueIds_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("step");
    QTest::newRow("one element") << 1 << QStringList{QStringLiteral("btn_2")} << "Make element ID unique";
    QTest::newRow("three elements") << 3
                                    << QStringList{QStringLiteral("btn_2"), QStringLiteral("btn_3"),
                                                   QStringLiteral("btn_4")}
                                    << "Make element IDs unique";
}

void TestSkinPropertyPosition::uniqueIds()
{
    QFETCH(int, count);
    QFETCH(QStringList, ids);
    QFETCH(QString, step);
    PanelFixture f;
    f.add<SkinElementText>(QStringLiteral("btn_1"));
    QList<SkinElementSPtr> elements{f.add<SkinElementText>(QStringLiteral("btn"))};
    for (int n = 1; n < count; ++n)
        elements << f.add<SkinElementText>(QStringLiteral("btn"));
    if (count == 1)
        f.add<SkinElementText>(QStringLiteral("btn")); // the duplicate that is not selected keeps its ID
    // The warning needs the duplicates to be known when the selection fills the panel, so they are
    // collected after the last element is added and before select().
    f.model->collectElementWarnings();
    f.select(elements);
    WzWarningIcon *warning = f.panel->position.idWarning;
    QVERIFY(!warning->isHidden());
    // Stands for the user accepting the fix that the warning offers. The elements are renamed in
    // the order of the selection, which is the order in which the IDs are compared below.
    emit warning->fixMe();
    QStringList given;
    for (const SkinElementSPtr &e : elements)
        given << e->id();
    QCOMPARE(given, ids);
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->text(), step);
    f.stack().undo();
    for (const SkinElementSPtr &e : elements)
        QCOMPARE(e->id(), QStringLiteral("btn"));
}

// The two rectangles have different ratios on purpose, 200 by 100 and 50 by 50. The first one is
// active and its ratio of 2 to 1 counts for both, so a width of 300 gives a height of 300 / 2 =
// 150 even for the former square.
void TestSkinPropertyPosition::aspectLockKeepsTheRatio()
{
    PanelFixture f;
    auto first = sizedChild<SkinElementRectangle>(f, QStringLiteral("a"), 200, 100);
    auto second = sizedChild<SkinElementRectangle>(f, QStringLiteral("b"), 50, 50);
    f.select({first, second});
    QPushButton *lock = f.panel->position.aspectLock;
    // The cache key identifies the icon's contents, so a different key after the click shows that
    // the button was given another icon, without comparing pictures.
    const qint64 unlockedIcon = lock->icon().cacheKey();
    lock->click();
    QVERIFY(f.model->keepAspectRatio);
    QVERIFY(lock->icon().cacheKey() != unlockedIcon);
    f.panel->position.width->setValue(300);
    for (const auto &e : {first, second}) {
        QCOMPARE(e->width(), 300.f);
        QCOMPARE(e->height(), 150.f);
    }
    // Two widths and two heights have changed, yet it is one edit for the user and has to be one
    // step.
    QCOMPARE(f.stack().count(), 1);
    // For a look at the section: the lock shows the linked icon.
    f.panel->resize(f.panel->sizeHint());
    QVERIFY(f.panel->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/skinpanel_position.png")));
    // Unlocked, the height stays.
    lock->click();
    QVERIFY(!f.model->keepAspectRatio);
    // With the lock still on, 100 would have pulled the height down to 50. It stays at 150.
    f.panel->position.width->setValue(100);
    QCOMPARE(first->height(), 150.f);
}

void TestSkinPropertyPosition::positionReset()
{
    PanelFixture f;
    auto e = f.add<SkinElementText>(QStringLiteral("e1"));
    e->setY(15);
    f.select({e});
    // Takes the first reset label found in the section's content. value(0) gives a null pointer if
    // there is none, so the check below fails the test where first() on an empty list would be an
    // error.
    auto *label = f.panel->content(P::PositionSection)->findChildren<ResetLabel *>().value(0);
    QVERIFY(label);
    emit label->doubleClicked();
    QCOMPARE(e->y(), 0.0);
    QCOMPARE(f.stack().count(), 1);
    // At 0/0 already: no step at all.
    emit label->doubleClicked();
    QCOMPARE(f.stack().count(), 1);
}

// The picture in the test is 64 by 32. The first button must restore exactly that, the second half
// of each side, 32 by 16.
void TestSkinPropertyPosition::resetSizeOnPress_data()
{
    QTest::addColumn<bool>("half");
    QTest::addColumn<QSize>("size");
    QTest::newRow("reset size") << false << QSize(64, 32);
    QTest::newRow("reset size / 2") << true << QSize(32, 16);
}

void TestSkinPropertyPosition::resetSizeOnPress()
{
    QFETCH(bool, half);
    QFETCH(QSize, size);
    PanelFixture f;
    // Starts at 10 by 10, which matches neither expected size, so both buttons have something to
    // change.
    auto image = sizedChild<SkinElementImage>(f, QStringLiteral("i"), 10, 10);
    QImage picture(64, 32, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    image->images.first()->setImage(picture);
    f.select({image});
    QPushButton *button = half ? f.panel->position.resetHalfSize : f.panel->position.resetSize;
    // On press, before the release.
    QTest::mousePress(button, Qt::LeftButton);
    QCOMPARE(QSize(int(image->width()), int(image->height())), size);
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->text(), QStringLiteral("Reset Image Size"));
    QTest::mouseRelease(button, Qt::LeftButton);
}

// The rows say how many steps the edits may leave in each state. Two canvas steps are expected
// because width and notes are different properties, which do not merge into one step.
void TestSkinPropertyPosition::skinWideFields_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("canvasSteps");
    QTest::addColumn<int>("soundSteps");
    QTest::newRow("nothing selected: skin settings") << "none" << 2 << 0;
    QTest::newRow("sound selected: only the sound") << "sound" << 0 << 1;
    QTest::newRow("element expanded: neither") << "expanded" << 0 << 0;
}

// Edits all bound fields in each state and relies on the step counts to tell which edits were let
// through. An edit that does not fit the state must leave both the undo stack and the model as
// they were.
void TestSkinPropertyPosition::skinWideFields()
{
    QFETCH(QString, state);
    QFETCH(int, canvasSteps);
    QFETCH(int, soundSteps);
    PanelFixture f;
    auto sound = SkinSoundSPtr::create(f.model);
    sound->setId(QStringLiteral("s1"));
    f.model->sounds.append(sound);
    f.model->skinNotes = QStringLiteral("notes");
    auto container = f.add<SkinElementContainer>(QStringLiteral("c"));
    // Built after the model has its sound, notes and container. As it is declared after the
    // fixture, it is destroyed first, while the model and the controller it works with still
    // exist.
    SkinWidePanel panel(f);
    if (state == QStringLiteral("sound"))
        f.model->setSelectedSound(sound);
    if (state == QStringLiteral("expanded"))
        f.model->setExpandedElement(container);
    // The state was set on the model directly, so the change is announced by hand to make the
    // panel read it.
    f.model->emitChanged();
    // Filled without a step.
    QCOMPARE(f.stack().count(), 0);
    if (state == QStringLiteral("none")) {
        QCOMPARE(panel.canvasWidth->value(), 640);
        QCOMPARE(panel.notes->text(), QStringLiteral("notes"));
    }
    if (state == QStringLiteral("sound"))
        QCOMPARE(panel.soundId->text(), QStringLiteral("s1"));

    panel.canvasWidth->setValue(800);
    typeInto(panel.notes, QStringLiteral("new notes"));
    QCOMPARE(f.stack().count(), canvasSteps);
    // Where the canvas fields do not apply, the typed values must be dropped: the skin keeps its
    // starting width of 640 and its old notes.
    QCOMPARE(f.model->width, canvasSteps ? 800 : 640);
    QCOMPARE(f.model->skinNotes, QLatin1String(canvasSteps ? "new notes" : "notes"));
    if (canvasSteps)
        QCOMPARE(f.stack().command(0)->id(), int(Ids::CanvasWidth));

    // Without a selected sound there is nothing to write to, so s1 must survive. With one, the
    // step comes on top of the canvas steps counted so far.
    typeInto(panel.soundId, QStringLiteral("s2"));
    QCOMPARE(f.stack().count(), canvasSteps + soundSteps);
    QCOMPARE(sound->id(), QLatin1String(soundSteps ? "s2" : "s1"));
}

void TestSkinPropertyPosition::prevNextPane_data()
{
    QTest::addColumn<QList<int>>("open");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QList<int>>("openAfter");
    using S = QList<int>;
    // The text element shows Position, Appearance, Rectangle, Text, Accessibility, Advanced,
    // Actions, Modifiers, Notes.
    QTest::newRow("next") << S{P::AppearanceSection} << true << S{P::RectangleSection};
    QTest::newRow("previous") << S{P::AppearanceSection} << false << S{P::PositionSection};
    // Notes is the last visible section, so going on from it leads to Position, the first. The
    // next row takes the same way backwards.
    QTest::newRow("next wraps") << S{P::NotesSection} << true << S{P::PositionSection};
    QTest::newRow("previous wraps") << S{P::PositionSection} << false << S{P::NotesSection};
    // More than one open section is first reduced to the topmost one: Rectangle stays open,
    // Advanced closes, and the walk does not move on to Text in the same call.
    QTest::newRow("two open: the second closes")
        << S{P::RectangleSection, P::AdvancedSection} << true << S{P::RectangleSection};
    QTest::newRow("none open, next") << S{} << true << S{P::PositionSection};
    // The two directions differ when nothing is open: next opens the first section, previous opens
    // none and does not jump to the last.
    QTest::newRow("none open, previous") << S{} << false << S{};
}

// Sets each visible section explicitly, so the result does not depend on which ones a new panel
// opens by itself. The open ones are then collected in display order, which is the order a row has
// to list them in.
void TestSkinPropertyPosition::prevNextPane()
{
    QFETCH(QList<int>, open);
    QFETCH(bool, next);
    QFETCH(QList<int>, openAfter);
    PanelFixture f;
    f.select({f.add<SkinElementText>(QStringLiteral("t"))});
    P &p = *f.panel;
    for (P::Section s : p.visibleSections())
        p.header(s)->setOpen(open.contains(s), true);
    p.header(P::ImageSection)->setOpen(true, true); // hidden: never touched
    p.slotShowPrevNextPane(next);
    QList<int> opened;
    for (P::Section s : p.visibleSections()) {
        if (p.header(s)->isOpen())
            opened << s;
    }
    QCOMPARE(opened, openAfter);
    // The walk goes through the visible sections alone, so one that is open but hidden for a text
    // element neither counts as open nor gets closed.
    QVERIFY(p.header(P::ImageSection)->isOpen());
}

void TestSkinPropertyPosition::actionsAndModifiersPane()
{
    PanelFixture f;
    f.select({f.add<SkinElementText>(QStringLiteral("t"))});
    P &p = *f.panel;
    const auto openSections = [&p] {
        QList<int> opened;
        for (P::Section s : p.visibleSections()) {
            if (p.header(s)->isOpen())
                opened << s;
        }
        return opened;
    };
    // Sets all visible sections, closing those that are not listed, so each part of the test
    // starts from a known state.
    const auto openOnly = [&p](QList<int> sections) {
        for (P::Section s : p.visibleSections())
            p.header(s)->setOpen(sections.contains(s), true);
    };

    // The same switch twice shows the target alone, then what was open before.
    openOnly({P::PositionSection, P::TextSection});
    // The first call remembers that Position and Text are open and shows Actions alone. The second
    // finds its target already alone and brings the remembered pair back.
    p.slotShowActions();
    QCOMPARE(openSections(), QList<int>{P::ActionsSection});
    p.slotShowActions();
    QCOMPARE(openSections(), (QList<int>{P::PositionSection, P::TextSection}));

    // Actions, then Modifiers: Actions is the one open section but not the target, so it
    // is what the second Modifiers brings back.
    p.slotShowActions();
    p.slotShowModifiers();
    QCOMPARE(openSections(), QList<int>{P::ModifiersSection});
    p.slotShowModifiers();
    QCOMPARE(openSections(), QList<int>{P::ActionsSection});

    // Only Actions open and nothing saved: every section closes.
    PanelFixture fresh;
    // Needs a panel of its own: the one above has been switched several times and would have
    // sections to bring back.
    fresh.select({fresh.add<SkinElementText>(QStringLiteral("t"))});
    for (P::Section s : fresh.panel->visibleSections())
        fresh.panel->header(s)->setOpen(s == P::ActionsSection, true);
    fresh.panel->slotShowActions();
    for (P::Section s : fresh.panel->visibleSections())
        QVERIFY(!fresh.panel->header(s)->isOpen());
}

// Plays a restart by destroying one panel and building another. The settings are all that connects
// the two.
void TestSkinPropertyPosition::sectionStatesAcrossRestarts()
{
    // Written before the first panel exists, since init() has cleared the settings and this option
    // asks for open sections to be remembered.
    QSettings().setValue("skineditor/rememberpropertiesopen", true);
    QList<bool> states;
    {
        // The braces end the fixture's life here, so the first panel is gone before the settings
        // are examined and the second one is built.
        PanelFixture f;
        for (int s = 0; s < P::SectionCount; ++s) {
            // Opens sections 0, 3, 6 and so on. The mix of open and closed means that a panel
            // which ignores the settings, or treats all sections alike, cannot pass.
            const bool open = s % 3 == 0; // a pattern that is no default
            f.panel->header(P::Section(s))->setOpen(open, true);
            states << open;
        }
    }
    QVERIFY(QSettings().contains("skineditor/nodeimagepropertiesopen"));
    QVERIFY(QSettings().contains("skineditor/mappropertiesopen"));
    PanelFixture again;
    // Goes through all sections and not just the visible ones, as nothing is selected and hidden
    // sections have to keep their state too. On a failure the section's title is printed, because
    // the number alone says little.
    for (int s = 0; s < P::SectionCount; ++s)
        QVERIFY2(again.panel->header(P::Section(s))->isOpen() == states.at(s),
                 qPrintable(again.panel->header(P::Section(s))->title()));
}

// Supplies a main() with the application object that widgets need. The moc file is included below
// because the test class, with its Q_OBJECT, is defined in this source file and not in a header.
QTEST_MAIN(TestSkinPropertyPosition)
#include "tst_skinpropertyposition.moc"
