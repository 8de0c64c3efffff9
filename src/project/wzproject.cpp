#include "project/wzproject.h"
#include "project/wztextmarkupinfolder.h"

#include "base/wzreaderkinds.h"
#include "base/wzsystemutils.h"
#include "config/wzxmltext.h"
#include "project/wzprojectfolders.h"
#include "project/wzprojectlog.h"

#include <cmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>

#include <cstdlib>
#include <functional>
#include <optional>

Q_LOGGING_CATEGORY(lcProject, "rotavista.project", QtInfoMsg)

namespace {

// Included files are user texts: anything larger than their kind's bound is not a text include.
constexpr qint64 maxIncludeSize = TextIncludeBounds.maxBytes;
// Includes inside included files, so that a file including itself ends.
constexpr int maxIncludeDepth = 8;
// What one text may take in through includes, however they nest: a file that includes itself
// twenty times would otherwise be expanded twenty to the eighth times.
constexpr int maxIncludesPerText = 256;
constexpr qint64 maxIncludedBytesPerText = 4 * maxIncludeSize;
constexpr int maxNamedPlaceholders = 1000;

QString shortTimeStamp(const QDateTime &timeStamp)
{
    return QLocale::system().toString(timeStamp, QLocale::ShortFormat);
}

// Where include comments are read from: the gate of a folder, made at the first include (most
// texts include nothing, and a gate resolves its folders), and how a name becomes a path (for a
// project, through its file-name expansion). Without resolve no include is expanded.
struct IncludeRoot
{
    std::function<WzFileGate()> makeGate;
    std::function<QString(const QString &)> resolve;
    mutable std::optional<WzFileGate> gate;
};

// The file an include comment names, opened through the gate: a project or skin received from
// someone else cannot pull a file from elsewhere, a hidden one or a pipe into a published output.
// Addresses and drive letters are no names of this computer.
WzGatedFile includedFile(const QString &name, const IncludeRoot &includeRoot)
{
    const QString normalised = QDir::fromNativeSeparators(name);
    if (!includeRoot.resolve || name.isEmpty() || normalised.contains(QLatin1String("://"))
        || (normalised.size() > 1 && normalised.at(1) == QLatin1Char(':')))
        return {};
    if (!includeRoot.gate)
        includeRoot.gate = includeRoot.makeGate ? includeRoot.makeGate() : WzFileGate();
    return includeRoot.gate->openFile(includeRoot.resolve(normalised));
}

// What is left of the includes one text may take in.
struct IncludeBudget
{
    int includes = maxIncludesPerText;
    qint64 bytes = maxIncludedBytesPerText;
    bool exhausted = false;
};

thread_local WzTextExpansionReport *currentReport = nullptr;

// Builds the result in one pass: the text of an include is expanded before it is put in, and
// not searched again.
QString expandIncludes(const QString &text, const IncludeRoot &includeRoot, int depth, IncludeBudget &budget)
{
    static const QRegularExpression includeExpression(QStringLiteral("<!-- @(.*?) -->"));
    QString result;
    qsizetype from = 0;
    for (QRegularExpressionMatch match = includeExpression.match(text); match.hasMatch();
         match = includeExpression.match(text, from)) {
        result += QStringView(text).mid(from, match.capturedStart(0) - from);
        from = match.capturedEnd(0);
        // Where nothing more can be taken in, the rest is left as it is without looking for its
        // files: a file that includes itself would otherwise be looked up thousands of times.
        if (budget.includes <= 0 || depth >= maxIncludeDepth) {
            budget.exhausted = budget.exhausted || budget.includes <= 0;
            result += match.capturedView(0);
            continue;
        }
        const QString name = match.captured(1).trimmed();
        WzGatedFile file = includedFile(name, includeRoot);
        if (file.refusal() == WzGatedFile::Refusal::Missing)
            continue; // missing where it may be: removed
        if (!file.isOpen() || file.size() > maxIncludeSize) {
            qCWarning(lcProject) << "include left as it is:" << name;
            result += match.capturedView(0);
            continue;
        }
        if (file.size() > budget.bytes) {
            budget.exhausted = true;
            result += match.capturedView(0);
            continue;
        }
        --budget.includes;
        budget.bytes -= file.size();
        // Reads what the file holds, not a buffer of the largest size for a text of a few lines.
        result += expandIncludes(QString::fromUtf8(file.read(std::min(file.size(), maxIncludeSize))), includeRoot,
                                 depth + 1, budget);
    }
    result += QStringView(text).mid(from);
    return result;
}

QString processMarkup(const QString &input, const IncludeRoot &includeRoot)
{
    if (input.isEmpty())
        return input;
    QString text = input;
    if (text.startsWith(QLatin1String("<!-- /"))) {
        const bool markdown = text.startsWith(QLatin1String("<!-- /mv")) || text.startsWith(QLatin1String("<!-- /md"));
        // Without an end the deletion takes the first two characters only.
        const qsizetype end = text.indexOf(QLatin1String("-->"));
        text.remove(0, end >= 0 ? end + 3 : 2);
        if (markdown)
            text = QLatin1String("<div class=\"wzmarkdown\">") + markdownToHtml(text) + QLatin1String("</div>");
    }
    IncludeBudget budget;
    text = expandIncludes(text, includeRoot, 0, budget);
    if (budget.exhausted) {
        WzTextExpansionReport::note(
            QCoreApplication::translate("WzProject",
                                        "A text includes more than %1 files or %2 MB; the rest were left out.")
                .arg(maxIncludesPerText)
                .arg(maxIncludedBytesPerText >> 20));
    }
    return text;
}

} // namespace

