/*
 * Runs the components toolbox, a reusable dialog that shows the library's components, icons and
 * Lottie animations in three tabs beside categories, a filter, an information panel and a preview.
 * The library owns the records and does the changes, and its signals bring the views up to date,
 * while the dialog keeps pointers to the active record, at most one of the three kinds at a time.
 * Edits go from the fields to the library, and insertions leave as signals carrying file paths.
 * The same window can serve as a graphic picker: setGraphicPicking switches it over, accept
 * reports the choice and done restores the normal state.
 */
#include "skineditor/components/widgets/dialogskinwidgets.h"

#include "image/wzbuiltinpicture.h"
#include "skineditor/components/skincomponenthost.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/widgets/itemsthumbnailview.h"
#include "skineditor/components/widgets/previewwidget.h"
#include "skineditor/components/widgets/widgetscategoriesview.h"

#include "skineditor/model/skinmodel2.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wztagswidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ThumbSizeKey = QStringLiteral("skinwidgets/thumbsize");
const QString HSplitterKey = QStringLiteral("skinwidgets/hsplittervalue");
const QString VSplitterKey = QStringLiteral("skinwidgets/vsplittervalue");
const QString ActiveCategoriesKey = QStringLiteral("skinwidgets/activecategories");
// Tested in the constructor to tell a first opening, which gets the default size, from one with
// stored geometry.
const QString GeometryKey = QStringLiteral("skinwidgets/geometry");
constexpr int SliderMinimum = 80;
constexpr int SliderMaximum = 250;
constexpr int SliderPageStep = 20;
constexpr int DefaultThumbSize = 120;
constexpr QSize DefaultWindowSize(1200, 900);
// The values are used as tab indexes, so they must follow the order of the addTab calls in the
// constructor.
enum Tab { ComponentsTab = 0, IconsTab = 1, LottiesTab = 2 };

// The library's questions as warning boxes over the toolbox.
class MessageBoxHost : public SkinComponentHost
{
public:
    explicit MessageBoxHost(QWidget *parent)
        : m_parent(parent)
    {
    }
    void notice(const QString &text) override
    {
        QMessageBox::warning(m_parent, QCoreApplication::translate("DialogSkinWidgets", "Warning"), text);
    }
    bool question(const QString &text) override
    {
        // Any answer but No counts as yes. Escape gives No, as Qt takes the single No button for
        // the escape button.
        return QMessageBox::warning(m_parent, QCoreApplication::translate("DialogSkinWidgets", "Warning"), text,
                                    QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::No;
    }

private:
    QWidget *m_parent;
};

QPushButton *iconButton(const QString &icon, int iconSide, const QString &toolTip, int maximumWidth)
{
    auto *button = new QPushButton(WzBuiltIn::icon(icon), QString());
    button->setIconSize(QSize(iconSide, iconSide));
    button->setFlat(true);
    // A button that is neither default nor auto-default does not react to Return, so the key
    // reaches keyPressEvent, which inserts the active item.
    button->setDefault(false);
    button->setAutoDefault(false);
    button->setToolTip(toolTip);
    button->setMaximumWidth(maximumWidth);
    return button;
}

// The category the toolbox opens on: the first built-in one that holds components, as the
// Components tab comes first; else the first built-in one.
QString openingCategory(const SkinComponentLibrary &library)
{
    for (const QString &category : library.builtInCategories) {
        if (std::any_of(library.widgets.begin(), library.widgets.end(),
                        [&category](const SkinWidget *widget) { return widget->category == category; }))
            return category;
    }
    // value(0) gives an empty string when there are no built-in categories, where first() would
    // fail.
    return library.builtInCategories.value(0);
}

} // namespace

