#pragma once

#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

// What a connection string of the form "KEY=value;KEY=value;" tells the
// PostgreSQL driver. Keys are matched without regard to case.
struct ConnectionParams {
    QString database;
    QString server;
    int port = 5432;
    QString user;
    QString password;
    QString sslmode;
};

ConnectionParams parseConnectionString(const QString &text);

// The driver's connect options: time-out, SSL mode, and the session settings
// the meaning of a value depends on, pinned for the session's whole life.
QString connectOptions(const QString &sslmode);

struct pg_result;

// The rows a statement answered, as the server sent them (values as text).
class PgResult {
public:
    explicit PgResult(pg_result *result = nullptr) : r_(result) {}
    ~PgResult();
    PgResult(PgResult &&other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    PgResult(const PgResult &) = delete;
    PgResult &operator=(const PgResult &) = delete;

    int rows() const;
    int columns() const;
    QString name(int column) const;
    unsigned type(int column) const;
    bool isNull(int row, int column) const;
    const char *value(int row, int column) const;
    int length(int row, int column) const;
    // The rows an insert, update or delete touched.
    int affected() const;

private:
    pg_result *r_;
};

// The program's one database connection. Datasets and commands take their
// QSqlDatabase from it at execution time, so it can be reopened elsewhere.
class Connection {
public:
    explicit Connection(const QString &name);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    const QString &name() const { return name_; }
    void setConnectionString(const QString &text) { connectionString_ = text; }
    const QString &connectionString() const { return connectionString_; }

    // Opens with the current connection string; throws DbError on failure.
    void open();
    void close();
    // The driver's connection. One the server dropped is opened again here,
    // outside a transaction, so the next command works once the server is back.
    QSqlDatabase db();

    // Runs one statement with its parameters bound (texts, null for NULL; a
    // type 0 lets the server decide), in one round trip. Throws DbError; a
    // connection the server dropped is closed, to be opened again on next use.
    PgResult exec(const QByteArray &sql, int count, const unsigned *types, const char *const *values,
                  const int *lengths);

    // Nesting depth of Transaction guards; only the outermost one talks to the server.
    int transactionDepth = 0;
    // The locks the open transaction holds (they end with it), so a command
    // asks the server for each at most once.
    QSet<QString> heldLocks;

private:
    QString name_;
    QString connectionString_;
    bool wanted_ = false; // opened by the program and not closed since
};
