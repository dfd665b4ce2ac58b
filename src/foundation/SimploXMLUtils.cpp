#include "foundation/SimploXMLUtils.h"

namespace {
const QString CDataOpen = QStringLiteral("<![CDATA[");
const QString CDataClose = QStringLiteral("]]>");

// "<![CDATA[" at Pos, ASCII letters in any case.
bool IsCDataOpening(QStringView text, qsizetype pos) {
  if (text.size() - pos < CDataOpen.size()) return false;
  for (qsizetype i = 0; i < CDataOpen.size(); ++i) {
    const char16_t c = text[pos + i].unicode();
    const char16_t p = CDataOpen[i].unicode();
    if (p >= u'A' && p <= u'Z') {
      if (c != p && c != p + (u'a' - u'A')) return false;
    } else if (c != p) {
      return false;
    }
  }
  return true;
}

bool IsBlank(QStringView text) {
  for (QChar c : text)
    if (c.unicode() > 0x20) return false;
  return true;
}

// A blank item is dropped, and so is a tag that is the declaration. A text is never a declaration:
// an element's text may well begin with "?xml" (an older layer template stored as a plain text).
bool IsKeptText(QStringView text) { return !IsBlank(text); }
bool IsKeptTag(QStringView text) { return !IsBlank(text) && !text.startsWith(QLatin1String("?xml")); }

// Walks XMLText once, handing every item that is kept to Keep(IsTag, Text) in order; "&lt;" and
// "&gt;" are still in the text.
template <typename TKeep>
void WalkItems(QStringView XMLText, TKeep&& Keep) {
  const qsizetype n = XMLText.size();
  qsizetype pos = 0;
  // The text being collected runs from textStart to the next "<"; once a CDATA section has joined
  // it, what came before is gathered in pieces.
  qsizetype textStart = 0;
  QString pieces;
  bool pieced = false;
  bool inTag = false;
  // Once no "]]>" follows some place, none follows any later place either: later unterminated
  // CDATA openings are then recognised without searching again.
  bool noMoreCDataEnds = false;
  while (pos < n) {
    if (inTag) {
      const qsizetype close = XMLText.indexOf(QLatin1Char('>'), pos);
      if (close < 0) break;  // an unfinished tag is dropped
      const QStringView tag = XMLText.mid(pos, close - pos);
      if (IsKeptTag(tag)) Keep(true, tag);
      inTag = false;
      pos = textStart = close + 1;
      continue;
    }
    const qsizetype open = XMLText.indexOf(QLatin1Char('<'), pos);
    if (open < 0) break;  // a trailing text is dropped
    if (IsCDataOpening(XMLText, open)) {
      pieces.append(XMLText.mid(textStart, open - textStart));
      pieced = true;
      const qsizetype contentStart = open + CDataOpen.size();
      const qsizetype end = noMoreCDataEnds ? -1 : XMLText.indexOf(CDataClose, contentStart);
      if (end < 0) {
        noMoreCDataEnds = true;
        pos = textStart = open + 2;
      } else {
        pieces.append(XMLText.mid(contentStart, end - contentStart));
        pos = textStart = end + CDataClose.size();
      }
      continue;
    }
    if (pieced) {
      pieces.append(XMLText.mid(textStart, open - textStart));
      if (IsKeptText(pieces)) Keep(false, QStringView(pieces));
      pieces.clear();
      pieced = false;
    } else {
      const QStringView text = XMLText.mid(textStart, open - textStart);
      if (IsKeptText(text)) Keep(false, text);
    }
    inTag = true;
    pos = open + 1;
  }
}
}  // namespace

TTagList ScanTags(QStringView XMLText) {
  // Counting the items first makes the list exactly as long as needed: a long document's list
  // is never moved to a bigger one.
  size_t count = 0;
  WalkItems(XMLText, [&](bool, QStringView) { ++count; });
  TTagList list;
  list.reserve(count);
  WalkItems(XMLText, [&](bool isTag, QStringView text) {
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
