#include "output/wzwrittenfiles.h"

#include "base/wzcontentdigests.h"
#include "base/wzdigest.h"
#include "base/wzfilegate.h"
#include "base/wzsavefile.h"
#include "base/wzsealedlines.h"
#include "base/wzsystemutils.h"
#include "base/wzuserseal.h"
#include "base/wzwritejournal.h"
#include "output/exporttext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr char recordMagic[] = "rotavista-written";
constexpr char recordVersion[] = "4";
// The version before this one, which knew no place: read, its files outside its own folder left out.
constexpr char placelessRecordVersion[] = "3";
// The version before, read so that the outputs it wrote are known: a sealed first line that
// names the size and digest of the lines after it.
constexpr char earlierRecordVersion[] = "2";
// Far more than the first line of a record: a longer one is no record's.
constexpr qint64 maxHeaderBytes = 256;
constexpr qint64 recordReadBlock = 1 << 16;

// The kinds of the record's lines: its first, a part, a file a part holds, a source the part's
// export read, and its last, which seals the digest of the lines before it, so that a record cut
// short or put together from others is no record.
constexpr char recordHeader = 'M';
constexpr char recordPart = 'P';
constexpr char recordFile = 'H';
constexpr char recordSource = 'I';
constexpr char recordEnd = 'E';
// The line a run's log holds, after the end, for the part the run opened.
constexpr char runOpened = 'O';
// The line after the end naming the run that committed the record.
constexpr char runCommitted = 'C';

// The seal of the folder a record was written for, its links resolved: it names the folder to
// nobody, and tells a record that was copied or moved from one at its place.
QByteArray placeSeal(const QString &folder)
{
    // file-gate: the output's folder as its record names it, resolved; nothing is read
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return WzUserSeal::of("record place " + QFile::encodeName(canonical.isEmpty() ? folder : canonical));
}

bool liesIn(const QString &path, const QString &folder)
{
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

bool isRecordKind(char kind)
{
    return kind == recordHeader || kind == recordPart || kind == recordFile || kind == recordSource
           || kind == recordEnd;
}

QByteArray kindName(WzWrittenFiles::Kind kind)
{
    return kind == WzWrittenFiles::Kind::Package ? QByteArrayLiteral("package") : QByteArrayLiteral("page");
}

QString earlierPath(const QByteArray &field)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(field));
}

WzWrittenFiles::Kind kindNamed(const QByteArray &name)
{
    return name == "package" ? WzWrittenFiles::Kind::Package : WzWrittenFiles::Kind::Page;
}

} // namespace

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QByteArray outputProjectTag(const QString &projectFile)
{
    // file-gate: the project file's place, resolved, for the tag its exports' records keep; nothing is read
    const QString canonical = QFileInfo(projectFile).canonicalFilePath();
    return canonical.isEmpty() ? QByteArray() : WzUserSeal::of("project " + QFile::encodeName(canonical));
}

WzWrittenFiles::WzWrittenFiles(const QString &folder)
    : m_folder(cleanAbsolute(folder))
    , m_path(QDir(m_folder).filePath(QLatin1String(fileName)))
    , m_earlierPath(QDir(m_folder).filePath(QLatin1String(earlierWrittenRecordName)))
{
    read();
}

void WzWrittenFiles::read()
{
    // Until an export commits here, the record is where the version before kept it; a run under
    // way here may have begun its log in the record's place meanwhile.
    // file-gate: the program's own record in the output's folder, only looked at here; the gate below reads it
    // file-gate: the program's own record in the output's folder, only looked at here; the gate below reads it
    const bool here = QFileInfo(m_path).exists() || QFileInfo(m_path).isSymLink();
    if (!here) {
        readFile(m_earlierPath);
        return;
    }
    const Found found = readFile(m_path);
    // Something there that is no record of this user's: the export says what it is.
    m_unreadable = found == Found::NoRecord;
    if (found == Found::LogAlone) {
        // A run's log where there was no record: its files are not known until it is taken back.
        m_runLogged = true;
        readFile(m_earlierPath);
    }
}

WzWrittenFiles::Found WzWrittenFiles::readFile(const QString &path)
{
    // The output folder may hold anything (a received project's): only a regular file, not
    // through a link, goes to the reader, and each line is read only once the one before is
    // known to be this user's.
    WzFileGate gate;
    gate.allowFiles({path});
    const std::unique_ptr<QFile> file = gate.openFile(path).takeDevice();
    if (!file)
        return Found::NoRecord;
    if (file->atEnd())
        return Found::LogAlone;
    const QByteArray earlierHeader = QByteArray(recordMagic) + ' ' + earlierRecordVersion + ' ';
    bool logAlone = false;
    const bool earlier = file->peek(earlierHeader.size()) == earlierHeader;
    m_placeUnknown = earlier;
    const bool whole = earlier ? readEarlierVersion(*file) : readLines(*file, &logAlone);
    if (!whole) {
        m_parts.clear();
        m_atItsPlace = m_placeUnknown = false;
    }
    return whole ? Found::Record : logAlone ? Found::LogAlone : Found::NoRecord;
}

