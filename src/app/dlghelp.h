#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

class QPushButton;

// Where the program's help is: the manual on the web, and, where the program was installed with
// them, its documentation folder and its manual page, which serve without a network. Opened by
// F1, Help > Online Help and the welcome dialog's Documentation.
class DlgHelp : public QDialog
{
    Q_OBJECT

public:
    // programFolder: the folder of the program, beside which the installation put the
    // documentation (the running program's, but for tests).
    DlgHelp(const QUrl &manual, const QString &programFolder, QWidget *parent = nullptr);

    // The installed documentation folder, or empty when the program runs where it was built.
    QString documentationFolder() const { return m_documentation; }
    bool hasManualPage() const { return m_manualPage; }
    QPushButton *onlineButton() const { return m_online; }
    // Null without installed documentation.
    QPushButton *documentationButton() const { return m_showDocumentation; }

private:
    QUrl m_manual;
    QString m_documentation;
    bool m_manualPage = false;
    QPushButton *m_online = nullptr;
    QPushButton *m_showDocumentation = nullptr;
};
