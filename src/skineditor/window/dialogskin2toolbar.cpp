// The skin editor window's tool bar: the element tools under their captions, the undo button
// with its history, find, the zoom selector and the tool buttons; and the window's resize
// handling, which narrows the tool bar with the window.

#include "skineditor/canvas/skineditor2.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/preview/previewsize.h"
#include "skineditor/window/dialogskin2.h"

#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QUndoStack>
#include <QUndoView>
#include <QVBoxLayout>

namespace {
constexpr int ToolBarCaptionPointSize = 10;
constexpr int ToolBarCaptionWeight = 700;
constexpr int LargeToolBarIcon = 38;
// Used only when the tool bar is created with the small icon setting on. resizeEvent() then
// switches between the large and the narrow size.
constexpr int SmallSettingToolBarIcon = 32;
constexpr int NarrowToolBarIcon = 26;
constexpr int LargeToolBarSpacing = 2;
constexpr int LargeSpacerWidth = 20;
constexpr int NarrowSpacerWidth = 1;
const QString zoomComboStyle = QStringLiteral("QComboBox{margin-right: 5px; padding-left: 5px;}");

// The element tools under each caption of the tool bar; a null name is a tool bar separator.
struct ToolGroupSpec
{
    // Kept untranslated: QT_TRANSLATE_NOOP only marks the text for translation, and tr() is
    // applied where the caption is shown or measured.
    const char *caption;
    QList<const char *> tools;
};

// computeToolBarWidths() reads the captions by the indexes 0 to 3 and has the button counts of the
// first three groups, 1, 3 and 6, written into its sum. A group or tool added or removed here has
// to be carried over there.
const QList<ToolGroupSpec> toolBarGroups{
    {QT_TRANSLATE_NOOP("DialogSkin2", "Select:"), {"SkinEditor_ElementSelect"}},
    {QT_TRANSLATE_NOOP("DialogSkin2", "Basic:"),
     {"SkinEditor_ElementContainer", "SkinEditor_ElementRectangle", "SkinEditor_ElementText"}},
    {QT_TRANSLATE_NOOP("DialogSkin2", "Images:"),
     {"SkinEditor_ElementImage", "SkinEditor_ElementButton", "SkinEditor_ElementSvg", "SkinEditor_ElementLottie",
      "SkinEditor_ElementPdf", "SkinEditor_ElementExternal"}},
    {QT_TRANSLATE_NOOP("DialogSkin2", "Advanced:"),
     {"SkinEditor_ElementScrollArea", "SkinEditor_ElementCloner", "SkinEditor_ElementTimer",
      "SkinEditor_ElementHotspot", nullptr, "SkinEditor_ElementVideo", "SkinEditor_ElementSeekbar",
      "SkinEditor_ElementCode"}},
};
const char *const toolsCaption = QT_TRANSLATE_NOOP("DialogSkin2", "Tools:");
const char *const zoomCaption = QT_TRANSLATE_NOOP("DialogSkin2", "Zoom:");

// The order in which a tool change looks for the checked tool.
const QList<const char *> toolCheckOrder{
    "SkinEditor_ElementSelect",  "SkinEditor_ElementContainer", "SkinEditor_ElementScrollArea",
    "SkinEditor_ElementTimer",   "SkinEditor_ElementRectangle", "SkinEditor_ElementText",
    "SkinEditor_ElementImage",   "SkinEditor_ElementButton",    "SkinEditor_ElementSvg",
    "SkinEditor_ElementLottie",  "SkinEditor_ElementPdf",       "SkinEditor_ElementExternal",
    "SkinEditor_ElementHotspot", "SkinEditor_ElementCloner",    "SkinEditor_ElementVideo",
    "SkinEditor_ElementSeekbar", "SkinEditor_ElementCode"};

// Shared by the caption labels and by the width calculation, so that what is measured is what is
// shown.
QFont toolBarCaptionFont()
{
    QFont font;
    font.setPointSize(ToolBarCaptionPointSize);
    font.setWeight(QFont::Weight(ToolBarCaptionWeight));
    return font;
}

int captionAdvance(const QString &text, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}
} // namespace

