#pragma once
// The password check of the automatic login, begun as soon as the database is open so that it runs while the
// rest of the start-up goes on; the login takes its answer (LoginCore::checkAhead).
class TFormMain;

void checkLoginAhead(TFormMain &w);
