#include "CollectTime.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace hxl::fleet {

namespace {

bool Digits(const std::string& s, size_t at, size_t n, int& v) {
  if (at + n > s.size()) return false;
  v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  return true;
}

// A UTC time of its parts; false when a part is out of range (31 February, hour 24).
bool MakeTime(int y, int mo, int d, int h, int mi, int s, time_t& t) {
  if (y < 1980 || y > 2200 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return false;
  struct tm tm = {};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = s;
  const time_t v = timegm(&tm);
  struct tm back;
  gmtime_r(&v, &back);
  if (back.tm_mday != d || back.tm_mon != mo - 1) return false;
  t = v;
  return true;
}

}  // namespace

std::string IsoTime(time_t t) {
  struct tm tm;
  gmtime_r(&t, &tm);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

bool ParseIsoTime(const std::string& s, time_t& t) {
  int y, mo, d, h = 0, mi = 0, sec = 0;
  if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d))
    return false;
  size_t at = 10;
  if (at < s.size() && (s[at] == 'T' || s[at] == ' ')) {
    if (!Digits(s, at + 1, 2, h) || at + 3 >= s.size() || s[at + 3] != ':' || !Digits(s, at + 4, 2, mi)) return false;
    at += 6;
    if (at < s.size() && s[at] == ':') {
      if (!Digits(s, at + 1, 2, sec)) return false;
      at += 3;
    }
  }
  if (at < s.size() && s[at] == 'Z') ++at;
  if (at != s.size()) return false;
  return MakeTime(y, mo, d, h, mi, sec, t);
}

bool TimeFromFileName(const std::string& path, time_t& t) {
  std::string name = path.substr(path.find_last_of("/\\") == std::string::npos ? 0 : path.find_last_of("/\\") + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  name.erase(dot);
  // <machine>_<yyyymmdd-hhmmss>[-n]
  const size_t us = name.rfind('_');
  if (us == std::string::npos) return false;
  const std::string stamp = name.substr(us + 1);
  int y, mo, d, h, mi, s;
  if (stamp.size() < 15 || !Digits(stamp, 0, 4, y) || !Digits(stamp, 4, 2, mo) || !Digits(stamp, 6, 2, d) ||
      stamp[8] != '-' || !Digits(stamp, 9, 2, h) || !Digits(stamp, 11, 2, mi) || !Digits(stamp, 13, 2, s))
    return false;
  if (stamp.size() > 15) {
    int n;
    if (stamp[15] != '-' || !Digits(stamp, 16, stamp.size() - 16, n) || stamp.size() == 16) return false;
  }
  return MakeTime(y, mo, d, h, mi, s, t);
}

bool ParseUserTime(const std::string& text, time_t now, time_t& t) {
  if (!text.empty() && (text.back() == 'd' || text.back() == 'D')) {
    char* end = nullptr;
    const long days = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() + text.size() - 1 && days >= 0 && days < 100000) {
      t = now - static_cast<time_t>(days) * 86400;
      return true;
    }
    return false;
  }
  return ParseIsoTime(text, t);
}

}  // namespace hxl::fleet
