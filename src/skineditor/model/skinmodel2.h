#pragma once

#include "skin/skin.h"

#include <QChar>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <memory>

class SkinVariable;
class SkinIdIndex;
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
    // Loads a skin file with no selection and no active element, then collects the
    // warnings, whether the load succeeded or not; returns the skin's own result.
    using Skin::load;
    int load(const QString &fileName, bool showMessages, const WzFileGate &gate) override;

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
    // Empties the selection and selects the element alone, as the active element; null
    // leaves nothing selected and nothing active.
    void selectOnly(const SkinElementSPtr &element);
    // The element whose subtree the views show: the expanded element, or the root.
    SkinElementSPtr shownRoot() const;
    // Whether a lies above the element (the element itself does not count).
    static bool hasAncestor(const SkinElementSPtr &element, const SkinElementSPtr &ancestor);
    // Whether the text may be an element ID: one line of at most MaxIdLength characters.
    static bool isValidElementId(const QString &id);
    static constexpr int MaxIdLength = 50;
    // Whether an ancestor of the element (not the element itself) is selected.
    bool isParentSelected(const SkinElementSPtr &element) const;
    // Whether an ancestor is locked in the editor / every ancestor is shown in it.
    static bool isParentLocked(const SkinElementSPtr &element);
    static bool areParentsShown(const SkinElementSPtr &element);

    SkinElementSPtr highlightedElement() const { return m_highlightedElement; }
    // The element an action or modifier row under the mouse targets; null clears. Only the
    // canvas shows it, so a new one emits highlightChanged() and no changed().
    void setHighlightedElement(const SkinElementSPtr &element);

    SkinElementSPtr expandedElement() const { return m_expandedElement; }
    bool expandedMode() const { return m_expandedMode; }
    // Shows only this element and its subtree; null or the root shows the whole skin.
    void setExpandedElement(const SkinElementSPtr &element);

    SkinSoundSPtr selectedSound() const { return m_selectedSound; }
    void setSelectedSound(const SkinSoundSPtr &sound);

    // Recomputes the bounding box and emits changed(); inside a change batch both wait
    // for the batch's end. The change counts as one of the document unless only geometry
    // was noted for it (noteGeometryChanged).
    void emitChanged();
    // What the changes that a changed() announces touched: the editor's view state
    // (selection, active, expanded or highlighted element, selected sound), the position and
    // size of some elements only, or anything else in the document. A view can skip the
    // refresh of a change that touched nothing it shows.
    enum ChangeKind : int { ViewChange = 0x1, GeometryChange = 0x2, DocumentChange = 0x4 };
    Q_DECLARE_FLAGS(Changes, ChangeKind)
    // Of the changed() being emitted, or of the last one.
    Changes lastChanges() const { return m_lastChanges; }
    // With GeometryChange: the elements that moved or changed size (their descendants with them).
    const QSet<SkinElementSPtr> &lastMovedElements() const { return m_lastMoved; }
    // The next emitChanged() announces, for this change, only a move or a size change of
    // the element.
    void noteGeometryChanged(const SkinElementSPtr &element);
    // Counts the changes of the document other than geometry alone: what is derived from
    // IDs, references and the element tree stays valid while it stands.
    quint64 documentRevision() const { return m_documentRevision; }
    // Whether a node marker shows a copy of some element (markerTargets() is not empty),
    // worked out once per document revision.
    bool hasMarkerTargets() const;
    // Groups the changes of one edit (an undo macro, its undo and its redo) into one
    // changed(): while a batch is open, every change is only noted, and the end of the
    // outermost batch announces them at once. Batches nest.
    void beginChangeBatch();
    void endChangeBatch();
    // The box of the displayed elements: the whole canvas, or the expanded element,
    // widened by every displayed element that reaches beyond it.
    void updateBoundingBox();

    // Rebuild the warnings about broken references; the undo commands call them after
    // every change that can alter what they report. They emit nothing.
    virtual void collectElementWarnings();
    virtual void collectVariableWarnings();
    // Adds a code to an element's warnings unless present; a detail other than
    // NoWarningDetail is a logic property whose block tests a missing variable.
    void addElementWarning(const SkinElementSPtr &element, int code, int detail = NoWarningDetail);
    // What a new element and those inside it bring with them (an animation that holds script),
    // without looking at the rest of the skin: a new element breaks no reference. Taken out
    // again, it takes its warnings with it.
    void collectNewElementWarnings(const SkinElementSPtr &element);
    void forgetElementWarnings(const SkinElementSPtr &element);
    void addVariableWarning(SkinVariable *variable, int code);
    void clearElementWarnings();
    void clearVariableWarnings();
    // The target of an action whose type names an element, a media or a variable there;
    // empty for every other type.
    static QString actionTargetText(const SkinElementActionSPtr &action);
    // Whether the action's target names something that exists (an empty target does).
    bool isActionTargetValid(const SkinElementActionSPtr &action) const;

    // base, separator and the first number from 1 that gives an ID no element has.
    QString uniqueId(const QString &base, QChar separator) const;
    // New IDs for elements about to join the skin, each with everything below it: old ID to new
    // ID for every ID, at any depth, that is not unique in the skin (isIdUnique), "_" and a
    // number added. A new ID is free in the skin and among the new elements.
    QMap<QString, QString> idsForNewElements(const QList<SkinElementSPtr> &elements) const;
    // Whether an element has exactly this ID; a text starting with "#" or "%" is a
    // regular expression that matches anywhere inside an ID (an invalid one matches none).
    bool elementIdExists(const QString &id) const;
    // Whether no other element shares the element's ID within its scope: IDs may repeat
    // in different hotspot templates and in different top-level cloners, never between
    // those and the plain elements. A null element is unique.
    bool isIdUnique(const SkinElementSPtr &element) const;
    // The same against the elements below the root grouped by ID (elementsById), when many
    // elements are tested in a row.
    using ElementsById = QHash<QString, QList<SkinElementSPtr>>;
    static bool isIdUnique(const SkinElementSPtr &element, const ElementsById &byId);
    ElementsById elementsById() const;
    // How many elements the skin holds, the root not counted.
    qsizetype elementCount() const;

    // Selected elements, in the order they were selected; never the root, never twice.
    QList<SkinElementSPtr> selection;
    QPointF boundingBoxMin;
    QPointF boundingBoxMax;
    // Width and height edits keep the active element's aspect ratio while set.
    bool keepAspectRatio = false;
    // The canvas grows from the skin's size to the bounding box.
    bool showOffCanvasElements = false;

    // Warning codes, each once, in the order found (texts in skinElementWarningTexts and
    // skinVariableWarningTexts); for code LogicBlockWarning, the logic properties of the
    // blocks concerned. Never saved.
    enum WarningCode : int {
        IdNotUnique = 0,
        InvalidActionTarget = 1,
        InvalidSetVariableTarget = 2,
        InvalidActionVariable = 3,
        InvalidFilterVariable = 4,
        LogicBlockWarning = 5,
        InvalidNormalClone = 6,
        InvalidActiveClone = 7,
        InvalidMarkerClone = 8,
        MissingVideoFile = 9,
        MissingPosterFile = 10,
        MissingPdfFile = 11,
        LottieExpressions = 12,
        LottieOutsideFonts = 13,
    };
    static constexpr int NoWarningDetail = 100;
    QMap<SkinElementSPtr, QList<int>> elementWarnings;
    QMap<SkinElementSPtr, QList<int>> elementLogicWarnings;
    QMap<SkinVariable *, QList<int>> variableWarnings;

