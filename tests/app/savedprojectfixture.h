#pragma once

// What the tests of typed and refused values share: a main window on a saved project (a row of
// photographs with a point hotspot and a Web output) in a folder of its own, active, with fresh
// settings and a recording host; and typing into a field as a user does.
#include "app/mainwindow/dlgobjectmainwindow.h"
#include "docks/dockwidgethotspotlist.h"
#include "docks/dockwidgetoutput.h"
#include "docks/dockwidgetproperties.h"
#include "mainwindowfixture.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Scrolls the field into view, where the user sees it and a click reaches it.
inline void scrollIntoView(QWidget *field)
{
    for (QWidget *up = field->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            area->ensureWidgetVisible(field);
    }
}

enum class Typing {
    After, // after what the field holds
    Over,  // over what it holds, deleted first
};

// Clicks into the field and types, as a user does.
inline void typeInto(QLineEdit *field, const QString &text, Typing typing)
{
    // A message answered before may have left the window inactive.
    field->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(field->window()));
    scrollIntoView(field);
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    if (typing == Typing::Over) {
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    } else {
        QTest::keyClick(field, Qt::Key_End);
    }
    QTest::keyClicks(field, text);
}

// A test class whose every test starts on the saved project's window (its init calls
// openFreshSavedProject, its cleanup closeWindow).
class SavedProjectTest : public QObject
{
protected:
    void openFreshSavedProject()
    {
        QSettings().clear();
        m_host = installRecordingHost();
        m_dir = std::make_unique<QTemporaryDir>();
        openSavedProject();
    }

    void closeWindow() { delete m_window.data(); }

    // The project saved as projectFile(), in a window of its own.
    void openSavedProject()
    {
        m_window = new DlgObjectMainWindow;
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
        m_window->loadDroppedImages(
            writeImages(m_dir->filePath(QStringLiteral("images")), m_window->project()->columns()), -1);
        m_window->project()->waitForThumbnailJobs();
        // A hotspot and a Web output: their panels show.
        auto *hotspots = qobject_cast<DockWidgetHotspotList *>(m_window->dock(DlgObjectMainWindow::DockHotspotList));
        QVERIFY(hotspots);
        hotspots->pointButton()->click();
        QCOMPARE(m_window->project()->elements().size(), 1);
        auto *outputs = qobject_cast<DockWidgetOutput *>(m_window->dock(DlgObjectMainWindow::DockOutput));
        QVERIFY(outputs);
        outputs->webAction()->trigger();
        m_host->saveNames = {projectFile()};
        action(*m_window, "Main_SaveProject")->trigger();
        QCOMPARE(m_window->projectFileName(), projectFile());
        QVERIFY(!m_window->isWindowModified());
    }

    DockWidgetProperties *properties() const
    {
        return qobject_cast<DockWidgetProperties *>(m_window->dock(DlgObjectMainWindow::DockProperties));
    }
    QString projectFile() const { return m_dir->filePath(QStringLiteral("object.rtvx")); }

    std::unique_ptr<QTemporaryDir> m_dir;
    RecordingHost *m_host = nullptr;
    QPointer<DlgObjectMainWindow> m_window;
};
