// The title editor's effects tab on a title made at test time, over the program's preset catalogue
// and a preset of the user's own written here: the category selector and the title's effect while
// categories are browsed, choosing, clearing and the strength, the effect text kept through apply and
// tab changes, the thumbnails rendered from the title, the live preview, and texts that do not fit.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/TitleEditorFrame.h"
#include "engine/effects/EffectPresetNames.h"
#include "engine/effects/EffectsManager.h"
#include "controls/ImageEnMView.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxFormat.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

struct TEffectsTab : TTitleEditorFrame {
  using TTitleEditorFrame::TTitleEditorFrame;
  TImageEnMView& Grid() const { return *F->BrowserEffects; }
  int32_t Category() const { return F->ListBoxPresetCategoryesList->currentRow(); }
  int32_t Categories() const { return F->ListBoxPresetCategoryesList->count(); }
  void Enter() const { F->PageControlEditor->setCurrentWidget(F->PageEffects); }
  void Leave() const { F->PageControlEditor->setCurrentWidget(F->TabSheetBackground); }
  // A click on a grid item, as the user chooses it.
  void Choose(int32_t Item) const {
    TImageEnMView& G = Grid();
    G.SetViewY(G.ImageY(Item) + G.ViewY() - G.VertBorder());
    QTest::mouseClick(G.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(G.ImageX(Item) + G.ThumbWidth() / 2, G.ImageY(Item) + G.ThumbHeight() / 2));
  }
  void FromList(int32_t Index) const {
    F->PopupMenuPresetCategoryes->findChild<QAction*>(QStringLiteral("NewItem%1").arg(Index))->trigger();
  }
  // The strength as a drag leaves the bar.
  void Strength(int64_t P) const {
    F->PosBarPresetVal->SetPosition(P);
    F->PosBarPresetVal->OnChangePosEnd(F->PosBarPresetVal, msNone, P);
  }
  // Waits until every grid item is rendered (a thumbnail of the current pass).
  bool WaitThumbnails() const {
    return WaitFor([&] {
      bool All = Grid().ImageCount() > 0;
      for (int32_t i = 0; i < Grid().ImageCount(); ++i) All = All && Grid().ImageTag(i) == 2;
      return All;
    });
  }
};

// The effect text's strength and preset, as a chain reads it.
struct TRead {
  int32_t Category, Preset, Alpha, Effects;
};
TRead ReadEffects(const QString& Text) {
  TVideoEffectsManager M;
  M.LoadFromString(Text, true, false);
  return {M.CategoryIndex, M.PresetIndex, M.Alpha(), M.ImageEffectsCount()};
}

}  // namespace

