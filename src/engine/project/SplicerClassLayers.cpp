// Layer sections of the overlay and video-layer lanes.
#include "engine/project/SplicerClassLayers.h"

#include <QBuffer>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>

#include "engine/effects/Censorship.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/SectionTextCache.h"
#include "engine/project/SplicerClassElements.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineWavePaint.h"
#include "foundation/MemoryDataFileClass.h"
#include "foundation/ContainerFile.h"
#include "foundation/ContainerStream.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/BmpStream.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

namespace {

// The picture of a track's first layer when that layer is a picture layer.
TPlxImage* LayersFirstPicture(const TLayerTrack& Track) {
  // Null stands both for a track without layers and for a first layer of another kind;
  // LayersWriteSection tells the two apart by PlxCount. Later layers are not looked at.
  if (Track.PlxCount() < 1) return nullptr;
  auto* Picture = dynamic_cast<TPlxLayerPicture*>(Track.GetPlxLayerFromIndex(0));
  return Picture ? Picture->Image() : nullptr;
}

// Fills the video part of a track from its item. The volume map has to come last: it is read with
// VideoMaxDuration, and its default points need the cut and the audio stream count.
void LayersReadVideoTrack(const TDataXML& Doc, TElementDocXML* Item, TVideoLayerTrack& V) {
  V.VideoFileName = Doc.ReadString(Item, QStringLiteral("VideoFileName"), QString());
  V.VideoMaxDuration = ReadCheckedInteger(Doc, Item, QStringLiteral("VideoMaxDuration"), 0, 0, kCheckedMaxTime);
  V.VideoCutBgn = ReadCheckedInteger(Doc, Item, QStringLiteral("VideoCutBgn"), 0, 0, kCheckedMaxTime);
  V.VideoCutEnd = ReadCheckedInteger(Doc, Item, QStringLiteral("VideoCutEnd"), 0, 0, kCheckedMaxTime);
  V.AudioStreamCount = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("AudioStreamCount"), 0, 0, kCheckedMaxInt32));
  V.EffectsData = Doc.ReadString(Item, QStringLiteral("EffectsData"), QString());
  V.SetEffectIconVisible(Doc.ReadBoolean(Item, QStringLiteral("EffectIconVisible"), false));
  if (TElementDocXML* Preview = Doc.GetElementXML(QStringLiteral("PreviewMini"), Item)) {
    // A broken picture leaves the preview as it was.
    try {
      QBuffer Bytes;
      Bytes.open(QIODevice::ReadWrite);
      if (Doc.ReadStream(Preview, QStringLiteral("Bitmap32"), &Bytes) > 0 && V.BitmapPreview) {
        // The buffer stands at its end after being filled; without going back to the start the
        // picture reader would find no bytes.
        Bytes.seek(0);
        ReadBmp32(&Bytes, *V.BitmapPreview);
      }
    } catch (...) {
    }
  }
  V.VideoPostcard = Doc.ReadBoolean(Item, QStringLiteral("VideoPostCardFlag"), false);
  // 128 is both the default and the top of the range, so an item that states no volume plays at
  // the highest setting.
  V.AudioVolume = int32_t(ReadCheckedInteger(Doc, Item, QStringLiteral("AudioVolume"), 128, 0, 128));
  V.GainVolume = ReadCheckedReal(Doc, Item, QStringLiteral("GainVolume"), 1.0, 0.0, 6.0);
  V.Mute = Doc.ReadBoolean(Item, QStringLiteral("Mute"), false);
  // The icon is not read on its own, unlike the effect icon above: it follows Mute.
  V.SetMuteIconVisible(V.Mute);
  if (V.WavePaintData) V.WavePaintData->FileName = V.VideoFileName;
  // A map the track already had was emptied by LayersReadSection, so a count of 0 after the read
  // means that the item brought no points.
  if (!V.VolumeMapControl) V.VolumeMapControl = std::make_unique<TVolumeMapControl>();
  TVolumeMapControl& Map = *V.VolumeMapControl;
  ReadVolumeMapGroup(Doc, Doc.GetElementXML(QStringLiteral("VolumeMapControl"), Item), Map, V.VideoMaxDuration, 0);
  // A video with sound and a cut of some length gets a point at each end of the cut, in
  // thousandths of the cut's unit: 2000000 and 7500000 give 2000 and 7500. A silent video or an
  // empty cut keeps an empty map.
  if (Map.Count() == 0 && V.AudioStreamCount > 0 && V.VideoCutBgn != V.VideoCutEnd) {
    Map.AddDefPoint(V.VideoCutBgn / 1000);
    Map.AddDefPoint(V.VideoCutEnd / 1000);
  }
}

