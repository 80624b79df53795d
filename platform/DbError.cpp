#include "DbError.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace {
DbError::ConstraintExplainer &explainer()
{
    static DbError::ConstraintExplainer fn;
    return fn;
}

// The server prefixes its text with the severity and the driver appends the
// SQLSTATE in brackets; neither helps a reader.
QString cleanServerText(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("\\n?\\(\\w{5}\\)\\s*$")));
    text.remove(QRegularExpression(QStringLiteral("^(ERROR|FATAL|ОШИБКА|ВАЖНО):\\s*")));
    return text.trimmed();
}

QString constraintOf(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("constraint \"([^\"]+)\""));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}
// A Russian sentence for every failure, so no box starts with the server's English.
QString reasonOfState(const QString &state)
{
    static const QHash<QString, QString> exact = {
        {QStringLiteral("23503"), QStringLiteral("Действие невозможно: на эту запись ссылаются другие данные.")},
        {QStringLiteral("23505"), QStringLiteral("Такая запись уже есть в базе данных.")},
        {QStringLiteral("23502"), QStringLiteral("Не заполнено обязательное поле. Ничего не сохранено.")},
        {QStringLiteral("22P02"), QStringLiteral("Недопустимое значение числа.")},
        {QStringLiteral("22003"), QStringLiteral("Недопустимое значение числа.")},
        {QStringLiteral("22001"), QStringLiteral("Слишком длинный текст.")},
        {QStringLiteral("22021"),
         QStringLiteral("Текст содержит недопустимый символ (нулевой байт). Ничего не сохранено.")},
        {QStringLiteral("57P01"), QStringLiteral("Нет связи с базой данных.")},
        {QStringLiteral("57014"),
         QStringLiteral("Команда прервана сервером: истекло время ожидания или её отменили. Ничего не сохранено.")},
        {QStringLiteral("40001"), QStringLiteral("Данные одновременно меняет другой пользователь. Ничего не сохранено, повторите.")},
        {QStringLiteral("40P01"), QStringLiteral("Данные одновременно меняет другой пользователь. Ничего не сохранено, повторите.")},
        {QStringLiteral("55P03"), QStringLiteral("Данные заняты другим пользователем. Ничего не сохранено, повторите.")},
        {QStringLiteral("P0002"), QStringLiteral("Запись уже удалена другим пользователем. Ничего не сохранено.")},
        {QStringLiteral("42501"), QStringLiteral("Недостаточно прав для этой команды. Ничего не сохранено.")},
    };
    if (exact.contains(state))
        return exact.value(state);
    if (state.startsWith(QLatin1String("08")))
        return QStringLiteral("Нет связи с базой данных.");
    return QStringLiteral("База данных не выполнила команду. Ничего не сохранено.");
}
} // namespace

DbError::DbError(const QString &message, const QString &sqlState, const QString &constraint)
    : std::runtime_error(message.toStdString()), message_(message), sqlState_(sqlState),
      constraint_(constraint.isEmpty() ? constraintOf(message) : constraint)
{
}

DbError DbError::fromSql(const QSqlError &error)
{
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
    if (state.isEmpty() && (error.type() == QSqlError::ConnectionError || lost.match(text).hasMatch()))
        state = QStringLiteral("08006");
    return DbError(cleanServerText(text), state);
}

void DbError::setConstraintExplainer(ConstraintExplainer fn)
{
    explainer() = std::move(fn);
}

QString DbError::userText() const
{
    QString reason;
    if (!constraint_.isEmpty() && explainer())
        reason = explainer()(constraint_);
    if (reason.isEmpty())
        reason = reasonOfState(sqlState_);
    return reason + QStringLiteral("\n\n") + message_;
}
