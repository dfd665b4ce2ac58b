/*
 * Runs the window where a text layer's wording and its entry and exit animation are edited. Edits
 * go at once into the layer's TPlxRec or to the host, and a 400 ms timer then has the host refresh
 * the text and save the template, so closing the window takes nothing back.
 * ShowAfterAddTextLayerDialog fills the memo and calls LayerToComponents before exec, then reports
 * the chosen animations. Layer, track and record are not kept between calls; handlers look them up
 * through Guard. FTimeInTag and FTimeOutTag mark durations being set from code, so that they are
 * not taken for user edits.
 */
#include "Dialogs/DlgAfterAddTextLayer/DlgAfterAddTextLayer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "services/tracking/TrackingSDK.h"
#include "engine/overlay/LayerAnimationTimes.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/overlay/TextLayerRules.h"
#include "engine/timeline/TimeLineClasses.h"
#include "controls/DialogButtons.h"
#include "controls/NumberEdits.h"
#include "foundation/AppLog.h"
#include "plx/PlxLayer.h"
#include "plx/PlxText.h"

namespace {

constexpr int32_t kAfterAddClientWidth = 634;
constexpr int32_t kAfterAddClientHeight = 414;
// Compared with QString::size, which counts UTF-16 units, so a character outside the basic plane,
// such as most emoji, uses up two.
constexpr int32_t kAfterAddMemoLimit = 255;
constexpr int32_t kAfterAddLabelWidth = 180;

// The same words as item 0 of both animation lists, so the event sent when no dialog was shown
// reads like one from a dialog left at that item.
const QString& NoAnimationName() {
  static const QString Name = QStringLiteral("Без анимации");
  return Name;
}

// Runs a handler: a failure is logged with the handler's name and the window goes on.
template <class F>
void AfterAddHandler(const char* Name, F&& Body) {
  // The bodies run from Qt signals and event handling, which exceptions must not pass through.
  // With AppLog null the failure is dropped without a trace.
  try {
    Body();
  } catch (const std::exception& E) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormAfterAddTextLayer.%1 Except: %2").arg(QLatin1String(Name), QString::fromUtf8(E.what())));
  } catch (...) {
    if (AppLog) AppLog->LogE(QStringLiteral("TFormAfterAddTextLayer.%1 Except").arg(QLatin1String(Name)));
  }
}

// The dialog on screen (one at a time).
TFormAfterAddTextLayer* FormAfterAddTextLayer = nullptr;

// The order of Items carries meaning: DirectionChange casts a list's index straight to an
// enumeration, and the animation lists hand their index to the browser item functions. Inserting
// or moving an item changes what is stored.
QComboBox* AfterAddCombo(QWidget* Parent, const QString& Name, std::initializer_list<const char16_t*> Items) {
  auto* C = new QComboBox(Parent);
  C->setObjectName(Name);
  for (const char16_t* Item : Items) C->addItem(QString::fromUtf16(Item));
  C->setFixedWidth(250);
  return C;
}

// One row of the animation area: a caption at the left, then the controls.
QWidget* AfterAddRow(QWidget* Parent, const QString& Name, const QString& Caption, std::initializer_list<QWidget*> Controls) {
  auto* Row = new QWidget(Parent);
  Row->setObjectName(Name);
  auto* L = new QHBoxLayout(Row);
  L->setContentsMargins(31, 2, 31, 2);
  auto* Label = new QLabel(Caption, Row);
  Label->setFixedWidth(kAfterAddLabelWidth);
  L->addWidget(Label);
  for (QWidget* C : Controls) {
    // The controls were created as children of the whole animation area. Here they pass to their
    // row, so hiding the row hides them as well.
    C->setParent(Row);
    L->addWidget(C);
  }
  L->addStretch(1);
  return Row;
}

// Values are in seconds. The 10800 maximum holds until LayerToComponents replaces it with the
// length of the layer's track.
TsVxDecimalSpinEdit* AfterAddDuration(QWidget* Parent, const QString& Name) {
  auto* E = new TsVxDecimalSpinEdit(Parent);
  E->setObjectName(Name);
  E->SetDecimalPlaces(2);
  E->SetAddChar(QStringLiteral(" сек."));
  E->SetMinValue(0.1);
  E->SetMaxValue(10800.0);
  E->SetIncrement(0.5);
  E->SetValue(1.0);
  E->setFixedWidth(110);
  return E;
}

}  // namespace

