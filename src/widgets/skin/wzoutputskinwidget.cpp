/*
 * Lets the user pick, edit and configure the skin of an output, with two rows of controls that the
 * owner places in its layouts. The text of skinCombo is the shared state: resolvedSkinFile turns
 * it into a path, and skinReference turns a path back into text. An editor opened here gets an
 * entry in skinEditors, which the slots look up by sender(), so that saving under a new name can
 * move outputs to the new file. The project is held weakly, so a method that acts on it takes a
 * strong reference first. Configured values go into the owner's two maps.
 */
#include "wzoutputskinwidget.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/skin.h"
#include "skin/skinvariable.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/fields/wzcolorbutton.h"
#include "widgets/fields/wzfilepaths.h"
#include "widgets/skin/skincombobox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QQueue>
#include <QScrollArea>
#include <QSettings>

namespace {

// What the skin list needs room for at least, in characters of its name.
constexpr int SkinNameMinimumCharacters = 12;

// One factory serves all widgets of this class. It is built on first use and stays empty until
// setSkinEditorFactory fills it, and openSkinEditor creates no editor before that.
WzSkinEditorFactory &editorFactory()
{
    static WzSkinEditorFactory factory;
    return factory;
}

// Whether the skin could be changed for one output: an exposed variable, an exposed table
// cloner or an exposed colour.
bool hasConfigurableParts(const Skin &skin)
{
    for (const SkinVariable *variable : skin.variables) {
        if (variable->expose)
            return true;
    }
    // The element tree is walked level by level with a queue instead of recursion. The root itself
    // is not tested, only what lies below it.
    QQueue<SkinElementSPtr> queue;
    if (skin.root())
        queue.append(skin.root()->children);
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (auto *cloner = dynamic_cast<SkinElementCloner *>(element.data())) {
            if (cloner->clonerSource == 1 && cloner->clonerExpose)
                return true;
        }
        queue.append(element->children);
    }
    return !skin.externalizedColors.isEmpty();
}

// A number as the user reads it: no exponent, no trailing zeros.
QString numberText(double value)
{
    // Gives the fewest digits that read back as the same double: 2.50 becomes "2.5" and 1500000
    // stays "1500000".
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

bool sameNumber(double a, double b)
{
    // qFuzzyCompare measures relative to the smaller value, so 0.1 + 0.2 equals 0.3 here, while
    // next to 0 nothing but 0 itself matches.
    return a == b || qFuzzyCompare(a, b);
}

// The comparison is exact, so "True" or "yes" count as false.
bool isTrueText(const QString &text)
{
    return text == QLatin1String("true") || text == QLatin1String("1");
}

} // namespace

