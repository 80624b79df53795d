/*
 * Turns a dataset model's flat rows into a grouped table and shows it. GroupingModel keeps an
 * index of rows, each a group title, a source detail row or a footer, and rebuilds it from scratch
 * whenever the source resets. Detail rows pass every role to the source; title and footer rows are
 * drawn from per-group names and sums. GroupGrid owns the model, spans each title across the
 * columns, refits amount columns after each rebuild, and finds the user's row again by its
 * identity text.
 */
#include "GroupGrid.h"

#include "Dataset.h"
#include "GridComfort.h"

#include "Format.h"
#include "GroupWalk.h"

#include <QHeaderView>

GroupingModel::GroupingModel(QObject *parent) : QAbstractTableModel(parent) {}

void GroupingModel::setSource(DatasetModel *source, const QString &keyField, const QString &nameField,
                              const QStringList &sumFields, const QString &labelField, const QString &footerLabel)
{
    // Only this model's own connections to the old source are cut, so a second call does not leave
    // rebuild() tied to a stale source.
    if (source_)
        disconnect(source_, nullptr, this, nullptr);
    source_ = source;
    keyField_ = keyField;
    nameField_ = nameField;
    sumColumns_.clear();
    // Sum and label columns are found by matching field names; a label field that matches no
    // column leaves labelColumn_ as it was (0 at first).
    for (int c = 0; c < source->columns().size(); ++c) {
        if (sumFields.contains(source->columns()[c].field))
            sumColumns_ << c;
        if (source->columns()[c].field == labelField)
            labelColumn_ = c;
    }
    footerLabel_ = footerLabel;
    connect(source_, &QAbstractItemModel::modelReset, this, &GroupingModel::rebuild);
    connect(source_, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    rebuild();
}

void GroupingModel::rebuild()
{
    beginResetModel();
    rows_.clear();
    groups_.clear();
    Dataset *ds = source_ ? source_->dataset() : nullptr;
    const int n = source_ ? source_->rowCount() : 0;
    const int keyField = ds ? ds->fieldIndex(keyField_) : -1;
    const int nameField = ds ? ds->fieldIndex(nameField_) : -1;
    // With one level, step() answers 0 on the first row and whenever the key differs from the
    // previous row's, and -1 otherwise.
    GroupWalk walk(1);
    for (int r = 0; r < n; ++r) {
        // A new key closes the previous group with its footer before opening the next. Keys A, A,
        // B give group A, detail 0, detail 1, footer A, group B, detail 2, footer B. Equal keys
        // that are not adjacent start separate groups.
        if (walk.step({ds->valueAt(r, keyField)}) == 0) {
            if (r > 0)
                rows_.append({RowKind::Footer, -1, int(groups_.size()) - 1});
            // The group's name comes, trimmed, from the group's first row.
            groups_.append({ds->valueAt(r, nameField).toString().trimmed(), {}});
            rows_.append({RowKind::Group, -1, int(groups_.size()) - 1});
        }
        rows_.append({RowKind::Detail, r, int(groups_.size()) - 1});
        for (int c : sumColumns_) {
            const int field = ds->fieldIndex(source_->columns().value(c).field);
            groups_.last().sums[c] += ds->valueAt(r, field).toDouble();
        }
    }
    // The last group's footer is added here, since no key change follows it; an empty source gives
    // no rows at all.
    if (!groups_.isEmpty())
        rows_.append({RowKind::Footer, -1, int(groups_.size()) - 1});
    endResetModel();
}

int GroupingModel::sourceRow(int row) const
{
    // An out-of-range row yields a value-initialized Row, whose kind is Group, so it also answers
    // -1.
    return rows_.value(row).kind == RowKind::Detail ? rows_.value(row).sourceRow : -1;
}

QString GroupingModel::rowIdentity(int row) const
{
    if (row < 0 || row >= rows_.size())
        return QString();
    // Joins kind, group name and label-column text with newlines. Rows that show the same of these
    // share an identity, and rowOfIdentity() then returns the first of them.
    return QString::number(int(rows_[row].kind)) + QLatin1Char('\n') + groups_.value(rows_[row].group).name +
           QLatin1Char('\n') + data(index(row, labelColumn_), Qt::DisplayRole).toString();
}

int GroupingModel::rowOfIdentity(const QString &identity) const
{
    for (int r = 0; r < rows_.size(); ++r)
        if (rowIdentity(r) == identity)
            return r;
    return -1;
}

double GroupingModel::groupSum(int group, int column) const
{
    return groups_.value(group).sums.value(column);
}

int GroupingModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows_.size();
}

int GroupingModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->columnCount();
}

