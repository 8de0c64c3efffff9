#include "output/wzwrittenfiles.h"

#include "base/wzcontentdigests.h"
#include "base/wzdigest.h"
#include "base/wzfilegate.h"
#include "base/wzsavefile.h"
#include "base/wzsystemutils.h"
#include "base/wzuserseal.h"
#include "base/wzwritejournal.h"
#include "output/exporttext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <unistd.h>

namespace {

constexpr char recordMagic[] = "rotavista-written";
constexpr char recordVersion[] = "2";
// Far more than the first line of a record: a longer one is no record's.
constexpr qint64 maxHeaderBytes = 256;

QByteArray payloadDigest(const QByteArray &payload)
{
    return WzDigest::hexOf(payload);
}

QByteArray kindName(WzWrittenFiles::Kind kind)
{
    return kind == WzWrittenFiles::Kind::Package ? QByteArrayLiteral("package") : QByteArrayLiteral("page");
}

QByteArray field(const QByteArray &value)
{
    return value.isEmpty() ? QByteArrayLiteral("-") : value;
}

QByteArray unfield(const QByteArray &value)
{
    return value == "-" ? QByteArray() : value;
}

QByteArray encodedPath(const QString &path)
{
    return QFile::encodeName(path).toPercentEncoding("/");
}

QString decodedPath(const QByteArray &field)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

} // namespace

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

WzWrittenFiles::WzWrittenFiles(const QString &folder)
    : m_folder(cleanAbsolute(folder))
    , m_path(QDir(m_folder).filePath(QLatin1String(fileName)))
{
    read();
}

void WzWrittenFiles::read()
{
    // The output folder may hold anything (a received project's): only a regular file, not
    // through a link, goes to the reader, and only its first line is read before it is known
    // to be a record of this user's.
    WzFileGate gate;
    gate.allowFiles({m_path});
    const std::unique_ptr<QFile> file = gate.openFile(m_path).takeDevice();
    if (!file)
        return;
    const QByteArray header = file->readLine(maxHeaderBytes + 1).trimmed();
    const QList<QByteArray> fields = header.split(' ');
    if (fields.size() != 5 || fields.at(0) != recordMagic || fields.at(1) != recordVersion)
        return;
    const QByteArray sealed = header.left(header.lastIndexOf(' '));
    if (fields.at(4) != WzUserSeal::of(sealed))
        return;
    bool isNumber = false;
    const qint64 size = fields.at(2).toLongLong(&isNumber);
    if (!isNumber || size < 0 || size > maxBytes)
        return;
    const QByteArray payload = file->read(size);
    if (payload.size() != size || payloadDigest(payload) != fields.at(3) || !parse(payload))
        m_parts.clear();
}

bool WzWrittenFiles::parse(const QByteArray &payload)
{
    Part *current = nullptr;
    for (const QByteArray &line : payload.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> fields = line.split(' ');
        if (fields.at(0) == "P" && (fields.size() == 4 || fields.size() == 5)) {
            m_parts.append(Part{decodedPath(fields.at(3)),
                                fields.at(1) == "package" ? Kind::Package : Kind::Page,
                                fields.at(2) == "open",
                                fields.value(4),
                                {},
                                {}});
            current = &m_parts.last();
        } else if (fields.at(0) == "F" && fields.size() == 5 && current) {
            const Written written{unfield(fields.at(1)), fields.at(2), unfield(fields.at(3))};
            current->files.insert(QDir::cleanPath(QDir(m_folder).filePath(decodedPath(fields.at(4)))), written);
            WzContentDigests::remember(written.fingerprint, written.digest);
        } else if (fields.at(0) == "S" && fields.size() == 3 && current) {
            current->sources.insert(fields.at(1), fields.at(2));
            WzContentDigests::remember(fields.at(1), fields.at(2));
        } else {
            return false;
        }
    }
    return true;
}

