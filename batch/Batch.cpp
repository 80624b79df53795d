#include "Batch.h"

#include "DbError.h"
#include "ExcelLink.h"
#include "Format.h"
#include "Messages.h"
#include "Dataset.h"
#include "Layouts.h"
#include "Payroll.h"
#include "PieceSheet.h"
#include "ShiftSheet.h"
#include "Works.h"
#include "Startup.h"
#include "Unit15.h"
#include "Unit18.h"
#include "Unit6.h"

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

struct UsageError {
    QString text;
};

struct BatchCall {
    QString database;
    QString server;
    QString output;
    QString mode;
    QString kind;
    QString from;
    QString to;
    QDate fromDate;
    QDate toDate;
    int productKind = 0;
    QStringList words;
    int month = 0;
    int year = 0;
};

BatchCall parse(const QStringList &args)
{
    BatchCall c;
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        static const QStringList valued{"-d", "-s", "-o", "--mode", "--kind", "--from", "--to"};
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

void readMonth(BatchCall &c, const QString &text)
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
    c.year = first.year();
    c.month = month;
}

// The report period: --from and --to as ГГГГ-ММ-ДД, the end excluded; and the product kind.
void readPeriod(BatchCall &c)
{
    c.fromDate = QDate::fromString(c.from, Qt::ISODate);
    c.toDate = QDate::fromString(c.to, Qt::ISODate);
    if (!c.fromDate.isValid() || !c.toDate.isValid())
        throw UsageError{QStringLiteral("Укажите период: --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД (конец не входит).")};
    if (!InCalendar(c.fromDate) || !InCalendar(c.toDate))
        throw UsageError{QStringLiteral("Даты периода должны быть от %1 до %2.")
                             .arg(DateToStr(EarliestDay()), DateToStr(LatestDay()))};
    if (c.toDate <= c.fromDate)
        throw UsageError{QStringLiteral("Конец периода (--to) должен быть позже начала (--from): конец не входит в период.")};
    static const QStringList kinds{"all", "finished", "blanks"};
    const QString kind = c.kind.isEmpty() ? QStringLiteral("all") : c.kind;
    if (!kinds.contains(kind))
        throw UsageError{QStringLiteral("Вид продукции: --kind all, finished или blanks.")};
    c.productKind = kinds.indexOf(kind);
}

void needOutput(const BatchCall &c, const QString &suffix)
{
    if (c.output.isEmpty())
        throw UsageError{QStringLiteral("Укажите файл: -o файл%1").arg(suffix)};
}

// A progress line that rewrites itself, on a terminal only.
Progress progressLine(QTextStream &err, bool terminal, const QString &what)
{
    if (!terminal)
        return {};
    return [&err, what](int done, int total) {
        err << '\r' << what << ": " << done << " из " << total << Qt::flush;
        if (done >= total)
            err << Qt::endl;
    };
}
// Fills a fresh workbook and writes it to the command's file, whole or not at
// all; false, with the reason on the error output, when it cannot be written.
bool saveWorkbook(const BatchCall &c, QTextStream &err, bool terminal,
                  const std::function<void(ExcelLink &, const Progress &)> &fill)
{
    ExcelLink excel;
    excel.openInMemory();
    fill(excel, progressLine(err, terminal, QStringLiteral("Строки")));
    QString error;
    if (!ExcelLink::save(excel.workbook(), c.output, &error)) {
        err << error << Qt::endl;
        return false;
    }
    return true;
}

bool savePdf(const BatchCall &c, QTextStream &err, PrintLayout &layout, int *pages)
{
    QString error;
    if (layout.SavePdf(c.output, pages, &error))
        return true;
    err << error << Qt::endl;
    return false;
}
} // namespace

