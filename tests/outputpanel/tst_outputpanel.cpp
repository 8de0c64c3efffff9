/*
 * Drives the properties panel of the HTML5 output through its own widgets and checks what arrives
 * in the project: the stored text of the keys, the undo stack's texts and command ids, and what
 * the panel shows afterwards. Tests build a Fixture, which puts one output into a fresh project
 * and activates the panel on it. A widget edit pushes a command that leaves a copy of the output
 * in the project, so results are read by looking the output up again. Nothing but the tests plays
 * the dock's part here, so they reactivate the panel by hand after undo and redo.
 */
#include "support/paneltestsupport.h"

#include "docks/dockwidgetproperties.h"
#include "output/template/form/htmltemplateform.h"
#include "panels/levelsedittabel.h"
#include "panels/menulinksedittable.h"
#include "panels/outputpropertieswidget.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/table/assetsedittable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

// Unchecked cast, so that table rows can be written against a plain QWidget. It is valid because
// fieldEdits passes the fixture's panel to each edit; another widget would give undefined
// behaviour instead of null.
OutputPropertiesWidget *as(QWidget *w)
{
    return static_cast<OutputPropertiesWidget *>(w);
}

// Gives null when the project has no output or its first one is of another type, and the callers
// dereference the result without a check. Call it again after a command, undo or redo rather than
// keeping the pointer, because the project may then hold another object.
RtvConfigObjectOutputHtmlCss *firstOutput(WzObjectProject &p)
{
    return qobject_cast<RtvConfigObjectOutputHtmlCss *>(p.config()->output()->outputs().value(0));
}

// Adds an HTML5 output to the project without undo, as a loaded file would hold it: only the
// keys given are stored, everything else reads as its default.
RtvConfigObjectOutputHtmlCss *addOutput(WzObjectProject &project, const QMap<QString, QString> &keys = {})
{
    QDomElement element = project.document().createElement(QStringLiteral("htmlcss"));
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        QDomElement key = project.document().createElement(it.key());
        key.appendChild(project.document().createTextNode(it.value()));
        element.appendChild(key);
    }
    // The output has to be entered twice: its element in the document, where the stored keys live,
    // and its object in the list that firstOutput searches. The object is built on the same
    // element, which QDom shares instead of copying.
    project.config()->output()->node().appendChild(element);
    auto *output = new RtvConfigObjectOutputHtmlCss(element);
    project.config()->output()->outputList().append(output);
    return output;
}

// The stored text of a key of the project's output, or of one of its children ("html/enabled").
ProjectValue stored(const QString &path)
{
    // The path is captured by value because the function runs long after the data row was built.
    // Looking up the output inside the call lets one function serve before the edit, after it,
    // after undo and after redo.
    return [path](WzObjectProject &p) {
        QDomElement e = firstOutput(p)->node().toElement();
        // "html/enabled" steps first to html, then to enabled. A missing child yields a null
        // element whose text is empty, so a key that is not stored reads as an empty string. Where
        // a name is repeated, the first element counts.
        for (const QString &name : path.split(QLatin1Char('/')))
            e = e.firstChildElement(name);
        return QVariant(e.text());
    };
}

// Sets the colour and then emits the change signal by hand, so that the panel is told of the
// choice without a colour dialog being opened.
void setColor(WzColorButton *button, const QColor &color)
{
    button->setColor(color);
    emit button->signalColorChanged(color);
}

// Sets the file first and emits the end of editing second: by the time the panel reacts, the label
// must already hold the new path.
void chooseFile(WzFileLabelEdit *label, const QString &path)
{
    label->setFile(path);
    emit label->editingFinished();
}

// A templates folder with the built-in page template, a copy of it under another name, one
// offering the formats htm and html, and one whose form code fails.
void writeTemplates(const QString &root)
{
    const QByteArray normal = readFile(QStringLiteral(RTV_SOURCE_DIR "/resources/templates/html5/normal.wzt"));
    // A failing check leaves only this helper, not its caller, but it still marks initTestCase as
    // failed, and Qt Test then runs none of the tests.
    QVERIFY(!normal.isEmpty());
    writeFile(root + QStringLiteral("/html5/normal.wzt"), normal);
    // Byte for byte the same as normal.wzt, so choosing it changes the template's name and nothing
    // about the form or its formats.
    writeFile(root + QStringLiteral("/html5/other.wzt"), normal);
    // The order of the two formats matters: htm comes first, and templateFormatsFixExtension
    // expects a file with an extension that is not offered to get .htm.
    writeFile(root + QStringLiteral("/html5/formats.wzt"),
              "<?wzf\nform.addCheckBox(\"fullscreen\", \"Fullscreen\", true);\n"
              "form.addOutputFormat(\"HTML (.htm)\", \"htm\");\nform.addOutputFormat(\"HTML (.html)\", \"html\");\n?>\n"
              "<html></html>\n");
    // The unknown call makes the form code fail while it runs; templateErrorIsReported looks for
    // its name in the message shown.
    writeFile(root + QStringLiteral("/html5/broken.wzt"), "<?wzf\nform.noSuchCall();\n?>\n<html></html>\n");
}

// Once the next modal dialog is shown, runs inside, then closes the dialog with accept or
// reject; returns at once.
void answerNextDialog(bool accept, const std::function<void()> &inside = {})
{
    // A modal dialog blocks the code that opens it, so the answer has to be set up beforehand and
    // come from the event loop. Call this before the click that opens the dialog. The application
    // owns the timer, which outlives this function.
    auto *timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, accept, inside] {
        // Ticks before the dialog is up do nothing and the timer goes on. If no dialog follows, it
        // keeps waiting and would answer one opened later, so each call needs its dialog.
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before anything else, since inside may run code that processes events, and a
        // second tick would then answer the same dialog twice.
        timer->stop();
        timer->deleteLater();
        if (inside)
            inside();
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    timer->start();
}

// The panel of a window with its project, showing the project's one HTML5 output.
struct Fixture
{
    // The members are initialised in the order of their declaration, and each needs the one
    // before: the output goes into the controller's project, and the panel is built on a project
    // that already has it. Destruction runs the other way, so the panel goes before the
    // controller. Keep the declarations in this order.
    explicit Fixture(const QMap<QString, QString> &keys = {})
        : controller(makeController())
        , output(addOutput(*controller->project(), keys))
        , panel(std::make_unique<OutputPropertiesWidget>(controller))
    {
        activate();
    }

    // What the output dock does after every command: the listed output becomes active again.
    void activate() { panel->activeOutputChanged(firstOutput(*controller->project())); }
    // Counts the commands on the stack including undone ones, so an undo does not lower it.
    int commands() const { return controller->undoStack()->count(); }
    // The id of the newest command, whether or not it is undone. At least one command must exist,
    // because command(-1) returns null.
    int lastKind() const { return controller->undoStack()->command(commands() - 1)->id(); }

    std::shared_ptr<WzObjectProjectController> controller;
    // The object as first added, meant for setting values directly before any command. After a
    // command the project holds a copy, so tests then go through firstOutput. Direct changes push
    // nothing and need updateOutput to show in the panel.
    RtvConfigObjectOutputHtmlCss *output;
    std::unique_ptr<OutputPropertiesWidget> panel;
};