// Choosing, browsing categories, clearing and the strength: what the title's effect text holds at
// each step (apply and tab changes store the chain's own text).
TEST(FrameEditTitleEffects, BrowsingChoosingAndClearingKeepTheTitlesEffect) {
  TWatchdog Dog(300);
  TEffectsTab E(QStringLiteral("effects"));
  ASSERT_GT(E.F->PageControlEditor->count(), 4);
  EXPECT_TRUE(E.F->PageControlEditor->isTabVisible(4));
  EXPECT_TRUE(E.F->PageControlEditor->isTabEnabled(4));
  E.Enter();
  // The first category, its first item the no-effect one, chosen; the live preview in the canvas's
  // place.
  EXPECT_EQ(E.Category(), 0);
  ASSERT_GT(E.Grid().ImageCount(), 0);
  EXPECT_EQ(QFileInfo(E.Grid().ImageFileName(0)).completeBaseName(), QStringLiteral("No_Effects"));
  EXPECT_EQ(E.Grid().ImageBottomText(0), E.F->EffectNames().PresetName(QStringLiteral("No_Effects")));
  EXPECT_EQ(E.Grid().SelectedImage(), 0);
  EXPECT_FALSE(E.F->SpeedButtonEffectClear->isEnabled());
  EXPECT_TRUE(E.F->ImageEffectPreview->isVisible());
  EXPECT_FALSE(E.F->ProjectViewMenu->isVisible());
  EXPECT_TRUE(E.F->CheckBoxLayersAnimation->isChecked());
  // The columns spread evenly: what the borders leave over is less than one pixel per border.
  {
    TImageEnMView& G = E.Grid();
    const int32_t Usable = G.width() - (G.verticalScrollBar()->isVisible() ? G.verticalScrollBar()->width() : 0);
    const int32_t C = G.ColumnCount();
    ASSERT_GE(C, 1);
    const int32_t Left = Usable - C * G.ThumbWidth() - (C + 1) * G.HorizBorder();
    EXPECT_GE(Left, 0);
    EXPECT_LT(Left, C + 1);
  }

  // "Previous" on the first shows the last; "next" on the last the first.
  const int32_t Last = E.Categories() - 1;
  E.F->BtnBackCategory->click();
  EXPECT_EQ(E.Category(), Last);
  EXPECT_EQ(E.F->BtnCategoryList->text(), E.F->EffectNames().CategoryName(E.F->ListBoxPresetCategoryesList->item(Last)->text()));
  E.F->BtnNextCategory->click();
  EXPECT_EQ(E.Category(), 0);

  // The category list: a menu as wide as its button, opened below it.
  E.F->BtnCategoryList->click();
  QMenu* Menu = E.F->PopupMenuPresetCategoryes;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Menu));
  EXPECT_EQ(Menu->width(), E.F->BtnCategoryList->width());
  EXPECT_EQ(Menu->actions().size(), E.Categories());
  EXPECT_EQ(Menu->actions().at(1)->text(), E.F->EffectNames().CategoryName(E.F->ListBoxPresetCategoryesList->item(1)->text()));
  Menu->hide();

  // Preset 3 of category 2: thumbnail 4.
  E.FromList(2);
  ASSERT_EQ(E.Category(), 2);
  // The buttons ran the no-effect item's choice (the chain's category followed); the list's choice
  // only shows it chosen.
  EXPECT_EQ(E.Grid().SelectedImage(), 0);
  EXPECT_EQ(E.F->ManagerEffects->CategoryIndex, 0);
  ASSERT_GT(E.Grid().ImageCount(), 4);
  E.Strength(60);
  E.Choose(4);
  EXPECT_EQ(E.F->ManagerEffects->CategoryIndex, 2);
  EXPECT_EQ(E.F->ManagerEffects->PresetIndex, 3);
  // A chosen preset keeps the strength shown.
  EXPECT_EQ(E.F->ManagerEffects->Alpha(), 60);
  EXPECT_TRUE(E.F->SpeedButtonEffectClear->isEnabled());
  const QString Chosen = E.F->FEffectsData();
  EXPECT_EQ((ReadEffects(Chosen).Preset), 3);
  EXPECT_GT(ReadEffects(Chosen).Effects, 0);

  // Category 3: nothing selected, the effect as it was; back to 2: thumbnail 4 again.
  E.F->BtnNextCategory->click();
  EXPECT_EQ(E.Category(), 3);
  EXPECT_EQ(E.Grid().SelectedImage(), -1);
  EXPECT_EQ(E.F->FEffectsData(), Chosen);
  E.F->BtnBackCategory->click();
  EXPECT_EQ(E.Grid().SelectedImage(), 4);
  EXPECT_EQ(E.F->FEffectsData(), Chosen);

  // The category already shown, from the list: no reload, but a new thumbnail pass.
  const uint64_t Id = E.Grid().ImageId(1);
  const uint64_t Pass = E.F->FPresetGeneration;
  E.FromList(2);
  EXPECT_EQ(E.Grid().ImageId(1), Id);
  EXPECT_GT(E.F->FPresetGeneration, Pass);

  // The strength moved: the preview repaints once, the text follows when the tab is left; apply
  // hands the chain's text back.
  const int64_t Paints = E.F->EffectPreviewPaints;
  E.Strength(35);
  E.F->TimerViewPreviewEffectTimer();
  EXPECT_EQ(E.F->EffectPreviewPaints, Paints + 1);
  EXPECT_EQ(E.F->LabelPresetVal->text(), QStringLiteral("35%"));
  E.Leave();
  EXPECT_EQ(ReadEffects(E.F->FEffectsData()).Alpha, 35);
  EXPECT_FALSE(E.F->ImageEffectPreview->isVisible());
  EXPECT_TRUE(E.F->ProjectViewMenu->isVisible());
  E.Enter();
  EXPECT_EQ(E.Category(), 2);
  EXPECT_EQ(E.Grid().SelectedImage(), 4);
  EXPECT_EQ(E.F->PosBarPresetVal->Position(), 35);
  E.F->ApplyTitleTemplate();
  EXPECT_EQ(E.F->ModalResult, 6);
  EXPECT_EQ((ReadEffects(E.F->FEffectsData()).Preset), 3);
  EXPECT_EQ(ReadEffects(E.F->FEffectsData()).Alpha, 35);

  // "Очистить": no effect; browsing then changes nothing and shows the no-effect item chosen.
  E.F->SpeedButtonEffectClear->click();
  EXPECT_TRUE(E.F->FEffectsData().isEmpty());
  EXPECT_EQ(E.F->ManagerEffects->PresetIndex, -1);
  EXPECT_FALSE(E.F->SpeedButtonEffectClear->isEnabled());
  E.F->BtnNextCategory->click();
  EXPECT_EQ(E.Grid().SelectedImage(), 0);
  EXPECT_TRUE(E.F->FEffectsData().isEmpty());
  E.Leave();
  E.F->ApplyTitleTemplate();
  EXPECT_TRUE(E.F->FEffectsData().isEmpty());

  // Choosing the first item of a category with a preset chosen clears it too.
  E.Enter();
  E.FromList(1);
  E.Choose(3);
  ASSERT_FALSE(E.F->FEffectsData().isEmpty());
  E.Choose(0);
  EXPECT_TRUE(E.F->FEffectsData().isEmpty());
  EXPECT_EQ(E.F->ManagerEffects->PresetIndex, -1);
}