// The order matters throughout: the library exists before anything reads it, the side column is
// built before the library's signals are connected to its widgets, and the active categories come
// last because setting them touches all of these.
DialogSkinWidgets::DialogSkinWidgets(QWidget *parent, const QSharedPointer<WzProject> &project,
                                     const QSharedPointer<SkinModel2> &model, SkinComponentHost *host)
    : WzDialog(parent)
    , m_project(project)
    , m_model(model)
{
    // A host passed in stays the caller's and has to outlive the dialog. Without one the dialog
    // owns a host that asks through message boxes.
    if (!host) {
        m_ownHost = std::make_unique<MessageBoxHost>(this);
        host = m_ownHost.get();
    }
    m_host = host;
    m_library = std::make_unique<SkinComponentLibrary>(host);
    QSettings settings;

    m_mainSplitter = new QSplitter(Qt::Horizontal);
    m_mainSplitter->setHandleWidth(5);
    m_mainSplitter->setChildrenCollapsible(false);
    auto *content = new QGroupBox(tr("Content"));
    auto *contentLayout = new QVBoxLayout(content);
    m_tabs = new QTabWidget;
    m_widgetsView = new WidgetsThumbnailView(model, this);
    m_iconsView = new IconsThumbnailView(model, this);
    m_lottiesView = new LottiesThumbnailView(model, this);
    m_tabs->addTab(m_widgetsView, tr("Components"));
    m_tabs->addTab(m_iconsView, tr("Icons"));
    m_tabs->addTab(m_lottiesView, tr("Lottie Animations"));
    // Connected after the tabs are added, because the first addTab already emits currentChanged,
    // and the slot uses the filter, information and preview widgets that are built further down.
    connect(m_tabs, &QTabWidget::currentChanged, this, &DialogSkinWidgets::currentTabChanged);
    contentLayout->addWidget(m_tabs);

    auto *row = new QHBoxLayout;
    m_descriptionLabel = new QLabel;
    connect(m_descriptionLabel, &QLabel::linkActivated, this, &WzDialog::linkActivated);
    row->addWidget(m_descriptionLabel);
    row->addStretch();
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setRange(SliderMinimum, SliderMaximum);
    m_slider->setPageStep(SliderPageStep);
    // The range is set first, so a stored value outside 80 to 250 is clamped to it.
    m_slider->setValue(settings.value(ThumbSizeKey, DefaultThumbSize).toInt());
    m_slider->setFixedWidth(200);
    m_slider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    row->addWidget(m_slider);
    contentLayout->addLayout(row);
    // Called by hand, as the slider is connected only on the next line and its starting value
    // would otherwise not reach the views.
    cellSizeChanged(m_slider->value());
    connect(m_slider, &QSlider::valueChanged, this, &DialogSkinWidgets::cellSizeChanged);

    connect(m_widgetsView, &WidgetsThumbnailView::activeWidgetChanged, this, &DialogSkinWidgets::setActiveWidget);
    connect(m_widgetsView, &WidgetsThumbnailView::removeWidget, this, &DialogSkinWidgets::removeWidget);
    connect(m_widgetsView, &WidgetsThumbnailView::insertWidgetIntoSkin, this, &DialogSkinWidgets::insertWidgetIntoSkin);
    connect(m_iconsView, &IconsThumbnailView::activeIconChanged, this, &DialogSkinWidgets::setActiveIcon);
    connect(m_iconsView, &IconsThumbnailView::removeIcon, this, &DialogSkinWidgets::removeIcon);
    connect(m_iconsView, &IconsThumbnailView::insertIconIntoSkin, this, &DialogSkinWidgets::insertIconIntoSkin);
    connect(m_lottiesView, &LottiesThumbnailView::activeLottieChanged, this, &DialogSkinWidgets::setActiveLottie);
    connect(m_lottiesView, &LottiesThumbnailView::removeLottie, this, &DialogSkinWidgets::removeLottie);
    connect(m_lottiesView, &LottiesThumbnailView::insertLottieIntoSkin, this, &DialogSkinWidgets::insertLottieIntoSkin);
    // The casts give the list a single element type, which the three different view classes would
    // not allow by themselves.
    for (ItemsThumbnailView *view :
         {static_cast<ItemsThumbnailView *>(m_widgetsView), static_cast<ItemsThumbnailView *>(m_iconsView),
          static_cast<ItemsThumbnailView *>(m_lottiesView)})
        connect(view, &ItemsThumbnailView::addWidgets, this, &DialogSkinWidgets::addWidgets);

    m_mainSplitter->addWidget(content);
    m_mainSplitter->restoreState(settings.value(HSplitterKey).toByteArray());
    m_mainSplitter->setStretchFactor(0, 2);
    // On a short screen the side column scrolls, rather than make the window taller than it.
    auto *sideArea = new QScrollArea;
    // The column follows the width of the scroll area and scrolls only when it is too tall.
    sideArea->setWidgetResizable(true);
    sideArea->setFrameShape(QFrame::NoFrame);
    sideArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideArea->setWidget(buildSideColumn());
    // There is no horizontal scroll bar, so the width of the vertical one is reserved in advance.
    // Otherwise its appearance would cut off the right edge of the fields.
    sideArea->setMinimumWidth(sideArea->widget()->minimumSizeHint().width()
                              + sideArea->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    m_mainSplitter->addWidget(sideArea);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_mainSplitter);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancelButton = new QPushButton(tr("Cancel"));
    m_closeButton = new QPushButton(tr("Close"));
    for (QPushButton *button : {m_cancelButton, m_closeButton}) {
        button->setDefault(false);
        button->setAutoDefault(false);
        buttons->addWidget(button);
    }
    // Cancel is meant for graphic picking: setGraphicPicking shows it and done hides it again.
    m_cancelButton->hide();
    connect(m_cancelButton, &QPushButton::pressed, this, &DialogSkinWidgets::reject);
    connect(m_closeButton, &QPushButton::pressed, this, &DialogSkinWidgets::accept);
    layout->addLayout(buttons);

    setWindowTitle(tr("Components Toolbox"));
    // Closing only hides the dialog, so createWidget can show it again with the library still
    // loaded. That is why done has to undo the picking state.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setFocusPolicy(Qt::StrongFocus);
    if (settings.contains(GeometryKey)) {
        loadSettings(QStringLiteral("skinwidgets"));
    } else {
        dialogNameSettings = QStringLiteral("skinwidgets");
        resize(DefaultWindowSize);
    }

    connect(m_library.get(), &SkinComponentLibrary::widgetsChanged, this, &DialogSkinWidgets::showWidgets);
    connect(m_library.get(), &SkinComponentLibrary::iconsChanged, this, &DialogSkinWidgets::showIcons);
    connect(m_library.get(), &SkinComponentLibrary::lottiesChanged, this, &DialogSkinWidgets::showLotties);
    // The active pointer refers to a record of the library, so it is dropped as soon as that
    // record is removed. The icon and Lottie handlers below do the same.
    connect(m_library.get(), &SkinComponentLibrary::widgetRemoved, this, [this](SkinWidget *widget) {
        if (widget == m_activeWidget)
            setActiveWidget(nullptr);
    });
    connect(m_library.get(), &SkinComponentLibrary::iconRemoved, this, [this](SkinIcon *icon) {
        if (icon == m_activeIcon)
            setActiveIcon(nullptr);
    });
    connect(m_library.get(), &SkinComponentLibrary::lottieRemoved, this, [this](SkinLottie *lottie) {
        if (lottie == m_activeLottie)
            setActiveLottie(nullptr);
    });
    // The categories view is created in buildSideColumn, so this must stay below that call.
    connect(m_library.get(), &SkinComponentLibrary::categoryAdded, m_categoriesView,
            &WidgetsCategoriesView::addCategory);
    connect(m_library.get(), &SkinComponentLibrary::tagsChanged, this, [this](const QStringList &tags) {
        m_filterTags->setKnownTags(tags);
        m_infoTags->setKnownTags(tags);
    });

    // Restores the selection of the last session, or a list holding one empty name when none is
    // stored. loadLibrary later replaces it with the opening category.
    setActiveCategories(settings.value(ActiveCategoriesKey, QStringList{QString()}).toStringList());
}

