#pragma once

#include "skineditor/model/skinmodel2.h"
#include "skineditor/search/searchresult.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class SkinElementAction;

// The skin search engine. It knows, for every search scope, which fields of an element or
// of a skin variable are compared and in which order, decides whether a field matches and
// either reports the match as a SearchResult, with a translated description and the
// matched text in bold, or, in replace mode, rewrites the field in place. Replace mode
// changes the objects directly, without undo commands: it serves elements that are not
// part of the edited skin yet (renameElementIds).
//
// The users write the search parameters directly before each search; between checks the
// engine holds nothing else, and every check reads the objects afresh.
class WzSkinSearch : public QObject
{
    Q_OBJECT

public:
    enum Scope : int {
        Everywhere = 0,
        Ids = 1,
        ActionTargets = 2,
        Elements = 3,
        Variables = 4,
        Values = 5,
        Tags = 6,
        Notes = 7,
    };
    Q_ENUM(Scope)

    explicit WzSkinSearch(const SkinModel2SPtr &model, QObject *parent = nullptr);

    // The translated name of a scope, as the search window lists it.
    static QString scopeLabel(Scope scope);

    QWeakPointer<SkinModel2> model;
    QString searchText;  // never trimmed or simplified
    QString replaceText; // written in replace mode
    int scope = Everywhere;
    bool exactMatch = false;
    bool replaceMode = false;

    // Whether the field matches the search text: the field's white space simplified, letter
    // case ignored; the whole field with exactMatch, else any part of it. With
    // variableReference, whether the field holds the reference "$(*name)" to the variable
    // named by the search text (exactMatch plays no part then).
    bool matches(QString text, bool variableReference) const;
    // The text as rich text (angle brackets escaped, line feeds dropped, white space
    // simplified) with every occurrence of the search text in bold, in its own letter case.
    QString highlight(const QString &text) const;
    // The simplified text cut to the search text's first occurrence and 15 characters either
    // side, with "..." where something was cut away.
    QString excerpt(const QString &text) const;

    SearchResult *addElementResult(const SkinElementSPtr &element, const QString &text, int kind,
                                   QList<SearchResult *> &results);
    SearchResult *addVariableResult(SkinVariable *variable, const QString &text, int kind,
                                    QList<SearchResult *> &results);

    // The element checks; each appends its hits to results in the order it finds them.
    void searchIds(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchNotes(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchActionTargets(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchElementReferences(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchVariableReferences(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchValues(const SkinElementSPtr &element, QList<SearchResult *> &results);
    void searchTags(const SkinElementSPtr &element, QList<SearchResult *> &results);
    // The variable check.
    void searchSkinVariable(SkinVariable *variable, QList<SearchResult *> &results);

    // The element checks of the current scope, in their fixed order, into one list.
    void searchElement(const SkinElementSPtr &element, QList<SearchResult *> &results);
    // Whether the current scope runs the variable check.
    bool searchesVariables() const;

    // Gives pasted or inserted elements, before they join the skin, the new IDs of the map
    // (old ID to new ID) throughout their subtrees: their own IDs and every field that
    // names an element (action targets, marker clones, the value of a Set Value action
    // aimed at a seek bar of the skin or of these elements). A field is renamed where its
    // simplified text is the old ID, letter case ignored; the rewrite itself regards case.
    void renameElementIds(const QMap<QString, QString> &newIds, const QList<SkinElementSPtr> &elements);
    // Points the variable references of one element from the variable named by the search
    // text to the one named by the replacement text (set-variable actions, action values,
    // the conditions of action filters and logic blocks).
    void replaceVariableReferences(const SkinElementSPtr &element);
    // The same for the elements and their subtrees, breadth first from each; component
    // insertion uses it for the variables it renames.
    void replaceVariableReferencesBelow(const QList<SkinElementSPtr> &elements);

private:
    // Vocabulary ids that the checks test.
    static constexpr int ActionGoToUrl = 7;
    static constexpr int ActionOpenNext = 8;
    static constexpr int ActionSetValue = 45;
    static constexpr int ActionSetVariableValue = 62;
    static constexpr int VideoTypeUrl = 1;

    static bool comparesValueOf(int trigger);
    static bool comparesTagOf(int trigger);
    static QString logicValueLabel(int logicProperty);

    // Reports the field as kind, or rewrites it in replace mode through set. Returns the
    // new result, null when the field does not match or was rewritten.
    template <typename Set>
    SearchResult *reportOrRewrite(const SkinElementSPtr &element, const QString &field, bool variableReference, Set set,
                                  int kind, const QString &text, QList<SearchResult *> &results);
    // The compare values of the conditions whose trigger passes the test: of one logic
    // block (kind 9) and of one action's filter (kind 7).
    void searchLogicCompareValues(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block,
                                  bool (*triggerTested)(int), QList<SearchResult *> &results);
    void searchFilterCompareValues(const SkinElementSPtr &element, qsizetype actionIndex, bool (*triggerTested)(int),
                                   QList<SearchResult *> &results);
    // field with every case-sensitive occurrence of the search text (or of the reference to
    // it) replaced by the replacement text (or the reference to it).
    QString rewritten(QString field, bool variableReference) const;
    // The seek bar that a Set Value action's target names: below the skin's root, or among
    // the elements being renamed, which are not in the skin yet.
    bool targetsSeekbar(const SkinModel2 &skin, const QString &target) const;
    // Visits the elements and their subtrees, breadth first from each.
    template <typename Visit>
    static void visitSubtrees(const QList<SkinElementSPtr> &elements, Visit visit);

    QList<SkinElementSPtr> m_renamedElements;
};
