/*
 * Turns readable lines into usage records and puts them into a data file. ParseUsageLine does the
 * work for one line, and both readers go through it: ParseUsageLines collects the records of a
 * stream in a vector, while ReadUsageLines takes a descriptor in chunks and hands over each record
 * as it comes. WriteDataFileFrom joins the second reader to a RecordSpool, which holds the records
 * in a temporary file until the input has ended. Only then is the data file replaced or added to,
 * so an error while reading leaves it alone.
 */
#include "usage/data_file_writer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <system_error>

#include "usage/record_append.h"

namespace kx::inline usage {

namespace {

constexpr std::string_view kLineForm = "MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The fields are views into line, valid only as long as its text is. None is ever empty, which
// ParseUsageLine relies on when it looks at the first character of the first one.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    if (end > at) fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

// The number of a run of digits at text[at..at+width), or -1 when they are not all digits.
int Digits(std::string_view text, std::size_t at, std::size_t width) {
  int value = 0;
  for (std::size_t i = at; i < at + width; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Looks at the form only: "99-99-0000 99:99" passes here and is refused later by MomentProblem.
bool HasShape(std::string_view date, std::string_view time) {
  return date.size() == 10 && date[2] == '-' && date[5] == '-' && Digits(date, 0, 2) >= 0 &&
         Digits(date, 3, 2) >= 0 && Digits(date, 6, 4) >= 0 && time.size() == 5 && time[2] == ':' &&
         Digits(time, 0, 2) >= 0 && Digits(time, 3, 2) >= 0;
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must already be 1 to 12, as it indexes the table. February has 29 days in 2000 and 28
// in 2100.
int DaysInMonth(int month, int year) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// At least two digits: a field of a record read from a file may have three.
std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string MomentText(int month, int day, int year, int hour, int minute) {
  return TwoDigits(month) + "-" + TwoDigits(day) + "-" + std::to_string(year) + " " +
         TwoDigits(hour) + ":" + TwoDigits(minute);
}

// Reports the first fault found. The month is tested before the day because DaysInMonth needs a
// valid one; hour and minute need no lower bound, since a record holds them unsigned.
std::string MomentProblem(int year, int month, int day, int hour, int minute) {
  const std::string text = MomentText(month, day, year, hour, minute);
  if (year < 1583) return text + ": years before 1583 cannot be read";
  if (month < 1 || month > 12) return text + ": there is no month " + std::to_string(month);
  if (day < 1 || day > DaysInMonth(month, year))
    return text + ": month " + std::to_string(month) + " of " + std::to_string(year) +
           " has no day " + std::to_string(day);
  if (hour > 23 || minute > 59) return text + ": the time must be 00:00 to 23:59";
  return "";
}

[[noreturn]] void Fail(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

// Records on their way into a data file, in a temporary file: beside the data file when they
// are to replace it (the temporary file is renamed into its place), in the temporary directory
// when they are to be added at its end.
class RecordSpool {
 public:
  RecordSpool(const std::filesystem::path& file, bool beside) {
    if (beside) {
      // For "use.kxd" the pattern is ".use.kxd.XXXXXX" in the same directory, so that the rename
      // stays within one file system. mkostemp writes the real name over the X's in Name, which
      // the later unlink and rename use.
      Name = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
      Fd = ::mkostemp(Name.data(), O_CLOEXEC);
      if (Fd < 0) Fail(errno, "cannot write beside " + file.string());
      return;
    }
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    // Name stays empty on this path: there is nothing to rename, and closing the descriptor frees
    // the space.
    Fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (Fd >= 0) return;
    // A file system without unnamed files: a named one, gone from its directory at once.
    std::string name = (directory / "kronalyx-write.XXXXXX").string();
    Fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (Fd < 0) Fail(errno, "cannot make a temporary file in " + directory.string());
    ::unlink(name.c_str());
  }
  // A copy would close the same descriptor and remove the same file a second time.
  RecordSpool(const RecordSpool&) = delete;
  RecordSpool& operator=(const RecordSpool&) = delete;
  // Also runs when reading or writing has thrown; a temporary file not yet renamed is removed
  // then.
  ~RecordSpool() {
    if (Fd >= 0) ::close(Fd);
    if (!Name.empty()) ::unlink(Name.c_str());
  }

  void Add(const UsageRecord& record) {
    const UsageRecordBytes bytes = EncodeUsageRecord(record);
    Buffer.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    ++Count;
    // Count already includes records that still wait in Buffer, so the limit check sees them
    // before they are written.
    if (Buffer.size() >= kBufferBytes) Flush();
  }
  std::int64_t Records() const { return Count; }

  void ReplaceFile(const std::filesystem::path& file) {
    Flush();
    // The contents must reach the disk before the rename; otherwise a crash could leave the data
    // file's name on incomplete data.
    if (::fsync(Fd) != 0) Fail(errno, "cannot write " + Name);
    const int closing = Fd;
    // Given up before the close, so that the destructor does not close the number again when close
    // reports an error.
    Fd = -1;
    if (::close(closing) != 0) Fail(errno, "cannot write " + Name);
    InstallUsageFile(file, Name);
    // Cleared only after the install: if that throws, the destructor still removes the temporary
    // file.
    Name.clear();
  }
  // False, with nothing written, when the file would then hold more than most records.
  bool AppendToFile(const std::filesystem::path& file, std::optional<std::int64_t> most,
                    std::int64_t& held) {
    // The append takes the records from Fd, so those still in Buffer have to be written first.
    Flush();
    return AppendUsageRecordsFrom(file, Fd, Count, most, held);
  }

 private:
  static constexpr std::size_t kBufferBytes = 1 << 16;

  void Flush() {
    for (std::size_t done = 0; done < Buffer.size();) {
      // write may take only part of the buffer; done moves on by what it took, and the loop offers
      // the rest.
      const ssize_t n = ::write(Fd, Buffer.data() + done, Buffer.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail(n < 0 ? errno : EIO, "cannot write a temporary file");
      done += static_cast<std::size_t>(n);
    }
    Buffer.clear();
  }

  int Fd = -1;
  std::string Name;  // empty for an unnamed file, and once renamed
  std::string Buffer;
  std::int64_t Count = 0;
};

// Hands the record of every line read from fd to add. Only the start of a comment line is
// kept, and a line that holds more than kLongestUsageLine characters after its leading blanks
// is refused, so no input can fill the memory.
void ReadUsageLines(int fd, const std::function<void(const UsageRecord&)>& add) {
  std::string line;
  int number = 1;
  bool comment = false;
  // Only std::invalid_argument gets a line number here; a DataFileLimitError or std::system_error
  // thrown by add passes through unchanged.
  auto endLine = [&] {
    try {
      if (!comment)
        if (const auto record = ParseUsageLine(line)) add(*record);
    } catch (const std::invalid_argument& bad) {
      throw UsageLineError(number, bad.what());
    }
    line.clear();
    comment = false;
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++number;
  };
  std::string chunk(1 << 16, '\0');
  for (;;) {
    const ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(errno, "cannot read the lines of standard input");
    if (got == 0) break;
    // line, comment and number live outside this loop, so a line may run across two chunks.
    for (const char c : std::string_view(chunk.data(), static_cast<std::size_t>(got))) {
      if (c == '\n') {
        endLine();
      } else if (comment || (line.empty() && IsBlank(c))) {
        // Leading blanks and the rest of a comment say nothing.
      } else if (line.empty() && c == '#') {
        // The # itself is not stored: line stays empty, and endLine goes by the flag.
        comment = true;
      } else if (line.size() == kLongestUsageLine) {
        // The 4096th character is still kept, the 4097th throws. Blanks after the first field
        // count towards the length.
        throw UsageLineError(number, "longer than " + std::to_string(kLongestUsageLine) +
                                         " characters (not counting leading blanks)");
      } else {
        line += c;
      }
    }
  }
  // The last line may lack its newline. If line is empty, only blanks or a comment were left, and
  // neither gives a record.
  if (!line.empty()) endLine();
}

// A missing file counts as 0 records, and an incomplete record at the end is not counted.
std::int64_t RecordsIn(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  return info.st_size / kUsageRecordBytes;
}

std::string Thousands(std::int64_t value) {
  std::string digits = std::to_string(value);
  // Goes from right to left, so an inserted comma does not shift the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

[[noreturn]] void RefuseBeyondLimit(const std::filesystem::path& file, bool append,
                                    std::int64_t held) {
  const std::string most = Thousands(kMostDataFileRecords);
  // With nothing held yet, the lines alone are too many, and the shorter message below fits.
  if (append && held > 0)
    throw DataFileLimitError(file.string() + " holds " + Thousands(held) +
                             " uses, and with the lines it would hold more than " + most +
                             ", the most a data file holds");
  throw DataFileLimitError("the lines give more than " + most +
                           " uses, the most a data file holds");
}

}  // namespace

UsageLineError::UsageLineError(int lineNumber, const std::string& why)
    : std::runtime_error("line " + std::to_string(lineNumber) + ": " + why),
      LineNumber(lineNumber) {}

// Checks the start, then the stop, each by itself; a stop earlier than the start is no problem
// here.
std::string UsageRecordProblem(const UsageRecord& r) {
  std::string problem =
      MomentProblem(r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute);
  if (problem.empty())
    problem = MomentProblem(r.StopYear, r.StopMonth, r.StopDay, r.StopHour, r.StopMinute);
  return problem;
}

std::optional<UsageRecord> ParseUsageLine(std::string_view line) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.empty() || fields.front().front() == '#') return std::nullopt;
  if (fields.size() != 4 || !HasShape(fields[0], fields[1]) || !HasShape(fields[2], fields[3]))
    throw std::invalid_argument("expected \"" + std::string(kLineForm) +
                                "\" (start, stop), got \"" +
                                std::string(line.substr(0, line.find('\r'))) + "\"");
  // The results come back by reference in the order year, day, month, minute, hour, unlike the
  // text; swapped arguments of the same type would compile unnoticed. HasShape has passed, so no
  // Digits call gives -1 and each value fits its type.
  auto moment = [&](std::string_view date, std::string_view time, std::int16_t& year,
                    std::uint8_t& day, std::uint8_t& month, std::uint8_t& minute,
                    std::uint8_t& hour) {
    month = static_cast<std::uint8_t>(Digits(date, 0, 2));
    day = static_cast<std::uint8_t>(Digits(date, 3, 2));
    year = static_cast<std::int16_t>(Digits(date, 6, 4));
    hour = static_cast<std::uint8_t>(Digits(time, 0, 2));
    minute = static_cast<std::uint8_t>(Digits(time, 3, 2));
  };
  UsageRecord r;
  moment(fields[0], fields[1], r.StartYear, r.StartDay, r.StartMonth, r.StartMinute, r.StartHour);
  moment(fields[2], fields[3], r.StopYear, r.StopDay, r.StopMonth, r.StopMinute, r.StopHour);
  if (const std::string problem = UsageRecordProblem(r); !problem.empty())
    throw std::invalid_argument(problem);
  return r;
}

std::vector<UsageRecord> ParseUsageLines(std::istream& in) {
  std::vector<UsageRecord> records;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    try {
      if (const auto record = ParseUsageLine(line)) records.push_back(*record);
    } catch (const std::invalid_argument& bad) {
      throw UsageLineError(number, bad.what());
    }
  }
  return records;
}

void WriteDataFile(const std::filesystem::path& file, std::span<const UsageRecord> records,
                   bool append) {
  if (append)
    AppendUsageRecords(file, records);
  else
    ReplaceUsageFile(file, records);
}

void WriteDataFileFrom(int lines, const std::filesystem::path& file, bool append,
                       bool beyondLimit) {
  // Made before any input is read, so a directory that cannot be written to fails at once.
  RecordSpool spool(file, !append);
  // Counted before the lines are read, so that a flood of them stops early; counted again
  // under the lock before anything is added.
  const std::int64_t held = append ? RecordsIn(file) : 0;
  ReadUsageLines(lines, [&](const UsageRecord& record) {
    spool.Add(record);
    // With 32,760 records held, six more are taken, and the seventh makes 32,767 and throws. The
    // spool is then discarded.
    if (!beyondLimit && held + spool.Records() > kMostDataFileRecords)
      RefuseBeyondLimit(file, append, held);
  });
  if (!append) return spool.ReplaceFile(file);
  // The file may have grown while the lines were read, so a refusal names this newer count instead
  // of held.
  std::int64_t heldNow = 0;
  if (!spool.AppendToFile(file, beyondLimit ? std::nullopt : std::optional(kMostDataFileRecords),
                          heldNow))
    RefuseBeyondLimit(file, append, heldNow);
}

}  // namespace kx::inline usage
