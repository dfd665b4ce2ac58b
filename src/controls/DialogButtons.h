#pragma once

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QString;

// A dialog's button row at the right: the default button ("ButtonSave") and "Отмена" ("ButtonCancel"),
// which rejects the dialog. With AcceptOnOk the default button accepts it; otherwise the dialog
// connects its own handler.
QHBoxLayout* DialogOkCancelRow(QDialog* Dialog, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel,
                               bool AcceptOnOk = true);
