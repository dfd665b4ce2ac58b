/*
 * Asks the site for an updates text and, when it names a newer version, fetches a picture and
 * shows it as a window whose areas act as buttons. FormActivate starts a TCheckUpdatesThread;
 * TextArrived and PictureArrived collect the data, CheckFromHandle waits for a good moment, and
 * ShowUpdateResult calls the window's answer methods. An answer is dropped unless FormUpdate2 and
 * CheckUpdatesThread still point to its window and check, and also when Update2Cancelled is set.
 * On the timer path the window stays hidden until ShowAnnounced.
 */
#include "Dialogs/DlgUpdates2/DlgUpdates2.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "foundation/Localization.h"

// Both pointers turn null when their object is destroyed, so a stale window or check fails the
// comparisons in ShowUpdateResult.
QPointer<TFormUpdate2> FormUpdate2;
QPointer<TCheckUpdatesThread> CheckUpdatesThread;
bool Update2Cancelled = false;

QImage UpdateGlobePicture(int32_t Size) {
  QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  // Leaves a margin of 8% on each side, which also holds the outer half of the outline.
  const QRectF R(Size * 0.08, Size * 0.08, Size * 0.84, Size * 0.84);
  QRadialGradient Sea(R.center() - QPointF(Size * 0.15, Size * 0.15), Size * 0.6);
  Sea.setColorAt(0, QColor(0x4f, 0xa8, 0xe8));
  Sea.setColorAt(1, QColor(0x1c, 0x4e, 0x8a));
  P.setBrush(Sea);
  P.setPen(QPen(QColor(0x9c, 0xd0, 0xf5), Size / 40.0));
  P.drawEllipse(R);
  P.setBrush(Qt::NoBrush);
  // Meridians: ellipses one third and two thirds as wide as the disc, at its full height.
  for (int i = 1; i <= 2; ++i) {
    const double W = R.width() * i / 3.0;
    P.drawEllipse(QRectF(R.center().x() - W / 2, R.top(), W, R.height()));
  }
  P.drawLine(QPointF(R.center().x(), R.top()), QPointF(R.center().x(), R.bottom()));
  for (double F : {0.25, 0.5, 0.75}) {
    const double Y = R.top() + R.height() * F;
    // Half the chord of the disc at this height, so the parallels end on its edge. At F = 0.25 it
    // is sqrt(0.25 - 0.0625), about 0.433 of the width; at the middle it is 0.5.
    const double Half = std::sqrt(std::max(0.0, 0.25 - (F - 0.5) * (F - 0.5))) * R.width();
    P.drawLine(QPointF(R.center().x() - Half, Y), QPointF(R.center().x() + Half, Y));
  }
  return Image.convertToFormat(QImage::Format_ARGB32);
}

// ---- The check ----

TCheckUpdatesThread::TCheckUpdatesThread(bool CreateSuspended, TFormUpdate2* Parent)
    : QObject(Parent), OwnerForm(Parent), FCancel(std::make_shared<THttpCancelToken>()) {
  // The timer repeats; CheckFromHandle starts it when the moment is bad and stops it when the
  // answer goes out.
  FWaitTimer.setInterval(500);
  connect(&FWaitTimer, &QTimer::timeout, this, [this] { CheckFromHandle(); });
  if (!CreateSuspended) Start();
}

// Cancels the request under way when the window takes this child object with it.
TCheckUpdatesThread::~TCheckUpdatesThread() { FCancel->Cancel(); }

void TCheckUpdatesThread::Start() {
  // A second call does nothing, so one object makes one check.
  if (FStarted) return;
  FStarted = true;
  DownloadAsync(Updates2TextURL(), NoticeTextMaxBytes, this,
                [this](bool Ok, const QByteArray& Body) { TextArrived(Ok, Body); }, FCancel);
}

