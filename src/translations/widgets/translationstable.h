#pragma once

#include "translations/wztranslationlosses.h"
#include "widgets/table/wzedittable.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class WzObjectProjectController;

// The translation files of a project: one row for the project's own language, then one row per
// ".po" file of the project's translations folder with its language code, a title and whether
// outputs use it. The folder is watched, so files copied in or removed show at once.
//
// Each listing also reads what the files translate of the folder's template, and says what the
// published page leaves out of those texts for the files used in outputs (leftOutChanged).
//
// Each listing writes what it found into the project settings ("translationsavailable",
// "translationsnames", "translationsenabled") without an undo step, so that outputs see every
// file; titles and "Use in Output" changed here are undoable settings edits.
class TranslationsTable : public WzEditTable
{
    Q_OBJECT

public:
    enum Column { FileColumn, LanguageColumn, TitleColumn, UseInOutputColumn };

    TranslationsTable(const std::weak_ptr<WzObjectProjectController> &controller, QWidget *parent = nullptr);
    ~TranslationsTable() override;

    // Lists the folder (absolute) and watches it. What a listing finds is written into the
    // project, so only the project's own translations folder is ever listed: given any other
    // path, the table lists the project's folder.
    void setFolder(const QString &absolutePath);
    QString folder() const { return m_folder; }

    int rows() const { return rowCount; }
    QStringList rowKeys() const { return m_keys; }
    QLineEdit *titleEditor() const;
    // Which file outputs use of files of one language, then what the published page leaves out
    // of the translated texts of the files used in outputs, a line per text; empty when every
    // file is used and every text kept.
    QString leftOutNote() const;

    QString cellText(int row, int column) override;
    int cellCheckState(int row, int column) override;
    bool isCellCheckable(int row, int column) override;
    // A title cell opens the title editor; a "Use in Output" cell (but the project's) flips it.
    void cellClicked(int row, int column) override;

public slots:
    void currentProjectChanged();
    void projectSettingsChanged();
    // Lists the folder again and writes what it found into the project settings.
    void translationsFolderChanged();
    void translationNameEdited();

signals:
    // After each listing and each change of "Use in Output": leftOutNote() as it stands now.
    void leftOutChanged(const QString &note);

protected:
    // Rows come from the folder only (the table shows no add row, delete buttons or row menu).
    void insertRow(int) override {}
    void deleteRow(int) override {}

    void resizeEvent(QResizeEvent *event) override;

private:
    // The folder the project's "translationspath" names, absolute; empty when it cannot be
    // resolved (an unsaved project with a relative path).
    QString projectFolder() const;
    // Watches the folder, or while it does not exist the folder above it, so that its creation
    // is noticed.
    void watch(const QString &folder);
    void watchFiles(const QStringList &paths);
    void placeTitleEditor();
    // Hands the settings, with the maps changed here, to the controller as one undo step.
    void pushSettings(bool titles);
    // The messages of the folder's template (the first ".pot" by name), ascending; none when the
    // folder has no readable template, and then the outputs take no translations from it.
    QStringList templateMessages(const QDir &dir) const;
    // The files outputs would use, by language, of languages that more than one of them
    // translates into; the one outputs use is the last.
    QMap<QString, QStringList> filesOfOneLanguage() const;
    // Whether outputs leave the file out for a later one of its language.
    bool isLeftOutForAnother(const QString &file) const;
    // What the page leaves out of the file's translations of the template's messages.
    static TranslationLosses lossesOf(const QString &file, const QString &text, const QStringList &messages);

    std::weak_ptr<WzObjectProjectController> m_controller;
    QFileSystemWatcher m_watcher;
    // Gathers the notifications of one change (a file copied in is created, then written).
    QTimer m_changeTimer;
    EditTableLineEdit *m_titleEditor;
    QString m_folder;
    bool m_folderExists = false;
    // Row 0 is the project's own row.
    QStringList m_keys;
    QVariantMap m_languages;
    QVariantMap m_titles;
    // Kept across listings: the flag of a file that left the folder returns with the file.
    QVariantMap m_useInOutput;
    // By file, of the last listing.
    QMap<QString, TranslationLosses> m_losses;
    // The row whose title is being edited, and its key: a listing in between may move the row.
    int m_editRow = -1;
    QString m_editKey;
};
