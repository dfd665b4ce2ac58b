// Small engine classes for the layer-engine tests: an item with a few recorded and stored
// properties, a list, a page-like owner of a list, and classes that fail on purpose. They log their
// life-cycle steps into TestLog() so that tests can check order and counts.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/base/Exceptions.h"
#include "plx/PlxObjectEx.h"
#include "plx/PlxXml.h"

inline QStringList& TestLog() {
  static QStringList log;
  return log;
}

// Counts how often each entry occurs in the log.
inline int LogCount(const QString& entry) { return static_cast<int>(TestLog().count(entry)); }

class TTestList : public TPlxObjectList2 {
  PLX_OBJECT_CLASS(TTestList)

public:
  int Runs = 0;
  std::vector<int32_t> Levels;

protected:
  void DoUpdate() override {
    ++Runs;
    Levels.push_back(UpdateLevel());
  }
  void Destruct() override {
    TestLog() << QStringLiteral("Destruct ") + UniqueName();
    TPlxObjectList2::Destruct();
  }
};

// An item with a text "Data", a float "Weight", a float point "Size", a colour "Color", an integer
// "Count" and child lines of text; every property is recorded in the history.
class TTestItem : public TPlxObject6 {
  PLX_OBJECT_CLASS(TTestItem)

public:
  int Runs = 0;
  std::vector<int32_t> Levels;
  bool ThrowInUpdate = false;
  bool ReenterInUpdate = false;
  int AfterUpdates = 0;

  QString Data() const { return mData; }
  void SetData(const QString& Value) {
    if (Value != mData) DoSetData(Value, mData);
  }
  TFloatPoint Size() const { return mSize; }
  void SetSize(const TFloatPoint& Value) {
    if (!(Value == mSize)) DoSetSize(Value, mSize);
  }
  float Weight = 1.5f;
  TColor32 Color = 0xFFFFFFFFu;
  int32_t Count = 0;
  QStringList Lines;

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override {
    TestLog() << QStringLiteral("History ") + UniqueName();
    if (Action == fha_Undo || Action == fha_Redo) {
      TPlxVariant value;
      if (Note->GetValue(this, QStringLiteral("Data"), Action, value)) mData = PlxVariantToString(value);
      Note->GetValue(this, QStringLiteral("Size"), Action, mSize);
    }
    TPlxObject6::DoHistoryAction(Action, Note);
  }

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override {
    TPlxObject6::LoadNoteProp(Note, Pack);
    mData = Note.GetProperty(QStringLiteral("Data"), QString());
    Weight = Note.GetProperty(QStringLiteral("Weight"), 1.5f);
    mSize = Note.GetProperty(QStringLiteral("Size"), TFloatPoint(800, 600));
    Color = Note.GetProperty(QStringLiteral("Color"), TColor32(0xFFFFFFFFu));
    Count = Note.GetProperty(QStringLiteral("Count"), int32_t{0});
    Lines.clear();
    for (const TPlxXmlNote& child : Note.ChildNodes())
      if (child.IsElement() && child.Name() == QLatin1String("Line")) Lines << child.Text();
  }
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override {
    TPlxObject6::SaveNoteProp(Note, Pack);
    Note.SetProperty(QStringLiteral("Data"), mData, QString());
    Note.SetProperty(QStringLiteral("Weight"), Weight, 1.5f);
    Note.SetProperty(QStringLiteral("Size"), mSize, TFloatPoint(800, 600));
    Note.SetProperty(QStringLiteral("Color"), Color, TColor32(0xFFFFFFFFu));
    Note.SetProperty(QStringLiteral("Count"), Count, int32_t{0});
    for (const QString& line : Lines) Note.CreateNote(QStringLiteral("Line")).SetText(line);
  }

protected:
  void DoUpdate() override {
    ++Runs;
    Levels.push_back(UpdateLevel());
    if (ReenterInUpdate) {
      BeginUpdate();
      EndUpdate(2);
      RunUpdate();
    }
    if (ThrowInUpdate) throw Exception(QStringLiteral("update failed"));
  }
  void AfterUpdate() override {
    ++AfterUpdates;
    TPlxObject6::AfterUpdate();
  }
  void DoAssign(TPlxObject* From, TPlxObject* Target) override {
    TPlxObject6::DoAssign(From, Target);
    auto* from = dynamic_cast<TTestItem*>(From);
    if (!from || !TargetAccepts<TTestItem>(Target)) return;
    SetData(from->mData);
    SetSize(from->mSize);
  }
  void Destruct() override {
    TestLog() << QStringLiteral("Destruct ") + UniqueName();
    TPlxObject6::Destruct();
  }
  void Detach() override {
    TestLog() << QStringLiteral("Detach ") + UniqueName();
    TPlxObject6::Detach();
  }

private:
  void DoSetData(const QString& Value, const QString& Old) {
    Bracketed(2, [&] {
      RecordChange(QStringLiteral("Data"), TPlxVariant(Value), TPlxVariant(Old));
      mData = Value;
    });
  }
  void DoSetSize(const TFloatPoint& Value, const TFloatPoint& Old) {
    Bracketed(2, [&] {
      RecordChange(QStringLiteral("Size"), Value, Old);
      mSize = Value;
    });
  }

