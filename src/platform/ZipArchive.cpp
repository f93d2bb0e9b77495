/*
 * Wraps one libzip handle, which is null whenever no archive is open. Additions only register
 * sources with the handle; the bytes reach the disk in close(), while discard(), a reopening or
 * the destructor drops them. Reading looks a member up by name, then works by its index. Most
 * failures leave a text in m_error, which is mutable so that the const read can set it too.
 */
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace {
// The text belongs to the handle, so it has to be copied out before the handle is discarded.
QString zipError(zip_t *z)
{
    return z ? QString::fromUtf8(zip_strerror(z)) : QStringLiteral("no archive");
}
} // namespace

ZipArchive::~ZipArchive()
{
    discard();
}

// An archive still open is discarded first, so its unsaved additions are lost unless close() came
// before.
bool ZipArchive::open(const QString &path, Mode mode)
{
    discard();
    int flags = 0;
    switch (mode) {
    case ReadOnly: flags = ZIP_RDONLY; break;
    // ZIP_TRUNCATE makes libzip ignore what an existing file holds; Update leaves it out and so
    // keeps the old members.
    case Create: flags = ZIP_CREATE | ZIP_TRUNCATE; break;
    case Update: flags = ZIP_CREATE; break;
    }
    int err = 0;
    m_zip = zip_open(QFile::encodeName(path).constData(), flags, &err);
    if (!m_zip) {
        // A failed zip_open leaves no handle to ask, only a code, so a temporary error object
        // turns the code into text.
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        m_error = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return false;
    }
    m_error.clear();
    return true;
}

bool ZipArchive::close()
{
    if (!m_zip)
        return false;
    // A failed zip_close leaves the handle allocated, so it is discarded here after its message is
    // taken. Either way the object ends up closed.
    if (zip_close(m_zip) != 0) {
        m_error = zipError(m_zip);
        zip_discard(m_zip);
        m_zip = nullptr;
        return false;
    }
    m_zip = nullptr;
    return true;
}

void ZipArchive::discard()
{
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
}

QStringList ZipArchive::members() const
{
    QStringList out;
    if (!m_zip)
        return out;
    const zip_int64_t n = zip_get_num_entries(m_zip, 0);
    // libzip gives a null name for an entry it cannot name, such as a deleted one; those are left
    // out.
    for (zip_int64_t i = 0; i < n; ++i)
        if (const char *name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS))
            out << QString::fromUtf8(name);
    return out;
}

bool ZipArchive::contains(const QString &member) const
{
    return m_zip && zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_ENC_GUESS) >= 0;
}

