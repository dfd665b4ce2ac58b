// The texts of the sections the history writes again and again (an overlay or sound lane written at
// every undo record): a section is written first as a key, the writer's own calls recorded as bytes
// instead of a document, and its text is made only when this thread has not written that key lately.
// The key holds every name and value the writer writes, so equal keys write equal texts.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <cstdint>
#include <vector>

#include "foundation/MemoryDataFileClass.h"

class TBitmap32;

// The key of a section: the calls of a writer templated on its document (AddElementXML and the
// Write members), each element with its parent's number and name, each value with its element,
// name and kind. A picture goes in by its size and pixels (WriteSectionPicture).
class TSectionKey {
public:
  TElementDocXML* AddElementXML(const QString& Name, TElementDocXML* Parent = nullptr) {
    Head('E', Parent, Name);
    return reinterpret_cast<TElementDocXML*>(uintptr_t(++FElements));
  }
  void WriteString(TElementDocXML* E, const QString& Name, const QString& Value) {
    Head('S', E, Name);
    PutText(Value);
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
    Bytes.append(Value ? '1' : '0');
  }
  void WriteStream(TElementDocXML* E, const QString& Name, QIODevice* Stream);
  void WritePicture(TElementDocXML* E, const QString& Name, const TBitmap32& Picture);
  QByteArray Bytes;

private:
  template <class T>
  void PutRaw(const T& Value) {
    Bytes.append(reinterpret_cast<const char*>(&Value), qsizetype(sizeof Value));
  }
  void PutText(const QString& Text) {
    PutRaw(int64_t(Text.size()));
    Bytes.append(reinterpret_cast<const char*>(Text.utf16()), Text.size() * qsizetype(sizeof(char16_t)));
  }
  void Head(char Kind, TElementDocXML* E, const QString& Name) {
    Bytes.append(Kind);
    PutRaw(uint64_t(reinterpret_cast<uintptr_t>(E)));
    PutText(Name);
  }
  uint64_t FElements = 0;
};

// A picture element of a section: the picture encoded as a stored bitmap, or its key.
void WriteSectionPicture(TDataXML& Doc, TElementDocXML* E, const QString& Name, const TBitmap32& Picture);
void WriteSectionPicture(TSectionKey& Key, TElementDocXML* E, const QString& Name, const TBitmap32& Picture);

// The text this thread last wrote for Key, or nullptr.
const QString* KnownSectionText(const QByteArray& Key);
// Keeps Text as the one written for Key (the oldest kept text goes); Text back.
const QString& KeepSectionText(QByteArray Key, QString Text);
// Drops the kept texts of this thread (the next section is written afresh; for tests).
void ForgetSectionTexts();

// The text of the section Write makes: Write is called with a TSectionKey, and again with a
// TDataXML whose text is returned when the key is not known.
template <class TWrite>
QString CachedSectionText(TWrite&& Write) {
  TSectionKey Key;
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
