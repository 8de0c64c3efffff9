#pragma once

#include "config/hlxconfigskinchildlist.h"
#include "config/wzconfigproperty.h"

#include <memory>

class HlxConfigSkinElement;
class HlxConfigSkinExternalFile;
class HlxConfigSkinExternalizedColor;
class HlxConfigSkinLocalFile;
class HlxConfigSkinSound;
class HlxConfigSkinVariable;

// The root "skin" of a skin document: the canvas settings, the skin-level lists and
// the root element. Opening a document creates its "elements" child when missing.
class HlxConfigSkin : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(int, width, Width, "width", 640)
    WZ_CONFIG_PROPERTY(int, height, Height, "height", 480)
    WZ_CONFIG_PROPERTY(int, marginLeft, MarginLeft, "marginleft", 0)
    WZ_CONFIG_PROPERTY(int, marginRight, MarginRight, "marginright", 0)
    WZ_CONFIG_PROPERTY(int, marginTop, MarginTop, "margintop", 0)
    WZ_CONFIG_PROPERTY(int, marginBottom, MarginBottom, "marginbottom", 0)
    WZ_CONFIG_PROPERTY(int, grid, Grid, "grid", 1)
    WZ_CONFIG_PROPERTY(QString, language, Language, "language", QString())
    WZ_CONFIG_PROPERTY(QString, embeddedStylesheet, EmbeddedStylesheet, "embeddedstylesheet",
                       defaultEmbeddedStylesheet())
    WZ_CONFIG_PROPERTY(QString, skinNotes, SkinNotes, "skinnotes", QString())
    WZ_CONFIG_PROPERTY(int, version, Version, "version", 0)

public:
    explicit HlxConfigSkin(const QDomNode &node);
    ~HlxConfigSkin() override;

    // The style sheet a skin carries until the user changes it.
    static QString defaultEmbeddedStylesheet();

    void deleteChildNodes() override;
    void createChildNodes() override;

    HlxConfigSkinElement *rootElement() const { return m_rootElement.get(); }
    const QList<HlxConfigSkinSound *> &sounds() const { return m_sounds.items(); }
    const QList<HlxConfigSkinVariable *> &variables() const { return m_variables.items(); }
    const QList<HlxConfigSkinExternalFile *> &externalFiles() const { return m_externalFiles.items(); }
    const QList<HlxConfigSkinLocalFile *> &localFiles() const { return m_localFiles.items(); }
    const QList<HlxConfigSkinExternalizedColor *> &externalizedColors() const { return m_externalizedColors.items(); }

    // Each adder appends an empty child element at the end of "skin"; the skin is also
    // the new wrapper's QObject parent.
    HlxConfigSkinSound *addSound();
    HlxConfigSkinVariable *addVariable();
    HlxConfigSkinExternalFile *addExternalFile();
    HlxConfigSkinLocalFile *addLocalFile();
    HlxConfigSkinExternalizedColor *addExternalizedColor();

    // Take the elements of a list out of the document; their wrappers stay valid
    // until the skin node is destroyed.
    void removeAllSounds();
    void removeAllVariables();
    void removeAllExternalFiles();
    void removeAllLocalFiles();
    void removeAllExternalizedColors();

private:
    HlxConfigSkinChildList<HlxConfigSkinSound> m_sounds{"sound"};
    HlxConfigSkinChildList<HlxConfigSkinVariable> m_variables{"variable"};
    HlxConfigSkinChildList<HlxConfigSkinExternalFile> m_externalFiles{"externalfile"};
    HlxConfigSkinChildList<HlxConfigSkinLocalFile> m_localFiles{"localfile"};
    HlxConfigSkinChildList<HlxConfigSkinExternalizedColor> m_externalizedColors{"externalizedcolor"};
    std::unique_ptr<HlxConfigSkinElement> m_rootElement;
};
