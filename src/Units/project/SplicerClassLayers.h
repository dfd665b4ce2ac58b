// The overlay and video-layer lanes in project containers. So far: the layer records of one track
// (the "PlxData" group: each layer's id, transparency, span and entry and exit animations), shared
// by the lane sections and the layer clipboard, and the placeholder durations of a section.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "Units/project/CheckedReaders.h"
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
