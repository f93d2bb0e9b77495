#pragma once
// The bar manager: twelve categories of bar items and seven tool bars, shown and hidden per module.
#include <QList>
#include <QObject>
#include <QString>
#include <array>

class QAction;
class QWidget;

class TBarManager : public QObject {
public:
    enum ItemsVisible { ivNever, ivInCustomizing, ivAlways };
    struct Category {
        QString Name;
        bool Visible = true;
        ItemsVisible Items = ivAlways;
        QList<QAction *> Actions;
    };
    static constexpr int kCategories = 12;
    static constexpr int kBars = 7;

    explicit TBarManager(QObject *parent);

    std::array<Category, kCategories> Categories;
    // 0 main menu, 1 main tool bar, 2 folder tree, 3 object list, 4 catalogs, 5 alarms, 6 list filter.
    std::array<QWidget *, kBars> Bars{};

    void add(int category, QAction *item);
    int categoryOf(const QAction *item) const;
    void showCategory(int category);
    void hideCategory(int category);
    void setBarVisible(int bar, bool visible);
    bool barVisible(int bar) const;

private:
    void applyItems(const Category &c);
};
