/*
 * Shows the hits of a skin search, or the skin's warnings, as rows and replaces the found text.
 * Changed controls and skin changes lead to updateSearch, which rebuilds the list at once and
 * starts a quiet period. Requests during that period, or while an OwnEvent lives, only set
 * m_searchPending, and servePendingRefresh makes one refresh of them later. The hits belong to the
 * two result maps and the rows merely point to them, so both are given up together. Searching
 * walks the list collectElements made, and replacing works on the hits the last search left.
 */
#include "skineditor/search/widgets/dlgskinsearch.h"

#include "config/vocabulary/skinvocabulary.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/search/widgets/searchresultwidget.h"
#include "skineditor/search/widgets/skinsearcheditor.h"
#include "skineditor/search/widgets/skinsearchreplacement.h"
#include "skineditor/search/wzskinsearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QQueue>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SearchDialogMinimumWidth = 500;
constexpr int SearchDialogMinimumHeight = 400;
constexpr int SearchToggleIconSize = 14;
constexpr int SearchArrowSize = 32;
constexpr int SearchButtonsSpacing = 5;
constexpr int SearchEmptyLabelHeight = 30;
constexpr int SearchMinimumLength = 2;

// The shortest text searched for: one character finds whole fields only.
int shortestSearch(bool exactMatch)
{
    return exactMatch ? 1 : SearchMinimumLength;
}

// The scopes in the order the combo lists them.
constexpr WzSkinSearch::Scope searchDialogScopes[] = {
    WzSkinSearch::Everywhere,    WzSkinSearch::Ids,    WzSkinSearch::Elements, WzSkinSearch::Variables,
    WzSkinSearch::ActionTargets, WzSkinSearch::Values, WzSkinSearch::Tags,     WzSkinSearch::Notes,
};

