/*
 * Turns a skin into the script's generators, element writers and output files. The constructor
 * makes a private copy of the skin, collectTemplates() builds a tree of scopes from it with one
 * writer per element, and prepareElements() then runs those writers, so it finds nothing to do
 * before collectTemplates(). Pictures, SVG documents and other bytes gather in outputFiles, where
 * equal content can share one name, and writeFiles() brings them to disk. Drawing and encoding
 * draw on one pixel budget, m_madePixels; once it is spent, results made earlier or the SVG
 * document itself stand in.
 */
#include "skin/script/javascriptskin.h"

#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementhotspot.h"
#include "skin/media/lottiebounds.h"
#include "skin/media/skinpicturestore.h"
#include "skin/media/wzskinimage.h"
#include "skin/script/javascriptskinscopes.h"
#include "skin/script/skinscripthelpers.h"
#include "skin/script/writers/jsskinelement.h"
#include "skin/skin.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinlog.h"
#include "skin/skinlogictrigger.h"
#include "skin/skinvariable.h"

#include "base/wzsystemutils.h"
#include "image/formats/wzimageutilsencoding.h"
#include "image/wzprogress.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QQueue>

#include <algorithm>

// The member skin is only a weak reference, kept alive by m_skinCopy. Without a source both stay
// empty, and collectTemplates() and registerConditionVariables() return at once.
JavaScriptSkin::JavaScriptSkin(const QSharedPointer<Skin> &source, const QString &folder, bool preview)
    : preview(preview)
{
    // The generator names elements and flags them; it does that on a copy of its own so
    // that the caller's skin, perhaps shown by another thread, is only read. A copy in memory:
    // through the file form, every element of a received skin would be written out whole, with
    // every key it left out, and read back.
    if (source) {
        m_skinCopy = source->independentCopy();
        m_skinFileName = source->fileName();
        m_skinCopy->assignScriptIds();
        m_skinCopy->markMarkerTargets();
        m_skinCopy->checkKeyTexts();
        skin = m_skinCopy;
    }
    // Later paths can be joined with one slash: "media\pics\" becomes "media/pics". Only a single
    // trailing slash is taken off.
    imageFolder = folder;
    imageFolder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (imageFolder.endsWith(QLatin1Char('/')))
        imageFolder.chop(1);
}

// mainGenerator is not in m_generators and needs its own delete. The writers go last, when the
// generators they were created with are gone, so a writer's destructor must not use its generator.
JavaScriptSkin::~JavaScriptSkin()
{
    qDeleteAll(m_generators);
    m_generators.clear();
    delete mainGenerator;
    mainGenerator = nullptr;
    qDeleteAll(elementWriters);
    elementWriters.clear();
}

// Walks the elements breadth first, so that a parent's generator is known before its children ask
// for it. mainGenerator also marks that the walk was done: a second call changes nothing.
void JavaScriptSkin::collectTemplates()
{
    const SkinSPtr strong = skin.toStrongRef();
    if (!strong || !strong->root() || mainGenerator)
        return;
    mainGenerator = createGenerator(ScopeSkin, {});
    QHash<const SkinElement *, JavaScriptSkinBase *> generatorOf;
    QQueue<SkinElementSPtr> queue;
    queue.enqueue(strong->root());
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        const SkinElementSPtr parent = element->parent();
        // The root has no parent and belongs to the main generator.
        JavaScriptSkinBase *enclosing = parent ? generatorOf.value(parent.data(), mainGenerator) : mainGenerator;
        JavaScriptSkinBase *generator = enclosing;
        // The first match decides: a hotspot that is also a marker clone source gets the hotspot's
        // scope alone.
        if (dynamic_cast<SkinElementHotspot *>(element.data()))
            generator = createGenerator(ScopeHotspotTemplate, element);
        else if (dynamic_cast<SkinElementCloner *>(element.data()))
            generator = createGenerator(ScopeClonerInstance, element);
        else if (element->isMarkerCloneSource())
            generator = createGenerator(ScopeMarkerCloneSource, element);
        // Only an element that opens a scope joins the tree; the others share the generator around
        // them. For a hotspot inside a cloner, the hotspot's parentGenerator is the cloner's, and
        // a plain element inside the hotspot is written by the hotspot's generator.
        if (generator != enclosing) {
            generator->scopeElement = element;
            generator->parentGenerator = enclosing;
            enclosing->childGenerators.append(generator);
            m_generators.append(generator);
        }
        generatorOf.insert(element.data(), generator);
        // insert() replaces the pointer without freeing it, so a writer already held for this
        // element has to be deleted first.
        delete elementWriters.value(element, nullptr);
        elementWriters.insert(element, createJsSkinElement(generator, element, preview));
        for (const SkinElementSPtr &child : std::as_const(element->children))
            queue.enqueue(child);
    }
}

