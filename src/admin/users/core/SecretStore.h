#pragma once
// Passwords kept in the desktop's secret service (libsecret), each under a key of the program's own.
// Where no secret service runs, nothing is kept and every call says so.
#include <QString>
#include <optional>

namespace SecretStore {

// Whether a session bus is there to reach a secret service (no bus is started for it).
bool available();
// Keeps the password under key; false when it could not be kept.
bool store(const QString &key, const QString &label, const QString &password);
// The password kept under key; empty when there is none or no service.
std::optional<QString> lookup(const QString &key);
void clear(const QString &key);
// Whether the service's library and every function used of it load (they are loaded at the first call).
bool libraryPresent();

// Tests replace the service by a map of their own; null restores it.
struct Backend {
    bool (*store)(const QString &key, const QString &password) = nullptr;
    std::optional<QString> (*lookup)(const QString &key) = nullptr;
    void (*clear)(const QString &key) = nullptr;
};
void setBackend(const Backend *backend);

} // namespace SecretStore