TFormAfterAddTextLayer::TFormAfterAddTextLayer(IAfterAddTextLayerHost& Host, QWidget* Owner)
    : QDialog(Owner), FHost(Host) {
  setObjectName(QStringLiteral("FormAfterAddTextLayer"));
  setWindowTitle(QStringLiteral("Титры"));
  // This replaces the whole set of window flags, so anything the window needs has to be named
  // here.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::WindowStaysOnTopHint);
  auto* Main = new QVBoxLayout(this);
  Main->setContentsMargins(0, 0, 0, 0);
  Main->setSpacing(6);

  TextWindowHeadings(this, LabelTitle, LabelSubTitle);
  MemoText = new QPlainTextEdit(this);
  MemoText->setObjectName(QStringLiteral("MemoText"));
  MemoText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoText->installEventFilter(this);
  auto* Top = new QVBoxLayout;
  Top->setContentsMargins(31, 12, 31, 0);
  Top->setSpacing(6);
  Top->addWidget(LabelTitle);
  Top->addWidget(LabelSubTitle);
  Top->addWidget(MemoText, 1);
  Main->addLayout(Top, 1);

  // The animation area: its rows in their fixed order, the direction and motion rows hidden.
  PanelTextAnimation = new QWidget(this);
  PanelTextAnimation->setObjectName(QStringLiteral("PanelTextAnimation"));
  PanelTextAnimation->setAttribute(Qt::WA_StyledBackground, true);
  auto* Rows = new QVBoxLayout(PanelTextAnimation);
  Rows->setContentsMargins(0, 6, 0, 8);
  Rows->setSpacing(2);
  PanelTitleTextBg = new QLabel(QStringLiteral("Анимация:"), PanelTextAnimation);
  PanelTitleTextBg->setObjectName(QStringLiteral("PanelTitleTextBg"));
  PanelTitleTextBg->setContentsMargins(31, 0, 31, 2);
  QFont Bold = PanelTitleTextBg->font();
  Bold.setBold(true);
  PanelTitleTextBg->setFont(Bold);

  ComboBoxTextAnimationIn = AfterAddCombo(PanelTextAnimation, QStringLiteral("ComboBoxTextAnimationIn"),
                                          {u"Без анимации", u"Плавное появление", u"Вылет справа", u"Вылет слева",
                                           u"Вылет сверху", u"Вылет снизу", u"Бегущая строка ", u"Вертикальное движение",
                                           u"Увеличение из точки", u"Рисовать по направлению", u"Растягивать",
                                           u"Развернуть из рулона", u"Движение по диагонали", u"Вылет из угла",
                                           u"Печатная машинка"});
  ComboBoxTextAnimationOut = AfterAddCombo(PanelTextAnimation, QStringLiteral("ComboBoxTextAnimationOut"),
                                           {u"Без анимации", u"Плавное исчезновение", u"Вылет вправо", u"Вылет влево",
                                            u"Вылет вверх", u"Вылет вниз", u"Сжатие в точку", u"Стирать по направлению",
                                            u"Сжимать", u"Свернуть в рулон", u"Вылет в угол"});
  DecimalSpinEditTextAnimTimeIn = AfterAddDuration(PanelTextAnimation, QStringLiteral("DecimalSpinEditTextAnimTimeIn"));
  DecimalSpinEditTextAnimTimeOut = AfterAddDuration(PanelTextAnimation, QStringLiteral("DecimalSpinEditTextAnimTimeOut"));
  // One item list serves both motion boxes because both indexes are cast to TTypeAnimDirection.
  const std::initializer_list<const char16_t*> Motions{u"Постоянная скорость", u"Плавное движение", u"Выталкивание",
                                                       u"Отскакивание",        u"Плавное ускорение", u"Плавное замедление",
                                                       u"Плавное ускорение и замедление"};
  TextRunLineHorizDirection =
      AfterAddCombo(PanelTextAnimation, QStringLiteral("TextRunLineHorizDirection"), {u"Слева направо", u"Справа налево"});
  TextRunLineHorizDirection->setCurrentIndex(1);
  TextRunLineVertDirection =
      AfterAddCombo(PanelTextAnimation, QStringLiteral("TextRunLineVertDirection"), {u"Сверху вниз", u"Снизу вверх"});
  TextTypeDrawDirection = AfterAddCombo(PanelTextAnimation, QStringLiteral("TextTypeDrawDirection"),
                                        {u"Слева направо", u"Справа налево", u"Сверху вниз", u"Снизу вверх", u"Из центра"});
  TextStartCornerDirection =
      AfterAddCombo(PanelTextAnimation, QStringLiteral("TextStartCornerDirection"),
                    {u"Из левого верхнего угла", u"Из левого нижнего угла", u"Из правого верхнего угла",
                     u"Из правого нижнего угла"});
  TextTypeInDirection = AfterAddCombo(PanelTextAnimation, QStringLiteral("TextTypeInDirection"), Motions);
  TextTypeEraseDirection =
      AfterAddCombo(PanelTextAnimation, QStringLiteral("TextTypeEraseDirection"),
                    {u"Слева направо", u"Справа налево", u"Сверху вниз", u"Снизу вверх", u"От краев к центру"});
  TextMoveToCornerDirection =
      AfterAddCombo(PanelTextAnimation, QStringLiteral("TextMoveToCornerDirection"),
                    {u"В левый верхний угол", u"В левый нижний угол", u"В правый верхний угол", u"В правый нижний угол"});
  TextTypeOutDirection = AfterAddCombo(PanelTextAnimation, QStringLiteral("TextTypeOutDirection"), Motions);
  // The order is fixed by two users: position i is case i in DirectionChange, and the first four
  // positions are matched against TTextInDirection in UpdateAnimationPanels. Those four share one
  // row, of which one list at most is shown.
  Directions = {TextRunLineHorizDirection, TextRunLineVertDirection, TextTypeDrawDirection, TextStartCornerDirection,
                TextTypeInDirection,       TextTypeEraseDirection,   TextMoveToCornerDirection, TextTypeOutDirection};

  PanelTextAnimationIn = AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextAnimationIn"),
                                     QStringLiteral("Появление текста:"), {ComboBoxTextAnimationIn, DecimalSpinEditTextAnimTimeIn});
  PanelTextRunLineDirection =
      AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextRunLineDirection"), QStringLiteral("Направление движения:"),
                  {TextRunLineHorizDirection, TextRunLineVertDirection, TextTypeDrawDirection, TextStartCornerDirection});
  PanelTextTypeInDirection = AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextTypeInDirection"),
                                         QStringLiteral("Тип движения:"), {TextTypeInDirection});
  PanelTextAnimationOut = AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextAnimationOut"),
                                      QStringLiteral("Исчезновение текста:"),
                                      {ComboBoxTextAnimationOut, DecimalSpinEditTextAnimTimeOut});
  PanelTextTypeEraseDirection =
      AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextTypeEraseDirection"), QStringLiteral("Направление движения:"),
                  {TextTypeEraseDirection, TextMoveToCornerDirection});
  PanelTextTypeOutDirection = AfterAddRow(PanelTextAnimation, QStringLiteral("PanelTextTypeOutDirection"),
                                          QStringLiteral("Тип движения:"), {TextTypeOutDirection});
  for (QWidget* R : {PanelTitleTextBg, PanelTextAnimationIn, PanelTextRunLineDirection, PanelTextTypeInDirection,
                     PanelTextAnimationOut, PanelTextTypeEraseDirection, PanelTextTypeOutDirection})
    Rows->addWidget(R);
  for (QWidget* R : {PanelTextRunLineDirection, PanelTextTypeInDirection, PanelTextTypeEraseDirection, PanelTextTypeOutDirection})
    R->hide();
  Main->addWidget(PanelTextAnimation);

  // Has to run before the connections below, which use the ButtonApply pointer it fills in.
  PanelBottom = NoShowApplyBar(this, 31, CheckBoxNoShow, ButtonApply);
  PanelBottom->setFixedHeight(43);
  Main->addWidget(PanelBottom);
  setFixedSize(kAfterAddClientWidth, kAfterAddClientHeight);

  TimerPLXUpdate = new QTimer(this);
  TimerPLXUpdate->setObjectName(QStringLiteral("TimerPLXUpdate"));
  // Single shot, so one burst of edits leads to one refresh; RestartTimer arms it again for the
  // next.
  TimerPLXUpdate->setSingleShot(true);
  TimerPLXUpdate->setInterval(400);

  connect(ButtonApply, &QPushButton::clicked, this, [this] { done(1); });
  connect(TimerPLXUpdate, &QTimer::timeout, this,
          [this] { AfterAddHandler("TimerPLXUpdateTimer", [this] { TimerPLXUpdateTimer(); }); });
  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
    // The limit binds typing: a longer text the layer brought is kept whole.
    const int32_t Most = std::max(kAfterAddMemoLimit, MemoText->property("TextLimit").toInt());
    // ShowAfterAddTextLayerDialog sets TextLimit to the length of the layer's own text. A layer
    // with 40 characters allows 255, one with 300 allows 300. The cut is made at the end, so
    // typing into the middle of a full text drops its last characters, not the new ones.
    if (MemoText->toPlainText().size() > Most) {
      // setPlainText would emit textChanged and enter this handler again, so signals are held back
      // and MemoTextChange runs once, below, with the shortened text. The cursor is moved because
      // setPlainText leaves it at the start.
      const bool Blocked = MemoText->blockSignals(true);
      MemoText->setPlainText(MemoText->toPlainText().left(Most));
      MemoText->moveCursor(QTextCursor::End);
      MemoText->blockSignals(Blocked);
    }
    AfterAddHandler("MemoTextChange", [this] { MemoTextChange(); });
  });
  // activated is emitted for a user's choice and not for setCurrentIndex, so filling the lists
  // from the record does not write back to it. Code that changes a list must call the change step
  // itself, as AnimationListChange does.
  connect(ComboBoxTextAnimationIn, &QComboBox::activated, this,
          [this] { AfterAddHandler("ComboBoxTextAnimationInChange", [this] { ComboBoxTextAnimationInChange(); }); });
  connect(ComboBoxTextAnimationOut, &QComboBox::activated, this,
          [this] { AfterAddHandler("ComboBoxTextAnimationOutChange", [this] { ComboBoxTextAnimationOutChange(); }); });
  for (int32_t i = 0; i < kDirectionCount; ++i)
    connect(Directions[size_t(i)], &QComboBox::activated, this,
            [this, i] { AfterAddHandler("DirectionChange", [this, i] { DirectionChange(i); }); });
  // Typed durations are not taken at each keystroke but on leaving the field, and on an arrow
  // click after the step is applied. Half-typed numbers thus stay out of the record.
  for (TsVxDecimalSpinEdit* E : {DecimalSpinEditTextAnimTimeIn, DecimalSpinEditTextAnimTimeOut}) {
    E->OnExit = [this, E](TObject*) {
      AfterAddHandler("DecimalSpinEditTextAnimTimeInExit", [this, E] { DecimalSpinEditTextAnimTimeInChange(E); });
    };
    E->OnUpClick = [this, E](TObject*) {
      AfterAddHandler("DecimalSpinEditTextAnimTimeInUpClick", [this, E] { DecimalSpinEditTextAnimTimeInUpClick(E); });
    };
    E->OnDownClick = [this, E](TObject*) {
      AfterAddHandler("DecimalSpinEditTextAnimTimeInDownClick", [this, E] { DecimalSpinEditTextAnimTimeInDownClick(E); });
    };
  }
  DecimalSpinEditTextAnimTimeIn->OnKeyDown = [this](TObject*, int& Key, TShiftState) {
    // 13 is the plain carriage return code, which differs from both Qt key values.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter || Key == 13)
      AfterAddHandler("DecimalSpinEditTextAnimTimeInKeyDown",
                      [this] { DecimalSpinEditTextAnimTimeInChange(DecimalSpinEditTextAnimTimeIn); });
  };
}

