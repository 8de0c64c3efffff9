// The sections of single element kinds (Rectangle, Scroll Area, Text, SVG Image, Timer,
// Video, Seekbar), the skin's own sections and the Sound section: each field shows one
// value or differing values and commits one undo step for the whole selection; the rules
// that enable and show rows; the sound preview's private file.

#include "base/wzchosenfiles.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinsound.h"
#include "skineditor/logic/expressions/splitvalueswidget.h"
#include "skineditor/logic/placeholdersmenu.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinsoundplayer.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzanchorwidget.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"
#include "widgets/text/wzmultilineinputdialog.h"

#include "skineditor/droptesting.h"
#include "skinpanelfixture.h"
#include "support/hostileprojects.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Ids = SkinPropertyIds;
using Maker = std::function<SkinElementSPtr(PanelFixture &, const QString &)>;

// Fixes the element kind when compiling and gives back a plain Maker, so one table column can
// carry makers of many kinds. The lambda spells out its return type because add gives a pointer to
// the kind itself, while Maker promises one to the base class.
template <typename Kind>
Maker make()
{
    return [](PanelFixture &f, const QString &id) -> SkinElementSPtr { return f.add<Kind>(id); };
}

// Sets a field's widget to the value the way the user does, so that it reports the edit.
void userEdit(QWidget *widget, const QVariant &value)
{
    // Sets the state directly and does not click. From a partly checked box a click would go
    // through Qt's cycle of states, whereas this reaches the wanted state from any other.
    if (auto *check = qobject_cast<QCheckBox *>(widget)) {
        check->setCheckState(value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else if (auto *spin = qobject_cast<QSpinBox *>(widget)) {
        spin->setValue(value.toInt());
    } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(widget)) {
        decimal->setValue(value.toDouble());
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // An editable box takes the value as text. Otherwise the value is looked up among the
        // items' data, and only if no item carries it is it used as a row: 3 picks the item with
        // data 3 if there is one, else the fourth row.
        if (combo->isEditable())
            combo->setEditText(value.toString());
        else
            combo->setCurrentIndex(combo->findData(value) >= 0 ? combo->findData(value) : value.toInt());
    } else if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
        // QLineEdit sends textEdited only for real typing, not for setText, so the signal is sent
        // by hand.
        edit->setText(value.toString());
        emit edit->textEdited(value.toString());
    } else if (auto *color = qobject_cast<WzColorButton *>(widget)) {
        // As with the line edit, the setter is followed by the signal that reports the user's
        // choice.
        color->setColor(value.value<QColor>());
        emit color->signalColorChanged(value.value<QColor>());
    } else if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget)) {
        // No signal is sent by hand here: the test relies on setId to report the change itself.
        anchor->setId(value.toInt());
    } else if (auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(widget)) {
        text->setText(value.toString());
        emit text->textChanged();
    } else {
        // Reached by a field whose widget has no branch above. QFAIL leaves only this helper, but
        // the running test is marked failed. A new kind of field widget needs a branch here and
        // one in showsMixed.
        QFAIL("no edit for this widget");
    }
}

// Tells whether a field shows that the selected elements differ. Text fields show this by being
// blank, which looks the same as an empty value, so a test value for such a field must not be
// empty. A widget with no branch gives false, and kindFields then fails where it expects differing
// values.
bool showsMixed(QWidget *widget)
{
    if (auto *check = qobject_cast<QCheckBox *>(widget))
        return check->checkState() == Qt::PartiallyChecked;
    // cleanText leaves out prefix and suffix, so a blank field with a unit behind it still counts
    // as blank.
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return spin->cleanText().isEmpty();
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        return spin->cleanText().isEmpty();
    // An editable box shows differing values as empty text, a fixed list as no current row.
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->isEditable() ? combo->currentText().isEmpty() : combo->currentIndex() == -1;
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text().isEmpty();
    if (auto *color = qobject_cast<WzColorButton *>(widget))
        return color->isUndefined();
    // An id of -1 means that no anchor is marked.
    if (auto *anchor = qobject_cast<WzAnchorWidget *>(widget))
        return anchor->id() == -1;
    if (auto *text = qobject_cast<WzMarkdownHtmlLineEdit *>(widget))
        return text->text().isEmpty();
    return false;
}

// Plays nothing; keeps the file it was given while "playing".
class FakeSoundPlayer : public SkinSoundPlayer
{
public:
    using SkinSoundPlayer::SkinSoundPlayer;
    // Keeps the address, so that a test can open the file while it is "playing". When canPlay is
    // off it refuses without touching the state or sending the signal.
    bool play(const QUrl &file) override
    {
        if (!canPlay)
            return false;
        source = file;
        playing = true;
        emit playingChanged();
        return true;
    }
    void stop() override
    {
        // The old state is kept so that the signal goes out only for a real change; stopping an
        // idle player stays silent. The source is cleared first, so whoever hears the signal finds
        // the player fully stopped.
        const bool was = playing;
        playing = false;
        source.clear();
        if (was)
            emit playingChanged();
    }
    bool isPlaying() const override { return playing; }
    // Empty while nothing plays; the tests read it for the path of the preview's file.
    QUrl source;
    bool playing = false;
    // Switched off by a test to act out a machine that cannot play the sound.
    bool canPlay = true;
};

// Compares by meaning and not by type, because an element may hold an int where its widget gives a
// double. With 7 against 7.0 the numeric branch compares 8 with 8 and they match; true against 1
// matches the same way. What is neither a colour nor a number is compared as text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    // A colour on either side is enough: both are then read as colours, since text could spell the
    // same colour in different ways.
    if (a.typeId() == QMetaType::QColor || b.typeId() == QMetaType::QColor)
        return a.value<QColor>() == b.value<QColor>();
    bool numeric = false;
    const double x = a.toDouble(&numeric);
    // qFuzzyCompare does not work near 0, so 1 is added to both sides: 0 against 0 becomes 1
    // against 1. A string of digits is left out here and compared as text.
    if (numeric && a.typeId() != QMetaType::QString)
        return qFuzzyCompare(1 + x, 1 + b.toDouble());
    return a.toString() == b.toString();
}

} // namespace

// Lets a column of a test table and QFETCH carry a Maker. The macro has to stand outside every
// namespace and before the first use of the type in addColumn.
Q_DECLARE_METATYPE(Maker)

