// The cutting tool's fragments: the list and its rows, adding, deleting and selecting, the two
// markers with the time fields, the set and one-frame buttons, and the thumbnails.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <algorithm>

#include "Dialogs/DlgCuttingVideo/DlgCuttingVideo.h"
#include "controls/ImageButton.h"
#include "controls/SkinArt.h"
#include "controls/TimePosbar.h"
#include "engine/project/SplicerClass.h"
#include "foundation/AppLog.h"
#include "foundation/Utils.h"
#include "platform/media/FFDecoder.h"
#include "platform/media/FFPlayer.h"
#include "platform/widgets/ExtCtrls.h"

// ---- The arithmetic ----

int32_t TCutMarkerRules::SetBeginAtPlayer(TCutMarkers& M, int64_t p) const {
  // Only the begin bit is set at first; the end bit joins it when p is at or past the old end.
  // With p = 5000, End = 4000 and EndTime = 60000, End becomes Snap(6000); with less than a second
  // left it becomes EndTime.
  int32_t Changed = cmBegin;
  if (p >= M.End) {
    M.End = p < EndTime - 1000 ? Grid.Snap(p + 1000) : EndTime;
    Changed |= cmEnd;
  }
  const int64_t s = Grid.Snap(p);
  // The snapped time is kept only while it lies less than fdm() before p. If snapping would fall
  // back further than that, the begin stays exactly at p.
  M.Begin = p - s >= Grid.fdm() ? p : s;
  return Changed;
}

// Mirrors SetBeginAtPlayer: a begin at or after p is pulled back to one second before p, or to
// StartTime when there is no full second.
int32_t TCutMarkerRules::SetEndAtPlayer(TCutMarkers& M, int64_t p) const {
  int32_t Changed = cmEnd;
  if (M.Begin >= p) {
    M.Begin = StartTime + 1000 < p ? Grid.Snap(p - 1000) : StartTime;
    Changed |= cmBegin;
  }
  const int64_t s = Grid.Snap(p);
  M.End = p - s >= Grid.fdm() ? p : s;
  return Changed;
}

// Applies a typed begin time a, in milliseconds. The typed value wins over the old end, which is
// moved when a reaches it, and the returned bits tell SetMarkers which markers to write.
int32_t TCutMarkerRules::CommitBegin(TCutMarkers& M, int64_t a) const {
  const int64_t fdm = Grid.fdm();
  if (a >= EndTime) {
    M.End = EndTime;
    // The extra millisecond keeps the snap below the end; if the result still reaches EndTime, the
    // next line takes off another fdm().
    M.Begin = Grid.Snap(EndTime - fdm - 1);
    if (M.Begin >= EndTime) M.Begin -= fdm;
    return cmBegin | cmEnd;
  }
  if (a < M.End) {
    M.Begin = Grid.SnapPlus(a);
    return cmBegin;
  }
  // Here a is at or past the old end and inside the last second, so the end goes to EndTime. With
  // EndTime = 60000 and a = 59500, 60500 exceeds the limit and End becomes 60000.
  if (a + 1000 > EndTime) {
    M.End = EndTime;
    M.Begin = Grid.Snap(a);
    return cmBegin | cmEnd;
  }
  // The new end is one frame after a. When the snap does not get past a, the unsnapped sum is
  // used, so that the end stays later than the typed time.
  const int64_t e = Grid.Snap(a + fdm);
  M.End = e > a ? e : a + fdm;
  M.Begin = Grid.SnapPlus(a);
  return cmBegin | cmEnd;
}

// Applies a typed end time a. The begin stays put while a is at least one frame after it;
// otherwise the begin is moved back to make room.
int32_t TCutMarkerRules::CommitEnd(TCutMarkers& M, int64_t a) const {
  const int64_t fdm = Grid.fdm();
  if (a >= EndTime) {
    M.End = EndTime;
    return cmEnd;
  }
  if (a >= M.Begin + fdm) {
    M.End = Grid.SnapPlus(a);
    return cmEnd;
  }
  if (a - 1000 < StartTime) {
    M.Begin = StartTime;
    const int64_t e = Grid.Snap(a);
    // A snap onto StartTime would leave an empty fragment, so the end is then put one frame later.
    // With StartTime = 0 and fd = 40000 that gives 40.
    M.End = e == StartTime ? StartTime + Grid.fd / 1000 : e;
    return cmBegin | cmEnd;
  }
  const int64_t b = Grid.Snap(a - fdm);
  M.Begin = b < a ? b : a - fdm;
  M.End = Grid.SnapPlus(a);
  return cmBegin | cmEnd;
}

