#pragma once

#include "DatasetModel.h"

#include "GridComfort.h"

#include <QTableView>

// A data-aware grid: shows a dataset's model, keeps its current row and the
// dataset's cursor together, and edits in place when the model allows.
class DataGrid : public QTableView {
    Q_OBJECT
public:
    DataGrid(QWidget *parent, const QString &name);

    DatasetModel *datasetModel() const { return model_; }
    void setDataset(Dataset *dataset);
    Dataset *dataset() const { return model_->dataset(); }

    void setColumns(const QList<GridColumn> &columns);
    const QList<GridColumn> &columns() const { return model_->columns(); }
    void setColumnVisible(int column, bool visible);
    // A column's width for good: it stays when the grid changes its dataset.
    void setColumnSpecWidth(int column, int width);

    void setEditable(bool editable) { model_->setEditable(editable); }
    bool editable() const { return model_->editable(); }
    void setStyler(DatasetModel::Styler styler) { model_->setStyler(std::move(styler)); }
    // The row indicator at the left: which row is current, being edited or new.
    void setIndicator(bool on);
    // Sorting by a title's click, find, copy and select all.
    GridComfort *Comfort;
    // The column a find looks in: the name's ("fio"), else the first shown.
    int nameColumn() const;

signals:
    void dblClick();
    void colEnter();
    void colExit();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void followDataset();
    void applyColumns();

    DatasetModel *model_;
    bool syncing_ = false;
    QMetaObject::Connection currentConn_;
};
