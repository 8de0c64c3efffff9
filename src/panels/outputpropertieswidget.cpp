/*
 * Builds the panel that edits a web output and carries values both ways between its fields and the
 * output. The constructor builds the collapsible sections; updateOutput fills the fields from the
 * current output, with updating set so that their signals start no command. Field changes go to
 * outputEdited, which compares the fields with the output, writes the differences into a copy and
 * hands it to the controller as one command. The level and menu link tables bring copies of their
 * own through two slots. Before each such command the panel makes the copy its current output.
 */
#include "panels/outputpropertieswidget.h"

#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "output/template/form/htmltemplateform.h"
#include "panels/levelsedittabel.h"
#include "panels/menulinksedittable.h"
#include "panels/outputcopy.h"
#include "panels/panellayout.h"
#include "panels/wzprocpanelhelpers.h"
#include "project/wzobjectprojectcontroller.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wzfieldplace.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/table/assetsedittable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Doubles of the output are compared in single precision, the precision the player reads.
bool sameFloat(double a, double b)
{
    // The tolerance is relative to the smaller value: 1 and 1.000001 count as equal, 100 and
    // 100.01 do not. Zero equals only zero, since the right side is 0 as soon as one of the two is
    // 0.
    const float fa = float(a);
    const float fb = float(b);
    return std::abs(fa - fb) * 100000.f <= std::min(std::abs(fa), std::abs(fb));
}

// A stored value the field cannot show exactly (out of range, more decimals) travels with
// another field's edit as stored; only a field the user changed carries its own value.
double keepStored(const QDoubleSpinBox *spin, double stored)
{
    // Works out what the box shows for the stored value and compares that with what it holds now.
    // With two decimals a stored 1.234 shows as 1.23: a box still at 1.23 gives back 1.234, one
    // set to 1.24 gives 1.24. With a maximum of 100 a stored 250 shows as 100 and stays 250 until
    // the user changes it.
    const double factor = std::pow(10.0, spin->decimals());
    const double shown = std::clamp(std::round(stored * factor) / factor, spin->minimum(), spin->maximum());
    return sameFloat(spin->value(), shown) ? stored : spin->value();
}

// The selected item's value, or the stored one while no item is selected.
int keepStored(const QComboBox *box, int stored)
{
    return box->currentIndex() < 0 ? stored : box->currentData().toInt();
}

// The comparison of the edit routine: each field that differs is written into the copy, and
// the last one names the command's kind.
struct Comparison
{
    // Stays OutputNone until a field differs, which is how outputEdited knows that there is
    // nothing to do.
    ObjectOutputProperty kind = OutputNone;

    // Returns its argument, so that the caller can test and record in one step. A later difference
    // overwrites an earlier kind: if the quality and the window width both differ, the command is
    // named after the width, which is compared later.
    bool differs(bool changed, ObjectOutputProperty fieldKind)
    {
        if (changed)
            kind = fieldKind;
        return changed;
    }

    // Base is the class that declares the accessors, which may be a base class of Node. Getter and
    // setter must name the same class, and the getter, the setter and the value must agree on T,
    // or the template arguments cannot be deduced. Fields that do not go through here call differs
    // themselves.
    template <typename Node, typename Base, typename T>
    void field(const Node *stored, Node *copy, T (Base::*get)() const, void (Base::*set)(const T &), const T &value,
               ObjectOutputProperty fieldKind)
    {
        if (differs(value != (stored->*get)(), fieldKind))
            (copy->*set)(value);
    }

    // Doubles compare in single precision; a value the box only rounds stays as stored.
    template <typename Node, typename Base, typename T>
    void fuzzy(const Node *stored, Node *copy, T (Base::*get)() const, void (Base::*set)(const T &),
               const QDoubleSpinBox *box, ObjectOutputProperty fieldKind)
    {
        // For an untouched box keepStored returns the stored number itself, so the comparison
        // below finds no difference, even if the box shows it rounded or cut to its range.
        const double value = keepStored(box, double((stored->*get)()));
        if (differs(!sameFloat(value, double((stored->*get)())), fieldKind))
            (copy->*set)(T(value));
    }
};

void selectData(QComboBox *box, const QVariant &data)
{
    // findData gives -1 for a value that has no item, which leaves the box without a selection.
    // keepStored then returns the stored value, so a value unknown to the list survives edits of
    // other fields.
    box->setCurrentIndex(box->findData(data));
}

// Template values as the document keeps them, each as its text.
QVariantMap asStored(const QVariantMap &values)
{
    // A form value may be a number or a flag; as text it can be compared with the stored map like
    // with like. A 5 from the form becomes the text 5.
    QVariantMap texts;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        texts.insert(it.key(), it.value().toString());
    return texts;
}

QString slashForm(const QString &path)
{
    // Lets two paths that differ only in their separators compare as equal: out\page.htm and
    // out/page.htm both give out/page.htm. The replacement works on a copy, as replace changes the
    // string it is called on.
    return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QLabel *label(const QString &text, QWidget *parent)
{
    return new QLabel(text, parent);
}

QSpinBox *spinBox(QWidget *parent, int minimum, int maximum, int step = 1, const QString &suffix = QString())
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    spin->setSuffix(suffix);
    return spin;
}

QDoubleSpinBox *doubleSpinBox(QDoubleSpinBox *spin, double minimum, double maximum, int decimals)
{
    // The caller creates the box, so that a derived class such as WzDoubleSpinBox can be passed
    // in. The decimals come before the range, because Qt rounds the limits to the number of
    // decimals in force.
    spin->setDecimals(decimals);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(1);
    return spin;
}

// A slider tied to a spin box in both directions; only the spin box edits.
QSlider *tiedSlider(QSpinBox *spin, QWidget *parent)
{
    // The two connections do not run in a circle: setValue emits valueChanged only if the value
    // really changes, so the echo ends at the side that started. The slider takes over the limits
    // the spin box has now; a later change of that range is not followed.
    auto *slider = new QSlider(parent);
    slider->setRange(spin->minimum(), spin->maximum());
    slider->setOrientation(Qt::Horizontal);
    slider->setRange(spin->minimum(), spin->maximum());
    QObject::connect(slider, &QAbstractSlider::valueChanged, spin, &QSpinBox::setValue);
    QObject::connect(spin, &QSpinBox::valueChanged, slider, &QAbstractSlider::setValue);
    return slider;
}

WzColorButton *colorButton(QWidget *parent)
{
    auto *button = new WzColorButton;
    button->setParent(parent);
    return button;
}

// The content grid of a section: its fields take their natural size where the dock has the
// room, and give way down to their least where it has not.
QGridLayout *sectionGrid(QWidget *content)
{
    return new QGridLayout(content);
}

// What the tile file name field shows at least, in characters.
constexpr int TileNameMinimumCharacters = 12;

} // namespace

