#include "platform/base/IniFile.h"

#include <QFile>
#include <QFileInfo>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"

namespace {

bool Enclosed(const QString& Value) {
  if (Value.size() < 2) return false;
  const QChar first = Value.front();
  return (first == QLatin1Char('"') || first == QLatin1Char('\'')) && Value.back() == first;
}

template <class T>
T* FindByName(std::vector<T>& Items, const QString& Name) {
  for (T& item : Items)
    if (item.Name.compare(Name, Qt::CaseInsensitive) == 0) return &item;
  return nullptr;
}

}  // namespace

TIniSections ParseIniText(const QByteArray& Data) {
  QByteArray data = Data;
  if (data.startsWith("\xEF\xBB\xBF")) data.remove(0, 3);
  TIniSections sections;
  TIniSection* current = nullptr;
  for (const QByteArray& rawLine : data.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.startsWith(QLatin1Char('['))) {
      const qsizetype close = line.indexOf(QLatin1Char(']'));
      const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
      current = FindByName(sections, name);
      if (!current) current = &sections.emplace_back(TIniSection{name, {}});
      continue;
    }
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0 || !current) continue;
    const QString key = line.left(equals).trimmed();
    if (key.isEmpty() || FindByName(current->Keys, key)) continue;
    QString value = line.mid(equals + 1).trimmed();
    if (Enclosed(value)) value = value.mid(1, value.size() - 2);
    current->Keys.push_back({key, value});
  }
  return sections;
}

QByteArray FormatIniText(const TIniSections& Sections) {
  QString text;
  for (const TIniSection& section : Sections) {
    if (section.Keys.empty()) continue;
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += QLatin1Char('[') + section.Name + QStringLiteral("]\n");
    for (const TIniKey& key : section.Keys) {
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
  if (!QFileInfo(FileName).isFile() || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray data = file.readAll();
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
    throw EInOutError(QStringLiteral("Cannot write file \"%1\".").arg(FileName));
  }
  file.Commit();
}
