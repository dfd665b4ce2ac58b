// The storyboard thumbnail renderer and its queue.
#include "engine/project/StoryboardThumbnails.h"

#include <algorithm>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QObject>
#include <QTimer>
#include <unistd.h>

#include <QDataStream>
#include <cmath>
#include <deque>
#include <list>
#include <optional>
#include <unordered_map>

#include "engine/effects/Censorship.h"
#include "engine/effects/ClipCorrection.h"
#include "engine/effects/Effects.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsRotate.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/OldBackend.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/KeptValues.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/UtilsPicture.h"
#include "foundation/AppLog.h"
#include "foundation/WorkerRuns.h"
#include "foundation/ImageUtils.h"
#include "platform/base/Conversions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/media/FFDecoder.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

struct TThumbnailRenderer::TFrameCache {
  struct TKey {
    QString File;
    int64_t Size = -1, Time = 0, Position = 0;
    QString Filters;
    bool operator==(const TKey& O) const {
      return File == O.File && Size == O.Size && Time == O.Time && Position == O.Position && Filters == O.Filters;
    }
  };
  struct TEntry {
    TKey Key;
    TBitmap32 Frame;
    TVideoStreamInfo Probe;
  };
  // A handful: a frame may be as large as the video.
  static constexpr size_t kEntries = 8;
  std::deque<TEntry> Entries;

  const TEntry* Find(const TKey& Key) const {
    for (const TEntry& E : Entries)
      if (E.Key == Key) return &E;
    return nullptr;
  }
  void Keep(const TKey& Key, const TBitmap32& Frame, const TVideoStreamInfo& Probe) {
    if (Entries.size() >= kEntries) Entries.pop_front();
    TEntry& E = Entries.emplace_back();
    E.Key = Key;
    E.Frame.Assign(Frame);
    E.Probe = Probe;
  }
};

std::atomic<bool> StoryboardBatchEdit{false};
TSynchrPreviewThread* ThumbnailThread = nullptr;
std::function<void(int32_t)> ThumbnailRenderHook;

