/*
 * Checks the ground rules of engine objects: numbered names, membership in lists, destruction,
 * z-order, copying between classes and lookup of classes by name. Create with a list as owner
 * appends the object to that list, and Free takes it out again, so each object belongs to one
 * owner while plain lists may hold it too. Lifecycle steps are followed through a log whose
 * destruction lines carry the object's name, which is why names are read before an object is
 * freed.
 */
#include <gtest/gtest.h>

#include "plx/PlxLang.h"
#include "plx/PlxObject.h"
#include "plx/PlxObjectEx.h"
#include "plx/PlxTestClasses.h"

namespace {

// Turns the order of a list into names, so that a failed comparison prints something readable
// instead of pointers. An empty list gives an empty result.
QStringList NamesOf(const TPlxObjectList* list) {
  QStringList names;
  for (const TPlxObject* item : list->Items()) names << item->UniqueName();
  return names;
}

}  // namespace

using PlxObject = PlxTest;

TEST_F(PlxObject, UniqueNamesStartAtOneAfterEngineStartAndCountUp) {
  // The engine's own language table is the first object of a run; later objects count on from the
  // objects the engine made at its start.
  ASSERT_NE(PlxLanguage, nullptr);
  EXPECT_EQ(PlxLanguage->UniqueName(), QStringLiteral("TPlxLang_1"));
  TTestItem* first = TTestItem::Create(nullptr);
  TTestOther* second = TTestOther::Create(nullptr);
  TTestItem* third = TTestItem::Create(nullptr);
  // Takes the part after the last underscore, so a name such as TTestItem_7 gives 7. The tests go
  // on from that number because how many objects the engine makes at its start is not fixed here.
  const int n = first->UniqueName().section(QLatin1Char('_'), -1).toInt();
  EXPECT_GT(n, 1);
  EXPECT_EQ(first->UniqueName(), QStringLiteral("TTestItem_%1").arg(n));
  // One counter serves all classes: the second object gets n + 1 although it is the first of its
  // own class.
  EXPECT_EQ(second->UniqueName(), QStringLiteral("TTestOther_%1").arg(n + 1));
  EXPECT_EQ(third->UniqueName(), QStringLiteral("TTestItem_%1").arg(n + 2));
  first->Free();
  second->Free();
  third->Free();
  // Starting the engine again sets the counter back and makes the same start objects, so the next
  // object gets n once more. The three objects above are gone by then, so no two live objects
  // share that number.
  InitPlxEngine();
  EXPECT_EQ(PlxLanguage->UniqueName(), QStringLiteral("TPlxLang_1"));
  TPlxObject* again = TPlxObject::Create(nullptr);
  EXPECT_EQ(again->UniqueName(), QStringLiteral("TPlxObject_%1").arg(n));
  again->Free();
}

TEST_F(PlxObject, ItemMadeInAListIsItsLastItemAfterOneLevelTwoRunThatRanTheListOnce) {
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(list);
  // Adding the first item has already run the list, so its counters are cleared to see the effect
  // of the second item alone.
  list->Runs = 0;
  list->Levels.clear();
  TTestItem* b = TTestItem::Create(list);

  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->Item(1), b);
  EXPECT_EQ(b->Index(), 1);
  EXPECT_EQ(a->Index(), 0);
  EXPECT_TRUE(b->Visible());
  EXPECT_TRUE(b->Enable());
  EXPECT_FALSE(b->Delete());
  EXPECT_EQ(b->Runs, 1);
  EXPECT_EQ(b->Levels, std::vector<int32_t>{2});
  // The level is back at 0 after the creation run; a leftover 2 would raise the level of the
  // item's next run.
  EXPECT_EQ(b->UpdateLevel(), 0);
  EXPECT_EQ(list->Runs, 1);

  // Inside an open bracket of the list the list does not run until the bracket closes.
  list->Runs = 0;
  list->BeginUpdate();
  // The returned pointer is dropped on purpose of ownership: the list holds the item and frees it
  // with itself.
  TTestItem::Create(list);
  EXPECT_EQ(list->Runs, 0);
  // Closing with level 0 still runs the list, because the new item's run was held back while the
  // bracket was open.
  list->EndUpdate(0);
  EXPECT_EQ(list->Runs, 1);
  list->Free();
}

