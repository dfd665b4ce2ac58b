// SimploXML: the element-only XML document every persistent format of the program rests on.
//
// A document is a tree of named elements; each element holds one text and an ordered list of
// children. There are no attributes, comments, namespaces or entities other than "&lt;" and
// "&gt;". The writer turns the tree into XML text; the reader (the tag scanner of SimploXMLUtils
// and a tree builder) turns any text, however broken, back into some tree.
//
// Every walk over a tree (writing, clearing, freeing) and the builder keep their own stack, so a
// document may nest as deeply as memory allows without touching the call stack.
#pragma once

#include <QString>
#include <functional>
#include <vector>

class TElementDocXML;

// An ordered array of elements. The children array of an element owns its entries; arrays that
// ElementsByName returns only refer to them.
using TBlockDocXML = std::vector<TElementDocXML*>;

class TElementDocXML {
public:
  TElementDocXML() = default;
  explicit TElementDocXML(const QString& Name) : FName(Name) {}
  // Frees every child.
  ~TElementDocXML();
  TElementDocXML(const TElementDocXML&) = delete;
  TElementDocXML& operator=(const TElementDocXML&) = delete;

  const QString& Text() const { return FText; }
  void SetText(const QString& Value) { FText = Value; }
  const QString& Name() const { return FName; }
  void SetName(const QString& Value) { FName = Value; }
  // The children, in order; owned by this element.
  const TBlockDocXML& Elements() const { return FElements; }

  // Appends a child with that name and an empty text and returns it.
  TElementDocXML* AddElement(const QString& ElementName);
  // Inserts a child at Index, clamped into 0 .. child count, and returns it.
  TElementDocXML* InsertElement(int32_t Index, const QString& ElementName);
  // Frees the child at Index and closes the gap; false when Index is outside 0 .. count-1.
  bool Delete(int32_t Index);
  // Every direct child whose name equals ElementName exactly, in order.
  TBlockDocXML ElementsByName(const QString& ElementName) const;
  // Frees every child (and their children); the element's own name and text stay.
  void Clear();
  // Appends a copy of Source (its name, text and whole subtree) as the last child and returns it.
  TElementDocXML* AddCopy(const TElementDocXML& Source);

private:
  QString FText;
  QString FName;
  TBlockDocXML FElements;
};

enum TUTFType { UTF8, UTF16 };

class TSimploXML {
public:
  TSimploXML();
  ~TSimploXML();
  TSimploXML(const TSimploXML&) = delete;
  TSimploXML& operator=(const TSimploXML&) = delete;

  // The nameless holder whose children are the top-level elements.
  TElementDocXML* Doc() const { return FDoc.get(); }
  // The first top-level element, or nullptr for an empty document.
  TElementDocXML* Root() const;

  // Removes every top-level element.
  void Clear();
  // Clear, then one top-level element named RootName.
  void CreateRoot(const QString& RootName);

  // The document as XML text: "" for an empty document; otherwise the declaration (encoding
  // "UTF-16" or "UTF-8" after UTFType), CR LF, and the first top-level element (OnlyRoot) or all
  // of them. An element is "<" + name + ">" + text + children + "</" + name + ">", with "<" and ">"
  // in names and texts written as "&lt;" and "&gt;" ("&" stays as it is) and no white space
  // added. In UTF8 mode each text is written as its UTF-8 bytes, one character per byte.
  QString AsString(bool OnlyRoot) const;
  // Replaces the document with the tree read from XMLText, in one pass over the text. Its tags and
  // text runs are the items ScanTags gives; text before the first tag is skipped. Then, with the
  // holder as the innermost open element C:
  //   - a tag "/" + C's name exactly closes C (at the top level a tag "/" is passed over);
  //   - a tag whose first "/" is its last character adds a child named by the text before it;
  //   - any other tag adds a child named by the whole tag text and opens it (so a closing tag
  //     that does not match opens an element named "/..."; attributes stay part of the name);
  //   - a text run becomes C's text (a later one replaces it), decoded by DecodeElementText.
  // At the start, after a top-level element was closed and after a top-level "/", reading stops
  // when only the last item is left (so a document that is only «<a/>» is empty and «<r></r><x/>»
  // drops «x»); elsewhere it stops when the items run out, keeping whatever is still open.
  // An empty text, or a failure while reading (memory), leaves an empty document, calls
  // OnXMLError and returns false. Broken markup is no failure: it always gives some tree.
  bool LoadFromString(const QString& XMLText);

  // Writes AsString(false) as a UTF-8 text file with a byte-order mark, every line ended by
  // CR LF. The file is replaced only once it is completely written, so a failure keeps the old
  // one. False on any failure.
  bool SaveAsFile(const QString& FileName) const;
  // Reads a text file (a byte-order mark selects UTF-8 or UTF-16; without one UTF-8 when the bytes
  // are valid UTF-8, else Latin-1), joins its lines with CR LF and passes them to LoadFromString.
  // A missing or unreadable file clears the document and gives false.
  bool LoadFromFile(const QString& FileName);

  // Called with the document when LoadFromString fails.
  std::function<void(TSimploXML* Sender)> OnXMLError;
  TUTFType UTFType = UTF16;

private:
  std::unique_ptr<TElementDocXML> FDoc;
};
