#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <random>
#include <thread>

#include "program/window/Main.h"
#include "engine/preview/Players.h"
#include "engine/project/SplicerClass.h"
#include "foundation/MemoryDataFileClass.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Folders.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "support/MediaFixtures.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"
#include "program/MainOverlaySupport.h"

namespace {

QString OverlayPicture(const QString& Name, int32_t W = 64, int32_t H = 48) {
  return PreviewPicture(Name, W, H, 0xFF3080C0u);
}

QString OverlayGif() {
  return MakeMediaFile(QStringLiteral("overlay-anim.gif"),
                       {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=32x24:rate=5:duration=0.6"), QStringLiteral("-loop"),
                        QStringLiteral("0")});
}

// ---- The layer template ----

TEST(MainOverlayTemplate, EveryLayerKindOnBothLanesSurvivesSaveAndReload) {
  TOverlayWindow W;
  const QString Tricky = QStringLiteral("Привет ") + QChar(0x043F) + QChar(0x00BB) + QChar(0x0457) +
                         QStringLiteral(" <b> & &#60; end");
  TPlxLayerText* Text = W.AddText(1, Tricky);
  TPlxLayerPicture* Picture = W.AddPicture(5000000000LL, OverlayPicture(QStringLiteral("tpl.png")));
  TPlxLayerPicture* Gif = W.AddPicture(7, OverlayGif());
  TPlxLayerPicture* Video = W.AddPicture(8, MediaFixture(QStringLiteral("gray.mp4")), true);
  W.AddTrack(false, 100, {Text, Picture});
  W.AddTrack(false, 101, {Gif});
  W.AddTrack(true, 102, {Video});
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  const QString Saved = W.B.Project.LayersData();
  const QString Params = W.B.Project.PlxParamsLayers;
  ASSERT_FALSE(Saved.isEmpty());
  ASSERT_FALSE(Params.isEmpty());
  EXPECT_FALSE(Saved.contains(QLatin1Char('<')));

  W.Main.LoadPlxTemplateFromString(true, QString());
  ASSERT_EQ(W.LayerCount(), 4);
  EXPECT_TRUE(W.EntriesBound());
  auto* Back = dynamic_cast<TPlxLayerText*>(FindLayerByID(W.View(), 1));
  ASSERT_NE(Back, nullptr);
  EXPECT_EQ(Back->Text()->Text(), Tricky);
  ASSERT_NE(FindLayerByID(W.View(), 5000000000LL), nullptr);
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  EXPECT_EQ(W.B.Project.PlxParamsLayers, Params);
  // Once reloaded, the text is stable: a second reload saves the same text.
  const QString Reloaded = W.B.Project.LayersData();
  W.Main.LoadPlxTemplateFromString(true, QString());
  EXPECT_TRUE(W.EntriesBound());
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  EXPECT_EQ(W.B.Project.LayersData(), Reloaded);
  EXPECT_EQ(W.B.Project.PlxParamsLayers, Params);

  // Undo goes through the parameters: same document and bindings.
  W.Main.LoadPlxParamsLayersFromString(Params);
  EXPECT_EQ(W.LayerCount(), 4);
  EXPECT_TRUE(W.EntriesBound());
  EXPECT_EQ(W.Main.GetPLXParamsLayers(), Params);
}

TEST(MainOverlayTemplate, ReloadEdgeCases) {
  TOverlayWindow W;
  TPlxLayerText* Text = W.AddText(3, QStringLiteral("a"));
  W.AddTrack(false, 30, {Text});
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  // No clip and not forced: only the canvas and the logo change.
  W.B.Project.SetLayersData(QString());
  W.Main.LoadTemplate(QString(), false);
  EXPECT_TRUE(W.Main.PlxProjectView->isHidden());
  EXPECT_FALSE(W.Main.ImageLogo->isHidden());
  EXPECT_EQ(W.LayerCount(), 1);
  EXPECT_EQ(W.B.Board.LayerLayers().Count(), 1);

  // A template whose page has no layers clears both lanes.
  TPlxView* Empty = TPlxView::Create(nullptr);
  Empty->Empty();
  QString EmptyText;
  ASSERT_TRUE(Empty->SaveToString(EmptyText));
  Empty->Free();
  W.AddTrack(true, 31, {W.AddPicture(4, MediaFixture(QStringLiteral("gray.mp4")), true)});
  W.B.Project.SetLayersData(EmptyText);
  W.Main.LoadTemplate(QString(), true);
  EXPECT_EQ(W.LayerCount(), 0);
  EXPECT_EQ(W.B.Board.LayerLayers().Count(), 0);
  EXPECT_EQ(W.B.Board.LayerVideoLayers().Count(), 0);
}

// Reloads that fail leave no entry of either lane on a freed layer (run under ASan).
TEST(MainOverlayTemplate, FailedReloadsRebindEveryEntry) {
  TOverlayWindow W;
  TPlxLayerText* A = W.AddText(11, QStringLiteral("a"));
  TPlxLayerText* B = W.AddText(12, QStringLiteral("b"));
  TPlxLayerPicture* V = W.AddPicture(13, MediaFixture(QStringLiteral("gray.mp4")), true);
  W.AddTrack(false, 110, {A, B}, 0, 5000);
  W.AddTrack(true, 111, {V}, 0, 5000);
  ASSERT_EQ(W.Main.SaveTemplate(), QString());
  const QString Good = W.B.Project.LayersData();

  // A damaged template: the load error, no track cleared, every entry unbound.
  W.B.Project.SetLayersData(QStringLiteral("<?xml version=\"1.0\"?><broken"));
  try {
    W.Main.LoadPlxTemplateFromString(true, QString());
    ADD_FAILURE() << "no error";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Layers load error"));
  }
  EXPECT_EQ(W.B.Board.LayerLayers().Count(), 1);
  EXPECT_EQ(W.B.Board.LayerVideoLayers().Count(), 1);
  EXPECT_TRUE(W.EntriesBound());
  W.PassAndPaint(1000);

  // A template that lacks one entry's layer: the others are bound to the new layers.
  W.B.Project.SetLayersData(Good);
  W.Main.LoadPlxTemplateFromString(true, QString());
  ASSERT_TRUE(W.EntriesBound());
  W.B.Board.LayerLayers().GetLayer(0)->FArrPlxData[0].PlxID = 99;
  try {
    W.Main.LoadPlxTemplateFromString(true, QString());
    ADD_FAILURE() << "no error";
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Layer not found"));
  }
  EXPECT_TRUE(W.EntriesBound());
  EXPECT_EQ(W.B.Board.LayerLayers().GetLayer(0)->FArrPlxData[0].PlxLayer, nullptr);
  EXPECT_NE(W.B.Board.LayerLayers().GetLayer(0)->FArrPlxData[1].PlxLayer, nullptr);
  W.PassAndPaint(1000);

  // An empty parameters text with tracks: every layer freed, every entry unbound.
  W.Main.LoadPlxParamsLayersFromString(QString());
  EXPECT_EQ(W.LayerCount(), 0);
  EXPECT_TRUE(W.EntriesBound());
  W.PassAndPaint(1000);
}

TEST(MainOverlayTemplate, FileLoaders) {
  TOverlayWindow W;
  const QString Dir = MakeTestDir(QStringLiteral("overlay-files"));
  W.AddText(1, QStringLiteral("kept"));
  // A container that does not unpack leaves the document as it was.
  QFile Corrupt(Dir + QStringLiteral("corrupt.acdt"));
  ASSERT_TRUE(Corrupt.open(QIODevice::WriteOnly));
  Corrupt.write("not a container at all");
  Corrupt.close();
  EXPECT_EQ(W.Main.LoadTemplateFromFile(Corrupt.fileName()), QStringLiteral("MSG_ERR_FILE_NOT_READ_2"));
  EXPECT_EQ(W.LayerCount(), 1);
  // The program's empty template loads.
  const QString Clear = GetProgramDir() + QStringLiteral("Data/ClearTemplate.acdt");
  if (QFileInfo(Clear).isFile()) {
    EXPECT_EQ(W.Main.LoadTemplateFromFile(Clear), QString());
    EXPECT_EQ(W.LayerCount(), 0);
  }
  // A missing file: one empty page of the frame size without a border.
  W.AddText(2, QStringLiteral("gone"));
  EXPECT_EQ(W.Main.LoadTemplateFromFile(Dir + QStringLiteral("missing.acdt")), QStringLiteral("MSG_INF_FILE_NOT_FOUND"));
  ASSERT_EQ(W.View()->Pages()->Count(), 1);
  EXPECT_EQ(W.LayerCount(), 0);
  EXPECT_EQ(W.View()->Format()->Size().X, 800);
  EXPECT_EQ(W.View()->Format()->Size().Y, 450);
  const TFloatRect Border = W.Page()->Border();
  EXPECT_EQ(Border.Left + Border.Top + Border.Right + Border.Bottom, 0);
  EXPECT_EQ(W.Main.LoadTemplateFromFile(QString()), QString());
}

TEST(MainOverlayTemplate, ClipDocumentDrawsAsItsPagePrints) {
  TOverlayWindow W;
  auto Photo = std::make_unique<TVideoItemPhoto>();
  TPlxView* Doc = TPlxView::Create(nullptr);
  Doc->Empty();
  Doc->Format()->SetSize(TFloatPoint(320, 180));
  Doc->ApplyPageSize(TFloatPoint(320, 180));
  auto* Page = dynamic_cast<TPlxPage*>(Doc->Pages()->Item(0));
  TPlxLayerText* T = TPlxLayerText::Create(Page);
  T->Text()->SetText(QStringLiteral("Title"));
  T->SetLocation(TFloatRect(10, 10, 300, 120));
  QString Text;
  ASSERT_TRUE(Doc->SaveToString(Text));
  Photo->LayersData = Text;
  W.B.Add(std::move(Photo));
  W.B.Board.SetFrameIndex(0);
  TBitmap32 Got(320, 180);
  Got.Clear(0xFF00FF00u);
  W.Main.GetPLXImage(&Got);
  // The same document printed on its own transparent page.
  TBitmap32 Want(320, 180);
  Want.SetDrawMode(dmBlend);
  Want.Clear(0);
  auto* Own = dynamic_cast<TPlxPage*>(Doc->Pages()->Item(0));
  Own->Bitmap()->Assign(Want);
  Own->Print(&Want);
  Doc->Free();
  ASSERT_EQ(Got.Width(), Want.Width());
  ASSERT_EQ(Got.Height(), Want.Height());
  int32_t Differ = 0, Drawn = 0;
  for (int32_t y = 0; y < 180; ++y)
    for (int32_t x = 0; x < 320; ++x) {
      Differ += Got.Pixel(x, y) != Want.Pixel(x, y);
      Drawn += Got.Pixel(x, y) != 0;
    }
  EXPECT_EQ(Differ, 0);
  EXPECT_GT(Drawn, 0);
}

// ---- The layer parameters ----

TEST(MainOverlayParams, EdgeCases) {
  TOverlayWindow W;
  // No tracks: an empty document; an empty document frees every layer.
  W.AddText(1, QStringLiteral("x"));
  EXPECT_EQ(W.Main.GetPLXParamsLayers(), QString());
  W.Main.LoadPlxParamsLayersFromString(QString());
  EXPECT_EQ(W.LayerCount(), 0);

  // An empty style set and an empty gradient are written without their elements and read back so.
  TPlxLayerText* A = W.AddText(1, QStringLiteral("a"));
  A->Fill()->Gradient()->SetColors(TArrayOfColor32());
  TPlxLayerText* B = W.AddText(2, QStringLiteral("b"));
  TPlxLayerText* C = W.AddText(3, QStringLiteral("c"));
  W.AddTrack(false, 10, {A, B, C});
  const QString Doc = W.Main.GetPLXParamsLayers();
  EXPECT_FALSE(Doc.contains(QStringLiteral("FontStyle")));
  EXPECT_TRUE(Doc.contains(QStringLiteral("<Gradient_Color_Count>0</Gradient_Color_Count>")));
  EXPECT_FALSE(Doc.contains(QStringLiteral("Gradient_Colors0")));

  // A gap in the numbering: elements 1 and 3 update their layers, the layer only element 2 named
  // is freed; a layer the canvas lacks is created at its place; layers on other pages are freed.
  QString Gap = Doc;
  const qsizetype From = Gap.indexOf(QStringLiteral("<PlxLayer_2>"));
  const qsizetype To = Gap.indexOf(QStringLiteral("</PlxLayer_2>")) + 13;
  Gap.remove(From, To - From);
  TPlxPage* Second = TPlxPage::Create(W.View());
  TPlxLayerText::Create(Second)->SetID(50);
  C->Free();
  // The track still names layer 2: it is reported after the document was applied.
  EXPECT_THROW(W.Main.LoadPlxParamsLayersFromString(Gap), EAssertionFailed);
  ASSERT_EQ(W.LayerCount(), 2);
  EXPECT_EQ(W.LayerAt(0)->ID(), 1);
  EXPECT_EQ(W.LayerAt(1)->ID(), 3);
  EXPECT_EQ(dynamic_cast<TPlxLayerText*>(W.LayerAt(1))->Text()->Text(), QStringLiteral("c"));
  EXPECT_EQ(Second->Layers()->Count(), 0);
  EXPECT_EQ(FindLayerByID(W.View(), 2), nullptr);
  EXPECT_TRUE(W.EntriesBound());
}

TEST(MainOverlayParams, ChildOrderOfATextAndAPicture) {
  TOverlayWindow W;
  TPlxLayerText* T = W.AddText(1, QStringLiteral("t"));
  T->Text()->SetStyle(TFontStyles(fsBold));
  TPlxLayerPicture* P = W.AddPicture(2, OverlayPicture(QStringLiteral("order.png")));
  W.AddTrack(false, 10, {T, P});
  TDataXML Doc;
  Doc.SimploXML()->LoadFromString(W.Main.GetPLXParamsLayers());
  auto Names = [&](const QString& Element) {
    QStringList L;
    TElementDocXML* E = Doc.GetElementXML(Element);
    if (E)
      for (const TElementDocXML* C : E->Elements()) L << C->Name();
    return L;
  };
  const QStringList Text = Names(QStringLiteral("PlxLayer_1"));
  const QStringList TextHead = {"ID", "Transparent", "Angle", "LayerType", "Prop"};
  EXPECT_EQ(Text.mid(0, 5), TextHead);
  const qsizetype Font = Text.indexOf(QStringLiteral("FontName"));
  ASSERT_GE(Font, 0);
  const QStringList TextTail = {"FontName", "HAlign", "FontStyle", "Fill_Mode", "Fill_Solid", "Texture_FileName",
                                "TextureScale", "Gradient_Style", "Gradient_Color_Count"};
  EXPECT_EQ(Text.mid(Font, TextTail.size()), TextTail);
  EXPECT_EQ(Text.mid(Text.size() - 2), (QStringList{"Text", "Location"}));
  const QStringList Picture = Names(QStringLiteral("PlxLayer_2"));
  const QStringList PictureWant = {"ID",       "Transparent", "Angle", "LayerType", "Sticker", "Image_FileName",
                                   "Image_MaskApply", "Image_MaskFileName", "AutoCrop", "AutoProp", "Image_Crop", "Prop"};
  EXPECT_EQ(Picture.mid(0, PictureWant.size()), PictureWant);
  EXPECT_EQ(Picture.last(), QStringLiteral("Location"));
  EXPECT_EQ(Doc.GetRoot()->Elements().back()->Name(), QStringLiteral("LayersCount"));
}

TEST(MainOverlayParams, RandomCanvasesSurviveWriteAndReadInEitherSeparator) {
  for (const QChar Separator : {QLatin1Char('.'), QLatin1Char(',')}) {
    SetDecimalSeparator(Separator);
    std::mt19937 Random(20261214);
    for (int Round = 0; Round < 3; ++Round) {
      TOverlayWindow W;
      std::uniform_real_distribution<float> Pos(0, 700), Frac(0, 1);
      TLayerTrack* Track = W.AddTrack(false, 1000 + Round, {});
      for (int64_t i = 1; i <= 6; ++i) {
        TPlxLayer* L = i % 2 ? static_cast<TPlxLayer*>(W.AddText(i * 1000000007LL, QStringLiteral("t%1").arg(i)))
                             : W.AddPicture(i * 1000000007LL, OverlayPicture(QStringLiteral("r%1.png").arg(i)));
        const float X = Pos(Random), Y = Pos(Random) / 2;
        L->SetLocation(TFloatRect(X, Y, X + 50 + Pos(Random) / 7, Y + 40 + Pos(Random) / 9));
        L->SetTransparent(Frac(Random));
        L->SetAngle(Pos(Random) / 2);
        Track->AddPlxLayer(L->ID(), L);
        Track->FArrPlxData.back().Transparent = L->Transparent();
      }
      // A picture made through the engine's calls is fitted to its picture's proportions by the
      // first forced update; from then on a write and a read change nothing.
      W.Main.LoadPlxParamsLayersFromString(W.Main.GetPLXParamsLayers());
      const QString First = W.Main.GetPLXParamsLayers();
      for (int Again = 0; Again < 3; ++Again) {
        W.Main.LoadPlxParamsLayersFromString(First);
        EXPECT_EQ(W.Main.GetPLXParamsLayers(), First) << Separator.toLatin1();
      }
      EXPECT_EQ(W.LayerCount(), 6);
    }
  }
  SetDecimalSeparator(QLatin1Char('.'));
}

// The document pieced from the layers' kept texts is the one written whole, after any change to a
// layer, to its track entry's transparency or to the decimal separator.
TEST(MainOverlayParams, ThePiecedDocumentIsTheWholeOne) {
  TOverlayWindow W;
  std::mt19937 Random(20261217);
  std::uniform_real_distribution<float> Pos(0, 700), Frac(0, 1);
  TLayerTrack* Track = W.AddTrack(false, 1000, {});
  std::vector<TPlxLayer*> Layers;
  for (int64_t i = 1; i <= 5; ++i) {
    TPlxLayer* L = i % 2 ? static_cast<TPlxLayer*>(W.AddText(i, QStringLiteral("a<b & c>%1").arg(i)))
                         : W.AddPicture(i, OverlayPicture(QStringLiteral("p%1.png").arg(i)));
    L->SetLocation(TFloatRect(10.f * i, 5, 10.f * i + 60, 45));
    Track->AddPlxLayer(L->ID(), L);
    Track->FArrPlxData.back().Transparent = 1;
    Layers.push_back(L);
  }
  dynamic_cast<TPlxLayerText*>(Layers[0])->Text()->SetStyle(TFontStyles(fsBold));
  dynamic_cast<TPlxLayerText*>(Layers[2])->Fill()->Gradient()->SetColors(TArrayOfColor32{0xFF0000FFu, 0xFF00FF00u});
  for (int Step = 0; Step < 24; ++Step) {
    SCOPED_TRACE(Step);
    TPlxLayer* L = Layers[size_t(Step) % Layers.size()];
    switch (Step % 4) {
      case 0: {
        const float X = Pos(Random), Y = Pos(Random) / 2;
        L->SetLocation(TFloatRect(X, Y, X + 50 + Pos(Random) / 7, Y + 40));
        break;
      }
      case 1:
        Track->FArrPlxData[size_t(Step) % Layers.size()].Transparent = Frac(Random);
        break;
      case 2:
        if (auto* T = dynamic_cast<TPlxLayerText*>(L)) T->Text()->SetText(QStringLiteral("x>%1<&").arg(Step));
        L->SetAngle(Pos(Random) / 2);
        break;
      default:
        SetDecimalSeparator(Step % 8 == 3 ? QLatin1Char(',') : QLatin1Char('.'));
        break;
    }
    const QString Whole = W.Main.WritePLXParamsLayersWhole();
    ASSERT_FALSE(Whole.isEmpty());
    EXPECT_EQ(W.Main.GetPLXParamsLayers(), Whole);
    EXPECT_EQ(W.Main.GetPLXParamsLayers(), Whole);
  }
  SetDecimalSeparator(QLatin1Char('.'));
}

TEST(MainOverlayParams, CountsAndIdsFromTheTextAreBounded) {
  TOverlayWindow W;
  TPlxLayerText* T = W.AddText(1, QStringLiteral("t"));
  T->Fill()->Gradient()->SetColors(TArrayOfColor32{0xFF0000FFu, 0xFF00FF00u});
  W.AddTrack(false, 10, {T});
  QString Doc = W.Main.GetPLXParamsLayers();
  // Counts of 2^31 end at once: the elements present are visited, the colour count reads as missing.
  Doc.replace(QStringLiteral("<LayersCount>1</LayersCount>"), QStringLiteral("<LayersCount>2147483648</LayersCount>"));
  Doc.replace(QStringLiteral("<Gradient_Color_Count>2</Gradient_Color_Count>"),
              QStringLiteral("<Gradient_Color_Count>2147483648</Gradient_Color_Count>"));
  ASSERT_TRUE(Doc.contains(QStringLiteral("2147483648</Gradient_Color_Count>")));
  TWatchdog Dog(60);
  W.Main.LoadPlxParamsLayersFromString(Doc);
  EXPECT_EQ(W.LayerCount(), 1);
  EXPECT_TRUE(T->Fill()->Gradient()->Colors().empty());
  // 64-bit IDs: a layer of 5,000,000,000 is kept and made again by its ID; IDs of 0 and below are
  // ignored.
  struct Row {
    const char* ID;
    bool Kept;
  };
  const Row Rows[] = {{"5000000000", true}, {"0", false}, {"-7", false}};
  for (const Row& R : Rows) {
    TOverlayWindow V;
    TPlxLayerText* L = V.AddText(QString::fromLatin1(R.ID).toLongLong(), QStringLiteral("id"));
    V.AddTrack(false, 10, {L});
    const QString Text = V.Main.GetPLXParamsLayers();
    V.Main.LoadPlxParamsLayersFromString(Text);
    EXPECT_EQ(V.LayerCount(), R.Kept ? 1 : 0) << R.ID;
    if (R.Kept) {
      L = dynamic_cast<TPlxLayerText*>(V.LayerAt(0));
      L->Free();
      V.Main.LoadPlxParamsLayersFromString(Text);
      ASSERT_EQ(V.LayerCount(), 1) << R.ID;
      EXPECT_EQ(V.LayerAt(0)->ID(), 5000000000LL);
      EXPECT_TRUE(V.EntriesBound());
    }
  }
}

// An undo that reads the overlay lanes again but not the canvas hands the canvas its own document:
// every layer object stays as it is, and the lanes' entries, read afresh, are bound to them again.
TEST(MainOverlayParams, ReadingTheCanvasOwnDocumentKeepsItsLayersAndBindsTheEntries) {
  TOverlayWindow W;
  TPlxLayerText* First = W.AddText(1, QStringLiteral("one"));
  TPlxLayerText* Second = W.AddText(2, QStringLiteral("two"), TFloatRect(50, 60, 300, 120));
  W.AddTrack(false, 100, {First});
  W.AddTrack(false, 101, {Second, First});
  const QString Text = W.Main.GetPLXParamsLayers();
  ASSERT_FALSE(Text.isEmpty());
  for (int32_t i = 0; i < W.B.Board.LayerLayers().Count(); ++i)
    for (TPlxRec& R : W.B.Board.LayerLayers().GetLayer(i)->FArrPlxData) R.PlxLayer = nullptr;
  ASSERT_FALSE(W.EntriesBound());
  W.Main.LoadPlxParamsLayersFromString(Text);
  ASSERT_EQ(W.LayerCount(), 2);
  EXPECT_EQ(W.LayerAt(0), First);
  EXPECT_EQ(W.LayerAt(1), Second);
  EXPECT_TRUE(W.EntriesBound());
  EXPECT_EQ(W.Main.GetPLXParamsLayers(), Text);
  // A document of the canvas as it stood before a change puts the change back.
  Second->SetLocation(TFloatRect(10, 10, 200, 90));
  ASSERT_NE(W.Main.GetPLXParamsLayers(), Text);
  W.Main.LoadPlxParamsLayersFromString(Text);
  EXPECT_EQ(W.LayerAt(1), Second);
  EXPECT_EQ(W.Main.GetPLXParamsLayers(), Text);
}

// The parameters document holds what the layers are, not what the playhead makes of them: a layer
// hidden or faded at the playhead writes its own transparency, and a video layer's frame shown is
// left out, so the document reads the same wherever the playhead stands (an undo or redo that
// writes it again after its seek gives the text the history holds). Read back where the layer is
// hidden, the layer stays hidden; a video layer made anew starts at its cut.
TEST(MainOverlayParams, TheDocumentIsTheSameWhereverThePlayheadStands) {
  TOverlayWindow W;
  TPlxLayerText* A = W.AddText(1, QStringLiteral("a"));
  A->SetTransparent(0.25f);
  TPlxLayerPicture* V = W.AddPicture(2, MediaFixture(QStringLiteral("gray.mp4")), true);
  V->Image()->SetVideoDuration(2000000);
  V->Image()->SetVideoCutBgn(500000);
  V->Image()->SetVideoCutEnd(1500000);
  W.AddTrack(false, 10, {A}, 2000, 4000)->FArrPlxData.back().Transparent = 0.25;
  W.AddTrack(true, 11, {V}, 0, 1000);
  W.Main.PlxUpdateVisibleLayer(3000, false);
  V->Image()->SetVideoCurrentTime(700000);
  ASSERT_FLOAT_EQ(A->Transparent(), 0.25f);
  const QString Shown = W.Main.GetPLXParamsLayers();
  ASSERT_FALSE(Shown.isEmpty());
  W.Main.PlxUpdateVisibleLayer(8000, false);
  V->Image()->SetVideoCurrentTime(900000);
  ASSERT_FLOAT_EQ(A->Transparent(), 1.0f);  // hidden at the playhead
  EXPECT_EQ(W.Main.GetPLXParamsLayers(), Shown);
  // Read back there: the same layers, hidden as the playhead wants; shown again where it is shown.
  W.Main.LoadPlxParamsLayersFromString(Shown);
  ASSERT_EQ(W.LayerCount(), 2);
  EXPECT_EQ(W.LayerAt(0), A);
  EXPECT_FLOAT_EQ(A->Transparent(), 1.0f);
  EXPECT_EQ(V->Image()->VideoCurrentTime(), 900000);
  W.Main.PlxUpdateVisibleLayer(3000, false);
  EXPECT_FLOAT_EQ(A->Transparent(), 0.25f);
  // The layer's own transparency changed is a change of the document.
  W.B.Board.LayerLayers().GetLayer(0)->FArrPlxData.back().Transparent = 0.5;
  A->SetTransparent(0.5f);
  EXPECT_NE(W.Main.GetPLXParamsLayers(), Shown);
  // A video layer the canvas lacks is made from the document at its cut.
  V->Free();
  ASSERT_EQ(W.LayerCount(), 1);
  W.Main.LoadPlxParamsLayersFromString(Shown);
  ASSERT_EQ(W.LayerCount(), 2);
  auto* Made = dynamic_cast<TPlxLayerPicture*>(FindLayerByID(W.View(), 2));
  ASSERT_NE(Made, nullptr);
  EXPECT_EQ(Made->Image()->VideoCurrentTime(), 500000);
  EXPECT_TRUE(W.EntriesBound());
}

// ---- The pass on the window ----

TEST(MainOverlayPass, StillCanvasAndIntervals) {
  TOverlayWindow W;
  W.B.Project.SetRatio(16, 9);
  TPlxLayerText* A = W.AddText(1, QStringLiteral("a"));
  W.AddTrack(false, 10, {A}, 1000, 3000);
  W.Main.PlxUpdateVisibleLayer(2000, false);
  EXPECT_FLOAT_EQ(A->Transparent(), 0);
  EXPECT_EQ(W.Main.FPlxPrevTime.load(), 1000);
  EXPECT_EQ(W.Main.FPlxNextTime.load(), 3000);
  // A still canvas: nothing on the layer changes, nothing enters the document's history.
  const float Before = A->Transparent();
  const auto Kind = A->LayerAnimation();
  int History = 0;
  W.View()->OnHistoryAction = [&](TPlxView*, TPlxHistoryAction) { ++History; };
  W.Main.PlxUpdateVisibleLayer(2000, false);
  EXPECT_EQ(A->Transparent(), Before);
  EXPECT_EQ(A->LayerAnimation(), Kind);
  EXPECT_EQ(History, 0);
  // After the last layer ended: (0, the project's duration); the pass's own changes make no history.
  W.Main.PlxUpdateVisibleLayer(5000, false);
  EXPECT_FLOAT_EQ(A->Transparent(), 1);
  EXPECT_EQ(W.Main.FPlxPrevTime.load(), 0);
  EXPECT_EQ(W.Main.FPlxNextTime.load(), W.B.Project.ProjectDuration());
  EXPECT_EQ(History, 0);
  W.View()->OnHistoryAction = nullptr;
  // A pass while another runs changes nothing.
  W.Main.FPlxUpdateVisibleLayerLock = true;
  W.Main.PlxUpdateVisibleLayer(2000, false);
  EXPECT_FLOAT_EQ(A->Transparent(), 1);
  W.Main.FPlxUpdateVisibleLayerLock = false;
  // The selected layer is left as the user set it.
  W.View()->SelectLayer(A, false);
  W.Main.PlxUpdateVisibleLayer(2000, false);
  EXPECT_FLOAT_EQ(A->Transparent(), 1);
}

TEST(MainOverlayPass, FromAnotherThreadRunsOnceOnTheUserInterfaceThread) {
  TWatchdog Dog(120);
  TOverlayWindow W;
  TPlxLayerText* A = W.AddText(1, QStringLiteral("a"));
  W.AddTrack(false, 10, {A}, 1000, 3000);
  W.Main.PlxUpdateVisibleLayer(5000, false);
  ASSERT_FLOAT_EQ(A->Transparent(), 1);
  int64_t Prev = 11, Next = 12;
  std::thread([&] {
    W.Main.PlxUpdateVisibleLayer(2500, Prev, Next, true);
    W.Main.PlxUpdateVisibleLayer(2000, Prev, Next, true);
  }).join();
  // The worker's interval is untouched; the layer waits for the user-interface thread.
  EXPECT_EQ(Prev, 11);
  EXPECT_EQ(Next, 12);
  EXPECT_FLOAT_EQ(A->Transparent(), 1);
  ASSERT_TRUE(WaitFor([&] { return A->Transparent() == 0; }, 60));
  // The latest time ran: its interval.
  EXPECT_EQ(W.Main.FPlxPrevTime.load(), 1000);
  EXPECT_EQ(W.Main.FPlxNextTime.load(), 3000);
}

TEST(MainOverlayPass, BracketSavesAndRestoresTheTimers) {
  TOverlayWindow W;
  TTimer View, Load, Resize;
  W.Main.TimerView = &View;
  W.Main.TimerLoadVideo = &Load;
  W.Main.TimerResize = &Resize;
  View.SetEnabled(true);
  Load.SetEnabled(true);
  W.Main.PreparePLXUpdate();
  EXPECT_FALSE(View.Enabled());
  EXPECT_FALSE(Load.Enabled());
  EXPECT_TRUE(W.Main.fPlxUpdating);
  // The bracket does not nest: an inner pair ends it.
  W.Main.PreparePLXUpdate();
  W.Main.PLXUpdated();
  EXPECT_FALSE(W.Main.fPlxUpdating);
  EXPECT_TRUE(View.Enabled());
  EXPECT_TRUE(Load.Enabled());
  EXPECT_FALSE(Resize.Enabled());
  W.Main.TimerView = W.Main.TimerLoadVideo = W.Main.TimerResize = nullptr;
}

// ---- The project host's overlay members ----

TEST(MainOverlayHost, ActiveLayerIdsAndSelectionByIdAre32Bit) {
  TOverlayWindow W;
  TPlxLayerText* Small = W.AddText(5, QStringLiteral("s"));
  TPlxLayerText* Large = W.AddText(5000000000LL, QStringLiteral("l"));
  EXPECT_EQ(W.Main.PlxActiveLayerID(), -1);
  EXPECT_TRUE(W.Main.SelectPlxLayerByID(5));
  EXPECT_EQ(W.Main.PlxProjectView->GetActiveLayer(), Small);
  EXPECT_EQ(W.Main.PlxActiveLayerID(), 5);
  // A layer whose ID does not fit answers -1; an ID no layer has selects nothing.
  W.View()->SelectLayer(Large, false);
  EXPECT_EQ(W.Main.PlxActiveLayerID(), -1);
  EXPECT_FALSE(W.Main.SelectPlxLayerByID(6));
  EXPECT_EQ(W.Main.PlxProjectView->GetActiveLayer(), Large);
}

}  // namespace
