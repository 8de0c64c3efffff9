// The panel's commands on files: choosing, picking and removing pictures, converting to
// buttons, saving and watching a code element's file (read only when chosen here, in the
// skin's folder, or allowed by the user), and the Lottie thumbnail with pictures of the
// panel for a button and a Lottie element.

#include "base/wzlimitedprocess.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/media/lottiebounds.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "support/buildhelpers.h"
#include "support/filesizelimit.h"
#include "support/hostilepictures.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzfilelabeledit.h"

#include "skinpanelfixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The renderer may take up to its own time limit on a busy machine.
constexpr int RendererWaitMs = (SkinLottiePreview::WallSeconds + 30) * 1000;

// Saves one solid colour as a picture; the suffix of the name picks the file format. A failed save
// gives an empty string and no failed check here, so the calling test fails later, where it
// expects the picture.
QString writePng(const QDir &dir, const QString &name, QColor color, QSize size = QSize(8, 6))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString path = dir.filePath(name);
    return image.save(path) ? path : QString();
}

// Replaces whatever the file held. True only when every byte was taken: a short write counts as
// failure. The QFile closes on return, which flushes its buffer, so a reader that comes after the
// call finds the whole text.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// One pixel is enough. The limits leave room for soft edges and rounding by the renderer: (255, 0,
// 0) passes, (255, 128, 0) fails for its green, and a blue square (0, 0, 255) fails for its red.
// Blue itself is not looked at, and pixels with an alpha of 200 or less are passed over.
bool hasRedPixels(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor c = argb.pixelColor(x, y);
            if (c.alpha() > 200 && c.red() > 200 && c.green() < 60)
                return true;
        }
    }
    return false;
}

// The picture lands beside the test program and replaces the one of an earlier run. Nothing
// compares it with another; it is there to be looked at. A failed QVERIFY in a helper leaves only
// the helper, so the calling test is marked failed but runs on.
void saveScreenshot(QWidget &widget, const QString &name)
{
    const QDir folder(QCoreApplication::applicationDirPath());
    QVERIFY(widget.grab().save(folder.filePath(name)));
}

} // namespace

// Each test builds a PanelFixture of its own, so selection, undo stack and dialog answers start
// fresh. The fixture's host takes the place of the dialogs: a test sets the reply (file, answer,
// editedText) before the click, since the click asks at once, and afterwards reads what was asked,
// said or raised. The count of the undo stack tells whether something was committed.
class TestSkinPropertyFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initPanelTests();
        useBuildHelpers();
    }
    // Runs before every test and every data row, so that nothing one of them left in the settings
    // reaches the next.
    void init() { QSettings().clear(); }

    void changeImageAsksByKind_data();
    void changeImageAsksByKind();
    void changeImageCommitsTheFile();
    void cancelledDialogKeepsLastFolder();
    void removeClearsOnlyThatState();
    void pickedGraphicServesMissingStates();
    void convertToButton();
    void saveCode_data();
    void saveCode();
    void codeFileInSkinFolderIsWatched();
    void codeFileElsewhereNeedsConsent_data();
    void codeFileElsewhereNeedsConsent();
    void valueEditors();
    void lottieThumbnailAndPanelPictures();
    void lottieSectionKeepsThePanelWidth();
    void lottieBeyondBoundsIsNotPreviewed_data();
    void lottieBeyondBoundsIsNotPreviewed();
    void blankAnimationSaysWhyItIsNotPreviewed();
    void lottieFrameAfterTheSelectionMovedOn();
    void lottieShowsNoPictureOfThisComputer();
};

// The host records a file dialog as its title, a bar and the filter, so each row checks both texts
// in one comparison.
void TestSkinPropertyFiles::changeImageAsksByKind_data()
{
    QTest::addColumn<bool>("svg");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("images") << false << "Change Image|Images (*.png *.jpg *.jpeg *.gif *.webp *.tif *.tiff)";
    QTest::newRow("svg") << true << "Change SVG Image|SVG Files (*.svg *.svgz)";
}