WzTextExpansionReport::WzTextExpansionReport()
    : m_outer(currentReport)
{
    currentReport = this;
}

WzTextExpansionReport::~WzTextExpansionReport()
{
    currentReport = m_outer;
}

void WzTextExpansionReport::note(const QString &problem)
{
    // Once a report: a text read again (to name what the page leaves out of it) tells nothing new.
    if (currentReport && currentReport->m_problems.contains(problem))
        return;
    qCWarning(lcProject).noquote() << problem;
    if (currentReport)
        currentReport->m_problems.append(problem);
}

QDir enterFolders(QDir dir, const QStringList &names)
{
    for (const QString &name : names) {
        // file-gate: the document's own folder and the program's data folder, no document names them
        if (!dir.cd(name)) {
            // mkpath, so that a user data folder that does not exist yet is made too.
            // file-gate: the document's own folder and the program's data folder, no document names them
            dir.mkpath(name);
            // file-gate: the document's own folder and the program's data folder, no document names them
            if (!dir.cd(name))
                break;
        }
    }
    return dir;
}

WzProject::WzProject() = default;

WzProject::~WzProject() = default;

void WzProject::setBasePath(const QString &path)
{
    QString p = path;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    if (!m_fileName.isEmpty()) {
        const QFileInfo file(m_fileName);
        const QString r = file.dir().relativeFilePath(p + file.fileName());
        if (!r.startsWith(QLatin1String("../.."))) {
            p = QFileInfo(r).path();
            if (p == QLatin1String("."))
                p.clear();
        }
    }
    m_basePath = p;
}

QString WzProject::documentText() const
{
    // Attributes in a fixed order: the file changes only where the project did.
    return orderedXmlText(m_document, 2);
}

QString WzProject::basePath(bool absolute) const
{
    QString p = m_basePath;
    if (!absolute)
        return p;
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    if (QDir(p).isRelative() && !m_fileName.isEmpty())
        return QFileInfo(m_fileName).absolutePath() + QLatin1Char('/') + p;
    return p;
}

int WzProject::load(const QString &, const WzProgressSPtr &, const QString &)
{
    return 1;
}

int WzProject::save(const QString &, const WzProgressSPtr &)
{
    return 1;
}

QString WzProject::expandPlaceholders(const QString &input) const
{
    if (input.isEmpty())
        return input;
    QString text = processText(input);

    int replacements = 0;
    qsizetype start = text.indexOf(QLatin1String("$("));
    while (start >= 0 && replacements < maxNamedPlaceholders) {
        const qsizetype end = text.indexOf(QLatin1Char(')'), start);
        if (end >= 0) {
            const QString name = text.mid(start + 2, end - start - 2);
            text.replace(start, end - start + 1, placeholderValue(name));
            ++replacements;
        } else {
            text.remove(start, 2);
        }
        start = text.indexOf(QLatin1String("$("));
    }

    const QString name = projectName(false);
    if (!name.isEmpty()) {
        QString folder = basePath(true);
        text.replace(QLatin1String("$n"), name);
        text.replace(QLatin1String("$p"), name);
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        text.replace(QLatin1String("$d/"), folder);
        text.replace(QLatin1String("$d"), folder);
        text.replace(QLatin1String("$f"), folder + name);
    }
    if (text.contains(QLatin1String("$t")))
        text.replace(QLatin1String("$t"), shortTimeStamp(m_timeStamp));
    return text;
}

QString WzProject::processText(const QString &text) const
{
    if (text.isEmpty())
        return text;
    static const QRegularExpression asterisk(QStringLiteral("\\$\\(\\*(\\S+)\\)"));
    QString result = text;
    result.replace(asterisk, QStringLiteral("$(;\\1)"));
    return processTextMarkup(result, this);
}

QString WzProject::placeholderValue(const QString &name) const
{
    if (name == QLatin1String("t"))
        return shortTimeStamp(m_timeStamp);
    const QString project = projectName(false);
    if (project.isEmpty())
        return QString();
    if (name == QLatin1String("n") || name == QLatin1String("p"))
        return project;
    QString folder = basePath(true);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (name == QLatin1String("d"))
        return folder;
    if (name == QLatin1String("f"))
        return folder + project;
    return QString();
}

QString WzProject::expandFilename(const QString &name, bool expand) const
{
    if (name.isEmpty())
        return name;
    QString result = name;
    if (expand) {
        result = expandPlaceholders(result);
        if (result.isEmpty())
            return result;
    }
    if (!result.contains(QLatin1String("://")))
        result = absolutePath(result, expand);
    return result;
}

