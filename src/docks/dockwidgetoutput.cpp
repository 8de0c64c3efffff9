// The output dock itself: its widgets and menus, the output list, the active output and the
// edits the dock makes directly (output folder, skin, deletion), and the cloud status.
#include "docks/dockwidgetoutput.h"
#include "image/wzbuiltinpicture.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/wzoutputdockhost.h"
#include "image/widgets/wzhidpipixmap.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/skin.h"
#include "widgets/controls/wzclicklabel.h"
#include "widgets/controls/wzwidgethelpers.h"
#include "widgets/editors/focuseventfilter.h"
#include "widgets/fields/wzfilelabeledit.h"
#include "widgets/skin/skincombobox.h"
#include "widgets/skin/wzoutputskinwidget.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A menu of saved templates says that there are none rather than open as an empty strip: the
// note comes and goes as the menu is opened.
void noteWhenEmpty(QMenu *menu)
{
    // The note is recognised by this dynamic property, not by its text, which is translated. An
    // action without the property yields an invalid variant, which reads as false, so whatever
    // else the menu holds counts as an entry, a separator included.
    static const char *const noteProperty = "emptyMenuNote";
    QAction *note = nullptr;
    bool entries = false;
    for (QAction *action : menu->actions()) {
        if (action->property(noteProperty).toBool())
            note = action;
        else
            entries = true;
    }
    // Only the two mismatched states change anything, so opening the menu again never adds a
    // second note. The note leaves the menu at once, before it is drawn, while its deletion waits
    // for the event loop.
    if (entries && note) {
        menu->removeAction(note);
        note->deleteLater();
    } else if (!entries && !note) {
        // The menu owns the action that addAction() makes. Disabled, it can be read but not
        // chosen.
        note = menu->addAction(DockWidgetOutput::tr("No templates saved yet"));
        note->setEnabled(false);
        note->setProperty(noteProperty, true);
    }
}

// The button is made without a parent and gets one when its layout is set on a widget. Both
// default flags are off so that Enter pressed in a field of a surrounding dialog can't click it.
QPushButton *iconButton(const QString &icon, int size, const QString &toolTip)
{
    auto *button = new QPushButton;
    button->setIcon(WzBuiltIn::icon(icon));
    button->setIconSize(QSize(size, size));
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setToolTip(toolTip);
    return button;
}

QPushButton *menuButton(const QString &icon, const QString &toolTip)
{
    QPushButton *button = iconButton(icon, 22, toolTip);
    setFlatShowingFocus(button);
    return button;
}

// Gives null for a null item as well as for an output of another kind, so callers cover both
// "nothing selected" and "not editable here" with one test.
RtvConfigObjectOutputHtmlCss *asHtml5(RtvConfigObjectOutputItem *item)
{
    return qobject_cast<RtvConfigObjectOutputHtmlCss *>(item);
}

} // namespace

