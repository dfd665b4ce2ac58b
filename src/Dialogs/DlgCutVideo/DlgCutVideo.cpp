/*
 * Lets the user choose the part of a video or audio file to keep, with a player for the preview
 * and a bar that holds both marks in microseconds. Dragged handles, held arrows and typed times
 * change the marks on the bar, and the texts are then rebuilt from it. These changes ask for a
 * delayed seek through RestartSeek; FCutFlag tells that the preview stands at a mark, and
 * FOldPosition keeps the place to go back to. SetIsAudio must come before Prepare, because loading
 * branches on it. The caller's marks change only through WriteBack after an accepted run.
 */
#include "Dialogs/DlgCutVideo/DlgCutVideo.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "engine/media/OldBackend.h"
#include "engine/media/ConversionTypes.h"
#include "engine/preview/ClipPlayer.h"
#include "engine/timeline/PaintBoxWaveData.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "foundation/Utils.h"
#include "foundation/AppLog.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "platform/base/Registry.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/RenderTarget.h"
#include "platform/widgets/ExtCtrls.h"

namespace {

TImageButton* CutVideoButton(QWidget* Parent, const char* Name, const QString& Icon, const QString& Hint, int32_t Size,
                             int32_t Tag = 0, const QString& DownIcon = QString()) {
  return NewSkinIconButton(Parent, Name, Icon, Size, Tag, Hint, DownIcon);
}

QLabel* CutVideoLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

// A time half of the cut text in µs: blanks read 0, an empty half 0.
int64_t CutTextHalf(const QString& Half) {
  // A negative answer counts as 0, and milliseconds become the microseconds the bar uses:
  // 00:00:01.500 gives 1500000.
  const int64_t Ms = TimeTextToMilliseconds(Half.trimmed());
  return std::max<int64_t>(Ms, 0) * 1000;
}

}  // namespace