// The kinds of the table entries First .. Last - 1 whose booleans read true.
TLayerAnimation LayersLegacyKinds(const TDataXML& Doc, TElementDocXML* G, int First, int Last) {
  // First and Last are positions in LayerAnimationKindNames, so that table's order matters to old
  // projects: a new entry put in before the ranges used below would shift them onto other kinds.
  TLayerAnimation Kinds = 0;
  for (int i = First; i < Last; ++i)
    if (Doc.ReadBoolean(G, QString::fromLatin1(LayerAnimationKindNames[i].Element), false))
      Kinds |= LayerAnimationBit(LayerAnimationKindNames[i].Kind);
  return Kinds;
}

// The groups of earlier versions, applied in this order to every layer record of the track:
// "Animation" (both kinds and times), "AnimationIn" and "AnimationOut". The older groups know the
// first nine entry kinds and the first six exit kinds of the table.
void LayersReadLegacyAnimation(const TDataXML& Doc, TElementDocXML* Item, TLayerTrack& Track) {
  // Must run after the layer records and the track's cut have been read, since it overwrites the
  // former and computes times from the latter. A track without any of these groups keeps its
  // records as they are.
  TElementDocXML* Both = Doc.GetElementXML(QStringLiteral("Animation"), Item);
  TElementDocXML* GIn = Doc.GetElementXML(QStringLiteral("AnimationIn"), Item);
  TElementDocXML* GOut = Doc.GetElementXML(QStringLiteral("AnimationOut"), Item);
  if (!Both && !GIn && !GOut) return;
  TLayerAnimation BothIn = 0, BothOut = 0;
  if (Both) {
    if (Doc.ReadBoolean(Both, QStringLiteral("atArrival"), false)) BothIn |= LayerAnimationBit(atArrival);
    if (Doc.ReadBoolean(Both, QStringLiteral("atRightRoll"), false)) BothIn |= LayerAnimationBit(atRollInRight);
    if (Doc.ReadBoolean(Both, QStringLiteral("atDeparture"), false)) BothOut |= LayerAnimationBit(atDeparture);
  }
  // Entry and exit share one time. A track of 6000 with both gets 2000 for each, leaving a still
  // third between them; with one of them it gets 3000.
  const int64_t BothTime = (Track.CutEnd - Track.CutBegin) / (BothIn != 0 && BothOut != 0 ? 3 : 2);
  // Read only from groups present (a missing parent would mean the document's root).
  TLayerAnimation In = 0, Out = 0;
  auto H = hRightToLeft;
  auto V = vBottomToTop;
  int64_t TimeIn = 0, TimeOut = 0;
  if (GIn) {
    In = LayersLegacyKinds(Doc, GIn, 0, 9);
    H = ReadCheckedEnum(Doc, GIn, QStringLiteral("RunLineHorizDirection"), hRightToLeft, hRightToLeft);
    V = ReadCheckedEnum(Doc, GIn, QStringLiteral("RunLineVertDirection"), vBottomToTop, vBottomToTop);
    TimeIn = ReadCheckedInteger(Doc, GIn, QStringLiteral("TimeIn"), 0, 0, kCheckedMaxTime);
  }
  if (GOut) {
    Out = LayersLegacyKinds(Doc, GOut, 14, 20);
    TimeOut = ReadCheckedInteger(Doc, GOut, QStringLiteral("TimeOut"), 0, 0, kCheckedMaxTime);
  }
  // The newer groups overwrite the older one side by side: with "Animation" and "AnimationIn" both
  // present, the entry comes from "AnimationIn" while the exit stays the one from "Animation".
  for (TPlxRec& R : Track.FArrPlxData) {
    if (Both) {
      R.AnimationIn = BothIn;
      R.AnimationOut = BothOut;
      R.AnimTimeIn = R.AnimTimeOut = BothTime;
    }
    if (GIn) {
      R.AnimationIn = In;
      R.AnimTimeIn = TimeIn;
      R.RunLineHorizDirection = H;
      R.RunLineVertDirection = V;
      // No direction is read from these groups, so the record gets left to right in place of what
      // it held.
      R.TypeDirectionIn = tdLeftToRight;
    }
    if (GOut) {
      R.AnimationOut = Out;
      R.AnimTimeOut = TimeOut;
      R.TypeDirectionOut = tdLeftToRight;
    }
  }
}

