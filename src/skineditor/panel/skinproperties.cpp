/*
 * Builds the editor's property panel as a column of collapsible sections and keeps it in step with
 * the skin model. A table gives a section its title, layout and show rule; element kinds carry
 * 64-bit feature masks, and the masks of a selection are ANDed to decide which sections and rows
 * appear. An update runs preparers, then fills the bound fields, then runs refreshers, all under
 * the updating flag so that filling is not mistaken for typing. An edit travels the other way: the
 * sending widget is looked up among the bound fields, its value is put in a carrier or copy, and
 * the controller makes the change. With nothing selected or expanded, the same panel edits the
 * selected sound or else the skin itself.
 */
#include "skineditor/panel/skinproperties.h"
#include "image/wzbuiltinpicture.h"
#include "skineditor/logic/actionstable.h"
#include "skineditor/logic/expressions/logiceditor.h"
#include "skineditor/logic/modifierstable.h"

#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementcontainer.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementlottie.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementpdf.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementscrollarea.h"
#include "skin/elements/skinelementseekbar.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/elements/skinelementtimer.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/skinelementlogicblock.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/lottie/skinlottiepreview.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "skineditor/panel/skinpropertywidgets.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/controls/wzwarningicon.h"
#include "widgets/editors/wzfieldplace.h"
#include "widgets/editors/wzpendingedit.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace {

using namespace SkinPropertyLayout;

constexpr int LabelColumnMinimum = 80;
constexpr int BoxMargin = 2;
constexpr int LogicButtonMaximumWidth = 32;
// The other columns keep Qt's default stretch of 0, so a column with this factor takes up the
// spare width.
constexpr int StretchFactor = 10;

// Fixed holds the section's content at its size hint, NoMinimum leaves out the minimum width of
// the label column, and the two Box forms stack their rows in a vertical layout instead of a grid.
enum class Layout { Grid, GridNoMinimum, GridFixed, GridFixedNoMinimum, Box, BoxWithMargins };
// Which rule shows a section: the feature bits, the empty selection, one element, any element.
enum class Shown { ByMask, Canvas, SingleElement, AnyElement };

// One row of the section table. createSections() reads the looks from it, applySectionVisibility()
// the show rule.
struct SectionSpec
{
    const char *title;
    // The QSettings key under which the open state is kept. Changing a key loses the state users
    // have stored under it.
    const char *openKey;
    Layout layout;
    Shown shown;
    // Read only for Shown::ByMask, where one common bit with the selection's mask is enough to
    // show the section; the other rules leave it 0.
    quint64 bits;
    int stretchColumn;
};

// The shift is done in 64 bits because the tables use numbers up to 35, which a 32-bit int could
// not hold. n must stay within 0 to 63.
constexpr quint64 bit(int n)
{
    return quint64(1) << n;
}

// Joins single bits into a mask: bits({8, 9}) is 256 + 512 = 768.
constexpr quint64 bits(std::initializer_list<int> list)
{
    quint64 mask = 0;
    for (int n : list)
        mask |= bit(n);
    return mask;
}

// Both ends are included: range(3, 5) is 8 + 16 + 32 = 56. A from above to gives 0.
constexpr quint64 range(int from, int to)
{
    quint64 mask = 0;
    for (int n = from; n <= to; ++n)
        mask |= bit(n);
    return mask;
}

using P = SkinProperties;
// Negative because 0 is a valid grid column.
constexpr int NoStretch = -1;

// In the order of SkinProperties::Section.
const SectionSpec sectionSpecs[P::SectionCount] = {
    {QT_TRANSLATE_NOOP("SkinProperties", "Skin Settings"), "skineditor/canvaspropertiesopen", Layout::GridNoMinimum,
     Shown::Canvas, 0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Margins"), "skineditor/marginspropertiesopen", Layout::GridFixedNoMinimum,
     Shown::Canvas, 0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Variables"), "skineditor/variablespropertiesopen", Layout::Box, Shown::Canvas,
     0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "External Files"), "skineditor/externalfilespropertiesopen", Layout::Box,
     Shown::Canvas, 0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Skin Notes"), "skineditor/skinnotesopen", Layout::Box, Shown::Canvas, 0,
     NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Position"), "skineditor/generalpositionpropertiesopen", Layout::Grid,
     Shown::ByMask, range(0, 2), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Appearance"), "skineditor/generalappearancepropertiesopen", Layout::GridFixed,
     Shown::ByMask, range(3, 5), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Rectangle"), "skineditor/rectanglepropertiesopen", Layout::GridFixed,
     Shown::ByMask, bits({8, 9, 21, 32}), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Scroll Area"), "skineditor/scrollareapropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(20), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Text"), "skineditor/textpropertiesopen", Layout::Grid, Shown::ByMask, bit(10),
     1},
    {QT_TRANSLATE_NOOP("SkinProperties", "Image"), "skineditor/imagepropertiesopen", Layout::GridFixed, Shown::ByMask,
     range(11, 14), NoStretch},
    // No element kind has the bits of the Node Image and Map sections: they never show,
    // but keep their open states like the others.
    {QT_TRANSLATE_NOOP("SkinProperties", "Node Image"), "skineditor/nodeimagepropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(23), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "SVG Image"), "skineditor/svgpropertiesopen", Layout::GridFixed, Shown::ByMask,
     bit(19), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Lottie Animation"), "skineditor/lottiepropertiesopen", Layout::Grid,
     Shown::ByMask, bit(31), 2},
    {QT_TRANSLATE_NOOP("SkinProperties", "PDF Document"), "skineditor/pdfpropertiesopen", Layout::Grid, Shown::ByMask,
     bit(30), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "External Image"), "skineditor/externalpropertiesopen", Layout::Grid,
     Shown::ByMask, bit(15), 1},
    {QT_TRANSLATE_NOOP("SkinProperties", "Hotspot Template"), "skineditor/hotspotpropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(16), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Node Marker"), "skineditor/markerpropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(17), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Cloner"), "skineditor/clonerpropertiesopen", Layout::Grid, Shown::ByMask,
     bit(24), 3},
    {QT_TRANSLATE_NOOP("SkinProperties", "Timer"), "skineditor/timerpropertiesopen", Layout::GridFixed, Shown::ByMask,
     bit(25), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Map"), "skineditor/mappropertiesopen", Layout::GridFixed, Shown::ByMask,
     bit(26), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Video"), "skineditor/videopropertiesopen", Layout::Grid, Shown::ByMask,
     bit(27), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Seekbar"), "skineditor/seekbarpropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(28), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Code Element Custom Properties"), "skineditor/codecustompropertiesopen",
     Layout::Grid, Shown::ByMask, bit(33), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Code Element"), "skineditor/codepropertiesopen", Layout::Grid, Shown::ByMask,
     bit(33), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Accessibility"), "skineditor/accessibilitypropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(7), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Advanced"), "skineditor/advancedpropertiesopen", Layout::GridFixed,
     Shown::ByMask, bit(7), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Sound"), "skineditor/soundpropertiesopen", Layout::GridFixed, Shown::ByMask,
     bit(18), NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Actions"), "skineditor/actionspropertiesopen", Layout::BoxWithMargins,
     Shown::SingleElement, 0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Modifiers"), "skineditor/modifierpropertiesopen", Layout::BoxWithMargins,
     Shown::SingleElement, 0, NoStretch},
    {QT_TRANSLATE_NOOP("SkinProperties", "Notes"), "skineditor/notespropertiesopen", Layout::BoxWithMargins,
     Shown::AnyElement, 0, NoStretch},
};

