// The main window's routines over canvas layers and their tracks.
#include <QDataStream>
#include <QDateTime>
#include <QFileInfo>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "engine/effects/EffectsManager.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/PlayVideoLayers.h"
#include "engine/overlay/OverlayDocument.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "foundation/KeptValues.h"
#include "foundation/MemoryDataFileClass.h"
#include "program/routines/LibMainFormFiles.h"
#include "platform/base/MainThread.h"
#include "platform/media/FFPlayer.h"
#include "program/routines/LibMainForm.h"
#include "platform/media/FFDecoder.h"
#include "platform/raster/Bitmap32.h"
#include "foundation/UtilsBitmap.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"


namespace {

// A frame read in full, kept for the next read of the same key (the file as it stands, by its size
// and time of change; the time in it; the crop; the effects): a video layer made again (the undo of
// its removal, the redo of its making) shows the frame it showed, and would decode it again on the
// window thread. Whole: the frame was the whole picture (it moved into the bitmap, which took its
// settings); else only the crop's pixels were written.
struct TFrameReadKept {
  TVideoLayerFrameRead Read;
  // Const and shared: a hit hands out the same pixels again, so readers copy them before changing
  // anything.
  std::shared_ptr<const TBitmap32> Frame;
  bool Whole = false;
};

// The store is built on the first call; C++ guarantees that a local static is initialised once
// even when several reading threads arrive together.
TKeptValues<TFrameReadKept>& FramesKept() {
  static TKeptValues<TFrameReadKept> Kept(int64_t(32) << 20);
  return Kept;
}

// Whatever changes the pixels has to be part of the key, or a read would get a frame made with
// other settings; a new crop field that matters belongs here too. DecodeThreads is left out, as it
// sets how the decoder works and not which frame is wanted. QDataStream writes each string with
// its length, so neighbouring values cannot run together.
QByteArray FrameReadKey(const QString& FileName, const QFileInfo& Info, int64_t Time, const TVLCropInfo& Crop,
                        const QString& EffectsData) {
  QByteArray Key;
  QDataStream Out(&Key, QIODevice::WriteOnly);
  Out << FileName << qint64(Info.size()) << qint64(Info.lastModified().toMSecsSinceEpoch()) << qint64(Time)
      << Crop.FApply << Crop.SrcSize.X << Crop.SrcSize.Y << Crop.AngleRotate << Crop.X << Crop.Y << Crop.W << Crop.H
      << Crop.ProportionsIndex << EffectsData;
  return Key;
}

// ReadVideoLayerFrame's decoding of a file that is there. Filled: Bitmap holds the frame (Whole: it
// took the whole picture's pixels and settings).
TVideoLayerFrameRead DecodeVideoLayerFrame(const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                                           const QString& EffectsData, TBitmap32& Bitmap, int32_t DecodeThreads,
                                           bool& Filled, bool& Whole) {
  TVideoLayerFrameRead Read;
  Filled = Whole = false;
  TFFDecoder Decoder;
  Decoder.SetBitmapBitsPixel(32);
  Decoder.SetDecodeThreadCount(DecodeThreads);
  if (!Decoder.LoadFile(FileName) || Decoder.FirstVideoStreamIndex() < 0) {
    Read.AudioStreamCount = -1;
    return Read;
  }
  // The file's facts are filled in before any frame is decoded, so a file that opens but yields no
  // picture still reports its streams, duration and size.
  Read.Opened = true;
  Read.AudioStreamCount = Decoder.AudioStreamCount();
  Read.Rotation = ParseRotateMetadata(Decoder.FileInfoText());
  const TVideoStreamInfo Info = Decoder.FirstVideoStreamInfo();
  Read.Duration = Info.DurationScaled;
  // A stream without a duration of its own takes the one of the whole file.
  if (Read.Duration < 1) Read.Duration = Decoder.FileStreamInfo().Duration;
  Read.Size = TPoint(Info.Width, Info.Height);
  // The backward seek may land before Time, which the loop below makes up for; the plain seek is
  // tried only when the backward one fails.
  if (Time > 0 && !Decoder.Seek(Time, TSeekFlags{sfBackward})) Decoder.Seek(Time, TSeekFlags{});
  bool Have = Decoder.Decode();
  // Decodes forward to the first frame at or after Time. With frames 33,333 apart and Time
  // 1,000,000, the frame at 999,990 is passed over and the one at 1,033,323 is taken. When the
  // stream ends first, Have stays true and the copy below is still tried.
  while (Have && Time > 0 && Decoder.FrameInfo().PTS < Time) {
    if (!Decoder.Decode()) break;
  }
  QImage Frame;
  if (!Have || !Decoder.CopyToBitmap(Frame) || Frame.isNull()) return Read;
  // Both accepted formats hold 4 bytes a pixel, which the row copies below count on.
  if (Frame.format() != QImage::Format_ARGB32 && Frame.format() != QImage::Format_RGB32)
    Frame = Frame.convertToFormat(QImage::Format_ARGB32);
  TBitmap32 Work;
  Work.SetSize(Frame.width(), Frame.height(), false);
  for (int32_t y = 0; y < Frame.height(); ++y)
    std::memcpy(Work.ScanLine(y), Frame.constScanLine(y), size_t(Frame.width()) * 4);
  // Non-square pixels: the height as displayed.
  double SarNum = Info.SAR.num, SarDen = Info.SAR.den;
  // A missing or zero aspect ratio counts as square pixels, which leaves the height alone.
  if (!(SarNum > 0) || !(SarDen > 0)) SarNum = SarDen = 1;
  const double Num = SarNum * Work.Width(), Den = SarDen * Work.Height();
  if (Num > 0 && Den > 0) {
    // The width stays and the height becomes height * den / num: 720 x 576 with pixels of 16:15
    // gives 720 / 11520 * 8640 = 540.
    const int32_t DisplayHeight = int32_t(std::nearbyint(Work.Width() / Num * Den));
    if (DisplayHeight > 0 && DisplayHeight != Work.Height()) ResizeBitmap32(&Work, Work.Width(), DisplayHeight, false);
  }
  // Taken after the resize, so the crop is measured on the picture as displayed and not as stored.
  const TRect R = VideoLayerCropRect(Crop, Work.Width(), Work.Height());
  // Leaves before Bitmap is touched and with Filled still false, so the caller keeps its pixels
  // and nothing goes into the store.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return Read;
  Filled = true;
  if (R.Left == 0 && R.Top == 0 && R.Right == Work.Width() && R.Bottom == Work.Height()) {
    Whole = true;
    Bitmap.AssignTaking(Work);
  } else {
    Bitmap.SetSize(R.Right - R.Left, R.Bottom - R.Top, false);
    for (int32_t y = R.Top; y < R.Bottom; ++y)
      std::memcpy(Bitmap.ScanLine(y - R.Top), Work.ScanLine(y) + R.Left, size_t(R.Right - R.Left) * 4);
  }
  if (!EffectsData.isEmpty()) {
    // Effects run after the crop, so their rectangle is the cropped bitmap. An exception ends only
    // the effects: the read still succeeds with the bitmap as it stands by then.
    try {
      TVideoEffectsManager Effects;
      Effects.LoadFromString(EffectsData, true, false);
      if (!Effects.IsActive().Empty()) {
        Effects.IgnoreRotate = true;
        Effects.IgnoreFlip = true;
        // INT64_MIN means that there is no time to give, so the effects are left without one.
        if (Time != INT64_MIN) Effects.SetCurrentPTS(Time);
        Effects.SetEffectRect(TRect(0, 0, Bitmap.Width(), Bitmap.Height()));
        Effects.OnOutputPaint(Bitmap, false);
      }
    } catch (...) {
    }
  }
  return Read;
}

}  // namespace

