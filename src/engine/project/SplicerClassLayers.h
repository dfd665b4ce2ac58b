// The overlay and video-layer lanes in project containers: the section of one lane (an XML text
// with every track's place, layers, crop and, for video tracks, the source video with its cuts,
// sound settings, envelope and preview), the layer records of one track (the "PlxData" group: each
// layer's id, transparency, span and entry and exit animations) shared by the sections and the
// layer clipboard, the placeholder durations of a section, and the "Layers" part of undo
// snapshots that hold only the layers. TProjectSplicer::PasteLayersData and
// PastePartParamsLayersData live in SplicerClassLayers.cpp too.
#pragma once

#include <QString>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/project/CheckedReaders.h"
#include "engine/project/ContainerTexts.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClassTracks.h"
#include "engine/timeline/TimeLineClasses.h"

// A layer record's entrance and exit as the animation groups hold them, and back.
inline TLayerAnimationInGroup PlxRecEntrance(const TPlxRec& R) {
  TLayerAnimationInGroup V;
  V.TypeAnimation = R.TypeAnimationIn;
  V.Kinds = R.AnimationIn;
  V.RunLineHoriz = R.RunLineHorizDirection;
  V.RunLineVert = R.RunLineVertDirection;
  V.TypeDirection = R.TypeDirectionIn;
  V.CornerDirection = R.CornerDirectionIn;
  V.Time = R.AnimTimeIn;
  return V;
}
inline void SetPlxRecEntrance(TPlxRec& R, const TLayerAnimationInGroup& V) {
  R.TypeAnimationIn = V.TypeAnimation;
  R.AnimationIn = V.Kinds;
  R.RunLineHorizDirection = V.RunLineHoriz;
  R.RunLineVertDirection = V.RunLineVert;
  R.TypeDirectionIn = V.TypeDirection;
  R.CornerDirectionIn = V.CornerDirection;
  R.AnimTimeIn = V.Time;
}
inline TLayerAnimationOutGroup PlxRecExit(const TPlxRec& R) {
  return TLayerAnimationOutGroup{R.TypeAnimationOut, R.AnimationOut, R.AnimTimeOut, R.TypeDirectionOut, R.CornerDirectionOut};
}
inline void SetPlxRecExit(TPlxRec& R, const TLayerAnimationOutGroup& V) {
  R.TypeAnimationOut = V.TypeAnimation;
  R.AnimationOut = V.Kinds;
  R.AnimTimeOut = V.Time;
  R.TypeDirectionOut = V.TypeDirection;
  R.CornerDirectionOut = V.CornerDirection;
}

// Appends "PlxData" to Item with "PLX_ID_" + n, "Transparent_" + n, "LayerCutBegin_" + n,
// "LayerCutEnd_" + n, "LayerTotalDuration_" + n and the groups "LayerAnimationIn_" + n and
// "LayerAnimationOut_" + n for each record in order. BeforeRecord, when given, adds what comes
// before record n's elements (the layer clipboard's "PlxLayer_" + n).
template <class TDoc>
void WritePlxDataGroup(TDoc& Doc, TElementDocXML* Item, const std::vector<TPlxRec>& Records,
                       const std::function<void(TElementDocXML* Group, size_t N)>& BeforeRecord = {}) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("PlxData"), Item);
  for (size_t i = 0; i < Records.size(); ++i) {
    const TPlxRec& R = Records[i];
    const QString N = QString::number(i);
    if (BeforeRecord) BeforeRecord(G, i);
    Doc.WriteInteger(G, QStringLiteral("PLX_ID_") + N, R.PlxID);
    Doc.WriteDouble(G, QStringLiteral("Transparent_") + N, R.Transparent);
    Doc.WriteInteger(G, QStringLiteral("LayerCutBegin_") + N, R.LayerCutBegin);
    Doc.WriteInteger(G, QStringLiteral("LayerCutEnd_") + N, R.LayerCutEnd);
    Doc.WriteInteger(G, QStringLiteral("LayerTotalDuration_") + N, R.TotalDuration);
    WriteLayerAnimationInGroup(Doc, G, QStringLiteral("LayerAnimationIn_") + N, PlxRecEntrance(R));
    WriteLayerAnimationOutGroup(Doc, G, QStringLiteral("LayerAnimationOut_") + N, PlxRecExit(R));
  }
}

