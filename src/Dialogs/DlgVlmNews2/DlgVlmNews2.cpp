/*
 * Checks for news at most every two days, downloads a parameter text and then a picture, and shows
 * them in a modal window with clickable areas. StartNewsCheck creates the check object, which
 * fetches both parts in turn, waits for a good moment, shows the window and deletes itself. The
 * group is drawn once after the text arrives, because the picture and the areas must belong to the
 * same one. The registry carries the last check time, the last shown id and the user's opt-out
 * between runs; the window reads the id when built and writes id and opt-out when destroyed.
 */
#include "Dialogs/DlgVlmNews2/DlgVlmNews2.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>

#include "Dialogs/DlgTutorialHint/TutorialHintMembers.h"
#include "Dialogs/DlgUpdates/UpdateSchedule.h"
#include "Dialogs/DlgUpdates2/NoticeDownloads.h"
#include "Dialogs/DlgUpdates2/NoticePicture.h"
#include "Dialogs/DlgUpdates2/UpdatesText.h"
#include "foundation/Consts.h"
#include "foundation/Localization.h"
#include "platform/base/Clock.h"
#include "platform/base/Conversions.h"
#include "platform/base/Registry.h"

// Becomes null by itself when the window is deleted, also when closing it does so.
QPointer<TFormNews2> FormNews2;
std::function<bool()> OnNewsHintVisible;

namespace {

const QString NewsCheckValue = QStringLiteral("VlmNews2Check");
const QString NewsLastValue = QStringLiteral("VlmNews2Last");
const QString NewsLastIdValue = QStringLiteral("VlmNews2LastId");

bool NewsAnyHintVisible() {
  if (OnNewsHintVisible) return OnNewsHintVisible();
  return IsTransitionHintVisible() || IsCuttingHintVisible() || IsEffectsHintVisible() || IsTitlesHintVisible() ||
         IsTextTitlesHintVisible();
}

void NewsWriteLast(TDateTime When) {
  // A settings error is dropped here; the stored time then simply stays as it was.
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    Reg.WriteDateTime(NewsLastValue, When);
    Reg.CloseKey();
  } catch (...) {
  }
}

int32_t NewsIntValue(const QStringList& Params, const QString& Name, int32_t Default) {
  int32_t V = 0;
  return TryStrToInt(NoticeValue(Params, Name).trimmed(), V) ? V : Default;
}

}  // namespace

TRect ParseNewsRect(const QString& Text, const TRect& Default) {
  // All or nothing: "(0,0,50,20)" is taken, while "(0,0,50)" or a side that is no number gives the
  // whole Default.
  if (!Text.startsWith(QLatin1Char('(')) || !Text.endsWith(QLatin1Char(')')) || Text.size() < 2) return Default;
  const QStringList Parts = Text.mid(1, Text.size() - 2).split(QLatin1Char(','));
  if (Parts.size() != 4) return Default;
  int32_t V[4];
  for (int i = 0; i < 4; ++i)
    if (!TryStrToInt(Parts[i].trimmed(), V[i])) return Default;
  return TRect(V[0], V[1], V[2], V[3]);
}

bool NewsIgnoresThisProgram(const QString& Value) {
  const qsizetype Comma = Value.indexOf(QLatin1Char(','));
  if (Comma < 0) return false;
  // Nothing is trimmed, so the part before the first comma must be the product name exactly, apart
  // from case, and the part after it "full".
  return Value.left(Comma).compare(ProductLatinName, Qt::CaseInsensitive) == 0 &&
         Value.mid(Comma + 1).compare(QLatin1String("full"), Qt::CaseInsensitive) == 0;
}

QString NewsCampaignCode() {
  QString Code = ProductLatinName;
  for (QChar& C : Code) {
    const char16_t U = C.unicode();
    // One for one and ASCII only: "My App-2" becomes "My_App_2", which needs no encoding in a
    // link.
    if (!((U >= '0' && U <= '9') || (U >= 'A' && U <= 'Z') || (U >= 'a' && U <= 'z'))) C = QLatin1Char('_');
  }
  return Code;
}

