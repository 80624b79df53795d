#pragma once

#include "Session.h"

#include <QDateTime>
#include <QString>
#include <optional>

// A month's close: once recorded, no command of the program changes the
// month's output rows, works rows or time sheet until someone entitled
// reopens it with a reason. Every write door refuses a closed month as it
// takes the month's lock (data/Locks.h), so a close and a save never pass
// each other.

struct MonthCloseRecord {
    int id = 0;
    QDateTime closedAt;
    QString closedBy;    // the database user
    QString workstation;
    QString mode;        // the access mode, or "tabel-batch"
    QDateTime reopenedAt; // invalid while the month stays closed
    QString reopenedBy;
    QString reason;
    bool open() const { return !reopenedAt.isValid(); }
};

// The month's last close, reopened or not; nothing for a month never closed.
std::optional<MonthCloseRecord> LastClose(int month, int year);
// Whether the month is closed now.
bool IsMonthClosed(int month, int year);

// "Месяц Ноябрь 2026 закрыт 13.12.2026 в 15:20 (sys, рабочее место ...)." and how to reopen it.
QString ClosedMonthText(int month, int year, const MonthCloseRecord &close);
// Refuses (Refusal) a change of a closed month. Called under the month's
// lock; checks once per transaction and month.
void RefuseClosedMonth(int month, int year);

// Records the month's close in the open transaction, under the month's
// exclusive lock: who, from where, in which mode, and what was signed, each
// worker's figures as `figuresSql` gives them (columns w_id, hours, money,
// money_net; the month's values by name). Answers the close's id.
int RecordClose(int month, int year, const QString &figuresSql);

// Reopens a closed month: the reason and its author are recorded, and the
// month can be changed until its next close. Refuses an empty reason and a
// month that is not closed.
void ReopenMonth(int month, int year, const QString &reason);
