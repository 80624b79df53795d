#pragma once

#include <QProcessEnvironment>

#include <QString>
#include <QStringList>

// The connection string from the command-line arguments (database name,
// server address, and "--service NAME" anywhere): database and server are
// used only when the address is given and not empty. What the environment
// names (a service, PGUSER) comes before the built-in connection to "prodbase".
QString ConnectionStringFromArgs(const QStringList &args,
                                 const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());
// The standby's, from "--read-server HOST" (the same database and login on
// another server) or "--read-service NAME"; empty without either.
QString ReadConnectionStringFromArgs(const QStringList &args,
                                     const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment());

// The build stamp from the compiler's __DATE__ ("Mmm dd yyyy", day possibly
// with a leading blank) and __TIME__ ("hh:mm:ss").
struct BuildStamp {
    int date = 0; // yyyymmdd
    int time = 0; // seconds since midnight
};
BuildStamp ParseBuildStamp(const QString &compileDate, const QString &compileTime);

// "Табель 0.4.0 (сборка 20261212.47531)": the version and the build stamp
// that the version watchdog compares.
QString VersionText(const QString &version, const BuildStamp &stamp);
// What "tabel --help" prints.
QString UsageText();

// The four modes an access word selects at the login.
enum class AccessMode { Full, Foreman, ReportsOnly, Warehouse, Refused };
AccessMode ModeOfWord(const QString &typed);
// The mode's name, as closes record it ("полный"...), and its code in the
// connection's application name ("full"...).
QString ModeName(AccessMode mode);
QString ModeCode(AccessMode mode);

// What a mode disables for the rest of the run, by component name: on the
// main window and on the summary-reports screen.
struct ModeRestrictions {
    QStringList mainWindow;
    QStringList reports;
    bool finishedProductsOnly = false; // reports' product kind fixed to "Готовая продукция"
};
ModeRestrictions RestrictionsOf(AccessMode mode);
