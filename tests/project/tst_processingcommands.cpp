/*
 * Drives the image-processing slots of the project controller and checks what they do to the
 * document, the undo stack and, for global guides, the settings. An edit is a function stored in a
 * table row; the test gives it a freshly set up controller and hands both to checkUndoRedo(),
 * which also returns the number of undo steps. One table is about restoring the document, the
 * other about which neighbouring edits merge into one step. The orientation test uses the same
 * helper but compares the turned crop and the image sizes inside the edit.
 */
#include "support/commandtestsupport.h"

#include <QSettings>
#include <QSignalSpy>

namespace {

// The caller receives a bare pointer, and the tests pass it straight to the controller without
// deleting it. The default rectangle is the one that the expected values of the orientation test
// are worked out from.
WzObjectCrop *crop(int orientation, int x = 100, int y = 200, int w = 1000, int h = 500)
{
    return new WzObjectCrop{true, x, y, w, h, orientation, QColor(Qt::black), false};
}

WzGuide *guide(const QString &id, double position)
{
    auto *record = new WzGuide;
    record->id = id;
    record->orientation = Qt::Vertical;
    record->position = position;
    record->mirrored = 1;
    return record;
}

QRect cropRect(const WzObjectProject &project)
{
    // Reads the rectangle from the project's configuration, so a comparison shows what reached the
    // document and not what the record asked for.
    const RtvConfigObjectCrop *node = project.config()->imageProcessing()->crop();
    return QRect(node->xpos(), node->ypos(), node->width(), node->height());
}

} // namespace

// The image-processing commands: crop, levels, sharpening, masks, transformations and guides
// apply, undo and redo to the same document; the crop turns with the image orientation.
class TestProcessingCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void undoRedo_data();
    void undoRedo();
    void merging_data();
    void merging();
    void cropTurnsWithOrientation_data();
    void cropTurnsWithOrientation();
    void globalGuides();

private:
    QStringList m_warnings;
};

void TestProcessingCommands::undoRedo_data()
{
    QTest::addColumn<ControllerEdit>("edit");

    QTest::newRow("crop record") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyCropObject(QStringLiteral("Enable Crop"), crop(0, 10, 20, 30, 40), CropEnable);
    });
    QTest::newRow("crop rectangle") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 1, 2, 3, 4, CropRectChanged);
        QCOMPARE(cropRect(*c.project()), QRect(1, 2, 3, 4));
    });
    QTest::newRow("levels temperature") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyLevels(QStringLiteral("Modify Temperature"), new WzObjectLevels{true, 5, 250, 1.2, 30.0, 0.0},
                           LevelsTemperature);
        const RtvConfigObjectLevels *levels = c.project()->config()->imageProcessing()->levels();
        // A temperature has to arrive in the document as a neutral red or blue other than 1.
        // Accepting either keeps the check independent of the direction of the shift.
        QVERIFY(levels->neutralColorRed() != 1.0f || levels->neutralColorBlue() != 1.0f);
    });
    QTest::newRow("sharpen") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifySharpen(QStringLiteral("Enable Sharpen"), new WzObjectSharpen{true, 80, 2.5, 3}, SharpenEnable);
    });
    QTest::newRow("masks") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyMasks(QStringLiteral("Modify Masks Color"),
                          new WzObjectMasks{true, 4, QColor(Qt::red), true, false, true, false}, MasksColor);
    });
    QTest::newRow("enable transformations") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotEnableTransformations(QStringLiteral("Enable Transformations"), true);
    });
    QTest::newRow("individual offset") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyIndividualTransform(QStringLiteral("Offset"), 5, -3, 2, 1, 0, false);
    });
    QTest::newRow("individual offset back to zero removes the node")
        << ControllerEdit([](WzObjectProjectController &c) {
               c.slotModifyIndividualTransform(QStringLiteral("Offset"), 5, -3, 2, 1, 0, false);
               // Zero offsets for the same image undo its transform by value, and the node is
               // dropped instead of being kept with zeros. Undo then has to bring it back.
               c.slotModifyIndividualTransform(QStringLiteral("Offset"), 0, 0, 2, 1, 0, false);
               QVERIFY(!c.project()->config()->imageProcessing()->transform()->individualTransform(1, 2, 0));
               // One more edit for another image, so that undo and redo also pass over the removal
               // from a later step.
               c.slotModifyIndividualTransform(QStringLiteral("Offset"), 1, 1, 3, 1, 0, false);
           });
    QTest::newRow("dewobble") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyDewobbleTransform(QStringLiteral("Dewobble"), 3, 1, 2, 3, 4, 5, 6, 1, 0, false);
    });
    QTest::newRow("3d transform") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModify3dTransform(QStringLiteral("Modify 3D Scale"), 1, 2, 3, 4, 5, 6, 0.5, Scale3D);
    });
    QTest::newRow("add and modify guide") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotAddGuide(QStringLiteral("Add Guide"), guide(QStringLiteral("g1"), 10));
        // Unlike the record given to slotAddGuide(), this one stays owned by the test and is freed
        // when the edit returns. A command must copy what it needs, since undo and redo run after
        // that. The shared id "g1" links it to the guide added above.
        std::unique_ptr<WzGuide> owned(guide(QStringLiteral("g1"), 42));
        owned->orientation = Qt::Horizontal;
        owned->locked = true;
        c.slotModifyGuide(QStringLiteral("Move Guide"), owned.get());
    });
}

