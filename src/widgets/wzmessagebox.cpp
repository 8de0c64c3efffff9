/*
 * Asks the user questions in modal boxes and shows notices that can be silenced. Silencing is a
 * round trip through the settings: accept writes true under the message's key, and showMessage
 * looks that key up before it builds a box. Titles are given room by a spacer in the box's layout,
 * added either by the event filter or directly before exec, and a mark on the box keeps it from
 * being added twice.
 */
#include "widgets/wzmessagebox.h"

#include "widgets/controls/wzlinks.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>

namespace {
// showMessage cuts this prefix off the key and accept puts it back, so both must use the same
// constant.
const QString settingsGroup = QStringLiteral("ignoremessage/");
// Room beside a window title for the window manager's icon and buttons.
constexpr int titleBarReserve = 160;
} // namespace

namespace {

// The width a window's title needs in its title bar.
int titleBarWidth(const QWidget &window)
{
    // Title bars usually set their text in bold.
    QFont titleFont = window.font();
    titleFont.setBold(true);
    // A title 240 pixels wide in bold asks for 240 + 160 = 400 pixels.
    return QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + titleBarReserve;
}

} // namespace

void fitMessageBoxToTitle(QMessageBox &box)
{
    // Relies on QMessageBox laying itself out in a grid; a box with another layout is left alone.
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    // Once: a box shown again keeps the room it was given.
    if (!grid || box.property("rtvTitleFitted").toBool())
        return;
    // Kept as a dynamic property, so the mark lives and dies with the box and is seen by whichever
    // caller comes next.
    box.setProperty("rtvTitleFitted", true);
    // The spacer goes into a new row below the others and spans all columns. With a height of 0 it
    // raises only the minimum width.
    grid->addItem(new QSpacerItem(titleBarWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                  1, grid->columnCount());
}

bool WzMessageBoxTitleFit::eventFilter(QObject *watched, QEvent *event)
{
    // Before the box's own show handler, which takes its size from the layout.
    if (event->type() == QEvent::Show) {
        // Installed on the application, the filter sees the show events of other objects too; the
        // cast picks out the message boxes.
        if (auto *box = qobject_cast<QMessageBox *>(watched))
            fitMessageBoxToTitle(*box);
    }
    // The event is passed on, since the box still has to handle its own show.
    return QObject::eventFilter(watched, event);
}

WzChangedFileAnswer askSaveAsOrOverwrite(QMessageBox &box, const QString &overwriteText)
{
    QPushButton *saveAs =
        box.addButton(QCoreApplication::translate("WzMessageBox", "Save As..."), QMessageBox::AcceptRole);
    QPushButton *overwrite = box.addButton(overwriteText, QMessageBox::DestructiveRole);
    box.setDefaultButton(saveAs);
    // Done here as well, so the box fits its title even where no event filter is installed.
    fitMessageBoxToTitle(box);
    box.exec();
    if (box.clickedButton() == saveAs)
        return WzChangedFileAnswer::SaveAs;
    // Whatever is neither of the two added buttons counts as Cancel, including a box closed with
    // Escape.
    return box.clickedButton() == overwrite ? WzChangedFileAnswer::Overwrite : WzChangedFileAnswer::Cancel;
}

WzChangedFileAnswer askOverwriteChangedFile(QWidget *parent, const QString &fileName)
{
    // A free function has no tr of its own, so the translation context is named here.
    const auto tr = [](const char *text) { return QCoreApplication::translate("WzMessageBox", text); };
    QMessageBox box(QMessageBox::Warning, tr("File Changed"),
                    tr("'%1' was changed by another program since this window opened or saved it.\n\n"
                       "Overwrite the other version, or keep it and save under another name?")
                        .arg(QDir::toNativeSeparators(fileName)),
                    QMessageBox::Cancel, parent);
    return askSaveAsOrOverwrite(box, tr("Overwrite"));
}

bool askReplaceTemplate(QWidget *parent)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("WzMessageBox", text); };
    // Closing the box without a choice counts as No, the only button with a rejecting meaning, and
    // the template is not replaced.
    return QMessageBox::question(parent, tr("Warning"),
                                 tr("A template with the given name already exists in your templates folder. \nDo "
                                    "you want to replace it?"),
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

QString askTemplateName(QWidget *parent, const QString &proposal, bool *ok)
{
    const auto tr = [](const char *text) { return QCoreApplication::translate("WzMessageBox", text); };
    QInputDialog dialog(parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(tr("Template Name"));
    dialog.setLabelText(tr("Template Name:"));
    dialog.setTextValue(proposal);
    // The dialog's layout sets its size from what it holds: a minimum width of the window's own
    // would not hold, one of its label does.
    if (auto *label = dialog.findChild<QLabel *>())
        label->setMinimumWidth(titleBarWidth(dialog));
    *ok = dialog.exec() == QDialog::Accepted;
    // An accepted but empty name looks the same as a cancelled dialog, so callers must go by ok,
    // which may not be null.
    return *ok ? dialog.textValue() : QString();
}

WzMessageBox::WzMessageBox(QWidget *parent, bool withCancel)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint)
{
    messageLabel = new QLabel(this);
    // The object names set here are those QMessageBox gives its own parts, so a style sheet that
    // selects by them reaches this box too.
    messageLabel->setObjectName(QStringLiteral("qt_msgbox_label"));
    messageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                          | Qt::LinksAccessibleByKeyboard);
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Within the screen's width, however long its lines.
    messageLabel->setWordWrap(true);
    // Links go through the web-and-mail filter instead of opening whatever they name.
    messageLabel->setOpenExternalLinks(false);
    connect(messageLabel, &QLabel::linkActivated, this, [](const QString &link) { openExternalLink(link); });
    messageLabel->setContentsMargins(2, 0, 0, 0);
    messageLabel->setIndent(9);

    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("qt_msgboxex_icon_label"));
    iconLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this);
    // A style without this icon leaves the label empty.
    if (!icon.isNull()) {
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        iconLabel->setPixmap(icon.pixmap(size, size));
    }

    buttonBox = new QDialogButtonBox(this);
    buttonBox->setObjectName(QStringLiteral("qt_msgbox_buttonbox"));
    buttonBox->setStandardButtons(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
    buttonBox->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    // Only OK leads to accept, where the check box is read. Cancel or closing the window goes to
    // reject, and a ticked box is then forgotten.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &WzMessageBox::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    doNotWarnCheckBox = new QCheckBox(tr("Do not warn again"), this);

    auto *grid = new QGridLayout(this);
    // The icon spans two rows beside the message; the buttons come in row 2 and the check box
    // below them, in line with the message.
    grid->addWidget(iconLabel, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(messageLabel, 0, 1, 1, 1);
    grid->addWidget(buttonBox, 2, 0, 1, 2);
    grid->addWidget(doNotWarnCheckBox, 3, 1, 1, 1);
    grid->setSizeConstraint(QLayout::SetNoConstraint);
}

QString WzMessageBox::settingsKey(const QString &message, const QString &id)
{
    // An id "abc" gives "ignoremessage/abc". Without one the key follows the exact text, so a
    // reworded or translated message is a new one and is shown again.
    QString key = id;
    if (key.isEmpty()) {
        // Hex, so that the key is plain text whatever bytes the digest holds. MD5, as the answers
        // already kept in the settings are named: another digest would ask them all again.
        key = QString::fromLatin1(QCryptographicHash::hash(message.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    return settingsGroup + key;
}

void WzMessageBox::showMessage(const QString &message, const QString &id, const QString &checkBoxText)
{
    const QString key = settingsKey(message, id);
    if (QSettings().value(key, false).toBool())
        return;
    // On the stack and modal: the call returns only when the user has closed the box.
    WzMessageBox box(nullptr, false);
    box.messageLabel->setText(message);
    if (!checkBoxText.isEmpty())
        box.doNotWarnCheckBox->setText(checkBoxText);
    // Holds the given id or the digest, without the prefix: "ignoremessage/abc" is cut after 14
    // characters to "abc".
    box.messageId = key.mid(settingsGroup.size());
    box.exec();
}

void WzMessageBox::accept()
{
    // A box made directly has no messageId unless its creator sets one, and its check box then
    // stores nothing.
    if (!messageId.isEmpty() && doNotWarnCheckBox->isChecked())
        QSettings().setValue(settingsGroup + messageId, true);
    QDialog::accept();
}