// The caller takes ownership. The element is read only for hotspots and cloners, which is why
// ScopeSkin, handled by the default case, can pass none.
JavaScriptSkinBase *JavaScriptSkin::createGenerator(int scope, const SkinElementSPtr &element)
{
    switch (scope) {
    case ScopeHotspotTemplate:
        return new JavaScriptSkinHotspot(this, dynamic_cast<SkinElementHotspot *>(element.data()));
    case ScopeClonerInstance:
        return new JavaScriptSkinCloneElement(this, dynamic_cast<SkinElementCloner *>(element.data()));
    case ScopeMarkerCloneSource:
        return new JavaScriptSkinCloneParent(this);
    default:
        return new JavaScriptSkinBase(this);
    }
}

// Lists outer scopes before those nested in them and leaves out mainGenerator. If the main
// generator has children A and B, and A has a child C, the result is A, B, C. Empty until
// collectTemplates() has run.
QList<JavaScriptSkinBase *> JavaScriptSkin::allGenerators() const
{
    QList<JavaScriptSkinBase *> result;
    if (!mainGenerator)
        return result;
    QQueue<JavaScriptSkinBase *> queue;
    for (JavaScriptSkinBase *child : mainGenerator->childGenerators)
        queue.enqueue(child);
    while (!queue.isEmpty()) {
        JavaScriptSkinBase *generator = queue.dequeue();
        for (JavaScriptSkinBase *child : generator->childGenerators)
            queue.enqueue(child);
        result.append(generator);
    }
    return result;
}

// Finds only elements that open a scope of their own. An element that merely lies within one gives
// null, as does one in the main scope.
JavaScriptSkinBase *JavaScriptSkin::generatorForElement(const SkinElementSPtr &element) const
{
    for (JavaScriptSkinBase *generator : allGenerators()) {
        if (generator->scopeElement == element)
            return generator;
    }
    return nullptr;
}

// Cancelling stops the loop before the next writer is prepared; finish() is called and true
// returned in that case too, so whether all writers ran has to be asked of the progress.
bool JavaScriptSkin::prepareElements(const QSharedPointer<WzProgress> &progress)
{
    QSharedPointer<WzProgress> writerProgress;
    if (progress) {
        progress->setMaximum(int(elementWriters.size()));
        progress->start();
        writerProgress = progress->subProgress();
        // Without a sub-progress the writers report to the same progress that counts them.
        if (!writerProgress)
            writerProgress = progress;
    }
    for (JsSkinElement *writer : std::as_const(elementWriters)) {
        if (progress) {
            progress->increment();
            if (progress->isCanceled())
                break;
        }
        if (writer)
            writer->prepare(writerProgress);
    }
    if (progress)
        progress->finish();
    return true;
}

namespace {

// Whether the file in the output folder holds these bytes already.
bool sameContent(const WzFileGate &output, const QString &path, const QByteArray &bytes)
{
    // Sizes are compared first, so a file of another length is never read. A file that does not
    // open counts as different, which leads to a write.
    WzGatedFile file = output.openFile(path);
    return file.isOpen() && file.size() == bytes.size() && file.read() == bytes;
}

// The quality the JPEG writer takes for one that is none.
constexpr int DefaultJpegQuality = 75;

// The most a drawing at that size costs: the store draws within SvgRenderMaxSide, and at twice
// the document's own size when none is given.
qint64 svgDrawingPixels(QSize size)
{
    // 300x200 costs 60000 pixels. 2048x512 passes the limit of 1024 on its width, is scaled to
    // 1024x256 and costs 262144. An empty size is charged the full 1024x1024, as the document's
    // own size is not known here.
    if (size.isEmpty())
        return qint64(SvgRenderMaxSide) * SvgRenderMaxSide;
    const QSize drawn = size.boundedTo(QSize(SvgRenderMaxSide, SvgRenderMaxSide)) == size
                            ? size
                            : size.scaled(SvgRenderMaxSide, SvgRenderMaxSide, Qt::KeepAspectRatio);
    return qint64(drawn.width()) * drawn.height();
}

} // namespace

