// Element property edits: every property identifier changes exactly its value, merges
// as it should, and undo and redo give back the saved skin byte for byte; then the rules
// some properties follow.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinpropertyids.h"
#include "skineditor/controller/commands/modifyelementsundocommand.h"
#include "skineditor/controller/wzskincontroller.h"
#include "support/skineditortesting.h"

#include <QTest>

#include <functional>

namespace {

using Ids = SkinPropertyIds;
using Factory = std::function<SkinElementSPtr(const SkinModel2SPtr &)>;
using Setter = std::function<void(SkinElement &, int)>;

// Binds an element kind to a factory without naming the kind in its type, so that a table column
// can hold factories for rectangles, timers or videos alike. The model is passed at call time
// because the rows are built before any fixture exists. everyProperty calls the result once for
// the target and once more for each edit, so the target and the carriers are separate objects of
// one kind.
template <typename Kind>
Factory kind()
{
    return [](const SkinModel2SPtr &model) -> SkinElementSPtr { return carrier<Kind>(model); };
}

// Lets a row write its body against the concrete element class while the table stores one setter
// type. The body also receives n, the number of the edit: everyProperty passes 1 and then 2, and a
// body that uses n therefore produces two values.
template <typename Kind, typename Body>
Setter set(Body body)
{
    // The static_cast is unchecked, so the kind given to set must match the kind given to kind in
    // the same row. A row pairing kind<Text> with set<Video> would compile and then write through
    // a reference of the wrong type.
    return [body](SkinElement &element, int n) { body(static_cast<Kind &>(element), n); };
}

// Pictures for different n differ in both size and colour: n = 1 gives 3 by 3 pixels with red 40,
// n = 2 gives 4 by 3 pixels with red 80. The red value has to stay within 0 to 255, so n may go up
// to 6.
QImage bitmap(int n)
{
    QImage image(2 + n, 3, QImage::Format_ARGB32);
    // QImage does not initialise the pixels of a new image. Without the fill the saved bytes would
    // depend on whatever was in memory, and the byte comparisons could fail at random.
    image.fill(QColor(40 * n, 0, 0));
    return image;
}

// Builds a one-tag SVG whose width carries n: n = 1 gives width 10, n = 2 gives width 20. The two
// documents therefore differ in their bytes, which is what the saved skin is compared by.
QByteArray svgDocument(int n)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='" + QByteArray::number(10 * n) + "' height='10'/>";
}

// The texts of some keys of the first element of the saved skin, and the rest of the
// document with those keys taken out of that element.
struct FirstElement
{
    // Has an entry for each key asked for, also when the element lacks it; the text is then
    // "(absent)". A key that occurs several times has its texts joined by a bar in document order.
    QMap<QString, QString> keys;
    // Still holds all other elements and the skin's own settings, so comparing two of these
    // strings also notices an edit that leaked into another element.
    QString rest;
};

// Saves the skin, parses the result and takes the keys out of that parsed copy, so the model
// itself is left alone. It looks at nothing but the first element saved, which means the element
// under test has to be appended before its siblings.
FirstElement splitFirstElement(const Skin &skin, const QStringList &keys)
{
    QDomDocument document;
    document.setContent(skin.writeXml(nullptr));
    // Qt's DOM classes return null nodes when a child is missing, and lookups on a null node give
    // null again. A skin without elements therefore does not crash here; each key simply reads as
    // absent.
    QDomElement node = document.documentElement()
                           .firstChildElement(QStringLiteral("elements"))
                           .firstChildElement(QStringLiteral("element"));
    FirstElement result;
    for (const QString &key : keys) {
        // Lists are written as one element per entry.
        QStringList texts;
        // Asks for the first child again in each round instead of moving on to the next sibling,
        // because removeChild has just detached the current one from its parent. With entries 1
        // and b under one key, the rounds collect "1", then "b", then find nothing and stop.
        for (QDomElement child = node.firstChildElement(key); !child.isNull(); child = node.firstChildElement(key)) {
            texts << child.text();
            node.removeChild(child);
        }
        // The marker keeps a missing key apart from one that is present but empty. An edit that
        // makes the writer add a formerly omitted key thus counts as a change, even if the new
        // text is empty.
        result.keys.insert(key, texts.isEmpty() ? QStringLiteral("(absent)") : texts.join(QLatin1Char('|')));
    }
    // Has to come after the loop, since the keys must already be gone from the tree. Both sides of
    // a comparison go through the same formatting, so the indentation cannot make them differ.
    result.rest = document.toString(1);
    return result;
}

// The member order matters: members are initialised from top to bottom, the controller is built
// from the model, and the reference is bound to the controller's stack. Moving one above what it
// needs would read an object that does not exist yet. Destruction runs the other way, so the
// controller goes before this handle on the model.
struct Fixture
{
    SkinModel2SPtr model = SkinModel2::create();
    WzSkinController controller{model};
    QUndoStack &stack = *controller.undoStack();
};

} // namespace

// Qt Test finds the private slots by name. For a slot with a partner ending in _data it runs the
// partner first to fill a table, then the slot once per row; a slot without a partner runs once.
// Each test builds its own model and controller, so no edits are carried from one row to the next.
class tst_SkinPropertyEdits : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once, before the first test function and its data, so the vocabulary
    // is filled before any skin is built, edited or saved here.
    void initTestCase()
    {
        fillSkinVocabulary();
        silenceUndoLog();
    }

    void everyProperty_data();
    void everyProperty();
    void ruleResults_data();
    void ruleResults();
    void idFollowsIntoExposedColours();
    void mergesOnlySameTargets();
    void videoIdMergesOnSameSource();
    void targetsAndTexts();
    void imageLooksOfButtonsOnly();
    void unhandledIdentifierStillAStep();
    void warningsFollowReferences_data();
    void warningsFollowReferences();
};

