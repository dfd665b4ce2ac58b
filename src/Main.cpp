#include "Main.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QStringLiteral("TessaroMEDIA"));
  resize(1280, 800);
}

TMainForm::~TMainForm() = default;
