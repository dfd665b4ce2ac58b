#include "engine/project/ActionsHistorySplicer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>

#include "engine/project/CheckedReaders.h"
#include "engine/project/ContainerTexts.h"
#include "engine/project/ProjectHost.h"
#include "engine/project/SectionTextCache.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassLayers.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/project/StoryboardLayoutHold.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "engine/timeline/VolumeEnvelope.h"
#include "foundation/SimploXML.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/ContainerStream.h"
#include "platform/base/Conversions.h"
#include "platform/base/MainThread.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"

namespace {

void HistoryLog(const QString& Line) {
  if (AppLog) AppLog->LogI(Line);
}

void HistoryLogError(const QString& Where, const std::exception& E) {
  if (!AppLog) return;
  if (const auto* X = dynamic_cast<const Exception*>(&E))
    AppLog->LogE(Where + QStringLiteral(" ") + X->ClassName() + QStringLiteral(" - ") + X->Message());
  else
    AppLog->LogE(Where + QStringLiteral(" ") + QString::fromLocal8Bit(E.what()));
}

}  // namespace

// A snapshot to restore: its container's bytes, or a split snapshot read where it lies.
struct THistorySource {
  const QByteArray* Bytes = nullptr;
  const THistoryPackedSnapshot* Packed = nullptr;
  const THistoryRecordStore* Store = nullptr;  // the one Packed shares its records in, if known
  bool Empty() const { return Packed ? Packed->IsEmpty() : !Bytes || Bytes->isEmpty(); }
};

static void PasteTracksRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, bool Relayout = true);
static void PasteLayersRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form,
                                  bool Relayout = true);
static void PasteFrameTrackRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, bool Relayout = true);
static void PasteTracksFromProjectFrom(const THistorySource& Stream, TProjectSplicer* Project);
static void PasteLayersFromProjectFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form);
static void PasteRecordToSPContainerFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form,
                                         const THistorySPRecord* Record, bool ATracks, bool ASeek);

namespace {

// The document of a snapshot, or nullptr for an empty snapshot or one that holds no container.
// A split snapshot is read through Device, which must outlive PS's reads.
TElementDocXML* HistoryOpen(TProjectStream& PS, const THistorySource& Source, std::unique_ptr<QIODevice>& Device) {
  if (Source.Empty()) return nullptr;
  if (Source.Packed) {
    Device = std::make_unique<THistorySnapshotReader>(*Source.Packed);
    if (!PS.LoadFromDevice(Device.get())) return nullptr;
  } else if (!PS.LoadFromBytes(*Source.Bytes)) {
    return nullptr;
  }
  return PS.GetRoot();
}

// The container of PS replacing Stream (empty when writing fails).
template <class TWrite>
void HistoryWrite(QByteArray& Stream, TWrite&& Write) {
  Stream.clear();
  try {
    TProjectStream PS;
    Write(PS);
    PS.FlushXML();
    Stream = PS.Stream()->data();
  } catch (const std::exception& E) {
    Stream.clear();
    HistoryLogError(QStringLiteral("History snapshot"), E);
  }
}

// A partial snapshot's document with its root "Root".
TElementDocXML* HistoryPartialRoot(TProjectStream& PS) {
  TElementDocXML* Root = PS.GetRoot();
  return Root ? Root : PS.AddElementXML(QStringLiteral("Root"));
}

bool HistoryFrameHasSound(const TFrame* Frame) {
  return Frame && Frame->VolumeMapControl && Frame->WavePaintData && !Frame->WavePaintData->FileName.isEmpty();
}

// The frame's envelope from Element's "VolumeMapControl": cleared and read again, only for a frame
// with an envelope and a sound source and an element that has the group.
void HistoryReadFrameEnvelope(TProjectStream& PS, TFrame* Frame, TElementDocXML* Element) {
  if (!HistoryFrameHasSound(Frame)) return;
  TElementDocXML* G = PS.GetElementXML(QStringLiteral("VolumeMapControl"), Element);
  if (!G) return;
  TVolumeMapControl& Map = *Frame->VolumeMapControl;
  const int64_t MaxDuration = Map.MaxDuration();
  Map.Clear();
  ReadVolumeMapGroup(PS, G, Map, MaxDuration, 0);
}

// Whether the frame's picture is the one stored under Group's "Preview" already: a split snapshot
// that shares the very record the history made of the picture's present state. The picture then
// takes the settings of a decoded one (its pixels are those the record decodes to).
bool HistoryFramePictureKept(TProjectStream& PS, const THistorySource& Source, TElementDocXML* Group,
                             TBitmap32& Picture) {
  if (!Source.Packed || !Source.Store || Picture.Empty()) return false;
  TElementDocXML* E = PS.GetElementXML(QStringLiteral("Preview"), Group);
  if (!E) return false;
  const int64_t At = PS.ReadInteger(E, QStringLiteral("BeginPos"), -1);
  const int64_t Count = StrToInt64Def(E->Text(), -1);
  if (At < 0 || Count <= 0) return false;
  const std::shared_ptr<const QByteArray> Stored = Source.Packed->SharedAt(qsizetype(At), qsizetype(Count));
  if (!Stored || Stored != Source.Store->KnownPicture(Picture, false)) return false;
  const TBitmap32 Decoded;
  Picture.SetDrawMode(Decoded.DrawMode());
  Picture.SetCombineMode(Decoded.CombineMode());
  Picture.SetMasterAlpha(Decoded.MasterAlpha());
  Picture.SetResampler(Decoded.Resampler());
  return true;
}

// A number as the players' live filter commands take it: "." whatever the number format.
QString HistoryFilterNumber(double Value) {
  return FloatToStr(Value).replace(QLatin1Char(','), QLatin1Char('.'));
}

}  // namespace

void SendClipPictureCommands(IProjectHost* Form, const TVideoItem* V, int32_t Brightness, int32_t Contrast,
                             int32_t Saturation, int32_t Hue) {
  const QString HueFilter = QStringLiteral("hue");
  Form->ClipSlotFilterCommand(V, HueFilter, QStringLiteral("b"), HistoryFilterNumber(Brightness / 10.0));
  Form->ClipSlotFilterCommand(V, HueFilter, QStringLiteral("s"), HistoryFilterNumber(Saturation / 100.0 + 1));
  Form->ClipSlotFilterCommand(V, HueFilter, QStringLiteral("H"), HistoryFilterNumber(Hue / 100.0 * M_PI));
  Form->ClipSlotFilterCommand(V, QStringLiteral("eq"), QStringLiteral("contrast"),
                              HistoryFilterNumber(Contrast / 100.0 + 1));
}

namespace {

// The preview slot of a clip gets the clip's settings again.
void HistoryRefreshSlot(TProjectSplicer* Project, IProjectHost* Form, TVideoItem* V) {
  const TPlayerSlotSource Source = Form->ClipSlotSource(V);
  if (Source == pssNone) return;
  Form->ClipSlotLoadEffects(V, V->EffectsData);
  if (V->TypeItem == tiTitle && !V->LayersData.isEmpty() && Source == pssImage)
    Form->ClipSlotLoadTitlePicture(V, V->LayersData, V->PlxTempDir(), Project->Ratio());
  const TUpdateVideo& U = V->UpdateVideo;
  const bool Video = V->TypeItem == tiVideo;
  if (Video)
    Form->ClipSlotSetColours(V, 0, 0, 0, 0);
  else
    Form->ClipSlotSetColours(V, U.Brightness, U.Contrast, U.Saturation, U.Hue);
  Form->ClipSlotSetAutoLevels(V, U.AutoLevels);
  if (Video && Source == pssVideo) {
    SendClipPictureCommands(Form, V, U.Brightness, U.Contrast, U.Saturation, U.Hue);
  } else if (!Video && Source == pssImage) {
    Form->ClipSlotSetImageDuration(V, V->Duration * 1000);
  }
  Form->ClipSlotResetProcessedFrames(V);
  Form->SetUpdatePosition();
}

void HistorySetFrameCuts(TFrame* Frame, TVideoItem* V) {
  Frame->SetCutLeft(0);
  if (V->TypeItem == tiVideo) {
    auto* F = static_cast<TVideoItemFile*>(V);
    Frame->SetCutRight(F->CutEnd);
    Frame->SetCutLeft(F->CutBegin);
    Frame->SetDuration(int64_t(Frame->CutRight()) - Frame->CutLeft());
    Frame->SetSpeed(F->UpdateVideo.SpeedVideo);
  } else {
    Frame->SetCutRight(V->Duration);
    Frame->SetDuration(int64_t(Frame->CutRight()) - Frame->CutLeft());
  }
}

// The clip a snapshot element names that the storyboard lacks; raises EHistoryAssertion for an
// unknown kind.
std::unique_ptr<TVideoItem> HistoryNewClip(TProjectStream& PS, TElementDocXML* E) {
  const int64_t Kind = PS.ReadInteger(E, QStringLiteral("TypeItem"), 0);
  if (Kind < tiVideo || Kind > tiTitle)
    throw EHistoryAssertion(
        QStringLiteral("Несуществующее значенние VideoItem.TypeItem (Units\\ActionsHistorySplicer, line 507)"));
  std::unique_ptr<TVideoItem> V = CreateVideoItem(TVideoItemType(Kind));
  V->LoadFromStream(E, PS);
  SyncOfflineWithMedia(*V, E, PS.ReadBoolean(E, QStringLiteral("Offline"), false));
  if (V->TypeItem == tiTitle) {
    auto* T = static_cast<TVideoItemTitles*>(V.get());
    if (T->TitleTemplateFile.isEmpty()) {
      // The title's files move into its own layer folder.
      T->PathImage = T->PlxTempDir() + ClipFilePart(T->PathImage);
      T->TitleTemplateFile = T->PlxTempDir() + QFileInfo(ClipFilePart(T->TitleFile)).completeBaseName() +
                             QStringLiteral(".acdt");
    }
  }
  return V;
}

struct THistoryIcon {
  const char* Name;
  TIconIndex Icon;
};
constexpr THistoryIcon HistoryIcons[] = {
    {"EffectIconVisible", iiEffect}, {"RotateIconVisible", iiRotate}, {"SoundIconVisible", iiSound},
    {"ImproveIconVisible", iiImprove}, {"CutIconVisible", iiCut},       {"SpeedIconVisible", iiSpeed},
    {"CropIconVisible", iiCrop},       {"TextIconVisible", iiText},     {"MuteIconVisible", iiMute},
    {"PanZoomIconVisible", iiPanZoom}};

// A stored scroll position brought to the present range.
int32_t HistoryScroll(int32_t Pos, int32_t StoredMax, int32_t Max) {
  int64_t V = Pos;
  if (Max != StoredMax && StoredMax != 0) V = Round(double(Pos) / StoredMax * Max);
  return int32_t(std::clamp<int64_t>(V, 0, std::max(0, Max)));
}

int32_t HistoryClampFrame(IStoryboard* SB, int32_t Index) {
  return std::min(Index, SB->FrameList().Count() - 1);
}

}  // namespace