// A preset chosen in the grid keeps the chain the catalogue's grid routines make for it (the shipped
// title templates' effects are made by them): the grid stands in their order, and the text is theirs.
TEST(FrameEditTitleEffects, AGridChoiceKeepsTheChainOfThePresetAtItsPlace) {
  TWatchdog Dog(300);
  TEffectsTab E(QStringLiteral("effects-grid"));
  E.Enter();
  TVideoEffectsManager Catalogue;
  Catalogue.LoadPresetCategoryes();
  for (const int32_t Category : {1, E.Categories() - 2}) {
    SCOPED_TRACE(Category);
    E.FromList(Category);
    ASSERT_EQ(E.Category(), Category);
    const QStringList Order = EffectPresetGridOrder(Catalogue, Category, E.F->EffectNames());
    ASSERT_EQ(Order.size(), E.Grid().ImageCount());
    ASSERT_GT(Order.size(), 2);
    for (int32_t i = 0; i < E.Grid().ImageCount(); ++i) EXPECT_EQ(E.F->EffectsItemFile(i), Order[i]) << i;
    for (const int32_t Item : {1, E.Grid().ImageCount() - 1}) {
      E.Choose(Item);
      TVideoEffectsManager Made;
      ASSERT_TRUE(ChooseEffectGridPreset(Made, Category, Order[Item], E.F->EffectNames()));
      EXPECT_EQ(E.F->FEffectsData(), Made.SaveToString()) << Item;
    }
  }
  // The no-effect item and a file of no category are no choice of a preset.
  TVideoEffectsManager Untouched;
  EXPECT_FALSE(ChooseEffectGridPreset(Untouched, 1, EffectPresetGridOrder(Catalogue, 1, E.F->EffectNames()).value(0),
                                      E.F->EffectNames()));
  EXPECT_FALSE(ChooseEffectGridPreset(Untouched, 1, QStringLiteral("/nowhere/x.eff"), E.F->EffectNames()));
  EXPECT_EQ(Untouched.PresetIndex, -1);
  EXPECT_EQ(Untouched.ImageEffectsCount(), 0);
}

