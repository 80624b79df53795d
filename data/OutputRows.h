#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The writes of output rows, each one transaction of its own with the
// time-sheet cells that follow from it: the register's screens call these
// after their questions, and nothing else writes output rows.

// One output row as the register writes it.
struct OutputRow {
    int workerId = 0;
    int productId = 0;
    int operId = 0;
    double price = 0;
    qlonglong quantity = 0;
    int defects = 0;
    QDate day;
    int shift = 1;
    int colour = 0;
    int hours = 0;
    QDate entered;
    QString ok = QStringLiteral("no");
};

// The operation of an assisting worker's row.
const int kAssistOperation = 7779;

// Adds an output row (id 0) or changes one, with the shift cells of its day
// and, when a change moves it, of the day it leaves. Refuses (Refusal) a row
// that repeats another of the same worker, operation, product, day, shift and
// colour, or that takes the worker's day past 24 hours. Answers the row's id.
int SaveOutputRow(int id, const OutputRow &row);

// Deletes an output row and clears its hours from its shift cell; a row
// another copy deleted already is left as it is.
void DeleteOutputRow(int id);

// Deletes every output row of a product, as a product's delete takes them
// with it: the months they lie in are locked as a rebuild locks them, the
// shift cells of every day they leave are set again, and the other copies
// are told. Joins the caller's transaction. Answers how many rows went.
int DeleteOutputRowsOfProduct(int productId);

// Sets an output row's acceptance mark ("ok", "no").
void MarkOutputRow(int id, const QString &mark);
// The marks of an accepted row: the program's "ok" and the enterprise's "да".
const QStringList &AcceptedMarks();
bool IsAcceptedMark(const QString &mark);

// The brigade split's working list of a saved row: the assisting workers with
// their pay per hour and hours.
struct SplitWorker {
    int listId = 0; // the list's row (person_temp.id)
    int workerId = 0;
    double pay = 0;
    double hours = 0;
};
void AddSplitWorker(int rowId, int workerId, double payPerHour, double hours);
void RemoveSplitWorker(int listId);
// Forgets what the list held for a row, unsaved.
void ClearSplit(int rowId);
// Writes one output row per assisting worker (operation 7779, his whole pay
// as its price) for the main row's product, day, shift and colour, with their
// shift cells, and empties the list: all of it or nothing.
void SaveBrigadeSplit(const OutputRow &mainRow, const QList<SplitWorker> &workers);
