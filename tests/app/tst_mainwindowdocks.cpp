#include "app/mainwindow/dlgobjectmainwindow.h"
#include "mainwindowfixture.h"
#include "modalanswerer.h"

#include <QInputDialog>
#include <QMenu>
#include <QPointer>
#include <QScreen>

namespace {

// The arrangement entries of the menu with their shortcuts, up to the separator.
QStringList arrangementEntries(const DlgObjectMainWindow &window)
{
    QStringList entries;
    for (const QAction *entry : window.arrangementsMenu()->actions()) {
        if (entry->isSeparator())
            break;
        entries << entry->text() + QLatin1Char(' ') + entry->shortcut().toString();
    }
    return entries;
}

// Answers the next text or item input dialog with text.
std::function<void(QDialog *)> answerInput(const QString &text)
{
    return [text](QDialog *dialog) {
        auto *input = qobject_cast<QInputDialog *>(dialog);
        QVERIFY(input);
        input->setTextValue(text);
        input->accept();
    };
}

void storeArrangement(const QString &name)
{
    QSettings().setValue(QStringLiteral("mainwindow/savedWindowStates/") + name, QByteArray("x"));
}

} // namespace

class TestMainWindowDocks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void firstShowAppliesTheStandardArrangement();
    void layoutSurvivesTheNextWindow();
    void panelActionFollowsItsDock();
    void savingArrangements();
    void arrangementShortcuts();
    void hideAndShowPanels();

private:
    QPointer<DlgObjectMainWindow> m_window;
};

void TestMainWindowDocks::init()
{
    QSettings().clear();
    installRecordingHost();
}

void TestMainWindowDocks::cleanup()
{
    delete m_window.data();
}

void TestMainWindowDocks::firstShowAppliesTheStandardArrangement()
{
    m_window = new DlgObjectMainWindow;
    m_window->openHistory();
    m_window->show();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(m_window->size(), QSize(available.width() - 100, available.height() - 100));
    QCOMPARE(m_window->pos(), QPoint(50, 5));
    WzDockWidget *properties = m_window->dock(DlgObjectMainWindow::DockProperties);
    QCOMPARE(m_window->dockWidgetArea(properties), Qt::LeftDockWidgetArea);
    QVERIFY(properties->isVisible());
    QVERIFY(!properties->isFloating());
    QVERIFY(!m_window->dock(DlgObjectMainWindow::DockHistory)->isVisible());
    // The properties dock shares its tabs with the overview: raising it again takes a turn of
    // the event loop.
    QTRY_VERIFY(action(*m_window, "Main_Properties")->isChecked());
    QVERIFY(!action(*m_window, "Main_History")->isChecked());
}

void TestMainWindowDocks::layoutSurvivesTheNextWindow()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    m_window->addDockWidget(Qt::RightDockWidgetArea, history);
    m_window->move(120, 80);
    m_window->resize(1200, 700);
    QCoreApplication::processEvents();
    QVERIFY(m_window->close());

    QSettings settings;
    QCOMPARE(settings.value("dockwidgets/history/isvisible").toBool(), true);
    QCOMPARE(settings.value("dockwidgets/history/dockarea").toString(), QStringLiteral("right"));
    QCOMPARE(settings.value("dockwidgets/properties/dockarea").toString(), QStringLiteral("left"));
    // Docks never opened keep what they had.
    QVERIFY(!settings.contains("dockwidgets/capture/isvisible"));
    QCOMPARE(settings.value("dockwidgets/viewersettings/isvisible").toBool(), true);

    m_window = new DlgObjectMainWindow;
    history = m_window->dock(DlgObjectMainWindow::DockHistory);
    QVERIFY(history);
    m_window->show();
    QCOMPARE(m_window->size(), QSize(1200, 700));
    QCOMPARE(m_window->pos(), QPoint(120, 80));
    QCOMPARE(m_window->dockWidgetArea(history), Qt::RightDockWidgetArea);
    QVERIFY(history->isVisible());

    // A position off every screen is ignored; the size still applies.
    delete m_window.data();
    settings.setValue("mainwindow/posv4", QPoint(-5000, -5000));
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QVERIFY(m_window->pos() != QPoint(-5000, -5000));
    QCOMPARE(m_window->size(), QSize(1200, 700));
}

void TestMainWindowDocks::panelActionFollowsItsDock()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    QAction *historyAction = action(*m_window, "Main_History");
    historyAction->trigger();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    QVERIFY(history && history->isVisible());
    QVERIFY(historyAction->isChecked());

    history->close();
    QVERIFY(!historyAction->isChecked());
    historyAction->trigger();
    QCOMPARE(m_window->dock(DlgObjectMainWindow::DockHistory), history);
    QVERIFY(history->isVisible());
    historyAction->trigger();
    QVERIFY(!history->isVisible());
}