namespace {

// Pictures delivered close together are shown by one repaint of the storyboard, never one each: an
// open hands the renderer every clip at once. User-interface thread only.
bool ThumbRepaintPending = false;
constexpr int kThumbRepaintDelayMs = 40;

void ThumbRepaintSoon(QObject* Context) {
  if (ThumbRepaintPending) return;
  ThumbRepaintPending = true;
  const auto Repaint = [] {
    ThumbRepaintPending = false;
    TSynchrPreviewThread* t = ThumbnailThread;
    if (t && t->Project() && t->Project()->StoryBoard) t->Project()->StoryBoard->Repaint();
  };
  if (Context)
    QTimer::singleShot(kThumbRepaintDelayMs, Context, Repaint);
  else
    QTimer::singleShot(kThumbRepaintDelayMs, Repaint);
}

// The results waiting for the user-interface thread. They are taken in slices of a few milliseconds,
// each slice posted behind the events waiting then, so a burst of results (a pool of renderers,
// pictures kept from before) never holds the window up.
std::mutex ThumbDeliverLock;
std::deque<std::function<void()>> ThumbDeliveries;
bool ThumbDeliverPosted = false;  // a slice is on its way
constexpr int kThumbDeliverSliceMs = 8;

void ThumbPostDeliverSlice(QObject* Context);

void ThumbDeliverSlice(QObject* Context) {
  QElapsedTimer clock;
  clock.start();
  bool delivered = false;
  // The host hears of the pictures once a slice.
  const auto tell = [&delivered] {
    TSynchrPreviewThread* t = ThumbnailThread;
    if (delivered && t && t->Project() && t->Project()->Host()) t->Project()->Host()->StoryboardPicturesDelivered();
  };
  for (;;) {
    std::function<void()> call;
    {
      std::lock_guard<std::mutex> lock(ThumbDeliverLock);
      if (ThumbDeliveries.empty()) {
        ThumbDeliverPosted = false;
        break;
      }
      call = std::move(ThumbDeliveries.front());
      ThumbDeliveries.pop_front();
    }
    call();
    delivered = true;
    if (clock.elapsed() >= kThumbDeliverSliceMs) {
      tell();
      ThumbPostDeliverSlice(Context);
      return;
    }
  }
  tell();
}

void ThumbPostDeliverSlice(QObject* Context) {
  if (Context) PostToMainThread(Context, [Context] { ThumbDeliverSlice(Context); });
  else PostToMainThread([] { ThumbDeliverSlice(nullptr); });
}

// No result of a renderer that is gone is waiting (its window's slice may have been dropped with it).
void ThumbDeliveriesForget() {
  std::lock_guard<std::mutex> lock(ThumbDeliverLock);
  ThumbDeliveries.clear();
  ThumbDeliverPosted = false;
}

// Guards ThumbnailQueue; the renderer's wait for work uses it too.
std::mutex ThumbnailQueueLock;
std::condition_variable ThumbnailQueueWake;
std::deque<TThumbnailRequest> ThumbnailQueue;

constexpr TColor32 kThumbBlack = 0xFF000000u;
constexpr TColor32 kThumbDarkGrey = 0x004B4B4Bu;

// The copy of clip Index and of the sizes the renderer needs (user-interface thread).
TThumbnailClipCopy ThumbCopyClip(int32_t Index) {
  TThumbnailClipCopy c;
  TProjectSplicer* project = ThumbnailThread ? ThumbnailThread->Project() : nullptr;
  if (!project || !project->StoryBoard) return c;
  IStoryboard& board = *project->StoryBoard;
  if (Index < 0 || Index >= board.FrameList().Count()) return c;
  const TFrame* frame = board.FrameList().GetFrame(Index);
  const TVideoItem* v = frame ? frame->DataPointer : nullptr;
  if (!v) return c;
  c = CopyClipForWorkers(*v, frame);
  c.S = TPoint(board.StoryBoardRatioX(), board.StoryBoardRatioY());
  c.R = project->Ratio();
  c.VideoWH = TPoint(project->VideoWidth, project->VideoHeigth);
  c.Shown = TPoint(board.GetFrameWidth(), board.GetFrameHeight());
  return c;
}

int32_t ThumbQueueFindLocked(int32_t Index) {
  for (size_t i = 0; i < ThumbnailQueue.size(); ++i)
    if (ThumbnailQueue[i].Index == Index) return static_cast<int32_t>(i);
  return -1;
}

void ThumbWake() {
  if (ThumbnailThread) ThumbnailThread->Wake();
}

// ---- Picture steps ----

// B sized W x H and filled with Fill, its memory written once (a new size is not zeroed first).
void ThumbFilled(TBitmap32& B, int32_t W, int32_t H, TColor32 Fill) {
  B.SetSize(W, H, false);
  B.Clear(Fill);
}

// Out (W x H, cleared to Fill) with B stretched into its centred aspect-fit rectangle; B := Out.
void ThumbCentreOn(TBitmap32& B, int32_t W, int32_t H, TColor32 Fill) {
  if (W <= 0 || H <= 0) return;
  TBitmap32 out;
  ThumbFilled(out, W, H, Fill);
  if (!B.Empty()) {
    out.SetDrawMode(dmBlend);
    out.Draw(AlignRectToAspect(out.BoundsRect(), B.Width(), B.Height(), taCenter, taVerticalCenter), B.BoundsRect(),
             B);
  }
  B.AssignTaking(out);
  B.SetDrawMode(dmBlend);
}

// The crop: the corners (X, Y) and (X + W - 1, Y + H - 1) onto (0, 0) and (W - 1, H - 1) of a
// W x H picture, right and bottom edges exclusive, so its last column and row stay empty. A crop
// without area leaves the picture.
void ThumbCrop(TBitmap32& P, const TCropInfo& Crop) {
  if (Crop.W <= 0 || Crop.H <= 0 || P.Empty()) return;
  TBitmap32 part;
  ThumbFilled(part, Crop.W, Crop.H, 0);
  part.Draw(TRect(0, 0, Crop.W - 1, Crop.H - 1), TRect(Crop.X, Crop.Y, Crop.X + Crop.W - 1, Crop.Y + Crop.H - 1), P);
  P.AssignTaking(part);
}

// The pan-and-zoom start rectangle of a Ref-sized picture, mirrored as the flips and Angle say,
// copied unscaled out of P.
void ThumbPanZoom(TBitmap32& P, const TThumbnailClipCopy& C, TVideoEffectsManager& M, int32_t Angle, TFloatPoint Ref) {
  TFloatRect r = C.PanZoomInfo.RectBgn;
  const bool flipH = EffectSwitchedOn(M.FlipHEffect()), flipV = EffectSwitchedOn(M.FlipVEffect());
  const bool straight = Angle == 0 || Angle == 180 || Angle == -180;
  const bool across = Angle == 90 || Angle == 270 || Angle == -90 || Angle == -270;
  if ((flipH && straight) || (flipV && across)) {
    const float w = FloatRectWidth(r);
    r.Left = 1.0f - (w + r.Left);
    r.Right = r.Left + w;
  }
  if ((flipV && straight) || (flipH && across)) {
    const float h = FloatRectHeight(r);
    r.Top = 1.0f - (h + r.Top);
    r.Bottom = r.Top + h;
  }
  const TRect src(int32_t(Round(r.Left * Ref.X)), int32_t(Round(r.Top * Ref.Y)), int32_t(Round(r.Right * Ref.X)),
                  int32_t(Round(r.Bottom * Ref.Y)));
  if (RectWidth(src) <= 0 || RectHeight(src) <= 0) return;
  TBitmap32 part;
  ThumbFilled(part, RectWidth(src), RectHeight(src), 0);
  part.Draw(0, 0, src, P);
  P.AssignTaking(part);
}

// The page of a photo: F cleared to the clip's background (opaque), P placed by PositionInfo.Tp.
void ThumbPlaceOnPage(const TThumbnailClipCopy& C, TBitmap32& P, int32_t PW, int32_t PH) {
  TBitmap32 page;
  ThumbFilled(page, PW, PH, C.UseBackgroundColor ? (0xFF000000u | (C.BackgroundColor & 0x00FFFFFFu)) : kThumbBlack);
  page.SetDrawMode(dmBlend);
  const int32_t W = P.Width(), H = P.Height();
  if (W > 0 && H > 0) {
    switch (C.PositionInfo.Tp) {
      case 0: {  // cover the page, overflow cut off
        int64_t w = PW, h = Round(double(PW) / W * H);
        if (h < PH) {
          h = PH;
          w = Round(double(PH) * W / H);
        }
        FitPictureInto(P, int32_t(w), int32_t(h));
        page.Draw(int32_t(Round((PW - P.Width()) / 2.0)), int32_t(Round((PH - P.Height()) / 2.0)), P);
        break;
      }
      case 2: {
        FitPictureInto(P, C.PositionInfo.Width, C.PositionInfo.Height);
        page.Draw(C.PositionInfo.X, C.PositionInfo.Y, P);
        break;
      }
      default: {  // fit, with the blurred background when asked
        const TPoint o = C.BlurInfo.OutRatio;
        if (C.BlurInfo.UseBackgroundBlur && o.X > 0 && o.Y > 0) {
          const int32_t oy = o.Y, ox = o.X;
          if (o.X >= o.Y) FitPictureInto(P, int32_t(Round(double(oy) / H * W)), oy);
          else FitPictureInto(P, ox, int32_t(Round(double(ox) / W * H)));
          TBitmap32 out;
          ThumbFilled(out, ox, oy, kThumbBlack);
          DrawBlurBackground(C.BlurInfo, P, out);
          P.AssignTaking(out);
          FitPictureInto(P, PW, PH);
        } else {
          const TPoint r = C.R;
          if (r.X > 0 && r.Y > 0 && Round(double(W) / r.X * r.Y) < H) FitPictureInto(P, int32_t(Round(double(PH) * W / H)), PH);
          else FitPictureInto(P, PW, int32_t(Round(double(PW) / W * H)));
        }
        if (!P.Empty())
          page.Draw(AlignRectToAspect(page.BoundsRect(), P.Width(), P.Height(), taCenter, taVerticalCenter),
                    P.BoundsRect(), P);
        break;
      }
    }
  }
  P.AssignTaking(page);
}

void ThumbLog(const char* Text) {
  if (AppLog) AppLog->LogI(QString::fromLatin1(Text));
}

// ---- The layer document ----

TPlxPage* ThumbFirstPage(const TPlxView* V) {
  return V && V->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
}

// The clip's layer text into the renderer's own document, in pixels at 96 dpi. A clip without a
// layer text, or with one the engine refuses, leaves the document without pages, so a page of the
// clip rendered before never shows here. Errors are ignored.
void ThumbLoadTemplate(TPlxView* V, const TThumbnailClipCopy& C) {
  ThumbLog("TSynchrPreviewThread.LoadTemplateFromString <LoadImageFromTemplate> bgn");
  try {
    bool accepted = false;
    if (C.LayersData.isEmpty() || !LoadTemplateFromString(V, C.LayersData, C.PlxTempDir, QString(), QString(), &accepted) ||
        !accepted) {
      V->UnSelectLayer(false);
      V->UnSelectPage(false);
      V->Pages()->Clear(true);
    }
    V->Format()->SetUnits(u_Px);
    V->Format()->SetDpi(96);
  } catch (...) {
  }
  ThumbLog("TSynchrPreviewThread.LoadTemplateFromString <LoadImageFromTemplate> end");
}

// The page with its layers printed over P (an empty P takes the page's size); errors are ignored.
void ThumbPrintPage(TPlxPage* Page, TBitmap32& P) {
  if (!Page) return;
  try {
    Page->Print(&P);
  } catch (...) {
  }
  P.SetDrawMode(dmBlend);
}

// A size usable for a page bitmap.
bool ThumbSizeUsable(int64_t W, int64_t H) { return W > 0 && H > 0 && W <= 16384 && H <= 16384; }

// ---- The size a picture is shown at ----

bool ThumbShownKnown(const TThumbnailClipCopy& C) { return C.Shown.X > 0 && C.Shown.Y > 0; }

// The scale at which a W x H picture reaches the screen: centred on the tile (S, reduced to the box
// it is shown in) when OnTile and S is usable, else fitted into that box; never above 1, and 1
// without a box. Composing the picture that scale smaller gives the same picture as composing it
// whole and scaling it down.
double ThumbComposeScale(const TThumbnailClipCopy& C, double W, double H, bool OnTile) {
  if (!ThumbShownKnown(C) || !(W > 0) || !(H > 0)) return 1;
  double k = 0;
  if (OnTile && ThumbSizeUsable(C.S.X, C.S.Y))
    k = std::min(C.S.X / W, C.S.Y / H) *
        std::min({1.0, double(C.Shown.X) / C.S.X, double(C.Shown.Y) / C.S.Y});
  else
    k = std::min(C.Shown.X / W, C.Shown.Y / H);
  return k > 0 && k < 1 ? k : 1;
}

// The tile the picture is centred on: S, reduced to the box it is shown in.
TPoint ThumbTile(const TThumbnailClipCopy& C) {
  if (!ThumbSizeUsable(C.S.X, C.S.Y)) return C.S;
  const double k = ThumbComposeScale(C, C.S.X, C.S.Y, false);
  return TPoint(std::max<int32_t>(1, int32_t(Round(C.S.X * k))), std::max<int32_t>(1, int32_t(Round(C.S.Y * k))));
}

// The side a source picture needs for the box it is shown in: twice the box's longer side over the
// part of the picture the clip shows (its crop or pan-and-zoom start), so that a turn, a cover
// placement or a crop still takes its pixels from at least twice the shown size; 0 when unknown.
double ThumbSourceSide(const TThumbnailClipCopy& C, TPoint SourceSize) {
  if (!ThumbShownKnown(C)) return 0;
  double part = 1;
  if (C.PanZoomInfo.Apply) {
    part = std::min(double(FloatRectWidth(C.PanZoomInfo.RectBgn)), double(FloatRectHeight(C.PanZoomInfo.RectBgn)));
  } else if (C.CropInfo.FApply) {
    const TPoint s = C.CropInfo.SrcSize.X > 0 && C.CropInfo.SrcSize.Y > 0 ? C.CropInfo.SrcSize : SourceSize;
    if (s.X <= 0 || s.Y <= 0 || C.CropInfo.W <= 0 || C.CropInfo.H <= 0) return 0;
    part = std::min(double(C.CropInfo.W) / s.X, double(C.CropInfo.H) / s.Y);
  }
  if (!(part > 0.01)) return 0;
  return 2.0 * std::max(C.Shown.X, C.Shown.Y) / std::min(part, 1.0);
}

// The placement of a photo or frame on a page Scale smaller: its own place and the blurred
// background's canvas in page pixels.
void ThumbScalePlacement(TThumbnailClipCopy& C, double Scale) {
  if (Scale >= 1) return;
  const auto at = [Scale](int32_t V) { return int32_t(Round(V * Scale)); };
  C.PositionInfo.X = at(C.PositionInfo.X);
  C.PositionInfo.Y = at(C.PositionInfo.Y);
  if (C.PositionInfo.Width > 0) C.PositionInfo.Width = std::max<int32_t>(1, at(C.PositionInfo.Width));
  if (C.PositionInfo.Height > 0) C.PositionInfo.Height = std::max<int32_t>(1, at(C.PositionInfo.Height));
  if (C.BlurInfo.OutRatio.X > 0 && C.BlurInfo.OutRatio.Y > 0)
    C.BlurInfo.OutRatio = TPoint(std::max<int32_t>(1, at(C.BlurInfo.OutRatio.X)), std::max<int32_t>(1, at(C.BlurInfo.OutRatio.Y)));
}

// The layer document's page Scale smaller (its layers with it).
void ThumbScalePage(TPlxView* V, double Scale) {
  if (Scale >= 1) return;
  try {
    const TFloatPoint f = V->Format()->Size();
    V->Format()->SetSize(TFloatPoint(float(f.X * Scale), float(f.Y * Scale)));
  } catch (...) {
  }
}

// ---- Pictures kept from one request to the next ----

struct TThumbFileStamp {
  QString File;
  int64_t Size = -1, Time = 0;
  bool operator==(const TThumbFileStamp& O) const { return File == O.File && Size == O.Size && Time == O.Time; }
};

TThumbFileStamp ThumbStamp(const QString& File) {
  TThumbFileStamp s;
  s.File = File;
  if (File.isEmpty()) return s;
  const QFileInfo info(File);
  if (info.exists()) {
    s.Size = info.size();
    s.Time = info.lastModified().toMSecsSinceEpoch();
  }
  return s;
}

// Everything a render reads of a copy, as bytes; empty for a copy that is not kept.
QByteArray ThumbCacheKey(const TThumbnailClipCopy& C) {
  if (!C.Valid || C.Censors) return QByteArray();
  QByteArray key;
  QDataStream out(&key, QIODevice::WriteOnly);
  const auto pt = [&out](TPoint P) { out << P.X << P.Y; };
  const auto rect = [&out](const TFloatRect& R) { out << R.Left << R.Top << R.Right << R.Bottom; };
  out << C.Offline << int32_t(C.TypeItem) << C.PictureFile << C.TemplateFile << C.PathImage;
  pt(C.PhotoSize);
  pt(C.OrigSize);
  pt(C.Size);
  out << C.HasAudio << C.Mute << C.AngleRotate;
  const TUpdateVideo& u = C.UpdateVideo;
  out << u.Brightness << u.Contrast << u.Saturation << u.Hue << u.AutoLevels << u.AutoContrastAndSatur
      << u.VideoStabFilter << u.SpeedVideo;
  out << C.PositionInfo.Tp << C.PositionInfo.X << C.PositionInfo.Y << C.PositionInfo.Width << C.PositionInfo.Height;
  const TCropInfo& k = C.CropInfo;
  out << k.FApply << k.AngleRotate << k.X << k.Y << k.W << k.H;
  pt(k.SrcSize);
  out << C.PanZoomInfo.Apply;
  rect(C.PanZoomInfo.RectBgn);
  const TBlurInfo& b = C.BlurInfo;
  out << b.UseBackgroundBlur << b.BlurRadius << b.BlurScale << b.BlurFlip << b.BlurTransparent;
  pt(b.OutRatio);
  // The clip's own layer folder only counts for a document that names files (the cache looks at it).
  out << C.EffectsData << C.EffectsQtData << C.LayersData << C.BackgroundColor << C.UseBackgroundColor;
  out << C.VideoFile << C.VideoSize.X << C.VideoSize.Y;
  pt(C.DARInfo);
  pt(C.DARUserInfo);
  pt(C.OrigDARInfo);
  out << C.MetaAngle << qint64(C.CutBegin) << qint64(C.CutEnd) << C.FrameDuration << C.FrameRate.num
      << C.FrameRate.den << C.Interlaced << C.AudioStreamCount;
  pt(C.S);
  pt(C.R);
  pt(C.VideoWH);
  pt(C.Shown);
  return key;
}

// The kept pictures, the least recently used given up first beyond a budget of bytes.
struct TThumbPictureCache {
  struct TEntry {
    std::shared_ptr<const TBitmap32> Picture;
    TThumbnailIcons Icons;
    std::vector<TThumbFileStamp> Files;
    // Set for a layer document that names files: they are found from the clip's layer folder, so
    // only a request of the same folder may take the picture.
    std::optional<QString> LayerFolder;
  };
  static constexpr int64_t kBudget = int64_t(64) << 20;
  TKeptValues<TEntry> Kept{kBudget};
  std::atomic<int64_t> Reused{0};