TVideoLayerFrameRead ReadVideoLayerFrame(const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                                         const QString& EffectsData, TBitmap32& Bitmap, int32_t DecodeThreads) {
  TVideoLayerFrameRead Read;
  if (FileName.isEmpty()) return Read;
  // A file that is not there does not open.
  const QFileInfo Info(FileName);
  if (!Info.isFile()) {
    Read.AudioStreamCount = -1;
    return Read;
  }
  // The file's size and time are read before decoding, so when the file is rewritten meanwhile,
  // the next read makes a different key and decodes again.
  const QByteArray Key = FrameReadKey(FileName, Info, Time, Crop, EffectsData);
  if (const std::optional<TFrameReadKept> Kept = FramesKept().Find(Key)) {
    // A hit has to treat Bitmap as the decode did: a whole frame also replaces its settings, a
    // crop only its pixels. The whole frame goes through a copy because AssignTaking takes its
    // source's pixels, and the kept ones must stay.
    if (Kept->Whole) {
      TBitmap32 Copy;
      Copy.AssignPixels(*Kept->Frame);
      Bitmap.AssignTaking(Copy);
    } else {
      Bitmap.AssignPixels(*Kept->Frame);
    }
    return Kept->Read;
  }
  bool Filled = false, Whole = false;
  Read = DecodeVideoLayerFrame(FileName, Time, Crop, EffectsData, Bitmap, DecodeThreads, Filled, Whole);
  // Reads that gave no picture are not kept, so the next call tries the file again.
  if (Filled && !Bitmap.Empty()) {
    // The store gets pixels of its own, since the caller is free to change Bitmap afterwards; the
    // video layer preview below turns it, for example.
    auto Frame = std::make_shared<TBitmap32>();
    Frame->AssignPixels(Bitmap);
    // Widened before multiplying so that large frames cannot overflow 32 bits; 1920 x 1080 counts
    // as 8,294,400 bytes.
    const int64_t Bytes = int64_t(Frame->Width()) * Frame->Height() * 4;
    FramesKept().Keep(Key, TFrameReadKept{Read, std::move(Frame), Whole}, Bytes);
  }
  return Read;
}

