#pragma once

#include <QByteArray>
#include <QStringList>

class SkinModel2;

// The skin XML of a new component ("component.xml" of a package): a document element "skin"
// whose first child "elements" holds the component's elements, followed by one "variable"
// per variable. Skin settings, sounds, files and colours are not part of a component.
namespace SkinComponentDocument {

// Every element below the root, at its stored place, and every variable of the skin.
QByteArray fromSkin(const SkinModel2 &model);
// The selected elements without a selected ancestor (each with its subtree, in the tree's
// breadth-first order) and the skin variables named in usedVariables. Top-left anchored
// elements inside the skin are placed relative to the selection's top-left corner.
QByteArray fromSelection(const SkinModel2 &model, const QStringList &usedVariables);

} // namespace SkinComponentDocument
