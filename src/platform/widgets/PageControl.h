#pragma once
// A tab widget whose pages keep fixed numbers while some are hidden: a hidden page leaves the tab widget (a hidden
// tab of the bar breaks its scrolling and hit tests) and comes back at the place its number gives.
#include <QTabWidget>
#include <QVector>

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    // Appends a page with the next number; it is shown.
    int addPage(QWidget *page, const QString &caption = QString());
    int pageCount() const { return int(m_pages.size()); }
    QWidget *page(int n) const;
    // The number of a page, -1 when it is none of these.
    int pageIndex(const QWidget *page) const;

    void setPageVisible(int n, bool visible);
    bool isPageVisible(int n) const;
    void setPageText(int n, const QString &text);
    QString pageText(int n) const;

    // The number of the page shown, -1 when none; showing a hidden page does nothing.
    int activePage() const;
    void setActivePage(int n);

signals:
    // The page shown changed, by its number.
    void activePageChanged(int n);

private:
    struct Page {
        QWidget *widget;
        QString text;
        bool visible;
    };
    QVector<Page> m_pages;
    QWidget *m_parking; // holds the hidden pages, so they stay children of this control
};
