// streaming_reference DRIVE_C...: the floor that kronalyx-report --uses --format json is held
// to. A plain program that does only what such a list must: reads every data file a few KB at
// a time, merges them in start order with one entry per file, and writes one JSON object per
// use (program, start, stop, minutes) as it goes. No checks, no periods, no archive: memory
// stays a few KB a file whatever the files hold. bench/reading_limits.py runs it beside the
// command.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

namespace {

// A multiple of the 12-byte record, so a full chunk never splits one.
constexpr std::size_t kChunk = 4092;  // 341 records

// Counts days with the year starting in March, so that a leap day comes last: 29 February 2000
// gives 730484 and 1 March 2000 gives 730485. The origin does not matter, as the numbers are only
// compared and subtracted.
std::int64_t DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted by 399 to round down.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return std::int64_t{era} * 146097 + doe;
}

// Bytes points into its file's Buffer and holds only until Next refills it.
struct Use {
  std::int64_t Start, Stop;
  const std::uint8_t* Bytes;
};

struct File {
  std::string Name;
  int Fd = -1;
  std::vector<std::uint8_t> Buffer = std::vector<std::uint8_t>(kChunk);
  std::size_t At = 0, Size = 0;
  bool Next(Use& use) {
    if (At + 12 > Size) {
      const ssize_t n = ::read(Fd, Buffer.data(), Buffer.size());
      // Ends the file at its end, on a read error, on a descriptor that did not open, or on a tail
      // shorter than a record.
      if (n < 12) return false;
      // Drops a partial record at the end: 30 bytes read leave 24.
      Size = static_cast<std::size_t>(n) / 12 * 12;
      At = 0;
    }
    const std::uint8_t* r = Buffer.data() + At;
    At += 12;
    // Six bytes make a moment: the year with its low byte first, then day, month, minute and hour.
    // The result is in minutes.
    const auto moment = [](const std::uint8_t* b) {
      const int year = static_cast<std::int16_t>(b[0] | b[1] << 8);
      return DaysFromCivil(year, b[3], b[2]) * 1440 + b[5] * 60 + b[4];
    };
    use = {moment(r), moment(r + 6), r};
    return true;
  }
};

// Fills from the right, pads with zeros and drops digits beyond the width: 5 in width 2 gives 05.
char* Digits(char* out, unsigned value, int width) {
  for (int k = width - 1; k >= 0; --k, value /= 10) out[k] = static_cast<char>('0' + value % 10);
  return out + width;
}

char* Text(char* out, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return out + n;
}

char* Moment(char* out, const std::uint8_t* b) {
  out = Digits(out, static_cast<std::uint16_t>(b[0] | b[1] << 8), 4);
  *out++ = '-';
  out = Digits(out, b[3], 2);
  *out++ = '-';
  out = Digits(out, b[2], 2);
  *out++ = 'T';
  out = Digits(out, b[5], 2);
  *out++ = ':';
  return Digits(out, b[4], 2);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<File> files;
  for (int a = 1; a < argc; ++a) {
    const std::string dir = std::string(argv[a]) + "/KRONALYX/";
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) continue;
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name.size() < 5 || name.compare(name.size() - 4, 4, ".KXD") != 0) continue;
      File& file = files.emplace_back();
      file.Name = name;
      file.Fd = ::open((dir + name).c_str(), O_RDONLY | O_CLOEXEC);
    }
    ::closedir(listing);
  }
  struct Head {
    Use Current;
    std::size_t File;
  };
  // A priority_queue keeps its greatest element on top, so ordering by "later" brings up the
  // earliest start. Equal starts go to the file found first.
  const auto later = [](const Head& a, const Head& b) {
    return a.Current.Start != b.Current.Start ? a.Current.Start > b.Current.Start : a.File > b.File;
  };
  std::priority_queue<Head, std::vector<Head>, decltype(later)> heap(later);
  // The heap holds at most one use per file, so the merged list is in start order only if each
  // file is. A file without a whole record never enters.
  for (std::size_t f = 0; f < files.size(); ++f)
    if (Head head{{}, f}; files[f].Next(head.Current)) heap.push(head);
  std::vector<char> out(1 << 16);
  std::size_t used = 0;
  std::int64_t total = 0, count = 0;
  std::fputs("{\n  \"uses\": [", stdout);
  while (!heap.empty()) {
    Head head = heap.top();
    heap.pop();
    if (used + 256 > out.size()) {
      std::fwrite(out.data(), 1, used, stdout);
      used = 0;
    }
    char* at = out.data() + used;
    // The comma goes before each use but the first, so none trails the last.
    at = Text(at, count ? ",\n    {\n      \"program\": \"" : "\n    {\n      \"program\": \"");
    at = Text(at, files[head.File].Name.c_str());
    at = Text(at, "\",\n      \"start\": \"");
    at = Moment(at, head.Current.Bytes);
    at = Text(at, "\",\n      \"stop\": \"");
    at = Moment(at, head.Current.Bytes + 6);
    const std::int64_t minutes = head.Current.Stop - head.Current.Start;
    at = Text(at, "\",\n      \"minutes\": ");
    at += std::snprintf(at, 24, "%lld", static_cast<long long>(minutes));
    at = Text(at, "\n    }");
    used = static_cast<std::size_t>(at - out.data());
    total += minutes;
    ++count;
    // Must come after the use is written, since a refill overwrites the bytes that Current points
    // to.
    if (files[head.File].Next(head.Current)) heap.push(head);
  }
  // Writes what is left in the buffer before the total, which goes straight to stdout.
  std::fwrite(out.data(), 1, used, stdout);
  std::printf("\n  ],\n  \"total\": {\"minutes\": %lld, \"uses\": %lld}\n}\n",
              static_cast<long long>(total), static_cast<long long>(count));
  for (File& file : files) ::close(file.Fd);
  return 0;
}