// One row per property identifier. The setter's value for n = 1 must differ from what a new
// element of that kind has, or the first key would not change and the row would fail. The value
// for n = 2 may repeat the first, as it does for switches. Further keys name what may change as a
// consequence; a change in a key that is not listed fails the row.
void tst_SkinPropertyEdits::everyProperty_data()
{
    QTest::addColumn<int>("property");
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<Setter>("setter");
    QTest::addColumn<QStringList>("keys"); // the first must change; the others may
    QTest::addColumn<bool>("merges");
    QTest::addColumn<bool>("allKinds");

    // Streams the values in the order in which the columns were added. Qt Test matches them by
    // position and checks their types, so a new column needs a new parameter and a new value at
    // the same place here.
    const auto row = [](const char *name, int property, const Factory &factory, const Setter &setter,
                        const QStringList &keys, bool merges, bool allKinds = false) {
        QTest::newRow(name) << property << factory << setter << keys << merges << allKinds;
    };
    // Names for the two trailing flags, so that a row does not end in two bare booleans: yes and
    // no fill the merges column, and all fills allKinds. Leaving the last one out means that some
    // kinds lack the property, and everyProperty then also selects an element of such a kind.
    const bool yes = true;
    const bool no = false;
    const bool all = true;
    using Rect = SkinElementRectangle;
    using Text = SkinElementText;
    using Image = SkinElementImage;
    using Button = SkinElementButton;
    using Svg = SkinElementSvg;
    using External = SkinElementExternal;
    using Marker = SkinElementMarker;
    using Scroll = SkinElementScrollarea;
    using Cloner = SkinElementCloner;
    using Video = SkinElementVideo;
    using Seekbar = SkinElementSeekbar;
    using Pdf = SkinElementPdf;
    using Lottie = SkinElementLottie;
    using Code = SkinElementCode;
    // A pattern that turns the edit number into text: num.arg(2) gives "2". The bodies capture a
    // copy of it, because they run after this function has returned, and arg returns a new string,
    // so the pattern can be used again.
    const QString num = QStringLiteral("%1");

    // Every kind
    row("id", Ids::PropId, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setId(QStringLiteral("Renamed%1").arg(n)); }),
        {QStringLiteral("id")}, yes, all);
    row("highlightcolor", Ids::PropHighlightColor, kind<Rect>(),
        set<Rect>([](Rect &e, int n) { e.highlightColor = QColor(n, 2, 3); }), {QStringLiteral("highlightcolor")}, no,
        all);
    // The value goes in through setEditX, the same way mergesOnlySameTargets puts a position into
    // its carrier. The edits carry 10.5 and then 21.
    row("x", Ids::PropX, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setEditX(10.5f * n); }), {QStringLiteral("x")},
        yes, all);
    row("y", Ids::PropY, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setEditY(10.5f * n); }), {QStringLiteral("y")},
        yes, all);
    row("xposcss", Ids::PropXPosCss, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.setXPosCss(num.arg(n)); }),
        {QStringLiteral("xposcss")}, yes, all);
    row("yposcss", Ids::PropYPosCss, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.setYPosCss(num.arg(n)); }),
        {QStringLiteral("yposcss")}, yes, all);
    // The body ignores n, so the second edit carries the same value as the first. With merging off
    // it must still become a step of its own, giving two steps although the second one changes
    // nothing.
    row("usexposcss", Ids::PropUseXPosCss, kind<Rect>(), set<Rect>([](Rect &e, int) { e.setUseXPosCss(true); }),
        {QStringLiteral("usexposcss")}, no, all);
    row("useyposcss", Ids::PropUseYPosCss, kind<Rect>(), set<Rect>([](Rect &e, int) { e.setUseYPosCss(true); }),
        {QStringLiteral("useyposcss")}, no, all);
    // The position is listed beside its unit because a change of unit may convert the stored
    // number. If it were left out, a converted x would stay in the rest of the document and fail
    // the comparison there.
    row("xunit", Ids::PropXUnit, kind<Rect>(), set<Rect>([](Rect &e, int) { e.setXUnit(1); }),
        {QStringLiteral("xunit"), QStringLiteral("x")}, no, all);
    row("yunit", Ids::PropYUnit, kind<Rect>(), set<Rect>([](Rect &e, int) { e.setYUnit(1); }),
        {QStringLiteral("yunit"), QStringLiteral("y")}, no, all);
    // The edits set anchors 4 and 5. Both coordinates are listed because they may be saved with
    // other numbers once they are measured from another anchor.
    row("anchor", Ids::PropAnchor, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setAnchor(3 + n); }),
        {QStringLiteral("anchor"), QStringLiteral("x"), QStringLiteral("y")}, no, all);
    row("scalex", Ids::PropScaleX, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.scaleX = 1.5f * n; }),
        {QStringLiteral("scalex")}, yes, all);
    row("scaley", Ids::PropScaleY, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.scaleY = 1.5f * n; }),
        {QStringLiteral("scaley")}, yes, all);
    row("center", Ids::PropCenter, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.center = n; }),
        {QStringLiteral("center")}, yes, all);
    row("angle", Ids::PropAngle, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.angle = 15.0f * n; }),
        {QStringLiteral("angle")}, yes, all);
    // Another switch whose second edit repeats the first, this time with merging on: the repeated
    // value must be absorbed and leave a single step.
    row("visible", Ids::PropVisible, kind<Rect>(), set<Rect>([](Rect &e, int) { e.visible = false; }),
        {QStringLiteral("visible")}, yes, all);
    // XML names are case-sensitive, so the two spellings are separate keys to splitFirstElement.
    // The lower-case one must change; the other is listed so that a change in it is not mistaken
    // for a side effect.
    row("alpha", Ids::PropAlpha, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.alpha = 0.25f * n; }),
        {QStringLiteral("alpha"), QStringLiteral("Alpha")}, yes, all);
    // One identifier carries two fields, the cursor and the hand cursor flag. The body sets both
    // and both keys are listed, but only the first is required to change.
    row("cursor", Ids::PropCursor, kind<Rect>(), set<Rect>([](Rect &e, int n) {
            e.cursor = n;
            e.handCursor = true;
        }),
        {QStringLiteral("cursor"), QStringLiteral("handcursor")}, no, all);
    row("zindex", Ids::PropZIndex, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.zIndex = n; }),
        {QStringLiteral("zindex")}, yes, all);
    row("permeable", Ids::PropPermeable, kind<Rect>(), set<Rect>([](Rect &e, int) { e.permeable = true; }),
        {QStringLiteral("permeable")}, no, all);
    row("hotspotproxy", Ids::PropHotspotProxy, kind<Rect>(),
        set<Rect>([num](Rect &e, int n) { e.hotspotProxy = num.arg(n); }), {QStringLiteral("hotspotproxy")}, yes, all);
    row("cssclasses", Ids::PropCssClasses, kind<Rect>(),
        set<Rect>([num](Rect &e, int n) { e.cssClasses = num.arg(n); }), {QStringLiteral("cssclasses")}, yes, all);
    row("cssstyles", Ids::PropCssStyles, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.cssStyles = num.arg(n); }),
        {QStringLiteral("cssstyles")}, yes, all);
    row("cssstylesinner", Ids::PropCssStylesInner, kind<Rect>(),
        set<Rect>([num](Rect &e, int n) { e.cssStylesInner = num.arg(n); }), {QStringLiteral("cssstylesinner")}, yes,
        all);
    // The code and its text travel under one identifier and are kept in step: n = 1 gives code 65
    // with the text A, n = 2 gives 66 with B.
    row("key", Ids::PropKey, kind<Rect>(), set<Rect>([](Rect &e, int n) {
            e.keyCode = 64 + n;
            e.keyText = QString(QChar(64 + n));
        }),
        {QStringLiteral("keycode"), QStringLiteral("keytext")}, yes, all);
    row("notranslation", Ids::PropNoTranslation, kind<Rect>(), set<Rect>([](Rect &e, int) { e.noTranslation = true; }),
        {QStringLiteral("notranslation")}, no, all);
    row("tabindex", Ids::PropTabIndex, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.tabIndex = n; }),
        {QStringLiteral("tabindex")}, yes, all);
    row("arialabel", Ids::PropAriaLabel, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.ariaLabel = num.arg(n); }),
        {QStringLiteral("arialabel")}, no, all);
    row("ariadescription", Ids::PropAriaDescription, kind<Rect>(),
        set<Rect>([num](Rect &e, int n) { e.ariaDescription = num.arg(n); }), {QStringLiteral("ariadescription")}, no,
        all);
    row("ariadetails", Ids::PropAriaDetails, kind<Rect>(),
        set<Rect>([num](Rect &e, int n) { e.ariaDetails = num.arg(n); }), {QStringLiteral("ariadetails")}, no, all);
    row("ariarole", Ids::PropAriaRole, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.ariaRole = num.arg(n); }),
        {QStringLiteral("ariarole")}, no, all);
    row("ariahidden", Ids::PropAriaHidden, kind<Rect>(), set<Rect>([](Rect &e, int) { e.ariaHidden = true; }),
        {QStringLiteral("ariahidden")}, no, all);
    row("notes", Ids::PropNotes, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.notes = num.arg(n); }),
        {QStringLiteral("notes")}, no, all);

    // Sized kinds
    row("width", Ids::PropWidth, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setWidth(50.0f * n, true); }),
        {QStringLiteral("width")}, yes);
    row("height", Ids::PropHeight, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setHeight(50.0f * n, true); }),
        {QStringLiteral("height")}, yes);
    row("widthcss", Ids::PropWidthCss, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.widthCss = num.arg(n); }),
        {QStringLiteral("widthcss")}, yes);
    row("heightcss", Ids::PropHeightCss, kind<Rect>(), set<Rect>([num](Rect &e, int n) { e.heightCss = num.arg(n); }),
        {QStringLiteral("heightcss")}, yes);
    row("usewidthcss", Ids::PropUseWidthCss, kind<Rect>(), set<Rect>([](Rect &e, int) { e.useWidthCss = true; }),
        {QStringLiteral("usewidthcss")}, no);
    row("useheightcss", Ids::PropUseHeightCss, kind<Rect>(), set<Rect>([](Rect &e, int) { e.useHeightCss = true; }),
        {QStringLiteral("useheightcss")}, no);
    // The width is listed because changing the unit converts the number, as the percent case in
    // ruleResults_data shows with 200 becoming 50.
    row("wunit", Ids::PropWUnit, kind<Rect>(), set<Rect>([](Rect &e, int) { e.widthUnit = 1; }),
        {QStringLiteral("wunit"), QStringLiteral("width")}, no);
    row("hunit", Ids::PropHUnit, kind<Rect>(), set<Rect>([](Rect &e, int) { e.heightUnit = 1; }),
        {QStringLiteral("hunit"), QStringLiteral("height")}, no);
    row("mask", Ids::PropMask, kind<Rect>(), set<Rect>([](Rect &e, int) { e.mask = true; }), {QStringLiteral("mask")},
        yes);
    row("imageborderradius", Ids::PropImageBorderRadius, kind<Rect>(),
        set<Rect>([](Rect &e, int n) { e.imageBorderRadius = n; }), {QStringLiteral("imageborderradius")}, yes);
    // Switching the split on may also fill the single values, so their key is listed as a
    // permitted change. The rule case for split border width shows the same pattern with numbers.
    row("splitimageborderradius", Ids::PropSplitImageBorderRadius, kind<Rect>(),
        set<Rect>([](Rect &e, int) { e.splitImageBorderRadius = true; }),
        {QStringLiteral("splitimageborderradius"), QStringLiteral("imageborderradiussplitvalues")}, no);
    // Only the first of the four entries depends on n, so the edits carry 1, 2, 3, 4 and then 2,
    // 2, 3, 4. A difference in one entry is enough, because splitFirstElement joins the entries
    // into one text.
    row("imageborderradiussplitvalues", Ids::PropImageBorderRadiusSplitValues, kind<Rect>(),
        set<Rect>([](Rect &e, int n) {
            e.imageBorderRadiusSplitValues = {n, 2, 3, 4};
        }),
        {QStringLiteral("imageborderradiussplitvalues")}, yes);
    // Turning the safe area on may rewrite the whole geometry of the container, hence the units,
    // size and position among the keys. This row only demands that the flag itself changes; the
    // resulting geometry is checked by the safe area case in ruleResults_data.
    row("usesafearea", Ids::PropUseSafeArea, kind<SkinElementContainer>(),
        set<SkinElementContainer>([](SkinElementContainer &e, int) { e.useSafeArea = true; }),
        {QStringLiteral("usesafearea"), QStringLiteral("wunit"), QStringLiteral("hunit"), QStringLiteral("width"),
         QStringLiteral("height"), QStringLiteral("x"), QStringLiteral("y")},
        no);

    // Framed and rounded kinds
    row("backgroundenabled", Ids::PropBackgroundEnabled, kind<Rect>(),
        set<Rect>([](Rect &e, int) { e.backgroundEnabled = false; }), {QStringLiteral("backgroundenabled")}, yes);
    row("backgroundcolor", Ids::PropBackgroundColor, kind<Rect>(),
        set<Rect>([](Rect &e, int n) { e.backgroundColor = QColor(n, 9, 9); }), {QStringLiteral("backgroundcolor")},
        yes);
    // Gives widths 3 and 4. As in the other rows with an offset, what counts is that the first
    // value is not the one a new element starts with.
    row("borderwidth", Ids::PropBorderWidth, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.setBorderWidth(2 + n); }),
        {QStringLiteral("borderwidth")}, yes);
    row("splitborderwidth", Ids::PropSplitBorderWidth, kind<Rect>(),
        set<Rect>([](Rect &e, int) { e.splitBorderWidth = true; }),
        {QStringLiteral("splitborderwidth"), QStringLiteral("borderwidthsplitvalues")}, no);
    row("borderwidthsplitvalues", Ids::PropBorderWidthSplitValues, kind<Rect>(), set<Rect>([](Rect &e, int n) {
            e.setBorderWidthSplitValues({n, 2, 3, 4});
        }),
        {QStringLiteral("borderwidthsplitvalues")}, yes);
    row("borderradius", Ids::PropBorderRadius, kind<Rect>(), set<Rect>([](Rect &e, int n) { e.borderRadius = n; }),
        {QStringLiteral("borderradius")}, yes);
    row("splitborderradius", Ids::PropSplitBorderRadius, kind<Rect>(),
        set<Rect>([](Rect &e, int) { e.splitBorderRadius = true; }),
        {QStringLiteral("splitborderradius"), QStringLiteral("borderradiussplitvalues")}, no);
    row("borderradiussplitvalues", Ids::PropBorderRadiusSplitValues, kind<Rect>(), set<Rect>([](Rect &e, int n) {
            e.setBorderRadiusSplitValues({n, 2, 3, 4});
        }),
        {QStringLiteral("borderradiussplitvalues")}, yes);
    row("bordercolor", Ids::PropBorderColor, kind<Rect>(),
        set<Rect>([](Rect &e, int n) { e.borderColor = QColor(n, 1, 1); }), {QStringLiteral("bordercolor")}, yes);
    row("splitbordercolor", Ids::PropSplitBorderColor, kind<Rect>(),
        set<Rect>([](Rect &e, int) { e.splitBorderColor = true; }),
        {QStringLiteral("splitbordercolor"), QStringLiteral("bordercolorsplitvalues")}, no);
    row("bordercolorsplitvalues", Ids::PropBorderColorSplitValues, kind<Rect>(), set<Rect>([](Rect &e, int n) {
            e.setBorderColorSplitValues({QColor(n, 0, 0), Qt::red, Qt::green, Qt::blue});
        }),
        {QStringLiteral("bordercolorsplitvalues")}, yes);

    // Text
    row("text", Ids::PropText, kind<Text>(), set<Text>([num](Text &e, int n) { e.setText(num.arg(n)); }),
        {QStringLiteral("text")}, yes);
    row("textcolor", Ids::PropTextColor, kind<Text>(), set<Text>([](Text &e, int n) { e.textColor = QColor(n, 0, 0); }),
        {QStringLiteral("textcolor")}, yes);
    row("defaultfont", Ids::PropDefaultFont, kind<Text>(), set<Text>([](Text &e, int) { e.defaultFont = false; }),
        {QStringLiteral("defaultfont")}, no);
    row("fontsize", Ids::PropFontSize, kind<Text>(), set<Text>([](Text &e, int n) { e.fontSize = 20 + n; }),
        {QStringLiteral("fontsize")}, yes);
    row("fontweight", Ids::PropFontWeight, kind<Text>(), set<Text>([](Text &e, int n) { e.fontWeight = n; }),
        {QStringLiteral("fontweight")}, no);
    row("textalign", Ids::PropTextAlign, kind<Text>(), set<Text>([](Text &e, int n) { e.textAlign = 1 + n; }),
        {QStringLiteral("textalign")}, no);
    row("textalignvert", Ids::PropTextAlignVert, kind<Text>(), set<Text>([](Text &e, int n) { e.textAlignVert = n; }),
        {QStringLiteral("textalignvert")}, no);
    row("wordwrap", Ids::PropWordWrap, kind<Text>(), set<Text>([](Text &e, int) { e.wordWrap = true; }),
        {QStringLiteral("wordwrap")}, no);
    row("autosize", Ids::PropAutoSize, kind<Text>(), set<Text>([](Text &e, int) { e.autoSize = true; }),
        {QStringLiteral("autosize")}, no);
    row("scrollbar", Ids::PropScrollbar, kind<Text>(), set<Text>([](Text &e, int) { e.scrollBar = true; }),
        {QStringLiteral("scrollbar")}, no);
    row("elide", Ids::PropElide, kind<Text>(), set<Text>([](Text &e, int) { e.elide = true; }),
        {QStringLiteral("elide")}, no);
    row("padding", Ids::PropPadding, kind<Text>(), set<Text>([](Text &e, int n) { e.padding = n; }),
        {QStringLiteral("padding")}, yes);
    // The four single paddings may change together with the switch, so they are listed as well;
    // the opposite direction, from single values back to one, is a case of its own in
    // ruleResults_data.
    row("splitpadding", Ids::PropSplitPadding, kind<Text>(), set<Text>([](Text &e, int) { e.splitPadding = true; }),
        {QStringLiteral("splitpadding"), QStringLiteral("paddingsplitvalues")}, no);
    row("paddingsplitvalues", Ids::PropPaddingSplitValues, kind<Text>(), set<Text>([](Text &e, int n) {
            e.setPaddingSplitValues({n, 2, 3, 4});
        }),
        {QStringLiteral("paddingsplitvalues")}, yes);

    // Image and button
    row("imagenormal", Ids::PropImageNormal, kind<Image>(), set<Image>([](Image &e, int n) {
            // The list of images is addressed by position: the first is the normal look, and the
            // button rows below use 1 for over and 2 for active. The picture and its name are set
            // together because one identifier covers both the image and its source key.
            e.images.first()->setImage(bitmap(n));
            e.images.first()->setName(QStringLiteral("n%1.png").arg(n));
        }),
        {QStringLiteral("image"), QStringLiteral("imagenormalsource")}, no);
    row("imagefirstframe", Ids::PropImageFirstFrame, kind<Image>(),
        set<Image>([](Image &e, int) { e.firstFrame = true; }), {QStringLiteral("firstframe")}, yes);
    row("imageformat", Ids::PropImageFormat, kind<Image>(), set<Image>([](Image &e, int n) { e.imageFormat = n; }),
        {QStringLiteral("imageformat")}, yes);
    row("imagequality", Ids::PropImageQuality, kind<Image>(), set<Image>([](Image &e, int n) { e.quality = 50 + n; }),
        {QStringLiteral("quality")}, yes);
    row("imagealttext", Ids::PropImageAltText, kind<Image>(),
        set<Image>([num](Image &e, int n) { e.altText = num.arg(n); }), {QStringLiteral("alttext")}, yes);
    row("lazyloading", Ids::PropLazyLoading, kind<Image>(), set<Image>([](Image &e, int) { e.lazyLoading = true; }),
        {QStringLiteral("lazyloading")}, no);
    row("imageover", Ids::PropImageOver, kind<Button>(), set<Button>([](Button &e, int n) {
            // The carrier must already hold a record at this position: at() does not extend a
            // list, so the body fills in an existing record instead of adding one.
            e.images.at(1)->setImage(bitmap(n));
            e.images.at(1)->setName(QStringLiteral("o%1.png").arg(n));
        }),
        {QStringLiteral("imageover"), QStringLiteral("imageoversource")}, no);
    row("imageactive", Ids::PropImageActive, kind<Button>(), set<Button>([](Button &e, int n) {
            e.images.at(2)->setImage(bitmap(n));
            e.images.at(2)->setName(QStringLiteral("a%1.png").arg(n));
        }),
        {QStringLiteral("imageactive"), QStringLiteral("imageactivesource")}, no);

    // SVG
    row("svgnormal", Ids::PropSvgNormal, kind<Svg>(), set<Svg>([](Svg &e, int n) {
            // The data and the source file name are set together, like picture and name in the
            // bitmap rows, and they are saved under the same two keys as there although the fields
            // differ.
            e.normalData = svgDocument(n);
            e.normalSourceFile = QStringLiteral("n%1.svg").arg(n);
        }),
        {QStringLiteral("image"), QStringLiteral("imagenormalsource")}, no);
    row("svgover", Ids::PropSvgOver, kind<Svg>(), set<Svg>([](Svg &e, int n) {
            e.overData = svgDocument(n);
            e.overSourceFile = QStringLiteral("o%1.svg").arg(n);
        }),
        {QStringLiteral("imageover"), QStringLiteral("imageoversource")}, no);
    row("svgactive", Ids::PropSvgActive, kind<Svg>(), set<Svg>([](Svg &e, int n) {
            e.activeData = svgDocument(n);
            e.activeSourceFile = QStringLiteral("a%1.svg").arg(n);
        }),
        {QStringLiteral("imageactive"), QStringLiteral("imageactivesource")}, no);
    row("svgfirstframe", Ids::PropSvgFirstFrame, kind<Svg>(), set<Svg>([](Svg &e, int) { e.firstFrame = true; }),
        {QStringLiteral("firstframe")}, yes);
    row("svgalttext", Ids::PropSvgAltText, kind<Svg>(), set<Svg>([num](Svg &e, int n) { e.altText = num.arg(n); }),
        {QStringLiteral("alttext")}, yes);

    // External image
    row("externalurl", Ids::PropExternalUrl, kind<External>(),
        set<External>([num](External &e, int n) { e.setUrl(num.arg(n)); }), {QStringLiteral("url")}, yes);
    row("externalscaling", Ids::PropExternalScaling, kind<External>(),
        set<External>([](External &e, int n) { e.externalScaling = n; }), {QStringLiteral("externalscaling")}, yes);
    row("externalenlarge", Ids::PropExternalEnlarge, kind<External>(),
        set<External>([](External &e, int) { e.externalEnlarge = false; }), {QStringLiteral("externalenlarge")}, yes);
    row("externalclip", Ids::PropExternalClip, kind<External>(),
        set<External>([](External &e, int) { e.externalClip = true; }), {QStringLiteral("externalclip")}, yes);
    row("externalscrollbars", Ids::PropExternalScrollbars, kind<External>(),
        set<External>([](External &e, int) { e.externalScrollbars = true; }), {QStringLiteral("externalscrollbars")},
        yes);
    row("externalalignment", Ids::PropExternalAlignment, kind<External>(),
        set<External>([](External &e, int n) { e.externalAlignment = n; }), {QStringLiteral("externalalignment")}, yes);
    row("externalalttext", Ids::PropExternalAltText, kind<External>(),
        set<External>([num](External &e, int n) { e.altText = num.arg(n); }), {QStringLiteral("alttext")}, yes);
    row("externalunloadonhide", Ids::PropExternalUnloadOnHide, kind<External>(),
        set<External>([](External &e, int) { e.unloadOnHide = false; }), {QStringLiteral("unloadonhide")}, yes);

    // Hotspot template and node marker
    row("distort", Ids::PropDistort, kind<SkinElementHotspot>(),
        set<SkinElementHotspot>([](SkinElementHotspot &e, int) { e.distort = true; }), {QStringLiteral("distort")},
        yes);
    row("distortdistance", Ids::PropDistortDistance, kind<SkinElementHotspot>(),
        set<SkinElementHotspot>([](SkinElementHotspot &e, int n) { e.distortDistance = 100.0f * n; }),
        {QStringLiteral("distortdistance")}, yes);
    row("markernodeid", Ids::PropMarkerNodeId, kind<Marker>(),
        set<Marker>([num](Marker &e, int n) { e.setNodeId(num.arg(n)); }), {QStringLiteral("nodeid")}, yes);
    row("markernormalcloneid", Ids::PropMarkerNormalCloneId, kind<Marker>(),
        set<Marker>([num](Marker &e, int n) { e.setNormalCloneId(num.arg(n)); }), {QStringLiteral("normalcloneid")},
        yes);
    row("markeractivecloneid", Ids::PropMarkerActiveCloneId, kind<Marker>(),
        set<Marker>([num](Marker &e, int n) { e.setActiveCloneId(num.arg(n)); }), {QStringLiteral("activecloneid")},
        yes);

    // Scroll area
    row("innerwidth", Ids::PropInnerWidth, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.innerWidth = 100.0f * n; }),
        {QStringLiteral("innerwidthv7"), QStringLiteral("innerwidth")}, yes);
    // The size is saved under two keys. The one listed first must change for the row to pass; the
    // other may change with it.
    row("innerheight", Ids::PropInnerHeight, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.innerHeight = 100.0f * n; }),
        {QStringLiteral("innerheightv7"), QStringLiteral("innerheight")}, yes);
    row("innerwidthcss", Ids::PropInnerWidthCss, kind<Scroll>(),
        set<Scroll>([num](Scroll &e, int n) { e.innerWidthCss = num.arg(n); }), {QStringLiteral("innerwidthcss")}, no);
    row("innerheightcss", Ids::PropInnerHeightCss, kind<Scroll>(),
        set<Scroll>([num](Scroll &e, int n) { e.innerHeightCss = num.arg(n); }), {QStringLiteral("innerheightcss")},
        no);
    // Gives unit 0 and then 1, so a new scroll area must start with some other unit, or the first
    // edit would change nothing. The size key is listed because leaving one unit for another may
    // convert the number.
    row("innerwidthunit", Ids::PropInnerWidthUnit, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.innerWidthUnit = n - 1; }),
        {QStringLiteral("innerwidthunit"), QStringLiteral("innerwidthv7")}, no);
    row("innerheightunit", Ids::PropInnerHeightUnit, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.innerHeightUnit = n - 1; }),
        {QStringLiteral("innerheightunit"), QStringLiteral("innerheightv7")}, no);
    row("scrollalignment", Ids::PropScrollAlignment, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.alignment = n; }), {QStringLiteral("alignment")}, yes);
    // The first edit writes 0, which counts as a change only if a new scroll area starts with a
    // different value. The same holds for the vertical scroll bar below.
    row("horscrollbar", Ids::PropHorScrollbar, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.horScrollbar = n - 1; }), {QStringLiteral("horscrollbar")}, yes);
    row("vertscrollbar", Ids::PropVertScrollbar, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.vertScrollbar = n - 1; }), {QStringLiteral("vertscrollbar")}, yes);
    row("scrollbarforeground", Ids::PropScrollbarForeground, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.scrollbarForeground = QColor(n, 0, 0); }),
        {QStringLiteral("scrollbarforeground")}, no);
    row("scrollbarbackground", Ids::PropScrollbarBackground, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.scrollbarBackground = QColor(n, 0, 0); }),
        {QStringLiteral("scrollbarbackground")}, no);
    row("scrollbarscorner", Ids::PropScrollbarsCorner, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.scrollbarsCorner = QColor(n, 0, 0); }),
        {QStringLiteral("scrollbarscorner")}, no);
    row("scrollbarswidth", Ids::PropScrollbarsWidth, kind<Scroll>(),
        set<Scroll>([](Scroll &e, int n) { e.scrollbarsWidth = n; }), {QStringLiteral("scrollbarswidth")}, yes);

    // Cloner
    row("clonerdirection", Ids::PropClonerDirection, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int n) { e.clonerDirection = n; }),
        {QStringLiteral("clonerdirection"), QStringLiteral("clonerrepeatunit")}, no);
    row("clonerinvert", Ids::PropClonerInvert, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerInvert = true; }), {QStringLiteral("clonerinvert")}, no);
    row("clonerinvertorder", Ids::PropClonerInvertOrder, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerInvertOrder = true; }), {QStringLiteral("clonerinvertorder")}, no);
    row("clonerautosize", Ids::PropClonerAutoSize, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerAutoSize = true; }), {QStringLiteral("clonerautosize")}, no);
    row("clonercenter", Ids::PropClonerCenter, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerCenter = true; }), {QStringLiteral("clonercenter")}, no);
    row("clonertransition", Ids::PropClonerTransition, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerTransition = true; }), {QStringLiteral("clonertransition")}, no);
    row("clonertransitiontime", Ids::PropClonerTransitionTime, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int n) { e.clonerTransitionTime = 0.25 * n; }),
        {QStringLiteral("clonertransitiontime")}, yes);
    row("clonerrepeat", Ids::PropClonerRepeat, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int n) { e.clonerRepeat = 1.0f + n; }), {QStringLiteral("clonerrepeat")}, yes);
    // The formula gives 1 for the first edit and 3 for the second, leaving out 2.
    row("clonerrepeatunit", Ids::PropClonerRepeatUnit, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int n) { e.clonerRepeatUnit = 2 * n - 1; }), {QStringLiteral("clonerrepeatunit")},
        no);
    row("clonersource", Ids::PropClonerSource, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int n) { e.clonerSource = n; }), {QStringLiteral("clonersource")}, no);
    row("clonerfiltertags", Ids::PropClonerFilterTags, kind<Cloner>(), set<Cloner>([num](Cloner &e, int n) {
            // The first tag varies and the second is fixed. Saved as one entry each, they are read
            // back by splitFirstElement as 1|b and then 2|b.
            e.setClonerFilterTags({num.arg(n), QStringLiteral("b")});
        }),
        {QStringLiteral("clonerfiltertags")}, no);
    row("clonerfilterhsskinid", Ids::PropClonerFilterHsSkinId, kind<Cloner>(),
        set<Cloner>([num](Cloner &e, int n) { e.clonerFilterHsSkinId = num.arg(n); }),
        {QStringLiteral("clonerfilterhsskinid")}, yes);
    // The title entry itself contains bars, the character splitFirstElement uses for joining. That
    // causes no confusion, because the joined text is only compared and not taken apart again.
    row("clonertitles", Ids::PropClonerTitles, kind<Cloner>(),
        set<Cloner>([num](Cloner &e, int n) { e.setClonerTitles({num.arg(n) + QStringLiteral("|Title|Text")}); }),
        {QStringLiteral("clonertitles")}, no);
    row("clonerexpose", Ids::PropClonerExpose, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerExpose = true; }), {QStringLiteral("clonerexpose")}, no);
    row("clonerexposedescription", Ids::PropClonerExposeDescription, kind<Cloner>(),
        set<Cloner>([num](Cloner &e, int n) { e.clonerExposeDescription = num.arg(n); }),
        {QStringLiteral("clonerexposedescription")}, yes);
    row("clonerinherittags", Ids::PropClonerInheritTags, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerInheritTags = false; }), {QStringLiteral("clonerinherittags")}, no);
    row("clonerskipempty", Ids::PropClonerSkipEmpty, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerSkipEmpty = false; }), {QStringLiteral("clonerskipempty")}, no);
    row("clonerscrolltoview", Ids::PropClonerScrollToView, kind<Cloner>(),
        set<Cloner>([](Cloner &e, int) { e.clonerScrollToView = false; }), {QStringLiteral("clonerscrolltoview")}, no);

    // Timer
    using Timer = SkinElementTimer;
    row("timeout", Ids::PropTimeout, kind<Timer>(), set<Timer>([](Timer &e, int n) { e.timeout = 100 * n; }),
        {QStringLiteral("timeout")}, yes);
    row("timertype", Ids::PropTimerType, kind<Timer>(), set<Timer>([](Timer &e, int n) { e.timerType = n; }),
        {QStringLiteral("timertype")}, yes);
    // n % 2 is 1 for the first edit and 0 for the second, so the merged step ends on the value it
    // started from. The row still expects one step on the stack: a merge whose result equals the
    // start must not drop the step.
    row("timerrepeat", Ids::PropTimerRepeat, kind<Timer>(), set<Timer>([](Timer &e, int n) { e.timerRepeat = n % 2; }),
        {QStringLiteral("timerrepeat")}, yes);

    // Video
    row("videotype", Ids::PropVideoType, kind<Video>(), set<Video>([](Video &e, int n) { e.videoType = n; }),
        {QStringLiteral("videotype"), QStringLiteral("fileorurl"), QStringLiteral("videoid"),
         QStringLiteral("posterfile")},
        no);
    row("videofileorurl", Ids::PropVideoFileOrUrl, kind<Video>(),
        set<Video>([num](Video &e, int n) { e.setFileOrUrl(num.arg(n) + QStringLiteral(".mp4")); }),
        {QStringLiteral("fileorurl")}, yes);
    // The source is part of what this identifier carries, which is why its key is listed. It is
    // the same in both edits on purpose of the merge: with two different sources the steps would
    // stay apart, as videoIdMergesOnSameSource shows.
    row("videoid", Ids::PropVideoId, kind<Video>(), set<Video>([num](Video &e, int n) {
            e.videoId = num.arg(n);
            e.setFileOrUrl(QStringLiteral("https://example.org/watch"));
        }),
        {QStringLiteral("videoid"), QStringLiteral("fileorurl")}, yes);
    row("videoposterfile", Ids::PropVideoPosterFile, kind<Video>(),
        set<Video>([num](Video &e, int n) { e.setPosterFile(num.arg(n) + QStringLiteral(".jpg")); }),
        {QStringLiteral("posterfile")}, yes);
    row("videoautoplay", Ids::PropVideoAutoplay, kind<Video>(), set<Video>([](Video &e, int) { e.autoplay = false; }),
        {QStringLiteral("autoplay")}, no);
    // The key has a capital C in the saved skin. Written in lower case it would not be found, both
    // texts would read as absent and the row would fail.
    row("videocontrols", Ids::PropVideoControls, kind<Video>(),
        set<Video>([](Video &e, int) { e.videoControls = true; }), {QStringLiteral("videoControls")}, no);
    row("videoloop", Ids::PropVideoLoop, kind<Video>(), set<Video>([](Video &e, int) { e.loop = true; }),
        {QStringLiteral("loop")}, no);
    row("videomuted", Ids::PropVideoMuted, kind<Video>(), set<Video>([](Video &e, int) { e.muted = true; }),
        {QStringLiteral("muted")}, no);
    row("videounloadonhide", Ids::PropVideoUnloadOnHide, kind<Video>(),
        set<Video>([](Video &e, int) { e.unloadOnHide = false; }), {QStringLiteral("unloadonhide")}, no);

    // Seek bar
    row("downloadprogresscolor", Ids::PropDownloadProgressColor, kind<Seekbar>(),
        set<Seekbar>([](Seekbar &e, int n) { e.downloadProgressColor = QColor(n, 0, 0); }),
        {QStringLiteral("downloadprogresscolor")}, no);
    row("playbackprogresscolor", Ids::PropPlaybackProgressColor, kind<Seekbar>(),
        set<Seekbar>([](Seekbar &e, int n) { e.playbackProgressColor = QColor(n, 0, 0); }),
        {QStringLiteral("playbackprogresscolor")}, no);
    // A switch that starts out on has to be turned off here. Setting it to true would repeat the
    // starting value, and the check that the first key changes would fail.
    row("playheadenabled", Ids::PropPlayheadEnabled, kind<Seekbar>(),
        set<Seekbar>([](Seekbar &e, int) { e.playheadEnabled = false; }), {QStringLiteral("playheadenabled")}, no);
    row("playheadcolor", Ids::PropPlayheadColor, kind<Seekbar>(),
        set<Seekbar>([](Seekbar &e, int n) { e.playheadColor = QColor(n, 0, 0); }), {QStringLiteral("playheadcolor")},
        no);
    row("playheadsize", Ids::PropPlayheadSize, kind<Seekbar>(),
        set<Seekbar>([](Seekbar &e, int n) { e.playheadSize = n; }), {QStringLiteral("playheadsize")}, yes);
    row("mediaelement", Ids::PropMediaElement, kind<Seekbar>(),
        set<Seekbar>([num](Seekbar &e, int n) { e.mediaElement = num.arg(n); }), {QStringLiteral("mediaelement")}, no);

    // PDF
    row("pdffile", Ids::PropPdfFile, kind<Pdf>(),
        set<Pdf>([num](Pdf &e, int n) { e.pdfFile = num.arg(n) + QStringLiteral(".pdf"); }),
        {QStringLiteral("pdffile")}, no);
    row("pdftoolbar", Ids::PropPdfToolbar, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.pdfToolbar = false; }),
        {QStringLiteral("pdftoolbar")}, no);
    row("pdfsidebar", Ids::PropPdfSidebar, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.pdfSidebar = false; }),
        {QStringLiteral("pdfsidebar")}, no);
    row("pdftextsearch", Ids::PropPdfTextSearch, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.pdfTextSearch = false; }),
        {QStringLiteral("pdftextsearch")}, no);
    row("pdfallowfullscreen", Ids::PropPdfAllowFullscreen, kind<Pdf>(),
        set<Pdf>([](Pdf &e, int) { e.pdfAllowFullscreen = false; }), {QStringLiteral("pdfallowfullscreen")}, no);
    row("pdfallowprinting", Ids::PropPdfAllowPrinting, kind<Pdf>(),
        set<Pdf>([](Pdf &e, int) { e.pdfAllowPrinting = false; }), {QStringLiteral("pdfallowprinting")}, no);
    row("pdfallowdownload", Ids::PropPdfAllowDownload, kind<Pdf>(),
        set<Pdf>([](Pdf &e, int) { e.pdfAllowDownload = false; }), {QStringLiteral("pdfallowdownload")}, no);
    row("pdftools", Ids::PropPdfTools, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.pdfTools = false; }),
        {QStringLiteral("pdftools")}, no);
    row("pdfenablelinks", Ids::PropPdfEnableLinks, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.pdfEnableLinks = false; }),
        {QStringLiteral("pdfenablelinks")}, no);
    row("pdfstartpage", Ids::PropPdfStartPage, kind<Pdf>(), set<Pdf>([](Pdf &e, int n) { e.pdfStartPage = 1 + n; }),
        {QStringLiteral("pdfstartpage")}, yes);
    row("pdfunloadonhide", Ids::PropPdfUnloadOnHide, kind<Pdf>(), set<Pdf>([](Pdf &e, int) { e.unloadOnHide = false; }),
        {QStringLiteral("unloadonhide")}, no);

    // Lottie animation
    row("lottiesource", Ids::PropLottieSource, kind<Lottie>(), set<Lottie>([](Lottie &e, int n) {
            // Produces small but valid JSON that differs by its number: {"v":1} and then {"v":2}.
            e.lottieData = "{\"v\":" + QByteArray::number(n) + "}";
            e.lottieSourceFile = QStringLiteral("a%1.json").arg(n);
        }),
        {QStringLiteral("lottiefile"), QStringLiteral("lottiesourcefile")}, no);
    row("lottieautoplay", Ids::PropLottieAutoplay, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int) { e.lottieAutoPlay = false; }), {QStringLiteral("lottieautoplay")}, no);
    row("lottieloop", Ids::PropLottieLoop, kind<Lottie>(), set<Lottie>([](Lottie &e, int n) { e.lottieLoop = 1 + n; }),
        {QStringLiteral("lottieloop")}, yes);
    row("lottiehoveraction", Ids::PropLottieHoverAction, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int n) { e.lottieHoverAction = n; }), {QStringLiteral("lottiehoveraction")}, no);
    row("lottiebackground", Ids::PropLottieBackground, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int n) { e.lottieBackground = QColor(n, 0, 0); }),
        {QStringLiteral("lottiebackground")}, no);
    row("lottiebackwards", Ids::PropLottieBackwards, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int) { e.lottieBackwards = true; }), {QStringLiteral("lottiebackwards")}, no);
    row("lottiespeed", Ids::PropLottieSpeed, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int n) { e.lottieSpeed = 1.5 * n; }), {QStringLiteral("lottiespeed")}, yes);
    row("lottiescaling", Ids::PropLottieScaling, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int n) { e.lottieScaling = 1 + n; }), {QStringLiteral("lottiescaling")}, no);
    row("lottiealignment", Ids::PropLottieAlignment, kind<Lottie>(),
        set<Lottie>([](Lottie &e, int n) { e.lottieAlignment = n; }), {QStringLiteral("lottiealignment")}, no);

    // Code element
    row("code", Ids::PropCode, kind<Code>(), set<Code>([num](Code &e, int n) { e.code = num.arg(n); }),
        {QStringLiteral("code")}, yes);
    row("codefile", Ids::PropCodeFile, kind<Code>(),
        set<Code>([num](Code &e, int n) { e.codeFile = num.arg(n) + QStringLiteral(".js"); }),
        {QStringLiteral("codefile")}, no);
    row("codefromfile", Ids::PropCodeFromFile, kind<Code>(), set<Code>([](Code &e, int) { e.codeFromFile = true; }),
        {QStringLiteral("codefromfile")}, no);
    // Three maps travel under one identifier, and all of them use the name speed, so that the
    // value, its type and its default belong together. In the first edit the value 1 equals the
    // default given beside it, and the row demands that the value is saved nonetheless.
    row("codeproperties", Ids::PropCodeProperties, kind<Code>(), set<Code>([](Code &e, int n) {
            e.codeProps = {{QStringLiteral("speed"), n}};
            e.codePropsTypes = {{QStringLiteral("speed"), QStringLiteral("int")}};
            e.codePropsDefaults = {{QStringLiteral("speed"), QStringLiteral("1")}};
        }),
        {QStringLiteral("codeprops"), QStringLiteral("codepropstypes"), QStringLiteral("codepropsdefaults")}, no);
}

