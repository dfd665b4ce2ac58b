// TFormCurves: the curves dialog of the preset editor's curves page. It edits the curves of one curves
// effect of the editor's chain over the histogram of the player's current frame; with "Просмотр" on
// every change reaches the effect and the preview at once. "Применить" keeps the result, "Отмена" (and
// closing the window after changes) puts back the curves the effect had when the dialog opened and
// the project's modified flag from then. The editor brackets the dialog with one undo step.
#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "platform/raster/Bitmap32.h"
#include "platform/raster/GimpTools.h"

class IEffectEditorHost;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TCurvesPicture;
class TFormEditPreset;

class TFormCurves : public QDialog {
  Q_OBJECT
public:
  TFormCurves(IEffectEditorHost& Host, TFormEditPreset& Editor, QWidget* Owner = nullptr);
  ~TFormCurves() override;

  // The player's current frame as the histogram picture (waiting up to 2 s for one).
  void LoadStartParams();
  // A new tool on that picture with the editor's current curves, channel 0.
  void FrameShow();
  static void CopyCurves(const TCurves& CopyFrom, TCurves& CopyTo) { CopyTo = CopyFrom; }
  // The tool's curves into the editor's current curves, and back (channel 0, everything drawn).
  void CopyCurveParams();
  void CopyCurveParamsFromMain();

  void ButtonApplyClick();
  void ButtonCloseClick();
  void CheckBoxPreviewClick();
  void btnCurveChannelRestClick();
  void LabelCurvesResetAllChannelsClick();
  void ChangeCurvesChannel(int32_t Channel);
  // 0 smooth, 1 free.
  void ChangneCurvesType(int32_t Type);
  // The graph's mouse, in the graph picture's pixels.
  void img32GraphMouseDown(int32_t X, int32_t Y);
  void img32GraphMouseMove(int32_t X, int32_t Y, bool Pressed);
  void img32GraphMouseUp();
  void TimerPaintTimer();
  // The close box and Escape: after changes as "Отмена", else a plain close (answer 2).
  void reject() override;
  // Draws the graph (4), the input bar (1), the output bar (2).
  void UpdateCurves(uint32_t Flags);

  TGimpCurvesTool32* Tool() const { return f_GimpCurvesTool.get(); }
  bool Modified() const { return fModified; }

  // The edited effect's row in the chain.
  int32_t CurrItem = -1;
  // The curves the effect had at opening.
  TCurves MyCurve;

  QComboBox* cmbbxCurvesChannel = nullptr;
  QPushButton* sBitBtnReset = nullptr;
  QPushButton* LabelCurvesResetAllChannels = nullptr;
  QToolButton* spdbtnSmoothCurve = nullptr;
  QToolButton* spdbtnFreeCurve = nullptr;
  TCurvesPicture* img32Graph = nullptr;
  TCurvesPicture* img32XRange = nullptr;
  TCurvesPicture* img32YRange = nullptr;
  QCheckBox* CheckBoxPreview = nullptr;
  QPushButton* ButtonApply = nullptr;
  QPushButton* ButtonClose = nullptr;
  QTimer* TimerPaint = nullptr;

private:
  void PushPreview();
  void SetEffectCurves(const TCurves& Curves);
  void ShowCurveType();

  IEffectEditorHost& FHost;
  TFormEditPreset& FEditor;
  bool fModified = false;
  bool f_CurvesDrawing = false;
  bool FModifiedAtStart = false;
  std::unique_ptr<TGimpCurvesTool32> f_GimpCurvesTool;
  TBitmap32 f_Source;
  TBitmap32 f_Dest;
};
