// The project's custom properties as skin variables, added when the editor opens for an output.

#include "config/rtvconfigobject.h"
#include "config/wzconfigcustomproperty.h"
#include "project/wzobjectproject.h"
#include "skin/skinvariable.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/window/dialogskin2.h"
#include "widgets/wzmessagebox.h"

#include <memory>

void DialogSkin2::addCustomPropertyVariables()
{
    const auto objectProject = m_project.objectCast<WzObjectProject>();
    if (!objectProject || !objectProject->config())
        return;
    QStringList known;
    for (const SkinVariable *variable : std::as_const(m_model->variables))
        known << variable->name;
    std::vector<std::unique_ptr<SkinVariable>> added;
    for (const WzConfigCustomProperty *property : objectProject->config()->customProperties()) {
        if (known.contains(property->variableName()))
            continue;
        auto variable = std::make_unique<SkinVariable>();
        variable->name = property->variableName();
        variable->type = property->type();
        variable->setDescription(property->description());
        variable->propertyType = property->propertyType();
        variable->initValue = property->defaultValue();
        added.push_back(std::move(variable));
        // Two properties of one name give the skin one variable, not two of that name.
        known << property->variableName();
    }
    if (added.empty())
        return;
    m_controller->slotBeginUndoMacro(added.size() == 1 ? tr("Add Custom Property Variable")
                                                       : tr("Add Custom Property Variables"));
    for (auto &variable : added)
        m_controller->slotCreateVariable(variable.release());
    m_controller->slotEndUndoMacro();
    // The added variables alone do not make the skin count as changed.
    m_undoStack->setClean();
    WzMessageBox::showMessage(tr("Custom properties from the project have been added as variables to the skin."),
                              QStringLiteral("addskinprops"), tr("Do not show again"));
}
