// The project's aspect ratio on the main window's side: the storyboard's source size from the
// deciding clip, the overlay view fitted into its panel, the preview frame size that follows it, and
// the ratio menu's command.
#include <QAction>
#include <algorithm>
#include <vector>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>

#include "Dialogs/DlgCustomRatio/DlgCustomRatio.h"
#include "services/tracking/TrackingSDK.h"
#include "program/window/Main.h"
#include "engine/overlay/OverlayCanvas.h"
#include "engine/panzoom/PanZoomPresets.h"
#include "engine/effects/EffectsManager.h"
#include "engine/preview/Players.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/StoryboardThumbnails.h"
#include "engine/project/EditorRoutines.h"
#include "engine/project/SplicerClass.h"
#include "engine/project/Storyboard.h"
#include "engine/timeline/TimeLineClasses.h"
#include "engine/timeline/TimeLineEx.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Folders.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"
#include "plx/PlxProject.h"
#include "plx/PlxView.h"

namespace {

// Gives the storyboard tiles the ratio X : Y. Each term lays the storyboard out again, tiles
// composed at the width the ratio between the two calls gives: the term that makes the narrower
// tile goes first, so that a change from 16 : 9 to 640 : 360 never composes tiles of 640 : 9.
void SetStoryboardTileRatio(IStoryboard* Storyboard, int32_t X, int32_t Y) {
  // Widened to 64 bits because the products of two pixel sizes can pass 32 bits. Going back from
  // 640 : 360 to 16 : 9, 16 * 9 is not above 640 * 360, so X goes first and the passing tile is 16
  // : 360.
  const int64_t OldX = Storyboard->StoryBoardRatioX(), OldY = Storyboard->StoryBoardRatioY();
  // X : OldY against OldX : Y, cross-multiplied (both terms of each ratio are positive here).
  if (OldX > 0 && OldY > 0 && X > 0 && Y > 0 && int64_t{X} * Y > OldX * OldY) {
    Storyboard->SetStoryBoardRatioY(Y);
    Storyboard->SetStoryBoardRatioX(X);
  } else {
    Storyboard->SetStoryBoardRatioX(X);
    Storyboard->SetStoryBoardRatioY(Y);
  }
}

// The source size of a clip as stored: a video's displayed size, a picture's own size.
TPoint ClipStoredSize(const TVideoItem* Clip) {
  // The picture kinds are tested first and each has its own size field. Whatever is left falls
  // through to VideoSize, its fractions cut off. Clip must not be null, since that last line reads
  // it unchecked.
  if (auto* Photo = dynamic_cast<const TVideoItemPhoto*>(Clip)) return Photo->PhotoSize;
  if (auto* Slide = dynamic_cast<const TVideoItemSlide*>(Clip)) return Slide->SlideSize;
  if (auto* Title = dynamic_cast<const TVideoItemTitles*>(Clip)) return Title->TitleSize;
  return TPoint(int32_t(Clip->VideoSize.X), int32_t(Clip->VideoSize.Y));
}

// The two rotation tests agree on 0, 90, -90, 180, -180 and 270 but part on odd angles: at 45 this
// one leaves the sides alone, while NotHalfTurn swaps them.
bool QuarterTurn(int32_t Angle) { return Angle == 90 || Angle == -90 || Angle == 270; }
bool NotHalfTurn(int32_t Angle) { return Angle != -180 && Angle != 0 && Angle != 180; }

// The measured size: the crop when applied (and asked for), else the stored size; swapped when
// the rotation test holds.
TPoint MeasuredSize(const TVideoItem* Clip, bool (*Test)(int32_t), bool UseCrop) {
  // The swap below also applies to the crop, so the crop's sides are those before the turn: an
  // applied crop of 800 x 600 on a clip turned by 90 measures 600 x 800.
  TPoint S = UseCrop && Clip->CropInfo.FApply ? TPoint(int32_t(Clip->CropInfo.W), int32_t(Clip->CropInfo.H))
                                              : ClipStoredSize(Clip);
  if (Test(Clip->GetAngleRotate())) std::swap(S.X, S.Y);
  return S;
}

// Indexed by the checked item's place in RatioMenuItems, so the order must match that of the menu.
// MI_RatioClick sends the label with its tracking event.
const char* const RatioLabels[6] = {"auto", "16:9", "4:3", "1:1", "9:16", "X:Y"};

// Releases the painting freeze and resumes the thumbnail renderer on leaving a scope.
struct TRatioCommandScope {
  // The destructor undoes the two steps in reverse order, and does so on an exception as well, so
  // no path can leave the window frozen or the renderer paused.
  explicit TRatioCommandScope(QWidget* Window) {
    ThumbnailThreadPause();
    LockWindowUpdateNested(Window);
  }
  ~TRatioCommandScope() {
    LockWindowUpdateNested(nullptr);
    ThumbnailThreadResume();
  }
  // A copy would release the freeze and resume the renderer a second time.
  TRatioCommandScope(const TRatioCommandScope&) = delete;
  TRatioCommandScope& operator=(const TRatioCommandScope&) = delete;
};

}  // namespace

