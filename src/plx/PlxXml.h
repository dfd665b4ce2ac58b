// The layer engine's XML document and its elements, with typed attribute access.
//
// A layer document is XML in which every engine object is an element named after its class and its
// properties are attributes. An attribute is written only when its value differs from the default the
// caller passes, so a missing attribute always reads as that default:
//   string      the text
//   Boolean     "-1" / "0"; read: any number (non-zero is true) or True/False in any letter case
//   Integer     decimal; read: decimal or "$" hexadecimal, out of range gives the default
//   TColor32    "$" and 8 upper-case hexadecimal digits, alpha first; read as a 64-bit integer
//               keeping the low 32 bits
//   Single      widened to double, general format with 15 significant digits, always "." as decimal
//               separator; a NaN is always written (as "NAN") and reads back as the default; read
//               with "." or ","
//   points      Name.X, Name.Y; rectangles Name.X1, Name.Y1, Name.X2, Name.Y2 (left, top, right,
//               bottom), each component compared with the default's and written on its own
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

#include "platform/base/AtomicFile.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Types.h"

class QIODevice;

// XML text that is not well-formed, or a document that cannot be read or written.
TM_DECLARE_EXCEPTION(EPlxXmlError, Exception)

// An element (or, among an element's child nodes, any other node) of a TPlxXml document. A light
// handle: copies refer to the same node; a default-made note is nil.
class TPlxXmlNote {
public:
  TPlxXmlNote() = default;
  explicit TPlxXmlNote(pugi::xml_node Node) : mNode(Node) {}

  bool IsNull() const { return !mNode; }
  explicit operator bool() const { return bool(mNode); }
  bool operator==(const TPlxXmlNote& Other) const { return mNode == Other.mNode; }
  pugi::xml_node Node() const { return mNode; }

  // True for an element, false for text, comments and other nodes.
  bool IsElement() const { return mNode.type() == pugi::node_element; }
  QString Name() const;
  void SetName(const QString& Value);
  // The text content of the element.
  QString Text() const;
  void SetText(const QString& Value);

  // The child nodes in document order.
  std::vector<TPlxXmlNote> ChildNodes() const;
  int32_t ChildCount() const;
  // Appends a new child element named Name and returns it.
  TPlxXmlNote CreateNote(const QString& Name);
  // The first child element named Name exactly, or nil.
  TPlxXmlNote FindNote(const QString& Name) const;

  // Typed attributes: the default when the attribute is missing or does not parse.
  QString GetProperty(const QString& Name, const QString& Def) const;
  QString GetProperty(const QString& Name, const char* Def) const { return GetProperty(Name, QString::fromUtf8(Def)); }
  bool GetProperty(const QString& Name, bool Def) const;
  int32_t GetProperty(const QString& Name, int32_t Def) const;
  int64_t GetProperty(const QString& Name, int64_t Def) const;
  TColor32 GetProperty(const QString& Name, TColor32 Def) const;
  float GetProperty(const QString& Name, float Def) const;
  TPoint GetProperty(const QString& Name, const TPoint& Def) const;
  TFloatPoint GetProperty(const QString& Name, const TFloatPoint& Def) const;
  TRect GetProperty(const QString& Name, const TRect& Def) const;
  TFloatRect GetProperty(const QString& Name, const TFloatRect& Def) const;

  // Typed attributes: added (after the attributes already there) only when Value differs from Def.
  void SetProperty(const QString& Name, const QString& Value, const QString& Def);
  void SetProperty(const QString& Name, bool Value, bool Def);
  void SetProperty(const QString& Name, int32_t Value, int32_t Def);
  void SetProperty(const QString& Name, int64_t Value, int64_t Def);
  void SetProperty(const QString& Name, TColor32 Value, TColor32 Def);
  void SetProperty(const QString& Name, float Value, float Def);
  void SetProperty(const QString& Name, const TPoint& Value, const TPoint& Def);
  void SetProperty(const QString& Name, const TFloatPoint& Value, const TFloatPoint& Def);
  void SetProperty(const QString& Name, const TRect& Value, const TRect& Def);
  void SetProperty(const QString& Name, const TFloatRect& Value, const TFloatRect& Def);

private:
  // The attribute's text, or false when there is none.
  bool Attribute(const QString& Name, QString& Text) const;
  void AddAttribute(const QString& Name, const QString& Text);

  pugi::xml_node mNode;
};

// The XML document: one root element and a declaration. The root exists from the start.
//
// Reading accepts UTF-8 (with or without a byte-order mark) and UTF-16 with a byte-order mark; it
// keeps a whitespace-only text that is an element's only child, and carriage returns in attribute
// values and element texts; it never fetches anything a document refers to. Writing gives the
// declaration, then one element per line indented by two spaces, in the declared encoding ("utf-8":
// UTF-8 without a byte-order mark; "utf-16": UTF-16LE with one). Reading text that is not
// well-formed XML, or has no element, raises EPlxXmlError.
class TPlxXml {
public:
  TPlxXml();
  TPlxXml(const TPlxXml&) = delete;
  TPlxXml& operator=(const TPlxXml&) = delete;

  TPlxXmlNote Root() const { return TPlxXmlNote(mRoot); }
  // The encoding named in the declaration.
  QString Encoding() const { return mEncoding; }
  void SetEncoding(const QString& Value) { mEncoding = Value; }

  void LoadFromFile(const QString& FileName);
  void LoadFromStream(QIODevice& Stream);
  void LoadFromString(const QString& Text);
  // Bytes with the encoding taken from the byte-order mark or the declaration.
  void LoadFromData(const QByteArray& Data);

  // Writes a sibling temporary file and replaces FileName only when all of it was written; raises
  // EInOutError when it cannot (the previous file then stays as it was). Durability as TAtomicFile.
  void SaveToFile(const QString& FileName, TFileDurability Durability = TFileDurability::Synced) const;
  void SaveToStream(QIODevice& Stream) const;
  QString SaveToString() const;
  QByteArray SaveToData() const;

private:
  void Parse(const void* Data, size_t Size, pugi::xml_encoding Encoding);
  // The declaration and the element tree as UTF-8.
  QByteArray Utf8Text() const;

  pugi::xml_document mDocument;
  pugi::xml_node mRoot;
  QString mEncoding;
};