void ApplyVideoLayerFrameFacts(TPlxObject* Image, const TVideoLayerFrameRead& Read) {
  auto* Picture = dynamic_cast<TPlxImage*>(Image);
  if (!Picture || !Read.Opened) return;
  // Zero stands for "not set yet", so a cut end that was already shortened survives a reload of
  // the frame.
  if (Picture->VideoDuration() == 0) Picture->SetVideoDuration(Read.Duration);
  if (Picture->VideoCutEnd() == 0) Picture->SetVideoCutEnd(Read.Duration);
  Picture->VideoSize = Read.Size;
}

void LoadVideoLayerFrame(TPlxObject* Image, const QString& FileName, int64_t Time, const TVLCropInfo& Crop,
                         const QString& EffectsData, TBitmap32& Bitmap, int32_t& AudioStreamCount, int32_t& Rotation) {
  AudioStreamCount = 0;
  auto* Picture = dynamic_cast<TPlxImage*>(Image);
  // Only a layer picture not marked as video stops here, with Bitmap and Rotation untouched; a
  // null Image or an object of another class goes on, and the file is simply decoded.
  if (Picture && !Picture->IsVideo()) return;
  // One frame is wanted: a frame-threaded decoder would start its threads, decode frames ahead of
  // it for nothing and join them all again on the window thread.
  const TVideoLayerFrameRead Read = ReadVideoLayerFrame(FileName, Time, Crop, EffectsData, Bitmap, 1);
  AudioStreamCount = Read.AudioStreamCount;
  // On failure the caller's starting value stays, so it can be preset with a fallback.
  if (Read.Opened) Rotation = Read.Rotation;
  ApplyVideoLayerFrameFacts(Image, Read);
}