// The user's own category: empty, it holds only the no-effect item; a preset written there and gone
// before it is chosen leaves the effect as it was.
TEST(FrameEditTitleEffects, OwnCategoryEmptyAndAPresetGoneBeforeItIsChosen) {
  TWatchdog Dog(300);
  const QString Own = TVideoEffectsManager::UserPresetsFolder();
  QDir(Own).removeRecursively();
  TEffectsTab E(QStringLiteral("effects-own"));
  E.Enter();
  const int32_t Mine = E.Categories() - 1;
  E.FromList(Mine);
  ASSERT_EQ(E.Grid().ImageCount(), 1);
  EXPECT_EQ(E.Grid().SelectedImage(), 0);

  // A preset of the user's: a copy of a program preset.
  ASSERT_TRUE(QDir().mkpath(Own));
  const QString Preset = Own + QStringLiteral("/mine.eff");
  ASSERT_TRUE(QFile::copy(TVideoEffectsManager::PresetsFolder() + QStringLiteral("/01_Color/color_warm.eff"), Preset));
  E.FromList(1);
  E.Choose(3);
  const QString Before = E.F->FEffectsData();
  ASSERT_FALSE(Before.isEmpty());
  E.FromList(Mine);
  ASSERT_EQ(E.Grid().ImageCount(), 2);
  ASSERT_TRUE(QFile::remove(Preset));
  E.Choose(1);
  EXPECT_EQ(E.F->FEffectsData(), Before);
  EXPECT_TRUE(E.F->SpeedButtonEffectClear->isEnabled());
  QDir(Own).removeRecursively();
}

// Effect texts a title may bring that fit no grid item: nothing chosen, and the text kept as it came
// when the tab is left and the title applied.
TEST(FrameEditTitleEffects, TextsThatFitNoItemSelectNothingAndStay) {
  TWatchdog Dog(300);
  TVideoEffectsManager Stale;
  Stale.LoadPresetFromFile(TVideoEffectsManager::PresetsFolder() + QStringLiteral("/01_Color/color_cold.eff"));
  Stale.CategoryIndex = 1;
  Stale.PresetIndex = 500;
  const QString StalePreset = Stale.SaveToString();
  Stale.CategoryIndex = 99;
  Stale.PresetIndex = 0;
  const QString StaleCategory = Stale.SaveToString();
  struct TCase {
    const char* Name;
    QString Text;
  };
  for (const TCase& C : {TCase{"not a document", QStringLiteral("<Settings><Effects")},
                         TCase{"preset beyond the grid", StalePreset}, TCase{"category beyond the list", StaleCategory}}) {
    SCOPED_TRACE(C.Name);
    TEffectsTab E(QStringLiteral("effects-bad"));
    E.F->FEffectsData() = C.Text;
    E.Enter();
    EXPECT_EQ(E.Grid().SelectedImage(), -1);
    E.F->BtnNextCategory->click();
    E.F->BtnBackCategory->click();
    E.Leave();
    E.F->ApplyTitleTemplate();
    EXPECT_EQ(E.F->FEffectsData(), C.Text);
  }
}

