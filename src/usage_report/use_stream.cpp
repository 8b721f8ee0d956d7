#include "usage_report/use_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "platform/file_lock.h"
#include "platform/runtime_error.h"
#include "usage/catalogue.h"
#include "usage/record_archive.h"
#include "usage_report/counted_uses.h"

namespace kx::usage_report {

namespace {

// Rows held across all files while merging: the list's memory, whatever the files hold.
constexpr std::size_t kHeldRows = 1 << 17;
constexpr std::size_t kFewestRows = 32, kMostRows = 4096;
// Descriptors kept for the rest of the process (standard streams, the drive's own).
constexpr rlim_t kSpareDescriptors = 64;

struct Row {
  UseSpan Span;
  std::int64_t Minutes = 0;
};

bool Before(const UseSpan& a, const UseSpan& b) {
  return a.Start != b.Start ? a.Start < b.Start : a.Stop < b.Stop;
}

// The uses among the whole records of bytes, counted as ScanCountedUses counts them.
void CountUses(std::string_view bytes, const RequestedPeriod& period, CountingRule rule,
               std::vector<Row>& out) {
  const ReportPeriod days = period.Days();
  std::optional<std::uint64_t> lastDates;
  std::optional<RecordDayNumbers> lastDays;
  for (std::size_t at = 0; at + kUsageRecordBytes <= bytes.size(); at += kUsageRecordBytes) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    UsageRecordBytes copy;
    std::memcpy(copy.data(), raw, copy.size());
    const UsageRecord record = DecodeUsageRecord(copy);
    if (const std::uint64_t dates = RealnessCheck::DatesOf(record); dates != lastDates) {
      lastDays = KnownRecordDays(record);
      lastDates = dates;
    }
    if (!lastDays || StopsBeforeStart(record)) continue;
    const UseSpan span = SpanOf(record, *lastDays);
    if (rule == CountingRule::WholeUses) {
      if (InPeriod(*lastDays, days)) out.push_back({span, IntervalMinutes(raw, *lastDays)});
    } else if (const std::optional<std::int64_t> minutes = MinutesWithin(span, period)) {
      out.push_back({span, *minutes});
    }
  }
}

// The descriptors a merge may keep open, once the soft limit is raised to the hard one: a
// drive of thousands of files is merged without opening each file again for every chunk.
std::size_t DescriptorBudget() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  if (limit.rlim_cur < limit.rlim_max) {
    rlimit raised = limit;
    raised.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  return limit.rlim_cur > kSpareDescriptors ? limit.rlim_cur - kSpareDescriptors : 0;
}

int OpenForReading(const std::filesystem::path& path) {
  return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
}

off_t WholeRecords(off_t size) { return size - size % static_cast<off_t>(kUsageRecordBytes); }

// One file of the merge, the parts of its archive first: its counted uses in time order, a
// chunk at a time, no more of them than the first reading counted (a use appended since is
// left for the next report).
class FileUses {
 public:
  FileUses(std::size_t program, std::int64_t uses, const RequestedPeriod& period, CountingRule rule)
      : Program(program), Left(uses), Period(period), Rule(rule) {}
  FileUses(const FileUses&) = delete;
  FileUses& operator=(const FileUses&) = delete;
  ~FileUses() { CloseAll(); }

  // Opens the file and its archived parts, as the first reading did. Descriptors beyond the
  // budget are not kept: such a part is opened again for each chunk.
  void Open(platform::DriveC& drive, const std::string& name, bool withArchive,
            std::size_t& descriptors, std::size_t budget) {
    const auto host = drive.HostPath(std::string(kDataDirectory) + name);
    if (!host) return;
    const int fd = OpenForReading(*host);
    struct stat info {};
    if (fd < 0) return;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return;
    }
    // Under the file's lock, as the first reading: a move to the archive is seen whole.
    const bool locked = platform::WaitForLock(fd, LOCK_SH) == 0;
    if (withArchive)
      for (const auto& part : ArchivedParts(*host, info, fd)) Add(part, false, descriptors, budget);
    const bool kept = ::fstat(fd, &info) == 0 && Keep(*host, fd, info, true, descriptors, budget);
    if (locked) ::flock(fd, LOCK_UN);
    if (!kept) ::close(fd);
  }

