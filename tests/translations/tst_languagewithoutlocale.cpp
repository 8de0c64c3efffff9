// A user whose system names no language (the "C" or POSIX locale, as on many a fresh machine): a
// new project's language and the selector that shows it stand for English, never for "C".
#include "config/rtvconfigobject.h"
#include "translations/widgets/wzlanguageselector.h"

#include <QApplication>
#include <QComboBox>
#include <QDomDocument>
#include <QLabel>
#include <QtTest>

class TestLanguageWithoutLocale : public QObject
{
    Q_OBJECT

private slots:
    void systemLocaleIsC();
    void selectorShowsEnglish();
    void newProjectIsInEnglish();
};

void TestLanguageWithoutLocale::systemLocaleIsC()
{
    QCOMPARE(QLocale::system().language(), QLocale::C);
}

void TestLanguageWithoutLocale::selectorShowsEnglish()
{
    WzLanguageSelector selector;
    selector.show();
    QVERIFY(QTest::qWaitForWindowExposed(&selector));
    QCOMPARE(selector.languageCode(), QStringLiteral("en"));
    QCOMPARE(selector.mainCombo()->currentText(), QLocale::languageToString(QLocale::English));
    const auto boxes = selector.findChildren<QComboBox *>();
    for (const QComboBox *box : boxes) {
        if (box->isVisible())
            QVERIFY2(!box->currentText().isEmpty(), qPrintable(box->objectName()));
    }
    const auto labels = selector.findChildren<QLabel *>();
    for (const QLabel *label : labels)
        QVERIFY(label->text() != QStringLiteral("C"));
}

void TestLanguageWithoutLocale::newProjectIsInEnglish()
{
    QDomDocument document;
    QVERIFY(document.setContent(QStringLiteral("<object/>")));
    RtvConfigObjectProjectSettings settings(document.documentElement());
    QCOMPARE(settings.language(), QStringLiteral("en"));
}

int main(int argc, char **argv)
{
    // Before Qt reads the system's locale.
    qputenv("LC_ALL", "C");
    qputenv("LANG", "C");
    QApplication app(argc, argv);
    TestLanguageWithoutLocale test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_languagewithoutlocale.moc"