// A mouse press and release at a point of a row table.
void clickTable(QWidget *table, QPoint at)
{
    QTest::mousePress(table, Qt::LeftButton, {}, at);
    QTest::mouseRelease(table, Qt::LeftButton, {}, at);
}

// Has to match the height the row tables draw with. The header takes the first 24 pixels, which is
// why row r starts at (r + 1) * 24 in the helpers below.
constexpr int rowHeight = 24;

// The middle of the add row, which follows the header and the given number of rows, 5 pixels from
// the right edge. With no rows y is 24 + 12 = 36, with three it is 4 * 24 + 12 = 108. The table
// must already have its real width.
QPoint addButton(QWidget *table, int rows)
{
    return {table->width() - 5, (rows + 1) * rowHeight + rowHeight / 2};
}

// A point 10 pixels into a cell. The columns share the width left after a margin of 12 on the left
// and 16 on the right: in a table 328 wide they share 300, so column 1 of 2 gives x = 12 + 150 +
// 10 = 172. A row equal to the number of rows lands on the add row.
QPoint cell(QWidget *table, int row, int column, int columns)
{
    const int width = table->width() - 12 - 16;
    return {12 + width * column / columns + 10, (row + 1) * rowHeight + rowHeight / 2};
}

// Widths in stored order, read from the output now in the project, so the result follows undo and
// redo. They become strings so that a failed comparison prints them.
QStringList levelWidths(WzObjectProject &p)
{
    QStringList widths;
    for (const RtvConfigObjectOutputLevelTile *tile : firstOutput(p)->levelTiles())
        widths.append(QString::number(tile->width()));
    return widths;
}

// Joins text and URL with a bar, so one comparison covers both: a new, empty link reads as "|",
// one with only a text as "Shop|".
QStringList linkTexts(WzObjectProject &p)
{
    QStringList texts;
    for (const RtvConfigObjectOutputMenuLink *link : firstOutput(p)->menuLinks())
        texts.append(link->text() + QLatin1Char('|') + link->url());
    return texts;
}

// Writes the levels straight into the output, past the undo stack. Call updateOutput afterwards,
// or the panel goes on showing the output without them.
void setLevels(RtvConfigObjectOutputHtmlCss *output, std::initializer_list<int> widths)
{
    for (int width : widths)
        output->addLevelTile()->setWidth(width);
}

// Like setLevels, pushes no command. The URL ends in the link's text, so a test can tell whether a
// moved link took its URL along.
void setLinks(RtvConfigObjectOutputHtmlCss *output, std::initializer_list<const char *> texts)
{
    for (const char *text : texts) {
        RtvConfigObjectOutputMenuLink *link = output->addMenuLink();
        link->setText(QString::fromLatin1(text));
        link->setUrl(QStringLiteral("https://example.com/") + QString::fromLatin1(text));
    }
}

// Shows the panel with every section open, so that its tables have their real size.
void showOpen(OutputPropertiesWidget &panel)
{
    for (WzCollapseHeader *header : panel.sectionHeaders())
        header->setOpen(true, true);
    panel.resize(600, 2400);
    panel.show();
    // Waiting for the window matters because addButton and cell compute from the table's width,
    // which is settled only once the layout has run.
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
}

// Sets the crop directly, without a command, so the count of commands stays at zero. With it a
// test fixes the image size itself: new levels and the window's aspect ratio are worked out from
// the cropped size.
void setCrop(WzObjectProject &p, int width, int height)
{
    RtvConfigObjectCrop *crop = p.config()->imageProcessing()->crop();
    crop->setEnable(true);
    crop->setWidth(width);
    crop->setHeight(height);
}

} // namespace

// Qt Test runs initTestCase once, then init before each test and again before each data row. A
// function ending in _data supplies the rows of the test it is named after. Tests share only the
// two members and the application's settings; the project and panel belong to each test's own
// Fixture.
class TestOutputPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fieldEdits_data();
    void fieldEdits();
    void refillsPushNothing();
    void untouchedFieldsKeepStoredValues();
    void sameOutputRefillsOnlyForOtherFiles();
    void undoneEditRefillsFromRestoredOutput();
    void fuzzyDoubles_data();
    void fuzzyDoubles();

    void levelsHalveFromCroppedWidth();
    void levelOfNoWidthIsRefused_data();
    void levelOfNoWidthIsRefused();
    void levelEditorRange_data();
    void levelEditorRange();
    void levelDoubleClick();
    void manualToAutoRemovesLevelsInOneCommand();
    void singleResShowsImagePath();

    void menuLinkEdits();
    void menuLinkMoves_data();
    void menuLinkMoves();

    void windowSizeKeepsAspectRatio_data();
    void windowSizeKeepsAspectRatio();
    void formatRewritesExtension_data();
    void formatRewritesExtension();
    void templateFormatsFixExtension();
    void templateErrorIsReported();
    void templateDialog();

    void propertiesDockShowsPanel();
    void screenshot();

private:
    // Filled through the pointer handed over in initTestCase. A test that counts messages clears
    // it right before the action it checks.
    QStringList m_warnings;
    // A member rather than a local, because the folder is deleted with the object and the
    // templates are needed until the last test.
    QTemporaryDir m_templates;
};

// The folder is checked before it is written to, as an invalid temporary directory has no usable
// path.
void TestOutputPanel::initTestCase()
{
    setUpProjectTables(&m_warnings);
    QVERIFY(m_templates.isValid());
    writeTemplates(m_templates.path());
}

// Clears the settings first, so that nothing saved by an earlier test or run leaks in, and then
// points them to the test templates. The order cannot be swapped. It happens before the test body
// builds its panel, which lists the templates from that folder.
void TestOutputPanel::init()
{
    QSettings().clear();
    QSettings().setValue(QStringLiteral("General/html/dir4"), m_templates.path());
}

