// The text-to-speech dialog's three pickers: a read-only edit with an arrow in a panel, and a
// drop-down panel under it with an owner-drawn list (the voices with their cards and sample
// buttons, the moods with theirs, the speed presets with a slider for a free factor).
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>
#include <tuple>

#include "Dialogs/DlgTextToSpeech/DlgTextToSpeech.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "engine/audio/BassPlayer.h"
#include "engine/audio/VlmVoiceOnline.h"
#include "foundation/Localization.h"
#include "foundation/MessageDialog.h"
#include "foundation/Utils.h"
#include "platform/base/Conversions.h"

namespace {

// Sizes are in pixels. PlaySize serves both the painting of the play button and PlayButtonRect, so
// the drawn circle and the area that reacts to the mouse change together.
constexpr int32_t PlaySize = 25;
constexpr int32_t GenderSize = 30;

// A speaker's head and shoulders on a round tile; a woman's with longer hair.
QImage GenderPicture(bool Female) {
  QImage Img(GenderSize, GenderSize, QImage::Format_ARGB32_Premultiplied);
  Img.fill(Qt::transparent);
  QPainter P(&Img);
  P.setRenderHint(QPainter::Antialiasing);
  P.setPen(Qt::NoPen);
  P.setBrush(Female ? QColor(0xD9, 0x5C, 0x9A) : SkinAccent);
  P.drawEllipse(QRectF(0.5, 0.5, GenderSize - 1, GenderSize - 1));
  P.setBrush(QColor(255, 255, 255, 235));
  if (Female) {
    QPainterPath Hair;
    Hair.addRoundedRect(QRectF(8, 6, 14, 16), 7, 7);
    P.drawPath(Hair);
    // An ellipse in the tile's colour is cut out of the white hair first. Without it the white
    // head drawn next would merge with the hair into one blot.
    P.setBrush(Female ? QColor(0xD9, 0x5C, 0x9A) : SkinAccent);
    P.drawEllipse(QRectF(11, 8.5, 8, 9));
    P.setBrush(QColor(255, 255, 255, 235));
  }
  P.drawEllipse(QRectF(11.5, 7.5, 7, 8));
  QPainterPath Body;
  Body.moveTo(6, 26);
  Body.cubicTo(6, 18, 24, 18, 24, 26);
  Body.closeSubpath();
  P.drawPath(Body);
  return Img;
}

// Draws the rows of all three lists. It keeps no state of its own: hover, choice and the playing
// sample are read from the form at each paint, so code that changes one of them while a list shows
// has to update that list's viewport.
class TSpeechItemDelegate : public QStyledItemDelegate {
public:
  enum TKind { Voices, Moods, Speeds };
  TSpeechItemDelegate(TFormTextToSpeech* Form, TKind Kind, QObject* Parent)
      : QStyledItemDelegate(Parent), FForm(Form), FKind(Kind) {}

  // The height depends on the kind of list alone, which is what lets MakeList turn on uniform item
  // sizes.
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex&) const override {
    return QSize(Option.rect.width(), FKind == Voices ? 55 : 25);
  }