// The three pointers belong to the owner and must outlive this widget; each may be null and is
// tested before use. As currentOutput points to the owner's own QPointer, a change of the current
// output is seen here without any call.
WzOutputSkinWidget::WzOutputSkinWidget(const WzProjectSPtr &project, QVariantMap *skinParameters,
                                       QVariantMap *skinColors, QPointer<RtvConfigObjectOutputItem> *currentOutput,
                                       bool vrSkins)
    : project(project)
    , currentOutput(currentOutput)
    , vrSkins(vrSkins)
    , skinParameters(skinParameters)
    , skinColors(skinColors)
{
    // Both rows start without a parent. Once the owner puts one into a layout, that parent deletes
    // it; the destructor takes care of a row that was never placed.
    comboRow = new QWidget;
    comboRowLayout = new QHBoxLayout(comboRow);
    comboRowLayout->setContentsMargins(0, 0, 0, 0);
    skinCombo = new SkinComboBox(project, vrSkins);
    // Must come before lineEdit() is used below, because a combo box that is not editable has no
    // line edit and returns null.
    skinCombo->setEditable(true);
    // As wide as the dock lets it be, whatever names the skins have: a long one would push the
    // buttons beside and below out of view. Its list opens as wide as the names.
    skinCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    skinCombo->setMinimumContentsLength(SkinNameMinimumCharacters);
    skinCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    skinCombo->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *showAction = new QAction(showInFileManagerText(), skinCombo);
    skinCombo->addAction(showAction);
    connect(showAction, &QAction::triggered, this, &WzOutputSkinWidget::showSkinInFinder);
    // A picked row and a typed text end in the same signal. Code that changes the list must
    // therefore block the signals of skinCombo, or filling it would look like an edit by the user.
    connect(skinCombo, &QComboBox::currentIndexChanged, this, &WzOutputSkinWidget::slotEmitOutputSkinEdited);
    connect(skinCombo->lineEdit(), &QLineEdit::editingFinished, this, &WzOutputSkinWidget::slotEmitOutputSkinEdited);

    openSkinButton = new QPushButton;
    openSkinButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    openSkinButton->setToolTip(tr("Open Skin"));
    connect(openSkinButton, &QPushButton::clicked, this, &WzOutputSkinWidget::openSkinFile);
    comboRowLayout->addWidget(skinCombo);
    comboRowLayout->addWidget(openSkinButton);
    comboRowLayout->addSpacing(15);

    buttonRow = new QWidget;
    buttonRowLayout = new QHBoxLayout(buttonRow);
    buttonRowLayout->setContentsMargins(0, 0, 0, 0);
    // The icons follow the toolbar setting as it is now; a later change of the setting does not
    // reach buttons that already exist.
    const int iconSize = QSettings().value(QStringLiteral("toolbar/smallicons"), false).toBool() ? 24 : 32;
    editSkinButton = new QPushButton;
    editSkinButton->setIcon(QIcon(QStringLiteral(":/images/Toolbar_SkinEditor.png")));
    editSkinButton->setToolTip(tr("Edit Skin"));
    editSkinButton->setIconSize(QSize(iconSize, iconSize));
    connect(editSkinButton, &QPushButton::clicked, this, &WzOutputSkinWidget::openSkinEditor);
    configureSkinButton = new QPushButton;
    configureSkinButton->setIcon(QIcon(QStringLiteral(":/images/actions/configure.png")));
    configureSkinButton->setToolTip(tr("Edit Skin Configuration"));
    configureSkinButton->setIconSize(QSize(iconSize, iconSize));
    connect(configureSkinButton, &QPushButton::clicked, this, &WzOutputSkinWidget::configureSkin);
    buttonRowLayout->addWidget(editSkinButton);
    buttonRowLayout->addWidget(configureSkinButton);
    buttonRowLayout->addStretch();

    // Open editors carry the project's file name as their owner name, so they have to learn the
    // new one after a save under another name.
    if (project)
        connect(project.data(), &WzProject::savedAs, this, &WzOutputSkinWidget::projectFilenameChanged);
}

WzOutputSkinWidget::~WzOutputSkinWidget()
{
    // Rows the owner never placed into a layout are ours to delete.
    if (comboRow && !comboRow->parent())
        delete comboRow;
    if (buttonRow && !buttonRow->parent())
        delete buttonRow;
}

// Replaces the factory for every widget of this class, also for those that exist already.
void WzOutputSkinWidget::setSkinEditorFactory(const WzSkinEditorFactory &factory)
{
    editorFactory() = factory;
}

// The text is returned as shown, with native separators and without expanding "$d/". Use
// resolvedSkinFile for a path that can be opened.
QString WzOutputSkinWidget::skinFileText() const
{
    return skinCombo->currentText();
}

void WzOutputSkinWidget::setSkinFileText(const QString &text)
{
    // The owner is loading a value here, so it must not come back to it as outputSkinEdited.
    const QSignalBlocker blocker(skinCombo);
    skinCombo->setEditText(QDir::toNativeSeparators(text));
}

// Returns an empty string for an empty field or when the project is gone, so callers need only one
// test. The separators are made uniform first, and expandSkinFileName then rewrites the local copy
// in place.
QString WzOutputSkinWidget::resolvedSkinFile() const
{
    const WzProjectSPtr strong = project.toStrongRef();
    QString file = QDir::fromNativeSeparators(skinCombo->currentText());
    if (!strong || file.isEmpty())
        return QString();
    strong->expandSkinFileName(file, vrSkins);
    return file;
}

// Makes the shortest text that names the file. In the skin folder, "<skins>/a.wzsk" becomes
// "a.wzsk"; with the project's base path "/tours/x/", "/tours/x/a.wzsk" becomes "$d/a.wzsk"; any
// other path stays absolute.
QString WzOutputSkinWidget::skinReference(const QString &absoluteFile) const
{
    QString file = QDir::fromNativeSeparators(absoluteFile);
    file.remove(skinDir(vrSkins).absolutePath() + QLatin1Char('/'));
    const WzProjectSPtr strong = project.toStrongRef();
    const QString base = strong ? strong->basePath(true) : QString();
    // The length test keeps an empty base, which every path starts with, from putting "$d/" before
    // an unrelated file.
    if (base.length() > 2 && file.startsWith(base))
        file = QStringLiteral("$d/") + file.mid(base.length());
    return file;
}

