/*
 * Collects the translatable texts of a project or a skin and writes them as a gettext template
 * named after the document. createProjectTemplate() and createSkinTemplate() clear the shared
 * lists, feed them through addText() and leave the writing and the closing message to
 * finishTemplate(). Texts and comments are two lists kept parallel by index. Whether m_project is
 * set decides how addText() processes markup: through the project, or relative to m_includeFolder.
 * Messages and link actions go through virtual methods that only log here, so the generator also
 * runs without windows.
 */
#include "translations/wztranslationsgenerator.h"

#include "base/wzsystemutils.h"
#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "project/wzobjectelement.h"
#include "project/wzobjectproject.h"
#include "project/wztextmarkupinfolder.h"
#include "skin/elements/skinelementbutton.h"
#include "skin/elements/skinelementcloner.h"
#include "skin/elements/skinelementexternal.h"
#include "skin/elements/skinelementimage.h"
#include "skin/elements/skinelementsvg.h"
#include "skin/elements/skinelementtext.h"
#include "skin/skin.h"
#include "skin/skinelementaction.h"
#include "skin/skinelementlogicblock.h"
#include "skin/skinvariable.h"
#include "translations/pofile.h"
#include "translations/wztranslationslog.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QQueue>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

namespace {

// Compared with the plain numbers found in an action's type, a logic block's property and an
// element's type id, so they have to stay equal to the values used there.
constexpr int actionSetText = 45;
constexpr int logicPropertyText = 10;
constexpr int textElementType = 8;

} // namespace

WzTranslationsGenerator::WzTranslationsGenerator(QObject *parent)
    : QObject(parent)
{
}

// Replaces each "$(...)" with a numbered marker, so that a translator can reorder them. Every
// occurrence of the same placeholder gets the same number: "$(a) of $(b), $(a)" becomes "%1 of %2,
// %1". A "$(" without a closing bracket stays as it is and ends the search. The result is true
// when nothing but one marker is left, which means there is nothing to translate.
bool WzTranslationsGenerator::numberPlaceholders(QString &text)
{
    int number = 0;
    qsizetype position = 0;
    for (;;) {
        const qsizetype start = text.indexOf(QLatin1String("$("), position);
        if (start < 0)
            break;
        const qsizetype end = text.indexOf(QLatin1Char(')'), start);
        if (end < 0)
            break;
        const QString placeholder = text.mid(start, end - start + 1);
        text.replace(placeholder, QLatin1Char('%') + QString::number(++number));
        // The replacement changed the text's length, so the old end no longer fits; start still
        // does, and the marker put there cannot match "$(" again.
        position = start;
    }
    return text == QLatin1String("%1");
}

// Names the kind of address a hotspot links to. The video kind counts only for link type 4: (4, 3)
// gives "Vimeo ID", while link type 5 gives "PDF File" whatever the second number is. An empty
// result tells the caller that the address is not offered for translation.
QString WzTranslationsGenerator::hotspotMediaLabel(int linkType, int videoKind)
{
    switch (linkType) {
    case 1:
        return tr("URL");
    case 2:
        return tr("Image File");
    case 4:
        switch (videoKind) {
        case 1:
            return tr("Video File");
        case 2:
            return tr("Video URL");
        case 3:
            return tr("Vimeo ID");
        case 4:
            return tr("YouTube ID");
        default:
            return QString();
        }
    case 5:
        return tr("PDF File");
    default:
        return QString();
    }
}