// Applies two edits of one property and compares the saved skin at each stage: after the first
// edit only the listed keys may differ, the number of steps must fit the merging flag, and moving
// through the undo stack must reproduce the earlier bytes. The snapshots are taken in that order,
// so an added edit in between would invalidate the later comparisons.
void tst_SkinPropertyEdits::everyProperty()
{
    QFETCH(int, property);
    QFETCH(Factory, factory);
    QFETCH(Setter, setter);
    QFETCH(QStringList, keys);
    QFETCH(bool, merges);
    QFETCH(bool, allKinds);

    Fixture f;
    const SkinElementSPtr target = factory(f.model);
    target->setId(QStringLiteral("Target"));
    // The target must be appended before the bystander is created, because splitFirstElement
    // examines the first element saved and would otherwise watch the wrong one.
    f.model->root()->appendChild(target);
    // An element of a kind without the property, selected too, stays as it is.
    const bool targetIsHotspot = dynamic_cast<SkinElementHotspot *>(target.data());
    // A hotspot serves as the bystander unless the target is a hotspot itself, in which case it
    // would have the property too; a marker takes its place there. The bystander is added in
    // either case but selected only if the property is limited to some kinds, since an edit of a
    // property common to all kinds would rightly change it.
    const SkinElementSPtr bystander =
        targetIsHotspot ? SkinElementSPtr(addElement<SkinElementMarker>(f.model, QStringLiteral("Other")))
                        : SkinElementSPtr(addElement<SkinElementHotspot>(f.model, QStringLiteral("Other")));
    // Selecting adds to the selection instead of replacing it, so after the second call both
    // elements receive the edit.
    f.model->selectElement(target);
    if (!allKinds)
        f.model->selectElement(bystander);

    const QByteArray before = savedSkin(*f.model);
    const FirstElement plainBefore = splitFirstElement(*f.model, keys);
    // Each edit gets a new carrier, an element that is not part of the skin and only transports
    // the value. Its other fields keep what the factory gave them, so an edit that copied more
    // than the named property could show up as a difference in the rest. The identifier is stored
    // as an int in the table and is cast back here.
    const auto edit = [&](int n) {
        const SkinElementSPtr carried = factory(f.model);
        setter(*carried, n);
        f.controller.slotModifySelectedElements(carried, Ids::PropertiesElements(property));
    };

    edit(1);
    const QByteArray afterFirst = savedSkin(*f.model);
    const FirstElement plainAfter = splitFirstElement(*f.model, keys);
    // The rest includes the bystander, so this one comparison covers both side effects inside the
    // target and changes to the other element.
    QCOMPARE(plainAfter.rest, plainBefore.rest);
    // Only the first key is required to differ. The new text is printed on failure, which shows at
    // once whether the key was absent or merely kept its value.
    QVERIFY2(plainAfter.keys.value(keys.first()) != plainBefore.keys.value(keys.first()),
             qPrintable(plainAfter.keys.value(keys.first())));

    edit(2);
    const QByteArray afterSecond = savedSkin(*f.model);
    // QUndoStack offers a new command to the one before it when their identifiers match. A
    // successful merge leaves one command for both edits, a refused one leaves two.
    QCOMPARE(f.stack.count(), merges ? 1 : 2);

    // Index 0 undoes everything on the stack, whether that is one merged step or two, and must
    // lead back to the skin as it was before the first edit.
    f.stack.setIndex(0);
    QCOMPARE(savedSkin(*f.model), before);
    // Redoes up to the newest step. After a merge the single step has to carry the second value,
    // not the first.
    f.stack.setIndex(f.stack.count());
    QCOMPARE(savedSkin(*f.model), afterSecond);
    // Only unmerged edits have a state in between. The stack stands at index 2 here, so one undo
    // leads to index 1, which must equal the skin saved after the first edit.
    if (!merges) {
        f.stack.undo();
        QCOMPARE(savedSkin(*f.model), afterFirst);
    }
}