TEST_F(PlxObject, ClearWithFreeFreesEachItemOnceAndLeavesTheListEmpty) {
  // Items owned by the list, and items owned elsewhere gathered into a plain list.
  TTestList* owner = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(owner);
  TTestItem* b = TTestItem::Create(owner);
  // The names have to be copied now, since a and b are dangling pointers after the Clear below.
  const QString nameA = a->UniqueName(), nameB = b->UniqueName();
  owner->Clear(true);
  EXPECT_EQ(owner->Count(), 0);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + nameA), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + nameB), 1);

  TTestItem* c = TTestItem::Create(owner);
  TTestItem* d = TTestItem::Create(owner);
  TPlxObjectList* gathering = TPlxObjectList::Create(nullptr);
  gathering->Add(d);
  gathering->Add(c);
  gathering->Add(d);  // held twice, freed once
  const QString nameC = c->UniqueName(), nameD = d->UniqueName();
  // The list holds d, c, d. The second d must not be freed again after the first one has gone, so
  // duplicates have to be dealt with before or while freeing.
  gathering->Clear(true);
  EXPECT_EQ(gathering->Count(), 0);
  EXPECT_EQ(owner->Count(), 0);  // each left its owner in Detach
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + nameC), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + nameD), 1);
  gathering->Free();

  // Freeing the owning list frees what it still holds.
  TTestItem* e = TTestItem::Create(owner);
  const QString nameE = e->UniqueName();
  owner->Free();
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + nameE), 1);
}

TEST_F(PlxObject, ClearWithoutFreeOnlyEmptiesTheList) {
  TTestList* owner = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(owner);
  TPlxObjectList* gathering = TPlxObjectList::Create(nullptr);
  gathering->Add(a);
  gathering->Clear(false);
  EXPECT_EQ(gathering->Count(), 0);
  // The item is untouched in its real owner, so its name can still be read in the next line and
  // the owner frees it at the end.
  EXPECT_EQ(owner->Count(), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + a->UniqueName()), 0);
  gathering->Free();
  owner->Free();
}

TEST_F(PlxObject, ConstructThatThrowsStillRunsAfterConstructAndLeavesTheList) {
  TTestList* list = TTestList::Create(nullptr);
  // The caller never gets a pointer when creation throws, so the engine itself has to take the
  // half-made object out of the list and destroy it.
  EXPECT_THROW(TTestBroken::Create(list), Exception);
  EXPECT_EQ(list->Count(), 0);
  // The order matters: AfterConstruct still follows the failed Construct, and the object leaves
  // its list in Detach, after Destruct.
  EXPECT_EQ(TestLog(), (QStringList{QStringLiteral("Construct"), QStringLiteral("AfterConstruct"),
                                     QStringLiteral("Destruct"), QStringLiteral("Detach")}));
  list->Free();
}

TEST_F(PlxObject, FreeRunsTheDestructionStepsInOrder) {
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* item = TTestItem::Create(list);
  const QString name = item->UniqueName();
  item->Free();
  // The whole log is compared, so this also requires that creating the list and the item wrote
  // nothing to it. The item leaves the list last, which keeps list->Free from freeing it a second
  // time.
  EXPECT_EQ(TestLog(), (QStringList{QStringLiteral("Destruct ") + name, QStringLiteral("Detach ") + name}));
  EXPECT_EQ(list->Count(), 0);
  list->Free();
}

TEST_F(PlxObject, ObjectsOutsideAListHaveNoIndexAndDoNotMove) {
  TTestItem* item = TTestItem::Create(nullptr);
  EXPECT_EQ(item->Index(), -1);
  EXPECT_FALSE(item->IsFront());
  EXPECT_FALSE(item->IsBack());
  // Without a list there is nothing to move in, so these calls have to return quietly and leave
  // the index at -1.
  item->ToFront();
  item->ToUp();
  item->SetIndex(3);
  EXPECT_EQ(item->Index(), -1);
  item->Free();
}

// Z-order moves over a list with deleted items: "x" marks a deleted item.
struct TZOrderCase {
  const char* Name;
  const char* Start;  // items in order, e.g. "A B x C"
  // Must be a live letter of Start: the map lookup makes a null entry for an unknown key, and the
  // move would then be called on a null pointer.
  char Moved;
  // The move under test as a member function pointer, so that one test body serves all four
  // directions.
  void (TPlxObject::*Move)();
  const char* Expected;
};

class PlxZOrder : public PlxTest, public ::testing::WithParamInterface<TZOrderCase> {};

