#pragma once

#include "skin/media/skinexternalizedcolor.h"
#include "skin/skinelement.h"
#include "skin/skinpropertyids.h"

#include <QString>

class Skin;

// Where a colour rewrite writes its changes: the skin editor records them as undo commands,
// the export writes them straight into its own copy of the skin.
class SkinColorsWriter
{
public:
    virtual ~SkinColorsWriter() = default;

    // The changes between begin and end form one step, named by the text.
    virtual void beginChanges(const QString &text) = 0;
    virtual void endChanges() = 0;
    // The element takes the property's value from modified, a clone of it.
    virtual void modifyElement(const SkinElementSPtr &element, const SkinElementSPtr &modified,
                               SkinPropertyIds::PropertiesElements property) = 0;
    // The block replaces the element's block of the same logic property.
    virtual void modifyLogicBlock(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block) = 0;
    virtual void setExposedColors(const SkinExposedColorList &colors) = 0;
};

// Writes the changes into the skin at once, with no history: the export's copy of a skin.
class SkinColorsInPlaceWriter : public SkinColorsWriter
{
public:
    explicit SkinColorsInPlaceWriter(Skin &skin);

    void beginChanges(const QString &) override {}
    void endChanges() override {}
    void modifyElement(const SkinElementSPtr &element, const SkinElementSPtr &modified,
                       SkinPropertyIds::PropertiesElements property) override;
    void modifyLogicBlock(const SkinElementSPtr &element, const SkinElementLogicBlockSPtr &block) override;
    void setExposedColors(const SkinExposedColorList &colors) override;

private:
    Skin &m_skin;
};
