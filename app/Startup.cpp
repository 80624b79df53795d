/*
 * Turns the command line and the compiler's build date and time into what the program starts with:
 * connection strings, a numeric build stamp, the help and version texts, and the mode an access
 * word grants with the components that mode disables. Both connection functions share one parser.
 * It strips the named options wherever they stand and reads the two positional words that remain.
 * The mode functions are plain lookups on AccessMode.
 */
#include "Startup.h"

#include "Connection.h"

namespace {
// The call's connection words: the options wherever they stand, then the
// database and server in that order.
struct ConnectionArgs {
    QString service;
    QString readServer;
    QString readService;
    QString database;
    QString server;
};

// Takes its list by value because take() removes each option it finds together with its value,
// leaving only positional words. Example: ["db", "--service", "x", "host"] leaves ["db", "host"],
// giving database "db" and server "host". A lone ["db"] gives neither.
ConnectionArgs connectionArgs(QStringList args)
{
    ConnectionArgs c;
    const auto take = [&args](const char *option) {
        const int at = args.indexOf(QLatin1String(option));
        if (at < 0)
            return QString();
        const QString value = args.value(at + 1);
        // Removes one element instead of two when the option is the last argument, whose value
        // then reads as empty. Only the first occurrence of each option is taken.
        args.remove(at, qMin(2, int(args.size()) - at));
        return value;
    };
    c.service = take("--service");
    c.readServer = take("--read-server");
    c.readService = take("--read-service");
    c.server = args.value(1);
    c.database = c.server.isEmpty() ? QString() : args.value(0);
    return c;
}
} // namespace

QString ConnectionStringFromArgs(const QStringList &args, const QProcessEnvironment &env)
{
    const ConnectionArgs c = connectionArgs(args);
    return ConnectionStringFor(c.service, c.database, c.server, env);
}

QString ReadConnectionStringFromArgs(const QStringList &args, const QProcessEnvironment &env)
{
    const ConnectionArgs c = connectionArgs(args);
    return ReadConnectionStringFor(c.readService, c.readServer, c.service, c.database, env);
}

BuildStamp ParseBuildStamp(const QString &compileDate, const QString &compileTime)
{
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // An unrecognised month gives indexOf -1, so month 0.
    const int month = months.indexOf(compileDate.left(3)) + 1;
    QString day = compileDate.mid(4, 2);
    day.replace(QLatin1Char(' '), QLatin1Char('0'));
    const QString year = compileDate.mid(7, 4);
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    BuildStamp stamp;
    // Example: "Mar  5 2026" gives month 3, day " 5" turned into "05" and year "2026", so the date
    // is 20260305.
    stamp.date = (year + two(month) + two(day.toInt())).toInt();
    // Example: "13:07:09" gives 13*3600 + 7*60 + 9 = 47229.
    stamp.time = compileTime.mid(0, 2).toInt() * 3600 + compileTime.mid(3, 2).toInt() * 60 + compileTime.mid(6, 2).toInt();
    return stamp;
}

QString VersionText(const QString &version, const BuildStamp &stamp)
{
    // The time is not zero-padded, so a build at 00:01:05 shows as 65.
    return QStringLiteral("Табель %1 (сборка %2.%3)").arg(version).arg(stamp.date).arg(stamp.time);
}

QString UsageText()
{
    return QStringLiteral(
        "Использование: tabel [--service ИМЯ] [база сервер]\n"
        "Выработка по сменам, табели и отчёты цеха.\n"
        "  база     имя базы данных PostgreSQL (по умолчанию prodbase)\n"
        "  сервер   адрес сервера: имя узла или папка сокета (по умолчанию localhost);\n"
        "           база и сервер действуют, только когда указан сервер\n"
        "  --service ИМЯ  подключение, описанное в pg_service.conf (или PGSERVICE);\n"
        "           с ним, как и с PGUSER и паролем в ~/.pgpass, встроенная учётная\n"
        "           запись не используется\n"
        "  --read-server СЕРВЕР  резервный сервер (реплика) для отчётов, табелей и\n"
        "           проверки месяца; --read-service ИМЯ  он же из pg_service.conf\n"
        "  --help     эта справка\n"
        "  --version  версия и метка сборки\n"
        "Месячные работы без окна: tabel-batch --help\n");
}

AccessMode ModeOfWord(const QString &typed)
{
    const QString word = typed.trimmed();
    // The word is trimmed first, so surrounding blanks still match. Each fixed word maps to one
    // mode, and any other word is refused.
    if (word == QLatin1String("36172503") || word == QLatin1String("6352"))
        return AccessMode::Full;
    if (word == QLatin1String("brovnik"))
        return AccessMode::Foreman;
    if (word == QLatin1String("vartel"))
        return AccessMode::ReportsOnly;
    if (word == QLatin1String("tumop"))
        return AccessMode::Warehouse;
    return AccessMode::Refused;
}

QString ModeName(AccessMode mode)
{
    switch (mode) {
    case AccessMode::Full: return QStringLiteral("полный");
    case AccessMode::Foreman: return QStringLiteral("мастер");
    case AccessMode::ReportsOnly: return QStringLiteral("отчёты");
    case AccessMode::Warehouse: return QStringLiteral("склад");
    // Refused has no name and falls through to the empty string, as it does in ModeCode.
    case AccessMode::Refused: break;
    }
    return QString();
}

QString ModeCode(AccessMode mode)
{
    switch (mode) {
    case AccessMode::Full: return QStringLiteral("full");
    case AccessMode::Foreman: return QStringLiteral("foreman");
    case AccessMode::ReportsOnly: return QStringLiteral("reports");
    case AccessMode::Warehouse: return QStringLiteral("warehouse");
    case AccessMode::Refused: break;
    }
    return QString();
}

// The lists hold component names that the login box disables by findChild. Full and Refused
// restrict nothing and leave the product kind free.
ModeRestrictions RestrictionsOf(AccessMode mode)
{
    switch (mode) {
    case AccessMode::ReportsOnly:
        return {{"Button1", "Button2", "Button3", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                 "CBox1", "Button8", "DBGrid2", "N2", "N11", "DateT"},
                {},
                false};
    case AccessMode::Foreman:
        return {{"Button2", "Button3", "N2", "N11"}, {"Button1", "Button2", "Button4", "Button6"}, false};
    case AccessMode::Warehouse:
        return {{"Button1", "Button2", "Button3", "N2", "N11"}, {"Button1", "Button2", "Button6", "Button4"}, true};
    case AccessMode::Full:
    case AccessMode::Refused:
        break;
    }
    return {};
}
