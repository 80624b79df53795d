/*
 * Edits one worker: the full name, plus a department, staff position and role picked from lookup
 * boxes. Each box is fed by its own dataset over a table ordered by caption. The caller sets Tag
 * (1 adds; otherwise EditedId names the worker) and calls ReloadLookups so the boxes show current
 * rows. "Записать" requires a name that fits its 254-character limit, saves the name with the
 * department's caption and closes with result 2.
 */
#include "Unit2.h"

#include "Handler.h"
#include "Command.h"
#include "Dataset.h"
#include "Input.h"
#include "Lookup.h"
#include "Messages.h"
#include "ReferenceRows.h"
#include "Unit6.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

TForm2 *Form2 = nullptr;

TForm2::TForm2(QWidget *parent) : TForm(parent, QStringLiteral("Form2"))
{
    Form2 = this;
    setWindowTitle(QStringLiteral("Работники"));
    auto *group = boldFrame(this, "GroupBox1", QStringLiteral("Данные о работнике"));
    Edit1 = make<QLineEdit>(group, "Edit1");
    limitInput(Edit1, 254);
    LCB_department = new LookupBox(group, QStringLiteral("LCB_department"));
    LCB_staffpos = new LookupBox(group, QStringLiteral("LCB_staffpos"));
    LCB_roles = new LookupBox(group, QStringLiteral("LCB_roles"));
    auto *fields = new QFormLayout(group);
    fields->addRow(QStringLiteral("ФИО"), Edit1);
    fields->addRow(QStringLiteral("Подразделение"), LCB_department);
    fields->addRow(QStringLiteral("Должность"), LCB_staffpos);
    fields->addRow(QStringLiteral("Роль"), LCB_roles);

    Button1 = make<QPushButton>(this, "Button1", QStringLiteral("Записать"));
    Button2 = make<QPushButton>(this, "Button2", QStringLiteral("Отмена"));
    editorLayout(group, Button1, Button2);
    fixSize(418, 192);

    Connection *db = &DataModule6->ADO_DB;
    department = new Dataset(db, QStringLiteral("department"), this);
    department->setTable(QStringLiteral("cmn_department.department"), QStringLiteral("s_caption"));
    staffpos = new Dataset(db, QStringLiteral("staffpos"), this);
    staffpos->setTable(QStringLiteral("hrms_staffpos.staffpos"), QStringLiteral("s_caption"));
    roles = new Dataset(db, QStringLiteral("roles"), this);
    roles->setTable(QStringLiteral("adm_role.roles"), QStringLiteral("s_caption"));
    LCB_department->setSource(department, QStringLiteral("s_caption"));
    LCB_staffpos->setSource(staffpos, QStringLiteral("s_caption"));
    LCB_roles->setSource(roles, QStringLiteral("s_caption"));

    handle(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::ReloadLookups()
{
    // Each dataset is reopened before its box reloads, so the box reads the fresh rows.
    for (const auto &pair : {qMakePair(staffpos, LCB_staffpos), qMakePair(roles, LCB_roles),
                             qMakePair(department, LCB_department)}) {
        pair.first->reopen();
        pair.second->reload();
    }
}

void TForm2::FormActivate()
{
    Edit1->setFocus();
}

void TForm2::wheelEvent(QWheelEvent *event)
{
    // Turning the wheel toward the user gives +1 and away gives -1, so the focused lookup box
    // moves to its next or previous item. The event then still goes on to TForm.
    const int delta = event->angleDelta().y() < 0 ? 1 : -1;
    for (LookupBox *box : {LCB_roles, LCB_staffpos, LCB_department})
        if (box->hasFocus())
            box->step(delta);
    TForm::wheelEvent(event);
}

void TForm2::Button1Click()
{
    const QString name = Edit1->text().trimmed();
    if (name.isEmpty()) {
        Messages::error(QStringLiteral("ФИО нужно заполнить!"));
        return;
    }
    if (!inputsFit({{Edit1, QStringLiteral("ФИО")}}))
        return;
    // The department's caption is what the list shows as the worker's position.
    const QString dept = LCB_department->currentIndex() >= 0 ? LCB_department->currentText() : QString();
    // Only the name and the department caption are passed; the position and role boxes do not
    // reach SaveWorker. Adding passes id 0.
    SaveWorker(Tag == 1 ? 0 : EditedId, name, dept);
    ModalClose(2);
}
