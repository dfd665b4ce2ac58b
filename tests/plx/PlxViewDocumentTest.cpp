// A title document with every layer kind, made by the test, rendered three ways to the same
// pixels: on a worker thread without any widget, on the main thread, and by the editor control;
// saved again and reloaded, it still renders the same.
#include <gtest/gtest.h>

#include <QImage>
#include <QtTest/QTest>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/Polygon32.h"
#include "plx/PlxImage.h"
#include "plx/PlxLayer.h"
#include "plx/PlxLayerShape.h"
#include "plx/PlxPage.h"
#include "plx/PlxProject.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxText.h"
#include "plx/PlxView.h"
#include "support/TestSupport.h"

namespace {

// What a host that only renders does with a saved document: load, show the first page, print it,
// fit to a size and paint.
struct TDocumentRender {
  bool Loaded = false;
  TBitmap32 Print;
  TBitmap32 Paint;
};

void RenderDocumentFile(const QString& FileName, TDocumentRender& r) {
  TPlxView* view = TPlxView::Create(nullptr);
  r.Loaded = view->Load(FileName);
  if (r.Loaded && view->Pages()->Count() > 0) {
    auto* page = static_cast<TPlxPage*>(view->Pages()->Item(0));
    view->SelectPage(page, false);
    page->Print(&r.Print);
    view->Resize(960, 540);
    r.Paint.SetSize(960, 540);
    view->Paint(&r.Paint, pf_Bitmap);
  }
  view->Free();
}

bool DocumentSamePixels(const TBitmap32& A, const TBitmap32& B) {
  return !A.Empty() && A.Width() == B.Width() && A.Height() == B.Height() &&
         std::memcmp(A.Bits(), B.Bits(), size_t(A.Width()) * size_t(A.Height()) * 4) == 0;
}

TArrayOfFixedPoint DocumentPoints(std::initializer_list<TFloatPoint> Points) {
  return FixedPoints(TArrayOfFloatPoint(Points));
}

class PlxViewDocumentTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    Dir = MakeTestDir(QStringLiteral("plxviewdocument"));
    QImage picture(64, 48, QImage::Format_ARGB32);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgba(x * 4, y * 5, 128, 255));
    ASSERT_TRUE(WriteTestFile(Dir + QStringLiteral("picture.png"), EncodedPicture(picture, "png")));
    File = Dir + QStringLiteral("title.xml");
    TPlxView* view = TPlxView::Create(nullptr);
    view->Empty();
    TPlxPage* page = view->GetActivePage();
    auto* picLayer = TPlxLayerPicture::Create(page);
    picLayer->SetLocation(TFloatRect(40, 40, 300, 240));
    picLayer->Image()->SetFileName(Dir + QStringLiteral("picture.png"));
    picLayer->SetFlipX(true);  // a level-2 update loads the picture
    picLayer->SetFlipX(false);
    auto* text = TPlxLayerText::Create(page);
    text->SetLocation(TFloatRect(320, 60, 760, 180));
    text->Text()->SetText(QStringLiteral("Заголовок"));
    auto* polygon = TPlxLayerPolygon::Create(page);
    polygon->SetLocation(TFloatRect(60, 300, 260, 500));
    polygon->Polygon()->Points().push_back(DocumentPoints({{0, 0}, {200, 100}, {0, 200}}));
    polygon->SetAngle(15);
    auto* curve = TPlxLayerCurve::Create(page);
    curve->SetLocation(TFloatRect(300, 300, 500, 450));
    curve->Polygon()->Points().push_back(DocumentPoints({{310, 310}, {380, 440}, {450, 320}, {490, 430}}));
    curve->SetMode(lcm_CubicSpline);
    auto* rect = TPlxLayerShapeRect::Create(page);
    rect->SetLocation(TFloatRect(520, 280, 760, 420));
    auto* star = TPlxLayerShapeStar::Create(page);
    star->SetLocation(TFloatRect(560, 430, 700, 570));
    ASSERT_TRUE(view->Save(File));
    view->Free();
  }
  QString Dir;
  QString File;
};

TEST_F(PlxViewDocumentTest, RendersTheSameOnAWorkerOnTheMainThreadAndInTheControl) {
  TDocumentRender worker;
  std::thread thread([&] { RenderDocumentFile(File, worker); });
  thread.join();
  ASSERT_TRUE(worker.Loaded);
  EXPECT_EQ(worker.Print.Width(), 802);
  EXPECT_EQ(worker.Print.Height(), 602);

  TDocumentRender main;
  RenderDocumentFile(File, main);
  EXPECT_TRUE(DocumentSamePixels(worker.Print, main.Print));
  EXPECT_TRUE(DocumentSamePixels(worker.Paint, main.Paint));

  // Something of every kind shows: the picture's colours, and more than the page's white.
  int coloured = 0;
  for (int y = 0; y < 540; y += 4)
    for (int x = 0; x < 960; x += 4) {
      const TColor32 c = main.Paint.Pixel(x, y);
      if (c != 0xFF000000u && c != 0xFFFFFFFFu) ++coloured;
    }
  EXPECT_GT(coloured, 500);

  QWidget host;
  host.resize(960, 540);
  auto* box = new TPlxProjectView(&host);
  box->setGeometry(0, 0, 960, 540);
  box->SetColor(0x000000);
  ASSERT_TRUE(box->View()->Load(File));
  box->View()->SelectPage(box->View()->Pages()->Item(0), false);
  host.show();
  (void)QTest::qWaitForWindowExposed(&host);
  box->repaint();
  EXPECT_TRUE(DocumentSamePixels(*box->View()->Buffer(), main.Paint));

  // Saved by the control's document and read back: the same pixels again.
  const QString again = Dir + QStringLiteral("again.xml");
  ASSERT_TRUE(box->View()->Save(again));
  TDocumentRender reloaded;
  RenderDocumentFile(again, reloaded);
  EXPECT_TRUE(DocumentSamePixels(reloaded.Paint, main.Paint));
  EXPECT_TRUE(DocumentSamePixels(reloaded.Print, main.Print));
}

TEST_F(PlxViewDocumentTest, TheDocumentHearsOfItsPicturesLoading) {
  TPlxView* view = TPlxView::Create(nullptr);
  std::vector<QString> loaded;
  view->OnLoadPlxImageFile = [&](TPlxImage* Image) { loaded.push_back(Image->FileName()); };
  ASSERT_TRUE(view->Load(File));
  view->SelectPage(view->Pages()->Item(0), false);
  view->Resize(320, 180);
  const bool heard = !loaded.empty() && loaded.front() == Dir + QStringLiteral("picture.png");
  view->Free();
  EXPECT_TRUE(heard);
}

}  // namespace