// The order of the steps matters. buildWidgets() makes the grid that takes the skin rows, and
// refillFromProject() uses both the skin chooser and the watcher, so it can't run before these
// exist. The focus filter and the tab order come last because they need the chooser's controls.
DockWidgetOutput::DockWidgetOutput(const WzObjectProjectControllerSPtr &controller, WzOutputDockHost *host,
                                   QWidget *parent)
    : WzObjectDockWidget(controller, tr("Output"), QStringLiteral(":/images/Toolbar_Output.png"), parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("dockWidgetOutput"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    buildWidgets();
    updateTemplateMenus();

    const WzObjectProjectSPtr p = project();
    // The chooser is given the addresses of three members, so it shares the dock's working copies
    // of the skin settings and its active output instead of holding its own. These members must
    // therefore outlive it; the destructor sees to that.
    m_skinChooser = new WzOutputSkinWidget(p, &m_skinConfiguration, &m_skinColorsConfiguration, &m_activeOutput, false);
    // The grid is a local of buildWidgets() and is found again by its object name, so the name
    // must be the same in both places. Cells (2,1) and (3,1) were left free for these two rows.
    auto *grid = m_content->findChild<QGridLayout *>(QStringLiteral("outputGrid"));
    grid->addWidget(m_skinChooser->comboRowWidget(), 2, 1);
    grid->addWidget(m_skinChooser->buttonRowWidget(), 3, 1);
    connect(m_skinChooser, &WzOutputSkinWidget::outputSkinEdited, this, &DockWidgetOutput::outputEdited);
    connect(m_skinChooser, &WzOutputSkinWidget::signalGenerateOutput, this,
            &DockWidgetOutput::generateOutputForSkinEditor);
    connect(m_skinChooser, &WzOutputSkinWidget::signalOutputSkinSavedAs, this, &DockWidgetOutput::takeSkinSavedAs);
    connect(m_skinChooser, &WzOutputSkinWidget::signalAutoGenerateOutput, this, &DockWidgetOutput::autoGenerateOutput);
    connect(m_skinChooser, &WzOutputSkinWidget::signalSkinFileChanged, this,
            &DockWidgetOutput::autoGenerateOutputsWithSkin);
    // Several changes of one user action (a save that also renames the skin) export once.
    m_autoGenerateTimer = new QTimer(this);
    // With an interval of zero the timer fires when control is back in the event loop, after the
    // handlers now running. Starting it again while it is pending still gives one timeout.
    m_autoGenerateTimer->setSingleShot(true);
    m_autoGenerateTimer->setInterval(0);
    connect(m_autoGenerateTimer, &QTimer::timeout, this, &DockWidgetOutput::autoGenerateNow);
    if (p) {
        connect(p.data(), &WzObjectProject::outputSkinChanged, m_skinChooser, &WzOutputSkinWidget::outputSkinsChanged);
        connect(p.data(), &WzProject::outputSkinsChanged, m_skinChooser, &WzOutputSkinWidget::outputSkinsChanged);
    }

    // Made without a parent, so the destructor deletes it. Folders are added only if they exist,
    // because the watcher can't watch a missing path.
    m_watcher = new QFileSystemWatcher;
    const QString skins = skinDir(false).absolutePath();
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    if (QFileInfo(skins).isDir())
        // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
        m_watcher->addPath(skins);
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    if (p && !p->basePath(true).isEmpty() && QFileInfo(p->basePath(true)).isDir())
        // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
        m_watcher->addPath(p->basePath(true));

    // Runs the same path as a newly loaded project. It meets the project folder a second time in
    // basePathChanged(), which does no harm, as the watcher does not add a path it already
    // watches.
    refillFromProject();

    // A change in either watched folder, the skins' or the project's, lists the skins anew.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_skinChooser, &WzOutputSkinWidget::updateSkinsList);
    // A click on its empty room makes the output dock the current one; Tab passes by the dock
    // itself, which shows no focus, to its fields.
    setFocusPolicy(Qt::ClickFocus);
    // One filter serves all the watched widgets: whichever of them gets the focus, slotFocusIn()
    // makes the selected output the project's active one.
    m_focusFilter = new FocusEventFilter;
    m_focusFilter->setParent(this);
    connect(m_focusFilter, &FocusEventFilter::signalFocusIn, this, &DockWidgetOutput::slotFocusIn);
    QList<QWidget *> watched = {this, m_scrollArea, m_outputsList, m_skinChooser->comboRowWidget(),
                                m_skinChooser->buttonRowWidget()};
    watched << m_skinChooser->controls() << QList<QWidget *>{m_generateButton, m_openButton, m_packageButton};
    // An editable combo box passes the focus to its line edit, which needs the filter itself. For
    // a box that isn't editable, lineEdit() is null.
    if (QLineEdit *edit = m_skinChooser->skinComboBox()->lineEdit())
        watched.append(edit);
    for (QWidget *widget : std::as_const(watched)) {
        if (widget)
            widget->installEventFilter(m_focusFilter);
    }

    // Tab goes down the dock as it reads; the skin rows, made last, would otherwise come last.
    QList<QWidget *> tabOrder = {
        m_outputsList, m_addButton, m_deleteButton, m_templateButton, m_folderLabel->openButton, m_eraseButton};
    tabOrder << m_skinChooser->controls()
             << QList<QWidget *>{m_generateButton, m_openButton, m_packageButton, m_uploadButton};
    // Each call places the second widget right after the first, so the chain has to be built from
    // the front: list to add button, then add button to delete button, and so on. Calls in another
    // order would break links already made.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
}

// Neither object was given a parent, so both are deleted by hand. The chooser holds addresses of
// members of this dock, and the destructor body is the last moment at which those members are sure
// to exist.
DockWidgetOutput::~DockWidgetOutput()
{
    delete m_watcher;
    delete m_skinChooser;
}

// Builds everything but the skin rows and connects the signals. It runs while the skin chooser
// doesn't exist yet, so nothing here may trigger outputSelected(), which ends in updateOutput()
// and uses the chooser. The output list is still empty, so its index doesn't change.
void DockWidgetOutput::buildWidgets()
{
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setMinimumWidth(350);
    // Tab goes to the fields, which the area scrolls into view, not to the area, which shows no focus.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content follows the width of the dock; without this it would stay at its own size and
    // ignore the room it is given.
    m_scrollArea->setWidgetResizable(true);
    m_content = new QWidget;
    m_contentLayout = new QVBoxLayout(m_content);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    m_outputsList = new QComboBox;
    m_outputsList->setEditable(false);
    // Follows its entries: outputs added later would otherwise show cut-off folder names.
    m_outputsList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_outputsList->setMaximumWidth(250);
    m_outputsList->setIconSize(QSize(28, 28));
    // Hidden until updateOutputList() finds at least one entry.
    m_outputsList->hide();
    top->addWidget(m_outputsList);

    m_addButton = menuButton(QStringLiteral(":/images/actions/add.png"), tr("Add Output"));
    m_deleteButton = menuButton(QStringLiteral(":/images/actions/remove.png"), tr("Delete Output"));
    m_templateButton =
        menuButton(QStringLiteral(":/images/actions/template.png"), tr("Save current output settings as a template"));
    top->addWidget(m_addButton);
    top->addWidget(m_deleteButton);
    top->addWidget(m_templateButton);
    top->addStretch();
    m_contentLayout->addLayout(top);

    // The menus have the dock as parent because a button's setMenu() doesn't take ownership.
    m_addMenu = new QMenu(this);
    m_webAction = m_addMenu->addAction(tr("Web"), this, &DockWidgetOutput::addOutput);
    m_addMenu->addSeparator();
    m_addTemplateMenu = m_addMenu->addMenu(tr("Template"));
    m_templateMenu = new QMenu(this);
    m_saveTemplateAction =
        m_templateMenu->addAction(tr("Save as New Template"), this, &DockWidgetOutput::saveOutputAsTemplate);
    m_templateMenu->addSeparator();
    m_replaceTemplateMenu = m_templateMenu->addMenu(tr("Replace Template"));
    m_deleteMenu = new QMenu(this);
    m_deleteOutputAction = m_deleteMenu->addAction(tr("Delete Current Output"), this, &DockWidgetOutput::deleteOutput);
    m_deleteMenu->addSeparator();
    m_deleteTemplateMenu = m_deleteMenu->addMenu(tr("Delete Template"));
    m_addButton->setMenu(m_addMenu);
    m_deleteButton->setMenu(m_deleteMenu);
    m_templateButton->setMenu(m_templateMenu);
    // The note is brought up to date on each opening, so code that fills or clears these menus
    // needn't care about it. The menu is also the context object, which ends the connection when
    // the menu is destroyed.
    for (QMenu *menu : {m_addTemplateMenu, m_replaceTemplateMenu, m_deleteTemplateMenu})
        connect(menu, &QMenu::aboutToShow, menu, [menu] { noteWhenEmpty(menu); });

    m_contentLayout->addSpacing(5);
    m_separator = new QFrame;
    m_separator->setFrameShape(QFrame::HLine);
    m_separator->setFrameShadow(QFrame::Sunken);
    m_separator->setFixedHeight(15);
    m_contentLayout->addWidget(m_separator);
    m_contentLayout->addSpacing(15);

    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("outputGrid"));
    // Lies in row 0 across both columns. updateOutput() shows either this hint or the fields below
    // it, never both.
    m_hintLabel = new QLabel(tr("Click + to add the first output!"));
    QFont hintFont = m_hintLabel->font();
    hintFont.setPointSize(13);
    hintFont.setWeight(QFont::Bold);
    m_hintLabel->setFont(hintFont);
    m_hintLabel->setWordWrap(true);
    grid->addWidget(m_hintLabel, 0, 0, 1, 2);

    m_folderCaption = new QLabel(tr("Output Folder:"));
    grid->addWidget(m_folderCaption, 1, 0);
    m_folderLabel = new WzFileLabelEdit;
    m_folderLabel->dialogCaption = tr("Output Folder");
    m_folderLabel->selectFolder = true;
    // The folder the user picks here, and keeps, may take this project's outputs wherever it lies.
    m_folderLabel->chosenFor = WzChosenFiles::Use::Write;
    // Asked through a function so that the choices come from the project held at that moment, not
    // from the one present when the dock was built. Without a project the set is a
    // default-constructed one.
    m_folderLabel->documentChoices = [this] {
        const WzObjectProjectSPtr p = project();
        return p ? p->choices() : WzChosenFiles();
    };
    m_folderLabel->clearable = false;
    m_folderLabel->openButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    m_folderLabel->openButton->setText(QString());
    m_eraseButton = new QPushButton;
    m_eraseButton->setIcon(QIcon(QStringLiteral(":/images/actions/trash.png")));
    m_eraseButton->setAutoDefault(false);
    m_eraseButton->setToolTip(tr("Erase Output Folder"));
    // The open button belongs to the folder label's interface but is placed beside it as a widget
    // of its own, which is why updateOutput() has to show and hide it separately.
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderLabel, 1);
    folderRow->addWidget(m_folderLabel->openButton);
    folderRow->addWidget(m_eraseButton);
    folderRow->addStretch();
    grid->addLayout(folderRow, 1, 1);

    m_skinCaption = new QLabel(tr("Skin:"));
    grid->addWidget(m_skinCaption, 2, 0);
    grid->addItem(new QSpacerItem(15, 15), 4, 0);

    m_outputCaption = new QLabel(tr("Output:"));
    grid->addWidget(m_outputCaption, 5, 0, Qt::AlignTop);
    grid->setRowMinimumHeight(5, 60);
    m_generateButton = iconButton(QStringLiteral(":/images/actions/gears.png"), 32,
                                  tr("Generate Output.\nAlt-click to generate all outputs."));
    m_openButton = iconButton(QStringLiteral(":/images/actions/display.png"), 32, tr("Open Output"));
    // The minimum width is taken from the height, so the button is never narrower than its minimum
    // height hint.
    m_openButton->setMinimumWidth(m_openButton->minimumSizeHint().height());
    m_packageButton = iconButton(QStringLiteral(":/images/output_wzpkg.png"), 32, tr("Generate Tallowmere Package"));
    m_uploadButton = iconButton(QStringLiteral(":/images/cloud_upload.png"), 32, tr("Upload to Cloud"));
    m_cloudStatus = new WzClickLabel;
    // Makes a right click emit customContextMenuRequested, which is connected to
    // showStatusContextMenu() below, instead of going to the label's own event handler.
    m_cloudStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_generateButton);
    buttonRow->addWidget(m_openButton);
    buttonRow->addWidget(m_packageButton);
    buttonRow->addWidget(m_uploadButton);
    buttonRow->addWidget(m_cloudStatus);
    buttonRow->addStretch();
    grid->addLayout(buttonRow, 5, 1, Qt::AlignTop);
    grid->addItem(new QSpacerItem(5, 5), 6, 0);
    m_contentLayout->addLayout(grid);
    m_contentLayout->addStretch();
    m_scrollArea->setWidget(m_content);
    setWidget(m_scrollArea);

    // This signal also comes when code changes the index, not just when the user does.
    // updateOutputList() therefore blocks it, and undoRedo() can set it off.
    connect(m_outputsList, &QComboBox::currentIndexChanged, this, &DockWidgetOutput::outputSelected);
    connect(m_folderLabel, &WzFileLabelEdit::editingFinished, this, &DockWidgetOutput::outputFolderChanged);
    connect(m_eraseButton, &QPushButton::clicked, this, &DockWidgetOutput::eraseOutputFolder);
    connect(m_generateButton, &QPushButton::clicked, this, &DockWidgetOutput::generateOutput);
    connect(m_openButton, &QPushButton::clicked, this, &DockWidgetOutput::openOutput);
    connect(m_packageButton, &QPushButton::clicked, this, &DockWidgetOutput::generateWzpkg);
    connect(m_uploadButton, &QPushButton::clicked, this, &DockWidgetOutput::publish);
    connect(m_cloudStatus, &QWidget::customContextMenuRequested, this, &DockWidgetOutput::showStatusContextMenu);
}

