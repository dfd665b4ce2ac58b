// The preset editor on a recording host and a real chain: the pages keep what they carry of every
// kind, the list's buttons and state marks, the question before a fourth effect, the effect list, the
// save-preset window and the levels panel.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <cstring>
#include <functional>

#include "Dialogs/DlgAddEffectQuery/DlgAddEffectQuery.h"
#include "Dialogs/DlgBrowseImages/DlgBrowseImages.h"
#include "Dialogs/DlgCurves/CurvesGraph.h"
#include "Dialogs/DlgCurves/DlgCurves.h"
#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgEffectsList/DlgEffectsList.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "Dialogs/DlgSavePresets/DlgSavePresets.h"
#include "engine/effects/EffectsLevelsCurves.h"
#include "engine/effects/EffectsLines.h"
#include "engine/effects/EffectsManager.h"
#include "engine/effects/EffectsMask.h"
#include "engine/effects/EffectsOverlay.h"
#include "engine/effects/EffectsShake.h"
#include "engine/effects/EffectsSimple.h"
#include "engine/effects/EffectsToning.h"
#include "engine/effects/EffectsVignette.h"
#include "controls/PosBar.h"
#include "foundation/MessageDialog.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/EffectListSupport.h"
#include "support/ModalSupport.h"
#include "support/TestSupport.h"

namespace {

class TEditorHostRecorder : public IEffectEditorHost {
public:
  TVideoEffectsManager Chain;
  int32_t Saves = 0, Previews = 0, Marks = 0;
  int32_t Clips = 2;
  QImage Frame;
  TVideoEffectsManager* HostEffects() override { return &Chain; }
  THistorySPManager* HostHistory() override { return nullptr; }
  void HostSaveManagerEffect() override { ++Saves; }
  void HostDoPreview() override { ++Previews; }
  void HostMarkChanged() override {
    ++Marks;
    Modified = true;
  }
  bool Modified = false;
  bool HostModified() override { return Modified; }
  void HostSetModified(bool Value) override { Modified = Value; }
  void HostUndoRedoTestEnable() override {}
  int32_t HostClipCount() override { return Clips; }
  bool HostClipSelected() override { return Clips > 0; }
  bool HostOverlayVideoSelected() override { return false; }
  bool HostOverlayVideosPresent() override { return false; }
  QSize HostClipOrigSize() override { return QSize(640, 480); }
  void HostShowStrength(int32_t) override {}
  QImage HostCurrentFrame() override { return Frame; }
};

void EnsureEffects() {
  TVideoEffectsManager probe;
  if (!probe.CreateEffByType(eftBCSHEffect)) InitEffects();
}

// The text of a chain holding only Effect.
QString Alone(TVideoEffectsManager& Owner, const TImageEffect& Effect) {
  TVideoEffectsManager m;
  std::unique_ptr<TImageEffect> copy = Owner.CreateEffByType(Effect.EFType());
  copy->CopyFrom(&Effect);
  copy->Enabled = Effect.Enabled;
  m.AddImageEffect(std::move(copy));
  return m.SaveToString();
}

void SetShowQuery(const QVariant& Value) {
  TRegistry reg;
  if (!OpenProgramRegKey(&reg)) return;
  if (Value.isValid())
    reg.WriteBool(QStringLiteral("ShowAddEffectQuery"), Value.toBool());
  else
    reg.DeleteValue(QStringLiteral("ShowAddEffectQuery"));
  reg.CloseKey();
}

bool ShowQueryValue() {
  TRegistry reg;
  if (!OpenProgramRegKey(&reg)) return true;
  const bool v = !reg.ValueExists(QStringLiteral("ShowAddEffectQuery")) || reg.ReadBool(QStringLiteral("ShowAddEffectQuery"));
  reg.CloseKey();
  return v;
}

// Adds the kind through the effect list, answering the question (when it comes) with Answer.
void AddThroughList(TFormEditPreset& E, TEffTypes Kind) { AddEffectThroughList(E, Kind); }

// A kind, the page it shows and the non-default values it is given.
struct TCase {
  TEffTypes Kind;
  const char* Page;
  std::function<void(TImageEffect&)> Set;
};

// Each case shown alone and read back keeps every value the page carries (the chain texts agree),
// on the kind's own page.
void ExpectPagesKeep(TEditorHostRecorder& Host, TFormEditPreset& E, const std::vector<TCase>& Cases) {
  for (const TCase& c : Cases) {
    SCOPED_TRACE(EffTypeEnumName(c.Kind).toStdString());
    Host.Chain.ClearImageEffects();
    std::unique_ptr<TImageEffect> e = Host.Chain.CreateEffByType(c.Kind);
    ASSERT_NE(e, nullptr);
    e->Enabled = true;
    e->SetMasterAlpha(180);
    c.Set(*e);
    const QString Expected = Alone(Host.Chain, *e);
    Host.Chain.AddImageEffect(std::move(e));
    E.Reopen();
    EXPECT_EQ(E.PageControlEffectsParams->currentWidget()->objectName(), QString::fromLatin1(c.Page));
    std::unique_ptr<TImageEffect> Read = E.EffectParamsFromForm(c.Kind, true);
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Alone(Host.Chain, *Read), Expected);
  }
}

}  // namespace

