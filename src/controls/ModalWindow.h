// Running a window of its own class modally, as the clip windows do: made over the active window,
// published through a pointer while it runs (cleared again however the run ends), opened, shown,
// handed its result, freed.
#pragma once

#include <QApplication>
#include <QDialog>
#include <cstdint>
#include <memory>

// Open(window) before the window shows; Done(window, result) after it closes, with 1 when it was
// accepted and 2 otherwise. Returns that result.
template <typename TForm, typename TOpen, typename TDone>
int32_t RunModalWindow(TForm*& Current, TOpen&& Open, TDone&& Done) {
  auto Form = std::make_unique<TForm>(QApplication::activeWindow());
  Current = Form.get();
  int32_t Result = 2;
  try {
    Open(*Form);
    Result = Form->exec() == QDialog::Accepted ? 1 : 2;
    Done(*Form, Result);
  } catch (...) {
    Current = nullptr;
    throw;
  }
  Current = nullptr;
  return Result;
}
