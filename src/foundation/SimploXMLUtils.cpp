#include "foundation/SimploXMLUtils.h"

TTagList ScanTags(QStringView XMLText) {
  // Counting the items first makes the list exactly as long as needed: a long document's list
  // is never moved to a bigger one.
  size_t count = 0;
  ForEachXMLItem(XMLText, [&](bool, QStringView) { ++count; });
  TTagList list;
  list.reserve(count);
  ForEachXMLItem(XMLText, [&](bool isTag, QStringView text) {
    list.push_back(TTagRecord{isTag, UnescapeXMLText(text.toString())});
  });
  return list;
}

QString EscapeXMLText(const QString& Text) {
  if (!Text.contains(QLatin1Char('<')) && !Text.contains(QLatin1Char('>'))) return Text;
  QString out;
  out.reserve(Text.size() + 8);
  ForEachEscapedPiece(Text, [&](QStringView piece) { out.append(piece); });
  return out;
}

QString UnescapeXMLText(QString Text) {
  // One pass replacing both: putting "<" in the place of "&lt;" can never form a new "&gt;", so
  // this equals replacing every "&lt;" first and every "&gt;" after.
  qsizetype at = Text.indexOf(QLatin1Char('&'));
  if (at < 0) return Text;
  char16_t* const data = reinterpret_cast<char16_t*>(Text.data());
  const qsizetype n = Text.size();
  qsizetype out = at;
  while (at < n) {
    const char16_t c = data[at];
    if (c == u'&' && n - at >= 4 && (data[at + 1] == u'l' || data[at + 1] == u'g') && data[at + 2] == u't' &&
        data[at + 3] == u';') {
      data[out++] = data[at + 1] == u'l' ? u'<' : u'>';
      at += 4;
    } else {
      data[out++] = c;
      ++at;
    }
  }
  Text.truncate(out);
  return Text;
}

bool IsValidUtf8(const char* Bytes, qsizetype Count) {
  const auto* s = reinterpret_cast<const unsigned char*>(Bytes);
  qsizetype i = 0;
  while (i < Count) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    int extra;
    uint32_t cp;
    uint32_t min;
    if ((b & 0xE0) == 0xC0) {
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    if (Count - i <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

QString DecodeElementText(const QString& Text) {
  bool multiByte = false;
  for (QChar c : Text) {
    if (c.unicode() > 0xFF) return Text;
    if (c.unicode() >= 0x80) multiByte = true;
  }
  if (!multiByte) return Text;
  const QByteArray bytes = Text.toLatin1();
  if (!IsValidUtf8(bytes.constData(), bytes.size())) return Text;
  return QString::fromUtf8(bytes);
}
