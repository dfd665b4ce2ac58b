#include "plx/PlxObjectEx.h"

#include <QFileInfo>

#include "foundation/AppLog.h"
#include "plx/PlxPacked.h"
#include "plx/PlxXml.h"

// --- TPlxUpdateBracket ----------------------------------------------------------------------------

void TPlxUpdateBracket::EndUpdate(int32_t Level) {
  mUpdateLevel = std::max(mUpdateLevel, Level);
  --mUpdateCount;
  if (mUpdateCount < 0) {
    mUpdateCount = 0;
    return;
  }
  if (mUpdateCount == 0) RunUpdate();
}

void TPlxUpdateBracket::RunUpdate() {
  if (mUpdating) return;
  mUpdating = true;
  try {
    BeforeUpdate();
    std::exception_ptr failure;
    try {
      DoUpdate();
    } catch (...) {
      failure = std::current_exception();
    }
    AfterUpdate();
    if (failure) std::rethrow_exception(failure);
  } catch (...) {
    mUpdating = false;
    throw;
  }
  mUpdating = false;
}

void TPlxUpdateBracket::AfterUpdate() {
  // The owner runs now unless it is inside a bracket of its own, which runs it when it closes.
  if (auto* owner = dynamic_cast<TPlxUpdateBracket*>(UpdateOwner()))
    if (owner->UpdateCount() == 0) owner->RunUpdate();
  mUpdateLevel = 0;
}

void TPlxUpdateBracket::RaiseOwnerUpdateLevel() {
  if (mUpdateLevel <= 0) return;
  if (auto* owner = dynamic_cast<TPlxUpdateBracket*>(UpdateOwner())) owner->SetUpdateLevel(2);
}

// --- TPlxXmlStorage -------------------------------------------------------------------------------

