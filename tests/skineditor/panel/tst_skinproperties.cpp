// The property panel's frame and fields: which sections and rows a selection shows, how
// sections open and close, that every field edit is one command of its property (merging
// where typing goes on), that filling never commits, the resets and the enabling rules.

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/media/skinsound.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzfilelabeledit.h"

#include "skinpanelfixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

using Ids = SkinPropertyIds;
using Selection = std::function<QList<SkinElementSPtr>(PanelFixture &)>;

// Yields a function, not elements, because the data tables are filled before a row's fixture
// exists. The fold over the comma runs left to right, so the elements are named e1, e2 and so on
// in the order of the template arguments, and the first becomes the active one. fieldEdits relies
// on the name e1 in the command text.
template <typename... Kinds>
Selection kinds()
{
    return [](PanelFixture &f) {
        QList<SkinElementSPtr> elements;
        int n = 0;
        ((elements << f.add<Kinds>(QStringLiteral("e%1").arg(++n))), ...);
        return elements;
    };
}

// A text whose z-index is set, which leaves the default box unchecked. Rows that check that box
// need this start; on an element already at the default, checking it would change nothing.
Selection withZIndex()
{
    return [](PanelFixture &f) {
        auto text = f.add<SkinElementText>(QStringLiteral("e1"));
        text->zIndex = 5;
        return QList<SkinElementSPtr>{text};
    };
}

// Order counts here as in every expected list, since the titles are compared as whole lists.
const QStringList canvasSections{QStringLiteral("Skin Settings"), QStringLiteral("Margins"),
                                 QStringLiteral("Variables"), QStringLiteral("External Files"),
                                 QStringLiteral("Skin Notes")};

// Builds the titles expected for selected elements, with the sections of their kinds in the
// middle. `single` adds the two sections that appear for one element only: common({"Rectangle"},
// false) gives Position, Appearance, Rectangle, Accessibility, Advanced, Notes.
QStringList common(QStringList middle, bool single)
{
    QStringList titles{QStringLiteral("Position"), QStringLiteral("Appearance")};
    titles << middle << QStringLiteral("Accessibility") << QStringLiteral("Advanced");
    if (single)
        titles << QStringLiteral("Actions") << QStringLiteral("Modifiers");
    return titles << QStringLiteral("Notes");
}

} // namespace

// Lets QTest carry the function objects in its data columns. The macro specialises a template of
// Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Selection)

class TestSkinProperties : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    // Runs before every row, not once per program. A panel writes its sections' open states when
    // it is destroyed, and without the clearing these would decide how the next row's panel
    // starts.
    void init() { QSettings().clear(); }

    void sectionsOfSelection_data();
    void sectionsOfSelection();
    void rowsOfSelection_data();
    void rowsOfSelection();
    void openStatesOfNewPanel_data();
    void openStatesOfNewPanel();
    void soloModeAndOpenAll();
    void fieldEdits_data();
    void fieldEdits();
    void typingMergesIntoOneStep_data();
    void typingMergesIntoOneStep();
    void fillingNeverCommits();
    void mixedValuesShowBlank();
    void resets();
    void enablingRules_data();
    void enablingRules();
};

void TestSkinProperties::sectionsOfSelection_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("nothing") << Selection([](PanelFixture &) { return QList<SkinElementSPtr>(); }) << canvasSections;
    // With several kinds selected, only the sections they share remain: a text has no Rectangle
    // settings of its own to lose here, but its particular section is gone, as the list shows.
    QTest::newRow("text and rectangle") << kinds<SkinElementText, SkinElementRectangle>()
                                        << common({QStringLiteral("Rectangle")}, false);
    QTest::newRow("hotspot template") << kinds<SkinElementHotspot>()
                                      << common({QStringLiteral("Hotspot Template")}, true);
    QTest::newRow("image and button") << kinds<SkinElementImage, SkinElementButton>()
                                      << common({QStringLiteral("Rectangle"), QStringLiteral("Image")}, false);
    QTest::newRow("lottie") << kinds<SkinElementLottie>() << common({QStringLiteral("Lottie Animation")}, true);
    QTest::newRow("pdf") << kinds<SkinElementPdf>()
                         << common({QStringLiteral("Rectangle"), QStringLiteral("PDF Document")}, true);
    QTest::newRow("external") << kinds<SkinElementExternal>()
                              << common({QStringLiteral("Rectangle"), QStringLiteral("External Image")}, true);
    // Two elements of one kind keep that kind's section, yet lose Actions and Modifiers like any
    // other multiple selection.
    QTest::newRow("two markers") << kinds<SkinElementMarker, SkinElementMarker>()
                                 << common({QStringLiteral("Node Marker")}, false);
    QTest::newRow("cloner") << kinds<SkinElementCloner>() << common({QStringLiteral("Cloner")}, true);
    // These two kinds have no section of their own in common, so the middle is empty.
    QTest::newRow("cloner and container") << kinds<SkinElementCloner, SkinElementContainer>() << common({}, false);
    QTest::newRow("code") << kinds<SkinElementCode>()
                          << common({QStringLiteral("Code Element Custom Properties"), QStringLiteral("Code Element")},
                                    true);
    // A sound is selected on the model apart from the elements, hence the empty list returned. Its
    // section then takes the place of the canvas sections that an empty selection shows otherwise.
    QTest::newRow("sound") << Selection([](PanelFixture &f) {
        auto sound = SkinSoundSPtr::create(f.model);
        f.model->sounds.append(sound);
        f.model->setSelectedSound(sound);
        return QList<SkinElementSPtr>();
    }) << QStringList{QStringLiteral("Sound")};
}

