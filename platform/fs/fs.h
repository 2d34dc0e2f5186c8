// Windows-style program paths ("C:\ZOV\ini.dbf", "ums_43F\zov.exe") mapped onto the host.
//
// On Windows a path is the host path. Elsewhere a drive table maps letters to host
// directories: Z: is the host root, other letters are unmapped (and hold no files) until
// mapped. Outside tests the table is filled at start-up from ZOV_DRIVE_<letter> host
// variables (for example ZOV_DRIVE_C=/srv/zov-c). Names resolve without regard to case, as on
// Windows; new files keep the case they are given. ".." never climbs above a drive's root.
//
// Files that another program holds a lock on are "in use", as on Windows: they cannot be
// deleted, renamed or replaced.
//
// Nothing is written through a link and nothing is half written: files are made new (never
// opened through a link or over an existing file) and take a name by a rename, which replaces
// a link itself; removals remove a link itself, never what it points to.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace platform::fs {

// --- drive table -----------------------------------------------------------------------
void mapDrive(char letter, const std::filesystem::path& hostDir);
void unmapDrive(char letter);
// Z: = host root, nothing else (then ZOV_DRIVE_* are read again); the current directory
// returns to the one the process started in.
void resetDrives();
std::optional<std::filesystem::path> driveRoot(char letter);

// --- paths -------------------------------------------------------------------------------
// The current directory ("C:\ZOV\"), process-wide as on Windows; relative paths start there.
std::string currentDir();
void setCurrentDir(const std::string& winDir);  // raises RuntimeFailure when it does not exist
// The running program file's path ("Z:\opt\demo\ZOV\UPDATE\zovupd"); tests may set it
// (an empty path returns to the running program's own).
std::string programPath();
void setProgramPath(const std::string& winPath);

// "C:\ZOV\x\..\ini.dbf" -> "C:\ZOV\ini.dbf": absolute, drive letter upper case, backslashes,
// "." and ".." folded (never above the root). Relative paths join the current directory.
// "" when the path is malformed (empty, a control character such as NUL, a bad drive).
std::string absolute(std::string_view winPath);
// The host path of a program path, matching existing names without regard to case;
// nothing when the drive is unmapped or the path is malformed.
std::optional<std::filesystem::path> toHost(std::string_view winPath);
// The program path of a host path below a mapped drive (Z: covers everything).
std::optional<std::string> fromHost(const std::filesystem::path& hostPath);

// The longest path and the longest single name the host's file system accepts (Windows: 260
// and 255 characters; elsewhere the host's PATH_MAX and NAME_MAX).
std::size_t maxPathLength();
std::size_t maxNameLength();

// Whether Windows holds a file or folder of that name (one path component): not empty, no
// wildcard, control character, ':' or other character Windows refuses, no trailing dot or
// blank, and no device name (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9, with any
// extension). Paths with such a component find and write nothing, on every host.
bool nameAllowed(std::string_view name);

// Path text helpers on program paths.
std::string withSlash(std::string_view dir);      // ensures one trailing backslash
std::string parentDir(std::string_view winPath);  // "C:\ZOV\UPDATE\x.exe" -> "C:\ZOV\UPDATE\"
std::string fileName(std::string_view winPath);   // after the last backslash

