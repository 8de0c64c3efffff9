#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

class HlxConfigSkinExternalizedSubColor;

// A colour of the skin exposed for editing as one setting.
class HlxConfigSkinExternalizedColor : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, title, Title, "title", QString())
    WZ_CONFIG_PROPERTY(bool, withAlpha, WithAlpha, "withalpha", false)

public:
    // Wraps the sub-colours once; reload() leaves them as they are.
    explicit HlxConfigSkinExternalizedColor(const QDomNode &node);
    ~HlxConfigSkinExternalizedColor() override;

    const QList<HlxConfigSkinExternalizedSubColor *> &subColors() const { return m_subColors.items(); }
    HlxConfigSkinExternalizedSubColor *addSubColor();

private:
    HlxConfigSkinChildList<HlxConfigSkinExternalizedSubColor> m_subColors{"subcolor"};
};
