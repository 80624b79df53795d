#pragma once

#include <QMap>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>

// What a connection string of the form "KEY=value;KEY=value;" tells the
// PostgreSQL driver. Keys are matched without regard to case.
class QThread;
class QProcessEnvironment;

struct ConnectionParams {
    QString service; // a connection pg_service.conf describes; what the other keys give overrides it
    QString database;
    QString server;
    int port = -1;   // libpq's own (5432, PGPORT, the service's)
    QString user;
    QString password;
    QString sslmode;
};

// Braced values ("DATABASE={plant;test}", "}}" a brace) are taken whole: a
// name is a value, never a piece of the string.
ConnectionParams parseConnectionString(const QString &text);
// A value as the string holds it: braced when it has ";", a brace, or blanks
// at its ends, as it is otherwise.
QString ConnectionValue(const QString &value);

// The server the built-in connection uses when no address is given.
inline const QString kDefaultServer = QStringLiteral("localhost");
// The program's connection string for a database on a server.
QString ComposeConnectionString(const QString &database, const QString &server);
// The connection string where the workstation's environment names the
// credentials: the service given (else PGSERVICE) from pg_service.conf, else
// the login PGUSER names with its password where libpq keeps it (~/.pgpass,
// PGPASSWORD); TLS as libpq tries it, first (unless the service says
// otherwise). Nothing named: the built-in connection. An empty database or
// server is the default's (prodbase on localhost) or what the service names.
QString ConnectionStringFor(const QString &service, const QString &database, const QString &server,
                            const QProcessEnvironment &env);

// The standby's connection string for long reads: the service `readService`
// describes, or the primary's connection (as ConnectionStringFor makes it)
// with `readServer` for its server; empty when neither is given.
QString ReadConnectionStringFor(const QString &readService, const QString &readServer, const QString &service,
                                const QString &database, const QProcessEnvironment &env);

// The WAL position a standby must have replayed to hold every commit before
// the primary's insert position `insertPosition` ("16/B374D848").
QByteArray ReplayTarget(const QByteArray &insertPosition);

// The driver's connect options: time-out, SSL mode, the service, the name the
// program gives itself, and the session settings the meaning of a value
// depends on, pinned for the session's whole life.
QString connectOptions(const ConnectionParams &params, const QString &applicationName);

struct pg_result;

// The rows a statement answered, as the server sent them (values as text).
class PgResult {
public:
    explicit PgResult(pg_result *result = nullptr) : r_(result) {}
    ~PgResult();
    PgResult(PgResult &&other) noexcept : r_(other.r_) { other.r_ = nullptr; }
    PgResult &operator=(PgResult &&other) noexcept;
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
    friend class PgStream;
    pg_result *r_;
};

class Connection;
class QObject;
class QSocketNotifier;
struct pg_conn;

// A notice on a channel the connection listens to (PostgreSQL's NOTIFY):
// `own` when this very connection sent it.
struct Notice {
    QString channel;
    QString payload;
    bool own = false;
};
using NoticeHandler = std::function<void(const Notice &)>;

// A statement's rows as the server sends them, one at a time (libpq's
// single-row mode): the client reads a row while the server makes the next,
// and holds only that row. The statement's columns are known, and a failure
// to start it thrown, as soon as the stream exists. A stream dropped before
// its end cancels the rest. Its connection runs nothing else meanwhile.
class PgStream {
public:
    PgStream(PgStream &&other) noexcept;
    PgStream(const PgStream &) = delete;
    PgStream &operator=(const PgStream &) = delete;
    PgStream &operator=(PgStream &&) = delete;
    ~PgStream();

    // Moves to the next row; false after the last. Throws DbError when the
    // server fails the statement on the way.
    bool next();
    // The columns, and after next() answered true the current row (row 0).
    const PgResult &current() const { return current_; }
    // Asks the server to stop the statement; safe from another thread while
    // this one waits in next(), which then fails.
    void cancel();

private:
    friend class Connection;
    PgStream(Connection *owner, pg_conn *conn);
    // The next result of the statement; throws for a failure.
    pg_result *fetch();
    void drain();

