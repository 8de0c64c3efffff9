// The graphics of image, SVG and Lottie elements: loading a file into one state, refusing
// files that cannot be read, refreshing from and unlinking the source files as one step,
// and pictures of the kind sections.

#include "base/wzchosenfiles.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "support/hostilepictures.h"

#include "skinpanelfixture.h"

#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Twice as wide as high, so a preview that keeps the proportions can be told from one that does
// not. Tests also compare the stored bytes with this text exactly.
const QByteArray squareSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                             R"(<rect width="40" height="20" fill="#0000ff"/></svg>)";

// Returns the full path, or an empty string when the file cannot be opened or is written short.
// Opening for writing truncates, so a second call with the same name replaces the old bytes. The
// file closes when the function returns, which puts the buffered bytes on disk before a caller
// reads them.
QString writeFile(const QDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
}

// Writes one plain colour. The image format follows the suffix of the name, and a failed save
// gives an empty string. Tests tell the files apart by their size in pixels, so files that must
// not be confused need different sizes.
QString writePng(const QDir &dir, const QString &name, QColor color, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// Every shown section open at once, laid out, then drawn.
void savePicture(SkinProperties &panel, const QString &name)
{
    // Sections are opened before the panel is sized, because an open section changes the height
    // the panel needs.
    for (SkinProperties::Section section : panel.visibleSections())
        panel.header(section)->setOpen(true, true);
    panel.adjustSize();
    // Lets pending layout and paint events run, so that the grab below sees the new size.
    QCoreApplication::processEvents();
    // The picture lands beside the test program and replaces one of the same name. A failing
    // QVERIFY returns only from this helper: the failure is recorded, but the calling test goes
    // on.
    QVERIFY(panel.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(name)));
}

} // namespace

// Each test builds its own fixture, with its own model, panel and undo stack, and drives the panel
// through real button clicks or its slots. The length of the undo stack is the main measure: one
// user action must add one step, and a refused or empty action none.
class TestSkinPropertyAssets : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { initPanelTests(); }
    // Runs before each test and each data row, so settings stored by one cannot change the outcome
    // of the next.
    void init() { QSettings().clear(); }

    void svgStateLoadsAlone();
    void previewOnlyWhenTheSame();
    void unreadableFileChangesNothing_data();
    void unreadableFileChangesNothing();
    void refreshAndUnlinkAreOneStep();
    void refreshButtonsFollowTheSourceFiles();
    void picturesOfTheSections();
    void chosenPictureCountsWhenItGoesIn();
};

void TestSkinPropertyAssets::svgStateLoadsAlone()
{
    QTemporaryDir dir;
    PanelFixture f;
    auto svg = f.add<SkinElementSvg>(QStringLiteral("s"));
    // A mark in another state: if loading the mouse-over file touched the normal state, this short
    // text would be gone.
    svg->normalData = "<svg/>";
    f.select({svg});
    // The host's file must be set before the click, since click() runs the handler at once and the
    // file is asked for there.
    f.host.file = writeFile(QDir(dir.path()), QStringLiteral("over.svg"), squareSvg);
    f.panel->svgRows[SkinProperties::OverState].change->click();
    QCOMPARE(f.host.asked, QStringList{QStringLiteral("Change SVG Image|SVG Files (*.svg *.svgz)")});
    // Data and source file change together, yet a single undo must take both back.
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->id(), int(SkinPropertyIds::PropSvgOver));
    QCOMPARE(svg->overData, squareSvg);
    QCOMPARE(svg->overSourceFile, f.host.file);
    QCOMPARE(svg->normalData, QByteArray("<svg/>"));
    QVERIFY(svg->activeData.isEmpty());
    const QPixmap preview = f.panel->svgRows[SkinProperties::OverState].preview->pixmap();
    // A pixmap counts device pixels, so its size is divided by the device pixel ratio to get the
    // size on screen. The 40 by 20 drawing fitted to a height of 12 is 40 * 12 / 20 = 24 wide, on
    // a screen of any scale.
    QCOMPARE(qRound(preview.height() / preview.devicePixelRatio()), 12);
    QCOMPARE(qRound(preview.width() / preview.devicePixelRatio()), 24);

    f.panel->svgRows[SkinProperties::NormalState].pick->click();
    QCOMPARE(f.host.picks, QList<int>{1});
}

