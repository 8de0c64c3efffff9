// The sections of the skin itself (Skin Settings, Margins, Variables, External Files, Skin
// Notes), shown while nothing is selected, and the Sound section of the sound selected in the element tree with its
// preview.

#include "project/wzobjectproject.h"
#include "skin/media/skinsound.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/logic/tables/custompropertiestable.h"
#include "skineditor/logic/tables/filestables.h"
#include "skineditor/logic/tables/variablestable.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinsoundplayer.h"
#include "translations/widgets/wzlanguageselector.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzinfoicon.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/wzenablespinbox.h"
#include "widgets/editors/wztextedit.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryFile>
#include <QTimer>
#include <QVBoxLayout>

namespace {

namespace W = SkinPropertyWidgets;
using Ids = SkinPropertyIds;

// QSpinBox clamps what it is given to its range, so a stored width of 2400 would show as 2000.
constexpr int MaxCanvasSize = 2000;
constexpr int CanvasSizeStep = 10;
constexpr int MaxGrid = 99;
constexpr int MaxMargin = 9999;
constexpr int MarginStep = 10;
constexpr int CanvasGroupSpacing = 15;
constexpr int SkinSettingsSpacer = 7;
constexpr int SkinNotesMargin = 2;
constexpr int SoundLevelDecimals = 3;
// With a range of 0 to 1, ten steps cross the whole range; finer levels such as 0.125 have to be
// typed, and three decimals leave room for them.
constexpr double SoundLevelStep = 0.1;
constexpr int MaxSoundLoop = 1000;
// QTemporaryFile replaces the six X with characters that make the name unique and keeps what
// follows them, so the file still ends in .mp3.
const char *const soundFileTemplate = "rotavista_sound_XXXXXX.mp3";
constexpr int SkinTablesSpacing = 10;
// The project properties line up with the variables table's columns, right of its row handles.
constexpr int CustomPropertiesIndent = 12;
// The project properties table fills itself once the editor window is up.
constexpr int CustomPropertiesFillDelayMs = 50;

// Makes a spin box for values that start at 0. It has no parent yet; the layout it is added to
// gives it one. Stepping stops at both ends instead of jumping from the maximum back to 0.
QSpinBox *skinSettingsSpin(int maximum, int step)
{
    auto *spin = new QSpinBox;
    spin->setRange(0, maximum);
    spin->setSingleStep(step);
    spin->setWrapping(false);
    return spin;
}

} // namespace