  void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    const QRect R = Option.rect;
    const int32_t Row = Index.row();
    P->save();
    P->setRenderHint(QPainter::Antialiasing);
    P->fillRect(R, SkinMenu);
    const int32_t Hover = FKind == Voices ? FForm->FListBoxVoicesIndexMouse
                          : FKind == Moods ? FForm->FListBoxMoodIndexMouse
                                           : FForm->FListBoxSpeedIndexMouse;
    const int32_t Chosen = FKind == Voices ? FForm->FVoiceItemIndex
                           : FKind == Moods ? FForm->FMoodItemIndex
                                            : FForm->FSpeedItemIndex;
    // Only one row is lit at a time. With row 2 chosen and the mouse on row 4 only row 4 is lit;
    // when the mouse leaves, the hover index becomes -1 and row 2 lights up again.
    const bool Lit = Row == Hover || (Hover < 0 && Row == Chosen);
    const QRect Card = FKind == Voices ? R.adjusted(3, 3, -3, -3) : R.adjusted(1, 1, -1, -1);
    if (FKind == Voices) {
      P->setPen(Qt::NoPen);
      P->setBrush(SkinLightestPanel);
      P->drawRoundedRect(QRectF(Card), 5, 5);
    }
    if (Lit) {
      P->setPen(QPen(SkinAccent, 1));
      P->setBrush(SkinHover);
      P->drawRoundedRect(QRectF(Card).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }
    P->setPen(SkinText);
    P->setFont(Option.font);
    const QString Text = Index.data(Qt::DisplayRole).toString();
    if (FKind == Speeds) {
      const QString Factor = TFormTextToSpeech::SpeedTable[size_t(std::clamp(Row, 0, 5))];
      const QRect Column(R.left() + 6, R.top(), 30, R.height());
      P->drawText(Column, Qt::AlignRight | Qt::AlignVCenter, Factor);
      QFont Small = Option.font;
      // pixelSize() is -1 for a font set in points, and then 9 is used. Otherwise the “x” is 3
      // pixels smaller than the text but at least 8: 14 gives 11, 10 gives 8.
      Small.setPixelSize(std::max(8, Option.font.pixelSize() > 0 ? Option.font.pixelSize() - 3 : 9));
      P->setFont(Small);
      P->drawText(QRect(Column.right() + 2, R.top(), 12, R.height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("x"));
      P->setFont(Option.font);
      P->drawText(QRect(Column.right() + 20, R.top(), R.width() - 90, R.height()), Qt::AlignLeft | Qt::AlignVCenter, Text);
      if (Row == FForm->FSpeedItemIndex || (FForm->FSpeedItemIndex < 0 && Row == 1)) {
        const QImage Check = SkinArt(QStringLiteral("check"), 16, 16, SkinAccent);
        P->drawImage(R.right() - 5 - 16, R.top() + (R.height() - 16) / 2, Check);
      }
      P->restore();
      return;
    }
    // The same function gives the hit area in eventFilter, so the button is pressed exactly where
    // it is drawn.
    const QRect Button = FForm->PlayButtonRect(R, FKind == Voices);
    int32_t TextLeft = Card.left() + 8;
    if (FKind == Voices) {
      // The picture follows the row number alone: rows 0 to 2 get the woman's, the rest the man's.
      // It therefore depends on the order in which GetAppNames delivers the voices to
      // FillVoiceList.
      const QImage Gender = GenderPicture(Row < 3);
      P->drawImage(Card.left() + 5, Card.top() + (Card.height() - GenderSize) / 2, Gender);
      TextLeft = Card.left() + 5 + GenderSize + 7;
    }
    // The text area ends 4 pixels before the play button, and a longer name is cut with an
    // ellipsis instead of running under it.
    const QRect TextRect(TextLeft, Card.top(), Button.left() - 4 - TextLeft, Card.height());
    P->drawText(TextRect, Qt::AlignLeft | Qt::AlignVCenter, P->fontMetrics().elidedText(Text, Qt::ElideRight, TextRect.width()));
    const QString Sample = FKind == Voices ? FForm->VoiceItemSample(Row) : FForm->MoodItemSample(Row);
    // There is one button flag per list, not per row, so it counts only together with the hovered
    // row; otherwise every button would light up at once.
    const bool Over = Row == Hover && (FKind == Voices ? FForm->FListBoxVoicesBtnEnter : FForm->FListBoxMoodBtnEnter);
    const bool Pause = FForm->SamplePlaying(Sample);
    P->setPen(Qt::NoPen);
    P->setBrush(Over ? SkinAccent : SkinPanel);
    P->drawEllipse(QRectF(Button).adjusted(0.5, 0.5, -0.5, -0.5));
    const QImage Icon = SkinArt(Pause ? QStringLiteral("pause") : QStringLiteral("play"), 13, 13, Over ? SkinIconHover : SkinIcon);
    P->drawImage(Button.left() + (PlaySize - 13) / 2, Button.top() + (PlaySize - 13) / 2, Icon);
    P->restore();
  }

private:
  TFormTextToSpeech* FForm;
  TKind FKind;
};

// The form filters both objects because Qt delivers mouse events to the viewport and key events to
// the list itself; eventFilter tells them apart by that. The delegate gets the list as parent,
// since setItemDelegate does not take ownership.
QListWidget* MakeList(QWidget* Parent, const char* Name, TFormTextToSpeech* Form, TSpeechItemDelegate::TKind Kind) {
  auto* L = new QListWidget(Parent);
  L->setObjectName(QString::fromLatin1(Name));
  L->setFrameShape(QFrame::NoFrame);
  L->setUniformItemSizes(true);
  // Without tracking, moves would arrive only while a button is held down, and the hover highlight
  // in eventFilter would not follow the mouse.
  L->setMouseTracking(true);
  L->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  L->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  L->setFocusPolicy(Qt::ClickFocus);
  L->setItemDelegate(new TSpeechItemDelegate(Form, Kind, L));
  L->setStyleSheet(QStringLiteral("QListWidget { background: %1; }").arg(SkinMenu.name()));
  L->viewport()->installEventFilter(Form);
  L->installEventFilter(Form);
  return L;
}

// Creates the panel with its edit and arrow and hands the last two back through the reference
// parameters; the panel owns them as their parent. The form filters panel and edit separately,
// because a press on the mood edit is handled differently from one on the mood panel.
QFrame* MakePicker(QWidget* Parent, const char* Panel, const char* Edit, const char* Arrow, const QString& Placeholder,
                   QLineEdit*& EditOut, QLabel*& ArrowOut, TFormTextToSpeech* Form) {
  auto* P = new QFrame(Parent);
  P->setObjectName(QString::fromLatin1(Panel));
  P->setFrameShape(QFrame::StyledPanel);
  P->setAutoFillBackground(true);
  P->installEventFilter(Form);
  EditOut = new QLineEdit(P);
  EditOut->setObjectName(QString::fromLatin1(Edit));
  EditOut->setReadOnly(true);
  EditOut->setFrame(false);
  // The prompt is set as ordinary text, so the edit is not empty before a choice. Whether
  // something is chosen has to be asked of the item index, not of the text.
  EditOut->setText(Placeholder);
  EditOut->setCursor(Qt::ArrowCursor);
  EditOut->setContextMenuPolicy(Qt::NoContextMenu);
  EditOut->installEventFilter(Form);
  ArrowOut = new QLabel(P);
  ArrowOut->setObjectName(QString::fromLatin1(Arrow));
  ArrowOut->setPixmap(QPixmap::fromImage(SkinArt(QStringLiteral("arrowdown"), 18, 18, SkinIcon)));
  // The arrow lets presses through to the widget under it. The label has no event filter, so a
  // press that stopped here would not open the drop-down.
  ArrowOut->setAttribute(Qt::WA_TransparentForMouseEvents);
  return P;
}

// The drop-down is a plain child of the dialog and not a popup window, so Qt does not close it on
// a press elsewhere; FormClick and the exit methods do. It fills its own background because it
// lies over other controls.
QFrame* MakeDropDown(QWidget* Parent, const char* Name) {
  auto* P = new QFrame(Parent);
  P->setObjectName(QString::fromLatin1(Name));
  P->setFrameShape(QFrame::StyledPanel);
  P->setAutoFillBackground(true);
  QPalette Pal = P->palette();
  Pal.setColor(QPalette::Window, SkinMenu);
  P->setPalette(Pal);
  P->hide();
  return P;
}

}  // namespace