// Each row holds an edit, a function that reads the stored value, the text expected afterwards and
// the id of the command. An edit must change the value from its default: setting what is already
// there pushes no command, and fieldEdits demands exactly one.
void TestOutputPanel::fieldEdits_data()
{
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<ProjectValue>("value");
    QTest::addColumn<QVariant>("after");
    QTest::addColumn<int>("kind");

    // Turns the key into a reading function and wraps the expected text in a QVariant, the type
    // that function returns, so that both sides compare as text.
    auto row = [](const char *name, PanelEdit edit, const QString &key, const QString &after, int kind) {
        QTest::newRow(name) << edit << stored(key) << QVariant(after) << kind;
    };
    // Auto Play
    row(
        "auto play mode", [](QWidget *w) { as(w)->autoPlayMode->setCurrentIndex(2); }, QStringLiteral("autoplay"),
        QStringLiteral("pingpong"), 21);
    row(
        "auto play speed", [](QWidget *w) { as(w)->autoPlaySpeed->setValue(-100); }, QStringLiteral("autoplayspeed"),
        QStringLiteral("-100"), 22);
    // One above the range on purpose: the spin box limits 10001 to 10000, and the limited value is
    // what gets stored.
    row(
        "auto play delay", [](QWidget *w) { as(w)->autoPlayDelay->setValue(10001); }, QStringLiteral("autoplaydelay"),
        QStringLiteral("10000"), 23);
    // Hotspots
    row(
        "text box off", [](QWidget *w) { as(w)->hotspotTextBox->setChecked(false); },
        QStringLiteral("hotspottext/enabled"), QStringLiteral("0"), 24);
    row(
        "text box width", [](QWidget *w) { as(w)->hotspotWidth->setValue(200); }, QStringLiteral("hotspottext/width"),
        QStringLiteral("200"), 25);
    row(
        "text box height", [](QWidget *w) { as(w)->hotspotHeight->setValue(40); }, QStringLiteral("hotspottext/height"),
        QStringLiteral("40"), 26);
    row(
        "text box auto size", [](QWidget *w) { as(w)->hotspotAutoSize->setChecked(true); },
        QStringLiteral("hotspottext/auto"), QStringLiteral("1"), 27);
    row(
        "text colour", [](QWidget *w) { setColor(as(w)->hotspotTextColor, Qt::red); },
        QStringLiteral("hotspottext/textcolor"), QStringLiteral("#ff0000"), 28);
    row(
        "word wrap", [](QWidget *w) { as(w)->hotspotWordWrap->setChecked(false); },
        QStringLiteral("hotspottext/textwrap"), QStringLiteral("0"), 29);
    row(
        "text background", [](QWidget *w) { as(w)->hotspotBackground->setChecked(false); },
        QStringLiteral("hotspottext/background"), QStringLiteral("0"), 30);
    // A translucent colour is stored with its alpha after a comma, here 4. Opaque colours, such as
    // red in the text colour row, are stored without that part.
    row(
        "text background colour", [](QWidget *w) { setColor(as(w)->hotspotBackgroundColor, QColor(1, 2, 3, 4)); },
        QStringLiteral("hotspottext/backgroundcolor"), QStringLiteral("#010203,4"), 31);
    row(
        "text border", [](QWidget *w) { as(w)->hotspotBorder->setChecked(false); },
        QStringLiteral("hotspottext/border"), QStringLiteral("0"), 32);
    row(
        "text border colour", [](QWidget *w) { setColor(as(w)->hotspotBorderColor, Qt::green); },
        QStringLiteral("hotspottext/bordercolor"), QStringLiteral("#00ff00"), 33);
    row(
        "text border radius", [](QWidget *w) { as(w)->hotspotBorderRadius->setValue(7); },
        QStringLiteral("hotspottext/borderradius"), QStringLiteral("7"), 34);
    // Found by its data, not its position: the entry with -1 is stored as the keyword "disabled".
    row(
        "polygon view mode",
        [](QWidget *w) { as(w)->polygonViewMode->setCurrentIndex(as(w)->polygonViewMode->findData(-1)); },
        QStringLiteral("hotspotstyle/viewmode"), QStringLiteral("disabled"), 35);
    row(
        "polygon background", [](QWidget *w) { setColor(as(w)->polygonBackgroundColor, QColor(0, 0, 255, 128)); },
        QStringLiteral("hotspotstyle/backgroundcolor"), QStringLiteral("#0000ff,128"), 36);
    row(
        "polygon border", [](QWidget *w) { setColor(as(w)->polygonBorderColor, QColor(255, 0, 0)); },
        QStringLiteral("hotspotstyle/bordercolor"), QStringLiteral("#ff0000"), 37);
    // Control
    row(
        "sensitivity through the slider", [](QWidget *w) { as(w)->sensitivitySlider->setValue(15); },
        QStringLiteral("sensitivity"), QStringLiteral("15"), 38);
    row(
        "inertia", [](QWidget *w) { as(w)->inertia->setChecked(false); }, QStringLiteral("masssimulation"),
        QStringLiteral("0"), 39);
    row(
        "mouse", [](QWidget *w) { as(w)->mouseLocked->setChecked(true); }, QStringLiteral("locked"),
        QStringLiteral("1"), 40);
    row(
        "double-click", [](QWidget *w) { as(w)->doubleClickFullscreen->setChecked(true); },
        QStringLiteral("dblclickfullscreen"), QStringLiteral("1"), 41);
    row(
        "wheel off", [](QWidget *w) { as(w)->wheelLocked->setChecked(true); }, QStringLiteral("lockedwheel"),
        QStringLiteral("1"), 42);
    row(
        "wheel invert", [](QWidget *w) { as(w)->wheelInvert->setChecked(true); }, QStringLiteral("invertwheel"),
        QStringLiteral("1"), 43);
    // Changes the field by typed value; the text stored is the short form "2.5", without padding
    // to a fixed number of decimals.
    row(
        "wheel speed", [](QWidget *w) { as(w)->wheelSpeed->setValue(2.5); }, QStringLiteral("speedwheel"),
        QStringLiteral("2.5"), 44);
    row(
        "keyboard", [](QWidget *w) { as(w)->keyboardLocked->setChecked(true); }, QStringLiteral("keyboardlocked"),
        QStringLiteral("1"), 45);
    row(
        "hide about", [](QWidget *w) { as(w)->hideAboutBox->setChecked(true); }, QStringLiteral("hideaboutbox"),
        QStringLiteral("1"), 46);
    row(
        "fullscreen item", [](QWidget *w) { as(w)->fullscreenItem->setChecked(true); },
        QStringLiteral("fullscreencontext"), QStringLiteral("1"), 47);
    // HTML
    row(
        "page off", [](QWidget *w) { as(w)->htmlFileBox->setChecked(false); }, QStringLiteral("html/enabled"),
        QStringLiteral("0"), 48);
    row(
        "keep aspect ratio", [](QWidget *w) { as(w)->keepAspectRatio->setChecked(false); },
        QStringLiteral("keepwindowaspectratio"), QStringLiteral("0"), 73);
    row(
        "template",
        [](QWidget *w) {
            // Found by name, so the row does not depend on how the box sorts the four templates.
            as(w)->templateBox->setCurrentIndex(as(w)->templateBox->findText(QStringLiteral("other.wzt")));
        },
        QStringLiteral("html/template"), QStringLiteral("other.wzt"), 51);
    row(
        "page file", [](QWidget *w) { chooseFile(as(w)->htmlOutputFile, QStringLiteral("web/page.html")); },
        QStringLiteral("html/filename"), QStringLiteral("web/page.html"), 53);
    // Choosing a format has no key of its own. It rewrites the extension of the page's file name,
    // output/index.html to output/index.htm, and so carries the same command id as the page file
    // row above.
    row(
        "page format",
        [](QWidget *w) { as(w)->formatBox->setCurrentIndex(as(w)->formatBox->findData(QStringLiteral("htm"))); },
        QStringLiteral("html/filename"), QStringLiteral("output/index.htm"), 53);
    // Image
    row(
        "image width", [](QWidget *w) { as(w)->imageWidth->setValue(1200); }, QStringLiteral("tilewidth"),
        QStringLiteral("1200"), 3);
    row(
        "image width auto", [](QWidget *w) { as(w)->imageWidthAuto->setChecked(false); },
        QStringLiteral("tilewidthauto"), QStringLiteral("0"), 4);
    row(
        "background", [](QWidget *w) { as(w)->background->setChecked(false); }, QStringLiteral("background"),
        QStringLiteral("0"), 74);
    row(
        "background colour", [](QWidget *w) { setColor(as(w)->backgroundColor, Qt::black); },
        QStringLiteral("backgroundcolor"), QStringLiteral("#000000"), 75);
    // The box position is translated to a keyword: index 4 is stored as "no". Reordering the
    // entries would break this row.
    row(
        "image scaling", [](QWidget *w) { as(w)->imageScaling->setCurrentIndex(4); }, QStringLiteral("imagescaling"),
        QStringLiteral("no"), 76);
    row(
        "jpeg", [](QWidget *w) { as(w)->formatJpeg->setChecked(true); }, QStringLiteral("imageformat"),
        QStringLiteral("1"), 5);
    row(
        "quality", [](QWidget *w) { as(w)->quality->setValue(75); }, QStringLiteral("quality"), QStringLiteral("75"),
        2);
    row(
        "preload", [](QWidget *w) { as(w)->preload->setChecked(false); }, QStringLiteral("preloadimages"),
        QStringLiteral("0"), 7);
    // The stored key has the opposite sense of the button: checking single resolution writes 0 to
    // leveltileenabled.
    row(
        "single res", [](QWidget *w) { as(w)->singleRes->setChecked(true); }, QStringLiteral("leveltileenabled"),
        QStringLiteral("0"), 13);
    row(
        "image path", [](QWidget *w) { chooseFile(as(w)->imagePath, QStringLiteral("pics/big")); },
        QStringLiteral("imagepath"), QStringLiteral("pics/big"), 6);
    row(
        "tile size", [](QWidget *w) { as(w)->tileSize->setValue(256); }, QStringLiteral("leveltilesize"),
        QStringLiteral("256"), 14);
    row(
        "tile file name typed",
        [](QWidget *w) {
            // Setting the text alone does not end the edit, so the line edit's signal is emitted
            // as if the user had pressed Enter.
            as(w)->tileFileName->setEditText(QStringLiteral("t/%c_%x.jpg"));
            emit as(w)->tileFileName->lineEdit()->editingFinished();
        },
        QStringLiteral("leveltilefilename"), QStringLiteral("t/%c_%x.jpg"), 15);
    // Picking a ready-made pattern from the list is the second way to the same key, and must store
    // it without any end of editing.
    row(
        "tile file name chosen", [](QWidget *w) { as(w)->tileFileName->setCurrentIndex(2); },
        QStringLiteral("leveltilefilename"), QStringLiteral("tiles/cf_%c/l_%l/c_%x/tile_%y.jpg"), 15);
    // Advanced
    row(
        "svg to png", [](QWidget *w) { as(w)->svgToPng->setChecked(true); }, QStringLiteral("skinSvgToPng"),
        QStringLiteral("1"), 54);
    row(
        "skin image path", [](QWidget *w) { chooseFile(as(w)->skinImagePath, QStringLiteral("img/skin")); },
        QStringLiteral("skinimagepath"), QStringLiteral("img/skin"), 55);
    row(
        "output file chosen", [](QWidget *w) { chooseFile(as(w)->outputFile, QStringLiteral("out/object.xml")); },
        QStringLiteral("filename"), QStringLiteral("out/object.xml"), 1);
    row(
        "output file dropped",
        [](QWidget *w) {
            // A dropped file is announced by its own signal, not by editingFinished, yet has to
            // reach the same key with the same command id.
            as(w)->outputFile->setFile(QStringLiteral("dropped.xml"));
            emit as(w)->outputFile->fileDropped();
        },
        QStringLiteral("filename"), QStringLiteral("dropped.xml"), 1);
    row(
        "tile overlap", [](QWidget *w) { as(w)->tileOverlap->setChecked(false); }, QStringLiteral("leveltileoverlap"),
        QStringLiteral("0"), 57);
    row(
        "assets",
        [](QWidget *w) {
            // Two files are set, but the reading function takes the first matching element, so
            // b.txt is expected. That also shows the order given is kept; sorted, a.txt would come
            // first.
            as(w)->assets->setAssets({QStringLiteral("b.txt"), QStringLiteral("a.txt")});
            emit as(w)->assets->signalAssetsChanged();
        },
        QStringLiteral("assets"), QStringLiteral("b.txt"), 56);
}

