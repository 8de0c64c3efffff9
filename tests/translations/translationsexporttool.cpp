// The translations end to end, for the browser test. "templates <folder>" writes a small object
// project into the folder (its user data title shown by a skin text through a placeholder, one
// output with a skin of two texts, installed in the user's skins folder) and writes the project's
// and the skin's translation templates, printing "PROJECT <path>" and "SKIN <path>". "serve
// <folder>" exports that project into "out" and serves it with the program's web server on
// 127.0.0.1, printing "URL <address>", until its standard input closes. "watch <folder>" writes
// the project without any translation settings, lists its translations folder in the window's
// translations table and prints "WATCHING <folder>"; once a translation file arrives there it prints
// "LISTED <file> <language> <title>" per row and exports and serves what the table stored.
// "builtin-template <folder>" writes a project with the built-in control bar skin, a point hotspot
// titled "Tower" that links to "manual.html", a context menu link "Manual" and a menu link whose
// address is a script, and prints "PROJECT <path>" of its template; "builtin-serve <folder>"
// exports and serves it as "serve" does, printing the export's warnings as "WARNING <text>".
#include "output/wzobjectexport.h"
#include "project/wzobjectprojectcontroller.h"
#include "skin/elements/skinelementtext.h"
#include "support/exportfixture.h"
#include "support/serveexport.h"
#include "support/skindemo.h"
#include "translations/widgets/translationstable.h"
#include "translations/wztranslationsgenerator.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

namespace {

class Generator : public WzTranslationsGenerator
{
public:
    QString written;
    QStringList messages;

protected:
    void showMessage(MessageKind, const QString &title, const QString &text) override
    {
        messages << title + QStringLiteral(": ") + text;
    }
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

// The project's translation settings as the translations table would store them for "de.po".
const QString storedTranslations =
    QStringLiteral("<translationsnames><value id=\"de.po\">Deutsch</value></translationsnames>"
                   "<translationsavailable><value id=\"de.po\">de</value></translationsavailable>"
                   "<translationsenabled><value id=\"de.po\">true</value></translationsenabled>");

ExportFixture::Project project(const QString &folder, const QString &translations = storedTranslations)
{
    return ExportFixture::make(
        folder, 2, 1, QSize(320, 240),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<imageformat>1</imageformat><skinfile>translated</skinfile>"
                       "<html><filename>out/index.html</filename></html></htmlcss>"),
        QStringLiteral("<projectsettings><language>en</language>%1</projectsettings>"
                       "<userdata><title>Welcome</title></userdata>")
            .arg(translations));
}

// The project of the built-in skin, its translations made from its template as "de.po".
ExportFixture::Project builtInSkinProject(const QString &folder)
{
    const QString skin = skinDir(false).absoluteFilePath(QStringLiteral("rotavista_controlbar.wzsk"));
    QDir().mkpath(skinDir(false).absolutePath());
    if (!QFileInfo::exists(skin))
        QFile::copy(QStringLiteral(RTV_BUILTIN_SKIN), skin);
    return ExportFixture::make(
        folder, 2, 1, QSize(320, 240),
        QStringLiteral("<htmlcss><filename>out/object.xml</filename><windowwidth>640</windowwidth>"
                       "<windowheight>480</windowheight><leveltileenabled>0</leveltileenabled>"
                       "<imageformat>1</imageformat><skinfile>rotavista_controlbar</skinfile>"
                       "<menulink><text>Manual</text><url>manual.html</url></menulink>"
                       "<menulink><text>Run</text><url> javascript:document.title='ran'</url></menulink>"
                       "<html><filename>out/index.html</filename></html></htmlcss>"),
        QStringLiteral("<projectsettings><language>en</language>%1</projectsettings>"
                       "<hotspots><hotspot><id>tower</id><title>Tower</title><linktype>url</linktype>"
                       "<url>manual.html</url><type>point</type><pointitem><column>0</column><row>0</row>"
                       "<state>0</state><xpos>160</xpos><ypos>120</ypos></pointitem></hotspot></hotspots>")
            .arg(storedTranslations));
}

int writeBuiltInSkinTemplate(const QString &folder)
{
    const ExportFixture::Project fixture = builtInSkinProject(folder);
    Generator generator;
    generator.createProjectTemplate(fixture.project);
    for (const QString &message : std::as_const(generator.messages))
        QTextStream(stderr) << message << '\n';
    if (generator.written.isEmpty())
        return 1;
    QTextStream(stdout) << "PROJECT " << generator.written << '\n';
    return 0;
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

int exportAndServe(QApplication &app, const WzObjectProjectSPtr &project)
{
    const auto outputs = project->config()->output()->outputs();
    auto *output = outputs.isEmpty() ? nullptr : qobject_cast<RtvConfigObjectOutputHtmlCss *>(outputs.first());
    if (!output)
        return 1;
    WzObjectExport job(project, output);
    const int result = job.exportOutput(output, WzProgressSPtr(new WzProgress));
    for (const QString &error : job.errors())
        QTextStream(stderr) << error << '\n';
    for (const QString &warning : job.warnings())
        QTextStream(stdout) << "WARNING " << QString(warning).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    if (result != 0)
        return 1;
    return serveExportUntilInputCloses(app, QDir(project->basePath(true)).filePath(QStringLiteral("out")));
}

int watchAndServe(QApplication &app, const QString &folder)
{
    const QString file = project(folder, QString()).path(QStringLiteral("fixture.rtvx"));
    auto controller = std::make_shared<WzObjectProjectController>();
    TranslationsTable table(controller);
    if (controller->project()->load(file, WzProgressSPtr()) != 0)
        return 1;
    QTextStream(stdout) << "WATCHING " << table.folder() << '\n' << Qt::flush;
    // The table has no signal of its own: look at it while the event loop runs its watcher.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (table.rows() > 1)
            app.quit();
    });
    poll.start(20);
    app.exec();
    poll.stop();
    for (int row = 0; row < table.rows(); ++row)
        QTextStream(stdout) << "LISTED " << table.cellText(row, TranslationsTable::FileColumn) << ' '
                            << table.cellText(row, TranslationsTable::LanguageColumn) << ' '
                            << table.cellText(row, TranslationsTable::TitleColumn) << '\n';
    return exportAndServe(app, controller->project());
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        QTextStream(stderr) << "usage: rtv_translations_export templates|serve|watch <folder>\n";
        return 2;
    }
    const QByteArray mode = argv[1];
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QStringList warnings;
    setUpProjectTables(&warnings);
    if (mode == "templates")
        return writeTemplates(folder);
    if (mode == "builtin-template")
        return writeBuiltInSkinTemplate(folder);
    if (mode == "builtin-serve")
        return exportAndServe(app, builtInSkinProject(folder).project);
    if (mode == "watch")
        return watchAndServe(app, folder);
    return exportAndServe(app, project(folder).project);
}