// Every kind with a page: an effect with values other than the defaults, shown and read back, keeps
// every value the page carries (the chain texts agree); the page shown is the kind's own.
TEST(DlgEditPreset, PagesKeepWhatTheyCarryOfEveryKind) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  const std::vector<TCase> Cases = {
      {eftGrayScaleEffect, "PageNoParams", [](TImageEffect&) {}},
      {eftEmbossEffect, "PageNoParams", [](TImageEffect&) {}},
      {eftSepiaEffect, "PageEffectSepia",
       [](TImageEffect& e) { static_cast<TSepiaEffect&>(e).SetMaskFile(AppPath + QStringLiteral("Resources/OldPhoto/4.jpg")); }},
      {eftPixelizedEffect, "PagePixelized",
       [](TImageEffect& e) {
         auto& p = static_cast<TPixelizedEffect&>(e);
         p.PixelW = p.PixelH = 36;
         p.Auto = false;
       }},
      {eftHSLCorrectEffect, "PageHSL",
       [](TImageEffect& e) {
         auto& p = static_cast<THSLCorrectEffect&>(e);
         p.Hue = -120;
         p.Lightness = 77;
       }},
      {eftVignetteEffect, "PageEffectVignette",
       [](TImageEffect& e) {
         auto& p = static_cast<TVignetteEffect&>(e);
         p.SetMaskFile(AppPath + QStringLiteral("Resources/Vignette/2.jpg"));
         p.SetOpacity(200);
         p.SetScale(95);
         p.SetDinamicScale(true);
         p.SetSmoothScale(6);
       }},
      {eftPhotoNoise_Effect, "TabSheetPhotoNoise",
       [](TImageEffect& e) {
         auto& p = static_cast<TPhotoNoise_Effect&>(e);
         p.PHNType = phnFast2;
         p.NoiseVal = 140;
       }},
      {eftBCSHEffect, "PageBCS",
       [](TImageEffect& e) { static_cast<TBCSHEffect&>(e).SetValues({-40, 25, 60, 0}); }},
      {eftShakeEffect, "PageShake",
       [](TImageEffect& e) {
         auto& p = static_cast<TShakeEffect&>(e);
         p.SetShakeValX(3);
         p.SetShakeValY(1);
         p.SetSpeedShake(4);
       }},
      {eftVillusEffect, "PageVillus",
       [](TImageEffect& e) {
         auto& p = static_cast<TVillusEffect&>(e);
         p.SetPathFiles(AppPath + QStringLiteral("Data/EffTextures/Villus/White/"));
         p.SetSpeedVillus(7);
       }},
      {eftHorizLineEffect, "PageHorizLine",
       [](TImageEffect& e) {
         auto& p = static_cast<THorizLineEffect&>(e);
         p.SetLineFile(AppPath + QStringLiteral("Data/EffTextures/HLine/Line2.png"));
         p.SetCountLines(3);
       }},
      {eftVertLineEffect, "PageVertLine",
       [](TImageEffect& e) {
         auto& p = static_cast<TVertLineEffect&>(e);
         p.SetLineFile(AppPath + QStringLiteral("Data/EffTextures/VLine/VLine1.png"));
         p.DeltaHeight = 60;
         p.SpeedShift = 33;
       }},
      {eftLevelsEffect, "TabSheetFrameLoad",
       [](TImageEffect& e) {
         TGimpLevels l;
         l.InputMinValues[2] = 30;
         l.InputGammaValues[0] = 1.5;
         l.OutputMaxValues[3] = 200;
         static_cast<TLevelsEffect&>(e).SetActiveLevels(l);
       }},
  };
  ExpectPagesKeep(Host, E, Cases);
}

// Rules of single pages: odd cell sizes go up by one, the shake and villus speeds turn over, the
// vignette shows its transparency, an unknown line file reads as the strongest, the BCS hue is 0.
TEST(DlgEditPreset, PageRules) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  auto Show = [&](TEffTypes Kind, const std::function<void(TImageEffect&)>& Set) {
    Host.Chain.ClearImageEffects();
    std::unique_ptr<TImageEffect> e = Host.Chain.CreateEffByType(Kind);
    Set(*e);
    Host.Chain.AddImageEffect(std::move(e));
    E.Reopen();
  };
  auto Bar = [&](const char* Name) { return E.PageControlEffectsParams->findChild<TPosbar*>(QString::fromLatin1(Name)); };
  Show(eftPixelizedEffect, [](TImageEffect& e) { static_cast<TPixelizedEffect&>(e).Auto = false; });
  for (const auto& [Position, Cell] : {std::pair{7, 8}, std::pair{8, 8}, std::pair{2, 2}}) {
    Bar("TrackBarPizelizationX")->SetPosition(Position);
    auto Read = E.EffectParamsFromForm(eftPixelizedEffect, false);
    EXPECT_EQ(static_cast<TPixelizedEffect&>(*Read).PixelW, Cell) << Position;
  }
  Show(eftShakeEffect, [](TImageEffect& e) { static_cast<TShakeEffect&>(e).SetSpeedShake(2); });
  EXPECT_EQ(Bar("TrackBarShakeSpeed")->Position(), 9);
  for (const auto& [Position, Speed] : {std::pair{10, 1}, std::pair{0, 11}}) {
    Bar("TrackBarShakeSpeed")->SetPosition(Position);
    EXPECT_EQ(static_cast<TShakeEffect&>(*E.EffectParamsFromForm(eftShakeEffect, false)).SpeedShake(), Speed);
  }
  Show(eftVignetteEffect, [](TImageEffect& e) { static_cast<TVignetteEffect&>(e).SetOpacity(200); });
  EXPECT_EQ(Bar("TrackBarVignette2")->Position(), 55);
  Show(eftVertLineEffect, [](TImageEffect& e) { static_cast<TVertLineEffect&>(e).SetLineFile(QStringLiteral("other.png")); });
  EXPECT_EQ(E.PageControlEffectsParams->findChild<QComboBox*>(QStringLiteral("ComboBoxVFile"))->currentIndex(), 2);
  EXPECT_TRUE(static_cast<TVertLineEffect&>(*E.EffectParamsFromForm(eftVertLineEffect, false))
                  .LineFile()
                  .endsWith(QStringLiteral("VLine3.png")));
  Show(eftHorizLineEffect, [](TImageEffect& e) { static_cast<THorizLineEffect&>(e).SpeedShift = -7; });
  EXPECT_EQ(E.PageControlEffectsParams->findChild<QComboBox*>(QStringLiteral("ComboBoxHLinesDM"))->currentIndex(), 0);
  EXPECT_LT(static_cast<THorizLineEffect&>(*E.EffectParamsFromForm(eftHorizLineEffect, false)).SpeedShift, 0);
  Show(eftBCSHEffect, [](TImageEffect& e) { static_cast<TBCSHEffect&>(e).SetValues({10, 20, 30, 40}); });
  EXPECT_EQ(static_cast<TBCSHEffect&>(*E.EffectParamsFromForm(eftBCSHEffect, false)).Values().Hue, 0);
  // The BCS reset brings the three sliders to 0 and writes back.
  const int32_t Saves = Host.Saves;
  E.PageControlEffectsParams->findChild<QPushButton*>(QStringLiteral("ButtonClearBCS"))->click();
  EXPECT_EQ(static_cast<TBCSHEffect*>(Host.Chain.GetImageEffect(0))->Values(), (TBCSHValues{0, 0, 0, 0}));
  EXPECT_GT(Host.Saves, Saves);
  // A kind outside the list reads nothing.
  EXPECT_EQ(E.EffectParamsFromForm(eftFrameShiftEffect, true), nullptr);
}

