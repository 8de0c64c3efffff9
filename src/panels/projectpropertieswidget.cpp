/*
 * Keeps a form of spin boxes, file fields and a pattern line in step with the project's stored
 * input and settings. Values come in through updateValues(), which also runs on the project's
 * change signals; edits go out as complete records handed to the controller. The updating flag
 * separates the two directions: while a refill sets the controls, the edit slots return at once.
 * The dimension spin boxes start no edit themselves, they only arm the Update button.
 */
#include "panels/projectpropertieswidget.h"

#include "config/configenumerations.h"
#include "config/rtvconfigobject.h"
#include "panels/panellayout.h"
#include "panels/patternpreview.h"
#include "panels/wzprocpanelhelpers.h"
#include "panels/wzprojecttranslationspanel.h"
#include "project/wzfilenameexpression.h"
#include "project/wzobjectprojectcontroller.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QUrl>

namespace {

// The input type whose images are named from the pattern. The type box stores it as item data, so
// it is compared with currentData(), not with an index.
constexpr int sequenceType = 3;
constexpr int modelType = 4;

// The lower bound of 1 keeps products of the dimensions above 0. QSpinBox clamps whatever is set
// outside the range, so setValue(0) gives 1.
QSpinBox *gridSpin(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(1, 10000);
    return spin;
}

} // namespace

QString ProjectPropertiesWidget::documentationLink()
{
    return QStringLiteral("https://www.tallowmere.com/docs/image-sequence-patterns");
}