// Adds the caption to the bar and registers it in m_toolBarCaptions, through which resizeEvent()
// empties and restores it.
QLabel *DialogSkin2::addToolBarCaption(const char *text, bool leftMargin)
{
    auto *label = new QLabel(tr(text));
    label->setFont(toolBarCaptionFont());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setBackgroundRole(QPalette::Highlight);
    const QString style = leftMargin ? QStringLiteral("QLabel{ margin-left: 25px; margin-right: 3px; color:%1}")
                                     : QStringLiteral("QLabel{ margin-right: 3px; color:%1}");
    label->setStyleSheet(style.arg(palette().color(QPalette::Link).name()));
    m_toolBar->addWidget(label);
    // Only the pointer to the text is stored, so the text must outlive the window, as a string
    // literal does.
    m_toolBarCaptions << ToolBarCaption{label, text};
    return label;
}

// Builds the bar from left to right, since each widget or action is appended. The element tools
// come first because the groups below look them up by name, and the widths are computed last
// because they depend on what was built.
void DialogSkin2::createToolBars(const SkinEditorActions::ShortcutLookup &shortcuts)
{
    m_toolBar->layout()->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    const int icon = smallToolBarIcons() ? SmallSettingToolBarIcon : LargeToolBarIcon;
    m_toolBar->setIconSize(QSize(icon, icon));

    m_elementToolGroup = new QActionGroup(m_toolBar);
    // Checking one tool unchecks the previous one. slotResetTool() relies on this to leave a
    // drawing tool.
    m_elementToolGroup->setExclusive(true);
    const QList<QAction *> tools = SkinEditorActions::createElementTools(this, shortcuts);
    for (QAction *tool : tools)
        m_elementToolGroup->addAction(tool);
    // As actions of the window itself, the tools keep their shortcuts independently of the tool
    // bar.
    addActions(tools);
    action("SkinEditor_ElementSelect")->setChecked(true);

    for (int group = 0; group < toolBarGroups.size(); ++group) {
        addToolBarCaption(toolBarGroups[group].caption, false);
        for (const char *tool : toolBarGroups[group].tools) {
            if (tool)
                m_toolBar->addAction(action(tool));
            else
                m_toolBar->addSeparator();
        }
        // The last group gets no spacer, as the expanding widget follows it. The spacers are
        // remembered so that resizeEvent() can narrow them from 20 to 1.
        if (group + 1 < toolBarGroups.size()) {
            auto *spacer = new QLabel;
            spacer->setMinimumWidth(LargeSpacerWidth);
            m_toolBar->addWidget(spacer);
            m_toolBarSpacers << spacer;
        }
    }
    // Takes up the spare width and so pushes undo, find, zoom and the tool buttons to the right
    // end.
    auto *stretch = new QWidget;
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_toolBar->addWidget(stretch);

    createUndoButton();
    m_toolBar->addAction(action("SkinEditor_Find"));

    // Not registered as a caption: resizeEvent() empties it together with the switch to narrow
    // icons, not when the captions go.
    m_zoomLabel = new QLabel(tr(zoomCaption));
    m_zoomLabel->setStyleSheet(
        QStringLiteral("QLabel{ margin-left: 5px; color:%1}").arg(palette().color(QPalette::Link).name()));
    m_toolBar->addWidget(m_zoomLabel);
    createZoomSelector();
    m_zoomComboBox->setStyleSheet(zoomComboStyle);

    addToolBarCaption(toolsCaption, true);
    m_livePreviewToolButton = new QToolButton;
    m_livePreviewToolButton->setObjectName(QStringLiteral("livePreviewToolButton"));
    m_livePreviewToolButton->setToolTip(tr("Live Preview"));
    m_livePreviewToolButton->setIcon(QIcon(QStringLiteral(":/images/preview.png")));
    // A click starts the preview; holding the button down opens the menu of sizes.
    m_livePreviewToolButton->setPopupMode(QToolButton::DelayedPopup);
    m_livePreviewToolButton->setMenu(createPreviewSizesMenu());
    connect(m_livePreviewToolButton, &QToolButton::released, this, &DialogSkin2::slotLivePreview);
    m_toolBar->addWidget(m_livePreviewToolButton);
    m_toolBar->addAction(action("SkinEditor_ColorTool"));
    m_translationsToolButton = new QToolButton;
    m_translationsToolButton->setObjectName(QStringLiteral("translationsToolButton"));
    m_translationsToolButton->setToolTip(tr("Generate Translations Template"));
    m_translationsToolButton->setIcon(QIcon(QStringLiteral(":/images/translate.png")));
    m_translationsToolButton->setPopupMode(QToolButton::DelayedPopup);
    // The button has no menu set, so Qt builds its popup from the actions added to it.
    m_translationsToolButton->addAction(action("actionOpenTranslationsFolder"));
    connect(m_translationsToolButton, &QToolButton::released, this, &DialogSkin2::slotSkinTranslations);
    m_toolBar->addWidget(m_translationsToolButton);
    m_toolBar->addAction(action("SkinEditor_Components"));

    // The Elements menu lists the same tools, and the sound command that has no place on the bar.
    m_elementsMenu->addActions(tools);
    m_elementsMenu->addAction(action("SkinEditor_Sound"));

    // Connected only now, so that checking the Select tool above ran no tool slot.
    for (QAction *tool : tools)
        connect(tool, &QAction::changed, this, &DialogSkin2::slotToolSelected);
    connect(m_canvas, &SkinEditor2::signalResetTool, this, &DialogSkin2::slotResetTool);
    connect(action("SkinEditor_Sound"), &QAction::triggered, m_controller.data(), &WzSkinController::slotAddSound);
    connect(action("SkinEditor_Sound"), &QAction::triggered, this, &QWidget::raise);
    m_mainLayout->insertWidget(0, m_toolBar);
    // Needs the final icon size and the zoom selector, whose size hint goes into the sum.
    computeToolBarWidths();
}

