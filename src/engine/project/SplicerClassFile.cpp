// The project container: one tree written for project files and autosave copies (F), memory
// containers (M) and undo snapshots (S).
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <chrono>
#include <unordered_map>
#include <vector>

#include "engine/project/ProjectHost.h"
#include "engine/project/ProjectLoadCache.h"
#include "engine/project/SectionTextCache.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElementsIO.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "platform/base/FileNames.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

// Empty after trimming spaces and control characters.
bool ProjectTextBlank(const QString& Text) {
  for (const QChar C : Text)
    if (C.unicode() > 32) return false;
  return true;
}

// A text as the UTF-16LE code units of a stream entry.
QByteArray ProjectUtf16Bytes(const QString& Text) {
  QByteArray B(reinterpret_cast<const char*>(Text.utf16()), Text.size() * 2);
  return B;
}

template <class TDoc>
void ProjectWriteTextStream(TDoc& Doc, TElementDocXML* Parent, const QString& Tag, const QString& Text) {
  QByteArray Bytes = ProjectUtf16Bytes(Text);
  QBuffer Source(&Bytes);
  Source.open(QIODevice::ReadOnly);
  Doc.WriteStream(Parent, Tag, &Source);
}
// A key takes the text's code units as they stand (what the stream above would hold).
void ProjectWriteTextStream(TSectionKey& Key, TElementDocXML* Parent, const QString& Tag, const QString& Text) {
  Key.WriteText(Parent, Tag, Text);
}

// The overlay document packed into a temporary file that is embedded and removed (files only).
template <class TDoc>
void ProjectWriteOverlayDocument(TDoc& Doc, TElementDocXML* Layers, IProjectHost& Host) {
  const QString Temp =
      QDir::tempPath() + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".xml");
  try {
    if (Host.SaveOverlayDocument(Temp)) Doc.WriteFile(Layers, QStringLiteral("PlxProjectData"), Temp);
  } catch (const EInOutError&) {
    QFile::remove(Temp);
    throw;  // the container itself failed
  } catch (...) {
    // The project is written without the overlay document.
  }
  QFile::remove(Temp);
}
// Keys are made of snapshot heads only, which embed no file.
void ProjectWriteOverlayDocument(TSectionKey&, TElementDocXML*, IProjectHost&) {
  throw Exception(QStringLiteral("A section key embeds no file"));
}

// The layer-track section of a lane (root "TimeLineLayers" or "TimeLineVideoLayers"); empty for a lane
// without tracks.
QString ProjectLayerSection(TlayersList& Lane, const QString& RootName) {
  return SaveLayersToString(Lane, RootName == QStringLiteral("TimeLineVideoLayers"));
}

// A frame's storyboard picture (only snapshots write it).
void ProjectWriteFramePicture(TProjectStream& Doc, TElementDocXML* G, const TBitmap32& Picture) {
  Doc.WritePicture(G, QStringLiteral("Preview"), Picture, false);
}
void ProjectWriteFramePicture(TProjectFile& Doc, TElementDocXML* G, const TBitmap32& Picture) {
  QBuffer Bmp;
  Bmp.open(QIODevice::ReadWrite);
  if (WriteBmp32(&Bmp, Picture, false)) Doc.WriteStream(G, QStringLiteral("Preview"), &Bmp);
}

// The clip element of one clip: the file form in project files and memory containers, the stream
// form in snapshots.
TElementDocXML* ProjectWriteClip(TProjectFile& Doc, TElementDocXML* Root, TVideoItem& Item) {
  Item.SaveToFile(Root, Doc);
  return Item.NewElement;
}
TElementDocXML* ProjectWriteClip(TProjectStream& Doc, TElementDocXML* Root, TVideoItem& Item) {
  Item.SaveToStream(Root, Doc);
  return Item.NewElement;
}