void TestProcessingCommands::undoRedo()
{
    QFETCH(ControllerEdit, edit);
    WzObjectProjectController controller;
    // A new controller for each row keeps edits of one row out of the undo stack of the next.
    setUpController(controller);
    checkUndoRedo(controller, edit);
}

void TestProcessingCommands::merging_data()
{
    QTest::addColumn<ControllerEdit>("edit");
    QTest::addColumn<int>("steps");

    // Three moves with the changing code form one step, so a single undo goes back to the
    // rectangle before the drag.
    QTest::newRow("dragging the crop merges") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 1, 1, 50, 50, CropRectChanging);
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 2, 2, 50, 50, CropRectChanging);
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 3, 3, 50, 50, CropRectChanging);
    }) << 1;
    // The final rectangle has a different code from the moves before it, which is enough to keep
    // the two apart.
    QTest::newRow("the release stays a step of its own") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 1, 1, 50, 50, CropRectChanging);
        c.slotModifyCrop(QStringLiteral("Modify Crop"), 2, 2, 50, 50, CropRectChanged);
    }) << 2;
    // Equal codes do not suffice for merging: crop and levels are different kinds of edit, and
    // merging them would lose one of the two on undo.
    QTest::newRow("crop x then levels with the same code stay two") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyCrop(QStringLiteral("Modify Crop X Position"), 7, 200, 1000, 500, CropX);
        c.slotModifyLevels(QStringLiteral("Modify Levels White Point"), new WzObjectLevels{true, 0, 200, 1, 0, 0},
                           LevelsWhitePoint);
    }) << 2;
    QTest::newRow("sharpen amount steps merge") << ControllerEdit([](WzObjectProjectController &c) {
        for (double amount : {61.0, 62.0, 63.0})
            c.slotModifySharpen(QStringLiteral("Modify Sharpen Amount"), new WzObjectSharpen{true, amount, 1.2, 0},
                                SharpenAmount);
    }) << 1;
    // Both calls use the same code, yet switching on and switching off must remain separately
    // undoable.
    QTest::newRow("enable toggles never merge") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifySharpen(QStringLiteral("Enable Sharpen"), new WzObjectSharpen{true, 60, 1.2, 0}, SharpenEnable);
        c.slotModifySharpen(QStringLiteral("Disable Sharpen"), new WzObjectSharpen{false, 70, 1.2, 0}, SharpenEnable);
    }) << 2;
    QTest::newRow("offsets of one image merge while dragging") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyIndividualTransform(QStringLiteral("Offset"), 1, 1, 0, 0, 0, true);
        c.slotModifyIndividualTransform(QStringLiteral("Offset"), 2, 2, 0, 0, 0, true);
    }) << 1;
    // The second call names column 1 instead of column 0. Merged, one undo step would have to
    // stand for two images.
    QTest::newRow("offsets of two images do not merge") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModifyIndividualTransform(QStringLiteral("Offset"), 1, 1, 0, 0, 0, true);
        c.slotModifyIndividualTransform(QStringLiteral("Offset"), 2, 2, 1, 0, 0, true);
    }) << 2;
    QTest::newRow("dewobble and offset share an id but not a class")
        << ControllerEdit([](WzObjectProjectController &c) {
               c.slotModifyIndividualTransform(QStringLiteral("Offset"), 1, 1, 0, 0, 0, true);
               c.slotModifyDewobbleTransform(QStringLiteral("Dewobble"), 1, 1, 1, 1, 1, 1, 1, 0, 0, true);
           })
        << 2;
    // Both calls carry RotationX and differ only in the angle, 10 and then 20, so one step
    // remains.
    QTest::newRow("3d edits of one kind merge") << ControllerEdit([](WzObjectProjectController &c) {
        c.slotModify3dTransform(QStringLiteral("Modify 3D Rotation"), 0, 0, 0, 10, 0, 0, 1, RotationX);
        c.slotModify3dTransform(QStringLiteral("Modify 3D Rotation"), 0, 0, 0, 20, 0, 0, 1, RotationX);
    }) << 1;
}

