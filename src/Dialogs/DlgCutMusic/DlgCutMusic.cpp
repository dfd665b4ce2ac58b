/*
 * Edits the cut of a music file, with the bar's two markers as the place where the cut lives:
 * buttons and time edits change the bar, and Refresh copies it back to the edits and to FParams.
 * The player has to be set before LoadParams, which opens the file in it and fills the bar. A
 * timer carries the player's position to the bar and keeps the labels and buttons current while
 * the window is shown. Only saving writes FParams to the caller's record. CloseWindow and
 * closeEvent both run FormClose, with FClosing set so that closing does not start a cancel from
 * within.
 */
#include "Dialogs/DlgCutMusic/DlgCutMusic.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

#include "engine/audio/BassPlayer.h"
#include "controls/SkinArt.h"
#include "controls/ImageButton.h"
#include "foundation/Utils.h"
#include "platform/base/MathUtils.h"
#include "platform/widgets/ExtCtrls.h"

TFormCutMusic* FormCutMusic = nullptr;

namespace {

QLabel* CutMusicLabel(QWidget* Parent, const char* Name, const QString& Text, int X, int Y, int W) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setGeometry(X, Y, W, 20);
  return L;
}

QLineEdit* CutMusicTimeEdit(QWidget* Parent, const char* Name, int X) {
  auto* E = new QLineEdit(Parent);
  E->setObjectName(QString::fromLatin1(Name));
  // Two digits of hours (the first may stay blank), minutes and seconds; blanks show as " ".
  E->setInputMask(QStringLiteral("09:99:99; "));
  E->setMaxLength(8);
  E->setGeometry(X, 74, 74, 26);
  E->setAlignment(Qt::AlignCenter);
  return E;
}

TImageButton* CutMusicButton(QWidget* Parent, const char* Name, const QString& Icon, const QString& DownIcon,
                              const QString& Hint, int X, int Y, int Size) {
  auto* B = new TImageButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  SkinIconButton(B, Icon, Size, Size - 8, DownIcon);
  B->move(X, Y);
  if (!Hint.isEmpty()) B->setToolTip(Hint);
  return B;
}

// A part of a time text: leading blanks skipped, then digits only, else 0.
int64_t TimePart(const QString& Part) {
  int32_t i = 0;
  while (i < Part.size() && Part[i] == QLatin1Char(' ')) ++i;
  if (i == Part.size()) return 0;
  int64_t V = 0;
  for (; i < Part.size(); ++i) {
    // One bad character voids the whole part: "1 " with a trailing blank gives 0, not 1, while "
    // 1" gives 1.
    if (!Part[i].isDigit() || Part[i].digitValue() < 0) return 0;
    V = V * 10 + Part[i].digitValue();
  }
  return V;
}

}  // namespace