// Clears the pointer also when an exception leaves exec() and the reset in
// ShowAfterAddTextLayerDialog is skipped. The comparison keeps one window from clearing another's
// entry.
TFormAfterAddTextLayer::~TFormAfterAddTextLayer() {
  if (FormAfterAddTextLayer == this) FormAfterAddTextLayer = nullptr;
}

bool TFormAfterAddTextLayer::NoShow() const { return CheckBoxNoShow->isChecked(); }

// Goes from the active layer to its track and from there to the record, stopping at the first
// null. The outputs are written even when the result is false, so a caller that needs only layer
// and track can ignore the result and test those two. Arguments that are not wanted may be null.
bool TFormAfterAddTextLayer::Guard(TPlxLayerText** Layer, TLayerTrack** Track, TPlxRec** Rec) {
  TPlxLayerText* L = FHost.ActiveTextLayer();
  TLayerTrack* T = L ? FHost.FindLayerTrack(L) : nullptr;
  TPlxRec* R = T ? T->GetPlxRecFromIndex(T->GetPlxLayerIndexFromID(L->ID())) : nullptr;
  if (Layer) *Layer = L;
  if (Track) *Track = T;
  if (Rec) *Rec = R;
  return L && T && R;
}

// Every call starts the wait afresh: edits at 0, 200 and 500 ms give one update at about 900 ms.
void TFormAfterAddTextLayer::RestartTimer() {
  TimerPLXUpdate->stop();
  TimerPLXUpdate->start();
}

