// The skin colours dialog offscreen: rows, selection, the transform sliders, Apply as one
// undo step, and Cancel, Escape and closing leaving the skin's exposed colours as they were.
#include "skincolorstesting.h"

#include "skin/elements/skinelementrectangle.h"
#include "skineditor/colors/widgets/dlgskincolors.h"
#include "skineditor/colors/widgets/wzskincolorrow.h"
#include "skineditor/colors/widgets/wzskincolorwidget.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

namespace {

// Opaque keys of these colours sort as #ff000000, #ff0000ff, #ffff0000, so in DialogFixture the
// dialog's first row is black, row 1 is blue and the last row is red. The tests find their rows by
// these positions.
const QColor black(0, 0, 0);
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);

// A skin of two rectangles with black borders: one red, one blue.
struct DialogFixture : ColorsFixture
{
    // Both rectangles share the black border, which gives three rows rather than four. Index 0 of
    // rectangles is "a" with the red background, index 1 is "b" with the blue one.
    DialogFixture()
    {
        for (const auto &[id, background] : {std::pair{"a", red}, std::pair{"b", blue}}) {
            auto rectangle = addElement<SkinElementRectangle>(model, QLatin1String(id));
            rectangle->backgroundColor = background;
            rectangle->borderColor = black;
            rectangles.append(rectangle);
        }
    }
    // The dialog as the skin editor window opens it.
    std::unique_ptr<DlgSkinColors> open()
    {
        auto dialog = std::make_unique<DlgSkinColors>(controller, model);
        // The dialog gets a pointer to the model's own list, so exposing, un-exposing and renaming
        // change the skin at once, before Apply. The model must therefore outlive the dialog,
        // which holds in the tests because the fixture is declared first and destroyed last.
        dialog->setExternalizedColors(&model->externalizedColors);
        return dialog;
    }
    QList<QSharedPointer<SkinElementRectangle>> rectangles;
};

// Searches the kinds of a row but not its head swatch. The result is null when the row lacks the
// kind, and the callers use it unchecked, so they must ask for a kind the row is known to hold.
WzSkinColorWidget *kindSwatch(const WzSkinColorRow *row, int kind)
{
    for (WzSkinColorWidget *swatch : row->kindSwatches) {
        if (swatch->skinColor->kind == kind)
            return swatch;
    }
    return nullptr;
}

// Separators are left out, so a position in the returned texts can be lower than the position of
// the same action in menu.actions().
QStringList actionTexts(const QMenu &menu)
{
    QStringList texts;
    for (const QAction *action : menu.actions()) {
        if (!action->isSeparator())
            texts << action->text();
    }
    return texts;
}

} // namespace

// Each test builds its own fixture, so skins and undo stacks are not shared between them; the
// clipboard is the one piece of state that outlives a test. A slot ending in _data fills the table
// for the slot of the same name, which then runs once per row.
class TestDlgSkinColors : public QObject
{
    Q_OBJECT

private slots:
    void rowsInColourOrder();
    void nothingToShowWarns();
    void selection();
    void hueShiftAppliesAsOneUndoStep();
    void slidersCommitOnSelectionChange();
    void endingWithoutApplyRestoresExposures_data();
    void endingWithoutApplyRestoresExposures();
    void transformPreview_data();
    void transformPreview();
    void noShiftKeepsEveryColour();
    void slidersShiftPastels_data();
    void slidersShiftPastels();
    void contextMenu();
};

// Flattens each row to "key kind,kind" and compares the lot, which checks the order of the rows
// and the grouping together. The two black borders give a single kind swatch, so the black row
// reads "#ff000000 Rectangle Element Border" with the label once.
void TestDlgSkinColors::rowsInColourOrder()
{
    DialogFixture f;
    const auto dialog = f.open();
    QVERIFY(!dialog->nothingToShow);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Change Colors"));
    QStringList rows;
    for (const WzSkinColorRow *row : dialog->rows) {
        QStringList kinds;
        for (const WzSkinColorWidget *swatch : row->kindSwatches)
            kinds << DlgSkinColors::colorKindLabel(swatch->skinColor->kind);
        rows << skinColorKey(row->mainSwatch->skinColor->originalColor) + QLatin1Char(' ')
                    + kinds.join(QLatin1Char(','));
        QVERIFY(row->kindLines.size() == row->kindSwatches.size());
        // The lines of a row start hidden. isVisibleTo asks whether a line would show if its
        // parent did; isVisible would be false here for any widget, since the dialog is never
        // shown, and would prove nothing.
        QVERIFY(std::none_of(row->kindLines.cbegin(), row->kindLines.cend(),
                             [](QWidget *w) { return w->isVisibleTo(w->parentWidget()); }));
    }
    QCOMPARE(rows, (QStringList{QStringLiteral("#ff000000 Rectangle Element Border"),
                                QStringLiteral("#ff0000ff Rectangle Element Background"),
                                QStringLiteral("#ffff0000 Rectangle Element Background")}));
    // Kind 0 marks the head of a group and 35 lies just past the lighting colour's 34; neither has
    // a label.
    QCOMPARE(DlgSkinColors::colorKindLabel(0), QString());
    QCOMPARE(DlgSkinColors::colorKindLabel(35), QString());
}