TFormCutVideo::TFormCutVideo(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormCutVideo"));
  setMinimumSize(800, 600);
  resize(880, 640);

  PreviewStack = new QStackedWidget(this);
  PreviewStack->setObjectName(QStringLiteral("PreviewStack"));
  PanelPreview = new TRenderTargetWidget(PreviewStack);
  PanelPreview->setObjectName(QStringLiteral("PanelPreview"));
  ImagePreview = new QLabel(PreviewStack);
  ImagePreview->setObjectName(QStringLiteral("ImagePreview"));
  ImagePreview->setAlignment(Qt::AlignCenter);
  ImagePreview->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("music"), 160, 160, SkinTextDim)));
  ImagePreview->setStyleSheet(QStringLiteral("background-color: #0B0D12;"));
  // PanelPreview is added first, and QStackedWidget shows its first page by itself, so the video
  // surface is current until SetIsAudio switches to the music picture.
  PreviewStack->addWidget(PanelPreview);
  PreviewStack->addWidget(ImagePreview);

  PanelCutHint = new TPanel(this);
  PanelCutHint->setObjectName(QStringLiteral("PanelCutHint"));
  LabelCutHint = CutVideoLabel(PanelCutHint, "LabelCutHint",
                               QStringLiteral("Для обрезки видео передвигайте синие маркеры внизу плеера."));
  ButtonCloseCutHint = new QPushButton(QStringLiteral("×"), PanelCutHint);
  ButtonCloseCutHint->setObjectName(QStringLiteral("ButtonCloseCutHint"));
  ButtonCloseCutHint->setFixedSize(24, 24);
  auto* HintRow = new QHBoxLayout(PanelCutHint);
  HintRow->setContentsMargins(10, 4, 4, 4);
  HintRow->addWidget(LabelCutHint, 1);
  HintRow->addWidget(ButtonCloseCutHint);
  connect(ButtonCloseCutHint, &QPushButton::clicked, this, [this] { ButtonCloseCutHintClick(); });

  LabelTime = CutVideoLabel(this, "LabelTime", QStringLiteral("00:00:00.000"));
  LabelDuration = CutVideoLabel(this, "LabelDuration", QStringLiteral("00:00:00.000"));
  PaintBoxWaveData = new TPaintBoxWaveData(this);
  PaintBoxWaveData->setObjectName(QStringLiteral("PaintBoxWaveData"));
  PaintBoxWaveData->setFixedHeight(40);
  ProgressBar = new TPosbar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  SkinCutPosbar(ProgressBar);
  // A drag arrives in three phases: the first remembers whether the player ran and pauses it, the
  // second follows the mouse with delayed seeks, the last does the final seek and resumes play if
  // it ran before.
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosBegin(S); };
  ProgressBar->OnChangePosMoving = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosMoving(S); };
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState S, int64_t) { ProgressBarChangePosEnd(S); };
  auto* BarColumn = new QVBoxLayout;
  BarColumn->setSpacing(0);
  BarColumn->addWidget(PaintBoxWaveData);
  BarColumn->addWidget(ProgressBar);
  auto* BarRow = new QHBoxLayout;
  BarRow->addWidget(LabelTime, 0, Qt::AlignBottom);
  BarRow->addLayout(BarColumn, 1);
  BarRow->addWidget(LabelDuration, 0, Qt::AlignBottom);

  CutBeginButton = new QPushButton(QStringLiteral("Установить как начало обрезки"), this);
  CutBeginButton->setObjectName(QStringLiteral("CutBeginButton"));
  CutEndButton = new QPushButton(QStringLiteral("Установить как конец обрезки"), this);
  CutEndButton->setObjectName(QStringLiteral("CutEndButton"));
  connect(CutBeginButton, &QPushButton::clicked, this, [this] { CutBeginButtonClick(); });
  connect(CutEndButton, &QPushButton::clicked, this, [this] { CutEndButtonClick(); });
  // The tags 1 to 4 select the case in UpDownStep: begin later, begin earlier, end later, end
  // earlier. A changed tag here has to be changed there too.
  ButtonUpLeft = CutVideoButton(this, "ButtonUpLeft", QStringLiteral("arrowright"),
                                QStringLiteral("Увеличить  время начала обрезки"), 26, 1);
  ButtonDownLeft = CutVideoButton(this, "ButtonDownLeft", QStringLiteral("arrowleft"),
                                  QStringLiteral("Уменьшить время начала обрезки"), 26, 2);
  ButtonUpRight = CutVideoButton(this, "ButtonUpRight", QStringLiteral("arrowright"),
                                 QStringLiteral("Увеличить время  конца обрезки"), 26, 3);
  ButtonDownRight = CutVideoButton(this, "ButtonDownRight", QStringLiteral("arrowleft"),
                                   QStringLiteral("Уменьшить время  конца обрезки"), 26, 4);
  // The arrows listen to press and release instead of a click, because holding one down repeats
  // the step through TimerUpDown until the release.
  for (TImageButton* B : {ButtonUpLeft, ButtonDownLeft, ButtonUpRight, ButtonDownRight}) {
    B->OnMouseDown = [this, B](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ArrowMouseDown(B); };
    B->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ArrowMouseUp(); };
  }
  sLabelFX1 = CutVideoLabel(this, "sLabelFX1", QStringLiteral("Время обрезки:"));
  CutEdit = new QLineEdit(this);
  CutEdit->setObjectName(QStringLiteral("CutEdit"));
  // Digits that may stay blank, the separators kept in the text, blanks shown as " ".
  CutEdit->setInputMask(QStringLiteral("00:00:00.000 - 00:00:00.000; "));
  // 27 characters are two times of 12 each and the 3 of the separator. CutEditChange relies on
  // this layout when it compares the caret with 12 and 13.
  CutEdit->setMaxLength(27);
  CutEdit->setText(QStringLiteral("00:00:00.000 - 00:00:00.000"));
  CutEdit->setAlignment(Qt::AlignCenter);
  // The width is measured on the full text set just above, so both times fit without scrolling.
  CutEdit->setMinimumWidth(CutEdit->fontMetrics().horizontalAdvance(CutEdit->text()) + 24);
  // textEdited comes only from the user's typing, not from setText, so texts rewritten by
  // UpdateCutTexts do not come back as edits. On leaving the field, editingFinished replaces
  // whatever was typed with the marks the bar really holds.
  connect(CutEdit, &QLineEdit::textEdited, this, [this] { CutEditChange(); });
  connect(CutEdit, &QLineEdit::editingFinished, this, [this] { UpdateCutTexts(); });
  auto* CutRow = new QHBoxLayout;
  CutRow->addStretch(1);
  CutRow->addWidget(ButtonDownLeft);
  CutRow->addWidget(ButtonUpLeft);
  CutRow->addSpacing(6);
  CutRow->addWidget(sLabelFX1);
  CutRow->addWidget(CutEdit);
  CutRow->addSpacing(6);
  CutRow->addWidget(ButtonDownRight);
  CutRow->addWidget(ButtonUpRight);
  CutRow->addStretch(1);

  SoundButton = CutVideoButton(this, "SoundButton", QStringLiteral("volume"), QStringLiteral("Выключить звук"), 34, 0,
                               QStringLiteral("mute"));
  SoundButton->OnClick = [this](TObject*) { SoundButtonClick(); };
  ButtonBackStep = CutVideoButton(this, "ButtonBackStep", QStringLiteral("stepback"), QString(), 34);
  ButtonBackStep->OnClick = [this](TObject*) { ButtonBackStepClick(); };
  ButtonPlay = CutVideoButton(this, "ButtonPlay", QStringLiteral("play"), QString(), 40, 0, QStringLiteral("pause"));
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  ButtonNextStep = CutVideoButton(this, "ButtonNextStep", QStringLiteral("stepnext"), QString(), 34);
  ButtonNextStep->OnClick = [this](TObject*) { ButtonNextStepClick(); };
  LabelCutDuration = CutVideoLabel(this, "LabelCutDuration", QStringLiteral("Длительность эффекта:   00:00:00.000"));
  ButtonSave = new QPushButton(QStringLiteral("Применить"), this);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonSave->setDefault(true);
  ButtonClose = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  connect(ButtonSave, &QPushButton::clicked, this, &QDialog::accept);
  connect(ButtonClose, &QPushButton::clicked, this, &QDialog::reject);
  auto* PlayRow = new QHBoxLayout;
  PlayRow->addWidget(CutBeginButton);
  PlayRow->addStretch(1);
  PlayRow->addWidget(ButtonBackStep);
  PlayRow->addWidget(ButtonPlay);
  PlayRow->addWidget(ButtonNextStep);
  PlayRow->addStretch(1);
  PlayRow->addWidget(CutEndButton);
  auto* BottomRow = new QHBoxLayout;
  BottomRow->addWidget(SoundButton);
  BottomRow->addSpacing(10);
  BottomRow->addWidget(LabelCutDuration);
  BottomRow->addStretch(1);
  BottomRow->addWidget(ButtonSave);
  BottomRow->addWidget(ButtonClose);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(PreviewStack, 1);
  Layout->addWidget(PanelCutHint);
  Layout->addLayout(BarRow);
  Layout->addLayout(CutRow);
  Layout->addLayout(PlayRow);
  Layout->addLayout(BottomRow);

  // Each timer starts switched off and calls one method of this window. The one-shot ones switch
  // themselves off in their handler; ProgressTimer and TimerUpDown go on ticking until other code
  // stops them.
  auto MakeTimer = [this](int32_t Interval, void (TFormCutVideo::*Handler)()) {
    auto* T = new TTimer(this);
    T->SetInterval(Interval);
    T->SetEnabled(false);
    T->OnTimer = [this, Handler](TObject*) { (this->*Handler)(); };
    return T;
  };
  ProgressTimer = MakeTimer(30, &TFormCutVideo::ProgressTimerTimer);
  SeekTimer = MakeTimer(200, &TFormCutVideo::SeekTimerTimer);
  TimerAutoPlay = MakeTimer(400, &TFormCutVideo::TimerAutoPlayTimer);
  TimerUpDown = MakeTimer(400, &TFormCutVideo::TimerUpDownTimer);
  TimerRepaint = MakeTimer(300, &TFormCutVideo::TimerRepaintTimer);

  // The player is built after the widgets and timers, because its callbacks reach for ProgressBar,
  // LabelTime, ButtonPlay and ProgressTimer.
  Player = std::make_unique<TMyFFPlayer>();
  Player->SetVideoPanel(PanelPreview);
  Player->SetOnPosition([this](TObject*, int64_t Position) { PlayerPosition(Position); });
  Player->OnState = [this](TObject*, TPlayState State) { PlayerState(int32_t(State)); };

  // The hint shows until the user closed it once; a value that is no Boolean shows it.
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg) && Reg.ValueExists(QLatin1String(HintValue)))
      PanelCutHint->setVisible(Reg.ReadBool(QLatin1String(HintValue), true));
  } catch (...) {
  }
}

