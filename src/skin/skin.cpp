/*
 * Holds a skin document in memory, reads it from and writes it to a zip archive, and answers
 * questions about its element tree. load opens the archive and hands skin.xml to readXml, which
 * rebuilds the tree under m_root, the lists and the picture store; save goes through write and
 * writeXml. Reading and writing check the same XML limits, so a document that would be refused on
 * loading is refused on saving. A skin has to be made with create, because its elements need a
 * shared reference to it. The free functions below bound the XML, make script names and find the
 * skin folders.
 */
#include "skin/skin.h"

#include "base/wzdigest.h"
#include "base/wzreaderkinds.h"
#include "base/wzsystemutils.h"
#include "base/wzxmllimits.h"
#include "base/zip/zipreader.h"
#include "base/zip/zipwriter.h"
#include "config/hlxconfigskin.h"
#include "config/hlxconfigskinelement.h"
#include "config/hlxconfigskinelementlogic.h"
#include "config/hlxconfigskinexternalfile.h"
#include "config/hlxconfigskinexternalizedcolor.h"
#include "config/hlxconfigskinexternalizedsubcolor.h"
#include "config/hlxconfigskinlocalfile.h"
#include "config/hlxconfigskinsound.h"
#include "config/hlxconfigskinvariable.h"
#include "skin/elements/skinelementabstractrectangle.h"
#include "skin/elements/skinelementcode.h"
#include "skin/elements/skinelementmarker.h"
#include "skin/elements/skinelementvideo.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/skinsvg.h"
#include "skin/media/wzskinimage.h"
#include "skin/skincodeheader.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinlog.h"
#include "skin/skinvariable.h"
#include "skin/skinxmlroot.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QQueue>
#include <QSet>
#include <QSettings>
#include <QStack>
#include <QXmlStreamReader>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// One row of a weight table: a name and the extra nodes it counts for when a document is measured
// against the limits.
struct SkinReadingWeight
{
    const char *name;
    qint64 nodes;
};

// What reading a skin costs beyond the nodes of its document, in nodes (each about 300 bytes of
// memory and a few microseconds, as the document tree takes them), measured with "rotavista -x"
// on skins of thousands of elements of one kind: every element becomes a record and its part of
// the player's script; every action, modifier, logic block, expression, condition, variable,
// sound and file a record of its own.
// clang-format off
constexpr SkinReadingWeight SkinRecordWeights[] = {
    {"element", 120},     {"action", 10},      {"modifier", 5},     {"logicblock", 10},
    {"expression", 5},    {"condition", 3},    {"filterexpression", 5}, {"variable", 3},
    {"sound", 3},         {"externalfile", 3}, {"localfile", 3},    {"externalizedcolor", 3},
    {"subcolor", 3},
};
// Kinds whose script (or files) cost far more than an element's: a scroll area's script is some
// 25 kB, a seek bar's 10 kB, and a Lottie animation writes a file of its own.
constexpr SkinReadingWeight SkinKindWeights[] = {
    {"text", 40},     {"svg", 60},      {"timer", 20},  {"hotspot", 400}, {"external", 200}, {"cloner", 300},
    {"video", 200},   {"seekbar", 500}, {"pdf", 200},   {"lottie", 1300}, {"scrollarea", 1700},
};
// clang-format on

template <qsizetype Count>
qint64 weightOf(const SkinReadingWeight (&weights)[Count], QStringView name)
{
    // The comparison is case sensitive. A name missing from the table adds nothing: "element"
    // gives 120 from the first table, an unlisted one 0.
    for (const SkinReadingWeight &weight : weights) {
        if (name == QLatin1StringView(weight.name))
            return weight.nodes;
    }
    return 0;
}

// The skin's bounds, with its elements weighed by what they become.
constexpr WzXmlLimits skinXmlLimits = [] {
    // Starts from the general skin bounds and adds just the weighing, so the other limits stay
    // those of SkinXmlLimits. Reading, writing and skinXmlRoot all use this one object.
    WzXmlLimits limits = SkinXmlLimits;
    limits.elementWeight = skinReadingWeight;
    limits.kindName = "type";
    limits.kindWeight = skinKindWeight;
    return limits;
}();
// Documents with a lower version store sizes and positions in the older way, and readXml converts
// them after loading.
constexpr int FirstGeometryVersion = 3;

// Converts the numeric parts of a "first/second" logic value and keeps every other
// part as it is: an older file may lack a part or hold text there.
QString convertPair(const QString &value, const std::function<double(double)> &first,
                    const std::function<double(double)> &second, bool integers)
{
    // With a function that subtracts 2, "100/80" becomes "98/78", "100/" becomes "98/", and
    // "auto/80" becomes "auto/78". A third part would be kept unchanged.
    QStringList parts = value.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i) {
        bool ok = false;
        // In integer mode a part such as "10.5" does not parse and is therefore kept as it is.
        const double number = integers ? parts.at(i).toInt(&ok) : parts.at(i).toDouble(&ok);
        if (!ok)
            continue;
        const double converted = i == 0 ? first(number) : second(number);
        // The integer form cuts off decimals; the other one writes the shortest text that reads
        // back as the same number.
        parts[i] = integers ? QString::number(qint64(converted))
                            : QString::number(converted, 'g', QLocale::FloatingPointShortest);
    }
    return parts.join(QLatin1Char('/'));
}

