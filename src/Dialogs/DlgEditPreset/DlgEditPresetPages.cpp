// The preset editor's parameter pages: one page per effect kind, its controls, the fill from an
// effect and the reading of a new effect from the page.
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Dialogs/DlgEditPreset/DlgEditPreset.h"
#include "Dialogs/DlgGIMPLevels/DlgGIMPLevels.h"
#include "Units/effects/vx_EffectsLevelsCurves.h"
#include "Units/effects/vx_EffectsLines.h"
#include "Units/effects/vx_EffectsManager.h"
#include "Units/effects/vx_EffectsShake.h"
#include "Units/effects/vx_EffectsSimple.h"
#include "Units/effects/vx_EffectsVignette.h"
#include "controls/SkinArt.h"
#include "controls/PosBar.h"
#include "foundation/vx_Consts.h"

namespace {

QString SepiaMask(int32_t K) { return AppPath + QStringLiteral("Resources/OldPhoto/%1.jpg").arg(K); }
QString VignetteMask(int32_t K) { return AppPath + QStringLiteral("Resources/Vignette/%1.jpg").arg(K); }
QString HLineFile(int32_t K) { return AppPath + QStringLiteral("Data/EffTextures/HLine/Line%1.png").arg(K); }
QString VLineFile(int32_t K) { return AppPath + QStringLiteral("Data/EffTextures/VLine/VLine%1.png").arg(K); }
QString VillusFolder(bool White) {
  return AppPath + (White ? QStringLiteral("Data/EffTextures/Villus/White/") : QStringLiteral("Data/EffTextures/Villus/Black/"));
}

bool SamePath(const QString& A, const QString& B) {
  return QFileInfo(A).absoluteFilePath().compare(QFileInfo(B).absoluteFilePath(), Qt::CaseInsensitive) == 0;
}

// The grid rows of a page: caption at the left, control at the right.
QGridLayout* PageGrid(QWidget* Page) { return static_cast<QGridLayout*>(Page->layout()); }

}  // namespace

template <class T>
T* TFormEditPreset::Control(const char* Name) const {
  return PageControlEffectsParams->findChild<T*>(QString::fromLatin1(Name));
}

QWidget* TFormEditPreset::AddPage(TEffTypes Kind, const char* Name) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(Name));
  auto* grid = new QGridLayout(page);
  grid->setContentsMargins(6, 6, 6, 6);
  grid->setHorizontalSpacing(10);
  grid->setColumnStretch(1, 1);
  const int32_t index = PageControlEffectsParams->addWidget(page);
  if (Kind != eftNone) FPageOfKind[Kind] = index;
  return page;
}

TPosbar* TFormEditPreset::AddSlider(QWidget* Page, const char* Name, const QString& Caption, int32_t Min,
                                    int32_t Max, int32_t Initial) {
  QGridLayout* grid = PageGrid(Page);
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(Caption, Page), row, 0);
  auto* bar = new TPosbar(Page);
  bar->setObjectName(QString::fromLatin1(Name));
  bar->SetStyle(pbsGauge);
  bar->SetMin(Min);
  bar->SetMax(Max);
  bar->SetPosition(Initial);
  SkinPosbar(bar);
  bar->setMinimumWidth(160);
  bar->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { SliderBegin(); };
  bar->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { DelayReaction(); };
  bar->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { SliderEnd(); };
  grid->addWidget(bar, row, 1);
  return bar;
}

QComboBox* TFormEditPreset::AddCombo(QWidget* Page, const char* Name, const QString& Caption, const QStringList& Rows) {
  QGridLayout* grid = PageGrid(Page);
  const int row = grid->rowCount();
  grid->addWidget(new QLabel(Caption, Page), row, 0);
  auto* combo = new QComboBox(Page);
  combo->setObjectName(QString::fromLatin1(Name));
  combo->addItems(Rows);
  combo->setCurrentIndex(0);
  connect(combo, &QComboBox::activated, this, [this] {
    if (!EditControlParams) ApplyReaction();
  });
  grid->addWidget(combo, row, 1);
  return combo;
}

QCheckBox* TFormEditPreset::AddCheck(QWidget* Page, const char* Name, const QString& Caption) {
  QGridLayout* grid = PageGrid(Page);
  auto* check = new QCheckBox(Caption, Page);
  check->setObjectName(QString::fromLatin1(Name));
  connect(check, &QCheckBox::clicked, this, [this] {
    if (!EditControlParams) ApplyReaction();
  });
  grid->addWidget(check, grid->rowCount(), 0, 1, 2);
  return check;
}

