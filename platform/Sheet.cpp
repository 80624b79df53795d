/*
 * Turns a list of SheetColumn descriptions into grid columns and detail-band cells, skipping the
 * columns that each target leaves out.
 */
#include "Sheet.h"

SheetColumn Column(const QString &field, const QString &title)
{
    SheetColumn c;
    c.field = field;
    c.title = title;
    return c;
}

SheetColumn Computed(ReportValue value, const QString &title)
{
    SheetColumn c;
    c.value = std::move(value);
    c.title = title;
    return c;
}

QList<GridColumn> GridColumns(const QList<SheetColumn> &columns)
{
    QList<GridColumn> out;
    for (const SheetColumn &c : columns) {
        // A gridWidth of 0 leaves the column out of the grid entirely, while gridHidden keeps it
        // in the model but not visible.
        if (c.gridWidth <= 0)
            continue;
        GridColumn g{c.field, c.title, c.gridWidth, c.alignment, !c.gridHidden};
        g.mask = c.mask;
        g.background = c.background;
        out << g;
    }
    return out;
}

QList<ReportCell> DetailCells(const QList<SheetColumn> &columns, const QFont &font)
{
    QList<ReportCell> cells;
    for (const SheetColumn &c : columns) {
        if (c.printLeft < 0)
            continue;
        // Only the horizontal bits of the alignment reach the printed cell; with no alignment set
        // it defaults to left.
        const Qt::Alignment align = c.alignment ? c.alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft;
        ReportCell cell = c.value ? ReportCell::ofExpression(c.printLeft, c.printWidth, c.value, align)
                                  : ReportCell::ofField(c.printLeft, c.printWidth, c.field, align);
        cell.mask = c.mask;
        cell.font = font;
        cells << cell;
    }
    return cells;
}