// Builds the sections from top to bottom and connects the controls after they are set up, so
// construction starts no edit. No stored values are shown yet; they arrive with the first
// updateValues().
ProjectPropertiesWidget::ProjectPropertiesWidget(const WzObjectProjectControllerSPtr &controller, QWidget *parent)
    : PropsPanel(controller, parent)
{
    const WzObjectProjectSPtr p = project();
    const QString base = p ? p->basePath(true) : QString();

    // Project Dimensions
    dimensionsContent = new QWidget(this);
    auto *dims = new QGridLayout(dimensionsContent);
    columnsSpin = gridSpin(dimensionsContent);
    rowsSpin = gridSpin(dimensionsContent);
    statesSpin = gridSpin(dimensionsContent);
    dims->addWidget(new QLabel(tr("Columns:"), dimensionsContent), 0, 0);
    dims->addLayout(rowWithStretch({columnsSpin}), 0, 1);
    dims->addWidget(new QLabel(tr("Rows:"), dimensionsContent), 1, 0);
    dims->addLayout(rowWithStretch({rowsSpin}), 1, 1);
    dims->addWidget(new QLabel(tr("States:"), dimensionsContent), 2, 0);
    dims->addLayout(rowWithStretch({statesSpin}), 2, 1);
    dims->addItem(new QSpacerItem(5, 5), 3, 0);
    arrangementsLabel = new QLabel(QStringLiteral("-"), dimensionsContent);
    arrangementsLabel->setWordWrap(true);
    WzRichTextGuard::markOwnRichText(arrangementsLabel);
    // QLabel reacts to links by mouse by default; the keyboard flag also makes the size links
    // reachable without one.
    arrangementsLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    dims->addWidget(arrangementsLabel, 4, 0, 1, 2);
    dims->addItem(new QSpacerItem(7, 7), 5, 0);
    updateButton = new QPushButton(tr("Update"), dimensionsContent);
    updateWarning = new WzWarningIcon(
        tr("Click 'Update' to confirm the new project dimensions, or click this icon to reset the values."), QString(),
        dimensionsContent);
    dims->addLayout(rowWithStretch({updateButton, updateWarning}), 6, 1);
    dimensionsHeader = new WzCollapseHeader(tr("Project Dimensions"), dimensionsContent, this);
    layout->addWidget(dimensionsHeader);
    layout->addWidget(dimensionsContent);
    dimensionsHeader->setVisible(true);
    addHeader(dimensionsHeader, false);

    // Spin boxes lead only to slotEnableUpdate(). Recording here would make an undo step of each
    // arrow click and could ask about lost images for sizes merely passed through.
    for (QSpinBox *spin : {columnsSpin, rowsSpin, statesSpin})
        connect(spin, &QSpinBox::valueChanged, this, &ProjectPropertiesWidget::slotEnableUpdate);
    connect(updateButton, &QPushButton::clicked, this, &ProjectPropertiesWidget::slotPropertyEdited);
    connect(updateWarning, &WzWarningIcon::clicked, this, &ProjectPropertiesWidget::slotResetDimensions);
    connect(arrangementsLabel, &QLabel::linkActivated, this, &ProjectPropertiesWidget::slotSizeHintClicked);
    // Called directly, so sender() is null and, with a project present, the button and the warning
    // start switched off.
    slotEnableUpdate();

    // Input
    auto *inputContent = new QWidget(this);
    inputGrid = new QGridLayout(inputContent);
    typeBox = new QComboBox(inputContent);
    // The type travels as item data because it differs from the position: type 3 sits at index 1.
    for (int type : {0, sequenceType})
        typeBox->addItem(enumLabel(WzConfigEnum::ObjectInputType, type), type);
    inputGrid->addWidget(new QLabel(tr("Type:"), inputContent), 0, 0);
    inputGrid->addLayout(rowWithStretch({typeBox}), 0, 1);
    // Kept as a member because updateInputWidgets() resizes it with the selected type.
    typeSpacer = new QSpacerItem(10, 10);
    inputGrid->addItem(typeSpacer, 1, 0);
    auto *setupLabel = new QLabel(tr("Sequence Setup:"), inputContent);
    inputGrid->addWidget(setupLabel, 2, 0, 1, 2);
    inputGrid->addItem(new QSpacerItem(7, 7), 3, 0);

    auto *pathLabel = new QLabel(tr("Files Path:"), inputContent);
    pathLabel->setIndent(20);
    inputFolder = new WzFileLabelEdit(QStringLiteral("-"), inputContent);
    inputFolder->selectFolder = true;
    setUpFileField(inputFolder, tr("Input Files Path"), base);
    inputGrid->addWidget(pathLabel, 4, 0);
    inputGrid->addLayout(rowWithStretch({inputFolder, inputFolder->openButton}), 4, 1);

    auto *patternLabel = new QLabel(tr("Pattern:"), inputContent);
    patternLabel->setIndent(20);
    patternEdit = new QLineEdit(inputContent);
    inputGrid->addWidget(patternLabel, 5, 0);
    inputGrid->addWidget(patternEdit, 5, 1);

    previewLabel = new QLabel(inputContent);
    WzRichTextGuard::markOwnRichText(previewLabel);
    previewLabel->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    inputGrid->addWidget(previewLabel, 6, 1);

    testPatternButton = new QPushButton(tr("Test Pattern"), inputContent);
    loadImagesButton = new QPushButton(tr("Load Images"), inputContent);
    inputGrid->addLayout(rowWithStretch({testPatternButton, loadImagesButton}), 7, 1);

    auto *modelLabel = new QLabel(tr("3D Model:"), inputContent);
    modelFile = new WzFileLabelEdit(QStringLiteral("-"), inputContent);
    modelFile->openExisting = true;
    modelFile->clearable = true;
    modelFile->absolutePaths = true;
    setUpFileField(modelFile, tr("3D Model File"), base);
    inputGrid->addWidget(modelLabel, 8, 0);
    inputGrid->addLayout(rowWithStretch({modelFile, modelFile->openButton}), 8, 1);

    // updateInputWidgets() shows and hides these lists as a whole. A widget added to the sequence
    // rows must be listed here too, or it stays visible for other types.
    sequenceWidgets = {setupLabel,  pathLabel,    inputFolder,       inputFolder->openButton, patternLabel,
                       patternEdit, previewLabel, testPatternButton, loadImagesButton};
    modelWidgets = {modelLabel, modelFile, modelFile->openButton};

    auto *inputHeader = new WzCollapseHeader(tr("Input"), inputContent, this);
    layout->addWidget(inputHeader);
    layout->addWidget(inputContent);
    inputHeader->setVisible(true);
    addHeader(inputHeader, false);

    // Connected after the entries were added: the first addItem() already moves the current index
    // from -1 to 0, which would count as an edit.
    connect(typeBox, &QComboBox::currentIndexChanged, this, &ProjectPropertiesWidget::slotPropertyEdited);
    // editingFinished comes on Enter or when focus leaves, so typing a pattern does not record a
    // command for each key.
    connect(patternEdit, &QLineEdit::editingFinished, this, &ProjectPropertiesWidget::slotPropertyEdited);
    for (WzFileLabelEdit *field : {inputFolder, modelFile}) {
        chooseForProject(field, project());
        connect(field, &WzFileLabelEdit::editingFinished, this, &ProjectPropertiesWidget::slotPropertyEdited);
        connect(field, &WzFileLabelEdit::fileDropped, this, &ProjectPropertiesWidget::slotPropertyEdited);
    }
    connect(testPatternButton, &QPushButton::clicked, this, &ProjectPropertiesWidget::slotTestPattern);
    connect(loadImagesButton, &QPushButton::clicked, this, &ProjectPropertiesWidget::slotLoadSequenceImages);
    connect(previewLabel, &QLabel::linkActivated, this, &ProjectPropertiesWidget::slotLinkActivated);

    // Translations
    auto *translationsContent = new QWidget(this);
    auto *translationsBox = new QHBoxLayout(translationsContent);
    translationsPanel = new WzProjectTranslationsPanel(controller);
    // The panel was created without a parent; adding it to this layout makes translationsContent
    // its parent and so its owner.
    translationsBox->addWidget(translationsPanel);
    auto *translationsHeader = new WzCollapseHeader(tr("Translations"), translationsContent, this);
    layout->addWidget(translationsHeader);
    layout->addWidget(translationsContent);
    translationsHeader->setVisible(true);
    addHeader(translationsHeader, false);
    layout->addStretch();

    connect(translationsPanel, &WzProjectTranslationsPanel::languageSelected, this,
            &ProjectPropertiesWidget::slotProjectPropertiesEdited);
    connect(translationsPanel, &WzProjectTranslationsPanel::translationsFolderChanged, this,
            &ProjectPropertiesWidget::slotProjectPropertiesEdited);
    connect(translationsPanel, &WzProjectTranslationsPanel::translationsSettingsChanged, this,
            &ProjectPropertiesWidget::slotProjectPropertiesEdited);

    // Refills follow the project's own signals, so a change made elsewhere, such as an undo,
    // reaches the controls the same way as one made here. The connections use the raw pointer and
    // do not keep the project alive.
    if (p) {
        connect(p.data(), &WzObjectProject::inputModified, this, &ProjectPropertiesWidget::updateValues);
        connect(p.data(), &WzObjectProject::projectSettingsChanged, this, &ProjectPropertiesWidget::updateValues);
    }
}

