#include "app/dialogobjectsettings.h"
#include "capture/turntable/wzturntablescripts.h"
#include "skin/skin.h"
#include "support/modalanswerer.h"
#include "widgets/fields/wzfilelineedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

namespace {

template <typename T>
T *byText(const QWidget &dialog, const QString &text)
{
    const QList<T *> widgets = dialog.findChildren<T *>();
    for (T *widget : widgets) {
        if (widget->text() == text)
            return widget;
    }
    return nullptr;
}

QTableWidget *previewTable(const DialogObjectSettings &dialog)
{
    const QList<QTableWidget *> tables = dialog.findChildren<QTableWidget *>();
    for (QTableWidget *table : tables) {
        if (table->horizontalHeaderItem(1) && table->horizontalHeaderItem(1)->text() == QStringLiteral("Size"))
            return table;
    }
    return nullptr;
}

void pressOk(DialogObjectSettings &dialog)
{
    dialog.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
}

QStringList storedPreviewSizes()
{
    QSettings settings;
    QStringList sizes;
    const int count = settings.beginReadArray("skineditor/skinpreviewsizes");
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        sizes << QStringLiteral("%1 %2x%3")
                     .arg(settings.value("description").toString())
                     .arg(settings.value("width").toInt())
                     .arg(settings.value("height").toInt());
    }
    settings.endArray();
    return sizes;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }

    void showsDefaults();
    void okWithoutChangesStoresOnlyPlainKeys();
    void themeAndLanguageNotices_data();
    void themeAndLanguageNotices();
    void outOfRangeFilterFallsBackToBox();
    void folderKeysOnlyWhenChanged();
    void dependentControls();
    void resetWarningsAtOnce();
    void previewSizes();
    void previewSizeEditing();
    void generalGroupSurvivesRestart();
};

void TestPreferences::showsDefaults()
{
    DialogObjectSettings dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Settings"));
    QComboBox *language = nullptr;
    QComboBox *filter = nullptr;
    for (QComboBox *box : dialog.findChildren<QComboBox *>())
        (box->itemData(0).typeId() == QMetaType::Int ? filter : language) = box;
    QCOMPARE(language->currentText(), QStringLiteral("System Default"));
    QCOMPARE(filter->currentText(), QStringLiteral("Mitchell"));
    QCOMPARE(filter->count(), 16);
    QVERIFY(byText<QRadioButton>(dialog, QStringLiteral("Dark"))->isChecked());
    for (const char *checked : {"Show on startup", "Confirm overwrite", "Open after creation",
                                "Use integrated web server", "Only local host"})
        QVERIFY2(byText<QCheckBox>(dialog, QLatin1String(checked))->isChecked(), checked);
    // Nothing goes to the network by itself until the user turns the update check on.
    for (const char *unchecked : {"Check for updates every 7 days", "Include beta versions",
                                  "Save TIFF files compressed", "Open server on startup", "Enabled"})
        QVERIFY2(!byText<QCheckBox>(dialog, QLatin1String(unchecked))->isChecked(), unchecked);
    QVERIFY(!byText<QCheckBox>(dialog, QStringLiteral("Include beta versions"))->isEnabled());
    const QList<QSpinBox *> ports = dialog.findChildren<QSpinBox *>();
    QCOMPARE(ports.size(), 2);
    QCOMPARE(ports.first()->text(), QStringLiteral("Auto"));
    QVERIFY(byText<QLineEdit>(dialog, QStringLiteral("output")));
    QVERIFY(byText<QLineEdit>(dialog, QStringLiteral("_out")));
    QVERIFY(byText<WzFileLineEdit>(dialog, QDir::toNativeSeparators(skinDir(false).absolutePath())));
}

