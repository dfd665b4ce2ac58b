/*
 * Runs the life cycle of the engine's objects, keeps them in ordered lists and holds the registry
 * that finds a class by name. An object created with a list as owner joins it before Construct and
 * leaves it in Free, so objects end through Free and not through a plain delete. Index is not
 * stored but looked up in the owning list, where a higher index is nearer the front. InitPlxEngine
 * has to fill the registry before classes are looked up by name, and FinalizePlxEngine empties it
 * again.
 */
#include "plx/PlxObject.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "plx/PlxLang.h"
#include "plx/PlxManagerFolder.h"

namespace {

// The running number of unique names. 64 bits wide and atomic: documents may be built on worker
// threads, and the number neither wraps nor repeats.
std::atomic<int64_t> gUniqueNameCounter{0};

// The list is created at the first call, so it exists even for a registration made during static
// initialisation. It has no lock: register and clear only while no other thread looks up classes.
std::vector<TPlxClassInfo>& ClassList() {
  static std::vector<TPlxClassInfo> list;
  return list;
}

}  // namespace

// --- TPlxObject ---------------------------------------------------------------------------------

void TPlxObject::RunCreate(TPlxObject* AOwner) {
  // fetch_add answers the number before the addition, so the first name after InitPlxEngine ends
  // in "_1". Relaxed order is enough, since the numbers only need to differ.
  const int64_t number = gUniqueNameCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  mUniqueName = ClassName() + QLatin1Char('_') + QString::number(number);
  // Has to be set before Attach, which finds the list through mOwner.
  mOwner = AOwner;
  try {
    Attach();
    try {
      Construct();
    } catch (...) {
      AfterConstruct();
      throw;
    }
    AfterConstruct();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      // Runs Destruct on an object whose Construct stopped halfway, so Destruct overrides must
      // cope with members that were never set up. The object is deleted here; the caller gets only
      // the exception.
      Free();
    } catch (...) {
      // The failure of the construction is what the caller hears about.
    }
    std::rethrow_exception(failure);
  }
}

