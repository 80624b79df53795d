#include "Batch.h"

#include "DbError.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Handler.h"
#include "Layouts.h"
#include "Messages.h"
#include "MonthCheck.h"
#include "QueryRows.h"
#include "Sheets.h"
#include "ShiftSheet.h"
#include "Startup.h"
#include "Unit15.h"
#include "Unit6.h"
#include "WorksRows.h"
#include "Months.h"
#include "TimeSheetRows.h"

#include <QRegularExpression>
#include <QTextStream>
#include <memory>

namespace {
// Boxes become lines on the error output; questions are answered No.
class ErrorOutputSink : public MessageSink {
public:
    explicit ErrorOutputSink(QTextStream &err) : err_(err) {}
    bool show(const MessageRequest &r) override
    {
        err_ << r.text << Qt::endl;
        return false;
    }

private:
    QTextStream &err_;
};

// The exit code of a check that found something, and of a close that rebuilt
// the month but could not check it.
const int kFoundSomething = 3;
const int kRebuiltUnchecked = 4;

struct UsageError {
    QString text;
};

// The call as typed: the options with their values and the words.
struct Call {
    QString database;
    QString server;
    QString output;
    QString mode;
    QString kind;
    QString from;
    QString to;
    QStringList words;

    QString option(const QString &name) const { return name == QLatin1String("--mode") ? mode : kind; }
};

Call parse(const QStringList &args)
{
    Call c;
    static const QStringList valued{"-d", "-s", "-o", "--mode", "--kind", "--from", "--to"};
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (valued.contains(a)) {
            if (i + 1 >= args.size())
                throw UsageError{QStringLiteral("После %1 нужно значение.").arg(a)};
            QString *targets[] = {&c.database, &c.server, &c.output, &c.mode, &c.kind, &c.from, &c.to};
            *targets[valued.indexOf(a)] = args[++i];
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            throw UsageError{QStringLiteral("Неизвестный ключ: %1").arg(a)};
        } else {
            c.words << a;
        }
    }
    return c;
}

// What a command works on, read from the call before any connection, and
// where it reports.
struct Job {
    QTextStream &out;
    QTextStream &err;
    bool terminal = false;
    int month = 0;
    int year = 0;
    QDate from;
    QDate to;
    int productKind = 0;
    int variant = 0; // a sheet's mode or works kind
    QString output;

    QString monthTitle() const { return MonthTitle(month, year); }

