/*
 * Splits XML text into a flat list of tag and text records, and converts element text: brackets to
 * entities and back, and UTF-8 bytes held one per character into real characters. ScanTags
 * alternates between text and tag state and collects into one accumulator, which Emit turns into a
 * record or drops. "<a>x</a>" gives the tag "a", the text "x" and the tag "/a". Nesting and
 * matching of tags are not checked here.
 */
#include "Units/foundation/SimploXMLUtils.h"

namespace {
const QString CDataOpen = QStringLiteral("<![CDATA[");
const QString CDataClose = QStringLiteral("]]>");

// "<![CDATA[" at Pos, ASCII letters in any case.
bool IsCDataOpening(QStringView text, qsizetype pos) {
  // Keeps the indexing below inside the text when fewer than nine characters are left.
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

bool IsBlank(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 0x20) return false;
  return true;
}

// Leaves text empty on both ways out, so the next record starts from nothing. Blank pieces, the
// empty one included, and the XML declaration make no record.
void Emit(TTagList& list, bool isTag, QString& text) {
  if (IsBlank(text) || text.startsWith(QLatin1String("?xml"))) {
    text.clear();
    return;
  }
  list.push_back(TTagRecord{isTag, UnescapeXMLText(std::move(text))});
  // The string was moved from, so its content is unspecified until it is assigned again.
  text = QString();
}
}  // namespace

TTagList ScanTags(QStringView XMLText) {
  TTagList list;
  QString accumulator;
  const qsizetype n = XMLText.size();
  qsizetype pos = 0;
  bool inTag = false;
  // Once no "]]>" follows some place, none follows any later place either: later unterminated
  // CDATA openings are then recognised without searching again.
  bool noMoreCDataEnds = false;
  while (pos < n) {
    if (inTag) {
      const qsizetype close = XMLText.indexOf(QLatin1Char('>'), pos);
      if (close < 0) break;  // an unfinished tag is dropped
      accumulator += XMLText.mid(pos, close - pos);
      Emit(list, true, accumulator);
      inTag = false;
      pos = close + 1;
      continue;
    }
    const qsizetype open = XMLText.indexOf(QLatin1Char('<'), pos);
    if (open < 0) break;  // a trailing text is dropped
    accumulator += XMLText.mid(pos, open - pos);
    if (IsCDataOpening(XMLText, open)) {
      const qsizetype contentStart = open + CDataOpen.size();
      const qsizetype end = noMoreCDataEnds ? -1 : XMLText.indexOf(CDataClose, contentStart);
      if (end < 0) {
        noMoreCDataEnds = true;
        // Only "<!" is skipped, and the rest is read as plain text: "a<![CDATA[b<c>" gives the
        // text "a[CDATA[b" and then the tag "c".
        pos = open + 2;
      } else {
        accumulator += XMLText.mid(contentStart, end - contentStart);
        pos = end + CDataClose.size();
      }
      // The state stays in text, so CDATA content joins the text before and after it in one
      // record.
      continue;
    }
    Emit(list, false, accumulator);
    inTag = true;
    pos = open + 1;
  }
  return list;
}

void AppendEscapedXMLText(QString& Out, QStringView Text) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < Text.size(); ++i) {
    const char16_t c = Text[i].unicode();
    if (c != u'<' && c != u'>') continue;
    // Copies the run since the last bracket in one piece; the append after the loop adds the run
    // behind the final bracket.
    Out.append(Text.mid(start, i - start));
    Out.append(c == u'<' ? QLatin1String("&lt;") : QLatin1String("&gt;"));
    start = i + 1;
  }
  Out.append(Text.mid(start));
}

QString EscapeXMLText(const QString& Text) {
  if (!Text.contains(QLatin1Char('<')) && !Text.contains(QLatin1Char('>'))) return Text;
  QString out;
  AppendEscapedXMLText(out, Text);
  return out;
}

QString UnescapeXMLText(QString Text) {
  if (Text.contains(QLatin1Char('&'))) {
    // Neither replacement produces an "&", so the second cannot act on a result of the first.
    // Other entities stay as written.
    Text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    Text.replace(QLatin1String("&gt;"), QLatin1String(">"));
  }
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
      // For the bytes D0 9F the lead gives 0x10 and the next byte 0x1F, so cp becomes 0x41F. min
      // is the smallest code point that needs this length.
      extra = 1, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      extra = 2, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      extra = 3, cp = b & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // A sequence cut off by the end of the data is invalid; this check also keeps s[i + k] within
    // Count.
    if (Count - i <= extra) return false;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char c = s[i + k];
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Refuses overlong forms (C0 80 would give 0, below 0x80), values past the Unicode range and
    // surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

QString DecodeElementText(const QString& Text) {
  bool multiByte = false;
  for (QChar c : Text) {
    // A character above 0xFF cannot stand for a single byte, so the text is already decoded.
    if (c.unicode() > 0xFF) return Text;
    if (c.unicode() >= 0x80) multiByte = true;
  }
  if (!multiByte) return Text;
  const QByteArray bytes = Text.toLatin1();
  // Genuine Latin-1 text normally fails here and is kept: a lone "é" is E9, a three-byte lead with
  // nothing after it.
  if (!IsValidUtf8(bytes.constData(), bytes.size())) return Text;
  return QString::fromUtf8(bytes);
}
