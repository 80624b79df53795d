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
    Command cmd(connection, QString());
    cmd.setSql(sql);
    cmd.setParams(params);
    return cmd.execute();
}
