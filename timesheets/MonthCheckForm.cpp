/*
 * Checks a month and lists its findings in a tree grouped by kind, closes the month or reopens it
 * with a reason, exports the findings to a workbook, and sends the user to where a finding is
 * mended. OpenMonth fills the month boxes and runs MonthChanged, which recomputes Findings with
 * CheckMonth and redraws them through showFindings; a close instead takes Findings from its
 * report. Each finding's tree row keeps its index in Findings, so Findings and the tree must be
 * replaced together. GoTo remembers the finding in left_, and the next redraw puts the current row
 * back on an equal finding.
 */
#include "MonthCheckForm.h"

#include "ExcelLink.h"
#include "Format.h"
#include "Handler.h"
#include "Messages.h"
#include "MonthClose.h"
#include "Progress.h"
#include "Unit25.h"
#include "WaitCursor.h"
#include "WorksRows.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

// Set by the constructor; SheetStatus's link opens the check through it.
TMonthCheckForm *MonthCheckForm = nullptr;

namespace {
// A tree asks its rows' heights without the columns' widths: this column's
// rows are as tall as their texts wrapped in the column's width.
class WrappedTextDelegate : public QStyledItemDelegate {
public:
    explicit WrappedTextDelegate(QTreeView *view) : QStyledItemDelegate(view), view_(view) {}
    // The height comes from the item's text laid out with word wrap in the column's width less the
    // margins. The tall bound only leaves room for any number of lines. The base hint wins if it
    // is taller, and four pixels are added as padding.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        // Twice the focus frame's horizontal margin plus two pixels, taken off the column width so
        // the measured text fits inside the drawn cell.
        const int margin = view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) * 2 + 2;
        const int width = view_->columnWidth(index.column()) - margin;
        // A collapsed or too narrow column leaves the base height.
        if (width > 0)
            size.setHeight(qMax(size.height(),
                                o.fontMetrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, o.text).height() + 4));
        return size;
    }

private:
    QTreeView *view_;
};
} // namespace

