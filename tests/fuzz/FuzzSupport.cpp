#include "fuzz/FuzzSupport.h"

#include <stdlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <cstdarg>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unordered_set>
#include <string>
#include <system_error>
#include <vector>

#include "platform/net/HttpClient.h"
#include "platform/raster/Bitmap32.h"

namespace fs = std::filesystem;

namespace {

// The private folder is checked after each input without listing all of it: every folder and file
// that exists when the services have started gets a time of change far in the past, which any
// change puts to the present. Only folders whose time moved are listed; a file whose time moved was
// written.
constexpr time_t FuzzSentinelSeconds = 86400;

struct TFuzzBaseFile {
  std::string Path;
  std::string Bytes;
};

TFuzzServices gServices;
std::string gRoot;  // the private folder, without the closing "/"
std::string gTemp;  // the process's temporary folder (TMPDIR), always writable
std::string gDeep;  // the folder below which each input gets its own
std::vector<std::string> gBaseDirs;
std::vector<TFuzzBaseFile> gBaseFiles;
std::unordered_set<std::string> gBaseNames;  // every path of the two lists
int64_t gRequests = 0;  // HTTP requests started before the first input
int64_t gInputNumber = 0;
std::vector<std::string> gAllowed;  // folders the current input may write below

void FuzzMarkUnchanged(const std::string& Path) {
  const struct timespec Times[2] = {{FuzzSentinelSeconds, 0}, {FuzzSentinelSeconds, 0}};
  utimensat(AT_FDCWD, Path.c_str(), Times, AT_SYMLINK_NOFOLLOW);
}

// 0: missing; 1: unchanged since it was marked; 2: changed.
int FuzzState(const std::string& Path) {
  struct stat St {};
  if (lstat(Path.c_str(), &St) != 0) return 0;
  return St.st_mtim.tv_sec == FuzzSentinelSeconds && St.st_mtim.tv_nsec == 0 ? 1 : 2;
}

bool FuzzIsDir(const std::string& Path) {
  struct stat St {};
  return lstat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode);
}

// The names in Folder, through the system call with a buffer on the stack: the library's folder
// streams take a large block of memory each, which the address sanitizer makes expensive.
template <class TVisit>
void FuzzForEachName(const std::string& Folder, TVisit&& Visit) {
  const int Fd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (Fd < 0) return;
  alignas(8) char Buffer[4096];
  for (;;) {
    const long Got = syscall(SYS_getdents64, Fd, Buffer, sizeof(Buffer));
    if (Got <= 0) break;
    for (long Pos = 0; Pos < Got;) {
      const auto* E = reinterpret_cast<const dirent64*>(Buffer + Pos);
      Pos += E->d_reclen;
      if (std::strcmp(E->d_name, ".") == 0 || std::strcmp(E->d_name, "..") == 0) continue;
      Visit(Folder + "/" + E->d_name);
    }
  }
  close(Fd);
}

// Every entry below Folder (not Folder itself), each folder before what it holds; links are
// reported, never followed.
void FuzzList(const std::string& Folder, std::vector<std::string>& Out, std::vector<std::string>* Links) {
  std::vector<std::string> Dirs;
  FuzzForEachName(Folder, [&](std::string Path) {
    struct stat St {};
    if (lstat(Path.c_str(), &St) != 0) return;
    if (S_ISLNK(St.st_mode) && Links) Links->push_back(Path);
    if (S_ISDIR(St.st_mode)) Dirs.push_back(Path);
    Out.push_back(std::move(Path));
  });
  for (const std::string& Sub : Dirs) FuzzList(Sub, Out, Links);
}

// Removes Path, and what it holds when it is a folder, without following links.
void FuzzRemove(const std::string& Path) {
  struct stat St {};
  if (lstat(Path.c_str(), &St) != 0) return;
  if (S_ISDIR(St.st_mode)) {
    FuzzForEachName(Path, [](const std::string& Sub) { FuzzRemove(Sub); });
    rmdir(Path.c_str());
  } else {
    unlink(Path.c_str());
  }
}

std::string FuzzReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

