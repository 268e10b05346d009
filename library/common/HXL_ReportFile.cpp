// Saving a report: written completely beside the target, then renamed over it, so that a failure
// never leaves a truncated report and never destroys the previous one.
#include <windows.h>

#include <algorithm>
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
  return fileName.substr(0, slash);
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
  // take its place, so a failure still leaves it as it was.
  char aside[MAX_PATH + 1] = {0};
  if (!GetTempFileNameA(FolderOf(target).c_str(), "hxl", 0, aside)) return false;
  DeleteFileA(aside);
  if (!MoveFileA(target.c_str(), aside)) return false;
  if (MoveFileA(temp.c_str(), target.c_str())) {
    DeleteFileA(aside);
    return true;
  }
  const DWORD error = GetLastError();
  MoveFileA(aside, target.c_str());
  SetLastError(error);
  return false;
}

}  // namespace

bool SaveToFile(const TStringList& list, const std::string& fileName) {
  if (fileName.empty()) return false;
  const DWORD attrs = GetFileAttributesA(fileName.c_str());
  // A folder is no report, and a read-only report is not ours to replace (a rename would).
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) return false;
  char temp[MAX_PATH + 1] = {0};
  if (!GetTempFileNameA(FolderOf(fileName).c_str(), "hxl", 0, temp)) return false;
  if (WriteAll(temp, list.Text()) && ReplaceWith(temp, fileName)) return true;
  DeleteFileA(temp);
  return false;
}

}  // namespace hxl
