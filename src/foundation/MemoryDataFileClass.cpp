/*
 * Stores typed values as child elements of an XML tree and turns their text back into values, with
 * one textual form per type. Writers append below a parent that must be given, while readers go
 * through FindValue and fall back to the root. As writers append and readers take the first match,
 * a tag written twice under one parent still reads as its first value. Numbers, flags and dates
 * that fail to decode yield the caller's default, whereas malformed hexadecimal data raises an
 * exception. A root has to exist, created or loaded, before fields can be written.
 */
#include "foundation/MemoryDataFileClass.h"

#include "foundation/SimploXMLUtils.h"
#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Streams.h"

namespace {
// "." and "," both read as the process decimal separator.
QString WithProcessSeparator(QString text) {
  // With "," as the separator "1.5" becomes "1,5". Digit grouping is not recognised: "1,234.5"
  // comes out with two separators.
  const QChar separator = DecimalSeparator();
  for (QChar& c : text)
    if (c == QLatin1Char('.') || c == QLatin1Char(',')) c = separator;
  return text;
}

// The value 0 to 15 of one hexadecimal digit, or -1 for another character, which ReadHexStream
// tests for: 'b' gives 0x62 - 0x61 + 10 = 11.
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  return -1;
}

// Shared by WriteHexStream and ReadHexStream; with another name, streams in documents already
// stored would no longer be found.
const QString StreamDataTag = QStringLiteral("StreamData");
}  // namespace

// ---- TXMLValueFamily ----

TXMLValueFamily::TXMLValueFamily(bool RawStrings) : XML(std::make_unique<TSimploXML>()), FRawStrings(RawStrings) {}

TXMLValueFamily::~TXMLValueFamily() = default;

TElementDocXML* TXMLValueFamily::GetRoot() const { return XML->Root(); }

// Without Root the former tree is replaced, so element pointers taken from it must not be used
// afterwards.
TElementDocXML* TXMLValueFamily::AddElementXML(const QString& ElementName, TElementDocXML* Root) {
  if (Root) return Root->AddElement(ElementName);
  XML->CreateRoot(ElementName);
  return XML->Root();
}

TElementDocXML* TXMLValueFamily::GetElementXML(const QString& ElementName, TElementDocXML* Root) const {
  TElementDocXML* parent = Root ? Root : GetRoot();
  if (!parent || ElementName.isEmpty()) return nullptr;
  for (TElementDocXML* e : parent->Elements())
    if (e->Name() == ElementName) return e;
  return nullptr;
}

// Walks the children backwards, so among several records of one name it finds the one appended
// last.
TElementDocXML* TXMLValueFamily::GetLastElementXML(const QString& ElementName, TElementDocXML* Root) const {
  TElementDocXML* parent = Root ? Root : GetRoot();
  if (!parent || ElementName.isEmpty()) return nullptr;
  const TBlockDocXML& children = parent->Elements();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    if ((*it)->Name() == ElementName) return *it;
  return nullptr;
}

// A linear scan of the direct children only; deeper levels are not searched. Every typed reader
// depends on it, so a change in matching here affects them all.
TElementDocXML* TXMLValueFamily::FindValue(TElementDocXML* Parent, const QString& TagName) const {
  TElementDocXML* parent = Parent ? Parent : GetRoot();
  if (!parent) return nullptr;
  for (TElementDocXML* e : parent->Elements())
    if (e->Name().compare(TagName, Qt::CaseInsensitive) == 0) return e;
  return nullptr;
}

bool TXMLValueFamily::TagExists(TElementDocXML* ElementDocXML, const QString& TagName) const {
  return FindValue(ElementDocXML, TagName) != nullptr;
}

// Writers do not fall back to the root as readers do: a null parent raises before an element is
// added, and the message names the tag that was being written.
TElementDocXML* TXMLValueFamily::WriteParent(TElementDocXML* ElementDocXML, const QString& TagName) {
  if (!ElementDocXML) throw Exception(QStringLiteral("No parent element for the value \"%1\"").arg(TagName));
  return ElementDocXML;
}