namespace {

// The first effect in list order that is a T or derived from it; null when the layer has no list
// or no such effect. Later ones of the same kind are not saved.
template <class T>
T* LibMainFormFirstEffect(TPlxLayer* L) {
  TPlxEffectCollection* List = L->Effects();
  if (!List) return nullptr;
  for (int32_t i = 0; i < List->Count(); ++i)
    if (auto* E = dynamic_cast<T*>(List->Item(i))) return E;
  return nullptr;
}

// A colour as its unsigned ARGB value written as a floating-point number.
void LibMainFormWriteColor(TDataXML& Doc, TElementDocXML* E, const QString& Name, TColor32 C) {
  // Opaque black, 0xFF000000, is written as 4278190080. Fill.Solid below goes through a signed
  // integer instead and gives -16777216 for the same colour, so the two need different reading.
  Doc.WriteDouble(E, Name, double(uint32_t(C)));
}

void LibMainFormWriteLocation(TDataXML& Doc, TElementDocXML* E, TPlxLayer* L) {
  const TFloatRect R = L->Location();
  const TFloatPoint S = L->LocationSize();
  Doc.WriteDouble(E, QStringLiteral("X"), R.Left);
  Doc.WriteDouble(E, QStringLiteral("Y"), R.Top);
  Doc.WriteDouble(E, QStringLiteral("LocationWidth"), S.X);
  Doc.WriteDouble(E, QStringLiteral("LocationHeight"), S.Y);
}

void LibMainFormWriteShadow(TDataXML& Doc, TElementDocXML* E, TPlxLayer* L) {
  auto* S = LibMainFormFirstEffect<TPlxEffectShadow>(L);
  // No shadow effect means no element at all, while one that is switched off is written with
  // Enable false and keeps its settings.
  if (!S) return;
  TElementDocXML* Shadow = Doc.AddElementXML(QStringLiteral("Shadow"), E);
  Doc.WriteBoolean(Shadow, QStringLiteral("Enable"), S->Enable());
  LibMainFormWriteColor(Doc, Shadow, QStringLiteral("Color"), S->Color());
  Doc.WriteDouble(Shadow, QStringLiteral("Transparent"), S->Transparent());
  Doc.WriteDouble(Shadow, QStringLiteral("Smooth"), S->Smooth());
  Doc.WriteDouble(Shadow, QStringLiteral("Angle"), S->Angle());
  Doc.WriteDouble(Shadow, QStringLiteral("Size"), S->Size());
}

void LibMainFormWriteText(TDataXML& Doc, TElementDocXML* E, TPlxLayerText* L) {
  TPlxText* T = L->Text();
  TPlxFillPolygon* F = L->Fill();
  Doc.WriteString(E, QStringLiteral("LayerType"), QStringLiteral("Text"));
  Doc.WriteString(E, QStringLiteral("Text.Text"), T->Text());
  Doc.WriteString(E, QStringLiteral("Text.Font"), T->Font());
  Doc.WriteInteger(E, QStringLiteral("Text.HAlign"), int64_t(T->HAlign()));
  Doc.WriteInteger(E, QStringLiteral("Fill.Mode"), int64_t(F->Mode()));
  Doc.WriteInteger(E, QStringLiteral("Fill.Solid"), int64_t(int32_t(uint32_t(F->Solid()))));
  Doc.WriteDouble(E, QStringLiteral("Transparent"), L->Transparent());
  // Only the details of the fill mode in use are written; a gradient or texture set up under
  // another mode is not saved.
  if (F->Mode() == fm_Texture) {
    // Saving can write to disk here: a texture outside the program folder may be copied, and the
    // text stored is the name that ResolveTextureFile can find again.
    Doc.WriteString(E, QStringLiteral("Fill.Texture.FileName"), StoreTextureFile(F->Texture()->FileName()));
    Doc.WriteDouble(E, QStringLiteral("Fill.Texture.Scale"), F->Texture()->Scale());
  }
  if (F->Mode() == fm_Gradient) {
    const TArrayOfColor32& Colors = F->Gradient()->Colors();
    Doc.WriteInteger(E, QStringLiteral("Fill.Gradient.Style"), int64_t(F->Gradient()->Style()));
    // The count comes first and tells a reader how many numbered entries follow: 3 colours give
    // Colors = 3, then Colors_0 to Colors_2.
    Doc.WriteInteger(E, QStringLiteral("Fill.Gradient.Colors"), int64_t(Colors.size()));
    for (size_t i = 0; i < Colors.size(); ++i)
      LibMainFormWriteColor(Doc, E, QStringLiteral("Fill.Gradient.Colors_") + QString::number(i), Colors[i]);
  }
  Doc.WriteBoolean(E, QStringLiteral("Prop"), L->Prop());
  Doc.WriteDouble(E, QStringLiteral("Text.Height"), T->Height());
  Doc.WriteBoolean(E, QStringLiteral("fsBold"), T->Style().testFlag(fsBold));
  Doc.WriteBoolean(E, QStringLiteral("fsItalic"), T->Style().testFlag(fsItalic));
  Doc.WriteBoolean(E, QStringLiteral("fsUnderline"), T->Style().testFlag(fsUnderline));
  Doc.WriteBoolean(E, QStringLiteral("fsStrikeOut"), T->Style().testFlag(fsStrikeOut));
  LibMainFormWriteLocation(Doc, E, L);
  LibMainFormWriteShadow(Doc, E, L);
  // A text layer gets this element even without a stroke, as disabled with colour and size 0; a
  // picture layer gets it only when it has the effect.
  TElementDocXML* Stroke = Doc.AddElementXML(QStringLiteral("Stroke"), E);
  TPlxStrokePolygon* S = L->Stroke();
  Doc.WriteBoolean(Stroke, QStringLiteral("Enable"), S && S->Enable());
  LibMainFormWriteColor(Doc, Stroke, QStringLiteral("Color"), S ? S->Solid() : TColor32(0));
  Doc.WriteDouble(Stroke, QStringLiteral("Size"), S ? S->Width() : 0.0);
}

void LibMainFormWritePicture(TDataXML& Doc, TElementDocXML* E, TPlxLayerPicture* L) {
  Doc.WriteString(E, QStringLiteral("LayerType"), QStringLiteral("Picture"));
  Doc.WriteBoolean(E, QStringLiteral("Sticker"), L->Sticker());
  Doc.WriteBoolean(E, QStringLiteral("Prop"), L->Prop());
  Doc.WriteDouble(E, QStringLiteral("Transparent"), L->Transparent());
  LibMainFormWriteLocation(Doc, E, L);
  LibMainFormWriteShadow(Doc, E, L);
  auto* C = LibMainFormFirstEffect<TPlxEffectConture>(L);
  // Leaves the function, so anything new that every picture layer should save has to be written
  // above this line.
  if (!C) return;
  TElementDocXML* Stroke = Doc.AddElementXML(QStringLiteral("Stroke"), E);
  const TFloatRect Size = C->Size();
  Doc.WriteBoolean(Stroke, QStringLiteral("Enable"), C->Enable());
  LibMainFormWriteColor(Doc, Stroke, QStringLiteral("Color"), C->Color());
  Doc.WriteDouble(Stroke, QStringLiteral("Size.Left"), Size.Left);
  Doc.WriteDouble(Stroke, QStringLiteral("Size.Top"), Size.Top);
  Doc.WriteDouble(Stroke, QStringLiteral("Size.Right"), Size.Right);
  Doc.WriteDouble(Stroke, QStringLiteral("Size.Bottom"), Size.Bottom);
}

// Appends FileName with Tag unless it is empty or listed already.
void LibMainFormAddOnce(TTaggedFileList& Files, const QString& FileName, int32_t Tag) {
  if (FileName.isEmpty()) return;
  // Only the name is compared, exactly and without the tag, so the first kind listed wins and two
  // spellings of one path count as two files.
  for (const TTaggedFile& F : Files)
    if (F.FileName == FileName) return;
  Files.push_back({FileName, Tag});
}

}  // namespace

