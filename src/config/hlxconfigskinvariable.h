#pragma once

#include "config/wzconfigproperty.h"

class HlxConfigSkinElementLogic;

// A "variable" of the skin with its optional logic block. Its type and property type
// keys are read and written by the skin model through the generic operations.
class HlxConfigSkinVariable : public WzConfigNode
{
    Q_OBJECT
    WZ_CONFIG_PROPERTY(QString, name, Name, "name", QString())
    WZ_CONFIG_PROPERTY(QString, initValue, InitValue, "initvalue", QString())
    WZ_CONFIG_PROPERTY(QString, description, Description, "description", QString())
    WZ_CONFIG_PROPERTY(bool, expose, Expose, "expose", false)

public:
    // Wraps the last "logicblock" child, the one a variable uses; reload() keeps it.
    explicit HlxConfigSkinVariable(const QDomNode &node);
    ~HlxConfigSkinVariable() override;

    // Null when the variable has no logic block.
    HlxConfigSkinElementLogic *logicBlock() const { return m_logicBlock; }
    // Appends a new logic block, which replaces the one viewed until now.
    HlxConfigSkinElementLogic *addLogicBlock();
    void removeLogicBlock();

private:
    // Keeps a wrapper that is no longer the logic block alive until the variable goes,
    // since callers may still hold it.
    void releaseLogicBlock();

    HlxConfigSkinElementLogic *m_logicBlock = nullptr;
};