qint64 ZipArchive::size(const QString &member) const
{
    if (!m_zip)
        return -1;
    const zip_int64_t idx = zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    zip_stat_t st;
    zip_stat_init(&st);
    // libzip marks in st.valid which fields it filled in, so st.size means something only with
    // ZIP_STAT_SIZE set.
    if (idx < 0 || zip_stat_index(m_zip, static_cast<zip_uint64_t>(idx), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

// The limit is tested twice: on the size the archive states, before anything is allocated, and on
// the bytes really unpacked, since the stated size may be absent or wrong. On failure out stays
// empty.
bool ZipArchive::read(const QString &member, QByteArray &out, qint64 maxBytes) const
{
    out.clear();
    if (!m_zip) {
        m_error = QStringLiteral("archive not open");
        return false;
    }
    const zip_int64_t idx = zip_name_locate(m_zip, member.toUtf8().constData(), ZIP_FL_ENC_GUESS);
    if (idx < 0) {
        m_error = QStringLiteral("no member ") + member;
        return false;
    }
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(m_zip, static_cast<zip_uint64_t>(idx), 0, &st) != 0) {
        m_error = zipError(m_zip);
        return false;
    }
    if ((st.valid & ZIP_STAT_SIZE) && st.size > static_cast<zip_uint64_t>(maxBytes)) {
        m_error = QStringLiteral("member too large: ") + member;
        return false;
    }
    zip_file_t *f = zip_fopen_index(m_zip, static_cast<zip_uint64_t>(idx), 0);
    if (!f) {
        m_error = zipError(m_zip);
        return false;
    }
    QByteArray data;
    if (st.valid & ZIP_STAT_SIZE)
        data.reserve(static_cast<qsizetype>(st.size));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(f, buf, sizeof buf);
        if (got < 0) {
            m_error = QString::fromUtf8(zip_error_strerror(zip_file_get_error(f)));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        // Tested before appending, so data never outgrows the limit: with maxBytes 100000 the
        // first 65536 bytes fit, and a second full block would make 131072 and ends the read.
        if (data.size() + got > maxBytes) {
            m_error = QStringLiteral("member too large: ") + member;
            ok = false;
            break;
        }
        data.append(buf, static_cast<qsizetype>(got));
    }
    zip_fclose(f);
    if (!ok)
        return false;
    out = data;
    return true;
}

bool ZipArchive::add(const QString &member, const QByteArray &data)
{
    if (!m_zip) {
        m_error = QStringLiteral("archive not open");
        return false;
    }
    if (!isSafeMemberName(member)) {
        m_error = QStringLiteral("unsafe member name: ") + member;
        return false;
    }
    // libzip reads the buffer when the archive is closed, so it gets its own copy to free.
    void *copy = std::malloc(static_cast<size_t>(qMax<qsizetype>(data.size(), 1)));
    // At least one byte is requested, because malloc(0) may answer null and an empty member would
    // then look like a lack of memory.
    if (!copy) {
        m_error = QStringLiteral("out of memory");
        return false;
    }
    if (!data.isEmpty())
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
    // The last argument, 1, hands the copy to the source, which frees it. Only when no source was
    // made does it have to be freed here.
    zip_source_t *src = zip_source_buffer(m_zip, copy, static_cast<zip_uint64_t>(data.size()), 1);
    if (!src) {
        std::free(copy);
        m_error = zipError(m_zip);
        return false;
    }
    // On success the archive owns the source; on failure it is still ours, and freeing it also
    // frees the copy.
    if (zip_file_add(m_zip, member.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(src);
        m_error = zipError(m_zip);
        return false;
    }
    return true;
}

bool ZipArchive::addFile(const QString &member, const QString &path, int level)
{
    if (!m_zip) {
        m_error = QStringLiteral("archive not open");
        return false;
    }
    if (!isSafeMemberName(member)) {
        m_error = QStringLiteral("unsafe member name: ") + member;
        return false;
    }
    // Offset 0 and length -1 take the whole file.
    zip_source_t *src = zip_source_file(m_zip, QFile::encodeName(path).constData(), 0, -1);
    if (!src) {
        m_error = zipError(m_zip);
        return false;
    }
    const zip_int64_t index = zip_file_add(m_zip, member.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(src);
        m_error = zipError(m_zip);
        return false;
    }
    // The level can be set only once the member has an index, hence after the adding.
    if (level > 0 &&
        zip_set_file_compression(m_zip, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, static_cast<zip_uint32_t>(level)) != 0) {
        m_error = zipError(m_zip);
        return false;
    }
    return true;
}

bool ZipArchive::isSafeMemberName(const QString &member)
{
    if (member.isEmpty() || member.startsWith(u'/'))
        return false;
    for (QChar c : member)
        if (c == u'\\' || c.unicode() < 0x20 || c == u':')
            return false;
    // Splitting keeps empty parts, so "a//b" and a folder entry such as "a/" are refused along
    // with "a/../b".
    const QStringList parts = member.split(u'/');
    for (const QString &p : parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String(".."))
            return false;
    return true;
}

QString ZipArchive::pathInside(const QString &folder, const QString &member)
{
    if (!isSafeMemberName(member))
        return QString();
    const QString base = QDir::cleanPath(QDir(folder).absolutePath());
    const QString full = QDir::cleanPath(base + u'/' + member);
    // The slash is part of the comparison: without it, base "/x/out" would also accept
    // "/x/outside/f".
    if (!full.startsWith(base + u'/'))
        return QString();
    return full;
}
