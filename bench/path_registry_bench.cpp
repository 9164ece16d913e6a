// Registering the paths of one gate attempt over a realistic repository layout
// (FakeOs), with the per-attempt link cache and with a throw-away cache.
//
// Counters per attempt: resolution queries (metadata without following links),
// record queries (metadata with links followed, one per new record), and the
// number of distinct prefixes met on the way (those of the resolved paths and
// the components up to the junction). The goal: with the per-attempt cache,
// resolution queries equal the distinct prefixes, each queried once.

#include <benchmark/benchmark.h>

#include <set>
#include <string>
#include <vector>

#include "common/win_path.h"
#include "git/path_registry.h"
#include "git/scan_state.h"
#include "support/fake_os.h"

namespace okapi {
namespace {

constexpr int kPathCount = 1000;

struct Layout {
  FakeOs os;
  std::vector<OsString> raw_paths;    // as the gate would hand them over
  std::size_t distinct_prefixes = 0;  // of the resolved paths and the way to the junction
};

// C:\Users\dev\src is a junction to D:\src, as a relocated source folder often is.
// The repository: .git with HEAD, config, refs and object fan-out folders,
// a work tree of modules, and the user's configuration files.
Layout& layout() {
  static Layout* built = [] {
    auto* l = new Layout;
    FakeOs& os = l->os;
    os.set_drive_type('D', DriveType::Fixed);
    os.add_dir("D:\\src\\project");
    os.add_dir("C:\\Users\\dev");
    os.add_junction("C:\\Users\\dev\\src", "D:\\src");
    const OsString repo = "C:\\Users\\dev\\src\\project";
    const OsString resolved_repo = "D:\\src\\project";
    std::vector<OsString> resolved;
    const auto add = [&](const OsString& relative, bool exists) {
      if (exists) os.add_file(resolved_repo + "\\" + relative, "x");
      l->raw_paths.push_back(repo + "\\" + relative);
      resolved.push_back(resolved_repo + "\\" + relative);
    };
    for (const char* name :
         {"HEAD", "config", "config.worktree", "commondir", "packed-refs", "info\\attributes",
          "objects\\info\\alternates", "hooks\\pre-commit"}) {
      add(OsString(".git\\") + name, true);
    }
    for (int i = 0; static_cast<int>(l->raw_paths.size()) < 200; ++i) {
      add(".git\\refs\\heads\\feature-" + std::to_string(i), i % 2 == 0);
    }
    for (int module = 0; static_cast<int>(l->raw_paths.size()) < kPathCount; ++module) {
      for (int file = 0; file < 16 && static_cast<int>(l->raw_paths.size()) < kPathCount; ++file) {
        add("src\\module" + std::to_string(module) + "\\part" + std::to_string(file % 4) +
                "\\file" + std::to_string(file) + ".cpp",
            file % 3 != 0);
      }
    }
    // Before the junction: C:\, C:\Users, C:\Users\dev and the junction itself.
    std::set<WinPath> prefixes{"C:\\", "C:\\Users", "C:\\Users\\dev", "C:\\Users\\dev\\src"};
    for (const OsString& path : resolved) {
      for (std::optional<WinPath> p = WinPath(path); p; p = p->parent()) prefixes.insert(*p);
    }
    l->distinct_prefixes = prefixes.size();
    return l;
  }();
  return *built;
}

void register_all(benchmark::State& bench_state, std::uint64_t cache_budget) {
  Layout& l = layout();
  int resolution_queries = 0;
  int record_queries = 0;
  for (auto _ : bench_state) {
    ScanState state;
    state.link_cache = LinkCache(cache_budget);
    l.os.reset_counters();
    for (const OsString& raw : l.raw_paths) {
      auto resolved = register_path(l.os, state, raw);
      if (!resolved) bench_state.SkipWithError(resolved.error().message.c_str());
      benchmark::DoNotOptimize(resolved);
    }
    resolution_queries = l.os.counters().metadata_no_follow();
    record_queries = l.os.counters().metadata_follow();
  }
  bench_state.counters["paths"] = static_cast<double>(l.raw_paths.size());
  bench_state.counters["distinct_prefixes"] = static_cast<double>(l.distinct_prefixes);
  bench_state.counters["resolution_queries"] = resolution_queries;
  bench_state.counters["record_queries"] = record_queries;
}

void BM_RegisterWithAttemptCache(benchmark::State& state) {
  register_all(state, kAttemptLinkCacheBudget);
}
void BM_RegisterWithThrowAwayCache(benchmark::State& state) {
  register_all(state, kThrowAwayLinkCacheBudget);
}

BENCHMARK(BM_RegisterWithAttemptCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterWithThrowAwayCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace okapi

BENCHMARK_MAIN();
