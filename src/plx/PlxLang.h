// The language strings of the layer engine: a table of texts kept in an INI file and addressed by
// section and key, with the lists of the control property names that hold texts, integers and
// floating-point values. One instance, PlxLanguage, lives while the engine runs.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "plx/PlxIni.h"

class TPlxLang : public TPlxObject {
  PLX_OBJECT_CLASS(TPlxLang)

public:
  TPlxIni* Ini() const { return mIni; }
  // The file used by Load and Save when they get an empty name.
  QString FileName() const { return mFileName; }
  void SetFileName(const QString& Value) { mFileName = Value; }
  // Controls to leave alone; empty.
  QList<QObject*>& IgnoreList() { return mIgnoreList; }
  // The property names that hold texts ("Caption", "Hint"), integers ("ItemIndex") and
  // floating-point values (none).
  QStringList& StringList() { return mStringList; }
  QStringList& IntegerList() { return mIntegerList; }
  QStringList& ExtendedList() { return mExtendedList; }

  bool Load(const QString& FileName);
  bool Save(const QString& FileName);
  // True, with Value the key's text trimmed, when the section and the key exist (exact names) and
  // the trimmed text is not empty; otherwise false and Value unchanged.
  bool GetValue(const QString& Section, const QString& Key, QString& Value) const;
  // Sets the value of an existing key; false, and nothing added, when the section or key is missing.
  bool SetValue(const QString& Section, const QString& Key, const QString& Value);

protected:
  void Construct() override;
  void Destruct() override;

private:
  TPlxIniKey* FindKey(const QString& Section, const QString& Key) const;

  TPlxIni* mIni = nullptr;
  QString mFileName;
  QList<QObject*> mIgnoreList;
  QStringList mStringList;
  QStringList mIntegerList;
  QStringList mExtendedList;
};

// The engine's language table, made by InitPlxEngine and freed by FinalizePlxEngine.
extern TPlxLang* PlxLanguage;

void CreatePlxLanguage();
void FreePlxLanguage();
