#include "Connection.h"

#include "DbError.h"
#include "Libpq.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QSysInfo>
#include <QSqlDriver>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QSqlError>

QString ConnectionValue(const QString &value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}')) &&
        value == value.trimmed())
        return value;
    return QLatin1Char('{') + QString(value).replace(QLatin1Char('}'), QStringLiteral("}}")) + QLatin1Char('}');
}

ConnectionParams parseConnectionString(const QString &text)
{
    QMap<QString, QString> values;
    for (int at = 0; at < text.size();) {
        const int eq = text.indexOf(QLatin1Char('='), at);
        if (eq < 0)
            break;
        const QString key = text.mid(at, eq - at).trimmed().toUpper();
        QString value;
        at = eq + 1;
        while (at < text.size() && text.at(at) == QLatin1Char(' '))
            ++at;
        if (at < text.size() && text.at(at) == QLatin1Char('{')) {
            // A braced value is taken whole, ";" and "=" included; "}}" is a brace.
            for (++at; at < text.size(); ++at) {
                if (text.at(at) == QLatin1Char('}')) {
                    if (at + 1 < text.size() && text.at(at + 1) == QLatin1Char('}')) {
                        value += QLatin1Char('}');
                        ++at;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text.at(at);
            }
            const int end = text.indexOf(QLatin1Char(';'), at);
            at = end < 0 ? int(text.size()) : end + 1;
        } else {
            const int end = text.indexOf(QLatin1Char(';'), at);
            value = text.mid(at, (end < 0 ? int(text.size()) : end) - at).trimmed();
            at = end < 0 ? int(text.size()) : end + 1;
        }
        if (!key.isEmpty() && !key.contains(QLatin1Char(';')))
            values.insert(key, value);
    }
    ConnectionParams p;
    p.service = values.value(QStringLiteral("SERVICE"));
    p.database = values.value(QStringLiteral("DATABASE"));
    p.server = values.value(QStringLiteral("SERVER"));
    bool ok = false;
    const int port = values.value(QStringLiteral("PORT")).toInt(&ok);
    if (ok && port > 0)
        p.port = port;
    p.user = values.value(QStringLiteral("UID"));
    p.password = values.value(QStringLiteral("PWD"));
    p.sslmode = values.value(QStringLiteral("SSLMODE"));
    return p;
}

namespace {
// A value of libpq's connection string: quoted, its quotes and backslashes escaped.
QString conninfoValue(QString value)
{
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}
} // namespace

QString connectOptions(const ConnectionParams &params, const QString &applicationName)
{
    // Settings pinned in the start-up packet hold for the whole session, whatever
    // the server's configuration says: backslashes in literals stay literal,
    // day-first dates read the same on every server, and no statement waits
    // for a JIT compilation (a report's statement spent most of its second
    // compiling code it then ran once), and a month's sorts and row bitmaps fit
    // in memory (the server's 4 MB default spills a report's sort to disk and
    // makes a month's bitmap over a long history lossy, every row read twice).
    QString options = QStringLiteral("connect_timeout=10;options='-c standard_conforming_strings=on -c DateStyle=ISO,DMY "
                                     "-c jit=off -c work_mem=16MB'");
    if (!params.sslmode.isEmpty())
        options += QStringLiteral(";sslmode=") + params.sslmode.toLower();
    if (!params.service.isEmpty())
        options += QStringLiteral(";service=") + conninfoValue(params.service);
    // The driver turns ";" into blanks: a name keeps none.
    if (!applicationName.isEmpty())
        options += QStringLiteral(";application_name=") + conninfoValue(QString(applicationName).remove(QLatin1Char(';')));
    return options;
}

namespace {
PGconn *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver names the type by libpq's struct: "pg_conn*" (older builds "PGconn*").
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(handle.constData());
}

QString field(const PGresult *result, int code)
{
    return QString::fromUtf8(libpq().PQresultErrorField(result, code));
}
} // namespace

Connection::Connection(const QString &name)
    : name_(name), thread_(QThread::currentThread()), timers_(std::make_unique<QObject>())
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::open()
{
    const ConnectionParams p = parseConnectionString(connectionString_);
    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
    if (!db.isValid()) {
        // Qt's driver cannot load without libpq: say which of the two is missing.
        libpq();
        throw DbError(QStringLiteral("Драйвер PostgreSQL (QPSQL) не установлен."), QStringLiteral("08001"));
    }
    db.close();
    db.setDatabaseName(p.database);
    db.setHostName(p.server);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setConnectOptions(connectOptions(p, applicationName_.isEmpty()
                                               ? QCoreApplication::applicationName() + QStringLiteral(" on ") +
                                                     QSysInfo::machineHostName()
                                               : applicationName_));
    if (!db.open())
        throw DbError::fromSql(db.lastError());
    // The driver has loaded libpq now: a function missing from it is told here, at the login.
    libpq();
    transactionDepth = 0;
    heldLocks.clear();
    try {
        applySession(false);
    } catch (const DbError &) {
        db.close();
        throw;
    }
    wanted_ = true;
    startListening();
}

void Connection::close()
{
    watch_.reset();
    if (reader_)
        reader_->close();
    if (standby_)
        standby_->close();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        db.close();
    }
    transactionDepth = 0;
    wanted_ = false;
}