void TestSkinProperties::sectionsOfSelection()
{
    QFETCH(Selection, selection);
    QFETCH(QStringList, titles);
    PanelFixture f;
    f.select(selection(f));
    QCOMPARE(f.visibleTitles(), titles);
}

void TestSkinProperties::rowsOfSelection_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QString>("row");
    QTest::addColumn<bool>("shown");
    QTest::newRow("masking, rectangle") << kinds<SkinElementRectangle>() << "masking" << true;
    // One element without the row is enough to hide it for the whole selection.
    QTest::newRow("masking, text and rectangle")
        << kinds<SkinElementText, SkinElementRectangle>() << "masking" << false;
    QTest::newRow("safe area, container") << kinds<SkinElementContainer>() << "safearea" << true;
    QTest::newRow("safe area, image") << kinds<SkinElementImage>() << "safearea" << false;
    QTest::newRow("inner css, image") << kinds<SkinElementImage>() << "innercss" << true;
    QTest::newRow("inner css, container") << kinds<SkinElementContainer>() << "innercss" << false;
    QTest::newRow("cursor, pdf") << kinds<SkinElementPdf>() << "cursor" << false;
    QTest::newRow("cursor, lottie") << kinds<SkinElementLottie>() << "cursor" << true;
    // Converting needs an image in the selection: the button beside it does not hide this row, but
    // two buttons alone do not show it.
    QTest::newRow("convert, image and button") << kinds<SkinElementImage, SkinElementButton>() << "convert" << true;
    QTest::newRow("convert, buttons") << kinds<SkinElementButton, SkinElementButton>() << "convert" << false;
    QTest::newRow("over row, buttons") << kinds<SkinElementButton>() << "over" << true;
    QTest::newRow("over row, image and button") << kinds<SkinElementImage, SkinElementButton>() << "over" << false;
}

void TestSkinProperties::rowsOfSelection()
{
    QFETCH(Selection, selection);
    QFETCH(QString, row);
    QFETCH(bool, shown);
    PanelFixture f;
    f.select(selection(f));
    SkinProperties &p = *f.panel;
    // Connects the row names of the data table with widgets. A name without an entry would give a
    // null pointer below, so a new name in the table needs its widget here.
    const QHash<QString, QWidget *> rows{
        {QStringLiteral("masking"), p.maskingCheck},
        {QStringLiteral("safearea"), p.safeAreaCheck},
        {QStringLiteral("innercss"), p.fieldWidget<QLineEdit>(Ids::PropCssStylesInner)},
        {QStringLiteral("cursor"), p.cursorCombo},
        {QStringLiteral("convert"), p.convertImageButton},
        {QStringLiteral("over"), p.imageRows[SkinProperties::OverState].preview},
    };
    // isHidden() tells whether the widget itself was hidden. The fixture's window is never shown
    // in this test, so isVisible() would be false for every row.
    QCOMPARE(!rows.value(row)->isHidden(), shown);
}

void TestSkinProperties::openStatesOfNewPanel_data()
{
    QTest::addColumn<bool>("remember");
    QTest::newRow("defaults") << false;
    QTest::newRow("remembered") << true;
}

