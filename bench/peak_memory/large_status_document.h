#pragma once
// A status document of an exact size, shaped like what the agent sends: the
// seven fields the helper reads, then a long history of nested records with
// Windows paths, escaped and Cyrillic texts and numbers.

#include <cstddef>
#include <string>

namespace okapi::bench {

inline std::string large_status_document(std::size_t size) {
  std::string out =
      "{\n  \"hook_event_name\": \"Status\",\n"
      "  \"model\": { \"id\": \"model-large-4\", \"display_name\": \"Opus\" },\n"
      "  \"workspace\": { \"current_dir\": \"C:\\\\work\\\\okapi\" },\n"
      "  \"context_window\": { \"used_percentage\": 73.4 },\n"
      "  \"rate_limits\": {\n"
      "    \"five_hour\": { \"used_percentage\": 91, \"resets_at\": 1767225600 },\n"
      "    \"seven_day\": { \"used_percentage\": 12 }\n"
      "  },\n"
      "  \"agent\": { \"name\": \"security-reviewer\" },\n"
      "  \"history\": [\n";
  const std::string close = "\n  ],\n  \"padding\": \"\"\n}";
  constexpr std::size_t kRecordRoom = 400;
  for (int i = 0; out.size() + kRecordRoom + close.size() < size; ++i) {
    const std::string n = std::to_string(i);
    if (i > 0) out += ",\n";
    out += "    {\"id\": \"tool-" + n +
           "\", \"name\": \"Edit\", \"ok\": " + (i % 7 ? "true" : "false") +
           ", \"path\": \"C:\\\\Users\\\\dev\\\\work\\\\okapi\\\\src\\\\file" + n +
           ".cpp\", \"summary\": \"\xD0\x98\xD0\xB7\xD0\xBC\xD0\xB5\xD0\xBD\xD0\xB5\xD0\xBD\xD0\xB8"
           "\xD0\xB5 \\\"" +
           n + "\\\" done\\n\", \"duration_ms\": " + std::to_string(1000 + i * 37) +
           ", \"cost_usd\": 0.00" + std::to_string(i % 97 + 3) +
           ", \"tokens\": {\"input\": " + std::to_string(2048 + i) +
           ", \"output\": 913, \"cache_read\": 139644}, \"tags\": [\"edit\", \"src\", null]}";
  }
  // Fill the last string so that the document has exactly `size` bytes.
  out += close.substr(0, close.size() - 3);
  out += std::string(size - out.size() - 3, 'x');
  out += "\"\n}";
  return out;
}

}  // namespace okapi::bench
