// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the window tests share: a fresh working folder per test, and (from the platform's
// control fixture) a recording failure report and the user's ways of picking from a box.

#include "control_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Makes a new empty folder the working folder for its lifetime.
class TemporaryWorkingFolder {
public:
    TemporaryWorkingFolder() : FPrevious(QDir::currentPath()) {
        EXPECT_TRUE(FFolder.isValid());
        QDir::setCurrent(FFolder.path());
    }
    ~TemporaryWorkingFolder() { QDir::setCurrent(FPrevious); }
    TemporaryWorkingFolder(const TemporaryWorkingFolder&) = delete;
    TemporaryWorkingFolder& operator=(const TemporaryWorkingFolder&) = delete;

    // Writes a list file of exactly these bytes into the folder.
    static void Write(const char* Name, const QByteArray& Bytes) {
        QFile File(QString::fromLatin1(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        ASSERT_EQ(File.write(Bytes), Bytes.size());
    }

private:
    QString FPrevious;
    QTemporaryDir FFolder;
};