// ---- Comparison ----

bool SameElementTree(const TElementDocXML* A, const TElementDocXML* B) {
  const QString BeginPos = QStringLiteral("BeginPos");
  if (A && A->Elements().size() == 1 && A->Elements()[0]->Name() == BeginPos) return true;
  if (B && B->Elements().size() == 1 && B->Elements()[0]->Name() == BeginPos &&
      B->Name() != QStringLiteral("VideoItemStream"))
    return true;
  if (!A || !B) return !A && !B;
  if (A->Name() != B->Name() || A->Text() != B->Text() || A->Elements().size() != B->Elements().size()) return false;
  for (size_t i = 0; i < A->Elements().size(); ++i)
    if (!SameElementTree(A->Elements()[i], B->Elements()[i])) return false;
  return true;
}

bool SameItemElement(TVideoItem* Clip, TElementDocXML* Element) {
  if (!Clip) return false;
  try {
    // Embedded records compare equal whatever they hold, so none is written.
    TProjectStream PS;
    PS.WriteElementsOnly();
    TElementDocXML* Root = PS.AddElementXML(QStringLiteral("Project"));
    Clip->SaveToStream(Root, PS);
    if (Root->Elements().empty()) return false;
    return SameElementTree(Root->Elements().front(), Element);
  } catch (...) {
    return false;
  }
}

TFrame* FindFrameByItemID(int32_t ID, TProjectSplicer* Project) {
  if (!Project || !Project->StoryBoard) return nullptr;
  TFrameList& Frames = Project->StoryBoard->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    if (F && F->DataPointer && F->DataPointer->ID() == ID) return F;
  }
  return nullptr;
}

void GetSelectedSlides(IStoryboard* TimeLine, std::vector<bool>& Slides) {
  Slides.clear();
  if (!TimeLine) return;
  TFrameList& Frames = TimeLine->FrameList();
  Slides.resize(size_t(Frames.Count()));
  for (int32_t i = 0; i < Frames.Count(); ++i) Slides[size_t(i)] = Frames.GetFrame(i)->Select();
}

// ---- Writers ----

void SaveSnapshotProject(QByteArray& Stream, TProjectSplicer* Project) {
  Stream.clear();
  if (!Project) return;
  try {
    QBuffer B(&Stream);
    B.open(QIODevice::ReadWrite);
    if (!Project->SaveProjectToStream(&B)) Stream.clear();
  } catch (const std::exception& E) {
    Stream.clear();
    HistoryLogError(QStringLiteral("SaveSnapshotProject"), E);
  }
}

void SaveSnapshotProject(THistoryPackedSnapshot& Snapshot, TProjectSplicer* Project, THistoryRecordStore& Store) {
  Snapshot = THistoryPackedSnapshot();
  if (!Project) return;
  try {
    THistorySnapshotWriter Writer(Store);
    Project->SaveProjectToStream(&Writer);
    Snapshot = Writer.Take();
  } catch (const std::exception& E) {
    Snapshot = THistoryPackedSnapshot();
    HistoryLogError(QStringLiteral("SaveSnapshotProject"), E);
  }
}

void SaveSnapshotFrameTrack(QByteArray& Stream, TProjectSplicer* Project) {
  HistoryWrite(Stream, [&](TProjectStream& PS) {
    TElementDocXML* Root = HistoryPartialRoot(PS);
    IStoryboard* SB = Project ? Project->StoryBoard : nullptr;
    if (!SB) return;
    TFrameList& Frames = SB->FrameList();
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      TFrame* F = Frames.GetFrame(i);
      TElementDocXML* Item = PS.AddElementXML(QStringLiteral("Item"), Root);
      PS.WriteInteger(Item, QStringLiteral("ItemID"), F->DataPointer ? F->DataPointer->ID() : -1);
      if (F->VolumeMapControl && F->VolumeMapControl->Count() >= 1) WriteFrameVolumeMap(F, Root, PS);
    }
  });
}

void SaveSnapshotTracks(QByteArray& Stream, TTrackList& Music, TTrackList& Records) {
  HistoryWrite(Stream, [&](TProjectStream& PS) {
    TElementDocXML* Root = HistoryPartialRoot(PS);
    PS.WriteString(Root, QStringLiteral("MusicsData"), SaveTracksToString(QStringLiteral("TracksDataInfo"), Music));
    PS.WriteString(Root, QStringLiteral("RecordsData"), SaveTracksToString(QStringLiteral("TracksDataInfo"), Records));
  });
}

void SaveSnapshotLayers(QByteArray& Stream, TlayersList& Layers, TlayersList& VideoLayers, const QString& PlxParamsLayers,
                        const QString& Template) {
  HistoryWrite(Stream, [&](TProjectStream& PS) {
    TElementDocXML* Root = HistoryPartialRoot(PS);
    TElementDocXML* E = PS.AddElementXML(QStringLiteral("Layers"), Root);
    if (!Template.isEmpty()) WriteTextStream(PS, E, QStringLiteral("StreamLayersData"), Template);
    SaveLayersDataInfo(PS, E, Layers, VideoLayers, PlxParamsLayers);
  });
}

// ---- Partial restores ----

namespace {

// Runs Read on the snapshot's document: nothing for an empty stream, a missing project or
// storyboard, or bytes that hold no container; every error is logged under Name. With Relayout the
// storyboard is repainted and laid out afterwards.
template <class TRead>
void HistoryPartialRestore(const THistorySource& Stream, TProjectSplicer* Project, const QString& Name, bool Relayout,
                           TRead&& Read) {
  if (Stream.Empty() || !Project || !Project->StoryBoard) return;
  try {
    std::unique_ptr<QIODevice> Device;
    TProjectStream PS;
    TElementDocXML* Root = HistoryOpen(PS, Stream, Device);
    if (!Root) return;
    Read(PS, Root);
    if (!Relayout) return;
    Project->StoryBoard->InvalidateComponent();
    Project->StoryBoard->Resize();
  } catch (const std::exception& E) {
    HistoryLogError(Name, E);
  }
}

// The overlay template of a snapshot's "Layers" element back into the project, so that it holds the
// layers the restored canvas shows: a later save or reload reads the layers and the video tracks'
// sources from it. A snapshot writes the template whenever the project has one.
// Whether reading a lane's own text back gives the same tracks: no track without a file and no
// two tracks of one ID (a read drops both).
bool HistoryLaneReadsBackAsIs(const TTrackList& Lane) {
  QSet<int32_t> IDs;
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    const TMusicTrack* T = Lane.GetTrack(i);
    if (!T || T->FileName.isEmpty() || T->ID < 0 || IDs.contains(T->ID)) return false;
    IDs.insert(T->ID);
  }
  return true;
}

// What both layer lanes write now, once written for a comparison with a snapshot, and what the
// snapshot stores of them, once read.
struct THistoryLanesNow {
  bool Known = false;
  QString Lane, VideoLane;
  bool StoredKnown = false;
  QString Stored, StoredVideo;
};

// Whether the layer part of a snapshot ("Layers": the overlay parameters, the template and both
// layer lanes) is what the project holds now, so that reading it back would change nothing. Now
// receives what the lanes write, when they were compared.
bool HistoryLayersUnchanged(TProjectStream& PS, TElementDocXML* Layers, TProjectSplicer* Project, IProjectHost* Form,
                            THistoryLanesNow& Now) {
  IStoryboard* SB = Project->StoryBoard;
  if (!SB || PS.TagExists(Layers, QStringLiteral("LayersDataInfo"))) return false;
  const QString Params = ReadTextStream(PS, Layers, QStringLiteral("PLXParamsLayers"));
  if (Params != Project->PlxParamsLayers) return false;
  if (ReadTextStream(PS, Layers, QStringLiteral("StreamLayersData")) != Project->LayersData()) return false;
  Now.Lane = SaveLayersToString(SB->LayerLayers(), false);
  Now.VideoLane = SaveLayersToString(SB->LayerVideoLayers(), true);
  Now.Known = true;
  Now.Stored = ReadTextStream(PS, Layers, QStringLiteral("StreamLayersDataInfo"));
  Now.StoredVideo = ReadTextStream(PS, Layers, QStringLiteral("StreamVideoLayersDataInfo"));
  Now.StoredKnown = true;
  // The canvas is written out last: of the parts compared it costs the most.
  return Now.Stored == Now.Lane && Now.StoredVideo == Now.VideoLane && Params == Form->GetPLXParamsLayers();
}

// The layer parameters and both layer lanes of a snapshot's "Layers" element, as
// PastePartParamsLayersData reads them, each lane reading again only the tracks whose items differ
// from what the lane writes now (Now, when known; the others stay as they stand; the canvas binds
// every entry again).
void HistoryPasteLayerLanes(TProjectStream& PS, TElementDocXML* Layers, TProjectSplicer* Project,
                            const THistoryLanesNow& Now) {
  IStoryboard* SB = Project->StoryBoard;
  if (!SB || PS.TagExists(Layers, QStringLiteral("LayersDataInfo"))) {
    Project->PastePartParamsLayersData(PS, Layers, Project->PlxParamsLayers);
    return;
  }
  Project->PlxParamsLayers = ReadTextStream(PS, Layers, QStringLiteral("PLXParamsLayers"));
  for (const bool Video : {false, true}) {
    TlayersList& Lane = Video ? SB->LayerVideoLayers() : SB->LayerLayers();
    const QString Text = Now.StoredKnown ? (Video ? Now.StoredVideo : Now.Stored)
                                         : ReadTextStream(PS, Layers, Video ? QStringLiteral("StreamVideoLayersDataInfo")
                                                                            : QStringLiteral("StreamLayersDataInfo"));
    const QString Present = !Now.Known ? SaveLayersToString(Lane, Video) : Video ? Now.VideoLane : Now.Lane;
    if (!LoadChangedLayersFromString(Text, Present, Lane, Video)) LoadLayersFromString(Text, Lane, Video, nullptr);
  }
}

