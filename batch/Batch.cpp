/*
 * Runs tabel-batch, the windowless counterpart of the program; a call gives its connection options
 * first, then a command's words and that command's own arguments. run parses the call and finds
 * the first command whose words begin the rest, and that command reads its own arguments. A usage
 * error at this point exits 2 with the usage text. Otherwise run connects, fixes the session mode
 * and executes the command, while message boxes become lines on the error output. Commands derive
 * from BatchCommand, month commands through MonthCommand and period commands through
 * PeriodCommand. commands() builds the full list both for matching and for the usage text.
 */
#include "Batch.h"

#include "DbError.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Handler.h"
#include "Connection.h"
#include "Layouts.h"
#include "Messages.h"
#include "MonthClose.h"
#include "MonthCheck.h"
#include "QueryRows.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "Unit15.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "Months.h"
#include "TimeSheetRows.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTextStream>
#include <memory>
#include <vector>

namespace {
// Boxes become lines on the error output; questions are answered No.
class ErrorOutputSink : public MessageSink {
public:
    explicit ErrorOutputSink(QTextStream &err) : err_(err) {}
    bool show(const MessageRequest &r) override
    {
        // Every box's text goes to the error output, and returning false is the No answer to any
        // question.
        err_ << r.text << Qt::endl;
        return false;
    }

private:
    QTextStream &err_;
};

// The exit code of a check that found something, and of a close that rebuilt
// the month but could not check it.
const int kFoundSomething = 3;
// Both appear in the exit-code line of the usage text, so changing them changes the help as well.
const int kRebuiltUnchecked = 4;

// Thrown for a call that cannot be run as typed; run turns it into exit code 2 with the usage
// text.
struct UsageError {
    QString text;
};

// A command's own arguments (what follows its words): the options it takes,
// each with its value, and its words.
class Arguments {
public:
    Arguments(const QStringList &args, const QStringList &valued)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString &a = args[i];
            // A valued option takes the next argument whatever it looks like. Repeating the option
            // keeps the last value, since insert replaces.
            if (valued.contains(a)) {
                if (i + 1 >= args.size())
                    throw UsageError{QStringLiteral("После %1 нужно значение.").arg(a)};
                options_.insert(a, args[++i]);
            } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
                throw UsageError{QStringLiteral("Неизвестный ключ: %1").arg(a)};
            } else {
                words_ << a;
            }
        }
    }
    // An option that was not given reads as an empty string.
    QString option(const QString &name) const { return options_.value(name); }
    // The one word a command takes (its month); a usage error without it or with more.
    QString only(const QString &what) const
    {
        if (words_.isEmpty())
            throw UsageError{QStringLiteral("Укажите %1.").arg(what)};
        if (words_.size() > 1)
            throw UsageError{QStringLiteral("Лишнее в вызове: %1").arg(words_.mid(1).join(QLatin1Char(' ')))};
        return words_.first();
    }
    // For commands that take no words at all.
    void none() const
    {
        if (!words_.isEmpty())
            throw UsageError{QStringLiteral("Лишнее в вызове: %1").arg(words_.join(QLatin1Char(' ')))};
    }

private:
    QHash<QString, QString> options_;
    QStringList words_;
};

// Where a command reports: its lines, its errors, and a progress line on a terminal.
struct Output {
    QTextStream &out;
    QTextStream &err;
    // Set by the caller; it decides both whether a progress line is drawn and the newline that
    // ends it.
    bool terminal = false;

    // A progress line that rewrites itself, on a terminal only.
    Progress progress(const QString &what) const
    {
        // Off a terminal, an empty Progress is returned and nothing is drawn.
        if (!terminal)
            return {};
        // The lambda keeps a reference to the stream, so it must not outlive this Output.
        QTextStream &stream = err;
        // Rows read as they come have no total: the count so far.
        return [&stream, what](int done, int total) {
            // Example: "Строки" at 5 of 10 prints "\rСтроки: 5 из 10" over the previous count, and
            // at 10 of 10 a newline ends the line. With a total of 0, only the count shows.
            stream << '\r' << what << ": " << done;
            if (total > 0)
                stream << " из " << total;
            stream << Qt::flush;
            if (total > 0 && done >= total)
                stream << Qt::endl;
        };
    }

