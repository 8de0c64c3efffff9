// The end-to-end export for the browser test: writes a small object project into the folder
// given as the first argument (6 columns of solid-colour images, a point hotspot, one HTML5
// output with the built-in control bar skin from the user's skins folder), exports it into
// "out" there, or as "out.wzpkg" with --package, then serves the result with the program's
// web server on 127.0.0.1. It prints "URL <address>" once serving and runs until its
// standard input closes.
#include "config/vocabulary/skinvocabulary.h"
#include "output/wzobjectexport.h"
#include "skin/skin.h"
#include "support/exportfixture.h"
#include "support/serveexport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: rtv_html5_export <folder> [--package]\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool package = argc > 2 && QByteArray(argv[2]) == "--package";
    QStringList warnings;
    setUpProjectTables(&warnings);
    fillSkinVocabulary();

    // The skin is installed where the application puts its built-in skins; the output names
    // it without folder or suffix.
    const QString skin = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QDir().mkpath(skinDir(false).absolutePath());
    QFile::remove(skin);
    if (!QFile::copy(QStringLiteral(RTV_BUILTIN_SKIN), skin)) {
        QTextStream(stderr) << "cannot install the built-in skin\n";
        return 2;
    }

    const ExportFixture::Project fixture = ExportFixture::make(
        folder, 6, 1, QSize(640, 480),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<imageformat>1</imageformat><masssimulation>0</masssimulation>"
                       "<skinfile>rotavista_controlbar</skinfile>"
                       "<html><filename>out/index.html</filename></html></htmlcss>"),
        QStringLiteral("<hotspots><hotspot><id>Handle</id><title>The handle</title><linktype>url</linktype>"
                       "<url>https://example.org/handle</url><type>point</type>"
                       "<pointitem><column>0</column><row>0</row><state>0</state><xpos>480</xpos><ypos>120</ypos>"
                       "</pointitem></hotspot></hotspots>"));
    WzObjectExport job(fixture.project, fixture.output());
    if (package)
        job.packageFileName = fixture.path(QStringLiteral("out.wzpkg"));
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    for (const QString &error : job.errors())
        QTextStream(stderr) << error << '\n';
    if (result != 0)
        return 1;

    return serveExportUntilInputCloses(app, fixture.path(package ? QStringLiteral("out.wzpkg") : QStringLiteral("out")),
                                       package);
}
