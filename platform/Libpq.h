#pragma once

#include <libpq-fe.h>

// The libpq functions the program calls, found in the library the first time
// one is needed instead of when the program starts: libpq brings Kerberos,
// LDAP and TLS with it, and loading them added about a third to the time the
// login box takes to show. Qt's PostgreSQL driver has loaded the library by
// the time a connection exists, so finding it then costs nothing.
#define TABEL_LIBPQ_FUNCTIONS(F)                                                                                       \
    F(PQbackendPID) F(PQcancel) F(PQclear) F(PQcmdTuples) F(PQconsumeInput) F(PQerrorMessage) F(PQexec)            \
    F(PQexecParams) F(PQfname) F(PQfreeCancel) F(PQfreemem) F(PQftype) F(PQgetCancel) F(PQgetisnull)                \
    F(PQgetlength) F(PQgetResult) F(PQgetvalue) F(PQnfields) F(PQnotifies) F(PQntuples) F(PQresultErrorField)       \
    F(PQresultStatus) F(PQsendQueryParams) F(PQsetSingleRowMode) F(PQsocket) F(PQstatus)

struct Libpq {
#define TABEL_LIBPQ_MEMBER(name) decltype(&::name) name = nullptr;
    TABEL_LIBPQ_FUNCTIONS(TABEL_LIBPQ_MEMBER)
#undef TABEL_LIBPQ_MEMBER
};

// The functions, found on the first call; throws DbError when the library or
// one of them is missing.
const Libpq &libpq();