DialogSkinWidgets::~DialogSkinWidgets()
{
    // The views point into the library's records: they go first.
    delete m_mainSplitter;
    // Released here rather than with the other members, so that the library goes while the host it
    // was given still exists.
    m_library.reset();
}

// Builds the four boxes in the order categories, filter, information and preview. The stretch
// factors and the saved splitter state refer to them by position, so a new box in between shifts
// both.
QWidget *DialogSkinWidgets::buildSideColumn()
{
    m_sideSplitter = new QSplitter(Qt::Vertical);
    m_sideSplitter->setChildrenCollapsible(false);

    auto *categories = new QGroupBox(tr("Categories"));
    auto *categoriesLayout = new QVBoxLayout(categories);
    categoriesLayout->setSpacing(0);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    QPushButton *selectAll =
        iconButton(QStringLiteral(":/images/actions/select_all.png"), 40, tr("Select All Categories"), 40);
    QPushButton *add = iconButton(QStringLiteral(":/images/actions/add.png"), 20, tr("Add Category"), 32);
    QPushButton *remove = iconButton(QStringLiteral(":/images/actions/remove.png"), 20, tr("Remove Category"), 32);
    buttonRow->addWidget(selectAll);
    buttonRow->addStretch();
    buttonRow->addWidget(add);
    buttonRow->addWidget(remove);
    categoriesLayout->addLayout(buttonRow);
    m_categoriesView = new WidgetsCategoriesView;
    categoriesLayout->addWidget(m_categoriesView);
    connect(selectAll, &QPushButton::pressed, m_categoriesView, &WidgetsCategoriesView::selectAllCategories);
    // addCategory has two overloads, and the button needs the one without a title.
    connect(add, &QPushButton::pressed, this, qOverload<>(&DialogSkinWidgets::addCategory));
    connect(remove, &QPushButton::pressed, this, &DialogSkinWidgets::removeCategories);
    connect(m_categoriesView, &WidgetsCategoriesView::activeCategoriesChanged, this,
            &DialogSkinWidgets::setActiveCategories);
    connect(m_categoriesView, &WidgetsCategoriesView::categoryRenamed, this, &DialogSkinWidgets::renameCategory);
    connect(m_categoriesView, &WidgetsCategoriesView::widgetMoved, this, &DialogSkinWidgets::moveWidget);
    m_sideSplitter->addWidget(categories);
    m_sideSplitter->setStretchFactor(0, 2);

    auto *filter = new QGroupBox(tr("Filter"));
    auto *filterGrid = new QGridLayout(filter);
    filterGrid->setSizeConstraint(QLayout::SetMaximumSize);
    m_filterText = new QLineEdit;
    m_filterTags = new WzTagsWidget(false, false, false);
    m_filterTags->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *reset = new QPushButton(tr("Reset Filter"));
    reset->setAutoDefault(false);
    auto *resetRow = new QHBoxLayout;
    resetRow->addWidget(reset);
    resetRow->addStretch();
    filterGrid->addWidget(new QLabel(tr("Text:")), 0, 0);
    filterGrid->addWidget(m_filterText, 0, 1);
    filterGrid->addWidget(new QLabel(tr("Tags:")), 1, 0);
    filterGrid->addWidget(m_filterTags, 1, 1);
    filterGrid->addLayout(resetRow, 2, 1);
    // textEdited reports typing only, so text set by the program does not start the filter.
    connect(m_filterText, &QLineEdit::textEdited, this, &DialogSkinWidgets::filterEdited);
    connect(m_filterTags, &WzTagsWidget::tagsChanged, this, &DialogSkinWidgets::filterEdited);
    connect(reset, &QPushButton::clicked, this, &DialogSkinWidgets::resetFilter);
    m_sideSplitter->addWidget(filter);

    m_informationBox = new QGroupBox(tr("Information"));
    auto *infoLayout = new QVBoxLayout(m_informationBox);
    auto *infoGrid = new QGridLayout;
    m_title = new QLineEdit;
    m_author = new QLineEdit;
    m_copyright = new QLineEdit;
    m_infoTags = new WzTagsWidget(true, false, false);
    m_description = new WzTextEdit;
    // Pasted text loses its formatting, in keeping with informationEdited, which stores the
    // description as plain text.
    m_description->setAcceptRichText(false);
    const QList<QPair<QString, QWidget *>> rows{{tr("Title:"), m_title},
                                                {tr("Author:"), m_author},
                                                {tr("Copyright:"), m_copyright},
                                                {tr("Tags:"), m_infoTags},
                                                {tr("Description:"), m_description}};
    for (int i = 0; i < rows.size(); ++i) {
        // Row 4 is the description, whose editor is taller than one line, so its label is aligned
        // with the top.
        infoGrid->addWidget(new QLabel(rows.at(i).first), i, 0, i == 4 ? Qt::AlignTop : Qt::Alignment());
        infoGrid->addWidget(rows.at(i).second, i, 1);
    }
    // editingFinished comes on Return or when the focus leaves, so a title is checked and written
    // once rather than at each key.
    for (QLineEdit *field : {m_title, m_author, m_copyright})
        connect(field, &QLineEdit::editingFinished, this, &DialogSkinWidgets::informationEdited);
    connect(m_infoTags, &WzTagsWidget::tagsChanged, this, &DialogSkinWidgets::informationEdited);
    connect(m_description, &WzTextEdit::editingFinished, this, &DialogSkinWidgets::informationEdited);
    infoLayout->addLayout(infoGrid);
    infoLayout->addStretch();
    m_sideSplitter->addWidget(m_informationBox);

    auto *previewBox = new QGroupBox(tr("Preview"));
    auto *previewLayout = new QVBoxLayout(previewBox);
    m_preview = new PreviewWidget;
    m_preview->setMinimumHeight(120);
    connect(m_preview, &PreviewWidget::imageChanged, this, &DialogSkinWidgets::previewImageChanged);
    previewLayout->addWidget(m_preview);
    m_sideSplitter->addWidget(previewBox);
    m_sideSplitter->setStretchFactor(3, 2);
    // Restored only after all four boxes are in, as the saved sizes are applied to the widgets
    // present.
    m_sideSplitter->restoreState(QSettings().value(VSplitterKey).toByteArray());
    // No component is active yet, so there is nothing the fields could edit.
    setInfoFieldsEnabled(false, false);
    return m_sideSplitter;
}