// Builds the sections that edit the skin itself, section by section, and binds each field to one
// skin property. If the model is already gone it returns before creating anything, so the member
// widgets, among them the tables that refreshSkinTables uses without a check, are not created.
void SkinProperties::createSkinSections(QScrollArea *scrollArea)
{
    // The strong reference keeps the skin alive while the fields read from it and the tables
    // receive pointers into it.
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Every field shows the skin's value before it is connected, so that opening the
    // panel never reaches the controller.
    const auto bindSkinField = [&](auto *widget, auto signal, SkinCanvasField field) {
        field.widget.show(field.read(*model));
        // The field is moved from here, so its read and show functions must have been used before
        // this call.
        bindCanvasField(widget, signal, std::move(field));
    };
    QGridLayout *g = grid(SkinSettingsSection);
    auto *canvas = new QGroupBox(tr("Canvas"));
    auto *canvasGrid = new QGridLayout(canvas);
    canvasGrid->setHorizontalSpacing(CanvasGroupSpacing);
    canvasWidthSpin = skinSettingsSpin(MaxCanvasSize, CanvasSizeStep);
    canvasHeightSpin = skinSettingsSpin(MaxCanvasSize, CanvasSizeStep);
    gridSpin = skinSettingsSpin(MaxGrid, 1);
    canvasGrid->addWidget(new QLabel(tr("Width:")), 0, 0);
    canvasGrid->addWidget(canvasWidthSpin, 0, 1);
    canvasGrid->addWidget(new QLabel(tr("Height:")), 0, 2);
    canvasGrid->addWidget(canvasHeightSpin, 0, 3);
    canvasGrid->addWidget(new QLabel(tr("Grid:")), 1, 0);
    canvasGrid->addWidget(gridSpin, 1, 1);
    auto *canvasBox = new QHBoxLayout;
    canvasBox->addWidget(canvas);
    // The stretch takes the spare width, so the group box keeps its natural size instead of
    // filling the row.
    canvasBox->addStretch();
    g->addLayout(canvasBox, 0, 0, 1, 3);
    // The spin boxes give back an int, so these edits reach the controller as numbers, while
    // language, stylesheet and notes go as text.
    bindSkinField(canvasWidthSpin, &QSpinBox::valueChanged,
                  {CanvasWidth, [](const Skin &s) { return QVariant(s.width); }, W::spinBox(canvasWidthSpin)});
    bindSkinField(canvasHeightSpin, &QSpinBox::valueChanged,
                  {CanvasHeight, [](const Skin &s) { return QVariant(s.height); }, W::spinBox(canvasHeightSpin)});
    bindSkinField(gridSpin, &QSpinBox::valueChanged,
                  {CanvasGrid, [](const Skin &s) { return QVariant(s.grid); }, W::spinBox(gridSpin)});
    g->addItem(new QSpacerItem(SkinSettingsSpacer, SkinSettingsSpacer, QSizePolicy::Minimum, QSizePolicy::Minimum), 1,
               0);

    g->addWidget(new QLabel(tr("Language:")), 2, 0);
    auto *language = new WzLanguageSelector(nullptr, true);
    auto *languageBox = new QHBoxLayout;
    languageBox->addWidget(language);
    languageBox->addStretch();
    g->addLayout(languageBox, 2, 1, 1, 2);
    // The widget's two access functions are written out here because SkinPropertyWidgets has none
    // for a language selector. They exchange the language code and capture the selector by
    // pointer, so they must not be called once it is destroyed.
    bindSkinField(language, &WzLanguageSelector::languageSelected,
                  {CanvasLanguage,
                   [](const Skin &s) { return QVariant(s.language()); },
                   {[language] { return QVariant(language->languageCode()); },
                    [language](const QVariant &v) { language->setLanguageCode(v.toString()); }}});

    g->addWidget(new QLabel(tr("Embedded Stylesheet:")), 3, 0);
    stylesheetEdit = new QLineEdit;
    stylesheetEditButton = new QPushButton(QIcon(QStringLiteral(":/images/actions/edit.png")), QString());
    // In a dialog a push button becomes an auto default one, which Enter would press. Switching
    // both off keeps Enter in the line edit from opening the text editor.
    stylesheetEditButton->setDefault(false);
    stylesheetEditButton->setAutoDefault(false);
    auto *stylesheetBox = new QHBoxLayout;
    stylesheetBox->addWidget(stylesheetEdit);
    stylesheetBox->addWidget(stylesheetEditButton);
    g->addLayout(stylesheetBox, 3, 1, 1, 4);
    // Commits on Enter or when the focus leaves, so a half typed stylesheet does not produce one
    // edit per key.
    bindSkinField(stylesheetEdit, &QLineEdit::editingFinished,
                  {CanvasEmbeddedStylesheet, [](const Skin &s) { return QVariant(s.embeddedStylesheet); },
                   W::lineEdit(stylesheetEdit)});
    connect(stylesheetEditButton, &QPushButton::clicked, this, [this] {
        QString text = stylesheetEdit->text();
        // The host edits the local copy, so cancelling leaves the line edit as it was. Confirming
        // without a change is dropped too and sends no edit.
        if (m_host->editText(tr("Enter Value"), tr("Embedded Stylesheet:"), text, false, {})
            && text != stylesheetEdit->text()) {
            stylesheetEdit->setText(text);
            // QLineEdit does not emit editingFinished from setText. Emitting it here sends the new
            // text down the same path as typed text; without it the field would change and the
            // skin would not.
            emit stylesheetEdit->editingFinished();
        }
    });

    QGridLayout *m = grid(MarginsSection);
    // Wraps a label in a row of its own. With the stretch in front, the text moves to the right
    // edge of its cell, next to the spin box in the following column.
    const auto caption = [](const QString &text, bool stretchFirst) {
        auto *box = new QHBoxLayout;
        if (stretchFirst)
            box->addStretch();
        box->addWidget(new QLabel(text));
        return box;
    };
    // The loop variable is a reference to the pointer, so the new boxes are stored in the member
    // array and not in a copy.
    for (QSpinBox *&spin : marginSpins)
        spin = skinSettingsSpin(MaxMargin, MarginStep);
    // The array order is top, left, right, bottom. Code that uses marginSpins by index depends on
    // it.
    QSpinBox *top = marginSpins[0];
    QSpinBox *left = marginSpins[1];
    QSpinBox *right = marginSpins[2];
    QSpinBox *bottom = marginSpins[3];
    // The boxes form a cross: top and bottom sit in the middle column, left in the first and right
    // in the last. The left caption therefore shares a cell with its box, while the other three
    // captions take the cell before theirs.
    m->addLayout(caption(tr("Top:"), true), 0, 0);
    m->addWidget(top, 0, 1, Qt::AlignLeft);
    QHBoxLayout *leftBox = caption(tr("Left:"), false);
    leftBox->addWidget(left);
    leftBox->addStretch();
    m->addLayout(leftBox, 1, 0);
    m->addLayout(caption(tr("Right:"), true), 1, 1);
    m->addWidget(right, 1, 2, Qt::AlignLeft);
    m->addLayout(caption(tr("Bottom:"), true), 2, 0);
    m->addWidget(bottom, 2, 1, Qt::AlignLeft);
    bindSkinField(top, &QSpinBox::valueChanged,
                  {CanvasMarginTop, [](const Skin &s) { return QVariant(s.marginTop); }, W::spinBox(top)});
    bindSkinField(left, &QSpinBox::valueChanged,
                  {CanvasMarginLeft, [](const Skin &s) { return QVariant(s.marginLeft); }, W::spinBox(left)});
    bindSkinField(right, &QSpinBox::valueChanged,
                  {CanvasMarginRight, [](const Skin &s) { return QVariant(s.marginRight); }, W::spinBox(right)});
    bindSkinField(bottom, &QSpinBox::valueChanged,
                  {CanvasMarginBottom, [](const Skin &s) { return QVariant(s.marginBottom); }, W::spinBox(bottom)});

    createVariablesSection(model, scrollArea);
    QVBoxLayout *files = box(ExternalFilesSection);
    files->setContentsMargins(0, 0, 0, 0);
    // The table gets the address of the list inside the skin and not a copy, so it works on the
    // skin's own files.
    externalFilesTable = new ExternalFilesTable(&model->externalFiles, scrollArea);
    files->addWidget(externalFilesTable);
    files->addSpacing(SkinTablesSpacing);
    connectExternalFilesTable(externalFilesTable);

    QVBoxLayout *notes = box(SkinNotesSection);
    notes->setContentsMargins(SkinNotesMargin, SkinNotesMargin, SkinNotesMargin, SkinNotesMargin);
    skinNotesEdit = new WzTextEdit;
    notes->addWidget(skinNotesEdit);
    // The notes are read and written as plain text, so formatting pasted into the editor is not
    // kept in the skin.
    bindSkinField(skinNotesEdit, &WzTextEdit::editingFinished,
                  {CanvasSkinNotes, [](const Skin &s) { return QVariant(s.skinNotes); }, W::plainText(skinNotesEdit)});
}

