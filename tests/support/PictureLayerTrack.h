// A picture layer of one file on a lane of its own, as the layer windows' tests open it: layer and
// track 7, the track cut from 1000 to 8000 ms, its crop record's source size as given.
#pragma once

#include <QString>
#include <memory>

#include "engine/timeline/TimeLineClasses.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"

struct TPictureLayerTrack {
  TPlxView* View = TPlxView::Create(nullptr);
  TPlxLayerPicture* Layer = nullptr;
  TlayersList Lane;
  TLayerTrack* Track = nullptr;
  explicit TPictureLayerTrack(const QString& File, TPoint SrcSize = TPoint()) {
    View->Empty();
    auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(0));
    Layer = TPlxLayerPicture::Create(Page);
    Layer->SetID(7);
    Layer->Image()->SetFileName(File);
    auto T = std::make_unique<TLayerTrack>(&Lane);
    T->ID = 7;
    T->CutBegin = 1000;
    T->CutEnd = 8000;
    T->CropInfo.SrcSize = SrcSize;
    T->AddPlxLayer(7, Layer);
    Track = T.get();
    Lane.AppendLayer(std::move(T));
  }
  ~TPictureLayerTrack() { View->Free(); }
  TPictureLayerTrack(const TPictureLayerTrack&) = delete;
  TPictureLayerTrack& operator=(const TPictureLayerTrack&) = delete;
};
