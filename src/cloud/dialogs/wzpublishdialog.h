#pragma once
// Where a project that is not yet linked to a cloud project goes: the account, the folder of the
// new cloud project and the acceptance of the hosting terms. It shows the account's storage use
// and lists every reason that keeps the upload from starting; "Upload" is enabled only while
// that list is empty. It uploads nothing itself: the publish run reads the folder on `accepted`.
#include "cloud/nimbraaccount.h"
#include "widgets/wzdialog.h"

class CloudStorageProgress;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class WzPublishDialog : public WzDialog
{
    Q_OBJECT
public:
    // Status of a row of the list.
    enum Status { Ready = 0, Warning = 1, Blocked = 2, Information = 3 };

    explicit WzPublishDialog(QWidget *parent = nullptr);

    QString folderName() const;
    QComboBox *accountBox() const { return m_accounts; }
    QCheckBox *termsBox() const { return m_terms; }
    QPushButton *uploadButton() const { return m_upload; }
    QLineEdit *folderField() const { return m_folder; }
    CloudStorageProgress *storageBar() const { return m_storage; }
    // The texts of the status list, top to bottom.
    QStringList statusTexts() const;
    // Whether account limits came in that the status list has yet to be checked against.
    bool hasLimitsPending() const { return m_limitsPending; }

    void updateAccountCombo();

public slots:
    void cbAccountChanged();
    void checkRequirements();
    void accountLimitsUpdated(NimbraAccountSPtr account);
    void currentAccountChanged(NimbraAccountSPtr account);
    void btRefreshClicked();
    void addItem(int status, const QString &text);
    void slotRequestAccountList();

private:
    QCheckBox *m_terms = nullptr;
    QComboBox *m_accounts = nullptr;
    QPushButton *m_upload = nullptr;
    QPushButton *m_refresh = nullptr;
    CloudStorageProgress *m_storage = nullptr;
    QLineEdit *m_folder = nullptr;
    QGridLayout *m_statusGrid = nullptr;
    int m_statusRows = 0;
    bool m_limitsPending = false;
};
