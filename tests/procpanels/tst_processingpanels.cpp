/*
 * Builds the processing panels as bare widgets on a project controller and checks what reaches its
 * undo stack. Most cases are data rows that carry code: a factory makes the panel, a setup or
 * change prepares the project, an edit works the widgets by name, and a reader turns the project
 * into one comparable value. Edits run from widget to command to project, and undo or a project
 * signal runs back into the widgets. Temperature, tint and histogram edits wait as pending until
 * slotTimer is called, so those tests call it by hand before they look at the stack.
 */
#include "procpanelstestsupport.h"

#include "image/wzcolormanagement.h"
#include "panels/wzcroppanel.h"
#include "panels/wzlevelspanel.h"
#include "panels/wzmaskpanel.h"
#include "panels/wzsharpenpanel.h"
#include "panels/wztransformationpanel.h"
#include "widgets/fields/wzcolorbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>

namespace {

using PanelFactory = std::function<QWidget *(const std::shared_ptr<WzObjectProjectController> &)>;
using ProjectSetup = std::function<void(WzObjectProject &)>;
using PanelEdit = std::function<void(QWidget *)>;
using ProjectValue = std::function<QVariant(WzObjectProject &)>;

// Makes one row type serve all panel classes: the template argument fixes the class, and the rest
// of the test sees a QWidget. The panel is created without a parent, so the caller owns it and
// keeps it in a unique_ptr.
template <typename Panel>
PanelFactory factory()
{
    return [](const std::shared_ptr<WzObjectProjectController> &c) -> QWidget * { return new Panel(c); };
}

RtvConfigObjectImageProcessing *processing(WzObjectProject &p)
{
    return p.config()->imageProcessing();
}

// The white balance as the panel shows it: slider steps of the stored neutral colour.
QVariant balanceSteps(WzObjectProject &p)
{
    const RtvConfigObjectLevels *levels = processing(p)->levels();
    float temperature = 0, tint = 0;
    temperatureTintFromNeutralColor(
        {levels->neutralColorRed(), levels->neutralColorGreen(), levels->neutralColorBlue()}, temperature, tint);
    // One unit of temperature or tint is 200 slider steps, so a temperature of 0.2 reads as 40.
    // Rounding to whole steps hides the small float error of turning a balance into a neutral
    // colour and back.
    return QPoint(qRound(200.0 * temperature), qRound(200.0 * tint));
}

// Commits a line edit as Enter or a loss of focus would. setText() does not emit editingFinished,
// so the signal is sent by hand; without it the panel would not see a finished edit.
void typeInto(QWidget *panel, const char *name, const QString &text)
{
    auto *edit = field<QLineEdit>(panel, name);
    edit->setText(text);
    emit edit->editingFinished();
}

// Puts a triangle on the given column straight into the project's element list. This goes past the
// undo stack, which therefore stays empty for the checks that follow. The returned pointer shares
// the element with the project.
QSharedPointer<WzObjectElementMaskPoly> addMaskPolygon(WzObjectProject &p, int column, bool reuseColumns)
{
    auto polygon = QSharedPointer<WzObjectElementMaskPoly>::create();
    polygon->id = QStringLiteral("Mask01");
    polygon->column = column;
    polygon->polygon = QPolygon({QPoint(10, 10), QPoint(90, 10), QPoint(50, 80)});
    polygon->reuseColumn = reuseColumns;
    p.elements().append(polygon);
    return polygon;
}

// Finds the polygon through the project, because the edits and readers of a data row have just the
// panel or the project at hand. The result is null when the project holds no mask polygon, and the
// reader in masks_data dereferences it, so that row must add one first.
QSharedPointer<WzObjectElementMaskPoly> firstMaskPolygon(WzObjectProject &p)
{
    for (const WzObjectElementSPtr &element : p.elements()) {
        if (auto polygon = element.objectCast<WzObjectElementMaskPoly>())
            return polygon;
    }
    return {};
}

void useModelInput(WzObjectProject &p)
{
    p.config()->input()->setInputType(4);
}

} // namespace

// QTest stores column values by meta type, so these std::function types have to be declared before
// addColumn and QFETCH can use them. The four signatures differ; two aliases of the same type
// would declare one meta type twice and not compile.
Q_DECLARE_METATYPE(PanelFactory)
Q_DECLARE_METATYPE(ProjectSetup)
Q_DECLARE_METATYPE(PanelEdit)
Q_DECLARE_METATYPE(ProjectValue)

// The crop, levels, mask, sharpen and transformation panels: each edit becomes one command with
// its own text and kind that undo and redo take back and forth; refills, untouched fields and
// edits that change nothing push nothing; the eyedroppers, the throttled levels edits, the mask
// copies and the viewer's transformation modes.
class TestProcessingPanels : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the first test, so the tables are in place for every controller
    // made later.
    void initTestCase() { setUpProjectTables(&m_warnings); }

    void crop_data();
    void crop() { runEditRow(factory<CropPropertiesWidget>()); }
    void levels_data();
    void levels() { runEditRow(factory<LevelsPropertiesWidget>()); }
    void masks_data();
    void masks() { runEditRow(factory<MaskPropertiesWidget>()); }
    void sharpen_data();
    void sharpen() { runEditRow(factory<SharpenPropertiesWidget>()); }
    void transformation_data();
    void transformation() { runEditRow(factory<TransformationPropertiesWidget>()); }

    void cropXStepsMergeIntoOneUndoStep();
    void enablingACropWithoutSizeTakesTheWholePicture();
    void refillsPushNothing_data();
    void refillsPushNothing();
    void untouchedFieldsKeepStoredValues_data();
    void untouchedFieldsKeepStoredValues();
    void typedSharpenValuesAreSaved_data();
    void typedSharpenValuesAreSaved();
    void editsThatChangeNothingPushNothing_data();
    void editsThatChangeNothingPushNothing();
    void levelsDragIsThrottled();
    void levelsSampledNeutralColor();
    void maskCopies_data();
    void maskCopies();
    void transformationModes();
    void eyedropperEndsWhenHidden_data();
    void eyedropperEndsWhenHidden();
    void controlsFollowEnable();
    void panelsOutliveTheirProject_data();
    void panelsOutliveTheirProject();
    void screenshot();

private:
    static void addEditColumns();
    void runEditRow(const PanelFactory &make);

    QStringList m_warnings;
};

// Shared column layout of the five edit tables. Rows must stream their values in this order and
// with these exact types, which is why lambdas are wrapped in ProjectSetup, PanelEdit or
// ProjectValue; a bare lambda has a type of its own. Plain string literals are stored as QString.
void TestProcessingPanels::addEditColumns()
{
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<ProjectValue>("value");
    QTest::addColumn<QVariant>("before");
    QTest::addColumn<QVariant>("after");
}

// One row: the panel is built on the prepared project, the edit pushes exactly one command with
// the row's text and kind, and the project value is the row's after it, before it once undone,
// and after it again once redone.
void TestProcessingPanels::runEditRow(const PanelFactory &make)
{
    // QFETCH looks the columns up by name in the row that is running, so it works in this helper
    // although the table belongs to the slot that called it.
    QFETCH(ProjectSetup, setup);
    QFETCH(PanelEdit, edit);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(ProjectValue, value);
    QFETCH(QVariant, before);
    QFETCH(QVariant, after);

    const auto controller = makeController();
    WzObjectProject &p = *controller->project();
    // A row without preparation passes an empty function, and calling an empty std::function
    // throws.
    if (setup)
        setup(p);
    std::unique_ptr<QWidget> panel(make(controller));
    // The panel is known just as a QWidget here, so its refill is called by name through the meta
    // object.
    QMetaObject::invokeMethod(panel.get(), "updateValues");
    QUndoStack *stack = controller->undoStack();
    // Both checks must hold before the edit: a command pushed by building or refilling the panel
    // would be counted as the edit's, and a wrong start value would make the undo check
    // meaningless.
    QCOMPARE(stack->count(), 0);
    QCOMPARE(value(p), before);

    edit(panel.get());
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->command(0)->text(), text);
    // The kind is the command's id(). QUndoStack offers a new command for merging when its id
    // equals that of the command on top and is not -1, so a changed number can join or split undo
    // steps.
    QCOMPARE(stack->command(0)->id(), kind);
    QCOMPARE(value(p), after);
    stack->undo();
    QCOMPARE(value(p), before);
    stack->redo();
    QCOMPARE(value(p), after);
    // Undo and redo just move the stack's index. The refills they set off must not push anything,
    // since a push after undo would also discard the command waiting for redo.
    QCOMPARE(stack->count(), 1);
}