QPushButton* TFormEditPreset::AddReset(QWidget* Page, const char* Name, std::function<void()> Set) {
  QGridLayout* grid = PageGrid(Page);
  auto* button = new QPushButton(QStringLiteral("Сброс"), Page);
  button->setObjectName(QString::fromLatin1(Name));
  connect(button, &QPushButton::clicked, this, [this, Set = std::move(Set)] { Reset(Set); });
  grid->addWidget(button, grid->rowCount(), 1, Qt::AlignRight);
  return button;
}

// A row of radio buttons, each with its picture when the file is there (the shipped file scaled).
QWidget* TFormEditPreset::AddPictureRow(QWidget* Page, const char* Prefix, const QStringList& Files, int32_t Columns) {
  QGridLayout* grid = PageGrid(Page);
  auto* row = new QWidget(Page);
  auto* rowGrid = new QGridLayout(row);
  rowGrid->setContentsMargins(0, 0, 0, 0);
  for (int32_t k = 0; k < Files.size(); ++k) {
    auto* radio = new QRadioButton(QString::number(k + 1), row);
    radio->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(Prefix)).arg(k + 1));
    const QPixmap picture(Files[k]);
    if (!picture.isNull()) {
      radio->setIcon(QIcon(picture.scaled(64, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
      radio->setIconSize(QSize(64, 42));
    }
    radio->setChecked(k == 0);
    connect(radio, &QRadioButton::clicked, this, [this] {
      if (!EditControlParams) ApplyReaction();
    });
    rowGrid->addWidget(radio, k / Columns, k % Columns);
  }
  grid->addWidget(row, grid->rowCount(), 0, 1, 2);
  return row;
}

void TFormEditPreset::BuildPages() {
  // Page 0: no parameters.
  QWidget* none = AddPage(eftNone, "PageNoParams");
  PageGrid(none)->addWidget(new QLabel(QStringLiteral("Нет параметров"), none), 0, 0, Qt::AlignCenter);

  QWidget* sepia = AddPage(eftSepiaEffect, "PageEffectSepia");
  AddPictureRow(sepia, "ButtonMask",
                {SepiaMask(0), SepiaMask(1), SepiaMask(2), SepiaMask(3), SepiaMask(4), SepiaMask(5)}, 3);

  QWidget* pixel = AddPage(eftPixelizedEffect, "PagePixelized");
  AddSlider(pixel, "TrackBarPizelizationX", QStringLiteral("Размер ячейки:"), 2, 100, 10);
  AddCheck(pixel, "CheckBoxPizelizationAuto", QStringLiteral("Авто - на основе размера изображения"));

  QWidget* hsl = AddPage(eftHSLCorrectEffect, "PageHSL");
  AddSlider(hsl, "TrackBarHue", QStringLiteral("Цветовой тон:"), -180, 180, 50);
  AddSlider(hsl, "TrackBarLightness", QStringLiteral("Свечение:"), -255, 255, 50);
  AddReset(hsl, "ButtonClearHSL", [this] {
    Control<TPosbar>("TrackBarHue")->SetPosition(0);
    Control<TPosbar>("TrackBarLightness")->SetPosition(0);
  });

  QWidget* vignette = AddPage(eftVignetteEffect, "PageEffectVignette");
  AddPictureRow(vignette, "ButtonVignette", {VignetteMask(0), VignetteMask(1), VignetteMask(2)}, 3);
  AddSlider(vignette, "TrackBarVignette1", QStringLiteral("Размер:"), 80, 120, 80)->hide();
  AddSlider(vignette, "TrackBarVignette2", QStringLiteral("Прозрачность:"), 0, 255, 55);
  AddCheck(vignette, "CheckBoxVignetteDinScale", QStringLiteral("Динамическое изменение размера"));
  AddSlider(vignette, "TrackBarScaleSmooth", QStringLiteral("Скорость:"), 2, 10, 10);
  AddReset(vignette, "ButtonClearVignette", [this] {
    Control<TPosbar>("TrackBarVignette2")->SetPosition(55);
    Control<TPosbar>("TrackBarVignette1")->SetPosition(80);
    Control<QCheckBox>("CheckBoxVignetteDinScale")->setChecked(false);
    Control<TPosbar>("TrackBarScaleSmooth")->SetPosition(3);
    Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(false);
  });

  QWidget* grain = AddPage(eftPhotoNoise_Effect, "TabSheetPhotoNoise");
  AddCombo(grain, "ComboBoxPhotoNoise", QStringLiteral("Тип зерна:"),
           {QStringLiteral("Грубое зерно"), QStringLiteral("Мелкое зерно")});
  AddSlider(grain, "TrackBarPhotoNoiseVal", QStringLiteral("Значение:"), 1, 255, 75);

  QWidget* bcs = AddPage(eftBCSHEffect, "PageBCS");
  AddSlider(bcs, "TrackBarBrightness", QStringLiteral("Яркость:"), -100, 100, 50);
  AddSlider(bcs, "TrackBarContrast", QStringLiteral("Контраст:"), -100, 100, 50);
  AddSlider(bcs, "TrackBarSaturation", QStringLiteral("Насыщенность:"), -100, 100, 50);
  AddReset(bcs, "ButtonClearBCS", [this] {
    for (const char* name : {"TrackBarBrightness", "TrackBarContrast", "TrackBarSaturation"})
      Control<TPosbar>(name)->SetPosition(0);
  });

  FLevelsPage = AddPage(eftLevelsEffect, "TabSheetFrameLoad");
  delete FLevelsPage->layout();
  auto* levelsBox = new QVBoxLayout(FLevelsPage);
  levelsBox->setContentsMargins(0, 0, 0, 0);

  const QStringList strength{QStringLiteral("Отключена"), QStringLiteral("Слабая"), QStringLiteral("Средняя"),
                             QStringLiteral("Сильная"), QStringLiteral("Очень сильная")};
  QWidget* shake = AddPage(eftShakeEffect, "PageShake");
  AddCombo(shake, "ComboBoxShakeHoriz", QStringLiteral("Тряска по горизонтали"), strength);
  AddCombo(shake, "ComboBoxShakeVert", QStringLiteral("Тряска по вертикали"), strength);
  AddSlider(shake, "TrackBarShakeSpeed", QStringLiteral("Скорость тряски"), 0, 10, 10);

  QWidget* villus = AddPage(eftVillusEffect, "PageVillus");
  AddCombo(villus, "ComboBoxVillusType", QStringLiteral("Тип"), {QStringLiteral("Ворсинки"), QStringLiteral("Царапины")});
  AddSlider(villus, "TrackBarVillusSpeed", QStringLiteral("Скорость"), 0, 10, 10);

  QWidget* hline = AddPage(eftHorizLineEffect, "PageHorizLine");
  AddPictureRow(hline, "ButtonHorizLine", {HLineFile(1), HLineFile(2)}, 2);
  {
    QGridLayout* grid = PageGrid(hline);
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(QStringLiteral("Количество линий"), hline), row, 0);
    auto* count = new QSpinBox(hline);
    count->setObjectName(QStringLiteral("VxSpinEditHLineCount"));
    count->setRange(1, 4);
    count->setValue(2);
    connect(count, &QSpinBox::valueChanged, this, [this] {
      if (!EditControlParams) ApplyReaction();
    });
    grid->addWidget(count, row, 1);
  }
  AddCombo(hline, "ComboBoxHLinesDM", QStringLiteral("Направление движения"),
           {QStringLiteral("Вверх"), QStringLiteral("Вниз")});

  QWidget* vline = AddPage(eftVertLineEffect, "PageVertLine");
  AddCombo(vline, "ComboBoxVFile", QStringLiteral("Интенсивность"),
           {QStringLiteral("Слабая"), QStringLiteral("Средняя"), QStringLiteral("Сильная")})
      ->setCurrentIndex(1);
  AddSlider(vline, "TrackBarVDeltaHeight", QStringLiteral("Вариативность"), 5, 120, 5);
  AddSlider(vline, "TrackBarSpeedShift", QStringLiteral("Скорость"), 2, 50, 20);

  // The kinds whose settings need the picture, colour, curves or overlay choosers: their presets set
  // them, the page says so.
  QWidget* later = AddPage(eftNone, "PagePresetOnly");
  auto* note = new QLabel(QStringLiteral("Параметры этого эффекта задаются пресетом."), later);
  note->setWordWrap(true);
  PageGrid(later)->addWidget(note, 0, 0, Qt::AlignCenter);
  for (TEffTypes kind : {eftCurvesEffect, eftToningEffect, eftNewCoolMaskEffect, eftNewCoolLightEffect,
                         eftVideoOverlayEffect})
    FPageOfKind[kind] = PageControlEffectsParams->indexOf(later);
  PageControlEffectsParams->setCurrentIndex(0);
}

