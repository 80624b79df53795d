/*
 * Builds the shared data module. Its datasets are all created on the one connection ADO_DB with
 * their SQL in the constructor. Value, Rows and Run are thin wrappers over Command that the data
 * layer's writes call. The constructor also registers explainConstraint with DbError, so a refused
 * constraint can be shown in the screen's words. smenaSql and hTabelSql generate per-shift
 * statements, and ShiftList picks a shift's list by its number.
 */
#include "Unit6.h"

#include "DbError.h"
#include "Papers.h"
#include "TimeSheetRows.h"

#include <QHash>

// Null until something assigns it; the data layer's functions dereference it without a check.
TDataModule6 *DataModule6 = nullptr;

namespace {
// What each refusing constraint protects, in the words of the screen that meets it.
QString explainConstraint(const QString &name)
{
    // Built once on the first call. The two time-sheet key constraints share one message.
    static const QHash<QString, QString> reasons = {
        {QStringLiteral("smena_w_id_fkey"), QStringLiteral("У работника есть записи выработки, удалить его нельзя.")},
        {QStringLiteral("fatigue_id_p_fkey"),
         QStringLiteral("У работника есть записи хоз. работ или ср. сдельной, удалить его нельзя.")},
        {QStringLiteral("oper_vid_fkey"), QStringLiteral("По этому виду операций заведены цены, удалить его нельзя.")},
        {QStringLiteral("fatigue_id_o_fkey"), QStringLiteral("По этому виду операций есть записи работ, удалить его нельзя.")},
        {QStringLiteral("gds_and_srv_id_class_item_fkey"), QStringLiteral("В номенклатурной группе есть изделия.")},
        {QStringLiteral("fatigue_id_nom_fkey"), QStringLiteral("В номенклатурной группе есть операции.")},
        {QStringLiteral("oper_i_id_fkey"), QStringLiteral("По изделию есть расценки, удалить изделие нельзя.")},
        {QStringLiteral("smena_i_id_fkey"), QStringLiteral("По изделию есть записи выработки, удалить изделие нельзя.")},
        {QStringLiteral("smena_o_id_fkey"), QStringLiteral("По операции есть записи выработки, удалить её нельзя.")},
        {QStringLiteral("oper_key"), QStringLiteral("Операция с такими параметрами уже заведена!")},
        {QStringLiteral("h_tabel_shift_key"), QStringLiteral("Строка табеля этого работника за месяц уже заведена.")},
        {QStringLiteral("h_tabel_works_key"), QStringLiteral("Строка табеля этого работника за месяц уже заведена.")},
    };
    // A constraint not listed gives an empty string.
    return reasons.value(name);
}

// The dataset is created with the module as its last argument, and its name is taken as Latin-1.
Dataset *query(TDataModule6 *dm, const char *name, const QString &sql = QString())
{
    auto *ds = new Dataset(&dm->ADO_DB, QString::fromLatin1(name), dm);
    ds->setSql(sql);
    return ds;
}


} // namespace

TDataModule6::TDataModule6(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule6"));
    // Registered as the module is built, so the explanations are in place before any dataset is
    // used.
    DbError::setConstraintExplainer(explainConstraint);

    Workers = query(this, "Workers", QStringLiteral("select * from accounts_dep.person order by fio"));
    Izdel = query(this, "Izdel", QStringLiteral("select *  from accounts_dep.IZDEL order by marka"));
    // Groups the norm rows per operation: norma counts the operation's norm rows, and cena is
    // their lowest price.
    Oper = query(this, "Oper",
                 QStringLiteral(
                     "select izdel.MARKA, vid_oper.VID, oper.NAIMEN, i.s_caption  , (SELECT (CASE naimen WHEN 0 THEN "
                     "'Готовая продукция' ELSE 'Заготовки' END)) as nmn,\n"
                     "count(o_id) norma, min(price)::numeric cena, oper.id, oper.i_id, oper.VID as oper_vid \n"
                     "from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER, cmn_classifier.item i\n"
                     "where OPER.i_id=IZDEL.id and norm.o_id=oper.id and oper.vid=vid_oper.id and i.id =izdel.id_class_item\n"
                     "group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID, i.s_caption  \n"
                     "order by izdel.marka, vid_oper.vid, oper.naimen"));
    Vid_oper = query(this, "Vid_oper", QStringLiteral("select * from accounts_dep.VID_OPER order by vid"));
    // Each shift list has its shift number written into the SQL, while the date and the ok mark
    // stay binds (:data, :ok).
    Smena1 = query(this, "Smena1", smenaSql(1));
    Smena2 = query(this, "Smena2", smenaSql(2));
    Smena3 = query(this, "Smena3", smenaSql(3));
    Smena4 = query(this, "Smena4", smenaSql(4));
    // Only shifts 1..3 have a time-sheet list, though there are shift lists for 1..4.
    H_Tabel_1 = query(this, "H_Tabel_1", hTabelSql(1));
    H_Tabel_2 = query(this, "H_Tabel_2", hTabelSql(2));
    H_Tabel_3 = query(this, "H_Tabel_3", hTabelSql(3));
    // The shift sheet's lists only read.
    for (Dataset *sheet : {H_Tabel_1, H_Tabel_2, H_Tabel_3})
        sheet->readFromReader(true);
}

