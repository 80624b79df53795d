// A bare Qt dialog of the login box's shape (a line edit and two buttons),
// which prints the clock at its first paint and ends: bench_startup's anchor.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <ctime>

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            timespec t{};
            clock_gettime(CLOCK_MONOTONIC, &t);
            printf("%lld\n", t.tv_sec * 1000000000LL + t.tv_nsec);
            fflush(stdout);
            QCoreApplication::exit(0);
        }
        return false;
    }
};

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    auto *edit = new QLineEdit(&dialog);
    edit->setEchoMode(QLineEdit::Password);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton(QStringLiteral("Вход"), &dialog));
    buttons->addWidget(new QPushButton(QStringLiteral("Отмена"), &dialog));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addLayout(buttons);
    FirstPaint watch;
    dialog.installEventFilter(&watch);
    dialog.show();
    return app.exec();
}