// Copies the stored values into the controls. Setting them fires the same signals as user input:
// the two edit slots ignore these because of updating, while slotEnableUpdate() still runs and
// compares the spin boxes with the project.
void ProjectPropertiesWidget::updateValues()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    // There must be no return between here and the reset at the end: a flag left set would make
    // the edit slots drop every later change.
    updating = true;
    RtvConfigObjectInput *input = p->config()->input();
    columnsSpin->setValue(input->columns());
    rowsSpin->setValue(input->rows());
    statesSpin->setValue(input->states());
    // Translates the stored type back to a position, for example type 3 to index 1.
    typeBox->setCurrentIndex(typeBox->findData(input->inputType()));
    inputFolder->setFile(p->config()->basePath());
    patternEdit->setText(input->sequencePattern());
    modelFile->setFile(input->modelFilename());
    // Read back from the fields after setFile(), not copied from the stored paths: a field may
    // return the same path in another form, and slotPropertyEdited() must compare like with like.
    shownBasePath = inputFolder->nativeFileName();
    shownModelFile = modelFile->nativeFileName();
    RtvConfigObjectProjectSettings *settings = p->config()->projectSettings();
    translationsPanel->languageSelector->setLanguageCode(settings->language());
    {
        // The updating flag covers only this class's slots; the blocker keeps the check box's
        // signal from all its listeners, the translations panel included.
        const QSignalBlocker blocker(translationsPanel->translateHotspotMedia);
        translationsPanel->translateHotspotMedia->setChecked(settings->translateHotspotMedia());
    }
    translationsPanel->setTranslationsFolder(settings->translationsPath());
    // Comes after the fields are filled, because the preview is built from the pattern and the
    // spin boxes.
    updateInputWidgets();
    updateArrangements();
    updating = false;
}