// Adds one message, or only its comment when the message is already there, because a gettext file
// may hold a message just once. Empty texts and texts made of a single placeholder are dropped, so
// callers can pass fields without checking them first.
void WzTranslationsGenerator::addText(const QString &comment, const QString &text)
{
    // In gettext files the empty message is reserved for the header.
    if (text.isEmpty())
        return;
    QString numbered = text;
    if (numberPlaceholders(numbered))
        return;
    const QString prepared =
        m_project ? m_project->processText(numbered) : processTextMarkupInFolder(numbered, m_includeFolder);
    // The search uses the prepared text, so "$(a) m" and "$(b) m" both arrive as "%1 m" and share
    // one entry.
    const qsizetype index = m_texts.indexOf(prepared);
    if (index < 0) {
        m_texts.append(prepared);
        m_comments.append(comment);
        return;
    }
    // Whole comments are compared, not substrings: after "A" and "B" the entry reads "A|B", and a
    // further "A" leaves it unchanged, while a comment that is merely part of a longer one is
    // still added.
    if (!m_comments.at(index).split(QLatin1Char('|')).contains(comment))
        m_comments[index] += QLatin1Char('|') + comment;
}

// Entries come out in the order their texts were first added, each with the comment at the same
// index.
void WzTranslationsGenerator::writeEntries(QTextStream &stream) const
{
    for (qsizetype i = 0; i < m_texts.size(); ++i)
        writePotEntry(stream, m_texts.at(i), m_comments.at(i));
}

// Adds the values a project sets for the text variables of an output's skin. The configuration
// holds only names and values, so the skin has to be loaded first to learn which variables are
// texts.
void WzTranslationsGenerator::addSkinConfigurationTexts(WzConfigNode *output, const QSharedPointer<Skin> &skin)
{
    if (!output || !skin || !m_project)
        return;
    QString skinFile = output->stringValue("skinfile", QString());
    m_project->expandSkinFileName(skinFile, false);
    // A skin that does not load adds no configuration values, but the rest of the template is
    // still made.
    if (skin->load(skinFile, false, m_project->fileGate(skinFolders())) != 0)
        return;
    const QVariantMap configuration = output->variantMapValue("skinconfiguration");
    for (auto it = configuration.cbegin(); it != configuration.cend(); ++it) {
        // The lookup gives null for a configured name that the skin does not have; such a value is
        // passed over.
        const SkinVariable *variable = skin->variable(it.key());
        if (variable && variable->type == SkinVariableText)
            addText(tr("Skin Variable: %1 / Skin Configuration Value").arg(it.key()), it.value().toString());
    }
}

