/*
 * Turns the open result of the picker's statement into display rows. fill() walks the query once,
 * builds caption, cells and image numbers for each row it keeps, and drops the rows below a closed
 * branch on the way. This works only on rows sorted by folder and path, with the head of a branch
 * before its members. The query is closed at the end.
 */
#include "PickerRows.h"

#include "Tmysqlqueryunit.h"

namespace PickerRows {

namespace {
QString text(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsString(); }
int number(TMySQLQuery &q, const char *name) { return q.FieldByName(QLatin1String(name)).AsInteger(); }

// Takes yyyy-mm-dd by position; text that gives no valid date, such as 2024-02-30, falls back to
// day zero.
QDate storedDate(const QString &d)
{
    if (d == QLatin1String("0000-00-00"))
        return QDate(1899, 12, 30);
    const QDate out(d.left(4).toInt(), d.mid(5, 2).toInt(), d.mid(8, 2).toInt());
    return out.isValid() ? out : QDate(1899, 12, 30);
}
} // namespace

// Each level takes six characters, five for the number and one for the dot; a shorter rest at the
// end is left out.
QString outlineNumber(const QString &path)
{
    QString out;
    for (qsizetype i = 0; i + 6 <= path.size(); i += 6) {
        const QString seg = path.mid(i, 5);
        bool ok = false;
        const int n = seg.toInt(&ok);
        out += (ok && n >= 0 ? QString::number(n) : seg) + u'.';
    }
    return out;
}

QString dateCell(const QString &date, bool dateNull, const QString &time, bool timeNull,
                 const std::function<QString(const QDate &)> &dateText)
{
    QString cell = QStringLiteral("-");
    if (!dateNull) {
        const QDate d = storedDate(date);
        cell = dateText ? dateText(d) : d.toString(Qt::ISODate);
    }
    // The time does not depend on the date: without one the cell reads "-, 09:30". left(5) cuts
    // the seconds off 09:30:00.
    if (!timeNull)
        cell += QStringLiteral(", ") + time.left(5);
    return cell;
}

std::vector<TRow> fill(TMySQLQuery &q, const TInputs &in)
{
    std::vector<TRow> rows;
    QString lastPath, lastFolder;
    bool skipping = false;
    for (; !q.Eof; q.Next()) {
        const QString path = text(q, "tskpath");
        const QString tfid = text(q, "tfid");
        // Both values move only on kept rows, so while skipping they still name the closed branch:
        // after a closed 00001. the row 00001.00002. is dropped, and 00002. ends the skipping.
        if (skipping && (!path.startsWith(lastPath) || tfid != lastFolder))
            skipping = false;
        if (skipping)
            continue;
        TRow r;
        r.id = text(q, "tskid");
        const int level = number(q, "tsklevel");
        const QString caption = outlineNumber(path) + u' ' + text(q, "tskname");
        // Level 1 is flush left in both styles; level 3 gives indent 2, or eight blanks with
        // alignCount 4.
        if (in.alignMethod == 1) {
            r.cells[pcName] = caption;
            r.indent = std::max(0, level - 1);
        } else {
            r.cells[pcName] = QString(std::max(0, level - 1) * std::max(0, in.alignCount), u' ') + caption;
        }
        r.typeImage = number(q, "tticonc");
        r.cells[pcExpand] = QStringLiteral(" ");
        // Drops the first two levels of the folder path: 00001.00002.00003. shows as "3.".
        r.cells[pcFolder] = outlineNumber(text(q, "tsktfpath").mid(12)) + u' ' + text(q, "tfname");
        r.folderImage = number(q, "tfticonc");
        r.cells[pcStatus] = text(q, "tstypename");
        r.statusImage = number(q, "tsiconc");
        const auto &pdb = q.FieldByName(QStringLiteral("tskpdateb"));
        const bool pdbNull = pdb.IsNull();
        const QString pdbText = pdb.AsString();
        const auto &ptb = q.FieldByName(QStringLiteral("tskptimeb"));
        r.cells[pcBegin] = dateCell(pdbText, pdbNull, ptb.AsString(), ptb.IsNull(), in.dateText);
        const auto &pde = q.FieldByName(QStringLiteral("tskpdatee"));
        const bool pdeNull = pde.IsNull();
        const QString pdeText = pde.AsString();
        const auto &pte = q.FieldByName(QStringLiteral("tskptimee"));
        r.cells[pcEnd] = dateCell(pdeText, pdeNull, pte.AsString(), pte.IsNull(), in.dateText);
        r.cells[pcTFID] = tfid;
        r.cells[pcTskTFPath] = text(q, "tsktfpath");
        r.cells[pcHasChildren] = text(q, "tskhaschildren");
        r.cells[pcExpanded] = text(q, "tskexpanded");
        r.cells[pcTskPath] = path;
        r.cells[pcTypeID] = text(q, "tsktypeid");
        lastPath = path;
        lastFolder = tfid;
        if (number(q, "tskhaschildren") == 1) {
            const bool open = number(q, "tskexpanded") == 1;
            r.expandImage = open ? kOpenImage : kClosedImage;
            skipping = !open;
        }
        rows.push_back(std::move(r));
    }
    q.Close();
    return rows;
}

} // namespace PickerRows