QString BatchUsage()
{
    return QStringLiteral(
        "Использование: tabel-batch [-d база] [-s сервер] КОМАНДА ...\n"
        "Без сервера подключается к базе prodbase на localhost, как и программа.\n"
        "Команды:\n"
        "  rebuild-shifts ГГГГ-ММ                    перестроить табель по сменам за месяц\n"
        "  print shift-sheet ГГГГ-ММ -o файл.pdf     табель по сменам за месяц в PDF\n"
        "  export shift-sheet ГГГГ-ММ -o файл.xlsx   табель по сменам за месяц в Excel\n"
        "  rebuild-works ГГГГ-ММ                     перестроить табель хоз. работ и ср. сдельной\n"
        "  average-price ГГГГ-ММ                     рассчитать цены ср. сдельной за месяц\n"
        "  export piece-sheet --mode 9|14|15|17 ГГГГ-ММ -o файл.xlsx\n"
        "                                            табель сделка (9), хоз. работ (14),\n"
        "                                            ср. сдельная (15), общий (17) в Excel\n"
        "  export payroll ГГГГ-ММ -o файл.xlsx       общий табель ЗП в Excel\n"
        "  export group-sheet --kind 7777|7778 ГГГГ-ММ -o файл.xlsx\n"
        "                                            табель по ном. группам в Excel\n"
        "  report workers|products|workers-detail|products-detail --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД\n"
        "         [--kind all|finished|blanks] -o файл.pdf   сводный отчет за период в PDF\n"
        "  export products-report --from ГГГГ-ММ-ДД --to ГГГГ-ММ-ДД [--kind ...] -o файл.xlsx\n"
        "                                            отчет по продукции в Excel\n"
        "Коды выхода: 0 выполнено, 1 отказ или ошибка, 2 неверный вызов.\n");
}