// Visits the tree from start breadth first, each element's children in order; a
// visitor returning false ends the walk.
template <typename Visit>
void breadthFirst(const SkinElementSPtr &start, Visit visit)
{
    // A null start leaves the queue empty, so the visitor is not called and callers need no test
    // of their own.
    QQueue<SkinElementSPtr> queue;
    if (start)
        queue.enqueue(start);
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        if (!visit(element))
            return;
        // The children are queued after the visit, so a visitor sees a parent before its children.
        // upgradeLegacyGeometry depends on that.
        queue.append(element->children);
    }
}

// Includes the start element's own id. The set drops duplicates, which is enough for the
// membership test in writeXml.
void collectElementIds(const SkinElementSPtr &element, QSet<QString> &ids)
{
    ids.insert(element->id());
    for (const SkinElementSPtr &child : std::as_const(element->children))
        collectElementIds(child, ids);
}

} // namespace

Skin::Skin(const QSharedPointer<WzProject> &project)
    : embeddedStylesheet(defaultEmbeddedStylesheet())
    , m_project(project)
    , m_pictures(std::make_shared<SkinPictureStore>())
{
    // The store does not know the tree, so it gets a function that shows it the pictures of each
    // element. The function captures this and reads m_root when it runs, so it follows a later
    // change of the root.
    m_pictures->setDocumentWalk([this](const std::function<void(const void *)> &visit) {
        breadthFirst(m_root, [&visit](const SkinElementSPtr &element) {
            element->visitPictures(visit);
            return true;
        });
    });
}

Skin::~Skin()
{
    // Elements may keep the store a little longer than their skin.
    m_pictures->setDocumentWalk({});
    // The list holds plain pointers that the skin owns, unlike the sounds and files, which are
    // shared pointers.
    qDeleteAll(variables);
}

// The order is fixed: clear needs the self reference to create the root element, and the
// constructor cannot set it because no shared pointer exists yet at that time.
QSharedPointer<Skin> Skin::create(const QSharedPointer<WzProject> &project)
{
    auto skin = QSharedPointer<Skin>::create(project);
    skin->setSelfRef(skin);
    skin->clear();
    return skin;
}

QString Skin::defaultEmbeddedStylesheet()
{
    return HlxConfigSkin::defaultEmbeddedStylesheet();
}

void Skin::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    // noquote keeps QDebug from adding quotation marks and escaping the line breaks in the text.
    if (kind == MessageKind::Critical)
        qCCritical(lcSkin).noquote() << title << text;
    else
        qCWarning(lcSkin).noquote() << title << text;
}

void Skin::clear()
{
    // Without a self reference the root could not be tied to its skin, so nothing is changed.
    const QSharedPointer<Skin> self = selfRef();
    if (!self)
        return;
    // A new skin starts as the defaults declare it: nothing skin-wide of the previous one stays.
    grid = 1;
    width = 640;
    height = 480;
    marginLeft = 0;
    marginTop = 0;
    marginRight = 0;
    marginBottom = 0;
    skinNotes.clear();
    m_language.clear();
    keyTextsComplete = true;
    m_fileName.clear();
    m_version = CurrentVersion;
    droppedElements = false;
    m_pictures->clear();
    // The root gets the skin when it is created and a shared reference to itself right after,
    // before anything else uses it.
    m_root = SkinElementSPtr::create(self);
    m_root->setSharedThis(m_root);
    sounds.clear();
    // The variables are deleted before the list is emptied, as clearing alone would leak them.
    qDeleteAll(variables);
    variables.clear();
    externalFiles.clear();
    localFiles.clear();
    externalizedColors.clear();
    embeddedStylesheet = defaultEmbeddedStylesheet();
}

// Builds the XML and, on the way, puts the files that elements, sounds and local files bring into
// the archive. skin.xml itself is not added here; write does that, while saveRefusal and copyFrom
// use the bytes directly.
QByteArray Skin::writeXml(ZipWriter *archive) const
{
    // Changes the elements' script ids although the method is const, so the ids match the current
    // tree when the elements are written.
    assignScriptIds();
    QDomDocument document;
    QDomElement skinElement = document.createElement(QStringLiteral("skin"));
    document.appendChild(skinElement);
    HlxConfigSkin config(skinElement);
    config.setGrid(grid);
    config.setWidth(width);
    config.setHeight(height);
    config.setMarginLeft(marginLeft);
    config.setMarginRight(marginRight);
    config.setMarginTop(marginTop);
    config.setMarginBottom(marginBottom);
    config.setLanguage(m_language);
    config.setEmbeddedStylesheet(embeddedStylesheet);
    config.setSkinNotes(skinNotes);
    // Always the current version, not m_version: older geometry was converted on reading, and a
    // document written with its old number would be converted a second time.
    config.setVersion(CurrentVersion);
    if (m_root) {
        // The counter is passed by reference and starts at -1; the elements advance it while they
        // write themselves.
        int counter = -1;
        m_root->writeConfig(config.rootElement(), archive, counter);
    }
    for (qsizetype i = 0; i < sounds.size(); ++i)
        sounds.at(i)->writeConfig(config.addSound(), archive, int(i));
    for (const SkinVariable *variable : variables)
        variable->writeConfig(config.addVariable());
    for (const auto &file : externalFiles)
        file->writeConfig(config.addExternalFile());
    for (const auto &file : localFiles)
        file->writeConfig(config.addLocalFile(), archive);
    // The ids present in the tree are collected once, so the color check below does not search the
    // tree for each reference.
    QSet<QString> ids;
    if (m_root)
        collectElementIds(m_root, ids);
    // A color is written only if one of its sub colors has a category other than 0 and names an
    // element that still exists. Colors whose elements were deleted thus disappear on saving, but
    // stay in memory.
    for (const auto &color : externalizedColors) {
        const bool used = std::any_of(color->subColors.cbegin(), color->subColors.cend(), [&ids](const auto &sub) {
            return sub->category != 0
                   && std::any_of(sub->skinElements.cbegin(), sub->skinElements.cend(),
                                  [&ids](const QString &id) { return ids.contains(id); });
        });
        if (used)
            color->writeConfig(config.addExternalizedColor());
    }
    // The declaration is put in front by hand because the document has no such node. It says
    // utf-8, which the conversion at the end has to match.
    return QByteArrayLiteral("<?xml version='1.0' encoding='utf-8'?>\n") + document.toString(2).toUtf8();
}