// The timers stop first, since their handlers use the player. The player is then released
// explicitly while PanelPreview, the surface it was given, still exists: Qt deletes the child
// widgets only later, in the base destructor.
TFormCutVideo::~TFormCutVideo() {
  ProgressTimer->SetEnabled(false);
  SeekTimer->SetEnabled(false);
  TimerRepaint->SetEnabled(false);
  TimerUpDown->SetEnabled(false);
  TimerAutoPlay->SetEnabled(false);
  PaintBoxWaveData->StopExtract();
  try {
    Player->Stop(true);
  } catch (...) {
  }
  Player.reset();
}

// Besides choosing the preview page, this flag decides how LoadFile finds the step and length, and
// whether the set buttons read the bar or the player. It therefore has to be set before the file
// is loaded.
void TFormCutVideo::SetIsAudio(bool Value) {
  if (Value == FIsAudio) return;
  FIsAudio = Value;
  PreviewStack->setCurrentWidget(Value ? static_cast<QWidget*>(ImagePreview) : PanelPreview);
}

int64_t TFormCutVideo::MaxTime() const { return ProgressBar->Max(); }

int32_t TFormCutVideo::ShowModalEx(const QString& Title, const QString& FileName, const TCropInfo& CropInfo,
                                   int32_t AngleRotate, int64_t& CutBegin, int64_t& CutEnd, int64_t MaxDuration,
                                   bool Mute, double FrameDuration) {
  // Prepare receives the marks by value, so a cancelled window leaves the caller's CutBegin and
  // CutEnd as they were.
  Prepare(Title, FileName, CropInfo, AngleRotate, CutBegin, CutEnd, MaxDuration, Mute, FrameDuration);
  const int32_t Result = exec();
  if (Result == QDialog::Accepted) WriteBack(CutBegin, CutEnd);
  return Result;
}

