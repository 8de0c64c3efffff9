#pragma once

#include "translations/wztranslationsgenerator.h"

// The translation template generator as the user meets it: its warnings and notices in message
// boxes, and a dialog that says where the written template is and how to go on.
class WzTranslationsGeneratorDialogs : public WzTranslationsGenerator
{
    Q_OBJECT

public:
    using WzTranslationsGenerator::WzTranslationsGenerator;

protected:
    void showMessage(MessageKind kind, const QString &title, const QString &text) override;
    void showTemplateCreated(const QString &templatePath) override;
};
