#include "recorder/program_uses.h"

#include <algorithm>

#include "recorder/use_record.h"

namespace kx::inline recorder {

ProgramUses::ProgramUses(std::filesystem::path driveRoot, std::string dosName,
                         std::optional<std::time_t> idleAfter)
    : DriveRoot(std::move(driveRoot)), Name(std::move(dosName)), IdleAfter(idleAfter) {}

bool ProgramUses::Look(const ClockStep& clock, bool runs, std::optional<std::time_t> lastActivity) {
  const std::time_t now = clock.Now;
  if (clock.Break != ClockBreak::None) {
    if (Open) Close(clock.LastBefore);
    // After a sleep the use goes on only with activity after it; after the clock was set,
    // the moments on the old clock mean nothing, so a running program starts a use afresh.
    if (clock.Break == ClockBreak::Slept && runs)
      PausedAt = std::max(PausedAt.value_or(clock.LastBefore), clock.LastBefore);
    else
      PausedAt.reset();
  }
  if (!runs) {
    if (Open) Close(now);
    PausedAt.reset();
  } else {
    const bool ruled = IdleAfter && lastActivity;
    const std::time_t active = ruled ? std::min(*lastActivity, now) : now;
    if (!Open) {
      std::optional<std::time_t> start;
      if (!ruled || !PausedAt)
        start = now;  // first seen: starting a program is activity
      else if (active > *PausedAt && now - active < *IdleAfter)
        start = active;  // activity came back
      if (start) {
        Open.emplace(DriveRoot, Name, *start);
        PausedAt.reset();
      }
    }
    if (Open && ruled) {
      // Activity before a use's start counts as at its start.
      const std::time_t last = std::max(Open->Start(), active);
      if (now - last >= *IdleAfter) {
        Close(last);
        PausedAt = last;
      }
    }
  }
  if (Open) SplitAtOffsetChanges(now);
  bool written = !Open || Keep(*Open, now);
  // Uses that ended while writing failed are tried again at every look, so a passing failure
  // (a full disk, the data directory removed) loses nothing.
  std::erase_if(Unwritten, [&](OpenUse& use) {
    if (Keep(use, now)) return true;
    written = false;
    return false;
  });
  return written;
}

void ProgramUses::SplitAtOffsetChanges(std::time_t upTo) {
  // A record holds local times only, so one that spanned a change of the UTC offset would
  // count the hour gained or lost: the use is filed as the part before and the part after.
  while (const auto change = OffsetChangeAfter(Open->Start(), upTo)) {
    Open->End(*change - 1);
    Unwritten.push_back(std::move(*Open));
    Open.emplace(DriveRoot, Name, *change);
  }
}

void ProgramUses::Close(std::time_t stop) {
  // A clock set back by less than a jump still never stops a use before its start.
  stop = std::max(stop, Open->Start());
  SplitAtOffsetChanges(stop);
  Open->End(stop);
  Unwritten.push_back(std::move(*Open));
  Open.reset();
}

bool ProgramUses::Keep(OpenUse& use, std::time_t now) {
  const bool kept = use.Checkpoint(std::max(now, use.Start()));
  if (std::string notice = use.TakeNotice(); !notice.empty()) Notices.push_back(std::move(notice));
  if (kept) return true;
  LastProblem = use.Problem();
  LastError = use.Error();
  return false;
}

}  // namespace kx::inline recorder
