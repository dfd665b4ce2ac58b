// Helpers shared by every test program.
#pragma once

#include <QString>

// The fresh folder of this test process; XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR point below it.
// Removed when the process ends.
QString TestRootDir();

// A new empty folder below the test root, named after `name` and made unique. Ends with "/".
QString MakeTestDir(const QString& name);

// Writes `data` to `path`, creating missing folders. False when it cannot.
bool WriteTestFile(const QString& path, const QByteArray& data);
