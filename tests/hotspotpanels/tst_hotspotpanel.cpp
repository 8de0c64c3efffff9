/*
 * Drives the hotspot properties panel like a user and checks what lands in the project and on the
 * undo stack. A test builds a controller, puts a hotspot in its project, fills a panel from it and
 * then changes field widgets. An edit runs from the field through the panel into an undo command
 * that alters the hotspot, and the project's activeObjectElementEdited signal refills the fields.
 * Command ids tell which property a step recorded. The hotspot needs its starting values before
 * the panel is made, because making the panel reads them. QSettings is the state the tests share,
 * so it is cleared before each one.
 */
#include "support/paneltestsupport.h"

#include "base/wzchosenfiles.h"
#include "docks/dockwidgetproperties.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/wzcommonhspropswidget.h"
#include "support/fakevideoapi.h"
#include "support/hostilepictures.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/properties/wzcustomprops.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

using HotspotEdit = std::function<void(HotspotPropertiesWidget &)>;
using HotspotCheck = std::function<bool(const WzObjectElementHotspot &)>;

// QLineEdit emits editingFinished on Return or loss of focus, not on setText, so the signal is
// raised by hand to stand for the user leaving the field.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// The box must be editable: lineEdit() is null on a plain combo box. As with a line edit, setting
// the text does not count as finishing the edit.
void typeInBox(QComboBox *box, const QString &text)
{
    box->setEditText(text);
    emit box->lineEdit()->editingFinished();
}

// Looks the entry up by its data, not its position, because the two differ: in the type list URL
// has data 1 at index 0 and Video has data 4 at index 2. Data that is absent gives -1, which
// clears the selection, and choosing the current entry again emits no change signal.
void selectData(QComboBox *box, int data)
{
    box->setCurrentIndex(box->findData(data));
}

WzCommonHsPropsWidget &fields(HotspotPropertiesWidget &panel)
{
    return *panel.commonFields();
}

// Keeps the order of the box, so comparing two lists also checks the order of the entries.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A point or polygon hotspot in the project, with a link.
WzObjectElementHotspotSPtr addHotspot(WzObjectProject &project, bool point, int linkType = 1, int linkSubType = 0,
                                      const QString &url = QStringLiteral("https://example.com/a"))
{
    // The two branches make pointers to different classes, which have no common type by
    // themselves. Casting one to the base lets the other convert to it, and the shared pointer
    // then owns the result.
    WzObjectElementHotspotSPtr hotspot(point ? static_cast<WzObjectElementHotspot *>(new WzObjectElementPointHotspot)
                                             : new WzObjectElementPolyHotspot);
    // The id is fixed per kind, so adding two hotspots of the same kind to one project would give
    // them equal ids.
    hotspot->id = point ? QStringLiteral("Point01") : QStringLiteral("Poly01");
    hotspot->linkType = linkType;
    hotspot->linkSubType = linkSubType;
    hotspot->url = url;
    // Appended straight to the list and not through a command, so the undo stack stays empty and a
    // test can count its own steps from zero.
    project.elements().append(hotspot);
    return hotspot;
}

// The panel as the properties dock drives it: refilled whenever the active element is edited.
std::unique_ptr<HotspotPropertiesWidget> makePanel(const std::shared_ptr<WzObjectProjectController> &controller,
                                                   const WzObjectElementHotspotSPtr &hotspot)
{
    auto panel = std::make_unique<HotspotPropertiesWidget>(controller);
    // The panel is the receiver, so Qt drops the connection when the panel is destroyed, even if
    // the project lives on.
    QObject::connect(controller->project().data(), &WzObjectProject::activeObjectElementEdited, panel.get(),
                     &HotspotPropertiesWidget::updateValues);
    // This fills the fields from the hotspot. Values set on the hotspot directly after this point
    // would not show until the next refill.
    panel->setActiveElement(hotspot);
    return panel;
}

} // namespace

// QtTest keeps table cells as QVariant, so the std::function types need a metatype before
// addColumn and QFETCH can use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(HotspotEdit)
Q_DECLARE_METATYPE(HotspotCheck)