namespace {
// Findings of these kinds are mended in the works list (a row too large
// without a shift is a works row).
// The first row a finding names ("выработка №12: ..."): where the user mends it; 0 for none.
int firstRow(const Finding &finding)
{
    // Compiled once and shared by all calls. Only the first match counts: "выработка №12, №15"
    // gives 12, text without "№" gives 0, and digits too long for an int also give 0.
    static const QRegularExpression number(QStringLiteral("№\\s*(\\d+)"));
    const auto m = number.match(finding.rows);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Findings are matched by their fields, not by their index, because a recheck builds a new list
// whose order can differ. The text is not compared.
bool sameFinding(const Finding &a, const Finding &b)
{
    return a.kind == b.kind && a.workerId == b.workerId && a.day == b.day && a.shift == b.shift && a.rows == b.rows;
}

// An oversized finding with a shift goes to the register instead.
bool inWorksList(const Finding &finding)
{
    const FindingKind kind = finding.kind;
    return kind == FindingKind::WorksCell || kind == FindingKind::AveragePrice || kind == FindingKind::ZeroPrice ||
           (kind == FindingKind::Outsized && finding.shift == 0);
}
} // namespace

// The constructor registers itself in the global pointer first, then builds the widgets and
// connects the buttons that TMonthSheetForm and this form own.
TMonthCheckForm::TMonthCheckForm(QWidget *parent) : TMonthSheetForm(parent, QStringLiteral("MonthCheckForm"))
{
    MonthCheckForm = this;
    setWindowTitle(QStringLiteral("Проверка месяца"));
    Label1 = make<QLabel>(this, "Label1");
    Label1->setWordWrap(true);
    Memo1 = make<QPlainTextEdit>(this, "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVisible(false);
    Memo1->setMaximumHeight(120);
    Tree1 = make<QTreeWidget>(this, "Tree1");
    Tree1->setHeaderLabels({QStringLiteral("Работник"), QStringLiteral("Дата"), QStringLiteral("Смена"),
                            QStringLiteral("Что не так"), QStringLiteral("Строки")});
    Tree1->setAlternatingRowColors(true);
    // What is wrong is read whole, without a tooltip: long texts wrap.
    Tree1->setWordWrap(true);
    // Only the "Что не так" column gets the wrapping delegate; the others keep single-line rows.
    Tree1->setItemDelegateForColumn(3, new WrappedTextDelegate(Tree1));
    Tree1->header()->setStretchLastSection(true);
    // The delegate's heights depend on column widths, and the tree does not ask for heights again
    // on a resize, so the layout is rerun on every section resize.
    handle(Tree1->header(), &QHeaderView::sectionResized, this, [this] { Tree1->doItemsLayout(); });
    Button3 = make<QPushButton>(this, "Button3", QStringLiteral("Закрыть месяц…"));
    Button3->setAutoDefault(false);
    Edit2 = make<QLineEdit>(this, "Edit2");
    Edit2->setPlaceholderText(QStringLiteral("Причина открытия месяца"));
    Edit2->setMinimumWidth(220);
    Button4 = make<QPushButton>(this, "Button4", QStringLiteral("Открыть месяц…"));
    Button4->setAutoDefault(false);
    // The progress bar the close shows, hidden until a close runs.
    PB = MakeRebuildBar(this);

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(Memo1);
    pageLayout->addWidget(Label1);
    pageLayout->addWidget(Tree1, 1);
    pageLayout->addWidget(PB);
    SheetLayout(page, {Button3, Edit2, Button4});
    resize(1000, 560);

    // Button2 exports the shown findings, and Button5 ("Обновить") reruns the check.
    handle(Button2, &QPushButton::clicked, this, &TMonthCheckForm::Button2Click);
    handle(Button5, &QPushButton::clicked, this, &TMonthCheckForm::MonthChanged);
    handle(Button3, &QPushButton::clicked, this, &TMonthCheckForm::Button3Click);
    handle(Button4, &QPushButton::clicked, this, &TMonthCheckForm::Button4Click);
    // Group rows carry no index, so activating one does nothing. A finding's row maps back to its
    // entry in Findings.
    handle(Tree1, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item, int) {
        const QVariant at = item->data(0, Qt::UserRole);
        if (at.isValid())
            GoTo(Findings.value(at.toInt()));
    });
}

// Clears what the last close or reopening left, selects the month, runs the check, puts the focus
// where the purpose points, and only then shows the screen modally.
void TMonthCheckForm::OpenMonth(int month, int year, Purpose purpose)
{
    Memo1->clear();
    Memo1->setVisible(false);
    Edit2->clear();
    FillMonthBoxes(QDate(year, month, 1));
    runHandler([this] { MonthChanged(); });
    QWidget *focus = purpose == Purpose::Close ? static_cast<QWidget *>(Button3)
                     : purpose == Purpose::Reopen ? static_cast<QWidget *>(Edit2)
                                                  : static_cast<QWidget *>(Tree1);
    focus->setFocus();
    ShowModal();
}

// Each change of month or year and each refresh recomputes the findings from the data, under a
// wait cursor.
void TMonthCheckForm::MonthChanged()
{
    WaitCursor wait;
    Findings = CheckMonth(Month(), Year());
    showFindings();
}

// Groups follow the order of FindingKinds(), and a group is made only for a kind with at least one
// finding, so empty kinds never show. Findings of a kind missing from that list are not shown.
void TMonthCheckForm::showFindings()
{
    Label1->setText(QStringLiteral("Проверка за %1: %2").arg(MonthTitle(Month(), Year()), FindingsSummary(Findings)));
    Tree1->clear();
    QList<QTreeWidgetItem *> groups;
    for (const FindingKindInfo &k : FindingKinds()) {
        QTreeWidgetItem *group = nullptr;
        for (int i = 0; i < Findings.size(); ++i) {
            const Finding &f = Findings[i];
            if (f.kind != k.kind)
                continue;
            if (!group) {
                group = new QTreeWidgetItem(Tree1);
                QFont bold = group->font(0);
                bold.setBold(true);
                group->setFont(0, bold);
                groups << group;
            }
            auto *item = new QTreeWidgetItem(group, {f.worker, f.day.isValid() ? DateToStr(f.day) : QString(),
                                                     f.shift ? QString::number(f.shift) : QString(), f.text, f.rows});
            // The finding's index in Findings, read back by the activation handler.
            item->setData(0, Qt::UserRole, i);
            item->setToolTip(3, f.text);
            item->setToolTip(4, f.rows);
        }
        if (group) {
            group->setText(0, QStringLiteral("%1 (%2)").arg(k.title).arg(group->childCount()));
            group->setFirstColumnSpanned(true);
        }
    }
    Tree1->expandAll();
    // The first three columns fit their contents, the worker's column is at least 180 pixels wide,
    // the wrapped column is fixed at 460, and the last one stretches.
    for (int c = 0; c < 3; ++c)
        Tree1->resizeColumnToContents(c);
    Tree1->setColumnWidth(0, qMax(Tree1->columnWidth(0), 180));
    Tree1->setColumnWidth(3, 460);
    // Rows take their heights anew for the wrapped texts in the column's width.
    Tree1->doItemsLayout();
    if (groups.isEmpty())
        return;
    // The first finding of the first group is current unless a later match with left_ overrides
    // it; the loop does not stop, so the last equal finding wins.
    Tree1->setCurrentItem(groups.first()->child(0));
    // Back from mending a finding: on it again, while it is still there.
    for (QTreeWidgetItem *group : std::as_const(groups))
        for (int c = 0; c < group->childCount(); ++c)
            if (sameFinding(Findings.value(group->child(c)->data(0, Qt::UserRole).toInt()), left_))
                Tree1->setCurrentItem(group->child(c));
}

// Runs only after the user confirms. The close runs with a wait cursor and the progress bar inside
// a scope, so both are gone before the result is shown.
void TMonthCheckForm::Button3Click()
{
    const QString month = MonthTitle(Month(), Year());
    if (!Messages::question(QStringLiteral("Закрыть месяц %1?\nТабель по сменам и табель хоз. работ будут перестроены "
                                           "из строк, цены ср. сдельной рассчитаны заново, затем месяц будет проверен.")
                                .arg(month),
                            QStringLiteral("Закрытие месяца")))
        return;
    MonthEndReport report;
    {
        WaitCursor wait;
        const ProgressBarShown shown(PB);
        report = CloseMonth(Month(), Year(), shown.progress());
    }
    // A non-empty checkFailure means the month was rebuilt but its check did not run.
    const bool checked = report.checkFailure.isEmpty();
    Memo1->setPlainText((checked ? QStringLiteral("Месяц %1 закрыт.\n") : QStringLiteral("Месяц %1 перестроен, но не проверен.\n"))
                            .arg(month) +
                        MonthEndLines(report).join(QLatin1Char('\n')));
    Memo1->setVisible(true);
    Findings = report.findings;
    showFindings();
    // showFindings writes the summary, so a failed check's message is set after it.
    if (!checked)
        Label1->setText(QStringLiteral("Проверка за %1 не выполнена: %2").arg(month, report.checkFailure));
}

// A reason is required after trimming, and a blank one refuses without asking. The check reruns
// through afterCommit, once the reopening has committed.
void TMonthCheckForm::Button4Click()
{
    const QString month = MonthTitle(Month(), Year());
    const QString reason = Edit2->text().trimmed();
    if (reason.isEmpty()) {
        RefuseEmptyField(Edit2, QStringLiteral("Причина открытия месяца"));
        return;
    }
    if (!Messages::question(QStringLiteral("Открыть месяц %1?\nЕго строки и табель снова можно будет изменять до "
                                           "следующего закрытия. Причина: %2")
                                .arg(month, reason),
                            QStringLiteral("Открытие месяца")))
        return;
    ReopenMonth(Month(), Year(), reason);
    Edit2->clear();
    Memo1->setPlainText(QStringLiteral("Месяц %1 открыт. Причина: %2").arg(month, reason));
    Memo1->setVisible(true);
    afterCommit([this] { MonthChanged(); });
}

// Exports the findings already shown without rerunning the check. The workbook stays hidden while
// it is filled and is named after the month, for example "Проверка месяца 2024-03". If Excel does
// not open, nothing happens.
void TMonthCheckForm::Button2Click()
{
    WaitCursor wait;
    ExcelLink excel;
    if (excel.ExcelOpen(QString()) == -1)
        return;
    excel.ExcelSetVisible(false);
    excel.ExcelSetDocumentName(QStringLiteral("Проверка месяца ") + QDate(Year(), Month(), 1).toString(QStringLiteral("yyyy-MM")));
    FillCheckWorkbook(excel, Findings, QStringLiteral("Проверка месяца: ") + MonthTitle(Month(), Year()));
    excel.ExcelSetVisible(true);
    LastWorkbook = excel.fileName();
}

// A finding without a valid day has nowhere to go and is ignored. left_ is set first so the next
// redraw can reselect it.
void TMonthCheckForm::GoTo(const Finding &finding)
{
    if (!finding.day.isValid())
        return;
    left_ = finding;
    if (inWorksList(finding)) {
        Form25->Open(finding.day, firstRow(finding));
        // After the works list returns, the check reruns so the list shows what was mended.
        MonthChanged();
        return;
    }
    if (OpenRegister) {
        ModalClose(1);
        // This screen closes with result 1 before the register opens. A finding without a shift
        // opens shift 1.
        OpenRegister(finding.day, finding.shift ? finding.shift : 1, firstRow(finding));
    }
}
