#pragma once

#include <QString>
#include <QStringList>

// Who this copy of the program is, as the server, closes and the change
// journal see it, and the rights the database gives it.

// The database role of an access mode ("tabel_" and its code: "tabel_foreman").
QString ModeRole(const QString &code);
// The modes' roles the connection's login belongs to (directly or through
// other roles; a superuser's rights are no membership); none when the database
// has no such roles or the login is in none of them: it works with its own rights.
QStringList LoginModeRoles();

// Starts the session in a mode: its name ("полный") for closes and reopens,
// and the mode's code ("full") in the name the connection gives the server,
// "<program> (<code>) on <workstation>" (the server keeps only ASCII there).
// A login in the modes' roles takes the mode's role for the session's whole
// life; a mode whose role the login may not take is refused, and nothing changes.
void SetSession(const QString &mode, const QString &code);
QString SessionMode();
QString Workstation();