// The list: adding through the effect list (the fourth asks unless told not to, and a ticked box is
// stored whichever button closed the question), the buttons' states, moving, deleting (row r - 1),
// switching an effect by its state mark only, clearing; an empty chain shows "Нет параметров".
TEST(DlgEditPreset, ListButtonsAndTheQuestion) {
  EnsureEffects();
  SetShowQuery(QVariant());
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  E.resize(420, 560);
  E.show();
  E.Reopen();
  EXPECT_EQ(E.PageControlEffectsParams->currentIndex(), 0);
  for (QPushButton* B : {E.BtnDeleteEffectApply, E.BtnClearEffectsApply, E.BtnPresetItemUp, E.BtnPresetItemDown})
    EXPECT_FALSE(B->isEnabled());
  for (TEffTypes Kind : {eftBCSHEffect, eftSepiaEffect, eftShakeEffect}) {
    AddThroughList(E, Kind);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  }
  ASSERT_EQ(Host.Chain.ImageEffectsCount(), 3);
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), 2);
  EXPECT_EQ(Host.Chain.GetImageEffect(2)->EFType(), eftShakeEffect);
  EXPECT_TRUE(E.BtnPresetItemUp->isEnabled());
  EXPECT_FALSE(E.BtnPresetItemDown->isEnabled());
  // The fourth: the question; the box ticked and "Отмена": nothing added, the answer stored.
  const int Shown = WithModal<TFormAddEffectQuery, int>(
      [&] {
        E.BtnAddEffectClick();
        return 1;
      },
      [](TFormAddEffectQuery* Q) {
        Q->CheckBoxNoShow->setChecked(true);
        Q->ButtonCancel->click();
      });
  EXPECT_EQ(Shown, 1);
  EXPECT_EQ(Host.Chain.ImageEffectsCount(), 3);
  EXPECT_FALSE(ShowQueryValue());
  AddThroughList(E, eftLevelsEffect);
  ASSERT_EQ(Host.Chain.ImageEffectsCount(), 4);
  EXPECT_EQ(E.PageControlEffectsParams->currentWidget()->objectName(), QStringLiteral("TabSheetFrameLoad"));
  ASSERT_NE(E.Levels(), nullptr);

  // Up from row 3 to 2, then down again.
  E.BtnPresetItemUpClick();
  EXPECT_EQ(Host.Chain.GetImageEffect(2)->EFType(), eftLevelsEffect);
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), 2);
  E.BtnPresetItemDownClick();
  EXPECT_EQ(Host.Chain.GetImageEffect(3)->EFType(), eftLevelsEffect);

  // The state mark: a click 10 px in switches the row's effect, 25 px in only selects.
  const QRect Row1 = E.ListBoxApplyedEffects->visualItemRect(E.ListBoxApplyedEffects->item(1));
  ASSERT_TRUE(Host.Chain.GetEffState(1));
  QTest::mouseClick(E.ListBoxApplyedEffects->viewport(), Qt::LeftButton, {}, QPoint(Row1.left() + 10, Row1.center().y()));
  EXPECT_FALSE(Host.Chain.GetEffState(1));
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), 1);
  QTest::mouseClick(E.ListBoxApplyedEffects->viewport(), Qt::LeftButton, {}, QPoint(Row1.left() + 25, Row1.center().y()));
  EXPECT_FALSE(Host.Chain.GetEffState(1));
  QTest::mouseClick(E.ListBoxApplyedEffects->viewport(), Qt::LeftButton, {}, QPoint(Row1.left() + 4, Row1.center().y()));
  EXPECT_TRUE(Host.Chain.GetEffState(1));

  // Deleting row 1 selects row 0; deleting row 0 selects the effect that moved into its place.
  E.BtnDeleteEffectApplyClick();
  ASSERT_EQ(Host.Chain.ImageEffectsCount(), 3);
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), 0);
  E.BtnDeleteEffectApplyClick();
  EXPECT_EQ(E.ListBoxApplyedEffects->currentRow(), 0);
  EXPECT_EQ(Host.Chain.GetImageEffect(0)->EFType(), eftShakeEffect);
  E.BtnClearEffectsApplyClick();
  EXPECT_EQ(Host.Chain.ImageEffectsCount(), 0);
  EXPECT_EQ(E.PageControlEffectsParams->currentIndex(), 0);
  EXPECT_FALSE(E.BtnClearEffectsApply->isEnabled());
  // The effect list cancelled changes nothing; without clips nothing is added.
  WithModal<TFormEffectsList, int>(
      [&] {
        E.BtnAddEffectClick();
        return 0;
      },
      [](TFormEffectsList* L) { L->BtnCancelEditEffect->click(); });
  EXPECT_EQ(Host.Chain.ImageEffectsCount(), 0);
  Host.Clips = 0;
  AddThroughList(E, eftBCSHEffect);
  EXPECT_EQ(Host.Chain.ImageEffectsCount(), 0);
  SetShowQuery(QVariant());
}

// The save-preset window refuses a blank name and stores the chain and its typed name (leading
// blanks kept, line breaks not) in the user's folder.
TEST(DlgEditPreset, SavePresetStoresFileAndName) {
  EnsureEffects();
  TEditorHostRecorder Host;
  std::unique_ptr<TImageEffect> e = Host.Chain.CreateEffByType(eftNegativeEffect);
  e->Enabled = true;
  Host.Chain.AddImageEffect(std::move(e));
  const QString User = MakeTestDir(QStringLiteral("save preset"));
  TFormSavePreset D(Host, User);
  D.EditPresetName->setText(QStringLiteral("   "));
  const int Refused = WithModal<TMessageForm, int>(
      [&] {
        D.BtnSaveClick();
        return D.result();
      },
      [](TMessageForm* M) { M->done(1); });
  EXPECT_EQ(Refused, 0);
  EXPECT_TRUE(D.SavedFile().isEmpty());
  D.EditPresetName->setText(QStringLiteral("  Мой\nпресет"));
  D.BtnSaveClick();
  EXPECT_EQ(D.result(), 1);
  ASSERT_TRUE(QFile::exists(D.SavedFile()));
  EXPECT_TRUE(D.SavedFile().startsWith(User + QStringLiteral("UserPresets/")));
  TVideoEffectsManager Back;
  Back.LoadPresetFromFile(D.SavedFile());
  EXPECT_EQ(Back.ImageEffectsCount(), 1);
  QFile Names(User + QStringLiteral("UserNames.dat"));
  ASSERT_TRUE(Names.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(Names.readAll()),
            QFileInfo(D.SavedFile()).completeBaseName() + QStringLiteral("=  Мой пресет\n"));
}