// A row stands for all selected elements, so it shows a picture only when they agree on it. The
// test selects two elements with different graphics, then with equal ones, and reads the preview
// and the tooltip.
void TestSkinPropertyAssets::previewOnlyWhenTheSame()
{
    PanelFixture f;
    QImage red(8, 8, QImage::Format_ARGB32);
    red.fill(Qt::red);
    // The copy shares its pixels with red until fill() detaches it, so red keeps its colour.
    QImage blue = red;
    blue.fill(Qt::blue);
    auto a = f.add<SkinElementSvg>(QStringLiteral("a"));
    auto b = f.add<SkinElementSvg>(QStringLiteral("b"));
    a->normalImage = red;
    a->normalSourceFile = QStringLiteral("/art/a.svg");
    b->normalImage = blue;
    const SkinProperties::ImageRow &normal = f.panel->svgRows[SkinProperties::NormalState];
    f.select({a, b});
    QVERIFY(normal.preview->pixmap().isNull());
    QCOMPARE(normal.refresh->toolTip(), QStringLiteral("Refresh"));
    // Written straight into the element, with no signal to the panel. The selection is therefore
    // made again before the row is checked.
    b->normalImage = red;
    f.select({a, b});
    QVERIFY(!normal.preview->pixmap().isNull());
    // Only a has a source file, yet its path is named: once the pictures are equal, the missing
    // link of b does not bring back the plain tooltip.
    QCOMPARE(normal.refresh->toolTip(), QStringLiteral("Refresh from '/art/a.svg'"));

    auto one = f.add<SkinElementLottie>(QStringLiteral("one"));
    auto two = f.add<SkinElementLottie>(QStringLiteral("two"));
    one->lottieData = "{}";
    one->lottieSourceFile = QStringLiteral("/art/one.json");
    // The same JSON value as "{}" but other bytes, and that is enough to count as a different
    // animation.
    two->lottieData = "{ }";
    f.select({one, two});
    QCOMPARE(f.panel->lottieRefreshButton->toolTip(), QStringLiteral("Refresh"));
    f.select({one});
    QCOMPARE(f.panel->lottieRefreshButton->toolTip(), QStringLiteral("Refresh from '/art/one.json'"));
    // Filling the rows for a selection must not count as an edit, or merely clicking elements
    // would fill the undo history.
    QCOMPARE(f.stack().count(), 0);
}

// Two ways to fail: a folder exists under the path but cannot be read as a file, while the other
// file opens and reads well but does not decode.
void TestSkinPropertyAssets::unreadableFileChangesNothing_data()
{
    QTest::addColumn<bool>("folder");
    QTest::newRow("a folder in the file's place") << true;
    QTest::newRow("bytes that are no picture") << false;
}