  static int64_t SizeOf(const TBitmap32& B) { return int64_t(B.Width()) * B.Height() * 4 + 256; }

  bool Find(const QByteArray& Key, const QString& LayerFolder, TBitmap32& Paint, TThumbnailIcons& Icons) {
    const std::optional<TEntry> Entry =
        Kept.Find(Key, [&](const TEntry& E) { return !E.LayerFolder || *E.LayerFolder == LayerFolder; });
    if (!Entry) return false;
    Icons = Entry->Icons;
    // A file changed since: the picture is made again (and kept in place of this one).
    for (const TThumbFileStamp& f : Entry->Files)
      if (!(ThumbStamp(f.File) == f)) return false;
    Paint.Assign(*Entry->Picture);
    Paint.SetDrawMode(Entry->Picture->DrawMode());
    ++Reused;
    return true;
  }

  void Keep(const QByteArray& Key, const TBitmap32& Paint, const TThumbnailIcons& Icons, const QStringList& Files,
            std::optional<QString> LayerFolder) {
    auto picture = std::make_shared<TBitmap32>();
    picture->Assign(Paint);
    picture->SetDrawMode(Paint.DrawMode());
    std::vector<TThumbFileStamp> stamps;
    for (const QString& f : Files) stamps.push_back(ThumbStamp(f));
    const int64_t size = SizeOf(*picture);
    Kept.Keep(Key, TEntry{std::move(picture), Icons, std::move(stamps), std::move(LayerFolder)}, size);
  }

