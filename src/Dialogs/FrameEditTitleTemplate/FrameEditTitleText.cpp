// The title editor's text page: the active text layer shown on the page and the page written back,
// the fit of a typed text into the page, and the binding of the page, the add commands, the style
// browser and the eyedroppers.
#include <QButtonGroup>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>
#include <cmath>
#include <numbers>

#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleTemplate.h"
#include "Dialogs/FrameEditTitleTemplate/FrameEditTitleWidgets.h"
#include "engine/overlay/OverlayEditing.h"
#include "engine/titles/TitleLayerSettings.h"
#include "controls/NumberEdits.h"
#include "foundation/Utils.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxCollection.h"
#include "plx/PlxEffect.h"
#include "plx/PlxFill.h"
#include "plx/PlxGradient.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxStroke.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

using namespace title_page;

namespace {

// QPlainTextEdit has no length limit of its own, so HoldMemoLength applies this one after each
// change. It counts QString characters, and a line end in the memo counts as one.
constexpr int32_t kMemoMaxLength = 255;

// An absolute outline width of a text layer made a fraction of its text height. A height of 0 or
// one that is no number leaves the width and its mode as they are.
void MakeTextOutlineRelative(TPlxLayerText& T) {
  TPlxStrokePolygon& Stroke = *T.Stroke();
  // A width that is already a fraction is left alone, so the fill can call this each time a layer
  // is shown without scaling it twice.
  if (Stroke.Persent()) return;
  const std::optional<double> W = RelativeOutlineWidth(Stroke.Width(), T.Text()->Height());
  if (!W) return;
  // The mode and the width only make sense together, so both change inside one update bracket,
  // which is closed on the error path as well.
  T.BeginUpdate();
  try {
    Stroke.SetPersent(true);
    Stroke.SetWidth(float(*W));
  } catch (...) {
    T.EndUpdate(0);
    throw;
  }
  T.EndUpdate(0);
}

// An index outside the list falls back to the first entry: with five entries, both 7 and -1 select
// 0. An empty list stays without a choice, and a missing control is passed over.
void SetCombo(QWidget* Root, const char* Name, int32_t Index) {
  if (auto* C = Find<QComboBox>(Root, Name)) C->setCurrentIndex(Index >= 0 && Index < C->count() ? Index : 0);
}
// Gives 0 for a missing control but -1 for a list with nothing chosen, so a caller that casts the
// result to an enum has to clamp it first.
int32_t ComboIndex(const QWidget* Root, const char* Name) {
  auto* C = Find<QComboBox>(Root, Name);
  return C ? C->currentIndex() : 0;
}

// The three alignment buttons released together (their group keeps one down otherwise).
void ReleaseAlignment(QWidget* Root) {
  auto* B = Find<QAbstractButton>(Root, "ButtonFontAlign1");
  QButtonGroup* G = B ? B->group() : nullptr;
  if (G) G->setExclusive(false);
  for (const char* N : {"ButtonFontAlign1", "ButtonFontAlign2", "ButtonFontAlign3"}) SetDown(Root, N, false);
  // Making the group exclusive again does not press a button, so all three stay up until one is
  // clicked or set.
  if (G) G->setExclusive(true);
}

}  // namespace

