// Copying, cutting and pasting pages and layers through the clipboard, with clipboard data that
// other programs may have written in the two formats: garbage, cut-off XML, other classes.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <thread>

#include "plx/PlxLayer.h"
#include "plx/PlxPage.h"
#include "plx/PlxTestClasses.h"
#include "plx/PlxView.h"

namespace {

class PlxViewClipboardTest : public PlxTest {
protected:
  void SetUp() override {
    PlxTest::SetUp();
    View = TPlxView::Create(nullptr);
    View->Empty();
    QGuiApplication::clipboard()->clear();
  }
  void TearDown() override {
    View->Free();
    QGuiApplication::clipboard()->clear();
    PlxTest::TearDown();
  }
  TPlxPage* Page() const { return View->GetActivePage(); }
  TPlxLayerBitmap* AddLayer(const TFloatRect& Location) {
    auto* layer = TPlxLayerBitmap::Create(Page());
    layer->SetLocation(Location);
    return layer;
  }
  static void PutOnClipboard(const QString& Format, const QByteArray& Data) {
    auto* mime = new QMimeData();
    mime->setData(Format, Data);
    QGuiApplication::clipboard()->setMimeData(mime);
  }

  TPlxView* View = nullptr;
};

TEST_F(PlxViewClipboardTest, CopiedLayersPasteInTheirOrderMovedAndSelected) {
  TPlxLayerBitmap* low = AddLayer(TFloatRect(10, 10, 50, 50));
  TPlxLayerBitmap* high = AddLayer(TFloatRect(100, 20, 180, 60));
  View->SelectLayer(low, true);
  View->SelectLayer(high, true);
  ASSERT_TRUE(View->Copy(vcm_ActiveLayer));
  EXPECT_TRUE(View->IsPaste(vcm_ActiveLayer));
  EXPECT_FALSE(View->IsPaste(vcm_ActivePage));
  ASSERT_TRUE(View->Paste(10));
  TPlxLayerCollection* layers = Page()->Layers();
  ASSERT_EQ(layers->Count(), 4);
  auto* newLow = static_cast<TPlxLayerBitmap*>(layers->Item(2));
  auto* newHigh = static_cast<TPlxLayerBitmap*>(layers->Item(3));
  EXPECT_EQ(newLow->Location(), TFloatRect(20, 20, 60, 60));
  EXPECT_EQ(newHigh->Location(), TFloatRect(110, 30, 190, 70));
  ASSERT_EQ(View->GetActiveLayerCount(), 2);
  EXPECT_EQ(View->GetActiveLayer(), newHigh);
  EXPECT_EQ(newLow->DragMode(), ldm_MultyTransform);
}

TEST_F(PlxViewClipboardTest, CopyWithNothingSelectedLeavesTheClipboard) {
  QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
  EXPECT_FALSE(View->Copy(vcm_ActiveLayer));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("theirs"));
  EXPECT_FALSE(View->Paste(10));
}

TEST_F(PlxViewClipboardTest, CutPagesMarksThemDeletedAndPastedPagesStayHidden) {
  TPlxPage* first = Page();
  TPlxPage* second = TPlxPage::Create(View);
  View->SelectPage(second, true);
  ASSERT_EQ(View->GetActivePageCount(), 2);
  ASSERT_TRUE(View->Cut(vcm_ActivePage));
  EXPECT_TRUE(first->Delete());
  EXPECT_TRUE(second->Delete());
  EXPECT_TRUE(View->IsPaste(vcm_ActivePage));
  ASSERT_TRUE(View->Paste(0));
  ASSERT_EQ(View->Pages()->Count(), 4);
  for (int i = 2; i < 4; ++i) {
    auto* pasted = static_cast<TPlxPage*>(View->Pages()->Item(i));
    EXPECT_FALSE(pasted->Visible());
    EXPECT_FALSE(pasted->Delete());
    EXPECT_EQ(pasted->View(), View);
  }
  EXPECT_EQ(View->GetActivePageCount(), 0);
}

TEST_F(PlxViewClipboardTest, UnreadableDataChangesNothing) {
  TPlxLayerBitmap* layer = AddLayer(TFloatRect(0, 0, 20, 20));
  View->SelectLayer(layer, false);
  View->History->Clear();
  const QByteArray good = View->CopyData(vcm_ActiveLayer);
  ASSERT_FALSE(good.isEmpty());
  const QByteArray cases[] = {
      QByteArray("\x00\xff\x13garbage\x01", 11),
      good.left(good.size() / 2),
      QByteArray("<TPlxPage/>"),
      QByteArray(),
  };
  for (const QString& format : {kPlxClipboardPages, kPlxClipboardLayers}) {
    for (const QByteArray& data : cases) {
      SCOPED_TRACE(format.toStdString() + ": " + data.left(20).toStdString());
      PutOnClipboard(format, data);
      EXPECT_FALSE(View->Paste(10));
      EXPECT_EQ(View->Pages()->Count(), 1);
      EXPECT_EQ(Page()->Layers()->Count(), 1);
      EXPECT_EQ(View->GetActiveLayer(), layer);
      EXPECT_EQ(View->GetActivePage(), Page());
      EXPECT_EQ(View->History->Count(), 0);
    }
  }
}

TEST_F(PlxViewClipboardTest, OnlyLayersArePastedUnderTheLayerFormat) {
  const QByteArray data(
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<TPlxObjectList2><TPlxView/><TPlxGridRect/><TPlxPage/><TPlxLayerText Location.X2=\"50\"/></TPlxObjectList2>");
  PutOnClipboard(kPlxClipboardLayers, data);
  ASSERT_TRUE(View->Paste(0));
  ASSERT_EQ(Page()->Layers()->Count(), 1);
  EXPECT_NE(dynamic_cast<TPlxLayerText*>(Page()->Layers()->Item(0)), nullptr);
  ASSERT_EQ(View->GetActiveLayerCount(), 1);
  EXPECT_EQ(View->Pages()->Count(), 1);
  // Under the page format only the page is made.
  PutOnClipboard(kPlxClipboardPages, QByteArray(data).replace("TPlxLayerText", "TPlxPage"));
  ASSERT_TRUE(View->Paste(0));
  EXPECT_EQ(View->Pages()->Count(), 3);
}

TEST_F(PlxViewClipboardTest, OffTheMainThreadTheClipboardIsLeftAlone) {
  TPlxLayerBitmap* layer = AddLayer(TFloatRect(0, 0, 20, 20));
  View->SelectLayer(layer, false);
  QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
  bool copied = true, cut = true, pasted = true, isPaste = true;
  std::thread worker([&] {
    copied = View->Copy(vcm_ActiveLayer);
    cut = View->Cut(vcm_ActiveLayer);
    pasted = View->Paste(0);
    isPaste = View->IsPaste(vcm_ActiveLayer);
  });
  worker.join();
  EXPECT_FALSE(copied || cut || pasted || isPaste);
  EXPECT_FALSE(layer->Delete());
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("theirs"));
}

}  // namespace