bool StartNewsCheck(QWidget* Owner) {
  // Without the maker's site nothing is asked.
  if (NewsDataURL().isEmpty()) return false;
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return false;
    if (Reg.ValueExists(NewsCheckValue) && !Reg.ReadBool(NewsCheckValue, true)) return false;
    // Without a stored time the check counts as due.
    int64_t Days = 2;
    if (Reg.ValueExists(NewsLastValue)) Days = WholeDaysBetween(Now(), Reg.ReadFloat(NewsLastValue, std::nan("")), 2);
    if (Days < 2) return false;
    // Stamped before the download starts, so a failed download also waits two days for the next
    // try.
    Reg.WriteDateTime(NewsLastValue, Now());
    Reg.CloseKey();
  } catch (...) {
    return false;
  }
  // The check is a child of Owner and goes with it; otherwise it deletes itself when it is done.
  auto* Check = new TThreadCheckNews(true, Owner);
  Check->Start();
  return true;
}

// ---- The check ----

TThreadCheckNews::TThreadCheckNews(bool CreateSuspended, QWidget* Owner)
    : QObject(Owner), FOwner(Owner), FCancel(std::make_shared<THttpCancelToken>()) {
  FWaitTimer.setInterval(100);
  connect(&FWaitTimer, &QTimer::timeout, this, [this] { CheckFromHandle(); });
  if (!CreateSuspended) Start();
}

// Stops a request that is still running; its callback is tied to this object and does not run
// after it is gone.
TThreadCheckNews::~TThreadCheckNews() { FCancel->Cancel(); }

void TThreadCheckNews::Start() {
  DownloadAsync(NewsDataURL(), NoticeTextMaxBytes, this, [this](bool Ok, const QByteArray& Body) { TextArrived(Ok, Body); },
                FCancel);
}

void TThreadCheckNews::TextArrived(bool Ok, const QByteArray& Body) {
  // A single byte makes no UTF-16 character, so it counts as no text.
  TextStream = Ok && Body.size() > 1 ? Body : QByteArray();
  if (TextStream.isEmpty()) {
    deleteLater();
    return;
  }
  const QStringList Lines = NoticeTextLines(TextStream, false);
  // Group B needs both the file's "AB=1" and an odd minute. The result is kept in the object, as
  // ShowNews passes it on to pick the matching areas.
  IsBTest = NoticeValue(Lines, QStringLiteral("AB")) == QLatin1String("1") && ClockDateTime().time().minute() % 2 == 1;
  DownloadAsync(IsBTest ? NewsPictureBURL() : NewsPictureAURL(), NoticePictureMaxBytes, this,
                [this](bool Ok, const QByteArray& Picture) { PictureArrived(Ok, Picture); }, FCancel);
}

void TThreadCheckNews::PictureArrived(bool Ok, const QByteArray& Body) {
  // A failed picture does not end the check here: the empty bytes decode to a null image, which
  // FillNews refuses.
  ImageStream = Ok && Body.size() > 1 ? Body : QByteArray();
  CheckFromHandle();
}

void TThreadCheckNews::CheckFromHandle() {
  // Without an owner there is no window to show the news over, so the check ends.
  if (!FOwner) return deleteLater();
  FCheckFromHandleOk = NoticeMomentGood(FOwner, nullptr);
  if (!FCheckFromHandleOk) {
    // Asks again every 100 ms until the moment is good; the timer is started once and then keeps
    // running.
    if (!FWaitTimer.isActive()) FWaitTimer.start();
    return;
  }
  // Stopped before showing, since deleteLater acts only back in the event loop and a further tick
  // could show the news twice.
  FWaitTimer.stop();
  ShowNews();
  deleteLater();
}