template <class TDoc>
void ProjectWriteTimeLineGroup(TDoc& Doc, TElementDocXML* Root, const TFrame& Frame, int32_t Index) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("TimeLine_") + QString::number(Index), Root);
  try {
    if (Frame.Bitmap32) ProjectWriteFramePicture(Doc, G, *Frame.Bitmap32);
  } catch (...) {
    // The group is written without its picture.
  }
  static const struct {
    const char* Name;
    TIconIndex Icon;
  } Icons[] = {{"EffectIconVisible", iiEffect}, {"RotateIconVisible", iiRotate}, {"SoundIconVisible", iiSound},
               {"ImproveIconVisible", iiImprove}, {"CutIconVisible", iiCut},       {"SpeedIconVisible", iiSpeed},
               {"CropIconVisible", iiCrop},       {"TextIconVisible", iiText},     {"MuteIconVisible", iiMute},
               {"PanZoomIconVisible", iiPanZoom}};
  for (const auto& I : Icons) Doc.WriteBoolean(G, QString::fromLatin1(I.Name), Frame.IconsVisible[I.Icon]);
}

}  // namespace

namespace {

// The clip of Frame after it took the frame's transition and length (as every write does first).
TVideoItem* ProjectSyncFrameClip(TFrame& Frame) {
  TVideoItem* Item = Frame.DataPointer;
  if (!Item) return nullptr;
  if (Item->Transition.Duration != Frame.EffectDuration()) Item->Transition.Duration = Frame.EffectDuration();
  if (Item->TypeItem != tiVideo && Item->Duration < Frame.Duration()) Item->Duration = Frame.Duration();
  return Item;
}

}  // namespace

// One storyboard clip as the tree holds it: its element (with the frame's envelope) and, in
// snapshots, its storyboard group named "TimeLine_" + Index. The clip takes the frame's transition
// and length first.
template <class TDoc>
void ProjectWriteFrameClip(TDoc& Doc, TElementDocXML* Root, TFrame& Frame, int32_t Index, bool S) {
  TVideoItem* Item = ProjectSyncFrameClip(Frame);
  if (!Item) return;
  TElementDocXML* E = ProjectWriteClip(Doc, Root, *Item);
  if (E && Frame.VolumeMapControl && Frame.WavePaintData && !Frame.WavePaintData->FileName.isEmpty())
    WriteVolumeMapGroup(Doc, E, *Frame.VolumeMapControl);
  // An offline clip gives back what its stored element held beyond what was written.
  if (E && Item->Offline()) WriteOfflineChildren(*Item, E);
  if (S) ProjectWriteTimeLineGroup(Doc, Root, Frame, Index);
}