void TestSkinProperties::openStatesOfNewPanel()
{
    QFETCH(bool, remember);
    QSettings settings;
    // Stored before the fixture is built, because the panel takes its open states when it is
    // created. The two states below are the reverse of the defaults: without remembering, the skin
    // settings open and the variables stay closed despite them.
    settings.setValue("skineditor/rememberpropertiesopen", remember);
    settings.setValue("skineditor/canvaspropertiesopen", false);
    settings.setValue("skineditor/variablespropertiesopen", true);
    PanelFixture f;
    QCOMPARE(f.visibleTitles(), canvasSections);
    const auto isOpen = [&](SkinProperties::Section s) { return f.panel->header(s)->isOpen(); };
    QCOMPARE(isOpen(SkinProperties::SkinSettingsSection), !remember);
    QVERIFY(isOpen(SkinProperties::MarginsSection) != remember); // no stored state: closed when remembered
    QCOMPARE(isOpen(SkinProperties::VariablesSection), remember);
    // Closed in both rows: by default in the first, for want of a stored state in the second.
    QVERIFY(!isOpen(SkinProperties::SkinNotesSection));

    // Every section's state is written when the panel goes, remembered or not.
    f.panel->header(SkinProperties::SoundSection)->setOpen(false);
    // The panel is destroyed inside the test so that the written settings can be read while
    // `settings` is still at hand; `f.panel` must not be used after this line.
    delete f.panel;
    QCOMPARE(settings.value("skineditor/soundpropertiesopen").toBool(), false);
    // The test never stored this key and init() emptied the settings, so its presence shows that
    // the panel wrote it.
    QVERIFY(settings.contains("skineditor/notespropertiesopen"));
}

void TestSkinProperties::soloModeAndOpenAll()
{
    PanelFixture f;
    f.select(kinds<SkinElementRectangle>()(f));
    SkinProperties &p = *f.panel;
    const auto open = [&](SkinProperties::Section s) { return p.header(s)->isOpen(); };
    // Position is not in this list because it is open from the start; it is the topmost section
    // that solo mode is to keep.
    for (auto s :
         {SkinProperties::AppearanceSection, SkinProperties::RectangleSection, SkinProperties::AdvancedSection})
        p.header(s)->setOpen(true, true);
    QVERIFY(open(SkinProperties::PositionSection));

    // Turning solo mode on keeps only the topmost open section.
    QSignalSpy solo(&p, &SkinProperties::signalToggleSoloMode);
    p.setSoloMode(true);
    // takeFirst() also removes the record, so the next takeFirst() further down sees the signal
    // that ends solo mode and not this one.
    QCOMPARE(solo.takeFirst().value(0).toBool(), true);
    QVERIFY(p.header(SkinProperties::AppearanceSection)->isSoloMode());
    QVERIFY(open(SkinProperties::PositionSection));
    for (auto s :
         {SkinProperties::AppearanceSection, SkinProperties::RectangleSection, SkinProperties::AdvancedSection})
        QVERIFY(!open(s));

    // Opening one section in solo mode closes every other listed one.
    WzCollapseHeader *rectangle = p.header(SkinProperties::RectangleSection);
    // State first, signal second: whoever reacts to toggled() and asks the header finds it open
    // already.
    rectangle->setOpen(true);
    emit rectangle->toggled(true);
    QVERIFY(open(SkinProperties::RectangleSection));
    QVERIFY(!open(SkinProperties::PositionSection));

    // Control-click on a closed header: solo mode ends, every visible section opens.
    emit p.header(SkinProperties::AdvancedSection)->toggleAllOpen(true);
    QVERIFY(!p.inSoloMode());
    QCOMPARE(solo.takeFirst().value(0).toBool(), false);
    for (SkinProperties::Section s : p.visibleSections())
        QVERIFY2(open(s), qPrintable(p.header(s)->title()));
    QVERIFY(!open(SkinProperties::TextSection)); // hidden sections stay as they were

    // Control-click on an open header closes them all and leaves solo mode alone.
    p.setSoloMode(true);
    // Drops the signal from switching solo mode on just above; what the spy holds afterwards can
    // only come from closing all sections.
    solo.clear();
    emit p.header(SkinProperties::PositionSection)->toggleAllOpen(false);
    QVERIFY(p.inSoloMode());
    QVERIFY(solo.isEmpty());
    for (SkinProperties::Section s : p.visibleSections())
        QVERIFY(!open(s));

    // The Sound section takes no part in solo mode or open-all.
    QVERIFY(!p.headers().contains(p.header(SkinProperties::SoundSection)));
    // Sound is the one section missing from headers(), so a section added to the enumeration has
    // to be listed there for this count to hold.
    QCOMPARE(p.headers().size(), int(SkinProperties::SectionCount) - 1);
}

