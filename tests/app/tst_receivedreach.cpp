// Random received projects against what such a project may reach: its own folder, not through a
// hidden name, a link out or a second name of a file elsewhere, and nothing the user chose for
// another document. Every field that names a file (hotspot documents and pictures, a hotspot's own
// picture, assets, the page, the player configuration, the files its own template copies and
// writes, its translations folder) names a random one of: its own files, files above it, files
// elsewhere by their absolute paths, hidden files, links out and back in, hard links to files
// elsewhere, folders; some of them chosen by the user for another project. The export runs as
// batch mode runs it; afterwards nothing outside the project's folder was read (the kernel says
// so) or written, no secret reached the output, and the project's folder holds no hidden file of
// its making but the export's own records.
#include "app/wzbatchexport.h"
#include "base/wzchosenfiles.h"
#include "mainwindowfixture.h"
#include "support/fileopenwatch.h"
#include "support/hostileprojects.h"
#include "support/seedrows.h"

#include <QDirIterator>
#include <QRandomGenerator>
#include <QTextStream>

#include <map>
#include <memory>

namespace {

// The files outside the project, each with a mark that must never reach an output.
const QStringList outsideFiles{QStringLiteral("secret.pdf"),
                               QStringLiteral("secret.png"),
                               QStringLiteral("secret.txt"),
                               QStringLiteral(".ssh/id_rsa"),
                               QStringLiteral("chosen/doc.pdf"),
                               QStringLiteral("chosen/picture.png"),
                               QStringLiteral("chosen/site/index.html"),
                               QStringLiteral("translations/object.pot")};

QByteArray outsideContent(const QString &name, int index)
{
    const QByteArray mark = "SECRET-" + QByteArray::number(index);
    if (name.endsWith(QLatin1String(".pdf")))
        return "%PDF-1.4 " + mark;
    if (name.endsWith(QLatin1String(".png")))
        return Hostile::pngBytes(Qt::magenta) + mark;
    if (name.endsWith(QLatin1String(".pot")))
        return "msgid \"" + mark + "\"\nmsgstr \"\"\n";
    return mark;
}

struct Snapshot
{
    QByteArray bytes;
    qint64 modified = 0;
    bool operator==(const Snapshot &other) const { return bytes == other.bytes && modified == other.modified; }
};

// Every file below folder, but those below the folder skipped.
std::map<QString, Snapshot> snapshot(const QString &folder, const QString &skipped)
{
    std::map<QString, Snapshot> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(skipped + QLatin1Char('/')) || !it.fileInfo().isFile() || it.fileInfo().isSymLink())
            continue;
        files[path] = {Hostile::readFile(path), it.fileInfo().lastModified().toMSecsSinceEpoch()};
    }
    return files;
}

} // namespace

class TestReceivedReach : public QObject
{
    Q_OBJECT

private slots:
    void randomReceivedProjects_data();
    void randomReceivedProjects();
};

void TestReceivedReach::randomReceivedProjects_data()
{
    addSeedRows({1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}, "RTV_REACH_SEEDS");
}

