/*
 * Turns typed text into speech with a chosen voice, mood and speed, plays the result, and saves it
 * or adds it to the project. The speech button copies the request into the client and starts a
 * worker thread; the worker posts back to the window's thread, where SpeechFinished writes the
 * audio to a working file and plays it. FSpeechFileName names that file and is empty while there
 * is none. The one player can hold another file, so the playback handlers compare its file name
 * with the result's. Closing goes through done, which may refuse, and then FormClose, which
 * deletes the working file.
 */
#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "controls/ImageButton.h"
#include "controls/PieGauge.h"
#include "controls/SkinArt.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmVoiceOnline.h"
#include "engine/media/ConversionTypes.h"
#include "foundation/Consts.h"
#include "foundation/DesktopShell.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/Registry.h"
#include "services/tracking/TrackingSDK.h"

// Set by the constructor and cleared by the destructor, so it is null while no window exists.
TFormTextToSpeech* FormTextToSpeech = nullptr;

namespace {

const QString SettingsKey = QStringLiteral("\\Software\\VLM Software\\TessaroMEDIA\\TextSpeechSettings");
const QString TextOpenError = QStringLiteral("Ошибка при открытии файла.\r\nПожалуйста, выберите другой файл.");

// A text button of the dialog: its looks drawn as rounded tiles of the look; the second set (shown
// while Down) is the disabled look, so that a latched button looks disabled and stays clickable.
TImageButton* TextButton(QWidget* Parent, const char* Name, const QString& Text, int32_t W, int32_t H, bool Accent) {
  auto* B = new TImageButton(Parent);
  B->setObjectName(QString::fromLatin1(Name));
  B->resize(W, H);
  const QColor Fill = Accent ? SkinAccent : SkinLightestPanel;
  const TPicture Normal(SkinTile(W, H, Fill, 5));
  const TPicture Move(SkinTile(W, H, Accent ? SkinAccent.lighter(115) : SkinHover, 5));
  const TPicture Pressed(SkinTile(W, H, Accent ? SkinAccent.darker(115) : SkinSelection, 5));
  const TPicture Disabled(SkinTile(W, H, SkinPanel, 5));
  B->SetNormalImage(Normal);
  B->SetMoveImage(Move);
  B->SetDownImage(Pressed);
  B->SetDisabledImage(Disabled);
  for (auto Set : {&TImageButton::SetNormalImage2, &TImageButton::SetMoveImage2, &TImageButton::SetDownImage2,
                   &TImageButton::SetDisabledImage2})
    (B->*Set)(Disabled);
  B->SetText(Text);
  QFont F = B->font();
  F.setPixelSize(14);
  B->setFont(F);
  return B;
}

void SetCaptionColour(QWidget* W, const QColor& C) {
  // Only the WindowText role of the widget's own palette changes; its other colours stay as they
  // were.
  QPalette P = W->palette();
  P.setColor(QPalette::WindowText, C);
  W->setPalette(P);
  W->update();
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QString::fromLatin1(Name));
  return L;
}

}  // namespace

// ---- The worker ----

TSpeechThread::TSpeechThread(TVLMVoiceOnline* Voice, std::function<void(TSpeechThread*)> OnDone)
    : FVoice(Voice), FOnDone(std::move(OnDone)) {}

// Runs on the worker thread and touches no widget. An exception must not leave run(), so a
// throwing synthesis counts as a failed one.
void TSpeechThread::run() {
  bool Ok = false;
  try {
    Ok = FVoice->StartSynth();
  } catch (...) {
    Ok = false;
  }
  // The outcome is stored before the finish flag: whoever sees FFinish set can already read the
  // right FOk. The callback comes last, when both are in place.
  FOk.store(Ok);
  FFinish.store(true);
  if (FOnDone) FOnDone(this);
}

// ---- Opening ----

const std::array<QString, 6> TFormTextToSpeech::SpeedItems{
    QStringLiteral("Медленно"),     QStringLiteral("По умолчанию"), QStringLiteral("Ускоренно"),
    QStringLiteral("Быстро"),       QStringLiteral("Очень быстро"), QStringLiteral("Сверхбыстро")};
// Runs parallel to SpeedItems, so both must keep the same order and length: item 3, "Быстро",
// stands for "1.5". SpeedFactor parses the text into a number.
const std::array<QString, 6> TFormTextToSpeech::SpeedTable{QStringLiteral("0.5"), QStringLiteral("1.0"),
                                                           QStringLiteral("1.2"), QStringLiteral("1.5"),
                                                           QStringLiteral("1.7"), QStringLiteral("2.0")};

// Builds the whole window, then restores the stored choices. The order matters: the widgets must
// exist before the lists are filled and laid out, and the lists must be filled before
// LoadSpeechSettings checks the stored indexes against their counts.
TFormTextToSpeech::TFormTextToSpeech(QWidget* Owner, ITextToSpeechHost* Host) : QDialog(Owner), FHost(Host) {
  setObjectName(QStringLiteral("FormTextToSpeech"));
  setWindowTitle(QStringLiteral("Озвучка нейросетью"));
  setMinimumSize(840, 600);
  resize(840, 600);
  FormTextToSpeech = this;
  OnSendEvent = [](const QString& Event, const QString& Value) { TTrackingAPI::SendEvent(Event, Value); };
  FResultFolder = AppDataPath + QStringLiteral("TextSpeech/");
  FSamplesFolder = AppPath + QStringLiteral("Data/TextToSpeech/PreSound/");
  // 1, 2: the fields start as their declarations say.
  FClose = false;
  // 3: the player, bound to this window.
  BassPlayer = std::make_unique<TBassPlayer>();
  // winId() makes Qt create the native window right away, so the player has a handle before the
  // dialog is shown.
  BassPlayer->Init(static_cast<uintptr_t>(winId()));
  BassPlayer->SetOnEndPlaying([this](TObject*) {
    // On the engine's sync thread: the dialog's part runs on its own thread.
    QMetaObject::invokeMethod(this, [this] { BassPlayerEndPlaying(); }, Qt::QueuedConnection);
  });
  // 4, 6: the client; with no server set the offline voice speaks.
  VoiceOnline = std::make_unique<TVLMVoiceOnline>();
  VoiceOnline->FVlmAppId = QStringLiteral("TSRO");
  VoiceOnline->FSynthURL = SpeechURL();
  VoiceOnline->FSynthKey = SpeechKey();

  PanelCaption = new QWidget(this);
  PanelCaption->setObjectName(QStringLiteral("PanelCaption"));
  LabelTopCaption = MakeLabel(PanelCaption, "LabelTopCaption", QStringLiteral("Озвучка текста с помощью нейросети"));
  QFont Title = LabelTopCaption->font();
  Title.setPixelSize(18);
  Title.setBold(true);
  LabelTopCaption->setFont(Title);
  ImageViewHelp = MakeLabel(PanelCaption, "ImageViewHelp", QString());
  ImageViewHelp->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("playrect"), 20, 20, SkinAccent)));
  LabelHelp = MakeLabel(PanelCaption, "LabelHelp", QStringLiteral("<u>Видеоурок</u>"));
  LabelHelp->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so the mouse events of the link and its icon are taken through
  // this window's event filter.
  LabelHelp->installEventFilter(this);
  ImageViewHelp->installEventFilter(this);
  // The help page needs the site's address.
  LabelHelp->setVisible(!TextToSpeechHelpURL().isEmpty());
  // isVisibleTo is used because isVisible() would still answer false here: the dialog itself is
  // not shown yet.
  ImageViewHelp->setVisible(LabelHelp->isVisibleTo(PanelCaption));
  LabelNoServer = MakeLabel(this, "LabelNoServer", TxtToolsSpeechNoServer);
  LabelNoServer->setWordWrap(true);
  SetCaptionColour(LabelNoServer, SkinTextDim);
  LabelNoServer->setVisible(VoiceOnline->FSynthURL.isEmpty());

  BuildBody();
  BuildPickers();
  // 5: the lists.
  FillVoiceList();
  FillMoodList();
  // 7: speaking is possible.
  ButtonSpeech->setEnabled(true);
  // 10, 11: no result yet; Save and Add look disabled but stay clickable.
  ProgressBarSound->SetPosition(0);
  // Dim is a look only; both buttons stay enabled, so a click without a result reaches
  // ResultCommandReady and gets its explanation.
  SetButtonLook(ButtonAddToProject, true);
  SetButtonLook(ButtonSave, true);
  LayoutControls();
  // 12: the stored choices.
  LoadSpeechSettings();
}