TFormCutMusic::TFormCutMusic(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormCutMusic"));
  setAttribute(Qt::WA_StyledBackground, true);
  setStyleSheet(QStringLiteral("#FormCutMusic { border: 1px solid #3B82F6; border-radius: 4px; }"));
  setModal(false);
  setFixedSize(480, 176);
  LabelFileName = CutMusicLabel(this, "LabelFileName", QStringLiteral("Для обрезки аудио передвигайте черные маркеры:"), 14, 10, 452);
  ProgressBar = new TPosbar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->SetStyle(pbsGauge);
  ProgressBar->SetCutMode(true);
  ProgressBar->SetMin(0);
  ProgressBar->SetMax(1000);
  ProgressBar->SetCutBegin(0);
  ProgressBar->SetCutEnd(1000);
  // The bar counts in milliseconds, so this is a smallest cut of one second, the finest step the
  // time edits can show.
  ProgressBar->SetMinCutSize(1000);
  ProgressBar->SetPosition(0);
  ProgressBar->SetForeColor(0xF6823B);
  ProgressBar->SetBackColor(0x31281F);
  ProgressBar->SetBorderColor(0x5A514A);
  ProgressBar->SetSize(12);
  ProgressBar->SetCutLeftImage(TPicture(SkinCutHandle(true, 14, QColor(0x0B, 0x0D, 0x12), SkinAccent)));
  ProgressBar->SetCutRightImage(TPicture(SkinCutHandle(false, 14, QColor(0x0B, 0x0D, 0x12), SkinAccent)));
  ProgressBar->SetThumbImage(TPicture(SkinPositionLine(26)));
  ProgressBar->setGeometry(14, 34, 452, 32);
  // The handlers ignore the value passed and read the bar itself. Press and movement share one
  // handler, so the position line follows a marker during the drag; the player is moved only at
  // the end of it.
  ProgressBar->OnChangePosBegin = [this](TObject*, TMovingState State, int64_t) { ProgressBarChangePosBegin(State); };
  ProgressBar->OnChangePosMoving = ProgressBar->OnChangePosBegin;
  ProgressBar->OnChangePosEnd = [this](TObject*, TMovingState State, int64_t) { ProgressBarChangePosEnd(State); };
  ButtonPlay = CutMusicButton(this, "ButtonPlay", QStringLiteral("play"), QStringLiteral("pause"), QString(), 14, 74, 30);
  ButtonPlay->OnClick = [this](TObject*) { ButtonPlayClick(); };
  LabelTime1 = CutMusicLabel(this, "LabelTime1", QStringLiteral("Исходное время:"), 52, 72, 118);
  LabelDuration = CutMusicLabel(this, "LabelDuration", QStringLiteral("0:00:00"), 170, 72, 60);
  LabelTime2 = CutMusicLabel(this, "LabelTime2", QStringLiteral("После обрезки:"), 52, 92, 118);
  LabelCutTime = CutMusicLabel(this, "LabelCutTime", QStringLiteral("0:00:00"), 170, 92, 60);
  ButtonCutLeft = CutMusicButton(this, "ButtonCutLeft", QStringLiteral("cutleft"), QString(),
                                  QStringLiteral("Обрезать по текущей позиции слева"), 238, 74, 26);
  ButtonCutLeft->OnClick = [this](TObject*) { ButtonCutLeftClick(); };
  EditBeginTime = CutMusicTimeEdit(this, "EditBeginTime", 268);
  LabelSeparator = CutMusicLabel(this, "LabelSeparator", QStringLiteral("-"), 346, 77, 10);
  LabelSeparator->setAlignment(Qt::AlignCenter);
  EditEndTime = CutMusicTimeEdit(this, "EditEndTime", 360);
  ButtonCutRight = CutMusicButton(this, "ButtonCutRight", QStringLiteral("cutright"), QString(),
                                   QStringLiteral("Обрезать по текущей позиции справа"), 438, 74, 26);
  ButtonCutRight->OnClick = [this](TObject*) { ButtonCutRightClick(); };
  for (QLineEdit* E : {EditBeginTime, EditEndTime})
    connect(E, &QLineEdit::textChanged, this, [this] { EditBeginTimeChange(); });
  ButtonClear = new QPushButton(QStringLiteral("Сброс"), this);
  ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
  ButtonClear->setGeometry(14, 132, 90, 30);
  connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  ButtonSave = new QPushButton(QStringLiteral("Сохранить"), this);
  ButtonSave->setObjectName(QStringLiteral("ButtonSave"));
  ButtonSave->setDefault(true);
  ButtonSave->setGeometry(268, 132, 96, 30);
  connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), this);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  ButtonCancel->setGeometry(370, 132, 96, 30);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  TimerProgress = new TTimer(this);
  TimerProgress->SetInterval(55);
  TimerProgress->OnTimer = [this](TObject*) { TimerProgressTimer(); };
  // Comes last because it reads the bar and writes both edits.
  Refresh();
}

// The parts are taken from fixed places and the separators are not checked. "01:75:30" counts as 1
// h 59 min 30 s, or 7170000. Hours have no cap here.
int64_t TFormCutMusic::TimeTextToMs(const QString& Text) {
  if (Text.size() != 8) return 0;
  const int64_t H = TimePart(Text.mid(0, 2));
  const int64_t M = std::min<int64_t>(TimePart(Text.mid(3, 2)), 59);
  const int64_t S = std::min<int64_t>(TimePart(Text.mid(6, 2)), 59);
  return (H * 3600 + M * 60 + S) * 1000;
}