class TestSkinPropertyKinds : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    void init() { QSettings().clear(); }

    void kindFields_data();
    void kindFields();
    void splitValueRule_data();
    void splitValueRule();
    void partialStateIsNeverStored();
    void rectangleEnabling();
    void splitEditors();
    void textFontAndPlaceholder();
    void textDialog();
    void textDialogOffersPlaceholders();
    void textFieldDialogInsertsPlaceholders();
    void timerTimeout();
    void videoRowsFollowTheSource();
    void droppedMediaIsTheUsers();
    void droppedMediaIsPublishedAfterARestart();
    void seekbarMediaTypedPerKeystroke();
    void innerSizeInPercent();
    void innerSizeToCssFillsTheText_data();
    void innerSizeToCssFillsTheText();
    void skinSettingsOpenWithoutUndoStep();
    void skinSettingsCommit();
    void soundFieldsAndPreview();
    void soundPreviewNeedsItsFile();
};

// Each row names a kind that has the property, the property, and a value. The value has to differ
// from what a new element of that kind holds, because kindFields makes two elements differ by
// writing it to one of them. Background and border belong to several kinds, so their rows are
// spread over different ones.
void TestSkinPropertyKinds::kindFields_data()
{
    QTest::addColumn<Maker>("maker");
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    // The id travels as an int, the type of its column and also of the undo command's id that it
    // is compared with.
    const auto row = [](const char *name, Maker maker, Ids::PropertiesElements id, const QVariant &value) {
        QTest::newRow(name) << maker << int(id) << value;
    };
    row("background enabled", make<SkinElementRectangle>(), Ids::PropBackgroundEnabled, false);
    row("background colour", make<SkinElementText>(), Ids::PropBackgroundColor, QColor(10, 20, 30, 40));
    row("border width", make<SkinElementRectangle>(), Ids::PropBorderWidth, 7);
    row("border radius", make<SkinElementSeekbar>(), Ids::PropBorderRadius, 12);
    row("border colour", make<SkinElementScrollarea>(), Ids::PropBorderColor, QColor(Qt::blue));
    row("image border radius", make<SkinElementExternal>(), Ids::PropImageBorderRadius, 9);
    row("inner width", make<SkinElementScrollarea>(), Ids::PropInnerWidth, 300);
    row("inner width css", make<SkinElementScrollarea>(), Ids::PropInnerWidthCss, QStringLiteral("50vw"));
    row("inner height unit", make<SkinElementScrollarea>(), Ids::PropInnerHeightUnit, 1);
    row("scroll alignment", make<SkinElementScrollarea>(), Ids::PropScrollAlignment, 4);
    row("horizontal scroll bar", make<SkinElementScrollarea>(), Ids::PropHorScrollbar, 0);
    row("scroll bar corner", make<SkinElementScrollarea>(), Ids::PropScrollbarsCorner, QColor(Qt::green));
    row("scroll bar width", make<SkinElementScrollarea>(), Ids::PropScrollbarsWidth, 20);
    row("text", make<SkinElementText>(), Ids::PropText, QStringLiteral("hello"));
    row("text colour", make<SkinElementText>(), Ids::PropTextColor, QColor(Qt::red));
    row("default font", make<SkinElementText>(), Ids::PropDefaultFont, false);
    row("font size", make<SkinElementText>(), Ids::PropFontSize, 20);
    row("font weight", make<SkinElementText>(), Ids::PropFontWeight, 1);
    row("horizontal alignment", make<SkinElementText>(), Ids::PropTextAlign, 3);
    row("vertical alignment", make<SkinElementText>(), Ids::PropTextAlignVert, 2);
    row("word wrap", make<SkinElementText>(), Ids::PropWordWrap, true);
    row("ellipses", make<SkinElementText>(), Ids::PropElide, true);
    row("padding", make<SkinElementText>(), Ids::PropPadding, 8);
    row("svg first frame", make<SkinElementSvg>(), Ids::PropSvgFirstFrame, true);
    row("svg alternative text", make<SkinElementSvg>(), Ids::PropSvgAltText, QStringLiteral("logo"));
    row("timer type", make<SkinElementTimer>(), Ids::PropTimerType, 2);
    row("timer repeat", make<SkinElementTimer>(), Ids::PropTimerRepeat, 1);
    row("video source", make<SkinElementVideo>(), Ids::PropVideoType, 1);
    row("video url", make<SkinElementVideo>(), Ids::PropVideoFileOrUrl, QStringLiteral("https://example.org/v.mp4"));
    row("poster url", make<SkinElementVideo>(), Ids::PropVideoPosterFile, QStringLiteral("https://example.org/p.jpg"));
    row("video autoplay", make<SkinElementVideo>(), Ids::PropVideoAutoplay, false);
    row("video controls", make<SkinElementVideo>(), Ids::PropVideoControls, true);
    row("video muted", make<SkinElementVideo>(), Ids::PropVideoMuted, true);
    row("video unload", make<SkinElementVideo>(), Ids::PropVideoUnloadOnHide, false);
    row("playback colour", make<SkinElementSeekbar>(), Ids::PropPlaybackProgressColor, QColor(Qt::yellow));
    row("playhead enabled", make<SkinElementSeekbar>(), Ids::PropPlayheadEnabled, false);
    row("playhead colour", make<SkinElementSeekbar>(), Ids::PropPlayheadColor, QColor(Qt::cyan));
    row("playhead size", make<SkinElementSeekbar>(), Ids::PropPlayheadSize, 30);
    // No element has this id in the test: the field takes any text and does not insist on an
    // existing element.
    row("media element", make<SkinElementSeekbar>(), Ids::PropMediaElement, QStringLiteral("video1"));
}