// Fills the page in two stages: the animation lists and times are first put at rest, then the
// active text layer's record, text, fill, shadow and outline are shown. FUpdatingComponents is set
// before the first control changes, because the controls' change signals lead to MemoTextChange
// and SettingsPanelToText, which both return while it is set. Without it a half-filled page would
// be written into the layer.
void TFrameTitleTemplate::SettingsTextToPanel() {
  FUpdatingComponents = true;
  auto* TimeIn = Find<TsVxDecimalSpinEdit>(this, "DecimalSpinEditTextAnimTimeIn");
  auto* TimeOut = Find<TsVxDecimalSpinEdit>(this, "DecimalSpinEditTextAnimTimeOut");
  SetTag(TimeIn, 1);
  SetTag(TimeOut, 1);
  // The clean-up sits in a destructor so that it runs on every way out: the early return for a
  // layer that is not text, the normal end and an exception. The tags are cleared before the
  // control states are updated.
  struct TEnd {
    TFrameTitleTemplate* F;
    TsVxDecimalSpinEdit *In, *Out;
    ~TEnd() {
      SetTag(In, 0);
      SetTag(Out, 0);
      F->UpdateLayerComponents();
    }
  } End{this, TimeIn, TimeOut};
  SetCombo(this, "ComboBoxTextAnimationIn", 0);
  SetCombo(this, "ComboBoxTextAnimationOut", 0);
  if (TimeIn) TimeIn->SetValue(0);
  if (TimeOut) TimeOut->SetValue(0);

  TPlxLayer* A = ActiveLayer();
  auto* T = dynamic_cast<TPlxLayerText*>(A);
  if (!T) {
    // Without an active layer only the lists and times reset above change. A layer of another kind
    // also clears the font, styles, alignment, colours and check boxes, so the page does not go on
    // showing the previous text layer's look.
    if (A) {
      if (auto* Fonts = Find<QComboBox>(this, "ComboBoxFonts")) Fonts->setCurrentIndex(-1);
      SetDown(this, "ButtonFontStyle1", false);
      SetDown(this, "ButtonFontStyle2", false);
      ReleaseAlignment(this);
      for (const char* N : {"ShapeTextSolid", "ShapeTextShadow", "ShapeTextConture"}) SetSwatchColor(N, 0);
      SetDown(this, "CheckBoxTextShadow", false);
      SetDown(this, "CheckBoxTextConture", false);
    }
    return;
  }
  // A text layer without a timing record gets one here, so showing a layer can add to the
  // document. The record is then looked up again and still tested before use.
  if (!LayerAnimRec(T)) Doc.CreateLayerRec(T);
  const TTitleLayerRec* R = LayerAnimRec(T);
  if (R) {
    // The span first: the times are held by this layer's limit, not the one shown before.
    const double Span = double(R->CutEnd - R->CutBegin) / 1000;
    // The record holds milliseconds and the fields show seconds: a span from 2000 to 5000 gives a
    // limit of 3.0, and a TimeIn of 1500 shows as 1.5. A span shorter than the field's minimum
    // leaves the limit at that minimum, so the range never turns upside down.
    for (TsVxDecimalSpinEdit* S : {TimeIn, TimeOut})
      if (S) S->SetMaxValue(std::max(Span, S->MinValue()));
    if (TimeIn) TimeIn->SetValue(double(R->TimeIn) / 1000);
    if (TimeOut) TimeOut->SetValue(double(R->TimeOut) / 1000);
    SetCombo(this, "ComboBoxTextAnimationIn", AnimationInBrowserItem(R->AnimationIn, true));
    SetCombo(this, "ComboBoxTextAnimationOut", AnimationOutBrowserItem(R->AnimationOut));
    SetCombo(this, "TextTypeInDirection", int32_t(R->TypeAnimationIn));
    SetCombo(this, "TextTypeOutDirection", int32_t(R->TypeAnimationOut));
    // The record keeps a fraction and the bar a percentage: 0.4 becomes position 40 and the label
    // "40 %". SettingsPanelToText divides by 100 on the way back.
    const int32_t Alpha = RoundEven(R->Transparent * 100);
    SetBarPos(Find(this, "TrackBarTextAlpha"), Alpha);
    if (auto* L = Find<QLabel>(this, "LabelTextAlpha")) L->setText(QString::number(Alpha) + QStringLiteral(" %"));
  }
  TPlxText& Text = *T->Text();
  // Setting the text moves the caret to the start and clears the undo history, so a memo that
  // already shows the layer's text is left untouched.
  if (MemoText->toPlainText() != Text.Text()) MemoText->setPlainText(Text.Text());
  SetDown(this, "CheckBoxProp1", T->Prop());
  if (auto* Fonts = Find<QComboBox>(this, "ComboBoxFonts")) {
    // A font name that the list does not hold shows the first entry, and an empty list shows none.
    const int32_t I = Fonts->findText(Text.Font(), Qt::MatchExactly);
    Fonts->setCurrentIndex(I >= 0 ? I : (Fonts->count() ? 0 : -1));
  }
  SetDown(this, "ButtonFontStyle1", Text.Style().testFlag(fsBold));
  SetDown(this, "ButtonFontStyle2", Text.Style().testFlag(fsItalic));
  // The three buttons share an exclusive group, where releasing the pressed one has no effect by
  // itself. The one call that presses a button moves the choice and releases the others.
  SetDown(this, "ButtonFontAlign1", Text.HAlign() == tah_Left);
  SetDown(this, "ButtonFontAlign2", Text.HAlign() == tah_Center);
  SetDown(this, "ButtonFontAlign3", Text.HAlign() == tah_Right);
  TPlxFillPolygon& Fill = *T->Fill();
  SetDown(this, "RadioButtonTextSolid", Fill.Mode() == fm_Solid);
  SetDown(this, "RadioButtonTextGradient", Fill.Mode() == fm_Gradient);
  SetDown(this, "RadioButtonTextTexture", Fill.Mode() == fm_Texture);
  SetSwatchColor("ShapeTextSolid", WinColor(Fill.Solid()));
  if (auto* E = Find<QLineEdit>(this, "EditTextTexture")) E->setText(Fill.Texture()->FileName());
  SetCombo(this, "ComboBoxTextGradientStyle", int32_t(Fill.Gradient()->Style()));
  const TArrayOfColor32& Colors = Fill.Gradient()->Colors();
  // A gradient with no colours shows black and white, and one with a single colour shows that
  // colour and white.
  SetSwatchColor("ShapeTextGradient1", Colors.size() >= 1 ? WinColor(Colors[0]) : TColor(0));
  SetSwatchColor("ShapeTextGradient2", Colors.size() >= 2 ? WinColor(Colors[1]) : TColor(0xFFFFFF));
  if (TPlxEffectShadow* S = EffectOf<TPlxEffectShadow>(T)) {
    SetDown(this, "CheckBoxTextShadow", S->Enable());
    SetSwatchColor("ShapeTextShadow", WinColor(S->Color()));
    ShadowToBars(this, "Text", *S);
  }
  TPlxStrokePolygon& Stroke = *T->Stroke();
  SetDown(this, "CheckBoxTextConture", Stroke.Enable());
  // This has to come before the bar is set, because it can change both the width and its mode.
  // Where the text height allows no conversion the width stays absolute, and the bar then takes
  // the rounded width itself.
  MakeTextOutlineRelative(*T);
  if (QWidget* Thick = Find(this, "ThickTextConture"))
    SetBarPos(Thick, Stroke.Persent() ? OutlineBarOfWidth(Stroke.Width(), BarMax(Thick), PosbarTag(Thick))
                                      : RoundEven(Stroke.Width()));
  SetSwatchColor("ShapeTextConture", WinColor(Stroke.Solid()));
  if (R) {
    SetCombo(this, "TextRunLineHorizDirection", int32_t(R->RunLineHorizDirection));
    SetCombo(this, "TextRunLineVertDirection", int32_t(R->RunLineVertDirection));
    SetCombo(this, "TextTypeDrawDirection", int32_t(R->TypeDirectionIn));
    SetCombo(this, "TextStartCornerDirection", int32_t(R->CornerDirectionIn));
    SetCombo(this, "TextTypeEraseDirection", int32_t(R->TypeDirectionOut));
    SetCombo(this, "TextMoveToCornerDirection", int32_t(R->CornerDirectionOut));
    SettingsTimesToPanel();
  }
}

