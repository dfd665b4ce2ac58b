// Shared pieces of the export pages' tests: the shipped preset database with a fresh user folder.
#pragma once

#include <QLabel>
#include <QTemporaryDir>
#include <functional>

#include "foundation/MessageDialog.h"
#include "support/ModalSupport.h"

#include "Dialogs/DlgCreateVideo/FramePresets.h"
#include "foundation/Consts.h"

// A presets page over the database the build ships, with a user folder of its own.
struct TShippedPresetsPage {
  TShippedPresetsPage() { Load(); }
  void Load() { Page.LoadDataBaseFrom(AppPath + QStringLiteral("Presets/"), UserFolder()); }
  QString UserFolder() const { return User.path() + QStringLiteral("/Presets/"); }
  QTemporaryDir User;
  TFramePagePresets Page;
};

// The text of the message box Act opens, answered with Answer; empty when none opens.
inline QString ShownMessage(const std::function<void()>& Act, int32_t Answer = IDOK) {
  QString shown;
  WithModal<TMessageForm, int>(
      [&] {
        Act();
        return 0;
      },
      [&](TMessageForm* Box) {
        shown = Box->findChild<QLabel*>(QStringLiteral("Message"))->text();
        Box->done(Answer);
      });
  return shown;
}
