/*
 * Wraps pugixml so that layer objects can be read and written as elements with typed attributes.
 * Every load ends in Parse, which replaces the whole tree, and every save starts from Utf8Text,
 * which prints the root element behind a declaration. TPlxXmlNote objects are handles into the
 * tree TPlxXml owns, so they are of use only while that document lives and has not been loaded
 * again. The typed getters all come down to Attribute and the setters to AddAttribute, with points
 * and rectangles split into one attribute per component.
 */
#include "plx/PlxXml.h"

#include <QFile>
#include <QIODevice>
#include <cmath>
#include <limits>

#include "foundation/Utils.h"
#include "platform/base/Conversions.h"
#include "plx/PlxUtils.h"

namespace {

QByteArray Utf8(const QString& Text) { return Text.toUtf8(); }

QString FromUtf8(const char* Text) { return QString::fromUtf8(Text); }

// Widening is exact, so the digits show the stored float and not the decimal first typed: 0.1f is
// written as 0.100000001490116.
QString FloatText(float Value) { return FloatToStr(static_cast<double>(Value), PlxDocumentFormat()); }

bool DiffersFloat(float Value, float Def) {
  // Compared as doubles; a NaN differs from everything, so it is always written.
  return !(static_cast<double>(Value) == static_cast<double>(Def));
}

QString Component(const QString& Name, const char* Suffix) { return Name + QLatin1String(Suffix); }

// A prefix match, so "UTF-16LE" counts as well as "utf-16". Utf8Text and SaveToData both ask here,
// which keeps the declared encoding and the bytes in step.
bool IsUtf16(const QString& Encoding) {
  return Encoding.startsWith(QLatin1String("utf-16"), Qt::CaseInsensitive) ||
         Encoding.compare(QLatin1String("unicode"), Qt::CaseInsensitive) == 0;
}

// Collects what pugixml prints. The library may call write many times for one document, so each
// piece is appended; Bytes may already hold text, as it does in Utf8Text.
class TByteWriter : public pugi::xml_writer {
public:
  void write(const void* Data, size_t Size) override { Bytes.append(static_cast<const char*>(Data), static_cast<qsizetype>(Size)); }
  QByteArray Bytes;
};

}  // namespace

// --- TPlxXmlNote ----------------------------------------------------------------------------------

QString TPlxXmlNote::Name() const { return FromUtf8(mNode.name()); }

// The temporary UTF-8 array lives until the end of the statement, and pugixml copies the name, so
// no pointer into it is left behind.
void TPlxXmlNote::SetName(const QString& Value) { mNode.set_name(Utf8(Value).constData()); }

// Gives the first text or CDATA child only: for <a>x<b/>y</a> the result is "x". Without such a
// child it is empty.
QString TPlxXmlNote::Text() const { return FromUtf8(mNode.text().get()); }

// Overwrites the first text child, or adds one when the element has none; child elements stay.
void TPlxXmlNote::SetText(const QString& Value) { mNode.text().set(Utf8(Value).constData()); }

// Text nodes are listed along with elements, so a caller that wants elements has to test
// IsElement. The entries are handles: changing one changes the document.
std::vector<TPlxXmlNote> TPlxXmlNote::ChildNodes() const {
  std::vector<TPlxXmlNote> result;
  for (pugi::xml_node child = mNode.first_child(); child; child = child.next_sibling()) result.emplace_back(child);
  return result;
}

// Walks the children on each call and counts the same nodes as ChildNodes, text included.
int32_t TPlxXmlNote::ChildCount() const {
  int32_t count = 0;
  for (pugi::xml_node child = mNode.first_child(); child; child = child.next_sibling()) ++count;
  return count;
}

// On a nil note pugixml appends nothing and the returned note is nil too.
TPlxXmlNote TPlxXmlNote::CreateNote(const QString& Name) {
  pugi::xml_node child = mNode.append_child(pugi::node_element);
  child.set_name(Utf8(Name).constData());
  return TPlxXmlNote(child);
}

