/*
 * Turns changes to a day's output rows, a day's works rows or a whole month into short text
 * messages on a PostgreSQL notification channel, and parses such messages back. One listener,
 * registered on a connection's channel by start, drops notices from its own connection and text it
 * cannot read. It gathers the distinct changes in a pending list. A single-shot timer then hands
 * the whole list, in one call, to each subscriber whose receiver still exists.
 */
#include "Changes.h"

#include "Connection.h"
#include "Unit6.h"

#include <QStringList>

bool Change::inMonth(const QDate &other) const
{
    return day.year() == other.year() && day.month() == other.month();
}

const QString &ChangesChannel()
{
    static const QString channel = QStringLiteral("tabel_changes");
    return channel;
}

QString ChangeText(const Change &change)
{
    switch (change.kind) {
    case Change::Output:
        return QStringLiteral("output %1 %2").arg(change.day.toString(Qt::ISODate)).arg(change.shift);
    case Change::Works:
        return QStringLiteral("works %1").arg(change.day.toString(Qt::ISODate));
    case Change::Month:
        break;
    }
    // Month and any kind the switch does not name end up here; the day is cut to year and month,
    // e.g. "month 2035-01".
    return QStringLiteral("month %1").arg(change.day.toString(QStringLiteral("yyyy-MM")));
}

std::optional<Change> ChangeOfText(const QString &text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Change c;
    if (words.size() == 3 && words[0] == QLatin1String("output")) {
        c.kind = Change::Output;
        c.day = QDate::fromString(words[1], Qt::ISODate);
        bool ok = false;
        c.shift = words[2].toInt(&ok);
        // A shift that is not a number, as in "output 2035-01-05 x", is rejected here; a bad date
        // is caught below for all three kinds.
        if (!ok)
            return std::nullopt;
    } else if (words.size() == 2 && words[0] == QLatin1String("works")) {
        c.kind = Change::Works;
        c.day = QDate::fromString(words[1], Qt::ISODate);
    } else if (words.size() == 2 && words[0] == QLatin1String("month")) {
        c.kind = Change::Month;
        // The text carries only year and month, so "-01" makes a full date: "2035-01" becomes 1
        // January 2035.
        c.day = QDate::fromString(words[1] + QStringLiteral("-01"), Qt::ISODate);
    } else {
        return std::nullopt;
    }
    if (!c.day.isValid())
        return std::nullopt;
    return c;
}

void AnnounceChange(const Change &change)
{
    DataModule6->Run(QStringLiteral("select pg_notify(:channel, :text)"),
                     {{QStringLiteral("channel"), ChangesChannel()}, {QStringLiteral("text"), ChangeText(change)}});
}

ChangeListener::ChangeListener()
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &ChangeListener::deliver);
}

ChangeListener &ChangeListener::instance()
{
    static ChangeListener listener;
    return listener;
}

void ChangeListener::start(Connection *connection)
{
    connection->listen(ChangesChannel(), [this](const Notice &n) { heard(n); });
}

void ChangeListener::subscribe(QObject *receiver, const std::function<void(const QList<Change> &)> &handler)
{
    subscribers_ << qMakePair(QPointer<QObject>(receiver), handler);
}

void ChangeListener::heard(const Notice &notice)
{
    if (notice.own)
        return;
    const std::optional<Change> change = ChangeOfText(notice.payload);
    if (!change)
        return;
    // Duplicates are dropped, so a burst of identical notices reaches subscribers once.
    if (!pending_.contains(*change))
        pending_ << *change;
    // While the timer runs, a new change only joins the list for that delivery.
    if (timer_.isActive())
        return;
    // A burst arrives within a few milliseconds: a short wait folds it, and
    // deliveries keep half a second apart.
    const qint64 since = sinceDelivery_.isValid() ? sinceDelivery_.elapsed() : kFoldMs;
    // With a 500 ms fold, a delivery 120 ms ago means a wait of 380 ms; after a long pause the
    // wait is the 20 ms floor.
    timer_.start(int(qMax<qint64>(20, kFoldMs - since)));
}

void ChangeListener::deliver()
{
    // The list is emptied before handlers run, so changes heard during a handler go to the next
    // delivery.
    const QList<Change> changes = std::exchange(pending_, {});
    sinceDelivery_.start();
    for (const auto &s : std::as_const(subscribers_)) {
        // A null QPointer means the receiver was destroyed; its entry stays in the list but is
        // skipped.
        if (!s.first)
            continue;
        try {
            s.second(changes);
        } catch (const std::exception &) {
            // A re-read nobody asked for failed: the screen keeps what it showed.
        }
    }
}