// The masks of the element kinds; a kind takes the first row whose class it is.
struct KindMask
{
    bool (*isKind)(const SkinElement *);
    quint64 mask;
};

// The cast also succeeds for classes derived from Kind, which is why the order of the rows in
// kindMasks matters.
template <typename Kind>
bool isA(const SkinElement *element)
{
    return dynamic_cast<const Kind *>(element) != nullptr;
}

// A derived class must stand above its base here, or the base's row would catch it first. As an
// example of reading a row, the rectangle's bits 0 to 9, 21 and 35 open Position (0 to 2),
// Appearance (3 to 5), Rectangle (8, 9, 21) and Accessibility and Advanced (7). Bits 6, 22, 29, 34
// and 35 belong to no section, but the mask also reaches the predicates of the mask rows. No row
// has bit 18, the Sound section's bit, which comes from a selected sound instead.
const KindMask kindMasks[] = {
    {isA<SkinElementCloner>, range(0, 7) | bits({24, 35})},
    {isA<SkinElementContainer>, range(0, 7) | bits({34, 35})},
    {isA<SkinElementScrollarea>, range(0, 5) | bits({7, 8, 9, 20, 29, 35})},
    {isA<SkinElementText>, range(0, 5) | range(7, 10) | bits({21, 29, 35})},
    {isA<SkinElementExternal>, range(0, 5) | range(7, 9) | bits({15, 21, 29, 32, 35})},
    {isA<SkinElementSeekbar>, range(0, 5) | range(7, 9) | bits({21, 28, 35})},
    {isA<SkinElementLottie>, range(0, 5) | bits({7, 31, 35})},
    {isA<SkinElementPdf>, range(0, 5) | range(7, 9) | bit(30)},
    {isA<SkinElementRectangle>, range(0, 9) | bits({21, 35})},
    {isA<SkinElementButton>, range(0, 5) | bit(7) | range(11, 14) | bits({22, 29, 32, 35})},
    {isA<SkinElementVideo>, range(0, 5) | bits({7, 27, 29, 35})},
    {isA<SkinElementImage>, range(0, 5) | bits({7, 11, 13, 14, 22, 29, 32, 35})},
    {isA<SkinElementSvg>, range(0, 5) | bits({7, 19, 22, 29, 32, 35})},
    {isA<SkinElementHotspot>, bits({0, 1, 3, 4, 5, 7, 16, 35})},
    {isA<SkinElementMarker>, bits({0, 1, 3, 4, 5, 7, 17, 35})},
    {isA<SkinElementTimer>, range(0, 5) | bits({7, 25, 35})},
    {isA<SkinElementCode>, range(0, 5) | bits({7, 33, 35})},
};

const char *const logicIconPath = ":/images/logic.png";
const char *const logicActiveIconPath = ":/images/logic_active.png";
const char *const logicAdditiveIconPath = ":/images/logic_active_additive.png";

} // namespace

// Returns 0 for null and for a kind without a row. As slotUpdateProperties() ANDs the masks, one
// such element in a selection hides every section shown by mask.
quint64 SkinProperties::featureMask(const SkinElementSPtr &element)
{
    if (!element)
        return 0;
    for (const KindMask &kind : kindMasks) {
        if (kind.isKind(element.data()))
            return kind.mask;
    }
    return 0;
}

