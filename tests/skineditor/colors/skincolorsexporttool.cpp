// The export of a skin with exposed colours, for the browser test: writes a skin with a
// black rectangle and a black SVG picture, each exposed under a title, and a small object
// project whose HTML5 output gives the titles red and green, into the folder given as the
// first argument; exports the output into "out" there and serves it with the program's web
// server on 127.0.0.1. It prints "URL <address>" once serving and runs until its standard
// input closes.
#include "output/wzobjectexport.h"
#include "skin/elements/skinelementrectangle.h"
#include "skin/elements/skinelementsvg.h"
#include "support/exportfixture.h"
#include "support/serveexport.h"
#include "support/skindemo.h"

#include <QTextStream>

namespace {

QSharedPointer<SkinExternalizedColor> exposedBlack(const QString &title, int kind, const QString &id)
{
    auto color = QSharedPointer<SkinExternalizedColor>::create();
    color->title = title;
    auto sub = QSharedPointer<SkinExternalizedSubColor>::create();
    sub->color = Qt::black;
    sub->category = kind;
    sub->skinElements = {id};
    color->subColors.append(sub);
    return color;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString folder = demoOutputFolder(argc, argv);
    if (folder.isEmpty())
        return 2;
    QStringList warnings;
    setUpProjectTables(&warnings);

    const SkinSPtr skin = Skin::create();
    auto swatch = add<SkinElementRectangle>(skin, QStringLiteral("swatch"), QRect(0, 0, 100, 100));
    swatch->backgroundColor = Qt::black;
    swatch->setBorderWidth(0);
    auto icon = add<SkinElementSvg>(skin, QStringLiteral("icon"), QRect(200, 0, 100, 100));
    icon->normalData = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"100\">"
                       "<rect width=\"100\" height=\"100\"/></svg>";
    skin->externalizedColors = {exposedBlack(QStringLiteral("Main"), 1, QStringLiteral("swatch")),
                                exposedBlack(QStringLiteral("Icon"), 30, QStringLiteral("icon"))};
    const QString skinFile = QDir(folder).absoluteFilePath(QStringLiteral("exposed.wzsk"));
    if (skin->save(skinFile, false) != 0) {
        QTextStream(stderr) << "cannot save the skin\n";
        return 2;
    }

    const ExportFixture::Project fixture = ExportFixture::make(
        folder, 2, 1, QSize(640, 480),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<skinfile>%1</skinfile><skincolorsconfiguration>"
                       "<value id=\"Main\">%2</value><value id=\"Icon\">%3</value></skincolorsconfiguration>"
                       "<html><filename>out/index.html</filename></html></htmlcss>")
            .arg(skinFile)
            .arg(QColor(Qt::red).rgba())
            .arg(QColor(Qt::green).rgba()));
    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    for (const QString &error : job.errors())
        QTextStream(stderr) << error << '\n';
    if (result != 0)
        return 1;
    return serveExportUntilInputCloses(app, fixture.path(QStringLiteral("out")), false);
}