void TestDlgSkinColors::nothingToShowWarns()
{
    ColorsFixture f;
    QString warning;
    // The dialog's constructor shows the warning as a modal box and does not return until it is
    // closed. The timer must be armed beforehand: it fires inside the box's own event loop, keeps
    // the text and accepts the box. Without it the constructor would wait for ever.
    QTimer::singleShot(0, this, [&warning] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            warning = box->text();
            box->accept();
        }
    });
    DlgSkinColors dialog(f.controller, f.model);
    QVERIFY(dialog.nothingToShow);
    QCOMPARE(warning, QStringLiteral("Your current skin has no elements with colorizable properties!"));
}

void TestDlgSkinColors::selection()
{
    DialogFixture f;
    // The text is added before the dialog opens, because the dialog collects the colours when it
    // is constructed.
    addElement<SkinElementText>(f.model, QStringLiteral("t"))->textColor = black;
    const auto dialog = f.open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    WzSkinColorRow *blackRow = dialog->rows.first();
    QCOMPARE(blackRow->kindSwatches.size(), 3); // rectangle border, text border, text colour

    QTest::mouseClick(blackRow->mainSwatch, Qt::LeftButton);
    // A click on the head takes the whole row: the head itself plus its three kinds.
    QCOMPARE(dialog->selectedSwatches.size(), 4);
    blackRow->rowOpenToggled(true);
    // A picture of the dialog is written only when the environment variable names a folder, so an
    // ordinary run leaves no files.
    if (const QString shots = qEnvironmentVariable("RTV_SCREENSHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        dialog->grab().save(shots + QStringLiteral("/skincolors-dialog.png"));
    }
    QVERIFY(dialog->transformGroup->isEnabled());
    WzSkinColorWidget *textColor = kindSwatch(blackRow, TextText);
    // A Control click takes a single kind out. The head stands for the complete row, so it drops
    // out as well: 4 - 1 - 1 leaves the two border swatches.
    QTest::mouseClick(textColor, Qt::LeftButton, Qt::ControlModifier);
    QVERIFY(!textColor->selected);
    QVERIFY(!blackRow->mainSwatch->selected);
    QCOMPARE(dialog->selectedSwatches.size(), 2);

    // A plain press on a member keeps a multiple selection; one elsewhere replaces it.
    QTest::mouseClick(kindSwatch(blackRow, RectangleBorder), Qt::LeftButton);
    QCOMPARE(dialog->selectedSwatches.size(), 2);
    QTest::mouseClick(dialog->rows.last()->mainSwatch, Qt::LeftButton);
    QCOMPARE(dialog->selectedSwatches.size(), 2); // the red row: its head and its one kind
    QVERIFY(!kindSwatch(blackRow, RectangleBorder)->selected);

    // With Control held, a press on the empty area keeps the selection, so a missed Control click
    // does not throw away what was picked so far.
    QTest::mouseClick(dialog->scrollArea->viewport(), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QCOMPARE(dialog->selectedSwatches.size(), 2);
    dialog->deselectColors();
    QVERIFY(dialog->selectedSwatches.isEmpty());
    // The sliders have nothing to act on without a selection, so their group is disabled again.
    QVERIFY(!dialog->transformGroup->isEnabled());
}

// Moving a slider changes the preview alone. Apply has to take the pending shift into the new
// colours first and then write them: red has hue 0, 0 + 120 gives 120, which is pure green. The
// blue background and the black borders were not selected and must come through unchanged.
void TestDlgSkinColors::hueShiftAppliesAsOneUndoStep()
{
    DialogFixture f;
    const auto dialog = f.open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QTest::mouseClick(dialog->rows.last()->mainSwatch, Qt::LeftButton); // the red row
    dialog->hueSlider->setValue(120);
    QCOMPARE(f.rectangles.at(0)->backgroundColor.rgba(), red.rgba()); // nothing written yet
    // The buttons are found by their text, as the dialog is asked for no button member here. The
    // iterator is checked before use because a changed label would leave it at the end.
    const auto buttons = dialog->findChildren<QPushButton *>();
    const auto apply = std::find_if(buttons.cbegin(), buttons.cend(),
                                    [](QPushButton *b) { return b->text() == QStringLiteral("Apply"); });
    QVERIFY(apply != buttons.cend());
    QTest::mouseClick(*apply, Qt::LeftButton);

    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(f.rectangles.at(0)->backgroundColor.rgba(), QColor(0, 255, 0).rgba());
    QCOMPARE(f.rectangles.at(1)->backgroundColor.rgba(), blue.rgba());
    QCOMPARE(f.rectangles.at(0)->borderColor.rgba(), black.rgba());
    QCOMPARE(f.stack.count(), 1);
    QCOMPARE(f.stack.undoText(), QStringLiteral("Colorize Elements"));
    f.stack.undo();
    QCOMPARE(f.rectangles.at(0)->backgroundColor.rgba(), red.rgba());
}

// Follows a shift through its two stages: previewColor while the slider moves, newColor once the
// selection changes. The selection is driven by direct calls, so the dialog need not be shown.
void TestDlgSkinColors::slidersCommitOnSelectionChange()
{
    DialogFixture f;
    const auto dialog = f.open();
    WzSkinColorWidget *redSwatch = dialog->rows.last()->mainSwatch;
    WzSkinColorWidget *blueSwatch = dialog->rows.at(1)->mainSwatch;
    dialog->selectionChanged(redSwatch, false);
    dialog->hueSlider->setValue(90);
    QCOMPARE(redSwatch->skinColor->newColor.rgba(), red.rgba());
    QCOMPARE(redSwatch->previewColor.hue(), 90);
    dialog->selectionChanged(blueSwatch, false);
    QCOMPARE(redSwatch->skinColor->newColor.hue(), 90);
    // The sliders return to 0 after the commit. Left at 90, they would turn the blue swatch as
    // well, and would turn the red one a second time when it is next selected.
    QCOMPARE(dialog->hueSlider->value(), 0);
    dialog->saturationSlider->setValue(-100);
    QCOMPARE(redSwatch->skinColor->newColor.hue(), 90); // the sliders act on the new selection only
    QCOMPARE(blueSwatch->previewColor.hslSaturation(), 0);
}

void TestDlgSkinColors::endingWithoutApplyRestoresExposures_data()
{
    // The column holds a key for the branch taken in the test; a value other than "cancel" or
    // "escape" ends in the close() branch.
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close") << "close";
}

void TestDlgSkinColors::endingWithoutApplyRestoresExposures()
{
    QFETCH(QString, how);
    DialogFixture f;
    // The skin starts with one exposure, so the test covers both directions: "Main" is added and
    // must vanish, "Kept" is removed and must come back.
    auto kept = QSharedPointer<SkinExternalizedColor>::create();
    kept->title = QStringLiteral("Kept");
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->color = blue;
    sub->category = RectangleBackground;
    sub->skinElements = {QStringLiteral("b")};
    kept->subColors.append(sub);
    f.model->externalizedColors = {kept};
    // The snapshot has to be taken before the dialog opens, since the dialog edits the model's
    // live list.
    const QByteArray before = savedSkin(*f.model);

    const auto dialog = f.open();
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    WzSkinColorWidget *redSwatch = kindSwatch(dialog->rows.last(), RectangleBackground);
    WzSkinColorWidget *blueSwatch = kindSwatch(dialog->rows.at(1), RectangleBackground);
    dialog->selectionChanged(redSwatch, false);
    dialog->externalizeColor(redSwatch->skinColor, QStringLiteral("Main"), false);
    dialog->selectionChanged(blueSwatch, false);
    dialog->externalizeColor(blueSwatch->skinColor, QStringLiteral("Kept"), false); // un-exposes it
    dialog->renameExternalizedColor(QStringLiteral("Main"), QStringLiteral("Renamed"));
    // One entry remains at this point: "Kept" lost its only colour and went, and "Main" now
    // carries the new title.
    QCOMPARE(f.model->externalizedColors.size(), 1);
    QCOMPARE(f.model->externalizedColors.first()->title, QStringLiteral("Renamed"));

    if (how == QStringLiteral("cancel")) {
        const auto buttons = dialog->findChildren<QPushButton *>();
        QTest::mouseClick(*std::find_if(buttons.cbegin(), buttons.cend(),
                                        [](QPushButton *b) { return b->text() == QStringLiteral("Cancel"); }),
                          Qt::LeftButton);
    } else if (how == QStringLiteral("escape")) {
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
    } else {
        QVERIFY(dialog->close());
    }
    QCOMPARE(dialog->result(), int(QDialog::Rejected));
    QVERIFY(!dialog->isVisible());
    // Comparing the saved bytes covers titles, element lists and order in one go. The undo stack
    // stays empty because edits of exposures push no step by themselves.
    QCOMPARE(savedSkin(*f.model), before);
    QCOMPARE(f.stack.count(), 0);
}

void TestDlgSkinColors::transformPreview_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("lightness");
    QTest::addColumn<QColor>("expected");
    const QColor magenta = QColor::fromHsv(300, 255, 255);
    const QColor orange = QColor::fromHsv(10, 255, 255);
    // Hues wrap round the circle: 300 + 180 = 480 becomes 120, and in the next row 10 - 180 = -170
    // becomes 190. The expected lightness is taken from the source colour, as a hue shift must not
    // touch it.
    QTest::newRow("hue +180 from 300") << magenta << 180 << 0 << 0
                                       << QColor::fromHslF(120.0f / 360, 1, magenta.lightnessF());
    QTest::newRow("hue -180 from 10") << orange << -180 << 0 << 0
                                      << QColor::fromHslF(190.0f / 360, 1, orange.lightnessF());
    // The lightness in HSL is the mean of the largest and smallest channel, (200 + 40) / 2 = 120,
    // so the grey is 120 in all channels. Alpha 77 passes through unchanged.
    QTest::newRow("no saturation keeps the lightness")
        << QColor(200, 40, 40, 77) << 0 << -100 << 0 << QColor(120, 120, 120, 77);
    QTest::newRow("full lightness is white") << QColor(10, 200, 30) << 0 << 0 << 100 << QColor(255, 255, 255);
    QTest::newRow("no lightness is black") << QColor(10, 200, 30, 9) << 0 << 0 << -100 << QColor(0, 0, 0, 9);
}

void TestDlgSkinColors::transformPreview()
{
    QFETCH(QColor, color);
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, lightness);
    QFETCH(QColor, expected);
    // The comparison is by rgba() because QColor's own equality also compares the colour model,
    // and an HSL colour never equals an RGB one there.
    QCOMPARE(WzSkinColorWidget::transformedColor(color, hue, saturation, lightness).rgba(), expected.rgba());
}

