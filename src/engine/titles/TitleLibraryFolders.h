// The library folders a title window works with while it is open. The layer engine finds a
// document's media through its folder lists; a title window points the base and advance lists at the
// template folders of its kind and adds a working folder of its own to the temporary list. The
// project's own layers need the lists as they were ("Data/" and the clips' folders), so the guard
// puts them back when the window closes (or at the latest when the guard goes).
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The folder the title editor saves the user's own title templates in ("Сохранить как шаблон"):
// "VLM Software/TessaroMEDIA/Templates/TITLE/" below the user's application-data folder, with a
// trailing "/". The first advance folder while a title window is open.
QString UserTitleTemplatesFolder();

class TTitleLibraryFolders {
public:
  // Kinds of template folders.
  enum TKind : int32_t { tkSlide = 0, tkTitle = 1 };

  TTitleLibraryFolders() = default;
  ~TTitleLibraryFolders();
  TTitleLibraryFolders(const TTitleLibraryFolders&) = delete;
  TTitleLibraryFolders& operator=(const TTitleLibraryFolders&) = delete;

  // Points the base list at the program's "Templates/SLIDE/" (tkSlide) or "Templates/TITLE/"
  // (tkTitle) and the advance list at the same below the user's application-data and documents
  // folders, keeping the lists as they were for Restore (the first time only). The first time it
  // also makes a working folder, "SLIDETemplates" or "TITLETemplates" below the private temporary
  // folder (made unique), and appends it to the temporary list. The working folder ("" when none
  // could be made). Nothing without the engine.
  QString Set(TKind Kind);
  // Puts the base and advance lists back as they were before Set; the working folder stays in the
  // temporary list. Nothing when Set did not run or after an earlier Restore.
  void Restore();
  // Deletes the working folder with everything in it and takes it out of the temporary list.
  void RemoveWorkFolder();
  QString WorkFolder() const { return FWork; }
  bool IsSet() const { return FSet; }

private:
  bool FSet = false;
  QStringList FBase, FAdvance;
  QString FWork;
};