bool WzWrittenFiles::readLines(QIODevice &file, bool *logAlone)
{
    WzDigest::Stream linesBefore;
    bool started = false;
    bool placeless = false;
    bool ended = false;
    bool opened = false;
    Part *current = nullptr;
    WzSealedLineReader reader([&](const QList<QByteArray> &fields) {
        const QByteArray &kind = fields.at(0);
        if (kind.size() != 1 || (!started && kind.at(0) != recordHeader)) {
            // A log with no record before it: a run's, begun where there was none.
            *logAlone = !started && kind.size() == 1 && !isRecordKind(kind.at(0));
            return false;
        }
        // After the end, the log of a run under way (or stopped) into the folder: nothing of the
        // record's but the part that run opened.
        if (ended) {
            // The line naming the run that committed the record is the record's; any other is a run's.
            m_runLogged = m_runLogged || kind != QByteArray(1, runCommitted);
            return takeLogLine(fields, &opened);
        }
        bool known = true;
        switch (kind.at(0)) {
        case recordHeader:
            known = !started && fields.size() >= 3 && fields.at(1) == recordMagic
                    && ((fields.size() == 4 && fields.at(2) == recordVersion)
                        || (fields.size() == 3 && fields.at(2) == placelessRecordVersion));
            // Written for this very folder, or carried here: then it claims nothing outside it.
            m_atItsPlace = known && fields.size() == 4 && fields.at(3) == placeSeal(m_folder);
            placeless = fields.size() == 3;
            m_placeUnknown = placeless;
            started = true;
            break;
        case recordPart:
            current = fields.size() == (placeless ? 5 : 6)
                          ? addPart(fields.at(1), fields.at(2), WzSealedLines::pathOf(fields.at(3)),
                                    WzSealedLines::unfield(fields.at(4)),
                                    placeless ? QString() : WzSealedLines::pathOf(fields.at(5)))
                          : nullptr;
            known = current != nullptr;
            break;
        case recordFile:
            known =
                fields.size() == 5 && current
                && addFile(*current, WzSealedLines::pathOf(fields.at(4)),
                           {WzSealedLines::unfield(fields.at(1)), fields.at(2), WzSealedLines::unfield(fields.at(3))});
            break;
        case recordSource:
            known = fields.size() == 3 && current;
            if (known)
                addSource(*current, fields.at(1), fields.at(2));
            break;
        case recordEnd:
            ended = fields.size() == 2 && fields.at(1) == linesBefore.hexResult();
            return ended;
        default:
            known = false;
        }
        linesBefore.add(fields.join(' ') + '\n');
        return known;
    });
    // Read to where the file ended when it was read: a run under way into the folder may be
    // appending to its log meanwhile, or have been taken back as the next began, so that a line of
    // its log reads torn. A log line that is no line of ours is the journal's to refuse; the
    // record before it stands, sealed line by line and whole by its last.
    QByteArray block(recordReadBlock, Qt::Uninitialized);
    for (qint64 total = 0;;) {
        const qint64 got = file.read(block.data(), std::min(recordReadBlock, maxBytes + 1 - total));
        if (got == 0)
            break;
        total += got;
        if (got < 0 || total > maxBytes)
            return false;
        if (!reader.add(block.constData(), got))
            return opened || (ended && reader.status() != WzSealedLineReader::Status::Refused);
    }
    return ended && reader.status() == WzSealedLineReader::Status::Reading;
}

bool WzWrittenFiles::takeLogLine(const QList<QByteArray> &fields, bool *opened)
{
    const char kind = fields.at(0).at(0);
    if (isRecordKind(kind))
        return false;
    if (kind != runOpened)
        return true;
    // The part the run opened; the rest of the log is the journal's to read.
    const QString output = fields.size() == 4 ? WzSealedLines::pathOf(fields.at(2)) : QString();
    if (output.isEmpty() || (fields.at(1) != "page" && fields.at(1) != "package"))
        return false;
    Part *opening = part(output, kindNamed(fields.at(1)));
    opening->open = true;
    opening->project = WzSealedLines::unfield(fields.at(3));
    *opened = true;
    return false;
}

