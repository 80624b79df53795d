#pragma once

#include <QList>
#include <QVariant>

// Rows grouped by keys, outer level first: for each row in turn, which
// levels' groups end before it (after the previous row) and begin with it.
// One walk serves the print engine, the grouping grid and the grouped exports.
class GroupWalk {
public:
    explicit GroupWalk(int levels);

    // Takes the next row's keys (a level without a key passes a null value);
    // answers the outermost level whose key differs from the previous row's,
    // 0 for the first row (every level begins), -1 when the row continues
    // every group. The groups of that level and the inner ones end before
    // this row and begin with it.
    int step(const QList<QVariant> &keys);
    // Whether a row has been taken: then every level has a group open.
    bool started() const { return started_; }
    int levels() const { return levels_; }

private:
    int levels_;
    bool started_ = false;
    QList<QVariant> keys_;
};