// The event filters are active as soon as each widget is made, while later members are still null.
// ListBoxSpeed is assigned last of the lists, and eventFilter takes it as the sign that the
// pickers are complete; keep it last when adding controls here.
void TFormTextToSpeech::BuildPickers() {
  PanelVoices = MakePicker(this, "PanelVoices", "EditVoice", "ImageViewUpDownVoice", TxtLayersChooseVoice, EditVoice,
                           ImageViewUpDownVoice, this);
  PanelMood = MakePicker(this, "PanelMood", "EditMood", "ImageViewUpDownMood", TxtLayersMood, EditMood,
                         ImageViewUpDownMood, this);
  PanelSpeed = MakePicker(this, "PanelSpeed", "EditSpeed", "ImageViewUpDownSpeed", TxtLayersSpeed, EditSpeed,
                          ImageViewUpDownSpeed, this);
  PanelCaseVoice = MakeDropDown(this, "PanelCaseVoice");
  LabelCaseVoiceHint = new QLabel(QStringLiteral("Кликните на значок “Play”, чтобы послушать пример"), PanelCaseVoice);
  LabelCaseVoiceHint->setObjectName(QStringLiteral("LabelCaseVoiceHint"));
  ListBoxVoices = MakeList(PanelCaseVoice, "ListBoxVoices", this, TSpeechItemDelegate::Voices);
  PanelCaseMood = MakeDropDown(this, "PanelCaseMood");
  ListBoxMood = MakeList(PanelCaseMood, "ListBoxMood", this, TSpeechItemDelegate::Moods);
  PanelCaseSpeed = MakeDropDown(this, "PanelCaseSpeed");
  PanelPosbarSpeed = new QWidget(PanelCaseSpeed);
  PanelPosbarSpeed->setObjectName(QStringLiteral("PanelPosbarSpeed"));
  PosbarSpeed = new TPosbar(PanelPosbarSpeed);
  PosbarSpeed->setObjectName(QStringLiteral("PosbarSpeed"));
  PosbarSpeed->SetStyle(pbsGauge);
  SkinPosbar(PosbarSpeed);
  PosbarSpeed->SetMin(0);
  // The factor is (position - 100) / 200 + 1, so the range 0 to 300 covers 0.5 to 2.0, one step is
  // 0.005, and position 100 is the normal speed 1.0.
  PosbarSpeed->SetMax(300);
  PosbarSpeed->SetPosition(100);
  // Begin, move and end share one handler that works everything out from the position. It writes
  // LabelSpeedValue and repaints ListBoxSpeed, both created further down, so nothing may trigger
  // it before this method is through.
  PosbarSpeed->OnChangePosBegin = [this](TObject*, TMovingState, int64_t) { PosbarSpeedChangePosMoving(); };
  PosbarSpeed->OnChangePosMoving = PosbarSpeed->OnChangePosBegin;
  PosbarSpeed->OnChangePosEnd = PosbarSpeed->OnChangePosBegin;
  LabelSpeedValue = new QLabel(QStringLiteral("1.0"), PanelPosbarSpeed);
  LabelSpeedValue->setObjectName(QStringLiteral("LabelSpeedValue"));
  LabelSpeedValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  LabelSpeedX = new QLabel(QStringLiteral("x"), PanelPosbarSpeed);
  LabelSpeedX->setObjectName(QStringLiteral("LabelSpeedX"));
  ListBoxSpeed = MakeList(PanelCaseSpeed, "ListBoxSpeed", this, TSpeechItemDelegate::Speeds);
  // A row number here is also the index into SpeedItems and SpeedTable, so the three must keep the
  // same order and length.
  for (const QString& S : SpeedItems) ListBoxSpeed->addItem(S);
}