// Opens the file-local ClipStoredSize to the other users of the class. Neither crop nor turn is
// counted.
TPoint TMainForm::ClipOwnSize(const TVideoItem* Clip) { return ClipStoredSize(Clip); }

// Names, captions and RatioMenuItems share one index, which is also the TRatioMenuItem value that
// the click handler and MI_RatioClick work with. An item added to one list has to be added to the
// others at the same place.
void TMainForm::CreateRatioMenu() {
  PopupMenuRatio = new QMenu(this);
  PopupMenuRatio->setObjectName(QStringLiteral("PopupMenuRatio"));
  auto* Group = new QActionGroup(PopupMenuRatio);
  Group->setExclusive(true);
  const char* Names[6] = {"MI_RatioAuto", "MI_Ratio16x9", "MI_Ratio4x3", "MI_Ratio1x1", "MI_Ratio9x16", "MI_RatioXxY"};
  const QString Captions[6] = {QStringLiteral("Автоматически"), QStringLiteral("16:9"), QStringLiteral("4:3"),
                               QStringLiteral("1:1"), QStringLiteral("9:16"), QStringLiteral("Свой размер...")};
  for (int i = 0; i < 6; ++i) {
    QAction* A = PopupMenuRatio->addAction(Captions[i]);
    A->setObjectName(QLatin1String(Names[i]));
    A->setCheckable(true);
    Group->addAction(A);
    RatioMenuItems[size_t(i)] = A;
    // The signal triggered comes from a user's choice or trigger(), not from setChecked(), so the
    // code can move the check without running the command. Exceptions end here because they must
    // not travel through Qt's event loop.
    connect(A, &QAction::triggered, this, [this, i] {
      try {
        if (i == rmiXxY)
          MI_RatioXxYClick();
        else
          MI_RatioClick();
      } catch (const Exception& E) {
        AppLog->LogE(QStringLiteral("MI_RatioClick Except: ") + E.Message());
      } catch (const std::exception& E) {
        AppLog->LogE(QStringLiteral("MI_RatioClick Except: ") + QString::fromUtf8(E.what()));
      }
    });
  }
  // The project at start-up follows its first clip.
  RatioMenuItems[rmiAuto]->setChecked(true);
  TimerHintStretchInFrame = new TTimer(this);
  TimerHintStretchInFrame->setObjectName(QStringLiteral("TimerHintStretchInFrame"));
  TimerHintStretchInFrame->SetInterval(2000);
  // Its handler is bound with the other tool hints' (CreateToolHintTimers).
}

// Moves the check to the project's kind without running the ratio command.
void TMainForm::CheckRatioMenuItem(TRatioMenuItem Item) {
  // The cast turns a negative value into a huge one, so one comparison covers both ends of the
  // range.
  if (size_t(Item) >= RatioMenuItems.size() || !RatioMenuItems[Item]) return;
  // The project's own ratio is kept as the custom one, because MI_RatioClick takes its numbers
  // from CustomRatio when the X:Y item is checked.
  if (Item == rmiXxY && Editor && Editor->Ratio().X > 0 && Editor->Ratio().Y > 0) CustomRatio = Editor->Ratio();
  RatioMenuItems[Item]->setChecked(true);
}

// Asks for the two numbers, then hands over to MI_RatioClick, which knows the choice only through
// the checked item and CustomRatio.
void TMainForm::MI_RatioXxYClick() {
  if (!Editor) return;
  TFormCustomRatio Dialog(this);
  const TPoint R = Editor->Ratio();
  const bool Preset = (R.X == 16 && R.Y == 9) || (R.X == 4 && R.Y == 3) || (R.X == 1 && R.Y == 1) ||
                      (R.X == 9 && R.Y == 16);
  // With one of the four presets the dialog keeps the values it was built with. A ratio such as
  // 1920 : 1080 is no preset here, as the terms are compared as they stand, and is shown for
  // editing; 0 : 0 shows 800 and 640.
  if (!Preset) {
    const bool Own = R.X > 0 && R.Y > 0;
    Dialog.sDecimalSpinEditWidth->setValue(Own ? R.X : 800);
    Dialog.sDecimalSpinEditHeight->setValue(Own ? R.Y : 640);
  }
  if (Dialog.exec() != QDialog::Accepted) {
    // The item stays as it was before the click.
    CheckRatioMenuItem(RatioMenuItemOf(Editor->Ratio(), Editor->AutoRatio()));
    return;
  }
  // Both this value and the check must be set before the call below, which reads them.
  CustomRatio = TPoint(Dialog.sDecimalSpinEditWidth->value(), Dialog.sDecimalSpinEditHeight->value());
  RatioMenuItems[rmiXxY]->setChecked(true);
  MI_RatioClick();
}

// Counts videos and photos; slides and titles are left out. Without a project the answer is 0.
int32_t TMainForm::GetCountMediaItems() {
  int32_t N = 0;
  if (Editor)
    for (const auto& C : Editor->List)
      if (C->TypeItem == tiVideo || C->TypeItem == tiPhoto) ++N;
  return N;
}

