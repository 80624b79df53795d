#include "Application.h"

#include <QFocusEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QTimer>
#include <QTranslator>

#include "Handler.h"
#include "Format.h"
#include "Messages.h"
#include "SideThreads.h"

#include <QFont>
#include <QTimer>

namespace {
std::function<void()> &terminateHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    useRussianLocale();
    // The screens' pixel sizes assume a compact sans font with Arial metrics.
    setFont(QFont(QStringLiteral("Liberation Sans"), 9));
    // Where the program keeps a user's choices (the folder of the last PDF, window places).
    setOrganizationName(QStringLiteral("tabel"));
    setApplicationName(QStringLiteral("tabel"));
    setApplicationDisplayName(QStringLiteral("Табель"));
    speakRussian();
}

Application::~Application()
{
    // The side threads hold fonts of their own: they end while the fonts can go.
    SideThreads::stop();
}

void Application::selectOnFocus(QObject *watched, QEvent *event)
{
    // A field reached by the keyboard (or moved to by the program) has its text
    // selected, so typing replaces the "0" it holds; a click places the cursor.
    if (event->type() == QEvent::FocusIn) {
        auto *edit = qobject_cast<QLineEdit *>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (edit && !edit->isReadOnly() && reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            QTimer::singleShot(0, edit, [edit] {
                if (edit->window()->focusWidget() == edit)
                    edit->selectAll();
            });
    }
}

void Application::speakRussian()
{
    // Qt's own dialogs and buttons (printing, files, Yes/No): Debian's
    // qt6-translations-l10n, or a translations folder beside the program
    auto *qt = new QTranslator(this);
    // (windeployqt puts it there, as "qt_ru").
    for (const QString &folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QCoreApplication::applicationDirPath() + QStringLiteral("/translations")})
        for (const QString &name : {QStringLiteral("qtbase"), QStringLiteral("qt")})
            if (qt->load(QLocale(QLocale::Russian, QLocale::Russia), name, QStringLiteral("_"), folder)) {
                installTranslator(qt);
                return;
            }
    delete qt;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        selectOnFocus(receiver, event);
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        showException(e);
    } catch (...) {
        Messages::standardError(QStringLiteral("Непредвиденная ошибка."));
    }
    return false;
}

void Application::terminate()
{
    if (terminateHook()) {
        terminateHook()();
        return;
    }
    QCoreApplication::exit(0);
    // exit() only reaches loops that already run; the main loop may not have started yet.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
}

void Application::setTerminateHook(std::function<void()> hook)
{
    terminateHook() = std::move(hook);
}