// Writes the memo, font, fill, style, alignment, shadow and outline into the active text layer
// inside one update bracket, then the transparency after it. It reads none of the animation lists,
// durations or directions. Nothing happens while the page is being filled or when the active layer
// is not text.
void TFrameTitleTemplate::SettingsPanelToText() {
  if (FUpdatingComponents) return;
  auto* T = dynamic_cast<TPlxLayerText*>(ActiveLayer());
  if (!T) return;
  UpdateLayerComponents();
  const bool KeepProp = Down(this, "CheckBoxProp1");
  T->BeginUpdate();
  T->SetProp(KeepProp);
  // Prop is on during the whole write, whatever the check box says. The box's own choice is set
  // again once the bracket is closed, on the error path too.
  T->SetProp(true);
  auto Write = [&] {
    TPlxText& Text = *T->Text();
    // The memo shows every line end as LF: a layer whose text reads the same keeps its own ends.
    const QString Typed = MemoText->toPlainText();
    // Own is a copy, so the layer keeps its line ends. The pair is replaced before the lone CR, as
    // the other order would turn one CR LF into two line ends. A layer text of "A\r\nB" reads as
    // "A\nB", equals an untouched memo and is not rewritten.
    QString Own = Text.Text();
    Own.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (Typed != Own) Text.SetText(Typed);
    if (auto* Fonts = Find<QComboBox>(this, "ComboBoxFonts")) Text.SetFont(Fonts->currentText());
    TPlxFillPolygon& Fill = *T->Fill();
    // Only the settings of the pressed fill type are written, so the document keeps its values for
    // the other two. With none of the three pressed the fill stays as it is.
    if (Down(this, "RadioButtonTextSolid")) {
      Fill.SetMode(fm_Solid);
      Fill.SetSolid(Color32(SwatchColor("ShapeTextSolid")));
    }
    if (Down(this, "RadioButtonTextTexture")) {
      Fill.SetMode(fm_Texture);
      if (auto* E = Find<QLineEdit>(this, "EditTextTexture")) Fill.Texture()->SetFileName(E->text());
    }
    if (Down(this, "RadioButtonTextGradient")) {
      Fill.SetMode(fm_Gradient);
      // A list with nothing chosen reports -1, which becomes the first style here instead of a
      // value outside the enum.
      Fill.Gradient()->SetStyle(TPlxGradientStyle(std::max(0, ComboIndex(this, "ComboBoxTextGradientStyle"))));
      Fill.Gradient()->SetColors({Color32(SwatchColor("ShapeTextGradient1")),
                                  Color32(SwatchColor("ShapeTextGradient2"))});
    }
    // The style is built up from the two buttons: with both down it is first set to bold, and
    // italic is then added to it.
    TFontStyles Style;
    if (Down(this, "ButtonFontStyle1")) Style = fsBold;
    Text.SetStyle(Style);
    if (Down(this, "ButtonFontStyle2")) Text.SetStyle(Text.Style() | fsItalic);
    // With no button down, as after ReleaseAlignment, the layer keeps its alignment.
    if (Down(this, "ButtonFontAlign1"))
      Text.SetHAlign(tah_Left);
    else if (Down(this, "ButtonFontAlign2"))
      Text.SetHAlign(tah_Center);
    else if (Down(this, "ButtonFontAlign3"))
      Text.SetHAlign(tah_Right);
    TPlxEffectShadow* Shadow = EffectOf<TPlxEffectShadow>(T);
    if (Shadow) Shadow->SetEnable(Down(this, "CheckBoxTextShadow"));
    TPlxStrokePolygon& Stroke = *T->Stroke();
    Stroke.SetEnable(Down(this, "CheckBoxTextConture"));
    // The bar's position is read against its maximum, so a missing bar or one without a positive
    // maximum leaves the width alone.
    if (QWidget* Thick = Find(this, "ThickTextConture"); Thick && BarMax(Thick) > 0)
      Stroke.SetWidth(float(OutlineWidthOfBar(BarPos(Thick), BarMax(Thick), PosbarTag(Thick), true)));
    if (TPlxText::SplitLines(T->Data).isEmpty()) T->Data = QStringLiteral("0x1\r\n");
    // An empty memo leaves the layer's place untouched. Only a layer with text is fitted into the
    // page.
    if (!Typed.isEmpty()) {
      auto* Page = dynamic_cast<TPlxPage*>(ProjectViewMenu->View()->Pages()->Item(0));
      TFloatRect L = T->Location();
      // A rectangle without width or height gives the fit nothing to work from, so the layer gets
      // its default place first and L is read again.
      if (L.Top == L.Bottom || L.Left == L.Right) {
        T->DefaultLocation(0.3f, 0.3f);
        L = T->Location();
      }
      if (Page) {
        const TFloatRect Fitted = TitleFitTextToPage(L, Page->Location());
        // The place is written only when the fit moved it, so a layer that already fits is not
        // changed by each typed character.
        if (!(Fitted == L)) T->SetLocation(Fitted);
      }
    }
    auto* ShadowBox = Find<QAbstractButton>(this, "CheckBoxTextShadow");
    if (ShadowBox && ShadowBox->isChecked() && ShadowBox->isEnabled()) {
      const TColor32 Solid = Fill.Solid();
      // The colour ends as it began. The detour through 0 has the layer drawn again with its
      // shadow, as in MemoTextChange.
      Fill.SetSolid(0);
      Fill.SetSolid(Solid);
      if (Shadow) BarsToShadow(this, "Text", *Shadow);
    }
  };
  try {
    Write();
  } catch (...) {
    // The same two closing steps as on the normal path, in the same order. Without them a failed
    // write would leave the layer's bracket open and Prop forced on.
    T->EndUpdate(0);
    T->SetProp(KeepProp);
    throw;
  }
  T->EndUpdate(0);
  T->SetProp(KeepProp);
  T->SetTransparent(float(BarPos(Find(this, "TrackBarTextAlpha")) / 100.0));
}

