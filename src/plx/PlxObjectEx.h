// The layers of the engine's object tree above the root:
//   TPlxObject2      update brackets with notification of the owner, and Force
//   TPlxObject3      the link to the document's history; undo of creation and deletion
//   TPlxObject4      XML serialisation
//   TPlxObject5      Visible, Enable and the stored deleted flag
//   TPlxObject6      a cache reference count
//   TPlxObjectList2  update brackets, history link and XML serialisation for lists
#pragma once

#include <QString>
#include <cstdint>
#include <exception>

#include "platform/base/AtomicFile.h"
#include "platform/base/Types.h"
#include "plx/PlxHistory.h"
#include "plx/PlxObject.h"

class TPlxXml;
class TPlxXmlNote;
class TPlxPacked;
class TBitmap32;

// The update bracket shared by TPlxObject2 and TPlxObjectList2. Changes are made between BeginUpdate
// and EndUpdate(Level); when the outermost bracket closes, one notification runs: BeforeUpdate,
// DoUpdate, AfterUpdate. The base AfterUpdate notifies the owner (when it has no open bracket of its
// own) and clears UpdateLevel. Levels: 0 moved, 1 rotated, 2 changed (caches must be rebuilt).
class TPlxUpdateBracket {
public:
  void BeginUpdate() { ++mUpdateCount; }
  // Raises UpdateLevel to Level and closes one bracket; the last one runs the notification. A bracket
  // closed without being opened leaves the count at 0 and runs nothing.
  void EndUpdate(int32_t Level);
  // Runs the notification unless one is already running on this object.
  void RunUpdate();

  int32_t UpdateCount() const { return mUpdateCount; }
  // The highest level given to EndUpdate since the last notification.
  int32_t UpdateLevel() const { return mUpdateLevel; }
  void SetUpdateLevel(int32_t Value) { mUpdateLevel = Value; }
  // Runs Body inside a bracket closed with Level, also when Body throws.
  template <class F>
  void Bracketed(int32_t Level, F&& Body) {
    BeginUpdate();
    try {
      Body();
    } catch (...) {
      EndUpdate(Level);
      throw;
    }
    EndUpdate(Level);
  }
  bool Updating() const { return mUpdating; }

protected:
  virtual ~TPlxUpdateBracket() = default;

  virtual void BeforeUpdate() {}
  virtual void DoUpdate() {}
  virtual void AfterUpdate();
  // The object whose notification follows this one's.
  virtual TPlxObject* UpdateOwner() const = 0;

  // For members whose owner caches a picture of them (the gradient of a fill, the text of a layer,
  // an effect or filter and its list): when this bracket closes with a level above 0 and the owner
  // has an update bracket of its own (an object or a list), the owner's pending level becomes 2, so
  // that the owner rebuilds its picture. Called by such a member's AfterUpdate before the inherited
  // step notifies the owner.
  void RaiseOwnerUpdateLevel();

private:
  bool mUpdating = false;
  int32_t mUpdateCount = 0;
  int32_t mUpdateLevel = 0;
};

// The XML operations shared by TPlxObject4 and TPlxObjectList2. None lets an exception out: every
// failure answers false.
class TPlxXmlStorage {
public:
  virtual bool Load(const QString& FileName) { return Load(FileName, nullptr); }
  virtual bool Save(const QString& FileName) { return Save(FileName, nullptr); }
  // False when the file does not exist or cannot be read.
  virtual bool Load(const QString& FileName, TPlxPacked* Pack);
  // Writes a sibling temporary file and replaces FileName with it only when everything was written:
  // a failed save leaves the previous file as it was. A missing folder fails. With a container, the
  // file is also added to it as a file block stored under its bare name, unless it holds a block of
  // that file already.
  virtual bool Save(const QString& FileName, TPlxPacked* Pack);
  // The same with the durability of the written file (TAtomicFile): Save is Synced; a document
  // written only to be packed, or into a work folder its packed copy can rebuild, needs no more
  // than Replaced.
  bool SaveFile(const QString& FileName, TPlxPacked* Pack, TFileDurability Durability);
  // Reads the document's root element.
  virtual bool Load(TPlxXml& Xml, TPlxPacked* Pack);
  // Declares the encoding "utf-8" and writes into the document's root element.
  virtual bool Save(TPlxXml& Xml, TPlxPacked* Pack);

  // Reads Note when its name is this object's class name exactly.
  virtual bool LoadNote(const TPlxXmlNote& Note, TPlxPacked* Pack) = 0;
  // Names Note after this object's class and writes into it; a failure of any part raises (the
  // document's Save and SaveToString answer False then).
  virtual bool SaveNote(TPlxXmlNote& Note, TPlxPacked* Pack);
  // Reads the first child of Note named after this object's class; false when there is none.
  virtual bool LoadNoteChild(const TPlxXmlNote& Note, TPlxPacked* Pack);
  // Appends a child named after this object's class to Note and writes into it.
  virtual bool SaveNoteChild(TPlxXmlNote& Note, TPlxPacked* Pack);
  // The class's own attributes and children; every override calls the inherited one first.
  virtual void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) = 0;
  virtual void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) = 0;

  // The whole XML text (declaration and root element); Str is unchanged on failure.
  bool SaveToString(QString& Str);
  // False for an empty text, text that is no XML, or a root of another class.
  bool LoadFromString(const QString& Str);

  // The element name: the class name of the engine object.
  virtual QString ClassName() const = 0;