// Gives the largest A : B rectangle centred in a Cw x Ch panel. It tries the full height first and
// turns to the full width when that is too wide.
QRect TMainForm::FitViewRect(int32_t Cw, int32_t Ch, int32_t A, int32_t B) {
  if (A <= 0 || B <= 0 || Cw <= 0 || Ch <= 0) return QRect();
  int32_t H = Ch;
  // For 16 : 9 in 800 x 600 this gives 1067, more than 800, so the width becomes 800, the height
  // 450 and the top 75. For 9 : 16 it gives 338, which fits, and the left edge is 231.
  int32_t W = int32_t(Round(double(Ch) * A / B));
  int32_t Left = (Cw - W) / 2;
  int32_t Top = 0;
  if (W > Cw) {
    Left = 0;
    W = Cw;
    H = int32_t(Round(double(Cw) * B / A));
    Top = (Ch - H) / 2;
  }
  // The lower limit of 1 keeps the rectangle valid for extreme ratios, so that only unusable input
  // yields the invalid one ApplyViewShape tests for.
  return QRect(Left, Top, std::max(W, 1), std::max(H, 1));
}

// Fills FVideoWidth and FVideoHeigth from the first video or, for rrSetAuto alone, from the first
// photo when there is no video. When no clip with a size decides, a frame 720 wide is used.
void TMainForm::DecideRatioClip(TRatioRoutine Routine) {
  // Zero marks the width as undecided. The height keeps its earlier value on purpose of the
  // fallback below, which may reuse it.
  FVideoWidth = 0;
  const bool UseCrop = Routine != rrInvalidate;
  const TVideoItem* Decider = nullptr;
  for (const auto& C : Editor->List)
    if (C->TypeItem == tiVideo) {
      Decider = C.get();
      break;
    }
  if (!Decider && Routine == rrSetAuto)
    for (const auto& C : Editor->List)
      if (C->TypeItem == tiPhoto) {
        Decider = C.get();
        break;
      }
  if (Decider) {
    // The applied crop counts except for rrInvalidate, and a quarter turn swaps the sides: a 1920
    // x 1080 video turned by 90 decides 1080 : 1920.
    const TPoint S = MeasuredSize(Decider, QuarterTurn, UseCrop);
    FVideoWidth = S.X;
    FVideoHeigth = S.Y;
  }
  // A clip of no size decides nothing: the fallback takes over.
  if (FVideoWidth > 0 && FVideoHeigth > 0) {
    // The decided size is also written into the project as its ratio. The fallback below does not
    // do this, so a project at 0 : 0 stays there, which RatioSourceSizeAndFit checks for.
    Editor->SetRatio(FVideoWidth, FVideoHeigth);
    return;
  }
  // The height follows the first clip's shape if that is a picture: 1600 x 1200 gives 720 x 540.
  // The crop is not counted here.
  FVideoWidth = 720;
  if (Editor->Count() > 0) {
    const TVideoItem* First = Editor->List.front().get();
    if (First->TypeItem == tiPhoto || First->TypeItem == tiSlide || First->TypeItem == tiTitle) {
      TPoint S = ClipStoredSize(First);
      if ((Routine == rrRatioClick || Routine == rrPrjInvalidate) && First->TypeItem == tiPhoto &&
          QuarterTurn(First->GetAngleRotate()))
        std::swap(S.X, S.Y);
      // A picture without a size would divide by zero: it takes the 16:9 fallback.
      FVideoHeigth = S.X > 0 && S.Y > 0 ? int32_t(Round(720.0 / (double(S.X) / double(S.Y)))) : 405;
    } else if (FVideoHeigth <= 0) {
      // For a first clip of another kind the earlier height stays, if there is one.
      FVideoHeigth = 405;
    }
  } else if (Routine == rrSetAuto || FVideoHeigth <= 0) {
    // An empty project gets 720 x 405, which is 16:9. Routines other than rrSetAuto keep an
    // earlier positive height.
    FVideoHeigth = 405;
  }
}

// The view placed by Shape, the frame size taken from it, the players and the page format following.
void TMainForm::ApplyViewShape(int32_t A, int32_t B) {
  // The frame size is the view's size on screen, so the geometry has to be set before it is read
  // back below. A resized panel therefore changes the frame even when the ratio stays.
  const QRect R = FitViewRect(PanelPLX->width(), PanelPLX->height(), A, B);
  // A panel without area or an unset ratio gives an invalid rectangle; the view then stays where
  // it was.
  if (R.isValid()) PlxProjectView->setGeometry(R);
  if (PlxProjectView->width() > 0 && PlxProjectView->height() > 0) {
    SetFrameWidth(PlxProjectView->width());
    SetFrameHeight(PlxProjectView->height());
  }
  // Must come after the new frame size is stored, or the players would be refreshed against the
  // old one.
  if (FFPlayers) FFPlayers->InvalidateFrameSize();
  SetCanvasFormatToFrame(true);
  FitViewScale();
}

void TMainForm::UpdateStoryboardTiles() {
  if (!TimeLine || FVideoWidth <= 0 || FVideoHeigth <= 0) return;
  // The terms are compared, not the ratio: going from 1280 : 720 to 1920 : 1080 still lays the
  // tiles out again. An unchanged pair is skipped to spare that work. New thumbnails are left to
  // the caller.
  if (TimeLine->StoryBoardRatioX() == FVideoWidth && TimeLine->StoryBoardRatioY() == FVideoHeigth) return;
  SetStoryboardTileRatio(TimeLine, FVideoWidth, FVideoHeigth);
  TimeLine->InvalidateComponent();
  TimeLine->Resize();
}

