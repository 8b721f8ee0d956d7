#pragma once
// What the recorder tests share: the records of a file, the minute a moment falls in, a
// fixture whose looks are told the time, and finding the processes a child started.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "recorder/use_record.h"
#include "support/program_test.h"
#include "support/scoped_environment.h"
#include "unit/tool_process.h"
#include "usage/usage_record.h"

namespace kx::testing {

// Pins local time to a zone for as long as it lives, then puts back the one before.
class PinnedTimeZone {
 public:
  explicit PinnedTimeZone(const char* zone) {
    Tz.emplace(ScopedEnvironment::Values{{"TZ", zone}});
    ::tzset();
  }
  ~PinnedTimeZone() {
    Tz.reset();  // TZ put back before the zone is read again
    ::tzset();
  }

 private:
  std::optional<ScopedEnvironment> Tz;
};

inline std::vector<UsageRecord> RecordsOf(const std::filesystem::path& file) {
  const std::string bytes = ReadAll(file);
  std::vector<UsageRecord> records;
  for (std::size_t at = 0; at + kUsageRecordBytes <= bytes.size(); at += kUsageRecordBytes) {
    UsageRecordBytes b;
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kUsageRecordBytes, b.begin());
    records.push_back(DecodeUsageRecord(b));
  }
  return records;
}

// The looks are told the time, minute by minute, in UTC.
class RecorderTimeTest : public ProgramTest {
 protected:
  std::vector<UsageRecord> Records(const std::string& name) {
    return RecordsOf(DataDirectory() / name);
  }
  // 06-01-2000 10:00 UTC, and the minutes (and seconds) after it.
  static std::time_t At(int minute, int second = 0) { return 959853600 + minute * 60 + second; }
  static std::string Moment(int minute) {
    return "06-01-2000 " + std::to_string(10 + minute / 60) + ":" + (minute % 60 < 10 ? "0" : "") +
           std::to_string(minute % 60);
  }

  PinnedTimeZone Zone{"UTC0"};
};

// A number that orders the minutes of local time.
inline long long StartKey(const UsageRecord& r) {
  return ((((r.StartYear * 13LL + r.StartMonth) * 32 + r.StartDay) * 24 + r.StartHour) * 60) +
         r.StartMinute;
}
inline long long StopKey(const UsageRecord& r) {
  return ((((r.StopYear * 13LL + r.StopMonth) * 32 + r.StopDay) * 24 + r.StopHour) * 60) +
         r.StopMinute;
}
inline long long MinuteKey(std::time_t when) { return StartKey(UseRecord(when, when)); }

// Expects one use lying within [before, after], start not after stop.
inline void ExpectUseWithin(const UsageRecord& r, std::time_t before, std::time_t after) {
  EXPECT_LE(MinuteKey(before), StartKey(r));
  EXPECT_LE(StartKey(r), StopKey(r));
  EXPECT_LE(StopKey(r), MinuteKey(after));
}

// A zone with daylight saving time whose one change of the UTC offset falls at change: XST is
// UTC, XDT an hour ahead; toSummer moves from XST to XDT, otherwise from XDT back to XST. The
// other change is half a year away. The rule's day is zero-based, leap days counted.
inline std::string ZoneChangingAt(std::time_t change, bool toSummer) {
  // The rule's time is the local time in force before the change.
  const std::time_t localBefore = change + (toSummer ? 0 : 3600);
  std::tm at{};
  ::gmtime_r(&localBefore, &at);
  char rule[64];
  std::snprintf(rule, sizeof rule, "%d/%02d:%02d:%02d", at.tm_yday, at.tm_hour, at.tm_min,
                at.tm_sec);
  const std::string other = std::to_string((at.tm_yday + 180) % 365) + "/0";
  return "XST0XDT-1," + (toSummer ? rule + ("," + other) : other + "," + rule);
}

// Expects the records of one use that went on across that change: the minutes up to the last
// one before the change, and from the first one after it (local times read in that zone).
inline void ExpectUseSplitAt(const std::vector<UsageRecord>& records, const std::string& zone,
                             std::time_t before, std::time_t change, std::time_t after) {
  PinnedTimeZone pinned(zone.c_str());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_LE(MinuteKey(before), StartKey(records[0]));
  EXPECT_EQ(StopKey(records[0]), MinuteKey(change - 1));
  EXPECT_EQ(StartKey(records[1]), MinuteKey(change));
  EXPECT_LE(StartKey(records[1]), StopKey(records[1]));
  EXPECT_LE(StopKey(records[1]), MinuteKey(after));
}

// The pids whose parent is parent.
inline std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent) children.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return children;
}

// Waits (generously) until parent has a child, and gives it; 0 when none came.
inline pid_t WaitForChild(pid_t parent) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < until) {
    if (const auto children = ChildrenOf(parent); !children.empty()) return children.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return 0;
}

// Waits (generously) until the file has at least bytes bytes.
inline bool WaitForSize(const std::filesystem::path& file, std::uintmax_t bytes) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::error_code error;
  while (std::chrono::steady_clock::now() < until) {
    const auto size = std::filesystem::file_size(file, error);
    if (!error && size >= bytes) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Waits (generously) until the file holds the text.
inline bool WaitForText(const std::filesystem::path& file, const std::string& text) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ReadAll(file).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Another process (flock) that holds a shared lock on a file, as a reader stuck part way
// would, until it is released.
class LockHolder {
 public:
  explicit LockHolder(const std::filesystem::path& file) {
    // -o: the lock is flock's alone, so it goes when flock is killed.
    Flock = Spawn({"flock", "-o", "-s", file.string(), "sleep", "600"}, {},
                  {"", file.string() + ".holder", file.string() + ".holder"});
    Sleeper = WaitForChild(Flock);  // there once the lock is taken
  }
  ~LockHolder() { Release(); }
  bool Holds() const { return Sleeper != 0; }
  void Release() {
    for (pid_t& pid : {std::ref(Flock), std::ref(Sleeper)}) {
      if (pid == 0) continue;
      ::kill(pid, SIGKILL);
      if (pid == Flock) WaitFor(pid);
      pid = 0;
    }
  }

 private:
  pid_t Flock = 0, Sleeper = 0;
};

}  // namespace kx::testing
