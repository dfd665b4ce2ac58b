/*
 * Converts between a tree of engine objects and the plain records of ReadIniFile and WriteIniFile.
 * Load empties the tree and rebuilds it, each new object being created with its list as owner;
 * Save walks the same lists to collect records and writes them in one call. Exceptions in either
 * become a false result.
 */
#include "plx/PlxIni.h"

#include "platform/base/IniFile.h"

namespace {

// The first item of List that is a T named Name exactly.
template <class T>
T* FindNamed(const TPlxObjectList* List, const QString& Name) {
  // Duplicate names are allowed in the list; the earliest wins, and items of another class are
  // passed over.
  for (TPlxObject* item : List->Items())
    if (auto* found = dynamic_cast<T*>(item); found && found->Name() == Name) return found;
  return nullptr;
}

}  // namespace

// --- TPlxIniSection -------------------------------------------------------------------------------

void TPlxIniSection::Construct() {
  TPlxObject::Construct();
  mKeys = TPlxObjectList::Create(this);
}

void TPlxIniSection::Destruct() {
  // The list is freed while the base object is still intact, in the reverse order of Construct.
  if (mKeys) mKeys->Free();
  mKeys = nullptr;
  TPlxObject::Destruct();
}

TPlxIniKey* TPlxIniSection::Find(const QString& Name) const { return FindNamed<TPlxIniKey>(mKeys, Name); }

// --- TPlxIni --------------------------------------------------------------------------------------

void TPlxIni::Construct() {
  TPlxObject::Construct();
  mSections = TPlxObjectList::Create(this);
}

void TPlxIni::Destruct() {
  if (mSections) mSections->Free();
  mSections = nullptr;
  TPlxObject::Destruct();
}

TPlxIniSection* TPlxIni::Find(const QString& Name) const { return FindNamed<TPlxIniSection>(mSections, Name); }

bool TPlxIni::Load(const QString& FileName) {
  try {
    // Cleared before reading, so a file that cannot be read leaves no old sections behind.
    mSections->Clear(true);
    TIniSections sections;
    if (!ReadIniFile(FileName, sections)) return false;
    for (const TIniSection& section : sections) {
      TPlxIniSection* item = TPlxIniSection::Create(mSections);
      item->SetName(section.Name);
      for (const TIniKey& key : section.Keys) {
        TPlxIniKey* entry = TPlxIniKey::Create(item->Keys());
        entry->SetName(key.Name);
        entry->SetValue(key.Value);
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

bool TPlxIni::Save(const QString& FileName) {
  try {
    TIniSections sections;
    for (TPlxObject* item : mSections->Items()) {
      auto* section = dynamic_cast<TPlxIniSection*>(item);
      if (!section) continue;
      // The reference stays valid while keys are added, because sections grows again only in the
      // next pass.
      TIniSection& out = sections.emplace_back(TIniSection{section->Name(), {}});
      for (TPlxObject* keyItem : section->Keys()->Items())
        if (auto* key = dynamic_cast<TPlxIniKey*>(keyItem)) out.Keys.push_back({key->Name(), key->Value()});
    }
    // Failure is noticed only as an exception; no result is examined.
    WriteIniFile(FileName, sections);
    return true;
  } catch (...) {
    return false;
  }
}

void RegisterPlxIniClasses() {
  RegisterPlxClass<TPlxIniKey>();
  RegisterPlxClass<TPlxIniSection>();
  RegisterPlxClass<TPlxIni>();
}