// ForcedChange only passes over the test of the memo. SettingsPanelToText still returns while the
// page is being filled or when the active layer is not text.
void TFrameTitleTemplate::TextChange(bool ForcedChange) {
  if ((MemoText && MemoText->isEnabled()) || ForcedChange) SettingsPanelToText();
}

namespace {

// The text page's common change handler: the page written into the active text layer; a checked
// shadow box then has the layer drawn again with its shadow.
void MemoTextChange(TFrameTitleTemplate* F, QObject* Sender) {
  // SettingsPanelToText makes the same test, but the redraw further down changes the layer too and
  // must not run during a fill.
  if (F->FUpdatingComponents) return;
  F->SettingsPanelToText();
  auto* Box = qobject_cast<QAbstractButton*>(Sender);
  auto* T = dynamic_cast<TPlxLayerText*>(F->ActiveLayer());
  // The memo and the font list are no buttons, so the cast gives null and they stop here, as do
  // the other buttons by name. Only a click that checks the shadow box goes on.
  if (!Box || Box->objectName() != QLatin1String("CheckBoxTextShadow") || !Box->isChecked() || !Box->isEnabled() ||
      !T)
    return;
  T->BeginUpdate();
  try {
    const TColor32 Solid = T->Fill()->Solid();
    T->Fill()->SetSolid(0);
    T->Fill()->SetSolid(Solid);
  } catch (...) {
    T->EndUpdate(0);
    throw;
  }
  T->EndUpdate(0);
}

// Holds the memo to its length: what a paste or typing adds beyond it is cut off.
void HoldMemoLength(QPlainTextEdit* Memo) {
  const QString Text = Memo->toPlainText();
  if (Text.size() <= kMemoMaxLength) return;
  // Replacing the text would emit textChanged and enter this handler again. The earlier blocking
  // state is put back afterwards, so a caller that had already blocked the memo keeps it blocked.
  const bool Blocked = Memo->blockSignals(true);
  // The caret is read before the text is replaced, since that moves it to the start. With 300
  // characters a caret at 40 returns to 40, while one at 300 goes to 255, the new end. The cut
  // takes the end of the whole text, also when the paste went into its middle.
  const int32_t Caret = std::min<int32_t>(Memo->textCursor().position(), kMemoMaxLength);
  Memo->setPlainText(Text.left(kMemoMaxLength));
  QTextCursor C = Memo->textCursor();
  C.setPosition(Caret);
  Memo->setTextCursor(C);
  Memo->blockSignals(Blocked);
}

// Puts W on top of a page's own column.
void PutOnTop(QWidget* Page, QWidget* W) {
  // A page whose layout is not a box layout, or that has none, is left as it is, and W is then
  // placed by no layout.
  if (auto* L = qobject_cast<QBoxLayout*>(Page->layout())) L->insertWidget(0, W);
}

// The row belongs to the page and the button to the row, so Qt deletes both with the page and the
// returned pointer must not be deleted by the caller. The stretch after the button keeps it at its
// own width on the left.
QPushButton* AddButton(QWidget* Page, const char* Name, const QString& Caption) {
  auto* Row = new QWidget(Page);
  auto* L = new QHBoxLayout(Row);
  L->setContentsMargins(8, 6, 8, 0);
  auto* B = new QPushButton(Caption, Row);
  B->setObjectName(QString::fromLatin1(Name));
  L->addWidget(B);
  L->addStretch(1);
  PutOnTop(Page, Row);
  return B;
}

}  // namespace

