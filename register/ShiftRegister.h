#pragma once

#include "ChangeMark.h"
#include "Changes.h"

#include "Form.h"

#include <QDate>

class DataGrid;
class Dataset;
class DatePicker;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

// The working area of the main window: the output rows of one date and one
// shift, with the controls that choose them, accept and delete rows. The main
// window (menu, watchdog, exit) derives from it.
class TShiftRegister : public TForm {
    Q_OBJECT
public:
    explicit TShiftRegister(QWidget *parent = nullptr);

    int CurShift = 1;
    QString UserRole;
    Dataset *CurQuery = nullptr;

    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QRadioButton *RadioButton4;
    DatePicker *DateT;
    QCheckBox *CBox1;
    DataGrid *DBGrid2;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    QPushButton *Button8;
    QPushButton *Button5;

    // Binds the grid once the data module exists.
    void BindDataSources();
    // The shift list of DataModule6 that the grid shows for a shift.
    Dataset *DataSource(int shift) const;

    void RadioButtonClick(int shift);
    // The rows of a day and shift, as if the user had chosen them; with a
    // row's id, that row is the current one.
    void ShowDay(const QDate &day, int shift, int rowId = 0);
    // Another workstation changed output rows: the lists of the register's
    // day are read anew, the current row and the scroll kept; with the user
    // busy in an editor or a question, the mark shows instead.
    void OthersChanged(const QList<Change> &changes);
    ChangeMark *Changes;
    // "Месяц закрыт", quietly beside the date, while the date's month is closed.
    QLabel *ClosedMark;
    void ShowClosedMark();
    // A quiet note that a read meant for the standby went to the primary, for half a minute.
    QLabel *ReadNote;
    void ShowReadNote(const QString &text);
    // "История изменений" of the current row (Ctrl+H, or the grid's context menu).
    void ShowRowHistory();
    void DateTChange();
    void CBox1Click();
    void DBGrid2DblClick();
    void Button8Click();
    void Button3Click();
    // "Добавить": the output position editor for a new row.
    void Button1Click();
    // "Изменить": the editor on the current row; with the editor's Tag 3 set
    // beforehand, a copy of it as a new row.
    void Button2Click();

    // Closes the four lists and opens them again for the register date.
    void ReloadShiftLists();

    static bool IsWeekend(const QDate &date);
    static bool IsAccepted(const QString &mark);

protected:
    // Enter does nothing here: the register has no default button.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QVBoxLayout *MainLayout;
    QHBoxLayout *BottomRow;
};

extern TShiftRegister *ShiftRegister;
