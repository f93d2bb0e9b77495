#pragma once
// The font dialog of the settings: name, size, styles and colour of a font.
#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

class TFontPickDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFontPickDialog(QWidget *parent);

    void setCurrentFont(const QFont &font);
    QFont currentFont() const;
    void setCurrentColor(const QColor &color);
    QColor currentColor() const { return m_color; }

private:
    void pickColor();
    void paintColorButton();
    QFontDialog *m_fonts;
    QPushButton *m_colorButton;
    QColor m_color;
};