QPixmap searchArrowScaled(const QPixmap &pixmap, int degrees)
{
    // Rotating comes before scaling, so the result has the fixed arrow size at whatever angle; a
    // source that is not square gets stretched.
    return pixmap.transformed(QTransform().rotate(degrees))
        .scaled(SearchArrowSize, SearchArrowSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

DlgSkinSearch::OwnEvent::OwnEvent(DlgSkinSearch &dialog)
    : m_dialog(dialog)
{
    // A count and not a flag: when a guard inside another one ends, refreshes stay held back until
    // the outer one ends too.
    ++m_dialog.m_ownEventDepth;
}

DlgSkinSearch::OwnEvent::~OwnEvent()
{
    // Posted to the event loop instead of called here, so that the handler owning this guard has
    // returned before rows are replaced. The dialog is the context object, so the call is dropped
    // if the dialog is gone by then.
    if (--m_dialog.m_ownEventDepth == 0 && m_dialog.m_searchPending)
        QTimer::singleShot(0, &m_dialog, &DlgSkinSearch::servePendingRefresh);
}

// The cast leaves m_editor null when the window does not implement SkinSearchEditor; resultClicked
// then changes only the model's selection.
DlgSkinSearch::DlgSkinSearch(const QSharedPointer<SkinModel2> &model, QWidget *editorWindow,
                             const QSharedPointer<WzSkinController> &controller)
    : QDialog(editorWindow, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_controller(controller)
    , m_editorWindow(editorWindow)
    , m_editor(dynamic_cast<SkinSearchEditor *>(editorWindow))
    , m_model(model)
    , m_searchTimer(new QTimer(this))
    , m_search(new WzSkinSearch(model, this))
{
    // Comes before the connections, which need the widgets it creates; filling the combo here
    // therefore starts no search.
    buildWindow();
    collectElements();
    m_searchTimer->setObjectName(QStringLiteral("searchTimer"));
    // Fires once per start. updateSearch starts it only when it is not running, so steady typing
    // cannot push its end further and further away.
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(QuietPeriodMs);
    connect(model.data(), &SkinModel2::changed, this, &DlgSkinSearch::skinChanged);
    connect(m_scopeCombo, &QComboBox::currentIndexChanged, this, &DlgSkinSearch::updateSearch);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &DlgSkinSearch::updateSearch);
    connect(m_exactMatchBox, &QCheckBox::stateChanged, this, &DlgSkinSearch::updateSearch);
    connect(m_replaceToggle, &QPushButton::clicked, this, &DlgSkinSearch::toggleReplaceMode);
    connect(m_replaceButton, &QPushButton::clicked, this, &DlgSkinSearch::replace);
    connect(m_searchTimer, &QTimer::timeout, this, &DlgSkinSearch::searchTimerTimeout);
}

DlgSkinSearch::~DlgSkinSearch()
{
    // Rows still waiting for deletion point to these hits; they go with the dialog too.
    for (const QList<SearchResult *> &hits : std::as_const(m_elementResults))
        qDeleteAll(hits);
    // Hits that clearResults has scheduled for deletion are no longer in the maps, so none is
    // deleted twice here.
    for (const QList<SearchResult *> &hits : std::as_const(m_variableResults))
        qDeleteAll(hits);
}

void DlgSkinSearch::buildWindow()
{
    setWindowTitle(tr("Search Skin"));
    setWindowIcon(QIcon(QStringLiteral(":/images/actions/search.png")));
    setMinimumSize(SearchDialogMinimumWidth, SearchDialogMinimumHeight);
    auto *mainLayout = new QVBoxLayout(this);

    m_searchBar = new QWidget(this);
    m_searchBar->setObjectName(QStringLiteral("searchBar"));
    auto *searchLayout = new QHBoxLayout(m_searchBar);
    m_scopeCombo = new QComboBox(m_searchBar);
    m_scopeCombo->setObjectName(QStringLiteral("scopeCombo"));
    // The scope is stored as the item's data, so reading and setting it does not depend on the
    // order of the entries.
    for (WzSkinSearch::Scope scope : searchDialogScopes)
        m_scopeCombo->addItem(WzSkinSearch::scopeLabel(scope), int(scope));
    searchLayout->addWidget(m_scopeCombo, 0);
    m_searchEdit = new QLineEdit(m_searchBar);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setPlaceholderText(tr("Search"));
    searchLayout->addWidget(m_searchEdit, 2);
    m_arrowDown = searchArrowScaled(QPixmap(QStringLiteral(":/images/arrow_right_white.png")), 90);
    m_arrowUp = searchArrowScaled(m_arrowDown, 180);
    m_replaceToggle = new QPushButton(m_searchBar);
    m_replaceToggle->setObjectName(QStringLiteral("replaceToggle"));
    m_replaceToggle->setFlat(true);
    m_replaceToggle->setToolTip(tr("Replace"));
    m_replaceToggle->setIcon(m_arrowDown);
    m_replaceToggle->setIconSize(QSize(SearchToggleIconSize, SearchToggleIconSize));
    // Push buttons in a QDialog are auto-default, so Enter in a text field would press one of
    // them. The buttons of this dialog all turn that off.
    m_replaceToggle->setDefault(false);
    m_replaceToggle->setAutoDefault(false);
    searchLayout->addWidget(m_replaceToggle);
    m_exactMatchBox = new QCheckBox(tr("Exact Match"), m_searchBar);
    m_exactMatchBox->setObjectName(QStringLiteral("exactMatchBox"));
    searchLayout->addWidget(m_exactMatchBox, 0);
    mainLayout->addWidget(m_searchBar);

    m_replaceBar = new QWidget(this);
    m_replaceBar->setObjectName(QStringLiteral("replaceBar"));
    auto *replaceLayout = new QHBoxLayout(m_replaceBar);
    replaceLayout->setContentsMargins(0, 0, 0, 0);
    // The replacement field lines up under the search field.
    replaceLayout->addSpacing(m_scopeCombo->sizeHint().width() + searchLayout->spacing());
    m_replaceEdit = new QLineEdit(m_replaceBar);
    m_replaceEdit->setObjectName(QStringLiteral("replaceEdit"));
    replaceLayout->addWidget(m_replaceEdit);
    m_replaceButton = new QPushButton(tr("Replace"), m_replaceBar);
    m_replaceButton->setObjectName(QStringLiteral("replaceButton"));
    m_replaceButton->setDefault(false);
    m_replaceButton->setAutoDefault(false);
    replaceLayout->addWidget(m_replaceButton);
    m_replaceBar->hide();
    mainLayout->addWidget(m_replaceBar);

    auto *scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content follows the viewport's width and grows with its rows; without a horizontal bar,
    // anything wider could not be reached.
    scrollArea->setWidgetResizable(true);
    auto *content = new QWidget(scrollArea);
    content->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout = new QVBoxLayout(content);
    m_resultsLayout->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->setSpacing(0);
    scrollArea->setWidget(content);
    mainLayout->addWidget(scrollArea);
    mainLayout->addSpacing(SearchButtonsSpacing);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *close = new QPushButton(tr("Close"), this);
    close->setDefault(false);
    close->setAutoDefault(false);
    connect(close, &QPushButton::pressed, this, &DlgSkinSearch::reject);
    buttons->addWidget(close);
    mainLayout->addLayout(buttons);
    m_searchEdit->setFocus();
}

int DlgSkinSearch::currentScope() const
{
    // No current item counts as Everywhere.
    return m_scopeCombo->currentIndex() < 0 ? WzSkinSearch::Everywhere : m_scopeCombo->currentData().toInt();
}

// The first request is served at once and later ones are merged. Of three quick key presses, the
// first searches immediately, the other two set the same flag, and the end of the quiet period
// brings one search with the final text: two searches for three presses.
void DlgSkinSearch::updateSearch()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    if (m_searchTimer->isActive() || m_ownEventDepth > 0) {
        m_searchPending = true;
        return;
    }
    // Started before the rebuild, so that a request raised while the list is being built is marked
    // as pending and does not run nested in this one.
    m_searchTimer->start();
    clearResults();
    // Collected anew each time, since the change that led here may have added or removed elements.
    collectElements();
    if (m_warningsMode) {
        updateWarnings();
        return;
    }
    const QString text = m_searchEdit->text();
    // Stored even when the text proves too short to search: listStandsFor and replace take these
    // values, not the controls, as what the list was made from.
    m_search->searchText = text;
    m_search->scope = currentScope();
    m_search->exactMatch = m_exactMatchBox->isChecked();
    // Empty text stops here in both modes. One character stops with 1 < 2 in a normal search but
    // passes with an exact match. The list then stays blank, without the label for no results.
    if (text.size() < shortestSearch(m_search->exactMatch))
        return;

    // Stays true until a row is added, which decides both whether a divider is due and whether the
    // empty label is shown at the end.
    bool firstResult = true;
    for (const SkinElementSPtr &element : std::as_const(m_elements)) {
        QList<SearchResult *> hits;
        m_search->searchElement(element, hits);
        firstResult = addResultWidget(hits, element, firstResult);
    }
    if (m_search->searchesVariables()) {
        for (SkinVariable *variable : std::as_const(model->variables)) {
            QList<SearchResult *> hits;
            m_search->searchSkinVariable(variable, hits);
            firstResult = addResultWidget(hits, variable, firstResult);
        }
    }
    if (firstResult)
        addEmptyLabel(tr("No results"));
    // Takes up the spare height so that few rows stay at the top; clearResults removes it along
    // with them.
    m_resultsLayout->addStretch();
}

// The comparison is for equality, so a move that comes together with another kind of change
// rebuilds the list.
void DlgSkinSearch::skinChanged()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Places and sizes are neither searched nor warned about.
    if (model->lastChanges() == SkinModel2::GeometryChange && listStandsFor(model->lastMovedElements()))
        return;
    updateSearch();
}

