#pragma once

#include <QMenu>

// A menu of round colour swatches for marking skin elements with a tag colour; choosing
// one reports the colour's key.
class WzHighlightColorMenu : public QMenu
{
    Q_OBJECT
public:
    explicit WzHighlightColorMenu(QWidget *parent = nullptr);

    // The 64 × 64 swatch of a colour, outlined white in the dark theme.
    static QPixmap swatch(const QColor &color, bool darkTheme);

signals:
    void colorSelected(const QString &key);

public slots:
    void emitColorSelected();

private:
    bool darkTheme;
};
