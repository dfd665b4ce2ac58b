/*
 * Builds byte keys for sections and keeps the latest section texts in a small ring per thread. A
 * section is first written into a TSectionKey and looked up; on a miss its finished text takes the
 * next slot. Lookup compares whole keys, so no hash collision can return a foreign text.
 */
#include "Units/project/SectionTextCache.h"

#include <QBuffer>
#include <array>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

struct TSectionText {
  QByteArray Key;
  QString Text;
};
// Both layer lanes and both sound lanes, as they stand and as an edit leaves them.
thread_local std::array<TSectionText, 8> SectionTexts;
// Counts every kept text; its remainder by 8 picks the slot to overwrite.
thread_local size_t SectionTextNext = 0;

}  // namespace

void TSectionKey::WriteStream(TElementDocXML* E, const QString& Name, QIODevice* Stream) {
  Head('T', E, Name);
  const QByteArray Data = Stream ? Stream->readAll() : QByteArray();
  // The length goes before the data, so the next entry cannot be mistaken for part of it. A null
  // stream is recorded as length 0.
  PutRaw(int64_t(Data.size()));
  Bytes.append(Data);
}

void TSectionKey::WritePicture(TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  Head('P', E, Name);
  // The dimensions keep a 2x8 picture apart from a 4x4 one with the same pixels.
  PutRaw(Picture.Width());
  PutRaw(Picture.Height());
  Bytes.append(reinterpret_cast<const char*>(Picture.Bits()),
               qsizetype(Picture.Width()) * Picture.Height() * qsizetype(sizeof(TColor32)));
}

void WriteSectionPicture(TDataXML& Doc, TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  QByteArray Bytes = EncodeBmp32(Picture, false);
  QBuffer Source(&Bytes);
  Source.open(QIODevice::ReadOnly);
  Doc.WriteStream(E, Name, &Source);
}

void WriteSectionPicture(TSectionKey& Key, TElementDocXML* E, const QString& Name, const TBitmap32& Picture) {
  Key.WritePicture(E, Name, Picture);
}

const QString* KnownSectionText(const QByteArray& Key) {
  for (const TSectionText& Known : SectionTexts)
    if (!Known.Key.isEmpty() && Known.Key == Key) return &Known.Text;
  return nullptr;
}

// The returned reference points into the ring, so its text is replaced after eight further calls
// on this thread.
const QString& KeepSectionText(QByteArray Key, QString Text) {
  TSectionText& Slot = SectionTexts[SectionTextNext++ % SectionTexts.size()];
  Slot.Key = std::move(Key);
  Slot.Text = std::move(Text);
  return Slot.Text;
}

void ForgetSectionTexts() {
  for (TSectionText& Known : SectionTexts) Known = TSectionText();
}
