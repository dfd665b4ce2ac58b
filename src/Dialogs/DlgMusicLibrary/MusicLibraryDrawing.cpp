// The music library window's drawing: the category rows with their group headers, the track cards
// two a row, the pictures of the cards and marks (drawn by the program in the dark look), and where a
// point of the track list falls on a card.
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <cmath>

#include "Dialogs/DlgMusicLibrary/DlgMusicLibrary.h"
#include "Dialogs/DlgMusicLibrary/MusicCoverLoader.h"
#include "Dialogs/DlgMusicLibrary/MusicLibraryPictures.h"
#include "controls/CategoryRows.h"
#include "controls/SkinArt.h"
#include "engine/audio/BassPlayer.h"
#include "engine/content/ActionsCheckNew.h"
#include "foundation/Localization.h"

namespace {

// Ten points 36 degrees apart, starting straight up, alternate between the radii 7.4 (tips) and
// 3.1 (notches). The first lands at (8, 1.0) and the lowest tips near y = 14.4, so the star fits
// the 16 pixel box.
QImage StarPicture(bool Filled) {
  constexpr int32_t S = TFormMusicLibrary::MarkSize;
  QImage I(S, S, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  QPainterPath Star;
  for (int32_t k = 0; k < 10; ++k) {
    const double R = k % 2 == 0 ? 7.4 : 3.1;
    const double A = -M_PI / 2 + k * M_PI / 5;
    const QPointF Pt(8 + R * std::cos(A), 8.4 + R * std::sin(A));
    k == 0 ? Star.moveTo(Pt) : Star.lineTo(Pt);
  }
  Star.closeSubpath();
  if (Filled) {
    P.setPen(QPen(QColor(0xF5, 0xB7, 0x2E), 1.0));
    P.setBrush(QColor(0xF5, 0xB7, 0x2E));
  } else {
    P.setPen(QPen(SkinTextDim, 1.2));
    P.setBrush(Qt::NoBrush);
  }
  P.drawPath(Star);
  return I;
}

// A round dark badge with Icon (of the art) over a cover box.
QImage OverlayPicture(const QString& Icon) {
  constexpr int32_t S = TFormMusicLibrary::CoverSize;
  QImage I(S, S, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  // The faint veil covers the whole box and leaves the cover visible beneath; the 44 pixel disc
  // and the 24 pixel icon are both centred on (49, 49).
  P.fillRect(I.rect(), QColor(0, 0, 0, 70));
  P.setPen(Qt::NoPen);
  P.setBrush(QColor(0x10, 0x12, 0x16, 200));
  P.drawEllipse(QRectF(S / 2.0 - 22, S / 2.0 - 22, 44, 44));
  P.drawImage(S / 2 - 12, S / 2 - 12, SkinArt(Icon, 24, 24, SkinIconHover));
  return I;
}

// The download ring: the box dark but for a band round its middle, where the progress sector shows.
QImage RingPicture() {
  constexpr int32_t S = TFormMusicLibrary::CoverSize;
  QImage I(S, S, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  QPainterPath Outside;
  Outside.addRect(QRectF(I.rect()));
  // The outer circle runs from 7 to 91 and the inner disc from 17 to 81, which leaves a
  // transparent band 10 pixels wide. DrawTrackItem paints the progress sector first and this
  // picture over it, so the sector shows through the band alone.
  QPainterPath Band;
  Band.addEllipse(QRectF(7, 7, S - 14, S - 14));
  P.fillPath(Outside.subtracted(Band), SkinPanelDark);
  P.setPen(Qt::NoPen);
  P.setBrush(SkinPanelDark);
  P.drawEllipse(QRectF(17, 17, S - 34, S - 34));
  P.drawImage(S / 2 - 14, S / 2 - 14, SkinArt(QStringLiteral("arrowdown"), 28, 28, SkinTextDim));
  return I;
}

QImage NewPicture() {
  QImage I(28, 13, QImage::Format_ARGB32_Premultiplied);
  I.fill(Qt::transparent);
  QPainter P(&I);
  P.setRenderHint(QPainter::Antialiasing);
  DrawNewMarker(P, I.rect());
  return I;
}

// Pixel sizes rather than points, because the card's text lines sit at fixed pixel offsets and
// heights.
QFont PixelFont(const QFont& Base, int32_t Pixels, bool Bold) {
  QFont F = Base;
  F.setPixelSize(Pixels);
  F.setBold(Bold);
  return F;
}

}  // namespace

// Some of these sizes are layout too: DrawTrackItem takes the cover box from MusicNote and places
// the marks by the width of FavoritesOn, so a resized picture moves the click areas with it.
TMusicLibraryPictures::TMusicLibraryPictures()
    : FavoritesOn(StarPicture(true)),
      FavoritesOff(StarPicture(false)),
      MusicNote(SkinTile(TFormMusicLibrary::CoverSize, TFormMusicLibrary::CoverSize, SkinLightestPanel, 4,
                         QStringLiteral("music"), 40, SkinTextDim)),
      Play(OverlayPicture(QStringLiteral("play"))),
      Pause(OverlayPicture(QStringLiteral("pause"))),
      DownloadProgress(RingPicture()),
      NewIcon(NewPicture()),
      PlayerNote(SkinTile(77, 77, SkinLightestPanel, 4, QStringLiteral("music"), 32, SkinTextDim)) {}

const TMusicLibraryPictures& TFormMusicLibrary::Pictures() {
  static const TMusicLibraryPictures Made;
  return Made;
}

// ---- The lists' rows ----

void TMusicRowDelegate::paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const {
  if (FDraw) FDraw(*Painter, Option.rect, Index.row());
}

QSize TMusicRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& Index) const {
  // The rows span the list's width, whatever it is: they ask for none of their own.
  return QSize(1, FMeasure ? FMeasure(Index.row()) : 20);
}

// An unchanged count returns early and keeps the current row, so new contents with the same number
// of rows need a repaint from the caller. A changed count resets the model, which drops the
// current row and the selection without a currentRowChanged.
void TRowCountModel::SetRows(int32_t Rows) {
  if (Rows == FRows) return;
  beginResetModel();
  FRows = Rows;
  endResetModel();
}

TsListBox::TsListBox(QWidget* Parent) : QListView(Parent), FRows(this) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Has to come before the connect: setModel gives the view a new selection model, and the signal
  // must come from that one.
  setModel(&FRows);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& Current) { emit currentRowChanged(Current.isValid() ? Current.row() : -1); });
}