void HistoryPasteTemplate(TProjectStream& PS, TElementDocXML* Layers, TProjectSplicer* Project) {
  if (Layers) Project->SetLayersData(ReadTextStream(PS, Layers, QStringLiteral("StreamLayersData")));
}

// The sound lanes of a snapshot. A restore opens no window: tracks whose files are missing keep their
// places, and the missing files go to the log once.
// KeepEqual: a lane that would write the very text the snapshot holds is left as it stands (its
// tracks, selection aside, would read back as they are), and of another only the tracks whose
// items differ are read again.
void HistoryPasteLanes(TProjectStream& PS, TElementDocXML* Root, TProjectSplicer* Project, bool KeepEqual = false) {
  QStringList Missing;
  for (const QString& Name : {QStringLiteral("MusicsData"), QStringLiteral("RecordsData")})
    if (TElementDocXML* E = PS.GetElementXML(Name, Root)) {
      if (KeepEqual && Project->StoryBoard) {
        TTrackList& Lane =
            Name == QStringLiteral("MusicsData") ? Project->StoryBoard->LayerMusic() : Project->StoryBoard->LayerRecords();
        if (HistoryLaneReadsBackAsIs(Lane) && !E->Text().isEmpty()) {
          const QString Present = SaveTracksToString(QStringLiteral("TracksDataInfo"), Lane);
          // The lane's ID counter ends as a read of every track would leave it, so that the tracks
          // added later take the IDs they take after a whole restore.
          if (E->Text() == Present) {
            Lane.SetLastSelectIndex(-1);
            Lane.CountStoredIds();
            continue;
          }
          // Only the tracks whose items differ are read again.
          QString Message;
          if (LoadChangedTracksFromString(E->Text(), Present, Lane, &Message)) {
            if (!Message.isEmpty()) Missing << Message;
            Lane.CountStoredIds();
            continue;
          }
        }
      }
      QString Message;
      Project->PasteTracksData(E, nullptr, false, &Message);
      if (!Message.isEmpty()) Missing << Message;
    }
  if (!Missing.isEmpty() && AppLog)
    AppLog->LogW(QStringLiteral("History restore: ") + Missing.join(QStringLiteral("\r\n")));
}

}  // namespace

void PasteTracksRecord(const QByteArray& Stream, TProjectSplicer* Project) {
  PasteTracksRecordFrom(THistorySource{&Stream, nullptr}, Project);
}

static void PasteTracksRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, bool Relayout) {
  HistoryPartialRestore(Stream, Project, QStringLiteral("PasteTracksRecord"), Relayout,
                        [&](TProjectStream& PS, TElementDocXML* Root) { HistoryPasteLanes(PS, Root, Project); });
}

void PasteLayersRecord(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form) {
  PasteLayersRecordFrom(THistorySource{&Stream, nullptr}, Project, Form);
}

static void PasteLayersRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form,
                                  bool Relayout) {
  if (!Form) return;
  HistoryPartialRestore(Stream, Project, QStringLiteral("PasteLayersRecord"), Relayout,
                        [&](TProjectStream& PS, TElementDocXML* Root) {
                          Form->PlayerVideoLayersDetach();
                          QString Params;
                          TElementDocXML* Layers = PS.GetElementXML(QStringLiteral("Layers"), Root);
                          Project->PastePartParamsLayersData(PS, Layers, Params);
                          HistoryPasteTemplate(PS, Layers, Project);
                          Form->LoadPlxParamsLayersFromString(Params);
                          Form->InitTimeLineLayersPreview(false);
                        });
}

void PasteFrameTrackRecord(const QByteArray& Stream, TProjectSplicer* Project) {
  PasteFrameTrackRecordFrom(THistorySource{&Stream, nullptr}, Project);
}

static void PasteFrameTrackRecordFrom(const THistorySource& Stream, TProjectSplicer* Project, bool Relayout) {
  HistoryPartialRestore(Stream, Project, QStringLiteral("PasteFrameTrackRecord"), Relayout,
                        [&](TProjectStream& PS, TElementDocXML* Root) {
                          TFrameList& Frames = Project->StoryBoard->FrameList();
                          int32_t k = 0;
                          for (TElementDocXML* Item : Root->ElementsByName(QStringLiteral("Item"))) {
                            const int64_t ID = PS.ReadInteger(Item, QStringLiteral("ItemID"), -1);
                            TFrame* F = Frames.GetFrame(k++);
                            if (F && F->DataPointer && F->DataPointer->ID() == ID) HistoryReadFrameEnvelope(PS, F, Item);
                          }
                        });
}

void PasteTracksFromProject(const QByteArray& Stream, TProjectSplicer* Project) {
  PasteTracksFromProjectFrom(THistorySource{&Stream, nullptr}, Project);
}

static void PasteTracksFromProjectFrom(const THistorySource& Stream, TProjectSplicer* Project) {
  HistoryPartialRestore(Stream, Project, QStringLiteral("PasteTracksFromProject"), false,
                        [&](TProjectStream& PS, TElementDocXML* Root) { HistoryPasteLanes(PS, Root, Project); });
}

void PasteLayersFromProject(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form) {
  PasteLayersFromProjectFrom(THistorySource{&Stream, nullptr}, Project, Form);
}

static void PasteLayersFromProjectFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form) {
  if (!Form) return;
  HistoryPartialRestore(Stream, Project, QStringLiteral("PasteLayersFromProject"), false,
                        [&](TProjectStream& PS, TElementDocXML* Root) {
                          TElementDocXML* Layers = PS.GetElementXML(QStringLiteral("Layers"), Root);
                          if (!Layers) return;
                          Form->PlayerVideoLayersDetach();
                          Project->PlxParamsLayers.clear();
                          Project->PastePartParamsLayersData(PS, Layers, Project->PlxParamsLayers);
                          HistoryPasteTemplate(PS, Layers, Project);
                          Form->LoadPlxParamsLayersFromString(Project->PlxParamsLayers);
                          Form->InitTimeLineLayersPreview(false);
                          Project->StoryBoard->DeselectLayers(-1);
                        });
}

// ---- The whole-project restore ----

void PasteRecordToSPContainer(const QByteArray& Stream, TProjectSplicer* Project, IProjectHost* Form,
                              const THistorySPRecord* Record, bool ATracks, bool ASeek) {
  PasteRecordToSPContainerFrom(THistorySource{&Stream, nullptr}, Project, Form, Record, ATracks, ASeek);
}

namespace {

// Before a whole restore: the thumbnail renderer forgets its clip and pauses, the preview stops
// seeking and forgets its processed frames.
void HistoryQuietPreview(IProjectHost* Form) {
  ThumbnailThreadCancelCurrent();
  ThumbnailThreadPause();
  Form->PlayersDisableSeekTimer();
  Form->PlayersAbortSeek();
  Form->CurPrewUpdaterBreak();
  Form->DisableEffectPreviewTimer();
  Form->ResetEfectPreview();
  Form->InvalidateEffectPreviewCache();
}

// The clips of a whole restore in the snapshot's order: kept, reloaded or created, then the frames
// the snapshot lacks removed and the kept ones put in its order. Changed collects the storyboard
// positions whose thumbnails must be made again.
struct THistoryClipWalk {
  THistoryClipWalk(TProjectSplicer* P, IProjectHost* F)
      : Project(P), Form(F), Frames(P->StoryBoard->FrameList()), Hold(P->StoryBoard) {
    // The frames by clip ID (the first in storyboard order, as FindFrameByItemID finds it).
    ByID.reserve(Frames.Count());
    Kept.reserve(size_t(Frames.Count()));
    KeptSet.reserve(Frames.Count());
    for (int32_t i = Frames.Count() - 1; i >= 0; --i)
      if (TFrame* Frame = Frames.GetFrame(i); Frame && Frame->DataPointer) ByID.insert(Frame->DataPointer->ID(), Frame);
  }

  // A kept frame whose clip is left as it is.
  void Keep(TFrame* F) {
    Kept.push_back(F);
    KeptSet.insert(F);
  }

  // One "Item" element: its frame kept (the clip reloaded when its element differs) or created;
  // nullptr when the element is skipped (no ID, or the same clip twice: the first stands).
  // PictureStored: the element's storyboard group holds the frame's picture (read by Group).
  TFrame* Apply(TProjectStream& PS, TElementDocXML* E, bool PictureStored) {
    const int64_t ID = PS.ReadInteger(E, QStringLiteral("Id"), -1);
    if (ID == -1 || ID < INT32_MIN || ID > INT32_MAX) return nullptr;
    TFrame* F = ByID.value(int32_t(ID), nullptr);
    if (F && KeptSet.contains(F)) return nullptr;
    if (F) {
      Keep(F);
      TVideoItem* V = F->DataPointer;
      QString Layers;
      {
        QByteArray Bytes;
        QBuffer B(&Bytes);
        B.open(QIODevice::ReadWrite);
        if (PS.ReadStream(E, QStringLiteral("VideoItemStream"), &B) > 0) Layers = DecodeEightBitText(Bytes);
      }
      if (Layers != V->LayersData || !SameItemElement(V, E)) {
        Changed.push_back(int32_t(Kept.size()) - 1);
        Form->ClipSlotRelease(V);
        V->LoadFromStream(E, PS);
        SyncOfflineWithMedia(*V, E, PS.ReadBoolean(E, QStringLiteral("Offline"), false));
        F->GainVolume = V->GainVolume;
      }
    } else {
      std::unique_ptr<TVideoItem> V = HistoryNewClip(PS, E);
      const bool Generate = V->ID() < 0;
      // A clip whose record holds its storyboard picture gets that one (Group) and the small
      // preview it was recorded with (empty too: one made later stays to be made later), as every
      // position this walk changes the thumbnail renderer makes its pictures again: nothing is
      // composed here only to be replaced.
      TBitmap32 Mini;
      TProjectSplicer::TComposedPicture Later;
      if (PictureStored) Mini.Assign(V->PreviewMini());
      TVideoItem* Clip = V.get();
      const int32_t Index =
          Project->AddItem(std::move(V), false, Generate, 0, true, nullptr, PictureStored ? &Later : nullptr);
      F = Frames.GetFrame(Index);
      if (!F) return nullptr;
      if (PictureStored && F->DataPointer == Clip) Clip->PreviewMini().Assign(Mini);
      Keep(F);
      if (F->DataPointer) ByID.insert(F->DataPointer->ID(), F);
      Changed.push_back(int32_t(Kept.size()) - 1);
    }
    HistoryReadFrameEnvelope(PS, F, E);
    HistoryRefreshSlot(Project, Form, F->DataPointer);
    HistorySetFrameCuts(F, F->DataPointer);
    return F;
  }