namespace {

// Builds its elements, then returns the edits with their checks.
using Case = std::function<std::function<void()>(const SkinModel2SPtr &, WzSkinController &)>;

} // namespace

// The values a rule gives; undo gives back the start and redo the result, byte for byte.
void tst_SkinPropertyEdits::ruleResults_data()
{
    // Each row is a function in two stages. The outer part builds the elements, the function it
    // returns performs the edits and checks, and ruleResults saves the skin between the two.
    // Values set in the outer part thus belong to the state that undo has to restore.
    QTest::addColumn<Case>("setup");

    QTest::newRow("width unit to percent and back") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto parent = addElement<SkinElementContainer>(model, QStringLiteral("Parent"));
        parent->setWidth(400, true);
        auto element = addElement<SkinElementRectangle>(model, QStringLiteral("Box"), parent);
        element->setWidth(200, true);
        // The returned function runs after the outer one has ended, so the shared pointers are
        // captured by copy. The controller is captured by reference, which works because it lives
        // in the fixture of ruleResults for the whole row. The other cases capture in the same
        // way.
        return [=, &c] {
            auto unit = carrier<SkinElementRectangle>(model);
            unit->widthUnit = 1;
            c.slotModifyElement(element, unit, Ids::PropWUnit);
            // The box is 200 wide in a parent of 400, so switching to percent must store 200 / 400
            // * 100 = 50.
            QCOMPARE(element->storedWidth(), 50.0f);
            // A new carrier has unit 0, so it serves unchanged as the edit that switches back. The
            // stored 50 percent of 400 then becomes 200 again.
            c.slotModifyElement(element, carrier<SkinElementRectangle>(model), Ids::PropWUnit);
            QCOMPARE(element->storedWidth(), 200.0f);
            QCOMPARE(element->widthUnit, 0);
        };
    });
    QTest::newRow("width keeps the aspect ratio") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto element = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
        model->keepAspectRatio = true;
        return [=, &c] {
            auto width = carrier<SkinElementRectangle>(model);
            width->setWidth(300, true);
            // The ratio comes with the carrier, while the switch that makes it count sits on the
            // model. With width 300 and ratio 2 the height must follow to 300 / 2 = 150, although
            // the edit names only the width.
            width->aspectRatio = 2;
            c.slotModifyElement(element, width, Ids::PropWidth);
            QCOMPARE(element->height(), 150.0f);
        };
    });
    QTest::newRow("a width of 5 or less is taken") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto element = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
        return [=, &c] {
            auto width = carrier<SkinElementRectangle>(model);
            width->setWidth(3, true);
            c.slotModifyElement(element, width, Ids::PropWidth);
            // The small width must arrive unchanged: neither ignored nor raised to some minimum.
            QCOMPARE(element->storedWidth(), 3.0f);
        };
    });
    QTest::newRow("split border width") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto element = addElement<SkinElementRectangle>(model, QStringLiteral("Box"));
        element->setBorderWidth(3);
        return [=, &c] {
            auto split = carrier<SkinElementRectangle>(model);
            split->splitBorderWidth = true;
            c.slotModifyElement(element, split, Ids::PropSplitBorderWidth);
            // Turning the split on copies the common width to the four sides, so a width of 3
            // gives 3, 3, 3, 3 and the look does not jump.
            QCOMPARE(element->borderWidthSplitValues(), QList<int>({3, 3, 3, 3}));
            auto sides = carrier<SkinElementRectangle>(model);
            sides->setBorderWidthSplitValues({5, 1, 1, 1});
            c.slotModifyElement(element, sides, Ids::PropBorderWidthSplitValues);
            // A new carrier has the split turned off, so this edit ends it. The first of the four
            // sides, 5, becomes the common width; the 1 of the other three is dropped.
            c.slotModifyElement(element, carrier<SkinElementRectangle>(model), Ids::PropSplitBorderWidth);
            QCOMPARE(element->borderWidth(), 5);
        };
    });
    QTest::newRow("split padding cleared") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto element = addElement<SkinElementText>(model, QStringLiteral("Text"));
        element->splitPadding = true;
        element->setPaddingSplitValues({7, 1, 2, 3});
        return [=, &c] {
            // Ends the split with an unchanged carrier. As with borders, the first side decides,
            // so 7, 1, 2, 3 becomes a common padding of 7.
            c.slotModifyElement(element, carrier<SkinElementText>(model), Ids::PropSplitPadding);
            QCOMPARE(element->padding, 7);
        };
    });
    QTest::newRow("inner width unit to percent") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto area = addElement<SkinElementScrollarea>(model, QStringLiteral("Area"));
        area->setWidth(200, true);
        area->innerWidthUnit = 0;
        area->innerWidth = 400;
        return [=, &c] {
            auto unit = carrier<SkinElementScrollarea>(model);
            unit->innerWidthUnit = 1;
            c.slotModifyElement(area, unit, Ids::PropInnerWidthUnit);
            // The percentage is taken from the width of the area itself: 400 inside 200 is 200
            // percent. Values above 100 are normal here, as the content may be larger than the
            // area showing it.
            QCOMPARE(area->innerWidth, 200.0f);
            QCOMPARE(area->innerWidthUnit, 1);
        };
    });
    QTest::newRow("inner width unit from auto") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto area = addElement<SkinElementScrollarea>(model, QStringLiteral("Area"));
        // The unit is left as a new scroll area has it, unlike in the case before, where it is set
        // to 0 first. From this starting unit no conversion takes place: the number 400 is kept
        // and only the unit becomes 1.
        area->innerWidth = 400;
        return [=, &c] {
            auto unit = carrier<SkinElementScrollarea>(model);
            unit->innerWidthUnit = 1;
            c.slotModifyElement(area, unit, Ids::PropInnerWidthUnit);
            QCOMPARE(area->innerWidth, 400.0f);
            QCOMPARE(area->innerWidthUnit, 1);
        };
    });
    QTest::newRow("cloner turned vertical repeats columns")
        << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
               auto cloner = addElement<SkinElementCloner>(model, QStringLiteral("Cloner"));
               // The repeat unit follows the direction: going to direction 1 turns unit 2 into 3,
               // and the unchanged carrier, which has the original direction, turns 3 back into 2.
               // This is why the direction row of everyProperty_data lists the repeat unit as
               // well.
               cloner->clonerRepeatUnit = 2;
               return [=, &c] {
                   auto direction = carrier<SkinElementCloner>(model);
                   direction->clonerDirection = 1;
                   c.slotModifyElement(cloner, direction, Ids::PropClonerDirection);
                   QCOMPARE(cloner->clonerRepeatUnit, 3);
                   c.slotModifyElement(cloner, carrier<SkinElementCloner>(model), Ids::PropClonerDirection);
                   QCOMPARE(cloner->clonerRepeatUnit, 2);
               };
           });
    QTest::newRow("video type empties the source") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto video = addElement<SkinElementVideo>(model, QStringLiteral("Video"));
        video->setFileOrUrl(QStringLiteral("movie.mp4"));
        video->videoId = QStringLiteral("abc");
        video->setPosterFile(QStringLiteral("poster.jpg"));
        return [=, &c] {
            auto type = carrier<SkinElementVideo>(model);
            type->videoType = 2;
            c.slotModifyElement(video, type, Ids::PropVideoType);
            // A new type drops the file, the id and the poster together. That these three texts
            // return on undo is covered by the byte comparison in ruleResults, since they were set
            // before the first snapshot.
            QVERIFY(video->fileOrUrl().isEmpty() && video->videoId.isEmpty() && video->posterFile().isEmpty());
        };
    });
    // Filling the parent in its safe area puts a nested container on the parent's corner.
    QTest::newRow("safe area fills the parent") << Case([](const SkinModel2SPtr &model, WzSkinController &c) {
        auto parent = addElement<SkinElementRectangle>(model, QStringLiteral("Parent"));
        parent->setX(100);
        parent->setY(50);
        parent->setBorderWidth(2);
        auto container = addElement<SkinElementContainer>(model, QStringLiteral("Container"), parent);
        // Gives the container an offset of its own, so the checks below can tell that the edit
        // replaced it and did not merely leave a position of zero.
        container->setX(30);
        return [=, &c] {
            auto safe = carrier<SkinElementContainer>(model);
            safe->useSafeArea = true;
            c.slotModifyElement(container, safe, Ids::PropUseSafeArea);
            // The canvas position includes the parent: 100 plus its border of 2 gives 102, and 50
            // plus 2 gives 52. The size is compared with the parent's plain width and height.
            QCOMPARE(container->canvasX(), 102.0f);
            QCOMPARE(container->canvasY(), 52.0f);
            QCOMPARE(container->width(), parent->width());
            QCOMPARE(container->height(), parent->height());
        };
    });
}