// Escaping here and unescaping in ReadString must depend on the same flag, or texts would not
// survive a round trip. With FRawStrings false, "a<b" is stored as "a&lt;b".
void TXMLValueFamily::WriteString(TElementDocXML* ElementDocXML, const QString& TagName, const QString& TagValue) {
  WriteParent(ElementDocXML, TagName)->AddElement(TagName)->SetText(FRawStrings ? TagValue : EscapeXMLText(TagValue));
}

void TXMLValueFamily::WriteInteger(TElementDocXML* ElementDocXML, const QString& TagName, int64_t TagValue) {
  WriteParent(ElementDocXML, TagName)->AddElement(TagName)->SetText(QString::number(TagValue));
}

// The text depends on the decimal separator in force when writing; ReadDouble evens this out by
// accepting both forms.
void TXMLValueFamily::WriteDouble(TElementDocXML* ElementDocXML, const QString& TagName, double TagValue) {
  WriteParent(ElementDocXML, TagName)->AddElement(TagName)->SetText(FloatToStr(TagValue));
}

void TXMLValueFamily::WriteBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool TagValue) {
  WriteParent(ElementDocXML, TagName)
      ->AddElement(TagName)
      ->SetText(TagValue ? QStringLiteral("-1") : QStringLiteral("0"));
}

// The parts are joined by hand with QString::number, which ignores the locale, so regional date
// settings do not alter the stored text.
void TXMLValueFamily::WriteDateTime(TElementDocXML* ElementDocXML, const QString& TagName, TDateTime TagValue) {
  TElementDocXML* parent = WriteParent(ElementDocXML, TagName);
  QDate date;
  QTime time;
  QString text;  // a value outside the calendar is written empty and reads back as the default
  if (DecodeDateTime(TagValue, date, time)) {
    text = QString::number(date.day()) + QLatin1Char('.') + QString::number(date.month()) + QLatin1Char('.') +
           QString::number(date.year()) + QLatin1Char(' ') + QString::number(time.hour()) + QLatin1Char(':') +
           QString::number(time.minute()) + QLatin1Char(':') + QString::number(time.second());
  }
  parent->AddElement(TagName)->SetText(text);
}

QString TXMLValueFamily::ReadString(TElementDocXML* ElementDocXML, const QString& TagName,
                                    const QString& DefaultValue) const {
  const TElementDocXML* e = FindValue(ElementDocXML, TagName);
  const QString& text = e ? e->Text() : DefaultValue;
  return FRawStrings ? text : UnescapeXMLText(text);
}

int64_t TXMLValueFamily::ReadInteger(TElementDocXML* ElementDocXML, const QString& TagName,
                                     int64_t DefaultValue) const {
  const TElementDocXML* e = FindValue(ElementDocXML, TagName);
  return e ? StrToInt64Def(e->Text(), DefaultValue) : DefaultValue;
}

uint32_t TXMLValueFamily::ReadWord(TElementDocXML* ElementDocXML, const QString& TagName, uint32_t DefaultValue) const {
  // The cast wraps modulo 2^32: a stored "-1" reads as 4294967295 and "4294967297" as 1.
  return static_cast<uint32_t>(ReadInteger(ElementDocXML, TagName, DefaultValue));
}

double TXMLValueFamily::ReadDouble(TElementDocXML* ElementDocXML, const QString& TagName, double DefaultValue) const {
  // A missing element sends the default through the same text conversion as a stored value. Only a
  // text that does not parse returns DefaultValue itself, with its full precision.
  const QString text = WithProcessSeparator(ReadString(ElementDocXML, TagName, FloatToStr(DefaultValue)));
  double value;
  return TryStrToFloat(text, value) ? value : DefaultValue;
}