  // The stored picture and icons of the frame at Position from its storyboard group G; a picture
  // that cannot be read queues the position for a new one.
  void Group(TProjectStream& PS, const THistorySource& Source, TElementDocXML* G, TFrame* F, int32_t Position) {
    QByteArray Bytes;
    if (F->Bitmap32 && HistoryFramePictureKept(PS, Source, G, *F->Bitmap32)) {
      // Nothing to read: the picture stays, with the settings a decoded one has.
    } else {
      QBuffer B(&Bytes);
      B.open(QIODevice::ReadWrite);
      PS.ReadStream(G, QStringLiteral("Preview"), &B);
    }
    if (!Bytes.isEmpty()) {
      TBitmap32 Picture;
      if (DecodeBmp32(Bytes, Picture))
        F->Bitmap32->Assign(Picture);
      else
        Changed.push_back(Position);
    }
    for (const THistoryIcon& I : HistoryIcons)
      F->IconsVisible[I.Icon] = PS.ReadBoolean(G, QString::fromLatin1(I.Name), false);
  }

  // The frames the snapshot lacks go; the kept ones are put back in its order. When the current
  // frame went, the players start again from the beginning.
  void Finish(int32_t OldIndex) {
    const TFrame* Current = Frames.GetFrame(OldIndex);
    const bool Lost = OldIndex >= 0 && !KeptSet.contains(const_cast<TFrame*>(Current));
    for (int32_t i = Frames.Count() - 1; i >= 0; --i)
      if (!KeptSet.contains(Frames.GetFrame(i))) {
        if (QueueMoved) Changed.push_back(i);
        Form->ClipSlotRelease(Frames.GetFrame(i)->DataPointer);
        Project->Delete(i);
      }
    for (int32_t i = 0; QueueMoved && i < int32_t(Kept.size()) && i < Frames.Count(); ++i)
      if (Frames.GetFrame(i)->DataPointer != Kept[size_t(i)]->DataPointer) Changed.push_back(i);
    std::vector<std::unique_ptr<TFrame>> Owned = Frames.ClearWithoutFree();
    QHash<TFrame*, size_t> At;
    At.reserve(qsizetype(Owned.size()));
    for (size_t i = 0; i < Owned.size(); ++i) At.insert(Owned[i].get(), i);
    for (TFrame* F : Kept) {
      std::unique_ptr<TFrame>& Slot = Owned[At.value(F)];
      Frames.AddFrame(std::move(Slot));
      if (F->DataPointer) {
        F->SetEffectDuration(F->DataPointer->Transition.Duration);
        F->SetEffectIndex(F->DataPointer->Transition.Index);
      }
    }
    Project->UpdateFromTimeLine();
    if (Lost) {
      if (Form->MainSlotSource() != pssNone) Form->MainSlotInvalidate();
      Form->PlayersSeek(0, false, true);
    }
  }

  // New thumbnails for the positions that changed, in order and with repeats; then those of the
  // frames kept that were waiting for one (see KeepQueued).
  void QueueThumbnails() const {
    ThumbnailQueueClear();
    for (int32_t i : Changed)
      if (i >= 0) ThumbnailQueuePush(i);
    if (Queued.empty()) return;
    QHash<const TFrame*, int32_t> At;
    for (int32_t i = 0; i < Frames.Count(); ++i) At.insert(Frames.GetFrame(i), i);
    for (const TFrame* F : Queued)
      if (const int32_t i = At.value(F, -1); i >= 0) ThumbnailQueueAddUnique(i);
  }

  // A restore that keeps the pictures of the clips that only moved: they are not queued again, and
  // the frames whose new thumbnails were still queued keep their turn wherever they end up. Called
  // before anything changes.
  void KeepQueued() {
    QueueMoved = false;
    if (ThumbnailQueueCount() == 0) return;
    for (int32_t i = 0; i < Frames.Count(); ++i)
      if (ThumbnailQueueIndexOf(i) >= 0) Queued.push_back(Frames.GetFrame(i));
  }

  TProjectSplicer* Project;
  IProjectHost* Form;
  TFrameList& Frames;
  // The clips the walk makes leave the layout to the view's restore that follows.
  TStoryboardLayoutHold Hold;
  QHash<int32_t, TFrame*> ByID;
  std::vector<TFrame*> Kept;
  QSet<TFrame*> KeptSet;
  std::vector<int32_t> Changed;
  // Whether positions that now hold another clip are queued for new thumbnails (the whole restore),
  // and the frames KeepQueued found waiting.
  bool QueueMoved = true;
  std::vector<const TFrame*> Queued;
};

void HistoryReadTextStyle(TProjectStream& PS, TElementDocXML* E, TProjectSplicer* Project) {
  Project->TextStyleCurIndex = int32_t(ReadCheckedInteger(PS, E, QStringLiteral("CurIndex"), 0, 0, kCheckedMaxInt32));
}

// The rest of a whole restore after the clips: the ratio, the layers (from Root's "Layers"), the
// lanes when ATracks, the time position when ASeek, and the refreshes; the timeline is laid out and
// repainted by the view's restore that follows (RestoreView). Without a Root (the project holds the snapshot's head already) the layers and the lanes stay as they are; with KeepEqual the
// layers, and each sound lane, stay as they are when the project holds what Root stores of them.
void HistoryRestoreRest(TProjectStream* PS, TElementDocXML* Root, TProjectSplicer* Project, IProjectHost* Form,
                        const THistorySPRecord* Record, bool ATracks, bool ASeek, bool KeepEqual = false) {
  IStoryboard* SB = Project->StoryBoard;
  if (Record->PrjRatio.X != Project->Ratio().X || Record->PrjRatio.Y != Project->Ratio().Y ||
      Record->AutoRatioFlag != Project->AutoRatio()) {
    Project->SetRatio(Record->PrjRatio);
    Project->SetAutoRatio(Record->AutoRatioFlag);
    Form->PrjRatioInvalidate();
    Form->InvalidateRatio();
    Form->CheckRatioMenuItem(RatioMenuItemOf(Project->Ratio(), Project->AutoRatio()));
    if (TVideoItem* C = Project->FrameItem(SB->FrameIndex()); C && !Form->PlayersPlaying())
      if (C->PanZoomInfo.Apply || C->TypeItem == tiTitle) Form->SetFilePlayIndex(-1);
  }
  TElementDocXML* Layers = Root ? PS->GetElementXML(QStringLiteral("Layers"), Root) : nullptr;
  THistoryLanesNow LanesNow;
  const bool LayersKept = KeepEqual && Layers && HistoryLayersUnchanged(*PS, Layers, Project, Form, LanesNow);
  if (Layers && !LayersKept) {
    Form->PlayerVideoLayersDetach();
    Project->PlxParamsLayers.clear();
    if (KeepEqual)
      HistoryPasteLayerLanes(*PS, Layers, Project, LanesNow);
    else
      Project->PastePartParamsLayersData(*PS, Layers, Project->PlxParamsLayers);
    HistoryPasteTemplate(*PS, Layers, Project);
  }
  const bool HasClips = SB->FrameList().Count() > 0;
  Form->ShowLayerEditor(HasClips);
  Form->ShowLogo(!HasClips);
  // A layer document that does not match its lanes must not cost the music and voice lanes, the
  // position and the refreshes below: its failure is passed on once they are restored.
  std::exception_ptr LayersFailure;
  if (Root && !LayersKept) {
    try {
      Form->LoadPlxParamsLayersFromString(Project->PlxParamsLayers);
      Form->InitTimeLineLayersPreview(false);
    } catch (...) {
      LayersFailure = std::current_exception();
    }
  }
  SB->DeselectLayers(-1);
  if (ATracks && Root) HistoryPasteLanes(*PS, Root, Project, KeepEqual);
  if (ASeek) {
    if (!HasClips) {
      Form->PlayersStop();
    } else {
      Form->PlayersSeek(Record->TimePosition * 1000, Form->FilePlayIndex() == -1, true);
      SB->SetTimePosition(Record->TimePosition);
      Form->SetProgressBarPosition(SB->TimePosition());
    }
  }
  Form->InitTimesOffset();
  Form->UpdateStatusBar();
  Form->UpdateProgressBar();
  if (LayersFailure) std::rethrow_exception(LayersFailure);
}

// Runs Restore with the timeline's layer-selection event off, then lets the overlay-video players
// take their levels for the position.
template <class TRestore>
void HistoryWithoutLayerSelection(IStoryboard* SB, IProjectHost* Form, TRestore&& Restore) {
  const TNotifyEvent Saved = SB->OnSelectLayer();
  SB->SetOnSelectLayer(nullptr);
  try {
    Restore();
    Form->UpdateVideoLayersLevels();
  } catch (...) {
    SB->SetOnSelectLayer(Saved);
    throw;
  }
  SB->SetOnSelectLayer(Saved);
}

}  // namespace

