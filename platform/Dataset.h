#pragma once

#include "RowSource.h"
#include "SqlText.h"

#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QVector>
#include <functional>

class Connection;

// How an editable dataset stores its rows: the data layer gives each table
// its own, so no statement that writes is made here. Values go by field name;
// `insert` and `update` answer the row as stored.
struct RowWriter {
    QString key = QStringLiteral("id");
    std::function<QVariantMap(const QVariantMap &changed)> insert;
    std::function<QVariantMap(const QVariant &key, const QVariantMap &changed)> update;
    std::function<void(const QVariant &key)> remove;
};

// A query with a static client cursor: open() fetches every row into memory,
// and navigation, filtering and locating work on those rows without another
// round trip. Record numbers are 1-based and count the rows the filter lets
// through. A dataset given a row writer can also insert, edit, post and
// delete its rows.
class Dataset : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Predicate = std::function<bool(const Dataset &ds, int row)>;

    Dataset(Connection *connection, const QString &name, QObject *parent = nullptr);

    // Statement text.
    void setSql(const QString &sql);
    const QString &sql() const { return sql_; }
    void clearSql() { setSql(QString()); }
    void addSql(const QString &line);
    // Whole-table dataset: "select * from <table> [order by <order>]".
    void setTable(const QString &table, const QString &orderBy = QString());
    // Makes the rows editable, stored through `writer`.
    void setWriter(const RowWriter &writer);

    void setParam(const QString &name, const QVariant &value) { params_.set(name, value); }
    void setParams(const Binds &binds) { params_.set(binds); }
    QVariant param(const QString &name) const { return params_.value(name); }
    const Params &params() const { return params_; }
    Connection *connection() const { return connection_; }
    // Reads through the connection's reader (a standby when one is set): for
    // lists that are only read, a month sheet's say.
    void readFromReader(bool on) { fromReader_ = on; }
    // Whether the statement names this parameter.
    bool hasParam(const QString &name) const { return params_.parsed().names.contains(name.toLower()); }

    // Fetches the rows; throws DbError and then stays as it was.
    void open();
    void close();
    bool active() const { return state_ != State::Inactive; }
    // Fetches anew and, only when that worked, replaces the rows; the cursor
    // goes to record `recNo` when the list still has that many rows, else to the first.
    void reopen(int recNo = 1);
    // Stores pending changes and fetches anew, keeping the current row by key.
    void refresh();
    // Fetches anew and goes back to the row with the same `keyField` value;
    // when it is gone, to the same position.
    void reopenKeeping(const QString &keyField);

    int recordCount() const { return visible_.size(); }
    // 1-based; -1 when there is no current row (empty, or a row being appended).
    int recNo() const;
    void setRecNo(int recNo);
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return eof_; }
    bool isEmpty() const { return visible_.isEmpty(); }

    int fieldCount() const { return fields_.size(); }
    QString fieldName(int index) const { return fields_.value(index).name; }
    int fieldIndex(const QString &name) const;
    QMetaType fieldType(int index) const { return fields_.value(index).type; }
    // Value of the current row (or of the row being edited); null without one.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    int intValue(const QString &field) const;
    double number(const QString &field) const;
    // Value of a visible row, by field position.
    QVariant valueAt(int visibleRow, int field) const;
    QVariant rowValue(int row, int field) const;
    QVariant rowValue(int row, const QString &field) const { return rowValue(row, fieldIndex(field)); }

    // Client-side filter over the fetched rows.
    void setFilter(Predicate predicate);
    void setFiltered(bool on);
    // Shows the rows ordered by `field` (an empty one: as the statement gave
    // them), again after every fetch; with `within`, rows keep the order of
    // their `within` values and sort inside each (the groups of a sheet).
    // The current row stays current.
    void sortBy(const QString &field, Qt::SortOrder order = Qt::AscendingOrder, const QString &within = QString());
    // Orders two values as a user expects: empty first, numbers by size,
    // dates by day, texts as the language sorts them.
    static bool lessValue(const QVariant &a, const QVariant &b);
    bool filtered() const { return filtered_; }
    static Predicate beginsWith(const QString &field, const QString &text);
    static Predicate contains(const QString &field, const QString &text);
    static Predicate equals(const QString &field, const QVariant &value);

    // Moves to the first visible row whose field equals value.
    bool locate(const QString &field, const QVariant &value);

    // Editing, for datasets with a row writer.
    State state() const { return state_; }
    bool modified() const { return !modifiedFields_.isEmpty(); }
    void append();
    void edit();
    void setValue(const QString &field, const QVariant &value);
    void post();
    void cancel();
    void remove();
    // Runs at the start of every post, while the row may still be changed.
    void setBeforePost(std::function<void()> hook) { beforePost_ = std::move(hook); }

signals:
    void reset();               // rows, filter or open state changed
    void currentChanged();      // the cursor moved
    void rowChanged(int visibleRow);

private:
    using Field = ResultField;
    void install(AnswerRows &&answer);
    // A row's values; rows still in the answer are read from it.
    QVector<QVariant> rowAt(int row) const;
    // Reads every row still in the answer into values: before the rows are
    // sorted or one is removed (which moves the rows after it).
    void settle();
    void rebuildVisible();
    // Applies the filter anew; the cursor stays on its record when the filter
    // lets it through, else goes to the first visible row.
    void refilter();
    void moveTo(int index);
    void browseMode();
    static bool sameValue(const QVariant &a, const QVariant &b);

    Connection *connection_;
    bool fromReader_ = false;
    QString sql_;
    Params params_;
    RowWriter writer_;

    QVector<Field> fields_;
    QHash<QString, int> fieldIndex_;
    // Rows the answer still holds are empty here (see rowValue).
    AnswerRows answer_;
    QVector<QVector<QVariant>> rows_;
    QVector<int> visible_;
    int cur_ = -1;
    bool eof_ = true;

    Predicate filter_;
    bool filtered_ = false;
    QString sortField_;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QString sortWithin_;

    State state_ = State::Inactive;
    QVector<QVariant> buffer_;
    QSet<int> modifiedFields_;
    std::function<void()> beforePost_;
};

// A dataset's rows (those its filter lets through) as a row source, from the first.
class DatasetRows : public RowSource {
public:
    explicit DatasetRows(const Dataset *dataset) : dataset_(dataset) {}
    QStringList fields() const override;
    bool next() override;
    QVariant data(int field, int role) const override;
    // The number of the row last read, 1-based.
    int done() const { return row_ + 1; }

private:
    const Dataset *dataset_;
    int row_ = -1;
};
