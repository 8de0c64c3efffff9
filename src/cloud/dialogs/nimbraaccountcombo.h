#pragma once
// The account choice that the project browser and the publish dialog share: a combo box with one
// item per cloud account (text the label, data the id) that follows the client's current account
// and makes the chosen one current for the whole program.
#include "cloud/nimbraaccount.h"

class NimbraApi;
class QComboBox;

namespace NimbraAccountCombo {

// Refills the box from the client's accounts; the current account (or, without one, the item
// chosen before) stays chosen when it is still listed.
void refill(QComboBox *box, const NimbraApi &api);
// Makes the chosen item's account the client's current one, when the client knows it.
void makeChoiceCurrent(const QComboBox *box, NimbraApi &api);
// Chooses the item of the account, when it is listed and not chosen already.
void follow(QComboBox *box, const NimbraAccountSPtr &account);

} // namespace NimbraAccountCombo
