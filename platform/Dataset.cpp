/*
 * Holds a statement's answer in memory as a record set that can be navigated, filtered, sorted and
 * edited. Rows stay in the AnswerRows they were read into until needed: an empty entry in rows_
 * means the row is still read from answer_ by its position, and settle copies them all out before
 * anything reorders or removes rows. visible_ lists the rows_ indexes the filter lets through, in
 * display order, and cur_ indexes visible_. Edits go into buffer_ and reach the database only
 * through the RowWriter's functions in post and remove. The reset, currentChanged and rowChanged
 * signals tell views what to redraw.
 */
#include "Dataset.h"

#include "Connection.h"
#include "DbError.h"
#include "Format.h"

#include <algorithm>
#include <stdexcept>

Dataset::Dataset(Connection *connection, const QString &name, QObject *parent)
    : QObject(parent), connection_(connection)
{
    setObjectName(name);
}

void Dataset::setSql(const QString &sql)
{
    sql_ = sql;
    params_.setSql(sql);
}

void Dataset::addSql(const QString &line)
{
    setSql(sql_.isEmpty() ? line : sql_ + QLatin1Char('\n') + line);
}

void Dataset::setTable(const QString &table, const QString &orderBy)
{
    QString sql = QStringLiteral("select * from ") + table;
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + orderBy;
    setSql(sql);
}

void Dataset::setWriter(const RowWriter &writer)
{
    writer_ = writer;
    // The key is kept in lower case, like the names fieldIndex_ holds.
    writer_.key = writer.key.toLower();
}

void Dataset::install(AnswerRows &&answer)
{
    fields_ = answer.fields();
    fieldIndex_.clear();
    // Names are matched without regard to case. When two columns share a name (a join's two "id"),
    // the first one wins.
    for (int i = 0; i < fields_.size(); ++i) {
        const QString key = fields_[i].name.toLower();
        if (!fieldIndex_.contains(key))
            fieldIndex_.insert(key, i);
    }
    // Each row starts empty, meaning it is still in answer_. rowValue reads it from there until
    // settle or post fills it.
    rows_ = QVector<QVector<QVariant>>(answer.size());
    answer_ = std::move(answer);
    state_ = State::Browse;
    buffer_.clear();
    modifiedFields_.clear();
    rebuildVisible();
    cur_ = visible_.isEmpty() ? -1 : 0;
    eof_ = visible_.isEmpty();
}

void Dataset::open()
{
    if (active())
        return;
    // fromReader_ reads through Connection::reader() instead of the main connection.
    install(readAnswer(fromReader_ ? connection_->reader() : connection_, params_));
    emit reset();
    emit currentChanged();
}

void Dataset::close()
{
    if (!active())
        return;
    state_ = State::Inactive;
    answer_ = AnswerRows();
    rows_.clear();
    visible_.clear();
    buffer_.clear();
    modifiedFields_.clear();
    cur_ = -1;
    eof_ = true;
    emit reset();
    emit currentChanged();
}

void Dataset::reopen(int recNo)
{
    // Rereads even when the dataset is already open. A recNo outside the new rows leaves the
    // cursor where install put it, on the first record.
    install(readAnswer(fromReader_ ? connection_->reader() : connection_, params_));
    if (recNo >= 1 && recNo <= visible_.size())
        cur_ = recNo - 1;
    emit reset();
    emit currentChanged();
}

void Dataset::refresh()
{
    if (!active())
        return;
    // A pending edit is posted, or dropped when nothing changed, before the reread so that it is
    // not lost. Only a writable dataset has a key to keep its record by.
    browseMode();
    reopenKeeping(writer_.insert ? writer_.key : QString());
}

void Dataset::reopenKeeping(const QString &keyField)
{
    const int f = fieldIndex(keyField);
    // The key is taken before the reread, because the rows are replaced. Example: the current
    // record was 5th and is 7th after the reread. reopen puts the cursor on 5, then locate moves
    // it to 7. A key that is gone or null leaves the cursor on 5.
    const QVariant key = f >= 0 && cur_ >= 0 && cur_ < visible_.size() ? rowValue(visible_[cur_], f) : QVariant();
    reopen(recNo());
    if (key.isValid() && !key.isNull())
        locate(keyField, key);
}

int Dataset::recNo() const
{
    // 1-based; -1 while a new record is being entered or when there is no current record.
    if (state_ == State::Insert || cur_ < 0)
        return -1;
    return cur_ + 1;
}

void Dataset::setRecNo(int recNo)
{
    if (recNo >= 1 && recNo <= visible_.size())
        moveTo(recNo - 1);
}

