#pragma once

#include <QLineEdit>

// A line edit that reports being shown and hidden, for fields that only the expert mode shows.
class ExpertModeLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ExpertModeLineEdit(QWidget *parent = nullptr)
        : QLineEdit(parent)
    {
    }

signals:
    void wasSetVisible();
    void wasSetInvisible();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};