// Creates the variables table and wires its signals. Edits go straight from the table to the
// controller, while searching goes to the host and selecting comes back from the model. Without a
// controller the table is still created, but its edit signals stay unconnected.
void SkinProperties::createVariablesSection(const SkinModel2SPtr &model, QScrollArea *scrollArea)
{
    QVBoxLayout *vars = box(VariablesSection);
    vars->setContentsMargins(0, 0, 0, 0);
    variablesTable = new VariablesTable(model, m_window, scrollArea);
    vars->addWidget(variablesTable);
    connect(model.data(), &SkinModel2::variableSelected, this, &SkinProperties::slotSelectVariable);
    // Without a window there is no project properties block, which is why refreshSkinTables and
    // slotAddCustPropVariables test customPropertiesTable first.
    if (m_window)
        createCustomPropertiesBlock(model);
    // The strong reference ends with this statement and only a plain pointer remains. That is
    // enough for connecting, because Qt removes the connections when the controller is destroyed.
    WzSkinController *controller = m_controller.toStrongRef().data();
    if (!controller)
        return;
    using C = WzSkinController;
    connect(variablesTable, &VariablesTable::signalCreateVariable, controller, &C::slotCreateVariable);
    connect(variablesTable, &VariablesTable::signalModifyVariable, controller, &C::slotModifyVariable);
    connect(variablesTable, &VariablesTable::signalDeleteVariable, controller, &C::slotDeleteVariable);
    connect(variablesTable, &VariablesTable::signalDeleteAllVariables, controller, &C::slotDeleteAllVariables);
    connect(variablesTable, &VariablesTable::signalRearrangeVariable, controller, &C::slotRearrangeVariable);
    // The lambda takes the name from the variable when the signal arrives, so a variable renamed
    // since the table was filled is searched by its current name.
    connect(variablesTable, &VariablesTable::signalFindVariable, this,
            [this](SkinVariable *variable, bool rename) { m_host->findVariableUsage(variable->name, rename); });
    connect(variablesTable, &VariablesTable::signalCutCopy, controller, &C::slotCutCopy);
    // A lambda is needed to supply the slot's argument. The controller is also the context object,
    // so the lambda cannot run after the controller it captures has been destroyed.
    connect(variablesTable, &VariablesTable::signalPaste, controller, [controller] { controller->slotPaste(false); });
    connect(variablesTable, &VariablesTable::signalCreateVariableLogicBlock, controller,
            &C::slotCreateVariableLogicBlock);
    connect(variablesTable, &VariablesTable::signalModifyVariableLogicBlock, controller,
            &C::slotModifyVariableLogicBlock);
    connect(variablesTable, &VariablesTable::signalRemoveVariableLogicBlock, controller,
            &C::slotRemoveVariableLogicBlock);
    // These two let the table bracket several of the signals above, so that the user undoes them
    // in one step. Each begin needs its end.
    connect(variablesTable, &VariablesTable::signalBeginUndoMacro, controller, &C::slotBeginUndoMacro);
    connect(variablesTable, &VariablesTable::signalEndUndoMacro, controller, &C::slotEndUndoMacro);
}

