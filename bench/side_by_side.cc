// The program's jobs side by side with what a user would use instead, in one run, on the
// largest table the program takes (32,767 solvents):
//   F2 of every solvent to an LPT1 file            against  cat of the same bytes to a new file
//   solvent-data import of the table's CSV          against  sqlite3's .import of the same file
//   solvent-data query, no match and all matching,
//     as a table, CSV and JSON                       against  sqlite3 on the same rows, as a
//                                                             table, CSV and JSON
//   solvent-data query with no match by a name     against  the F1 scan with the same
//     or a formula, in process                                 criterion (every record
//                                                             fetched and matched)
// (No range leaves out every solvent: a value not recorded never excludes one.)
// Each round runs each job once; the rounds of all jobs are interleaved at random, and each
// job's min, median and max over the rounds are given, then the ratios. F2 also counts the
// instructions it executes in user space (the hardware counter perf stat reads, through
// perf_event_open) per solvent line, where the system has that counter. Where it has
// not (many virtual machines), --f2-once prints the report once and nothing else, for
// callgrind to count:
//   valgrind --tool=callgrind --collect-atstart=no --toggle-collect='report::printReport*'
//       build/release/bench/side_by_side --f2-once
// and the instructions per solvent line are its "Collected" total over 32,767.
// --f2-once FILE also keeps a copy of the paper in FILE. --copy-tables DIR copies the run's
// table, its CSV and the sqlite3 database into DIR and does nothing else, for a profiler to
// run either program on them by hand.
// Run by hand from a release build:
//   build/release/bench/side_by_side [--benchmark_repetitions=ROUNDS] [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "report/printed_report.h"
#include "report/printer_channel.h"
#include "solventdb/criteria.h"
#include "solventdb/database.h"
#include "tests/support/records.h"
#include "tests/support/scratch_directory.h"
#include "tools/solvent_data.h"

