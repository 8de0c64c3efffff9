#pragma once

#include "panels/wzobjectaccess.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class WzFileLabelEdit;

// The project's translation settings as the project panel shows them: the language of the
// project's texts, whether hotspot media are translated, and the translations folder.
class WzProjectTranslationsPanel : public QWidget, public WzObjectAccess
{
    Q_OBJECT
public:
    explicit WzProjectTranslationsPanel(const WzObjectProjectControllerSPtr &controller, QWidget *parent = nullptr);

    // "de" or "de-AT"; shown without a signal, added to the list when it is not offered.
    void setLanguageCode(const QString &code);
    QString languageCode() const;
    void setTranslationsFolder(const QString &folder);

    QComboBox *languageSelector;
    QCheckBox *translateHotspotMedia;
    WzFileLabelEdit *translationsFolder;

signals:
    void languageSelected();
    void translationsFolderChanged();
    void translationsSettingsChanged();
};
