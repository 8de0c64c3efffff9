// Choosing and naming language codes: the selector's combos and label, its restriction and cloner
// entry, the display names and the full code list, all from Qt's locale database.
#include "project/wzprojecttranslations.h"
#include "support/modalanswerer.h"
#include "translations/widgets/wzlanguageselector.h"
#include "translations/wzlanguagecodes.h"

#include <QInputDialog>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Keeps the rows in display order, separators included, so a result can be compared with a sorted
// copy of itself, and an index found here fits the list from itemCodes() for the same combo.
QStringList itemTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

// A row without data gives an empty string instead of being skipped, which keeps the indexes in
// step with itemTexts().
QStringList itemCodes(const QComboBox *box)
{
    QStringList codes;
    for (int i = 0; i < box->count(); ++i)
        codes << box->itemData(i).toString();
    return codes;
}

// Sets the index in code, which makes a QComboBox emit currentIndexChanged but not activated; the
// tests count on the selector reacting to that. A code that is not in the combo gives findData()
// -1 and clears the selection.
void pickMain(WzLanguageSelector &selector, const QString &code)
{
    selector.mainCombo()->setCurrentIndex(selector.mainCombo()->findData(code));
}

// The display name of a code, the way the selector should list a region of it.
QString countryOf(const QString &code)
{
    // QLocale fills in a likely territory when the code names none, so "de" would give Germany.
    // Callers pass codes with a region, such as "de_AT" for Austria.
    return QLocale::territoryToString(QLocale(code).territory());
}

} // namespace

// Each test function builds its own selectors, so no selection or restriction carries over. A slot
// ending in _data supplies the rows for the slot of the same name without that ending.
class TestLanguageSelector : public QObject
{
    Q_OBJECT

private slots:
    void localeValuesThisBuildReliesOn();
    void mainListHasEachLanguageOnceByName();
    void autoDetectEntry_data();
    void autoDetectEntry();
    void pickingALanguageOffersItsRegions();
    void showingACodeSelectsSilently_data();
    void showingACodeSelectsSilently();
    void typedCodes_data();
    void typedCodes();
    void restriction();
    void clonerEntry();
    void displayNames_data();
    void displayNames();
    void codesAndNames();
};

void TestLanguageSelector::localeValuesThisBuildReliesOn()
{
    // The lists leave out these two languages by their values; Qt must not renumber them.
    QCOMPARE(int(QLocale::C), 1);
    // Taken with the next line, this ties the constant to Oromo: if Qt gave 220 to another
    // language, the failure would show here and not as a wrong language missing from the lists.
    QCOMPARE(excludedLanguageValue, 220);
    QCOMPARE(int(QLocale::Oromo), excludedLanguageValue);
    // QLocale falls back to another locale when it has no data for a name, so getting the same
    // name back shows that the Austrian region is known. The region checks below depend on it.
    QCOMPARE(QLocale(QStringLiteral("de_AT")).name(), QStringLiteral("de_AT"));
}

void TestLanguageSelector::mainListHasEachLanguageOnceByName()
{
    WzLanguageSelector selector;
    const QStringList names = itemTexts(selector.mainCombo());
    QStringList sorted = names;
    // QStringList::sort() compares by character code, case-sensitively, so the combo has to be in
    // that order and not in a locale's collation order.
    sorted.sort();
    QCOMPARE(names, sorted);
    // A set drops duplicates, so the sizes are equal only when no language name occurs twice.
    QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), names.size());
    QVERIFY(names.contains(QStringLiteral("German")));
    QVERIFY(!names.contains(QLocale::languageToString(QLocale::Oromo)));
    QVERIFY(!names.contains(QLocale::languageToString(QLocale::C)));
    const QStringList codes = itemCodes(selector.mainCombo());
    QCOMPARE(codes.at(names.indexOf(QStringLiteral("German"))), QStringLiteral("de"));
    QVERIFY(!codes.contains(QStringLiteral("om")));
}

void TestLanguageSelector::autoDetectEntry_data()
{
    QTest::addColumn<bool>("autoDetect");
    QTest::newRow("with Auto Detect") << true;
    QTest::newRow("without") << false;
}