static void PasteRecordToSPContainerFrom(const THistorySource& Stream, TProjectSplicer* Project, IProjectHost* Form,
                                         const THistorySPRecord* Record, bool ATracks, bool ASeek) {
  if (!Project || !Project->StoryBoard || !Form || !Record) return;
  IStoryboard* SB = Project->StoryBoard;
  HistoryLog(QStringLiteral("PasteRecordToSPContainer bgn"));
  HistoryQuietPreview(Form);
  const int32_t OldIndex = SB->FrameIndex();
  if (!Stream.Empty()) {
    std::unique_ptr<QIODevice> Device;
    TProjectStream PS;
    try {
      TElementDocXML* Root = HistoryOpen(PS, Stream, Device);
      if (!Root) throw Exception(QStringLiteral("The snapshot holds no project"));
      THistoryClipWalk Walk(Project, Form);
      QHash<QString, TElementDocXML*> TimeLine;
      for (TElementDocXML* E : Root->Elements())
        if (E->Name().startsWith(QStringLiteral("TimeLine_"))) TimeLine.insert(E->Name(), E);
      // 1. Clips kept, reloaded or created, in the snapshot's order (the storyboard group of each
      // is the one of the place it takes).
      for (TElementDocXML* E : Root->Elements()) {
        const QString& Name = E->Name();
        if (Name == QStringLiteral("TextStyle")) {
          HistoryReadTextStyle(PS, E, Project);
        } else if (Name == QStringLiteral("Item")) {
          TElementDocXML* G = TimeLine.value(QStringLiteral("TimeLine_") + QString::number(Walk.Kept.size()), nullptr);
          Walk.Apply(PS, E, G && PS.GetElementXML(QStringLiteral("Preview"), G));
        }
      }
      // 2. Frames the snapshot lacks go; the kept ones are put back in its order.
      Walk.Finish(OldIndex);
      // 3. Stored thumbnails and icons; new thumbnails for the positions that changed.
      TFrameList& Frames = SB->FrameList();
      for (int32_t i = 0; i < Frames.Count(); ++i) {
        TFrame* F = Frames.GetFrame(i);
        if (TElementDocXML* G = TimeLine.value(QStringLiteral("TimeLine_") + QString::number(i), nullptr))
          Walk.Group(PS, Stream, G, F, i);
        if (F->DataPointer) F->SetMuteIconVisible(F->DataPointer->Mute);
      }
      Walk.QueueThumbnails();
      // 4. The ratio, the layers, the lanes, the time position and the refreshes.
      HistoryRestoreRest(&PS, Root, Project, Form, Record, ATracks, ASeek);
    } catch (const std::exception& E) {
      HistoryLogError(QStringLiteral("PasteRecordToSPContainer"), E);
    }
    // Whatever happened, the project's list mirrors the frames.
    Project->UpdateFromTimeLine();
  }
  HistoryLog(QStringLiteral("PasteRecordToSPContainer end"));
}

// ---- Records ----

void THistorySPRecord::FillFromSplicer(TProjectSplicer* SPContainer, IProjectHost* Form, THistoryRecordStore* Store) {
  if (!SPContainer || !Form) return;
  TProjectSplicer* P = SPContainer;
  IStoryboard* SB = P->StoryBoard;
  switch (RecordType) {
    case hssrtOnlyTracks:
      if (SB) SaveSnapshotTracks(XMLData, SB->LayerMusic(), SB->LayerRecords());
      break;
    case hssrtOnlyLayers: {
      const QString Params = P->PlxParamsLayers;
      if (SB) SaveSnapshotLayers(XMLData, SB->LayerLayers(), SB->LayerVideoLayers(), Params, P->LayersData());
      break;
    }
    case hssrtOnlyFrameTrack: SaveSnapshotFrameTrack(XMLData, P); break;
    default:
      if (Store)
        SaveSnapshotProject(Packed, P, *Store);
      else
        SaveSnapshotProject(XMLData, P);
      break;
  }
  if (Store) ShareRecords(*Store);
  CaptureView(SPContainer, Form);
}

void THistorySPRecord::CaptureView(TProjectSplicer* SPContainer, IProjectHost* Form) {
  if (!SPContainer || !Form) return;
  TProjectSplicer* P = SPContainer;
  IStoryboard* SB = P->StoryBoard;
  ActivePageIndex = Form->ActivePageIndex();
  EditorModified = P->Modified;
  PrjRatio = P->Ratio();
  AutoRatioFlag = P->AutoRatio();
  if (SB) {
    TimePosition = SB->TimePosition();
    FrameIndex = SB->FrameIndex();
    GetSelectedSlides(SB, SelectSlides);
    TrackSelIndex = SB->GetTrackIndex();
    RecordsSelIndex = SB->GetRecordIndex();
    LayerSelIndex = SB->GetLayerIndex();
    VideoLayerSelIndex = SB->GetVideoLayerIndex();
  }
  if (const int32_t ID = Form->PlxActiveLayerID(); ID != -1) PlxLayerSelID = ID;
  ContainerOptionsVisible = Form->ContainerOptionsVisible();
  if (SB) {
    TimeLineHScrollPos = SB->HScrollPosition();
    TimeLineHScrollMax = SB->HScrollMax();
    TimeLineVScrollPos = SB->VScrollPosition();
    TimeLineVScrollMax = SB->VScrollMax();
  }
  MusicMute = Form->MusicMute();
  RecordsMute = Form->RecordsMute();
  LayersOn = Form->Down(pobLayersOn);
  VideoLayersOn = Form->Down(pobVideoLayersOn);
  if (SB) {
    LayersLink = SB->LayerLayersLink();
    VideoLayersLink = SB->LayerVideoLayersLink();
    MusicTracksLink = SB->MusicTracksLink();
    RecordTrackLink = SB->RecordsTracksLink();
  }
  if (Form->PresetEditorVisible()) PresetEffectIndex = Form->PresetEditorEffectIndex();
}

void THistorySPRecord::ShareRecords(THistoryRecordStore& Store) {
  if (XMLData.isEmpty()) return;
  Packed = THistoryPackedSnapshot(XMLData, Store);
  XMLData = QByteArray();
}

QByteArray THistorySPRecord::Snapshot() const { return XMLData.isEmpty() ? Packed.Bytes() : XMLData; }

int64_t THistorySPRecord::OwnBytes() const {
  int64_t R = int64_t(XMLData.capacity()) + Packed.OwnBytes();
  // The parts' clip records are shared between records: the manager counts them once.
  if (Parts)
    R += int64_t(sizeof(THistoryProjectParts) + Parts->Clips.capacity() * sizeof(Parts->Clips.front()));
  return R;
}

void THistorySPRecord::RestoreSnapshot(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag, bool ATracks,
                                       const THistoryRecordStore* Store) {
  if (!SPContainer || !Form || !SPContainer->StoryBoard) return;
  HistoryWithoutLayerSelection(SPContainer->StoryBoard, Form, [&] {
    // A split snapshot is read where it lies, never put together again.
    const THistorySource Source =
        XMLData.isEmpty() ? THistorySource{nullptr, &Packed, Store} : THistorySource{&XMLData, nullptr, nullptr};
    switch (RecordType) {
      case hssrtOnlyTracks: PasteTracksRecordFrom(Source, SPContainer, false); break;
      case hssrtOnlyLayers: PasteLayersRecordFrom(Source, SPContainer, Form, false); break;
      case hssrtOnlyFrameTrack: PasteFrameTrackRecordFrom(Source, SPContainer, false); break;
      default: PasteRecordToSPContainerFrom(Source, SPContainer, Form, this, ATracks, ASeekFlag); break;
    }
  });
}

void THistorySPRecord::RestoreView(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag) {
  if (!SPContainer || !Form || !SPContainer->StoryBoard) return;
  TProjectSplicer* P = SPContainer;
  IStoryboard* SB = P->StoryBoard;
  const QString Name = QStringLiteral("HistorySPRecord.PasteToSplicer ");
  HistoryLog(Name + QStringLiteral("Pnt-1"));
  // The restore before this one left the layout alone: the timeline is laid out here, once, before
  // the cursor and the scroll positions are put back on it (again at the end only when something
  // failed on the way).
  bool LaidOut = false;
  const auto Layout = [&] {
    try {
      SB->Resize();
      LaidOut = true;
    } catch (...) {
      // The layout is made again at the next change.
    }
  };
  // The main slot's picture needs nothing here: a slot whose clip the restore read again or deleted
  // let it go first (ClipSlotRelease), and one holding a clip left as it was shows it as it is.
  const auto Final = [&] {
    Form->VolumeMapControlsInvalidate();
    if (!LaidOut) Layout();
    SB->InvalidateComponent();
    Form->SpeedButtonsToolsTestEnable();
  };
  try {
    Layout();
    P->Modified = EditorModified;
    SB->SetFrameIndex(HistoryClampFrame(SB, FrameIndex));
    if (Form->ActivePageIndex() != ActivePageIndex) {
      try {
        Form->SetActivePageIndex(ActivePageIndex);
        HistoryLog(Name + QStringLiteral("Pnt-1.1"));
        Form->PageControlChange();
        HistoryLog(Name + QStringLiteral("Pnt-1.2"));
      } catch (...) {
        // A page that cannot be shown leaves the page as it is.
      }
    }
    HistoryLog(Name + QStringLiteral("Pnt-3"));
    if (ASeekFlag) {
      if (SB->FrameList().Count() == 0) {
        Form->PlayersStop();
      } else {
        Form->PlayersSeek(TimePosition * 1000, false, true);
        SB->SetTimePosition(TimePosition);
        Form->SetProgressBarPosition(SB->TimePosition());
      }
    } else {
      Form->PlxUpdateVisibleLayer(-1, false);
    }
    HistoryLog(Name + QStringLiteral("Pnt-5"));
    Form->SetUpdatePosition();
    // After a seek the view's next tick composes the preview once the players stand where the
    // record does; a tick here would compose the frame from before the seek, effects and all.
    if (!ASeekFlag) Form->TimerViewTimer();
    HistoryLog(Name + QStringLiteral("Pnt-6"));
    SB->SetFrameIndex(HistoryClampFrame(SB, FrameIndex));
    TFrameList& Frames = SB->FrameList();
    SB->DeselectAll(-1);
    if (Frames.Count() == 0) {
      HistoryLog(Name + QStringLiteral("Pnt-7.1"));
    } else {
      HistoryLog(Name + QStringLiteral("Pnt-7.2"));
      for (int32_t i = 0; i < Frames.Count(); ++i) {
        if (size_t(i) < SelectSlides.size() && SelectSlides[size_t(i)]) {
          SB->SelectFrame(i, false, true);
          if (!SB->StoryboardPopupMenu()) SB->SetStoryboardPopupMenu(Form->PopupMenuTimeLine());
        }
        TFrame* F = Frames.GetFrame(i);
        if (F->DataPointer) F->SetMuteIconVisible(F->DataPointer->Mute);
      }
      HistoryLog(Name + QStringLiteral("Pnt-7.3"));
    }
    HistoryLog(Name + QStringLiteral("Pnt-9"));
    if (LayerSelIndex != -1) SB->SelectLayer(LayerSelIndex);
    if (VideoLayerSelIndex != -1) SB->SelectVideoLayer(VideoLayerSelIndex);
    HistoryLog(Name + QStringLiteral("Pnt-10"));
    if (PlxLayerSelID != -1) Form->SelectPlxLayerByID(PlxLayerSelID);
    HistoryLog(Name + QStringLiteral("Pnt-11"));
    if (TrackSelIndex != -1) SB->SelectMusic(TrackSelIndex);
    if (RecordsSelIndex != -1) SB->SelectRecord(RecordsSelIndex);
    SB->SetHScrollPosition(HistoryScroll(TimeLineHScrollPos, TimeLineHScrollMax, SB->HScrollMax()));
    HistoryLog(Name + QStringLiteral("Pnt-8"));
    SB->SetVScrollPosition(HistoryScroll(TimeLineVScrollPos, TimeLineVScrollMax, SB->VScrollMax()));
    HistoryLog(Name + QStringLiteral("Pnt-12"));
    if ((P->Ratio().X == 0 && P->Ratio().Y == 0) || P->AutoRatio()) Form->SetAutoRatio();
    if (ContainerOptionsVisible)
      Form->SpeedButtonOptionsClick();
    else if (Form->ContainerOptionsVisible())
      Form->ButtonOptionsCloseClick();
    HistoryLog(Name + QStringLiteral("Pnt-13"));
    Form->SetMusicMute(MusicMute);
    Form->SetRecordsMute(RecordsMute);
    Form->ButtonsSoundInvalidate();
    HistoryLog(Name + QStringLiteral("Pnt-14"));
    Form->SetDown(pobLayersOn, LayersOn);
    Form->SetDown(pobVideoLayersOn, VideoLayersOn);
    SB->SetLaneLinks(LayersLink, VideoLayersLink, MusicTracksLink, RecordTrackLink);
    Form->ButtonsLinkInvalidate();
    if (IsWhole()) Form->ManagerEffectsInvalidate();
    HistoryLog(Name + QStringLiteral("Pnt-15"));
    if (Form->PresetEditorVisible() && PresetEffectIndex >= 0) Form->SetPresetEditorEffectIndex(PresetEffectIndex);
    HistoryLog(Name + QStringLiteral("Pnt-16"));
  } catch (...) {
    LaidOut = false;
    Final();
    throw;
  }
  Final();
  P->PlxParamsLayers = Form->GetPLXParamsLayers();
  HistoryLog(Name + QStringLiteral("end"));
}