void TMainForm::SetAutoRatio() { SetAutoRatio(false); }

// Brings the whole window in line with the project's ratio: source size, tiles, view, blurred
// backgrounds, thumbnails. With KeepCurrentTiles, thumbnails that are still right are not made
// again.
void TMainForm::SetAutoRatio(bool KeepCurrentTiles) {
  if (!Editor) return;
  // Taken before anything moves, for the comparison with the size after ApplyViewShape.
  const TPoint ComposedAt = Editor->ComposeSize();
  const TPoint R = Editor->Ratio();
  // A project with a ratio fixed by the user is not decided again and keeps its current source
  // size.
  if ((R.X == 0 && R.Y == 0) || Editor->AutoRatio()) DecideRatioClip(rrSetAuto);
  PanelPlayerResize();
  UpdateStoryboardTiles();
  ApplyViewShape(FVideoWidth, FVideoHeigth);
  // Blurred backgrounds: a clip of the frame's own shape needs none.
  const TPoint Frame(FrameWidth(), FrameHeight());
  // One entry for each clip in list order, so the loop over the indices below can look its clip
  // up. Clips without blur need an entry too.
  std::vector<bool> BlurChanged;
  for (const auto& C : Editor->List) {
    const TPoint Out = C->BlurInfo.OutRatio;
    if (C->BlurInfo.UseBackgroundBlur) {
      if (SameRatio(MeasuredSize(C.get(), NotHalfTurn, true), GetEditorRatio(), 0))
        C->BlurInfo.UseBackgroundBlur = false;
      else
        C->BlurInfo.OutRatio = Frame;
      // True when the blur was just switched off or its output size changed; either makes the
      // clip's present thumbnail wrong.
      BlurChanged.push_back(!C->BlurInfo.UseBackgroundBlur || !(C->BlurInfo.OutRatio == Out));
    } else {
      BlurChanged.push_back(false);
    }
  }
  const bool SameSizes = KeepCurrentTiles && Editor->ComposeSize() == ComposedAt;
  for (int32_t i = 0; i < Editor->Count(); ++i) {
    // A tile is kept only if the composing size is the same, its blur did not change and it
    // already holds a picture. Everything else is queued.
    if (SameSizes && size_t(i) < BlurChanged.size() && !BlurChanged[size_t(i)] && TimeLine && i < TimeLine->FrameList().Count() &&
        !TimeLine->FrameList().GetFrame(i)->Bitmap32->Empty())
      continue;
    ThumbnailQueueAddUnique(i, true);
  }
  if (TimeLine) {
    TimeLine->InvalidateComponent();
    TimeLine->Resize();
  }
  UpdateStatusBar();
}

void TMainForm::SetAutoPrjRatio() {
  // The ratio is settled first, so that the window's resize pass works with the new source size.
  SetAutoRatio();
  FormResize();
}

void TMainForm::FitPlxViewToPanel() {
  // Errors are swallowed, so a caller cannot tell whether the fit took place.
  try {
    ApplyViewShape(FVideoWidth, FVideoHeigth);
  } catch (...) {
  }
}

// Steps 7 and 8 of the ratio command (with clips: the source size; without: the tiles' shape).
void TMainForm::RatioSourceSizeAndFit(TRatioRoutine Routine) {
  const TPoint R = Editor->Ratio();
  if (Editor->Count() > 0) {
    // A fixed ratio keeps the source width and derives the height: width 1920 at 4 : 3 gives 1440.
    // Otherwise the clips decide, which may also change the project's ratio.
    if (R.X > 0 && R.Y > 0 && !Editor->AutoRatio())
      FVideoHeigth = int32_t(Round(double(FVideoWidth) / R.X * R.Y));
    else
      DecideRatioClip(Routine);
    UpdateStoryboardTiles();
  } else {
    try {
      if (TimeLine && R.X > 0 && R.Y > 0) {
        // Without clips the tile's height stays and the width follows: height 90 at 4 : 3 gives
        // 120. Dividing by R.Y is covered by the test above.
        TimeLine->SetStoryBoardRatioX(int32_t(Round(double(TimeLine->StoryBoardRatioY()) / R.Y * R.X)));
        TimeLine->InvalidateComponent();
        TimeLine->Resize();
      }
    } catch (...) {
    }
  }
  PanelPlayerResize();
  // Read again, since DecideRatioClip may have stored a new ratio after R was taken. If it is
  // still 0 : 0, the fallback source size shapes the view.
  const TPoint Now = Editor->Ratio();
  if (Now.X == 0 && Now.Y == 0)
    ApplyViewShape(FVideoWidth, FVideoHeigth);
  else
    ApplyViewShape(Now.X, Now.Y);
}

// The refreshes every ratio routine ends with.
void TMainForm::RatioRefresh() {
  // This also runs inside the callers' catch blocks, where an exception of its own would take the
  // place of the one being reported, so it swallows its errors.
  try {
    for (int32_t i = 0; i < Editor->Count(); ++i) ThumbnailQueueAddUnique(i, false);
    // Left off here; MI_RatioClick and PrjRatioInvalidate switch it on again once they are
    // through.
    if (TimerView) TimerView->SetEnabled(false);
    FUpdatePosition = true;
    FSource32Update = true;
    PanelPLXResize();
  } catch (...) {
  }
}

