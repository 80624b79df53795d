#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

// The change journal the database keeps (data/journal.sql): every insert,
// update and delete of output rows, works rows and time-sheet rows, by any
// program, with its time, database user, the program's name, the client's
// address, and the row before and after.

struct JournalEntry {
    QDateTime at;
    QString user;
    QString application;
    QString address;
    QString table; // "smena", "fatigue", "h_tabel"
    QString op;    // "insert", "update", "delete"
    int rowId = 0;
    int workerId = 0;
    QDate day; // invalid for a time-sheet row
    int month = 0;
    int year = 0;
    QVariantMap before;
    QVariantMap after;
};

// A month's entries in the order they were made; with `since` valid, only
// those made after it.
QList<JournalEntry> MonthJournal(int month, int year, const QDateTime &since = QDateTime());
// One row's entries, oldest first.
QList<JournalEntry> RowJournal(const QString &table, int rowId);

// What an entry did, in a sentence: "строка выработки № 12 за 04.11.2026 удалена",
// "строка работ № 7 изменена: cnt 8 → 6", "табель за Ноябрь 2026: строк добавлено 120"
// (a statement that wrote many time-sheet lines is one entry with their number).
QString JournalChangeText(const JournalEntry &entry);
// A row's history as the screens show it: a line per entry, or a sentence
// saying the journal has none.
QString RowHistoryText(const QString &table, int rowId);
// Who and when: "13.12.2026 15:40, sys, psql (10.0.0.5)".
QString JournalAuthorText(const JournalEntry &entry);