// A click on the button triggers the undo action, while holding it down opens the history of the
// undo stack.
void DialogSkin2::createUndoButton()
{
    m_undoToolButton = new QToolButton;
    m_undoToolButton->setObjectName(QStringLiteral("undoToolButton"));
    m_undoToolButton->setIcon(QIcon(QStringLiteral(":/images/actions/undo.png")));
    m_undoToolButton->setToolTip(tr("Undo"));
    m_undoToolButton->setPopupMode(QToolButton::DelayedPopup);
    connect(m_undoToolButton, &QToolButton::released, action("actionUndo"), &QAction::trigger);
    auto *history = new QMenu(m_undoToolButton);
    auto *historyLayout = new QVBoxLayout(history);
    historyLayout->setSizeConstraint(QLayout::SetFixedSize);
    // Choosing a row in this view moves the stack to that state, forwards as well as backwards, so
    // the history can also redo.
    m_undoView = new QUndoView(m_undoStack);
    historyLayout->addWidget(m_undoView);
    m_undoToolButton->setMenu(history);
    m_toolBar->addWidget(m_undoToolButton);
    // Dimmed only when it has nothing to do: no step to undo, none to redo from its history.
    const auto followStack = [this] {
        // After every step has been undone, canUndo() is false but canRedo() is true, and the
        // button stays enabled to reach the history.
        m_undoToolButton->setEnabled(m_undoStack && (m_undoStack->canUndo() || m_undoStack->canRedo()));
    };
    connect(m_undoStack, &QUndoStack::canUndoChanged, m_undoToolButton, followStack);
    connect(m_undoStack, &QUndoStack::canRedoChanged, m_undoToolButton, followStack);
    // The signals report changes only, so the initial state is set here.
    followStack();
}

// The menu's parent is the live preview button, which must therefore be created first.
QMenu *DialogSkin2::createPreviewSizesMenu()
{
    auto *menu = new QMenu(m_livePreviewToolButton);
    menu->addAction(action("actionPreviewAsMobile"));
    menu->addSeparator();
    // Both values go into one arg() call, so a "%1" inside a description is not taken for a
    // placeholder.
    for (const PreviewSize &size : PreviewSize::stored())
        menu->addAction(QStringLiteral("%1 - %2").arg(size.sizeText(), size.description));
    // The signal comes from the menu as a whole, so the slot also receives the mobile preview
    // action, not just the stored sizes.
    connect(menu, &QMenu::triggered, this, &DialogSkin2::slotPreviewSizeSelected);
    return menu;
}

