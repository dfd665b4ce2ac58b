/*
 * Keeps, for each thread, the last few section texts with the byte keys they were written under,
 * and narrows a changed lane section to the items that differ. CachedSectionText runs a writer on
 * a TSectionKey, asks KnownSectionText, and only on a miss writes a real document and hands its
 * text to KeepSectionText. ChangedSectionItems is independent of that cache: it splits two section
 * texts at their items and compares them by track ID. The cache state is thread_local, so it needs
 * no lock and a text kept on one thread is not found on another.
 */
#include "engine/project/SectionTextCache.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

struct TSectionText {
  std::string Key;
  QString Text;
};
// Both layer lanes and both sound lanes, as they stand and as an edit leaves them.
thread_local std::array<TSectionText, 8> SectionTexts;
thread_local size_t SectionTextNext = 0;
thread_local size_t SectionKeyLongest = 0;

}  // namespace

// Reads from the stream's current position to its end; a null stream gives the same bytes as an
// empty one. The size goes in before the data so that the end of one value cannot be taken for the
// start of the next.
void TSectionKey::WriteStream(TElementDocXML* E, const QString& Name, QIODevice* Stream) {
  Head('T', E, Name);
  const QByteArray Data = Stream ? Stream->readAll() : QByteArray();
  PutRaw(int64_t(Data.size()));
  Bytes.append(Data.constData(), size_t(Data.size()));
}

// The marks 'v' and 'r' keep characters and references apart. A text of 300 characters takes 609
// bytes as characters (mark, 8-byte length, 600) but 17 as a reference (mark, address, length).
void TSectionKey::PutValueText(const QString& Text) {
  if (!Texts || Text.size() < LongText) {
    Bytes.push_back('v');
    PutText(Text);
    return;
  }
  // The same text first, then an equal one.
  const QString* Same = nullptr;
  for (const QString& K : Texts->Known)
    if (K.size() == Text.size() && K.constData() == Text.constData()) Same = &K;
  for (size_t i = 0; !Same && i < Texts->Known.size(); ++i)
    if (Texts->Known[i].size() == Text.size() && Texts->Known[i] == Text) Same = &Texts->Known[i];
  if (!Same) Same = &Text;
  // The pinned copy shares its characters with the original, so the address stays taken while
  // Pinned holds it and cannot come to stand for another text. Growth of the vector moves the
  // QString objects, not their characters.
  Texts->Pinned.push_back(*Same);
  Bytes.push_back('r');
  PutRaw(uint64_t(reinterpret_cast<uintptr_t>(Texts->Pinned.back().constData())));
  PutRaw(int64_t(Text.size()));
}

void TSectionKey::WritePicture(TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  // Width and height keep pictures of equal pixel count apart, such as 2 x 8 and 4 x 4.
  Head('P', E, Name);
  PutRaw(Picture.Width());
  PutRaw(Picture.Height());
  Bytes.append(reinterpret_cast<const char*>(Picture.Bits()), size_t(Picture.Width()) * size_t(Picture.Height()) * sizeof(TColor32));
}

void WriteSectionPicture(TDataXML& Doc, TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  QByteArray Bytes = EncodeBmp32(Picture, false);
  // The buffer reads Bytes in place, so Bytes must outlive it.
  QBuffer Source(&Bytes);
  Source.open(QIODevice::ReadOnly);
  Doc.WriteStream(E, Name, &Source);
}

void WriteSectionPicture(TSectionKey& Key, TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  Key.WritePicture(E, Name, Picture);
}

size_t SectionKeyRoom() { return SectionKeyLongest; }

// The pointer leads into this thread's slots: copy the text before the next KeepSectionText or
// ForgetSectionTexts. An empty key marks an unused slot and never matches.
const QString* KnownSectionText(const std::string& Key) {
  SectionKeyLongest = std::max(SectionKeyLongest, Key.size());
  for (const TSectionText& Known : SectionTexts)
    if (!Known.Key.empty() && Known.Key == Key) return &Known.Text;
  return nullptr;
}

// Slots are filled in turn and a hit does not renew one, so the ninth text kept replaces the
// first, however often that was asked for.
const QString& KeepSectionText(std::string Key, QString Text) {
  TSectionText& Slot = SectionTexts[SectionTextNext++ % SectionTexts.size()];
  Slot.Key = std::move(Key);
  Slot.Text = std::move(Text);
  return Slot.Text;
}

void ForgetSectionTexts() {
  for (TSectionText& Known : SectionTexts) Known = TSectionText();
}