// m_host starts as a plain pointer to the panel's own dialogs, so m_ownHost has to be declared
// ahead of m_host in the class: members are initialized in the order of declaration, not of this
// list.
SkinProperties::SkinProperties(const QSharedPointer<WzSkinController> &controller, const SkinModel2SPtr &model,
                               QWidget *window, QScrollArea *scrollArea)
    : QWidget(window)
    , m_controller(controller)
    , m_model(model)
    , m_window(window)
    , m_ownHost(std::make_unique<SkinPropertiesDialogs>(window))
    , m_host(m_ownHost.get())
{
    lastPath = QSettings().value(QStringLiteral("General/lastpath")).toString();
    // Has to come first: it creates the frames, headers and layouts in m_sections, which the
    // header loop and restoreOpenStates() below dereference.
    createSections();

    createSkinSections(scrollArea);
    createSoundSection();
    createPositionSection();
    createAppearanceSection();
    createRectangleSection();
    createScrollAreaSection();
    createTextSection();
    createImageSection();
    createSvgSection();
    createLottieSection();
    createPdfSection();
    createExternalSection();
    createClonerSection();
    createTimerSection();
    createHotspotSection();
    createMarkerSection();
    createVideoSection();
    createSeekbarSection();
    createCodePropertiesSection();
    createCodeSection(scrollArea);
    createAccessibilitySection();
    createAdvancedSection();

    // Runs after the sections above have registered their icons through logicLabelBox(). An icon
    // added later would get neither this text nor the initial hiding, until updateLogicButtons()
    // sets its visibility.
    for (WzWarningIcon *icon : std::as_const(logicWarningIcons)) {
        icon->hide();
        icon->setWarning(tr("This logic block contains invalid variables."));
    }
    createActionsSection();
    createModifiersSection();
    createNotesSection();

    // Sets up the look of an empty selection: Skin Settings and Margins show and are open, the
    // other headers are hidden. Position, Sound, Actions and Modifiers keep the open state their
    // header was created with; the rest are closed.
    for (int s = 0; s < SectionCount; ++s) {
        WzCollapseHeader *h = m_sections[s].header;
        const bool canvasOpen = s == SkinSettingsSection || s == MarginsSection;
        const bool staysOpen =
            s == PositionSection || s == SoundSection || s == ActionsSection || s == ModifiersSection;
        h->setVisible(canvasOpen);
        if (canvasOpen)
            h->setOpen(true, true);
        else if (!staysOpen)
            h->setOpen(false, true);
        // m_headers is what solo mode, opening all and stepping between panes work on. Sound stays
        // out of it, just as createSections() leaves its header's signals unconnected.
        if (s != SoundSection)
            m_headers << h;
    }
    restoreOpenStates();
    // The loop above hid these three, yet they too belong to the empty selection. They show closed
    // unless a stored state has just opened them.
    for (Section s : {VariablesSection, ExternalFilesSection, SkinNotesSection})
        m_sections[s].header->setVisible(true);
    connect(&codeFileWatcher, &QFileSystemWatcher::fileChanged, this, &SkinProperties::slotCodeFileChanged);

    // Owned by the panel through the parent. A frame painted after the time limit still sends
    // rendered(), so lottieStatusChanged(true) may follow an earlier lottieStatusChanged(false)
    // for the same animation.
    m_lottiePreview = new SkinLottiePreview(this);
    connect(m_lottiePreview, &SkinLottiePreview::rendered, this, [this] { lottieStatusChanged(true); });
    connect(m_lottiePreview, &SkinLottiePreview::failed, this, [this] { lottieStatusChanged(false); });
    // A value typed for some elements stays theirs while others are selected; showing it selects
    // them again.
    setFieldPlace(this, {[this] { return shownSubject(); },
                         [this](QWidget *, const WzFieldSubject &subject) { showSubject(subject); }});
}

namespace {

// Whether the element is part of the skin's tree (an undo may hold one it took out).
bool inSkinTree(const SkinModel2 &model, const SkinElementSPtr &element)
{
    // Climbs from the element to the root and checks both directions of every link, since an
    // element taken out may still point to its former parent while that parent no longer lists it.
    // Null returns false, the root itself true.
    for (SkinElementSPtr at = element; at; at = at->parent()) {
        if (at == model.root())
            return true;
        const SkinElementSPtr parent = at->parent();
        if (!parent || !parent->children.contains(at))
            return false;
    }
    return false;
}

} // namespace

// Gathers the widgets of the element, canvas and sound maps. The maps are keyed by const objects,
// hence the const_cast; a key that is not a widget is skipped.
QList<QWidget *> SkinProperties::boundFields() const
{
    QList<QWidget *> fields;
    const auto add = [&fields](const QObject *bound) {
        if (auto *widget = qobject_cast<QWidget *>(const_cast<QObject *>(bound)))
            fields << widget;
    };
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        add(it.key());
    for (auto it = m_canvasFields.cbegin(); it != m_canvasFields.cend(); ++it)
        add(it.key());
    for (auto it = m_soundFields.cbegin(); it != m_soundFields.cend(); ++it)
        add(it.key());
    return fields;
}

// Names what the panel edits now, as a key to compare and a test of whether it still exists. Two
// selected elements give a key of their two addresses, a sound gives the word "sound" and its
// address, and the skin itself gives an empty key. Without a model the subject is empty.
WzFieldSubject SkinProperties::shownSubject() const
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return {};
    // The elements shown, else the sound, else the skin itself.
    const QList<SkinElementSPtr> elements = editedElements(*model);
    QVariantList key;
    // Weak, so that a value waiting in a field does not keep deleted elements alive.
    QList<QWeakPointer<SkinElement>> held;
    for (const SkinElementSPtr &element : elements) {
        key << QVariant::fromValue(quintptr(element.data()));
        held << element;
    }
    if (elements.isEmpty() && model->selectedSound())
        key << QStringLiteral("sound") << QVariant::fromValue(quintptr(model->selectedSound().data()));
    const QWeakPointer<SkinModel2> weakModel = model;
    const QWeakPointer<SkinSound> sound = model->selectedSound();
    // Kept apart from the weak pointer, which alone could not tell a sound that has since gone
    // from there having been no sound at all.
    const bool soundShown = elements.isEmpty() && sound;
    return {key, [weakModel, held, sound, soundShown] {
                const SkinModel2SPtr m = weakModel.toStrongRef();
                if (!m || (soundShown && !sound))
                    return false;
                // For an empty list all_of is true, so the skin's own subject lives as long as the
                // model does. An element that is destroyed or out of the tree ends the whole
                // subject, even if the others remain.
                return std::all_of(held.cbegin(), held.cend(), [&m](const QWeakPointer<SkinElement> &element) {
                    return inSkinTree(*m, element.toStrongRef());
                });
            }};
}