void TestPreferences::okWithoutChangesStoresOnlyPlainKeys()
{
    ModalAnswerer answerer;
    {
        DialogObjectSettings dialog;
        pressOk(dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QCOMPARE(answerer.texts, QStringList());
    QSettings settings;
    QCOMPARE(settings.value("webserver/localonly").toString(), QStringLiteral("true"));
    QCOMPARE(settings.value("image/filter").toInt(), 12);
    QCOMPARE(settings.value("General/outputsuffix").toString(), QStringLiteral("_out"));
    for (const char *key : {"General/language", "General/darktheme", "General/skin/dir", "General/html/dir4",
                            "General/outputtemplatedir4", "General/turntable/dir", "General/skin/componentsdir"})
        QVERIFY2(!settings.contains(key), key);
    QCOMPARE(storedPreviewSizes().size(), 4);
}

void TestPreferences::themeAndLanguageNotices_data()
{
    QTest::addColumn<QString>("storedLanguage");
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QVariant>("dark");
    QTest::addColumn<QVariant>("system");
    QTest::addColumn<QStringList>("notices");

    const QString languageNotice =
        QStringLiteral("You need to restart the application to enable the selected language.");
    const QString themeNotice = QStringLiteral("You need to restart the application to enable the selected theme.");
    QTest::newRow("system theme") << ""
                                  << "System" << QVariant(false) << QVariant(true) << QStringList{themeNotice};
    QTest::newRow("light theme") << ""
                                 << "Light" << QVariant(false) << QVariant(false) << QStringList{themeNotice};
    // A stored language without its translation shows "System Default", which OK then stores.
    QTest::newRow("language gone, then theme")
        << "xx"
        << "Light" << QVariant(false) << QVariant(false) << QStringList{languageNotice, themeNotice};
    QTest::newRow("nothing changed") << ""
                                     << "Dark" << QVariant() << QVariant() << QStringList();
}

void TestPreferences::themeAndLanguageNotices()
{
    QFETCH(QString, storedLanguage);
    QFETCH(QString, theme);
    QFETCH(QVariant, dark);
    QFETCH(QVariant, system);
    QFETCH(QStringList, notices);

    if (!storedLanguage.isEmpty())
        QSettings().setValue("General/language", storedLanguage);
    ModalAnswerer answerer;
    {
        DialogObjectSettings dialog;
        byText<QRadioButton>(dialog, theme)->setChecked(true);
        pressOk(dialog);
    }
    QCOMPARE(answerer.texts, notices);
    QSettings settings;
    QCOMPARE(settings.contains("General/darktheme"), dark.isValid());
    QCOMPARE(settings.value("General/darktheme").toBool(), dark.toBool());
    QCOMPARE(settings.contains("General/systemtheme"), system.isValid());
    QCOMPARE(settings.value("General/systemtheme").toBool(), system.toBool());
    QCOMPARE(settings.value("General/language", QStringLiteral("unset")).toString(),
             storedLanguage.isEmpty() ? QStringLiteral("unset") : QString());
}

void TestPreferences::outOfRangeFilterFallsBackToBox()
{
    QSettings().setValue("image/filter", 17);
    {
        DialogObjectSettings dialog;
        for (QComboBox *box : dialog.findChildren<QComboBox *>()) {
            if (box->itemData(0).typeId() == QMetaType::Int)
                QCOMPARE(box->currentText(), QStringLiteral("Box"));
        }
        pressOk(dialog);
    }
    QCOMPARE(QSettings().value("image/filter").toInt(), 1);
}

void TestPreferences::folderKeysOnlyWhenChanged()
{
    const QString skins = QDir::toNativeSeparators(skinDir(false).absolutePath());
    const QString turntables = QDir::toNativeSeparators(turntableScriptsDir().absolutePath());
    {
        DialogObjectSettings dialog;
        WzFileLineEdit *skinEdit = byText<WzFileLineEdit>(dialog, skins);
        WzFileLineEdit *turntableEdit = byText<WzFileLineEdit>(dialog, turntables);
        QVERIFY(skinEdit && turntableEdit);
        skinEdit->setText(QStringLiteral("/elsewhere/skins"));
        skinEdit->setText(skins); // edited back: nothing stored
        turntableEdit->setText(turntables.toUpper());
        pressOk(dialog);
    }
    QSettings settings;
    QVERIFY(!settings.contains("General/skin/dir"));
    QCOMPARE(settings.value("General/turntable/dir").toString(), turntables.toUpper());
}

void TestPreferences::dependentControls()
{
    DialogObjectSettings dialog;
    QCheckBox *updates = byText<QCheckBox>(dialog, QStringLiteral("Check for updates every 7 days"));
    QCheckBox *beta = byText<QCheckBox>(dialog, QStringLiteral("Include beta versions"));
    QCheckBox *ssl = byText<QCheckBox>(dialog, QStringLiteral("Enabled"));
    QSpinBox *sslPort = dialog.findChildren<QSpinBox *>().last();
    QVERIFY(!sslPort->isEnabled());
    ssl->setChecked(true);
    QVERIFY(sslPort->isEnabled());

    // Without Shift, checking beta opens no feed editor.
    ModalAnswerer answerer;
    updates->setChecked(true);
    QVERIFY(beta->isEnabled());
    // The editor would open as the box is checked, before setChecked returns.
    beta->setChecked(true);
    QCOMPARE(answerer.dialogs, 0);
    updates->setChecked(false);
    QVERIFY(!beta->isEnabled());
    QVERIFY(beta->isChecked());
    pressOk(dialog);
    QCOMPARE(QSettings().value("versioncheck/enabledbeta").toBool(), true);
    QCOMPARE(QSettings().value("versioncheck/enabled").toBool(), false);
}

void TestPreferences::resetWarningsAtOnce()
{
    QSettings().setValue("ignoremessage/someWarning", true);
    {
        DialogObjectSettings dialog;
        byText<QPushButton>(dialog, QStringLiteral("Reset warnings"))->click();
        dialog.reject();
    }
    QVERIFY(!QSettings().contains("ignoremessage/someWarning"));
}

void TestPreferences::previewSizes()
{
    const QStringList defaults = {
        QStringLiteral("iPhone Portrait (320px) 310x352"), QStringLiteral("iPhone Landscape (480px) 468x202"),
        QStringLiteral("iPad Portrait (768px) 750x920"), QStringLiteral("iPad Landscape (1024px) 1010x660")};
    {
        DialogObjectSettings dialog;
        QTableWidget *table = previewTable(dialog);
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("468x202"));
        QVERIFY(!(table->item(0, 0)->flags() & Qt::ItemIsEditable));
        pressOk(dialog);
    }
    QCOMPARE(storedPreviewSizes(), defaults);

    {
        DialogObjectSettings dialog;
        QTableWidget *table = previewTable(dialog);
        QPushButton *remove = nullptr;
        for (QPushButton *button : dialog.findChildren<QPushButton *>()) {
            if (button->toolTip() == QStringLiteral("Delete Preview Size(s)"))
                remove = button;
        }
        QVERIFY(!remove->isEnabled());
        // Both cells of row 1, in two ranges, and row 3: two entries go.
        table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 0), true);
        QVERIFY(remove->isEnabled());
        table->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
        table->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 1), true);
        {
            ModalAnswerer cancel(QMessageBox::Cancel);
            dialog.deletePreviewSizes();
            QCOMPARE(cancel.texts,
                     QStringList{QStringLiteral("Do you really want to delete the selected preview size(s)?")});
        }
        QCOMPARE(dialog.previewSizes().size(), 4);
        {
            ModalAnswerer ok;
            dialog.deletePreviewSizes();
        }
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(1, 0)->text(), QStringLiteral("iPad Portrait (768px)"));
        pressOk(dialog);
    }
    QCOMPARE(storedPreviewSizes(), QStringList({defaults.at(0), defaults.at(2)}));

    // An empty list is stored as such, and the next opening shows the defaults again.
    {
        DialogObjectSettings dialog;
        previewTable(dialog)->selectAll();
        ModalAnswerer ok;
        dialog.deletePreviewSizes();
        QCOMPARE(previewTable(dialog)->rowCount(), 0);
        pressOk(dialog);
    }
    QCOMPARE(storedPreviewSizes(), QStringList());
    DialogObjectSettings dialog;
    QCOMPARE(previewTable(dialog)->rowCount(), 4);
}