  void Clear() { Kept.Clear(); }
};

TThumbPictureCache& ThumbPictures() {
  static TThumbPictureCache cache;
  return cache;
}

// ---- Shared steps ----

void ThumbColourCorrection(TThumbnailRenderer& T, const TThumbnailClipCopy& C, TBitmap32& P) {
  if (C.EffectsQtData.isEmpty() || !T.FEffectsQt || P.Empty()) return;
  TVlmQtEffects& q = *T.FEffectsQt;
  q.AvrBrightClear();
  q.BlurBitmapDelete();
  q.Prepare(P);
  q.OnPaint(P);
}

void ThumbDrawCensors(const TThumbnailClipCopy& C, TBitmap32& B, int64_t TimeMs, int32_t FrameDuration) {
  if (C.Censors && !B.Empty()) C.Censors->DrawCensure(B, TimeMs, FrameDuration, 0, false, false);
}

// A tile of the thumbnail size in opaque black: what a clip whose picture cannot be read shows.
void ThumbBlackTile(const TThumbnailClipCopy& C, TBitmap32& P) {
  P.SetSize(0, 0);
  if (const TPoint tile = ThumbTile(C); ThumbSizeUsable(tile.X, tile.Y)) {
    P.SetSize(tile.X, tile.Y);
    P.Clear(kThumbBlack);
  }
}

// ---- Photos, slides and titles ----

void ThumbRenderPicture(TThumbnailRenderer& T, const TThumbnailClipCopy& C, TBitmap32& P, TVideoEffectsManager& M,
                        TThumbnailIcons& I) {
  I.Cut = I.Speed = false;
  const bool photo = C.TypeItem == tiPhoto;
  TPlxView* view = T.PlxSynchr;
  ThumbLoadTemplate(view, C);
  ThumbLog("TSynchrPreviewThread.Execute [1]");
  try {
    if (C.S.X != 0 && C.S.Y != 0) {
      const TFloatPoint f = view->Format()->Size();
      view->Format()->SetSize(TFloatPoint(f.X, float(double(f.X) / C.S.X * C.S.Y)));
    }
  } catch (...) {
  }
  ThumbLog("TSynchrPreviewThread.Execute [2]");
  TPlxPage* page = ThumbFirstPage(view);
  // R falls back to the project's video size when a term is not set.
  TPoint r = C.R;
  if (r.X <= 0 || r.Y <= 0) r = C.VideoWH;

  // The picture of this clip alone: never what a previous request left.
  P.SetSize(0, 0);
  if (photo || !page) {
    int32_t maxW = photo ? 3840 : -1, maxH = photo ? 2160 : -1;
    // A photo read no larger than the box it is shown in needs (a crop keeps the sizes its
    // rectangle is stated in).
    if (photo && !C.CropInfo.FApply && C.PhotoSize.X > 0 && C.PhotoSize.Y > 0)
      if (const double side = ThumbSourceSide(C, C.PhotoSize); side > 0) {
        const double k = side / std::min(C.PhotoSize.X, C.PhotoSize.Y);
        const int64_t w = int64_t(std::ceil(C.PhotoSize.X * k)), h = int64_t(std::ceil(C.PhotoSize.Y * k));
        if (k < 1 && w <= maxW && h <= maxH) {
          maxW = int32_t(std::max<int64_t>(1, w));
          maxH = int32_t(std::max<int64_t>(1, h));
        }
      }
    LoadPictureToBitmap32(&P, C.PictureFile, maxW, maxH);
    P.SetDrawMode(dmBlend);
    if (P.Empty()) {
      // A picture that does not load gives a black tile.
      T.Failed = true;
      ThumbBlackTile(C, P);
      return;
    }
    ThumbDrawCensors(C, P, 0, 0);
  } else {
    // The page printed at the size it is shown: a portrait project's page is centred on the tile
    // at the project's ratio, a landscape one is fitted as it is.
    const TFloatPoint f = view->Format()->Size();
    const bool portrait = r.X > 0 && r.Y > 0 && r.Y >= r.X;
    const double k = portrait ? ThumbComposeScale(C, f.X, double(f.X) / r.X * r.Y, true)
                              : ThumbComposeScale(C, f.X, f.Y, false);
    if (k < 1) {
      ThumbScalePage(view, k);
      // The print's size in whole pixels of the page's (a fraction above one would add a row).
      const int64_t w = Round(f.X * k), h = Round(f.Y * k);
      if (ThumbSizeUsable(w, h)) ThumbFilled(P, int32_t(w), int32_t(h), 0);
    }
    page->Fill()->SetEnable(true);
    ThumbLog("TSynchrPreviewThread.Execute [2-1]");
    ThumbPrintPage(page, P);
    ThumbLog("TSynchrPreviewThread.Execute [2-2]");
  }
  if (photo) ThumbColourCorrection(T, C, P);

  const int32_t angle = M.AngleRotate();
  if (C.PanZoomInfo.Apply) {
    TFloatPoint ref(float(C.OrigSize.X), float(C.OrigSize.Y));
    if (photo && C.PhotoSize.Y > 0) ref = TFloatPoint(float(Round(double(P.Height()) / C.PhotoSize.Y * C.PhotoSize.X)),
                                                    float(P.Height()));
    ThumbPanZoom(P, C, M, angle, ref);
  } else if (C.CropInfo.FApply) {
    ThumbCrop(P, C.CropInfo);
  }
  const TUpdateVideo& u = C.UpdateVideo;
  const int32_t plus = u.AutoContrastAndSatur ? 20 : 0;
  if (TSysBCSHEffect* bcsh = M.SysBCSHEffect()) {
    bcsh->SetValues(TBCSHValues{u.Brightness, u.Contrast + plus, u.Saturation + plus, u.Hue});
    bcsh->Enabled = true;
  }
  ThumbLog("TSynchrPreviewThread.Execute [3]");
  const bool flipH = EffectSwitchedOn(M.FlipHEffect()), flipV = EffectSwitchedOn(M.FlipVEffect());
  // A photo is turned here; slides and titles are turned by the chain itself.
  if (photo) {
    TurnPictureByAngle(P, angle);
    M.IgnoreRotate = true;
  }
  M.IgnoreFlip = true;
  M.SetEffectRect(P.BoundsRect());
  M.OnOutputPaint(P, false);
  M.IgnoreRotate = false;
  if (flipH) P.FlipHorz();
  if (flipV) P.FlipVert();
  ThumbLog("TSynchrPreviewThread.Execute [4]");
  I.Crop = C.CropInfo.FApply;

  I.Text = CountTextLayersWithText(view) > 0;
  if (photo) {
    // The page: the clip's own size at the project's ratio, else the main window's layer format,
    // which is the project's video size.
    TPoint f;
    if (C.Size.X > 0 && C.Size.Y > 0) {
      f = C.Size;
      if (C.R.X > 0 && C.R.Y > 0) f.Y = int32_t(Round(double(C.Size.X) / C.R.X * C.R.Y));
    } else if (C.VideoWH.X > 0 && C.VideoWH.Y > 0) {
      f = C.VideoWH;
      if (C.R.X > 0 && C.R.Y > 0) f.Y = int32_t(Round(double(f.X) / C.R.X * C.R.Y));
    }
    if (f.X > 0 && f.Y > 0) LimitFrameSize(f, true, 3840, 2160, false);
    // A photo whose document has no page keeps its picture; the delivery fits it.
    if (!page || !ThumbSizeUsable(f.X, f.Y)) {
      ThumbLog("TSynchrPreviewThread.Execute [7]");
      return;
    }
    // The page at the size it is shown.
    const double k = ThumbComposeScale(C, f.X, f.Y, true);
    if (k < 1) f = TPoint(std::max<int32_t>(1, int32_t(Round(f.X * k))), std::max<int32_t>(1, int32_t(Round(f.Y * k))));
    view->Format()->SetSize(TFloatPoint(float(f.X), float(f.Y)));
    page->Fill()->SetSolid(0);
    TThumbnailClipCopy placed = C;
    placed.R = r;
    ThumbScalePlacement(placed, k);
    ThumbPlaceOnPage(placed, P, f.X, f.Y);
    ThumbPrintPage(page, P);
  } else {
    ThumbLog("TSynchrPreviewThread.Execute [5]");
    ThumbLog("TSynchrPreviewThread.Execute [6]");
    ThumbLog("TSynchrPreviewThread.Execute [7]");
    if (r.X > 0 && r.Y > 0 && P.Width() > 0 && double(P.Width()) / r.X * r.Y >= P.Width()) {
      // A portrait project: the slide padded to the project's ratio on transparent black first.
      ThumbCentreOn(P, P.Width(), int32_t(Round(double(P.Width()) / r.X * r.Y)), 0);
    } else {
      ThumbLog("TSynchrPreviewThread.Execute [7]");
      return;  // a landscape slide or title is fitted only by the delivery
    }
  }
  const bool blackBack = C.BlurInfo.UseBackgroundBlur && C.PositionInfo.Tp == 1 && photo;
  const TPoint tile = ThumbTile(C);
  ThumbCentreOn(P, tile.X, tile.Y, blackBack ? kThumbBlack : kThumbDarkGrey);
  ThumbLog("TSynchrPreviewThread.Execute [7]");
}

// ---- Video files ----

// The decoder's current frame into B, every alpha opaque; False without a picture.
bool ThumbGrabNew(TDecoderCustom& D, TBitmap32& B) {
  QImage frame;
  if (!D.CopyToBitmap(frame) || frame.isNull()) return false;
  B.FromImage(frame);
  for (int32_t y = 0; y < B.Height(); ++y) {
    TColor32* row = B.ScanLine(y);
    for (int32_t x = 0; x < B.Width(); ++x) row[x] |= 0xFF000000u;
  }
  return !B.Empty();
}

// The display aspect a:b after "DAR " in the old decoder's information text; 0:0 when there is none.
TPoint ThumbDvdAspect(const QString& Info) {
  const qsizetype at = Info.indexOf(QLatin1String("DAR "));
  if (at < 0) return TPoint(0, 0);
  const qsizetype end = Info.indexOf(QLatin1Char(']'), at);
  const QString text = Info.mid(at + 4, end < 0 ? -1 : end - at - 4);
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return TPoint(0, 0);
  bool okA = false, okB = false;
  const int32_t a = text.left(colon).trimmed().toInt(&okA), b = text.mid(colon + 1).trimmed().toInt(&okB);
  return okA && okB ? TPoint(a, b) : TPoint(0, 0);
}

// Info before a probe: nothing known.
void ThumbProbeReset(TVideoStreamInfo& Info) {
  Info = TVideoStreamInfo{};
  Info.StartTime = Info.StartTimeScaled = Info.Duration = Info.DurationScaled = -1;
  Info.BitRate = Info.Height = Info.Width = -1;
  Info.DisplayAspectRatio = -1.0f;
  Info.FrameRate = AVRational{-1, -1};
}

// The information of the video stream of the file D has open: the first one when it states a
// length, else the last that does, else the first with the file's length. Rotation, when given,
// receives the turn stated in the file's information (new decoder only). The thumbnail probes on
// the opening it decodes from, so a file is opened once per thumbnail.
void ThumbProbeOpened(TDecoderCustom& D, bool Dvd, TVideoStreamInfo& Info, int32_t* Rotation) {
  ThumbProbeReset(Info);
  const int32_t first = D.FirstVideoStreamIndex();
  if (first >= 0) {
    if (Dvd) D.Decode(first);
    else if (Rotation) *Rotation = ThumbnailRotationFromInfo(D.FileInfoText(), *Rotation);
    const TVideoStreamInfo head = D.VideoStreamInfo(first);
    if (head.DurationScaled > 0 || head.Duration > 0) {
      Info = head;
    } else {
      bool found = false;
      const int32_t streams = D.VideoStreamCount() + D.AudioStreamCount() + D.SubtitleStreamCount();
      for (int32_t i = 0; i < streams; ++i) {
        const TVideoStreamInfo s = D.VideoStreamInfo(i);
        if (s.Width > 0 && (s.DurationScaled > 0 || s.Duration > 0)) {
          Info = s;
          found = true;
        }
      }
      if (!found) {
        Info = head;
        Info.DurationScaled = D.FileStreamInfo().Duration;
      }
    }
    if (Dvd) {
      const TPoint dar = ThumbDvdAspect(D.FileInfoText());
      if ((dar.X > 1 || dar.Y > 1) && dar.X != 0) Info.Height = int32_t(Round(double(Info.Width) / dar.X * dar.Y));
    } else if (Info.Duration < 1 && D.FileStreamInfo().Duration > 0) {
      Info.Duration = D.FileStreamInfo().Duration;
    }
  }
}

// The old decoder's frame into B when it is a 32-bit one (alpha as it comes); else B stays.
bool ThumbGrabOld(TDecoderCustom& D, TBitmap32& B) {
  QImage frame;
  if (!D.CopyToBitmap(frame) || frame.isNull() || frame.depth() != 32) return false;
  B.FromImage(frame);
  return !B.Empty();
}

// The frame at Position (µs) of a DVD source through the old decoder: three seeks tried in turn,
// then decoding up to Position; when every seek fails, the first frame.
bool ThumbDecodeDvdFrameAt(TDecoderCustom& D, const QString& FileName, int64_t Position, TBitmap32& B,
                           TVideoStreamInfo& Probe) {
  bool grabbed = false;
  const bool opened = D.LoadFile(FileName);
  if (opened) ThumbProbeOpened(D, true, Probe, nullptr);
  if (opened && D.FirstVideoStreamIndex() >= 0) {
    const int32_t stream = D.FirstVideoStreamIndex();
    D.Decode(stream);
    if (D.Seek(Position, {}) || D.Seek(Position, {sfBackward}) || D.Seek(Position, {sfAny})) {
      if (D.Decode(-1, Position) && Position > 0 && QFileInfo(FileName).suffix().toUpper() == QLatin1String("MTS"))
        for (int i = 0; i < 6; ++i) D.Decode(stream);
      grabbed = ThumbGrabOld(D, B);
    } else {
      D.CloseFile();
      if (D.LoadFile(FileName) && D.Decode(D.FirstVideoStreamIndex())) grabbed = ThumbGrabOld(D, B);
    }
  }
  D.CloseFile();
  return grabbed;
}

// The frame at Position (µs) of FileName through Filters into B: a backward seek, then frames up to
// within the tolerance, then one more (at 0 the stream's second frame). False without a frame.
bool ThumbDecodeFrameAt(TDecoderCustom& D, const QString& FileName, int64_t Position, const QString& Filters,
                        TBitmap32& B, TVideoStreamInfo& Probe) {
  bool grabbed = false;
  if (auto* ff = dynamic_cast<TDecoderNew*>(&D); ff && ff->FFDecoder()) ff->FFDecoder()->SetVideoFilters(Filters);
  const bool opened = D.LoadFile(FileName);
  if (opened) ThumbProbeOpened(D, false, Probe, nullptr);
  if (opened && D.FirstVideoStreamIndex() >= 0) {
    D.Decode(-1);
    if (Position != 0 && !D.Seek(Position, {sfBackward})) {
      D.CloseFile();
      if (D.LoadFile(FileName) && D.Decode(-1)) grabbed = ThumbGrabNew(D, B);
    } else {
      // The tolerance: Trunc(rate x 1000) µs, none for a stream that states no rate.
      const AVRational rate = D.FirstVideoStreamInfo().FrameRate;
      const int64_t tolerance = rate.num > 0 && rate.den > 0 ? int64_t(double(rate.num) / rate.den * 1000) : 0;
      while (D.FrameInfo().PTS == AV_NOPTS_VALUE || D.FrameInfo().PTS < Position - tolerance)
        if (!D.Decode(-1)) break;
      if (D.Decode(-1)) grabbed = ThumbGrabNew(D, B);
    }
  }
  D.CloseFile();
  return grabbed;
}

// W x Round(W / X x Y) for an aspect X:Y with both terms not 0 and not 1:1.
bool ThumbApplyAspect(TBitmap32& P, TPoint A) {
  if (A.X == 0 || A.Y == 0 || (A.X == 1 && A.Y == 1) || P.Empty()) return false;
  const int64_t h = Round(double(P.Width()) / A.X * A.Y);
  if (h >= 1 && h <= 16384) ResizeBitmap32(&P, P.Width(), int32_t(h), false);
  return true;
}

// The frame of the clip at Position (µs) into P: decoded into the renderer's own picture (emptied
// first, so a file that does not decode never shows the previous clip's frame), the user's display
// aspect, the censorship areas at that time. Probe receives the file's stream information.
bool ThumbDecodeClipFrame(TThumbnailRenderer& T, const TThumbnailClipCopy& C, TDecoderCustom* D, bool Dvd,
                          int64_t Position, const QString& Filters, TBitmap32& P, TVideoStreamInfo& Probe) {
  T.BufBitMap.SetSize(0, 0);
  ThumbProbeReset(Probe);
  if (!D) return false;
  bool grabbed = false;
  if (Dvd) {
    grabbed = ThumbDecodeDvdFrameAt(*D, C.VideoFile, Position, T.BufBitMap, Probe);
  } else {
    if (!T.Frames) T.Frames = std::make_unique<TThumbnailRenderer::TFrameCache>();
    const QFileInfo file(C.VideoFile);
    const TThumbnailRenderer::TFrameCache::TKey key{C.VideoFile, file.size(),
                                                    file.lastModified().toMSecsSinceEpoch(), Position, Filters};
    if (const auto* kept = T.Frames->Find(key)) {
      T.BufBitMap.Assign(kept->Frame);
      Probe = kept->Probe;
      grabbed = true;
    } else {
      grabbed = ThumbDecodeFrameAt(*D, C.VideoFile, Position, Filters, T.BufBitMap, Probe);
      if (grabbed && !T.BufBitMap.Empty()) T.Frames->Keep(key, T.BufBitMap, Probe);
    }
  }
  if (!grabbed || T.BufBitMap.Empty()) return false;
  if (C.DARUserInfo.X > 0 && C.DARUserInfo.Y > 0) ThumbApplyAspect(T.BufBitMap, C.DARUserInfo);
  ThumbDrawCensors(C, T.BufBitMap, Position / 1000, int32_t(C.FrameDuration));
  P.Assign(T.BufBitMap);
  return true;
}

void ThumbRenderVideo(TThumbnailRenderer& T, const TThumbnailClipCopy& C, TBitmap32& P, TVideoEffectsManager& M,
                      TThumbnailIcons& I) {
  const int32_t angle = M.AngleRotate();
  const int32_t d = angle - C.MetaAngle;
  I.Rotate = d != 0;
  // DVD names go to the old back-end's decoder; without its library the request gives a black tile.
  const bool dvd = IsDVDFileName(C.VideoFile);
  TDecoderCustom* decoder = dvd ? T.DecoderLoadOld.get() : T.DecoderLoadNew.get();
  I.Speed = C.UpdateVideo.SpeedVideo != 1.0f;
  const TUpdateVideo& u = C.UpdateVideo;
  const int32_t plus = u.AutoContrastAndSatur ? 20 : 0;
  QString filters = ThumbnailVideoFilters(u.Brightness, u.Contrast + plus, u.Saturation + plus, u.Hue);
  // The frame decoded no larger than the box it is shown in needs, scaled in the decoder's filters.
  int32_t decodeW = 0;
  if (!dvd && C.VideoSize.X > 0 && C.VideoSize.Y > 0) {
    const TPoint size(int32_t(Round(C.VideoSize.X)), int32_t(Round(C.VideoSize.Y)));
    if (const double side = ThumbSourceSide(C, size); side > 0) {
      const double k = side / std::max(C.VideoSize.X, C.VideoSize.Y);
      const int32_t w = (int32_t(std::ceil(C.VideoSize.X * k)) + 1) / 2 * 2;
      if (k < 1 && w >= 2 && w < C.VideoSize.X) {
        decodeW = w;
        filters += QStringLiteral(", scale=w=%1:h=-1").arg(w);
      }
    }
  }
  // For video files these corrections travel in the filter text.
  TSysBCSHEffect* bcsh = M.SysBCSHEffect();
  if (bcsh) {
    bcsh->SetValues(TBCSHValues{});
    bcsh->Enabled = false;
  }

  // The frame of this clip alone: a file that does not decode gives a black tile.
  P.SetSize(0, 0);
  TVideoStreamInfo info;
  const bool decoded = ThumbDecodeClipFrame(T, C, decoder, dvd, C.CutBegin * 1000, filters, P, info);
  I.Cut = C.CutBegin > 0 || (info.DurationScaled >= 0 && C.CutEnd < info.DurationScaled / 1000);
  if (!decoded || P.Empty()) {
    T.Failed = true;
    ThumbBlackTile(C, P);
    return;
  }
  // A frame decoded smaller: the sizes stated in the file's pixels taken at its scale.
  const double kd = decodeW > 0 && info.Width > 0 && P.Width() < info.Width ? double(P.Width()) / info.Width : 1;
  P.SetDrawMode(dmBlend);
  ThumbColourCorrection(T, C, P);
  if (!ThumbApplyAspect(P, C.DARUserInfo)) ThumbApplyAspect(P, C.DARInfo);
  if (C.PanZoomInfo.Apply) {
    ThumbPanZoom(P, C, M, d, TFloatPoint(float(C.VideoSize.X * kd), float(C.VideoSize.Y * kd)));
  } else if (C.CropInfo.FApply) {
    TCropInfo crop = C.CropInfo;
    if (kd < 1) {
      const auto at = [kd](int32_t V) { return int32_t(Round(V * kd)); };
      crop.SrcSize = TPoint(at(crop.SrcSize.X), at(crop.SrcSize.Y));
      crop.X = at(crop.X);
      crop.Y = at(crop.Y);
      crop.W = std::max<int32_t>(1, at(crop.W));
      crop.H = std::max<int32_t>(1, at(crop.H));
    }
    if (crop.SrcSize.X > 0 && crop.SrcSize.Y > 0) ResizeBitmap32(&P, crop.SrcSize.X, crop.SrcSize.Y, false);
    ThumbCrop(P, crop);
  }
  P.SetDrawMode(dmBlend);
  if (P.Width() > 3840) ResizeBitmap32Fit(&P, 3840, int32_t(3840.0 / P.Width() * P.Height()), true);
  TurnPictureByAngle(P, angle);
  M.IgnoreRotate = true;
  M.IgnoreFlip = true;
  if (bcsh) {
    // A DVD frame did not pass the filter text: its chain's automatic adjustments are painted once.
    bcsh->Enabled = dvd;
    if (dvd) bcsh->OnPaint32(P);
  }
  M.SetEffectRect(P.BoundsRect());
  M.OnOutputPaint(P, false);
  M.IgnoreRotate = false;
  if (EffectSwitchedOn(M.FlipHEffect())) P.FlipHorz();
  if (EffectSwitchedOn(M.FlipVEffect())) P.FlipVert();
  if (bcsh) bcsh->Enabled = false;
  I.Crop = C.CropInfo.FApply;

  // The clip's layers: its document's first page, transparent, shows the picture placed on a page
  // bitmap at the project's ratio (its video size when the ratio is not set) under the layers.
  TPlxView* view = T.PlxSynchr;
  view->SetEnable(false);
  ThumbLoadTemplate(view, C);
  if (TPlxPage* first = ThumbFirstPage(view)) {
    first->Fill()->SetSolid(0);
    first->Fill()->Picture()->SetEnable(true);
    first->Fill()->SetEnable(!C.LayersData.isEmpty());
    first->SetEnable(true);
  }
  view->SetEnable(true);
  I.Text = CountTextLayersWithText(view) > 0;
  if (TPlxPage* page = ThumbFirstPage(view)) {
    TFloatPoint f = view->Format()->Size();
    TPoint r = C.R;
    const bool own = r.X == 0 || r.Y == 0;
    if (own) r = C.VideoWH;
    // The page at the size it is shown.
    const double k = ThumbComposeScale(C, f.X, own ? double(f.Y) : double(f.X) / r.X * r.Y, true);
    if (k < 1) {
      ThumbScalePage(view, k);
      f = view->Format()->Size();
    }
    const int64_t pw = Round(f.X), ph = own ? Round(f.Y) : Round(double(f.X) / r.X * r.Y);
    if (ThumbSizeUsable(pw, ph)) {
      TThumbnailClipCopy placed = C;
      placed.R = r;
      ThumbScalePlacement(placed, k);
      ThumbPlaceOnPage(placed, P, int32_t(pw), int32_t(ph));
      ThumbPrintPage(page, P);
    }
  }
  const bool blackBack = C.BlurInfo.UseBackgroundBlur && C.PositionInfo.Tp == 1;
  const TPoint tile = ThumbTile(C);
  ThumbCentreOn(P, tile.X, tile.Y, blackBack ? kThumbBlack : kThumbDarkGrey);
}
}  // namespace