  // A file whose uses are out of order is read whole and sorted alone, then put aside in a
  // temporary file and read back a chunk at a time as the others are, so that memory does not
  // grow with the number of such files. Where no temporary file can be made, it stays here.
  void SortAlone(std::string& scratch, std::size_t rows) {
    std::vector<Row> all;
    while (Refill(scratch)) all.insert(all.end(), Pending.begin(), Pending.end());
    if (static_cast<std::int64_t>(all.size()) > Left) all.resize(static_cast<std::size_t>(Left));
    std::stable_sort(all.begin(), all.end(),
                     [](const Row& a, const Row& b) { return Before(a.Span, b.Span); });
    ChunkRecords = rows;
    if (PutAside(all)) {
      std::vector<Row>().swap(Pending);
      PendingAt = 0;
      return;
    }
    Pending = std::move(all);
    PendingAt = 0;
  }

  bool Next(Row& row, std::string& scratch) {
    if (Left <= 0) return false;
    if (PendingAt == Pending.size() && !Refill(scratch)) return false;
    row = Pending[PendingAt++];
    // This file's next uses are wanted only after the other files have had theirs: asked for
    // now, they are in the cache by then.
    if (PendingAt + kAhead < Pending.size()) __builtin_prefetch(&Pending[PendingAt + kAhead]);
    if (--Left == 0) CloseAll();
    return true;
  }

  static constexpr std::size_t kAhead = 64 / sizeof(Row) + 1;

  std::size_t Program;
  std::size_t ChunkRecords = kMostRows;
  bool SortFirst = false;
  bool Failed = false;  // a read that failed part way: the rest of the file is missing

 private:
  struct Source {
    std::filesystem::path Path;
    dev_t Device = 0;
    ino_t Inode = 0;
    int Fd = -1;  // -1 when not kept open
    off_t At = 0;
    off_t End = 0;        // its whole records when it was opened
    bool Locked = false;  // the data file: records are rewritten in place under its lock
  };

  void Add(const std::filesystem::path& path, bool locked, std::size_t& descriptors,
           std::size_t budget) {
    const int fd = OpenForReading(path);
    struct stat info {};
    if (fd < 0) return;
    if (::fstat(fd, &info) == 0 && Keep(path, fd, info, locked, descriptors, budget)) return;
    ::close(fd);
  }

  // Takes fd as a source. When the budget is spent, only its name and identity are kept and
  // this returns false: the caller closes fd.
  bool Keep(const std::filesystem::path& path, int fd, const struct stat& info, bool locked,
            std::size_t& descriptors, std::size_t budget) {
    const bool open = descriptors < budget;
    if (open) ++descriptors;
    Sources.push_back(
        {path, info.st_dev, info.st_ino, open ? fd : -1, 0, WholeRecords(info.st_size), locked});
    return open;
  }

