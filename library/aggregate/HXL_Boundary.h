// The boundary of the library's work, at its exports and around each area the aggregate gathers
// and writes: runs a piece of work so that neither a C++ exception nor a processor fault raised
// in this module reaches the host. Also shields the host's floating-point state (the
// x87 control word and status flags, the SSE control register) and restores the priorities the
// work may have raised.
#pragma once

#include <string>

namespace hxl {

// Installs the fault handling; called once when the module loads (and undone when it unloads).
void InitBoundary();
void DoneBoundary();

// True when `work` completed; false when it threw or faulted (what it allocated may be lost). On
// a failure `reason`, where given, says what it was: the exception's message, or the fault's name
// and code ("access violation (C0000005)").
bool RunContained(void (*work)(void* context), void* context, std::string* reason = nullptr);

}  // namespace hxl
