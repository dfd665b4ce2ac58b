/*
 * Builds the program's options window and fills its acceleration boxes from ProgramOptions and the
 * hardware probe. The constructor only creates and lays out the controls; FormCreate reads the
 * options and has to run afterwards, since it works on the boxes made there. Both walk the three
 * makers in the same order, NVIDIA, Intel, AMD, and that position is also the index handed to the
 * probe functions, so a change of order must be made in every one of these arrays.
 */
#include "Dialogs/DlgProgramOptions/DlgProgramOptions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "engine/media/HardwareProbe.h"
#include "controls/DialogButtons.h"
#include "foundation/Consts.h"

namespace {

// A maker's mark beside its box: the maker's name in its own colour.
QLabel* MakerMark(const QString& Name, const char* Colour, QWidget* Parent) {
  // Parent owns the label, so nobody has to delete it.
  auto* L = new QLabel(Name, Parent);
  L->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(Colour)));
  return L;
}

}  // namespace

TFormProgramOptions::TFormProgramOptions(QWidget* Owner) : QDialog(Owner) {
  setObjectName(QStringLiteral("FormProgramOptions"));
  setWindowTitle(QStringLiteral("Настройки программы"));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* Player = new QGroupBox(QStringLiteral("Настройки плеера:"), this);
  auto* PlayerBox = new QHBoxLayout(Player);
  auto* Left = new QLabel(QStringLiteral("Максимальная плавность\nвоспроизведения"), Player);
  auto* Right = new QLabel(QStringLiteral("Лучшее качество\nизображения"), Player);
  Right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  TrackBarQuality = new QSlider(Qt::Horizontal, Player);
  TrackBarQuality->setObjectName(QStringLiteral("TrackBarQuality"));
  // A tick every 45 divides 0 to 900 into 20 parts; an arrow key moves one tick and a page step
  // two. Ticks do not snap the handle, so dragging can leave any whole number in the range, for
  // example 100. Low values lie on the side labelled for smooth playback, high ones on the side
  // for picture quality.
  TrackBarQuality->setRange(0, 900);
  TrackBarQuality->setTickInterval(45);
  TrackBarQuality->setSingleStep(45);
  TrackBarQuality->setPageStep(90);
  TrackBarQuality->setTickPosition(QSlider::TicksBelow);
  PlayerBox->addWidget(Left);
  PlayerBox->addWidget(TrackBarQuality, 1);
  PlayerBox->addWidget(Right);

  auto* Gpu = new QGroupBox(QStringLiteral("Ускорение:"), this);
  auto* GpuGrid = new QGridLayout(Gpu);
  // Creates a box and gives it the object name by which it can be found or styled; placing it in a
  // layout is left to the code below.
  auto Box = [this](const char* Name, const QString& Caption, QWidget* Parent) {
    auto* C = new QCheckBox(Caption, Parent);
    C->setObjectName(QString::fromLatin1(Name));
    return C;
  };
  CheckBoxGPUNVidia = Box("CheckBoxGPUNVidia", QStringLiteral("Включить аппаратное ускорение NVIDIA® "), Gpu);
  CheckBoxGPUIntel = Box("CheckBoxGPUIntel", QStringLiteral("Включить аппаратное ускорение Intel® "), Gpu);
  CheckBoxGPUAmd = Box("CheckBoxGPUAmd", QStringLiteral("Включить аппаратное ускорение AMD® "), Gpu);
  ImageGPUNVidia = MakerMark(QStringLiteral("NVIDIA"), "#76b900", Gpu);
  ImageGPUIntel = MakerMark(QStringLiteral("intel"), "#3b9be8", Gpu);
  ImageGPUAmd = MakerMark(QStringLiteral("AMD"), "#ed1c24", Gpu);
  // Index i pairs a box with its mark and gives both their grid row.
  QCheckBox* Boxes[3] = {CheckBoxGPUNVidia, CheckBoxGPUIntel, CheckBoxGPUAmd};
  QLabel* Marks[3] = {ImageGPUNVidia, ImageGPUIntel, ImageGPUAmd};
  for (int i = 0; i < 3; ++i) {
    GpuGrid->addWidget(Boxes[i], i, 0);
    // Each mark centred vertically on its box.
    GpuGrid->addWidget(Marks[i], i, 1, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Column 2 holds nothing and takes the spare width, which keeps the marks close to their boxes
  // when the window grows.
  GpuGrid->setColumnStretch(2, 1);

  auto* Other = new QGroupBox(QStringLiteral("Другое:"), this);
  auto* OtherBox = new QVBoxLayout(Other);
  CheckBoxAlwaysDrawVolumePoint =
      Box("CheckBoxAlwaysDrawVolumePoint", QStringLiteral("Показывать линию громкости у всех клипов и треков "), Other);
  CheckBoxMagneticLayers = Box("CheckBoxMagneticLayers",
                               QStringLiteral("Примагничивание слоев титров при таскании на монтажном столе"), Other);
  CheckBoxMagneticTracks =
      Box("CheckBoxMagneticTracks", QStringLiteral("Примагничивание аудиотреков при таскании на монтажном столе"), Other);
  CheckBoxTracking =
      Box("CheckBoxTracking", QStringLiteral("Отправлять системную информацию о работе программы"), Other);
  CheckBoxTimelineSelectTrack = Box("CheckBoxTimelineSelectTrack",
                                    QStringLiteral("Подсветка дорожек на монтажном столе (при перетаскивании)"), Other);
  CheckBoxTimeLineGetPositionAddFile =
      Box("CheckBoxTimeLineGetPositionAddFile",
          QStringLiteral("Выбирать позицию на монтажном столе при добавлении файлов"), Other);
  CheckBoxUseNewPanelFiles = Box("CheckBoxUseNewPanelFiles", QStringLiteral("Промежуточный каталог медиафайлов"), Other);
  // The order of this list is the order on screen. A box created above but left out of it would
  // belong to the group without being placed by the layout.
  for (QCheckBox* C : {CheckBoxAlwaysDrawVolumePoint, CheckBoxMagneticLayers, CheckBoxMagneticTracks, CheckBoxTracking,
                       CheckBoxTimelineSelectTrack, CheckBoxTimeLineGetPositionAddFile, CheckBoxUseNewPanelFiles})
    OtherBox->addWidget(C);
  // The group gets the window's spare height through its stretch of 1 below; this stretch collects
  // it under the last box instead of spreading the boxes apart.
  OtherBox->addStretch(1);

  // ButtonSave and ButtonCancel are handed over here and set nowhere else in the constructor; the
  // returned row still has to be added to the window's layout, which happens last.
  QHBoxLayout* Buttons = DialogOkCancelRow(this, QStringLiteral("Применить"), ButtonSave, ButtonCancel);

  auto* Layout = new QVBoxLayout(this);
  Layout->addWidget(Player);
  Layout->addWidget(Gpu);
  Layout->addWidget(Other, 1);
  Layout->addLayout(Buttons);
  resize(524, 491);
}

void TFormProgramOptions::FormCreate() {
  CheckBoxUseNewPanelFiles->setVisible(true);
  // Copies of the stored choices in the index order of the probe; ticking a box later does not
  // change ProgramOptions through this array.
  const bool Options[3] = {ProgramOptions.GPU_Nvidia, ProgramOptions.GPU_Intel, ProgramOptions.GPU_Amd};
  QCheckBox* Boxes[3] = {CheckBoxGPUNVidia, CheckBoxGPUIntel, CheckBoxGPUAmd};
  QLabel* Marks[3] = {ImageGPUNVidia, ImageGPUIntel, ImageGPUAmd};
  for (int i = 0; i < 3; ++i) {
    // Must come before the check mark is set, because that step reads isEnabled back. With
    // GPU_Intel on but GPUVendorWorks(1) false, the Intel box ends up greyed and unchecked
    // although the stored option is still on.
    Boxes[i]->setEnabled(GPUVendorWorks(i));
    // A greyed box says why, as the probe found it.
    const QString Reason = GPUVendorUnavailableReason(i);
    // Set for working makers too, so a text left from an earlier call is replaced; an empty text
    // shows no tip.
    Boxes[i]->setToolTip(Reason);
    Marks[i]->setToolTip(Reason);
    // A disabled box is never checked: accepting turns that maker off.
    Boxes[i]->setChecked(Boxes[i]->isEnabled() && Options[i]);
  }
}