// Fits the Input section to the selected type. It reads the type from the box, not from the
// project, so the box has to be set first.
void ProjectPropertiesWidget::updateInputWidgets()
{
    const int type = typeBox->currentIndex() < 0 ? 0 : typeBox->currentData().toInt();
    const int space = type == sequenceType || type == modelType ? 10 : 0;
    typeSpacer->changeSize(space, space);
    // A spacer resized after it was added to a layout takes effect only once that layout is
    // invalidated.
    inputGrid->invalidate();
    for (QWidget *w : std::as_const(sequenceWidgets))
        w->setVisible(type == sequenceType);
    for (QWidget *w : std::as_const(modelWidgets))
        w->setVisible(type == modelType);
    dimensionsHeader->setVisible(type != modelType);
    if (type == modelType)
        dimensionsContent->setVisible(false);
    if (type == sequenceType)
        previewLabel->setText(previewTable());
}

// Uses the values in the controls, which need not be stored yet; only the config passed along
// comes from the project.
QString ProjectPropertiesWidget::previewTable() const
{
    const int c = columnsSpin->value();
    const int r = rowsSpin->value();
    const int s = statesSpin->value();
    const WzObjectProjectSPtr p = project();
    QString html = patternPreviewTable(patternEdit->text(), c, r, s, p ? p->config() : nullptr);
    html += QStringLiteral("<br/>");
    // arg() applies to the anchor literal alone, so percent signs in the file names already in
    // html stay untouched.
    html += tr("For a detailed description visit the ") + QStringLiteral("<a href=\"%1\">").arg(documentationLink())
            + tr("documentation") + QStringLiteral("</a>.");
    return html;
}

// Counts the images that are not empty and offers grids that hold exactly that many. With 36
// images and 1 state the links are 36 × 1, 18 × 2, 12 × 3, 9 × 4 and 6 × 6.
void ProjectPropertiesWidget::updateArrangements()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    int n = 0;
    for (const WzObjectImageSPtr &image : p->imageList())
        n += image->isEmpty() ? 0 : 1;
    QString text = tr("The project contains %L1 images.").arg(n);
    const int states = p->states();
    // Rows stay below a quarter of the image count: 36 images give a limit of 9, so rows 1 to 8
    // are tried. Fewer than 8 images give no candidates at all.
    const int limit = n / 4;
    QStringList links;
    for (int r = 1; r < limit; ++r) {
        // Rows times states must divide the count without remainder, otherwise the last cells
        // would stay empty: 36 images do not fit 5 rows.
        if (n % (r * states) != 0)
            continue;
        const int c = n / (r * states);
        // The href carries the numbers for slotSizeHintClicked(), separated by a bar: "12|3", or
        // "12|3|2" when there are 2 states. Both sides must keep the same order.
        if (states == 1)
            links.append(QStringLiteral("<a href='%1|%2'>%1 \u00d7 %2</a>").arg(c).arg(r));
        else
            links.append(QStringLiteral("<a href='%1|%2|%3'>%1 \u00d7 %2 / %3</a>").arg(c).arg(r).arg(states));
    }
    // A single candidate is no choice, so the list appears only from two on. With 1 state that
    // starts at 12 images: 12 × 1 and 6 × 2.
    if (links.size() > 1)
        text += QStringLiteral("<br>Possible arrangements:<br>") + links.join(QStringLiteral(", "));
    arrangementsLabel->setText(text);
}

// Only moves the spin boxes, which arms Update through their signals; the project stays as it is
// until an edit is recorded. A link without a third number leaves the states alone.
void ProjectPropertiesWidget::slotSizeHintClicked(const QString &link)
{
    const QStringList parts = link.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return;
    columnsSpin->setValue(parts.at(0).toInt());
    rowsSpin->setValue(parts.at(1).toInt());
    if (parts.size() > 2)
        statesSpin->setValue(parts.at(2).toInt());
}

// Arms Update only when a spin box sent the signal and at least one dimension differs from the
// project. Any other caller, or a direct call, switches the button and the warning off.
void ProjectPropertiesWidget::slotEnableUpdate()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    const QObject *from = sender();
    const bool fromSpin = from == columnsSpin || from == rowsSpin || from == statesSpin;
    const bool differs =
        columnsSpin->value() != p->columns() || rowsSpin->value() != p->rows() || statesSpin->value() != p->states();
    const bool armed = fromSpin && differs;
    updateButton->setEnabled(armed);
    updateWarning->setVisible(armed);
}