    // Fills a fresh workbook and writes it to the file, whole or not at all;
    // false, with the reason on the error output, when it cannot be written.
    bool saveWorkbook(const QString &file, const std::function<void(ExcelLink &, const Progress &)> &fill) const
    {
        ExcelLink excel;
        excel.openInMemory();
        fill(excel, progress(QStringLiteral("Строки")));
        // Ends the progress line on a terminal before any save error is written.
        if (terminal)
            err << Qt::endl;
        QString error;
        if (!ExcelLink::save(excel.workbook(), file, &error)) {
            err << error << Qt::endl;
            return false;
        }
        return true;
    }

    bool savePdf(PrintLayout &layout, const QString &file, int *pages) const
    {
        QString error;
        // On failure the reason goes to the error output, and the caller returns 1.
        if (layout.SavePdf(file, pages, &error))
            return true;
        err << error << Qt::endl;
        return false;
    }
};

// One command of tabel-batch: the words that call it, its usage line and
// purpose, how it reads its own arguments, and what it does. Answers the
// exit code.
class BatchCommand {
public:
    virtual ~BatchCommand() = default;
    virtual QStringList words() const = 0;
    virtual QString arguments() const = 0;
    virtual QString purpose() const = 0;
    // Throws UsageError for arguments the command cannot take.
    virtual void setArguments(const QStringList &args) = 0;
    // Returns the exit code; any failure it throws is caught and reported by run.
    virtual int execute(const Output &output) = 0;
    // A command that writes needs the full mode; the others only read.
    virtual bool changesData() const { return false; }
};

// A month written ГГГГ-ММ that the calendar has: its month and year.
QPair<int, int> readMonth(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(text);
    // The month is read only when the pattern matched, and 0 then fails the range test. Example:
    // "2026-03" gives {3, 2026}, while "2026-3" and "2026-13" are refused.
    const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (!m.hasMatch() || month < 1 || month > 12)
        throw UsageError{QStringLiteral("Неверный месяц «%1»: нужен ГГГГ-ММ, например 2026-03.").arg(text)};
    const QDate first(m.captured(1).toInt(), month, 1);
    // The first of the month must lie within the calendar's days, whose bounding years the message
    // names.
    if (!InCalendar(first))
        throw UsageError{QStringLiteral("Неверный месяц «%1»: год должен быть от %2 до %3.")
                             .arg(text)
                             .arg(EarliestDay().year())
                             .arg(LatestDay().year())};
    return {month, first.year()};
}

// A day written ГГГГ-ММ-ДД and nothing else, that the calendar has.
QDate readDay(const QString &option, const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = re.match(text);
    // A missing option arrives as an empty string and fails here too, which is why the message
    // spells out the whole period.
    if (!m.hasMatch())
        throw UsageError{QStringLiteral("Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (конец не входит); "
                                        "%1 «%2» так не записан.")
                             .arg(option, text)};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Catches dates that the pattern lets through, such as 2026-02-30.
    if (!day.isValid())
        throw UsageError{QStringLiteral("Нет такой даты: %1 «%2».").arg(option, text)};
    return day;
}

// The file a command writes: -o, which it needs.
QString readOutput(const Arguments &a, const QString &suffix)
{
    const QString file = a.option(QStringLiteral("-o"));
    if (file.isEmpty())
        throw UsageError{QStringLiteral("Укажите файл: -o файл%1").arg(suffix)};
    return file;
}

// A command over one month, the word after its options or before them.
class MonthCommand : public BatchCommand {
public:
    void setArguments(const QStringList &args) override
    {
        // Unknown options fail first. Next comes the month, which must be the only word and may
        // stand before or after the options. Last come what read() takes, so a bad month is
        // reported before a missing -o.
        const Arguments a(args, options());
        std::tie(month_, year_) = readMonth(a.only(QStringLiteral("месяц: ГГГГ-ММ, например 2026-03")));
        read(a);
    }

protected:
    // The options the command takes, and what it reads from them.
    virtual QStringList options() const { return {}; }
    virtual void read(const Arguments &) {}
    QString monthTitle() const { return MonthTitle(month_, year_); }