// The values of record N of the "PlxData" group G into R, each value missing or out of its limits
// keeping R's: "Transparent_" + N (0 .. 1), the span and length (0 .. 2^53 ms), and the entrance and
// exit groups when present.
template <class TDoc>
void ReadPlxRecordValues(const TDoc& Doc, TElementDocXML* G, const QString& N, TPlxRec& R) {
  R.Transparent = ReadCheckedReal(Doc, G, QStringLiteral("Transparent_") + N, R.Transparent, 0.0, 1.0);
  R.LayerCutBegin = ReadCheckedInteger(Doc, G, QStringLiteral("LayerCutBegin_") + N, R.LayerCutBegin, 0, kCheckedMaxTime);
  R.LayerCutEnd = ReadCheckedInteger(Doc, G, QStringLiteral("LayerCutEnd_") + N, R.LayerCutEnd, 0, kCheckedMaxTime);
  R.TotalDuration = ReadCheckedInteger(Doc, G, QStringLiteral("LayerTotalDuration_") + N, R.TotalDuration, 0, kCheckedMaxTime);
  if (TElementDocXML* In = Doc.GetElementXML(QStringLiteral("LayerAnimationIn_") + N, G)) {
    TLayerAnimationInGroup V = PlxRecEntrance(R);
    ReadLayerAnimationInGroup(Doc, In, V);
    SetPlxRecEntrance(R, V);
  }
  if (TElementDocXML* Out = Doc.GetElementXML(QStringLiteral("LayerAnimationOut_") + N, G)) {
    TLayerAnimationOutGroup V = PlxRecExit(R);
    ReadLayerAnimationOutGroup(Doc, Out, V);
    SetPlxRecExit(R, V);
  }
}

// Appends to Records one record per "PLX_ID_" + n (n below Count, the id 0 .. 2^31 - 1) of the
// "PlxData" group of Item, in number order; an entry without a valid id is skipped whole. A record
// starts as a new layer record (no layer object) and takes its values from the entry's elements;
// "Transparent_" + n defaults to ItemTransparent.
template <class TDoc>
void ReadPlxDataGroup(const TDoc& Doc, TElementDocXML* Item, int64_t Count, double ItemTransparent,
                      std::vector<TPlxRec>& Records) {
  TElementDocXML* G = Doc.GetElementXML(QStringLiteral("PlxData"), Item);
  if (!G) return;
  for (const TNumberedChild& Id : NumberedChildren(G, QStringLiteral("PLX_ID_"), Count, true)) {
    const QString N = QString::number(Id.first);
    TPlxRec R;
    R.PlxID = ReadCheckedInteger(Doc, G, QStringLiteral("PLX_ID_") + N, -1, 0, kCheckedMaxInt32);
    if (R.PlxID < 0) continue;
    R.Transparent = ItemTransparent;
    ReadPlxRecordValues(Doc, G, N, R);
    Records.push_back(R);
  }
}

// The crop group "VLCropInfo" of a picture track: "FApply", "AngleRotate", "SrcSizeX", "SrcSizeY",
// "X", "y", "W", "H", "PropIndex".
template <class TDoc>
void WriteLayerCropGroup(TDoc& Doc, TElementDocXML* Item, const TVLCropInfo& Crop) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("VLCropInfo"), Item);
  Doc.WriteBoolean(G, QStringLiteral("FApply"), Crop.FApply);
  Doc.WriteInteger(G, QStringLiteral("AngleRotate"), Crop.AngleRotate);
  Doc.WriteInteger(G, QStringLiteral("SrcSizeX"), Crop.SrcSize.X);
  Doc.WriteInteger(G, QStringLiteral("SrcSizeY"), Crop.SrcSize.Y);
  Doc.WriteInteger(G, QStringLiteral("X"), Crop.X);
  Doc.WriteInteger(G, QStringLiteral("y"), Crop.Y);
  Doc.WriteInteger(G, QStringLiteral("W"), Crop.W);
  Doc.WriteInteger(G, QStringLiteral("H"), Crop.H);
  Doc.WriteInteger(G, QStringLiteral("PropIndex"), Crop.ProportionsIndex);
}

