#pragma once
// Configuration texts with known outcomes, shared by the parser table and the
// differential test against the real `git config`.

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>
#include <vector>

#include "git/git_config_parser.h"

namespace okapi {

// Readable failure messages for entry lists.
inline void PrintTo(const ConfigEntry& entry, std::ostream* os) {
  *os << "{" << ::testing::PrintToString(entry.key) << ", " << ::testing::PrintToString(entry.value)
      << "}";
}

}  // namespace okapi

namespace okapi::testing_cases {

// How Git itself treats a text that our parser accepts.
enum class GitView {
  Same,       // same values for the keys of interest, in the same order
  Refuses,    // Git rejects the file (so Git would fail; our reading does not matter)
  Different,  // Git reads other values; the row says why
};

struct AcceptedConfig {
  std::string_view label;
  std::string_view text;
  std::vector<ConfigEntry> entries;
  GitView git = GitView::Same;
};

struct RefusedConfig {
  std::string_view label;
  std::string_view text;
  std::string_view rule;     // the rule of ours that refuses it
  bool git_accepts = false;  // Git reads it (with includes off) without complaint
};

inline const std::vector<AcceptedConfig>& accepted_configs() {
  static const std::vector<AcceptedConfig> rows = {
      {"empty text", "", {}},
      {"comments and blank lines only", "# a\n; b\n\n   \n\t# c \\\n", {}},
      {"byte-order mark", "\xEF\xBB\xBF[core]\nhooksPath = C:/h\n", {{"core.hookspath", "C:/h"}}},
      {"byte-order mark alone", "\xEF\xBB\xBF", {}},
      {"section and name lowered, value keeps case",
       "[Remote \"Origin\"]\n\tURL = C:/X\n",
       {{"remote.url", "C:/X"}}},
      {"quoted value with trailing comment",
       "[core]\n\thooksPath = \"C:/hooks\" # note\n",
       {{"core.hookspath", "C:/hooks"}}},
      {"continuation inside a value", "[core] hooksPath = a\\\nb\n", {{"core.hookspath", "ab"}}},
      {"continuation inside quotes",
       "[core]\nhooksPath = \"a \\\n b\"\n",
       {{"core.hookspath", "a  b"}}},
      {"semicolon inside quotes", "[include]\npath = \"x;y\"\n", {{"include.path", "x;y"}}},
      {"semicolon outside quotes starts a comment",
       "[include]\npath = x;y\n",
       {{"include.path", "x"}}},
      {"hash inside quotes", "[include]\npath = \"a#b\"c\n", {{"include.path", "a#bc"}}},
      {"the five escapes",
       "[include]\npath = a\\tb\\\\c\\\"d\\ne\\bf\n",
       {{"include.path", "a\tb\\c\"d\ne\bf"}}},
      {"bare url dropped", "[remote \"o\"]\nurl\n", {}},
      {"empty url dropped", "[remote \"o\"]\nurl =\nurl = \"\"\npushurl=   # c\n", {}},
      {"conditional include",
       "[includeIf \"gitdir:C:/work/\"]\npath = other.inc\n",
       {{"includeif.path", "other.inc"}}},
      {"dotted subsection discarded",
       "[sub.section]\nhookspath = x\n[core.x]\nhookspath = y\n",
       {{"core.hookspath", "y"}}},
      {"unquoted trailing spaces removed",
       "[core]\nworktree = a   \n[core]\nworktree = a   # c\n",
       {{"core.worktree", "a"}, {"core.worktree", "a"}}},
      {"quoted trailing spaces kept", "[core]\nworktree = \"a   \"\n", {{"core.worktree", "a   "}}},
      {"inner spaces kept", "[core]\nworktree = a   b\n", {{"core.worktree", "a   b"}}},
      // Git turns each unquoted tab or CR inside a value into a space.
      {"inner tab kept exactly",
       "[core]\nworktree = a \t b\n",
       {{"core.worktree", "a \t b"}},
       GitView::Different},
      {"two remotes in file order",
       "[remote \"a\"] url = C:/a\n[remote \"b\"] url = C:/b\n[remote \"a\"]\npushurl = C:/p\n",
       {{"remote.url", "C:/a"}, {"remote.url", "C:/b"}, {"remote.pushurl", "C:/p"}}},
      {"every key of interest",
       "[remote \"o\"]\nurl=u\npushurl=pu\n[remote]\npushdefault=pd\n[branch \"m\"]\nremote=.\n"
       "pushremote=pr\n[submodule \"s\"]\npath=sp\n[core]\nworktree=w\nattributesfile=af\n"
       "excludesfile=ef\nhookspath=hp\n[include]\npath=ip\n[includeif \"x\"]\npath=iip\n",
       {{"remote.url", "u"},
        {"remote.pushurl", "pu"},
        {"remote.pushdefault", "pd"},
        {"branch.remote", "."},
        {"branch.pushremote", "pr"},
        {"submodule.path", "sp"},
        {"core.worktree", "w"},
        {"core.attributesfile", "af"},
        {"core.excludesfile", "ef"},
        {"core.hookspath", "hp"},
        {"include.path", "ip"},
        {"includeif.path", "iip"}}},
      {"other keys parsed and dropped", "[user]\nname = Me\n[core]\nbare = false\nautocrlf\n", {}},
      {"CR LF line ends",
       "[core]\r\nhooksPath = a\\\r\nb\r\n[include]\r\npath = c\r\n",
       {{"core.hookspath", "ab"}, {"include.path", "c"}}},
      {"lone CR is white space", "[core]\nhooksPath = a\r\r\n", {{"core.hookspath", "a"}}},
      {"comment keeps the line before it",
       "[core] # x \\\nhooksPath = h",
       {{"core.hookspath", "h"}}},
      {"comment at end of text without line feed",
       "[core]\nhooksPath = h ; c",
       {{"core.hookspath", "h"}}},
      {"quote in comment ignored", "[core]\nhooksPath = h # say \"\n", {{"core.hookspath", "h"}}},
      {"subsection with escapes and brackets",
       "[remote \"a\\\"]b\"]\nurl = u\n",
       {{"remote.url", "u"}}},
      {"tab before the equals sign", "[core]\nhooksPath\t=\th\n", {{"core.hookspath", "h"}}},
      {"an escape counts as content", "[core]\nworktree = b\\t\n", {{"core.worktree", "b\t"}}},
      // Git counts a quote and a continuation as content, so it keeps the two spaces;
      // Windows drops trailing spaces of a name, so both name the same file.
      {"spaces before empty quotes at the end",
       "[core]\nworktree = a  \"\"\n",
       {{"core.worktree", "a"}},
       GitView::Different},
      {"spaces before a continuation at the end",
       "[core]\nworktree = a  \\\n\n",
       {{"core.worktree", "a"}},
       GitView::Different},
      {"nothing before the first content",
       "[core]\nworktree = \"\"  a\n",
       {{"core.worktree", "a"}}},
      {"Cyrillic value",
       "[core]\nhooksPath = C:/\xD0\xBF\xD1\x83\xD1\x82\xD1\x8C\n",
       {{"core.hookspath", "C:/\xD0\xBF\xD1\x83\xD1\x82\xD1\x8C"}}},
      {"no-break space in the middle kept",
       "[core]\nworktree = a\xC2\xA0"
       "b\n",
       {{"core.worktree",
         "a\xC2\xA0"
         "b"}}},
      {"no-break space around a value of no interest", "[user]\nname = \xC2\xA0Me\xC2\xA0\n", {}},
      {"name may start with a digit", "[core]\n1x = 1\n", {}, GitView::Refuses},
      {"section name characters not checked", "[co_re]\nx = 1\n", {}, GitView::Refuses},
      {"text after a quoted subsection",
       "[remote \"a\" b]\nurl = u\n",
       {{"remote.url", "u"}},
       GitView::Refuses},
      {"continuation in a header",
       "[co\\\nre]\nhooksPath = h\n",
       {{"core.hookspath", "h"}},
       GitView::Refuses},
  };
  return rows;
}

inline const std::vector<RefusedConfig>& refused_configs() {
  static const std::vector<RefusedConfig> rows = {
      {"unterminated quote", "[core]\npath = \"abc\n", "line feed inside a quoted string"},
      {"quote spanning lines", "[include]\npath = \"ab\nc\"\n", "line feed inside a quoted string"},
      {"unmatched quote at end of text", "[core]\nx = \"abc", "unmatched quote at end of text"},
      {"backslash ends the text", "[core]\nx = a\\", "backslash as the last character", true},
      {"header without closing bracket", "[core\nx = 1\n", "no closing ']'"},
      {"escaped closing bracket", "[core\\]\nx = 1\n", "no closing ']'"},
      {"empty section name", "[ core]\n", "empty section name"},
      {"empty section name with subsection", "[ \"x\"]\nurl = u\n", "empty section name", true},
      {"setting before the first section", "key = value\n", "setting before any section", true},
      {"empty setting name", "[core]\n= x\n", "empty setting name"},
      {"underscore in a name", "[core]\nbad_name = 1\n", "bad character in a setting name"},
      {"dot in a name", "[core]\nbad.name = 1\n", "bad character in a setting name"},
      {"name then value without equals", "[core]\nname value\n", "text after the name lacks '='"},
      {"unknown escape", "[include]\npath = a\\qb\n", "unknown escape in a value"},
      {"escaped hash", "[core]\nx = a\\#b\n", "unknown escape in a value"},
      {"malformed unrelated key", "[core]\nhooksPath = h\n[user]\nna_me = x\n",
       "bad character in a setting name"},
      {"bare include path", "[include]\npath\n", "empty include.path", true},
      {"include path with nothing after equals", "[include]\npath =\n", "empty include.path", true},
      {"empty quoted include path", "[include]\npath = \"\"\n", "empty include.path", true},
      {"empty conditional include", "[includeIf \"onbranch:x\"]\npath = # c\n",
       "empty includeif.path", true},
      {"empty hooks path", "[core]\nhooksPath = \"\"\n", "empty core.hookspath", true},
      {"bare hooks path", "[core]\nhookspath\n", "empty core.hookspath", true},
      // Git counts only tab, line feed, carriage return and space as white space, so
      // it would open a file whose name keeps the other characters.
      {"no-break space after a value", "[core]\nworktree = a\xC2\xA0\n",
       "White_Space other than Git's at a value's edge", true},
      {"em space before a comment", "[include]\npath = a\xE2\x80\x83# c\n",
       "White_Space other than Git's at a value's edge", true},
      {"no-break space after the equals sign", "[include]\npath =\xC2\xA0x\n",
       "White_Space other than Git's at a value's edge", true},
      {"ideographic space after empty quotes", "[include]\npath = \"\"\xE3\x80\x80x\n",
       "White_Space other than Git's at a value's edge", true},
      {"form feed after a value", "[remote \"o\"]\nurl = C:/x\f\n",
       "White_Space other than Git's at a value's edge", true},
      {"no-break space after a closing quote", "[core]\nhooksPath = \"h\"\xC2\xA0\n",
       "White_Space other than Git's at a value's edge", true},
      {"invalid UTF-8", "[core]\nx = \xFF\n", "text is not UTF-8", true},
  };
  return rows;
}

}  // namespace okapi::testing_cases
