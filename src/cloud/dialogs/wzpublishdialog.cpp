/*
 * Lays out the dialog and keeps its list of obstacles in step with the account chosen in the cloud
 * client. A choice in the account box is made the client's current account, whose limits are then
 * requested; the answer comes back as a signal, updates the storage bar at once and the list a
 * moment later. checkRequirements() rebuilds that list from the current account and the terms box,
 * and the number of rows alone decides whether Upload is enabled. Nothing here waits for the
 * network, so the list can change after the dialog is shown.
 */
#include "cloud/dialogs/wzpublishdialog.h"

#include "base/wztextutils.h"
#include "cloud/dialogs/cloudstorageprogress.h"
#include "cloud/dialogs/nimbraaccountcombo.h"
#include "cloud/nimbraapi.h"
#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "cloud/nimbralog.h"
#include "image/widgets/wzhidpipixmap.h"
#include "image/widgets/wzlayoututils.h"
#include "image/wzbuiltinpicture.h"
#include "widgets/controls/wzrichtextguard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int statusIconSize = 24;
// Several limit updates within this time rebuild the list once.
constexpr int limitsSettleMs = 100;
constexpr int termsSpacing = 20;
const QSize dialogSize(350, 500);

// An unknown status gives an empty path, for which addItem() leaves the icon cell blank but still
// adds the row.
QString statusIcon(int status)
{
    switch (status) {
    case WzPublishDialog::Ready:
        return QStringLiteral(":/images/actions/check.png");
    case WzPublishDialog::Warning:
        return QStringLiteral(":/images/warning.png");
    case WzPublishDialog::Blocked:
        return QStringLiteral(":/images/actions/cancel.png");
    case WzPublishDialog::Information:
        return QStringLiteral(":/images/about.png");
    default:
        return QString();
    }
}
} // namespace

WzPublishDialog::WzPublishDialog(QWidget *parent)
    : WzDialog(parent)
{
    setWindowFlag(Qt::Tool);
    setWindowTitle(tr("Upload to Nimbra"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Account:")));
    auto *accountRow = new QHBoxLayout;
    m_accounts = new QComboBox;
    m_accounts->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_refresh = new QPushButton(tr("Refresh"));
    accountRow->addWidget(m_accounts, 1);
    accountRow->addWidget(m_refresh, 0);
    layout->addLayout(accountRow);
    // Filled before currentIndexChanged is connected below, so this first fill does not run
    // cbAccountChanged(); the constructor asks for the limits itself at its end.
    updateAccountCombo();

    auto *grid = new QGridLayout;
    m_folder = new QLineEdit;
    m_folder->setPlaceholderText(QStringLiteral("auto"));
    // Empty: a folder the service names ("auto"); a name it would refuse stops Upload.
    m_folder->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("(?:[a-z0-9-_]{3,31})?")), m_folder));
    m_storage = new CloudStorageProgress(false);
    grid->addWidget(new QLabel(tr("Folder:")), 0, 0);
    grid->addWidget(m_folder, 0, 1);
    grid->addWidget(m_storage->captionLabel(), 1, 0);
    grid->addWidget(m_storage, 1, 1);
    m_storage->setVisible(true);
    layout->addLayout(grid);
    layout->addSpacing(termsSpacing);

    const NimbraCloud *cloud = NimbraCloud::instance();
    const QString termsAddress = cloud ? cloud->auth()->endpoints().terms.toString() : QString();
    auto *terms = new QLabel(tr("By uploading your images, you agree to the <a href='%1'>terms of Tallowmere’s hosting "
                                "service</a>, and you confirm that the content of your project does not violate these "
                                "terms.")
                                 .arg(termsAddress.toHtmlEscaped()));
    terms->setWordWrap(true);
    WzRichTextGuard::markOwnRichText(terms);
    connect(terms, &QLabel::linkActivated, this, &WzDialog::linkActivated);
    layout->addWidget(terms);
    m_terms = new QCheckBox(tr("Accept Terms"));
    layout->addWidget(m_terms);
    layout->addStretch();
    m_statusGrid = new QGridLayout;
    m_statusGrid->setColumnStretch(1, 1);
    layout->addLayout(m_statusGrid);
    auto *buttons = new QDialogButtonBox;
    m_upload = buttons->addButton(tr("Upload"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);

    connect(m_accounts, &QComboBox::currentIndexChanged, this, &WzPublishDialog::cbAccountChanged);
    connect(m_refresh, &QPushButton::clicked, this, &WzPublishDialog::btRefreshClicked);
    if (NimbraApi *client = NimbraCloud::restClient()) {
        connect(client, &NimbraApi::accountLimitUpdated, this, &WzPublishDialog::accountLimitsUpdated);
        connect(client, &NimbraApi::currentAccountChanged, this, &WzPublishDialog::currentAccountChanged);
        connect(client, &NimbraApi::accountsUpdated, this, &WzPublishDialog::updateAccountCombo);
        connect(client->auth(), &NimbraAuth::nimbraAuthenticated, this, &WzPublishDialog::slotRequestAccountList);
    }
    connect(m_upload, &QPushButton::clicked, this, &QDialog::accept);
    // clicked comes from the user, not from setChecked(): code that ticks the box through
    // termsBox() has to call checkRequirements() itself.
    connect(m_terms, &QCheckBox::clicked, this, &WzPublishDialog::checkRequirements);
    checkRequirements();
    // The storage use is shown, and checked, from the start, not only after "Refresh".
    btRefreshClicked();
    resize(dialogSize);
}

