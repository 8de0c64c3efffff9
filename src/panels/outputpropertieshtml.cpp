// The HTML section of the output panel: window size, the page's template with its
// parameters, the page's format and file.

#include "panels/outputpropertieswidget.h"

#include "config/rtvconfigobject.h"
#include "config/rtvconfigobjectoutput.h"
#include "image/wzexception.h"
#include "output/template/form/htmltemplateform.h"
#include "output/template/htmltemplate.h"
#include "widgets/fields/wzfilelabeledit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Where the extension's dot stands: the last "." of the file name, unless it starts the path
// or the name; -1 without one. A dot in a folder name is no extension.
qsizetype extensionDot(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return dot > 0 && dot > slash + 1 ? dot : -1;
}

QString extensionOf(const QString &path)
{
    const qsizetype dot = extensionDot(path);
    return dot > 0 ? path.mid(dot + 1) : QString();
}

QString withExtension(const QString &path, const QString &extension)
{
    const qsizetype dot = extensionDot(path);
    return (dot > 0 ? path.left(dot) : path) + QLatin1Char('.') + extension;
}

} // namespace

void OutputPropertiesWidget::fillTemplateList()
{
    templateBox->clear();
    const QDir dir = htmlTemplateDir(QStringLiteral("html5"));
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    const QStringList files = dir.entryList({QStringLiteral("*.wzt")}, QDir::Files, QDir::Name);
    for (const QString &file : files)
        templateBox->addItem(file);
}

void OutputPropertiesWidget::htmlUpdateTemplate()
{
    const WzObjectProjectSPtr p = project();
    if (!p || updating)
        return;
    updating = true;
    auto *output = qobject_cast<RtvConfigObjectOutputHtmlCss *>(m_currentOutput.data());
    const QDir dir = htmlTemplateDir(output ? QStringLiteral("html5") : QString());
    const QString fileName = dir.absoluteFilePath(templateBox->currentText());

    // Parameters of the same id keep their values from one template to the next.
    QVariantMap kept;
    if (m_templateForm) {
        kept = m_templateForm->values();
        delete m_templateForm;
        m_templateForm = nullptr;
    }
    // file-gate: the program's own data folder (templates, skins, components, settings), no document names it
    if (QFileInfo::exists(fileName)) {
        try {
            HtmlTemplate htmlTemplate;
            htmlTemplate.load(fileName, htmlTemplateGate(p.data()));
            m_templateForm = HtmlTemplate::runForm(htmlTemplate, nullptr, p, p->config(), m_currentOutput.data());
            m_templateForm->setValues(kept);

            const QVariant previous = formatBox->currentData();
            formatBox->clear();
            for (const HtmlTemplateOutputFormat &format : std::as_const(m_templateForm->outputFormats)) {
                const QString text = layoutDirection() == Qt::RightToLeft ? QChar(0x202D) + format.text : format.text;
                formatBox->addItem(text, format.ext);
            }
            if (m_templateForm->outputFormats.isEmpty())
                formatBox->addItem(tr("Any (*.*)"), QStringLiteral("*"));
            else
                formatBox->setCurrentIndex(0);
            if (const int index = formatBox->findData(previous); index >= 0)
                formatBox->setCurrentIndex(index);

            const QString path = htmlOutputFile->nativeFileName();
            const QString extension = extensionOf(path);
            const QList<HtmlTemplateOutputFormat> &formats = m_templateForm->outputFormats;
            const bool offered = std::any_of(formats.begin(), formats.end(),
                                             [&](const HtmlTemplateOutputFormat &f) { return f.ext == extension; });
            if (!extension.isEmpty() && !formats.isEmpty() && !offered)
                htmlOutputFile->setFile(withExtension(path, formats.first().ext));
        } catch (const WzException &e) {
            delete m_templateForm;
            m_templateForm = nullptr;
            QMessageBox::warning(this, QStringLiteral("Template Error"), e.message(), QMessageBox::Ok);
        }
    }
    updating = false;
}

void OutputPropertiesWidget::htmlEditTemplate()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("htmlTemplateDialog"));
    dialog.setWindowTitle(tr("HTML Template"));
    auto *layout = new QVBoxLayout(&dialog);
    auto *group = new QGroupBox(tr("Template Parameters"), &dialog);
    auto *groupLayout = new QVBoxLayout(group);
    auto *scroll = new QScrollArea(group);
    scroll->setWidgetResizable(true);
    QPointer<QWidget> formWidget = m_templateForm ? m_templateForm->formWidget() : nullptr;
    // What the form showed when the dialog opened; a cancel puts every input back to it, also
    // those the output has no stored value for.
    const QVariantMap shown = m_templateForm ? m_templateForm->values() : QVariantMap();
    if (formWidget)
        scroll->setWidget(formWidget);
    else
        scroll->setWidget(new QLabel(tr("This template has no parameters.")));
    groupLayout->addWidget(scroll);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    const int result = dialog.exec();
    // The form's widget is needed by the next dialog: take it back before this one goes.
    if (formWidget && scroll->widget() == formWidget) {
        scroll->takeWidget();
        formWidget->setParent(nullptr);
    }
    if (result == QDialog::Accepted) {
        outputEdited();
    } else if (m_templateForm) {
        m_templateForm->setValues(shown);
    }
    // What the user picked in the form and kept, once the form is accepted.
    if (m_templateForm)
        m_templateForm->choosePickedFiles();
}

void OutputPropertiesWidget::htmlOutputFormatChanged(int index)
{
    if (updating)
        return;
    updating = true;
    QString path = QDir::fromNativeSeparators(htmlOutputFile->storedFile());
    const QString extension = formatBox->itemData(index).toString();
    if (!extension.isEmpty() && extension != QLatin1String("*")) {
        path = withExtension(path, extension);
        htmlOutputFile->setFile(path);
    }
    QStringList patterns;
    if (m_templateForm) {
        for (const HtmlTemplateOutputFormat &format : std::as_const(m_templateForm->outputFormats))
            patterns.append(QStringLiteral("*.") + format.ext);
    }
    QString filter;
    if (!patterns.isEmpty())
        filter = tr("Files (%1)").arg(patterns.join(QLatin1Char(' '))) + QStringLiteral(";;");
    htmlOutputFile->fileFilter = filter + tr("Any (*.*)");
    updating = false;
    outputEdited();
}

void OutputPropertiesWidget::htmlOutputFileChanged()
{
    if (updating)
        return;
    updating = true;
    const QString path = QDir::fromNativeSeparators(htmlOutputFile->storedFile());
    if (!path.isEmpty())
        formatBox->setCurrentIndex(formatBox->findData(QFileInfo(path).suffix().toLower()));
    updating = false;
}

void OutputPropertiesWidget::htmlWindowSizeChanged()
{
    const WzObjectProjectSPtr p = project();
    if (!p || updating)
        return;
    updating = true;
    if (keepAspectRatio->isChecked()) {
        const QSize size = p->imageSize(true);
        if (size.width() > 10 && size.height() > 10) {
            if (sender() == windowHeight)
                windowWidth->setValue(int(qint64(windowHeight->value()) * size.width() / size.height()));
            else if (sender() == windowWidth)
                windowHeight->setValue(int(qint64(windowWidth->value()) * size.height() / size.width()));
        }
    }
    updating = false;
}
