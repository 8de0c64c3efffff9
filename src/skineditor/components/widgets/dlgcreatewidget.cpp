/*
 * Collects a category and a title and sends them through createWidget, together with the skin XML
 * and preview given to the constructor; the dialog itself stores only its checkbox setting.
 * Choosing a category reloads that category's titles, which fill the replace list and feed the
 * duplicate check in accept. A new category goes out through createCategory and is then looked for
 * on disk, so the receiver has to create it while the signal is being emitted.
 */
#include "skineditor/components/widgets/dlgcreatewidget.h"

#include "skineditor/components/skincomponentlibrary.h"
#include "skineditor/components/widgets/dialogskinwidgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QVBoxLayout>

namespace {

const QString OpenToolboxKey = QStringLiteral("skineditor/opencomponentstoolboxoncreation");

// The default category is listed under this translated label. chosenCategory recognises it by
// comparing the text, so the filling of the combo box and the lookup must both take the label from
// here.
QString userDefinedLabel()
{
    return QCoreApplication::translate("DialogSkinWidgets", "User Defined");
}

} // namespace

DlgCreateWidget::DlgCreateWidget(const QByteArray &skinXml, const QImage &preview, DialogSkinWidgets *toolbox,
                                 QWidget *parent)
    : QDialog(parent)
    , m_toolbox(toolbox)
    , m_skinXml(skinXml)
    , m_preview(preview)
{
    setWindowTitle(tr("Create Component"));
    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *box = new QGroupBox(tr("Component"));
    auto *grid = new QGridLayout(box);

    m_category = new QComboBox;
    auto *addCategory = new QPushButton(QIcon(QStringLiteral(":/images/actions/add.png")), QString());
    addCategory->setFlat(true);
    addCategory->setDefault(false);
    // Push buttons in a dialog are auto-default unless told otherwise; without this, Enter in the
    // title field could open the category prompt instead of confirming the dialog.
    addCategory->setAutoDefault(false);
    addCategory->setToolTip(tr("Add Category"));
    auto *categoryRow = new QHBoxLayout;
    categoryRow->addWidget(m_category, 10);
    categoryRow->addWidget(addCategory);
    grid->addWidget(new QLabel(tr("Category:")), 0, 0);
    grid->addLayout(categoryRow, 0, 1);

    m_new = new QRadioButton(tr("New Component Title:"));
    m_new->setChecked(true);
    m_title = new QLineEdit;
    m_replaceButton = new QRadioButton(tr("Replace Component:"));
    m_replace = new QComboBox;
    grid->addWidget(m_new, 1, 0);
    grid->addWidget(m_title, 1, 1);
    grid->addWidget(m_replaceButton, 2, 0);
    grid->addWidget(m_replace, 2, 1);
    m_openToolbox = new QCheckBox(tr("Open Components Toolbox After Creation"));
    m_openToolbox->setChecked(QSettings().value(OpenToolboxKey, true).toBool());
    grid->addWidget(m_openToolbox, 3, 1);
    grid->setColumnMinimumWidth(1, 150);
    layout->addWidget(box);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &DlgCreateWidget::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Inserted at the top one after the other: the reverse of the library's order.
    for (const QString &category : toolbox->library()->userCategories())
        m_category->insertItem(0, category == SkinComponentLibrary::DefaultCategory ? userDefinedLabel() : category);
    // Inserting above the current item moves the current index down with it. After A, B, C the
    // list reads C, B, A with A still current, so the top entry has to be selected explicitly.
    m_category->setCurrentIndex(0);
    // Connected only after the list is filled, so that the inserts don't reload the titles each
    // time; the direct call below does the first load.
    connect(m_category, &QComboBox::currentIndexChanged, this, &DlgCreateWidget::slotCategorySelected);
    connect(addCategory, &QPushButton::clicked, this, &DlgCreateWidget::slotAddCategory);
    slotCategorySelected();

    auto *group = new QButtonGroup(this);
    group->addButton(m_new);
    group->addButton(m_replaceButton);
    // The two buttons exclude each other, so a click on either one toggles m_new, and one
    // connection is enough.
    connect(m_new, &QRadioButton::toggled, this, &DlgCreateWidget::slotNewReplaceToggled);
    slotNewReplaceToggled();
    m_title->setFocus();
}

QString DlgCreateWidget::chosenCategory() const
{
    const QString text = m_category->currentText();
    return text == userDefinedLabel() ? SkinComponentLibrary::DefaultCategory : text;
}

void DlgCreateWidget::slotNewReplaceToggled()
{
    m_title->setEnabled(m_new->isChecked());
    m_replace->setEnabled(!m_new->isChecked());
}

void DlgCreateWidget::slotCategorySelected()
{
    // The titles are read from the library only here. The cached list serves the duplicate check
    // until another category is selected.
    m_replace->clear();
    m_existingTitles = m_toolbox->library()->widgetTitles(chosenCategory());
    m_replace->addItems(m_existingTitles);
}

void DlgCreateWidget::slotAddCategory()
{
    // A cancelled prompt returns an empty string, which addCategoryNamed ignores.
    addCategoryNamed(QInputDialog::getText(this, tr("Create New Category"), tr("Category Title:")));
}

void DlgCreateWidget::addCategoryNamed(const QString &answer)
{
    QString name;
    // Keeps ASCII letters and digits and white space and drops the rest, so "Häuser-2 b" becomes
    // "Huser2 b". The reduced name is the one created, looked up and listed.
    for (const QChar c : answer) {
        const char16_t u = c.unicode();
        if ((u < 128 && c.isLetterOrNumber()) || c.isSpace())
            name.append(c);
    }
    if (name.isEmpty())
        return;
    // The receiver must have made the folder by the time emit returns, which needs a direct
    // connection. If the folder is not there, the combo box stays as it was.
    emit createCategory(name);
    // file-gate: the component library in the program's data folder, whose packages are read bounded and whose names
    // are plain folder names
    if (!m_toolbox->library()->rootFolder().exists(name))
        return;
    // A category that is already listed is selected, not added twice. Selecting it changes the
    // index and thereby loads its titles.
    if (m_category->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
        m_category->addItem(name);
    m_category->setCurrentText(name);
}

void DlgCreateWidget::accept()
{
    const QString category = chosenCategory();
    // The replace list of a category without components has an empty current text, so the check
    // below catches that case as well as an empty title field.
    const QString title = m_new->isChecked() ? m_title->text() : m_replace->currentText();
    if (title.isEmpty()) {
        QMessageBox::warning(this, tr("Warning"), tr("You have to specify a name for the component!"));
        return;
    }
    // Only a new title must be unused; when replacing, the title comes from the existing ones.
    if (m_new->isChecked() && m_existingTitles.contains(title)) {
        QMessageBox::warning(this, tr("Warning"),
                             tr("This title is already used by another component.\n"
                                "Component titles must be unique inside each category!"));
        return;
    }
    emit createWidget(title, category, m_skinXml, m_preview, m_openToolbox->isChecked());
    QDialog::accept();
    // Reached only after both checks have passed, so a cancelled dialog leaves the stored choice
    // unchanged.
    QSettings().setValue(OpenToolboxKey, m_openToolbox->isChecked());
}