// The refill that construction and a newly loaded project share.
void DockWidgetOutput::refillFromProject()
{
    // While the flag is set, outputEdited() ignores signals from the fields being filled. The
    // rollback restores the former value rather than false, so the nested guards in
    // basePathChanged() and updateOutput() don't lift this one early.
    QScopedValueRollback<bool> updating(m_updating, true);
    // Both are cleared first because basePathChanged() may call updateOutput() before
    // outputSelected() has picked an output of the project. Without a shown output, updateOutput()
    // also refreshes the skins whatever the skin's name.
    m_activeOutput.clear();
    m_shownOutput.clear();
    updateOutputList();
    m_skinChooser->updateSkinsList();
    basePathChanged();
    outputSelected();
    setNimbraOnlineStatus();
}

// A list index is not a position in the project, since the list leaves out outputs of other kinds.
// With the kinds HTML5, other, HTML5 the entries store 0 and 2, so index 1 gives the output at
// position 2. The stored position is checked too, as the project's outputs may have become fewer
// since the list was filled.
RtvConfigObjectOutputItem *DockWidgetOutput::outputAt(int listIndex) const
{
    const WzObjectProjectSPtr p = project();
    if (!p || listIndex < 0 || listIndex >= m_outputsList->count())
        return nullptr;
    const int position = m_outputsList->itemData(listIndex).toInt();
    const auto outputs = p->config()->output()->outputs();
    return position >= 0 && position < outputs.size() ? outputs.at(position) : nullptr;
}