    // A progress line that rewrites itself, on a terminal only.
    Progress progress(const QString &what) const
    {
        if (!terminal)
            return {};
        QTextStream &stream = err;
        // Rows read as they come have no total: the count so far.
        return [&stream, what](int done, int total) {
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
    bool saveWorkbook(const std::function<void(ExcelLink &, const Progress &)> &fill) const
    {
        ExcelLink excel;
        excel.openInMemory();
        fill(excel, progress(QStringLiteral("Строки")));
        if (terminal)
            err << Qt::endl;
        QString error;
        if (!ExcelLink::save(excel.workbook(), output, &error)) {
            err << error << Qt::endl;
            return false;
        }
        return true;
    }

    bool savePdf(PrintLayout &layout, int *pages) const
    {
        QString error;
        if (layout.SavePdf(output, pages, &error))
            return true;
        err << error << Qt::endl;
        return false;
    }
};

void readMonth(Job &job, const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(text);
    const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (!m.hasMatch() || month < 1 || month > 12)
        throw UsageError{QStringLiteral("Неверный месяц «%1»: нужен ГГГГ-ММ, например 2026-03.").arg(text)};
    const QDate first(m.captured(1).toInt(), month, 1);
    if (!InCalendar(first))
        throw UsageError{QStringLiteral("Неверный месяц «%1»: год должен быть от %2 до %3.")
                             .arg(text)
                             .arg(EarliestDay().year())
                             .arg(LatestDay().year())};
    job.year = first.year();
    job.month = month;
}

// A day written ГГГГ-ММ-ДД and nothing else, that the calendar has.
QDate readDay(const QString &option, const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        throw UsageError{QStringLiteral("Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (конец не входит); "
                                        "%1 «%2» так не записан.")
                             .arg(option, text)};
    const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!day.isValid())
        throw UsageError{QStringLiteral("Нет такой даты: %1 «%2».").arg(option, text)};
    return day;
}

// The report period: --from and --to as ГГГГ-ММ-ДД, the end excluded; and the product kind.
void readPeriod(Job &job, const Call &c)
{
    job.from = readDay(QStringLiteral("--from"), c.from);
    job.to = readDay(QStringLiteral("--to"), c.to);
    if (!InCalendar(job.from) || !InCalendar(job.to))
        throw UsageError{QStringLiteral("Даты периода должны быть от %1 до %2.")
                             .arg(DateToStr(EarliestDay()), DateToStr(LatestDay()))};
    if (job.to <= job.from)
        throw UsageError{QStringLiteral("Конец периода (--to) должен быть позже начала (--from): конец не входит в период.")};
    static const QStringList kinds{"all", "finished", "blanks"};
    const QString kind = c.kind.isEmpty() ? QStringLiteral("all") : c.kind;
    if (!kinds.contains(kind))
        throw UsageError{QStringLiteral("Вид продукции: --kind all, finished или blanks.")};
    job.productKind = int(kinds.indexOf(kind));
}

void readOutput(Job &job, const Call &c, const QString &suffix)
{
    if (c.output.isEmpty())
        throw UsageError{QStringLiteral("Укажите файл: -o файл%1").arg(suffix)};
    job.output = c.output;
}

// One command: the words that name it, its arguments and what it does (for
// the usage text), how it reads the call, and what it runs.
struct BatchCommand {
    QStringList words;
    QString arguments;
    QString purpose;
    std::function<void(const Call &, Job &)> read;
    std::function<int(Job &)> run;
};

// A command over one month: the month is the last word.
BatchCommand monthly(const QString &name, const QString &purpose, const std::function<QString(const Job &)> &done,
                     const std::function<void(const Job &)> &work)
{
    return {{name},
            QStringLiteral("ГГГГ-ММ"),
            purpose,
            [](const Call &c, Job &job) { readMonth(job, c.words.last()); },
            [done, work](Job &job) {
                work(job);
                job.out << done(job) << Qt::endl;
                return 0;
            }};
}

const QString kPeriodArguments = QStringLiteral("--from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--kind all|finished|blanks]");

BatchCommand reportCommand(const ReportDescription &report)
{
    return {{QStringLiteral("report"), report.name},
            kPeriodArguments + QStringLiteral(" -o файл.pdf"),
            report.title.trimmed().section(QStringLiteral(" за период"), 0, 0) + QStringLiteral(" за период в PDF"),
            [](const Call &c, Job &job) {
                readPeriod(job, c);
                readOutput(job, c, QStringLiteral(".pdf"));
            },
            [&report](Job &job) {
                TReportLayout layout(nullptr, report.name, report);
                layout.SetPeriod(job.from, job.to, job.productKind);
                int pages = 0;
                if (!job.savePdf(layout, &pages))
                    return 1;
                job.out << layout.QRLabel1.trimmed() << ": страниц " << pages << ", файл " << job.output << Qt::endl;
                return 0;
            }};
}

// The export of a month sheet, by its name; a sheet of several forms takes its option.
BatchCommand sheetCommand(const MonthSheet &sheet)
{
    QString arguments = QStringLiteral("ГГГГ-ММ -o файл.xlsx");
    QStringList forms, captions;
    for (const MonthSheet &s : MonthSheets())
        if (s.name == sheet.name) {
            forms << QString::number(s.variant);
            captions << s.caption.section(QStringLiteral(" ("), 0, 0) +
                            (s.variant ? QStringLiteral(" (%1)").arg(s.variant) : QString());
        }
    if (!sheet.variantOption.isEmpty())
        arguments = sheet.variantOption + QLatin1Char(' ') + forms.join(QLatin1Char('|')) + QLatin1Char(' ') + arguments;
    const QString name = sheet.name;
    return {{QStringLiteral("export"), name},
            arguments,
            captions.join(QStringLiteral(", ")) + QStringLiteral(" в Excel"),
            [name](const Call &c, Job &job) {
                readMonth(job, c.words.last());
                readOutput(job, c, QStringLiteral(".xlsx"));
                const MonthSheet *first = FindSheet(name);
                if (!first) {
                    QStringList forms;
                    QString option, what;
                    for (const MonthSheet &s : MonthSheets())
                        if (s.name == name) {
                            forms << QString::number(s.variant);
                            option = s.variantOption;
                            what = s.variantWhat;
                        }
                    const QString last = forms.takeLast();
                    if (!FindSheet(name, c.option(option).toInt()) || c.option(option).toInt() == 0)
                        throw UsageError{QStringLiteral("Укажите %1: %2 %3 или %4.")
                                             .arg(what, option, forms.join(QStringLiteral(", ")), last)};
                    job.variant = c.option(option).toInt();
                }
            },
            [name](Job &job) {
                const MonthSheet &sheet = *FindSheet(name, job.variant);
                QueryRows rows(&DataModule6->ADO_DB, StatementParams(sheet.sql, MonthBinds(job.month, job.year)));
                int written = 0;
                if (!job.saveWorkbook([&](ExcelLink &excel, const Progress &progress) {
                        written = FillSheetWorkbook(excel, sheet, rows, 0, job.monthTitle(), progress);
                    }))
                    return 1;
                job.out << "Выгружено за " << job.monthTitle() << ": строк " << written << ", файл " << job.output
                        << Qt::endl;
                return 0;
            }};
}

BatchCommand productsExportCommand()
{
    return {{QStringLiteral("export"), ProductsExport().name},
            kPeriodArguments + QStringLiteral(" -o файл.xlsx"),
            QStringLiteral("Отчет по продукции за период в Excel"),
            [](const Call &c, Job &job) {
                readPeriod(job, c);
                readOutput(job, c, QStringLiteral(".xlsx"));
            },
            [](Job &job) {
                const PeriodExport &sheet = ProductsExport();
                QueryRows rows(&DataModule6->ADO_DB,
                               StatementParams(sheet.sql, {{QStringLiteral("from"), job.from}, {QStringLiteral("to"), job.to}}),
                               ProductKindFilter(job.productKind));
                int written = 0;
                if (!job.saveWorkbook([&](ExcelLink &excel, const Progress &progress) {
                        written = FillPeriodWorkbook(excel, sheet, rows, 0, progress);
                    }))
                    return 1;
                job.out << "Выгружено строк " << written << ", файл " << job.output << Qt::endl;
                return 0;
            }};
}

// The month check: its findings as lines, and in a workbook when -o names one;
// 3 when it found something.
BatchCommand checkCommand()
{
    return {{QStringLiteral("check")},
            QStringLiteral("ГГГГ-ММ [-o файл.xlsx]"),
            QStringLiteral("Проверка месяца: табель против выработки и работ"),
            [](const Call &c, Job &job) {
                readMonth(job, c.words.last());
                job.output = c.output;
            },
            [](Job &job) {
                const QList<Finding> findings = CheckMonth(job.month, job.year);
                for (const QString &line : FindingLines(findings))
                    job.out << line << Qt::endl;
                if (!job.output.isEmpty() &&
                    !job.saveWorkbook([&](ExcelLink &excel, const Progress &) {
                        FillCheckWorkbook(excel, findings, QStringLiteral("Проверка месяца: ") + job.monthTitle());
                    }))
                    return 1;
                job.out << "Проверка за " << job.monthTitle() << ": " << FindingsSummary(findings) << Qt::endl;
                return findings.isEmpty() ? 0 : kFoundSomething;
            }};
}

// The month's close, then what it did and what the check found after it.
BatchCommand monthEndCommand()
{
    return {{QStringLiteral("month-end")},
            QStringLiteral("ГГГГ-ММ"),
            QStringLiteral("Закрытие месяца: перестройка табелей, цены ср. сдельной, проверка"),
            [](const Call &c, Job &job) { readMonth(job, c.words.last()); },
            [](Job &job) {
                const MonthEndReport report = CloseMonth(job.month, job.year, job.progress(QStringLiteral("Шаг")));
                job.out << "Закрытие месяца " << job.monthTitle() << ":" << Qt::endl;
                for (const QString &line : MonthEndLines(report))
                    job.out << line << Qt::endl;
                if (!report.checkFailure.isEmpty()) {
                    job.err << "Месяц перестроен; проверка не выполнена: " << report.checkFailure << Qt::endl;
                    return kRebuiltUnchecked;
                }
                for (const QString &line : FindingLines(report.findings))
                    job.out << line << Qt::endl;
                return report.findings.isEmpty() ? 0 : kFoundSomething;
            }};
}

const QList<BatchCommand> &Commands()
{
    static const QList<BatchCommand> commands = [] {
        QList<BatchCommand> list;
        list << monthly(QStringLiteral("rebuild-shifts"), QStringLiteral("Перестроить табель по сменам за месяц"),
                        [](const Job &job) { return QStringLiteral("Табель по сменам за %1 перестроен.").arg(job.monthTitle()); },
                        [](const Job &job) { RebuildShifts(job.month, job.year, job.progress(QStringLiteral("Перестройка"))); });
        list << BatchCommand{{QStringLiteral("print"), QStringLiteral("shift-sheet")},
                             QStringLiteral("ГГГГ-ММ -o файл.pdf"),
                             QStringLiteral("Табель по сменам за месяц в PDF"),
                             [](const Call &c, Job &job) {
                                 readMonth(job, c.words.last());
                                 readOutput(job, c, QStringLiteral(".pdf"));
                             },
                             [](Job &job) {
                                 TForm15 layout;
                                 layout.SetMonth(job.month, job.year);
                                 int pages = 0;
                                 if (!job.savePdf(layout, &pages))
                                     return 1;
                                 job.out << "Табель по сменам за " << job.monthTitle() << ": страниц " << pages << ", файл "
                                         << job.output << Qt::endl;
                                 return 0;
                             }};
        list << monthly(QStringLiteral("rebuild-works"), QStringLiteral("Перестроить табель хоз. работ и ср. сдельной за месяц"),
                        [](const Job &job) {
                            return QStringLiteral("Табель хоз. работ и ср. сдельной за %1 перестроен.").arg(job.monthTitle());
                        },
                        [](const Job &job) { RebuildWorks(job.month, job.year, job.progress(QStringLiteral("Перестройка"))); });
        list << monthly(QStringLiteral("average-price"), QStringLiteral("Рассчитать цены ср. сдельной за месяц"),
                        [](const Job &job) { return QStringLiteral("Цены ср. сдельной за %1 рассчитаны.").arg(job.monthTitle()); },
                        [](const Job &job) { ComputeAveragePrices(job.month, job.year); });
        QStringList exported;
        for (const MonthSheet &s : MonthSheets())
            if (!exported.contains(s.name)) {
                exported << s.name;
                list << sheetCommand(s);
            }
        for (const ReportDescription &r : Reports())
            list << reportCommand(r);
        list << productsExportCommand();
        list << checkCommand() << monthEndCommand();
        return list;
    }();
    return commands;
}

const BatchCommand *findCommand(const QStringList &words)
{
    for (const BatchCommand &c : Commands())
        if (words.size() == c.words.size() + 1 && words.mid(0, c.words.size()) == c.words)
            return &c;
    for (const BatchCommand &c : Commands())
        if (words.size() == c.words.size() && words == c.words && c.arguments.startsWith(QLatin1Char('-')))
            return &c;
    return nullptr;
}
} // namespace

