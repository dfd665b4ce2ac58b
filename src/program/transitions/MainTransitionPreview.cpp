// The transitions page's preview: the selected transition played between the two sample pictures
// in a player that takes the project player's place while the page shows it, with play, step, scrub,
// the time and the project frame's save; and the page's mask for the gradient transitions.
#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

#include "program/window/Main.h"
#include "program/window/MainSkin.h"
#include "engine/audio/BassPlayer.h"
#include "engine/media/ConversionTypes.h"
#include "engine/transitions/MaskTransitions.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageButton.h"
#include "controls/ImageEnMView.h"
#include "controls/PosBar.h"
#include "foundation/UtilsBitmap.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "platform/base/MathUtils.h"
#include "platform/raster/ImageTransitions.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/ImageTransitionPlayer.h"

namespace {

// The folder name is appended directly, so AppPath has to end with a slash.
QString TransitionSample(const char* Name) { return AppPath + QStringLiteral("Transitions/") + QLatin1String(Name); }

// W raised to the next multiple of 4.
int32_t Width4(int32_t W) { return W <= 0 ? 0 : ((W - 1) / 4 + 1) * 4; }

// The percent of a bar position and the bar position of a percent.
int32_t BarPercent(int64_t Position, int64_t Max) {
  // Position 500 of 2000 gives 25. A bar without a range gives 0 and avoids the division.
  return Max > 0 ? static_cast<int32_t>(Round(double(Position) / double(Max) * 100.0)) : 0;
}
// Percents are whole, so on a bar of 2000 one percent is 20 positions and the round trip loses the
// rest: 507 becomes 25 percent and comes back as 500.
int64_t PercentBar(int32_t Percent, int64_t Max) { return Round(double(Max) / 100.0 * Percent); }

}  // namespace