void FuzzTakeBaseline() {
  std::vector<std::string> All;
  FuzzList(gRoot, All, nullptr);
  All.push_back(gRoot);
  for (const std::string& Path : All) {
    struct stat St {};
    if (lstat(Path.c_str(), &St) != 0) continue;
    if (S_ISDIR(St.st_mode)) gBaseDirs.push_back(Path);
    else if (S_ISREG(St.st_mode)) gBaseFiles.push_back({Path, FuzzReadAll(Path)});
    else continue;
    gBaseNames.insert(Path);
  }
  for (const TFuzzBaseFile& F : gBaseFiles) FuzzMarkUnchanged(F.Path);
  for (const std::string& D : gBaseDirs) FuzzMarkUnchanged(D);
}

bool FuzzBelow(const std::string& Path, const std::string& Folder) {
  return Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 && Path[Folder.size()] == '/';
}

bool FuzzAllowed(const std::string& Path) {
  if (FuzzBelow(Path, gTemp)) return true;
  return std::any_of(gAllowed.begin(), gAllowed.end(),
                     [&](const std::string& A) { return Path == A || FuzzBelow(Path, A); });
}

void FuzzDropMessage(QtMsgType Type, const QMessageLogContext&, const QString& Message) {
  if (Type == QtFatalMsg) {
    std::fprintf(stderr, "Qt fatal: %s\n", Message.toLocal8Bit().constData());
    std::abort();
  }
}

void FuzzRemoveRoot() {
  std::error_code Ec;
  if (!gRoot.empty()) fs::remove_all(gRoot, Ec);
}

}  // namespace

void FuzzFail(const char* Format, ...) {
  std::fprintf(stderr, "==fuzz== ");
  va_list Args;
  va_start(Args, Format);
  std::vfprintf(stderr, Format, Args);
  va_end(Args);
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  std::abort();
}