// The part of the project tree before the storyboard clips (see ProjectWriteTree); the root.
template <class TDoc>
TElementDocXML* ProjectWriteTreeHead(TProjectSplicer& P, TDoc& Doc, char Variant) {
  IProjectHost* Host = P.Host();
  IStoryboard* SB = P.StoryBoard;
  const bool S = Variant == 'S' || Variant == 'H';
  TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Project"));
  TElementDocXML* Ver = Doc.AddElementXML(QStringLiteral("VersionInfo"), Root);
  int32_t Major = 0, Minor = 0;
  GetProjectVersion(Major, Minor);
  Doc.WriteInteger(Ver, QStringLiteral("MajNumber"), Major);
  Doc.WriteInteger(Ver, QStringLiteral("MinNumber"), Minor);
  if (P.VideoPostCard()) Doc.WriteBoolean(Root, QStringLiteral("VideoPostCardFlag"), true);
  if (Variant == 'F') Doc.WriteInteger(Root, QStringLiteral("ProjectDuration"), P.ProjectDuration());

  const QString LayersText = SB ? ProjectLayerSection(SB->LayerLayers(), QStringLiteral("TimeLineLayers")) : QString();
  const QString VideoText =
      SB ? ProjectLayerSection(SB->LayerVideoLayers(), QStringLiteral("TimeLineVideoLayers")) : QString();
  const bool Sections = !ProjectTextBlank(LayersText) || !ProjectTextBlank(VideoText);
  if (S || (!P.LayersData().isEmpty() && Sections)) {
    TElementDocXML* Layers = Doc.AddElementXML(QStringLiteral("Layers"), Root);
    if (!S && Host) ProjectWriteOverlayDocument(Doc, Layers, *Host);
    if (S) ProjectWriteTextStream(Doc, Layers, QStringLiteral("PLXParamsLayers"), P.PlxParamsLayers);
    if (!ProjectTextBlank(P.LayersData()) && (!S || Sections)) {
      // With the head before its declaration that a load looks for (a text that declares nothing is
      // no layer document, and goes as it is).
      // An undo snapshot keeps the template exactly as the project holds it (its restore puts it back).
      const QString& Template = P.LayersData();
      ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersData"),
                             S || ProjectLayersDataDeclaration(Template) <= 0 ? Template : ProjectLayersDataWithHead(Template));
      if (!ProjectTextBlank(LayersText)) ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersDataInfo"), LayersText);
      if (!ProjectTextBlank(VideoText))
        ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamVideoLayersDataInfo"), VideoText);
    } else if (S && !P.LayersData().isEmpty()) {
      // A snapshot without layer tracks still carries the template.
      ProjectWriteTextStream(Doc, Layers, QStringLiteral("StreamLayersData"), P.LayersData());
    }
  }

  const QString Musics = SB ? SaveTracksToString(QStringLiteral("TracksDataInfo"), SB->LayerMusic()) : QString();
  const QString Records = SB ? SaveTracksToString(QStringLiteral("TracksDataInfo"), SB->LayerRecords()) : QString();
  if (!S) Doc.WriteString(Root, QStringLiteral("MusicsData"), Musics);
  // A snapshot's head leaves the clips out, so their number too: heads that differ only in it are
  // equal, and an undo puts back nothing of the head when only clips changed.
  if (Variant != 'H') Doc.WriteInteger(Root, QStringLiteral("SlideCount"), SB ? SB->FrameList().Count() : 0);
  Doc.WriteBoolean(Root, QStringLiteral("LayersLink"), SB ? SB->LayerLayersLink() : true);
  Doc.WriteBoolean(Root, QStringLiteral("VideoLayersLink"), SB ? SB->LayerVideoLayersLink() : true);
  Doc.WriteBoolean(Root, QStringLiteral("MusicsLink"), SB ? SB->MusicTracksLink() : false);
  Doc.WriteBoolean(Root, QStringLiteral("RecordsLink"), SB ? SB->RecordsTracksLink() : false);
  Doc.WriteBoolean(Root, QStringLiteral("LayersOn"), Host ? Host->Down(pobLayersOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("VideoLayersOn"), Host ? Host->Down(pobVideoLayersOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("MusicOn"), Host ? Host->Down(pobMusicOn) : true);
  Doc.WriteBoolean(Root, QStringLiteral("RecordsOn"), Host ? Host->Down(pobRecordsOn) : true);
  if (S) Doc.WriteString(Root, QStringLiteral("MusicsData"), Musics);
  if (!S || !Records.isEmpty()) Doc.WriteString(Root, QStringLiteral("RecordsData"), Records);
  Doc.WriteInteger(Doc.AddElementXML(QStringLiteral("TextStyle"), Root), QStringLiteral("CurIndex"), P.TextStyleCurIndex);
  TElementDocXML* Ratio = Doc.AddElementXML(QStringLiteral("Ratio"), Root);
  const bool ZeroRatio = !S && P.AutoRatio();
  Doc.WriteInteger(Ratio, QStringLiteral("X"), ZeroRatio ? 0 : P.Ratio().X);
  Doc.WriteInteger(Ratio, QStringLiteral("Y"), ZeroRatio ? 0 : P.Ratio().Y);
  TElementDocXML* Mix = Doc.AddElementXML(QStringLiteral("MixMusic"), Root);
  Doc.WriteBoolean(Mix, QStringLiteral("FMixMusic"), P.MixMusic());
  Doc.WriteInteger(Mix, QStringLiteral("FMixVol"), P.MixVol());
  return Root;
}

// The part of the project tree after the storyboard clips: the project's audio entries and, with
// WithFiles, its project files.
template <class TDoc>
void ProjectWriteTreeTail(TDoc& Doc, TElementDocXML* Root, const std::vector<TAudioFile>& AudioFiles,
                          const QStringList& ProjectFiles, bool WithFiles) {
  TElementDocXML* Audio = Doc.AddElementXML(QStringLiteral("AudioProject"), Root);
  for (const TAudioFile& A : AudioFiles) {
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("AudioFile"), Audio);
    Doc.WriteString(E, QStringLiteral("FileName"), A.FileName);
    Doc.WriteString(E, QStringLiteral("EndFile"), A.EndFile);
    Doc.WriteInteger(E, QStringLiteral("TimeStart"), A.TimeStart / 1000);
    Doc.WriteInteger(E, QStringLiteral("TimeLength"), A.TimeLength / 1000);
  }
  if (WithFiles) {
    TElementDocXML* Files = Doc.AddElementXML(QStringLiteral("ProjectFiles"), Root);
    for (const QString& F : ProjectFiles)
      Doc.WriteString(Doc.AddElementXML(QStringLiteral("ProjectFile"), Files), QStringLiteral("FileName"), F);
  }
}

