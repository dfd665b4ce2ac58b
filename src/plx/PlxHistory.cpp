/*
 * Groups property changes into notes, keeps the closed notes in one list split at Current, and
 * plays them back on the objects they touched. A change opens with BeginChange, collects old and
 * new values through SetValue, and moves into the list when the outermost EndChange finds an entry
 * in it. Undo and Redo step Current across that list and run the note they pass; its targets then
 * fetch their own values with GetValue. Notes that leave through DropRedo or TrimToDepth run as
 * well, with fha_Abort or fha_Apply. Recording is off while a note runs, otherwise restoring a
 * value would record a new change.
 */
#include "plx/PlxHistory.h"

#include <algorithm>

#include "platform/base/Conversions.h"
#include "platform/base/Exceptions.h"
#include "platform/base/MathUtils.h"
#include "plx/PlxObject.h"
#include "plx/PlxObjectEx.h"
#include "plx/PlxUtils.h"

// --- Values ----------------------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseVariantConversion(const QString& Text) {
  throw EConvertError(QStringLiteral("Could not convert variant of type (String) into the requested type: '%1'").arg(Text));
}

// Reads with the same format PlxVariantToString writes with, so a float turned into text can be
// parsed again. Text that is not a number, an empty one included, ends in the exception and never
// yields 0.
double ParseNumber(const QString& Text) {
  double value = 0;
  if (!TryStrToFloat(Text, value, PlxDocumentFormat())) RaiseVariantConversion(Text);
  return value;
}

}  // namespace

// Any nonzero number is true, so both -1 and 0.5 count. Text is first compared with the two words
// PlxVariantToString writes for a Boolean; other text must be a number or it raises.
bool PlxVariantToBool(const TPlxVariant& Value) {
  if (const bool* b = std::get_if<bool>(&Value)) return *b;
  if (const int64_t* i = std::get_if<int64_t>(&Value)) return *i != 0;
  if (const double* d = std::get_if<double>(&Value)) return *d != 0;
  const QString& text = std::get<QString>(Value);
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return ParseNumber(text) != 0;
}

// A float of 2.5 gives 2 and 3.5 gives 4. The words "True" and "False" are not accepted here, only
// in PlxVariantToBool.
int64_t PlxVariantToInt(const TPlxVariant& Value) {
  if (const bool* b = std::get_if<bool>(&Value)) return *b ? -1 : 0;
  if (const int64_t* i = std::get_if<int64_t>(&Value)) return *i;
  if (const double* d = std::get_if<double>(&Value)) return Round(*d);
  const QString& text = std::get<QString>(Value);
  int64_t result = 0;
  // Whole numbers are tried first because a double holds integers exactly only up to 2^53:
  // 9007199254740993 read as a float would come back as 9007199254740992. Text such as "2.5" falls
  // through to the rounding below.
  if (TryStrToInt64(text, result)) return result;
  return Round(ParseNumber(text));
}

// Integers beyond 2^53 lose their last digits here, so 64-bit values should be read with
// PlxVariantToInt.
double PlxVariantToFloat(const TPlxVariant& Value) {
  if (const bool* b = std::get_if<bool>(&Value)) return *b ? -1 : 0;
  if (const int64_t* i = std::get_if<int64_t>(&Value)) return static_cast<double>(*i);
  if (const double* d = std::get_if<double>(&Value)) return *d;
  return ParseNumber(std::get<QString>(Value));
}

QString PlxVariantToString(const TPlxVariant& Value) {
  if (const bool* b = std::get_if<bool>(&Value)) return *b ? QStringLiteral("True") : QStringLiteral("False");
  if (const int64_t* i = std::get_if<int64_t>(&Value)) return QString::number(*i);
  if (const double* d = std::get_if<double>(&Value)) return FloatToStr(*d, PlxDocumentFormat());
  return std::get<QString>(Value);
}

// --- TPlxHistoryNote ------------------------------------------------------------------------------

TPlxHistoryNote::TPlxHistoryNote(TPlxHistory* AOwner) : mHistory(AOwner) {}

// Freeing a note neither runs it nor frees its targets, which it holds only as plain pointers with
// a token. Whoever discards a note and wants its targets told must call DoAction first.
TPlxHistoryNote::~TPlxHistoryNote() = default;

