/*
 * Turns the outcome of a transfer run into one line of text: the error's fixed name, then
 * whichever of table, line and detail the result carries.
 */
#include "DbTransfer.h"
#include "DbTransferStaging.h"

#include "ClientConnect.h"
#include "DbThread.h"
#include "NewDatabase.h"
#include "SqlText.h"
#include "StartTimes.h"
#include "TableCheck.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DbTransfer {

using namespace detail;

QString Result::describe() const
{
    // Indexed by the value of Error, so the texts must keep the enumerators' order; one added
    // there without its text here shifts the later names or reads past the end.
    static const char *const names[] = {"none",          "no file",      "not an archive", "refused",
                                        "missing member", "bad statement", "truncated member", "server error",
                                        "text too long for its column", "row count differs", "write failed", "same database", "stopped",
                                        "disk full"};
    QString s = QString::fromLatin1(names[static_cast<int>(error)]);
    if (!table.isEmpty())
        s += QStringLiteral(" in ") + table;
    // 0 is the default and means that no line is known.
    if (line > 0)
        s += QStringLiteral(" line ") + QString::number(line);
    if (!detail.isEmpty())
        s += QStringLiteral(": ") + detail;
    return s;
}

} // namespace DbTransfer
