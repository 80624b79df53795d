#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class QSqlError;

// The program's own SQLSTATEs for connections libpq refuses before a server
// answers: the server's certificate not accepted, a server without TLS where
// TLS is required, a service pg_service.conf does not describe.
extern const QString kCertificateState;
extern const QString kNoTlsState;
extern const QString kServiceState;

// The one exception type a failing statement throws. It carries the server's
// own text and its SQLSTATE so the screens can tell the user what went wrong.
class DbError : public std::runtime_error {
public:
    DbError(const QString &message, const QString &sqlState = QString(),
            const QString &constraint = QString());
    static DbError fromSql(const QSqlError &error);

    const QString &message() const { return message_; }
    const QString &sqlState() const { return sqlState_; }
    // Name of the constraint the statement ran into, when the server names one.
    const QString &constraint() const { return constraint_; }

    // What the user reads: a Russian explanation for the failures a clerk can
    // cause (a row still referred to, a lost connection), then the server's text.
    QString userText() const;
    // The Russian explanation alone, without the server's text.
    QString russianText() const;
    // Only what went wrong, without what it means for the data: for a failure
    // after a command has committed, when "nothing was saved" would be false.
    QString cause() const;

    // The data layer knows what each constraint protects and can phrase it.
    using ConstraintExplainer = std::function<QString(const QString &constraint)>;
    static void setConstraintExplainer(ConstraintExplainer explainer);

private:
    QString message_;
    QString sqlState_;
    QString constraint_;
};
