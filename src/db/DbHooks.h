#pragma once
// What the database classes report upwards: trace entries and a lost main connection.
#include <QString>
#include <functional>

namespace DbHooks {

void setTrace(std::function<void(const QString &)> fn);
void trace(const QString &text);
// The standard entry of a failed statement.
void traceQueryError(const QString &sql, const QString &error);

// Called when a connection needed for work is gone; the program's handler does not return.
void setLostConnection(std::function<void()> fn);
void lostConnection();

} // namespace DbHooks