QByteArray WzWrittenFiles::text() const
{
    QByteArray payload;
    for (const Part &part : m_parts) {
        payload += "P " + kindName(part.kind) + ' ' + (part.open ? "open " : "done ") + encodedPath(part.output)
                   + (part.project.isEmpty() ? QByteArray() : ' ' + part.project) + '\n';
        for (auto file = part.files.cbegin(); file != part.files.cend(); ++file) {
            payload += "F " + field(file->fingerprint) + ' ' + file->digest + ' ' + field(file->key) + ' '
                       + encodedPath(QDir(m_folder).relativeFilePath(file.key())) + '\n';
        }
        for (auto source = part.sources.cbegin(); source != part.sources.cend(); ++source)
            payload += "S " + source.key() + ' ' + source.value() + '\n';
    }
    const QByteArray header = QByteArray(recordMagic) + ' ' + recordVersion + ' ' + QByteArray::number(payload.size())
                              + ' ' + payloadDigest(payload);
    return header + ' ' + WzUserSeal::of(header) + '\n' + payload;
}

WzWrittenFiles::Part *WzWrittenFiles::part(const QString &output, Kind kind)
{
    const auto found = std::find_if(m_parts.begin(), m_parts.end(),
                                    [&](const Part &part) { return part.output == output && part.kind == kind; });
    if (found != m_parts.end())
        return &*found;
    m_parts.append(Part{output, kind, false, {}, {}, {}});
    return &m_parts.last();
}

bool WzWrittenFiles::isAsWritten(const QString &path, const Written &written)
{
    const QByteArray fingerprint = WzContentDigests::fingerprint(path);
    if (!fingerprint.isEmpty() && fingerprint == written.fingerprint)
        return true;
    // Its times changed (a copy, a backup of hard links, new permissions): its content tells.
    const QByteArray digest = WzContentDigests::of(path);
    return !digest.isEmpty() && digest == written.digest;
}

bool WzWrittenFiles::holds(const QString &path, const QByteArray &key) const
{
    if (key.isEmpty())
        return false;
    const QString clean = cleanAbsolute(path);
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        const auto found = part.files.constFind(clean);
        return !part.open && found != part.files.cend() && found->key == key && isAsWritten(clean, *found);
    });
}

bool WzWrittenFiles::records(const QString &path) const
{
    const QString clean = cleanAbsolute(path);
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) { return part.files.contains(clean); });
}

QList<WzWrittenFiles::Recorded> WzWrittenFiles::recordedFiles() const
{
    QList<Recorded> files;
    for (const Part &part : m_parts) {
        for (auto file = part.files.cbegin(); file != part.files.cend(); ++file)
            files.append({file.key(), part.output, part.project});
    }
    return files;
}

bool WzWrittenFiles::claims(const QString &path, const Part *except) const
{
    const QString clean = cleanAbsolute(path);
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        if (except && part.output == except->output && part.kind == except->kind)
            return false;
        const auto found = part.files.constFind(clean);
        return found != part.files.cend() && isAsWritten(clean, *found);
    });
}

bool WzWrittenFiles::write(WzWriteJournal *journal, QString *reason) const
{
    // Put in its place whole, as it is read: whatever stands there, a link included, is replaced,
    // never written through.
    // file-gate: the program's own record in the output's folder, put in place by a rename that replaces whatever
    // stands there, a link included
    WzReplacingFile file(m_path);
    const auto failed = [&](const QString &why) {
        *reason = exportText("the record '%1' could not be written: %2").arg(QDir::toNativeSeparators(m_path), why);
        return false;
    };
    if (journal && (!journal->aboutToWrite(file.temporaryName(), reason) || !journal->aboutToReplace(m_path, reason)))
        return false;
    if (!file.open())
        return failed(file.errorString());
    const QByteArray bytes = text();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed(file.errorString());
    return true;
}

bool WzWrittenFiles::open(const QString &output, Kind kind, const QByteArray &project, WzWriteJournal *journal,
                          QString *reason)
{
    m_output = output;
    m_kind = kind;
    Part *mine = part(output, kind);
    mine->open = true;
    mine->project = project;
    return write(journal, reason);
}

