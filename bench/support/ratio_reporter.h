#pragma once
// Benchmark helpers shared by the programs that measure us against a peer
// library in the same run: the console table, then one ratio line per pair.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace okapi::bench {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The public sample status document, or "" when the shared test data is absent.
inline const std::string& shared_status_sample() {
  static const std::string text =
      read_file(std::string(OKAPI_SHARED_DIR) + "/testdata/status-sample.json");
  return text;
}

// Remembers each benchmark's CPU time per iteration (the build machine is
// shared, and wall time follows its load) so that ratios can follow the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        seconds_[run.benchmark_name()] =
            run.cpu_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // "<label>: <what> is N x as fast as <peer> (goal: ...)" for benchmarks
  // named BM_<label>_Okapi and BM_<label>_<peer_suffix>.
  void print_ratio(const std::string& label, const std::string& peer_suffix,
                   const std::string& what, const std::string& goal) const {
    const auto ours = seconds_.find("BM_" + label + "_Okapi");
    const auto peer = seconds_.find("BM_" + label + "_" + peer_suffix);
    if (ours == seconds_.end() || peer == seconds_.end() || ours->second <= 0) return;
    std::cout << label << ": " << what << " is " << peer->second / ours->second << "x as fast as "
              << peer_suffix << " (goal: " << goal << ")\n";
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace okapi::bench
