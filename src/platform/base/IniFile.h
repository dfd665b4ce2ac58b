// INI files read and written in the order they have (QSettings sorts keys, so it cannot serve).
//
// Reading: UTF-8 with or without a byte-order mark, lines ended by LF or CR LF. A line "[Name]"
// starts a section (the name trimmed; a repeated name, compared without regard to letter case,
// continues the first section of that name). A line "key=value" adds a key to the current section:
// key and value are trimmed and one pair of enclosing quotes (" or ') is removed from the value;
// a repeated key of a section (letter case ignored) keeps its first value. Lines starting with
// ";", lines without "=", keys before the first section and empty keys are skipped. Invalid UTF-8
// is read as replacement characters.
//
// Writing: UTF-8 without a byte-order mark, LF line ends, one "[Name]" line per section followed by
// its "key=value" lines, a blank line between sections. A section without keys is left out. A value
// that would change when read back (blanks at its ends, enclosing quotes) is written in double
// quotes.
#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct TIniKey {
  QString Name;
  QString Value;
};

struct TIniSection {
  QString Name;
  std::vector<TIniKey> Keys;
};

using TIniSections = std::vector<TIniSection>;

TIniSections ParseIniText(const QByteArray& Data);
QByteArray FormatIniText(const TIniSections& Sections);

// The section named Name (letter case ignored), or null.
const TIniSection* FindIniSection(const TIniSections& Sections, const QString& Name);
// The value of the key Name of Section (letter case ignored), or null when it has none.
const QString* FindIniValue(const TIniSection& Section, const QString& Name);
// The value of Ident in Section, or Default when the section or the key is missing.
QString ReadIniString(const TIniSections& Sections, const QString& Section, const QString& Ident,
                      const QString& Default = QString());

// Reads the file into Sections; false, and Sections empty, when it cannot be read.
bool ReadIniFile(const QString& FileName, TIniSections& Sections);
// Writes a sibling temporary file and replaces FileName only when all of it was written, so a
// failure leaves the old file as it was. Raises EInOutError when it cannot.
void WriteIniFile(const QString& FileName, const TIniSections& Sections);