void TMainForm::CreateTransitionPreview() {
  // A second call finds the panel and returns, so the widgets are built and connected once.
  if (PanelPlayerTransition || !PanelPlayerViews) return;
  auto* panel = new QFrame(PanelPlayerViews);
  panel->setObjectName(QStringLiteral("PanelPlayerTransition"));
  PanelPlayerTransition = panel;
  // Hidden from the start, because PlayerTransitionShow does its work only on a hidden panel.
  PanelPlayerTransition->hide();
  // Sharing the project player's minimum width keeps the window's layout steady when one panel
  // replaces the other.
  if (PanelPlayer) PanelPlayerTransition->setMinimumWidth(PanelPlayer->minimumWidth());
  PanelPlayerViews->layout()->addWidget(PanelPlayerTransition);
  auto* box = new QVBoxLayout(PanelPlayerTransition);
  box->setContentsMargins(8, 8, 8, 0);
  box->setSpacing(0);
  PanelPreviewTransitions = new QFrame(PanelPlayerTransition);
  PanelPreviewTransitions->setObjectName(QStringLiteral("PanelPreviewTransitions"));
  PanelPreviewTransitions->installEventFilter(this);
  box->addWidget(PanelPreviewTransitions, 1);
  // This widget is in no layout; ArrangeTransitionPreview gives it its geometry, so a change of
  // the panel's size needs a call there.
  PicShowPreview = new TImageTransitionPlayer(PanelPreviewTransitions);
  PicShowPreview->setObjectName(QStringLiteral("PicShowPreview"));
  // In manual mode the progress is set by the form, from the bar or the step buttons.
  // ButtonTransitionPlayClick turns the mode off to let the preview run by itself.
  PicShowPreview->Manual = true;
  // The player asks for its two pictures at the start of a run, reports progress to move the bar,
  // and on stopping releases the play button.
  PicShowPreview->OnStart = [this](TObject*, TBitmap32& Picture, TBitmap32& Screen) {
    PicShowPreviewStart(Picture, Screen);
  };
  PicShowPreview->OnProgress = [this](TObject*) { PicShowPreviewProgress(); };
  PicShowPreview->OnStop = [this](TObject*) { PicShowPreviewStop(); };

  auto* controls = new QFrame(PanelPlayerTransition);
  controls->setObjectName(QStringLiteral("PanelPlayerControls"));
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(4);
  // The buttons are children of the controls frame, which deletes them with itself.
  const auto makeButton = [&](const char* Name, const QString& Hint) {
    auto* b = new TImageButton(controls);
    b->setObjectName(QString::fromLatin1(Name));
    b->setToolTip(Hint);
    b->setCursor(Qt::PointingHandCursor);
    return b;
  };
  ButtonBackTransitionStep = makeButton("ButtonBackTransitionStep", QStringLiteral("Назад"));
  ButtonTransitionPlay = makeButton("ButtonTransitionPlay", QStringLiteral("Воспроизвести"));
  ButtonNextTransitionStep = makeButton("ButtonNextTransitionStep", QStringLiteral("Вперёд"));
  ButtonFrameSaveTransition = makeButton("ButtonFrameSaveTransition", QStringLiteral("Сохранить текущий кадр"));
  SkinIconButton(ButtonBackTransitionStep, QStringLiteral("stepback"), 32, 18);
  SkinIconButton(ButtonTransitionPlay, QStringLiteral("play"), 40, 24, QStringLiteral("pause"));
  SkinIconButton(ButtonNextTransitionStep, QStringLiteral("stepnext"), 32, 18);
  SkinIconButton(ButtonFrameSaveTransition, QStringLiteral("camera"), 32, 18);
  ButtonTransitionPlay->OnClick = [this](TObject*) { ButtonTransitionPlayClick(); };
  ButtonTransitionPlay->OnDblClick = [this](TObject*) { ButtonTransitionPlayDblClick(); };
  ButtonBackTransitionStep->OnClick = [this](TObject*) { ButtonBackTransitionStepClick(); };
  // The second of two quick clicks arrives as a double click, so the step buttons handle it as one
  // more step. On the play button a double click has its own meaning and stops the preview.
  ButtonBackTransitionStep->OnDblClick = [this](TObject*) { ButtonBackTransitionStepClick(); };
  ButtonNextTransitionStep->OnClick = [this](TObject*) { ButtonNextTransitionStepClick(); };
  ButtonNextTransitionStep->OnDblClick = [this](TObject*) { ButtonNextTransitionStepClick(); };
  ButtonFrameSaveTransition->OnClick = [this](TObject*) { ButtonFrameSaveTransitionClick(); };
  // Ratio, sound and full screen are the project's: the project player's routines serve them.
  ButtonMuteTransition = makeButton("ButtonMuteTransition", QStringLiteral("Звук"));
  SkinIconButton(ButtonMuteTransition, QStringLiteral("volume"), 32, 18, QStringLiteral("mute"));
  ButtonMuteTransition->OnClick = [this](TObject*) { ButtonMuteClick(); };
  ButtonPlayFullScreenTransition = makeButton("ButtonPlayFullScreenTransition", QString());
  SkinIconButton(ButtonPlayFullScreenTransition, QStringLiteral("fullscreen"), 32, 18);
  ButtonPlayFullScreenTransition->setToolTip(FullScreenHint());
  ButtonPlayFullScreenTransition->OnClick = [this](TObject*) { ButtonPlayFullScreenClick(); };
  ButtonPrjRatioTransition = new QPushButton(controls);
  ButtonPrjRatioTransition->setObjectName(QStringLiteral("ButtonPrjRatioTransition"));
  SetUpRatioButton(ButtonPrjRatioTransition);
  // The caption is copied once here, so the new button starts with the ratio the project player's
  // button shows.
  if (auto* Main = qobject_cast<QPushButton*>(ButtonPrjRatio)) ButtonPrjRatioTransition->setText(Main->text());
  // Called once the new mute button exists, so that it can take on the current sound state.
  ButtonMuteRefresh();
  ProgressBarTransition = new TPosbar(controls);
  ProgressBarTransition->setObjectName(QStringLiteral("ProgressBarTransition"));
  ProgressBarTransition->SetMin(0);
  // The bar's range is independent of any real transition length. Other methods fall back to 2000
  // when there is no bar, so those values have to change together with this one.
  ProgressBarTransition->SetMax(2000);
  ProgressBarTransition->SetPosition(0);
  ProgressBarTransition->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ProgressBarTransition->setFixedHeight(24);
  SkinPosbar(ProgressBarTransition);
  // The start of a drag has its own handler because it first stops a running play; moving and
  // releasing share the plain scrub handler.
  ProgressBarTransition->OnChangePosBegin = [this](TObject*, TMovingState, int64_t P) {
    ProgressBarTransitionChangePosBegin(P);
  };
  ProgressBarTransition->OnChangePosMoving = [this](TObject*, TMovingState, int64_t P) {
    ProgressBarTransitionChangePos(P);
  };
  ProgressBarTransition->OnChangePosEnd = [this](TObject*, TMovingState, int64_t P) {
    ProgressBarTransitionChangePos(P);
  };
  LabelTransitionTime = new QLabel(QStringLiteral("00:00:00.000"), controls);
  LabelTransitionTime->setObjectName(QStringLiteral("LabelTransitionTime"));
  for (QWidget* w : std::initializer_list<QWidget*>{ButtonBackTransitionStep, ButtonTransitionPlay,
                                                   ButtonNextTransitionStep, ProgressBarTransition,
                                                   LabelTransitionTime, ButtonMuteTransition,
                                                   ButtonFrameSaveTransition, ButtonPlayFullScreenTransition,
                                                   ButtonPrjRatioTransition})
    row->addWidget(w, w == ProgressBarTransition ? 1 : 0, Qt::AlignVCenter);
  box->addWidget(controls);
  // At position 0 this disables the step back and enables the step forward.
  UpdateTransitionStepButtons(0);
}

