#pragma once

#include "output/wzxmlvrobject.h"

class RtvConfigObjectOutputHtmlCss;
class JavaScriptSkin;
class Skin;

// The writer of an HTML5 output: the player configuration writer plus what a page needs
// beside it: the skin script "skin.js" with its files, the configuration file, the single
// images when no resolution levels are used, the player script and the assets.
class WzHtmlObject : public WzXmlVrObject
{
public:
    WzHtmlObject(const WzObjectProjectSPtr &project, RtvConfigObjectOutputHtmlCss *output,
                 QMap<QString, QVariant> *templateValues);
    ~WzHtmlObject() override;

    void writeConfiguration(QDomElement root) override;
    void writeSkin(const WzProgressSPtr &progress) override;
    void writePlayer() override;
    void writeImageFiles(const WzProgressSPtr &progress) override;
    void writeAssets() override;

    // The skin file the output names: placeholders replaced, relative names taken from the
    // user's skins folder, ".wzsk" added to a name without suffix. Empty without a skin.
    QString skinFileName() const;
    // Where skin.js and the player script go: beside the page, or beside the configuration
    // file when the output writes no page.
    QString pageFilePath(const QString &name);
    // The skin script's name beside the page: one of the output's own.
    QString skinScriptName() const;

    RtvConfigObjectOutputHtmlCss *htmlOutput = nullptr;

private:
    void setMargins(int left, int top, int right, int bottom);
    // Writes the values the output gives the skin's exposed colours into its copy of the
    // skin (element colours, SVG paint, Lottie placeholders) before the script is made.
    void applyExposedColors(const QSharedPointer<Skin> &skin) const;
    // What the skin's script could not show as the skin asks, as errors and warnings.
    void reportSkinPictures(const JavaScriptSkin &generator);
};

// The player script as an output carries it: version filled in, lines that begin with "//"
// dropped, the header of this program in front. source is the text of the built player.
QByteArray exportedPlayerScript(const QString &source);
