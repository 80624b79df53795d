/*
 * Enforces the 24-hour limit on a worker's day inside the caller's transaction, counting both the
 * output rows and the works rows.
 */
#include "WorkerDay.h"

#include "Format.h"
#include "Handler.h"
#include "Locks.h"
#include "Unit6.h"

void CheckWorkerDay(int workerId, const QDate &day, int added)
{
    // Locks before summing, so the total includes every save that holds the day's lock before it.
    LockWorkerDay(workerId, day);
    const StatementResult day24 = DataModule6->Rows(
        QStringLiteral("select (select coalesce(sum(time), 0) from accounts_dep.smena where w_id=:w and data=:d) + "
                       "(select coalesce(sum(cnt), 0) from accounts_dep.fatigue where id_p=:w and d_date=:d) as "
                       "total, (select fio from accounts_dep.person where id=:w) as fio"),
        {{QStringLiteral("w"), workerId}, {QStringLiteral("d"), day}});
    // The query always answers one row; a worker with no rows sums to 0.
    const int total = day24.rows.value(0).value(0).toInt();
    const QString name = day24.rows.value(0).value(1).toString().trimmed();
    // Example: a total of 26 after adding 4 refuses and reports 22 before.
    if (total <= kHoursInDay || added <= 0)
        return;
    throw Refusal(QStringLiteral("У работника %1 за %2 уже записано %3 ч.; с этой записью было бы %4 ч., а в сутках "
                                 "%5 часа. Ничего не сохранено.")
                      .arg(name, DateToStr(day))
                      .arg(total - added)
                      .arg(total)
                      .arg(kHoursInDay));
}
