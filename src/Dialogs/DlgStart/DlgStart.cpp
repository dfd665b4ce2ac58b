/*
 * Lays out the start window's cards and turns clicks on them into calls on the host. Cards are
 * made with their texts first, then enabled or disabled by what the host offers, and only then
 * given their tiles and icons, because the icon depends on the enabled state. Most commands go
 * through RunAction, which logs exceptions and afterwards lets the host close the window if the
 * start panel is gone. The arrow beside the open card shows the recent-projects popup; the two
 * share the ClosedByArrowPress flag, and the popup's OnHidden call restores the arrow and the
 * recorder card.
 */
#include "Dialogs/DlgStart/DlgStart.h"

#include <QLabel>
#include <algorithm>
#include <QPainter>
#include <QPainterPath>

#include "Dialogs/DlgFormCreateProject/DlgFormCreateProject.h"
#include "Dialogs/DlgRecentFiles/DlgRecentFiles.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "foundation/AppLog.h"

namespace {

// A rounded tile W x H in Fill with a one-pixel Border.
QImage CardTile(int32_t W, int32_t H, const QColor& Fill, const QColor& Border) {
  // At least one pixel each way, so the painter has a valid image even for an empty size.
  QImage Image(std::max(W, 1), std::max(H, 1), QImage::Format_ARGB32_Premultiplied);
  Image.fill(Qt::transparent);
  QPainter P(&Image);
  P.setRenderHint(QPainter::Antialiasing);
  QPainterPath Path;
  Path.addRoundedRect(QRectF(0.5, 0.5, W - 1.0, H - 1.0), 8, 8);
  P.fillPath(Path, Fill);
  P.setPen(QPen(Border, 1));
  P.drawPath(Path);
  P.end();
  return Image.convertToFormat(QImage::Format_ARGB32);
}

// The left card group's and the tools' places in the window.
constexpr int32_t LeftX = 40;
// The left cards end at 40 + 340 = 380, which leaves 50 pixels between the groups.
constexpr int32_t RightX = 430;
constexpr int32_t CardWidth = 340;
constexpr int32_t CardsTop = 124;
constexpr int32_t BigCardHeight = 80;
constexpr int32_t ToolCardHeight = 80;
constexpr int32_t GrabixHeight = 64;
constexpr int32_t Gap = 12;
constexpr int32_t ArrowWidth = 46;

QLabel* MakeLabel(QWidget* Parent, const char* Name, const QString& Text, bool Big) {
  auto* L = new QLabel(Text, Parent);
  L->setObjectName(QLatin1String(Name));
  // Set before the label is polished, so that a style sheet rule on this property can take part in
  // the measuring below.
  L->setProperty("startTitle", Big);
  QFont F = L->font();
  if (Big) {
    F.setPointSizeF(F.pointSizeF() * 1.7);
    F.setBold(true);
  }
  L->setFont(F);
  // Polishing first applies the style's font; adjustSize then gives the real height, from which
  // the constructor places the second label of each pair.
  L->ensurePolished();
  L->adjustSize();
  return L;
}

void PlaceTextBig(TImageButtonExt* B) {
  B->SetOffsetTextX(87);
  B->SetOffsetTextY(-12);
  B->SetOffsetTextHintX(87);
  B->SetOffsetTextHintY(11);
}

// The title and hint stand further apart than on the big cards because each tool's hint has two
// lines, split at its '\r'.
void PlaceTextTool(TImageButtonExt* B) {
  B->SetOffsetTextX(72);
  B->SetOffsetTextY(-19);
  B->SetOffsetTextHintX(72);
  B->SetOffsetTextHintY(18);
}

}  // namespace