// Runs one field through its whole life: differing values, an edit for both elements, a single
// element, undo. The field's description supplies both ends, element.read and element.write for
// the element and widget.value for the editor, so one body serves every row.
void TestSkinPropertyKinds::kindFields()
{
    QFETCH(Maker, maker);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    PanelFixture f;
    QWidget *widget = f.panel->fieldWidget<QWidget>(Ids::PropertiesElements(property));
    QVERIFY(widget);
    // Looked up by widget; it holds the functions that reach this property in an element.
    const SkinPropertyField *field = f.panel->field(widget);
    const SkinElementSPtr first = maker(f, QStringLiteral("e1"));
    const SkinElementSPtr second = maker(f, QStringLiteral("e2"));
    // Checks the row itself: if a new element already had the value, the two elements would agree
    // and the test of differing values would mean nothing.
    QVERIFY(!sameValue(field->element.read(*second), value));
    // Written straight to the element, past the undo stack, so the count of steps below starts at
    // 0.
    field->element.write(*first, value);

    // Two elements that differ show the field blank, and filling it stores nothing.
    f.select({first, second});
    QVERIFY(showsMixed(widget));
    QCOMPARE(f.stack().count(), 0);

    // An edit gives every selected element the value, in one step of the property.
    userEdit(widget, value);
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->id(), property);
    QVERIFY(sameValue(field->element.read(*first), value));
    QVERIFY2(sameValue(field->element.read(*second), value), qPrintable(field->element.read(*second).toString()));

    // One element shows its own value.
    f.select({second});
    QVERIFY(!showsMixed(widget));
    // Goes through the field's own reader, so this also tests that the widget gives back what it
    // shows.
    QVERIFY(sameValue(field->widget.value(), value));
    QCOMPARE(f.stack().count(), 1);
    f.stack().undo();
    // Only the second element is checked, because the first had the value before the edit and
    // keeps it after undo.
    QVERIFY(!sameValue(field->element.read(*second), value));
}

// The element starts with width 1 and four sides of 1; elementSplit tells whether it already uses
// separate sides. The next three columns are what the editor holds, the last one the commands
// expected in their order. In "all three" the width 4 differs from 1, the mode differs, and the
// sides 4, 4, 4, 2 differ, so width, mode and sides go out one after the other.
void TestSkinPropertyKinds::splitValueRule_data()
{
    QTest::addColumn<bool>("elementSplit");
    QTest::addColumn<int>("single");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QList<int>>("sent");
    // The same four values the element has, so a row that uses them cannot call for a command of
    // the sides.
    const QVariantList ones{1, 1, 1, 1};
    QTest::newRow("single value") << false << 3 << false << ones << QList<int>{Ids::PropBorderWidth};
    QTest::newRow("nothing differs") << false << 1 << false << ones << QList<int>{};
    QTest::newRow("separate, sides as stored") << false << 1 << true << ones << QList<int>{Ids::PropSplitBorderWidth};
    QTest::newRow("separate, sides differ") << false << 1 << true << QVariantList{2, 1, 1, 1}
                                            << QList<int>{Ids::PropSplitBorderWidth, Ids::PropBorderWidthSplitValues};
    QTest::newRow("one side of separate values")
        << true << 1 << true << QVariantList{1, 5, 1, 1} << QList<int>{Ids::PropBorderWidthSplitValues};
    QTest::newRow("all three") << false << 4 << true << QVariantList{4, 4, 4, 2}
                               << QList<int>{Ids::PropBorderWidth, Ids::PropSplitBorderWidth,
                                             Ids::PropBorderWidthSplitValues};
}

// Tests the rule that turns an editor's state into commands, without a visible editor: the
// function that reads the editor is replaced by one that returns the row's values.
void TestSkinPropertyKinds::splitValueRule()
{
    QFETCH(bool, elementSplit);
    QFETCH(int, single);
    QFETCH(bool, split);
    QFETCH(QVariantList, values);
    QFETCH(QList<int>, sent);
    PanelFixture f;
    auto rectangle = f.add<SkinElementRectangle>(QStringLiteral("r"));
    rectangle->setBorderWidth(1);
    rectangle->splitBorderWidth = elementSplit;
    rectangle->setBorderWidthSplitValues({1, 1, 1, 1});
    // The border width field with an editor that holds a mode and four values.
    SkinPropertyField field = *f.panel->field(f.panel->borderWidthSpin);
    QVERIFY(field.split);
    // A copy of the shared parts. Changing them in place would change the panel's own border field
    // as well.
    auto parts = std::make_shared<SkinSplitParts>(*field.split);
    // Captures the row's variables by reference, which works because the field is used only inside
    // this test.
    parts->edited = [&] { return SkinSplitValues{single, split, values}; };
    field.split = parts;
    QList<int> ids;
    for (const auto &edit : splitValueEdits(field, {rectangle.data()}))
        ids << edit.first;
    // Compares the order too: the width comes before the mode, and the mode before the sides.
    QCOMPARE(ids, sent);
    // Beside an element that already has every part, one that lacks a part still gets it.
    auto other = f.add<SkinElementRectangle>(QStringLiteral("o"));
    // This element gets exactly what the editor holds, so for it alone there is nothing to send.
    other->setBorderWidth(single);
    other->splitBorderWidth = split;
    other->setBorderWidthSplitValues(
        {values.value(0).toInt(), values.value(1).toInt(), values.value(2).toInt(), values.value(3).toInt()});
    QCOMPARE(splitValueEdits(field, {other.data()}).size(), 0);
    ids.clear();
    // The finished element comes first on purpose: a rule that looked only at the first of the
    // selection would send nothing. Each command is still expected once, not once for each
    // element.
    for (const auto &edit : splitValueEdits(field, {other.data(), rectangle.data()}))
        ids << edit.first;
    QCOMPARE(ids, sent);
}

void TestSkinPropertyKinds::partialStateIsNeverStored()
{
    PanelFixture f;
    auto a = f.add<SkinElementText>(QStringLiteral("a"));
    auto b = f.add<SkinElementText>(QStringLiteral("b"));
    // One of two is enough to make the box partly checked.
    a->wordWrap = true;
    f.select({a, b});
    auto *wrap = f.panel->fieldWidget<QCheckBox>(Ids::PropWordWrap);
    QCOMPARE(wrap->checkState(), Qt::PartiallyChecked);
    // A click on the third state ticks the box for all.
    wrap->click();
    QCOMPARE(f.stack().count(), 1);
    // Both elements now wrap, so the click settled on ticked for the whole selection and did not
    // toggle each one.
    QVERIFY(a->wordWrap && b->wordWrap);
    // With equal values the box has two states again, so a later click cannot land on the third.
    QVERIFY(!wrap->isTristate());
    // The third state reached any other way stores nothing.
    f.select({a, b});
    // Forces the state that a user could no longer reach by clicking, to see that the panel
    // ignores it and does not store it as on or off.
    wrap->setTristate(true);
    wrap->setCheckState(Qt::PartiallyChecked);
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(a->wordWrap && b->wordWrap);
}

