#include "FleetReport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "CodePages.h"
#include "History.h"
#include "ReportModel.h"

namespace hxl::fleet {

namespace {

using pugi::xml_node;
using viewer::SameText;

// How an area's items sit under its collector element.
enum TShape {
  shWhole,         // the element (or the named section) is one item
  shDataItems,     // every data element is an item (its name is the key, its text the value)
  shSections,      // every section of the element (or the named section) is an item
  shGroupSections  // the element holds group sections whose sections are the items
};

struct TAreaRule {
  const char* area;
  const char* element;   // collector element
  const char* within;    // section under the element that holds the items, "" for the element itself
  TShape shape;
  const char* keyFields;  // ';'-separated fields that form the key; "" = the section's name
  const char* skipData;   // ';'-separated data names that are not items or fields
  const char* volatiles;  // ';'-separated fields kept as measurements
};

// The areas the store keeps, in display order. Volatile readings never enter the change log.
const TAreaRule kAreas[] = {
    {"os", "OperatingSystem", "", shWhole, "", "", ""},
    {"machine", "SMBIOS", "", shWhole, "", "Version;StartAddress;StructureTableStartAddress;TableCount", ""},
    {"memory", "Memory", "", shWhole, "",
     "VirtualTotal;VirtualFree;AllocationGranularity;MinAppAddress;MaxAppAddress;PageSize;PageFileTotal",
     "PhysicalFree;PageFileFree"},
    {"processors", "CPU", "", shWhole, "", "REG_Frequency", ""},
    {"memory devices", "SMBIOS", "MemoryDevice", shSections, "DeviceLocator;BankLocator", "Count", ""},
    {"disks", "Storage", "", shSections, "ModelNumber;SerialNumber", "", ""},
    {"volumes", "Disk", "", shSections, "", "AvailableLogicalDisks", "FreeSpace;FreeClusters"},
    {"network adapters", "TCPIP", "", shSections, "PhysicalAddress;Name", "", ""},
    {"devices", "Devices", "", shGroupSections, "", "Count", ""},
    {"startup", "Startup", "", shSections, "", "Count", ""},
    {"monitors", "Monitor", "", shSections, "", "Count", ""},
    {"printers", "Printers", "", shDataItems, "", "Count", ""},
    {"software", "Software", "", shDataItems, "", "", ""},
};

bool InList(const char* list, const std::string& name) {
  const char* p = list;
  while (*p) {
    const char* end = std::strchr(p, ';');
    const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (n == name.size() && std::equal(name.begin(), name.end(), p,
                                       [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                                   std::tolower(static_cast<unsigned char>(b)); }))
      return true;
    if (!end) break;
    p = end + 1;
  }
  return false;
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = list; *p; ++p) {
    if (*p == ';') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool IsData(xml_node n) { return n.type() == pugi::node_element && SameText(n.name(), "data"); }
bool IsSection(xml_node n) { return n.type() == pugi::node_element && SameText(n.name(), "section"); }

std::string DataOf(xml_node element, const char* name) {
  for (xml_node d : element.children())
    if (IsData(d) && SameText(d.attribute("name").value(), name)) return d.text().get();
  return "";
}

xml_node SectionOf(xml_node element, const char* name) {
  for (xml_node s : element.children())
    if (IsSection(s) && SameText(s.attribute("name").value(), name)) return s;
  return xml_node();
}

// Fields of an element: its data elements, and those of nested sections as "Section.Name".
void CollectFields(xml_node element, const TAreaRule& rule, const std::string& prefix,
                   std::map<std::string, std::string>& fields) {
  for (xml_node n : element.children()) {
    if (IsData(n)) {
      const std::string name = n.attribute("name").value();
      if (prefix.empty() && InList(rule.skipData, name)) continue;
      std::string& slot = fields[prefix + name];
      // A repeated name (two programs of one display name) keeps every value.
      slot = slot.empty() ? n.text().get() : slot + "\n" + n.text().get();
    } else if (IsSection(n)) {
      CollectFields(n, rule, prefix + n.attribute("name").value() + ".", fields);
    }
  }
}

double Number(const std::string& text) {
  char* end = nullptr;
  const std::string t = Trim(text);
  const double v = std::strtod(t.c_str(), &end);
  return (t.empty() || (end && *end)) ? -1 : v;
}

// Moves the volatile fields of an item into measurements.
// Free space counts on fixed volumes only (a CD or a share is full or not the machine's); there
// it is kept in bytes and as a percentage of the capacity.
void TakeVolatiles(const TAreaRule& rule, TItem& item, std::vector<TMeasurement>& out) {
  const bool volume = item.area == "volumes";
  const bool fixed = volume && SameText(item.fields["Type"].c_str(), "Fixed");
  for (const std::string& name : Split(rule.volatiles)) {
    auto it = item.fields.find(name);
    if (it == item.fields.end()) continue;
    const double v = Number(it->second);
    if (v >= 0 && (!volume || fixed)) out.push_back({item.area, item.key, name, v});
    if (v >= 0 && fixed && name == "FreeSpace") {
      const double capacity = Number(item.fields["Capacity"]);
      if (capacity > 0) out.push_back({item.area, item.key, "FreePercent", 100.0 * v / capacity});
    }
    item.fields.erase(it);
  }
}

std::string KeyOf(const TAreaRule& rule, const std::string& sectionName, const std::map<std::string, std::string>& f) {
  std::string key;
  for (const std::string& name : Split(rule.keyFields)) {
    auto it = f.find(name);
    const std::string v = it == f.end() ? std::string() : Trim(it->second);
    if (rule.area == std::string("network adapters")) {  // the address when there is one, else the name
      if (!v.empty()) return Lower(v);
      continue;
    }
    key += (key.empty() ? "" : "|") + Lower(v);
  }
  if (key.find_first_not_of('|') == std::string::npos) key = Lower(sectionName);
  return key;
}

void AddSectionItem(const TAreaRule& rule, xml_node section, const std::string& namePrefix, TSnapshot& s) {
  TItem item;
  item.area = rule.area;
  CollectFields(section, rule, "", item.fields);
  const std::string sectionName = namePrefix + section.attribute("name").value();
  item.key = KeyOf(rule, sectionName, item.fields);
  item.name = sectionName;
  TakeVolatiles(rule, item, s.measurements);
  s.items.push_back(std::move(item));
}

void AddDataItems(const TAreaRule& rule, xml_node element, TSnapshot& s) {
  std::map<std::string, TItem> byKey;  // one item per key: two lines of one program merge
  for (xml_node d : element.children()) {
    if (!IsData(d)) continue;
    std::string name = d.attribute("name").value();
    if (InList(rule.skipData, name)) continue;
    TItem item;
    item.area = rule.area;
    const std::string value = d.text().get();
    if (item.area == "software") {
      std::string base, version = d.attribute("version").value();
      if (version.empty()) {
        SplitProgramVersion(name, base, version);
      } else {
        base = name;
      }
      const std::string publisher = d.attribute("publisher").value();
      item.key = Lower(Trim(base)) + "|" + Lower(Trim(publisher));
      item.name = Trim(base);
      item.fields["DisplayName"] = name;
      item.fields["Version"] = version;
      if (!publisher.empty()) item.fields["Publisher"] = publisher;
      item.fields["Uninstall"] = value;
    } else {  // printers: "<name> (Default)" marks the default printer
      const std::string mark = " (Default)";
      bool isDefault = name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0;
      if (isDefault) name.erase(name.size() - mark.size());
      item.key = Lower(name);
      item.name = name;
      item.fields["Port"] = value;
      item.fields["Default"] = isDefault ? "1" : "0";
    }
    auto it = byKey.find(item.key);
    if (it == byKey.end()) {
      byKey.emplace(item.key, std::move(item));
    } else {
      for (auto& f : item.fields)
        if (it->second.fields[f.first] != f.second) it->second.fields[f.first] += "\n" + f.second;
    }
  }
  for (auto& kv : byKey) s.items.push_back(std::move(kv.second));
}

void ReadArea(const TAreaRule& rule, xml_node element, TSnapshot& s) {
  xml_node at = *rule.within ? SectionOf(element, rule.within) : element;
  if (!at) return;
  switch (rule.shape) {
    case shWhole: {
      TItem item;
      item.area = rule.area;
      item.key = rule.area;
      item.name = rule.area;
      CollectFields(at, rule, "", item.fields);
      if (item.area == "os") {  // environment and folders are the user's, not the machine's
        for (auto it = item.fields.begin(); it != item.fields.end();)
          it = (it->first.rfind("Environment.", 0) == 0 || it->first.rfind("Folders.", 0) == 0) ? item.fields.erase(it)
                                                                                                : std::next(it);
      }
      if (item.area == "machine") {  // the sections that name the machine; the other tables are items elsewhere
        for (auto it = item.fields.begin(); it != item.fields.end();) {
          const std::string& f = it->first;
          const bool keep = f.rfind("BIOS.", 0) == 0 || f.rfind("System.", 0) == 0 || f.rfind("Mainboard.", 0) == 0 ||
                            f.rfind("Chassis.", 0) == 0;
          it = keep ? std::next(it) : item.fields.erase(it);
        }
      }
      TakeVolatiles(rule, item, s.measurements);
      s.items.push_back(std::move(item));
      break;
    }
    case shDataItems:
      AddDataItems(rule, at, s);
      break;
    case shSections:
      for (xml_node n : at.children())
        if (IsSection(n)) {
          if (std::string(rule.area) == "startup") {  // each entry of each place is an item
            for (xml_node d : n.children()) {
              if (!IsData(d) || SameText(d.attribute("name").value(), "Count")) continue;
              TItem item;
              item.area = rule.area;
              item.name = d.attribute("name").value();
              item.key = Lower(std::string(n.attribute("name").value()) + "|" + item.name);
              item.fields["Place"] = n.attribute("name").value();
              item.fields["Command"] = d.text().get();
              s.items.push_back(std::move(item));
            }
          } else {
            AddSectionItem(rule, n, "", s);
          }
        }
      break;
    case shGroupSections:
      for (xml_node group : at.children())
        if (IsSection(group))
          for (xml_node n : group.children())
            if (IsSection(n)) AddSectionItem(rule, n, std::string(group.attribute("name").value()) + "/", s);
      break;
  }
}

void ReadIdentity(xml_node root, TSnapshot& s) {
  s.identity.name = Trim(s.machineName);
  for (char& c : s.identity.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  xml_node smbios = root.child("SMBIOS");
  xml_node system = SectionOf(smbios, "System");
  s.identity.uuid = NormalUuid(DataOf(system, "UUID"));
  s.identity.serial = Trim(DataOf(system, "Serial"));
  std::vector<std::string> macs;
  for (xml_node a : root.child("TCPIP").children())
    if (IsSection(a)) {
      const std::string type = DataOf(a, "Type");
      if (!type.empty() && !SameText(type.c_str(), "Ethernet") && !SameText(type.c_str(), "Token Ring") &&
          !SameText(type.c_str(), "FDDI") && !SameText(type.c_str(), "IEEE 802.11 wireless"))
        continue;
      const std::string mac = NormalMac(DataOf(a, "PhysicalAddress"));
      if (!mac.empty()) macs.push_back(mac);
    }
  std::sort(macs.begin(), macs.end());
  macs.erase(std::unique(macs.begin(), macs.end()), macs.end());
  s.identity.macs = macs;
}

}  // namespace

const std::vector<std::string>& ItemAreas() {
  static const std::vector<std::string> areas = [] {
    std::vector<std::string> a;
    for (const TAreaRule& r : kAreas) a.push_back(r.area);
    return a;
  }();
  return areas;
}

bool IsItemArea(const std::string& area) {
  const auto& a = ItemAreas();
  return std::find(a.begin(), a.end(), area) != a.end();
}

void SplitProgramVersion(const std::string& displayName, std::string& name, std::string& version) {
  // A word that starts with a digit (or "v" and a digit) and holds a dot, or a lone number after
  // a word that is not the name's first: "Foo 2.1", "Foo v3.0.1", "Foo 7 (x86)". Years in names
  // ("Office 2003") stay: a four-digit number without a dot is part of the name.
  name.clear();
  version.clear();
  size_t i = 0;
  const std::string& s = displayName;
  std::vector<std::string> kept;
  int words = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j == i) break;
    const std::string w = s.substr(i, j - i);
    ++words;
    const size_t d = (w.size() > 1 && (w[0] == 'v' || w[0] == 'V') && std::isdigit(static_cast<unsigned char>(w[1])))
                         ? 1
                         : 0;
    bool isVersion = false;
    if (words > 1 && version.empty() && std::isdigit(static_cast<unsigned char>(w[d]))) {
      const bool dotted = w.find('.') != std::string::npos;
      bool digitsOnly = true;
      for (size_t k = d; k < w.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(w[k])) && w[k] != '.' && w[k] != '-' && w[k] != '_' &&
            !std::isalpha(static_cast<unsigned char>(w[k])))
          digitsOnly = false;
      isVersion = digitsOnly && (dotted || (d == 1));
    }
    if (isVersion) {
      version = w.substr(d);
    } else {
      kept.push_back(w);
    }
    i = j;
  }
  for (const std::string& w : kept) name += (name.empty() ? "" : " ") + w;
  if (name.empty()) {
    name = Trim(displayName);
    version.clear();
  }
}

