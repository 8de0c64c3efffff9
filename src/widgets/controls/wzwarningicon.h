#pragma once

#include <QLabel>
#include <QString>

// A warning icon next to a field. With details the warning can be fixed: a click then
// asks the owner to fix it before reporting the click.
class WzWarningIcon : public QLabel
{
    Q_OBJECT
public:
    explicit WzWarningIcon(const QString &message = QString(), const QString &details = QString(),
                           QWidget *parent = nullptr);

    void setWarning(const QString &message, const QString &details = QString());

signals:
    void fixMe();
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool fixable = false;
};