protected:
  virtual ~TPlxXmlStorage() = default;
};

// Returns the history of Owner when Owner is a TPlxObject3 or a TPlxObjectList2, else nil.
TPlxHistory* PlxOwnerHistory(const TPlxObject* Owner);

class TPlxObject2 : public TPlxObject, public TPlxUpdateBracket {
  PLX_OBJECT_CLASS(TPlxObject2)

public:
  // An interactive change is in progress (a mouse button is down on the object).
  bool Force() const { return mForce; }
  void SetForce(bool Value);

protected:
  void BeforeAssign(TPlxObject* From, TPlxObject* Target) override;
  void AfterAssign(TPlxObject* From, TPlxObject* Target) override;
  TPlxObject* UpdateOwner() const override { return Owner(); }

  virtual void BeginForce() {}
  virtual void EndForce() {}
  virtual void DoSetForce(bool Value, bool Old);

private:
  bool mForce = false;
};

class TPlxObject3 : public TPlxObject2 {
  PLX_OBJECT_CLASS(TPlxObject3)

public:
  // The document's history, taken from the owner at creation; nil outside a document with a history.
  TPlxHistory* History = nullptr;

  // Restores this object's recorded properties from Note (fha_Undo, fha_Redo) or frees it when its
  // deletion can no longer be undone (fha_Apply) or its creation was dropped (fha_Abort). Overrides
  // restore their own properties first and call the inherited action last: the object may be gone
  // after it.
  virtual void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note);

protected:
  void Attach() override;
  void AfterConstruct() override;
  void BeginForce() override;
  void EndForce() override;

  // Records one property change in the history when a change can begin (the recording step of
  // every DoSet operation).
  template <class V>
  void RecordChange(const QString& Name, const V& NewValue, const V& OldValue) {
    if (History && History->BeginChange(this)) {
      History->ActiveNote()->SetValue(this, Name, NewValue, OldValue, false);
      History->EndChange();
    }
  }

  // The body of a recorded setter: records Name (with NewNote and OldNote, the forms the note keeps)
  // and stores Value into Field, inside an update bracket closed with Level.
  template <class F, class V, class N>
  void ChangeValue(const QString& Name, F& Field, const V& Value, const N& NewNote, const N& OldNote,
                   int32_t Level = 2) {
    Bracketed(Level, [&] {
      RecordChange(Name, NewNote, OldNote);
      Field = Value;
    });
  }
  // The same for a value the note keeps as it is.
  template <class V, class F>
  void ChangeValue(const QString& Name, F& Field, const V& Value, const V& Old) {
    ChangeValue(Name, Field, Value, Value, Old);
  }

private:
  bool mHistoryDisable = false;
};

class TPlxObject4 : public TPlxObject3, public TPlxXmlStorage {
  PLX_OBJECT_CLASS(TPlxObject4)

public:
  using TPlxXmlStorage::Load;
  using TPlxXmlStorage::Save;
  // Reads the properties inside an update bracket closed with level 2; what was read before a
  // failure stays.
  bool LoadNote(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;
};

class TPlxObject5 : public TPlxObject4 {
  PLX_OBJECT_CLASS(TPlxObject5)

public:
  bool Visible() const { return mVisible; }
  void SetVisible(bool Value);
  bool Enable() const { return mEnable; }
  void SetEnable(bool Value);

  bool GetDelete() const override { return mDeleted; }

  // A page's visibility is never copied by Assign; the page class answers true.
  virtual bool IsPage() const { return false; }

  void DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) override;
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Attach() override;
  void Construct() override;
  void AfterConstruct() override;
  void DoAssign(TPlxObject* From, TPlxObject* Target) override;
  void DoSetDelete(bool Value, bool Old) override;
  virtual void DoSetVisible(bool Value, bool Old);
  virtual void DoSetEnable(bool Value, bool Old);

private:
  bool mDeleted = false;
  bool mVisible = true;
  bool mEnable = true;
};

class TPlxObject6 : public TPlxObject5 {
  PLX_OBJECT_CLASS(TPlxObject6)

public:
  int32_t CacheRef() const { return mCacheRef; }
  // Brackets the use of a cached picture prepared for Surface (may be nil) and Rect; brackets nest,
  // overrides act on the outermost one. Here they only count; a close without an open bracket is
  // logged and ignored, so the count never falls below 0.
  virtual void BeginCache(TBitmap32* Surface, const TRect& Rect);
  virtual void EndCache();

private:
  int32_t mCacheRef = 0;
};

class TPlxObjectList2 : public TPlxObjectList, public TPlxUpdateBracket, public TPlxXmlStorage {
  PLX_OBJECT_CLASS(TPlxObjectList2)

public:
  // The owner's history (taken in Construct), or nil.
  TPlxHistory* History = nullptr;

  using TPlxXmlStorage::Load;
  using TPlxXmlStorage::Save;
  // Reads Note when its name is the list's class name, without an update bracket.
  bool LoadNote(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  // The list reader: frees the items, then creates one item per child element whose name is a
  // registered class and lets it read itself. Unknown elements are skipped; an item that fails to
  // read stays, partly read.
  void LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) override;
  // The list writer: one child per item that is serialisable and not deleted.
  void SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) override;

protected:
  void Construct() override;
  TPlxObject* UpdateOwner() const override { return Owner(); }
};
