// Writes the administrator record a new installation starts with: every section, tab and column shown.
#include "AdminRecord.h"
#include "SettingsRules.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkadm <vantrel.adm>\n");
        return 2;
    }
    TAdminSettings a;
    AdminRecord::setStartValues(a);
    a.SectionSwitches.fill(true);
    for (int g = 0; g < kAdminGroups; ++g) {
        a.CardTabFlags[g].fill(true);
        a.FolderTabFlags[g].fill(true);
        for (int c = 0; c < kListColumns; ++c)
            a.ColumnWidths[g][c] = SettingsRules::startColumnWidth(c);
    }
    QString error;
    if (!AdminRecord::save(QString::fromLocal8Bit(argv[1]), a, &error)) {
        std::fprintf(stderr, "mkadm: %s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
