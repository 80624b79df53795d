/*
 * Writes the reference lists to the database through DataModule6. Saves treat id 0 as a new row
 * and any other id as a change of that row. The *Taken and *UseOf functions answer the checks that
 * screens make before a save or delete. Writes of several statements run in one Transaction that
 * is committed last.
 */
#include "ReferenceRows.h"

#include "Dataset.h"
#include "OutputRows.h"
#include "Transaction.h"
#include "Unit6.h"

namespace {
// A single bound value named id, for statements that act on one row or leave one out.
Binds idBind(int id)
{
    return {{QStringLiteral("id"), id}};
}

// A row's values, with its id when it is a stored row's change.
Binds withId(Binds values, int id)
{
    // An insert's statement has no :id, so only a change (a non-zero id) gets it appended.
    if (id != 0)
        values << qMakePair(QStringLiteral("id"), QVariant(id));
    return values;
}

// Whether a row of `sql` (the table's other rows) has `field` equal to
// `text`, both trimmed, without regard to letter case: Cyrillic too, on any
// server locale, because the comparison is made here.
bool nameTaken(const QString &sql, const QString &field, const QString &text, int exceptId)
{
    // The query binds exceptId as :id, so the row being edited is not compared with itself.
    const StatementResult names = DataModule6->Rows(sql, idBind(exceptId));
    int column = -1;
    // Finds the column by name without regard to case; if several columns match, the last one
    // wins.
    for (int c = 0; c < names.fields.size(); ++c)
        if (names.fields[c].name.compare(field, Qt::CaseInsensitive) == 0)
            column = c;
    const QString wanted = text.trimmed();
    // Stops at the first match, so " Ф-1 " counts as taken when "ф-1" is stored.
    for (const auto &row : names.rows)
        if (row.value(column).toString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QVariantMap firstRow(const StatementResult &result)
{
    QVariantMap row;
    // A result without rows gives an empty map; otherwise the map holds the first row's values,
    // keyed by field name.
    if (!result.rows.isEmpty())
        for (int c = 0; c < result.fields.size(); ++c)
            row.insert(result.fields[c].name, result.rows[0][c]);
    return row;
}

// Binds the changed values of the columns a table lets a grid write; answers their names.
QStringList writable(const QStringList &columns, const QVariantMap &changed, Binds &binds)
{
    QStringList names;
    // Keys are lower-cased before the lookup, and keys outside `columns` are dropped: changed
    // {Price: 5, id: 3} binds price = 5 and answers [price]. QVariantMap iterates in key order, so
    // names and binds come out sorted.
    for (auto it = changed.begin(); it != changed.end(); ++it)
        if (columns.contains(it.key().toLower())) {
            names << it.key().toLower();
            binds << qMakePair(it.key().toLower(), it.value());
        }
    return names;
}
} // namespace

void SaveWorker(int id, const QString &name, const QString &position)
{
    const Binds binds = withId({{QStringLiteral("fio"), name}, {QStringLiteral("dept"), position}}, id);
    if (id == 0)
        DataModule6->Run(QStringLiteral("INSERT INTO accounts_dep.person (fio, s_staffpos_hl)VALUES(:fio, :dept)"), binds);
    else
        DataModule6->Run(
            QStringLiteral("UPDATE accounts_dep.person SET fio=:fio, s_staffpos_hl=:dept where accounts_dep.person.id=:id"), binds);
}

void DeleteWorker(int id)
{
    DataModule6->Run(QStringLiteral("delete from accounts_dep.person where id =:id"), idBind(id));
}

bool ProductMarkTaken(const QString &mark, int exceptId)
{
    return nameTaken(QStringLiteral("select marka from accounts_dep.izdel where id<>:id"), QStringLiteral("marka"), mark,
                     exceptId);
}

void SaveProduct(int id, const Product &product)
{
    const Binds binds = withId({{QStringLiteral("mark"), product.mark},
                                {QStringLiteral("massa"), product.massa},
                                {QStringLiteral("grp"), product.groupId}},
                               id);
    // Every save also sets s_description to empty and id_msm_bs to 6, on a change as on an insert;
    // massa is bound as text and cast to numeric by the server.
    DataModule6->Run(id == 0 ? QStringLiteral("INSERT INTO cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, "
                                              "massa, id_class_item)VALUES(:mark, '', 6, :massa::numeric, :grp)")
                             : QStringLiteral("UPDATE cmn_gds_and_srv.gds_and_srv SET s_caption=:mark, s_description='', "
                                              "id_msm_bs=6, massa=:massa::numeric, id_class_item=:grp where id=:id"),
                     binds);
}

ProductUse ProductUseOf(int id, const QDate &since)
{
    const StatementResult r = DataModule6->Rows(
        QStringLiteral("select (select count(*) from accounts_dep.smena s where s.i_id =:id and s.\"data\">=:dt) as output, "
                       "(select count(*) from accounts_dep.oper o where o.i_id =:id) as operations"),
        {{QStringLiteral("id"), id}, {QStringLiteral("dt"), since}});
    // The scalar subqueries make the statement return exactly one row, even when both counts are
    // 0; only output rows are limited by date.
    return {r.rows[0][0].toInt(), r.rows[0][1].toInt()};
}

void DeleteProduct(int id, const ProductDelete &what)
{
    // The three deletes share one transaction, and the commit comes only after the last one, so a
    // throw in any step skips it. Operations and output rows are deleted before the product their
    // i_id points to.
    Transaction tx(&DataModule6->ADO_DB);
    if (what.operations)
        DataModule6->Run(QStringLiteral("delete from accounts_dep.oper o where o.i_id =:id"), idBind(id));
    if (what.outputRows)
        DeleteOutputRowsOfProduct(id);
    if (what.product)
        DataModule6->Run(QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv  where id=:id"), idBind(id));
    tx.commit();
}

bool OperationTaken(const Operation &operation, int exceptId)
{
    // Unlike the name checks, this compares the three ids exactly in SQL; any other matching row
    // makes the answer true.
    return DataModule6
               ->Value(QStringLiteral("select count(*) as cnt from accounts_dep.OPER where vid=:vid and naimen=:naimen and "
                                      "i_id=:i_id and id<>:id"),
                       {{QStringLiteral("vid"), operation.kindId},
                        {QStringLiteral("naimen"), operation.productKind},
                        {QStringLiteral("i_id"), operation.productId},
                        {QStringLiteral("id"), exceptId}})
               .toInt() > 0;
}

int SaveOperation(int id, const Operation &operation)
{
    const Binds binds = withId({{QStringLiteral("oper_vid"), operation.kindId},
                                {QStringLiteral("naimen"), operation.productKind},
                                {QStringLiteral("i_id"), operation.productId}},
                               id);
    Transaction tx(&DataModule6->ADO_DB);
    // The new id comes from returning id and is used at once for the operation's first norm at
    // price 0, so both are committed together.
    if (id == 0) {
        id = DataModule6
                 ->Value(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new)values (:oper_vid, "
                                        ":naimen, :i_id, 0) returning id"),
                         binds)
                 .toInt();
        DataModule6->Run(QStringLiteral("insert into accounts_dep.norm(o_id, price) values (:o_id, 0)"),
                         {{QStringLiteral("o_id"), id}});
    } else {
        // A change leaves cena_new and the operation's norms as they are.
        DataModule6->Run(QStringLiteral("update accounts_dep.oper set vid=:oper_vid, naimen=:naimen,  i_id=:i_id where id=:id"),
                         binds);
    }
    tx.commit();
    return id;
}

void DeleteOperation(int id)
{
    DataModule6->Run(QStringLiteral("delete from accounts_dep.oper where id=:id"), idBind(id));
}

RowWriter NormRowWriter()
{
    // Only these norm columns are written from the grid; any other changed field, id included, is
    // ignored.
    static const QStringList columns{QStringLiteral("o_id"), QStringLiteral("norma"), QStringLiteral("price"),
                                     QStringLiteral("prize")};
    RowWriter w;
    w.insert = [](const QVariantMap &changed) {
        Binds binds;
        const QStringList names = writable(columns, changed, binds);
        // returning * hands the stored row back to the grid: changed {o_id: 4, price: 12} runs
        // insert into accounts_dep.norm (o_id, price) values (:o_id, :price).
        return firstRow(DataModule6->Rows(QStringLiteral("insert into accounts_dep.norm (%1) values (:%2) returning *")
                                              .arg(names.join(QStringLiteral(", ")), names.join(QStringLiteral(", :"))),
                                          binds));
    };
    w.update = [](const QVariant &key, const QVariantMap &changed) {
        // The key is bound as row_key, a name that no writable column has, so it cannot clash with
        // a changed column's bind.
        Binds binds{{QStringLiteral("row_key"), key}};
        QStringList sets;
        for (const QString &name : writable(columns, changed, binds))
            sets << name + QStringLiteral(" = :") + name;
        return firstRow(DataModule6->Rows(
            QStringLiteral("update accounts_dep.norm set %1 where id = :row_key returning *").arg(sets.join(QStringLiteral(", "))),
            binds));
    };
    w.remove = [](const QVariant &key) {
        DataModule6->Run(QStringLiteral("delete from accounts_dep.norm where id = :row_key"), {{QStringLiteral("row_key"), key}});
    };
    return w;
}

bool KindNameTaken(const QString &name, int exceptId)
{
    return nameTaken(QStringLiteral("select id, vid from accounts_dep.vid_oper where id<>:id"), QStringLiteral("vid"), name,
                     exceptId);
}

int SaveKind(int id, const QString &name)
{
    // A change answers the id it was given; an insert answers the id the server assigned.
    const Binds binds = withId({{QStringLiteral("vid"), name}}, id);
    if (id != 0) {
        DataModule6->Run(QStringLiteral("update accounts_dep.vid_oper set vid = :vid where id = :id"), binds);
        return id;
    }
    return DataModule6->Value(QStringLiteral("insert into accounts_dep.vid_oper (vid) values (:vid) returning id"), binds).toInt();
}

void DeleteKind(int id)
{
    DataModule6->Run(QStringLiteral("delete from accounts_dep.vid_oper where id = :id"), idBind(id));
}

void SaveGroup(int id, const QString &name, bool excluded)
{
    const Binds binds = withId({{QStringLiteral("name"), name}, {QStringLiteral("flag"), excluded ? 1 : 0}}, id);
    DataModule6->Run(id == 0 ? QStringLiteral("INSERT INTO cmn_classifier.item(s_caption, b_excluded) VALUES(:name, :flag)")
                             : QStringLiteral("UPDATE cmn_classifier.item SET s_caption=:name, b_excluded=:flag where id=:id"),
                     binds);
}

GroupUse GroupUseOf(int id)
{
    // Output rows are counted through their product, so they are the rows of products in this
    // group.
    const StatementResult r = DataModule6->Rows(
        QStringLiteral(
            "select (select count(gds.*) cnt_gds from cmn_gds_and_srv.gds_and_srv gds where gds.id_class_item = :id_nom),\n"
            "(select count(f.*) cnt_f from accounts_dep.fatigue f where f.id_nom = :id_nom),\n"
            "(select count(s.*) cnt_s from accounts_dep.smena s,cmn_gds_and_srv.gds_and_srv gds where gds.id = s.i_id and "
            "gds.id_class_item = :id_nom)"),
        {{QStringLiteral("id_nom"), id}});
    return {r.rows[0][0].toInt(), r.rows[0][1].toInt(), r.rows[0][2].toInt()};
}

void DeleteGroup(int id)
{
    DataModule6->Run(QStringLiteral("DELETE FROM cmn_classifier.item WHERE id=:id"), idBind(id));
}

void RaiseVersionStamp(int date, int time)
{
    // An empty table gets its row.
    const Binds stamp{{QStringLiteral("d"), date}, {QStringLiteral("t"), time}};
    Transaction tx(&DataModule6->ADO_DB);
    // The update matches only an older stamp, comparing d first and t on a tie, with null read as
    // 0. A stored stamp of d 5, t 900 is raised by (5, 1000) but kept against (4, 2000). When
    // nothing was updated, the insert adds a row only if the table has none, so a newer stamp
    // stays.
    if (DataModule6->Run(QStringLiteral("update accounts_dep.ver set d = :d, t = :t where coalesce(d, 0) < :d or "
                                        "(coalesce(d, 0) = :d and coalesce(t, 0) < :t)"),
                         stamp) == 0)
        DataModule6->Run(QStringLiteral("insert into accounts_dep.ver (d, t) select :d, :t where not exists "
                                        "(select 1 from accounts_dep.ver)"),
                         stamp);
    tx.commit();
}
