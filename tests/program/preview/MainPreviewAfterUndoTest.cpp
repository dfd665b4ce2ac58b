// The preview of a new project through an undo: clips added, the addition undone with the tool
// button, clips added again; the player shows them each time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QAction>
#include <QImage>
#include <QTest>
#include <cmath>

#include "controls/ImageButton.h"
#include "engine/project/ActionsHistorySplicer.h"
#include "engine/project/SplicerClass.h"
#include "platform/raster/Bitmap32.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "program/MainQueueSupport.h"
#include "program/window/Main.h"
#include "support/MainWindowSupport.h"
#include "support/MediaFixtures.h"
#include "support/ProjectGenerator.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// The mean red, green and blue of the picture the player shows; all -1 for none.
struct TShownColour {
  double R = -1, G = -1, B = -1;
};
TShownColour ShownColour(TMainForm& W) {
  TPlxView* V = W.PlxView();
  auto* Page = V && V->Pages()->Count() > 0 ? dynamic_cast<TPlxPage*>(V->Pages()->Item(0)) : nullptr;
  const TBitmap32* Bmp = Page ? Page->Bitmap() : nullptr;
  TShownColour C;
  if (!Bmp || Bmp->Empty()) return C;
  double R = 0, G = 0, B = 0, N = 0;
  for (int32_t y = 0; y < Bmp->Height(); y += 4)
    for (int32_t x = 0; x < Bmp->Width(); x += 4, ++N) {
      const TColor32 c = Bmp->Pixel(x, y);
      R += (c >> 16) & 0xFF;
      G += (c >> 8) & 0xFF;
      B += c & 0xFF;
    }
  return {R / N, G / N, B / N};
}

// Whether the player shows a picture close to Want (each channel within 40).
bool ShowsColour(TMainForm& W, const TShownColour& Want) {
  const TShownColour C = ShownColour(W);
  return std::abs(C.R - Want.R) < 40 && std::abs(C.G - Want.G) < 40 && std::abs(C.B - Want.B) < 40;
}

}  // namespace

TEST(MainPreviewAfterUndo, ClipsAddedAgainAfterAnUndoShowInThePlayer) {
  TWatchdog Dog{300};
  ProgramClosing = false;
  NewFilesQueue.clear();
  // Two plain videos of colours that no black frame and no picture of the other can pass for. The
  // added run shows the second clip just past the transition coming in (2 s by default); the
  // clips are long enough that this time lies before the second clip's own closing transition to
  // black. With 3 s clips it lay inside it, and the paused player showed the clip half faded or
  // not, by whether the player's report of that frame came before the load's end or after.
  const auto Plain = [](const char* Name, const char* Colour) {
    return MakeMediaFile(QString::fromLatin1(Name), {"-f", "lavfi", "-i",
                                                     QStringLiteral("color=c=%1:s=160x90:r=25:d=6").arg(QLatin1String(Colour)),
                                                     "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  };
  const QString Grey = Plain("afterundo-grey.mp4", "0xC8C8C8"), Green = Plain("afterundo-green.mp4", "0x20C040");
  ASSERT_FALSE(Grey.isEmpty());
  ASSERT_FALSE(Green.isEmpty());
  std::unique_ptr<TMainForm> W = ShownMainWindow();
  // A project worked on first, then "Новый проект" from the menu.
  OpenSharedProjectClosingMessages(
      *W, GenerateProjectFile(TestRootDir() + QStringLiteral("afterundo-project/"), TProjectShape::ClipsOnly(3),
                              QStringLiteral("before.prjnsp")));
  ASSERT_EQ(W->Editor->Count(), 3);
  W->Editor->Modified = false;
  W->MenuItem(QStringLiteral("MI_NewProject"))->trigger();
  ASSERT_EQ(W->Editor->Count(), 0);
  const auto AddAndSee = [&](const QString& Video, const TShownColour& Want) {
    W->AddFiles({Video, Video}, false);
    RunAddMediaQueue(*W);
    ASSERT_EQ(W->Editor->Count(), 2);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(*W, Want); }))
        << "the player shows red " << ShownColour(*W).R << ", green " << ShownColour(*W).G << ", blue "
        << ShownColour(*W).B;
  };
  {
    SCOPED_TRACE("first addition");
    AddAndSee(Grey, {200, 200, 200});
  }
  ASSERT_TRUE(WaitPreviewSettled(*W));
  ASSERT_TRUE(W->SpeedButtonUndo->isEnabled());
  QTest::mouseClick(W->SpeedButtonUndo, Qt::LeftButton);
  ASSERT_EQ(W->Editor->Count(), 0);
  ASSERT_TRUE(WaitPreviewSettled(*W));
  {
    SCOPED_TRACE("added after the undo");
    AddAndSee(Green, {32, 192, 64});
  }
  W.reset();
  NewFilesQueue.clear();
  ProgramClosing = false;
}