// Runs one row through its whole life: edit, reactivation, undo, reactivation, redo, reactivation.
// The reactivations stand for the dock and must never push a command themselves.
void TestOutputPanel::fieldEdits()
{
    QFETCH(PanelEdit, edit);
    QFETCH(ProjectValue, value);
    QFETCH(QVariant, after);
    QFETCH(int, kind);

    Fixture f;
    WzObjectProject &p = *f.controller->project();
    // Read before the edit, not written into the row, so the undo check also holds for keys that
    // were not stored at all and read as empty.
    const QVariant before = value(p);
    edit(f.panel.get());
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.controller->undoStack()->text(0), QStringLiteral("Modify Web Output"));
    QCOMPARE(f.lastKind(), kind);
    QCOMPARE(value(p), after);
    // The panel now shows the output in the project: the command's copy.
    QCOMPARE(f.panel->currentOutput(), firstOutput(p));
    // The panel already shows this output; activating it again must not be taken for an edit.
    f.activate();
    QCOMPARE(f.commands(), 1);

    f.controller->undoStack()->undo();
    QCOMPARE(value(p), before);
    f.activate();
    // This also proves that the activation after the undo pushed nothing: a new command would have
    // discarded the undone one, and there would be nothing left to redo.
    f.controller->undoStack()->redo();
    QCOMPARE(value(p), after);
    f.activate();
    QCOMPARE(f.commands(), 1);
}

// Fills the panel in three ways, by updateOutput, by activation and by a changed base path.
// Filling sets many widgets, whose change signals must not come back as edits.
void TestOutputPanel::refillsPushNothing()
{
    Fixture f({{QStringLiteral("autoplay"), QStringLiteral("rotate")},
               {QStringLiteral("imageformat"), QStringLiteral("1")},
               {QStringLiteral("leveltilesize"), QStringLiteral("300")}});
    // Levels and links go in after the fixture has filled the panel, hence the updateOutput below.
    setLevels(f.output, {2000, 1000});
    setLinks(f.output, {"a", "b"});
    f.panel->updateOutput();
    f.activate();
    f.panel->basePathChanged();
    QCOMPARE(f.commands(), 0);
    QCOMPARE(f.panel->autoPlayMode->currentData().toInt(), 1);
    QVERIFY(f.panel->formatJpeg->isChecked());
    QCOMPARE(f.panel->tileSize->value(), 300);
    // Stored levels alone select the manual mode.
    QVERIFY(f.panel->levelsManual->isChecked());
    QCOMPARE(f.panel->levels->rows(), 2);
    QCOMPARE(f.panel->menuLinks->rows(), 2);
    QCOMPARE(f.panel->templateBox->currentText(), QStringLiteral("normal.wzt"));
    QVERIFY(f.panel->templateForm());
}