// The crop group read back: sizes 0 .. 16384, W and H -1 (whole) or 0 .. 16384, the rectangle kept
// inside a known source; "FApply" defaults to Crop's, "PropIndex" (0 .. 255) to PropIndexDefault,
// the others to 0.
template <class TDoc>
void ReadLayerCropGroup(const TDoc& Doc, TElementDocXML* G, TVLCropInfo& Crop, int32_t PropIndexDefault = 0) {
  Crop.FApply = Doc.ReadBoolean(G, QStringLiteral("FApply"), Crop.FApply);
  Crop.AngleRotate = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("AngleRotate"), 0, -360, 360));
  Crop.SrcSize.X = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("SrcSizeX"), 0, 0, kCheckedMaxSize));
  Crop.SrcSize.Y = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("SrcSizeY"), 0, 0, kCheckedMaxSize));
  Crop.X = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("X"), 0, 0, kCheckedMaxSize));
  Crop.Y = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("y"), 0, 0, kCheckedMaxSize));
  Crop.W = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("W"), 0, -1, kCheckedMaxSize));
  Crop.H = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("H"), 0, -1, kCheckedMaxSize));
  Crop.ProportionsIndex = int32_t(ReadCheckedInteger(Doc, G, QStringLiteral("PropIndex"), PropIndexDefault, 0, 255));
  if (Crop.SrcSize.X > 0) {
    Crop.X = std::min(Crop.X, Crop.SrcSize.X);
    if (Crop.W > Crop.SrcSize.X - Crop.X) Crop.W = Crop.SrcSize.X - Crop.X;
  }
  if (Crop.SrcSize.Y > 0) {
    Crop.Y = std::min(Crop.Y, Crop.SrcSize.Y);
    if (Crop.H > Crop.SrcSize.Y - Crop.Y) Crop.H = Crop.SrcSize.Y - Crop.Y;
  }
}

// The sound settings of a video track: "VideoPostCardFlag", "AudioVolume", "GainVolume", "Mute",
// "AudioStreamCount", "EffectsData" (only when not empty), "EffectIconVisible", with MuteIcon
// "MuteIconVisible", then its envelope group when it has an envelope.
template <class TDoc>
void WriteVideoTrackValues(TDoc& Doc, TElementDocXML* Item, const TVideoLayerTrack& V, bool MuteIcon) {
  Doc.WriteBoolean(Item, QStringLiteral("VideoPostCardFlag"), V.VideoPostcard);
  Doc.WriteInteger(Item, QStringLiteral("AudioVolume"), V.AudioVolume);
  Doc.WriteDouble(Item, QStringLiteral("GainVolume"), V.GainVolume);
  Doc.WriteBoolean(Item, QStringLiteral("Mute"), V.Mute);
  Doc.WriteInteger(Item, QStringLiteral("AudioStreamCount"), V.AudioStreamCount);
  if (!V.EffectsData.isEmpty()) Doc.WriteString(Item, QStringLiteral("EffectsData"), V.EffectsData);
  Doc.WriteBoolean(Item, QStringLiteral("EffectIconVisible"), V.IconsVisible[iiEffect]);
  if (MuteIcon) Doc.WriteBoolean(Item, QStringLiteral("MuteIconVisible"), V.IconsVisible[iiMute]);
  if (V.VolumeMapControl) WriteVolumeMapGroup(Doc, Item, *V.VolumeMapControl);
}