void THistorySPRecord::PasteToSplicer(TProjectSplicer* SPContainer, IProjectHost* Form, bool ASeekFlag, bool ATracks) {
  if (!SPContainer || !Form || !SPContainer->StoryBoard) return;
  HistoryLog(QStringLiteral("HistorySPRecord.PasteToSplicer bgn"));
  RestoreSnapshot(SPContainer, Form, ASeekFlag, ATracks);
  RestoreView(SPContainer, Form, ASeekFlag);
}

// ---- Records kept by parts ----

namespace {

// What a clip's record depends on besides the clip's own fields: the clip object and its edit mark,
// its mini preview, and its storyboard frame as the writer reads it. Equal states write equal
// records.
struct THistoryClipState {
  const TVideoItem* Clip = nullptr;
  uint64_t Mark = 0, Mini = 0, Picture = 0;
  bool HasPicture = false, Sound = false, HasEnvelope = false;
  int32_t CutLeft = 0, CutRight = 0, Duration = 0, EffectDuration = 0, EffectIndex = 0;
  float Speed = 1;
  double Gain = 1;
  TIconsVisible Icons{};
  int64_t EnvelopeMax = 0;
  uint64_t Envelope = 0;  // the points' generation: the check of every clip reads no point
  bool operator==(const THistoryClipState&) const = default;
};

// The state of F into S.
void HistoryClipStateInto(THistoryClipState& S, const TFrame& F) {
  S.Clip = F.DataPointer;
  S.Mark = S.Mini = S.Picture = 0;
  S.HasEnvelope = false;
  S.EnvelopeMax = 0;
  S.Envelope = 0;
  if (S.Clip) {
    S.Mark = S.Clip->EditMark();
    S.Mini = S.Clip->PreviewMini().ContentGeneration();
  }
  S.HasPicture = F.Bitmap32 != nullptr;
  if (F.Bitmap32) S.Picture = F.Bitmap32->ContentGeneration();
  S.Sound = F.WavePaintData && !F.WavePaintData->FileName.isEmpty();
  S.CutLeft = F.CutLeft();
  S.CutRight = F.CutRight();
  S.Duration = F.Duration();
  S.EffectDuration = F.EffectDuration();
  S.EffectIndex = F.EffectIndex();
  S.Speed = F.Speed();
  S.Gain = F.GainVolume;
  S.Icons = F.IconsVisible;
  if (const TVolumeMapControl* M = F.VolumeMapControl.get()) {
    S.HasEnvelope = true;
    S.EnvelopeMax = M->MaxDuration();
    S.Envelope = M->PointsGeneration();
  }
}

THistoryClipState HistoryClipState(const TFrame& F) {
  THistoryClipState S;
  HistoryClipStateInto(S, F);
  return S;
}

// Whether F is in state S, read where it stands (a check of every clip at each record copies
// nothing).
bool HistoryClipStateIs(const THistoryClipState& S, const TFrame& F) {
  const TVideoItem* Clip = F.DataPointer;
  if (S.Clip != Clip || S.CutLeft != F.CutLeft() || S.CutRight != F.CutRight() || S.Duration != F.Duration() ||
      S.EffectDuration != F.EffectDuration() || S.EffectIndex != F.EffectIndex() || S.Speed != F.Speed() ||
      S.Gain != F.GainVolume || S.Icons != F.IconsVisible || S.HasPicture != (F.Bitmap32 != nullptr))
    return false;
  if (S.Sound != (F.WavePaintData && !F.WavePaintData->FileName.isEmpty())) return false;
  if (Clip && S.Mark != Clip->EditMark()) return false;
  const TVolumeMapControl* M = F.VolumeMapControl.get();
  if (S.HasEnvelope != (M != nullptr)) return false;
  if (M) {
    if (S.EnvelopeMax != M->MaxDuration() || S.Envelope != M->PointsGeneration()) return false;
  }
  if (F.Bitmap32 && S.Picture != F.Bitmap32->ContentGeneration()) return false;
  return !Clip || S.Mini == Clip->PreviewMini().ContentGeneration();
}

}  // namespace

struct THistorySPManager::TKnownClip {
  std::shared_ptr<const THistoryClipRecord> Record;
  THistoryClipState State;
  uint64_t Round = 0;  // the last WriteParts that met the clip
};

std::shared_ptr<const THistoryClipRecord> THistorySPManager::SameOrNewClipRecord(int32_t ID,
                                                                                 THistoryPackedSnapshot&& Snapshot) {
  // A clip written afresh whose record came out as before (a thumbnail delivered again with the
  // same pixels, a state left and come back to) keeps the record the history holds.
  if (const auto It = FKnown.find(ID); It != FKnown.end() && It->second && It->second->Record &&
                                       It->second->Record->Snapshot == Snapshot)
    return It->second->Record;
  auto Record = std::make_shared<THistoryClipRecord>();
  Record->ID = ID;
  Record->Snapshot = std::move(Snapshot);
  return Record;
}

std::shared_ptr<const THistoryPackedSnapshot> THistorySPManager::WriteHead() {
  std::erase_if(FKnownHeads, [](const TKnownHead& K) { return K.Head.expired(); });
  TSectionKey Key;
  TSectionKey::TTexts Texts;
  for (const TKnownHead& K : FKnownHeads)
    for (const QString& T : K.Texts)
      if (std::none_of(Texts.Known.begin(), Texts.Known.end(), [&](const QString& O) { return O.constData() == T.constData(); }))
        Texts.Known.push_back(T);
  Key.Texts = &Texts;
  FSPContainer->WriteSnapshotHeadKey(Key);
  for (size_t i = FKnownHeads.size(); i-- > 0;) {
    if (FKnownHeads[i].Key != Key.Bytes) continue;
    if (std::shared_ptr<const THistoryPackedSnapshot> Known = FKnownHeads[i].Head.lock()) {
      std::rotate(FKnownHeads.begin() + ptrdiff_t(i), FKnownHeads.begin() + ptrdiff_t(i) + 1, FKnownHeads.end());
      return Known;
    }
  }
  THistorySnapshotWriter Writer(FStore);
  FSPContainer->SaveSnapshotHead(Writer);
  std::shared_ptr<const THistoryPackedSnapshot> Head = std::make_shared<const THistoryPackedSnapshot>(Writer.Take());
  if (FLastHead && *FLastHead == *Head) Head = FLastHead;
  if (FKnownHeads.size() >= KnownHeadsKept) FKnownHeads.erase(FKnownHeads.begin());
  FKnownHeads.push_back({Head, std::move(Key.Bytes), std::move(Texts.Pinned)});
  return Head;
}

std::shared_ptr<const THistoryProjectParts> THistorySPManager::WriteParts() {
  TProjectSplicer* P = FSPContainer;
  IStoryboard* SB = P ? P->StoryBoard : nullptr;
  if (!SB || !FOwnerForm) return nullptr;
  auto Parts = std::make_shared<THistoryProjectParts>();
  // The known clips are brought up to date where they stand; those this round does not meet go.
  const uint64_t Round = ++FWriteRound;
  try {
    Parts->Head = WriteHead();
    FLastHead = Parts->Head;
    TFrameList& Frames = SB->FrameList();
    Parts->Clips.reserve(size_t(Frames.Count()));
    for (int32_t i = 0; i < Frames.Count(); ++i) {
      TFrame* F = Frames.GetFrame(i);
      TVideoItem* V = F ? F->DataPointer : nullptr;
      if (!V) continue;
      // A clip a restore would skip, or meet twice, goes with the whole project.
      const int32_t ID = V->ID();
      std::unique_ptr<TKnownClip>& K = FKnown[ID];
      if (ID < 0 || (K && K->Round == Round)) {
        FKnown.clear();
        return nullptr;
      }
      if (!K || !HistoryClipStateIs(K->State, *F)) {
        THistorySnapshotWriter Writer(FStore);
        P->SaveSnapshotClip(Writer, *F);
        std::shared_ptr<const THistoryClipRecord> Record = SameOrNewClipRecord(ID, Writer.Take());
        if (!K) K = std::make_unique<TKnownClip>();
        K->Record = std::move(Record);
        // The writer may have brought the clip's transition and length to its frame's.
        HistoryClipStateInto(K->State, *F);
      }
      K->Round = Round;
      Parts->Clips.push_back(K->Record);
    }
  } catch (const std::exception& E) {
    HistoryLogError(QStringLiteral("SaveSnapshotProject"), E);
    FKnown.clear();
    return nullptr;
  }
  std::erase_if(FKnown, [Round](const auto& K) { return !K.second || K.second->Round != Round; });
  return Parts;
}

