/*
 * Holds what the monthly sheet screens share: the month and year boxes, the "Excel", "Обновить"
 * and "Выход" buttons, the layout, the export and the status line under a sheet. It also has the
 * confirmed rebuild helper and the Russian plural of "ячейка". The month and year are read back
 * from the boxes each time, and a choice in either box calls the subclass's MonthChanged.
 * SheetStatus counts a month's differences, shows whether the month is closed, and shows a change
 * mark when changes in its month arrive while it is visible.
 */
#include "MonthSheetForm.h"

#include "MonthClose.h"
#include "Dataset.h"
#include "Format.h"
#include "ExcelLink.h"
#include "WaitCursor.h"
#include "Changes.h"
#include "Handler.h"
#include "Messages.h"
#include "MonthCheck.h"
#include "MonthCheckForm.h"
#include "ShiftSheet.h"
#include "Unit6.h"

#include <QComboBox>
#include <algorithm>
#include <QDate>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QProgressBar>
#include <QPushButton>

// The minimum is 1; the bar stays hidden until a ProgressBarShown shows it.
QProgressBar *MakeRebuildBar(QWidget *parent)
{
    auto *bar = make<QProgressBar>(parent, "PB");
    bar->setMinimum(1);
    bar->setVisible(false);
    return bar;
}

// Nothing runs unless the user confirms. letGo runs before rebuild so the screen's rows are closed
// while the month is rewritten. The wait cursor and bar end with the scope, before the message,
// and readAgain waits for the commit.
void RebuildBehind(QProgressBar *bar, const QString &what, const QString &month, const std::function<void()> &letGo,
                   const std::function<int(const Progress &)> &rebuild, const std::function<void()> &readAgain)
{
    if (!Messages::question(QStringLiteral("Перестроить: %1 за %2?\nСтроки табеля за месяц будут построены заново из "
                                           "записанных строк; исправления, внесённые в ячейки вручную, пропадут.")
                                .arg(what, month),
                            QStringLiteral("Перестроить")))
        return;
    int lines = 0;
    {
        WaitCursor wait;
        letGo();
        const ProgressBarShown shown(bar);
        lines = rebuild(shown.progress());
    }
    Messages::info(QStringLiteral("%1 за %2 перестроен: строк %3.").arg(what, month).arg(lines));
    afterCommit(readAgain);
}

// activated fires only on the user's choice, so a programmatic selection such as FillMonthBoxes
// does not run MonthChanged; callers run it themselves. The status line's refresh clicks
// "Обновить", and "Выход" closes with result 2.
TMonthSheetForm::TMonthSheetForm(QWidget *parent, const QString &name) : TForm(parent, name)
{
    ComboBox1 = make<QComboBox>(this, "ComboBox1");
    ComboBox1->addItems(MonthNames());
    cb_year = make<QComboBox>(this, "cb_year");
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Excel"));
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Обновить"));
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Выход"));
    Status = new SheetStatus(this, [this] { Button5->click(); });
    setCancelButton(Button1);
    for (QPushButton *b : {Button2, Button5, Button1})
        b->setAutoDefault(false);
    handle(ComboBox1, &QComboBox::activated, this, [this] { MonthChanged(); });
    handle(cb_year, &QComboBox::activated, this, [this] { MonthChanged(); });
    handle(Button1, &QPushButton::clicked, this, [this] { ModalClose(2); });
}

int TMonthSheetForm::Month() const
{
    // The box lists the months in order, so index 0 gives month 1.
    return ComboBox1->currentIndex() + 1;
}

int TMonthSheetForm::Year() const
{
    // An empty or non-numeric year box gives 0.
    return cb_year->currentText().toInt();
}

// The rows are closed only after the modal screen returns.
void TMonthSheetForm::ShowOnToday(Dataset *rows)
{
    FillMonthBoxes(Today());
    runHandler([this] { MonthChanged(); });
    ShowModal();
    rows->close();
}

