// Offline clips: the state a clip keeps when its media is missing, the children of its stored element
// given back at every write, and the missing-file picture it is drawn with.
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <mutex>

#include "engine/media/DVDPlugIn.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/SimploXML.h"
#include "foundation/Consts.h"
#include "foundation/TempManager.h"
#include "platform/base/Folders.h"
#include "platform/raster/Bitmap32.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"

namespace {

// Whether E or an element below it points at an embedded record: such children are written by the
// writers from the clip's own files, never copied.
bool OfflinePointsAtRecord(const TElementDocXML& E) {
  // The test starts at the children, so E's own name is not looked at. The recursion finds a
  // BeginPos at whatever depth it lies, and one hit is enough to hold back the whole subtree.
  for (const TElementDocXML* C : E.Elements())
    if (C && (C->Name().compare(QLatin1String("BeginPos"), Qt::CaseInsensitive) == 0 || OfflinePointsAtRecord(*C)))
      return true;
  return false;
}

// Looks at direct children only and ignores case, so "cutbegin" counts as present when "CutBegin"
// is asked for.
bool OfflineHasChild(const TElementDocXML& E, const QString& Name) {
  for (const TElementDocXML* C : E.Elements())
    if (C && C->Name().compare(Name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace

// Replaces whatever offline state the clip had. A null Stored still marks the clip offline, with
// records but no element, and WriteOfflineChildren then has nothing to add. FOffline is assigned
// last, so an exception while the element is being copied leaves the former state in place.
void TVideoItem::MarkOffline(const TElementDocXML* Stored, std::vector<TOfflineRecord> Records) {
  auto State = std::make_shared<TOfflineClip>();
  if (Stored) {
    State->Element = std::make_unique<TElementDocXML>(Stored->Name());
    State->Element->SetText(Stored->Text());
    for (const TElementDocXML* C : Stored->Elements())
      if (C) State->Element->AddCopy(*C);
  }
  State->Records = std::move(Records);
  FOffline = std::move(State);
}

// Has to run after the writer has put its own children into Written, because a child already there
// wins over the stored one. With CutBegin written and CutBegin and Extra stored, just Extra is
// copied. The check sees Written as it grows, so of two stored siblings with one name the second
// is skipped.
void WriteOfflineChildren(const TVideoItem& Item, TElementDocXML* Written) {
  const TOfflineClip* State = Item.OfflineState();
  if (!Written || !State || !State->Element) return;
  for (const TElementDocXML* C : State->Element->Elements())
    if (C && C->Name() != QLatin1String("Offline") && !OfflineHasChild(*Written, C->Name()) && !OfflinePointsAtRecord(*C))
      Written->AddCopy(*C);
}

// Clears or keeps the state according to what the disk says now. A clip that was offline and whose
// file is back loses the state; a clip that was not offline is not marked here, even if its file
// is gone.
void SyncOfflineWithMedia(TVideoItem& Item, const TElementDocXML* Stored, bool WasOffline) {
  const QString File = Item.MediaFile();
  // The whole "video or photo" test is the condition of the ?: operator. Other kinds are not
  // looked up on disk: for them Missing repeats WasOffline, so they stay as they were.
  const bool Missing = Item.TypeItem == tiVideo || Item.TypeItem == tiPhoto ? !QFileInfo::exists(File) : WasOffline;
  if (WasOffline && Missing) {
    // A state already present is left alone, since MarkOffline would replace it together with its
    // records.
    if (!Item.Offline()) Item.MarkOffline(Stored);
  } else if (Item.Offline()) {
    Item.ClearOffline();
  }
}

// Gives null both for a clip that is not offline and for an unknown tag; of two records with one
// tag the first is found. The pointer leads into the clip's offline state, so do not keep it
// across MarkOffline or ClearOffline.
const TOfflineRecord* OfflineRecordOf(const TVideoItem& Item, const QString& Tag) {
  const TOfflineClip* State = Item.OfflineState();
  if (!State) return nullptr;
  for (const TOfflineRecord& R : State->Records)
    if (R.Tag.compare(Tag, Qt::CaseInsensitive) == 0) return &R;
  return nullptr;
}

void DrawMissingMediaPicture(TBitmap32& B, int32_t W, int32_t H) {
  // A QImage with a zero side is null and cannot be painted on, so both sides are raised to at
  // least 1.
  W = std::max(W, 1);
  H = std::max(H, 1);
  QImage Image(W, H, QImage::Format_ARGB32);
  Image.fill(QColor(0x26, 0x29, 0x2f));
  {
    // The inner block ends the painter, through its destructor, before FromImage reads the image.
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing);
    // Measures follow the shorter side, so the sign fits wide and tall pictures alike. At 1280 x
    // 720, S is 720, the sheet is about 236 x 302 and the fold about 71.
    const double S = std::min(W, H);
    // A sheet with a folded corner, crossed out, above the words.
    const double SheetH = S * 0.42, SheetW = SheetH * 0.78, Fold = SheetW * 0.3;
    // The sheet is centred across but sits 72% above the middle line, which leaves room for the
    // words. At 1280 x 720 it runs from about y = 142 to 445, and the text starts near 481.
    const double X = (W - SheetW) / 2.0, Y = H * 0.5 - SheetH * 0.72;
    QPainterPath Sheet;
    Sheet.moveTo(X, Y);
    Sheet.lineTo(X + SheetW - Fold, Y);
    Sheet.lineTo(X + SheetW, Y + Fold);
    Sheet.lineTo(X + SheetW, Y + SheetH);
    Sheet.lineTo(X, Y + SheetH);
    Sheet.closeSubpath();
    // Small pictures keep a visible outline: with S = 40 the factor gives 0.72, which is raised to
    // 1.
    const double Line = std::max(1.0, S * 0.018);
    P.setPen(QPen(QColor(0x9a, 0xa3, 0xad), Line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    P.setBrush(QColor(0x33, 0x37, 0x3e));
    P.drawPath(Sheet);
    // An open polyline for the flap's two inner edges; its slanted edge is already part of the
    // sheet's outline.
    P.drawPolyline(QPolygonF({QPointF(X + SheetW - Fold, Y), QPointF(X + SheetW - Fold, Y + Fold),
                              QPointF(X + SheetW, Y + Fold)}));
    P.setPen(QPen(QColor(0xe5, 0x5b, 0x4d), Line * 1.6, Qt::SolidLine, Qt::RoundCap));
    // The cross starts at 35% of the sheet's height, below the fold, which reaches down to about
    // 23% (0.3 * 0.78).
    const double M = SheetW * 0.22;
    P.drawLine(QPointF(X + M, Y + SheetH * 0.35), QPointF(X + SheetW - M, Y + SheetH * 0.85));
    P.drawLine(QPointF(X + SheetW - M, Y + SheetH * 0.35), QPointF(X + M, Y + SheetH * 0.85));
    QFont F;
    // QFont needs a pixel size above 0, and the floor of 6 holds for tiny pictures; at S = 720 the
    // size is 64.
    F.setPixelSize(std::max(6, int(S * 0.09)));
    F.setBold(true);
    P.setFont(F);
    P.setPen(QColor(0xd7, 0xdc, 0xe2));
    P.drawText(QRectF(0, Y + SheetH + S * 0.05, W, S * 0.16), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Файл не найден"));
  }
  B.FromImage(Image);
}

// The picture is written on the first call and its path reused while the file exists; if it was
// deleted, the next call writes it again. The lock is held through drawing and saving, so two
// threads cannot write the same file at once. A failed save returns an empty string and leaves
// Written unchanged, so a later call tries again.
QString MissingMediaPictureFile() {
  static std::mutex Lock;  // guards Written
  static QString Written;
  std::lock_guard<std::mutex> G(Lock);
  if (!Written.isEmpty() && QFileInfo(Written).isFile()) return Written;
  QString Folder = TempManager ? TempManager->TempPath() : QString();
  if (Folder.isEmpty()) Folder = GetSystemTempDir();
  if (!Folder.endsWith(QLatin1Char('/'))) Folder += QLatin1Char('/');
  const QString Name = Folder + QStringLiteral("missing-media.png");
  TBitmap32 B;
  DrawMissingMediaPicture(B, 1280, 720);
  if (!B.ToImage().save(Name, "PNG")) return QString();
  Written = Name;
  return Written;
}

// ---- The project's missing media ----

QStringList TProjectSplicer::MissingMediaFiles() const {
  // Paths are listed once, in the order of the frames, then the music lane, then the recordings
  // lane.
  QStringList Files;
  auto Add = [&Files](const QString& File) {
    // The list is searched before the disk is asked, so a missing file used by many clips is
    // looked up on disk once.
    if (!File.isEmpty() && !Files.contains(File) && !QFileInfo::exists(File)) Files << File;
  };
  if (StoryBoard) {
    const TFrameList& Frames = StoryBoard->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      const TVideoItem* V = FrameItem(i);
      if (!V || (V->TypeItem != tiVideo && V->TypeItem != tiPhoto)) continue;
      // The type test must stay first, as it guards the cast. A DVD clip is left out whether its
      // flag says so or its file name does.
      if (V->TypeItem == tiVideo && (static_cast<const TVideoItemFile*>(V)->isDVD || IsDVDFileName(V->MediaFile())))
        continue;
      Add(V->MediaFile());
    }
    for (const TTrackList* Lane : {&StoryBoard->LayerMusic(), &StoryBoard->LayerRecords()})
      for (int32_t i = 0; i < Lane->Count(); ++i)
        if (const TMusicTrack* T = Lane->GetTrack(i)) Add(T->FileName);
  }
  return Files;
}

// Titles and slides are not covered by MissingMediaFiles, so they are reported by place instead.
// Numbers count from 1: an offline slide in frame 4 is listed with the number 5.
QStringList TProjectSplicer::OfflinePictureClips() const {
  QStringList Clips;
  if (!StoryBoard) return Clips;
  for (int32_t i = 0; i < StoryBoard->FrameList().Count(); ++i)
    if (const TVideoItem* V = FrameItem(i); V && V->Offline() && (V->TypeItem == tiTitle || V->TypeItem == tiSlide))
      Clips << (V->TypeItem == tiTitle ? QStringLiteral("Титры ") : QStringLiteral("Слайд ")) + QString::number(i + 1);
  return Clips;
}

// ---- Relinking ----

namespace {

// What uses a missing file.
enum TRelinkUse : uint8_t { ruVideo = 1, ruPhoto = 2, ruSound = 4, ruListed = 8 };

// Collects the uses as bits, since one path can serve several: a file used by a video clip and by
// a music track gives 1 | 4 = 5. Paths are compared exactly. A result of 0 means nothing uses the
// file, which RelinkSuits refuses.
uint8_t RelinkUses(const TProjectSplicer& P, const QString& File) {
  uint8_t Uses = 0;
  if (IStoryboard* SB = P.StoryBoard) {
    for (int32_t i = 0; i < SB->FrameList().Count(); ++i)
      if (const TVideoItem* V = P.FrameItem(i); V && V->MediaFile() == File)
        Uses |= V->TypeItem == tiVideo ? ruVideo : V->TypeItem == tiPhoto ? ruPhoto : 0;
    for (const TTrackList* Lane : {&SB->LayerMusic(), &SB->LayerRecords()})
      for (int32_t i = 0; i < Lane->Count(); ++i)
        if (const TMusicTrack* T = Lane->GetTrack(i); T && T->FileName == File) Uses |= ruSound;
  }
  if (P.AudioList)
    for (const TAudioFile& A : P.AudioList->AudioFiles)
      if (A.FileName == File) Uses |= ruSound;
  // The media list of the files panel takes any file of the name.
  if (P.ProjectFiles().contains(File)) Uses |= ruListed;
  return Uses;
}

// Whether File can stand in for a missing file that Uses use.
bool RelinkSuits(uint8_t Uses, const QString& File) {
  // The tests below add up, one per use. Uses of 5 ask for a file that is no picture and has both
  // a video and an audio stream, while a file that is merely listed (8) passes them all and needs
  // only to exist.
  if (Uses == 0 || !QFileInfo(File).isFile()) return false;
  const bool Picture = IsPictureFile(File);
  if (Uses & ruPhoto) {
    const TPoint Size = LoadCachedPictureSize(File);
    if (!Picture || Size.X <= 0 || Size.Y <= 0) return false;
  }
  if ((Uses & (ruVideo | ruSound)) && Picture) return false;
  if (Uses & ruVideo) {
    // A throwaway clip tries the same load that RelinkClip will make, so a file that does not open
    // is turned down before a clip of the project is touched.
    TVideoItemFile Probe;
    if (!Probe.LoadFromFileVideo(File) || Probe.VideoStreamCount() <= 0) return false;
  }
  if (Uses & ruSound) {
    const TProjectProbe R = ProbeProjectVideo(File);
    if (!R.Opened || R.AudioStreamCount <= 0) return false;
  }
  return true;
}

}  // namespace

// Wider than MissingMediaFiles: it also takes missing files named by the project's file list or
// the audio list. The order matters to nobody here but duplicates do, so a path is added only when
// not yet present.
QStringList TProjectSplicer::RelinkCandidates() const {
  QStringList Files = MissingMediaFiles();
  QStringList Others = FProjectFiles;
  if (AudioList)
    for (const TAudioFile& A : AudioList->AudioFiles) Others << A.FileName;
  for (const QString& F : Others)
    if (!F.isEmpty() && !Files.contains(F) && !QFileInfo::exists(F)) Files << F;
  // Offline clips are added without asking the disk. This brings in a clip still marked offline
  // although its file has come back, and an offline DVD clip, which MissingMediaFiles skips.
  if (StoryBoard)
    for (int32_t i = 0; i < StoryBoard->FrameList().Count(); ++i)
      if (const TVideoItem* V = FrameItem(i); V && V->Offline() && (V->TypeItem == tiVideo || V->TypeItem == tiPhoto))
        if (!V->MediaFile().isEmpty() && !Files.contains(V->MediaFile())) Files << V->MediaFile();
  return Files;
}

// Missing must match a candidate's path exactly, otherwise the result is empty. A Chosen file that
// does not suit is reported in Refused and nothing is changed.
TRelinkResult TProjectSplicer::RelinkMissingMedia(const QString& Missing, const QString& Chosen) {
  TRelinkResult R;
  const QStringList Candidates = RelinkCandidates();
  if (!Candidates.contains(Missing)) return R;
  if (!RelinkSuits(RelinkUses(*this, Missing), Chosen)) {
    R.Refused = Chosen;
    return R;
  }
  // Maps old paths to new ones, and is filled completely before ApplyRelink runs, because
  // RelinkUses looks clips up by the old paths. If D:/a/one.mp4 is replaced by E:/b/new.mp4, then
  // a missing D:/a/two.mp4 is taken from E:/b/two.mp4 when that file suits. The chosen file may
  // have another name; the others are found by theirs.
  QHash<QString, QString> Files;
  Files.insert(Missing, Chosen);
  const QString Folder = QFileInfo(Chosen).absolutePath() + QLatin1Char('/');
  for (const QString& Other : Candidates) {
    if (Other == Missing) continue;
    const QString Found = Folder + QFileInfo(Other).fileName();
    if (RelinkSuits(RelinkUses(*this, Other), Found)) Files.insert(Other, Found);
  }
  return ApplyRelink(Files);
}

// Searches the folder itself, not its subfolders, by file name. Files not found or not suitable
// are passed over without being put in Refused.
TRelinkResult TProjectSplicer::RelinkMissingMediaIn(const QString& Folder) {
  QHash<QString, QString> Files;
  const QString F = Folder.endsWith(QLatin1Char('/')) ? Folder : Folder + QLatin1Char('/');
  for (const QString& Missing : RelinkCandidates()) {
    const QString Found = F + QFileInfo(Missing).fileName();
    if (RelinkSuits(RelinkUses(*this, Missing), Found)) Files.insert(Missing, Found);
  }
  return ApplyRelink(Files);
}

bool TProjectSplicer::RelinkClip(int32_t Index, TVideoItem& Clip, const QString& File) {
  TFrame* Frame = StoryBoard ? StoryBoard->FrameList().GetFrame(Index) : nullptr;
  if (!Frame) return false;
  if (Clip.TypeItem == tiVideo) {
    auto& V = static_cast<TVideoItemFile&>(Clip);
    // Taken aside before the load, which works on this same clip object.
    const int64_t CutBegin = V.CutBegin, CutEnd = V.CutEnd;
    const QString Before = V.VideoFile;
    V.VideoFile.clear();
    if (!V.LoadFromFileVideo(File)) {
      // The old path goes back, so the clip still names its missing file and can be relinked
      // later; its offline state is not cleared on this way out.
      V.VideoFile = Before;
      return false;
    }
    // The stored cut stays where the new file has it.
    const int64_t Length = std::max<int64_t>(V.Duration, 0);
    // A stored cut of 2000 to 9000 in a new file of 6000 becomes 2000 to 6000. A cut of 8000 to
    // 9000 would shrink to 6000 to 6000, which is empty, so the whole file is taken instead.
    V.CutBegin = std::clamp<int64_t>(CutBegin, 0, Length);
    V.CutEnd = CutEnd > V.CutBegin ? std::min(CutEnd, Length) : Length;
    if (V.CutEnd <= V.CutBegin) {
      V.CutBegin = 0;
      V.CutEnd = Length;
    }
  } else if (Clip.TypeItem == tiPhoto) {
    auto& P = static_cast<TVideoItemPhoto&>(Clip);
    P.PhotoFile = File;
    P.PhotoSize = LoadCachedPictureSize(File);
    P.OrigSize = P.PhotoSize;
  } else {
    return false;
  }
  // The envelope the clip was stored with comes back with its sound.
  TDataXML Doc;
  // Envelope will point into this state's element, so the state must live until the points are
  // read; that is why ClearOffline comes near the end.
  const TOfflineClip* Stored = Clip.OfflineState();
  TElementDocXML* Envelope = nullptr;
  if (Stored && Stored->Element)
    for (TElementDocXML* C : Stored->Element->Elements())
      if (C && C->Name() == QLatin1String("VolumeMapControl")) Envelope = C;
  SetFrameMedia(*Frame, &Clip, false);
  // SetFrameMedia leaves the wave file name empty for photos and for videos without sound. This
  // test therefore also guards the cast to TVideoItemFile below.
  if (Frame->VolumeMapControl && Frame->WavePaintData && !Frame->WavePaintData->FileName.isEmpty()) {
    if (Envelope) {
      Frame->VolumeMapControl->Clear();
      ReadVolumeMapGroup(Doc, Envelope, *Frame->VolumeMapControl, Frame->VolumeMapControl->MaxDuration(), 100);
    } else if (Frame->VolumeMapControl->Count() == 0) {
      // A frame without stored points and without any of its own gets a point at each end of the
      // new cut.
      Frame->VolumeMapControl->AddDefPoint(Clip.CutBegin);
      Frame->VolumeMapControl->AddDefPoint(static_cast<TVideoItemFile&>(Clip).CutEnd);
    }
  }
  Clip.ClearOffline();
  UpdateMiniPreviewAt(Index, true);
  return true;
}

// Carries the map through clips, both sound lanes, the audio list and the file list. A missing
// path is reported once in Relinked, however many places used it, while Clips holds the index of
// each clip changed.
TRelinkResult TProjectSplicer::ApplyRelink(const QHash<QString, QString>& Files) {
  TRelinkResult R;
  if (Files.isEmpty()) return R;
  auto Done = [&R](const QString& Missing) {
    if (!R.Relinked.contains(Missing)) R.Relinked << Missing;
  };
  if (StoryBoard) {
    for (int32_t i = 0; i < StoryBoard->FrameList().Count(); ++i) {
      TVideoItem* V = FrameItem(i);
      if (!V || (V->TypeItem != tiVideo && V->TypeItem != tiPhoto)) continue;
      const auto It = Files.constFind(V->MediaFile());
      // A clip whose load fails is skipped and the rest go on, so a path can still count as
      // relinked through another use.
      if (It == Files.constEnd() || !RelinkClip(i, *V, It.value())) continue;
      R.Clips.push_back(i);
      Done(It.key());
    }
    for (TTrackList* Lane : {&StoryBoard->LayerMusic(), &StoryBoard->LayerRecords()}) {
      for (int32_t i = 0; i < Lane->Count(); ++i) {
        TMusicTrack* T = Lane->GetTrack(i);
        // A null track is turned into constEnd, so the one test below covers both cases.
        const auto It = T ? Files.constFind(T->FileName) : Files.constEnd();
        if (It == Files.constEnd()) continue;
        T->FileName = It.value();
        // The waveform is read again from the new file.
        if (T->WavePaintData) {
          T->WavePaintData->Clear();
          T->WavePaintData->FileName = T->FileName;
        }
        Done(It.key());
      }
    }
    StoryBoard->InvalidateComponent();
  }
  if (AudioList)
    for (TAudioFile& A : AudioList->AudioFiles)
      if (const auto It = Files.constFind(A.FileName); It != Files.constEnd()) {
        A.FileName = It.value();
        Done(It.key());
      }
  // The media list follows the files it names.
  for (QString& F : FProjectFiles)
    if (const auto It = Files.constFind(F); It != Files.constEnd() && !FProjectFiles.contains(It.value())) {
      // Reached only when the new path is not yet in the list, so the relinking adds no duplicate
      // entry.
      Done(It.key());
      F = It.value();
    }
  if (!R.Relinked.isEmpty()) Modified = true;
  return R;
}
