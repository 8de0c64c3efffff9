/*
 * Collects what a template's document script produces: the page text and a list of files to go
 * with it. runDocument sets up a fresh engine with the document object, frozen settings, form
 * values and output paths, evaluates the code and hands the filled document to the caller. The
 * script's calls append to pageText or record file entries, each name once, with an index kept in
 * step with the list. Path helpers work relative to the project or to the folder of the page, and
 * they return the name unchanged where the project they need is gone.
 */
#include "output/template/htmltemplatedocument.h"

#include "base/wztextutils.h"
#include "image/wzexception.h"
#include "output/template/htmltemplate.h"
#include "project/wzprojecthost.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJSEngine>

HtmlTemplateDocument::HtmlTemplateDocument(const WzProjectSPtr &owner, const QString &page)
    : pageFileName(page)
    , project(owner)
{
}

// m_fileIndex maps a file name to its position in files. Adding a name again replaces the entry at
// its old position, so a file is listed once and the order stays stable.
void HtmlTemplateDocument::addFileEntry(const HtmlTemplateOutputFile &file)
{
    const auto found = m_fileIndex.constFind(file.fileName);
    if (found != m_fileIndex.cend()) {
        files[found.value()] = file;
        return;
    }
    // The size before appending is the position the new entry will get: 0 for the first file.
    m_fileIndex.insert(file.fileName, files.size());
    files.append(file);
}

// The exception reaches the script after the calling method has returned, so callers still have to
// return a value of their own.
void HtmlTemplateDocument::throwScriptError(const QString &message) const
{
    if (QJSEngine *engine = qjsEngine(this))
        engine->throwError(message);
}

void HtmlTemplateDocument::write(const QString &val)
{
    pageText += val;
}

void HtmlTemplateDocument::writeln(const QString &val)
{
    pageText += val + QLatin1Char('\n');
}

void HtmlTemplateDocument::writeEncoded(const QString &val, bool onlyUC)
{
    pageText += encode(val, onlyUC);
}

void HtmlTemplateDocument::writelnEncoded(const QString &val, bool onlyUC)
{
    pageText += encode(val, onlyUC) + QLatin1Char('\n');
}

QString HtmlTemplateDocument::encode(const QString &s, bool onlyUC) const
{
    return xmlEscape(s, onlyUC);
}

// Escapes the listed ASCII characters and the codes 128 to 255 as single Latin-1 bytes; higher
// characters and slashes stay as they are. "a b#é" becomes "a%20b%23%e9". The percent sign is
// escaped too, so a text encoded twice changes twice.
QString HtmlTemplateDocument::encodeUrl(const QString &s) const
{
    static const QByteArray encoded = QByteArrayLiteral(" #$%&'+,:;<=>?@[\\]^`{|}~");
    // Must come before the loop: where the backslash is the path separator it becomes a slash,
    // which is kept, while elsewhere it is escaped as "%5c".
    const QString text = QDir::fromNativeSeparators(s);
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const ushort code = c.unicode();
        if ((code >= 128 && code <= 255) || (code < 128 && encoded.contains(char(code))))
            result += QLatin1Char('%') + QString::number(code, 16).rightJustified(2, QLatin1Char('0'));
        else
            result += c;
    }
    return result;
}

QString HtmlTemplateDocument::encodeUrlUtf8(const QString &s) const
{
    // Encodes the UTF-8 bytes, so "é" becomes "%C3%A9" here. Slashes are exempt and keep dividing
    // the path.
    return QString::fromLatin1(s.toUtf8().toPercentEncoding("/"));
}

QString HtmlTemplateDocument::removeTags(const QString &s) const
{
    return removeHtmlTags(s);
}

QString HtmlTemplateDocument::expandVariables(const QString &fn) const
{
    const WzProjectSPtr owner = project.toStrongRef();
    return owner ? owner->expandPlaceholders(fn) : fn;
}

QString HtmlTemplateDocument::expandFilename(const QString &fn) const
{
    const WzProjectSPtr owner = project.toStrongRef();
    return owner ? QDir::fromNativeSeparators(owner->expandFilename(fn, true)) : fn;
}

QString HtmlTemplateDocument::relativeFilename(const QString &fn) const
{
    const WzProjectSPtr owner = project.toStrongRef();
    return owner ? QDir::fromNativeSeparators(owner->relativePath(fn)) : fn;
}

QString HtmlTemplateDocument::pageFolder() const
{
    // The base for both output path helpers. A page name without a full path is resolved against
    // the current directory.
    return QFileInfo(pageFileName).absolutePath();
}

QString HtmlTemplateDocument::expandOutputFilename(const QString &fn) const
{
    // With the page in "/out/site", "../img/a.png" gives "/out/img/a.png". An fn that is already
    // absolute is just cleaned.
    return QDir::fromNativeSeparators(QDir::cleanPath(QDir(pageFolder()).absoluteFilePath(fn)));
}

QString HtmlTemplateDocument::relativeOutputFilename(const QString &fn) const
{
    // The reverse direction: from a page in "/out/site", "/out/img/a.png" gives "../img/a.png".
    return QDir::fromNativeSeparators(QDir(pageFolder()).relativeFilePath(fn));
}

// Records the source path and copies nothing yet. An empty dst takes the file name of src, so
// "photos/a.jpg" is listed as "a.jpg".
void HtmlTemplateDocument::addfile(const QString &src, const QString &dst, bool process)
{
    Q_UNUSED(process)
    addFileEntry({src, dst.isEmpty() ? QFileInfo(src).fileName() : dst, QByteArray()});
}