// Builds the list from the tokens of Start, makes one move and turns the list back into the same
// notation for comparison. Position 0 is the back and the last position is the front.
TEST_P(PlxZOrder, MovesPastExactlyOneLiveNeighbour) {
  const TZOrderCase& c = GetParam();
  TTestList* list = TTestList::Create(nullptr);
  std::map<QString, TTestItem*> byName;
  int deleted = 0;
  for (const QString& token : QString::fromLatin1(c.Start).split(QLatin1Char(' '))) {
    TTestItem* item = TTestItem::Create(list);
    if (token == QLatin1String("x")) {
      // Deleted items get numbered data, so "x x A B" is stored as x0, x1, A, B. With plain "x"
      // for both, the second would replace the first in the map.
      item->SetData(QStringLiteral("x%1").arg(deleted++));
      item->SetDelete(true);
    } else {
      item->SetData(token);
    }
    byName[item->Data()] = item;
  }
  (byName[QString(QLatin1Char(c.Moved))]->*c.Move)();
  QStringList order;
  // The cast below holds because this list was filled with TTestItem objects and nothing else.
  for (const TPlxObject* item : list->Items()) {
    const QString data = static_cast<const TTestItem*>(item)->Data();
    order << (data.startsWith(QLatin1Char('x')) ? QStringLiteral("x") : data);
  }
  EXPECT_EQ(order.join(QLatin1Char(' ')), QString::fromLatin1(c.Expected));
  list->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlxZOrder,
    ::testing::Values(TZOrderCase{"UpOverDeleted", "A x B C", 'A', &TPlxObject::ToUp, "x B A C"},
                      TZOrderCase{"UpAtTopStays", "A B x", 'B', &TPlxObject::ToUp, "A B x"},
                      TZOrderCase{"DownWithOnlyDeletedBelow", "x x A B", 'A', &TPlxObject::ToDown, "x x A B"},
                      TZOrderCase{"DownToFirstLiveFromTheBottom", "x A B C", 'C', &TPlxObject::ToDown, "x C A B"},
                      TZOrderCase{"FrontIsLastPosition", "A B C", 'A', &TPlxObject::ToFront, "B C A"},
                      TZOrderCase{"BackIsFirstPosition", "A B C", 'C', &TPlxObject::ToBack, "C A B"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PlxObject, IsFrontAndIsBackIgnoreDeletedNeighbours) {
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(list);
  TTestItem* b = TTestItem::Create(list);
  TTestItem* c = TTestItem::Create(list);
  c->SetDelete(true);
  // The item above b is deleted, so there is nothing live in front of it and the answer is false.
  // IsBack is true while the live a lies below b, and turns false once a is deleted. Both thus
  // tell whether a live item remains on that side, not whether b is at the end.
  EXPECT_FALSE(b->IsFront());
  EXPECT_TRUE(b->IsBack());
  a->SetDelete(true);
  EXPECT_FALSE(b->IsBack());
  // ValidCount leaves deleted items out, while Count still includes them: 1 of 3 here.
  EXPECT_EQ(list->ValidCount(), 1);
  EXPECT_EQ(list->Count(), 3);
  list->Free();
}

TEST_F(PlxObject, SetIndexMovesWithinTheListAndIgnoresTheSamePosition) {
  TTestList* list = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(list);
  TTestItem* b = TTestItem::Create(list);
  TTestItem* c = TTestItem::Create(list);
  // The index is the position the item has after the move: a goes from 0 to 2, and b and c each
  // shift down by one.
  a->SetIndex(2);
  EXPECT_EQ(NamesOf(list), (QStringList{b->UniqueName(), c->UniqueName(), a->UniqueName()}));
  a->SetIndex(0);
  EXPECT_EQ(NamesOf(list), (QStringList{a->UniqueName(), b->UniqueName(), c->UniqueName()}));
  // Positions beyond the list end at its edges.
  a->SetIndex(99);
  EXPECT_EQ(a->Index(), 2);
  a->SetIndex(-5);
  EXPECT_EQ(a->Index(), 0);
  list->Free();
}

TEST_F(PlxObject, FindIsReturnsTheFirstItemOfTheClassOrADerivedOne) {
  TTestList* list = TTestList::Create(nullptr);
  TTestOther* other = TTestOther::Create(list);
  TTestDerivedItem* derived = TTestDerivedItem::Create(list);
  TTestItem* plain = TTestItem::Create(list);
  // The derived item stands at position 1, before the plain one, and counts as a TTestItem; other
  // at position 0 is skipped because its class is unrelated.
  EXPECT_EQ(list->FindIs<TTestItem>(), derived);
  EXPECT_EQ(list->FindIs<TTestDerivedItem>(), derived);
  EXPECT_EQ(list->FindIs<TTestOther>(), other);
  EXPECT_EQ(list->FindIs<TTestPage>(), nullptr);
  EXPECT_NE(plain, nullptr);
  list->Free();
}

TEST_F(PlxObject, SortOrdersByDescendingPositionInTheOwnersLists) {
  TTestList* first = TTestList::Create(nullptr);
  TTestList* second = TTestList::Create(nullptr);
  TTestItem* a0 = TTestItem::Create(first);
  TTestItem* a1 = TTestItem::Create(first);
  TTestItem* a2 = TTestItem::Create(first);
  TTestItem* b0 = TTestItem::Create(second);
  TTestItem* b1 = TTestItem::Create(second);

  TPlxObjectList* gathering = TPlxObjectList::Create(nullptr);
  // Sorting nothing and, below, sorting a single item must both work without touching a neighbour
  // that is not there.
  gathering->Sort();  // empty
  EXPECT_EQ(gathering->Count(), 0);
  gathering->Add(a1);
  gathering->Sort();
  EXPECT_EQ(gathering->Item(0), a1);

  gathering->Clear(false);
  // The casts give the braces one element type; without them the loop's list could not be deduced
  // as base class pointers.
  for (TPlxObject* item : {static_cast<TPlxObject*>(a0), static_cast<TPlxObject*>(b0), static_cast<TPlxObject*>(a2),
                           static_cast<TPlxObject*>(b1), static_cast<TPlxObject*>(a1)})
    gathering->Add(item);
  gathering->Sort();
  // Positions: a2 2, b1 1, a1 1, a0 0, b0 0; equal positions keep their order.
  EXPECT_EQ(NamesOf(gathering), (QStringList{a2->UniqueName(), b1->UniqueName(), a1->UniqueName(), a0->UniqueName(),
                                             b0->UniqueName()}));
  // A negative result puts the first argument first: a2 has position 2 and a0 has 0, and the
  // higher position comes first.
  EXPECT_EQ(TPlxObjectList::CompareByIndex(a2, a0), -1);
  EXPECT_EQ(TPlxObjectList::CompareByIndex(a0, a2), 1);
  // Both stand at position 0 of their own lists and still compare as 1, so a result of 0 cannot be
  // used to find equal positions. It is left for the same object and for a null argument.
  EXPECT_EQ(TPlxObjectList::CompareByIndex(a0, b0), 1);  // never 0 for distinct objects
  EXPECT_EQ(TPlxObjectList::CompareByIndex(a0, a0), 0);
  EXPECT_EQ(TPlxObjectList::CompareByIndex(nullptr, a0), 0);
  // Emptied without freeing, so that the items remain for their owners, first and second, to free.
  gathering->Clear(false);
  gathering->Free();
  first->Free();
  second->Free();
}

TEST_F(PlxObject, AssignBetweenUnrelatedClassesCopiesOnlyTheSharedLevels) {
  TTestItem* item = TTestItem::Create(nullptr);
  TTestOther* other = TTestOther::Create(nullptr);
  other->SetVisible(false);
  other->SetEnable(false);
  item->SetData(QStringLiteral("keep"));
  // The two classes share the levels that hold visibility and enabling, so those are copied. Data
  // belongs to a level that other does not have, and stays.
  item->Assign(other);
  EXPECT_FALSE(item->Visible());
  EXPECT_FALSE(item->Enable());
  EXPECT_EQ(item->Data(), QStringLiteral("keep"));

  // Target limits the copy to the levels its class has.
  TTestItem* source = TTestItem::Create(nullptr);
  source->SetData(QStringLiteral("source"));
  source->SetEnable(true);
  // The source is a TTestItem and has Data, but the second argument stands for a class without it,
  // so the copy stops at the shared levels. Enable turning true shows that the shared part was
  // still copied.
  item->Assign(source, other);
  EXPECT_TRUE(item->Enable());
  EXPECT_EQ(item->Data(), QStringLiteral("keep"));
  item->Assign(source);
  EXPECT_EQ(item->Data(), QStringLiteral("source"));
  // A copy ends with one level-2 update run.
  item->Runs = 0;
  item->Levels.clear();
  item->Assign(source);
  // One entry means one run, although several properties are assigned: the copy holds a bracket
  // open around them.
  EXPECT_EQ(item->Levels, std::vector<int32_t>{2});
  item->Free();
  other->Free();
  source->Free();
}

TEST_F(PlxObject, AssignOfAPageNeverCopiesItsVisibility) {
  TTestPage* from = TTestPage::Create(nullptr);
  TTestPage* to = TTestPage::Create(nullptr);
  from->SetVisible(false);
  from->SetData(QStringLiteral("page"));
  // The target starts visible, so it would turn hidden here if the flag were copied along with the
  // data.
  to->Assign(from);
  EXPECT_TRUE(to->Visible());
  EXPECT_EQ(to->Data(), QStringLiteral("page"));
  // Any other object's visibility is copied.
  TTestItem* item = TTestItem::Create(nullptr);
  // The source decides, not the target: a hidden page leaves even a plain item visible, while a
  // hidden item does hide a page further down.
  item->Assign(from);
  EXPECT_TRUE(item->Visible());
  TTestItem* hidden = TTestItem::Create(nullptr);
  hidden->SetVisible(false);
  to->Assign(hidden);
  EXPECT_FALSE(to->Visible());
  from->Free();
  to->Free();
  item->Free();
  hidden->Free();
}

TEST_F(PlxObject, ListAssignCopiesEachItemAsItsOwnClass) {
  TTestList* from = TTestList::Create(nullptr);
  TTestItem* a = TTestItem::Create(from);
  TTestDerivedItem::Create(from)->SetData(QStringLiteral("derived"));
  TTestOther::Create(from)->SetEnable(false);
  a->SetData(QStringLiteral("a"));
  // Deleted items are copied too and keep their mark, so positions in the copy match those in the
  // source.
  a->SetDelete(true);

  TTestList* to = TTestList::Create(nullptr);
  TTestItem::Create(to);  // replaced by the copy
  to->Assign(from);
  ASSERT_EQ(to->Count(), 3);
  // Each copy is made from the class of its own source item; copies made as the base class would
  // lose Data.
  EXPECT_EQ(to->Item(0)->ClassName(), QStringLiteral("TTestItem"));
  EXPECT_EQ(to->Item(1)->ClassName(), QStringLiteral("TTestDerivedItem"));
  EXPECT_EQ(to->Item(2)->ClassName(), QStringLiteral("TTestOther"));
  EXPECT_EQ(static_cast<TTestItem*>(to->Item(0))->Data(), QStringLiteral("a"));
  EXPECT_TRUE(to->Item(0)->Delete());
  EXPECT_EQ(static_cast<TTestItem*>(to->Item(1))->Data(), QStringLiteral("derived"));
  EXPECT_FALSE(static_cast<TTestOther*>(to->Item(2))->Enable());
  // The copies belong to the target and the originals to the source, so freeing both lists frees
  // each item once.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(to->Item(i)->Owner(), to);
  // A list assigned to itself keeps its items.
  to->Assign(to);
  EXPECT_EQ(to->Count(), 3);
  from->Free();
  to->Free();
}

TEST_F(PlxObject, RegistryFindsTheFirstExactNameAndKnowsClassesItCannotMake) {
  const TPlxClassInfo* info = FindPlxClass(QStringLiteral("TTestItem"));
  ASSERT_NE(info, nullptr);
  // An entry may be found and still have no Create function, as the history note below shows, so
  // callers have to check both before making an object.
  ASSERT_NE(info->Create, nullptr);
  TPlxObject* made = info->Create(nullptr);
  EXPECT_EQ(made->ClassName(), QStringLiteral("TTestItem"));
  made->Free();
  // The lookup is case sensitive.
  EXPECT_EQ(FindPlxClass(QStringLiteral("ttestitem")), nullptr);
  EXPECT_EQ(FindPlxClass(QStringLiteral("TUnknown")), nullptr);
  for (const char* name : {"TPlxObject", "TPlxObjectList", "TPlxObject2", "TPlxObject3", "TPlxObjectList2"})
    EXPECT_NE(FindPlxClass(QString::fromLatin1(name)), nullptr) << name;
  for (const char* name : {"TPlxObject4", "TPlxObject5", "TPlxObject6"})
    EXPECT_EQ(FindPlxClass(QString::fromLatin1(name)), nullptr) << name;
  const TPlxClassInfo* note = FindPlxClass(QStringLiteral("TPlxHistoryNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->Create, nullptr);
  // Registering again appends; the lookup keeps finding the first.
  const int32_t position = RegisterPlxClass<TTestItem>();
  EXPECT_GT(position, 0);
  // The same pointer must come back after the append, so entries handed out earlier have to stay
  // where they are when the registry grows.
  EXPECT_EQ(FindPlxClass(QStringLiteral("TTestItem")), info);
}
