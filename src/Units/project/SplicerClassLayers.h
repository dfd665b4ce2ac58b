// The overlay and video-layer lanes in project containers: the section of one lane (an XML text
// with every track's place, layers, crop and, for video tracks, the source video with its cuts,
// sound settings, envelope and preview), the layer records of one track (the "PlxData" group: each
// layer's id, transparency, span and entry and exit animations) shared by the sections and the
// layer clipboard, the placeholder durations of a section, and the "Layers" part of undo
// snapshots that hold only the layers. TProjectSplicer::PasteLayersData and
// PastePartParamsLayersData live in SplicerClassLayers.cpp too.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Units/project/CheckedReaders.h"
#include "Units/project/ContainerTexts.h"
#include "Units/project/LibTitleAnimation.h"
#include "Units/timeline/TimeLineClasses.h"

// Appends "PlxData" to Item with "PLX_ID_" + n, "Transparent_" + n, "LayerCutBegin_" + n,
// "LayerCutEnd_" + n, "LayerTotalDuration_" + n and the groups "LayerAnimationIn_" + n and
// "LayerAnimationOut_" + n for each record in order.
template <class TDoc>
void WritePlxDataGroup(TDoc& Doc, TElementDocXML* Item, const std::vector<TPlxRec>& Records) {
  TElementDocXML* G = Doc.AddElementXML(QStringLiteral("PlxData"), Item);
  for (size_t i = 0; i < Records.size(); ++i) {
    const TPlxRec& R = Records[i];
    const QString N = QString::number(i);
    Doc.WriteInteger(G, QStringLiteral("PLX_ID_") + N, R.PlxID);
    Doc.WriteDouble(G, QStringLiteral("Transparent_") + N, R.Transparent);
    Doc.WriteInteger(G, QStringLiteral("LayerCutBegin_") + N, R.LayerCutBegin);
    Doc.WriteInteger(G, QStringLiteral("LayerCutEnd_") + N, R.LayerCutEnd);
    Doc.WriteInteger(G, QStringLiteral("LayerTotalDuration_") + N, R.TotalDuration);
    TLayerAnimationInGroup In;
    In.TypeAnimation = R.TypeAnimationIn;
    In.Kinds = R.AnimationIn;
    In.RunLineHoriz = R.RunLineHorizDirection;
    In.RunLineVert = R.RunLineVertDirection;
    In.TypeDirection = R.TypeDirectionIn;
    In.CornerDirection = R.CornerDirectionIn;
    In.Time = R.AnimTimeIn;
    WriteLayerAnimationInGroup(Doc, G, QStringLiteral("LayerAnimationIn_") + N, In);
    TLayerAnimationOutGroup Out;
    Out.TypeAnimation = R.TypeAnimationOut;
    Out.Kinds = R.AnimationOut;
    Out.Time = R.AnimTimeOut;
    Out.TypeDirection = R.TypeDirectionOut;
    Out.CornerDirection = R.CornerDirectionOut;
    WriteLayerAnimationOutGroup(Doc, G, QStringLiteral("LayerAnimationOut_") + N, Out);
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
    R.Transparent = ReadCheckedReal(Doc, G, QStringLiteral("Transparent_") + N, ItemTransparent, 0.0, 1.0);
    R.LayerCutBegin = ReadCheckedInteger(Doc, G, QStringLiteral("LayerCutBegin_") + N, 0, 0, kCheckedMaxTime);
    R.LayerCutEnd = ReadCheckedInteger(Doc, G, QStringLiteral("LayerCutEnd_") + N, 0, 0, kCheckedMaxTime);
    R.TotalDuration = ReadCheckedInteger(Doc, G, QStringLiteral("LayerTotalDuration_") + N, 0, 0, kCheckedMaxTime);
    if (TElementDocXML* In = Doc.GetElementXML(QStringLiteral("LayerAnimationIn_") + N, G)) {
      TLayerAnimationInGroup V;
      ReadLayerAnimationInGroup(Doc, In, V);
      R.TypeAnimationIn = V.TypeAnimation;
      R.AnimationIn = V.Kinds;
      R.AnimTimeIn = V.Time;
      R.RunLineHorizDirection = V.RunLineHoriz;
      R.RunLineVertDirection = V.RunLineVert;
      R.TypeDirectionIn = V.TypeDirection;
      R.CornerDirectionIn = V.CornerDirection;
    }
    if (TElementDocXML* Out = Doc.GetElementXML(QStringLiteral("LayerAnimationOut_") + N, G)) {
      TLayerAnimationOutGroup V;
      ReadLayerAnimationOutGroup(Doc, Out, V);
      R.TypeAnimationOut = V.TypeAnimation;
      R.AnimationOut = V.Kinds;
      R.AnimTimeOut = V.Time;
      R.TypeDirectionOut = V.TypeDirection;
      R.CornerDirectionOut = V.CornerDirection;
    }
    Records.push_back(R);
  }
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