// Works out the two values resizeEvent() compares the window width with. They follow from the icon
// size and spacing at the time of the call: run after the bar has been narrowed, it would give
// smaller ones.
void DialogSkin2::computeToolBarWidths()
{
    const int s = m_toolBar->layout()->spacing();
    const int i = m_toolBar->iconSize().width();
    const int b = i + s;
    const QFont font = toolBarCaptionFont();
    auto caption = [&](const char *text) { return captionAdvance(tr(text), font) + s; };
    const QMargins outer = m_mainLayout->contentsMargins();
    const QMargins bar = m_toolBar->contentsMargins();
    const int toolsPart = caption(toolsCaption) + 28;
    const int captions = caption(toolBarGroups[0].caption) + 3 + caption(toolBarGroups[1].caption) + 3
                         + caption(toolBarGroups[2].caption) + 3 + caption(toolBarGroups[3].caption) + 3;
    // A button counts as icon plus spacing: with an icon of 38 and a spacing of 2, b is 40 and the
    // three basic tools take 120. The 20 after each of the first three groups is the large spacer
    // between groups.
    m_fullToolBarWidth = outer.left() + outer.right() + bar.left() + bar.right() + captions + s + i + 20 + 3 * b + 20
                         + 6 * b + 20 + 10 * b + 40 + captionAdvance(tr(zoomCaption), QFont()) + s + 5
                         + m_zoomComboBox->sizeHint().width() + s + 10 + toolsPart + 4 * b + 260;
    // How far below the full width the large icons still fit once the captions are empty.
    m_labelsWidth = captions + toolsPart - 50;
}

// Narrows the bar in two steps. With a full width of 1900 and a labels width of 500, a window
// wider than 1900 shows captions and large icons, one from 1401 to 1900 large icons only, and one
// of 1400 or less narrow icons.
void DialogSkin2::resizeEvent(QResizeEvent *event)
{
    WzSkinEditorWindow::resizeEvent(event);
    // Zero means that no widths have been computed, so there is nothing to compare with yet.
    if (!m_fullToolBarWidth)
        return;
    const int width = event->size().width();
    const bool labels = width > m_fullToolBarWidth;
    for (const ToolBarCaption &caption : std::as_const(m_toolBarCaptions))
        caption.label->setText(labels ? tr(caption.text) : QString());
    // With the small icon setting on, this is false at any width, while the captions still depend
    // on the width alone.
    const bool large = width > m_fullToolBarWidth - m_labelsWidth && !smallToolBarIcons();
    const int icon = large ? LargeToolBarIcon : NarrowToolBarIcon;
    m_toolBar->setIconSize(QSize(icon, icon));
    m_toolBar->layout()->setSpacing(large ? LargeToolBarSpacing : 0);
    for (QLabel *spacer : std::as_const(m_toolBarSpacers))
        spacer->setMinimumWidth(large ? LargeSpacerWidth : NarrowSpacerWidth);
    m_zoomLabel->setText(large ? tr(zoomCaption) : QString());
}

// Read from the settings at each call, so a changed setting takes effect at the next resize.
bool DialogSkin2::smallToolBarIcons()
{
    return QSettings().value(QStringLiteral("toolbar/smallicons"), false).toBool();
}

// Runs on any change of a tool action, so one switch calls it for the tool unchecked and for the
// tool checked. It therefore looks at which tool is checked now instead of at the sender.
void DialogSkin2::slotToolSelected()
{
    const bool alt = QGuiApplication::keyboardModifiers() & Qt::AltModifier;
    for (const char *name : toolCheckOrder) {
        if (QAction *tool = action(name); tool->isChecked()) {
            // The action's data must hold the tool's number, since toInt() turns missing data into
            // 0. If no tool is checked, the current one stays.
            m_canvas->currentTool = SkinElementTools::ElementTool(tool->data().toInt());
            break;
        }
    }
    // A drawing tool drops the selection; the container tool wraps it, and Alt keeps it.
    if (!action("SkinEditor_ElementSelect")->isChecked() && !action("SkinEditor_ElementContainer")->isChecked() && !alt)
        deselect();
}

void DialogSkin2::slotResetTool()
{
    raise();
    // Checking the action runs slotToolSelected() through its changed signal, which sets the
    // canvas tool and, as Select is checked, keeps the selection. If Select is already checked,
    // nothing is emitted.
    action("SkinEditor_ElementSelect")->setChecked(true);
}