// The token is tested before the pointer is handed out, because the stored address says nothing
// about whether the object still exists.
TPlxObject* TPlxHistoryNote::Target(int32_t Index) const {
  if (Index < 0 || Index >= TargetCount()) return nullptr;
  const TTarget& target = mTargets[static_cast<size_t>(Index)];
  return target.Alive.expired() ? nullptr : target.Object;
}

void TPlxHistoryNote::AddTarget(TPlxObject* Item) {
  if (!Item) return;
  // The address alone does not identify a target: a new object can be created where a freed one
  // lay. Only a live entry counts as a duplicate, so the newcomer gets an entry with its own
  // token.
  for (const TTarget& target : mTargets)
    if (target.Object == Item && !target.Alive.expired()) return;
  mTargets.push_back({Item, Item->AliveToken()});
}

// An object named "Layer1" and the property "Crop" give "Layer1.Crop"; without an object the key
// is ".Crop". Keys follow the unique name, so a renamed object would no longer find what it
// recorded under its former name.
QString TPlxHistoryNote::KeyOf(const TPlxObject* Obj, const QString& Name) {
  return (Obj ? Obj->UniqueName() : QString()) + QLatin1Char('.') + Name;
}

// The folding must match the one used when SetValue inserts the key. -1 stands for an unknown key,
// since 0 is a valid position.
int32_t TPlxHistoryNote::Find(const QString& Name) const { return mKeys.value(Name.toCaseFolded(), -1); }

// mNames, mRedo and mUndo grow together and share one index, which mKeys holds. The key is
// inserted first, while the size of mNames is still the position of the new entry. With a value
// going from 10 to 20 and then to 35 in one note, the entry ends with undo 10 and redo 35.
void TPlxHistoryNote::SetValue(const QString& Name, const TPlxVariant& NewValue, const TPlxVariant& OldValue,
                               bool Replace) {
  const int32_t index = Find(Name);
  if (index < 0) {
    mKeys.insert(Name.toCaseFolded(), static_cast<int32_t>(mNames.size()));
    mNames.append(Name);
    mRedo.push_back(NewValue);
    mUndo.push_back(OldValue);
    return;
  }
  mRedo[static_cast<size_t>(index)] = NewValue;
  if (Replace) mUndo[static_cast<size_t>(index)] = OldValue;
}

void TPlxHistoryNote::SetValue(const TPlxObject* Obj, const QString& Name, const TPlxVariant& NewValue,
                               const TPlxVariant& OldValue, bool Replace) {
  SetValue(KeyOf(Obj, Name), NewValue, OldValue, Replace);
}

void TPlxHistoryNote::SetValue(const TPlxObject* Obj, const QString& Name, const TPoint& NewValue,
                               const TPoint& OldValue, bool /*Replace*/) {
  // The marker carries no data. It lets the matching GetValue tell with one look-up whether the
  // point was recorded at all.
  SetValue(Obj, Name, int64_t{0}, int64_t{0});
  SetValue(Obj, Name + QStringLiteral(".X"), int64_t{NewValue.X}, int64_t{OldValue.X});
  SetValue(Obj, Name + QStringLiteral(".Y"), int64_t{NewValue.Y}, int64_t{OldValue.Y});
}

void TPlxHistoryNote::SetValue(const TPlxObject* Obj, const QString& Name, const TFloatPoint& NewValue,
                               const TFloatPoint& OldValue, bool /*Replace*/) {
  SetValue(Obj, Name, int64_t{0}, int64_t{0});
  // Widening a float to double is exact, so the cast back in ReadComponent yields the very same
  // float.
  SetValue(Obj, Name + QStringLiteral(".X"), double{NewValue.X}, double{OldValue.X});
  SetValue(Obj, Name + QStringLiteral(".Y"), double{NewValue.Y}, double{OldValue.Y});
}

void TPlxHistoryNote::SetValue(const TPlxObject* Obj, const QString& Name, const TRect& NewValue,
                               const TRect& OldValue, bool /*Replace*/) {
  SetValue(Obj, Name, int64_t{0}, int64_t{0});
  SetValue(Obj, Name + QStringLiteral(".X1"), int64_t{NewValue.Left}, int64_t{OldValue.Left});
  SetValue(Obj, Name + QStringLiteral(".Y1"), int64_t{NewValue.Top}, int64_t{OldValue.Top});
  SetValue(Obj, Name + QStringLiteral(".X2"), int64_t{NewValue.Right}, int64_t{OldValue.Right});
  SetValue(Obj, Name + QStringLiteral(".Y2"), int64_t{NewValue.Bottom}, int64_t{OldValue.Bottom});
}

