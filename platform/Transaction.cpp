/*
 * Nests transactions on one Connection through its transactionDepth counter: only the outermost
 * Transaction begins, commits or rolls back on the database and clears heldLocks. Inner ones only
 * change the count. A Transaction not committed rolls back in its destructor if it is the
 * outermost. commit and the destructor act at most once between them.
 */
#include "Transaction.h"

#include "Connection.h"
#include "DbError.h"

#include <QSqlError>

Transaction::Transaction(Connection *connection) : connection_(connection), outer_(connection->transactionDepth == 0)
{
    if (outer_) {
        QSqlDatabase db = connection_->db();
        if (!db.transaction())
            throw DbError::fromSql(db.lastError());
    }
    ++connection_->transactionDepth;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    if (outer_) {
        connection_->db().rollback();
        connection_->heldLocks.clear();
    }
    --connection_->transactionDepth;
}

void Transaction::commit()
{
    if (done_)
        return;
    // Set before the database commit, so that if it throws, the destructor neither rolls back nor
    // lowers the depth a second time.
    done_ = true;
    if (outer_) {
        connection_->heldLocks.clear();
        QSqlDatabase db = connection_->db();
        if (!db.commit()) {
            // A refused COMMIT has already ended the transaction on the server.
            const DbError error = DbError::fromSql(db.lastError());
            // The depth is lowered before throwing, because the destructor will return early once
            // done_ is set.
            --connection_->transactionDepth;
            throw error;
        }
    }
    --connection_->transactionDepth;
}
