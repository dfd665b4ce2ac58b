// MemoryDataFileClass: typed values in element-only XML documents, and TDataXML, which keeps such
// a document in memory.
//
// A record is an element; each of its fields is a child element named after the field, whose text
// is the value:
//   string     the text, "<" and ">" stored as "&lt;" and "&gt;"
//   Int64      decimal ("$1F" and "0x1F" are read too); any other text reads as the default
//   Double     FloatToStr (15 significant digits) with the process-wide decimal separator; read
//              with "." or ","
//   Boolean    "-1" / "0"; any number other than 0 reads as true, "True"/"False" in any case too
//   date-time  "5.3.2024 9:7:0" (day.month.year hour:minute:second, no leading zeros); only the
//              date is read back
// The readers take the first child whose name equals the tag without regard to letter case and
// give the default for a missing element, a missing root or a text that does not decode; element
// look-up by name (GetElementXML) compares exactly.
//
// TXMLValueFamily holds the document and these operations once for the three classes that store
// values this way: TDataXML here, the container file TProjectFile and the memory container
// TProjectStream. Each class makes public the operations it offers.
#pragma once

#include <QBuffer>
#include <QString>
#include <cstdint>
#include <memory>

#include "foundation/SimploXML.h"
#include "platform/base/DateTimeUtils.h"

class TXMLValueFamily {
public:
  virtual ~TXMLValueFamily();
  TXMLValueFamily(const TXMLValueFamily&) = delete;
  TXMLValueFamily& operator=(const TXMLValueFamily&) = delete;

  // The document (created in UTF16 mode, owned).
  TSimploXML* SimploXML() const { return XML.get(); }

protected:
  // RawStrings: WriteString stores texts unchanged and ReadString returns them unchanged (the
  // document writer still escapes them on the way to XML text).
  explicit TXMLValueFamily(bool RawStrings);

  // The first top-level element, or nullptr.
  TElementDocXML* GetRoot() const;
  // With Root: appends a child named ElementName to it. Without: replaces the whole document by
  // one top-level element of that name. Returns the new element.
  TElementDocXML* AddElementXML(const QString& ElementName, TElementDocXML* Root = nullptr);
  // The first (or last) child of Root (default: the root) named exactly ElementName; nullptr
  // without a parent, for an empty name or when none matches.
  TElementDocXML* GetElementXML(const QString& ElementName, TElementDocXML* Root = nullptr) const;
  TElementDocXML* GetLastElementXML(const QString& ElementName, TElementDocXML* Root = nullptr) const;
  // Some child of ElementDocXML (default: the root) is named TagName without regard to case.
  bool TagExists(TElementDocXML* ElementDocXML, const QString& TagName) const;

  // Each appends one child named TagName to ElementDocXML holding the value. The parent must be
  // given: without one Exception is raised and nothing is written.
  void WriteString(TElementDocXML* ElementDocXML, const QString& TagName, const QString& TagValue);
  void WriteInteger(TElementDocXML* ElementDocXML, const QString& TagName, int64_t TagValue);
  void WriteDouble(TElementDocXML* ElementDocXML, const QString& TagName, double TagValue);
  void WriteBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool TagValue);
  void WriteDateTime(TElementDocXML* ElementDocXML, const QString& TagName, TDateTime TagValue);

  // The value of the first child of ElementDocXML (default: the root) named TagName in any case.
  // ReadString unescapes its default too (unless RawStrings).
  QString ReadString(TElementDocXML* ElementDocXML, const QString& TagName, const QString& DefaultValue) const;
  int64_t ReadInteger(TElementDocXML* ElementDocXML, const QString& TagName, int64_t DefaultValue) const;
  // As ReadInteger, cut to the low 32 bits.
  uint32_t ReadWord(TElementDocXML* ElementDocXML, const QString& TagName, uint32_t DefaultValue) const;
  // The default goes through the writer's 15 digits first, so 1/3 comes back as 0.333333333333333.
  double ReadDouble(TElementDocXML* ElementDocXML, const QString& TagName, double DefaultValue) const;
  bool ReadBoolean(TElementDocXML* ElementDocXML, const QString& TagName, bool DefaultValue) const;
  // The date of the text at midnight. Day, month and year not in the text keep those of the
  // default («5.3» with the default 1.1.2000 gives 5.3.2000); a text of two characters or fewer or
  // an impossible date gives the default.
  TDateTime ReadDateTime(TElementDocXML* ElementDocXML, const QString& TagName, TDateTime DefaultValue) const;

  // Hexadecimal streams of TDataXML: the element's text is the byte count, its child "StreamData"
  // two upper-case hexadecimal digits per byte. Nothing happens without a stream; Stream is read
  // from its start and left there.
  void WriteHexStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream);
  // Replaces DstStream's bytes with those of the "StreamData" child of the element named exactly
  // TagName (the count is not consulted; an odd last digit is ignored; digits in either case),
  // leaves it at its start and returns its size. 0 without a stream or element. A pair that is not
  // hexadecimal raises EConvertError.
  int64_t ReadHexStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream) const;

  // The first child of Parent (default: the root) named TagName in any case, or nullptr.
  TElementDocXML* FindValue(TElementDocXML* Parent, const QString& TagName) const;

  std::unique_ptr<TSimploXML> XML;

private:
  // The parent a writer appends to; raises Exception when none is given.
  static TElementDocXML* WriteParent(TElementDocXML* ElementDocXML, const QString& TagName);

  bool FRawStrings;
};

// TDataXML: a typed-value document held in memory, with a memory stream of its own that it never
// writes itself. Records are built under a root made with AddElementXML and taken as text with
// SimploXML()->AsString, or loaded with SimploXML()->LoadFromString and read.
class TDataXML : public TXMLValueFamily {
public:
  TDataXML();
  ~TDataXML() override;

  QBuffer* Stream() const { return MemStream.get(); }
  // Empties Stream; the document is not touched.
  void Clear();

  using TXMLValueFamily::AddElementXML;
  using TXMLValueFamily::GetElementXML;
  using TXMLValueFamily::GetRoot;
  using TXMLValueFamily::ReadBoolean;
  using TXMLValueFamily::ReadDateTime;
  using TXMLValueFamily::ReadDouble;
  using TXMLValueFamily::ReadInteger;
  using TXMLValueFamily::ReadString;
  using TXMLValueFamily::ReadWord;
  using TXMLValueFamily::TagExists;
  using TXMLValueFamily::WriteBoolean;
  using TXMLValueFamily::WriteDateTime;
  using TXMLValueFamily::WriteDouble;
  using TXMLValueFamily::WriteInteger;
  using TXMLValueFamily::WriteString;

  void WriteStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* Stream) {
    WriteHexStream(ElementDocXML, TagName, Stream);
  }
  int64_t ReadStream(TElementDocXML* ElementDocXML, const QString& TagName, QIODevice* DstStream) const {
    return ReadHexStream(ElementDocXML, TagName, DstStream);
  }

private:
  std::unique_ptr<QBuffer> MemStream;
};
