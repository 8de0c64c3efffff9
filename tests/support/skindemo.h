#pragma once

// Shared by the small programs that write a generated skin into a folder for the browser tests.

#include "config/vocabulary/skinvocabulary.h"
#include "skin/elements/skinelementresizable.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QRect>

#include <cstdio>
#include <type_traits>

// A new element of the given kind, placed in the box, under parent (or the root).
template <typename Kind>
QSharedPointer<Kind> add(const SkinSPtr &skin, const QString &id, QRect box, const SkinElementSPtr &parent = {})
{
    auto e = QSharedPointer<Kind>::create(skin);
    e->setSharedThis(e);
    (parent ? parent : skin->root())->appendChild(e);
    e->setId(id);
    e->setX(box.x());
    e->setY(box.y());
    if constexpr (std::is_base_of_v<SkinElementResizable, Kind>) {
        e->setWidth(box.width(), true);
        e->setHeight(box.height(), true);
    }
    return e;
}

// The output folder named on the command line, created; empty (after a usage line) without one.
inline QString demoOutputFolder(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return {};
    }
    fillSkinVocabulary();
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    return folder;
}

// Generates the skin's script and asset files into folder; the program's exit code.
inline int writeDemoSkin(const SkinSPtr &skin, const QString &folder)
{
    JavaScriptSkin generator(skin, QStringLiteral("images"), false);
    generator.collectTemplates();
    generator.outputDirectory = folder;
    const QStringList lines = generator.generate();
    generator.prepareElements({});
    if (!generator.writeFiles(nullptr)) {
        std::fprintf(stderr, "%s\n", qPrintable(generator.writeErrors().join(QLatin1Char('\n'))));
        return 1;
    }
    QFile out(folder + QStringLiteral("/skin.js"));
    if (!out.open(QIODevice::WriteOnly) || out.write(lines.join(QLatin1Char('\n')).toUtf8()) < 0)
        return 1;
    return 0;
}

// The frame of a demo program: the application, the folder named on the command line and a
// new skin, which build(skin, folder) fills; then the skin is written. The exit code.
template <typename Build>
int runSkinDemo(int argc, char **argv, Build build)
{
    QGuiApplication app(argc, argv);
    const QString folder = demoOutputFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    const SkinSPtr skin = Skin::create();
    build(skin, folder);
    return writeDemoSkin(skin, folder);
}
