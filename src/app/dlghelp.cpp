/*
 * Tells the user where help can be found and offers buttons that open it. The constructor does all
 * the work: it looks for the documentation folder and manual page relative to the given program
 * folder, builds the text from what it found, and adds a button for the folder only when it
 * exists.
 */
#include "app/dlghelp.h"

#include "widgets/controls/wzlinks.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgHelp::DlgHelp(const QUrl &manual, const QString &programFolder, QWidget *parent)
    : QDialog(parent)
    , m_manual(manual)
{
    setWindowTitle(tr("Help"));
    // Both installed paths are resolved against this folder, not the working directory. cleanPath
    // then removes any ".." steps, so the folder is displayed and opened in its short form.
    const QDir program(programFolder);
    // file-gate: the program's own installed documentation, beside the program, no document names it
    if (const QFileInfo folder(program.filePath(QStringLiteral(RTV_DOCS_FROM_PROGRAM))); folder.isDir())
        m_documentation = QDir::cleanPath(folder.absoluteFilePath());
    // file-gate: the program's own installed manual page, beside the program, no document names it
    m_manualPage = QFileInfo(program.filePath(QStringLiteral(RTV_MANUAL_PAGE_FROM_PROGRAM))).isFile();

    QStringList lines{tr("The manual is on the web:"), manual.toString(), QString()};
    if (!m_documentation.isEmpty() || m_manualPage)
        lines << tr("Installed with the program, without a network:");
    if (!m_documentation.isEmpty())
        lines << tr("- the documentation, in %1").arg(QDir::toNativeSeparators(m_documentation));
    if (m_manualPage)
        lines << tr("- the manual page: run \"man rotavista\" in a terminal");
    if (m_documentation.isEmpty() && !m_manualPage)
        lines << tr("The documentation is also in the folder \"docs\" beside README.md in the program's sources.");
    // Plain text, so that a folder name containing "&" or "<" appears as it is. The label gets its
    // parent when the layout takes it in below.
    auto *text = new QLabel(lines.join(QLatin1Char('\n')));
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    m_online = buttons->addButton(tr("Open Online Manual"), QDialogButtonBox::ActionRole);
    connect(m_online, &QPushButton::clicked, this, [this] {
        // The dialog closes first, so the parent window is passed on instead of this one, which is
        // already hidden by then.
        accept();
        openOrShowAddress(m_manual, tr("Online Help"), tr("The help page"), parentWidget());
    });
    if (!m_documentation.isEmpty()) {
        m_showDocumentation = buttons->addButton(tr("Show Installed Documentation"), QDialogButtonBox::ActionRole);
        connect(m_showDocumentation, &QPushButton::clicked, this, [this] {
            accept();
            // file-gate: shows the program's own installed documentation in the file manager
            openOrShowAddress(QUrl::fromLocalFile(m_documentation), tr("Help"), tr("The documentation folder"),
                              parentWidget());
        });
    }
    // Enter opens the online manual, whether or not there is a documentation button.
    m_online->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}
