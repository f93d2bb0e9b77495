#pragma once
// Counts the paint events an object receives while it is installed as that object's event filter.
#include <QEvent>
#include <QObject>

class PaintCount : public QObject {
public:
    explicit PaintCount(int &count) : m_count(count) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        m_count += e->type() == QEvent::Paint;
        return false;
    }

private:
    int &m_count;
};
