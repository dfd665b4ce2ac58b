// The pan-and-zoom editors' tutorial bubbles, with a settings file of the test's own: a bubble whose
// flag is off never shows; the type bubble's right edge at the given x; the close button hides it at
// once and remembers it while an editor shows; a bubble still fading in when its editor is gone
// closes itself without remembering; the bubble's size and pointer at 1.5 times the scale.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "Dialogs/DlgHintPanZoomRegion/DlgHintPanZoomRegion.h"
#include "Dialogs/DlgHintPanZoomType/DlgHintPanZoomType.h"
#include "Dialogs/DlgPanZoomSplicer/DlgPanZoomSplicer.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"

namespace {

class PanZoomHints : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    OldFile = TRegistry::FileName();
    TRegistry::SetFileName(Dir.filePath(QStringLiteral("settings.conf")));
    Saved = ProgramOptions;
  }
  void TearDown() override {
    FreeHintPanZoomType();
    FreeHintPanZoomRegion();
    ProgramOptions = Saved;
    TRegistry::SetFileName(OldFile);
  }
  static bool Stored(const char* Name) {
    TRegistry Reg;
    return OpenProgramRegKey(&Reg) && Reg.ValueExists(QLatin1String(Name)) && Reg.ReadBool(QLatin1String(Name), false);
  }
  QTemporaryDir Dir;
  QString OldFile;
  TProgramOptions Saved;
};

}  // namespace

TEST_F(PanZoomHints, ShowCloseAndRemember) {
  TFormPanZoomSplicer Editor;
  Editor.show();
  // A bubble whose flag is off (its value stored by an earlier run) does nothing.
  ProgramOptions.FormHintPanZoomType = false;
  ShowHintPanZoomType(500, 100);
  EXPECT_FALSE(IsHintPanZoomTypeVisible());
  // Allowed: its right edge at x, its top at y; the close button hides it at once and remembers.
  ProgramOptions.FormHintPanZoomType = true;
  ShowHintPanZoomType(500, 100);
  ASSERT_TRUE(IsHintPanZoomTypeVisible());
  EXPECT_EQ(FormHintPanZoomType->x(), 275);
  EXPECT_EQ(FormHintPanZoomType->y(), 100);
  for (int32_t i = 0; i < 60 && FormHintPanZoomType->TimerShow->isActive(); ++i) FormHintPanZoomType->TimerShowTimer();
  EXPECT_DOUBLE_EQ(FormHintPanZoomType->Opacity(), 1.0);
  EXPECT_TRUE(FormHintPanZoomType->TimerClose->isActive());
  FormHintPanZoomType->ButtonCloseHint->click();
  EXPECT_FALSE(IsHintPanZoomTypeVisible());
  EXPECT_FALSE(ProgramOptions.FormHintPanZoomType);
  EXPECT_TRUE(Stored("FormHintPanZoomType"));
  // Once closed it does not come back in this run.
  ShowHintPanZoomType(500, 100);
  EXPECT_FALSE(IsHintPanZoomTypeVisible());
  // The timed close fades the region bubble out and remembers it too.
  ProgramOptions.FormHintPanZoomRegion = true;
  ShowHintPanZoomRegion(40, 60);
  ASSERT_TRUE(IsHintPanZoomRegionVisible());
  EXPECT_EQ(FormHintPanZoomRegion->pos(), QPoint(40, 60));
  EXPECT_EQ(FormHintPanZoomRegion->Lines().back().Text, QStringLiteral("видео в начале и в конце эффекта"));
  FormHintPanZoomRegion->TimerCloseTimer();
  EXPECT_TRUE(FormHintPanZoomRegion->FAnimClose);
  EXPECT_FALSE(ProgramOptions.FormHintPanZoomRegion);
  EXPECT_TRUE(Stored("FormHintPanZoomRegion"));
}

// Fading in while no editor shows: the bubble closes at its next step; its flag is cleared for the
// run but nothing is remembered, so a later run shows it again.
TEST_F(PanZoomHints, FadingInWithoutAnEditorForgetsNothing) {
  ProgramOptions.FormHintPanZoomRegion = true;
  ShowHintPanZoomRegion(10, 10);
  ASSERT_TRUE(IsHintPanZoomRegionVisible());
  FormHintPanZoomRegion->TimerShowTimer();
  EXPECT_FALSE(IsHintPanZoomRegionVisible());
  EXPECT_FALSE(ProgramOptions.FormHintPanZoomRegion);
  EXPECT_FALSE(Stored("FormHintPanZoomRegion"));
}

// At 1.5 times the scale the region bubble is 506 x 123 and its pointer spans x = 44 to 69.
TEST_F(PanZoomHints, ScaledShape) {
  TFormHintPanZoomRegion Bubble(false, 1.5);
  EXPECT_EQ(Bubble.size(), QSize(506, 123));
  const QRegion Shape = Bubble.Shape();
  EXPECT_TRUE(Shape.contains(QPoint(56, 9)));
  EXPECT_FALSE(Shape.contains(QPoint(40, 9)));
  EXPECT_FALSE(Shape.contains(QPoint(72, 9)));
  EXPECT_EQ(Bubble.R(29), 44);
  EXPECT_EQ(Bubble.R(46), 69);
  TFormHintPanZoomRegion Photo(true);
  EXPECT_EQ(Photo.Lines().back().Text, QStringLiteral("фото в начале и в конце эффекта"));
}