void TFormCutVideo::Prepare(const QString& Title, const QString& FileName, const TCropInfo& CropInfo,
                            int32_t AngleRotate, int64_t CutBegin, int64_t CutEnd, int64_t MaxDuration, bool Mute,
                            double FrameDuration) {
  CutModified = false;
  // A step that is not finite or negative is read from the file.
  FFrameDuration = std::isfinite(FrameDuration) && FrameDuration > 0 ? FrameDuration : 0;
  // The smallest cut is two frames: a frame of 40000 µs gives 80000. With an unknown step this is
  // 0 for now, and LoadFile computes it again.
  FMinCutSize = Round(2 * FFrameDuration);
  // Rotation and crop are handed over before the file is opened.
  Player->SetAngleRotate(AngleRotate);
  Player->CropInfo = CropInfo;
  LoadFile(FileName, CutBegin, CutEnd, MaxDuration);
  Player->SetMute(Mute);
  // The button takes its state from the player after SetMute, not from the argument, so it shows
  // what the player really does. Tag 1 means muted, and ApplyMuteFromButton later relies on it.
  SoundButton->Tag = Player->Mute() ? 1 : 0;
  SoundButton->SetDown(SoundButton->Tag == 1);
  SoundButton->setToolTip(SoundButton->Tag == 1 ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
  setWindowTitle(Title);
  // This must follow LoadFile, which sets the bar's maximum. The wave extraction is given that
  // length in milliseconds, hence the division by 1000.
  PaintBoxWaveData->ExtractFile(FileName, MaxTime() / 1000);
}

// Copies back only marks that really moved. CutModified is also set by edits that end where they
// began, so each mark is compared as well: against a passed 1000000, a bar at 1000039 leaves the
// caller's value and one at 1000040 replaces it. This keeps the rounding of the bar or the texts
// from altering an untouched mark.
void TFormCutVideo::WriteBack(int64_t& CutBegin, int64_t& CutEnd) const {
  if (!CutModified) return;
  if (std::llabs(ProgressBar->CutBegin() - CutBegin) >= 40) CutBegin = ProgressBar->CutBegin();
  if (std::llabs(ProgressBar->CutEnd() - CutEnd) >= 40) CutEnd = ProgressBar->CutEnd();
}

// Opens the file, settles the frame step and the length, then places the marks. A failure is
// reported in a message box and does not stop the method: the bar still gets MaxDuration, or a
// length from the player or probe, and the window stays usable for closing.
void TFormCutVideo::LoadFile(const QString& FileName, int64_t CutBegin, int64_t CutEnd, int64_t MaxDuration) {
  try {
    if (!Player->OpenFile(FileName, false))
      throw Exception(QStringLiteral("Файл не открывается: ") + FileName);
    if (FFrameDuration <= 0) {
      const int64_t F = Player->GetFrameDuration();
      // A stream without a frame rate steps 25 frames a second.
      FFrameDuration = F > 0 ? double(F) : 40000.0;
      FMinCutSize = Round(2 * FFrameDuration);
    }
    // For audio, the step becomes the length of one decoded block, replacing even a step the
    // caller gave: 1024 samples at 48000 Hz make about 21333 µs. The stream length is needed only
    // when the caller gave no MaxDuration.
    if (FIsAudio) {
      TFFDecoder Probe;
      if (Probe.LoadFile(FileName)) {
        if (Probe.DecodeAudio()) {
          const TWaveInfo& W = Probe.WaveInfo();
          if (W.SampleRate > 0) FFrameDuration = double(W.Samples) * 1000000.0 / W.SampleRate;
        }
        if (MaxDuration <= 0) {
          const TAudioStreamInfo A = Probe.FirstAudioStreamInfo();
          const int64_t Length = A.DurationScaled > 0 ? A.DurationScaled : A.Duration;
          if (Length >= 0) ProgressBar->SetMax(Length);
        }
        Probe.CloseFile();
      }
      if (FFrameDuration <= 0) FFrameDuration = 50000;
    }
    RefitPicture();
  } catch (const Exception& E) {
    MsgBox(QStringLiteral("Не удалось загрузить файл, возможно он поврежден.\r\n") + E.ClassName() +
               QStringLiteral(" :") + E.Message(),
           48);
  } catch (const std::exception& E) {
    MsgBox(QStringLiteral("Не удалось загрузить файл, возможно он поврежден.\r\nException :") +
               QString::fromUtf8(E.what()),
           48);
  }
  // The bar: the given length, else what the player (or the probe) found; 0 when nothing opened.
  if (MaxDuration > 0)
    ProgressBar->SetMax(MaxDuration);
  else if (!FIsAudio || ProgressBar->Max() <= 0)
    ProgressBar->SetMax(std::max<int64_t>(Player->Duration(), 0));
  // The limits go in before the marks: maximum, then smallest cut, then end and begin. A mark of 0
  // or less means not set, which gives the whole length.
  ProgressBar->SetMinCutSize(FMinCutSize);
  // The end first, so that a begin beyond the old end is not held back by it.
  ProgressBar->SetCutEnd(CutEnd > 0 ? CutEnd : ProgressBar->Max());
  ProgressBar->SetCutBegin(CutBegin > 0 ? CutBegin : 0);
  ProgressBar->SetPosition(0);
  FFileName = FileName;
  UpdateCutTexts();
}

QString TFormCutVideo::CutDurationText() const {
  return (FIsAudio ? QStringLiteral("Длительность аудио:") : QStringLiteral("Длительность видео:")) +
         QLatin1Char(' ') + MicrosecondsToTimeText(ProgressBar->CutEnd() - ProgressBar->CutBegin(), true, true);
}

void TFormCutVideo::UpdateCutTexts() {
  // Rebuilds the texts from the bar. setText moves the caret to the end, so its place is saved and
  // put back while the user is in the field; otherwise each typed digit would throw the caret out
  // of position.
  FUpdatingTexts = true;
  const int32_t Caret = CutEdit->cursorPosition();
  CutEdit->setText(MicrosecondsToTimeText(ProgressBar->CutBegin(), true, true) + QStringLiteral(" - ") +
                   MicrosecondsToTimeText(ProgressBar->CutEnd(), true, true));
  if (CutEdit->hasFocus()) CutEdit->setCursorPosition(Caret);
  FUpdatingTexts = false;
  const int64_t PlayerLength = Player->Duration();
  // The label shows the shorter of the bar's and the player's length, or the bar's alone when the
  // player knows none.
  LabelDuration->setText(FormatMediaTime(PlayerLength > 0 ? std::min(MaxTime(), PlayerLength) : MaxTime(), true, true));
  LabelCutDuration->setText(CutDurationText());
  HideCaret();
}

void TFormCutVideo::HideCaret() {
  if (!CutEdit->hasFocus()) CutEdit->deselect();
}

// Turns typed text into marks on every keystroke. The half that changed becomes the preview's
// target; if neither changed, the caret decides which mark is shown. When both changed, the end
// wins because it is handled last.
void TFormCutVideo::CutEditChange() {
  if (FUpdatingTexts) return;
  try {
    if (Player->Playing()) Player->Pause();
    const QString Text = CutEdit->displayText();
    const int32_t Dash = int32_t(Text.indexOf(QLatin1Char('-')));
    const QString First = Dash < 0 ? Text : Text.left(Dash);
    const QString Second = Dash < 0 ? QString() : Text.mid(Dash + 1);
    int64_t Begin = CutTextHalf(First), End = CutTextHalf(Second);
    // An empty or reversed range is opened to 100000 µs. Typing 5 s - 3 s moves the begin to 2.9
    // s; 0 - 0 moves the end to 0.1 s, or to the file's end if that is nearer.
    if (Begin >= End) {
      if (Begin > 0)
        Begin = std::max<int64_t>(End - 100000, 0);
      else
        End = std::min<int64_t>(Begin + 100000, MaxTime());
    }
    const int32_t Caret = CutEdit->cursorPosition();
    bool Stored = false, HasTarget = false;
    int64_t Target = 0;
    const bool EndDiffers = End != ProgressBar->CutEnd();
    // A begin past the present end would be held back by it: the end goes first then.
    if (Begin > ProgressBar->CutEnd() && EndDiffers) ProgressBar->SetCutEnd(End);
    if (Begin != ProgressBar->CutBegin()) {
      ProgressBar->SetCutBegin(Begin);
      Stored = HasTarget = true;
      // The target is read back from the bar, which may have held the mark at a limit instead of
      // taking the typed value.
      Target = ProgressBar->CutBegin();
    } else if (Caret <= 12) {
      HasTarget = true;
      Target = Begin;
    }
    if (EndDiffers) {
      ProgressBar->SetCutEnd(End);
      Stored = HasTarget = true;
      Target = ProgressBar->CutEnd();
    } else if (Caret > 13) {
      ProgressBar->SetCutEnd(End);
      HasTarget = true;
      Target = ProgressBar->CutEnd();
    }
    // The play position is saved only on the first departure to a mark. Saving it on later edits
    // would overwrite it while the preview already stands at a mark.
    if (!FCutFlag) FOldPosition = ProgressBar->Position();
    FCutFlag = true;
    if (HasTarget) RestartSeek(Target);
    // The text is rewritten only when a mark was stored, so moving within an unchanged time does
    // not disturb the typing.
    if (Stored) UpdateCutTexts();
    CutModified = true;
  } catch (...) {
  }
}

// Brings the player back from a previewed mark to the saved play position. Without FCutFlag it
// does nothing, so callers may use it before any action that starts from the play position.
void TFormCutVideo::ReturnToOldPosition() {
  if (!FCutFlag) return;
  Player->Seek(FOldPosition, true);
  FCutFlag = false;
}

void TFormCutVideo::CutBeginButtonClick() {
  if (FIsAudio) {
    ProgressBar->SetCutBegin(ProgressBar->Position());
  } else {
    // For video the mark is taken from the player's time after going back, so it is the time of
    // the picture reached there and not of a mark being previewed. Audio has no picture to match
    // and uses the bar's position.
    ReturnToOldPosition();
    ProgressBar->SetCutBegin(Player->Time());
  }
  CutModified = true;
  UpdateCutTexts();
}

void TFormCutVideo::CutEndButtonClick() {
  if (FIsAudio) {
    ProgressBar->SetCutEnd(ProgressBar->Position());
  } else {
    ReturnToOldPosition();
    ProgressBar->SetCutEnd(Player->Time());
  }
  CutModified = true;
  UpdateCutTexts();
}

// The first step is done at once, the second follows after 400 ms, and TimerUpDownTimer then
// shortens the interval to 100 ms. A short press therefore moves exactly one frame. The timer's
// tag holds the direction and also keeps ProgressTimerTimer idle while the button is down.
void TFormCutVideo::ArrowMouseDown(TImageButton* Button) {
  try {
    if (Player->Playing()) Player->Pause();
    if (FCutFlag) FOldPosition = ProgressBar->Position();
    FCutFlag = true;
    TimerUpDown->Tag = Button->Tag;
    UpDownStep();
    TimerUpDown->SetInterval(400);
    TimerUpDown->SetEnabled(true);
  } catch (...) {
    TimerUpDown->Tag = 0;
    TimerUpDown->SetEnabled(false);
  }
}

void TFormCutVideo::ArrowMouseUp() {
  TimerUpDown->Tag = 0;
  TimerUpDown->SetEnabled(false);
}

void TFormCutVideo::UpDownStep() {
  // The step can still be 0 when the file did not open, so 40000 µs stands in for it and the
  // divisions below stay valid. The other methods use the same fallback.
  const double f = FFrameDuration > 0 ? FFrameDuration : 40000.0;
  int64_t Target = 0;
  switch (TimerUpDown->Tag) {
    case 1:
      // The mark is first laid on the frame grid and then moved by one frame. With f = 40000 and a
      // mark at 50000, 1.25 rounds to 1, which gives 40000 + 40000 = 80000.
      ProgressBar->SetCutBegin(Round(double(Round(double(ProgressBar->CutBegin()) / f)) * f) + Round(f));
      Target = ProgressBar->CutBegin();
      break;
    case 2:
      // Going back cuts off instead of rounding: 50000 falls to 40000 and then to 0. The target is
      // again read from the bar, which may limit the mark.
      ProgressBar->SetCutBegin(Trunc(double(Trunc(double(ProgressBar->CutBegin()) / f)) * f) - Round(f));
      Target = ProgressBar->CutBegin();
      break;
    case 3:
      ProgressBar->SetCutEnd(Round(double(Round(double(ProgressBar->CutEnd()) / f)) * f) + Round(f));
      Target = ProgressBar->CutEnd();
      break;
    case 4:
      ProgressBar->SetCutEnd(Trunc(double(Trunc(double(ProgressBar->CutEnd()) / f)) * f) - Round(f));
      Target = ProgressBar->CutEnd();
      break;
    default: return;
  }
  RestartSeek(Target);
  CutModified = true;
  UpdateCutTexts();
}

void TFormCutVideo::TimerUpDownTimer() {
  try {
    TimerUpDown->SetInterval(100);
    UpDownStep();
  } catch (...) {
    ArrowMouseUp();
  }
}

// Switching the timer off and on starts its 200 ms again, so a quick run of moves ends in one seek
// to the last position instead of a seek for each.
void TFormCutVideo::RestartSeek(int64_t Position) {
  FSeekTime = Position;
  SeekTimer->SetEnabled(false);
  SeekTimer->SetEnabled(true);
}

// Starts a drag. PlayerTag 1 remembers that the player ran, so the end of the drag can resume it.
// The bar's tag (1 left mark, 2 right mark, 3 position) stays nonzero for the whole drag and keeps
// the timer and the player's reports from moving the bar under the mouse.
void TFormCutVideo::ProgressBarChangePosBegin(TMovingState MovingState) {
  try {
    ProgressTimer->SetEnabled(false);
    if (Player->Playing()) PlayerTag = 1;
    Player->Pause();
    // This has to come before the SetPosition calls below, which move the position onto the
    // grabbed mark and would lose the place to return to.
    if (!FCutFlag) FOldPosition = ProgressBar->Position();
    FMagneticState = 0;
    const bool Handle = MovingState == msLeftCut || MovingState == msRightCut;
    FCutFlag = Handle;
    if (Handle) CutModified = true;
    if (MovingState == msLeftCut) {
      ProgressBar->Tag = 1;
      ProgressBar->SetPosition(ProgressBar->CutBegin());
    } else if (MovingState == msRightCut) {
      ProgressBar->Tag = 2;
      ProgressBar->SetPosition(ProgressBar->CutEnd());
    } else {
      ProgressBar->Tag = 3;
    }
    RestartSeek(ProgressBar->Position());
    UpdateCutTexts();
  } catch (...) {
  }
}

void TFormCutVideo::ProgressBarChangePosMoving(TMovingState MovingState) {
  try {
    const bool Handle = MovingState == msLeftCut || MovingState == msRightCut;
    if (Handle) {
      CutModified = true;
      const int64_t Cut = MovingState == msLeftCut ? ProgressBar->CutBegin() : ProgressBar->CutEnd();
      ProgressBar->SetPosition(Cut);
      const double f = FFrameDuration > 0 ? FFrameDuration : 40000.0;
      // The time shown is that of the nearest frame, not the raw mark: with f = 40000, a mark at
      // 50000 reads as 00:00:00.040. It is capped at the maximum, which rounding up could pass.
      LabelTime->setText(MicrosecondsToTimeText(std::min<int64_t>(Round(double(Round(Cut / f)) * f), MaxTime()), true, true));
      UpdateCutTexts();
    } else {
      LabelTime->setText(MicrosecondsToTimeText(std::min(ProgressBar->Position(), MaxTime()), true, true));
    }
    RestartSeek(ProgressBar->Position());
  } catch (...) {
  }
}

// Seeks silently. A running seek is aborted first, and messages are processed until it has ended,
// so timers and clicks can run inside this call; the callers guard themselves with tags or a
// disabled bar. Afterwards the sound follows the button's tag, because the player's own state was
// just overwritten.
void TFormCutVideo::SeekWaitMuted(int64_t Position) {
  Player->SetMute(true);
  if (Player->Seeking()) {
    Player->SeekAbort();
    while (Player->Seeking()) ProcessPendingMessages();
  }
  Player->Seek(Position, true);
  ApplyMuteFromButton();
}

void TFormCutVideo::ProgressBarChangePosEnd(TMovingState MovingState) {
  // The bar is disabled because SeekWaitMuted processes messages and a second drag could otherwise
  // begin inside this one. Enabling it again and clearing its tag stand after the catch, so they
  // also happen when the seek throws.
  ProgressBar->setEnabled(false);
  try {
    if (MovingState == msLeftCut)
      ProgressBar->SetPosition(ProgressBar->CutBegin());
    else if (MovingState == msRightCut)
      ProgressBar->SetPosition(ProgressBar->CutEnd());
    // The released position becomes the place to return to, so after dragging a mark, Play starts
    // from that mark. The pending delayed seek is dropped, as the final one follows here directly.
    FOldPosition = ProgressBar->Position();
    SeekTimer->SetEnabled(false);
    SeekWaitMuted(ProgressBar->Position());
    RefitPicture();
    if (PlayerTag == 1 && !Player->Playing())
      Player->Resume();
    else
      Player->Pause();
    PlayerTag = 0;
    UpdateCutTexts();
  } catch (...) {
  }
  ProgressBar->Tag = 0;
  ProgressBar->setEnabled(true);
  ProgressTimer->SetEnabled(true);
}

// Refreshes the labels and lets the bar follow the player every 30 ms. It stays out while a step,
// a drag or a held arrow is in control.
void TFormCutVideo::ProgressTimerTimer() {
  if (ButtonNextStep->Tag == 1 || ButtonBackStep->Tag == 1 || ProgressBar->Tag != 0 || TimerUpDown->Tag != 0) return;
  const int64_t Max = MaxTime();
  const int64_t PlayerLength = Player->Duration();
  LabelDuration->setText(FormatMediaTime(PlayerLength > 0 ? std::min(Max, PlayerLength) : Max, true, true));
  if (!FCutFlag) {
    const int64_t t = Player->Time();
    // At the end of the file the label shows the full length, since the player's last time may
    // fall short of it.
    const bool AtEnd = Player->FFMpegPlayer() && Player->FFMpegPlayer()->PlayState() == psEnd;
    LabelTime->setText(MicrosecondsToTimeText(AtEnd ? Max : std::min(t, Max), true, true));
  }
  LabelCutDuration->setText(CutDurationText());
  // The bar follows only when no seek is running or waiting. Otherwise it would jump back to the
  // old time before the player reaches the new one.
  if (!FCutFlag && !Player->Seeking() && !SeekTimer->Enabled() && SeekTimer->Tag == 0)
    ProgressBar->SetPosition(Player->Time());
  ButtonPlay->SetDown(Player->Playing());
}

void TFormCutVideo::SeekTimerTimer() {
  SeekTimer->SetEnabled(false);
  // SeekWaitMuted lets messages through, so this handler can be entered again while it is still
  // seeking. The tag turns the inner call away.
  if (SeekTimer->Tag == 1) return;
  SeekTimer->Tag = 1;
  try {
    SeekWaitMuted(FSeekTime);
    const double f = FFrameDuration > 0 ? FFrameDuration : 40000.0;
    // If the paused video is more than a frame from FSeekTime, the timer is armed again. This also
    // catches a newer target set during the seek, whose own timer call was turned away above.
    if (!FIsAudio && Player->Paused() && std::fabs(double(Player->Time() - FSeekTime)) > f && Player->Opening())
      SeekTimer->SetEnabled(true);
    RefitPicture();
  } catch (...) {
  }
  SeekTimer->Tag = 0;
}

void TFormCutVideo::TimerAutoPlayTimer() {
  TimerAutoPlay->SetEnabled(false);
  if (!Player->Playing()) ButtonPlayClick();
}

void TFormCutVideo::TimerRepaintTimer() {
  TimerRepaint->SetEnabled(false);
  RefitPicture();
  Player->ForceRefresh();
}

// Switches between play and pause. From a previewed mark it first returns to the saved position,
// trying a second time if the player stayed at 0. Clearing FCutFlag lets ProgressTimerTimer move
// the bar again.
void TFormCutVideo::ButtonPlayClick() {
  try {
    if (FCutFlag) {
      Player->Seek(FOldPosition, true);
      if (Player->Time() == 0 && FOldPosition > 0) Player->Seek(FOldPosition, true);
      FCutFlag = false;
    }
    ProgressTimer->SetEnabled(true);
    const double f = FFrameDuration > 0 ? FFrameDuration : 40000.0;
    if (!Player->Playing()) {
      // Within one frame of the end it starts again from the beginning.
      if (double(MaxTime() - Player->Time()) <= f) Player->Seek(0, true);
    }
    ApplyMuteFromButton();
    if (Player->Playing()) {
      Player->Pause();
      FOldPosition = ProgressBar->Position();
    } else {
      Player->Resume();
    }
    ButtonPlay->SetDown(Player->Playing());
    HideCaret();
  } catch (...) {
  }
}

// Moves one frame forward. The button's tag blocks a second click during the step and keeps the
// progress timer idle; it is cleared after the catch, so an exception cannot lock the button.
void TFormCutVideo::ButtonNextStepClick() {
  if (ButtonNextStep->Tag == 1) return;
  ButtonNextStep->Tag = 1;
  try {
    if (Player->Playing()) ButtonPlayClick();
    ReturnToOldPosition();
    const double f = FFrameDuration > 0 ? FFrameDuration : 40000.0;
    const int64_t t = Player->Time();
    // Rounding to the grid is needed because player times are whole microseconds. With f =
    // 33333.33 and t = 33333, t / f is 0.99999; cutting it off would give frame 0 and a target of
    // 33333 again, while rounding gives 66666. Less than a frame before the end, it goes to the
    // end itself.
    if (double(t) < double(MaxTime()) - f) {
      // Every picture of the current back-end is reached by an exact seek.
      Player->Seek(std::min<int64_t>(Round(double(Round(double(Round(t / f)) * f)) + f), MaxTime()), true);
    } else {
      Player->Seek(MaxTime(), true);
    }
    ProgressBar->SetPosition(Player->Time());
    LabelTime->setText(MicrosecondsToTimeText(std::min(ProgressBar->Position(), MaxTime()), true, true));
    ApplyMuteFromButton();
    HideCaret();
  } catch (...) {
  }
  ButtonNextStep->Tag = 0;
}

// Moves one frame back. A seek may land later than asked, so the target is pushed back by half a
// frame per try until the player stands at least half a frame before the start.
void TFormCutVideo::ButtonBackStepClick() {
  if (ButtonNextStep->Tag == 1 || ButtonBackStep->Tag == 1) return;
  ReturnToOldPosition();
  ButtonBackStep->Tag = 1;
  try {
    if (Player->Playing()) ButtonPlayClick();
    if (FFrameDuration == 0) FFrameDuration = 20000;
    const int64_t p = ProgressBar->Position() / 1000 * 1000;
    const int64_t s0 = Round(FFrameDuration);
    int64_t s = s0;
    // For a position of 120000 and a frame of 40000, Wanted is 100000. The first try seeks to
    // 80000; if the player still reports more than 100000, the next goes to 60000. Twenty tries
    // reach back at most 420000.
    const int64_t Wanted = p - s0 / 2;
    const int32_t Tries = FIsAudio ? 40 : 20;
    for (int32_t i = 0; i < Tries; ++i) {
      int64_t Target = std::max<int64_t>(p - s, 0);
      // From the end state the player is first sent to 0, and the target is counted from the
      // file's end. This is the only case where the target can be negative, for a file shorter
      // than two steps; the loop then stops with the player sent to 0.
      if (Player->FFMpegPlayer() && Player->FFMpegPlayer()->PlayState() == psEnd) {
        Target = MaxTime() - 2 * s;
        Player->Seek(0, true);
      }
      if (Target < 0) break;
      Player->Seek(Target, true);
      if (Player->Time() <= Wanted || Target == 0) break;
      s += s0 / 2;
    }
    ProgressBar->SetPosition(Player->Time());
    LabelTime->setText(MicrosecondsToTimeText(std::min(ProgressBar->Position(), MaxTime()), true, true));
    ApplyMuteFromButton();
    HideCaret();
  } catch (...) {
  }
  ButtonBackStep->Tag = 0;
}

void TFormCutVideo::ApplyMuteFromButton() { Player->SetMute(SoundButton->Tag == 1); }

// The tag is switched and sent to the player, then read back from it, so the button ends up
// showing the player's real state.
void TFormCutVideo::SoundButtonClick() {
  SoundButton->Tag = SoundButton->Tag == 1 ? 0 : 1;
  Player->SetMute(SoundButton->Tag == 1);
  SoundButton->setToolTip(SoundButton->Tag == 1 ? QStringLiteral("Включить звук") : QStringLiteral("Выключить звук"));
  SoundButton->Tag = Player->Mute() ? 1 : 0;
  SoundButton->SetDown(SoundButton->Tag == 1);
}

void TFormCutVideo::ButtonCloseCutHintClick() {
  // The panel is hidden before the setting is written, so a failing registry only means that the
  // hint appears again next time.
  PanelCutHint->hide();
  try {
    TRegistry Reg;
    if (OpenProgramRegKey(&Reg)) Reg.WriteBool(QLatin1String(HintValue), false);
  } catch (...) {
  }
}

// Takes the player's position reports, but not during a drag. The bar moves only for single steps,
// as ProgressTimerTimer looks after it otherwise; while ButtonBackStepClick is trying positions,
// the label stays still unless the player is stepping.
void TFormCutVideo::PlayerPosition(int64_t Position) {
  if (ProgressBar->Tag != 0 || ProgressBar->Moving() != msNone) return;
  TPlayerCustom* P = Player->FFMpegPlayer();
  const bool Stepping = P && P->PlayState() == psStep;
  if (Stepping || (Player->Paused() && ButtonBackStep->Tag == 0))
    LabelTime->setText(MicrosecondsToTimeText(std::min(Position, MaxTime()), true, true));
  if (Stepping) ProgressBar->SetPosition(Position);
}

// Acts only when audio that was playing reaches its end. The timer is stopped first, since its
// next tick would pull the bar back to the player's time; ButtonPlayClick starts it again.
void TFormCutVideo::PlayerState(int32_t State) {
  if (State != psEnd || !FIsAudio || !ButtonPlay->Down()) return;
  ProgressTimer->SetEnabled(false);
  ProgressBar->SetPosition(MaxTime());
  UpdateCutTexts();
  Player->Pause();
  ButtonPlay->SetDown(false);
}

void TFormCutVideo::RefitPicture() {
  // FFileName is empty until a LoadFile has run through, and FClose is set once the window is
  // closing; in both cases the player's surface is left alone.
  if (FClose || FFileName.isEmpty()) return;
  Player->UpdateScreenPosition();
}

void TFormCutVideo::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  // With the hint on screen the clip waits for the user; without it, play starts by itself after
  // 400 ms.
  if (!PanelCutHint->isVisible()) TimerAutoPlay->SetEnabled(true);
}