void TPlxHistoryNote::SetValue(const TPlxObject* Obj, const QString& Name, const TFloatRect& NewValue,
                               const TFloatRect& OldValue, bool /*Replace*/) {
  SetValue(Obj, Name, int64_t{0}, int64_t{0});
  SetValue(Obj, Name + QStringLiteral(".X1"), double{NewValue.Left}, double{OldValue.Left});
  SetValue(Obj, Name + QStringLiteral(".Y1"), double{NewValue.Top}, double{OldValue.Top});
  SetValue(Obj, Name + QStringLiteral(".X2"), double{NewValue.Right}, double{OldValue.Right});
  SetValue(Obj, Name + QStringLiteral(".Y2"), double{NewValue.Bottom}, double{OldValue.Bottom});
}

bool TPlxHistoryNote::GetValue(const QString& Name) const { return Find(Name) >= 0; }

// Both outputs are overwritten even when the key is missing, so the return value has to be tested
// before they are used.
bool TPlxHistoryNote::GetValue(const QString& Name, TPlxVariant& UndoValue, TPlxVariant& RedoValue) const {
  const int32_t index = Find(Name);
  if (index < 0) {
    UndoValue = int64_t{0};
    RedoValue = int64_t{0};
    return false;
  }
  UndoValue = mUndo[static_cast<size_t>(index)];
  RedoValue = mRedo[static_cast<size_t>(index)];
  return true;
}

bool TPlxHistoryNote::GetValue(const QString& Name, TPlxHistoryAction Action, TPlxVariant& Value) const {
  // The key is looked up before Action is examined, so asking for a missing key with fha_Apply or
  // fha_Abort returns false and does not raise.
  const int32_t index = Find(Name);
  if (index < 0) {
    Value = int64_t{0};
    return false;
  }
  switch (Action) {
    case fha_Undo:
      Value = mUndo[static_cast<size_t>(index)];
      return true;
    case fha_Redo:
      Value = mRedo[static_cast<size_t>(index)];
      return true;
    default:
      throw Exception(QStringLiteral("ERROR: HistoryNote.GetValue"));
  }
}

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name) const { return GetValue(KeyOf(Obj, Name)); }

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxVariant& UndoValue,
                               TPlxVariant& RedoValue) const {
  return GetValue(KeyOf(Obj, Name), UndoValue, RedoValue);
}

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                               TPlxVariant& Value) const {
  return GetValue(KeyOf(Obj, Name), Action, Value);
}

namespace {

// Stores the component entry Name + Suffix, when there is one, into Field.
template <class Field, class Convert>
void ReadComponent(const TPlxHistoryNote& Note, const TPlxObject* Obj, const QString& Name, const char* Suffix,
                   TPlxHistoryAction Action, Field& Target, Convert convert) {
  TPlxVariant value;
  // GetValue puts the integer 0 into value when the component is missing. Without this test such a
  // component would be reset to 0 instead of staying as it was.
  if (Note.GetValue(Obj, Name + QLatin1String(Suffix), Action, value)) Target = static_cast<Field>(convert(value));
}

}  // namespace

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                               TPoint& Value) const {
  if (!GetValue(Obj, Name)) return false;
  ReadComponent(*this, Obj, Name, ".X", Action, Value.X, PlxVariantToInt);
  ReadComponent(*this, Obj, Name, ".Y", Action, Value.Y, PlxVariantToInt);
  return true;
}

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                               TFloatPoint& Value) const {
  if (!GetValue(Obj, Name)) return false;
  ReadComponent(*this, Obj, Name, ".X", Action, Value.X, PlxVariantToFloat);
  ReadComponent(*this, Obj, Name, ".Y", Action, Value.Y, PlxVariantToFloat);
  return true;
}

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                               TRect& Value) const {
  if (!GetValue(Obj, Name)) return false;
  ReadComponent(*this, Obj, Name, ".X1", Action, Value.Left, PlxVariantToInt);
  ReadComponent(*this, Obj, Name, ".Y1", Action, Value.Top, PlxVariantToInt);
  ReadComponent(*this, Obj, Name, ".X2", Action, Value.Right, PlxVariantToInt);
  ReadComponent(*this, Obj, Name, ".Y2", Action, Value.Bottom, PlxVariantToInt);
  return true;
}