class TestHotspotPanel : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase once before the first test, and init before each test function and
    // again before each of its data rows.
    void initTestCase();
    void init();

    // QtTest pairs a slot with its _data slot by name, so the two must be renamed together.
    void typeListByKind_data();
    void typeListByKind();
    void edits_data();
    void edits();
    void unchangedEditsPushNothing();
    void reuseRowsFollowGrid_data();
    void reuseRowsFollowGrid();
    void videoTitleLookup_data();
    void videoTitleLookup();
    void customPropertyValue();
    void customImageSize();
    void refusedCustomImageIsNamed();
    void dockShowsPanel();

private:
    // Its address is handed to setUpProjectTables. Being a member, the list outlives initTestCase
    // and the pointer stays valid during the tests.
    QStringList m_warnings;
};

void TestHotspotPanel::initTestCase()
{
    setUpProjectTables(&m_warnings);
}

void TestHotspotPanel::init()
{
    // Without this, the API key and host stored by videoTitleLookup would still be set for the
    // tests and rows that follow it.
    QSettings().clear();
}

void TestHotspotPanel::typeListByKind_data()
{
    QTest::addColumn<bool>("point");
    QTest::addColumn<int>("linkType");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("urlEnabled");

    const QStringList all = {QStringLiteral("URL"), QStringLiteral("Image"), QStringLiteral("Video"),
                             QStringLiteral("Info"), QStringLiteral("PDF")};
    QTest::newRow("point url") << true << 1 << all << 0 << true;
    QTest::newRow("point info") << true << 3 << all << 3 << true;
    QTest::newRow("polygon") << false << 1 << QStringList{QStringLiteral("URL")} << 0 << true;
    // Link type 0 matches no entry, so nothing is selected and the target box is disabled. It also
    // has to be empty, although addHotspot has given the hotspot an address.
    QTest::newRow("unknown link") << true << 0 << all << -1 << false;
}

void TestHotspotPanel::typeListByKind()
{
    QFETCH(bool, point);
    QFETCH(int, linkType);
    QFETCH(QStringList, items);
    QFETCH(int, selected);
    QFETCH(bool, urlEnabled);

    auto controller = makeController(4, 1, 1);
    const auto hotspot = addHotspot(*controller->project(), point, linkType);
    auto panel = makePanel(controller, hotspot);
    WzCommonHsPropsWidget &f = fields(*panel);
    QCOMPARE(itemTexts(f.typeList), items);
    QCOMPARE(f.typeList->currentIndex(), selected);
    QCOMPARE(f.urlBox->isEnabled(), urlEnabled);
    QCOMPARE(f.urlBox->currentText(), urlEnabled ? hotspot->url : QString());
    // Only a point hotspot has a Skin-ID and a custom image, only a polygon has colours.
    QCOMPARE(f.skinIdBox->isHidden(), !point);
    // The panel is never shown here, so isVisible would be false for all its fields. isHidden
    // reports whether a field was hidden explicitly, which is what the panel decides.
    QCOMPARE(f.customImageEdit->isHidden(), !point);
    QCOMPARE(f.useDefaultColor->isHidden(), point);
    // Filling the fields must not be mistaken for user edits, so no command may exist yet.
    QCOMPARE(controller->undoStack()->count(), 0);
}