// Searches the moved elements again and compares the result with their listed hits, which costs
// less than rebuilding the rows during a drag. Elements that did not move need no look, as nothing
// else changed.
bool DlgSkinSearch::listStandsFor(const QSet<SkinElementSPtr> &moved)
{
    // A refresh on its way, or a list of warnings, stands as it is.
    if (m_searchPending || m_warningsMode)
        return true;
    for (const SkinElementSPtr &element : moved) {
        QList<SearchResult *> hits;
        if (m_search->searchText.size() >= shortestSearch(m_search->exactMatch))
            m_search->searchElement(element, hits);
        // An element without a row gives an empty list here, which matches when the new search
        // finds nothing or the text is too short.
        const QList<SearchResult *> listed = m_elementResults.value(element);
        // With both ends given, differing lengths count as a difference too. The order matters as
        // well: the same hits in another order lead to a rebuild.
        const bool same = std::equal(
            hits.cbegin(), hits.cend(), listed.cbegin(), listed.cend(),
            [](const SearchResult *a, const SearchResult *b) { return a->kind == b->kind && a->text == b->text; });
        // These hits served the comparison only and no map owns them, so they are deleted before
        // either way out.
        qDeleteAll(hits);
        if (!same)
            return false;
    }
    return true;
}

// Only adds rows: the caller must have emptied the list and collected the elements before.
void DlgSkinSearch::updateWarnings()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    bool firstResult = true;
    for (const SkinElementSPtr &element : std::as_const(m_elements)) {
        const auto codes = model->elementWarnings.constFind(element);
        if (codes == model->elementWarnings.cend())
            continue;
        QList<SearchResult *> hits;
        for (int code : *codes)
            hits.append(new SearchResult(element, skinElementWarningTexts.value(code), SearchResult::Warning));
        firstResult = addResultWidget(hits, element, firstResult);
    }
    // The skin's variable order, so that the rows keep their places from one refresh to the next.
    for (SkinVariable *variable : std::as_const(model->variables)) {
        // Looked up per variable of the skin, so a warning kept for a variable the skin no longer
        // lists gets no row.
        const auto codes = model->variableWarnings.constFind(variable);
        if (codes == model->variableWarnings.cend())
            continue;
        QList<SearchResult *> hits;
        for (int code : *codes)
            hits.append(new SearchResult(variable, skinVariableWarningTexts.value(code), SearchResult::Warning));
        firstResult = addResultWidget(hits, variable, firstResult);
    }
    if (firstResult)
        addEmptyLabel(tr("No warnings"));
    m_resultsLayout->addStretch();
}

