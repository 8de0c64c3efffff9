// Text typed into a field of the main window's panels is part of the project before the focus
// leaves the field, as a user expects: the title shows it unsaved, Ctrl+S saves it, Ctrl+Q asks
// about it, and Generate writes it.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "mainwindowfixture.h"
#include "panels/hotspotpropertieswidget.h"
#include "panels/userdatapropertieswidget.h"
#include "panels/wzcommonhspropswidget.h"
#include "project/wzobjectprojectcontroller.h"
#include "support/capturefiles.h"
#include "support/modalanswerer.h"
#include "widgets/controls/wzcollapseheader.h"
#include "widgets/fields/wzvideoidedit.h"
#include "widgets/text/wzmarkdownhtmllineedit.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSpinBox>

#include <functional>

namespace {

// Clicks into the field and types after what it holds, or over it, as a user does.
void typeInto(QLineEdit *field, const QString &text, bool replace = false)
{
    // A message answered before may have left the window inactive.
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    if (replace)
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    else
        QTest::keyClick(field, Qt::Key_End);
    QTest::keyClicks(field, text);
}

} // namespace

class TestTypedFields : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void typedTextIsSavedWithCtrlS_data();
    void typedTextIsSavedWithCtrlS();
    void typedTextIsAskedAboutOnCtrlQ_data();
    void typedTextIsAskedAboutOnCtrlQ();
    void everyTextFieldIsSaved();

private:
    // A saved project of a row of photographs with a point hotspot and a Web output, in an
    // active window.
    void openSavedProject();
    void save();
    QLineEdit *field(const QByteArray &name);
    DockWidgetProperties *properties() const
    {
        return qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    }
    QString projectFile() const { return m_dir->filePath(QStringLiteral("object.rtvx")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingHost *m_host = nullptr;
    QPointer<DlgObjectMainWindow> m_window;
};

void TestTypedFields::init()
{
    QSettings().clear();
    m_host = installRecordingHost();
    m_dir = std::make_unique<QTemporaryDir>();
    openSavedProject();
}

void TestTypedFields::cleanup()
{
    delete m_window.data();
}

void TestTypedFields::openSavedProject()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    m_window->loadDroppedImages(writeImages(m_dir->filePath(QStringLiteral("images")), m_window->project()->columns()),
                                -1);
    m_window->project()->waitForThumbnailJobs();
    auto *hotspots = qobject_cast<DockWidgetHotspotList *>(m_window->dock(DlgObjectMainWindow::DockHotspotList));
    QVERIFY(hotspots);
    hotspots->pointButton()->click();
    QCOMPARE(m_window->project()->elements().size(), 1);
    auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
    QVERIFY(outputs);
    outputs->webAction()->trigger();
    m_host->saveNames = {projectFile()};
    save();
    QVERIFY(!m_window->isWindowModified());
}

void TestTypedFields::save()
{
    action(*m_window, "Main_SaveProject")->trigger();
    QCOMPARE(m_window->projectFileName(), projectFile());
}

// The hotspot's title and the project's author, in their panels.
QLineEdit *TestTypedFields::field(const QByteArray &name)
{
    if (name == "hotspot title") {
        properties()->setActivePanel(PanelHotspot);
        auto *panel = qobject_cast<HotspotPropertiesWidget *>(properties()->panel(PanelHotspot));
        return panel ? panel->commonFields()->titleEdit->lineEdit() : nullptr;
    }
    properties()->setActivePanel(PanelUserData);
    auto *panel = qobject_cast<UserdataPropertiesWidget *>(properties()->panel(PanelUserData));
    return panel ? panel->authorEdit : nullptr;
}

void TestTypedFields::typedTextIsSavedWithCtrlS_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("hotspot title") << QByteArray("hotspot title");
    QTest::newRow("author") << QByteArray("author");
}

// Type into a field, then Ctrl+S: the title showed the change unsaved, and the file holds it.
void TestTypedFields::typedTextIsSavedWithCtrlS()
{
    QFETCH(QByteArray, name);
    QLineEdit *edit = field(name);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    typeInto(edit, QStringLiteral(" EDITED"));
    QVERIFY(m_window->isWindowModified());

    QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(fileBytes(projectFile()).contains(" EDITED"), name.constData());
    QVERIFY(!m_window->isWindowModified());
    QVERIFY(edit->hasFocus());
}

void TestTypedFields::typedTextIsAskedAboutOnCtrlQ_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::newRow("hotspot title, Cancel") << QByteArray("hotspot title") << QMessageBox::Cancel;
    QTest::newRow("hotspot title, Save") << QByteArray("hotspot title") << QMessageBox::Save;
    QTest::newRow("author, Cancel") << QByteArray("author") << QMessageBox::Cancel;
    QTest::newRow("author, Save") << QByteArray("author") << QMessageBox::Save;
}