// Needs no call to disarm Update: the last spin box that changes sends its signal when all three
// values match the project again. If it shows 24 × 2 and the project has 36 × 1, the columns still
// find a difference, then the rows find none.
void ProjectPropertiesWidget::slotResetDimensions()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    columnsSpin->setValue(p->columns());
    rowsSpin->setValue(p->rows());
    statesSpin->setValue(p->states());
}

// Shared by the type box, the pattern, the file fields and Update. It builds one record from all
// the controls, finds out what differs from the stored input, asks before images are lost, and
// hands the record to the controller as one undo step.
void ProjectPropertiesWidget::slotPropertyEdited()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (updating || !p || !c || !p->config())
        return;
    RtvConfigObjectInput *node = p->config()->input();
    // The unique_ptr frees the record on the early returns below. Its animations value is not set
    // here and stays as the constructor left it.
    auto record = std::make_unique<WzObjectInput>(p);
    record->columns = columnsSpin->value();
    record->rows = rowsSpin->value();
    record->states = statesSpin->value();
    record->inputType = typeBox->currentIndex() < 0 ? 0 : typeBox->currentData().toInt();
    // A field shows its path made relative or absolute against the base folder; unless the
    // user changed it, the stored form is kept.
    record->basePath = untouchedOrEdited(inputFolder->nativeFileName(), shownBasePath, p->config()->basePath());
    record->modelFilename = untouchedOrEdited(modelFile->nativeFileName(), shownModelFile, node->modelFilename());
    record->sequencePattern = patternEdit->text();

    QString text;
    InputProperty kind = InputNone;
    int dimensionChanges = 0;
    // Each call that finds a change overwrites text and kind, so the last difference in the order
    // below names the undo step. The record still carries all the changes.
    auto differs = [&](bool changed, const QString &undoText, InputProperty property) {
        if (!changed)
            return;
        text = undoText;
        kind = property;
    };
    for (auto [value, stored, undoText, property] :
         {std::tuple{record->columns, node->columns(), tr("Modify Project Columns"), InputColumns},
          std::tuple{record->rows, node->rows(), tr("Modify Project Rows"), InputRows},
          std::tuple{record->states, node->states(), tr("Modify Project States"), InputStates}}) {
        dimensionChanges += value != stored ? 1 : 0;
        differs(value != stored, undoText, property);
    }
    // Going from 36 × 1 to 18 × 2 counts two changes, so the general text replaces "Modify Project
    // Rows", which the loop left behind.
    if (dimensionChanges > 1)
        differs(true, tr("Modify Project Dimensions"), InputDimensions);
    differs(record->inputType != node->inputType(), tr("Modify Input Type"), InputType);
    differs(record->basePath != p->config()->basePath(), tr("Modify Files Path"), InputBasePath);
    differs(record->sequencePattern != node->sequencePattern(), tr("Modify Sequence Pattern"), InputSequencePattern);
    differs(record->modelFilename != node->modelFilename(), tr("Modify 3D Model File"), InputModelFile);
    // sender() is the control that started this edit, not a spin box, so this disarms Update
    // although the project still has the old dimensions.
    if (dimensionChanges > 0)
        slotEnableUpdate();

    // Images that would fall out of a smaller grid.
    const qsizetype newCount = qsizetype(record->columns) * record->rows * record->states * record->animations;
    bool losesImages = false;
    if (newCount < p->imageList().size()) {
        // Looks from the end for an image that is not empty and stops at the first one. If a list
        // of 36 shrinks to 24, indices 35 down to 24 are checked; empty places there cause no
        // question.
        for (qsizetype i = p->imageList().size() - 1; i >= newCount && !losesImages; --i)
            losesImages = !p->imageList().at(i)->isEmpty();
    }
    if (losesImages
        && QMessageBox::question(this, tr("Warning"),
                                 tr("By changing the dimensions of your project you will lose images in your light "
                                    "table.\nDo you still want to proceed?"),
                                 QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes) {
        // After a refusal the refill puts the stored values back into the controls, so other edits
        // held in the same record are dropped as well.
        updateValues();
        return;
    }
    // Leaving a field without changing it also ends up here; the return keeps an empty step off
    // the undo stack.
    if (kind == InputNone)
        return;
    // A sequence names its images from the pattern of the new settings, in the same undo step.
    const bool namesFromPattern = record->inputType == sequenceType && kind != InputModelFile;
    // The macro must be closed again under the same condition. The flag is worked out beforehand
    // because release() leaves record null.
    if (namesFromPattern)
        c->slotBeginUndoMacro(text);
    // release() gives the record away; from here on it must not be used. The input has to be
    // modified before the pattern is applied, so that the names follow the new settings.
    c->slotModifyObjectInput(text, record.release(), kind);
    if (namesFromPattern) {
        c->slotApplySequencePattern(text);
        c->slotEndUndoMacro();
    }
}