qint64 skinReadingWeight(QStringView recordName)
{
    return weightOf(SkinRecordWeights, recordName);
}

qint64 skinKindWeight(QStringView kind)
{
    return weightOf(SkinKindWeights, kind);
}

bool parseSkinXml(const QString &xml, QDomDocument *document, QString *error, int *line, int *column,
                  bool *beyondLimits)
{
    return parseBoundedXml(xml, skinXmlLimits, document, error, line, column, beyondLimits);
}

// A NUL character is not allowed in XML, so such bytes are removed before parsing. The copy is
// made only for documents that contain one.
bool parseSkinXml(const QByteArray &xml, QDomDocument *document, QString *error, int *line, int *column,
                  bool *beyondLimits)
{
    // Parsed as bytes: a decoded copy would cost twice the document before it is even read.
    if (!xml.contains('\0'))
        return parseBoundedXml(xml, skinXmlLimits, document, error, line, column, beyondLimits);
    QByteArray text = xml;
    text.removeIf([](char c) { return c == '\0'; });
    return parseBoundedXml(text, skinXmlLimits, document, error, line, column, beyondLimits);
}

// Streams through the text without building a document and returns the root's name with the number
// of its direct children: a skin holding one element with three nested ones and one sound gives
// "skin" and 2.
std::pair<QString, int> skinXmlRoot(const QString &xml)
{
    // An empty text or one that is too long gives the empty pair, the same answer as a document
    // that fails the walk.
    if (xml.isEmpty() || xml.size() > MaxSkinText)
        return {};
    QString root;
    int children = 0;
    int depth = 0;
    const bool read = walkBoundedXml(
        xml, skinXmlLimits,
        [&](const QXmlStreamReader &reader) {
            if (reader.isStartElement()) {
                // The depth is raised before the comparison, so the root is at 1 and its direct
                // children are at 2.
                if (++depth == 1)
                    root = reader.qualifiedName().toString();
                else if (depth == 2)
                    ++children;
            } else if (reader.isEndElement()) {
                --depth;
            }
        },
        nullptr);
    return read ? std::pair<QString, int>(root, children) : std::pair<QString, int>();
}

// Answers from the size in the entry's header, so nothing has to be unpacked. An entry of exactly
// the maximum is still accepted.
bool isSkinXmlEntryTooLarge(const ZipReader &archive, const QString &name)
{
    const qsizetype index = archive.indexOf(name);
    if (index >= 0)
        return qint64(archive.entries().at(index).uncompressedSize) > MaxSkinXmlBytes;
    // Beyond what an archive entry may hold, the archive has left it out already.
    return std::any_of(archive.rejections().cbegin(), archive.rejections().cend(),
                       [&name](const ZipReader::Rejection &rejection) {
                           return rejection.name == name && rejection.reason == ZipReader::RejectReason::TooLarge;
                       });
}

// Meaningful only after the entry was requested, since the archive notes damage while reading it.
// An empty result means that no rejection carries this name.
QString skinXmlEntryDamage(const ZipReader &archive, const QString &name)
{
    for (const ZipReader::Rejection &rejection : archive.rejections()) {
        if (rejection.name != name)
            continue;
        switch (rejection.reason) {
        case ZipReader::RejectReason::SizeMismatch:
            return Skin::tr("The archive's entry '%1' is damaged: it holds other data than its header says.").arg(name);
        case ZipReader::RejectReason::CrcMismatch:
            return Skin::tr("The archive's entry '%1' is damaged: its data do not match their checksum.").arg(name);
        case ZipReader::RejectReason::Truncated:
            return Skin::tr("The archive ends inside its entry '%1'.").arg(name);
        default:
            return Skin::tr("The archive's entry '%1' cannot be read.").arg(name);
        }
    }
    return {};
}

