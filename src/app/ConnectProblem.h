#pragma once
// Why the connection of the settings cannot be opened, in the words of the language file.
#include "ConnectCause.h"

#include <QString>

class TFormMain;

// One sentence naming the server, the database or the account as the cause concerns them.
QString connectProblemText(TFormMain &w, const ConnectCause::Result &r);
// Whether the settings file names a network server (a HostName line with a host): a first start then connects
// to it instead of looking for a database of its own.
bool settingsNameServer(const TFormMain &w);