// A row gives the starting hotspot, one edit, the id of the command it must push and a check on
// the result. The check must fail on the starting hotspot, because edits() also runs it after undo
// and expects false there.
void TestHotspotPanel::edits_data()
{
    QTest::addColumn<bool>("point");
    QTest::addColumn<int>("linkType");
    QTest::addColumn<int>("linkSubType");
    QTest::addColumn<HotspotEdit>("edit");
    QTest::addColumn<int>("kind");
    QTest::addColumn<HotspotCheck>("after");

    const QString url = QStringLiteral("https://example.com/a");
    QTest::newRow("id") << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        type(fields(p).idEdit, QStringLiteral("door"));
    }) << 3 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.id == QStringLiteral("door"); });
    QTest::newRow("skin id") << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        typeInBox(fields(p).skinIdBox, QStringLiteral("ht_x"));
    }) << 4 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.skinId == QStringLiteral("ht_x"); });
    QTest::newRow("title") << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        type(fields(p).titleEdit->lineEdit(), QStringLiteral("Door"));
    }) << 5 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.title == QStringLiteral("Door"); });
    // No editingFinished is raised here: setPlainText makes the text edit emit textChanged, and
    // the row expects that to be enough for a command.
    QTest::newRow("description") << false << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        fields(p).descriptionEdit->plainTextEdit()->setPlainText(QStringLiteral("Oak"));
    }) << 6 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.description == QStringLiteral("Oak"); });
    QTest::newRow("link target") << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        typeInBox(fields(p).urlBox, QStringLiteral("https://b"));
    }) << 8 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.url == QStringLiteral("https://b"); });
    // Going from type 1 to 3 keeps the address, while the next two rows, from 1 to 2 and from 1 to
    // 4, must empty it. All three are one command with id 7, so a single undo brings back type and
    // address together.
    QTest::newRow("url to info keeps target")
        << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) { selectData(fields(p).typeList, 3); }) << 7
        << HotspotCheck([url](const WzObjectElementHotspot &h) { return h.linkType == 3 && h.url == url; });
    QTest::newRow("url to image clears target")
        << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) { selectData(fields(p).typeList, 2); }) << 7
        << HotspotCheck([](const WzObjectElementHotspot &h) { return h.linkType == 2 && h.url.isEmpty(); });
    // The hotspot starts with sub type 0. Choosing type 4 must also set sub type 1 within the same
    // command.
    QTest::newRow("url to video picks file source")
        << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) { selectData(fields(p).typeList, 4); }) << 7
        << HotspotCheck([](const WzObjectElementHotspot &h) {
               return h.linkType == 4 && h.linkSubType == 1 && h.url.isEmpty();
           });
    QTest::newRow("target") << true << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        typeInBox(fields(p).targetBox, QStringLiteral("_self"));
    }) << 9 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.target == QStringLiteral("_self"); });
    QTest::newRow("reuse columns") << false << 1 << 0
                                   << HotspotEdit([](HotspotPropertiesWidget &p) { p.reuseColumns->setChecked(true); })
                                   << 10 << HotspotCheck([](const WzObjectElementHotspot &h) { return h.reuseColumn; });
    QTest::newRow("width") << true << 1 << 0
                           << HotspotEdit([](HotspotPropertiesWidget &p) { fields(p).widthBox->setValue(40); }) << 14
                           << HotspotCheck([](const WzObjectElementHotspot &h) {
                                  return static_cast<const WzObjectElementPointHotspot &>(h).width == 40;
                              });
    QTest::newRow("height") << true << 1 << 0
                            << HotspotEdit([](HotspotPropertiesWidget &p) { fields(p).heightBox->setValue(30); }) << 15
                            << HotspotCheck([](const WzObjectElementHotspot &h) {
                                   return static_cast<const WzObjectElementPointHotspot &>(h).height == 30;
                               });
    QTest::newRow("use default colour") << false << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        fields(p).useDefaultColor->setChecked(false);
    }) << 20 << HotspotCheck([](const WzObjectElementHotspot &h) {
        return !static_cast<const WzObjectElementPolyHotspot &>(h).useDefaultColor;
    });
    // Both colours are set before the one signal from the border button. The row expects a single
    // command with id 22 that carries the background as well as the border.
    QTest::newRow("border wins over background") << false << 1 << 0 << HotspotEdit([](HotspotPropertiesWidget &p) {
        fields(p).backgroundButton->setColor(Qt::red);
        fields(p).borderButton->setColor(Qt::green);
        emit fields(p).borderButton->signalColorChanged(Qt::green);
    }) << 22 << HotspotCheck([](const WzObjectElementHotspot &h) {
        const auto &poly = static_cast<const WzObjectElementPolyHotspot &>(h);
        return poly.backgroundColor == QColor(Qt::red) && poly.borderColor == QColor(Qt::green);
    });
    // The video's source alone is a step of its own, so that undo brings the old source back.
    QTest::newRow("video source alone") << true << 4 << 2 << HotspotEdit([](HotspotPropertiesWidget &p) {
        selectData(fields(p).sourceList, 1);
    }) << 7 << HotspotCheck([url](const WzObjectElementHotspot &h) { return h.linkSubType == 1 && h.url == url; });
    // Moving from source 1 to 3 empties the address and is recorded with id 8, the id of a target
    // change. In the row above, moving from 2 to 1 leaves the address alone and is recorded with
    // id 7.
    QTest::newRow("video source clears target")
        << true << 4 << 1 << HotspotEdit([](HotspotPropertiesWidget &p) { selectData(fields(p).sourceList, 3); }) << 8
        << HotspotCheck([](const WzObjectElementHotspot &h) { return h.linkSubType == 3 && h.url.isEmpty(); });
    // The id mixes upper and lower case, an underscore and a hyphen, and must arrive unchanged
    // with the source still 4.
    QTest::newRow("youtube id") << true << 4 << 4 << HotspotEdit([](HotspotPropertiesWidget &p) {
        WzVideoIdEdit *edit = fields(p).videoIdEdit;
        edit->setVideoId(QStringLiteral("aB_c-9"));
        emit edit->editingFinished();
    }) << 8 << HotspotCheck([](const WzObjectElementHotspot &h) {
        return h.url == QStringLiteral("aB_c-9") && h.linkSubType == 4;
    });
}