// Appends the project properties to the layout that already holds the variables table, so it has
// to run after that table was added. The block starts hidden and appears through
// slotShowHideCustomProperties once the table has rows to offer.
void SkinProperties::createCustomPropertiesBlock(const SkinModel2SPtr &model)
{
    QVBoxLayout *vars = box(VariablesSection);
    vars->addSpacing(SkinTablesSpacing);
    auto *caption = new QLabel(tr("Project Properties:"));
    auto *info = new WzInfoIcon(tr("This table contains variables which were defined as properties in your project, "
                                   "but are not part of this skin yet."));
    auto *captionBox = new QHBoxLayout;
    captionBox->addWidget(caption);
    captionBox->addWidget(info);
    captionBox->addStretch();
    vars->addLayout(captionBox);

    // The cast gives a null pointer when the skin's project is of another class, and the table is
    // then created with that null.
    customPropertiesTable = new CustomPropertiesTable(model, model->project().objectCast<WzObjectProject>(), this);
    auto *tableBox = new QHBoxLayout;
    tableBox->addSpacing(CustomPropertiesIndent);
    tableBox->addWidget(customPropertiesTable);
    vars->addLayout(tableBox);
    connect(customPropertiesTable, &CustomPropertiesTable::signalChangeVisibility, this,
            &SkinProperties::slotShowHideCustomProperties);

    addCustPropButton = new QPushButton(tr("Add Variables to Skin"));
    addCustPropButton->setDefault(false);
    addCustPropButton->setAutoDefault(false);
    auto *buttonBox = new QHBoxLayout;
    buttonBox->addWidget(addCustPropButton);
    buttonBox->addStretch();
    vars->addLayout(buttonBox);
    connect(addCustPropButton, &QPushButton::clicked, this, &SkinProperties::slotAddCustPropVariables);

    // Layouts cannot be hidden, so the widgets in them are listed here and shown or hidden
    // together. A widget added to this block has to join the list, or it would stay visible above
    // or below an empty space.
    customPropertiesBlock = {caption, info, customPropertiesTable, addCustPropButton};
    for (QWidget *widget : std::as_const(customPropertiesBlock))
        widget->hide();
    // With the panel as context object the delayed call is dropped if the panel is destroyed
    // within those 50 ms.
    QTimer::singleShot(CustomPropertiesFillDelayMs, this, [this] { customPropertiesTable->slotUpdateEditTable(); });
}