void TMainForm::SetStoryBoardXY() {
  if (!TimeLine || !Editor) return;
  // If UpdateStoryboardTiles has already given the tiles these terms, nothing is done here and the
  // thumbnails are queued by RatioRefresh instead.
  if (TimeLine->StoryBoardRatioX() == FVideoWidth && TimeLine->StoryBoardRatioY() == FVideoHeigth) return;
  SetStoryboardTileRatio(TimeLine, FVideoWidth, FVideoHeigth);
  for (int32_t i = 0; i < Editor->Count(); ++i) ThumbnailQueueAddUnique(i);
}

// ---- Pan and zoom after a change of the frame's shape ----

void TMainForm::RefitPanZoomRect(TFloatRect& R, bool Start, double W, double H, double FW, double FH) {
  // R holds fractions of the picture, 0 to 1; W x H is the picture and FW x FH the frame. One side
  // of R is changed so that the cut-out has the frame's shape in pixels. Sizes that would lead to
  // a division by zero leave R alone.
  if (W <= 0 || H <= 0 || FW <= 0 || FH <= 0) return;
  const double w = double(R.Right) - double(R.Left), h = double(R.Bottom) - double(R.Top);
  // The height that width w takes in the frame's shape, and the width that height h takes.
  const double ForWidth = w * W / H / FW * FH, ForHeight = h * H / W / FH * FW;
  // Take a half by half rectangle of a 1920 x 1080 picture and a square frame. ForWidth is 0.889
  // and ForHeight 0.281. The start rectangle becomes 0.281 wide, 540 x 540 pixels; the end
  // rectangle becomes 0.889 high, 960 x 960 pixels.
  double nw = w, nh = h;
  // With equal sides the start narrows its width and the end takes a new height. In either branch,
  // a derived side above 1 would leave the picture, so the other side is derived instead.
  if (Start ? h > w : w >= h) {
    if (ForWidth > 1) nw = ForHeight;
    else nh = ForWidth;
  } else {
    if (ForHeight > 1) nh = ForWidth;
    else nw = ForHeight;
  }
  // The side that fits from its near edge keeps it; else the far edge stays; else the picture's end.
  auto Place = [](float& Near, float& Far, double Size) {
    if (double(Near) + Size <= 1)
      Far = float(double(Near) + Size);
    else if (double(Far) - Size >= 0)
      Near = float(double(Far) - Size);
    else {
      Far = 1;
      Near = float(1 - Size);
    }
  };
  // In the example above the end's height of 0.889 fits neither from a top of 0.25 nor up to a
  // bottom of 0.75, so it is set against the picture's end: 0.111 to 1.
  Place(R.Left, R.Right, nw);
  Place(R.Top, R.Bottom, nh);
}

void TMainForm::UpdateItemPanZoomForRatio(int32_t Index, bool Refit) {
  if (!Editor || Index < 0 || Index >= Editor->Count()) return;
  TVideoItem* C = Editor->List[size_t(Index)].get();
  // Set for every clip, with or without pan and zoom, hence before the return below. The frame
  // must have its new size by now, which is why MI_RatioClick calls this after
  // RatioSourceSizeAndFit.
  C->BlurInfo.OutRatio = TPoint(_FFrameWidth, _FFrameHeight);
  if (!C->PanZoomInfo.Apply || (C->TypeItem != tiVideo && C->TypeItem != tiPhoto)) return;
  if (C->TypeItem == tiVideo && TimerView && !(FFPlayers && FFPlayers->Playing())) TimerView->Tag = 5;
  // Measured without the crop; the quarter turn counts, and with it whether the clip is upright.
  TPoint S = ClipStoredSize(C);
  if (QuarterTurn(C->GetAngleRotate())) std::swap(S.X, S.Y);
  const bool Vert = S.X < S.Y;
  TPanZoomInfo& P = C->PanZoomInfo;
  // Preset 1 has its two rectangles reshaped in place, and only on Refit. Higher presets with a
  // name are loaded afresh from their file; the rest stay as they are.
  if (P.PresetIndex == 1 && Refit) {
    RefitPanZoomRect(P.RectBgn, true, S.X, S.Y, _FFrameWidth, _FFrameHeight);
    RefitPanZoomRect(P.RectEnd, false, S.X, S.Y, _FFrameWidth, _FFrameHeight);
  } else if (P.PresetIndex > 1 && !P.PresetName.isEmpty()) {
    // The stored name may be a path with backslashes, which QFileInfo splits only on Windows, so
    // they are turned first. Only the last suffix is dropped: sets\Zoom.in.dat gives Zoom.in.
    const QString Name = QFileInfo(QString(P.PresetName).replace(QLatin1Char('\\'), QLatin1Char('/'))).completeBaseName();
    // Upright and lying pictures have separate preset folders, so a turned clip can load another
    // file of the same name.
    const QString File = PanZoomPresetsFolder(Vert) + Name + QStringLiteral(".dat");
    C->LoadMotionPreset(P, File, C->OrigSize, PanZoomPresetKeepsShape(File), this);
  }
}