namespace {

// Whether the tail of a tree of Variant holds the project files.
bool ProjectTreeWritesFiles(TProjectSplicer& P, char Variant, bool ASaveProjectFiles) {
  return Variant == 'S' || Variant == 'H' ? !P.ProjectFiles().isEmpty() : ASaveProjectFiles;
}

}  // namespace

// The writer of the project tree; Variant 'F' (file), 'M' (memory container), 'S' (snapshot) or
// 'H' (a snapshot's head: everything but the storyboard clips).
template <class TDoc>
void ProjectWriteTree(TProjectSplicer& P, TDoc& Doc, char Variant, bool ASaveProjectFiles) {
  TElementDocXML* Root = ProjectWriteTreeHead(P, Doc, Variant);
  IStoryboard* SB = P.StoryBoard;
  if (SB && Variant != 'H') {
    TFrameList& Frames = SB->FrameList();
    const bool S = Variant == 'S';
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (TFrame* Frame = Frames.GetFrame(i)) ProjectWriteFrameClip(Doc, Root, *Frame, i, S);
  }
  ProjectWriteTreeTail(Doc, Root, P.AudioList->AudioFiles, P.ProjectFiles(),
                       ProjectTreeWritesFiles(P, Variant, ASaveProjectFiles));
}

void TProjectSplicer::SaveProject(const QString& FileName, bool fBackup, bool ASaveProjectFiles) {
  WaitBackupWritten();
  if (FHost) FHost->WaitVideoLayerFrames();
  GetProjectVersion(FPrjMajor, FPrjMinor);
  {
    // The target is replaced only by the flush of a complete container; until then (and when
    // anything fails) the previous file stays as it was and the new one is removed.
    TProjectFile PF;
    PF.SetFileName(FileName);
    PF.OpenFile(false, 0, false);
    ProjectWriteTree(*this, PF, 'F', ASaveProjectFiles);
    PF.FlushXML();
    PF.CloseFile();
  }
  if (fBackup) return;
  if (!FFileNameBkp.isEmpty() && QFileInfo::exists(FFileNameBkp)) {
    DelBkpFromRegisrty();
    QFile::remove(FFileNameBkp);
  }
  FFileNameBkp = BackupNameFor(FileName);
  Name = QFileInfo(FileName).fileName();
  if (const QString Ext = ExtractFileExt(FileName); !Ext.isEmpty()) Name.remove(Ext);
  SetCaption();
  SetPrjFileName(FileName);
  Modified = false;
}

QByteArray TProjectSplicer::ProjectFileBytes(bool ASaveProjectFiles) {
  if (FHost) FHost->WaitVideoLayerFrames();
  GetProjectVersion(FPrjMajor, FPrjMinor);
  QBuffer Buffer;
  Buffer.open(QIODevice::ReadWrite);
  TProjectFile PF;
  PF.AttachStream(&Buffer, false, 0, false);
  ProjectWriteTree(*this, PF, 'F', ASaveProjectFiles);
  PF.FlushXML();
  PF.CloseFile();
  return Buffer.data();
}

// ---- The autosave copy's snapshot ----

