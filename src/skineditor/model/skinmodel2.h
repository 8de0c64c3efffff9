#pragma once

#include "skin/skin.h"

#include <QChar>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSharedPointer>
#include <QString>

class WzProject;

// The skin as one editor window edits it: the skin document together with the editor's
// view state (selection, active element, expanded element, selected sound, aspect lock)
// and the bounding box of what the canvas shows.
//
// Views never change the skin themselves: skin edits are undo commands of the skin
// controller, and the model's changed() signal, emitted after every command and every
// change of the view state, is what the canvas, the tree and the panels redraw on.
//
// A model is always held by a shared pointer whose owner calls initSkin() with it right
// after making it (create() does both).
class SkinModel2 : public QObject, public Skin
{
    Q_OBJECT

public:
    explicit SkinModel2(const QSharedPointer<WzProject> &project = {});
    ~SkinModel2() override;

    static QSharedPointer<SkinModel2> create(const QSharedPointer<WzProject> &project = {});
    // Sets the skin's self reference and starts an empty skin.
    void initSkin(const QSharedPointer<Skin> &self);

    SkinElementSPtr activeElement() const { return m_activeElement; }
    // The root element or null means no active element. A sized element keeps its
    // current width-to-height ratio for the aspect lock. Always emits changed().
    void setActiveElement(const SkinElementSPtr &element);
    // Appends the element to the selection unless it is the root or already selected.
    void selectElement(const SkinElementSPtr &element);
    // Takes the element out of the selection; the active element stays.
    void deselectElement(const SkinElementSPtr &element);
    // Empties the selection and clears the active element, with one changed().
    void deselectAll();
    // Whether an ancestor of the element (not the element itself) is selected.
    bool isParentSelected(const SkinElementSPtr &element) const;

    SkinElementSPtr expandedElement() const { return m_expandedElement; }
    bool expandedMode() const { return m_expandedMode; }
    // Shows only this element and its subtree; null or the root shows the whole skin.
    void setExpandedElement(const SkinElementSPtr &element);

    SkinSoundSPtr selectedSound() const { return m_selectedSound; }
    void setSelectedSound(const SkinSoundSPtr &sound);

    // Recomputes the bounding box and emits changed().
    void emitChanged();
    // The box of the displayed elements: the whole canvas, or the expanded element,
    // widened by every displayed element that reaches beyond it.
    void updateBoundingBox();

    // Rebuild the warnings about broken references; the undo commands call them after
    // every change that can alter what they report. They emit nothing.
    virtual void collectElementWarnings();
    virtual void collectVariableWarnings();

    // base, separator and the first number from 1 that gives an ID no element has.
    QString uniqueId(const QString &base, QChar separator) const;
    // Whether an element has exactly this ID; a text starting with "#" or "%" is a
    // regular expression that matches anywhere inside an ID.
    bool elementIdExists(const QString &id) const;
    // Whether no other element shares the element's ID within its scope: IDs may repeat
    // in different hotspot templates and in different top-level cloners, never between
    // those and the plain elements. A null element is unique.
    bool isIdUnique(const SkinElementSPtr &element) const;

    // Selected elements, in the order they were selected; never the root, never twice.
    QList<SkinElementSPtr> selection;
    QPointF boundingBoxMin;
    QPointF boundingBoxMax;
    // Width and height edits keep the active element's aspect ratio while set.
    bool keepAspectRatio = false;

signals:
    void changed();

private:
    SkinElementSPtr m_activeElement;
    SkinElementSPtr m_expandedElement;
    bool m_expandedMode = false;
    SkinSoundSPtr m_selectedSound;
};

using SkinModel2SPtr = QSharedPointer<SkinModel2>;
