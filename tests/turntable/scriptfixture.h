/*
 * Builds a hidden-until-shown window with two group boxes, hands their grids to a panel site and
 * gives that site to a turntable host, so that a test can run script source as a real driver.
 * Source goes through a file in a temporary folder to the host; the test then looks at the engine,
 * the panels' buttons and the two signal spies. The spies run from construction on and are not
 * cleared here, so their entries add up over several loads.
 */
#pragma once

// A turntable host with the two panel areas of the control dock, loading scripts written by
// the test into a folder of its own.
#include "capture/turntable/widgets/wzscriptpanelsite.h"
#include "capture/turntable/widgets/wzscriptui.h"
#include "capture/turntable/widgets/wzscriptwidget.h"
#include "capture/turntable/wzturntablecontrol.h"

#include <QAbstractButton>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QJSEngine>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

class ScriptFixture
{
public:
    ScriptFixture()
        : setupBox(new QGroupBox(QStringLiteral("Table Setup"), &window))
        , controlBox(new QGroupBox(QStringLiteral("Table Control"), &window))
        , setupGrid(new QGridLayout(setupBox))
        , controlGrid(new QGridLayout(controlBox))
        , host(std::make_unique<WzTurntableControl>())
        , errors(host.get(), &WzTurntableControl::errorLog)
        , messages(host.get(), &WzTurntableControl::messageLog)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(setupBox);
        layout->addWidget(controlBox);
        site.setSetupArea(setupBox, setupGrid);
        site.setControlArea(controlBox, controlGrid);
        host->setPanelProvider(&site);
    }

    ~ScriptFixture()
    {
        // What the script left running (searches, timers) ends here, not in the next test.
        host.reset();
        // Runs while the window and the site still exist, as members are destroyed only after this
        // body.
        QCoreApplication::processEvents();
    }

    // Writes the script under name into the fixture's folder and returns its path.
    QString write(const QString &source, const QString &name = QStringLiteral("test.qs"))
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(source.toUtf8());
        // The file is closed, and so flushed, as it leaves scope here: the source is on disk
        // before load() passes the path on.
        return path;
    }

    bool load(const QString &source, const QString &name = QStringLiteral("test.qs"))
    {
        return host->loadScript(write(source, name));
    }

    // Uses the engine unchecked, so the host must have one. A script exception comes back as an
    // error value; test it with isError().
    QJSValue eval(const QString &code) const { return host->engine()->evaluate(code); }

    WzScriptUI *setupPanel() const { return qobject_cast<WzScriptUI *>(host->setupPanel()); }
    WzScriptUI *controlPanel() const { return qobject_cast<WzScriptUI *>(host->controlPanel()); }

    // The button of either panel showing text.
    QAbstractButton *button(const QString &text) const
    {
        // The setup panel is searched first, so it wins when both show the same text; a missing
        // panel counts as empty.
        for (WzScriptUI *panel : {setupPanel(), controlPanel()}) {
            for (WzScriptWidget *wrapper : panel ? panel->widgets() : QList<WzScriptWidget *>()) {
                auto *b = wrapper ? qobject_cast<QAbstractButton *>(wrapper->widget()) : nullptr;
                if (b && b->text() == text)
                    return b;
            }
        }
        return nullptr;
    }

    // The first argument of each recorded emission, oldest first.
    QStringList texts(const QSignalSpy &spy) const
    {
        QStringList list;
        for (const QList<QVariant> &arguments : spy)
            list.append(arguments.at(0).toString());
        return list;
    }

    QTemporaryDir dir;
    QWidget window;
    // Owned through Qt parents: the window deletes the boxes, and each box its grid.
    QGroupBox *setupBox;
    QGroupBox *controlBox;
    QGridLayout *setupGrid;
    QGridLayout *controlGrid;
    WzScriptPanelSite site;
    std::unique_ptr<WzTurntableControl> host;
    // Must stay declared after host, whose pointer initialises both spies.
    QSignalSpy errors;
    QSignalSpy messages;
};
