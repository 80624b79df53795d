#include "ExcelLink.h"

#include "Messages.h"
#include "WholeFile.h"
#include "Format.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <cstdio>
#include <optional>
#include <fcntl.h>
#include <xlsxwriter.h>
#include <zlib.h>
#ifdef Q_OS_WIN
#include <io.h>
#define dup _dup
#define dup2 _dup2
#define fileno _fileno
const char *const kNullDevice = "NUL";
#else
#include <unistd.h>
const char *const kNullDevice = "/dev/null";
#endif

namespace {
double neededWidth(const ExcelLink::Cell &cell)
{
    return cell.text.size() * (cell.bold ? 1.1 : 1.0) + 1.5;
}

const int kMaxRows = 1048576;
const int kMaxColumns = 16384;

// The user's documents: a workbook stays where the user finds it again (a
// temporary folder is emptied at the next start of the computer).
QString outputFolder()
{
    const QString forced = qEnvironmentVariable("TABEL_EXCEL_DIR");
    return forced.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : forced;
}

bool folderWritable(const QString &folder)
{
    QDir dir(folder);
    if (!dir.exists() && !dir.mkpath(QStringLiteral(".")))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QString writeError(int sheet, int column, int row)
{
    return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
}
} // namespace

ExcelLink &SharedExcelLink()
{
    static ExcelLink link;
    return link;
}

bool ExcelLink::readsAsNumber(const QString &text, double *value)
{
    // Digits with an optional sign and one decimal point or comma between
    // digits, spaces around: read by hand, as every cell of a workbook asks.
    const QStringView t = QStringView(text).trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        ++i;
    const qsizetype digits = i;
    // Up to 15 digits a double keeps exactly; longer ones are read below.
    const qsizetype kExact = 15;
    qint64 whole = 0;
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i)
        if (i - digits < kExact)
            whole = whole * 10 + (t[i].unicode() - '0');
    if (i == digits)
        return false;
    if (i == t.size() && i - digits <= kExact) {
        // A whole number, as most cells are: exact without the general reading.
        if (value)
            *value = digits > 0 && t[0] == QLatin1Char('-') ? -double(whole) : double(whole);
        return true;
    }
    if (i < t.size() && (t[i] == QLatin1Char('.') || t[i] == QLatin1Char(','))) {
        const qsizetype fraction = ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
            ++i;
        if (i == fraction)
            return false;
    }
    if (i != t.size())
        return false;
    if (value) {
        QByteArray latin = t.toLatin1();
        latin.replace(',', '.');
        *value = latin.toDouble();
    }
    return true;
}

void ExcelLink::openInMemory()
{
    opened_ = true;
    documentName_.clear();
    book_ = Workbook();
    book_.sheets.push_back(Sheet{QStringLiteral("Лист1"), {}, {}});
    file_.clear();
}

int ExcelLink::ExcelOpen(const QString &fileName)
{
    if (!folderWritable(outputFolder())) {
        Messages::error(QStringLiteral("Невозможно открыть Microsoft Excel.\nНет доступа к папке %1")
                            .arg(QDir::toNativeSeparators(outputFolder())));
        if (!opened_)
            return -1;
    }
    // Workbooks are only ever made new here; an existing file cannot be opened for filling.
    if (!fileName.isEmpty()) {
        Messages::error(QStringLiteral("Ошибка открытия файла Microsoft Excel."));
        return -1;
    }
    openInMemory();
    return 1;
}

int ExcelLink::ExcelSetVisible(bool visible)
{
    if (!opened_ || !visible)
        return 1;
    const QString folder = outputFolder();
    if (file_.isEmpty()) {
        // Named after the document; an earlier one of that name (perhaps
        // still open in the spreadsheet program) is kept beside it.
        const QString base = documentName_.isEmpty() ? QStringLiteral("Табель") : FileNameOf(documentName_);
        file_ = QDir(folder).filePath(base + QStringLiteral(".xlsx"));
        for (int n = 2; QFileInfo::exists(file_); ++n)
            file_ = QDir(folder).filePath(QStringLiteral("%1 (%2).xlsx").arg(base).arg(n));
    }
    const QString shown = QDir::toNativeSeparators(file_);
    QString error;
    if (!save(book_, file_, &error)) {
        Messages::error(QStringLiteral("Ошибка открытия файла Microsoft Excel.\n") + error);
        return 1;
    }
    if (!qEnvironmentVariableIsSet("TABEL_EXCEL_DIR") && !QDesktopServices::openUrl(QUrl::fromLocalFile(file_)))
        Messages::info(QStringLiteral("Книга сохранена в файле %1.\nПрограмма для таблиц на этом компьютере не открылась: "
                                      "откройте файл в ней сами.")
                           .arg(shown));
    return 1;
}