TFormTextToSpeech::~TFormTextToSpeech() {
  // Set first, so that a worker finishing from now on posts nothing to a window that is going
  // away.
  FClose = true;
  try {
    // The teardown order keeps the worker's pointer valid: the client is told to stop, the thread
    // is waited for, and only after that is the client destroyed. The player loses its end-of-play
    // callback before it is closed, since that callback captures this window.
    if (VoiceOnline) VoiceOnline->Stop();
    if (SpeechThread) {
      SpeechThread->wait();
      SpeechThread.reset();
    }
    if (BassPlayer) {
      BassPlayer->SetOnEndPlaying(nullptr);
      BassPlayer->Close();
    }
    VoiceOnline.reset();
  } catch (...) {
  }
  if (FormTextToSpeech == this) FormTextToSpeech = nullptr;
}

void TFormTextToSpeech::BuildBody() {
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->installEventFilter(this);
  connect(Memo, &QPlainTextEdit::textChanged, this, [this] { MemoChange(); });
  // The invitation lies on the memo's viewport, over the text area, and lets mouse events through,
  // so a click on it still lands in the memo.
  PanelInvitation = new QWidget(Memo->viewport());
  PanelInvitation->setObjectName(QStringLiteral("PanelInvitation"));
  PanelInvitation->setAttribute(Qt::WA_TransparentForMouseEvents);
  LabelInvitation = MakeLabel(PanelInvitation, "LabelInvitation", QStringLiteral("Введите текст для озвучивания..."));
  SetCaptionColour(LabelInvitation, SkinTextDim);
  LabelInvitation->move(4, 4);
  LabelMemoSymbols = MakeLabel(this, "LabelMemoSymbols", QStringLiteral("Введено символов:"));
  LabelMemoSymbolsCount = MakeLabel(this, "LabelMemoSymbolsCount", QStringLiteral("0"));
  SetCaptionColour(LabelMemoSymbols, SkinTextDim);

  ButtonSpeech = TextButton(this, "ButtonSpeech", QStringLiteral("Озвучить"), 160, 38, true);
  ButtonSpeech->OnClick = [this](TObject*) { ButtonSpeechClick(); };
  ButtonSoundPlay = new TImageButton(this);
  ButtonSoundPlay->setObjectName(QStringLiteral("ButtonSoundPlay"));
  SkinIconButton(ButtonSoundPlay, QStringLiteral("play"), 34, 24, QStringLiteral("pause"));
  ButtonSoundPlay->setEnabled(false);
  ButtonSoundPlay->OnClick = [this](TObject*) { ButtonSoundPlayClick(); };
  ProgressBarSound = new TPosbar(this);
  ProgressBarSound->setObjectName(QStringLiteral("ProgressBarSound"));
  ProgressBarSound->SetStyle(pbsGauge);
  SkinPosbar(ProgressBarSound);
  ProgressBarSound->SetMin(0);
  // A provisional range; OpenResultInPlayer replaces it with the length of the opened file.
  ProgressBarSound->SetMax(1000);
  ProgressBarSound->setEnabled(false);
  ProgressBarSound->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { ProgressBarSoundChangePosBegin(); };
  ProgressBarSound->OnChangePosMoving = [this](TObject*, TMovingState, int64_t) { ProgressBarSoundChangePosMoving(); };
  ProgressBarSound->OnChangePosEnd = [this](TObject*, TMovingState, int64_t) { ProgressBarSoundChangePosEnd(); };
  LabelSoundTime = MakeLabel(this, "LabelSoundTime", QStringLiteral("00:00:00.000"));

  ButtonSave = TextButton(this, "ButtonSave", QStringLiteral("Сохранить в файл "), 180, 38, false);
  ButtonSave->OnClick = [this](TObject*) { ButtonSaveClick(); };
  ButtonAddToProject = TextButton(this, "ButtonAddToProject", QStringLiteral("Добавить в проект"), 180, 38, false);
  ButtonAddToProject->OnClick = [this](TObject*) { ButtonAddToProjectClick(); };
  ButtonClose = TextButton(this, "ButtonClose", QStringLiteral("Закрыть"), 120, 38, false);
  ButtonClose->OnClick = [this](TObject*) { ButtonCloseClick(); };
  // The three plain buttons and the accented one share the normal text colour; SetButtonLook later
  // changes it for Save and Add.
  for (TImageButton* B : {ButtonSpeech, ButtonSave, ButtonAddToProject, ButtonClose}) SetCaptionColour(B, SkinText);

  PanelWait = new QFrame(this);
  PanelWait->setObjectName(QStringLiteral("PanelWait"));
  PanelWait->setFrameShape(QFrame::StyledPanel);
  PanelWait->setAutoFillBackground(true);
  PanelWait->resize(330, 110);
  GaugeProgress = new TPieGauge(PanelWait);
  GaugeProgress->setObjectName(QStringLiteral("GaugeProgress"));
  GaugeProgress->setGeometry(22, 27, 56, 56);
  GaugeProgress->SetShowText(false);
  GaugeProgress->SetForeColor(SkinTColor(SkinAccent));
  GaugeProgress->SetBackColor(SkinTColor(SkinLightestPanel));
  GaugeProgress->SetColor(SkinTColor(SkinPanel));
  LabelWait = MakeLabel(PanelWait, "LabelWait", QStringLiteral("Пожалуйста подождите..."));
  LabelWait->setGeometry(96, 30, 220, 22);
  LabelState = MakeLabel(PanelWait, "LabelState", QStringLiteral("Идет создание файла озвучки."));
  LabelState->setGeometry(96, 56, 220, 22);
  SetCaptionColour(LabelState, SkinTextDim);
  PanelWait->hide();

  SaveDialog = new QFileDialog(this);
  SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog, true);
  // A chosen file is overwritten without a question, as the dialog's users expect of this window.
  SaveDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  SaveDialog->setNameFilter(QStringLiteral("*.mp3"));
  SaveDialog->setDefaultSuffix(QStringLiteral("mp3"));

  // Makes a stopped, repeating timer owned by the window. The two timers that must fire once per
  // start are switched to single shot after they are made.
  auto MakeTimer = [this](int32_t Ms, void (TFormTextToSpeech::*Handler)()) {
    auto* T = new QTimer(this);
    T->setInterval(Ms);
    connect(T, &QTimer::timeout, this, Handler);
    return T;
  };
  TimerWait = MakeTimer(150, &TFormTextToSpeech::TimerWaitTimer);
  TimerSoundProgress = MakeTimer(55, &TFormTextToSpeech::TimerSoundProgressTimer);
  // Runs the same handler as the save button. FormCloseQuery starts it, so the save dialog opens
  // after the refused close has returned.
  TimerSaveFile = MakeTimer(30, &TFormTextToSpeech::ButtonSaveClick);
  TimerSaveFile->setSingleShot(true);
  TimerBassPlayerReinit = MakeTimer(40, &TFormTextToSpeech::TimerBassPlayerReinitTimer);
  TimerBassPlayerReinit->setSingleShot(true);
}