bool TPlxHistoryNote::GetValue(const TPlxObject* Obj, const QString& Name, TPlxHistoryAction Action,
                               TFloatRect& Value) const {
  if (!GetValue(Obj, Name)) return false;
  ReadComponent(*this, Obj, Name, ".X1", Action, Value.Left, PlxVariantToFloat);
  ReadComponent(*this, Obj, Name, ".Y1", Action, Value.Top, PlxVariantToFloat);
  ReadComponent(*this, Obj, Name, ".X2", Action, Value.Right, PlxVariantToFloat);
  ReadComponent(*this, Obj, Name, ".Y2", Action, Value.Bottom, PlxVariantToFloat);
  return true;
}

// Remembers whether this instance did the switching. Of two nested pauses the inner one finds
// recording already off and leaves it off when it ends, so only the outer one turns it on again.
TPlxHistoryPause::TPlxHistoryPause(TPlxHistory* History) : mHistory(History) {
  if (mHistory && mHistory->Enable()) {
    mHistory->SetEnable(false);
    mPaused = true;
  }
}

TPlxHistoryPause::~TPlxHistoryPause() {
  // mPaused implies a history, so no test for null is needed. The history must outlive the pause.
  if (mPaused) mHistory->SetEnable(true);
}

void TPlxHistoryNote::DoAction(TPlxHistoryAction Action) {
  // Covers the whole run, and its destructor also ends the pause when a target throws. Targets may
  // therefore use their recording setters while they restore values.
  TPlxHistoryPause pause(mHistory);
  // Undo and redo restore properties, so each target rebuilds its picture after; a note that leaves
  // the history (apply, abort) at most frees objects, which changes no picture that stays.
  const bool Restores = Action == fha_Undo || Action == fha_Redo;
  for (size_t i = mTargets.size(); i-- > 0;) {
    // A target freed already (with its owner, by an earlier note) is neither touched nor freed again,
    // and one that its own action frees gets no further call.
    const TTarget target = mTargets[i];
    if (target.Alive.expired()) continue;
    auto* bracketed = Restores ? dynamic_cast<TPlxObject2*>(target.Object) : nullptr;
    auto* recorded = dynamic_cast<TPlxObject3*>(target.Object);
    if (bracketed) bracketed->BeginUpdate();
    try {
      // A target that is no TPlxObject3 has no history action; on undo and redo it still gets the
      // update bracket if it is a TPlxObject2.
      if (recorded) recorded->DoHistoryAction(Action, this);
    } catch (...) {
      // The bracket is closed before the exception goes on, or the object would stay in its update
      // state. Targets earlier in the list are then not run.
      if (bracketed && !target.Alive.expired()) bracketed->EndUpdate(2);
      throw;
    }
    if (bracketed && !target.Alive.expired()) bracketed->EndUpdate(2);
  }
}

// --- TPlxHistory ----------------------------------------------------------------------------------

TPlxHistory::TPlxHistory() = default;

// Recording goes off first, so BeginChange and EndChange do nothing if they are called during the
// teardown. The open note and the closed ones are freed without being run.
TPlxHistory::~TPlxHistory() {
  mEnable = false;
  mActiveNote.reset();
  mActiveRef = 0;
  mNotes.clear();
}

// The pointer stays the property of the history and is valid only until the note leaves the list.
TPlxHistoryNote* TPlxHistory::Note(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return mNotes[static_cast<size_t>(Index)].get();
}

// With five notes done, SetCurrent(3) discards notes 4 and 3. They run with fha_Abort, not
// fha_Undo, so this is no substitute for calling Undo twice.
void TPlxHistory::SetCurrent(int32_t Value) {
  Value = std::clamp(Value, 0, Count());
  if (Value == mCurrent) return;
  mCurrent = Value;
  DropRedo();
}

void TPlxHistory::SetDepth(int32_t Value) {
  Value = std::max(Value, 0);
  if (Value == mDepth) return;
  mDepth = Value;
  TrimToDepth();
}