QString TDataModule6::smenaSql(int shift)
{
    // Shift 1 sorts by name, mark, kind, operation and colour, and the others only by name. "!="
    // and "<>" are both SQL's not-equal, so the ok filter is the same for every shift.
    const bool first = shift == 1;
    return QStringList{
        QStringLiteral("select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, "),
        QStringLiteral("smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN "
                       "'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.naimen,  smena.brak, smena.kol_vo::numeric,"),
        QStringLiteral("round((kol_vo-brak)*smena.cena::numeric, 2) as summa, smena.prize, color,time, smena.ok, vvod, "
                       "smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use"),
        QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,"
                       "accounts_dep.vid_oper "),
        QStringLiteral("where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "),
        QStringLiteral("oper.vid=vid_oper.id and smena.smena=%1 and smena.data=:data and ok%2:ok order by ")
            .arg(shift)
            .arg(first ? QStringLiteral("!=") : QStringLiteral("<>")),
        first ? QStringLiteral("fio, izdel.marka, vid_oper.vid, oper.naimen, color") : QStringLiteral("fio"),
    }.join(QLatin1Char('\n'));
}

QString TDataModule6::hTabelSql(int shift)
{
    // Every line of the shift prints, under the worker's name and number; the
    // money of his output rows of the month stands beside it.
    const QString sum = QLatin1Char('(') + ForEachDay(QStringLiteral("coalesce(h.d%1,0)"), QStringLiteral("+")) + QLatin1Char(')');
    // The shift number is written into the text, and month and year stay binds. summ adds the 31
    // day cells, with empty cells counting 0. average_price is the month's money divided by those
    // hours, and 0 when the hours are 0 so nothing is divided by zero. The left join keeps a
    // worker without output rows, with a null cena_all.
    return QStringLiteral("with lines as (select * from accounts_dep.h_tabel where smena=%1 and month=:month and year=:year),\n")
               .arg(shift) +
           WorkerNamesCte(QStringLiteral("select w_id from lines")) +
           QStringLiteral(",\nmoney as (select s.w_id, sum(s.cena*(s.kol_vo-s.brak)) as m from accounts_dep.smena s\n"
                          "  where s.data >= :from and s.data < :to and s.w_id in (select w_id from lines) group by s.w_id)\n"
                          "select n.fio, n.worker, %1 as summ,\n"
                          "  (case when %1 = 0 then 0 else m.m / %1 end)::numeric(15,2) as average_price, "
                          "m.m::numeric(15,2) as cena_all, h.*\n"
                          "from lines h join names n on n.id = h.w_id left join money m on m.w_id = h.w_id\n"
                          "order by n.fio, h.w_id")
               .arg(sum);
}

// Each wrapper only supplies ADO_DB, so every statement runs on the module's one connection.
QVariant TDataModule6::Value(const QString &sql, const Binds &binds)
{
    return Command::value(&ADO_DB, sql, binds);
}

StatementResult TDataModule6::Rows(const QString &sql, const Binds &binds)
{
    return Command::rows(&ADO_DB, sql, binds);
}

int TDataModule6::Run(const QString &sql, const Binds &binds)
{
    return Command::run(&ADO_DB, sql, binds);
}

// Only the first separator found is replaced, and a comma is looked for before a point: with
// DbDelim ".", "12,5" becomes "12.5". Text without either comes back unchanged.
QString TDataModule6::DbDecimal(const QString &text)
{
    int at = text.indexOf(QLatin1Char(','));
    if (at < 0)
        at = text.indexOf(QLatin1Char('.'));
    if (at < 0)
        return text;
    // An unset separator defaults to "." and is kept in DbDelim from then on.
    if (DbDelim.isEmpty())
        DbDelim = QStringLiteral(".");
    QString out = text;
    out.replace(at, 1, DbDelim);
    return out;
}

// Any number outside 2..4, 0 and 5 included, gives shift 1's list.
Dataset *TDataModule6::ShiftList(int shift) const
{
    switch (shift) {
    case 2: return Smena2;
    case 3: return Smena3;
    case 4: return Smena4;
    default: return Smena1;
    }
}