// Wires the table passed in, not the member, so it works for another table of this type as well.
// Without a controller nothing is connected and the table's edits have no receiver.
void SkinProperties::connectExternalFilesTable(ExternalFilesTable *table)
{
    WzSkinController *controller = m_controller.toStrongRef().data();
    if (!controller)
        return;
    connect(table, &ExternalFilesTable::signalAddExternalFile, controller, &WzSkinController::slotAddExternalFile);
    connect(table, &ExternalFilesTable::signalModifyExternalFile, controller,
            &WzSkinController::slotModifyExternalFile);
    connect(table, &ExternalFilesTable::signalRemoveExternalFile, controller,
            &WzSkinController::slotRemoveExternalFile);
    connect(table, &ExternalFilesTable::signalRearrangeExternalFile, controller,
            &WzSkinController::slotRearrangeExternalFile);
}

// Brings the tables up to date with the skin. The variables and files tables are refilled on each
// call, the project properties only when the list of names has changed. Needs the tables from
// createSkinSections.
void SkinProperties::refreshSkinTables(const SkinModel2 &model)
{
    variablesTable->slotUpdateEditTable();
    // The project properties not yet taken as variables change with the variables' names too.
    QStringList names;
    names.reserve(model.variables.size());
    for (const SkinVariable *variable : std::as_const(model.variables))
        names << variable->name;
    // The comparison covers names and their order: going from a, b to a, c or to b, a refills the
    // table, while a new type or start value for b does not. A skin without variables equals the
    // initially empty list, so its first fill comes from the timer in createCustomPropertiesBlock.
    if (customPropertiesTable && names != m_lastVariableNames) {
        m_lastVariableNames = names;
        customPropertiesTable->slotUpdateEditTable();
    }
    externalFilesTable->slotUpdateEditTable();
}

QList<SkinVariable *> SkinProperties::selectedVariables() const
{
    return variablesTable->selectedVariables();
}

// Runs when the model reports a variable as selected, and brings that variable's row into view.
// The order matters: first the element selection goes, then the section opens, then the row is
// selected.
void SkinProperties::slotSelectVariable(SkinVariable *variable)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // The Variables section shows only while no element is selected.
    model->deselectAll();
    // Deselecting is followed by an explicit change notice, so that views of the model learn that
    // nothing is selected any more.
    model->emitChanged();
    // The user may have collapsed the section, and the selected row would then be out of sight.
    m_sections[VariablesSection].header->setOpen(true, true);
    variablesTable->selectVariable(variable);
}