namespace {

// What a clip's element in a project file depends on besides the clip's own fields, for which its
// edit mark stands (see TVideoItem::EditMark): the clip object, its ID and offline state, the
// fields its frame gives it and the frame's envelope. Equal states write equal elements, as long
// as the files the element embeds are unchanged.
struct TBackupClipState {
  const TVideoItem* Clip = nullptr;
  uint64_t Mark = 0;
  int32_t ID = 0;
  std::shared_ptr<const TOfflineClip> Offline;  // held: a later state never takes its address
  int64_t Duration = 0;
  int32_t TransitionIndex = 0, TransitionDuration = 0;
  int32_t FrameDuration = 0, EffectDuration = 0, EffectIndex = 0, CutLeft = 0, CutRight = 0;
  float Speed = 1;
  double Gain = 1;
  bool Envelope = false;
  int64_t EnvelopeMax = 0;
  std::vector<TVolumePoint> Points;
  bool operator==(const TBackupClipState&) const = default;
};

// The state of Frame's clip Item into S (the envelope keeps its memory).
void BackupClipStateInto(TBackupClipState& S, const TFrame& Frame, const TVideoItem& Item) {
  S.Clip = &Item;
  S.Mark = Item.EditMark();
  S.ID = Item.ID();
  S.Offline = Item.OfflineShared();
  S.Duration = Item.Duration;
  S.TransitionIndex = Item.Transition.Index;
  S.TransitionDuration = Item.Transition.Duration;
  S.FrameDuration = Frame.Duration();
  S.EffectDuration = Frame.EffectDuration();
  S.EffectIndex = Frame.EffectIndex();
  S.CutLeft = Frame.CutLeft();
  S.CutRight = Frame.CutRight();
  S.Speed = Frame.Speed();
  S.Gain = Frame.GainVolume;
  S.Envelope = Frame.VolumeMapControl && Frame.WavePaintData && !Frame.WavePaintData->FileName.isEmpty();
  S.EnvelopeMax = 0;
  S.Points.clear();
  if (S.Envelope) {
    const TVolumeMapControl& M = *Frame.VolumeMapControl;
    S.EnvelopeMax = M.MaxDuration();
    S.Points.reserve(size_t(M.Count()));
    for (int32_t i = 0; i < M.Count(); ++i) S.Points.push_back(M.GetPoint(i));
  }
}

// A file an element embeds, as it was when the element was written.
struct TBackupFileStamp {
  QString Name;
  TProjectFileStamp Stamp;
};

}  // namespace

// One clip's element as a project file holds it, written apart: the "Item" element (the holder's
// only child) and the records it embeds, its positions counted from 0.
struct TBackupClip {
  TBackupClipState State;
  // The clip's layer document names files: its pack follows them, so the element is written
  // afresh for every copy.
  bool Volatile = false;
  std::vector<TBackupFileStamp> Files;  // what it embeds besides its layer pack
  TElementDocXML Holder;
  QByteArray Records;
};

struct TProjectSplicer::TBackupClips {
  std::unordered_map<const TVideoItem*, std::shared_ptr<const TBackupClip>> Clips;
};

struct TProjectSplicer::TBackupSnapshot {
  QBuffer Buffer;     // the container: the head's records so far
  TProjectFile Doc;   // attached to Buffer, the head written
  TElementDocXML* Root = nullptr;
  std::vector<std::shared_ptr<const TBackupClip>> Clips;
  std::vector<TAudioFile> AudioFiles;
  QStringList ProjectFiles;
  bool WithFiles = false;
};

