#pragma once

#include "Form.h"

#include <QList>
#include <functional>

class Dataset;
class DataGrid;
class QHBoxLayout;
class QLineEdit;

// What the reference lists share: a grid on a shared dataset, a filter box,
// "Добавить", "Изменить"/"Выбрать", "Удалить" and "Выход", and the two ways of
// opening them: as a reference screen (Tag 0) or as a chooser whose opener
// says through HandOver what to do with the picked row.
// The ids of the rows the lists never change, hand over or delete.
bool IsReservedId(int id);

// Which of a list's Button1..Button3 adds, changes (or chooses) and deletes:
// the buttons keep their names and handlers, the roles decide their captions
// and what the openings show.
struct ListRoles {
    int add = 1;
    int change = 2;
    int remove = 3;
};

class TListForm : public TForm {
    Q_OBJECT
public:
    enum class Match { Prefix, Anywhere };
    // The filter box of the reference screen: keeps its text between openings,
    // starts empty, or is hidden (and then no filter applies).
    enum class ReferenceFilter { Kept, Cleared, Hidden };

    TListForm(QWidget *parent, const QString &name, const QString &caption, Dataset *dataset,
              const QString &filterField, Match match, bool caretKeysToo, ListRoles roles = ListRoles());

    DataGrid *DBGrid1;
    QLineEdit *Edit1;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button4;

    // A chooser's hand-over of the current row into its opener; answers
    // whether the choice is complete, so the list closes.
    std::function<bool()> HandOver;

    void setReferenceFilter(ReferenceFilter mode) { referenceFilter_ = mode; }
    // The reference screen's opening; the list shows exactly the filter its box shows.
    void PrepareReference();
    // The menu's opening: the reference screen on the freshly read list.
    void ShowAsReference();
    virtual void PrepareChooser(int tag, bool hideAdd = true);
    // What a chooser opener restores after the list has closed.
    virtual void RestoreAfterChooser();
    // The whole chooser opening: prepares the list for `tag`, opens its dataset
    // (an open one keeps its rows and position), shows it, restores it, and
    // closes the dataset unless `keepOpen`. `handOver` takes the picked row into
    // the opener. Answers whether a row was handed over.
    bool Choose(int tag, std::function<bool()> handOver, bool hideAdd = true, bool keepOpen = false);
    // The plain pick: the chosen row's `field` (trimmed) into `edit` and its id into `id`.
    bool ChooseInto(int tag, const QString &field, QLineEdit *edit, int &id);

    void Edit1Change();
    virtual void Button1Click() = 0;
    virtual void Button2Click() = 0;
    virtual void Button3Click() = 0;
    // A double click does what "Изменить"/"Выбрать" does.
    virtual void DBGrid1DblClick() { roleClick(roles_.change); }

protected:
    void FormActivate() override;
    // No current row, or one of the reserved rows the lists never touch.
    bool NothingToActOn() const;
    // The chooser's part of "Выбрать": hands the row over; true when the list closed.
    bool HandOverAndClose();
    // The buttons' row: `left` from the left, "Выход" at the right edge.
    QHBoxLayout *buttonPanel(const QList<QWidget *> &left);
    // The grid edge to edge over that row.
    void gridOverPanel(const QList<QWidget *> &left);
    QPushButton *addButton() const { return button(roles_.add); }
    QPushButton *changeButton() const { return button(roles_.change); }
    QPushButton *deleteButton() const { return button(roles_.remove); }

    Dataset *dataset_;

private:
    QPushButton *button(int number) const;
    void roleClick(int number);

    ListRoles roles_;
    QString filterField_;
    Match match_;
    ReferenceFilter referenceFilter_ = ReferenceFilter::Cleared;
    bool handedOver_ = false;
};
