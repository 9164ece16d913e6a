// Whole-document read rate of the status document reader against a peer
// library, in the same run; the last lines print our throughput ratio.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>

#include "common/json_value.h"
#include "support/nlohmann_peer.h"
#include "support/ratio_reporter.h"

namespace {

constexpr std::size_t kGeneratedSize = 1 << 20;

// A status document grown to about 1 MiB with what such documents carry:
// nested records, Windows paths, texts with escapes and Cyrillic, numbers.
const std::string& generated_document() {
  static const std::string text = [] {
    std::string out =
        "{\n  \"hook_event_name\": \"Status\",\n"
        "  \"session_id\": \"5b1e0c7a-93d4-4f0e-8a52-0d7c1f6e2b91\",\n"
        "  \"cwd\": \"C:\\\\work\\\\okapi\",\n"
        "  \"model\": { \"id\": \"model-large-4\", \"display_name\": \"Opus\" },\n"
        "  \"rate_limits\": {\n"
        "    \"five_hour\": { \"used_percentage\": 91, \"resets_at\": 1767225600 },\n"
        "    \"seven_day\": { \"used_percentage\": 12.5, \"resets_at\": 1767657600 }\n"
        "  },\n  \"history\": [\n";
    for (int i = 0; out.size() < kGeneratedSize; ++i) {
      const std::string n = std::to_string(i);
      if (i > 0) out += ",\n";
      out += "    {\"id\": \"tool-" + n +
             "\", \"name\": \"Edit\", \"ok\": " + (i % 7 ? "true" : "false") +
             ", \"path\": \"C:\\\\Users\\\\dev\\\\work\\\\okapi\\\\src\\\\file" + n +
             ".cpp\", \"summary\": "
             "\"\xD0\x98\xD0\xB7\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8\xD0\xB5 \\\"" +
             n + "\\\" done\\n\", \"duration_ms\": " + std::to_string(1000 + i * 37) +
             ", \"cost_usd\": 0.00" + std::to_string(i % 97 + 3) +
             ", \"tokens\": {\"input\": " + std::to_string(2048 + i) +
             ", \"output\": 913, \"cache_read\": 139644}, \"tags\": [\"edit\", \"src\", null]}";
    }
    out += "\n  ],\n  \"agent\": { \"name\": \"security-reviewer\" }\n}\n";
    return out;
  }();
  return text;
}

void parse_okapi(benchmark::State& state, const std::string& text) {
  if (text.empty()) {
    state.SkipWithError("document not found");
    return;
  }
  for (auto _ : state) {
    auto value = okapi::JsonValue::parse(text);
    if (!value) {
      state.SkipWithError(value.error().text().c_str());
      return;
    }
    benchmark::DoNotOptimize(value);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_StatusSample_Okapi(benchmark::State& state) {
  parse_okapi(state, okapi::bench::shared_status_sample());
}
void BM_StatusSample_Nlohmann(benchmark::State& state) {
  okapi::bench::parse_with_nlohmann(state, okapi::bench::shared_status_sample());
}
void BM_Generated1MiB_Okapi(benchmark::State& state) {
  parse_okapi(state, generated_document());
}
void BM_Generated1MiB_Nlohmann(benchmark::State& state) {
  okapi::bench::parse_with_nlohmann(state, generated_document());
}

BENCHMARK(BM_StatusSample_Okapi);
BENCHMARK(BM_StatusSample_Nlohmann);
BENCHMARK(BM_Generated1MiB_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated1MiB_Nlohmann)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Keep freed memory in the process: otherwise the trimming of the heap after
  // one parse makes the next one pay page faults, and the table measures the
  // kernel and the allocation order rather than the parsers.
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 256 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  okapi::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio("StatusSample", "Nlohmann", "our JSON parse", "at least 2x");
  reporter.print_ratio("Generated1MiB", "Nlohmann", "our JSON parse", "at least 2x");
  return 0;
}