namespace {

// Whether the element of Item is written afresh for every copy: its layer document names files,
// which its pack follows.
bool BackupClipVolatile(const TVideoItem& Item) { return Item.LayersData.contains(QLatin1String("FileName")); }

// Frame's clip Item written apart, in state State.
std::shared_ptr<const TBackupClip> BackupWriteClip(TFrame& Frame, const TVideoItem& Item, const TBackupClipState& State) {
  auto C = std::make_shared<TBackupClip>();
  C->State = State;
  C->Volatile = BackupClipVolatile(Item);
  QStringList Files;
  {
    QBuffer B(&C->Records);
    B.open(QIODevice::ReadWrite);
    TProjectFile Doc;
    Doc.AttachStream(&B, false, 0, false);
    Doc.LogWrittenFiles(&Files);
    TElementDocXML* Root = Doc.AddElementXML(QStringLiteral("Project"));
    ProjectWriteFrameClip(Doc, Root, Frame, 0, false);
    Doc.LogWrittenFiles(nullptr);
    Doc.CloseFile();
    for (const TElementDocXML* E : Root->Elements())
      if (E) C->Holder.AddCopy(*E);
  }
  for (const QString& F : Files)
    if (F != Item.ProjectPLX) C->Files.push_back(TBackupFileStamp{F, ProjectFileStampOf(F)});
  return C;
}

// Whether C can stand for a clip in state State.
bool BackupClipStillValid(const TBackupClip& C, const TBackupClipState& State) {
  if (C.Volatile || !(C.State == State)) return false;
  for (const TBackupFileStamp& F : C.Files)
    if (!(ProjectFileStampOf(F.Name) == F.Stamp)) return false;
  return true;
}

// Moves every record position under E (a "BeginPos" of 0 or more) on by Base.
void BackupMoveRecordPositions(TElementDocXML& E, int64_t Base) {
  static const QString BeginPos = QStringLiteral("BeginPos");
  std::vector<TElementDocXML*> Stack{&E};
  while (!Stack.empty()) {
    TElementDocXML* X = Stack.back();
    Stack.pop_back();
    for (TElementDocXML* C : X->Elements()) {
      if (!C) continue;
      if (C->Name() == BeginPos) {
        bool Ok = false;
        const int64_t At = C->Text().toLongLong(&Ok);
        if (Ok && At >= 0) C->SetText(QString::number(At + Base));
      } else if (!C->Elements().empty()) {
        Stack.push_back(C);
      }
    }
  }
}

}  // namespace

std::shared_ptr<TProjectSplicer::TBackupSnapshot> TProjectSplicer::TakeBackupSnapshot(bool ASaveProjectFiles) {
  // The copy is what a save would write: the frames an open still reads come in first.
  if (FHost) FHost->WaitVideoLayerFrames();
  GetProjectVersion(FPrjMajor, FPrjMinor);
  auto S = std::make_shared<TBackupSnapshot>();
  S->Buffer.open(QIODevice::ReadWrite);
  S->Doc.AttachStream(&S->Buffer, false, 0, false);
  S->Root = ProjectWriteTreeHead(*this, S->Doc, 'F');
  if (!FBackupClips) FBackupClips = std::make_shared<TBackupClips>();
  auto& Known = FBackupClips->Clips;
  std::unordered_map<const TVideoItem*, std::shared_ptr<const TBackupClip>> Next;
  if (StoryBoard) {
    TFrameList& Frames = StoryBoard->FrameList();
    Next.reserve(size_t(std::max(0, Frames.Count())));
    S->Clips.reserve(size_t(std::max(0, Frames.Count())));
    TBackupClipState State;
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      TFrame* Frame = Frames.GetFrame(i);
      TVideoItem* Item = Frame ? ProjectSyncFrameClip(*Frame) : nullptr;
      if (!Item) continue;
      BackupClipStateInto(State, *Frame, *Item);
      std::shared_ptr<const TBackupClip> C;
      if (const auto It = Known.find(Item); It != Known.end() && BackupClipStillValid(*It->second, State))
        C = It->second;
      else
        C = BackupWriteClip(*Frame, *Item, State);
      Next[Item] = C;
      S->Clips.push_back(std::move(C));
    }
  }
  Known.swap(Next);
  FBackupClipsWarm = true;
  S->AudioFiles = AudioList->AudioFiles;
  S->ProjectFiles = ProjectFiles();
  S->WithFiles = ProjectTreeWritesFiles(*this, 'F', ASaveProjectFiles);
  return S;
}

int32_t TProjectSplicer::PrepareBackupClips(double MaxMs) {
  // Only a modified project is copied.
  if (!StoryBoard || FPrjLoadFlag || FBackupClipsWarm || !Modified) return 0;
  if (!FBackupClips) FBackupClips = std::make_shared<TBackupClips>();
  auto& Known = FBackupClips->Clips;
  const auto Start = std::chrono::steady_clock::now();
  TFrameList& Frames = StoryBoard->FrameList();
  int32_t Left = 0;
  TBackupClipState State;
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* Frame = Frames.GetFrame(i);
    // The clip takes the frame's transition and length first, as the copy's own walk does.
    TVideoItem* Item = Frame ? ProjectSyncFrameClip(*Frame) : nullptr;
    if (!Item || BackupClipVolatile(*Item)) continue;
    BackupClipStateInto(State, *Frame, *Item);
    if (const auto It = Known.find(Item); It != Known.end() && BackupClipStillValid(*It->second, State)) continue;
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count() >= MaxMs) {
      ++Left;
      continue;
    }
    Known[Item] = BackupWriteClip(*Frame, *Item, State);
  }
  if (Left == 0) FBackupClipsWarm = true;
  return Left;
}

