// Title documents made at test and benchmark time for the image player: one page of W x H pixels
// with a solid background and text layers, saved as the text a clip keeps.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "platform/base/Types.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

struct TPlayerImageTitleLayer {
  TFloatRect Position;
  QString Text;
  int64_t ID = -1;
};

// The document's text; Animation becomes its animation description (UserData).
inline QString PlayerImageTitleText(float W, float H, TColor32 Background, const std::vector<TPlayerImageTitleLayer>& Layers,
                                    const QString& Animation) {
  TPlxView* V = TPlxView::Create(nullptr);
  V->Empty();
  V->Format()->SetSize(TFloatPoint(W, H));
  V->ApplyPageSize(TFloatPoint(W, H));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  Page->Fill()->SetMode(fm_Solid);
  Page->Fill()->SetSolid(Background);
  for (const TPlayerImageTitleLayer& Item : Layers) {
    TPlxLayerText* L = TPlxLayerText::Create(Page);
    L->SetPosition(Item.Position);
    L->Text()->SetFont(QStringLiteral("DejaVu Sans"));
    L->Text()->SetText(Item.Text);
    L->Fill()->SetSolid(0xFFFFFFFFu);
    L->SetID(Item.ID);
  }
  V->UserData = Animation;
  QString Text;
  V->SaveToString(Text);
  V->Free();
  return Text;
}

// An animation description: one element per layer text (its ID, span and groups).
inline QString PlayerImageTitleAnimation(int64_t TotalMs, const std::vector<QString>& Layers) {
  QString S = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<UserDataLayers>");
  for (size_t i = 0; i < Layers.size(); ++i) S += QStringLiteral("<Layer_%1>%2</Layer_%1>").arg(i).arg(Layers[i]);
  S += QStringLiteral("<LayersCount>%1</LayersCount><TotalDuration>%2</TotalDuration></UserDataLayers>")
           .arg(Layers.size())
           .arg(TotalMs);
  return S;
}