// Turns a subject from shownSubject() back into a selection. Nothing happens when the subject is
// gone or already shown, which also avoids a needless selection signal.
void SkinProperties::showSubject(const WzFieldSubject &subject)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || !subject.lives() || shownSubject() == subject)
        return;
    // The elements by their addresses, which the subject holds while they live in the skin.
    QList<SkinElementSPtr> elements;
    // A std::function because the lambda calls itself for the children. Elements are gathered
    // depth first, so they are selected in tree order, which may differ from the order of the
    // original selection.
    const std::function<void(const SkinElementSPtr &)> collect = [&](const SkinElementSPtr &element) {
        if (subject.key.toList().contains(QVariant::fromValue(quintptr(element.data()))))
            elements << element;
        for (const SkinElementSPtr &child : element->children)
            collect(child);
    };
    for (const SkinElementSPtr &child : model->root()->children)
        collect(child);
    model->deselectAll();
    SkinSoundSPtr shownSound;
    // On the empty key of the skin, value(0) is an invalid variant and matches nothing, so
    // shownSound stays null and the panel ends up with neither element nor sound.
    if (elements.isEmpty() && subject.key.toList().value(0) == QStringLiteral("sound")) {
        for (const SkinSoundSPtr &sound : std::as_const(model->sounds)) {
            if (QVariant::fromValue(quintptr(sound.data())) == subject.key.toList().value(1))
                shownSound = sound;
        }
    }
    model->setSelectedSound(shownSound);
    for (const SkinElementSPtr &element : std::as_const(elements))
        model->selectElement(element);
    // The first element in tree order, or null for a sound or the skin.
    model->setActiveElement(elements.value(0));
    // The model was changed directly here, so the signal has to be sent by hand for listeners to
    // learn of the new selection.
    if (const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef())
        emit controller->signalSelectionChanged();
}

SkinProperties::~SkinProperties()
{
    saveOpenStates();
}

void SkinProperties::commitFocusedEditor()
{
    // The window's focus widget, not the application's: the window need not be active (a
    // closing main window asks its editors), and the panel may float in a window of its own.
    QWidget *focused = window()->focusWidget();
    // The focus may be nowhere or in another part of the window; only an editor inside this panel
    // is committed.
    if (focused && isAncestorOf(focused))
        commitPendingEdit(focused);
}

// Null goes back to the panel's own dialogs. The host is not owned, so it must outlive its use
// here or be replaced before it is destroyed.
void SkinProperties::setHost(SkinPropertiesHost *host)
{
    m_host = host ? host : m_ownHost.get();
}

// The loop index ties SkinProperties::Section to the rows of sectionSpecs, so both must keep the
// same order. A frame gets either a box or a grid, and code that fills a section must use the one
// its layout gave it.
void SkinProperties::createSections()
{
    auto *mainLayout = new QVBoxLayout;
    for (int s = 0; s < SectionCount; ++s) {
        const SectionSpec &spec = sectionSpecs[s];
        SectionFrame &frame = m_sections[s];
        frame.openKey = QLatin1String(spec.openKey);
        frame.content = new QWidget;
        if (spec.layout == Layout::Box || spec.layout == Layout::BoxWithMargins) {
            frame.box = new QVBoxLayout(frame.content);
            if (spec.layout == Layout::BoxWithMargins)
                frame.box->setContentsMargins(BoxMargin, BoxMargin, BoxMargin, BoxMargin);
        } else {
            frame.grid = new QGridLayout(frame.content);
            if (spec.layout == Layout::GridFixed || spec.layout == Layout::GridFixedNoMinimum)
                frame.grid->setSizeConstraint(QLayout::SetFixedSize);
            if (spec.layout != Layout::GridNoMinimum && spec.layout != Layout::GridFixedNoMinimum)
                frame.grid->setColumnMinimumWidth(0, LabelColumnMinimum);
            if (spec.stretchColumn != NoStretch)
                frame.grid->setColumnStretch(spec.stretchColumn, StretchFactor);
        }
        // tr() can look the title up at run time because the table marked it with
        // QT_TRANSLATE_NOOP in the SkinProperties context.
        frame.header = new WzCollapseHeader(tr(spec.title), frame.content);
        if (s != SoundSection) {
            connect(frame.header, &WzCollapseHeader::toggled, this, &SkinProperties::slotPropertiesHeaderToggled);
            connect(frame.header, &WzCollapseHeader::toggleSoloMode, this, &SkinProperties::slotEmitToggleSoloMode);
            connect(frame.header, &WzCollapseHeader::toggleAllOpen, this, &SkinProperties::slotToggleAllOpen);
            connect(this, &SkinProperties::signalToggleSoloMode, frame.header, &WzCollapseHeader::setSoloMode);
        }
        mainLayout->addWidget(frame.header);
        mainLayout->addWidget(frame.content);
    }
    // Takes up the spare height at the bottom, so that the sections stay together at the top.
    mainLayout->addStretch(1);
    setLayout(mainLayout);
}

// Asks isHidden() and not isVisible(): a header that has not been hidden itself counts even while
// the whole panel is off screen.
QList<SkinProperties::Section> SkinProperties::visibleSections() const
{
    QList<Section> shown;
    for (int s = 0; s < SectionCount; ++s) {
        if (!m_sections[s].header->isHidden())
            shown << Section(s);
    }
    return shown;
}

// Solo mode and opening

void SkinProperties::setSoloMode(bool v)
{
    // Set before the headers are told and before any is closed, so that slots reached from here
    // already see the new mode.
    soloMode = v;
    emit signalToggleSoloMode(v);
    if (!v)
        return;
    // The topmost open section that shows stays open; every other one closes, hidden ones
    // too, so that none turns up open beside it later.
    WzCollapseHeader *kept = nullptr;
    for (WzCollapseHeader *h : std::as_const(m_headers)) {
        if (!kept && h->isOpen() && !h->isHidden())
            kept = h;
    }
    for (WzCollapseHeader *h : std::as_const(m_headers)) {
        if (h != kept && h->isOpen())
            h->setOpen(false, true);
    }
}

