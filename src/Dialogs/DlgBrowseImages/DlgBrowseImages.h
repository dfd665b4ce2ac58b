// TFormImageBrowser: the modal picture browser from which the preset editor's choosers pick a texture
// mask, a light picture or a toning picture among the program's "Data/EffTextures/" pictures, sorted
// into category folders. The caller sets LoadFromParam and SelectImage, runs FillCatalog, shows it
// modally and, after the answer 1, reads SelectedFile.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstdint>

class QListWidget;
class QPushButton;
class TImageEnMView;

class TFormImageBrowser : public QDialog {
  Q_OBJECT
public:
  explicit TFormImageBrowser(QWidget* Owner = nullptr);

  // The picture set: 0 texture masks, 1 light pictures, 2 toning pictures, any other value the whole
  // texture folder.
  int32_t LoadFromParam = 0;
  // The picture shown selected when the browser opens (a full path).
  QString SelectImage;
  // The category that holds SelectImage (0 when none).
  int32_t SelectCat = 0;
  // The category folders in the order the folder listed them.
  QStringList StaBox;

  // The folder of a picture set in the program folder ("/" at the end).
  static QString PathByParam(int32_t Param);
  // Whether the browser can be shown.
  static bool Available() { return true; }
  // The categories of the set (folders only; a link that leads out of the set is left out), the one of
  // SelectImage chosen, its pictures shown.
  void FillCatalog();
  // The chosen category's pictures, SelectImage's selected there (the last of its name), else the first.
  void StaBoxClick();
  // The thumbnails' horizontal border spreads the spare width over the columns.
  void FormResize();
  // The full path of the selected picture, empty without one.
  QString SelectedFile() const;

  QListWidget* PuBox = nullptr;
  TImageEnMView* TempView = nullptr;
  QPushButton* BtnOk = nullptr;
  QPushButton* BtnCancel = nullptr;

protected:
  void resizeEvent(QResizeEvent* Event) override;
};
