/*
 * Turns INI text into ordered sections and keys and back, with file access wrapped around the two
 * conversions. Parsing and formatting share Enclosed, so quotes are added by the same test that
 * strips them. The lookups scan in order and return pointers into the caller's lists, which hold
 * only while those lists stay unchanged.
 */
#include "platform/base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <cstdint>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

namespace {

// The length test keeps a lone quote character from counting as a pair, and front() and back()
// away from an empty text.
bool Enclosed(const QString& Value) {
  if (Value.size() < 2) return false;
  const QChar first = Value.front();
  return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && Value.back() == first;
}

}  // namespace

TIniSections ParseIniText(const QByteArray& Data) {
  QByteArray data = Data;
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  TIniSections sections;
  // Sections and the keys of each by their case-folded names, so that finding a repeated name
  // costs the same however many came before it.
  QHash<QString, size_t> sectionIndex;
  // Runs parallel to sections: keyNames[i] holds the folded key names of sections[i], so both must
  // grow together.
  std::vector<QSet<QString>> keyNames;
  // SIZE_MAX means that no section has begun yet.
  size_t current = SIZE_MAX;
  for (const QByteArray& rawLine : data.split('\n')) {
    // Trimming also removes the CR of a CR LF line end.
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      // For "[Main]" close is 5 and mid(1, 4) gives "Main"; without a "]" the length -1 takes the
      // rest of the line.
      const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      const QString folded = name.toCaseFolded();
      const auto found = sectionIndex.constFind(folded);
      if (found != sectionIndex.constEnd()) {
        current = found.value();
      } else {
        current = sections.size();
        sectionIndex.insert(folded, current);
        sections.push_back(TIniSection{name, {}});
        keyNames.emplace_back();
      }
      continue;
    }
    // The first "=" divides the line, so "a=b=c" gives key "a" and value "b=c".
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || current == SIZE_MAX) continue;
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty()) continue;
    QSet<QString>& names = keyNames[current];
    // The set grows only for a new name, so a single insertion both tests and records it.
    const qsizetype before = names.size();
    names.insert(key.toCaseFolded());
    if (names.size() == before) continue;  // a repeated key keeps its first value
    QString value = line.mid(equals + 1).trimmed();
    // Nothing is trimmed after this, so blanks inside the quotes survive.
    if (Enclosed(value)) value = value.mid(1, value.size() - 2);
    sections[current].Keys.push_back({key, value});
  }
  return sections;
}

QByteArray FormatIniText(const TIniSections& Sections) {
  QString text;
  for (const TIniSection& section : Sections) {
    if (section.Keys.empty()) continue;
    // Written before a section rather than after it, so skipped sections leave no stray blank
    // lines.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
    for (const TIniKey& key : section.Keys) {
      // A value already in quotes gets a second pair, because reading strips one.
      const bool quote = key.Value != key.Value.trimmed() || Enclosed(key.Value);
      text += key.Name + QLatin1Char('=') + (quote ? QLatin1Char('"') + key.Value + QLatin1Char('"') : key.Value) +
              QLatin1Char('\n');
    }
  }
  return text.toUtf8();
}

bool ReadIniFile(const QString& FileName, TIniSections& Sections) {
  Sections.clear();
  QFile file(FileName);
  // The isFile test comes first because opening a FIFO for reading can block until a writer
  // appears.
  if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
  // readAll returns what it got even on an error, so a partial read is caught here.
  if (file.error() != QFileDevice::NoError) return false;
  Sections = ParseIniText(data);
  return true;
}

void WriteIniFile(const QString& FileName, const TIniSections& Sections) {
  const QByteArray data = FormatIniText(Sections);
  TAtomicFile file(FileName);
  file.Open();
  try {
    WriteStreamBuffer(file.Device(), data.constData(), data.size());
  } catch (const EInOutError&) {
    // Replaces the stream's error with one that names the file; Commit is not reached.
    throw EInOutError(QStringLiteral("Cannot write file \"%1\".").arg(FileName));
  }
  file.Commit();
}

const TIniSection* FindIniSection(const TIniSections& Sections, const QString& Name) {
  for (const TIniSection& s : Sections)
    if (s.Name.compare(Name, Qt::CaseInsensitive) == 0) return &s;
  return nullptr;
}

const QString* FindIniValue(const TIniSection& Section, const QString& Name) {
  for (const TIniKey& k : Section.Keys)
    if (k.Name.compare(Name, Qt::CaseInsensitive) == 0) return &k.Value;
  return nullptr;
}

QString ReadIniString(const TIniSections& Sections, const QString& Section, const QString& Ident, const QString& Default) {
  const TIniSection* s = FindIniSection(Sections, Section);
  const QString* v = s ? FindIniValue(*s, Ident) : nullptr;
  // A key that is present but empty gives its empty text, not Default.
  return v ? *v : Default;
}
