/*
 * Builds DbError values from Qt SQL errors and turns them into Russian messages for the user.
 * fromSql picks the most specific text the error carries, and derives a SQLSTATE from the driver,
 * from the wording of a refused connection, or from a generic lost-connection state. It then
 * strips the server's decoration from the text. The constructor takes the constraint name from the
 * message when none is given. cause(), russianText() and userText() first ask the program-wide
 * constraint explainer set through setConstraintExplainer, and otherwise map the state to a cause
 * and an outcome through reasonOfState.
 */
#include "DbError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

// These are the program's own states for connection refusals that arrive as text only. They start
// with "08" like the connection class, but reasonOfState finds them in its table before its prefix
// check.
const QString kCertificateState = QStringLiteral("08T01");
const QString kNoTlsState = QStringLiteral("08T02");
const QString kServiceState = QStringLiteral("08T03");

namespace {
DbError::ConstraintExplainer &explainer()
{
    // One explainer serves the whole program. It is empty until setConstraintExplainer is called
    // and is built on first use.
    static DbError::ConstraintExplainer fn;
    return fn;
}

// The server prefixes its text with the severity and the driver appends the
// SQLSTATE in brackets; neither helps a reader.
QString cleanServerText(QString text)
{
    // First removes a trailing five-character code in brackets, together with the newline before
    // it, then a leading severity word in English or Russian. For example, "ERROR:  duplicate key
    // value (23505)" becomes "duplicate key value".
    text.remove(QRegularExpression(QStringLiteral("\\n?\\(\\w{5}\\)\\s*$")));
    text.remove(QRegularExpression(QStringLiteral("^(ERROR|FATAL|ОШИБКА|ВАЖНО):\\s*")));
    return text.trimmed();
}

QString constraintOf(const QString &text)
{
    // Takes the first quoted name after the word constraint: text holding constraint
    // "orders_client_fk" gives orders_client_fk. Without such a name the result is empty.
    static const QRegularExpression re(QStringLiteral("constraint \"([^\"]+)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}
// A Russian sentence for every failure, so no box starts with the server's
// English: what went wrong, and what it means for the data when the command
// did not run ("Ничего не сохранено").
struct Reason {
    QString cause;
    QString outcome;
};

// Checks the exact state first, then any state starting with "08", then falls back to a general
// failure with the `nothing` outcome. An empty outcome means the cause is shown alone; an empty
// state reaches the general failure.
Reason reasonOfState(const QString &state)
{
    const QString nothing = QStringLiteral("Ничего не сохранено.");
    const QString retry = QStringLiteral("Ничего не сохранено, повторите.");
    static const QHash<QString, Reason> exact = {
        {QStringLiteral("23503"), {QStringLiteral("Действие невозможно: на эту запись ссылаются другие данные."), {}}},
        {QStringLiteral("23505"), {QStringLiteral("Такая запись уже есть в базе данных."), {}}},
        {QStringLiteral("23502"), {QStringLiteral("Не заполнено обязательное поле."), nothing}},
        {QStringLiteral("22P02"), {QStringLiteral("Недопустимое значение числа."), {}}},
        {QStringLiteral("22003"), {QStringLiteral("Недопустимое значение числа."), {}}},
        {QStringLiteral("22001"), {QStringLiteral("Слишком длинный текст."), {}}},
        {QStringLiteral("22021"), {QStringLiteral("Текст содержит недопустимый символ (нулевой байт)."), nothing}},
        {QStringLiteral("57P01"), {QStringLiteral("Нет связи с базой данных."), {}}},
        {QStringLiteral("57014"),
         {QStringLiteral("Команда прервана сервером: истекло время ожидания или её отменили."), nothing}},
        {QStringLiteral("40001"), {QStringLiteral("Данные одновременно меняет другой пользователь."), retry}},
        {QStringLiteral("40P01"), {QStringLiteral("Данные одновременно меняет другой пользователь."), retry}},
        {QStringLiteral("55P03"), {QStringLiteral("Данные заняты другим пользователем."), retry}},
        {QStringLiteral("P0002"), {QStringLiteral("Запись уже удалена другим пользователем."), nothing}},
        {QStringLiteral("42501"), {QStringLiteral("Недостаточно прав для этой команды."), nothing}},
        {QStringLiteral("28P01"),
         {QStringLiteral("Сервер базы данных не принял пароль учётной записи: проверьте пароль (в файле паролей "
                         "~/.pgpass или в описании подключения) или спросите администратора."),
          {}}},
        {QStringLiteral("28000"),
         {QStringLiteral("Сервер базы данных не пускает эту учётную запись с этого рабочего места: её нет или "
                         "вход ей не разрешён. Обратитесь к администратору."),
          {}}},
        {kCertificateState,
         {QStringLiteral("Сертификат сервера базы данных не прошёл проверку: он не подписан сертификатом завода, "
                         "выдан другому имени сервера или файла сертификата нет. Обратитесь к администратору."),
          {}}},
        {kNoTlsState,
         {QStringLiteral("Сервер базы данных не принимает шифрованных подключений (TLS), а подключение их требует."),
          {}}},
        {kServiceState,
         {QStringLiteral("Подключение с таким именем не описано в файле подключений (pg_service.conf)."), {}}},
        {QStringLiteral("3D000"), {QStringLiteral("На сервере нет базы данных с таким именем."), {}}},
    };
    if (exact.contains(state))
        return exact.value(state);
    if (state.startsWith(QLatin1String("08")))
        return {QStringLiteral("Нет связи с базой данных."), {}};
    return {QStringLiteral("База данных не выполнила команду."), nothing};
}
} // namespace

// A refused connection comes back from libpq as text alone: which refusal it
// is, told by the text libpq and the server write for it.
static QString connectFailureState(const QString &text)
{
    // The first matching pattern gives the state, so order matters. "password authentication
    // failed" also contains "authentication failed", and the password pattern catches it as 28P01
    // before the account pattern could give 28000. Only the last pattern is case-sensitive. Text
    // that matches nothing returns empty.
    static const QList<QPair<QRegularExpression, QString>> kinds = {
        {QRegularExpression(QStringLiteral("password authentication failed|no password supplied|password is required|"
                                           "password retrieved from file .* failed"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("28P01")},
        {QRegularExpression(QStringLiteral("certificate|sslrootcert|tlsv1 alert|sslv3 alert"), QRegularExpression::CaseInsensitiveOption),
         kCertificateState},
        {QRegularExpression(QStringLiteral("server does not support SSL"), QRegularExpression::CaseInsensitiveOption), kNoTlsState},
        {QRegularExpression(QStringLiteral("definition of service .* not found|service file .* not found"),
                            QRegularExpression::CaseInsensitiveOption),
         kServiceState},
        {QRegularExpression(QStringLiteral("no pg_hba.conf entry|role \".*\" does not exist|authentication failed"),
                            QRegularExpression::CaseInsensitiveOption),
         QStringLiteral("28000")},
        {QRegularExpression(QStringLiteral("database \".*\" does not exist")), QStringLiteral("3D000")},
    };
    // A server without TLS is told before the certificate its text also names.
    if (kinds[2].first.match(text).hasMatch())
        return kinds[2].second;
    for (const auto &[pattern, state] : kinds)
        if (pattern.match(text).hasMatch())
            return state;
    return QString();
}

// A constraint passed in wins; otherwise it is parsed from the message.
DbError::DbError(const QString &message, const QString &sqlState, const QString &constraint)
    : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState),
      constraint_(constraint.isEmpty() ? constraintOf(message) : constraint)
{
}

DbError DbError::fromSql(const QSqlError &error)
{
    // Uses the server's text first, then the driver's, then Qt's combined text, taking the first
    // that is not blank. That text serves both as the message and for finding the state.
    QString text = error.databaseText();
    if (text.trimmed().isEmpty())
        text = error.driverText();
    if (text.trimmed().isEmpty())
        text = error.text();
    QString state = error.nativeErrorCode();
    // A dropped connection comes back from the driver without an SQLSTATE.
    static const QRegularExpression lost(
        QStringLiteral("server closed the connection|no connection to the server|could not connect|"
                       "connection to server .* failed|terminating connection"),
        QRegularExpression::CaseInsensitiveOption);
    // The state is found from the raw text, before cleanServerText removes anything.
    if (state.isEmpty())
        state = connectFailureState(text);
    // A failure that matches none of the refusal patterns, but is a connection error or reads as a
    // lost connection, gets 08006. reasonOfState maps it through its "08" prefix to the
    // no-connection cause. The refusal patterns are tried first, so a wrong password keeps its own
    // message.
    if (state.isEmpty() && (error.type() == QSqlError::ConnectionError || lost.match(text).hasMatch()))
        state = QStringLiteral("08006");
    return DbError(cleanServerText(text), state);
}

void DbError::setConstraintExplainer(ConstraintExplainer fn)
{
    explainer() = std::move(fn);
}

namespace {
// What the data layer says of the constraint the statement ran into; empty when nothing.
QString explanationOf(const QString &constraint)
{
    return constraint.isEmpty() || !explainer() ? QString() : explainer()(constraint);
}
} // namespace

QString DbError::cause() const
{
    const QString explained = explanationOf(constraint_);
    // An explanation from the data layer replaces the state's cause.
    return explained.isEmpty() ? reasonOfState(sqlState_).cause : explained;
}

QString DbError::russianText() const
{
    // A constraint's explanation is a whole sentence of its own.
    const QString text = explanationOf(constraint_);
    if (!text.isEmpty())
        return text;
    const Reason reason = reasonOfState(sqlState_);
    // Cause and outcome are joined by a space, and the outcome is left off when the table gives
    // none.
    return reason.outcome.isEmpty() ? reason.cause : reason.cause + QLatin1Char(' ') + reason.outcome;
}

QString DbError::userText() const
{
    // The Russian sentence comes first, followed after a blank line by the cleaned server text.
    return russianText() + QStringLiteral("\n\n") + message_;
}