void ExcelLink::ExcelSetHeader(int sheet, int rows, bool landscape)
{
    if (!opened_ || sheet < 1 || sheet > book_.sheets.size())
        return;
    book_.sheets[sheet - 1].headerRows = rows;
    book_.sheets[sheet - 1].landscape = landscape;
}

void ExcelLink::ExcelSetColumnFormat(int sheet, int column, const QString &format)
{
    if (opened_ && sheet >= 1 && sheet <= book_.sheets.size())
        book_.sheets[sheet - 1].formats[column] = format;
}

void ExcelLink::ExcelSetDocumentName(const QString &name)
{
    documentName_ = name;
}

bool ExcelLink::writable(int sheet, int column, int row)
{
    if (!opened_ || sheet < 1 || sheet > book_.sheets.size()) {
        Messages::error(writeError(sheet, column, row), QStringLiteral("Ошибочный номер листа Microsoft Excel"));
        return false;
    }
    if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) {
        Messages::error(writeError(sheet, column, row), QStringLiteral("Ошибка Microsoft Excel"));
        return false;
    }
    return true;
}

ExcelLink::Cell &ExcelLink::Cells::at(int row, int column)
{
    if (rows_.size() < size_t(row))
        rows_.resize(size_t(row));
    std::vector<Cell> &cells = rows_[size_t(row - 1)];
    if (cells.size() < size_t(column))
        cells.resize(size_t(column));
    return cells[size_t(column - 1)];
}

ExcelLink::Cell ExcelLink::Cells::value(const QPair<int, int> &rowColumn) const
{
    const auto [row, column] = rowColumn;
    if (row < 1 || column < 1 || rows_.size() < size_t(row) || rows_[size_t(row - 1)].size() < size_t(column))
        return Cell();
    return rows_[size_t(row - 1)][size_t(column - 1)];
}

bool ExcelLink::Cells::contains(const QPair<int, int> &rowColumn) const
{
    return !value(rowColumn).text.isEmpty();
}

int ExcelLink::Cells::size() const
{
    int written = 0;
    forEach([&written](int, int, const Cell &) {
        ++written;
        return true;
    });
    return written;
}

bool ExcelLink::Cells::forEach(const std::function<bool(int, int, const Cell &)> &each) const
{
    for (size_t r = 0; r < rows_.size(); ++r)
        for (size_t c = 0; c < rows_[r].size(); ++c)
            if (!rows_[r][c].text.isEmpty() && !each(int(r + 1), int(c + 1), rows_[r][c]))
                return false;
    return true;
}

void ExcelLink::store(int sheet, int column, int row, const QString &text, const bool *asText, const bool *bold)
{
    Sheet &s = book_.sheets[sheet - 1];
    Cell &cell = s.cells.at(row, column);
    const double before = neededWidth(cell);
    if (asText && *asText)
        cell.textFormat = true;
    cell.text = text;
    if (bold)
        cell.bold = *bold;
    double &widest = s.needed[column];
    const double now = neededWidth(cell);
    if (now >= widest) {
        widest = now;
    } else if (before >= widest) {
        // The widest text of the column got shorter: the column is measured again.
        widest = 0;
        s.cells.forEach([&](int, int c, const Cell &other) {
            if (c == column)
                widest = qMax(widest, neededWidth(other));
            return true;
        });
    }
}

int ExcelLink::ExcelWriteCell(int sheet, int column, int row, const QString &text)
{
    if (text.isEmpty())
        return 1;
    if (!writable(sheet, column, row))
        return -1;
    store(sheet, column, row, text, nullptr, nullptr);
    return 1;
}

int ExcelLink::ExcelWriteCellFormatted(int sheet, int column, int row, const QString &text, bool asText,
                                       bool autoFit, bool bold)
{
    if (text.isEmpty())
        return 1;
    if (!writable(sheet, column, row))
        return -1;
    store(sheet, column, row, text, &asText, &bold);
    if (autoFit) {
        Sheet &s = book_.sheets[sheet - 1];
        s.widths[column] = s.needed.value(column);
    }
    return 1;
}

