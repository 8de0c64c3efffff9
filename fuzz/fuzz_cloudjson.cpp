// libFuzzer target: the cloud service's JSON answers as the client's records take them. A list
// (or a single object) of accounts and projects: each object is read into a new record and again
// into the same record, as a refreshed list does, and as an account's limits; then everything
// shown from the records is asked for.

#include "cloud/nimbraaccount.h"
#include "cloud/nimbraproject.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QCoreApplication *application = [] {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        static int argc = 1;
        static char name[] = "fuzz_cloudjson";
        static char *argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    Q_UNUSED(application);
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    const QJsonArray items = document.isArray() ? document.array() : QJsonArray{document.object()};
    for (const QJsonValue &item : items) {
        const QJsonObject object = item.toObject();
        NimbraAccount account;
        account.fromJson(object);
        account.fromJson(object);
        account.setLimits(object);
        account.created().toString();
        NimbraProject project;
        project.fromJson(object);
        project.fromJson(object);
        project.statsToolTip();
        project.created().toString();
    }
    return 0;
}
