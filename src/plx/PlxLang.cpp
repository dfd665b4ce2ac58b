/*
 * Keeps one global table of language strings on top of an INI object: the table is created and
 * freed here, loaded from and saved to a file, and read or changed by section and key. Reading and
 * changing both go through FindKey, so neither adds a section or a key. The INI object exists from
 * Construct to Destruct, and the methods between use it without a test.
 */
#include "plx/PlxLang.h"

TPlxLang* PlxLanguage = nullptr;

void CreatePlxLanguage() {
  // Frees an earlier table first, so a second call replaces the instance instead of leaking it.
  FreePlxLanguage();
  PlxLanguage = TPlxLang::Create(nullptr);
}

void FreePlxLanguage() {
  if (PlxLanguage) PlxLanguage->Free();
  PlxLanguage = nullptr;
}

void TPlxLang::Construct() {
  TPlxObject::Construct();
  mIni = TPlxIni::Create(this);
  mIgnoreList.clear();
  mStringList = {QStringLiteral("Caption"), QStringLiteral("Hint")};
  mIntegerList = {QStringLiteral("ItemIndex")};
  mExtendedList.clear();
}

void TPlxLang::Destruct() {
  mIgnoreList.clear();
  mStringList.clear();
  mIntegerList.clear();
  mExtendedList.clear();
  if (mIni) mIni->Free();
  mIni = nullptr;
  TPlxObject::Destruct();
}

bool TPlxLang::Load(const QString& FileName) { return mIni->Load(FileName.isEmpty() ? mFileName : FileName); }

bool TPlxLang::Save(const QString& FileName) { return mIni->Save(FileName.isEmpty() ? mFileName : FileName); }

TPlxIniKey* TPlxLang::FindKey(const QString& Section, const QString& Key) const {
  const TPlxIniSection* section = mIni->Find(Section);
  return section ? section->Find(Key) : nullptr;
}

bool TPlxLang::GetValue(const QString& Section, const QString& Key, QString& Value) const {
  const TPlxIniKey* key = FindKey(Section, Key);
  if (!key) return false;
  const QString text = key->Value().trimmed();
  if (text.isEmpty()) return false;
  Value = text;
  return true;
}

bool TPlxLang::SetValue(const QString& Section, const QString& Key, const QString& Value) {
  TPlxIniKey* key = FindKey(Section, Key);
  if (!key) return false;
  key->SetValue(Value);
  return true;
}

void RegisterPlxLangClasses() { RegisterPlxClass<TPlxLang>(); }
