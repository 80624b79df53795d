#include "Form.h"

#include "Messages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QScreen>
#include <QSettings>

#include "Handler.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TForm::TForm(QWidget *parent, const QString &name) : QDialog(parent)
{
    setObjectName(name);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

int TForm::ShowModal()
{
    return exec();
}

bool TForm::resizable() const
{
    return minimumSize() != maximumSize();
}

QString TForm::placeKey() const
{
    return QStringLiteral("windows/") + objectName();
}

void TForm::done(int r)
{
    if (resizable())
        QSettings().setValue(placeKey(), saveGeometry());
    // A failing close handler (a lost connection) is shown and does not keep the screen open.
    runHandler([this] { FormClose(); });
    QDialog::done(r);
}

void TForm::reject()
{
    done(2);
}

QRect FitFrame(const QRect &frame, const QRect &free)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(free.size()));
    if (fitted.right() > free.right())
        fitted.moveRight(free.right());
    if (fitted.bottom() > free.bottom())
        fitted.moveBottom(free.bottom());
    if (fitted.left() < free.left())
        fitted.moveLeft(free.left());
    if (fitted.top() < free.top())
        fitted.moveTop(free.top());
    return fitted;
}

void TForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous() && resizable()) {
        // Where the user left it.
        const QByteArray place = QSettings().value(placeKey()).toByteArray();
        if (!place.isEmpty())
            restoreGeometry(place);
    }
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        keepOnScreen();
        FormActivate();
    }
}

void TForm::keepOnScreen()
{
    // Never past the screen's free area, frame included (1366 x 768 too): its
    // buttons stay within reach.
    const QScreen *s = screen();
    if (!s)
        return;
    const QRect frame = frameGeometry();
    const QRect fitted = FitFrame(frame, s->availableGeometry());
    if (fitted == frame)
        return;
    if (fitted.size() != frame.size() && resizable())
        resize(size() - (frame.size() - fitted.size()));
    move(fitted.topLeft());
}

void TForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (cancelButton_ && cancelButton_->isVisible() && cancelButton_->isEnabled())
            cancelButton_->click();
        else if (!cancelButton_)
            done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

QHBoxLayout *TForm::okCancelRow(QPushButton *ok, QPushButton *cancel)
{
    ok->setDefault(true);
    setCancelButton(cancel);
    connect(cancel, &QPushButton::clicked, this, [this] { done(2); });
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

void TForm::editorLayout(QGroupBox *frame, QPushButton *ok, QPushButton *cancel)
{
    plainContents(frame);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(okCancelRow(ok, cancel));
}

void TForm::fixSize(int width, int height)
{
    // A screen with a list grows with its window (the list with it); an
    // editor keeps the size its fields need.
    if (findChild<QAbstractItemView *>()) {
        if (width > 0 && height > 0)
            resize(width, height);
        setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        return;
    }
    if (width > 0 && height > 0) {
        setFixedSize(width, height);
    } else if (layout()) {
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }
}

namespace {
// The chooser of a field filled by choosing: the nearest button to its right
// on the same row of the window ("..."), when it takes the keyboard.
QAbstractButton *chooserOf(QWidget *field)
{
    QWidget *window = field->window();
    const QRect at(field->mapTo(window, QPoint(0, 0)), field->size());
    QAbstractButton *nearest = nullptr;
    int distance = 0;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (!b->isVisible() || !b->isEnabled() || !(b->focusPolicy() & Qt::TabFocus))
            continue;
        const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
        const int middle = r.center().y();
        if (middle < at.top() || middle > at.bottom() || r.left() < at.right())
            continue;
        if (!nearest || r.left() - at.right() < distance) {
            nearest = b;
            distance = r.left() - at.right();
        }
    }
    return nearest;
}

// Puts the cursor in a field ready for typing: a line edit's text selected,
// so what is typed replaces it ("0" and 25 make 25, not 025).
void enter(QWidget *field)
{
    field->setFocus(Qt::TabFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->selectAll();
}
} // namespace

void FocusNextField(QWidget *filled)
{
    for (QWidget *w = filled->nextInFocusChain(); w && w != filled; w = w->nextInFocusChain()) {
        if (w->window() != filled->window() || !w->isVisible() || !w->isEnabled() || w->focusPolicy() == Qt::NoFocus)
            continue;
        if (auto *line = qobject_cast<QLineEdit *>(w); line && line->isReadOnly()) {
            // An empty field filled by choosing: its chooser is where the keyboard goes.
            if (line->text().isEmpty())
                if (QAbstractButton *chooser = chooserOf(line)) {
                    chooser->setFocus(Qt::TabFocusReason);
                    return;
                }
            continue;
        }
        if (!(w->focusPolicy() & Qt::TabFocus) || qobject_cast<QAbstractButton *>(w))
            continue;
        enter(w);
        return;
    }
}

void RefuseEmptyField(QWidget *field, const QString &name)
{
    Messages::error(QStringLiteral("Все поля должны быть заполнены!\nНе заполнено: «%1».").arg(name));
    // A field filled by choosing sends the cursor to its chooser: Enter there chooses.
    auto *line = qobject_cast<QLineEdit *>(field);
    QAbstractButton *chooser = line && line->isReadOnly() ? chooserOf(line) : nullptr;
    if (chooser)
        chooser->setFocus(Qt::OtherFocusReason);
    else
        enter(field);
}

void markState(QWidget *widget, const QColor &background, bool bold)
{
    QPalette pal = widget->palette();
    const QPalette::ColorRole role = widget->backgroundRole();
    pal.setColor(role, background.isValid() ? background : QApplication::palette(widget).color(role));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
    QFont f = widget->font();
    f.setBold(bold);
    widget->setFont(f);
}

QGroupBox *boldFrame(QWidget *parent, const char *name, const QString &title)
{
    auto *frame = make<QGroupBox>(parent, name, title);
    QFont f = frame->font();
    f.setBold(true);
    frame->setFont(f);
    return frame;
}

void plainContents(QGroupBox *frame)
{
    for (QWidget *w : frame->findChildren<QWidget *>()) {
        QFont f = w->font();
        f.setBold(false);
        w->setFont(f);
    }
}
