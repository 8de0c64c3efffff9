// libFuzzer target: loads arbitrary bytes as a project file (".rtvx"). Whatever the file holds,
// loading ends with one of its documented results, and a project that loaded stays within what a
// project can hold, expands its texts (placeholders, includes of a file that includes itself)
// without end or escape, and comes back the same through saving and loading again.

#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir folder;
    static const bool ready = [] {
        static int argc = 1;
        static char name[] = "fuzz_projectfile";
        static char *argv[] = {name, nullptr};
        static QCoreApplication app(argc, argv);
        QLoggingCategory::setFilterRules(
            QStringLiteral("*.debug=false\n*.info=false\n*.warning=false\n*.critical=false"));
        // Texts of the project may include this file, which includes itself.
        write(folder.filePath(QStringLiteral("inc.txt")), QByteArray("<!-- @inc.txt -->").repeated(20));
        return folder.isValid();
    }();
    if (!ready)
        abort();
    const QString path = folder.filePath(QStringLiteral("fuzz.rtvx"));
    write(path, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));

    const auto project = QSharedPointer<WzObjectProject>::create();
    const int result = project->load(path, WzProgressSPtr::create());
    if (result == -2 || result == -3)
        return 0;
    if (result != 0 || !project->config())
        abort();
    const qsizetype cells = qsizetype(project->columns()) * project->rows() * project->states() * project->animations();
    if (cells > WzObjectProject::maxImages || (project->inputType() != 2 && project->imageList().size() != cells))
        abort();
    if (project->isModified())
        abort();

    const RtvConfigObjectUserdata *userdata = project->config()->userdata();
    for (const char *key : {"title", "description"}) {
        const QString text = userdata->stringValue(key, QString());
        // Includes add at most a few megabytes to a text, and the file lies in the project's folder.
        if (project->expandPlaceholders(text).size() > text.size() + (qsizetype(8) << 20))
            abort();
    }

    const QString copy = folder.filePath(QStringLiteral("copy.rtvx"));
    if (project->save(copy, WzProgressSPtr()) != 0)
        abort();
    const auto again = QSharedPointer<WzObjectProject>::create();
    if (again->load(copy, WzProgressSPtr::create()) != 0 || again->columns() != project->columns()
        || again->rows() != project->rows() || again->states() != project->states()
        || again->animations() != project->animations() || again->inputType() != project->inputType())
        abort();
    return 0;
}