// The levels panel: the nearest slider moves (the lower wins a tie), input sliders stop at each
// other, the middle slider between sliders on one place keeps the gamma, an edit's value reaches
// the tool, "Авто" and the resets; each change reaches the caller once after the timer.
TEST(DlgEditPreset, LevelsPanel) {
  TFormLevels L;
  L.resize(281, 327);
  L.show();
  QImage Frame(64, 16, QImage::Format_ARGB32);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 64; ++x) Frame.setPixel(x, y, qRgb(60 + x * 2, 60 + x * 2, 60 + x * 2));
  L.FrameShow(Frame);
  int Changes = 0;
  L.OnChange = [&] { ++Changes; };
  TLevels& T = L.Tool().f_Levels;
  const int32_t W = L.ImageInputBar->width();
  // The low slider dragged past the high one stops there.
  T.f_high_input[0] = 100;
  L.UpdateLevels(TFormLevels::All);
  L.InputPress(LevelsSliderPosition(0, W));
  L.InputDrag(LevelsSliderPosition(200, W));
  EXPECT_EQ(T.f_low_input[0], 100);
  L.BarReleased();
  EXPECT_EQ(L.EditLowInput->value(), 100);
  // Low = high = 128: the middle slider keeps the gamma.
  T.f_low_input[0] = T.f_high_input[0] = 128;
  T.f_gamma[0] = 1.3;
  L.UpdateLevels(TFormLevels::All);
  L.InputPress(LevelsSliderPosition(128, W));  // a tie of all three: the low one
  L.InputDrag(LevelsSliderPosition(90, W));
  EXPECT_EQ(T.f_low_input[0], 90);
  T.f_low_input[0] = 128;
  L.UpdateLevels(TFormLevels::All);
  // Move the gamma slider: it stands on the others, so the press picks the low one; drive it directly.
  EXPECT_DOUBLE_EQ(LevelsGammaAt(LevelsSliderPosition(160, W), LevelsSliderPosition(128, W), LevelsSliderPosition(128, W), T.f_gamma[0]), 1.3);
  // Edits reach the tool.
  L.EditHighOutput->setValue(180);
  EXPECT_EQ(T.f_high_output[0], 180);
  L.EditGammaValue->setValue(2.5);
  EXPECT_DOUBLE_EQ(T.f_gamma[0], 2.5);
  // "Авто" stretches the value channel of the grey ramp; the channel reset brings identity back.
  L.ResetLevelsTool();
  L.ButtonAutoClick();
  EXPECT_EQ(T.f_low_input[0], 60);
  EXPECT_EQ(T.f_high_input[0], 186);
  L.ResetChannel();
  EXPECT_EQ(T.f_low_input[0], 0);
  EXPECT_EQ(T.f_high_input[0], 255);
  QTRY_VERIFY_WITH_TIMEOUT(Changes >= 1, 60000);
  // The panel's levels are what the effect stores.
  T.f_low_output[2] = 40;
  EXPECT_EQ(L.Levels().OutputMinValues[2], 40);
}

namespace {

// A program folder holding two film-grain textures, and the user's overlay folder holding two
// pictures, the second with its overlay video beside it. The editor fills its browsers when it is made.
struct TPictureFolders {
  QString OldAppPath = AppPath;
  QString VEff;
  QString Grain1, Grain2, Mask;
  TPictureFolders() {
    AppPath = MakeTestDir(QStringLiteral("editor-pictures"));
    QImage tile(8, 8, QImage::Format_RGB32);
    tile.fill(0xFF808080);
    Grain1 = AppPath + QStringLiteral("Data/EffTextures/PhotoNoise/1.png");
    Grain2 = AppPath + QStringLiteral("Data/EffTextures/PhotoNoise/2.png");
    EXPECT_TRUE(WriteTestFile(Grain1, EncodedPicture(tile, "png")));
    tile.fill(0xFF404040);
    EXPECT_TRUE(WriteTestFile(Grain2, EncodedPicture(tile, "png")));
    Mask = AppPath + QStringLiteral("Data/EffTextures/NewMask/All/m.png");
    EXPECT_TRUE(WriteTestFile(Mask, EncodedPicture(tile, "png")));
    VEff = TVideoOverlayEffect::UserVEffFolder();
    EXPECT_TRUE(WriteTestFile(VEff + QStringLiteral("Alpha.png"), EncodedPicture(tile, "png")));
    EXPECT_TRUE(WriteTestFile(VEff + QStringLiteral("Beta.jpg"), EncodedPicture(tile, "jpg")));
    EXPECT_TRUE(WriteTestFile(VEff + QStringLiteral("Beta.tsrclip"), QByteArray("not a video")));
  }
  ~TPictureFolders() {
    AppPath = OldAppPath;
    QDir(VEff).removeRecursively();
  }
};

// Shows a chain holding only a new effect of Kind set by Set.
void ShowAlone(TEditorHostRecorder& Host, TFormEditPreset& E, TEffTypes Kind, const std::function<void(TImageEffect&)>& Set) {
  Host.Chain.ClearImageEffects();
  std::unique_ptr<TImageEffect> e = Host.Chain.CreateEffByType(Kind);
  e->Enabled = true;
  Set(*e);
  Host.Chain.AddImageEffect(std::move(e));
  E.Reopen();
}

}  // namespace

// The pages of the toning, texture-mask, light, film-grain texture and video-overlay kinds: an effect
// with values other than the defaults, shown and read back, keeps every value the page carries.
TEST(DlgEditPreset, PicturePagesKeepWhatTheyCarry) {
  EnsureEffects();
  TPictureFolders Folders;
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  ASSERT_EQ(E.ImageEnMViewPhotoNoise->count(), 2);
  ASSERT_EQ(E.BrowserVideoEffects->count(), 2);
  const std::vector<TCase> Cases = {
      {eftToningEffect, "TabSheetTonerize",
       [](TImageEffect& e) {
         auto& t = static_cast<TToningEffect&>(e);
         t.SetEffType(tt_image);
         t.SetColorSolid(0x123456);
         t.SetColorGR1(0x00FF80);
         t.SetColorGR2(0x8000FF);
         t.SetGradientType(17);
         t.SetRenderOperaton(16);
         t.SetEffImage(QStringLiteral("/somewhere/Toning/2.jpg"));
       }},
      {eftToningEffect, "TabSheetTonerize",
       [](TImageEffect& e) {
         auto& t = static_cast<TToningEffect&>(e);
         t.SetEffType(tt_solid);
         t.SetGradientType(0);
         t.SetRenderOperaton(42);
       }},
      {eftNewCoolMaskEffect, "PageNewColorMask",
       [](TImageEffect& e) {
         auto& m = static_cast<TNewCoolMaskEffect&>(e);
         m.SetInsideMaskEffectIndex(2);
         m.SetEffImage(QStringLiteral("/somewhere/NewMask/All/21.jpg"));
         m.SetFillImage(false);
         m.SetFitImageTypeH(2);
         m.SetFitImageTypeV(0);
       }},
      {eftNewCoolLightEffect, "TabSheetLightEffects",
       [](TImageEffect& e) {
         auto& l = static_cast<TNewCoolLightEffect&>(e);
         l.SetEffImage(QStringLiteral("/somewhere/Sunlight/Horizontal/32.jpg"));
         l.SetFillImage(false);
         l.SetFitImageTypeH(0);
         l.SetFitImageTypeV(2);
         l.SetUseSecure(true);
         l.SetSecureSize(20);
         l.SetSecureX(70);
         l.SetSecureY(10);
         l.SetMaskZoom(150);
         l.SetMaskSaturation(-30);
         l.SetFlipV(true);
       }},
      {eftPhotoNoise_Effect, "TabSheetPhotoNoise",
       [&Folders](TImageEffect& e) {
         auto& p = static_cast<TPhotoNoise_Effect&>(e);
         p.PHNType = phnFast2;
         p.NoiseVal = 30;
         p.SetMaskFile(Folders.Grain2);
       }},
      {eftVideoOverlayEffect, "PageVideoOverlay",
       [&Folders](TImageEffect& e) {
         auto& v = static_cast<TVideoOverlayEffect&>(e);
         v.SetRenderOperaton(8);
         v.SetSpeed(2.4);
         v.RepeatEffect = false;
         v.SetVideoFile(Folders.VEff + QStringLiteral("Beta.tsrclip"));
       }},
  };
  ExpectPagesKeep(Host, E, Cases);
  // The overlay video kept is the user's, and its thumbnail is the one selected.
  EXPECT_EQ(E.BrowserVideoEffects->currentRow(), 1);
}

