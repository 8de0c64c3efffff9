/*
 * Shows the generator's messages in modal Qt dialogs and carries out the link actions that the
 * base class only logs. A link activated in the success dialog goes to openTranslationsLinks() of
 * the base class, which looks at the link's form and calls back into openWebPage(), revealFile()
 * or openHelpPage() here. Manual pages go through a single opener shared by all instances, so it
 * has to be installed before a manual link can lead anywhere.
 */
#include "translations/widgets/wztranslationsgeneratordialogs.h"

#include "base/wzsystemutils.h"
#include "widgets/controls/wzlinks.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Created on the first call, so setHelpOpener() works at whatever point of the start-up it is
// called; it holds an empty function until then.
WzTranslationsGeneratorDialogs::HelpOpener &helpOpener()
{
    static WzTranslationsGeneratorDialogs::HelpOpener opener;
    return opener;
}

} // namespace

void WzTranslationsGeneratorDialogs::setHelpOpener(HelpOpener opener)
{
    helpOpener() = std::move(opener);
}

void WzTranslationsGeneratorDialogs::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    QMessageBox box(kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::Information, title, text,
                    QMessageBox::Ok);
    box.exec();
}

void WzTranslationsGeneratorDialogs::showTemplateCreated(const QString &templatePath)
{
    QDialog dialog;
    auto *layout = new QVBoxLayout(&dialog);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The three link forms match the branches of openTranslationsLinks(): a plain path, an address
    // starting with "http", and "topic|anchor". The path "/a b/x.pot" is put in as "/a%20b/x.pot",
    // its slashes kept.
    const QStringList texts{
        tr("Translations template successfully created. Click <a href='%1'>here</a> to show file in folder.")
            .arg(QString::fromLatin1(QUrl::toPercentEncoding(templatePath, "/"))),
        tr("Use <a href='https://poedit.net/'>Poedit</a> to create translations from templates."),
        tr("In our <a href='project-setup|translation'>documentation</a> you find instructions on how to create a "
           "multi-lingual project."),
    };
    for (const QString &text : texts) {
        auto *label = new QLabel(text, &dialog);
        WzRichTextGuard::markOwnRichText(label);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
        // Rich text keeps entities in a link as they are, so the path travels percent-encoded.
        connect(label, &QLabel::linkActivated, this,
                [this](const QString &link) { openTranslationsLinks(QUrl::fromPercentEncoding(link.toUtf8())); });
        layout->addWidget(label);
    }
    layout->addSpacing(10);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

void WzTranslationsGeneratorDialogs::openWebPage(const QUrl &url)
{
    // Only web and mail addresses reach the browser.
    openExternalLink(url);
}

void WzTranslationsGeneratorDialogs::revealFile(const QString &path)
{
    revealOrShowPath(path);
}

void WzTranslationsGeneratorDialogs::openHelpPage(const QString &topic, const QString &anchor)
{
    // Calling an empty std::function throws std::bad_function_call.
    if (helpOpener())
        helpOpener()(topic, anchor);
}