QString WzProject::projectName(bool) const
{
    return QString();
}

QString WzProject::absolutePath(const QString &path, bool absoluteBase) const
{
    if (path.isEmpty() || !QFileInfo(path).isRelative())
        return path;
    const QString base = basePath(absoluteBase);
    if (base.isEmpty())
        return path;
    QString folder = QDir(base).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return QFileInfo(folder + path).absoluteFilePath();
}

QString WzProject::relativePath(const QString &path) const
{
    const QString base = basePath(true);
    if (base.isEmpty() || base.startsWith(QLatin1Char(':')) || base == QLatin1String("."))
        return path;
    const QDir dir(base);
    if (dir.isRelative())
        return path;
    const QString r = dir.relativeFilePath(path);
    return r.startsWith(QLatin1String("../..")) ? path : r;
}

void WzProject::markSaved()
{
    m_savedText = documentText();
}

bool WzProject::isModified()
{
    return !m_savedText.isEmpty() && m_savedText != documentText();
}

bool WzProject::isEmpty() const
{
    return true;
}

QImage WzProject::previewImage(int width, int height, const WzProgressSPtr &)
{
    return QImage(width, height, QImage::Format_ARGB32);
}

QString WzProject::fileName() const
{
    return m_fileName;
}

void WzProject::setFileName(const QString &name)
{
    // Without its file, the document is no longer the one the user chose anything for.
    if (name.isEmpty() && !m_fileName.isEmpty())
        m_choices = WzChosenFiles();
    m_fileName = name;
}

QString WzProject::outputFolderName(const QString &playerFile) const
{
    const QString folder = QFileInfo(playerFile).path();
    return !basePath(true).isEmpty() && QDir::isAbsolutePath(folder) ? relativePath(folder) : folder;
}

QString WzProject::documentFolder() const
{
    if (m_fileName.isEmpty()) {
        // A project never saved: the folder its names are taken from, when it has one.
        const QString base = basePath(true);
        return QDir::isAbsolutePath(base) ? QDir::cleanPath(base) : QString();
    }
    // The folder's own canonical path: that of a file not written yet says nothing.
    const QString folder = QFileInfo(m_fileName).absolutePath();
    // file-gate: the document's own folder, by its resolved path
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? folder : canonical;
}

WzFileGate WzProject::fileGate(const QStringList &otherFolders) const
{
    const QString folder = documentFolder();
    if (folder.isEmpty())
        return WzFileGate::unconfined();
    return WzFileGate(QStringList{folder} + otherFolders, m_choices);
}

WzFileGate WzProject::outputGate() const
{
    const QString folder = documentFolder();
    if (folder.isEmpty())
        return WzFileGate::unconfined();
    return WzFileGate({folder}, m_choices, WzChosenFiles::Use::Write);
}

QString WzProject::nimbraId() const
{
    return QString();
}

void WzProject::setNimbraId(const QString &, const QString &) {}

QString WzProject::nimbraAccountId() const
{
    return QString();
}

QVariant WzProject::spareOperation1()
{
    return QVariant();
}

QVariant WzProject::spareOperation2()
{
    return QVariant();
}

void WzProject::expandSkinFileName(QString &name, bool vrSkin) const
{
    // The skin folder: a configured one, else the user's (VR) skin folder, created on demand.
    const QString key = vrSkin ? QStringLiteral("General/skin/vrdir") : QStringLiteral("General/skin/dir");
    const QString configured = QSettings().value(key).toString();
    const QDir skinFolder =
        configured.isEmpty()
            ? enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                          vrSkin ? QStringLiteral("VrSkins") : QStringLiteral("Skins")})
            : QDir(configured);
    name.replace(QLatin1String("$d\\"), QLatin1String("$d/"));
    name = expandPlaceholders(name);
    if (QFileInfo(name).isRelative())
        name = skinFolder.absolutePath() + QLatin1Char('/') + name;
    if (QFileInfo(name).suffix().isEmpty())
        name += QLatin1String(".wzsk");
}

QString markdownToHtml(const QString &markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    char *html = cmark_markdown_to_html(utf8.constData(), size_t(utf8.size()), CMARK_OPT_SMART);
    const QString result = QString::fromUtf8(html);
    std::free(html);
    return result;
}

QString processTextMarkup(const QString &input, const WzProject *project)
{
    IncludeRoot root;
    if (project) {
        root.makeGate = [project] { return project->fileGate(); };
        root.resolve = [project](const QString &name) { return project->expandFilename(name, true); };
    }
    return processMarkup(input, root);
}

QString processTextMarkupInFolder(const QString &input, const QString &folder)
{
    IncludeRoot root;
    if (!folder.isEmpty()) {
        const QString absolute = QDir(folder).absolutePath();
        root.makeGate = [absolute] { return WzFileGate({absolute}); };
        root.resolve = [dir = QDir(absolute)](const QString &name) { return dir.absoluteFilePath(name); };
    }
    return processMarkup(input, root);
}

QDir autobackupDir()
{
    return enterFolders(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Autobackup")});
}
