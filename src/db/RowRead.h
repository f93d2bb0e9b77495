#pragma once
// Rows read where the client library keeps them, on the thread of the connection: each row is handed to a
// callback over its cells and their lengths, with no copy between. No trace entry, no lost-connection handling:
// a failure answers false (or an empty result) with the server's text.
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>

struct st_mysql;
typedef struct st_mysql MYSQL;
struct st_mysql_res;
typedef struct st_mysql_res MYSQL_RES;

namespace RowRead {

// One row of a result: its cells stay while the result does, its lengths only while the callback runs.
struct Row {
    const char *const *cells = nullptr;
    const unsigned long *lengths = nullptr;
    unsigned columns = 0;
    bool null(unsigned i) const { return cells[i] == nullptr; }
    QByteArrayView bytes(unsigned i) const { return {cells[i], qsizetype(cells[i] ? lengths[i] : 0)}; }
    // A NULL cell as a null string.
    QString text(unsigned i) const
    {
        return cells[i] ? QString::fromUtf8(cells[i], qsizetype(lengths[i])) : QString();
    }
};
// Answers false to stop the read.
using RowFn = std::function<bool(const Row &)>;

// A stored result, kept until it goes.
class Result {
public:
    Result() = default;
    ~Result();
    Result(Result &&other) noexcept;
    Result &operator=(Result &&other) noexcept;
    explicit operator bool() const { return m_res != nullptr; }
    unsigned columns() const;
    size_t rows() const;
    QStringList names() const;
    // Hands every row in turn to row, from the first; false when row stopped the read.
    bool each(const RowFn &row) const;

private:
    friend Result select(MYSQL *h, const QByteArrayView &sql, QString *error);
    MYSQL_RES *m_res = nullptr;
};

// Runs a select on the calling thread, the thread of h; an empty result when it failed or gave no rows' set.
Result select(MYSQL *h, const QByteArrayView &sql, QString *error = nullptr);
// select, then every row to row; false when the statement failed.
bool each(MYSQL *h, const QByteArrayView &sql, const RowFn &row, QString *error = nullptr);
// One column (the first by default) of every row, a NULL cell as a null string; false when the statement failed
// or has no such column.
bool column(MYSQL *h, const QByteArrayView &sql, QStringList &out, QString *error = nullptr, int column = 0);
// Runs a statement, its result dropped: the rows it changed, -1 when it failed. A write that left a text cut
// (see cutNote) has failed as well.
long long exec(MYSQL *h, const QByteArrayView &sql, QString *error = nullptr);

// The server cuts excess trailing blanks of a text with a note, even in strict mode, and stores the rest. After
// a write on h: "Data too long for column '<name>' at row <n>" when the last statement left such a note, else
// empty. Asks the server only when the statement left a warning.
QString cutNote(MYSQL *h);

// Whether values of a column of that client field type are written as quoted text (texts, dates, blobs) rather
// than as numbers.
bool isQuotedType(int fieldType);

} // namespace RowRead
