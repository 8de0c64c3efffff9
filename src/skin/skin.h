#pragma once

#include "base/wzfilegate.h"
#include "base/wzxmllimits.h"
#include "skin/media/skinexternalfile.h"
#include "skin/media/skinexternalizedcolor.h"
#include "skin/media/skinlocalfile.h"
#include "skin/media/skinsound.h"
#include "skin/skinelement.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class QDomDocument;
class SkinPictureStore;
class SkinVariable;
class WzProject;
class ZipReader;
class ZipWriter;

// The bounds of a skin's XML (SkinXmlLimits): the most elements a skin may hold, the most bytes
// of a skin's XML that are read (the most a skin file's entry holds), and the budget of a whole
// skin document in nodes and characters of text.
constexpr int MaxSkinElements = int(SkinXmlLimits.maxCounted);
constexpr qint64 MaxSkinXmlBytes = SkinXmlLimits.maxBytes;
constexpr qint64 MaxSkinNodes = SkinXmlLimits.maxNodes;
constexpr qint64 MaxSkinText = SkinXmlLimits.maxText;
// What reading a record of this name ("element", "action", ...) costs beyond its own node, and
// an element of this kind ("scrollarea", ...) beyond that, in nodes of that budget.
qint64 skinReadingWeight(QStringView recordName);
qint64 skinKindWeight(QStringView kind);

// Parses skin XML that comes from outside (a skin file, a component package, the clipboard)
// within the bounds every skin is read with: nesting, element count and size. False with the
// reason and its line and column (from 1) otherwise, and whether a bound was the reason; the
// document is then left as it was. Bytes are UTF-8.
bool parseSkinXml(const QString &xml, QDomDocument *document, QString *error, int *line = nullptr,
                  int *column = nullptr, bool *beyondLimits = nullptr);
bool parseSkinXml(const QByteArray &xml, QDomDocument *document, QString *error, int *line = nullptr,
                  int *column = nullptr, bool *beyondLimits = nullptr);
// Whether the archive's entry of that name would inflate beyond what skin XML may hold, told
// by its header before anything is inflated.
bool isSkinXmlEntryTooLarge(const ZipReader &archive, const QString &name);
// Why the archive left out its entry of that name when it was read (damaged, cut short); empty
// when it did not. A document left out so is no document at all, not one that ends early.
QString skinXmlEntryDamage(const ZipReader &archive, const QString &name);

// A skin document: the canvas settings of a player skin and the tree of its elements
// under one root. Its file (".wzsk") is a ZIP archive holding "skin.xml" and the
// skin's assets.
//
// A skin is always held by a shared pointer whose owner hands it back with
// setSelfRef() before anything else, since every element it creates refers to it.
class Skin
{
    Q_DECLARE_TR_FUNCTIONS(Skin)

public:
    enum class MessageKind { Warning, Critical };

    explicit Skin(const QSharedPointer<WzProject> &project = {});
    Skin(const Skin &) = delete;
    Skin &operator=(const Skin &) = delete;
    virtual ~Skin();

    // A new skin held by a shared pointer, with its self reference set and cleared to
    // an empty canvas: what an editor model does for the skin it owns.
    static QSharedPointer<Skin> create(const QSharedPointer<WzProject> &project = {});
    void setSelfRef(const QSharedPointer<Skin> &self) { m_selfRef = self; }
    QSharedPointer<Skin> selfRef() const { return m_selfRef.toStrongRef(); }
    QSharedPointer<WzProject> project() const { return m_project.toStrongRef(); }

    // A new empty skin without a file: fresh root, canvas 640 x 480, grid 1, default
    // style sheet.
    // Nothing happens before setSelfRef().
    void clear();
    // 0 written, 1 the file cannot be opened for writing, 2 not every byte was written, 3 the
    // skin is beyond what a skin file may hold and nothing was written: it would never open
    // again. saveError() says why.
    virtual int save(const QString &fileName, bool rememberName);
    static constexpr int SaveBeyondLimits = 3;
    QString saveError() const { return m_saveError; }
    // Why save() would write nothing, the skin being beyond what a skin file may hold; empty
    // when it would.
    QString saveRefusal() const;
    // A copy for this user alone (an automatic backup), as save() without remembering the name,
    // written also when its pictures hold more than a skin may: opening it leaves out those
    // beyond the budget, but nothing else is lost.
    virtual int saveBackup(const QString &fileName);
    // 0 read, -2 the document cannot be parsed (also a missing file, a file that is no
    // archive and an archive without "skin.xml"); then the skin is unchanged but for its
    // file name. Reads a skin file the user opened, wherever it lies.
    int load(const QString &fileName, bool showMessages)
    {
        return load(fileName, showMessages, WzFileGate::unconfined());
    }
    // The same for a skin file a document names (a project's output), read through that
    // document's gate; -1 when the gate refuses it (loadError() says why).
    virtual int load(const QString &fileName, bool showMessages, const WzFileGate &gate);
    // Makes this skin a deep copy of the other, through the file form.
    virtual void copyFrom(const Skin &other);
    // A copy of everything this skin holds that shares nothing an edit changes: elements,
    // records, variables, sounds and files are new, with their links inside the copy,
    // so another thread may read it while this skin is edited. It has no file name, as a
    // skin read from the file form has none. Cheaper than copyFrom(): nothing is written.
    QSharedPointer<Skin> independentCopy() const;

