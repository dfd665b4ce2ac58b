// The text and picture pages' controls brought in line with the selected layer and track.
#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>

#include "program/window/Main.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "controls/ImageButton.h"
#include "controls/TimePosbarAccess.h"
#include "controls/ImageEnMView.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxProject.h"
#include "platform/widgets/ExtCtrls.h"
#include "platform/widgets/Shape.h"

namespace {

// Searches the whole subtree under Root by object name. A null Root or an unknown name gives null,
// and the helpers below turn that into false, 0 or no action, so a window lacking one of these
// controls is still handled.
QWidget* ControlsFind(QWidget* Root, const char* Name) {
  return Root ? Root->findChild<QWidget*>(QString::fromLatin1(Name)) : nullptr;
}

// Tests the widget's own hidden flag, not isVisible(), so a control on a page that is not in front
// still counts as shown.
bool ControlsShown(QWidget* Root, const char* Name) {
  QWidget* W = ControlsFind(Root, Name);
  return W && !W->isHidden();
}

bool ControlsDown(QWidget* Root, const char* Name) {
  auto* B = dynamic_cast<TImageButton*>(ControlsFind(Root, Name));
  return B && B->Down();
}

int32_t ControlsSelected(QWidget* Root, const char* Name) {
  auto* B = dynamic_cast<TImageEnMView*>(ControlsFind(Root, Name));
  return B ? B->SelectedImage() : 0;
}

// Gives the first row below the control in its parent's coordinates. QRect::bottom() is top +
// height - 1, hence the + 1: a top of 10 and a height of 20 give 29, then 30.
int32_t ControlsBottom(QWidget* Root, const char* Name) {
  QWidget* W = ControlsFind(Root, Name);
  return W ? W->geometry().bottom() + 1 : 0;
}

void ControlsSetHeight(QWidget* Root, const char* Name, int32_t Height) {
  if (QWidget* W = ControlsFind(Root, Name)) W->setFixedHeight(std::max(0, Height));
}

}  // namespace

// Collects the state of the window, layer and track into In, lets ComputeOverlayControlStates
// decide, then applies the answer to the controls by name. Page heights come last because they
// depend on which controls ended up shown.
void TMainForm::UpdateLayerComponents() {
  QWidget* Root = SidePanel ? SidePanel : this;
  TOverlayControlsIn In;
  const bool LayersPage = PageControl && PageLayers && PageControl->currentWidget() == PageLayers;
  const bool Options = PanelContainerOptions && !PanelContainerOptions->isHidden();
  In.PageShown = LayersPage || Options;
  // Leaves before the flag is raised, so this path touches neither FUpdatingLayerComponents nor
  // TimerView.
  if (!In.PageShown) return;
  FUpdatingLayerComponents = true;
  try {
    In.TextPanelShown = Options && ControlsShown(Root, "PanelTextOptions");
    TPlxLayer* Active = PlxProjectView->GetActiveLayer();
    auto* Picture = dynamic_cast<TPlxLayerPicture*>(Active);
    // A dynamic_cast of null is null, so with no active layer both the text and the picture flags
    // are false.
    In.TextLayer = dynamic_cast<TPlxLayerText*>(Active) != nullptr;
    In.PictureLayer = Picture != nullptr;
    In.PictureIsVideo = Picture && Picture->Image() && Picture->Image()->IsVideo();
    TLayerTrack* Track = TimeLine ? TimeLine->FirstSelectLayer() : nullptr;
    In.TrackSelected = Track != nullptr;
    In.TrackComplex = Track && Track->IsComplex();
    // The text and clipart controls share one naming pattern, so this word picks the set to read:
    // "Clipart" leads to BrowserClipartAnimationIn and PanelClipartRunLineDirection.
    const char* Page = In.TextPanelShown ? "Text" : "Clipart";
    const QByteArray InName = QByteArray("Browser") + Page + "AnimationIn";
    const QByteArray OutName = QByteArray("Browser") + Page + "AnimationOut";
    const QByteArray RunLineName = QByteArray("Panel") + Page + "RunLineDirection";
    In.In = ControlsSelected(Root, InName.constData());
    In.Out = ControlsSelected(Root, OutName.constData());
    In.RunLinePanelShown = ControlsShown(Root, RunLineName.constData());
    const TOverlayControlStates States = ComputeOverlayControlStates(In);
    for (const auto& [Name, State] : States.Controls) {
      QWidget* W = Root->findChild<QWidget*>(Name);
      if (!W) continue;
      // Each state has three values: negative leaves the control as it is, 0 switches it off, and
      // a positive value switches it on.
      if (State.Enabled >= 0) W->setEnabled(State.Enabled != 0);
      if (State.Visible >= 0) W->setHidden(State.Visible == 0);
      if (State.Checked >= 0) {
        if (auto* B = dynamic_cast<TImageButton*>(W)) {
          B->SetDown(State.Checked != 0);
        } else if (auto* A = dynamic_cast<QAbstractButton*>(W)) {
          // The click handlers are kept out of a change the program makes.
          const bool Blocked = A->blockSignals(true);
          A->setChecked(State.Checked != 0);
          // Puts back the earlier blocking state instead of plain false, so a block set by a
          // caller stays in force.
          A->blockSignals(Blocked);
        }
      }
    }
    if (States.ClearTextValues) {
      // MemoText is looked up as either Qt editor class; at most one of the two casts succeeds.
      if (auto* M = dynamic_cast<QPlainTextEdit*>(ControlsFind(Root, "MemoText"))) M->clear();
      if (auto* M = dynamic_cast<QTextEdit*>(ControlsFind(Root, "MemoText"))) M->clear();
      for (const char* Name : {"ShapeTextSolid", "ShapeTextShadow", "ShapeTextConture"})
        if (auto* S = dynamic_cast<TShape*>(ControlsFind(Root, Name))) {
          S->Brush().SetColor(0x808080);
          S->update();
        }
    }
    // Heights of the animation sub-pages and the option sub-pages.
    if (In.TextPanelShown) {
      // Set before the page's height, which is worked out from this panel's new bottom.
      ControlsSetHeight(Root, "PanelTextAnimation", ControlsBottom(Root, "PanelTextAnimationTimeOut"));
      // The page fills the scroll box less 3 pixels and grows when its content is taller: with a
      // box of 400, a panel bottom of 350 gives 397 and one of 520 gives 520.
      if (QWidget* Scroll = ControlsFind(Root, "ScrollBoxPageText"))
        ControlsSetHeight(Root, "PanelPageTextAnimation",
                          std::max(Scroll->height() - 3, ControlsBottom(Root, "PanelTextAnimation")));
      ControlsSetHeight(Root, "PanelPageTextOption",
                        (ControlsShown(Root, "ButtonSaveTextPreset") ? ControlsBottom(Root, "ButtonSaveTextPreset")
                                                                     : ControlsBottom(Root, "PanelTextConture")) +
                            3);
      // Style wins over Animation, and Option is the fallback when neither button is down, so just
      // one of the three pages is left unhidden.
      const bool Style = ControlsDown(Root, "ImageButtonTextStyle");
      const bool Animation = !Style && ControlsDown(Root, "ImageButtonTextAnimation");
      if (QWidget* W = ControlsFind(Root, "PanelPageTextStyle")) W->setHidden(!Style);
      if (QWidget* W = ControlsFind(Root, "PanelPageTextAnimation")) W->setHidden(!Animation);
      if (QWidget* W = ControlsFind(Root, "PanelPageTextOption")) W->setHidden(Style || Animation);
    } else {
      ControlsSetHeight(Root, "PanelClipartAnimation", ControlsBottom(Root, "PanelClipartAnimationTimeOut"));
      // The page ends below the first of these that is shown: audio, then mask, then the checkbox.
      const char* Last = ControlsShown(Root, "PanelClipartAudio")  ? "PanelClipartAudio"
                         : ControlsShown(Root, "PanelClipartMask") ? "PanelClipartMask"
                                                                   : "CheckBoxClipartProp";
      ControlsSetHeight(Root, "PanelPageClipartOption", ControlsBottom(Root, Last) + 5);
      const bool Animation = ControlsDown(Root, "ImageButtonClipartAnimation");
      // The animation page is resized only when it is about to be shown.
      if (Animation)
        if (QWidget* Scroll = ControlsFind(Root, "ScrollBoxPageClipart"))
          ControlsSetHeight(Root, "PanelPageClipartAnimation",
                            std::max(Scroll->height() - 3, ControlsBottom(Root, "PanelClipartAnimation")));
      if (QWidget* W = ControlsFind(Root, "PanelPageClipartAnimation")) W->setHidden(!Animation);
      if (QWidget* W = ControlsFind(Root, "PanelPageClipartOption")) W->setHidden(Animation);
    }
  } catch (...) {
    // Repeats the normal exit's clean-up before rethrowing, so an exception leaves neither the
    // flag raised nor the timer off.
    FUpdatingLayerComponents = false;
    if (TimerView) TimerView->SetEnabled(true);
    throw;
  }
  FUpdatingLayerComponents = false;
  if (TimerView) TimerView->SetEnabled(true);
}