QStringList LayerDocumentPictures(TPlxView* V) {
  QStringList names;
  if (!V) return names;
  for (int32_t p = 0; p < V->Pages()->Count(); ++p) {
    auto* page = dynamic_cast<TPlxPage*>(V->Pages()->Item(p));
    if (!page) continue;
    for (int32_t i = 0; i < page->Layers()->Count(); ++i)
      if (auto* layer = dynamic_cast<TPlxLayerPicture*>(page->Layers()->Item(i)); layer && layer->Image())
        names << layer->Image()->FileName();
    if (const TPlxPicture* picture = page->Fill() ? page->Fill()->Picture() : nullptr) names << picture->FileName();
  }
  names.removeAll(QString());
  return names;
}

void ThumbIcons(const TThumbnailClipCopy& C, TVideoEffectsManager& M, TThumbnailIcons& I) {
  I = TThumbnailIcons{};
  bool curves = false;
  for (int32_t i = 0; i < M.ImageEffectsCount(); ++i) {
    const TImageEffect* e = M.GetImageEffect(i);
    if (!EffectSwitchedOn(e)) continue;
    if (dynamic_cast<const TCurvesEffect*>(e)) curves = true;
    else if (!dynamic_cast<const TRotateEffect*>(e) && !dynamic_cast<const TFlipHEffect*>(e) &&
             !dynamic_cast<const TFlipVEffect*>(e))
      I.Effect = true;
  }
  for (int32_t i = 0; i < M.SysEffectsCount(); ++i)
    if (const TImageEffect* e = M.GetSysEffect(i); EffectSwitchedOn(e) && dynamic_cast<const TRotateEffect*>(e))
      I.Rotate = true;
  I.Sound = C.HasAudio;
  I.Mute = C.Mute;
  const TUpdateVideo& u = C.UpdateVideo;
  const int32_t plus = u.AutoContrastAndSatur ? 20 : 0;
  I.Improve = curves || u.Brightness != 0 || u.Contrast + plus != 0 || u.Saturation + plus != 0 || u.Hue != 0 ||
              u.AutoLevels || u.AutoContrastAndSatur || u.VideoStabFilter > 0 || !C.EffectsQtData.isEmpty();
  I.PanZoom = C.PanZoomInfo.Apply;
}