// While a field's tag is 1, DecimalSpinEditTextAnimTimeInChange returns without touching the
// record. A reference is returned so that ShowDuration can raise the tag and put it back.
int32_t& TFormAfterAddTextLayer::TagOf(TsVxDecimalSpinEdit* Field) {
  return Field == DecimalSpinEditTextAnimTimeIn ? FTimeInTag : FTimeOutTag;
}

// Shows a value without it counting as an edit. The earlier tag is restored instead of 0, so a
// call made while the tag is already 1 leaves it at 1.
void TFormAfterAddTextLayer::ShowDuration(TsVxDecimalSpinEdit* Field, double Value) {
  int32_t& Tag = TagOf(Field);
  const int32_t Was = Tag;
  Tag = 1;
  Field->SetValue(Value);
  Tag = Was;
}

// Copies the record into the controls without changing the record. If layer, track or record is
// missing, the controls stay as they were.
void TFormAfterAddTextLayer::LayerToComponents() {
  TPlxLayerText* Layer = nullptr;
  TLayerTrack* Track = nullptr;
  TPlxRec* Rec = nullptr;
  if (!Guard(&Layer, &Track, &Rec)) return;
  // Both tags are held at 1 through the whole load, because the fields pass through passing values
  // and limits that must not reach the record.
  FTimeInTag = FTimeOutTag = 1;
  ComboBoxTextAnimationIn->setCurrentIndex(0);
  ComboBoxTextAnimationOut->setCurrentIndex(0);
  DecimalSpinEditTextAnimTimeIn->SetValue(0);
  DecimalSpinEditTextAnimTimeOut->SetValue(0);
  // The record keeps milliseconds and the fields show seconds, so 1500 appears as 1.5.
  DecimalSpinEditTextAnimTimeIn->SetValue(double(Rec->AnimTimeIn) / 1000.0);
  DecimalSpinEditTextAnimTimeOut->SetValue(double(Rec->AnimTimeOut) / 1000.0);
  // A set no row stands for alone shows "Без анимации" and keeps its value until a choice.
  ComboBoxTextAnimationIn->setCurrentIndex(std::max(AnimationInBrowserItem(Rec->AnimationIn, true), 0));
  ComboBoxTextAnimationOut->setCurrentIndex(std::max(AnimationOutBrowserItem(Rec->AnimationOut), 0));
  TextTypeInDirection->setCurrentIndex(int32_t(Rec->TypeAnimationIn));
  TextTypeOutDirection->setCurrentIndex(int32_t(Rec->TypeAnimationOut));
  // A track shorter than the least duration (or one whose end lies before its start) still gives
  // a range: the maximum is never below the minimum.
  const double Length = double(Track->CutEnd - Track->CutBegin) / 1000.0;
  // A track cut from 2000 to 7000 gives a maximum of 5.0; one of 50 ms would give 0.05 and is
  // raised to the minimum of 0.1.
  for (TsVxDecimalSpinEdit* E : {DecimalSpinEditTextAnimTimeIn, DecimalSpinEditTextAnimTimeOut})
    E->SetMaxValue(std::max(Length, E->MinValue()));
  TextRunLineHorizDirection->setCurrentIndex(int32_t(Rec->RunLineHorizDirection));
  TextRunLineVertDirection->setCurrentIndex(int32_t(Rec->RunLineVertDirection));
  TextTypeDrawDirection->setCurrentIndex(int32_t(Rec->TypeDirectionIn));
  TextStartCornerDirection->setCurrentIndex(int32_t(Rec->CornerDirectionIn));
  TextTypeEraseDirection->setCurrentIndex(int32_t(Rec->TypeDirectionOut));
  TextMoveToCornerDirection->setCurrentIndex(int32_t(Rec->CornerDirectionOut));
  FTimeInTag = FTimeOutTag = 0;
  // Comes last because it decides what to show from the current rows of the two animation lists.
  UpdateAnimationPanels();
}