    Connection *owner_;
    pg_conn *conn_;
    PgResult current_;
    bool started_ = false;
    bool finished_ = false;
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
    // Another connection string is another login: its session starts without a mode.
    void setConnectionString(const QString &text);
    const QString &connectionString() const { return connectionString_; }
    // How the session names itself to the server (the activity view and the
    // change journal show it; by default "<program> on <workstation>") and the
    // role it takes (none: the login's own), now and at every reconnection.
    void setSession(const QString &applicationName, const QString &role);
    const QString &role() const { return role_; }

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
    // Starts one statement whose rows are read as they come (see PgStream).
    PgStream stream(const QByteArray &sql, int count, const unsigned *types, const char *const *values,
                    const int *lengths);
    // A second connection to the same database, for rows read while this one
    // runs other statements (a report's rows streamed during its layout):
    // opened on first use, with this one's settings, and closed with it.
    // With a read server set, the standby's connection once it has replayed
    // what this server had written when asked (at most a few seconds' wait);
    // a standby down or lagging is noted and this server's second connection
    // read instead.
    Connection *reader();
    // The connection string of a standby for long reads (reports, prints,
    // exports, the month check, the month sheets); empty: none.
    void setReadServer(const QString &connectionString);
    const QString &readServer() const { return readServer_; }
    // Told, in Russian, each time a read meant for the standby goes to this server instead.
    void setReadNote(std::function<void(const QString &)> note) { readNote_ = std::move(note); }

    // Listens to `channel` from now on, again each time the connection is
    // opened anew (after the server dropped it too); `handler` gets each
    // notice, as soon as the event loop runs or the current statement ends.
    // Handlers must not run statements: they note what to do and return.
    void listen(const QString &channel, const NoticeHandler &handler);

    // Sees every statement exec() and stream() send, with its values (the load benchmark
    // replays a save's statements through bare libpq); none by default.
    using Observer = std::function<void(const QByteArray &sql, int count, const unsigned *types,
                                        const char *const *values, const int *lengths)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

    // Nesting depth of Transaction guards; only the outermost one talks to the server.
    int transactionDepth = 0;
    // The locks the open transaction holds (they end with it), so a command
    // asks the server for each at most once.
    QSet<QString> heldLocks;

private:
    friend class PgStream;
    // Throws the DbError a failed result (or a lost connection) stands for; a
    // connection the server dropped is closed, to be opened again on next use.
    [[noreturn]] void fail(pg_conn *conn, pg_result *result);
    // Starts listening on the connection just opened: LISTEN for each
    // channel, and a watch on its socket.
    void startListening();
    // Hands the notices that have arrived on `conn` (this connection's handle) to their handlers.
    void deliverNotices(pg_conn *conn);
    // The socket has something: notices, or the end of a dropped connection,
    // which is opened again (now, or once the open transaction has ended).
    void socketActive();
    void reopenWhenIdle();
    // The standby's connection when it is up and has caught up with this server; null otherwise (noted).
    Connection *caughtUpStandby();
    void noteRead(const QString &text);
    // Takes the session's role on the connection just opened, or after a change.
    void applySession(bool named);
    friend class PgStream;
    void streamStarted();
    void streamEnded();

    QString name_;
    QString connectionString_;
    QString applicationName_;
    QString role_;
    bool wanted_ = false; // opened by the program and not closed since
    std::unique_ptr<Connection> reader_;
    QString readServer_;
    std::unique_ptr<Connection> standby_;
    qint64 standbyRetryAt_ = 0; // ms since the epoch: a standby found down is not asked again before
    std::function<void(const QString &)> readNote_;
    QThread *thread_;
    QMap<QString, NoticeHandler> channels_;
    std::unique_ptr<QSocketNotifier> watch_;
    std::unique_ptr<QObject> timers_; // the context of retries, which end with the connection
    int streams_ = 0;
    Observer observer_;
};
