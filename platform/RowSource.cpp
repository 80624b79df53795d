/*
 * Row sources over a model and over in-memory lists, plus the name lookup every source shares.
 * fieldIndex builds its name table lazily from fields() on the first call and then also caches by
 * the string's data address, so a source's fields must not change after the first lookup.
 */
#include "RowSource.h"

#include <QAbstractItemModel>

int RowSource::fieldIndex(const QString &name) const
{
    if (index_.isEmpty()) {
        const QStringList names = fields();
        for (int i = 0; i < names.size(); ++i) {
            // The first field with a name wins, and a lowercase key lets a lookup match in any
            // case unless an earlier field already owns that lowercase form.
            if (!index_.contains(names[i]))
                index_.insert(names[i], i);
            if (!index_.contains(names[i].toLower()))
                index_.insert(names[i].toLower(), i);
        }
    }
    // Asked for every cell of every row, mostly with names written in the
    // program's text: such a name is found again by where it lies (checked,
    // in case another text came to lie there), before any hashing.
    const void *at = name.constData();
    const auto seen = byAddress_.constFind(at);
    if (seen != byAddress_.cend() && names_.value(seen.value()) == name)
        return seen.value();
    const auto exact = index_.constFind(name);
    // The exact name is tried first, then its lowercase form: with fields "Sum" and "Date", "DATE"
    // finds 1 through "date".
    const int found = exact != index_.cend() ? exact.value() : index_.value(name.toLower(), -1);
    if (found >= 0) {
        if (names_.isEmpty())
            names_ = fields();
        // Only exact-case matches are cached by address, so the check above can confirm them by
        // comparing the stored name.
        if (names_.value(found) == name)
            byAddress_.insert(at, found);
    }
    return found;
}

ModelRows::ModelRows(const QAbstractItemModel *model) : model_(model)
{
    for (int c = 0; model_ && c < model_->columnCount(); ++c) {
        const QVariant name = model_->headerData(c, Qt::Horizontal, FieldNameRole);
        fields_ << (name.isValid() ? name.toString() : model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
    }
}

bool ModelRows::next()
{
    // row_ starts at −1, so the first call moves to row 0; an empty or null model gives false at
    // once.
    if (!model_ || row_ + 1 >= model_->rowCount())
        return false;
    ++row_;
    return true;
}

QVariant ModelRows::data(int field, int role) const
{
    if (field < 0 || row_ < 0)
        return QVariant();
    const QModelIndex index = model_->index(row_, field);
    if (role == ValueRole) {
        const QVariant raw = model_->data(index, ValueRole);
        return raw.isValid() ? raw : model_->data(index, Qt::EditRole);
    }
    return model_->data(index, role);
}

bool ListRows::next()
{
    if (row_ + 1 >= rows_.size())
        return false;
    ++row_;
    return true;
}

QVariant ListRows::data(int field, int role) const
{
    if (row_ < 0 || (role != ValueRole && role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return rows_[row_].value(field);
}
