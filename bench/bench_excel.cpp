// Prints how long filling and writing a 2,000-row x 36-column workbook takes
// (a shift time sheet's shape: a name, 31 days, totals), median of nine runs,
// next to libxlsxwriter writing the same cells bare, the two taking turns.
#include "Application.h"
#include "BenchSupport.h"
#include "ExcelLink.h"

#include <QElapsedTimer>
#include <xlsxwriter.h>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

int main(int argc, char **argv)
{
    Application app(argc, argv);
    QTemporaryDir dir;
    qputenv("TABEL_EXCEL_DIR", dir.path().toUtf8());
    const int rows = 2000;
    const int columns = 36;
    std::vector<qint64> fill, write, bare;
    // Ours and the bare library take turns, so a slow moment of the machine falls on both.
    for (int run = 0; run < 9; ++run) {
        {
            ExcelLink link;
            QElapsedTimer clock;
            clock.start();
            link.ExcelOpen(QString());
            link.ExcelSetVisible(false);
            for (int r = 1; r <= rows; ++r) {
                link.ExcelWriteCellFormatted(1, 1, r, QStringLiteral("Работник %1 А.А.").arg(r), true, true, r == 1);
                for (int c = 2; c <= columns; ++c)
                    link.ExcelWriteCellFormatted(1, c, r, QString::number((r * c) % 12), false, c <= 3, false);
            }
            fill.push_back(clock.restart());
            link.ExcelSetVisible(true);
            write.push_back(clock.elapsed());
        }
        QElapsedTimer clock;
        clock.start();
        const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("bare.xlsx")));
        lxw_workbook *wb = workbook_new(file.constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        lxw_format *text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        lxw_format *bold = workbook_add_format(wb);
        format_set_bold(bold);
        for (int r = 1; r <= rows; ++r) {
            const QByteArray name = QStringLiteral("Работник %1 А.А.").arg(r).toUtf8();
            worksheet_write_string(ws, lxw_row_t(r - 1), 0, name.constData(), r == 1 ? bold : text);
            for (int c = 2; c <= columns; ++c) {
                // The first two figures are written as text, as the program writes them.
                if (c <= 3)
                    worksheet_write_string(ws, lxw_row_t(r - 1), lxw_col_t(c - 1),
                                           QByteArray::number((r * c) % 12).constData(), text);
                else
                    worksheet_write_number(ws, lxw_row_t(r - 1), lxw_col_t(c - 1), (r * c) % 12, nullptr);
            }
        }
        worksheet_set_column(ws, 0, 0, 20, nullptr);
        workbook_close(wb);
        bare.push_back(clock.elapsed());
    }
    const qint64 total = median(fill) + median(write);
    printf("xlsx %d rows x %d columns: fill %lld ms, write %lld ms, total %lld ms; libxlsxwriter bare %lld ms; "
           "total / bare = %.2f (medians of 9)\n",
           rows, columns, static_cast<long long>(median(fill)), static_cast<long long>(median(write)),
           static_cast<long long>(total), static_cast<long long>(median(bare)),
           double(total) / double(qMax<qint64>(1, median(bare))));
    return 0;
}
