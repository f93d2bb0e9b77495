#pragma once
// A forward-only query over an open connection: fill SQL, Open, read fields by name, Next, Close.
// The whole result is copied at Open, so walking the rows sends nothing to the server.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

struct st_mysql;
typedef struct st_mysql MYSQL;

struct st_mysql_res;

struct TMySQLResult {
    struct Cell {
        QByteArray value;
        bool null = true;
    };
    std::vector<std::vector<Cell>> rows;

    // Every row of a stored result, appended as cells; on the database thread.
    void appendRows(st_mysql_res *stored);
};

// A result kept in one block: the bytes of every cell back to back, each ended by a zero, and no allocation
// per cell. For a large result that is kept, such as the object list's.
class TMySQLPackedResult {
public:
    explicit TMySQLPackedResult(int columns = 0) : m_columns(columns) {}
    int rowCount() const { return int(m_rowStarts.size()); }
    int columnCount() const { return m_columns; }
    bool isNull(int row, int column) const;
    // The bytes of a cell, empty for NULL; they stay as long as the result, and no copy is made.
    QByteArray value(int row, int column) const;

    void reserve(int rows, qsizetype bytes);
    // A row of columnCount() cells: a null pointer is NULL. The bytes may move: values are read once the rows
    // are in.
    void appendRow(const char *const *cells, const unsigned long *lengths);

private:
    static constexpr quint32 kNull = 0x80000000u;
    int m_columns;
    void grow(size_t bytes);
    std::unique_ptr<char[]> m_bytes; // the first m_used of m_capacity hold the rows
    size_t m_used = 0, m_capacity = 0;
    std::vector<qsizetype> m_rowStarts; // of each row in m_bytes
    std::vector<quint32> m_ends;        // each cell's end from its row's start, past its zero; kNull marks NULL
};

class TMySQLQuery {
public:
    class TMySQLField {
    public:
        explicit TMySQLField(TMySQLQuery *q) : Query(q) {}
        TMySQLQuery *Query;
        int Index = -1;

        QString AsString() const;
        int AsInteger() const;
        long long AsInt64() const;
        double AsFloat() const;
        bool IsNull() const;
        // The raw bytes of the value (utf8mb4); empty for NULL or no row.
        QByteArray AsBytes() const;

    private:
        const TMySQLResult::Cell *cell() const;
    };

    MYSQL *Connection;
    std::unique_ptr<TMySQLResult> Result;
    // Set before Open: the rows are kept in Packed instead of Result, in one block with no allocation per cell;
    // Next and the fields read them as they read Result.
    bool PackRows = false;
    std::unique_ptr<TMySQLPackedResult> Packed;
    int FieldCount = 0;
    QStringList FieldNames;
    TMySQLField Field;
    bool HasResult = false;
    int RecordCount = 0;
    int Row = -1; // index of the current row in Result
    bool Eof = true;
    QString Text;
    QStringList SQL;
    // The error of the last Open (0 and empty after a success).
    unsigned LastErrno = 0;
    QString LastError;

    explicit TMySQLQuery(MYSQL *connection);
    TMySQLQuery(const TMySQLQuery &) = delete;
    TMySQLQuery &operator=(const TMySQLQuery &) = delete;

    void Open();
    void Next();
    void Close();
    TMySQLField &FieldByName(const QString &name);

    // Convenience: SQL = {sql}, then Open.
    void OpenSQL(const QString &sql);
};
