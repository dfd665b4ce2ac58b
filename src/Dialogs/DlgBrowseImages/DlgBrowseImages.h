// TFormImageBrowser: the modal picture browser from which the preset editor's choosers pick a texture
// mask, a light picture or a toning picture among the program's "Data/EffTextures/" pictures. The
// editor uses it in this order: set LoadFromParam and SelectImage, FillCatalog, exec; after the
// answer 1 it reads SelectedFile.
//
// The window itself is still to come: until it is, exec answers 2 (as "Отмена" does) and Available
// says false, so the choosers stay disabled and change nothing.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class TFormImageBrowser : public QDialog {
  Q_OBJECT
public:
  explicit TFormImageBrowser(QWidget* Owner = nullptr);

  // The picture set: 0 texture masks, 1 light pictures, 2 toning pictures.
  int32_t LoadFromParam = 0;
  // The picture shown selected when the browser opens (a full path).
  QString SelectImage;

  // The folder of a picture set in the program folder ("/" at the end); empty outside 0 .. 2.
  static QString PathByParam(int32_t Param);
  // Whether the browser can be shown.
  static bool Available();
  void FillCatalog();
  // The full path of the selected picture, empty without one.
  QString SelectedFile() const { return FSelected; }

  int exec() override;

private:
  QString FSelected;
};