// Answers a header's own switch and passes the mode on to all the connected headers. Unlike
// setSoloMode(), it closes nothing; surplus sections close when one is next opened.
void SkinProperties::slotEmitToggleSoloMode(bool v)
{
    soloMode = v;
    emit signalToggleSoloMode(v);
}

// In solo mode, opening one section closes the others. A header that reports closing returns at
// once, so the closing done here cannot start another round. It must be reached through a header's
// signal: without a sender no header would match and all would close.
void SkinProperties::slotPropertiesHeaderToggled(bool open)
{
    if (!open || !soloMode)
        return;
    for (WzCollapseHeader *h : std::as_const(m_headers))
        h->setOpen(h == sender(), true);
}

void SkinProperties::slotToggleAllOpen(bool open)
{
    // Opening everything contradicts solo mode, so that goes off first. Were it still on in the
    // loop below, slotPropertiesHeaderToggled() would close the others again as soon as one
    // reports opening.
    if (open && soloMode) {
        emit signalToggleSoloMode(false);
        soloMode = false;
    }
    for (WzCollapseHeader *h : std::as_const(m_headers)) {
        if (!h->isHidden())
            h->setOpen(open, true);
    }
}

// Moves the single open section one step along the shown headers and wraps at the ends: with four
// shown and the last open, current is 3 and the next target is 0. With none open, next opens the
// first (-1 + 1), while previous leaves the target at -1 and opens nothing.
void SkinProperties::slotShowPrevNextPane(bool next)
{
    QList<WzCollapseHeader *> shown;
    for (WzCollapseHeader *h : std::as_const(m_headers)) {
        if (!h->isHidden())
            shown << h;
    }
    // Several open sections first collapse to the topmost one; the next press moves on.
    qsizetype current = -1;
    bool closedAny = false;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (!shown.at(i)->isOpen())
            continue;
        if (current < 0) {
            current = i;
        } else {
            shown.at(i)->setOpen(false, true);
            closedAny = true;
        }
    }
    if (closedAny || shown.isEmpty())
        return;
    const qsizetype last = shown.size() - 1;
    qsizetype target = -1;
    if (next)
        target = current == last ? 0 : current + 1;
    else if (current >= 0)
        target = current == 0 ? last : current - 1;
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown.at(i)->setOpen(i == target, true);
}

// Works as a switch. The first call notes which shown panes are open and leaves just the target
// open; a call that finds the target as the one open pane brings the noted ones back. Positions
// count from 1 among the shown headers: with the first and third open, 1 and 3 are noted.
void SkinProperties::showOnlyPane(bool actions)
{
    WzCollapseHeader *target = m_sections[actions ? ActionsSection : ModifiersSection].header;
    QList<WzCollapseHeader *> shown;
    for (WzCollapseHeader *h : std::as_const(m_headers)) {
        if (!h->isHidden())
            shown << h;
    }
    const qsizetype openCount = std::count_if(shown.cbegin(), shown.cend(), [](auto *h) { return h->isOpen(); });
    if (openCount == 1 && target->isOpen()) {
        for (qsizetype i = 0; i < shown.size(); ++i)
            shown.at(i)->setOpen(m_savedOpenPanes.contains(int(i) + 1), true);
        return;
    }
    m_savedOpenPanes.clear();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown.at(i)->isOpen())
            m_savedOpenPanes << int(i) + 1;
        shown.at(i)->setOpen(false, true);
    }
    target->setOpen(true, true);
}

// Saves whether or not remembering is switched on, so once the user turns it on, the next panel
// starts from the states last saved.
void SkinProperties::saveOpenStates() const
{
    QSettings settings;
    for (const SectionFrame &frame : m_sections)
        settings.setValue(frame.openKey, frame.header->isOpen());
}

// Without the setting, which is off by default, the open states chosen in the constructor stand.
void SkinProperties::restoreOpenStates()
{
    QSettings settings;
    if (!settings.value(QStringLiteral("skineditor/rememberpropertiesopen"), false).toBool())
        return;
    for (const SectionFrame &frame : m_sections)
        frame.header->setOpen(settings.value(frame.openKey, false).toBool());
}

// Building blocks of the sections

void SkinProperties::bindField(QWidget *widget, SkinPropertyField field)
{
    // Must come before the next line, which moves the field and may leave its id empty.
    m_widgetsById.insert(field.id, widget);
    m_fields.insert(widget, std::move(field));
}

// Null for a widget that is not bound. The pointer leads into m_fields, so do not keep it across a
// call of bindField().
const SkinPropertyField *SkinProperties::field(const QObject *widget) const
{
    const auto found = m_fields.constFind(widget);
    return found == m_fields.cend() ? nullptr : &found.value();
}

// The predicate gets the common mask of the selection and sets the visibility of all widgets of
// the row. It runs when that mask changes, so it should depend on nothing else.
void SkinProperties::addMaskRow(const QList<QWidget *> &widgets, std::function<bool(quint64)> shown)
{
    m_maskRows << MaskRow{widgets, std::move(shown)};
}

// Refreshers run after the fields are filled, so they can build on the values now shown. The list
// they get is empty for a sound or the skin.
void SkinProperties::addRefresher(std::function<void(const QList<SkinElementSPtr> &)> refresh)
{
    m_refreshers << std::move(refresh);
}

// Preparers run before the fields are filled, the place for whatever a widget needs before it can
// show its value. They too must cope with an empty list.
void SkinProperties::addPreparer(std::function<void(const QList<SkinElementSPtr> &)> prepare)
{
    m_preparers << std::move(prepare);
}

