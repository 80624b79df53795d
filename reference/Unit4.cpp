/*
 * Lists the operation prices of the shared DataModule6->Oper and exports them to Excel; the filter
 * matches the brand anywhere in it. Button1 adds and Button2 changes through the price editor
 * Form10, and for a change it fills the editor's product and kind ids from the row's i_id and
 * oper_vid. Button3 deletes after a question. With "Цены" checked, a double click on the reference
 * screen opens the current operation's norms instead. In a chooser, Button2 hands the row over.
 */
#include "Unit4.h"

#include "Handler.h"
#include "DataGrid.h"
#include "DatePicker.h"
#include "WaitCursor.h"
#include "Dataset.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Messages.h"
#include "Unit10.h"
#include "Unit22.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm4 *Form4 = nullptr;

TForm4::TForm4(QWidget *parent)
    : TListForm(parent, QStringLiteral("Form4"), QStringLiteral("Цены (4)"), DataModule6->Oper, QStringLiteral("marka"),
                Match::Anywhere, true)
{
    Form4 = this;
    DBGrid1->setColumns({
        {QStringLiteral("marka"), QStringLiteral("Марка"), 300},
        {QStringLiteral("s_caption"), QStringLiteral("Ном. гр. "), 300},
        {QStringLiteral("vid"), QStringLiteral("Опреция"), 243},
        {QStringLiteral("cena"), QStringLiteral("Цена (min)"), 74},
        {QStringLiteral("nmn"), QStringLiteral("Вид"), 139},
        {QStringLiteral("id"), QStringLiteral("id"), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("i_id"), QStringLiteral("i_id"), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("oper_vid"), QStringLiteral("oper_vid"), 64, Qt::AlignLeft | Qt::AlignVCenter, false},
        {QStringLiteral("norma"), QStringLiteral("Нормы (шт.)"), 76},
    });
    Button5 = make<QPushButton>(this, "Button5", QStringLiteral("Excel"));
    CheckBox1 = make<QCheckBox>(this, "CheckBox1", QStringLiteral("Цены"));
    QFont bold = CheckBox1->font();
    bold.setBold(true);
    CheckBox1->setFont(bold);
    Edit1->setFixedWidth(241);
    // A separate query over the operation, product and kind tables feeds only the Excel export. It
    // is ordered by brand, operation kind and product kind.
    XLS_Rep = new Dataset(&DataModule6->ADO_DB, QStringLiteral("XLS_Rep"), this);
    XLS_Rep->setSql(QStringLiteral(
        "select izdel.MARKA, vid_oper.VID, oper.NAIMEN,(SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE "
        "'Заготовки' END)) as nmn, oper.CENA_new as cena, oper.id, oper.i_id,\n"
        " oper.VID as oper_vid from accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id \n"
        "and oper.vid=vid_oper.id order by izdel.marka, vid_oper.vid, oper.naimen"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttonPanel({Button1, Button2, Button3, Button5, CheckBox1, Edit1}));
    fixSize(1169, 480);
    handle(Button5, &QPushButton::clicked, this, &TForm4::Button5Click);
}

void TForm4::RestoreAfterChooser()
{
    // This restore only drops Button2's default status and the filter on Oper.
    Button2->setDefault(false);
    DataModule6->Oper->setFiltered(false);
}

void TForm4::DBGrid1DblClick()
{
    Dataset *oper = DataModule6->Oper;
    // The norms open only on the reference screen; in a chooser the double click goes to
    // Button2Click.
    if (CheckBox1->isChecked() && Tag == 0) {
        if (oper->isEmpty())
            return;
        Form22->ShowNorms(oper->intValue(QStringLiteral("id")));
        return;
    }
    Button2Click();
}

void TForm4::Button1Click()
{
    Form10->Edit1->clear();
    Form10->Edit2->clear();
    Form10->Edit3->clear();
    Form10->ComboBox1->setCurrentIndex(0);
    Form10->Edit3->setEnabled(true);
    Form10->setWindowTitle(QStringLiteral("Заведение новой цены за операцию"));
    Form10->Tag = 1;
    Form10->ShowModal();
}

void TForm4::Button2Click()
{
    Dataset *oper = DataModule6->Oper;
    if (NothingToActOn())
        return;
    if (Tag != 0) {
        HandOverAndClose();
        return;
    }
    Form10->setWindowTitle(QStringLiteral("Изменение данных о цене за операцию"));
    Form10->Tag = 2;
    Form10->Edit1->setText(oper->text(QStringLiteral("marka")).trimmed());
    Form10->Edit2->setText(oper->text(QStringLiteral("vid")).trimmed());
    // naimen is the product kind, 0 or 1, used directly as the combo index.
    Form10->ComboBox1->setCurrentIndex(oper->intValue(QStringLiteral("naimen")));
    Form10->Edit3->setEnabled(true);
    Form10->Edit3->setText(FloatToStr(oper->number(QStringLiteral("cena"))));
    // These ids are what Form10 saves; Edit1 and Edit2 only show the matching captions.
    Form10->OpProductId = oper->intValue(QStringLiteral("i_id"));
    Form10->OpKindId = oper->intValue(QStringLiteral("oper_vid"));
    Form10->ShowModal();
}

void TForm4::Button3Click()
{
    Dataset *oper = DataModule6->Oper;
    if (NothingToActOn())
        return;
    if (!Messages::question(QStringLiteral("Удалить операцию?")))
        return;
    DeleteOperation(oper->intValue(QStringLiteral("id")));
    // The list is reread at once, so the deleted row disappears from the grid.
    oper->reopen();
}

void TForm4::Button5Click()
{
    // The wait cursor stays on until the method returns, on every exit.
    WaitCursor wait;
    XLS_Rep->reopen();
    ExcelLink &excel = SharedExcelLink();
    // If ExcelOpen answers -1, the query is closed and nothing is written.
    if (excel.ExcelOpen(QString()) == -1) {
        XLS_Rep->close();
        return;
    }
    const QStringList headings{QStringLiteral("Марка"), QStringLiteral("Операция"), QStringLiteral("Цена"),
                               QStringLiteral("Вид")};
    excel.ExcelSetDocumentName(QStringLiteral("Цены"));
    // Row 1 holds the four headings and column 3 gets the price format; data starts at row 2.
    excel.ExcelSetHeader(1, 1, false);
    excel.ExcelSetColumnFormat(1, 3, QStringLiteral("#,##0.00##"));
    for (int c = 0; c < headings.size(); ++c)
        excel.ExcelWriteCellFormatted(1, c + 1, 1, headings[c], true, true, true);
    int row = 2;
    // row advances with each record, so three records fill rows 2, 3 and 4.
    for (XLS_Rep->first(); !XLS_Rep->eof(); XLS_Rep->next(), ++row) {
        const QStringList cells{XLS_Rep->text(QStringLiteral("marka")), XLS_Rep->text(QStringLiteral("vid")),
                                FloatToStr(XLS_Rep->number(QStringLiteral("cena"))),
                                ProductKindText(XLS_Rep->intValue(QStringLiteral("naimen")))};
        for (int c = 0; c < cells.size(); ++c)
            excel.ExcelWriteCellFormatted(1, c + 1, row, cells[c], false, true, false);
    }
    excel.ExcelSetVisible(true);
    // The sheet is made visible before the query closes.
    XLS_Rep->close();
}
