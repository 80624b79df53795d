#pragma once

#include "Command.h"
#include "Connection.h"
#include "Dataset.h"

#include <QObject>

// The program's one connection and the datasets and commands that more than
// one screen uses.
class TDataModule6 : public QObject {
    Q_OBJECT
public:
    explicit TDataModule6(QObject *parent = nullptr);

    Connection ADO_DB{QStringLiteral("ADO_DB")};

    Dataset *Workers;
    Dataset *Izdel;
    Dataset *Oper;
    Dataset *Vid_oper;
    Dataset *Smena1;
    Dataset *Smena2;
    Dataset *Smena3;
    Dataset *Smena4;
    Dataset *H_Tabel_1;
    Dataset *H_Tabel_2;
    Dataset *H_Tabel_3;

    // Decimal separator for numbers in SQL text, read from accounts_dep.ver.
    QString DbDelim;

    using Binds = ::Binds;

    // Puts DbDelim in place of the first "," (or, without one, the first ".").
    QString DbDecimal(const QString &text);

    // A statement run on the connection: its first value (null without rows),
    // its whole answer, or the rows it touched. Each call owns its statement.
    QVariant Value(const QString &sql, const Binds &binds = {});
    StatementResult Rows(const QString &sql, const Binds &binds = {});
    int Run(const QString &sql, const Binds &binds = {});

    // The shift list of shift 1..4.
    Dataset *ShiftList(int shift) const;
    static QString smenaSql(int shift);
    static QString hTabelSql(int shift);
};

extern TDataModule6 *DataModule6;