int32_t TCutMarkerRules::BeginEarlier(TCutMarkers& M) const {
  const int64_t t = M.Begin - Grid.fdm();
  // fd is in microseconds and the markers are in milliseconds, so a remainder above 500 costs one
  // more millisecond: fd = 16683 leaves 683 and subtracts 1, fd = 33366 leaves 366 and subtracts
  // nothing. This value serves when the snap fails to move the begin back.
  const int64_t r = t - (Grid.fd % 1000 > 500 ? 1 : 0);
  if (r < StartTime) {
    M.Begin = StartTime;
  } else {
    const int64_t s = Grid.Snap(t);
    M.Begin = s < M.Begin ? s : r;
  }
  return cmBegin;
}

// Moves the begin one frame later. If that would reach the end, the end is pushed first and the
// begin is then worked out from the new end.
int32_t TCutMarkerRules::BeginLater(TCutMarkers& M) const {
  const int64_t fdu = Grid.fdu();
  const int64_t t = M.Begin + fdu;
  if (t < M.End) {
    const int64_t s = Grid.Snap(t);
    M.Begin = s > M.Begin ? s : t;
    return cmBegin;
  }
  // The end is pushed one frame first.
  const int64_t b = M.Begin;
  if (M.End + fdu > EndTime) {
    M.End = EndTime;
  } else {
    const int64_t e = Grid.Snap(M.End + Grid.fdm());
    M.End = e > M.End ? e : M.End + fdu;
  }
  // The old begin b is the yardstick: a snapped time that does not get past it is dropped for one
  // step before the end.
  const int64_t s = Grid.Snap(M.End - fdu);
  M.Begin = s > b ? s : M.End - fdu;
  return cmBegin | cmEnd;
}

// Moves the end one frame earlier. When the two markers are already about a frame apart, the begin
// is pushed back first and the end is rebuilt from it.
int32_t TCutMarkerRules::EndEarlier(TCutMarkers& M) const {
  const int64_t fd = Grid.fd, fdm = Grid.fdm(), fdu = Grid.fdu();
  const int64_t b = M.Begin, e = M.End;
  if (b < e - fdu) {
    int64_t c = 0;
    if (e == EndTime) {
      // From the very end of the range the step goes to the start of the last frame, counted from
      // the file duration in microseconds: (10000000 - 40000) / 1000 = 9960.
      c = (FileDuration - fd) / 1000;
      if (c >= e) c -= fdm;
    } else {
      c = e - fdm;
      // The integer division cuts c down to the start of its frame. With fd = 33366 and c = 100,
      // Start is 66732, not a whole millisecond, so c becomes 66. A frame start on a whole
      // millisecond leaves c as it is.
      const int64_t Start = c * 1000 / fd * fd;
      if (Start % 1000 != 0) c = Start / 1000;
    }
    // Two last guards: the result must be earlier than the old end, and it must stay later than
    // the begin.
    if (c >= e) c = e - fdu;
    if (c <= b) c = b + fd / 1000;
    M.End = c;
    return cmEnd;
  }
  // The begin is pushed one frame first.
  if (b - fdu < StartTime) {
    M.Begin = StartTime;
  } else {
    const int64_t s = Grid.Snap(b - fdm);
    M.Begin = s < b ? s : b - fdu;
  }
  const int64_t s = Grid.Snap(M.Begin + fdm);
  M.End = s > M.Begin ? s : M.Begin + fdu;
  return cmBegin | cmEnd;
}

int32_t TCutMarkerRules::EndLater(TCutMarkers& M) const {
  const int64_t t = M.End + Grid.fdu();
  if (t > EndTime) {
    M.End = EndTime;
  } else {
    const int64_t s = Grid.Snap(t);
    // A snap that gains no more than one millisecond would make the button seem dead, so the plain
    // step t is taken then. From End = 1000, a snapped 1001 is refused.
    M.End = M.End >= s - 1 ? t : s;
  }
  return cmEnd;
}

// Turns a marker time in milliseconds into a frame start in microseconds, for seeking.
int64_t TCutMarkerRules::DragSeekTarget(int64_t t) const {
  const int64_t fd = Grid.fd;
  int64_t s = t * 1000 / fd * fd;
  // A marker time has lost its microseconds, so it can seem to lie just before its own frame. With
  // fd = 33366 and t = 66, s is first 33366; the next frame starts at 66732, which truncates to
  // 66, so s moves on to 66732.
  if (t >= (s + fd) / 1000) s += fd;
  return s;
}