using Edit = std::function<void(SkinProperties &)>;
using Check = std::function<bool(const SkinElementSPtr &)>;
// Both function types are column types of the field tables, so they need registering just like
// Selection.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Check)

template <typename Kind>
Check holds(std::function<bool(const Kind &)> test)
{
    // Wraps a test on one element class into a check on any element. The cast is not verified:
    // Kind must be the class of every element in the row or a base of it, which is why rows on
    // common properties name SkinElement.
    return [test](const SkinElementSPtr &e) { return test(static_cast<const Kind &>(*e)); };
}

void TestSkinProperties::fieldEdits_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("property");
    QTest::addColumn<Check>("check");
    using P = SkinProperties;
    // Fields show percent, elements hold a factor: 150 in the field becomes 1.5.
    QTest::newRow("scale x in percent") << kinds<SkinElementRectangle>()
                                        << Edit([](P &p) { p.scaleXSpin->setValue(150); }) << int(Ids::PropScaleX)
                                        << holds<SkinElement>([](auto &e) { return qFuzzyCompare(e.scaleX, 1.5f); });
    // 20000 percent would be a factor of 200, but the element ends at 100.
    QTest::newRow("scale capped") << kinds<SkinElementRectangle>() << Edit([](P &p) { p.scaleYSpin->setValue(20000); })
                                  << int(Ids::PropScaleY)
                                  << holds<SkinElement>([](auto &e) { return qFuzzyCompare(e.scaleY, 100.f); });
    QTest::newRow("alpha step") << kinds<SkinElementText>() << Edit([](P &p) {
        p.alphaSpin->setValue(0); // one command already; stepping merges into it
        p.alphaSpin->stepUp();
    }) << int(Ids::PropAlpha) << holds<SkinElement>([](auto &e) { return qFuzzyCompare(e.alpha, 0.1f); });
    // Entries are looked up by their data, not by position. The cursor and the older-looking flag
    // beside it move together: 2 sets `handCursor`, while the value 3 of the next row leaves it
    // off.
    QTest::newRow("hand cursor") << kinds<SkinElementText>() << Edit([](P &p) {
        p.cursorCombo->setCurrentIndex(p.cursorCombo->findData(2));
    }) << int(Ids::PropCursor) << holds<SkinElement>([](auto &e) { return e.cursor == 2 && e.handCursor; });
    QTest::newRow("inherit cursor") << kinds<SkinElementButton>() << Edit([](P &p) {
        p.cursorCombo->setCurrentIndex(p.cursorCombo->findData(3));
    }) << int(Ids::PropCursor) << holds<SkinElement>([](auto &e) { return e.cursor == 3 && !e.handCursor; });
    // Typed text counts as a choice of its own, without picking an entry from the list.
    QTest::newRow("typed aria role") << kinds<SkinElementText>() << Edit([](P &p) {
        p.ariaRoleCombo->setEditText(QStringLiteral("slider"));
    }) << int(Ids::PropAriaRole) << holds<SkinElement>([](auto &e) { return e.ariaRole == QStringLiteral("slider"); });
    QTest::newRow("tab index") << kinds<SkinElementText>() << Edit([](P &p) { p.tabIndexSpin->setValue(5); })
                               << int(Ids::PropTabIndex) << holds<SkinElement>([](auto &e) { return e.tabIndex == 5; });
    QTest::newRow("keyboard shortcut") << kinds<SkinElementText>()
                                       << Edit([](P &p) { p.keyCodeEdit->setKey(65, QStringLiteral("A"), true); })
                                       << int(Ids::PropKey) << holds<SkinElement>([](auto &e) {
                                              return e.keyCode == 65 && e.keyText == QStringLiteral("A");
                                          });
    // -10000 is the value an element holds while its z-index is left at the default.
    QTest::newRow("z-index default") << withZIndex() << Edit([](P &p) { p.zIndexDefaultCheck->setChecked(true); })
                                     << int(Ids::PropZIndex)
                                     << holds<SkinElement>([](auto &e) { return e.zIndex == -10000; });
    // The signal of a click on the spin box takes the element out of its default and starts it at
    // 0.
    QTest::newRow("z-index enabled by a click")
        << kinds<SkinElementText>() << Edit([](P &p) { emit p.zIndexSpin->signalEnable(); }) << int(Ids::PropZIndex)
        << holds<SkinElement>([](auto &e) { return e.zIndex == 0; });
    // The check goes through SkinElementResizable, the class by which the mask of a container can
    // be read.
    QTest::newRow("masking of a container")
        << kinds<SkinElementContainer>() << Edit([](P &p) { p.maskingCheck->setChecked(true); }) << int(Ids::PropMask)
        << holds<SkinElementResizable>([](auto &e) { return e.mask; });
    QTest::newRow("lottie hover") << kinds<SkinElementLottie>()
                                  << Edit([](P &p) { p.lottieHoverCombo->setCurrentIndex(2); })
                                  << int(Ids::PropLottieHoverAction)
                                  << holds<SkinElementLottie>([](auto &e) { return e.lottieHoverAction == 2; });
    // The dropped data offers two addresses, and the image source inside the HTML has to win over
    // the page's URL. setText() does not emit textEdited(), so the test sends that signal itself
    // to make the panel commit.
    QTest::newRow("external url from dropped html") << kinds<SkinElementExternal>() << Edit([](P &p) {
        QMimeData mime;
        mime.setHtml(QStringLiteral("<p><img src=\"https://example.org/a.png\" alt=\"\"></p>"));
        mime.setUrls({QUrl(QStringLiteral("https://example.org/page"))});
        const QString address = droppedAddress(&mime);
        p.externalUrlEdit->setText(address);
        emit p.externalUrlEdit->textEdited(address);
    }) << int(Ids::PropExternalUrl) << holds<SkinElementExternal>([](auto &e) {
        return e.url() == QStringLiteral("https://example.org/a.png");
    });
    QTest::newRow("cloner direction") << kinds<SkinElementCloner>()
                                      << Edit([](P &p) { p.clonerDirectionCombo->setCurrentIndex(2); })
                                      << int(Ids::PropClonerDirection)
                                      << holds<SkinElementCloner>([](auto &e) { return e.clonerDirection == 2; });
    // An id that no element of the skin has is stored as typed; the field does not insist on an
    // existing target.
    QTest::newRow("marker clone id") << kinds<SkinElementMarker>() << Edit([](P &p) {
        p.markerCloneCombos[0]->setEditText(QStringLiteral("nothere"));
    }) << int(Ids::PropMarkerNormalCloneId)
                                     << holds<SkinElementMarker>(
                                            [](auto &e) { return e.normalCloneId() == QStringLiteral("nothere"); });
    QTest::newRow("pdf toolbar") << kinds<SkinElementPdf>() << Edit([](P &p) { p.pdfToolbarCheck->setChecked(false); })
                                 << int(Ids::PropPdfToolbar)
                                 << holds<SkinElementPdf>([](auto &e) { return !e.pdfToolbar; });
    QTest::newRow("hotspot distortion") << kinds<SkinElementHotspot>() << Edit([](P &p) {
        p.hotspotDistortCheck->setChecked(true);
    }) << int(Ids::PropDistort) << holds<SkinElementHotspot>([](auto &e) { return e.distort; });
    // Moving the slider alone makes the one command; a second one from the spin box beside it
    // would fail the count in fieldEdits.
    QTest::newRow("image quality by slider")
        << kinds<SkinElementImage>() << Edit([](P &p) { p.imageQualitySlider->setValue(40); })
        << int(Ids::PropImageQuality) << holds<SkinElementImage>([](auto &e) { return e.quality == 40; });
}