void TFormTextToSpeech::LayoutControls() {
  const int32_t W = width(), H = height();
  PanelCaption->setGeometry(0, 0, W, 48);
  LabelTopCaption->setGeometry(22, 12, W - 200, 26);
  LabelHelp->adjustSize();
  LabelHelp->move(W - LabelHelp->width() - 22, 16);
  ImageViewHelp->setGeometry(LabelHelp->x() - 20 - 7, 14, 20, 20);
  LabelNoServer->setGeometry(22, 50, W - 44, 20);
  // The three pickers share the width left after the margins and two gaps. At a width of 840, Span
  // is 840 - 44 - 24 = 772, voices get 308 and mood 231; speed takes the remaining 233, so the
  // rounding loss never leaves a ragged right edge.
  const int32_t Row = 78, Gap = 12, Span = W - 44 - 2 * Gap;
  const int32_t VoiceW = Span * 2 / 5, MoodW = Span * 3 / 10;
  PanelVoices->setGeometry(22, Row, VoiceW, 40);
  // right() is x + width - 1, hence the + 1 before the gap: the voice panel covers 22 to 329, so
  // mood starts at 330 + 12 = 342.
  PanelMood->setGeometry(PanelVoices->geometry().right() + 1 + Gap, Row, MoodW, 40);
  PanelSpeed->setGeometry(PanelMood->geometry().right() + 1 + Gap, Row, W - 22 - (PanelMood->geometry().right() + 1 + Gap), 40);
  for (QFrame* P : {PanelVoices, PanelMood, PanelSpeed}) {
    // Relies on each picker frame holding a line edit and a label; both are looked up by type and
    // used at once.
    auto* E = P->findChild<QLineEdit*>();
    auto* A = P->findChild<QLabel*>();
    E->setGeometry(10, 6, P->width() - 44, 28);
    A->setGeometry(P->width() - 28, 11, 18, 18);
  }
  const int32_t DropTop = Row + 42;
  // Height for a hint line and six rows of 55, at least 400 wide even when the picker above it is
  // narrower.
  PanelCaseVoice->setGeometry(PanelVoices->x(), DropTop, std::max(VoiceW, 400), 30 + 6 * 55 + 8);
  LabelCaseVoiceHint->setGeometry(8, 4, PanelCaseVoice->width() - 16, 22);
  ListBoxVoices->setGeometry(4, 30, PanelCaseVoice->width() - 8, 6 * 55 + 4);
  const int32_t Moods = ListBoxMood->count();
  // The drop-down grows with the number of moods, 25 for each. With none it shrinks to 22 and its
  // list is hidden.
  PanelCaseMood->setGeometry(PanelMood->x(), DropTop, MoodW, Moods > 0 ? Moods * 25 + 8 : 22);
  ListBoxMood->setGeometry(4, 4, MoodW - 8, std::max(0, Moods * 25));
  ListBoxMood->setVisible(Moods > 0);
  PanelCaseSpeed->setGeometry(PanelSpeed->x(), DropTop, std::max(PanelSpeed->width(), 260), 52 + 6 * 25 + 8);
  PanelPosbarSpeed->setGeometry(4, 4, PanelCaseSpeed->width() - 8, 44);
  PosbarSpeed->setGeometry(8, 14, PanelPosbarSpeed->width() - 80, 16);
  LabelSpeedValue->setGeometry(PanelPosbarSpeed->width() - 66, 12, 40, 20);
  LabelSpeedX->setGeometry(PanelPosbarSpeed->width() - 24, 14, 14, 18);
  ListBoxSpeed->setGeometry(4, 52, PanelCaseSpeed->width() - 8, 6 * 25 + 4);

  // Bottom is the line between the playback row and the button row. At a height of 600 it is 536;
  // the memo starts at 130 and is 536 - 64 - 130 = 342 high, which leaves 64 for the character
  // count and the playback controls.
  const int32_t MemoTop = Row + 52, Bottom = H - 64;
  Memo->setGeometry(22, MemoTop, W - 44, Bottom - 64 - MemoTop);
  PanelInvitation->setGeometry(0, 0, Memo->viewport()->width(), 28);
  LabelInvitation->resize(PanelInvitation->width() - 8, 20);
  const int32_t Count = Memo->geometry().bottom() + 6;
  LabelMemoSymbols->setGeometry(22, Count, 130, 18);
  LabelMemoSymbolsCount->setGeometry(152, Count, 80, 18);
  const int32_t Play = Bottom - 40;
  ButtonSpeech->move(22, Play);
  ButtonSoundPlay->move(200, Play + 2);
  LabelSoundTime->setGeometry(W - 22 - 110, Play + 9, 110, 20);
  ProgressBarSound->setGeometry(244, Play + 11, LabelSoundTime->x() - 12 - 244, 16);
  ButtonClose->move(W - 22 - ButtonClose->width(), Bottom + 12);
  ButtonAddToProject->move(ButtonClose->x() - 12 - ButtonAddToProject->width(), Bottom + 12);
  ButtonSave->move(ButtonAddToProject->x() - 12 - ButtonSave->width(), Bottom + 12);
  PanelWait->move(Memo->x() + (Memo->width() - PanelWait->width()) / 2, Memo->y() + (Memo->height() - PanelWait->height()) / 2);
  PanelWait->raise();
  // The drop-downs are raised after the wait panel, so they end up on top of the other controls
  // they overlap.
  for (QFrame* P : {PanelCaseVoice, PanelCaseMood, PanelCaseSpeed}) P->raise();
}

