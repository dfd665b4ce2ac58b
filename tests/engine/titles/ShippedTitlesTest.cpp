// The title templates the build writes beside the program: each one unpacks and loads, prints like
// its preview picture, carries a layer description exactly when it is marked as moving, and every
// catalogue line names a template that is there.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <cstdlib>
#include <QSet>
#include <atomic>
#include <memory>
#include <tuple>

#include "engine/effects/EffectPresetNames.h"
#include "engine/effects/EffectsManager.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/overlay/TitleCatalogue.h"
#include "engine/project/LibTitleAnimation.h"
#include "engine/project/SplicerClass.h"
#include "engine/titles/TitleDocument.h"
#include "controls/FolderList.h"
#include "foundation/Consts.h"
#include "platform/base/IniFile.h"
#include "platform/raster/Bitmap32.h"
#include "platform/raster/GifImage.h"
#include "plx/PlxCollection.h"
#include "plx/PlxFormat.h"
#include "plx/PlxFill.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/PixelTestSupport.h"
#include "support/TestSupport.h"

namespace {

struct TShippedFree {
  void operator()(TPlxObject* O) const { O->Free(); }
};

QString TitlesRoot() { return AppPath + QStringLiteral("Templates/TITLES/"); }

QStringList ShippedTemplates() {
  QStringList Out;
  QDirIterator It(TitlesRoot(), {QStringLiteral("*.acdt")}, QDir::Files, QDirIterator::Subdirectories);
  while (It.hasNext()) Out << It.next();
  Out.sort();
  return Out;
}

}  // namespace

