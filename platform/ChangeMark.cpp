/*
 * Builds the hidden change mark, whose link runs the given refresh, and tells whether a popup or
 * another window's modal dialog sits above a screen.
 */
#include "ChangeMark.h"

#include "Handler.h"

#include <QApplication>

ChangeMark::ChangeMark(QWidget *parent, const std::function<void()> &refresh) : QLabel(parent)
{
    setObjectName(QStringLiteral("ChangeMark"));
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("Есть изменения с других мест — <a href=\"refresh\">Обновить</a>"));
    setVisible(false);
    handle(this, &QLabel::linkActivated, this, [refresh] { refresh(); });
}

bool BusyAbove(const QWidget *screen)
{
    if (QApplication::activePopupWidget())
        return true;
    const QWidget *modal = QApplication::activeModalWidget();
    // A modal dialog that is the screen's own window does not count as busy.
    return modal && modal != screen->window();
}