bool WzWrittenFiles::commit(const QHash<QString, QByteArray> &files, const QHash<QByteArray, QByteArray> &sources,
                            const QStringList &folders, const QList<const WzWrittenFiles *> &others,
                            WzWriteJournal *journal, QString *reason,
                            const std::function<bool(const QString &path)> &mayRemove, const QStringList &stale)
{
    Part now{m_output, m_kind, false, part(m_output, m_kind)->project, {}, {}};
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = cleanAbsolute(file.key());
        // A file listed that could not be written, or that is no file of ours to record.
        const QByteArray digest = WzContentDigests::of(path);
        if (digest.isEmpty() || isOutputRecordPath(path))
            continue;
        now.files.insert(path, {WzContentDigests::fingerprint(path), digest, file.value()});
    }
    for (auto source = sources.cbegin(); source != sources.cend(); ++source)
        now.sources.insert(source.key(), source.value());
    m_leftBehind.clear();
    const QList<Part> parts = m_parts;
    Part *mine = part(m_output, m_kind);
    const Part before = *mine;
    *mine = now;
    // The parts of outputs the project no longer has: what they wrote goes, as far as no other
    // part claims it.
    QList<Part> gone;
    for (qsizetype i = m_parts.size() - 1; i >= 0; --i) {
        if (stale.contains(m_parts.at(i).output) && m_parts.at(i).output != m_output)
            gone << m_parts.takeAt(i);
    }
    const Part nothing{{}, Kind::Page, false, {}, {}, {}};
    bool removed = removeLeftOvers(before, now, folders, others, journal, reason, mayRemove);
    for (const Part &part : std::as_const(gone))
        removed = removed && removeLeftOvers(part, nothing, folders, others, journal, reason, mayRemove);
    if (!removed) {
        m_parts = parts;
        return false;
    }
    return write(journal, reason);
}

bool WzWrittenFiles::removeLeftOvers(const Part &before, const Part &now, const QStringList &folders,
                                     const QList<const WzWrittenFiles *> &others, WzWriteJournal *journal,
                                     QString *reason, const std::function<bool(const QString &path)> &mayRemove) const
{
    // Another export's file stays while it holds what that export wrote; one that another
    // export wrote over since is the file of that one alone.
    const auto claimedElsewhere = [&](const QString &path) {
        return claims(path, &now) || std::any_of(others.cbegin(), others.cend(), [&](const WzWrittenFiles *other) {
                   return other && other->claims(path, nullptr);
               });
    };
    // The folder of each output folder a file lies in, so that the folders it leaves empty go
    // up to there.
    const auto outputFolderOf = [&](const QString &path) -> QString {
        for (const QString &folder : folders) {
            const QString clean = cleanAbsolute(folder);
            if (writesInsideFolder(path, clean) && !isHiddenBelow(path, clean))
                return clean;
        }
        return {};
    };
    QSet<QString> emptied;
    for (auto file = before.files.cbegin(); file != before.files.cend(); ++file) {
        const QString &path = file.key();
        if (now.files.contains(path) || isOutputRecordPath(path) || claimedElsewhere(path)
            || (mayRemove && !mayRemove(path)))
            continue;
        const QString outputFolder = outputFolderOf(path);
        // Only the very file written: the journal's copy of it would already change its identity.
        if (outputFolder.isEmpty())
            continue;
        if (!isAsWritten(path, *file)) {
            // Changed since it was written: whoever changed it has it now, and is told.
            // file-gate: removes what an earlier export of this output wrote, as its sealed record lists it, inside the
            // output's folder
            if (QFileInfo::exists(path))
                m_leftBehind << path;
            continue;
        }
        if (journal && !journal->aboutToWrite(path, reason))
            return false;
        // file-gate: removes what an earlier export of this output wrote, as its sealed record lists it, inside the
        // output's folder
        if (::unlink(QFile::encodeName(path).constData()) != 0)
            continue;
        for (QString folder = QFileInfo(path).absolutePath(); folder.startsWith(outputFolder + QLatin1Char('/'));
             folder = QFileInfo(folder).absolutePath())
            emptied.insert(folder);
    }
    // Deepest first: a folder goes once the folders in it went.
    QStringList folderList(emptied.cbegin(), emptied.cend());
    std::sort(folderList.begin(), folderList.end(),
              [](const QString &a, const QString &b) { return a.count(QLatin1Char('/')) > b.count(QLatin1Char('/')); });
    for (const QString &folder : std::as_const(folderList)) {
        if (journal)
            journal->removeEmptyFolder(folder);
        else
            // file-gate: removes what an earlier export of this output wrote, as its sealed record lists it, inside the
            // output's folder
            ::rmdir(QFile::encodeName(folder).constData());
    }
    return true;
}
