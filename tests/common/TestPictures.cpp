/*
 * Gives each running test a folder for its pictures and files. By default this is one temporary
 * folder, made on first use and removed when the test ends, unless the test failed. With
 * BRUMEX_TEST_PICTURES set, each test gets a lasting subfolder there instead.
 */
#include "common/TestPictures.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <iostream>
#include <memory>

namespace {

// This is null between tests. TestOutputFolder fills it and EndTestPictures resets it, so the next
// test gets a new folder.
std::unique_ptr<QTemporaryDir> runningFolder;

QString TestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return QStringLiteral("outside-tests");
    return QString::fromUtf8(test->test_suite_name()) + "." + QString::fromUtf8(test->name());
}

} // namespace

QString TestOutputFolder()
{
    const QString keepAll = qEnvironmentVariable("BRUMEX_TEST_PICTURES");
    if (!keepAll.isEmpty()) {
        // Slashes in the test name become underscores, so the name stays one folder level.
        const QString folder = keepAll + "/" + TestName().replace('/', '_');
        QDir().mkpath(folder);
        return folder;
    }
    if (!runningFolder) {
        runningFolder = std::make_unique<QTemporaryDir>(
            QDir::tempPath() + "/brumex-" + TestName().replace('/', '_') + "-XXXXXX");
        runningFolder->setAutoRemove(true);
    }
    return runningFolder->path();
}

QString TestPicturePath(const QString& name)
{
    return TestOutputFolder() + "/" + name + ".png";
}

void SaveTestPicture(const QImage& image, const QString& name)
{
    EXPECT_TRUE(image.save(TestPicturePath(name))) << "picture " << name.toStdString();
}

void SaveTestPicture(QWidget& widget, const QString& name)
{
    SaveTestPicture(widget.grab().toImage(), name);
}

void EndTestPictures(bool failed)
{
    if (!runningFolder)
        return;
    // A failed test's folder is kept by turning auto-removal off before the reset deletes the
    // object.
    if (failed) {
        runningFolder->setAutoRemove(false);
        std::cout << "Pictures of the failed test kept in " << runningFolder->path().toStdString() << "\n";
    }
    runningFolder.reset();
}
