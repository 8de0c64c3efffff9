#pragma once

#include "skin/skinelement.h"

// The element of the kind a skin file names by its type id, new and with the defaults
// of its kind; null for ids that no kind is made from. Type id 0 (older files without
// a type) is decided by the caller from the node.
SkinElementSPtr createSkinElement(int typeId, const SkinSPtr &skin);