void TestHotspotPanel::edits()
{
    QFETCH(bool, point);
    QFETCH(int, linkType);
    QFETCH(int, linkSubType);
    QFETCH(HotspotEdit, edit);
    QFETCH(int, kind);
    QFETCH(HotspotCheck, after);

    auto controller = makeController(4, 1, 1);
    const auto hotspot = addHotspot(*controller->project(), point, linkType, linkSubType);
    auto panel = makePanel(controller, hotspot);
    // The command changes the hotspot in place, so the old values have to be copied before the
    // edit runs.
    const WzObjectElementSPtr before = hotspot->clone();
    QUndoStack *stack = controller->undoStack();
    QCOMPARE(stack->count(), 0);

    edit(*panel);
    // One user action must give one step, even where it changes several fields, as a change of
    // link type does.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Modify Hotspot"));
    QCOMPARE(stack->command(0)->id(), kind);
    QVERIFY(after(*hotspot));
    // The element in the project is the one edited, and undo gives back every field.
    QCOMPARE(controller->project()->elements().constFirst(), WzObjectElementSPtr(hotspot));
    stack->undo();
    const auto &old = *before.staticCast<WzObjectElementHotspot>();
    QCOMPARE(hotspot->url, old.url);
    QCOMPARE(hotspot->linkType, old.linkType);
    QCOMPARE(hotspot->linkSubType, old.linkSubType);
    // Shows that the check depends on the edit. A row whose value equalled the starting one, say a
    // width of 40 on a hotspot already 40 wide, would fail here.
    QVERIFY(!after(*hotspot));
    stack->redo();
    QVERIFY(after(*hotspot));
}

void TestHotspotPanel::unchangedEditsPushNothing()
{
    auto controller = makeController(4, 2, 2);
    const auto point = addHotspot(*controller->project(), true, 4, 3, QStringLiteral("76979871"));
    const auto poly = addHotspot(*controller->project(), false);
    auto panel = makePanel(controller, point);
    WzCommonHsPropsWidget &f = fields(*panel);
    // The spy watches the fields' own signal. It would catch a false report even if the panel
    // dropped it without pushing a command.
    QSignalSpy edited(&f, &WzCommonHsPropsWidget::signalPropertyEdited);
    // Refills switch lists, spin boxes and colour states without reporting an edit.
    panel->setActiveElement(poly);
    // The detour over the polygon cuts the type list down to URL and back, so returning has to
    // restore type 4, source 3 and the video id from the hotspot.
    panel->setActiveElement(point);
    panel->updateValues();
    QCOMPARE(f.sourceList->currentData().toInt(), 3);
    QCOMPARE(f.videoIdEdit->videoId(), QStringLiteral("76979871"));
    QVERIFY(!f.videoIdEdit->isHidden());
    // Leaving a text field without a change reports nothing.
    emit f.idEdit->editingFinished();
    emit f.titleEdit->editingFinished();
    emit f.targetBox->lineEdit()->editingFinished();
    QCOMPARE(edited.count(), 0);
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestHotspotPanel::reuseRowsFollowGrid_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("states");
    QTest::newRow("one row, one state") << 1 << 1;
    QTest::newRow("rows") << 3 << 1;
    QTest::newRow("rows and states") << 2 << 2;
}

