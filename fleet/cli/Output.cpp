#include "Output.h"

#include <algorithm>

namespace hxl::fleet {

namespace {

// Characters on a terminal: UTF-8 continuation bytes take no column.
size_t Width(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string OneLine(const std::string& s) {
  std::string out;
  for (char c : s) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  return out;
}

std::string Csv(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string out = "\"";
  for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string Json(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

}  // namespace

bool ParseFormat(const std::string& text, TFormat& format) {
  if (text == "table") format = fmTable;
  else if (text == "csv") format = fmCsv;
  else if (text == "json") format = fmJson;
  else return false;
  return true;
}

void WriteTable(const TTable& t, TFormat format, FILE* out) {
  if (t.cut && format != fmTable)
    std::fprintf(stderr, "hxlfleet: only the first %zu rows written; more match (--limit 0 writes them all)\n",
                 t.rows.size());
  switch (format) {
    case fmCsv:
      for (size_t c = 0; c < t.columns.size(); ++c) std::fprintf(out, "%s%s", c ? "," : "", Csv(t.columns[c]).c_str());
      std::fputs("\r\n", out);
      for (const auto& row : t.rows) {
        for (size_t c = 0; c < row.size(); ++c) std::fprintf(out, "%s%s", c ? "," : "", Csv(row[c]).c_str());
        std::fputs("\r\n", out);
      }
      break;
    case fmJson:
      std::fputs("[", out);
      for (size_t r = 0; r < t.rows.size(); ++r) {
        std::fputs(r ? ",\n {" : "\n {", out);
        for (size_t c = 0; c < t.columns.size() && c < t.rows[r].size(); ++c)
          std::fprintf(out, "%s%s: %s", c ? ", " : "", Json(t.columns[c]).c_str(), Json(t.rows[r][c]).c_str());
        std::fputs("}", out);
      }
      std::fputs(t.rows.empty() ? "]\n" : "\n]\n", out);
      break;
    case fmTable: {
      // Built in one buffer: a question may list a hundred thousand machines.
      constexpr size_t kMaxColumn = 60;
      std::vector<size_t> width(t.columns.size());
      for (size_t c = 0; c < t.columns.size(); ++c) width[c] = Width(t.columns[c]);
      for (const auto& row : t.rows)
        for (size_t c = 0; c < row.size() && c < width.size(); ++c)
          if (row[c].size() > width[c]) width[c] = std::min(kMaxColumn, std::max(width[c], Width(row[c])));
      std::string text;
      auto line = [&](const std::vector<std::string>& cells) {
        const size_t start = text.size();
        for (size_t c = 0; c < width.size(); ++c) {
          const std::string& raw = c < cells.size() ? cells[c] : std::string();
          size_t shown = 0;
          if (Width(raw) <= width[c] && raw.find_first_of("\r\n\t") == std::string::npos) {
            text += raw;
            shown = Width(raw);
          } else {  // one line, cut at a character boundary and marked
            const std::string cell = OneLine(raw);
            size_t n = 0, i = 0;
            const size_t room = Width(cell) > width[c] ? width[c] - 1 : width[c];
            while (i < cell.size() && n < room) {
              ++i;
              while (i < cell.size() && (static_cast<unsigned char>(cell[i]) & 0xC0) == 0x80) ++i;
              ++n;
            }
            text.append(cell, 0, i);
            shown = n;
            if (Width(cell) > width[c]) {
              text += '~';
              ++shown;
            }
          }
          if (c + 1 < width.size()) text.append(width[c] - shown + 2, ' ');
        }
        while (text.size() > start && text.back() == ' ') text.pop_back();
        text += '\n';
      };
      line(t.columns);
      std::vector<std::string> rule;
      for (size_t w : width) rule.push_back(std::string(w, '-'));
      line(rule);
      for (const auto& row : t.rows) line(row);
      std::fwrite(text.data(), 1, text.size(), out);
      if (t.cut)
        std::fprintf(out, "(the first %zu rows; more match: --limit 0 lists them all)\n", t.rows.size());
      else
        std::fprintf(out, "(%zu row%s)\n", t.rows.size(), t.rows.size() == 1 ? "" : "s");
      break;
    }
  }
}

void DrawProgress(FILE* out, size_t done, size_t total, const std::string& current) {
  constexpr int kBar = 30;
  const int filled = total ? static_cast<int>(kBar * done / total) : kBar;
  std::string name = current.substr(current.find_last_of('/') == std::string::npos ? 0 : current.find_last_of('/') + 1);
  if (name.size() > 30) name = name.substr(0, 29) + "~";
  std::fprintf(out, "\r[%s%s] %zu/%zu %-30s", std::string(static_cast<size_t>(filled), '#').c_str(),
               std::string(static_cast<size_t>(kBar - filled), '.').c_str(), done, total, name.c_str());
  std::fflush(out);
}

void EndProgress(FILE* out) { std::fprintf(out, "\r%78s\r", ""); }

}  // namespace hxl::fleet
