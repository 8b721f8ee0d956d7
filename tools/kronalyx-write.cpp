// kronalyx-write FILE: writes a usage data file from lines "MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM"
// read on standard input. Nothing is written unless every line is good. --dump FILE prints a
// data file as such lines.

#include <fcntl.h>
#include <getopt.h>
#include <unistd.h>

#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include "usage/data_file_dump.h"
#include "usage/data_file_writer.h"

namespace {

constexpr std::string_view kName = "kronalyx-write";

// Goes to standard output with status 0 when asked for, and to standard error with status 2 after
// a refused command line.
constexpr std::string_view kUsage =
    "usage: kronalyx-write [--append] [--beyond-limit] FILE < LINES\n"
    "       kronalyx-write --dump FILE > LINES\n"
    "Writes FILE as a usage data file, one use for each line of standard input:\n"
    "  MM-DD-YYYY HH:MM MM-DD-YYYY HH:MM   (start, then stop, local time)\n"
    "Blank lines and lines starting with # are skipped. FILE is left as it was\n"
    "unless every line was read and is good, and unless it would then hold more\n"
    "than 32,766 uses, which kronalyx cannot read.\n"
    "\n"
    "  --append        add the uses at the end of FILE; without it FILE is replaced\n"
    "  --beyond-limit  write more than 32,766 uses all the same\n"
    "  --dump FILE     print FILE as such lines; writing them back gives the same\n"
    "                  bytes. A record no line can give, and bytes after the last\n"
    "                  whole record, are printed as # comments and reported, with\n"
    "                  exit status 1\n"
    "  -h, --help      print this text, then exit\n"
    "  -V, --version   print the version, then exit\n";

// The values start above any character code, so a long option cannot be mistaken for 'h', 'V', ':'
// or '?' in main's switch.
enum OptionId { kAppend = 1000, kBeyondLimit, kDump };

constexpr option kLongOptions[] = {{"append", no_argument, nullptr, kAppend},
                                   {"beyond-limit", no_argument, nullptr, kBeyondLimit},
                                   {"dump", required_argument, nullptr, kDump},
                                   {"help", no_argument, nullptr, 'h'},
                                   {"version", no_argument, nullptr, 'V'},
                                   {nullptr, 0, nullptr, 0}};

int Refuse(const std::string& message) {
  std::cerr << kName << ": " << message << "\n" << kUsage;
  return 2;
}

// Only the lines go to standard output; complaints go to standard error, so redirected output can
// be fed back to this program. Status 0 needs a line for each record and no bytes left over.
int Dump(const char* file) {
  try {
    const kx::DumpResult result = kx::DumpDataFile(file, std::cout);
    // Buffered output may fail only when it is flushed, on a full disk for instance, so success is
    // judged after the flush.
    if (!std::cout.flush()) {
      std::cerr << kName << ": the lines could not be written\n";
      return 1;
    }
    if (result.NotWritable == 0 && result.TrailingBytes == 0) return 0;
    // With 5 records, 1 of them not writable, and 3 odd bytes, this reads "1 of 5 records and 3
    // trailing bytes".
    std::cerr << kName << ": " << file << ": " << result.NotWritable << " of " << result.Records
              << " records and " << result.TrailingBytes
              << " trailing bytes have no line; they are # comments, which writing skips\n";
  } catch (const std::system_error& failed) {
    std::cerr << kName << ": " << failed.what() << "\n";
  }
  return 1;
}

}  // namespace

// Reads the whole command line before touching FILE, then hands over to Dump or to the writer.
// Status 2 means the command line was refused, 1 that the work failed or a dump was incomplete.
int main(int argc, char** argv) {
  // A closed standard output or error would otherwise be the next file opened, and a message
  // could land in the data.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO})
    if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDWR);
  const bool inputClosed = ::fcntl(STDIN_FILENO, F_GETFD) < 0;
  bool append = false;
  bool beyondLimit = false;
  const char* dump = nullptr;
  // Silences getopt_long's own messages, as Refuse prints them in this program's form.
  opterr = 0;
  // The leading ':' makes a missing argument come back as ':' instead of '?', which keeps the two
  // refusals apart.
  for (int id; (id = getopt_long(argc, argv, ":hV", kLongOptions, nullptr)) != -1;) {
    switch (id) {
      case kAppend:
        append = true;
        break;
      case kBeyondLimit:
        beyondLimit = true;
        break;
      case kDump:
        // optarg points into argv, so it stays valid after the loop. If --dump is repeated, the
        // last one counts.
        dump = optarg;
        break;
      case 'h':
        std::cout << kUsage;
        return 0;
      case 'V':
        std::cout << kName << " " << KRONALYX_VERSION << "\n";
        return 0;
      case ':':
        return Refuse("option " + std::string(argv[optind - 1]) + " needs a FILE");
      default:
        return Refuse("unknown option " + std::string(argv[optind - 1]));
    }
  }
  if (dump) {
    // After "--dump A B", optind is 3 and argc 4, so the stray B is refused rather than ignored.
    if (append || beyondLimit || optind < argc)
      return Refuse("--dump FILE takes no other FILE, nor --append or --beyond-limit");
    return Dump(dump);
  }
  if (optind == argc) return Refuse("no FILE given");
  if (argc - optind > 1) return Refuse("only one FILE may be given");
  const char* file = argv[optind];
  // Checked only for writing, since --dump needs no input. With descriptor 0 free, a file opened
  // later could take that number and be read as the lines.
  if (inputClosed) {
    std::cerr << kName << ": standard input is closed; " << file << " was not changed\n";
    return 1;
  }
  try {
    // Each handler below tells the user that FILE was not changed, so this call must throw these
    // errors before it alters FILE.
    kx::WriteDataFileFrom(STDIN_FILENO, file, append, beyondLimit);
  } catch (const kx::UsageLineError& bad) {
    std::cerr << kName << ": " << bad.what() << "; " << file << " was not changed\n";
    return 1;
  } catch (const kx::DataFileLimitError& full) {
    std::cerr << kName << ": " << full.what() << "; " << file
              << " was not changed (--beyond-limit writes it all the same)\n";
    return 1;
  } catch (const std::system_error& failed) {
    std::cerr << kName << ": " << failed.what() << "; " << file << " was not changed\n";
    return 1;
  }
  return 0;
}