// No file is set on the host, which is the same as cancelling the dialog. The test is therefore
// about the question alone, and the undo stack has to stay empty.
void TestSkinPropertyFiles::changeImageAsksByKind()
{
    QFETCH(bool, svg);
    QFETCH(QString, dialog);
    PanelFixture f;
    if (svg)
        f.select({f.add<SkinElementSvg>(QStringLiteral("s"))});
    else
        f.select({f.add<SkinElementImage>(QStringLiteral("a")), f.add<SkinElementImage>(QStringLiteral("b"))});
    // Two images are selected in the first row, yet the list of questions may hold one entry only:
    // the panel asks once for the selection, not once for each element.
    f.panel->imageRows[SkinProperties::NormalState].change->click();
    QCOMPARE(f.host.asked, QStringList{dialog});
    // The editor window comes back to the front even though no file was chosen.
    QCOMPARE(f.host.raised, 1);
    QCOMPARE(f.stack().count(), 0);
}

// A button is an image element too, so a mixed selection shares the row of the normal state. One
// chosen file reaches both elements in a single undo step.
void TestSkinPropertyFiles::changeImageCommitsTheFile()
{
    QTemporaryDir dir;
    PanelFixture f;
    auto a = f.add<SkinElementImage>(QStringLiteral("a"));
    auto b = f.add<SkinElementButton>(QStringLiteral("b"));
    f.select({a, b});
    // The file has to be set before the click, because the dialog is answered while the click is
    // handled. The unusual size of 12 by 5 lets the checks below recognise this picture in the
    // elements.
    f.host.file = writePng(QDir(dir.path()), QStringLiteral("blue.png"), Qt::blue, QSize(12, 5));
    f.panel->imageRows[SkinProperties::NormalState].change->click();
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->id(), int(SkinPropertyIds::PropImageNormal));
    // The casts bring both pointers to the common base class, where the first entry of images
    // belongs to the normal state. Checking size and name shows that the pixels were loaded and
    // the path was kept.
    for (const auto &element : {a.staticCast<SkinElementImage>(), b.staticCast<SkinElementImage>()}) {
        QCOMPARE(element->images.first()->image().size(), QSize(12, 5));
        QCOMPARE(element->images.first()->name(), f.host.file);
    }
    // Only the folder is remembered, without the file name.
    QCOMPARE(f.panel->lastPath, dir.path());
    QVERIFY(!f.panel->imageRows[SkinProperties::NormalState].preview->pixmap().isNull());
}

// The host has no file to give, so the dialog counts as cancelled. It still has to open in the
// remembered folder, and cancelling may neither replace that folder nor leave an undo step.
void TestSkinPropertyFiles::cancelledDialogKeepsLastFolder()
{
    PanelFixture f;
    // The folder need not exist: the test compares the text and nothing opens it.
    f.panel->lastPath = QStringLiteral("/somewhere/else");
    f.select({f.add<SkinElementLottie>(QStringLiteral("l"))});
    f.panel->lottieChangeButton->click();
    QCOMPARE(f.host.asked, QStringList{QStringLiteral("Change Lottie Animation|JSON Files (*.json)")});
    QCOMPARE(f.host.lastFolder, QStringLiteral("/somewhere/else"));
    QCOMPARE(f.panel->lastPath, QStringLiteral("/somewhere/else"));
    QCOMPARE(f.stack().count(), 0);
}

// Gives three states a picture, removes the middle one and checks its neighbours, so a removal
// that hit the wrong index or all states would show. Undo has to bring the picture itself back.
void TestSkinPropertyFiles::removeClearsOnlyThatState()
{
    PanelFixture f;
    auto button = f.add<SkinElementButton>(QStringLiteral("b"));
    // The index runs in the order of the states: 0 is normal, 1 is over. The red part becomes 0,
    // 80 and 160, so no two states hold the same picture.
    for (int state = 0; state < 3; ++state) {
        QImage image(4, 4, QImage::Format_ARGB32);
        image.fill(QColor(80 * state, 10, 10));
        button->images.at(state)->setImage(image);
    }
    f.select({button});
    f.panel->imageRows[SkinProperties::OverState].remove->click();
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(button->images.at(1)->image().isNull());
    QVERIFY(!button->images.at(0)->image().isNull());
    QVERIFY(!button->images.at(2)->image().isNull());
    f.stack().undo();
    QVERIFY(!button->images.at(1)->image().isNull());
}

