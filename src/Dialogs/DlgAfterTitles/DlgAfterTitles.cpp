/*
 * Lets the user edit the texts of a title through a hidden document view that this dialog owns.
 * ReadFromLayersData has to come first: it loads the view, gathers pointers to the text layers and
 * has FillTextFields show a suitable editor for each planned field. ApplyToLayersData then
 * compares the shown editors with the layers and writes the document out only when a text differs.
 * Layers, the plan's fields and the editor arrays share one index, and whether an editor is hidden
 * tells the apply step if it is in use.
 */
#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <algorithm>

#include "engine/project/EditorRoutines.h"
#include "engine/titles/TitleTexts.h"
#include "controls/DialogButtons.h"
#include "foundation/AppLog.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"

namespace {

// The width leaves equal margins around the fields: 31 + 572 + 31 = 634.
constexpr int32_t kClientWidth = 634;
constexpr int32_t kFieldLeft = 31;
constexpr int32_t kFieldWidth = 572;
constexpr int32_t kFieldsTop = 68;
constexpr int32_t kBottomHeight = 43;
constexpr int32_t kMemoLimit = 600;
constexpr int32_t kEditLimit = 200;

// Fills a memo with Text, whole however long it is.
void ShowWhole(QPlainTextEdit* M, const QString& Text) {
  // The limit has to be stored before the text: setPlainText emits textChanged at once, and its
  // handler would cut a 750-character text to 600 if it still saw the old limit.
  M->setProperty("TextLimit", int32_t(Text.size()));
  M->setPlainText(Text);
}

void Log(const QString& Text) {
  if (AppLog) AppLog->LogI(Text);
}

QString LayerText(const TPlxLayerText* L) { return L && L->Text() ? L->Text()->Text() : QString(); }

}  // namespace