QSqlDatabase Connection::db()
{
    QSqlDatabase d = QSqlDatabase::database(name_, false);
    if (!d.isOpen() && wanted_ && transactionDepth == 0) {
        try {
            open();
        } catch (const DbError &) {
            // The statement itself reports the missing connection.
        }
        d = QSqlDatabase::database(name_, false);
    }
    return d;
}

void Connection::setConnectionString(const QString &text)
{
    if (text != connectionString_) {
        applicationName_.clear();
        role_.clear();
    }
    connectionString_ = text;
}

void Connection::setSession(const QString &applicationName, const QString &role)
{
    applicationName_ = applicationName;
    role_ = role;
    if (QSqlDatabase::database(name_, false).isOpen())
        applySession(true);
    for (Connection *other : {reader_.get(), standby_.get()})
        if (other)
            other->setSession(applicationName, role);
}

void Connection::applySession(bool named)
{
    if (!named && role_.isEmpty())
        return; // the name went in the start-up packet; the login's own rights
    const QByteArray name = applicationName_.toUtf8();
    const QByteArray role = role_.isEmpty() ? QByteArray("none") : role_.toUtf8();
    const char *values[] = {name.constData(), role.constData()};
    if (named)
        exec("select set_config('application_name', $1, false), set_config('role', $2, false)", 2, nullptr, values,
             nullptr);
    else
        exec("select set_config('role', $1, false)", 1, nullptr, values + 1, nullptr);
}

QByteArray ReplayTarget(const QByteArray &insertPosition)
{
    const QList<QByteArray> parts = insertPosition.split('/');
    bool high = false, low = false;
    quint64 lsn = (parts.value(0).toULongLong(&high, 16) << 32) | parts.value(1).toULongLong(&low, 16);
    if (!high || !low || parts.size() != 2)
        return insertPosition;
    // Right after a page's header (long at a segment's start) nothing was
    // written yet on that page: the last record ended at the page's start.
    const quint64 inPage = lsn % 8192;
    if (inPage == 24 || inPage == 40)
        lsn -= inPage;
    return QByteArray::number(lsn >> 32, 16).toUpper() + '/' + QByteArray::number(lsn & 0xffffffffu, 16).toUpper();
}

void Connection::setReadServer(const QString &connectionString)
{
    readServer_ = connectionString;
    if (standby_)
        standby_->close();
    standbyRetryAt_ = 0;
}

void Connection::noteRead(const QString &text)
{
    if (readNote_)
        readNote_(text);
}