// A shift of zero must return the same 8-bit channels, with no rounding from a trip through HSL.
// Steps of 15 reach both ends, 0 and 255 = 17 * 15, giving 18 values per channel and 5832 colours.
// The alpha varies along, for example (240 + 30) % 256 = 14.
void TestDlgSkinColors::noShiftKeepsEveryColour()
{
    constexpr int step = 15;
    for (int r = 0; r < 256; r += step) {
        for (int g = 0; g < 256; g += step) {
            for (int b = 0; b < 256; b += step) {
                const QColor color(r, g, b, (r + g) % 256);
                QCOMPARE(WzSkinColorWidget::transformedColor(color, 0, 0, 0).rgba(), color.rgba());
            }
        }
    }
}

void TestDlgSkinColors::slidersShiftPastels_data()
{
    QTest::addColumn<int>("hue");
    QTest::addColumn<int>("saturation");
    QTest::addColumn<int>("lightness");
    QTest::addColumn<QColor>("expected");
    // #ffc8c8 is red at full HSL saturation and high lightness.
    QTest::newRow("half a turn keeps saturation and lightness") << 180 << 0 << 0 << QColor(0xc8, 0xff, 0xff);
    // The mean of 255 and 200 is 227.5, which rounds to 228 = 0xe4. The next row halves that
    // lightness at full saturation, so the smallest channel falls to 0 and the largest is again
    // about 227.5, hence 0xe4 once more.
    QTest::newRow("no saturation is the grey of the same lightness") << 0 << -100 << 0 << QColor(0xe4, 0xe4, 0xe4);
    QTest::newRow("half the lightness is a full red") << 0 << 0 << -50 << QColor(0xe4, 0x00, 0x00);
}