bool TPlxXmlStorage::Load(const QString& FileName, TPlxPacked* Pack) {
  try {
    if (!QFileInfo(FileName).isFile()) return false;
    TPlxXml xml;
    xml.LoadFromFile(FileName);
    return Load(xml, Pack);
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::Save(const QString& FileName, TPlxPacked* Pack) {
  return SaveFile(FileName, Pack, TFileDurability::Synced);
}

bool TPlxXmlStorage::SaveFile(const QString& FileName, TPlxPacked* Pack, TFileDurability Durability) {
  try {
    TPlxXml xml;
    if (!Save(xml, Pack)) return false;
    // The document travels in the container under its bare file name.
    if (Pack && !Pack->FindBlockFile(FileName)) {
      TPlxPackedBlockFile* block = TPlxPackedBlockFile::Create(Pack);
      block->SrcName = FileName;
      block->DstName = QFileInfo(FileName).fileName();
    }
    xml.SaveToFile(FileName, Durability);
    return true;
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::Load(TPlxXml& Xml, TPlxPacked* Pack) {
  try {
    const TPlxXmlNote root = Xml.Root();
    return root && LoadNote(root, Pack);
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::Save(TPlxXml& Xml, TPlxPacked* Pack) {
  try {
    Xml.SetEncoding(QStringLiteral("utf-8"));
    TPlxXmlNote root = Xml.Root();
    return root && SaveNote(root, Pack);
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::SaveToString(QString& Str) {
  try {
    TPlxXml xml;
    if (!Save(xml, nullptr)) return false;
    Str = xml.SaveToString();
    return true;
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::LoadFromString(const QString& Str) {
  if (Str.isEmpty()) return false;
  try {
    TPlxXml xml;
    xml.LoadFromString(Str);
    return Load(xml, nullptr);
  } catch (...) {
    return false;
  }
}

// A part that cannot be written fails the whole document (its Save answers False): a document
// without that part would be taken for a complete one.
bool TPlxXmlStorage::SaveNote(TPlxXmlNote& Note, TPlxPacked* Pack) {
  Note.SetName(ClassName());
  SaveNoteProp(Note, Pack);
  return true;
}

bool TPlxXmlStorage::LoadNoteChild(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  try {
    const TPlxXmlNote child = Note.FindNote(ClassName());
    return child && LoadNote(child, Pack);
  } catch (...) {
    return false;
  }
}

bool TPlxXmlStorage::SaveNoteChild(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxXmlNote child = Note.CreateNote(ClassName());
  return SaveNote(child, Pack);
}

TPlxHistory* PlxOwnerHistory(const TPlxObject* Owner) {
  if (auto* object = dynamic_cast<const TPlxObject3*>(Owner)) return object->History;
  if (auto* list = dynamic_cast<const TPlxObjectList2*>(Owner)) return list->History;
  return nullptr;
}

// --- TPlxObject2 ----------------------------------------------------------------------------------

void TPlxObject2::SetForce(bool Value) {
  if (Value != mForce) DoSetForce(Value, mForce);
}

void TPlxObject2::DoSetForce(bool Value, bool /*Old*/) {
  mForce = Value;
  if (Value)
    BeginForce();
  else
    EndForce();
}


void TPlxObject2::BeforeAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject::BeforeAssign(From, Target);
  BeginUpdate();
}

void TPlxObject2::AfterAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject::AfterAssign(From, Target);
  EndUpdate(2);
}

// --- TPlxObject3 ----------------------------------------------------------------------------------

namespace {
const QString kCreate = QStringLiteral("Create");
const QString kDelete = QStringLiteral("Delete");
const QString kVisible = QStringLiteral("Visible");
const QString kEnable = QStringLiteral("Enable");
}  // namespace

void TPlxObject3::Attach() {
  History = PlxOwnerHistory(Owner());
  mHistoryDisable = false;
  if (History) {
    if (History->BeginChange(this)) History->ActiveNote()->SetValue(this, kCreate, int64_t{0}, int64_t{0}, false);
    // Nothing the object does while it is built is recorded.
    if (History->Enable()) {
      History->SetEnable(false);
      mHistoryDisable = true;
    }
  }
  TPlxObject2::Attach();
}

void TPlxObject3::AfterConstruct() {
  TPlxObject2::AfterConstruct();
  if (mHistoryDisable) {
    History->SetEnable(true);
    mHistoryDisable = false;
  }
  if (History) History->EndChange();
}

void TPlxObject3::BeginForce() {
  TPlxObject2::BeginForce();
  if (History) History->BeginChange(this);
}

void TPlxObject3::EndForce() {
  TPlxObject2::EndForce();
  if (History) History->EndChange();
}

void TPlxObject3::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  switch (Action) {
    case fha_Undo:
    case fha_Redo: {
      TPlxVariant value;
      const bool created = Note->GetValue(this, kCreate);
      // Undoing restores the deletion state from before the note, and undoing a creation hides the
      // object whatever else the note did to it; redoing runs the other way round.
      if (Action == fha_Redo && created) SetDelete(false);
      if (Note->GetValue(this, kDelete, Action, value)) SetDelete(PlxVariantToBool(value));
      if (Action == fha_Undo && created) SetDelete(true);
      break;
    }
    case fha_Apply:
      // The deletion can no longer be undone. Only an object that is deleted now goes: one that a
      // later change restored stays.
      if (Note->GetValue(this, kDelete) && GetDelete()) Free();
      break;
    case fha_Abort:
      // The creation can no longer be redone; the object, hidden by its undo, goes.
      if (Note->GetValue(this, kCreate) && GetDelete()) Free();
      break;
  }
}

// --- TPlxObject4 ----------------------------------------------------------------------------------

bool TPlxObject4::LoadNote(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  try {
    if (!Note || Note.Name() != ClassName()) return false;
    Bracketed(2, [&] { LoadNoteProp(Note, Pack); });
    return true;
  } catch (...) {
    return false;
  }
}

void TPlxObject4::LoadNoteProp(const TPlxXmlNote& /*Note*/, TPlxPacked* /*Pack*/) {}
void TPlxObject4::SaveNoteProp(TPlxXmlNote& /*Note*/, TPlxPacked* /*Pack*/) {}

// --- TPlxObject5 ----------------------------------------------------------------------------------

void TPlxObject5::Attach() {
  BeginUpdate();
  TPlxObject4::Attach();
}

void TPlxObject5::Construct() {
  TPlxObject4::Construct();
  mVisible = true;
  mEnable = true;
}

void TPlxObject5::AfterConstruct() {
  TPlxObject4::AfterConstruct();
  EndUpdate(2);
}

void TPlxObject5::DoAssign(TPlxObject* From, TPlxObject* Target) {
  TPlxObject4::DoAssign(From, Target);
  auto* from = dynamic_cast<TPlxObject5*>(From);
  if (!from || !TargetAccepts<TPlxObject5>(Target)) return;
  mDeleted = from->mDeleted;
  SetEnable(from->mEnable);
  if (!from->IsPage()) SetVisible(from->mVisible);
}

void TPlxObject5::SetVisible(bool Value) {
  if (Value != mVisible) DoSetVisible(Value, mVisible);
}

void TPlxObject5::SetEnable(bool Value) {
  if (Value != mEnable) DoSetEnable(Value, mEnable);
}

void TPlxObject5::DoSetVisible(bool Value, bool Old) {
  Bracketed(2, [&] {
    RecordChange(kVisible, TPlxVariant(Value), TPlxVariant(Old));
    mVisible = Value;
  });
}

void TPlxObject5::DoSetEnable(bool Value, bool Old) {
  Bracketed(2, [&] {
    RecordChange(kEnable, TPlxVariant(Value), TPlxVariant(Old));
    mEnable = Value;
  });
}

void TPlxObject5::DoSetDelete(bool Value, bool Old) {
  Bracketed(2, [&] {
    RecordChange(kDelete, TPlxVariant(Value), TPlxVariant(Old));
    // A deleted object is hidden and a restored one shown; the deletion's entry covers both.
    TPlxHistoryPause pause(History);
    mDeleted = Value;
    SetVisible(!Value);
  });
}

void TPlxObject5::DoHistoryAction(TPlxHistoryAction Action, TPlxHistoryNote* Note) {
  if (Action == fha_Undo || Action == fha_Redo) {
    TPlxVariant value;
    if (Note->GetValue(this, kVisible, Action, value)) mVisible = PlxVariantToBool(value);
    if (Note->GetValue(this, kEnable, Action, value)) mEnable = PlxVariantToBool(value);
  }
  TPlxObject4::DoHistoryAction(Action, Note);
}

void TPlxObject5::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject4::LoadNoteProp(Note, Pack);
  mVisible = Note.GetProperty(kVisible, true);
  mEnable = Note.GetProperty(kEnable, true);
}

void TPlxObject5::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  TPlxObject4::SaveNoteProp(Note, Pack);
  Note.SetProperty(kVisible, mVisible, true);
  Note.SetProperty(kEnable, mEnable, true);
}

// --- TPlxObject6 ----------------------------------------------------------------------------------

void TPlxObject6::BeginCache(TBitmap32* /*Surface*/, const TRect& /*Rect*/) { ++mCacheRef; }

void TPlxObject6::EndCache() {
  // An unbalanced close would leave the count below 0, and no later bracket would be the outermost.
  if (mCacheRef <= 0) {
    if (AppLog) AppLog->LogW(QStringLiteral("%1.EndCache: no cache bracket is open").arg(ClassName()));
    return;
  }
  --mCacheRef;
}

// --- TPlxObjectList2 ------------------------------------------------------------------------------

void TPlxObjectList2::Construct() {
  TPlxObjectList::Construct();
  History = PlxOwnerHistory(Owner());
}

bool TPlxObjectList2::LoadNote(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  try {
    if (!Note || Note.Name() != ClassName()) return false;
    LoadNoteProp(Note, Pack);
    return true;
  } catch (...) {
    return false;
  }
}

void TPlxObjectList2::LoadNoteProp(const TPlxXmlNote& Note, TPlxPacked* Pack) {
  Clear(true);
  for (const TPlxXmlNote& child : Note.ChildNodes()) {
    try {
      if (!child.IsElement()) continue;
      const TPlxClassInfo* info = FindPlxClass(child.Name());
      if (!info || !info->Create) continue;
      TPlxObject* item = info->Create(this);
      if (auto* storable = dynamic_cast<TPlxObject4*>(item)) storable->LoadNote(child, Pack);
    } catch (...) {
      // The item made before the failure stays, unread or partly read.
    }
  }
}

void TPlxObjectList2::SaveNoteProp(TPlxXmlNote& Note, TPlxPacked* Pack) {
  for (int32_t i = 0; i < Count(); ++i) {
    auto* item = dynamic_cast<TPlxObject4*>(Item(i));
    if (item && !item->Delete()) item->SaveNoteChild(Note, Pack);
  }
}

void RegisterPlxObjectExClasses() {
  RegisterPlxClass<TPlxObject2>();
  RegisterPlxClass<TPlxObject3>();
  RegisterPlxClass<TPlxObjectList2>();
}