int32_t TFormEditPreset::PageIndexOfKind(TEffTypes Kind) const {
  const auto it = FPageOfKind.find(Kind);
  return it == FPageOfKind.end() ? 0 : it->second;
}

namespace {

// The first checked radio of a numbered row (1-based), 0 for none.
int32_t CheckedRadio(QWidget* Root, const QString& Prefix, int32_t Count) {
  for (int32_t k = 1; k <= Count; ++k)
    if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(k)); r && r->isChecked()) return k;
  return 0;
}

// Checks radio K of a row (others follow as a group); nothing for 0.
void CheckRadio(QWidget* Root, const QString& Prefix, int32_t K) {
  if (K <= 0) return;
  if (auto* r = Root->findChild<QRadioButton*>(Prefix + QString::number(K))) r->setChecked(true);
}

}  // namespace

void TFormEditPreset::EffectParamsToForm(const TImageEffect* ImageEff) {
  if (!ImageEff) return;
  EditControlParams = true;
  struct TEnd {
    bool& Flag;
    ~TEnd() { Flag = false; }
  } end{EditControlParams};
  QWidget* root = PageControlEffectsParams;
  switch (ImageEff->EFType()) {
    case eftSepiaEffect: {
      const auto* e = static_cast<const TSepiaEffect*>(ImageEff);
      for (int32_t k = 1; k <= 6; ++k)
        if (SamePath(e->MaskFile(), SepiaMask(k - 1))) CheckRadio(root, QStringLiteral("ButtonMask"), k);
      break;
    }
    case eftPixelizedEffect: {
      const auto* e = static_cast<const TPixelizedEffect*>(ImageEff);
      Control<TPosbar>("TrackBarPizelizationX")->SetPosition(e->PixelW);
      Control<QCheckBox>("CheckBoxPizelizationAuto")->setChecked(e->Auto);
      Control<TPosbar>("TrackBarPizelizationX")->setEnabled(!e->Auto);
      break;
    }
    case eftHSLCorrectEffect: {
      const auto* e = static_cast<const THSLCorrectEffect*>(ImageEff);
      Control<TPosbar>("TrackBarHue")->SetPosition(e->Hue);
      Control<TPosbar>("TrackBarLightness")->SetPosition(e->Lightness);
      break;
    }
    case eftVignetteEffect: {
      const auto* e = static_cast<const TVignetteEffect*>(ImageEff);
      for (int32_t k = 1; k <= 3; ++k)
        if (SamePath(e->MaskFile(), VignetteMask(k - 1))) CheckRadio(root, QStringLiteral("ButtonVignette"), k);
      Control<TPosbar>("TrackBarVignette1")->SetPosition(e->Scale());
      Control<TPosbar>("TrackBarVignette2")->SetPosition(255 - e->Opacity());
      Control<QCheckBox>("CheckBoxVignetteDinScale")->setChecked(e->DinamicScale());
      Control<TPosbar>("TrackBarScaleSmooth")->SetPosition(e->SmoothScale());
      Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(e->DinamicScale());
      break;
    }
    case eftPhotoNoise_Effect: {
      const auto* e = static_cast<const TPhotoNoise_Effect*>(ImageEff);
      Control<QComboBox>("ComboBoxPhotoNoise")->setCurrentIndex(e->PHNType <= phnFast2 ? e->PHNType : -1);
      Control<TPosbar>("TrackBarPhotoNoiseVal")->SetPosition(e->NoiseVal);
      break;
    }
    case eftBCSHEffect: {
      const auto* e = static_cast<const TBCSHEffect*>(ImageEff);
      Control<TPosbar>("TrackBarBrightness")->SetPosition(e->Values().Brightness);
      Control<TPosbar>("TrackBarContrast")->SetPosition(e->Values().Contrast);
      Control<TPosbar>("TrackBarSaturation")->SetPosition(e->Values().Saturation);
      break;
    }
    case eftLevelsEffect:
      if (FormLevels) FormLevels->SetLevels(static_cast<const TLevelsEffect*>(ImageEff)->ActiveLevels());
      break;
    case eftShakeEffect: {
      const auto* e = static_cast<const TShakeEffect*>(ImageEff);
      Control<QComboBox>("ComboBoxShakeHoriz")->setCurrentIndex(std::clamp(e->ShakeValX(), 0, 4));
      Control<QComboBox>("ComboBoxShakeVert")->setCurrentIndex(std::clamp(e->ShakeValY(), 0, 4));
      auto* speed = Control<TPosbar>("TrackBarShakeSpeed");
      speed->SetPosition(speed->Max() - (e->SpeedShake() - 1));
      break;
    }
    case eftVillusEffect: {
      const auto* e = static_cast<const TVillusEffect*>(ImageEff);
      Control<QComboBox>("ComboBoxVillusType")
          ->setCurrentIndex(QString(e->PathFiles()).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                    .contains(QLatin1String("Data/EffTextures/Villus/White/"))
                                ? 1
                                : 0);
      Control<TPosbar>("TrackBarVillusSpeed")->SetPosition(11 - e->SpeedVillus());
      break;
    }
    case eftHorizLineEffect: {
      const auto* e = static_cast<const THorizLineEffect*>(ImageEff);
      for (int32_t k = 1; k <= 2; ++k)
        if (SamePath(e->LineFile(), HLineFile(k))) CheckRadio(root, QStringLiteral("ButtonHorizLine"), k);
      Control<QSpinBox>("VxSpinEditHLineCount")->setValue(e->CountLines());
      Control<QComboBox>("ComboBoxHLinesDM")->setCurrentIndex(e->SpeedShift < 0 ? 0 : 1);
      break;
    }
    case eftVertLineEffect: {
      const auto* e = static_cast<const TVertLineEffect*>(ImageEff);
      const int32_t row = SamePath(e->LineFile(), VLineFile(1)) ? 0 : SamePath(e->LineFile(), VLineFile(2)) ? 1 : 2;
      Control<QComboBox>("ComboBoxVFile")->setCurrentIndex(row);
      Control<TPosbar>("TrackBarVDeltaHeight")->SetPosition(e->DeltaHeight);
      Control<TPosbar>("TrackBarSpeedShift")->SetPosition(e->SpeedShift);
      break;
    }
    default:
      break;
  }
  const int32_t r = ListBoxApplyedEffects->currentRow();
  if (TVideoEffectsManager* chain = FHost.HostEffects())
    if (const TImageEffect* selected = chain->GetImageEffect(r); selected && selected->EFType() == ImageEff->EFType())
      TrackBarCurrentAlpha->SetPosition(ImageEff->MasterAlpha());
}

