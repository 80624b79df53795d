#pragma once

#include "PrintLayout.h"
#include "Progress.h"
#include "Reports.h"

#include <QDate>
#include <QObject>

class Dataset;
class ExcelLink;

// A period report's print layout, made from its description: its statement
// and its banded report. The reports screen and the batch command set the period
// and the product kind, and preview or save the pages.
class TReportLayout : public PrintLayout {
    Q_OBJECT
public:
    TReportLayout(QObject *parent, const QString &name, const ReportDescription &description);

    const ReportDescription &Description;
    QString QRLabel1; // the title

    // The period [from, to) and the product kind (0 all, 1 finished products,
    // 2 blanks); the title names the period.
    void SetPeriod(const QDate &from, const QDate &to, int kind);

    QString FileName() const override { return fileName_ + QStringLiteral(".pdf"); }

protected:
    QString DocumentTitle() const override { return QRLabel1.trimmed(); }

private:
    QString fileName_;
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

// Whether a line of product kind `naimen` is in the reports' choice `kind`
// (0 all, 1 finished products, 2 blanks); a line without a kind is in "all" only.
bool InProductKind(const QVariant &naimen, int kind);
// That choice as a client-side filter on a dataset's rows, and on streamed rows.
void ApplyProductKind(Dataset *rows, int kind);
QueryRows::Filter ProductKindFilter(int kind);

// The title: the report's text, then "from по" the last day of [from, to), in day-first dates.
QString ReportTitle(const QString &text, const QDate &from, const QDate &to);
// The first day of the previous month and of this month: the period a month's reports open with.
QPair<QDate, QDate> PreviousMonth(const QDate &today);

// The period's statement bound: `from` and `to` wherever it names them.
void SetPeriod(Dataset *query, const QDate &from, const QDate &to);