int32_t TsListBox::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void TsListBox::setCurrentRow(int32_t Row) {
  // A row outside the list, -1 included, gives an invalid index, which clears the current row.
  const QModelIndex At = FRows.index(Row, 0);
  setCurrentIndex(At);
  if (At.isValid()) selectionModel()->select(At, QItemSelectionModel::ClearAndSelect);
}

void TsListBox::paintEvent(QPaintEvent* Event) {
  // The event is dropped, not postponed, so the list needs an update after LockPaint is cleared.
  if (LockPaint) return;
  QListView::paintEvent(Event);
}

// A row that starts a new axis is twice as high, to hold the group header above its entry. With
// the axes null, null, null, A, A the rows 0 and 3 measure 56 and the others 28. This relies on
// the entries of one axis standing together.
int32_t TFormMusicLibrary::MeasureCategoryItem(int32_t Row) const {
  if (Row < 0 || Row >= int32_t(CategoriesAxes.size())) return CategoryRowHeight;
  const bool Header = Row == 0 || CategoriesAxes[size_t(Row)] != CategoriesAxes[size_t(Row - 1)];
  return Header ? 2 * CategoryRowHeight : CategoryRowHeight;
}

void TFormMusicLibrary::DrawCategoryItem(QPainter& P, const QRect& R, int32_t Row) {
  if (Row < 0 || Row >= CategoriesList.size()) {
    P.fillRect(R, SkinPanel);
    return;
  }
  // Indexed by the same row as CategoriesList, so the two lists must keep the same length.
  const TLibraryCategory* Axis = CategoriesAxes[size_t(Row)];
  QRect Item = R;
  // The header is recognised by the measured height, so drawing and measuring cannot disagree
  // about which rows have one.
  if (MeasureCategoryItem(Row) > CategoryRowHeight) {
    const QRect Head(R.left(), R.top(), R.width(), R.height() / 2);
    P.fillRect(Head, SkinHeader);
    QFont F = ListBoxCategories->font();
    F.setPointSize(10);
    F.setBold(true);
    P.setFont(F);
    P.setPen(SkinTextDim);
    const QRect Text = Head.adjusted(6, 0, -4, 0);
    P.drawText(Text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               P.fontMetrics().elidedText(GetCategoryGroupTitle(Axis), Qt::ElideRight, Text.width()));
    // QRect::bottom is the last row inside the rectangle, hence the + 1: a row at 100, 56 high,
    // has its header on 100 to 127 and its entry from 128.
    Item.setTop(Head.bottom() + 1);
  }
  const QString& Entry = CategoriesList[Row];
  const int32_t Count = EntryCount(Entry);
  // The fixed entries have no axis and so get no "new" mark here.
  const bool New = Axis && ActionsNewCtgMusics && ActionsNewCtgMusics->IsNewCtg(Axis->GetValue(EntryIndex(Entry)));
  QFont F = ListBoxCategories->font();
  F.setPointSize(9);
  // In search mode no row is drawn as current, since the tracks shown then do not belong to a
  // category. A count of zero is left out.
  DrawCountedCategoryRow(P, Item, EntryName(Entry), Count > 0 ? QStringLiteral("(%1)").arg(Count) : QString(), New,
                         !SearchMode && ListBoxCategories->currentRow() == Row, FListCtgSoundsIndexMouse == Row, F);
  P.setPen(SkinBorder);
  P.drawLine(R.left(), R.bottom(), R.right(), R.bottom());
}