// The panel takes these rules from the elements whenever the selection is set, and again after an
// edit in the panel itself. Values written directly to an element therefore need a new select
// before the rows can follow.
void TestSkinPropertyKinds::rectangleEnabling()
{
    PanelFixture f;
    auto a = f.add<SkinElementRectangle>(QStringLiteral("a"));
    auto b = f.add<SkinElementRectangle>(QStringLiteral("b"));
    // One element without a background is enough to switch the colour off for the pair.
    b->backgroundEnabled = false;
    f.select({a, b});
    QVERIFY(!f.panel->backgroundColorLabel->isEnabled());
    f.select({a});
    QVERIFY(f.panel->backgroundColorLabel->isEnabled());

    // No border, no border colour.
    a->setBorderWidth(0);
    f.select({a});
    // as_const keeps the loop from detaching, and so copying, the shared Qt list.
    for (QWidget *w : std::as_const(f.panel->borderColorRow))
        QVERIFY(!w->isEnabled());
    // Changed through the field this time: the colour row has to follow at once, without a new
    // selection.
    f.panel->borderWidthSpin->setValue(2);
    for (QWidget *w : std::as_const(f.panel->borderColorRow))
        QVERIFY(w->isEnabled());

    // A scroll area has no corner radius: its row is hidden and commits nothing.
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("area"));
    f.select({area});
    auto *radius = f.panel->fieldWidget<QSpinBox>(Ids::PropBorderRadius);
    // The panel is not shown in this test, so isVisible would be false for every widget.
    // isVisibleTo asks whether it would show if the panel did.
    QVERIFY(!radius->isVisibleTo(f.panel));
    const int steps = f.stack().count();
    // A hidden spin box still sends its signal when set, so it is the panel that has to hold the
    // edit back.
    radius->setValue(33);
    QCOMPARE(f.stack().count(), steps);
}

// Follows one border through the editor: single width, separate sides, two elements that differ,
// and back. The steps build on each other, so the later numbers depend on what the earlier edits
// left.
void TestSkinPropertyKinds::splitEditors()
{
    PanelFixture f;
    auto a = f.add<SkinElementRectangle>(QStringLiteral("a"));
    a->setBorderWidth(2);
    f.select({a});
    SplitValuesWidget *width = f.panel->borderWidthEditor;
    QVERIFY(!width->isSplit());

    // Separate values: one command, and the four sides start from the single width.
    width->modeButton()->click();
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->id(), int(Ids::PropSplitBorderWidth));
    QVERIFY(a->splitBorderWidth);
    // All four sides took the single width of 2. Together with the one command above this shows
    // that the filling belongs to the change of mode and is undone with it.
    QCOMPARE(a->borderWidthSplitValues(), (QList<int>{2, 2, 2, 2}));
    QVERIFY(width->isSplit());
    QVERIFY(width->splitEditor(1)->isVisibleTo(width));

    // One side: one command of the four values.
    qobject_cast<QSpinBox *>(width->splitEditor(1))->setValue(5);
    QCOMPARE(f.stack().count(), 2);
    QCOMPARE(f.stack().command(1)->id(), int(Ids::PropBorderWidthSplitValues));
    QCOMPARE(a->borderWidthSplitValues(), (QList<int>{2, 5, 2, 2}));
    // The second of the four values is the right side. With {2, 5, 2, 2} the border drawn there is
    // 5 wide.
    QCOMPARE(a->borderRightWidth(), 5);

    // With no side above 0 the colour is not editable.
    for (int side = 0; side < SplitValuesWidget::ValueCount; ++side)
        qobject_cast<QSpinBox *>(width->splitEditor(side))->setValue(0);
    for (QWidget *w : std::as_const(f.panel->borderColorRow))
        QVERIFY(!w->isEnabled());

    // Two elements that differ at one side show that side blank; the others show theirs.
    auto b = f.add<SkinElementRectangle>(QStringLiteral("b"));
    b->splitBorderWidth = true;
    // The first element's sides are all 0 by now, so only the third one differs, 0 against 7.
    b->setBorderWidthSplitValues({0, 0, 7, 0});
    f.select({a, b});
    QVERIFY(width->isSplit());
    // The first side is 0 in both elements and is shown as 0, not blank: a blank side means
    // differing values and not "no border".
    QCOMPARE(qobject_cast<QSpinBox *>(width->splitEditor(0))->text(), QStringLiteral("0"));
    QVERIFY(qobject_cast<QSpinBox *>(width->splitEditor(2))->text().isEmpty());

    // Back to one value for both: the differing single width, the mode and the sides each
    // go as a command of their own, and undoing them restores every element.
    const int before = f.stack().count();
    // Leads back to one width. The elements had different single widths, so this time the width
    // needs a command as well as the mode and the sides.
    width->modeButton()->click();
    QCOMPARE(f.stack().count(), before + 3);
    // The steps are counted from before: the width is at before, the mode at before + 1 and the
    // sides after it.
    QCOMPARE(f.stack().command(before + 1)->id(), int(Ids::PropSplitBorderWidth));
    QVERIFY(!a->splitBorderWidth && !b->splitBorderWidth);
    // The second element takes over the first one's single width, which had stayed in place while
    // the sides were in use.
    QCOMPARE(b->borderWidth(), a->borderWidth());
    for (int step = 0; step < 3; ++step)
        f.stack().undo();
    QVERIFY(a->splitBorderWidth && b->splitBorderWidth);
    QCOMPARE(b->borderWidthSplitValues(), (QList<int>{0, 0, 7, 0}));

    // Colours per side, once a side has a border.
    f.select({a});
    // Every side of this element was set to 0 above, which disables the colour row, and a disabled
    // button ignores click. One side of 3 makes the row usable again.
    qobject_cast<QSpinBox *>(width->splitEditor(0))->setValue(3);
    // The split editor is the last widget of the colour row. The cast gives null if that order
    // ever changes, and the check after it says so.
    auto *colors = qobject_cast<SplitValuesWidget *>(f.panel->borderColorRow.last());
    QVERIFY(colors);
    colors->modeButton()->click();
    QVERIFY(a->splitBorderColor);
    QVERIFY(colors->splitEditor(3)->isVisibleTo(colors));
}