void TestProcessingPanels::crop_data()
{
    addEditColumns();
    // The row lambdas run after this function has returned, so they capture helpers such as this
    // one by value; a reference would dangle.
    const auto crop = [](WzObjectProject &p) { return processing(p)->crop(); };
    // Reading all four numbers at once also proves that an edit of one leaves the other three
    // alone.
    const ProjectValue rect = [crop](WzObjectProject &p) {
        return QRect(crop(p)->xpos(), crop(p)->ypos(), crop(p)->width(), crop(p)->height());
    };
    QTest::newRow("enable") << ProjectSetup() << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "enable")->click(); })
                            << "Enable Crop" << 1
                            << ProjectValue([crop](WzObjectProject &p) { return crop(p)->enable(); }) << QVariant(false)
                            << QVariant(true);
    // The crop is off in this row and its field disabled, yet setValue() still changes a disabled
    // spin box and signals it. From x 100 the rectangle moves to 150 with its size unchanged.
    QTest::newRow("x") << ProjectSetup() << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "x")->setValue(150); })
                       << "Modify Crop X Position" << 4 << rect << QVariant(QRect(100, 200, 1000, 500))
                       << QVariant(QRect(150, 200, 1000, 500));
    // A negative position must be accepted as typed and not clamped to 0.
    QTest::newRow("y") << ProjectSetup() << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "y")->setValue(-30); })
                       << "Modify Crop Y Position" << 5 << rect << QVariant(QRect(100, 200, 1000, 500))
                       << QVariant(QRect(100, -30, 1000, 500));
    QTest::newRow("width") << ProjectSetup()
                           << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "width")->setValue(800); })
                           << "Modify Crop Width" << 6 << rect << QVariant(QRect(100, 200, 1000, 500))
                           << QVariant(QRect(100, 200, 800, 500));
    QTest::newRow("height") << ProjectSetup()
                            << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "height")->setValue(700); })
                            << "Modify Crop Height" << 7 << rect << QVariant(QRect(100, 200, 1000, 500))
                            << QVariant(QRect(100, 200, 1000, 700));
    // The project stores degrees, not the index in the list: item 1 stands for 90.
    QTest::newRow("orientation") << ProjectSetup() << PanelEdit([](QWidget *w) {
        field<QComboBox>(w, "orientation")->setCurrentIndex(1);
    }) << "Modify Image Orientation"
                                 << 8 << ProjectValue([crop](WzObjectProject &p) { return crop(p)->orientation(); })
                                 << QVariant(0) << QVariant(90);
    // The colour is set first and the change signal sent by hand, in place of a user choosing it
    // in a dialog.
    QTest::newRow("background colour") << ProjectSetup() << PanelEdit([](QWidget *w) {
        auto *button = field<WzColorButton>(w, "bgcolor");
        button->setColor(QColor(Qt::red), false);
        emit button->signalColorChanged(QColor(Qt::red));
    }) << "Modify Crop Background Color"
                                       << 9 << ProjectValue([crop](WzObjectProject &p) { return crop(p)->bgColor(); })
                                       << QVariant(QColor(Qt::white)) << QVariant(QColor(Qt::red));
    // Unlike the spin box rows, this one needs the crop switched on: click() is ignored on a
    // disabled check box.
    QTest::newRow("transparent") << ProjectSetup([crop](WzObjectProject &p) { crop(p)->setEnable(true); })
                                 << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "transparent")->click(); })
                                 << "Modify Crop Background Transparency" << 10
                                 << ProjectValue([crop](WzObjectProject &p) { return crop(p)->bgTransparent(); })
                                 << QVariant(false) << QVariant(true);
    // Reset takes its size from the image on view, here 640 by 480, and its origin becomes 0, 0.
    // The button acts on pressed(), so the row emits that signal instead of a full click.
    QTest::newRow("reset to the current image") << ProjectSetup([](WzObjectProject &p) {
        p.setCurrentImage(WzImageSPtr::create(640, 480, 1, WzRgbaF{0, 0, 0, 1}));
    }) << PanelEdit([](QWidget *w) { emit field<QPushButton>(w, "reset")->pressed(); })
                                                << "Reset Crop" << 11 << rect << QVariant(QRect(100, 200, 1000, 500))
                                                << QVariant(QRect(0, 0, 640, 480));
}

void TestProcessingPanels::levels_data()
{
    addEditColumns();
    const auto levels = [](WzObjectProject &p) { return processing(p)->levels(); };
    QTest::newRow("enable") << ProjectSetup() << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "enable")->click(); })
                            << "Enable Levels" << 1
                            << ProjectValue([levels](WzObjectProject &p) { return levels(p)->enable(); })
                            << QVariant(false) << QVariant(true);
    QTest::newRow("black point") << ProjectSetup()
                                 << PanelEdit([](QWidget *w) { typeInto(w, "blackpoint", QStringLiteral("20")); })
                                 << "Modify Levels Black Point" << 2
                                 << ProjectValue([levels](WzObjectProject &p) { return levels(p)->blackPoint(); })
                                 << QVariant(0) << QVariant(20);
    // The gamma is a float, and 1.01 has no exact float form. Comparing rounded hundredths, 100 to
    // 101, avoids a mismatch in the last digits.
    QTest::newRow("gamma") << ProjectSetup()
                           << PanelEdit([](QWidget *w) { typeInto(w, "gamma", QStringLiteral("1.01")); })
                           << "Modify Levels Gamma" << 3
                           << ProjectValue([levels](WzObjectProject &p) { return qRound(100 * levels(p)->gamma()); })
                           << QVariant(100) << QVariant(101);
    QTest::newRow("white point") << ProjectSetup()
                                 << PanelEdit([](QWidget *w) { typeInto(w, "whitepoint", QStringLiteral("200")); })
                                 << "Modify Levels White Point" << 4
                                 << ProjectValue([levels](WzObjectProject &p) { return levels(p)->whitePoint(); })
                                 << QVariant(255) << QVariant(200);
    // Moving the slider leaves the edit pending; slotTimer() commits it at once, so the test need
    // not wait. 40 steps are a temperature of 0.2, and tint has to stay at 0.
    QTest::newRow("temperature") << ProjectSetup() << PanelEdit([](QWidget *w) {
        field<QSlider>(w, "temperatureSlider")->setValue(40);
        static_cast<LevelsPropertiesWidget *>(w)->slotTimer();
    }) << "Modify Temperature" << 5
                                 << ProjectValue(balanceSteps) << QVariant(QPoint(0, 0)) << QVariant(QPoint(40, 0));
    // The spin box counts in the same steps as the slider and takes the same pending route, so it
    // needs the tick too.
    QTest::newRow("tint") << ProjectSetup() << PanelEdit([](QWidget *w) {
        field<QSpinBox>(w, "tint")->setValue(-25);
        static_cast<LevelsPropertiesWidget *>(w)->slotTimer();
    }) << "Modify Tint" << 6
                          << ProjectValue(balanceSteps) << QVariant(QPoint(0, 0)) << QVariant(QPoint(0, -25));
    // The histogram reports black point, gamma and white point together. Only the white point
    // differs from the stored 0, 1 and 255, so the command must carry the text and kind of a white
    // point edit, the same as the typed one above.
    QTest::newRow("histogram handle") << ProjectSetup() << PanelEdit([](QWidget *w) {
        static_cast<LevelsPropertiesWidget *>(w)->slotHistogramChanged(0, 1.0, 230);
        static_cast<LevelsPropertiesWidget *>(w)->slotTimer();
    }) << "Modify Levels White Point" << 4
                                      << ProjectValue([levels](WzObjectProject &p) { return levels(p)->whitePoint(); })
                                      << QVariant(255) << QVariant(230);
    // Reset puts black point and gamma back to 0 and 1 but leaves the enable flag at 1. In the
    // text, arg() prints the float 1.8 with six significant digits, which drops its float error.
    QTest::newRow("reset keeps enable") << ProjectSetup([levels](WzObjectProject &p) {
        levels(p)->setEnable(true);
        levels(p)->setBlackPoint(30);
        levels(p)->setGamma(1.8f);
    }) << PanelEdit([](QWidget *w) {
        emit field<QPushButton>(w, "reset")->pressed();
    }) << "Reset Levels" << 8 << ProjectValue([levels](WzObjectProject &p) {
        return QStringLiteral("%1 %2 %3").arg(levels(p)->enable()).arg(levels(p)->blackPoint()).arg(levels(p)->gamma());
    }) << QVariant(QStringLiteral("1 30 1.8"))
                                        << QVariant(QStringLiteral("1 0 1"));
}

