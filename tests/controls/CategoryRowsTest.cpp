// The category lists' rows: a name cut in its row gives the whole name as the row's tool tip.
#include "controls/CategoryRows.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPainter>

#include "controls/ControlTestSupport.h"
#include "support/PointerSupport.h"
#include "support/TestSupport.h"

TEST(CategoryRows, ARowWhoseNameIsCutGivesItAsItsToolTip) {
  const QStringList Names = {QStringLiteral("Все"), QStringLiteral("Шторки и раскрытия, жалюзи и створки"),
                             QStringLiteral("Градиентные"), QStringLiteral("Сдвиги и растяжения по краям")};
  const bool New[] = {false, false, true, true};
  THostWindow Host{700, 300};
  auto* List = new QListWidget(Host());
  List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  List->setItemDelegate(new TCategoryRowDelegate(List, 30, [&](QPainter& P, const QRect& R, int32_t Row, bool Sel) {
    DrawCategoryRow(P, R, nullptr, Names.value(Row), New[Row], Sel, false, List->font());
  }));
  List->addItems(Names);
  List->show();
  // A narrow list cuts the two long names; a wide one shows every name whole.
  const struct {
    int32_t Width;
    QStringList Expected;
  } Cases[] = {
      {170, {QString(), Names[1], QString(), Names[3]}},
      {650, {QString(), QString(), QString(), QString()}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Width);
    List->setGeometry(0, 0, C.Width, 200);
    ASSERT_TRUE(WaitFor([&] { return List->viewport()->width() == C.Width - 2 * List->frameWidth(); }));
    List->viewport()->repaint();
    QStringList Tips;
    for (int32_t i = 0; i < Names.size(); ++i)
      Tips << ToolTipAt(List->viewport(), List->visualItemRect(List->item(i)).center());
    EXPECT_EQ(Tips, C.Expected);
  }
}
