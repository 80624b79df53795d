#pragma once

#include <QHash>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;

// The roles through which the print engine and the exports read a model,
// besides Qt's display, edit, font and alignment roles: the field a column
// holds (on the horizontal header) and a cell's raw value.
enum ReportRole {
    FieldNameRole = Qt::UserRole + 100,
    ValueRole = Qt::UserRole + 101,
};

// Rows in their order, read one after another: what the print engine and the
// exports lay out. A source never goes back, so it may stream its rows from
// the server and forget those behind it.
class RowSource {
public:
    virtual ~RowSource() = default;
    // The fields every row has, by position.
    virtual QStringList fields() const = 0;
    // Moves to the next row (the first, at the start); false past the last.
    virtual bool next() = 0;
    // A field of the current row in a role: ValueRole the raw value,
    // Qt::DisplayRole its text as shown, Qt::FontRole, Qt::TextAlignmentRole.
    virtual QVariant data(int field, int role) const = 0;
    // Asks a source that waits on the server to stop; safe from another
    // thread. The read that was waiting then fails.
    virtual void cancel() {}

    int fieldIndex(const QString &name) const;

private:
    mutable QHash<QString, int> index_;
    mutable QHash<const void *, int> byAddress_;
    mutable QStringList names_;
};

// A model's rows, top to bottom: fields from the header's FieldNameRole (or
// its display text), raw values from ValueRole (or the edit role).
class ModelRows : public RowSource {
public:
    explicit ModelRows(const QAbstractItemModel *model);
    QStringList fields() const override { return fields_; }
    bool next() override;
    QVariant data(int field, int role) const override;

private:
    const QAbstractItemModel *model_;
    QStringList fields_;
    int row_ = -1;
};

// Rows held in memory, each a value per field.
class ListRows : public RowSource {
public:
    ListRows(QStringList fields, QVector<QVector<QVariant>> rows) : fields_(std::move(fields)), rows_(std::move(rows)) {}
    QStringList fields() const override { return fields_; }
    bool next() override;
    QVariant data(int field, int role) const override;

private:
    QStringList fields_;
    QVector<QVector<QVariant>> rows_;
    int row_ = -1;
};