// Runs once the pages are built, since it finds the controls by name and passes over those it does
// not find. Starting states are set before the signals are connected, so that setting them writes
// nothing into a layer.
void TFrameTitleTemplate::BindTextPageHandlers() {
  // The form's values of the text page's controls.
  for (const char* N : {"ButtonFontStyle1", "ButtonFontStyle2"})
    if (auto* B = Find<QPushButton>(this, N)) B->setCheckable(true);
  // ReleaseAlignment reaches this group through the first alignment button, so that button must
  // stay a member of it.
  auto* Align = new QButtonGroup(this);
  Align->setExclusive(true);
  for (const char* N : {"ButtonFontAlign1", "ButtonFontAlign2", "ButtonFontAlign3"})
    if (auto* B = Find<QPushButton>(this, N)) {
      B->setCheckable(true);
      Align->addButton(B);
    }
  SetDown(this, "ButtonFontAlign2", true);
  SetDown(this, "CheckBoxProp1", true);
  // Filling an empty list makes its first entry current and emits currentIndexChanged, so it is
  // done before that signal is connected. A list that already has entries is kept.
  if (auto* Fonts = Find<QComboBox>(this, "ComboBoxFonts"); Fonts && Fonts->count() == 0)
    Fonts->addItems(QFontDatabase::families());
  // The bars' ranges, the outline bar's tag and the texture field are the layer pages' binding.

  // The memo and the controls that share its change handler.
  connect(MemoText, &QPlainTextEdit::textChanged, this, [this] {
    // The length is held first, so the page is written with the text already cut.
    HoldMemoLength(MemoText);
    MemoTextChange(this, MemoText);
  });
  if (auto* Fonts = Find<QComboBox>(this, "ComboBoxFonts"))
    connect(Fonts, &QComboBox::currentIndexChanged, this, [this, Fonts] { MemoTextChange(this, Fonts); });
  // These use clicked, which setting a button from code does not emit, so filling the page does
  // not start the handler through them. The button is passed along because the handler treats the
  // shadow box differently.
  for (const char* N : {"ButtonFontStyle1", "ButtonFontStyle2", "ButtonFontAlign1", "ButtonFontAlign2",
                        "ButtonFontAlign3", "CheckBoxProp1", "CheckBoxTextConture", "CheckBoxTextShadow"})
    if (auto* B = Find<QAbstractButton>(this, N))
      connect(B, &QAbstractButton::clicked, this, [this, B] { MemoTextChange(this, B); });

  // The add commands.
  ButtonAddText = AddButton(TabSheetText, "ButtonAddText", QStringLiteral("Добавить текст"));
  connect(ButtonAddText, &QPushButton::clicked, this, [this] { ButtonAddTextClick(); });
  ButtonAddImage = AddButton(TabSheetImage, "ButtonAddImage", QStringLiteral("Добавить рисунок"));
  connect(ButtonAddImage, &QPushButton::clicked, this, [this] { ButtonAddImageClick(); });
  ButtonAddShape = AddButton(TabSheetShape, "ButtonAddShape", QStringLiteral("Добавить фигуру"));
  connect(ButtonAddShape, &QPushButton::clicked, this, [this] { ButtonAddShapeClick(); });
  BuildShapeMenu();

  BindTextStyles();
  BindPipettes();
}
