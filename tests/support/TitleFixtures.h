// A title made at test time: two text layers, a picture, a rectangle and an animated GIF, with
// display spans, a fade-in, a roll in and out, a running line; as a template string (what a title
// clip keeps) and as a template file set.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

#include "engine/project/LibTitleAnimation.h"
#include "engine/titles/TitleDocument.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

// Ok becomes true only after both the template string and the file set have been saved. When the
// string fails, TemplateFile stays empty too.
struct TTitleFixture {
  int64_t Duration = 10000;  // ms
  QString Folder;            // the pictures' folder
  QString TemplateString;
  QString TemplateFile;      // Folder + "Fixture.acdt"
  bool Ok = false;
};

// Fills a new document of View's kind with the fixture's layers (IDs 1 .. 5) and their records.
inline void FillTitleFixture(TPlxView* V, const QString& Folder, int64_t Duration) {
  // The document is emptied first, and the layers then go onto its page 0, which must be a
  // TPlxPage.
  V->Empty();
  V->Format()->SetUnits(u_Px);
  V->Format()->SetDpi(96);
  V->Format()->SetSize(TFloatPoint(960, 540));
  V->ApplyPageSize(TFloatPoint(960, 540));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  Page->Fill()->SetMode(fm_Solid);
  Page->Fill()->SetSolid(0xFF1B2A4A);
  // Gives a layer its ID, creates its record and sets the display span. The returned reference is
  // to the layer's own record, so animations set through it afterwards take effect there.
  auto Rec = [&](TPlxLayer* L, int64_t ID, int64_t Begin, int64_t End) -> TLayerAnimRec& {
    L->SetID(ID);
    CreateLayerAnimRec(L, Duration);
    TLayerAnimRec& R = *LayerAnimRec(L);
    R.CutBegin = Begin;
    R.CutEnd = End;
    return R;
  };
  auto* A = TPlxLayerText::Create(Page);
  A->Text()->SetText(QStringLiteral("Первая строка"));
  A->SetLocation(TFloatRect(80, 60, 880, 160));
  TLayerAnimRec& RA = Rec(A, 1, 0, Duration);
  RA.AnimationIn = LayerAnimationBit(atArrival);
  RA.TimeIn = 1000;
  auto* B = TPlxLayerText::Create(Page);
  B->Text()->SetText(QStringLiteral("Вторая строка"));
  B->SetLocation(TFloatRect(80, 380, 880, 470));
  // This span and those of the picture and the GIF are fixed, while layers 1 and 4 follow
  // Duration. The latest fixed end is 9000, so a Duration below that would leave spans reaching
  // past the title's end.
  TLayerAnimRec& RB = Rec(B, 2, 2000, 8000);
  RB.AnimationIn = LayerAnimationBit(atRollInLeft);
  RB.TimeIn = 1000;
  RB.AnimationOut = LayerAnimationBit(atRollOutRight);
  RB.TimeOut = 500;
  QImage Pic(160, 90, QImage::Format_ARGB32);
  Pic.fill(QColor(230, 120, 40));
  const QString PicFile = Folder + QStringLiteral("fixture-picture.png");
  // The file is written before the layer is given its name; the GIF below keeps the same order.
  Pic.save(PicFile);
  auto* P = TPlxLayerPicture::Create(Page);
  P->Image()->SetFileName(PicFile);
  P->SetLocation(TFloatRect(700, 200, 860, 290));
  Rec(P, 3, 1000, 6000);
  auto* S = TPlxLayerShapeRect::Create(Page);
  S->SetLocation(TFloatRect(100, 200, 300, 300));
  TLayerAnimRec& RS = Rec(S, 4, 0, Duration);
  RS.AnimationIn = LayerAnimationBit(atRunLineHoriz);
  const QString GifFile = Folder + QStringLiteral("fixture-anim.gif");
  std::vector<TTestGifFrame> Frames(3);
  for (int f = 0; f < 3; ++f) {
    // Each frame is one solid colour, red, green, then blue, so a test can tell the frame from any
    // pixel. The 32 * 32 indexes cover the whole screen, as EncodedGif needs, and a delay of 10 is
    // 100 ms, or 300 ms a round.
    Frames[size_t(f)].Indexes.assign(32 * 32, uint8_t(f));
    Frames[size_t(f)].Delay = 10;
  }
  WriteTestFile(GifFile, EncodedGif(32, 32, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, Frames));
  auto* G = TPlxLayerPicture::Create(Page);
  G->Image()->SetFileName(GifFile);
  G->SetLocation(TFloatRect(420, 220, 484, 284));
  Rec(G, 5, 3000, 9000);
}

// Builds the view, fills it, then saves it twice. MakeTestDir makes the folder unique, so the same
// Name may be used again without the fixtures sharing files.
inline TTitleFixture MakeTitleFixture(const QString& Name) {
  TTitleFixture F;
  F.Folder = MakeTestDir(QStringLiteral("title-fixture-") + Name);
  // The view is released through Free, not delete; as a deleter this also covers the early return
  // below.
  struct TFree {
    void operator()(TPlxView* V) const { V->Free(); }
  };
  std::unique_ptr<TPlxView, TFree> V(TPlxView::Create(nullptr));
  FillTitleFixture(V.get(), F.Folder, F.Duration);
  ApplyLayerRecTransparency(V.get());
  // Layer transparency and user data are set before either save, so both are made from the same
  // finished view.
  V->UserData = BuildLayersUserData(V.get(), F.Duration, QString(), false);
  if (!V->SaveToString(F.TemplateString)) return F;
  F.TemplateFile = F.Folder + QStringLiteral("Fixture.acdt");
  // An empty result counts as success. The base name "Fixture" must match the one in TemplateFile
  // above.
  F.Ok = SaveTitleTemplateSet(V.get(), F.Folder, QStringLiteral("Fixture"), F.Duration, QString(), false).isEmpty();
  return F;
}