namespace {
// The spreadsheet library reports its failures in English on the error
// output; the program says them in its own words, so they are kept out.
class QuietErrorOutput {
public:
    QuietErrorOutput()
    {
        fflush(stderr);
        saved_ = dup(fileno(stderr));
        const int sink = ::open(kNullDevice, O_WRONLY);
        if (saved_ >= 0 && sink >= 0)
            dup2(sink, fileno(stderr));
        if (sink >= 0)
            ::close(sink);
    }
    ~QuietErrorOutput()
    {
        fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, fileno(stderr));
            ::close(saved_);
        }
    }

private:
    int saved_ = -1;
};

// A zip entry's content, stored (method 0) or deflated (8), when it comes out
// at exactly `size` bytes; nothing otherwise.
std::optional<QByteArray> zipPart(const QByteArray &packed, quint32 method, quint32 size)
{
    if (method == 0)
        return packed.size() == qint64(size) ? std::optional<QByteArray>(packed) : std::nullopt;
    if (method != 8)
        return std::nullopt;
    QByteArray part(int(size), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    z.next_out = reinterpret_cast<Bytef *>(part.data());
    z.avail_out = size;
    const bool ended = inflate(&z, Z_FINISH) == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    return ended ? std::optional<QByteArray>(part) : std::nullopt;
}

// Whether a workbook file is whole: its zip directory accounts for all of it,
// and every part it lists inflates to its size and checksum and, being XML,
// reads to its end. The library copies each part into the zip from a scratch
// file it never checks, so on a nearly full disk a part stops short inside a
// zip that is itself correct; only reading the parts tells.
bool wholeWorkbook(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 22)
        return false;
    const QByteArray zip = f.readAll();
    auto u16 = [&zip](qint64 i) { return quint32(quint8(zip[i])) | quint32(quint8(zip[i + 1])) << 8; };
    auto u32 = [&zip, &u16](qint64 i) { return u16(i) | u16(i + 2) << 16; };
    const qint64 end = zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > zip.size())
        return false;
    const quint32 entries = u16(end + 10);
    qint64 at = u32(end + 16);
    if (at + qint64(u32(end + 12)) != end || entries == 0)
        return false;
    for (quint32 e = 0; e < entries; ++e) {
        if (at + 46 > end || u32(at) != 0x02014b50)
            return false;
        const quint32 method = u16(at + 10), crc = u32(at + 16), packed = u32(at + 20), size = u32(at + 24);
        const qint64 nameLength = u16(at + 28), local = u32(at + 42);
        const QByteArray name = zip.mid(at + 46, nameLength);
        at += 46 + nameLength + u16(at + 30) + u16(at + 32);
        if (local + 30 > zip.size() || u32(local) != 0x04034b50)
            return false;
        const qint64 data = local + 30 + u16(local + 26) + u16(local + 28);
        if (data + qint64(packed) > zip.size())
            return false;
        const std::optional<QByteArray> part = zipPart(zip.mid(data, packed), method, size);
        if (!part || crc32(0, reinterpret_cast<const Bytef *>(part->constData()), uInt(part->size())) != crc)
            return false;
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            QXmlStreamReader xml(*part);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError())
                return false;
        }
    }
    return true;
}

// Copies a finished file into the target's writer, until a write fails.
void copyInto(const QString &from, QIODevice *to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        if (chunk.isEmpty() || to->write(chunk) != chunk.size())
            return;
    }
}

// The library's formats, made once per kind of cell.
class Formats {
public:
    explicit Formats(lxw_workbook *wb) : wb_(wb) {}
    // Null for a plain cell; false from ok() once the library refused one.
    lxw_format *of(bool text, bool bold, const QString &number)
    {
        if (!text && !bold && number.isEmpty())
            return nullptr;
        const QString key = QStringLiteral("%1%2%3").arg(int(text)).arg(int(bold)).arg(number);
        if (lxw_format *f = made_.value(key))
            return f;
        lxw_format *f = workbook_add_format(wb_);
        if (!f) {
            ok_ = false;
            return nullptr;
        }
        if (text)
            format_set_num_format(f, "@");
        else if (!number.isEmpty())
            format_set_num_format(f, number.toUtf8().constData());
        if (bold)
            format_set_bold(f);
        made_.insert(key, f);
        return f;
    }
    bool ok() const { return ok_; }

private:
    lxw_workbook *wb_;
    QHash<QString, lxw_format *> made_;
    bool ok_ = true;
};

