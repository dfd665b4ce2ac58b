// Title templates packed at run time with the program's own writer: a page of a given size with
// texts and, when asked, a picture, and the description the template carries (length, effects).
#pragma once

#include <QImage>
#include <QString>
#include <memory>

#include "plx/PlxFill.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPacked.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

struct TTitleTemplateShape {
  int32_t Width = 1920, Height = 1080;  // 0 x 0: a document without a page
  int32_t Texts = 1;
  bool Picture = false;  // a 320 x 180 picture layer
};

// Packs Folder + Name + ".acdt" and returns Folder + Name (the queue record's name); empty when the
// pack could not be written.
inline QString PackTitleTemplate(const QString& Folder, const QString& Name, const TTitleTemplateShape& Shape,
                                 const QString& Description) {
  struct TFree {
    void operator()(TPlxView* V) const { V->Free(); }
  };
  std::unique_ptr<TPlxView, TFree> V(TPlxView::Create(nullptr));
  V->Empty();
  V->Format()->SetSize(TFloatPoint(float(Shape.Width), float(Shape.Height)));
  V->ApplyPageSize(TFloatPoint(float(Shape.Width), float(Shape.Height)));
  const QString Work = MakeTestDir(QStringLiteral("title-pack-") + Name);
  if (Shape.Width > 0) {
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    if (!Page) return QString();
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(0xFF2040C0);
    for (int32_t I = 0; I < Shape.Texts; ++I) {
      auto* T = TPlxLayerText::Create(Page);
      T->Text()->SetText(I == 0 ? QStringLiteral("Title") : QStringLiteral("Line %1").arg(I + 1));
      T->SetPosition(TFloatRect(10, 10 + 100 * I, 400, 90 + 100 * I));
    }
    if (Shape.Picture) {
      QImage Pic(320, 180, QImage::Format_ARGB32);
      Pic.fill(QColor(230, 120, 40));
      const QString File = Work + QStringLiteral("picture.png");
      if (!Pic.save(File)) return QString();
      auto* L = TPlxLayerPicture::Create(Page);
      L->Image()->SetFileName(File);
      L->SetLocation(TFloatRect(600, 300, 920, 480));
    }
  } else {
    V->Pages()->Clear(true);
  }
  V->UserData = Description;
  TPlxPacked* P = TPlxPacked::Create(nullptr);
  const bool Ok = V->SaveFile(Work + QStringLiteral("Project.xml"), P, TFileDurability::Replaced) &&
                  P->Pack(Folder + Name + QStringLiteral(".acdt"));
  P->Free();
  return Ok ? Folder + Name : QString();
}

// A template description: its whole length in ms and its effects.
inline QString TitleTemplateDescription(int64_t Total, const QString& Effects = QString()) {
  return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<UserDataLayers><LayersCount>0</LayersCount>"
                        "<TotalDuration>%1</TotalDuration><EffectsData>%2</EffectsData></UserDataLayers>")
      .arg(Total)
      .arg(Effects.toHtmlEscaped());
}