// Parses the text and chooses the next step. After a failed, empty or cancelled text both versions
// keep their starting -1, so no picture is fetched, and ShowUpdateResult later takes the negative
// versions as a failed check.
void TCheckUpdatesThread::TextArrived(bool Ok, const QByteArray& Body) {
  TextStream = Ok ? Body : QByteArray();
  // A body of a single byte counts as no answer; PictureArrived applies the same limit.
  if (TextStream.size() <= 1) TextStream.clear();
  if (!TextStream.isEmpty() && !Update2Cancelled) {
    // The A/B group is read or drawn here, on the UI thread, between the text and the picture.
    const TUpdatesText T = ParseUpdatesText(NoticeTextLines(TextStream, false), UpdatesABGroup);
    AppVersion = T.AppVersion;
    SiteVersion = T.SiteVersion;
    SiteVersionStr = T.SiteVersionStr;
    ActiveABTest = T.ActiveABTest;
    UTMMarkAB = T.UTMMarkAB;
    Buttons = T.Buttons;
  }
  // The picture is fetched only for a newer version; otherwise the answer is already complete and
  // goes straight to waiting.
  if (SiteVersion > AppVersion) {
    DownloadAsync(ActiveABTest ? UpdatesFull1AbPictureURL() : UpdatesFull1PictureURL(), NoticePictureMaxBytes, this,
                  [this](bool Ok, const QByteArray& Picture) { PictureArrived(Ok, Picture); }, FCancel);
    return;
  }
  WaitForMoment();
}

void TCheckUpdatesThread::PictureArrived(bool Ok, const QByteArray& Body) {
  ImageStream = Ok ? Body : QByteArray();
  // An emptied stream is not reported here: it goes on to ShowUpdateResult, where a picture that
  // decodes to null gives the failed answer.
  if (ImageStream.size() <= 1) ImageStream.clear();
  WaitForMoment();
}

// Tries at once, so the 500 ms delay applies only when the first moment is not good.
void TCheckUpdatesThread::WaitForMoment() {
  CheckFromHandle();
}

void TCheckUpdatesThread::CheckFromHandle() {
  if (!OwnerForm) return FWaitTimer.stop();
  FCheckFromHandleOk = NoticeMomentGood(OwnerForm->parentWidget(), FormUpdate2.data());
  if (!FCheckFromHandleOk) {
    // A tick that finds the moment still bad leaves the running timer alone.
    if (!FWaitTimer.isActive()) FWaitTimer.start();
    return;
  }
  // Stopped before the answer is shown, so that no later tick shows it a second time.
  FWaitTimer.stop();
  ShowUpdateResult();
}

void TCheckUpdatesThread::ShowUpdateResult() {
  // The answer may have been held for a while, so the window and the check are compared again
  // right before use.
  if (Update2Cancelled || CheckUpdatesThread != this || !OwnerForm || OwnerForm != FormUpdate2) return;
  TFormUpdate2* Form = OwnerForm;
  // A usable text has two non-negative versions and at least one button area; without these
  // nothing is recorded and the next timer check stays as due as before.
  if (AppVersion < 0 || SiteVersion < 0 || Buttons.empty()) return Form->ShowCheckFailed();
  RecordUpdateCheck();
  if (SiteVersion > AppVersion) {
    RecordAnnouncedVersion(SiteVersion);
    const QImage Picture = DecodeNoticePicture(ImageStream);
    if (Picture.isNull()) return Form->ShowCheckFailed();
    Form->ShowAnnounced(Picture, UTMMarkAB, Buttons);
    return;
  }
  Form->ShowLatest();
}

// ---- The window ----

