// The title display-time window: how long a full-frame title is shown, over its first page, with a
// box that gives the same time to other titles. It changes nothing itself and hands the time back
// to its caller.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class TPlxProjectView;
class TsVxDecimalSpinEdit;

class TFormCutTitles : public QDialog {
  Q_OBJECT
public:
  explicit TFormCutTitles(QWidget* Owner = nullptr);
  // Writes the window's state and bounds to the settings.
  ~TFormCutTitles() override;

  // Shows the window modally over the title's document and answers the modal result (1 accepted,
  // 2 cancelled); accepted, Duration (ms) and ApplyAll take what the window shows, else they stay.
  int32_t ShowModalEx(const QString& Title, const QString& TemplateData, int64_t& Duration, bool& ApplyAll);
  // What ShowModalEx does before the window shows.
  void Prepare(const QString& Title, const QString& TemplateData, int64_t Duration);
  // The preview's document from TemplateData: an empty text gives one empty 720 x 408 page, a text
  // that cannot be read its first page without layers.
  void LoadPreview(const QString& TemplateData);
  // The time shown in ms: the value (the minimum below it, the maximum at or above it) x 1000,
  // halves to even.
  int64_t ResultDuration() const;
  // "Отмена", Escape and the window's close button: the modal result 2.
  void reject() override;

  TPlxProjectView* ProjectViewMenu = nullptr;
  QLabel* LabelDuration = nullptr;
  TsVxDecimalSpinEdit* EditDuration = nullptr;
  QLabel* LabelTime = nullptr;
  QCheckBox* CheckBoxApplyAll = nullptr;
  QPushButton* ButtonSave = nullptr;
  QPushButton* ButtonClose = nullptr;
};