// Steps 4 and 5 of both pastes: the two sections of a "Layers" element into the storyboard's lanes.
// Whether both were empty.
template <class TDoc>
bool LayersPasteSections(TDoc& Doc, TElementDocXML* Element, IStoryboard* Board) {
  // The plain "LayersDataInfo" form carries the overlay section only. Video then stays empty, and
  // loading an empty text clears the video lane.
  QString Overlay, Video;
  if (Doc.TagExists(Element, QStringLiteral("LayersDataInfo"))) {
    Overlay = Doc.ReadString(Element, QStringLiteral("LayersDataInfo"), QString());
  } else {
    Overlay = ReadTextStream(Doc, Element, QStringLiteral("StreamLayersDataInfo"));
    Video = ReadTextStream(Doc, Element, QStringLiteral("StreamVideoLayersDataInfo"));
  }
  // No video lane is passed along, so a video track named in the overlay section is added to the
  // overlay lane itself. Without a storyboard the texts still count for the result.
  if (Board) {
    LoadLayersFromString(Overlay, Board->LayerLayers(), false, nullptr);
    LoadLayersFromString(Video, Board->LayerVideoLayers(), true, nullptr);
  }
  return Overlay.isEmpty() && Video.isEmpty();
}

}  // namespace

namespace {

// The section of a non-empty lane into Doc (a document, or the key of the section).
template <class TDoc>
void LayersWriteSection(TDoc& Doc, TlayersList& Lane, bool VideoLane) {
  // Items are numbered by their place in the lane, and LayersCount tells the reader how many
  // numbers to look for, so the lane's order survives a save and a load.
  TElementDocXML* Root = Doc.AddElementXML(VideoLane ? QStringLiteral("TimeLineVideoLayers") : QStringLiteral("TimeLineLayers"));
  Doc.WriteInteger(Root, QStringLiteral("LayersCount"), Lane.Count());
  for (int32_t i = 0; i < Lane.Count(); ++i) {
    TLayerTrack* T = Lane.GetLayer(i);
    TPlxImage* Picture = LayersFirstPicture(*T);
    const bool IsVideo = Picture && Picture->IsVideo();
    // Found by the track's class and not by the lane, as an overlay lane can hold video tracks
    // too.
    auto* V = dynamic_cast<TVideoLayerTrack*>(T);
    // A video track whose layer shows no video picture (not bound to an overlay canvas, as in a
    // model loaded or saved without one, or bound to another kind of layer) writes the values it
    // holds itself; a bound video picture's values win.
    const bool Unbound = V && T->PlxCount() > 0 && !Picture;
    TElementDocXML* E = Doc.AddElementXML(QStringLiteral("Item_") + QString::number(i), Root);
    // An overlay track that shows a video is written under the video class, so a reader that does
    // not have its id yet creates a video track for it.
    Doc.WriteString(E, QStringLiteral("ClassName"),
                    VideoLane || IsVideo ? QStringLiteral("TVideoLayerTrack") : T->ClassName());
    Doc.WriteInteger(E, QStringLiteral("ID"), T->ID);
    Doc.WriteInteger(E, QStringLiteral("Level"), T->Level);
    Doc.WriteString(E, QStringLiteral("Title"), T->Title);
    Doc.WriteInteger(E, QStringLiteral("CutBegin"), T->CutBegin);
    Doc.WriteInteger(E, QStringLiteral("CutEnd"), T->CutEnd);
    Doc.WriteBoolean(E, QStringLiteral("IsFullShow"), T->IsFullShow);
    Doc.WriteDouble(E, QStringLiteral("PaintX"), T->PaintX);
    Doc.WriteDouble(E, QStringLiteral("PaintW"), T->PaintW);
    Doc.WriteInteger(E, QStringLiteral("TotalTitleDuration"), T->TotalTitleDuration);
    // The reader takes video values, crop and layer records only when this count is above 0.
    Doc.WriteInteger(E, QStringLiteral("PLXCount"), T->PlxCount());
    if (Picture || Unbound) WriteLayerCropGroup(Doc, E, T->CropInfo);
    if (IsVideo || Unbound) {
      if (V) {
        // Writing also updates the track: the bound picture's file, length and cut are copied into
        // V first, so the track still knows them once the picture is gone.
        if (IsVideo) {
          V->VideoFileName = Picture->FileName();
          V->VideoMaxDuration = Picture->VideoDuration();
          V->VideoCutBgn = Picture->VideoCutBgn();
          V->VideoCutEnd = Picture->VideoCutEnd();
        }
        WriteVideoTrackValues(Doc, E, *V, false);
      }
      // A video track holds its picture's values by now; an overlay track's video has only them.
      Doc.WriteString(E, QStringLiteral("VideoFileName"), V ? V->VideoFileName : Picture->FileName());
      Doc.WriteInteger(E, QStringLiteral("VideoMaxDuration"), V ? V->VideoMaxDuration : Picture->VideoDuration());
      Doc.WriteInteger(E, QStringLiteral("VideoCutBgn"), V ? V->VideoCutBgn : Picture->VideoCutBgn());
      Doc.WriteInteger(E, QStringLiteral("VideoCutEnd"), V ? V->VideoCutEnd : Picture->VideoCutEnd());
      if (T->BitmapPreview && T->BitmapPreview->Width() >= 1 && T->BitmapPreview->Height() >= 1)
        WriteSectionPicture(Doc, Doc.AddElementXML(QStringLiteral("PreviewMini"), E), QStringLiteral("Bitmap32"),
                            *T->BitmapPreview);
    }
    if (T->PlxCount() > 0) WritePlxDataGroup(Doc, E, T->FArrPlxData);
    if (T->Censors && T->Censors->Count() > 0) WriteCensorsGroup(Doc, E, *T->Censors, true);
  }
}

}  // namespace