// Makes the template of a project. Everything that can stop it, such as an unsaved project, no
// translations folder or a folder the project may not write to, is checked before the folder is
// made and the texts are collected, so a refusal leaves the disk untouched.
void WzTranslationsGenerator::createProjectTemplate(const QSharedPointer<WzProject> &project)
{
    // Set before the first addText(), which then processes markup through this project, and read
    // again by addSkinConfigurationTexts().
    m_project = project;
    m_texts.clear();
    m_comments.clear();
    const auto objectProject = qSharedPointerObjectCast<WzObjectProject>(project);
    if (!objectProject)
        return;
    if (project->fileName().isEmpty() || !objectProject->config()) {
        showMessage(MessageKind::Warning, tr("Warning"), tr("You have to save the project first."));
        return;
    }
    RtvConfigObject *config = objectProject->config();
    RtvConfigObjectProjectSettings *settings = config->projectSettings();
    m_translateHotspotMedia = settings->translateHotspotMedia();
    const QString folder = project->expandFilename(settings->translationsPath(), true);
    if (folder.isEmpty()) {
        showMessage(MessageKind::Warning, tr("Warning"),
                    tr("You have to specify a folder to store the project translation files first."));
        return;
    }
    // The project names the folder: it is written only where the project may write.
    // A file in the way or a folder without permission is the writer's to name, with the system's reason.
    const WzGatedFile place = project->outputGate().checkFolderForWriting(folder);
    if (place.refusal() == WzGatedFile::Refusal::Outside || place.refusal() == WzGatedFile::Refusal::Hidden) {
        showMessage(MessageKind::Warning, tr("Warning"),
                    tr("The translation template cannot be written into '%1': %2. Choose the folder in the "
                       "project's translation settings to write it there.")
                        .arg(QDir::toNativeSeparators(folder), place.reason()));
        return;
    }
    // file-gate: makes the translations folder of the project or skin, which the generator checked lies in the
    // document's folder
    // file-gate: makes the translations folder of the project or skin, which the generator checked lies in the
    // document's folder
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        emit objectProject->translationsFolderCreated(folder);
    // baseName() stops at the first dot, so a project file "tour.v2.xyz" gives "tour.pot".
    const QString path =
        QDir(folder).absoluteFilePath(QFileInfo(project->fileName()).baseName() + QLatin1String(".pot"));
    const QString failure = tr("Error writing to project translations template file.");

    const RtvConfigObjectUserdata *userdata = config->userdata();
    addText(tr("User Data Title"), userdata->title());
    addText(tr("User Data Description"), userdata->description());
    addText(tr("User Data Author"), userdata->author());
    addText(tr("User Data Date and Time"), userdata->dateTime());
    addText(tr("User Data Copyright"), userdata->copyright());
    addText(tr("User Data Source"), userdata->source());
    addText(tr("User Data Information"), userdata->information());
    addText(tr("User Data Comment"), userdata->comment());

    // Hotspots by ID; of two with the same ID the later one counts.
    QMap<QString, QSharedPointer<WzObjectElementHotspot>> hotspots;
    for (const WzObjectElementSPtr &element : objectProject->elements())
        if (const auto hotspot = qSharedPointerObjectCast<WzObjectElementHotspot>(element))
            hotspots.insert(hotspot->id, hotspot);
    // The map runs in string order of the IDs, "p10" before "p2", so moving hotspots around in the
    // project does not reorder the template.
    for (const auto &hotspot : std::as_const(hotspots)) {
        if (qobject_cast<WzObjectElementPointHotspot *>(hotspot.data())) {
            // Both markers are filled by one arg() call with two arguments, so an ID that itself
            // contains "%2" is not replaced a second time.
            const QString phrase = tr("Point Hotspot: %1 / %2");
            addText(phrase.arg(hotspot->id, tr("Title")), hotspot->title);
            addText(phrase.arg(hotspot->id, tr("Description")), hotspot->description);
            const QString label = hotspotMediaLabel(hotspot->linkType, hotspot->linkSubType);
            // Addresses are offered only when the project asks for it and the link type has a
            // label; other types return an empty one.
            if (m_translateHotspotMedia && !hotspot->url.isEmpty() && !label.isEmpty())
                addText(phrase.arg(hotspot->id, label), hotspot->url);
        } else if (qobject_cast<WzObjectElementPolyHotspot *>(hotspot.data())) {
            const QString phrase = tr("Poly Hotspot: %1 / %2");
            addText(phrase.arg(hotspot->id, tr("Title")), hotspot->title);
            addText(phrase.arg(hotspot->id, tr("Description")), hotspot->description);
        }
    }

    // Only HTML outputs bring texts. Each one gets its own new skin object, because outputs can
    // name different skins and the loaded variables of one must not mix with those of another.
    for (RtvConfigObjectOutputPlayer *output : config->output()->outputs()) {
        auto *html = qobject_cast<RtvConfigObjectOutputHtmlCss *>(output);
        if (!html)
            continue;
        addSkinConfigurationTexts(html, Skin::create(project));
        for (const RtvConfigObjectOutputMenuLink *link : html->menuLinks())
            addText(tr("Context Menu Link"), link->text());
        if (html->fullscreenContext()) {
            // The player's own entries: always these English texts.
            addText(tr("Context Menu Default Entry"), QStringLiteral("Enter Fullscreen"));
            addText(tr("Context Menu Default Entry"), QStringLiteral("Exit Fullscreen"));
        }
    }

    finishTemplate(path, folder, settings->language(), failure,
                   tr("The project does not contain any translatable texts, therefore no translation template was "
                      "created."));
}