void SkinProperties::slotShowHideCustomProperties()
{
    // Caption, icon, table and button follow the row count together. Once the last of three
    // properties has become a variable the count is 0 and the whole block disappears, so no
    // caption stands over an empty table.
    const bool shown = customPropertiesTable->visibleRowCount() > 0;
    for (QWidget *widget : std::as_const(customPropertiesBlock))
        widget->setVisible(shown);
}

// Turns the selected project properties into skin variables. Selecting three sends one macro
// begin, three creations and one macro end, so a single undo takes back all three.
void SkinProperties::slotAddCustPropVariables()
{
    // Held until the slot returns, because the macro has to be closed on the same controller that
    // opened it.
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller || !customPropertiesTable)
        return;
    const QList<CustomProperty *> properties = customPropertiesTable->getSelectedCustomProperties();
    if (properties.isEmpty()) {
        m_host->warning(tr("Warning"),
                        tr("You first have to select the variables you want to add to the skin in the table above!"));
        return;
    }
    // Opened only after the early returns above, so each begun macro reaches its end below.
    controller->slotBeginUndoMacro(properties.size() == 1 ? tr("Add Custom Property Variable")
                                                          : tr("Add Custom Property Variables"));
    for (const CustomProperty *property : properties) {
        // A new object is made for each property, since the controller takes a variable of the
        // skin and not a project property. It is passed on as a plain pointer and not deleted
        // here.
        auto *variable = new SkinVariable;
        variable->name = property->variableName;
        variable->type = property->type;
        variable->setDescription(property->description);
        variable->initValue = property->defaultValue;
        variable->propertyType = property->propertyType;
        controller->slotCreateVariable(variable);
    }
    controller->slotEndUndoMacro();
}

// Builds the fields for a selected sound, its play button and the player. Unlike the skin fields,
// these show nothing at first, as no sound is read here. The button must exist before the player
// is connected, because slotSoundStateChanged changes its icon.
void SkinProperties::createSoundSection()
{
    QGridLayout *g = grid(SoundSection);
    g->addWidget(new QLabel(tr("ID:")), 0, 0);
    soundIdEdit = new QLineEdit;
    auto *idBox = new QHBoxLayout;
    idBox->addWidget(soundIdEdit);
    idBox->addStretch(1);
    g->addLayout(idBox, 0, 1, 1, SkinPropertyLayout::SpanToEnd);
    // textEdited fires for typing only and not for setText, so showing another sound's ID is not
    // mistaken for an edit. Each key typed is an edit of its own.
    bindSoundField(soundIdEdit, &QLineEdit::textEdited,
                   {PropSoundId, [](const SkinSound &s) { return QVariant(s.id()); },
                    [](SkinSound &s, const QVariant &v) { s.setId(v.toString()); }, W::lineEdit(soundIdEdit)});

    g->addWidget(new QLabel(tr("Level:")), 1, 0);
    auto *level = new WzDoubleSpinBox;
    level->setRange(0, 1);
    level->setDecimals(SoundLevelDecimals);
    level->setSingleStep(SoundLevelStep);
    auto *levelBox = new QHBoxLayout;
    levelBox->addWidget(level);
    levelBox->addStretch();
    g->addLayout(levelBox, 1, 1, 1, SkinPropertyLayout::SpanToEnd);
    // The level is stored as float. Widened to double, 0.1 becomes about 0.10000000149, which the
    // three decimals of the box round back to 0.1.
    bindSoundField(level, &QDoubleSpinBox::valueChanged,
                   {PropSoundLevel, [](const SkinSound &s) { return QVariant(double(s.level)); },
                    [](SkinSound &s, const QVariant &v) { s.level = float(v.toDouble()); }, W::doubleSpinBox(level)});

    g->addWidget(new QLabel(tr("Loop:")), 2, 0);
    auto *loop = new QSpinBox;
    // The range has to include -1, so skinSettingsSpin, which starts at 0, does not fit here.
    loop->setRange(-1, MaxSoundLoop);
    auto *loopBox = new QHBoxLayout;
    loopBox->addWidget(loop);
    loopBox->addWidget(new WzInfoIcon(tr("Use 0 for endless and -1 to avoid automatic start.")));
    loopBox->addStretch();
    g->addLayout(loopBox, 2, 1, 1, SkinPropertyLayout::SpanToEnd);
    bindSoundField(loop, &QSpinBox::valueChanged,
                   {PropSoundLoop, [](const SkinSound &s) { return QVariant(s.loop); },
                    [](SkinSound &s, const QVariant &v) { s.loop = v.toInt(); }, W::spinBox(loop)});

    g->addWidget(new QLabel(tr("Preview:")), 3, 0);
    soundPlayButton = new QPushButton(style()->standardIcon(QStyle::SP_MediaPlay), QString());
    soundPlayButton->setDefault(false);
    soundPlayButton->setAutoDefault(false);
    g->addWidget(soundPlayButton, 3, 1);
    connect(soundPlayButton, &QPushButton::clicked, this, &SkinProperties::slotPlayStopSkinSound);

    setSoundPlayer(new SkinMediaSoundPlayer(this));
}