// ---- Lists and moods ----

void TFormTextToSpeech::FillVoiceList() {
  ListBoxVoices->clear();
  QStringList Names;
  VoiceOnline->GetAppNames(&Names);
  ListBoxVoices->addItems(Names);
  // The choice lives in the item index members, from which the delegate paints. The lists' own
  // current row only serves the keyboard, so it is cleared here and at each opening.
  for (QListWidget* L : {ListBoxVoices, ListBoxMood, ListBoxSpeed}) L->setCurrentRow(-1);
}

// TxtSpeechMoods is a flat list of pairs, the id at an even index and its text right after it.
// Only the argument is lowered, so the ids in the table must be in lower case. An unknown id gives
// an empty string.
QString TFormTextToSpeech::MoodIdToText(const QString& Id) {
  const QString Lower = Id.toLower();
  for (size_t i = 0; i + 1 < TxtSpeechMoods.size(); i += 2)
    if (TxtSpeechMoods[i] == Lower) return TxtSpeechMoods[i + 1];
  return QString();
}

// The reverse lookup, ignoring case. If two ids shared a text the first would win; an unknown text
// gives an empty id, which the sample lookup takes as “no mood”.
QString TFormTextToSpeech::MoodTextToId(const QString& Text) {
  for (size_t i = 0; i + 1 < TxtSpeechMoods.size(); i += 2)
    if (TxtSpeechMoods[i + 1].compare(Text, Qt::CaseInsensitive) == 0) return TxtSpeechMoods[i];
  return QString();
}

// Rebuilds the moods for the voice named in EditVoice, so that edit must already show the new
// voice when this is called. The mood is remembered by position and not by name: after a change of
// voice the same row may stand for another mood.
void TFormTextToSpeech::FillMoodList() {
  int32_t Remembered = FMoodItemIndex;
  ListBoxMood->clear();
  QStringList Ids;
  VoiceOnline->GetMoodByAppNames(EditVoice->text(), &Ids);
  // Ids without a text are left out, so a row of the list need not match a position in Ids. That
  // is why MoodItemSample goes back from the text to the id.
  for (const QString& Id : Ids)
    if (const QString Text = MoodIdToText(Id); !Text.isEmpty()) ListBoxMood->addItem(Text);
  // A position past the new end falls back to the first mood: 4 remembered with 3 moods gives 0. A
  // value of -1 passes unchanged.
  if (Remembered > ListBoxMood->count() - 1) Remembered = 0;
  FMoodItemIndex = Remembered;
  if (FVoiceItemIndex >= 0) {
    if (FMoodItemIndex < 0) FMoodItemIndex = 0;
    EditMood->setText(FMoodItemIndex < ListBoxMood->count() ? ListBoxMood->item(FMoodItemIndex)->text() : TxtLayersMood);
    // A first voice also brings in the default speed, but only while neither a preset is chosen
    // nor the slider moved from 100; a free factor set earlier stays.
    if (FSpeedItemIndex < 0 && PosbarSpeed->Position() == 100) {
      FSpeedItemIndex = 1;
      EditSpeed->setText(SpeedItems[1]);
    }
  }
  if (PanelCaseSpeed) LayoutControls();
}

// Used when the voice changes by key. The pause comes first because the player may still be
// speaking the sample of the voice just left.
void TFormTextToSpeech::VoiceSelected() {
  if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  if (FVoiceItemIndex >= 0) FillMoodList();
}

QString TFormTextToSpeech::VoiceItemSample(int32_t Row) const {
  if (Row < 0 || Row >= ListBoxVoices->count()) return QString();
  return VoiceOnline->GetSoundByNameAndMood(ListBoxVoices->item(Row)->text(), QString());
}

QString TFormTextToSpeech::MoodItemSample(int32_t Row) const {
  if (Row < 0 || Row >= ListBoxMood->count()) return QString();
  return VoiceOnline->GetSoundByNameAndMood(EditVoice->text(), MoodTextToId(ListBoxMood->item(Row)->text()));
}