namespace {

constexpr int fullTable = 32767;
constexpr const char* noMatchName = "xyzzy";  // in no solvent's name

// Solvents with values of every width the listings show, which import takes without a
// warning; one in seven has nothing recorded.
solventdb::SolventRecord benchSolvent(int n) {
  const bool acetoneLike = n % 2 == 0;
  solventdb::SolventRecord record =
      testsupport::makeRecord("Solvent number " + std::to_string(n), acetoneLike ? "C3H6O" : "C6H5Cl");
  if (n % 7 == 0) return record;
  record.molecularWeight = acetoneLike ? 58.08f : 112.56f;
  record.meltingPoint = 178.0f + static_cast<float>(n % 50) * 1.1f;
  record.boilingPoint = 329.2f + static_cast<float>(n % 90) * 1.3f;
  record.solubilityClass = static_cast<float>(1 + n % 5);
  record.density = 0.7899f + static_cast<float>(n % 40) * 0.01f;
  record.dielectricConstant = 20.7f + static_cast<float>(n % 13);
  record.dipoleMoment = 2.88f;
  record.viscosity = 3.16f + static_cast<float>(n % 1000);
  record.refractiveIndex = 1.3588f + static_cast<float>(n % 17) * 0.001f;
  record.heatOfVaporization = 7230.0f + static_cast<float>(n % 500);
  return record;
}

// Runs a program found on PATH with its output to `output` (created or emptied), its
// input from /dev/null; its exit status, or nothing when it could not be started.
// Its errors go to /dev/null too.
std::optional<int> runProgram(const std::vector<std::string>& arguments, const std::filesystem::path& output) {
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  int status = 0;
  const bool started = posix_spawnp(&child, argv[0], &files, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&files);
  if (!started || waitpid(child, &status, 0) != child) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool succeeds(const std::vector<std::string>& arguments, const std::filesystem::path& output = "/dev/null",
              int expectedStatus = 0) {
  const std::optional<int> status = runProgram(arguments, output);
  return status && *status == expectedStatus;
}

// Counts the instructions this process executes in user space, when the system lets it.
struct InstructionCounter {
  int fd = -1;
  InstructionCounter() {
    perf_event_attr attributes{};
    attributes.type = PERF_TYPE_HARDWARE;
    attributes.size = sizeof attributes;
    attributes.config = PERF_COUNT_HW_INSTRUCTIONS;
    attributes.disabled = 1;
    attributes.exclude_kernel = 1;
    attributes.exclude_hv = 1;
    fd = static_cast<int>(::syscall(SYS_perf_event_open, &attributes, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd >= 0) ::close(fd);
  }
  void start() const {
    ::ioctl(fd, PERF_EVENT_IOC_RESET, 0);
    ::ioctl(fd, PERF_EVENT_IOC_ENABLE, 0);
  }
  std::optional<uint64_t> stop() const {
    ::ioctl(fd, PERF_EVENT_IOC_DISABLE, 0);
    uint64_t count = 0;
    if (fd < 0 || ::read(fd, &count, sizeof count) != sizeof count) return std::nullopt;
    return count;
  }
};

// The run folder, made once: the table, its CSV (by solvent-data export), the same rows in
// an sqlite3 database (by .import), the printer set-up file and the F2 report's bytes.
struct RunFolder {
  testsupport::ScratchDirectory folder;
  std::filesystem::path table = folder / "SOLVENT.DAT";
  std::filesystem::path csv = folder / "solvents.csv";
  std::filesystem::path database = folder / "solvents.db";
  std::filesystem::path setup = folder / "PRTPARM.DAT";
  std::filesystem::path paper = folder / "LPT1";
  std::filesystem::path reportBytes = folder / "report.prn";
  bool haveSqlite = false;

  RunFolder() {
    std::vector<solventdb::SolventRecord> records;
    for (int n = 1; n <= fullTable; ++n) records.push_back(benchSolvent(n));
    testsupport::writeTable(table, records);
    testsupport::writeFile(setup, "27,64,15\r\n");
    if (!succeeds({SOLVENT_DATA_BINARY, "export", table.string(), csv.string()}))
      std::cerr << "side_by_side: solvent-data export failed\n";
    haveSqlite = succeeds({"sqlite3", database.string(), ".import --csv " + csv.string() + " solvents"});
    if (!haveSqlite) std::cerr << "side_by_side: no sqlite3 (scripts/deps.sh test installs it)\n";
  }
};

RunFolder& runFolder() {
  static RunFolder run;
  return run;
}

void freshEmptyFile(const std::filesystem::path& file) {
  std::filesystem::remove(file);
  testsupport::writeFile(file, "");
}

// F2 with no criteria: the prompt's key, then every solvent to the LPT1 file.
void printEverySolvent(const RunFolder& run, solventdb::SolventDatabase& database) {
  console::Console console;
  console.keyboard.typeAhead.push_back("x");
  report::PrinterChannel channel;
  report::setWidth(channel, 132);
  channel.device.candidates = {run.paper};
  report::printReport(console, channel, solventdb::SearchCriteria{}, database, report::systemTime, run.setup);
  report::closePrinterDevice(channel.device);
}

void f2ToLpt1File(benchmark::State& state) {
  RunFolder& run = runFolder();
  solventdb::SolventDatabase database = solventdb::openDatabase(run.table);
  const InstructionCounter counter;
  uint64_t instructions = 0;
  bool counted = counter.fd >= 0;
  for (auto _ : state) {
    state.PauseTiming();
    freshEmptyFile(run.paper);
    state.ResumeTiming();
    if (counted) counter.start();
    printEverySolvent(run, database);
    if (counted) {
      const std::optional<uint64_t> count = counter.stop();
      counted = count.has_value();
      instructions += count.value_or(0);
    }
  }
  if (!counted) std::fprintf(stderr, "side_by_side: no instruction counter here; see --f2-once\n");
  if (counted)
    state.counters["instructions_per_line"] =
        static_cast<double>(instructions) / static_cast<double>(state.iterations()) / fullTable;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(run.paper)));
}

void catOfTheSameBytes(benchmark::State& state) {
  RunFolder& run = runFolder();
  if (!std::filesystem::exists(run.reportBytes)) {
    solventdb::SolventDatabase database = solventdb::openDatabase(run.table);
    freshEmptyFile(run.paper);
    printEverySolvent(run, database);
    std::filesystem::copy_file(run.paper, run.reportBytes);
  }
  const std::filesystem::path copy = run.folder / "copy.prn";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(copy);
    state.ResumeTiming();
    if (!succeeds({"cat", run.reportBytes.string()}, copy)) {
      state.SkipWithError("cat failed");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(std::filesystem::file_size(run.reportBytes)));
}

void solventDataImport(benchmark::State& state) {
  RunFolder& run = runFolder();
  const std::filesystem::path imported = run.folder / "imported.DAT";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(imported);
    state.ResumeTiming();
    if (!succeeds({SOLVENT_DATA_BINARY, "import", run.csv.string(), imported.string()})) {
      state.SkipWithError("solvent-data import failed");
      break;
    }
  }
}