TUpdateCheckParts MakeUpdateCheckParts(QWidget* Window) {
  // Builds the two panels as children of Window but puts them in no layout; each window places
  // them itself, with its own announcement between them.
  TUpdateCheckParts P;
  P.PanelCheck = new QWidget(Window);
  P.PanelCheck->setObjectName(QStringLiteral("PanelCheck"));
  auto* Check = new QHBoxLayout(P.PanelCheck);
  Check->setContentsMargins(24, 24, 24, 24);
  Check->setSpacing(16);
  P.ImageWeb = new QLabel(P.PanelCheck);
  P.ImageWeb->setObjectName(QStringLiteral("ImageWeb"));
  P.ImageWeb->setPixmap(QPixmap::fromImage(UpdateGlobePicture(96)));
  P.ImageWeb->setFixedSize(96, 96);
  P.LabelCheck = new QLabel(QStringLiteral("Проверка наличия обновлений..."), P.PanelCheck);
  P.LabelCheck->setObjectName(QStringLiteral("LabelCheck"));
  P.LabelCheck->setTextFormat(Qt::PlainText);
  P.LabelCheck->setWordWrap(true);
  P.LabelCheck->setMinimumWidth(300);
  Check->addWidget(P.ImageWeb);
  Check->addWidget(P.LabelCheck, 1);
  P.PanelBottom = new QWidget(Window);
  P.PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  auto* Bottom = new QHBoxLayout(P.PanelBottom);
  Bottom->setContentsMargins(12, 8, 12, 12);
  Bottom->addStretch(1);
  P.ButtonCancel = new QPushButton(QStringLiteral("Отмена"), P.PanelBottom);
  P.ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  // Push buttons in a QDialog are auto-default, so without this Enter could press cancel.
  P.ButtonCancel->setAutoDefault(false);
  Bottom->addWidget(P.ButtonCancel);
  return P;
}

void ShowUpdateCheckAnswer(const TUpdateCheckParts& Parts, QWidget* Announcement, const QString& Text) {
  Announcement->hide();
  Parts.PanelCheck->show();
  Parts.PanelBottom->show();
  Parts.LabelCheck->setText(Text);
  Parts.ButtonCancel->setText(TxtInfoClose);
  // The answer may need a different size from the checking text, so the whole window is fitted
  // again.
  Parts.PanelCheck->window()->adjustSize();
}

TFormUpdate2::TFormUpdate2(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormUpdate2"));
  setWindowTitle(QStringLiteral("Обновление"));
  auto* Layout = new QVBoxLayout(this);
  Layout->setContentsMargins(0, 0, 0, 0);
  Layout->setSpacing(0);
  const TUpdateCheckParts Parts = MakeUpdateCheckParts(this);
  PanelCheck = Parts.PanelCheck;
  ImageWeb = Parts.ImageWeb;
  LabelCheck = Parts.LabelCheck;
  PanelBottom = Parts.PanelBottom;
  ButtonCancel = Parts.ButtonCancel;
  Image32Client = new TNoticePicture(this);
  Image32Client->setObjectName(QStringLiteral("Image32Client"));
  // Hidden until FitToPicture swaps it with the checking panel.
  Image32Client->hide();
  Layout->addWidget(PanelCheck, 1);
  Layout->addWidget(Image32Client, 1);
  Layout->addWidget(PanelBottom);
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
  // The picture control forwards its mouse events here, where areas and window dragging are told
  // apart.
  Image32Client->OnMouseDown = [this](QMouseEvent* E) { Image32ClientMouseDown(E); };
  Image32Client->OnMouseMove = [this](QMouseEvent* E) { Image32ClientMouseMove(E); };
  Image32Client->OnMouseUp = [this](QMouseEvent* E) { Image32ClientMouseUp(E); };
  FDragger = new TWindowDragger(this);
  // Clears a cancel left by an earlier window, which would otherwise drop this window's answer.
  Update2Cancelled = false;
  FirstActive = true;
  resize(460, 250);
}

TFormUpdate2::~TFormUpdate2() = default;

void TFormUpdate2::showEvent(QShowEvent* Event) {
  QDialog::showEvent(Event);
  FormActivate();
}