void TestProcessingPanels::masks_data()
{
    addEditColumns();
    const auto masks = [](WzObjectProject &p) { return processing(p)->masks(); };
    // The name is captured as a pointer; that holds because the callers pass string literals,
    // which live as long as the program.
    const auto box = [](const char *name) {
        return PanelEdit([name](QWidget *w) { field<QCheckBox>(w, name)->click(); });
    };
    // Turns a getter of the mask settings into a row reader, so the enable and border rows differ
    // just in the member they name.
    const auto flag = [masks](bool (RtvConfigObjectMasks::*get)() const) {
        return ProjectValue([masks, get](WzObjectProject &p) { return (masks(p)->*get)(); });
    };
    QTest::newRow("enable") << ProjectSetup() << box("enable") << "Enable Masks" << 1
                            << flag(&RtvConfigObjectMasks::enable) << QVariant(false) << QVariant(true);
    QTest::newRow("feather") << ProjectSetup()
                             << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "feather")->setValue(5); })
                             << "Modify Masks Feather" << 2
                             << ProjectValue([masks](WzObjectProject &p) { return masks(p)->feather(); }) << QVariant(0)
                             << QVariant(5);
    QTest::newRow("colour") << ProjectSetup() << PanelEdit([](QWidget *w) {
        auto *button = field<WzColorButton>(w, "color");
        button->setColor(QColor(Qt::green), false);
        emit button->signalColorChanged(QColor(Qt::green));
    }) << "Modify Masks Color"
                            << 3 << ProjectValue([masks](WzObjectProject &p) { return masks(p)->color(); })
                            << QVariant(QColor(Qt::white)) << QVariant(QColor(Qt::green));
    // The border boxes are clicked, and a click has no effect while masks are off, so these rows
    // switch masks on before the panel is built.
    const ProjectSetup masksOn = [masks](WzObjectProject &p) { masks(p)->setEnable(true); };
    QTest::newRow("top") << masksOn << box("top") << "Modify Mask Top Border" << 4
                         << flag(&RtvConfigObjectMasks::maskTop) << QVariant(false) << QVariant(true);
    QTest::newRow("bottom") << masksOn << box("bottom") << "Modify Mask Bottom Border" << 5
                            << flag(&RtvConfigObjectMasks::maskBottom) << QVariant(false) << QVariant(true);
    QTest::newRow("left") << masksOn << box("left") << "Modify Mask Left Border" << 6
                          << flag(&RtvConfigObjectMasks::maskLeft) << QVariant(false) << QVariant(true);
    QTest::newRow("right") << masksOn << box("right") << "Modify Mask Right Border" << 7
                           << flag(&RtvConfigObjectMasks::maskRight) << QVariant(false) << QVariant(true);
    // The setup adds a polygon but does not switch masks on, so the click works only if the active
    // polygon alone makes the box usable. The edit must name the active polygon first, since the
    // flag is written to that one.
    QTest::newRow("reuse in all columns")
        << ProjectSetup([](WzObjectProject &p) { addMaskPolygon(p, 1, false); }) << PanelEdit([](QWidget *w) {
               auto *panel = static_cast<MaskPropertiesWidget *>(w);
               panel->setActiveMaskPoly(firstMaskPolygon(*panel->project()));
               field<QCheckBox>(w, "reuseColumns")->click();
           })
        << "Modify Mask Polygon" << 28
        << ProjectValue([](WzObjectProject &p) { return firstMaskPolygon(p)->reuseColumn; }) << QVariant(false)
        << QVariant(true);
}

void TestProcessingPanels::sharpen_data()
{
    addEditColumns();
    const auto sharpen = [](WzObjectProject &p) { return processing(p)->sharpen(); };
    // Enable, amount, radius and threshold in one string: each row shows its own number changing
    // and the other three holding still, as in "0 60 1.2 0" to "0 80 1.2 0".
    const ProjectValue values = [sharpen](WzObjectProject &p) {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(sharpen(p)->enable())
            .arg(sharpen(p)->amount())
            .arg(sharpen(p)->radius())
            .arg(sharpen(p)->threshold());
    };
    const QVariant defaults = QStringLiteral("0 60 1.2 0");
    QTest::newRow("enable") << ProjectSetup() << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "enable")->click(); })
                            << "Enable Sharpen" << 1 << values << defaults << QVariant(QStringLiteral("1 60 1.2 0"));
    QTest::newRow("amount") << ProjectSetup()
                            << PanelEdit([](QWidget *w) { field<QDoubleSpinBox>(w, "amount")->setValue(80); })
                            << "Modify Sharpen Amount" << 2 << values << defaults
                            << QVariant(QStringLiteral("0 80 1.2 0"));
    // The slider counts tenths, so a radius of 1.3 puts it at 13. Moving it along must not push a
    // second command, which the count of 1 in runEditRow would reveal.
    QTest::newRow("radius moves its slider") << ProjectSetup() << PanelEdit([](QWidget *w) {
        field<QDoubleSpinBox>(w, "radius")->setValue(1.3);
        QCOMPARE(field<QSlider>(w, "radiusSlider")->value(), 13);
    }) << "Modify Sharpen Radius" << 3 << values
                                             << defaults << QVariant(QStringLiteral("0 60 1.3 0"));
    // The opposite way: slider 55 becomes 5.5 in the box. No mouse holds the handle here, so
    // setValue() counts as a finished move and is committed without a drag.
    QTest::newRow("threshold slider released") << ProjectSetup() << PanelEdit([](QWidget *w) {
        field<QSlider>(w, "thresholdSlider")->setValue(55);
        QCOMPARE(field<QDoubleSpinBox>(w, "threshold")->value(), 5.5);
    }) << "Modify Sharpen Threshold" << 4 << values
                                               << defaults << QVariant(QStringLiteral("0 60 1.2 5.5"));
    // Three values are off their defaults, so one reset command has to restore all three and its
    // undo has to bring all three back.
    QTest::newRow("reset") << ProjectSetup([sharpen](WzObjectProject &p) {
        sharpen(p)->setAmount(80);
        sharpen(p)->setRadius(2.0);
        sharpen(p)->setThreshold(5);
    }) << PanelEdit([](QWidget *w) { emit field<QPushButton>(w, "reset")->pressed(); })
                           << "Reset Sharpen" << 5 << values << QVariant(QStringLiteral("0 80 2 5")) << defaults;
}

