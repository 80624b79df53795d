#pragma once

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class Connection;
class PgResult;
class PgStream;

// A statement's named parameters (":data"), found outside quotes and apart
// from "::" casts. The server gets them as its own numbered parameters ($1..),
// one per name however often the statement uses it.
struct ParsedSql {
    QStringList chunks;  // the text around the parameters: one more than names
    QStringList names;   // lower-case names in order of appearance, repeats kept
    // The text with $n in place of each name, and the names in the order of n.
    QString numbered(QStringList *order) const;
    // The same, worked out once: what the server is sent.
    QByteArray serverText;
    QStringList serverOrder;
};
ParsedSql parseNamedParams(const QString &sql);

// Values for named parameters, in the order they are set.
using Binds = QList<QPair<QString, QVariant>>;

// Parameter values by name, without regard to case ("DATA" sets ":data").
// A name never given a value keeps the statement from running.
class Params {
public:
    void setSql(const QString &sql);
    // Throws std::logic_error for a name the statement does not have.
    void set(const QString &name, const QVariant &value);
    void set(const Binds &binds);
    QVariant value(const QString &name) const;
    bool has(const QString &name) const { return values_.contains(name.toLower()); }
    const ParsedSql &parsed() const { return parsed_; }

private:
    ParsedSql parsed_;
    QHash<QString, QVariant> values_;
};

// One column of a result: its name and the type its values have.
struct ResultField {
    QString name;
    QMetaType type;
};

// What a statement answered: its columns, its rows, and how many rows it touched.
struct StatementResult {
    QVector<ResultField> fields;
    QVector<QVector<QVariant>> rows;
    int affected = 0;
};

// A statement with those of `values` it names; a name it uses that `values`
// lacks stays unset (and keeps it from running).
Params StatementParams(const QString &sql, const Binds &values);

// A statement ready to send: its text with $n in place of the names, and its
// values as the server's typed parameters. Throws std::logic_error for a name
// without a value, before anything reaches the server.
class BoundStatement {
public:
    explicit BoundStatement(const Params &params);
    int count() const { return int(bound_.size()); }
    PgResult exec(Connection *connection) const;
    PgStream stream(Connection *connection) const;

private:
    QByteArray text_;
    QVector<QByteArray> bound_;
    QVector<unsigned> types_;
    QVector<const char *> values_;
    QVector<int> lengths_;
    QVector<bool> nulls_;
};

// A result's columns, and one of its rows as values of those columns' types.
QVector<ResultField> fieldsOf(const PgResult &result);
QVector<QVariant> rowOf(const PgResult &result, int row, const QVector<ResultField> &fields);

// A whole answer as the server sent it, each value read into its type only
// when asked for: a list shows a screenful of its rows, and reading every
// value of every row first would cost more than fetching them. Copies share
// the answer; reading is safe from several threads.
class AnswerRows {
public:
    AnswerRows() = default;
    explicit AnswerRows(PgResult &&result);
    int size() const { return size_; }
    const QVector<ResultField> &fields() const { return fields_; }
    // Null past the last row or field.
    QVariant value(int row, int field) const;
    QVector<QVariant> row(int row) const;

private:
    std::shared_ptr<const PgResult> result_;
    QVector<ResultField> fields_;
    int size_ = 0;
};

// Runs a statement as runStatement does, its answer read whole and kept as sent.
AnswerRows readAnswer(Connection *connection, const Params &params);

// Runs a statement on the connection with its values bound as the server's
// parameters (never written into the text), in one round trip. Throws
// DbError when the server refuses it or the connection is lost, and
// std::logic_error for a parameter without a value.
// `whole`: the answer is read in one piece, not row by row; cheaper for a
// list that keeps every row anyway (a dataset), at the price of the answer's
// text held beside the rows for a moment.
StatementResult runStatement(Connection *connection, const Params &params, bool whole = false);

// Called with every statement's final text just before it runs; tests use it
// to have the server refuse a chosen statement or drop the connection there.
using StatementHook = std::function<void(QString &text)>;
void setStatementHook(StatementHook hook);