// Name is more than a label: UpdateCardsAvailable passes the object name to the host to ask
// whether the command is available, so renaming a tool card changes that question. The card gets
// no size, tiles or icon here; StartCardLook adds them.
TImageButtonExt* MakeStartCard(QWidget* Parent, const char* Name, const QString& Text, const QString& Hint) {
  auto* B = new TImageButtonExt(Parent);
  B->setObjectName(QLatin1String(Name));
  B->SetAlignImages(taLeftJustify);
  B->SetText(Text);
  B->SetTextHint(Hint);
  QFont F = B->font();
  F.setBold(true);
  F.setPointSizeF(F.pointSizeF() * 1.15);
  B->setFont(F);
  TFont HintFont(B->font());
  HintFont.setBold(false);
  // The hint font starts as a copy of the enlarged title font, so the enlargement is divided out
  // first: from a base of 10 points the title gets 11.5 and the hint 9.
  HintFont.setPointSizeF(HintFont.pointSizeF() / 1.15 * 0.9);
  HintFont.SetColor(SkinTColor(SkinTextDim));
  B->SetFontTextHint(HintFont);
  B->setCursor(Qt::PointingHandCursor);
  return B;
}

// Call this after the card's enabled state is settled, since the first icon is chosen by it.
// IconRight counts from the card's left edge, so the icon keeps its place when W changes: 66 gives
// an offset of -274 at width 340 and -226 at width 292.
void StartCardLook(TImageButton* Card, int32_t W, int32_t H, const QString& Icon, int32_t IconSize, int32_t IconRight) {
  Card->resize(W, H);
  Card->SetNormalImage(TPicture(CardTile(W, H, SkinLightestPanel, SkinBorder)));
  Card->SetMoveImage(TPicture(CardTile(W, H, SkinHover, SkinAccent)));
  Card->SetDownImage(TPicture(CardTile(W, H, SkinSelection, SkinAccent)));
  Card->SetDisabledImage(TPicture(CardTile(W, H, SkinPanel, SkinBorder)));
  // Latched (the arrow while its popup is open): the pressed look.
  for (auto Set : {&TImageButton::SetNormalImage2, &TImageButton::SetMoveImage2, &TImageButton::SetDownImage2})
    (Card->*Set)(TPicture(CardTile(W, H, SkinSelection, SkinAccent)));
  // Without an icon name the card keeps whatever icon and hover handlers it had.
  if (Icon.isEmpty()) return;
  const QImage Normal = SkinArt(Icon, IconSize, IconSize, SkinIcon);
  const QImage Lit = SkinArt(Icon, IconSize, IconSize, SkinIconHover);
  const QImage Dim = SkinArt(Icon, IconSize, IconSize, SkinDisabled);
  Card->SetIconRigth(TPicture(Card->isEnabled() ? Normal : Dim));
  Card->SetOffsetIconRigthX(IconRight - W);
  // The hover icon: lit on enter, back on leave; a disabled card keeps its dim icon.
  Card->OnMouseEnter = [Card, Lit](TObject*) {
    if (Card->isEnabled()) Card->SetIconRigth(TPicture(Lit));
    Card->update();
  };
  Card->OnMouseLeave = [Card, Normal](TObject*) {
    if (Card->isEnabled()) Card->SetIconRigth(TPicture(Normal));
    Card->update();
  };
  // Both icons are kept on the card so that UpdateCardsAvailable can swap them later without
  // knowing their name or size.
  Card->setProperty("startIconNormal", Normal);
  Card->setProperty("startIconDim", Dim);
}

