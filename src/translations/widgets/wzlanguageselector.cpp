/*
 * Lets the user pick a language code through two linked combo boxes, or type one after a
 * double-click on the code label. Choosing a language refills the region combo and ends in
 * subLanguageSelected, which stores, shows and reports the code; a typed code is stored and
 * reported but not shown. Codes set by the program go through setLanguageCode, where signal
 * blockers and m_updating keep the slots quiet. Call addClonerEntry after setAvailableLanguages,
 * which empties the language combo and would drop that entry.
 */
#include "translations/widgets/wzlanguageselector.h"

#include "base/wzsystemutils.h"
#include "translations/wzlanguagecodes.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QSignalBlocker>

namespace {

constexpr int codeLabelPointSize = 10;
constexpr int codeLabelSpacing = 5;
// Room for the arrow and frame of a combo box beside its text.
constexpr int comboChrome = 30;

const QString clonerCode = QStringLiteral("$(ctag)");

} // namespace

WzLanguageCodeLabel::WzLanguageCodeLabel(QWidget *parent)
    : QLabel(parent)
{
    QFont small = font();
    small.setPointSize(codeLabelPointSize);
    setFont(small);
    setToolTip(tr("Double-click to edit."));
}

// "zh_hans_cn" becomes "zh-HANS-CN", while "de", having no separator, comes back unchanged.
// Nothing here checks that the code exists.
QString WzLanguageCodeLabel::normalizedCode(const QString &typed)
{
    QString code = typed;
    code.replace(u'_', u'-');
    const qsizetype dash = code.indexOf(u'-');
    if (dash < 0)
        return code;
    return code.left(dash) + code.mid(dash).toUpper();
}

void WzLanguageCodeLabel::mouseDoubleClickEvent(QMouseEvent *)
{
    bool ok = false;
    const QString typed =
        QInputDialog::getText(this, tr("Enter Language Code"), tr("Language Code:"), QLineEdit::Normal, text(), &ok);
    // Cancelling or clearing the field reports nothing, so an empty code cannot be entered this
    // way.
    if (!ok || typed.isEmpty())
        return;
    emit langCodeEdited(normalizedCode(typed));
}

WzLanguageCombobox::WzLanguageCombobox(QWidget *parent)
    : QComboBox(parent)
{
    // A QSignalBlocker on the combo silences this connection too, so code that changes the
    // selection under a blocker has to call updateWidth itself.
    connect(this, &QComboBox::currentIndexChanged, this, &WzLanguageCombobox::updateWidth);
}

void WzLanguageCombobox::updateWidth()
{
    setFixedWidth(fontMetrics().horizontalAdvance(currentText()) + comboChrome);
}

WzLanguageSelector::WzLanguageSelector(QWidget *parent, bool autoDetect)
    : QWidget(parent)
    , m_mainCombo(new WzLanguageCombobox(this))
    , m_subCombo(new WzLanguageCombobox(this))
    , m_codeLabel(new WzLanguageCodeLabel(this))
    , m_autoDetect(autoDetect)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mainCombo);
    layout->addWidget(m_subCombo);
    layout->addSpacing(codeLabelSpacing);
    layout->addWidget(m_codeLabel, 0, Qt::AlignVCenter);

    QLocale::Language previous = QLocale::AnyLanguage;
    for (const WzLanguageLocale &locale : languageLocales()) {
        // Relies on the locales of one language standing together: the first adds the language and
        // puts its main code ahead of the regional ones.
        if (locale.language != previous) {
            m_languageNames.insert(locale.mainCode, locale.languageName);
            m_regionalCodes[locale.mainCode].append(locale.mainCode);
        }
        previous = locale.language;
        m_regionalCodes[locale.mainCode].append(locale.code);
        m_countryNames.insert(locale.code, locale.countryName);
    }
    for (auto it = m_languageNames.cbegin(); it != m_languageNames.cend(); ++it)
        m_mainCombo->addItem(it.value(), it.key());
    // The map was walked by code, where "de" precedes "en"; sorting by name puts English before
    // German. "Auto Detect" is inserted afterwards so that it stays on top.
    m_mainCombo->model()->sort(0);
    if (m_autoDetect) {
        m_mainCombo->insertItem(0, tr("Auto Detect"), QString());
        m_mainCombo->insertSeparator(1);
    }

    // Connected after the filling, because adding the first item to an empty combo already changes
    // its current index.
    connect(m_mainCombo, &QComboBox::currentIndexChanged, this, &WzLanguageSelector::mainLanguageChanged);
    connect(m_subCombo, &QComboBox::currentIndexChanged, this, &WzLanguageSelector::subLanguageSelected);
    connect(m_codeLabel, &WzLanguageCodeLabel::langCodeEdited, this, &WzLanguageSelector::languageCodeEdited);

    setLanguageCode(systemLanguageTag());
}

