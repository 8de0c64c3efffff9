/*
 * Writes what an HTML5 page needs beside it: the skin script with its pictures, the XML
 * configuration, the single images, the player script and the assets. The methods return nothing:
 * problems are collected with addError and addWarning, and a stop with markCanceled, for the
 * caller to read once the writer has run. The template values are a map owned by the caller;
 * writeSkin puts file names and margins into it, and exportHtml5 passes it on to the page's
 * template after the writer is done. Paths for the skin script and the player come from
 * pageFilePath, so that both land in the same folder. A missing project or output is tolerated and
 * mostly means there is nothing to write.
 */
#include "output/wzhtmlobject.h"

#include "base/rotavistaversion.h"
#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "config/wzxmltext.h"
#include "output/exporttext.h"
#include "output/wzoutputplan.h"
#include "skin/colors/wzskincolors.h"
#include "skin/script/javascriptskin.h"
#include "skin/skin.h"
#include "translations/wztranslationsprocessor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

namespace {

// Appears in the script twice, after the version in the replaced placeholder and in the header, so
// both change together.
constexpr char BuildNumber[] = "20533";

// One header line of the player script: "// " text padded to 64 " //".
QString headerLine(const QString &text)
{
    // 3 + 64 + 3 characters make 70, the width of the rule of slashes around the header.
    // leftJustified does not cut, so a text longer than 64 makes its line stick out.
    return QStringLiteral("// ") + text.leftJustified(64, QLatin1Char(' ')) + QStringLiteral(" //");
}

// The year this program was built, from the compiler's date ("Mmm dd yyyy").
QString buildYear()
{
    return QString::fromLatin1(__DATE__).right(4);
}

} // namespace

// The same source, version and build give the same bytes, which writePlayer relies on when it
// compares the result with a script already in the folder.
QByteArray exportedPlayerScript(const QString &source)
{
    // A program that sets no application version exports "4.0beta/20533" where the placeholder
    // stood.
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("4.0beta")
                                                                             : QCoreApplication::applicationVersion();
    QStringList lines = source.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line.replace(QStringLiteral("Rotavista-version-###"), version + QLatin1Char('/') + QLatin1String(BuildNumber));
    // Only lines with the slashes in the first column go; an indented comment or one behind code
    // stays. The built player must therefore have no line of code or of a multi-line string that
    // begins with "//".
    lines.removeIf([](const QString &line) { return line.startsWith(QStringLiteral("//")); });

    const QString rule(70, QLatin1Char('/'));
    const QStringList header = {
        rule,
        headerLine(QStringLiteral("%1/%2 Object Player").arg(productVersionString(), QLatin1String(BuildNumber))),
        headerLine(QStringLiteral("(c) %1, Tallowmere Software, https://rotavista.example.org").arg(buildYear())),
        rule,
        QString(),
        QString(),
    };
    // The two empty header entries leave one empty line before the script.
    return header.join(QLatin1Char('\n')).toLatin1() + lines.join(QLatin1Char('\n')).toLatin1();
}

// The values map is kept as a pointer, not copied, so it must outlive this writer. htmlOutput
// holds the output under its own type, for the HTML settings used here.
WzHtmlObject::WzHtmlObject(const WzObjectProjectSPtr &project, RtvConfigObjectOutputHtmlCss *output,
                           QMap<QString, QVariant> *values)
    : WzXmlVrObject(project, output, values)
    , htmlOutput(output)
{
}

WzHtmlObject::~WzHtmlObject() = default;

QString WzHtmlObject::pageFilePath(const QString &name)
{
    return htmlOutput && htmlOutput->html()->enabled() ? htmlOutputPath(name) : outputPath(name);
}

// Also empty when the project is gone or there is no output. writeSkin relies on this: once it has
// a name, htmlOutput is known not to be null.
QString WzHtmlObject::skinFileName() const
{
    const WzObjectProjectSPtr project = projectRef();
    return project && htmlOutput ? outputSkinFile(*project, *htmlOutput) : QString();
}

// Used for the template value and for the path written, so the name the page loads is the name on
// disk.
QString WzHtmlObject::skinScriptName() const
{
    return pageCompanionName(htmlFileName(), WzPageCompanion::SkinScript);
}