// Runs one rule case: build, save, edit, save, then go to both ends of the undo stack and compare.
// Intermediate steps are not compared, as a case may contain several edits.
void tst_SkinPropertyEdits::ruleResults()
{
    QFETCH(Case, setup);
    Fixture f;
    // Building goes through the model and not through the controller, so it leaves no step on the
    // stack, and index 0 is the state with the elements in place.
    const std::function<void()> edits = setup(f.model, f.controller);
    const QByteArray before = savedSkin(*f.model);
    edits();
    // A failed QCOMPARE inside the edits returns only from that function, not from this one.
    // Without this check the test would carry on and report follow-up failures that hide the
    // first.
    if (QTest::currentTestFailed())
        return;
    const QByteArray after = savedSkin(*f.model);
    f.stack.setIndex(0);
    QCOMPARE(savedSkin(*f.model), before);
    f.stack.setIndex(f.stack.count());
    QCOMPARE(savedSkin(*f.model), after);
}

// Exposed colours refer to elements by id text, so renaming an element has to rewrite these lists,
// and undo has to restore them. The first half makes sure that an edit of another property leaves
// the lists alone, the second half performs the rename.
void tst_SkinPropertyEdits::idFollowsIntoExposedColours()
{
    Fixture f;
    auto element = addElement<SkinElementRectangle>(f.model, QStringLiteral("A"));
    auto color = QSharedPointer<SkinExternalizedColor>::create();
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->category = 1;
    // The second name belongs to no element of the edit. It must keep its text and its place in
    // the list throughout.
    sub->skinElements = {QStringLiteral("A"), QStringLiteral("Other")};
    color->subColors.append(sub);
    f.model->externalizedColors.append(color);

    auto alpha = carrier<SkinElementRectangle>(f.model);
    // The carrier's id differs from that of the element although the edit is about alpha. If the
    // edit or its undo took this id for a rename, the list would no longer contain A.
    alpha->setId(QStringLiteral("Unrelated"));
    alpha->alpha = 0.5f;
    f.controller.slotModifyElement(element, alpha, Ids::PropAlpha);
    f.stack.undo();
    QCOMPARE(sub->skinElements, QStringList({QStringLiteral("A"), QStringLiteral("Other")}));

    auto id = carrier<SkinElementRectangle>(f.model);
    id->setId(QStringLiteral("B"));
    f.controller.slotModifyElement(element, id, Ids::PropId);
    QCOMPARE(element->id(), QStringLiteral("B"));
    // Both halves of a rename are checked: the element has the new id, and the entry A in the list
    // became B in the same place.
    QCOMPARE(sub->skinElements, QStringList({QStringLiteral("B"), QStringLiteral("Other")}));
    f.stack.undo();
    QCOMPARE(element->id(), QStringLiteral("A"));
    QCOMPARE(sub->skinElements, QStringList({QStringLiteral("A"), QStringLiteral("Other")}));
}