QString SaveLayersToString(TlayersList& Lane, bool VideoLane) {
  // The empty string is the text of an empty lane; LoadLayersFromString answers it by clearing the
  // lane.
  if (Lane.Count() == 0) return QString();
  // The history writes both lanes at every record: a lane as it was gives its text back.
  return CachedSectionText([&](auto& Doc) { LayersWriteSection(Doc, Lane, VideoLane); });
}

namespace {

// Reads the items of Text into Lane (see LoadLayersFromString); with Prune the lane's tracks Text
// does not name are freed and the lane ends in its order, else the tracks read are only updated or
// added. The tracks read, in order.
std::vector<TLayerTrack*> LayersReadSection(const QString& Text, TlayersList& Lane, bool LaneIsVideo,
                                            TlayersList* VideoLane, bool Prune);

}  // namespace

// Takes Lane from the state written in Present to that of Text while rereading only the items that
// differ. Present must be what the lane writes now. On false the lane has not been touched and the
// caller has to load the text in full.
bool LoadChangedLayersFromString(const QString& Text, const QString& Present, TlayersList& Lane, bool LaneIsVideo) {
  // The lane writes that very text: every track stands as the text has it.
  if (Text == Present) return true;
  std::vector<int64_t> LaneIds, Order;
  for (int32_t i = 0; i < Lane.Count(); ++i) LaneIds.push_back(Lane.GetLayer(i)->ID);
  QString Changed;
  if (!ChangedSectionItems(Text, Present, QStringLiteral("LayersCount"), LaneIds, Changed, Order)) return false;
  // Read without pruning: Changed names only some of the tracks, and pruning would delete all the
  // others.
  if (!Changed.isEmpty()) LayersReadSection(Changed, Lane, LaneIsVideo, nullptr, false);
  const QSet<int64_t> Ids(Order.begin(), Order.end());
  // Runs from the end, so a deletion does not shift the places still to be visited.
  for (int32_t i = Lane.Count() - 1; i >= 0; --i)
    if (!Ids.contains(Lane.GetLayer(i)->ID)) Lane.DelLayer(i);
  int32_t Position = 0;
  // Places before Position are final. A lane A B C with the order C A B moves C from 2 to 0, after
  // which A and B already stand right. An id without a track is passed over and uses up no place.
  for (const int64_t ID : Order) {
    const int32_t At = Lane.IndexOf(Lane.FindLayerTrackByID(ID));
    if (At < 0) continue;
    if (At != Position) Lane.MoveLayer(At, Position);
    ++Position;
  }
  return true;
}