// Loads the records, then gives the views what they need to group and select them. The category
// rows are set before a category is made active, so that the row to mark exists.
void DialogSkinWidgets::loadLibrary()
{
    m_library->loadLibrary();
    for (ItemsThumbnailView *view :
         {static_cast<ItemsThumbnailView *>(m_widgetsView), static_cast<ItemsThumbnailView *>(m_iconsView),
          static_cast<ItemsThumbnailView *>(m_lottiesView)})
        view->setBuiltInCategories(m_library->builtInCategories);
    m_categoriesView->setCategories(m_library->readCategories());
    setActiveCategories({openingCategory(*m_library)});
    setActiveWidget(nullptr);
}

void DialogSkinWidgets::showWidgets()
{
    // The list is searched for the pointer's value alone, so a record that is already gone is not
    // touched. The panel is cleared before the view gets the new records.
    if (!m_library->widgets.contains(m_activeWidget))
        setActiveWidget(nullptr);
    m_widgetsView->setWidgets(m_library->widgets);
}

void DialogSkinWidgets::showIcons()
{
    // As for the components, only the address is compared. The active icon is then set again
    // below, because the view has just received a new list.
    if (!m_library->icons.contains(m_activeIcon))
        m_activeIcon = nullptr;
    m_iconsView->setIcons(m_library->icons);
    m_iconsView->setActiveIcon(m_activeIcon);
}