QPushButton *SkinProperties::createLogicButton(int logicProperty)
{
    auto *button = new QPushButton;
    button->setFlat(true);
    button->setIcon(QIcon(QPixmap::fromImage(WzBuiltIn::image(QLatin1String(logicIconPath)))));
    button->setCursor(Qt::PointingHandCursor);
    // With both off, Enter in a field does not press this button when the panel sits in a dialog.
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setMaximumWidth(LogicButtonMaximumWidth);
    // Connected to pressed, not clicked, so the dialog opens while the mouse button is still down;
    // slotLogic() has to release the button itself.
    connect(button, &QPushButton::pressed, this, &SkinProperties::slotLogic);
    m_logicButtons.insert(button, logicProperty);
    return button;
}

WzFileLabelEdit *SkinProperties::createFileLabel(const QString &caption, const QString &filter)
{
    auto *label = new WzFileLabelEdit;
    label->dialogCaption = caption;
    label->fileFilter = filter;
    label->openExisting = true;
    label->clearable = true;
    label->absolutePaths = true;
    // What the user picks or drops, and keeps, is chosen for the skin being edited.
    label->documentChoices = [this] {
        // Looked up at the time of the choice through the weak pointer; once the model is gone,
        // the label gets an empty set of choices.
        const SkinModel2SPtr model = m_model.toStrongRef();
        return model ? model->choices() : WzChosenFiles();
    };
    label->openButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    label->openButton->setText(QString());
    return label;
}

// Lines up the label, a stretch, the logic button and a warning icon. A negative spacing keeps the
// style's default. The icon is registered under the logic property so that updateLogicButtons()
// can show it.
QWidget *SkinProperties::logicLabelBox(QWidget *label, int logicProperty, int spacing)
{
    auto *boxWidget = new QWidget;
    auto *box = new QHBoxLayout(boxWidget);
    box->setContentsMargins(0, 0, 0, 0);
    if (spacing >= 0)
        box->setSpacing(spacing);
    box->addWidget(label);
    box->addStretch();
    box->addWidget(createLogicButton(logicProperty));
    auto *icon = new WzWarningIcon;
    logicWarningIcons.insert(logicProperty, icon);
    box->addWidget(icon);
    box->addSpacing(LogicIconSpacing);
    return boxWidget;
}

// Filling

QList<SkinElementSPtr> SkinProperties::editedElements(const SkinModel2 &model) const
{
    // A selection wins over the expanded element, which counts only when nothing is selected. An
    // empty result means that the sound or the skin is being edited.
    if (!model.selection.isEmpty())
        return model.selection;
    if (model.expandedElement())
        return {model.expandedElement()};
    return {};
}

// The element that decides whether a field may be committed. The active element counts only while
// it is in the selection; otherwise the first edited element stands in, and null means there is
// none.
SkinElementSPtr SkinProperties::editedElement(const SkinModel2 &model) const
{
    if (model.activeElement() && model.selection.contains(model.activeElement()))
        return model.activeElement();
    const QList<SkinElementSPtr> elements = editedElements(model);
    return elements.isEmpty() ? SkinElementSPtr() : elements.first();
}

void SkinProperties::slotUpdateProperties()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Showing values makes widgets report changes; slotPropertyModified() and commitChangedField()
    // ignore them while this is set. The rollback puts the old value back on every way out, so a
    // nested update does not clear the flag early.
    const QScopedValueRollback<bool> guard(updating, true);
    const int count = int(model->selection.size());
    const bool expanded = model->expandedElement() != nullptr;
    const bool soundSelected = count == 0 && model->selectedSound() != nullptr;

    quint64 mask = 0;
    if (count > 0) {
        // Starts with every bit set and keeps what all elements share. A text and an image have
        // bits 0 to 5, 7, 29 and 35 in common, so Position, Appearance, Accessibility and Advanced
        // show, but neither the Text nor the Image section.
        mask = ~quint64(0);
        for (const SkinElementSPtr &element : std::as_const(model->selection))
            mask &= featureMask(element);
    } else if (soundSelected) {
        mask = featureBit(FeatureSound);
    }
    applySectionVisibility(mask, count, soundSelected, expanded);
    updateRefreshButtons(mask);

    const QList<SkinElementSPtr> elements = editedElements(*model);
    preparePositionFields(elements);
    // The order matters: preparers first, then the values, then the refreshers, which see the
    // fields already filled.
    for (const auto &prepare : std::as_const(m_preparers))
        prepare(elements);
    if (elements.isEmpty())
        fillSkinWideFields(*model);
    else
        fillFields(elements);
    for (const auto &refresh : std::as_const(m_refreshers))
        refresh(elements);
    refreshImageRows(elements);
    refreshClonerSection(*model, elements);
    refreshMarkerSection(*model, elements);
    refreshCodeSection(*model, elements);
    refreshLottieSection(elements);
    refreshPositionSection(*model, elements);
    updateLogicButtons(*model, elements);
    // Actions and modifiers belong to exactly one element; for none or several the tables get
    // null.
    const SkinElementSPtr single = elements.size() == 1 ? elements.first() : SkinElementSPtr();
    actionsTable->setElement(single);
    modifiersTable->setElement(single);
    refreshSkinTables(*model);
    adjustSize();
}

void SkinProperties::applySectionVisibility(quint64 mask, int count, bool soundSelected, bool expanded)
{
    const bool single = count == 1 || (count == 0 && expanded);
    // These three depend on the number of elements and are set before the early return: going from
    // one text to two leaves the mask as it was, but Actions and Modifiers must go.
    m_sections[ActionsSection].header->setVisible(single);
    m_sections[ModifiersSection].header->setVisible(single);
    m_sections[NotesSection].header->setVisible(count >= 1);
    // m_maskApplied makes the first call run in full, whatever lastFeatureMask starts with;
    // afterwards an unchanged mask spares setting all sections and rows again.
    if (m_maskApplied && mask == lastFeatureMask)
        return;
    m_maskApplied = true;
    lastFeatureMask = mask;
    for (int s = 0; s < SectionCount; ++s) {
        const SectionSpec &spec = sectionSpecs[s];
        if (spec.shown == Shown::Canvas)
            m_sections[s].header->setVisible(count == 0 && !soundSelected);
        else if (spec.shown == Shown::ByMask)
            m_sections[s].header->setVisible((mask & spec.bits) != 0);
    }
    for (const MaskRow &row : std::as_const(m_maskRows)) {
        const bool shown = row.shown(mask);
        for (QWidget *w : row.widgets)
            w->setVisible(shown);
    }
}