// Replaces the whole content with what the document declares and returns 0. If parsing fails it
// returns the value of refuseDocument before any content is touched, so the skin keeps what it
// held.
int Skin::readXml(const QByteArray &xml, ZipReader *archive)
{
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    m_loadError.clear();
    if (!parseSkinXml(xml, &document, &error, &line, &column))
        return refuseDocument(error, line, column);
    HlxConfigSkin config(document.documentElement());
    grid = config.grid();
    height = config.height();
    width = config.width();
    marginLeft = config.marginLeft();
    marginRight = config.marginRight();
    marginTop = config.marginTop();
    marginBottom = config.marginBottom();
    m_language = config.language();
    embeddedStylesheet = config.embeddedStylesheet();
    skinNotes = config.skinNotes();
    m_version = config.version();

    // Elements read their nodes before they are placed, so they need the skin itself.
    m_pictures->clear();
    // Lives until the method returns, so it covers the reading of elements, sounds and local
    // files.
    const SkinPictureStore::Reading reading(*m_pictures);
    m_root = SkinElementSPtr::create(selfRef());
    m_root->setSharedThis(m_root);
    m_root->readConfig(config.rootElement(), archive);

    sounds.clear();
    for (HlxConfigSkinSound *node : config.sounds()) {
        auto sound = SkinSoundSPtr::create(selfRef());
        sound->readConfig(node, archive);
        sounds.append(sound);
    }
    // As in clear, the old variables are owned here and have to be deleted before new ones are
    // added.
    qDeleteAll(variables);
    variables.clear();
    for (HlxConfigSkinVariable *node : config.variables()) {
        auto *variable = new SkinVariable;
        variable->readConfig(node);
        variables.append(variable);
    }
    externalFiles.clear();
    for (HlxConfigSkinExternalFile *node : config.externalFiles()) {
        auto file = QSharedPointer<SkinExternalFile>::create();
        file->readConfig(node);
        externalFiles.append(file);
    }
    localFiles.clear();
    for (HlxConfigSkinLocalFile *node : config.localFiles()) {
        auto file = QSharedPointer<SkinLocalFile>::create();
        file->readConfig(node, archive);
        localFiles.append(file);
    }
    externalizedColors.clear();
    for (HlxConfigSkinExternalizedColor *node : config.externalizedColors()) {
        auto color = QSharedPointer<SkinExternalizedColor>::create();
        color->readConfig(node);
        externalizedColors.append(color);
    }

    // Runs once the tree is complete, because a free identifier can be found only with all
    // elements known.
    assignScriptIds();
    if (m_version < FirstGeometryVersion) {
        // Parents come first, so a child's percentages are computed from a parent whose size is
        // already converted. The root itself is left out.
        breadthFirst(m_root, [this](const SkinElementSPtr &element) {
            if (element != m_root)
                upgradeLegacyGeometry(element, true);
            return true;
        });
    }
    return 0;
}

namespace {

// The pixels of the pictures an archive holds, each picture once however many entries hold its
// bytes, counted as a load counts them against the document's budget.
qint64 archivedPicturePixels(const QByteArray &written)
{
    // Opened without bounds, since a bounded reader could leave out the very pictures that have to
    // be counted here.
    ZipReader archive(written, ZipReader::Bounds::Unbounded);
    archive.open();
    archive.readAll();
    QSet<QByteArray> counted;
    qint64 pixels = 0;
    for (const ZipReader::Entry &entry : archive.entries()) {
        // Entries without raster pixels are skipped unless they are SVG files, which can carry
        // raster pictures inside.
        const qint64 raster = heldRasterPixels(entry.data);
        const bool svg = entry.name.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
        if (raster == 0 && !svg)
            continue;
        const QByteArray digest = WzDigest::of(entry.data);
        // Equal bytes give equal digests, so a picture of 2000 by 1000 pixels stored under two
        // names counts as 2,000,000 pixels, not 4,000,000.
        if (counted.contains(digest))
            continue;
        counted.insert(digest);
        pixels += raster != 0 ? raster : svgContents(entry.data).rasterPixels;
    }
    return pixels;
}

} // namespace

// Returns the reason why the file may not be written, or an empty text if it may. The XML is
// checked first because that is cheaper than unpacking all pictures. The archive is not looked at
// when pictureBudget is false.
QString Skin::refusalToWrite(const QByteArray &xml, const QByteArray &archive, bool pictureBudget) const
{
    QString reason;
    if (!isWithinXmlLimits(xml, skinXmlLimits, &reason))
        return reason;
    // Beyond the budget a load would leave pictures out: the file would not open whole again.
    constexpr double PixelsPerMegapixel = 1e6;
    // A total equal to the maximum passes. The message shows one decimal, so 12,340,000 pixels
    // appear as 12.3.
    if (const qint64 pixels = pictureBudget ? archivedPicturePixels(archive) : 0; pixels > MaxSkinDocumentPixels) {
        return tr("Its pictures hold %1 megapixels together, more than the %2 a skin may hold. Remove pictures or "
                  "make them smaller.")
            .arg(double(pixels) / PixelsPerMegapixel, 0, 'f', 1)
            .arg(double(MaxSkinDocumentPixels) / PixelsPerMegapixel, 0, 'f', 1);
    }
    return {};
}

// Does everything a save does up to the check, in memory, and so tells in advance whether save
// would refuse.
QString Skin::saveRefusal() const
{
    ZipWriter archive;
    // Only looked at: deflating it would cost time for nothing.
    archive.setCompression(ZipWriter::Compression::Store);
    const QByteArray xml = writeXml(&archive);
    return refusalToWrite(xml, archive.bytes(), true);
}

