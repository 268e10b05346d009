// Times of the fleet store: UTC, as ISO-8601 text ("2026-12-17T21:16:37Z"), which sorts as it reads.
#pragma once
#include <ctime>
#include <string>

namespace hxl::fleet {

std::string IsoTime(time_t t);
// Parses IsoTime's form (and the shorter ones ParseUserTime takes); false when it is not one.
bool ParseIsoTime(const std::string& text, time_t& t);

// The collection time `hxlreport --to` put in a file name ("PC-12_20261217-211637.xml", with an
// optional "-2" suffix): false when the name has none, or one that is not a real time.
bool TimeFromFileName(const std::string& fileName, time_t& t);

// A time a user gives: "2026-12-01", "2026-12-01 10:30", "2026-12-01T10:30:00Z", or "30d"
// (that many days before `now`). False with nothing changed when it is none of these.
bool ParseUserTime(const std::string& text, time_t now, time_t& t);

}  // namespace hxl::fleet
