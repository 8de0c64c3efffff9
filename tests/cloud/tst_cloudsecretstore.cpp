// Where the refresh tokens live between runs: the owner-only file, the desktop's store with the
// file behind it, and the default store on a machine without a secret service.
#include "cloud/nimbrasecretstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// These are the two bits a secrets file may carry, read and write for its owner.
// fileStoreTightensLooseFile also builds its loose mode by adding bits to them.
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// QFileInfo::permissions() also reports what the current user may do, as ReadUser and WriteUser.
// Without these two in the mask an owner-only file would seem to have bits left over.
constexpr QFileDevice::Permissions ownerBits = ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser;

// A store whose every call gives one answer, recording the keys it was asked for.
class ScriptedStore : public NimbraImmediateSecretStore
{
public:
    explicit ScriptedStore(Result answer)
        : m_answer(answer)
    {
    }
    Result read(const QString &key, QString *secret) override
    {
        calls << QStringLiteral("read ") + key;
        // The secret is written only on Ok, so for other answers the caller's string stays as it
        // was. The text differs from "old" and "new" in layeredStore(), so a secret read back
        // shows which store it came from.
        if (m_answer == Result::Ok)
            *secret = QStringLiteral("from preferred");
        return m_answer;
    }
    Result write(const QString &key, const QString &) override
    {
        // Only the key is recorded, not the secret; layeredStore() looks for exactly "write k".
        calls << QStringLiteral("write ") + key;
        return m_answer;
    }
    Result remove(const QString &key) override
    {
        calls << QStringLiteral("remove ") + key;
        return m_answer;
    }
    // Public because layeredStore() reads it through a plain pointer after the store has been
    // handed over.
    QStringList calls;

private:
    Result m_answer;
};

// Waits for the answer of an asynchronous call: a store that never answers fails the test rather
// than passing for one without a secret service.
NimbraSecretStore::Result awaited(const std::optional<NimbraSecretStore::Result> &answer)
{
    // qWaitFor runs the event loop while it waits, which an answer arriving by event needs. An
    // answer given during the call itself ends the wait at once.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 40000))
        QTest::qFail("The secret store did not answer", __FILE__, __LINE__);
    // qFail records the failure but does not leave this function, so an empty answer still needs a
    // value here.
    return answer.value_or(NimbraSecretStore::Result::Failed);
}

// The answer of an asynchronous call, once it has come.
NimbraSecretStore::Result awaitRead(NimbraSecretStore &store, const QString &key, QString *secret)
{
    // Empty until the callback runs, which is how awaited() tells no answer yet from a real one
    // such as Failed.
    std::optional<NimbraSecretStore::Result> answer;
    store.readAsync(key, [&](NimbraSecretStore::Result result, const QString &value) {
        // The value is passed on whatever the result is, so after a failed read the caller's
        // string holds what the store sent with it.
        answer = result;
        *secret = value;
    });
    return awaited(answer);
}

NimbraSecretStore::Result awaitWrite(NimbraSecretStore &store, const QString &key, const QString &secret)
{
    std::optional<NimbraSecretStore::Result> answer;
    store.writeAsync(key, secret, [&](NimbraSecretStore::Result result) { answer = result; });
    return awaited(answer);
}

NimbraSecretStore::Result awaitRemove(NimbraSecretStore &store, const QString &key)
{
    std::optional<NimbraSecretStore::Result> answer;
    store.removeAsync(key, [&](NimbraSecretStore::Result result) { answer = result; });
    return awaited(answer);
}

} // namespace

// addColumn and QFETCH carry values as meta types, so the result type must be declared as one, and
// outside any namespace.
Q_DECLARE_METATYPE(NimbraSecretStore::Result)

class TestCloudSecretStore : public QObject
{
    Q_OBJECT

private slots:
    void fileStoreIsOwnerOnly();
    void fileStoreTightensLooseFile();
    void layeredStore_data();
    void layeredStore();
    void defaultStoreWithoutSecretService();
};

// Takes one file through its whole life: no file, two secrets, one secret, no file again. The
// order matters, since each check builds on what the steps before left in the file.
void TestCloudSecretStore::fileStoreIsOwnerOnly()
{
    QTemporaryDir dir;
    // Neither "config" nor "app" exists yet, so the first write has to create the folders too.
    const QString file = dir.filePath(QStringLiteral("config/app/secrets"));
    NimbraFileSecretStore store(file);
    QString secret;
    // A missing file counts as a missing key, not as a failure.
    QCOMPARE(store.read(QStringLiteral("a"), &secret), NimbraSecretStore::Result::NotFound);
    QCOMPARE(store.write(QStringLiteral("a"), QStringLiteral("token-a")), NimbraSecretStore::Result::Ok);
    QCOMPARE(store.write(QStringLiteral("b"), QStringLiteral("token-b")), NimbraSecretStore::Result::Ok);
    // Masking out the owner's bits leaves those of group and others and every execute bit; the
    // result must be empty.
    QCOMPARE(QFileInfo(file).permissions() & ~ownerBits, QFileDevice::Permissions());
    // Without read and execute on the folder, group and others can neither list nor enter it.
    QCOMPARE(QFileInfo(QFileInfo(file).absolutePath()).permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
             QFileDevice::Permissions());
    // Reading "a" after "b" was written shows that the second write kept the first secret.
    QCOMPARE(store.read(QStringLiteral("a"), &secret), NimbraSecretStore::Result::Ok);
    QCOMPARE(secret, QStringLiteral("token-a"));
    QCOMPARE(store.remove(QStringLiteral("a")), NimbraSecretStore::Result::Ok);
    QCOMPARE(store.read(QStringLiteral("a"), &secret), NimbraSecretStore::Result::NotFound);
    QVERIFY(QFile::exists(file));
    QCOMPARE(store.remove(QStringLiteral("b")), NimbraSecretStore::Result::Ok);
    QVERIFY(!QFile::exists(file)); // nothing left to keep
}

