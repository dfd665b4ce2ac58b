// The camera button's windows answered as a user answers them.
#pragma once

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <functional>

#include "Dialogs/DlgFinalSave/DlgFinalSave.h"
#include "support/ModalSupport.h"

// Runs Press (which opens the save dialog modally) and answers its windows: the file dialog with
// Cancel, or accepted in Dir with File typed (empty: the proposed name as it stands); the "saved"
// window is closed. Returns how often the "saved" window came.
inline int AnswerFrameSave(const std::function<void()>& Press, bool Save, const QString& Dir, const QString& File) {
  int Saved = 0;
  AnswerModalsDuring<QDialog>(Press, [&](QDialog* D) {
    if (auto* Files = qobject_cast<QFileDialog*>(D)) {
      if (!Save) return Files->reject();
      Files->setDirectory(Dir);
      if (!File.isEmpty()) Files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(File);
      static_cast<QDialog*>(Files)->accept();
    } else if (qobject_cast<TFormFinalSave*>(D)) {
      ++Saved;
      D->reject();
    } else {
      D->done(-99);
    }
  });
  return Saved;
}
