#pragma once

// The whole program on a test database: the main window and every screen,
// created as the program creates them, on a fresh copy of a template.
#include "Application.h"
#include "Screens.h"
#include "TestSupport.h"
#include "Unit1.h"

#include <QTest>

namespace ScreenFixture {
// Once per test program: boxes recorded, the program's ending a no-op.
inline MessageRecorder *start()
{
    Application::setTerminateHook([] {});
    return recordMessages();
}

// Per test case: a copy of `templateName`, the main window on it, every screen.
inline void open(const QString &templateName = QStringLiteral("tabel_tpl"))
{
    const QString db = TestDb::createCopy(templateName);
    new TForm1({db, TestDb::host()}, QStringLiteral("Jan  1 2026"), QStringLiteral("00:00:00"));
    CreateScreens();
}

// Per test case: no dialog was left waiting, the screens and the copy go.
inline void close()
{
    QCOMPARE(modalTimeouts(), 0);
    delete Form1;
    TestDb::dropCurrent();
}
} // namespace ScreenFixture