QVariant GroupingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !source_ || index.row() >= rows_.size())
        return QVariant();
    const Row &row = rows_[index.row()];
    // Detail rows answer every role from their source row, so their text, font and alignment are
    // the source's own.
    if (row.kind == RowKind::Detail)
        return source_->data(source_->index(row.sourceRow, index.column()), role);
    switch (role) {
    case Qt::DisplayRole:
        if (row.kind == RowKind::Group)
            return index.column() == labelColumn_ ? groups_[row.group].name : QVariant();
        if (index.column() == labelColumn_)
            return footerLabel_;
        // Footer sums use the column's mask, or #0.00 when it has none, passed through
        // GroupedMask; the other footer cells stay empty.
        if (sumColumns_.contains(index.column()))
            return formatMask(groups_[row.group].sums.value(index.column()),
                              GroupedMask(source_->columns().value(index.column()).mask.isEmpty()
                                              ? QStringLiteral("#0.00")
                                              : source_->columns().value(index.column()).mask));
        return QVariant();
    case Qt::FontRole: {
        // Title and footer rows use the source's font made bold; GroupGrid::setSource() first
        // gives the source the grid's font.
        QFont f = source_->font();
        f.setBold(true);
        return f;
    }
    case Qt::TextAlignmentRole:
        // Titles sit left whatever the label column's alignment. Footer cells follow their source
        // column's alignment, so sums line up under the amounts.
        return row.kind == RowKind::Group ? QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter))
                                          : QVariant::fromValue(source_->alignmentOf(index.column()));
    case Qt::BackgroundRole:
        return row.kind == RowKind::Group ? QVariant(QColor(224, 224, 224)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant GroupingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || !source_)
        return QVariant();
    return source_->headerData(section, orientation, role);
}

GroupGrid::GroupGrid(QWidget *parent, const QString &name) : QTableView(parent), grouping_(new GroupingModel(this))
{
    setObjectName(name);
    setModel(grouping_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setHighlightSections(false);
    // The three slots on modelReset run in connection order: spans are set first, then the current
    // row is restored and the amount columns are refitted to the new texts.
    connect(grouping_, &QAbstractItemModel::modelReset, this, &GroupGrid::spanGroupRows);
    // A reload ("Обновить", another copy's change, a sort) keeps the row the user stands on.
    // The row is remembered as the user reaches it: at a reset the source already holds the new rows.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &GroupGrid::rememberCurrent);
    connect(grouping_, &QAbstractItemModel::modelReset, this, &GroupGrid::restoreCurrent);
    connect(grouping_, &QAbstractItemModel::modelReset, this, [this] {
        if (grouping_->source())
            FitAmountColumns(this, grouping_->source()->columns());
    });
    // Sorting orders the lines within their groups; the groups keep their order.
    new GridComfort(
        this,
        [this](int column, Qt::SortOrder order) {
            DatasetModel *source = grouping_->source();
            // A sort is skipped while the dataset is closed or for a column the source does not
            // have; the key field is passed to sortBy() as well.
            if (source && source->dataset() && source->dataset()->active() && column < source->columns().size())
                source->dataset()->sortBy(source->columns()[column].field, order, grouping_->keyField());
        },
        [this] {
            // Looks for the first column showing a worker's name, or uses column 0 when none does.
            const DatasetModel *source = grouping_->source();
            for (int c = 0; source && c < source->columns().size(); ++c)
                if (IsWorkerNameField(source->columns()[c].field))
                    return c;
            return 0;
        });
}

void GroupGrid::setSource(DatasetModel *source, const QString &keyField, const QString &nameField,
                          const QStringList &sumFields, const QString &labelField, const QString &footerLabel)
{
    // The font is set before the grouping model rebuilds, since data() derives the bold title and
    // footer font from it.
    source->setFont(font());
    grouping_->setSource(source, keyField, nameField, sumFields, labelField, footerLabel);
    applyColumns();
}

void GroupGrid::applyColumns()
{
    // Needs setSource() to have run. Each view column takes the source's width and visibility, and
    // then amount columns may widen past those widths.
    const QList<GridColumn> &cols = grouping_->source()->columns();
    for (int i = 0; i < cols.size(); ++i) {
        setColumnWidth(i, cols[i].width);
        setColumnHidden(i, !cols[i].visible);
    }
    FitAmountColumns(this, cols);
}

void GroupGrid::rememberCurrent(const QModelIndex &at)
{
    // An invalid index is ignored, so a cleared current row does not wipe the identity remembered
    // before a reset.
    if (!at.isValid())
        return;
    current_ = grouping_->rowIdentity(at.row());
    currentColumn_ = at.column();
}

void GroupGrid::restoreCurrent()
{
    // Nothing happens when no row was remembered or no row has that identity any more; otherwise
    // the remembered column is reused.
    const int row = current_.isEmpty() ? -1 : grouping_->rowOfIdentity(current_);
    if (row < 0)
        return;
    const QModelIndex at = grouping_->index(row, currentColumn_);
    setCurrentIndex(at);
    scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void GroupGrid::spanGroupRows()
{
    clearSpans();
    // Each title row spans from the label column to the last column, so a long group name is not
    // cut at the label column's border; clearSpans() first drops the spans of the old rows.
    for (int r = 0; r < grouping_->rowCount(); ++r)
        if (grouping_->rowKind(r) == GroupingModel::RowKind::Group)
            setSpan(r, grouping_->labelColumn(), 1, grouping_->columnCount() - grouping_->labelColumn());
}