    // The bytes of "skin.xml"; the elements add their assets to the archive.
    QByteArray writeXml(ZipWriter *archive) const;
    int readXml(const QByteArray &xml, ZipReader *archive);
    // Why the last load or readXml failed, shown or not; empty after a success.
    QString loadError() const { return m_loadError; }
    // What the last load left out of the file (damaged entries, pictures too large), one
    // message each naming the entries; shown too when the load shows its messages.
    QStringList loadWarnings() const { return m_loadWarnings; }

    // The pictures the elements read and draw, shared by every element that shows the same one.
    std::shared_ptr<SkinPictureStore> pictures() const { return m_pictures; }

    // Gives every element but the root a unique script identifier.
    void assignScriptIds() const;

    // Queries over the element tree (nothing is cached; every call walks the tree).
    // Every element whose typeId() equals the argument, the root included, taken from
    // a stack that starts with the root (so the last child of each element comes first).
    QList<SkinElementSPtr> elementsOfType(int typeId) const;
    // The handle of an element of this skin; null when it is not in the tree.
    SkinElementSPtr sharedElement(const SkinElement *element) const;
    // The elements that node markers show as their normal or active look.
    QSet<SkinElementSPtr> markerTargets() const;
    // The first variable with exactly this name, or null.
    SkinVariable *variable(const QString &name) const;
    void setSize(int newWidth, int newHeight);

    // Passes the skin script generator runs before it writes.
    // Sets the flag of each video platform the skin drives or watches through actions;
    // flags are only ever set, so the caller clears them. A non-null only limits the
    // video elements looked at to that one.
    void findVideoPlatforms(bool *usesYouTube, bool *usesVimeo, const SkinElementSPtr &only = {}) const;
    // keyTextsComplete: false when some element has a key code without a key text.
    void checkKeyTexts();
    // Sets markerTarget on exactly the elements of markerTargets().
    void markMarkerTargets();
    // The CSS that code elements carry in their header comments, simplified.
    QString codeElementStyles() const;
    // Re-expresses the geometry of one element of a skin older than version 3.
    void upgradeLegacyGeometry(const SkinElementSPtr &element, bool convertPosition);

    SkinElementSPtr root() const { return m_root; }
    QString language() const { return m_language; }
    QString fileName() const { return m_fileName; }
    // The gate for the files the skin names (code files, the sources of its pictures, its media):
    // beneath the skin file's folder, or what the user chose for it; only the latter for a skin
    // never saved.
    WzFileGate fileGate() const;
    // What the user chose for this skin (shared: a choice made through it counts at once): those
    // recorded for the bytes it was read from or last saved as.
    WzChosenFiles choices() const { return m_choices; }
    // The editor ties the skin to a file only once it was read from it or written to it.
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    int version() const { return m_version; }
    // The format version this program writes.
    static constexpr int CurrentVersion = 5;
    bool showMessages() const { return m_showMessages; }
    void setHeight(int value) { height = value; }
    void setLanguage(const QString &language) { m_language = language; }

    static QString defaultEmbeddedStylesheet();

    int width = 640;
    int height = 480;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    QString embeddedStylesheet;
    QString skinNotes;
    int grid = 1;
    // Reading with messages dropped an element, or left out a damaged file of the archive.
    bool droppedElements = false;
    bool keyTextsComplete = true;
    QList<SkinSoundSPtr> sounds;
    QList<QSharedPointer<SkinExternalFile>> externalFiles;
    QList<QSharedPointer<SkinLocalFile>> localFiles;
    // Only colours that an element uses are saved.
    QList<QSharedPointer<SkinExternalizedColor>> externalizedColors;
    // Owned by the skin, in file order.
    QList<SkinVariable *> variables;

    // How reading tells the user about a damaged file. Headless, it goes to the log;
    // the editor's model shows a message box instead.
    virtual void showMessage(MessageKind kind, const QString &title, const QString &text);

    friend class SkinElement;

protected:
    QString m_language;

private:
    // Notes (and shows, when messages are on) why the document cannot be read; -2.
    int refuseDocument(const QString &reason, int line, int column);
    // save(), with or without the budget of the pictures.
    int write(const QString &fileName, bool rememberName, bool pictureBudget, QByteArray *savedBytes = nullptr);
    // Why the written form may not go into a file (saveRefusal()); empty when it may.
    // archive: the written archive's bytes, looked at for the pictures' budget only.
    QString refusalToWrite(const QByteArray &xml, const QByteArray &archive, bool pictureBudget) const;

    int m_version = CurrentVersion;
    bool m_showMessages = false;
    QString m_loadError;
    QStringList m_loadWarnings;
    QString m_saveError;
    QString m_fileName;
    WzChosenFiles m_choices;
    QWeakPointer<Skin> m_selfRef;
    QWeakPointer<WzProject> m_project;
    SkinElementSPtr m_root;
    std::shared_ptr<SkinPictureStore> m_pictures;
};

// The script identifier a text stands for: spaces as "_", only 0-9, a-z and "_" kept
// (upper-case letters are dropped: callers lower-case first), never empty, never
// starting with a digit, no "__".
QString makeScriptIdentifier(const QString &text);

// Folders of the user's skins (VR skins when vr is set) and skin components.
QDir skinDir(bool vr);
// The program's folders of skins (the user's skins and VR skins), where a project may name one.
QStringList skinFolders();
QDir skinComponentsDir();