void TestSkinProperties::fieldEdits()
{
    QFETCH(Selection, selection);
    QFETCH(Edit, edit);
    QFETCH(int, property);
    QFETCH(Check, check);
    PanelFixture f;
    const QList<SkinElementSPtr> elements = selection(f);
    f.select(elements);
    // Neither adding the elements nor filling the panel may leave a command, otherwise the counts
    // below would say nothing about the edit.
    QCOMPARE(f.stack().count(), 0);
    edit(*f.panel);
    QCOMPARE(f.stack().count(), 1);
    // The command's id is the property's id. QUndoStack merges only commands with equal ids, so
    // this is also what lets repeated edits of one property join.
    QCOMPARE(f.stack().command(0)->id(), property);
    // The command names the element when there is just one. The fixed name works because every
    // selection in the table with one element calls it e1.
    QCOMPARE(f.stack().command(0)->text(),
             elements.size() == 1 ? QStringLiteral("Modify Element \"e1\"") : QStringLiteral("Modify Elements"));
    for (const SkinElementSPtr &element : elements)
        QVERIFY(check(element));
    // After undo the check must fail for each element. A new row therefore needs an edit whose
    // result differs from the value the element starts with; one that sets the starting value
    // again would not pass.
    f.stack().undo();
    for (const SkinElementSPtr &element : elements)
        QVERIFY(!check(element));
}