// Nested changes share one note: a second BeginChange raises the count to 2 and adds its object to
// the note already open, so one Undo later reverts both. Each successful call needs its own
// EndChange.
bool TPlxHistory::BeginChange(TPlxObject* Target) {
  if (!mEnable) return false;
  if (mActiveNote) {
    ++mActiveRef;
  } else {
    mActiveNote = std::make_unique<TPlxHistoryNote>(this);
    mActiveRef = 1;
  }
  mActiveNote->AddTarget(Target);
  return true;
}

void TPlxHistory::EndChange() {
  if (!mEnable) return;
  // Reached when AbortChange has discarded the note inside nested changes; the EndChange calls of
  // the outer levels then find nothing to close.
  if (!mActiveNote) {
    mActiveRef = 0;
    return;
  }
  if (--mActiveRef > 0) return;
  mActiveRef = 0;
  // A note without entries would be an undo step that changes nothing, so it is not added to the
  // list.
  if (mActiveNote->NameValue().isEmpty()) {
    AbortChange();
  } else {
    // Ownership passes to Add, and the history has no open note any more while Add drops and
    // trims.
    Add(mActiveNote.release());
  }
}

void TPlxHistory::AbortChange() {
  if (!mEnable) return;
  mActiveRef = 0;
  if (!mActiveNote) return;
  // The note leaves before it runs: nothing recorded while it is undone can join it.
  std::unique_ptr<TPlxHistoryNote> note = std::move(mActiveNote);
  note->DoAction(fha_Undo);
}

void TPlxHistory::Undo() {
  // With Current 3 the note at index 2 runs. Current is lowered before OnAction is called, so a
  // handler already sees the new state; with nothing to undo no handler is called.
  if (mCurrent == 0) return;
  --mCurrent;
  mNotes[static_cast<size_t>(mCurrent)]->DoAction(fha_Undo);
  if (OnAction) OnAction(this, fha_Undo);
}

void TPlxHistory::Redo() {
  if (mCurrent >= Count()) return;
  mNotes[static_cast<size_t>(mCurrent)]->DoAction(fha_Redo);
  // Current is the index of the next note to redo, so it is raised only after that note has run,
  // but still before OnAction.
  ++mCurrent;
  if (OnAction) OnAction(this, fha_Redo);
}

// Takes ownership at once. With Depth 0 the note is applied and freed before Add returns, so Item
// must not be used afterwards.
void TPlxHistory::Add(TPlxHistoryNote* Item) {
  std::unique_ptr<TPlxHistoryNote> note(Item);
  // Must come before the append: Current is still the old value, so a note appended first would
  // itself lie above it and be dropped.
  DropRedo();
  mNotes.push_back(std::move(note));
  TrimToDepth();
  mCurrent = Count();
}

void TPlxHistory::Remove(TPlxHistoryNote* Item) {
  const auto it = std::find_if(mNotes.begin(), mNotes.end(), [Item](const auto& note) { return note.get() == Item; });
  if (it != mNotes.end()) mNotes.erase(it);
  DropRedo();
  TrimToDepth();
  mCurrent = Count();
}

void TPlxHistory::Clear() {
  mNotes.clear();
  mCurrent = 0;
}

// Works from the newest note down: with Current 3 and five notes, note 4 goes before note 3.
void TPlxHistory::DropRedo() {
  while (Count() > mCurrent) {
    std::unique_ptr<TPlxHistoryNote> note = std::move(mNotes.back());
    // The note is out of the list before it runs, so the loop still comes to an end when the
    // action throws.
    mNotes.pop_back();
    try {
      note->DoAction(fha_Abort);
    } catch (...) {
      // A note that fails to drop its objects is removed all the same.
    }
  }
}

void TPlxHistory::TrimToDepth() {
  while (Count() > mDepth) {
    // The oldest notes go first, and with fha_Apply: their changes stand and can no longer be
    // undone. With Depth 100 the 101st note pushes out the note at index 0.
    std::unique_ptr<TPlxHistoryNote> note = std::move(mNotes.front());
    mNotes.erase(mNotes.begin());
    if (mCurrent > 0) --mCurrent;
    try {
      note->DoAction(fha_Apply);
    } catch (...) {
      // A note that fails to apply is removed all the same.
    }
  }
  mCurrent = Count();
}

void RegisterPlxHistoryClasses() {
  RegisterPlxClass(TPlxHistoryNote::StaticClassName(), nullptr);
  RegisterPlxClass(TPlxHistory::StaticClassName(), nullptr);
}