// Only the bare file name is compared, since PlaySample opens the file with the samples' folder in
// front. An empty name never counts as playing, so a row without a sample keeps its play icon.
bool TFormTextToSpeech::SamplePlaying(const QString& Sample) const {
  return !Sample.isEmpty() && BassPlayer->Mode() == bsmPlay && QFileInfo(BassPlayer->FileName()).fileName() == Sample;
}

// QRect::right() is left + width - 1, hence the + 1. For a voice item at x = 0, 200 wide, the card
// spans 3 to 196 and the button 167 to 191, which leaves 5 pixels free on the right.
QRect TFormTextToSpeech::PlayButtonRect(const QRect& Item, bool Voice) const {
  const QRect Card = Voice ? Item.adjusted(3, 3, -3, -3) : Item;
  return QRect(Card.right() - 5 - PlaySize + 1, Card.top() + (Card.height() - PlaySize) / 2, PlaySize, PlaySize);
}

void TFormTextToSpeech::PlaySample(const QString& Sample, bool FromVoiceList) {
  if (FromVoiceList) SetTrial();
  // The samples and the speech result share one player. As it now goes over to a sample, the
  // result's play button must not stay pressed.
  ButtonSoundPlay->SetDown(false);
  const QString File = Sample.isEmpty() ? QString() : FSamplesFolder + Sample;
  auto OpenAndPlay = [this, &File] {
    bool Opened = false;
    // Any exception from the player ends here as a failed opening and so in the error message.
    // PlaySample is reached from an event filter, and exceptions must not travel through Qt's
    // event handling.
    try {
      BassPlayer->Close();
      BassPlayer->SetFileName(File);
      Opened = !File.isEmpty() && BassPlayer->Open() != 0 && BassPlayer->Play();
    } catch (...) {
      Opened = false;
    }
    if (!Opened) ShowOpenError();
  };
  // Another file is opened and played, the same file while playing is paused, and the same file
  // when stopped or paused is opened anew, so it starts from the beginning. An empty name takes
  // the first branch and ends in the error message.
  if (BassPlayer->FileName() != File || File.isEmpty()) {
    if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
    OpenAndPlay();
  } else if (BassPlayer->Mode() == bsmPlay) {
    BassPlayer->Pause();
  } else {
    OpenAndPlay();
  }
  // Both lists are repainted because a sample started in one can end a sample of the other, whose
  // icon then has to change back.
  ListBoxVoices->viewport()->update();
  ListBoxMood->viewport()->update();
}

// ---- Opening and closing the drop-downs ----

void TFormTextToSpeech::ShowDropDown(QFrame* Panel, bool Open) {
  Panel->setVisible(Open);
  if (Open) Panel->raise();
  QLabel* Arrow = Panel == PanelCaseVoice ? ImageViewUpDownVoice : Panel == PanelCaseMood ? ImageViewUpDownMood : ImageViewUpDownSpeed;
  Arrow->setPixmap(QPixmap::fromImage(
      SkinArt(Open ? QStringLiteral("arrowdown") : QStringLiteral("arrowdown"), 18, 18, Open ? SkinAccent : SkinIcon)));
  QLineEdit* Edit = Panel == PanelCaseVoice ? EditVoice : Panel == PanelCaseMood ? EditMood : EditSpeed;
  // While its drop-down is open the edit is left out of the Tab order; closed, it takes the focus
  // by Tab and by click again.
  Edit->setFocusPolicy(Open ? Qt::ClickFocus : Qt::StrongFocus);
}

void TFormTextToSpeech::CloseDropDowns() {
  for (QFrame* P : {PanelCaseVoice, PanelCaseMood, PanelCaseSpeed})
    if (P->isVisible()) ShowDropDown(P, false);
  // With the hover forgotten, a list opened again lights the chosen row and not the one the mouse
  // was last on.
  FListBoxVoicesIndexMouse = FListBoxMoodIndexMouse = FListBoxSpeedIndexMouse = -1;
}

void TFormTextToSpeech::FormClick() { CloseDropDowns(); }

// Each of the three exit methods closes only its own drop-down and does nothing when that is
// closed. The openers call the other two's, which keeps at most one drop-down open.
void TFormTextToSpeech::EditVoiceExit() {
  if (PanelCaseVoice->isVisible()) ShowDropDown(PanelCaseVoice, false);
}
void TFormTextToSpeech::EditMoodExit() {
  if (PanelCaseMood->isVisible()) ShowDropDown(PanelCaseMood, false);
}
void TFormTextToSpeech::EditSpeedExit() {
  if (PanelCaseSpeed->isVisible()) ShowDropDown(PanelCaseSpeed, false);
}

void TFormTextToSpeech::PanelVoicesMouseDown() {
  // isHidden() asks for the panel's own state, while isVisible() would also be false whenever the
  // dialog itself is not shown.
  const bool Open = PanelCaseVoice->isHidden();
  FListBoxVoicesIndexMouse = -1;
  if (Open) {
    SetTrial();
    EditMoodExit();
    EditSpeedExit();
    ShowDropDown(PanelCaseVoice, true);
    ListBoxVoices->setCurrentRow(-1);
    ListBoxVoices->setFocus();
  } else {
    ShowDropDown(PanelCaseVoice, false);
    // Closing the panel also silences whatever the shared player is playing.
    if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  }
}