// Compares the file names exactly as stored and returns the first match. The -1 for no match may
// go straight into outputAt(), which answers it with null; takeSkinSavedAs() relies on this.
int DockWidgetOutput::listIndexOf(const QString &outputFile) const
{
    for (int i = 0; i < m_outputsList->count(); ++i) {
        if (const RtvConfigObjectOutputItem *output = outputAt(i); output && output->filename() == outputFile)
            return i;
    }
    return -1;
}

void DockWidgetOutput::updateOutputList()
{
    // Clearing and adding change the current index, which would run outputSelected() on a
    // half-filled list. With the signals blocked, nobody is told of the new selection: callers
    // have to set the active output and refresh the fields themselves.
    const QSignalBlocker blocker(m_outputsList);
    m_outputsList->clear();
    if (const WzObjectProjectSPtr p = project()) {
        const auto outputs = p->config()->output()->outputs();
        QStringList folders;
        // Other kinds get an empty string so that index i means the same output in both lists. Two
        // outputs in "web" with the files a.js and b.js are shown as "web (a.js)" and "web
        // (b.js)"; one alone in its folder shows just the folder.
        for (RtvConfigObjectOutputPlayer *output : outputs)
            folders << (asHtml5(output) ? p->outputFolderName(output->filename()) : QString());
        for (int i = 0; i < outputs.size(); ++i) {
            if (!asHtml5(outputs.at(i)))
                continue;
            // Outputs that share a folder are told apart by their player files.
            const QString shown =
                folders.count(folders.at(i)) > 1
                    ? tr("%1 (%2)").arg(folders.at(i), QFileInfo(outputs.at(i)->filename()).fileName())
                    : folders.at(i);
            // Stores the position in the project's outputs, which outputAt() reads back.
            m_outputsList->addItem(QIcon(QStringLiteral(":/images/output_html5.png")), shown, i);
        }
    }
    m_outputsList->setVisible(m_outputsList->count() > 0);
}