// Each way out of writeSkin calls this, with zeros where no skin was loaded, so the template finds
// all four values in any case. Without a map there is no template to fill.
void WzHtmlObject::setMargins(int left, int top, int right, int bottom)
{
    if (!templateValues)
        return;
    templateValues->insert(QStringLiteral("_wz_margin_left"), left);
    templateValues->insert(QStringLiteral("_wz_margin_top"), top);
    templateValues->insert(QStringLiteral("_wz_margin_right"), right);
    templateValues->insert(QStringLiteral("_wz_margin_bottom"), bottom);
}

// Loads the skin, colours it, generates the script, writes the skin's files and then the script
// itself. A skin that is named but missing or unreadable is an error, while no skin at all is not.
void WzHtmlObject::writeSkin(const WzProgressSPtr &progress)
{
    // The page's own files, named as no other output's are.
    if (templateValues && htmlOutput) {
        const QString page = htmlFileName();
        templateValues->insert(QStringLiteral("_wz_skin_script"), skinScriptName());
        templateValues->insert(QStringLiteral("_wz_preview"), pageCompanionName(page, WzPageCompanion::Preview));
        templateValues->insert(QStringLiteral("_wz_info"), pageCompanionName(page, WzPageCompanion::Info));
    }
    const WzObjectProjectSPtr project = projectRef();
    const QString file = skinFileName();
    // An output without a skin plays without controls.
    if (!project || file.isEmpty()) {
        setMargins(0, 0, 0, 0);
        return;
    }
    // Its page would load a skin script that is not there and show nothing.
    // file-gate: inside the output's folder, which the export resolved and checked (WzXmlCommon::makeOutputFolder);
    // each name passed WzFileGate::checkOutputName
    if (!QFileInfo(file).isFile()) {
        addError(exportText("The skin file '%1' was not found.").arg(QDir::toNativeSeparators(QDir::cleanPath(file))));
        setMargins(0, 0, 0, 0);
        return;
    }
    // A copy of its own, into which the output's colours are written.
    // Skins come from strangers too: one from the project's folder or the program's skin folders,
    // or one the user chose.
    const QSharedPointer<Skin> loaded = Skin::create(project);
    if (loaded->load(file, false, project->fileGate(skinFolders())) != 0) {
        addError(exportText("The skin file '%1' could not be read").arg(file)
                 + (loaded->loadError().isEmpty() ? QString() : QStringLiteral(": ") + loaded->loadError()));
        setMargins(0, 0, 0, 0);
        return;
    }
    // Set only after a successful load, so a skin that failed to load never becomes the writer's
    // skin.
    skin = loaded;
    for (const QString &warning : loaded->loadWarnings())
        addWarning(warning);
    // Must come before the generator is used: it works on this same Skin object and would
    // otherwise put the old colours into the script.
    applyExposedColors(loaded);

    // The test follows the expansion, so a setting made only of placeholders that expand to
    // nothing also falls back to "images".
    QString imagePath = project->expandPlaceholders(htmlOutput->skinImagePath());
    if (imagePath.isEmpty())
        imagePath = QStringLiteral("images");
    JavaScriptSkin generator(loaded, imagePath, false);
    generator.project = project;
    generator.collectTemplates();
    generator.skinConfiguration = htmlOutput->skinConfiguration();
    generator.translations = translations()->skinJson();

    const QString scriptPath = pageFilePath(skinScriptName());
    const QString folder = QFileInfo(scriptPath).absolutePath();
    generator.outputDirectory = folder;
    generator.svgToPng = htmlOutput->skinSvgToPng();
    generator.journal = journal;
    // A page with its configuration embedded is made to be opened from disk, where it may not
    // fetch the animations' files either.
    generator.embedAnimations = htmlOutput->html()->variantMapValue("values").value(QStringLiteral("jsxml")).toBool();

    // The lines are kept in memory until the pictures are prepared and the skin's files written.
    // reportSkinPictures comes after both generator steps, as it reports what they found. A failed
    // writeFiles adds its errors but does not end the method, so later problems are named in the
    // same run.
    const QStringList lines = generator.generate();
    generator.prepareElements(progress);
    reportSkinPictures(generator);
    QStringList skinFiles;
    if (!generator.writeFiles(&skinFiles)) {
        for (const QString &error : generator.writeErrors())
            addError(error);
    }
    m_fileList.addFiles(skinFiles, QStringLiteral("skin"));

    writeOutputFile(scriptPath, lines.join(QLatin1Char('\n')).toUtf8(), folder);

    addSkinResources(scriptPath, loaded);
    setMargins(loaded->marginLeft, loaded->marginTop, loaded->marginRight, loaded->marginBottom);
}

