#pragma once

// What the tests on a real X server share: screenshots, and closing the skin editors a test
// opened.
#include "skineditor/window/dialogskin2.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>

// Saves the screen as <name>-<width>x<height>.png when RTV_SCREENSHOTS names a folder.
inline void saveScreenshot(const QString &name)
{
    const QString folder = qEnvironmentVariable("RTV_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
    // A screen at a larger scale keeps the shots of the same screen at scale 1.
    const qreal scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    const QString scaled = scale > 1 ? QStringLiteral("_scale%1").arg(scale) : QString();
    QVERIFY(screen.save(QDir(folder).filePath(
        QStringLiteral("%1-%2x%3%4.png").arg(name).arg(screen.width()).arg(screen.height()).arg(scaled))));
}

// Whether the screen shows window as it paints itself now: its last paint has reached the X
// server, so that a screenshot holds it. An icon scaled anew may differ in a few edge pixels from
// the one painted on the screen; a window not painted yet differs nearly everywhere.
inline bool screenShows(QWidget *window)
{
    const QImage painted = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = window->mapToGlobal(QPoint(0, 0));
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, origin.x(), origin.y(), window->width(), window->height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (painted.isNull() || shown.size() != painted.size())
        return false;
    constexpr qsizetype differingShare = 100;
    qsizetype differing = 0;
    for (int y = 0; y < painted.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(painted.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        for (int x = 0; x < painted.width(); ++x)
            differing += a[x] != b[x];
    }
    return differing <= qsizetype(painted.width()) * painted.height() / differingShare;
}

// Editors own windows of their own: each goes with its editor.
inline void deleteSkinEditors()
{
    QList<QPointer<DialogSkin2>> editors;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *editor = qobject_cast<DialogSkin2 *>(widget))
            editors << editor;
    }
    for (const QPointer<DialogSkin2> &editor : editors)
        delete editor.data();
}

// A window property of the root window as the window manager keeps it, by xprop: the window
// ids it lists, in its order.
inline QList<WId> rootWindowList(const char *property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QString::fromLatin1(property)});
    if (!xprop.waitForFinished())
        return {};
    // "_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x400007, 0x600007"
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    QList<WId> ids;
    for (const QString &part : text.section(QLatin1Char('#'), 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}
