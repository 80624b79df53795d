#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QProgressBar;

// Long work reports how far it got: `done` of `total` steps.
using Progress = std::function<void(int done, int total)>;

// Shows "label (done из total)" on a button, and lets the window repaint.
Progress captionProgress(QAbstractButton *button, const QString &label);

// Shows a progress bar while it lives, whatever way the work ends.
class ProgressBarShown {
public:
    explicit ProgressBarShown(QProgressBar *bar);
    ~ProgressBarShown();
    ProgressBarShown(const ProgressBarShown &) = delete;
    ProgressBarShown &operator=(const ProgressBarShown &) = delete;
    // Moves the bar, and lets the window repaint.
    Progress progress() const;

private:
    QProgressBar *bar_;
};