Connection *Connection::caughtUpStandby()
{
    if (!standby_)
        standby_ = std::make_unique<Connection>(name_ + QStringLiteral("-standby"));
    if (!QSqlDatabase::database(standby_->name(), false).isOpen()) {
        if (QDateTime::currentMSecsSinceEpoch() < standbyRetryAt_)
            return nullptr;
        try {
            standby_->setConnectionString(readServer_);
            standby_->setSession(applicationName_, role_);
            standby_->open();
        } catch (const DbError &e) {
            standby_->close();
            // Asked again in a minute, not before every read.
            standbyRetryAt_ = QDateTime::currentMSecsSinceEpoch() + 60000;
            noteRead(QStringLiteral("Резервный сервер недоступен (%1); данные читаются с основного.").arg(e.russianText()));
            return nullptr;
        }
    }
    // What this program wrote shows on the standby once it has replayed the
    // primary's position of now: where its next record goes, past every
    // commit so far, written out or not (a commit that does not wait for the
    // disk may not be written yet).
    const QByteArray position =
        ReplayTarget(QByteArray(exec("select pg_current_wal_insert_lsn()::text", 0, nullptr, nullptr, nullptr).value(0, 0)));
    const char *values[] = {position.constData()};
    QElapsedTimer waited;
    waited.start();
    try {
        for (;;) {
            const PgResult r = standby_->exec("select not pg_is_in_recovery() or pg_last_wal_replay_lsn() >= $1::pg_lsn",
                                              1, nullptr, values, nullptr);
            if (r.value(0, 0)[0] == 't')
                return standby_.get();
            if (waited.elapsed() > 3000)
                break;
            QThread::msleep(20);
        }
    } catch (const DbError &e) {
        standby_->close();
        standbyRetryAt_ = QDateTime::currentMSecsSinceEpoch() + 60000;
        noteRead(QStringLiteral("Резервный сервер недоступен (%1); данные читаются с основного.").arg(e.russianText()));
        return nullptr;
    }
    noteRead(QStringLiteral("Резервный сервер отстаёт от основного больше чем на 3 с; данные читаются с основного."));
    return nullptr;
}

Connection *Connection::reader()
{
    if (!readServer_.isEmpty())
        if (Connection *standby = caughtUpStandby())
            return standby;
    if (!reader_)
        reader_ = std::make_unique<Connection>(name_ + QStringLiteral("-reader"));
    if (!QSqlDatabase::database(reader_->name(), false).isOpen()) {
        reader_->setConnectionString(connectionString_);
        reader_->setSession(applicationName_, role_);
        reader_->open();
    }
    return reader_.get();
}

void Connection::listen(const QString &channel, const NoticeHandler &handler)
{
    channels_.insert(channel, handler);
    startListening();
}

void Connection::startListening()
{
    watch_.reset();
    PGconn *conn = handleOf(QSqlDatabase::database(name_, false));
    if (channels_.isEmpty() || !conn)
        return;
    for (auto it = channels_.cbegin(); it != channels_.cend(); ++it) {
        const QByteArray listen = "LISTEN \"" + it.key().toUtf8() + '"';
        libpq().PQclear(libpq().PQexec(conn, listen.constData()));
    }
    watch_ = std::make_unique<QSocketNotifier>(libpq().PQsocket(conn), QSocketNotifier::Read);
    QObject::connect(watch_.get(), &QSocketNotifier::activated, watch_.get(), [this] { socketActive(); });
    deliverNotices(conn);
}

void Connection::socketActive()
{
    PGconn *conn = handleOf(QSqlDatabase::database(name_, false));
    if (!conn || streams_ > 0)
        return;
    if (!libpq().PQconsumeInput(conn) || libpq().PQstatus(conn) == CONNECTION_BAD) {
        // The server dropped the connection: without it nothing is heard.
        watch_.reset();
        QSqlDatabase::database(name_, false).close();
        reopenWhenIdle();
        return;
    }
    deliverNotices(conn);
}

void Connection::reopenWhenIdle()
{
    QTimer::singleShot(transactionDepth == 0 ? 0 : 1000, timers_.get(), [this] {
        if (!wanted_ || QSqlDatabase::database(name_, false).isOpen())
            return;
        if (transactionDepth == 0) {
            try {
                open();
                return;
            } catch (const DbError &) {
                // The server is not back yet; try again in a while.
            }
        }
        QTimer::singleShot(5000, timers_.get(), [this] { reopenWhenIdle(); });
    });
}

void Connection::deliverNotices(PGconn *conn)
{
    if (channels_.isEmpty() || !conn)
        return;
    const int self = libpq().PQbackendPID(conn);
    while (PGnotify *n = libpq().PQnotifies(conn)) {
        const Notice notice{QString::fromUtf8(n->relname), QString::fromUtf8(n->extra), n->be_pid == self};
        libpq().PQfreemem(n);
        if (const NoticeHandler handler = channels_.value(notice.channel))
            handler(notice);
    }
}