TEST(ShippedTitles, EveryTemplateLoadsPrintsLikeItsPictureAndMovesWhenMarked) {
  const QStringList Files = ShippedTemplates();
  ASSERT_GE(Files.size(), 12);
  int Moving = 0, WithEffect = 0;
  for (const QString& File : Files) {
    SCOPED_TRACE(File.toStdString());
    const QString Base = File.chopped(5);
    std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(V.get(), File, MakeTestDir(QStringLiteral("shipped-unpack"))), QString());
    ASSERT_GE(V->Pages()->Count(), 1);
    EXPECT_EQ(V->Format()->Size().X, 1920.0f);
    EXPECT_EQ(V->Format()->Size().Y, 1080.0f);
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    ASSERT_GE(Page->Layers()->Count(), 1);
    // Read at the template's own length, as a title clip takes it, with its effect.
    int64_t Duration = 0;
    QString Effects;
    if (!V->UserData.isEmpty()) ReadTemplateDurationAndEffects(V->UserData, Duration, Effects);
    TBitmap32 B(1920, 1080);
    B.Clear(0xFF000000);
    Page->Print(&B);
    const auto Scaled = [](const TBitmap32& Page) {
      return Page.ToImage().convertToFormat(QImage::Format_RGB32).scaled(960, 540, Qt::IgnoreAspectRatio,
                                                                         Qt::SmoothTransformation);
    };
    const QImage Bare = Scaled(B);
    const QImage Preview = QImage(Base + QStringLiteral(".jpg")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Preview.size(), QSize(960, 540));
    if (Effects.isEmpty()) {
      EXPECT_LT(MeanPictureDifference(Bare, Preview), 6.0);
    } else {
      // The preview is the page with the title's effect over it, not the bare page.
      ++WithEffect;
      ASSERT_TRUE(PaintTitleEffects(B, Effects));
      const QImage Effected = Scaled(B);
      EXPECT_LT(MeanPictureDifference(Effected, Preview), 6.0);
      if (MeanPictureDifference(Effected, Bare) > 12.0) {
        EXPECT_GT(MeanPictureDifference(Bare, Preview), 6.0);
      }
    }
    // The marker and the description come together; the description moves at least one layer or
    // keeps an effect.
    const bool Marked = QFileInfo(Base + QStringLiteral(".anim")).isFile();
    EXPECT_EQ(Marked, !V->UserData.isEmpty());
    if (!Marked) continue;
    ++Moving;
    ASSERT_GE(Duration, 2000);
    LoadLayersAnimationFromString(V.get(), V->UserData, Duration);
    bool AnyMoves = false;
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
      if (const TLayerAnimRec* R = LayerAnimRec(dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i))))
        AnyMoves = AnyMoves || R->AnimationIn != 0 || R->AnimationOut != 0;
    EXPECT_TRUE(AnyMoves || !Effects.isEmpty());
    // The description reads and is written back to the same text, the effect's text with it.
    EXPECT_EQ(BuildLayersUserData(V.get(), Duration, Effects, true), V->UserData);
    // Packed again and reloaded: the same layers, texts, fonts, records and effect.
    const QString Again = MakeTestDir(QStringLiteral("shipped-again"));
    ASSERT_EQ(SaveTitleTemplateSet(V.get(), Again, QStringLiteral("again"), Duration, Effects, true), QString());
    std::unique_ptr<TPlxView, TShippedFree> W(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(W.get(), Again + QStringLiteral("again.acdt"), MakeTestDir(QStringLiteral("shipped-again-unpack"))), QString());
    EXPECT_EQ(W->UserData, V->UserData);
    {
      int64_t DurationAgain = 0;
      QString EffectsAgain;
      ReadTemplateDurationAndEffects(W->UserData, DurationAgain, EffectsAgain);
      EXPECT_EQ(EffectsAgain, Effects);
    }
    LoadLayersAnimationFromString(W.get(), W->UserData, Duration);
    auto* PageAgain = dynamic_cast<TPlxPage*>(W->Pages()->Item(0));
    ASSERT_EQ(PageAgain->Layers()->Count(), Page->Layers()->Count());
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* A = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      auto* B = dynamic_cast<TPlxLayer*>(PageAgain->Layers()->Item(i));
      EXPECT_EQ(A->ClassName(), B->ClassName());
      if (auto* TA = dynamic_cast<TPlxLayerText*>(A)) {
        auto* TB = dynamic_cast<TPlxLayerText*>(B);
        ASSERT_NE(TB, nullptr);
        EXPECT_EQ(TA->Text()->Text(), TB->Text()->Text());
        EXPECT_EQ(TA->Text()->Font(), TB->Text()->Font());
        EXPECT_EQ(TA->Text()->Style(), TB->Text()->Style());
      }
      const TLayerAnimRec* RA = LayerAnimRec(A);
      const TLayerAnimRec* RB = LayerAnimRec(B);
      ASSERT_EQ(RA == nullptr, RB == nullptr);
      if (!RA) continue;
      EXPECT_EQ(std::tie(RA->AnimationIn, RA->AnimationOut, RA->TimeIn, RA->TimeOut, RA->CutBegin, RA->CutEnd,
                         RA->TypeAnimationIn, RA->TypeAnimationOut),
                std::tie(RB->AnimationIn, RB->AnimationOut, RB->TimeIn, RB->TimeOut, RB->CutBegin, RB->CutEnd,
                         RB->TypeAnimationIn, RB->TypeAnimationOut));
      EXPECT_EQ(LayerAnimationKindOf(*RA, atDrawByDirection), LayerAnimationKindOf(*RB, atDrawByDirection));
      EXPECT_EQ(LayerAnimationKindOf(*RA, atMoveToCorner), LayerAnimationKindOf(*RB, atMoveToCorner));
      EXPECT_EQ(LayerAnimationKindOf(*RA, atRunLineVert), LayerAnimationKindOf(*RB, atRunLineVert));
    }
    // It plays: the page at a tenth of its time differs from the page at half of it.
    const auto PrintAt = [&](int64_t Time) {
      int64_t Prev = 0, Next = 0;
      std::atomic<bool> Busy{false};
      UpdateTemplateLayersAtTime(V.get(), Time, Prev, Next, Duration, Busy);
      TBitmap32 Full(1920, 1080);
      Full.Clear(0xFF000000);
      Page->Print(&Full);
      return Full.ToImage().convertToFormat(QImage::Format_RGB32).scaled(480, 270);
    };
    if (AnyMoves) {
      EXPECT_GT(MeanPictureDifference(PrintAt(Duration / 10), PrintAt(Duration / 2)), 0.2);
    }
  }
  EXPECT_GE(Moving, Files.size() / 3);
  EXPECT_GT(WithEffect, 0) << "a few templates carry a title effect";
}

