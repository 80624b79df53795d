#include "RowSource.h"

#include <QAbstractItemModel>

int RowSource::fieldIndex(const QString &name) const
{
    if (index_.isEmpty()) {
        const QStringList names = fields();
        for (int i = 0; i < names.size(); ++i)
            if (!index_.contains(names[i].toLower()))
                index_.insert(names[i].toLower(), i);
    }
    return index_.value(name.toLower(), -1);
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
