// Pure part of the USB collector: the node type and connection status texts and the USB element.
#pragma once

#include <cstdint>
#include <string>

#include "HXL_Common.h"
#include "Qorvex_USBData.h"

namespace hxl {

// "Audio", "Human interface", "Root Hub", ...; "<unknown>" outside the table.
std::string USBClassName(uint8_t nodeType);
// "No device connected", "Device connected", ...; "<unknown>" outside the table.
std::string ConnectionStatusText(int32_t status);

// Nodes with a working device that are neither hubs nor host controllers (at most 255).
uint8_t CountConnectedDevices(const TUSBNodes& nodes);

// The USB element: the two counts, then one section per node, nested as the tree is: a host
// controller holds its root hub, a hub the ports below it.
void WriteUSBLines(const TUSBNodes& nodes, TStringList& report);

}  // namespace hxl
