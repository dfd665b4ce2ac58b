// Video-layer tracks for the players' tests: a track over [Begin, End) ms on one level, holding one
// picture layer that plays File from CutBgn µs (made on Owner, a page, when given). The caller frees
// the layer (Free) after the players.
#pragma once

#include <QString>
#include <memory>

#include "engine/timeline/TimeLineClasses.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"

template <class TTrack>
TTrack* AddVideoLayerTestTrack(TlayersList& List, int64_t ID, int32_t Level, int64_t Begin, int64_t End,
                               const QString& File, int64_t CutBgn = 0, bool Video = true,
                               TPlxObject* Owner = nullptr) {
  auto Track = std::make_unique<TTrack>(&List);
  Track->ID = ID;
  Track->Level = Level;
  Track->CutBegin = Begin;
  Track->CutEnd = End;
  TPlxLayerPicture* Layer = TPlxLayerPicture::Create(Owner);
  Layer->SetLocation(TFloatRect(0, 0, 320, 240));
  Layer->SetID(ID);
  Layer->Image()->SetFileName(File);
  Layer->Image()->SetIsVideo(Video);
  Layer->Image()->SetVideoCutBgn(CutBgn);
  Track->AddPlxLayer(ID, Layer);
  TTrack* Result = Track.get();
  List.AppendLayer(std::move(Track));
  return Result;
}

inline TPlxLayerPicture* VideoLayerTestLayerOf(const TLayerTrack* T) {
  return static_cast<TPlxLayerPicture*>(T->GetPlxLayerFromIndex(0));
}