// The comparison is case-sensitive and looks at direct children only. On a nil note the loop does
// not run and the result is nil.
TPlxXmlNote TPlxXmlNote::FindNote(const QString& Name) const {
  const QByteArray name = Utf8(Name);
  for (pugi::xml_node child = mNode.first_child(); child; child = child.next_sibling())
    if (child.type() == pugi::node_element && std::strcmp(child.name(), name.constData()) == 0) return TPlxXmlNote(child);
  return TPlxXmlNote();
}

// Tells a missing attribute from an empty one: Name="" returns true with empty text, while a
// missing one returns false and leaves Text as it was. The string getter therefore gives its
// default only for a missing attribute.
bool TPlxXmlNote::Attribute(const QString& Name, QString& Text) const {
  const pugi::xml_attribute attribute = mNode.attribute(Utf8(Name).constData());
  if (!attribute) return false;
  Text = FromUtf8(attribute.value());
  return true;
}

// Appends without looking for an attribute of the same name, while Attribute reads the first one
// found. Callers therefore set each name once per element.
void TPlxXmlNote::AddAttribute(const QString& Name, const QString& Text) {
  mNode.append_attribute(Utf8(Name).constData()).set_value(Utf8(Text).constData());
}

QString TPlxXmlNote::GetProperty(const QString& Name, const QString& Def) const {
  QString text;
  return Attribute(Name, text) ? text : Def;
}

bool TPlxXmlNote::GetProperty(const QString& Name, bool Def) const {
  QString text;
  if (!Attribute(Name, text)) return Def;
  // NaN stands for "not a number", which no numeric comparison could confuse with a real value. So
  // "-1" is true and "0" false at once, "True" goes on to the word test, and other words end at
  // Def.
  const double number = StrToFloatDefAnySep(text, std::numeric_limits<double>::quiet_NaN());
  if (!std::isnan(number)) return number != 0;
  const QString word = text.trimmed();
  if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return Def;
}

int32_t TPlxXmlNote::GetProperty(const QString& Name, int32_t Def) const {
  QString text;
  int32_t value = 0;
  return Attribute(Name, text) && TryStrToInt(text, value) ? value : Def;
}

int64_t TPlxXmlNote::GetProperty(const QString& Name, int64_t Def) const {
  QString text;
  int64_t value = 0;
  return Attribute(Name, text) && TryStrToInt64(text, value) ? value : Def;
}

TColor32 TPlxXmlNote::GetProperty(const QString& Name, TColor32 Def) const {
  QString text;
  int64_t value = 0;
  // Parsed as 64 bits because a colour with high alpha does not fit a signed 32-bit integer:
  // $FF102030 is 4279246896. The mask also turns a negative decimal into its bit pattern, so -1
  // becomes FFFFFFFF.
  if (!Attribute(Name, text) || !TryStrToInt64(text, value)) return Def;
  return static_cast<TColor32>(static_cast<uint64_t>(value) & 0xFFFFFFFFu);
}

float TPlxXmlNote::GetProperty(const QString& Name, float Def) const {
  QString text;
  if (!Attribute(Name, text)) return Def;
  return PlxStrToFloatDef(text, Def);
}

// Each component falls back on its own: with only Name.X="5" present and a default of (1, 2), the
// result is (5, 2).
TPoint TPlxXmlNote::GetProperty(const QString& Name, const TPoint& Def) const {
  return TPoint(GetProperty(Component(Name, ".X"), Def.X), GetProperty(Component(Name, ".Y"), Def.Y));
}

TFloatPoint TPlxXmlNote::GetProperty(const QString& Name, const TFloatPoint& Def) const {
  return TFloatPoint(GetProperty(Component(Name, ".X"), Def.X), GetProperty(Component(Name, ".Y"), Def.Y));
}

// The four attributes are edges, not a corner and a size: X2 is Right and Y2 is Bottom.
TRect TPlxXmlNote::GetProperty(const QString& Name, const TRect& Def) const {
  return TRect(GetProperty(Component(Name, ".X1"), Def.Left), GetProperty(Component(Name, ".Y1"), Def.Top),
               GetProperty(Component(Name, ".X2"), Def.Right), GetProperty(Component(Name, ".Y2"), Def.Bottom));
}