// Rules of the picture pages: the overlay speed table and its labels, gradient type 0, position
// switches, the light page's enabling, the film-grain sub-pages and texture choice, an overlay
// thumbnail without its video, and the choosers (whose browser answers "Отмена" today).
TEST(DlgEditPreset, PicturePageRules) {
  EnsureEffects();
  TPictureFolders Folders;
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  auto Bar = [&](const char* Name) { return E.PageControlEffectsParams->findChild<TPosbar*>(QString::fromLatin1(Name)); };
  auto Child = [&](const char* Name) { return E.PageControlEffectsParams->findChild<QWidget*>(QString::fromLatin1(Name)); };

  const struct {
    int32_t Position;
    double Speed;
    const char* Label;
  } Speeds[] = {{-75, 0.25, "0.25x"}, {0, 1, "1x"}, {25, 1.5, "1.50x"}, {50, 2, "2x"}, {60, 2.4, "2.40x"}, {75, 3, "3x"}};
  ShowAlone(Host, E, eftVideoOverlayEffect, [](TImageEffect&) {});
  for (const auto& s : Speeds) {
    SCOPED_TRACE(s.Position);
    EXPECT_DOUBLE_EQ(TFormEditPreset::OverlaySpeedOfPosition(s.Position), s.Speed);
    EXPECT_EQ(TFormEditPreset::OverlayPositionOfSpeed(s.Speed), s.Position);
    EXPECT_EQ(TFormEditPreset::OverlaySpeedText(s.Speed), QString::fromLatin1(s.Label));
    Bar("TrackBarSpeedVideoEff")->SetPosition(s.Position);
    auto Read = E.EffectParamsFromForm(eftVideoOverlayEffect, false);
    EXPECT_DOUBLE_EQ(static_cast<TVideoOverlayEffect&>(*Read).Speed(), s.Speed);
    EXPECT_EQ(E.PageControlEffectsParams->findChild<QLabel*>(QStringLiteral("LabelSpeedVideoEff"))->text(),
              QString::fromLatin1(s.Label));
  }
  // A thumbnail whose video is missing reads an empty video; one with its video reads the user's file.
  E.BrowserVideoEffects->setCurrentRow(0);
  EXPECT_TRUE(static_cast<TVideoOverlayEffect&>(*E.EffectParamsFromForm(eftVideoOverlayEffect, false)).VideoFile().isEmpty());
  E.BrowserVideoEffects->setCurrentRow(1);
  EXPECT_EQ(static_cast<TVideoOverlayEffect&>(*E.EffectParamsFromForm(eftVideoOverlayEffect, false)).VideoFile(),
            Folders.VEff + QStringLiteral("Beta.tsrclip"));
  // Choosing a thumbnail writes the chain back and previews.
  const int32_t SavesBefore = Host.Saves, PreviewsBefore = Host.Previews;
  E.BrowserVideoEffects->setCurrentRow(0);
  EXPECT_GT(Host.Saves, SavesBefore);
  EXPECT_GT(Host.Previews, PreviewsBefore);
  EXPECT_TRUE(static_cast<TVideoOverlayEffect*>(Host.Chain.GetImageEffect(0))->VideoFile().isEmpty());

  // Gradient type 0 shows no style and reads back 0; a render operation no row has shows row 0.
  ShowAlone(Host, E, eftToningEffect, [](TImageEffect& e) { static_cast<TToningEffect&>(e).SetGradientType(0); });
  EXPECT_EQ(E.PageControlEffectsParams->findChild<QComboBox*>(QStringLiteral("ComboBoxToningGradStyle"))->currentIndex(), -1);
  EXPECT_EQ(static_cast<TToningEffect&>(*E.EffectParamsFromForm(eftToningEffect, false)).GradientType(), 0);
  // The toning switch: the clicked one alone is checked and the chain takes it.
  static_cast<QRadioButton*>(Child("RadioButtonToning1"))->click();
  EXPECT_TRUE(static_cast<QRadioButton*>(Child("RadioButtonToning1"))->isChecked());
  EXPECT_FALSE(static_cast<QRadioButton*>(Child("RadioButtonToning2"))->isChecked());
  EXPECT_EQ(static_cast<TToningEffect*>(Host.Chain.GetImageEffect(0))->EffType(), tt_solid);

  // Position numbers: 2 right or bottom, 3 centre, anything else left or top (read back as 0).
  for (const auto& [Stored, Read] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{2, 2}, std::pair{3, 3}, std::pair{7, 0}}) {
    ShowAlone(Host, E, eftNewCoolMaskEffect, [Stored](TImageEffect& e) {
      static_cast<TNewCoolMaskEffect&>(e).SetFitImageTypeH(Stored);
      static_cast<TNewCoolMaskEffect&>(e).SetFitImageTypeV(Stored);
    });
    auto R = E.EffectParamsFromForm(eftNewCoolMaskEffect, false);
    EXPECT_EQ(static_cast<TNewCoolMaskEffect&>(*R).FitImageTypeH(), Read) << Stored;
    EXPECT_EQ(static_cast<TNewCoolMaskEffect&>(*R).FitImageTypeV(), Read) << Stored;
  }

  // The light page: without a picture its controls are off; with one, the protected spot's sliders
  // follow the protection box.
  ShowAlone(Host, E, eftNewCoolLightEffect, [](TImageEffect& e) { static_cast<TNewCoolLightEffect&>(e).SetEffImage(QString()); });
  EXPECT_FALSE(Child("TrackBarSunlightMaskZoom")->isEnabled());
  EXPECT_FALSE(Child("CheckBoxrSecureImageNewMask")->isEnabled());
  EXPECT_TRUE(Child("ButtonLightEffOpenImage") != nullptr);
  ShowAlone(Host, E, eftNewCoolLightEffect, [](TImageEffect& e) {
    static_cast<TNewCoolLightEffect&>(e).SetEffImage(QStringLiteral("/x/light.jpg"));
    static_cast<TNewCoolLightEffect&>(e).SetUseSecure(false);
  });
  EXPECT_TRUE(Child("TrackBarSunlightMaskZoom")->isEnabled());
  EXPECT_FALSE(Child("TrackBarSecureImageNewMaskX")->isEnabled());
  EXPECT_FALSE(Child("LabelTrackBarSecureImageNewMaskX")->isEnabled());
  static_cast<QCheckBox*>(Child("CheckBoxrSecureImageNewMask"))->click();
  EXPECT_TRUE(Child("TrackBarSecureImageNewMaskX")->isEnabled());
  EXPECT_TRUE(static_cast<TNewCoolLightEffect*>(Host.Chain.GetImageEffect(0))->UseSecure());

  // Film grain: the fast kinds show the value page, the texture kind the texture page with its
  // texture selected; choosing another texture writes it into the chain.
  auto* Sub = E.PageControlEffectsParams->findChild<QStackedWidget*>(QStringLiteral("PageControlPhotoNoise"));
  ShowAlone(Host, E, eftPhotoNoise_Effect, [](TImageEffect& e) { static_cast<TPhotoNoise_Effect&>(e).PHNType = phnFast2; });
  EXPECT_EQ(Sub->currentWidget()->objectName(), QStringLiteral("TabSheetPhotoNoiseValue"));
  ShowAlone(Host, E, eftPhotoNoise_Effect, [&](TImageEffect& e) {
    static_cast<TPhotoNoise_Effect&>(e).PHNType = phnMask;
    static_cast<TPhotoNoise_Effect&>(e).SetMaskFile(Folders.Grain2);
  });
  EXPECT_EQ(Sub->currentWidget()->objectName(), QStringLiteral("TabSheetPhotoNoiseTexture"));
  EXPECT_EQ(E.ImageEnMViewPhotoNoise->currentRow(), 1);
  E.ImageEnMViewPhotoNoise->setCurrentRow(0);
  EXPECT_EQ(E.EffImagePhotoNoise(), Folders.Grain1);
  const auto* Grain = static_cast<TPhotoNoise_Effect*>(Host.Chain.GetImageEffect(0));
  EXPECT_EQ(Grain->MaskFile(), Folders.Grain1);
  // The read of the texture kind writes the first fast kind with the chosen texture.
  EXPECT_EQ(Grain->PHNType, phnFast1);

  // The choosers open the picture browser on their set: "Отмена" changes nothing, "OK" takes the
  // browser's picture.
  ShowAlone(Host, E, eftNewCoolMaskEffect, [](TImageEffect& e) {
    static_cast<TNewCoolMaskEffect&>(e).SetEffImage(QStringLiteral("/x/mask.jpg"));
  });
  EXPECT_TRUE(Child("BtnOpenNewMaskFile")->isEnabled());
  const QString Before = Host.Chain.SaveToString();
  for (int32_t Mode : {0, 1, 2})
    WithModal<TFormImageBrowser, int>(
        [&] {
          E.ChoosePicture(Mode);
          return 0;
        },
        [Mode](TFormImageBrowser* B) {
          EXPECT_EQ(B->LoadFromParam, Mode);
          B->BtnCancel->click();
        });
  EXPECT_EQ(Host.Chain.SaveToString(), Before);
  EXPECT_EQ(E.EffImageS(), QStringLiteral("/x/mask.jpg"));
  WithModal<TFormImageBrowser, int>(
      [&] {
        static_cast<QPushButton*>(Child("BtnOpenNewMaskFile"))->click();
        return 0;
      },
      [](TFormImageBrowser* B) { B->BtnOk->click(); });
  EXPECT_EQ(E.EffImageS(), Folders.Mask);
  EXPECT_EQ(static_cast<TNewCoolMaskEffect*>(Host.Chain.GetImageEffect(0))->EffImage(), Folders.Mask);
  // A chosen picture goes into the shown effect.
  E.PictureChosen(0, QStringLiteral("/y/other.jpg"));
  EXPECT_EQ(static_cast<TNewCoolMaskEffect*>(Host.Chain.GetImageEffect(0))->EffImage(), QStringLiteral("/y/other.jpg"));
  ShowAlone(Host, E, eftToningEffect, [](TImageEffect& e) { static_cast<TToningEffect&>(e).SetEffType(tt_gradient); });
  E.PictureChosen(2, QStringLiteral("/y/toning.jpg"));
  const auto* Toning = static_cast<TToningEffect*>(Host.Chain.GetImageEffect(0));
  EXPECT_EQ(Toning->EffType(), tt_image);
  EXPECT_EQ(Toning->EffImage(), QStringLiteral("/y/toning.jpg"));
  ShowAlone(Host, E, eftNewCoolLightEffect, [](TImageEffect& e) { static_cast<TNewCoolLightEffect&>(e).SetEffImage(QString()); });
  E.PictureChosen(1, QStringLiteral("/y/light.jpg"));
  EXPECT_EQ(static_cast<TNewCoolLightEffect*>(Host.Chain.GetImageEffect(0))->EffImage(), QStringLiteral("/y/light.jpg"));
  EXPECT_TRUE(Child("TrackBarSunlightMaskZoom")->isEnabled());
}

