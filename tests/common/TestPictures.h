// Pictures a test writes so that a person can look at them, and other files
// it writes for itself. Each test gets its own temporary folder: tests
// running side by side never overwrite each other's files, and nothing stays
// behind unless the test failed (the folder is then kept and named in the
// output). BRUMEX_TEST_PICTURES names a folder that keeps every test's
// pictures instead.
#pragma once

#include <QString>

class QImage;
class QWidget;

// The running test's folder, made on first use.
QString TestOutputFolder();
// Where the picture `name` (without ".png") of the running test goes.
QString TestPicturePath(const QString& name);
// Writes the picture into the running test's folder.
void SaveTestPicture(const QImage& image, const QString& name);
void SaveTestPicture(QWidget& widget, const QString& name);

// Called by the test main when a test ends.
void EndTestPictures(bool failed);