void TestSkinProperties::typingMergesIntoOneStep_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<QString>("widget");
    QTest::newRow("hotspot proxy") << kinds<SkinElementText>() << "proxy";
    // Two elements at once: every letter goes to both, and it still has to be one step.
    QTest::newRow("external url") << kinds<SkinElementExternal, SkinElementExternal>() << "url";
}

void TestSkinProperties::typingMergesIntoOneStep()
{
    QFETCH(Selection, selection);
    QFETCH(QString, widget);
    PanelFixture f;
    f.select(selection(f));
    // Any name other than "proxy" means the external URL field, so a third row needs its own case
    // here.
    QLineEdit *edit = widget == QStringLiteral("proxy") ? f.panel->hotspotProxyEdit : f.panel->externalUrlEdit;
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    // Three keys are three edits, "a", "ab" and "abc", joined into one command.
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(edit->text(), QStringLiteral("abc"));
    // A single undo goes back to before the first letter, and the field follows the model.
    f.stack().undo();
    QCOMPARE(edit->text(), QString());
}

void TestSkinProperties::fillingNeverCommits()
{
    PanelFixture f;
    // One element of each of these kinds, with the text first: the cast below takes all.first() to
    // be the text.
    QList<SkinElementSPtr> all = kinds<SkinElementText, SkinElementRectangle, SkinElementButton, SkinElementLottie,
                                       SkinElementPdf, SkinElementExternal, SkinElementCloner, SkinElementMarker,
                                       SkinElementHotspot, SkinElementCode, SkinElementContainer>()(f);
    auto text = all.first().staticCast<SkinElementText>();
    // Written straight into the element, past the undo stack. The values differ from what the
    // panel showed before, so filling has to change the widgets and any signal mistaken for an
    // edit would leave a command.
    text->scaleX = 2;
    text->cursor = 3;
    text->zIndex = 7;
    text->ariaRole = QStringLiteral("main");
    // Every kind is shown alone, then all together, then the text again, so the fields pass
    // through filled, mixed and refilled states. Iterating over a const list keeps the loop from
    // detaching it.
    for (const SkinElementSPtr &element : std::as_const(all))
        f.select({element});
    f.select(all);
    f.select({text});
    QCOMPARE(f.stack().count(), 0);
    // Proof that the panel was really filled: a scale of 2 reads as 200 percent, and a z-index of
    // 7 unchecks the default box. Without these, a panel that showed nothing would pass too.
    QCOMPARE(f.panel->scaleXSpin->value(), 200.0);
    QCOMPARE(f.panel->cursorCombo->currentData().toInt(), 3);
    QCOMPARE(f.panel->zIndexSpin->value(), 7);
    QVERIFY(!f.panel->zIndexDefaultCheck->isChecked());
    QCOMPARE(f.panel->ariaRoleCombo->currentText(), QStringLiteral("main"));
}

void TestSkinProperties::mixedValuesShowBlank()
{
    PanelFixture f;
    auto a = f.add<SkinElementLottie>(QStringLiteral("a"));
    auto b = f.add<SkinElementLottie>(QStringLiteral("b"));
    // Only `a` is changed; `b` keeps its initial values, which differ from these in all four
    // properties.
    a->lottieAutoPlay = false;
    a->lottieSpeed = 2;
    a->lottieHoverAction = 1;
    a->lottieAlignment = 4;
    f.select({a, b});
    SkinProperties &p = *f.panel;
    // Each kind of field has its own way of showing no common value: a half-checked box, an empty
    // text, or an index or id of -1.
    QCOMPARE(p.fieldWidget<QCheckBox>(Ids::PropLottieAutoplay)->checkState(), Qt::PartiallyChecked);
    QVERIFY(p.fieldWidget<QDoubleSpinBox>(Ids::PropLottieSpeed)->text().isEmpty());
    QCOMPARE(p.lottieHoverCombo->currentIndex(), -1);
    QCOMPARE(p.fieldWidget<WzAnchorWidget>(Ids::PropLottieAlignment)->id(), -1);
    // A click on the partially checked box sets the value for both.
    p.fieldWidget<QCheckBox>(Ids::PropLottieAutoplay)->click();
    QVERIFY(a->lottieAutoPlay && b->lottieAutoPlay);
    // Both elements are covered by one command, so one undo would bring back the mixed state.
    QCOMPARE(f.stack().count(), 1);
}

