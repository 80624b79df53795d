#pragma once

#include "Messages.h"
#include "OutputRows.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

// Message boxes recorded instead of shown; questions get scripted answers.
class MessageRecorder : public MessageSink {
public:
    struct Entry {
        QString text;
        QString caption;
        MessageIcon icon;
        bool yesNo;
        QString details;
    };
    QList<Entry> entries;
    QList<bool> answers;       // taken in order by the questions
    bool defaultAnswer = true; // when the script has run out

    bool show(const MessageRequest &r) override;
    QStringList texts() const;
    void clear() { entries.clear(); }
    // A test case's start: nothing recorded, no scripted answers, Yes by default.
    void reset()
    {
        entries.clear();
        answers.clear();
        defaultAnswer = true;
    }
};

// Installs a fresh recorder for every message box of the program.
MessageRecorder *recordMessages();

// Each test case works on its own copy of a template database:
// "tabel_tpl" (schema and demo data) or "tabel_bare" (schema only).
namespace TestDb {
QString host();
// The connection string of a database on the test cluster.
QString connectionString(const QString &database, const QString &password = QStringLiteral("qmtvrok"));
// Creates a copy of the template and connects DataModule6 to it; returns its name.
QString create(const QString &templateName = QStringLiteral("tabel_tpl"));
// Only creates the copy (for code that connects by itself).
QString createCopy(const QString &templateName = QStringLiteral("tabel_tpl"));
// Lets clients connect to the current copy, or keeps them out (a server gone away).
void allowConnections(bool allow);
// A statement as the cluster's superuser (server settings, for instance).
void adminRun(const QString &sql);
// Disconnects DataModule6 and drops the copy.
void dropCurrent();
} // namespace TestDb

// Another copy of the program, played by psql on the current test database:
// runs `script` (psql input, one statement a line) in a process of its own.
class OtherCopy {
public:
    explicit OtherCopy(const QString &script);
    ~OtherCopy();
    // Waits until the script has printed `text` (with \echo); false after 10 s.
    bool waitFor(const QString &text);
    // Waits for the end; true when every statement worked.
    bool finished();
    // What it printed so far (psql prints the notices it heard after each statement).
    QString output();
    // What it printed on its error output (the server's refusals), once it has finished.
    QString errors();

private:
    struct Process;
    Process *p_;
};

// scripts/pgcluster, for a test that starts a server of its own (TLS, a standby).
QString PgclusterScript();

// A PDF's text as pdftotext lays it out.
QString pdfText(const QString &file);

// An .xlsx file read back: per sheet, its cells (value, bold, number format)
// and column widths, as tests/read_xlsx.py prints them.
QJsonObject readXlsx(const QString &file);
// The cells of a workbook's first sheet, and one cell's value ("B3").
QJsonObject xlsxCells(const QString &file);
QJsonValue xlsxValue(const QJsonObject &cells, const QString &cell);

// The day-off x shift table of operation prices: columns dayOff, shift, and the
// prices of norms 10 and 50 ("price", "paintPrice").
void addPriceFactorRows();

// tabel-batch run as a scheduled job would: no display platform, none of our
// variables set. `connected` puts the current test database in front of the
// arguments; `env` adds variables; `fileSizeKb` limits the size of the files
// it writes (the shell's ulimit -f), as a nearly full disk would.
struct BatchRun {
    int code = -1;
    QString out;
    QString err;
};
BatchRun runBatch(const QStringList &args, bool connected = true, const QStringList &env = {}, int fileSizeKb = 0);

// tabel-batch writing its file (`-o` and the name are appended to `args`) to
// a disk of its own with `freeKb` KiB free, where a file of that name holds
// "old" first: a small tmpfs in a mount namespace of the job's own (as root,
// or through a user namespace), gone when the job ends. `file` is what the
// file held then, `left` the names in its folder; `possible` is false when
// this machine lets no process mount one.
struct SmallDiskRun {
    BatchRun run;
    QByteArray file;
    QStringList left;
    bool possible = false;
};
SmallDiskRun runBatchOnSmallDisk(const QStringList &args, const QString &name, int freeKb);

// Statements for setting up fixtures and reading back results, on DataModule6's connection.
QVariant scalar(const QString &sql, const QList<QPair<QString, QVariant>> &binds = {});
// The first column of the first row as a number: an id, a count.
int idOf(const QString &sql, const QList<QPair<QString, QVariant>> &binds = {});
int exec(const QString &sql, const QList<QPair<QString, QVariant>> &binds = {});
QList<QVariantList> rows(const QString &sql, const QList<QPair<QString, QVariant>> &binds = {});

// An output row as the register's editor fills it, entered on its day, shift 1.
OutputRow outputRow(int worker, int product, int oper, const QDate &day, int hours, double price = 10, qlonglong quantity = 1);

// Reference rows a fixture starts from, each answering its new id.
int addWorker(const QString &fio, const QString &position = QString());
// A nomenclature group, as the enterprise's classifier keeps one.
int addGroup(const QString &caption);
int addProduct(const QString &caption, int group, const QVariant &mass = QVariant());
// An operation of the kind `kind` on a product (the kind is added when the
// list has none of that name); `productKind` 0 finished products, 1 blanks.
int addOperation(int product, const QString &kind, int productKind = 0);

// Acts on the next modal dialog that opens (a chooser, an editor...). If none
// opens within 10 s the current modal one is closed so no test hangs, and
// modalTimeouts() counts it.
void whenModal(std::function<void(QWidget *)> action);
int modalTimeouts();
// Runs `open` (which shows a dialog modally) and `body` while that dialog is
// up; closes the dialog afterwards if the body left it open.
void withModal(const std::function<void()> &open, const std::function<void(QWidget *)> &body);
// Types text as key presses (QTest::keyClicks only knows ASCII).
void typeText(QWidget *widget, const QString &text);
// Finds a named child of a dialog, failing loudly when it is missing.
template <class T>
T *child(QWidget *owner, const char *name)
{
    T *w = owner->findChild<T *>(QString::fromLatin1(name));
    if (!w)
        qFatal("no child %s in %s", name, qPrintable(owner->objectName()));
    return w;
}

#include "Application.h"
#include <QStandardPaths>
#include <QTest>

// Test executables run under the program's own application object, so
// exceptions escaping handlers and the Russian locale behave as in the program.
#define TABEL_TEST_MAIN(TestClass)                                                                                    \
    int main(int argc, char **argv)                                                                                    \
    {                                                                                                                  \
        QStandardPaths::setTestModeEnabled(true); /* settings of their own, never the user's */                       \
        Application app(argc, argv);                                                                                   \
        TestClass tc;                                                                                                  \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