// Common path of save and saveBackup. A refusal returns before the name is remembered and before
// the file is touched, so an existing file stays as it was.
int Skin::write(const QString &fileName, bool rememberName, bool pictureBudget, QByteArray *savedBytes)
{
    ZipWriter archive;
    const QByteArray xml = writeXml(&archive);
    archive.addFile(xml, QStringLiteral("skin.xml"));
    // The archive's bytes are produced for the check only when the picture budget counts;
    // otherwise an empty array is passed and not used.
    m_saveError = refusalToWrite(xml, pictureBudget ? archive.bytes() : QByteArray(), pictureBudget);
    if (!m_saveError.isEmpty())
        return SaveBeyondLimits;
    if (rememberName)
        m_fileName = fileName;
    const int result = archive.save(fileName, savedBytes); // file-gate: writes the skin file the user saves
    m_saveError = archive.errorString();
    return result;
}

int Skin::save(const QString &fileName, bool rememberName)
{
    // Taken before write, which may replace m_fileName and would make the comparison below
    // useless.
    const QString previous = m_fileName;
    QByteArray saved;
    const int result = write(fileName, rememberName, true, &saved);
    // Saved under another name, the file it was read from keeps its own choices.
    if (result == 0)
        m_choices.documentWritten(saved, fileName, previous.isEmpty() || sameFilePath(previous, fileName));
    return result;
}

// A backup leaves the skin's file name alone and skips the picture budget, so too many pictures do
// not prevent it. The XML limits still apply.
int Skin::saveBackup(const QString &fileName)
{
    return write(fileName, false, false);
}

// Stores the reason with its position, shows it if messages are on, and returns -2, which load and
// readXml pass on. The message names m_fileName, so load sets that first.
int Skin::refuseDocument(const QString &reason, int line, int column)
{
    m_loadError = tr("Skin error: %1\nLine %2, Column %3").arg(reason).arg(line).arg(column);
    // The user may have several skins open, or not know which file an output uses.
    if (m_showMessages)
        showMessage(
            MessageKind::Critical, tr("Loading Skin"),
            tr("The skin file '%1' could not be read.\n%2").arg(QDir::toNativeSeparators(m_fileName), m_loadError));
    return -2;
}

// Returns 0 on success, -1 if the gate refuses the file, and -2 if the document cannot be used.
// Files that had to be left out do not make it fail; they are listed in m_loadWarnings.
int Skin::load(const QString &fileName, bool showMessages, const WzFileGate &gate)
{
    m_fileName = fileName;
    m_showMessages = showMessages;
    WzGatedFile file = gate.openFile(fileName);
    // A missing file is not refused here: the archive then stays unopened and the steps below deal
    // with the absent document.
    if (file.refusal() != WzGatedFile::Refusal::None && file.refusal() != WzGatedFile::Refusal::Missing) {
        m_loadError = file.reason() + QLatin1Char('.');
        if (showMessages)
            showMessage(
                MessageKind::Critical, tr("Loading Skin"),
                tr("The skin file '%1' could not be read.\n%2").arg(QDir::toNativeSeparators(fileName), m_loadError));
        return -1;
    }
    // The archive and the identity that its choices are kept under are exactly the bytes read.
    const QByteArray bytes = file.read(ReceivedArchiveBounds.maxBytes + 1);
    ZipReader archive(bytes);
    if (file.isOpen())
        archive.open();
    if (isSkinXmlEntryTooLarge(archive, QStringLiteral("skin.xml")))
        return refuseDocument(documentTooLargeReason(MaxSkinXmlBytes), 1, 1);
    // The archive reads an entry when the document asks for it: what is damaged is known after.
    const QByteArray xml = archive.fileData(QStringLiteral("skin.xml"));
    const QString damage = skinXmlEntryDamage(archive, QStringLiteral("skin.xml"));
    if (!damage.isEmpty())
        return refuseDocument(damage, 1, 1);
    const int result = readXml(xml, &archive);
    // The choices are replaced only when the document was read; after a failure the earlier ones
    // remain.
    if (result == 0)
        m_choices = WzChosenFiles::ofDocument(bytes, fileName);
    // Left out as dropped elements are: a plain save would lose them for good. A picture that
    // cannot be read is kept as it came.
    if (std::any_of(archive.rejections().cbegin(), archive.rejections().cend(),
                    [](const ZipReader::Rejection &rejection) {
                        return rejection.reason != ZipReader::RejectReason::Malformed;
                    }))
        droppedElements = true;
    QStringList damaged;
    QStringList tooLarge;
    QStringList malformed;
    // Sorted after readXml, since entries are rejected while elements ask for them. Malformed
    // pictures get their reason as well, the others just their name.
    for (const ZipReader::Rejection &rejection : archive.rejections()) {
        if (rejection.reason == ZipReader::RejectReason::Malformed)
            malformed << rejection.name + QLatin1String(": ") + rejection.why;
        else
            (rejection.reason == ZipReader::RejectReason::TooLarge ? tooLarge : damaged) << rejection.name;
    }
    m_loadWarnings.clear();
    if (!damaged.isEmpty())
        m_loadWarnings
            << tr("These files of the skin are damaged and were left out:\n%1").arg(damaged.join(QLatin1Char('\n')));
    if (!malformed.isEmpty())
        m_loadWarnings << tr("These pictures of the skin cannot be read; they are shown as missing and kept as "
                             "they are:\n%1")
                              .arg(malformed.join(QLatin1Char('\n')));
    // Shifting by 20 bits divides by 1,048,576, so a limit of 52,428,800 bytes would be shown as
    // 50 MB, while megapixels are counted in plain millions.
    if (!tooLarge.isEmpty())
        m_loadWarnings << tr("These files of the skin are too large and were left out (a picture may hold up to "
                             "%1 MB and %2 megapixels, the pictures of a skin %3 megapixels together):\n%4")
                              .arg(MaxSkinPictureBytes >> 20)
                              .arg(double(MaxSkinPicturePixels) / 1e6, 0, 'f', 1)
                              .arg(double(MaxSkinDocumentPixels) / 1e6, 0, 'f', 1)
                              .arg(tooLarge.join(QLatin1Char('\n')));
    if (showMessages) {
        for (const QString &warning : std::as_const(m_loadWarnings))
            showMessage(MessageKind::Warning, tr("Loading Skin"), warning);
    }
    return result;
}