// For a layer section: the longest time on the timeline of each placeholder number N above 0
// (entry N - 1), the array lengthened with zeros as needed. An empty text, one without a root or
// with "LayersCount" of 0 or less leaves Durations as it is. Placeholder numbers go up to 65535.
void LoadLayersDurationForReplace(const QString& Text, std::vector<int64_t>& Durations);

// The section of a lane: "TimeLineVideoLayers" for the video-layer lane (VideoLane), else
// "TimeLineLayers"; empty for a lane without tracks. Writing a video track refreshes its
// VideoFileName, VideoMaxDuration, VideoCutBgn and VideoCutEnd from its first layer's picture when
// that picture shows a video. A video track whose first layer shows none (not bound because no
// overlay canvas holds it, or bound to another kind of layer) writes its crop, sound settings,
// envelope, source and preview from its own fields, so a lane survives any number of loads, saves
// and undo steps with or without a canvas.
QString SaveLayersToString(TlayersList& Lane, bool VideoLane);

// Reads a section into Lane (the video-layer lane when LaneIsVideo). An empty text empties the
// lane; a text without a root or with "LayersCount" of 0 or less leaves it as it is. Tracks are
// merged by id: a track of the lane with an item's id is updated in place, others are made (video
// tracks of an overlay section go to VideoLane when given), the lane's tracks the section does not
// name are freed and the lane ends in the section's order. Items with a negative id, or an id
// already read in this section, are left out.
void LoadLayersFromString(const QString& Text, TlayersList& Lane, bool LaneIsVideo, TlayersList* VideoLane);
// Reads a section into Lane as LoadLayersFromString does (no video lane to move tracks to), reading
// again only the tracks whose items differ from those of Present, the section the lane writes now:
// the others stay as they stand. False, with the lane untouched, when either section is not one
// SaveLayersToString wrote (the caller then reads Text whole).
bool LoadChangedLayersFromString(const QString& Text, const QString& Present, TlayersList& Lane, bool LaneIsVideo);

// Under Element: "PLXParamsLayers", "StreamLayersDataInfo" (the section of Lane) and
// "StreamVideoLayersDataInfo" (the section of VideoLane) as text streams, each only when not
// empty; nothing at all when all three are empty. TDoc is TProjectFile or TProjectStream.
template <class TDoc>
void SaveLayersDataInfo(TDoc& Doc, TElementDocXML* Element, TlayersList& Lane, TlayersList& VideoLane,
                        const QString& PlxParamsLayers) {
  const QString Overlay = SaveLayersToString(Lane, false);
  const QString Video = SaveLayersToString(VideoLane, true);
  if (PlxParamsLayers.isEmpty() && Overlay.isEmpty() && Video.isEmpty()) return;
  if (!PlxParamsLayers.isEmpty()) WriteTextStream(Doc, Element, QStringLiteral("PLXParamsLayers"), PlxParamsLayers);
  if (!Overlay.isEmpty()) WriteTextStream(Doc, Element, QStringLiteral("StreamLayersDataInfo"), Overlay);
  if (!Video.isEmpty()) WriteTextStream(Doc, Element, QStringLiteral("StreamVideoLayersDataInfo"), Video);
}

// The head a layer document text gets when its first "?" lies within its first 14 characters:
// what stands before that "?" is replaced by the head, a text without "?" gets it in front. A text
// that begins with the head is kept as it is (a repair made once is not made again, so a damaged
// template does not grow by a head at every load).
QString RepairLayersDataHead(const QString& LayersData);
// Where the project's layer template declares itself: the position, counted from 1, of its first
// "?xml encoding", else of its first "?xml version"; 0 when it has neither.
qsizetype ProjectLayersDataDeclaration(const QString& LayersData);
// The template with the head a project file keeps before that declaration: a declaration at 15 or
// later keeps the text as it is; an earlier one has what stands before it replaced by the head, and
// a text without a declaration gets the head in front, unless it begins with it. Project loads repair a template this way;
// project saves write a template that has a declaration this way, so that a load repairs nothing.
QString ProjectLayersDataWithHead(const QString& LayersData);