// Detach and the deletion happen even when Destruct throws, and the first exception is passed on
// at the end. It is held in a local variable because no member may be touched after "delete this",
// which also means the object must live on the heap.
void TPlxObject::Free() {
  std::exception_ptr failure;
  try {
    BeforeDestruct();
    Destruct();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    Detach();
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  delete this;
  if (failure) std::rethrow_exception(failure);
}

// Made on first request. The object holds the shared pointer and callers get a weak one, so the
// token expires when the object is deleted.
std::weak_ptr<const void> TPlxObject::AliveToken() const {
  if (!mAlive) mAlive = std::make_shared<const int>(0);
  return mAlive;
}

// Null both without an owner and with an owner that is not a list; such an object is in no list
// and its index is -1.
TPlxObjectList* TPlxObject::OwnerList() const { return dynamic_cast<TPlxObjectList*>(mOwner); }

void TPlxObject::Attach() {
  if (TPlxObjectList* list = OwnerList()) list->Add(this);
}

void TPlxObject::Detach() {
  if (TPlxObjectList* list = OwnerList()) list->Remove(this);
}

int32_t TPlxObject::GetIndex() const {
  const TPlxObjectList* list = OwnerList();
  return list ? list->IndexOf(this) : -1;
}

void TPlxObject::SetIndex(int32_t Value) {
  const int32_t old = GetIndex();
  if (Value != old) DoSetIndex(Value, old);
}

void TPlxObject::DoSetIndex(int32_t Value, int32_t /*Old*/) {
  // Value arrives here unclamped and Move limits it: 99 in a list of three puts the object at 2.
  if (TPlxObjectList* list = OwnerList()) list->Move(this, Value);
}

void TPlxObject::SetDelete(bool Value) {
  const bool old = GetDelete();
  if (Value != old) DoSetDelete(Value, old);
}

void TPlxObject::DoSetDelete(bool /*Value*/, bool /*Old*/) {}

// AfterAssign follows DoAssign on success and on failure, so what BeforeAssign started can be
// ended there. If BeforeAssign itself throws, AfterAssign is not called.
void TPlxObject::Assign(TPlxObject* From, TPlxObject* Target) {
  BeforeAssign(From, Target);
  try {
    DoAssign(From, Target);
  } catch (...) {
    AfterAssign(From, Target);
    throw;
  }
  AfterAssign(From, Target);
}

void TPlxObject::BeforeAssign(TPlxObject* /*From*/, TPlxObject* /*Target*/) {}
void TPlxObject::DoAssign(TPlxObject* /*From*/, TPlxObject* /*Target*/) {}
void TPlxObject::AfterAssign(TPlxObject* /*From*/, TPlxObject* /*Target*/) {}

// True when an item not marked deleted stands at a higher index, so that ToUp has something to
// pass. In A, B, C with C deleted it is true for A and false for B.
bool TPlxObject::IsFront() const {
  const TPlxObjectList* list = OwnerList();
  if (!list) return false;
  const int32_t index = list->IndexOf(this);
  if (index < 0) return false;
  for (int32_t i = index + 1; i < list->Count(); ++i)
    if (!list->Item(i)->Delete()) return true;
  return false;
}

bool TPlxObject::IsBack() const {
  const TPlxObjectList* list = OwnerList();
  if (!list) return false;
  const int32_t index = list->IndexOf(this);
  for (int32_t i = 0; i < index; ++i)
    if (!list->Item(i)->Delete()) return true;
  return false;
}

void TPlxObject::ToFront() {
  if (TPlxObjectList* list = OwnerList()) SetIndex(list->Count() - 1);
}

void TPlxObject::ToBack() {
  if (OwnerList()) SetIndex(0);
}

// Deleted items are jumped over in one step: with X deleted in A, X, B, moving A up goes to index
// 2 and gives X, B, A.
void TPlxObject::ToUp() {
  const TPlxObjectList* list = OwnerList();
  if (!list) return;
  const int32_t index = list->IndexOf(this);
  if (index < 0) return;
  for (int32_t i = index + 1; i < list->Count(); ++i)
    if (!list->Item(i)->Delete()) {
      SetIndex(i);
      return;
    }
}

void TPlxObject::ToDown() {
  const TPlxObjectList* list = OwnerList();
  if (!list) return;
  const int32_t index = list->IndexOf(this);
  for (int32_t i = 0; i < index; ++i)
    if (!list->Item(i)->Delete()) {
      SetIndex(i);
      return;
    }
}

// --- TPlxObjectList -----------------------------------------------------------------------------

TPlxObject* TPlxObjectList::Item(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return mItems[static_cast<size_t>(Index)];
}

int32_t TPlxObjectList::GetValidCount() const {
  int32_t result = 0;
  for (const TPlxObject* item : mItems)
    if (!item->Delete()) ++result;
  return result;
}

int32_t TPlxObjectList::Add(TPlxObject* Item) {
  if (!Item) return -1;
  mItems.push_back(Item);
  return Count() - 1;
}

// An item that is not in the list is ignored. Clear relies on this, because it takes the item out
// before Free calls Remove through Detach.
void TPlxObjectList::Remove(TPlxObject* Item) {
  const auto it = std::find(mItems.begin(), mItems.end(), Item);
  if (it != mItems.end()) mItems.erase(it);
}

void TPlxObjectList::Move(TPlxObject* Item, int32_t Index) {
  const int32_t from = IndexOf(Item);
  if (from < 0) return;
  // The bounds are valid because an item was found, so Count is at least 1.
  const int32_t to = std::clamp(Index, 0, Count() - 1);
  if (from == to) return;
  const auto first = mItems.begin();
  // Rotating shifts the items between both places by one and keeps their order: in A, B, C, D,
  // moving A to 2 gives B, C, A, D, and moving D to 1 gives A, D, B, C.
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
}

int32_t TPlxObjectList::IndexOf(const TPlxObject* Item) const {
  const auto it = std::find(mItems.begin(), mItems.end(), Item);
  return it == mItems.end() ? -1 : static_cast<int32_t>(it - mItems.begin());
}

void TPlxObjectList::Clear(bool FreeItems) {
  // The list is read afresh at every round, so items that freeing one takes out of it do no harm.
  // If Free throws, the rest stay in the list.
  while (!mItems.empty()) {
    TPlxObject* item = mItems.back();
    mItems.pop_back();
    if (!FreeItems) continue;
    // An item held twice leaves the list at once, so that it is freed once.
    std::erase(mItems, item);
    item->Free();
  }
}

void TPlxObjectList::Sort() {
  std::vector<std::pair<int32_t, TPlxObject*>> keyed;
  keyed.reserve(mItems.size());
  // Indexes are collected before sorting, since for items owned by this list Index depends on the
  // very order being changed. The highest index comes first: 0, 2, 1 becomes 2, 1, 0.
  for (TPlxObject* item : mItems) keyed.emplace_back(item->Index(), item);
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t i = 0; i < keyed.size(); ++i) mItems[i] = keyed[i].second;
}