// Changes the dock's pointer and the project's together. outputSelected() sets only the dock's, so
// the project hears of a selection made there when slotFocusIn() runs.
void DockWidgetOutput::setActiveOutput(RtvConfigObjectOutputItem *output, bool activatePanel)
{
    m_activeOutput = output;
    if (const WzObjectProjectSPtr p = project())
        p->setActiveOutput(m_activeOutput, activatePanel);
}

// Without a project folder there is nothing to resolve against, so the path comes back unchanged
// and may still be relative.
QString DockWidgetOutput::absoluteOutputPath(const QString &path) const
{
    const WzObjectProjectSPtr p = project();
    if (p && !p->basePath(true).isEmpty())
        return p->expandFilename(path, true);
    return path;
}

void DockWidgetOutput::outputSelected()
{
    m_activeOutput = m_outputsList->count() == 0 ? nullptr : outputAt(m_outputsList->currentIndex());
    updateOutput();
}

// Reads the selection from the list again rather than relying on the pointer held so far, then
// passes it to the project with the request to activate the panel.
void DockWidgetOutput::slotFocusIn()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    m_activeOutput = m_outputsList->count() == 0 ? nullptr : outputAt(m_outputsList->currentIndex());
    p->setActiveOutput(m_activeOutput, true);
}

void DockWidgetOutput::undoRedo()
{
    if (!project())
        return;
    // Taken before the rebuild, which resets the index. Edits replace an output by a copy, so the
    // pointers have to be fetched anew even if the list looks the same.
    const int remembered = m_outputsList->currentIndex();
    updateOutputList();
    // An index that no longer exists falls back to the first entry: with index 2 remembered and
    // two entries left, 2 >= 2 selects 0. If the index changes, outputSelected() runs at once; the
    // calls below cover the case where it stays the same.
    m_outputsList->setCurrentIndex(remembered < 0 || remembered >= m_outputsList->count() ? 0 : remembered);
    setActiveOutput(m_outputsList->count() == 0 ? nullptr : outputAt(m_outputsList->currentIndex()), false);
    updateOutput();
}