void TestPreferences::previewSizeEditing()
{
    DialogObjectSettings dialog;
    QTableWidget *table = previewTable(dialog);
    // Adding and confirming without typing.
    {
        ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *edit) { edit->accept(); });
        dialog.addPreviewSize();
        QCOMPARE(answerer.dialogs, 1);
    }
    QCOMPARE(table->rowCount(), 5);
    QCOMPARE(table->item(4, 1)->text(), QStringLiteral("1x1"));
    // Editing row 0 through its dialog.
    {
        ModalAnswerer answerer(QMessageBox::Ok, [](QDialog *edit) {
            QCOMPARE(edit->windowTitle(), QStringLiteral("Edit Size"));
            edit->findChild<QLineEdit *>()->setText(QStringLiteral("Watch"));
            const QList<QSpinBox *> boxes = edit->findChildren<QSpinBox *>();
            boxes.at(0)->setValue(200);
            boxes.at(1)->setValue(20000); // clamped to 10000
            edit->accept();
        });
        dialog.editPreviewSize(0, 1);
    }
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Watch"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("200x10000"));
    // Cancel changes nothing.
    {
        ModalAnswerer answerer;
        dialog.editPreviewSize(1, 0);
    }
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("468x202"));
    pressOk(dialog);
    QCOMPARE(storedPreviewSizes().first(), QStringLiteral("Watch 200x10000"));
    QCOMPARE(storedPreviewSizes().last(), QStringLiteral(" 1x1"));
}

// What an earlier run wrote is read back from the file, not from the settings cache of this one.
void TestPreferences::generalGroupSurvivesRestart()
{
    {
        DialogObjectSettings dialog;
        byText<QLineEdit>(dialog, QStringLiteral("_out"))->setText(QStringLiteral("_earlier"));
        pressOk(dialog);
    }
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    file.close();
    QVERIFY(written.contains("_earlier"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(written).replace("_earlier", "_from_disk")); // another size: read again
    file.close();
    settings.sync();

    DialogObjectSettings nextRun;
    QVERIFY(byText<QLineEdit>(nextRun, QStringLiteral("_from_disk")));
}

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