void sqliteImport(benchmark::State& state) {
  RunFolder& run = runFolder();
  if (!run.haveSqlite) {
    state.SkipWithError("no sqlite3");
    return;
  }
  const std::filesystem::path imported = run.folder / "imported.db";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(imported);
    state.ResumeTiming();
    if (!succeeds({"sqlite3", imported.string(), ".import --csv " + run.csv.string() + " solvents"})) {
      state.SkipWithError("sqlite3 .import failed");
      break;
    }
  }
}

struct QueryCase {
  const char* name;  // of the benchmark pair
  bool noMatch;
  const char* format;       // solvent-data's --format
  const char* sqliteMode;   // sqlite3's output option
};
constexpr std::array<QueryCase, 4> queryCases{{
    {"no_match_csv", true, "csv", "-csv"},
    {"all_table", false, "table", "-table"},
    {"all_csv", false, "csv", "-csv"},
    {"all_json", false, "json", "-json"},
}};

std::vector<std::string> solventDataQuery(const RunFolder& run, const QueryCase& query) {
  std::vector<std::string> arguments = {SOLVENT_DATA_BINARY, "query", run.table.string(), "--format", query.format};
  if (query.noMatch) arguments.insert(arguments.end(), {"--name", noMatchName});
  return arguments;
}

std::vector<std::string> sqliteQuery(const RunFolder& run, const QueryCase& query) {
  std::string select = "SELECT * FROM solvents";
  if (query.noMatch) select += std::string(" WHERE name LIKE '%") + noMatchName + "%'";
  return {"sqlite3", query.sqliteMode, "-header", run.database.string(), select};
}

// solvent-data query ends with status 1 when nothing matched.
void runEachRound(benchmark::State& state, const std::vector<std::string>& arguments, int expectedStatus = 0) {
  for (auto _ : state) {
    if (!succeeds(arguments, "/dev/null", expectedStatus)) {
      state.SkipWithError((arguments[0] + " failed").c_str());
      break;
    }
  }
}

// Whether the two programs give the same bytes for the query, and how many lines each.
void compareQueryOutputs(const QueryCase& query) {
  RunFolder& run = runFolder();
  if (!run.haveSqlite) return;
  const std::filesystem::path ours = run.folder / "query.out";
  const std::filesystem::path theirs = run.folder / "sqlite.out";
  succeeds(solventDataQuery(run, query), ours, query.noMatch ? 1 : 0);
  succeeds(sqliteQuery(run, query), theirs);
  const std::string a = testsupport::readFile(ours);
  const std::string b = testsupport::readFile(theirs);
  std::printf("query %-13s solvent-data %zu bytes in %zu lines, sqlite3 %zu bytes in %zu lines%s\n", query.name,
              a.size(), static_cast<size_t>(std::count(a.begin(), a.end(), '\n')), b.size(),
              static_cast<size_t>(std::count(b.begin(), b.end(), '\n')), a == b ? ", the same bytes" : "");
}