void DlgSkinSearch::searchTimerTimeout()
{
    servePendingRefresh();
}

void DlgSkinSearch::servePendingRefresh()
{
    // A request that has to wait here is not lost: the timer's end calls this again, and so does
    // the end of the outermost OwnEvent.
    if (!m_searchPending || m_searchTimer->isActive() || m_ownEventDepth > 0)
        return;
    // Cleared before the refresh, because a request arriving during it sets the flag again;
    // clearing afterwards would drop that request.
    m_searchPending = false;
    updateSearch();
}

void DlgSkinSearch::clearResults()
{
    // A row may be handling the event that asked for this refresh: rows and hits are
    // deleted once it has been handled.
    while (QLayoutItem *item = m_resultsLayout->takeAt(0)) {
        // The stretch at the end is an item without a widget; for it, only the layout item is
        // deleted.
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, and until then the widget would still be painted
            // among the new rows.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_resultWidgets.clear();
    // Scheduled after the rows, since deferred deletions run in the order they were posted: a row
    // goes before the hits it points to.
    for (const QList<SearchResult *> &hits : std::as_const(m_elementResults)) {
        for (SearchResult *hit : hits)
            hit->deleteLater();
    }
    for (const QList<SearchResult *> &hits : std::as_const(m_variableResults)) {
        for (SearchResult *hit : hits)
            hit->deleteLater();
    }
    // Emptied now, so that neither the destructor nor a replacement touches hits that are about to
    // be deleted.
    m_elementResults.clear();
    m_variableResults.clear();
}

void DlgSkinSearch::collectElements()
{
    // Happens before the model is checked, so a vanished model leaves an empty list and not the
    // old elements.
    m_elements.clear();
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model || !model->root())
        return;
    // Walks the tree level by level. A root with children A and B, where A holds C, gives A, B, C;
    // the root itself is left out.
    QQueue<SkinElementSPtr> pending{{model->root()}};
    while (!pending.isEmpty()) {
        const SkinElementSPtr element = pending.dequeue();
        if (element != model->root())
            m_elements.append(element);
        pending.append(element->children);
    }
}