OutputPropertiesWidget::OutputPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : PropsPanel(controller, parent)
{
    // The order of these calls is the order of the sections on the panel. buildImage must also
    // come before buildAdvanced, which calls multiResToggled, and that reads the radio buttons,
    // path widgets and level table made in buildImage.
    buildAutoPlay();
    buildHotspots();
    buildHtml();
    buildControl();
    buildImage();
    buildAdvanced();
    layout->addStretch();
    // A value typed for one output stays with it while another one is shown; showing it makes
    // that output the active one again.
    setFieldPlace(this, {[this] {
                             // The guarded pointer is captured by value, so the subject can still
                             // tell that its output has been deleted after the panel has moved on
                             // to another one.
                             const QPointer<RtvConfigObjectOutputItem> output = m_currentOutput;
                             return WzFieldSubject{QVariant::fromValue(static_cast<QObject *>(output.data())),
                                                   [output] { return !output.isNull(); }};
                         },
                         [this](QWidget *, const WzFieldSubject &subject) {
                             const WzObjectProjectSPtr p = project();
                             auto *output = qobject_cast<RtvConfigObjectOutputItem *>(subject.key.value<QObject *>());
                             if (p && output && subject.lives() && output != m_currentOutput)
                                 p->setActiveOutput(output, true);
                         }});
}

OutputPropertiesWidget::~OutputPropertiesWidget()
{
    // The form's widget has no parent outside the template dialog; the form takes it along.
    delete m_templateForm;
}

// The header member is passed by reference and set here. Header and content go into the panel's
// layout as neighbours, the content directly below its header.
void OutputPropertiesWidget::addSection(WzCollapseHeader *&header, const QString &title, QWidget *content)
{
    header = new WzCollapseHeader(title, content, this);
    layout->addWidget(header);
    layout->addWidget(content);
    header->setVisible(true);
    addHeader(header, false);
}

WzFileLabelEdit *OutputPropertiesWidget::fileLabel(const QString &caption, bool folder, bool save)
{
    // There may be no project yet; the field then starts with an empty base folder.
    // basePathChanged sets the folder again for the HTML file, the output file and the skin image
    // path. For a file to write the arguments are false and true, giving a file choice that need
    // not exist; for a folder they are true and false, giving a folder choice with openExisting
    // set.
    const WzObjectProjectSPtr p = project();
    auto *field = new WzFileLabelEdit(QString(), nullptr, {}, false);
    setUpFileField(field, caption, p ? p->basePath(true) : QString());
    field->selectFolder = folder;
    field->openExisting = !save;
    // Where the user puts an output, the project may write it.
    field->chosenFor = WzChosenFiles::Use::Write;
    chooseForProject(field, p);
    return field;
}

