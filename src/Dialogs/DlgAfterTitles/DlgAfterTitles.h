// The window shown right after a title has been added: one field per text layer of the title's
// document (at most eight), and on "Применить" the changed texts go back into the document. It works
// on a private copy of the document; the caller gets the new document string back.
#pragma once

#include <QDialog>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TPlxLayerText;
class TPlxProjectView;

class TFormAfterTitles : public QDialog {
  Q_OBJECT
public:
  static constexpr int32_t kFieldCount = 8;

  explicit TFormAfterTitles(QWidget* Owner = nullptr);
  ~TFormAfterTitles() override;

  // Reads the document string (its media in TempDir) and fills the fields; true when the document
  // has at least one text layer. With TVFlag the texts are kept as they are and every multi-line
  // text gets a multi-line field of its own; without it they are trimmed (in the private copy).
  bool ReadFromLayersData(const QString& LayersData, const QString& TempDir, bool TVFlag);
  // Writes the changed fields into the text layers; when one changed, LayersData becomes the
  // document's new string and the answer is whether the document could be written. False, and
  // LayersData untouched, when nothing changed.
  bool ApplyToLayersData(QString& LayersData);

  // The text layers in reading order: pages in order, each page's layers in order.
  const std::vector<TPlxLayerText*>& TextLayers() const { return Layers; }
  // Whether the user asked not to see the window again.
  bool NoShow() const;

  QLabel* LabelTitle = nullptr;
  QLabel* LabelSubTitle = nullptr;
  std::array<QLineEdit*, kFieldCount> EditText{};
  std::array<QPlainTextEdit*, kFieldCount> MemoEditN{};
  QPlainTextEdit* MemoEdit = nullptr;
  QWidget* PanelBottom = nullptr;
  QCheckBox* CheckBoxNoShow = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonCancel = nullptr;

private:
  void FillTextFields();
  // Places a layer whose rectangle is empty or leaves the first page back inside that page.
  void FitIntoFirstPage(TPlxLayerText* Layer);

  bool fTVFlag = false;
  TPlxProjectView* Plx = nullptr;
  std::vector<TPlxLayerText*> Layers;
};
