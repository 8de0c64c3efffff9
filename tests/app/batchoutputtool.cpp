// The helper of the browser test of "rotavista -x":
//   rtv_batch_output project <folder> <page> [<template> [<skin file>]] [--embedded-xml]
//     writes a small object project, fixture.rtvx, into the folder: 6 columns of solid-colour
//     images and one HTML5 output with the built-in control bar skin (or the skin file given),
//     whose page (or package) is <page>, written with the output template <template> when one is
//     given, with the template's "Embedded XML" on when asked;
//   rtv_batch_output skin <skin file> <animation> <document>
//     writes a skin of a Lottie element "spin" showing the animation (a JSON file) and a PDF
//     element "doc" showing the document, as a skin received from someone would hold them;
//   rtv_batch_output serve <output>
//     serves what the program wrote, a folder or a ".wzpkg" package, with the program's web
//     server on 127.0.0.1; it prints "URL <address>" once serving and runs until its standard
//     input closes.
#include "support/exportfixture.h"
#include "support/serveexport.h"

#include "base/zip/zipwriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

bool writeReceivedSkin(const QString &skinFile, const QString &animation, const QString &document)
{
    QFile json(animation);
    if (!json.open(QIODevice::ReadOnly))
        return false;
    ZipWriter archive;
    archive.addFile(json.readAll(), QStringLiteral("spin.json"));
    archive.addFile("<skin><version>5</version><width>640</width><height>480</height><elements>"
                    "<element><type>lottie</type><id>spin</id><width>64</width><height>64</height>"
                    "<lottiefile>spin.json</lottiefile></element>"
                    "<element><type>pdf</type><id>doc</id><y>100</y><width>320</width><height>240</height>"
                    "<pdffile>"
                        + document.toHtmlEscaped().toUtf8()
                        + "</pdffile></element>"
                          "</elements></skin>",
                    QStringLiteral("skin.xml"));
    return archive.save(skinFile) == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool embeddedXml = args.removeAll(QStringLiteral("--embedded-xml")) > 0;
    if (args.size() >= 3 && args.at(0) == QLatin1String("project")) {
        QStringList warnings;
        setUpProjectTables(&warnings);
        QString templateElement =
            args.size() > 3 ? QStringLiteral("<template>%1</template>").arg(args.at(3)) : QString();
        if (embeddedXml)
            templateElement += QStringLiteral("<values><value id=\"jsxml\">true</value></values>");
        const QString skin = args.size() > 4 ? args.at(4).toHtmlEscaped() : QStringLiteral("rotavista_controlbar");
        ExportFixture::make(args.at(1), 6, 1, QSize(640, 480),
                            QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                                           "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                                           "<skinfile>%3</skinfile>"
                                           "<html><filename>%1</filename>%2</html></htmlcss>")
                                .arg(args.at(2), templateElement, skin));
        return 0;
    }
    if (args.size() == 4 && args.at(0) == QLatin1String("skin"))
        return writeReceivedSkin(args.at(1), args.at(2), args.at(3)) ? 0 : 1;
    if (args.size() == 2 && args.at(0) == QLatin1String("serve"))
        return serveExportUntilInputCloses(app, args.at(1), args.at(1).endsWith(QLatin1String(".wzpkg")));
    QTextStream(stderr)
        << "usage: rtv_batch_output project <folder> <page> [<template> [<skin file>]] [--embedded-xml] | skin "
           "<skin file> <animation> <document> | serve <output>\n";
    return 2;
}
