// What one helper run spends on its input: reading the status document and
// rendering the line, against a peer library merely parsing the same bytes.
// The last lines print the throughput ratio per document.

#include <benchmark/benchmark.h>

#include <string>

#include "peak_memory/large_status_document.h"
#include "status/render.h"
#include "status/status_input.h"
#include "support/nlohmann_peer.h"
#include "support/ratio_reporter.h"

namespace {

constexpr std::size_t kLargeSize = 1 << 20;
constexpr std::uint64_t kNowMs = 1'767'218'100'000;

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

void BM_StatusSample_Okapi(benchmark::State& s) {
  read_and_render(s, okapi::bench::shared_status_sample());
}
void BM_StatusSample_Nlohmann(benchmark::State& s) {
  okapi::bench::parse_with_nlohmann(s, okapi::bench::shared_status_sample());
}
void BM_Status1MiB_Okapi(benchmark::State& s) {
  read_and_render(s, large_document());
}
void BM_Status1MiB_Nlohmann(benchmark::State& s) {
  okapi::bench::parse_with_nlohmann(s, large_document());
}

BENCHMARK(BM_StatusSample_Okapi);
BENCHMARK(BM_StatusSample_Nlohmann);
BENCHMARK(BM_Status1MiB_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Status1MiB_Nlohmann)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  okapi::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio("StatusSample", "Nlohmann", "read and render", "at least 2x");
  reporter.print_ratio("Status1MiB", "Nlohmann", "read and render", "at least 2x");
  return 0;
}