// A criterion no solvent meets, for the query and for the form.
struct NoMatchCase {
  const char* name;  // of the benchmark pair
  std::vector<std::string> options;  // of the query
  int field;                         // the form's field that holds it
  const char* text;
};
const std::array<NoMatchCase, 2> noMatchCases{{
    // A name no name holds: the query also gathers the nearest names for its note.
    {"name", {"--name", noMatchName}, 0, noMatchName},
    {"formula", {"--formula", "Xe"}, 1, "Xe"},
}};

// The query without its process start, its output to /dev/null.
void queryNoMatchInProcess(benchmark::State& state, const NoMatchCase& criterion) {
  RunFolder& run = runFolder();
  std::vector<std::string> arguments = {SOLVENT_DATA_BINARY, "query", run.table.string(), "--format", "csv"};
  arguments.insert(arguments.end(), criterion.options.begin(), criterion.options.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  std::cout.flush();
  const int savedOutput = ::dup(STDOUT_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY);
  ::dup2(nowhere, STDOUT_FILENO);
  for (auto _ : state) {
    const int status = tools::runSolventData(static_cast<int>(arguments.size()), argv.data());
    std::cout.flush();
    if (status != 1) {  // 1: nothing matched
      state.SkipWithError("query failed");
      break;
    }
  }
  ::dup2(savedOutput, STDOUT_FILENO);
  ::close(savedOutput);
  ::close(nowhere);
}

// The F1 scan: every record fetched and matched, as the screen report walks the table
// after its prompt (the table open since start-up, its read-ahead dropped).
void f1ScanNoMatch(benchmark::State& state, const NoMatchCase& criterion) {
  RunFolder& run = runFolder();
  solventdb::SolventDatabase database = solventdb::openDatabase(run.table);
  std::array<std::string, solventdb::fieldCount> fields{};
  fields[static_cast<size_t>(criterion.field)] = criterion.text;
  const solventdb::SearchCriteria criteria = solventdb::buildCriteria(fields);
  solventdb::SolventRecord record;
  for (auto _ : state) {
    solventdb::forgetReadAhead(database);
    int matches = 0;
    for (int n = 1; n <= database.recordCount; ++n) {
      solventdb::fetchRecordInto(database, static_cast<int16_t>(n), record);
      matches += solventdb::matchesCriteria(record, criteria) ? 1 : 0;
    }
    benchmark::DoNotOptimize(matches);
    if (matches != 0) state.SkipWithError("the no-match criterion matched");
  }
}

double minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }
double maximum(const std::vector<double>& values) { return *std::max_element(values.begin(), values.end()); }

