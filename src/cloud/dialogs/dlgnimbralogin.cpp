/*
 * Runs the sign-in dialog as a chain of asynchronous requests whose answers arrive in lambdas
 * bound to the dialog. Stored refresh tokens are tried first, from the whenReady callback set up
 * in the constructor; after that loginClicked picks a route by the data of the method box. The
 * Nimbra password login and the Nimbra token refresh call accept() themselves. A Tallowmere
 * sign-in reaches the dialog as the signal tallowmereAuthenticated, on which tallowmereConnected
 * exchanges it for a Nimbra token and then closes the dialog.
 */
#include "cloud/dialogs/dlgnimbralogin.h"

#include "cloud/nimbraauth.h"
#include "cloud/nimbracloud.h"
#include "widgets/controls/waitingspinnerwidget.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These values are the item data of the method box, never its visible text, so methodChanged and
// loginClicked can compare them whatever language the texts are in.
const QString methodBrowser = QStringLiteral("oauth");
const QString methodMakerAccount = QStringLiteral("comlogin");
const QString methodCloudAccount = QStringLiteral("cloudlogin");
} // namespace

void styleCloudSpinner(WaitingSpinnerWidget *spinner)
{
    spinner->setRoundness(70.0);
    spinner->setMinimumTrailOpacity(15.0);
    spinner->setTrailFadePercentage(70.0);
    spinner->setNumberOfLines(12);
    spinner->setLineLength(20);
    spinner->setLineWidth(5);
    spinner->setInnerRadius(15);
    spinner->setRevolutionsPerSecond(1);
    spinner->setColor(QColor(192, 192, 192));
}

DlgNimbraLogin::DlgNimbraLogin(QWidget *parent)
    : QDialog(parent)
{
    NimbraCloud::ensure();
    // Connected before any stored token is tried, so that a Tallowmere sign-in that comes from
    // such a token is noticed too.
    if (NimbraAuth *auth = NimbraCloud::signIn())
        connect(auth, &NimbraAuth::tallowmereAuthenticated, this, &DlgNimbraLogin::tallowmereConnected);

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(new QLabel(tr("Log in to your Nimbra account")));
    titleRow->addStretch();
    layout->addLayout(titleRow);

    m_frame = new QFrame;
    auto *grid = new QGridLayout(m_frame);
    m_method = new QComboBox;
    m_method->addItem(tr("Web Browser"), methodBrowser);
    m_method->addItem(tr("Tallowmere - User/Password"), methodMakerAccount);
    m_method->addItem(tr("Nimbra - User/Password"), methodCloudAccount);
    m_userNameLabel = new QLabel(tr("Username:"));
    m_passwordLabel = new QLabel(tr("Password:"));
    m_userName = new QLineEdit;
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    grid->addWidget(new QLabel(tr("Method:")), 0, 0);
    grid->addWidget(m_method, 0, 1);
    grid->addWidget(m_userNameLabel, 1, 0);
    grid->addWidget(m_userName, 1, 1);
    grid->addWidget(m_passwordLabel, 2, 0);
    grid->addWidget(m_password, 2, 1);
    layout->addWidget(m_frame, 1);

    auto *statusRow = new QHBoxLayout;
    m_status = new QLabel;
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    layout->addLayout(statusRow);

    auto *buttons = new QDialogButtonBox;
    // With ActionRole the button box sends neither accepted nor rejected for this button, so a
    // click leaves the dialog open until an answer calls accept().
    m_loginButton = buttons->addButton(tr("Log In"), QDialogButtonBox::ActionRole);
    layout->addWidget(buttons);

    // The frame is the spinner's parent and must exist by now. The status row lies outside the
    // frame.
    m_spinner = new WaitingSpinnerWidget(m_frame, true, true);
    styleCloudSpinner(m_spinner);

    connect(m_loginButton, &QPushButton::clicked, this, &DlgNimbraLogin::loginClicked);
    connect(m_method, &QComboBox::currentIndexChanged, this, &DlgNimbraLogin::methodChanged);
    setWindowTitle(tr("Connect to Nimbra"));
    // The first item became current before the signal was connected, so the state of the fields is
    // set by hand here: for Web Browser they start disabled.
    methodChanged(0);
    // Once the dialog runs and the secret store has answered: a stored sign-in may spare the user
    // everything.
    if (NimbraCloud *cloud = NimbraCloud::instance()) {
        if (!cloud->isReady()) {
            setBusy(true);
            setStatus(tr("Reading the stored sign-in..."));
        }
        cloud->whenReady(this, [this] {
            // The busy state is cleared first because useNimbraToken sets it again when it has a
            // token to try; the other way round, this call would stop the spinner of a running
            // request.
            setBusy(false);
            if (NimbraCloud *client = NimbraCloud::instance())
                setStatus(client->storeError());
            useNimbraToken();
            // Set once the attempt has been started: the refresh requests answer later, so true
            // does not mean that the sign-in has succeeded or failed yet.
            m_triedStoredSignIn = true;
        });
    }
}