void TThreadCheckNews::ShowNews() {
  try {
    const QStringList Params = NoticeTextLines(TextStream, false);
    const QImage Picture = DecodeNoticePicture(ImageStream);
    // Deleted before the new window is built: its destructor stores the last shown id, which the
    // new constructor reads.
    delete FormNews2.data();
    // A tutorial hint is open: the next start checks again.
    if (NewsAnyHintVisible()) {
      // Setting the time back two days makes the next StartNewsCheck find the check due again.
      NewsWriteLast(Now() - 2);
      return;
    }
    QWidget* Active = QApplication::activeWindow();
    auto* Form = new TFormNews2(Active ? Active : FOwner.data());
    FormNews2 = Form;
    // Refused news never becomes visible. Deleting the form still runs its destructor, which
    // writes back the id it had read.
    if (!Form->FillNews(Params, Picture, IsBTest)) {
      delete Form;
      return;
    }
    // Closing now deletes the window, and with that its destructor saves the settings.
    Form->setAttribute(Qt::WA_DeleteOnClose);
    Form->setWindowModality(Qt::ApplicationModal);
    Form->show();
    Form->raise();
    Form->activateWindow();
  } catch (...) {
  }
}

// ---- The window ----

TFormNews2::TFormNews2(QWidget* Owner) : QDialog(Owner, Qt::Dialog | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("FormNews2"));
  setWindowTitle(TxtInfoMakerNews);
  auto* Outer = new QVBoxLayout(this);
  Outer->setContentsMargins(0, 0, 0, 0);
  PanelBg = new QWidget(this);
  PanelBg->setObjectName(QStringLiteral("PanelBg"));
  Outer->addWidget(PanelBg);
  auto* Layout = new QVBoxLayout(PanelBg);
  Layout->setContentsMargins(1, 1, 1, 1);
  Layout->setSpacing(0);
  PanelTitle = new QWidget(PanelBg);
  PanelTitle->setObjectName(QStringLiteral("PanelTitle"));
  PanelTitle->setFixedHeight(32);
  auto* Title = new QHBoxLayout(PanelTitle);
  Title->setContentsMargins(8, 0, 0, 0);
  LabelTitle = new QLabel(TxtInfoMakerNews, PanelTitle);
  LabelTitle->setObjectName(QStringLiteral("LabelTitle"));
  LabelTitle->setTextFormat(Qt::PlainText);
  ButtonCloseSmall = new QPushButton(QStringLiteral("×"), PanelTitle);
  ButtonCloseSmall->setObjectName(QStringLiteral("ButtonCloseSmall"));
  ButtonCloseSmall->setFixedSize(32, 32);
  ButtonCloseSmall->setToolTip(TxtInfoClose);
  ButtonCloseSmall->setFlat(true);
  ButtonCloseSmall->setStyleSheet(QStringLiteral("padding: 0px;"));
  // Keeps Enter in the dialog from pressing the button by default.
  ButtonCloseSmall->setAutoDefault(false);
  Title->addWidget(LabelTitle, 1);
  Title->addWidget(ButtonCloseSmall);
  Image32 = new TNoticePicture(PanelBg);
  Image32->setObjectName(QStringLiteral("Image32"));
  Image32->setMinimumSize(1, 1);
  PanelBottom = new QWidget(PanelBg);
  PanelBottom->setObjectName(QStringLiteral("PanelBottom"));
  PanelBottom->setFixedHeight(50);
  auto* Bottom = new QHBoxLayout(PanelBottom);
  Bottom->setContentsMargins(12, 0, 12, 0);
  CheckBoxShowNews = new QCheckBox(PanelBottom);
  CheckBoxShowNews->setObjectName(QStringLiteral("CheckBoxShowNews"));
  CheckBoxShowNews->setChecked(true);
  LabelShowNews = new QLabel(TxtInfoFollowNewProducts, PanelBottom);
  LabelShowNews->setObjectName(QStringLiteral("LabelShowNews"));
  LabelShowNews->setCursor(Qt::PointingHandCursor);
  // A QLabel has no click signal, so eventFilter catches the press and toggles the check box.
  LabelShowNews->installEventFilter(this);
  ButtonClose = new QPushButton(TxtInfoClose, PanelBottom);
  ButtonClose->setObjectName(QStringLiteral("ButtonClose"));
  ButtonClose->setAutoDefault(false);
  Bottom->addWidget(CheckBoxShowNews);
  Bottom->addWidget(LabelShowNews);
  Bottom->addStretch(1);
  Bottom->addWidget(ButtonClose);
  Layout->addWidget(PanelTitle);
  Layout->addWidget(Image32, 1);
  Layout->addWidget(PanelBottom);
  FDragger = new TWindowDragger(this);
  FDragger->KeepGrabInWorkArea = true;
  // The picture is left out, so a press on it goes to its areas and starts no move.
  for (QWidget* W : {PanelTitle, static_cast<QWidget*>(LabelTitle), PanelBottom}) FDragger->Watch(W);
  connect(ButtonClose, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  connect(ButtonCloseSmall, &QPushButton::clicked, this, [this] { ButtonCloseClick(); });
  Image32->OnMouseDown = [this](QMouseEvent* E) { Image32MouseDown(E); };
  Image32->OnMouseMove = [this](QMouseEvent* E) { Image32MouseMove(E); };
  try {
    TRegistry Reg;
    // With -1 for a missing value, any id from 0 up counts as new.
    if (OpenProgramRegKey(&Reg)) FLastShowNewsId = Reg.ReadInteger(NewsLastIdValue, -1);
  } catch (...) {
    FLastShowNewsId = -1;
  }
  resize(647, 422 + 32 + 50);
}