// Sets which rows and fields can be seen and used, from the two lists alone. Guard's result is
// ignored on purpose: a layer with a track but no record still gets its panels arranged.
void TFormAfterAddTextLayer::UpdateAnimationPanels() {
  TPlxLayerText* Layer = nullptr;
  TLayerTrack* Track = nullptr;
  Guard(&Layer, &Track, nullptr);
  if (!Layer || !Track) return;
  const TTextAnimationPanels P =
      TextAnimationPanels(ComboBoxTextAnimationIn->currentIndex(), ComboBoxTextAnimationOut->currentIndex());
  ComboBoxTextAnimationIn->setEnabled(true);
  DecimalSpinEditTextAnimTimeIn->setEnabled(P.InDuration);
  ComboBoxTextAnimationOut->setEnabled(P.OutList);
  DecimalSpinEditTextAnimTimeOut->setEnabled(P.OutDuration);
  // The rows keep their order in the area's column; a hidden row takes no room, so the area grows
  // and shrinks with them and the button bar stays the last row.
  const int32_t InList = int32_t(P.InDirection);
  // The direction's numeric value serves as an index into Directions: 2 shows
  // TextTypeDrawDirection and hides the other three lists of that row.
  for (int32_t i = 0; i < 4; ++i) Directions[size_t(i)]->setVisible(i == InList);
  PanelTextRunLineDirection->setVisible(P.InDirection != TTextInDirection::None);
  PanelTextTypeInDirection->setVisible(P.InMotion);
  TextTypeEraseDirection->setVisible(P.OutDirection == TTextOutDirection::TypeErase);
  TextMoveToCornerDirection->setVisible(P.OutDirection == TTextOutDirection::MoveToCorner);
  PanelTextTypeEraseDirection->setVisible(P.OutDirection != TTextOutDirection::None);
  PanelTextTypeOutDirection->setVisible(P.OutMotion);
}