void TestSkinProperties::resets()
{
    PanelFixture f;
    auto rect = f.add<SkinElementRectangle>(QStringLiteral("r"));
    f.select({rect});
    // Takes the first reset label in the section, or null if there is none. The text is compared
    // below because the lookup depends on the order of the widgets and not on a name.
    auto *scaling = f.panel->content(SkinProperties::AppearanceSection)->findChildren<ResetLabel *>().value(0);
    QVERIFY(scaling);
    QCOMPARE(scaling->text(), QStringLiteral("Scaling:"));

    // Both factors at 1: nothing to reset.
    emit scaling->doubleClicked();
    QCOMPARE(f.stack().count(), 0);

    // Only X differs: one step that changes only X.
    rect->scaleX = 2;
    f.model->emitChanged();
    emit scaling->doubleClicked();
    QCOMPARE(f.stack().count(), 1);
    // A reset is a parent command with one child per changed property. Its text carries no element
    // name, unlike that of a single field edit.
    QCOMPARE(f.stack().command(0)->text(), QStringLiteral("Modify Element"));
    QCOMPARE(f.stack().command(0)->childCount(), 1);
    QCOMPARE(rect->scaleX, 1.f);

    // The radius reset undoes in one step back to the split radii.
    rect->splitBorderRadius = true;
    rect->borderRadius = 6;
    rect->borderRadiusSplitValues = {1, 2, 3, 4};
    f.panel->resetBorderRadius();
    // Two commands: the scaling reset and this one, however many properties it changed.
    QCOMPARE(f.stack().count(), 2);
    QVERIFY(!rect->splitBorderRadius);
    QCOMPARE(rect->borderRadius, 0);
    f.stack().undo();
    QVERIFY(rect->splitBorderRadius);
    QCOMPARE(rect->borderRadius, 6);
    QCOMPARE(rect->borderRadiusSplitValues, QList<int>({1, 2, 3, 4}));

    // The undo above left the radius reset on the stack as a step to redo. Pushing the border
    // reset discards it, so the count is 2 again and the last command is the one just made.
    rect->setBorderWidth(5);
    f.panel->resetBorderWidth();
    QCOMPARE(rect->borderWidth(), 1);
    // Two child commands here, where the scaling reset had one.
    QCOMPARE(f.stack().command(f.stack().count() - 1)->childCount(), 2);
}

using Rule = std::function<bool(SkinProperties &)>;
// Rule looks at the panel as a whole, whereas Check looks at one element.
Q_DECLARE_METATYPE(Rule)