void TFormTextToSpeech::EditMoodMouseDown() {
  // The moods belong to a voice, so without one the press ends in a message and is passed on to
  // the voice picker.
  if (FVoiceItemIndex < 0) {
    ShowMessageBox(TxtToolsSpeechNoVoice, MB_OK | MB_ICONINFORMATION);
    PanelVoicesMouseDown();
    return;
  }
  const bool Open = PanelCaseMood->isHidden();
  FListBoxMoodIndexMouse = -1;
  if (Open) {
    EditVoiceExit();
    EditSpeedExit();
  }
  ShowDropDown(PanelCaseMood, Open);
  if (Open) {
    ListBoxMood->setCurrentRow(-1);
    ListBoxMood->setFocus();
  }
}

void TFormTextToSpeech::PanelMoodMouseDown() {
  if (FVoiceItemIndex >= 0) {
    // The panel's state must be read before EditMoodMouseDown, which flips it. Without a voice
    // this part is skipped and only the message there appears.
    if (PanelCaseMood->isHidden())
      SetTrial();
    else if (BassPlayer->Mode() == bsmPlay)
      BassPlayer->Pause();
  }
  EditMoodMouseDown();
}

void TFormTextToSpeech::PanelSpeedMouseDown() {
  const bool Open = PanelCaseSpeed->isHidden();
  FListBoxSpeedIndexMouse = -1;
  if (Open) {
    SetTrial();
    EditVoiceExit();
    EditMoodExit();
    // The slider comes in line with the choice before it shows.
    if (FSpeedItemIndex >= 0) {
      const QString Preset = SpeedTable[size_t(FSpeedItemIndex)];
      LabelSpeedValue->setText(Preset);
      double Factor = 1.0;
      TryParseFloat(Preset, Factor);
      // The inverse of the slider's formula: a factor of 1.2 gives 0.2 * 200 + 100 = 140. It is
      // rounded because the binary value may lie slightly under the whole number.
      PosbarSpeed->SetPosition(int64_t(std::nearbyint((Factor - 1.0) * 200.0 + 100.0)));
    } else if (PosbarSpeed->Position() == 100) {
      LabelSpeedValue->setText(QStringLiteral("1.0"));
    } else {
      LabelSpeedValue->setText(FloatToStrF((double(PosbarSpeed->Position()) - 100.0) / 200.0 + 1.0, ffFixed, 15, 2));
    }
  }
  ShowDropDown(PanelCaseSpeed, Open);
  if (Open) {
    ListBoxSpeed->setCurrentRow(-1);
    ListBoxSpeed->setFocus();
  }
}

// ---- Keys in the edits ----

void TFormTextToSpeech::EditVoiceKeyUp(int32_t Step) {
  SetTrial();
  // From “no voice” (-1) either arrow leads to the first voice: down gives 0, and up gives -2,
  // which is clamped to 0. At the ends of the list the choice stays where it is.
  FVoiceItemIndex = std::clamp(FVoiceItemIndex + Step, 0, ListBoxVoices->count() - 1);
  EditVoice->setText(FVoiceItemIndex >= 0 ? ListBoxVoices->item(FVoiceItemIndex)->text() : TxtLayersChooseVoice);
  EditVoiceExit();
  EditVoice->deselect();
  FListBoxVoicesIndexMouse = -1;
  // This has to come after the index and the edit are set, because FillMoodList reads both.
  VoiceSelected();
}

void TFormTextToSpeech::EditMoodKeyUp(int32_t Step) {
  // An empty list would give std::clamp an upper bound of -1 below its lower bound 0, which is
  // undefined.
  if (ListBoxMood->count() == 0) return;
  SetTrial();
  FMoodItemIndex = std::clamp(FMoodItemIndex + Step, 0, ListBoxMood->count() - 1);
  EditMood->setText(ListBoxMood->item(FMoodItemIndex)->text());
  EditMoodExit();
  EditMood->deselect();
  FListBoxMoodIndexMouse = -1;
}

void TFormTextToSpeech::EditSpeedKeyUp(int32_t Step) {
  SetTrial();
  // A free factor counts as -1, so the first arrow press leads to preset 0. The slider is not
  // moved here; PanelSpeedMouseDown brings it in line at the next opening.
  FSpeedItemIndex = std::clamp(FSpeedItemIndex + Step, 0, int32_t(SpeedItems.size()) - 1);
  EditSpeed->setText(SpeedItems[size_t(FSpeedItemIndex)]);
  EditSpeedExit();
  EditSpeed->deselect();
  FListBoxSpeedIndexMouse = -1;
}

// ---- Releases in the lists ----