void WzLanguageSelector::fillSubCombo(const QString &mainCode)
{
    const QSignalBlocker blocker(m_subCombo);
    m_subCombo->clear();
    // Added without asking the restriction, so index 0 exists even when no region is left.
    m_subCombo->addItem(tr("<Main>"), mainCode);
    // The language's own code has no country name: "<Main>" stands for it.
    QMap<QString, QString> byCountry;
    for (const QString &code : m_regionalCodes.value(mainCode)) {
        if (!m_restriction.isEmpty() && !m_restriction.contains(code))
            continue;
        // Of several codes with one country name the first wins; the map then yields the regions
        // sorted by name.
        const QString country = m_countryNames.value(code);
        if (!country.isEmpty() && !byCountry.contains(country))
            byCountry.insert(country, code);
    }
    for (auto it = byCountry.cbegin(); it != byCountry.cend(); ++it)
        m_subCombo->addItem(it.key(), it.value());
}

// An index of -1 clears the selection. Without the blocker, mainLanguageChanged would reset the
// region and report a choice the user did not make.
void WzLanguageSelector::selectMainItem(int index)
{
    const QSignalBlocker blocker(m_mainCombo);
    m_mainCombo->setCurrentIndex(index);
    m_mainCombo->updateWidth();
}

void WzLanguageSelector::mainLanguageChanged()
{
    m_updating = true;
    const QString mainCode = m_mainCombo->currentIndex() < 0 ? QString() : m_mainCombo->currentData().toString();
    fillSubCombo(mainCode);
    m_updating = false;
    {
        const QSignalBlocker blocker(m_subCombo);
        m_subCombo->setCurrentIndex(0);
    }
    m_subCombo->updateWidth();
    // The region combo was changed under blockers, so its slot is called by hand: one
    // languageSelected per chosen language.
    subLanguageSelected();
}

void WzLanguageSelector::subLanguageSelected()
{
    m_languageCode = m_subCombo->currentIndex() < 0 ? QString() : m_subCombo->currentData().toString();
    m_codeLabel->setText(m_languageCode);
    if (!m_updating)
        emit languageSelected(m_languageCode);
}

void WzLanguageSelector::languageCodeEdited(const QString &langCode)
{
    // The label and combos keep their old state until the owner calls setLanguageCode, though
    // languageCode() already returns the typed code.
    m_languageCode = langCode;
    emit languageSelected(langCode);
}

void WzLanguageSelector::setLanguageCode(const QString &code)
{
    m_updating = true;
    m_languageCode = code.simplified();
    m_codeLabel->setText(m_languageCode);
    if (m_languageCode.isEmpty() && m_autoDetect) {
        m_subCombo->hide();
        m_codeLabel->hide();
        selectMainItem(0);
    } else {
        m_subCombo->show();
        m_codeLabel->show();
        const QString mainCode = mainLanguageCode(m_languageCode);
        const int index = m_mainCombo->findData(mainCode);
        selectMainItem(index);
        // The regions must be filled before the code is looked up among them. A code not found
        // gives -1, leaving the region unselected while the label still shows the code.
        fillSubCombo(index < 0 ? QString() : mainCode);
        const QSignalBlocker blocker(m_subCombo);
        m_subCombo->setCurrentIndex(m_subCombo->findData(m_languageCode));
        m_subCombo->updateWidth();
    }
    m_updating = false;
}

void WzLanguageSelector::setAvailableLanguages(const QStringList &codes)
{
    m_restriction = codes;
    QMap<QString, QString> mainCodes;
    // Keyed by language name, so "de-AT" and "de-CH" share one German entry.
    for (const QString &code : codes)
        mainCodes.insert(QLocale::languageToString(QLocale(code).language()), mainLanguageCode(code));
    {
        const QSignalBlocker blocker(m_mainCombo);
        m_mainCombo->clear();
        for (auto it = mainCodes.cbegin(); it != mainCodes.cend(); ++it)
            m_mainCombo->addItem(it.key(), it.value());
        m_mainCombo->model()->sort(0);
    }
    // Clearing the combo lost its selection; this restores it from the stored code without a
    // signal.
    setLanguageCode(m_languageCode);
}

bool WzLanguageSelector::isLanguageAvailable(const QString &code) const
{
    if (m_restriction.isEmpty())
        return true;
    // Compares the language only: with "de-AT" listed, "de-CH" counts as available too.
    const QString mainCode = mainLanguageCode(code);
    for (const QString &available : m_restriction)
        if (available.startsWith(mainCode))
            return true;
    return false;
}

void WzLanguageSelector::addClonerEntry()
{
    if (m_mainCombo->findData(clonerCode) >= 0)
        return;
    // Inserting above the selected entry shifts its index, which would otherwise run
    // mainLanguageChanged and put the region back to "<Main>".
    const QSignalBlocker blocker(m_mainCombo);
    m_mainCombo->insertItem(0, QIcon(), tr("From Cloner"), clonerCode);
    m_mainCombo->insertSeparator(1);
    // An open list stays open: the cloner's code joins only a list of given languages,
    // so that regional codes are still offered beside it.
    if (!m_restriction.isEmpty())
        m_restriction.append(clonerCode);
}
