#include "recorder/use_record.h"

namespace kx::inline recorder {

namespace {

struct Moment {
  std::int16_t Year = 0;
  std::uint8_t Month = 0, Day = 0, Hour = 0, Minute = 0;
};

Moment LocalMoment(std::time_t when) {
  std::tm local{};
  if (!::localtime_r(&when, &local)) return {};
  // Years a 16-bit field cannot hold become 0, which the record check refuses.
  const int year = local.tm_year + 1900;
  return {static_cast<std::int16_t>(year > 32767 ? 0 : year),
          static_cast<std::uint8_t>(local.tm_mon + 1), static_cast<std::uint8_t>(local.tm_mday),
          static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min)};
}

long OffsetAt(std::time_t when) {
  std::tm local{};
  if (!::localtime_r(&when, &local)) return 0;
  return local.tm_gmtoff;
}

}  // namespace

std::optional<std::time_t> OffsetChangeAfter(std::time_t from, std::time_t to) {
  const long before = OffsetAt(from);
  // The looks are seconds apart, so an offset cannot change and change back between two.
  if (to <= from || OffsetAt(to) == before) return std::nullopt;
  // The first second of the new offset: before it lies in (low, high].
  std::time_t low = from, high = to;
  while (high - low > 1) {
    const std::time_t middle = low + (high - low) / 2;
    (OffsetAt(middle) == before ? low : high) = middle;
  }
  return high;
}

UsageRecord UseRecord(std::time_t start, std::time_t stop) {
  const Moment a = LocalMoment(start), b = LocalMoment(stop);
  UsageRecord r;
  r.StartYear = a.Year;
  r.StartDay = a.Day;
  r.StartMonth = a.Month;
  r.StartMinute = a.Minute;
  r.StartHour = a.Hour;
  r.StopYear = b.Year;
  r.StopDay = b.Day;
  r.StopMonth = b.Month;
  r.StopMinute = b.Minute;
  r.StopHour = b.Hour;
  return r;
}

}  // namespace kx::inline recorder