// The pastel row of the dialog, shifted by its sliders as a user drags them, then applied.
void TestDlgSkinColors::slidersShiftPastels()
{
    QFETCH(int, hue);
    QFETCH(int, saturation);
    QFETCH(int, lightness);
    QFETCH(QColor, expected);
    const QColor pastel(0xff, 0xc8, 0xc8);
    ColorsFixture f;
    auto rectangle = addElement<SkinElementRectangle>(f.model, QStringLiteral("pastel"));
    rectangle->backgroundColor = pastel;
    // Background and border share the colour so that the dialog has a single row and one click on
    // its head selects everything.
    rectangle->borderColor = pastel;
    DlgSkinColors dialog(f.controller, f.model);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.rows.size(), 1);
    WzSkinColorWidget *swatch = dialog.rows.first()->mainSwatch;
    QTest::mouseClick(swatch, Qt::LeftButton);
    // A slider moved and brought back shows the colour as it was.
    for (QSlider *slider : {dialog.hueSlider, dialog.saturationSlider, dialog.lightnessSlider}) {
        // The preview has to be worked out from the colour before the shift. If it built on the
        // last preview, rounding or a lost hue, as at full lightness, would remain after the
        // slider is back at 0.
        slider->setValue(slider->maximum() / 2);
        slider->setValue(0);
        QCOMPARE(swatch->previewColor.rgba(), pastel.rgba());
    }
    dialog.hueSlider->setValue(hue);
    dialog.saturationSlider->setValue(saturation);
    dialog.lightnessSlider->setValue(lightness);
    const auto buttons = dialog.findChildren<QPushButton *>();
    QTest::mouseClick(*std::find_if(buttons.cbegin(), buttons.cend(),
                                    [](QPushButton *b) { return b->text() == QStringLiteral("Apply"); }),
                      Qt::LeftButton);
    QCOMPARE(rectangle->backgroundColor.name(), expected.name());
}