void DialogSkinWidgets::showLotties()
{
    if (!m_library->lotties.contains(m_activeLottie))
        m_activeLottie = nullptr;
    m_lottiesView->setLotties(m_library->lotties);
    m_lottiesView->setActiveLottie(m_activeLottie);
}

// This and the two methods below let callers ask about a package file without access to the
// library.
QString DialogSkinWidgets::widgetVersion(const QString &file) const
{
    return m_library->widgetVersion(file);
}

QDomDocument DialogSkinWidgets::widgetXml(const QString &file) const
{
    return m_library->widgetXml(file);
}

void DialogSkinWidgets::widgetCategoryAndTags(const QString &file, QString &category, QStringList &tags) const
{
    m_library->widgetCategoryAndTags(file, category, tags);
}

// Called by both accept and reject, so sizes and categories are kept however the dialog is closed.
// The window geometry is not written here.
void DialogSkinWidgets::writeSettings()
{
    QSettings settings;
    settings.setValue(VSplitterKey, m_sideSplitter->saveState());
    settings.setValue(HSplitterKey, m_mainSplitter->saveState());
    settings.setValue(ThumbSizeKey, m_slider->value());
    settings.setValue(ActiveCategoriesKey, m_activeCategories);
}

void DialogSkinWidgets::cellSizeChanged(int value)
{
    m_widgetsView->setThumbnailSize(value);
    // Icons get half the cell size, truncated: 120 gives 60 and 125 gives 62.
    m_iconsView->setThumbnailSize(int(value * 0.5));
    m_lottiesView->setThumbnailSize(value);
}

// The selection belongs to the tab that was left, so the panel and the marks in the three views
// are cleared.
void DialogSkinWidgets::currentTabChanged()
{
    clearInfoFields();
    m_widgetsView->setActiveWidget(nullptr);
    m_iconsView->setActiveIcon(nullptr);
    m_lottiesView->setActiveLottie(nullptr);
    // Tags are passed to the components view alone, so their field is disabled on the other two
    // tabs.
    m_filterTags->setEnabled(m_tabs->currentIndex() == ComponentsTab);
}

// The text goes to all three views, not just the visible one, so it still applies after a change
// of tab.
void DialogSkinWidgets::filterEdited()
{
    const QString text = m_filterText->text();
    m_widgetsView->setFilterString(text);
    m_iconsView->setFilterString(text);
    m_lottiesView->setFilterString(text);
    m_widgetsView->setFilterTags(m_filterTags->tagList());
}

void DialogSkinWidgets::resetFilter()
{
    // With the signals blocked, clearing the two fields does not start the filter halfway. It runs
    // once at the end, with both empty.
    const QSignalBlocker blockText(m_filterText);
    const QSignalBlocker blockTags(m_filterTags);
    m_filterText->clear();
    m_filterTags->setTags({});
    filterEdited();
}

// Categories are made active through here so that the rows, the three views and the description
// agree. A selection changed in one view alone would show items that do not match the marked rows.
void DialogSkinWidgets::setActiveCategories(const QStringList &categories)
{
    m_activeCategories = categories;
    m_categoriesView->setActiveCategories(categories);
    m_widgetsView->setActiveCategories(categories);
    m_iconsView->setActiveCategories(categories);
    m_lottiesView->setActiveCategories(categories);
    // A description is shown for a single category only, and it is empty when the library has none
    // for that name.
    const QString description =
        categories.size() == 1 ? m_library->categoryDescriptions.value(categories.first()) : QString();
    m_descriptionLabel->setText(description);
}