// A refused or failed file does not stop the others: its error is recorded and the loop goes on.
// Errors start afresh with each call, while names are added to whatever the list in written
// already holds.
bool JavaScriptSkin::writeFiles(QStringList *written)
{
    m_writeErrors.clear();
    const QString base = QDir::cleanPath(QDir(outputDirectory).absolutePath());
    for (auto it = outputFiles.cbegin(); it != outputFiles.cend(); ++it) {
        // Inside the folder, nothing hidden, and no symbolic link on the way or in the file's
        // place that leads out of it: else refused, also when what lies there has the same content.
        const WzGatedFile name = WzFileGate::checkOutputName(it.key(), base);
        // An empty outputDirectory would have made base the working directory, so nothing is
        // written then.
        if (outputDirectory.isEmpty() || name.refusal() != WzGatedFile::Refusal::None) {
            m_writeErrors << QStringLiteral("refused file name '%1'").arg(it.key());
            continue;
        }
        const QString path = QDir::cleanPath(name.path());
        QString reason;
        // A file that holds the right bytes already is left untouched. It still counts as written
        // below, since only refusals and failures skip that step.
        if (!sameContent(WzFileGate({base}), path, it.value())
            && writeFileInside(path, it.value(), base, &reason, journal) != WzConfinedWrite::Written) {
            m_writeErrors << QStringLiteral("cannot write '%1': %2").arg(path, reason);
            continue;
        }
        if (written)
            written->append(path);
    }
    for (const QString &error : std::as_const(m_writeErrors))
        qCDebug(lcSkin).noquote() << "skin script:" << error;
    return m_writeErrors.isEmpty();
}

// Bytes stored earlier under the same name are replaced; equal content under another name is not
// looked for.
void JavaScriptSkin::addOutputFile(const QString &name, const QByteArray &bytes)
{
    outputFiles.insert(name, bytes);
}

// The result may differ from the name asked for, and it is the one to refer to: if "a.png" and
// "b.png" have equal bytes, the second call returns "a.png" and no "b.png" is stored.
QString JavaScriptSkin::addSharedOutputFile(const QString &name, const QByteArray &bytes)
{
    // Elements that show one picture hold the same bytes: most are known by where they lie.
    if (const auto known = m_sharedByData.constFind(bytes.constData()); known != m_sharedByData.cend()) {
        // An address alone proves nothing, as a freed buffer's address can be used again and the
        // name may hold other bytes by now. It counts only when the stored array still uses this
        // very buffer at this length; otherwise the content decides.
        const QByteArray stored = outputFiles.value(*known);
        if (stored.constData() == bytes.constData() && stored.size() == bytes.size())
            return *known;
    }
    const size_t content = qHash(bytes);
    // Different contents can have the same hash, so each candidate is compared in full.
    for (const QString &stored : m_sharedByContent.values(content)) {
        if (outputFiles.value(stored) == bytes) {
            m_sharedByData.insert(bytes.constData(), stored);
            return stored;
        }
    }
    outputFiles.insert(name, bytes);
    m_sharedByData.insert(bytes.constData(), name);
    m_sharedByContent.insert(content, name);
    return name;
}

// Gives the inflated document with the drawings made of it so far, one entry for equal bytes. The
// pointer leads into m_svgDocuments, which a later call may grow, so it must not be kept beyond
// the next call. A document that fails to inflate gives null and is not remembered: the next
// element showing it tries again.
JavaScriptSkin::SvgDocument *JavaScriptSkin::svgDocument(const QByteArray &svgBytes, const QString &name)
{
    if (const auto known = m_svgByData.constFind(svgBytes.constData()); known != m_svgByData.cend()) {
        SvgDocument &document = m_svgDocuments[*known];
        if (document.bytes.size() == svgBytes.size())
            return &document;
    }
    const size_t content = qHash(svgBytes);
    for (const qsizetype index : m_svgByContent.values(content)) {
        if (m_svgDocuments.at(index).bytes == svgBytes) {
            m_svgByData.insert(svgBytes.constData(), index);
            return &m_svgDocuments[index];
        }
    }
    QString error;
    const QByteArray inflated = gunzipBytes(svgBytes, &error);
    if (!error.isEmpty()) {
        qCDebug(lcSkin).noquote() << "skin script: SVG image" << name << "left out:" << error;
        return nullptr;
    }
    // The lookups hold indexes rather than pointers, because growing the list may move its
    // entries.
    m_svgDocuments.append({svgBytes, inflated, {}});
    m_svgByData.insert(svgBytes.constData(), m_svgDocuments.size() - 1);
    m_svgByContent.insert(content, m_svgDocuments.size() - 1);
    return &m_svgDocuments.last();
}