void HtmlTemplateDocument::createfile(const QString &dst, const QString &content)
{
    // Uses the system's local encoding, so the bytes can differ between machines and characters
    // outside that encoding are lost; createutf8file avoids both.
    addFileEntry({QString(), dst, content.toLocal8Bit()});
}

void HtmlTemplateDocument::createutf8file(const QString &dst, const QString &content)
{
    addFileEntry({QString(), dst, content.toUtf8()});
}

QSize HtmlTemplateDocument::addPreviewImage(const QString &dst, int w, int h, int q)
{
    const WzProjectSPtr owner = project.toStrongRef();
    // Without a project the script gets the invalid size but no exception, unlike the failures
    // below.
    if (!owner)
        return QSize(-1, -1);
    // An empty file would pass for a picture: a size or format that gives none is an error.
    if (w < 1 || h < 1 || w > maxPreviewSize || h > maxPreviewSize) {
        throwScriptError(tr("A preview image of %1 × %2 pixels cannot be made: each side must be between 1 and %3.")
                             .arg(w)
                             .arg(h)
                             .arg(maxPreviewSize));
        return QSize(-1, -1);
    }
    const QImage image = owner->previewImage(w, h, WzProgressSPtr());
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image format follows from the suffix of dst: "thumb.jpg" asks for "JPG". A suffix for
    // which there is no image writer makes save fail and ends in the same script error as a null
    // image.
    if (image.isNull() || !image.save(&buffer, QFileInfo(dst).suffix().toUpper().toLatin1().constData(), q)) {
        throwScriptError(tr("The preview image '%1' could not be made.").arg(dst));
        return QSize(-1, -1);
    }
    addFileEntry({QString(), dst, bytes});
    // The size of the image actually made, which need not be the w and h asked for.
    return image.size();
}

void HtmlTemplateDocument::removefile(const QString &fn)
{
    const qsizetype index = m_fileIndex.value(fn, -1);
    if (index < 0)
        return;
    files.removeAt(index);
    m_fileIndex.remove(fn);
    // Entries behind the removed one move up by one, so their stored positions must follow. With
    // a, b and c at 0, 1 and 2, removing b changes c from 2 to 1; otherwise a later change to c
    // would hit the wrong entry.
    for (auto it = m_fileIndex.begin(); it != m_fileIndex.end(); ++it) {
        if (it.value() > index)
            --it.value();
    }
}

void HtmlTemplateDocument::zipoutput(const QString &documentName)
{
    // Just notes the request and the name; a later call replaces the name.
    zipOutput = true;
    zipDocumentName = documentName;
}

void HtmlTemplateDocument::alert(const QString &text)
{
    // Through the host: a box for the user at the desk, a line of the report in batch mode,
    // where nobody could close a box.
    WzProjectHost::instance()->information(QStringLiteral("HTML"), text);
}

HtmlTemplateDocument *HtmlTemplate::runDocument(const QString &documentCode, const QVariantMap &formValues,
                                                const WzProjectSPtr &project, QObject *config, QObject *output,
                                                const QString &pageFileName)
{
    auto document = std::make_unique<HtmlTemplateDocument>(project, pageFileName);
    QJSEngine engine;
    engine.installExtensions(QJSEngine::ConsoleExtension);
    // Keeps the engine's garbage collector from deleting the document, which has no parent and is
    // still needed after the engine is gone.
    QJSEngine::setObjectOwnership(document.get(), QJSEngine::CppOwnership);
    QJSValue global = engine.globalObject();
    global.setProperty(QStringLiteral("document"), engine.newQObject(document.get()));
    global.setProperty(QStringLiteral("config"), HtmlTemplateScript::snapshot(engine, config));
    global.setProperty(QStringLiteral("output"), HtmlTemplateScript::snapshot(engine, output));
    global.setProperty(QStringLiteral("formvalue"), HtmlTemplateScript::scriptValues(engine, formValues));

    // Read from the live object, since the snapshot above exists just for the script. A null
    // output gives an empty name.
    QString outputFile = output ? output->property("filename").toString() : QString();
    if (project)
        outputFile = project->expandFilename(outputFile, true);
    if (!outputFile.isEmpty()) {
        // Scripts get the output file as seen from the page: with the page in "/out" and the
        // output at "/out/media/tour.js" it is "media/tour.js".
        const QString relative = QDir(QFileInfo(pageFileName).absolutePath()).relativeFilePath(outputFile);
        if (!relative.isEmpty())
            outputFile = QDir::fromNativeSeparators(relative);
    }
    // Taken after the path was made relative, so "media/tour.js" gives "media" and a file beside
    // the page gives ".".
    const QString base = QFileInfo(outputFile).path();
    global.setProperty(QStringLiteral("outputfile"), outputFile);
    // Defined even though it is false, because reading an undeclared global would throw in the
    // script.
    global.setProperty(QStringLiteral("outputvrskinfile"), false);
    global.setProperty(QStringLiteral("outputbase"), base.isEmpty() ? QStringLiteral(".") : base);

    // The globals have to be in place by now. If the script fails, the exception passes through
    // and the unique pointer frees the partly filled document.
    HtmlTemplateScript::evaluate(engine, documentCode);
    return document.release();
}