void TestHotspotPanel::reuseRowsFollowGrid()
{
    QFETCH(int, rows);
    QFETCH(int, states);
    auto controller = makeController(4, rows, states);
    auto panel = makePanel(controller, addHotspot(*controller->project(), true));
    QVERIFY(!panel->reuseColumns->isHidden());
    // The second argument of makeController sets the rows and the third the states. With just one
    // of them there is nothing to reuse across, so the matching box is hidden; 2 rows and 2 states
    // show both.
    QCOMPARE(panel->reuseRows->isHidden(), rows == 1);
    QCOMPARE(panel->reuseStates->isHidden(), states == 1);
}

void TestHotspotPanel::videoTitleLookup_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("empty title is looked up") << QString();
    QTest::newRow("a title is kept") << QStringLiteral("Mine");
}

void TestHotspotPanel::videoTitleLookup()
{
    QFETCH(QString, title);
    FakeVideoApi api;
    // The canned reply is keyed by request path and holds a status and a JSON body. The title sits
    // at items[0].snippet.title.
    api.answers.insert("/youtube/v3/videos", {200, R"({"items":[{"snippet":{"title":"Turntable"}}]})"});
    QSettings().setValue(QStringLiteral("video/youtubeapikey"), QStringLiteral("key"));
    // Sends the lookup to the fake server, so the test needs no network. Key and host must be
    // stored before the edit, which is what starts the lookup.
    QSettings().setValue(QStringLiteral("video/youtubeapihost"), api.address());

    auto controller = makeController(4, 1, 1);
    const auto hotspot = addHotspot(*controller->project(), true, 4, 4, QString());
    // Set directly on the hotspot before the panel exists, so it is the starting title and not an
    // undo step.
    hotspot->title = title;
    auto panel = makePanel(controller, hotspot);
    WzVideoIdEdit *edit = fields(*panel).videoIdEdit;
    edit->setVideoId(QStringLiteral("aB_c-9"));
    emit edit->editingFinished();
    QUndoStack *stack = controller->undoStack();
    // The id is its own step at once. The reply needs the event loop, which has not run since the
    // edit.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->command(0)->id(), 8);
    if (!title.isEmpty()) {
        // The panel decides in the edit whether to ask: it asked nothing, so nothing was sent.
        QCOMPARE(fields(*panel).videoTitleRequests(), 0);
        QVERIFY(api.requests.isEmpty());
        QCOMPARE(hotspot->title, title);
        return;
    }
    // The looked-up title is an undoable step of its own.
    QCOMPARE(fields(*panel).videoTitleRequests(), 1);
    // QTRY_COMPARE runs the event loop until the reply has been handled and the second command
    // pushed, or fails on timeout.
    QTRY_COMPARE(stack->count(), 2);
    QCOMPARE(api.requests.size(), 1);
    // Id 5 is the same as for a title typed by hand in the edits table.
    QCOMPARE(stack->command(1)->id(), 5);
    QCOMPARE(hotspot->title, QStringLiteral("Turntable"));
    QCOMPARE(fields(*panel).titleEdit->text(), QStringLiteral("Turntable"));
    // Undoing the title must leave the video id in place, since that belongs to the first command.
    stack->undo();
    QVERIFY(hotspot->title.isEmpty());
    QCOMPARE(hotspot->url, QStringLiteral("aB_c-9"));
}

