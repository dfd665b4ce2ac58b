/*
 * Asks for a name and stores the host's current effect chain as a new preset file, then adds a
 * "key=name" line to the names file, where the key is the preset file's base name. The preset is
 * written first, so a failed save leaves no name behind, while a failed name write still leaves a
 * usable preset. The dialog closes with 1 after saving and with 2 on the cancel button.
 */
#include "Dialogs/DlgSavePresets/DlgSavePresets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSysInfo>
#include <QVBoxLayout>
#include <chrono>

#include "engine/effects/EffectsManager.h"
#include "foundation/StringCrc32.h"
#include "foundation/DesktopShell.h"
#include "platform/base/AtomicFile.h"

TFormSavePreset::TFormSavePreset(IEffectEditorHost& Host, const QString& UserFolder, QWidget* Owner)
    : QDialog(Owner), FHost(Host), FUserFolder(UserFolder) {
  setObjectName(QStringLiteral("FormSavePreset"));
  setWindowTitle(QStringLiteral("Сохранение пресета"));
  auto* box = new QVBoxLayout(this);
  box->addWidget(new QLabel(QStringLiteral("Введите имя пресета:"), this));
  EditPresetName = new QLineEdit(this);
  EditPresetName->setObjectName(QStringLiteral("EditPresetName"));
  EditPresetName->setMinimumWidth(300);
  box->addWidget(EditPresetName);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  BtnSave = new QPushButton(QStringLiteral("Сохранить"), this);
  BtnSave->setObjectName(QStringLiteral("BtnSave"));
  BtnSave->setDefault(true);
  BtnCancel = new QPushButton(QStringLiteral("Отмена"), this);
  BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
  buttons->addWidget(BtnSave);
  buttons->addWidget(BtnCancel);
  box->addLayout(buttons);
  connect(BtnSave, &QPushButton::clicked, this, [this] { BtnSaveClick(); });
  // 2 is neither of QDialog's own results, so the cancel button can be told from Escape, which
  // gives 0.
  connect(BtnCancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormSavePreset::BtnSaveClick() {
  // A typed name keeps its blanks but never a line break: the name file holds one line per preset.
  QString typed = EditPresetName->text();
  typed.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  // Only the check trims: "  My preset " passes and is stored with its blanks.
  if (typed.trimmed().isEmpty()) {
    MsgBox(QStringLiteral("Вы должны ввести имя сохраняемого пресета"), MB_ICONINFORMATION);
    return;
  }
  TVideoEffectsManager* chain = FHost.HostEffects();
  // With no clips or no chain there is nothing to save; the dialog still closes with 1 and
  // SavedFile() keeps its earlier value. A caller that needs the file should look at SavedFile(),
  // not at the result alone.
  if (FHost.HostClipCount() == 0 || !chain) {
    done(1);
    return;
  }
  const QString folder = FUserFolder + QStringLiteral("UserPresets/");
  QDir().mkpath(folder);
  const QString serial = QString::number(StringCrc32(QString::fromLatin1(QSysInfo::machineUniqueId())));
  // Milliseconds of the steady clock, whose starting point is unspecified and may change with a
  // restart. A value can therefore come up again, which is why the loop below tests for an
  // existing file.
  uint64_t tick = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  QString file;
  do {
    // With serial 123 and tick 5000 the first try is "1235000.eff"; if that exists, "1235001.eff"
    // is next.
    file = folder + serial + QString::number(tick) + QStringLiteral(".eff");
    ++tick;
  } while (QFileInfo::exists(file));
  try {
    chain->SavePresetToFile(file);
  } catch (...) {
    MsgBox(QStringLiteral("Не удалось сохранить пресет: ") + file, MB_ICONERROR);
    return;
  }
  // Set only after the chain was written, so SavedFile() never names a file whose save threw.
  FSavedFile = file;
  QString names;
  const QString namesFile = FUserFolder + QStringLiteral("UserNames.dat");
  if (QFile in(namesFile); in.open(QIODevice::ReadOnly)) names = QString::fromUtf8(in.readAll());
  // Without this a last line lacking its line break would run together with the new one. A names
  // file that is missing or cannot be opened reads as empty text.
  if (!names.isEmpty() && !names.endsWith(QLatin1Char('\n'))) names += QLatin1Char('\n');
  names += QFileInfo(file).completeBaseName() + QLatin1Char('=') + typed + QLatin1Char('\n');
  try {
    // The whole text is written anew, old lines included, and takes effect with Commit.
    TAtomicFile out(namesFile);
    out.Open();
    out.Device()->write(names.toUtf8());
    out.Commit();
    out.Close();
  } catch (...) {
    // The old name file stays; the preset shows under its key.
  }
  done(1);
}
