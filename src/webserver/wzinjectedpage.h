#pragma once
// A served page with a script put in before its first "</head>", read as it is sent: the page is
// read a piece at a time and the script goes in where the piece shows the head's end, so that
// what a connection holds of a page is one piece and the script, whatever the page's size. Its
// length is known only once it has been read to the end: the response ends with the connection.
#include <QByteArray>
#include <QIODevice>

#include <memory>

class WzInjectedPage : public QIODevice
{
public:
    // page: open for reading from its start; the device takes it over.
    WzInjectedPage(std::unique_ptr<QIODevice> page, const QByteArray &script);
    ~WzInjectedPage() override;

    bool isSequential() const override { return true; }
    // Whether the script went in, as far as the page has been read.
    bool injected() const { return m_injected; }

    // What one read of the page takes at most.
    static constexpr qint64 pieceSize = 64 * 1024;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Reads the next piece of the page into m_ready; false at the page's end.
    bool readPiece();

    std::unique_ptr<QIODevice> m_page;
    const QByteArray m_script;
    QByteArray m_ready; // bytes to hand out, from m_readyFrom on
    qsizetype m_readyFrom = 0;
    // The page's last bytes, held back while the head's end might start in them.
    QByteArray m_tail;
    bool m_injected = false;
    bool m_pageEnded = false;
};
