// The skin editor window's find commands, which open its search window.

#include "skineditor/search/widgets/dlgskinsearch.h"
#include "skineditor/search/wzskinsearch.h"
#include "skineditor/window/dialogskin2.h"

DlgSkinSearch *DialogSkin2::searchDialog() const
{
    return m_searchDialog;
}

// Creates the dialog when the pointer is null and otherwise hands back the one already there, so
// the find commands share one window. Callers that must tell the two cases apart pass existed.
DlgSkinSearch *DialogSkin2::ensureSearchDialog(bool *existed)
{
    // Read before the creation below, after which the pointer is not null in either case.
    if (existed)
        *existed = !m_searchDialog.isNull();
    if (!m_searchDialog)
        m_searchDialog = new DlgSkinSearch(m_model, this, m_controller);
    return m_searchDialog;
}

// Needs an existing dialog, so callers go through ensureSearchDialog() first.
void DialogSkin2::raiseSearchDialog()
{
    m_searchDialog->show();
    m_searchDialog->activateWindow();
    m_searchDialog->raise();
}

void DialogSkin2::findElementUsage(bool rename)
{
    const SkinElementSPtr active = m_model->activeElement();
    if (!active)
        return;
    DlgSkinSearch *dialog = ensureSearchDialog();
    dialog->searchFor(WzSkinSearch::Elements, active->id(), true);
    if (rename)
        dialog->setReplaceMode(true);
    raiseSearchDialog();
}

void DialogSkin2::findVariableUsage(const QString &varName, bool rename)
{
    DlgSkinSearch *dialog = ensureSearchDialog();
    dialog->searchFor(WzSkinSearch::Variables, varName, true);
    if (rename)
        dialog->setReplaceMode(true);
    raiseSearchDialog();
}

void DialogSkin2::findElements()
{
    bool existed = false;
    DlgSkinSearch *dialog = ensureSearchDialog(&existed);
    // Only a reused dialog can hold an earlier search.
    if (existed)
        dialog->resetSearch();
    // findWarnings() may have left a reused dialog in warnings mode. With no active element the
    // dialog opens without starting a search.
    dialog->setWarningsMode(false);
    if (const SkinElementSPtr active = m_model->activeElement())
        dialog->searchFor(WzSkinSearch::Everywhere, active->id(), true);
    raiseSearchDialog();
}

void DialogSkin2::findWarnings()
{
    ensureSearchDialog()->setWarningsMode(true);
    raiseSearchDialog();
}
