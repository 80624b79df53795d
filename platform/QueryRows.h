#pragma once

#include "Connection.h"
#include "RowSource.h"
#include "SqlText.h"

#include <functional>
#include <optional>

// A statement's rows read from the server while they are used, on the
// connection's reader, so a report or an export of any length holds one row
// at a time. Creating it runs the statement (a failure throws DbError there);
// a filter skips rows as a dataset's client-side filter would.
class QueryRows : public RowSource {
public:
    using Filter = std::function<bool(const RowSource &)>;

    QueryRows(Connection *connection, const Params &params, Filter filter = {});
    QStringList fields() const override { return names_; }
    bool next() override;
    QVariant data(int field, int role) const override;
    void cancel() override;

private:
    std::optional<PgStream> stream_;
    QVector<ResultField> fields_;
    QStringList names_;
    QVector<QVariant> row_;
    Filter filter_;
};