// Makes the template of a skin in two passes over its elements: the first selects those that have
// something to translate, the second collects the texts of the selected ones. Variables come
// before elements in the template.
void WzTranslationsGenerator::createSkinTemplate(const QSharedPointer<Skin> &skin)
{
    // A project left from an earlier run would otherwise make addText() process the skin's markup
    // through that project instead of the skin's own folder.
    m_project.clear();
    if (!skin)
        return;
    if (skin->fileName().isEmpty()) {
        showMessage(MessageKind::Warning, tr("Warning"), tr("You have to save the skin first."));
        return;
    }
    const QFileInfo skinFile(skin->fileName());
    const QString baseName = skinFile.baseName();
    QDir skinFolder = skinFile.absoluteDir();
    const QString folderName = baseName + QLatin1String("_translations");
    // file-gate: makes the translations folder of the project or skin, which the generator checked lies in the
    // document's folder
    if (!skinFolder.exists(folderName))
        // file-gate: makes the translations folder of the project or skin, which the generator checked lies in the
        // document's folder
        skinFolder.mkdir(folderName);
    // For a skin "dark.xyz" this is "dark_translations/dark.pot" next to the skin file.
    const QString path =
        QDir(skinFolder.absoluteFilePath(folderName)).absoluteFilePath(baseName + QLatin1String(".pot"));
    const QString failure = tr("Error writing to skin translations template file.");
    m_texts.clear();
    m_comments.clear();
    // Needed before the first addText() below, which uses it because no project is set.
    m_includeFolder = skinFolder.absolutePath();

    // Text variables with an initial value, by name; of two with the same name the later counts.
    QMap<QString, const SkinVariable *> variables;
    for (const SkinVariable *variable : std::as_const(skin->variables))
        if (variable->type == SkinVariableText && !variable->initValue.isEmpty())
            variables.insert(variable->name, variable);
    for (const SkinVariable *variable : std::as_const(variables)) {
        addText(tr("Skin Variable: %1 / Initial Value").arg(variable->name), variable->initValue);
        if (variable->logicBlock)
            for (const auto &expression : std::as_const(variable->logicBlock->expressions))
                addText(tr("Skin Variable: %1 / Logic Block Value").arg(variable->name), expression->newValue);
    }

    const SkinElementSPtr root = skin->root();
    // False for unknown names too, so an action aimed at a missing variable brings no text.
    const auto isTextVariable = [&skin](const QString &name) {
        const SkinVariable *variable = skin->variable(name);
        return variable && variable->type == SkinVariableText;
    };
    // A value set on something other than a text element, or on an ID that is not found, is not
    // shown as text and is left out.
    const auto isTextElement = [&root](const QString &id) {
        const SkinElementSPtr target = root ? root->findElementsById(id, false) : SkinElementSPtr();
        return target && target->typeId() == textElementType;
    };
    // Shared by both passes, so that the blocks that select an element are the same ones whose
    // values are collected from it.
    const auto textLogicBlocks = [](const SkinElementSPtr &element) {
        QList<SkinElementLogicBlockSPtr> blocks;
        for (const SkinElementLogicBlockSPtr &block : element->logicBlocks)
            if (block && block->logicProperty == logicPropertyText)
                blocks.append(block);
        return blocks;
    };

    // Breadth-first; the root and elements marked as not to be translated are not examined,
    // but their children are.
    QMap<QString, SkinElementSPtr> selected;
    QQueue<SkinElementSPtr> queue;
    if (root)
        queue.enqueue(root);
    // Children are queued before the element itself is judged; otherwise skipping a container
    // marked as not to be translated would lose everything inside it.
    while (!queue.isEmpty()) {
        const SkinElementSPtr element = queue.dequeue();
        for (const SkinElementSPtr &child : element->children)
            if (child)
                queue.enqueue(child);
        if (element == root || element->noTranslation)
            continue;
        // Starts with the ARIA texts, which any element can have; the type-specific checks below
        // can only turn the answer from false to true.
        bool select =
            !element->ariaLabel.isEmpty() || !element->ariaDescription.isEmpty() || !element->ariaDetails.isEmpty();
        // A text element counts through a text logic block even when its own text is empty. A text
        // starting with "javascript:", in whatever letter case, does not select the element by
        // itself.
        if (const auto *text = dynamic_cast<const SkinElementText *>(element.data())) {
            select = select || !textLogicBlocks(element).isEmpty()
                     || (!text->text().isEmpty() && !text->text().toLower().startsWith(QLatin1String("javascript:")));
        } else if (const auto *image = dynamic_cast<const SkinElementImage *>(element.data())) {
            select = select || !image->altText.isEmpty();
        } else if (const auto *svg = dynamic_cast<const SkinElementSvg *>(element.data())) {
            select = select || !svg->altText.isEmpty();
        } else if (const auto *external = dynamic_cast<const SkinElementExternal *>(element.data())) {
            select = select || !external->url().isEmpty();
        } else if (const auto *cloner = dynamic_cast<const SkinElementCloner *>(element.data())) {
            // For the selection, table rows count only with clonerSource 1, and one row with a
            // non-empty second field is enough.
            const QStringList rows = cloner->clonerTitles();
            select =
                select || (cloner->clonerSource == 1 && std::any_of(rows.cbegin(), rows.cend(), [](const QString &row) {
                               return !pipeFieldSecond(row).isEmpty();
                           }));
        }
        for (const SkinElementActionSPtr &action : element->actions) {
            if (select || !action)
                break;
            // Only the target is examined here, not whether a value is set. An element selected
            // for an empty value does no harm, as the second pass adds no empty text.
            select = (action->type == SkinElementAction::SetVariableValueType && isTextVariable(action->actionTarget))
                     || (action->type == actionSetText && isTextElement(action->actionTarget));
        }
        if (select)
            selected.insert(element->id(), element);
    }

    // Runs in the order of element IDs, not of the tree, so regrouping elements leaves the order
    // of the template alone. Of elements with the same ID, only the one met last in the first pass
    // is here.
    for (const SkinElementSPtr &element : std::as_const(selected)) {
        const QString id = element->id();
        addText(tr("Skin Element: %1 / ARIA Label").arg(id), element->ariaLabel);
        addText(tr("Skin Element: %1 / ARIA Description").arg(id), element->ariaDescription);
        addText(tr("Skin Element: %1 / ARIA Details").arg(id), element->ariaDetails);
        if (const auto *text = dynamic_cast<const SkinElementText *>(element.data())) {
            addText(tr("Skin Element Text: %1 / Text").arg(id), text->text());
            for (const SkinElementLogicBlockSPtr &block : textLogicBlocks(element))
                for (const auto &expression : std::as_const(block->expressions))
                    addText(tr("Skin Element Text: %1 / Logic Block Text").arg(id), expression->newValue);
        } else if (const auto *button = dynamic_cast<const SkinElementButton *>(element.data())) {
            addText(tr("Skin Element Button: %1 / Alternate Text").arg(id), button->altText);
        } else if (const auto *svg = dynamic_cast<const SkinElementSvg *>(element.data())) {
            addText(tr("Skin Element SVG: %1 / Alternate Text").arg(id), svg->altText);
        } else if (const auto *image = dynamic_cast<const SkinElementImage *>(element.data())) {
            addText(tr("Skin Element Image: %1 / Alternate Text").arg(id), image->altText);
        } else if (const auto *external = dynamic_cast<const SkinElementExternal *>(element.data())) {
            addText(tr("Skin Element External: %1 / URL").arg(id), external->url());
        } else if (const auto *cloner = dynamic_cast<const SkinElementCloner *>(element.data())) {
            const QString comment = tr("Skin Element Cloner: %1 / Skin Configuration Table Entry").arg(id);
            // The second field and the remainder of a row become separate messages under the same
            // comment; where a row lacks one of them, addText() drops the empty text.
            for (const QString &row : cloner->clonerTitles()) {
                addText(comment, pipeFieldSecond(row));
                addText(comment, pipeFieldRest(row));
            }
        }
        for (const SkinElementActionSPtr &action : element->actions) {
            if (!action || action->actionValue.isEmpty())
                continue;
            // The two action types keep their text in different fields: setting a variable takes
            // it from actionValue2, setting a text element from actionValue.
            if (action->type == SkinElementAction::SetVariableValueType && isTextVariable(action->actionTarget))
                addText(tr("Skin Element: %1 / Set Variable Value Action (Variable Name: %2) / Text")
                            .arg(id, action->actionTarget),
                        action->actionValue2);
            else if (action->type == actionSetText && isTextElement(action->actionTarget))
                addText(
                    tr("Skin Element: %1 / Set Value Action (Target Element: %2) / Text").arg(id, action->actionTarget),
                    action->actionValue);
        }
    }

    // The boundary for writing is the skin's folder, one level above the translations folder the
    // template goes into.
    finishTemplate(path, skinFolder.absolutePath(), skin->language(), failure,
                   tr("The skin does not contain any translatable texts, therefore no translation template was "
                      "created."));
}