void TFormTextToSpeech::resizeEvent(QResizeEvent* Event) {
  QDialog::resizeEvent(Event);
  // A resize event can come while the constructor is still building; LayoutControls uses the
  // picker panels, so it has to wait until they exist.
  if (PanelCaseSpeed) LayoutControls();
}

// ---- Text entry ----

QString TFormTextToSpeech::MemoText() const {
  // Line ends become CR LF in the text that is counted, sent and stored, so each break counts as
  // two characters: "ab", a break and "cd" make 6, not 5.
  QString Text = Memo->toPlainText();
  Text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return Text;
}

void TFormTextToSpeech::MemoChange() {
  const QString Text = MemoText();
  if (!FMemoWarned && Text.size() > MaxTextLength) {
    // Set before the box opens, so changes made after that point do not bring up a second one. The
    // text is not cut; ButtonSpeechClick checks the length again and refuses it there.
    FMemoWarned = true;
    ShowMessageBox(TxtToolsSpeechTextTooLong, MB_OK | MB_ICONINFORMATION);
  }
  const bool Blank = Text.trimmed().isEmpty();
  // Text of nothing but spaces and breaks shows as 0, matching CheckChoices, which treats it as no
  // text. Otherwise the untrimmed length is shown, the same one that is compared with the limit.
  LabelMemoSymbolsCount->setText(Blank ? QStringLiteral("0") : QString::number(Text.size()));
  if (!Blank) SetTrial();
  // With the focus in the memo the invitation is left alone, since MemoEnter has hidden it; this
  // covers text set by the program.
  if (!Memo->hasFocus()) PanelInvitation->setVisible(Blank);
}

void TFormTextToSpeech::MemoEnter() {
  EditVoiceExit();
  EditMoodExit();
  EditSpeedExit();
  PanelInvitation->hide();
}

void TFormTextToSpeech::MemoExit() { PanelInvitation->setVisible(MemoText().trimmed().isEmpty()); }

void TFormTextToSpeech::SetTrial() {
  // A save outranks a trial: editing the text afterwards does not lower the status reported at
  // closing.
  if (FSpeechTrackingStatus != stsSaveFile) FSpeechTrackingStatus = stsTrial;
}

// ---- Speaking ----

bool TFormTextToSpeech::CheckChoices() {
  // Checks voice, mood, speed and text in that order and stops at the first one missing, after
  // telling the user and leading them to the control concerned. The play, save and add commands
  // use it as well.
  if (FVoiceItemIndex == -1) {
    ShowMessageBox(TxtToolsSpeechNoVoice, MB_OK | MB_ICONINFORMATION);
    PanelVoicesMouseDown();
    return false;
  }
  if (FMoodItemIndex == -1) {
    ShowMessageBox(TxtToolsSpeechChooseMood, MB_OK | MB_ICONINFORMATION);
    PanelMoodMouseDown();
    return false;
  }
  // The speed is judged by the text in its field, not by FSpeedItemIndex, because an index of -1
  // also goes with a speed set on the slider.
  if (EditSpeed->text() == TxtLayersSpeed) {
    ShowMessageBox(TxtToolsSpeechSetSpeed, MB_OK | MB_ICONINFORMATION);
    PanelSpeedMouseDown();
    return false;
  }
  if (MemoText().trimmed().isEmpty()) {
    ShowMessageBox(TxtToolsSpeechEnterText, MB_OK | MB_ICONINFORMATION);
    Memo->setFocus();
    MemoEnter();
    return false;
  }
  return true;
}

double TFormTextToSpeech::SpeedFactor() const {
  // Slider position 100 is normal speed: 0 gives 0.5, 100 gives 1.0, 200 gives 1.5 and 300 gives
  // 2.0. A valid list index takes precedence over the slider.
  const double Slider = (double(PosbarSpeed->Position()) - 100.0) / 200.0 + 1.0;
  if (FSpeedItemIndex < 0 || FSpeedItemIndex >= int32_t(SpeedTable.size())) return Slider;
  double Value = 0;
  return TryParseFloat(SpeedTable[size_t(FSpeedItemIndex)], Value) ? Value : Slider;
}

// True from the start of a request until the worker has its outcome. The thread may still be
// leaving run() for a moment after this turns false.
bool TFormTextToSpeech::Speaking() const { return SpeechThread && !SpeechThread->FFinish.load(); }

QString TFormTextToSpeech::ResultBaseName(const QDateTime& Time) {
  // The milliseconds are padded to at least two digits: 5 becomes "05" while 123 stays "123".
  return QStringLiteral("SpeechTmp_") + Time.toString(QStringLiteral("yyyyMMdd_HHmmss")) +
         QStringLiteral("%1").arg(Time.time().msec(), 2, 10, QLatin1Char('0'));
}

QString TFormTextToSpeech::FreeResultName(const QString& Folder, const QString& Base) {
  QString Name = Folder + Base + QStringLiteral(".mp3");
  // Tries the plain name first, then numbers it: with "Voice.mp3" and "Voice(1).mp3" present the
  // answer is "Voice(2).mp3". Folder must end with a slash, as it is simply put in front.
  for (int32_t n = 1; QFileInfo::exists(Name); ++n) Name = Folder + Base + QStringLiteral("(%1).mp3").arg(n);
  return Name;
}

QString TFormTextToSpeech::SuggestedName(const QString& Folder) { return FreeResultName(Folder, TxtLayersNewVoiceOver); }

