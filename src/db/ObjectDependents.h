#pragma once
// The rows that hang on an object (attributes, user rights, user links, links both ways, alarms) and the
// statements that flag them removed with the object. One table for every delete.
#include <QString>
#include <QStringList>

namespace ObjectDependents {

// The tables the statements write.
QStringList tables();
// One statement per dependent kind, each flagging the live rows of group objgr whose object is in objectSet
// (an SQL set: "(...)" of quoted ids or a sub-select). With folder not empty, rows whose key carries the
// folder are limited to it. stamp: the removal stamp.
QStringList flagStatements(int objgr, const QString &objectSet, const QString &folder, const QString &stamp);

} // namespace ObjectDependents
