/*
 * Builds the monthly time sheet per worker in modes 9, 14, 15 and 17: each mode's query text, the
 * binding of its month parameters, the money totals under the sheet, and the workbook writing. sql
 * picks the query by mode, and setMonth must then bind the month, year and date pairs that query
 * names; fillWorkbook walks the opened query's records into Excel. The small mode predicates
 * decide which optional columns fillWorkbook writes, and totals runs its own one-row query, apart
 * from the sheet's records.
 */
#include "PieceSheet.h"

#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Unit6.h"

namespace PieceSheet {
namespace {
// Builds the 31 select items "sum(h.dN) dN" joined by comma and newline; a month shorter than 31
// days still gets all 31 items.
QString daySums()
{
    QStringList lines;
    for (int d = 1; d <= 31; ++d)
        lines << QStringLiteral("sum(h.d%1) d%1").arg(d);
    return lines.join(QStringLiteral(",\n"));
}

// Query for the works-based modes: one row per worker and day/night mark, with hours, money and
// average rate taken only from fatigue rows of operation `kind` and the same mark. Each range uses
// its own parameter pair (d_date1/2, 3/4, 5/6), which are the pairs setMonth binds for these
// modes. The average is 0 when the hours sum to 0, so there is no division by zero.
QString worksSql(int kind)
{
    return QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type, case when h.i_night=0 then 'дн.' else 'ноч.' end as "
                       "s_night, h.i_night,"),
        QStringLiteral("(select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date1 and f.d_date>=:d_date2 "
                       "and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) i_time,"),
        QStringLiteral("(select sum(f.cnt*f.price)::numeric(10,2) from accounts_dep.fatigue f where f.d_date<:d_date3 "
                       "and f.d_date>=:d_date4 and f.id_p=p.id and f.id_o=%1 and f.i_night=h.i_night) f_price,"),
        QStringLiteral("(select case when coalesce(sum(f.cnt),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((f.cnt*f.price))/sum(f.cnt),0)::numeric(10,2) end "),
        QStringLiteral("from accounts_dep.fatigue f where f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id and "
                       "f.id_o=%1 and f.i_night=h.i_night) average_price,"),
        daySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=%1 "),
        QStringLiteral("group by p.id, p.s_caption, h.i_type, h.i_night"),
        QStringLiteral("order by fio"),
    }.join(QLatin1Char('\n')).arg(kind);
}
} // namespace

// Only these four modes have a query and a layout here; sql answers the mode-9 query for any other
// value.
bool isMode(int mode)
{
    return mode == 9 || mode == 14 || mode == 15 || mode == 17;
}

QString caption(int mode)
{
    switch (mode) {
    case 14: return QStringLiteral("Табель хоз. работы (27)");
    case 15: return QStringLiteral("Табель ср. сдельная (27)");
    case 17: return QStringLiteral("Общий табель (27)");
    default: return QStringLiteral("Табель сделка (27)");
    }
}

int nameWidth(int mode)
{
    return mode == 9 ? 238 : mode == 17 ? 304 : 208;
}

bool showsNight(int mode)
{
    return mode == 14 || mode == 15;
}

bool showsPerHour(int mode)
{
    return mode != 17;
}

// Mode 17 adds shift and works hours and money per worker under coalesce, so a worker with only
// one kind still gets a number, and it needs four date pairs. Mode 9, the fallback, takes h_tabel
// rows of i_type 0, money as (kol_vo-brak)*cena, and the average as money over hours, 0 when the
// hours sum to 0.
QString sql(int mode)
{
    if (mode == 14)
        return worksSql(7777);
    if (mode == 15)
        return worksSql(7778);
    if (mode == 17)
        return QStringList{
            QStringLiteral("select p.s_caption fio, p.id,"),
            QStringLiteral("coalesce((select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and "
                           "s.data>=:d_date2 and s.w_id=p.id),0)+"),
            QStringLiteral("coalesce((select sum(f.cnt) from accounts_dep.fatigue f where f.d_date<:d_date7 and "
                           "f.d_date>=:d_date8 and f.id_p=p.id),0) i_time,"),
            QStringLiteral("coalesce((select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                           "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id),0)+ "),
            QStringLiteral("coalesce((select sum(f.cnt*f.price)::numeric(10,2)from accounts_dep.fatigue f where "
                           "f.d_date<:d_date5 and f.d_date>=:d_date6 and f.id_p=p.id),0) f_price,"),
            daySums(),
            QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
            QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id"),
            QStringLiteral("group by p.id, p.s_caption"),
            QStringLiteral("order by fio"),
        }.join(QLatin1Char('\n'));
    return QStringList{
        QStringLiteral("select p.s_caption fio, p.id,h.i_type,"),
        QStringLiteral("(select sum(s.time) from accounts_dep.smena s where s.data<:d_date1 and s.data>=:d_date2 and "
                       "s.w_id=p.id) i_time,"),
        QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena)::numeric(10,2)from accounts_dep.smena s where "
                       "s.data<:d_date3 and s.data>=:d_date4 and s.w_id=p.id) f_price,"),
        QStringLiteral("(select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else "
                       "coalesce(sum((s.kol_vo-s.brak)*s.cena)/sum(time),0)::numeric(10,2) end from accounts_dep.smena s "
                       "where s.data<:d_date5 and s.data>=:d_date6 and s.w_id=p.id) average_price,"),
        daySums(),
        QStringLiteral("from  cmn_contractor.person p, accounts_dep.h_tabel h"),
        QStringLiteral("where h.year=:i_year and h.month=:i_month and h.w_id=p.id and i_type=0"),
        QStringLiteral("group by p.id, p.s_caption, h.i_type"),
        QStringLiteral("order by fio"),
    }.join(QLatin1Char('\n'));
}

