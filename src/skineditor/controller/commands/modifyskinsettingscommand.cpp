/*
 * Changes one skin-wide setting by keeping its old and new value and writing one or the other.
 * Number settings are reached through a pointer into the skin, which serves both reading and
 * writing, while text settings go through a separate getter and setter. A null pointer from the
 * number lookup is what sends a change down the text path. The old value is read when the command
 * is built, so the skin must still hold it at that moment.
 */
#include "skineditor/controller/commands/modifyskinsettingscommand.h"

namespace {

using Ids = SkinPropertyIds;

// Null means that the property is not a number setting; callers rely on this to tell the two kinds
// apart.
int *numberSetting(Skin &skin, Ids::CanvasProperties prop)
{
    switch (prop) {
    case Ids::CanvasWidth:
        return &skin.width;
    case Ids::CanvasHeight:
        return &skin.height;
    case Ids::CanvasGrid:
        return &skin.grid;
    case Ids::CanvasMarginTop:
        return &skin.marginTop;
    case Ids::CanvasMarginBottom:
        return &skin.marginBottom;
    case Ids::CanvasMarginLeft:
        return &skin.marginLeft;
    case Ids::CanvasMarginRight:
        return &skin.marginRight;
    default:
        return nullptr;
    }
}

QString textSetting(const Skin &skin, Ids::CanvasProperties prop)
{
    switch (prop) {
    case Ids::CanvasEmbeddedStylesheet:
        return skin.embeddedStylesheet;
    case Ids::CanvasSkinNotes:
        return skin.skinNotes;
    case Ids::CanvasLanguage:
        return skin.language();
    default:
        return {};
    }
}

void setTextSetting(Skin &skin, Ids::CanvasProperties prop, const QString &text)
{
    switch (prop) {
    case Ids::CanvasEmbeddedStylesheet:
        skin.embeddedStylesheet = text;
        break;
    case Ids::CanvasSkinNotes:
        skin.skinNotes = text;
        break;
    case Ids::CanvasLanguage:
        skin.setLanguage(text);
        break;
    default:
        break;
    }
}

} // namespace

ModifySkinSettingsCommand::ModifySkinSettingsCommand(const SkinModel2SPtr &model, int value,
                                                     SkinPropertyIds::CanvasProperties prop, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_prop(prop)
    , m_value(value)
{
    // For a property that is not a number, the old value stays 0 and undo does not read it.
    if (const int *setting = numberSetting(*model, prop))
        m_oldValue = *setting;
    log(Q_FUNC_INFO);
}

ModifySkinSettingsCommand::ModifySkinSettingsCommand(const SkinModel2SPtr &model, const QString &value,
                                                     SkinPropertyIds::CanvasProperties prop, QUndoCommand *parent)
    : SkinUndoCommand(model, parent)
    , m_prop(prop)
    , m_textValue(value)
    , m_oldTextValue(textSetting(*model, prop))
{
    log(Q_FUNC_INFO);
}

// This list has to match the cases of textSetting and setTextSetting; a text setting left out here
// would be merged and logged as a number.
bool ModifySkinSettingsCommand::isText() const
{
    return m_prop == Ids::CanvasEmbeddedStylesheet || m_prop == Ids::CanvasSkinNotes || m_prop == Ids::CanvasLanguage;
}

// Redo and undo both end here and differ only in the values they pass. A property that neither
// lookup knows leaves the skin unchanged.
void ModifySkinSettingsCommand::apply(SkinModel2 &model, int value, const QString &text) const
{
    if (int *setting = numberSetting(model, m_prop))
        *setting = value;
    else
        setTextSetting(model, m_prop, text);
}

void ModifySkinSettingsCommand::applyChange(const SkinModel2SPtr &m)
{
    apply(*m, m_value, m_textValue);
}

void ModifySkinSettingsCommand::revertChange(const SkinModel2SPtr &m)
{
    apply(*m, m_oldValue, m_oldTextValue);
}

// The old value is left alone on purpose of undo: widths going 800, 810, 820 merge into one step
// that undoes to 800 and redoes to 820.
bool ModifySkinSettingsCommand::mergeWith(const QUndoCommand *other)
{
    const auto *newer = dynamic_cast<const ModifySkinSettingsCommand *>(other);
    if (!newer || newer->m_prop != m_prop || isText())
        return false;
    m_value = newer->m_value;
    m_textValue = newer->m_textValue;
    return true;
}

void ModifySkinSettingsCommand::logFields(SkinUndoLog &line) const
{
    line.field("Property", m_prop);
    if (isText())
        line.field("New Value", m_textValue);
    else
        line.field("New Value", m_value);
}