void TestCloudSecretStore::fileStoreTightensLooseFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets"));
    QFile loose(file);
    QVERIFY(loose.open(QIODevice::WriteOnly));
    // The file is one JSON object with the keys as member names, so this is what a store holding
    // "a" would read.
    loose.write("{\"a\":\"token-a\"}");
    loose.close();
    // This is mode 0644: 0600 for the owner plus read for group and others.
    QVERIFY(loose.setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    NimbraFileSecretStore store(file);
    QString secret;
    QCOMPARE(store.read(QStringLiteral("a"), &secret), NimbraSecretStore::Result::Ok);
    // Nothing was written through the store, so opening and reading alone must have narrowed the
    // mode.
    QCOMPARE(QFileInfo(file).permissions() & ~ownerBits, QFileDevice::Permissions());
}

void TestCloudSecretStore::layeredStore_data()
{
    QTest::addColumn<NimbraSecretStore::Result>("preferred");
    QTest::addColumn<NimbraSecretStore::Result>("writeResult");
    QTest::addColumn<bool>("fallbackHoldsSecret"); // after writing
    QTest::addColumn<QString>("readBack");

    using R = NimbraSecretStore::Result;
    QTest::newRow("service works") << R::Ok << R::Ok << false << QStringLiteral("from preferred");
    QTest::newRow("no service") << R::Unavailable << R::Ok << true << QStringLiteral("new");
    // Failed is not Unavailable: a refusal is reported and the new secret does not go to the file,
    // nor is the file's old copy handed out on reading.
    QTest::newRow("user refused") << R::Failed << R::Failed << false << QString();
}

void TestCloudSecretStore::layeredStore()
{
    QFETCH(NimbraSecretStore::Result, preferred);
    QFETCH(NimbraSecretStore::Result, writeResult);
    QFETCH(bool, fallbackHoldsSecret);
    QFETCH(QString, readBack);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("secrets"));
    // A copy from a run without the service is in the file already.
    NimbraFileSecretStore(file).write(QStringLiteral("k"), QStringLiteral("old"));
    auto scripted = std::make_unique<ScriptedStore>(preferred);
    // Taken before the move below; the layered store owns the object from then on, so the pointer
    // is good only while that store lives.
    ScriptedStore *first = scripted.get();
    NimbraLayeredSecretStore store(std::move(scripted), std::make_unique<NimbraFileSecretStore>(file));
    QCOMPARE(awaitWrite(store, QStringLiteral("k"), QStringLiteral("new")), writeResult);
    QString inFile;
    const bool inFallback =
        NimbraFileSecretStore(file).read(QStringLiteral("k"), &inFile) == NimbraSecretStore::Result::Ok;
    // The copy "old" may still be there after a refusal, so only a file holding "new" counts as
    // having taken the write.
    QCOMPARE(inFallback && inFile == QLatin1String("new"), fallbackHoldsSecret);
    if (preferred == NimbraSecretStore::Result::Ok)
        QVERIFY(!inFallback); // no copy stays behind once the service has it
    QString secret;
    awaitRead(store, QStringLiteral("k"), &secret);
    QCOMPARE(secret, readBack);
    // The preferred store must be tried first in every row, even where it cannot take the secret.
    QVERIFY(first->calls.contains(QStringLiteral("write k")));
}

// Works on the real default file. The last check needs that file to hold no other key beforehand,
// since the file goes only with its last secret.
void TestCloudSecretStore::defaultStoreWithoutSecretService()
{
    const std::unique_ptr<NimbraSecretStore> store = NimbraSecretStore::createDefault();
    QCOMPARE(awaitWrite(*store, QStringLiteral("nimbra/refresh_token"), QStringLiteral("kept-token")),
             NimbraSecretStore::Result::Ok);
    const QString file = NimbraFileSecretStore::defaultFileName();
    // The file's presence shows that the write fell through to it.
    QVERIFY(QFile::exists(file));
    QCOMPARE(QFileInfo(file).permissions() & ~ownerBits, QFileDevice::Permissions());
    QString secret;
    QCOMPARE(awaitRead(*store, QStringLiteral("nimbra/refresh_token"), &secret), NimbraSecretStore::Result::Ok);
    QCOMPARE(secret, QStringLiteral("kept-token"));
    QCOMPARE(awaitRemove(*store, QStringLiteral("nimbra/refresh_token")), NimbraSecretStore::Result::Ok);
    QVERIFY(!QFile::exists(file));
}

// Written out instead of QTEST_MAIN because the bus address has to be in the environment before
// anything connects to the session bus.
int main(int argc, char **argv)
{
    // No session bus: this machine has no secret service, as on the build servers.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/rotavista-test-bus");
    QCoreApplication app(argc, argv);
    TestCloudSecretStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cloudsecretstore.moc"