std::unique_ptr<TImageEffect> TFormEditPreset::EffectParamsFromForm(TEffTypes Kind, bool AlphaFromForm) {
  TVideoEffectsManager* chain = FHost.HostEffects();
  if (!chain || Kind < eftGrayScaleEffect || Kind > eftVideoOverlayEffect) return nullptr;
  std::unique_ptr<TImageEffect> made = chain->CreateEffByType(Kind);
  if (!made) return nullptr;
  made->Enabled = true;
  QWidget* root = PageControlEffectsParams;
  const auto pos = [this](const char* Name) { return static_cast<int32_t>(Control<TPosbar>(Name)->Position()); };
  // The kinds whose page carries no value keep the shown effect's settings.
  const TImageEffect* shown = ShownEffect();
  switch (Kind) {
    case eftSepiaEffect: {
      auto* e = static_cast<TSepiaEffect*>(made.get());
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonMask"), 6)) e->SetMaskFile(SepiaMask(k - 1));
      break;
    }
    case eftPixelizedEffect: {
      auto* e = static_cast<TPixelizedEffect*>(made.get());
      const int32_t p = pos("TrackBarPizelizationX");
      e->PixelW = e->PixelH = p % 2 == 0 ? p : p + 1;
      e->Auto = Control<QCheckBox>("CheckBoxPizelizationAuto")->isChecked();
      Control<TPosbar>("TrackBarPizelizationX")->setEnabled(!e->Auto);
      const QSize orig = FHost.HostClipOrigSize();
      if (e->Auto && FHost.HostClipSelected() && orig.width() > 0) {
        const int32_t m = std::max(orig.width() / 64, orig.height() / 64);
        if (m < Control<TPosbar>("TrackBarPizelizationX")->Max()) Control<TPosbar>("TrackBarPizelizationX")->SetPosition(m);
      }
      break;
    }
    case eftHSLCorrectEffect: {
      auto* e = static_cast<THSLCorrectEffect*>(made.get());
      e->Hue = pos("TrackBarHue");
      e->Lightness = pos("TrackBarLightness");
      break;
    }
    case eftVignetteEffect: {
      auto* e = static_cast<TVignetteEffect*>(made.get());
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonVignette"), 3)) e->SetMaskFile(VignetteMask(k - 1));
      e->SetScale(pos("TrackBarVignette1"));
      e->SetOpacity(255 - pos("TrackBarVignette2"));
      e->SetDinamicScale(Control<QCheckBox>("CheckBoxVignetteDinScale")->isChecked());
      e->SetSmoothScale(pos("TrackBarScaleSmooth"));
      Control<TPosbar>("TrackBarScaleSmooth")->setEnabled(e->DinamicScale());
      break;
    }
    case eftPhotoNoise_Effect: {
      auto* e = static_cast<TPhotoNoise_Effect*>(made.get());
      const int32_t row = Control<QComboBox>("ComboBoxPhotoNoise")->currentIndex();
      e->PHNType = row == 1 ? phnFast2 : phnFast1;
      e->NoiseVal = pos("TrackBarPhotoNoiseVal");
      if (shown && shown->EFType() == eftPhotoNoise_Effect)
        e->SetMaskFile(static_cast<const TPhotoNoise_Effect*>(shown)->MaskFile());
      break;
    }
    case eftBCSHEffect: {
      auto* e = static_cast<TBCSHEffect*>(made.get());
      e->SetValues({pos("TrackBarBrightness"), pos("TrackBarContrast"), pos("TrackBarSaturation"), 0});
      break;
    }
    case eftLevelsEffect: {
      auto* e = static_cast<TLevelsEffect*>(made.get());
      if (FormLevels)
        e->SetActiveLevels(FormLevels->Levels());
      else if (shown && shown->EFType() == eftLevelsEffect)
        e->SetActiveLevels(static_cast<const TLevelsEffect*>(shown)->ActiveLevels());
      break;
    }
    case eftShakeEffect: {
      auto* e = static_cast<TShakeEffect*>(made.get());
      e->SetShakeValX(std::max(0, Control<QComboBox>("ComboBoxShakeHoriz")->currentIndex()));
      e->SetShakeValY(std::max(0, Control<QComboBox>("ComboBoxShakeVert")->currentIndex()));
      auto* speed = Control<TPosbar>("TrackBarShakeSpeed");
      e->SetSpeedShake(static_cast<int32_t>(speed->Max() - speed->Position() + 1));
      break;
    }
    case eftVillusEffect: {
      auto* e = static_cast<TVillusEffect*>(made.get());
      e->SetPathFiles(VillusFolder(Control<QComboBox>("ComboBoxVillusType")->currentIndex() != 0));
      e->SetSpeedVillus(11 - pos("TrackBarVillusSpeed"));
      break;
    }
    case eftHorizLineEffect: {
      auto* e = static_cast<THorizLineEffect*>(made.get());
      e->SetLineFile(HLineFile(1));
      if (const int32_t k = CheckedRadio(root, QStringLiteral("ButtonHorizLine"), 2)) e->SetLineFile(HLineFile(k));
      e->SetCountLines(std::clamp(Control<QSpinBox>("VxSpinEditHLineCount")->value(), 1, 4));
      const int32_t magnitude = std::abs(e->SpeedShift);
      e->SpeedShift = Control<QComboBox>("ComboBoxHLinesDM")->currentIndex() == 1 ? magnitude : -magnitude;
      break;
    }
    case eftVertLineEffect: {
      auto* e = static_cast<TVertLineEffect*>(made.get());
      e->SetLineFile(VLineFile(std::clamp(Control<QComboBox>("ComboBoxVFile")->currentIndex(), 0, 2) + 1));
      e->DeltaHeight = pos("TrackBarVDeltaHeight");
      e->SpeedShift = pos("TrackBarSpeedShift");
      break;
    }
    case eftCurvesEffect:
    case eftToningEffect:
    case eftNewCoolMaskEffect:
    case eftNewCoolLightEffect:
    case eftVideoOverlayEffect:
      // Set by their presets: the shown effect's settings go on.
      if (shown && shown->EFType() == Kind) made->CopyFrom(shown);
      made->Enabled = true;
      break;
    default:
      break;
  }
  if (AlphaFromForm) made->SetMasterAlpha(static_cast<int32_t>(TrackBarCurrentAlpha->Position()));
  return made;
}
