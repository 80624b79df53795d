/*
 * Shows a Dataset in a table view and keeps the view's current row and the dataset's cursor in
 * step both ways. The dataset's currentChanged and the model's reset move the view through
 * followDataset, and the view's currentChanged moves the dataset through setRecNo. The syncing_
 * flag marks each hand-over so the echo from the other side is ignored. Column specs live in the
 * model and applyColumns pushes them onto the view, so widths and visibility survive a change of
 * dataset. Double-clicks and keys edit in place or append a record when the grid is editable, or
 * raise dblClick when it is read-only.
 */
#include "DataGrid.h"

#include "Dataset.h"
#include "Messages.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {
// Keeps a cell's own colours on the selected row too, so marks stay readable.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // A selected row would paint all its text in the highlight colour. A cell whose model gives a
    // foreground colour keeps that colour as its highlighted text, so a red mark stays red on the
    // current row.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        const QVariant fg = index.data(Qt::ForegroundRole);
        if (fg.isValid() && (option->state & QStyle::State_Selected))
            option->palette.setColor(QPalette::HighlightedText, fg.value<QColor>());
    }
};
} // namespace

DataGrid::DataGrid(QWidget *parent, const QString &name) : QTableView(parent), model_(new DatasetModel(this))
{
    setObjectName(name);
    model_->setFont(font());
    setModel(model_);
    connect(model_, &DatasetModel::refused, this, [](const QString &message) { Messages::error(message); });
    setItemDelegate(new CellDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setStretchLastSection(false);
    // A reset (new rows, a refilter or a sort) loses the view's current index, so it is set again
    // from the dataset's cursor.
    connect(model_, &QAbstractItemModel::modelReset, this, &DataGrid::followDataset);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { FitAmountColumns(this, model_->columns()); });
    // Clicking a title sorts the dataset itself by that column's field, and only while the dataset
    // is open and the column has a spec. The second callback tells find which column to search.
    Comfort = new GridComfort(
        this,
        [this](int column, Qt::SortOrder order) {
            if (Dataset *ds = dataset(); ds && ds->active() && column < columns().size())
                ds->sortBy(columns()[column].field, order);
        },
        [this] { return nameColumn(); });
}

// Returns the first visible column whose field IsWorkerNameField accepts, else the first visible
// column, else -1 when every column is hidden.
int DataGrid::nameColumn() const
{
    int first = -1;
    for (int c = 0; c < columns().size(); ++c) {
        if (isColumnHidden(c))
            continue;
        if (IsWorkerNameField(columns()[c].field))
            return c;
        if (first < 0)
            first = c;
    }
    return first;
}

void DataGrid::setDataset(Dataset *dataset)
{
    // Drops the link to the previous dataset so that its cursor moves no longer steer this grid.
    disconnect(currentConn_);
    model_->setDataset(dataset);
    if (dataset)
        currentConn_ = connect(dataset, &Dataset::currentChanged, this, &DataGrid::followDataset);
    applyColumns();
    followDataset();
}

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    model_->setColumns(columns);
    applyColumns();
}

void DataGrid::applyColumns()
{
    const QList<GridColumn> &cols = model_->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnWidth(i, cols[i].width);
        setColumnHidden(i, !cols[i].visible);
    }
    FitAmountColumns(this, cols);
}

void DataGrid::setColumnVisible(int column, bool visible)
{
    // Sets the spec in the model as well as in the view, so applyColumns keeps the change when the
    // dataset is swapped.
    model_->setColumnVisible(column, visible);
    setColumnHidden(column, !visible);
}

void DataGrid::setColumnSpecWidth(int column, int width)
{
    model_->setColumnWidth(column, width);
    setColumnWidth(column, width);
}

void DataGrid::setIndicator(bool on)
{
    verticalHeader()->setVisible(on);
    verticalHeader()->setMinimumWidth(on ? 14 : 0);
}

void DataGrid::followDataset()
{
    Dataset *ds = dataset();
    // syncing_ means the move came from currentChanged below, so the view is already where the
    // dataset is.
    if (!ds || syncing_)
        return;
    syncing_ = true;
    int row = -1;
    // While inserting, the new record is the extra row after the last one (recordCount). Otherwise
    // recNo is 1-based, so record 3 is row 2. A recNo of -1 (no record) leaves row at -1, and the
    // selection is cleared.
    if (ds->state() == Dataset::State::Insert)
        row = ds->recordCount();
    else if (ds->recNo() > 0)
        row = ds->recNo() - 1;
    if (row >= 0) {
        // The view keeps its column when the row changes, and takes column 0 when it had no
        // current cell.
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        const QModelIndex idx = model_->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(idx);
    } else {
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (syncing_)
        return;
    Dataset *ds = dataset();
    // colExit fires only on a move from one column to another. colEnter fires on such a move and
    // on the first current cell, after the dataset has moved.
    const bool columnMoved = previous.isValid() && current.isValid() && previous.column() != current.column();
    if (columnMoved)
        emit colExit();
    // The insert row (row == recordCount) is not a record, so it is not passed on. syncing_ keeps
    // the dataset's currentChanged from moving the view again. Moving the dataset posts or drops
    // its pending edit.
    if (ds && current.isValid() && current.row() != previous.row() && current.row() < ds->recordCount()) {
        syncing_ = true;
        ds->setRecNo(current.row() + 1);
        syncing_ = false;
    }
    if (columnMoved || (current.isValid() && !previous.isValid()))
        emit colEnter();
}

void DataGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    // An editable grid opens the cell editor on a double-click; a read-only one reports dblClick
    // instead.
    if (editable()) {
        QTableView::mouseDoubleClickEvent(event);
        return;
    }
    emit dblClick();
    event->accept();
}

void DataGrid::keyPressEvent(QKeyEvent *event)
{
    Dataset *ds = dataset();
    // Only when no editor is open, so Insert and Down inside an editor keep their usual meaning.
    if (editable() && ds && ds->active() && state() != QAbstractItemView::EditingState) {
        // An empty dataset counts as being on the last row. Down while already inserting falls
        // through to the view, so only one new record is open at a time.
        const bool onLast = currentIndex().row() == ds->recordCount() - 1 || ds->isEmpty();
        if (event->key() == Qt::Key_Insert || (event->key() == Qt::Key_Down && onLast &&
                                               ds->state() != Dataset::State::Insert)) {
            ds->append();
            emit colEnter();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}
