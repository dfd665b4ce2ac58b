// The main road's export projects, each described once to the render benchmark's generator (our
// project and the ffmpeg tool's graph of the same composition, over media the tool makes):
// A, phone footage: nine 7 s 1080p clips, four of them upright with blurred bars, hard cuts, their
//    sound under music at 40 % fading in and out over 1 s;
// B, quick cuts: 24 clips of 2 s at 720p 30 frames/s, each from the middle of a 5 s file, joined by
//    fades of 0.2, 0.4 and 0.8 s in turn, with their sound;
// C, slideshow: 15 photos of 3 s at 720p, landscape and upright (blurred bars) in turn, zoomed in
//    and out in turn, 0.6 s fades, a title clip first and last, music at 80 % fading out over 2 s;
// D, thirty cuts: thirty 4 s 1080p clips (a file each) joined by cuts, with their sound;
// and the developers' render projects of RenderProjects.h (A cuts, B stills, C effects), named
// "dev_" and theirs.
#pragma once

#include <vector>

#include "RenderProjects.h"

struct TMainRoadProject {
  TRenderBenchProject Project;
  // Where both sides draw the same pictures: the middle this wide (the narrowest fitted picture;
  // the bars beside it are blurred differently), the whole frame when 0.
  int SameWidth = 0;
};

const std::vector<TMainRoadProject>& MainRoadProjects();