int TPlxObjectList::CompareByIndex(const TPlxObject* A, const TPlxObject* B) {
  if (!A || !B || A == B) return 0;
  return A->Index() > B->Index() ? -1 : 1;
}

void TPlxObjectList::Destruct() {
  // Items go while the list is still whole, because each one calls back into its owner as it is
  // freed.
  Clear(true);
  TPlxObject::Destruct();
}

void TPlxObjectList::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxObjectList*>(From);
  // Assigning a list to itself has to stop here, or Clear would free the items about to be copied.
  if (!from || from == this || !TargetAccepts<TPlxObjectList>(Target)) return;
  Clear(true);
  for (int32_t i = 0; i < from->Count(); ++i) {
    TPlxObject* source = from->Item(i);
    // No Add is needed: with this list as owner, the copy enters it through Attach.
    TPlxObject* copy = source->NewInstance(this);
    copy->Assign(source, Target);
  }
}

// --- Class registry -----------------------------------------------------------------------------

int32_t RegisterPlxClass(const QString& ClassName, TPlxClassFactory Factory) {
  // Names are not checked for duplicates; FindPlxClass answers the earliest entry. Adding a class
  // may move the entries in memory, so a pointer from FindPlxClass must not be kept across a
  // registration.
  ClassList().push_back({ClassName, Factory});
  return static_cast<int32_t>(ClassList().size()) - 1;
}

const TPlxClassInfo* FindPlxClass(const QString& ClassName) {
  for (const TPlxClassInfo& info : ClassList())
    if (info.ClassName == ClassName) return &info;
  return nullptr;
}

void RegisterPlxObjectClasses() {
  RegisterPlxClass<TPlxObject>();
  RegisterPlxClass<TPlxObjectList>();
}

void InitPlxEngine() {
  // Clearing what an earlier call left behind makes a repeated initialisation possible. The
  // language goes before the manager, the reverse of their creation below.
  FreePlxLanguage();
  FreePlxManager();
  ClassList().clear();
  // Numbering starts again, so names are unique only among objects made since the last
  // initialisation.
  gUniqueNameCounter.store(0, std::memory_order_relaxed);
  RegisterPlxObjectClasses();
  RegisterPlxObjectExClasses();
  RegisterPlxHistoryClasses();
  RegisterPlxGraphicClasses();
  RegisterPlxGraphicExClasses();
  RegisterPlxGradientClasses();
  RegisterPlxImageClasses();
  RegisterPlxEffectClasses();
  RegisterPlxFilterClasses();
  RegisterPlxCollectionClasses();
  RegisterPlxTextClasses();
  RegisterPlxFillClasses();
  RegisterPlxStrokeClasses();
  RegisterPlxFormatClasses();
  RegisterPlxPackedClasses();
  RegisterPlxIniClasses();
  RegisterPlxLangClasses();
  RegisterPlxGridClasses();
  RegisterPlxLayerClasses();
  RegisterPlxViewClasses();
  RegisterPlxLayerShapeClasses();
  RegisterPlxPageClasses();
  CreatePlxManager();
  CreatePlxLanguage();
}

void FinalizePlxEngine() {
  FreePlxLanguage();
  FreePlxManager();
  ClassList().clear();
}