// A title effect is kept as the title editor's effects tab keeps a preset chosen in its grid: the
// chain of the preset file at the grid's place PresetIndex + 1 of category CategoryIndex, at the
// chain's strength (full), with those indexes. A chain whose indexes or effects differ is caught, and
// the text names no folder of the machine it was written on.
TEST(ShippedTitles, EveryTitleEffectIsAGridChoiceOfTheShippedPresets) {
  TVideoEffectsManager Catalogue;
  Catalogue.LoadPresetCategoryes();
  TEffectPresetNames Names;
  Names.Reload(TVideoEffectsManager::PresetsFolder() + QLatin1Char('/'));
  // Empty when Effects is such a choice, else what differs.
  const auto GridChoiceFault = [&](const QString& Effects) -> QString {
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Effects, true, false);
    const QStringList Grid = EffectPresetGridOrder(Catalogue, Chain.CategoryIndex, Names);
    if (Chain.PresetIndex < 0 || Chain.PresetIndex + 1 >= Grid.size())
      return QStringLiteral("no preset at %1 of category %2").arg(Chain.PresetIndex).arg(Chain.CategoryIndex);
    TVideoEffectsManager Chosen;
    Chosen.LoadPresetFromFile(Grid[Chain.PresetIndex + 1]);
    Chosen.CategoryIndex = Chain.CategoryIndex;
    Chosen.PresetIndex = Chain.PresetIndex;
    Chosen.SetAlpha(Chain.Alpha());
    if (Chosen.ImageEffectsCount() == 0) return QStringLiteral("the preset has no effect");
    // Compared as read here: the chain's pictures lie in this program folder.
    if (Chosen.SaveToString() != Chain.SaveToString())
      return QStringLiteral("not the chain of ") + Grid[Chain.PresetIndex + 1];
    return QString();
  };
  QStringList Seen;
  for (const QString& File : ShippedTemplates()) {
    SCOPED_TRACE(File.toStdString());
    std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(V.get(), File, MakeTestDir(QStringLiteral("shipped-effects"))), QString());
    int64_t Duration = 0;
    QString Effects;
    if (!V->UserData.isEmpty()) ReadTemplateDurationAndEffects(V->UserData, Duration, Effects);
    if (Effects.isEmpty()) continue;
    Seen << Effects;
    EXPECT_EQ(GridChoiceFault(Effects), QString());
    // The text names no folder of the machine it was written on.
    EXPECT_FALSE(Effects.contains(AppPath)) << Effects.toStdString();
    TVideoEffectsManager Chain;
    Chain.LoadFromString(Effects, true, false);
    EXPECT_EQ(Chain.Alpha(), 100);
    // The same chain off by one place, with an effect of another strength, or with an effect
    // dropped: each caught.
    TVideoEffectsManager Wrong;
    Wrong.LoadFromString(Effects, true, false);
    Wrong.PresetIndex += 1;
    EXPECT_NE(GridChoiceFault(Wrong.SaveToString()), QString());
    Wrong.LoadFromString(Effects, true, false);
    ASSERT_GT(Wrong.ImageEffectsCount(), 0);
    TImageEffect* First = Wrong.GetImageEffect(0);
    First->SetMasterAlpha(First->MasterAlpha() == 255 ? 128 : 255);
    EXPECT_NE(GridChoiceFault(Wrong.SaveToString()), QString());
    Wrong.LoadFromString(Effects, true, false);
    Wrong.DeleteImageEffect(Wrong.ImageEffectsCount() - 1);
    EXPECT_NE(GridChoiceFault(Wrong.SaveToString()), QString());
  }
  EXPECT_FALSE(Seen.isEmpty());
}

