/*
 * Progress callbacks that update a button caption or a progress bar, then process pending events
 * except user input, so the window repaints during long work without taking clicks or keys.
 */
#include "Progress.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressBar>

namespace {
void repaint()
{
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
} // namespace

Progress captionProgress(QAbstractButton *button, const QString &label)
{
    return [button, label](int done, int total) {
        button->setText(QStringLiteral("%1 (%2 из %3)").arg(label).arg(done).arg(total));
        repaint();
    };
}

ProgressBarShown::ProgressBarShown(QProgressBar *bar) : bar_(bar)
{
    bar_->setVisible(true);
}

ProgressBarShown::~ProgressBarShown()
{
    bar_->setVisible(false);
}

Progress ProgressBarShown::progress() const
{
    QProgressBar *bar = bar_;
    return [bar](int done, int total) {
        // qMax keeps the range non-empty: a total of 0 gives a full bar instead of Qt's busy
        // indicator.
        bar->setMaximum(qMax(1, total));
        bar->setValue(qMax(1, done));
        repaint();
    };
}
