/*
 * Wraps the desktop's folder dialogs, URL opening and file manager, along with folder tests and a
 * file-size text. SelectFolder and BrowseForFolder both go through SelectDirectoryEx and add the
 * trailing delimiter to its result. ShowFileInExplorer first asks the file manager over D-Bus and
 * falls back to ShellOpen on the containing folder, so both report with the same result numbers.
 * The folder tests rest on what FindEntries returns for a path or mask.
 */
#include "foundation/DesktopShell.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "foundation/Utils.h"
#include "foundation/Localization.h"
#include "platform/base/Conversions.h"
#include "platform/base/FileNames.h"

namespace {

constexpr int32_t ShellOpened = 33;
constexpr int32_t ShellFileNotFound = 2;
constexpr int32_t ShellNoAssociation = 31;
// How long the file manager may take to answer before the folder opens instead.
constexpr int FileManagerTimeoutMs = 5000;

// "scheme:" of at least two characters at the start of the text.
bool HasScheme(const QString& text) {
  // The "+" demands a second character before the colon, so "C:/x" counts as a local path while
  // "mailto:x" counts as an address.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]+:"));
  return scheme.match(text).hasMatch();
}

bool ShowItemsInFileManager(const QUrl& url) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call.setArguments({QStringList{url.toString(QUrl::FullyEncoded)}, QString()});
  // The call blocks the caller until a reply or the timeout; an error reply or a timeout has
  // another message type and gives false, which starts the fallback.
  return bus.call(call, QDBus::Block, FileManagerTimeoutMs).type() == QDBusMessage::ReplyMessage;
}

}  // namespace

// ---- Folder dialogs ----

bool SelectDirectoryEx(const QString& Caption, const QString& Root, QString& Directory, TSelectDirExtOpts Options,
                       QWidget* Parent) {
  // This changes the caller's variable even when the dialog is then cancelled.
  if (!QFileInfo(Directory).isDir()) Directory.clear();
  QFileDialog::Options options;
  // The meaning is inverted: Qt's flags restrict the dialog while the sd bits permit, so a missing
  // bit sets a flag. The other sd bits have no effect here.
  if (!(Options & sdShowFiles)) options |= QFileDialog::ShowDirsOnly;
  if (!(Options & sdNewFolder)) options |= QFileDialog::ReadOnly;
  QWidget* owner = Parent ? Parent->window() : QApplication::activeWindow();
  const QString chosen =
      QFileDialog::getExistingDirectory(owner, Caption, Directory.isEmpty() ? Root : Directory, options);
  if (chosen.isEmpty()) return false;
  Directory = chosen;
  return true;
}

QString SelectFolder(const QString& Caption, bool NewFolderButton) {
  QString folder;
  if (!SelectDirectoryEx(Caption, QString(), folder, sdNewUI | (NewFolderButton ? TSelectDirExtOpts(sdNewFolder) : 0),
                         nullptr))
    return QString();
  return IncludeTrailingPathDelimiter(folder);
}

QString BrowseForFolder(TSelectDirExtOpts Options, const QString& InitialFolder) {
  QString folder = InitialFolder;
  if (!SelectDirectoryEx(TxtWizardChooseFolder, QString(), folder, Options, nullptr)) return QString();
  return IncludeTrailingPathDelimiter(folder);
}

// ---- Folder tests ----

bool IsFolderEmpty(const QString& Folder) {
  return FindEntries(IncludeTrailingPathDelimiter(Folder) + QStringLiteral("*.*")).isEmpty();
}

bool FolderHasFiles(const QString& Folder, const QString& Mask) {
  for (const QFileInfo& entry : FindEntries(IncludeTrailingPathDelimiter(Folder) + Mask))
    if (!entry.isDir()) return true;
  return false;
}

bool MaskMatchesAnyFile(const QString& PathOrMask) {
  return !PathOrMask.isEmpty() && !FindEntries(PathOrMask).isEmpty();
}

// ---- Opening with the desktop ----

int32_t ShellOpen(const QString& PathOrAddress) {
  QUrl url;
  // The scheme is tested before the disk, so text that has one is not looked up as a file.
  if (HasScheme(PathOrAddress)) {
    url = QUrl(PathOrAddress);
  } else {
    const QFileInfo file(PathOrAddress);
    if (PathOrAddress.isEmpty() || !file.exists()) return ShellFileNotFound;
    // The path is made absolute because a relative one would not give a complete file URL.
    url = QUrl::fromLocalFile(file.absoluteFilePath());
  }
  return url.isValid() && QDesktopServices::openUrl(url) ? ShellOpened : ShellNoAssociation;
}

int32_t ShowFileInExplorer(const QString& FileName) {
  if (FileName.isEmpty()) return ShellFileNotFound;
  const QFileInfo file(FileName);
  if (file.exists() && ShowItemsInFileManager(QUrl::fromLocalFile(file.absoluteFilePath()))) return ShellOpened;
  // For "/a/b.txt" this opens "/a"; if that folder is missing too, ShellOpen returns 2.
  return ShellOpen(file.absolutePath());
}

// ---- Texts ----

QString FormatFileSize(int64_t Bytes) {
  double size = static_cast<double>(Bytes) / 1024;
  const QString* unit = &TxtUnitKB;
  // The limit is exclusive: 972800 bytes are exactly 950 and stay in the first unit. 1000000000
  // bytes give 976562.5, then 953.67, then 0.93 in the third unit, which is the last however large
  // the size.
  if (size > 950) {
    size /= 1024;
    unit = &TxtUnitMB;
    if (size > 950) {
      size /= 1024;
      unit = &TxtUnitGB;
    }
  }
  return FloatToStrF(size, ffFixed, 8, 2) + QLatin1Char(' ') + *unit;
}
