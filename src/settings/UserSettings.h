#pragma once
// The settings of one workplace, as the user settings file holds them.
#include <QString>

struct TUserSettings {
    int ProgramFirstStart = 1;
    QString DefaultUserName;
    QString DefaultUserSignature;
    QString HostName = QStringLiteral("127.0.0.1");
    QString DBName = QStringLiteral("vantrel");
    QString DBUser = QStringLiteral("root");
    QString DBPwd = QStringLiteral("kiwa");
    QString DBLocale = QStringLiteral("1251");
    QString DBCharset = QStringLiteral("utf8mb4");
    int SystemLangID = 0;
    int MinimizeOnStart = 1;
    int CreateMyCNFFileNeed = 0;
    int UseStdIconsMain = 1;
    int UseStdIconsQBuilder = 1;
    int UseStdIconsUser = 1;
    // The account the first-start search tries on each host (read from the file when present, never written).
    QString FirstStartDefaultUser = QStringLiteral("root");
    QString FirstStartDefaultPassword = QStringLiteral("kiwa");
};