TFormAfterTitles::TFormAfterTitles(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormAfterTitles"));
  setWindowTitle(QStringLiteral("Титры"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  TextWindowHeadings(this, LabelTitle, LabelSubTitle);
  LabelTitle->setGeometry(kFieldLeft, 12, kFieldWidth, 24);
  LabelSubTitle->setGeometry(kFieldLeft, 39, kFieldWidth, 16);
  // Both editor kinds are made for each index and start hidden; FillTextFields later picks one or
  // neither and sets its final place.
  for (int32_t i = 0; i < kFieldCount; ++i) {
    auto* E = new QLineEdit(this);
    E->setObjectName(QStringLiteral("EditText%1").arg(i + 1));
    E->setMaxLength(kEditLimit);
    E->setGeometry(kFieldLeft, kFieldsTop, kFieldWidth, 27);
    E->hide();
    EditText[size_t(i)] = E;
    auto* M = new QPlainTextEdit(this);
    M->setObjectName(QStringLiteral("MemoEdit%1").arg(i + 1));
    // Without wrapping, one line of text takes one row, which the heights computed from line
    // counts in FillTextFields rely on.
    M->setLineWrapMode(QPlainTextEdit::NoWrap);
    M->setGeometry(kFieldLeft, kFieldsTop, kFieldWidth, 54);
    M->hide();
    MemoEditN[size_t(i)] = M;
  }
  MemoEdit = new QPlainTextEdit(this);
  MemoEdit->setObjectName(QStringLiteral("MemoEdit"));
  MemoEdit->setLineWrapMode(QPlainTextEdit::NoWrap);
  MemoEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoEdit->setGeometry(kFieldLeft, kFieldsTop, kFieldWidth, 100);
  MemoEdit->hide();
  // The memos take at most 600 characters by typing, as the one-line fields take 200; a longer
  // text the title brings is shown whole (the limit then is its own length).
  auto Limit = [](QPlainTextEdit* M) {
    connect(M, &QPlainTextEdit::textChanged, M, [M] {
      // A memo without the property reads 0 here, so 600 applies. Cutting the text emits
      // textChanged again, but the nested call finds exactly Most characters and stops there.
      const int32_t Most = std::max(kMemoLimit, M->property("TextLimit").toInt());
      if (M->toPlainText().size() > Most) M->setPlainText(M->toPlainText().left(Most));
    });
  };
  for (QPlainTextEdit* M : MemoEditN) Limit(M);
  Limit(MemoEdit);

  PanelBottom = NoShowApplyBar(this, 12, CheckBoxNoShow, ButtonApply);
  ButtonCancel = new QPushButton(QStringLiteral("Отмена"), PanelBottom);
  ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
  // The cast is unchecked, so it depends on NoShowApplyBar giving the panel a QHBoxLayout.
  auto* Row = static_cast<QHBoxLayout*>(PanelBottom->layout());
  Row->addWidget(ButtonCancel);
  connect(ButtonApply, &QPushButton::clicked, this, [this] { done(1); });
  // Cancel gives 2, while Escape and the close button give QDialog's 0, so a caller has to test
  // for 1 and not for a non-zero result.
  connect(ButtonCancel, &QPushButton::clicked, this, [this] { done(2); });
  // A provisional height; FillTextFields sets the real one once the fields are known.
  setFixedSize(kClientWidth, 480);
  PanelBottom->setGeometry(0, 480 - kBottomHeight, kClientWidth, kBottomHeight);
}

TFormAfterTitles::~TFormAfterTitles() {
  // The view has no parent widget, so it is deleted here by hand; the layer pointers lead into its
  // document and are dropped first.
  Layers.clear();
  delete Plx;
}

bool TFormAfterTitles::NoShow() const { return CheckBoxNoShow->isChecked(); }

bool TFormAfterTitles::ReadFromLayersData(const QString& LayersData, const QString& TempDir, bool TVFlag) {
  fTVFlag = TVFlag;
  if (!Plx) {
    Plx = new TPlxProjectView(nullptr);
    Plx->hide();
  }
  Log(QStringLiteral("TFormAfterTitles.ReadFromLayersData <LoadTemplateFromString> bgn"));
  bool Accepted = false;
  const bool Loaded = LoadTemplateFromString(Plx->View(), LayersData, TempDir, QString(), QString(), &Accepted);
  Log(QStringLiteral("TFormAfterTitles.ReadFromLayersData <LoadTemplateFromString> end"));
  // The old pointers go whatever the load's outcome. After a failed or refused load the list stays
  // empty, FillTextFields hides every editor and the answer is false.
  Layers.clear();
  if (Loaded && Accepted) {
    TPlxView* View = Plx->View();
    for (int32_t p = 0; p < View->Pages()->Count(); ++p) {
      auto* Page = dynamic_cast<TPlxPage*>(View->Pages()->Item(p));
      if (!Page) continue;
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l) {
        auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l));
        if (!T || !T->Text()) continue;
        if (!fTVFlag) {
          const QString Trimmed = TrimTitleText(T->Text()->Text());
          // The trimmed text becomes the one ApplyToLayersData compares with, so trimming by
          // itself does not count as a user's change.
          if (Trimmed != T->Text()->Text()) T->Text()->SetText(Trimmed);
        }
        Layers.push_back(T);
      }
    }
  }
  FillTextFields();
  return !Layers.empty();
}