void TFormTextToSpeech::ButtonSpeechClick() {
  // One request at a time: the client's fields must not change while the worker is using them.
  if (Speaking()) return;
  FormClick();
  if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  CloseDropDowns();
  if (!CheckChoices()) return;
  const QString Text = MemoText();
  if (Text.size() > MaxTextLength) {
    ShowMessageBox(TxtToolsSpeechTextTooLong, MB_OK | MB_ICONINFORMATION);
    Memo->setFocus();
    return;
  }
  const double Speed = SpeedFactor();
  // All five parts of the request must match. Comparing the speeds with == works because both come
  // from the same calculation in SpeedFactor.
  if (!FSpeechFileName.isEmpty() && Text == FSpeechText && FVoiceItemIndex == FSpeechVoiceIndex &&
      FMoodItemIndex == FSpeechMoodIndex && Speed == FSpeechSpeed) {
    // Replay: the same request gives the same result.
    if (QFileInfo::exists(FSpeechFileName)) {
      // An open player is rewound, so a replay starts from the beginning. If it is already playing
      // at this point it just goes on from there.
      if (BassPlayer->Mode() != bsmClose) {
        BassPlayer->SetPosition(0);
        RefreshSoundTime();
      }
      if (BassPlayer->Mode() != bsmPlay) ButtonSoundPlayClick();
    } else {
      // The file has disappeared. Forgetting its name makes the next press skip this branch and
      // send the request again.
      FSpeechFileName.clear();
      ProgressBarSound->setEnabled(false);
      ButtonSoundPlay->setEnabled(false);
    }
    return;
  }
  if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  // Stores the text along with the choices while the window is open; FormClose later replaces the
  // stored text with an empty string.
  SaveSpeechSettings(true);
  PanelWait->show();
  PanelWait->raise();
  TimerWait->start();
  SetControlsEnabled(false);
  VoiceOnline->FVlmAppId = QStringLiteral("TSRO");
  VoiceOnline->FSynthText = Text;
  VoiceOnline->FSynthName = ListBoxVoices->item(FVoiceItemIndex)->text();
  VoiceOnline->FSynthSpeed = Speed;
  VoiceOnline->FSynthMood = FMoodItemIndex < ListBoxMood->count() ? MoodTextToId(ListBoxMood->item(FMoodItemIndex)->text()) : QString();
  // The finish flag is set shortly before run() returns, so the old thread may still be on its way
  // out. Destroying a QThread that is running aborts the program, hence the wait before it is
  // replaced.
  if (SpeechThread) SpeechThread->wait();
  SpeechThread = std::make_unique<TSpeechThread>(VoiceOnline.get(), [this](TSpeechThread* T) {
    // This part runs on the worker thread. It only posts a queued call, and Qt drops that call if
    // the window is destroyed before it is delivered.
    if (FClose.load()) return;
    QMetaObject::invokeMethod(this, [this, T] { SpeechFinished(T); }, Qt::QueuedConnection);
  });
  // The thread carries a copy of the request. SpeechFinished records it with the result, so the
  // replay test compares against what was really voiced and not against the controls' later state.
  SpeechThread->FName = ResultBaseName(QDateTime::currentDateTime());
  SpeechThread->FSpeechText = Text;
  SpeechThread->FSpeechVoiceIndex = FVoiceItemIndex;
  SpeechThread->FSpeechMoodIndex = FMoodItemIndex;
  SpeechThread->FSpeechSpeed = Speed;
  SpeechThread->start();
}

void TFormTextToSpeech::SetControlsEnabled(bool Enabled) {
  // Used to lock the controls during a request. SpeechFinished unlocks them one by one, because
  // the play button and the bar depend on whether there is a result.
  for (QWidget* W : std::initializer_list<QWidget*>{ButtonSpeech, ButtonSoundPlay, ButtonAddToProject, ButtonSave, Memo,
                                                   PanelVoices, PanelMood, PanelSpeed, ProgressBarSound})
    W->setEnabled(Enabled);
}

void TFormTextToSpeech::SetButtonLook(TImageButton* Button, bool Dim) {
  Button->SetDown(Dim);
  SetCaptionColour(Button, Dim ? SkinTextDim : SkinText);
}

void TFormTextToSpeech::SpeechFinished(TSpeechThread* Thread) {
  // Runs on the window's thread. A call from a worker that has since been replaced, or one
  // arriving after closing began, is ignored.
  if (FClose.load() || !Thread || Thread != SpeechThread.get()) return;
  try {
    if (Thread->FOk.load()) {
      // The new result is written before the old one goes: a failed write keeps the old.
      QString NewName;
      bool Written = false;
      if (MakeFolderPath(FResultFolder)) {
        NewName = FreeResultName(FResultFolder, Thread->FName);
        QFile Out(NewName);
        // Counts as written only if the file opened, every byte went in and the flush succeeded; a
        // partial file is removed below.
        Written = Out.open(QIODevice::WriteOnly) && Out.write(VoiceOnline->FOutStream) == VoiceOnline->FOutStream.size() &&
                  Out.flush();
        Out.close();
        if (!Written) QFile::remove(NewName);
      }
      if (Written) {
        if (!FSpeechFileName.isEmpty() && QFileInfo::exists(FSpeechFileName)) {
          // The player may still have the old file open, so it lets go of it before the file is
          // deleted.
          ReleaseResultFromPlayer();
          QFile::remove(FSpeechFileName);
        }
        FSpeechText = Thread->FSpeechText;
        FSpeechVoiceIndex = Thread->FSpeechVoiceIndex;
        FSpeechMoodIndex = Thread->FSpeechMoodIndex;
        FSpeechSpeed = Thread->FSpeechSpeed;
        FSpeechFileName = NewName;
      } else {
        // From here on the run counts as failed, so the code below neither forgets the saved name
        // nor starts playing. The record of the previous result stays as it was.
        Thread->FOk.store(false);
        ShowMessageBox(TxtToolsCannotSaveFile + QStringLiteral("\r\n") + QDir::toNativeSeparators(NewName.isEmpty() ? FResultFolder : NewName),
                       MB_OK | MB_ICONWARNING);
      }
    } else if (VoiceOnline->FLastErrorSendCode == TVLMVoiceOnline::ErrorConnection) {
      ShowMessageBox(TxtToolsSpeechConnectError, MB_OK | MB_ICONINFORMATION);
    } else if (VoiceOnline->FLastErrorSendCode == TVLMVoiceOnline::ErrorService) {
      ShowMessageBox(TxtToolsSpeechServiceError, MB_OK | MB_ICONINFORMATION);
    } else {
      ShowMessageBox(TxtToolsSpeechUnknownError, MB_OK | MB_ICONINFORMATION);
    }
    for (QWidget* W : std::initializer_list<QWidget*>{Memo, PanelVoices, PanelMood, PanelSpeed, ButtonAddToProject, ButtonSave})
      W->setEnabled(true);
    // Judged by the file and not by this run: after a failed request an earlier result that still
    // exists stays playable and can be saved.
    const bool Result = !FSpeechFileName.isEmpty() && QFileInfo::exists(FSpeechFileName);
    ButtonSoundPlay->setEnabled(Result);
    ProgressBarSound->setEnabled(Result);
    SetButtonLook(ButtonAddToProject, !Result);
    SetButtonLook(ButtonSave, !Result);
    if (Thread->FOk.load()) FSaveFileName.clear();  // the new result is not saved yet
    ProgressBarSound->SetPosition(0);
  } catch (...) {
  }
  // Placed after the try block so that the speech button and the wait panel recover even if
  // something above threw.
  ButtonSpeech->setEnabled(true);
  TimerWait->stop();
  PanelWait->hide();
  if (Thread->FOk.load() && !FSpeechFileName.isEmpty()) {
    if (BassPlayer->Mode() != bsmClose) {
      BassPlayer->SetPosition(0);
      RefreshSoundTime();
    }
    // Plays a new result at once. ButtonSoundPlayClick is a toggle, so it is called only while
    // nothing is playing.
    if (BassPlayer->Mode() != bsmPlay) ButtonSoundPlayClick();
  }
}

