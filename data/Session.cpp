/*
 * Picks the working mode of a login. It finds the mode roles the database login holds, directly or
 * through other roles, and refuses a mode whose role the login lacks. It then records the mode for
 * SessionMode.
 */
#include "Session.h"

#include "Handler.h"
#include "Unit6.h"

#include <QCoreApplication>
#include <QSysInfo>

namespace {
// Answered by SessionMode until a SetSession call succeeds.
QString g_mode = QStringLiteral("tabel-batch");

const QStringList &modeCodes()
{
    static const QStringList codes{QStringLiteral("full"), QStringLiteral("foreman"), QStringLiteral("reports"),
                                   QStringLiteral("warehouse")};
    return codes;
}
} // namespace

QString ModeRole(const QString &code)
{
    return QStringLiteral("tabel_") + code;
}

QStringList LoginModeRoles()
{
    QStringList roles;
    for (const QString &code : modeCodes())
        roles << ModeRole(code);
    // Walks pg_auth_members upward from session_user, so a role held through nested roles also
    // counts.
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("with recursive m(id) as (select oid from pg_roles where rolname = session_user\n"
                       "  union select a.roleid from pg_auth_members a join m on a.member = m.id)\n"
                       "select r.rolname::text from pg_roles r join m on m.id = r.oid\n"
                       "where r.rolname = any(string_to_array(:roles, ',')) order by 1"),
        {{QStringLiteral("roles"), roles.join(QLatin1Char(','))}});
    QStringList member;
    for (const auto &row : r.rows)
        member << row[0].toString();
    return member;
}

void SetSession(const QString &mode, const QString &code)
{
    const QStringList roles = LoginModeRoles();
    // A login that holds no mode role is not checked and gets an empty role. Holding only
    // tabel_full and asking for code "reports" is refused.
    const QString role = roles.isEmpty() ? QString() : ModeRole(code);
    if (!role.isEmpty() && !roles.contains(role))
        throw Refusal(QStringLiteral("Учётной записи базы данных «%1» работа в режиме «%2» не разрешена: она не входит в "
                                     "роль %3. Обратитесь к администратору.")
                          .arg(DataModule6->Value(QStringLiteral("select session_user::text")).toString(), mode, role));
    DataModule6->ADO_DB.setSession(
        QStringLiteral("%1 (%2) on %3").arg(QCoreApplication::applicationName(), code, Workstation()), role);
    // The mode is stored only after setSession returns, so a refusal leaves the earlier mode in
    // place.
    g_mode = mode;
}

QString SessionMode()
{
    return g_mode;
}

QString Workstation()
{
    return QSysInfo::machineHostName();
}