void OutputPropertiesWidget::buildAutoPlay()
{
    auto *content = new QWidget(this);
    auto *grid = new QGridLayout(content);
    autoPlayMode = new QComboBox(content);
    // Each item carries its mode as data, and reading and selecting go by that data instead of the
    // position in the list.
    for (int mode = 0; mode <= 3; ++mode)
        autoPlayMode->addItem(enumLabel(WzConfigEnum::QtvrAutoPlayType, mode), mode);
    // Negative speeds are allowed. A stored speed or delay outside these limits is shown cut to
    // the limit, but outputEdited compares through fuzzy and leaves it stored as it was.
    autoPlaySpeed = doubleSpinBox(new QDoubleSpinBox(content), -100, 100, 2);
    autoPlayDelay = doubleSpinBox(new QDoubleSpinBox(content), 0, 10000, 2);
    grid->addWidget(label(tr("Mode:"), content), 0, 0);
    grid->addLayout(rowWithStretch({autoPlayMode}), 0, 1);
    grid->addWidget(label(tr("Speed:"), content), 1, 0);
    grid->addLayout(rowWithStretch({autoPlaySpeed}), 1, 1);
    grid->addWidget(label(tr("Delay:"), content), 2, 0);
    grid->addLayout(rowWithStretch({autoPlayDelay}), 2, 1);
    addSection(autoPlayHeader, tr("Auto Play"), content);

    // Connected only now that the box is filled: the first addItem selects that item and emits
    // currentIndexChanged, which would otherwise call outputEdited during construction. The other
    // build functions also make their connections last.
    connect(autoPlayMode, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::outputEdited);
    for (QDoubleSpinBox *spin : {autoPlaySpeed, autoPlayDelay})
        connect(spin, &QDoubleSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
}

void OutputPropertiesWidget::buildHotspots()
{
    auto *content = new QWidget(this);
    auto *grid = sectionGrid(content);

    hotspotTextBox = new QGroupBox(tr("Hotspot Textbox"), content);
    hotspotTextBox->setCheckable(true);
    auto *text = new QGridLayout(hotspotTextBox);
    hotspotWidth = spinBox(hotspotTextBox, 0, 9999, 10);
    hotspotHeight = spinBox(hotspotTextBox, 0, 9999, 10);
    hotspotTimesLabel = label(QStringLiteral("x"), hotspotTextBox);
    hotspotAutoSize = new QCheckBox(tr("Auto"), hotspotTextBox);
    hotspotTextColor = colorButton(hotspotTextBox);
    hotspotWordWrap = new QCheckBox(tr("Word wrap"), hotspotTextBox);
    hotspotBackground = new QCheckBox(hotspotTextBox);
    hotspotBackgroundColor = colorButton(hotspotTextBox);
    hotspotBorder = new QCheckBox(hotspotTextBox);
    hotspotBorderColor = colorButton(hotspotTextBox);
    hotspotBorderRadius = new QSpinBox(hotspotTextBox);
    text->addWidget(label(tr("Size:"), hotspotTextBox), 0, 0);
    // Two rows where one would be wider than a properties dock.
    text->addLayout(rowWithStretch({hotspotWidth, hotspotTimesLabel, hotspotHeight}), 0, 1);
    text->addWidget(hotspotAutoSize, 1, 1);
    text->addWidget(label(tr("Text:"), hotspotTextBox), 2, 0);
    text->addLayout(rowWithStretch({label(tr("Color:"), hotspotTextBox), hotspotTextColor}), 2, 1);
    text->addWidget(hotspotWordWrap, 3, 1);
    text->addWidget(label(tr("Background:"), hotspotTextBox), 4, 0);
    text->addLayout(rowWithStretch({label(tr("Visible:"), hotspotTextBox), hotspotBackground}), 4, 1);
    text->addLayout(rowWithStretch({label(tr("Color:"), hotspotTextBox), hotspotBackgroundColor}), 5, 1);
    text->addWidget(label(tr("Border:"), hotspotTextBox), 6, 0);
    text->addLayout(rowWithStretch({label(tr("Visible:"), hotspotTextBox), hotspotBorder}), 6, 1);
    text->addLayout(rowWithStretch({label(tr("Color:"), hotspotTextBox), hotspotBorderColor}), 7, 1);
    text->addLayout(rowWithStretch({label(tr("Radius:"), hotspotTextBox), hotspotBorderRadius}), 8, 1);
    grid->addWidget(hotspotTextBox, 0, 0, 1, 2);

    auto *polygons = new QGroupBox(tr("Polygon Hotspots"), content);
    auto *poly = new QGridLayout(polygons);
    polygonViewMode = new QComboBox(polygons);
    polygonViewMode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The list position is not the mode here: the fifth item, at index 4, carries -1. Code that
    // used currentIndex as the mode would store a wrong value.
    for (int mode : {0, 1, 2, 3, -1})
        polygonViewMode->addItem(enumLabel(WzConfigEnum::PolygonViewMode, mode), mode);
    polygonBackgroundColor = colorButton(polygons);
    polygonBorderColor = colorButton(polygons);
    polygonBackgroundColor->setShowAlpha(true);
    polygonBorderColor->setShowAlpha(true);
    // The view mode's names are long: its caption stands above it.
    poly->addWidget(label(tr("View Mode:"), polygons), 0, 0, 1, 2);
    poly->addLayout(rowWithStretch({polygonViewMode}), 1, 0, 1, 2);
    poly->addWidget(label(tr("Background Color:"), polygons), 2, 0);
    poly->addLayout(rowWithStretch({polygonBackgroundColor}), 2, 1);
    poly->addWidget(label(tr("Border Color:"), polygons), 3, 0);
    poly->addLayout(rowWithStretch({polygonBorderColor}), 3, 1);
    grid->addWidget(polygons, 1, 0, 1, 2);
    addSection(hotspotsHeader, tr("Hotspots"), content);

    connect(hotspotTextBox, &QGroupBox::toggled, this, &OutputPropertiesWidget::outputEdited);
    for (QSpinBox *spin : {hotspotWidth, hotspotHeight, hotspotBorderRadius})
        connect(spin, &QSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
    // A connection of its own, apart from outputEdited: the enabled state must also follow when
    // updateOutput sets the check box, and outputEdited returns at once during that time.
    connect(hotspotAutoSize, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::hotspotTextboxAutosizeChanged);
    for (QCheckBox *box : {hotspotAutoSize, hotspotWordWrap, hotspotBackground, hotspotBorder})
        connect(box, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    for (WzColorButton *button :
         {hotspotTextColor, hotspotBackgroundColor, hotspotBorderColor, polygonBackgroundColor, polygonBorderColor})
        connect(button, &WzColorButton::signalColorChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(polygonViewMode, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::outputEdited);
}

void OutputPropertiesWidget::buildHtml()
{
    auto *content = new QWidget(this);
    auto *grid = sectionGrid(content);
    windowWidth = spinBox(content, 0, 9999, 10, QStringLiteral("px"));
    windowHeight = spinBox(content, 0, 9999, 10, QStringLiteral("px"));
    keepAspectRatio = new QCheckBox(tr("Keep aspect ratio"), content);
    grid->addWidget(label(tr("Window Size:"), content), 0, 0);
    grid->addLayout(rowWithStretch({windowWidth, label(QStringLiteral("x"), content), windowHeight}), 0, 1);
    grid->addWidget(keepAspectRatio, 1, 1);
    grid->addItem(new QSpacerItem(10, 10), 2, 0);

    htmlFileBox = new QGroupBox(tr("HTML File"), content);
    htmlFileBox->setCheckable(true);
    auto *file = new QGridLayout(htmlFileBox);
    templateBox = new QComboBox(htmlFileBox);
    templateBox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    editTemplateButton = new QPushButton(QIcon(QStringLiteral(":/images/actions/tool.png")), QString(), htmlFileBox);
    editTemplateButton->setToolTip(tr("Edit Template"));
    editTemplateButton->setAutoDefault(false);
    formatBox = new QComboBox(htmlFileBox);
    // Formats to start with. Once htmlUpdateTemplate has built a form it replaces them by the
    // template's own formats, or by one item for any file if the template names none.
    formatBox->addItem(tr("HTML (.htm)"), QStringLiteral("htm"));
    formatBox->addItem(tr("HTML (.html)"), QStringLiteral("html"));
    htmlOutputFile = fileLabel(tr("Output File"), false, true);
    file->addWidget(label(tr("Template:"), htmlFileBox), 0, 0);
    file->addLayout(rowWithStretch({templateBox, editTemplateButton}), 0, 1);
    file->addWidget(label(tr("Format:"), htmlFileBox), 1, 0);
    file->addLayout(rowWithStretch({formatBox}), 1, 1);
    file->addWidget(label(tr("Output File:"), htmlFileBox), 2, 0);
    file->addLayout(rowWithStretch({htmlOutputFile, htmlOutputFile->openButton}), 2, 1);
    grid->addWidget(htmlFileBox, 3, 0, 1, 2);
    addSection(htmlHeader, tr("HTML"), content);

    // The partner value follows first, so that one command carries both sides of the size.
    for (QSpinBox *spin : {windowWidth, windowHeight}) {
        // Slots run in the order they were connected. htmlWindowSizeChanged holds updating while
        // it sets the partner, so the partner's own signal makes no command; outputEdited then
        // reads both values. With the aspect ratio kept and an image of 2000 x 1000, a width of
        // 800 first sets the height to 400, and one command carries 800 x 400.
        connect(spin, &QSpinBox::valueChanged, this, &OutputPropertiesWidget::htmlWindowSizeChanged);
        connect(spin, &QSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
    }
    connect(keepAspectRatio, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(htmlFileBox, &QGroupBox::toggled, this, &OutputPropertiesWidget::outputEdited);
    // The form of the new template must be in place before outputEdited runs, because the
    // template's values are read from that form. The other way round, the values of the previous
    // template's form would be stored with the new template's name.
    connect(templateBox, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::htmlUpdateTemplate);
    connect(templateBox, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(editTemplateButton, &QPushButton::clicked, this, &OutputPropertiesWidget::htmlEditTemplate);
    connect(formatBox, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::htmlOutputFormatChanged);
    // Selects the format that fits the typed file name before the edit is made. It does so with
    // updating set, so that htmlOutputFormatChanged does not write an extension back into the
    // field.
    connect(htmlOutputFile, &WzFileLabelEdit::editingFinished, this, &OutputPropertiesWidget::htmlOutputFileChanged);
    connect(htmlOutputFile, &WzFileLabelEdit::editingFinished, this, &OutputPropertiesWidget::outputEdited);
}

void OutputPropertiesWidget::buildControl()
{
    auto *content = new QWidget(this);
    auto *grid = sectionGrid(content);

    auto *menu = new QGroupBox(tr("Context Menu"), content);
    auto *menuGrid = new QGridLayout(menu);
    menuGrid->setColumnStretch(1, 2);
    fullscreenItem = new QCheckBox(tr("Add 'Fullscreen' item"), menu);
    hideAboutBox = new QCheckBox(tr("Hide 'Created with Rotavista'"), menu);
    menuLinks = new MenuLinksEditTable;
    menuLinks->setParent(menu);
    menuLinks->setSelectionMode(false, 12);
    // Captions above what they name: the table and the items take the whole width.
    menuGrid->addWidget(label(tr("Menu Links:"), menu), 0, 0, 1, 2);
    menuGrid->addWidget(menuLinks, 1, 0, 1, 2);
    menuGrid->addWidget(label(tr("Default Items:"), menu), 2, 0, 1, 2);
    menuGrid->addWidget(fullscreenItem, 3, 0, 1, 2);
    menuGrid->addWidget(hideAboutBox, 4, 0, 1, 2);
    grid->addWidget(menu, 0, 0, 1, 2);

    auto *controlBox = new QGroupBox(tr("Control"), content);
    auto *control = new QGridLayout(controlBox);
    sensitivity = spinBox(controlBox, 1, 20);
    sensitivitySlider = tiedSlider(sensitivity, controlBox);
    inertia = new QCheckBox(tr("Enable"), controlBox);
    mouseLocked = new QCheckBox(tr("Disable"), controlBox);
    doubleClickFullscreen = new QCheckBox(tr("Toggle Fullscreen"), controlBox);
    wheelLocked = new QCheckBox(tr("Disable"), controlBox);
    wheelInvert = new QCheckBox(tr("Invert"), controlBox);
    wheelSpeed = new WzDoubleSpinBox(controlBox);
    doubleSpinBox(wheelSpeed, 0, 100, 1);
    keyboardLocked = new QCheckBox(tr("Disable"), controlBox);
    control->addWidget(label(tr("Sensitivity:"), controlBox), 0, 0);
    control->addLayout(
        rowWithStretch({sensitivity, label(tr("low"), controlBox), sensitivitySlider, label(tr("high"), controlBox)}),
        0, 1);
    control->addWidget(label(tr("Inertia:"), controlBox), 1, 0);
    control->addLayout(rowWithStretch({inertia}), 1, 1);
    control->addWidget(label(tr("Mouse:"), controlBox), 2, 0);
    control->addLayout(rowWithStretch({mouseLocked}), 2, 1);
    control->addWidget(label(tr("Double-Click:"), controlBox), 3, 0);
    control->addLayout(rowWithStretch({doubleClickFullscreen}), 3, 1);
    control->addWidget(label(tr("Mouse Wheel:"), controlBox), 4, 0);
    control->addLayout(rowWithStretch({wheelLocked, wheelInvert}), 4, 1);
    control->addLayout(rowWithStretch({label(tr("Speed:"), controlBox), wheelSpeed}), 5, 1);
    control->addWidget(label(tr("Keyboard:"), controlBox), 6, 0);
    control->addLayout(rowWithStretch({keyboardLocked}), 6, 1);
    grid->addWidget(controlBox, 1, 0, 1, 2);
    addSection(controlHeader, tr("Control"), content);

    for (QCheckBox *box : {fullscreenItem, hideAboutBox, inertia, mouseLocked, doubleClickFullscreen, wheelLocked,
                           wheelInvert, keyboardLocked})
        connect(box, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(sensitivity, &QSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(wheelSpeed, &QDoubleSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
    // The table has already made the changed copy; the slot only passes it on and takes over its
    // ownership.
    connect(menuLinks, &MenuLinksEditTable::signalAddOrModifyMenuLink, this,
            &OutputPropertiesWidget::slotMenuLinkModifiedOrAdded);
}

void OutputPropertiesWidget::buildImage()
{
    auto *content = new QWidget(this);
    auto *grid = sectionGrid(content);

    imageWidth = spinBox(content, 1, 100000, 10, QStringLiteral("px"));
    imageWidthAuto = new QCheckBox(tr("auto"), content);
    grid->addWidget(label(tr("Image Width:"), content), 0, 0);
    grid->addLayout(rowWithStretch({imageWidth, imageWidthAuto}), 0, 1);

    background = new QCheckBox(content);
    backgroundColor = colorButton(content);
    grid->addWidget(label(tr("Background:"), content), 1, 0);
    grid->addLayout(rowWithStretch({label(tr("Visible:"), content), background}), 1, 1);
    grid->addLayout(rowWithStretch({label(tr("Color:"), content), backgroundColor}), 2, 1);

    imageScaling = new QComboBox(content);
    // As with the polygon view mode, position and type differ: type 1 is at index 0 and type 0 at
    // index 4. The item data is what counts.
    for (int type : {1, 2, 3, 4, 0})
        imageScaling->addItem(enumLabel(WzConfigEnum::ScalingType, type), type);
    grid->addWidget(label(tr("Image Scaling:"), content), 3, 0);
    grid->addLayout(rowWithStretch({imageScaling}), 3, 1);

    formatJpeg = new QRadioButton(tr("JPEG"), content);
    formatPng = new QRadioButton(tr("PNG"), content);
    // Qt makes all ungrouped radio buttons of one parent exclude each other, and three pairs share
    // this parent. Without groups for the format and the levels, choosing JPEG would switch off
    // Multi Res or Single Res. Those two have no group and rely on Qt's default, so a further
    // radio button on this parent needs a group as well.
    m_formatGroup.setExclusive(true);
    m_formatGroup.addButton(formatJpeg);
    m_formatGroup.addButton(formatPng);
    grid->addWidget(label(tr("Format:"), content), 4, 0);
    grid->addLayout(rowWithStretch({formatJpeg, formatPng}), 4, 1);

    quality = spinBox(content, 1, 100);
    qualitySlider = tiedSlider(quality, content);
    grid->addWidget(label(tr("Quality:"), content), 5, 0);
    grid->addLayout(rowWithStretch({quality}), 5, 1);
    grid->addLayout(rowWithStretch({label(tr("Low"), content), qualitySlider, label(tr("High"), content)}), 6, 1);

    preload = new QCheckBox(tr("preload all images"), content);
    grid->addWidget(label(tr("Preload:"), content), 7, 0);
    grid->addWidget(preload, 7, 1);

    multiRes = new QRadioButton(tr("Multi Res"), content);
    singleRes = new QRadioButton(tr("Single Res"), content);
    // Set before the connections below, so the first choice runs no slot. buildAdvanced calls
    // multiResToggled once to bring the visible widgets into line with it.
    multiRes->setChecked(true);
    // Across both columns, as the path's caption below: beside the captions the pair would be
    // wider than the properties dock.
    grid->addLayout(rowWithStretch({multiRes, singleRes}), 8, 0, 1, 2, Qt::AlignBottom);
    grid->setRowMinimumHeight(8, 25);

    imagePathLabel = label(tr("Image Output Path:"), content);
    imagePath = fileLabel(tr("Image Output Path"), true, false);
    // Kept as a plain widget so that multiResToggled can hide the button together with the path it
    // belongs to.
    m_imagePathButton = imagePath->openButton;
    // Caption above: the path takes the whole width.
    grid->addWidget(imagePathLabel, 9, 0, 1, 2);
    grid->addLayout(rowWithStretch({imagePath, imagePath->openButton}), 10, 0, 1, 2);

    tileSizeLabel = label(tr("Level Tile Size:"), content);
    tileSize = spinBox(content, 32, 9999, 1, QStringLiteral("px"));
    grid->addWidget(tileSizeLabel, 11, 0);
    grid->addLayout(rowWithStretch({tileSize}), 11, 1);

    tileFileNameLabel = label(tr("Filename:"), content);
    tileFileName = new QComboBox(content);
    // The listed patterns are suggestions; any text may be typed. updateOutput therefore sets the
    // text and not an index, and outputEdited reads the text.
    tileFileName->setEditable(true);
    tileFileName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    tileFileName->setMinimumContentsLength(TileNameMinimumCharacters);
    tileFileName->addItem(tr("tiles/c%c_l%r_%y_%x.jpg"));
    tileFileName->addItem(tr("tiles/cf_%C/l%L/%00Y_%00X.jpg"));
    tileFileName->addItem(tr("tiles/cf_%c/l_%l/c_%x/tile_%y.jpg"));
    grid->addWidget(tileFileNameLabel, 12, 0);
    grid->addLayout(rowWithStretch({tileFileName}), 12, 1);

    levelsLabel = label(tr("Levels:"), content);
    levelsAuto = new QRadioButton(tr("Auto"), content);
    levelsManual = new QRadioButton(tr("Manual"), content);
    levelsAuto->setChecked(true);
    m_levelsGroup.setExclusive(true);
    m_levelsGroup.addButton(levelsAuto);
    m_levelsGroup.addButton(levelsManual);
    grid->addWidget(levelsLabel, 13, 0);
    grid->addLayout(rowWithStretch({levelsAuto, levelsManual}), 13, 1);

    levels = new LevelsEditTabel(project());
    levels->setParent(content);
    levels->setSelectionMode(false, 1);
    grid->addWidget(levels, 14, 0, 1, 2);
    // These follow the Multi Res choice alone. The level table is left out because it also depends
    // on the Manual button; multiResToggled sets its visibility separately.
    m_tileWidgets = {tileSizeLabel, tileSize, tileFileNameLabel, tileFileName, levelsLabel, levelsAuto, levelsManual};
    addSection(imageHeader, tr("Image"), content);

    for (QSpinBox *spin : {imageWidth, quality, tileSize})
        connect(spin, &QSpinBox::valueChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(imageWidthAuto, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::slotImageWidthAutoChanged);
    connect(imageWidthAuto, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(background, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(backgroundColor, &WzColorButton::signalColorChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(imageScaling, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::outputEdited);
    // Both buttons are connected, because neither is checked while the stored format is neither 0
    // nor 1. The first click then toggles only the clicked button. In a switch from one to the
    // other both signals come, and a call that finds no difference makes no command.
    connect(formatJpeg, &QRadioButton::toggled, this, &OutputPropertiesWidget::outputEdited);
    connect(formatPng, &QRadioButton::toggled, this, &OutputPropertiesWidget::outputEdited);
    connect(preload, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(multiRes, &QRadioButton::toggled, this, &OutputPropertiesWidget::outputEdited);
    // Depends only on multiRes: the other button of the pair always holds the opposite state, so a
    // second connection would only repeat the work.
    connect(multiRes, &QRadioButton::toggled, this, &OutputPropertiesWidget::multiResToggled);
    connect(imagePath, &WzFileLabelEdit::editingFinished, this, &OutputPropertiesWidget::outputEdited);
    connect(tileFileName, &QComboBox::currentIndexChanged, this, &OutputPropertiesWidget::outputEdited);
    // Typed text counts when the editor is finished with Return or left, not at each keystroke,
    // which would put one undo step per letter on the stack.
    connect(tileFileName->lineEdit(), &QLineEdit::editingFinished, this, &OutputPropertiesWidget::outputEdited);
    // Not connected to outputEdited: which of the two buttons is checked is not stored as a field.
    // It follows from the output having levels or not, and autoLevelsToggled makes its own command
    // for that.
    connect(levelsAuto, &QRadioButton::toggled, this, &OutputPropertiesWidget::autoLevelsToggled);
    connect(levels, &LevelsEditTabel::signalAddOrModifyLevel, this, &OutputPropertiesWidget::slotLevelModifiedOrAdded);
}

void OutputPropertiesWidget::buildAdvanced()
{
    auto *content = new QWidget(this);
    auto *grid = sectionGrid(content);

    auto *skin = new QGroupBox(tr("Skin"), content);
    auto *skinGrid = new QGridLayout(skin);
    svgToPng = new QCheckBox(tr("Convert SVG to PNG"), skin);
    skinImagePath = fileLabel(tr("Image Output Path"), true, false);
    // Captions above what they name: the long ones leave the fields the whole width.
    skinGrid->addWidget(label(tr("Image Format:"), skin), 0, 0);
    skinGrid->addWidget(svgToPng, 1, 0);
    skinGrid->addWidget(label(tr("Image Output Path:"), skin), 2, 0);
    skinGrid->addLayout(rowWithStretch({skinImagePath, skinImagePath->openButton}), 3, 0);
    grid->addWidget(skin, 0, 0);

    auto *output = new QGroupBox(tr("Output"), content);
    auto *outputGrid = new QGridLayout(output);
    outputFile = fileLabel(tr("Output File"), false, true);
    outputGrid->addWidget(label(tr("File:"), output), 0, 0);
    outputGrid->addLayout(rowWithStretch({outputFile, outputFile->openButton}), 0, 1);
    grid->addWidget(output, 1, 0);

    multiResolutionBox = new QGroupBox(tr("Multiresolution"), content);
    auto *multiGrid = new QGridLayout(multiResolutionBox);
    tileOverlap = new QCheckBox(tr("1 pixel overlap"), multiResolutionBox);
    tileOverlap->setToolTip(tr("Add one pixel overlap to tiles to avoid visible seams."));
    multiGrid->addWidget(label(tr("Overlap:"), multiResolutionBox), 0, 0);
    multiGrid->addWidget(tileOverlap, 0, 1);
    grid->addWidget(multiResolutionBox, 2, 0);
    // The first call, possible only now that the box for the tile overlap exists. With Multi Res
    // and Auto preset it shows the tile widgets and this box, and hides the image path and the
    // level table.
    multiResToggled();

    auto *assetsBox = new QGroupBox(tr("Assets"), content);
    auto *assetsLayout = new QGridLayout(assetsBox);
    assets = new AssetsEditTable(project());
    assets->setParent(assetsBox);
    assetsLayout->addWidget(assets, 0, 0, 1, 2);
    grid->addWidget(assetsBox, 3, 0);
    addSection(advancedHeader, tr("Advanced"), content);

    connect(svgToPng, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(tileOverlap, &QCheckBox::stateChanged, this, &OutputPropertiesWidget::outputEdited);
    connect(skinImagePath, &WzFileLabelEdit::editingFinished, this, &OutputPropertiesWidget::outputEdited);
    connect(outputFile, &WzFileLabelEdit::editingFinished, this, &OutputPropertiesWidget::outputEdited);
    connect(outputFile, &WzFileLabelEdit::fileDropped, this, &OutputPropertiesWidget::outputEdited);
    connect(assets, &AssetsEditTable::signalAssetsChanged, this, &OutputPropertiesWidget::outputEdited);
}

RtvConfigObjectOutputHtmlCss *OutputPropertiesWidget::liveOutput() const
{
    // The stored side of an edit. Null means that there is nothing to edit: no HTML5 output is
    // shown, or the project or its configuration is gone. outputEdited and autoLevelsToggled do
    // nothing in that case.
    auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(m_currentOutput.data());
    const WzObjectProjectSPtr p = project();
    if (!output || !p || !p->config())
        return nullptr;
    // A copy that an undo took out of the project is alive but no longer edited.
    const QList<RtvConfigObjectOutputPlayer *> outputs = p->config()->output()->outputs();
    return outputs.contains(output) ? output : nullptr;
}

void OutputPropertiesWidget::setCurrentOutput(RtvConfigObjectOutputItem *item)
{
    // The menu link table keeps a plain pointer to the output it shows. Whoever changes
    // m_currentOutput must therefore go through here, or a table would go on copying an output
    // that the panel has already left.
    m_currentOutput = item;
    levels->setOutputItem(m_currentOutput.data());
    menuLinks->setOutputItem(m_currentOutput.data());
}

void OutputPropertiesWidget::activeOutputChanged(QPointer<RtvConfigObjectOutputItem> activeOutput)
{
    if (!activeOutput)
        return;
    // After an edit made in this panel m_currentOutput is already the new copy, so this branch is
    // skipped and the fields are not refilled while the user works in them. Other output classes,
    // Flash for one, do not replace the current output.
    if (qobject_cast<RtvConfigObjectOutputHtmlCss *>(activeOutput.data()) && m_currentOutput != activeOutput) {
        setCurrentOutput(activeOutput.data());
        updateOutput();
    }
    // Catches a file name that changed elsewhere while the output stayed the same, and refills the
    // fields. An output without an HTML part counts as having an empty page name.
    const RtvConfigObjectOutputHtml *html = activeOutput->html();
    const QString htmlFile = html ? html->filename() : QString();
    if (htmlFile != htmlOutputFile->nativeFileName() || activeOutput->filename() != outputFile->nativeFileName())
        updateOutput();
}

void OutputPropertiesWidget::updateOutput()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Setting a field emits the same signals as a user's change. While this flag is set,
    // outputEdited returns at once; without it the first field filled would start a command that
    // writes the other fields' old values into the output.
    updating = true;
    auto *o = qobject_cast<RtvConfigObjectOutputHtmlCss *>(m_currentOutput.data());
    if (!o) {
        updating = false;
        return;
    }
    levels->setOutputItem(o);
    menuLinks->setOutputItem(o);
    // Clears the list and reads it again, which also changes the selection. The output's template
    // is therefore selected further down, after this call.
    fillTemplateList();

    selectData(autoPlayMode, o->autoPlay());
    autoPlaySpeed->setValue(o->autoPlaySpeed());
    autoPlayDelay->setValue(o->autoPlayDelay());

    imageWidth->setValue(o->tileWidth());
    imageWidthAuto->setChecked(o->tileWidthAuto());
    // Set through the slider; the tied spin box follows. Both have the same range of 1 to 100, so
    // a stored value outside it is cut to the nearest limit on both sides.
    qualitySlider->setValue(o->quality());
    (o->levelTileEnabled() ? multiRes : singleRes)->setChecked(true);
    // Called directly as well, because toggled comes only on a change: if the right button was
    // already checked, no signal has arrived.
    multiResToggled();
    tileSize->setValue(o->levelTileSize());
    tileFileName->setEditText(o->levelTileFilename());
    (o->levelTiles().isEmpty() ? levelsAuto : levelsManual)->setChecked(true);
    selectData(imageScaling, o->imageScaling());
    preload->setChecked(o->preloadImages());
    keepAspectRatio->setChecked(o->keepWindowAspectRatio());
    background->setChecked(o->background());
    backgroundColor->setColor(o->backgroundColor(), false);
    // Files of earlier versions may hold another value; then neither button changes.
    if (o->imageFormat() == 1)
        formatJpeg->setChecked(true);
    else if (o->imageFormat() == 0)
        formatPng->setChecked(true);
    imagePath->setFile(o->imagePath());

    const RtvConfigObjectOutputPlayerHotspotText *text = o->hotspotText();
    hotspotTextBox->setChecked(text->enabled());
    hotspotWidth->setValue(text->width());
    hotspotHeight->setValue(text->height());
    hotspotAutoSize->setChecked(text->autoSize());
    hotspotTextColor->setColor(text->textColor(), false);
    hotspotWordWrap->setChecked(text->textWrap());
    hotspotBackground->setChecked(text->background());
    hotspotBackgroundColor->setColor(text->backgroundColor(), false);
    hotspotBorder->setChecked(text->border());
    hotspotBorderColor->setColor(text->borderColor(), false);
    hotspotBorderRadius->setValue(text->borderRadius());
    const RtvConfigObjectOutputHotspotStyle *style = o->hotspotStyle();
    selectData(polygonViewMode, style->viewMode());
    polygonBackgroundColor->setColor(style->backgroundColor(), false);
    polygonBorderColor->setColor(style->borderColor(), false);

    sensitivity->setValue(o->sensitivity());
    inertia->setChecked(o->massSimulation());
    mouseLocked->setChecked(o->locked());
    doubleClickFullscreen->setChecked(o->dblclickFullscreen());
    wheelLocked->setChecked(o->lockedWheel());
    wheelInvert->setChecked(o->invertWheel());
    setSpinBoxValue(wheelSpeed, o->speedWheel());
    keyboardLocked->setChecked(o->keyboardLocked());
    hideAboutBox->setChecked(o->hideAboutBox());
    fullscreenItem->setChecked(o->fullscreenContext());

    const RtvConfigObjectOutputHtml *html = o->html();
    htmlFileBox->setChecked(html->enabled());
    windowWidth->setValue(o->windowWidth());
    windowHeight->setValue(o->windowHeight());
    // A template name that is not in the list gives index -1, and outputEdited then keeps the
    // stored name instead of writing an empty one.
    templateBox->setCurrentIndex(templateBox->findText(html->htmlTemplate()));
    htmlOutputFile->setFile(html->filename());
    // The item data is compared with the suffix in lower case: index.HTML selects the item with
    // html. No matching item leaves the box without a selection.
    formatBox->setCurrentIndex(formatBox->findData(QFileInfo(html->filename()).suffix().toLower()));
    // htmlOutputFileChanged does nothing while updating is set, so the flag is lowered for this
    // one call. The function clears the flag when it ends, hence it is raised again for the
    // remaining fields.
    updating = false;
    htmlOutputFileChanged();
    updating = true;

    svgToPng->setChecked(o->skinSvgToPng());
    skinImagePath->setFile(o->skinImagePath());
    outputFile->setFile(o->filename());
    tileOverlap->setChecked(o->levelTileOverlap());
    assets->setAssets(o->assets());
    updating = false;

    // A new output starts with a fresh form: parameters another output set must not show
    // here as if they were this output's.
    delete m_templateForm;
    // Must be null before the next call: htmlUpdateTemplate takes over the values of a form it
    // still finds. That call also has to wait until updating is false, or it would return without
    // building a form.
    m_templateForm = nullptr;
    htmlUpdateTemplate();
    if (m_templateForm) {
        // Read back after setting, since the form may also show values for parameters the output
        // has no stored value for. This snapshot is what outputEdited later compares the form
        // with, to tell a parameter the user changed from one that was only shown.
        m_templateForm->setValues(html->variantMapValue("values"));
        m_shownTemplateValues = m_templateForm->values();
    }
}

void OutputPropertiesWidget::outputEdited()
{
    const WzObjectProjectControllerSPtr ctl = controller();
    RtvConfigObjectOutputHtmlCss *o = liveOutput();
    if (updating || !ctl || !o)
        return;
    // The cast fits because copyOutput returns an object of the class it is given, and liveOutput
    // gives only HTML5 outputs. The smart pointer deletes the copy if the function ends without a
    // command.
    std::unique_ptr<RtvConfigObjectOutputHtmlCss> copy(static_cast<RtvConfigObjectOutputHtmlCss *>(copyOutput(o)));
    RtvConfigObjectOutputHtmlCss *c = copy.get();
    Comparison cmp;
    // From here on the names come in pairs: o, t, s and h are the stored side and are only read;
    // c, ct, cs and ch are the same parts of the copy and take the changes. Writing to the stored
    // side would change the project without an undo step.
    const RtvConfigObjectOutputPlayerHotspotText *t = o->hotspotText();
    RtvConfigObjectOutputPlayerHotspotText *ct = c->hotspotText();
    const RtvConfigObjectOutputHotspotStyle *s = o->hotspotStyle();
    RtvConfigObjectOutputHotspotStyle *cs = c->hotspotStyle();
    const RtvConfigObjectOutputHtml *h = o->html();
    RtvConfigObjectOutputHtml *ch = c->html();
    using Output = RtvConfigObjectOutputHtmlCss;
    using Text = RtvConfigObjectOutputPlayerHotspotText;
    using Style = RtvConfigObjectOutputHotspotStyle;
    using Html = RtvConfigObjectOutputHtml;

    // Compared and stored with forward slashes, so a path that differs from the stored one only in
    // its separators makes no command.
    const QString file = slashForm(outputFile->storedFile());
    if (cmp.differs(file != slashForm(o->filename()), OutputFilename))
        c->setFilename(file);
    cmp.field(o, c, &Output::quality, &Output::setQuality, keepStored(quality, o->quality()), OutputQuality);
    cmp.field(o, c, &Output::tileWidth, &Output::setTileWidth, keepStored(imageWidth, o->tileWidth()), OutputTileWidth);
    cmp.field(o, c, &Output::tileWidthAuto, &Output::setTileWidthAuto, imageWidthAuto->isChecked(),
              OutputTileWidthAuto);
    // 1 JPEG, 0 PNG, as the export reads it; with neither chosen the stored value stays.
    const int format = formatJpeg->isChecked() ? 1 : formatPng->isChecked() ? 0 : o->imageFormat();
    cmp.field(o, c, &Output::imageFormat, &Output::setImageFormat, format, OutputImageFormat);
    cmp.field(o, c, &Output::imagePath, &Output::setImagePath, imagePath->nativeFileName(), OutputImagePath);
    cmp.field(o, c, &Output::preloadImages, &Output::setPreloadImages, preload->isChecked(), OutputPreload);
    const int multi = multiRes->isChecked() ? 1 : 0;
    if (cmp.differs(multi != o->levelTileEnabled(), OutputLevelTileEnabled))
        c->setLevelTileEnabled(multi);
    cmp.field(o, c, &Output::levelTileSize, &Output::setLevelTileSize, keepStored(tileSize, o->levelTileSize()),
              OutputLevelTileSize);
    cmp.field(o, c, &Output::levelTileFilename, &Output::setLevelTileFilename, tileFileName->currentText(),
              OutputLevelTileFilename);
    // With no item selected the stored mode comes back and the comparison finds no difference.
    const int mode = keepStored(autoPlayMode, o->autoPlay());
    if (cmp.differs(mode != o->autoPlay(), OutputAutoPlay))
        c->setAutoPlay(mode);
    cmp.fuzzy(o, c, &Output::autoPlaySpeed, &Output::setAutoPlaySpeed, autoPlaySpeed, OutputAutoPlaySpeed);
    cmp.fuzzy(o, c, &Output::autoPlayDelay, &Output::setAutoPlayDelay, autoPlayDelay, OutputAutoPlayDelay);

    cmp.field(t, ct, &Text::enabled, &Text::setEnabled, hotspotTextBox->isChecked(), OutputTextEnabled);
    cmp.field(t, ct, &Text::width, &Text::setWidth, keepStored(hotspotWidth, t->width()), OutputTextWidth);
    cmp.field(t, ct, &Text::height, &Text::setHeight, keepStored(hotspotHeight, t->height()), OutputTextHeight);
    cmp.field(t, ct, &Text::autoSize, &Text::setAutoSize, hotspotAutoSize->isChecked(), OutputTextAuto);
    cmp.field(t, ct, &Text::textColor, &Text::setTextColor, hotspotTextColor->color(), OutputTextColor);
    cmp.field(t, ct, &Text::textWrap, &Text::setTextWrap, hotspotWordWrap->isChecked(), OutputTextWrap);
    cmp.field(t, ct, &Text::background, &Text::setBackground, hotspotBackground->isChecked(), OutputTextBackground);
    cmp.field(t, ct, &Text::backgroundColor, &Text::setBackgroundColor, hotspotBackgroundColor->color(),
              OutputTextBackgroundColor);
    cmp.field(t, ct, &Text::border, &Text::setBorder, hotspotBorder->isChecked(), OutputTextBorder);
    cmp.field(t, ct, &Text::borderColor, &Text::setBorderColor, hotspotBorderColor->color(), OutputTextBorderColor);
    cmp.field(t, ct, &Text::borderRadius, &Text::setBorderRadius, keepStored(hotspotBorderRadius, t->borderRadius()),
              OutputTextBorderRadius);
    const int viewMode = keepStored(polygonViewMode, s->viewMode());
    if (cmp.differs(viewMode != s->viewMode(), OutputPolygonViewMode))
        cs->setViewMode(viewMode);
    cmp.field(s, cs, &Style::backgroundColor, &Style::setBackgroundColor, polygonBackgroundColor->color(),
              OutputPolygonBackgroundColor);
    cmp.field(s, cs, &Style::borderColor, &Style::setBorderColor, polygonBorderColor->color(),
              OutputPolygonBorderColor);

    cmp.field(o, c, &Output::sensitivity, &Output::setSensitivity, keepStored(sensitivity, o->sensitivity()),
              OutputSensitivity);
    cmp.field(o, c, &Output::massSimulation, &Output::setMassSimulation, inertia->isChecked(), OutputInertia);
    cmp.field(o, c, &Output::locked, &Output::setLocked, mouseLocked->isChecked(), OutputLocked);
    cmp.field(o, c, &Output::dblclickFullscreen, &Output::setDblclickFullscreen, doubleClickFullscreen->isChecked(),
              OutputDoubleClick);
    cmp.field(o, c, &Output::lockedWheel, &Output::setLockedWheel, wheelLocked->isChecked(), OutputWheelLocked);
    cmp.field(o, c, &Output::invertWheel, &Output::setInvertWheel, wheelInvert->isChecked(), OutputWheelInvert);
    cmp.fuzzy(o, c, &Output::speedWheel, &Output::setSpeedWheel, wheelSpeed, OutputWheelSpeed);
    cmp.field(o, c, &Output::keyboardLocked, &Output::setKeyboardLocked, keyboardLocked->isChecked(),
              OutputKeyboardLocked);
    cmp.field(o, c, &Output::hideAboutBox, &Output::setHideAboutBox, hideAboutBox->isChecked(), OutputHideAboutBox);
    cmp.field(o, c, &Output::fullscreenContext, &Output::setFullscreenContext, fullscreenItem->isChecked(),
              OutputFullscreenItem);

    cmp.field(h, ch, &Html::enabled, &Html::setEnabled, htmlFileBox->isChecked(), OutputHtmlEnabled);
    cmp.field(o, c, &Output::windowWidth, &Output::setWindowWidth, keepStored(windowWidth, o->windowWidth()),
              OutputWindowWidth);
    cmp.field(o, c, &Output::windowHeight, &Output::setWindowHeight, keepStored(windowHeight, o->windowHeight()),
              OutputWindowHeight);
    cmp.field(o, c, &Output::keepWindowAspectRatio, &Output::setKeepWindowAspectRatio, keepAspectRatio->isChecked(),
              OutputKeepAspectRatio);
    cmp.field(o, c, &Output::background, &Output::setBackground, background->isChecked(), OutputBackground);
    cmp.field(o, c, &Output::backgroundColor, &Output::setBackgroundColor, backgroundColor->color(),
              OutputBackgroundColor);
    const int scaling = keepStored(imageScaling, o->imageScaling());
    if (cmp.differs(scaling != o->imageScaling(), OutputImageScaling))
        c->setImageScaling(scaling);
    // A stored template that is not among the template files stays stored.
    cmp.field(h, ch, &Html::htmlTemplate, &Html::setHtmlTemplate,
              templateBox->currentIndex() < 0 ? h->htmlTemplate() : templateBox->currentText(), OutputTemplate);
    if (m_templateForm) {
        // Without a form, for instance when the template file is missing, the stored values stay
        // as they are. With one, the form's values, the snapshot from updateOutput and the stored
        // map are brought together, then turned into text before they are compared.
        const QVariantMap stored = h->variantMapValue("values");
        const QVariantMap values = asStored(untouchedOrEdited(m_templateForm->values(), m_shownTemplateValues, stored));
        if (cmp.differs(values != stored, OutputTemplateValues))
            ch->setVariantMapValue("values", values);
    }
    const QString page = slashForm(htmlOutputFile->storedFile());
    if (cmp.differs(page != slashForm(h->filename()), OutputHtmlFilename))
        ch->setFilename(page);

    cmp.field(o, c, &Output::skinSvgToPng, &Output::setSkinSvgToPng, svgToPng->isChecked(), OutputSvgToPng);
    // Separators alone are no change here either, though the value written is the field's native
    // form.
    if (cmp.differs(slashForm(skinImagePath->storedFile()) != slashForm(o->skinImagePath()), OutputSkinImagePath))
        c->setSkinImagePath(skinImagePath->nativeFileName());
    cmp.field(o, c, &Output::levelTileOverlap, &Output::setLevelTileOverlap, tileOverlap->isChecked(),
              OutputTileOverlap);
    cmp.field(o, c, &Output::assets, &Output::setAssets, assets->assets(), OutputAssets);

    // Many signals end here without a change, such as a field that is left again untouched. The
    // copy is then deleted and the undo stack stays as it is.
    if (cmp.kind == OutputNone)
        return;
    // Before the command, not after it: if the command reports the new active output,
    // activeOutputChanged finds it already current and leaves the fields alone. The copy's
    // ownership passes to the controller with release, while c still points to the same object.
    setCurrentOutput(c);
    ctl->slotModifyOutput(o, copy.release(), cmp.kind, tr("Modify Web Output"));
}

void OutputPropertiesWidget::slotLevelModifiedOrAdded(RtvConfigObjectOutputItem *outputConfig,
                                                      RtvConfigObjectOutputItem *modifiedOutputConfig, QString text)
{
    const WzObjectProjectControllerSPtr ctl = controller();
    // The signal hands over the copy, so without a controller to take it, it has to be deleted
    // here. The panel's current output stays unchanged in that case.
    if (!ctl) {
        delete modifiedOutputConfig;
        return;
    }
    // As in outputEdited, the panel and both tables move to the copy before the command runs.
    setCurrentOutput(modifiedOutputConfig);
    ctl->slotModifyOutput(outputConfig, modifiedOutputConfig, OutputLevels, text);
}

void OutputPropertiesWidget::slotMenuLinkModifiedOrAdded(RtvConfigObjectOutputItem *outputConfig,
                                                         RtvConfigObjectOutputItem *modifiedOutputConfig, QString text)
{
    const WzObjectProjectControllerSPtr ctl = controller();
    // Same ownership rule as for the levels: the copy goes either to the controller or to delete.
    if (!ctl) {
        delete modifiedOutputConfig;
        return;
    }
    setCurrentOutput(modifiedOutputConfig);
    ctl->slotModifyOutput(outputConfig, modifiedOutputConfig, OutputMenuLinks, text);
}

void OutputPropertiesWidget::basePathChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // The former state is put back at the end instead of false, so that a call in the middle of a
    // running update does not end that update's protection early.
    const bool wasUpdating = updating;
    updating = true;
    const QString base = p->basePath(true);
    for (WzFileLabelEdit *field : {htmlOutputFile, outputFile, skinImagePath})
        field->baseFolder = base;
    updating = wasUpdating;
}

void OutputPropertiesWidget::slotImageWidthAutoChanged()
{
    // Only the enabled state changes. The number stays in the box and is stored as before, so it
    // is there again when auto is switched off.
    imageWidth->setEnabled(!imageWidthAuto->isChecked());
}

void OutputPropertiesWidget::hotspotTextboxAutosizeChanged()
{
    // Automatic size disables the height and the x between the two boxes; the width stays open for
    // editing.
    const bool manual = !hotspotAutoSize->isChecked();
    hotspotHeight->setEnabled(manual);
    hotspotTimesLabel->setEnabled(manual);
}

void OutputPropertiesWidget::multiResToggled()
{
    // Multi Res on: the image path, its caption and its button are hidden, the tile widgets and
    // the overlap box shown, and the level table only with Manual. Multi Res off: just the path
    // widgets are shown, and the table stays hidden even if Manual is checked.
    const bool multi = multiRes->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(imagePathLabel), static_cast<QWidget *>(imagePath), m_imagePathButton})
        w->setVisible(!multi);
    for (QWidget *w : std::as_const(m_tileWidgets))
        w->setVisible(multi);
    levels->setVisible(multi && levelsManual->isChecked());
    if (multiResolutionBox)
        multiResolutionBox->setVisible(multi);
}

void OutputPropertiesWidget::autoLevelsToggled()
{
    // Comes before the checks below, because the table must also appear or vanish when
    // updateOutput sets the buttons. Choosing Manual does nothing more than this; a command comes
    // only when the table adds or changes a level.
    levels->setVisible(multiRes->isChecked() && !levelsAuto->isChecked());
    RtvConfigObjectOutputHtmlCss *o = liveOutput();
    const WzObjectProjectControllerSPtr ctl = controller();
    // Only a switch to Auto by the user, on an output that has levels, goes on. An output without
    // levels already counts as Auto, as updateOutput reads it, so there would be nothing to
    // delete.
    if (!levelsAuto->isChecked() || updating || !o || !ctl || o->levelTiles().isEmpty())
        return;
    RtvConfigObjectOutputItem *copy = copyOutput(o);
    // The list is read anew in each round because removeLevelTile shortens it; a loop over the
    // first list could meet tiles that are already deleted. Three levels take three rounds. Each
    // tile is taken out before it is deleted, so the copy never holds a dead pointer, and the
    // output keeps its own tiles for undo.
    while (!copy->levelTiles().isEmpty()) {
        RtvConfigObjectOutputLevelTile *tile = copy->levelTiles().first();
        copy->removeLevelTile(tile);
        delete tile;
    }
    // Like every other edit, the panel goes on with the output the command puts into the project.
    setCurrentOutput(copy);
    ctl->slotModifyOutput(o, copy, OutputLevels, tr("Delete Multi Res Levels"));
}