// The order matters: availability is settled before the looks are applied, and the popup is made
// last because it needs the finished arrow button.
TFormStart::TFormStart(IStartWindowHost* Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
  setObjectName(QStringLiteral("FormStart"));
  setAttribute(Qt::WA_StyledBackground);
  resize(DesignWidth, DesignHeight);

  LabelCreate1 = MakeLabel(this, "LabelCreate1", QStringLiteral("Создайте"), false);
  LabelCreate2 = MakeLabel(this, "LabelCreate2", QStringLiteral("Новый проект"), true);
  LabelTools1 = MakeLabel(this, "LabelTools1", QStringLiteral("Или воспользуйтесь"), false);
  LabelTools2 = MakeLabel(this, "LabelTools2", QStringLiteral("Инструментами"), true);
  LabelCreate1->move(LeftX + 4, 36);
  LabelCreate2->move(LeftX + 4, 36 + LabelCreate1->height() + 2);
  LabelTools1->move(RightX + 4, 36);
  LabelTools2->move(RightX + 4, 36 + LabelTools1->height() + 2);

  ButtonNewProject = MakeStartCard(this, "ButtonNewProject", QStringLiteral("Новый проект"),
                                   QStringLiteral("Создание нового проекта"));
  ButtonOpenProject = MakeStartCard(this, "ButtonOpenProject", QStringLiteral("Открыть проект"),
                                   QStringLiteral("Ранее созданные проекты"));
  ButtonCutting = MakeStartCard(this, "ButtonCutting", QStringLiteral("Нарезка видео"),
                                   QStringLiteral("Разделение одного видео\rна несколько файлов"));
  ButtonChromakey = MakeStartCard(this, "ButtonChromakey", QStringLiteral("Замена фона"),
                                   QStringLiteral("Удобная замена одноцветного\rфона на видеофайлах (хромакей)"));
  ButtonWebCam = MakeStartCard(this, "ButtonWebCam", QStringLiteral("Веб-камера"),
                                   QStringLiteral("Удобный захват видео с веб-камеры\rи последующий монтаж"));
  ButtonCard = MakeStartCard(this, "ButtonCard", QStringLiteral("Видеооткрытка"),
                                   QStringLiteral("Создание поздравительной открытки\rс музыкой и оформлением"));
  ButtonGrabix = MakeStartCard(this, "ButtonGrabix", QStringLiteral("Запись видео с экрана"),
                                   QStringLiteral("Скачайте программу!"));
  ButtonOpenRecentFiles = new TImageButton(this);
  ButtonOpenRecentFiles->setObjectName(QStringLiteral("ButtonOpenRecentFiles"));
  ButtonOpenRecentFiles->setCursor(Qt::PointingHandCursor);
  ButtonOpenRecentFiles->setToolTip(QStringLiteral("Последние проекты"));

  for (TImageButtonExt* B : {ButtonNewProject, ButtonOpenProject}) PlaceTextBig(B);
  for (TImageButtonExt* B : {ButtonCutting, ButtonChromakey, ButtonWebCam, ButtonCard}) PlaceTextTool(B);
  ButtonGrabix->SetOffsetTextX(75);
  ButtonGrabix->SetOffsetTextY(-13);
  ButtonGrabix->SetOffsetTextHintX(72);
  ButtonGrabix->SetOffsetTextHintY(12);

  // At this point the cards have no stored icons yet, so this call sets only the enabled states
  // and hint colours; StartCardLook then picks the matching icon.
  UpdateCardsAvailable();

  // The left group: new, open (with the arrow while there are recent projects), the recorder.
  ButtonNewProject->move(LeftX, CardsTop);
  ButtonOpenProject->move(LeftX, CardsTop + BigCardHeight + Gap);
  // Asked once, while the window is built: the arrow and the open card's width do not follow later
  // changes of the list.
  const bool Recent = FHost && FHost->RecentProjectsCount() > 0;
  StartCardLook(ButtonNewProject, CardWidth, BigCardHeight, QStringLiteral("film"), 40, 66);
  // With the arrow the open card leaves the arrow's part free; without it, it is a whole card.
  StartCardLook(ButtonOpenProject, Recent ? CardWidth - ArrowWidth - 2 : CardWidth, BigCardHeight,
                QStringLiteral("folder"), 40, 66);
  // The 20-pixel icon in the 46-pixel arrow gets its right edge at (46 + 20) / 2 = 33, which
  // leaves 13 pixels on either side.
  StartCardLook(ButtonOpenRecentFiles, ArrowWidth, BigCardHeight, QStringLiteral("arrowdown"), 20,
                (ArrowWidth + 20) / 2);
  ButtonOpenRecentFiles->SetAlignImages(taLeftJustify);
  // The arrow starts at 40 + 340 - 46 = 334 and the shortened open card ends at 40 + 292 = 332, so
  // two pixels separate them.
  ButtonOpenRecentFiles->move(LeftX + CardWidth - ArrowWidth, ButtonOpenProject->y());
  ButtonOpenRecentFiles->setVisible(Recent);
  StartCardLook(ButtonGrabix, CardWidth, GrabixHeight, QStringLiteral("monitor"), 36, 52);
  ButtonGrabix->move(LeftX, ButtonOpenProject->y() + BigCardHeight + Gap);

  // The tools, one under the other.
  const std::pair<TImageButtonExt*, const char*> Tools[] = {
      {ButtonCutting, "split"}, {ButtonChromakey, "gradient"}, {ButtonWebCam, "camera"}, {ButtonCard, "titles"}};
  int32_t Y = CardsTop;
  for (const auto& [B, Icon] : Tools) {
    StartCardLook(B, CardWidth, ToolCardHeight, QLatin1String(Icon), 36, 52);
    // The tools stand at 124, 216, 308 and 400, and the last one ends at 480.
    B->move(RightX, Y);
    Y += ToolCardHeight + Gap;
  }
  // The recorder card appears only when the host names a page for it to open.
  ButtonGrabix->setVisible(FHost && !FHost->ScreenRecorderPage().isEmpty());

  ButtonNewProject->OnClick = [this](TObject*) { ButtonNewProjectClick(); };
  ButtonOpenProject->OnClick = [this](TObject*) { ButtonOpenProjectClick(); };
  ButtonCutting->OnClick = [this](TObject*) { ButtonCuttingClick(); };
  ButtonChromakey->OnClick = [this](TObject*) { ButtonChromakeyClick(); };
  ButtonWebCam->OnClick = [this](TObject*) { ButtonWebCamClick(); };
  ButtonCard->OnClick = [this](TObject*) { ButtonCardClick(); };
  ButtonGrabix->OnClick = [this](TObject*) { ButtonGrabixClick(); };
  // A press that reaches the arrow itself starts a click of its own: whatever closed the popup
  // before is history.
  ButtonOpenRecentFiles->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) {
    if (FormRecentFiles) FormRecentFiles->ClosedByArrowPress = false;
  };
  ButtonOpenRecentFiles->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int32_t X, int32_t Y) {
    // A release outside the arrow does nothing.
    if (Button != mbLeft || !ButtonOpenRecentFiles->rect().contains(X, Y)) return;
    // The popup is toggled on release, not on press, so the flag left by a press that closed the
    // popup can be checked first.
    ButtonOpenRecentFilesClick();
  };

  // The popup is a child of this window and is freed with it; it reads the recent list here, so
  // later openings show the same rows.
  FormRecentFiles = new TFormRecentFiles(FHost, this, ButtonOpenRecentFiles);
  FormRecentFiles->OnHidden = [this] { RecentFilesHidden(); };
}