bool WzWrittenFiles::readEarlierVersion(QIODevice &file)
{
    const QByteArray header = file.readLine(maxHeaderBytes + 1).trimmed();
    const QList<QByteArray> fields = header.split(' ');
    if (fields.size() != 5)
        return false;
    const QByteArray sealed = header.left(header.lastIndexOf(' '));
    if (fields.at(4) != WzUserSeal::of(sealed))
        return false;
    bool isNumber = false;
    const qint64 size = fields.at(2).toLongLong(&isNumber);
    if (!isNumber || size < 0 || size > maxBytes)
        return false;
    const QByteArray payload = file.read(size);
    if (payload.size() != size || WzDigest::hexOf(payload) != fields.at(3))
        return false;
    Part *current = nullptr;
    for (const QByteArray &line : payload.split('\n')) {
        if (line.isEmpty())
            continue;
        const QList<QByteArray> parts = line.split(' ');
        bool known = false;
        if (parts.at(0) == "P" && (parts.size() == 4 || parts.size() == 5)) {
            current = addPart(parts.at(1), parts.at(2), earlierPath(parts.at(3)), parts.value(4), {});
            known = current != nullptr;
        } else if (parts.at(0) == "F" && parts.size() == 5 && current) {
            known = addFile(*current, earlierPath(parts.at(4)),
                            {WzSealedLines::unfield(parts.at(1)), parts.at(2), WzSealedLines::unfield(parts.at(3))});
        } else if (parts.at(0) == "S" && parts.size() == 3 && current) {
            addSource(*current, parts.at(1), parts.at(2));
            known = true;
        }
        if (!known)
            return false;
    }
    return true;
}

WzWrittenFiles::Part *WzWrittenFiles::addPart(const QByteArray &kind, const QByteArray &state, const QString &output,
                                              const QByteArray &project, const QString &page)
{
    if (output.isEmpty() || (kind != "page" && kind != "package") || (state != "open" && state != "done"))
        return nullptr;
    m_parts.append(Part{output, kindNamed(kind), state == "open", project, {}, {}, {}});
    if (!page.isEmpty() && isClaimable(QDir::cleanPath(QDir(m_folder).filePath(page))))
        m_parts.last().page = QDir::cleanPath(QDir(m_folder).filePath(page));
    return &m_parts.last();
}

bool WzWrittenFiles::addFile(Part &part, const QString &relativePath, const Written &written)
{
    if (relativePath.isEmpty() || written.digest.isEmpty())
        return false;
    const QString path = QDir::cleanPath(QDir(m_folder).filePath(relativePath));
    // What a record found elsewhere says of files outside its folder is of another place.
    if (isClaimable(path))
        part.files.insert(path, written);
    WzContentDigests::remember(written.fingerprint, written.digest);
    return true;
}

bool WzWrittenFiles::isClaimable(const QString &path) const
{
    // The versions before knew no place: until the next export writes the record anew, their
    // files beside the folder are claimed by their bytes alone.
    return m_atItsPlace || m_placeUnknown || liesIn(path, m_folder);
}

void WzWrittenFiles::addSource(Part &part, const QByteArray &fingerprint, const QByteArray &digest)
{
    part.sources.insert(fingerprint, digest);
    WzContentDigests::remember(fingerprint, digest);
}

QByteArray WzWrittenFiles::text() const
{
    QList<QByteArray> lines;
    WzDigest::Stream linesBefore;
    const auto add = [&](const QList<QByteArray> &fields) {
        lines << WzSealedLines::line(fields);
        linesBefore.add(fields.join(' ') + '\n');
    };
    add({QByteArray(1, recordHeader), recordMagic, recordVersion, placeSeal(m_folder)});
    for (const Part &part : m_parts) {
        add({QByteArray(1, recordPart), kindName(part.kind), part.open ? "open" : "done",
             WzSealedLines::pathField(part.output), WzSealedLines::field(part.project),
             part.page.isEmpty() ? QByteArrayLiteral("-")
                                 : WzSealedLines::pathField(QDir(m_folder).relativeFilePath(part.page))});
        for (auto file = part.files.cbegin(); file != part.files.cend(); ++file) {
            add({QByteArray(1, recordFile), WzSealedLines::field(file->fingerprint), file->digest,
                 WzSealedLines::field(file->key),
                 WzSealedLines::pathField(QDir(m_folder).relativeFilePath(file.key()))});
        }
        for (auto source = part.sources.cbegin(); source != part.sources.cend(); ++source)
            add({QByteArray(1, recordSource), source.key(), source.value()});
    }
    lines << WzSealedLines::line({QByteArray(1, recordEnd), linesBefore.hexResult()});
    return lines.join();
}

