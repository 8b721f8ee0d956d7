/*
 * Converts a use between named fields and its stored form. EncodeUsageRecord and DecodeUsageRecord
 * walk the same byte positions in opposite directions and check no date or clock, so any 12 bytes
 * decode and encode back unchanged.
 */
#pragma once
// One use of a monitored program: 12 bytes, start then stop, each as the year (signed 16-bit),
// month * 256 + day and hour * 256 + minute, all little-endian. No seconds.

#include <array>
#include <cstdint>

namespace kx::inline usage {

struct UsageRecord {
  // The low byte of each stored pair comes first, so day stands before month and minute before
  // hour.
  std::int16_t StartYear = 0;
  std::uint8_t StartDay = 0;
  std::uint8_t StartMonth = 0;
  std::uint8_t StartMinute = 0;
  std::uint8_t StartHour = 0;
  std::int16_t StopYear = 0;
  std::uint8_t StopDay = 0;
  std::uint8_t StopMonth = 0;
  std::uint8_t StopMinute = 0;
  std::uint8_t StopHour = 0;
  friend bool operator==(const UsageRecord&, const UsageRecord&) = default;
};

inline constexpr int kUsageRecordBytes = 12;
using UsageRecordBytes = std::array<std::uint8_t, kUsageRecordBytes>;

constexpr UsageRecordBytes EncodeUsageRecord(const UsageRecord& r) {
  // Taken unsigned so that the year splits by its bits: 1996 is 0x07CC and is stored as CC 07, -1
  // as FF FF.
  const auto start = static_cast<std::uint16_t>(r.StartYear);
  const auto stop = static_cast<std::uint16_t>(r.StopYear);
  return {static_cast<std::uint8_t>(start & 0xFF),
          static_cast<std::uint8_t>(start >> 8),
          r.StartDay,
          r.StartMonth,
          r.StartMinute,
          r.StartHour,
          static_cast<std::uint8_t>(stop & 0xFF),
          static_cast<std::uint8_t>(stop >> 8),
          r.StopDay,
          r.StopMonth,
          r.StopMinute,
          r.StopHour};
}

constexpr UsageRecord DecodeUsageRecord(const UsageRecordBytes& b) {
  UsageRecord r;
  // Bytes from 0x8000 up give a negative year, the reverse of the cast in EncodeUsageRecord.
  r.StartYear = static_cast<std::int16_t>(b[0] | (b[1] << 8));
  r.StartDay = b[2];
  r.StartMonth = b[3];
  r.StartMinute = b[4];
  r.StartHour = b[5];
  r.StopYear = static_cast<std::int16_t>(b[6] | (b[7] << 8));
  r.StopDay = b[8];
  r.StopMonth = b[9];
  r.StopMinute = b[10];
  r.StopHour = b[11];
  return r;
}

}  // namespace kx::inline usage
