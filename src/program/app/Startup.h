// Start and end of the process-wide services and of every subsystem that needs a start, in one fixed order.
//
// main() calls InitFoundation() once the QApplication exists and FinalizeFoundation() after the
// message loop (the test main does the same once it has redirected the user's folders). Nothing of
// this starts in a static initialiser. The steps, in order (ended in reverse order):
//   1. the format settings from the user's locale
//   2. the application log (AppLog) and its header
//   3. the program constants (Consts), logged between "vx_Consts: initialization bgn" and "end"
//   4. the temporary-file registry (TempManager) and its private folder
//   5. the data folder manager (AppDataManager), logged between
//      "vx_AppDataManager: initialization bgn" and "end"
//   6. the utility routines (Utils), logged between "Utils: initialization bgn" and "end"
//   7. the layer engine (InitPlxEngine): its class registry and unique-name counter
//   8. the FFmpeg libraries' log routing, logged between "vx_FFmpegType: initialization bgn" and "end"
//   9. the older media back-end's binding table (OldBackendBinding.h), logged between
//      "vxFFMpegOld: initialization bgn" and "end"
//  10. the decode limit of the picture readers (PictureReader.h)
//  11. the registry of image effect classes (InitEffects, Effects.h)
//  12. the export codec tables and the global format manager, logged between
//      "vx_Codecs: initialization bgn" and "end"
//  13. the render module (RenderJob.h), logged between "MainUnit: initialization bgn" and "end"
//  14. the clean-up of what interrupted saves of an earlier run left beside the autosave copies, the
//      recent lists and the recent projects (TProjectSplicer::RemoveInterruptedSaves), logged only
//      when it removed a file
// At the end, before the steps above end, the timeline's drag picture window (DlgTimeLineEx.h) is
// destroyed when it was made. The log is ended last, with "FINISH". A module that needs a start of its own adds a step to the
// table in Startup.cpp.
#pragma once

// Runs every start step; does nothing when the services already run.
void InitFoundation();
// Runs every end step in reverse order; does nothing when they do not run.
void FinalizeFoundation();
