/*
 * Turns gettext files into a table of translations, then into one compact JSON text that maps each
 * source text to an array of its translations. prepareOutput() drives this: it picks the enabled
 * files, hands each to loadPoFile(), and calls buildJson() last, because that reads the table and
 * the list of source texts which the loading filled. The project is held weakly, so both
 * prepareOutput() and buildJson() take a strong reference first and cope with the project being
 * gone.
 */
#include "output/wztranslationsprocessor.h"

#include "config/rtvconfigobject.h"
#include "project/wzobjectproject.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// The text of a quoted gettext string with its escapes resolved.
QString unquote(const QString &quoted)
{
    QString text = quoted.trimmed();
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return {};
    text = text.mid(1, text.size() - 2);
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (ch != QLatin1Char('\\') || i + 1 == text.size()) {
            out += ch;
            continue;
        }
        const QChar next = text.at(++i);
        switch (next.unicode()) {
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        // Covers the escaped quote and the escaped backslash, which stand for the character
        // itself.
        default: out += next; break;
        }
    }
    return out;
}

} // namespace

WzTranslationsProcessor::WzTranslationsProcessor(const QSharedPointer<WzObjectProject> &project)
    : m_project(project)
{
}

bool WzTranslationsProcessor::loadPoFile(const QString &fileName, const QString &languageCode)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // Creates the language's entry even when the file holds no texts, so languages() still lists
    // it. A second file under the same code adds to the entry and overrides equal source texts.
    QMap<QString, QString> &entries = m_table[languageCode];
    QString msgid;
    QString msgstr;
    QString *current = nullptr;
    const auto flush = [&] {
        // The gettext header has an empty msgid and is dropped here, as is a flush with nothing
        // gathered.
        if (!msgid.isEmpty()) {
            entries.insert(msgid, msgstr);
            if (!m_sourceTexts.contains(msgid))
                m_sourceTexts.append(msgid);
        }
        msgid.clear();
        msgstr.clear();
        current = nullptr;
    };
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("msgid "))) {
            flush();
            msgid = unquote(line.mid(6));
            current = &msgid;
        } else if (line.startsWith(QLatin1String("msgstr "))) {
            msgstr = unquote(line.mid(7));
            current = &msgstr;
        } else if (line.startsWith(QLatin1Char('"')) && current) {
            *current += unquote(line);
        } else if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
            // A blank line or comment ends an entry only once its msgstr has begun; between msgid
            // and msgstr it leaves the msgid waiting.
            if (current == &msgstr)
                flush();
        }
    }
    // The last entry may have no blank line or further msgid after it to store it.
    flush();
    return true;
}

void WzTranslationsProcessor::prepareOutput(RtvConfigObjectOutputItem *output)
{
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    if (!project || !project->config())
        return;
    RtvConfigObjectProjectSettings *settings = project->config()->projectSettings();
    const QDir folder(project->expandFilename(settings->translationsPath(), true));
    if (!settings->translationsPath().isEmpty() && folder.exists()) {
        const QVariantMap enabled = settings->translationsEnabled();
        const QStringList files = folder.entryList({QStringLiteral("*.po")}, QDir::Files, QDir::Name);
        for (const QString &name : files) {
            const QString base = QFileInfo(name).completeBaseName();
            // For "de.po" the key "de.po" decides, then the key "de"; with neither, the file
            // counts as enabled.
            const QVariant flag = enabled.contains(name) ? enabled.value(name) : enabled.value(base, true);
            if (flag.toBool())
                loadPoFile(folder.filePath(name), base);
        }
    }
    const auto *htmlOutput = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
    if (htmlOutput && !htmlOutput->skinFile().isEmpty())
        buildJson();
}

void WzTranslationsProcessor::buildJson()
{
    if (m_table.isEmpty())
        return;
    const QSharedPointer<WzObjectProject> project = m_project.toStrongRef();
    QJsonObject root;
    const QString language = project && project->config() ? project->config()->projectSettings()->language() : QString();
    if (!language.isEmpty())
        root.insert(QStringLiteral("projectLanguage"), language);
    const QStringList codes = languages();
    root.insert(QStringLiteral("languages"), QJsonArray::fromStringList(codes));
    QJsonObject texts;
    for (const QString &source : std::as_const(m_sourceTexts)) {
        QJsonArray row;
        // A missing translation becomes an empty string, so positions keep matching "languages":
        // with the codes de and fr, a text translated only in de gives a row of that translation
        // and "".
        for (const QString &code : codes)
            row.append(m_table.value(code).value(source));
        texts.insert(source, row);
    }
    root.insert(QStringLiteral("translations"), texts);
    m_json = QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}