// Picking takes two steps. The button only asks the toolbox for a kind of graphic, and the answer
// arrives later through compToolboxGraphicPicked, which does not name a state. The panel must
// remember which row asked, so the file has to land in the over state.
void TestSkinPropertyFiles::pickedGraphicServesMissingStates()
{
    QTemporaryDir dir;
    PanelFixture f;
    auto button = f.add<SkinElementButton>(QStringLiteral("b"));
    f.select({button});
    f.panel->imageRows[SkinProperties::OverState].pick->click();
    QCOMPARE(f.host.picks, QList<int>{0});
    const QString normal = writePng(QDir(dir.path()), QStringLiteral("icon.png"), Qt::green);
    f.panel->compToolboxGraphicPicked({normal});
    QCOMPARE(button->images.at(1)->name(), normal);
    QVERIFY(!button->images.at(1)->image().isNull());
    // The normal state was empty and stays so: the picked file goes to the row that asked and is
    // not copied to the others.
    QVERIFY(button->images.at(0)->image().isNull());

    // The Lottie section's pick asks for an animation.
    f.select({f.add<SkinElementLottie>(QStringLiteral("l"))});
    f.panel->lottiePickButton->click();
    QCOMPARE(f.host.picks.last(), 2);
}

// An object cannot change its class, so converting puts a new button into the tree in place of the
// image. That is why the result is looked up under the root and not through the pointer the test
// holds.
void TestSkinPropertyFiles::convertToButton()
{
    PanelFixture f;
    auto image = f.add<SkinElementImage>(QStringLiteral("img"));
    // Without a selection the command has nothing to convert and must not leave an empty undo
    // step.
    f.select({});
    f.panel->convertImageButton->click();
    QCOMPARE(f.stack().count(), 0);
    f.select({image});
    f.panel->convertImageButton->click();
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(f.model->root()->children.first().dynamicCast<SkinElementButton>());
}

void TestSkinPropertyFiles::saveCode_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("fileLimit"); // the bytes the disk takes of a file; 0 for all
    QTest::addColumn<int>("reason");    // the system's error, 0 when saved
    QTest::newRow("saved") << "code.js" << 0 << 0;
    // Nothing creates the folder "missing", so opening the file already fails.
    QTest::newRow("folder missing") << "missing/code.js" << 0 << ENOENT;
    // Here opening works and writing breaks off: the code is 15 bytes long and the disk takes 4.
    // This is the row in which a part of the file could stay behind.
    QTest::newRow("disk full") << "code.js" << 4 << EFBIG;
}

// One body serves both outcomes; a reason other than 0 selects the checks for a failed save. The
// element's text is 15 plain ASCII characters, so the saved bytes can be compared directly.
void TestSkinPropertyFiles::saveCode()
{
    QFETCH(QString, file);
    QFETCH(int, fileLimit);
    QFETCH(int, reason);
    QTemporaryDir dir;
    PanelFixture f;
    auto code = f.add<SkinElementCode>(QStringLiteral("c"));
    code->code = QStringLiteral("player.on('x');");
    f.select({code});
    f.host.file = QDir(dir.path()).filePath(file);
    {
        // The block keeps the limit to the save alone, and the checks below work on files outside
        // it. For a fileLimit of 0 the optional stays empty and no limit is set at all.
        std::optional<FileSizeLimit> limit;
        if (fileLimit > 0)
            QVERIFY(limit.emplace(fileLimit).active());
        f.panel->codeSaveButton->click();
    }
    // A failed save changes nothing: the element keeps its own code, the box stays unticked, no
    // undo step appears and no partly written file is left. The expected message is built with
    // strerror, because the wording of the system's errors depends on the machine.
    if (reason != 0) {
        QCOMPARE(
            f.host.messages,
            QStringList{
                QStringLiteral("Problem saving code file (%1)!").arg(QString::fromLocal8Bit(std::strerror(reason)))});
        QVERIFY(!QFileInfo::exists(f.host.file));
        QVERIFY(!f.panel->codeFromFileCheck->isChecked());
        QVERIFY(!code->codeFromFile);
        QCOMPARE(f.stack().count(), 0);
        return;
    }
    QCOMPARE(f.host.messages, QStringList{QStringLiteral("Code file successfully saved.")});
    QFile saved(f.host.file);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("player.on('x');"));
    QVERIFY(code->codeFromFile);
    // Canonical paths compare the files and not their spelling, so a temporary folder reached
    // through a symbolic link does not fail the test.
    QCOMPARE(QFileInfo(code->codeFile).canonicalFilePath(), QFileInfo(f.host.file).canonicalFilePath());
    // Saving also switches the element over to the file, and both count as one step to undo.
    QCOMPARE(f.stack().count(), 1);
    QCOMPARE(f.stack().command(0)->text(), QStringLiteral("Make Code External"));
    QVERIFY(f.panel->codeEdit->isReadOnly());
    // The user named this path in the save dialog, so the panel may go on to read it without
    // asking.
    QVERIFY(f.host.questions.isEmpty());
}