// Type into a field, then Ctrl+Q: the window asks; Cancel keeps it with the text, Save writes it.
void TestTypedFields::typedTextIsAskedAboutOnCtrlQ()
{
    QFETCH(QByteArray, name);
    QFETCH(QMessageBox::StandardButton, answer);
    QLineEdit *edit = field(name);
    QVERIFY(edit);
    QTRY_VERIFY(edit->isVisible());
    typeInto(edit, QStringLiteral(" EDITED"));
    {
        ModalAnswerer answerer(answer);
        QTest::keyClick(edit, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Save changes?")});
    }
    if (answer == QMessageBox::Cancel) {
        QVERIFY(m_window && m_window->isVisible());
        QVERIFY(m_window->isWindowModified());
        QCOMPARE(edit->text().right(7), QStringLiteral(" EDITED"));
        QVERIFY(!fileBytes(projectFile()).contains(" EDITED"));
    } else {
        QTRY_VERIFY(!m_window);
        QVERIFY(fileBytes(projectFile()).contains(" EDITED"));
    }
}

// Every text field of every panel of the properties dock and of the output dock, one after
// another, also those that show only for a choice of a list or a checked box: typed into, then
// Ctrl+S; the saved project (or, for the capture settings, the settings) holds what was typed.
void TestTypedFields::everyTextFieldIsSaved()
{
    // Questions that a choice brings (a template's form, say) are answered as they come.
    ModalAnswerer answerer;
    QList<QPointer<QWidget>> typed;
    QList<QPointer<QComboBox>> chosen;
    QList<QPointer<QCheckBox>> checked;
    QStringList missing;
    int counter = 0;
    const auto shown = [](const QWidget *widget) { return widget->isVisible() && widget->isEnabled(); };
    const auto saved = [this] { return fileBytes(projectFile()) + fileBytes(QSettings().fileName()); };
    const auto typeAndSave = [&](QWidget *panel, QLineEdit *line, const QString &text) {
        typeInto(line, text, true);
        // New project dimensions wait for the panel's "Update", which tells so beside them.
        for (QPushButton *button : panel->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Update") && shown(button))
                button->click();
        }
        QTest::keyClick(line, Qt::Key_S, Qt::ControlModifier);
    };
    const auto name = [](const QString &where, const QWidget *field, const QString &text) {
        return QStringLiteral("%1 %2 %3 \"%4\"")
            .arg(where, QLatin1String(field->metaObject()->className()), field->objectName(), text);
    };
    const auto typeEachField = [&](QWidget *panel, const QString &where) {
        for (WzCollapseHeader *header : panel->findChildren<WzCollapseHeader *>())
            header->setOpen(true, true);
        QCoreApplication::processEvents();
        // Number fields: one step from what they show; the file changes.
        for (QAbstractSpinBox *spin : panel->findChildren<QAbstractSpinBox *>()) {
            if (!shown(spin) || spin->isReadOnly() || typed.contains(spin))
                continue;
            typed << spin;
            QString number;
            if (auto *whole = qobject_cast<QSpinBox *>(spin)) {
                const int step = whole->value() < whole->maximum() ? whole->singleStep() : -whole->singleStep();
                number = QString::number(whole->value() + step);
            } else if (auto *real = qobject_cast<QDoubleSpinBox *>(spin)) {
                const double step = real->value() < real->maximum() ? real->singleStep() : -real->singleStep();
                number = QLocale().toString(real->value() + step, 'f', real->decimals());
            } else {
                continue;
            }
            const QByteArray before = saved();
            typeAndSave(panel, spin->findChild<QLineEdit *>(), number);
            if (saved() == before || m_window->isWindowModified())
                missing << name(where, spin, number);
        }
        // Text fields: a text of their own, which the file holds.
        for (QLineEdit *edit : panel->findChildren<QLineEdit *>()) {
            if (!shown(edit) || edit->isReadOnly() || typed.contains(edit)
                || qobject_cast<QAbstractSpinBox *>(edit->parentWidget()))
                continue;
            typed << edit;
            QString marker = QStringLiteral("typed%1x").arg(++counter);
            if (const auto *numbers = qobject_cast<const QIntValidator *>(edit->validator()))
                marker = QString::number(numbers->bottom() + 7 + counter % 5);
            else if (edit->validator())
                marker = QStringLiteral("0.%1").arg(counter % 8 + 11); // no trailing zero to drop
            const bool video = qobject_cast<WzVideoIdEdit *>(edit->parentWidget());
            typeAndSave(panel, edit, video ? QStringLiteral("https://www.youtube.com/watch?v=") + marker : marker);
            if (!saved().contains(marker.toUtf8()) || m_window->isWindowModified())
                missing << name(where, edit->parentWidget(), marker);
        }
    };
    // The panel as it is, then with each choice of its lists and each box checked, and so on
    // for the lists and boxes a choice shows: each new field is typed into once.
    std::function<void(QWidget *, const QString &)> walk = [&](QWidget *panel, const QString &where) {
        typeEachField(panel, where);
        for (QComboBox *list : panel->findChildren<QComboBox *>()) {
            // A list of modes, not of values (a language list shows no other fields).
            if (!shown(list) || list->isEditable() || list->count() > 12 || chosen.contains(list))
                continue;
            chosen << list;
            const QPointer<QComboBox> choice = list;
            for (int i = 0; choice && i < choice->count(); ++i) {
                choice->setCurrentIndex(i);
                walk(panel, where);
            }
        }
        for (QCheckBox *box : panel->findChildren<QCheckBox *>()) {
            if (!shown(box) || box->isChecked() || checked.contains(box))
                continue;
            checked << box;
            box->click();
            walk(panel, where);
        }
    };
    for (const PropertiesPanel panel :
         {PanelProject, PanelHotspot, PanelUserData, PanelViewingParameters, PanelOutput, PanelCrop, PanelLevels,
          PanelSharpen, PanelMasks, PanelTransformation, PanelCapture}) {
        properties()->setActivePanel(panel);
        QWidget *shownPanel = properties()->panel(panel);
        QVERIFY(shownPanel);
        QTRY_VERIFY(shownPanel->isVisible());
        walk(shownPanel, QString::number(int(panel)));
    }
    walk(m_window->dock(DlgObjectMainWindow::DockOutput), QStringLiteral("output dock"));
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

RTV_MAINWINDOW_TEST_MAIN(TestTypedFields)
#include "tst_typedfields.moc"
