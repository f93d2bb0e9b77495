/*
 * Keeps two numberings in step: a page's number is its index in m_pages, while its tab position
 * shifts as pages before it are hidden or shown. The page widget links the two, through indexOf
 * one way and pageIndex the other. A change of the current tab is passed on as a page number, -1
 * when no tab is left.
 */
#include "PageControl.h"

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent), m_parking(new QWidget(this))
{
    m_parking->setObjectName(QStringLiteral("HiddenPages"));
    m_parking->hide();
    connect(this, &QTabWidget::currentChanged, this, [this](int) { emit activePageChanged(activePage()); });
}

int TPageControl::addPage(QWidget *page, const QString &caption)
{
    // Listed before addTab: the first tab becomes current at once, and the signal handler looks
    // its number up here.
    m_pages.push_back({page, caption, true});
    addTab(page, caption);
    return pageCount() - 1;
}

QWidget *TPageControl::page(int n) const { return n >= 0 && n < pageCount() ? m_pages[n].widget : nullptr; }

int TPageControl::pageIndex(const QWidget *page) const
{
    for (int n = 0; n < pageCount(); ++n)
        if (m_pages[n].widget == page)
            return n;
    return -1;
}

void TPageControl::setPageVisible(int n, bool visible)
{
    if (n < 0 || n >= pageCount() || m_pages[n].visible == visible)
        return;
    Page &p = m_pages[n];
    p.visible = visible;
    if (!visible) {
        removeTab(indexOf(p.widget));
        p.widget->setParent(m_parking);
        p.widget->hide();
        return;
    }
    // Counts the visible pages before this one: with pages 0 and 2 showing, page 3 goes in at tab
    // 2.
    int at = 0;
    for (int k = 0; k < n; ++k)
        at += m_pages[k].visible ? 1 : 0;
    insertTab(at, p.widget, p.text);
}

bool TPageControl::isPageVisible(int n) const { return n >= 0 && n < pageCount() && m_pages[n].visible; }

void TPageControl::setPageText(int n, const QString &text)
{
    if (n < 0 || n >= pageCount())
        return;
    m_pages[n].text = text;
    const int tab = indexOf(m_pages[n].widget);
    if (tab >= 0)
        setTabText(tab, text);
}

QString TPageControl::pageText(int n) const { return n >= 0 && n < pageCount() ? m_pages[n].text : QString(); }

int TPageControl::activePage() const { return pageIndex(currentWidget()); }

void TPageControl::setActivePage(int n)
{
    if (isPageVisible(n))
        setCurrentWidget(m_pages[n].widget);
}