void TestProcessingPanels::transformation_data()
{
    addEditColumns();
    const auto transform = [](WzObjectProject &p) { return processing(p)->transform(); };
    // The view is given as column, row, state, whereas the transform lookups below take row,
    // column, state: view 3, 1, 0 belongs to individualTransform(1, 3, 0). Swapping them would
    // read another image's entry.
    const ProjectSetup column3 = [](WzObjectProject &p) { p.setCurrentView(3, 1, 0); };
    // An image without an entry reads as offset 0, 0, so this row does not tell a removed entry
    // from one left at zero after undo.
    const ProjectValue individual = [transform](WzObjectProject &p) {
        const RtvConfigObjectTransformIndividual *i = transform(p)->individualTransform(1, 3, 0);
        return i ? QPoint(i->offX(), i->offY()) : QPoint();
    };
    // The dewobble entry belongs to a row and state, not to a single image. Here absence is
    // visible as "none", so undoing the first edit has to remove the entry again and not just set
    // it to zeros.
    const ProjectValue dewobble = [transform](WzObjectProject &p) {
        const RtvConfigObjectTransformDewobble *d = transform(p)->dewobble(1, 0);
        return d ? QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(d->anchorImage())
                       .arg(d->majorOffX())
                       .arg(d->majorOffY())
                       .arg(d->minorOffX())
                       .arg(d->minorOffY())
                       .arg(d->rowOffX())
                       .arg(d->rowOffY())
                 : QStringLiteral("none");
    };
    // Translation, rotation and scale share one string, so an edit in one group that leaks into
    // another shows up. The untouched state is "0 0 0 / 0 0 0 / 1".
    const ProjectValue model = [transform](WzObjectProject &p) {
        const RtvConfigObjectTransform3D *t = transform(p)->transform3D();
        return QStringLiteral("%1 %2 %3 / %4 %5 %6 / %7")
            .arg(t->translation()->x())
            .arg(t->translation()->y())
            .arg(t->translation()->z())
            .arg(t->rotation()->x())
            .arg(t->rotation()->y())
            .arg(t->rotation()->z())
            .arg(t->scale());
    };
    const auto spin = [](const char *name, int v) {
        return PanelEdit([name, v](QWidget *w) { field<QSpinBox>(w, name)->setValue(v); });
    };
    const auto doubleSpin = [](const char *name, double v) {
        return PanelEdit([name, v](QWidget *w) { field<QDoubleSpinBox>(w, name)->setValue(v); });
    };
    // The id -1 tells QUndoStack not to merge, so two switches of this box stay two undo steps.
    QTest::newRow("enable") << column3 << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "enable")->click(); })
                            << "Enable Transformations" << -1
                            << ProjectValue([transform](WzObjectProject &p) { return transform(p)->enable(); })
                            << QVariant(false) << QVariant(true);
    // Offset and dewobble edits share kind 1, so here the text is what tells the two commands
    // apart.
    QTest::newRow("individual offset of the current image")
        << column3 << spin("individualX", 5) << "Modify Individual Offset" << 1 << individual << QVariant(QPoint())
        << QVariant(QPoint(5, 0));
    QTest::newRow("anchor image") << column3 << spin("anchor", 2) << "Modify Dewobble" << 1 << dewobble
                                  << QVariant(QStringLiteral("none")) << QVariant(QStringLiteral("2 0 0 0 0 0 0"));
    // The seven numbers are the anchor, then x and y of the major axis, the minor axis and the row
    // offset. Minor y is therefore the fifth, and the edit creates the entry with zeros elsewhere.
    QTest::newRow("minor axis") << column3 << spin("minorY", -7) << "Modify Dewobble" << 1 << dewobble
                                << QVariant(QStringLiteral("none")) << QVariant(QStringLiteral("0 0 0 0 -7 0 0"));
    QTest::newRow("row offset") << column3 << spin("rowX", 4) << "Modify Dewobble" << 1 << dewobble
                                << QVariant(QStringLiteral("none")) << QVariant(QStringLiteral("0 0 0 0 0 4 0"));
    const QVariant identity = QStringLiteral("0 0 0 / 0 0 0 / 1");
    // These rows need the model input, under which the panel offers the 3D fields in place of the
    // image ones.
    QTest::newRow("3d translation") << ProjectSetup(useModelInput) << doubleSpin("translationZ", -2.5)
                                    << "Modify 3D Translation" << 3 << model << identity
                                    << QVariant(QStringLiteral("0 0 -2.5 / 0 0 0 / 1"));
    QTest::newRow("3d rotation") << ProjectSetup(useModelInput) << doubleSpin("rotationY", 30) << "Modify 3D Rotation"
                                 << 5 << model << identity << QVariant(QStringLiteral("0 0 0 / 0 30 0 / 1"));
    QTest::newRow("3d scale") << ProjectSetup(useModelInput) << doubleSpin("scale", 2) << "Modify 3D Scale" << 7
                              << model << identity << QVariant(QStringLiteral("0 0 0 / 0 0 0 / 2"));
}

// Several steps on one field are one user action, so one undo must take them all back.
void TestProcessingPanels::cropXStepsMergeIntoOneUndoStep()
{
    const auto controller = makeController();
    CropPropertiesWidget panel(controller);
    auto *x = field<QSpinBox>(&panel, "x");
    // The field starts at the stored 100 without an explicit refill, so the constructor has filled
    // it. The steps give 101, 102 and 103, and the later two merge into the first command because
    // their kinds match.
    for (int i = 0; i < 3; ++i)
        x->stepBy(1);
    QUndoStack *stack = controller->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Modify Crop X Position"));
    QCOMPARE(processing(*controller->project())->crop()->xpos(), 103);
    stack->undo();
    // The merged command keeps the start value of the first step: undo goes from 103 straight to
    // 100, not to 102.
    QCOMPARE(processing(*controller->project())->crop()->xpos(), 100);
    // The widget has to follow the undo as well, or the next step would count from a stale number.
    QCOMPARE(x->value(), 100);
}

// A crop that has never been given a size, switched on with "Enable" as a user clicks it, takes
// the whole picture instead of cutting every image to nothing; undo switches it off again.
void TestProcessingPanels::enablingACropWithoutSizeTakesTheWholePicture()
{
    const auto controller = makeController();
    WzObjectProject &project = *controller->project();
    RtvConfigObjectCrop *crop = processing(project)->crop();
    // The size is cleared before the panel is built, so the panel sees a crop of 0 by 0 from the
    // start.
    crop->setXpos(0);
    crop->setYpos(0);
    crop->setWidth(0);
    crop->setHeight(0);
    CropPropertiesWidget panel(controller);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    auto *enable = field<QCheckBox>(&panel, "enable");
    // A real mouse click goes through the widget's event handling, unlike click(), and needs the
    // panel on screen.
    QTest::mouseClick(enable, Qt::LeftButton, Qt::NoModifier, enable->rect().center());
    QVERIFY(crop->enable());
    QCOMPARE(QRect(crop->xpos(), crop->ypos(), crop->width(), crop->height()),
             QRect(QPoint(0, 0), project.imageSize(false)));
    // Without this the comparison above could pass with both sizes empty, which is the very case
    // the test is about.
    QVERIFY(!project.imageSize(false).isEmpty());
    QCOMPARE(field<QSpinBox>(&panel, "width")->value(), project.imageSize(false).width());
    // One undo takes back the flag and the size together, so enabling has to put both into a
    // single command.
    controller->undoStack()->undo();
    QVERIFY(!crop->enable());
    QCOMPARE(crop->width(), 0);
}

// Rows that change the project behind the panel's back. The setters run first and the project's
// signal is emitted last, so the panel refills once from the finished state; "shows" names the
// widget that proves it did.
void TestProcessingPanels::refillsPushNothing_data()
{
    QTest::addColumn<PanelFactory>("make");
    QTest::addColumn<ProjectSetup>("change");
    QTest::addColumn<QString>("shows");
    QTest::addColumn<QVariant>("shown");

    QTest::newRow("crop") << factory<CropPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
        RtvConfigObjectCrop *crop = processing(p)->crop();
        crop->setEnable(true);
        crop->setXpos(7);
        crop->setOrientation(180);
        crop->setBgColor(Qt::blue);
        emit p.cropChanged();
    }) << QStringLiteral("x")
                          << QVariant(7);
    // The gamma field prints two decimals, so 1.7 is expected as the text "1.70". The changed red
    // neutral value also moves the white balance fields during the refill.
    QTest::newRow("levels") << factory<LevelsPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
        RtvConfigObjectLevels *levels = processing(p)->levels();
        levels->setEnable(true);
        levels->setGamma(1.7f);
        levels->setNeutralColorRed(0.8f);
        emit p.levelsChanged();
    }) << QStringLiteral("gamma")
                            << QVariant(QStringLiteral("1.70"));
    QTest::newRow("masks") << factory<MaskPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
        RtvConfigObjectMasks *masks = processing(p)->masks();
        masks->setEnable(true);
        masks->setFeather(12);
        masks->setMaskLeft(true);
        emit p.masksChanged();
    }) << QStringLiteral("feather")
                           << QVariant(12);
    QTest::newRow("sharpen") << factory<SharpenPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
        RtvConfigObjectSharpen *sharpen = processing(p)->sharpen();
        sharpen->setEnable(true);
        sharpen->setRadius(3.4);
        emit p.sharpenChanged();
    }) << QStringLiteral("radius")
                             << QVariant(3.4);
    // The offset is stored for row 0, column 2, and the view then moves to column 2. The field can
    // show -9 only if the panel follows the view change.
    QTest::newRow("transformation on another view")
        << factory<TransformationPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               RtvConfigObjectTransform *transform = processing(p)->transform();
               transform->setEnable(true);
               RtvConfigObjectTransformIndividual *offset = transform->addIndividualTransform(0, 2, 0);
               offset->setOffX(-9);
               emit p.transformationsChanged();
               p.setCurrentView(2, 0, 0);
           })
        << QStringLiteral("individualX") << QVariant(-9);
}

