#pragma once
// The small repository files that decide where Git looks, read as Git reads
// them. Pure functions of the file's text; nullopt (or Invalid) means the gate
// refuses the file, whether Git would fail on it or could read it differently.
//
// A ".git" file: "gitdir: " (with the space) and the target; only trailing CR
// and LF are removed.
//   "gitdir: ../main/.git/worktrees/x\n"   => "../main/.git/worktrees/x"
//   "gitdir:x", "GITDIR: x", "gitdir: \n"  => nullopt
//
// A "commondir" file: the text without trailing CR and LF, not empty.
//   "../..\r\n" => "../.."      "\n" => nullopt
//
// Either target must then pass is_plain_pointer_target before it is used.
// Targets and names below are views into the text given.

#include <optional>
#include <string>
#include <string_view>

namespace okapi {

// Git reads this much of HEAD when it decides whether a directory is a repository.
inline constexpr std::size_t kMaxHeadBytes = 255;

[[nodiscard]] std::optional<std::string_view> parse_gitdir_file(std::string_view text);
[[nodiscard]] std::optional<std::string_view> parse_commondir_file(std::string_view text);

// A target that means one place to Git and to us: valid UTF-8 without control
// characters, no white space at either end, no "~" at the start, no "%(", and not anchored to a
// current drive or directory that Git's could differ from ("\x", "C:x").
//   "../main/.git" and "C:\repos\main\.git" => true
//   " x", "x ", "~/x", "%(prefix)/x", "\x", "C:x" => false
[[nodiscard]] bool is_plain_pointer_target(std::string_view target);

// Whether Git takes a directory with this HEAD for a repository, judged on the
// first 255 bytes as Git reads them:
//   "ref: refs/heads/main", "ref:\trefs/x", 40 hexadecimal digits (+ anything) => true
//   "ref: heads/x", "Ref: refs/heads/x", 39 hexadecimal digits                 => false
[[nodiscard]] bool is_valid_head(std::string_view text);

// What a reference file says about the next file of a HEAD chain.
struct SymrefTarget {
  enum class Kind {
    NotSymbolic,  // an object name or anything else that is not "ref:": nothing to follow
    Target,       // a name under "refs/" that is safe to join to a directory
    Invalid,      // "ref:" followed by a name the gate does not follow
  };
  Kind kind = Kind::NotSymbolic;
  std::string_view name;  // for Target: a view into the parsed text
};

//   "ref: refs/heads/main\n"     => Target "refs/heads/main"
//   "0123...(40 hex)\n", "ab"    => NotSymbolic
//   "ref: HEAD", "ref: refs/heads/../../config", "ref: refs\heads\x",
//   "ref: refs/heads/a:b", "ref: refs/heads//x" => Invalid
[[nodiscard]] SymrefTarget parse_symref(std::string_view text);

// The directory a reference is looked for in: the Git directory for the
// per-work-tree namespaces, the common directory for everything else.
[[nodiscard]] bool is_per_worktree_ref(std::string_view name);

}  // namespace okapi