// Tracks whose id the lane already has are updated in place, not replaced, so pointers to them
// stay valid. VideoLane, if given, receives the new video tracks of an overlay section; it is
// neither pruned nor reordered.
void LoadLayersFromString(const QString& Text, TlayersList& Lane, bool LaneIsVideo, TlayersList* VideoLane) {
  LayersReadSection(Text, Lane, LaneIsVideo, VideoLane, true);
}

namespace {

std::vector<TLayerTrack*> LayersReadSection(const QString& Text, TlayersList& Lane, bool LaneIsVideo,
                                            TlayersList* VideoLane, bool Prune) {
  std::vector<TLayerTrack*> Read;
  // An empty text means a lane without tracks. A text that has no root or no count above 0 returns
  // further down and leaves the lane unchanged, even with Prune.
  if (Text.isEmpty()) {
    if (Prune) Lane.Clear();
    return Read;
  }
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Text);
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return Read;
  const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0);
  if (Count <= 0) return Read;

  QSet<int64_t> ReadIds;
  for (const TNumberedChild& Item : NumberedChildren(Root, QStringLiteral("Item_"), Count)) {
    TElementDocXML* E = Item.second;
    // In the video lane the item's own class name is not asked for: what is created there is a
    // video track.
    const QString ClassName = LaneIsVideo ? QStringLiteral("TVideoLayerTrack")
                                          : Doc.ReadString(E, QStringLiteral("ClassName"), QString());
    const int64_t Id = ReadCheckedInteger(Doc, E, QStringLiteral("ID"), -1, -1, kCheckedMaxInt32);
    // A second item of an id already read would put one track twice into the read list.
    if (Id < 0 || ReadIds.contains(Id)) continue;
    ReadIds.insert(Id);

    TLayerTrack* T = Lane.FindLayerTrackByID(Id);
    std::unique_ptr<TLayerTrack> New;
    TlayersList* Owner = &Lane;
    // The class decides only what is created; a track found by its id keeps the class it has.
    if (!T) {
      if (ClassName.compare(QStringLiteral("TVideoLayerTrack"), Qt::CaseInsensitive) == 0) {
        if (VideoLane) Owner = VideoLane;
        New = std::make_unique<TVideoLayerTrack>(Owner);
      } else {
        New = std::make_unique<TLayerTrack>(Owner);
      }
      T = New.get();
      T->ID = Id;
    }
    Read.push_back(T);
    auto* V = dynamic_cast<TVideoLayerTrack*>(T);
    // Emptied before reading, so old points do not mix with the new ones and the default points
    // can be added when the item has none.
    if (V && V->VolumeMapControl) V->VolumeMapControl->Clear();
    T->ClearPlxData();

    T->Level = int32_t(ReadCheckedInteger(Doc, E, QStringLiteral("Level"), 0, 0, 255));
    T->Title = Doc.ReadString(E, QStringLiteral("Title"), QString());
    T->CutBegin = ReadCheckedInteger(Doc, E, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    T->CutEnd = ReadCheckedInteger(Doc, E, QStringLiteral("CutEnd"), 0, 0, kCheckedMaxTime);
    T->IsFullShow = Doc.ReadBoolean(E, QStringLiteral("IsFullShow"), false);
    T->TotalTitleDuration = ReadCheckedInteger(Doc, E, QStringLiteral("TotalTitleDuration"), 0, 0, kCheckedMaxTime);
    T->NumberToReplace = uint16_t(ReadCheckedInteger(Doc, E, QStringLiteral("NumberToReplace"), 0, 0, 65535));
    T->AutoCrop = Doc.ReadBoolean(E, QStringLiteral("AutoCrop"), false);
    const double ItemTransparent = ReadCheckedReal(Doc, E, QStringLiteral("Transparent"), 0.0, 0.0, 1.0);

    const int64_t PlxCount = Doc.ReadInteger(E, QStringLiteral("PLXCount"), 0);
    if (PlxCount > 0) {
      if (V) LayersReadVideoTrack(Doc, E, *V);
      // Switched off first, so a crop from the track's earlier state does not stay in force when
      // the item has no crop group.
      T->CropInfo.FApply = false;
      if (TElementDocXML* Crop = Doc.GetElementXML(QStringLiteral("VLCropInfo"), E)) ReadLayerCropGroup(Doc, Crop, T->CropInfo);
      ReadPlxDataGroup(Doc, E, PlxCount, ItemTransparent, T->FArrPlxData);
    }
    LayersReadLegacyAnimation(Doc, E, *T);
    // The lane takes ownership only once the item's values are read; if reading throws before
    // that, New frees the half-filled track. T stays valid, since only the ownership moves.
    if (New) Owner->AddLayerKeepLevel(std::move(New), false);
    // Cleared even when the item has no such group, so an updated track does not keep censors the
    // text no longer has.
    if (T->Censors) T->Censors->Clear();
    if (TElementDocXML* Censors = Doc.GetElementXML(QStringLiteral("CensorsData"), E)) {
      if (!T->Censors) T->Censors = std::make_unique<TCensors>();
      ReadCensorsGroup(Doc, Censors, *T->Censors);
    }
  }

  if (!Prune) return Read;
  // Deletes from the end, which keeps the remaining indexes right. Read holds pointers, so this
  // compares the tracks themselves.
  for (int32_t i = Lane.Count() - 1; i >= 0; --i)
    if (std::find(Read.begin(), Read.end(), Lane.GetLayer(i)) == Read.end()) Lane.DelLayer(i);
  int32_t Position = 0;
  for (TLayerTrack* T : Read) {
    // A new video track that went to VideoLane is in Read but not in this lane; it is skipped
    // without taking up a place.
    const int32_t At = Lane.IndexOf(T);
    if (At < 0) continue;
    Lane.MoveLayer(At, Position++);
  }
  return Read;
}

}  // namespace

