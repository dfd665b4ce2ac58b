// The pictures the music library window draws its cards and marks with, made by the program in the
// dark look at the sizes of the cards.
#pragma once

#include <QImage>

struct TMusicLibraryPictures {
  TMusicLibraryPictures();
  QImage FavoritesOn, FavoritesOff;  // the favourite mark, 16 x 16
  QImage MusicNote;                   // a cover box without cover, 98 x 98
  QImage Play, Pause;                 // over the cover box under the pointer
  QImage DownloadProgress;            // over the cover box while the track is fetched
  QImage NewIcon;                     // the "new" mark
  QImage PlayerNote;                  // the player's cover without cover, 77 x 77
};
