// Builds the registry's binary resource lists (CM_RESOURCE_LIST) for tests of their decoding and
// of what is shown of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Qorvex_NTDDK.h"

namespace hxltest {

// Builds a CM_RESOURCE_LIST with one full descriptor, laid out as the kernel writes it.
class ResourceListBuilder {
 public:
  ResourceListBuilder(size_t descriptorSize, int32_t interfaceType, uint32_t bus) : size_(descriptorSize) {
    Put32(1);  // full descriptors
    Put32(static_cast<uint32_t>(interfaceType));
    Put32(bus);
    Put16(1);  // version
    Put16(1);  // revision
    Put32(0);  // partial descriptors, counted as they are added
  }
  ResourceListBuilder& Port(uint64_t start, uint32_t length, uint8_t share = 1, uint16_t flags = 1) {
    return Head(hxl::rtPort, share, flags).Put64(start).Put32(length).Pad();
  }
  ResourceListBuilder& Memory(uint64_t start, uint32_t length, uint8_t share = 1, uint16_t flags = 0) {
    return Head(hxl::rtMemory, share, flags).Put64(start).Put32(length).Pad();
  }
  ResourceListBuilder& Interrupt(uint32_t level, uint32_t vector, uint64_t affinity, uint8_t share = 1,
                                 uint16_t flags = 0) {
    Head(hxl::rtInterrupt, share, flags).Put32(level).Put32(vector);
    return size_ == hxl::kPartialDescriptorSize64 ? Put64(affinity).Pad() : Put32(static_cast<uint32_t>(affinity)).Pad();
  }
  ResourceListBuilder& Dma(uint32_t channel, uint32_t port, uint8_t share = 1) {
    return Head(hxl::rtDma, share, 0).Put32(channel).Put32(port).Put32(0).Pad();
  }
  ResourceListBuilder& Raw(uint8_t type, uint32_t a, uint32_t b, uint32_t c) {
    return Head(type, 0, 0).Put32(a).Put32(b).Put32(c).Pad();
  }
  ResourceListBuilder& Count(uint32_t n) {
    std::memcpy(bytes_.data() + 16, &n, 4);
    countSet_ = true;
    return *this;
  }
  std::vector<unsigned char> Bytes() const { return bytes_; }

 private:
  ResourceListBuilder& Head(uint8_t type, uint8_t share, uint16_t flags) {
    start_ = bytes_.size();
    bytes_.push_back(type);
    bytes_.push_back(share);
    Put16(flags);
    if (!countSet_) {
      uint32_t n;
      std::memcpy(&n, bytes_.data() + 16, 4);
      ++n;
      std::memcpy(bytes_.data() + 16, &n, 4);
    }
    return *this;
  }
  ResourceListBuilder& Pad() {
    while (bytes_.size() < start_ + size_) bytes_.push_back(0);
    return *this;
  }
  ResourceListBuilder& Put16(uint16_t v) {
    for (int i = 0; i < 2; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  ResourceListBuilder& Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  ResourceListBuilder& Put64(uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    return *this;
  }
  size_t size_;
  size_t start_ = 0;
  bool countSet_ = false;
  std::vector<unsigned char> bytes_;
};

}  // namespace hxltest