// Copies through the written form: the other skin is written to memory and read back here. This
// skin keeps its own file name and chosen files, which readXml does not touch. As the text carries
// the current version, its geometry is not converted again.
void Skin::copyFrom(const Skin &other)
{
    ZipWriter written;
    written.setCompression(ZipWriter::Compression::Store);
    const QByteArray xml = other.writeXml(&written);
    // Read without bounds, so the copy does not lose files that the source skin holds.
    ZipReader archive(written.bytes(), ZipReader::Bounds::Unbounded);
    archive.open();
    readXml(xml, &archive);
}

// Copies the objects directly, without XML. The file name and the chosen files are not carried
// over, and the version is the current one that create sets.
QSharedPointer<Skin> Skin::independentCopy() const
{
    const QSharedPointer<Skin> copy = create(project());
    copy->grid = grid;
    copy->width = width;
    copy->height = height;
    copy->marginLeft = marginLeft;
    copy->marginRight = marginRight;
    copy->marginTop = marginTop;
    copy->marginBottom = marginBottom;
    copy->m_language = m_language;
    copy->embeddedStylesheet = embeddedStylesheet;
    copy->skinNotes = skinNotes;
    // The copy takes over the pictures before its elements are made, so that the store is filled
    // when they arrive.
    copy->m_pictures->adoptPicturesOf(*m_pictures);
    if (m_root)
        copy->m_root = m_root->subtreeCopyFor(copy, {});
    for (const SkinSoundSPtr &sound : sounds) {
        // The copy constructor also copies the link to the original skin, so it has to be set to
        // the new one.
        auto soundCopy = SkinSoundSPtr::create(*sound);
        soundCopy->skin = copy;
        copy->sounds.append(soundCopy);
    }
    // The logic block gets a copy of its own that belongs to the new variable, so that the two
    // skins do not share it. release hands the variable to the list, whose skin deletes it later.
    for (const SkinVariable *variable : variables) {
        std::unique_ptr<SkinVariable> variableCopy = variable->copy();
        if (variable->logicBlock)
            variableCopy->logicBlock = variable->logicBlock->copyFor({}, variableCopy.get());
        copy->variables.append(variableCopy.release());
    }
    for (const auto &file : externalFiles)
        copy->externalFiles.append(QSharedPointer<SkinExternalFile>::create(*file));
    for (const auto &file : localFiles)
        copy->localFiles.append(QSharedPointer<SkinLocalFile>::create(*file));
    copy->externalizedColors = copyOfExposedColors(externalizedColors);
    return copy;
}

// Gives each element below the root a script name that no other one in the skin has. The result
// depends only on the tree and its ids, so repeated calls give the same names.
void Skin::assignScriptIds() const
{
    if (!m_root)
        return;
    QSet<QString> given;
    // The next number to try after each base: a skin of many elements of one name would
    // otherwise try every number taken so far for each of them.
    QHash<QString, int> nextNumber;
    QStack<SkinElementSPtr> stack;
    stack.push(m_root);
    while (!stack.isEmpty()) {
        // The stack returns the last child first. Of three siblings named Button, the last one
        // becomes "button", the middle one "button0" and the first one "button1".
        const SkinElementSPtr element = stack.pop();
        if (element != m_root) {
            const QString base = makeScriptIdentifier(element->id().toLower());
            QString identifier = base;
            if (given.contains(identifier)) {
                // A new entry starts at 0. The loop is still needed, because an element may itself
                // be named "button0" and have taken that name already.
                int &n = nextNumber[base];
                do
                    identifier = base + QString::number(n++);
                while (given.contains(identifier));
            }
            element->setJsId(identifier);
            given.insert(identifier);
        }
        for (const SkinElementSPtr &child : std::as_const(element->children))
            stack.push(child);
    }
}

// The root is tested as well. Elements are taken from the end of the list, so later siblings come
// before earlier ones and the result is not in document order.
QList<SkinElementSPtr> Skin::elementsOfType(int typeId) const
{
    QList<SkinElementSPtr> result;
    if (!m_root)
        return result;
    QList<SkinElementSPtr> pending{m_root};
    while (!pending.isEmpty()) {
        const SkinElementSPtr element = pending.takeLast();
        if (element->typeId() == typeId)
            result.append(element);
        pending.append(element->children);
    }
    return result;
}

// Finds the shared pointer that owns a plain one by comparing addresses, and stops at the match. A
// pointer that is not in this tree, or null, gives a null result.
SkinElementSPtr Skin::sharedElement(const SkinElement *element) const
{
    SkinElementSPtr found;
    breadthFirst(m_root, [&](const SkinElementSPtr &current) {
        if (current.data() == element)
            found = current;
        return !found;
    });
    return found;
}

