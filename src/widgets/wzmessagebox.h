#pragma once

#include "base/wzdiskfilewatch.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QMessageBox;

// Makes a message box at least as wide as its title needs. A box sizes itself to its text and
// buttons only, and the window manager cuts a longer title ("Skin Editor: … ed changes").
void fitMessageBoxToTitle(QMessageBox &box);

// Fits every message box of the application to its title as it is first shown (see
// fitMessageBoxToTitle), wherever it was made: installed once on the application.
class WzMessageBoxTitleFit : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows a box that has Cancel with "Save As..." (the default) and a button of overwriteText that
// writes over what the box names, and returns the answer.
WzChangedFileAnswer askSaveAsOrOverwrite(QMessageBox &box, const QString &overwriteText);
// Asks before a save writes over a file that another program changed since the window read or
// last wrote it.
WzChangedFileAnswer askOverwriteChangedFile(QWidget *parent, const QString &fileName);
// Asks before a template the user saves replaces the one of that name in the templates folder;
// true to replace it.
bool askReplaceTemplate(QWidget *parent);
// Asks for the name of a template to save ("Template Name"), in a window wide enough for its
// title; ok tells whether the user accepted.
QString askTemplateName(QWidget *parent, const QString &proposal, bool *ok);

// An information box with a "Do not warn again" check box. A message silenced once is
// never shown again; the choice is kept under "ignoremessage/<id>" in the settings.
class WzMessageBox : public QDialog
{
    Q_OBJECT
public:
    explicit WzMessageBox(QWidget *parent = nullptr, bool withCancel = false);

    // Shows the message modally unless it was silenced. Without an id the message's own
    // text decides (its MD5 digest in hex), so two calls with the same text share a key.
    static void showMessage(const QString &message, const QString &id = QString(),
                            const QString &checkBoxText = QString());
    // The settings key of a message.
    static QString settingsKey(const QString &message, const QString &id);

    QString messageId;
    QLabel *messageLabel;
    QLabel *iconLabel;
    QDialogButtonBox *buttonBox;
    QCheckBox *doNotWarnCheckBox;

public slots:
    void accept() override;
};
