/*
 * Reads GIF files in two ways and plays the result. A walk over the raw blocks collects delays,
 * loop count and transparency, while Qt's reader delivers the composed frames; the two are joined
 * by frame index. TGIFImage keeps both, and its single-shot timer drives Step, which moves the
 * current index, raises OnChange and arms the timer for the next frame until the loops run out.
 * The renderer and the time line functions only read those frames, so they depend on a load that
 * succeeded but not on a running animation.
 */
#include "platform/raster/GifImage.h"

#include <QFile>
#include <QImageReader>
#include <QTimer>
#include <algorithm>

#include "platform/raster/PictureReader.h"

namespace {

// The walk over a GIF's blocks; every read is bounded by the file's size.
class TGifWalker {
public:
  explicit TGifWalker(QFile& File) : F(File) {}
  bool Byte(int& Value) {
    char c = 0;
    if (!F.getChar(&c)) return false;
    // The cast keeps bytes from 0x80 up positive where char is signed; block kinds and sizes are
    // compared as 0 .. 255.
    Value = static_cast<uint8_t>(c);
    return true;
  }
  // The bound is tested first because QFile can seek beyond the end of a file without failing.
  bool Skip(qint64 Count) { return F.pos() + Count <= F.size() && F.seek(F.pos() + Count); }
  // Data sub-blocks up to their terminator.
  bool SkipBlocks() {
    // Each sub-block is a length byte and that many data bytes; length 0 ends the chain. Running
    // out of file before that gives false.
    int size = 0;
    while (Byte(size)) {
      if (size == 0) return true;
      if (!Skip(size)) return false;
    }
    return false;
  }
  // May return fewer bytes than asked for at the end of the file, so callers compare the size
  // before they index.
  QByteArray Read(qint64 Count) { return F.read(Count); }

private:
  QFile& F;
};

// Entries are three bytes, red first: index 2 reads bytes 6 .. 8. An index outside the table, or
// an empty table, gives opaque black.
TColor32 TableColour(const QByteArray& Table, int Index) {
  if (Index < 0 || (Index + 1) * 3 > Table.size()) return 0xFF000000u;
  const auto at = [&](int k) { return static_cast<TColor32>(static_cast<uint8_t>(Table[Index * 3 + k])); };
  return 0xFF000000u | (at(0) << 16) | (at(1) << 8) | at(2);
}

}  // namespace