// Writes the collected messages and then tells the user how it went, so it has to come after the
// last addText(). The path must lie inside the given folder, which writeFileInside() is handed as
// the limit.
void WzTranslationsGenerator::finishTemplate(const QString &path, const QString &folder, const QString &language,
                                             const QString &failure, const QString &noTexts)
{
    // The template is emptied when there are no messages, so that no stale ones stay behind.
    QString text;
    if (!m_texts.isEmpty()) {
        QTextStream stream(&text);
        // Always a header: without its charset the gettext tools take the template for ASCII, and a
        // translation made from it breaks on the first letter beyond ASCII.
        writePotHeader(stream, language.simplified().isEmpty() ? QString() : language);
        writeEntries(stream);
    }
    // Written through a temporary file, so that a failed write never leaves half a template.
    QString reason;
    // A failed write ends here with a single warning, the system's reason on its second line, so
    // that no success message can follow it.
    if (writeFileInside(path, text.toUtf8(), folder, &reason) != WzConfinedWrite::Written) {
        showMessage(MessageKind::Warning, tr("Warning"), failure + QLatin1Char('\n') + reason);
        return;
    }
    if (m_texts.isEmpty())
        showMessage(MessageKind::Information, tr("Information"), noTexts);
    else
        showTemplateCreated(path);
}