bool DlgSkinSearch::addResultWidget(QList<SearchResult *> &results, const SkinElementSPtr &el, bool firstResult)
{
    if (results.isEmpty())
        return firstResult;
    // From here on the map owns the hits. An insert for the same element would replace the earlier
    // list without deleting its hits, so clearResults has to run between two searches.
    m_elementResults.insert(el, results);
    auto *row = new SearchResultWidget(m_model.toStrongRef(), el, nullptr, results);
    connect(row, qOverload<SkinElementSPtr>(&SearchResultWidget::resultClicked), this, &DlgSkinSearch::resultClicked);
    addRow(row, firstResult);
    return firstResult;
}

bool DlgSkinSearch::addResultWidget(QList<SearchResult *> &results, SkinVariable *var, bool firstResult)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model) {
        // No map takes the hits over in this case, so they are deleted here.
        qDeleteAll(results);
        return false;
    }
    if (results.isEmpty())
        return firstResult;
    m_variableResults.insert(var, results);
    auto *row = new SearchResultWidget(model, nullptr, var, results);
    connect(row, qOverload<SkinVariable *>(&SearchResultWidget::resultClicked), this, [this](SkinVariable *variable) {
        // A refresh that the selection brings about is held back until the click has been handled,
        // so the list is not rebuilt under the clicked row.
        const OwnEvent handling(*this);
        if (const SkinModel2SPtr current = m_model.toStrongRef())
            current->selectVariable(variable);
    });
    addRow(row, firstResult);
    return firstResult;
}

void DlgSkinSearch::addRow(SearchResultWidget *row, bool &firstResult)
{
    // Sets firstResult to false through the reference; the addResultWidget methods hand that value
    // back to their caller's loop.
    drawDivider(firstResult);
    // Rows are made anew at each refresh and have to take on the current mode, or a refresh while
    // replacing would lose it.
    row->setReplaceMode(m_replaceMode);
    connect(row, &SearchResultWidget::resultDoubleClicked, this, &DlgSkinSearch::resultDoubleClicked);
    m_resultsLayout->addWidget(row);
    m_resultWidgets.append(row);
}

// Puts lines between rows only: the first call just clears the flag, so three rows get two lines.
void DlgSkinSearch::drawDivider(bool &firstResult)
{
    if (firstResult) {
        firstResult = false;
        return;
    }
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setLineWidth(1);
    line->setContentsMargins(0, 0, 0, 0);
    m_resultsLayout->addWidget(line);
}

void DlgSkinSearch::addEmptyLabel(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(SearchEmptyLabelHeight);
    m_resultsLayout->addWidget(label);
}

void DlgSkinSearch::resultClicked(SkinElementSPtr el)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!model)
        return;
    // Created before the model is touched, so that a change reported by any of the following calls
    // only marks a refresh as pending.
    const OwnEvent handling(*this);
    // Drops the earlier selection first, leaving the clicked element as the one selected.
    model->deselectAll();
    model->setActiveElement(el);
    model->selectElement(el);
    if (m_editor && m_editorWindow) {
        m_editor->showActiveElementInTree();
        m_editor->scrollToActiveElement();
    }
}

void DlgSkinSearch::resultDoubleClicked()
{
    reject();
}

void DlgSkinSearch::toggleReplaceMode()
{
    m_replaceMode = !m_replaceMode;
    m_replaceBar->setVisible(m_replaceMode);
    if (m_replaceMode)
        m_replaceEdit->setFocus();
    // Tells the rows already listed; addRow does the same for those made later.
    for (SearchResultWidget *row : std::as_const(m_resultWidgets))
        row->setReplaceMode(m_replaceMode);
    m_replaceToggle->setIcon(m_replaceMode ? m_arrowUp : m_arrowDown);
}

void DlgSkinSearch::setReplaceMode(bool on)
{
    if (on != m_replaceMode)
        toggleReplaceMode();
    // toggleReplaceMode moves the focus only when it switches the mode on; this also covers a call
    // made while the mode is on already.
    if (on)
        m_replaceEdit->setFocus();
}