// --- files -------------------------------------------------------------------------------
bool fileExists(std::string_view winPath);  // a plain file (not a directory)
bool dirExists(std::string_view winPath);
bool exists(std::string_view winPath);  // either
// Whole-file read; a missing or unreadable file raises RuntimeFailure.
std::string readFile(std::string_view winPath);
// Whole-file write. The bytes go to a new file beside the target (tempNameFor) that is then
// renamed over it: the target holds its old bytes or all the new ones, never a part, and a
// link in its place is replaced itself, never followed. With Sync::Yes the bytes are on the
// disk before the rename. False when the target is in use or a directory, or not all bytes
// reached the disk (disk full); the old file then stays as it was.
enum class Sync { No, Yes };
bool writeFile(std::string_view winPath, std::string_view bytes, Sync sync = Sync::No);
// Deletes a file, or a link itself (never what it points to); false when the file is in use
// or the name is a directory.
bool deleteFile(std::string_view winPath);
// Renames an entry (file or directory); false when the target exists or the source is in use.
bool rename(std::string_view fromWinPath, std::string_view toWinPath);
// Copies a file, replacing the target as writeFile does; true only when the target then holds
// all the bytes. progress, when given, is told the bytes copied so far as the copy goes on
// (every few megabytes), so that a large file's copy moves a progress display.
using CopyProgress = std::function<void(std::uintmax_t copied)>;
bool copyFile(std::string_view fromWinPath, std::string_view toWinPath, const CopyProgress& progress = {});
// Copies a file to a name where nothing stands yet (no file, no link); true only when the
// copy holds all the bytes (with Sync::Yes: on the disk). A failed copy is removed.
bool copyToNewFile(std::string_view fromWinPath, std::string_view toWinPath, Sync sync = Sync::No);
// Puts the file fromWinPath in the place of toWinPath in one step (a rename in the same
// directory): readers see the old file or the new one. A link at toWinPath is replaced itself.
// False when the target is in use or a directory.
bool replaceFile(std::string_view fromWinPath, std::string_view toWinPath);
// Gives a directory that this run has just made and filled its name (which must be free); its
// files are this run's own, so none is looked at for being in use.
bool renameNewDir(std::string_view fromWinPath, std::string_view toWinPath);
// The name beside a file under which its replacement is built ("C:\ZOV\~zov~readme.txt"), and
// whether a name is one of those (a leftover when no run is under way).
std::string tempNameFor(std::string_view winPath);
bool isTempName(std::string_view name);
std::optional<std::uintmax_t> fileSize(std::string_view winPath);
// True when another open file holds a lock on some byte of the file.
bool inUse(std::string_view winPath);

// What stands at a path, without following a link in its last part.
enum class EntryKind { None, File, Directory, Link, Other };
EntryKind entryKind(std::string_view winPath);

// Writes what the host still buffers of a file (of a directory: its entries, so a rename or
// a new file in it survives a power cut) to the disk; true when it got there.
bool syncFile(std::string_view winPath);
bool syncDir(std::string_view winDir);

// An exclusive lock on a file, held until the object is destroyed or the process ends.
class FileLock {
 public:
  explicit FileLock(std::intptr_t handle) : handle_(handle) {}
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  std::intptr_t handle_;
};
// Takes the lock (the file is made when missing, never through a link); nothing when another
// program holds it or the file cannot be opened.
std::unique_ptr<FileLock> lockExclusive(std::string_view winPath);

// --- directories ---------------------------------------------------------------------------
struct DirEntry {
  std::string name;  // without path, Windows-1252
  std::uintmax_t size = 0;
  core::Date date;   // last change, local time
  std::string time;  // "HH:MM:SS"
  bool isDir = false;
};
// Entries of the directory part of the pattern whose names match its last part (* and ?,
// without regard to case; "*.*" matches every name). Sorted by name without regard to case.
// Plain listings hold only files, without hidden and system files (on Linux: dot files);
// listings with directories add the directories, hidden ones still left out.
std::vector<DirEntry> listDir(std::string_view winPattern, bool withDirs);
// Copies files into a directory that this run has just made, so it holds nothing yet: both
// directories are resolved once and every file goes by its own name, with no search for a
// name that differs only in letter case. Each copy is a new file (never through a link).
class CopyIntoNewDir {
 public:
  CopyIntoNewDir(std::string_view fromWinDir, std::string_view newWinDir);
  bool ready() const { return ready_; }  // both directories exist
  // Copies the file of that name; true only when the copy holds all its bytes. progress as
  // for copyFile.
  bool copy(const std::string& name, const CopyProgress& progress = {});

 private:
  std::filesystem::path from_, to_;
  bool ready_ = false;
};

// "/C MD": makes the directory and any missing parents; true when it exists afterwards (as a
// directory, not as a link to one).
bool makeDir(std::string_view winDir);
// "/C RD /S /Q": removes the directory with everything in it; true when it is gone afterwards.
// Links inside are removed themselves, never followed; a link in the directory's own place is
// removed itself too.
bool removeTree(std::string_view winDir);

bool wildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace platform::fs
