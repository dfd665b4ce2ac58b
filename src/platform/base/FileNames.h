// Parts of file names.
#pragma once

#include <QString>

// The extension of a file name with its leading ".": the text from the last "." after the last
// "/" ("a/b.tar.gz" -> ".gz", "a.PNG" -> ".PNG", ".png" -> ".png", "a." -> "."); "" when the name
// has no ".".
QString ExtractFileExt(const QString& FileName);

// Path with a "/" at its end, added unless present ("" gives "/").
QString IncludeTrailingPathDelimiter(const QString& Path);

// Whether Path names a regular file, links followed (no folder, FIFO, socket or device, which a
// reader would find empty or wait on for ever).
bool IsRegularFile(const QString& Path);
