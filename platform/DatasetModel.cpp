/*
 * Presents a Dataset's visible rows as a Qt table model for grids, printing and export, and
 * carries text typed into a cell back into the dataset. setDataset wires the dataset's reset,
 * rowChanged and currentChanged signals to model resets, cell repaints and vertical-header
 * refreshes. Every reset runs columnsOfFields, which rebuilds the column list when none was set
 * and caches each column's field index and display mask for data(). Cells are read from
 * Dataset::valueAt through that cached index, while setData converts the text with convertForField
 * and stores it with Dataset::setValue by field name. While the dataset is appending a row, the
 * model shows one row more than the dataset's record count.
 */
#include "DatasetModel.h"

#include "Dataset.h"
#include "Format.h"

namespace {
// Turns an edited cell's text into a value for a field of `type`, and returns false when the text
// cannot be that type. Blank or whitespace-only text becomes a null value and is always accepted.
// Integer fields get a qlonglong whatever their width: " 42 " for an Int field gives 42, while
// "4x" fails. Floating fields go through parseNumber. Every other type keeps the trimmed text as a
// string, so only numeric fields can refuse input.
bool convertForField(const QString &text, QMetaType type, QVariant *out)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        *out = QVariant();
        return true;
    }
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (!ok)
            return false;
        *out = v;
        return true;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double v = 0;
        if (!parseNumber(t, &v))
            return false;
        *out = v;
        return true;
    }
    default:
        *out = t;
        return true;
    }
}
} // namespace

DatasetModel::DatasetModel(QObject *parent) : QAbstractTableModel(parent) {}

void DatasetModel::setDataset(Dataset *dataset)
{
    // The reset begins before the old dataset is let go, so views see the whole switch, columns
    // included, as one reset.
    beginResetModel();
    // Drops the handlers tied to the previous dataset; on the first call the connections are empty
    // and disconnecting them does nothing.
    disconnect(resetConn_);
    disconnect(rowConn_);
    disconnect(currentConn_);
    dataset_ = dataset;
    if (dataset_) {
        resetConn_ = connect(dataset_, &Dataset::reset, this, &DatasetModel::resetAll);
        // A changed row repaints its cells only when it lies within the model. The whole vertical
        // header is refreshed as well, because the row's marker depends on the dataset's state.
        rowConn_ = connect(dataset_, &Dataset::rowChanged, this, [this](int row) {
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            emit headerDataChanged(Qt::Vertical, 0, qMax(0, rowCount() - 1));
        });
        // The previous current row is not known here, so the whole vertical header is refreshed to
        // move the marker.
        currentConn_ = connect(dataset_, &Dataset::currentChanged, this, [this] {
            if (rowCount() > 0)
                emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
        });
    }
    columnsOfFields();
    endResetModel();
}

void DatasetModel::resetAll()
{
    beginResetModel();
    columnsOfFields();
    endResetModel();
}

// Rebuilds the per-column caches that data() reads. It runs on every reset because field positions
// can differ from one answer to the next. Without columns from setColumns, one column is made per
// field, with the field name as both field and title.
void DatasetModel::columnsOfFields()
{
    if (!ownColumns_) {
        columns_.clear();
        for (int f = 0; dataset_ && f < dataset_->fieldCount(); ++f)
            columns_ << GridColumn{dataset_->fieldName(f), dataset_->fieldName(f)};
    }
    fieldOf_.clear();
    displayMasks_.clear();
    for (const GridColumn &col : std::as_const(columns_)) {
        // A column whose field is not in the answer, or a model without a dataset, gets -1 here.
        fieldOf_ << (dataset_ ? dataset_->fieldIndex(col.field) : -1);
        displayMasks_ << GroupedMask(col.mask);
    }
}

void DatasetModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    columns_ = columns;
    // An empty list returns the model to one column per field, rebuilt on every reset.
    ownColumns_ = !columns.isEmpty();
    columnsOfFields();
    endResetModel();
}

void DatasetModel::setColumnVisible(int column, bool visible)
{
    // Only records the setting for views that read columns(): no signal is emitted, and an
    // out-of-range column is ignored. setColumnWidth behaves the same way.
    if (column >= 0 && column < columns_.size())
        columns_[column].visible = visible;
}

