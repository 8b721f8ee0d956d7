#pragma once
// The bytes of a data file holding these records, as the recorder writes them.

#include <string>
#include <vector>

#include "usage/usage_record.h"

namespace kx::testing {

inline std::string RecordBytes(const std::vector<UsageRecord>& records) {
  std::string bytes;
  for (const UsageRecord& r : records) {
    const UsageRecordBytes b = EncodeUsageRecord(r);
    bytes.append(reinterpret_cast<const char*>(b.data()), b.size());
  }
  return bytes;
}

}  // namespace kx::testing
