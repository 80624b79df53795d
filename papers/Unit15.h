#pragma once

#include "PrintLayout.h"

#include <QDate>

// The shift sheet's print layout: the month of every worker over all shifts
// and works rows, one line each, on A4 landscape. Never shown itself; the
// sheet screen and the batch command set its month and preview or save its pages.
class TForm15 : public PrintLayout {
    Q_OBJECT
public:
    explicit TForm15(QObject *parent = nullptr);

    // The header's title, "Март 2026 г." once a month is set.
    QString QRLabel33 = QStringLiteral("Данные за:");

    // The month the pages are read for and the header names.
    void SetMonth(int month, int year);

    // "Табель по времени 2026-11.pdf": the name its workbook has
    QString FileName() const override;

protected:
    QString DocumentTitle() const override;

private:
    QString monthTitle_;
    QDate month_;
};

extern TForm15 *Form15;