QByteArray TProjectSplicer::BackupSnapshotBytes(TBackupSnapshot& S) {
  for (const auto& C : S.Clips) {
    const int64_t Base = S.Buffer.pos();
    if (!C->Records.isEmpty() && S.Buffer.write(C->Records) != C->Records.size())
      throw EInOutError(QStringLiteral("Cannot write the autosave copy into memory"));
    for (const TElementDocXML* E : C->Holder.Elements()) {
      if (!E) continue;
      TElementDocXML* Copy = S.Root->AddCopy(*E);
      if (Base != 0) BackupMoveRecordPositions(*Copy, Base);
    }
  }
  ProjectWriteTreeTail(S.Doc, S.Root, S.AudioFiles, S.ProjectFiles, S.WithFiles);
  S.Doc.FlushXML();
  S.Doc.CloseFile();
  return S.Buffer.data();
}

void TProjectSplicer::SaveProjectMemory(QIODevice* AStream, bool ASaveProjectFiles) {
  if (!AStream) return;
  GetProjectVersion(FPrjMajor, FPrjMinor);
  TProjectFile PF;
  PF.AttachStream(AStream, false, 0, false);
  ProjectWriteTree(*this, PF, 'M', ASaveProjectFiles);
  PF.FlushXML();
  PF.CloseFile();
}

namespace {

// A snapshot written by Write into Sink: the container goes straight to the device, layer packs the
// clips hold in memory go in from there.
template <class TWrite>
void ProjectWriteSnapshotTo(TContainerRecordSink& Sink, TWrite&& Write) {
  TProjectStream PS;
  PS.WriteTo(&Sink);
  const TClipHeldPackScope HeldPacks(PS, &Sink);
  Write(PS);
  PS.FlushXML();
}

}  // namespace

void TProjectSplicer::SaveSnapshotHead(TContainerRecordSink& Sink) {
  ProjectWriteSnapshotTo(Sink, [&](TProjectStream& PS) { ProjectWriteTree(*this, PS, 'H', false); });
}

void TProjectSplicer::WriteSnapshotHeadKey(TSectionKey& Key) {
  // The tree of a head, as ProjectWriteTree writes it.
  TElementDocXML* Root = ProjectWriteTreeHead(*this, Key, 'H');
  ProjectWriteTreeTail(Key, Root, AudioList->AudioFiles, ProjectFiles(), ProjectTreeWritesFiles(*this, 'H', false));
}

void TProjectSplicer::SaveSnapshotClip(TContainerRecordSink& Sink, TFrame& Frame) {
  ProjectWriteSnapshotTo(Sink, [&](TProjectStream& PS) {
    ProjectWriteFrameClip(PS, PS.AddElementXML(QStringLiteral("Project")), Frame, 0, true);
  });
}

bool TProjectSplicer::SaveProjectToStream(QIODevice* Stream) {
  TProjectStream PS;
  auto CopyOut = [&] {
    if (!Stream) return;
    if (auto* B = qobject_cast<QBuffer*>(Stream)) {
      B->seek(0);
      if (B->isWritable()) {
        // The container's bytes are handed over rather than copied: they are not used here again.
        B->buffer() = std::move(PS.Stream()->buffer());
        B->seek(B->buffer().size());
        return;
      }
      B->buffer().clear();
    }
    Stream->write(PS.Stream()->data());
  };
  if (auto* Sink = dynamic_cast<TContainerRecordSink*>(Stream)) {
    ProjectWriteSnapshotTo(*Sink, [&](TProjectStream& Doc) { ProjectWriteTree(*this, Doc, 'S', false); });
    return true;
  }
  try {
    ProjectWriteTree(*this, PS, 'S', false);
    PS.FlushXML();
  } catch (...) {
    CopyOut();
    throw;
  }
  CopyOut();
  return true;
}
