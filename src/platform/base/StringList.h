// A list of text lines, also read as name=value pairs (the document's table of values that text
// layers take their text from). OnChanging and OnChange run around every change.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TStringList {
public:
  std::function<void(TStringList*)> OnChanging;
  std::function<void(TStringList*)> OnChange;

  int Count() const { return static_cast<int>(mLines.size()); }
  const QStringList& Lines() const { return mLines; }
  QString Line(int Index) const { return Index >= 0 && Index < Count() ? mLines[Index] : QString(); }

  void Add(const QString& Line) {
    Change([&] { mLines.append(Line); });
  }
  void SetLine(int Index, const QString& Line) {
    if (Index < 0 || Index >= Count()) return;
    Change([&] { mLines[Index] = Line; });
  }
  void Delete(int Index) {
    if (Index < 0 || Index >= Count()) return;
    Change([&] { mLines.removeAt(Index); });
  }
  void Clear() {
    Change([&] { mLines.clear(); });
  }

  // The lines, each ended by CR LF.
  QString Text() const {
    QString text;
    for (const QString& line : mLines) text += line + QStringLiteral("\r\n");
    return text;
  }
  // Splits at CR LF, LF or CR; a final line break opens no empty line.
  void SetText(const QString& Value) {
    Change([&] {
      mLines.clear();
      qsizetype start = 0;
      const qsizetype n = Value.size();
      for (qsizetype i = 0; i < n; ++i) {
        const QChar c = Value[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        mLines.append(Value.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && Value[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
      }
      if (start < n) mLines.append(Value.mid(start));
    });
  }

  // The text after the first "=" of the first line whose name (the text before it) equals Name
  // without regard to case; empty when no line has that name.
  QString Values(const QString& Name) const {
    for (const QString& line : mLines) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      if (eq < 0) continue;
      if (QStringView(line).left(eq).compare(Name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
  }

private:
  template <class F>
  void Change(F&& Body) {
    if (OnChanging) OnChanging(this);
    Body();
    if (OnChange) OnChange(this);
  }

  QStringList mLines;
};
