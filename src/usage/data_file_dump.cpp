/*
 * Loads a whole usage data file into memory, cuts it into records of kUsageRecordBytes and prints
 * one line for each, in file order. A decoded record is first checked with the writer's own rules;
 * one that passes is printed as a usage line, one that fails as a # line with its raw bytes in
 * hex. Since the writer skips # lines, the output can be fed back as it is.
 */
#include "usage/data_file_dump.h"

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dates/date_arith.h"
#include "usage/data_file_writer.h"

namespace kx::inline usage {

namespace {

std::string TwoDigits(int value) {
  // Keeps only the last two digits: 7 gives "07", but 123 gives "23", so a dump must check the
  // record before formatting it.
  return std::string{static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
}

std::string MomentLine(std::int16_t year, int month, int day, int hour, int minute) {
  return MDY2Date(static_cast<std::int16_t>(month), static_cast<std::int16_t>(day), year) + " " +
         TwoDigits(hour) + ":" + TwoDigits(minute);
}

std::string HexBytes(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  // Unsigned, so that a byte of 128 or more still shifts to an index of 0 to 15.
  for (const unsigned char b : bytes) {
    if (!text.empty()) text += ' ';
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  return text;
}

// Why the line of a record would not give the record back, "" when it would. Asked of the
// record itself: its line cuts a field of three digits to two, and a year of five to four.
std::string NotWritableWhy(const UsageRecord& record) {
  if (std::string problem = UsageRecordProblem(record); !problem.empty()) return problem;
  // UsageRecordProblem sets no upper bound on years, while a 16-bit year can reach 32767.
  if (record.StartYear > 9999 || record.StopYear > 9999) return "its year does not fit four digits";
  return "";
}

}  // namespace

std::string UsageLine(const UsageRecord& r) {
  return MomentLine(r.StartYear, r.StartMonth, r.StartDay, r.StartHour, r.StartMinute) + " " +
         MomentLine(r.StopYear, r.StopMonth, r.StopDay, r.StopHour, r.StopMinute);
}

DumpResult DumpDataFile(const std::filesystem::path& file, std::ostream& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), file.string());
  std::string bytes;
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure& failed) {  // the stream reports a read error so
    throw std::system_error(failed.code(), file.string());
  }
  if (in.bad()) throw std::system_error(errno, std::generic_category(), file.string());
  DumpResult result;
  // Rounds down: three records' worth of bytes and two more give Records 3 here and TrailingBytes
  // 2 below.
  result.Records = static_cast<std::int64_t>(bytes.size() / kUsageRecordBytes);
  for (std::int64_t n = 0; n < result.Records; ++n) {
    const std::string raw = bytes.substr(n * kUsageRecordBytes, kUsageRecordBytes);
    UsageRecordBytes record;
    std::copy(raw.begin(), raw.end(), record.begin());
    const UsageRecord decoded = DecodeUsageRecord(record);
    if (const std::string why = NotWritableWhy(decoded); !why.empty()) {
      ++result.NotWritable;
      out << "# record " << n + 1 << " (" << HexBytes(raw) << ") has no line: " << why << "\n";
    } else {
      out << UsageLine(decoded) << "\n";
    }
  }
  result.TrailingBytes = static_cast<std::int64_t>(bytes.size() % kUsageRecordBytes);
  if (result.TrailingBytes > 0)
    out << "# " << result.TrailingBytes << (result.TrailingBytes == 1 ? " byte" : " bytes")
        << " after the last whole record ("
        << HexBytes(bytes.substr(bytes.size() - result.TrailingBytes)) << ")\n";
  return result;
}

}  // namespace kx::inline usage
