#pragma once

#include "skin/skinelementaction.h"
#include "skineditor/search/searchresult.h"

#include <QList>
#include <QString>

#include <functional>

class SkinVariable;
class WzSkinController;

// Replaces the search text by the replacement text in the places that the ticked hits
// designate, through the skin controller, so that one undo takes it all back. The search
// text is compared without regard to letter case. Each changed place (an element property,
// an action, a logic block, a skin variable) gets one working copy that all of its hits
// change, and one controller edit; places that end unchanged get none. The edits are
// collected first and made together by commit().
class SkinSearchReplacement
{
public:
    SkinSearchReplacement(WzSkinController &controller, const QString &searchText, const QString &replaceText);

    // The hits of one element (kinds 1 to 31) and of one skin variable (8, 9, 10, 32 to 34);
    // unticked hits, hits of other kinds and hits that no longer fit the element change nothing.
    void replaceInElement(const SkinElementSPtr &element, const QList<SearchResult *> &hits);
    void replaceInVariable(SkinVariable *variable, const QList<SearchResult *> &hits);
    // Makes the collected edits inside one undo macro with the text; false, and no macro,
    // when there is nothing to change.
    bool commit(const QString &macroText);

private:
    // field with every occurrence of the search text, or of the reference "$(*name)" to it,
    // replaced; changed is set when that changes the text.
    QString replaced(const QString &field, bool variableReference, bool &changed) const;
    bool containsSearchText(const QString &field) const;
    // The hit's change applied to the place's working copy, made at the first hit.
    void applyToProperty(const SkinElementSPtr &element, const SearchResult &hit);
    void applyToClonerList(const SkinElementSPtr &element, const SearchResult &hit);
    void applyToAction(const SkinElementSPtr &element, const SearchResult &hit);
    void applyToLogicBlock(const SkinElementLogicBlockSPtr &block, const SearchResult &hit, bool &changed) const;

    WzSkinController &m_controller;
    QString m_searchText;
    QString m_replaceText;
    // A place of the current element with its working copy: a carrier element for one
    // property, a copy of an action, or a copy of a logic block.
    enum class Place { Property, Action, LogicBlock };
    struct PendingEdit
    {
        Place place = Place::Property;
        int key = 0; // the property, the action index or the logic property
        bool changed = false;
        SkinElementSPtr carrier;
        SkinElementActionSPtr action;
        SkinElementLogicBlockSPtr block;
    };
    // The place's entry, null when the element has no such action or logic block.
    PendingEdit *pendingEdit(const SkinElementSPtr &element, Place place, int key);
    // The edits of the current element, in the order its places were first hit.
    QList<PendingEdit> m_pending;
    // The controller edits collected so far, in order.
    QList<std::function<void()>> m_edits;
};
