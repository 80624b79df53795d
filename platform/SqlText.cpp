/*
 * Turns a statement with :name parameters into server text with numbered $n parameters, binds
 * Params values as typed text parameters, and reads answers back into QVariants of each column's
 * type. Params holds the parsed text and values by lower-case name. BoundStatement checks every
 * name has a value and builds the arrays the connection sends. runStatement and readAnswer join
 * the two: bind, execute or stream, then convert rows at once or, in AnswerRows, one value at a
 * time when asked for.
 */
#include "SqlText.h"

#include "Connection.h"
#include "DbError.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <charconv>
#include <stdexcept>

namespace {
bool isNameStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
} // namespace

ParsedSql parseNamedParams(const QString &sql)
{
    ParsedSql out;
    QString chunk;
    chunk.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // An unclosed quote copies the rest of the text: j stops at n, and i becomes n + 1, which
        // ends the loop.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy the quoted text as it is; a doubled quote stays inside it.
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == c) {
                    if (j + 1 < n && sql.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            chunk += sql.mid(i, j - i + 1);
            i = j + 1;
            continue;
        }
        // "x::int" is a cast. Both colons are taken together, so "int" is never read as a
        // parameter.
        if (c == QLatin1Char(':') && i + 1 < n && sql.at(i + 1) == QLatin1Char(':')) {
            chunk += QLatin1String("::");
            i += 2;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            // A colon needs a letter or '_' after it to start a name. ":1" or ": a" stay in the
            // text as they are.
            out.names << sql.mid(i + 1, j - i - 1).toLower();
            out.chunks << chunk;
            chunk.clear();
            i = j;
            continue;
        }
        chunk += c;
        ++i;
    }
    // The last chunk is kept even when empty, so chunks always has one more entry than names.
    out.chunks << chunk;
    out.serverText = out.numbered(&out.serverOrder).toUtf8();
    return out;
}

QString ParsedSql::numbered(QStringList *order) const
{
    order->clear();
    QString text = chunks.value(0);
    for (int i = 0; i < names.size(); ++i) {
        // A repeated name reuses its first number. "select :a, :b, :A" gives "select $1, $2, $1"
        // with order [a, b].
        int n = int(order->indexOf(names[i]));
        if (n < 0) {
            order->append(names[i]);
            n = int(order->size()) - 1;
        }
        text += QLatin1Char('$') + QString::number(n + 1) + chunks.value(i + 1);
    }
    return text;
}

void Params::setSql(const QString &sql)
{
    // Values whose names the new text still uses survive; values for names it dropped are
    // discarded.
    parsed_ = parseNamedParams(sql);
    QHash<QString, QVariant> kept;
    for (const QString &name : parsed_.names)
        if (values_.contains(name))
            kept.insert(name, values_.value(name));
    values_ = kept;
}

void Params::set(const QString &name, const QVariant &value)
{
    const QString key = name.toLower();
    // Only names found in the text are accepted, so a misspelt name fails here instead of at the
    // server.
    if (!parsed_.names.contains(key))
        throw std::logic_error("unknown parameter: " + name.toStdString());
    values_.insert(key, value);
}

void Params::set(const Binds &binds)
{
    for (const auto &b : binds)
        set(b.first, b.second);
}

QVariant Params::value(const QString &name) const
{
    return values_.value(name.toLower());
}

Params StatementParams(const QString &sql, const Binds &values)
{
    Params p;
    p.setSql(sql);
    // Names the statement lacks are skipped, not thrown for, so one shared set of values can serve
    // several statements.
    for (const auto &v : values)
        if (p.parsed().names.contains(v.first.toLower()))
            p.set(v.first, v.second);
    return p;
}

