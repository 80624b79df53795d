#pragma once

#include <QDate>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

class Connection;
struct Notice;

// What a command changed, as the other running copies are told of it: the
// output rows of a day and shift, the works rows of a day, or a month's
// time sheet. A command announces it inside its transaction (NOTIFY), so the
// others hear of it only once it has committed, and never of a failed one.
struct Change {
    enum Kind { Output, Works, Month };
    Kind kind = Output;
    QDate day;     // the month's first day for Month
    int shift = 0; // Output only
    bool operator==(const Change &o) const { return kind == o.kind && day == o.day && shift == o.shift; }
    // Whether it touches the month of `day`.
    bool inMonth(const QDate &day) const;
};

// The channel and the notice's text: "output 2026-11-05 1", "works 2026-11-05", "month 2026-11".
const QString &ChangesChannel();
QString ChangeText(const Change &change);
std::optional<Change> ChangeOfText(const QString &text);

// Tells the other copies, when the open transaction commits (at once without one).
void AnnounceChange(const Change &change);

// Hears what the other copies change and hands it to the screens: a burst
// is folded into one delivery, at most one every half second; the copy's own
// commands are not heard (their screens re-read already).
class ChangeListener : public QObject {
    Q_OBJECT
public:
    static ChangeListener &instance();
    // Starts hearing on the program's connection (again after each reconnection).
    void start(Connection *connection);
    // `handler` gets the changes heard since the last delivery, while
    // `receiver` lives. A handler that fails leaves its screen as it was
    // (its "Обновить" still works); nothing is shown for it.
    void subscribe(QObject *receiver, const std::function<void(const QList<Change> &)> &handler);

    static const int kFoldMs = 500;

private:
    ChangeListener();
    void heard(const Notice &notice);
    void deliver();

    QList<Change> pending_;
    QTimer timer_;
    QElapsedTimer sinceDelivery_;
    QList<QPair<QPointer<QObject>, std::function<void(const QList<Change> &)>>> subscribers_;
};