// Follows a code file from the first read to a later change on disk. The element gets its path
// while it still uses its own text, so that the click on the box is what starts the reading.
void TestSkinPropertyFiles::codeFileInSkinFolderIsWatched()
{
    QTemporaryDir dir;
    PanelFixture f;
    // The skin is saved first because it needs a file of its own before any folder can count as
    // the skin's. A result of 0 means the save worked.
    QCOMPARE(f.model->save(QDir(dir.path()).filePath(QStringLiteral("my.wzsk")), true), 0);
    const QString file = QDir(dir.path()).filePath(QStringLiteral("code.js"));
    QVERIFY(writeText(file, "first();"));
    auto code = f.add<SkinElementCode>(QStringLiteral("c"));
    code->codeFile = file;
    f.select({code});
    f.panel->codeFromFileCheck->click();
    QCOMPARE(code->code, QStringLiteral("first();"));
    QCOMPARE(f.stack().count(), 1);
    QVERIFY(f.host.questions.isEmpty());

    // A change of the file reaches the element without a question.
    QVERIFY(writeText(file, "second();"));
    // News of a changed file comes through the event loop, so the check is repeated until it holds
    // or time runs out. A plain comparison here would still find the first text.
    QTRY_COMPARE(code->code, QStringLiteral("second();"));
    QCOMPARE(f.panel->codeEdit->toPlainText(), QStringLiteral("second();"));
    QVERIFY(f.host.questions.isEmpty());
}

void TestSkinPropertyFiles::codeFileElsewhereNeedsConsent_data()
{
    QTest::addColumn<bool>("allow");
    QTest::newRow("refused") << false;
    QTest::newRow("allowed") << true;
}

// Both rows take the same path up to the question; only the answer differs. Refusing has to leave
// the element's own text as it was, allowing replaces it with the text of the file.
void TestSkinPropertyFiles::codeFileElsewhereNeedsConsent()
{
    QFETCH(bool, allow);
    // Two separate folders, so that the code file surely lies outside the one the skin is saved
    // in.
    QTemporaryDir skinDir;
    QTemporaryDir elsewhere;
    PanelFixture f;
    QCOMPARE(f.model->save(QDir(skinDir.path()).filePath(QStringLiteral("received.wzsk")), true), 0);
    const QString file = QDir(elsewhere.path()).filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeText(file, "private"));
    // A received skin names a local file: nothing is read until the user agrees.
    auto code = f.add<SkinElementCode>(QStringLiteral("c"));
    code->codeFile = file;
    code->code = QStringLiteral("kept");
    // Set before the click, because the question is asked and answered while the click is handled.
    f.host.answer = allow;
    f.select({code});
    // Selecting the element must not ask yet: the question belongs to the moment the user ticks
    // the box.
    QVERIFY(f.host.questions.isEmpty());
    f.panel->codeFromFileCheck->click();
    QCOMPARE(f.host.questions.size(), 1);
    QVERIFY(f.host.questions.first().contains(QStringLiteral("secret.txt")));
    QCOMPARE(code->code, allow ? QStringLiteral("private") : QStringLiteral("kept"));
    // Asked once per file and session.
    f.panel->slotCodeFileChanged(file);
    QCOMPARE(f.host.questions.size(), 1);
}