TThumbnailClipCopy CopyClipForWorkers(const TVideoItem& Item, const TFrame* Frame) {
  TThumbnailClipCopy c;
  const TVideoItem* v = &Item;
  c.Valid = true;
  c.Offline = v->Offline();
  c.ID = v->ID();
  c.TypeItem = v->TypeItem;
  c.OrigSize = v->OrigSize;
  c.Size = v->Size;
  c.HasAudio = v->AudioList && !v->AudioList->AudioFiles.empty();
  c.Mute = v->Mute;
  c.Volume = v->Volume;
  c.GainVolume = v->GainVolume;
  c.Duration = v->Duration;
  c.Transition = v->Transition;
  c.AngleRotate = v->GetAngleRotate();
  c.UpdateVideo = v->UpdateVideo;
  c.PositionInfo = v->PositionInfo;
  c.CropInfo = v->CropInfo;
  c.PanZoomInfo = v->PanZoomInfo;
  c.BlurInfo = v->BlurInfo;
  c.EffectsData = v->EffectsData;
  c.EffectsQtData = v->EffectsQtData;
  c.LayersData = v->LayersData;
  c.PlxTempDir = v->PlxTempDir();
  c.BackgroundColor = v->BackgroundColor();
  c.UseBackgroundColor = v->UseBackgroundColor();
  c.CutBegin = v->CutBegin;
  if (const TCensors* censors = v->Censors(); censors && censors->Active()) {
    auto copy = std::make_shared<TCensors>();
    copy->Assign(*censors);
    c.Censors = std::move(copy);
  }
  if (Frame && Frame->VolumeMapControl && Frame->VolumeMapControl->Count() > 0) {
    auto copy = std::make_shared<TVolumeMapControl>();
    copy->Assign(Frame->VolumeMapControl.get());
    c.Envelope = std::move(copy);
  }
  if (const auto* photo = dynamic_cast<const TVideoItemPhoto*>(v)) {
    c.PictureFile = photo->PhotoFile;
    c.PhotoSize = photo->PhotoSize;
  } else if (const auto* slide = dynamic_cast<const TVideoItemSlide*>(v)) {
    c.PictureFile = slide->SlideFile;
    c.TemplateFile = slide->SlideTemplateFile;
  } else if (const auto* title = dynamic_cast<const TVideoItemTitles*>(v)) {
    c.PictureFile = title->TitleFile;
    c.TemplateFile = title->TitleTemplateFile;
    c.PathImage = title->PathImage;
  } else if (const auto* file = dynamic_cast<const TVideoItemFile*>(v)) {
    c.VideoFile = file->VideoFile;
    c.VideoSize = file->VideoSize;
    c.DARInfo = file->DARInfo;
    c.DARUserInfo = file->DARUserInfo;
    c.OrigDARInfo = file->OrigDARInfo;
    c.MetaAngle = file->MetaInfo.AngleRotate;
    c.CutEnd = file->CutEnd;
    c.FrameDuration = file->FrameDuration();
    c.FrameRate = file->FrameRate;
    c.Interlaced = file->Interlaced();
    c.AudioStreamCount = file->AudioStreamCount();
  }
  return c;
}