void TFormAfterAddTextLayer::ComboBoxTextAnimationInChange() { AnimationListChange(true); }

void TFormAfterAddTextLayer::ComboBoxTextAnimationOutChange() { AnimationListChange(false); }

// The shared step behind both animation lists: it rearranges the panels, stores the chosen
// animation in the record and sets the state of the list's own duration field. In selects the
// entry side, otherwise the exit side.
void TFormAfterAddTextLayer::AnimationListChange(bool In) {
  TsVxDecimalSpinEdit* Own = In ? DecimalSpinEditTextAnimTimeIn : DecimalSpinEditTextAnimTimeOut;
  TsVxDecimalSpinEdit* Other = In ? DecimalSpinEditTextAnimTimeOut : DecimalSpinEditTextAnimTimeIn;
  // Has to be read before UpdateAnimationPanels, which may enable the field; read later, the
  // change from off to on at the end would be missed.
  const bool WasDisabled = !Own->isEnabled();
  TPlxLayerText* Layer = nullptr;
  TLayerTrack* Track = nullptr;
  TPlxRec* Rec = nullptr;
  Guard(&Layer, &Track, &Rec);
  if (!Layer || !Track) return;
  UpdateAnimationPanels();
  const int32_t Item = (In ? ComboBoxTextAnimationIn : ComboBoxTextAnimationOut)->currentIndex();
  // A running line takes no exit.
  const bool RunLine = In && TextInAnimationIsRunLine(Item);
  if (Rec) {
    const uint32_t Mask = In ? AnimationOfInBrowserItem(Item, true) : AnimationOfOutBrowserItem(Item);
    // Setting the list from code emits no activated signal, so the exit step is called directly to
    // store the empty choice and rearrange the panels. The nesting ends after one level, because
    // RunLine can be true only with In set.
    if (RunLine) {
      ComboBoxTextAnimationOut->setCurrentIndex(0);
      AnimationListChange(false);
    }
    TLayerAnimation& Field = In ? Rec->AnimationIn : Rec->AnimationOut;
    // Choosing the row that is already stored neither writes nor starts an update.
    if (Mask != Field) {
      Field = Mask;
      RestartTimer();
    }
  }
  // Row 0 means no animation and -1 no row at all, so a duration makes sense only above 0.
  Own->setEnabled(Item > 0 && !RunLine);
  // A duration just turned on is fitted beside the other one: the other field's step runs.
  if (WasDisabled && Own->isEnabled()) DecimalSpinEditTextAnimTimeInChange(Other);
}

