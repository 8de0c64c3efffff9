#pragma once

#include "config/vocabulary/skinvocabulary.h"
#include "skin/skinelementlogicblock.h"

#include <memory>

class HlxConfigSkinVariable;

// A named value shared by the whole skin, optionally driven by a logic block.
// The skin owns its variables; they are passed around as plain pointers.
class SkinVariable
{
public:
    SkinVariable() = default;
    SkinVariable(const SkinVariable &) = delete;
    SkinVariable &operator=(const SkinVariable &) = delete;
    ~SkinVariable();

    QString name; // matched exactly
    int type = SkinVariableNumber;
    QString initValue = QStringLiteral("0");
    bool runtimeFlag = false; // never stored
    int propertyType = SkinVariablePropertyNone;
    bool expose = false;
    SkinElementLogicBlockSPtr logicBlock; // logic property 14, or null

    // Every field copied; the logic block is shared with this variable, as the edits that
    // replace a variable by a changed copy expect.
    std::unique_ptr<SkinVariable> copy() const;

    QString description() const { return m_description; }
    void setDescription(const QString &text) { m_description = text; }

    void readConfig(HlxConfigSkinVariable *node);
    void writeConfig(HlxConfigSkinVariable *node) const;

private:
    QString m_description;
};

// Whether a variable may have this name: ASCII letters, digits and "_" only. The name
// reaches the player script and the skin search, so nothing else is accepted. (The
// variables table ignores an empty name; a new variable may start without one.)
bool isValidSkinVariableName(const QString &name);