void DockWidgetOutput::projectChanged()
{
    if (project())
        refillFromProject();
}

void DockWidgetOutput::basePathChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    QScopedValueRollback<bool> updating(m_updating, true);
    const QString base = p->basePath(true);
    // The label's base folder doubles as the record of which project folder is being watched, so
    // it has to be read before it is overwritten.
    const QString previous = m_folderLabel->baseFolder;
    m_folderLabel->baseFolder = base;
    // An unchanged folder leaves the fields as they are, so refillFromProject() can't count on
    // this method to refresh them and calls outputSelected() afterwards.
    if (previous == base)
        return;
    if (!previous.isEmpty())
        m_watcher->removePath(previous);
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    if (!base.isEmpty() && QFileInfo(base).isDir())
        // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
        m_watcher->addPath(base);
    // A skin named beside the project is named from the new folder now.
    updateOutput();
}

// Loads the fields from the active output, or shows the hint if there is no project, no active
// output or one of another kind. It only reads the output; changes go back through outputEdited()
// and outputFolderChanged().
void DockWidgetOutput::updateOutput()
{
    const WzObjectProjectSPtr p = project();
    RtvConfigObjectOutputHtmlCss *output = p ? asHtml5(m_activeOutput.data()) : nullptr;
    const QList<QWidget *> outputWidgets = {m_deleteButton,
                                            m_templateButton,
                                            m_separator,
                                            m_folderCaption,
                                            m_folderLabel,
                                            m_folderLabel->openButton,
                                            m_eraseButton,
                                            m_generateButton,
                                            m_skinCaption,
                                            m_skinChooser->comboRowWidget(),
                                            m_skinChooser->buttonRowWidget(),
                                            m_outputCaption,
                                            m_openButton,
                                            m_packageButton};
    for (QWidget *widget : outputWidgets) {
        if (widget)
            widget->setVisible(output != nullptr);
    }
    // Kept out of the list above because it needs a cloud client as well as an output.
    m_uploadButton->setVisible(output && m_host && m_host->hasCloudClient());
    m_hintLabel->setVisible(output == nullptr);
    if (!output) {
        m_cloudStatus->hide();
        m_shownOutput.clear();
        return;
    }
    // The skin of the output shown before is read before m_shownOutput is replaced. It decides
    // below whether the chooser has to refresh its skins, which is skipped when both outputs name
    // the same one.
    auto *previous = asHtml5(m_shownOutput.data());
    const QString previousSkin = previous ? previous->skinFile() : QString();
    m_shownOutput = output;
    QScopedValueRollback<bool> updating(m_updating, true);
    setNimbraOnlineStatus();
    // This is the file whose existence enables the open button: the page if the output has one
    // enabled, otherwise the player file. The check holds for the moment of this call, so the
    // button changes only with the next update.
    const QString file = output->html()->enabled() ? p->expandFilename(output->html()->filename(), true)
                                                   : p->expandFilename(output->filename(), true);
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    m_openButton->setEnabled(!file.isEmpty() && QFileInfo::exists(file));
    showOutputFolder(*p, *output);
    m_skinChooser->setSkinFileText(QDir::toNativeSeparators(output->skinFile()));
    if (!previous || previousSkin != output->skinFile())
        m_skinChooser->outputSkinsChanged();
    // Set after the calls to the chooser, which shares these two members, so that they end up
    // equal to the output's values. outputEdited() finds edits by comparing them with the output.
    m_skinConfiguration = output->skinConfiguration();
    m_skinColorsConfiguration = output->skinColorsConfiguration();
}