// Runs on every way out, a refused FillNews included. The id has changed only if FillNews accepted
// the news.
TFormNews2::~TFormNews2() {
  try {
    TRegistry Reg;
    if (!OpenProgramRegKey(&Reg)) return;
    Reg.WriteInteger(NewsLastIdValue, FLastShowNewsId);
    Reg.WriteBool(NewsCheckValue, CheckBoxShowNews->isChecked());
    Reg.CloseKey();
  } catch (...) {
  }
}

bool TFormNews2::FillNews(const QStringList& Params, const QImage& Bitmap32, bool IsBTest) {
  if (Bitmap32.isNull() || Bitmap32.width() < 1 || Bitmap32.height() < 1) return false;
  if (NoticeValue(Params, QStringLiteral("Active")) != QLatin1String("1")) return false;
  // A missing or unreadable id falls back to the last shown one, which the next line refuses as
  // already seen.
  const int32_t NewsID = NewsIntValue(Params, QStringLiteral("NewsID"), FLastShowNewsId);
  if (NewsID <= FLastShowNewsId) return false;
  LabelTitle->setText(NoticeValue(Params, QStringLiteral("Title")));
  Image32->SetPicture(Bitmap32);
  // The picture area takes the picture's size, scaled down to fit the screen.
  QSize S = Bitmap32.size();
  if (QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen()) {
    // The 2 is the one-pixel margin on both sides, 32 the title and 50 the bottom panel. A work
    // area of 1920x1040 leaves 1918x956, so a 2000x1000 picture becomes 1912x956 and the window
    // 1914x1040.
    const QSize Room = Screen->availableGeometry().size() - QSize(2, 2 + 32 + 50);
    if (S.width() > Room.width() || S.height() > Room.height()) S.scale(Room.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio);
  }
  Image32->setFixedSize(S);
  setFixedSize(S + QSize(2, 2 + 32 + 50));
  // Must follow SetPicture, because the areas take their default size from the picture in Image32.
  LoadButtons(Params, IsBTest);
  if (ButtonRects.empty()) return false;
  // The entries are numbered from 1 and the first missing number ends the list, so nothing behind
  // a gap is read.
  for (int64_t n = 1;; ++n) {
    bool Found = false;
    const QString App = NoticeValue(Params, QStringLiteral("IgnoreApp%1").arg(n), &Found);
    if (!Found) break;
    if (NewsIgnoresThisProgram(App)) return false;
  }
  // Set only after every refusal above, so refused news is not marked as seen and may still show
  // at a later check.
  FLastShowNewsId = NewsID;
  return true;
}