void TestSkinPropertyFiles::valueEditors()
{
    PanelFixture f;
    auto code = f.add<SkinElementCode>(QStringLiteral("c"));
    code->code = QStringLiteral("a();");
    f.select({code});
    // The text the host hands back as if it had been typed in the dialog.
    f.host.editedText = QStringLiteral("b();");
    f.panel->codeEditorButton->click();
    QCOMPARE(code->code, QStringLiteral("b();"));

    // While the code comes from its file the editor only shows it.
    code->codeFromFile = true;
    // The flag was set on the element directly, behind the panel's back. This signal makes the
    // panel read it before the next click.
    f.model->emitChanged();
    f.host.asked.clear();
    f.host.editedText = QStringLiteral("c();");
    f.panel->codeEditorButton->click();
    // The host notes that the dialog was opened read-only. The offered "c();" has to be dropped,
    // so the element keeps "b();".
    QCOMPARE(f.host.asked, QStringList{QStringLiteral("Value|read-only")});
    QCOMPARE(code->code, QStringLiteral("b();"));

    // The CSS editors commit as if typed.
    f.select({f.add<SkinElementImage>(QStringLiteral("i"))});
    const auto buttons = f.panel->valueEditorButtons.keys();
    QPushButton *classes = nullptr;
    // The map leads from each editor button to its field's widget, and the field knows the
    // property. Searching by property keeps the test independent of the order of the buttons.
    for (QPushButton *button : buttons) {
        if (f.panel->field(f.panel->valueEditorButtons.value(button))->id == SkinPropertyIds::PropCssClasses)
            classes = button;
    }
    QVERIFY(classes);
    f.host.editedText = QStringLiteral("big round");
    // The code edit above has already left a step on this stack, so only the difference counts.
    const int steps = f.stack().count();
    classes->click();
    QCOMPARE(f.model->selection.first()->cssClasses, QStringLiteral("big round"));
    QCOMPARE(f.stack().count(), steps + 1);
}

// Takes the two pictures of the panel and checks a real drawing on the way: a red square has to
// come out of the renderer red.
void TestSkinPropertyFiles::lottieThumbnailAndPanelPictures()
{
    PanelFixture f;
    f.window.resize(420, 900);
    auto button = f.add<SkinElementButton>(QStringLiteral("play_button"));
    QImage picture(32, 32, QImage::Format_ARGB32);
    picture.fill(QColor(40, 120, 200));
    button->images.at(0)->setImage(picture);
    f.select({button});
    f.panel->resize(400, 1400);
    f.panel->show();
    f.panel->slotToggleAllOpen(true);
    saveScreenshot(*f.panel, QStringLiteral("skinpanel_button.png"));

    auto lottie = f.add<SkinElementLottie>(QStringLiteral("spinner"));
    lottie->lottieData = redSquareLottie;
    lottie->lottieSourceFile = QStringLiteral("/animations/spinner.json");
    f.select({lottie});
    // The animation is drawn in a process of its own, so the thumbnail arrives some time after the
    // selection. If it never does, the warning's tool tip is printed, which tells why.
    QTRY_VERIFY2_WITH_TIMEOUT(!f.panel->lottieThumbnail->pixmap().isNull(),
                              qPrintable(f.panel->lottieWarning->toolTip()), RendererWaitMs);
    QVERIFY(hasRedPixels(f.panel->lottieThumbnail->pixmap().toImage()));
    QCOMPARE(f.panel->lottieRefreshButton->toolTip(), QStringLiteral("Refresh from '/animations/spinner.json'"));
    QVERIFY(f.panel->lottieWarning->isHidden());
    // Drawing a thumbnail is no edit and must not leave an undo step.
    QCOMPARE(f.stack().count(), 0);
    f.panel->slotToggleAllOpen(true);
    saveScreenshot(*f.panel, QStringLiteral("skinpanel_lottie.png"));
}

// The Lottie section asks no more width than the sections of a button: the panel keeps to its
// frame, with the ID field, the hover settings and the Actions table whole.
void TestSkinPropertyFiles::lottieSectionKeepsThePanelWidth()
{
    PanelFixture f;
    f.window.resize(420, 900);
    f.panel->show();
    // Gives the least width the panel needs with this element selected and all sections open.
    // Showing and opening sections only queues new layouts, so the events have to run before
    // measuring; otherwise the hint could still belong to the selection before.
    const auto neededWidth = [&f](const SkinElementSPtr &element) {
        f.select({element});
        f.panel->slotToggleAllOpen(true);
        QCoreApplication::processEvents();
        return f.panel->minimumSizeHint().width();
    };
    const int button = neededWidth(f.add<SkinElementButton>(QStringLiteral("play_button")));
    auto lottie = f.add<SkinElementLottie>(QStringLiteral("spinner"));
    lottie->lottieData = redSquareLottie;
    const int animation = neededWidth(lottie);
    QVERIFY2(animation <= button, qPrintable(QStringLiteral("%1 px against %2 px").arg(animation).arg(button)));
}

