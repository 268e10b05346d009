#include "Qorvex_Native.h"

namespace hxl {

const char* const ObjectTypeNames[ObjectTypeNameCount] = {
    "Unknown",        "Type",       "Directory",  "Symbolic Link", "Token",          "Process",
    "Thread",         "Unknown 7",  "Event",      "Event Pair",    "Mutant",         "Unknown 11",
    "Semaphore",      "Timer",      "Profile",    "Window Station", "Desktop",       "Section",
    "Key",            "Port",       "Waitable Port", "Unknown 21", "Unknown 22",    "Unknown 23",
    "Unknown 24",     "I/O Completion", "File",
};

const char* ObjectTypeName(int type) {
  return type >= 0 && type < ObjectTypeNameCount ? ObjectTypeNames[type] : ObjectTypeNames[0];
}

}  // namespace hxl
