#pragma once

// Counts how often Qt's SVG reader reads the document svgCountingParses() makes: each reading
// tells once that the paint server the document names is nowhere in it. Those messages go to
// the count, every other message to the handler before.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <algorithm>

class SvgParseCounter
{
public:
    SvgParseCounter()
    {
        s_parses = 0;
        s_previous = qInstallMessageHandler(&SvgParseCounter::handle);
    }
    ~SvgParseCounter() { qInstallMessageHandler(s_previous); }
    SvgParseCounter(const SvgParseCounter &) = delete;
    SvgParseCounter &operator=(const SvgParseCounter &) = delete;

    int parses() const { return s_parses; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "qt.svg") == 0 && message.contains(QLatin1String("#counted"))) {
            ++s_parses;
            return;
        }
        s_previous(type, context, message);
    }

    static inline int s_parses = 0;
    static inline QtMessageHandler s_previous = nullptr;
};

// An 8 × 8 blue square with a corner painted by a server the document does not hold, at least
// that many bytes long.
inline QByteArray svgCountingParses(qsizetype bytes = 0)
{
    const QByteArray head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\">"
                            "<rect width=\"8\" height=\"8\" fill=\"#0000ff\"/>"
                            "<rect width=\"1\" height=\"1\" fill=\"url(#counted)\"/><!--";
    const QByteArray tail = "--></svg>";
    return head + QByteArray(std::max<qsizetype>(0, bytes - head.size() - tail.size()), ' ') + tail;
}