void TestMainWindowDocks::savingArrangements()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    const QString standard = action(*m_window, "Main_WindowStateStandard")->shortcut().toString();

    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("My Setup #2!")));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    QCOMPARE(arrangementEntries(*m_window), QStringList({"Standard " + standard, "My Setup 2 Alt+2"}));
    QSettings settings;
    QVERIFY(!settings.value("mainwindow/savedWindowStates/My Setup 2").toByteArray().isEmpty());
    QCOMPARE(settings.value("mainwindow/savedWidgetsOpen/My Setup 2").toMap().value("history").toBool(), true);
    QCOMPARE(settings.value("mainwindow/savedWidgetsOpen/My Setup 2").toMap().value("capture").toBool(), false);

    // Saving again overwrites without a second entry; "Standard" is refused.
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("My Setup 2")));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QStringLiteral("Standard")));
        action(*m_window, "Main_WindowStateSave")->trigger();
        QCOMPARE(answerer.texts, QStringList("You cannot overwrite the 'Standard' window arrangement!"));
    }
    QCOMPARE(arrangementEntries(*m_window).size(), 2);

    // Choosing it brings back the docks as they were saved.
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    history->close();
    m_window->arrangementActions().first()->trigger();
    QVERIFY(history->isVisible());
    action(*m_window, "Main_WindowStateStandard")->trigger();
    QVERIFY(!history->isVisible());
}

void TestMainWindowDocks::arrangementShortcuts()
{
    for (const char *name : {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "__wzsw_tmp"})
        storeArrangement(QLatin1String(name));
    m_window = new DlgObjectMainWindow;
    QStringList entries = arrangementEntries(*m_window);
    QCOMPARE(entries.size(), 8);
    QCOMPARE(entries.at(1), QStringLiteral("a1 Alt+2"));
    QCOMPARE(entries.at(7), QStringLiteral("a7 Alt+8"));

    for (const char *name : {"b8", "b9"}) {
        ModalAnswerer answerer(QMessageBox::Ok, answerInput(QLatin1String(name)));
        action(*m_window, "Main_WindowStateSave")->trigger();
    }
    entries = arrangementEntries(*m_window);
    QCOMPARE(entries.mid(8), QStringList({"b8 Alt+9", "b9 "}));

    // Deleting one renumbers from the top; the temporary one is never offered.
    QStringList offered;
    {
        ModalAnswerer answerer(QMessageBox::Ok, [&offered](QDialog *dialog) {
            auto *input = qobject_cast<QInputDialog *>(dialog);
            offered = input->comboBoxItems();
            input->setTextValue(QStringLiteral("a1"));
            input->accept();
        });
        action(*m_window, "Main_WindowStateDelete")->trigger();
    }
    QVERIFY(!offered.contains("__wzsw_tmp"));
    QCOMPARE(offered.size(), 9);
    QVERIFY(!QSettings().contains("mainwindow/savedWindowStates/a1"));
    entries = arrangementEntries(*m_window);
    QCOMPARE(entries.size(), 9);
    QCOMPARE(entries.at(0), QStringLiteral("Standard Alt+1"));
    QCOMPARE(entries.at(1), QStringLiteral("a2 Alt+2"));
    QCOMPARE(entries.at(8), QStringLiteral("b9 Alt+9"));
}

void TestMainWindowDocks::hideAndShowPanels()
{
    m_window = new DlgObjectMainWindow;
    m_window->show();
    m_window->openHistory();
    WzDockWidget *history = m_window->dock(DlgObjectMainWindow::DockHistory);
    WzDockWidget *properties = m_window->dock(DlgObjectMainWindow::DockProperties);
    m_window->addDockWidget(Qt::RightDockWidgetArea, history);
    QAction *toggle = action(*m_window, "Main_HidePanels");

    toggle->trigger();
    QVERIFY(!history->isVisible());
    QVERIFY(!properties->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("Show Panels"));
    QVERIFY(m_window->panelsHidden());

    toggle->trigger();
    QVERIFY(history->isVisible());
    QVERIFY(properties->isVisible());
    QCOMPARE(m_window->dockWidgetArea(history), Qt::RightDockWidgetArea);
    QCOMPARE(toggle->text(), QStringLiteral("Hide Panels"));

    // A panel brought back by hand ends the hidden state, and the action says so.
    toggle->trigger();
    action(*m_window, "Main_History")->trigger();
    QVERIFY(!m_window->panelsHidden());
    QCOMPARE(toggle->text(), QStringLiteral("Hide Panels"));

    // Only the temporary arrangement is stored: nothing to delete, no dialog.
    ModalAnswerer answerer;
    action(*m_window, "Main_WindowStateDelete")->trigger();
    QCOMPARE(answerer.dialogs, 0);
    QVERIFY(QSettings().contains("mainwindow/savedWindowStates/__wzsw_tmp"));
}

RTV_MAINWINDOW_TEST_MAIN(TestMainWindowDocks)

#include "tst_mainwindowdocks.moc"
