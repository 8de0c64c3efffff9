#pragma once

#include "skin/skinelement.h"

#include <QDomDocument>
#include <QPoint>
#include <QSharedPointer>
#include <QSize>
#include <QString>

#include <functional>

class SkinModel2;
class WzSkinController;

// What inserting a component asks of the user: the editor window answers with message
// boxes, tests from a script.
class SkinComponentQuestions
{
public:
    virtual ~SkinComponentQuestions() = default;
    // The component was made by a newer version of the program; the insertion goes on.
    virtual void warnNewerComponent() = 0;
    // Component variables share name and type with skin variables (collisions: one name a
    // line). True to rename them in the component, false to let it use the skin's.
    virtual bool askRenameVariables(const QString &collisions) = 0;
};

// Inserts a component document into the skin as one undo step, "Insert Component": its
// elements go under a parent, placed relative to the drop point by the rules of the
// component's version, with unique IDs; its variables join the skin, renamed where the skin
// has one of the same name.
class SkinComponentInsertion
{
public:
    // The version this program writes; a higher one gets a warning.
    static constexpr int NewestVersion = 3;

    SkinComponentInsertion(const QSharedPointer<SkinModel2> &model, WzSkinController &controller,
                           SkinComponentQuestions &questions);

    // The version text of a package as a number; text that is no integer counts as 0.
    static int versionNumber(const QString &text);

    // What the drop point stands for: where the component's own origin goes (a drop on the
    // canvas), or the centre of what is placed there (an item added without a place).
    enum class DropPoint { Origin, Centre };

    // A null parent stands for the root; drop is in skin pixels. altHeld (the Alt key)
    // leaves every element where the document places it. False when the document had no
    // element to insert.
    bool insert(const QDomDocument &component, int version, SkinElementSPtr parent, QPoint drop, bool altHeld,
                DropPoint dropPoint = DropPoint::Origin);
    // Has a centred insertion ask for its centre once the size of what it places is known,
    // instead of taking the drop point.
    void setCentreChooser(std::function<QPoint(const QSize &)> chooser) { m_chooseCentre = std::move(chooser); }

private:
    // Builds an element of the node under the parent (where the caller takes it away again)
    // and places it; null when the skin model refuses the node. placed tells whether the
    // drop point placed it or it kept the document's place.
    SkinElementSPtr placedElement(const QDomElement &node, const SkinElementSPtr &parent, int version, QPoint drop,
                                  bool altHeld, DropPoint dropPoint, bool &placed) const;

    QSharedPointer<SkinModel2> m_model;
    WzSkinController &m_controller;
    SkinComponentQuestions &m_questions;
    std::function<QPoint(const QSize &)> m_chooseCentre;
};