void TFormTextToSpeech::ListBoxVoicesMouseUp(int32_t Row, bool OverButton) {
  // The play button only plays the sample: the drop-down stays open and the chosen voice does not
  // change.
  if (OverButton && Row >= 0) {
    FListBoxVoicesIndexMouse = Row;
    FListBoxVoicesBtnEnter = true;
    PlaySample(VoiceItemSample(Row), true);
    return;
  }
  // A release off the items leaves no voice chosen.
  FVoiceItemIndex = Row >= 0 && Row < ListBoxVoices->count() ? Row : -1;
  EditVoice->setText(FVoiceItemIndex >= 0 ? ListBoxVoices->item(FVoiceItemIndex)->text() : TxtLayersChooseVoice);
  ShowDropDown(PanelCaseVoice, false);
  FListBoxVoicesIndexMouse = -1;
  if (BassPlayer->Mode() == bsmPlay) BassPlayer->Pause();
  // Unlike VoiceSelected this also runs when no voice was chosen; the list is then rebuilt, but
  // the mood and speed edits keep their texts.
  FillMoodList();
}

void TFormTextToSpeech::ListBoxMoodMouseUp(int32_t Row, bool OverButton) {
  if (OverButton && Row >= 0) {
    FListBoxMoodIndexMouse = Row;
    FListBoxMoodBtnEnter = true;
    PlaySample(MoodItemSample(Row), false);
    return;
  }
  // A release off the items only closes the list and keeps the mood, whereas in the voice list it
  // clears the choice.
  if (Row >= 0 && Row < ListBoxMood->count()) {
    FMoodItemIndex = Row;
    EditMood->setText(ListBoxMood->item(Row)->text());
  }
  ShowDropDown(PanelCaseMood, false);
  FListBoxMoodIndexMouse = -1;
}

void TFormTextToSpeech::ListBoxSpeedMouseUp(int32_t Row) {
  if (Row >= 0 && Row < ListBoxSpeed->count()) {
    FSpeedItemIndex = Row;
    EditSpeed->setText(SpeedItems[size_t(Row)]);
  }
  ShowDropDown(PanelCaseSpeed, false);
  FListBoxSpeedIndexMouse = -1;
}

// ---- The speed slider ----

QString TFormTextToSpeech::SliderText(int32_t Position) {
  const double V = (double(Position) - 100.0) / 200.0 + 1.0;
  QString S = FloatToStrF(V, ffFixed, 15, 2);
  // The point is forced whatever the system's separator, because the result is compared with the
  // texts of SpeedTable. Position 140 gives “1.20” and then “1.2”, 130 gives “1.15”, and 100 gives
  // “1.0”.
  S.replace(FormatSettings().DecimalSeparator, QLatin1Char('.'));
  if (S.endsWith(QLatin1Char('0'))) S.chop(1);
  return S;
}

void TFormTextToSpeech::PosbarSpeedChangePosMoving() {
  const int32_t Position = int32_t(PosbarSpeed->Position());
  const double V = (double(Position) - 100.0) / 200.0 + 1.0;
  const QString S = SliderText(Position);
  LabelSpeedValue->setText(S);
  // The preset is found by comparing texts, which avoids comparing floating-point values. If none
  // matches, the index stays -1, the mark of a free factor.
  FSpeedItemIndex = -1;
  for (size_t i = 0; i < SpeedTable.size(); ++i)
    if (SpeedTable[i] == S) FSpeedItemIndex = int32_t(i);
  if (FSpeedItemIndex >= 0) {
    EditSpeed->setText(SpeedItems[size_t(FSpeedItemIndex)]);
  } else {
    // A free factor shows the name of its band and the number. Position 170 gives V = 1.35, which,
    // if no preset matches, shows SpeedItems[3] followed by “ (1.35x)”.
    const QString Band = V < 1.0 ? TxtLayersSlowed : V < 1.2 ? SpeedItems[2] : V < 1.5 ? SpeedItems[3] : V < 1.7 ? SpeedItems[4] : SpeedItems[5];
    EditSpeed->setText(Band + QStringLiteral(" (") + S + QStringLiteral("x)"));
  }
  ListBoxSpeed->viewport()->update();
}

// ---- Mouse and keys ----

void TFormTextToSpeech::mousePressEvent(QMouseEvent* Event) {
  FormClick();
  QDialog::mousePressEvent(Event);
}

