// libFuzzer target: reads arbitrary bytes as a skin component package (".wzskc") the way the
// components toolbox reads each package of its folder at start, then asks for its version and
// elements as a drop on the canvas does. Whatever the file holds, reading ends; a component
// document that is read holds no more than a skin may.

#include "skin/skin.h"
#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/skincomponentpackage.h"

#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_componentpackage";
        static char *argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
        return folder.isValid();
    }();
    if (!ready)
        abort();
    const QString path = folder.filePath(QStringLiteral("fuzz.wzskc"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
            abort();
    }
    const std::unique_ptr<SkinWidget> widget(
        SkinComponentPackage::read(QFileInfo(path), QStringLiteral("Fuzz"),
                                   QSize(SkinComponentLibrary::PreviewSide, SkinComponentLibrary::PreviewSide)));
    SkinComponentPackage::version(path);
    QString error;
    const QDomDocument component = SkinComponentPackage::componentXml(path, &error);
    if (component.isNull() == error.isEmpty())
        abort(); // a document or a reason, never both, never neither
    if (component.elementsByTagName(QStringLiteral("element")).size() > MaxSkinElements)
        abort();
    // A record stands for a package whose component reads, or that holds none.
    if (widget && component.isNull()
        && error != QCoreApplication::translate("DialogSkinWidgets", "The file holds no skin component."))
        abort();
    return 0;
}