TFormStart::~TFormStart() {
  // Qt frees the popup after this destructor's body, when this object is already partly gone; with
  // the callback cleared, no hide can call back into it.
  if (FormRecentFiles) FormRecentFiles->OnHidden = nullptr;
}

// May be called again whenever the host's commands change. Without a host the tool cards are all
// disabled, and the click handlers rely on that.
void TFormStart::UpdateCardsAvailable() {
  for (TImageButtonExt* B : {ButtonCutting, ButtonChromakey, ButtonWebCam, ButtonCard}) {
    const bool Available = FHost && FHost->StartCommandAvailable(B->objectName());
    // A card whose state has not changed is left alone, so it keeps a lit hover icon.
    if (Available == B->isEnabled()) continue;
    B->setEnabled(Available);
    TFont Hint = B->FontTextHint();
    Hint.SetColor(SkinTColor(Available ? SkinTextDim : SkinDisabled));
    B->SetFontTextHint(Hint);
    // The property is missing until StartCardLook has run; the image is then null and the icon is
    // left as it is.
    const QImage Icon = B->property(Available ? "startIconNormal" : "startIconDim").value<QImage>();
    if (!Icon.isNull()) B->SetIconRigth(TPicture(Icon));
    B->update();
  }
}

void TFormStart::paintEvent(QPaintEvent*) {
  QPainter P(this);
  P.fillRect(rect(), SkinPanel);
  // A thin line between the two groups.
  P.setPen(SkinBorder);
  // Halfway between the groups: (40 + 340 + 430) / 2 = 405. The line runs from 124 to 480, the
  // full height of the tool column.
  const int32_t X = (LeftX + CardWidth + RightX) / 2;
  P.drawLine(X, CardsTop, X, CardsTop + 4 * (ToolCardHeight + Gap) - Gap);
}

