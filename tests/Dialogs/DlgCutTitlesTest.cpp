// The title display-time window: the time it opens with and hands back, and its preview of the
// title's document (a readable one, an empty one, one that cannot be read).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "Dialogs/DlgCutTitles/DlgCutTitles.h"
#include "controls/NumberEdits.h"
#include "plx/PlxFormat.h"
#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/ModalSupport.h"
#include "support/Watchdog.h"

TEST(DlgCutTitles, DurationsHandedBack) {
  TWatchdog Dog(120);
  struct {
    int64_t Stored;     // ms
    const char* Typed;  // nullptr: untouched
    double Max;         // the box's maximum as the caller set it
    bool Accept;
    int64_t Returned;
  } const Rows[] = {
      {7000, nullptr, 10800, true, 7000},
      {7000, "20000", 10800, true, 10800000},   // above the maximum: the maximum
      {7000, "20000", 12000, true, 12000000},   // the clip's longer maximum
      {7000, "3,0005", 10800, true, 3000},      // halves to the even neighbour
      {7000, "12", 10800, false, 7000},         // cancelled: unchanged
      // Below the minimum, accepted before the field was left: the minimum, never zero or less.
      {7000, "0", 10800, true, 1000},
      {7000, "-3", 10800, true, 1000},
      {-5000, nullptr, 10800, true, 1000},      // a stored time below zero opens at the minimum
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Typed ? R.Typed : "untouched");
    TFormCutTitles F;
    F.EditDuration->SetMaxValue(R.Max);
    F.EditDuration->SetDecimalPlaces(4);
    int64_t D = R.Stored;
    bool All = false;
    const int32_t Result = WithModal<TFormCutTitles, int32_t>(
        [&] { return F.ShowModalEx(QStringLiteral("Длительность титров"), QString(), D, All); },
        [&](TFormCutTitles* W) {
          EXPECT_EQ(W->windowTitle(), QStringLiteral("Длительность титров"));
          EXPECT_DOUBLE_EQ(W->EditDuration->Value(), std::max(R.Stored / 1000.0, 1.0));
          if (R.Typed) W->EditDuration->SetText(QString::fromUtf8(R.Typed));
          W->CheckBoxApplyAll->setChecked(true);
          (R.Accept ? W->ButtonSave : W->ButtonClose)->click();
        });
    EXPECT_EQ(Result, R.Accept ? 1 : 2);
    EXPECT_EQ(D, R.Returned);
    EXPECT_EQ(All, R.Accept);
  }
}

// Escape closes the window as "Отмена" does: result 2, the caller's values untouched.
TEST(DlgCutTitles, EscapeCancels) {
  TWatchdog Dog(120);
  TFormCutTitles F;
  int64_t D = 7000;
  bool All = false;
  const int32_t Result = WithModal<TFormCutTitles, int32_t>(
      [&] { return F.ShowModalEx(QStringLiteral("Длительность титров"), QString(), D, All); },
      [&](TFormCutTitles* W) {
        W->EditDuration->SetText(QStringLiteral("12"));
        W->CheckBoxApplyAll->setChecked(true);
        QTest::keyClick(W, Qt::Key_Escape);
      });
  EXPECT_EQ(Result, 2);
  EXPECT_EQ(D, 7000);
  EXPECT_FALSE(All);
}

TEST(DlgCutTitles, PreviewOfTheDocument) {
  TWatchdog Dog(120);
  QString Document;
  {
    TPlxProjectView Source;
    TPlxView* V = Source.View();
    V->Empty();
    V->Format()->SetSize(TFloatPoint(1280, 720));
    V->ApplyPageSize(TFloatPoint(1280, 720));
    TPlxLayerText* L = TPlxLayerText::Create(dynamic_cast<TPlxPage*>(V->Pages()->Item(0)));
    L->Text()->SetText(QStringLiteral("Титр"));
    L->SetLocation(TFloatRect(100, 100, 400, 200));
    ASSERT_TRUE(V->SaveToString(Document));
  }
  struct {
    const char* Name;
    QString Data;
    int32_t Layers;
    TFloatPoint Size;
  } const Rows[] = {
      {"document", Document, 1, TFloatPoint(1280, 720)},
      {"empty", QString(), 0, TFloatPoint(720, 408)},
      {"unreadable", QStringLiteral("<not a document"), 0, TFloatPoint(-1, -1)},
  };
  for (const auto& R : Rows) {
    SCOPED_TRACE(R.Name);
    TFormCutTitles F;
    F.LoadPreview(R.Data);
    TPlxView* V = F.ProjectViewMenu->View();
    ASSERT_EQ(V->Pages()->Count(), 1);
    auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0));
    ASSERT_TRUE(Page);
    EXPECT_EQ(Page->Layers()->Count(), R.Layers);
    EXPECT_EQ(V->GetActivePage(), Page);
    EXPECT_FALSE(F.ProjectViewMenu->isEnabled());
    if (R.Size.X > 0) {
      EXPECT_EQ(V->Format()->Size(), R.Size);
    }
    if (!R.Data.isEmpty() && R.Layers == 0) {
      EXPECT_EQ(V->Format()->Units(), u_Px);
    }
  }
}
