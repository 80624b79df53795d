#pragma once

#include "PrintLayout.h"
#include "Progress.h"

#include <QDate>
#include <QObject>

class Dataset;
class ExcelLink;

// The period reports' print layouts: each holds its query and its banded
// report; the reports screen and the batch command set the period, the
// product kind and the title, and preview or save the pages.
class TReportLayout : public PrintLayout {
    Q_OBJECT
public:
    TReportLayout(QObject *parent, const QString &name, const QString &sql, int parameterPairs);

    Dataset *Query;
    QString QRLabel1; // the title

    // Sets every lower bound to `from` and every upper bound to `to` (exclusive),
    // the product kind (0 all, 1 finished products, 2 blanks) and the title.
    void SetPeriod(const QDate &from, const QDate &to, int kind, const QString &titleText);

protected:
    QString DocumentTitle() const override { return QRLabel1.trimmed(); }

private:
    int pairs_;
};

class TForm16 : public TReportLayout { // by workers
public:
    explicit TForm16(QObject *parent);
};
class TForm17 : public TReportLayout { // by products
public:
    explicit TForm17(QObject *parent);
};
class TForm20 : public TReportLayout { // detailed by workers
public:
    explicit TForm20(QObject *parent);
};
class TForm21 : public TReportLayout { // detailed by products
public:
    explicit TForm21(QObject *parent);
};

extern TForm16 *Form16;
extern TForm17 *Form17;
extern TForm20 *Form20;
extern TForm21 *Form21;

// The product kind of the reports (0 all, 1 finished products, 2 blanks), as a
// client-side filter on the rows already fetched.
void ApplyProductKind(Dataset *rows, int kind);

// The printed colour text: " (грунт)" for 1, " (RAL: N)" above 1, a blank otherwise.
QString ColourPrintText(int colour);
// The exported operation text: the kind name with " (грунт)" or " (цвет: N)".
QString ColourExportText(const QString &kind, int colour);
// The title: the report's text, then "from по to" in day-first dates.
QString ReportTitle(const QString &text, const QDate &from, const QDate &to);
// The first day of the previous month and of this month: the period a month's reports open with.
QPair<QDate, QDate> PreviousMonth(const QDate &today);

// The by-products export: header and one row per record of `rows` (open, filtered).
QString ProductsExportSql();
void FillProductsWorkbook(ExcelLink &excel, Dataset *rows, const Progress &progress = {});