TEST(ShippedTitles, EveryCatalogueLineNamesATemplateAndEveryTemplateIsListed) {
  const QString Ctg = AppPath + QStringLiteral("Data/TitleImageCtg/");
  const std::vector<TCatalogueCategory> Categories = ReadCatalogueNames(Ctg + QStringLiteral("TitleCtgNames.dat"));
  // The overlay categories keep their places (4 and 5); full-frame ones follow them.
  ASSERT_GE(Categories.size(), 7u);
  EXPECT_EQ(Categories.front().Key, AllTitleCategoryKey);
  EXPECT_EQ(Categories[4].Key, QStringLiteral("lower_third"));
  EXPECT_EQ(Categories[5].Key, QStringLiteral("captions"));
  const QString Standard = TitlesRoot() + QStringLiteral("STANDART/");
  const TPresetLists Lists = ReadPresetLists(Ctg + QStringLiteral("TitlePresetsCtg.dat"), Standard, int32_t(Categories.size()));
  const QStringList Templates = QDir(Standard).entryList({QStringLiteral("*.acdt")}, QDir::Files);
  qsizetype Listed = 0;
  for (size_t c = 1; c < Lists.size(); ++c) {
    EXPECT_GE(Lists[c].size(), 2) << c;
    Listed += Lists[c].size();
  }
  EXPECT_TRUE(Lists[0].isEmpty());
  EXPECT_EQ(Listed, Templates.size());
  // Each template sits in one category from 1 on; its page is clear (an overlay) exactly under 4 and 5.
  for (const QString& T : Templates) {
    SCOPED_TRACE(T.toStdString());
    const int32_t Category = PresetCategoryOf(Lists, QFileInfo(T).completeBaseName(), QStringLiteral(".jpg"));
    EXPECT_GE(Category, 1);
    std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(V.get(), Standard + T, MakeTestDir(QStringLiteral("shipped-overlay"))), QString());
    const TPlxFill* Fill = dynamic_cast<TPlxPage*>(V->Pages()->Item(0))->Fill();
    const bool Clear = Fill->Mode() == fm_Solid && (Fill->Solid() >> 24) == 0;
    EXPECT_EQ(Clear, Category == 4 || Category == 5);
  }
  // Packs: their lines name their own templates by the browser's name.
  const QStringList Packs = TitlePackFolders(TitlesRoot() + QStringLiteral("ADDITIONS/"));
  ASSERT_FALSE(Packs.isEmpty());
  for (const QString& Pack : Packs) {
    QDir Dir(TitlesRoot() + QStringLiteral("ADDITIONS/"));
    const QString Real = Dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(Pack, Qt::CaseInsensitive).value(0);
    const QString Info = Dir.filePath(Real) + QStringLiteral("/Info/");
    EXPECT_EQ(ReadCatalogueNames(Info + QStringLiteral("TitleCtgName.dat")).size(), 1u);
    EXPECT_FALSE(QImage(Info + QStringLiteral("Icon_ctg.png")).isNull());
    const QStringList Lines = ReadPackPresets(Info + QStringLiteral("TitlePresets.dat"));
    ASSERT_FALSE(Lines.isEmpty());
    for (const QString& L : Lines) {
      ASSERT_TRUE(L.startsWith(Pack + QLatin1Char('\\'))) << L.toStdString();
      const QString Base = QFileInfo(L.mid(Pack.size() + 1)).completeBaseName();
      EXPECT_TRUE(QFileInfo(Dir.filePath(Real) + QLatin1Char('/') + Base + QStringLiteral(".acdt")).isFile()) << L.toStdString();
    }
  }
  // The "new" list names a shipped template; three icons a category, the text categories' first.
  TIniSections New;
  ASSERT_TRUE(ReadIniFile(AppPath + QStringLiteral("Templates/NewTitles.dat"), New));
  ASSERT_FALSE(New.empty());
  const QString* First = FindIniValue(New.front(), QStringLiteral("Name1"));
  ASSERT_NE(First, nullptr);
  EXPECT_TRUE(QFileInfo(Standard + *First + QStringLiteral(".acdt")).isFile());
  const size_t TextCategories = ReadCatalogueNames(Ctg + QStringLiteral("TextCtgNames.dat")).size();
  EXPECT_EQ(size_t(QDir(Ctg).entryList({QStringLiteral("Ctg*.png")}, QDir::Files).size()), 3 * (TextCategories + Categories.size()));
}

