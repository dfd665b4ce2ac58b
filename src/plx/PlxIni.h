// An INI file held as a tree of engine objects: the document holds sections, a section holds keys.
// Loading and saving keep the file's order (see platform/base/IniFile.h for the format).
#pragma once

#include <QString>

#include "plx/PlxObject.h"

class TPlxIniKey : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxIniKey)

public:
  QString Name() const { return mName; }
  void SetName(const QString& Value) { mName = Value; }
  QString Value() const { return mValue; }
  void SetValue(const QString& Value) { mValue = Value; }

private:
  QString mName;
  QString mValue;
};

class TPlxIniSection : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxIniSection)

public:
  QString Name() const { return mName; }
  void SetName(const QString& Value) { mName = Value; }
  // The keys in file order, owned by the list.
  TPlxObjectList* Keys() const { return mKeys; }
  // The first key named Name exactly (letter case counts), or nil.
  TPlxIniKey* Find(const QString& Name) const;

protected:
  void Construct() override;
  void Destruct() override;

private:
  QString mName;
  TPlxObjectList* mKeys = nullptr;
};

class TPlxIni : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxIni)

public:
  // The sections in file order, owned by the list.
  TPlxObjectList* Sections() const { return mSections; }
  // The first section named Name exactly (letter case counts), or nil.
  TPlxIniSection* Find(const QString& Name) const;

  // Frees the sections and reads the file's sections and keys in file order. False, with no
  // sections, when the file cannot be read.
  virtual bool Load(const QString& FileName);
  // Writes every section with its keys (a section without keys is left out); the old file is
  // replaced only when the new one was written whole. False when it cannot be written.
  virtual bool Save(const QString& FileName);

protected:
  void Construct() override;
  void Destruct() override;

private:
  TPlxObjectList* mSections = nullptr;
};
