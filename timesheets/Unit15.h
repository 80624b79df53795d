#pragma once

#include "BandReport.h"
#include "DatasetModel.h"

#include <QObject>

class Dataset;

// The shift sheet's print layout: the month of every worker over all shifts
// and works rows, one line each, on A4 landscape. Never shown itself; the
// sheet screen and the batch command prepare it and preview or save its pages.
class TForm15 : public QObject {
    Q_OBJECT
public:
    explicit TForm15(QObject *parent = nullptr);

    Dataset *H_Tabel;
    // The header's title, "Март 2026 г." once prepared.
    QString QRLabel33 = QStringLiteral("Данные за:");
    BandReport QuickRep1;

    // Opens H_Tabel for the month and lays out the pages (H_Tabel stays open).
    QList<ReportPage> Prepare(int month, int year);
    // Prepares, shows the preview, and closes H_Tabel afterwards.
    void Preview(int month, int year, QWidget *parent);
    // Prepares and saves the pages as a PDF; false when the file cannot be written.
    bool SavePdf(int month, int year, const QString &path, int *pages = nullptr);

    // Opens H_Tabel for the month (for the export as well).
    void OpenMonth(int month, int year);

    // The left edges (mm) of the 31 day columns.
    static const double DayLeft[31];

private:
    DatasetModel model_;
};

extern TForm15 *Form15;