// The years come from the distinct years in h_tabel. The day's year is always added, even without
// rows. Four-digit years sort the same as text and as numbers.
void TMonthSheetForm::FillMonthBoxes(const QDate &day)
{
    QStringList years;
    Dataset q_year(&DataModule6->ADO_DB, QStringLiteral("q_year"));
    q_year.setSql(QStringLiteral("select distinct ht.year from accounts_dep.h_tabel ht order by year"));
    q_year.open();
    // Only years the program's calendar has: each month of them has a next one.
    for (q_year.first(); !q_year.eof(); q_year.next())
        if (InCalendar(QDate(q_year.intValue(QStringLiteral("year")), 12, 1)))
            years << q_year.text(QStringLiteral("year"));
    if (!years.contains(QString::number(day.year())))
        years << QString::number(day.year());
    std::sort(years.begin(), years.end());
    cb_year->clear();
    cb_year->addItems(years);
    cb_year->setCurrentText(QString::number(day.year()));
    ComboBox1->setCurrentIndex(day.month() - 1);
}

// The record number is saved first and restored after the fill, which walks the rows. Sheet must
// be set before this runs.
void TMonthSheetForm::ExportSheet(Dataset *rows)
{
    WaitCursor wait;
    const int at = rows->recNo();
    ExcelLink excel;
    if (excel.ExcelOpen(QString()) == -1)
        return;
    excel.ExcelSetVisible(false);
    excel.ExcelSetDocumentName(SheetDocumentName(*Sheet, Month(), Year()));
    DatasetRows lines(rows);
    FillSheetWorkbook(excel, *Sheet, lines, rows->recordCount(), MonthTitle(Month(), Year()),
                      captionProgress(Button2, QStringLiteral("Excel")));
    excel.ExcelSetVisible(true);
    LastWorkbook = excel.fileName();
    rows->setRecNo(at);
}

void TMonthSheetForm::SheetLayout(QWidget *grid, const QList<QWidget *> &more)
{
    auto *panel = new QHBoxLayout;
    for (QWidget *w : QList<QWidget *>{Button2, Button5, ComboBox1, cb_year} + more)
        panel->addWidget(w);
    panel->addStretch();
    panel->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addWidget(Status);
    layout->addLayout(panel);
}

// The export writes its progress into "Excel"'s caption, so closing puts the plain caption back.
void TMonthSheetForm::FormClose()
{
    Button2->setText(QStringLiteral("Excel"));
}

QString CellsCount(int n)
{
    // The last digit and the last two digits choose the form: 1, 21 and 101 give "ячейка"; 2–4 and
    // 22–24 give "ячейки"; 11–14, 5–20, 25 and 0 give "ячеек". A negative n has negative
    // remainders and gives "ячеек".
    const int last = n % 10;
    const int lastTwo = n % 100;
    const char *word = (last == 1 && lastTwo != 11)                                   ? "ячейка"
                       : (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14)) ? "ячейки"
                                                                                      : "ячеек";
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

SheetStatus::SheetStatus(QWidget *parent, const std::function<void()> &refresh) : QWidget(parent)
{
    setObjectName(QStringLiteral("Status"));
    Differences = make<QLabel>(this, "Differences");
    Differences->setTextFormat(Qt::RichText);
    Differences->setVisible(false);
    Closed = make<QLabel>(this, "Closed", QStringLiteral("Месяц закрыт"));
    Closed->setEnabled(false);
    Closed->setVisible(false);
    Changes = new ChangeMark(this, refresh);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Closed);
    row->addWidget(Differences);
    row->addWidget(Changes);
    row->addStretch();
    // Opens the check on the month the line shows, then recounts that month, since the check may
    // have closed or changed it.
    handle(Differences, &QLabel::linkActivated, this, [this] {
        MonthCheckForm->OpenMonth(month_, year_);
        ShowMonth(month_, year_);
    });
    ChangeListener::instance().subscribe(this, [this](const QList<Change> &changes) {
        // month_ is 0 until ShowMonth runs, so it is raised to 1 to keep the date valid. The mark
        // shows only while the line is visible and a change falls in its month.
        const QDate month(year_, qMax(1, month_), 1);
        if (isVisible() && std::any_of(changes.begin(), changes.end(), [&](const Change &c) { return c.inMonth(month); }))
            Changes->show();
    });
}

// The differences line shows only for a positive count, and the change mark is cleared because the
// sheet has just read the month.
void SheetStatus::ShowMonth(int month, int year)
{
    month_ = month;
    year_ = year;
    const int differences = SheetDifferences(month, year);
    Differences->setText(
        QStringLiteral("Табель расходится с выработкой: %1 — <a href=\"check\">Проверка месяца</a>").arg(CellsCount(differences)));
    Differences->setVisible(differences > 0);
    Closed->setVisible(IsMonthClosed(month, year));
    Changes->hide();
}
