// The texts window shown after a title is added: one field per text layer, line breaks folded into
// one-line fields and restored on the way back, only changed texts written, nothing on "Отмена".
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <vector>

#include "Dialogs/DlgAfterTitles/DlgAfterTitles.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/Watchdog.h"

namespace {

// Texts longer than the fields' typing limits (200 and 600 characters).
const std::string kLong300Text(300, 'x');
// The rows hold plain char pointers, so these point into the strings above them. The strings must
// be defined first and live as long as the tests do.
const char* const kLong300 = kLong300Text.c_str();
// 702 characters in two lines, which takes it past the larger limit and also makes it a multi-line
// text.
const std::string kLong700LinesText = std::string(350, 'y') + "\r\n" + std::string(350, 'z');
const char* const kLong700Lines = kLong700LinesText.c_str();

// A document is released through its own Free(), so the smart pointer must not fall back on a
// plain delete.
struct TDocFree {
  void operator()(TPlxView* V) const { V->Free(); }
};
using TDoc = std::unique_ptr<TPlxView, TDocFree>;

// A document string with one page and one text layer per text; a null entry makes a shape instead.
// Rects, when given, place the layers (else stacked inside the page).
QString Document(const std::vector<const char*>& Texts, const std::vector<TFloatRect>& Rects = {}) {
  // Builds the document in memory, saves it to a string and lets the view go, so the tests start
  // from the same kind of string the window reads.
  TDoc V(TPlxView::Create(nullptr));
  V->Empty();
  V->Format()->SetSize(TFloatPoint(1280, 720));
  V->ApplyPageSize(TFloatPoint(1280, 720));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  float Y = 10;
  for (size_t i = 0; i < Texts.size(); ++i) {
    TPlxLayer* Made = nullptr;
    if (Texts[i]) {
      auto* T = TPlxLayerText::Create(Page);
      T->Text()->SetText(QString::fromUtf8(Texts[i]));
      Made = T;
    } else {
      Made = TPlxLayerPolygon::Create(Page);
    }
    // Without a rectangle, layers are 60 high and 70 apart. A tenth one runs from 640 to 700,
    // still inside the page height of 720, so the default placement never depends on the clamping
    // tested below. Shapes take up a step too.
    Made->SetPosition(i < Rects.size() ? Rects[i] : TFloatRect(10, Y, 300, Y + 60));
    Y += 70;
  }
  QString S;
  // EXPECT and not ASSERT, because the fatal macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_TRUE(V->SaveToString(S));
  return S;
}

// The texts of the text layers of a document string, in reading order.
QStringList TextsOf(const QString& Data) {
  // Loads the string into a new view, so the result shows what was really saved and not what some
  // live object still holds.
  TDoc V(TPlxView::Create(nullptr));
  EXPECT_TRUE(V->LoadFromString(Data));
  QStringList Out;
  for (int32_t p = 0; p < V->Pages()->Count(); ++p)
    if (auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(p)))
      for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
        if (auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l))) Out << T->Text()->Text();
  return Out;
}

// Lists the fields in use as "name:text", numbered from 1 while the arrays count from 0. It asks
// isHidden() because the form is never shown in these tests, and isVisible() would be false for
// every field.
QStringList Visible(const TFormAfterTitles& F) {
  QStringList Out;
  if (!F.MemoEdit->isHidden()) Out << QStringLiteral("Memo:") + F.MemoEdit->toPlainText();
  for (int32_t i = 0; i < TFormAfterTitles::kFieldCount; ++i) {
    if (!F.EditText[size_t(i)]->isHidden()) Out << QStringLiteral("Edit%1:").arg(i + 1) + F.EditText[size_t(i)]->text();
    if (!F.MemoEditN[size_t(i)]->isHidden()) Out << QStringLiteral("Memo%1:").arg(i + 1) + F.MemoEditN[size_t(i)]->toPlainText();
  }
  return Out;
}

}  // namespace