// Info is reset first, so a false result leaves the defaults. Once the header is read the result
// is true even if the blocks break off; Info then holds what was found up to there.
bool ReadGifInfo(const QString& FileName, TGifInfo& Info) {
  Info = TGifInfo();
  QFile file(FileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  TGifWalker w(file);
  const QByteArray head = w.Read(13);
  if (head.size() < 13 || !head.startsWith("GIF")) return false;
  // Low byte first: 0x40, 0x01 is 320.
  const auto u16 = [](const QByteArray& B, int At) {
    return static_cast<int32_t>(static_cast<uint8_t>(B[At]) | (static_cast<uint8_t>(B[At + 1]) << 8));
  };
  Info.Width = u16(head, 6);
  Info.Height = u16(head, 8);
  const int screenFlags = static_cast<uint8_t>(head[10]);
  QByteArray globalTable;
  if (screenFlags & 0x80) {
    // The low three flag bits give the table's size: 0 means 2 colours (6 bytes), 7 means 256
    // colours (768 bytes).
    globalTable = w.Read(3 << ((screenFlags & 7) + 1));
    if (globalTable.size() < (3 << ((screenFlags & 7) + 1))) return true;
  }
  // A control extension describes the image that follows it, so its values wait here until that
  // image is met.
  int pendingDelay = 0;
  int pendingTransparent = -1;
  bool pendingRestore = false;
  bool firstControl = true;
  int firstTransparent = -1;  // the first control's transparent index, resolved at its image
  bool allRestore = true;
  for (int kind = 0; Info.ImageCount < MaxGifImages && w.Byte(kind);) {
    if (kind == 0x21) {
      int label = 0;
      if (!w.Byte(label)) break;
      if (label == 0xF9) {
        const QByteArray gce = w.Read(5);
        if (gce.size() < 5 || static_cast<uint8_t>(gce[0]) < 4) break;
        const int flags = static_cast<uint8_t>(gce[1]);
        // The file counts in hundredths of a second: 7 becomes 70 ms.
        pendingDelay = 10 * u16(gce, 2);
        pendingTransparent = (flags & 1) ? static_cast<uint8_t>(gce[4]) : -1;
        // Bits 2 .. 4 hold the disposal method. Flags 9 give method 2, restore to background, and
        // bit 0 marks a transparent index.
        pendingRestore = ((flags >> 2) & 7) == 2;
        if (firstControl) {
          firstControl = false;
          firstTransparent = pendingTransparent;
          Info.Transparent = pendingTransparent >= 0;
        }
        // Passes over the surplus of a control block longer than four bytes; SkipBlocks below then
        // takes the terminator.
        if (!w.Skip(static_cast<uint8_t>(gce[0]) - 4)) break;
      } else if (label == 0xFF) {
        int size = 0;
        if (!w.Byte(size)) break;
        const QByteArray app = w.Read(size);
        if (app.size() < size) break;
        if (app.startsWith("NETSCAPE2.0") || app.startsWith("ANIMEXTS1.0")) {
          int sub = 0;
          while (w.Byte(sub) && sub != 0) {
            const QByteArray data = w.Read(sub);
            if (data.size() < sub) break;
            if (sub >= 3 && data[0] == 1) Info.LoopCount = u16(data, 1);
          }
          // The loop above has already read the terminator. Going on to SkipBlocks would take the
          // next block's first byte for a length.
          continue;
        }
      }
      if (!w.SkipBlocks()) break;
    } else if (kind == 0x2C) {
      const QByteArray descriptor = w.Read(9);
      if (descriptor.size() < 9) break;
      const int flags = static_cast<uint8_t>(descriptor[8]);
      QByteArray table = globalTable;
      if (flags & 0x80) {
        table = w.Read(3 << ((flags & 7) + 1));
        if (table.size() < (3 << ((flags & 7) + 1))) break;
      }
      // Resolved only now, since the image decides whether its own table or the global one
      // applies.
      if (Info.ImageCount == 0 && firstTransparent >= 0) Info.TransparentColor = TableColour(table, firstTransparent);
      Info.Delays.push_back(pendingDelay);
      allRestore = allRestore && pendingRestore;
      ++Info.ImageCount;
      // Without this reset an image that has no control extension would inherit the delay and
      // disposal of the one before.
      pendingDelay = 0;
      pendingTransparent = -1;
      pendingRestore = false;
      // The single byte is the LZW code size in front of the data. The image is counted already,
      // so one cut off in its data still counts.
      if (!w.Skip(1) || !w.SkipBlocks()) break;
    } else {
      break;  // the trailer, or anything that is no block
    }
  }
  Info.AllRestoreBackground = Info.ImageCount > 0 && allRestore;
  return true;
}

// Widened before multiplying, as 2048 MB and more would overflow 32 bits.
int64_t GifDecodeLimit() { return static_cast<int64_t>(PictureAllocationLimitMB) * 1024 * 1024; }

bool ReadGifFrames(const QString& FileName, int64_t LimitBytes, TGifFrames& Frames, QSize& Screen) {
  Frames.clear();
  TGifInfo info;
  // The result is not needed: the decoder decides whether there are frames, and missing delays are
  // taken from it below.
  ReadGifInfo(FileName, info);
  QImageReader reader;
  SetUpPictureReader(reader, FileName, QByteArray("gif"));
  Screen = reader.size();
  // The decoder delivers every frame at the size of the logical screen.
  const int64_t declared = std::max<int64_t>({1, reader.imageCount(), info.ImageCount});
  // The larger of the two counts is used. A screen of 1000 x 1000 with 100 images needs
  // 400,000,000 bytes.
  if (Screen.isValid() && static_cast<int64_t>(Screen.width()) * Screen.height() * 4 * declared > LimitBytes)
    return false;
  int64_t bytes = 0;
  TGifFrames frames;
  while (reader.canRead()) {
    const QImage image = ReadPicture(reader);
    // A frame that fails to decode is not stored; the decoder cannot go on past it.
    if (image.isNull()) break;
    bytes += static_cast<int64_t>(image.width()) * image.height() * 4;
    // Counts what was really decoded, as the declared count may be too low. Frames is still empty
    // here because the frames are gathered in a local list.
    if (bytes > LimitBytes) return false;
    auto frame = std::make_unique<TGifFrame>();
    frame->Bitmap.FromImage(image);
    const size_t index = frames.size();
    frame->Delay = index < info.Delays.size() ? info.Delays[index] : std::max(0, reader.nextImageDelay());
    frames.push_back(std::move(frame));
  }
  if (frames.empty()) return false;
  if (!Screen.isValid()) Screen = QSize(frames[0]->Bitmap.Width(), frames[0]->Bitmap.Height());
  Frames = std::move(frames);
  return true;
}

TGIFImage::TGIFImage() = default;

TGIFImage::~TGIFImage() = default;

bool TGIFImage::LoadFromFile(const QString& FileName, int64_t LimitBytes) {
  Clear();
  TGifFrames frames;
  QSize screen;
  if (!ReadGifFrames(FileName, LimitBytes, frames, screen)) return false;
  ReadGifInfo(FileName, FInfo);
  // Frames are drawn over what lies below them.
  for (auto& frame : frames) frame->Bitmap.SetDrawMode(dmBlend);
  FFrames = std::move(frames);
  FScreen = screen;
  FFileName = FileName;
  return true;
}

void TGIFImage::Clear() {
  // Stops the timer before the frames go, so no Step is pending for the old picture. Looping and
  // the two handlers are kept.
  SetAnimate(false);
  FFrames.clear();
  FInfo = TGifInfo();
  FScreen = QSize();
  FFileName.clear();
  FIndex = 0;
  FLoopsDone = 0;
}

// The pointer refers to a frame owned by this image and ends with the next Clear or LoadFromFile.
const TBitmap32* TGIFImage::Bitmap() const {
  if (FFrames.empty()) return nullptr;
  return &FFrames[static_cast<size_t>(FIndex)]->Bitmap;
}

void TGIFImage::SetCurrentIndex(int32_t Index) {
  if (FFrames.empty()) return;
  // Redirected before the comparison, so an invalid index while frame 0 is shown raises nothing.
  if (Index < 0 || Index >= Count()) Index = 0;
  if (Index == FIndex) return;
  FIndex = Index;
  if (OnChange) OnChange(this);
}

// A delay of 10 is shown for 20 ms, a delay of 0 for 100 ms.
int32_t TGIFImage::ShownDelay(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return 100;
  const int32_t delay = FFrames[static_cast<size_t>(Index)]->Delay;
  return delay <= 0 ? 100 : std::max(20, delay);
}

void TGIFImage::SetAnimate(bool Value) {
  if (Value == FAnimate) return;
  FAnimate = Value;
  if (!Value) {
    if (FTimer) FTimer->stop();
    return;
  }
  // Switching on starts a fresh loop count but goes on from the current frame.
  FLoopsDone = 0;
  if (!FTimer) {
    FTimer = std::make_unique<QTimer>();
    // Single shot, because each frame sets its own interval through Arm.
    FTimer->setSingleShot(true);
    QObject::connect(FTimer.get(), &QTimer::timeout, [this] { Step(); });
  }
  Arm();
}

void TGIFImage::Arm() {
  if (!FAnimate || !FTimer || Count() < 2) return;
  FTimer->start(ShownDelay(FIndex));
}

void TGIFImage::Step() {
  if (Count() < 2) return;
  int32_t next = FIndex + 1;
  if (next >= Count()) {
    // LoopCount 0 plays for ever; a file without the looping extension plays once.
    ++FLoopsDone;
    // LoopCount counts repeats after the first pass: with 2, FLoopsDone 1 and 2 go round again and
    // 3 ends, three passes in all.
    const bool again =
        FLooping && (FInfo.LoopCount == 0 || (FInfo.LoopCount > 0 && FLoopsDone <= FInfo.LoopCount));
    if (!again) {
      // Cleared before OnLoopEnd, so a handler can call SetAnimate(true) and is not turned away as
      // unchanged.
      FAnimate = false;
      if (FTimer) FTimer->stop();
      if (OnLoopEnd) OnLoopEnd(this);
      return;
    }
    next = 0;
  }
  FIndex = next;
  if (OnChange) OnChange(this);
  // Armed after OnChange, so a handler that stops the animation or changes the index is respected.
  Arm();
}

bool TGIFRenderer::Draw(TBitmap32& Dest, const TRect& Rect) const {
  const TBitmap32* frame = FImage.Bitmap();
  if (!frame || frame->Empty() || Dest.Empty()) return false;
  // An empty Rect still gives the position; the size then comes from the frame.
  const TRect target = Rect.IsEmpty() ? TRect(Rect.Left, Rect.Top, Rect.Left + frame->Width(), Rect.Top + frame->Height())
                                      : Rect;
  Dest.Draw(target, frame->BoundsRect(), *frame);
  return true;
}

// ---- A GIF on a time line ----

int32_t GifTimelineDelay(const TGifFrame& Frame) { return Frame.Delay > 0 ? Frame.Delay : 100; }

int64_t GifTimelineDuration(const TGIFImage& Image, bool& Variable) {
  Variable = false;
  if (Image.Empty()) return 0;
  const int32_t First = Image.Frame(0).Delay;
  int64_t Sum = 0;
  for (int32_t i = Image.Count() - 1; i >= 0; --i) {
    const TGifFrame& F = Image.Frame(i);
    // Compares the stored delays, so 0 beside 100 counts as variable although both stand for 100
    // ms.
    if (F.Delay != First) Variable = true;
    Sum += GifTimelineDelay(F);
  }
  return Sum;
}

// Variable must be what GifTimelineDuration reported for this image. Equal delays of 100 put 250
// ms in frame 2; delays 100 and 50 put 101 ms in frame 1, where the sum reaches 150.
int32_t GifFrameAtTime(const TGIFImage& Image, int64_t Ms, bool Variable) {
  if (Image.Empty()) return 0;
  Ms = std::max<int64_t>(Ms, 0);
  if (!Variable) return int32_t(std::clamp<int64_t>(Ms / GifTimelineDelay(Image.Frame(0)), 0, Image.Count() - 1));
  int64_t Sum = 0;
  for (int32_t i = 0; i < Image.Count(); ++i) {
    Sum += GifTimelineDelay(Image.Frame(i));
    if (Sum >= Ms) return i;
  }
  return Image.Count() - 1;
}

int64_t GifFrameStartTime(const TGIFImage& Image, int32_t Index, bool Variable) {
  if (Image.Empty()) return 0;
  // Index is not limited here: with a delay of 40, index 3 gives 120, and an index equal to the
  // frame count gives the whole duration.
  if (!Variable) return int64_t(GifTimelineDelay(Image.Frame(0))) * Index;
  int64_t Sum = 0;
  for (int32_t i = 0; i < Index && i < Image.Count(); ++i) Sum += GifTimelineDelay(Image.Frame(i));
  return Sum;
}