void TFormTextToSpeech::TimerWaitTimer() {
  // The gauge only shows that work goes on; it does not measure it. On reaching 100 it swaps its
  // colours and restarts at 5, which the line below makes 10.
  if (GaugeProgress->Progress() >= 100) {
    GaugeProgress->SetInvertColor(!GaugeProgress->InvertColor());
    GaugeProgress->SetProgress(5);
  }
  GaugeProgress->AddProgress(5);
}

// ---- The result player ----

void TFormTextToSpeech::ShowOpenError() { ShowMessageBox(TextOpenError, MB_OK | MB_ICONERROR); }

bool TFormTextToSpeech::OpenResultInPlayer() {
  bool Opened = false;
  try {
    BassPlayer->SetFileName(FSpeechFileName);
    // A zero from Open and an exception are treated alike: the user is told once and the caller
    // gets false.
    Opened = BassPlayer->Open() != 0;
  } catch (...) {
    Opened = false;
  }
  if (!Opened) {
    ShowOpenError();
    return false;
  }
  // At least 1, so that a file of zero length does not give the bar an empty range.
  ProgressBarSound->SetMax(std::max<int64_t>(1, BassPlayer->Length()));
  ProgressBarSound->setEnabled(true);
  return true;
}

void TFormTextToSpeech::RefreshSoundTime() {
  // The bar follows the player only while the user is not dragging it and the player holds the
  // result. The time is then taken from the bar, so it agrees with the thumb in either case.
  if (ProgressBarSound->Moving() == msNone && BassPlayer->FileName() == FSpeechFileName)
    ProgressBarSound->SetPosition(BassPlayer->Position());
  LabelSoundTime->setText(FormatMediaTime(ProgressBarSound->Position() * 1000, true, true));
  ButtonSoundPlay->SetDown(BassPlayer->FileName() == FSpeechFileName && BassPlayer->Mode() == bsmPlay);
}

void TFormTextToSpeech::ButtonSoundPlayClick() {
  FormClick();
  CloseDropDowns();
  if (!CheckChoices()) return;
  if (FSpeechFileName.isEmpty() || !QFileInfo::exists(FSpeechFileName)) return;
  TimerSoundProgress->start();
  // Another file may be loaded in the player. In that case it is paused and closed, and the result
  // is opened in its place.
  const bool Ours = BassPlayer->FileName() == FSpeechFileName;
  if (!Ours || BassPlayer->Mode() != bsmPlay) {
    if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
    BassPlayer->SetMute(false);
    if (!Ours || BassPlayer->Mode() == bsmClose) {
      BassPlayer->Close();
      if (!OpenResultInPlayer()) return;
      // A newly opened file starts where the bar stands, so a position chosen earlier is kept.
      BassPlayer->SetPosition(ProgressBarSound->Position());
    }
    BassPlayer->Play();
  } else {
    BassPlayer->Pause();
  }
  RefreshSoundTime();
  ListBoxVoices->viewport()->update();
  ListBoxMood->viewport()->update();
}

void TFormTextToSpeech::TimerSoundProgressTimer() {
  // The player has moved on to another file or released the result, so the timer stops itself; the
  // next play starts it again.
  if (BassPlayer->FileName() != FSpeechFileName) {
    TimerSoundProgress->stop();
    ButtonSoundPlay->SetDown(false);
    return;
  }
  RefreshSoundTime();
}

void TFormTextToSpeech::ProgressBarSoundChangePosBegin() {
  // A drag pauses the playing result and FBarResume remembers to go on when it ends. If the result
  // is not loaded it is opened here, so that the seek has something to act on.
  FBarResume = false;
  if (BassPlayer->FileName() == FSpeechFileName && BassPlayer->Mode() == bsmPlay) {
    BassPlayer->Pause();
    FBarResume = true;
  }
  if (BassPlayer->Mode() == bsmClose || BassPlayer->FileName() != FSpeechFileName) {
    BassPlayer->Close();
    if (!OpenResultInPlayer()) return;
  }
  ProgressBarSoundChangePosMoving();
}

void TFormTextToSpeech::ProgressBarSoundChangePosMoving() {
  if (BassPlayer->FileName() != FSpeechFileName) return;
  // Limited to the length, because the bar's range can be larger than that of a zero-length file.
  // While dragging, the label follows the bar and not the player.
  BassPlayer->SetPosition(std::min(BassPlayer->Length(), ProgressBarSound->Position()));
  LabelSoundTime->setText(FormatMediaTime(ProgressBarSound->Position() * 1000, true, true));
}

void TFormTextToSpeech::ProgressBarSoundChangePosEnd() {
  // The final position is applied before playback resumes, so the sound goes on from where the
  // thumb was released.
  ProgressBarSoundChangePosMoving();
  if (FBarResume) {
    FBarResume = false;
    BassPlayer->Play();
    TimerSoundProgress->start();
  }
}

