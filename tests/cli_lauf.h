#pragma once
// Runs sonabel-cli as a user's script runs it: a process of its own, its exit code and both
// output streams.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace sonabel {

struct Lauf {
    int status = -1;     // exit code, -1 when the program crashed
    std::string ausgabe; // stdout
    std::string fehler;  // stderr
};

inline Lauf Starten(const QStringList& argumente) {
    // Programs are built into one folder, the test's own.
    const QString programm = QCoreApplication::applicationDirPath() + "/sonabel-cli";
    QProcess prozess;
    prozess.start(programm, argumente);
    EXPECT_TRUE(prozess.waitForFinished(60000)) << programm.toStdString();
    return {prozess.exitStatus() == QProcess::NormalExit ? prozess.exitCode() : -1,
            prozess.readAllStandardOutput().toStdString(),
            prozess.readAllStandardError().toStdString()};
}

inline QString Q(const std::filesystem::path& pfad) {
    return QString::fromStdString(pfad.string());
}

} // namespace sonabel