void TestLanguageSelector::autoDetectEntry()
{
    QFETCH(bool, autoDetect);
    WzLanguageSelector selector(nullptr, autoDetect);
    // Child widgets count as hidden until they are shown with their parent, so without this the
    // isHidden() checks of the second row would fail.
    selector.show();
    QSignalSpy selected(&selector, &WzLanguageSelector::languageSelected);
    selector.setLanguageCode(QString());
    QCOMPARE(selector.languageCode(), QString());
    QCOMPARE(selected.count(), 0);
    if (autoDetect) {
        QCOMPARE(selector.mainCombo()->itemText(0), QStringLiteral("Auto Detect"));
        QCOMPARE(selector.mainCombo()->itemData(0).toString(), QString());
        // QComboBox marks a separator row with this text in this role. Row 0 is the automatic
        // choice and row 1 the line below it, so languages start at row 2.
        QCOMPARE(selector.mainCombo()->itemData(1, Qt::AccessibleDescriptionRole).toString(),
                 QStringLiteral("separator"));
        QCOMPARE(selector.mainCombo()->currentIndex(), 0);
        QVERIFY(selector.subCombo()->isHidden());
        QVERIFY(selector.codeLabel()->isHidden());
    } else {
        // Without the automatic row nothing stands for the empty code, so the combo has no
        // selection, while the region combo and the label stay on show.
        QCOMPARE(selector.mainCombo()->currentIndex(), -1);
        QVERIFY(!selector.subCombo()->isHidden());
        QVERIFY(!selector.codeLabel()->isHidden());
    }
}

void TestLanguageSelector::pickingALanguageOffersItsRegions()
{
    WzLanguageSelector selector;
    // Starting from a region of another language shows that both the old region and its list are
    // replaced when the main language changes.
    selector.setLanguageCode(QStringLiteral("fr-CA"));
    QSignalSpy selected(&selector, &WzLanguageSelector::languageSelected);
    pickMain(selector, QStringLiteral("de"));
    // Picking a language also refills the region combo; exactly one signal means that the refill
    // does not report a choice of its own.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), QStringLiteral("de"));
    QCOMPARE(selector.languageCode(), QStringLiteral("de"));
    QCOMPARE(selector.codeLabel()->text(), QStringLiteral("de"));

    const QStringList texts = itemTexts(selector.subCombo());
    QCOMPARE(texts.first(), QStringLiteral("<Main>"));
    QCOMPARE(selector.subCombo()->currentIndex(), 0);
    // The first row stands for the language without a region and keeps its place at the top, so
    // only the rows after it are checked for order.
    QStringList regions = texts.mid(1);
    QStringList sorted = regions;
    sorted.sort();
    QCOMPARE(regions, sorted);
    QVERIFY(regions.contains(countryOf(QStringLiteral("de_AT"))));
    QVERIFY(regions.contains(countryOf(QStringLiteral("de_CH"))));
    for (const QString &code : itemCodes(selector.subCombo()).mid(1))
        QVERIFY2(code.startsWith(QLatin1String("de-")), qPrintable(code));

    // The region combo holds whole codes with a hyphen, where QLocale's names have an underscore,
    // so the signal carries "de-AT" and not just the region.
    selector.subCombo()->setCurrentIndex(selector.subCombo()->findData(QStringLiteral("de-AT")));
    QCOMPARE(selected.count(), 2);
    QCOMPARE(selected.at(1).at(0).toString(), QStringLiteral("de-AT"));
    QCOMPARE(selector.codeLabel()->text(), QStringLiteral("de-AT"));
}

void TestLanguageSelector::showingACodeSelectsSilently_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("main");
    // An empty text in this column or the one before means that the combo has no current row:
    // "de-XX" still selects German but no region, and "qq" selects neither.
    QTest::addColumn<QString>("sub");
    QTest::newRow("region") << "de-AT"
                            << "de-AT"
                            << "German" << countryOf(QStringLiteral("de_AT"));
    QTest::newRow("spaces around") << "  de-AT "
                                   << "de-AT"
                                   << "German" << countryOf(QStringLiteral("de_AT"));
    QTest::newRow("language") << "fr"
                              << "fr"
                              << "French"
                              << "<Main>";
    // Kept as given, though nothing in the lists matches it.
    QTest::newRow("unknown region") << "de-XX"
                                    << "de-XX"
                                    << "German"
                                    << "";
    QTest::newRow("unknown language") << "qq"
                                      << "qq"
                                      << ""
                                      << "";
}