void WzOutputSkinWidget::updateSkinsList()
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    // Clearing and refilling moves the current index several times, and each move would otherwise
    // be reported as an edit of the output's skin.
    const QSignalBlocker blocker(skinCombo);
    // Taken before clear(), which empties the field together with the list.
    const QString current = skinCombo->currentText();
    // The skins alone: no skin is the field emptied, not a blank row of the list.
    skinCombo->clear();
    const QString base = strong->basePath(true);
    // QDir takes an empty path as the working directory, so without this test skins from an
    // unrelated folder would be listed.
    if (!base.isEmpty()) {
        // file-gate: lists and asks about skins in the project's folder and the program's data folder
        const QStringList projectSkins = QDir(base).entryList({QStringLiteral("*.wzsk")}, QDir::Files, QDir::Name);
        for (const QString &name : projectSkins)
            skinCombo->addItem(QDir::toNativeSeparators(QStringLiteral("$d/") + name));
    }
    // file-gate: lists and asks about skins in the project's folder and the program's data folder
    const QStringList userSkins = skinDir(vrSkins).entryList({QStringLiteral("*.wzsk")}, QDir::Files, QDir::Name);
    // These names carry no prefix, so a skin "a.wzsk" here and a "$d/a.wzsk" in the project's
    // folder remain two distinct rows.
    for (const QString &name : userSkins)
        skinCombo->addItem(name);
    const int index = skinCombo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A text no row holds leaves no row current, so that picking any row of the list changes it.
    skinCombo->setCurrentIndex(index);
    if (index < 0)
        skinCombo->setEditText(current);
}

// Decides whether the configure button is enabled. It goes by the skin stored in the current
// output, not by the text in the field, and disables the button when no output of the HtmlCss kind
// is current.
void WzOutputSkinWidget::outputSkinsChanged()
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    auto *output = currentOutput ? qobject_cast<RtvConfigObjectOutputHtmlCss *>(currentOutput->data()) : nullptr;
    if (!output) {
        configureSkinButton->setEnabled(false);
        return;
    }
    emit signalAutoGenerateOutput();
    QString file = output->skinFile();
    bool enable = false;
    if (!file.isEmpty()) {
        strong->expandSkinFileName(file, vrSkins);
        // file-gate: lists and asks about skins in the project's folder and the program's data folder
        if (QFileInfo(file).isFile()) {
            // The skin is loaded into a temporary object just to look for parts that can be
            // configured. A result of 0 from load means success here; with any other the button
            // stays disabled.
            const QSharedPointer<Skin> skin = Skin::create(strong);
            enable = skin->load(file, false, strong->fileGate(skinFolders())) == 0 && hasConfigurableParts(*skin);
        }
    }
    configureSkinButton->setEnabled(enable);
}

// Looks for an open editor before it makes one: first the one that belongs to this output, then
// any that holds the file. A new editor is made only when both searches fail and the file, if one
// is named, exists.
void WzOutputSkinWidget::openSkinEditor()
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    const auto bringUp = [](WzSkinEditorWindow *editor) {
        editor->activateWindow();
        editor->raise();
    };
    // The project's file name serves as the owner name of its editors and tells them from editors
    // of a project shown earlier.
    const QString key = strong->fileName();
    const QString outputFile = currentOutput && *currentOutput ? (*currentOutput)->filename() : QString();
    const QString file = resolvedSkinFile();
    if (WzSkinEditorWindow *editor = editorOfOutput(key, outputFile, file)) {
        bringUp(editor);
        return;
    }
    // Tested only now, so an editor that is already open is brought to the front even without a
    // factory.
    if (!editorFactory())
        return;
    // file-gate: lists and asks about skins in the project's folder and the program's data folder
    if (!file.isEmpty() && !QFileInfo(file).isFile()) {
        QMessageBox::warning(editSkinButton->window(), tr("Edit Skin"),
                             tr("The skin file '%1' of this output is missing.").arg(QDir::toNativeSeparators(file)));
        return;
    }
    // A second editor on the file would lose the first one's unsaved changes, or save over them.
    if (WzSkinEditorWindow *editor = WzSkinEditorWindow::holding(file)) {
        // The editor of another output that shares this skin edits it for this output now.
        if (OutputEditor *opened = outputEditor(editor);
            opened && editor->ownerName() == key && sameFilePath(opened->openedSkin, file) && !opened->outputsChosen) {
            opened->outputFile = outputFile;
            editor->setOutputName(outputName(outputFile));
        }
        bringUp(editor);
        return;
    }
    WzSkinEditorWindow *editor = editorFactory()(strong, !vrSkins, vrSkins);
    if (!editor)
        return;
    // The editor has told why it cannot read the file; an empty editor in its place would
    // look like the skin.
    if (!file.isEmpty() && !editor->loadFile(file, QString(), false)) {
        // Deleting directly is possible because nothing is connected yet and skinEditors has no
        // entry for this editor.
        delete editor;
        return;
    }
    // Connected after loading, so signals the editor may send while it reads the file do not reach
    // these slots.
    connect(editor, &WzSkinEditorWindow::signalNewWindow, this, &WzOutputSkinWidget::slotEmitSignalNewSkinEditor);
    connect(editor, &WzSkinEditorWindow::generateOutput, this, &WzOutputSkinWidget::slotEmitGenerateOutput);
    connect(editor, &WzSkinEditorWindow::signalSkinChanged, this, &WzOutputSkinWidget::skinEditorSkinChanged);
    connect(editor, &WzSkinEditorWindow::skinSavedAs, this, &WzOutputSkinWidget::skinEditorSavedAs);
    connect(editor, &QDialog::finished, this, &WzOutputSkinWidget::skinEditorClosed);
    editor->addCustomPropertyVariables();
    // slotEmitGenerateOutput and takeSavedSkin compare this name with the project's and ignore an
    // editor whose name differs.
    editor->setOwnerName(key);
    editor->setOutputName(outputName(outputFile));
    editor->show();
    // The opened and the saved skin start out as the same file. From then on savedSkin follows
    // every save in the chain, while openedSkin moves only when the output takes over the new
    // file.
    skinEditors.append({editor, outputFile, file, file, {}, false});
}

