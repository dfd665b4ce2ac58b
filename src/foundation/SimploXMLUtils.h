// SimploXMLUtils: the tag scanner of the element-only XML reader and its records.
//
// The scanner cuts an XML text into an ordered list of tags (the text between "<" and ">") and
// text runs. It knows only what the program's own documents hold: CDATA sections, "&lt;" and
// "&gt;"; everything else is plain text or a tag. It walks the input without ever going back, so
// any input, however broken, costs time linear in its length.
#pragma once

#include <QString>
#include <QStringView>
#include <vector>

struct TTagRecord {
  bool IsTag = false;  // true for a tag, false for a text run
  QString Text;        // the tag's content between "<" and ">", or the text run
};

using TTagList = std::vector<TTagRecord>;

// Scans XMLText into its items, in order:
//   - in text, "<![CDATA[" (letters in any case) adds everything up to the next "]]>" to the text;
//     without a "]]>" nothing is added and the scan goes on after the "<!";
//   - any other "<" ends the text run and starts a tag, which the next ">" ends; a "<" inside a
//     tag belongs to the tag;
//   - a text or tag that the input leaves unfinished is dropped;
//   - an item that is empty or holds only characters up to U+0020 is dropped, and so is a tag
//     that starts with "?xml" (the declaration); a text that starts with "?xml" is kept. In the
//     items kept "&lt;" becomes "<" and then "&gt;" becomes ">".
// Texts are kept as they stand, blanks included.
TTagList ScanTags(QStringView XMLText);

namespace simploxml_detail {

inline constexpr char16_t CDataOpen[] = u"<![CDATA[";
inline constexpr qsizetype CDataOpenSize = sizeof(CDataOpen) / sizeof(char16_t) - 1;

// "<![CDATA[" at Pos, ASCII letters in any case.
inline bool IsCDataOpening(QStringView Text, qsizetype Pos) {
  if (Text.size() - Pos < CDataOpenSize) return false;
  for (qsizetype i = 0; i < CDataOpenSize; ++i) {
    const char16_t c = Text[Pos + i].unicode();
    const char16_t p = CDataOpen[i];
    if (p >= u'A' && p <= u'Z') {
      if (c != p && c != p + (u'a' - u'A')) return false;
    } else if (c != p) {
      return false;
    }
  }
  return true;
}

inline bool IsBlank(QStringView Text) {
  for (QChar c : Text)
    if (c.unicode() > 0x20) return false;
  return true;
}

// A blank item is dropped, and so is a tag that is the declaration. A text is never a declaration:
// an element's text may well begin with "?xml" (an older layer template stored as a plain text).
inline bool IsKeptText(QStringView Text) { return !IsBlank(Text); }
inline bool IsKeptTag(QStringView Text) { return !IsBlank(Text) && !Text.startsWith(QLatin1String("?xml")); }

}  // namespace simploxml_detail

// Walks XMLText once, handing every item ScanTags keeps to Keep(IsTag, Text) in order, with
// "&lt;" and "&gt;" still in the text. Text is valid only during the call.
template <typename TKeep>
void ForEachXMLItem(QStringView XMLText, TKeep&& Keep) {
  using namespace simploxml_detail;
  const QStringView CDataClose(u"]]>");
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
      const qsizetype contentStart = open + CDataOpenSize;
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

// The escaping of names and texts: "<" is written as "&lt;", then ">" as "&gt;"; "&" stays as it
// is. Unescaping replaces "&lt;" and then "&gt;".
QString EscapeXMLText(const QString& Text);
QString UnescapeXMLText(QString Text);

// The escaped form of Text, handed to Put piece by piece: the runs without "<" or ">", and
// u"&lt;" or u"&gt;" in their places.
template <typename TPut>
void ForEachEscapedPiece(QStringView Text, TPut&& Put) {
  const char16_t* const end = Text.utf16() + Text.size();
  const char16_t* start = Text.utf16();
  const auto Escape = [&](const char16_t* At) {
    Put(QStringView(start, At - start));
    Put(QStringView(*At == u'<' ? u"&lt;" : u"&gt;"));
    start = At + 1;
  };
  if (Text.size() < 64) {
    // A short text (most values) is walked once.
    for (const char16_t* p = start; p != end; ++p)
      if (*p == u'<' || *p == u'>') Escape(p);
  } else {
    // A long one (a picture's hex among them, which holds neither) is searched for each bracket by
    // the library's vector search.
    const auto Next = [end](const char16_t* From, char16_t C) {
      const qsizetype At = QStringView(From, end - From).indexOf(QChar(C));
      return At < 0 ? end : From + At;
    };
    const char16_t* lt = Next(start, u'<');
    const char16_t* gt = Next(start, u'>');
    while (lt != end || gt != end) {
      if (lt < gt) {
        Escape(lt);
        lt = Next(start, u'<');
      } else {
        Escape(gt);
        gt = Next(start, u'>');
      }
    }
  }
  Put(QStringView(start, end - start));
}

// True when Bytes are valid UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(const char* Bytes, qsizetype Count);

// The text of an element as the reader stores it: when every character of Text is at most U+00FF
// and those characters, taken as bytes, are valid UTF-8 holding at least one multi-byte sequence,
// the UTF-8 decoding of those bytes ("Ã©" becomes "é"); otherwise Text unchanged. So texts a
// document wrote as UTF-8 bytes come back whole, while texts that already hold other characters
// («Её», «ЁÃ©») are never touched.
QString DecodeElementText(const QString& Text);