// ---- Showing and arranging ----

void TMainForm::PlayerTransitionShow() {
  // isHidden is about an explicit hide, not about what is on screen, so a shown panel inside an
  // invisible parent isn't set up a second time.
  if (!PanelPlayerTransition || !PanelPlayerTransition->isHidden()) return;
  if (BassPlayer && BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  // The preview takes the project player's place, at its width.
  PanelPlayerTransition->show();
  for (QWidget* P : {PanelPlayer, PanelTitleSlidePreview, PanelPlayerSound})
    if (P) P->hide();
  ArrangePlayerViews();
  // Has to follow show(), since without Force the arranging returns at once for a hidden panel.
  ArrangeTransitionPreview(false);
  // A click on the pressed play button ends the project's playback, so that two players don't run
  // together.
  if (ButtonPlay && ButtonPlay->Down()) ButtonPlayClick();
  FrameProjectFilesStopVideo();
  FrameAudioRecordStop();
}

void TMainForm::ArrangeTransitionPreview(bool Force) {
  if (!PanelPlayerTransition || !PanelPreviewTransitions || !PicShowPreview) return;
  // Force lets a caller compute the geometry while the panel is still hidden.
  if (PanelPlayerTransition->isHidden() && !Force) return;
  const int32_t PW = PanelPreviewTransitions->width(), PH = PanelPreviewTransitions->height();
  // The largest 16:9 area is fitted, by height first. A panel of 1000 by 500 gives 889 by 500 with
  // 55 at the left; one of 800 by 600 would need a width of 1067, so it becomes 800 by 450 with 75
  // above.
  int32_t W = static_cast<int32_t>(Round(PH * 16.0 / 9.0)), H = PH, L = (PW - W) / 2, T = 0;
  if (W > PW) {
    W = PW;
    H = static_cast<int32_t>(Round(W * 9.0 / 16.0));
    L = 0;
    T = (PH - H) / 2;
  }
  PicShowPreview->setGeometry(L, T, std::max(0, W), std::max(0, H));
  if (!PanelPlayerTransition->isHidden() && TimerInitPicShowImages) {
    // Off and on again restarts the countdown, so a series of size changes leads to one rescaling
    // after the last of them instead of one for each.
    TimerInitPicShowImages->SetEnabled(false);
    TimerInitPicShowImages->SetEnabled(true);
  }
}

void TMainForm::TimerPicShowTimer() {
  // The timer is switched off on its first tick and so fires once per start.
  // ImageEnMViewTransitionsImageSelect also calls this directly when it can't wait for the tick.
  if (TimerPicShow) TimerPicShow->SetEnabled(false);
  PlayerTransitionShow();
}

void TMainForm::TimerInitPicShowImagesTimer() {
  // One tick per start; ArrangeTransitionPreview starts it again when the size changes.
  if (TimerInitPicShowImages) TimerInitPicShowImages->SetEnabled(false);
  FitTransitionPreviewImages();
}

// ---- Sample pictures and the mask ----

void TMainForm::LoadTransitionPreviewImages() {
  // These are the full-size originals. The fitted pictures are made from them anew at each fit, so
  // repeated resizing doesn't add up its losses.
  for (auto* P : {&FPicShowOrigImg1, &FPicShowOrigImg2})
    if (!*P) {
      *P = std::make_unique<TBitmap32>();
      (*P)->SetResampler(TResampler(TResamplerClass::TDraftResampler));
    }
  const std::pair<TBitmap32*, const char*> samples[] = {{FPicShowOrigImg1.get(), "A.jpg"},
                                                        {FPicShowOrigImg2.get(), "B.jpg"}};
  for (const auto& [Target, Name] : samples) {
    try {
      // Loading goes into a temporary, so a missing, broken or empty sample can't damage the
      // picture already held.
      TBitmap32 Loaded;
      Loaded.LoadFromFile(TransitionSample(Name));
      if (!Loaded.Empty()) Target->Assign(Loaded);
    } catch (...) {
      // The picture stays as it was.
    }
  }
  // Runs even if a sample failed to load; the fitting skips empty pictures.
  FitTransitionPreviewImages();
}

void TMainForm::BuildPageTransitionMask() {
  // The mask takes its size from the fitted first picture, so that picture has to be prepared
  // before.
  if (!PicShowPreview || !FPicShowImg1 || FPicShowImg1->Empty()) return;
  const QString File =
      MaskTransitions::TransitionMaskFile(AppPath + QStringLiteral("Transitions/Mask/"), PicShowPreview->Style);
  // A missing mask picture keeps the page's mask.
  if (auto Mask = MaskTransitions::BuildTransitionMask(File, FPicShowImg1->Width(), FPicShowImg1->Height()))
    MaskTransitions::SetTransitionMaskBitmap(std::move(Mask));
}

void TMainForm::FitTransitionPreviewImages() {
  if (!FPicShowOrigImg1 || !FPicShowOrigImg2 || !PicShowPreview) return;
  if (!FPicShowImg1) FPicShowImg1 = std::make_unique<TBitmap32>();
  if (!FPicShowImg2) FPicShowImg2 = std::make_unique<TBitmap32>();
  // Starting again from the originals also means that with a hidden panel the pictures keep their
  // full size, as the scaling below is skipped.
  FPicShowImg1->Assign(*FPicShowOrigImg1);
  FPicShowImg2->Assign(*FPicShowOrigImg2);
  if (PanelPlayerTransition && !PanelPlayerTransition->isHidden()) {
    const int32_t PW = PicShowPreview->width(), PH = PicShowPreview->height();
    if (TransitionPreviewMaskEffect(PicShowPreview->Style)) {
      // Mask transitions get a width that is a multiple of 4, rounded up: 641 becomes 644 while
      // 640 stays 640.
      const int32_t W4 = Width4(PW);
      const TBitmap32& O = *FPicShowOrigImg1;
      if (W4 > 0 && O.Width() > 0 && O.Height() > 0) {
        // The height follows the first picture's proportions, so a 1280 by 720 sample at a width
        // of 644 gets 362. Both pictures are given this one size, and the minimum of 1 guards
        // against a zero height for a very flat picture.
        const int32_t H = std::max<int32_t>(1, static_cast<int32_t>(Round(double(W4) / O.Width() * O.Height())));
        for (TBitmap32* P : {FPicShowImg1.get(), FPicShowImg2.get()}) {
          if (P->Empty()) continue;
          P->SetResampler(TResampler(TResamplerClass::TLinearResampler));
          ResizeBitmap32(P, W4, H, false);
        }
        const auto Mask = MaskTransitions::TransitionMaskBitmap();
        if (!Mask || (Mask->width() != FPicShowImg1->Width() && Mask->height() != FPicShowImg1->Height()))
          BuildPageTransitionMask();
      }
    } else if (PW > 0 && PH > 0) {
      for (TBitmap32* P : {FPicShowImg1.get(), FPicShowImg2.get()})
        if (!P->Empty()) ResizeBitmap32(P, PW, PH, true);
    }
  }
  PicShowPreview->Picture().Assign(ImageIndexTransition ? *FPicShowImg2 : *FPicShowImg1);
  PicShowPreview->PictureChanged();
  // A running play isn't interrupted: it has the new picture and goes on by itself. The lines
  // below restart the preview for a manual display only.
  if (!PicShowPreview->Manual && PicShowPreview->Busy()) return;
  if (PicShowPreview->Busy()) PicShowPreview->Stop();
  PicShowPreview->Manual = true;
  PicShowPreview->Execute();
  // The restarted preview is put back where the bar stands, so a resize keeps the frame the user
  // had scrubbed to: position 500 of 2000 sets 25 percent.
  const int64_t bar = ProgressBarTransition ? ProgressBarTransition->Position() : 0;
  PicShowPreview->SetProgress(BarPercent(bar, ProgressBarTransition ? ProgressBarTransition->Max() : 2000));
  UpdateTransitionStepButtons(bar);
}

// ---- Selecting, playing, stepping, scrubbing ----

void TMainForm::ImageEnMViewTransitionsImageSelect(int32_t Index) {
  if (!ButtonTransitions || !ButtonTransitions->Down() || !PicShowPreview) return;
  TImageEnMView* B = ImageEnMViewTransitions;
  if (!B) return;
  if (BitBtnSelectTransitionAll) BitBtnSelectTransitionAll->setEnabled(B->SelectedImage() >= 0);
  // Without both samples nothing is previewed, though the button for applying to all has already
  // been updated.
  if (!QFileInfo::exists(TransitionSample("A.jpg")) || !QFileInfo::exists(TransitionSample("B.jpg"))) return;
  if (PicShowPreview->Busy()) PicShowPreview->Stop();
  PicShowPreview->update();
  // After a drop the dragged item counts instead of the reported one. The flag is used up here
  // even if the index turns out invalid, so it can't affect the next selection.
  const int32_t item = FDropItem ? BrowserDragIndex : Index;
  FDropItem = false;
  if (item < 0 || item >= B->ImageCount()) return;
  const int32_t style = TransitionStyleOf(B->ImageTag(item));
  // An item whose tag maps to no style is previewed with the default effect.
  PicShowPreview->Style = style < 0 ? PSDefaultEffect : style;
  const bool mask = TransitionPreviewMaskEffect(PicShowPreview->Style);
  if (FPicShowImg1 && FPicShowImg2) {
    if (mask) {
      // The panel is shown at once, because showing it also arranges the preview widget and the
      // comparison below needs its final width.
      if (PanelPlayerTransition && PanelPlayerTransition->isHidden()) TimerPicShowTimer();
      // The expected width is the rounded one for a mask transition: a widget of 641 matches
      // pictures of 644. Any other width means they were fitted for another size or kind of
      // transition.
      if (Width4(PicShowPreview->width()) != FPicShowImg1->Width()) FitTransitionPreviewImages();
    } else if (PicShowPreview->width() != FPicShowImg1->Width()) {
      FitTransitionPreviewImages();
    }
    PicShowPreview->Picture().Assign(ImageIndexTransition ? *FPicShowImg2 : *FPicShowImg1);
  } else {
    // Pictures not prepared yet are replaced by the sample file itself; if it can't be read, the
    // player keeps the picture it has.
    try {
      PicShowPreview->Picture().LoadFromFile(TransitionSample(ImageIndexTransition ? "B.jpg" : "A.jpg"));
    } catch (...) {
    }
  }
  PicShowPreview->PictureChanged();
  // Placed after the possible refit, since the mask is built at the size of the fitted picture.
  if (mask) BuildPageTransitionMask();
  // Successive selections alternate the direction. The flip belongs between the assignment above
  // and Execute: with false the first picture was assigned, and PicShowPreviewStart hands out that
  // same picture for true.
  ImageIndexTransition = !ImageIndexTransition;
  // The bar must leave its end before play is started, otherwise ButtonTransitionPlayClick would
  // swap the pictures a second time.
  if (ProgressBarTransition) ProgressBarTransition->SetPosition(0);
  PicShowPreview->Manual = true;
  PicShowPreview->SetProgress(0);
  PicShowPreview->Execute();
  PicShowPreview->SetProgress(0);
  // This call is a toggle and starts playing only with the play button up, which is why a busy
  // preview was stopped at the top.
  ButtonTransitionPlayClick();
}

void TMainForm::PicShowPreviewStart(TBitmap32& Picture, TBitmap32& Screen) {
  // Without fitted pictures the player's own bitmaps stay untouched.
  if (!FPicShowImg1 || !FPicShowImg2) return;
  if (ImageIndexTransition) {
    Picture.Assign(*FPicShowImg1);
    Screen.Assign(*FPicShowImg2);
  } else {
    Picture.Assign(*FPicShowImg2);
    Screen.Assign(*FPicShowImg1);
  }
}

bool TMainForm::ButtonTransitionPlayDown() const { return ButtonTransitionPlay && ButtonTransitionPlay->Down(); }

void TMainForm::ButtonTransitionPlayClick() {
  if (!PicShowPreview || !ButtonTransitionPlay) return;
  try {
    // The button's state decides: a pressed one means a play is running, and the click ends it.
    if (ButtonTransitionPlay->Down()) {
      PicShowPreview->Stop();
      ButtonTransitionPlay->SetDown(false);
      return;
    }
    if (PicShowPreview->Busy()) PicShowPreview->Stop();
    // Play at the end of the bar starts over from 0 with the pictures swapped, so the transition
    // runs back to the picture it came from. Anywhere else it goes on from the bar's position.
    if (ProgressBarTransition && ProgressBarTransition->Position() >= ProgressBarTransition->Max()) {
      ImageIndexTransition = !ImageIndexTransition;
      ProgressBarTransition->SetPosition(0);
    }
    // Progress is in percent, so a step of 1 takes 100 steps from start to end and each moves a
    // bar of 2000 by 20.
    PicShowPreview->Step = 1;
    PicShowPreview->Delay = 10;
    // Manual mode has to be off before Execute, or the preview would wait for progress set from
    // outside.
    PicShowPreview->Manual = false;
    ButtonTransitionPlay->SetDown(true);
    const int64_t bar = ProgressBarTransition ? ProgressBarTransition->Position() : 0;
    PicShowPreview->SetProgress(BarPercent(bar, ProgressBarTransition ? ProgressBarTransition->Max() : 2000));
    PicShowPreview->Execute();
  } catch (const std::exception& e) {
    // After a failure the preview is stopped and the button released, so the next click tries to
    // play instead of stopping.
    if (AppLog) AppLog->LogE(QStringLiteral("ButtonTransitionPlayClick: ") + QString::fromUtf8(e.what()));
    PicShowPreview->Stop();
    ButtonTransitionPlay->SetDown(false);
  }
}

void TMainForm::ButtonTransitionPlayDblClick() {
  if (!PicShowPreview || !ButtonTransitionPlay) return;
  // Stops whatever the first click of the pair did, so a double click ends with the preview at
  // rest in either case.
  PicShowPreview->Stop();
  ButtonTransitionPlay->SetDown(false);
}

void TMainForm::PicShowPreviewProgress() {
  if (!PicShowPreview || !ProgressBarTransition) return;
  // The bar follows the player in whole percents: progress 26 puts a bar of 2000 at 520.
  const int64_t bar = PercentBar(PicShowPreview->Progress(), ProgressBarTransition->Max());
  ProgressBarTransition->SetPosition(bar);
  UpdateTransitionStepButtons(bar);
}

void TMainForm::PicShowPreviewStop() {
  // A stop reported while the player is busy again, or has no picture, is ignored, so it can't
  // release the button of a new run.
  if (!PicShowPreview || PicShowPreview->Busy() || PicShowPreview->Empty()) return;
  // A run that reaches its end by itself also comes through here, so the play button comes up
  // without a click. The bar is then set to the final progress.
  if (ButtonTransitionPlay) ButtonTransitionPlay->SetDown(false);
  PicShowPreviewProgress();
}

namespace {

// Puts the preview in manual mode on the current pictures, stopping a play first.
void ManualPreview(TImageTransitionPlayer& P) {
  // An automatic run is stopped before the mode changes. Execute then makes the preview ready to
  // show whatever progress the caller sets next.
  if (!P.Manual && P.Busy()) P.Stop();
  P.Manual = true;
  P.update();
  P.Execute();
}

}  // namespace

void TMainForm::ButtonNextTransitionStepClick() {
  if (!PicShowPreview || !ProgressBarTransition) return;
  ManualPreview(*PicShowPreview);
  // The progress handler is taken off while the progress is set and put back after it, so the bar
  // is updated once, by the explicit call at the end.
  const TNotifyEvent Saved = std::move(PicShowPreview->OnProgress);
  PicShowPreview->OnProgress = nullptr;
  // One step is one percent counted from the bar: position 500 is 25 percent, goes to 26 and puts
  // the bar at 520.
  PicShowPreview->SetProgress(BarPercent(ProgressBarTransition->Position(), ProgressBarTransition->Max()) + 1);
  PicShowPreview->OnProgress = Saved;
  PicShowPreviewProgress();
}

void TMainForm::ButtonBackTransitionStepClick() {
  if (!PicShowPreview || !ProgressBarTransition) return;
  ManualPreview(*PicShowPreview);
  const TNotifyEvent Saved = std::move(PicShowPreview->OnProgress);
  PicShowPreview->OnProgress = nullptr;
  // The mirror of the forward step: from position 500 the progress goes from 25 to 24 percent and
  // the bar to 480.
  PicShowPreview->SetProgress(BarPercent(ProgressBarTransition->Position(), ProgressBarTransition->Max()) - 1);
  PicShowPreview->OnProgress = Saved;
  PicShowPreviewProgress();
}

void TMainForm::ProgressBarTransitionChangePosBegin(int64_t Position) {
  if (!PicShowPreview) return;
  // Done once at the start of a drag, so the moves that follow find the preview in manual mode and
  // needn't restart it.
  ManualPreview(*PicShowPreview);
  ProgressBarTransitionChangePos(Position);
}

void TMainForm::ProgressBarTransitionChangePos(int64_t Position) {
  if (!PicShowPreview || !ProgressBarTransition) return;
  // Covers a position change that arrives without a begin, or after the preview has stopped;
  // otherwise the running manual display is reused.
  if (!PicShowPreview->Manual || !PicShowPreview->Busy()) ManualPreview(*PicShowPreview);
  const TNotifyEvent Saved = std::move(PicShowPreview->OnProgress);
  // With the handler on, PicShowPreviewProgress would write the rounded percent back to the bar
  // and pull it from under the user's drag, for example from 507 to 500.
  PicShowPreview->OnProgress = nullptr;
  PicShowPreview->SetProgress(BarPercent(Position, ProgressBarTransition->Max()));
  PicShowPreview->OnProgress = Saved;
  // The exact position goes to the label, so the time moves more finely than the picture, which
  // changes by whole percents.
  UpdateTransitionStepButtons(Position);
}

void TMainForm::UpdateTransitionStepButtons(int64_t Position) {
  if (LabelTransitionTime) LabelTransitionTime->setText(FormatMediaTime(Position * 1000, true, true));
  // Falls back to the range the bar is created with, so the forward button gets a sensible state
  // even before the bar exists.
  const int64_t Max = ProgressBarTransition ? ProgressBarTransition->Max() : 2000;
  // Each step button is off at its own end of the bar, which keeps the user from stepping beyond
  // it.
  if (ButtonBackTransitionStep) ButtonBackTransitionStep->setEnabled(Position > 0);
  if (ButtonNextTransitionStep) ButtonNextTransitionStep->setEnabled(Position < Max);
}

// ---- The project frame ----

void TMainForm::ButtonFrameSaveTransitionClick() {
  // The project player's frame, as the player's own button saves it.
  ButtonFrameSaveClick();
}
