// Whole-document read rate of the configuration reader against a peer library
// on the same bytes, and the bytes allocated while reading a 2 MiB file.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <new>
#include <string>

#include "config/config.h"
#include "support/nlohmann_peer.h"
#include "support/ratio_reporter.h"

// ---- allocation counting: every operator new of the program passes here ----

namespace {
std::atomic<bool> g_counting{false};
std::atomic<std::uint64_t> g_allocated_bytes{0};
std::atomic<std::uint64_t> g_allocations{0};

void* counted_allocation(std::size_t size) {
  if (g_counting.load(std::memory_order_relaxed)) {
    g_allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    g_allocations.fetch_add(1, std::memory_order_relaxed);
  }
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
}  // namespace

void* operator new(std::size_t size) {
  return counted_allocation(size);
}
void* operator new[](std::size_t size) {
  return counted_allocation(size);
}
void operator delete(void* block) noexcept {
  std::free(block);
}
void operator delete[](void* block) noexcept {
  std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
  std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  std::free(block);
}

namespace {

constexpr std::size_t kRealisticProfiles = 200;
constexpr std::size_t kColourSchemes = 50;
constexpr std::size_t kHotkeys = 100;
constexpr std::size_t kLargeFileBytes = 2'097'152;

std::string profile(std::size_t i) {
  const std::string n = std::to_string(i);
  return "    {\n"
         "      \"id\": \"profile-" +
         n +
         "\",\n"
         "      \"name\": \"\xD0\x9F\xD1\x80\xD0\xBE\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C " +
         n +
         " (PowerShell 7)\",\n"
         "      \"command\": \"C:\\\\Program Files\\\\PowerShell\\\\7\\\\pwsh.exe\",\n"
         "      \"args\": [\"-NoLogo\", \"-NoProfile\", \"-ExecutionPolicy\", \"Bypass\"],\n"
         "      \"cwd\": " +
         (i % 5 == 0 ? std::string("null")
                     : "\"C:\\\\Users\\\\developer\\\\source\\\\repos\\\\project-" + n + "\"") +
         ",\n"
         "      \"env\": {\n"
         "        \"PATH\": \"C:\\\\tools\\\\bin;C:\\\\Program Files\\\\Git\\\\cmd;%PATH%\",\n"
         "        \"LANG\": \"ru_RU.UTF-8\",\n"
         "        \"TERM\": \"xterm-256color\",\n"
         "        \"PROJECT_NAME\": \"project-" +
         n +
         "\",\n"
         "        \"NODE_OPTIONS\": \"--max-old-space-size=4096\",\n"
         "        \"HTTP_PROXY\": \"\",\n"
         "        \"GREETING\": \"\\u041f\\u0440\\u0438\\u0432\\u0435\\u0442, \\\"" +
         n +
         "\\\"\\n\"\n"
         "      }\n"
         "    }";
}

std::string colour_scheme(std::size_t i) {
  std::string out = "    {\"name\": \"Scheme " + std::to_string(i) +
                    "\", \"foreground\": \"#d4d4d4\", \"background\": \"#1e1e1e\", "
                    "\"cursor\": \"#aeafad\", \"colors\": [";
  for (int c = 0; c < 16; ++c) {
    if (c > 0) out += ", ";
    out += "\"#" + std::to_string(100000 + (i * 16 + c) % 899999) + "\"";
  }
  return out + "]}";
}

// A configuration as the terminal writes it, with `profiles` profiles.
std::string configuration(std::size_t profiles, std::size_t max_bytes) {
  std::string out =
      "{\n  \"version\": 1,\n  \"language\": \"ru\",\n"
      "  \"font\": {\"family\": \"Cascadia Mono\", \"size\": 13.5},\n"
      "  \"colorScheme\": \"Scheme 7\",\n  \"customColorSchemes\": [\n";
  for (std::size_t i = 0; i < kColourSchemes; ++i) {
    out += (i > 0 ? ",\n" : "") + colour_scheme(i);
  }
  out +=
      "\n  ],\n  \"defaultProfile\": \"profile-0\",\n"
      "  \"terminal\": {\"scrollback\": 50000, \"cursor\": {\"shape\": \"bar\", \"blink\": true},"
      " \"rightClick\": \"menu\", \"pasteOnMiddleClick\": true, \"copyOnSelect\": false,"
      " \"allowOsc52\": true, \"wordSeparators\": \" ()[]{}'\\\":;\", \"bell\": \"visual\"},\n"
      "  \"hotkeys\": {\n";
  for (std::size_t i = 0; i < kHotkeys; ++i) {
    out += (i > 0 ? ",\n" : "") + std::string("    \"action.") + std::to_string(i) +
           "\": [\"ctrl+shift+" + std::to_string(i % 10) + "\", \"alt+f" +
           std::to_string(i % 12 + 1) + "\"]";
  }
  out +=
      "\n  },\n  \"claudeStatus\": {\n    \"enabled\": true,\n    \"declinedCommand\": null,\n"
      "    \"previousStatusLine\": {\"type\": \"command\", \"command\": \"node "
      "C:\\\\tools\\\\status.js\","
      " \"padding\": 0, \"options\": {\"segments\": [[\"model\", {\"color\": 33}], [\"dir\", "
      "{\"color\": 34, \"max\": 40}], [\"branch\", {\"color\": 35, \"icons\": [\"\\ue0a0\", null, "
      "true, -1.5e3]}]], \"refresh\": {\"ms\": 300, \"jitter\": [0, 50]}}},\n"
      "    \"installedCommand\": \"C:\\\\Program Files\\\\Okapi\\\\okapi-status.exe\",\n"
      "    \"installedSettingsPath\": \"C:\\\\Users\\\\developer\\\\.claude\\\\settings.json\",\n"
      "    \"badge\": true,\n"
      "    \"lineFields\": {\"model\": true, \"dir\": true, \"branch\": true, \"context\": true,"
      " \"fiveHour\": true, \"sevenDay\": false, \"agent\": true},\n"
      "    \"badgeFields\": [true, true, true, false, true]\n  },\n"
      "  \"quota\": {\"enabled\": true, \"providers\": {\"claude\": {\"enabled\": true, "
      "\"windows\":"
      " {\"fiveHour\": true, \"sevenDay\": true}}, \"codex\": {\"enabled\": null, \"windows\": "
      "{}}}},\n"
      "  \"restoreSession\": true,\n  \"restoreAgents\": true,\n"
      "  \"workspace\": {\"aiCommitCommand\": \"claude -p\", \"aiCommitModel\": null,"
      " \"codexChatgptLogin\": false},\n"
      "  \"profiles\": [\n";
  const std::string end = "\n  ]\n}\n";
  for (std::size_t i = 0; i < profiles; ++i) {
    std::string next = (i > 0 ? ",\n" : "") + profile(i);
    if (out.size() + next.size() + end.size() > max_bytes) break;
    out += next;
  }
  return out + end;
}

const std::string& realistic_document() {
  static const std::string text = configuration(kRealisticProfiles, kLargeFileBytes);
  return text;
}

const std::string& large_document() {
  static const std::string text = configuration(kLargeFileBytes, kLargeFileBytes);
  return text;
}

void read_okapi(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    auto config = okapi::read_config_document(text);
    if (!config) {
      state.SkipWithError(config.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(config);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_Realistic_Okapi(benchmark::State& state) {
  read_okapi(state, realistic_document());
}
void BM_Realistic_Nlohmann(benchmark::State& state) {
  okapi::bench::parse_with_nlohmann(state, realistic_document());
}
void BM_Large2MiB_Okapi(benchmark::State& state) {
  read_okapi(state, large_document());
}
void BM_Large2MiB_Nlohmann(benchmark::State& state) {
  okapi::bench::parse_with_nlohmann(state, large_document());
}

BENCHMARK(BM_Realistic_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Realistic_Nlohmann)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Large2MiB_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Large2MiB_Nlohmann)->Unit(benchmark::kMicrosecond);

// Total bytes requested from operator new during one read (not the peak).
void print_allocations(const std::string& name, const std::string& text) {
  g_allocated_bytes = 0;
  g_allocations = 0;
  g_counting = true;
  {
    auto config = okapi::read_config_document(text);
    benchmark::DoNotOptimize(config);
    if (!config) std::cout << name << ": refused: " << config.error().message << "\n";
  }
  g_counting = false;
  std::cout << name << ": " << text.size() << " bytes read with " << g_allocations
            << " allocations of " << g_allocated_bytes << " bytes in all, "
            << static_cast<double>(g_allocated_bytes) / static_cast<double>(text.size())
            << "x the file size (goal: at most 3x)\n";
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  okapi::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio("Realistic", "Nlohmann", "our configuration read", "at least 2x");
  reporter.print_ratio("Large2MiB", "Nlohmann", "our configuration read", "at least 2x");
  print_allocations("Realistic", realistic_document());
  print_allocations("Large2MiB", large_document());
  return 0;
}