void Connection::streamStarted()
{
    // While rows stream in, the socket is the stream's; notices wait for its end.
    ++streams_;
}

void Connection::streamEnded()
{
    // The stream's own handle may be gone with a dropped connection: the current one is asked for.
    if (--streams_ == 0 && QThread::currentThread() == thread_)
        deliverNotices(handleOf(QSqlDatabase::database(name_, false)));
}

PgResult::~PgResult()
{
    if (r_)
        libpq().PQclear(r_);
}

PgResult &PgResult::operator=(PgResult &&other) noexcept
{
    if (this != &other) {
        if (r_)
            libpq().PQclear(r_);
        r_ = other.r_;
        other.r_ = nullptr;
    }
    return *this;
}

int PgResult::rows() const
{
    return r_ ? libpq().PQntuples(r_) : 0;
}

int PgResult::columns() const
{
    return r_ ? libpq().PQnfields(r_) : 0;
}

QString PgResult::name(int column) const
{
    return QString::fromUtf8(libpq().PQfname(r_, column));
}

unsigned PgResult::type(int column) const
{
    return libpq().PQftype(r_, column);
}

bool PgResult::isNull(int row, int column) const
{
    return libpq().PQgetisnull(r_, row, column);
}

const char *PgResult::value(int row, int column) const
{
    return libpq().PQgetvalue(r_, row, column);
}

int PgResult::length(int row, int column) const
{
    return libpq().PQgetlength(r_, row, column);
}

int PgResult::affected() const
{
    return r_ ? QByteArray(libpq().PQcmdTuples(r_)).toInt() : 0;
}


PgResult Connection::exec(const QByteArray &sql, int count, const unsigned *types, const char *const *values,
                          const int *lengths)
{
    PGconn *conn = handleOf(db());
    if (!conn)
        throw DbError(QStringLiteral("no connection to the server"), QStringLiteral("08003"));
    if (observer_)
        observer_(sql, count, types, values, lengths);
    // Without parameters the simple protocol runs it, which also takes several statements at once.
    PGresult *raw = count == 0 ? libpq().PQexec(conn, sql.constData())
                               : libpq().PQexecParams(conn, sql.constData(), count, types, values, lengths, nullptr, 0);
    const ExecStatusType status = raw ? libpq().PQresultStatus(raw) : PGRES_FATAL_ERROR;
    // Notices that came with the answer are the handlers' now; the socket will not tell again.
    deliverNotices(conn);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return PgResult(raw);
    fail(conn, raw);
}

PgStream Connection::stream(const QByteArray &sql, int count, const unsigned *types, const char *const *values,
                            const int *lengths)
{
    PGconn *conn = handleOf(db());
    if (!conn)
        throw DbError(QStringLiteral("no connection to the server"), QStringLiteral("08003"));
    if (observer_)
        observer_(sql, count, types, values, lengths);
    if (!libpq().PQsendQueryParams(conn, sql.constData(), count, types, values, lengths, nullptr, 0))
        fail(conn, nullptr);
    libpq().PQsetSingleRowMode(conn);
    return PgStream(this, conn);
}

void Connection::fail(PGconn *conn, PGresult *result)
{
    const PgResult failed(result); // frees it, whatever is thrown
    if (!result || libpq().PQstatus(conn) == CONNECTION_BAD) {
        const QString text = QString::fromUtf8(libpq().PQerrorMessage(conn)).trimmed();
        // The connection is gone: closed here, opened again by the next statement
        // (by the thread that owns it; a stream read elsewhere leaves that to it).
        if (QThread::currentThread() == thread_)
            QSqlDatabase::database(name_, false).close();
        throw DbError(text.isEmpty() ? QStringLiteral("server closed the connection unexpectedly") : text,
                      QStringLiteral("08006"));
    }
    QString message = field(result, PG_DIAG_MESSAGE_PRIMARY);
    const QString detail = field(result, PG_DIAG_MESSAGE_DETAIL);
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    throw DbError(message, field(result, PG_DIAG_SQLSTATE), field(result, PG_DIAG_CONSTRAINT_NAME));
}

PgStream::PgStream(Connection *owner, PGconn *conn) : owner_(owner), conn_(conn)
{
    owner_->streamStarted();
    try {
        current_ = PgResult(fetch());
    } catch (...) {
        owner_->streamEnded();
        throw;
    }
    finished_ = !current_.r_;
}