TFloatRect TPlxXmlNote::GetProperty(const QString& Name, const TFloatRect& Def) const {
  return TFloatRect(GetProperty(Component(Name, ".X1"), Def.Left), GetProperty(Component(Name, ".Y1"), Def.Top),
                    GetProperty(Component(Name, ".X2"), Def.Right), GetProperty(Component(Name, ".Y2"), Def.Bottom));
}

// Reader and writer have to pass the same default. If 0 is left out because the writer's default
// is 0, a reader passing 10 gets 10.
void TPlxXmlNote::SetProperty(const QString& Name, const QString& Value, const QString& Def) {
  if (Value != Def) AddAttribute(Name, Value);
}

void TPlxXmlNote::SetProperty(const QString& Name, bool Value, bool Def) {
  if (Value != Def) AddAttribute(Name, Value ? QStringLiteral("-1") : QStringLiteral("0"));
}

void TPlxXmlNote::SetProperty(const QString& Name, int32_t Value, int32_t Def) {
  if (Value != Def) AddAttribute(Name, QString::number(Value));
}

void TPlxXmlNote::SetProperty(const QString& Name, int64_t Value, int64_t Def) {
  if (Value != Def) AddAttribute(Name, QString::number(Value));
}

void TPlxXmlNote::SetProperty(const QString& Name, TColor32 Value, TColor32 Def) {
  // Padding to eight digits keeps a zero alpha visible: 0x00FF10A0 gives "$00FF10A0". The "$"
  // makes the reader take the digits as hexadecimal.
  if (Value != Def)
    AddAttribute(Name, QLatin1Char('$') + QStringLiteral("%1").arg(Value, 8, 16, QLatin1Char('0')).toUpper());
}

void TPlxXmlNote::SetProperty(const QString& Name, float Value, float Def) {
  if (DiffersFloat(Value, Def)) AddAttribute(Name, FloatText(Value));
}

void TPlxXmlNote::SetProperty(const QString& Name, const TPoint& Value, const TPoint& Def) {
  SetProperty(Component(Name, ".X"), Value.X, Def.X);
  SetProperty(Component(Name, ".Y"), Value.Y, Def.Y);
}

void TPlxXmlNote::SetProperty(const QString& Name, const TFloatPoint& Value, const TFloatPoint& Def) {
  SetProperty(Component(Name, ".X"), Value.X, Def.X);
  SetProperty(Component(Name, ".Y"), Value.Y, Def.Y);
}

void TPlxXmlNote::SetProperty(const QString& Name, const TRect& Value, const TRect& Def) {
  SetProperty(Component(Name, ".X1"), Value.Left, Def.Left);
  SetProperty(Component(Name, ".Y1"), Value.Top, Def.Top);
  SetProperty(Component(Name, ".X2"), Value.Right, Def.Right);
  SetProperty(Component(Name, ".Y2"), Value.Bottom, Def.Bottom);
}

void TPlxXmlNote::SetProperty(const QString& Name, const TFloatRect& Value, const TFloatRect& Def) {
  SetProperty(Component(Name, ".X1"), Value.Left, Def.Left);
  SetProperty(Component(Name, ".Y1"), Value.Top, Def.Top);
  SetProperty(Component(Name, ".X2"), Value.Right, Def.Right);
  SetProperty(Component(Name, ".Y2"), Value.Bottom, Def.Bottom);
}

// --- TPlxXml --------------------------------------------------------------------------------------

TPlxXml::TPlxXml() : mEncoding(QStringLiteral("utf-8")) {
  mRoot = mDocument.append_child(pugi::node_element);
  mRoot.set_name("Root");
}