QString SaveLayerToXML(TPlxObject* Layer) {
  if (!Layer) return QString();
  TDataXML Doc;
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("LayerData"));
  if (auto* Text = dynamic_cast<TPlxLayerText*>(Layer))
    LibMainFormWriteText(Doc, Root, Text);
  else if (auto* Picture = dynamic_cast<TPlxLayerPicture*>(Layer))
    LibMainFormWritePicture(Doc, Root, Picture);
  return Doc.SimploXML()->AsString(true);
}

void ClearViewLayers(TPlxView* View) {
  if (!View) return;
  // The selection is dropped while the layers still exist, so the change signal is not sent about
  // layers already freed.
  View->UnSelectLayer(true);
  for (int32_t p = 0; p < View->Pages()->Count(); ++p)
    if (auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p))) Page->Layers()->Clear(true);
}

void CollectLayerImageFiles(TPlxView* View, TTaggedFileList& Files) {
  Files.clear();
  OverlayEachLayer(View, [&](TPlxLayer* L) {
    auto* Picture = dynamic_cast<TPlxLayerPicture*>(L);
    if (Picture && !Picture->Sticker() && Picture->Image())
      LibMainFormAddOnce(Files, Picture->Image()->FileName(), FileTagLayerPicture);
  });
}

void CollectProjectMediaFiles(TProjectSplicer* Editor, IStoryboard* TimeLine, TTaggedFileList* Files) {
  if (!Files) return;
  Files->clear();
  auto AddAudio = [&](const TAudioList* List) {
    if (!List) return;
    for (const TAudioFile& A : List->AudioFiles) LibMainFormAddOnce(*Files, A.FileName, FileTagAudio);
  };
  // The order decides the tags: a file used both as a video clip and in an audio list is met first
  // as a clip and stays FileTagVideo. Editor and TimeLine may each be null, which skips their
  // part.
  if (Editor) {
    for (const auto& Item : Editor->List) {
      if (auto* Video = dynamic_cast<const TVideoItemFile*>(Item.get()))
        LibMainFormAddOnce(*Files, Video->VideoFile, FileTagVideo);
      else if (auto* Photo = dynamic_cast<const TVideoItemPhoto*>(Item.get()))
        LibMainFormAddOnce(*Files, Photo->PhotoFile, FileTagPhoto);
      AddAudio(Item->AudioList.get());
    }
    AddAudio(Editor->AudioList.get());
  }
  if (TimeLine)
    for (TTrackList* Tracks : {&TimeLine->LayerMusic(), &TimeLine->LayerRecords()})
      for (int32_t i = 0; i < Tracks->Count(); ++i)
        if (TMusicTrack* T = Tracks->GetTrack(i)) LibMainFormAddOnce(*Files, T->FileName, FileTagAudio);
}