void TFormUpdate2::FormActivate() {
  // The timer path calls this before the window is ever shown; the later showEvent must not start
  // a second check.
  if (!FirstActive) return;
  FirstActive = false;
  // Without the site's address nothing is asked.
  if (Updates2TextURL().isEmpty()) return ShowHostMissing();
  auto* Check = new TCheckUpdatesThread(true, this);
  // Set before Start, because ShowUpdateResult accepts only the check this pointer names.
  CheckUpdatesThread = Check;
  Check->Start();
}

void TFormUpdate2::ButtonCancelClick() {
  // reject hides the window without ending the check, so the flag is what keeps a late answer from
  // bringing it back.
  Update2Cancelled = true;
  reject();
}

void TFormUpdate2::keyPressEvent(QKeyEvent* Event) {
  // QDialog would handle Escape with a plain reject and leave Update2Cancelled unset, so the key
  // takes the same way as the button.
  if (Event->key() == Qt::Key_Escape) {
    ButtonCancelClick();
    return;
  }
  QDialog::keyPressEvent(Event);
}

void TFormUpdate2::ShowPanelAnswer(const QString& Text) {
  ShowUpdateCheckAnswer({PanelCheck, ImageWeb, LabelCheck, PanelBottom, ButtonCancel}, Image32Client, Text);
}

void TFormUpdate2::ShowCheckFailed() { ShowPanelAnswer(TxtMessageCannotCheckUpdates); }
void TFormUpdate2::ShowLatest() { ShowPanelAnswer(TxtMessageLatestVersion); }
void TFormUpdate2::ShowHostMissing() { ShowPanelAnswer(TxtMessageUpdatesHostNotSet); }

void TFormUpdate2::ShowAnnounced(const QImage& Picture, const QString& Mark, const TButtonInfoDynArray& NewButtons) {
  // Copied into the window, since ExecuteButton and the hit test work on these and not on the
  // check's fields.
  UTMMarkAB = Mark;
  Buttons = NewButtons;
  Image32Client->SetPicture(Picture);
  if (!isVisible()) {
    // Announced by the timer: the borderless window of the picture, modal.
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    // Sized and placed before show, so the window first appears in its final shape. The modality
    // below also has to come before show to take effect.
    FitToPicture();
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
    return;
  }
  // A window already open from the menu keeps its frame and only changes size around its centre.
  FitToPicture();
}

void TFormUpdate2::FitToPicture() {
  // Taken before the resize, so the window can be put back around the same point. With the centre
  // at (960, 540) and a 600 x 400 picture, the top left corner becomes (660, 340).
  const QPoint Centre = mapToGlobal(QPoint(width() / 2, height() / 2));
  QSize S = Image32Client->Picture().size();
  // A picture larger than the screen is shown scaled down; its areas map through the control.
  QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
  if (Screen) {
    const QSize Room = Screen->availableGeometry().size();
    // Keeps the proportions: a 3000 x 1500 picture with room for 1920 x 1040 becomes 1920 x 960.
    // Smaller pictures are not enlarged.
    if (S.width() > Room.width() || S.height() > Room.height()) S.scale(Room, Qt::KeepAspectRatio);
  }
  PanelCheck->hide();
  PanelBottom->hide();
  Image32Client->show();
  setMinimumSize(0, 0);
  setFixedSize(S);
  // Applies the layout now instead of at the next event, so the picture control has its new size
  // at once.
  if (layout()) layout()->activate();
  move(Centre - QPoint(S.width() / 2, S.height() / 2));
}

int32_t TFormUpdate2::ButtonIndexAt(const QPoint& ControlPoint) const {
  // The areas are in picture pixels, so the point is mapped back first; this keeps them right on a
  // scaled picture. Points outside the picture hit no area.
  const QPoint P = Image32Client->ControlToPicture(ControlPoint);
  if (P.x() < 0 || P.y() < 0 || P.x() >= Image32Client->Picture().width() || P.y() >= Image32Client->Picture().height())
    return -1;
  // The leading :: picks the free function, which this member's name would otherwise hide.
  return ::ButtonIndexAt(Buttons, P.x(), P.y());
}