void TestLanguageSelector::showingACodeSelectsSilently()
{
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(QString, main);
    QFETCH(QString, sub);
    WzLanguageSelector selector;
    // Begins with a language that no row uses, so a selection left over from before cannot pass
    // for the expected one. The spy comes after it because this pick emits the signal itself.
    pickMain(selector, QStringLiteral("ja"));
    QSignalSpy selected(&selector, &WzLanguageSelector::languageSelected);
    selector.setLanguageCode(code);
    QCOMPARE(selected.count(), 0);
    QCOMPARE(selector.languageCode(), shown);
    QCOMPARE(selector.codeLabel()->text(), shown);
    QCOMPARE(selector.mainCombo()->currentText(), main);
    QCOMPARE(selector.subCombo()->currentText(), sub);
}

void TestLanguageSelector::typedCodes_data()
{
    // Underscores become hyphens and each part after the first is put in upper case, while the
    // first stays as typed: "pt_br" gives "pt-BR", "DE" stays "DE", and "zh-hant-tw" gives
    // "zh-HANT-TW", script included.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("emitted");
    QTest::newRow("underscore and region") << "pt_br"
                                           << "pt-BR";
    QTest::newRow("upper-case language stays") << "DE"
                                               << "DE";
    QTest::newRow("script and region") << "zh-hant-tw"
                                       << "zh-HANT-TW";
}

void TestLanguageSelector::typedCodes()
{
    QFETCH(QString, typed);
    QFETCH(QString, emitted);
    WzLanguageSelector selector;
    selector.setLanguageCode(QStringLiteral("fr"));
    QSignalSpy selected(&selector, &WzLanguageSelector::languageSelected);
    QString asked;
    // Has to exist before the double click that opens the dialog. QVERIFY leaves only the lambda
    // when the dialog is of another kind; the text asked then stays empty and the comparison after
    // the click fails as well.
    ModalAnswerer answerer(QMessageBox::Ok, [&](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        // Read before the new text is set, so the last part is what the dialog offered at first,
        // the current code "fr".
        asked = input->windowTitle() + u'|' + input->labelText() + u'|' + input->textValue();
        input->setTextValue(typed);
        input->accept();
    });
    QTest::mouseDClick(selector.codeLabel(), Qt::LeftButton);
    QCOMPARE(asked, QStringLiteral("Enter Language Code|Language Code:|fr"));
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toString(), emitted);
    QCOMPARE(selector.languageCode(), emitted);
    // The owner shows the code once it has stored it.
    QCOMPARE(selector.codeLabel()->text(), QStringLiteral("fr"));
}

void TestLanguageSelector::restriction()
{
    WzLanguageSelector selector;
    selector.setLanguageCode(QStringLiteral("de-AT"));
    // The restriction comes after the code is set, so the refilled combos must find "de-AT" again.
    // The languages are derived from the region codes and listed by name, not in the order given.
    selector.setAvailableLanguages({QStringLiteral("de-AT"), QStringLiteral("fr-FR")});
    QCOMPARE(itemTexts(selector.mainCombo()), (QStringList{QStringLiteral("French"), QStringLiteral("German")}));
    QCOMPARE(itemTexts(selector.subCombo()),
             (QStringList{QStringLiteral("<Main>"), countryOf(QStringLiteral("de_AT"))}));
    QCOMPARE(selector.subCombo()->currentData().toString(), QStringLiteral("de-AT"));
    // Availability goes by the language part: "de-CH" passes because "de-AT" was given, although
    // the region combo does not list Switzerland.
    QVERIFY(selector.isLanguageAvailable(QStringLiteral("de-CH")));
    QVERIFY(!selector.isLanguageAvailable(QStringLiteral("it")));
    QVERIFY(WzLanguageSelector().isLanguageAvailable(QStringLiteral("it")));
}

