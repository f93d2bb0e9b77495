#pragma once
// The card pop-up menu of an object: its items (the name, then the attribute values group by group under
// their headings), the values behind them, and how a chosen value reaches the window of another application.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class DbSession;

namespace CardPopup {

constexpr int kCaptionMax = 60;

// The text unchanged when it is not longer than max, else its first max - 3 characters and "...".
QString shortenCaption(const QString &text, int max);

struct Item {
    enum Kind { Value, Heading, Separator };
    Kind kind = Value;
    QString caption;
    QString hint;
    int tag = -1;   // index in Menu::values; -1 for a heading
    int image = -1; // image of the main image list; -1 none
    bool isDefault = false;
};

// The language texts of the menu: the name item's hint and the headings of the four attribute groups
// (main, additional, address, communication channels).
struct Texts {
    QString nameHint;
    std::array<QString, 4> headings;
};

struct Menu {
    QList<Item> items;
    QStringList values; // the full texts behind the value items, by tag
};

// The statements the menu is read with.
QString nameSQL(int group, const QString &id);
QString attributesSQL(int group, int attrGroup, int typeGroup, const QString &id);

// The menu of object id of the group; a missing object gives an empty name item.
Menu build(DbSession &db, int group, const QString &id, const Texts &texts);

// The value behind a tag; false for a heading or a tag outside the list.
bool valueOf(const QStringList &values, int tag, QString &value);

// How a value reaches the target: a paste of the clipboard into an edit field of the class the pop-up
// knows, else typed key by key. Typing waits a moment after every character on the window's thread, so a
// value longer than kTypeLimit characters is pasted into every class.
enum class Delivery { Paste, Type };
constexpr int kTypeLimit = 256;
Delivery deliveryFor(const QString &windowClass, qsizetype valueLength = 0);

} // namespace CardPopup
