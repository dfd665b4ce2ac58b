// The per-user registry branch, kept in an INI file through QSettings:
// "VLM Software/TessaroMEDIA.conf" in the user's configuration folder.
//
// The program's key "\Software\VLM Software\TessaroMEDIA" is the top level of that file and its
// sub-keys ("Settings", "WebCamSettings" ...) are groups. Any other key of the current user's branch
// is kept under the group "HKCU" followed by its path. Key and value names compare without regard to
// case, as the registry does.
#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

#include <optional>

#include "platform/base/DateTimeUtils.h"
#include "platform/base/Exceptions.h"

using HKEY = uintptr_t;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;

class TRegistry {
public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Only the current user's branch exists here; other roots open nothing.
  HKEY RootKey = HKEY_CURRENT_USER;

  // Opens Key: absolute when it starts with "\", else below the key now open. With CanCreate a
  // missing key is created; without it a missing key is not opened. False when nothing opened.
  bool OpenKey(const QString& Key, bool CanCreate);
  bool OpenKeyReadOnly(const QString& Key) { return OpenKey(Key, false); }
  // Writes pending changes to the file and closes the key.
  void CloseKey();
  bool HasCurrentKey() const { return FOpen; }
  // The path of the open key, without a leading "\".
  QString CurrentPath() const { return FPath; }

  bool KeyExists(const QString& Key);
  bool DeleteKey(const QString& Key);
  QStringList GetKeyNames();
  QStringList GetValueNames();

  bool ValueExists(const QString& Name);
  bool DeleteValue(const QString& Name);

  // Readers without a default behave like the registry's: a missing string reads "", a missing
  // or malformed number raises ERegistryException. The readers with a default never raise.
  QString ReadString(const QString& Name);
  QString ReadString(const QString& Name, const QString& Default);
  int32_t ReadInteger(const QString& Name);
  int32_t ReadInteger(const QString& Name, int32_t Default);
  bool ReadBool(const QString& Name);
  bool ReadBool(const QString& Name, bool Default);
  double ReadFloat(const QString& Name);
  double ReadFloat(const QString& Name, double Default);
  TDateTime ReadDateTime(const QString& Name) { return ReadFloat(Name); }
  TDateTime ReadDateTime(const QString& Name, TDateTime Default) { return ReadFloat(Name, Default); }

  // Writers raise ERegistryException when no key is open.
  void WriteString(const QString& Name, const QString& Value);
  void WriteInteger(const QString& Name, int32_t Value);
  void WriteBool(const QString& Name, bool Value);
  void WriteFloat(const QString& Name, double Value);
  void WriteDateTime(const QString& Name, TDateTime Value) { WriteFloat(Name, Value); }

  // The file behind the registry. Tests point it at a file of their own; an empty name restores
  // the per-user file.
  static void SetFileName(const QString& fileName);
  static QString FileName();

private:
  QSettings& Settings();
  // The QSettings group of a key path ("" for the program's key), with stored spellings.
  QString GroupOf(const QStringList& parts);
  QString StoredKeyName(const QString& group, const QString& name);
  QString StoredGroupName(const QString& parent, const QString& name);
  bool GroupExists(const QString& group);
  QStringList Resolve(const QString& key) const;
  std::optional<QString> RawValue(const QString& Name);
  void RequireOpen(const QString& Name) const;

  std::unique_ptr<QSettings> FSettings;
  QString FFileName;
  QString FPath;   // key path as opened, "\"-separated
  QString FGroup;  // QSettings group of the open key
  bool FOpen = false;
};
