#include "MainParams.h"

#include <algorithm>

namespace hxl::viewer {

namespace {
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> params;
  size_t i = 0, n = commandLine.size();
  while (true) {
    while (i < n && IsBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string param;
    bool quoted = false;
    while (i < n && (quoted || !IsBlank(commandLine[i]))) {
      if (commandLine[i] == '"')
        quoted = !quoted;
      else
        param += commandLine[i];
      ++i;
    }
    params.push_back(param);
  }
  return params;
}

std::string TrimBlanks(const std::string& text) {
  size_t first = 0, last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::vector<std::string> RebuildFileNames(const std::vector<std::string>& params, const TFileExists& fileExists) {
  std::vector<std::string> names;
  std::string accumulator;
  for (const std::string& param : params) {
    accumulator += param;
    accumulator += ' ';
    std::string candidate = TrimBlanks(accumulator);
    if (!candidate.empty() && fileExists(candidate)) {
      names.push_back(candidate);
      accumulator.clear();
    }
  }
  return names;
}

std::string EncodeHandOver(const std::string& folder, const std::vector<std::string>& params) {
  auto entry = [](const std::string& text) {
    std::string e = text.substr(0, kHandOverMaxLength);
    return e.substr(0, e.find('\0'));  // an embedded zero would end the entry early
  };
  std::string payload = entry(folder);
  payload += '\0';
  size_t count = std::min(params.size(), kHandOverMaxParams);
  for (size_t i = 0; i < count; ++i) {
    payload += entry(params[i]);
    payload += '\0';
  }
  return payload;
}

bool DecodeHandOver(const void* data, size_t size, std::string& folder, std::vector<std::string>& params) {
  if (!data || size == 0 || size > kHandOverMaxBytes) return false;
  const char* bytes = static_cast<const char*>(data);
  if (bytes[size - 1] != '\0') return false;
  std::vector<std::string> entries;
  size_t start = 0;
  for (size_t i = 0; i < size; ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c == 0) {
      if (i - start > kHandOverMaxLength || entries.size() >= kHandOverMaxParams + 1) return false;
      entries.emplace_back(bytes + start, i - start);
      start = i + 1;
    } else if (c < ' ') {
      return false;
    }
  }
  folder = entries.front();
  params.assign(entries.begin() + 1, entries.end());
  return true;
}

std::string ResolveAgainst(const std::string& folder, const std::string& path) {
  if (folder.empty() || path.empty()) return path;
  auto isSlash = [](char c) { return c == '\\' || c == '/'; };
  if (path.size() >= 2 && path[1] == ':') return path;                 // "C:\x" or "C:x"
  if (path.size() >= 2 && isSlash(path[0]) && isSlash(path[1])) return path;  // UNC
  if (isSlash(path[0])) {
    if (folder.size() >= 2 && folder[1] == ':') return folder.substr(0, 2) + path;
    return path;
  }
  std::string joined = folder;
  if (!isSlash(joined.back())) joined += '\\';
  return joined + path;
}

bool SameTextAscii(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------

int TRecentList::IndexOf(const std::string& path) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (sameText_(items_[i], path)) return static_cast<int>(i);
  return -1;
}

void TRecentList::Add(const std::string& path) {
  if (path.empty()) return;
  int at = IndexOf(path);
  if (at >= 0) items_.erase(items_.begin() + at);
  items_.insert(items_.begin(), path);
  Trim();
}

void TRecentList::Remove(int index) {
  if (index >= 0 && index < static_cast<int>(items_.size())) items_.erase(items_.begin() + index);
}

void TRecentList::SetMax(long long max) {
  if (max < 1 || max > kDefaultMax) return;
  max_ = static_cast<int>(max);
  Trim();
}

void TRecentList::Trim() {
  if (static_cast<int>(items_.size()) > max_) items_.resize(static_cast<size_t>(max_));
}

void TRecentList::LoadFrom(long long count,
                           const std::function<bool(const std::string& name, std::string& value)>& readValue) {
  items_.clear();
  if (count <= 0) return;
  long long n = std::min<long long>(count, max_);
  for (long long i = 0; i < n; ++i) {
    std::string value;
    if (!readValue("H" + std::to_string(i), value)) continue;
    std::string path = TrimBlanks(StripEntrySuffix(value));
    if (path.empty() || IndexOf(path) >= 0) continue;
    items_.push_back(path);
  }
}

std::string StripEntrySuffix(const std::string& entry) {
  size_t bar = entry.rfind('|');
  if (bar == std::string::npos) return entry;
  return entry.substr(0, bar);
}

std::string RecentCaption(int index, const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == '&') escaped += '&';
    escaped += c;
  }
  int number = index + 1;
  std::string prefix;
  if (number < 10)
    prefix = "&" + std::to_string(number);
  else if (number == 10)
    prefix = "1&0";
  else
    prefix = std::to_string(number);
  return prefix + " " + escaped;
}

}  // namespace hxl::viewer
