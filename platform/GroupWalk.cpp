/*
 * Compares each row's keys with the previous row's, level by level, and reports the outermost
 * level whose key changed.
 */
#include "GroupWalk.h"

GroupWalk::GroupWalk(int levels) : levels_(levels) {}

int GroupWalk::step(const QList<QVariant> &keys)
{
    int changed = -1;
    if (!started_) {
        changed = 0;
    } else {
        for (int g = 0; g < levels_ && changed < 0; ++g)
            if (keys.value(g) != keys_.value(g))
                changed = g;
    }
    started_ = true;
    keys_ = keys;
    return changed;
}
