#pragma once

#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class QTextStream;
class QUrl;
class Skin;
class WzConfigNode;
class WzProject;

// Collects the texts of a project, or of a skin, that the player shows and that can be
// translated, each with comments that say where it is used, and writes them as a gettext
// translation template (".pot"): the project's into its translations folder, a skin's into the
// folder "<skin name>_translations" next to the skin file.
//
// Make one generator per template and discard it afterwards. What the user must be told (a
// warning, "no texts", the written template) goes through showMessage and showTemplateCreated;
// this class only logs, so that it runs without a display, and the application's subclass
// shows message boxes and the dialog.
class WzTranslationsGenerator : public QObject
{
    Q_OBJECT

public:
    enum class MessageKind { Warning, Information };

    explicit WzTranslationsGenerator(QObject *parent = nullptr);

    void createProjectTemplate(const QSharedPointer<WzProject> &project);
    // The skin as edited; the generator's project stays null.
    void createSkinTemplate(const QSharedPointer<Skin> &skin);

    // Adds the text with the comment: a new message, or one more comment of a known one. Empty
    // texts and texts that are one placeholder and nothing else are not added.
    void addText(const QString &comment, const QString &text);
    // The text values that an HTML5 output sets for text variables of its skin.
    void addSkinConfigurationTexts(WzConfigNode *output, const QSharedPointer<Skin> &skin);
    // Writes one template entry per message, with its comments.
    void writeEntries(QTextStream &stream) const;

    // Replaces the placeholders "$(...)" by "%1", "%2", ... in order of first appearance, equal
    // placeholders sharing a number. True when the text is now exactly "%1".
    static bool numberPlaceholders(QString &text);
    // The label of a hotspot's media in its comment; empty for link types without media.
    static QString hotspotMediaLabel(int linkType, int videoKind);

    QStringList texts() const { return m_texts; }
    // Parallel to texts(): each message's comments joined by "|".
    QStringList comments() const { return m_comments; }

public slots:
    // Follows a link of the "template created" dialog: a web address ("http..."), a file or
    // folder to show in the file manager (no "|"), or a page of the manual ("topic|anchor";
    // any other number of "|"-separated parts is no link).
    virtual void openTranslationsLinks(const QString &link);

protected:
    virtual void showMessage(MessageKind kind, const QString &title, const QString &text);
    virtual void showTemplateCreated(const QString &templatePath);
    // Where the links lead; without a display they are only logged.
    virtual void openWebPage(const QUrl &url);
    virtual void revealFile(const QString &path);
    virtual void openHelpPage(const QString &topic, const QString &anchor);

private:
    // Writes the header and the collected messages into the template at path, inside folder, or
    // empties it when there are none; tells the user either way.
    void finishTemplate(const QString &path, const QString &folder, const QString &language, const QString &failure,
                        const QString &noTexts);

    QSharedPointer<WzProject> m_project;
    QStringList m_texts;
    QStringList m_comments;
    bool m_translateHotspotMedia = true;
    // Where a text without project may include files from: the skin's folder.
    QString m_includeFolder;
};
