#pragma once
// The peer JSON library's whole-document parse, measured beside our readers.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace okapi::bench {

inline void parse_with_nlohmann(benchmark::State& state, const std::string& text) {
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

}  // namespace okapi::bench