std::string NormalMac(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c)))
      hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (c != ':' && c != '-' && c != '.' && c != ' ')
      return "";
  }
  if (hex.size() != 12) return "";
  std::string out;
  for (size_t i = 0; i < 12; i += 2) out += (i ? ":" : "") + hex.substr(i, 2);
  return out;
}

std::string NormalUuid(const std::string& text) {
  std::string hex;
  for (char c : text) {
    if (std::isxdigit(static_cast<unsigned char>(c)))
      hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    else if (c != '-' && c != '{' && c != '}' && c != ' ')
      return "";
  }
  return hex.size() == 32 ? hex : "";
}

double UptimeSeconds(const std::string& text) {
  static const struct {
    const char* unit;
    double seconds;
  } kUnits[] = {{"day", 86400}, {"hour", 3600}, {"minute", 60}, {"second", 1}};
  double total = 0;
  bool any = false;
  const char* p = text.c_str();
  while (*p) {
    while (*p && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
    if (!*p) break;
    char* end = nullptr;
    const double n = std::strtod(p, &end);
    p = end;
    while (*p == ' ') ++p;
    bool matched = false;
    for (const auto& u : kUnits)
      if (strncasecmp(p, u.unit, std::strlen(u.unit)) == 0) {
        total += n * u.seconds;
        matched = any = true;
        break;
      }
    if (!matched) return -1;
    while (*p && *p != ',' && !std::isdigit(static_cast<unsigned char>(*p))) ++p;
  }
  return any ? total : -1;
}

namespace {

// The areas' rules in the order of their names: the order of a snapshot's items.
const std::vector<const TAreaRule*>& RulesByName() {
  static const std::vector<const TAreaRule*> rules = [] {
    std::vector<const TAreaRule*> r;
    for (const TAreaRule& a : kAreas) r.push_back(&a);
    std::sort(r.begin(), r.end(), [](const TAreaRule* a, const TAreaRule* b) { return std::strcmp(a->area, b->area) < 0; });
    return r;
  }();
  return rules;
}

const TAreaRule* RuleOf(const std::string& area) {
  for (const TAreaRule& r : kAreas)
    if (area == r.area) return &r;
  return nullptr;
}

// The items of an area read from its collector element, sorted by key. Items of one key are told
// apart by their place among that key's items in the area, in the report's order: the first keeps
// the key, the second is "key#2", the third "key#3"; so their names stay put when another area or
// another key gains or loses items.
std::vector<TItem> ReadAreaItems(const TAreaRule& rule, xml_node element, std::vector<TMeasurement>& measurements) {
  TSnapshot part;
  ReadArea(rule, element, part);
  std::vector<TItem>& items = part.items;
  std::stable_sort(items.begin(), items.end(), [](const TItem& a, const TItem& b) { return a.key < b.key; });
  for (size_t first = 0; first < items.size();) {
    size_t end = first + 1;
    while (end < items.size() && items[end].key == items[first].key) ++end;
    for (size_t i = first + 1; i < end; ++i) items[i].key += "#" + std::to_string(i - first + 1);
    first = end;
  }
  measurements.insert(measurements.end(), part.measurements.begin(), part.measurements.end());
  return std::move(items);
}

// What an area's text is read into: a store's digests of texts read by other rules do not spare
// reading them again. Changed with the rules (kAreas and the functions that read an area).
const char kReadingRules[] = "2:";

// The digest of an element's text: from its name to the next element beside it (or to the root's
// end tag). "" when the parser cannot tell where it is.
std::string ElementTextDigest(const std::string& text, xml_node element) {
  const ptrdiff_t begin = element.offset_debug();
  xml_node next = element.next_sibling();
  while (next && next.type() != pugi::node_element) next = next.next_sibling();
  const ptrdiff_t end = next ? next.offset_debug() : static_cast<ptrdiff_t>(text.rfind("</"));
  if (begin < 0 || end < begin || static_cast<size_t>(end) > text.size()) return "";
  return kReadingRules + Sha256Hex(text.data() + begin, static_cast<size_t>(end - begin));
}

}  // namespace

std::vector<TItem> AreaItems(const TSnapshot& s, const std::string& area) {
  std::vector<TItem> items;
  auto src = s.sources.find(area);
  const TAreaRule* rule = RuleOf(area);
  if (src != s.sources.end() && !src->second.read && s.document && rule) {
    std::vector<TMeasurement> ignored;  // areas with readings are always read
    return ReadAreaItems(*rule, s.document->Root().child(rule->element), ignored);
  }
  for (const TItem& it : s.items)
    if (it.area == area) items.push_back(it);
  return items;
}

bool ReadSnapshot(const std::string& raw, TSnapshot& s, std::string& error, const THintSource& hints) {
  if (raw.empty()) {
    error = "empty file";
    return false;
  }
  std::string utf8, warning;
  if (!viewer::ReportText(raw, IconvDecoder, utf8, error, &warning)) return false;
  // Parsed from a copy, so that the text stays as it was for the areas' digests.
  auto doc = std::make_shared<viewer::TReportDocument>();
  if (!doc->Load(utf8.data(), utf8.size(), error)) return false;
  xml_node root = doc->Root();
  s = TSnapshot();
  s.machineName = root.attribute("machine").value();
  s.os = root.attribute("os").value();
  const TAreaHints known = hints ? hints(s.machineName) : TAreaHints();
  int64_t start = 0;
  bool unread = false;
  for (const TAreaRule* rule : RulesByName()) {
    TAreaState& state = s.areas[rule->area];
    xml_node element = root.child(rule->element);
    if (!element) continue;
    // A collector that failed says so on its element; what it holds then is not the machine's
    // state, and the area reads as not collected.
    if (pugi::xml_attribute e = element.attribute("error")) {
      state = asFailed;
      s.failures[rule->area] = e.value();
      continue;
    }
    if (*rule->within && !SectionOf(element, rule->within)) continue;
    state = asPresent;
    TAreaSource& src = s.sources[rule->area];
    src.start = start;
    if (!*rule->volatiles) src.digest = ElementTextDigest(utf8, element);
    auto hint = known.find(rule->area);
    if (!src.digest.empty() && hint != known.end())
      for (const TAreaSource& h : hint->second)
        if (h.digest == src.digest) {
          src.read = false;
          src.count = h.count;
          unread = true;
          break;
        }
    if (src.read) {
      std::vector<TItem> items = ReadAreaItems(*rule, element, s.measurements);
      src.count = static_cast<int64_t>(items.size());
      std::move(items.begin(), items.end(), std::back_inserter(s.items));
    }
    start += src.count;
  }
  // Measurements of areas without items of their own.
  xml_node machine = root.child("Machine");
  if (machine && !machine.attribute("error")) {
    const double up = UptimeSeconds(DataOf(machine, "SystemUpTime"));
    if (up >= 0) s.measurements.push_back({"machine", "machine", "UptimeSeconds", up});
  }
  xml_node processes = root.child("ProcessList");
  if (processes && !processes.attribute("error")) {
    double count = 0;
    for (xml_node n : processes.children())
      if (IsSection(n)) ++count;
    s.measurements.push_back({"processes", "processes", "Count", count});
  }
  xml_node cpu = root.child("CPU");
  s.cpu = Trim(DataOf(cpu, "NameString"));
  if (s.cpu.empty()) s.cpu = Trim(DataOf(cpu, "REG_NameString"));
  const double total = Number(DataOf(root.child("Memory"), "PhysicalTotal"));
  if (total >= 0) s.memoryMB = static_cast<int64_t>(total / 1048576.0 + 0.5);
  ReadIdentity(root, s);
  if (unread) s.document = std::move(doc);
  return true;
}

}  // namespace hxl::fleet
