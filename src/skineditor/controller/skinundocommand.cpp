#include "skineditor/controller/skinundocommand.h"

#include "skin/media/skinpicturestore.h"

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
    : QUndoCommand(parent)
    , m_model(model)
{
}

void SkinUndoCommand::redo()
{
    const SkinModel2SPtr m = model();
    if (!m)
        return;
    // A macro redoes its commands in order.
    if (m_firstInMacro)
        m->beginChangeBatch();
    applyChange(m);
    m->emitChanged();
    logStep("redo");
    if (m_lastInMacro)
        m->endChangeBatch();
}

void SkinUndoCommand::undo()
{
    const SkinModel2SPtr m = model();
    if (!m)
        return;
    // A macro undoes its commands in reverse order.
    if (m_lastInMacro)
        m->beginChangeBatch();
    revertChange(m);
    m->emitChanged();
    logStep("undo");
    if (m_firstInMacro)
        m->endChangeBatch();
}

void SkinUndoCommand::batchMacro(const QUndoCommand &macro)
{
    QList<SkinUndoCommand *> commands;
    const auto collect = [&commands](const QUndoCommand &parent, const auto &self) -> void {
        for (int i = 0; i < parent.childCount(); ++i) {
            const QUndoCommand *child = parent.child(i);
            // The stack owns its commands; the flags change no state the stack sees.
            if (auto *command = dynamic_cast<SkinUndoCommand *>(const_cast<QUndoCommand *>(child)))
                commands.append(command);
            else
                self(*child, self);
        }
    };
    collect(macro, collect);
    if (commands.size() < 2)
        return;
    commands.first()->m_firstInMacro = true;
    commands.last()->m_lastInMacro = true;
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

void SkinUndoCommand::logFields(SkinUndoLog &) const {}

namespace {

template <typename Visit>
void visitSubtrees(const QList<SkinElementSPtr> &elements, Visit visit)
{
    QList<SkinElementSPtr> pending = elements;
    while (!pending.isEmpty()) {
        const SkinElementSPtr element = pending.takeLast();
        if (!element)
            continue;
        visit(*element);
        pending.append(element->children);
    }
}

} // namespace

void SkinUndoCommand::keepOutOfTree(SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    visitSubtrees(elements, [](SkinElement &element) { element.releasePixels(); });
    model.pictures()->releaseUnshown();
}

void SkinUndoCommand::putBackInTree(SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    SkinPictureStore &store = *model.pictures();
    // What the element showed when it left: within the budget, unless more came meanwhile (then
    // it shows nothing until the user removes pictures, and keeps its bytes for the output).
    visitSubtrees(elements, [&store](SkinElement &element) { element.admitPictures(store); });
    store.takeRefusals();
}
