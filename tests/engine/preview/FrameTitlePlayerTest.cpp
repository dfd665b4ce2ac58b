// The title template preview frame: a template loaded by its loader thread plays over the still
// picture, 16:9 inside its panel; a template that cannot be read leaves the still picture; the loader
// sleeps until asked and the frame goes at once whatever its loader does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <thread>

#include "engine/media/OldBackend.h"
#include "engine/preview/FrameTitlePlayer.h"
#include "engine/preview/PreviewLoader.h"
#include "engine/project/SplicerClass.h"
#include "platform/widgets/ImageWidgets.h"
#include "plx/PlxFill.h"
#include "plx/PlxFormat.h"
#include "plx/PlxPage.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"
#include "support/Watchdog.h"

namespace {

// A packed title template of one 1280 x 720 page filled with Colour, lasting Ms.
QString TitleTemplate(const QString& Name, TColor32 Colour, int64_t Ms) {
  const QString Path = MakeTestDir(QStringLiteral("title-templates")) + Name;
  if (QFileInfo::exists(Path)) return Path;
  TPlxView* V = TPlxView::Create(nullptr);
  V->Empty();
  V->Format()->SetSize(TFloatPoint(1280, 720));
  V->ApplyPageSize(TFloatPoint(1280, 720));
  if (auto* Page = dynamic_cast<TPlxPage*>(V->Pages()->Item(0))) {
    Page->Fill()->SetMode(fm_Solid);
    Page->Fill()->SetSolid(Colour);
  }
  V->UserData = QStringLiteral("<Template><TotalDuration>%1</TotalDuration><EffectsData></EffectsData></Template>").arg(Ms);
  TVideoItemTitles Item;
  V->SaveToString(Item.LayersData);
  V->Free();
  EXPECT_TRUE(Item.SavePlxTemplateToFile(Path));
  return Path;
}

QString DamagedTemplate() {
  const QString Path = MakeTestDir(QStringLiteral("title-templates")) + QStringLiteral("damaged.acdt");
  QFile F(Path);
  if (F.open(QIODevice::WriteOnly)) F.write("not a packed layer document at all");
  return Path;
}

// The main window's still-preview area, shown.
struct TStillArea {
  TStillArea() {
    Panel.resize(400, 300);
    Still = new TImage32(&Panel);
    Still->setGeometry(20, 20, 360, 260);
    Still->Bitmap().SetSize(8, 8);
    Still->Bitmap().Clear(0xFF0000FFu);
    PlayButton = new QWidget(&Panel);
    PlayButton->hide();
    Controls.PanelTitleSlidePreview = &Panel;
    Controls.PreviewTitleSlideImage = Still;
    Controls.ButtonPlayFootage = PlayButton;
    Panel.show();
  }
  QWidget Panel;
  TImage32* Still = nullptr;
  QWidget* PlayButton = nullptr;
  TStillPreviewControls Controls;
};

bool Plays(TFrameTitleTemplatePlayer& F, const QString& File) {
  return WaitFor([&] { return F.FileName() == File && F.isVisible() && F.IsPlayng(); }, 60);
}

}  // namespace

TEST(TitleTemplateFrame, PlaysTemplatesAndAFailedOneShowsTheStillPicture) {
  TWatchdog Dog(180);
  const QString A = TitleTemplate(QStringLiteral("a.acdt"), 0xFFFF0000u, 10000);
  const QString B = DamagedTemplate();
  TStillArea Area;
  TFrameTitleTemplatePlayer F(Area.Controls);
  // An idle loader sleeps: no pass until a request.
  ASSERT_TRUE(WaitFor([&] { return F.Loader()->Idle(); }));
  QApplication::processEvents();
  EXPECT_EQ(F.Loader()->Passes(), 0);
  F.ThreadPlayTemplate(A);
  ASSERT_TRUE(Plays(F, A));
  EXPECT_FALSE(Area.Still->isVisible());
  EXPECT_EQ(F.LoadAttempts(), 1);
  EXPECT_EQ(F.Loader()->LoadFileName(), QString());  // served
  // The animation is painted into the frame.
  ASSERT_TRUE(WaitFor([&] { return !F.ImagePreview->Bitmap().Empty(); }, 30));
  const QImage Painted = F.ImagePreview->Bitmap().ToImage();
  EXPECT_EQ(Painted.pixel(Painted.width() / 2, Painted.height() / 2), qRgb(255, 0, 0));
  // A damaged template, asked for twice: the still picture both times, a load each time, and the
  // frame's template stays A.
  for (int Round = 1; Round <= 2; ++Round) {
    SCOPED_TRACE(Round);
    F.ThreadPlayTemplate(B);
    ASSERT_TRUE(WaitFor([&] { return F.LoadAttempts() == 1 + Round && !F.Loading(); }, 60));
    ASSERT_TRUE(WaitFor([&] { return Area.Still->isVisible() && !F.isVisible(); }, 30));
    EXPECT_EQ(F.FileName(), A);
  }
  // A again plays again; asked once more while it plays, it is not loaded again.
  F.ThreadPlayTemplate(A);
  ASSERT_TRUE(Plays(F, A));
  EXPECT_EQ(F.LoadAttempts(), 4);
  F.ThreadPlayTemplate(A);
  ASSERT_TRUE(WaitFor([&] { return F.Loader()->LoadFileName().isEmpty(); }, 30));
  EXPECT_EQ(F.LoadAttempts(), 4);
  EXPECT_TRUE(F.isVisible());
  F.PlayerStop();
  EXPECT_FALSE(F.IsPlayng());
}

