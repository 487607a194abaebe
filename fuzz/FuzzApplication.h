// One offscreen QApplication for the whole fuzzing run, made before the first
// input (libFuzzer calls each target many thousand times in one process).
#pragma once

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstdlib>

inline void MakeFuzzApplication()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/pelmar-fuzz-runtime");
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
    }
    // Kept to the end of the process: destroying it after main() would outlive Qt.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// A broken promise of the code under test: libFuzzer keeps the input.
#define FUZZ_REQUIRE(condition)                                                                                        \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            __builtin_trap();                                                                                          \
    } while (false)
