// The Code Element section: the element's script, kept in the skin or read from a file
// that the panel watches, and the external and local files the script loads.

#include "base/wzchosenfiles.h"
#include "base/wzsystemutils.h"
#include "skin/elements/skinelementcode.h"
#include "skineditor/controller/wzskincontroller.h"
#include "skineditor/logic/tables/filestables.h"
#include "skineditor/panel/skinproperties.h"
#include "skineditor/panel/skinpropertieshost.h"
#include "widgets/editors/wztextedit.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>

namespace {

using namespace SkinPropertyAccessors;
namespace W = SkinPropertyWidgets;

constexpr int CodeRowSpacer = 15;
constexpr int TypeCode = 22;

QString canonicalPath(const QString &fileName)
{
    const QFileInfo info(fileName);
    // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the user's own
    // save goes to the file they chose
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

void SkinProperties::createCodeSection(QScrollArea *scrollArea)
{
    QGridLayout *g = grid(CodeSection);
    codeLabel = new QLabel(tr("Code:"));
    g->addWidget(codeLabel, 0, 0, Qt::AlignTop);
    codeEdit = new WzTextEdit;
    codeEdit->setAcceptRichText(false);
    g->addWidget(codeEdit, 0, 1, 2, 1);
    // Filled like every field; committed by slotCodeModified, which also reads the
    // element's custom properties from the code.
    bindField(codeEdit, makeField(PropCode, member(&SkinElementCode::code), W::plainText(codeEdit)));
    connect(codeEdit, &WzTextEdit::editingFinished, this, &SkinProperties::slotCodeModified);

    codeEditorButton = new QPushButton(QIcon(QStringLiteral(":/images/actions/edit.png")), QString());
    codeEditorButton->setToolTip(tr("Open Editor"));
    g->addWidget(codeEditorButton, 0, 2, Qt::AlignTop);
    connect(codeEditorButton, &QPushButton::clicked, this, &SkinProperties::slotValueEditor);
    codeSaveButton = new QPushButton(QIcon(QStringLiteral(":/images/save.png")), QString());
    codeSaveButton->setToolTip(tr("Save to file and make external"));
    g->addWidget(codeSaveButton, 1, 2, Qt::AlignTop);
    connect(codeSaveButton, &QPushButton::clicked, this, &SkinProperties::slotSaveCode);

    auto *fileBox = new QHBoxLayout;
    codeFromFileCheck = new QCheckBox(tr("From File"));
    codeFileLabel = createFileLabel(tr("Code File"), QStringLiteral("*.js *.txt"));
    fileBox->addWidget(codeFromFileCheck);
    fileBox->addStretch();
    fileBox->addWidget(codeFileLabel);
    fileBox->addWidget(codeFileLabel->openButton);
    g->addLayout(fileBox, 2, 1);
    const SkinPropertyField fromFile =
        makeField(PropCodeFromFile, member(&SkinElementCode::codeFromFile), W::checkBox(codeFromFileCheck));
    bindField(codeFromFileCheck, fromFile);
    connect(codeFromFileCheck, &QCheckBox::stateChanged, this, [this] {
        slotSetupCodeWidgets();
        if (updating || codeFromFileCheck->checkState() == Qt::PartiallyChecked)
            return;
        codeFromFileCheck->setTristate(false);
        // Taking the code from its file is one step with reading the file.
        const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
        const SkinModel2SPtr model = m_model.toStrongRef();
        if (!controller || !model)
            return;
        controller->slotBeginUndoMacro(tr("Modify Element"));
        commitField(*field(codeFromFileCheck));
        const QString file = codeFileOfLabel();
        if (codeFromFileCheck->isChecked() && !file.isEmpty())
            slotCodeFileChanged(file);
        controller->slotEndUndoMacro();
    });
    bindField(codeFileLabel, makeField(PropCodeFile, member(&SkinElementCode::codeFile), W::fileLabel(codeFileLabel)));
    connect(codeFileLabel, &WzFileLabelEdit::editingFinished, this, &SkinProperties::slotCodeFilenameChanged);
    connect(codeFileLabel, &WzFileLabelEdit::fileDropped, this, &SkinProperties::slotCodeFilenameChanged);
    g->addItem(new QSpacerItem(CodeRowSpacer, CodeRowSpacer, QSizePolicy::Minimum, QSizePolicy::Minimum), 3, 0);

    // The tables point at the file lists of the element the section shows (refreshCodeSection).
    g->addWidget(new QLabel(tr("External Files:")), 4, 0, Qt::AlignTop);
    codeExternalFilesTable = new ExternalFilesTable(nullptr, scrollArea);
    g->addWidget(codeExternalFilesTable, 4, 1, 1, 2);
    connectExternalFilesTable(codeExternalFilesTable);
    g->addWidget(new QLabel(tr("Local Files:")), 5, 0, Qt::AlignTop);
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    codeLocalFilesTable = new LocalFilesTable(controller, nullptr, scrollArea);
    g->addWidget(codeLocalFilesTable, 5, 1, 1, 2);
    if (!controller)
        return;
    using C = WzSkinController;
    connect(codeLocalFilesTable, &LocalFilesTable::signalBeginUndoMacro, controller.data(), &C::slotBeginUndoMacro);
    connect(codeLocalFilesTable, &LocalFilesTable::signalEndUndoMacro, controller.data(), &C::slotEndUndoMacro);
    connect(codeLocalFilesTable, &LocalFilesTable::signalAddLocalFile, controller.data(),
            [this, c = controller.data()](const QSharedPointer<SkinLocalFile> &file, SkinLocalFileList *list) {
                // The file dialog may have left the editor window behind another one.
                m_host->raiseWindow();
                c->slotAddLocalFile(file, list);
            });
    connect(codeLocalFilesTable, &LocalFilesTable::signalModifyLocalFile, controller.data(), &C::slotModifyLocalFile);
    connect(codeLocalFilesTable, &LocalFilesTable::signalRemoveLocalFile, controller.data(), &C::slotRemoveLocalFile);
}

void SkinProperties::pointCodeFileTables(const SkinElementSPtr &element)
{
    const auto code = element.dynamicCast<SkinElementCode>();
    m_codeFilesElement = code;
    codeExternalFilesTable->setList(code ? &code->externalFiles : nullptr);
    codeLocalFilesTable->setList(code ? &code->localFiles : nullptr);
    codeExternalFilesTable->slotUpdateEditTable();
    codeLocalFilesTable->slotUpdateEditTable();
}

QString SkinProperties::codeFileOfLabel() const
{
    return field(codeFileLabel)->widget.value().toString();
}

void SkinProperties::slotSetupCodeWidgets()
{
    const bool fromFile = codeFromFileCheck->checkState() == Qt::Checked;
    codeEdit->setReadOnly(fromFile);
    codeSaveButton->setEnabled(!fromFile);
    codeFileLabel->setEnabled(fromFile);
    codeFileLabel->openButton->setEnabled(fromFile);
}

void SkinProperties::slotCodeModified()
{
    if (updating)
        return;
    // Parsed once, after the commit, where the stored maps may follow the declaration.
    m_parsedCode = codeEdit->toPlainText();
    commitField(*field(codeEdit));
    slotParseCodeProperties(*m_parsedCode);
}

void SkinProperties::slotCodeFilenameChanged()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (updating || !model || !controller)
        return;
    m_host->raiseWindow();
    const QString file = codeFileOfLabel();
    // The user named this file here: reading and watching it needs no further question while the
    // program runs (a file picked in the dialog counts for good).
    if (!file.isEmpty())
        model->choices().allowForThisRun(file, WzChosenFiles::Use::Read);
    const QString text = model->selection.size() == 1 ? tr("Modify Element \"%1\"").arg(model->selection.first()->id())
                                                      : tr("Modify Elements");
    controller->slotBeginUndoMacro(text);
    commitField(*field(codeFileLabel));
    if (!file.isEmpty())
        slotCodeFileChanged(file);
    controller->slotEndUndoMacro();
}

bool SkinProperties::mayReadCodeFile(const SkinModel2 &model, const QString &fileName)
{
    const WzGatedFile file = model.fileGate().openFile(fileName);
    if (file.isOpen())
        return true;
    const QString path = canonicalPath(fileName);
    // Only a file from elsewhere is asked for; a hidden one, a pipe or one missing is never read.
    if (file.refusal() != WzGatedFile::Refusal::Outside || m_refusedCodeFiles.contains(path))
        return false;
    // A skin from elsewhere must not pull a local file into its published output unasked.
    const bool allowed = m_host->question(
        tr("Code File"),
        tr("The code element reads its code from \"%1\", which lies outside the skin's folder. Read this file "
           "into the skin?")
            .arg(QDir::toNativeSeparators(path)));
    if (allowed)
        model.choices().remember(path);
    else
        m_refusedCodeFiles.insert(path);
    return allowed;
}

bool SkinProperties::readCodeFile(const SkinModel2 &model, const QString &fileName, QString &code) const
{
    WzGatedFile file = model.fileGate().openFile(fileName);
    bool complete = false;
    const QByteArray bytes = file.read(-1, &complete);
    if (!complete)
        return false;
    code = QString::fromUtf8(bytes);
    return true;
}

void SkinProperties::slotCodeFileChanged(const QString &fileName)
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller || fileName.isEmpty())
        return;
    const QString path = canonicalPath(fileName);
    QString code;
    if (!mayReadCodeFile(*model, fileName) || !readCodeFile(*model, fileName, code))
        return;
    // Editors often replace a file rather than write it, which ends its watch.
    // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the user's own
    // save goes to the file they chose
    if (!codeFileWatcher.files().contains(fileName) && QFileInfo::exists(fileName))
        // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the user's
        // own save goes to the file they chose
        codeFileWatcher.addPath(fileName);
    const std::function<void(const SkinElementSPtr &)> apply = [&](const SkinElementSPtr &element) {
        for (const SkinElementSPtr &child : std::as_const(element->children)) {
            const auto codeElement = child.dynamicCast<SkinElementCode>();
            if (codeElement && !codeElement->codeFile.isEmpty() && canonicalPath(codeElement->codeFile) == path
                && codeElement->code != code) {
                auto carrier = codeElement->clone().dynamicCast<SkinElementCode>();
                carrier->code = code;
                controller->slotModifyElement(codeElement, carrier, PropCode);
            }
            apply(child);
        }
    };
    apply(model->root());
}