// Guards against an edit writing back the whole panel. Several fields here show something other
// than what is stored; changing one unrelated field must leave the stored text of the others
// alone.
void TestOutputPanel::untouchedFieldsKeepStoredValues()
{
    // Values the fields cannot show: a width below the range, a radius above it, more
    // decimals than shown, keywords and a template the panel does not know.
    Fixture f({{QStringLiteral("tilewidth"), QStringLiteral("0")},
               {QStringLiteral("speedwheel"), QStringLiteral("1.04")},
               {QStringLiteral("autoplay"), QStringLiteral("spin")},
               {QStringLiteral("imageformat"), QStringLiteral("2")}});
    f.output->hotspotText()->setBorderRadius(150);
    f.output->hotspotStyle()->setStringValue("viewmode", QStringLiteral("blink"));
    f.output->html()->setHtmlTemplate(QStringLiteral("missing.wzt"));
    f.output->html()->setVariantMapValue("values", {{QStringLiteral("bgcolor"), QStringLiteral("#123456")}});
    f.panel->updateOutput();
    // The fields show the nearest they can: width 0 appears as 1, radius 150 as 99, the unknown
    // keyword "spin" as the entry with data 0, and the missing template as no selection.
    QCOMPARE(f.panel->imageWidth->value(), 1);
    QCOMPARE(f.panel->hotspotBorderRadius->value(), 99);
    QCOMPARE(f.panel->autoPlayMode->currentData().toInt(), 0);
    QCOMPARE(f.panel->templateBox->currentIndex(), -1);

    // If this edit stored everything shown, tilewidth would turn from 0 into 1 and the radius from
    // 150 into 99.
    f.panel->quality->setValue(50);
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.lastKind(), 2);
    WzObjectProject &p = *f.controller->project();
    for (const auto &[key, value] :
         std::initializer_list<std::pair<const char *, const char *>>{{"quality", "50"},
                                                                      {"tilewidth", "0"},
                                                                      {"speedwheel", "1.04"},
                                                                      {"autoplay", "spin"},
                                                                      {"imageformat", "2"},
                                                                      {"hotspottext/borderradius", "150"},
                                                                      {"hotspotstyle/viewmode", "blink"},
                                                                      {"html/template", "missing.wzt"},
                                                                      {"html/values/value", "#123456"}})
        QCOMPARE(stored(QString::fromLatin1(key))(p).toString(), QString::fromLatin1(value));
    // The template's parameter is still the only one: the edit added no defaults beside it.
    QCOMPARE(firstOutput(p)->html()->variantMapValue("values").size(), 1);
}

// Activating the output already shown normally leaves the fields as they are; a changed file name
// is what makes the panel fill itself again.
void TestOutputPanel::sameOutputRefillsOnlyForOtherFiles()
{
    Fixture f;
    // With signals blocked, 42 gets into the field without the panel noticing. It is then a
    // marker: it survives as long as nothing refills the field.
    f.panel->autoPlaySpeed->blockSignals(true);
    f.panel->autoPlaySpeed->setValue(42);
    f.panel->autoPlaySpeed->blockSignals(false);
    f.activate();
    QCOMPARE(f.panel->autoPlaySpeed->value(), 42.0);
    // The output's file changed behind the panel's back: the activation refills.
    f.output->setFilename(QStringLiteral("elsewhere.xml"));
    f.activate();
    // The marker is gone and the default speed is back, since the output never stored 42.
    QCOMPARE(f.panel->autoPlaySpeed->value(), 1.0);
    QCOMPARE(f.panel->outputFile->storedFile(), QStringLiteral("elsewhere.xml"));
    QCOMPARE(f.commands(), 0);
}

// After an undo the project holds the restored output while the panel still shows the one taken
// out. The test covers that gap and the activation that closes it.
void TestOutputPanel::undoneEditRefillsFromRestoredOutput()
{
    Fixture f;
    f.panel->quality->setValue(60);
    f.controller->undoStack()->undo();
    // Until the dock activates the restored output, edits of the taken-out copy go nowhere.
    f.panel->preload->setChecked(false);
    QCOMPARE(f.controller->undoStack()->count(), 1);
    f.activate();
    // No quality was stored in this project, so the restored output reads as the default of 90
    // instead of the 60 typed before the undo.
    QCOMPARE(f.panel->quality->value(), 90);
    // Still checked after the refill, which shows that the untick made in between did not reach
    // the restored output.
    QVERIFY(f.panel->preload->isChecked());
    QCOMPARE(f.panel->currentOutput(), firstOutput(*f.controller->project()));
}

// Sets the tolerance for doubles: a difference of 0.000001 at 1.0 is no edit, 0.01 is. The two
// zero rows cover the case where a tolerance relative to the value has nothing to scale with.
void TestOutputPanel::fuzzyDoubles_data()
{
    QTest::addColumn<double>("storedSpeed");
    QTest::addColumn<double>("typed");
    QTest::addColumn<int>("commands");

    QTest::newRow("same in single precision") << 1.0 << 1.000001 << 0;
    QTest::newRow("a hundredth apart") << 1.0 << 1.01 << 1;
    QTest::newRow("zero against zero") << 0.0 << 0.0 << 0;
    QTest::newRow("zero against a hundredth") << 0.0 << 0.01 << 1;
}

void TestOutputPanel::fuzzyDoubles()
{
    QFETCH(double, storedSpeed);
    QFETCH(double, typed);
    QFETCH(int, commands);

    Fixture f({{QStringLiteral("autoplayspeed"), QString::number(storedSpeed)}});
    // The spin box rounds to its decimals; widen them so that the value typed arrives whole.
    f.panel->autoPlaySpeed->setDecimals(6);
    // A spin box signals only real changes, so in the row that types 0 over 0 this line does
    // nothing. The direct call below forces the comparison there; in the rows that already pushed
    // a command it must not add a second.
    f.panel->autoPlaySpeed->setValue(typed);
    f.panel->outputEdited();
    QCOMPARE(f.commands(), commands);
    if (commands)
        QCOMPARE(f.lastKind(), 22);
}