namespace {

// One item of a lane's section: its track's ID and what stands between the item's tags.
struct TSectionItem {
  int64_t ID = -1;
  // A view into the split text, which must stay alive and unchanged.
  QStringView Content;
};

// A section split at its items: the text before the count element, what stands between the count
// and the first item, the items in order and the text after the last.
struct TSectionParts {
  QStringView Head, Settings, Tail;
  std::vector<TSectionItem> Items;
};

// Accepts only items numbered from 0 without gaps or anything between them, exactly as many as the
// count says. On false, Out may be partly filled.
bool SectionSplitItems(const QString& Text, const QString& CountTag, TSectionParts& Out) {
  Out.Items.clear();
  const QString CountOpen = QLatin1Char('<') + CountTag + QLatin1Char('>');
  const QString CountClose = QStringLiteral("</") + CountTag + QLatin1Char('>');
  const QStringView All(Text);
  const qsizetype CountAt = Text.indexOf(CountOpen);
  const qsizetype CountEnd = CountAt < 0 ? -1 : Text.indexOf(CountClose, CountAt);
  if (CountEnd < 0) return false;
  bool Ok = false;
  const int64_t Count = All.mid(CountAt + CountOpen.size(), CountEnd - CountAt - CountOpen.size()).toLongLong(&Ok);
  if (!Ok || Count <= 0) return false;
  Out.Head = All.left(CountAt);
  qsizetype At = CountEnd + CountClose.size();
  const qsizetype First = Text.indexOf(QStringLiteral("<Item_0>"), At);
  if (First < 0) return false;
  Out.Settings = All.mid(At, First - At);
  if (Out.Settings.contains(u"<Item_")) return false;
  At = First;
  for (int64_t n = 0; n < Count; ++n) {
    const QString Open = QStringLiteral("<Item_%1>").arg(n), Close = QStringLiteral("</Item_%1>").arg(n);
    if (!All.mid(At).startsWith(Open)) return false;
    const qsizetype Begin = At + Open.size();
    const qsizetype Stop = Text.indexOf(Close, Begin);
    if (Stop < 0) return false;
    TSectionItem Item;
    Item.Content = All.mid(Begin, Stop - Begin);
    const qsizetype IdAt = Item.Content.indexOf(u"<ID>"), IdEnd = Item.Content.indexOf(u"</ID>");
    if (IdAt < 0 || IdEnd < IdAt) return false;
    // For "<ID>12</ID>" at the start of the content, IdAt is 0 and IdEnd 6, so two characters are
    // read from position 4.
    Item.ID = Item.Content.mid(IdAt + 4, IdEnd - IdAt - 4).toLongLong(&Ok);
    if (!Ok || Item.ID < 0) return false;
    Out.Items.push_back(Item);
    At = Stop + Close.size();
  }
  Out.Tail = All.mid(At);
  return !Out.Tail.contains(u"<Item_");
}

}  // namespace

// With tracks 5, 7, 9 present and a Text naming 5, an altered 9 and a new 12, Ids becomes 5, 9, 12
// and Changed holds 9 as Item_0 and 12 as Item_1. Track 7 is gone only by its absence from Ids.
// Changed must not be the same string as Text or Present, since it is cleared before they are
// read.
bool ChangedSectionItems(const QString& Text, const QString& Present, const QString& CountTag,
                         const std::vector<int64_t>& LaneIds, QString& Changed, std::vector<int64_t>& Ids,
                         std::vector<int64_t>* ChangedIds) {
  Changed.clear();
  Ids.clear();
  if (ChangedIds) ChangedIds->clear();
  TSectionParts New, Old;
  if (!SectionSplitItems(Text, CountTag, New) || !SectionSplitItems(Present, CountTag, Old) || New.Head != Old.Head ||
      New.Settings != Old.Settings || New.Tail != Old.Tail || Old.Items.size() != LaneIds.size())
    return false;
  // Present is what the lane writes now, track for track.
  QHash<int64_t, QStringView> Known;
  for (size_t i = 0; i < Old.Items.size(); ++i) {
    if (LaneIds[i] != Old.Items[i].ID || Known.contains(Old.Items[i].ID)) return false;
    Known.insert(Old.Items[i].ID, Old.Items[i].Content);
  }
  // The items to read: new tracks and tracks whose items differ; an ID twice is read whole.
  QSet<int64_t> Seen;
  QString Items;
  int64_t Count = 0;
  for (const TSectionItem& Item : New.Items) {
    // Ids and ChangedIds may already hold entries here, so they mean nothing after false.
    if (Seen.contains(Item.ID)) return false;
    Seen.insert(Item.ID);
    Ids.push_back(Item.ID);
    const auto It = Known.constFind(Item.ID);
    if (It != Known.cend() && *It == Item.Content) continue;
    if (ChangedIds) ChangedIds->push_back(Item.ID);
    const QString N = QString::number(Count++);
    Items += QStringLiteral("<Item_") + N + QLatin1Char('>');
    Items += Item.Content;
    Items += QStringLiteral("</Item_") + N + QLatin1Char('>');
  }
  // No differing item still answers true with Changed empty: tracks may have been removed or
  // reordered, which Ids alone tells.
  if (Count > 0) {
    Changed = New.Head.toString() + QLatin1Char('<') + CountTag + QLatin1Char('>') + QString::number(Count) +
              QStringLiteral("</") + CountTag + QLatin1Char('>');
    Changed += New.Settings;
    Changed += Items;
    Changed += New.Tail;
  }
  return true;
}
