#pragma once

#include "skineditor/model/skinmodel2.h"
#include "skineditor/search/searchresult.h"

#include <QMap>
#include <QWidget>

class QCheckBox;

// One row of the skin search window: the icon and ID of an element (or the icon and name
// of a skin variable) with one line per hit, and per hit a tick box that replace mode
// shows. The row points to its hits; the search window owns them.
class SearchResultWidget : public QWidget
{
    Q_OBJECT

public:
    // Exactly one of element and variable is given.
    SearchResultWidget(const QSharedPointer<SkinModel2> &model, const SkinElementSPtr &element, SkinVariable *variable,
                       const QList<SearchResult *> &results, QWidget *parent = nullptr);

    // Shows the tick boxes when on, hides them when off.
    void setReplaceMode(bool on);
    bool replaceMode() const { return m_replaceMode; }
    QList<SearchResult *> results() const { return m_results; }
    // The tick box of one of the row's hits.
    QCheckBox *tickBox(const SearchResult *result) const { return m_tickBoxes.key(const_cast<SearchResult *>(result)); }

    static constexpr int IconSize = 30;

signals:
    void resultClicked(SkinElementSPtr el);
    void resultClicked(SkinVariable *var);
    void resultDoubleClicked();

public slots:
    // A tick box's state becomes its hit's selected flag.
    void toggleReplace();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWeakPointer<SkinModel2> m_model;
    SkinElementSPtr m_element;
    SkinVariable *m_variable = nullptr;
    QList<SearchResult *> m_results;
    bool m_replaceMode = false;
    QMap<QCheckBox *, SearchResult *> m_tickBoxes;
};
