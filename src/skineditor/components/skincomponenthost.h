#pragma once

#include <QString>

// What the component library asks of the user: the toolbox answers with warning boxes titled
// "Warning", tests with a recorder.
class SkinComponentHost
{
public:
    virtual ~SkinComponentHost() = default;
    // A notice with one OK button.
    virtual void notice(const QString &text) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool question(const QString &text) = 0;
};
