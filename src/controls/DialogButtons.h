#pragma once

class QBoxLayout;
class QCheckBox;
class QDialog;
class QLabel;
class TsVxDecimalSpinEdit;
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// A dialog's button row at the right: the default button ("ButtonSave") and "Отмена" ("ButtonCancel"),
// which rejects the dialog. With AcceptOnOk the default button accepts it; otherwise the dialog
// connects its own handler.
QHBoxLayout* DialogOkCancelRow(QDialog* Dialog, const QString& OkText, QPushButton*& Ok, QPushButton*& Cancel,
                               bool AcceptOnOk = true);

// The display-time row of the photo and title time windows: "Длительность показа:", the seconds
// box (LabelDuration, EditDuration: MinValue, up to 10800, steps of 0.5, two decimals), "сек.", the
// apply-to-all box with ApplyAllText and the dialog's "Применить" / "Отмена" (accepting left to the
// dialog).
struct TDisplayTimeRow {
  QHBoxLayout* Row = nullptr;
  QLabel* LabelDuration = nullptr;
  TsVxDecimalSpinEdit* EditDuration = nullptr;
  QLabel* LabelTime = nullptr;
  QCheckBox* CheckBoxApplyAll = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonClose = nullptr;
  // Hands the controls to a dialog's fields of the same names.
  template <typename TDialog>
  void AssignTo(TDialog& D) const {
    D.LabelDuration = LabelDuration;
    D.EditDuration = EditDuration;
    D.LabelTime = LabelTime;
    D.CheckBoxApplyAll = CheckBoxApplyAll;
    D.ButtonSave = ButtonSave;
    D.ButtonClose = ButtonClose;
  }
};
TDisplayTimeRow DisplayTimeRow(QDialog* Dialog, double MinValue, int MaxLength, const QString& ApplyAllText);

// The bottom bar (PanelBottom) of the text windows shown after a title or a text layer is added:
// "Не показывать этот диалог" (CheckBoxNoShow) at the left and the default button "Применить"
// (ButtonApply, no handler) at the right, Margin pixels in from the sides. Its layout takes more
// buttons after "Применить".
QWidget* NoShowApplyBar(QWidget* Parent, int Margin, QCheckBox*& NoShow, QPushButton*& Apply);

// The two headings of those text windows: "Замените текст на свой:" in large bold (LabelTitle) and
// the note that text layers can be changed later (LabelSubTitle); placed by the caller.
void TextWindowHeadings(QWidget* Parent, QLabel*& Title, QLabel*& SubTitle);
