#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>
#include <functional>

class QTableView;
struct GridColumn;

// Whether a column shows a worker's name, where a find looks: the lists'
// "fio", or the papers' "worker" (name and number).
bool IsWorkerNameField(const QString &field);

// Widens the columns of `columns` that show amounts (a mask with decimals) to
// their widest text, footers and title included: money is never cut. A
// column keeps its own width when that is enough.
void FitAmountColumns(QTableView *view, const QList<GridColumn> &columns);

// A command on a grid's current row, offered in the grid's context menu and
// by a key while the grid has the focus.
void AddRowCommand(QTableView *view, const QString &text, const QKeySequence &key, const std::function<void()> &command);

// What a clerk expects of every grid, beside its own keys: a click on a
// column's title sorts by it (again: the other way); Ctrl+F finds a row by
// the start of its name and F3 the next one; Ctrl+A selects every row and
// Ctrl+C copies the selected rows with the titles, tab-separated, as a
// spreadsheet pastes them.
class GridComfort : public QObject {
    Q_OBJECT
public:
    // `sort` orders the grid's rows by a model column; `nameColumn` answers
    // the column a find looks in.
    GridComfort(QTableView *view, std::function<void(int column, Qt::SortOrder order)> sort,
                std::function<int()> nameColumn);

    // The rows' text as copied: titles, then a line per row (or the current one).
    QString CopyText() const;
    // Moves to the next row, after the current one and round to the top,
    // whose name starts with `text` (letter case aside); false when none does.
    bool FindNext(const QString &text);
    // Asks what to find ("Поиск") and finds it, or says it found nothing.
    void AskAndFind();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Finds the next row of the last name asked for; says so when there is none.
    void findOrSay();

    QTableView *view_;
    std::function<void(int, Qt::SortOrder)> sort_;
    std::function<int()> nameColumn_;
    QString wanted_;
    int sortedColumn_ = -1;
    Qt::SortOrder order_ = Qt::AscendingOrder;
};
