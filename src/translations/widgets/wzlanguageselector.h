#pragma once

#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QStringList>
#include <QWidget>

// The code of a language selector, shown in a small font; a double-click asks for a code to
// type in and reports it with langCodeEdited (the owner decides whether to show it).
class WzLanguageCodeLabel : public QLabel
{
    Q_OBJECT
public:
    explicit WzLanguageCodeLabel(QWidget *parent = nullptr);

    // A typed code as it is stored: "_" becomes "-", and everything from the first "-" on is
    // upper case ("pt_br" gives "pt-BR"); the language part stays as typed.
    static QString normalizedCode(const QString &typed);

signals:
    void langCodeEdited(const QString &code);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// A combo box as wide as its current text, so that a row of them stays compact.
class WzLanguageCombobox : public QComboBox
{
    Q_OBJECT
public:
    explicit WzLanguageCombobox(QWidget *parent = nullptr);

public slots:
    void updateWidth();
};

// Chooses a language code: a language ("German", code "de"), then optionally a region of it
// ("Austria", code "de-AT"), with the code beside them; a double-click on the code lets the user
// type any code. Optional first entries: "Auto Detect" (the empty code) and "From Cloner"
// ("$(ctag)", the language tag of a cloner's copy).
//
// languageSelected is emitted only for what the user does; setLanguageCode shows a code
// silently, also one that no entry matches (the combos then show no selection).
class WzLanguageSelector : public QWidget
{
    Q_OBJECT
public:
    explicit WzLanguageSelector(QWidget *parent = nullptr, bool autoDetect = false);

    QString languageCode() const { return m_languageCode; }
    void setLanguageCode(const QString &code);
    // Offers only these codes (and their languages); the current code is kept.
    void setAvailableLanguages(const QStringList &codes);
    // True without a restriction, else when a listed code begins with the code's language part.
    bool isLanguageAvailable(const QString &code) const;
    void addClonerEntry();

    WzLanguageCombobox *mainCombo() const { return m_mainCombo; }
    WzLanguageCombobox *subCombo() const { return m_subCombo; }
    WzLanguageCodeLabel *codeLabel() const { return m_codeLabel; }

signals:
    void languageSelected(const QString &code);

public slots:
    void mainLanguageChanged();
    void subLanguageSelected();
    void languageCodeEdited(const QString &langCode);

private:
    // Refills the region combo for a language: "<Main>" (the language itself), then its regions
    // by country name. Emits nothing.
    void fillSubCombo(const QString &mainCode);
    void selectMainItem(int index);

    WzLanguageCombobox *m_mainCombo;
    WzLanguageCombobox *m_subCombo;
    WzLanguageCodeLabel *m_codeLabel;
    QString m_languageCode;
    // Main code to language name; main code to itself and to the code of each of its locales,
    // in Qt's order; full code to country name.
    QMap<QString, QString> m_languageNames;
    QMap<QString, QStringList> m_regionalCodes;
    QMap<QString, QString> m_countryNames;
    QStringList m_restriction;
    bool m_autoDetect;
    bool m_updating = false;
};
