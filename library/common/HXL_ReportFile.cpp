// Saving a report: written completely beside the target, then renamed over it, so that a failure
// never leaves a truncated report and never destroys the previous one. Temporary files that a
// killed writer left in the folder are removed by the next save there.
#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "Qorvex_Handles.h"

namespace hxl {

namespace {

std::string FolderOf(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("\\/:");
  if (slash == std::string::npos) return ".";
  if (fileName[slash] == ':') return fileName.substr(0, slash + 1) + ".";  // "C:name": current folder of C:
  if (slash == 0) return fileName.substr(0, 1);
  if (slash == 2 && fileName[1] == ':') return fileName.substr(0, 3);  // "C:\name": the root of C:
  return fileName.substr(0, slash);
}

// The folder with its separator, ready for a file name to follow.
std::string FolderPrefix(const std::string& folder) {
  const char last = folder.empty() ? '\\' : folder.back();
  return (last == '\\' || last == '/' || last == ':') ? folder : folder + "\\";
}

// Creates a new, empty file "<prefix><1 to 4 hexadecimal digits>.tmp" in the folder (as
// GetTempFileName would, but with as many digits as the whole path has room for below MAX_PATH:
// GetTempFileName takes no folder longer than MAX_PATH - 14 and may then write a garbled name).
// False with the system's error when no such name can be created.
bool CreateTemporaryFile(const std::string& folder, const char* prefix, std::string& path) {
  const std::string start = FolderPrefix(folder) + prefix;
  const size_t room = start.size() + 4 < MAX_PATH ? MAX_PATH - 1 - 4 - start.size() : 0;
  const unsigned digits = room < 4 ? static_cast<unsigned>(room) : 4;
  if (digits == 0) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const uint32_t names = 1u << (4 * digits);
  uint32_t unique = (GetTickCount() ^ (GetCurrentThreadId() << 8)) % names;
  static const char kHex[] = "0123456789ABCDEF";
  for (uint32_t tried = 0; tried < names; ++tried, unique = (unique + 1) % names) {
    std::string name = start;
    for (unsigned d = digits; d-- > 0;) name += kHex[(unique >> (4 * d)) & 0xF];
    name += ".tmp";
    HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      path = name;
      return true;
    }
    const DWORD error = GetLastError();
    // Taken by another file, by a folder or by a file about to be deleted: the next name.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return false;
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) {
      SetLastError(ERROR_ACCESS_DENIED);  // the folder itself refuses
      return false;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return false;
}

bool WriteAll(const std::string& path, const std::string& text) {
  FileHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  size_t done = 0;
  while (done < text.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size() - done, 1u << 20));
    DWORD written = 0;
    if (!WriteFile(file.Get(), text.data() + done, chunk, &written, nullptr) || written == 0) return false;
    done += written;
  }
  return FlushFileBuffers(file.Get()) != 0 || GetLastError() == ERROR_INVALID_FUNCTION;
}

bool ReplaceWith(const std::string& temp, const std::string& target) {
  // MoveFileEx replaces in one step; the 95 family has none (or a stub that says so).
  using MoveFileExFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, DWORD);
  static const auto moveFileEx = LoadedProc<MoveFileExFn>("kernel32.dll", "MoveFileExA");
  if (moveFileEx) {
    if (moveFileEx(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return false;
  }
  const DWORD attrs = GetFileAttributesA(target.c_str());
  if (attrs == INVALID_FILE_ATTRIBUTES) return MoveFileA(temp.c_str(), target.c_str()) != 0;
  if (attrs & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The old report steps aside under a name of our own and comes back if the new one cannot
  // take its place, so a failure still leaves it as it was. Its name differs from those of the
  // temporary files, so the clean-up of stale ones never takes a report set aside by a writer
  // that was killed in between.
  std::string aside;
  if (!CreateTemporaryFile(FolderOf(target), "hxb", aside)) return false;
  DeleteFileA(aside.c_str());
  if (!MoveFileA(target.c_str(), aside.c_str())) return false;
  if (MoveFileA(temp.c_str(), target.c_str())) {
    DeleteFileA(aside.c_str());
    return true;
  }
  const DWORD error = GetLastError();
  MoveFileA(aside.c_str(), target.c_str());
  SetLastError(error);
  return false;
}

// Our temporary files as GetTempFileName names them: "hxl", one to four hexadecimal digits, ".tmp".
bool IsOurTemporaryName(const std::string& name) {
  const size_t digits = name.size() >= 7 ? name.size() - 7 : 0;
  if (digits < 1 || digits > 4) return false;
  if (CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name.c_str(), 3, "hxl", 3) != CSTR_EQUAL) return false;
  for (size_t i = 3; i < 3 + digits; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, name.c_str() + 3 + digits, 4, ".tmp", 4) == CSTR_EQUAL;
}

uint64_t TicksOf(const FILETIME& t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// A writer keeps its temporary file open, unshared, while it writes, and renames it within
// moments of closing it: a file that nobody holds and that has not changed for this long is left
// over from a writer that was killed.
constexpr uint64_t kStaleAfter = 5ull * 60 * 10000000;  // 5 minutes in FILETIME ticks

void RemoveStaleTemporaryFiles(const std::string& folder) {
  const std::string prefix = FolderPrefix(folder);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  WIN32_FIND_DATAA found;
  FindHandle find(FindFirstFileA((prefix + "hxl*.tmp").c_str(), &found));
  if (!find) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    if (!IsOurTemporaryName(found.cFileName)) continue;
    const uint64_t changed = std::max(TicksOf(found.ftLastWriteTime), TicksOf(found.ftCreationTime));
    if (changed > TicksOf(now) || TicksOf(now) - changed < kStaleAfter) continue;
    const std::string path = prefix + found.cFileName;
    {
      FileHandle probe(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!probe) continue;  // a writer still holds it
    }
    DeleteFileA(path.c_str());
  } while (FindNextFileA(find.Get(), &found));
}

}  // namespace

bool SaveToFile(const TStringList& list, const std::string& fileName) {
  if (fileName.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  if (fileName.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  const DWORD attrs = GetFileAttributesA(fileName.c_str());
  // A folder is no report, and a read-only report is not ours to replace (a rename would).
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  const std::string folder = FolderOf(fileName);
  std::string temp;
  if (!CreateTemporaryFile(folder, "hxl", temp)) return false;
  const bool saved = WriteAll(temp, list.Text()) && ReplaceWith(temp, fileName);
  const DWORD error = saved ? ERROR_SUCCESS : GetLastError();
  if (!saved) DeleteFileA(temp.c_str());
  RemoveStaleTemporaryFiles(folder);
  SetLastError(error);
  return saved;
}

}  // namespace hxl