QList<QWidget *> WzOutputSkinWidget::controls() const
{
    return {skinCombo, openSkinButton, editSkinButton, configureSkinButton};
}

// Takes a QObject so that sender() can be passed as it is. The result points into skinEditors and
// is valid only until the list is changed. A null argument finds nothing, as entries without an
// editor are skipped.
WzOutputSkinWidget::OutputEditor *WzOutputSkinWidget::outputEditor(const QObject *editor)
{
    for (OutputEditor &opened : skinEditors) {
        if (opened.editor && opened.editor == editor)
            return &opened;
    }
    return nullptr;
}

// Finds the visible editor that still shows this output's skin. The last comparison rules out one
// that has moved on: opened on a.wzsk and then used to open b.wzsk, its savedSkin is a.wzsk but
// its fileName() is b.wzsk, so it does not match.
WzSkinEditorWindow *WzOutputSkinWidget::editorOfOutput(const QString &projectFile, const QString &outputFile,
                                                       const QString &skin)
{
    for (const OutputEditor &opened : std::as_const(skinEditors)) {
        if (opened.editor && opened.editor->isVisible() && opened.editor->ownerName() == projectFile
            && opened.outputFile == outputFile && sameFilePath(opened.openedSkin, skin)
            && sameFilePath(opened.savedSkin, opened.editor->fileName()))
            return opened.editor;
    }
    return nullptr;
}

void WzOutputSkinWidget::projectFilenameChanged(const QString &previousFileName)
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    // Only the editors of the project as it was named follow: one opened for a project that
    // the window showed before (File > New, File > Open) stays with that project.
    for (const OutputEditor &opened : std::as_const(skinEditors)) {
        if (opened.editor && opened.editor->ownerName() == previousFileName)
            opened.editor->setOwnerName(strong->fileName());
    }
}

void WzOutputSkinWidget::openSkinFile()
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    const QDir skins = skinDir(vrSkins);
    // Works out where the file dialog starts. "$d/a.wzsk" loses its first three characters and
    // gets the base path in front, an empty field starts in the skin folder, a relative name is
    // taken from that folder, and an absolute path is used unchanged.
    QString start = QDir::fromNativeSeparators(skinCombo->currentText());
    if (start.startsWith(QLatin1String("$d/")))
        start = strong->basePath(true) + start.mid(3);
    else if (start.isEmpty())
        start = skins.absolutePath();
    else if (QFileInfo(start).isRelative())
        start = skins.absoluteFilePath(start);
    const QString chosen = QFileDialog::getOpenFileName(nullptr, tr("Open Skin"), start, tr("Rotavista Skin (*.wzsk)"),
                                                        nullptr, fileDialogOptions());
    if (chosen.isEmpty())
        return;
    // Picked by the user: this project may name it wherever it lies.
    strong->choices().remember(chosen);
    skinCombo->setEditText(QDir::toNativeSeparators(skinReference(chosen)));
    // Setting the text from code triggers neither of the signals connected in the constructor, so
    // the edit is reported here.
    emit outputSkinEdited();
}