// Replaces the player that the preview uses. The old one is disconnected from the panel, so its
// late signals no longer change the icon or remove the sound file, but it is not deleted here. The
// new player must not be null, since the slots use it unchecked.
void SkinProperties::setSoundPlayer(SkinSoundPlayer *player)
{
    if (m_soundPlayer)
        m_soundPlayer->disconnect(this);
    m_soundPlayer = player;
    connect(m_soundPlayer, &SkinSoundPlayer::playingChanged, this, &SkinProperties::slotSoundStateChanged);
}

void SkinProperties::slotPlayStopSkinSound()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // The button is a toggle: while a preview runs, a click only stops it. Icon and file are then
    // dealt with in slotSoundStateChanged.
    if (m_soundPlayer->isPlaying()) {
        m_soundPlayer->stop();
        return;
    }
    const SkinSoundSPtr sound = model->selectedSound();
    if (!sound)
        return;
    // A file of our own, named by the system, so that no other program or window can
    // put its file in the player's way; it goes when the preview ends.
    // file-gate: plays a private temporary copy of the skin's sound, written from the bytes the skin holds
    auto file = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QLatin1String(soundFileTemplate)));
    // The steps run in this order and the first failure ends them. A short write counts as a
    // failure, and flushing brings out errors such as a full disk before the player starts. On
    // return the local pointer removes the partial file.
    if (!file->open() || file->write(sound->data) != sound->data.size() || !file->flush()) {
        m_host->warning(tr("Warning"), tr("The sound cannot be played: %1").arg(file->errorString()));
        return;
    }
    // Closing leaves the file on disk until the QTemporaryFile object is destroyed, so the player
    // can open it by name.
    file->close();
    // Playback goes on after this slot returns, so the member has to own the file. Assigning also
    // destroys the previous object, and its file with it.
    m_soundFile = std::move(file);
    // file-gate: plays a private temporary copy of the skin's sound, written from the bytes the skin holds
    if (!m_soundPlayer->play(QUrl::fromLocalFile(m_soundFile->fileName()))) {
        // A refused start leaves nothing to play, so the copy is removed at once instead of
        // waiting for a state change.
        m_soundFile.reset();
        m_host->warning(tr("Warning"), tr("The sound cannot be played: this system has no MP3 decoder."));
    }
}

// Handles both the start and the end of a preview, whether the user stopped it or the sound ran
// out. The player's current state decides which of the two it is.
void SkinProperties::slotSoundStateChanged()
{
    const bool playing = m_soundPlayer->isPlaying();
    soundPlayButton->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    if (playing)
        return;
    // Stopping comes before the reset, which deletes the file, so that it is not removed while the
    // player still uses it.
    m_soundPlayer->stop();
    m_soundFile.reset();
}