QSet<SkinElementSPtr> Skin::markerTargets() const
{
    QSet<SkinElementSPtr> targets;
    breadthFirst(m_root, [&targets](const SkinElementSPtr &element) {
        if (const auto *marker = dynamic_cast<const SkinElementMarker *>(element.data())) {
            for (const QString &id : {marker->normalCloneId(), marker->activeCloneId()}) {
                // Ids that lead to no element are skipped, and an element used by several markers
                // is in the set once.
                if (const SkinElementSPtr target = marker->resolveActionTargets(id, false))
                    targets.insert(target);
            }
        }
        return true;
    });
    return targets;
}

// Returns the first variable with exactly this name, or null. The skin keeps ownership, so the
// pointer is valid only until the variables are cleared or read again.
SkinVariable *Skin::variable(const QString &name) const
{
    for (SkinVariable *variable : variables) {
        if (variable->name == name)
            return variable;
    }
    return nullptr;
}

void Skin::setSize(int newWidth, int newHeight)
{
    width = newWidth;
    height = newHeight;
}

// Reports which platforms need their script player: a video needs it if it has an action for a
// media event, or if a media action anywhere below the root targets it. The flags are only ever
// set to true, so the caller has to start them as false.
void Skin::findVideoPlatforms(bool *usesYouTube, bool *usesVimeo, const SkinElementSPtr &only) const
{
    constexpr int YouTube = 2;
    constexpr int Vimeo = 3;
    // Sources of the events the player can only report through a platform's script
    // interface: activate, deactivate, media ended.
    static const QSet<int> watchingSources{17, 18, 21};
    // Media actions: play, stop, pause, play/pause, seek, speed, play/stop.
    static const QSet<int> mediaActions{46, 47, 48, 49, 51, 53, 63};
    QStringList youTubeIds;
    QStringList vimeoIds;
    QStringList targets;
    breadthFirst(m_root, [&](const SkinElementSPtr &element) {
        if (element == m_root)
            return true;
        const auto *video = dynamic_cast<const SkinElementVideo *>(element.data());
        // The only parameter narrows the videos but not the actions below, because a button
        // elsewhere may be what controls this video.
        if (video && (video->videoType == YouTube || video->videoType == Vimeo) && (!only || only == element)) {
            const bool watched =
                std::any_of(element->actions.cbegin(), element->actions.cend(),
                            [](const SkinElementActionSPtr &a) { return watchingSources.contains(a->source); });
            const bool youTube = video->videoType == YouTube;
            if (watched)
                *(youTube ? usesYouTube : usesVimeo) = true;
            (youTube ? youTubeIds : vimeoIds).append(element->id());
        }
        for (const SkinElementActionSPtr &action : std::as_const(element->actions)) {
            if (mediaActions.contains(action->type))
                targets.append(action->actionTarget);
        }
        return true;
    });
    // Done after the walk, since an action can stand before the video it targets and the id lists
    // are complete only now.
    for (const QString &target : std::as_const(targets)) {
        if (youTubeIds.contains(target))
            *usesYouTube = true;
        else if (vimeoIds.contains(target))
            *usesVimeo = true;
    }
}

// The visitor returns the flag itself, so the walk ends at the first element that has a key code
// but no text.
void Skin::checkKeyTexts()
{
    keyTextsComplete = true;
    breadthFirst(m_root, [this](const SkinElementSPtr &element) {
        if (element->keyCode != -1 && element->keyText.isEmpty())
            keyTextsComplete = false;
        return keyTextsComplete;
    });
}

void Skin::markMarkerTargets()
{
    // All marks are removed first, so an element that no marker uses any more loses its mark.
    breadthFirst(m_root, [](const SkinElementSPtr &element) {
        element->markerTarget = false;
        return true;
    });
    for (const SkinElementSPtr &target : markerTargets())
        target->markerTarget = true;
}

QString Skin::codeElementStyles() const
{
    QString styles;
    for (const SkinElementSPtr &element : elementsOfType(22)) {
        const auto *code = dynamic_cast<const SkinElementCode *>(element.data());
        if (code && !code->notInHtml5() && code->code.startsWith(QLatin1String("/*!")))
            styles += codeHeaderStyle(code->code);
    }
    return styles.replace(QLatin1Char('\''), QLatin1Char('"')).simplified();
}

