#pragma once

#include <QDateEdit>

// A date edit with a drop-down calendar. A date the user gives it (typed as
// soon as it is a valid date, chosen in the calendar, stepped with the arrow
// keys or the wheel, or confirmed with Enter) is reported by applied(), so
// everything that depends on the date follows it at once; a date the program
// sets is not. A date chosen in the calendar or confirmed with Enter is also
// reported by confirmed(), after applied(). Its range is the program's calendar.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    DatePicker(QWidget *parent, const QString &name);

    void stepBy(int steps) override;

signals:
    void applied();
    void confirmed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int userDepth_ = 0; // inside a user's edit
};
