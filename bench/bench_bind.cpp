// Prints how long statements take with their values bound as the server's
// parameters (as the program sends them), next to the same statements with
// their values formatted into the text by the Qt driver and read through
// QSqlQuery (as the program once sent them), on the database given:
//   bench_bind <database> <server>
#include "Application.h"
#include "BenchSupport.h"
#include "Reports.h"
#include "Sheets.h"
#include "SqlText.h"
#include "Unit6.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <functional>
#include <vector>

namespace {
Params paramsOf(const QString &sql, const Binds &binds)
{
    Params p;
    p.setSql(sql);
    for (const auto &b : binds)
        if (sql.contains(QLatin1Char(':') + b.first))
            p.set(b.first, b.second);
    return p;
}

// The old way: each value written into the text as the driver formats a
// literal, and every row read into values and kept, as a dataset keeps them.
int formatted(const Params &params)
{
    QSqlDatabase db = DataModule6->ADO_DB.db();
    const ParsedSql &p = params.parsed();
    QString text = p.chunks.value(0);
    for (int i = 0; i < p.names.size(); ++i) {
        const QVariant v = params.value(p.names[i]);
        QSqlField field(QString(), v.metaType());
        field.setValue(v);
        text += db.driver()->formatValue(field) + p.chunks.value(i + 1);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(text))
        qFatal("%s", qPrintable(q.lastError().text()));
    QVector<QVector<QVariant>> rows;
    const int columns = q.record().count();
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int c = 0; c < columns; ++c)
            row[c] = q.value(c);
        rows.push_back(std::move(row));
    }
    return int(rows.size());
}

int bound(const Params &params)
{
    return int(runStatement(&DataModule6->ADO_DB, params).rows.size());
}
} // namespace

int main(int argc, char **argv)
{
    Application app(argc, argv);
    if (argc < 3) {
        fprintf(stderr, "usage: bench_bind <database> <server>\n");
        return 2;
    }
    connectBench(argv[1], argv[2]);

    const StatementResult last = DataModule6->Rows(
        QStringLiteral("select w_id, o_id, i_id, data, smena, color from accounts_dep.smena order by id desc limit 1"));
    const QVector<QVariant> &row = last.rows.at(0);
    const QDate first(row[3].toDate().year(), row[3].toDate().month(), 1);
    const Binds values{{QStringLiteral("w_id"), row[0]},  {QStringLiteral("o_id"), row[1]},
                       {QStringLiteral("i_id"), row[2]},  {QStringLiteral("data"), row[3]},
                       {QStringLiteral("smena"), row[4]}, {QStringLiteral("color"), row[5]},
                       {QStringLiteral("from"), first},   {QStringLiteral("to"), first.addMonths(1)},
                       {QStringLiteral("month"), first.month()}, {QStringLiteral("year"), first.year()}};

    struct Case {
        const char *what;
        QString sql;
        int runs;
    };
    const QList<Case> cases{
        {"duplicate check (6 values)",
         QStringLiteral("select count(id) as cnt from accounts_dep.SMENA where w_id=:w_id and o_id=:o_id and "
                        "i_id=:i_id and data=:data and smena=:smena and color=:color"),
         2000},
        {"piece-rate sheet, a month (4 values, 12 uses)", FindSheet(QStringLiteral("piece-sheet"), 9)->sql, 21},
        {"payroll sheet, a month", FindSheet(QStringLiteral("payroll"))->sql, 21},
        {"workers report, a month", FindReport(QStringLiteral("workers"))->sql, 11},
    };
    printf("month %s\n", qPrintable(first.toString(QStringLiteral("yyyy-MM"))));
    for (const Case &c : cases) {
        const Params params = paramsOf(c.sql, values);
        int rowsBound = 0, rowsFormatted = 0;
        // Pairs run back to back, so a busy moment of the machine falls on both.
        std::vector<double> b, f, ratios;
        for (int run = 0; run < c.runs; ++run) {
            b.push_back(medianMs(1, [&] { rowsBound = bound(params); }));
            f.push_back(medianMs(1, [&] { rowsFormatted = formatted(params); }));
            ratios.push_back(b.back() / f.back());
        }
        if (rowsBound != rowsFormatted)
            qFatal("%s: %d rows bound, %d formatted", c.what, rowsBound, rowsFormatted);
        printf("%s: bound %.3f ms, formatted %.3f ms (medians of %d pairs), ratio %.2f (%d rows)\n", c.what,
               median(b), median(f), c.runs, median(ratios), rowsBound);
    }
    return 0;
}
