#pragma once

#include <QString>

// The one exception type of the program; thrown and caught by value.
class WzException
{
public:
    explicit WzException(const QString &message)
        : m_message(message)
    {
    }

    QString message() const { return m_message; }

private:
    QString m_message;
};
