#pragma once

#include "translations/wztranslationsgenerator.h"

#include <functional>

// The translation template generator as the user meets it: its warnings and notices in message
// boxes, and a dialog that says where the written template is and how to go on, whose links
// open the browser, the file manager or the manual.
class WzTranslationsGeneratorDialogs : public WzTranslationsGenerator
{
    Q_OBJECT

public:
    using WzTranslationsGenerator::WzTranslationsGenerator;

    // Opens a page of the manual: (topic, anchor; empty for none). The application installs it;
    // without one, manual links do nothing.
    using HelpOpener = std::function<void(const QString &topic, const QString &anchor)>;
    static void setHelpOpener(HelpOpener opener);

protected:
    void showMessage(MessageKind kind, const QString &title, const QString &text) override;
    void showTemplateCreated(const QString &templatePath) override;
    void openWebPage(const QUrl &url) override;
    void revealFile(const QString &path) override;
    void openHelpPage(const QString &topic, const QString &anchor) override;
};
