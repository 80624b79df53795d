#pragma once

#include <QString>

// What every paper (sheet, report, workbook, the month's totals) counts the
// same way, stated once as SQL so that the same worker, group and period show
// the same name and the same kopecks wherever they are printed.

// A worker as papers print him. `names(id, fio, worker)` for the worker ids
// that `idsSql` selects: fio is the name of the enterprise card carrying his
// code, else of the card with his id, else the workers list's name (trimmed);
// worker is that name with his number, "Иванов И.И. (№ 12)", so namesakes stay
// apart. Papers order workers by fio, then id.
QString WorkerNamesCte(const QString &idsSql);

// A row's money, rounded half up to kopecks: (kol_vo - brak) * cena of an
// output row, cnt * price of a works row. Every amount adds these up, so any
// grouping of the same rows gives the same kopecks.
QString OutputAmount(const QString &row);
QString WorksAmount(const QString &row);
// An amount without the regional coefficient: divided by 1.2 and rounded half
// up to kopecks, in decimal arithmetic.
QString WithoutCoefficient(const QString &amount);

// `money_parts(w, grp, kind, night, gross, hours, net)`: every worker's money
// and hours over [:from, :to) per nomenclature group and source (kind 0
// output rows, else the works kind with its night mark). The net of one worker in one group is his
// group gross without the coefficient; his parts' nets are each rounded the
// same way, with the kopecks left over on the largest part, so they add up to
// it. Every larger figure without the coefficient is a sum of these.
QString MoneyPartsCte();

// A line's share of `parentNet`, the net of the lines of its partition:
// `gross` without the coefficient, the kopecks left over on the largest line
// (the first in `order` among equals), so the shares add up to the parent.
QString NetShare(const QString &gross, const QString &parentNet, const QString &partition, const QString &order);

// What the papers' columns hold, for one row: a quantity and money up to
// 99 999 999,99 and hours from 0 to a month's 744. A row beyond them is refused when it
// is entered; one the enterprise system wrote is found by the month check,
// and a month with one is not closed.
enum class Outsized { None, Quantity, Amount, Hours };
// Which limit a row passes first, and its value there.
struct OutsizedValue {
    Outsized what = Outsized::None;
    double value = 0;
};
OutsizedValue OutsizedOutput(double quantity, double defects, double price, double hours);
OutsizedValue OutsizedWorks(double hours, double price);
// "сумма 1 199 999 988,00 р. больше допустимой 99 999 999,99 р."
QString OutsizedText(Outsized what, double value);
// Refuses (Refusal) a row being entered beyond the limits, naming the value;
// nothing when it is within them.
void RefuseOutsized(const OutsizedValue &found);
// The rows of [:from, :to) beyond the limits: src (1 output, 2 works), id,
// w, day, shift, what (Outsized as a number) and the value.
QString OutsizedRowsSql();