void TestHotspotPanel::customPropertyValue()
{
    auto controller = makeController(4, 1, 1);
    // The property has to be defined before the panel is made, so that the panel has an editor for
    // it.
    controller->slotCustomPropertiesAddProp(QStringLiteral("price"), SkinVariableText, QStringLiteral("Price"),
                                            SkinVariablePropertyHotspot, QString());
    const auto hotspot = addHotspot(*controller->project(), true);
    auto panel = makePanel(controller, hotspot);
    QCOMPARE(panel->customProps()->editors().size(), 1);
    QUndoStack *stack = controller->undoStack();
    // Defining the property may already have pushed a command, so steps are counted from here and
    // not from zero.
    const int count = stack->count();
    panel->slotCustomPropertyValueEdited(QStringLiteral("price"), QStringLiteral("12"));
    panel->slotCustomPropertyValueEdited(QStringLiteral("price"), QStringLiteral("13"));
    // Two edits of the same property must stay two steps and not merge, or the first undo below
    // would skip 12 and go straight to no value.
    QCOMPARE(stack->count(), count + 2);
    QCOMPARE(stack->command(count)->id(), 23);
    // The second edit replaces the stored value; it does not append another entry for the same
    // property.
    QCOMPARE(hotspot->customPropertyValues.size(), 1);
    QCOMPARE(hotspot->customPropertyValues.at(0)->value, QStringLiteral("13"));
    QCOMPARE(panel->customProps()->editors().at(0)->currentValue(), QStringLiteral("13"));
    stack->undo();
    QCOMPARE(hotspot->customPropertyValues.at(0)->value, QStringLiteral("12"));
    stack->undo();
    // Undoing the first edit removes the entry altogether and does not leave an empty value
    // behind.
    QVERIFY(hotspot->customPropertyValues.isEmpty());
}

void TestHotspotPanel::customImageSize()
{
    QTemporaryDir dir;
    const QString svg = dir.filePath(QStringLiteral("badge.svg"));
    // Width and height say 10 by 10 while the viewBox says 64 by 32. The size expected below is 64
    // by 32, so the viewBox decides.
    writeFile(svg, R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 64 32"/>)");
    QImage pixels(48, 20, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("badge.png"));
    QVERIFY(pixels.save(png));

    auto controller = makeController(4, 1, 1);
    // The pictures the user picks come from this folder, outside the project's.
    controller->project()->choices().remember(dir.path());
    // The cast is valid because the hotspot was made as a point, the class read here for width and
    // height.
    const auto hotspot = addHotspot(*controller->project(), true).staticCast<WzObjectElementPointHotspot>();
    auto panel = makePanel(controller, hotspot);
    WzCommonHsPropsWidget &f = fields(*panel);
    QVERIFY(f.widthBox->isHidden());
    // With no image chosen the size is QSize(-1, -1), Qt's invalid size, and the width box stays
    // hidden.
    QCOMPARE(f.customImageSize(), QSize(-1, -1));
    QUndoStack *stack = controller->undoStack();

    // Choosing a file takes its natural size in the same step.
    f.customImageEdit->setFile(png);
    emit f.customImageEdit->editingFinished();
    QCOMPARE(stack->count(), 1);
    // Image, width and height go into one command, recorded with id 15, the same id as a height
    // edit. One undo therefore covers all three.
    QCOMPARE(stack->command(0)->id(), 15);
    QCOMPARE(QSize(hotspot->width, hotspot->height), QSize(48, 20));
    QVERIFY(!f.widthBox->isHidden());

    // No editingFinished follows, so nothing is recorded. customImageSize already answers for the
    // file in the field, while the hotspot still has the PNG and its 48 by 20.
    f.customImageEdit->setFile(svg);
    QCOMPARE(f.customImageSize(), QSize(64, 32));
    // A missing file keeps the size and still reports the path.
    f.customImageEdit->setFile(dir.filePath(QStringLiteral("gone.png")));
    emit f.customImageEdit->editingFinished();
    QCOMPARE(stack->count(), 2);
    // With no size to take over, the image is the one thing that changes, and the id is 13 instead
    // of 15.
    QCOMPARE(stack->command(1)->id(), 13);
    QCOMPARE(QSize(hotspot->width, hotspot->height), QSize(48, 20));
}

