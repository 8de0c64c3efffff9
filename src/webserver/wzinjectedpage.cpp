#include "webserver/wzinjectedpage.h"

#include <cstring>

namespace {

const QByteArray headEnd = QByteArrayLiteral("</head>");

} // namespace

WzInjectedPage::WzInjectedPage(std::unique_ptr<QIODevice> page, const QByteArray &script)
    : m_page(std::move(page))
    , m_script(script)
{
    // What the pieces hold is handed out as it is, without a buffer of the device's own.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

WzInjectedPage::~WzInjectedPage() = default;

bool WzInjectedPage::readPiece()
{
    m_ready.clear();
    m_readyFrom = 0;
    QByteArray piece = m_page && !m_pageEnded ? m_page->read(pieceSize) : QByteArray();
    if (piece.isEmpty()) {
        m_pageEnded = true;
        m_ready = std::exchange(m_tail, {});
        return !m_ready.isEmpty();
    }
    if (m_injected) {
        m_ready = std::move(piece);
        return true;
    }
    QByteArray window = std::exchange(m_tail, {}) + piece;
    const qsizetype at = window.indexOf(headEnd);
    if (at >= 0) {
        m_ready = window.left(at) + m_script + window.mid(at);
        m_injected = true;
        return true;
    }
    // The head's end may begin in the last bytes and end in the next piece.
    const qsizetype kept = std::min<qsizetype>(window.size(), headEnd.size() - 1);
    m_tail = window.right(kept);
    window.chop(kept);
    m_ready = std::move(window);
    return true;
}

qint64 WzInjectedPage::readData(char *data, qint64 maxSize)
{
    qint64 given = 0;
    while (given < maxSize) {
        if (m_readyFrom >= m_ready.size() && !readPiece())
            break;
        const qint64 n = std::min<qint64>(maxSize - given, m_ready.size() - m_readyFrom);
        std::memcpy(data + given, m_ready.constData() + m_readyFrom, size_t(n));
        m_readyFrom += n;
        given += n;
    }
    return given > 0 || !m_pageEnded ? given : -1;
}