// A lower third or caption is laid over a clip as its visible text and picture layers only (the
// titles page copies no other layer): every template of those categories has no other visible
// layer, and the band, line, arrow or bubble of those that draw one still shows: the page prints
// otherwise than its text layers alone, on a grey field so that a dark band shows too.
TEST(ShippedTitles, EveryOverlayTemplateShowsItsBandInTheLayersAnOverlayTakes) {
  const QString Ctg = AppPath + QStringLiteral("Data/TitleImageCtg/");
  const std::vector<TCatalogueCategory> Categories = ReadCatalogueNames(Ctg + QStringLiteral("TitleCtgNames.dat"));
  ASSERT_GE(Categories.size(), 6u);
  const QString Standard = TitlesRoot() + QStringLiteral("STANDART/");
  const TPresetLists Lists = ReadPresetLists(Ctg + QStringLiteral("TitlePresetsCtg.dat"), Standard, int32_t(Categories.size()));
  const QStringList Banded{QStringLiteral("lower_third_blue"),    QStringLiteral("lower_third_line"),
                           QStringLiteral("lower_third_arrow"),   QStringLiteral("lower_third_trapeze"),
                           QStringLiteral("lower_third_news"),    QStringLiteral("caption_bubble"),
                           QStringLiteral("caption_ticker"),      QStringLiteral("caption_corner")};
  QStringList Seen;
  for (const int Category : {4, 5}) {
    ASSERT_FALSE(Lists[size_t(Category)].isEmpty());
    for (const QString& Line : Lists[size_t(Category)]) {
      const QString Name = QFileInfo(Line).completeBaseName();
      SCOPED_TRACE(Name.toStdString());
      Seen << Name;
      std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
      ASSERT_EQ(LoadTitleTemplateFile(V.get(), Standard + Name + QStringLiteral(".acdt"), MakeTestDir(QStringLiteral("shipped-band"))), QString());
      auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
      const auto Print = [&] {
        TBitmap32 B(1920, 1080);
        B.Clear(0xFF808080);
        Page->Print(&B);
        return B.ToImage().convertToFormat(QImage::Format_RGB32);
      };
      const QImage Whole = Print();
      for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
        auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
        if (!L->Visible()) continue;
        EXPECT_TRUE(dynamic_cast<TPlxLayerText*>(L) || dynamic_cast<TPlxLayerPicture*>(L)) << L->ClassName().toStdString();
        if (!dynamic_cast<TPlxLayerText*>(L)) L->SetVisible(false);
      }
      const double Band = MeanPictureDifference(Whole, Print());
      if (Banded.contains(Name)) {
        EXPECT_GT(Band, 0.1);
      } else {
        EXPECT_EQ(Band, 0.0);
      }
    }
  }
  for (const QString& Name : Banded) EXPECT_TRUE(Seen.contains(Name)) << Name.toStdString();
}