void Dataset::moveTo(int index)
{
    // Leaving a record ends its edit first: it is posted when modified and dropped otherwise. An
    // exception from the writer stops the move.
    browseMode();
    const int old = cur_;
    cur_ = index;
    // Any move clears eof_ unless there are no rows. currentChanged is sent only for a real move.
    eof_ = visible_.isEmpty();
    if (old != cur_)
        emit currentChanged();
}

void Dataset::first()
{
    if (visible_.isEmpty()) {
        browseMode();
        eof_ = true;
        return;
    }
    moveTo(0);
}

void Dataset::last()
{
    if (!visible_.isEmpty())
        moveTo(visible_.size() - 1);
}

void Dataset::next()
{
    if (cur_ + 1 < visible_.size()) {
        moveTo(cur_ + 1);
    } else {
        // Past the last record the cursor stays on it and only eof_ is set, so a loop that reads
        // and then calls next ends after the last row.
        browseMode();
        eof_ = true;
    }
}

void Dataset::prior()
{
    if (cur_ > 0)
        moveTo(cur_ - 1);
}

int Dataset::fieldIndex(const QString &name) const
{
    return fieldIndex_.value(name.toLower(), -1);
}

QVariant Dataset::value(const QString &field) const
{
    const int i = fieldIndex(field);
    if (i < 0)
        return QVariant();
    // While editing or inserting, the value is the pending one in buffer_, not the stored row.
    if (state_ == State::Edit || state_ == State::Insert)
        return buffer_.value(i);
    if (cur_ < 0)
        return QVariant();
    return rowValue(visible_[cur_], i);
}

QString Dataset::text(const QString &field) const
{
    return value(field).toString();
}

int Dataset::intValue(const QString &field) const
{
    const QVariant v = value(field);
    // A double is rounded to the nearest integer (2.6 gives 3) rather than cut off by toInt.
    if (v.typeId() == QMetaType::Double)
        return qRound(v.toDouble());
    return v.toInt();
}

double Dataset::number(const QString &field) const
{
    return value(field).toDouble();
}

QVariant Dataset::valueAt(int visibleRow, int field) const
{
    // Row numbers here are display positions. One past the last is the new record while inserting,
    // and the current row shows its unsaved values while it is edited.
    if (visibleRow == visible_.size() && state_ == State::Insert)
        return buffer_.value(field);
    if (visibleRow < 0 || visibleRow >= visible_.size())
        return QVariant();
    if (visibleRow == cur_ && state_ == State::Edit)
        return buffer_.value(field);
    return rowValue(visible_[visibleRow], field);
}

QVariant Dataset::rowValue(int row, int field) const
{
    // row is an index into rows_, not a display position.
    if (row < 0 || row >= rows_.size())
        return QVariant();
    const QVector<QVariant> &values = rows_[row];
    return values.isEmpty() ? answer_.value(row, field) : values.value(field);
}

QVector<QVariant> Dataset::rowAt(int row) const
{
    const QVector<QVariant> &values = rows_.at(row);
    return values.isEmpty() ? answer_.row(row) : values;
}

void Dataset::settle()
{
    // Copies every row still held by answer_ into rows_ and drops answer_. It must run before
    // rows_ is reordered or shortened, because answer_ is read by original position.
    for (int i = 0; i < answer_.size() && i < rows_.size(); ++i)
        if (rows_[i].isEmpty())
            rows_[i] = answer_.row(i);
    answer_ = AnswerRows();
}

void Dataset::rebuildVisible()
{
    visible_.clear();
    visible_.reserve(rows_.size());
    // A row is shown when filtering is off, when no predicate is set, or when the predicate
    // accepts it.
    for (int i = 0; i < rows_.size(); ++i)
        if (!filtered_ || !filter_ || filter_(*this, i))
            visible_.push_back(i);
    const int f = fieldIndex(sortField_);
    // Without a known sort field, the rows keep the statement's order.
    if (f < 0)
        return;
    // The comparator reads rows_ directly, so every row has to be copied out of answer_ first.
    settle();
    // A group keeps its place: the rank of its first row in the statement's order.
    const int w = fieldIndex(sortWithin_);
    // Groups are ranked by first appearance. With group values B, A, B, group B gets 0 and A gets
    // 1, so all B rows come before all A rows whatever the sort field holds. Without a group field
    // every row is in group 0.
    QHash<QString, int> rank;
    QVector<int> groupOf(rows_.size(), 0);
    if (w >= 0)
        for (int i = 0; i < rows_.size(); ++i) {
            const QString group = rows_[i][w].toString();
            auto at = rank.find(group);
            if (at == rank.end())
                at = rank.insert(group, int(rank.size()));
            groupOf[i] = *at;
        }
    const bool down = sortOrder_ == Qt::DescendingOrder;
    // stable_sort keeps the statement's order among equal values. Descending swaps the arguments,
    // which also moves nulls to the end.
    std::stable_sort(visible_.begin(), visible_.end(), [&](int a, int b) {
        if (groupOf[a] != groupOf[b])
            return groupOf[a] < groupOf[b];
        return down ? lessValue(rows_[b][f], rows_[a][f]) : lessValue(rows_[a][f], rows_[b][f]);
    });
}

