#pragma once

#include "skin/skinelement.h"

#include <QMap>

class Skin;

// Gives pasted or inserted elements, before they join the skin, the new IDs of the map
// (old ID to new ID) throughout their subtrees: the elements' own IDs and every field
// that names an element (action targets other than of Set Variable Value actions, the
// clones of node markers, the value of a Set Value action aimed at a seek bar of the
// skin), so that they keep pointing at each other. A field is renamed when it is exactly
// the old ID: element IDs are matched case-sensitively everywhere in the skin.
void renameElementIds(const Skin &skin, const QMap<QString, QString> &newIds, const QList<SkinElementSPtr> &elements);

// Points the variable references of the elements and their subtrees from one variable name
// to another: the variables that set-variable actions set, and the variables named in the
// conditions of action filters and logic blocks. Names are compared case-sensitively.
void renameVariableReferences(const QString &oldName, const QString &newName, const QList<SkinElementSPtr> &elements);
