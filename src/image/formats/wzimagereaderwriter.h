#pragma once

#include "image/wzprogress.h"
#include "image/wztiledimage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
class WzBuildPyramidTaskQueue;
class WzImage;
class WzJobBudget;
struct WzJobBounds;
struct WzPictureBounds;

// Base of the per-format readers and writers. One instance serves one load, header read or
// save of one target image. The base owns the file of name-based operations, labels the
// progress, sizes the target and builds the pyramid of a tiled target alongside a read.
class WzImageReaderWriter : public WzLazyTileReader
{
public:
    explicit WzImageReaderWriter(WzImage *target);
    ~WzImageReaderWriter() override;
    WzImageReaderWriter(const WzImageReaderWriter &) = delete;
    WzImageReaderWriter &operator=(const WzImageReaderWriter &) = delete;

    virtual void startPyramid();
    virtual void finishPyramid(const WzProgressSPtr &progress);
    virtual QString formatName() const;
    virtual bool load(const QString &fileName, const WzProgressSPtr &progress);
    // The same from the file's bytes read whole before (for its digest): they are decoded instead
    // of the file read again; fileName names it in messages.
    bool loadContent(const QString &fileName, const QByteArray &content, const WzProgressSPtr &progress);
    // The whole image; by default, what readImage reads.
    virtual bool read(QIODevice *device, const WzProgressSPtr &progress);
    virtual bool readInfo(const QString &fileName);
    // The header alone (size, depth, metadata): readImage's header, the file closed after it.
    bool readInfo(QIODevice *device);
    // Writes to a temporary file beside fileName and replaces the old file only when the
    // write succeeded; a failed or canceled save leaves the old file as it was.
    virtual bool save(const QString &fileName, const WzProgressSPtr &progress);
    virtual bool write(QIODevice *device, const WzProgressSPtr &progress);
    bool readTile(WzImageTile *tile) override;
    bool readRows(int firstRow) override;
    // The format's reading: the header alone, or (for formats whose read adds nothing) the whole image.
    virtual bool readImage(QIODevice *device, const WzProgressSPtr &progress, bool headerOnly);
    virtual void close();
    virtual bool isLazy() const;

    // Sizes the target for a header just read; false when the size cannot be had or the
    // target already holds pixels of another size or depth.
    bool prepareImage(int width, int height, int depth);
    // Whether the target can hold an image of that size (components of depth bytes); when
    // not, the error string says the image is too large.
    bool checkImageSize(qint64 width, qint64 height, int depth);
    // Whether a plain image (all pixels at once) of that size and depth is within the memory
    // the readers may take.
    static bool plainImageFits(qint64 width, qint64 height, int depth);
    void setLevelTileStates(int level, int state);

    // Photoshop image resources ("8BIM" blocks), shared by the formats that carry them.
    void readImageResources(const QByteArray &section);
    QByteArray imageResources(bool thumbnailOnly);

    // The budget of this decode: the one of the job that made the reader on its thread, or else a
    // photograph's of its own, canceled with the progress of the load.
    WzJobBudget &budget();

    // Why the last operation failed, in the words of the format's library; empty otherwise.
    QString errorString() const { return m_errorString; }
    // What is wrong with a file that was read all the same (damaged or cut short, the missing
    // part filled in); empty for a sound file. A load adds the file's name to both texts.
    QString warningString() const { return m_warningString; }

protected:
    // Reads the image from device (null when the file could not be opened, for the reason given),
    // naming fileName in its messages; a lazy reader keeps the device.
    bool loadFrom(std::unique_ptr<QIODevice> device, const QString &fileName, const QString &openFailure,
                  const WzProgressSPtr &progress);
    // Memory of the machine: what a plain image or a library's working buffers can never exceed.
    static qint64 physicalMemory();

    WzImage *target() const { return m_target; }
    void setErrorString(const QString &text) { m_errorString = text; }
    void setWarningString(const QString &text) { m_warningString = text; }
    // A budget of the reader's own ends when the progress is canceled.
    void followProgress(const WzProgressSPtr &progress);
    // The pyramid build running alongside a read, for readers that finish bands on several threads.
    WzBuildPyramidTaskQueue *pyramidQueue() const { return m_pyramidQueue.get(); }

    // Readers fill their target in bands of 512 rows: the band is locked and Filling while
    // its rows arrive, then Modified, unlocked, trimmed and handed to the pyramid builder.
    void beginRow(int y);
    void endRow(int y);
    // Closes the band still open after the last row (also after a failed read).
    void endRows();

private:
    void reportFailure(const WzProgressSPtr &progress) const;

    std::unique_ptr<WzBuildPyramidTaskQueue> m_pyramidQueue;
    WzImage *m_target;
    std::unique_ptr<QIODevice> m_device;
    WzJobBudget *m_jobBudget;
    std::unique_ptr<WzJobBudget> m_ownBudget;
    QString m_errorString;
    QString m_warningString;
    int m_openBand = -1;
};

// What one decode of a picture of those bounds may spend: for a photograph, its working memory
// beyond the image memory budget that its pixels may take.
WzJobBounds pictureJobBounds(const WzPictureBounds &bounds);

// A message of the image readers and writers, translated in their one context.
QString imageReaderText(const char *text);
// The reader/writer for a lower-case file suffix; null when the suffix has none.
WzImageReaderWriter *createImageReaderWriter(WzImage *target, const QString &suffix);
enum class ImageSignature { Matches, TooShort, Differs };
// Whether head, the first bytes of a file with the lower-case suffix, begins as a file of that
// suffix's format does; TooShort while too few bytes are there to tell.
ImageSignature matchImageSignature(const QString &suffix, const QByteArray &head);
// How many first bytes matchImageSignature needs at most.
int longestImageSignature();
// The suffix of the format whose files begin as head does, when the format of the lower-case
// suffix does not and another's does (a PNG saved under a ".jpg" name); suffix otherwise.
QString suffixOfContent(const QString &suffix, const QByteArray &head);
// Suffixes the readers accept, sorted, for drop checks and open dialogs.
QStringList supportedImageExtensions();
// The same suffixes as wildcards ("*.jpeg *.jpg ..."), for file dialog filters.
QString imageFileFilter();