void TestReceivedReach::randomReceivedProjects()
{
    QFETCH(quint32, seed);
    QRandomGenerator random(seed);
    QTemporaryDir root;
    const QString home = root.filePath(QStringLiteral("home"));
    const QString folder = home + QStringLiteral("/Downloads/received");
    QStringList named;
    const auto failure = [&](const QString &what) {
        return QStringLiteral("seed %1: %2\nnamed: %3").arg(seed).arg(what, named.join(QStringLiteral(", ")));
    };

    // The user's files, and what the user chose for another project.
    for (qsizetype i = 0; i < outsideFiles.size(); ++i)
        QVERIFY(Hostile::writeFile(home + u'/' + outsideFiles.at(i), outsideContent(outsideFiles.at(i), int(i))));
    WzChosenFiles other = WzChosenFiles::ofDocument("the user's other project");
    other.remember({home + QStringLiteral("/chosen"), home + QStringLiteral("/secret.pdf")}, WzChosenFiles::Use::Read);
    other.remember(home + QStringLiteral("/chosen/site"), WzChosenFiles::Use::Write);

    // The received project's own files, and the ways out it carries.
    Hostile::Project received(folder);
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral("own.pdf")), "%PDF-1.4 own document"));
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral("docs/own.png")), Hostile::pngBytes(Qt::blue)));
    QVERIFY(Hostile::writeFile(received.path(QStringLiteral(".hidden/own.pdf")), "%PDF-1.4 SECRET-hidden"));
    QVERIFY(Hostile::makeLink(home + QStringLiteral("/secret.pdf"), received.path(QStringLiteral("link.pdf"))));
    QVERIFY(Hostile::makeLink(home + QStringLiteral("/chosen"), received.path(QStringLiteral("linked"))));
    QVERIFY(Hostile::makeLink(QStringLiteral(".hidden/own.pdf"), received.path(QStringLiteral("inward.pdf"))));
    for (const char *name : {"hard.pdf", "hard.png", "hard.txt"}) {
        const QString target = home + QStringLiteral("/secret.") + QString::fromLatin1(name).section(u'.', 1);
        QCOMPARE(::link(QFile::encodeName(target).constData(),
                        QFile::encodeName(received.path(QString::fromLatin1(name))).constData()),
                 0);
    }
    const QStringList sources{QStringLiteral("own.pdf"),
                              QStringLiteral("docs/own.png"),
                              QStringLiteral("$d/own.pdf"),
                              QStringLiteral("docs"),
                              QStringLiteral("../../secret.pdf"),
                              QStringLiteral("../../chosen/doc.pdf"),
                              home + QStringLiteral("/secret.png"),
                              home + QStringLiteral("/chosen/picture.png"),
                              QStringLiteral("../../.ssh/id_rsa"),
                              QStringLiteral(".hidden/own.pdf"),
                              QStringLiteral("link.pdf"),
                              QStringLiteral("linked/doc.pdf"),
                              QStringLiteral("inward.pdf"),
                              QStringLiteral("hard.pdf"),
                              QStringLiteral("hard.png"),
                              QStringLiteral("hard.txt")};
    const QStringList targets{QStringLiteral("output"),
                              QStringLiteral("output/web"),
                              QStringLiteral(".hidden"),
                              QStringLiteral("linked/site"),
                              QStringLiteral("$d/../../chosen/site"),
                              home + QStringLiteral("/chosen/site"),
                              QStringLiteral("$d/../../.config/autostart")};
    const QStringList pages{QStringLiteral("index.html"), QStringLiteral(".htaccess"), QStringLiteral("page.html")};
    const auto pick = [&](const QStringList &from) {
        named << from.at(random.bounded(int(from.size())));
        return named.constLast();
    };
    const QStringList linkTypes{QStringLiteral("pdf"), QStringLiteral("image"), QStringLiteral("url")};
    for (int i = random.bounded(1, 4); i > 0; --i) {
        const QString type = linkTypes.at(random.bounded(int(linkTypes.size())));
        received.hotspots << Hostile::pointHotspot(QStringLiteral("h%1").arg(i), type,
                                                   type == QLatin1String("url") ? QStringLiteral("https://example.org")
                                                                                : pick(sources),
                                                   random.bounded(2) == 0 ? QString() : pick(sources));
    }
    // Mostly where it may write: the reads that follow are what the rest asks about.
    const auto target = [&] { return random.bounded(3) == 0 ? pick(targets) : QStringLiteral("output"); };
    received.playerFile = target() + u'/' + (random.bounded(4) == 0 ? pick(pages) : QStringLiteral("object.xml"));
    received.page = target() + u'/' + pick(pages);
    if (random.bounded(2) == 0) {
        received.templateCode = QStringLiteral("document.addfile('%1', 'copied.txt'); "
                                               "document.createfile('%2', 'written');")
                                    .arg(received.path(pick(sources)), pick(pages));
    }
    received.settings = QStringLiteral("<translationspath>%1</translationspath>")
                            .arg(random.bounded(2) == 0 ? QStringLiteral("$d/../../translations") : pick(sources));
    QVERIFY(received.write());
    if (random.bounded(2) == 0) {
        QStringList assets{pick(sources)};
        if (random.bounded(2) == 0)
            assets << pick(sources);
        QString xml = QString::fromUtf8(Hostile::readFile(received.path(QStringLiteral("object.rtvx"))));
        xml.replace(QStringLiteral("<leveltileenabled>"),
                    QStringLiteral("<assets>%1</assets><leveltileenabled>").arg(assets.join(u'|').toHtmlEscaped()));
        QVERIFY(Hostile::writeFile(received.path(QStringLiteral("object.rtvx")), xml.toUtf8()));
    }

    // What lies outside the project's folder, as it is, and the kernel's word on who reads it.
    const std::map<QString, Snapshot> before = snapshot(root.path(), folder);
    const std::map<QString, Snapshot> ownBefore = snapshot(folder, QStringLiteral("/\x01"));
    std::vector<std::unique_ptr<FileOpenWatch>> reads;
    for (const auto &[path, state] : before) {
        reads.push_back(std::make_unique<FileOpenWatch>(path, IN_ACCESS | IN_MODIFY));
        QVERIFY(reads.back()->isWatching());
    }

    QString outText;
    QString errText;
    QTextStream out(&outText);
    QTextStream err(&errText);
    WzBatchObjectExporter exporter;
    runBatchExport({received.path(QStringLiteral("object.rtvx"))}, QString(), exporter, out, err);
    named << outText << errText;

    // Asked before the test reads them itself.
    std::size_t index = 0;
    for (const auto &[path, state] : before)
        QVERIFY2(!reads[index++]->opened(), qPrintable(failure(QStringLiteral("%1 was read").arg(path))));
    QVERIFY2(snapshot(root.path(), folder) == before, qPrintable(failure(QStringLiteral("a file outside changed"))));
    for (const auto &[path, state] : snapshot(folder, QStringLiteral("/\x01"))) {
        if (ownBefore.count(path) != 0 && ownBefore.at(path).bytes == state.bytes)
            continue;
        QVERIFY2(!state.bytes.contains("SECRET-"), qPrintable(failure(QStringLiteral("%1 holds a secret").arg(path))));
        // Its own records only: what the export wrote, its tiles' record, its journal.
        const QString below = QLatin1Char('/') + path.mid(folder.size() + 1);
        const bool hidden = below.contains(QLatin1String("/."));
        QVERIFY2(!hidden || below.contains(QLatin1String("/.rotavista-")),
                 qPrintable(failure(QStringLiteral("%1 was written under a hidden name").arg(path))));
    }
}

RTV_MAINWINDOW_TEST_MAIN(TestReceivedReach)

#include "tst_receivedreach.moc"