void Dataset::sortBy(const QString &field, Qt::SortOrder order, const QString &within)
{
    sortField_ = field;
    sortOrder_ = order;
    sortWithin_ = within;
    refilter();
}

bool Dataset::lessValue(const QVariant &a, const QVariant &b)
{
    // A null sorts before any value, and two nulls are equal.
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() < b.toDate();
    // Values compare as numbers only when neither side is a string. Strings are compared by
    // locale, ignoring blanks at their ends.
    if (a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString && a.canConvert<double>() &&
        b.canConvert<double>())
        return a.toDouble() < b.toDouble();
    return QString::localeAwareCompare(a.toString().trimmed(), b.toString().trimmed()) < 0;
}

void Dataset::refilter()
{
    if (!active())
        return;
    browseMode();
    // Remembers the current record by its rows_ index, which survives the rebuild while display
    // positions do not.
    const int row = cur_ >= 0 && cur_ < visible_.size() ? visible_[cur_] : -1;
    rebuildVisible();
    // The current record stays current while the filter lets it through.
    const int at = row >= 0 ? int(visible_.indexOf(row)) : -1;
    // Falls back to the first visible record, or -1 when nothing passes the filter.
    cur_ = at >= 0 ? at : visible_.isEmpty() ? -1 : 0;
    eof_ = visible_.isEmpty();
    emit reset();
    emit currentChanged();
}

void Dataset::setFilter(Predicate predicate)
{
    filter_ = std::move(predicate);
    // A new predicate takes effect now only if filtering is on; otherwise setFiltered(true)
    // applies it later.
    if (filtered_)
        refilter();
}

void Dataset::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    refilter();
}

Dataset::Predicate Dataset::beginsWith(const QString &field, const QString &text)
{
    return [field, text](const Dataset &ds, int row) {
        // A prefix match on the field's text that ignores case; row is a rows_ index.
        return ds.rowValue(row, field).toString().startsWith(text, Qt::CaseInsensitive);
    };
}

Dataset::Predicate Dataset::contains(const QString &field, const QString &text)
{
    return [field, text](const Dataset &ds, int row) {
        return ds.rowValue(row, field).toString().contains(text, Qt::CaseInsensitive);
    };
}

Dataset::Predicate Dataset::equals(const QString &field, const QVariant &value)
{
    return [field, value](const Dataset &ds, int row) { return sameValue(ds.rowValue(row, field), value); };
}

bool Dataset::sameValue(const QVariant &a, const QVariant &b)
{
    // Two nulls match, and a null never matches a value.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    bool okA = false;
    bool okB = false;
    const double da = a.toDouble(&okA);
    const double db = b.toDouble(&okB);
    // When both sides read as numbers they compare numerically, so "05" equals 5 and "2.50" equals
    // 2.5. Otherwise they compare as text.
    if (okA && okB)
        return da == db;
    return a.toString() == b.toString();
}

bool Dataset::locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    // Searches only the visible records, in display order, and stops at the first match. When
    // nothing matches, the cursor does not move.
    for (int i = 0; i < visible_.size(); ++i) {
        if (sameValue(rowValue(visible_[i], f), value)) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

void Dataset::browseMode()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    if (modified())
        post();
    else
        cancel();
}

void Dataset::append()
{
    // A dataset counts as editable only when its writer has an insert function. append throws
    // std::logic_error otherwise, and also when the dataset is closed.
    if (!writer_.insert)
        throw std::logic_error("dataset is not editable: " + objectName().toStdString());
    if (!active())
        throw std::logic_error("dataset is closed: " + objectName().toStdString());
    browseMode();
    state_ = State::Insert;
    // The new record starts with one null per field. It appears after the last visible row (see
    // valueAt), and recNo is -1 until it is posted.
    buffer_ = QVector<QVariant>(fields_.size());
    modifiedFields_.clear();
    emit reset();
    emit currentChanged();
}