// Follows the levels table through adding, changing and deleting, one command each, and then runs
// the whole history back and forth. The first level takes the cropped width, each later one half
// of the level before: 3000, 1500, 750.
void TestOutputPanel::levelsHalveFromCroppedWidth()
{
    Fixture f;
    WzObjectProject &p = *f.controller->project();
    setCrop(p, 3000, 2000);
    showOpen(*f.panel);
    f.panel->levelsManual->setChecked(true);
    // Switching to manual only shows the table. Without levels there is nothing to store, so no
    // command is due.
    QCOMPARE(f.commands(), 0);
    LevelsEditTabel *table = f.panel->levels;
    QVERIFY(table->isVisible());
    QCOMPARE(table->rows(), 0);

    // The number of rows is read again for each click because the add row moves down by one with
    // every level added.
    for (int i = 0; i < 3; ++i)
        clickTable(table, addButton(table, table->rows()));
    QCOMPARE(levelWidths(p), QStringList({QStringLiteral("3000"), QStringLiteral("1500"), QStringLiteral("750")}));
    QCOMPARE(f.commands(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(f.controller->undoStack()->text(i), QStringLiteral("Add Multi Res Level"));
        // All three share id 12. QUndoStack offers commands of equal id for merging, so this and
        // the count of three show that separate additions stay separate steps.
        QCOMPARE(f.controller->undoStack()->command(i)->id(), 12);
    }
    QCOMPARE(table->rows(), 3);

    // Changing a width, and closing the editor unchanged.
    clickTable(table, cell(table, 1, 0, 1));
    QVERIFY(table->widthEditor()->isVisible());
    // Ends the edit directly instead of through key or focus events. The width still is 1500, so
    // nothing may be pushed.
    table->levelEdited();
    QCOMPARE(f.commands(), 3);
    // 1200 lies between its neighbours, 3000 and 750, as the editor's range demands.
    table->widthEditor()->setValue(1200);
    table->levelEdited();
    QCOMPARE(f.controller->undoStack()->text(3), QStringLiteral("Modify Multi Res Level"));
    QCOMPARE(levelWidths(p), QStringList({QStringLiteral("3000"), QStringLiteral("1200"), QStringLiteral("750")}));

    // Deleting a level through its row button.
    clickTable(table, QPoint(table->width() - 5, 2 * rowHeight + rowHeight / 2));
    // The click at y = 2 * 24 + 12 = 60 falls in row 1, the level just changed to 1200, which
    // leaves 3000 and 750.
    QCOMPARE(f.controller->undoStack()->text(4), QStringLiteral("Delete Multi Res Level"));
    QCOMPARE(levelWidths(p), QStringList({QStringLiteral("3000"), QStringLiteral("750")}));

    // Index 0 undoes all five commands, three additions, one change and one deletion; index 5
    // redoes them.
    f.controller->undoStack()->setIndex(0);
    QVERIFY(levelWidths(p).isEmpty());
    f.controller->undoStack()->setIndex(5);
    QCOMPARE(levelWidths(p), QStringList({QStringLiteral("3000"), QStringLiteral("750")}));
}

void TestOutputPanel::levelOfNoWidthIsRefused_data()
{
    QTest::addColumn<QList<int>>("levels");
    QTest::addColumn<QString>("warning");
    // No photograph gives the first level its width yet.
    QTest::newRow("first level without photographs")
        << QList<int>() << "The first level takes the width of the photographs, which is not known yet";
    // Half of 1 is 0 in whole numbers, so no further level can follow.
    QTest::newRow("after a level of one pixel") << QList<int>{4, 2, 1} << "The last level is one pixel wide";
}

// A level of no width, or of -1, cuts no tiles: the add row says why and adds nothing.
void TestOutputPanel::levelOfNoWidthIsRefused()
{
    QFETCH(QList<int>, levels);
    QFETCH(QString, warning);
    Fixture f;
    // No photograph is there to read its size from.
    WzObjectProject &p = *f.controller->project();
    // The project may bring images of its own whose size would serve as the first width; an
    // invalid size takes that away.
    for (int i = 0; i < p.imageList().size(); ++i)
        p.imageAt(i)->setSize(QSize());
    for (int width : levels)
        f.output->addLevelTile()->setWidth(width);
    f.panel->updateOutput();
    showOpen(*f.panel);
    // Needed for the row without levels, where the panel starts in automatic mode; with levels,
    // manual is already chosen.
    f.panel->levelsManual->setChecked(true);
    LevelsEditTabel *table = f.panel->levels;
    QCOMPARE(table->rows(), int(levels.size()));
    // Cleared right before the click, so that the count of one below covers this click alone and
    // not messages from building the panel.
    m_warnings.clear();
    clickTable(table, addButton(table, table->rows()));
    QCOMPARE(f.commands(), 0);
    QCOMPARE(table->rows(), int(levels.size()));
    QCOMPARE(m_warnings.size(), 1);
    QVERIFY2(m_warnings.first().contains(warning), qPrintable(m_warnings.first()));
}

// The ranges belong to the levels 4000, 2000, 1000 and keep the widths strictly falling. The first
// may go from 2001, one above the second, to 100000; the middle from 1001 to 3999; the last from 0
// to 1999.
void TestOutputPanel::levelEditorRange_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    QTest::newRow("first") << 0 << 2001 << 100000;
    QTest::newRow("middle") << 1 << 1001 << 3999;
    QTest::newRow("last") << 2 << 0 << 1999;
}

void TestOutputPanel::levelEditorRange()
{
    QFETCH(int, row);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    Fixture f;
    setLevels(f.output, {4000, 2000, 1000});
    f.panel->updateOutput();
    showOpen(*f.panel);
    LevelsEditTabel *table = f.panel->levels;
    QVERIFY(table->isVisible());
    clickTable(table, cell(table, row, 0, 1));
    QCOMPARE(table->editingRow(), row);
    QCOMPARE(table->widthEditor()->minimum(), minimum);
    QCOMPARE(table->widthEditor()->maximum(), maximum);
    // Opening the editor and setting its range changes its spin box, which must not count as an
    // edit.
    QCOMPARE(f.commands(), 0);
}

void TestOutputPanel::levelDoubleClick()
{
    Fixture f;
    setLevels(f.output, {4000, 2000});
    f.panel->updateOutput();
    showOpen(*f.panel);
    LevelsEditTabel *table = f.panel->levels;
    table->setFocus();
    // Row 1 is an existing level, where a double-click must not add one.
    QTest::mouseDClick(table, Qt::LeftButton, {}, cell(table, 1, 0, 1));
    QCOMPARE(f.commands(), 0);
    // With two levels, row 2 is the add row. The presses and releases that make up the
    // double-click together add a single level, 2000 / 2 = 1000.
    QTest::mouseDClick(table, Qt::LeftButton, {}, cell(table, 2, 0, 1));
    QCOMPARE(f.commands(), 1);
    QCOMPARE(levelWidths(*f.controller->project()),
             QStringList({QStringLiteral("4000"), QStringLiteral("2000"), QStringLiteral("1000")}));
}

// Going back to automatic deletes all levels at once, so that one undo brings all three back. The
// document is checked as well as the objects, since both must lose them.
void TestOutputPanel::manualToAutoRemovesLevelsInOneCommand()
{
    Fixture f;
    WzObjectProject &p = *f.controller->project();
    setLevels(f.output, {3000, 1500, 750});
    f.panel->updateOutput();
    QVERIFY(f.panel->levelsManual->isChecked());
    f.panel->levelsAuto->setChecked(true);
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.controller->undoStack()->text(0), QStringLiteral("Delete Multi Res Levels"));
    QCOMPARE(f.lastKind(), 12);
    QVERIFY(firstOutput(p)->node().firstChildElement(QStringLiteral("leveltile")).isNull());
    // The table is empty and the panel shows the command's copy without a reactivation: the panel
    // follows its own command by itself.
    QCOMPARE(f.panel->levels->rows(), 0);
    QCOMPARE(f.panel->currentOutput(), firstOutput(p));
    f.controller->undoStack()->undo();
    QCOMPARE(levelWidths(p), QStringList({QStringLiteral("3000"), QStringLiteral("1500"), QStringLiteral("750")}));
    f.controller->undoStack()->redo();
    QVERIFY(levelWidths(p).isEmpty());

    // Without levels there is nothing to remove.
    f.activate();
    // Switching there and back without levels pushes nothing; the count stays at the one deletion
    // from before.
    f.panel->levelsManual->setChecked(true);
    f.panel->levelsAuto->setChecked(true);
    QCOMPARE(f.commands(), 1);
}