QString ThumbnailVideoFilters(int32_t B, int32_t C, int32_t Sa, int32_t H) {
  QString eq = QStringLiteral("eq=") + FloatToStr(C / 100.0 + 1) + QStringLiteral(":0:1");
  eq.replace(QLatin1Char(','), QLatin1Char('.'));
  const auto two = [](float V) { return FloatToStrF(double(V), ffFixed, 15, 2).replace(QLatin1Char(','), QLatin1Char('.')); };
  return eq + QStringLiteral(", hue=b=") + two(float(B / 10.0)) + QStringLiteral(":s=") + two(float(Sa / 100.0 + 1)) +
         QStringLiteral(":H=") + two(float(H / 100.0 * M_PI));
}

int32_t ThumbnailRotationFromInfo(const QString& InfoText, int32_t Default) {
  const qsizetype at = InfoText.indexOf(QLatin1String("rotate"));
  if (at < 0) return Default;
  QString rest = InfoText.mid(at + 6).trimmed();
  rest = rest.mid(1).trimmed();
  qsizetype end = rest.indexOf(QLatin1Char('\r'));
  if (end < 0) end = rest.indexOf(QLatin1Char(' '));
  bool ok = false;
  const int32_t value = rest.left(end).trimmed().toInt(&ok);
  return ok ? value : Default;
}

// ---- The queue ----

void ThumbnailQueueAddUnique(int32_t Index, bool) {
  TThumbnailClipCopy copy = ThumbCopyClip(Index);
  {
    std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
    const int32_t at = ThumbQueueFindLocked(Index);
    if (at >= 0) ThumbnailQueue[size_t(at)].Clip = std::move(copy);
    else ThumbnailQueue.push_back(TThumbnailRequest{Index, std::move(copy)});
  }
  ThumbWake();
}

void ThumbnailQueuePush(int32_t Index) {
  TThumbnailClipCopy copy = ThumbCopyClip(Index);
  {
    std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
    ThumbnailQueue.push_back(TThumbnailRequest{Index, std::move(copy)});
  }
  ThumbWake();
}

void ThumbnailQueuePop() {
  std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
  if (!ThumbnailQueue.empty()) ThumbnailQueue.pop_front();
}

void ThumbnailQueueClear() {
  std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
  ThumbnailQueue.clear();
}

int32_t ThumbnailQueueIndexOf(int32_t Index) {
  std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
  return ThumbQueueFindLocked(Index);
}

int32_t ThumbnailQueueCount() {
  std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
  return static_cast<int32_t>(ThumbnailQueue.size());
}

// ---- Control ----

int64_t ThumbnailPicturesReused() { return ThumbPictures().Reused.load(); }

void ThumbnailPictureCacheClear() { ThumbPictures().Clear(); }

int32_t ThumbnailWorkerCount() { return std::max<int32_t>(1, AllowedProcessorCount() - 1); }

void StartThumbnailThread(TProjectSplicer* Project, QObject* Context, int32_t Workers) {
  // A repaint asked for by the renderer of a window that is gone never came.
  if (!ThumbnailThread) {
    ThumbRepaintPending = false;
    ThumbDeliveriesForget();
  }
  if (!ThumbnailThread) ThumbnailThread = new TSynchrPreviewThread(Project, Context, Workers);
}

void CloseThumbnailThread() {
  ApplicationClosing = true;
  TSynchrPreviewThread* t = ThumbnailThread;
  if (!t) return;
  t->Stop();
  t->Join();
  ThumbnailThread = nullptr;
  delete t;
  ThumbDeliveriesForget();
}

void ThumbnailThreadPause() {
  if (!ThumbnailThread) return;
  ThumbnailThread->PauseCount.fetch_add(1);
  ThumbnailThread->fPaused = true;
}

void ThumbnailThreadResume() {
  if (!ThumbnailThread) return;
  ThumbnailThread->fPaused = false;
  ThumbnailThread->Wake();
}

bool ThumbnailThreadBusy() { return ThumbnailThread && ThumbnailThread->Processing(); }

bool ThumbnailPicturesSettled() {
  {
    // A renderer takes a request and marks itself busy under the queue's lock, and posts its result
    // before it is idle again: an empty queue with no renderer busy leaves only the results posted.
    std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
    if (!ThumbnailQueue.empty() || ThumbnailThreadBusy()) return false;
  }
  std::lock_guard<std::mutex> lock(ThumbDeliverLock);
  return ThumbDeliveries.empty() && !ThumbDeliverPosted;
}

void ThumbnailThreadCancelCurrent() {
  if (!ThumbnailThread) return;
  // Under the queue's lock: a request taken before the raise is of the older generation.
  std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
  ThumbnailThread->Generation.fetch_add(1);
}

// ---- The renderer ----


// ---- What the renderer keeps ----

TThumbnailRenderer::TThumbnailRenderer() {
  // A decoder that cannot be made leaves the renderer without it: each request for it fails.
  try {
    auto decoder = std::make_unique<TDecoderNew>();
    // One frame per thumbnail: decoding threads would cost more to start than they save.
    if (decoder->FFDecoder()) {
      decoder->FFDecoder()->SetBitmapBitsPixel(32);
      decoder->FFDecoder()->SetDecodeThreadCount(1);
    }
    DecoderLoadNew = std::move(decoder);
  } catch (...) {
  }
  try {
    DecoderLoadOld = CreateOldDecoder();
  } catch (...) {
  }
}

TThumbnailRenderer::~TThumbnailRenderer() {
  try {
    if (PlxSynchr) PlxSynchr->Free();
  } catch (...) {
  }
}

void TThumbnailRenderer::Render(const TThumbnailClipCopy& Clip, TBitmap32& Paint, TThumbnailIcons& Icons) {
  if (!PlxSynchr) PlxSynchr = TPlxView::Create(nullptr);
  FilesRead.clear();
  Failed = LayersNameFiles = false;
  if (!Clip.Offline) {
    if (Clip.TypeItem == tiVideo) FilesRead << Clip.VideoFile;
    else FilesRead << Clip.PictureFile;
  }
  TVideoEffectsManager manager;
  manager.VideoOverlayEffectPlayerFlag = false;
  if (!Clip.EffectsQtData.isEmpty()) {
    if (!FEffectsQt) FEffectsQt = std::make_unique<TVlmQtEffects>();
    FEffectsQt->LoadFromString(Clip.EffectsQtData);
  } else if (FEffectsQt) {
    FEffectsQt->Clear(true, true, true);
  }
  if (Clip.EffectsData.isEmpty()) manager.ClearEffects();
  else manager.LoadFromString(Clip.EffectsData, true, false);
  ThumbIcons(Clip, manager, Icons);
  if (Clip.Offline) {
    Paint.SetSize(0, 0);
    if (ThumbSizeUsable(Clip.S.X, Clip.S.Y)) DrawMissingMediaPicture(Paint, Clip.S.X, Clip.S.Y);
    return;
  }
  if (Clip.TypeItem == tiVideo) ThumbRenderVideo(*this, Clip, Paint, manager, Icons);
  else if (Clip.TypeItem == tiPhoto || Clip.TypeItem == tiSlide || Clip.TypeItem == tiTitle)
    ThumbRenderPicture(*this, Clip, Paint, manager, Icons);
  else return;
  if (!Clip.LayersData.isEmpty()) {
    const QStringList named = LayerDocumentPictures(PlxSynchr);
    LayersNameFiles = !named.isEmpty();
    FilesRead << named;
  }
}