void WzOutputSkinWidget::skinEditorClosed()
{
    // Drops the entry of the editor that was closed, along with any whose editor no longer exists.
    // The editor itself is not deleted here.
    skinEditors.removeIf([this](const OutputEditor &opened) { return !opened.editor || opened.editor == sender(); });
}

void WzOutputSkinWidget::skinEditorSkinChanged()
{
    auto *editor = qobject_cast<WzSkinEditorWindow *>(sender());
    // An editor whose skin has no file name yet is not reported. The editor goes along with the
    // signal so that a receiver can tell who made the change.
    if (editor && !editor->currentSkinFile().isEmpty())
        emit signalSkinFileChanged(editor->currentSkinFile(), editor);
}

// Follows a chain of saves. Opened on a.wzsk, saved as b.wzsk and then as c.wzsk, the previous
// file is a and then b, which matches savedSkin both times. A save that starts from some other
// file ends at the test below.
void WzOutputSkinWidget::skinEditorSavedAs(const QString &previousFile, const QString &file)
{
    // The name follows the output's skin from save to save, not another skin the editor opened.
    OutputEditor *opened = outputEditor(sender());
    if (!opened || !sameFilePath(previousFile, opened->savedSkin))
        return;
    opened->savedSkin = file;
    // The user is asked once per editor, and later saves reuse the answer. An editor opened
    // without a skin has no other outputs to ask about; outputsChosen then stays false and only
    // its own output is changed.
    if (!opened->outputsChosen && !opened->openedSkin.isEmpty()) {
        opened->renamedOutputs = chooseRenamedOutputs(*opened, file);
        opened->outputsChosen = true;
    }
    // The title names the output while the skin the editor holds is, or becomes, its skin.
    const bool stillItsSkin = !opened->outputsChosen || opened->renamedOutputs.contains(opened->outputFile);
    opened->editor->setOutputName(stillItsSkin ? outputName(opened->outputFile) : QString());
    takeSavedSkin(*opened, stillItsSkin);
}

void WzOutputSkinWidget::takeSavedSkin(OutputEditor &opened, bool outputFollows)
{
    const WzProjectSPtr strong = project.toStrongRef();
    // An editor of a project the window no longer shows changes no outputs of another.
    if (!strong || opened.editor->ownerName() != strong->fileName()
        || sameFilePath(opened.savedSkin, opened.openedSkin))
        return;
    // The user's own skin, saved where the user put it: this project may name it there.
    strong->choices().remember(opened.savedSkin);
    // Must be sent before openedSkin is overwritten, because receivers get the old skin and the
    // new reference together. Without an answer about shared outputs, the list holds just the
    // editor's own output.
    emit signalOutputSkinSavedAs(opened.outputsChosen ? opened.renamedOutputs : QStringList{opened.outputFile},
                                 opened.openedSkin, skinReference(opened.savedSkin));
    // If the output keeps its former skin, openedSkin stays too, and the next save again names
    // that former skin as the one to replace.
    if (outputFollows)
        opened.openedSkin = opened.savedSkin;
    emit strong->outputSkinsChanged();
}

// Returns an empty name for an empty output file or when the project is gone, which leaves the
// editor's title without an output.
QString WzOutputSkinWidget::outputName(const QString &outputFile) const
{
    const WzProjectSPtr strong = project.toStrongRef();
    return strong && !outputFile.isEmpty() ? strong->outputFolderName(outputFile) : QString();
}

// Lists the file names of all outputs whose skin is this file. The list is empty when the project
// is of another kind, has no configuration, or the given skin is empty.
QStringList WzOutputSkinWidget::outputsNaming(const QString &skinFile) const
{
    QStringList outputs;
    const WzProjectSPtr strong = project.toStrongRef();
    const auto *objectProject = qobject_cast<const WzObjectProject *>(strong.data());
    if (!objectProject || !objectProject->config() || skinFile.isEmpty())
        return outputs;
    for (RtvConfigObjectOutputPlayer *item : objectProject->config()->output()->outputs()) {
        const auto *output = qobject_cast<const RtvConfigObjectOutputHtmlCss *>(item);
        // An output of another kind has no skin; it gets an empty name here and is skipped with
        // those that name none.
        QString named = output ? QDir::fromNativeSeparators(output->skinFile()) : QString();
        if (named.isEmpty())
            continue;
        // Names are expanded before they are compared, so one output saying "$d/a.wzsk" and
        // another giving the absolute path count as sharing the skin.
        strong->expandSkinFileName(named, vrSkins);
        if (sameFilePath(named, skinFile))
            outputs << output->filename();
    }
    return outputs;
}

