// Shared routines of the editor: the easing curves of pan and zoom and of layer animations; rectangle
// sizes and the same-ratio test of two frame sizes; loading a layer document from its text; the layer
// clipboard (LayerClipboard.cpp).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/IniFile.h"
#include "platform/base/Types.h"

class IStoryboard;
class TElementDocXML;
class TLayerTrack;
class TBitmap32;
class TPlxView;
class TPlxProjectView;
class TProjectStream;
class TTimeLineEx;
class TVideoItem;

// ---- Easing ----
// Each maps a progress 0..1 to a curved progress; the sums run in double precision and the values
// marked in the code are cut to float where they are formed. All are pure (any thread).
float EaseSineInOut(float T);
float EaseCubicIn(float T);
float EaseCubicOut(float T);
float EaseCubicInOut(float T);
// The bounce-out curve ending at Base; Amplitude deepens the dips between the bounces.
float EaseBounceCurve(float T, float Base, float Amplitude);
float EaseBounceOut(float T, float Amplitude);
float EaseBounceIn(float T, float Amplitude);
float EaseBounceInOut(float T, float Amplitude);
// The bounce amplitude every caller passes.
inline constexpr float EaseBounceAmplitude = 1.3f;
// Easing chosen by number: 0 none, 1 sine in-out, 2 bounce out, 3 bounce in-out (both at
// EaseBounceAmplitude), 4 cubic in, 5 cubic out, 6 cubic in-out; other numbers leave T.
float EaseByChoice(int32_t Choice, float T);

// ---- Sizes and ratios ----
inline int32_t RectWidth(const TRect& R) { return R.Right - R.Left; }
inline int32_t RectHeight(const TRect& R) { return R.Bottom - R.Top; }
inline float FloatRectWidth(const TFloatRect& R) { return static_cast<float>(double(R.Right) - double(R.Left)); }
inline float FloatRectHeight(const TFloatRect& R) { return static_cast<float>(double(R.Bottom) - double(R.Top)); }
// Halves away from zero (2.5 -> 3, -2.5 -> -3). A value that is not finite or does not fit raises
// as Trunc does.
int64_t RoundHalfAwayFromZero(double X);
// Whether the (width, height) sizes A and B have the same aspect: equal ratios; or the height B's
// ratio gives at A's width, rounded, equals A's height (within one pixel when B is narrower and
// both widths exceed 50); or, with TolerancePercent above 0, B's ratio within that many percent of
// A's. A size with a zero term matches only an identical size.
bool SameRatio(const TPoint& A, const TPoint& B, int32_t TolerancePercent);

// ---- Layer documents ----
// Empties View's layers and loads Template (anything before its XML declaration dropped); on a
// text the engine refuses, the pages lose their backgrounds and layers. Picture layers are then
// pointed at CorrectPath (and CorrectPath2), or at TempPath when CorrectPath is empty. False only
// without a view or after an exception. Accepted, when given, tells whether the engine read the text
// (an empty text counts as read).
bool LoadTemplateFromString(TPlxView* View, const QString& Template, const QString& TempPath,
                            const QString& CorrectPath, const QString& CorrectPath2, bool* Accepted = nullptr);
// The first page of a slide's or title's layer document LayersData (its pictures in TempDir) printed
// into Bitmap (when given) on a page sized for the project's Ratio (at least 960 wide; (0, 0) keeps
// the document's size), and the file name of that page's background picture into ImageName. A
// document without a page prints nothing. A fresh document of its own: any thread.
void PrintSlideOrTitle(TBitmap32* Bitmap, const QString& LayersData, const QString& TempDir, TPoint Ratio,
                       QString& ImageName);
// Template with everything before its first "<?xml encoding" (else "<?xml version") removed; the
// 1-based position found goes to Position (0 when none).
QString CutBeforeXmlDeclaration(const QString& Template, qsizetype* Position = nullptr);

// ---- Text styles, layer documents, usage labels, run counters ----

