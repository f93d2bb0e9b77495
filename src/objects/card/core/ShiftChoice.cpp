/*
 * Builds what a date shift needs to find one object: the folder id and tables are filled in at
 * once, while the place and the right on it are read when the shift calls the stored function.
 */
#include "ShiftChoice.h"

namespace CardRow {

DateShift::Chosen shiftChoice(DbSession &db, const TUserScope &scope, int objgr, const QString &tfid,
                              const QString &tskid, int right, TWrite *at)
{
    if (at)
        *at = TWrite::Failed;
    DateShift::Chosen chosen;
    chosen.tfid = tfid;
    chosen.tables = placeTables();
    // db and at must outlive the returned object; scope and ids are copied in.
    chosen.place = [&db, scope, objgr, tskid, right, at](QString &nowTfid, QString &nowPath) {
        TPlace p;
        const TWrite found = placeLocked(db, scope, objgr, tskid, right, p);
        if (at)
            *at = found;
        nowTfid = p.tfid;
        nowPath = p.path;
        return found == TWrite::Written ? DateShift::Chosen::Is::Here
               : found == TWrite::Gone  ? DateShift::Chosen::Is::Gone
               : found == TWrite::NoRight ? DateShift::Chosen::Is::NoRight
                                          : DateShift::Chosen::Is::Failed;
    };
    return chosen;
}

} // namespace CardRow
