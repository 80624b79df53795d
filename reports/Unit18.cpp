/*
 * Builds the reports dialog: a product-kind choice, a from/to date range and buttons that either
 * preview one of four report layouts or fill an Excel workbook from the XLS_Rep query. Open seeds
 * the range with the previous month and shows the dialog modally. Every action first passes
 * PeriodIsValid, because the "to" day itself is excluded from the period. Previews hand the dates
 * and kind to a layout, while the export binds the dates to XLS_Rep, filters it by kind, and
 * closes the query again whether or not Excel opens.
 */
#include "Unit18.h"

#include "DatePicker.h"
#include "Dataset.h"
#include "Handler.h"
#include "Layouts.h"
#include "Messages.h"
#include "RadioGroup.h"
#include "Unit6.h"
#include "WaitCursor.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TForm18 *Form18 = nullptr;

TForm18::TForm18(QWidget *parent) : TForm(parent, QStringLiteral("Form18"))
{
    // The global is pointed at the dialog while it is being built, so it refers to the most
    // recently constructed instance.
    Form18 = this;
    setWindowTitle(QStringLiteral("Отчеты (8)"));
    RadioGroup1 = new RadioGroup(this, QStringLiteral("RadioGroup1"), QStringLiteral("Вид продукции"),
                                 {QStringLiteral("Все"), QStringLiteral("Готовая продукция"), QStringLiteral("Заготовки")});
    // Item indexes are the kind numbers passed on to SetPeriod and ApplyProductKind (0 all, 1
    // finished products, 2 blanks), so index 0 starts with every product.
    RadioGroup1->setItemIndex(0);
    GroupBox1 = boldFrame(this, "GroupBox1", QStringLiteral("Период отбора"));
    DTPicker1 = new DatePicker(GroupBox1, QStringLiteral("DTPicker1"));
    DTPicker2 = new DatePicker(GroupBox1, QStringLiteral("DTPicker2"));
    auto *period = new QHBoxLayout(GroupBox1);
    auto *label1 = make<QLabel>(GroupBox1, "Label1", QStringLiteral("с"));
    auto *label2 = make<QLabel>(GroupBox1, "Label2", QStringLiteral("по"));
    period->addWidget(label1);
    period->addWidget(DTPicker1);
    period->addWidget(label2);
    period->addWidget(DTPicker2);
    plainContents(GroupBox1);
    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("Отчет по рабочим"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отчет по продукции"));
    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Детальный отчет по рабочим"));
    Button3 = make<QPushButton>(this, "Button3", QStringLiteral("Детальный отчет по продукции"));
    // The caption starts as a zero-of-zero counter; Button6Click hands this button to
    // captionProgress for the export's progress.
    Button6 = make<QPushButton>(this, "Button6", QStringLiteral("Excel (0 из 0)"));
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Выход"));
    setCancelButton(Button5);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(RadioGroup1);
    layout->addWidget(GroupBox1);
    // Turning autoDefault off keeps a focused button from becoming the dialog's default, so Enter
    // does not start a report.
    for (QPushButton *b : {Button4, Button2, Button1, Button3, Button6, Button5}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    // Tab goes from the last report button to Exit and only then to Excel, unlike the
    // top-to-bottom layout.
    setTabOrder(Button3, Button5);
    setTabOrder(Button5, Button6);
    fixSize();

    // The export query belongs to the dialog and runs on the shared connection; its statement is
    // set once here, and each export only rebinds the period.
    XLS_Rep = new Dataset(&DataModule6->ADO_DB, QStringLiteral("XLS_Rep"), this);
    XLS_Rep->setSql(ProductsExport().sql);

    handle(Button1, &QPushButton::clicked, this, &TForm18::Button1Click);
    handle(Button2, &QPushButton::clicked, this, &TForm18::Button2Click);
    handle(Button3, &QPushButton::clicked, this, &TForm18::Button3Click);
    handle(Button4, &QPushButton::clicked, this, &TForm18::Button4Click);
    handle(Button6, &QPushButton::clicked, this, &TForm18::Button6Click);
    handle(Button5, &QPushButton::clicked, this, [this] { ModalClose(2); });
}

void TForm18::Open(const QDate &today)
{
    // The range runs from the first of last month to the first of this month; with the end
    // excluded, that is exactly last month.
    const QPair<QDate, QDate> month = PreviousMonth(today);
    DTPicker1->setDate(month.first);
    DTPicker2->setDate(month.second);
    ShowModal();
}

bool TForm18::PeriodIsValid()
{
    // Strictly later: equal dates would select nothing, since rows must be on or after "from" and
    // before "to".
    if (DTPicker2->date() > DTPicker1->date())
        return true;
    Messages::error(QStringLiteral("Конец периода должен быть позже начала: день «по» в период не входит."));
    DTPicker2->setFocus();
    return false;
}

void TForm18::preview(TReportLayout *layout)
{
    if (!PeriodIsValid())
        return;
    // The wait cursor lasts until the function returns, covering both the query and the preview.
    WaitCursor wait;
    layout->SetPeriod(DTPicker1->date(), DTPicker2->date(), RadioGroup1->itemIndex());
    layout->Preview(this, true);
}

void TForm18::Button4Click()
{
    preview(Form16);
}

void TForm18::Button2Click()
{
    preview(Form17);
}

void TForm18::Button1Click()
{
    preview(Form20);
}

void TForm18::Button3Click()
{
    preview(Form21);
}

void TForm18::Button6Click()
{
    if (!PeriodIsValid())
        return;
    WaitCursor wait;
    // The period and the kind filter are both applied before open, so the fetched rows already
    // match the dialog.
    SetPeriod(XLS_Rep, DTPicker1->date(), DTPicker2->date());
    ApplyProductKind(XLS_Rep, RadioGroup1->itemIndex());
    XLS_Rep->open();
    ExcelLink &excel = SharedExcelLink();
    // When Excel cannot be opened (-1), the query is still closed, so the next export starts from
    // a closed dataset.
    if (excel.ExcelOpen(QString()) == -1) {
        XLS_Rep->close();
        return;
    }
    excel.ExcelSetDocumentName(QStringLiteral("Отчет по продукции %1 - %2")
                                   .arg(DTPicker1->date().toString(Qt::ISODate), DTPicker2->date().toString(Qt::ISODate)));
    // The rows are walked in dataset order, and recordCount gives the progress its total.
    DatasetRows rows(XLS_Rep);
    FillPeriodWorkbook(excel, ProductsExport(), rows, XLS_Rep->recordCount(), captionProgress(Button6, QStringLiteral("Excel")));
    excel.ExcelSetVisible(true);
    // The query is closed only after the workbook is filled and shown.
    XLS_Rep->close();
}
