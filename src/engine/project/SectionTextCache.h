// The texts of the sections the history writes again and again (an overlay or sound lane written at
// every undo record): a section is written first as a key, the writer's own calls recorded as bytes
// instead of a document, and its text is made only when this thread has not written that key lately.
// The key holds every name and value the writer writes, so equal keys write equal texts.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/MemoryDataFileClass.h"

class TBitmap32;

// The key of a section: the calls of a writer templated on its document (AddElementXML and the
// Write members), each element with its parent's number and name, each value with its element,
// name and kind. A name the program spells out (static text) goes in by its address, any other by
// its text; a picture by its size and pixels (WriteSectionPicture). With Texts set, long text
// values go in by reference (see TTexts).
class TSectionKey {
public:
  // Texts of LongText characters and more are kept alive in Pinned, so that their address and
  // length stand for their characters while the key lives; an equal text of Known is taken instead
  // first, so that keys written from equal texts are equal.
  struct TTexts {
    std::vector<QString> Pinned;
    std::vector<QString> Known;
  };
  static constexpr qsizetype LongText = 256;
  TTexts* Texts = nullptr;

  TElementDocXML* AddElementXML(const QString& Name, TElementDocXML* Parent = nullptr) {
    Head('E', Parent, Name);
    return reinterpret_cast<TElementDocXML*>(uintptr_t(++FElements));
  }
  void WriteString(TElementDocXML* E, const QString& Name, const QString& Value) {
    Head('S', E, Name);
    PutValueText(Value);
  }
  void WriteInteger(TElementDocXML* E, const QString& Name, int64_t Value) {
    Head('I', E, Name);
    PutRaw(Value);
  }
  void WriteDouble(TElementDocXML* E, const QString& Name, double Value) {
    Head('D', E, Name);
    PutRaw(Value);
  }
  void WriteBoolean(TElementDocXML* E, const QString& Name, bool Value) {
    Head('B', E, Name);
    Bytes.push_back(Value ? '1' : '0');
  }
  void WriteStream(TElementDocXML* E, const QString& Name, QIODevice* Stream);
  // The same as a stream holding Text's UTF-16 code units.
  void WriteText(TElementDocXML* E, const QString& Name, const QString& Text) {
    Head('T', E, Name);
    PutValueText(Text);
  }
  void WritePicture(TElementDocXML* E, const QString& Name, const TBitmap32& Picture);
  std::string Bytes;

private:
  template <class T>
  void PutRaw(const T& Value) {
    Bytes.append(reinterpret_cast<const char*>(&Value), sizeof Value);
  }
  void PutText(const QString& Text) {
    PutRaw(int64_t(Text.size()));
    Bytes.append(reinterpret_cast<const char*>(Text.utf16()), size_t(Text.size()) * sizeof(char16_t));
  }
  void PutValueText(const QString& Text);
  void Head(char Kind, TElementDocXML* E, const QString& Name) {
    Bytes.push_back(Kind);
    PutRaw(uint64_t(reinterpret_cast<uintptr_t>(E)));
    if (!Name.data_ptr().isMutable()) {
      // Static text: its address and length name it for the program's life.
      Bytes.push_back('s');
      PutRaw(uint64_t(reinterpret_cast<uintptr_t>(Name.constData())));
      PutRaw(int64_t(Name.size()));
    } else {
      Bytes.push_back('t');
      PutText(Name);
    }
  }
  uint64_t FElements = 0;
};

// A picture element of a section: the picture encoded as a stored bitmap, or its key.
void WriteSectionPicture(TDataXML& Doc, TElementDocXML* E, const QString& Name, const TBitmap32& Picture);
void WriteSectionPicture(TSectionKey& Key, TElementDocXML* E, const QString& Name, const TBitmap32& Picture);

// The text this thread last wrote for Key, or nullptr.
const QString* KnownSectionText(const std::string& Key);
// Keeps Text as the one written for Key (the oldest kept text goes); Text back.
const QString& KeepSectionText(std::string Key, QString Text);
// The room a key starts with on this thread: the longest key KnownSectionText was asked about.
size_t SectionKeyRoom();
// Drops the kept texts of this thread (the next section is written afresh; for tests).
void ForgetSectionTexts();

// The text of the section Write makes: Write is called with a TSectionKey, and again with a
// TDataXML whose text is returned when the key is not known.
template <class TWrite>
QString CachedSectionText(TWrite&& Write) {
  TSectionKey Key;
  Key.Bytes.reserve(SectionKeyRoom());
  Write(Key);
  if (const QString* Known = KnownSectionText(Key.Bytes)) return *Known;
  TDataXML Doc;
  Write(Doc);
  return KeepSectionText(std::move(Key.Bytes), Doc.SimploXML()->AsString(true));
}

// ---- A lane's section by items ----

// The part of a lane's section Text ("<Item_n>" children, each naming its track by "<ID>", after a
// count element CountTag) that differs from Present, the section the lane writes now, whose tracks
// have the IDs LaneIds in order: a section with Text's head and settings holding only the items
// that are new or differ, renumbered, in Changed (empty when none), their IDs in ChangedIds, and
// every ID Text names, in order, in Ids. False when either text is not laid out as the lane writers make it (no item, a
// count other than its items, an ID twice), their heads or settings differ, or Present does not
// follow LaneIds: the caller reads the whole section then.
bool ChangedSectionItems(const QString& Text, const QString& Present, const QString& CountTag,
                         const std::vector<int64_t>& LaneIds, QString& Changed, std::vector<int64_t>& Ids,
                         std::vector<int64_t>* ChangedIds = nullptr);
