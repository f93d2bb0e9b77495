// libsecret first: its glib headers use names that Qt's keyword macros would replace.
#include <libsecret/secret.h>

#include "SecretStore.h"

#include <QByteArray>

#include <dlfcn.h>

namespace SecretStore {

namespace {

const Backend *g_backend = nullptr;

// The library is loaded at the first call that reaches the service, not with the program: it brings a dozen
// libraries of its own that a start without a session bus never uses.
struct Api {
    decltype(&secret_password_store_sync) store = nullptr;
    decltype(&secret_password_lookup_sync) lookup = nullptr;
    decltype(&secret_password_clear_sync) clear = nullptr;
    decltype(&secret_password_free) freePassword = nullptr;
    decltype(&g_error_free) freeError = nullptr;
};

// Null when the library or one of its functions is missing: then nothing is kept, as without a service.
const Api *api()
{
    static const Api loaded = [] {
        Api a;
        // Never closed: the library's own threads and types stay registered to the process's end.
        void *lib = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return a;
        a.store = reinterpret_cast<decltype(a.store)>(dlsym(lib, "secret_password_store_sync"));
        a.lookup = reinterpret_cast<decltype(a.lookup)>(dlsym(lib, "secret_password_lookup_sync"));
        a.clear = reinterpret_cast<decltype(a.clear)>(dlsym(lib, "secret_password_clear_sync"));
        a.freePassword = reinterpret_cast<decltype(a.freePassword)>(dlsym(lib, "secret_password_free"));
        a.freeError = reinterpret_cast<decltype(a.freeError)>(dlsym(lib, "g_error_free"));
        if (!a.store || !a.lookup || !a.clear || !a.freePassword || !a.freeError)
            a = Api();
        return a;
    }();
    return loaded.store ? &loaded : nullptr;
}

// The library's functions when a session bus is there to reach the service.
const Api *service() { return available() ? api() : nullptr; }

const SecretSchema *schema()
{
    static const SecretSchema s = [] {
        SecretSchema v{};
        v.name = "org.vantrel.Password";
        v.flags = SECRET_SCHEMA_NONE;
        v.attributes[0] = {"vantrel-key", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return v;
    }();
    return &s;
}

} // namespace

void setBackend(const Backend *backend) { g_backend = backend; }

bool libraryPresent() { return api() != nullptr; }

bool available()
{
    if (g_backend)
        return true;
    return !qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty();
}

bool store(const QString &key, const QString &label, const QString &password)
{
    if (g_backend)
        return g_backend->store(key, password);
    const Api *secret = service();
    if (!secret)
        return false;
    GError *error = nullptr;
    const QByteArray k = key.toUtf8(), l = label.toUtf8(), p = password.toUtf8();
    const gboolean ok = secret->store(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), p.constData(), nullptr,
                                      &error, "vantrel-key", k.constData(), nullptr);
    if (error)
        secret->freeError(error);
    return ok;
}

std::optional<QString> lookup(const QString &key)
{
    if (g_backend)
        return g_backend->lookup(key);
    const Api *secret = service();
    if (!secret)
        return std::nullopt;
    GError *error = nullptr;
    const QByteArray k = key.toUtf8();
    gchar *found = secret->lookup(schema(), nullptr, &error, "vantrel-key", k.constData(), nullptr);
    if (error)
        secret->freeError(error);
    if (!found)
        return std::nullopt;
    const QString out = QString::fromUtf8(found);
    secret->freePassword(found);
    return out;
}

void clear(const QString &key)
{
    if (g_backend) {
        g_backend->clear(key);
        return;
    }
    const Api *secret = service();
    if (!secret)
        return;
    GError *error = nullptr;
    const QByteArray k = key.toUtf8();
    secret->clear(schema(), nullptr, &error, "vantrel-key", k.constData(), nullptr);
    if (error)
        secret->freeError(error);
}

} // namespace SecretStore