void TestSkinPropertyKinds::textFontAndPlaceholder()
{
    PanelFixture f;
    // Nothing is selected yet, so the font rows start out disabled.
    for (QWidget *w : std::as_const(f.panel->fontRows))
        QVERIFY(!w->isEnabled());
    auto text = f.add<SkinElementText>(QStringLiteral("t"));
    f.select({text});
    QVERIFY(f.panel->defaultFontCheck->isChecked());
    f.panel->defaultFontCheck->setChecked(false);
    QVERIFY(!text->defaultFont);
    for (QWidget *w : std::as_const(f.panel->fontRows))
        QVERIFY(w->isEnabled());
    auto *weight = f.panel->fieldWidget<QComboBox>(Ids::PropFontWeight);
    // The data of an item is the number the element stores. A weight added in the middle of the
    // list would shift the meaning of stored skins, and this check would notice.
    QCOMPARE(weight->count(), 14);
    QCOMPARE(weight->itemData(13).toInt(), 13);
    QCOMPARE(weight->itemText(13), QStringLiteral("inherit"));

    // A placeholder replaces the selected text.
    text->wordWrap = true;
    f.select({text});
    QVERIFY(!f.panel->elideCheck->isEnabled());
    QPlainTextEdit *editor = f.panel->textEdit->plainTextEdit();
    QVERIFY(editor);
    editor->setPlainText(QStringLiteral("a XX b"));
    // Characters 2 and 3 of "a XX b" are the two letters X, so the selection runs from position 2
    // to 4. textCursor gives a copy, so the cursor has to be set back for the editor to use it.
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    f.panel->slotInsertPlaceholder(QStringLiteral("$(vp)"));
    QCOMPARE(editor->toPlainText(), QStringLiteral("a $(vp) b"));
    // Inserting a placeholder counts as an edit: the element has it at once, without the field
    // being left first.
    QCOMPARE(text->text(), QStringLiteral("a $(vp) b"));
}

// One dialog for two elements: the text goes to both in a single step. The host's note
// "placeholders" shows that the panel handed over the skin, from which the dialog builds its menu.
void TestSkinPropertyKinds::textDialog()
{
    PanelFixture f;
    auto a = f.add<SkinElementText>(QStringLiteral("a"));
    auto b = f.add<SkinElementText>(QStringLiteral("b"));
    f.select({a, b});
    f.host.editedText = QStringLiteral("entered");
    f.panel->openTextEdit();
    QCOMPARE(f.host.asked.last(), QStringLiteral("Enter Text|placeholders"));
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(a->text(), QStringLiteral("entered"));
    QCOMPARE(b->text(), QStringLiteral("entered"));
}

// The real dialog behind the host: the skin's placeholders only where the panel asks for them.
void TestSkinPropertyKinds::textDialogOffersPlaceholders()
{
    PanelFixture f;
    QWidget window;
    // The real host of the editor in place of the fixture's, with a window of its own as parent.
    SkinPropertiesDialogs dialogs(&window);
    for (const bool withSkin : {true, false}) {
        // Starts as the opposite of what is expected. If the timer never finds the dialog, the
        // value stays wrong and the comparison fails.
        bool offered = !withSkin;
        // editText does not return while its modal dialog is open. The timer has to be set before
        // the call and fires in the dialog's own event loop, where it can look at the buttons and
        // then close it.
        QTimer::singleShot(0, [&offered] {
            auto *dialog = qobject_cast<WzMultiLineInputDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            offered = false;
            for (const QToolButton *button : dialog->findChildren<QToolButton *>())
                offered = offered || qobject_cast<PlaceholdersMenu *>(button->menu());
            // Ends the dialog as Cancel does, which is why editText is expected to give false.
            dialog->reject();
        });
        QString text = QStringLiteral("a");
        QVERIFY(!dialogs.editText(QStringLiteral("Enter Text"), QStringLiteral("Text"), text, false,
                                  withSkin ? f.model : SkinModel2SPtr()));
        QCOMPARE(offered, withSkin);
    }
}

// The Text field's own "Enter Text" dialog inserts the skin's placeholders too.
void TestSkinPropertyKinds::textFieldDialogInsertsPlaceholders()
{
    PanelFixture f;
    auto text = f.add<SkinElementText>(QStringLiteral("t"));
    f.select({text});
    // The click on the edit button below blocks until the dialog is closed, so everything to be
    // done in the dialog is queued first.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<WzMultiLineInputDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Enter Text"));
        PlaceholdersMenu *menu = nullptr;
        // Only one of the dialog's tool buttons has this menu; the loop keeps the first one it
        // finds.
        for (const QToolButton *button : dialog->findChildren<QToolButton *>())
            menu = menu ? menu : qobject_cast<PlaceholdersMenu *>(button->menu());
        QVERIFY(menu);
        dialog->plainEditor()->setPlainText(QStringLiteral("column "));
        // Setting the text leaves the cursor at the start, where the placeholder would come before
        // the word "column".
        dialog->plainEditor()->moveCursor(QTextCursor::End);
        // The second entry of the menu is a submenu. The wanted item is found by its label, so its
        // place among its neighbours does not matter.
        for (QAction *entry : menu->actions().at(1)->menu()->actions()) {
            if (entry->text() == QLatin1String("current column: $(col)"))
                entry->trigger();
        }
        dialog->accept();
    });
    // By the time this returns the dialog has been filled in and accepted, so the next line can
    // compare the element's text.
    f.panel->textEdit->editButton()->click();
    QCOMPARE(text->text(), QStringLiteral("column $(col)"));
}

void TestSkinPropertyKinds::timerTimeout()
{
    PanelFixture f;
    auto timer = f.add<SkinElementTimer>(QStringLiteral("t"));
    // The element counts in milliseconds and the field in seconds, so 2500 has to be shown as 2.5.
    timer->timeout = 2500;
    f.select({timer});
    QCOMPARE(f.panel->timerTimeoutSpin->value(), 2.5);
    // Whole milliseconds, without losing one to the binary fraction of 1.235.
    f.panel->timerTimeoutSpin->setValue(1.235);
    QCOMPARE(timer->timeout, 1235);
    // Chosen by the stored number and not by row. Type 3 makes no use of the timeout and disables
    // it, type 1 enables it again.
    f.panel->timerTypeCombo->setCurrentIndex(f.panel->timerTypeCombo->findData(3));
    QVERIFY(!f.panel->timerTimeoutSpin->isEnabled());
    f.panel->timerTypeCombo->setCurrentIndex(f.panel->timerTypeCombo->findData(1));
    QVERIFY(f.panel->timerTimeoutSpin->isEnabled());
}

