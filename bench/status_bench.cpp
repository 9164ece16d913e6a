// What one helper run spends on its input: reading the status document and
// rendering the line, against a peer library merely parsing the same bytes.
// The last lines print the throughput ratio per document.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "peak_memory/large_status_document.h"
#include "status/render.h"
#include "status/status_input.h"

namespace {

constexpr std::size_t kLargeSize = 1 << 20;
constexpr std::uint64_t kNowMs = 1'767'218'100'000;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

const std::string& sample_document() {
  static const std::string text =
      read_file(std::string(OKAPI_SHARED_DIR) + "/testdata/status-sample.json");
  return text;
}

const std::string& large_document() {
  static const std::string text = okapi::bench::large_status_document(kLargeSize);
  return text;
}

void read_and_render(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("document not found");
    return;
  }
  for (auto _ : state) {
    auto input = okapi::read_status_input(text);
    if (!input) {
      state.SkipWithError(input.error().text().c_str());
      return;
    }
    auto line = okapi::render_status_line(*input, okapi::ClaudeLineFields{}, std::string("main"),
                                          kNowMs, okapi::UiLanguage::English);
    benchmark::DoNotOptimize(line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void peer_parse(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("document not found");
    return;
  }
  for (auto _ : state) {
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (value.is_discarded()) {
      state.SkipWithError("peer refused the document");
      return;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StatusSample_Okapi(benchmark::State& s) { read_and_render(s, sample_document()); }
void BM_StatusSample_Nlohmann(benchmark::State& s) { peer_parse(s, sample_document()); }
void BM_Status1MiB_Okapi(benchmark::State& s) { read_and_render(s, large_document()); }
void BM_Status1MiB_Nlohmann(benchmark::State& s) { peer_parse(s, large_document()); }

BENCHMARK(BM_StatusSample_Okapi);
BENCHMARK(BM_StatusSample_Nlohmann);
BENCHMARK(BM_Status1MiB_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Status1MiB_Nlohmann)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0) {
        seconds_[run.benchmark_name()] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void print_ratio(const std::string& document) const {
    const auto ours = seconds_.find("BM_" + document + "_Okapi");
    const auto peer = seconds_.find("BM_" + document + "_Nlohmann");
    if (ours == seconds_.end() || peer == seconds_.end() || ours->second <= 0) return;
    std::cout << document << ": read and render at " << peer->second / ours->second
              << "x the throughput of nlohmann::json parse (goal: at least 2x)\n";
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio("StatusSample");
  reporter.print_ratio("Status1MiB");
  return 0;
}
