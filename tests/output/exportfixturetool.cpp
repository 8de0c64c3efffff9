// Writes a small object project into the folder given as the first argument and exports its
// HTML5 output into "out" there, for the browser test that plays the output.
#include "output/wzobjectexport.h"
#include "support/exportfixture.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        QTextStream(stderr) << "usage: rtv_export_fixture <folder>\n";
        return 2;
    }
    QStringList warnings;
    setUpProjectTables(&warnings);
    const ExportFixture::Project fixture = ExportFixture::make(
        QString::fromLocal8Bit(argv[1]), 4, 1, QSize(1021, 500),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>800</windowwidth></htmlcss>"),
        QStringLiteral("<control><startcolumn>2</startcolumn></control>"));
    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    for (const QString &error : job.errors())
        QTextStream(stderr) << error << '\n';
    return result;
}