void TestSkinPropertyAssets::unreadableFileChangesNothing()
{
    QFETCH(bool, folder);
    QTemporaryDir dir;
    PanelFixture f;
    auto image = f.add<SkinElementImage>(QStringLiteral("i"));
    QImage picture(4, 4, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    // An existing picture shows whether the failed load clears or replaces what was there. An
    // empty image could not show that.
    image->images.first()->setImage(picture);
    f.select({image});
    if (folder) {
        // A folder may carry a picture's suffix, so neither the name nor a check that the path
        // exists gives the failure away.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("picture.png")));
        f.host.file = dir.filePath(QStringLiteral("picture.png"));
    } else {
        f.host.file = writeFile(QDir(dir.path()), QStringLiteral("picture.png"), "not a picture");
    }
    f.panel->imageRows[SkinProperties::NormalState].change->click();
    // The file has to be read and decoded before a step is pushed. Otherwise undo would offer a
    // change that never happened.
    QCOMPARE(f.stack().count(), 0);
    QCOMPARE(image->images.first()->image(), picture);
    // One failure gives one message, and it names the full path so the user knows which file was
    // meant.
    QCOMPARE(f.host.messages.size(), 1);
    QVERIFY(f.host.messages.first().contains(f.host.file));
}

void TestSkinPropertyAssets::refreshAndUnlinkAreOneStep()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    PanelFixture f;
    // The user picked the pictures from this folder: an unsaved skin reads only what was chosen.
    f.model->choices().remember(dir.path());
    auto button = f.add<SkinElementButton>(QStringLiteral("b"));
    auto image = f.add<SkinElementImage>(QStringLiteral("i"));
    auto svg = f.add<SkinElementSvg>(QStringLiteral("s"));
    // Both files start red and 4 by 4. They are later rewritten as 6 by 3 and 7 by 3, so a size
    // tells both that a picture was read again and which file it came from.
    const QString normal = writePng(folder, QStringLiteral("normal.png"), Qt::red, QSize(4, 4));
    const QString over = writePng(folder, QStringLiteral("over.png"), Qt::red, QSize(4, 4));
    // The three tuples must have one type for the loop to accept the list, hence the casts of the
    // button to its image base. States 0 and 1 of the button and state 0 of the image are linked,
    // the last to the same file as the button's first.
    for (const auto &[element, state, path] :
         {std::tuple{button.staticCast<SkinElementImage>(), 0, normal},
          std::tuple{button.staticCast<SkinElementImage>(), 1, over}, std::tuple{image, 0, normal}}) {
        element->images.at(state)->load(path, WzFileGate::unconfined());
        // The name of an image holds the path it was read from. Refreshing and unlinking both work
        // on it.
        element->images.at(state)->setName(path);
    }
    // Only the data and the link are set, not normalImage, so an image found there later must have
    // been drawn by the refresh.
    svg->normalSourceFile = writeFile(folder, QStringLiteral("normal.svg"), "<svg/>");
    svg->normalData = "<svg/>";
    // The files change on disk.
    writePng(folder, QStringLiteral("normal.png"), Qt::blue, QSize(6, 3));
    writePng(folder, QStringLiteral("over.png"), Qt::blue, QSize(7, 3));
    writeFile(folder, QStringLiteral("normal.svg"), squareSvg);

    // Nothing selected: every element, every state, one step.
    f.select({});
    // Called directly, not through the button of a row, so no single state is singled out.
    f.panel->slotRefreshAssets();
    // Four graphics in three elements change, and one undo must take all of them back.
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->text(), QStringLiteral("Refresh Assets"));
    QCOMPARE(button->images.at(0)->image().size(), QSize(6, 3));
    QCOMPARE(button->images.at(1)->image().size(), QSize(7, 3));
    QCOMPARE(image->images.at(0)->image().size(), QSize(6, 3));
    QCOMPARE(svg->normalData, squareSvg);
    QVERIFY(!svg->normalImage.isNull());

    // The mouse-over refresh of an image (no button) changes nothing.
    f.select({image});
    // The normal state now names the 7 by 3 file. If the click on the mouse-over row fell back to
    // the normal state, the size below would become 7 by 3 instead of staying 6 by 3.
    image->images.at(0)->setName(over);
    f.panel->imageRows[SkinProperties::OverState].refresh->click();
    QCOMPARE(image->images.at(0)->image().size(), QSize(6, 3));

    // Unlinking keeps the pictures and drops every link, in one step.
    f.select({});
    // Earlier steps stay on the stack, so the new one is found by its offset from here.
    const int before = f.stack().count();
    // A null button means no particular row: with nothing selected, every link in the skin is
    // dropped.
    f.panel->slotRemoveAssetsLinks(nullptr);
    QCOMPARE(f.stack().count(), before + 1);
    QCOMPARE(f.stack().command(before)->text(), QStringLiteral("Remove Links to Source Files"));
    QVERIFY(button->images.at(0)->name().isEmpty());
    QVERIFY(button->images.at(1)->name().isEmpty());
    QVERIFY(svg->normalSourceFile.isEmpty());
    QCOMPARE(svg->normalData, squareSvg);
    QCOMPARE(button->images.at(1)->image().size(), QSize(7, 3));
    // Undo has to bring the link back. It also gives the check at the end of this test a link that
    // must survive.
    f.stack().undo();
    QCOMPARE(button->images.at(1)->name(), over);

    // One element and one graphic: the singular step.
    f.select({svg});
    // Passing a row's refresh button limits the work to that row's state in the selected elements.
    f.panel->slotRemoveAssetsLinks(f.panel->svgRows[SkinProperties::NormalState].refresh);
    // index() points past the last applied step, so index() - 1 is the one just pushed, whatever
    // was undone before it.
    QCOMPARE(f.stack().command(f.stack().index() - 1)->text(), QStringLiteral("Remove Link to Source File"));
    QVERIFY(svg->normalSourceFile.isEmpty());
    QCOMPARE(button->images.at(1)->name(), over);
}