namespace {

// "&п;&»;&ї;&#60;": the head earlier versions wrote before a layer document's declaration.
QString LayersDataHead() {
  // Given as UTF-16 code units, so the result does not depend on the encoding the source is
  // compiled in. The length passed below must match the 14 units.
  static const char16_t Head[] = {0x0026, 0x043F, 0x003B, 0x0026, 0x00BB, 0x003B, 0x0026,
                                  0x0457, 0x003B, 0x0026, 0x0023, 0x0036, 0x0030, 0x003B};
  return QString::fromUtf16(Head, 14);
}

}  // namespace

// Puts the head before a layer document that lacks it. A question mark at index 14 or later leaves
// room for the 14 units, so such a text is returned as it is. In "<?xml" it is at index 1: the
// text from the question mark on is kept, and the head, which ends in an escaped "<", replaces
// what stood before. With no question mark the whole text follows the head.
QString RepairLayersDataHead(const QString& LayersData) {
  const qsizetype Question = LayersData.indexOf(u'?');
  if (Question + 1 >= 15 || LayersData.startsWith(LayersDataHead())) return LayersData;
  return LayersDataHead() + LayersData.mid(std::max<qsizetype>(Question, 0));
}

// Counts from 1, with 0 for no declaration: a text that starts with "<?xml version" gives 2. The
// "encoding" form is looked for first and wins wherever it stands.
qsizetype ProjectLayersDataDeclaration(const QString& LayersData) {
  const qsizetype Encoding = LayersData.indexOf(QStringLiteral("?xml encoding"));
  return (Encoding >= 0 ? Encoding : LayersData.indexOf(QStringLiteral("?xml version"))) + 1;
}

// Works like RepairLayersDataHead but goes by the declaration, so a question mark elsewhere in the
// text does not mislead it. The position counts from 1, hence the step back before cutting;
// without a declaration nothing is cut off.
QString ProjectLayersDataWithHead(const QString& LayersData) {
  const qsizetype Position = ProjectLayersDataDeclaration(LayersData);
  if (Position >= 15 || LayersData.startsWith(LayersDataHead())) return LayersData;
  return LayersDataHead() + LayersData.mid(std::max<qsizetype>(Position - 1, 0));
}