void Dataset::edit()
{
    if (!writer_.insert)
        throw std::logic_error("dataset is not editable: " + objectName().toStdString());
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    // With no current record, editing means entering a new one.
    if (cur_ < 0) {
        append();
        return;
    }
    state_ = State::Edit;
    // buffer_ starts as a full copy of the row, so fields that are not modified show their stored
    // values.
    buffer_ = rowAt(visible_[cur_]);
    modifiedFields_.clear();
}

void Dataset::setValue(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0)
        throw std::logic_error("unknown field: " + field.toStdString());
    // Setting a value starts an edit, or an insert when there is no current record.
    if (state_ != State::Edit && state_ != State::Insert)
        edit();
    buffer_[i] = value;
    modifiedFields_.insert(i);
    // The row to repaint; the insert row sits at visible_.size().
    emit rowChanged(state_ == State::Insert ? visible_.size() : cur_);
}

void Dataset::post()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    // When nothing changed, nothing is written and the record is simply left.
    if (modifiedFields_.isEmpty()) {
        cancel();
        return;
    }
    if (beforePost_)
        beforePost_();
    QVariantMap changed;
    // Only the modified fields are sent, by their names.
    for (int i : modifiedFields_)
        changed.insert(fields_[i].name, buffer_[i]);
    // The writer runs before any state changes, so if it throws the edit stays pending with its
    // values. An update finds its row by the key as stored, not as edited.
    const QVariantMap written = state_ == State::Insert
                                    ? writer_.insert(changed)
                                    : writer_.update(rowValue(visible_[cur_], fieldIndex(writer_.key)), changed);

    QVector<QVariant> stored = buffer_;
    // Values the writer hands back, such as a generated key, overwrite the buffered ones. Names
    // the dataset lacks are ignored.
    for (auto it = written.begin(); it != written.end(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0)
            stored[f] = it.value();
    }
    if (state_ == State::Insert) {
        rows_.push_back(stored);
        state_ = State::Browse;
        buffer_.clear();
        modifiedFields_.clear();
        rebuildVisible();
        // The new row goes through the filter and the sort. The cursor follows it, or goes to the
        // first record when the filter hides it.
        cur_ = visible_.indexOf(rows_.size() - 1);
        if (cur_ < 0)
            cur_ = visible_.isEmpty() ? -1 : 0;
        eof_ = visible_.isEmpty();
        emit reset();
        emit currentChanged();
    } else {
        // An edited row is replaced in place without refiltering or resorting, so it stays where
        // it was even if it no longer matches.
        rows_[visible_[cur_]] = stored;
        state_ = State::Browse;
        buffer_.clear();
        modifiedFields_.clear();
        emit rowChanged(cur_);
    }
}

void Dataset::cancel()
{
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    buffer_.clear();
    modifiedFields_.clear();
    // Dropping an insert removes the extra row, so the whole view resets; dropping an edit only
    // repaints its row.
    if (wasInsert) {
        emit reset();
        emit currentChanged();
    } else {
        emit rowChanged(cur_);
    }
}

void Dataset::remove()
{
    if (!writer_.insert)
        throw std::logic_error("dataset is not editable: " + objectName().toStdString());
    // Removing a record that was never posted just drops it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (cur_ < 0)
        return;
    cancel();
    // The record is deleted in the database first; if the writer throws, the local rows are
    // untouched.
    writer_.remove(rowValue(visible_[cur_], fieldIndex(writer_.key)));
    // settle must come before removeAt, because shifting rows_ would break the positional link to
    // answer_.
    settle();
    rows_.removeAt(visible_[cur_]);
    const int keep = cur_;
    rebuildVisible();
    // The cursor keeps its position, clamped to the new end: removing the 5th record of 5 leaves
    // the 4th current.
    cur_ = visible_.isEmpty() ? -1 : qMin(keep, visible_.size() - 1);
    eof_ = visible_.isEmpty();
    emit reset();
    emit currentChanged();
}

QStringList DatasetRows::fields() const
{
    QStringList names;
    for (int f = 0; f < dataset_->fieldCount(); ++f)
        names << dataset_->fieldName(f);
    return names;
}

bool DatasetRows::next()
{
    // Answers false once row_ has reached the last record, leaving row_ on it.
    if (row_ + 1 >= dataset_->recordCount())
        return false;
    ++row_;
    return true;
}

QVariant DatasetRows::data(int field, int role) const
{
    // valueAt gives values by display position, including an edited row's pending ones. ValueRole
    // and EditRole get them raw, DisplayRole gets them as displayText formats them, and other
    // roles get nothing.
    const QVariant value = dataset_->valueAt(row_, field);
    if (role == ValueRole || role == Qt::EditRole)
        return value;
    if (role == Qt::DisplayRole)
        return displayText(value);
    return QVariant();
}
