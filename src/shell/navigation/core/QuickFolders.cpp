/*
 * Turns the quick-folder slots into lines of text and back, and looks up a slot's folder in the
 * database. Loading passes the lines through parse and parseLine, and saving passes the slots
 * through format. A line holds one group digit, a folder ID of 20 digits and then the caption, and
 * its place in the file is the slot.
 */
#include "QuickFolders.h"

#include "DbSession.h"
#include "SqlText.h"
#include "Win1251.h"

#include <QFileInfo>

namespace QuickFolders {

TSlots emptySlots(const QString &emptyCaption)
{
    TSlots entries;
    for (TSlot &s : entries)
        s.caption = emptyCaption;
    return entries;
}

bool isRecordID(const QString &id)
{
    if (id.size() != 20)
        return false;
    for (QChar c : id)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

TSlot parseLine(const QString &line, const QString &emptyCaption, bool *damaged)
{
    TSlot empty;
    empty.caption = emptyCaption;
    if (damaged)
        *damaged = false;
    const QChar g = line.isEmpty() ? QChar() : line.at(0);
    // The digit 9 marks a slot left empty on purpose, so it is not reported as damaged. An empty
    // line is, because its null character fails the range test below.
    if (g == QLatin1Char('9'))
        return empty;
    const QString id = line.mid(1, 20);
    if (g < QLatin1Char('0') || g > QLatin1Char('4') || !isRecordID(id)) {
        if (damaged)
            *damaged = true;
        return empty;
    }
    TSlot s;
    s.group = g.unicode() - '0';
    s.tfid = id;
    s.caption = line.mid(21);
    return s;
}

TSlots parse(const QStringList &lines, const QString &emptyCaption, QList<int> *damagedLines)
{
    TSlots entries = emptySlots(emptyCaption);
    // Slots without a line stay empty, and lines beyond the last slot are ignored.
    for (int k = 0; k < kSlots && k < lines.size(); ++k) {
        bool damaged = false;
        entries[size_t(k)] = parseLine(lines[k], emptyCaption, &damaged);
        // Damaged lines are counted from 1, as in a text editor.
        if (damaged && damagedLines)
            *damagedLines << k + 1;
    }
    return entries;
}

QStringList format(const TSlots &entries)
{
    QStringList lines;
    for (const TSlot &s : entries) {
        QString caption = s.caption;
        // A line break inside a caption would split the record and shift all later slots by a
        // line.
        caption.replace(QLatin1String("\r\n"), QLatin1String(" "));
        caption.replace(QLatin1Char('\r'), QLatin1Char(' '));
        caption.replace(QLatin1Char('\n'), QLatin1Char(' '));
        lines << QString::number(s.group) + s.tfid + caption;
    }
    return lines;
}

bool load(const QString &path, const QString &emptyCaption, TSlots &entries, QList<int> *damagedLines)
{
    // Set before reading, so a failed load leaves empty slots and not old ones.
    entries = emptySlots(emptyCaption);
    QStringList lines;
    if (!QFileInfo(path).isFile() || !Win1251::readLines(path, lines))
        return false;
    entries = parse(lines, emptyCaption, damagedLines);
    return true;
}

bool save(const QString &path, const TSlots &entries) { return Win1251::writeLines(path, format(entries)); }

// Slot 0 gives 1, slot 8 gives 9, and slot 9 gives 10 % 10 = 0; slotOfDigit is the reverse.
QString digit(int slot) { return QString::number((slot + 1) % 10); }

QString label(int slot, const QString &caption) { return digit(slot) + QLatin1Char(' ') + caption; }

int slotOfDigit(int d)
{
    if (d == 0)
        return 9;
    if (d >= 1 && d <= 9)
        return d - 1;
    return -1;
}

bool folderExists(DbSession &db, int group, const QString &tfid)
{
    // A malformed ID answers false without a query.
    if (!isRecordID(tfid))
        return false;
    return db.QueryInt(SqlText::sql(u"select count(*) from task_folders where objgr=%1 and tfid=%2 and tfdeleted=0",
                                    {group, tfid})) > 0;
}

} // namespace QuickFolders