// The limits are taken from the constants of the bounds check, so the rows follow when a bound
// changes. Each reason is a piece of the text that the warning has to contain.
void TestSkinPropertyFiles::lottieBeyondBoundsIsNotPreviewed_data()
{
    QTest::addColumn<QByteArray>("animation");
    QTest::addColumn<QString>("reason");

    // A few hundred bytes that once crashed Qt Lottie's renderer, and with it the editor.
    QTest::newRow("a billion copies") << lottieOfCopies(1000000000) << "draws more than";
    QTest::newRow("layers") << lottieOfLayers(MaxLottieLayers + 1, 1) << "layers";
    QTest::newRow("shapes") << lottieOfLayers(1, 1, MaxLottieShapes) << "shapes.";
    QTest::newRow("keyframes") << lottieOfLayers(1, MaxLottieKeyframes + 1) << "keyframes";
    QByteArray padded = redSquareLottie;
    // White space between JSON tokens has no meaning, so the padded animation is still the same
    // one. Only its length breaks a bound: MaxLottieBytes spaces plus the text itself.
    padded.insert(1, QByteArray(MaxLottieBytes, ' '));
    QTest::newRow("bytes") << padded << "larger than";
}

// Selecting an animation beyond what Qt Lottie may be given shows why it is not previewed; the
// renderer never sees it.
void TestSkinPropertyFiles::lottieBeyondBoundsIsNotPreviewed()
{
    QFETCH(QByteArray, animation);
    QFETCH(QString, reason);
    PanelFixture f;
    f.window.resize(420, 900);
    auto received = f.add<SkinElementLottie>(QStringLiteral("received"));
    received->lottieData = animation;
    f.select({received});
    // Checked without waiting: the bounds are tested during the selection, so the warning has to
    // be there before the event loop runs again.
    QVERIFY(!f.panel->lottieWarning->isHidden());
    QVERIFY2(f.panel->lottieWarning->toolTip().contains(reason), qPrintable(f.panel->lottieWarning->toolTip()));
    QVERIFY(f.panel->lottieThumbnail->pixmap().isNull());
    f.panel->resize(400, 1400);
    f.panel->show();
    f.panel->slotToggleAllOpen(true);
    saveScreenshot(*f.panel, QStringLiteral("skinpanel_lottie_refused.png"));

    // An ordinary animation right after the refused one: the warning has to go and a thumbnail has
    // to come, so a refusal leaves nothing behind in the panel.
    auto own = f.add<SkinElementLottie>(QStringLiteral("own"));
    own->lottieData = redSquareLottie;
    f.select({own});
    QVERIFY(f.panel->lottieWarning->isHidden());
    QTRY_VERIFY2_WITH_TIMEOUT(!f.panel->lottieThumbnail->pixmap().isNull(),
                              qPrintable(f.panel->lottieWarning->toolTip()), RendererWaitMs);
}

// An animation whose first frame shows nothing is not previewed, and the panel says so.
void TestSkinPropertyFiles::blankAnimationSaysWhyItIsNotPreviewed()
{
    PanelFixture f;
    auto blank = f.add<SkinElementLottie>(QStringLiteral("blank"));
    // A complete animation of 30 frames at 30 a second, 64 by 64, whose list of layers is empty.
    // It breaks no bound and so gets as far as the renderer.
    blank->lottieData = R"({"v":"5.5.2","fr":30,"ip":0,"op":30,"w":64,"h":64,"layers":[]})";
    f.select({blank});
    // Unlike a broken bound, an empty picture is known only after drawing, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(!f.panel->lottieWarning->isHidden(), RendererWaitMs);
    QVERIFY2(f.panel->lottieWarning->toolTip().contains(QStringLiteral("shows nothing")),
             qPrintable(f.panel->lottieWarning->toolTip()));
    QVERIFY(f.panel->lottieThumbnail->pixmap().isNull());
}

