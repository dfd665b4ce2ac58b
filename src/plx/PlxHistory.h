// The property history of a layer document: undo and redo of property values.
//
// Every recorded change stores, in the open note, the old and the new value of one property under the
// key "<UniqueName>.<Property>"; undo writes the old values back, redo the new ones. Creation and
// deletion of objects are recorded as the entries "Create" and "Delete"; a deleted object stays in its
// list, hidden, until its deletion can no longer be undone.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "platform/base/Types.h"

class TPlxObject;
class TPlxHistory;

enum TPlxHistoryAction { fha_Undo, fha_Redo, fha_Apply, fha_Abort };

// An entry value: Booleans, integers, floats and texts come back exactly as recorded.
using TPlxVariant = std::variant<bool, int64_t, double, QString>;

// Conversions of entry values as the restoring code needs them. Numbers convert to each other
// (a float to an integer rounds half to even), Booleans are -1/0 or True/False, texts are parsed
// ("." as decimal separator); a text that does not convert raises EConvertError.
bool PlxVariantToBool(const TPlxVariant& Value);
int64_t PlxVariantToInt(const TPlxVariant& Value);
double PlxVariantToFloat(const TPlxVariant& Value);
QString PlxVariantToString(const TPlxVariant& Value);

// Switches a history's recording off for its own lifetime when it was on (a nil history is allowed).
class TPlxHistoryPause {
public:
  explicit TPlxHistoryPause(TPlxHistory* History);
  ~TPlxHistoryPause();
  TPlxHistoryPause(const TPlxHistoryPause&) = delete;
  TPlxHistoryPause& operator=(const TPlxHistoryPause&) = delete;

private:
  TPlxHistory* mHistory;
  bool mPaused = false;
};

class TPlxHistoryNote {
public:
  explicit TPlxHistoryNote(TPlxHistory* AOwner);
  virtual ~TPlxHistoryNote();
  TPlxHistoryNote(const TPlxHistoryNote&) = delete;
  TPlxHistoryNote& operator=(const TPlxHistoryNote&) = delete;

  static QString StaticClassName() { return QStringLiteral("TPlxHistoryNote"); }
  TPlxHistory* History() const { return mHistory; }

  // The objects this note changed, in the order they joined. A target that has been freed since
  // reads as nil.
  int32_t TargetCount() const { return static_cast<int32_t>(mTargets.size()); }
  TPlxObject* Target(int32_t Index) const;
  // Adds Item unless it is nil or already a target.
  void AddTarget(TPlxObject* Item);

  // Entry keys (compared without regard to letter case) with their new and old values.
  const QStringList& NameValue() const { return mNames; }
  const std::vector<TPlxVariant>& RedoValue() const { return mRedo; }
  const std::vector<TPlxVariant>& UndoValue() const { return mUndo; }

  // Records an entry. An existing key keeps its undo value unless Replace is set, so an entry
  // changed several times within one note undoes to the value from before the first change.
  void SetValue(const QString& Name, const TPlxVariant& NewValue, const TPlxVariant& OldValue, bool Replace = false);
  void SetValue(const TPlxObject* Obj, const QString& Name, const TPlxVariant& NewValue, const TPlxVariant& OldValue,
                bool Replace = false);
  // Points and rectangles: a marker entry Name (both values 0) and one entry per component
  // (Name.X, Name.Y; Name.X1, Name.Y1, Name.X2, Name.Y2), each recorded without Replace.
  void SetValue(const TPlxObject* Obj, const QString& Name, const TPoint& NewValue, const TPoint& OldValue,
                bool Replace = false);
  void SetValue(const TPlxObject* Obj, const QString& Name, const TFloatPoint& NewValue, const TFloatPoint& OldValue,
                bool Replace = false);
  void SetValue(const TPlxObject* Obj, const QString& Name, const TRect& NewValue, const TRect& OldValue,
                bool Replace = false);
  void SetValue(const TPlxObject* Obj, const QString& Name, const TFloatRect& NewValue, const TFloatRect& OldValue,
                bool Replace = false);