// Steps through the sources by their stored numbers: 2 is YouTube, 3 Vimeo and 0 a file. The panel
// is never shown, so isHidden is used, which tells whether a widget was hidden itself, whatever
// its parents do.
void TestSkinPropertyKinds::videoRowsFollowTheSource()
{
    PanelFixture f;
    auto video = f.add<SkinElementVideo>(QStringLiteral("v"));
    video->videoType = 2;
    video->setFileOrUrl(QStringLiteral("https://youtu.be/abcdefghijk"));
    video->videoId = QStringLiteral("abcdefghijk");
    f.select({video});
    QCOMPARE(f.panel->videoIdLabel->text(), QStringLiteral("YouTube ID:"));
    QCOMPARE(f.panel->videoIdEdit->videoId(), QStringLiteral("abcdefghijk"));
    QCOMPARE(f.panel->videoIdEdit->urlEdit()->text(), QStringLiteral("https://youtu.be/abcdefghijk"));
    QVERIFY(f.panel->videoFileRow.first()->isHidden());
    // A new address stores itself and the ID it carries, in one step.
    f.panel->videoIdEdit->urlEdit()->setText(QStringLiteral("https://www.youtube.com/watch?v=zyxwvutsrqp"));
    // setText does not report that editing ended, so the signal is sent by hand. The panel reads
    // the address at this point.
    emit f.panel->videoIdEdit->urlEdit()->editingFinished();
    QCOMPARE(video->videoId, QStringLiteral("zyxwvutsrqp"));
    QCOMPARE(video->fileOrUrl(), QStringLiteral("https://www.youtube.com/watch?v=zyxwvutsrqp"));
    // Address and ID have to change together. As two steps, one undo would leave the ID of one
    // video beside the address of another.
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(f.panel->videoMuteCheck->isHidden());
    QVERIFY(!f.panel->videoControlsCheck->isHidden());

    // Vimeo: another caption, an empty ID, no controls.
    f.panel->videoTypeCombo->setCurrentIndex(f.panel->videoTypeCombo->findData(3));
    QCOMPARE(f.panel->videoIdLabel->text(), QStringLiteral("Vimeo ID:"));
    // An ID belongs to one service, so the YouTube one must not stay in the field for Vimeo.
    QVERIFY(f.panel->videoIdEdit->videoId().isEmpty());
    QVERIFY(f.panel->videoControlsCheck->isHidden());
    QCOMPARE(video->videoType, 3);

    f.panel->videoTypeCombo->setCurrentIndex(f.panel->videoTypeCombo->findData(0));
    // Pointers to the two rows, so the loop does not copy the lists.
    for (const auto *row : {&f.panel->videoFileRow, &f.panel->posterFileRow}) {
        for (QWidget *w : *row)
            QVERIFY(!w->isHidden());
    }
    QVERIFY(f.panel->videoUrlRow.first()->isHidden());
    // A file chosen in the field's dialog brings the editor window back to the front.
    auto *file = qobject_cast<WzFileLabelEdit *>(f.panel->videoFileRow.at(1));
    // Compared as a difference, because earlier edits may already have raised the window.
    const int raised = f.host.raised;
    file->setFile(QStringLiteral("/videos/clip.mp4"));
    emit file->editingFinished();
    QCOMPARE(f.host.raised, raised + 1);
    QCOMPARE(video->fileOrUrl(), QStringLiteral("/videos/clip.mp4"));
}

