#pragma once

#include "MonthCheck.h"
#include "MonthSheetForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QTreeWidget;

// "Проверка месяца": the month's findings grouped by kind with their counts;
// a double click goes where a finding can be mended. "Закрыть месяц…" closes
// the month (rebuilds and average price in one go, then the close's record)
// and shows what it did; "Открыть месяц…" reopens it with a reason.
class TMonthCheckForm : public TMonthSheetForm {
    Q_OBJECT
public:
    explicit TMonthCheckForm(QWidget *parent);

    QLabel *Label1;          // the check's summary
    QPlainTextEdit *Memo1;   // what the month's close did, shown after it ran
    QTreeWidget *Tree1;      // the findings under their kinds
    QPushButton *Button3;    // "Закрыть месяц…"
    QLineEdit *Edit2;        // the reason a month is reopened
    QPushButton *Button4;    // "Открыть месяц…"
    QProgressBar *PB;
    QList<Finding> Findings; // those the screen shows

    // The register on a day and shift, where output rows are mended; set by
    // the program, which owns the register.
    std::function<void(const QDate &day, int shift, int rowId)> OpenRegister;

    // Opens on a month, the focus where the opener's purpose is: the
    // findings, "Закрыть месяц…" or the reason of a reopening.
    enum class Purpose { Check, Close, Reopen };
    void OpenMonth(int month, int year, Purpose purpose = Purpose::Check);

    void Button3Click();
    void Button4Click();
    void Button2Click();
    // Where a finding is mended: the works list for works rows, else the
    // register on the finding's day and shift (the screen closes for it),
    // on the first row behind it. The check opens on it again.
    void GoTo(const Finding &finding);

protected:
    void MonthChanged() override;

private:
    void showFindings();
    Finding left_; // the finding the user last went to mend
};

extern TMonthCheckForm *MonthCheckForm;
