#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <functional>

#include "Dataset.h"
#include "RowSource.h"

// One column of a dataset's model: which field, and how views show it.
struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    // Empty: numbers to the right, everything else to the left.
    Qt::Alignment alignment = {};
    bool visible = true;
    QColor background;   // empty: the view's own
    QString mask;        // display mask for numbers, e.g. "#0.00#"
    bool readOnly = false;
    QColor titleColor;   // empty: the header's own
};

// How one cell is drawn; the model's style function may change it per row.
struct CellStyle {
    QFont font;
    QColor foreground;
    QColor background;
};

// The rows a dataset lets through, column by column: display text (masks
// applied), raw value (ValueRole), alignment, font and colours, and each
// column's field on its header (FieldNameRole). Grids, the print engine and
// the spreadsheet export all read it, so a screen states its columns once.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(QObject *parent = nullptr);

    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return dataset_; }

    // The columns views show; without any, one per field of the dataset.
    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return columns_; }
    void setColumnVisible(int column, bool visible);
    void setColumnWidth(int column, int width);
    void setTitleColor(int column, const QColor &color);

    using Styler = std::function<void(int row, const GridColumn &column, CellStyle &style)>;
    void setStyler(Styler styler) { styler_ = std::move(styler); }
    void setFont(const QFont &font) { font_ = font; }
    const QFont &font() const { return font_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool editable() const { return editable_; }

    // The alignment the column's cells get (its own, or by the field's type).
    Qt::Alignment alignmentOf(int column) const;
    CellStyle styleOf(int row, int column) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The vertical header marks the current row: "▶" browsing, "I" editing, "*" a new row.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A text that does not fit the field is refused through refused().
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void refused(const QString &message);

private:
    void resetAll();
    void columnsOfFields();

    QPointer<Dataset> dataset_;
    QList<GridColumn> columns_;
    // Each column's field in the dataset's answer and its display mask, found
    // once per answer: a list's cells are read thousands of times.
    QVector<int> fieldOf_;
    QStringList displayMasks_;
    Styler styler_;
    QFont font_;
    bool editable_ = false;
    bool ownColumns_ = false;
    QMetaObject::Connection resetConn_, rowConn_, currentConn_;
};