void THistorySPManager::FillWhole(THistorySPRecord& R) {
  // The interval that ends here: a command that did not keep to the marks makes the present clips
  // unknown.
  if (!FIntervalTrusted) FUntracked = true;
  // By parts whenever the marks were kept, however few clips are known yet (an open whose clips the
  // idle window has not written yet): writing the unknown clips apart costs less than the whole
  // project, and leaves them known, so the records after it, and the restores of all of them, go by
  // parts too. A whole record would be restored whole, which leaves no clip known.
  if (FIncremental && !FUntracked && FSPContainer && FOwnerForm && FSPContainer->StoryBoard)
    R.Parts = WriteParts();
  if (R.Parts) {
    R.CaptureView(FSPContainer, FOwnerForm);
  } else {
    R.FillFromSplicer(FSPContainer, FOwnerForm, &FStore);
    // The known records still describe the clips whose state is the same, unless a change went
    // unseen.
    if (FUntracked) FKnown.clear();
  }
  FUntracked = false;
  FStore.EndPictureRound();
}

int32_t THistorySPManager::PrepareClipRecords(double MaxMs) {
  IStoryboard* SB = FSPContainer ? FSPContainer->StoryBoard : nullptr;
  if (!SB || !FIncremental || !FIntervalTrusted) return 0;
  const auto Start = std::chrono::steady_clock::now();
  TFrameList& Frames = SB->FrameList();
  int32_t Left = 0;
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    TVideoItem* V = F ? F->DataPointer : nullptr;
    if (!V || V->ID() < 0) continue;
    const auto It = FKnown.find(V->ID());
    if (It != FKnown.end() && It->second && HistoryClipStateIs(It->second->State, *F)) continue;
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count() >= MaxMs) {
      ++Left;
      continue;
    }
    try {
      THistorySnapshotWriter Writer(FStore);
      FSPContainer->SaveSnapshotClip(Writer, *F);
      auto K = std::make_unique<TKnownClip>();
      K->Record = SameOrNewClipRecord(V->ID(), Writer.Take());
      K->State = HistoryClipState(*F);
      FKnown[V->ID()] = std::move(K);
    } catch (const std::exception& E) {
      HistoryLogError(QStringLiteral("PrepareClipRecords"), E);
      return 0;
    }
  }
  return Left;
}

void THistorySPManager::PrepareHead() {
  // The head is taken again only where its key, written afresh at the record, is the same: a head
  // prepared before a change that went unseen is never used for the changed one.
  if (!FIncremental || FLockCounter != 0 || !FSPContainer || !FSPContainer->StoryBoard || !FOwnerForm) return;
  try {
    FPreparedHead = WriteHead();
  } catch (const std::exception& E) {
    HistoryLogError(QStringLiteral("PrepareHead"), E);
    FPreparedHead.reset();
  }
}

std::vector<int32_t> THistorySPManager::StaleKnownClips() {
  std::vector<int32_t> Stale;
  IStoryboard* SB = FSPContainer ? FSPContainer->StoryBoard : nullptr;
  if (!SB) return Stale;
  TFrameList& Frames = SB->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i) {
    TFrame* F = Frames.GetFrame(i);
    if (!F || !F->DataPointer) continue;
    const auto It = FKnown.find(F->DataPointer->ID());
    if (It == FKnown.end() || !It->second || !HistoryClipStateIs(It->second->State, *F)) continue;
    THistorySnapshotWriter Writer(FStore);
    FSPContainer->SaveSnapshotClip(Writer, *F);
    if (!(Writer.Take() == It->second->Record->Snapshot)) Stale.push_back(F->DataPointer->ID());
  }
  return Stale;
}

void THistorySPManager::TrustClipMarks() {
  if (FAdded) FIntervalTrusted = true;
}

void THistorySPManager::SetIncremental(bool Value) {
  FIncremental = Value;
  FKnown.clear();
}

bool THistorySPManager::RestoreParts(const THistorySPRecord& Record, bool ATracks) {
  TProjectSplicer* Project = FSPContainer;
  IProjectHost* Form = FOwnerForm;
  if (!Project || !Project->StoryBoard || !Form || !Record.Parts) return false;
  bool Whole = true;
  IStoryboard* SB = Project->StoryBoard;
  HistoryWithoutLayerSelection(SB, Form, [&] {
    HistoryLog(QStringLiteral("PasteRecordToSPContainer bgn"));
    HistoryQuietPreview(Form);
    const int32_t OldIndex = SB->FrameIndex();
    try {
      // The layers and the lanes are read back whatever they hold, as the whole restore does
      // (reading gives their tracks new IDs), unless the project holds that very head already.
      TProjectStream NoHead;
      TProjectStream* PS = &NoHead;
      TElementDocXML* Root = nullptr;
      if (!Record.Parts->Head || !PresentHeadIs(*Record.Parts->Head)) {
        Root = OpenHeadDocument(Record.Parts->Head, PS);
        if (!Root) throw Exception(QStringLiteral("The snapshot holds no project"));
        for (TElementDocXML* E : Root->Elements())
          if (E->Name() == QStringLiteral("TextStyle")) HistoryReadTextStyle(*PS, E, Project);
      } else if (ATracks) {
        // The lanes stay; their ID counters end as the whole restore's read of them leaves them.
        SB->LayerMusic().CountStoredIds();
        SB->LayerRecords().CountStoredIds();
      }
      THistoryClipWalk Walk(Project, Form);
      Walk.KeepQueued();
      QSet<int32_t> IDs;
      IDs.reserve(qsizetype(Record.Parts->Clips.size()));
      for (const std::shared_ptr<const THistoryClipRecord>& C : Record.Parts->Clips) {
        IDs.insert(C->ID);
        TFrame* F = Walk.ByID.value(C->ID, nullptr);
        if (F && Walk.KeptSet.contains(F)) continue;
        const auto It = FKnown.find(C->ID);
        if (F && It != FKnown.end() && It->second &&
            (It->second->Record == C || It->second->Record->Snapshot == C->Snapshot) &&
            HistoryClipStateIs(It->second->State, *F)) {
          // The clip is the one this record holds: its object, frame, picture and slot stay.
          Walk.Keep(F);
          continue;
        }
        if (It != FKnown.end()) FKnown.erase(It);
        const THistorySource Clip{nullptr, &C->Snapshot, &FStore};
        std::unique_ptr<QIODevice> ClipDevice;
        TProjectStream ClipPS;
        TElementDocXML* ClipRoot = HistoryOpen(ClipPS, Clip, ClipDevice);
        TElementDocXML* E = nullptr;
        TElementDocXML* G = nullptr;
        for (TElementDocXML* X : ClipRoot ? ClipRoot->Elements() : TBlockDocXML()) {
          if (!E && X->Name() == QStringLiteral("Item")) E = X;
          if (!G && X->Name().startsWith(QStringLiteral("TimeLine_"))) G = X;
        }
        if (!E) continue;
        TFrame* Made = Walk.Apply(ClipPS, E, G && ClipPS.GetElementXML(QStringLiteral("Preview"), G));
        if (!Made) continue;
        if (G) Walk.Group(ClipPS, Clip, G, Made, int32_t(Walk.Kept.size()) - 1);
        if (Made->DataPointer) {
          Made->SetMuteIconVisible(Made->DataPointer->Mute);
          // Read back, the clip is written afresh by the next record.
          FKnown.erase(Made->DataPointer->ID());
        }
      }
      Walk.Finish(OldIndex);
      for (auto It = FKnown.begin(); It != FKnown.end();)
        It = IDs.contains(It->first) ? std::next(It) : FKnown.erase(It);
      Walk.QueueThumbnails();
      // The clips stand as the record holds them whatever the rest does: a failure there (a lane
      // entry whose layer the template lacks) is logged as the whole restore logs it, and leaves
      // the known clip records alone; only the head is read back by the next restore.
      try {
        HistoryRestoreRest(PS, Root, Project, Form, &Record, ATracks, false, true);
      } catch (const std::exception& E) {
        HistoryLogError(QStringLiteral("PasteRecordToSPContainer"), E);
        Whole = false;
      }
    } catch (const std::exception& E) {
      HistoryLogError(QStringLiteral("PasteRecordToSPContainer"), E);
      FKnown.clear();
      Whole = false;
    }
    FLastHead = Record.Parts->Head;
    // Whatever happened, the project's list mirrors the frames.
    Project->UpdateFromTimeLine();
    HistoryLog(QStringLiteral("PasteRecordToSPContainer end"));
  });
  return Whole;
}

struct THistorySPManager::THeadDocument {
  std::shared_ptr<const THistoryPackedSnapshot> Head;
  std::unique_ptr<QIODevice> Device;  // reads Head where it lies, for PS's records
  TProjectStream PS;
  TElementDocXML* Root = nullptr;
};

TElementDocXML* THistorySPManager::OpenHeadDocument(const std::shared_ptr<const THistoryPackedSnapshot>& Head,
                                                    TProjectStream*& PS) {
  if (!Head) return nullptr;
  // A head no record holds any more is never read back again.
  std::erase_if(FHeadDocuments, [](const std::unique_ptr<THeadDocument>& D) { return D->Head.use_count() <= 1; });
  for (const std::unique_ptr<THeadDocument>& D : FHeadDocuments)
    if (D->Head == Head) {
      PS = &D->PS;
      return D->Root;
    }
  auto D = std::make_unique<THeadDocument>();
  D->Head = Head;
  D->Root = HistoryOpen(D->PS, THistorySource{nullptr, Head.get(), &FStore}, D->Device);
  if (!D->Root) return nullptr;
  PS = &D->PS;
  TElementDocXML* Root = D->Root;
  if (FHeadDocuments.size() >= HeadDocumentsKept) FHeadDocuments.erase(FHeadDocuments.begin());
  FHeadDocuments.push_back(std::move(D));
  return Root;
}