int RunBatch(const QStringList &args, QTextStream &out, QTextStream &err, bool terminal)
{
    BatchCall c;
    QString name;
    try {
        if (args.contains(QStringLiteral("-h")) || args.contains(QStringLiteral("--help"))) {
            out << BatchUsage();
            return 0;
        }
        c = parse(args);
        if (c.words.isEmpty())
            throw UsageError{QStringLiteral("Не указана команда.")};
        name = c.words.join(QLatin1Char(' '));
        const QString verb = c.words[0];
        const bool sheet = c.words.size() == 3 && c.words[1] == QLatin1String("shift-sheet");
        const bool pieceSheet = c.words.size() == 3 && c.words[1] == QLatin1String("piece-sheet");
        const bool payroll = c.words.size() == 3 && c.words[1] == QLatin1String("payroll");
        const bool groupSheet = c.words.size() == 3 && c.words[1] == QLatin1String("group-sheet");
        const bool monthly = c.words.size() == 2 && (verb == QLatin1String("rebuild-shifts") ||
                                                     verb == QLatin1String("rebuild-works") ||
                                                     verb == QLatin1String("average-price"));
        if (monthly) {
            readMonth(c, c.words[1]);
        } else if (verb == QLatin1String("report") && c.words.size() == 2 &&
                   QStringList{"workers", "products", "workers-detail", "products-detail"}.contains(c.words[1])) {
            readPeriod(c);
            needOutput(c, QStringLiteral(".pdf"));
        } else if (verb == QLatin1String("export") && c.words.size() == 2 && c.words[1] == QLatin1String("products-report")) {
            readPeriod(c);
            needOutput(c, QStringLiteral(".xlsx"));
        } else if (verb == QLatin1String("export") && payroll) {
            readMonth(c, c.words[2]);
            needOutput(c, QStringLiteral(".xlsx"));
        } else if (verb == QLatin1String("export") && groupSheet) {
            readMonth(c, c.words[2]);
            if (c.kind != QLatin1String("7777") && c.kind != QLatin1String("7778"))
                throw UsageError{QStringLiteral("Укажите вид работ: --kind 7777 или 7778.")};
            needOutput(c, QStringLiteral(".xlsx"));
        } else if (verb == QLatin1String("export") && pieceSheet) {
            readMonth(c, c.words[2]);
            if (!PieceSheet::isMode(c.mode.toInt()))
                throw UsageError{QStringLiteral("Укажите вид табеля: --mode 9, 14, 15 или 17.")};
            needOutput(c, QStringLiteral(".xlsx"));
        } else if (verb == QLatin1String("print") && sheet) {
            readMonth(c, c.words[2]);
            needOutput(c, QStringLiteral(".pdf"));
        } else if (verb == QLatin1String("export") && sheet) {
            readMonth(c, c.words[2]);
            needOutput(c, QStringLiteral(".xlsx"));
        } else {
            throw UsageError{QStringLiteral("Неизвестная команда: %1").arg(name)};
        }
    } catch (const UsageError &e) {
        err << e.text << Qt::endl << Qt::endl << BatchUsage();
        return 2;
    }

    Messages::setSink(std::make_unique<ErrorOutputSink>(err));
    auto module = std::make_unique<TDataModule6>();
    DataModule6 = module.get();
    const QString title = c.month ? MonthTitle(c.month, c.year) : QString();
    try {
        DataModule6->ADO_DB.setConnectionString(ComposeConnectionString(
            c.database.isEmpty() ? QStringLiteral("prodbase") : c.database,
            c.server.isEmpty() ? kDefaultServer : c.server));
        DataModule6->ADO_DB.open();
    } catch (const DbError &e) {
        err << "Нет подключения к базе данных: " << e.userText() << Qt::endl;
        return 1;
    }
    try {
        const QString &verb = c.words[0];
        if (verb == QLatin1String("report")) {
            TForm16 workers(nullptr);
            TForm17 products(nullptr);
            TForm20 workersDetail(nullptr);
            TForm21 productsDetail(nullptr);
            TReportLayout *layout = ReportLayout(c.words[1]);
            layout->SetPeriod(c.fromDate, c.toDate, c.productKind, ReportTitleText(c.words[1]));
            int pages = 0;
            if (!savePdf(c, err, *layout, &pages))
                return 1;
            out << layout->QRLabel1.trimmed() << ": страниц " << pages << ", файл " << c.output << Qt::endl;
        } else if (verb == QLatin1String("rebuild-shifts")) {
            RebuildShifts(c.month, c.year, progressLine(err, terminal, QStringLiteral("Перестройка")));
            out << "Табель по сменам за " << title << " перестроен." << Qt::endl;
        } else if (verb == QLatin1String("rebuild-works")) {
            RebuildWorks(c.month, c.year, progressLine(err, terminal, QStringLiteral("Перестройка")));
            out << "Табель хоз. работ и ср. сдельной за " << title << " перестроен." << Qt::endl;
        } else if (verb == QLatin1String("average-price")) {
            ComputeAveragePrices(c.month, c.year);
            out << "Цены ср. сдельной за " << title << " рассчитаны." << Qt::endl;
        } else if (verb == QLatin1String("print")) {
            TForm15 layout;
            int pages = 0;
            layout.SetMonth(c.month, c.year);
            if (!savePdf(c, err, layout, &pages))
                return 1;
            out << "Табель по сменам за " << title << ": страниц " << pages << ", файл " << c.output << Qt::endl;
        } else if (c.words[1] == QLatin1String("shift-sheet")) {
            TForm15 layout;
            layout.SetMonth(c.month, c.year);
            layout.H_Tabel->open();
            if (!saveWorkbook(c, err, terminal, [&](ExcelLink &excel, const Progress &progress) {
                    FillShiftSheetWorkbook(excel, layout.H_Tabel, title, progress);
                }))
                return 1;
            out << "Табель по сменам за " << title << ": строк " << layout.H_Tabel->recordCount() << ", файл "
                << c.output << Qt::endl;
        } else {
            // The other exports: a query, its parameters, and its workbook.
            const QString sheet = c.words[1];
            const int mode = c.mode.toInt();
            const int kind = c.kind.toInt();
            Dataset rows(&DataModule6->ADO_DB, QStringLiteral("rows"));
            std::function<void(ExcelLink &, const Progress &)> fill;
            if (sheet == QLatin1String("products-report")) {
                rows.setSql(ProductsExportSql());
                rows.setParams({{QStringLiteral("data1"), c.fromDate}, {QStringLiteral("data2"), c.toDate}});
                ApplyProductKind(&rows, c.productKind);
                fill = [&](ExcelLink &excel, const Progress &progress) { FillProductsWorkbook(excel, &rows, progress); };
            } else if (sheet == QLatin1String("payroll")) {
                rows.setSql(Payroll::sql());
                Payroll::setMonth(&rows, c.month, c.year);
                fill = [&](ExcelLink &excel, const Progress &progress) {
                    Payroll::fillWorkbook(excel, &rows, title, progress);
                };
            } else if (sheet == QLatin1String("group-sheet")) {
                rows.setSql(GroupSheet::sql(kind));
                GroupSheet::setMonth(&rows, c.month, c.year);
                fill = [&](ExcelLink &excel, const Progress &progress) {
                    GroupSheet::fillWorkbook(excel, &rows, kind, title, progress);
                };
            } else {
                rows.setSql(PieceSheet::sql(mode));
                PieceSheet::setMonth(&rows, mode, c.month, c.year);
                fill = [&](ExcelLink &excel, const Progress &progress) {
                    PieceSheet::fillWorkbook(excel, &rows, mode, title, progress);
                };
            }
            rows.open();
            if (!saveWorkbook(c, err, terminal, fill))
                return 1;
            out << "Выгружено " << (title.isEmpty() ? QString() : QStringLiteral("за ") + title + QStringLiteral(": "))
                << "строк " << rows.recordCount() << ", файл " << c.output << Qt::endl;
        }
    } catch (const DbError &e) {
        err << "Команда «" << name << "» не выполнена. " << e.userText() << Qt::endl;
        return 1;
    }
    return 0;
}