// Disabled fields mean that no component is active. Read-only ones belong to a component that may
// not be changed, whose texts can still be selected and copied.
void DialogSkinWidgets::setInfoFieldsEnabled(bool enabled, bool readOnly)
{
    // The fields are of different classes, so the list names the common base type itself.
    for (QWidget *field : std::initializer_list<QWidget *>{m_title, m_author, m_copyright, m_infoTags, m_description})
        field->setEnabled(enabled);
    for (QLineEdit *field : {m_title, m_author, m_copyright})
        field->setReadOnly(readOnly);
    m_description->setReadOnly(readOnly);
    m_infoTags->setReadOnly(readOnly);
}

void DialogSkinWidgets::clearInfoFields()
{
    for (QLineEdit *field : {m_title, m_author, m_copyright})
        field->clear();
    m_description->clear();
    {
        // Setting tags can emit tagsChanged, which informationEdited would take for the user's
        // edit. If a component were still active, the emptied fields would be written to it.
        const QSignalBlocker block(m_infoTags);
        m_infoTags->setTags({QString()});
    }
    setInfoFieldsEnabled(false, false);
    m_preview->setItem(nullptr);
    m_preview->setImage(QImage());
    m_preview->fitImage();
}

// Makes a component the active item, or none for null, which empties and disables the panel. The
// pointers are set first, since the slots that follow read them.
void DialogSkinWidgets::setActiveWidget(SkinWidget *widget)
{
    m_activeWidget = widget;
    m_activeIcon = nullptr;
    m_activeLottie = nullptr;
    {
        // Filling the tags is no edit by the user, so it must not reach informationEdited. The
        // line edits need no such care, as setText does not emit editingFinished.
        const QSignalBlocker block(m_infoTags);
        m_title->setText(widget ? widget->title : QString());
        m_author->setText(widget ? widget->author : QString());
        m_copyright->setText(widget ? widget->copyright : QString());
        m_description->setPlainText(widget ? widget->description : QString());
        m_infoTags->setTags(widget ? widget->tags : QStringList());
    }
    m_preview->setItem(widget);
    m_preview->setImage(widget ? widget->preview : QImage());
    m_preview->fitImage();
    // A null widget disables the fields, and the test before readOnly keeps it from being
    // dereferenced.
    setInfoFieldsEnabled(widget, widget && widget->readOnly);
    showActiveItem();
}

void DialogSkinWidgets::setActiveIcon(SkinIcon *icon)
{
    m_activeIcon = icon;
    m_activeWidget = nullptr;
    m_activeLottie = nullptr;
    // This also empties the preview, so it has to come before the icon's picture is set below.
    clearInfoFields();
    showActiveItem();
    // The icon's preview is made on demand, so it is requested before it is read.
    if (icon)
        icon->createPreview();
    m_preview->setImage(icon ? icon->preview : QImage());
    m_preview->fitImage();
}

// Lottie items have no still picture here, so the preview stays empty as clearInfoFields leaves
// it.
void DialogSkinWidgets::setActiveLottie(SkinLottie *lottie)
{
    m_activeLottie = lottie;
    m_activeWidget = nullptr;
    m_activeIcon = nullptr;
    clearInfoFields();
    showActiveItem();
}

// At most one of the pointers is set, so the other two views receive null and lose their mark.
void DialogSkinWidgets::showActiveItem()
{
    m_widgetsView->setActiveWidget(m_activeWidget);
    m_iconsView->setActiveIcon(m_activeIcon);
    m_lottiesView->setActiveLottie(m_activeLottie);
}

void DialogSkinWidgets::renameCategory(const QString &oldName, const QString &newName)
{
    // The library decides first. If it refuses, the rows and the active categories keep the old
    // name.
    if (!m_library->renameCategory(oldName, newName))
        return;
    m_categoriesView->renameCategory(oldName, newName);
    // The items of the renamed category stay in view.
    QStringList active = m_activeCategories;
    // With "A" and "B" active, renaming "B" to "C" makes "A" and "C" active. Left alone, the list
    // would name a category that no longer exists.
    for (QString &name : active)
        if (name == oldName)
            name = newName;
    setActiveCategories(active);
}

void DialogSkinWidgets::addCategory(const QString &categoryTitle)
{
    // No row is added here: the library's categoryAdded signal, connected in the constructor, does
    // that.
    m_library->addCategory(categoryTitle);
}

void DialogSkinWidgets::addCategory()
{
    addCategory(QString());
}