void TFormUpdate2::ExecuteButton(int32_t Index) {
  if (Index < 0 || size_t(Index) >= Buttons.size()) return;
  // A copy, so the entry stays valid even if Buttons is replaced while the command runs. An
  // unknown CmdType does nothing.
  const TButtonInfo B = Buttons[size_t(Index)];
  if (B.CmdType == QLatin1String("ButtonDownload")) {
    OpenWebAddress(AppendQuery(DownloadURL(), UTMMarkAB));
  } else if (B.CmdType == QLatin1String("ButtonURL")) {
    // Only a web address opens; a file or another scheme makes a dead area.
    OpenWebAddress(B.DataStr);
  } else if (B.CmdType == QLatin1String("ButtonClose")) {
    // Closing through cancel also sets the flag that Image32ClientMouseUp tests afterwards.
    ButtonCancelClick();
  }
}

void TFormUpdate2::Image32ClientMouseDown(QMouseEvent* Event) {
  if (Event->button() != Qt::LeftButton) return;
  LastDownIndex = ButtonIndexAt(Event->position().toPoint());
  // A press on an area arms that area; a press elsewhere starts moving the window. The two states
  // exclude each other.
  IsMouseDown = LastDownIndex != -1;
  Image32Client->setToolTip(QString());
  QToolTip::hideText();
  IsTitleMoving = !IsMouseDown;
  TitleLastPoint = Event->globalPosition().toPoint();
  if (IsTitleMoving) FDragger->Press(TitleLastPoint);
}

void TFormUpdate2::Image32ClientMouseMove(QMouseEvent* Event) {
  if (IsTitleMoving) {
    FDragger->Move(Event->globalPosition().toPoint());
    TitleLastPoint = Event->globalPosition().toPoint();
  }
  // While an area is held down, the cursor and hint stay as they are.
  if (IsMouseDown) return;
  const int32_t Index = ButtonIndexAt(Event->position().toPoint());
  if (Index >= 0) {
    Image32Client->setCursor(Qt::PointingHandCursor);
    Image32Client->setToolTip(PlainToolTip(Buttons[size_t(Index)].Hint));
  } else {
    Image32Client->unsetCursor();
    Image32Client->setToolTip(QString());
  }
}

void TFormUpdate2::Image32ClientMouseUp(QMouseEvent* Event) {
  const int32_t Pressed = LastDownIndex;
  const bool WasDown = IsMouseDown;
  // The press state is saved in locals and cleared before ExecuteButton, which may close the
  // window.
  LastDownIndex = -1;
  IsMouseDown = false;
  IsTitleMoving = false;
  FDragger->Release();
  // Counts as a click only when released over the area that was pressed: pressing area 1 and
  // releasing over area 2 runs nothing.
  if (WasDown && Pressed >= 0 && ButtonIndexAt(Event->position().toPoint()) == Pressed) {
    ExecuteButton(Pressed);
    if (Update2Cancelled) return;
  }
  // Moves were ignored while an area was held, so the cursor and hint are brought up to date for
  // the release point.
  Image32ClientMouseMove(Event);
}

void ShowUpdate2FormIfDue(QWidget* Owner) {
  if (qobject_cast<TFormUpdate2*>(QApplication::activeWindow())) return;
  // Without the site's address nothing is sent.
  if (Updates2TextURL().isEmpty()) return;
  if (!UpdateCheckDue()) return;
  // Deleting the previous window also destroys its check and cancels its request. This comes
  // before the new window is made, whose constructor resets the shared cancel flag.
  delete FormUpdate2.data();
  auto* Form = new TFormUpdate2(Owner);
  // Set before FormActivate, since an answer for a window other than FormUpdate2 is dropped.
  FormUpdate2 = Form;
  Form->FormActivate();
}