// Converts one element from the older storage, including the sizes and positions in its logic
// blocks. It must run once per element, as each run subtracts the border again.
void Skin::upgradeLegacyGeometry(const SkinElementSPtr &element, bool convertPosition)
{
    if (!element)
        return;
    if (convertPosition) {
        element->setLegacyX(float(element->x()));
        element->setLegacyY(float(element->y()));
    }
    auto *rectangle = dynamic_cast<SkinElementAbstractRectangle *>(element.data());
    if (rectangle) {
        // Older skins counted one border into the size.
        if (rectangle->widthUnit == 0) {
            // A stored width of 100 with a border of 2 becomes 98. A width of 6 would give 4,
            // which is not above 5, so it stays 6.
            const float w = rectangle->storedWidth() - float(rectangle->borderLeftWidth());
            if (w > 5)
                rectangle->setWidth(w, true);
        }
        if (rectangle->heightUnit == 0) {
            const float h = rectangle->storedHeight() - float(rectangle->borderTopWidth());
            if (h > 5)
                rectangle->setHeight(h, true);
        }
    }
    // An element without a parent is measured against the skin's own size.
    const SkinElementSPtr parent = element->parent();
    const double parentWidth = parent ? parent->width() : width;
    const double parentHeight = parent ? parent->height() : height;
    for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks)) {
        if (block->logicProperty == SkinLogicPosition) {
            // These values are read after the border correction above, so the conversion works
            // with the element's new size.
            const bool xPercent = element->xUnit() == 1;
            const bool yPercent = element->yUnit() == 1;
            const double originX = element->anchorOriginX();
            const double originY = element->anchorOriginY();
            const double w = element->width();
            const double h = element->height();
            const int horizontal = element->horizontalAnchor();
            const int vertical = element->verticalAnchor();
            // Turns an absolute x into a distance from the anchor. With x 100, origin 30 and width
            // 40 the result is 70 for anchor 0, 90 for anchor 1 and -110 otherwise. Percentages
            // are computed in pixels and turned back: 25 percent of a parent 400 wide is 100
            // before the origin is subtracted.
            const auto convertX = [&](double x) {
                if (xPercent)
                    x = x * parentWidth / 100;
                if (horizontal == 0)
                    x = x - originX;
                else if (horizontal == 1)
                    x = x - originX + w * 0.5;
                else
                    x = -(x - originX + w);
                return xPercent ? skinPercentOf(x, parentWidth) : x;
            };
            const auto convertY = [&](double y) {
                if (yPercent)
                    y = y * parentHeight / 100;
                if (vertical == 0)
                    y = y - originY;
                else if (vertical == 1)
                    y = y - originY + h * 0.5;
                else
                    y = -(y - originY + h);
                return yPercent ? skinPercentOf(y, parentHeight) : y;
            };
            // Both parts go through as decimals, because positions and percentages may be
            // fractions.
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions))
                expression->newValue = convertPair(expression->newValue, convertX, convertY, false);
        } else if (block->logicProperty == SkinLogicSize && rectangle && rectangle->borderWidth() > 0) {
            // Here the value is reduced by the border without the lower limit of 5 used above:
            // with a border of 2, "100/80" becomes "98/78".
            const int border = rectangle->borderWidth();
            const auto shrink = [border](double v) { return v - border; };
            for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions))
                expression->newValue = convertPair(expression->newValue, shrink, shrink, true);
        }
    }
}

// Expects lower case text, since capitals are dropped like other characters: "Button" would become
// "utton". assignScriptIds lowers the id first.
QString makeScriptIdentifier(const QString &text)
{
    const QString spaced = QString(text).replace(QLatin1Char(' '), QLatin1Char('_'));
    QString result;
    for (const QChar c : spaced) {
        const char16_t u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || u == '_')
            result.append(c);
    }
    // A name made up entirely of dropped characters still needs an identifier, and the line below
    // reads the first character, so the result must not be empty.
    if (result.isEmpty())
        result = QStringLiteral("_");
    // A script identifier cannot start with a digit, so "1st" becomes "_1st".
    if (result.at(0).isDigit())
        result.prepend(QLatin1Char('_'));
    // One replace pass can leave pairs behind: "____" becomes "__" and then "_". The loop runs
    // until none is left, so "my  button" ends as "my_button".
    while (result.contains(QLatin1String("__")))
        result.replace(QLatin1String("__"), QLatin1String("_"));
    return result;
}

namespace {

// Works on its own copy of dir and goes down one folder at a time, creating what does not exist
// yet.
QDir enterOrCreate(QDir dir, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!dir.exists(folder)) // file-gate: the skin file the user saves, and the program's data folder
            // file-gate: the skin file the user saves, and the program's data folder
            dir.mkpath(folder); // the data folder itself may not exist yet
        dir.cd(folder);         // file-gate: the skin file the user saves, and the program's data folder
    }
    return dir;
}

QString generalSetting(const char *key)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("General"));
    return settings.value(QLatin1String(key)).toString();
}

} // namespace

// A configured folder is returned as it stands and is not created. The default folder below the
// data folder is created on the first call.
QDir skinDir(bool vr)
{
    const QString configured = generalSetting(vr ? "skin/vrdir" : "skin/dir");
    if (!configured.isEmpty())
        return QDir(configured);
    return enterOrCreate(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                        vr ? QStringLiteral("VrSkins") : QStringLiteral("Skins")});
}

// The gate covers the folder of the skin's file and the files chosen for this skin. A skin that
// was never loaded or saved has no folder, so just the chosen files remain.
WzFileGate Skin::fileGate() const
{
    if (m_fileName.isEmpty())
        return WzFileGate({}, m_choices);
    return WzFileGate({QFileInfo(m_fileName).absolutePath()}, m_choices);
}

// Through skinDir this can create the two default folders, even when a caller just wants their
// paths.
QStringList skinFolders()
{
    return {skinDir(false).absolutePath(), skinDir(true).absolutePath()};
}

// Follows the same rule as skinDir: a configured folder is taken unchanged, the default one is
// created when needed.
QDir skinComponentsDir()
{
    const QString configured = generalSetting("skin/componentsdir");
    if (!configured.isEmpty())
        return QDir(configured);
    return enterOrCreate(appDataDir(), {QStringLiteral("TallowmereSoftware"), QStringLiteral("Rotavista4"),
                                        QStringLiteral("SkinComponents")});
}