// The TV flag changes two things: blanks around a text are kept, and a lone multi-line text goes
// to the numbered memo instead of the big one. Reading returns false when there is no text layer
// to edit.
TEST(DlgAfterTitles, FieldsPerTextLayer) {
  TWatchdog Dog(120);
  struct {
    const char* Name;
    std::vector<const char*> Texts;
    bool TV;
    bool Read;
    QStringList Shown;
  } const Rows[] = {
      {"one text", {"Hello"}, false, true, {"Edit1:Hello"}},
      {"trimmed on reading", {"  Hi \r\n"}, false, true, {"Edit1:Hi"}},
      {"kept for TV titles", {" Hi "}, true, true, {"Edit1: Hi "}},
      {"two lines alone: the big memo", {"One\r\nTwo"}, false, true, {"Memo:One\nTwo"}},
      {"two lines on a TV title: a memo of its own", {"One\r\nTwo"}, true, true, {"Memo1:One\nTwo"}},
      {"two layers, a multi-line one folded", {"A", "B\r\nC"}, false, true, {"Edit1:A", "Edit2:B C"}},
      {"shapes are skipped", {nullptr, "A", nullptr, "B"}, false, true, {"Edit1:A", "Edit2:B"}},
      {"no text layers", {nullptr}, false, false, {}},
      {"ten layers, eight fields",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       false,
       true,
       {"Edit1:1", "Edit2:2", "Edit3:3", "Edit4:4", "Edit5:5", "Edit6:6", "Edit7:7", "Edit8:8"}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    // A new form for each row, so fields shown or filled by one row cannot leak into the next.
    TFormAfterTitles F;
    EXPECT_EQ(F.windowTitle(), QStringLiteral("Титры"));
    EXPECT_EQ(F.ReadFromLayersData(Document(R.Texts), QString(), R.TV), R.Read);
    EXPECT_EQ(Visible(F), R.Shown);
    // The fields sit one under another, none under the button bar.
    int32_t Bottom = 0;
    // Bottom carries the lower edge of the previous shown field, so this checks order and overlap
    // together. Hidden fields are passed over, as their geometry means nothing here.
    for (QLineEdit* E : F.EditText)
      if (!E->isHidden()) {
        EXPECT_GE(E->y(), Bottom);
        Bottom = E->geometry().bottom();
      }
    EXPECT_LE(Bottom, F.PanelBottom->y());
    // QRect::bottom() is y + height - 1, hence the + 1: the bar must end exactly at the form's
    // lower edge.
    EXPECT_EQ(F.PanelBottom->geometry().bottom() + 1, F.height());
  }
}

// A folded text that was edited gets its breaks back at the first blanks: "X Y Z" over a text with
// one break becomes "X\r\nY Z". An untouched one must return its original instead, or "Hello
// world\r\nfoo" would come back broken after "Hello".
TEST(DlgAfterTitles, ApplyWritesChangedTexts) {
  TWatchdog Dog(120);
  struct {
    const char* Name;
    std::vector<const char*> Texts;
    bool TV;
    std::vector<std::pair<int, const char*>> Typed;  // one-line field index (0 based), text
    const char* Memo;                                // typed into the memo shown, or nullptr
    // What ApplyToLayersData returns. It can be true although the texts end up the same, as in the
    // row where a folded text alone counts as a change.
    bool Changed;
    QStringList Result;  // the document's texts afterwards (the original when unchanged)
  } const Rows[] = {
      {"untouched", {"A", "B"}, false, {}, nullptr, false, {"A", "B"}},
      {"one of two", {"A", "B"}, false, {{1, "Z"}}, nullptr, true, {"A", "Z"}},
      {"line breaks restored, folded text counts as a change", {"A", "B\r\nC"}, false, {}, nullptr, true, {"A", "B\r\nC"}},
      {"spaces become line breaks from the start", {"A", "B\r\nC"}, false, {{1, "X Y Z"}}, nullptr, true, {"A", "X\r\nY Z"}},
      {"long texts shown whole come back whole", {"A", kLong300, kLong700Lines}, true, {{0, "Z"}}, nullptr, true, {"Z", kLong300, kLong700Lines}},
      {"untouched lines keep their own blanks", {"A", "Hello world\r\nfoo"}, false, {{0, "Z"}}, nullptr, true, {"Z", "Hello world\r\nfoo"}},
      {"untouched texts come back trimmed", {" A ", "B"}, false, {{1, "Q"}}, nullptr, true, {"A", "Q"}},
      {"big memo", {"One\r\nTwo"}, false, {}, "Three\nFour\nFive", true, {"Three\r\nFour\r\nFive"}},
      {"TV memo", {"One\r\nTwo"}, true, {}, "Uno\nDos", true, {"Uno\r\nDos"}},
      {"ninth and tenth never change",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
       false,
       {{7, "eight"}},
       nullptr,
       true,
       {"1", "2", "3", "4", "5", "6", "7", "eight", "9", "10"}},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    const QString Original = Document(R.Texts);
    TFormAfterTitles F;
    ASSERT_TRUE(F.ReadFromLayersData(Original, QString(), R.TV));
    for (const auto& [Index, Text] : R.Typed) F.EditText[size_t(Index)]->setText(QString::fromUtf8(Text));
    if (R.Memo) {
      // Which memo is in use depends on the row's TV flag. The check below stops the row if
      // neither is shown, since text put into a hidden field would prove nothing.
      QPlainTextEdit* M = !F.MemoEdit->isHidden() ? F.MemoEdit : F.MemoEditN[0];
      ASSERT_FALSE(M->isHidden());
      M->setPlainText(QString::fromUtf8(R.Memo));
    }
    QString Data = Original;
    EXPECT_EQ(F.ApplyToLayersData(Data), R.Changed);
    // With no change the string itself must stay identical, not merely its texts, so a needless
    // save and reload would be noticed.
    if (!R.Changed) {
      EXPECT_EQ(Data, Original);
    }
    EXPECT_EQ(TextsOf(Data), R.Result);
  }
}

// The page is 1280 wide, so the first layer reaches 320 past its right edge, and the second has
// neither width nor height. After the texts are applied, each must have a positive size and lie
// within the page.
TEST(DlgAfterTitles, LayersAreKeptInsideThePage) {
  TWatchdog Dog(120);
  // A layer reaching past the page's right edge, one with an empty rectangle, one well inside.
  const QString Original = Document({"wide", "empty", "inside"},
                                    {TFloatRect(1000, 100, 1600, 200), TFloatRect(50, 50, 50, 50), TFloatRect(100, 300, 400, 400)});
  TFormAfterTitles F;
  ASSERT_TRUE(F.ReadFromLayersData(Original, QString(), false));
  // Every shown text gets a new ending, so that all three layers count as changed and are written
  // back.
  for (QLineEdit* E : F.EditText)
    if (!E->isHidden()) E->setText(E->text() + QStringLiteral("!"));
  QString Data = Original;
  ASSERT_TRUE(F.ApplyToLayersData(Data));
  TDoc V(TPlxView::Create(nullptr));
  ASSERT_TRUE(V->LoadFromString(Data));
  auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
  ASSERT_NE(Page, nullptr);
  const TFloatRect P = Page->Location();
  std::vector<TFloatRect> Rs;
  for (int32_t l = 0; l < Page->Layers()->Count(); ++l)
    if (auto* T = dynamic_cast<TPlxLayerText*>(Page->Layers()->Item(l))) Rs.push_back(T->Location());
  // Guards the loop below, which would pass without checking anything if the layers had been lost.
  ASSERT_EQ(Rs.size(), 3u);
  for (const TFloatRect& R : Rs) {
    EXPECT_GT(R.Right - R.Left, 0);
    EXPECT_GT(R.Bottom - R.Top, 0);
    // The small tolerance allows for float rounding when positions are converted and saved as
    // text.
    EXPECT_GE(R.Left, P.Left - 0.01f);
    EXPECT_LE(R.Right, P.Right + 0.01f);
    EXPECT_GE(R.Top, P.Top - 0.01f);
    EXPECT_LE(R.Bottom, P.Bottom + 0.01f);
  }
}

// Apply ends the dialog with 1 and cancel with 2, not with Qt's usual 0 for a rejected dialog, so
// callers must compare with these values. The "do not show" box is reported whichever button
// closes the window.
TEST(DlgAfterTitles, ButtonsCloseWithTheirResults) {
  TWatchdog Dog(120);
  struct {
    bool Apply;
    bool NoShow;
    int Result;
  } const Rows[] = {{true, false, 1}, {false, false, 2}, {false, true, 2}, {true, true, 1}};
  for (const auto& R : Rows) {
    TFormAfterTitles F;
    const QString Original = Document({"A"});
    // Reading comes first, because it is what fills the first field that the script below types
    // into.
    ASSERT_TRUE(F.ReadFromLayersData(Original, QString(), false));
    // exec() blocks until the dialog closes, so the typing and the click are done by the second
    // function while it is open. The form itself outlives exec(), which lets the box be read
    // afterwards.
    const int Got = WithModal<TFormAfterTitles, int>([&] { return F.exec(); },
                                                     [&](TFormAfterTitles* D) {
                                                       D->EditText[0]->setText(QStringLiteral("typed"));
                                                       D->CheckBoxNoShow->setChecked(R.NoShow);
                                                       (R.Apply ? D->ButtonApply : D->ButtonCancel)->click();
                                                     });
    EXPECT_EQ(Got, R.Result);
    EXPECT_EQ(F.NoShow(), R.NoShow);
    // Being the default button, Apply also answers the Enter key.
    EXPECT_TRUE(F.ButtonApply->isDefault());
  }
}