    int month_ = 0;
    int year_ = 0;
};

// A month's rebuild or pricing: it runs, and one line says it is done.
class MonthWork : public MonthCommand {
public:
    bool changesData() const override { return true; }
    MonthWork(const QString &name, const QString &purpose, const QString &done,
              std::function<void(int, int, const Progress &)> work)
        : name_(name), purpose_(purpose), done_(done), work_(std::move(work))
    {
    }
    QStringList words() const override { return {name_}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ"); }
    QString purpose() const override { return purpose_; }
    int execute(const Output &o) override
    {
        // Failures come back as exceptions, so reaching the next line means the work finished.
        work_(month_, year_, o.progress(QStringLiteral("Перестройка")));
        o.out << done_.arg(monthTitle()) << Qt::endl;
        return 0;
    }

private:
    QString name_, purpose_, done_;
    std::function<void(int, int, const Progress &)> work_;
};

class PrintShiftSheet : public MonthCommand {
public:
    QStringList words() const override { return {QStringLiteral("print"), QStringLiteral("shift-sheet")}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ -o файл.pdf"); }
    QString purpose() const override { return QStringLiteral("Табель по сменам за месяц в PDF"); }
    QStringList options() const override { return {QStringLiteral("-o")}; }
    void read(const Arguments &a) override { file_ = readOutput(a, QStringLiteral(".pdf")); }
    int execute(const Output &o) override
    {
        // The layout loads the month, then savePdf writes it and counts the pages.
        TForm15 layout;
        layout.SetMonth(month_, year_);
        int pages = 0;
        if (!o.savePdf(layout, file_, &pages))
            return 1;
        o.out << "Табель по сменам за " << monthTitle() << ": страниц " << pages << ", файл " << file_ << Qt::endl;
        return 0;
    }

private:
    QString file_;
};

// The export of a month sheet, by its name; a sheet of several forms takes
// the option that chooses one.
class ExportSheet : public MonthCommand {
public:
    explicit ExportSheet(const QString &name) : name_(name)
    {
        // Collects every sheet form that shares the name. One form is the plain case, while
        // several need the variant option.
        for (const MonthSheet &s : MonthSheets())
            if (s.name == name)
                forms_ << &s;
    }
    QStringList words() const override { return {QStringLiteral("export"), name_}; }
    QString arguments() const override
    {
        const QString month = QStringLiteral("ГГГГ-ММ -o файл.xlsx");
        if (!several())
            return month;
        QStringList variants;
        for (const MonthSheet *s : forms_)
            variants << QString::number(s->variant);
        // Example: two forms with variants 1 and 2 give the variant option, then "1|2 ГГГГ-ММ -o
        // файл.xlsx".
        return forms_[0]->variantOption + QLatin1Char(' ') + variants.join(QLatin1Char('|')) + QLatin1Char(' ') + month;
    }
    QString purpose() const override
    {
        QStringList captions;
        // Each caption is cut at " (" and given its variant number when it has one.
        for (const MonthSheet *s : forms_)
            captions << s->caption.section(QStringLiteral(" ("), 0, 0) +
                            (s->variant ? QStringLiteral(" (%1)").arg(s->variant) : QString());
        return captions.join(QStringLiteral(", ")) + QStringLiteral(" в Excel");
    }
    QStringList options() const override
    {
        return several() ? QStringList{QStringLiteral("-o"), forms_[0]->variantOption} : QStringList{QStringLiteral("-o")};
    }
    void read(const Arguments &a) override
    {
        file_ = readOutput(a, QStringLiteral(".xlsx"));
        // A single form is used as is; with several, the variant option decides.
        sheet_ = forms_[0];
        if (!several())
            return;
        // A missing or non-numeric value reads as 0 and finds no sheet, just like a number that no
        // form has.
        const int variant = a.option(forms_[0]->variantOption).toInt();
        sheet_ = variant == 0 ? nullptr : FindSheet(name_, variant);
        if (!sheet_) {
            QStringList variants;
            for (const MonthSheet *s : forms_)
                variants << QString::number(s->variant);
            // Example: variants 1, 2 and 3 appear in the message as "1, 2 или 3".
            const QString last = variants.takeLast();
            throw UsageError{QStringLiteral("Укажите %1: %2 %3 или %4.")
                                 .arg(forms_[0]->variantWhat, forms_[0]->variantOption, variants.join(QStringLiteral(", ")), last)};
        }
    }
    int execute(const Output &o) override
    {
        QueryRows rows(&DataModule6->ADO_DB, StatementParams(sheet_->sql, MonthBinds(month_, year_)));
        int written = 0;
        if (!o.saveWorkbook(file_, [&](ExcelLink &excel, const Progress &progress) {
                // written is set inside the fill, so the count is known once the save returns.
                written = FillSheetWorkbook(excel, *sheet_, rows, 0, monthTitle(), progress);
            }))
            return 1;
        o.out << "Выгружено за " << monthTitle() << ": строк " << written << ", файл " << file_ << Qt::endl;
        return 0;
    }

private:
    bool several() const { return forms_.size() > 1; }

