#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class WzJobBudget;

// The text chunks of a PNG file (tEXt, zTXt, iTXt), taken by the keywords the program uses and no
// others: a chunk of another keyword, or of a keyword already taken, is passed over without being
// inflated, and what is inflated stops at what its use keeps, its memory from the job's budget.
class WzPngTexts
{
public:
    // The keywords kept, in this order; the XMP packet has its own.
    enum Field { Title, Description, Author, Copyright, CreationTime, Source, FieldCount };

    // maxTextBytes: the most of one text kept (longer ones are cut); maxPacketBytes: the most of an
    // XMP packet read, one byte beyond which tells its reader that it is longer.
    WzPngTexts(qsizetype maxTextBytes, qsizetype maxPacketBytes);

    // One chunk of the type ("tEXt", "zTXt" or "iTXt") with its data; false when it is no text chunk.
    bool take(QByteArrayView type, QByteArrayView data, WzJobBudget &budget);

    // The text of a field, when a chunk held it.
    std::optional<QString> text(Field field) const { return m_texts[field]; }
    std::optional<QByteArray> xmpPacket() const { return m_packet; }
    static const char *keyword(Field field);

private:
    std::optional<QString> m_texts[FieldCount];
    std::optional<QByteArray> m_packet;
    qsizetype m_maxTextBytes;
    qsizetype m_maxPacketBytes;
};

// Inflates a zlib stream up to maxBytes of output (what follows is left as it is), its memory from
// the budget and the budget looked at as it goes; none when the stream is damaged or the budget
// is spent.
std::optional<QByteArray> inflateWithin(QByteArrayView compressed, qsizetype maxBytes, WzJobBudget &budget);
