/*
 * Implements DatePicker so that only dates the user gives raise applied(). UserEdit counts how
 * deep the code is inside a user action, such as a step or a key press. The dateChanged handler
 * emits applied() only while that count is above zero, so a date the program sets passes silently.
 * Calendar picks and Enter emit applied() and then confirmed() themselves.
 */
#include "DatePicker.h"

#include "Format.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QTimer>

namespace {
// Marks what happens inside it as the user's doing.
struct UserEdit {
    int &depth;
    explicit UserEdit(int &d) : depth(d) { ++depth; }
    ~UserEdit() { --depth; }
};
} // namespace

DatePicker::DatePicker(QWidget *parent, const QString &name) : QDateEdit(parent)
{
    setObjectName(name);
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setDateRange(EarliestDay(), LatestDay());
    setDate(Today());
    QCalendarWidget *calendar = calendarWidget();
    calendar->setFirstDayOfWeek(Qt::Monday);
    // The edit takes the chosen date in its own handler; report after it has.
    auto later = [this] {
        QTimer::singleShot(0, this, [this] {
            emit applied();
            emit confirmed();
        });
    };
    connect(calendar, &QCalendarWidget::clicked, this, later);
    connect(calendar, &QCalendarWidget::activated, this, later);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (userDepth_ > 0)
            emit applied();
    });
}

void DatePicker::stepBy(int steps)
{
    // Arrow keys and the wheel both step through here, and the counter makes the dateChanged that
    // follows count as the user's.
    UserEdit edit(userDepth_);
    QDateEdit::stepBy(steps);
}

void DatePicker::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The typed text is committed first. Any date change this causes happens outside UserEdit,
        // so applied() is emitted once, here. The accepted event is not passed on to the parent
        // widget.
        interpretText();
        emit applied();
        emit confirmed();
        event->accept();
        return;
    }
    UserEdit edit(userDepth_);
    QDateEdit::keyPressEvent(event);
}
