#pragma once

#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>
#include <functional>
#include <vector>

// The program's spreadsheet output. A link fills a workbook cell by cell in
// memory; making it visible writes the workbook as an .xlsx file into the
// temporary folder and opens it with the desktop's spreadsheet program.
// With TABEL_EXCEL_DIR set, files go to that folder and nothing is opened.
// In every write the column comes before the row; both count from 1.
class ExcelLink {
public:
    struct Cell {
        QString text;
        bool textFormat = false; // "@": kept as text even when it reads as a number
        bool bold = false;
    };
    // A sheet's cells by row, then column (both from 1), in the order the file
    // takes them: a sheet is written row by row, so a cell costs a slot, not a
    // node of a tree. A cell never written has no text.
    class Cells {
    public:
        // The cell, made when it was never written.
        Cell &at(int row, int column);
        Cell value(const QPair<int, int> &rowColumn) const;
        bool contains(const QPair<int, int> &rowColumn) const;
        int size() const;
        // Calls `each(row, column, cell)` for every cell written, row by row,
        // until it answers false; false then.
        bool forEach(const std::function<bool(int, int, const Cell &)> &each) const;

    private:
        std::vector<std::vector<Cell>> rows_;
    };
    struct Sheet {
        QString name;
        Cells cells;
        QMap<int, double> widths;         // column -> width in characters
        // The widest a column's current texts need, so fitting is a lookup.
        QHash<int, double> needed;
        int headerRows = 0;          // kept in view and printed atop every page
        bool landscape = false;      // printed landscape, one page wide
        QMap<int, QString> formats;  // column -> how its numbers show ("#,##0.00")
    };
    struct Workbook {
        QVector<Sheet> sheets;
    };

    // 1 on success; -1 after a message when no workbook can be made.
    int ExcelOpen(const QString &fileName);
    // Always 1. Showing writes the file and opens it.
    int ExcelSetVisible(bool visible);
    // 1 when written or skipped for an empty text; -1 after a message.
    int ExcelWriteCell(int sheet, int column, int row, const QString &text);
    int ExcelWriteCellFormatted(int sheet, int column, int row, const QString &text, bool asText, bool autoFit,
                                bool bold);

    // The sheet's first `rows` rows stay in view when it scrolls and head
    // every printed page; a wide sheet prints landscape, one page wide.
    void ExcelSetHeader(int sheet, int rows, bool landscape);
    // How the column's numbers show: "#,##0.00" for money, "0" for hours.
    void ExcelSetColumnFormat(int sheet, int column, const QString &format);
    // What the workbook is, with its period: "Общий табель ЗП 2026-11"; its
    // file is named after it (without characters a file name cannot have).
    void ExcelSetDocumentName(const QString &name);

    bool opened() const { return opened_; }
    const Workbook &workbook() const { return book_; }
    // The file the workbook was last written to.
    const QString &fileName() const { return file_; }

    // Whether the text is stored as a number (a cell without the text format).
    static bool readsAsNumber(const QString &text, double *value = nullptr);
    // A fresh workbook to fill, without a folder to show it from (the batch
    // command's, which writes it where it is told).
    void openInMemory();

    // Writes a workbook as .xlsx, whole or not at all; false, with the reason
    // in `error`, when the file cannot be written.
    static bool save(const Workbook &book, const QString &path, QString *error = nullptr);

private:
    // Whether the cell can be written; shows the write's message when not.
    bool writable(int sheet, int column, int row);
    // Stores a cell's new content and keeps its column's needed widths in step.
    void store(int sheet, int column, int row, const QString &text, const bool *asText, const bool *bold);

    bool opened_ = false;
    Workbook book_;
    QString file_;
    QString documentName_;
};

// The one link the summary reports and the price list share for the whole run.
ExcelLink &SharedExcelLink();
