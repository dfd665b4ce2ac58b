// Shared pieces of the export pages' tests: the shipped preset database with a fresh user folder.
#pragma once

#include <QTemporaryDir>

#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "foundation/vx_Consts.h"

// A presets page over the database the build ships, with a user folder of its own.
struct TShippedPresetsPage {
  TShippedPresetsPage() { Load(); }
  void Load() { Page.LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), UserFolder()); }
  QString UserFolder() const { return User.path() + QStringLiteral("/Presets/"); }
  QTemporaryDir User;
  TFramePagePresets Page;
};
