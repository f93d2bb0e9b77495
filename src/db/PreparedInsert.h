#pragma once
// Multi-row inserts as prepared statements, one a row count, each prepared on its first use: a text cell is
// bound as the bytes it names and a whole number as its value, so that the server parses no value text. Used
// on the thread of the connection only.
#include <QByteArray>
#include <QString>
#include <map>
#include <vector>

class PrivateConnection;
struct st_mysql_stmt;
typedef struct st_mysql_stmt MYSQL_STMT;

class PreparedInsert {
public:
    struct Cell {
        qsizetype offset, length; // a text cell's bytes in the batch
        bool null;
        bool whole = false;
        qint64 value = 0;
    };

    // The statement's head up to VALUES, and the columns of a row.
    QByteArray head;
    int columns = 0;

    bool empty() const { return m_byRows.empty(); }
    void closeAll();
    // Inserts rows rows of columns cells each, in order, the text cells' bytes in bytes; false with the server's
    // text in error.
    bool run(PrivateConnection &c, int rows, const std::vector<Cell> &cells, const char *bytes, QString &error);

private:
    MYSQL_STMT *statement(PrivateConnection &c, int rows, QString &error);
    std::map<int, MYSQL_STMT *> m_byRows;
};