// The thumbnails are rendered from the title itself (the no-effect item shows the title's
// background), every one reaches tag 2; the live preview is the document painted at the canvas's
// size with the chain over it; a document claiming a huge or an empty page gives a still no larger
// than its square.
TEST(FrameEditTitleEffects, ThumbnailsAndLivePreview) {
  TWatchdog Dog(300);
  TEffectsTab E(QStringLiteral("effects-thumbs"));
  E.Enter();
  E.FromList(1);
  ASSERT_TRUE(E.WaitThumbnails());
  const QImage None = E.Grid().Thumbnail(0);
  ASSERT_FALSE(None.isNull());
  // Most of the picture is the title's background, 0x1B2A4A.
  int64_t Background = 0;
  for (int y = 0; y < None.height(); ++y)
    for (int x = 0; x < None.width(); ++x) {
      const QRgb P = qUnpremultiply(None.pixel(x, y));
      Background += std::abs(qRed(P) - 0x1B) <= 3 && std::abs(qGreen(P) - 0x2A) <= 3 && std::abs(qBlue(P) - 0x4A) <= 3;
    }
  EXPECT_GT(Background, int64_t(None.width()) * None.height() / 3);

  E.Choose(5);
  ASSERT_FALSE(E.F->FEffectsData().isEmpty());
  E.F->FUpdatePosition = true;
  E.F->TimerViewPreviewEffectTimer();
  TBitmap32 Expected;
  Expected.SetSize(E.F->ProjectViewMenu->width(), E.F->ProjectViewMenu->height());
  E.F->ProjectViewMenu->View()->Paint(&Expected, pf_Bitmap);
  TVideoEffectsManager Chain;
  Chain.LoadFromString(E.F->FEffectsData(), true, false);
  Chain.SetCurrentPTS(E.F->ProgressBar->Position() * 1000);
  Chain.SetEffectRect(TRect(0, 0, Expected.Width(), Expected.Height()));
  Chain.OnOutputPaint(Expected, false);
  EXPECT_EQ(E.F->FPaintBitMap->ToImage(), Expected.ToImage());
  EXPECT_EQ(E.F->ImageEffectPreview->geometry(), E.F->ProjectViewMenu->geometry());

  for (const TFloatPoint Page : {TFloatPoint(200000, 100000), TFloatPoint(0, 0)}) {
    E.F->ProjectViewMenu->View()->Format()->SetSize(Page);
    E.F->MakeVideoPreview();
    ASSERT_TRUE(E.F->FVideoPreview);
    EXPECT_LE(E.F->FVideoPreview->Width(), 160);
    EXPECT_LE(E.F->FVideoPreview->Height(), 160);
    EXPECT_FALSE(E.F->FVideoPreview->Empty());
  }
}

// The hint over a grid item: the whole name of a caption cut short, the user's name first except in
// the user's own category, where the catalogue's name comes first; nothing for a caption that fits.
TEST(FrameEditTitleEffects, HintsNameCaptionsCutShort) {
  TWatchdog Dog(300);
  const QString Own = TVideoEffectsManager::UserPresetsFolder();
  QDir(Own).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(Own));
  ASSERT_TRUE(QFile::copy(TVideoEffectsManager::PresetsFolder() + QStringLiteral("/01_Color/color_warm.eff"),
                          Own + QStringLiteral("/color_warm.eff")));
  TEffectsTab E(QStringLiteral("effects-hints"));
  auto& Names = const_cast<TEffectPresetNames&>(E.F->EffectNames());
  // The user's category shows under the caption the hints compare with.
  Names.AssociateCtgNamesList = QStringList{QStringLiteral("UserEffects=") + Names.TxtMyEffectsCaption};
  const QString Long = QStringLiteral("Очень длинное название пресета, которое не помещается");
  const QString Short = QStringLiteral("Тёплый");
  E.Enter();
  struct TCase {
    const char* Name;
    bool Mine;
    QString User, Catalogue, Hint;
  };
  for (const TCase& C : {TCase{"user's name first", false, Long, Short, Long},
                         TCase{"own category: the catalogue's first", true, Short, Long, Long},
                         TCase{"a caption that fits", false, Short, Long, QString()}}) {
    SCOPED_TRACE(C.Name);
    Names.AssociateUserNamesList = QStringList{QStringLiteral("color_warm=") + C.User};
    Names.AssociateNamesList = QStringList{QStringLiteral("color_warm=") + C.Catalogue};
    E.FromList(C.Mine ? E.Categories() - 1 : 1);
    int32_t Item = -1;
    for (int32_t i = 0; i < E.Grid().ImageCount(); ++i)
      if (QFileInfo(E.Grid().ImageFileName(i)).completeBaseName() == QStringLiteral("color_warm")) Item = i;
    ASSERT_GE(Item, 0);
    E.Grid().SetViewY(0);
    E.F->BrowserEffectsMouseMove(E.Grid().ImageX(Item) + 10, E.Grid().ImageY(Item) + 10);
    EXPECT_EQ(E.Grid().toolTip(), C.Hint);
    E.F->BrowserEffectsMouseMove(-100, -100);
    EXPECT_TRUE(E.Grid().toolTip().isEmpty());
  }
  QDir(Own).removeRecursively();
}
