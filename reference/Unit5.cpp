/*
 * Lists workers from DataModule6->Workers with prefix search on fio, and either edits them through
 * the Form2 editor or, as a chooser, hands the current row to whoever opened it. A nonzero Tag
 * selects the chooser role. Chosen records whether the last "Изменить"/"Выбрать" acted on a row:
 * FormActivate and Button2Click reset it to 0, and Button2Click raises it only after a row was
 * opened or handed over. Edits and deletes reopen Workers at the remembered record number so the
 * grid stays near the same worker.
 */
#include "Unit5.h"

#include "DataGrid.h"
#include "Handler.h"
#include "Lookup.h"
#include "Messages.h"
#include "Unit2.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm5 *Form5 = nullptr;

TForm5::TForm5(QWidget *parent)
    : TListForm(parent, QStringLiteral("Form5"), QStringLiteral("Список рабочих"), DataModule6->Workers,
                QStringLiteral("fio"), Match::Prefix, true)
{
    // Registers the form in the global Form5 pointer, through which the output position editor
    // opens it as a chooser.
    Form5 = this;
    setReferenceFilter(ReferenceFilter::Kept);
    DBGrid1->setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО"), 300},
                         {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность"), 300}});
    Edit1->setFixedWidth(241);
    gridOverPanel({Button1, Button2, Button3, Edit1});
    fixSize(641, 550);
}

void TForm5::FormActivate()
{
    // Reset before the base activation, so a chooser closed without a pick leaves 0 for the opener
    // to read.
    Chosen = 0;
    TListForm::FormActivate();
}

void TForm5::Button1Click()
{
    // Form2 becomes a blank add editor (Tag 1): the name is cleared, lookups reloaded and the
    // position lookup shows no text.
    Form2->Edit1->clear();
    Form2->setWindowTitle(QStringLiteral("Заведение данных нового работника"));
    Form2->Tag = 1;
    Form2->ReloadLookups();
    Form2->LCB_department->showText(QString());
    Form2->ShowModal();
    // Reopened whether the editor saved or was cancelled.
    DataModule6->Workers->reopen();
}

void TForm5::Button2Click()
{
    Dataset *workers = DataModule6->Workers;
    // A choice counts only when a row was handed over: "Выбрать" on an empty
    // (filtered) list must not let the opener reuse the previous pick.
    Chosen = 0;
    if (workers->isEmpty())
        return;
    // A nonzero Tag means the list serves as a chooser: the current row is handed over instead of
    // edited, and Chosen is 1 only if the hand-over succeeded.
    if (Tag != 0) {
        Chosen = HandOverAndClose() ? 1 : 0;
        return;
    }
    Chosen = 1;
    // Record number saved before the modal editor so the reopen brings the grid back to the edited
    // worker.
    const int at = workers->recNo();
    Form2->setWindowTitle(QStringLiteral("Изменение данных работника"));
    Form2->Tag = 2;
    Form2->ReloadLookups();
    // The editor writes the position it shows, so it must show the worker's own.
    Form2->LCB_department->showText(workers->text(QStringLiteral("s_staffpos_hl")).trimmed());
    Form2->Edit1->setText(workers->text(QStringLiteral("fio")).trimmed());
    Form2->EditedId = workers->intValue(QStringLiteral("id"));
    Form2->ShowModal();
    workers->reopen(at);
    ModalClose(2);
}

void TForm5::Button3Click()
{
    Dataset *workers = DataModule6->Workers;
    if (workers->isEmpty())
        return;
    if (!Messages::question(QStringLiteral("Удалить работника?")))
        return;
    const int at = workers->recNo();
    DeleteWorker(workers->intValue(QStringLiteral("id")));
    // The reopen waits for the delete to commit, and uses the deleted row's former record number
    // to keep the grid near it.
    afterCommit([workers, at] { workers->reopen(at); });
}
