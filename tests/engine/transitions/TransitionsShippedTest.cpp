// The catalogue folder the build writes beside the program: it loads whole, in its sort order, with
// categories, icons, masks, sample pictures and markers.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <algorithm>

#include "engine/content/ActionsCheckNew.h"
#include "engine/transitions/TransitionCatalogue.h"
#include "engine/transitions/TransitionTables.h"
#include "controls/ImageEnMView.h"
#include "foundation/Consts.h"
#include "platform/base/Registry.h"
#include "support/TestSupport.h"

namespace TransitionsShippedTests {

// Runs the real catalogue folder through the same steps as a program would: markers first, then
// categories, then thumbnails, then each category in turn. It needs the generated Transitions
// folder under AppPath.
TEST(TransitionsShipped, TheGeneratedCatalogueLoads) {
  TRegistry::SetFileName(MakeTestDir(QStringLiteral("shippedtransitions")) + QStringLiteral("reg.conf"));
  const QString folder = AppPath + QStringLiteral("Transitions/");
  TActionsNewTransitions newTransitions;
  newTransitions.LoadNewTransitionsFromFile(folder + QStringLiteral("NewTransitions.dat"), true);
  TActionsNewCtgTransitions newCategories;
  newCategories.LoadNewCtgTransitionsFromFile(folder + QStringLiteral("NewTransitionCtg.dat"), true);
  EXPECT_TRUE(newTransitions.IsNewTransitions(53));  // one new transition
  EXPECT_TRUE(newCategories.IsNewCtg(QStringLiteral("new")));

  TImageEnMView browser;
  // The catalogue holds on to none of these by ownership: the view and both markers are locals
  // declared before it, so they are destroyed after it.
  TTransitionCatalogue catalogue(folder, &browser, &newTransitions, &newCategories);
  catalogue.ListCtgTransitionsInit();
  ASSERT_GE(catalogue.ListBoxTransitionCtg.size(), 2);
  EXPECT_TRUE(catalogue.ListBoxTransitionCtg.contains(QStringLiteral("gradients")));
  catalogue.LoadTransitions();
  // Loading alone puts new transitions first; the sort list's order shows only once category 0 is
  // loaded.
  catalogue.LoadTransitionsToCtg(0);
  ASSERT_EQ(browser.ImageCount(), TransitionCount);
  std::vector<int32_t> tags;
  for (int32_t i = 0; i < browser.ImageCount(); ++i) tags.push_back(browser.ImageTag(i));
  // The listed ones first, in the list's order.
  for (qsizetype k = 0; k < catalogue.TransitionSortLst.size(); ++k) {
    QString name = catalogue.TransitionSortLst[k].toLower();
    // Takes off ".png", since item texts carry no extension. Position k in the sort list must be
    // position k in the view.
    name.chop(4);
    EXPECT_EQ(browser.ImageBottomText(static_cast<int32_t>(k)), name);
  }
  std::sort(tags.begin(), tags.end());
  for (int32_t i = 0; i < TransitionCount; ++i) EXPECT_EQ(tags[static_cast<size_t>(i)], i);
  for (int32_t i = 0; i < TransitionCount; ++i) EXPECT_FALSE(catalogue.Bitmap32ListEffects1[i].Empty()) << i;
  // Every category entry names a transition that exists; the gradients are all there.
  for (int32_t c = 1; c < catalogue.ListBoxTransitionCtg.size(); ++c) {
    catalogue.LoadTransitionsToCtg(c);
    // An entry that names no known transition gets no item, so equal counts mean that no entry was
    // dropped.
    EXPECT_EQ(browser.ImageCount(), static_cast<int32_t>(catalogue.TransitionsLst[static_cast<size_t>(c)].size())) << c;
    if (catalogue.ListBoxTransitionCtg[c] == QStringLiteral("gradients")) {
      EXPECT_EQ(browser.ImageCount(), 60);
    }
  }
  // Masks are numbered from 0: 0.jpg belongs to Gradient\1.png and 59.jpg to Gradient\60.png. A
  // null image means the file is missing or cannot be read.
  for (int32_t k = 0; k < GradientTransitionCount; ++k) {
    const QImage mask(folder + QStringLiteral("Mask/%1.jpg").arg(k));
    EXPECT_FALSE(mask.isNull()) << k;
    EXPECT_TRUE(mask.isGrayscale()) << k;
  }
  EXPECT_FALSE(QImage(folder + QStringLiteral("A.jpg")).isNull());
  EXPECT_FALSE(QImage(folder + QStringLiteral("B.jpg")).isNull());
  // There is no fixture to do this here, so the test clears the static registry file name itself.
  TRegistry::SetFileName(QString());
}

}  // namespace TransitionsShippedTests
