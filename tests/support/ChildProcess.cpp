#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <vector>

extern char** environ;

namespace {

// A program's path and arguments as posix_spawn takes them (valid while this lives).
struct TSpawnArguments {
  TSpawnArguments(const QString& Program, const QStringList& Args) {
    Texts.push_back(QFile::encodeName(Program));
    for (const QString& a : Args) Texts.push_back(a.toLocal8Bit());
    for (QByteArray& t : Texts) Argv.push_back(t.data());
    Argv.push_back(nullptr);
  }
  std::vector<QByteArray> Texts;
  std::vector<char*> Argv;
};

}  // namespace

QString ChildArgument(const QString& Prefix) {
  for (const QString& A : QCoreApplication::arguments())
    if (A.startsWith(Prefix)) return A.mid(Prefix.size());
  return QString();
}

TProgramRun RunProgram(const QString& Program, const QStringList& Args, bool MergeErrors, int TimeoutMs) {
  TProgramRun run;
  TSpawnArguments spawn(Program, Args);
  std::vector<char*>& argv = spawn.Argv;

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  if (MergeErrors) posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return run;
  }
  run.Started = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.TimedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    pollfd p{pipeFds[0], POLLIN, 0};
    const int r = poll(&p, 1, static_cast<int>(left.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.Output.append(buffer, static_cast<qsizetype>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) run.ExitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) run.ExitCode = 128 + WTERMSIG(status);
  return run;
}

pid_t StartProgram(const QString& Program, const QStringList& Args) {
  TSpawnArguments spawn(Program, Args);
  std::vector<char*>& argv = spawn.Argv;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

int WaitProgram(pid_t Pid, int TimeoutMs) {
  if (Pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  int status = 0;
  for (;;) {
    const pid_t r = waitpid(Pid, &status, WNOHANG);
    if (r == Pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(Pid, SIGKILL);
      while (waitpid(Pid, &status, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    usleep(20000);
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}
