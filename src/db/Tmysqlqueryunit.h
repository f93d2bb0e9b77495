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

struct TMySQLResult {
    struct Cell {
        QByteArray value;
        bool null = true;
    };
    std::vector<std::vector<Cell>> rows;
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
    int FieldCount = 0;
    QStringList FieldNames;
    TMySQLField Field;
    bool HasResult = false;
    int RecordCount = 0;
    int Row = -1; // index of the current row in Result
    bool Eof = true;
    QString Text;
    QStringList SQL;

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