void THistorySPManager::SetPresentHead(std::shared_ptr<const THistoryPackedSnapshot> Head) {
  FPresentHead = std::move(Head);
  FPresentParams = FPresentHead && FSPContainer ? FSPContainer->PlxParamsLayers : QString();
  FPresentTemplate = FPresentHead && FSPContainer ? FSPContainer->LayersData() : QString();
}

bool THistorySPManager::PresentHeadIs(const THistoryPackedSnapshot& Head) const {
  // The layer parameters and the template are checked as well: the window changes them without a
  // record where the history cannot see it (a layer selected, a template normalised).
  return FPresentHead && FSPContainer && (FPresentHead.get() == &Head || *FPresentHead == Head) &&
         FSPContainer->PlxParamsLayers == FPresentParams && FSPContainer->LayersData() == FPresentTemplate;
}

// ---- The manager ----

THistorySPManager::THistorySPManager() {
  Clear();
  FShowHintState = 0;
}

THistorySPManager::~THistorySPManager() { Clear(); }

void THistorySPManager::Clear() {
  FLockCounter = 0;
  FHistoryIndex = -1;
  FLastRedoFound = false;
  FHeadDocuments.clear();
  FList.clear();
  FKnown.clear();
  FLastHead.reset();
  FPreparedHead.reset();
  FKnownHeads.clear();
  SetPresentHead(nullptr);
  FStore.Reset();
  FAdded = nullptr;
  // A project just opened or made: nothing changed since.
  FUntracked = false;
  FIntervalTrusted = true;
  // A new project starts with a whole record, as a new manager does.
  FLastRecordType = thssrtStandard;
}

void THistorySPManager::DropRedoTail() {
  while (FHistoryIndex >= 0 && FHistoryIndex < Count()) {
    if (FList[size_t(FHistoryIndex)].get() == FAdded) FAdded = nullptr;
    FList.erase(FList.begin() + FHistoryIndex);
  }
}

void THistorySPManager::AddRecord(THistorySPRecordType RecordType) {
  if (FLockCounter != 0) {
    // A command inside another's lock adds nothing, so it has nothing to drop either.
    FAdded = nullptr;
    return;
  }
  // A record holds the project as a complete load leaves it: what a read behind the load still
  // owes it comes in first.
  if (FOwnerForm) FOwnerForm->WaitVideoLayerFrames();
  const auto Start = std::chrono::steady_clock::now();
  DropRedoTail();
  FLastRedoFound = false;
  // A command changes the project after its record.
  SetPresentHead(nullptr);
  const THistorySPRecordType Previous = FLastRecordType;
  if (RecordType == thssrtStandard) FLastRecordType = thssrtStandard;
  auto R = std::make_unique<THistorySPRecord>();
  R->RecordType = FLastRecordType;
  if (R->IsWhole()) {
    FillWhole(*R);
  } else {
    if (!FIntervalTrusted) FUntracked = true;
    R->FillFromSplicer(FSPContainer, FOwnerForm, &FStore);
  }
  // The interval that begins: a command of a partial kind changes no clip (the envelopes of the
  // clip track show in their frames); any other keeps to the marks only when it says so.
  FIntervalTrusted = RecordType != thssrtStandard && RecordType != thssrtNone;
  FLastRecordType = RecordType;
  FAdded = R.get();
  FAddedPreviousType = Previous;
  FList.push_back(std::move(R));
  // The prepared head has served the record (which holds it where it matched); the command changes
  // the project from here.
  FPreparedHead.reset();
  FHistoryIndex = Count();
  while (Count() > HistoryMaxRecords) {
    FList.erase(FList.begin());
    --FHistoryIndex;
  }
  FStore.Sweep();
  FLastRecordMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
  if (OnAfterAddRecord) OnAfterAddRecord(this);
}

std::unique_ptr<THistorySPRecord> THistorySPManager::CreateRecord(THistorySPRecordType RecordType) {
  if (FLockCounter != 0) return nullptr;
  DropRedoTail();
  FLastRedoFound = false;
  auto R = std::make_unique<THistorySPRecord>();
  R->FillFromSplicer(FSPContainer, FOwnerForm, &FStore);
  FStore.EndPictureRound();
  R->RecordType = RecordType;
  return R;
}

void THistorySPManager::DelLastRecord() {
  if (!FAdded) return;
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i].get() == FAdded) {
      FList.erase(FList.begin() + ptrdiff_t(i));
      // The history is as if the command had not run.
      FLastRecordType = FAddedPreviousType;
      FIntervalTrusted = true;
      break;
    }
  FAdded = nullptr;
}

int64_t THistorySPManager::MemoryBytes() const {
  int64_t R = FStore.Bytes();
  std::unordered_map<const THistoryClipRecord*, int64_t> Clips;
  for (const auto& Record : FList) {
    R += Record->OwnBytes();
    if (Record->Parts)
      for (const auto& C : Record->Parts->Clips) Clips.emplace(C.get(), int64_t(sizeof(*C)) + C->Snapshot.OwnBytes());
  }
  for (const auto& C : Clips) R += C.second;
  // The heads' keys, with the texts they keep alive (each once).
  std::unordered_map<const QChar*, int64_t> Texts;
  for (const TKnownHead& K : FKnownHeads) {
    R += int64_t(K.Key.capacity());
    for (const QString& T : K.Texts) Texts.emplace(T.constData(), int64_t(T.capacity()) * 2);
  }
  for (const auto& T : Texts) R += T.second;
  return R;
}

THistorySPRecord* THistorySPManager::GetItem(int32_t Index) const {
  return Index >= 0 && Index < Count() ? FList[size_t(Index)].get() : nullptr;
}

void THistorySPManager::Lock() {
  if (FLockCounter == 0 && FShowHintState == 0) FShowHintState = 1;
  ++FLockCounter;
}

void THistorySPManager::Unlock() {
  FLockCounter = std::max(0, FLockCounter - 1);
  if (FLockCounter != 0 || FShowHintState != 1) return;
  FShowHintState = 2;
  // The main window outlives its history, so a posted hint asks the window, not the manager.
  IProjectHost* Form = FOwnerForm;
  if (IsMainThread())
    ShowHint(Form);
  else
    PostToMainThread([Form] { ShowHint(Form); });
}

void THistorySPManager::ShowHint(IProjectHost* Form) {
  if (!Form) return;
  const TPoint P = Form->UndoButtonToScreen(TPoint(13, 5));
  Form->ShowHintHistory(P.X, P.Y);
}

void THistorySPManager::RestoreTo(int32_t Target) {
  // The newest whole record and the newest partial record of each kind after it, up to Target.
  int32_t Whole = -1;
  for (int32_t i = Target; i >= 0 && Whole < 0; --i)
    if (FList[size_t(i)]->IsWhole()) Whole = i;
  int32_t Source[5] = {-1, -1, -1, -1, -1};
  for (int32_t i = Target; i > Whole; --i) {
    const THistorySPRecordType Kind = FList[size_t(i)]->RecordType;
    if (Source[Kind] < 0) Source[Kind] = i;
  }
  // The head the project holds afterwards, when it is that of a record kept by parts alone.
  std::shared_ptr<const THistoryPackedSnapshot> Present;
  if (Whole >= 0) {
    THistorySPRecord& W = *FList[size_t(Whole)];
    if (W.Parts) {
      if (RestoreParts(W, Source[hssrtOnlyTracks] < 0)) Present = W.Parts->Head;
    } else {
      FKnown.clear();
      W.RestoreSnapshot(FSPContainer, FOwnerForm, false, Source[hssrtOnlyTracks] < 0, &FStore);
    }
  }
  SetPresentHead(nullptr);
  std::vector<int32_t> Partial;
  for (const THistorySPRecordType Kind : {hssrtOnlyTracks, hssrtOnlyLayers, hssrtOnlyFrameTrack})
    if (Source[Kind] >= 0) Partial.push_back(Source[Kind]);
  std::sort(Partial.begin(), Partial.end());
  for (int32_t i : Partial) FList[size_t(i)]->RestoreSnapshot(FSPContainer, FOwnerForm, false, false);
  FList[size_t(Target)]->RestoreView(FSPContainer, FOwnerForm, true);
  if (Partial.empty()) SetPresentHead(std::move(Present));
}

void THistorySPManager::Undo() { Move(true); }

void THistorySPManager::Redo() { Move(false); }

void THistorySPManager::Move(bool Back) {
  const QString Name = QStringLiteral("THistorySPManager.") + (Back ? QStringLiteral("Undo") : QStringLiteral("Redo"));
  HistoryLog(Name + QStringLiteral(" bgn"));
  // The main window releases its own lock level first; under a deeper lock nothing moves.
  if (Locked() || (Back && !UndoActive())) {
    HistoryLog(Name + QStringLiteral(" end"));
    return;
  }
  // The state left behind and the one restored are both a complete load's: what a read behind the
  // load still owes the project comes in first.
  if (FOwnerForm) FOwnerForm->WaitVideoLayerFrames();
  ThumbnailThreadPause();
  bool Locking = false;
  const auto Finish = [&] {
    if (Locking) Unlock();
    FAdded = nullptr;
    ThumbnailThreadResume();
    HistoryLog(Name + QStringLiteral(" end"));
  };
  try {
    if (Back && !FLastRedoFound) {
      // The first undo after an edit keeps the present state as a whole record to redo to.
      const THistorySPRecordType S = FLastRecordType;
      try {
        AddRecord(thssrtStandard);
      } catch (...) {
        FLastRecordType = S;
        FLastRedoFound = true;
        throw;
      }
      FLastRecordType = S;
      --FHistoryIndex;
      FLastRedoFound = true;
      // The record just written describes the project as it stands.
      if (const THistorySPRecord* R = GetItem(FHistoryIndex); R && R->Parts) SetPresentHead(R->Parts->Head);
    }
    Lock();
    Locking = true;
    if (Back && FOwnerForm) FOwnerForm->PlxUnselectActiveLayers();
    const int32_t Target = FHistoryIndex + (Back ? -1 : 1);
    if (Target >= 0 && Target < Count()) {
      RestoreTo(Target);
      FHistoryIndex = Target;
      FLastRecordType = FList[size_t(Target)]->RecordType;
    } else {
      FLastRecordType = thssrtStandard;
    }
  } catch (...) {
    FKnown.clear();
    SetPresentHead(nullptr);
    FIntervalTrusted = false;
    Finish();
    throw;
  }
  // The restore kept track of every clip it touched.
  FIntervalTrusted = true;
  Finish();
}