void TestProcessingPanels::refillsPushNothing()
{
    QFETCH(PanelFactory, make);
    QFETCH(ProjectSetup, change);
    QFETCH(QString, shows);
    QFETCH(QVariant, shown);

    const auto controller = makeController();
    std::unique_ptr<QWidget> panel(make(controller));
    QMetaObject::invokeMethod(panel.get(), "updateValues");
    // The change comes after the panel was built and filled, the reverse of the edit tests,
    // because the refill itself is under test.
    change(*controller->project());
    // The levels panel's white-balance spin boxes leave an edit pending after a refill; its
    // tick must find nothing to do.
    if (auto *levels = qobject_cast<LevelsPropertiesWidget *>(panel.get()))
        levels->slotTimer();
    // Setting widgets from code emits the same value signals as a user's edit; the panel has to
    // tell the two apart or each refill would write back to the project.
    QCOMPARE(controller->undoStack()->count(), 0);
    QWidget *widget = panel->findChild<QWidget *>(shows);
    QVERIFY(widget);
    // The line edits hold their value as text, the spin boxes as a number.
    const QByteArray property = qobject_cast<QLineEdit *>(widget) ? "text" : "value";
    QCOMPARE(widget->property(property), shown);
}

// Each row stores a value its widget cannot show exactly, edits a different field, and reads the
// stored value back.
void TestProcessingPanels::untouchedFieldsKeepStoredValues_data()
{
    QTest::addColumn<PanelFactory>("make");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<PanelEdit>("edit");
    QTest::addColumn<ProjectValue>("untouched");
    QTest::addColumn<QVariant>("stored");

    // 25000 is outside the range of the x field, so the box holds a clamped number. Taking x from
    // the box when y is edited would move the crop.
    QTest::newRow("crop x beyond its field")
        << factory<CropPropertiesWidget>()
        << ProjectSetup([](WzObjectProject &p) { processing(p)->crop()->setXpos(25000); })
        << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "y")->setValue(5); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->crop()->xpos(); }) << QVariant(25000);
    // No list item stands for 45 degrees, so the list cannot give the value back. The crop is
    // enabled because the edit is a click on the transparency box.
    QTest::newRow("crop orientation no item carries")
        << factory<CropPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               processing(p)->crop()->setEnable(true);
               processing(p)->crop()->setOrientation(45);
           })
        << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "transparent")->click(); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->crop()->orientation(); }) << QVariant(45);
    // Shown with two decimals, 1.234 reads 1.23; an edit of the black point must not store that
    // shorter number.
    QTest::newRow("levels gamma of three decimals")
        << factory<LevelsPropertiesWidget>()
        << ProjectSetup([](WzObjectProject &p) { processing(p)->levels()->setGamma(1.234f); })
        << PanelEdit([](QWidget *w) { typeInto(w, "blackpoint", QStringLiteral("12")); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->levels()->gamma(); }) << QVariant(1.234f);
    // A tint of 0.1234 is 24.68 slider steps and shows as 25, which would read back as 0.125. The
    // neutral colour has to survive without passing through the slider.
    QTest::newRow("levels tint between slider steps")
        << factory<LevelsPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               const WzNeutralColor neutral = neutralColorFromTemperatureTint(0.0f, 0.1234f);
               processing(p)->levels()->setNeutralColorRed(neutral.red);
               processing(p)->levels()->setNeutralColorGreen(neutral.green);
               processing(p)->levels()->setNeutralColorBlue(neutral.blue);
           })
        << PanelEdit([](QWidget *w) { typeInto(w, "whitepoint", QStringLiteral("240")); })
        << ProjectValue([](WzObjectProject &p) { return qRound(processing(p)->levels()->neutralColorGreen() * 1e4); })
        << QVariant(qRound(neutralColorFromTemperatureTint(0.0f, 0.1234f).green * 1e4));
    // With ten slider steps to the unit, 1.25 falls at 12.5, between two positions.
    QTest::newRow("sharpen radius of two decimals")
        << factory<SharpenPropertiesWidget>()
        << ProjectSetup([](WzObjectProject &p) { processing(p)->sharpen()->setRadius(1.25); })
        << PanelEdit([](QWidget *w) { field<QDoubleSpinBox>(w, "amount")->setValue(90); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->sharpen()->radius(); }) << QVariant(1.25);
    QTest::newRow("mask feather beyond its field")
        << factory<MaskPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               processing(p)->masks()->setEnable(true);
               processing(p)->masks()->setFeather(2500);
           })
        << PanelEdit([](QWidget *w) { field<QCheckBox>(w, "top")->click(); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->masks()->feather(); }) << QVariant(2500);
    // The dewobble entry for row 0, state 0 must exist before the view is set to that row. The
    // major x edit then rewrites this entry, and the anchor 9 has to stay although the box cannot
    // reach it.
    QTest::newRow("anchor beyond the columns")
        << factory<TransformationPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               processing(p)->transform()->addDewobble(0, 0)->setAnchorImage(9);
               p.setCurrentView(0, 0, 0);
           })
        << PanelEdit([](QWidget *w) { field<QSpinBox>(w, "majorX")->setValue(3); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->transform()->dewobble(0, 0)->anchorImage(); })
        << QVariant(9);
    // Rotation and scale sit in different commands of the same 3D transform, so a scale edit must
    // leave the third decimal of 12.345 alone.
    QTest::newRow("3d rotation of three decimals")
        << factory<TransformationPropertiesWidget>() << ProjectSetup([](WzObjectProject &p) {
               useModelInput(p);
               processing(p)->transform()->transform3D()->rotation()->setX(12.345);
           })
        << PanelEdit([](QWidget *w) { field<QDoubleSpinBox>(w, "scale")->setValue(3); })
        << ProjectValue([](WzObjectProject &p) { return processing(p)->transform()->transform3D()->rotation()->x(); })
        << QVariant(12.345);
}

// An edit of one field writes every other field as stored, although its widget can show it
// only clamped to its range or rounded to its precision.
void TestProcessingPanels::untouchedFieldsKeepStoredValues()
{
    QFETCH(PanelFactory, make);
    QFETCH(ProjectSetup, setup);
    QFETCH(PanelEdit, edit);
    QFETCH(ProjectValue, untouched);
    QFETCH(QVariant, stored);

    const auto controller = makeController();
    // The values go in before the panel exists, so no widget signal can have touched them.
    setup(*controller->project());
    std::unique_ptr<QWidget> panel(make(controller));
    QMetaObject::invokeMethod(panel.get(), "updateValues");
    edit(panel.get());
    // The edit must really have pushed a command; otherwise the stored value would be kept simply
    // because nothing was written.
    QCOMPARE(controller->undoStack()->count(), 1);
    QCOMPARE(untouched(*controller->project()), stored);
}

// The box column is a QByteArray, since the field lookup takes a C string; it has to be streamed
// as that type, while the plain literals become QString.
void TestProcessingPanels::typedSharpenValuesAreSaved_data()
{
    QTest::addColumn<QByteArray>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // the element the project file holds it in

    QTest::newRow("radius") << QByteArray("radius") << "3.5"
                            << "<radius>3.5</radius>";
    QTest::newRow("another radius") << QByteArray("radius") << "1.5"
                                    << "<radius>1.5</radius>";
    QTest::newRow("amount") << QByteArray("amount") << "75.5"
                            << "<amount>75.5</amount>";
    QTest::newRow("threshold") << QByteArray("threshold") << "12.5"
                               << "<threshold>12.5</threshold>";
}