  // The same file again, or nothing when another has taken its name.
  static int Reopen(const Source& source) {
    const int fd = OpenForReading(source.Path);
    struct stat info {};
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_dev == source.Device &&
        info.st_ino == source.Inode)
      return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }

  // The next chunk of uses; false when no source has any more.
  bool PutAside(const std::vector<Row>& rows) {
    const char* dir = std::getenv("TMPDIR");
    const int fd = ::open(dir && *dir ? dir : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const auto* bytes = reinterpret_cast<const char*>(rows.data());
    const std::size_t size = rows.size() * sizeof(Row);
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = ::write(fd, bytes + done, size - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fd);
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    Aside = fd;
    AsideAt = 0;
    AsideEnd = static_cast<off_t>(size);
    return true;
  }

  // The next chunk of sorted uses put aside; false at their end.
  bool RefillAside() {
    Pending.resize(std::min<std::size_t>(
        ChunkRecords, static_cast<std::size_t>(AsideEnd - AsideAt) / sizeof(Row)));
    PendingAt = 0;
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(Pending.data());
    const std::size_t size = Pending.size() * sizeof(Row);
    while (got < size) {
      const ssize_t n = ::pread(Aside, bytes + got, size - got, AsideAt + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got < size) Failed = true;
    Pending.resize(got / sizeof(Row));
    AsideAt += static_cast<off_t>(got);
    if (got < size) AsideAt = AsideEnd;
    return !Pending.empty();
  }

  bool Refill(std::string& scratch) {
    if (Aside >= 0) return RefillAside();
    Pending.clear();
    PendingAt = 0;
    while (Current < Sources.size()) {
      Source& source = Sources[Current];
      const bool kept = source.Fd >= 0;
      const int fd = kept ? source.Fd : source.At < source.End ? Reopen(source) : -1;
      if (source.At >= source.End || fd < 0) {
        if (kept) ::close(source.Fd);
        source.Fd = -1;
        ++Current;
        continue;
      }
      const off_t most = static_cast<off_t>(ChunkRecords * kUsageRecordBytes);
      scratch.resize(static_cast<std::size_t>(std::min(most, source.End - source.At)));
      const bool locked = source.Locked && platform::WaitForLock(fd, LOCK_SH) == 0;
      std::size_t got = 0;
      while (got < scratch.size()) {
        const ssize_t n = ::pread(fd, scratch.data() + got, scratch.size() - got,
                                  source.At + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Failed = true;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
      if (locked) ::flock(fd, LOCK_UN);
      if (!kept) ::close(fd);
      got -= got % kUsageRecordBytes;
      // A file cut short since it was opened ends where it ends now.
      source.End = got < scratch.size() ? source.At + static_cast<off_t>(got) : source.End;
      source.At += static_cast<off_t>(got);
      try {
        CountUses(std::string_view(scratch).substr(0, got), Period, Rule, Pending);
      } catch (const RuntimeError&) {  // changed since the first reading to no longer total
        Failed = true;
        source.End = source.At;
      }
      if (!Pending.empty()) return true;
    }
    return false;
  }

  void CloseAll() {
    for (Source& source : Sources)
      if (source.Fd >= 0) ::close(std::exchange(source.Fd, -1));
    Current = Sources.size();
    if (Aside >= 0) ::close(std::exchange(Aside, -1));
    AsideEnd = AsideAt;
  }

  std::int64_t Left;
  RequestedPeriod Period;
  CountingRule Rule;
  std::vector<Source> Sources;
  std::size_t Current = 0;
  int Aside = -1;  // the sorted uses of a file out of order, when put aside
  off_t AsideAt = 0, AsideEnd = 0;
  std::vector<Row> Pending;
  std::size_t PendingAt = 0;
};

struct MergeHead {
  Row Use;
  std::size_t File;
};

// Whether a comes after b: by start, then stop, then the earlier program and drive first, as
// a stable sort of the files' uses one after the other has them.
bool Later(const MergeHead& a, const MergeHead& b) {
  if (a.Use.Span.Start != b.Use.Span.Start) return a.Use.Span.Start > b.Use.Span.Start;
  if (a.Use.Span.Stop != b.Use.Span.Stop) return a.Use.Span.Stop > b.Use.Span.Stop;
  return a.File > b.File;
}

// Moves the heap's top down to its place.
void SinkTop(std::vector<MergeHead>& heap) {
  const std::size_t size = heap.size();
  if (size < 2) return;
  const MergeHead moving = heap.front();
  std::size_t at = 0;
  for (std::size_t child = 1; child < size; child = 2 * at + 1) {
    if (child + 1 < size && Later(heap[child], heap[child + 1])) ++child;
    if (!Later(moving, heap[child])) break;
    heap[at] = heap[child];
    at = child;
  }
  heap[at] = moving;
}

}  // namespace

void AppendNumber(std::string& text, std::int64_t number) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  text.append(digits, end);
}

void WriteUseList(const UseList& list, UseSink& sink) {
  sink.Begin(list.Period, list.Rule);
  for (const UseRow& use : list.Uses)
    sink.ProgramUse(use.Program, list.Programs[use.Program], use.Span, use.Minutes);
  sink.End(list.Total, static_cast<std::int64_t>(list.Uses.size()));
}

void StreamUseList(const std::vector<ProgramData>& programs, const RequestedPeriod& period,
                   CountingRule rule, std::vector<FileReport>& reports, UseSink& sink) {
  std::vector<std::string> names;
  std::vector<std::unique_ptr<FileUses>> files;
  std::vector<std::size_t> reportOf;  // each file's entry in reports
  std::vector<const ProgramFile*> sources;
  // The first reading: what each file holds, whether it totals, and whether it is in order.
  for (const ProgramData& program : programs) {
    const std::size_t index = names.size();
    names.push_back(program.Name);
    for (const ProgramFile& file : program.Files) {
      std::int64_t uses = 0;
      bool inOrder = true;
      const auto scan = [&](platform::DriveC& drive, std::string_view name, FileProblems& p) {
        // Under the reports' rule, a file they cannot total is not listed either.
        std::int32_t sum = 0;
        UseSpan last;
        ScanCountedUses(
            drive, name, period, rule,
            [&](const CountedUse& use) {
              if (rule == CountingRule::WholeUses)
                sum = AddMinutes(sum, static_cast<std::int32_t>(use.Minutes));
              if (uses > 0 && Before(use.Span, last)) inOrder = false;
              last = use.Span;
              ++uses;
            },
            p, file.WithArchive);
      };
      if (!ScanReported(file, scan, reports) || uses == 0) continue;
      reportOf.push_back(reports.size() - 1);
      sources.push_back(&file);
      files.push_back(std::make_unique<FileUses>(index, uses, period, rule));
      files.back()->SortFirst = !inOrder;
    }
  }
  // The second: merged, one entry per file.
  const std::size_t budget = DescriptorBudget();
  std::size_t descriptors = 0;
  const std::size_t rows =
      std::clamp(kHeldRows / std::max<std::size_t>(files.size(), 1), kFewestRows, kMostRows);
  std::string scratch;
  // A heap of each file's next use, earliest on top. The top is written and replaced by its
  // file's next use, which then sinks to its place: one pass down the heap a use.
  std::vector<MergeHead> heap;
  for (std::size_t f = 0; f < files.size(); ++f) {
    FileUses& uses = *files[f];
    uses.ChunkRecords = uses.SortFirst ? kMostRows : rows;
    uses.Open(*sources[f]->Drive, sources[f]->Name, sources[f]->WithArchive, descriptors, budget);
    if (uses.SortFirst) uses.SortAlone(scratch, rows);
    MergeHead head{{}, f};
    if (uses.Next(head.Use, scratch)) heap.push_back(head);
  }
  std::make_heap(heap.begin(), heap.end(), Later);
  sink.Begin(period, rule);
  std::int64_t total = 0, count = 0;
  while (!heap.empty()) {
    MergeHead& top = heap.front();
    FileUses& uses = *files[top.File];
    sink.ProgramUse(uses.Program, names[uses.Program], top.Use.Span, top.Use.Minutes);
    total += top.Use.Minutes;
    ++count;
    if (!uses.Next(top.Use, scratch)) {
      top = heap.back();
      heap.pop_back();
    }
    SinkTop(heap);
  }
  sink.End(total, count);
  for (std::size_t f = 0; f < files.size(); ++f)
    if (files[f]->Failed && !reports[reportOf[f]].Problems.Failure)
      reports[reportOf[f]].Problems.Failure = error_code::kDeviceIoError;
}

}  // namespace kx::usage_report