TEST(TitleTemplateFrame, TheAnimationEndsOnTheStillPictureAndItsPlayButton) {
  TWatchdog Dog(120);
  const QString Short = TitleTemplate(QStringLiteral("short.acdt"), 0xFF00FF00u, 600);
  TStillArea Area;
  TFrameTitleTemplatePlayer F(Area.Controls);
  F.ThreadPlayTemplate(Short);
  ASSERT_TRUE(Plays(F, Short));
  ASSERT_TRUE(WaitFor([&] { return Area.Still->isVisible() && Area.PlayButton->isVisible(); }, 60));
  EXPECT_FALSE(F.isVisible());
  EXPECT_EQ(F.PlayerTitle()->CurrentPTS(), 0);
}

TEST(TitleTemplateFrame, ThePictureKeeps16To9CentredAndIsLaidOutOnceAfterResizing) {
  TWatchdog Dog(120);
  const QString A = TitleTemplate(QStringLiteral("a.acdt"), 0xFFFF0000u, 10000);
  TStillArea Area;
  TFrameTitleTemplatePlayer F(Area.Controls);
  int Realigns = 0;
  QObject::connect(F.PlayerTitleRealign, &QTimer::timeout, [&] { ++Realigns; });
  F.ThreadPlayTemplate(A);
  ASSERT_TRUE(Plays(F, A));
  struct TRow {
    QSize Panel;
    QRect Picture;
  };
  const TRow Rows[] = {{{400, 100}, {111, 0, 178, 100}},  // wider than 16:9: the panel's height, centred
                       {{100, 400}, {0, 172, 100, 56}},   // narrower: the panel's width, centred
                       {{24, 300}, {0, 143, 24, 14}},     // 13.5 rounds to even
                       {{8, 300}, {0, 148, 8, 4}}};       // 4.5 too
  for (const TRow& R : Rows) {
    SCOPED_TRACE(R.Panel.width());
    Realigns = 0;
    // Several resizes in a row: one layout, after the last.
    for (int i = 0; i < 4; ++i) Area.Panel.resize(R.Panel.width() + (3 - i) * 10, R.Panel.height());
    ASSERT_EQ(F.PanelFrame->size(), R.Panel);
    ASSERT_TRUE(WaitFor([&] { return Realigns > 0 && !F.PlayerTitleRealign->isActive(); }, 30));
    EXPECT_EQ(Realigns, 1);
    EXPECT_EQ(F.ImagePreview->geometry(), R.Picture);
    EXPECT_EQ(F.PlayerTitle()->FilterHeight(), R.Picture.height());
    // Paused for the layout and playing again after it.
    EXPECT_TRUE(F.IsPlayng());
  }
  // A grab of the panel shows the animated picture there.
  Area.Panel.resize(400, 100);
  ASSERT_TRUE(WaitFor([&] { return F.ImagePreview->geometry() == QRect(111, 0, 178, 100); }, 30));
  ASSERT_TRUE(WaitFor([&] { return F.ImagePreview->Bitmap().Height() == 100; }, 30));
  EXPECT_NEAR(F.ImagePreview->Bitmap().Width(), 178, 5);
  const QImage Grab = Area.Panel.grab().toImage();
  EXPECT_EQ(Grab.pixel(200, 50), qRgb(255, 0, 0));
  EXPECT_NE(Grab.pixel(50, 50), qRgb(255, 0, 0));
  EXPECT_NE(Grab.pixel(350, 50), qRgb(255, 0, 0));
}

TEST(TitleTemplateFrame, GoesAtOnceWhileItsLoaderWorks) {
  TWatchdog Dog(120);
  const QString A = TitleTemplate(QStringLiteral("a.acdt"), 0xFFFF0000u, 10000);
  for (int i = 0; i < 5; ++i) {
    TStillArea Area;
    auto F = std::make_unique<TFrameTitleTemplatePlayer>(Area.Controls);
    F->ThreadPlayTemplate(A);
    if (i % 2) WaitFor([&] { return F->Loading(); }, 5);
    F.reset();
    QApplication::processEvents();  // a result posted by the loader finds no frame
  }
}
