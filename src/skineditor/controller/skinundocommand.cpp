#include "skineditor/controller/skinundocommand.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class name of a command as written in the source.
QByteArray className(const std::type_info &type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                            &std::free);
    return status == 0 && name ? QByteArray(name.get()) : QByteArray(type.name());
}

} // namespace

SkinUndoCommand::SkinUndoCommand(const SkinModel2SPtr &model, QUndoCommand *parent)
    : QUndoCommand(parent), m_model(model)
{
}

void SkinUndoCommand::redo()
{
    const SkinModel2SPtr m = model();
    if (!m)
        return;
    applyChange(m);
    m->emitChanged();
    logStep("redo");
}

void SkinUndoCommand::undo()
{
    const SkinModel2SPtr m = model();
    if (!m)
        return;
    revertChange(m);
    m->emitChanged();
    logStep("undo");
}

void SkinUndoCommand::log(const char *function) const
{
    SkinUndoLog line(function);
    logFields(line);
}

void SkinUndoCommand::logStep(const char *step) const
{
    if (!lcSkinUndo().isDebugEnabled())
        return;
    log(QByteArray("void " + className(typeid(*this)) + "::" + step + "()").constData());
}

void SkinUndoCommand::logFields(SkinUndoLog &) const
{
}