void FuzzInitialize(const TFuzzServices& Services) {
  gServices = Services;
  const char* BaseTmp = getenv("TMPDIR");
  std::string Pattern = std::string(BaseTmp && *BaseTmp ? BaseTmp : "/tmp") + "/tessaromedia-fuzz-XXXXXX";
  if (!mkdtemp(Pattern.data())) FuzzFail("cannot make the private folder below %s", Pattern.c_str());
  gRoot = Pattern;
  std::atexit(FuzzRemoveRoot);
  for (const char* Sub : {"data", "config", "cache", "runtime", "tmp", "home"})
    mkdir((gRoot + "/" + Sub).c_str(), 0700);
  gTemp = gRoot + "/tmp";
  // Eight levels, so that a name that climbs out of an input's folder still lands in the walk.
  gDeep = gRoot + "/w/1/2/3/4/5/6/7/8";
  fs::create_directories(gDeep);
  setenv("XDG_DATA_HOME", (gRoot + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (gRoot + "/config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (gRoot + "/cache").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (gRoot + "/runtime").c_str(), 1);
  setenv("TMPDIR", gTemp.c_str(), 1);
  setenv("HOME", (gRoot + "/home").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("EGL_PLATFORM", "surfaceless", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The network is off: every proxy points at a port nobody listens on.
  for (const char* Proxy : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
    setenv(Proxy, "http://127.0.0.1:9", 1);
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");

  static int Argc = 1;
  static char Name[] = "tm-fuzz";
  static char* Argv[] = {Name, nullptr};
  qInstallMessageHandler(FuzzDropMessage);
  new QApplication(Argc, Argv);  // lives as long as the process
  QApplication::setOrganizationName(QStringLiteral("VLM Software"));
  QApplication::setApplicationName(QStringLiteral("TessaroMEDIA"));
  if (gServices.Start) gServices.Start();
  FuzzTakeBaseline();
  gRequests = THttpClient::RequestsStarted();
}

void FuzzFillFrame(TBitmap32& Frame, int32_t W, int32_t H) {
  Frame.SetSize(W, H);
  for (int32_t y = 0; y < H; ++y)
    for (int32_t x = 0; x < W; ++x) Frame.SetPixel(x, y, 0xFF000000u | uint32_t(x * 0x110F01 + y * 0x0A0B0C));
}

QString FuzzRoot() { return QString::fromStdString(gRoot) + u'/'; }

QString TFuzzInput::Folder() {
  if (FFolder.isEmpty()) {
    const std::string Path = gDeep + "/in" + std::to_string(++gInputNumber);
    if (mkdir(Path.c_str(), 0700) != 0) FuzzFail("cannot make the input's folder %s", Path.c_str());
    FFolder = QString::fromStdString(Path) + u'/';
  }
  return FFolder;
}

QString TFuzzInput::WriteFile(const QString& Name) { return WriteFile(Name, Bytes()); }

QString TFuzzInput::WriteFile(const QString& Name, const QByteArray& Bytes) {
  const QString Path = Folder() + Name;
  const QByteArray Local = QFile::encodeName(Path);
  const int Fd = open(Local.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (Fd < 0 || write(Fd, Bytes.constData(), size_t(Bytes.size())) != Bytes.size())
    FuzzFail("cannot write the input's file %s", Local.constData());
  close(Fd);
  return Path;
}

QString TFuzzInput::OutFolder(const QString& Name) {
  const QString Path = Folder() + Name + u'/';
  if (mkdir(QFile::encodeName(Path).constData(), 0700) != 0) FuzzFail("cannot make an output folder");
  AllowWrites(Path);
  return Path;
}

void TFuzzInput::AllowWrites(const QString& Folder) {
  QString F = QDir::cleanPath(Folder);
  gAllowed.push_back(F.toStdString());
}

TFuzzInput::~TFuzzInput() {
  if (gServices.AfterInput) gServices.AfterInput();
  if (THttpClient::RequestsStarted() != gRequests) FuzzFail("the input made the program start an HTTP request");
  if (FMode == TFuzzMode::InMemory && FFolder.isEmpty()) {
    gAllowed.clear();
    return;
  }
  const std::string Input = FFolder.isEmpty() ? std::string() : QDir::cleanPath(FFolder).toStdString();
  // What the input made: the new entries of every folder whose time of change moved.
  std::vector<std::string> ChangedDirs, Made, Links;
  for (const std::string& D : gBaseDirs) {
    const int State = FuzzState(D);
    if (State == 0 && !FuzzAllowed(D)) FuzzFail("the input removed a folder it may not touch: %s", D.c_str());
    if (State != 2) continue;
    ChangedDirs.push_back(D);
    FuzzForEachName(D, [&](std::string Path) {
      if (gBaseNames.count(Path)) return;
      struct stat St {};
      if (lstat(Path.c_str(), &St) != 0) return;
      if (S_ISLNK(St.st_mode)) Links.push_back(Path);
      if (S_ISDIR(St.st_mode)) FuzzList(Path, Made, &Links);
      Made.push_back(std::move(Path));
    });
  }
  if (!Links.empty()) FuzzFail("the input left a symbolic link: %s", Links.front().c_str());
  for (const std::string& Path : Made) {
    // The input's own folder and the files the target wrote into it are expected.
    const bool Own = !Input.empty() && (Path == Input || (FuzzBelow(Path, Input) && !FuzzIsDir(Path) &&
                                                          Path.find('/', Input.size() + 1) == std::string::npos));
    if (!Own && !FuzzAllowed(Path)) FuzzFail("the input made a file outside the folders it may write: %s", Path.c_str());
  }
  std::vector<const TFuzzBaseFile*> ChangedFiles;
  for (const TFuzzBaseFile& F : gBaseFiles) {
    const int State = FuzzState(F.Path);
    if (State == 1) continue;
    if (!FuzzAllowed(F.Path))
      FuzzFail("the input %s a file it may not touch: %s", State == 0 ? "removed" : "changed", F.Path.c_str());
    ChangedFiles.push_back(&F);
  }
  // Back to the state after the start: what was made goes, what was changed or removed comes back.
  std::error_code Ec;
  for (const std::string& Path : Made) FuzzRemove(Path);
  for (const std::string& D : gBaseDirs)
    if (FuzzState(D) == 0) {
      fs::create_directories(D, Ec);
      ChangedDirs.push_back(D);
    }
  for (const TFuzzBaseFile* F : ChangedFiles) {
    FuzzRemove(F->Path);
    std::ofstream Out(F->Path, std::ios::binary | std::ios::trunc);
    Out.write(F->Bytes.data(), std::streamsize(F->Bytes.size()));
    Out.close();
    FuzzMarkUnchanged(F->Path);
    ChangedDirs.push_back(fs::path(F->Path).parent_path().string());
  }
  for (const std::string& D : ChangedDirs) FuzzMarkUnchanged(D);
  gAllowed.clear();
}
