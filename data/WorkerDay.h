#pragma once

#include <QDate>

// A worker's day holds at most 24 hours: his output rows of every shift and
// his works rows together.
const int kHoursInDay = 24;

// Called inside a command's transaction after it has added `added` hours to
// the worker's day (the difference, for a changed row); refuses the command
// (a Refusal naming the day and the hours recorded before) when it raised the
// day above 24 hours. A day already over them (older rows, the enterprise
// system) can still be lowered or saved unchanged. Takes the worker's day
// lock, so two copies saving for him at once cannot pass it together.
void CheckWorkerDay(int workerId, const QDate &day, int added);