void TestOutputPanel::singleResShowsImagePath()
{
    Fixture f;
    // One stored level selects manual mode, without which the levels table would not be visible to
    // begin with.
    setLevels(f.output, {2000});
    f.panel->updateOutput();
    showOpen(*f.panel);
    // isVisible is true only when all parents are shown too, so these checks depend on showOpen
    // having opened the sections.
    QVERIFY(f.panel->tileSize->isVisible());
    QVERIFY(f.panel->levels->isVisible());
    QVERIFY(f.panel->multiResolutionBox->isVisible());
    QVERIFY(!f.panel->imagePath->isVisible());
    f.panel->singleRes->setChecked(true);
    QCOMPARE(f.lastKind(), 13);
    QVERIFY(!f.panel->tileSize->isVisible());
    QVERIFY(!f.panel->levels->isVisible());
    QVERIFY(!f.panel->multiResolutionBox->isVisible());
    QVERIFY(f.panel->imagePath->isVisible());
    // The levels stay stored.
    QCOMPARE(levelWidths(*f.controller->project()), QStringList({QStringLiteral("2000")}));
}

// Takes one link through add, text, URL and delete, four commands at positions 0 to 3, and then
// steps back into the middle of that history.
void TestOutputPanel::menuLinkEdits()
{
    Fixture f;
    WzObjectProject &p = *f.controller->project();
    showOpen(*f.panel);
    MenuLinksEditTable *table = f.panel->menuLinks;
    QCOMPARE(table->rows(), 0);

    clickTable(table, addButton(table, 0));
    QCOMPARE(f.controller->undoStack()->text(0), QStringLiteral("Add Menu Link"));
    QCOMPARE(f.lastKind(), 19);
    QCOMPARE(linkTexts(p), QStringList({QStringLiteral("|")}));

    // Editing the text writes the URL too, in one command.
    clickTable(table, cell(table, 0, 0, 2));
    QVERIFY(table->textEditor()->isVisible());
    table->textEditor()->setText(QStringLiteral("Shop"));
    emit table->textEditor()->editingFinished();
    QCOMPARE(f.commands(), 2);
    QCOMPARE(f.controller->undoStack()->text(1), QStringLiteral("Modify Menu Link"));
    QCOMPARE(linkTexts(p), QStringList({QStringLiteral("Shop|")}));
    // A line edit can report the end of editing more than once, on Enter and on losing focus. The
    // repeat with unchanged text must not push a command.
    emit table->textEditor()->editingFinished();
    QCOMPARE(f.commands(), 2);

    clickTable(table, cell(table, 0, 1, 2));
    QVERIFY(table->urlEditor()->isVisible());
    table->urlEditor()->setText(QStringLiteral("https://shop.example"));
    emit table->urlEditor()->editingFinished();
    QCOMPARE(linkTexts(p), QStringList({QStringLiteral("Shop|https://shop.example")}));

    // Row 0 has its middle at y = 24 + 12 = 36; 5 pixels from the right edge is the row's own
    // button, which deletes the link.
    clickTable(table, QPoint(table->width() - 5, rowHeight + rowHeight / 2));
    QCOMPARE(f.controller->undoStack()->text(3), QStringLiteral("Delete Menu Link"));
    QVERIFY(linkTexts(p).isEmpty());
    // Index 2 keeps the first two commands, adding the link and setting its text. The deletion and
    // the URL are undone, so the text stands alone.
    f.controller->undoStack()->setIndex(2);
    QCOMPARE(linkTexts(p), QStringList({QStringLiteral("Shop|")}));
}

// The dragged link ends at the position of the row it is released on and the others close up: a
// released on the third row of a,b,c gives b,c,a, whether it was carried up or down the list.
void TestOutputPanel::menuLinkMoves_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("releaseRow");
    QTest::addColumn<QString>("order");

    QTest::newRow("first onto third") << 0 << 2 << "b,c,a";
    QTest::newRow("first onto second") << 0 << 1 << "b,a,c";
    QTest::newRow("third onto first") << 2 << 0 << "c,a,b";
}

void TestOutputPanel::menuLinkMoves()
{
    QFETCH(int, from);
    QFETCH(int, releaseRow);
    QFETCH(QString, order);

    Fixture f;
    setLinks(f.output, {"a", "b", "c"});
    f.panel->updateOutput();
    showOpen(*f.panel);
    MenuLinksEditTable *table = f.panel->menuLinks;
    // x = 5 lies in the 12-pixel margin left of the cells, so the press starts a move instead of
    // opening an editor. Row 0 is hit at y = 36, row 2 at y = 84.
    const QPoint press(5, (from + 1) * rowHeight + rowHeight / 2);
    const QPoint release(5, (releaseRow + 1) * rowHeight + rowHeight / 2);
    QTest::mousePress(table, Qt::LeftButton, {}, press);
    QTest::mouseRelease(table, Qt::LeftButton, {}, release);
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.controller->undoStack()->text(0), QStringLiteral("Rearrange Menu Link"));
    QStringList texts;
    // Keeps the part before the bar, the text; the URL is checked separately below.
    for (const QString &link : linkTexts(*f.controller->project()))
        texts.append(link.section(QLatin1Char('|'), 0, 0));
    QCOMPARE(texts.join(QLatin1Char(',')), order);
    // The URLs moved with their texts.
    QCOMPARE(firstOutput(*f.controller->project())->menuLinks().first()->url(),
             QStringLiteral("https://example.com/") + order.left(1));
}

// An image of 1000 by 500 has the ratio 2, so height 300 gives width 600, and width 800 gives
// height 400. For the 10 by 10 image the ratio is not applied and the height keeps its default of
// 480. The command id is 49 when the width alone changes, and 50 in the rows where the height
// changes too.
void TestOutputPanel::windowSizeKeepsAspectRatio_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<bool>("editHeight");
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("kind");

    QTest::newRow("width follows height") << QSize(1000, 500) << true << "600x300" << 50;
    QTest::newRow("height follows width") << QSize(1000, 500) << false << "800x400" << 50;
    QTest::newRow("tiny image adjusts nothing") << QSize(10, 10) << false << "800x480" << 49;
}

void TestOutputPanel::windowSizeKeepsAspectRatio()
{
    QFETCH(QSize, image);
    QFETCH(bool, editHeight);
    QFETCH(QString, size);
    QFETCH(int, kind);

    Fixture f;
    WzObjectProject &p = *f.controller->project();
    // Has to precede the edit, which takes the ratio from the cropped size. Keeping the ratio is
    // on by default, so no key is needed for it.
    setCrop(p, image.width(), image.height());
    if (editHeight)
        f.panel->windowHeight->setValue(300);
    else
        f.panel->windowWidth->setValue(800);
    // Both sides of the size are stored by the one command of the edit.
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.lastKind(), kind);
    const RtvConfigObjectOutputHtmlCss *o = firstOutput(p);
    QCOMPARE(QStringLiteral("%1x%2").arg(o->windowWidth()).arg(o->windowHeight()), size);
}

// The extension is whatever follows a dot in the file's own name. In out.d/index the only dot
// belongs to the folder, so .html is appended and the folder stays whole.
void TestOutputPanel::formatRewritesExtension_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("result");

    QTest::newRow("htm to html") << "output/index.htm"
                                 << "html"
                                 << "output/index.html";
    QTest::newRow("no extension") << "output/index"
                                  << "html"
                                  << "output/index.html";
    QTest::newRow("dot in a folder only") << "out.d/index"
                                          << "html"
                                          << "out.d/index.html";
}