void DialogSkinWidgets::removeCategories()
{
    // Copied before the call, because the names that really went are found by comparing the two
    // lists. If "A" and "B" are active and the library drops only "B", only the row of "B" goes.
    const QStringList before = m_library->categories;
    if (!m_library->removeCategories(m_activeCategories))
        return;
    QStringList removed;
    for (const QString &name : before)
        if (!m_library->categories.contains(name))
            removed.append(name);
    m_categoriesView->removeCategories(removed);
    // The categories that were active may be gone, so the toolbox returns to the one it opens on.
    setActiveCategories({openingCategory(*m_library)});
}

void DialogSkinWidgets::createWidget(const QString &title, const QString &category, const QByteArray &skinXML,
                                     const QImage &preview, bool openToolbox)
{
    SkinWidget *widget = m_library->createWidget(title, category, skinXML, preview);
    // A null record means that the library created nothing, so the toolbox is not brought up
    // either.
    if (!widget || !openToolbox)
        return;
    show();
    activateWindow();
    raise();
    // The category comes first, so that the new component is among the items in view when it is
    // made active.
    setActiveCategories({category});
    setActiveWidget(widget);
}

void DialogSkinWidgets::moveWidget(const QString &filename, const QString &category)
{
    m_library->moveWidget(filename, category);
}

void DialogSkinWidgets::removeWidget(SkinWidget *widget)
{
    m_library->removeWidget(widget);
}

void DialogSkinWidgets::removeIcon(SkinIcon *icon)
{
    m_library->removeIcon(icon);
}

void DialogSkinWidgets::removeLottie(SkinLottie *lottie)
{
    m_library->removeLottie(lottie);
}

// The signal carries the file path rather than the record, so a receiver does not depend on how
// long the library keeps it.
void DialogSkinWidgets::insertWidgetIntoSkin(const SkinElementSPtr &parent, SkinWidget *widget, int x, int y)
{
    if (widget)
        emit signalInsertWidgetIntoSkin(parent, widget->filePath, x, y);
}

// While picking, the request closes the dialog instead. accept then reports m_activeIcon and not
// the icon passed here, so the icon must already be active, as the first click of a double click
// makes it.
void DialogSkinWidgets::insertIconIntoSkin(const SkinElementSPtr &parent, SkinIcon *icon, int x, int y)
{
    if (m_graphicPicking)
        accept();
    else if (icon)
        emit signalInsertIconIntoSkin(parent, icon->filePath, x, y);
}

void DialogSkinWidgets::insertLottieIntoSkin(const SkinElementSPtr &parent, SkinLottie *lottie, int x, int y)
{
    if (m_graphicPicking)
        accept();
    else if (lottie)
        emit signalInsertLottieIntoSkin(parent, lottie->filePath, x, y);
}

void DialogSkinWidgets::addWidgets(const QStringList &files)
{
    // New files need one definite target, so they are ignored when no category or several are
    // active.
    if (m_activeCategories.size() == 1)
        m_library->addWidgets(files, m_activeCategories.first());
}

// Shared by all information fields. It does not rely on which one reported, except for the title
// check, but compares the fields with the record to find the change.
void DialogSkinWidgets::informationEdited()
{
    // The notice below takes the focus from the title field, which can emit editingFinished again
    // while this call is still running. The flag makes that nested call return at once.
    if (m_updatingInfo || !m_activeWidget)
        return;
    m_updatingInfo = true;
    SkinWidget *widget = m_activeWidget;
    if (sender() == m_title) {
        for (const SkinWidget *other : std::as_const(m_library->widgets)) {
            // The component itself is skipped, and an equal title in another category is allowed.
            if (other != widget && other->title == m_title->text() && other->category == widget->category) {
                m_host->notice(tr("This title is already used by another component.\n"
                                  "Component titles must be unique inside each category!"));
                // Puts the stored title back. The flag has to be cleared before this early return,
                // or every later edit would be ignored.
                m_title->setText(widget->title);
                m_updatingInfo = false;
                return;
            }
        }
    }
    // One field reports one change: the first that differs is written.
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("title"), m_title->text()},
        {QStringLiteral("author"), m_author->text()},
        {QStringLiteral("copyright"), m_copyright->text()},
        {QStringLiteral("description"), m_description->toPlainText()},
    };
    // In the same order as the fields above, since the two lists are compared index by index.
    const QStringList current{widget->title, widget->author, widget->copyright, widget->description};
    bool written = false;
    // If only the author was changed, index 0 is equal, index 1 is written and the loop ends.
    for (int i = 0; i < fields.size() && !written; ++i) {
        if (fields.at(i).second != current.at(i)) {
            m_library->setWidgetInfo(widget, fields.at(i).first, fields.at(i).second);
            written = true;
        }
    }
    // Tags are looked at only when no text field was written. They are stored as one string, so
    // "clock" and "blue" become "clock|blue".
    if (!written && m_infoTags->tagList() != widget->tags)
        m_library->setWidgetInfo(widget, QStringLiteral("tags"), m_infoTags->tagList().join(QLatin1Char('|')));
    m_updatingInfo = false;
}