QString BatchUsage()
{
    QString text = QStringLiteral("Использование: tabel-batch [-d база] [-s сервер] КОМАНДА ...\n"
                                  "Без сервера подключается к базе prodbase на localhost, как и программа.\n"
                                  "Команды:\n");
    for (const BatchCommand &c : Commands()) {
        const QString call = QStringLiteral("  ") + c.words.join(QLatin1Char(' ')) + QLatin1Char(' ') + c.arguments;
        if (call.size() < 44)
            text += call.leftJustified(44) + c.purpose + QLatin1Char('\n');
        else
            text += call + QStringLiteral("\n") + QString(44, QLatin1Char(' ')) + c.purpose + QLatin1Char('\n');
    }
    return text + QStringLiteral("Коды выхода: 0 выполнено, 1 отказ или ошибка, 2 неверный вызов, "
                                 "%1 проверка месяца нашла расхождения, %2 месяц перестроен, но не проверен.\n")
                      .arg(kFoundSomething)
                      .arg(kRebuiltUnchecked);
}

int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err, bool terminal)
{
    Job job{out, err, terminal};
    Call call;
    const BatchCommand *command = nullptr;
    try {
        if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
            out << BatchUsage();
            return 0;
        }
        call = parse(args);
        if (call.words.isEmpty())
            throw UsageError{QStringLiteral("Не указана команда.")};
        command = findCommand(call.words);
        if (!command)
            throw UsageError{QStringLiteral("Неизвестная команда: %1").arg(call.words.join(QLatin1Char(' ')))};
        command->read(call, job);
    } catch (const UsageError &e) {
        err << e.text << Qt::endl << Qt::endl << BatchUsage();
        return 2;
    }

    Messages::setSink(std::make_unique<ErrorOutputSink>(err));
    auto module = std::make_unique<TDataModule6>();
    DataModule6 = module.get();
    try {
        DataModule6->ADO_DB.setConnectionString(ComposeConnectionString(
            call.database.isEmpty() ? QStringLiteral("prodbase") : call.database,
            call.server.isEmpty() ? kDefaultServer : call.server));
        DataModule6->ADO_DB.open();
    } catch (const DbError &e) {
        err << "Нет подключения к базе данных: " << e.userText() << Qt::endl;
        return 1;
    }
    const QString failed = QStringLiteral("Команда «%1» не выполнена. ").arg(call.words.join(QLatin1Char(' ')));
    try {
        return command->run(job);
    } catch (const DbError &e) {
        err << failed << e.userText() << Qt::endl;
    } catch (const Refusal &e) {
        err << failed << e.text() << Qt::endl;
    } catch (const std::exception &e) {
        err << failed << "Ошибка в программе: " << QString::fromUtf8(e.what()) << Qt::endl;
    }
    return 1;
}