// Without an Editor the range becomes 0, and the player controls are enabled all the same.
void TMainForm::UpdateProgressBar() {
  // The position bar's range is the project's length (ms); the player controls are enabled.
  SetTimePosbarMax(ProgressBar, Editor ? Editor->GetProjectDuration() : 0);
  EnablePlayerConrtols(true);
}

// Runs once per start: the timer stops itself first, and its Tag selects which demo to play.
void TMainForm::TimerGifAnimTimer() {
  TimerGifAnim->SetEnabled(false);
  // A missing widget or an unset Tag property gives 0. The callers subtract 1, so a stored 3 plays
  // number 2 and 0 passes -1.
  auto DemoTag = [this](const char* Name) {
    QWidget* W = findChild<QWidget*>(QString::fromLatin1(Name));
    return W ? W->property("Tag").toInt() : 0;
  };
  switch (TimerGifAnim->Tag) {
    case 1: PlayTextInAnimationDemo(DemoTag("GifTextDemoIn") - 1); break;
    case 2: PlayTextOutAnimationDemo(DemoTag("GifTextDemoOut") - 1); break;
    case 3: PlayClipartInAnimationDemo(DemoTag("GifClipartDemoIn") - 1); break;
    case 4: PlayClipartOutAnimationDemo(DemoTag("GifClipartDemoOut") - 1); break;
    default: break;
  }
  TimerGifAnim->Tag = 0;
}

void TMainForm::TimerGifClipartAnimTimer() {
  TimerGifClipartAnim->SetEnabled(false);
  const int32_t Tag = TimerGifClipartAnim->Tag;
  // Cleared before the demo starts, from a copy taken above, so a Tag set during the call is kept.
  TimerGifClipartAnim->Tag = 0;
  if (Tag == 1) {
    QWidget* W = findChild<QWidget*>(QStringLiteral("GifClipartDemo"));
    // Here the widget's Tag is passed unchanged, without the - 1 used for the demos above.
    PlayPictureGifDemo(W ? W->property("Tag").toInt() : 0);
  }
}
