/*
 * Checks the undo history: how changes are gathered into notes, how undo and redo replay them, and
 * when dropping a note frees an object. The fixture joins a history to a page that owns a list of
 * items, and the tests change items through their setters, which record into the history while it
 * is enabled. Deleted objects stay in their list, only marked, until the note that deleted them is
 * applied or the undone note that created them is dropped. The shared log counts destructor and
 * history runs, which shows that each object is freed once. The later tests use notes and a
 * history directly, without the fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "plx/PlxHistory.h"
#include "plx/PlxObjectEx.h"
#include "plx/PlxTestClasses.h"

namespace {

// A document-like setup: a page owning a list of items, with a recording history.
class PlxHistoryTest : public PlxTest {
protected:
  // The history exists before the page is pointed at it. A new history does not record, so
  // creating the page and the list leaves no notes.
  void SetUp() override {
    PlxTest::SetUp();
    History = std::make_unique<TPlxHistory>();
    Page = TTestPage::Create(nullptr);
    Page->History = History.get();
    Layers = TTestList::Create(Page);
  }
  // Frees from the inside out. The history goes last because the page holds a plain pointer to it.
  // The null checks cover a SetUp that stopped halfway.
  void TearDown() override {
    if (Layers) Layers->Free();
    if (Page) Page->Free();
    History.reset();
    PlxTest::TearDown();
  }

  // Records one note that changes the item's data.
  void Change(TTestItem* item, const QString& data) { item->SetData(data); }

  std::unique_ptr<TPlxHistory> History;
  TTestPage* Page = nullptr;
  TTestList* Layers = nullptr;
};

}  // namespace

TEST_F(PlxHistoryTest, NothingIsRecordedWhileRecordingIsOff) {
  TTestItem* item = TTestItem::Create(Layers);
  item->SetVisible(false);
  item->SetData(QStringLiteral("x"));
  EXPECT_EQ(History->Count(), 0);
  EXPECT_FALSE(History->UndoEnable());
  // The false result tells the caller that no change was opened.
  EXPECT_FALSE(History->BeginChange(item));
  EXPECT_EQ(History->ActiveNote(), nullptr);
}

TEST_F(PlxHistoryTest, OneOuterChangeIsOneNoteKeepingTheFirstUndoValue) {
  TTestItem* item = TTestItem::Create(Layers);
  History->SetEnable(true);
  // The outer bracket belongs to no object; both setter calls below fall into its one note.
  ASSERT_TRUE(History->BeginChange(nullptr));
  item->SetVisible(false);
  item->SetVisible(true);
  History->EndChange();
  ASSERT_EQ(History->Count(), 1);
  TPlxHistoryNote* note = History->Note(0);
  ASSERT_EQ(note->NameValue().size(), 1);
  EXPECT_EQ(note->NameValue()[0], item->UniqueName() + QStringLiteral(".Visible"));
  // The old value of the first call and the new value of the last are kept. Visible went from true
  // to false to true, so both are true and the note remains although nothing changed in the end.
  EXPECT_EQ(note->UndoValue()[0], TPlxVariant(true));
  EXPECT_EQ(note->RedoValue()[0], TPlxVariant(true));
  // Current counts the notes that are done, so after one note it is 1 and not the index 0.
  EXPECT_EQ(History->Current(), 1);
}

TEST_F(PlxHistoryTest, AnEmptyChangeAddsNoNote) {
  TTestItem* item = TTestItem::Create(Layers);
  History->SetEnable(true);
  // Changes nest: only the outermost EndChange closes the note, and one without entries is thrown
  // away.
  History->BeginChange(item);
  History->BeginChange(item);
  History->EndChange();
  History->EndChange();
  EXPECT_EQ(History->Count(), 0);
  EXPECT_EQ(History->ActiveNote(), nullptr);
  // More EndChange than BeginChange leaves no change open; the next one starts a new note.
  History->EndChange();
  ASSERT_TRUE(History->BeginChange(item));
  item->SetData(QStringLiteral("a"));
  History->EndChange();
  EXPECT_EQ(History->Count(), 1);
}

TEST_F(PlxHistoryTest, CreationIsOneUndoStepAndUndoHidesTheObject) {
  History->SetEnable(true);
  TTestItem* item = TTestItem::Create(Layers);
  ASSERT_EQ(History->Count(), 1);
  EXPECT_TRUE(History->Note(0)->GetValue(item, QStringLiteral("Create")));
  EXPECT_EQ(History->Note(0)->NameValue().size(), 1);  // nothing of the construction itself
  EXPECT_TRUE(History->Enable());
  History->Undo();
  // Undoing a creation marks the object as deleted and hides it. It stays in the list, so that
  // Redo can bring the same object back.
  EXPECT_TRUE(item->Delete());
  EXPECT_FALSE(item->Visible());
  EXPECT_EQ(Layers->Count(), 1);
  History->Redo();
  EXPECT_FALSE(item->Delete());
  EXPECT_TRUE(item->Visible());
  EXPECT_EQ(History->Count(), 1);  // restoring recorded nothing
}

TEST_F(PlxHistoryTest, UndoThenANewChangeDropsTheRedoNoteAndFreesWhatItCreated) {
  History->SetEnable(true);
  TTestItem* item = TTestItem::Create(Layers);
  Change(item, QStringLiteral("a"));
  TTestItem* created = TTestItem::Create(Layers);
  // Taken now, because the object will have been freed by the time its name is looked up in the
  // log.
  const QString createdName = created->UniqueName();
  ASSERT_EQ(History->Count(), 3);
  History->Undo();
  EXPECT_EQ(History->Current(), 2);
  EXPECT_TRUE(History->RedoEnable());
  EXPECT_TRUE(created->Delete());
  Change(item, QStringLiteral("b"));
  // Of the three notes one was undone, so two remain done; the new change drops the undone one and
  // adds its own: 2 + 1 = 3.
  EXPECT_EQ(History->Count(), 3);
  EXPECT_EQ(History->Current(), 3);
  EXPECT_FALSE(History->RedoEnable());
  EXPECT_EQ(Layers->Count(), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + createdName), 1);
}

TEST_F(PlxHistoryTest, DepthTwoAppliesTheOldestNote) {
  History->SetEnable(true);
  History->SetDepth(2);
  TTestItem* item = TTestItem::Create(Layers);
  Change(item, QStringLiteral("a"));
  Change(item, QStringLiteral("b"));
  EXPECT_EQ(History->Count(), 2);
  EXPECT_EQ(History->Current(), 2);
  // Three notes were made and the depth is 2, so the creation has left the history. The two undos
  // take the data from b to a to empty, and the item itself can no longer be undone.
  History->Undo();
  History->Undo();
  EXPECT_EQ(item->Data(), QString());
  EXPECT_FALSE(History->UndoEnable());
}

TEST_F(PlxHistoryTest, DeleteUndoRedoThenTrimFreesTheObject) {
  TTestItem* item = TTestItem::Create(Layers);
  const QString name = item->UniqueName();
  History->SetEnable(true);
  item->SetDelete(true);
  ASSERT_EQ(History->Count(), 1);
  // Deleting also hides the item, but that follows from the deletion and gets no entry of its own.
  EXPECT_EQ(History->Note(0)->NameValue().size(), 1);  // only "Delete", not the hiding
  History->Undo();
  EXPECT_FALSE(item->Delete());
  EXPECT_TRUE(item->Visible());
  History->Redo();
  EXPECT_TRUE(item->Delete());
  EXPECT_FALSE(item->Visible());
  EXPECT_EQ(Layers->Count(), 1);
  // The deletion falls off the history: the object is freed and leaves its list.
  History->SetDepth(0);
  EXPECT_EQ(History->Count(), 0);
  EXPECT_EQ(Layers->Count(), 0);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + name), 1);
}

// The history frees objects while a note runs; later calls never reach them (AddressSanitizer).
TEST_F(PlxHistoryTest, TrimmingADeletedObjectWithDepthOneFreesItOnce) {
  TTestItem* item = TTestItem::Create(Layers);
  TTestItem* other = TTestItem::Create(Layers);
  const QString name = item->UniqueName();
  History->SetEnable(true);
  History->SetDepth(1);
  item->SetDelete(true);
  EXPECT_EQ(History->Count(), 1);
  Change(other, QStringLiteral("next"));  // pushes the deletion out
  EXPECT_EQ(History->Count(), 1);
  EXPECT_EQ(Layers->Count(), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + name), 1);
  // Applying the dropped note reaches the item one time, and nothing calls it again after it is
  // freed.
  EXPECT_EQ(LogCount(QStringLiteral("History ") + name), 1);
  // The remaining note refers to the living item, not to the freed one.
  EXPECT_EQ(History->Note(0)->Target(0), other);
}

TEST_F(PlxHistoryTest, DroppingACreatedObjectFromTheRedoSideFreesItOnce) {
  TTestItem* other = TTestItem::Create(Layers);
  History->SetEnable(true);
  TTestItem* created = TTestItem::Create(Layers);
  const QString name = created->UniqueName();
  // The creation is now undone: its object is marked as deleted and is held only for a possible
  // Redo.
  History->Undo();
  Change(other, QStringLiteral("new"));  // drops the undone creation
  EXPECT_EQ(History->Count(), 1);
  EXPECT_EQ(Layers->Count(), 1);
  EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + name), 1);
}

TEST_F(PlxHistoryTest, ApplyingANoteThatDeletedAnOwnerAndOneOfItsItemsFreesEachOnce) {
  // Both orders are needed: freeing the owner also frees its items, so the note may meet an item
  // that is already gone, or an owner whose item is.
  for (bool ownerFirst : {true, false}) {
    TestLog().clear();
    TTestPage* page = TTestPage::Create(Layers);
    TTestItem* layer = TTestItem::Create(page->Items());
    // Never deleted by itself; it has to go with its owner, also exactly once.
    TTestItem* kept = TTestItem::Create(page->Items());
    const QString pageName = page->UniqueName(), layerName = layer->UniqueName(), keptName = kept->UniqueName();
    History->SetEnable(true);
    // One bracket puts both deletions into the same note, so a single trim has to deal with the
    // two.
    History->BeginChange(nullptr);
    if (ownerFirst) page->SetDelete(true);
    layer->SetDelete(true);
    if (!ownerFirst) page->SetDelete(true);
    History->EndChange();
    ASSERT_EQ(History->Count(), 1);
    // Depth 0 pushes the note out at once, which applies it and makes the deletions final.
    History->SetDepth(0);
    EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + pageName), 1) << ownerFirst;
    EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + layerName), 1) << ownerFirst;
    EXPECT_EQ(LogCount(QStringLiteral("Destruct ") + keptName), 1) << ownerFirst;
    EXPECT_EQ(Layers->Count(), 0);
    // Recording must be off while the next pass creates its objects, and the depth must again
    // leave room for a note.
    History->SetEnable(false);
    History->SetDepth(100);
  }
}

TEST_F(PlxHistoryTest, AnObjectRestoredLaterSurvivesWhenItsDeletionIsApplied) {
  TTestItem* item = TTestItem::Create(Layers);
  History->SetEnable(true);
  item->SetDelete(true);
  item->SetDelete(false);
  ASSERT_EQ(History->Count(), 2);
  // Both notes are applied, the deletion first. What counts is the state of the object now, not
  // the one the old note recorded, so the restored item stays.
  History->SetDepth(0);
  EXPECT_EQ(Layers->Count(), 1);
  EXPECT_FALSE(item->Delete());
  EXPECT_TRUE(item->Visible());
}

TEST_F(PlxHistoryTest, ADoneCreationDroppedBySetCurrentKeepsTheLiveObject) {
  History->SetEnable(true);
  TTestItem* created = TTestItem::Create(Layers);
  // This creation was never undone, so dropping its note must not free the object, unlike the
  // creation dropped from the redo side.
  History->SetCurrent(0);  // truncates without undoing
  EXPECT_EQ(History->Count(), 0);
  ASSERT_EQ(Layers->Count(), 1);
  EXPECT_EQ(Layers->Item(0), created);
  EXPECT_FALSE(created->Delete());
}

TEST_F(PlxHistoryTest, CreatedAndDeletedInOneNoteUndoesToDeletedAndRedoesToDeleted) {
  History->SetEnable(true);
  History->BeginChange(nullptr);
  TTestItem* item = TTestItem::Create(Layers);
  item->SetDelete(true);
  History->EndChange();
  ASSERT_EQ(History->Count(), 1);
  // The two entries pull in opposite directions: undoing the deletion alone would bring the item
  // back. The undone creation wins, so it stays deleted. On Redo the deletion wins over the
  // creation.
  History->Undo();
  EXPECT_TRUE(item->Delete());
  History->Redo();
  EXPECT_TRUE(item->Delete());
}

TEST_F(PlxHistoryTest, UndoRestoresTheTargetsInReverseOrderEachInItsOwnBracket) {
  TTestItem* first = TTestItem::Create(Layers);
  TTestItem* second = TTestItem::Create(Layers);
  History->SetEnable(true);
  History->BeginChange(nullptr);
  Page->SetData(QStringLiteral("p"));
  first->SetData(QStringLiteral("1"));
  second->SetData(QStringLiteral("2"));
  History->EndChange();
  TestLog().clear();
  // Clears what recording left in the counters, so that they show the undo alone. The cast gives
  // the page the same pointer type as the items, which the braced list needs.
  for (TTestItem* item : {static_cast<TTestItem*>(Page), first, second}) {
    item->Runs = 0;
    item->Levels.clear();
  }
  History->Undo();
  // The targets were recorded as page, first, second and are restored from the last to the first.
  EXPECT_EQ(TestLog(), (QStringList{QStringLiteral("History ") + second->UniqueName(),
                                     QStringLiteral("History ") + first->UniqueName(),
                                     QStringLiteral("History ") + Page->UniqueName()}));
  for (TTestItem* item : {static_cast<TTestItem*>(Page), first, second}) EXPECT_EQ(item->Data(), QString());
  EXPECT_EQ(second->Levels, std::vector<int32_t>{2});
  EXPECT_EQ(first->Levels, std::vector<int32_t>{2});
  // The page also hears of each item's run through its list before its own.
  EXPECT_EQ(Page->Levels, (std::vector<int32_t>{0, 0, 2}));
  EXPECT_EQ(History->Count(), 1);  // undoing recorded nothing
}

TEST_F(PlxHistoryTest, OnActionFollowsUndoAndRedo) {
  std::vector<TPlxHistoryAction> actions;
  History->OnAction = [&](TPlxHistory* sender, TPlxHistoryAction action) {
    EXPECT_EQ(sender, History.get());
    actions.push_back(action);
  };
  // Recording has not been enabled yet, so the history is empty.
  History->Undo();  // nothing to undo: no event
  History->SetEnable(true);
  TTestItem* item = TTestItem::Create(Layers);
  History->Undo();
  History->Redo();
  // Nothing is left to redo, so this call raises no event; the two expected actions come from the
  // calls before it.
  History->Redo();
  EXPECT_EQ(actions, (std::vector<TPlxHistoryAction>{fha_Undo, fha_Redo}));
  EXPECT_FALSE(item->Delete());
}

TEST_F(PlxHistoryTest, AbortChangeUndoesTheOpenChange) {
  TTestItem* item = TTestItem::Create(Layers);
  History->SetEnable(true);
  History->BeginChange(nullptr);
  item->SetData(QStringLiteral("x"));
  TTestItem* created = TTestItem::Create(Layers);
  // The open note is undone and thrown away instead of being added. The new item ends up like any
  // undone creation: marked as deleted but still in the list, hence the count of 2.
  History->AbortChange();
  EXPECT_EQ(History->ActiveNote(), nullptr);
  EXPECT_EQ(History->Count(), 0);
  EXPECT_EQ(item->Data(), QString());
  EXPECT_TRUE(created->Delete());
  EXPECT_EQ(Layers->Count(), 2);
}

TEST_F(PlxHistoryTest, ClearForgetsEverythingWithoutRunningNotes) {
  History->SetEnable(true);
  TTestItem* item = TTestItem::Create(Layers);
  Change(item, QStringLiteral("a"));
  // Leaves one note on the undo side and one on the redo side, so Clear has to empty both.
  History->Undo();
  TestLog().clear();
  History->Clear();
  // No history run and no destructor was logged: the item survives even though its notes are gone.
  EXPECT_TRUE(TestLog().isEmpty());
  EXPECT_FALSE(History->UndoEnable());
  EXPECT_FALSE(History->RedoEnable());
  EXPECT_EQ(Layers->Count(), 1);
}

TEST_F(PlxHistoryTest, FloatPointsRestoreComponentByComponentAndNeedTheMarker) {
  TTestItem* item = TTestItem::Create(Layers);
  History->SetEnable(true);
  // Only the width changes from the initial 800 x 600; undo must leave the height alone.
  item->SetSize(TFloatPoint(1920, 600));
  History->Undo();
  EXPECT_EQ(item->Size(), TFloatPoint(800, 600));
  History->Redo();
  EXPECT_EQ(item->Size(), TFloatPoint(1920, 600));

  TPlxHistoryNote note(History.get());
  // The new value comes first and the old one second, so undo reads 6 and 8 from these two
  // entries.
  note.SetValue(item, QStringLiteral("Size.X"), 5.0, 6.0);
  note.SetValue(item, QStringLiteral("Size.Y"), 7.0, 8.0);
  TFloatPoint point(1, 2);
  // The components are there but the entry for Size itself is not, so the read fails and leaves
  // the point as it was.
  EXPECT_FALSE(note.GetValue(item, QStringLiteral("Size"), fha_Undo, point));
  EXPECT_EQ(point, TFloatPoint(1, 2));
  // The marker's own value plays no part; its presence makes the components count.
  note.SetValue(item, QStringLiteral("Size"), int64_t{0}, int64_t{0});
  EXPECT_TRUE(note.GetValue(item, QStringLiteral("Size"), fha_Undo, point));
  EXPECT_EQ(point, TFloatPoint(6, 8));
}

TEST(PlxHistoryNote, EntriesKeepTheFirstUndoValueUnlessReplacedAndCompareKeysWithoutCase) {
  TPlxHistoryNote note(nullptr);
  note.SetValue(QStringLiteral("Obj_1.Data"), QStringLiteral("b"), QStringLiteral("a"));
  // The same key in other letter case, so it updates the existing entry: the redo value becomes c
  // and the undo value stays a.
  note.SetValue(QStringLiteral("OBJ_1.data"), QStringLiteral("c"), QStringLiteral("b"));
  TPlxVariant undo, redo;
  ASSERT_TRUE(note.GetValue(QStringLiteral("obj_1.DATA"), undo, redo));
  EXPECT_EQ(undo, TPlxVariant(QStringLiteral("a")));
  EXPECT_EQ(redo, TPlxVariant(QStringLiteral("c")));
  EXPECT_EQ(note.NameValue().size(), 1);
  // The last argument asks for replacement, so the undo value is overwritten too.
  note.SetValue(QStringLiteral("Obj_1.Data"), QStringLiteral("d"), QStringLiteral("c"), true);
  note.GetValue(QStringLiteral("Obj_1.Data"), undo, redo);
  EXPECT_EQ(undo, TPlxVariant(QStringLiteral("c")));
  EXPECT_EQ(redo, TPlxVariant(QStringLiteral("d")));

  // Missing keys answer the integer 0 and false; Apply and Abort may not ask for a value.
  TPlxVariant value = QStringLiteral("untouched");
  EXPECT_FALSE(note.GetValue(QStringLiteral("Obj_1.Missing"), fha_Undo, value));
  EXPECT_EQ(value, TPlxVariant(int64_t{0}));
  // A missing key is answered with false before the action matters; the exception needs a key that
  // exists, as below.
  EXPECT_FALSE(note.GetValue(QStringLiteral("Obj_1.Missing"), fha_Apply, value));
  try {
    note.GetValue(QStringLiteral("Obj_1.Data"), fha_Abort, value);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("ERROR: HistoryNote.GetValue"));
  }
}

TEST(PlxHistoryNote, ValuesComeBackUnchangedAndConvert) {
  TPlxHistoryNote note(nullptr);
  note.SetValue(QStringLiteral("b"), true, false);
  // Outside the range of 32 bits, so a narrower integer on the way would change it.
  note.SetValue(QStringLiteral("i"), int64_t{-7000000000}, int64_t{3});
  note.SetValue(QStringLiteral("f"), 0.1, 2.5);
  note.SetValue(QStringLiteral("s"), QStringLiteral("Привет"), QString());
  TPlxVariant value;
  note.GetValue(QStringLiteral("b"), fha_Redo, value);
  EXPECT_EQ(value, TPlxVariant(true));
  note.GetValue(QStringLiteral("i"), fha_Redo, value);
  EXPECT_EQ(value, TPlxVariant(int64_t{-7000000000}));
  note.GetValue(QStringLiteral("f"), fha_Redo, value);
  EXPECT_EQ(value, TPlxVariant(0.1));
  note.GetValue(QStringLiteral("s"), fha_Redo, value);
  EXPECT_EQ(value, TPlxVariant(QStringLiteral("Привет")));

  EXPECT_EQ(PlxVariantToInt(TPlxVariant(2.5)), 2);
  // The dollar sign marks a hexadecimal number: $10 is 1 x 16 + 0 = 16.
  EXPECT_EQ(PlxVariantToInt(TPlxVariant(QStringLiteral("$10"))), 16);
  EXPECT_DOUBLE_EQ(PlxVariantToFloat(TPlxVariant(int64_t{3})), 3.0);
  EXPECT_TRUE(PlxVariantToBool(TPlxVariant(QStringLiteral("TRUE"))));
  EXPECT_FALSE(PlxVariantToBool(TPlxVariant(int64_t{0})));
  EXPECT_EQ(PlxVariantToString(TPlxVariant(1.5)), QStringLiteral("1.5"));
  EXPECT_THROW(PlxVariantToInt(TPlxVariant(QStringLiteral("abc"))), EConvertError);
}

TEST(PlxHistoryNote, RectanglesRecordAMarkerAndFourComponents) {
  TPlxHistoryNote note(nullptr);
  // Without a target the name part of each key is empty, so the keys begin with the dot.
  note.SetValue(nullptr, QStringLiteral("Margin"), TRect(1, 2, 3, 4), TRect(5, 6, 7, 8));
  EXPECT_EQ(note.NameValue(), (QStringList{QStringLiteral(".Margin"), QStringLiteral(".Margin.X1"),
                                           QStringLiteral(".Margin.Y1"), QStringLiteral(".Margin.X2"),
                                           QStringLiteral(".Margin.Y2")}));
  TRect rect;
  ASSERT_TRUE(note.GetValue(nullptr, QStringLiteral("Margin"), fha_Undo, rect));
  EXPECT_EQ(rect, TRect(5, 6, 7, 8));
  TFloatRect floatRect;
  // The components are stored one by one, so a rectangle recorded in integers can be read back as
  // floats.
  ASSERT_TRUE(note.GetValue(nullptr, QStringLiteral("Margin"), fha_Redo, floatRect));
  EXPECT_EQ(floatRect, TFloatRect(1, 2, 3, 4));
}

TEST(PlxHistoryCounters, CurrentIsHeldInRangeAndTrimmingEndsAtTheCount) {
  TPlxHistory history;
  EXPECT_FALSE(history.Enable());
  EXPECT_EQ(history.Depth(), 100);
  // Beyond the end of an empty history, so it is held at 0.
  history.SetCurrent(5);
  EXPECT_EQ(history.Current(), 0);
  for (int i = 0; i < 3; ++i) {
    auto* note = new TPlxHistoryNote(&history);
    note->SetValue(QStringLiteral("k"), int64_t{i}, int64_t{i});
    // The history takes the note over; the test never deletes it.
    history.Add(note);
  }
  EXPECT_EQ(history.Current(), 3);
  // Held at 0, and everything behind the new position is dropped: all three notes go.
  history.SetCurrent(-1);
  EXPECT_EQ(history.Current(), 0);
  EXPECT_EQ(history.Count(), 0);
  history.SetDepth(-3);
  EXPECT_EQ(history.Depth(), 0);
  auto* note = new TPlxHistoryNote(&history);
  // With depth 0 the note is trimmed as soon as it is added, so the pointer must not be used after
  // this call.
  history.Add(note);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(history.Current(), 0);
}