void TMainForm::UpdateAllPanZoomForRatio(bool Refit) {
  if (!Editor) return;
  for (int32_t i = 0; i < Editor->Count(); ++i) UpdateItemPanZoomForRatio(i, Refit);
}

// ---- Taking a clip's turn back ----

void TMainForm::MI_RotateResetClick() {
  if (TimeLine && TimeLine->FrameIndex() >= 0) ResetItemRotation(TimeLine->FrameIndex());
}

// Sets the clip's angle to 0 through the shared effects manager: the clip's effects are loaded
// into it, changed there and saved back as a string. A clip that is not turned only gets the
// refreshes at the end.
void TMainForm::ResetItemRotation(int32_t Index) {
  if (!Editor || !ManagerEffects || Index < 0 || Index >= Editor->Count()) return;
  StopWhatPlays();
  LockWindowUpdateNested(this);
  try {
    TVideoItem* C = Editor->List[size_t(Index)].get();
    if (C->GetAngleRotate() != 0) {
      ManagerEffects->LoadFromString(C->EffectsData, true, false);
      ManagerEffects->SetFrameIndex(Index);
      bool Locked = false;
      if (HistoryManager && !HistoryManager->Locked()) {
        // The record has to be taken before the angle changes, so that undo brings the turn back.
        // The lock then covers the changes below, and it is released only if this call took it.
        HistoryManager->AddRecord(thssrtStandard);
        HistoryManager->Lock();
        Locked = true;
      }
      ManagerEffects->SetAngleRotate(0);
      C->EffectsData = ManagerEffects->SaveToString();
      if (C->PositionInfo.Tp == 2) std::swap(C->PositionInfo.Width, C->PositionInfo.Height);
      ThumbnailQueueAddUnique(Index);
      if (Locked) HistoryManager->Unlock();
      UndoRedoTestEnable();
      Editor->Modified = true;
      // The second timeline can hold fewer frames than the project has clips.
      if (TimeLineEx && Index < TimeLineEx->FrameList().Count())
        TimeLineEx->FrameList().GetFrame(Index)->SetRotateIconVisible(false);
      Editor->UpdateMiniPreview(Index);
      if (ReloadClipSlot(Index)) CheckStretchHintForClip(Index, 0);
      RefreshEffectsSourceFrame(Index);
      ReloadMainSlotAfterTurn(false);
      // Follows the saving of the new angle, because the turn counts in the measured size: a
      // deciding 1920 x 1080 video that gave 1080 : 1920 now gives 1920 : 1080.
      SetAutoRatio();
      RefitCurrentPanZoomAfterTurn(Index);
    }
  } catch (...) {
    AppLog->LogE(QStringLiteral("ResetItemRotation Except"));
  }
  // Reached after a failure too, so the preview and the panels are refreshed and the window is
  // unfrozen either way.
  KickPreview();
  RefreshPropertiesPanel();
  SpeedButtonsToolsTestEnable();
  LockWindowUpdateNested(nullptr);
}

// ---- The stretch-in-frame hint ----

void TMainForm::TestHintStretchInFrame() {
  // Looks for the first clip in list order that sits in one of the three player slots and starts
  // the hint if its shape does not match the project's.
  if (!ProgramOptions.FormHintStretchInFrame || !FFPlayers || !Editor) return;
  for (const auto& C : Editor->List)
    for (int32_t Slot = 0; Slot < 3; ++Slot) {
      TPlayerContext* Ctx = FFPlayers->GetPlayerContext(Slot);
      if (!Ctx || Ctx->VideoItem() != C.get()) continue;
      if (C->TypeItem == tiVideo || C->TypeItem == tiPhoto) {
        TPoint S(int32_t(C->VideoSize.X), int32_t(C->VideoSize.Y));
        // The angle comes from the player's own effects, not from the clip's stored ones.
        const int32_t Angle = Ctx->EffectsManager() ? Ctx->EffectsManager()->AngleRotate() : 0;
        if (NotHalfTurn(Angle)) std::swap(S.X, S.Y);
        if (!SameRatio(S, GetEditorRatio(), 5)) {
          ProgramOptions.HintStretchInFrame = true;
          if (TimerHintStretchInFrame) TimerHintStretchInFrame->SetEnabled(true);
        }
      }
      // The search ends at the first clip found in a slot, whatever its kind and whether or not
      // the hint was raised.
      return;
    }
}

// ---- The clips' previews after a ratio change ----