void TestProcessingCommands::merging()
{
    QFETCH(ControllerEdit, edit);
    QFETCH(int, steps);
    WzObjectProjectController controller;
    setUpController(controller);
    // Here the returned number of undo steps is the point of the test; undoRedo() ignores it.
    QCOMPARE(checkUndoRedo(controller, edit), steps);
}

void TestProcessingCommands::cropTurnsWithOrientation_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QSize>("imageSize");

    // A quarter turn of the rectangle 100, 200, 1000 x 500 in a 4000 x 3000 image: x becomes 3000
    // - 200 - 500 = 2300, y becomes the old x of 100, and both sizes swap.
    QTest::newRow("0 to 90") << 0 << 90 << QRect(2300, 100, 500, 1000) << QSize(3000, 4000);
    // A half turn keeps the sizes and measures from the opposite corner: 4000 - 100 - 1000 = 2900
    // and 3000 - 200 - 500 = 2300.
    QTest::newRow("90 to 270 is a half turn") << 90 << 270 << QRect(2900, 2300, 1000, 500) << QSize(4000, 3000);
    // The quarter turn the other way: x becomes the old y of 200, and y becomes 4000 - 100 - 1000
    // = 2900.
    QTest::newRow("90 to 0 turns back") << 90 << 0 << QRect(200, 2900, 500, 1000) << QSize(3000, 4000);
}

void TestProcessingCommands::cropTurnsWithOrientation()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QRect, rect);
    QFETCH(QSize, imageSize);

    WzObjectProjectController controller;
    setUpController(controller);
    WzObjectProject &project = *controller.project();
    // The starting orientation is written directly to the configuration, so it makes no undo step
    // and does not turn the images or the crop.
    project.config()->imageProcessing()->crop()->setOrientation(from);
    QSignalSpy reload(&project, &WzObjectProject::updateImage);
    checkUndoRedo(controller, [&](WzObjectProjectController &c) {
        auto *record = crop(to);
        // The rectangle has to turn along even while the crop is switched off, or it would be in
        // the wrong place when switched on again.
        record->enable = false;
        c.slotModifyCropObject(QStringLiteral("Modify Image Orientation"), record, CropOrientation);
        QCOMPARE(cropRect(project), rect);
        for (const WzObjectImageSPtr &image : project.imageList())
            QCOMPARE(image->size(), imageSize);
    });
    // The edit, its undo and its redo make three requests to update the image, the first of them
    // with true as its argument.
    QCOMPARE(reload.size(), 3);
    QCOMPARE(reload.first().first().toBool(), true);
}

void TestProcessingCommands::globalGuides()
{
    WzObjectProjectController controller;
    setUpController(controller);
    // A known value has to be stored before the edit, as this is what undo must put back. Global
    // guides live in the settings, so the document cannot show the change.
    QSettings().setValue(QStringLiteral("imageprocessing/guidesvert"), QStringLiteral("old"));
    controller.slotModifyGlobalGuides(QStringLiteral("Guides"), Qt::Vertical, QStringLiteral("new"));
    QCOMPARE(QSettings().value(QStringLiteral("imageprocessing/guidesvert")).toString(), QStringLiteral("new"));
    controller.undoStack()->undo();
    QCOMPARE(QSettings().value(QStringLiteral("imageprocessing/guidesvert")).toString(), QStringLiteral("old"));
    // Editing the vertical guides must not create the horizontal entry, neither on the edit nor on
    // undo. This holds only if the settings had no such entry at the start.
    QVERIFY(!QSettings().contains(QStringLiteral("imageprocessing/guideshor")));
}

QTEST_GUILESS_MAIN(TestProcessingCommands)
#include "tst_processingcommands.moc"