// A colour square opens the colour dialog on its colour; the chosen colour goes into the chain.
TEST(DlgEditPreset, ToningColourSquare) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  ShowAlone(Host, E, eftToningEffect, [](TImageEffect& e) { static_cast<TToningEffect&>(e).SetColorGR1(0x0000FF); });
  auto* Square = E.PageControlEffectsParams->findChild<QPushButton*>(QStringLiteral("ShapeToningGrad1"));
  QColor Offered;
  WithModal<QColorDialog, int>(
      [&] {
        Square->click();
        return 0;
      },
      [&](QColorDialog* D) {
        Offered = D->currentColor();
        D->setCurrentColor(QColor(0x10, 0x20, 0x30));
        D->accept();
      });
  EXPECT_EQ(Offered, QColor(255, 0, 0));
  EXPECT_EQ(static_cast<TToningEffect*>(Host.Chain.GetImageEffect(0))->ColorGR1(), TColor(0x302010));
  // Cancelled: nothing changes.
  const QString Before = Host.Chain.SaveToString();
  WithModal<QColorDialog, int>(
      [&] {
        Square->click();
        return 0;
      },
      [&](QColorDialog* D) {
        D->setCurrentColor(QColor(0xFF, 0xFF, 0x00));
        D->reject();
      });
  EXPECT_EQ(Host.Chain.SaveToString(), Before);
}