void DlgSkinSearch::resetControls()
{
    {
        // The controls are set silently, as each change would otherwise ask for a search, the
        // first of them with the other controls still at their old values. Filling the list again
        // is left to the caller.
        const QSignalBlocker scope(m_scopeCombo);
        const QSignalBlocker text(m_searchEdit);
        const QSignalBlocker exact(m_exactMatchBox);
        m_scopeCombo->setCurrentIndex(m_scopeCombo->findData(int(WzSkinSearch::Everywhere)));
        m_searchEdit->clear();
        m_searchEdit->setFocus();
        m_exactMatchBox->setChecked(false);
    }
    collectElements();
    m_replaceEdit->clear();
    setReplaceMode(false);
}

void DlgSkinSearch::searchFor(int scope, const QString &text, bool exactMatch)
{
    // Has to come first: it resets the controls and would wipe out the scope and text set below.
    setWarningsMode(false);
    {
        const QSignalBlocker scopeBlocker(m_scopeCombo);
        const QSignalBlocker textBlocker(m_searchEdit);
        const QSignalBlocker exactBlocker(m_exactMatchBox);
        // For a scope the combo does not list, findData returns -1, which leaves no current item,
        // and currentScope then takes Everywhere.
        m_scopeCombo->setCurrentIndex(m_scopeCombo->findData(scope));
        m_searchEdit->setText(text);
        m_exactMatchBox->setChecked(exactMatch);
    }
    collectElements();
    m_replaceEdit->clear();
    setReplaceMode(false);
    // Whatever the quiet period holds back, this search is shown now.
    m_searchTimer->stop();
    // The search below covers what was pending; left set, the flag would bring a second, identical
    // search at the end of the quiet period.
    m_searchPending = false;
    updateSearch();
}

void DlgSkinSearch::setWarningsMode(bool warnings)
{
    if (!m_model.toStrongRef())
        return;
    m_warningsMode = warnings;
    clearResults();
    // Also collects the elements that updateWarnings walks, and leaves replace mode, so the
    // replacement bar is hidden among warnings.
    resetControls();
    if (warnings) {
        setWindowTitle(tr("Skin Warnings"));
        m_searchBar->hide();
        // Called directly, so the warnings appear even during a quiet period. Going back to
        // searching leaves the list empty until the next search.
        updateWarnings();
    } else {
        setWindowTitle(tr("Search Skin"));
        m_searchBar->show();
    }
}

void DlgSkinSearch::resetSearch()
{
    clearResults();
    resetControls();
}

void DlgSkinSearch::replace()
{
    if (m_elementResults.isEmpty() && m_variableResults.isEmpty())
        return;
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    const SkinModel2SPtr model = m_model.toStrongRef();
    if (!controller || !model)
        return;
    {
        // The hits stay as they are until the replacement has ended.
        const OwnEvent handling(*this);
        // Takes the text the hits were found with. The search field may already hold a newer one
        // whose search is still waiting.
        SkinSearchReplacement replacement(*controller, m_search->searchText, m_replaceEdit->text());
        // Follows the collected order and not that of the map, so replacements are made in the
        // order in which the rows are listed.
        for (const SkinElementSPtr &element : std::as_const(m_elements)) {
            const auto hits = m_elementResults.constFind(element);
            if (hits != m_elementResults.cend())
                replacement.replaceInElement(element, *hits);
        }
        for (SkinVariable *variable : std::as_const(model->variables)) {
            const auto hits = m_variableResults.constFind(variable);
            if (hits != m_variableResults.cend())
                replacement.replaceInVariable(variable, *hits);
        }
        // Committed while the guard still lives, so changes the model reports meanwhile do not
        // delete the hits being worked on.
        replacement.commit(tr("Replace Text"));
    }
    // The list shows the changed skin at once, not at the end of a quiet period.
    m_searchTimer->stop();
    // The guard's end may have posted a servePendingRefresh; with the flag cleared, that call
    // finds nothing to do after the search below.
    m_searchPending = false;
    updateSearch();
}