void TMainForm::ScheduleMiniPreviews() {
  // Makes a list of the clips whose previews are due and lets a timer work through it one clip at
  // a time, so the window stays usable. A new call replaces a list that is not finished.
  if (!Editor || !TimeLine) return;
  FMiniPreviewIds.clear();
  FMiniPreviewNext = 0;
  TFrameList& Frames = TimeLine->FrameList();
  // Ids are stored rather than indices, because clips can be moved or removed between two steps.
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (const TFrame* F = Frames.GetFrame(i); F && F->DataPointer) FMiniPreviewIds.push_back(F->DataPointer->ID());
  if (FMiniPreviewIds.empty()) return;
  // Created on first use and kept; later calls only start it again.
  if (!TimerMiniPreviews) {
    TimerMiniPreviews = new TTimer(this);
    TimerMiniPreviews->setObjectName(QStringLiteral("TimerMiniPreviews"));
    TimerMiniPreviews->OnTimer = [this](TObject*) {
      try {
        MiniPreviewsStep();
      } catch (...) {
        AppLog->LogE(QStringLiteral("MiniPreviewsStep Except"));
      }
    };
  }
  TimerMiniPreviews->SetInterval(1);
  TimerMiniPreviews->SetEnabled(true);
}

// The storyboard index of the clip with Id, -1 when it is gone.
static int32_t FrameIndexOfId(IStoryboard* Board, int32_t Id) {
  // Searched anew at each step, since the index may have changed after the list was made. Frames
  // without a clip are passed over.
  TFrameList& Frames = Board->FrameList();
  for (int32_t i = 0; i < Frames.Count(); ++i)
    if (const TFrame* F = Frames.GetFrame(i); F && F->DataPointer && F->DataPointer->ID() == Id) return i;
  return -1;
}

void TMainForm::MiniPreviewsStep() {
  if (FMiniPreviewNext >= FMiniPreviewIds.size() || !Editor || !TimeLine) return DropMiniPreviews();
  // Not while playing or while a project command runs: the step comes back later.
  const bool Wait = FProjectBusy || Editor->PrjLoadFlag() || (FFPlayers && FFPlayers->Playing());
  // While waiting it looks again every 100 ms and takes nothing off the list.
  TimerMiniPreviews->SetInterval(Wait ? 100 : 1);
  if (Wait) return;
  // The position moves on before the preview is made, so a clip whose preview throws is skipped
  // rather than tried again at each tick.
  const int32_t Index = FrameIndexOfId(TimeLine, FMiniPreviewIds[FMiniPreviewNext++]);
  if (Index >= 0) Editor->UpdateMiniPreviewAt(Index, false);
  if (FMiniPreviewNext >= FMiniPreviewIds.size()) DropMiniPreviews();
}

void TMainForm::FlushMiniPreviews() {
  if (!Editor || !TimeLine) return DropMiniPreviews();
  // Makes the rest at once for a caller that needs them now, without the waiting conditions of
  // MiniPreviewsStep. With an empty list it does nothing but stop the timer.
  while (FMiniPreviewNext < FMiniPreviewIds.size()) {
    const int32_t Index = FrameIndexOfId(TimeLine, FMiniPreviewIds[FMiniPreviewNext++]);
    if (Index >= 0) Editor->UpdateMiniPreviewAt(Index, false);
  }
  DropMiniPreviews();
}

// Can be called at any time, also before the timer exists or when the list is already empty.
void TMainForm::DropMiniPreviews() {
  FMiniPreviewIds.clear();
  FMiniPreviewNext = 0;
  if (TimerMiniPreviews) TimerMiniPreviews->SetEnabled(false);
}

