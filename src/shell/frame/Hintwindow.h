#pragma once
// The hint window of the object list, the Gantt strip and the analysis list: a title band with the object's
// folder, then one row per field, its name in bold on the left and its value on the right.
#include <QWidget>

class TMyHintWindow : public QWidget {
    Q_OBJECT

public:
    explicit TMyHintWindow(QWidget *owner = nullptr);

    // Height of the title band and x position of the value column, set by CalcHintRect.
    int TitleHeight = 0;
    int ValueLeft = 100;

    // The window rectangle for a hint within the maximal width.
    QRect CalcHintRect(int maxWidth, const QString &hint);
    // Measures the hint and shows it with its top left at pos.
    void ActivateHint(const QPoint &pos, int maxWidth, const QString &hint);
    QString hintText() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    // Draws the window's frame: a raised edge around the whole window.
    void NCPaint(class QPainter &p);
    void Paint(class QPainter &p);
    QString m_text;
};
