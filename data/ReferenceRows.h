#pragma once

#include <QDate>
#include <QString>

struct RowWriter;

// The writes of the reference lists, one function per command, each one
// transaction: the reference screens call these after their questions and
// show the answers of the checks themselves. Nothing else writes these tables.

// Workers (accounts_dep.person): a new one (id 0) or a change of his name and
// position; his delete.
void SaveWorker(int id, const QString &name, const QString &position);
void DeleteWorker(int id);

// Products (cmn_gds_and_srv.gds_and_srv, listed as accounts_dep.izdel).
struct Product {
    QString mark;
    QString massa; // a number as typed, with a point
    int groupId = 0;
};
// Whether another product (not `exceptId`) has this mark, trimmed and
// without regard to letter case.
bool ProductMarkTaken(const QString &mark, int exceptId = 0);
void SaveProduct(int id, const Product &product);
// What a product's delete would take with it: its output rows dated from
// `since` on and its priced operations.
struct ProductUse {
    int outputRows = 0;
    int operations = 0;
};
ProductUse ProductUseOf(int id, const QDate &since);
// A product's delete as its questions were answered: its priced operations,
// its output rows (as DeleteOutputRowsOfProduct takes them) and the product
// itself, each when agreed; all of it or nothing.
struct ProductDelete {
    bool operations = false;
    bool outputRows = false;
    bool product = false;
};
void DeleteProduct(int id, const ProductDelete &what);

// Priced operations (accounts_dep.oper) and their norms (accounts_dep.norm).
struct Operation {
    int kindId = 0;
    int productKind = 0; // 0 finished products, 1 blanks
    int productId = 0;
};
// Whether another operation (not `exceptId`) has this kind, product kind and product.
bool OperationTaken(const Operation &operation, int exceptId = 0);
// A new operation comes with its first norm at price 0, so it is listed and
// can be priced in the norms editor; a change leaves the exported price
// (cena_new) as it is. Answers the operation's id.
int SaveOperation(int id, const Operation &operation);
void DeleteOperation(int id);
// How the norms grid stores its rows (norma, price, prize of an operation).
RowWriter NormRowWriter();

// Operation kinds (accounts_dep.vid_oper).
bool KindNameTaken(const QString &name, int exceptId = 0);
// Answers the kind's id.
int SaveKind(int id, const QString &name);
void DeleteKind(int id);

// Nomenclature groups (cmn_classifier.item).
void SaveGroup(int id, const QString &name, bool excluded);
// What still belongs to a group: products, works rows, output rows of its products.
struct GroupUse {
    int products = 0;
    int works = 0;
    int outputRows = 0;
};
GroupUse GroupUseOf(int id);
void DeleteGroup(int id);

// The version stamp (accounts_dep.ver): raised to this build's date and time
// when it is older; a newer one stays.
void RaiseVersionStamp(int date, int time);