public slots:
    // Announces the variable (the skin search's answer) to the property panel.
    void selectVariable(SkinVariable *variable);

signals:
    void changed();
    void highlightChanged();
    void variableSelected(SkinVariable *variable);
    // The hidden or locked state of elements changed.
    void activeElementStateChanged();
    // What the skin loader has to tell the user (dropped elements, damaged files, errors).
    void loaderMessage(Skin::MessageKind kind, const QString &title, const QString &text);

public:
    // Also what editing has to tell: the window shows it.
    void showMessage(MessageKind kind, const QString &title, const QString &text) override;

private:
    bool actionTargetValid(const SkinElementActionSPtr &action, SkinIdIndex &index) const;
    // base, separator and the first number from 1 that gives an ID that is not taken.
    static QString freeId(const QString &base, QChar separator, const std::function<bool(const QString &)> &taken);
    // Emits changed() for a change of view state now, or at the end of the open change batch.
    void notifyChanged();
    // Announces the changes noted since the last changed().
    void announceChanges();
    void noteDocumentChanged();
    bool namesNoVariable(const QString &name) const;

    SkinElementSPtr m_activeElement;
    SkinElementSPtr m_highlightedElement;
    SkinElementSPtr m_expandedElement;
    bool m_expandedMode = false;
    SkinSoundSPtr m_selectedSound;
    int m_changeBatchDepth = 0;
    bool m_changePending = false;
    // What the changes not announced yet touched, and the last announced ones.
    Changes m_pendingChanges;
    QSet<SkinElementSPtr> m_pendingMoved;
    bool m_geometryNoted = false;
    Changes m_lastChanges = DocumentChange;
    QSet<SkinElementSPtr> m_lastMoved;
    quint64 m_documentRevision = 0;
    // Derived from the document at one revision, for the lookups that views repeat after
    // every edit.
    mutable std::unique_ptr<SkinIdIndex> m_idIndex;
    mutable quint64 m_idIndexRevision = 0;
    mutable bool m_hasMarkerTargets = false;
    mutable quint64 m_markerTargetsRevision = 0;
};

// Opens a change batch of the model for its lifetime.
class SkinChangeBatch
{
public:
    explicit SkinChangeBatch(SkinModel2 &model)
        : m_model(model)
    {
        m_model.beginChangeBatch();
    }
    ~SkinChangeBatch() { m_model.endChangeBatch(); }
    SkinChangeBatch(const SkinChangeBatch &) = delete;
    SkinChangeBatch &operator=(const SkinChangeBatch &) = delete;

private:
    SkinModel2 &m_model;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SkinModel2::Changes)

using SkinModel2SPtr = QSharedPointer<SkinModel2>;
