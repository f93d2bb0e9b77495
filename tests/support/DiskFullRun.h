#pragma once
// The full-disk tests' helper process (this test program) over a program folder whose data/ is a small tmpfs
// disk; the test reads what the helper said once it checked the tables at its end.
#include "KillHelper.h"
#include "SmallDisk.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

struct DiskFullRun {
    QTemporaryDir dir;
    std::optional<SmallDisk> disk;
    KillHelper h;

    // Mounts a disk of size ("160m") over data/; false where the test may not mount one (it needs root).
    bool mount(const char *size)
    {
        if (!dir.isValid() || !QDir().mkpath(dir.filePath(QStringLiteral("data")))) {
            ADD_FAILURE() << "no program folder";
            return false;
        }
        disk.emplace(dir.filePath(QStringLiteral("data")), size);
        return disk->mounted();
    }
    // Runs the helper test filter with the variable set; a write that waited for space would not end within ms.
    ::testing::AssertionResult run(const char *filter, const char *variable, int ms)
    {
        h.startHelper(dir.path(), filter, {{variable, QStringLiteral("1")}});
        if (!h.waitFor("check damaged", ms))
            return ::testing::AssertionFailure() << h.out.toStdString() << h.p.readAllStandardError().toStdString();
        if (!h.p.waitForFinished(30000))
            return ::testing::AssertionFailure() << "the helper did not end";
        return ::testing::AssertionSuccess();
    }
};
