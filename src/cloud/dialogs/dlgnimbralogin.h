#pragma once
// The modal sign-in to the cloud service: in the system browser (the maker's account site),
// with the maker account's user name and password, or with the cloud account's own. Before the
// user does anything it tries the stored refresh tokens, the cloud's first; it closes itself as
// soon as a cloud access token is held.
#include <QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class WaitingSpinnerWidget;

class DlgNimbraLogin : public QDialog
{
    Q_OBJECT
public:
    explicit DlgNimbraLogin(QWidget *parent = nullptr);

    QComboBox *methodBox() const { return m_method; }
    QLineEdit *userNameField() const { return m_userName; }
    QLineEdit *passwordField() const { return m_password; }
    QPushButton *loginButton() const { return m_loginButton; }
    WaitingSpinnerWidget *spinner() const { return m_spinner; }
    QString status() const;
    // Whether the secret store has answered and a stored sign-in was tried.
    bool hasTriedStoredSignIn() const { return m_triedStoredSignIn; }

public slots:
    void loginClicked();
    void methodChanged(int index);
    // The maker account is signed in: exchange it for cloud tokens.
    void tallowmereConnected();
    void loginTallowmere();
    void oauth();
    void loginNimbra();
    void useNimbraToken();
    void useTallowmereToken();
    void setPassword();

private:
    void setStatus(const QString &text);
    void setBusy(bool busy);

    QComboBox *m_method = nullptr;
    QLabel *m_userNameLabel = nullptr;
    QLabel *m_passwordLabel = nullptr;
    QLineEdit *m_userName = nullptr;
    QLineEdit *m_password = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_loginButton = nullptr;
    QFrame *m_frame = nullptr;
    WaitingSpinnerWidget *m_spinner = nullptr;
    bool m_triedStoredSignIn = false;
};

// The spinner look that the cloud windows share.
void styleCloudSpinner(WaitingSpinnerWidget *spinner);
