#pragma once

#include "BandReport.h"
#include "DatasetModel.h"

#include <QColor>
#include <QList>
#include <QString>

// One column of a report or a sheet, stated once: what it shows (a field of
// the rows, or a value computed from the row) and where the grid, the printed
// detail band and the spreadsheet show it.
struct SheetColumn {
    QString field;
    ReportValue value;        // a computed column, instead of a field
    QString title;
    int gridWidth = 0;        // px; 0: the grid does not show it
    bool gridHidden = false;  // in the grid's model, but not shown
    Qt::Alignment alignment;  // empty: numbers right, texts left
    QString mask;             // "#0.00": as shown, printed and exported
    double printLeft = -1;    // mm in the detail band; below 0: not printed
    double printWidth = 0;
    int sheetColumn = 0;      // the spreadsheet's column; 0: not exported
    QString sheetTitle;       // its title there (none when empty)
    bool asText = false;      // exported as text, never read as a number
    bool fitted = true;       // the spreadsheet's column widens to its values
    QColor background;        // the grid's background for the column

    SheetColumn &grid(int width, Qt::Alignment align = {})
    {
        gridWidth = width;
        alignment = align;
        return *this;
    }
    SheetColumn &print(double left, double width, Qt::Alignment align = {})
    {
        printLeft = left;
        printWidth = width;
        if (align)
            alignment = align;
        return *this;
    }
    SheetColumn &sheet(int column, const QString &title = QString(), bool text = false)
    {
        sheetColumn = column;
        sheetTitle = title;
        asText = text;
        return *this;
    }
    // Long texts: the spreadsheet's column keeps its width instead of widening to them.
    SheetColumn &unfitted()
    {
        fitted = false;
        return *this;
    }
    SheetColumn &hidden()
    {
        gridHidden = true;
        return *this;
    }
    SheetColumn &masked(const QString &m)
    {
        mask = m;
        return *this;
    }
};

SheetColumn Column(const QString &field, const QString &title = QString());
SheetColumn Computed(ReportValue value, const QString &title = QString());

// The grid's columns, in the list's order (the columns it shows).
QList<GridColumn> GridColumns(const QList<SheetColumn> &columns);
// The printed detail band's cells, in the given font.
QList<ReportCell> DetailCells(const QList<SheetColumn> &columns, const QFont &font);