void SkinProperties::fillFields(const QList<SkinElementSPtr> &elements)
{
    // One pass over the selection, each element read for every field while it is at hand: a
    // pass per field would walk a large selection from memory once for each of its fields.
    QList<const SkinPropertyField *> fields;
    fields.reserve(m_fields.size());
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        fields.append(&it.value());
    QList<SharedFieldValue> values(fields.size());
    for (const SkinElementSPtr &element : elements) {
        for (qsizetype i = 0; i < fields.size(); ++i) {
            // Leaves out fields whose shared value is settled and those that do not apply to this
            // element; read() is called only after appliesTo() has agreed.
            if (values.at(i).settled() || !fields.at(i)->element.appliesTo(*element))
                continue;
            values[i].add(fields.at(i)->element.read(*element));
        }
    }
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // A field that applied to no element is not touched and keeps what it showed before.
        if (values.at(i).any())
            fields.at(i)->widget.show(values.at(i).shown());
    }
}

// A selected sound takes precedence, and the canvas fields are then left as they are.
void SkinProperties::fillSkinWideFields(const SkinModel2 &model)
{
    if (const SkinSoundSPtr sound = model.selectedSound()) {
        for (const SkinSoundField &f : std::as_const(m_soundFields))
            f.widget.show(f.read(*sound));
        return;
    }
    for (const SkinCanvasField &f : std::as_const(m_canvasFields))
        f.widget.show(f.read(model));
}

// Does for one field what fillFields() does for all of them, and can stop at the first element
// that settles the value.
void SkinProperties::fillField(const SkinPropertyField &f, const QList<SkinElementSPtr> &elements)
{
    SharedFieldValue value;
    for (const SkinElementSPtr &element : elements) {
        if (value.settled())
            break;
        if (f.element.appliesTo(*element))
            value.add(f.element.read(*element));
    }
    if (value.any())
        f.widget.show(value.shown());
}

void SkinProperties::updateLogicButtons(const SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    const SkinElementSPtr active = model.activeElement();
    // One pass over the selection for every button's property.
    QSet<int> usedProperties;
    for (const SkinElementSPtr &element : elements) {
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks))
            usedProperties.insert(block->logicProperty);
    }
    for (auto it = m_logicButtons.cbegin(); it != m_logicButtons.cend(); ++it) {
        const int property = it.value();
        const bool used = usedProperties.contains(property);
        bool additive = false;
        // The additive icon looks at the active element alone, while the used icon counts a block
        // on any edited element. If the active element's block is not additive but another's is,
        // the button shows the plain active icon.
        if (active) {
            for (const SkinElementLogicBlockSPtr &block : std::as_const(active->logicBlocks))
                additive = additive || (block->logicProperty == property && block->additiveMode);
        }
        const char *path = additive ? logicAdditiveIconPath : used ? logicActiveIconPath : logicIconPath;
        it.key()->setIcon(QIcon(QPixmap::fromImage(WzBuiltIn::image(QLatin1String(path)))));
    }
    // Warnings concern the active element only; without one, all icons are hidden.
    for (auto it = logicWarningIcons.cbegin(); it != logicWarningIcons.cend(); ++it)
        it.value()->setVisible(active && model.elementLogicWarnings.value(active).contains(it.key()));
}

// Committing

void SkinProperties::slotPropertyModified()
{
    // The change came from filling the panel, not from the user.
    if (updating)
        return;
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    // A box shows its third state only for differing values; that state is never stored,
    // and once clicked the box goes back to two states.
    if (auto *check = qobject_cast<QCheckBox *>(sender())) {
        if (check->checkState() == Qt::PartiallyChecked)
            return;
        check->setTristate(false);
    }
    // Only the row's preview goes this way. The row's other widgets carry on to the ordinary
    // lookup below.
    if (const ImageRow *row = imageRowOf(sender()); row && sender() == static_cast<QObject *>(row->preview)) {
        commitImageState(*row);
        return;
    }
    // Without a selection the sound's fields or the skin's settings are edited; an
    // expanded element takes the place of the selection.
    if (model->selection.isEmpty()) {
        // With a sound selected the slot ends here even when the sender is not a sound field, so
        // no element or skin setting can be changed by accident.
        if (const SkinSoundSPtr sound = model->selectedSound()) {
            if (const auto found = m_soundFields.constFind(sender()); found != m_soundFields.cend())
                commitSoundField(found.value(), sound);
            return;
        }
        if (!model->expandedElement()) {
            if (const auto found = m_canvasFields.constFind(sender()); found != m_canvasFields.cend())
                commitCanvasField(found.value());
        }
    }
    if (const SkinPropertyField *f = field(sender()))
        commitField(*f);
}

void SkinProperties::commitCanvasField(const SkinCanvasField &f)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    const QVariant value = f.widget.value();
    // The type picks the overload: an int goes as a number, everything else as text, so a bool
    // arrives as "true" or "false".
    if (value.typeId() == QMetaType::Int)
        controller->slotModifySkinSettings(value.toInt(), f.id);
    else
        controller->slotModifySkinSettings(value.toString(), f.id);
}

void SkinProperties::commitSoundField(const SkinSoundField &f, const SkinSoundSPtr &sound)
{
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    // The new value is written to a copy and the sound itself is left alone; the controller gets
    // both and makes the change.
    const auto copy = SkinSoundSPtr::create(*sound);
    f.write(*copy, f.widget.value());
    controller->slotModifySound(sound, copy, f.id);
}

