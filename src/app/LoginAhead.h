#pragma once
// The password check of the automatic login, begun as soon as the database is open so that it runs while the
// rest of the start-up goes on; the login takes its answer (LoginCore::checkAhead).
#include <QString>

class TFormMain;

void checkLoginAhead(TFormMain &w);
// The password of a remembered login as the automatic login reads it from the settings' signature; empty
// when none is kept.
QString rememberedPassword(const QString &login, const QString &signature);