// A number typed into a box and confirmed with Enter is one edit, and the project file keeps it
// as typed: no keystroke on the way pushes an edit that rewrites the box.
void TestProcessingPanels::typedSharpenValuesAreSaved()
{
    QFETCH(QByteArray, box);
    QFETCH(QString, typed);
    QFETCH(QString, saved);

    const auto controller = makeController();
    WzObjectProject &p = *controller->project();
    processing(p)->sharpen()->setEnable(true);
    SharpenPropertiesWidget panel(controller);
    // The variable hides the function of the same name from its own initialiser onwards, so the
    // call needs the leading ::.
    auto *field = ::field<QDoubleSpinBox>(&panel, box.constData());
    // With the whole text selected, the first key replaces the old number; otherwise the digits
    // would be inserted into it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(controller->undoStack()->count(), 1);
    // The box must still read as typed: a refill that reformatted or rounded it would show here.
    QCOMPARE(field->text(), typed);

    // The temporary directory removes itself and the saved project when the test function ends,
    // also after a failed check.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.rtvx"));
    QCOMPARE(p.save(path, WzProgressSPtr()), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // On failure the message quotes 200 characters from the sharpen element, so the value that was
    // really written can be seen.
    QVERIFY2(text.contains(saved), qPrintable(text.mid(text.indexOf(QStringLiteral("<sharpen>")), 200)));
}

// Each edit here reaches the panel's code but leaves the project's values as they are, or is
// refused. Either way no empty undo step may appear.
void TestProcessingPanels::editsThatChangeNothingPushNothing_data()
{
    QTest::addColumn<PanelFactory>("make");
    QTest::addColumn<ProjectSetup>("setup");
    QTest::addColumn<PanelEdit>("edit");

    // White is the default colour of both the crop background and the masks, so sampling it
    // changes nothing. setChecked() works on a disabled button too, so the crop need not be on.
    // The call goes by name because the two panel classes share this lambda.
    const PanelEdit sampleWhite = [](QWidget *w) {
        field<QPushButton>(w, "eyedropper")->setChecked(true);
        QMetaObject::invokeMethod(w, "setSampledColor", Q_ARG(QColor, QColor(Qt::white)),
                                  Q_ARG(QColor, QColor(Qt::white)));
    };
    QTest::newRow("crop: sampled colour already shown")
        << factory<CropPropertiesWidget>() << ProjectSetup() << sampleWhite;
    QTest::newRow("masks: sampled colour already shown")
        << factory<MaskPropertiesWidget>() << ProjectSetup() << sampleWhite;
    // Equal channels mean no colour cast, so temperature and tint stay 0. The second colour is red
    // on purpose: using it instead of the first would push a command.
    QTest::newRow("levels: sampled grey is already neutral")
        << factory<LevelsPropertiesWidget>() << ProjectSetup() << PanelEdit([](QWidget *w) {
               field<QPushButton>(w, "eyedropper")->setChecked(true);
               static_cast<LevelsPropertiesWidget *>(w)->setSampledColor(QColor(128, 128, 128), QColor(Qt::red));
           });
    // No current image is set, so there is no size to reset the crop to, and its rectangle must
    // stay.
    QTest::newRow("crop: reset before any image is shown")
        << factory<CropPropertiesWidget>() << ProjectSetup()
        << PanelEdit([](QWidget *w) { emit field<QPushButton>(w, "reset")->pressed(); });
    // The button is not checked, so a sampled colour is not meant for this panel and must be
    // dropped even though it differs from white.
    QTest::newRow("crop: eyedropper off")
        << factory<CropPropertiesWidget>() << ProjectSetup()
        << PanelEdit([](QWidget *w) { static_cast<CropPropertiesWidget *>(w)->setSampledColor(Qt::red, Qt::red); });
    // The field shows "1.00" and the typed "1" differs as text but not as a number, so the
    // comparison has to be made on the value.
    QTest::newRow("levels: gamma typed as shown")
        << factory<LevelsPropertiesWidget>() << ProjectSetup()
        << PanelEdit([](QWidget *w) { typeInto(w, "gamma", QStringLiteral("1")); });
    // 250 would leave just 5 levels up to the white point at 255. The edit is refused and the
    // field goes back to the stored 0, so it does not go on showing a number the project lacks.
    QTest::newRow("levels: black point too close to white")
        << factory<LevelsPropertiesWidget>() << ProjectSetup() << PanelEdit([](QWidget *w) {
               typeInto(w, "blackpoint", QStringLiteral("250"));
               QCOMPARE(field<QLineEdit>(w, "blackpoint")->text(), QStringLiteral("0"));
           });
    // The same limit from the other side: 105 is 5 above the black point of 100, so the white
    // point returns to 255.
    QTest::newRow("levels: white point too close to black")
        << factory<LevelsPropertiesWidget>()
        << ProjectSetup([](WzObjectProject &p) { processing(p)->levels()->setBlackPoint(100); })
        << PanelEdit([](QWidget *w) {
               typeInto(w, "whitepoint", QStringLiteral("105"));
               QCOMPARE(field<QLineEdit>(w, "whitepoint")->text(), QStringLiteral("255"));
           });
    // The box shows 1.2 while the project holds a value 1e-13 higher. By Qt's qFuzzyCompare these
    // are equal, as 1e-13 times 1e12 is 0.1 and below 1.2, so such a difference is no edit. The
    // slot is called directly because no widget changed.
    QTest::newRow("sharpen: radius within the fuzzy tolerance")
        << factory<SharpenPropertiesWidget>()
        << ProjectSetup([](WzObjectProject &p) { processing(p)->sharpen()->setRadius(1.2 + 1e-13); })
        << PanelEdit([](QWidget *w) { static_cast<SharpenPropertiesWidget *>(w)->slotPropertyEdited(); });
    // setValue(0) on a box that already holds 0 emits nothing, so the slot is called by hand to
    // run the comparison itself.
    QTest::newRow("transformation: same offset typed again")
        << factory<TransformationPropertiesWidget>() << ProjectSetup() << PanelEdit([](QWidget *w) {
               auto *x = field<QSpinBox>(w, "individualX");
               x->setValue(0);
               static_cast<TransformationPropertiesWidget *>(w)->slotPropertyEdited();
           });
    // Without a polygon there is nothing to write the flag to; the slot has to return early
    // instead of using a null pointer.
    QTest::newRow("masks: reuse flag with no active polygon")
        << factory<MaskPropertiesWidget>() << ProjectSetup()
        << PanelEdit([](QWidget *w) { static_cast<MaskPropertiesWidget *>(w)->slotReuseMask(); });
}

void TestProcessingPanels::editsThatChangeNothingPushNothing()
{
    QFETCH(PanelFactory, make);
    QFETCH(ProjectSetup, setup);
    QFETCH(PanelEdit, edit);

    const auto controller = makeController();
    if (setup)
        setup(*controller->project());
    std::unique_ptr<QWidget> panel(make(controller));
    QMetaObject::invokeMethod(panel.get(), "updateValues");
    // An empty stack alone is not enough: a panel could write to the project without a command,
    // and comparing the whole state catches that.
    const QString before = projectState(*controller->project());
    edit(panel.get());
    QCOMPARE(controller->undoStack()->count(), 0);
    COMPARE_STATE(projectState(*controller->project()), before);
}

// Dragging a slider sends many values. They are gathered into a pending edit, and a tick commits
// the latest one, so the project is not rewritten for every mouse move. Nothing here returns to
// the event loop, so ticks come just from the calls to slotTimer().
void TestProcessingPanels::levelsDragIsThrottled()
{
    const auto controller = makeController();
    LevelsPropertiesWidget panel(controller);
    auto *slider = field<QSlider>(&panel, "temperatureSlider");
    QUndoStack *stack = controller->undoStack();
    for (int v = 1; v <= 10; ++v)
        slider->setValue(v);
    QCOMPARE(stack->count(), 0);
    QVERIFY(panel.isEditPending());
    panel.slotTimer();
    QCOMPARE(stack->count(), 1);
    QVERIFY(!panel.isEditPending());
    // The second half of the drag reaches 20 before the next tick, which commits that last value
    // with the same kind as the first.
    for (int v = 11; v <= 20; ++v)
        slider->setValue(v);
    panel.slotTimer();
    // A second tick of the same drag folds into the first undo step.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Modify Temperature"));
    QCOMPARE(balanceSteps(*controller->project()), QVariant(QPoint(20, 0)));
    // The folded command still holds the state from before the first tick, so undo goes from 20 to
    // 0 and not to 10. The slider has to follow.
    stack->undo();
    QCOMPARE(balanceSteps(*controller->project()), QVariant(QPoint(0, 0)));
    QCOMPARE(slider->value(), 0);
}

// The temperature edit beforehand gives the stack a command of another kind, which shows that a
// pick becomes a step of its own and does not fold into it.
void TestProcessingPanels::levelsSampledNeutralColor()
{
    const auto controller = makeController();
    LevelsPropertiesWidget panel(controller);
    QUndoStack *stack = controller->undoStack();
    field<QSlider>(&panel, "temperatureSlider")->setValue(10);
    panel.slotTimer();
    QCOMPARE(stack->count(), 1);

    // The panel takes sampled colours just while this button is checked. It is not checked again
    // below, so it must stay down after a pick.
    field<QPushButton>(&panel, "eyedropper")->setChecked(true);
    // The colour before processing counts; the processed one is ignored.
    const QColor sample = QColor::fromRgbF(0.8f, 0.5f, 0.4f);
    panel.setSampledColor(sample, Qt::black);
    QCOMPARE(stack->count(), 2);
    QCOMPARE(stack->command(1)->text(), QStringLiteral("Pick Neutral Color"));
    QCOMPARE(stack->command(1)->id(), 7);
    float temperature = 0, tint = 0;
    // The expected steps come from the same conversion the project reader uses. QColor keeps
    // channels as integers, and rounding to slider steps absorbs that small loss.
    temperatureTintFromNeutralColor({0.8f, 0.5f, 0.4f}, temperature, tint);
    QCOMPARE(balanceSteps(*controller->project()), QVariant(QPoint(qRound(200.0 * temperature), qRound(200.0 * tint))));
    // A colour without blue gives temperature 0; tint alone changes.
    panel.setSampledColor(QColor::fromRgbF(0.5f, 0.5f, 0.0f), Qt::black);
    // Two picks in a row have the same kind and still count as two steps, so each sampled colour
    // can be undone by itself.
    QCOMPARE(stack->count(), 3);
    QCOMPARE(balanceSteps(*controller->project()).toPoint().x(), 0);
}

// The last row starts with a polygon shared by all columns, which changes what the copy has to do
// to the original.
void TestProcessingPanels::maskCopies_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("reuseColumns");
    QTest::newRow("no") << QMessageBox::No << false;
    QTest::newRow("yes") << QMessageBox::Yes << false;
    QTest::newRow("yes, polygon reused in all columns") << QMessageBox::Yes << true;
}