  QString mData;
  TFloatPoint mSize{800, 600};
};

// A class derived from the item (for FindIs and Assign limits).
class TTestDerivedItem : public TTestItem {
  PLX_OBJECT_CLASS(TTestDerivedItem)
};

// A TPlxObject5 unrelated to the item.
class TTestOther : public TPlxObject5 {
  PLX_OBJECT_CLASS(TTestOther)
};

// A page-like owner: its list of items is a member made in Construct and freed in Destruct, written
// as a child element only when it holds items that are not deleted. Its visibility is never copied.
class TTestPage : public TTestItem {
  PLX_OBJECT_CLASS(TTestPage)

public:
  TTestList* Items() const { return mItems; }
  bool IsPage() const override { return true; }

  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override {
    TTestItem::LoadNoteProp(Note, Pack);
    mItems->LoadNoteChild(Note, Pack);
  }
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override {
    TTestItem::SaveNoteProp(Note, Pack);
    if (mItems->ValidCount() > 0) mItems->SaveNoteChild(Note, Pack);
  }

protected:
  void Construct() override {
    TTestItem::Construct();
    mItems = TTestList::Create(this);
  }
  void Destruct() override {
    mItems->Free();
    mItems = nullptr;
    TTestItem::Destruct();
  }

private:
  TTestList* mItems = nullptr;
};

// Fails in Construct.
class TTestBroken : public TPlxObject5 {
  PLX_OBJECT_CLASS(TTestBroken)

protected:
  void Construct() override {
    TPlxObject5::Construct();
    TestLog() << QStringLiteral("Construct");
    throw Exception(QStringLiteral("construct failed"));
  }
  void AfterConstruct() override {
    TestLog() << QStringLiteral("AfterConstruct");
    TPlxObject5::AfterConstruct();
  }
  void Destruct() override { TestLog() << QStringLiteral("Destruct"); }
  void Detach() override {
    TestLog() << QStringLiteral("Detach");
    TPlxObject5::Detach();
  }
};

// Fails while reading its attributes, after the first one.
class TTestBadReader : public TPlxObject5 {
  PLX_OBJECT_CLASS(TTestBadReader)

public:
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override {
    TPlxObject5::LoadNoteProp(Note, Pack);
    throw Exception(QStringLiteral("read failed"));
  }
};

// Restarts the engine with the test classes registered and an empty log; afterwards the engine is
// restarted as the program has it.
class PlxTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitPlxEngine();
    RegisterPlxClass<TTestList>();
    RegisterPlxClass<TTestItem>();
    RegisterPlxClass<TTestDerivedItem>();
    RegisterPlxClass<TTestOther>();
    RegisterPlxClass<TTestPage>();
    RegisterPlxClass<TTestBadReader>();
    TestLog().clear();
  }
  void TearDown() override { InitPlxEngine(); }
};
