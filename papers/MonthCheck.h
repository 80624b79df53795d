#pragma once

#include "Journal.h"
#include "Progress.h"

#include <QDate>
#include <QList>
#include <QString>

class ExcelLink;

// The month check: what is wrong in a month's time sheet and in the rows
// behind it, found before the pay is printed. It only reads.

enum class FindingKind {
    ShiftCell = 1, // a shift cell of the time sheet differs from its output rows
    WorksCell,     // a works-based cell differs from its works rows
    NoCard,        // a worker with no enterprise card under his id or code
    NotListed,     // rows of a worker missing from the workers list, or of none
    Namesake,      // two workers of one name working in the month
    AveragePrice,  // an average piece-rate row priced otherwise than the average gives now
    ZeroPrice,     // a works row priced 0
    LongDay,       // a worker's day over 24 hours
    NoHours,       // output rows without hours
    NotAccepted,   // output rows not yet accepted
    DuplicateLine, // two time-sheet lines for one key
    Outsized,      // a row whose quantity, money or hours no paper can hold
    PaperDiffers,  // a paper's figure of a worker differs from the rows it comes from
    AfterClose,    // a worker's figures moved after the month's close signed them
};

struct FindingKindInfo {
    FindingKind kind;
    QString code;  // the batch command's word: "shift-cell"
    QString title; // the screen's group: "Ячейки табеля по сменам"
};
// Every kind, in the order the check lists them.
const QList<FindingKindInfo> &FindingKinds();
const FindingKindInfo &KindInfo(FindingKind kind);

struct Finding {
    FindingKind kind = FindingKind::ShiftCell;
    int workerId = 0; // 0 for rows that name no worker
    QString worker;   // the workers list's name, else the card's, else "№ id"
    QDate day;        // invalid when the finding is not of one day of the month
    int shift = 0;    // the register's shift 1..4; 0 for works and the rest
    QString text;     // what is wrong, in a sentence
    QString rows;     // the rows behind it
};

// The findings of a month, by kind, then worker's name, day and shift. Every
// paper of the month (the sheets, the reports by workers, the payroll) is
// reconciled with the rows it comes from: a worker's hours, money and money
// without the coefficient that differ make a finding naming the rows left
// out and why. A month without findings is one whose every paper agrees.
QList<Finding> CheckMonth(int month, int year);
// The statements of the papers the check reconciles, each taking the month's
// values by name.
QStringList ReconciledStatements();
// How many time-sheet cells of the month differ from their rows: the sheet
// screens' quiet line. No dearer than the sheets' own statements.
int SheetDifferences(int month, int year);

// The findings as lines of text, tab-separated: the kind's word, the day
// (ГГГГ-ММ-ДД, "-" without one), the shift ("-"), the worker, what is wrong
// and the rows behind it.
QStringList FindingLines(const QList<Finding> &findings);
// The findings in a workbook: the title in row 1, the columns' titles in
// row 2, a finding a row from row 3.
void FillCheckWorkbook(ExcelLink &excel, const QList<Finding> &findings, const QString &title);

// The change journal's entries as lines (who and when, a tab, what), and in
// a workbook: the title in row 1, the columns' titles in row 2.
QStringList HistoryLines(const QList<JournalEntry> &entries);
void FillHistoryWorkbook(ExcelLink &excel, const QList<JournalEntry> &entries, const QString &title);

// The month's figures after its close: hours of the time sheet, and the
// payroll's money with the regional coefficient and without it.
struct MonthTotals {
    qlonglong hours = 0;
    double money = 0;
    double moneyWithout = 0;
};
MonthTotals MonthTotalsOf(int month, int year);

// Each worker's figures of the month as the papers print them: the time
// sheet's hours, the payroll's money and money without the coefficient
// (columns w_id, hours, money, money_net; the month's values by name).
QString WorkerFiguresSql();

// What the month's close did, step by step, and what the check found after it.
struct MonthEndReport {
    int shiftLines = 0;
    int worksLines = 0;
    int pricedRows = 0;
    QList<Finding> findings;
    MonthTotals totals;
    // Why the check or the totals failed after the month was rebuilt (a lost
    // connection...); empty when they were made.
    QString checkFailure;
};
// Closes a month: the shift rebuild, the works rebuild and the average
// piece-rate price in that order, then the close's record with each worker's
// figures as the papers print them, in one transaction under the month's
// exclusive lock (all of it or nothing), then the check and the totals.
// Refuses (Refusal, nothing changed) a closed month, and a month with rows no
// paper can hold, naming their day, worker and row. `progress` counts the
// four steps.
MonthEndReport CloseMonth(int month, int year, const Progress &progress = {});
// "Табель по сменам: строк 120" ... the report's lines, as the screen and
// tabel-batch show it.
QStringList MonthEndLines(const MonthEndReport &report);
// "найдено 3 (Ячейки табеля по сменам: 2, ...)." or "расхождений нет."
QString FindingsSummary(const QList<Finding> &findings);