void TMainForm::MI_RatioClick() {
  if (!Editor) return;
  // MiniPreviewsStep tests this flag and holds back while the command runs.
  TProjectBusy Busy(FProjectBusy);
  // Called by a load for the ratio it read: the canvas and the clips are not the project's yet, so
  // nothing is written back from them and no picture is made.
  const bool Loading = Editor->PrjLoadFlag();
  // Declared outside the block because Finish reads them by reference and the tracking event needs
  // two of them after the freeze has ended.
  bool Snapshot = false;
  QString Label;
  int64_t Position = 0;
  {
    TRatioCommandScope Scope(this);
    if (FFPlayers && FFPlayers->Playing()) ButtonPlayClick();
    FrameAudioRecordStop();
    // Runs on success and on failure alike. It sees the values as they are at that moment: after
    // an early failure Position is still 0, and the history is unlocked only if it was locked
    // here.
    auto Finish = [&] {
      RatioRefresh();
      UpdateStatusBar();
      if (Editor->Count() > 0 && !Loading) {
        if (TimerView) TimerView->SetEnabled(false);
        if (FFPlayers) FFPlayers->ForcedSeek = true;
        FFPlayersSeekThread(Position, true, true);
        FUpdatePosition = true;
        TimerViewTimer();
      }
      if (Snapshot && HistoryManager) HistoryManager->Unlock();
    };
    try {
      // Used when no item is checked, which can happen since the pop-up clears the checks each
      // time it opens.
      int Item = rmi16x9;
      for (size_t i = 0; i < RatioMenuItems.size(); ++i)
        if (RatioMenuItems[i] && RatioMenuItems[i]->isChecked()) Item = int(i);
      const TPoint Fixed[5] = {TPoint(0, 0), TPoint(16, 9), TPoint(4, 3), TPoint(1, 1), TPoint(9, 16)};
      // Limits each term to 1 to 3840, so an unset custom ratio of 0 : 0 becomes 1 : 1 and a term
      // of 5000 becomes 3840.
      const TPoint Wanted = Item == rmiXxY ? TPoint(std::clamp(CustomRatio.X, 1, 3840), std::clamp(CustomRatio.Y, 1, 3840))
                                           : Fixed[Item];
      const TPoint Current = Editor->Ratio();
      // Choosing auto counts as a change even in an auto project once a clip has given it a ratio
      // such as 1920 : 1080, because the ratio is reset to 0 : 0 and decided again.
      const bool Differs = Item == rmiAuto ? (Current.X != 0 || Current.Y != 0 || !Editor->AutoRatio())
                                           : (Wanted.X != Current.X || Wanted.Y != Current.Y);
      if (Differs && HistoryManager) {
        // Recorded before the ratio is written, so undo returns to the old one. The lock lasts
        // until Finish.
        HistoryManager->AddRecord(thssrtStandard);
        HistoryManager->Lock();
        Snapshot = true;
      }
      PlxUnselectActiveLayers();
      if (!Loading) SaveTemplate();
      const TPoint Old = Editor->Ratio();
      // For auto this stores 0 : 0; RatioSourceSizeAndFit then lets the clips decide and may store
      // their size.
      Editor->SetRatio(Wanted);
      Editor->SetAutoRatio(Item == rmiAuto);
      if (Editor->Count() > 0 && (Editor->Ratio().X != Old.X || Editor->Ratio().Y != Old.Y)) Editor->Modified = true;
      Label = QLatin1String(RatioLabels[Item]);
      RatioSourceSizeAndFit(rrRatioClick);
      Position = Editor->Count() > 0 && TimeLine ? TimeLine->TimePosition() * 1000 : 0;
      if (Editor->Count() > 0 && !Loading) {
        // Needs the frame size that RatioSourceSizeAndFit has just set.
        UpdateAllPanZoomForRatio(true);
        SetStoryBoardXY();
        // The storyboard thumbnails come from the renderer (queued below), the previews later.
        ScheduleMiniPreviews();
        if (TimeLine && FFPlayers && !FFPlayers->Playing())
          if (TVideoItem* C = Editor->FrameItem(TimeLine->FrameIndex()))
            if (C->PanZoomInfo.Apply || C->TypeItem == tiTitle) FFPlayers->SetFilePlayIndex(-1);
      }
    } catch (...) {
      // The history has to be unlocked and the view restored before the exception goes on to the
      // menu's handler.
      Finish();
      throw;
    }
    Finish();
  }
  // Stands outside the block, so painting and the thumbnail renderer are running again by now.
  TestHintStretchInFrame();
  if (Snapshot) TTrackingAPI::SendEvent(QStringLiteral("OptARatio"), Label);
  SpeedButtonsToolsTestEnable();
  FUpdatePosition = true;
  if (TimerView) TimerView->SetEnabled(true);
}

void TMainForm::PrjRatioInvalidate() {
  if (!Editor) return;
  try {
    PlxUnselectActiveLayers();
    // Fits the source size and the view to the ratio the project already has; unlike MI_RatioClick
    // it chooses no ratio and adds no history record.
    if (Editor->Count() > 0) RatioSourceSizeAndFit(rrPrjInvalidate);
    if (Editor->Count() > 0) {
      SetStoryBoardXY();
      ScheduleMiniPreviews();
      if (TimerView) TimerView->SetEnabled(false);
    }
    // Released on both ways out of the template load, and before the refreshes that follow.
    LockWindowUpdateNested(this);
    try {
      LoadPlxTemplateFromString(false, QString());
    } catch (...) {
      LockWindowUpdateNested(nullptr);
      throw;
    }
    LockWindowUpdateNested(nullptr);
  } catch (...) {
    // The same closing steps as on success, so a failed template does not leave the view timer
    // off.
    RatioRefresh();
    UpdateStatusBar();
    if (TimerView) TimerView->SetEnabled(true);
    throw;
  }
  RatioRefresh();
  UpdateStatusBar();
  if (TimerView) TimerView->SetEnabled(true);
}

void TMainForm::InvalidateRatio() {
  try {
    if (!Editor || !TimeLine) return;
    // Without clips there is nothing to measure, so the empty storyboard is only laid out again.
    if (Editor->Count() == 0) {
      TimeLine->InvalidateComponent();
      TimeLine->Resize();
      return;
    }
    const TPoint R = Editor->Ratio();
    // This routine measures the deciding clip without its crop.
    if ((R.X == 0 && R.Y == 0) || Editor->AutoRatio()) DecideRatioClip(rrInvalidate);
    if (FVideoWidth <= 0 || FVideoHeigth <= 0) return;
    if (TimeLine->StoryBoardRatioX() == FVideoWidth && TimeLine->StoryBoardRatioY() == FVideoHeigth) return;
    SetStoryboardTileRatio(TimeLine, FVideoWidth, FVideoHeigth);
    SaveTemplate();
    // The selection is remembered because clip 0 is selected first. If nothing was selected, clip
    // 0 remains selected.
    const int32_t Kept = TimeLine->FrameIndex();
    for (int32_t i = 0; i < Editor->Count(); ++i) ThumbnailQueueAddUnique(i, true);
    TimeLine->SelectFrame(0, false, true);
    if (Kept >= 0) TimeLine->SelectFrame(Kept, false, true);
  } catch (...) {
    AppLog->LogE(QStringLiteral("InvalidateRatio Except"));
  }
}
