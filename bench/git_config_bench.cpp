// Git configuration parser throughput on a 1 MiB file, with libgit2 opening and
// iterating the same file in the same run; the last line prints the ratio.
// Goal: at least as fast as libgit2.

#include <benchmark/benchmark.h>
#include <git2.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "git/git_config_parser.h"
#include "support/ratio_reporter.h"

namespace {

constexpr std::size_t kTargetBytes = 1 << 20;

// A large but ordinary configuration: many remotes and branches, comments,
// quoted values with escapes, continuation lines and CR LF line ends mixed in.
const std::string& generated_config() {
  static const std::string text = [] {
    std::string out =
        "# generated for the benchmark\n[core]\n\trepositoryformatversion = 0\n"
        "\tfilemode = false\n\tbare = false\n\tlogallrefupdates = true\n"
        "\thooksPath = \"C:/Users/me/hooks\" ; shared hooks\n"
        "\texcludesFile = ~/.gitignore_global\n";
    for (int i = 0; out.size() < kTargetBytes; ++i) {
      const std::string n = std::to_string(i);
      out += "[remote \"origin-" + n + "\"]\n";
      out += "\turl = https://example.com/org/repo-" + n + ".git\n";
      out += "\tfetch = +refs/heads/*:refs/remotes/origin-" + n + "/*\n";
      out += "\tpushurl = C:\\\\repos\\\\repo-" + n + "\r\n";
      out += "[branch \"feature/" + n + "\"]\n";
      out += "\tremote = origin-" + n + "\n";
      out += "\tmerge = refs/heads/feature/" + n + "  # tracked\n";
      out += "\tdescription = \"Work item " + n + " with \\\"quotes\\\" and a tab\\t\"\n";
      out += "[alias]\n\tlg" + n + " = log --graph --oneline \\\n\t\t--abbrev-commit\n";
      out += "; section " + n + " done\n\n";
    }
    return out;
  }();
  return text;
}

// The same text on disk for libgit2, removed at exit.
class ConfigFile {
 public:
  ConfigFile() : path_(std::filesystem::temp_directory_path() / "okapi-git-config-bench.cfg") {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    const std::string& text = generated_config();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  ~ConfigFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  [[nodiscard]] std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

const ConfigFile& config_file() {
  static const ConfigFile file;
  return file;
}

void BM_Generated1MiB_Okapi(benchmark::State& state) {
  const std::string& text = generated_config();
  std::size_t entries = 0;
  for (auto _ : state) {
    auto parsed = okapi::parse_git_config(text);
    if (!parsed) {
      state.SkipWithError("the generated configuration was refused");
      return;
    }
    entries = parsed->size();
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["entries_of_interest"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

int count_entry(const git_config_entry* /*entry*/, void* payload) {
  ++*static_cast<std::size_t*>(payload);
  return 0;
}

void BM_Generated1MiB_Libgit2(benchmark::State& state) {
  const std::string path = config_file().path();
  std::size_t entries = 0;
  for (auto _ : state) {
    git_config* config = nullptr;
    if (git_config_open_ondisk(&config, path.c_str()) != 0) {
      state.SkipWithError("libgit2 could not open the configuration");
      return;
    }
    entries = 0;
    git_config_foreach(config, count_entry, &entries);
    git_config_free(config);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(
      static_cast<std::int64_t>(state.iterations() * generated_config().size()));
}

BENCHMARK(BM_Generated1MiB_Okapi)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Generated1MiB_Libgit2)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  git_libgit2_init();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  okapi::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  reporter.print_ratio("Generated1MiB", "Libgit2", "parse_git_config", "at least 1x");
  git_libgit2_shutdown();
  return 0;
}