// Part seconds are dropped: 3725400 gives "01:02:05". Negative values read as 0, and a full day
// wraps, so 25 hours give "01:00:00".
QString TFormCutMusic::MsToTimeText(int64_t Ms) {
  const int64_t Seconds = (std::max<int64_t>(Ms, 0) / 1000) % 86400;
  return QStringLiteral("%1:%2:%3")
      .arg(Seconds / 3600, 2, 10, QLatin1Char('0'))
      .arg(Seconds / 60 % 60, 2, 10, QLatin1Char('0'))
      .arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

int64_t TFormCutMusic::GetTimeLength() const { return (FParams.CutEnd - FParams.CutBegin) * 1000; }

// Call it after each change of the bar's cut, or the edits and FParams keep the old one. Edits are
// compared in whole seconds: with the bar at 12345 an edit reading "00:00:12" is left alone, and
// so is its cursor.
void TFormCutMusic::Refresh() {
  // setText raises textChanged, which would send the shortened text back to the bar and turn a
  // marker at 12345 into 12000. The flag makes EditBeginTimeChange ignore these changes.
  UpdatingComponents = true;
  // An edit whose text already reads the bar's value keeps it, so that typing is not overwritten.
  for (auto [Edit, Value] : {std::pair{EditBeginTime, ProgressBar->CutBegin()}, std::pair{EditEndTime, ProgressBar->CutEnd()}})
    if (TimeTextToMs(Edit->displayText()) != (std::max<int64_t>(Value, 0) / 1000) % 86400 * 1000 ||
        Edit->displayText().size() != 8)
      Edit->setText(MsToTimeText(Value));
  // Taken from the bar and not from the edits, so a dragged marker keeps its milliseconds.
  FParams.CutBegin = ProgressBar->CutBegin();
  FParams.CutEnd = ProgressBar->CutEnd();
  UpdatingComponents = false;
}

bool TFormCutMusic::LoadParams(CutMusic::TSoundParams* Params) {
  if (FBassPlayer && Params) {
    // The pointer itself is kept and ButtonSaveClick writes through it, so the record must still
    // exist at that time.
    OriginalParams = Params;
    FParams.FileName = Params->FileName;
    FParams.Duration = Params->Duration;
    FParams.CutEnd = Params->CutEnd;
    FParams.CutBegin = Params->CutBegin;
    if (QFileInfo(FParams.FileName).isFile()) {
      bool Opened = false;
      // An exception from the player counts as a file that did not open; the bar then gets a
      // maximum of 0 and the caller False.
      try {
        FBassPlayer->Close();
        FBassPlayer->SetFileName(FParams.FileName);
        Opened = FBassPlayer->Open() != 0;
      } catch (...) {
        Opened = false;
      }
      ProgressBar->SetMax(Opened ? FBassPlayer->Length() : 0);
      ProgressBar->SetMin(0);
      // Clears the cut of an earlier file first. The end then goes in before the begin: for a cut
      // of 30000 .. 60000 the begin would otherwise be set while the end still stands at 1.
      ProgressBar->SetCutBegin(0);
      ProgressBar->SetCutEnd(1);
      ProgressBar->SetCutEnd(FParams.CutEnd);
      ProgressBar->SetCutBegin(FParams.CutBegin);
      // Replaces the cut in FParams with what the bar now holds, so the values from the record
      // have to be applied before this.
      Refresh();
      return Opened;
    }
  }
  Refresh();
  return false;
}

void TFormCutMusic::EditBeginTimeChange() {
  // Ignores the text changes that Refresh makes itself.
  if (UpdatingComponents) return;
  ProgressBar->SetCutBegin(TimeTextToMs(EditBeginTime->displayText()));
  ProgressBar->SetCutEnd(TimeTextToMs(EditEndTime->displayText()));
  Refresh();
}

void TFormCutMusic::ButtonCutLeftClick() {
  const int64_t Position = ProgressBar->Position();
  // The end moves out of the way first, so the begin is not set at or past it. At position 50000
  // with the end at 40000 the cut becomes 50000 .. 51000.
  if (Position >= ProgressBar->CutEnd()) ProgressBar->SetCutEnd(Position + 1000);
  ProgressBar->SetCutBegin(Position);
  Refresh();
}

void TFormCutMusic::ButtonCutRightClick() {
  const int64_t Position = ProgressBar->Position();
  // The mirror case: at position 20000 with the begin at 30000 the cut becomes 19000 .. 20000.
  if (ProgressBar->CutBegin() >= Position) ProgressBar->SetCutBegin(Position - 1000);
  ProgressBar->SetCutEnd(Position);
  Refresh();
}

void TFormCutMusic::ButtonClearClick() {
  ProgressBar->SetCutBegin(0);
  ProgressBar->SetCutEnd(ProgressBar->Max());
  Refresh();
}

// Puts the position line on the marker being dragged. Other states return early, as they leave the
// cut unchanged.
void TFormCutMusic::ProgressBarChangePosBegin(TMovingState MovingState) {
  if (MovingState == msLeftCut)
    ProgressBar->SetPosition(ProgressBar->CutBegin());
  else if (MovingState == msRightCut)
    ProgressBar->SetPosition(ProgressBar->CutEnd());
  else
    return;
  Refresh();
}

// Moves the player to where the drag ended; for a marker that is the new cut point, so playing
// goes on from there.
void TFormCutMusic::ProgressBarChangePosEnd(TMovingState MovingState) {
  if (FBassPlayer) {
    if (MovingState == msProgress)
      FBassPlayer->SetPosition(ProgressBar->Position());
    else if (MovingState == msLeftCut)
      FBassPlayer->SetPosition(ProgressBar->CutBegin());
    else if (MovingState == msRightCut)
      FBassPlayer->SetPosition(ProgressBar->CutEnd());
  }
  Refresh();
}

void TFormCutMusic::ButtonPlayClick() {
  if (!FBassPlayer) return;
  // Down means playing: TimerProgressTimer sets it from the player's mode, so a click in that
  // state pauses.
  if (ButtonPlay->Down()) {
    FBassPlayer->Pause();
    return;
  }
  // A closed player has no file to play, so it is opened again before Play.
  if (FBassPlayer->Mode() == bsmClose) FBassPlayer->Open();
  FBassPlayer->Play();
}

void TFormCutMusic::TimerProgressTimer() {
  if (!FBassPlayer) return;
  // During a drag the bar keeps its own position; otherwise each tick would pull the line back to
  // the player's.
  if (ProgressBar->Moving() == msNone) ProgressBar->SetPosition(FBassPlayer->Position());
  LabelDuration->setText(SecondsToTimeText(Round(ProgressBar->Max() / 1000.0), true));
  // Rounded, while the edits drop part seconds: a cut of 1400 .. 15000 shows 14 seconds between
  // "00:00:01" and "00:00:15".
  LabelCutTime->setText(SecondsToTimeText(Round((ProgressBar->CutEnd() - ProgressBar->CutBegin()) / 1000.0), true));
  ButtonPlay->SetDown(FBassPlayer->Mode() == bsmPlay);
  // Reset is offered only while the cut differs from the whole file.
  ButtonClear->setEnabled(ProgressBar->CutBegin() != 0 || ProgressBar->CutEnd() != ProgressBar->Max());
}

void TFormCutMusic::ButtonSaveClick() {
  // The record is filled before CloseWindow, because FormClose raises OnChangeCut and its handler
  // may read the new cut.
  if (OriginalParams) {
    OriginalParams->FileName = FParams.FileName;
    OriginalParams->Duration = FParams.Duration;
    OriginalParams->CutBegin = FParams.CutBegin;
    OriginalParams->CutEnd = FParams.CutEnd;
  }
  CloseWindow();
}

void TFormCutMusic::ButtonCancelClick() {
  CloseWindow();
  // Runs with the window already hidden and without need of a player. With a player set, FormClose
  // has raised the same event before, so one cancel can reach the handler more than once.
  if (OnChangeCut) OnChangeCut(this);
}

// Escape arrives here, as does the base class's closeEvent. QDialog::reject is not called, so
// CloseWindow does the hiding and no finished signal is sent.
void TFormCutMusic::reject() { ButtonCancelClick(); }

void TFormCutMusic::FormClose() {
  if (FBassPlayer) {
    // Closed before the event, so the handler finds the lent player already released from this
    // file.
    FBassPlayer->Close();
    if (OnChangeCut) OnChangeCut(this);
  }
  TimerProgress->SetEnabled(false);
}

void TFormCutMusic::CloseWindow() {
  if (FClosing) return;
  // Hiding can take the activation away, and changeEvent would answer that with a cancel even
  // after a save; the flag holds it back.
  FClosing = true;
  FormClose();
  hide();
  // The next showing has to become active anew before a loss of activation counts.
  FWasActive = false;
  FClosing = false;
}

void TFormCutMusic::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  TimerProgress->SetEnabled(true);
}

void TFormCutMusic::closeEvent(QCloseEvent* Event) {
  if (!FClosing) {
    FClosing = true;
    FormClose();
    FClosing = false;
  }
  // For a visible dialog the base class calls reject(), which hides the window through the cancel
  // path.
  QDialog::closeEvent(Event);
}

void TFormCutMusic::changeEvent(QEvent* Event) {
  QDialog::changeEvent(Event);
  // Activation changes matter only while the window is shown and not closing. One that comes
  // before the window was first active does not cancel, as FWasActive is still false.
  if (Event->type() != QEvent::ActivationChange || !isVisible() || FClosing) return;
  // Leaving the window cancels.
  if (isActiveWindow())
    FWasActive = true;
  else if (FWasActive)
    ButtonCancelClick();
}