void TFormAfterTitles::FillTextFields() {
  int32_t y = kFieldsTop;
  // b is the top of the bottom bar. QRect::bottom is top + height - 1, hence the + 1; with no
  // fields the label at 39, 16 high, gives 54 + 1 + 16 = 71.
  int32_t b = LabelSubTitle->geometry().bottom() + 1 + 16;
  // A repeated read may need fewer fields, and an editor left showing would be taken for an edited
  // one on apply.
  MemoEdit->hide();
  for (int32_t i = 0; i < kFieldCount; ++i) {
    EditText[size_t(i)]->hide();
    MemoEditN[size_t(i)]->hide();
  }
  QStringList Texts;
  for (const TPlxLayerText* L : Layers) Texts << LayerText(L);
  const TTitleTextsPlan Plan = PlanTitleTextFields(Texts, fTVFlag);
  if (Plan.BigMemo) {
    ShowWhole(MemoEdit, Plan.BigMemoText);
    const int32_t Lines = MemoEdit->document()->blockCount();
    const int32_t ScrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Five lines with a 17-pixel scroll bar give 100 + 16 + 17 = 133; long texts stop at 340 and
    // scroll.
    MemoEdit->setGeometry(kFieldLeft, kFieldsTop, kFieldWidth, std::min(Lines * 20 + 16 + ScrollBar, 340));
    MemoEdit->show();
    b = MemoEdit->geometry().bottom() + 1 + 16;
  }
  for (int32_t i = 0; i < kFieldCount; ++i) {
    const TTitleTextsPlan::TField& F = Plan.Fields[size_t(i)];
    if (F.Kind == TTitleTextField::Memo) {
      QPlainTextEdit* M = MemoEditN[size_t(i)];
      const int32_t Height = F.Lines * QFontMetrics(M->font()).height() + 8 + 8;
      M->setGeometry(kFieldLeft, y, kFieldWidth, Height);
      y += Height + 16;
      b = M->geometry().bottom() + 1 + 16;
      ShowWhole(M, F.Text);
      M->show();
    } else if (F.Kind == TTitleTextField::Edit) {
      QLineEdit* E = EditText[size_t(i)];
      E->move(kFieldLeft, y);
      // Two one-line fields 27 high land at 68 and 111, which puts the bar at 111 + 27 + 16 = 154
      // and makes the window 197 high.
      y += E->height() + 16;
      b = E->geometry().bottom() + 1 + 16;
      // QLineEdit cuts text to its maximum length, so the limit is raised before setText; a
      // 250-character text gets 250, a short one goes back to 200.
      E->setMaxLength(std::max(kEditLimit, int32_t(F.Text.size())));
      E->setText(F.Text);
      E->show();
    }
  }
  setFixedSize(kClientWidth, b + kBottomHeight);
  PanelBottom->setGeometry(0, b, kClientWidth, kBottomHeight);
}

void TFormAfterTitles::FitIntoFirstPage(TPlxLayerText* Layer) {
  TPlxView* View = Plx->View();
  auto* First = View->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(View->Pages()->Item(0)) : nullptr;
  if (!First) return;
  TFloatRect R = Layer->Location();
  // A rectangle without width or height cannot be fitted, so the layer first takes its default
  // location, which is then read again.
  if (R.Bottom - R.Top == 0 || R.Right - R.Left == 0) {
    Layer->DefaultLocation(0.3f, 0.3f);
    R = Layer->Location();
  }
  const TFloatRect Fitted = FitTitleTextIntoPage(R, First->Location());
  if (!(Fitted == R)) Layer->SetLocation(Fitted);
}

bool TFormAfterTitles::ApplyToLayersData(QString& LayersData) {
  if (!Plx) return false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  int32_t Changed = 0;
  // Layers past the eighth have no field and keep their text.
  for (int32_t i = 1; i <= kFieldCount && i <= int32_t(Layers.size()); ++i) {
    TPlxLayerText* Layer = Layers[size_t(i - 1)];
    const QString Old = LayerText(Layer);
    QString New;
    bool Change = false;
    // isHidden reflects only an explicit hide, so the test also works after the dialog has closed,
    // when isVisible would be false for every field.
    if (i == 1 && !MemoEdit->isHidden()) {
      New = TitleTextFromEditor(MemoEdit->toPlainText());
      Change = New != Old;
    } else if (!EditText[size_t(i - 1)]->isHidden() && EditText[size_t(i - 1)]->text() != Old) {
      New = TitleTextFromOneLine(EditText[size_t(i - 1)]->text(), Old);
      Change = true;
    } else if (fTVFlag && !MemoEditN[size_t(i - 1)]->isHidden() && TitleTextFromEditor(MemoEditN[size_t(i - 1)]->toPlainText()) != Old) {
      New = TitleTextFromEditor(MemoEditN[size_t(i - 1)]->toPlainText());
      Change = true;
    }
    if (!Change) continue;
    Layer->BeginUpdate();
    // Prop is true only while the text is set and then returns to its former value.
    const bool Prop = Layer->Prop();
    Layer->SetProp(true);
    Layer->Text()->SetText(New);
    Layer->SetProp(Prop);
    Layer->EndUpdate(2);
    ++Changed;
    // Fitting comes after EndUpdate, so it reads the rectangle the layer has once the new text is
    // in.
    FitIntoFirstPage(Layer);
  }
  bool Result = false;
  if (Changed > 0) {
    QString Data;
    Result = Plx->View()->SaveToString(Data);
    // The caller's string is replaced only after a successful write.
    if (Result) LayersData = Data;
  }
  QGuiApplication::restoreOverrideCursor();
  return Result;
}
