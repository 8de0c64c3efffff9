#pragma once

#include "panels/wzobjectaccess.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class TranslationsTable;
class WzFileLabelEdit;
class WzLanguageSelector;

// The project panel's "Translations" section: the language of the project's own texts,
// whether the media of hotspots are translated, the translations folder, the button that
// writes the project's translation template, the table of the folder's translation files, and what
// the published page leaves out of their texts.
//
// Language, hotspot media and folder are only announced with the three signals: the owner reads
// the widgets and stores them as one settings edit. The table stores titles and "Use in Output"
// itself.
class WzProjectTranslationsPanel : public QWidget, public WzObjectAccess
{
    Q_OBJECT
public:
    explicit WzProjectTranslationsPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // Shows the folder (as stored, relative to the project where it can be) and lists it.
    void setTranslationsFolder(const QString &path);

    WzLanguageSelector *languageSelector;
    QCheckBox *translateHotspotMedia;
    WzFileLabelEdit *translationsFolder;
    QPushButton *generateButton;
    TranslationsTable *translationsTable;
    // Below the table: what the published page leaves out of the translated texts.
    QLabel *leftOutNote;

signals:
    void languageSelected();
    void translationsFolderChanged();
    void translationsSettingsChanged();

public slots:
    void slotEmitLanguageSelected();
    void slotEmitTranslationsSettingsChanged();
    void slotEmitTranslationsFolderChanged();
    // Writes the project's translation template into the translations folder.
    void slotGenerateTranslations();
    void showLeftOut(const QString &note);
};