TEST(ShippedTitles, TheShippedTitleContentStaysSmall) {
  qint64 Total = 0;
  for (const QString& Folder : {TitlesRoot(), AppPath + QStringLiteral("Data/AnimLayer/")}) {
    QDirIterator It(Folder, QDir::Files, QDirIterator::Subdirectories);
    while (It.hasNext()) Total += QFileInfo(It.next()).size();
  }
  EXPECT_GT(Total, 0);
  EXPECT_LT(Total, 6 * 1024 * 1024);
}

// Together the templates use every entry and exit kind, each kind's every direction, every easing,
// every shape kind and every fill mode the editor offers.
TEST(ShippedTitles, TogetherTheTemplatesUseEveryMovementShapeAndFill) {
  QSet<QString> Seen;
  const auto Note = [&](const QString& What, int Value) { Seen.insert(What + QString::number(Value)); };
  for (const QString& File : ShippedTemplates()) {
    std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(V.get(), File, MakeTestDir(QStringLiteral("shipped-cover"))), QString());
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    Note(QStringLiteral("fill"), Page->Fill()->Mode());
    if (!V->UserData.isEmpty()) {
      int64_t Duration = 0;
      QString Effects;
      ReadTemplateDurationAndEffects(V->UserData, Duration, Effects);
      LoadLayersAnimationFromString(V.get(), V->UserData, Duration);
    }
    for (int32_t i = 0; i < Page->Layers()->Count(); ++i) {
      auto* L = dynamic_cast<TPlxLayer*>(Page->Layers()->Item(i));
      if (auto* Shape = dynamic_cast<TPlxLayerShape*>(L)) {
        Seen.insert(Shape->ClassName());
        Note(QStringLiteral("fill"), Shape->Fill()->Mode());
      }
      const TLayerAnimRec* R = LayerAnimRec(L);
      if (!R) continue;
      for (const TLayerAnimationKindName& K : LayerAnimationKindNames) {
        if (!HasLayerAnimation(K.Entry ? R->AnimationIn : R->AnimationOut, K.Kind)) continue;
        Seen.insert(QLatin1String(K.Element));
        // The kind as drawn carries its direction (a fade has no drawn kind).
        if (const auto Drawn = LayerAnimationKindOf(*R, K.Kind)) Note(QStringLiteral("drawn"), *Drawn);
        Note(K.Entry ? QStringLiteral("easeIn") : QStringLiteral("easeOut"), K.Entry ? R->TypeAnimationIn : R->TypeAnimationOut);
      }
    }
  }
  QStringList Missing;
  for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
    if (!Seen.contains(QLatin1String(K.Element))) Missing << QLatin1String(K.Element);
  // Each kind with its directions: every drawn variant of every kind.
  for (const TLayerAnimationKindName& K : LayerAnimationKindNames)
    for (int32_t D = 0; D < 5; ++D) {
      const auto Drawn = LayerAnimationKindFor(K.Kind, D, D, D, D, D, D);
      if (Drawn && !Seen.contains(QStringLiteral("drawn") + QString::number(*Drawn)))
        Missing << QStringLiteral("%1 direction %2").arg(QLatin1String(K.Element)).arg(D);
    }
  for (int E = tadLinear; E <= tadCubicInOut; ++E)
    for (const QString& Side : {QStringLiteral("easeIn"), QStringLiteral("easeOut")})
      if (!Seen.contains(Side + QString::number(E))) Missing << Side + QString::number(E);
  for (const QString& Shape :
       {TPlxLayerShapeRect::StaticClassName(), TPlxLayerShapeStar::StaticClassName(), TPlxLayerShapeCircle::StaticClassName(),
        TPlxLayerShapeSemicircle::StaticClassName(), TPlxLayerShapeArc::StaticClassName(),
        TPlxLayerShapeParallelogram::StaticClassName(), TPlxLayerShapeTrapeze::StaticClassName(),
        TPlxLayerShapeRhombus::StaticClassName(), TPlxLayerShapeArrow::StaticClassName()})
    if (!Seen.contains(Shape)) Missing << Shape;
  for (int F = fm_Solid; F <= fm_Picture; ++F)
    if (!Seen.contains(QStringLiteral("fill") + QString::number(F))) Missing << QStringLiteral("fill %1").arg(F);
  EXPECT_TRUE(Missing.isEmpty()) << Missing.join(QStringLiteral(", ")).toStdString();
}