// Returns the name under which the picture is to be referred to. That is the name passed in, with
// no file added, when the document cannot be inflated; otherwise it may be a PNG, the SVG document
// or a file stored for another element.
QString JavaScriptSkin::addSvgOutputFile(const QString &name, const QByteArray &svgBytes, QSize pixelSize,
                                         const QString &element)
{
    SvgDocument *document = svgDocument(svgBytes, name);
    if (!document)
        return name;
    if (!svgToPng)
        return addSharedOutputFile(name, document->inflated);
    // One drawing for every element that shows the document at this size.
    const std::pair<int, int> size{pixelSize.width(), pixelSize.height()};
    // The key is the size asked for, before any limit. Two sizes that end in the same drawing are
    // drawn separately, but equal PNG bytes still become one file.
    if (const auto drawn = document->drawings.constFind(size); drawn != document->drawings.cend())
        return *drawn;
    // The fallback stores SVG text, so "logo.png" becomes "logo.svg" here.
    const QString svgName = name.endsWith(QLatin1String(".png")) ? name.chopped(4) + QStringLiteral(".svg") : name;
    const auto shownOtherwise = [&] {
        noteReencoded(element);
        // The largest drawing made of it, scaled by the browser, or the document itself.
        return document->drawings.isEmpty() ? addSharedOutputFile(svgName, document->inflated)
                                            : document->drawings.last();
    };
    // Charged before drawing, so that a drawing beyond the budget is never begun. The charge stays
    // even if the drawing or its encoding then gives nothing.
    if (!charge(svgDrawingPixels(pixelSize)))
        return shownOtherwise();
    const QImage image =
        m_skinCopy ? m_skinCopy->pictures()->renderedSvg(svgBytes, pixelSize) : renderSvgToImage(svgBytes, pixelSize);
    // A document that draws nothing goes as it is: the browser may know better.
    if (image.isNull())
        return addSharedOutputFile(svgName, document->inflated);
    const QByteArray png = encodePicture(image, PngPicture);
    if (png.isEmpty()) {
        m_unencodable.append(element);
        return shownOtherwise();
    }
    QString pngName = name;
    // The longer suffix goes first: replacing ".svg" first would turn "logo.svgz" into
    // "logo.pngz".
    pngName.replace(QLatin1String(".svgz"), QLatin1String(".png"));
    pngName.replace(QLatin1String(".svg"), QLatin1String(".png"));
    return document->drawings[size] = addSharedOutputFile(pngName, png);
}

// Says yes to a small picture once and no to the same bytes afterwards. As asking records the
// bytes, call it once per use and keep the answer. A picture of exactly inlineImageLimit bytes is
// already too large.
bool JavaScriptSkin::embedsPicture(const QByteArray &data)
{
    if (data.isEmpty())
        return true;
    if (data.size() >= inlineImageLimit || m_embedded.contains(data))
        return false;
    m_embedded.insert(data);
    return true;
}

// The quality returned is the one the bytes really have, which may be another quality or even the
// other format than asked; callers must go by it. A JPEG quality of 150 counts as 100.
JavaScriptSkin::Encoding JavaScriptSkin::encodedPicture(const QImage &picture, int jpegQuality, const QString &element)
{
    if (picture.isNull())
        return {{}, jpegQuality};
    // Qualities the JPEG writer takes alike are one result.
    if (jpegQuality != PngPicture)
        jpegQuality = jpegQuality < 0 ? DefaultJpegQuality : std::clamp(jpegQuality, 1, 100);
    // Copies of one QImage share a cache key, while the same picture decoded twice has two. The
    // lookup creates an empty entry, whose emptiness marks the first encoding for charge() below.
    QMap<int, QByteArray> &made = m_encodedPictures[picture.cacheKey()];
    if (const auto found = made.constFind(jpegQuality); found != made.cend())
        return {*found, jpegQuality};
    // The first encoding of a picture is made whatever it costs, as the budget let the picture
    // in; every further one (another quality, another format) only while the budget holds.
    if (charge(qint64(picture.width()) * picture.height(), made.isEmpty())) {
        const QByteArray bytes = encodePicture(picture, jpegQuality);
        // A failure is not stored, so the next request for this picture counts as its first again.
        if (bytes.isEmpty()) {
            m_unencodable.append(element);
            return {{}, jpegQuality};
        }
        made.insert(jpegQuality, bytes);
        return {bytes, jpegQuality};
    }
    noteReencoded(element);
    // The nearest quality of the same format, else whatever was made.
    const auto sameFormat = [jpegQuality](int quality) {
        return (quality == PngPicture) == (jpegQuality == PngPicture);
    };
    // Never empty here: with nothing made yet, the charge above is required and cannot fail.
    int nearest = made.firstKey();
    for (auto it = made.cbegin(); it != made.cend(); ++it) {
        // The same format outranks any distance in quality. With 60 and 90 made and 80 asked, 90
        // wins by 10 against 20. On a tie the lower quality stays, as keys ascend and only a
        // smaller distance replaces it.
        if (sameFormat(it.key()) > sameFormat(nearest)
            || (sameFormat(it.key()) == sameFormat(nearest)
                && std::abs(it.key() - jpegQuality) < std::abs(nearest - jpegQuality)))
            nearest = it.key();
    }
    return {made.value(nearest), nearest};
}