void TPlxXml::Parse(const void* Data, size_t Size, pugi::xml_encoding Encoding) {
  // No DOCTYPE is processed and nothing a document names is ever fetched; whitespace-only text that
  // is an element's only child stays, and so do carriage returns (no end-of-line normalisation).
  constexpr unsigned int flags =
      pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata_single | pugi::parse_declaration;
  // Parsing goes into a local document, and everything that can raise EPlxXmlError comes before
  // the members are touched, so a failed load leaves the previous tree and encoding in place.
  pugi::xml_document document;
  const pugi::xml_parse_result result = document.load_buffer(Data, Size, flags, Encoding);
  if (!result)
    throw EPlxXmlError(QStringLiteral("Invalid XML at offset %1: %2").arg(result.offset).arg(FromUtf8(result.description())));
  const pugi::xml_node root = document.document_element();
  if (!root) throw EPlxXmlError(QStringLiteral("Invalid XML: no root element"));
  // Stays empty when there is no declaration or it names no encoding; Utf8Text then writes
  // "utf-8".
  QString encoding;
  for (pugi::xml_node node = document.first_child(); node; node = node.next_sibling())
    if (node.type() == pugi::node_declaration) {
      encoding = FromUtf8(node.attribute("encoding").value());
      break;
    }
  // This copies the tree and destroys the old one, so notes taken before the load must not be used
  // afterwards. The root is looked up again because the local one belongs to a document that ends
  // with this method.
  mDocument.reset(document);
  mRoot = mDocument.document_element();
  mEncoding = encoding;
}

void TPlxXml::LoadFromData(const QByteArray& Data) {
  Parse(Data.constData(), static_cast<size_t>(Data.size()), pugi::encoding_auto);
}

void TPlxXml::LoadFromString(const QString& Text) {
  const QByteArray bytes = Utf8(Text);
  // The bytes were just made as UTF-8, whatever the declaration inside Text says, so the encoding
  // is given and not detected. The declared name still becomes mEncoding and decides how a later
  // save is encoded.
  Parse(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::encoding_utf8);
}

void TPlxXml::LoadFromStream(QIODevice& Stream) { LoadFromData(Stream.readAll()); }

void TPlxXml::LoadFromFile(const QString& FileName) {
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, file.errorString()));
  LoadFromData(file.readAll());
}

QByteArray TPlxXml::Utf8Text() const {
  // Only UTF-8 and UTF-16 are written; any other declared encoding is written, and declared, as UTF-8.
  const QString encoding = IsUtf16(mEncoding) ? mEncoding : QStringLiteral("utf-8");
  TByteWriter writer;
  // Written by hand because printing mRoot gives the element alone. For UTF-16 it already names
  // that encoding although these bytes are UTF-8; SaveToData converts them afterwards.
  writer.Bytes = "<?xml version=\"1.0\" encoding=\"" + Utf8(encoding) + "\"?>\n";
  mRoot.print(writer, "  ", pugi::format_indent, pugi::encoding_utf8);
  return writer.Bytes;
}

QByteArray TPlxXml::SaveToData() const {
  const QByteArray text = Utf8Text();
  if (!IsUtf16(mEncoding)) return text;
  // QString holds UTF-16 units, so the loop can write them as they are; a character beyond U+FFFF
  // is two units and takes four bytes.
  const QString decoded = QString::fromUtf8(text);
  QByteArray result("\xFF\xFE", 2);
  result.reserve(2 + decoded.size() * 2);
  for (const QChar ch : decoded) {
    // Low byte first, to match the FF FE mark: U+0416 is written as 16 04.
    result.append(static_cast<char>(ch.unicode() & 0xFF));
    result.append(static_cast<char>(ch.unicode() >> 8));
  }
  return result;
}

QString TPlxXml::SaveToString() const { return QString::fromUtf8(Utf8Text()); }

void TPlxXml::SaveToStream(QIODevice& Stream) const {
  const QByteArray data = SaveToData();
  // A short write counts as a failure, just like an error result of -1.
  if (Stream.write(data) != data.size()) throw EInOutError(QStringLiteral("Stream write error"));
}

void TPlxXml::SaveToFile(const QString& FileName, TFileDurability Durability) const {
  // The text is complete before the file is opened, so a failure while building it touches nothing
  // on disk.
  const QByteArray data = SaveToData();
  TAtomicFile file(FileName, Durability);
  file.Open();
  if (file.Device()->write(data) != data.size())
    throw EInOutError(QStringLiteral("Cannot write file \"%1\". %2").arg(FileName, file.Device()->errorString()));
  file.Commit();
}