TSynchrPreviewThread::TSynchrPreviewThread(TProjectSplicer* Project, QObject* Context, int32_t Workers)
    : FProject(Project), FContext(Context) {
  const int32_t count = Workers > 0 ? Workers : ThumbnailWorkerCount();
  // Every worker is made before any starts: a worker reads the others' hands.
  for (int32_t i = 0; i < count; ++i) {
    auto w = std::make_unique<TWorker>();
    w->Renderer = std::make_unique<TThumbnailRenderer>();
    // A stop or a pause ends the decode under way at once (a paused request is rendered again later).
    if (auto* New = dynamic_cast<TDecoderNew*>(w->Renderer->DecoderLoadNew.get()); New && New->FFDecoder())
      New->FFDecoder()->SetInterrupt([this] { return FAbort.load() || fPaused.load() || ApplicationClosing; });
    FWorkers.push_back(std::move(w));
  }
  for (const auto& w : FWorkers) {
    TWorker* worker = w.get();
    worker->Thread = std::thread([this, worker] { Execute(*worker); });
  }
}

TSynchrPreviewThread::~TSynchrPreviewThread() {
  Stop();
  Join();
}

void TSynchrPreviewThread::Stop() {
  FAbort = true;
  Wake();
}

void TSynchrPreviewThread::Join() {
  for (const auto& w : FWorkers)
    if (w->Thread.joinable()) w->Thread.join();
}

bool TSynchrPreviewThread::InHandLocked(int32_t Index) const {
  return std::any_of(FWorkers.begin(), FWorkers.end(), [Index](const auto& W) { return W->InHand == Index; });
}

void TSynchrPreviewThread::Wake() {
  // Taking the lock orders the change before the renderer's next look at its wait condition.
  { std::lock_guard<std::mutex> lock(ThumbnailQueueLock); }
  ThumbnailQueueWake.notify_all();
}

void TSynchrPreviewThread::RenderRequest(const TThumbnailClipCopy& Clip, TBitmap32& Paint, TThumbnailIcons& Icons) {
  TThumbnailRenderer renderer;
  renderer.Render(Clip, Paint, Icons);
}

void TSynchrPreviewThread::Execute(TWorker& W) {
  // Thumbnails take only the processor time nothing else wants: the window thread, which queues
  // them in the middle of an edit or an undo, is never put aside for them.
  IdleThisWorkerThread();

  while (!FAbort) {
    TThumbnailRequest request;
    uint32_t gen = 0;
    {
      std::unique_lock<std::mutex> lock(ThumbnailQueueLock);
      // The first entry whose index no other worker has in hand.
      size_t at = 0;
      const auto takeable = [&] {
        for (at = 0; at < ThumbnailQueue.size(); ++at)
          if (!InHandLocked(ThumbnailQueue[at].Index)) return true;
        return false;
      };
      ThumbnailQueueWake.wait(lock, [&] { return FAbort || ApplicationClosing || (!fPaused && takeable()); });
      if (FAbort || ApplicationClosing) break;
      ++fBusy;
      request = std::move(ThumbnailQueue[at]);
      ThumbnailQueue.erase(ThumbnailQueue.begin() + std::ptrdiff_t(at));
      W.InHand = request.Index;
      gen = Generation.load();
      // A pause that came just after the request was taken: not busy until it is lifted.
      if (fPaused) {
        --fBusy;
        ThumbnailQueueWake.wait(lock, [this] { return FAbort || ApplicationClosing || !fPaused; });
        if (FAbort || ApplicationClosing) {
          W.InHand = -1;
          break;
        }
        ++fBusy;
      }
    }
    try {
      if (request.Clip.Valid && !ApplicationClosing && request.Index >= 0 && Generation.load() == gen) {
        if (AppLog) AppLog->LogI(QStringLiteral("TSynchrPreviewThread.Execute while bgn"));
        if (ThumbnailRenderHook) ThumbnailRenderHook(request.Index);
        auto paint = std::make_shared<TBitmap32>();
        TThumbnailIcons icons;
        const QByteArray key = ThumbCacheKey(request.Clip);
        if (key.isEmpty() || !ThumbPictures().Find(key, request.Clip.PlxTempDir, *paint, icons)) {
          const uint32_t pauses = PauseCount.load();
          W.Renderer->Render(request.Clip, *paint, icons);
          // Kept unless it is the black tile of a picture that did not read, or a pause or a stop
          // came while it rendered (which may have cut its decode short).
          if (!key.isEmpty() && !W.Renderer->Failed && PauseCount.load() == pauses && !fPaused && !FAbort &&
              !ApplicationClosing)
            ThumbPictures().Keep(key, *paint, icons, W.Renderer->FilesRead,
                                 W.Renderer->LayersNameFiles ? std::optional<QString>(request.Clip.PlxTempDir)
                                                             : std::nullopt);
        }
        const int32_t index = request.Index;
        const bool cancelled = Generation.load() != gen;
        if (fPaused && !FAbort && !ApplicationClosing) {
          // Paused while it rendered (its decode was cut short): the request goes back to the head
          // of the queue, unless it was queued again meanwhile, and is rendered once the pause ends.
          std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
          if (!cancelled && std::none_of(ThumbnailQueue.begin(), ThumbnailQueue.end(),
                                         [index](const TThumbnailRequest& R) { return R.Index == index; }))
            ThumbnailQueue.push_front(std::move(request));
        } else if (!cancelled && ThumbnailQueueIndexOf(index) == -1) {
          Deliver(index, request.Clip, paint, icons, gen);
        }
        if (request.Clip.TypeItem != tiVideo) ThumbLog("TSynchrPreviewThread.Execute [8]");
        if (AppLog) AppLog->LogI(QStringLiteral("TSynchrPreviewThread.Execute while end"));
      }
    } catch (...) {
      // The request is lost; the next one is taken.
    }
    {
      // The hand is emptied after the result was posted: a newer picture of the index is posted after it.
      std::lock_guard<std::mutex> lock(ThumbnailQueueLock);
      W.InHand = -1;
      --fBusy;
    }
    ThumbnailQueueWake.notify_all();
  }
}

void TSynchrPreviewThread::Deliver(int32_t Index, const TThumbnailClipCopy& Clip, std::shared_ptr<TBitmap32> Paint,
                                   const TThumbnailIcons& Icons, uint32_t Gen) {
  const int32_t id = Clip.ID;
  QObject* Context = FContext;
  // The picture is fitted to the storyboard's frame here, on the renderer's thread; the window
  // fits it again only when the frame's size changed since the clip was queued.
  const TPoint Fitted = ThumbShownKnown(Clip) ? Clip.Shown : TPoint(0, 0);
  if (Fitted.X > 0) FitPictureInto(*Paint, Fitted.X, Fitted.Y);
  std::function<void()> call = [Index, id, Paint, Icons, Gen, Context, Fitted] {
    try {
      TSynchrPreviewThread* t = ThumbnailThread;
      if (!t || t->Generation.load() != Gen || !t->Project()) return;
      // Queued again meanwhile: the newer request renders it anew.
      if (ThumbnailQueueIndexOf(Index) != -1) return;
      IStoryboard* board = t->Project()->StoryBoard;
      if (!board) return;
      TFrameList& frames = board->FrameList();
      if (Index < 0 || Index >= frames.Count()) return;
      int32_t at = Index;
      TFrame* frame = frames.GetFrame(at);
      if (!frame || !frame->DataPointer || frame->DataPointer->ID() != id) {
        at = -1;
        for (int32_t i = 0; i < frames.Count(); ++i) {
          const TFrame* f = frames.GetFrame(i);
          if (f && f->DataPointer && f->DataPointer->ID() == id) {
            at = i;
            break;
          }
        }
        if (at < 0) return;
        // The clip that moved into the old position needs its own thumbnail.
        ThumbnailQueueAddUnique(Index);
        frame = frames.GetFrame(at);
      }
      frame->SetEffectIconVisible(Icons.Effect);
      frame->SetRotateIconVisible(Icons.Rotate);
      frame->SetSoundIconVisible(Icons.Sound);
      frame->SetImproveIconVisible(Icons.Improve);
      frame->SetCutIconVisible(Icons.Cut);
      frame->SetSpeedIconVisible(Icons.Speed);
      frame->SetCropIconVisible(Icons.Crop);
      frame->SetTextIconVisible(Icons.Text);
      frame->SetMuteIconVisible(Icons.Mute);
      frame->SetPanZoomIconVisible(Icons.PanZoom);
      if (Fitted.X != board->GetFrameWidth() || Fitted.Y != board->GetFrameHeight())
        FitPictureInto(*Paint, board->GetFrameWidth(), board->GetFrameHeight());
      if (!frame->Bitmap32) frame->Bitmap32 = std::make_unique<TBitmap32>();
      frame->Bitmap32->SetSize(Paint->Width(), Paint->Height());
      frame->Bitmap32->Clear(0);
      frame->Bitmap32->Draw(0, 0, *Paint);
      ThumbRepaintSoon(Context);
    } catch (...) {
    }
  };
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(ThumbDeliverLock);
    ThumbDeliveries.push_back(std::move(call));
    post = !ThumbDeliverPosted;
    ThumbDeliverPosted = true;
  }
  if (post) ThumbPostDeliverSlice(Context);
}