void TestSkinPropertyKinds::droppedMediaIsTheUsers()
{
    // A file the user drops on a media field may go into an output wherever it lies.
    PanelFixture f;
    auto pdf = f.add<SkinElementPdf>(QStringLiteral("doc"));
    f.select({pdf});
    DropFiles files;
    const QString document = files.file(QStringLiteral("manual.pdf"), "%PDF");
    // Makes sure the document was not among the choices before, so the last check can only hold
    // because of the drop.
    QVERIFY(!f.model->choices().contains(document));
    // The event keeps only a pointer to the data, so the data has to live until the drop has been
    // delivered.
    const std::unique_ptr<QMimeData> data(droppedFiles({document}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(*f.panel->pdfFileLabel, drop);
    QCOMPARE(pdf->pdfFile, document);
    // Naming the file in the element is not enough: the skin's choices also have to record it as
    // picked by the user.
    QVERIFY(f.model->choices().contains(document));
}

// The choice lasts when the program starts again: a new run of the program publishes the document
// the user dropped from elsewhere with the project whose skin names it.
void TestSkinPropertyKinds::droppedMediaIsPublishedAfterARestart()
{
    PanelFixture f;
    auto pdf = f.add<SkinElementPdf>(QStringLiteral("doc"));
    f.select({pdf});
    DropFiles files;
    // The text is particular to this test, so the published copy can be told from any other file
    // by its bytes.
    const QString document = files.file(QStringLiteral("manual.pdf"), "%PDF-1.4 the user's manual");
    const std::unique_ptr<QMimeData> data(droppedFiles({document}));
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, {});
    deliverDrag(*f.panel->pdfFileLabel, drop);
    QCOMPARE(pdf->pdfFile, document);
    QTemporaryDir folder;
    // The project is written first and names the skin own.wzsk; the skin is saved under that name
    // afterwards, with the dropped document in its PDF element.
    Hostile::Project project(folder.path());
    project.skinFile = QStringLiteral("$d/own.wzsk");
    QVERIFY(project.write());
    QCOMPARE(f.model->save(project.path(QStringLiteral("own.wzsk")), false), 0);

    QProcess again;
    // A process of its own shares no memory with this test. What it knows of the user's choice can
    // only come from what was stored outside this one.
    again.start(QStringLiteral(RTV_EXECUTABLE), {QStringLiteral("-x"), project.path(QStringLiteral("object.rtvx"))});
    // Up to two minutes for a whole run of the program; it normally ends far sooner.
    QVERIFY(again.waitForFinished(120000));
    const QString said = QString::fromUtf8(again.readAllStandardOutput() + again.readAllStandardError());
    // Both outputs are joined into the failure message, since the exit code alone would not tell
    // what went wrong.
    QVERIFY2(again.exitCode() == 0, qPrintable(said));
    // Compares the bytes, so an empty or wrong file of the right name does not pass.
    QCOMPARE(Hostile::readFile(project.path(QStringLiteral("output/media/manual.pdf"))),
             QByteArray("%PDF-1.4 the user's manual"));
}

void TestSkinPropertyKinds::seekbarMediaTypedPerKeystroke()
{
    PanelFixture f;
    auto video = f.add<SkinElementVideo>(QStringLiteral("clip"));
    auto bar = f.add<SkinElementSeekbar>(QStringLiteral("bar"));
    bar->playheadEnabled = false;
    // The bar is higher than the playhead's 8 pixels. The field must not show less than the bar's
    // height, so it goes up to 12.
    bar->setHeight(12, true);
    bar->playheadSize = 8;
    f.select({bar});
    QVERIFY(!f.panel->playheadRows.first()->isEnabled());
    // Shown raised to the bar's height, stored as it is.
    QCOMPARE(f.panel->playheadSizeSpin->value(), 12);
    // At the bar's height the field shows a word in place of the number 12.
    QCOMPARE(f.panel->playheadSizeSpin->text(), QStringLiteral("inside"));
    // Showing 12 must not write 12: the element keeps its 8, as selecting alone is no edit.
    QCOMPARE(bar->playheadSize, 8);
    auto online = f.add<SkinElementVideo>(QStringLiteral("online"));
    // A YouTube video; the list below has to leave it out, while the plain video "clip" is
    // offered.
    online->videoType = 2;
    auto sound = SkinSoundSPtr::create(f.model);
    sound->setId(QStringLiteral("beep"));
    f.model->sounds << sound;
    f.select({bar});
    QStringList media;
    for (int i = 0; i < f.panel->mediaElementCombo->count(); ++i)
        media << f.panel->mediaElementCombo->itemText(i);
    // The order is part of the check: the skin's videos, then the two fixed names, then the
    // sounds.
    QCOMPARE(media, (QStringList{QStringLiteral("clip"), QStringLiteral("_videopanorama"),
                                 QStringLiteral("_background"), QStringLiteral("beep")}));
    QTest::keyClicks(f.panel->mediaElementCombo->lineEdit(), QStringLiteral("cl"));
    // "clip" begins with the same letters, but the element gets what was typed and not the
    // completed name.
    QCOMPARE(bar->mediaElement, QStringLiteral("cl"));
    // Every keystroke is stored.
    QCOMPARE(f.stack().count(), 2);
    Q_UNUSED(video)
}

void TestSkinPropertyKinds::innerSizeInPercent()
{
    PanelFixture f;
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("area"));
    // 50.5 is exact in binary, so the float of the element and the double of the field compare
    // equal.
    area->innerWidth = 50.5f;
    area->innerWidthUnit = 1;
    area->innerHeightUnit = 5;
    f.select({area});
    auto *width = f.panel->fieldWidget<QDoubleSpinBox>(Ids::PropInnerWidth);
    QCOMPARE(width->value(), 50.5);
    auto *height = f.panel->fieldWidget<QDoubleSpinBox>(Ids::PropInnerHeight);
    // For a height of unit 5 the number has no effect. It is disabled but stays in view, so the
    // row keeps its shape.
    QVERIFY(!height->isEnabled());
    QVERIFY(!height->isHidden());
    QCOMPARE(f.panel->fieldWidget<QComboBox>(Ids::PropInnerHeightUnit)->count(), 4);
    // The fraction and the unit pass through the fields when the element is selected, and neither
    // may come back as an edit.
    QCOMPARE(f.stack().count(), 0);
}

// Unit and value are what the element had, "own" is the CSS text it already carried, and "css" is
// what it should hold after the switch. Auto turns into 100% only if its number is 100; with 80
// the text stays empty.
void TestSkinPropertyKinds::innerSizeToCssFillsTheText_data()
{
    QTest::addColumn<int>("unit");
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("css");
    QTest::newRow("auto at its default") << 5 << 100.f << ""
                                         << "100%";
    QTest::newRow("auto at another value") << 5 << 80.f << ""
                                           << "";
    QTest::newRow("percent") << 1 << 12.5f << ""
                             << "12.5%";
    // The fraction is cut off, not rounded: 320.7 gives 320px and not 321px.
    QTest::newRow("pixels, whole") << 0 << 320.7f << ""
                                   << "320px";
    QTest::newRow("a text of its own stays") << 0 << 320.f << "50vw"
                                             << "50vw";
}

// Switching the inner width to CSS starts the text from the size it had, in one step.
void TestSkinPropertyKinds::innerSizeToCssFillsTheText()
{
    QFETCH(int, unit);
    QFETCH(float, value);
    QFETCH(QString, own);
    QFETCH(QString, css);
    // The number under which the unit list stores CSS.
    constexpr int Css = 4;
    PanelFixture f;
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("area"));
    area->innerWidthUnit = unit;
    area->innerWidth = value;
    area->innerWidthCss = own;
    f.select({area});
    auto *combo = f.panel->fieldWidget<QComboBox>(Ids::PropInnerWidthUnit);
    combo->setCurrentIndex(combo->findData(Css));
    QCOMPARE(area->innerWidthUnit, Css);
    QCOMPARE(area->innerWidthCss, css);
    // Unit and text change in one step, so the single undo below has to restore both.
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(!f.panel->fieldWidget<QLineEdit>(Ids::PropInnerWidthCss)->isHidden());
    QCOMPARE(f.panel->fieldWidget<QLineEdit>(Ids::PropInnerWidthCss)->text(), css);
    f.stack().undo();
    QCOMPARE(area->innerWidthUnit, unit);
    QCOMPARE(area->innerWidthCss, own);
}

void TestSkinPropertyKinds::skinSettingsOpenWithoutUndoStep()
{
    PanelFixture f;
    f.model->marginLeft = 10;
    f.model->marginBottom = 30;
    f.model->width = 800;
    f.model->embeddedStylesheet = QStringLiteral(".a{}");
    // A second panel is built on a skin that already has values. Its constructor fills the fields,
    // and this filling must not be taken for edits by the user.
    SkinProperties panel(f.controller, f.model, &f.window, &f.scroll);
    QCOMPARE(f.stack().count(), 0);
    // The spin boxes run top, left, right, bottom, so left is 1 and bottom is 3.
    QCOMPARE(panel.marginSpins[1]->value(), 10);
    QCOMPARE(panel.marginSpins[3]->value(), 30);
    QCOMPARE(panel.canvasWidthSpin->value(), 800);
    QCOMPARE(panel.stylesheetEdit->text(), QStringLiteral(".a{}"));
}