// The sheet's frozen header, its printed titles and its page.
bool setUpPage(lxw_worksheet *ws, const ExcelLink::Sheet &sheet)
{
    if (sheet.headerRows > 0) {
        worksheet_freeze_panes(ws, lxw_row_t(sheet.headerRows), 0);
        if (worksheet_repeat_rows(ws, 0, lxw_row_t(sheet.headerRows - 1)) != LXW_NO_ERROR)
            return false;
    }
    worksheet_set_paper(ws, 9); // A4
    if (sheet.landscape) {
        worksheet_set_landscape(ws);
        worksheet_fit_to_pages(ws, 1, 0);
    }
    return true;
}

// Fills the library's workbook; false when it refuses anything.
bool fill(lxw_workbook *wb, const ExcelLink::Workbook &book)
{
    Formats formats(wb);
    lxw_format *plain[2][2]; // [text][bold]
    for (int t = 0; t < 2; ++t)
        for (int b = 0; b < 2; ++b)
            plain[t][b] = formats.of(t, b, QString());
    for (const ExcelLink::Sheet &sheet : book.sheets) {
        const QByteArray name = sheet.name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb, name.constData());
        if (!ws || !setUpPage(ws, sheet))
            return false;
        for (auto it = sheet.widths.cbegin(); it != sheet.widths.cend(); ++it)
            if (worksheet_set_column(ws, lxw_col_t(it.key() - 1), lxw_col_t(it.key() - 1), it.value(), nullptr) !=
                LXW_NO_ERROR)
                return false;
        // Numbers in a column with a format of its own show as it says.
        QHash<int, lxw_format *> numbers[2]; // [bold], by column
        for (auto it = sheet.formats.cbegin(); it != sheet.formats.cend(); ++it)
            for (int b = 0; b < 2; ++b)
                numbers[b].insert(it.key(), formats.of(false, b, it.value()));
        const bool filled = sheet.cells.forEach([&](int r, int column, const ExcelLink::Cell &c) {
            const auto row = lxw_row_t(r - 1);
            const auto col = lxw_col_t(column - 1);
            double number = 0;
            lxw_error written;
            if (!c.textFormat && ExcelLink::readsAsNumber(c.text, &number)) {
                lxw_format *f = numbers[c.bold].isEmpty() ? plain[0][c.bold] : numbers[c.bold].value(column, plain[0][c.bold]);
                written = worksheet_write_number(ws, row, col, number, f);
            } else {
                const QByteArray utf8 = c.text.toUtf8();
                written = worksheet_write_string(ws, row, col, utf8.constData(), plain[c.textFormat][c.bold]);
            }
            return written == LXW_NO_ERROR;
        });
        if (!filled)
            return false;
    }
    return formats.ok();
}
} // namespace

bool ExcelLink::save(const Workbook &book, const QString &path, QString *error)
{
    WholeFile target(path);
    auto failed = [&](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!target.open())
        return failed(target.error());
    // The library writes a file of its own (and its scratch files) beside the target.
    QTemporaryFile made(QDir(target.scratchFolder()).filePath(QStringLiteral(".tabel-XXXXXX.xlsx")));
    if (!made.open())
        return failed(WholeFile::failure(path, QStringLiteral("нет прав на запись в папку %1")
                                                   .arg(QDir::toNativeSeparators(target.scratchFolder())),
                                         QFileInfo::exists(path)));
    made.close();
    const QByteArray file = QFile::encodeName(made.fileName());
    const QByteArray scratch = QFile::encodeName(target.scratchFolder());
    bool whole = false;
    {
        QuietErrorOutput quiet;
        lxw_workbook_options options{};
        options.tmpdir = const_cast<char *>(scratch.constData());
        lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
        if (wb) {
            const bool filled = fill(wb, book);
            whole = workbook_close(wb) == LXW_NO_ERROR && filled;
        }
    }
    if (!whole || !wholeWorkbook(made.fileName())) {
        target.cancel();
        return failed(WholeFile::failure(path, WholeFile::cutShort(target.scratchFolder()), QFileInfo::exists(path)));
    }
    // A write that fails here is remembered by the target and refuses the commit.
    copyInto(made.fileName(), target.device());
    if (!target.commit())
        return failed(target.error());
    return true;
}