// Serves both duration fields despite its name. It fits the sender's value to the track and the
// other duration, stores the result in milliseconds, and corrects what the fields show.
void TFormAfterAddTextLayer::DecimalSpinEditTextAnimTimeInChange(TsVxDecimalSpinEdit* Sender) {
  if (Sender != DecimalSpinEditTextAnimTimeIn && Sender != DecimalSpinEditTextAnimTimeOut) return;
  // An emptied field is left alone, so the record keeps its last time instead of receiving a
  // number for no text.
  if (TagOf(Sender) == 1 || Sender->TextTrim().isEmpty()) return;
  TLayerTrack* Track = nullptr;
  TPlxRec* Rec = nullptr;
  if (!Guard(nullptr, &Track, &Rec)) return;
  const bool In = Sender == DecimalSpinEditTextAnimTimeIn;
  TsVxDecimalSpinEdit* Other = In ? DecimalSpinEditTextAnimTimeOut : DecimalSpinEditTextAnimTimeIn;
  // References into the record: assigning Time or OtherTime below changes the layer's stored
  // durations directly.
  int64_t& Time = In ? Rec->AnimTimeIn : Rec->AnimTimeOut;
  int64_t& OtherTime = In ? Rec->AnimTimeOut : Rec->AnimTimeIn;
  // Tells the fitting whether the opposite side has an animation at all; a mask of 0 means it has
  // none.
  const bool OtherSet = (In ? Rec->AnimationOut : Rec->AnimationIn) != 0;
  const double Value = Sender->Value();
  const TAnimDurationFit Fit = FitAnimationDuration(Value, {Sender->MinValue(), Sender->MaxValue()},
                                                    {Other->MinValue(), Other->MaxValue()}, OtherSet, OtherTime,
                                                    Track->CutEnd - Track->CutBegin);
  Time = Fit.Time;
  // The field is rewritten only if the stored time differs from what was entered. An entry of 3.0
  // stored as 2000 is shown as 2.0, while 1.5 stored as 1500 is left untouched.
  if (Value != double(Time) / 1000.0) ShowDuration(Sender, double(Time) / 1000.0);
  if (Fit.OtherChanged) {
    OtherTime = Fit.Other;
    ShowDuration(Other, double(OtherTime) / 1000.0);
  }
  RestartTimer();
}

// The stepped value is shown with the tag raised, then the change step is run once with the tag
// back down, so one click makes one fitted write. The down click works in the same way.
void TFormAfterAddTextLayer::DecimalSpinEditTextAnimTimeInUpClick(TsVxDecimalSpinEdit* Sender) {
  ShowDuration(Sender, StepAnimationDuration(Sender->Value(), {Sender->MinValue(), Sender->MaxValue()},
                                             Sender->Increment(), true));
  DecimalSpinEditTextAnimTimeInChange(Sender);
}

void TFormAfterAddTextLayer::DecimalSpinEditTextAnimTimeInDownClick(TsVxDecimalSpinEdit* Sender) {
  ShowDuration(Sender, StepAnimationDuration(Sender->Value(), {Sender->MinValue(), Sender->MaxValue()},
                                             Sender->Increment(), false));
  DecimalSpinEditTextAnimTimeInChange(Sender);
}

// Index is a position in Directions, Item the chosen row. Index 3 with item 1 stores
// TCornerDirection(1), the row for the lower left corner.
void TFormAfterAddTextLayer::DirectionChange(int32_t Index) {
  TPlxRec* Rec = nullptr;
  if (Index < 0 || Index >= kDirectionCount || !Guard(nullptr, nullptr, &Rec)) return;
  const int32_t Item = Directions[size_t(Index)]->currentIndex();
  // A box without a current row reports -1, which must not be cast into the record.
  if (Item < 0) return;
  switch (Index) {
    case 0: Rec->RunLineHorizDirection = TRunLineHorizDirection(Item); break;
    case 1: Rec->RunLineVertDirection = TRunLineVertDirection(Item); break;
    case 2: Rec->TypeDirectionIn = TTypeDirection(Item); break;
    case 3: Rec->CornerDirectionIn = TCornerDirection(Item); break;
    case 4: Rec->TypeAnimationIn = TTypeAnimDirection(Item); break;
    case 5: Rec->TypeDirectionOut = TTypeDirection(Item); break;
    case 6: Rec->CornerDirectionOut = TCornerDirection(Item); break;
    // After the range check only index 7 can arrive here.
    default: Rec->TypeAnimationOut = TTypeAnimDirection(Item); break;
  }
  RestartTimer();
}

// The text reaches the host and the timer starts even when no layer or track is found; only the
// caption on the timeline depends on them.
void TFormAfterAddTextLayer::MemoTextChange() {
  const QString Text = MemoText->toPlainText();
  FHost.SetPageText(Text);
  RestartTimer();
  FHost.SetModified();
  TPlxLayerText* Layer = nullptr;
  TLayerTrack* Track = nullptr;
  Guard(&Layer, &Track, nullptr);
  if (!Layer || !Track) return;
  // The track's caption: every CR and LF a blank, trimmed.
  const QString Title = OneLineText(Text);
  // Saves a repaint for edits the caption does not show, such as a blank typed at the end, which
  // trimming removes.
  if (Track->Title == Title) return;
  Track->Title = Title;
  FHost.RepaintTimeline();
}

