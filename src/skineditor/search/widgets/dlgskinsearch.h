#pragma once

#include "skineditor/model/skinmodel2.h"
#include "skineditor/search/searchresult.h"

#include <QDialog>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SearchResultWidget;
class SkinSearchEditor;
class WzSkinController;
class WzSkinSearch;

// The modeless search window of a skin editor window. It finds a text everywhere in the skin
// or in one scope, lists the hits grouped by element and by skin variable, selects the
// element of a clicked row, replaces the text in the ticked hits through the controller, and
// doubles as the list of the skin's warnings.
//
// The list follows the skin: every change the model announces asks for a refresh, except a
// move or size change that leaves the moved elements' hits as listed. A refresh runs at once
// and opens a quiet period of 500 ms; requests during the period are served by one refresh at
// its end. The model announces changes synchronously from inside the window's own row clicks
// and replacements, so a refresh asked for then waits until that event has been handled, and
// removed rows and hits are deleted only after it.
class DlgSkinSearch : public QDialog
{
    Q_OBJECT

public:
    // editorWindow is the parent; when it is a SkinSearchEditor, a clicked element is
    // revealed in its tree and canvas.
    DlgSkinSearch(const QSharedPointer<SkinModel2> &model, QWidget *editorWindow,
                  const QSharedPointer<WzSkinController> &controller);
    ~DlgSkinSearch() override;

    static constexpr int QuietPeriodMs = 500;

    // Search mode with the scope, text and tick of "Exact Match" given, replace mode off.
    void searchFor(int scope, const QString &text, bool exactMatch);
    // Shows or hides the replace bar; when on, the replacement field takes the focus.
    void setReplaceMode(bool on);
    // Lists the skin's warnings instead of search hits, or returns to an empty search.
    void setWarningsMode(bool warnings);
    // Empties the search and the replacement, replace mode off.
    void resetSearch();

    bool warningsMode() const { return m_warningsMode; }
    bool replaceMode() const { return m_replaceMode; }
    QList<SearchResultWidget *> resultWidgets() const { return m_resultWidgets; }
    WzSkinSearch *search() const { return m_search; }

public slots:
    void updateSearch();
    void updateWarnings();
    void searchTimerTimeout();
    // Selects the element alone, as the active element, and reveals it in the editor.
    void resultClicked(SkinElementSPtr el);
    void resultDoubleClicked();
    void toggleReplaceMode();
    // Replaces the search text in the ticked hits, as one undo step.
    void replace();

private:
    // Marks the time the window handles one of its own events; refreshes asked for meanwhile
    // wait for its end.
    class OwnEvent
    {
    public:
        explicit OwnEvent(DlgSkinSearch &dialog);
        ~OwnEvent();

    private:
        DlgSkinSearch &m_dialog;
    };

    void buildWindow();
    void skinChanged();
    // Whether the rows of these elements still show their hits (the warnings do not depend
    // on where elements are).
    bool listStandsFor(const QSet<SkinElementSPtr> &moved);
    void clearResults();
    void collectElements();
    // Empty search and replacement fields, scope "Everywhere", "Exact Match" off, replace mode off.
    void resetControls();
    bool addResultWidget(QList<SearchResult *> &results, const SkinElementSPtr &el, bool firstResult);
    bool addResultWidget(QList<SearchResult *> &results, SkinVariable *var, bool firstResult);
    void addRow(SearchResultWidget *row, bool &firstResult);
    void drawDivider(bool &firstResult);
    void addEmptyLabel(const QString &text);
    void servePendingRefresh();
    int currentScope() const;

    QWeakPointer<WzSkinController> m_controller;
    QPointer<QWidget> m_editorWindow;
    SkinSearchEditor *m_editor = nullptr;
    QWeakPointer<SkinModel2> m_model;
    QWidget *m_searchBar = nullptr;
    QComboBox *m_scopeCombo = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QPushButton *m_replaceToggle = nullptr;
    QPixmap m_arrowUp;
    QPixmap m_arrowDown;
    QCheckBox *m_exactMatchBox = nullptr;
    QWidget *m_replaceBar = nullptr;
    QLineEdit *m_replaceEdit = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QVBoxLayout *m_resultsLayout = nullptr;
    QList<SkinElementSPtr> m_elements;
    QTimer *m_searchTimer = nullptr;
    WzSkinSearch *m_search = nullptr;
    bool m_searchPending = false;
    bool m_replaceMode = false;
    bool m_warningsMode = false;
    int m_ownEventDepth = 0;
    QList<SearchResultWidget *> m_resultWidgets;
    QMap<SkinElementSPtr, QList<SearchResult *>> m_elementResults;
    QMap<SkinVariable *, QList<SearchResult *>> m_variableResults;
};