// Returns the outputs that change to the newly saved file. An empty list is a valid answer and
// means that all of them keep the old one.
QStringList WzOutputSkinWidget::chooseRenamedOutputs(const OutputEditor &opened, const QString &savedSkin)
{
    const QStringList sharing = outputsNaming(opened.openedSkin);
    // No question is needed when fewer than two outputs use the skin, or when the editor's own
    // output is not among them. The answer is then that output alone.
    if (sharing.size() < 2 || !sharing.contains(opened.outputFile))
        return {opened.outputFile};
    QStringList names;
    for (const QString &output : sharing)
        names << QStringLiteral("\"%1\"").arg(outputName(output));
    // The three names are passed in one arg() call, which replaces all placeholders at once; a
    // "%1" inside a file name is therefore not taken for a placeholder.
    QMessageBox box(QMessageBox::Question, tr("Save Skin"),
                    tr("The skin \"%1\" is the skin of %n outputs: %2.\nWhich of them use \"%3\" from now on?", nullptr,
                       int(sharing.size()))
                        .arg(QFileInfo(opened.openedSkin).fileName(), names.join(QStringLiteral(", ")),
                             QFileInfo(savedSkin).fileName()),
                    QMessageBox::NoButton, opened.editor);
    QPushButton *only = box.addButton(tr("Only \"%1\"").arg(outputName(opened.outputFile)), QMessageBox::AcceptRole);
    QPushButton *all = box.addButton(tr("All %n Outputs", nullptr, int(sharing.size())), QMessageBox::AcceptRole);
    QPushButton *none = box.addButton(tr("None"), QMessageBox::RejectRole);
    box.setDefaultButton(only);
    // Pressing Escape or closing the box counts as "None": the skin is already saved, but no
    // output changes to it.
    box.setEscapeButton(none);
    box.exec();
    if (box.clickedButton() == all)
        return sharing;
    if (box.clickedButton() == only)
        return {opened.outputFile};
    return {};
}

void WzOutputSkinWidget::showSkinInFinder()
{
    if (skinCombo->currentText().isEmpty())
        return;
    const QString file = resolvedSkinFile();
    if (!file.isEmpty())
        revealOrShowPath(file, buttonRow);
}

void WzOutputSkinWidget::slotEmitOutputSkinEdited()
{
    emit outputSkinEdited();
}

void WzOutputSkinWidget::slotEmitGenerateOutput()
{
    // The output comes from the entry of the sending editor, which need not be the output that is
    // current in the window.
    const OutputEditor *opened = outputEditor(sender());
    const WzProjectSPtr strong = project.toStrongRef();
    // An editor left open for a project the window no longer shows generates nothing here.
    if (opened && strong && opened->editor->ownerName() == strong->fileName())
        emit signalGenerateOutput(opened->outputFile);
}

void WzOutputSkinWidget::slotEmitSignalNewSkinEditor(bool newWindow)
{
    // The request is passed on through the project's own signal; no window is made here.
    if (const WzProjectSPtr strong = project.toStrongRef())
        emit strong->newSkinEditorWindow(newWindow);
}

void WzOutputSkinWidget::slotEmitSignalSupportPackage(QWidget *, WzProjectSPtr) {}

// ---- skin configuration

void WzOutputSkinWidget::skinColorReset()
{
    auto *button = qobject_cast<WzColorButton *>(sender());
    if (!button)
        return;
    // key() returns a default key when the button is not in the map, so the title is looked up
    // again below to make sure it really belongs to this button.
    const QString title = defaultColorButtons.key(button);
    if (!defaultColorButtons.contains(title) || defaultColorButtons.value(title) != button)
        return;
    if (WzColorButton *modified = modifiedColorButtons.value(title))
        modified->setColor(button->color(), false);
}