namespace {
StatementHook &statementHook()
{
    static StatementHook hook;
    return hook;
}

// The server's type numbers the program reads and sends.
enum Oid : unsigned {
    kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700, kFloat8 = 701,
    kDate = 1082, kTime = 1083, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700
};

QMetaType typeOf(unsigned oid)
{
    switch (oid) {
    case kBool: return QMetaType::fromType<bool>();
    case kInt8: return QMetaType::fromType<qlonglong>();
    case kInt2:
    case kInt4: return QMetaType::fromType<int>();
    case kOid: return QMetaType::fromType<uint>();
    case kFloat4:
    case kFloat8:
    case kNumeric: return QMetaType::fromType<double>();
    case kDate: return QMetaType::fromType<QDate>();
    case kTime: return QMetaType::fromType<QTime>();
    case kTimestamp:
    case kTimestampTz: return QMetaType::fromType<QDateTime>();
    default: return QMetaType::fromType<QString>();
    }
}

// A number as the server writes it ("-12.5", "NaN" aside), read without
// regard to the host's locale.
template <class T>
T numberOf(const char *text, int length)
{
    // from_chars leaves value untouched on failure, so unreadable text reads as 0.
    T value{};
    std::from_chars(text, text + length, value);
    return value;
}

// A date as the server writes it ("2031-03-12"); other forms (years past
// 9999, "infinity") through Qt's reading.
QDate dateOf(const char *text, int length)
{
    auto digit = [&](int i) { return text[i] >= '0' && text[i] <= '9'; };
    // The exact YYYY-MM-DD form is read field by field; anything else, such as a longer year, goes
    // through QDate::fromString.
    if (length == 10 && text[4] == '-' && text[7] == '-' && digit(0) && digit(1) && digit(2) && digit(3) && digit(5) &&
        digit(6) && digit(8) && digit(9))
        return QDate(numberOf<int>(text, 4), numberOf<int>(text + 5, 2), numberOf<int>(text + 8, 2));
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

QVariant valueOf(const char *text, int length, QMetaType type)
{
    const QByteArray raw = QByteArray::fromRawData(text, length);
    switch (type.id()) {
    // Only "t" is true; any other text is false.
    case QMetaType::Bool: return raw == "t";
    case QMetaType::LongLong: return numberOf<qlonglong>(text, length);
    case QMetaType::Int: return numberOf<int>(text, length);
    case QMetaType::UInt: return numberOf<uint>(text, length);
    case QMetaType::Double: {
        // The server writes special values in words, which from_chars does not read.
        double value = 0;
        if (std::from_chars(text, text + length, value).ec != std::errc())
            value = raw.toDouble();
        return value;
    }
    case QMetaType::QDate: return dateOf(text, length);
    case QMetaType::QTime: return QTime::fromString(QString::fromLatin1(raw), Qt::ISODateWithMs);
    case QMetaType::QDateTime: {
        QString t = QString::fromLatin1(raw);
        // The server separates date and time with a space, which Qt's ISO reading needs as 'T':
        // "2031-03-12 10:00:00" becomes "2031-03-12T10:00:00".
        t.replace(QLatin1Char(' '), QLatin1Char('T'));
        return QDateTime::fromString(t, Qt::ISODateWithMs);
    }
    default: return QString::fromUtf8(raw);
    }
}

// A value as the server's parameter: its type (0 lets the server decide, as
// for a quoted literal) and its text; no text for NULL.
struct Bound {
    unsigned type = 0;
    QByteArray text;
    bool null = true;
};

Bound bind(const QVariant &v)
{
    Bound b;
    // An invalid or null variant goes as NULL: type 0, no text, null true.
    if (!v.isValid() || v.isNull())
        return b;
    b.null = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        b.type = kBool;
        b.text = v.toBool() ? "t" : "f";
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Every integer type up to int size is sent as int4 text, and larger ones as int8.
        b.type = kInt4;
        b.text = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        b.type = kInt8;
        b.text = QByteArray::number(v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        b.type = kFloat8;
        // The C locale with shortest form keeps a '.' decimal point whatever the user's locale is.
        // 2.5 goes as "2.5".
        b.text = QLocale::c().toString(v.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
        break;
    case QMetaType::QDate:
        b.type = kDate;
        b.text = v.toDate().toString(Qt::ISODate).toLatin1();
        break;
    case QMetaType::QDateTime:
        b.type = kTimestamp;
        b.text = v.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
        break;
    // Any other type, QTime included, goes as UTF-8 text with type 0, so the server infers its
    // type from the statement.
    default:
        b.text = v.toString().toUtf8();
        break;
    }
    return b;
}
} // namespace

void setStatementHook(StatementHook hook)
{
    statementHook() = std::move(hook);
}

BoundStatement::BoundStatement(const Params &params)
{
    const QStringList &order = params.parsed().serverOrder;
    bound_.reserve(order.size());
    // Walks the names in $n order, so entry k of each array belongs to $(k+1).
    for (const QString &name : order) {
        if (!params.has(name))
            throw std::logic_error("parameter :" + name.toStdString() + " has no value");
        const QVariant v = params.value(name);
        // The protocol ends a text at a NUL; the value would arrive cut off.
        if (v.typeId() == QMetaType::QString && v.toString().contains(QChar(0)))
            throw DbError(QStringLiteral("text value contains a NUL character"), QStringLiteral("22021"));
        const Bound b = bind(v);
        types_ << b.type;
        bound_ << b.text;
        lengths_ << int(b.text.size());
        nulls_ << b.null;
    }
    // The pointers are taken only once bound_ is complete. They point into bound_'s texts, so this
    // statement must outlive each exec or stream call. NULL is sent as a null pointer, not as
    // empty text.
    for (int i = 0; i < bound_.size(); ++i)
        values_ << (nulls_[i] ? nullptr : bound_[i].constData());
    text_ = params.parsed().serverText;
    // The hook sees the numbered text, with $n already in place of the names, and may rewrite it.
    if (statementHook()) {
        QString hooked = QString::fromUtf8(text_);
        statementHook()(hooked);
        text_ = hooked.toUtf8();
    }
}

PgResult BoundStatement::exec(Connection *connection) const
{
    return connection->exec(text_, count(), types_.constData(), values_.constData(), lengths_.constData());
}

PgStream BoundStatement::stream(Connection *connection) const
{
    return connection->stream(text_, count(), types_.constData(), values_.constData(), lengths_.constData());
}

QVector<ResultField> fieldsOf(const PgResult &result)
{
    QVector<ResultField> fields;
    const int columns = result.columns();
    fields.reserve(columns);
    for (int c = 0; c < columns; ++c)
        fields.push_back({result.name(c), typeOf(result.type(c))});
    return fields;
}

QVector<QVariant> rowOf(const PgResult &result, int row, const QVector<ResultField> &fields)
{
    QVector<QVariant> values;
    values.reserve(fields.size());
    for (int c = 0; c < fields.size(); ++c)
        values.push_back(result.isNull(row, c) ? QVariant(fields[c].type)
                                               : valueOf(result.value(row, c), result.length(row, c), fields[c].type));
    return values;
}

AnswerRows::AnswerRows(PgResult &&result)
    : result_(std::make_shared<const PgResult>(std::move(result))), fields_(fieldsOf(*result_)), size_(result_->rows())
{
}

QVariant AnswerRows::value(int row, int field) const
{
    // Rows or fields out of range give an invalid QVariant and never touch the result.
    if (row < 0 || row >= size_ || field < 0 || field >= fields_.size())
        return QVariant();
    return result_->isNull(row, field) ? QVariant(fields_[field].type)
                                       : valueOf(result_->value(row, field), result_->length(row, field), fields_[field].type);
}

QVector<QVariant> AnswerRows::row(int row) const
{
    return row >= 0 && row < size_ ? rowOf(*result_, row, fields_) : QVector<QVariant>();
}

AnswerRows readAnswer(Connection *connection, const Params &params)
{
    return AnswerRows(BoundStatement(params).exec(connection));
}

StatementResult runStatement(Connection *connection, const Params &params, bool whole)
{
    const BoundStatement statement(params);
    StatementResult out;
    // whole asks for one answer; a statement without parameters also takes this path, whatever
    // whole says.
    if (whole || statement.count() == 0) {
        // All rows in one answer (without values possibly several statements at once: the simple protocol).
        const PgResult result = statement.exec(connection);
        out.fields = fieldsOf(result);
        const int n = result.rows();
        out.rows.reserve(n);
        for (int r = 0; r < n; ++r)
            out.rows.push_back(rowOf(result, r, out.fields));
        out.affected = result.affected();
        return out;
    }
    // Row by row: each is read while the server makes the next, and no answer
    // the size of the whole result is ever held beside the rows.
    PgStream rows = statement.stream(connection);
    // The columns are read from the stream before the first next, and each current() after next
    // holds a single row, read as its row 0.
    out.fields = fieldsOf(rows.current());
    while (rows.next())
        out.rows.push_back(rowOf(rows.current(), 0, out.fields));
    // The affected count comes from the stream's last answer, once next has returned false.
    out.affected = rows.current().affected();
    return out;
}
