#include "ro/kept_folder.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "ro/durable_file.h"
#include "ro/kept_files.h"

namespace ro {

namespace {

bool isKeptAside(std::string_view name) {
  const std::size_t at = name.rfind(".bad-");
  return at != std::string_view::npos && at + 5 < name.size() &&
         std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at + 5), name.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Opens without following a link: a link to a folder reads as ELOOP, a file as ENOTDIR.
int folderState(FileOps& ops, const std::string& path) {
  const int fd = ops.open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NONBLOCK, 0);
  if (fd < 0) return errno;
  ops.close(fd);
  return 0;
}

}  // namespace

bool prepareKeptFolder(FileOps& ops, const std::filesystem::path& dataDir, std::string_view folder,
                       const std::function<void(std::string_view line)>& tell) {
  // Each level of the path, so that "outbox/refused" is not reached through a linked "outbox".
  for (std::size_t end = folder.find('/');; end = folder.find('/', end + 1)) {
    const std::string part(folder.substr(0, end));
    const std::string path = (dataDir / part).string();
    const int state = folderState(ops, path);
    if (state == ENOENT) return true;  // made by the first save
    if (state == ELOOP || state == ENOTDIR) {
      const std::string what =
          state == ELOOP ? "is a symbolic link, not a folder of its own" : "is not a folder";
      const KeptAside kept = keepFileAside(ops, path);
      if (!kept.ok()) {
        tell(path + " " + what + " and could not be kept aside (" + kept.problem +
             "); nothing is saved in it this session");
        return false;
      }
      tell(path + " " + what + "; it is kept as " + kept.path +
           ", and the game's files go into a new folder in its place");
      return true;  // nothing below it is left to look at
    }
    if (state != 0) return true;  // unreadable: its saves will say why they fail
    if (end == std::string_view::npos) break;
  }

  const std::filesystem::path dir = dataDir / folder;
  removeStaleTempFilesIn(ops, dir);
  std::vector<std::string> names;
  if (ops.listDir(dir.string(), names) < 0) return true;
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    const std::string inFolder = std::string(folder) + "/" + name;
    const auto folders = keptFolders();
    if (isKeptAside(name) || std::find(folders.begin(), folders.end(), inFolder) != folders.end()) {
      continue;
    }
    // Asked to read nothing, it tells what the name is without reading a byte of it.
    const FileReadResult what = readWholeFile(ops, dir / name, 0, Links::kRefuse);
    if (what.outcome != ReadOutcome::kNotAFile) continue;
    const KeptAside kept = keepFileAside(ops, dir / name);
    tell((dir / name).string() + " " + what.problem + "; " +
         (kept.ok() ? "it is kept as " + kept.path
                    : "it could not be kept aside (" + kept.problem + ")"));
  }
  return true;
}

}  // namespace ro