void TestProcessingPanels::maskCopies()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, reuseColumns);

    // Twelve columns and one row; the polygon sits on column 3, so a full copy has to add eleven
    // more.
    const auto controller = makeController(12, 1);
    WzObjectProject &p = *controller->project();
    const auto polygon = addMaskPolygon(p, 3, reuseColumns);
    MaskPropertiesWidget panel(controller);
    panel.setActiveMaskPoly(polygon);
    panel.updateValues();
    const QString before = projectState(p);

    // The answer is set up before the button is pressed, because the question comes up while the
    // signal is still being handled.
    answerNextMessageBox(answer);
    emit field<QPushButton>(&panel, "copyColumns")->pressed();
    QUndoStack *stack = controller->undoStack();
    // Declining must leave the list, the flags and the stack as they were, so the whole state is
    // compared.
    if (answer == QMessageBox::No) {
        QCOMPARE(stack->count(), 0);
        COMPARE_STATE(projectState(p), before);
        return;
    }
    // All eleven copies belong to one command, so one undo removes them together.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->undoText(), QStringLiteral("Copy mask to columns"));
    QCOMPARE(p.elements().size(), 12);
    QList<int> columns;
    QSet<QString> ids;
    // The braced lower-case form is the one QUuid::toString() gives, so copies get fresh ids
    // instead of repeating the original's.
    const QRegularExpression braced(
        QStringLiteral("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$"));
    for (const WzObjectElementSPtr &element : p.elements()) {
        const auto copy = element.objectCast<WzObjectElementMaskPoly>();
        QVERIFY(copy);
        // With one polygon per column, a flag still set would show each polygon on all columns
        // again. That is why the original has to lose it too.
        QVERIFY(!copy->reuseColumn);
        QCOMPARE(copy->polygon, polygon->polygon);
        columns.append(copy->column);
        // The original keeps its id Mask01, which does not have the braced form, so it is left out
        // of this check.
        if (copy != polygon) {
            QVERIFY2(braced.match(copy->id).hasMatch(), qPrintable(copy->id));
            ids.insert(copy->id);
        }
    }
    // The order of the elements in the list is not part of the rule, so the columns are sorted
    // first. The result proves that no column is missing or doubled, column 3 included.
    std::sort(columns.begin(), columns.end());
    QCOMPARE(columns, QList<int>({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    // A set drops duplicates, so a size of 11 means that the eleven copies have eleven different
    // ids.
    QCOMPARE(ids.size(), 11);

    stack->undo();
    COMPARE_STATE(projectState(p), before);
    // The flag is read through the pointer from before the copy, so undo has to restore that same
    // object.
    QCOMPARE(polygon->reuseColumn, reuseColumns);
}

// At most one of the mode buttons may be down. Turning one on releases the previous one silently;
// the signal counts below tell which changes are announced and which are not.
void TestProcessingPanels::transformationModes()
{
    const auto controller = makeController();
    processing(*controller->project())->transform()->setEnable(true);
    TransformationPropertiesWidget panel(controller);
    QSignalSpy individual(&panel, &TransformationPropertiesWidget::toggleIndividualTransformMode);
    QSignalSpy major(&panel, &TransformationPropertiesWidget::toggleDewobbleMajorMode);
    QSignalSpy minor(&panel, &TransformationPropertiesWidget::toggleDewobbleMinorMode);
    QSignalSpy rowOffset(&panel, &TransformationPropertiesWidget::toggleRowOffsetMode);
    // Gives the signal counts as individual, major, minor, row offset. They add up over the test,
    // so each expected string includes the steps before it.
    const auto emitted = [&] {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(individual.size())
            .arg(major.size())
            .arg(minor.size())
            .arg(rowOffset.size());
    };
    auto *individualMode = field<QPushButton>(&panel, "individualMode");
    auto *majorMode = field<QPushButton>(&panel, "majorMode");
    auto *minorMode = field<QPushButton>(&panel, "minorMode");

    individualMode->click();
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    // The panel is not shown and cannot get real focus, so the event is sent straight to the box.
    // Entering a field with the mouse turns on the mode that belongs to it.
    QApplication::sendEvent(field<QSpinBox>(&panel, "minorY"), &focusIn);
    QVERIFY(minorMode->isChecked());
    QVERIFY(!individualMode->isChecked());
    // Individual was announced once when it went on. Its release by the minor mode adds nothing,
    // or the first number would be 2.
    QCOMPARE(emitted(), QStringLiteral("1 0 1 0"));
    QCOMPARE(minor.last().at(0).toBool(), true);

    // The first click turns major on and releases minor; the second turns major off. A user's own
    // switch is announced both ways, so major counts 2 while minor stays at 1.
    majorMode->click();
    QVERIFY(!minorMode->isChecked());
    majorMode->click();
    QCOMPARE(emitted(), QStringLiteral("1 2 1 0"));
    QCOMPARE(major.at(0).at(0).toBool(), true);
    QCOMPARE(major.at(1).at(0).toBool(), false);

    // Major goes on a third time and is then ended from outside without a signal. Focusing the
    // anchor field must not bring a mode back, so the counts end at "1 3 1 0".
    majorMode->click();
    panel.turnOffTransformModes();
    panel.focusDewobbleAnchorImage();
    QVERIFY(!majorMode->isChecked());
    QCOMPARE(emitted(), QStringLiteral("1 3 1 0"));
    // Modes are a matter of the view and not of the project, so none of this can be undone.
    QCOMPARE(controller->undoStack()->count(), 0);
}

void TestProcessingPanels::eyedropperEndsWhenHidden_data()
{
    QTest::addColumn<PanelFactory>("make");
    QTest::newRow("crop") << factory<CropPropertiesWidget>();
    QTest::newRow("levels") << factory<LevelsPropertiesWidget>();
    QTest::newRow("masks") << factory<MaskPropertiesWidget>();
}

// A hidden panel must not keep the viewer in sampling mode, so hiding it releases the button and
// announces the end.
void TestProcessingPanels::eyedropperEndsWhenHidden()
{
    QFETCH(PanelFactory, make);
    const auto controller = makeController();
    std::unique_ptr<QWidget> panel(make(controller));
    // The panel class is not known at compile time here, so the signal is named by its text
    // signature, which these three panels share.
    QSignalSpy mode(panel.get(), SIGNAL(signalEyedropperMode(bool)));
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    auto *eyedropper = field<QPushButton>(panel.get(), "eyedropper");
    // With its feature off a panel may have this button disabled, as the crop does, and click()
    // would then do nothing.
    eyedropper->setEnabled(true);
    eyedropper->click();
    QCOMPARE(mode.size(), 1);
    QCOMPARE(mode.last().at(0).toBool(), true);
    // Hiding sends false exactly once, as the count going from 1 to 2 shows.
    panel->hide();
    QVERIFY(!eyedropper->isChecked());
    QCOMPARE(mode.size(), 2);
    QCOMPARE(mode.last().at(0).toBool(), false);
    // Showing the panel again does not resume sampling; the user has to press the button anew.
    panel->show();
    QVERIFY(!eyedropper->isChecked());
    QCOMPARE(mode.size(), 2);
}

// The panels work on the same project one after another, each with its own settings. Enabling is
// done with a click where the panel has to react to its own command.
void TestProcessingPanels::controlsFollowEnable()
{
    const auto controller = makeController(4, 1);
    WzObjectProject &p = *controller->project();

    CropPropertiesWidget crop(controller);
    QVERIFY(!field<QSpinBox>(&crop, "x")->isEnabled());
    QVERIFY(!field<QPushButton>(&crop, "eyedropper")->isEnabled());
    field<QCheckBox>(&crop, "enable")->click();
    QVERIFY(field<QSpinBox>(&crop, "x")->isEnabled());
    QVERIFY(field<QPushButton>(&crop, "eyedropper")->isEnabled());

    // The mask eyedropper stays usable with masks off; a one-row, one-state project shows
    // only the column reuse row; without a polygon that group is off.
    MaskPropertiesWidget masks(controller);
    masks.updateValues();
    QVERIFY(field<QPushButton>(&masks, "eyedropper")->isEnabled());
    QVERIFY(!field<QSpinBox>(&masks, "feather")->isEnabled());
    // The panel itself is not shown, so isVisible() would be false for every child. isHidden()
    // tells whether the panel has hidden this widget in particular.
    QVERIFY(!field<QCheckBox>(&masks, "reuseColumns")->isHidden());
    QVERIFY(field<QCheckBox>(&masks, "reuseRows")->isHidden());
    QVERIFY(field<QCheckBox>(&masks, "reuseStates")->isHidden());
    field<QCheckBox>(&masks, "enable")->click();
    // Switching masks on is not enough for this group; it also needs an active polygon, which
    // comes next.
    QVERIFY(!field<QGroupBox>(&masks, "polygonGroup")->isEnabled());
    masks.setActiveMaskPoly(addMaskPolygon(p, 0, false));
    masks.updateValues();
    QVERIFY(field<QGroupBox>(&masks, "polygonGroup")->isEnabled());

    SharpenPropertiesWidget sharpen(controller);
    // The sliders hold tenths in whole numbers: an amount of 60 stands at 600 and a radius of 1.2
    // at 12.
    QCOMPARE(field<QSlider>(&sharpen, "amountSlider")->value(), 600);
    QCOMPARE(field<QSlider>(&sharpen, "radiusSlider")->value(), 12);
    QVERIFY(!field<QSlider>(&sharpen, "amountSlider")->isEnabled());
    // Reset stays usable with sharpening off, unlike the sliders.
    QVERIFY(field<QPushButton>(&sharpen, "reset")->isEnabled());

    TransformationPropertiesWidget images(controller);
    QVERIFY(!field<QGroupBox>(&images, "individualGroup")->isEnabled());
    QVERIFY(field<QDoubleSpinBox>(&images, "scale")->isHidden());
    QVERIFY(field<QGroupBox>(&images, "rowOffsetGroup")->isHidden());
    // The input type is written straight into the configuration, so the panel is refilled by hand
    // before its layout is looked at.
    useModelInput(p);
    images.updateValues();
    QVERIFY(field<QGroupBox>(&images, "individualGroup")->isHidden());
    QVERIFY(!field<QDoubleSpinBox>(&images, "scale")->isHidden());
    // A scale of 0 would collapse the model to a point, so the box must not be able to reach it.
    QVERIFY(field<QDoubleSpinBox>(&images, "scale")->minimum() > 0);
}

void TestProcessingPanels::panelsOutliveTheirProject_data()
{
    QTest::addColumn<PanelFactory>("make");
    QTest::newRow("crop") << factory<CropPropertiesWidget>();
    QTest::newRow("levels") << factory<LevelsPropertiesWidget>();
    QTest::newRow("masks") << factory<MaskPropertiesWidget>();
    QTest::newRow("sharpen") << factory<SharpenPropertiesWidget>();
    QTest::newRow("transformation") << factory<TransformationPropertiesWidget>();
}

// Once the window's controller and its project are gone, widget changes do nothing.
void TestProcessingPanels::panelsOutliveTheirProject()
{
    QFETCH(PanelFactory, make);
    // Not const as elsewhere, because the test lets go of the controller below while the panel
    // lives on.
    auto controller = makeController();
    std::unique_ptr<QWidget> panel(make(controller));
    // This drops the test's own share. The project goes away only if the panel holds no owning
    // pointer, which is what the rest of the test depends on.
    controller.reset();
    for (QCheckBox *box : panel->findChildren<QCheckBox *>())
        box->click();
    // setValue() signals a change on disabled boxes too, so these slots run whatever the enable
    // flags say. A box already at its maximum stays there and signals nothing.
    for (QSpinBox *box : panel->findChildren<QSpinBox *>())
        box->setValue(box->value() + 1);
    // QDoubleSpinBox is not a QSpinBox; both derive from QAbstractSpinBox, so it needs a loop of
    // its own.
    for (QDoubleSpinBox *box : panel->findChildren<QDoubleSpinBox *>())
        box->setValue(box->value() + 1);
    // The signal is emitted directly, so reset and copy run even if their buttons are disabled.
    for (QPushButton *button : panel->findChildren<QPushButton *>())
        emit button->pressed();
    // Refill and timer tick are the two ways in that need no widget. There is nothing to compare
    // at the end: the test passes if none of these calls touches the destroyed project.
    QMetaObject::invokeMethod(panel.get(), "updateValues");
    if (auto *levels = qobject_cast<LevelsPropertiesWidget *>(panel.get()))
        levels->slotTimer();
}

void TestProcessingPanels::screenshot()
{
    // The offscreen platform draws the light palette: match it.
    QSettings().setValue(QStringLiteral("General/darktheme"), false);
    const auto controller = makeController();
    WzObjectProject &p = *controller->project();
    processing(p)->levels()->setEnable(true);
    processing(p)->levels()->setBlackPoint(20);
    processing(p)->levels()->setGamma(1.3f);
    processing(p)->levels()->setWhitePoint(235);
    // A made-up picture gives the histogram a spread of values to draw. It is 256 pixels wide, so
    // x / 40.0 runs to about 6.4, just over one full sine wave.
    QImage gradient(256, 64, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        for (int x = 0; x < gradient.width(); ++x) {
            // v stays between about 36 and 219: 128 plus or minus 60 from the sine, and -32 to 31
            // from the row. At x 0, y 32 it is 128. Green lies 20 above and blue 30 below, so the
            // three channels get shifted histograms.
            const int v = std::clamp(int(128 + 60 * std::sin(x / 40.0) + (y - 32)), 0, 255);
            gradient.setPixel(x, y, qRgb(v, std::clamp(v + 20, 0, 255), std::max(v - 30, 0)));
        }
    }
    auto image = WzImageSPtr::create();
    image->setQImage(gradient, 1);
    LevelsPropertiesWidget panel(controller);
    panel.resize(340, 420);
    // The image is set after the panel exists, so the histogram has to be filled through the
    // project's change and not by the constructor.
    p.setCurrentImage(image);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));
    // Nothing compares the picture itself. The test checks that the panel can be drawn and saved,
    // and leaves the image in the working directory to be looked at.
    const QImage shot = panel.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.save(QStringLiteral("levels-panel.png")));
}

QTEST_MAIN(TestProcessingPanels)
#include "tst_processingpanels.moc"