// Works out what differs between the fields and the active output, puts it into a copy and hands
// both to the controller. The output itself stays untouched, so the command has the old and the
// new state.
void DockWidgetOutput::outputEdited()
{
    if (m_updating)
        return;
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    RtvConfigObjectOutputHtmlCss *output = asHtml5(m_activeOutput.data());
    if (!p || !c || !output)
        return;
    // A deep clone is needed because a DOM node is only a handle to shared data: without it, the
    // setters would change the existing output too.
    auto *copy = new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
    ObjectOutputProperty kind = OutputNone;
    // The chooser is given native separators by updateOutput(), so both sides are brought to
    // forward slashes. On Windows "skins\a" and "skins/a" would otherwise count as an edit.
    const QString chosen = QDir::fromNativeSeparators(m_skinChooser->skinFileText());
    if (chosen != QDir::fromNativeSeparators(output->skinFile())) {
        copy->setSkinFile(chosen);
        kind = OutputSkinFile;
    }
    // If both the skin file and its settings differ, the copy carries both changes and the kind
    // passed on is OutputSkinConfiguration.
    if (m_skinConfiguration != output->skinConfiguration()
        || m_skinColorsConfiguration != output->skinColorsConfiguration()) {
        copy->setSkinConfiguration(m_skinConfiguration);
        copy->setSkinColorsConfiguration(m_skinColorsConfiguration);
        kind = OutputSkinConfiguration;
    }
    // The copy hasn't been handed to anyone yet, so it is deleted here. No command is made, which
    // keeps empty steps out of the undo history.
    if (kind == OutputNone) {
        delete copy;
        return;
    }
    setActiveOutput(copy, true);
    c->slotModifyOutput(output, copy, kind, tr("Modify Web Output"));
}

// Points outputs to a skin saved under another name. Outputs are looked up by file, and one that
// is no longer listed, or that by now names a skin other than the opened one, is left alone.
void DockWidgetOutput::takeSkinSavedAs(const QStringList &outputFiles, const QString &openedSkin,
                                       const QString &skinReference)
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    if (!p || !c)
        return;
    // The outputs are collected before the first is changed, so the lookups through the list don't
    // run while commands are replacing outputs.
    QList<RtvConfigObjectOutputHtmlCss *> outputs;
    for (const QString &outputFile : outputFiles) {
        RtvConfigObjectOutputHtmlCss *output = asHtml5(outputAt(listIndexOf(outputFile)));
        QString named = output ? QDir::fromNativeSeparators(output->skinFile()) : QString();
        if (!named.isEmpty())
            p->expandSkinFileName(named, false);
        if (output && sameFilePath(named, openedSkin))
            outputs << output;
    }
    if (outputs.isEmpty())
        return;
    // The macro makes the changes to all the outputs a single undo step.
    c->slotBeginUndoMacro(tr("Modify Web Output"));
    for (RtvConfigObjectOutputHtmlCss *output : std::as_const(outputs)) {
        auto *copy = new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
        copy->setSkinFile(skinReference);
        // Only the replacement of the active output becomes active; changing another output must
        // not move the selection.
        if (output == m_activeOutput)
            setActiveOutput(copy, true);
        c->slotModifyOutput(output, copy, OutputSkinFile, tr("Modify Web Output"));
    }
    c->slotEndUndoMacro();
}

// With the player at web/player.js and the page at site/index.html the label reads "web (the page:
// site)". The folders are compared as expanded, cleaned paths, so "web" and "./web" count as one
// and the label shows just the folder.
void DockWidgetOutput::showOutputFolder(const WzObjectProject &p, const RtvConfigObjectOutputHtmlCss &output)
{
    const QString folder = QFileInfo(output.filename()).path();
    m_folderLabel->setFile(folder);
    // The page may go elsewhere than the player's files: the label names where it goes too.
    const QString pageFolder = QFileInfo(output.html()->filename()).path();
    if (!output.html()->enabled()
        || QDir::cleanPath(p.expandFilename(pageFolder, true)) == QDir::cleanPath(p.expandFilename(folder, true)))
        return;
    const QString shown =
        tr("%1 (the page: %2)").arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(pageFolder));
    m_folderLabel->setText(shown);
    m_folderLabel->setToolTip(shown);
}

