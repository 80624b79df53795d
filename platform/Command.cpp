/*
 * Runs statements through runStatement: a named Command keeps its text and bindings in one Params,
 * while the static helpers build a fresh Params per call, and value reads the first cell of the
 * answer that rows returns.
 */
#include "Command.h"

#include "Connection.h"

Command::Command(Connection *connection, const QString &name) : connection_(connection), name_(name) {}

void Command::setSql(const QString &sql)
{
    sql_ = sql;
    params_.setSql(sql);
}

int Command::execute()
{
    return runStatement(connection_, params_).affected;
}

int Command::run(Connection *connection, const QString &sql, const Binds &params)
{
    return rows(connection, sql, params).affected;
}

StatementResult Command::rows(Connection *connection, const QString &sql, const Binds &params)
{
    Params p;
    p.setSql(sql);
    p.set(params);
    return runStatement(connection, p);
}

QVariant Command::value(Connection *connection, const QString &sql, const Binds &params)
{
    const StatementResult result = rows(connection, sql, params);
    // A null QVariant when there are no rows or the first row has no columns.
    return result.rows.isEmpty() || result.rows[0].isEmpty() ? QVariant() : result.rows[0][0];
}