// A picture the hotspot will not draw is named under the field, with why, as the user chooses it.
void TestHotspotPanel::refusedCustomImageIsNamed()
{
    QTemporaryDir dir;
    const QString gif = dir.filePath(QStringLiteral("badge.gif"));
    // The GIF declares a screen of 1 by 1 but a frame of 4000 by 4000 at 0, 0, so the frame does
    // not fit its screen.
    writeFile(gif, gifOfFrames(QSize(1, 1), {QRect(0, 0, 4000, 4000)}));
    QImage pixels(8, 8, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    const QString png = dir.filePath(QStringLiteral("badge.png"));
    QVERIFY(pixels.save(png));

    auto controller = makeController(4, 1, 1);
    controller->project()->choices().remember(dir.path());
    const auto hotspot = addHotspot(*controller->project(), true).staticCast<WzObjectElementPointHotspot>();
    auto panel = makePanel(controller, hotspot);
    WzCommonHsPropsWidget &f = fields(*panel);
    QVERIFY(f.customImageRefusal->isHidden());

    f.customImageEdit->setFile(gif);
    emit f.customImageEdit->editingFinished();
    // Read before the checks so that a failing one can print the message that was actually shown.
    const QString told = f.customImageRefusal->text();
    QVERIFY2(!f.customImageRefusal->isHidden(), qPrintable(told));
    // The message counts frames from 1, so the first rectangle passed to gifOfFrames is frame 1.
    // It must also mention the default marker.
    QVERIFY2(told.contains(QStringLiteral("The picture \"badge.gif\" cannot be shown: its frame 1 claims 4000 × 4000 "
                                          "pixels at 0, 0, beyond its screen of 1 × 1."))
                 && told.contains(QLatin1String("default marker")),
             qPrintable(told));
    // The choice stays the user's, to correct.
    QVERIFY(hotspot->customImage.endsWith(QLatin1String("badge.gif")));

    // A picture that can be drawn must take the earlier refusal away again.
    f.customImageEdit->setFile(png);
    emit f.customImageEdit->editingFinished();
    QVERIFY2(f.customImageRefusal->isHidden(), qPrintable(f.customImageRefusal->text()));
}

void TestHotspotPanel::dockShowsPanel()
{
    auto controller = makeController(4, 1, 1);
    const auto hotspot = addHotspot(*controller->project(), false);
    QMainWindow window;
    // The window is the parent and deletes the dock. It is declared after the controller, so it
    // goes first and the dock never outlives the controller held here.
    auto *dock = new DockWidgetProperties(controller, &window);
    window.addDockWidget(Qt::RightDockWidgetArea, dock);
    // The test makes the connections the dock relies on: one picks the panel when the active
    // element changes, the other refills it after an edit. Both must exist before
    // setActiveObjectElement, or the dock would miss the change.
    QObject::connect(controller->project().data(), &WzObjectProject::activeObjectElementChanged, dock,
                     &DockWidgetProperties::activeObjectElementChanged);
    QObject::connect(controller->project().data(), &WzObjectProject::activeObjectElementEdited, dock,
                     &DockWidgetProperties::updateValues);
    window.show();
    controller->project()->setActiveObjectElement(hotspot);
    QCOMPARE(dock->currentPanel(), PanelHotspot);
    auto *panel = qobject_cast<HotspotPropertiesWidget *>(dock->panel(PanelHotspot));
    // qobject_cast gives null if the dock holds another kind of panel, so this has to pass before
    // the panel is used.
    QVERIFY(panel);
    QCOMPARE(panel->element(), hotspot);
    QCOMPARE(fields(*panel).idEdit->text(), QStringLiteral("Poly01"));
    // An undo reaches the panel through the dock.
    type(fields(*panel).idEdit, QStringLiteral("Roof"));
    // Typing Roof pushed a command, and undoing it changes the hotspot, not the field. The field
    // reads Poly01 again only if the edited signal gets through the dock to the panel.
    controller->undoStack()->undo();
    QCOMPARE(fields(*panel).idEdit->text(), QStringLiteral("Poly01"));
}

// QTEST_MAIN supplies main() and the application object that widgets need. The moc include after
// it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestHotspotPanel)
#include "tst_hotspotpanel.moc"
