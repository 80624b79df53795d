/*
 * Adds a list's comforts to a QTableView: header clicks that sort through the owner's function,
 * copying rows to the clipboard, select-all, and finding a row by the start of a surname.
 * GridComfort is parented to the view and filters its key presses, so it lives as long as the
 * view; the sort and name-column functions come from the owner and are called on each click or
 * search. The last sought text, wanted_, is shared by Ctrl+F and F3: F3 repeats it, or asks when
 * nothing was sought yet. AddRowCommand and FitAmountColumns are free helpers for any table.
 */
#include "GridComfort.h"

#include "DatasetModel.h"
#include "Format.h"
#include "RowSource.h"
#include "Handler.h"
#include "Messages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QSet>
#include <QStyle>
#include <QTableView>
#include <algorithm>
#include <cmath>

bool IsWorkerNameField(const QString &field)
{
    return field == QLatin1String("fio") || field == QLatin1String("worker");
}

GridComfort::GridComfort(QTableView *view, std::function<void(int, Qt::SortOrder)> sort, std::function<int()> nameColumn)
    : QObject(view), view_(view), sort_(std::move(sort)), nameColumn_(std::move(nameColumn))
{
    // Extended selection lets Ctrl+C take several rows at once.
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView *header = view->horizontalHeader();
    header->setSectionsClickable(true);
    // No arrow shows until the user first sorts by a column.
    header->setSortIndicatorShown(false);
    handle(header, &QHeaderView::sectionClicked, this, [this, header](int column) {
        // The first click on a column sorts it ascending, a second on the same column descending,
        // a third ascending again; another column starts ascending.
        order_ = column == sortedColumn_ && order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        sortedColumn_ = column;
        // sort_ does the sorting itself; the arrow only follows the order it was asked for.
        sort_(column, order_);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, order_);
    });
    view->installEventFilter(this);
}

// Tab-separated text: the header line, then the chosen rows in model order, visible columns only,
// as a spreadsheet pastes it.
QString GridComfort::CopyText() const
{
    const QAbstractItemModel *model = view_->model();
    QList<int> rows;
    for (const QModelIndex &i : view_->selectionModel()->selectedRows())
        rows << i.row();
    // With no selected rows the current row is copied; with no current row either, only the header
    // line.
    if (rows.isEmpty() && view_->currentIndex().isValid())
        rows << view_->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        if (!view_->isColumnHidden(c))
            columns << c;
    auto line = [&](const std::function<QString(int)> &cell) {
        QStringList cells;
        for (int c : columns)
            cells << cell(c).replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        return cells.join(QLatin1Char('\t'));
    };
    QStringList lines{line([&](int c) { return model->headerData(c, Qt::Horizontal).toString(); })};
    for (int r : rows)
        lines << line([&](int c) { return model->index(r, c).data().toString(); });
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool GridComfort::FindNext(const QString &text)
{
    const QString wanted = text.trimmed();
    const QAbstractItemModel *model = view_->model();
    const int rows = model->rowCount();
    const int column = nameColumn_();
    // A negative column means the list has no surname column, and nothing is searched.
    if (wanted.isEmpty() || rows == 0 || column < 0)
        return false;
    // The search starts after the current row and wraps round: with 5 rows and current row 3 it
    // tries 4, 0, 1, 2, 3, so a repeated F3 moves on to the next match and the current row comes
    // last.
    const int from = view_->currentIndex().isValid() ? view_->currentIndex().row() : -1;
    for (int step = 1; step <= rows; ++step) {
        const int r = (from + step) % rows;
        // Matches by the start of the trimmed cell, ignoring case: "ив" finds "Иванов".
        if (model->index(r, column).data().toString().trimmed().startsWith(wanted, Qt::CaseInsensitive)) {
            view_->setCurrentIndex(model->index(r, column));
            view_->scrollTo(model->index(r, column));
            return true;
        }
    }
    return false;
}

void GridComfort::AskAndFind()
{
    QInputDialog ask(view_);
    ask.setObjectName(QStringLiteral("FindDialog"));
    ask.setWindowTitle(QStringLiteral("Поиск"));
    ask.setLabelText(QStringLiteral("Начало фамилии (F3 — следующий):"));
    // The dialog opens with the last sought text; cancelling keeps wanted_ as it was.
    ask.setTextValue(wanted_);
    if (ask.exec() != QDialog::Accepted)
        return;
    wanted_ = ask.textValue();
    findOrSay();
}

void GridComfort::findOrSay()
{
    // A beep is no answer on a workstation without sound.
    if (!wanted_.trimmed().isEmpty() && !FindNext(wanted_))
        Messages::info(QStringLiteral("Не найдено: «%1».").arg(wanted_.trimmed()), QStringLiteral("Поиск"));
}

// Only key presses are examined; returning true consumes the key, false lets the view handle it.
bool GridComfort::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->matches(QKeySequence::Copy)) {
        QApplication::clipboard()->setText(CopyText());
        return true;
    }
    if (key->matches(QKeySequence::SelectAll)) {
        view_->selectAll();
        return true;
    }
    if (key->matches(QKeySequence::Find)) {
        runHandler([this] { AskAndFind(); });
        return true;
    }
    // Only a bare F3; F3 with any modifier reaches the view.
    if (key->key() == Qt::Key_F3 && key->modifiers() == Qt::NoModifier) {
        if (wanted_.isEmpty())
            runHandler([this] { AskAndFind(); });
        else
            findOrSay();
        return true;
    }
    return false;
}