PgStream::PgStream(PgStream &&other) noexcept
    : owner_(other.owner_), conn_(other.conn_), current_(std::move(other.current_)), started_(other.started_),
      finished_(other.finished_)
{
    other.finished_ = true;
    other.conn_ = nullptr;
}

PgStream::~PgStream()
{
    if (!conn_)
        return;
    if (!finished_) {
        // The rest is not wanted: the server stops, and what it already sent is read away.
        cancel();
        drain();
    }
    owner_->streamEnded();
}

void PgStream::cancel()
{
    if (!conn_)
        return;
    if (PGcancel *request = libpq().PQgetCancel(conn_)) {
        char error[256];
        libpq().PQcancel(request, error, sizeof error);
        libpq().PQfreeCancel(request);
    }
}

PGresult *PgStream::fetch()
{
    PGresult *r = libpq().PQgetResult(conn_);
    const ExecStatusType status = r ? libpq().PQresultStatus(r) : PGRES_COMMAND_OK;
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return r;
    finished_ = true;
    const bool lost = libpq().PQstatus(conn_) == CONNECTION_BAD;
    if (!lost)
        drain();
    owner_->fail(conn_, r);
}

void PgStream::drain()
{
    while (PGresult *r = libpq().PQgetResult(conn_))
        libpq().PQclear(r);
    finished_ = true;
}

bool PgStream::next()
{
    if (finished_)
        return false;
    if (started_)
        current_ = PgResult(fetch());
    started_ = true;
    if (current_.r_ && libpq().PQresultStatus(current_.r_) == PGRES_SINGLE_TUPLE)
        return true;
    // The result that ends the rows keeps the columns. What follows it may
    // still be a failure: a deferred constraint checked as the statement commits.
    if (current_.r_)
        while (PGresult *after = fetch())
            libpq().PQclear(after);
    finished_ = true;
    return false;
}

QString ConnectionStringFor(const QString &service, const QString &database, const QString &server,
                            const QProcessEnvironment &env)
{
    const auto key = [](const char *name, const QString &value) {
        return value.isEmpty() ? QString() : QString::fromLatin1(name) + QLatin1Char('=') + ConnectionValue(value) + QLatin1Char(';');
    };
    const QString named = service.isEmpty() ? env.value(QStringLiteral("PGSERVICE")) : service;
    if (!named.isEmpty())
        return key("SERVICE", named) + key("DATABASE", database) + key("SERVER", server);
    if (!env.value(QStringLiteral("PGUSER")).isEmpty()) {
        // The login's own database and server when the environment names them, else the program's.
        const QString db = !database.isEmpty() || env.contains(QStringLiteral("PGDATABASE")) ? database : QStringLiteral("prodbase");
        const QString host = !server.isEmpty() || env.contains(QStringLiteral("PGHOST")) ? server : kDefaultServer;
        return key("DATABASE", db) + key("SERVER", host);
    }
    return ComposeConnectionString(database.isEmpty() ? QStringLiteral("prodbase") : database,
                                   server.isEmpty() ? kDefaultServer : server);
}

QString ReadConnectionStringFor(const QString &readService, const QString &readServer, const QString &service,
                                const QString &database, const QProcessEnvironment &env)
{
    if (!readService.isEmpty())
        return QStringLiteral("SERVICE=") + ConnectionValue(readService) + QLatin1Char(';') +
               (database.isEmpty() ? QString() : QStringLiteral("DATABASE=") + ConnectionValue(database) + QLatin1Char(';'));
    if (!readServer.isEmpty())
        return ConnectionStringFor(service, database, readServer, env);
    return QString();
}

QString ComposeConnectionString(const QString &database, const QString &server)
{
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + ConnectionValue(database) + QStringLiteral(";SERVER=") +
           ConnectionValue(server) +
           QStringLiteral(";PORT=5432;UID=sys;PWD=qmtvrok;SSLmode=allow;") +
           QStringLiteral("ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;"
                          "Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;") +
           QStringLiteral("Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;"
                          "BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;") +
           QStringLiteral("TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;"
                          "D6=-101;OptionalErrors=0;XaOpt=1");
}