// Runs a card's command and catches what it throws, so that no exception escapes into Qt's event
// handling. AfterAction follows a failed command too, because the command may have hidden the
// start panel before it threw.
template <class F>
void TFormStart::RunAction(F&& Action) {
  // The window may go while the action runs (the command hid the start panel and the host closed
  // it): it is deleted later, so this frame stays valid.
  QPointer<TFormStart> Self(this);
  try {
    Action();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("[FormStart] ") + QString::fromUtf8(E.what()));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("[FormStart] action failed"));
  }
  // Self is null if the window was destroyed during the action, and then no member may be touched.
  if (Self) AfterAction();
}

void TFormStart::AfterAction() {
  if (!FHost) return;
  // The panel's state decides, not the command's result: a command that left the start panel shown
  // keeps this window open for another choice.
  if (!FHost->StartPanelShown()) FHost->CloseStartWindow();
}

void TFormStart::ButtonNewProjectClick() {
  RunAction([this] {
    TFormCreateProject Chooser(FHost, window());
    // Runs its own event loop until the chooser closes. The result is not used, since AfterAction
    // goes by the start panel.
    Chooser.exec();
  });
}

void TFormStart::ButtonOpenProjectClick() {
  RunAction([this] { FHost->StartOpenProject(); });
}

void TFormStart::ButtonCuttingClick() {
  // Covers calls that do not come from the mouse. It also stands in for a null check: without a
  // host the card is disabled, so FHost is not reached. The other tool handlers do the same.
  if (!ButtonCutting->isEnabled()) return;
  RunAction([this] { FHost->StartCutting(); });
}

void TFormStart::ButtonChromakeyClick() {
  if (!ButtonChromakey->isEnabled()) return;
  RunAction([this] { FHost->StartChromakey(); });
}

void TFormStart::ButtonWebCamClick() {
  if (!ButtonWebCam->isEnabled()) return;
  RunAction([this] { FHost->StartWebCam(); });
}

void TFormStart::ButtonCardClick() {
  if (!ButtonCard->isEnabled()) return;
  RunAction([this] { FHost->StartPostcard(); });
}

void TFormStart::ButtonGrabixClick() {
  if (!FHost) return;
  // Asked again at the click, as the page may have changed since the card was shown. Opening it
  // skips RunAction, so the start window is not closed by it.
  const QString Page = FHost->ScreenRecorderPage();
  if (!Page.isEmpty()) FHost->OpenPage(Page);
}

// A press on the arrow while the popup is open goes to the popup, which sets the flag and closes;
// the release then arrives here. Without the flag that release would find the popup hidden and
// open it again.
void TFormStart::ButtonOpenRecentFilesClick() {
  if (!FormRecentFiles) return;
  if (FormRecentFiles->ClosedByArrowPress) {
    // This press already closed the popup.
    FormRecentFiles->ClosedByArrowPress = false;
    return;
  }
  if (FormRecentFiles->isVisible()) {
    FormRecentFiles->hide();
    return;
  }
  // Under the open card, centred on it, not past the screen's left edge.
  const QPoint Card = ButtonOpenProject->mapToGlobal(QPoint(0, 0));
  // Centred on the full card width, arrow included: a card at x 500 puts the 311-wide popup at 500
  // + 14 = 514. A card at -20 would give -6, which is raised to 0.
  const int32_t Left = std::max(0, Card.x() + (CardWidth - FormRecentFiles->width()) / 2);
  const int32_t Top = Card.y() + ButtonOpenProject->height() + 8;
  FormRecentFiles->move(Left, Top);
  ButtonOpenRecentFiles->SetDown(true);
  // The popup opens over the recorder card's place, so that card is hidden meanwhile;
  // RecentFilesHidden brings it back.
  ButtonGrabix->hide();
  FormRecentFiles->show();
}

// Undoes the latched arrow and the hidden recorder card however the popup was closed. The page is
// checked again so that a card without a page stays hidden.
void TFormStart::RecentFilesHidden() {
  ButtonOpenRecentFiles->SetDown(false);
  if (FHost && !FHost->ScreenRecorderPage().isEmpty()) ButtonGrabix->show();
}