WzWrittenFiles::Part *WzWrittenFiles::part(const QString &output, Kind kind)
{
    const auto found = std::find_if(m_parts.begin(), m_parts.end(),
                                    [&](const Part &part) { return part.output == output && part.kind == kind; });
    if (found != m_parts.end())
        return &*found;
    m_parts.append(Part{output, kind, false, {}, {}, {}, {}});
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

std::optional<WzWrittenFiles::Output> WzWrittenFiles::written(const QString &output, Kind kind,
                                                              const QByteArray &project) const
{
    if (!m_atItsPlace || project.isEmpty())
        return std::nullopt;
    const auto found = std::find_if(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        return part.output == output && part.kind == kind && !part.open && part.project == project;
    });
    if (found == m_parts.cend())
        return std::nullopt;
    Output written{QDir(m_folder).filePath(output), found->page, {}};
    for (auto file = found->files.cbegin(); file != found->files.cend(); ++file) {
        if (isAsWritten(file.key(), *file))
            written.files << file.key();
    }
    return written;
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

bool WzWrittenFiles::claimedBy(const QString &path, const QString &output) const
{
    const QString clean = cleanAbsolute(path);
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part &part) {
        const auto found = part.files.constFind(clean);
        return part.output == output && found != part.files.cend() && isAsWritten(clean, *found);
    });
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
    // With a journal, the record takes its place when the run commits, with the run's writes.
    if (journal)
        return journal->setRecord(text(), reason);
    // Put in its place whole, as it is read: whatever stands there, a link included, is replaced,
    // never written through.
    // file-gate: the program's own record in the output's folder, put in place by a rename that replaces whatever
    // stands there, a link included
    WzReplacingFile file(m_path);
    const auto failed = [&](const QString &why) {
        *reason = exportText("the record '%1' could not be written: %2").arg(QDir::toNativeSeparators(m_path), why);
        return false;
    };
    // file-gate: the program's own folder for its records in the output's folder
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return failed(exportText("its folder cannot be made"));
    if (!file.open())
        return failed(file.errorString());
    const QByteArray bytes = text();
    if (file.write(bytes) != bytes.size() || !file.commit())
        return failed(file.errorString());
    return true;
}

bool WzWrittenFiles::open(const QString &output, Kind kind, const QByteArray &project, WzWriteJournal *journal,
                          QString *reason, const QString &page)
{
    m_output = output;
    m_kind = kind;
    Part *mine = part(output, kind);
    mine->open = true;
    mine->project = project;
    mine->page = page.isEmpty() ? QString() : cleanAbsolute(page);
    // With a journal, the part is marked open in the run's log, after the record.
    if (journal) {
        return journal->note({kindName(kind), WzSealedLines::pathField(output), WzSealedLines::field(project)}, reason);
    }
    return write(journal, reason);
}

bool WzWrittenFiles::commit(const QHash<QString, QByteArray> &files, const QHash<QByteArray, QByteArray> &sources,
                            const QStringList &folders, const QList<const WzWrittenFiles *> &others,
                            WzWriteJournal *journal, QString *reason,
                            const std::function<bool(const QString &path)> &mayRemove, const QStringList &stale,
                            const QHash<QString, WzOutputFolder::Written> &digested)
{
    Part now{m_output, m_kind, false, part(m_output, m_kind)->project, part(m_output, m_kind)->page, {}, {}};
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        const QString path = cleanAbsolute(file.key());
        // A file listed that could not be written, or that is no file of ours to record.
        const auto taken = digested.constFind(path);
        const QByteArray digest = taken == digested.cend()
                                      ? WzContentDigests::of(path)
                                      : WzContentDigests::ofWritten(path, taken->status, taken->digest);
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
    const Part nothing{{}, Kind::Page, false, {}, {}, {}, {}};
    bool removed = removeLeftOvers(before, now, folders, others, journal, reason, mayRemove);
    for (const Part &part : std::as_const(gone))
        removed = removed && removeLeftOvers(part, nothing, folders, others, journal, reason, mayRemove);
    if (!removed) {
        m_parts = parts;
        return false;
    }
    return write(journal, reason) && removeEarlierRecord(journal, reason);
}

bool WzWrittenFiles::removeEarlierRecord(WzWriteJournal *journal, QString *reason) const
{
    // Kept by the journal, it comes back when the run is taken back.
    // file-gate: the record the version before kept in the output's folder, taken over by this one
    // file-gate: the record the version before kept in the output's folder, taken over by this one
    if (!QFileInfo(m_earlierPath).exists() && !QFileInfo(m_earlierPath).isSymLink())
        return true;
    if (journal && !journal->aboutToRemove(m_earlierPath, reason))
        return false;
    // file-gate: the record the version before kept in the output's folder, taken over by this one
    if (::unlink(QFile::encodeName(m_earlierPath).constData()) != 0 && errno != ENOENT) {
        const int error = errno;
        *reason = exportText("the record '%1' could not be removed: %2")
                      .arg(QDir::toNativeSeparators(m_earlierPath), QString::fromLocal8Bit(std::strerror(error)));
        return false;
    }
    return true;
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
        if (journal && !journal->aboutToRemove(path, reason))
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
