/*
 * Keeps an account combo box and the client's current account in step in both directions, with the
 * account id in the item data as the link between them.
 */
#include "cloud/dialogs/nimbraaccountcombo.h"

#include "cloud/nimbraapi.h"

#include <QComboBox>

namespace NimbraAccountCombo {

void refill(QComboBox *box, const NimbraApi &api)
{
    // Read before clear(), which drops the current item and with it the id to fall back on when
    // there is no current account.
    const QString key = api.currentAccount() ? api.currentAccount()->id() : box->currentData().toString();
    box->clear();
    for (const NimbraAccountSPtr &account : api.accounts()) {
        box->addItem(QIcon(), account->accountLabel(), account->id());
        if (account->id() == key)
            box->setCurrentIndex(box->count() - 1);
    }
}

void makeChoiceCurrent(const QComboBox *box, NimbraApi &api)
{
    if (const NimbraAccountSPtr account = api.accountById(box->currentData().toString()))
        api.setCurrentAccount(account);
}

void follow(QComboBox *box, const NimbraAccountSPtr &account)
{
    if (!account || account->id() == box->currentData().toString())
        return;
    const int index = box->findData(account->id(), Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        box->setCurrentIndex(index);
}

} // namespace NimbraAccountCombo