// Every family a shipped title's text or the animation browsers' samples are drawn in is one of the
// fonts in Resources/Fonts, and draws in its own family: editing a shipped title keeps its font on a
// machine without the family, and the samples look the same everywhere.
TEST(ShippedTitles, EveryFamilyTheTitlesAndAnimationSamplesNameShips) {
  LoadPrivateFonts(AppPath + QStringLiteral("Resources/Fonts/"), false);
  const QStringList Shipped = PrivateFontFamilies();
  ASSERT_FALSE(Shipped.isEmpty());
  std::vector<std::pair<QString, QString>> Named{{QStringLiteral("animation samples"), AnimationSampleFamily}};
  for (const QString& File : ShippedTemplates()) {
    std::unique_ptr<TPlxView, TShippedFree> V(TPlxView::Create(nullptr));
    ASSERT_EQ(LoadTitleTemplateFile(V.get(), File, MakeTestDir(QStringLiteral("shipped-families"))), QString());
    for (int32_t p = 0; p < V->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(p));
      for (int32_t i = 0; i < Page->Layers()->Count(); ++i)
        if (auto* Text = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(i)))
          Named.emplace_back(QFileInfo(File).completeBaseName(), Text->Text()->Font());
    }
  }
  ASSERT_GT(Named.size(), 1u);
  for (const auto& [Where, Family] : Named) {
    SCOPED_TRACE((Where + QStringLiteral(": ") + Family).toStdString());
    EXPECT_TRUE(Shipped.contains(Family));
    EXPECT_EQ(QFontInfo(QFont(Family)).family(), Family);
  }
  UnloadAllPrivateFonts();
}

// The layer pages' animation pictures: every kind of the four browsers has its still picture and a
// GIF that moves (at least two frames that differ); item 0 ("none") has a still only.
TEST(ShippedTitles, EveryAnimationKindHasItsPictureAndMovement) {
  static const char* const Folders[] = {"TextIn", "TextOut", "ClipartIn", "ClipartOut"};
  for (int32_t Browser = 0; Browser < 4; ++Browser) {
    const QString Folder = AppPath + QStringLiteral("Data/AnimLayer/") + QLatin1String(Folders[Browser]) + QLatin1Char('/');
    const int32_t Last = AnimationBrowserLastItem(Browser);
    ASSERT_GT(Last, 0);
    for (int32_t Item = 0; Item <= Last; ++Item) {
      SCOPED_TRACE((Folder + QString::number(Item)).toStdString());
      const QImage Still(Folder + QString::number(Item) + QStringLiteral(".png"));
      ASSERT_FALSE(Still.isNull());
      EXPECT_EQ(Still.size(), QSize(71, 59));
      const QString Gif = Folder + QString::number(Item) + QStringLiteral(".gif");
      if (Item == 0) {
        EXPECT_FALSE(QFileInfo::exists(Gif));
        continue;
      }
      TGIFImage Movement;
      ASSERT_TRUE(Movement.LoadFromFile(Gif));
      ASSERT_GE(Movement.Count(), 2);
      Movement.SetCurrentIndex(0);
      const QImage First = Movement.Bitmap()->ToImage();
      bool Moves = false;
      for (int32_t k = 1; k < Movement.Count() && !Moves; ++k) {
        Movement.SetCurrentIndex(k);
        Moves = Movement.Bitmap()->ToImage() != First;
      }
      EXPECT_TRUE(Moves);
    }
  }
}