// Successive edits merge when they change the same property of the same element. A different
// property or a different element starts a new step.
void tst_SkinPropertyEdits::mergesOnlySameTargets()
{
    Fixture f;
    auto first = addElement<SkinElementRectangle>(f.model, QStringLiteral("First"));
    auto second = addElement<SkinElementRectangle>(f.model, QStringLiteral("Second"));
    // A starting value unlike both edits, so that the undo below shows which state was restored.
    first->setX(3);
    const auto typeX = [&](float x) {
        auto edit = carrier<SkinElementRectangle>(f.model);
        edit->setEditX(x);
        f.controller.slotModifyElement(first, edit, Ids::PropX);
    };
    typeX(10);
    typeX(20);
    QCOMPARE(f.stack.count(), 1);
    // The merged step must remember the value from before the first of its edits: the undo leads
    // to 3, not to the intermediate 10. Redo then gives the last value, 20.
    f.stack.undo();
    QCOMPARE(first->x(), 3.0);
    f.stack.redo();
    QCOMPARE(first->x(), 20.0);

    const auto width = [&](const SkinElementSPtr &target, float value) {
        auto edit = carrier<SkinElementRectangle>(f.model);
        edit->setWidth(value, true);
        f.controller.slotModifyElement(target, edit, Ids::PropWidth);
    };
    width(first, 30);
    width(first, 40);
    width(second, 50);
    // One step for x, one for the two widths of the first element, and one for the second element.
    // The first width did not merge into the x step, and the last did not merge into the widths
    // before it.
    QCOMPARE(f.stack.count(), 3);
}

