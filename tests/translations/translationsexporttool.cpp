// The translations end to end, for the browser test. "templates <folder>" writes a small object
// project into the folder (its user data title shown by a skin text through a placeholder, one
// output with a skin of two texts, installed in the user's skins folder) and writes the project's
// and the skin's translation templates, printing "PROJECT <path>" and "SKIN <path>". "serve
// <folder>" exports that project into "out" and serves it with the program's web server on
// 127.0.0.1, printing "URL <address>", until its standard input closes.
#include "output/exportfixture.h"
#include "output/wzobjectexport.h"
#include "skin/elements/skinelementtext.h"
#include "support/skindemo.h"
#include "translations/wztranslationsgenerator.h"
#include "support/serveexport.h"

#include <QGuiApplication>
#include <QTextStream>

namespace {

class Generator : public WzTranslationsGenerator
{
public:
    QString written;
    QStringList messages;

protected:
    void showMessage(MessageKind, const QString &title, const QString &text) override { messages << title + ": " + text; }
    void showTemplateCreated(const QString &path) override { written = path; }
};

QString installSkin()
{
    const SkinSPtr skin = Skin::create();
    skin->setLanguage(QStringLiteral("en"));
    for (const auto &[id, text, y] : {std::tuple{"greeting", "Hello", 10}, std::tuple{"title", "$(ut)", 50}}) {
        auto element = add<SkinElementText>(skin, QString::fromLatin1(id), {10, y, 300, 30});
        element->setText(QString::fromLatin1(text));
        element->textColor = Qt::black;
    }
    QDir().mkpath(skinDir(false).absolutePath());
    const QString path = skinDir(false).absoluteFilePath(QStringLiteral("translated.wzsk"));
    return skin->save(path, true) == 0 ? path : QString();
}

ExportFixture::Project project(const QString &folder)
{
    return ExportFixture::make(
        folder, 2, 1, QSize(320, 240),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<imageformat>1</imageformat><skinfile>translated</skinfile>"
                       "<html><filename>out/index.html</filename></html></htmlcss>"),
        QStringLiteral("<projectsettings><language>en</language>"
                       "<translationsnames><value id=\"de.po\">Deutsch</value></translationsnames>"
                       "<translationsavailable><value id=\"de.po\">de</value></translationsavailable>"
                       "<translationsenabled><value id=\"de.po\">true</value></translationsenabled></projectsettings>"
                       "<userdata><title>Welcome</title></userdata>"));
}

int writeTemplates(const QString &folder)
{
    const QString skinPath = installSkin();
    const SkinSPtr skin = Skin::create();
    if (skinPath.isEmpty() || skin->load(skinPath, false) != 0) {
        QTextStream(stderr) << "cannot install the skin\n";
        return 1;
    }
    const ExportFixture::Project fixture = project(folder);
    Generator projectTemplate;
    projectTemplate.createProjectTemplate(fixture.project);
    Generator skinTemplate;
    skinTemplate.createSkinTemplate(skin);
    for (const QString &message : projectTemplate.messages + skinTemplate.messages)
        QTextStream(stderr) << message << '\n';
    if (projectTemplate.written.isEmpty() || skinTemplate.written.isEmpty())
        return 1;
    QTextStream(stdout) << "PROJECT " << projectTemplate.written << "\nSKIN " << skinTemplate.written << '\n';
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: rtv_translations_export templates|serve <folder>\n";
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QStringList warnings;
    setUpProjectTables(&warnings);
    if (mode == "templates")
        return writeTemplates(folder);

    const ExportFixture::Project fixture = project(folder);
    WzObjectExport job(fixture.project, fixture.output());
    const int result = job.exportOutput(fixture.output(), WzProgressSPtr(new WzProgress));
    for (const QString &error : job.errors())
        QTextStream(stderr) << error << '\n';
    if (result != 0)
        return 1;
    return serveExportUntilInputCloses(app, fixture.path(QStringLiteral("out")));
}
