#include "panels/wzprojecttranslationspanel.h"

#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

WzProjectTranslationsPanel::WzProjectTranslationsPanel(const WzObjectProjectControllerSPtr &controller,
                                                       QWidget *parent)
    : QWidget(parent), WzObjectAccess(controller), languageSelector(new QComboBox(this)),
      translateHotspotMedia(new QCheckBox(tr("Translate hotspot media"), this)),
      translationsFolder(new WzFileLabelEdit(QStringLiteral("-"), this))
{
    // One entry per language, named in the user's language, with its code as data.
    QList<QPair<QString, QString>> languages;
    for (int l = QLocale::Abkhazian; l <= QLocale::LastLanguage; ++l) {
        const QLocale locale(static_cast<QLocale::Language>(l));
        if (locale.language() != l)
            continue;
        const QString code = locale.name().section(QLatin1Char('_'), 0, 0);
        if (code.isEmpty() || code == QLatin1String("C"))
            continue;
        languages.append({QLocale::languageToString(locale.language()), code});
    }
    std::sort(languages.begin(), languages.end());
    languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
    for (const auto &[name, code] : std::as_const(languages))
        languageSelector->addItem(QStringLiteral("%1 (%2)").arg(name, code), code);

    translationsFolder->selectFolder = true;
    translationsFolder->dialogCaption = tr("Translations Folder");
    translationsFolder->openButton->setIcon(QIcon(QStringLiteral(":/images/fileopen.png")));
    translationsFolder->openButton->setText(QString());

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Language:"), this), 0, 0);
    grid->addWidget(languageSelector, 0, 1, 1, 2);
    grid->addWidget(translateHotspotMedia, 1, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Folder:"), this), 2, 0);
    grid->addWidget(translationsFolder, 2, 1);
    grid->addWidget(translationsFolder->openButton, 2, 2);
    grid->setColumnStretch(1, 1);

    connect(languageSelector, &QComboBox::currentIndexChanged, this, &WzProjectTranslationsPanel::languageSelected);
    connect(translateHotspotMedia, &QCheckBox::toggled, this, &WzProjectTranslationsPanel::translationsSettingsChanged);
    connect(translationsFolder, &WzFileLabelEdit::editingFinished, this,
            &WzProjectTranslationsPanel::translationsFolderChanged);
    connect(translationsFolder, &WzFileLabelEdit::fileDropped, this,
            &WzProjectTranslationsPanel::translationsFolderChanged);
}

void WzProjectTranslationsPanel::setLanguageCode(const QString &code)
{
    const QSignalBlocker blocker(languageSelector);
    int index = languageSelector->findData(code);
    if (index < 0) {
        const QLocale locale(code);
        const QString name = locale.language() == QLocale::C ? code : QLocale::languageToString(locale.language())
                                                                        + u' ' + QLocale::territoryToString(locale.territory());
        languageSelector->addItem(QStringLiteral("%1 (%2)").arg(name, code), code);
        index = languageSelector->count() - 1;
    }
    languageSelector->setCurrentIndex(index);
}

QString WzProjectTranslationsPanel::languageCode() const
{
    return languageSelector->currentData().toString();
}

void WzProjectTranslationsPanel::setTranslationsFolder(const QString &folder)
{
    if (const WzObjectProjectSPtr p = project())
        translationsFolder->baseFolder = p->basePath(true);
    translationsFolder->setFile(folder);
}
