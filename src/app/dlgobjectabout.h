#pragma once

#include <QDialog>

class QLabel;

// Who and what the program is: version, build data and contact links, and the legal notices of
// the libraries it uses.
class DlgObjectAbout : public QDialog
{
    Q_OBJECT
public:
    explicit DlgObjectAbout(QWidget *parent = nullptr);

    QLabel *aboutLabel() const { return m_about; }
    QLabel *legalLabel() const { return m_legal; }

    // The about page's HTML; withCommit adds the revision id (Shift held when the dialog is built).
    QString aboutText(bool withCommit) const;
    // The legal notices of html, cut before the marker "<!-- MACAPPSTORE -->" when it comes later than
    // the first character.
    static QString legalText(const QString &html);

public slots:
    void aboutQt();

private:
    QLabel *m_about;
    QLabel *m_legal;
};