bool TFormTextToSpeech::eventFilter(QObject* Watched, QEvent* Event) {
  const QEvent::Type Type = Event->type();
  // Events that come while the window is still being made.
  if (!ListBoxSpeed || !PanelCaseSpeed) return QDialog::eventFilter(Watched, Event);
  if (Watched == Memo) {
    if (Type == QEvent::FocusIn) MemoEnter();
    if (Type == QEvent::FocusOut) MemoExit();
    // The memo's events are only watched; false lets the memo go on to handle its focus itself.
    return false;
  }
  if ((Watched == LabelHelp || Watched == ImageViewHelp) && Type == QEvent::MouseButtonRelease) {
    LabelHelpClick();
    return true;
  }
  // Presses on the pickers open and close their drop-downs.
  if (Type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
    // Returning true keeps the press from travelling on to the dialog, whose mousePressEvent would
    // close the drop-down just opened.
    if (Watched == EditVoice || Watched == PanelVoices) return PanelVoicesMouseDown(), true;
    if (Watched == EditMood) return EditMoodMouseDown(), true;
    if (Watched == PanelMood) return PanelMoodMouseDown(), true;
    if (Watched == EditSpeed || Watched == PanelSpeed) return PanelSpeedMouseDown(), true;
  }
  if (Type == QEvent::KeyRelease && (Watched == EditVoice || Watched == EditMood || Watched == EditSpeed)) {
    const int Key = static_cast<QKeyEvent*>(Event)->key();
    if (Key == Qt::Key_Up || Key == Qt::Key_Down) {
      const int32_t Step = Key == Qt::Key_Up ? -1 : 1;
      if (Watched == EditVoice) EditVoiceKeyUp(Step);
      if (Watched == EditMood) EditMoodKeyUp(Step);
      if (Watched == EditSpeed) EditSpeedKeyUp(Step);
      return true;
    }
  }
  // QDialog closes on Escape. The key is therefore taken here while the picker's drop-down is
  // open, and only a further Escape reaches the dialog.
  if (Type == QEvent::KeyPress && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
    for (auto [Object, Panel, Edit] : {std::tuple{static_cast<QObject*>(EditVoice), PanelCaseVoice, EditVoice},
                                       std::tuple{static_cast<QObject*>(ListBoxVoices), PanelCaseVoice, EditVoice},
                                       std::tuple{static_cast<QObject*>(EditMood), PanelCaseMood, EditMood},
                                       std::tuple{static_cast<QObject*>(ListBoxMood), PanelCaseMood, EditMood},
                                       std::tuple{static_cast<QObject*>(EditSpeed), PanelCaseSpeed, EditSpeed},
                                       std::tuple{static_cast<QObject*>(ListBoxSpeed), PanelCaseSpeed, EditSpeed}})
      if (Watched == Object && Panel->isVisible()) {
        CloseDropDowns();
        Edit->setFocus();
        return true;
      }
  }
  for (auto [List, Kind] : {std::pair{ListBoxVoices, 0}, std::pair{ListBoxMood, 1}, std::pair{ListBoxSpeed, 2}}) {
    if (Watched == List && Type == QEvent::KeyPress) {
      const int Key = static_cast<QKeyEvent*>(Event)->key();
      if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        const int32_t Row = List->currentRow();
        // Enter acts like a release beside the play button: it takes the current row and closes
        // the list, and never plays a sample.
        if (Kind == 0) ListBoxVoicesMouseUp(Row, false);
        if (Kind == 1) ListBoxMoodMouseUp(Row, false);
        if (Kind == 2) ListBoxSpeedMouseUp(Row);
        return true;
      }
    }
    if (Watched != List->viewport()) continue;
    // The reference and the pointer let one piece of code serve all three lists. Button is null
    // for the speeds, which have no sample button.
    int32_t& Hover = Kind == 0 ? FListBoxVoicesIndexMouse : Kind == 1 ? FListBoxMoodIndexMouse : FListBoxSpeedIndexMouse;
    bool* Button = Kind == 0 ? &FListBoxVoicesBtnEnter : Kind == 1 ? &FListBoxMoodBtnEnter : nullptr;
    if (Type == QEvent::MouseMove || Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonRelease) {
      const QPoint Pos = static_cast<QMouseEvent*>(Event)->position().toPoint();
      const QModelIndex Index = List->indexAt(Pos);
      const int32_t Row = Index.isValid() ? Index.row() : -1;
      const bool Over = Button && Row >= 0 && PlayButtonRect(List->visualRect(Index), Kind == 0).contains(Pos);
      // Repaints only when the row or the button state changed, not on every mouse move.
      if (Row != Hover || (Button && *Button != Over)) {
        Hover = Row;
        if (Button) *Button = Over;
        List->viewport()->update();
      }
      if (Type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        if (Kind == 0) ListBoxVoicesMouseUp(Row, Over);
        if (Kind == 1) ListBoxMoodMouseUp(Row, Over);
        if (Kind == 2) ListBoxSpeedMouseUp(Row);
        return true;
      }
      // Presses and releases of other buttons stop here, so the list does not change its own
      // current row or selection; moves are passed on.
      return Type != QEvent::MouseMove;
    }
    if (Type == QEvent::Leave) {
      Hover = -1;
      if (Button) *Button = false;
      List->viewport()->update();
    }
  }
  return QDialog::eventFilter(Watched, Event);
}