bool TXMLValueFamily::ReadBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool DefaultValue) const {
  const TElementDocXML* e = FindValue(ElementDocXML, TagName);
  if (!e) return DefaultValue;
  double number;
  // The numeric test comes first and covers the "-1" and "0" of WriteBoolean; the words are
  // compared only when the text is no number. "0.5" counts as true.
  if (TryStrToFloat(WithProcessSeparator(e->Text()), number)) return number != 0;
  if (e->Text().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (e->Text().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return DefaultValue;
}

TDateTime TXMLValueFamily::ReadDateTime(TElementDocXML* ElementDocXML, const QString& TagName,
                                        TDateTime DefaultValue) const {
  const QString text = ReadString(ElementDocXML, TagName, QString());
  if (text.size() <= 2) return DefaultValue;
  QDate defaultDate;
  QTime defaultTime;
  int parts[3] = {0, 0, 0};  // day, month, year
  // If the default itself is outside the calendar the parts stay 0, so a text lacking the year is
  // then tried with year 0.
  if (DecodeDateTime(DefaultValue, defaultDate, defaultTime))
    parts[0] = defaultDate.day(), parts[1] = defaultDate.month(), parts[2] = defaultDate.year();
  // For "5.3.2024 9:7:0" the blank is at index 8, which leaves "5.3.2024" and the pieces 5, 3 and
  // 2024. A piece that is not a number keeps the default's part.
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  const QStringList pieces = (blank < 0 ? text : text.left(blank)).split(QLatin1Char('.'));
  for (qsizetype i = 0; i < pieces.size() && i < 3; ++i) {
    int32_t number;
    if (TryStrToInt(pieces[i], number)) parts[i] = number;
  }
  TDateTime result;
  return TryEncodeDate(parts[2], parts[1], parts[0], result) ? result : DefaultValue;
}

void TXMLValueFamily::WriteHexStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream) {
  if (!Stream) return;
  // Rewinding before the read stores the whole content whatever the caller's position, so Stream
  // must be seekable.
  Stream->seek(0);
  const QByteArray bytes = Stream->readAll();
  Stream->seek(0);
  TElementDocXML* e = AddElementXML(TagName, ElementDocXML);
  // The element carries the count as its own text and the data in a child: the bytes 01 AF give
  // "2" and a StreamData child "01AF".
  e->SetText(QString::number(Stream->size()));
  WriteString(e, StreamDataTag, QString::fromLatin1(bytes.toHex().toUpper()));
}

int64_t TXMLValueFamily::ReadHexStream(TElementDocXML* ElementDocXML, const QString& TagName,
                                       QIODevice* DstStream) const {
  if (!DstStream) return 0;
  TElementDocXML* e = GetElementXML(TagName, ElementDocXML);
  if (!e) return 0;
  const QString hex = ReadString(e, StreamDataTag, QString());
  // Everything is decoded into a buffer before DstStream is touched, so an invalid pair raises
  // with the old contents still in place. A missing StreamData child reads as empty text and
  // leaves DstStream empty.
  QByteArray bytes(hex.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const int hi = HexDigit(hex[2 * i]);
    const int lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0)
      throw EConvertError(QStringLiteral("'%1' is not a valid hexadecimal byte").arg(hex.mid(2 * i, 2)));
    // The first digit of a pair is the high half: "AF" gives 10 << 4 | 15 = 175.
    bytes[i] = static_cast<char>((hi << 4) | lo);
  }
  // Truncating first keeps the tail of longer old contents from surviving behind shorter new data.
  SetStreamSize(DstStream, 0);
  DstStream->seek(0);
  WriteStreamBuffer(DstStream, bytes.constData(), bytes.size());
  DstStream->seek(0);
  return DstStream->size();
}

// ---- TDataXML ----

TDataXML::TDataXML() : TXMLValueFamily(false), MemStream(std::make_unique<QBuffer>()) {
  // Opened at construction, so the buffer handed out by Stream can be read and written at once.
  MemStream->open(QIODevice::ReadWrite);
}

TDataXML::~TDataXML() = default;

void TDataXML::Clear() { SetStreamSize(MemStream.get(), 0); }
