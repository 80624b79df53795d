#include "Connection.h"

#include "DbError.h"

#include <QSqlError>

ConnectionParams parseConnectionString(const QString &text)
{
    QMap<QString, QString> values;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        values.insert(part.left(eq).trimmed().toUpper(), part.mid(eq + 1).trimmed());
    }
    ConnectionParams p;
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

QString connectOptions(const QString &sslmode)
{
    // Values reach the server as literals quoted by the driver, which decides at
    // connect time whether a backslash escapes. Pinning the setting in the start-up
    // packet keeps it for the whole session: a server-side change and reload
    // cannot turn a typed backslash into SQL. Day-first dates read the same on
    // every server too.
    QString options = QStringLiteral("connect_timeout=10;options='-c standard_conforming_strings=on -c DateStyle=ISO,DMY'");
    if (!sslmode.isEmpty())
        options += QStringLiteral(";sslmode=") + sslmode.toLower();
    return options;
}

Connection::Connection(const QString &name) : name_(name) {}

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
    if (!db.isValid())
        throw DbError(QStringLiteral("Драйвер PostgreSQL (QPSQL) не установлен."));
    db.close();
    db.setDatabaseName(p.database);
    db.setHostName(p.server);
    db.setPort(p.port);
    db.setUserName(p.user);
    db.setPassword(p.password);
    db.setConnectOptions(connectOptions(p.sslmode));
    if (!db.open())
        throw DbError::fromSql(db.lastError());
    transactionDepth = 0;
    heldLocks.clear();
    wanted_ = true;
}

void Connection::close()
{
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