// Pictures that cannot be encoded and animations without a file are errors; pictures reused,
// elements or markup left out and fonts removed are only warnings, as the skin still works in a
// reduced form.
void WzHtmlObject::reportSkinPictures(const JavaScriptSkin &generator)
{
    // A script without a picture it names would publish an element empty: the export fails.
    if (const QStringList failed = generator.unencodablePictures(); !failed.isEmpty())
        addError(exportText("The pictures of these skin elements could not be encoded (the computer may be short of "
                            "memory): %1")
                     .arg(listedNames(failed)));
    if (const QStringList missing = generator.missingAnimations(); !missing.isEmpty())
        addError(exportText("These Lottie elements of the skin have no animation, as their file is missing from the "
                            "skin; the page would show nothing there. Choose their animation file again in the skin "
                            "editor: %1")
                     .arg(listedNames(missing)));
    // The limit is shown in megapixels with one decimal: 2500000 pixels would read "2.5". The
    // names are filled in last, so a "%1" inside an element's name is not taken for a place
    // marker.
    if (const QStringList reencoded = generator.reencodedPictures(); !reencoded.isEmpty())
        addWarning(exportText("These skin elements show their picture as it was encoded or drawn for another "
                              "element, since a skin's pictures are encoded and drawn within %1 megapixels: %2")
                       .arg(double(MaxSkinDocumentPixels) / 1e6, 0, 'f', 1)
                       .arg(listedNames(reencoded)));
    // Both texts go into one arg call, which replaces them in a single pass: a "%2" in an
    // element's name stays as it is.
    for (const auto &[element, reason] : generator.leftOut())
        addWarning(exportText("The skin element '%1' was left out: %2").arg(element, reason));
    for (const auto &[element, parts] : generator.leftOutMarkup())
        addWarning(exportText("The page leaves out of the text of the skin element '%1': %2")
                       .arg(element, parts.join(QStringLiteral(", "))));
    if (const QStringList fonts = generator.removedFonts(); !fonts.isEmpty())
        addWarning(exportText("The animations of these skin elements had fonts that load from other addresses or "
                              "write style sheets into the page; the output shows their texts in the fonts of the "
                              "visitor's system: %1")
                       .arg(listedNames(fonts)));
}

// Changes the skin passed in, not its file. The exposed colours are assigned first, then the
// output's values for them are set, and only colorizeElements carries the result into the
// elements. htmlOutput must not be null, which writeSkin has ensured.
void WzHtmlObject::applyExposedColors(const QSharedPointer<Skin> &skin) const
{
    if (skin->externalizedColors.isEmpty())
        return;
    WzSkinColors colors(std::make_unique<SkinColorsInPlaceWriter>(*skin), skin);
    colors.assignExternalizedColors(skin->externalizedColors);
    colors.setColorsConfiguration(htmlOutput->skinColorsConfiguration());
    colors.colorizeElements();
}

// The base class fills the document first; the text written is that of the whole document, not
// just of root. An empty confined path means the file is neither listed nor written.
void WzHtmlObject::writeConfiguration(QDomElement root)
{
    WzXmlVrObject::writeConfiguration(root);
    const QString fileName = confinedPath(configurationFileName());
    if (fileName.isEmpty())
        return;
    // The file is listed whether or not it could be written: the page refers to it.
    addWrittenFile(fileName);
    writeOutputFile(fileName, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
                                  + orderedXmlText(document(), 2).toUtf8());
}

