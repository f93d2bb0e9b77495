// libsecret first: its glib headers use names that Qt's keyword macros would replace.
#include <libsecret/secret.h>

#include "SecretStore.h"

#include <QByteArray>

namespace SecretStore {

namespace {

// Borrowed, not owned: whoever sets a backend keeps it alive until it is replaced. While it is
// null, libsecret does the work.
const Backend *g_backend = nullptr;

const SecretSchema *schema()
{
    static const SecretSchema s = [] {
        // Zeroing the struct also ends the attribute list, since libsecret stops at the first
        // attribute without a name.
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

bool available()
{
    if (g_backend)
        return true;
    // An unset and an empty variable both count as no session bus, so libsecret is not called
    // then.
    return !qgetenv("DBUS_SESSION_BUS_ADDRESS").isEmpty();
}

bool store(const QString &key, const QString &label, const QString &password)
{
    // A backend gets no label; that text is only for the libsecret entry.
    if (g_backend)
        return g_backend->store(key, password);
    if (!available())
        return false;
    GError *error = nullptr;
    // Named arrays keep the UTF-8 bytes alive for the whole call below.
    const QByteArray k = key.toUtf8(), l = label.toUtf8(), p = password.toUtf8();
    const gboolean ok = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, l.constData(), p.constData(),
                                                   nullptr, &error, "vantrel-key", k.constData(), nullptr);
    if (error)
        g_error_free(error);
    return ok;
}

std::optional<QString> lookup(const QString &key)
{
    if (g_backend)
        return g_backend->lookup(key);
    if (!available())
        return std::nullopt;
    GError *error = nullptr;
    const QByteArray k = key.toUtf8();
    gchar *found = secret_password_lookup_sync(schema(), nullptr, &error, "vantrel-key", k.constData(), nullptr);
    // A failed lookup and a missing entry look the same to the caller: both end as nullopt.
    if (error)
        g_error_free(error);
    if (!found)
        return std::nullopt;
    const QString out = QString::fromUtf8(found);
    // The text must be copied out before this call releases libsecret's buffer.
    secret_password_free(found);
    return out;
}

void clear(const QString &key)
{
    if (g_backend) {
        g_backend->clear(key);
        return;
    }
    if (!available())
        return;
    GError *error = nullptr;
    const QByteArray k = key.toUtf8();
    secret_password_clear_sync(schema(), nullptr, &error, "vantrel-key", k.constData(), nullptr);
    if (error)
        g_error_free(error);
}

} // namespace SecretStore