void TestLanguageSelector::clonerEntry()
{
    WzLanguageSelector selector;
    selector.addClonerEntry();
    // A second call must leave the single entry in place and not add another row.
    selector.addClonerEntry();
    QCOMPARE(selector.mainCombo()->itemText(0), QStringLiteral("From Cloner"));
    QCOMPARE(itemTexts(selector.mainCombo()).count(QStringLiteral("From Cloner")), 1);
    QVERIFY(selector.isLanguageAvailable(QStringLiteral("$(ctag)")));
    QSignalSpy selected(&selector, &WzLanguageSelector::languageSelected);
    selector.mainCombo()->setCurrentIndex(0);
    // value() returns an empty value when nothing was emitted, so a missing signal fails the
    // comparison instead of reading past the end of the list.
    QCOMPARE(selected.value(0).value(0).toString(), QStringLiteral("$(ctag)"));
    // Without a list of languages every code stays on offer, regions included.
    QVERIFY(selector.isLanguageAvailable(QStringLiteral("de-AT")));
    pickMain(selector, QStringLiteral("de"));
    QVERIFY(itemTexts(selector.subCombo()).contains(countryOf(QStringLiteral("de_AT"))));

    // Beside given languages the cloner's code is one more of them.
    WzLanguageSelector restricted;
    restricted.setAvailableLanguages({QStringLiteral("fr-FR")});
    restricted.addClonerEntry();
    QVERIFY(restricted.isLanguageAvailable(QStringLiteral("$(ctag)")));
    // Here the plain language passes although only its region "fr-FR" was given.
    QVERIFY(restricted.isLanguageAvailable(QStringLiteral("fr")));
    QVERIFY(!restricted.isLanguageAvailable(QStringLiteral("de")));
}

void TestLanguageSelector::displayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("English, not American English") << "en"
                                                   << "English";
    QTest::newRow("native name") << "de"
                                 << "Deutsch";
    // The expected name is taken from Qt itself, so the row holds whatever spelling its locale
    // data uses for Brazilian Portuguese.
    QTest::newRow("native name of a region") << "pt-BR" << QLocale(QStringLiteral("pt_BR")).nativeLanguageName();
    // Qt has no native names for Occitan.
    QTest::newRow("no native name") << "oc"
                                    << "Occitan";
    // The fallback is the English language name, with the English region name after a slash when
    // the code has one.
    QTest::newRow("no native name, with region") << "oc-FR"
                                                 << "Occitan/France";
}

void TestLanguageSelector::displayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(languageDisplayName(code), name);
}

void TestLanguageSelector::codesAndNames()
{
    // The leftover entry shows that the function replaces what the list held and does not append
    // to it.
    QStringList codes{QStringLiteral("stale")};
    QStringList labels;
    languageCodesAndNames(codes, labels);
    QCOMPARE(codes.size(), labels.size());
    QCOMPARE(QSet<QString>(codes.cbegin(), codes.cend()).size(), codes.size());
    QVERIFY(!codes.contains(QStringLiteral("stale")));
    const qsizetype german = codes.indexOf(QStringLiteral("de"));
    QVERIFY(german >= 0);
    QCOMPARE(labels.at(german), QStringLiteral("German (de)"));
    // The regions of a language follow directly after the language itself, so the entry after "de"
    // must be one of its regions.
    QVERIFY(codes.at(german + 1).startsWith(QLatin1String("de-")));
    const qsizetype austria = codes.indexOf(QStringLiteral("de-AT"));
    // A region's name stands between the language and the code, as in "German Austria (de-AT)",
    // where the plain language has just "German (de)".
    QCOMPARE(labels.at(austria), QStringLiteral("German %1 (de-AT)").arg(countryOf(QStringLiteral("de_AT"))));
    QVERIFY(!codes.contains(QStringLiteral("C")));
    QVERIFY(!codes.contains(QStringLiteral("om")));
}

// Creates the QApplication that the widgets need before it runs the slots. The moc output is
// included below because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLanguageSelector)
#include "tst_languageselector.moc"