void SkinProperties::refreshCodeSection(const SkinModel2 &model, const QList<SkinElementSPtr> &elements)
{
    QStringList watched;
    for (const SkinElementSPtr &element : elements) {
        const auto code = element.dynamicCast<SkinElementCode>();
        if (code && code->codeFromFile && !code->codeFile.isEmpty()
            && model.fileGate().openFile(code->codeFile).isOpen())
            watched << code->codeFile;
    }
    const QStringList current = codeFileWatcher.files();
    for (const QString &file : current) {
        if (!watched.contains(file))
            codeFileWatcher.removePath(file);
    }
    for (const QString &file : std::as_const(watched)) {
        if (!current.contains(file))
            // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the
            // user's own save goes to the file they chose
            codeFileWatcher.addPath(file);
    }
    codeFileLabel->baseFolder = model.fileName().isEmpty() ? lastPath : QFileInfo(model.fileName()).absolutePath();
    slotSetupCodeWidgets();
    const auto reference = model.activeElement().dynamicCast<SkinElementCode>();
    pointCodeFileTables(reference && elements.contains(reference) ? reference : SkinElementSPtr());
    if (!reference || !elements.contains(reference))
        return;
    // The editors follow the declaration of the code shown; the values, the element's.
    if (m_parsedCode != codeEdit->toPlainText()) {
        m_parsedCode = codeEdit->toPlainText();
        slotParseCodeProperties(*m_parsedCode);
    }
    slotSetCodePropFields(reference->codeProps);
}

