#pragma once

// Building small skins in code and checking generated scripts with Node.

#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementfactory.h"
#include "skin/skinvariable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <zlib.h>

namespace SkinScriptTest {

// A new element of the kind (skin file type id) appended to parent.
inline SkinElementSPtr addElement(const SkinElementSPtr &parent, int typeId, const QString &id)
{
    const SkinElementSPtr element = createSkinElement(typeId, parent->skin());
    element->setSharedThis(element);
    element->setId(id);
    parent->appendChild(element);
    return element;
}

// Type 9 ("home") stands for any action: the recording generator below writes them all alike.
inline SkinElementActionSPtr addAction(const SkinElementSPtr &element, int source, int type = 9)
{
    auto action = SkinElementActionSPtr::create(element);
    action->source = source;
    action->type = type;
    element->actions.append(action);
    return action;
}

inline SkinVariable *addVariable(const SkinSPtr &skin, const QString &name, int type, int propertyType)
{
    auto *variable = new SkinVariable;
    variable->name = name;
    variable->type = type;
    variable->propertyType = propertyType;
    skin->variables.append(variable);
    return variable;
}

// The data in gzip form; with header fields, the optional file name and comment are set.
inline QByteArray gzipped(const QByteArray &data, bool headerFields = false)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    char name[] = "image.svg";
    char comment[] = "made by a test";
    gz_header header{};
    header.name = reinterpret_cast<Bytef *>(name);
    header.comment = reinterpret_cast<Bytef *>(comment);
    if (headerFields)
        deflateSetHeader(&stream, &header);
    QByteArray out(int(deflateBound(&stream, uLong(data.size())) + 64), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// Empty when node accepts the script, else what node said. Skips (returns a null
// string) when node is missing.
inline QString nodeCheck(const QString &script)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return QString();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("skin.js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1").arg(path);
    file.write(script.toUtf8());
    file.close();
    QProcess process;
    process.start(node, {QStringLiteral("--check"), path});
    if (!process.waitForFinished(60000))
        return QStringLiteral("node --check did not finish");
    if (process.exitCode() == 0)
        return QStringLiteral("");
    return QString::fromUtf8(process.readAllStandardError());
}

// Runs the program with node: empty when it ends well, else what node said; a null
// string when node is missing.
inline QString nodeRun(const QString &program)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty())
        return QString();
    QProcess process;
    process.start(node, {QStringLiteral("-e"), program});
    if (!process.waitForFinished(60000))
        return QStringLiteral("node did not finish");
    if (process.exitCode() == 0)
        return QStringLiteral("");
    return QString::fromUtf8(process.readAllStandardError());
}

} // namespace SkinScriptTest

#include "base/wztextutils.h"
#include "skin/script/javascriptskin.h"
#include "skin/script/javascriptskinbase.h"

namespace SkinScriptTest {

// Actions of the player are written by code of their own; here every action of the
// skin scope records its value in window.skinLog, so that tests see which handler ran.
class RecordingGenerator : public JavaScriptSkinBase
{
public:
    using JavaScriptSkinBase::JavaScriptSkinBase;
    QStringList playerActionCode(const SkinElementActionSPtr &action) override
    {
        return {QStringLiteral("window.skinLog.push('") + jsEscapeString(action->actionValue) + QStringLiteral("');")};
    }
};

class RecordingSkinScript : public JavaScriptSkin
{
public:
    using JavaScriptSkin::JavaScriptSkin;

protected:
    JavaScriptSkinBase *createGenerator(int scope, const SkinElementSPtr &element) override
    {
        if (scope == ScopeSkin)
            return new RecordingGenerator(this);
        return JavaScriptSkin::createGenerator(scope, element);
    }
};

// The whole skin.js of a skin, as the preview makes it.
template <typename Driver = JavaScriptSkin>
QString generateScript(const SkinSPtr &skin, const QString &translations = QString())
{
    Driver driver(skin, QStringLiteral("images"), true);
    driver.collectTemplates();
    driver.translations = translations;
    return driver.generate().join(QLatin1Char('\n'));
}

} // namespace SkinScriptTest