// Builds a dialog from the colours and exposed variables of the skin named in the field, runs it,
// and writes the result into the owner's maps only when it is accepted. Cancelling leaves both
// maps untouched and sends no signal.
void WzOutputSkinWidget::configureSkin()
{
    const WzProjectSPtr strong = project.toStrongRef();
    if (!strong)
        return;
    const QString file = resolvedSkinFile();
    // file-gate: lists and asks about skins in the project's folder and the program's data folder
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    const QSharedPointer<Skin> skin = Skin::create(strong);

    QDialog dialog;
    dialog.setWindowTitle(tr("Edit Skin Configuration"));
    dialog.setMinimumWidth(300);
    auto *dialogLayout = new QVBoxLayout(&dialog);
    auto *scrollArea = new QScrollArea;
    scrollArea->setWidgetResizable(true);
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    dialogLayout->addWidget(scrollArea);
    skin->load(file, false, strong->fileGate(skinFolders()));

    // These maps are members only so that skinColorReset can find the partner of a clicked button
    // while the dialog runs. They are filled again for every dialog.
    defaultColorButtons.clear();
    modifiedColorButtons.clear();
    // Only colours with sub-colours have a default to show and a value to store.
    QList<QSharedPointer<SkinExternalizedColor>> colors;
    for (const auto &color : std::as_const(skin->externalizedColors)) {
        if (!color->subColors.isEmpty())
            colors.append(color);
    }
    if (!colors.isEmpty()) {
        auto *group = new QGroupBox(tr("Skin Colors"));
        auto *grid = new QGridLayout(group);
        grid->addWidget(new QLabel(tr("Default")), 0, 1, Qt::AlignRight);
        grid->addWidget(new QLabel(tr("Modified")), 0, 2, Qt::AlignRight);
        int row = 1;
        for (const auto &color : std::as_const(colors)) {
            // The first sub-colour stands for the whole group as its default.
            const QColor defaultColor = color->subColors.first()->color;
            grid->addWidget(new QLabel(tr("%1:").arg(color->title)), row, 0);
            auto *defaultButton = new WzColorButton;
            defaultButton->setColor(defaultColor);
            // A click on the default colour opens no colour dialog; it runs skinColorReset, which
            // copies this colour to the modified button in the same row.
            defaultButton->setDialogEnabled(false);
            defaultButton->setToolTip(tr("Click to reset Modified Color to Default Color."));
            auto *defaultBox = new QHBoxLayout;
            defaultBox->addStretch();
            defaultBox->addWidget(defaultButton);
            grid->addLayout(defaultBox, row, 1);
            defaultColorButtons.insert(color->title, defaultButton);

            auto *modifiedButton = new WzColorButton;
            // Stored colours are unsigned numbers that include alpha. fromRgba keeps the alpha,
            // while a QColor constructed directly from the number would be opaque.
            const QColor shown = skinColors && skinColors->contains(color->title)
                                     ? QColor::fromRgba(skinColors->value(color->title).toUInt())
                                     : defaultColor;
            modifiedButton->setColor(shown);
            modifiedButton->setShowAlpha(color->withAlpha);
            grid->addWidget(modifiedButton, row, 2, Qt::AlignRight);
            modifiedColorButtons.insert(color->title, modifiedButton);
            connect(defaultButton, &WzColorButton::signalClicked, this, &WzOutputSkinWidget::skinColorReset);
            ++row;
        }
        innerLayout->addWidget(group);
    }

    // The editors by variable name, with the number each spin box first showed: an untouched
    // spin box keeps the stored text as it was, not as the box rounded it.
    QMap<QString, QWidget *> editors;
    QMap<QString, double> shownNumbers;
    bool anyExposed = false;
    for (const SkinVariable *variable : std::as_const(skin->variables))
        anyExposed = anyExposed || variable->expose;
    if (anyExposed) {
        auto *group = new QGroupBox(tr("Skin Parameters"));
        auto *grid = new QGridLayout(group);
        int row = 0;
        for (const SkinVariable *variable : std::as_const(skin->variables)) {
            // When a name occurs twice, the first exposed variable gets the editor and later ones
            // are passed over, as editors holds one widget per name.
            if (!variable->expose || editors.contains(variable->name))
                continue;
            const bool stored = skinParameters && skinParameters->contains(variable->name);
            // A value stored for this output takes precedence over the skin's initial value.
            const QString value = stored ? skinParameters->value(variable->name).toString() : variable->initValue;
            QWidget *editor = nullptr;
            QHBoxLayout *box = nullptr;
            switch (variable->type) {
            case SkinVariableText:
                editor = new QLineEdit(value);
                break;
            case SkinVariableNumber: {
                auto *spin = new QDoubleSpinBox;
                spin->setRange(-99999999.99, 99999999.99);
                spin->setDecimals(2);
                spin->setValue(value.toDouble());
                // Read back from the box, not taken from the text: a stored "0.3333" shows as 0.33
                // with two decimals, and 0.33 is what an untouched box will return later.
                shownNumbers.insert(variable->name, spin->value());
                editor = spin;
                box = new QHBoxLayout;
                break;
            }
            case SkinVariableBoolean: {
                auto *check = new QCheckBox;
                check->setChecked(isTrueText(value));
                editor = check;
                box = new QHBoxLayout;
                break;
            }
            default:
                break; // hotspot variables cannot be given a value here
            }
            if (!editor)
                continue;
            editor->setObjectName(variable->name);
            const QString description = variable->description();
            grid->addWidget(
                new QLabel(description.isEmpty() ? tr("<%1>:").arg(variable->name) : tr("%1:").arg(description)), row,
                0);
            // Spin boxes and check boxes sit in a box layout whose stretch pushes them to the
            // right; a text field has none and fills the whole cell.
            if (box) {
                box->addStretch();
                box->addWidget(editor);
                grid->addLayout(box, row, 1);
            } else {
                grid->addWidget(editor, row, 1);
            }
            editors.insert(variable->name, editor);
            ++row;
        }
        grid->setRowStretch(row, 10);
        innerLayout->addWidget(group);
    }

    innerLayout->addStretch();
    // From here the scroll area owns the panel, and the dialog owns the scroll area, so the
    // pointers in the maps hold until the dialog is destroyed.
    scrollArea->setWidget(inner);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    dialogLayout->addWidget(buttons);

    const QSize hint = inner->sizeHint();
    // The width is at least 400 and the height at most 800, so a skin with many parameters scrolls
    // instead of outgrowing the screen. A computed height of 1000, for instance, becomes 800.
    const int width = std::max(
        400, hint.width() + 2 * (innerLayout->contentsMargins().left() + dialogLayout->contentsMargins().left()));
    const int height = std::min(
        800, hint.height() + 2 * (dialogLayout->contentsMargins().top() + 15 + innerLayout->contentsMargins().top()));
    dialog.resize(width, height);
    // The dialog is a local object and exec() only hides it at the end, so the editors can still
    // be read below.
    const bool accepted = dialog.exec() == QDialog::Accepted;

    if (accepted) {
        // Starts empty and receives only values that differ from the skin's initial ones. A
        // parameter set back to its initial value thus disappears from the map, and so does an old
        // entry for a variable the skin no longer exposes.
        QVariantMap parameters;
        for (const SkinVariable *variable : std::as_const(skin->variables)) {
            QWidget *editor = editors.value(variable->name);
            if (!editor)
                continue;
            const QString &initial = variable->initValue;
            if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
                QString text;
                // An exact comparison is right here, as both numbers come from the same box. With
                // "0.3333" stored and 0.33 shown, an untouched box keeps "0.3333", while changing
                // it to 0.5 gives "0.5".
                if (spin->value() == shownNumbers.value(variable->name)) {
                    const bool stored = skinParameters && skinParameters->contains(variable->name);
                    text = stored ? skinParameters->value(variable->name).toString() : initial;
                } else {
                    text = numberText(spin->value());
                }
                // Compared as numbers, not as text, so "1" against an initial "1.0" is no
                // difference and is not stored.
                if (!sameNumber(text.toDouble(), initial.toDouble()))
                    parameters.insert(variable->name, text);
            } else if (auto *check = qobject_cast<QCheckBox *>(editor)) {
                // Both spellings of true are equal here: a checked box with the initial value "1"
                // stores nothing.
                if (check->isChecked() != isTrueText(initial))
                    parameters.insert(variable->name,
                                      check->isChecked() ? QStringLiteral("true") : QStringLiteral("false"));
            } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
                if (line->text() != initial)
                    parameters.insert(variable->name, line->text());
            }
        }
        // Unlike the parameters, every colour shown is stored, also one that still equals its
        // default.
        QVariantMap colorValues;
        for (const auto &color : std::as_const(colors)) {
            if (WzColorButton *button = modifiedColorButtons.value(color->title))
                colorValues.insert(color->title, button->color().rgba());
        }
        // A null map means the owner keeps no such values; they are dropped, but the signals below
        // are still sent.
        if (skinParameters)
            *skinParameters = parameters;
        if (skinColors)
            *skinColors = colorValues;
    }
    // The buttons die with the dialog.
    defaultColorButtons.clear();
    modifiedColorButtons.clear();
    // The signals come last, so that receivers who read the owner's maps find the new values, and
    // the edit is reported before generation is requested.
    if (accepted) {
        emit outputSkinEdited();
        emit signalAutoGenerateOutput();
    }
}