// Writes one file per cell of state, row and column. Missing and unreadable images are noted and
// passed over so that one run names them all, while a failed write or a cancel ends the loop at
// once.
void WzHtmlObject::writeImageFiles(const WzProgressSPtr &progress)
{
    const WzObjectProjectSPtr project = projectRef();
    if (!project || !htmlOutput)
        return;
    // A missing photograph would be written as an empty image: it is left out and named,
    // unless the player shows an earlier image in its place.
    QSet<int> missing;
    // Each missing index is skipped in the loop below, but only one without a replacement (a
    // negative value) is reported.
    for (const auto &[index, replacement] : missingImages(htmlOutput->repeatLastImage())) {
        missing.insert(index);
        if (replacement >= 0)
            continue;
        // Undoes index = column + columns * (row + rows * state). With 36 columns, 3 rows and 2
        // states, index 150 gives column 6, row 4 % 3 = 1 and state 150 / 108 = 1; back again, 6 +
        // 36 * (1 + 3) = 150.
        const int column = index % project->columns();
        const int row = (index / project->columns()) % project->rows();
        const int state = index / (project->columns() * project->rows());
        noteMissingImage(project->image(column, row, state, 0), column, row, state);
    }

    // Format 0 is PNG; any other value is written as JPEG.
    const bool jpeg = htmlOutput->imageFormat() != 0;
    // A false result is taken as a cancel, so no error message is added here.
    if (!project->processImageForOutput(htmlOutput->quality(), jpeg, QSize(tileWidth, tileHeight), progress)) {
        markCanceled();
        return;
    }
    const WzProgressSPtr sub = progress ? progress->subProgress() : WzProgressSPtr();
    if (sub) {
        sub->setMaximum(project->rows() * project->states() * project->columns());
        sub->setLabel(QCoreApplication::translate("HTML5 Export", "Image Export"));
        sub->start();
    }
    const QString folder =
        project->expandPlaceholders(htmlOutput->imagePath()).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The folder last found writable. Images in a row usually share one, so the check runs when
    // the folder changes and not for each image.
    QString checkedFolder;
    for (int state = 0; state < project->states(); ++state) {
        for (int row = 0; row < project->rows(); ++row) {
            for (int column = 0; column < project->columns(); ++column) {
                if (progress && progress->isCanceled()) {
                    markCanceled();
                    return;
                }
                // Counted before any image is skipped, so the bar reaches its maximum even with
                // images missing.
                if (sub)
                    sub->increment();
                const WzObjectImageSPtr image = project->image(column, row, state, 0);
                if (!image || missing.contains(column + project->columns() * (row + project->rows() * state)))
                    continue;
                if (const QString unreadable = image->loadError(); !unreadable.isEmpty()) {
                    noteUnreadableImage(unreadable);
                    continue;
                }
                const QString name = folder + QLatin1Char('/') + pagePictureName(state, row, column, jpeg);
                const QString path = confinedPath(outputPath(name));
                if (path.isEmpty())
                    continue;
                // Listing comes before the write; recordWrittenFiles later keeps a listed file
                // only if this run or an earlier export wrote it.
                m_fileList.addFile(path, QStringLiteral("tiles_lobj"));
                const QString imageFolder = QFileInfo(path).absolutePath();
                QString folderProblem;
                // file-gate: inside the output's folder, which the export resolved and checked
                // (WzXmlCommon::makeOutputFolder); each name passed WzFileGate::checkOutputName
                if (imageFolder != checkedFolder && !makeWritableFolder(imageFolder, &folderProblem, journal)) {
                    addWriteError(path, folderProblem);
                    return;
                }
                checkedFolder = imageFolder;
                // The next image would fail the same way: the first failure is the one told.
                if (!writeOutputFile(path, jpeg ? image->jpegCache() : image->pngCache()))
                    return;
                // Noted only after the write succeeded: a damaged image is still published, with a
                // warning.
                if (const QString damage = image->loadWarning(); !damage.isEmpty())
                    noteDamagedImage(damage);
            }
        }
    }
    if (sub)
        sub->finish();
}

void WzHtmlObject::writePlayer()
{
    const QString source =
        QSettings()
            .value(QStringLiteral("html5/player"), QStringLiteral(":/resources/rotavista_player_gc.js"))
            .toString();
    // A setting of the user's, or the built-in player.
    WzGatedFile in = WzFileGate::unconfined().openFile(source);
    // Set by the read only when the whole file arrived; a partly read player is refused instead of
    // being published cut short.
    bool complete = false;
    const QByteArray script = in.read(-1, &complete);
    if (!complete) {
        addError(exportText("Can not read from file '%1'").arg(source));
        return;
    }
    const QByteArray bytes = exportedPlayerScript(QString::fromUtf8(script));
    const QString path = pageFilePath(QStringLiteral("rotavista_player.js"));
    // The outputs of one folder share the one script: one already there is left as it is.
    const QString folder = QFileInfo(path).absolutePath();
    // The sizes are compared first, so the old script is read only when they match. One with other
    // bytes, such as from another version, is replaced.
    WzGatedFile there = WzFileGate({folder}).openFile(path);
    if (!there.isOpen() || there.size() != bytes.size() || there.read() != bytes)
        writeOutputFile(path, bytes, folder);
    // Recorded even when the script was left as it was, since this output's page needs it too.
    addWrittenFile(path);
}

// Without an output there is no asset list, and nothing is copied.
void WzHtmlObject::writeAssets()
{
    if (htmlOutput)
        copyAssets(htmlOutput->assets());
}