void TestSkinProperties::enablingRules_data()
{
    QTest::addColumn<Selection>("selection");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Rule>("holds");
    using P = SkinProperties;
    // In this direction there is nothing to repeat across, so the repeat fields go off and
    // centring becomes available.
    QTest::newRow("single row") << kinds<SkinElementCloner>()
                                << Edit([](P &p) { p.clonerDirectionCombo->setCurrentIndex(2); }) << Rule([](P &p) {
                                       return !p.clonerRepeatSpin->isEnabled() && !p.clonerRepeatUnitCombo->isEnabled()
                                              && !p.clonerRepeatLogic->isEnabled() && p.clonerCenterCheck->isEnabled();
                                   });
    // Running downwards, the cloner repeats sideways: label and unit switch to the horizontal
    // words, with 3 as the data of the current unit. The enabled states are the opposite of the
    // row above.
    QTest::newRow("vertical") << kinds<SkinElementCloner>()
                              << Edit([](P &p) { p.clonerDirectionCombo->setCurrentIndex(1); }) << Rule([](P &p) {
                                     return p.clonerRepeatLabel->text() == QStringLiteral("Horizontal:")
                                            && p.clonerRepeatUnitCombo->itemText(0) == QStringLiteral("Columns")
                                            && p.clonerRepeatUnitCombo->currentData().toInt() == 3
                                            && p.clonerRepeatSpin->isEnabled() && !p.clonerCenterCheck->isEnabled();
                                 });
    QTest::newRow("invert order follows invert")
        << kinds<SkinElementCloner>() << Edit([](P &p) { p.clonerInvertCheck->setChecked(true); })
        << Rule([](P &p) { return p.clonerInvertOrderCheck->isEnabled(); });
    // Hidden, not just disabled, so both the label and the combo box are checked.
    QTest::newRow("translations hide the filter")
        << kinds<SkinElementCloner>() << Edit([](P &p) { p.clonerSourceCombo->setCurrentIndex(1); })
        << Rule([](P &p) { return p.clonerFilterLabel->isHidden() && p.clonerFilterCombo->isHidden(); });
    // The cloner starts at source 2 because a combo box sends no signal when its current index is
    // set again; picking index 0 has to be a real change. The hotspots are only in the model, and
    // the test selects the cloner alone.
    QTest::newRow("hotspots filter list") << Selection([](PanelFixture &f) {
        auto cloner = f.add<SkinElementCloner>(QStringLiteral("e1"));
        cloner->clonerSource = 2;
        f.add<SkinElementHotspot>(QStringLiteral("e2"));
        f.add<SkinElementHotspot>(QStringLiteral("ht_url"));
        return QList<SkinElementSPtr>{cloner};
    }) << Edit([](P &p) {
        p.clonerSourceCombo->setCurrentIndex(0);
    }) << Rule([](P &p) {
        const QComboBox *c = p.clonerFilterCombo;
        // Entry 0 is blank and entry 1 is ht_url, which must not be listed again for the hotspot
        // of that id: the seven entries are the blank, ht_url, e2 and four others.
        return c->itemText(0).isEmpty() && c->itemText(1) == QStringLiteral("ht_url")
               && c->findText(QStringLiteral("e2")) > 0 && p.clonerTagsLabel->text() == QStringLiteral("Skin ID:")
               && !c->isHidden() && c->count() == 7; // ht_url once
    });
    QTest::newRow("hover loop") << kinds<SkinElementLottie>() << Edit([](P &p) {
        p.lottieHoverCombo->setCurrentIndex(2);
    }) << Rule([](P &p) {
        // none_of is true for an empty list as well, but the test first demands that the rule
        // fails, which needs at least one enabled widget in the list.
        return std::none_of(p.lottieIdleOnlyWidgets.cbegin(), p.lottieIdleOnlyWidgets.cend(),
                            [](QWidget *w) { return w->isEnabled(); });
    });
    // Turning the toolbar off disables its twelve rows without touching their values, so the
    // sidebar box remains checked while disabled. Links do not belong to the toolbar and stay
    // enabled.
    QTest::newRow("pdf toolbar off") << kinds<SkinElementPdf>()
                                     << Edit([](P &p) { p.pdfToolbarCheck->setChecked(false); }) << Rule([](P &p) {
                                            const auto *links = p.fieldWidget<QCheckBox>(Ids::PropPdfEnableLinks);
                                            return links->isEnabled() && p.pdfToolbarRows.size() == 12
                                                   && std::none_of(p.pdfToolbarRows.cbegin(), p.pdfToolbarRows.cend(),
                                                                   [](QWidget *w) { return w->isEnabled(); })
                                                   && p.fieldWidget<QCheckBox>(Ids::PropPdfSidebar)->isChecked();
                                        });
    QTest::newRow("scrollbars need clipping")
        << kinds<SkinElementExternal>() << Edit([](P &p) { p.externalClipCheck->setChecked(true); })
        << Rule([](P &p) { return p.externalScrollbarsCheck->isEnabled(); });
    QTest::newRow("jpeg quality") << kinds<SkinElementImage>() << Edit([](P &p) {
        p.imageFormatCombo->setCurrentIndex(1);
    }) << Rule([](P &p) { return p.imageQualitySpin->isEnabled() && p.imageQualitySlider->isEnabled(); });
    QTest::newRow("z-index default") << withZIndex() << Edit([](P &p) { p.zIndexDefaultCheck->setChecked(true); })
                                     << Rule([](P &p) { return !p.zIndexSpin->isEnabled(); });
    // The editor turns read-only, not disabled, while saving goes off and the file field comes on.
    QTest::newRow("code from file") << kinds<SkinElementCode>() << Edit([](P &p) {
        p.codeFromFileCheck->setChecked(true);
    }) << Rule([](P &p) {
        return p.codeEdit->isReadOnly() && !p.codeSaveButton->isEnabled() && p.codeFileLabel->isEnabled();
    });
}

void TestSkinProperties::enablingRules()
{
    QFETCH(Selection, selection);
    QFETCH(Edit, edit);
    QFETCH(Rule, holds);
    PanelFixture f;
    const QList<SkinElementSPtr> elements = selection(f);
    // Only the first element is selected, the others being there for the lists the panel offers.
    // first() needs a selection that is not empty.
    f.select({elements.first()});
    // The rule has to fail before the edit, so that its holding afterwards is the edit's doing. A
    // row whose rule is already true for a new element fails here.
    QVERIFY(!holds(*f.panel));
    edit(*f.panel);
    QVERIFY(holds(*f.panel));
}

QTEST_MAIN(TestSkinProperties)
#include "tst_skinproperties.moc"