// An edit of the video id brings its source along, and two such edits merge only if the source is
// the same. This is a stricter condition than same property and same element, which is enough for
// the position edits in mergesOnlySameTargets.
void tst_SkinPropertyEdits::videoIdMergesOnSameSource()
{
    Fixture f;
    auto video = addElement<SkinElementVideo>(f.model, QStringLiteral("Video"));
    const auto setId = [&](const char *id, const char *source) {
        auto edit = carrier<SkinElementVideo>(f.model);
        edit->videoId = QString::fromLatin1(id);
        edit->setFileOrUrl(QString::fromLatin1(source));
        f.controller.slotModifyElement(video, edit, Ids::PropVideoId);
    };
    setId("a", "https://example.org/1");
    setId("b", "https://example.org/2");
    // The sources end in 1 and 2, so the second edit stays a step of its own.
    QCOMPARE(f.stack.count(), 2);
    setId("c", "https://example.org/2");
    // The third edit has the source of the second and is absorbed by it, so the count remains 2.
    QCOMPARE(f.stack.count(), 2);
    QCOMPARE(video->videoId, QStringLiteral("c"));
    // The newest step now stands for both b and c. Undoing it leads back to the result of the
    // first step, a, and skips b.
    f.stack.undo();
    QCOMPARE(video->videoId, QStringLiteral("a"));
}

