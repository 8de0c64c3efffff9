/*
 * Plays the controller's side of the serial line for the driver tests. A complete frame is checked
 * and decoded twice: render() turns it into the readable text of the transcript, answer() carries
 * it out on the register and relay maps and builds the reply. Setting a relay goes through
 * write(), which finishes a move or begins a quick shoot at once; read() then moves the quick
 * shoot on with each look at D103. Tests may look into the maps or change them between commands
 * while they hold the mutex.
 */
#pragma once

// A programmable controller of the XY imager that speaks MEWTOCOL-COM: block checks, registers
// with swapped bytes, relays; table and boom moves take the target at once, a quick shoot counts
// its shots. The transcript shows each command decoded ("WD D92=750", "RC R125").
#include "fakeserialcontroller.h"

#include <QMap>

#include <algorithm>

class XyImagerController : public FakeSerialController
{
public:
    // stop() is called here, while the maps and the overrides below still exist. From the base
    // class destructor, virtual calls would no longer reach this class.
    ~XyImagerController() override { stop(); }

    // Keyed by register number; a register not written yet reads as 0. D92 and D93 hold the
    // targets of table and boom, D102 and 1652 their positions, D100 and D101 the columns and rows
    // of a quick shoot.
    QMap<int, int> registers;
    QMap<int, int> relays;
    // The table reports that it cannot move.
    bool tableFails = false;

protected:
    qsizetype frameLength(const QByteArray &pending) const override
    {
        // A byte that cannot begin a frame is taken off alone, so reading falls into step again at
        // the next '%'.
        if (!pending.startsWith('%'))
            return 1;
        return lineLength(pending, '\r');
    }

    // "WD D92=250", "RC R125": the command with its register or relay and value, decoded.
    QString render(const QByteArray &frame) const override
    {
        // The last three bytes are two check digits and the carriage return. What is left has the
        // four-byte header, the command at offset 4 and its data from offset 6.
        const QByteArray body = frame.chopped(3);
        if (!frame.startsWith("%EE#") || blockCheck(body) != frame.mid(frame.size() - 3, 2))
            return QStringLiteral("bad frame ") + escapedText(frame);
        const QByteArray command = body.mid(4, 2);
        const QByteArray data = body.mid(6);
        // The data has a letter, two five-digit register numbers and four hex digits.
        // "D0009200092FA00" gives register 92 and, with the bytes put right, 0x00FA = 250. The
        // second number is not looked at.
        if (command == "WD")
            return QStringLiteral("WD D%1=%2").arg(data.mid(1, 5).toInt()).arg(unswapped(data.mid(11, 4)));
        if (command == "RD")
            return QStringLiteral("RD D%1").arg(data.mid(1, 5).toInt());
        if (command == "WC")
            return QStringLiteral("WC R%1=%2").arg(data.mid(2, 4).toInt()).arg(QString::fromLatin1(data.mid(6, 1)));
        if (command == "RC")
            return QStringLiteral("RC R%1").arg(data.mid(2, 4).toInt());
        return QString::fromLatin1(command);
    }

    QByteArray answer(const QByteArray &frame) override
    {
        const QByteArray body = frame.chopped(3);
        // A frame with a wrong header or check gets an empty answer and changes nothing.
        if (!frame.startsWith("%EE#") || blockCheck(body) != frame.mid(frame.size() - 3, 2))
            return QByteArray();
        const QByteArray command = body.mid(4, 2);
        const QByteArray data = body.mid(6);
        QByteArray result;
        if (command == "RT") {
            result = "0000";
        } else if (command == "WD") {
            registers[data.mid(1, 5).toInt()] = unswapped(data.mid(11, 4));
        } else if (command == "RD") {
            result = swapped(read(data.mid(1, 5).toInt()));
        } else if (command == "WC") {
            write(data.mid(2, 4).toInt(), data.at(6) == '1');
        } else if (command == "RC") {
            // The state is put into the result before a move relay is cleared, so the host reads 1
            // once and 0 from then on.
            const int relay = data.mid(2, 4).toInt();
            result = QByteArray::number(relays.value(relay));
            // A move is reported once before it ends.
            if ((relay == 125 || relay == 126) && relays.value(relay))
                relays[relay] = 0;
        } else {
            return QByteArray();
        }
        // The check covers the header and the echoed command as well as the result.
        const QByteArray answerBody = "%EE$" + command + result;
        return answerBody + blockCheck(answerBody) + "\r";
    }

private:
    int read(int reg)
    {
        // Every look at the shot column during a quick shoot finds one more shot taken.
        if (reg == 103 && m_shooting) {
            ++m_shots;
            // With 36 columns and 1 row the 36th look makes 36 shots, ends the shoot and clears
            // both start relays.
            const int total = registers.value(100) * registers.value(101);
            if (m_shots >= total) {
                m_shooting = false;
                relays[16] = relays[50] = 0;
            }
        }
        // Shots count from 1, columns and rows from 0: with 4 columns, shot 5 gives column 4 % 4 =
        // 0 and row 4 / 4 = 1. The lower bounds cover the time before the first shot and a D100 of
        // 0, which would divide by zero.
        if (reg == 103)
            return std::max(0, m_shots - 1) % std::max(1, registers.value(100));
        if (reg == 104)
            return std::max(0, m_shots - 1) / std::max(1, registers.value(100));
        return registers.value(reg);
    }

    void write(int relay, bool on)
    {
        // The new state is stored either way, but just setting a relay has an effect, so a pulse
        // acts once.
        relays[relay] = on;
        if (!on)
            return;
        // The failed move leaves D102 as it was. Clearing R125 ends the host's polling, and R110
        // and R112 carry the error.
        if (relay == 125 && tableFails) {
            relays[125] = 0;
            relays[110] = relays[112] = 1;
        } else if (relay == 125) {
            registers[102] = registers.value(92);
        } else if (relay == 126) {
            registers[1652] = registers.value(93);
        } else if (relay == 104) {
            registers[102] = 0;
        } else if (relay == 16 || relay == 50) {
            m_shooting = true;
            m_shots = 0;
        }
    }

    static QByteArray blockCheck(const QByteArray &body)
    {
        // Exclusive-or of the characters as two upper-case hex digits. For "%EE#RT" the header
        // gives 06 and the command 06, together 0, padded to "00". The cast keeps a negative char
        // from being printed sign-extended.
        char check = 0;
        for (const char c : body)
            check ^= c;
        return QByteArray::number(static_cast<unsigned char>(check), 16).toUpper().rightJustified(2, '0');
    }
    static QByteArray swapped(int value)
    {
        // Low byte first: 250 is 00FA and goes out as "FA00". The mask cuts a negative value to
        // its low 16 bits, so -1 becomes "FFFF".
        const QByteArray digits = QByteArray::number(value & 0xFFFF, 16).toUpper().rightJustified(4, '0');
        return digits.mid(2) + digits.left(2);
    }
    // Gives 0 to 65535; a negative number sent as 16 bits comes back as its unsigned value.
    static int unswapped(const QByteArray &digits) { return (digits.mid(2, 2) + digits.left(2)).toInt(nullptr, 16); }

    bool m_shooting = false;
    // Kept after the shoot has ended, so D103 and D104 go on giving the last shot's place until a
    // new shoot sets it to 0.
    int m_shots = 0;
};