    QString name_;
    QList<const MonthSheet *> forms_;
    const MonthSheet *sheet_ = nullptr;
    QString file_;
};

// The month check: its findings as lines, and in a workbook when -o names
// one; 3 when it found something.
class Check : public MonthCommand {
public:
    QStringList words() const override { return {QStringLiteral("check")}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ [-o файл.xlsx]"); }
    QString purpose() const override { return QStringLiteral("Проверка месяца: табель против выработки и работ"); }
    QStringList options() const override { return {QStringLiteral("-o")}; }
    void read(const Arguments &a) override { file_ = a.option(QStringLiteral("-o")); }
    int execute(const Output &o) override
    {
        // The check runs once, and its findings feed both the lines and the workbook.
        const QList<Finding> findings = CheckMonth(month_, year_);
        // The findings print before any workbook is written, so a failed save still leaves them on
        // the output.
        for (const QString &line : FindingLines(findings))
            o.out << line << Qt::endl;
        // A workbook is written only when -o was given. A failed save returns 1 and skips the
        // summary line.
        if (!file_.isEmpty() && !o.saveWorkbook(file_, [&](ExcelLink &excel, const Progress &) {
                FillCheckWorkbook(excel, findings, QStringLiteral("Проверка месяца: ") + monthTitle());
            }))
            return 1;
        o.out << "Проверка за " << monthTitle() << ": " << FindingsSummary(findings) << Qt::endl;
        // Exit code 3 when anything was found, 0 for a clean month.
        return findings.isEmpty() ? 0 : kFoundSomething;
    }

private:
    QString file_;
};

// The month's close, then what it did and what the check found after it.
class MonthEnd : public MonthCommand {
public:
    bool changesData() const override { return true; }
    QStringList words() const override { return {QStringLiteral("month-end")}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ"); }
    QString purpose() const override
    {
        return QStringLiteral("Закрытие месяца: перестройка табелей, цены ср. сдельной, проверка");
    }
    int execute(const Output &o) override
    {
        // The close reports its steps through the progress line as "Шаг".
        const MonthEndReport report = CloseMonth(month_, year_, o.progress(QStringLiteral("Шаг")));
        o.out << "Закрытие месяца " << monthTitle() << ":" << Qt::endl;
        for (const QString &line : MonthEndLines(report))
            o.out << line << Qt::endl;
        o.out << "Месяц " << monthTitle() << " закрыт." << Qt::endl;
        // The rebuild succeeded but the check after it did not, so the command exits 4 and prints
        // no findings.
        if (!report.checkFailure.isEmpty()) {
            o.err << "Месяц перестроен; проверка не выполнена: " << report.checkFailure << Qt::endl;
            return kRebuiltUnchecked;
        }
        for (const QString &line : FindingLines(report.findings))
            o.out << line << Qt::endl;
        // Otherwise the same rule as check: 3 when the check found something, else 0.
        return report.findings.isEmpty() ? 0 : kFoundSomething;
    }
};

// Opens a closed month again, with the reason recorded.
class Reopen : public MonthCommand {
public:
    bool changesData() const override { return true; }
    QStringList words() const override { return {QStringLiteral("reopen")}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ --reason ПРИЧИНА"); }
    QString purpose() const override { return QStringLiteral("Открыть закрытый месяц, указав причину"); }
    QStringList options() const override { return {QStringLiteral("--reason")}; }
    void read(const Arguments &a) override
    {
        // Trimmed, so a reason of blanks only counts as missing.
        reason_ = a.option(QStringLiteral("--reason")).trimmed();
        if (reason_.isEmpty())
            throw UsageError{QStringLiteral("Укажите причину: --reason ПРИЧИНА.")};
    }
    int execute(const Output &o) override
    {
        ReopenMonth(month_, year_, reason_);
        o.out << "Месяц " << monthTitle() << " открыт: " << reason_ << Qt::endl;
        return 0;
    }

private:
    QString reason_;
};

// The month's change journal: who changed which row and when, as lines and
// in a workbook when -o names one.
class History : public MonthCommand {
public:
    QStringList words() const override { return {QStringLiteral("history")}; }
    QString arguments() const override { return QStringLiteral("ГГГГ-ММ [-o файл.xlsx]"); }
    QString purpose() const override { return QStringLiteral("Журнал изменений строк месяца"); }
    QStringList options() const override { return {QStringLiteral("-o")}; }
    void read(const Arguments &a) override { file_ = a.option(QStringLiteral("-o")); }
    int execute(const Output &o) override
    {
        const QList<JournalEntry> entries = MonthJournal(month_, year_);
        for (const QString &line : HistoryLines(entries))
            o.out << line << Qt::endl;
        if (!file_.isEmpty() && !o.saveWorkbook(file_, [&](ExcelLink &excel, const Progress &) {
                FillHistoryWorkbook(excel, entries, QStringLiteral("Журнал изменений: ") + monthTitle());
            }))
            return 1;
        // Returns 0 whether the journal is empty or not.
        o.out << "Изменений за " << monthTitle() << ": " << entries.size() << Qt::endl;
        return 0;
    }

private:
    QString file_;
};

// A command over a period: --from and --to as ГГГГ-ММ-ДД (the end
// excluded), the product kind, and the file it writes.
class PeriodCommand : public BatchCommand {
public:
    explicit PeriodCommand(const QString &suffix) : suffix_(suffix) {}
    QString arguments() const override
    {
        return QStringLiteral("--from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--kind all|finished|blanks] -o файл") + suffix_;
    }
    void setArguments(const QStringList &args) override
    {
        // Every option of a period command is valued, and a.none() then rejects any positional
        // word.
        const Arguments a(args, {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--kind"), QStringLiteral("-o")});
        a.none();
        from_ = readDay(QStringLiteral("--from"), a.option(QStringLiteral("--from")));
        to_ = readDay(QStringLiteral("--to"), a.option(QStringLiteral("--to")));
        // Both ends must lie within the calendar's days.
        if (!InCalendar(from_) || !InCalendar(to_))
            throw UsageError{QStringLiteral("Даты периода должны быть от %1 до %2.")
                                 .arg(DateToStr(EarliestDay()), DateToStr(LatestDay()))};
        // The end is excluded, so a single day D is written --from D --to D+1, and --to equal to
        // --from is refused.
        if (to_ <= from_)
            throw UsageError{
                QStringLiteral("Конец периода (--to) должен быть позже начала (--from): конец не входит в период.")};
        static const QStringList kinds{"all", "finished", "blanks"};
        // An empty --kind, whether given or not, counts as all.
        const QString kind = a.option(QStringLiteral("--kind")).isEmpty() ? QStringLiteral("all")
                                                                            : a.option(QStringLiteral("--kind"));
        if (!kinds.contains(kind))
            throw UsageError{QStringLiteral("Вид продукции: --kind all, finished или blanks.")};
        // Example: "finished" gives product kind 1, and a missing --kind gives all, which is 0.
        productKind_ = int(kinds.indexOf(kind));
        // -o is checked last, after the dates and the kind.
        file_ = readOutput(a, suffix_);
    }

protected:
    QString suffix_;
    QDate from_;
    QDate to_;
    int productKind_ = 0;
    QString file_;
};

class PrintReport : public PeriodCommand {
public:
    explicit PrintReport(const ReportDescription &report) : PeriodCommand(QStringLiteral(".pdf")), report_(report) {}
    QStringList words() const override { return {QStringLiteral("report"), report_.name}; }
    QString purpose() const override
    {
        // Example: a title "Отчет X за период с …" keeps "Отчет X" and gets " за период в PDF"
        // appended.
        return report_.title.trimmed().section(QStringLiteral(" за период"), 0, 0) + QStringLiteral(" за период в PDF");
    }
    int execute(const Output &o) override
    {
        TReportLayout layout(nullptr, report_.name, report_);
        // productKind_ is the index chosen from --kind: 0 all, 1 finished, 2 blanks.
        layout.SetPeriod(from_, to_, productKind_);
        int pages = 0;
        if (!o.savePdf(layout, file_, &pages))
            return 1;
        // The printed name is the layout's own title label, trimmed.
        o.out << layout.QRLabel1.trimmed() << ": страниц " << pages << ", файл " << file_ << Qt::endl;
        return 0;
    }

private:
    const ReportDescription &report_;
};

class ExportProducts : public PeriodCommand {
public:
    ExportProducts() : PeriodCommand(QStringLiteral(".xlsx")) {}
    QStringList words() const override { return {QStringLiteral("export"), ProductsExport().name}; }
    QString purpose() const override { return QStringLiteral("Отчет по продукции за период в Excel"); }
    int execute(const Output &o) override
    {
        const PeriodExport &sheet = ProductsExport();
        // The chosen product kind reaches the query through ProductKindFilter, with from and to
        // bound as dates.
        QueryRows rows(&DataModule6->ADO_DB,
                       StatementParams(sheet.sql, {{QStringLiteral("from"), from_}, {QStringLiteral("to"), to_}}),
                       ProductKindFilter(productKind_));
        int written = 0;
        if (!o.saveWorkbook(file_, [&](ExcelLink &excel, const Progress &progress) {
                written = FillPeriodWorkbook(excel, sheet, rows, 0, progress);
            }))
            return 1;
        o.out << "Выгружено строк " << written << ", файл " << file_ << Qt::endl;
        return 0;
    }
};

// Every command, in the order the usage text lists them.
std::vector<std::unique_ptr<BatchCommand>> commands()
{
    // Built afresh on each call. The order is both the order of the usage text and the order in
    // which findCommand tries the commands.
    std::vector<std::unique_ptr<BatchCommand>> list;
    list.push_back(std::make_unique<MonthWork>(
        QStringLiteral("rebuild-shifts"), QStringLiteral("Перестроить табель по сменам за месяц"),
        QStringLiteral("Табель по сменам за %1 перестроен."),
        [](int m, int y, const Progress &p) { RebuildShifts(m, y, p); }));
    list.push_back(std::make_unique<PrintShiftSheet>());
    list.push_back(std::make_unique<MonthWork>(
        QStringLiteral("rebuild-works"), QStringLiteral("Перестроить табель хоз. работ и ср. сдельной за месяц"),
        QStringLiteral("Табель хоз. работ и ср. сдельной за %1 перестроен."),
        [](int m, int y, const Progress &p) { RebuildWorks(m, y, p); }));
    list.push_back(std::make_unique<MonthWork>(QStringLiteral("average-price"),
                                               QStringLiteral("Рассчитать цены ср. сдельной за месяц"),
                                               QStringLiteral("Цены ср. сдельной за %1 рассчитаны."),
                                               [](int m, int y, const Progress &) { ComputeAveragePrices(m, y); }));
    // One export command per distinct sheet name; forms that share a name become variants of that
    // one command.
    QStringList exported;
    for (const MonthSheet &s : MonthSheets())
        if (!exported.contains(s.name)) {
            exported << s.name;
            list.push_back(std::make_unique<ExportSheet>(s.name));
        }
    for (const ReportDescription &r : Reports())
        list.push_back(std::make_unique<PrintReport>(r));
    // A single command, whose second word comes from ProductsExport().
    list.push_back(std::make_unique<ExportProducts>());
    list.push_back(std::make_unique<Check>());
    list.push_back(std::make_unique<MonthEnd>());
    list.push_back(std::make_unique<Reopen>());
    list.push_back(std::make_unique<History>());
    return list;
}

// The call as typed: the connection's options first, then the command's
// words and its own arguments.
struct Call {
    QString service;
    QString database;
    QString server;
    QString readServer;
    QString readService;
    QStringList rest;
};

Call parseCall(const QStringList &args)
{
    Call call;
    const QList<QPair<QString, QString *>> options{{QStringLiteral("-d"), &call.database},
                                                   {QStringLiteral("-s"), &call.server},
                                                   {QStringLiteral("--service"), &call.service},
                                                   {QStringLiteral("--read-server"), &call.readServer},
                                                   {QStringLiteral("--read-service"), &call.readService}};
    // Connection options are read in pairs from the start, and only there; the first argument that
    // is not one of them starts the command. Example: ["-d", "db", "check", "2026-03"] gives
    // database "db" and rest ["check", "2026-03"]. A repeated option keeps its last value.
    int i = 0;
    for (; i < args.size(); i += 2) {
        QString *value = nullptr;
        for (const auto &[name, target] : options)
            if (args[i] == name)
                value = target;
        if (!value)
            break;
        // The value is then taken as is, even when it starts with '-'.
        if (i + 1 >= args.size())
            throw UsageError{QStringLiteral("После %1 нужно значение.").arg(args[i])};
        *value = args[i + 1];
    }
    call.rest = args.mid(i);
    if (call.rest.isEmpty())
        throw UsageError{QStringLiteral("Не указана команда.")};
    return call;
}

// The session's mode: the full one; a login in the modes' roles without it
// reads in a mode of its own, and may not run a command that writes.
void startSession(const BatchCommand &command)
{
    // With no mode roles for this login, the session is full. Otherwise writing commands are
    // refused unless the full role is among the roles.
    const QStringList roles = LoginModeRoles();
    QString code = QStringLiteral("full");
    // Example: roles that include ModeRole("full") keep the full code for every command.
    if (!roles.isEmpty() && !roles.contains(ModeRole(code))) {
        if (command.changesData())
            throw Refusal(QStringLiteral("Команда «%1» меняет данные, а учётной записи базы данных не разрешён полный "
                                         "режим (роль %2). Обратитесь к администратору.")
                              .arg(command.words().join(QLatin1Char(' ')), ModeRole(code)));
        // The code is the first role's name after as many characters as ModeRole gives for an
        // empty code.
        code = roles.first().mid(ModeRole(QString()).size());
    }
    SetSession(QStringLiteral("tabel-batch"), code);
}

// The command whose words begin the call, with its arguments read.
std::unique_ptr<BatchCommand> findCommand(const QStringList &rest)
{
    // The range-for keeps the temporary list alive while the match is moved out of it.
    for (std::unique_ptr<BatchCommand> &c : commands()) {
        const QStringList words = c->words();
        // The first command whose words prefix the call wins. Its own argument errors then end the
        // search as a usage error, rather than trying later commands.
        if (rest.mid(0, words.size()) == words) {
            c->setArguments(rest.mid(words.size()));
            return std::move(c);
        }
    }
    QStringList typed;
    // The message lists only the typed words, leaving options out.
    for (const QString &a : rest)
        if (!a.startsWith(QLatin1Char('-')))
            typed << a;
    throw UsageError{QStringLiteral("Неизвестная команда: %1").arg(typed.join(QLatin1Char(' ')))};
}

int run(const QStringList &args, const Output &output)
{
    std::unique_ptr<BatchCommand> command;
    Call call;
    try {
        call = parseCall(args);
        command = findCommand(call.rest);
    } catch (const UsageError &e) {
        // Usage errors are reported before any connection is made, followed by a blank line and
        // the full usage text, with exit code 2.
        output.err << e.text << Qt::endl << Qt::endl << BatchUsage();
        return 2;
    }

    // From here on, boxes raised by shared code become lines on the error output.
    Messages::setSink(std::make_unique<ErrorOutputSink>(output.err));
    auto module = std::make_unique<TDataModule6>();
    // Shared code reaches the data module through the global, which points at this run's module.
    DataModule6 = module.get();
    try {
        const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The connection is built from the service, database and server given before the command,
        // through the same ConnectionStringFor the window program uses.
        DataModule6->ADO_DB.setConnectionString(ConnectionStringFor(call.service, call.database, call.server, env));
        DataModule6->ADO_DB.setReadServer(
            ReadConnectionStringFor(call.readService, call.readServer, call.service, call.database, env));
        // Notes about the standby go to the error output.
        DataModule6->ADO_DB.setReadNote([&output](const QString &text) { output.err << text << Qt::endl; });
        DataModule6->ADO_DB.open();
        // Setting the session mode needs the open connection. A refused writing command stops here
        // with 1, before anything runs.
        startSession(*command);
    } catch (const DbError &e) {
        output.err << "Нет подключения к базе данных: " << e.userText() << Qt::endl;
        return 1;
    } catch (const Refusal &e) {
        output.err << e.text() << Qt::endl;
        return 1;
    }
    // Built before execute so that the message names the command even when it fails.
    const QString failed = QStringLiteral("Команда «%1» не выполнена. ").arg(command->words().join(QLatin1Char(' ')));
    try {
        // The command's own exit code is returned as is; any failure it throws becomes 1 below.
        return command->execute(output);
    } catch (const DbError &e) {
        output.err << failed << e.userText() << Qt::endl;
    } catch (const Refusal &e) {
        output.err << failed << e.text() << Qt::endl;
    } catch (const std::exception &e) {
        output.err << failed << "Ошибка в программе: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 1;
}
} // namespace

QString BatchUsage()
{
    QString text = QStringLiteral("Использование: tabel-batch [--service ИМЯ] [-d база] [-s сервер] [--read-server СЕРВЕР |\n"
                                  "       --read-service ИМЯ] КОМАНДА ...\n"
                                  "Отчёты, выгрузки и проверка месяца читают с резервного сервера (реплики), когда он указан.\n"
                                  "Подключается, как и программа: к подключению из pg_service.conf (--service или "
                                  "PGSERVICE),\nк учётной записи PGUSER с паролем из ~/.pgpass, иначе встроенным "
                                  "подключением;\nбез базы и сервера — к базе prodbase на localhost. Пишущим командам "
                                  "нужен полный режим.\n"
                                  "Команды:\n");
    for (const auto &c : commands()) {
        const QString call = QStringLiteral("  ") + c->words().join(QLatin1Char(' ')) + QLatin1Char(' ') + c->arguments();
        // Example: a call line of 30 characters is padded to 44 and followed by the purpose. A
        // line of 44 or more puts the purpose on the next line, indented 44.
        if (call.size() < 44)
            text += call.leftJustified(44) + c->purpose() + QLatin1Char('\n');
        else
            text += call + QStringLiteral("\n") + QString(44, QLatin1Char(' ')) + c->purpose() + QLatin1Char('\n');
    }
    // Exit codes 3 and 4 are filled in from the constants.
    return text + QStringLiteral("Коды выхода: 0 выполнено, 1 отказ или ошибка, 2 неверный вызов, "
                                 "%1 проверка месяца нашла расхождения, %2 месяц перестроен, но не проверен.\n")
                      .arg(kFoundSomething)
                      .arg(kRebuiltUnchecked);
}

int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err, bool terminal)
{
    // --help or -h anywhere in the call prints the usage and returns 0, before anything is parsed
    // or connected.
    if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
        out << BatchUsage();
        return 0;
    }
    const Output output{out, err, terminal};
    try {
        return run(args, output);
    } catch (const std::exception &e) {
        err << "Ошибка в программе: " << QString::fromUtf8(e.what()) << Qt::endl;
    } catch (...) {
        err << "Ошибка в программе." << Qt::endl;
    }
    return 1;
}