void TFormCutVideo::changeEvent(QEvent* Event) {
  QDialog::changeEvent(Event);
  if (Event->type() == QEvent::ActivationChange && isActiveWindow()) {
    CutEdit->deselect();
    // Each activation starts both intervals afresh. Several activations in quick succession
    // therefore lead to one refit and refresh, 300 ms after the last.
    ProgressTimer->SetEnabled(false);
    ProgressTimer->SetEnabled(true);
    TimerRepaint->SetEnabled(false);
    TimerRepaint->SetEnabled(true);
  }
}

void TFormCutVideo::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // A paused player is asked to draw its picture again for the new size. Player is tested because
  // the constructor creates it last.
  if (!FClose && !FFileName.isEmpty() && Player && Player->Paused()) Player->ForceRefresh();
}

// Has to bear repeated calls: QDialog::closeEvent rejects a visible dialog, which leads to done,
// so the window's close button passes through here twice.
void TFormCutVideo::Closing() {
  if (Player->Playing()) Player->Pause();
  FClose = true;
  TimerRepaint->SetEnabled(false);
  SeekTimer->SetEnabled(false);
  PaintBoxWaveData->StopExtract();
}

void TFormCutVideo::closeEvent(QCloseEvent* Event) {
  Closing();
  QDialog::closeEvent(Event);
}

void TFormCutVideo::done(int Result) {
  Closing();
  QDialog::done(Result);
}