QString DlgNimbraLogin::status() const
{
    return m_status->text();
}

void DlgNimbraLogin::setStatus(const QString &text)
{
    m_status->setText(text);
}

void DlgNimbraLogin::setBusy(bool busy)
{
    m_loginButton->setEnabled(!busy);
    if (busy)
        m_spinner->start();
    else
        m_spinner->stop();
}

void DlgNimbraLogin::methodChanged(int)
{
    const bool typed = m_method->currentData().toString() != methodBrowser;
    // The casts give the braced list one element type, since labels and line edits are different
    // classes. Labels change along with their fields.
    for (QWidget *widget : {static_cast<QWidget *>(m_userNameLabel), static_cast<QWidget *>(m_userName),
                            static_cast<QWidget *>(m_passwordLabel), static_cast<QWidget *>(m_password)})
        widget->setEnabled(typed);
}

// Tries the stored Nimbra refresh token and falls back to the Tallowmere one, both when there is
// none and when the refresh fails. The argument of refreshToken selects which of the two is read:
// true here, false in useTallowmereToken.
void DlgNimbraLogin::useNimbraToken()
{
    NimbraAuth *auth = NimbraCloud::signIn();
    if (!auth || auth->refreshToken(true).isEmpty()) {
        useTallowmereToken();
        return;
    }
    setBusy(true);
    setStatus(tr("use cloud refresh token"));
    const WzAsyncProgressSPtr refresh = auth->refreshNimbraToken();
    refresh->setQuietErrors(true);
    // The lambda holds a plain pointer to the request: a shared one, stored in a connection of the
    // request itself, could keep the request alive. The pointer is used only while that request is
    // sending its signal.
    connect(refresh.data(), &WzAsyncProgress::finished, this, [this, answer = refresh.data()](bool success) {
        if (success) {
            accept();
            return;
        }
        setStatus(answer->errorText());
        useTallowmereToken();
        m_loginButton->setEnabled(true);
        m_spinner->stop();
    });
}

void DlgNimbraLogin::useTallowmereToken()
{
    NimbraAuth *auth = NimbraCloud::signIn();
    // Without a Tallowmere token either, no stored sign-in is left to try and the dialog waits for
    // the user.
    if (!auth || auth->refreshToken(false).isEmpty())
        return;
    setBusy(true);
    setStatus(tr("use Tallowmere refresh token"));
    const WzAsyncProgressSPtr refresh = auth->refreshTallowmereToken(true);
    connect(refresh.data(), &WzAsyncProgress::finished, this, [this, answer = refresh.data()](bool success) {
        if (success) {
            // The dialog stays busy and open, as a Tallowmere token alone is not enough:
            // tallowmereConnected still has to get the Nimbra token.
            setStatus(tr("Requesting Nimbra token"));
            return;
        }
        setStatus(answer->errorText());
        setBusy(false);
    });
}