// The value of Ident in Section read as a number (the first "," read as "."; the whole text must
// convert), or Default when it is missing, empty or no number.
double ReadIniDouble(const TIniSections& Ini, const QString& Section, const QString& Ident, double Default);
// Same length and the same colour at every index (two empty arrays are equal).
bool ColorArraysEqual(const std::vector<TColor32>& A, const std::vector<TColor32>& B);  // TArrayOfColor32
// The text layers with a non-empty text over every page of a layer document, deleted layers kept
// for undo included; 0 without a document or a page. The first form counts the editor's document.
int32_t CountTextLayersWithText(const TPlxProjectView* View);
int32_t CountTextLayersWithText(const TPlxView* View);
// The duration class of a project of Seconds: "<1", "1-5", "6-10", "11-20", "20-60", "Более часа",
// "Более двух часов".
QString GetDurationRangeLabel(int64_t Seconds);
// Counts a start of this program version in the registry value "Runs" + version digits and returns
// the new count (a stored value of 0 or less counts as 0); -1, writing nothing, when the program's key
// does not open. A value of the wrong type raises ERegistryException.
int32_t IncRunsCounter();
// The count of starts kept in "RunsTools" + version digits, first raised and stored by one when
// Increment; the same rules.
int32_t GetRunsToolsCounter(bool Increment);


// ---- The layer clipboard (LayerClipboard.cpp) ----
// Overlay and video-layer tracks travel through the clipboard as one container whose root is
// "CutLayer", with one "LayerItem" per track carrying every visible property of its layers, so that a
// paste builds new layers from the container alone. The container's bytes come from any program:
// every value goes through its reader's limits, and the numbered children are found among those
// present.

// Whether the clipboard holds a container whose root is exactly "CutLayer".
bool IsLayerInClipboard();
// Whether that container holds a video-layer track (a "LayerItem" of class "TVideoLayerTrack").
bool ClipboardHasVideoLayer();
// The bytes the frames of the animated pictures of View's picture layers take (width x height x 4
// per frame), over every page; 0 without a view.
int64_t CalcGifLayersMemory(const TPlxView* View);
int64_t CalcGifLayersMemory(const TPlxProjectView* View);
// The limit on those bytes beyond which no further animated picture is added.
inline constexpr int64_t kGifLayersMemoryLimit = 800000000;

// Appends the "LayerItem" of Track under Parent. A video track first takes its video file, length
// and cuts from its first layer's picture. With ActiveOnly only the layer that is the active layer of
// its document is written (looked up at the first record), while the count says 1.
void WriteLayerItem(TLayerTrack& Track, TElementDocXML* Parent, TProjectStream& Stream, bool ActiveOnly);
// Adds the tracks of a "CutLayer" container to TimeLine's lanes and their layers to the first page of
// View: each track starts at the cursor, keeps its length (a video picture: its cut) and its level
// unless it would overlap a track there, takes a new id that its first layer shares (further layers
// the next ids) and is selected. A track that gets no text or picture layer is not added. The number
// of layers pasted; 0 for another root, a document without a page or nothing pasted. An exception
// leaves what was pasted before it.
int32_t PasteLayersFromStream(TProjectStream& Stream, TPlxView* View, IStoryboard& TimeLine);
// Scrolls TimeLine's lanes so that the row of Level shows below the ruler: of the video-layer lane
// when Video, else of the overlay lane.
void ScrollLayerRowIntoView(TTimeLineEx& TimeLine, bool Video, int32_t Level);

// ---- The clip clipboard ----
// The clip of one "Item" of a "Cut" container: a new clip of its "TypeItem" read from the element
// into a work folder of its own, then checked as a paste keeps it: a video whose file exists (or a
// DVD title), probed again and given back its copied cuts; a photo or slide whose file exists; a
// title whose picture beside its template exists (its template and picture names made from its
// file). Null for another kind or a clip that fails its check.
std::unique_ptr<TVideoItem> ReadClipboardClip(TProjectStream& Stream, TElementDocXML* Item);