// A refresh button shows only beside a graphic read from a file, and works only while the file is there.
void TestSkinPropertyAssets::refreshButtonsFollowTheSourceFiles()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    PanelFixture f;
    // Shown in its row, whether or not its section is open.
    const auto shown = [](const QPushButton *button) { return !button->isHidden(); };
    // Looks the button up at every call rather than keeping a pointer across changes of selection.
    const auto normalRefresh = [&f] { return f.panel->imageRows[SkinProperties::NormalState].refresh; };

    auto image = f.add<SkinElementImage>(QStringLiteral("i"));
    f.select({image});
    QVERIFY(!shown(normalRefresh()));
    const QString png = writePng(folder, QStringLiteral("a.png"), Qt::red, QSize(4, 4));
    // Only the link is set and no picture is loaded: the link alone decides whether the button
    // shows.
    image->images.at(0)->setName(png);
    f.select({image});
    QVERIFY(shown(normalRefresh()) && normalRefresh()->isEnabled());
    QVERIFY(QFile::remove(png));
    // Nothing reports the deleted file here. Its absence is noticed when the selection is made
    // again and the row is filled.
    f.select({image});
    QVERIFY(shown(normalRefresh()) && !normalRefresh()->isEnabled());

    // Each state of a button and an SVG image by its own file.
    auto button = f.add<SkinElementButton>(QStringLiteral("b"));
    // Only the mouse-over state gets a link, so the normal and active rows must stay without a
    // button. The panel's state numbers serve directly as indexes into the images.
    button->images.at(SkinProperties::OverState)
        ->setName(writePng(folder, QStringLiteral("over.png"), Qt::red, QSize(4, 4)));
    f.select({button});
    QVERIFY(!shown(normalRefresh()));
    QVERIFY(shown(f.panel->imageRows[SkinProperties::OverState].refresh));
    QVERIFY(!shown(f.panel->imageRows[SkinProperties::ActiveState].refresh));
    auto svg = f.add<SkinElementSvg>(QStringLiteral("s"));
    svg->activeSourceFile = writeFile(folder, QStringLiteral("active.svg"), squareSvg);
    f.select({svg});
    QVERIFY(!shown(f.panel->svgRows[SkinProperties::NormalState].refresh));
    QVERIFY(shown(f.panel->svgRows[SkinProperties::ActiveState].refresh));
    QVERIFY(f.panel->svgRows[SkinProperties::ActiveState].refresh->isEnabled());

    auto lottie = f.add<SkinElementLottie>(QStringLiteral("l"));
    f.select({lottie});
    QVERIFY(!shown(f.panel->lottieRefreshButton));
    // This file is never created, so the link makes the button show while the absent file keeps it
    // disabled.
    lottie->lottieSourceFile = folder.filePath(QStringLiteral("gone.json"));
    f.select({lottie});
    QVERIFY(shown(f.panel->lottieRefreshButton) && !f.panel->lottieRefreshButton->isEnabled());
}