// The old-photo masks: the shipped pictures in two rows (1, 3, 5 above, 2, 4, 6 below); a click on a
// picture checks its radio alone, across both rows, and the chain takes that mask; a new effect's
// bare mask name matches no radio, so the radios keep their state and the read writes the checked one.
TEST(DlgEditPreset, OldPhotoMasks) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  auto* Upper = E.PageControlEffectsParams->findChild<QWidget*>(QStringLiteral("PanelImageMask1"));
  auto* Lower = E.PageControlEffectsParams->findChild<QWidget*>(QStringLiteral("PanelImageMask2"));
  ASSERT_NE(Upper, nullptr);
  ASSERT_NE(Lower, nullptr);
  for (int32_t k = 1; k <= 6; ++k) {
    SCOPED_TRACE(k);
    QWidget* Row = k % 2 == 1 ? Upper : Lower;
    EXPECT_NE(Row->findChild<QRadioButton*>(QStringLiteral("ButtonMask%1").arg(k)), nullptr);
    auto* Picture = Row->findChild<QToolButton*>(QStringLiteral("ImageMask%1").arg(k));
    ASSERT_NE(Picture, nullptr);
    // The shipped mask is shown as a picture, not as its number.
    ASSERT_TRUE(QFileInfo::exists(AppPath + QStringLiteral("Resources/OldPhoto/%1.jpg").arg(k - 1)));
    EXPECT_FALSE(Picture->icon().isNull());
    EXPECT_TRUE(Picture->text().isEmpty());
  }
  auto Radio = [&](int32_t K) {
    return E.PageControlEffectsParams->findChild<QRadioButton*>(QStringLiteral("ButtonMask%1").arg(K));
  };
  auto Checked = [&] {
    QList<int32_t> On;
    for (int32_t k = 1; k <= 6; ++k)
      if (Radio(k)->isChecked()) On << k;
    return On;
  };
  ShowAlone(Host, E, eftSepiaEffect, [](TImageEffect&) {});
  EXPECT_EQ(Checked(), QList<int32_t>{1});
  const int32_t Saves = Host.Saves;
  E.PageControlEffectsParams->findChild<QToolButton*>(QStringLiteral("ImageMask4"))->click();
  EXPECT_EQ(Checked(), QList<int32_t>{4});
  EXPECT_GT(Host.Saves, Saves);
  const auto* Sepia = static_cast<TSepiaEffect*>(Host.Chain.GetImageEffect(0));
  EXPECT_EQ(QFileInfo(Sepia->MaskFile()).absoluteFilePath(),
            QFileInfo(AppPath + QStringLiteral("Resources/OldPhoto/3.jpg")).absoluteFilePath());
  // A click on the checked radio keeps it checked; one in the other row moves the choice there.
  Radio(4)->click();
  EXPECT_EQ(Checked(), QList<int32_t>{4});
  Radio(5)->click();
  EXPECT_EQ(Checked(), QList<int32_t>{5});
  // A new effect ("0") matches no radio: the choice stays and is what the read writes.
  ShowAlone(Host, E, eftSepiaEffect, [](TImageEffect&) {});
  EXPECT_EQ(Checked(), QList<int32_t>{5});
  EXPECT_TRUE(static_cast<TSepiaEffect&>(*E.EffectParamsFromForm(eftSepiaEffect, false)).MaskFile().endsWith(QStringLiteral("OldPhoto/4.jpg")));
}

// Sizing: the splitter keeps the list's panel within 100 .. height - 80, a resize that leaves less
// room shrinks it, and a page is as high as its kind's table says, raised to the pane's height.
TEST(DlgEditPreset, SplitterAndPageHeights) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  E.resize(420, 600);
  E.show();
  QCoreApplication::processEvents();
  for (const auto& [Asked, Got] : {std::pair{50, 100}, std::pair{300, 300}}) {
    E.SetControlsHeight(Asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(E.PanelMainControls->height(), Got) << Asked;
  }
  // Far down: it stops at least 80 pixels above the bottom.
  E.SetControlsHeight(590);
  QCoreApplication::processEvents();
  EXPECT_GT(E.PanelMainControls->height(), 300);
  EXPECT_LE(E.PanelMainControls->height(), 520);
  E.resize(420, 400);
  QCoreApplication::processEvents();
  E.FormResize();
  QCoreApplication::processEvents();
  EXPECT_LE(E.PanelMainControls->height(), 320);
  // The levels page asks 350 pixels, more than the pane offers now: the pane scrolls.
  E.SetControlsHeight(200);
  QCoreApplication::processEvents();
  ShowAlone(Host, E, eftLevelsEffect, [](TImageEffect&) {});
  EXPECT_GE(E.PageControlEffectsParams->minimumHeight(), 350);
  // A small page is raised to what the pane offers.
  ShowAlone(Host, E, eftPhotoNoise_Effect, [](TImageEffect&) {});
  EXPECT_EQ(E.PageControlEffectsParams->minimumHeight(),
            std::max(E.AvailableHeight(), E.PageControlEffectsParams->currentWidget()->layout()->minimumSize().height()));
  EXPECT_GE(E.PageControlEffectsParams->minimumHeight(), 80);
}