void AddRowCommand(QTableView *view, const QString &text, const QKeySequence &key, const std::function<void()> &command)
{
    // The action is owned by the view; its shortcut works only while the view has the focus, and
    // it also appears in the view's context menu.
    auto *action = new QAction(text, view);
    action->setShortcut(key);
    action->setShortcutContext(Qt::WidgetShortcut);
    view->addAction(action);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    handle(action, &QAction::triggered, view, command);
}

namespace {
// The shape an amount takes under a mask of fixed decimals, told by its value
// alone: the digits before the point and a sign. The largest amount of a shape
// prints at least as wide as the others, digit for digit; -1 when the value is
// no plain number, whose text must be measured.
int shapeKey(const QVariant &raw, int decimals)
{
    // Only plain numeric types have a shape; strings and other values give -1 and are measured by
    // their text.
    switch (raw.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return -1;
    }
    const double value = raw.toDouble();
    if (!std::isfinite(value))
        return -1;
    const double rounded = std::fabs(RoundTo(value, decimals));
    // The magnitude is rounded first, since it is printed rounded: 999.996 with 2 decimals prints
    // "1 000,00", four digits.
    int digits = 1;
    for (double bound = 10; bound <= rounded; bound *= 10)
        ++digits;
    // Digits times two plus one for a minus: 1234.5 gives 8, -1234.5 gives 9, so signed and
    // unsigned amounts of a length never share a key.
    return digits * 2 + (value < 0 ? 1 : 0);
}
} // namespace

void FitAmountColumns(QTableView *view, const QList<GridColumn> &columns)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    QFont bold = view->font();
    bold.setBold(true); // group footers and totals print bold
    const QFontMetrics metrics(bold);
    // Twice the focus frame's margin plus 10 pixels, so the widest text is not clipped.
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 10;
    // The widest digit of the bold font replaces every digit when measuring, so a shape's width
    // does not depend on its digits.
    QChar widestDigit = QLatin1Char('0');
    for (char d = '1'; d <= '9'; ++d)
        if (metrics.horizontalAdvance(QLatin1Char(d)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QLatin1Char(d);
    // An amount's width is that of its shape: every digit stands in for the
    // font's widest, so each shape (say "0 000,00") is measured once however
    // many amounts have it (measuring shapes the text, and a list has thousands).
    auto shapeOf = [&](QString text) {
        for (QChar &ch : text)
            if (ch.isDigit())
                ch = widestDigit;
        return text;
    };
    for (int c = 0; c < columns.size() && c < model->columnCount(); ++c) {
        const QString &mask = columns[c].mask;
        const int point = mask.indexOf(QLatin1Char('.'));
        // Columns without a point in their mask, hidden ones and those beyond the model's columns
        // keep their width.
        if (!columns[c].visible || point < 0)
            continue;
        // Under fixed decimals ("0.00") the shape follows from the value, and
        // only the largest amount of each shape is formatted; decimals that
        // may go ("0.00##") are read from every text.
        const QStringView decimals = QStringView(mask).mid(point + 1);
        // "0.00" counts as fixed and "0.00##" does not; a mask ending at its point is fixed with
        // no decimals.
        const bool fixed = std::all_of(decimals.begin(), decimals.end(), [](QChar ch) { return ch == QLatin1Char('0'); });
        // The header's text is the narrowest the column may get.
        int widest = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString());
        QHash<int, std::pair<double, int>> largestOfShape; // shape -> (magnitude, row)
        QSet<QString> measured;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            if (fixed) {
                const QVariant raw = index.data(ValueRole);
                // A null value prints empty and takes no width; a missing ValueRole gives an
                // invalid variant, which is measured by its text.
                if (raw.isValid() && raw.isNull())
                    continue;
                if (const int key = shapeKey(raw, int(decimals.size())); key >= 0) {
                    const double magnitude = std::fabs(raw.toDouble());
                    auto largest = largestOfShape.find(key);
                    // Each shape keeps the row of its largest magnitude, whose text is formatted
                    // once after the loop.
                    if (largest == largestOfShape.end())
                        largestOfShape.insert(key, {magnitude, r});
                    else if (magnitude > largest->first)
                        *largest = {magnitude, r};
                    continue;
                }
            }
            const QString shape = shapeOf(index.data().toString());
            // A shape already measured in this column is not measured again.
            if (!measured.contains(shape)) {
                measured.insert(shape);
                widest = qMax(widest, metrics.horizontalAdvance(shape));
            }
        }
        for (const auto &[magnitude, row] : std::as_const(largestOfShape))
            widest = qMax(widest, metrics.horizontalAdvance(shapeOf(model->index(row, c).data().toString())));
        // The column keeps at least the width its GridColumn gives.
        view->setColumnWidth(c, qMax(columns[c].width, widest + padding));
    }
}
