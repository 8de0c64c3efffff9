// The helper of the browser test of "rotavista -x":
//   rtv_batch_output project <folder> <page> [<template>] [--embedded-xml]
//     writes a small object project, fixture.rtvx, into the folder: 6 columns of solid-colour
//     images and one HTML5 output with the built-in control bar skin, whose page (or package) is
//     <page>, written with the output template <template> when one is given, with the template's
//     "Embedded XML" on when asked;
//   rtv_batch_output serve <output>
//     serves what the program wrote, a folder or a ".wzpkg" package, with the program's web
//     server on 127.0.0.1; it prints "URL <address>" once serving and runs until its standard
//     input closes.
#include "support/exportfixture.h"
#include "support/serveexport.h"

#include <QCoreApplication>
#include <QTextStream>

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
        ExportFixture::make(args.at(1), 6, 1, QSize(640, 480),
                            QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                                           "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                                           "<skinfile>rotavista_controlbar</skinfile>"
                                           "<html><filename>%1</filename>%2</html></htmlcss>")
                                .arg(args.at(2), templateElement));
        return 0;
    }
    if (args.size() == 2 && args.at(0) == QLatin1String("serve"))
        return serveExportUntilInputCloses(app, args.at(1), args.at(1).endsWith(QLatin1String(".wzpkg")));
    QTextStream(stderr)
        << "usage: rtv_batch_output project <folder> <page> [<template>] [--embedded-xml] | serve <output>\n";
    return 2;
}