// The wheel over a focused control that stands at the end of its range scrolls the pane instead;
// elsewhere the control takes it.
TEST(DlgEditPreset, WheelAtTheEndScrollsThePane) {
  EnsureEffects();
  TEditorHostRecorder Host;
  TFormEditPreset E(Host);
  E.resize(420, 300);
  E.show();
  ShowAlone(Host, E, eftShakeEffect, [](TImageEffect&) {});
  // Make the page taller than the pane so that it can scroll.
  E.PageControlEffectsParams->setMinimumHeight(900);
  QCoreApplication::processEvents();
  auto* Combo = E.PageControlEffectsParams->findChild<QComboBox*>(QStringLiteral("ComboBoxShakeHoriz"));
  QScrollBar* Bar = E.ScrollBox->verticalScrollBar();
  ASSERT_GT(Bar->maximum(), 0);
  // A turn over W once it has the focus (a box without it leaves every turn to the pane).
  auto Wheel = [&](QWidget* W, int Delta) {
    W->setFocus(Qt::MouseFocusReason);
    QWheelEvent Event(QPointF(5, 5), W->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, Delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(W, &Event);
  };
  // Row 0 and the wheel up (towards row -1): the pane takes it, the row stays.
  Combo->setCurrentIndex(0);
  Bar->setValue(Bar->maximum());
  Wheel(Combo, 120);
  EXPECT_EQ(Combo->currentIndex(), 0);
  EXPECT_LT(Bar->value(), Bar->maximum());
  // Last row and the wheel down: the pane scrolls down.
  Combo->setCurrentIndex(Combo->count() - 1);
  Bar->setValue(0);
  Wheel(Combo, -120);
  EXPECT_EQ(Combo->currentIndex(), Combo->count() - 1);
  EXPECT_GT(Bar->value(), 0);
  // In the middle of its rows the combo box moves and the pane stays.
  Combo->setCurrentIndex(2);
  Bar->setValue(0);
  Wheel(Combo, -120);
  EXPECT_EQ(Bar->value(), 0);
  // A spin edit at its maximum hands the wheel up on.
  ShowAlone(Host, E, eftHorizLineEffect, [](TImageEffect& e) { static_cast<THorizLineEffect&>(e).SetCountLines(4); });
  E.PageControlEffectsParams->setMinimumHeight(900);
  QCoreApplication::processEvents();
  auto* Spin = E.PageControlEffectsParams->findChild<QSpinBox*>(QStringLiteral("VxSpinEditHLineCount"));
  ASSERT_EQ(Spin->value(), 4);
  Bar->setValue(Bar->maximum());
  Wheel(Spin, 120);
  EXPECT_EQ(Spin->value(), 4);
  EXPECT_LT(Bar->value(), Bar->maximum());
}

// The curves dialog from the curves page's button, on an effect whose value channel was drawn by hand
// while its last chosen type is smooth: opening converts nothing; "Просмотр" decides when the effect
// follows; "Применить" keeps, "Отмена" and the close box after changes put back the curves and the
// project's modified flag; a type change alone pushes nothing.
TEST(DlgEditPreset, CurvesDialog) {
  EnsureEffects();
  TEditorHostRecorder Host;
  Host.Frame = QImage(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) Host.Frame.setPixel(x, y, qRgb(x * 4, y * 5, 128));
  TFormEditPreset E(Host);
  QString Before;
  auto Setup = [&] {
    Host.Chain.ClearImageEffects();
    auto e = std::make_unique<TCurvesEffect>();
    e->Enabled = true;
    e->SetPreload(true);
    e->Setprty_CurveType(0);
    e->FCurves.curve_type[0] = 1;
    for (int i = 0; i < 256; ++i) e->FCurves.curve[0][i] = static_cast<uint8_t>(std::min(255, i * 3 / 2));
    e->FCurves.points[1][8][0] = 128;
    e->FCurves.points[1][8][1] = 180;
    CurvesCalculateCurve(e->FCurves, 1);
    Host.Chain.AddImageEffect(std::move(e));
    E.Reopen();
    Host.Modified = false;
    Host.Saves = 0;
    Before = Host.Chain.SaveToString();
  };
  auto Curves = [&] { return static_cast<TCurvesEffect*>(Host.Chain.GetImageEffect(0)); };
  auto* Button = E.PageControlEffectsParams->findChild<QPushButton*>(QStringLiteral("ButtonCurves"));
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->text(), QStringLiteral("Задать параметры кривых"));
  auto Open = [&](const std::function<void(TFormCurves*)>& Act) {
    WithModal<TFormCurves, int>(
        [&] {
          Button->click();
          return 0;
        },
        Act);
    return E.Curves() ? E.Curves()->result() : -1;
  };
  // A stroke on the graph: press, move, release.
  auto Stroke = [](TFormCurves* D) {
    D->img32GraphMouseDown(60, 200);
    D->img32GraphMouseMove(90, 120, true);
    D->img32GraphMouseUp();
  };

  const struct TCase {
    const char* Name;
    std::function<void(TFormCurves*)> Act;
    int Result;
    bool Changed;   // the chain differs from before afterwards
    bool Modified;  // the project's flag afterwards
  } cases[] = {
      {"apply without an edit", [](TFormCurves* D) { D->ButtonApply->click(); }, 1, false, false},
      {"cancel without an edit", [](TFormCurves* D) { D->ButtonClose->click(); }, 2, false, false},
      {"a hover marks the dialog; the close box puts back",
       [](TFormCurves* D) {
         D->img32GraphMouseMove(30, 30, false);
         EXPECT_TRUE(D->Modified());
         D->reject();
       },
       2, false, false},
      {"preview off: nothing reaches the effect until apply",
       [&](TFormCurves* D) {
         D->CheckBoxPreview->click();
         Stroke(D);
         EXPECT_EQ(Host.Chain.SaveToString(), Before);
         D->ButtonApply->click();
       },
       1, true, true},
      {"preview on: the stroke reaches the effect; switched off, the opening curves return at once",
       [&](TFormCurves* D) {
         Stroke(D);
         EXPECT_NE(Host.Chain.SaveToString(), Before);
         D->CheckBoxPreview->click();
         EXPECT_EQ(Host.Chain.SaveToString(), Before);
         D->CheckBoxPreview->click();
         D->ButtonApply->click();
       },
       1, true, true},
      {"cancel after changes puts back the effect and the flag",
       [&](TFormCurves* D) {
         Stroke(D);
         EXPECT_TRUE(Host.Modified);
         D->ButtonClose->click();
       },
       2, false, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Setup();
    const int result = Open([&](TFormCurves* D) {
      // The dialog lives on between openings and keeps "Просмотр" as the user left it.
      D->CheckBoxPreview->setChecked(true);
      // The switch shows the stored type of the value channel: free, not converted.
      EXPECT_TRUE(D->spdbtnFreeCurve->isChecked());
      EXPECT_EQ(D->Tool()->f_curves.curve_type[0], 1);
      EXPECT_EQ(D->windowTitle(), QStringLiteral("Кривые"));
      c.Act(D);
    });
    EXPECT_EQ(result, c.Result);
    EXPECT_EQ(Host.Chain.SaveToString() != Before, c.Changed);
    EXPECT_EQ(Host.Modified, c.Modified);
  }

  // A type change alone pushes nothing; the next edit takes it along.
  Setup();
  Open([&](TFormCurves* D) {
    D->ChangeCurvesChannel(1);
    EXPECT_TRUE(D->spdbtnSmoothCurve->isChecked());
    const int saves = Host.Saves;
    D->spdbtnFreeCurve->click();
    EXPECT_EQ(Host.Saves, saves);
    EXPECT_EQ(Host.Chain.SaveToString(), Before);
    D->img32GraphMouseDown(128, 128);
    D->img32GraphMouseUp();
    EXPECT_EQ(Curves()->FCurves.curve_type[1], 1);
    // The value channel is still the free one it was.
    D->ChangeCurvesChannel(0);
    EXPECT_TRUE(D->spdbtnFreeCurve->isChecked());
    D->ButtonApply->click();
  });
  EXPECT_EQ(Curves()->FCurves.curve_type[0], 1);
  EXPECT_EQ(Curves()->FCurves.curve[0][100], 150);
  // The page goes on with what the effect holds.
  EXPECT_EQ(std::memcmp(&E.CurrentCurves, &Curves()->FCurves, sizeof(TCurves)), 0);
}
