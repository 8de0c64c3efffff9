#pragma once

#include "skineditor/components/skincomponenthost.h"

#include <QStringList>

// Records what the library tells the user and answers its questions as told.
class RecordingHost : public SkinComponentHost
{
public:
    void notice(const QString &text) override { notices.append(text); }
    bool question(const QString &text) override
    {
        questions.append(text);
        return answer;
    }

    QStringList notices;
    QStringList questions;
    bool answer = true;
};