// Saves pictures for a person to look at. The test itself checks only that each one can be saved
// and that showing the sections adds no undo step.
void TestSkinPropertyAssets::picturesOfTheSections()
{
    PanelFixture f;
    f.panel->resize(420, 1400);
    f.panel->show();
    const auto picture = [&](const SkinElementSPtr &element, const QString &name) {
        f.select({element});
        savePicture(*f.panel, name);
    };
    auto text = f.add<SkinElementText>(QStringLiteral("caption"));
    text->textColor = QColor(200, 30, 30);
    picture(text, QStringLiteral("skinpanel_text.png"));
    auto video = f.add<SkinElementVideo>(QStringLiteral("clip"));
    picture(video, QStringLiteral("skinpanel_video.png"));
    auto bar = f.add<SkinElementSeekbar>(QStringLiteral("bar"));
    picture(bar, QStringLiteral("skinpanel_seekbar.png"));
    auto area = f.add<SkinElementScrollarea>(QStringLiteral("area"));
    picture(area, QStringLiteral("skinpanel_scrollarea.png"));
    auto code = f.add<SkinElementCode>(QStringLiteral("code"));
    // Set before the element is selected, so the section has a checkbox and a colour button to
    // draw instead of the message that nothing is declared.
    code->code =
        QStringLiteral(R"(/*! "wzproperties": [{"id": "on", "type": "checkbox", "label": "On", "default": true},
        {"id": "tint", "type": "color", "label": "Tint", "default": "#ff8000"}] */)");
    picture(code, QStringLiteral("skinpanel_code.png"));
    // With nothing selected the panel shows the sections of the skin itself. The change signal is
    // sent by hand after the selection is cleared.
    f.model->deselectAll();
    f.model->emitChanged();
    savePicture(*f.panel, QStringLiteral("skinpanel_skin.png"));
    QCOMPARE(f.stack().count(), 0);
}

// A picture chosen in the panel goes through the skin's budget: into a skin whose pictures fill
// it, a large one is refused as it goes in, and said; the element keeps its picture and the skin
// still saves. Once an element with a picture is deleted, its room is free again.
void TestSkinPropertyAssets::chosenPictureCountsWhenItGoesIn()
{
    QTemporaryDir dir;
    PanelFixture f;
    QList<QByteArray> full;
    // The whole budget divided by the largest single picture gives the number of pictures that
    // fill it.
    for (int i = 0; i < MaxSkinDocumentPixels / MaxSkinPicturePixels; ++i)
        full << largestPicture(i);
    QVERIFY(writeSkinOfPictures(dir.filePath(QStringLiteral("full.wzsk")), full));
    QCOMPARE(f.model->load(dir.filePath(QStringLiteral("full.wzsk")), false), 0);
    QStringList said;
    // Connected after the skin is loaded, so the list holds only what is said about the pictures
    // chosen below.
    QObject::connect(f.model.data(), &SkinModel2::loaderMessage,
                     [&said](Skin::MessageKind, const QString &, const QString &text) { said << text; });
    auto image = f.add<SkinElementImage>(QStringLiteral("chosen"));
    f.select({image});
    // Its number follows the last one used in the loaded skin, so this picture is not one of those
    // already there.
    f.host.file = writeFile(QDir(dir.path()), QStringLiteral("large.png"), largestPicture(int(full.size())));

    f.panel->imageRows[SkinProperties::NormalState].change->click();
    // The refusal comes before anything is pushed, so there is no step to undo and the element is
    // still without a picture.
    QCOMPARE(f.stack().count(), 0);
    QVERIFY(image->images.first()->image().isNull());
    QCOMPARE(said.size(), 1);
    QVERIFY2(said.first().contains(QLatin1String("67.1 megapixels")), qPrintable(said.first()));
    QVERIFY(f.panel->imageRows[SkinProperties::NormalState].preview->pixmap().isNull());
    // Saving works because the refused picture never became part of the skin.
    QCOMPARE(f.model->save(dir.filePath(QStringLiteral("saved.wzsk")), false), 0);

    // The first child comes from the loaded skin. Deleting it frees the room of one of the largest
    // pictures, which is what the chosen one needs.
    f.select({f.model->root()->children.first()});
    f.controller->slotDeleteSelectedElements();
    f.select({image});
    // The host still offers the same file, so the only difference from the refused click is the
    // freed room.
    f.panel->imageRows[SkinProperties::NormalState].change->click();
    QCOMPARE(said.size(), 1);
    // The height depends on the number the picture was made with, so this shows that the chosen
    // picture went in and not one from the loaded skin.
    QCOMPARE(image->images.first()->image().height(), 4096 - int(full.size()));
    QCOMPARE(f.model->save(dir.filePath(QStringLiteral("saved.wzsk")), false), 0);
}

// Provides main() with an application object, which widgets need. The generated moc code is
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestSkinPropertyAssets)
#include "tst_skinpropertyassets.moc"