// Rounds a position in microseconds to the nearest frame start, with an exact half going down: for
// fd = 40000, 60000 gives 40000 and 60001 gives 80000. The cap comes last, so rounding up cannot
// pass EndTime.
int64_t TCutMarkerRules::RoundPosition(int64_t t) const {
  const int64_t fd = Grid.fd;
  int64_t s = t / fd * fd;
  if (t - fd / 2 > s) s += fd;
  return std::min(s, EndTime * 1000);
}

// Chooses the place and times of a new fragment without changing the list. It fills the gap after
// the selected fragment if there is one, and otherwise appends after the last. Cut times are in
// milliseconds, fd and FileDuration in microseconds.
TCutAddPlan PlanAddFragment(const std::vector<TCutRec>& Cuts, int32_t Selected, int64_t fd, int64_t FileDuration) {
  TCutAddPlan P;
  const int64_t SourceEnd = FileDuration / 1000;
  const int32_t Count = static_cast<int32_t>(Cuts.size());
  if (Count == 0) {
    P.End = SourceEnd;
    return P;
  }
  // A gap must be wider than two frames to count: with fd = 40000, 80 ms is too little and 81 ms
  // is enough. The last fragment has no successor, so it leads to appending.
  const bool Gap = Selected >= 0 && Selected < Count - 1 &&
                   Cuts[size_t(Selected) + 1].CutBegin - Cuts[size_t(Selected)].CutEnd > 2 * fd / 1000;
  int64_t Before = 0;  // the begin of the fragment before the new one
  if (Gap) {
    P.Index = Selected + 1;
    P.Insert = true;
    P.Begin = Cuts[size_t(Selected)].CutEnd;
    P.End = Cuts[size_t(Selected) + 1].CutBegin;
    Before = Cuts[size_t(Selected)].CutBegin;
  } else {
    P.Index = Count;
    P.Begin = Cuts.back().CutEnd;
    Before = Cuts.back().CutBegin;
  }
  // When the preceding fragment already runs to the end of the source, nothing is left after it,
  // so the new one starts where that fragment starts.
  if (P.Begin >= SourceEnd) P.Begin = Before;
  if (P.End == 0) P.End = SourceEnd;
  return P;
}

// Returns the row to select afterwards, or -1 when nothing was erased. The last remaining fragment
// cannot be deleted. Erasing row 2 of 3 gives min(2, 1) = 1, the new last row.
int32_t DeleteFragmentAt(std::vector<TCutRec>& Cuts, int32_t Selected) {
  const int32_t Count = static_cast<int32_t>(Cuts.size());
  if (Selected < 0 || Selected >= Count || Count < 2) return -1;
  Cuts.erase(Cuts.begin() + Selected);
  return std::min(Selected, Count - 2);
}

QString CutRowTimesText(int64_t CutBegin, int64_t CutEnd) {
  return MillisecondsToTimeText(CutBegin, true, true, false) + QStringLiteral(" - ") +
         MillisecondsToTimeText(CutEnd, true, true, false);
}

// Takes milliseconds and picks the form by size: under a second only milliseconds, under a minute
// seconds and milliseconds (5250 gives 5 and 250), and from a minute on the shared duration text,
// which takes microseconds.
QString CutRowLengthText(int64_t d) {
  if (d >= 60000) return QLatin1Char('(') + MicrosecondsToDurationText(d * 1000) + QLatin1Char(')');
  if (d < 1000) return QLatin1Char('(') + QString::number(d) + QStringLiteral(" мс") + QLatin1Char(')');
  return QLatin1Char('(') + QString::number(d / 1000) + QStringLiteral(" сек.") + QString::number(d % 1000) +
         QStringLiteral(" мс") + QLatin1Char(')');
}

// Gives the fixed form of the time fields: 3725042 becomes 01:02:05.042. Negative times show as
// zero, and hours are not wrapped at 24.
QString CutTimeText(int64_t Ms) {
  Ms = std::max<int64_t>(Ms, 0);
  return QStringLiteral("%1:%2:%3.%4")
      .arg(Ms / 3600000, 2, 10, QLatin1Char('0'))
      .arg(Ms / 60000 % 60, 2, 10, QLatin1Char('0'))
      .arg(Ms / 1000 % 60, 2, 10, QLatin1Char('0'))
      .arg(Ms % 1000, 3, 10, QLatin1Char('0'));
}