void TestDlgSkinColors::contextMenu()
{
    DialogFixture f;
    const auto dialog = f.open();
    WzSkinColorWidget *redSwatch = kindSwatch(dialog->rows.last(), RectangleBackground);
    // With text that is no colour on the clipboard, the menu offers no Paste.
    QApplication::clipboard()->setText(QStringLiteral("no colour"));
    {
        QMenu menu;
        redSwatch->fillContextMenu(menu);
        QCOMPARE(actionTexts(menu), (QStringList{QStringLiteral("Copy Color"), QStringLiteral("Expose Color As")}));
        // The submenu would list titles to expose under; with no exposure in the skin it holds
        // just the entry for a new one.
        QCOMPARE(actionTexts(*menu.actions().last()->menu()), QStringList{QStringLiteral("New...")});
    }
    QApplication::clipboard()->setText(QStringLiteral("#00ff00"));
    dialog->selectionChanged(redSwatch, false);
    dialog->externalizeColor(redSwatch->skinColor, QStringLiteral("Main"), false);
    QMenu menu;
    // For an exposed colour the submenu gives way to the two entries that undo or rename the
    // exposure, so a fresh menu is filled after the change.
    redSwatch->fillContextMenu(menu);
    QCOMPARE(actionTexts(menu),
             (QStringList{QStringLiteral("Copy Color"), QStringLiteral("Paste Color"),
                          QStringLiteral("Do not expose color"), QStringLiteral("Rename exposed color")}));
    // These are positions among all actions, separators included: copy is 0, paste 1, a separator
    // 2 and "Do not expose color" 3, although that text is third in the list above.
    menu.actions().at(1)->trigger(); // paste: the selection takes the colour
    QCOMPARE(redSwatch->skinColor->newColor.rgba(), QColor(0, 255, 0).rgba());
    menu.actions().at(0)->trigger();
    // Copy takes the new colour, not the original red, and writes it with alpha first, so the
    // pasted "#00ff00" comes back as "#ff00ff00".
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("#ff00ff00"));
    menu.actions().at(3)->trigger(); // "Do not expose color"
    QVERIFY(f.model->externalizedColors.isEmpty());
}

// The macro supplies main() with the application object the widgets need. The moc include after it
// is required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestDlgSkinColors)
#include "tst_dlgskincolors.moc"