  // True when the key exists.
  bool GetValue(const QString& Name) const;
  // Both values (the integer 0 when the key is absent).
  bool GetValue(const QString& Name, TPlxVariant& UndoValue, TPlxVariant& RedoValue) const;
  // The undo value for fha_Undo, the redo value for fha_Redo (the integer 0 and false when the key is
  // absent). Asking with fha_Apply or fha_Abort for an existing key raises "ERROR: HistoryNote.GetValue".
  bool GetValue(const QString& Name, TPlxHistoryAction Action, TPlxVariant& Value) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxVariant& UndoValue, TPlxVariant& RedoValue) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action, TPlxVariant& Value) const;
  // Points and rectangles: true when the marker entry exists; then each component that has an entry
  // is stored into Value, the others keep their value.
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action, TPoint& Value) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action, TFloatPoint& Value) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action, TRect& Value) const;
  bool GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action, TFloatRect& Value) const;

  // Applies the note to its targets, from the last to the first, with recording switched off: every
  // target that is an update-bracketed object runs its history action inside a bracket closed with
  // level 2. A target freed before or during the run is left alone.
  virtual void DoAction(TPlxHistoryAction Action);

private:
  struct TTarget {
    TPlxObject* Object;
    std::weak_ptr<const void> Alive;
  };
  int32_t Find(const QString& Name) const;
  static QString KeyOf(const TPlxObject* Obj, const QString& Name);

  TPlxHistory* mHistory;
  std::vector<TTarget> mTargets;
  QStringList mNames;
  std::vector<TPlxVariant> mRedo;
  std::vector<TPlxVariant> mUndo;
  QHash<QString, int32_t> mKeys;  // case-folded key -> position
};

class TPlxHistory {
public:
  TPlxHistory();
  virtual ~TPlxHistory();
  TPlxHistory(const TPlxHistory&) = delete;
  TPlxHistory& operator=(const TPlxHistory&) = delete;

  static QString StaticClassName() { return QStringLiteral("TPlxHistory"); }

  // Recording is on. Off after creation.
  bool Enable() const { return mEnable; }
  void SetEnable(bool Value) { mEnable = Value; }
  // The number of notes that are done: notes below Current can be undone, the others redone.
  int32_t Current() const { return mCurrent; }
  // Held within 0 .. Count; a changed value drops the notes above it.
  void SetCurrent(int32_t Value);
  // The most notes kept (100 after creation, never below 0); a changed value trims the oldest notes.
  int32_t Depth() const { return mDepth; }
  void SetDepth(int32_t Value);

  int32_t Count() const { return static_cast<int32_t>(mNotes.size()); }
  TPlxHistoryNote* Note(int32_t Index) const;
  // The note of the open change, nil when none is open.
  TPlxHistoryNote* ActiveNote() const { return mActiveNote.get(); }

  // Called after each Undo and Redo.
  std::function<void(TPlxHistory* Sender, TPlxHistoryAction Action)> OnAction;

  // Opens a change (or joins the open one) and adds Target to its note. False while recording is off.
  bool BeginChange(TPlxObject* Target);
  // Closes one level of the open change; the outermost keeps the note when it holds an entry and
  // drops it (AbortChange) otherwise. Nothing while recording is off.
  void EndChange();
  // Undoes and discards the open change. Nothing while recording is off.
  void AbortChange();

  void Undo();
  void Redo();
  bool UndoEnable() const { return mCurrent != 0; }
  bool RedoEnable() const { return mCurrent != Count(); }

  // Takes Item: drops the redo side, appends Item and trims to Depth.
  void Add(TPlxHistoryNote* Item);
  // Frees Item, drops the notes above Current and trims to Depth.
  void Remove(TPlxHistoryNote* Item);
  // Frees every note without running it; an open change stays open.
  void Clear();

private:
  void DropRedo();
  void TrimToDepth();

  bool mEnable = false;
  int32_t mCurrent = 0;
  int32_t mDepth = 100;
  std::vector<std::unique_ptr<TPlxHistoryNote>> mNotes;
  int32_t mActiveRef = 0;
  std::unique_ptr<TPlxHistoryNote> mActiveNote;
};