void TFormMusicLibrary::DrawTrackRow(QPainter& P, const QRect& R, int32_t Row) {
  P.fillRect(R, SkinPanel);
  // The 26 pixels are the 8 at each side and the gap of 10 between the cards. A row 626 wide gives
  // cards of 300 at 8 and 318.
  const int32_t W = (R.width() - 26) / 2;
  // Row 3 holds the tracks 6 and 7; with an odd number of tracks the last row's right half stays
  // empty.
  const size_t First = size_t(2 * Row);
  if (First < CurrentTracks.size()) DrawTrackItem(P, R.left() + 8, R.top(), W, 2 * Row, CurrentTracks[First]);
  if (First + 1 < CurrentTracks.size())
    DrawTrackItem(P, R.left() + W + 18, R.top(), W, 2 * Row + 1, CurrentTracks[First + 1]);
}

// ---- A card ----

QString TFormMusicLibrary::DurationText(int64_t Milliseconds) {
  // Negative lengths count as 0 and part seconds are cut off: 125900 ms is 125 s, shown as 2:05.
  const int64_t Seconds = std::max<int64_t>(0, Milliseconds) / 1000;
  return TxtTimelineTrackDuration + QStringLiteral(": ") + QString::number((Seconds / 60) % 60) + QLatin1Char(':') +
         QStringLiteral("%1").arg(Seconds % 60, 2, 10, QLatin1Char('0'));
}