// ---- The list ----

void TFormCuttingVideo::ClearFragments() {
  // CutArray and the list rows are matched by index alone, so they must be emptied, extended and
  // shortened together.
  CutArray.clear();
  if (ListBoxCutting) ListBoxCutting->clear();
}

void TFormCuttingVideo::AddFragment() {
  const int32_t Selected = ListBoxCutting->currentRow();
  const TCutAddPlan P = PlanAddFragment(CutArray, Selected, FFrameDuration, Video ? Video->FFileDuration : 0);
  TCutRec R;
  R.CutBegin = P.Begin;
  R.CutEnd = P.End;
  R.Bitmap = QImage(48, 48, QImage::Format_RGB32);
  // This dark square stays as the picture if the thumbnail cannot be decoded below.
  R.Bitmap.fill(SkinPanelDark);
  // The array grows before the list does, because the row painting looks up CutArray by row
  // number.
  CutArray.insert(CutArray.begin() + P.Index, std::move(R));
  const QString Text = QStringLiteral("Клип ") + QString::number(ListBoxCutting->count() + 1);
  if (P.Insert)
    ListBoxCutting->insertItem(P.Index, Text);
  else
    ListBoxCutting->addItem(Text);
  UpdateFragmentThumbnail(P.Index);
  ListBoxCutting->setCurrentRow(P.Index);
  ListBoxCutting->viewport()->update();
  SelectFragment();
}

void TFormCuttingVideo::ButtonAddCuttingClick() {
  // Typed times belong to the fragment selected now, so they are committed before AddFragment
  // changes the selection.
  CutBeginEditExit();
  CutEndEditExit();
  // A failure to pause must not keep the fragment from being added.
  try {
    PausePlayback();
  } catch (...) {
  }
  AddFragment();
}

void TFormCuttingVideo::DeleteFragment() {
  const int32_t Row = DeleteFragmentAt(CutArray, ListBoxCutting->currentRow());
  if (Row < 0) return;
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete ListBoxCutting->takeItem(ListBoxCutting->currentRow());
  // The row number may be the same as before while another fragment now stands there. Without this
  // reset SelectFragment would take it for the old one and not load its times.
  OldItemIndex = -1;
  ListBoxCutting->setCurrentRow(Row);
  ListBoxCutting->viewport()->update();
  SelectFragment();
}

void TFormCuttingVideo::SelectFragment() {
  const int32_t Row = ListBoxCutting->currentRow();
  if (Row < 0 || Row >= int32_t(CutArray.size())) {
    sPaneCutBgnEnd->setEnabled(false);
    return;
  }
  sPaneCutBgnEnd->setEnabled(true);
  // Markers, player and fields are loaded only when the row differs from the last one loaded, so
  // clicking the same row again does not move the player.
  if (Row != OldItemIndex) {
    const TCutRec& R = CutArray[size_t(Row)];
    TTimePosbarLayerMarkers& L = *TimePosbar->TimePosbarBlock()->LayerMarkers;
    if (L.MarkerCount() >= 2) {
      L.Markers()[1].Time = R.CutEnd;
      L.Markers()[0].Time = R.CutBegin;
    }
    SeekPlayer(R.CutBegin * 1000, false);
    FSeekPosition = R.CutBegin * 1000;
    RefreshMarkers();
    CutBeginEdit->setText(CutTimeText(R.CutBegin));
    // The shown text is remembered so that CutBeginEditExit can tell an untouched field from an
    // edited one.
    FBeginEditText = CutBeginEdit->text();
    CutEndEdit->setText(CutTimeText(R.CutEnd));
    CutBeginEdit->setModified(false);
    CutEndEdit->setModified(false);
  }
  OldItemIndex = Row;
}

void TFormCuttingVideo::ListBoxCuttingClick() {
  // The tag is set in ListBoxCuttingMouseMove while the pointer is over the delete icon, so the
  // same click either deletes or selects.
  if (ListBoxCuttingTag == 1)
    DeleteFragment();
  else
    SelectFragment();
}

// Copies the markers into the selected fragment. The thumbnail shows the frame at the begin, so
// callers ask for a new one only when the begin may have moved.
void TFormCuttingVideo::StoreMarkersInFragment(bool RenewThumbnail) {
  const int32_t Row = ListBoxCutting->currentRow();
  if (Row < 0 || Row >= int32_t(CutArray.size())) return;
  const TCutMarkers M = Markers();
  CutArray[size_t(Row)].CutBegin = M.Begin;
  CutArray[size_t(Row)].CutEnd = M.End;
  if (RenewThumbnail) UpdateFragmentThumbnail(Row);
  ListBoxCutting->viewport()->update();
}