void SkinProperties::slotSkinChanged()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    if (!codeFileWatcher.files().isEmpty())
        codeFileWatcher.removePaths(codeFileWatcher.files());
    for (const SkinElementSPtr &element : model->elementsOfType(TypeCode)) {
        const auto code = element.dynamicCast<SkinElementCode>();
        if (!code || !code->codeFromFile || code->codeFile.isEmpty())
            continue;
        QString text;
        // A skin from elsewhere reads files outside its folder only when the user agrees.
        if (!mayReadCodeFile(*model, code->codeFile))
            continue;
        if (readCodeFile(*model, code->codeFile, text) && text != code->code) {
            auto carrier = newCarrierOf<SkinElementCode>(model);
            carrier->code = text;
            controller->slotModifyElement(code, carrier, PropCode);
        }
        // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the user's
        // own save goes to the file they chose
        if (QFileInfo::exists(code->codeFile))
            // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the
            // user's own save goes to the file they chose
            codeFileWatcher.addPath(code->codeFile);
    }
}

void SkinProperties::slotSaveCode()
{
    const SkinModel2SPtr model = m_model.toStrongRef();
    const QSharedPointer<WzSkinController> controller = m_controller.toStrongRef();
    if (!model || !controller)
        return;
    const QString fn = m_host->saveFileName(tr("Save Code"), lastPath, tr("Code Files (*.js *.txt);;All Files (*.*)"));
    m_host->raiseWindow();
    if (fn.isEmpty())
        return;
    // Reported as saved only when every byte reached the file, where the user chose.
    QString reason;
    // file-gate: watches the code file of a code element, read only through the gate (mayReadCodeFile); the user's own
    // save goes to the file they chose
    if (!writeChosenFile(fn, codeEdit->toPlainText().toUtf8(), &reason)) {
        m_host->warning(tr("Warning"), tr("Problem saving code file (%1)!").arg(reason));
        return;
    }
    m_host->information(tr("Information"), tr("Code file successfully saved."));
    model->choices().remember(fn);
    controller->slotBeginUndoMacro(tr("Make Code External"));
    codeFileLabel->setFile(fn);
    emit codeFileLabel->editingFinished();
    codeFromFileCheck->setChecked(true);
    controller->slotEndUndoMacro();
}