void JavaScriptSkin::leaveOut(const QString &element, const QString &reason)
{
    m_leftOut.append({element, reason});
}

// Element and file together make the entry, so one element missing two files is listed twice.
void JavaScriptSkin::noteMissingAnimation(const QString &element, const QString &sourceFile)
{
    const QString named = sourceFile.isEmpty() ? QStringLiteral("'%1'").arg(element)
                                               : QStringLiteral("'%1' ('%2')").arg(element, sourceFile);
    if (!m_missingAnimations.contains(named))
        m_missingAnimations.append(named);
}

void JavaScriptSkin::noteRemovedFonts(const QString &element)
{
    if (!m_removedFonts.contains(element))
        m_removedFonts.append(element);
}

// Keeps one entry per element and merges later parts into it: "a", "b" followed by "b", "c" gives
// "a", "b", "c".
void JavaScriptSkin::noteLeftOutMarkup(const QString &element, const QStringList &parts)
{
    for (auto &[known, left] : m_leftOutMarkup) {
        if (known == element) {
            for (const QString &part : parts) {
                if (!left.contains(part))
                    left << part;
            }
            return;
        }
    }
    m_leftOutMarkup.append({element, parts});
}

QString JavaScriptSkin::animationRefusal(const QByteArray &json)
{
    return m_lottieReads.beyondBounds(json);
}

// A refused charge adds nothing, so a smaller one may still fit. A required one is counted but
// never refused and may pass the limit. Were the limit 100 with 90 made, 10 more would fit and 20
// would not; a required 20 would bring it to 110, and optional work would be refused from then on.
bool JavaScriptSkin::charge(qint64 pixels, bool required)
{
    if (!required && m_madePixels + pixels > MaxSkinDocumentPixels)
        return false;
    m_madePixels += pixels;
    return true;
}

// Only the last entry is compared: repeats in a row are listed once, but an element that returns
// after another is listed again.
void JavaScriptSkin::noteReencoded(const QString &element)
{
    if (m_reencoded.isEmpty() || m_reencoded.last() != element)
        m_reencoded.append(element);
}

QByteArray encodePicture(const QImage &picture, int jpegQuality)
{
    return jpegQuality == PngPicture ? qImageToPng(picture) : qImageToJpeg(picture, jpegQuality);
}

// A name keeps the number it got first. Numbers start at 100 and go on from the highest, so three
// new names get 100, 101 and 102.
void JavaScriptSkin::registerVariable(const SkinVariable *variable)
{
    if (!variable)
        return;
    for (const QString &name : std::as_const(observedVariables)) {
        if (name == variable->name)
            return;
    }
    const int id = observedVariables.isEmpty() ? 100 : observedVariables.lastKey() + 1;
    observedVariables.insert(id, variable->name);
}

// 0 means not registered; registerVariable() never gives it out, as it counts up from 100.
int JavaScriptSkin::observedVariableId(const QString &name) const
{
    for (auto it = observedVariables.cbegin(); it != observedVariables.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return 0;
}

// Registers the variables that conditions test, first those of the elements below the root,
// breadth first, then those in the variables' own logic blocks. The numbers new names get follow
// this order.
void JavaScriptSkin::registerConditionVariables()
{
    const SkinSPtr strong = skin.toStrongRef();
    if (!strong || !strong->root())
        return;
    const auto registerBlock = [this, &strong](const SkinElementLogicBlockSPtr &block) {
        if (!block)
            return;
        for (const SkinElementLogicExpressionSPtr &expression : std::as_const(block->expressions)) {
            if (!expression)
                continue;
            // Conditions with other triggers name no variable to observe.
            for (const SkinElementLogicConditionSPtr &condition : std::as_const(expression->conditions)) {
                if (condition && condition->logicTrigger == LogicTriggerVariable)
                    registerVariable(strong->variable(condition->variableName));
            }
        }
    };
    QQueue<SkinElementSPtr> queue;
    queue.append(strong->root()->children);
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        for (const SkinElementLogicBlockSPtr &block : std::as_const(element->logicBlocks))
            registerBlock(block);
        queue.append(element->children);
    }
    for (const SkinVariable *variable : std::as_const(strong->variables)) {
        if (variable)
            registerBlock(variable->logicBlock);
    }
}