void TFormTextToSpeech::BassPlayerEndPlaying() {
  ListBoxVoices->viewport()->update();
  ListBoxMood->viewport()->update();
  // The call was queued, so the player may hold a different file by now; the bar and the button
  // are reset only if it is the result that ended.
  if (BassPlayer->FileName() == FSpeechFileName && !FSpeechFileName.isEmpty()) {
    ButtonSoundPlay->SetDown(false);
    ProgressBarSound->SetPosition(0);
    LabelSoundTime->setText(FormatMediaTime(0, true, true));
  }
}

// Starting a running timer restarts it, so several notices in quick succession lead to one
// reinitialisation, 40 ms after the last.
void TFormTextToSpeech::AudioDeviceChanged() { TimerBassPlayerReinit->start(); }

void TFormTextToSpeech::TimerBassPlayerReinitTimer() {
  FReinitResume = false;
  if (BassPlayer->Mode() == bsmPlay) {
    // File and position are read before ReInit, as they are needed to open the file again
    // afterwards. This may be any file the player holds, not just the result; one that was not
    // playing is not resumed.
    BassPlayer->Pause();
    FReinitFile = BassPlayer->FileName();
    FReinitPosition = BassPlayer->Position();
    FReinitResume = true;
  }
  try {
    BassPlayer->ReInit();
  } catch (...) {
  }
  if (FReinitResume) {
    FReinitResume = false;
    bool Opened = false;
    try {
      BassPlayer->SetFileName(FReinitFile);
      Opened = BassPlayer->Open() != 0;
      if (Opened) {
        BassPlayer->SetPosition(FReinitPosition);
        BassPlayer->Play();
      }
    } catch (...) {
      Opened = false;
    }
    if (!Opened) ShowOpenError();
  }
}

// ---- Saving and adding ----

void TFormTextToSpeech::ReleaseResultFromPlayer() {
  // Frees the result so that its file can be copied, moved or deleted. Clearing the player's name
  // as well makes the next play see a foreign file and open the result afresh.
  if (BassPlayer->FileName() != FSpeechFileName) return;
  BassPlayer->Close();
  BassPlayer->SetFileName(QString());
}