void TFormCuttingVideo::UpdateFragmentThumbnail(int32_t Index) {
  if (Index < 0 || Index >= int32_t(CutArray.size())) return;
  QImage Frame;
  // A frame that cannot be decoded leaves the thumbnail as it was.
  if (!GetVideoBitmap(CutArray[size_t(Index)].CutBegin * 1000, Frame, true) || Frame.isNull()) return;
  // A quarter turn to the left is stored as -90 and is brought to 270 here; other angles outside
  // the three below leave the frame unturned.
  const int32_t A = FAngleRotate == -90 ? 270 : FAngleRotate;
  if (A == 90 || A == 180 || A == 270) Frame = Frame.transformed(QTransform().rotate(A));
  CutArray[size_t(Index)].Bitmap = Frame.scaled(72, 62, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Fetches the frame at a position in microseconds. It seeks to 100 ms before it, at most back to
// zero, and then decodes forward. With Precision off, the first frame decoded after the seek is
// taken.
bool TFormCuttingVideo::GetVideoBitmap(int64_t Position, QImage& ABitmap, bool Precision) {
  if (!DecoderNew || DecoderNew->FirstVideoStreamIndex() < 0) return false;
  const int64_t Target = std::max<int64_t>(Position - 100000, 0);
  TFFDecoder& D = *DecoderNew;
  if (!D.Seek(Target, TSeekFlags{sfBackward}) && !D.Seek(Target, TSeekFlags{sfAny})) return false;
  // A first decode that yields nothing is tried once more before giving up.
  if (!D.Decode() && !D.Decode()) return false;
  // Frames are passed over until one reaches Position. A frame without a timestamp ends the loop,
  // and so does a failed decode, after which the copy is still attempted.
  if (Precision && Position > 0)
    while (D.FrameInfo().PTS != AV_NOPTS_VALUE && D.FrameInfo().PTS < Position)
      if (!D.Decode()) break;
  return D.CopyToBitmap(ABitmap);
}

bool TFormCuttingVideo::GetVideoBitmap(int64_t PTS, TBitmap32& Picture) {
  QImage Frame;
  if (!GetVideoBitmap(PTS, Frame, true) || Frame.isNull()) return false;
  Picture.FromImage(Frame);
  return true;
}

// ---- The markers ----

TCutMarkerRules TFormCuttingVideo::MarkerRules() const {
  TCutMarkerRules R;
  // The rules divide by fd, so an unknown frame duration is replaced by 40000 microseconds, that
  // is 40 ms.
  R.Grid.fd = FFrameDuration > 0 ? FFrameDuration : 40000;
  const TTimePosbarBlock& B = *TimePosbar->TimePosbarBlock();
  R.StartTime = B.StartTime();
  R.EndTime = B.EndTime();
  R.FileDuration = FDuration;
  return R;
}

TCutMarkers TFormCuttingVideo::Markers() const {
  TCutMarkers M;
  TTimePosbarLayerMarkers& L = *TimePosbar->TimePosbarBlock()->LayerMarkers;
  // Index 0 is the begin and index 1 the end. With fewer than two markers the caller gets a
  // default TCutMarkers.
  if (L.MarkerCount() >= 2) {
    M.Begin = L.Markers()[0].Time;
    M.End = L.Markers()[1].Time;
  }
  return M;
}

void TFormCuttingVideo::SetMarkers(const TCutMarkers& M, int32_t Changed) {
  TTimePosbarLayerMarkers& L = *TimePosbar->TimePosbarBlock()->LayerMarkers;
  if (L.MarkerCount() < 2) return;
  // The tags are 1 only while the markers and fields are being written; CutBeginEditExit reads its
  // tag to go on even if the field is not marked as modified.
  CutBeginEditTag = CutEndEditTag = 1;
  if (Changed & cmBegin) L.Markers()[0].Time = M.Begin;
  if (Changed & cmEnd) L.Markers()[1].Time = M.End;
  RefreshMarkers();
  ShowEditTimes(Changed);
  CutBeginEditTag = CutEndEditTag = 0;
}

void TFormCuttingVideo::RefreshMarkers() {
  TTimePosbarLayerMarkers& L = *TimePosbar->TimePosbarBlock()->LayerMarkers;
  L.UpdateVisibleMarkers();
  TimePosbar->Resize();
  TimePosbar->update();
}

void TFormCuttingVideo::ShowEditTimes(int32_t Changed) {
  // The times are read back from the time bar, so the markers must be written before this is
  // called.
  const TCutMarkers M = Markers();
  if (Changed & cmBegin) {
    CutBeginEdit->setText(CutTimeText(M.Begin));
    FBeginEditText = CutBeginEdit->text();
    CutBeginEdit->setModified(false);
  }
  if (Changed & cmEnd) {
    CutEndEdit->setText(CutTimeText(M.End));
    CutEndEdit->setModified(false);
  }
}

void TFormCuttingVideo::CutBeginButtonClick() {
  PausePlayback();
  TCutMarkers M = Markers();
  const int64_t p = TimePosbar->TimePosbarBlock()->TimePosition();
  const int32_t Changed = MarkerRules().SetBeginAtPlayer(M, p);
  SetMarkers(M, Changed);
  StoreMarkersInFragment(true);
}

void TFormCuttingVideo::CutEndButtonClick() {
  PausePlayback();
  TCutMarkers M = Markers();
  const int64_t p = TimePosbar->TimePosbarBlock()->TimePosition();
  const int32_t Changed = MarkerRules().SetEndAtPlayer(M, p);
  SetMarkers(M, Changed);
  // The end does not affect the thumbnail; it is renewed only if the begin was pushed along.
  StoreMarkersInFragment((Changed & cmBegin) != 0);
}

// Returns the field's time in milliseconds, or -1 when it holds nothing but blanks, colons and
// dots. Text is a copy that the test strips, so the field is read afresh for the conversion, where
// blanks count as zeros: "0 :00:05.000" is read as 00:00:05.000.
int64_t TFormCuttingVideo::TypedTime(const QLineEdit* Edit) {
  QString Text = Edit->text();
  if (Text.trimmed().isEmpty() || Text.remove(QLatin1Char(':')).remove(QLatin1Char('.')).trimmed().isEmpty()) return -1;
  return TimeTextToMilliseconds(QString(Edit->text()).replace(QLatin1Char(' '), QLatin1Char('0')));
}

void TFormCuttingVideo::CutBeginEditExit() {
  if (!SourceOpen() || !CutBeginEdit) return;
  if (!CutBeginEdit->isModified() && CutBeginEditTag != 1) return;
  const int64_t a = TypedTime(CutBeginEdit);
  TCutMarkers M = Markers();
  if (a < 0) {
    // Nothing readable: the field shows the marker again.
    ShowEditTimes(cmBegin);
    return;
  }
  // The text is compared as well as the time, so a differently typed form of the same time is
  // still rewritten in the standard form.
  if (a == M.Begin && CutBeginEdit->text() == FBeginEditText) return;
  const int32_t Changed = MarkerRules().CommitBegin(M, a);
  SetMarkers(M, Changed | cmBegin);
  StoreMarkersInFragment(true);
}

void TFormCuttingVideo::CutEndEditExit() {
  if (!SourceOpen() || !CutEndEdit) return;
  const int64_t a = TypedTime(CutEndEdit);
  TCutMarkers M = Markers();
  if (a < 0) {
    ShowEditTimes(cmEnd);
    return;
  }
  const int32_t Changed = MarkerRules().CommitEnd(M, a);
  SetMarkers(M, Changed | cmEnd);
  StoreMarkersInFragment((Changed & cmBegin) != 0);
}

void TFormCuttingVideo::CutBeginEditChange() { PausePlayback(); }

void TFormCuttingVideo::CutEndEditChange() { PausePlayback(); }

namespace {

// A time field that has the focus is committed before a one-frame step.
void CommitFocusedFields(TFormCuttingVideo& F) {
  // Both commits go through the markers, so a caller must read Markers() after this call, or its
  // step would start from the time before the typing.
  if (F.CutBeginEdit->hasFocus()) F.CutBeginEditExit();
  if (F.CutEndEdit->hasFocus()) F.CutEndEditExit();
}

}  // namespace

void TFormCuttingVideo::SpinBeginBtnDownClick() {
  if (!SourceOpen()) return;
  PausePlayback();
  CommitFocusedFields(*this);
  TCutMarkers M = Markers();
  // BeginEarlier changes M in place, and SetMarkers takes M by reference, so it sees the new times
  // whatever order the arguments are evaluated in.
  SetMarkers(M, MarkerRules().BeginEarlier(M));
  StoreMarkersInFragment(true);
}

void TFormCuttingVideo::SpinBeginBtnUpClick() {
  if (!SourceOpen()) return;
  PausePlayback();
  CommitFocusedFields(*this);
  TCutMarkers M = Markers();
  SetMarkers(M, MarkerRules().BeginLater(M));
  StoreMarkersInFragment(true);
}

void TFormCuttingVideo::SpinEndBtnDownClick() {
  if (!SourceOpen()) return;
  PausePlayback();
  CommitFocusedFields(*this);
  TCutMarkers M = Markers();
  const int32_t Changed = MarkerRules().EndEarlier(M);
  SetMarkers(M, Changed);
  StoreMarkersInFragment((Changed & cmBegin) != 0);
}

void TFormCuttingVideo::SpinEndBtnUpClick() {
  if (!SourceOpen()) return;
  PausePlayback();
  CommitFocusedFields(*this);
  TCutMarkers M = Markers();
  SetMarkers(M, MarkerRules().EndLater(M));
  // EndLater leaves the begin alone, so the thumbnail stays valid.
  StoreMarkersInFragment(false);
}

void TFormCuttingVideo::TimePosbarSelectMarker() {
  const int32_t Index = TimePosbar->MarkerIndex();
  TTimePosbarLayerMarkers& L = *TimePosbar->TimePosbarBlock()->LayerMarkers;
  if (Index < 0 || Index >= L.MarkerCount()) return;
  PausePlayback();
  FSeekPosition = MarkerRules().DragSeekTarget(L.Markers()[size_t(Index)].Time);
  FFPlayerPosition(false, FSeekPosition);
  // Switching the timer off and on starts its wait over, so that a quick series of moves does not
  // let an earlier wait run out.
  SeekTimer_->SetEnabled(false);
  SeekTimer_->SetEnabled(true);
}

// Runs during a drag: the player and the field follow the marker, but the fragment is not stored
// until TimePosbarAfterMoveMarker.
void TFormCuttingVideo::TimePosbarMoveMarker(int32_t MarkerIndex, int64_t NewTime) {
  PausePlayback();
  FSeekPosition = MarkerRules().DragSeekTarget(NewTime);
  FFPlayerPosition(false, FSeekPosition);
  if (MarkerIndex == 0) {
    CutBeginEdit->setText(CutTimeText(FSeekPosition / 1000));
    FBeginEditText = CutBeginEdit->text();
  } else {
    CutEndEdit->setText(CutTimeText(FSeekPosition / 1000));
  }
  SeekTimer_->SetEnabled(false);
  SeekTimer_->SetEnabled(true);
}

void TFormCuttingVideo::TimePosbarAfterMoveMarker(int32_t MarkerIndex, int64_t NewTime) {
  TimePosbarMoveMarker(MarkerIndex, NewTime);
  // The drag left the time of the seek frame in the field; now it shows the marker's own time, the
  // one stored in the fragment.
  ShowEditTimes(MarkerIndex == 0 ? cmBegin : cmEnd);
  StoreMarkersInFragment(MarkerIndex == 0);
}

void TFormCuttingVideo::TimePosbarMouseUp() {
  TimePosbar->SetMarkerIndex(-1);
  TimePosbar->update();
}

// ---- Rows ----

QRect TFormCuttingVideo::CutRowBox(const QRect& Item) {
  // The box is 68 pixels high whatever the item's height, with 5 pixels free on each side.
  // Painting and hit testing both use it, so they stay in step.
  return QRect(Item.left() + 5, Item.top(), std::max(0, Item.width() - 10), 68);
}

QRect TFormCuttingVideo::CutRowDeleteZone(const QRect& Item) {
  const QRect Box = CutRowBox(Item);
  // QRect::right() is one pixel short of the true edge, hence the + 1. The 21 is the 16-pixel icon
  // plus its 5-pixel margin, and it must match where ListBoxCuttingDrawItem puts the icon.
  return QRect(QPoint(Box.right() + 1 - 21, Item.top() + 8), QPoint(Box.right() + 1 - 5, Item.top() + 24));
}

void TFormCuttingVideo::ListBoxCuttingDrawItem(QPainter& Canvas, int32_t Index, const QRect& Rect, bool Selected) {
  if (Index < 0 || Index >= int32_t(CutArray.size()) || !SourceOpen()) return;
  const TCutRec& R = CutArray[size_t(Index)];
  const QRect Box = CutRowBox(Rect);
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing, false);
  const bool Hot = Index == FListBoxCuttingIndexMouse;
  Canvas.setBrush(Selected ? SkinSelection : SkinHeader);
  Canvas.setPen(Selected || Hot ? QPen(SkinAccent) : QPen(Qt::NoPen));
  // An outlined rectangle is drawn one pixel larger than its size, so the box is reduced to keep
  // the frame inside it.
  Canvas.drawRect(Box.adjusted(0, 0, -1, -1));
  const int32_t ThumbWidth = 72;
  const int32_t X = Box.left() + ThumbWidth + 10;
  QFont Font = Canvas.font();
  Font.setPointSize(10);
  const int32_t Line1Height = QFontMetrics(Font).height();
  Font.setPointSize(11);
  Canvas.setFont(Font);
  Canvas.setPen(SkinText);
  const int32_t Y1 = Box.top() + 8;
  // drawText with a point takes the baseline, so the ascent is added to turn a line's top into its
  // baseline.
  Canvas.drawText(QPoint(X, Y1 + QFontMetrics(Font).ascent()), QStringLiteral("Клип ") + QString::number(Index + 1));
  constexpr int32_t Pitch = (68 - 16) / 3;  // 17 pixels between the lines
  Font.setPointSize(10);
  Canvas.setFont(Font);
  Canvas.setPen(SkinTextDim);
  // With the box at 0 and a line height of 16, Y1 is 8 and Y2 is 8 + 34 + 2 - 16 = 28; the length
  // line follows 17 pixels lower, at 45.
  const int32_t Y2 = Y1 + 2 * Pitch + 2 - Line1Height;
  const int32_t Ascent = QFontMetrics(Font).ascent();
  Canvas.drawText(QPoint(X, Y2 + Ascent), CutRowTimesText(R.CutBegin, R.CutEnd));
  Canvas.drawText(QPoint(X, Y2 + Pitch + Ascent), CutRowLengthText(R.CutEnd - R.CutBegin));
  // The picture is centred by its own height: one 62 pixels high starts 3 pixels down, the
  // 48-pixel placeholder 10.
  if (!R.Bitmap.isNull())
    Canvas.drawImage(QPoint(Box.left() + 5, Box.top() + (68 - R.Bitmap.height()) / 2), R.Bitmap);
  // The icon appears under the same conditions as its hit zone in ListBoxCuttingMouseMove: a
  // selected row and more than one fragment.
  if (ListBoxCutting->count() > 1 && Selected) {
    const QImage Icon = SkinArt(QStringLiteral("delete"), 16, 16, SkinIcon);
    Canvas.drawImage(QPoint(Box.right() + 1 - Icon.width() - 5, Box.top() + 8), Icon);
  }
  Canvas.restore();
}

void TFormCuttingVideo::ListBoxCuttingMouseMove(const QPoint& Point) {
  const int32_t Selected = ListBoxCutting->currentRow();
  bool Delete = false;
  if (Selected >= 0 && ListBoxCutting->count() > 1)
    if (QListWidgetItem* Item = ListBoxCutting->item(Selected))
      Delete = CutRowDeleteZone(ListBoxCutting->visualItemRect(Item)).contains(Point);
  // The next click reads this tag, so it has to follow every move of the pointer.
  ListBoxCuttingTag = Delete ? 1 : 0;
  ListBoxCutting->viewport()->setCursor(Delete ? Qt::PointingHandCursor : Qt::ArrowCursor);
  ListBoxCutting->setToolTip(Delete ? QStringLiteral("Удалить обрезку") : QString());
  int32_t Hot = -1;
  for (int32_t i = 0; i < ListBoxCutting->count(); ++i)
    if (CutRowBox(ListBoxCutting->visualItemRect(ListBoxCutting->item(i))).contains(Point)) {
      Hot = i;
      break;
    }
  // The list is repainted only when the pointer enters another row or leaves them all, not on each
  // movement.
  if (Hot != FListBoxCuttingIndexMouse) {
    FListBoxCuttingIndexMouse = Hot;
    ListBoxCutting->viewport()->update();
  }
}

void TFormCuttingVideo::ListBoxCuttingMouseLeave() {
  ListBoxCutting->viewport()->setCursor(Qt::ArrowCursor);
  // Without this a click arriving after the pointer has left could still count as a delete.
  ListBoxCuttingTag = 0;
  if (FListBoxCuttingIndexMouse != -1) {
    FListBoxCuttingIndexMouse = -1;
    ListBoxCutting->viewport()->update();
  }
}