// Prints what the console reporter prints, then the ratio of each pair from the min,
// median and max of its two jobs.
struct RatioReporter : benchmark::ConsoleReporter {
  RatioReporter() : ConsoleReporter(::isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  // job name -> aggregate ("min", "median", "max") -> real time per round
  std::map<std::string, std::map<std::string, double>> times;
  std::map<std::string, double> instructionsPerLine;
  std::vector<std::pair<std::string, std::string>> pairs;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.aggregate_name.empty() || run.error_occurred) continue;
      times[run.run_name.function_name][run.aggregate_name] = run.GetAdjustedRealTime();
      const auto counter = run.counters.find("instructions_per_line");
      if (counter != run.counters.end() && run.aggregate_name == "median")
        instructionsPerLine[run.run_name.function_name] = counter->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-40s %-28s %8s %8s %8s\n", "job", "against", "min", "median", "max");
    for (const auto& [job, against] : pairs) {
      if (!times.count(job) || !times.count(against)) continue;
      std::printf("%-40s %-28s", job.c_str(), against.c_str());
      for (const char* aggregate : {"min", "median", "max"}) {
        const double ours = times[job][aggregate];
        const double theirs = times[against][aggregate];
        std::printf(" %7.2fx", theirs > 0 ? ours / theirs : 0.0);
      }
      std::printf("   (median %.2f ms against %.2f ms)\n", times[job]["median"], times[against]["median"]);
    }
    for (const auto& [job, count] : instructionsPerLine)
      std::printf("%s: %.0f instructions in user space per solvent line (median round)\n", job.c_str(), count);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 2 || argc == 3) && std::strcmp(argv[1], "--f2-once") == 0) {
    RunFolder& run = runFolder();
    solventdb::SolventDatabase database = solventdb::openDatabase(run.table);
    freshEmptyFile(run.paper);
    printEverySolvent(run, database);
    std::printf("%ju bytes printed\n", static_cast<uintmax_t>(std::filesystem::file_size(run.paper)));
    // A copy of the paper, to hold against another build's.
    if (argc == 3) std::filesystem::copy_file(run.paper, argv[2], std::filesystem::copy_options::overwrite_existing);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "--copy-tables") == 0) {
    const RunFolder& run = runFolder();
    const std::filesystem::path into = argv[2];
    std::filesystem::create_directories(into);
    for (const std::filesystem::path& file : {run.table, run.csv, run.database}) {
      if (std::filesystem::exists(file))
        std::filesystem::copy_file(file, into / file.filename(), std::filesystem::copy_options::overwrite_existing);
    }
    std::printf("%s: %s, %s and %s\n", into.c_str(), run.table.filename().c_str(), run.csv.filename().c_str(),
                run.database.filename().c_str());
    return 0;
  }
  // Defaults that make the run side by side: rounds interleaved at random, aggregates only.
  std::vector<char*> arguments(argv, argv + argc);
  std::string rounds = "--benchmark_repetitions=15";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
  const auto given = [&](const char* flag) {
    return std::any_of(argv + 1, argv + argc, [flag](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
  };
  if (!given("--benchmark_repetitions")) arguments.push_back(rounds.data());
  if (!given("--benchmark_enable_random_interleaving")) arguments.push_back(interleave.data());
  if (!given("--benchmark_report_aggregates_only")) arguments.push_back(aggregatesOnly.data());
  int count = static_cast<int>(arguments.size());
  benchmark::Initialize(&count, arguments.data());
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 2;

  const auto job = [](const std::string& name, auto function) {
    return benchmark::RegisterBenchmark(name.c_str(), function)
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", minimum)
        ->ComputeStatistics("max", maximum);
  };
  RatioReporter reporter;
  job("f2_to_lpt1_file", f2ToLpt1File);
  job("cat_of_the_same_bytes", catOfTheSameBytes);
  reporter.pairs.emplace_back("f2_to_lpt1_file", "cat_of_the_same_bytes");
  job("solvent_data_import", solventDataImport);
  job("sqlite3_import", sqliteImport);
  reporter.pairs.emplace_back("solvent_data_import", "sqlite3_import");
  for (const QueryCase& query : queryCases) {
    const std::string ours = std::string("solvent_data_query_") + query.name;
    const std::string theirs = std::string("sqlite3_query_") + query.name;
    job(ours, [&query](benchmark::State& state) {
      runEachRound(state, solventDataQuery(runFolder(), query), query.noMatch ? 1 : 0);
    });
    job(theirs, [&query](benchmark::State& state) { runEachRound(state, sqliteQuery(runFolder(), query)); });
    reporter.pairs.emplace_back(ours, theirs);
  }
  for (const NoMatchCase& criterion : noMatchCases) {
    const std::string ours = std::string("query_no_match_by_") + criterion.name + "_in_process";
    const std::string theirs = std::string("f1_scan_no_match_by_") + criterion.name;
    job(ours, [&criterion](benchmark::State& state) { queryNoMatchInProcess(state, criterion); });
    job(theirs, [&criterion](benchmark::State& state) { f1ScanNoMatch(state, criterion); });
    reporter.pairs.emplace_back(ours, theirs);
  }

  for (const QueryCase& query : queryCases) compareQueryOutputs(query);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