// Binds month and year, then each date pair: the odd number gets the first day of the next month
// (the exclusive upper bound) and the even number the first day of the month. Mode 17 sets
// d_date1..d_date8 and the others d_date1..d_date6, matching the parameters their queries name.
void setMonth(Dataset *query, int mode, int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    query->setParams({{QStringLiteral("i_month"), month}, {QStringLiteral("i_year"), year}});
    const int pairs = mode == 17 ? 4 : 3;
    for (int i = 1; i <= pairs; ++i) {
        query->setParam(QStringLiteral("d_date%1").arg(2 * i - 1), period.next);
        query->setParam(QStringLiteral("d_date%1").arg(2 * i), period.first);
    }
}

// One query without FROM, so it answers exactly one row and rows[0] exists. %1 is the piece money
// of shifts with positive price and quantity; %2, %3 and %4 are works money limited to operation
// 7777, to 7778 or to none. The last field adds piece money and all works money, each counting 0
// when null, while the other three stay null when nothing matched.
Totals totals(int month, int year)
{
    const MonthPeriod period = MonthBounds(month, year);
    const Binds bounds{{QStringLiteral("d1"), period.first}, {QStringLiteral("d2"), period.next}};
    const QString piece = QStringLiteral("(select sum((s.kol_vo-s.brak)*s.cena) from accounts_dep.smena s where "
                                         "s.data<:d2 and s.data>=:d1 and s.cena>0 and s.kol_vo>0)");
    const QString works = QStringLiteral("(select sum(f.cnt*f.price) from accounts_dep.fatigue f where f.d_date<:d2 and "
                                         "f.d_date>=:d1 and f.cnt>0 and f.price>0%1)");
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select %1::numeric(100,2) as price, %2::numeric(100,2) as price7, %3::numeric(100,2) as price8, "
                       "(coalesce(%1, 0) + coalesce(%4, 0))::numeric(20,2) as all_price")
            .arg(piece, works.arg(QStringLiteral(" and f.id_o=7777")), works.arg(QStringLiteral(" and f.id_o=7778")),
                 works.arg(QString())),
        bounds);
    const QVector<QVariant> &t = r.rows[0];
    return Totals{t[0], t[1], t[2], t[3]};
}

// Row 2 holds the totals' titles, and records start at row 3 in record order. Columns: name 1,
// day/night mark 2 when shown, day N at N+2 (3 to 33), hours 34, money 35, hourly rate 36. The
// progress count is row - 2, so the first record reports 1.
void fillWorkbook(ExcelLink &excel, Dataset *rows, int mode, const QString &title, const Progress &progress)
{
    const int total = rows->recordCount();
    if (progress)
        progress(0, total);
    WriteMonthHeading(excel, title, 1, 3);
    excel.ExcelWriteCellFormatted(1, 35, 2, QStringLiteral("Итого (р.)"), true, true, true);
    excel.ExcelWriteCellFormatted(1, 34, 2, QStringLiteral("Итого (ч.)"), true, true, true);
    if (showsPerHour(mode))
        excel.ExcelWriteCellFormatted(1, 36, 2, QStringLiteral("Час (р.)"), true, true, true);
    int row = 3;
    for (rows->first(); !rows->eof(); rows->next(), ++row) {
        auto text = [rows](const QString &field) { return displayText(rows->value(field)); };
        excel.ExcelWriteCellFormatted(1, 1, row, text(QStringLiteral("fio")), true, true, false);
        if (showsNight(mode))
            excel.ExcelWriteCellFormatted(1, 2, row, text(QStringLiteral("s_night")), true, true, false);
        for (int d = 1; d <= 31; ++d)
            excel.ExcelWriteCellFormatted(1, d + 2, row, text(QStringLiteral("d%1").arg(d)), false, true, false);
        excel.ExcelWriteCellFormatted(1, 34, row, text(QStringLiteral("i_time")), false, true, false);
        excel.ExcelWriteCellFormatted(1, 35, row, text(QStringLiteral("f_price")), false, true, false);
        if (showsPerHour(mode))
            excel.ExcelWriteCellFormatted(1, 36, row, text(QStringLiteral("average_price")), false, true, false);
        if (progress)
            progress(row - 2, total);
    }
}
} // namespace PieceSheet