void DockWidgetOutput::outputFolderChanged()
{
    const WzObjectProjectSPtr p = project();
    const WzObjectProjectControllerSPtr c = controller();
    RtvConfigObjectOutputHtmlCss *output = asHtml5(m_activeOutput.data());
    if (!p || !c || !output)
        return;
    // Both folders are made absolute and cleaned before they are compared, so a different spelling
    // of the same folder isn't taken for a change.
    const QString newFolder = QDir::cleanPath(p->expandFilename(m_folderLabel->nativeFileName(), true));
    const QString oldFolder = QDir::cleanPath(QFileInfo(p->expandFilename(output->filename(), true)).path());
    // Puts the output's present folder back into the label: relative to the project if it has a
    // folder, otherwise absolute, since there is nothing to be relative to.
    const auto restoreLabel = [&] {
        m_folderLabel->setFile(p->basePath(true).isEmpty() ? oldFolder : p->relativePath(oldFolder));
    };
    // Choosing the folder the output already uses is no change: no question, no command.
    if (newFolder == oldFolder) {
        restoreLabel();
        return;
    }
    // A folder that is missing or empty is taken without a question. Hidden files aren't asked for
    // in the filter, so a folder holding nothing else counts as empty.
    const QDir chosen(newFolder);
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    // file-gate: watches and asks about the project's and skins' folders and the output folder the user chose
    if (chosen.exists() && !chosen.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).isEmpty()) {
        const auto answer = QMessageBox::warning(this, tr("Warning"),
                                                 tr("The output folder you selected is not empty!\nUse it anyway?"),
                                                 QMessageBox::Yes | QMessageBox::No);
        // Any answer but Yes, closing the box included, keeps the old folder, and no command is
        // made.
        if (answer != QMessageBox::Yes) {
            restoreLabel();
            return;
        }
    }
    // Only the folder changes; both files keep their names. Choosing "new" turns web/player.js and
    // site/index.html into new/player.js and new/index.html, so a page that lay elsewhere joins
    // the player.
    const QString player = QDir(newFolder).filePath(QFileInfo(output->filename()).fileName());
    const QString page =
        QDir(newFolder).filePath(QFileInfo(p->expandFilename(output->html()->filename(), true)).fileName());
    c->slotBeginUndoMacro(tr("Modify Web Output"));
    auto *copy = new RtvConfigObjectOutputHtmlCss(output->node().cloneNode(true));
    copy->html()->setFilename(p->relativePath(page));
    copy->setFilename(p->relativePath(player));
    // Two outputs in one folder never share a name.
    giveOwnNames(*copy, output);
    setActiveOutput(copy, true);
    c->slotModifyOutput(output, copy, OutputFilename, tr("Modify Web Output"));
    c->slotEndUndoMacro();
}

// The controller does the removal; the list and the active output aren't changed here.
void DockWidgetOutput::deleteOutput()
{
    const WzObjectProjectControllerSPtr c = controller();
    if (!c || !m_activeOutput)
        return;
    c->slotDeleteOutput(m_activeOutput, tr("Delete Web Output"));
}

void DockWidgetOutput::setNimbraOnlineStatus()
{
    const WzObjectProjectSPtr p = project();
    if (!p || !asHtml5(m_activeOutput.data()) || !m_host || !m_host->hasCloudClient()) {
        m_cloudStatus->hide();
        return;
    }
    // There are three states but two pictures: a linked project with an incomplete upload shows
    // the same picture as one that isn't linked, and the tool tip tells them apart.
    const bool linked = !p->nimbraId().isEmpty();
    // Linked is not uploaded: a publish that failed or was stopped left files behind.
    const bool uploaded = linked && p->nimbraUploadComplete();
    m_cloudStatus->setPixmap(
        hiDpiPixmap(m_cloudStatus,
                    uploaded ? QStringLiteral(":/images/connect_on.png") : QStringLiteral(":/images/connect_off.png"),
                    QSize(34, 34)));
    if (uploaded)
        m_cloudStatus->setToolTip(tr("This project has been uploaded."));
    else if (linked)
        m_cloudStatus->setToolTip(tr("The upload of this project is not complete: publish it again to send what is "
                                     "missing."));
    else
        m_cloudStatus->setToolTip(tr("This project has not been uploaded yet!"));
    m_cloudStatus->show();
}

void DockWidgetOutput::showStatusContextMenu(QPoint pos)
{
    const WzObjectProjectSPtr p = project();
    if (!p)
        return;
    // Looks at the id alone, unlike the status picture, so a project whose upload is incomplete
    // can be disconnected too.
    const bool uploaded = !p->nimbraId().isEmpty();
    QMenu menu(this);
    QAction *disconnect = menu.addAction(tr("Disconnect from Nimbra"));
    QAction *account = menu.addAction(tr("Select Nimbra Account"));
    disconnect->setEnabled(uploaded);
    account->setEnabled(uploaded);
    // The position comes in the label's coordinates and the menu wants global ones. exec() waits
    // for the choice and returns null if the menu is dismissed, which matches neither action
    // below.
    QAction *chosen = menu.exec(m_cloudStatus->mapToGlobal(pos));
    if (chosen == disconnect) {
        if (const WzObjectProjectControllerSPtr c = controller())
            c->slotSetNimbraId(QString(), QString());
    } else if (chosen == account && m_host) {
        m_host->selectCloudAccount(p->nimbraAccountId());
    }
}