void DialogSkinWidgets::previewImageChanged(const QString &imageFile)
{
    // If the library does not take the picture, the preview keeps showing the old one.
    if (!m_activeWidget || !m_library->setWidgetPreview(m_activeWidget, imageFile))
        return;
    m_preview->setItem(m_activeWidget);
    // Shows what the record now holds rather than the chosen file.
    m_preview->setImage(m_activeWidget->preview);
    m_preview->fitImage();
}

// Has to be called anew for each picking session, since done resets all of it when the dialog
// closes.
void DialogSkinWidgets::setGraphicPicking(PickGraphicType kind)
{
    m_graphicPicking = true;
    m_graphicKind = kind;
    m_tabs->setTabVisible(ComponentsTab, false);
    // Relies on the order of the enum: the picture kinds come before PickLottie, and accept
    // compares in the same way.
    m_tabs->setTabVisible(IconsTab, kind < PickLottie);
    m_tabs->setTabVisible(LottiesTab, kind == PickLottie);
    // The thumbnails read this flag from their view and then start no drag. Both it and the kind
    // are set before the layout below is redone.
    m_iconsView->graphicPicking = true;
    m_iconsView->graphicKind = kind;
    m_iconsView->layoutThumbnails();
    m_lottiesView->graphicPicking = true;
    m_lottiesView->graphicKind = kind;
    m_cancelButton->show();
    m_closeButton->setText(tr("Ok"));
    // There are no components to edit while picking, so the information box would only take up
    // space.
    m_informationBox->hide();
}

void DialogSkinWidgets::accept()
{
    writeSettings();
    // The choice must be reported before the base accept, which ends in done, where the picking
    // state is cleared.
    if (m_graphicPicking) {
        // The list holds the normal, hover and active file in that order, and the last two may be
        // empty. With no active item the dialog closes without reporting anything.
        if (m_graphicKind <= PickSvgImage && m_activeIcon)
            emit signalGraphicPicked(
                {m_activeIcon->filePath, m_activeIcon->overFilePath, m_activeIcon->activeFilePath});
        else if (m_graphicKind == PickLottie && m_activeLottie)
            emit signalGraphicPicked({m_activeLottie->filePath});
    }
    WzDialog::accept();
}

// Saves the layout as accept does, but reports no picked graphic.
void DialogSkinWidgets::reject()
{
    writeSettings();
    WzDialog::reject();
}

// Undoes setGraphicPicking on every way out, accepted or not, so the next opening starts as a
// normal toolbox.
void DialogSkinWidgets::done(int r)
{
    m_graphicPicking = false;
    // The tabs are made visible before the Components tab is selected, as picking had hidden it.
    for (int tab : {ComponentsTab, IconsTab, LottiesTab})
        m_tabs->setTabVisible(tab, true);
    m_tabs->setCurrentIndex(ComponentsTab);
    m_iconsView->graphicPicking = false;
    m_iconsView->graphicKind = PickRasterImage;
    // Laid out again only after the flag and kind are back, so that the icons are arranged for
    // normal use.
    m_iconsView->layoutThumbnails();
    m_lottiesView->graphicPicking = false;
    m_lottiesView->graphicKind = PickLottie;
    m_informationBox->show();
    m_cancelButton->hide();
    m_closeButton->setText(tr("Close"));
    WzDialog::done(r);
}

void DialogSkinWidgets::keyPressEvent(QKeyEvent *event)
{
    // Receives the keys that the focused child did not use, so Backspace in a text field still
    // edits the text. The base class is not called, so Return does not press a default button
    // either.
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // An active component takes precedence. Otherwise the request goes to the icons.
        if (m_activeWidget)
            removeWidget(m_activeWidget);
        else
            removeIcon(m_activeIcon);
        break;
    case Qt::Key_Left:
        // The arrow keys step through the components only, by one item back or forward.
        m_widgetsView->moveActiveWidget(-1);
        break;
    case Qt::Key_Right:
        m_widgetsView->moveActiveWidget(1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Inserts the active item of the tab shown, as a double click does.
        if (auto *view = qobject_cast<ItemsThumbnailView *>(m_tabs->currentWidget()))
            view->insertActive();
        break;
    default:
        break; // Escape does not close the toolbox
    }
}
