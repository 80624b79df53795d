/*
 * Wraps a server stream: the constructor runs the statement and takes the field list before any
 * row is read, next() reads rows until one passes the filter, and data() serves the current row.
 */
#include "QueryRows.h"

#include "Format.h"

QueryRows::QueryRows(Connection *connection, const Params &params, Filter filter) : filter_(std::move(filter))
{
    stream_.emplace(BoundStatement(params).stream(connection->reader()));
    fields_ = fieldsOf(stream_->current());
    for (const ResultField &f : fields_)
        names_ << f.name;
}

bool QueryRows::next()
{
    while (stream_->next()) {
        row_ = rowOf(stream_->current(), 0, fields_);
        if (!filter_ || filter_(*this))
            return true;
    }
    // Cleared past the end so data() then returns invalid values.
    row_.clear();
    return false;
}

void QueryRows::cancel()
{
    stream_->cancel();
}

QVariant QueryRows::data(int field, int role) const
{
    const QVariant value = row_.value(field);
    if (role == ValueRole || role == Qt::EditRole)
        return value;
    if (role == Qt::DisplayRole)
        return displayText(value);
    return QVariant();
}