// Follows the choice of targets through four situations: one selected element, several of
// different kinds, no selection with an expanded element, and neither. It also checks the step's
// text, which names the element when there is a single target and is general otherwise.
void tst_SkinPropertyEdits::targetsAndTexts()
{
    Fixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    auto text = addElement<SkinElementText>(f.model, QStringLiteral("Label"));
    auto timer = addElement<SkinElementTimer>(f.model, QStringLiteral("Timer"));

    auto alpha = carrier<SkinElementRectangle>(f.model);
    alpha->alpha = 0.5f;
    f.model->selectElement(box);
    f.controller.slotModifySelectedElements(alpha, Ids::PropAlpha);
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Element \"Box\""));
    QCOMPARE(box->alpha, 0.5f);
    f.stack.undo();
    QCOMPARE(box->alpha, 1.0f);

    // The box is still selected from before, so three elements of different kinds are now
    // selected. Only the text element has a text colour.
    f.model->selectElement(text);
    f.model->selectElement(timer);
    auto color = carrier<SkinElementText>(f.model);
    color->textColor = Qt::red;
    f.controller.slotModifySelectedElements(color, Ids::PropTextColor);
    // The alpha step was undone, and QUndoStack deletes undone steps when a new one is pushed.
    // Index 0 therefore holds the colour step here, not the earlier one.
    QCOMPARE(f.stack.text(0), QStringLiteral("Modify Elements"));
    QCOMPARE(text->textColor, QColor(Qt::red));

    // Nothing selected: the element the editor is expanded into.
    f.model->selection.clear();
    f.model->setExpandedElement(timer);
    auto timeout = carrier<SkinElementTimer>(f.model);
    timeout->timeout = 42;
    f.controller.slotModifySelectedElements(timeout, Ids::PropTimeout);
    QCOMPARE(timer->timeout, 42);
    // Nothing selected, nothing expanded: a step that changes nothing.
    f.model->setExpandedElement({});
    // Saved again here because the skin has changed since the start: it now has the red text and
    // the timeout of 42.
    const QByteArray unchanged = savedSkin(*f.model);
    timeout = carrier<SkinElementTimer>(f.model);
    timeout->timeout = 7;
    f.controller.slotModifySelectedElements(timeout, Ids::PropTimeout);
    QCOMPARE(savedSkin(*f.model), unchanged);
    // Having no target does not keep the edit from reaching the stack, and the text on top is the
    // general one, as there is no element to name.
    QCOMPARE(f.controller.undoStack()->text(f.stack.count() - 1), QStringLiteral("Modify Elements"));
}

// The normal picture applies to images and buttons alike, while the over picture exists for
// buttons only. The test sends the first to both kinds at once and the second to a plain image,
// which must ignore it.
void tst_SkinPropertyEdits::imageLooksOfButtonsOnly()
{
    Fixture f;
    auto button = addElement<SkinElementButton>(f.model, QStringLiteral("Button"));
    auto image = addElement<SkinElementImage>(f.model, QStringLiteral("Image"));
    button->images.at(1)->setImage(bitmap(1));
    // Keeps a pointer to the button's own record, so that the check further down can tell a record
    // that was filled in from one that was swapped for the carrier's.
    const QSharedPointer<WzSkinImage> ownRecord = button->images.first();
    f.model->selectElement(button);
    f.model->selectElement(image);

    auto normal = carrier<SkinElementImage>(f.model);
    normal->images.first()->setImage(bitmap(2));
    f.controller.slotModifySelectedElements(normal, Ids::PropImageNormal);
    QCOMPARE(button->images.first()->image(), bitmap(2));
    QCOMPARE(image->images.first()->image(), bitmap(2));
    // Compares the pointers, not the pictures: the new picture must be written into the record the
    // button already had. Sharing the carrier's record would tie the button to an object belonging
    // to the edit.
    QCOMPARE(button->images.first(), ownRecord);
    // The button's over picture was set before the edit and must survive a change of the normal
    // one.
    QCOMPARE(button->images.at(1)->image(), bitmap(1));

    const QByteArray before = savedSkin(*f.model);
    auto over = carrier<SkinElementButton>(f.model);
    over->images.at(1)->setImage(bitmap(3));
    // The target is the plain image, so the edit finds nothing to set and the saved skin must stay
    // the same to the byte.
    f.controller.slotModifyElement(image, over, Ids::PropImageOver);
    QCOMPARE(savedSkin(*f.model), before);
}

// An identifier that no property rule answers to must leave the skin alone but still be counted as
// a step, so the stack matches the number of edits made.
void tst_SkinPropertyEdits::unhandledIdentifierStillAStep()
{
    Fixture f;
    auto box = addElement<SkinElementRectangle>(f.model, QStringLiteral("Box"));
    const QByteArray before = savedSkin(*f.model);
    for (int property : {65, 120, 150}) {
        auto edit = carrier<SkinElementRectangle>(f.model);
        // Gives the carrier a value that differs from the box. If such an identifier were treated
        // as some kind of general copy, the saved skin would show the new alpha.
        edit->alpha = 0.5f;
        f.controller.slotModifyElement(box, edit, Ids::PropertiesElements(property));
    }
    QCOMPARE(savedSkin(*f.model), before);
    // Three edits with three different identifiers give three steps. Going back through them must
    // work too, although none of them has anything to restore.
    QCOMPARE(f.stack.count(), 3);
    f.stack.setIndex(0);
    QCOMPARE(savedSkin(*f.model), before);
}

// The last column counts how often the element warnings are gathered over one edit and its undo: 2
// means once for each of them, 0 means not at all. The rows with 0 are the counterexamples,
// including a marker's node id, which names neither a skin element nor a file.
void tst_SkinPropertyEdits::warningsFollowReferences_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<int>("property");
    QTest::addColumn<int>("collections");

    // The identifier is converted to int explicitly, because Qt Test checks the type of a streamed
    // value against its column. In everyProperty_data the int parameter of the row helper does
    // this conversion.
    QTest::newRow("id") << kind<SkinElementRectangle>() << int(Ids::PropId) << 2;
    QTest::newRow("marker normal clone") << kind<SkinElementMarker>() << int(Ids::PropMarkerNormalCloneId) << 2;
    QTest::newRow("marker active clone") << kind<SkinElementMarker>() << int(Ids::PropMarkerActiveCloneId) << 2;
    QTest::newRow("video file") << kind<SkinElementVideo>() << int(Ids::PropVideoFileOrUrl) << 2;
    QTest::newRow("video poster") << kind<SkinElementVideo>() << int(Ids::PropVideoPosterFile) << 2;
    QTest::newRow("pdf file") << kind<SkinElementPdf>() << int(Ids::PropPdfFile) << 2;
    QTest::newRow("alpha") << kind<SkinElementRectangle>() << int(Ids::PropAlpha) << 0;
    QTest::newRow("marker node") << kind<SkinElementMarker>() << int(Ids::PropMarkerNodeId) << 0;
}

// The element warnings are collected again after an edit of a value that names another
// element or a file, and after its undo; the variable warnings never.
void tst_SkinPropertyEdits::warningsFollowReferences()
{
    QFETCH(Factory, factory);
    QFETCH(int, property);
    QFETCH(int, collections);

    // The fixture cannot be used here, since it creates a plain SkinModel2, while this test needs
    // the subclass that counts. The model is therefore created by hand and handed a shared pointer
    // to itself before the controller is built on it.
    auto model = QSharedPointer<CountingModel>::create();
    model->initSkin(model);
    WzSkinController controller(model);
    const SkinElementSPtr target = factory(model);
    model->root()->appendChild(target);
    // The carrier comes straight from the factory and no value is set on it. The count thus
    // depends on which property the edit names, not on whether the value really becomes a
    // different one.
    controller.slotModifyElement(target, factory(model), Ids::PropertiesElements(property));
    controller.undoStack()->undo();
    // Checked once at the end, after edit and undo, so the expected number is the sum of both.
    // Adding the element beforehand must not count either, or the rows expecting 0 would fail.
    QCOMPARE(model->elementCollections, collections);
    QCOMPARE(model->variableCollections, 0);
}

// Supplies main with an application object and runs the class above. The moc output is included
// after it because the class with Q_OBJECT is defined in a source file and the generated code
// needs to see its full definition.
QTEST_MAIN(tst_SkinPropertyEdits)
#include "tst_skinpropertyedits.moc"
