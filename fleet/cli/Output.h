// A question's table written for a terminal (aligned columns), as CSV, or as JSON.
#pragma once
#include <cstdio>
#include <string>

#include "Questions.h"

namespace hxl::fleet {

enum TFormat { fmTable, fmCsv, fmJson };
bool ParseFormat(const std::string& text, TFormat& format);
void WriteTable(const TTable& table, TFormat format, FILE* out);

// The import's progress on a terminal: a bar that redraws itself on one line.
void DrawProgress(FILE* out, size_t done, size_t total, const std::string& current);
void EndProgress(FILE* out);

}  // namespace hxl::fleet
