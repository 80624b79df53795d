#pragma once

#include "DatasetModel.h"

#include <QTableView>

// A dataset's rows in their order, grouped by one field: a group row with the
// group's name before each group, and after it a footer row with a label and
// the sums of chosen columns. Columns, texts and styles come from the source
// model; group and footer rows are bold.
class GroupingModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class RowKind { Group, Detail, Footer };

    explicit GroupingModel(QObject *parent = nullptr);

    // Rows group by `keyField`; a group row shows `nameField`. The columns of
    // `sumFields` are summed in the footer, under which the footer shows its
    // sums; the column of `labelField` carries the group's name and the footer's label.
    void setSource(DatasetModel *source, const QString &keyField, const QString &nameField, const QStringList &sumFields,
                   const QString &labelField, const QString &footerLabel);
    DatasetModel *source() const { return source_; }
    const QString &keyField() const { return keyField_; }
    int labelColumn() const { return labelColumn_; }

    RowKind rowKind(int row) const { return rows_.value(row).kind; }
    // The source row of a detail row; -1 for group and footer rows.
    int sourceRow(int row) const;
    int groupCount() const { return groups_.size(); }
    // What a row shows of itself (its kind, group and label), to find it again after a reload.
    QString rowIdentity(int row) const;
    int rowOfIdentity(const QString &identity) const;
    QString groupName(int group) const { return groups_.value(group).name; }
    // A group's footer sum of a source column.
    double groupSum(int group, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    struct Row {
        RowKind kind;
        int sourceRow;
        int group;
    };
    struct Group {
        QString name;
        QHash<int, double> sums;
    };
    void rebuild();

    DatasetModel *source_ = nullptr;
    QString keyField_;
    QString nameField_;
    QList<int> sumColumns_;
    int labelColumn_ = 0;
    QString footerLabel_;
    QVector<Row> rows_;
    QVector<Group> groups_;
};

class GroupGrid : public QTableView {
    Q_OBJECT
public:
    GroupGrid(QWidget *parent, const QString &name);

    GroupingModel *grouping() const { return grouping_; }
    // Shows the source grouped; the source's column widths and visibility apply.
    void setSource(DatasetModel *source, const QString &keyField, const QString &nameField, const QStringList &sumFields,
                   const QString &labelField, const QString &footerLabel = QStringLiteral("ИТОГО:"));
    void applyColumns();

private:
    void spanGroupRows();
    void rememberCurrent(const QModelIndex &at);
    void restoreCurrent();
    GroupingModel *grouping_;
    QString current_;
    int currentColumn_ = 0;
};