QString WzPublishDialog::folderName() const
{
    return m_folder->text();
}

QStringList WzPublishDialog::statusTexts() const
{
    QStringList texts;
    // m_statusRows is the bound because a QGridLayout does not lower its rowCount() when its items
    // are removed.
    for (int row = 0; row < m_statusRows; ++row) {
        if (QLayoutItem *item = m_statusGrid->itemAtPosition(row, 1)) {
            if (auto *label = qobject_cast<QLabel *>(item->widget()))
                texts.append(label->text());
        }
    }
    return texts;
}

void WzPublishDialog::updateAccountCombo()
{
    if (const NimbraApi *client = NimbraCloud::restClient())
        NimbraAccountCombo::refill(m_accounts, *client);
}

void WzPublishDialog::cbAccountChanged()
{
    qCDebug(lcCloud) << "cbAccountChanged";
    NimbraApi *client = NimbraCloud::restClient();
    if (!client)
        return;
    // The client's account has to change first: the request below reads currentAccount() and would
    // otherwise ask for the limits of the account just left.
    NimbraAccountCombo::makeChoiceCurrent(m_accounts, *client);
    if (client->currentAccount())
        client->requestAccountLimits(client->currentAccount());
}

void WzPublishDialog::currentAccountChanged(NimbraAccountSPtr account)
{
    NimbraAccountCombo::follow(m_accounts, account);
}

void WzPublishDialog::accountLimitsUpdated(NimbraAccountSPtr account)
{
    const NimbraApi *client = NimbraCloud::restClient();
    // An answer can arrive after another account was chosen; taking it would show the earlier
    // account's storage under the new name. Records are compared by pointer, which holds because
    // list updates keep the record of a listed id.
    if (!client || !account || account != client->currentAccount())
        return;
    m_storage->setStorage(account->storageUsage(), account->storageLimit());
    m_limitsPending = true;
    // Each update starts its own timer, but the first to fire clears the flag and the later ones
    // return. Updates at 0 and 50 ms give one rebuild at 100 ms, and the timer due at 150 ms does
    // nothing. With the dialog as context, a timer that outlives it is dropped.
    QTimer::singleShot(limitsSettleMs, this, [this] {
        if (!m_limitsPending)
            return;
        m_limitsPending = false;
        checkRequirements();
    });
}

// Only sends the request; the values come in through accountLimitsUpdated(). A request that fails
// emits no signal and leaves the shown values as they are.
void WzPublishDialog::btRefreshClicked()
{
    NimbraApi *client = NimbraCloud::restClient();
    if (client && client->currentAccount())
        client->requestAccountLimits(client->currentAccount());
}

void WzPublishDialog::slotRequestAccountList()
{
    if (NimbraApi *client = NimbraCloud::restClient())
        client->requestAccountList();
}

// The status only picks the icon: checkRequirements() counts a Warning row like a Blocked one. A
// row added from outside does not touch the button and goes at the next rebuild.
void WzPublishDialog::addItem(int status, const QString &text)
{
    auto *icon = new QLabel;
    const QString path = statusIcon(status);
    if (!path.isEmpty())
        icon->setPixmap(hiDpiPixmapFromImage(this, WzBuiltIn::image(path), QSize(statusIconSize, statusIconSize)));
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // The next rebuild closes the rows, which frees them.
    icon->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_DeleteOnClose);
    connect(label, &QLabel::linkActivated, this, &WzDialog::linkActivated);
    m_statusGrid->addWidget(icon, m_statusRows, 0);
    m_statusGrid->addWidget(label, m_statusRows, 1);
    ++m_statusRows;
}

void WzPublishDialog::checkRequirements()
{
    // Back to 0 together with the clearing of the grid, so that new rows start at the top and the
    // final count covers this pass only.
    m_statusRows = 0;
    clearLayout(m_statusGrid, true);
    const NimbraApi *client = NimbraCloud::restClient();
    const NimbraAccountSPtr account = client ? client->currentAccount() : NimbraAccountSPtr();
    if (account) {
        // A new record whose limits have not arrived holds 0 everywhere, so until then both this
        // row and the project row (0 of 0 used) are shown and hold Upload back.
        if (account->storageLimit() == 0)
            addItem(Warning, tr("No storage available"));
        // "(%1 / %2)" names the limit, then what is used of it.
        if (account->storageLimit() > 0 && account->storageUsage() >= account->storageLimit())
            addItem(Blocked,
                    tr("You have reached your storage limit. (%1 / %2)")
                        .arg(formatByteSize(account->storageLimit()), formatByteSize(account->storageUsage())));
        // A negative project limit switches this check off. With a limit of 5, five projects in
        // use already block, since a new one would be the sixth.
        if (account->projectLimit() >= 0 && account->projectUsage() >= account->projectLimit())
            addItem(Blocked, tr("You have reached your project limit (%1 / %2)")
                                 .arg(account->projectLimit())
                                 .arg(account->projectUsage()));
        if (!m_terms->isChecked())
            addItem(Warning, tr("Terms not accepted"));
    } else {
        addItem(Blocked, tr("No Account selected!"));
    }
    m_upload->setEnabled(m_statusRows == 0);
}
