#pragma once

#include <QLabel>
#include <functional>

// The quiet mark "Есть изменения с других мест — Обновить" a screen shows when
// another workstation changed what it lists while the user was busy (an
// editor or a question open); the link runs `refresh`, and the screen hides
// the mark whenever it reads its rows anew.
class ChangeMark : public QLabel {
    Q_OBJECT
public:
    ChangeMark(QWidget *parent, const std::function<void()> &refresh);
};

// Whether the user is busy elsewhere than in `screen`: a dialog, an editor or
// a question above it, or a menu open. A screen then marks changes instead of
// reading its rows anew under the user's hands.
bool BusyAbove(const QWidget *screen);
