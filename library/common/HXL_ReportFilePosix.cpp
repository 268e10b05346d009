// Saving a report on the native test build: the same write-beside-then-rename as on Windows.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "HXL_Common.h"

namespace hxl {

bool SaveToFile(const TStringList& list, const std::string& fileName) {
  if (fileName.empty()) return false;
  const size_t slash = fileName.find_last_of('/');
  std::string temp = (slash == std::string::npos ? std::string(".") : fileName.substr(0, slash + 1)) + "/hxlXXXXXX";
  const int fd = mkstemp(&temp[0]);
  if (fd < 0) return false;
  const std::string text = list.Text();
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  const bool ok = done == text.size() && fsync(fd) == 0;
  close(fd);
  if (ok && std::rename(temp.c_str(), fileName.c_str()) == 0) return true;
  std::remove(temp.c_str());
  return false;
}

}  // namespace hxl