// With nothing selected the panel shows the skin itself. Number fields commit on each change, text
// fields when editing ends, and the count of steps keeps the two apart.
void TestSkinPropertyKinds::skinSettingsCommit()
{
    PanelFixture f;
    QVERIFY(f.visibleTitles().contains(QStringLiteral("Skin Settings")));
    QCOMPARE(f.panel->canvasWidthSpin->maximum(), 2000);
    QCOMPARE(f.panel->canvasWidthSpin->singleStep(), 10);
    QCOMPARE(f.panel->gridSpin->maximum(), 99);
    QCOMPARE(f.panel->marginSpins[0]->maximum(), 9999);
    f.panel->marginSpins[0]->setValue(20);
    QCOMPARE(f.model->marginTop, 20);
    f.panel->canvasHeightSpin->setValue(600);
    QCOMPARE(f.model->height, 600);
    // One step each for the margin and the height.
    QCOMPARE(f.stack().count(), 2);
    // The style sheet and the notes go when editing ends, not with every key.
    f.panel->stylesheetEdit->clear();
    QTest::keyClicks(f.panel->stylesheetEdit, QStringLiteral(".b{}"));
    QCOMPARE(f.stack().count(), 2);
    // The field never loses the focus here, so the end of the editing is reported by hand.
    emit f.panel->stylesheetEdit->editingFinished();
    QCOMPARE(f.model->embeddedStylesheet, QStringLiteral(".b{}"));
    f.panel->skinNotesEdit->setPlainText(QStringLiteral("note"));
    // The notes are in the editor but not yet in the skin; the signal that follows carries them
    // over.
    QCOMPARE(f.model->skinNotes, QString());
    emit f.panel->skinNotesEdit->editingFinished();
    QCOMPARE(f.model->skinNotes, QStringLiteral("note"));
    // With an element selected the skin's fields store nothing.
    f.select({f.add<SkinElementText>(QStringLiteral("t"))});
    const int steps = f.stack().count();
    // The fields still exist while their section is out of sight, and setting one still sends its
    // signal. The panel must not pass it on to the skin.
    f.panel->marginSpins[0]->setValue(40);
    QCOMPARE(f.stack().count(), steps);
}

// Needs no real audio: the player only keeps the path, and the test reads the file to see what a
// real player would have been given.
void TestSkinPropertyKinds::soundFieldsAndPreview()
{
    PanelFixture f;
    auto sound = SkinSoundSPtr::create(f.model);
    sound->setId(QStringLiteral("click"));
    sound->loop = 0;
    sound->data = QByteArray("ID3 not really a sound");
    f.model->sounds << sound;
    // Deselecting clears any element first, then the sound is selected, and emitChanged makes the
    // panel read the new state. The Sound section should then stand alone.
    f.model->deselectAll();
    f.model->setSelectedSound(sound);
    f.model->emitChanged();
    QCOMPARE(f.visibleTitles(), QStringList{QStringLiteral("Sound")});
    QCOMPARE(f.panel->soundIdEdit->text(), QStringLiteral("click"));
    f.panel->soundIdEdit->setText(QStringLiteral("clack"));
    // setText does not count as typing for QLineEdit, so the signal that the panel listens to is
    // sent by hand.
    emit f.panel->soundIdEdit->textEdited(QStringLiteral("clack"));
    QCOMPARE(f.model->sounds.first()->id(), QStringLiteral("clack"));

    // The preview plays a file of its own that holds the sound's bytes, gone when it stops.
    auto *player = new FakeSoundPlayer(f.panel);
    // Has to come before the first play, which would otherwise use the panel's own player.
    f.panel->setSoundPlayer(player);
    f.panel->slotPlayStopSkinSound();
    QVERIFY(f.host.messages.isEmpty());
    // Read while the player is "playing", since stopping clears the source.
    const QString played = player->source.toLocalFile();
    QVERIFY(!played.isEmpty());
    // The file must not have a fixed name, which two running editors would share and overwrite for
    // each other.
    QVERIFY(!played.endsWith(QStringLiteral("Helixar_TempSkinSound.mp3")));
    QFile file(played);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), sound->data);
    file.close();
    // The button again: the preview stops and its file goes.
    f.panel->slotPlayStopSkinSound();
    QVERIFY(!player->playing);
    // The path was kept from before the stop, so the test can see that the file itself is gone and
    // not just the player's address.
    QVERIFY(!QFile::exists(played));

    // Where nothing can play it, the user hears why and no file stays behind.
    player->canPlay = false;
    // Files of other runs may lie in the temporary folder. Comparing the list before and after
    // shows only what this attempt left.
    const QStringList before = QDir::temp().entryList({QStringLiteral("rotavista_sound_*")});
    f.panel->slotPlayStopSkinSound();
    // No message had come up to this point, so the one here belongs to the refused preview.
    QCOMPARE(f.host.messages.size(), 1);
    QCOMPARE(QDir::temp().entryList({QStringLiteral("rotavista_sound_*")}), before);
}

// Covers the failure before the player comes in: the file for the sound cannot be written. The
// fake player would accept any file, so a silent player shows that it was not started at all.
void TestSkinPropertyKinds::soundPreviewNeedsItsFile()
{
    PanelFixture f;
    auto sound = SkinSoundSPtr::create(f.model);
    sound->data = QByteArray("data");
    f.model->sounds << sound;
    f.model->setSelectedSound(sound);
    f.model->emitChanged();
    // A temporary folder that cannot take the file: nothing plays, and the user hears why.
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/proc"); // exists, and takes no files
    auto *player = new FakeSoundPlayer(f.panel);
    f.panel->setSoundPlayer(player);
    f.panel->slotPlayStopSkinSound();
    // Put back before the checks, because a failed check returns at once and would leave the
    // changed folder to the tests that follow.
    qputenv("TMPDIR", saved);
    QVERIFY(!player->playing);
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY(f.host.messages.first().startsWith(QStringLiteral("The sound cannot be played")));
}

// Provides the main function with a QApplication; the moc code is included here because the test
// class is declared in this source file.
QTEST_MAIN(TestSkinPropertyKinds)
#include "tst_skinpropertykinds.moc"