// Sorts a link by its form. Web addresses are tested first, since they may contain a "|" of their
// own; a template's path is absolute and so does not start with "http". Of the rest, a link
// without "|" is a file, and "project-setup|translation" opens the topic "project-setup" at the
// anchor "translation".
void WzTranslationsGenerator::openTranslationsLinks(const QString &link)
{
    if (link.startsWith(QLatin1String("http"))) {
        openWebPage(QUrl(link, QUrl::TolerantMode));
        return;
    }
    if (!link.contains(QLatin1Char('|'))) {
        revealFile(link);
        return;
    }
    const QStringList parts = link.split(QLatin1Char('|'));
    // More than one "|" makes no valid topic and anchor, and the link then does nothing.
    if (parts.size() == 2)
        openHelpPage(parts.at(0), parts.at(1));
}

void WzTranslationsGenerator::openWebPage(const QUrl &url)
{
    qCInfo(lcTranslations, "Web page: %s", qPrintable(url.toString()));
}

void WzTranslationsGenerator::revealFile(const QString &path)
{
    qCInfo(lcTranslations, "File: %s", qPrintable(path));
}

void WzTranslationsGenerator::openHelpPage(const QString &topic, const QString &anchor)
{
    qCInfo(lcTranslations, "Manual page: %s %s", qPrintable(topic), qPrintable(anchor));
}

// The kind only selects the log level, so a run without windows can still filter warnings from
// notices.
void WzTranslationsGenerator::showMessage(MessageKind kind, const QString &title, const QString &text)
{
    if (kind == MessageKind::Warning)
        qCWarning(lcTranslations, "%s: %s", qPrintable(title), qPrintable(text));
    else
        qCInfo(lcTranslations, "%s: %s", qPrintable(title), qPrintable(text));
}

void WzTranslationsGenerator::showTemplateCreated(const QString &templatePath)
{
    qCInfo(lcTranslations, "Translations template written: %s", qPrintable(templatePath));
}