void DlgNimbraLogin::loginClicked()
{
    const QString method = m_method->currentData().toString();
    if (method == methodBrowser)
        oauth();
    else if (method == methodMakerAccount)
        loginTallowmere();
    else if (method == methodCloudAccount)
        loginNimbra();
}

void DlgNimbraLogin::oauth()
{
    if (NimbraAuth *auth = NimbraCloud::signIn())
        auth->authorizeInBrowser();
}

void DlgNimbraLogin::loginTallowmere()
{
    NimbraAuth *auth = NimbraCloud::signIn();
    if (!auth)
        return;
    const WzAsyncProgressSPtr login = auth->requestTokenWithPassword(m_userName->text(), m_password->text());
    // Told here, once: not also by whichever cloud window listens for errors.
    login->setQuietErrors(true);
    connect(login.data(), &WzAsyncProgress::finished, this, [this, answer = login.data()](bool success) {
        if (success) {
            // As after a token refresh, the dialog is closed by tallowmereConnected and not here.
            setStatus(tr("Requesting Nimbra token"));
            return;
        }
        QMessageBox::warning(this, tr("Login failed"), answer->result().toString(), QMessageBox::Ok);
    });
}

void DlgNimbraLogin::loginNimbra()
{
    NimbraAuth *auth = NimbraCloud::signIn();
    if (!auth)
        return;
    const QJsonObject credentials{{QStringLiteral("username"), m_userName->text()},
                                  {QStringLiteral("password"), m_password->text()}};
    const WzAsyncProgressSPtr login = auth->apiPost(QStringLiteral("/api/login"), QJsonDocument(credentials).toJson());
    login->setQuietErrors(true);
    connect(login.data(), &WzAsyncProgress::finished, this, [this, answer = login.data()](bool success) {
        if (!success) {
            setStatus(tr("not logged in"));
            // The service's reason ("wrong user or password"), not only the status's name.
            const QString reason = answer->jsonResult().object().value(QLatin1String("error")).toString();
            QMessageBox::warning(this, tr("Login failed"), reason.isEmpty() ? answer->errorText() : reason,
                                 QMessageBox::Ok);
            return;
        }
        setStatus(tr("Logged in"));
        const QJsonValue token = answer->jsonVariantResult().object().value(QLatin1String("token"));
        // The sign-in object is fetched again, since the answer comes later than the request and
        // the earlier pointer is not kept. A token that is missing or not a string leaves the
        // dialog open.
        NimbraAuth *signedIn = NimbraCloud::signIn();
        if (!token.isString() || !signedIn)
            return;
        // The token is set before the signal goes out, so that whoever listens to
        // nimbraAuthenticated finds it in place.
        signedIn->setAccessToken(token.toString(), true);
        emit signedIn->nimbraAuthenticated();
        accept();
    });
}

void DlgNimbraLogin::tallowmereConnected()
{
    NimbraCloud *cloud = NimbraCloud::instance();
    if (!cloud)
        return;
    setStatus(tr("Requesting token"));
    // Last step of the Tallowmere route: success closes the dialog, while a failure leaves it open
    // with the reason in the status line.
    const WzAsyncProgressSPtr exchange = cloud->requestNimbraToken(true);
    connect(exchange.data(), &WzAsyncProgress::finished, this, [this, answer = exchange.data()](bool success) {
        if (success)
            accept();
        else
            setStatus(tr("error") + QStringLiteral(": ") + answer->errorText());
    });
}

void DlgNimbraLogin::setPassword()
{
    NimbraAuth *auth = NimbraCloud::signIn();
    if (!auth)
        return;
    // The password field serves as the input for the new password here. The answer changes only
    // the status text; the dialog stays open.
    const QJsonObject password{{QStringLiteral("new"), m_password->text()}};
    const WzAsyncProgressSPtr request =
        auth->apiPost(QStringLiteral("/api/user/setpassword"), QJsonDocument(password).toJson());
    request->setQuietErrors(true);
    connect(request.data(), &WzAsyncProgress::finished, this,
            [this](bool success) { setStatus(success ? tr("Password set") : tr("Password NOT set")); });
}