// The frame of an animation drawn while the selection moves on to one without an animation never
// reaches the thumbnail.
void TestSkinPropertyFiles::lottieFrameAfterTheSelectionMovedOn()
{
    PanelFixture f;
    auto drawn = f.add<SkinElementLottie>(QStringLiteral("drawn"));
    drawn->lottieData = redSquareLottie;
    auto empty = f.add<SkinElementLottie>(QStringLiteral("empty"));
    auto *preview = f.panel->findChild<SkinLottiePreview *>();
    QVERIFY(preview);
    // The spy has to listen before the first selection, or a frame drawn early would go uncounted.
    QSignalSpy rendered(preview, &SkinLottiePreview::rendered);
    // No event is handled between the two selections, so the first renderer cannot have delivered
    // its frame before the selection moves on.
    f.select({drawn});
    f.select({empty});
    // Its renderer has ended, or been ended.
    QTRY_VERIFY_WITH_TIMEOUT(std::ranges::all_of(preview->findChildren<WzLimitedProcess *>(),
                                                 [](const WzLimitedProcess *renderer) {
                                                     return renderer->outcome() != WzLimitedProcess::Outcome::Running;
                                                 }),
                             RendererWaitMs);
    // Zero frames proves something only now that no renderer is running. The wait above also
    // accepts an empty list of processes, so a renderer already deleted counts as ended.
    QCOMPARE(rendered.size(), 0);
    QVERIFY(f.panel->lottieThumbnail->pixmap().isNull());
}

// An image asset of a received animation that names a picture on this computer is not drawn: its
// thumbnail shows the rest of the animation, never the picture.
void TestSkinPropertyFiles::lottieShowsNoPictureOfThisComputer()
{
    QTemporaryDir dir;
    // As large as the animation's frame and fully red: if it were drawn, it would cover the blue
    // square and be found at once.
    const QString picture = writePng(QDir(dir.path()), QStringLiteral("red.png"), Qt::red, QSize(64, 64));
    // From wherever the animation is read, up to the root and down to the picture.
    const QString folder = QStringLiteral("../").repeated(40) + QFileInfo(picture).absolutePath().mid(1) + u'/';
    QByteArray animation = redSquareLottie;
    // The square blue, and the picture over the whole frame.
    animation.replace(R"("k":[1,0,0,1])", R"("k":[0,0,1,1])");
    // The asset names the folder in "u" and the file in "p", and a layer of type 2, an image,
    // refers to it. For "/tmp/x/red.png" the folder becomes forty times "../" and then "tmp/x/";
    // steps above the root stay at the root. The new layer comes first in the list, which puts it
    // on top of the square.
    animation.replace(R"("layers":[)",
                      R"("assets":[{"id":"picture","w":64,"h":64,"e":0,"u":")" + folder.toUtf8()
                          + R"(","p":"red.png"}],"layers":[{"ty":2,"refId":"picture","ind":2,"ip":0,"op":30,"st":0,)"
                            R"("ks":{"o":{"a":0,"k":100},"p":{"a":0,"k":[0,0,0]},"a":{"a":0,"k":[0,0,0]},)"
                            R"("s":{"a":0,"k":[100,100,100]},"r":{"a":0,"k":0}}},)");
    PanelFixture f;
    auto received = f.add<SkinElementLottie>(QStringLiteral("received"));
    received->lottieData = animation;
    f.select({received});
    QTRY_VERIFY2_WITH_TIMEOUT(!f.panel->lottieThumbnail->pixmap().isNull(),
                              qPrintable(f.panel->lottieWarning->toolTip()), RendererWaitMs);
    // This has meaning only because a thumbnail has arrived: an empty picture has no red pixels
    // either.
    QVERIFY(!hasRedPixels(f.panel->lottieThumbnail->pixmap().toImage()));
}

// Creates the QApplication that widgets need and runs the private slots. The class is declared in
// this source file, so the generated moc code has to be included after it.
QTEST_MAIN(TestSkinPropertyFiles)
#include "tst_skinpropertyfiles.moc"