// Handles all three signals of the translations panel with one record. There is no comparison with
// the stored settings here, so each signal outside a refill reaches the controller.
void ProjectPropertiesWidget::slotProjectPropertiesEdited()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (updating || !p || !c)
        return;
    auto *settings = new WzProjectSettings(p);
    settings->language = translationsPanel->languageSelector->languageCode();
    settings->translateHotspotMedia = translationsPanel->translateHotspotMedia->isChecked();
    // The field gives the path with the platform's separators; the record gets forward slashes, so
    // on Windows "lang\fr" becomes "lang/fr".
    settings->translationsPath = QDir::fromNativeSeparators(translationsPanel->translationsFolder->nativeFileName());
    c->slotModifyProjectSettings(settings);
}

// Checks that a file exists for each cell of the grid shown, using the pattern as typed, and
// reports the first one missing. The base path is changed directly on the config, so no return may
// come before it is put back.
void ProjectPropertiesWidget::slotTestPattern()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !p->config())
        return;
    const int columns = columnsSpin->value();
    const int rows = rowsSpin->value();
    const int states = statesSpin->value();
    const QString pattern = patternEdit->text();
    // The names expand against the folder shown here, which need not be stored yet; the
    // stored folder is put back afterwards, so a test changes nothing.
    const QString storedBase = p->config()->basePath();
    p->config()->setBasePath(inputFolder->nativeFileName());
    QString missing;
    // All three loops also test missing, so the first gap ends the whole search. Columns run
    // fastest: 3 columns and 2 rows are tried as row 0 with columns 0 to 2, then row 1.
    for (int s = 0; s < states && missing.isEmpty(); ++s) {
        for (int r = 0; r < rows && missing.isEmpty(); ++r) {
            for (int col = 0; col < columns && missing.isEmpty(); ++col) {
                // An empty name counts as not found and is noted as "-", because an empty missing
                // stands for success and would let the search go on.
                const QString name = p->expandFilename(
                    evaluateFileNameExpression(pattern, col, r, s, 0, columns, rows, states, 1, p->config()), true);
                // file-gate: the test pattern installed with the program, no document names it
                if (!QFileInfo::exists(name))
                    missing = name.isEmpty() ? QStringLiteral("-") : name;
            }
        }
    }
    p->config()->setBasePath(storedBase);
    // A file name is shown as it is, never read as markup.
    QMessageBox box(missing.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, tr("Test Pattern"),
                    missing.isEmpty() ? tr("All files found!") : tr("File '%1' not found!").arg(missing),
                    QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// Applies the names first, because the thumbnails are then loaded from the files they point to.
// Only the undo text is passed on, not the text in patternEdit. The thumbnails get an empty
// progress pointer.
void ProjectPropertiesWidget::slotLoadSequenceImages()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (!p || !c)
        return;
    c->slotApplySequencePattern(tr("Load Images"));
    p->loadThumbnails(WzProgressSPtr());
}

void ProjectPropertiesWidget::slotLinkActivated(const QString &link)
{
    // previewTable() writes its anchor with the same function, so an exact comparison is enough
    // and any other href does nothing.
    if (link == documentationLink())
        openExternalLink(link);
}

// The translations folder is shown relative to this base, so the field needs the new one when the
// project's folder changes. Without a project it keeps the old base.
void ProjectPropertiesWidget::basePathChanged()
{
    if (const WzObjectProjectSPtr p = project())
        translationsPanel->translationsFolder->baseFolder = p->basePath(true);
}