void DatasetModel::setColumnWidth(int column, int width)
{
    if (column >= 0 && column < columns_.size())
        columns_[column].width = width;
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !dataset_ || !dataset_->active())
        return 0;
    // While a row is being appended, the model has one extra row after the records, so the new row
    // can be shown and marked "*". For example, 5 records in Insert state give 6 rows, and the new
    // one is row 5.
    return dataset_->recordCount() + (dataset_->state() == Dataset::State::Insert ? 1 : 0);
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns_.size();
}

Qt::Alignment DatasetModel::alignmentOf(int column) const
{
    // Expects a valid column index. A column's own alignment wins; otherwise the field's type
    // decides, found by name rather than through the cache.
    const GridColumn &col = columns_.at(column);
    if (col.alignment)
        return col.alignment;
    const int field = dataset_ ? dataset_->fieldIndex(col.field) : -1;
    const bool number = field >= 0 && IsNumeric(dataset_->fieldType(field));
    return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
}

CellStyle DatasetModel::styleOf(int row, int column) const
{
    const GridColumn &col = columns_.at(column);
    // Starts from the model's font, no foreground colour and the column's background. The styler,
    // when one is set, may change any of these for this row.
    CellStyle style{font_, QColor(), col.background};
    if (styler_)
        styler_(row, col, style);
    return style;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataset_ || index.column() >= columns_.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const QVariant v = dataset_->valueAt(index.row(), fieldOf_.at(index.column()));
        // Display text has the column's mask applied. Edit text gets an empty mask, so an editor
        // opens on the value without the display formatting.
        return displayText(v, role == Qt::DisplayRole ? displayMasks_.at(index.column()) : QString());
    }
    case ValueRole:
        return dataset_->valueAt(index.row(), fieldOf_.at(index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignmentOf(index.column()));
    case Qt::FontRole:
        return styleOf(index.row(), index.column()).font;
    case Qt::ForegroundRole: {
        const QColor c = styleOf(index.row(), index.column()).foreground;
        // An invalid colour becomes a null variant, so the view falls back to its own colour.
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor c = styleOf(index.row(), index.column()).background;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || !dataset_)
            return QVariant();
        // While appending, only the extra row past the records gets a marker, and the existing
        // rows show blank.
        if (dataset_->state() == Dataset::State::Insert)
            return section == dataset_->recordCount() ? QStringLiteral("*") : QString();
        // recNo() is 1-based, and -1 without a current row; -1 becomes section -2, which matches
        // no row.
        if (section != dataset_->recNo() - 1)
            return QString();
        return dataset_->state() == Dataset::State::Edit ? QStringLiteral("I") : QStringLiteral("▶");
    }
    // Sections outside the column list are left to the base class.
    if (section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return columns_.at(section).title;
    case FieldNameRole:
        return columns_.at(section).field;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    case Qt::FontRole: {
        QFont f = font_;
        f.setBold(true);
        return f;
    }
    case Qt::ForegroundRole: {
        const QColor c = columns_.at(section).titleColor;
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default:
        return QVariant();
    }
}

void DatasetModel::setTitleColor(int column, const QColor &color)
{
    if (column < 0 || column >= columns_.size())
        return;
    columns_[column].titleColor = color;
    // Unlike width and visibility, a title colour is announced at once, so the header section
    // repaints.
    emit headerDataChanged(Qt::Horizontal, column, column);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Cells are editable only when the whole model is editable and the column is not read-only.
    // The index's column must lie within the column list.
    if (index.isValid() && editable_ && !columns_.at(index.column()).readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !dataset_ || !index.isValid())
        return false;
    const GridColumn &col = columns_.at(index.column());
    const int field = dataset_->fieldIndex(col.field);
    if (field < 0)
        return false;
    // Text equal to the cell's current unmasked text changes nothing, so setValue is not called
    // for a cell that was opened and left as it was.
    if (displayText(dataset_->valueAt(index.row(), field)) == value.toString())
        return false;
    QVariant converted;
    // Only numeric fields can fail conversion, so the refusal message asks for a number. It names
    // the column by its trimmed title.
    if (!convertForField(value.toString(), dataset_->fieldType(field), &converted)) {
        emit refused(QStringLiteral("В поле «%1» нужно ввести число.").arg(col.title.trimmed()));
        return false;
    }
    dataset_->setValue(col.field, converted);
    return true;
}
