/*
 * Reads one object's name and attribute values from the database and turns them into a flat list
 * of menu items, with the full texts kept in a parallel list. An item carries only a shortened
 * caption and a tag; valueOf turns that tag back into the full text, and deliveryFor then chooses
 * between pasting and typing it. Items and values are therefore only meaningful as the pair that
 * one build call returned.
 */
#include "CardPopup.h"

#include "DbSession.h"
#include "SqlText.h"

namespace CardPopup {

namespace {
// The attribute groups in menu order: attribute group and the catalog type group of its attribute types.
struct Group {
    int attrGroup;
    int typeGroup;
};
// The position in this table also picks the heading from Texts::headings, so reordering the rows
// means reordering the headings too.
constexpr Group kGroups[4] = {{1, 8}, {0, 7}, {2, 9}, {3, 10}};

Item separator()
{
    Item s;
    s.kind = Item::Separator;
    return s;
}

Item heading(const QString &caption)
{
    Item h;
    h.kind = Item::Heading;
    h.caption = caption;
    return h;
}
} // namespace

QString shortenCaption(const QString &text, int max)
{
    if (text.size() <= max)
        return text;
    // With max = 60, a text of 61 characters becomes its first 57 plus the dots, 60 in all. The
    // qMax keeps the length from going negative for a max below 3.
    return text.left(qMax(0, max - 3)) + QStringLiteral("...");
}

QString nameSQL(int group, const QString &id)
{
    return SqlText::sql(u"select tskname from task_tasks where objgr=%1 and tskid=%2", {group, id});
}

QString attributesSQL(int group, int attrGroup, int typeGroup, const QString &id)
{
    // The placeholders are numbered by argument position, not by their order in the text: %3 is
    // the id and %4 the type group. The group number %1 restricts both joined tables.
    return SqlText::sql(u"select attrid, attrname, typeiconc, typename, typeexecpath from task_attributes, task_types "
                        u"where task_attributes.objgr=%1 and task_types.objgr=%1 and attrgroup=%2 and tskid=%3 "
                        u"and attrtypeid=typeid and typegroup=%4 and attrdeleted=0 order by attrsortorder",
                        {group, attrGroup, id, typeGroup});
}

Menu build(DbSession &db, int group, const QString &id, const Texts &texts)
{
    Menu m;
    const QString name = db.QueryString(nameSQL(group, id));
    Item nameItem;
    nameItem.caption = shortenCaption(name, kCaptionMax);
    nameItem.hint = texts.nameHint;
    // The name is the first entry of values, so its tag is fixed at 0 and the attribute values
    // count on from 1.
    nameItem.tag = 0;
    nameItem.isDefault = true;
    m.values << name;
    m.items << nameItem << separator();

    bool above = false; // the group above produced an item
    for (int k = 0; k < 4; ++k) {
        if (above)
            m.items << separator();
        // A heading appears even for a group without values; in that case the next heading follows
        // without an extra separator, because above stays false.
        m.items << heading(texts.headings[k]) << separator();
        above = false;
        if (!db.Query4)
            continue;
        TMySQLQuery &q = *db.Query4;
        q.SQL.clear();
        q.SQL << attributesSQL(group, kGroups[k].attrGroup, kGroups[k].typeGroup, id);
        db.OpenQuery(q);
        while (q.HasResult && !q.Eof) {
            const QString value = q.FieldByName(QStringLiteral("attrname")).AsString();
            Item it;
            it.caption = shortenCaption(value, kCaptionMax);
            it.hint = q.FieldByName(QStringLiteral("typename")).AsString();
            it.image = q.FieldByName(QStringLiteral("typeiconc")).AsInteger();
            // Taken before the append, so the tag is the index the value is about to get.
            it.tag = int(m.values.size());
            m.values << value;
            m.items << it;
            above = true;
            q.Next();
        }
        q.Close();
    }
    return m;
}

bool valueOf(const QStringList &values, int tag, QString &value)
{
    if (tag < 0 || tag >= values.size())
        return false;
    value = values[tag];
    return true;
}

Delivery deliveryFor(const QString &windowClass, qsizetype valueLength)
{
    // A value of 256 characters can still be typed; one of 257 is pasted whatever the window
    // class.
    if (valueLength > kTypeLimit)
        return Delivery::Paste;
    return windowClass == QLatin1String("TFieldInEdit") ? Delivery::Paste : Delivery::Type;
}

} // namespace CardPopup
