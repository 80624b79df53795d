/*
 * Reads the database's change journal and turns its entries into the sentences the screens show.
 * MonthJournal and RowJournal differ only in the filter they hand to entries, which runs one
 * select in journal id order and builds a JournalEntry per row. JournalChangeText and
 * JournalAuthorText word one entry each, and RowHistoryText joins the two for every entry of one
 * row, a line apiece.
 */
#include "Journal.h"

#include "Format.h"
#include "Months.h"
#include "Unit6.h"

#include <QJsonDocument>

namespace {
// The before and after images arrive as JSON text; a null image gives an empty map instead of a
// parse of nothing.
QVariantMap rowOf(const QVariant &json)
{
    return json.isNull() ? QVariantMap() : QJsonDocument::fromJson(json.toString().toUtf8()).toVariant().toMap();
}

// `where` is spliced into the statement text while every value goes as a bind; the coalesces turn
// a missing application, address, row id or worker into '' or 0, so rowId 0 marks an entry with no
// row. The column order is the order the JournalEntry fields are filled below.
QList<JournalEntry> entries(const QString &where, const Binds &binds)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select at, db_user, coalesce(application, ''), coalesce(host(client_addr), ''), tbl, op, "
                       "coalesce(row_id, 0), coalesce(w_id, 0), day, month, year, before::text, after::text "
                       "from accounts_dep.change_journal where ") +
            where + QStringLiteral(" order by id"),
        binds);
    QList<JournalEntry> out;
    for (const auto &row : r.rows)
        out << JournalEntry{row[0].toDateTime(), row[1].toString(), row[2].toString(), row[3].toString(),
                            row[4].toString(), row[5].toString(), row[6].toInt(), row[7].toInt(),
                            row[8].toDate(), row[9].toInt(), row[10].toInt(), rowOf(row[11]), rowOf(row[12])};
    return out;
}

// Any table other than smena and fatigue is worded as a time-sheet row.
QString tableText(const QString &table)
{
    if (table == QLatin1String("smena"))
        return QStringLiteral("строка выработки");
    if (table == QLatin1String("fatigue"))
        return QStringLiteral("строка работ");
    return QStringLiteral("строка табеля");
}

// A key missing from a map gives an invalid QVariant, which also counts as null, so a field absent
// from the before image reads "пусто".
QString valueText(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("пусто") : v.toString();
}
} // namespace

QList<JournalEntry> MonthJournal(int month, int year, const QDateTime &since)
{
    Binds binds{{QStringLiteral("month"), month}, {QStringLiteral("year"), year}};
    QString where = QStringLiteral("month = :month and year = :year");
    // The default, an invalid since, leaves the whole month.
    if (since.isValid()) {
        where += QStringLiteral(" and at > :since");
        binds << qMakePair(QStringLiteral("since"), QVariant(since));
    }
    return entries(where, binds);
}

QList<JournalEntry> RowJournal(const QString &table, int rowId)
{
    return entries(QStringLiteral("tbl = :tbl and row_id = :id"), {{QStringLiteral("tbl"), table}, {QStringLiteral("id"), rowId}});
}

QString JournalChangeText(const JournalEntry &e)
{
    // Row id 0 is an entry without a row, one per statement over time-sheet lines; its line count
    // is read from the after image, or from before for a delete.
    if (e.rowId == 0) {
        const QVariantMap &lines = e.op == QLatin1String("delete") ? e.before : e.after;
        const QString done = e.op == QLatin1String("insert")   ? QStringLiteral("добавлено")
                             : e.op == QLatin1String("delete") ? QStringLiteral("удалено")
                                                               : QStringLiteral("изменено");
        return QStringLiteral("табель за %1: строк %2 %3").arg(MonthTitle(e.month, e.year), done, lines.value(QStringLiteral("lines")).toString());
    }
    QString text = tableText(e.table) + QStringLiteral(" № %1").arg(e.rowId);
    if (e.day.isValid())
        text += QStringLiteral(" за ") + DateToStr(e.day);
    if (e.op == QLatin1String("insert"))
        return text + QStringLiteral(" добавлена");
    if (e.op == QLatin1String("delete"))
        return text + QStringLiteral(" удалена");
    // Only keys of the after image are compared, so a field present only before is not listed;
    // e.g. before {cnt: 8, hrs: 2} and after {cnt: 6, hrs: 2} give "cnt 8 → 6".
    QStringList changed;
    for (auto it = e.after.begin(); it != e.after.end(); ++it)
        if (e.before.value(it.key()) != it.value())
            changed << QStringLiteral("%1 %2 → %3").arg(it.key(), valueText(e.before.value(it.key())), valueText(it.value()));
    return text + QStringLiteral(" изменена") + (changed.isEmpty() ? QString() : QStringLiteral(": ") + changed.join(QStringLiteral(", ")));
}

QString JournalAuthorText(const JournalEntry &e)
{
    // The time is shown in the local zone, to the second; the application and the address are
    // added only when non-empty.
    const QDateTime local = e.at.toLocalTime();
    QString text = DateToStr(local.date()) + QLatin1Char(' ') + local.toString(QStringLiteral("HH:mm:ss")) +
                   QStringLiteral(", ") + e.user;
    if (!e.application.isEmpty())
        text += QStringLiteral(", ") + e.application;
    if (!e.address.isEmpty())
        text += QStringLiteral(" (") + e.address + QLatin1Char(')');
    return text;
}

QString RowHistoryText(const QString &table, int rowId)
{
    QStringList lines;
    for (const JournalEntry &e : RowJournal(table, rowId))
        lines << JournalAuthorText(e) + QStringLiteral(": ") + JournalChangeText(e);
    return lines.isEmpty() ? QStringLiteral("В журнале нет изменений этой строки.") : lines.join(QLatin1Char('\n'));
}