void RotateByMetaAngle(TBitmap32& B, int32_t Angle) {
  switch (Angle) {
    case 90: B.Rotate90(); break;
    case 180: B.Rotate180(); break;
    case 270:
    case -90: B.Rotate270(); break;
    default: break;
  }
}

void GetCachedMiniPreview(TPreviewCurFrameRec& Cache, TProjectSplicer* Editor, int32_t Index, int64_t Position) {
  if (!IsMainThread()) return;
  // A preview must be present for a hit, so an attempt that gave none is repeated on the next call
  // even for the same clip and position.
  if (Cache.FPreview && Cache.IsSlide && Cache.FIndex == Index && Cache.FPTS == Position) return;
  Cache.FPreview.reset();
  if (Editor) Cache.FPreview = Editor->GetMiniPreview(Index, Position, false);
  Cache.IsSlide = true;
  Cache.FIndex = Index;
  Cache.FPTS = Position;
}

void GetCachedVideoLayerPreview(TPreviewCurFrameRec& Cache, TProjectSplicer* Editor, IStoryboard* TimeLine,
                                TPlayerVideoLayers* Players, int32_t Index, int64_t Position,
                                const std::function<void()>& Retry) {
  if (!IsMainThread()) return;
  if (Cache.FPreview && !Cache.IsSlide && Cache.FIndex == Index && Cache.FPTS == Position) return;
  // Emptied before the checks below, so each early return leaves a cache that cannot count as a
  // hit, whatever its old index and position say.
  Cache.FPreview.reset();
  TlayersList* Lane = TimeLine ? &TimeLine->LayerVideoLayers() : nullptr;
  // The picture layer that stands for a track is the first of its objects; null for an index
  // outside the lane, an empty track or another kind of layer.
  auto FirstPicture = [&](int32_t i) -> TPlxLayerPicture* {
    if (!Lane || i < 0 || i >= Lane->Count()) return nullptr;
    TLayerTrack* T = Lane->GetLayer(i);
    return T && !T->FArrPlxData.empty() ? dynamic_cast<TPlxLayerPicture*>(T->FArrPlxData.front().PlxLayer) : nullptr;
  };
  TLayerTrack* Track = Lane && Index >= 0 && Index < Lane->Count() ? Lane->GetLayer(Index) : nullptr;
  TPlxLayerPicture* Picture = FirstPicture(Index);
  TPlxImage* Image = Picture ? Picture->Image() : nullptr;
  // A picture without pixels gives up without calling Retry. Past this line a non-null Picture has
  // a non-null Image, which the code below relies on.
  if (Picture && (!Image || !Image->Bitmap() || Image->Bitmap()->Empty())) return;
  auto* VideoTrack = dynamic_cast<TVideoLayerTrack*>(Track);
  auto Thumbnail = [&] { return Editor ? Editor->GetMiniPreviewLayer(Index, Position, false) : nullptr; };
  if (VideoTrack && Picture) {
    // The player may still be filed under the layer before this one, so that is tried second.
    // Either way the context is used only when its current track is this one; otherwise the caller
    // is asked to come back.
    TVideoLayerContext* Context = Players ? Players->GetContextForLayer(Picture) : nullptr;
    if (!Context && Players && Index > 0)
      if (TPlxLayerPicture* Before = FirstPicture(Index - 1)) Context = Players->GetContextForLayer(Before);
    if (!Context || Context->LayerTrack() != Track) {
      if (Retry) Retry();
      return;
    }
    TVideoEffectsManager* Effects = Context->EffectsManager();
    // With image effects active the picture is fetched here instead of as a thumbnail: from a
    // player that is not stopped, else by decoding the file with an empty effects text.
    if (Effects && !Effects->IsImageEffectsActive().Empty()) {
      try {
        Cache.FPreview = std::make_unique<TBitmap32>();
        TFFPlayer* Player = Context->Player();
        if (!Context->OpenVideoFlag() && Player && Player->PlayState() != psStop) {
          const QImage Frame = Player->CurrentFrame();
          if (!Frame.isNull()) Cache.FPreview->FromImage(Frame);
        }
        if (Cache.FPreview->Empty()) {
          // Audio and Rotation only satisfy the call; the turn below goes by the image's own
          // MetaAngle. The time comes from the image too, not from Position.
          int32_t Audio = 0, Rotation = Image->MetaAngle;
          LoadVideoLayerFrame(Image, Image->FileName(), Image->VideoCurrentTime(), VideoTrack->CropInfo, QString(),
                              *Cache.FPreview, Audio, Rotation);
        }
        RotateByMetaAngle(*Cache.FPreview, Image->MetaAngle);
      } catch (...) {
      }
    } else {
      Cache.FPreview = Thumbnail();
      // The thumbnail is turned by the metadata angle only when the effects have no rotation of
      // their own.
      if (Cache.FPreview && (!Effects || Effects->AngleRotate() == 0)) RotateByMetaAngle(*Cache.FPreview, Image->MetaAngle);
    }
  } else {
    Cache.FPreview = Thumbnail();
  }
  Cache.IsSlide = false;
  Cache.FIndex = Index;
  Cache.FPTS = Position;
}