// Refreshes at once on leaving the memo instead of waiting for the timer. A timer already running
// is not stopped and still fires, which also saves the template.
void TFormAfterAddTextLayer::MemoTextExit() {
  FHost.SetPageText(MemoText->toPlainText());
  if (FHost.ActiveTextLayer()) FHost.RunPLXUpdate();
}

void TFormAfterAddTextLayer::TimerPLXUpdateTimer() {
  // done() calls this directly while the timer is still running, and without the stop the update
  // could run a second time.
  TimerPLXUpdate->stop();
  FHost.SettingsPanelToText(true);
  FHost.SaveTemplate();
}

// The button, Esc and the close box all end here, so a pending edit is kept whichever way the
// window closes. QDialog::done stands outside the guarded body, so a failure in the last update is
// logged and the window still closes.
void TFormAfterAddTextLayer::done(int Result) {
  AfterAddHandler("done", [this] {
    // A duration typed but not yet left is taken as it stands. The dialog's focus field counts even
    // while the window is not the active one (hasFocus() then answers false).
    for (TsVxDecimalSpinEdit* E : {DecimalSpinEditTextAnimTimeIn, DecimalSpinEditTextAnimTimeOut})
      if (E->hasFocus() || (focusWidget() && (focusWidget() == E || E->isAncestorOf(focusWidget()))))
        DecimalSpinEditTextAnimTimeInChange(E);
    // Comes after the durations because taking one restarts the timer. The timer is destroyed with
    // the dialog, so an update still waiting has to run now.
    if (TimerPLXUpdate->isActive()) TimerPLXUpdateTimer();
  });
  QDialog::done(Result);
}

bool TFormAfterAddTextLayer::eventFilter(QObject* Watched, QEvent* Event) {
  // QPlainTextEdit has no signal for losing focus, hence the filter. The event is still passed on,
  // so the memo handles it as usual.
  if (Watched == MemoText && Event->type() == QEvent::FocusOut) AfterAddHandler("MemoTextExit", [this] { MemoTextExit(); });
  return QDialog::eventFilter(Watched, Event);
}

// Show works both ways: false on entry skips the window, and after the window closes it holds the
// opposite of the tick box. The event is sent in either case, with both names at "no animation"
// when no window was shown.
void ShowAfterAddTextLayerDialog(QWidget* Owner, IAfterAddTextLayerHost& Host, bool& Show) {
  QString InName = NoAnimationName(), OutName = NoAnimationName();
  TPlxLayerText* Layer = Show ? Host.ActiveTextLayer() : nullptr;
  if (Layer) {
    TFormAfterAddTextLayer Dialog(Host, Owner);
    FormAfterAddTextLayer = &Dialog;
    {
      // The layer's own text: nothing to hand back yet.
      const bool Blocked = Dialog.MemoText->blockSignals(true);
      QString Text = Layer->Text() ? Layer->Text()->Text() : QString();
      // toPlainText separates lines with a single LF, so the text is brought to that form before
      // its length is taken: "A", CR LF, "B" counts 3, as it will in the memo.
      Text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
      // Set before the window opens, because the typing limit reads it at the first change.
      Dialog.MemoText->setProperty("TextLimit", int32_t(Text.size()));
      Dialog.MemoText->setPlainText(Text);
      Dialog.MemoText->blockSignals(Blocked);
    }
    Dialog.LayerToComponents();
    Dialog.exec();
    // The tick box counts whichever way the window was closed, since the result of exec() is not
    // looked at.
    Show = !Dialog.NoShow();
    // Read while Dialog still exists, and after exec(), so the names are the final choices.
    InName = Dialog.ComboBoxTextAnimationIn->currentText();
    OutName = Dialog.ComboBoxTextAnimationOut->currentText();
    FormAfterAddTextLayer = nullptr;
  }
  TTrackingAPI::SendEvent(QStringLiteral("NewAddText"), Host.ChosenStyleName(), InName, OutName);
}

// False also while the dialog exists but is not yet on screen, as during the loading before
// exec().
bool IsAfterAddTextLayerDialogVisible() { return FormAfterAddTextLayer && FormAfterAddTextLayer->isVisible(); }