void TestOutputPanel::formatRewritesExtension()
{
    QFETCH(QString, file);
    QFETCH(QString, format);
    QFETCH(QString, result);

    Fixture f;
    f.output->html()->setFilename(file);
    f.output->html()->setHtmlTemplate(QStringLiteral("formats.wzt"));
    f.activate();
    f.panel->updateOutput();
    // Loading leaves the file as stored, even without an extension; only the choice of a format
    // below rewrites it.
    QCOMPARE(f.panel->htmlOutputFile->storedFile(), file);
    f.panel->formatBox->setCurrentIndex(f.panel->formatBox->findData(format));
    QCOMPARE(f.panel->htmlOutputFile->storedFile(), result);
    QCOMPARE(firstOutput(*f.controller->project())->html()->filename(), result);
    // The filter for the file dialog gathers the template's formats into one entry and adds one
    // for any file.
    QCOMPARE(f.panel->htmlOutputFile->fileFilter, QStringLiteral("Files (*.htm *.html);;Any (*.*)"));
}

void TestOutputPanel::templateFormatsFixExtension()
{
    Fixture f;
    f.output->html()->setFilename(QStringLiteral("output/page.php"));
    f.output->html()->setHtmlTemplate(QStringLiteral("formats.wzt"));
    f.panel->updateOutput();
    QCOMPARE(f.panel->formatBox->count(), 2);
    // php is not among the formats, so the field switches to the first one offered. That happens
    // while filling and is no edit, hence no command.
    QCOMPARE(f.panel->htmlOutputFile->storedFile(), QStringLiteral("output/page.htm"));
    QCOMPARE(f.commands(), 0);

    // A template that is not there: an empty form offering any format.
    f.output->html()->setHtmlTemplate(QStringLiteral("missing.wzt"));
    f.panel->updateOutput();
    QVERIFY(f.panel->templateForm());
    QCOMPARE(f.panel->formatBox->count(), 1);
    // The star stands for any format, so a missing template puts no limit on the extension.
    QCOMPARE(f.panel->formatBox->itemData(0).toString(), QStringLiteral("*"));
}

void TestOutputPanel::templateErrorIsReported()
{
    Fixture f;
    QString seen;
    // Set up before the choice, because the message box holds up setCurrentIndex until it is
    // answered.
    answerNextMessageBox(QMessageBox::Ok, &seen);
    f.panel->templateBox->setCurrentIndex(f.panel->templateBox->findText(QStringLiteral("broken.wzt")));
    QVERIFY(seen.contains(QStringLiteral("noSuchCall")));
    QVERIFY(!f.panel->templateForm());
    // The template choice is still an edit; the stored values stay as they were.
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.lastKind(), 51);
    QVERIFY(firstOutput(*f.controller->project())->html()->variantMapValue("values").isEmpty());
    // Loading a good template brings the form back.
    f.panel->templateBox->setCurrentIndex(f.panel->templateBox->findText(QStringLiteral("normal.wzt")));
    // Choosing a working template after the failure builds a new form, so the failure does not
    // stick to the panel.
    QVERIFY(f.panel->templateForm());
}

// The parameter form exists as soon as the template is loaded; the dialog only borrows its widget.
// The test opens it three times: cancelled with a change, accepted with a change, and cancelled
// without one.
void TestOutputPanel::templateDialog()
{
    Fixture f;
    HtmlTemplateForm *form = f.panel->templateForm();
    QVERIFY(form);
    auto *fullscreen = qobject_cast<QCheckBox *>(form->inputs.value(QStringLiteral("fullscreen")));
    QVERIFY(fullscreen);
    QVERIFY(fullscreen->isChecked());

    // Cancel: nothing stored, the form shows the stored values again.
    const auto uncheck = [fullscreen] {
        // True only while the form sits in an open dialog, so it shows that the dialog displays
        // this form and not a copy.
        QVERIFY(fullscreen->isVisible());
        fullscreen->setChecked(false);
    };
    // Must come before the click, which does not return until the dialog is closed.
    answerNextDialog(false, uncheck);
    f.panel->editTemplateButton->click();
    QCOMPARE(f.commands(), 0);
    QVERIFY(fullscreen->isChecked());

    // OK: the changed parameter is stored, once.
    answerNextDialog(true, uncheck);
    f.panel->editTemplateButton->click();
    QCOMPARE(f.commands(), 1);
    QCOMPARE(f.lastKind(), 52);
    const QVariantMap values = firstOutput(*f.controller->project())->html()->variantMapValue("values");
    // Parameters are stored as text, so the unticked box reads "false".
    QCOMPARE(values.value(QStringLiteral("fullscreen")).toString(), QStringLiteral("false"));
    // Stored once: another edit finds the parameters as stored.
    f.activate();
    f.panel->quality->setValue(70);
    // Had the panel still held the parameters for changed, this edit would have carried their id,
    // 52, instead of the quality's.
    QCOMPARE(f.lastKind(), 2);
    // The form's widget outlives the dialog and serves the next one.
    QVERIFY(!form->formWidget()->parent());
    answerNextDialog(false);
    f.panel->editTemplateButton->click();
    // The parameters and the quality account for both commands; cancelling the third dialog adds
    // none.
    QCOMPARE(f.commands(), 2);
}

// Shows that the real dock picks the output panel for an active HTML5 output. Elsewhere the
// Fixture plays this part, so this test ties its activate to the dock.
void TestOutputPanel::propertiesDockShowsPanel()
{
    auto controller = makeController();
    RtvConfigObjectOutputHtmlCss *output = addOutput(*controller->project());
    DockWidgetProperties dock(controller);
    controller->project()->setActiveOutput(output, true);
    dock.activeOutputChanged(output, true);
    QCOMPARE(dock.currentPanel(), PanelOutput);
    auto *panel = qobject_cast<OutputPropertiesWidget *>(dock.panel(PanelOutput));
    QVERIFY(panel);
    // The very object added, not a copy, since no command has run.
    QCOMPARE(panel->currentOutput(), output);
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestOutputPanel::screenshot()
{
    Fixture f;
    setLevels(f.output, {3000, 1500, 750});
    setLinks(f.output, {"Shop", "About"});
    f.panel->updateOutput();
    QScrollArea area;
    area.setWidgetResizable(true);
    f.panel->setParent(nullptr);
    // The headers are opened here rather than through showOpen, because the panel is shown inside
    // the scroll area and not as a window of its own.
    for (WzCollapseHeader *header : f.panel->sectionHeaders())
        header->setOpen(true, true);
    // The scroll area takes ownership, so the unique_ptr must let go or the panel would be deleted
    // twice. f.panel is null from here on. The area is declared after the fixture and so destroyed
    // first, which takes the panel down before the controller.
    area.setWidget(f.panel.release());
    area.resize(460, 2300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOT_DIR");
    // Comes after the window was shown, so a run without the variable still checks that the full
    // panel can be laid out and displayed.
    if (folder.isEmpty())
        QSKIP("RTV_SCREENSHOT_DIR names no folder for the picture");
    QDir().mkpath(folder);
    // Grabs the panel itself rather than the scroll area, so the picture also holds what is
    // scrolled out of view.
    QVERIFY(area.widget()->grab().save(folder + QStringLiteral("/outputpanel.png")));
}

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestOutputPanel)
#include "tst_outputpanel.moc"