bool TFormTextToSpeech::ResultCommandReady() {
  // The common start of Save and Add: stops the sound, checks the choices and makes sure that a
  // result exists on disk. Each failure has already been explained to the user when this returns
  // false.
  FormClick();
  if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  if (!CheckChoices()) return false;
  if (FSpeechFileName.isEmpty() || !QFileInfo::exists(FSpeechFileName)) {
    ShowMessageBox(TxtToolsSpeechNotYetVoiced, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  return true;
}

bool TFormTextToSpeech::ChooseTarget(const QString& Suggested, QString& Target) {
  SaveDialog->selectFile(Suggested);
  if (!ProgramOptions.FSpeechPath.isEmpty()) SaveDialog->setDirectory(ProgramOptions.FSpeechPath);
  // On a cancel both Target and FSaveFileName keep their old values. A chosen name is remembered
  // in FSaveFileName, which ButtonAddToProjectClick reuses and FormCloseQuery reads.
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return false;
  Target = SaveDialog->selectedFiles().constFirst();
  FSaveFileName = Target;
  return true;
}

void TFormTextToSpeech::ButtonSaveClick() {
  // The method also serves as the timer's handler, so a pending start is cancelled when the user
  // clicks the button first.
  TimerSaveFile->stop();
  if (!ResultCommandReady()) return;
  QString Target;
  if (!ChooseTarget(SuggestedName(ProgramOptions.FSpeechPath), Target)) return;
  FSpeechTrackingStatus = stsSaveFile;
  ReleaseResultFromPlayer();
  // Saving makes a copy: the working file stays, so the result can still be played, saved again or
  // added to the project.
  if (ReplaceFileWithCopy(FSpeechFileName, Target, TFileDurability::Synced)) {
    ProgramOptions.FSpeechPath = QFileInfo(Target).absolutePath() + QLatin1Char('/');
    TFormFinalSave Final(this);
    Final.Execute(TxtToolsSpeechFileSaved + QStringLiteral("\r\n") + TxtToolsWantToOpenIt, windowTitle(), Target);
  } else {
    ShowMessageBox(TxtToolsCannotSaveFile + QStringLiteral("\r\n") + QDir::toNativeSeparators(Target), MB_OK | MB_ICONWARNING);
  }
}

void TFormTextToSpeech::ButtonAddToProjectClick() {
  if (!ResultCommandReady()) return;
  FSpeechTrackingStatus = stsAddToProject;
  // A result saved before goes to its file without asking again.
  QString Target = FSaveFileName;
  // Asks for a file if none was chosen before or the chosen one is gone; in the second case the
  // old name is offered again.
  if ((Target.isEmpty() || !QFileInfo::exists(Target)) &&
      !ChooseTarget(Target.isEmpty() ? SuggestedName(ProgramOptions.FSpeechPath) : Target, Target))
    return;
  ReleaseResultFromPlayer();
  bool Moved = false;
  if (QFileInfo(Target).absoluteFilePath() != QFileInfo(FSpeechFileName).absoluteFilePath())
    Moved = QFile::rename(FSpeechFileName, Target) || ReplaceFileWithCopy(FSpeechFileName, Target, TFileDurability::Synced);
  if (!Moved) {
    // Neither moved nor copied: the result stays here and playable, nothing is added.
    ShowMessageBox(TxtToolsCannotSaveFile + QStringLiteral("\r\n") + QDir::toNativeSeparators(Target), MB_OK | MB_ICONWARNING);
    return;
  }
  // A rename has already taken the working file away; after a copy it is still there and is
  // deleted here.
  if (QFileInfo::exists(FSpeechFileName)) QFile::remove(FSpeechFileName);
  if (FHost) {
    // Files need a project to go into, so one is made first if the main window still shows its
    // start panel.
    if (FHost->StartPanelShown()) FHost->NewProject();
    // The audio folder is put back after AddFiles, so adding a voice-over does not change the
    // folder remembered for audio files.
    const QString AudioPath = ProgramOptions.FAudioPath;
    FHost->AddFiles({Target}, true);
    ProgramOptions.FAudioPath = AudioPath;
  }
  ProgramOptions.FSpeechPath = QFileInfo(Target).absolutePath() + QLatin1Char('/');
  // Cleared before closing, so FormClose finds no result to delete. Result 1 also makes done skip
  // the closing question.
  FSpeechFileName.clear();
  done(1);
}

// ---- Closing ----

void TFormTextToSpeech::ButtonCloseClick() { done(QDialog::Rejected); }

bool TFormTextToSpeech::FormCloseQuery() {
  // While the worker runs the window refuses to close.
  if (Speaking()) {
    ShowMessageBox(TxtToolsSpeechWaitToFinish, MB_OK | MB_ICONINFORMATION);
    return false;
  }
  // Asks only about a result for which no target file has been chosen. "No" closes and loses it,
  // "Yes" keeps the window open and starts the save, and anything else just keeps the window open.
  if (!FSpeechFileName.isEmpty() && QFileInfo::exists(FSpeechFileName) && FSaveFileName.isEmpty()) {
    switch (ShowMessageBox(TxtToolsSpeechFileMayBeLost, MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case IDNO:
        return true;
      case IDYES:
        TimerSaveFile->start();
        return false;
      default:
        return false;
    }
  }
  return true;
}

void TFormTextToSpeech::FormClose() {
  // Marks the window as closed: a late worker no longer posts, and a further done passes straight
  // through.
  FClose = true;
  try {
    // Indexed directly by the tracking status, so the entries must stay in the order of its
    // values; the null entry sends no event.
    static const char* const Values[] = {nullptr, "NoChange", "Trial", "Saved", "Added"};
    if (const char* Value = Values[FSpeechTrackingStatus]; Value && OnSendEvent)
      OnSendEvent(QStringLiteral("AddVoiceAI"), QLatin1String(Value));
    FSpeechTrackingStatus = stsNone;
    SaveSpeechSettings(false);
    if (!FSpeechFileName.isEmpty() && QFileInfo::exists(FSpeechFileName)) {
      ReleaseResultFromPlayer();
      // The working file lives only as long as the window; copies the user saved elsewhere are not
      // touched.
      QFile::remove(FSpeechFileName);
    }
    TimerSoundProgress->stop();
    TimerWait->stop();
  } catch (...) {
  }
}

void TFormTextToSpeech::done(int Result) {
  // Each way of ending the dialog comes through here. Once FormClose has run, the question and the
  // cleanup are not repeated; before that, a refusal returns without calling the base, and the
  // dialog stays open.
  if (FClose.load()) return QDialog::done(Result);
  if (Result != 1 && !FormCloseQuery()) return;
  FormClose();
  QDialog::done(Result);
}

// ---- Settings ----

void TFormTextToSpeech::LoadSpeechSettings() {
  TRegistry Reg;
  // Without a stored key the window keeps the state the constructor gave it.
  if (!Reg.OpenKeyReadOnly(SettingsKey)) return;
  if (Reg.ValueExists(QStringLiteral("VoiceItemIndex"))) {
    const int32_t V = Reg.ReadInteger(QStringLiteral("VoiceItemIndex"), -1);
    // A stored index is accepted only if the list still has that row: with 6 voices, 5 is kept
    // while 6 becomes -1 and the field shows its prompt.
    FVoiceItemIndex = V >= 0 && V < ListBoxVoices->count() ? V : -1;
    EditVoice->setText(FVoiceItemIndex >= 0 ? ListBoxVoices->item(FVoiceItemIndex)->text() : TxtLayersChooseVoice);
    VoiceSelected();
  }
  if (Reg.ValueExists(QStringLiteral("MoodItemIndex"))) {
    const int32_t M = Reg.ReadInteger(QStringLiteral("MoodItemIndex"), -1);
    // Restored after the voice and only together with one; without a valid voice the mood is left
    // unchosen.
    FMoodItemIndex = FVoiceItemIndex >= 0 && M >= 0 && M < ListBoxMood->count() ? M : -1;
    EditMood->setText(FMoodItemIndex >= 0 ? ListBoxMood->item(FMoodItemIndex)->text() : TxtLayersMood);
  }
  if (Reg.ValueExists(QStringLiteral("SpeedItemIndex"))) {
    const int32_t S = Reg.ReadInteger(QStringLiteral("SpeedItemIndex"), -1);
    FSpeedItemIndex = S >= 0 && S < int32_t(SpeedItems.size()) ? S : -1;
    if (FSpeedItemIndex >= 0) {
      EditSpeed->setText(SpeedItems[size_t(FSpeedItemIndex)]);
    } else {
      EditSpeed->setText(TxtLayersSpeed);
      if (Reg.ValueExists(QStringLiteral("SpeedPosition"))) {
        // The slider position matters only when no list speed is stored. It is held within 0 to
        // 300, and the handler is then called by hand to take the new position over.
        PosbarSpeed->SetPosition(std::clamp<int64_t>(Reg.ReadInteger(QStringLiteral("SpeedPosition"), 100), 0, 300));
        PosbarSpeedChangePosMoving();
      }
    }
  }
  if (Reg.ValueExists(QStringLiteral("SpeechText"))) {
    QString Text = Reg.ReadString(QStringLiteral("SpeechText"));
    // Undoes the conversion in MemoText, because the memo works with plain line feeds.
    Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Memo->setPlainText(Text);
  }
  // Shows or hides the invitation to match the text just loaded.
  MemoExit();
}

void TFormTextToSpeech::SaveSpeechSettings(bool SaveText) {
  TRegistry Reg;
  if (!Reg.OpenKey(SettingsKey, true)) return;
  Reg.WriteInteger(QStringLiteral("VoiceItemIndex"), FVoiceItemIndex);
  Reg.WriteInteger(QStringLiteral("MoodItemIndex"), FMoodItemIndex);
  Reg.WriteInteger(QStringLiteral("SpeedItemIndex"), FSpeedItemIndex);
  // Written only for a slider speed, so an older stored position can remain beside a list index;
  // loading ignores it then.
  if (FSpeedItemIndex < 0) Reg.WriteInteger(QStringLiteral("SpeedPosition"), int32_t(PosbarSpeed->Position()));
  // An empty string is written when the text is not to be kept, which wipes what an earlier call
  // stored.
  Reg.WriteString(QStringLiteral("SpeechText"), SaveText ? MemoText() : QString());
}

// ---- The help link ----

void TFormTextToSpeech::LabelHelpClick() {
  FormClick();
  const QString URL = TextToSpeechHelpURL();
  if (!URL.isEmpty()) ShellOpenQuoted(URL);
}

// ---- The module routine ----

int32_t ShowFormTextToSpeech(QWidget* Owner, ITextToSpeechHost* Host) {
  int32_t Result = 0;
  auto Dialog = std::make_unique<TFormTextToSpeech>(Owner, Host);
  // The owner may hold itself disabled while the dialog runs; the dialog's own window stays usable.
  Dialog->setEnabled(true);
  try {
    // Blocks until the dialog ends. An exception counts as a cancelled dialog.
    Result = Dialog->exec();
  } catch (...) {
    Result = 0;
  }
  Dialog.reset();
  FormTextToSpeech = nullptr;
  // Answers 1 only when the speech was added to the project; any other ending gives 0.
  return Result == 1 ? 1 : 0;
}