void TFormNews2::LoadButtons(const QStringList& Params, bool IsBTest) {
  ButtonRects.clear();
  ButtonURLs.clear();
  const QString Group =
      IsBTest && NoticeValue(Params, QStringLiteral("AB")) == QLatin1String("1") ? QStringLiteral("B") : QStringLiteral("A");
  ActiveABTest = NoticeValue(Params, QStringLiteral("TestName") + Group);
  // No more areas than the file has lines, whatever the count says.
  const int64_t Count = std::min<int64_t>(std::max(NewsIntValue(Params, QStringLiteral("ButtonsCount") + Group, 0), 0), Params.size());
  const QImage& Picture = Image32->Picture();
  const TRect Whole(0, 0, Picture.width(), Picture.height());
  for (int64_t i = 1; i <= Count; ++i) {
    const QString Key = QStringLiteral("Button") + Group + QString::number(i);
    const QString Address = NoticeValue(Params, Key + QStringLiteral("_URL"));
    // A lone area covers the whole picture and its rectangle is not read. Among several, an
    // unreadable rectangle also falls back to the whole picture.
    const TRect R = Count == 1 ? Whole : ParseNewsRect(NoticeValue(Params, Key + QStringLiteral("_Rect")), Whole);
    // Skipped before either list grows, so one index always fits both ButtonRects and ButtonURLs.
    if (Address.isEmpty()) continue;
    ButtonRects.push_back(R);
    ButtonURLs << Address;
  }
}

int32_t TFormNews2::ButtonIndexAt(const QPoint& P) const {
  const QImage& Picture = Image32->Picture();
  // Areas may reach beyond the picture, so points outside it are turned away first.
  if (P.x() < 0 || P.y() < 0 || P.x() >= Picture.width() || P.y() >= Picture.height()) return -1;
  // The first match wins here, while the update window's search prefers the last.
  for (size_t i = 0; i < ButtonRects.size(); ++i)
    if (ButtonRectContains(ButtonRects[i], P.x(), P.y())) return static_cast<int32_t>(i);
  return -1;
}

QString TFormNews2::BuildNewsLink(const QString& Address) const {
  QString Link = Address + QStringLiteral("?utm_source=soft2news&utm_medium=[appistrial]&utm_campaign=[appcode]");
  // The term is added only for a named test; TestNameA or TestNameB supplies it, depending on the
  // group.
  if (!ActiveABTest.isEmpty()) Link += QStringLiteral("&utm_term=[abtest]");
  Link.replace(QStringLiteral("[appistrial]"), QStringLiteral("full"));
  Link.replace(QStringLiteral("[appcode]"), NewsCampaignCode());
  // The test name is encoded, so that "&" or "#" in it cannot rewrite the link.
  Link.replace(QStringLiteral("[abtest]"), QString::fromLatin1(QUrl::toPercentEncoding(ActiveABTest)));
  return Link;
}

void TFormNews2::Image32MouseDown(QMouseEvent* Event) {
  Image32->setFocus();
  // The areas are in picture pixels, so the point is mapped first; the picture may be drawn
  // smaller than it is.
  const int32_t Index = ButtonIndexAt(Image32->ControlToPicture(Event->position().toPoint()));
  if (Index < 0 || ButtonURLs[Index].isEmpty()) return;
  // Only a web address opens; anything else makes a dead area.
  OpenWebAddress(BuildNewsLink(ButtonURLs[Index]));
  // With a single area the click has served the window's purpose; with several it stays open for
  // the others.
  if (ButtonRects.size() == 1) close();
}

void TFormNews2::Image32MouseMove(QMouseEvent* Event) {
  if (ButtonIndexAt(Image32->ControlToPicture(Event->position().toPoint())) >= 0)
    Image32->setCursor(Qt::PointingHandCursor);
  else
    Image32->unsetCursor();
}

void TFormNews2::ButtonCloseClick() { close(); }

void TFormNews2::LabelShowNewsClick() { CheckBoxShowNews->toggle(); }

void TFormNews2::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape) {
    // Uses close() like the two buttons, so Escape deletes the window and saves its settings in
    // the same way.
    close();
    return;
  }
  QDialog::keyPressEvent(Event);
}

bool TFormNews2::eventFilter(QObject* Watched, QEvent* Event) {
  // The second press of a quick pair arrives as a double click; counting it makes two fast clicks
  // toggle twice.
  if (Watched == LabelShowNews &&
      (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    LabelShowNewsClick();
    return true;
  }
  return QDialog::eventFilter(Watched, Event);
}