// Writes the widget's value into a fresh carrier element and hands that to the controller with the
// field's id, which says which property of the carrier counts. The model's elements are not
// written here. Whether the field applies is judged by the edited element; commitsFor is an
// optional further condition.
void SkinProperties::commitField(const SkinPropertyField &f)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const SkinElementSPtr edited = editedElement(*model);
    if (!edited || !f.element.appliesTo(*edited) || (f.commitsFor && !f.commitsFor(*edited)))
        return;
    if (f.split) {
        // Each differing part is a step of its own.
        // The active element first, then the others the field applies to.
        QList<const SkinElement *> targets{edited.data()};
        for (const SkinElementSPtr &element : std::as_const(model->selection)) {
            if (element != edited && f.element.appliesTo(*element))
                targets << element.data();
        }
        for (const auto &[id, value] : splitValueEdits(f, targets)) {
            // The id of an edit tells which accessor it belongs to: the field's own id means the
            // main one, splitId the split switch, and any other id the separate values.
            const SkinPropertyAccess &access = id == f.id               ? f.element
                                               : id == f.split->splitId ? f.split->split
                                                                        : f.split->values;
            const SkinElementSPtr carrier = access.newCarrier(model);
            access.write(*carrier, value);
            controller->slotModifySelectedElements(carrier, id);
        }
        return;
    }
    const SkinElementSPtr carrier = f.element.newCarrier(model);
    f.element.write(*carrier, f.widget.value());
    controller->slotModifySelectedElements(carrier, f.id);
}

// Commits only when the widget differs from what the edited element holds, so leaving a field
// untouched causes no change. The null checks must stay in front of the reads.
void SkinProperties::commitChangedField(QWidget *widget)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const SkinPropertyField *f = field(widget);
    const SkinElementSPtr edited = model ? editedElement(*model) : SkinElementSPtr();
    if (!updating && f && edited && f->element.appliesTo(*edited) && f->element.read(*edited) != f->widget.value())
        commitField(*f);
}

void SkinProperties::resetPair(const SkinPropertyField &first, const QVariant &firstValue,
                               const SkinPropertyField &second, const QVariant &secondValue)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    // The macro joins both changes, so one undo brings back the pair. Nothing may return between
    // begin and end, or the macro would stay open.
    controller->slotBeginUndoMacro(tr("Modify Element"));
    for (const auto &[f, value] : {std::pair{&first, firstValue}, std::pair{&second, secondValue}}) {
        const SkinElementSPtr carrier = f->element.newCarrier(model);
        f->element.write(*carrier, value);
        controller->slotModifySelectedElements(carrier, f->id);
    }
    controller->slotEndUndoMacro();
}

void SkinProperties::slotLogic()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button || !m_logicButtons.contains(button))
        return;
    // The dialog run by exec() below would take the mouse release, leaving the button drawn as
    // pressed.
    button->setDown(false);
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || !model->activeElement())
        return;
    const int property = m_logicButtons.value(button);
    // Several elements with different blocks for the property share the active one's only
    // when the user agrees.
    const SkinElementLogicBlockSPtr activeBlock = model->activeElement()->logicBlock(property);
    bool agree = true;
    for (const SkinElementSPtr &element : std::as_const(model->selection)) {
        const SkinElementLogicBlockSPtr block = element->logicBlock(property);
        // Elements agree when both lack a block or both have one that does not differ. Comparing
        // the two for existence first also ensures that activeBlock is not null when it is
        // dereferenced.
        agree = agree && bool(block) == bool(activeBlock) && (!block || !block->differsFrom(*activeBlock));
    }
    if (!agree && model->selection.size() > 1
        && !m_host->question(tr("Warning"),
                             tr("You have selected a number of skin elements with different logic blocks for this "
                                "property.\nDo you want to assign the active element's logic block to all elements "
                                "in the selection?")))
        return;
    // This strong reference lasts until exec() returns, so the controller stays alive as the
    // receiver of the editor's signals while the dialog is open.
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!controller)
        return;
    // Lives on the stack; its connections end with it when the slot returns.
    LogicEditor editor(model, model->activeElement(), nullptr, property, !activeBlock, m_window);
    // Sharing the active element's block is a change even when the dialog edits nothing.
    editor.setModified(!agree);
    connect(&editor, &QDialog::finished, this, [this] { m_host->raiseWindow(); });
    connect(&editor, &LogicEditor::signalCreateLogicBlock, controller.data(), &WzSkinController::slotCreateLogicBlock);
    connect(&editor, &LogicEditor::signalModifyLogicBlock, controller.data(), &WzSkinController::slotModifyLogicBlock);
    connect(&editor, &LogicEditor::signalRemoveLogicBlock, controller.data(), &WzSkinController::slotRemoveLogicBlock);
    editor.exec();
}

// Keeps the folder, not the file: "/skins/a.png" gives "/skins". An empty name leaves the last
// folder in place.
void SkinProperties::rememberLastPath(const QString &fileName)
{
    if (!fileName.isEmpty())
        lastPath = QFileInfo(fileName).absolutePath();
}

// The unit is stored as item data and differs from the row: CSS is row 2 with the value 4, auto
// row 3 with the value 5. Find and read units by their data, not by index.
void SkinProperties::fillUnitCombo(QComboBox *combo, bool withAuto)
{
    constexpr int UnitPixels = 0;
    constexpr int UnitPercent = 1;
    constexpr int UnitCss = 4;
    constexpr int UnitAuto = 5;
    combo->addItem(tr("Pixels"), UnitPixels);
    combo->addItem(tr("Percent"), UnitPercent);
    combo->addItem(tr("CSS"), UnitCss);
    if (withAuto)
        combo->addItem(tr("auto"), UnitAuto);
}