// Reads the layer document into FLayersData and the two sections into the lanes. The plain tag
// replaces FLayersData even when it is empty, while an empty stream leaves the earlier text
// standing.
template <class TDoc>
void TProjectSplicer::PasteLayersData(TDoc& ProjectFile, TElementDocXML* Element) {
  if (!Element || Element->Name() != QStringLiteral("Layers")) return;
  if (ProjectFile.TagExists(Element, QStringLiteral("LayersData"))) {
    FLayersData = ProjectFile.ReadString(Element, QStringLiteral("LayersData"), QString());
  } else {
    const QString Text = ReadTextStream(ProjectFile, Element, QStringLiteral("StreamLayersData"));
    if (!Text.isEmpty()) FLayersData = Text;
  }
  // Without a layer document the sections are not read and the lanes stay as they are.
  if (FLayersData.isEmpty()) return;
  FLayersData = RepairLayersDataHead(FLayersData);
  // A document whose two sections are both empty belongs to no track, so it is dropped.
  if (LayersPasteSections(ProjectFile, Element, StoryBoard)) FLayersData.clear();
}

// The counterpart for part parameters: the text goes to PlxParamsLayers, and FLayersData is not
// touched. No element at all means no layers, so both lanes are cleared; an element of another
// name empties only the out string.
template <class TDoc>
void TProjectSplicer::PastePartParamsLayersData(TDoc& ProjectFile, TElementDocXML* Element, QString& PlxParamsLayers) {
  PlxParamsLayers.clear();
  if (!Element) {
    if (StoryBoard) {
      LoadLayersFromString(QString(), StoryBoard->LayerLayers(), false, nullptr);
      LoadLayersFromString(QString(), StoryBoard->LayerVideoLayers(), true, nullptr);
    }
    return;
  }
  if (Element->Name() != QStringLiteral("Layers")) return;
  PlxParamsLayers = ReadTextStream(ProjectFile, Element, QStringLiteral("PLXParamsLayers"));
  LayersPasteSections(ProjectFile, Element, StoryBoard);
}

// The bodies of these templates are in this source, so other sources can link only to the document
// types instantiated here; a further type needs its own two lines.
template void TProjectSplicer::PasteLayersData(TProjectFile&, TElementDocXML*);
template void TProjectSplicer::PasteLayersData(TProjectStream&, TElementDocXML*);
template void TProjectSplicer::PastePartParamsLayersData(TProjectFile&, TElementDocXML*, QString&);
template void TProjectSplicer::PastePartParamsLayersData(TProjectStream&, TElementDocXML*, QString&);

// Collects for each replace number the longest span of the items that carry it, number N at index
// N - 1. Durations is not cleared, so calls for several texts add up. Two items numbered 3 with
// spans 4000 and 5000 turn an empty list into 0, 0, 5000.
void LoadLayersDurationForReplace(const QString& Text, std::vector<int64_t>& Durations) {
  if (Text.isEmpty()) return;
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(Text);
  TElementDocXML* Root = Doc.GetRoot();
  if (!Root) return;
  const int64_t Count = Doc.ReadInteger(Root, QStringLiteral("LayersCount"), 0);
  for (const TNumberedChild& Item : NumberedChildren(Root, QStringLiteral("Item_"), Count)) {
    const int64_t N = ReadCheckedInteger(Doc, Item.second, QStringLiteral("NumberToReplace"), 0, 0, 65535);
    // 0 is also what an item without the number reads as; such items take no part.
    if (N <= 0) continue;
    if (int64_t(Durations.size()) < N) Durations.resize(size_t(N), 0);
    const int64_t Span = ReadCheckedInteger(Doc, Item.second, QStringLiteral("CutEnd"), 0, 0, kCheckedMaxTime) -
                         ReadCheckedInteger(Doc, Item.second, QStringLiteral("CutBegin"), 0, 0, kCheckedMaxTime);
    // New entries start at 0, so a cut that ends before it begins cannot bring in a negative
    // length.
    Durations[size_t(N - 1)] = std::max(Durations[size_t(N - 1)], Span);
  }
}