// Paints the card from the window's current state and stores its rectangles for GetTrackAtPos, so
// a card can be hit once it has been drawn. X and Y must be viewport coordinates, as the hover
// test compares them with FMousePos.
void TFormMusicLibrary::DrawTrackItem(QPainter& Canvas, int32_t X, int32_t Y, int32_t Width, int32_t InfoIndex,
                                      TLibraryTrack* Track) {
  if (!Track) return;
  const TMusicLibraryPictures& Pic = Pictures();
  const QRect TrackRect(X, Y, Width, CardHeight);
  const bool Hovering = FMouseInTracks && TrackRect.contains(FMousePos);
  const bool Selected = TrackSelected(Track);
  Canvas.save();
  Canvas.setRenderHint(QPainter::Antialiasing);
  Canvas.setPen(QPen(Selected ? SkinAccent : SkinBorder, 1));
  Canvas.setBrush(Selected ? SkinSelection : Hovering ? SkinHover : SkinHeader);
  // The half pixel inset centres the 1 pixel outline on whole pixels, which keeps it sharp with
  // antialiasing on.
  Canvas.drawRoundedRect(QRectF(TrackRect).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  Canvas.setRenderHint(QPainter::Antialiasing, false);

  // The texts.
  QString Second;
  // On a genre's page the genre is already known, so the author comes first and the genre stands
  // in when there is none; elsewhere the genre comes first and the author stands in.
  if (!CurrentGenre.isEmpty())
    Second = Track->Author.isEmpty() ? CurrentGenre : Track->Author;
  else
    Second = Track->Genre.isEmpty() ? Track->Author : Track->Genre;
  // This drawText call has no mnemonic flag and would show a doubled ampersand as two.
  Second.replace(QStringLiteral("&&"), QStringLiteral("&"));
  const auto Text = [&](int32_t Top, int32_t Height, const QFont& Font, const QColor& Colour, const QString& S) {
    // The cover ends at X + 102, so the text starts 6 pixels after it and stops 8 before the
    // card's edge.
    const QRect Box(X + 108, Y + Top, Width - 108 - 8, Height);
    Canvas.setFont(Font);
    Canvas.setPen(Colour);
    Canvas.drawText(Box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    Canvas.fontMetrics().elidedText(S, Qt::ElideRight, Box.width()));
  };
  const QFont Base = ListBoxTracks->font();
  if (!Second.isEmpty()) {
    Text(14, 16, PixelFont(Base, 13, true), SkinText, Track->Title);
    Text(34, 16, PixelFont(Base, 13, false), SkinTextDim, Second);
  } else {
    // With no second line the title moves down to fill the middle of the two lines' space, and an
    // untitled track shows its file name.
    Text(32, 16, PixelFont(Base, 13, true), SkinText, Track->Title.isEmpty() ? Track->FileName : Track->Title);
  }
  Text(54, 13, PixelFont(Base, 11, false), SkinTextDim, DurationText(Track->Duration));

  // The "new" mark and the favourite mark.
  if (ActionsNewMusics && ActionsNewMusics->IsNewMusics(Track->FileName))
    Canvas.drawImage(X + Width - Pic.FavoritesOn.width() - Pic.NewIcon.width() - 23, Y + 80, Pic.NewIcon);
  // The click area is 20 x 20 and the 16 pixel star sits in its lower right corner, so clicks up
  // to 4 pixels left of or above the star still count.
  const int32_t fx = X + Width - Pic.FavoritesOn.width() - 18, fy = Y + 76;
  const QRect FavoritesRect(fx, fy, Pic.FavoritesOn.width() + 4, Pic.FavoritesOn.height() + 4);
  Canvas.drawImage(fx + 4, fy + 4, Track->IsFavorites ? Pic.FavoritesOn : Pic.FavoritesOff);

  // The cover box: the download's ring, else the cover (or the note) with the play mark on hover.
  const QRect CoverRect(X + 4, Y + 4, Pic.MusicNote.width(), Pic.MusicNote.height());
  Canvas.fillRect(CoverRect, SkinLightestPanel);
  // Both tests are needed: a track still held in LastDownloadTrack without a running thread shows
  // its cover again.
  if (Track == LastDownloadTrack && LastDownloadThread) {
    Canvas.fillRect(CoverRect, SkinPanelDark);
    // drawPie counts in sixteenths of a degree and a negative span runs clockwise: 25 percent
    // gives 1440, a quarter turn.
    if (LastDownloadProgress > 0) {
      Canvas.setRenderHint(QPainter::Antialiasing);
      Canvas.setPen(Qt::NoPen);
      Canvas.setBrush(SkinAccent);
      // From 12 o'clock clockwise.
      Canvas.drawPie(CoverRect, 90 * 16, -int32_t(std::lround(LastDownloadProgress * 3.6 * 16)));
    }
    Canvas.drawImage(CoverRect.topLeft(), Pic.DownloadProgress);
  } else {
    // This call also requests a cover the cache lacks, so covers are loaded for cards that get
    // painted, not for the whole list.
    const bool Drawn =
        ThreadLoadCoverTracks && ThreadLoadCoverTracks->DrawCoverPngImage(Track->Cover, Canvas, CoverRect.left(), CoverRect.top());
    // On hover the note is left out, so its symbol does not show behind the play mark.
    if (!Drawn && !Hovering) Canvas.drawImage(CoverRect.topLeft(), Pic.MusicNote);
    if (Hovering) {
      const bool Playing = BassPlayer && BassPlayer->Mode() == bsmPlay && Track == LastBassTrack;
      Canvas.drawImage(CoverRect.topLeft(), Playing ? Pic.Pause : Pic.Play);
    }
  }
  Canvas.restore();
  // An index outside the table is drawn but not recorded; ResetDrawInfo sets the table's size.
  if (InfoIndex >= 0 && InfoIndex < int32_t(CurrentTracksDrawInfo.size()))
    CurrentTracksDrawInfo[size_t(InfoIndex)] = {Track, TrackRect, CoverRect, FavoritesRect, QRect()};
}

void TFormMusicLibrary::GetTrackAtPos(const QPoint& Point, int32_t& Index, TLibraryTrack*& Track, TTrackPart& Part) const {
  Index = -1;
  Track = nullptr;
  Part = tpNone;
  // Cards scrolled out of view keep the rectangles of their last painting, which may overlap those
  // on screen. The search is therefore limited to the visible rows: rows 2 to 5 mean the indexes 4
  // to 11.
  const QModelIndex FirstRow = ListBoxTracks->indexAt(QPoint(4, 4));
  const QModelIndex LastRow = ListBoxTracks->indexAt(QPoint(4, ListBoxTracks->viewport()->height() - 1));
  const int32_t First = FirstRow.isValid() ? FirstRow.row() : 0;
  // When the rows end above the viewport's bottom, no row lies under the probe and the last row of
  // the list is taken.
  const int32_t Last = LastRow.isValid() ? LastRow.row() : ListBoxTracks->count() - 1;
  for (int32_t i = 2 * First; i <= 2 * Last + 1 && i < int32_t(CurrentTracksDrawInfo.size()); ++i) {
    const TLibraryTrackDrawInfo& D = CurrentTracksDrawInfo[size_t(i)];
    if (!D.Track || !D.TrackRect.contains(Point)) continue;
    Index = i;
    Track = D.Track;
    // The inner areas are tested before falling back to the card, since they all lie inside
    // TrackRect.
    Part = D.CoverRect.contains(Point)       ? tpCover
           : D.FavoritesRect.contains(Point) ? tpFavorites
           : D.RatingRect.contains(Point)    ? tpRating
                                             : tpCard;
    return;
  }
}

// Needed whenever CurrentTracks changes: it matches the table to the new length and forgets the
// old track pointers. Until the cards are painted again, GetTrackAtPos finds nothing.
void TFormMusicLibrary::ResetDrawInfo() { CurrentTracksDrawInfo.assign(CurrentTracks.size(), TLibraryTrackDrawInfo()); }

namespace {

// The group title and the page title of each axis.
struct TAxisTitles {
  const char* Tag;
  // A pointer, not a copy: the text is read when a title is asked for, so the table does not
  // depend on the strings being initialised before it.
  const QString* Group;
  const QString* Page;
};
const TAxisTitles AxisTitles[] = {
    {"category", &TxtTimelineMusicCategories, &TxtTimelineMusicCategory}, {"genre", &TxtTimelineMusicGenres, &TxtTimelineMusicGenre},
    {"tempo", &TxtTimelineMusicTempos, &TxtTimelineMusicTempo},           {"time", &TxtTimelineMusicDurations, &TxtTimelineMusicDuration},
    {"mood", &TxtTimelineMusicMoods, &TxtTimelineMusicMood},              {"vocal", &TxtTimelineMusicVocals, &TxtTimelineMusicVocal},
    {"rating", &TxtTimelineMusicRatings, &TxtTimelineMusicRating}};

// Null for a null category and for a tag outside the table; the comparison is case-sensitive. Both
// title functions then fall back to the catalogue's texts, which is how the fixed entries get
// theirs.
const TAxisTitles* TitlesOf(const TLibraryCategory* Category) {
  if (!Category) return nullptr;
  for (const TAxisTitles& T : AxisTitles)
    if (Category->Tag() == QLatin1String(T.Tag)) return &T;
  return nullptr;
}

}  // namespace

QString TFormMusicLibrary::GetCategoryGroupTitle(const TLibraryCategory* Category) {
  const TAxisTitles* T = TitlesOf(Category);
  return T ? *T->Group : TxtTimelineMusicCatalogTitle;
}

QString TFormMusicLibrary::GetCategoryTitle(const TLibraryCategory* Category) {
  const TAxisTitles* T = TitlesOf(Category);
  return T ? *T->Page : TxtTimelineMusicCatalogColumn;
}
