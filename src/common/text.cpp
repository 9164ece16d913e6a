#include "common/text.h"

namespace okapi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::optional<char32_t> decode_utf8_at(std::string_view text, std::size_t& pos,
                                       bool allow_surrogates) {
  const std::size_t n = text.size();
  if (pos >= n) return std::nullopt;
  const auto b0 = static_cast<unsigned char>(text[pos]);
  if (b0 < 0x80) {
    ++pos;
    return b0;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (n - pos < len) return std::nullopt;
  for (std::size_t i = 1; i < len; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!is_continuation(b)) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF) return std::nullopt;
  if (cp >= 0xD800 && cp <= 0xDFFF && !allow_surrogates) return std::nullopt;
  pos += len;
  return cp;
}

std::optional<std::size_t> first_invalid_utf8(std::string_view bytes) {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    // Fast path for ASCII runs.
    if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
      ++pos;
      continue;
    }
    if (!decode_utf8_at(bytes, pos)) return pos;
  }
  return std::nullopt;
}

bool is_valid_utf8(std::string_view bytes) {
  return !first_invalid_utf8(bytes);
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if (!is_continuation(static_cast<unsigned char>(c))) ++count;
  }
  return count;
}

std::u16string wtf8_to_utf16(std::string_view wtf8) {
  std::u16string out;
  out.reserve(wtf8.size());
  std::size_t pos = 0;
  while (pos < wtf8.size()) {
    auto cp = decode_utf8_at(wtf8, pos, /*allow_surrogates=*/true);
    if (!cp) {
      out.push_back(static_cast<char16_t>(kReplacement));
      ++pos;
      continue;
    }
    if (*cp >= 0x10000) {
      const char32_t v = *cp - 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*cp));
    }
  }
  return out;
}

std::string utf16_to_wtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size()) {
      const char32_t low = utf16[i + 1];
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        ++i;
      }
    }
    append_utf8(out, c);
  }
  return out;
}

std::string wtf8_to_utf8_lossy(std::string_view wtf8) {
  std::string out;
  out.reserve(wtf8.size());
  std::size_t pos = 0;
  while (pos < wtf8.size()) {
    const std::size_t start = pos;
    auto cp = decode_utf8_at(wtf8, pos, /*allow_surrogates=*/true);
    if (!cp) {
      append_utf8(out, kReplacement);
      ++pos;
    } else if (*cp >= 0xD800 && *cp <= 0xDFFF) {
      append_utf8(out, kReplacement);
    } else {
      out.append(wtf8.substr(start, pos - start));
    }
  }
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t start = pos;
    if (decode_utf8_at(bytes, pos)) {
      out.append(bytes.substr(start, pos - start));
      continue;
    }
    // Skip the maximal prefix of a valid sequence, then emit one replacement.
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    std::size_t skip = 1;
    unsigned char lo = 0x80, hi = 0xBF;
    std::size_t need = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF)
      need = 1;
    else if (b0 == 0xE0)
      need = 2, lo = 0xA0;
    else if (b0 == 0xED)
      need = 2, hi = 0x9F;
    else if (b0 >= 0xE1 && b0 <= 0xEF)
      need = 2;
    else if (b0 == 0xF0)
      need = 3, lo = 0x90;
    else if (b0 == 0xF4)
      need = 3, hi = 0x8F;
    else if (b0 >= 0xF1 && b0 <= 0xF3)
      need = 3;
    for (std::size_t i = 0; i < need && pos + skip < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[pos + skip]);
      if (b < lo || b > hi) break;
      lo = 0x80, hi = 0xBF;
      ++skip;
    }
    pos += skip;
    append_utf8(out, kReplacement);
  }
  return out;
}

bool is_unicode_whitespace(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t pos = begin;
    auto cp = decode_utf8_at(text, pos);
    if (!cp || !is_unicode_whitespace(*cp)) break;
    begin = pos;
  }
  std::size_t end = text.size();
  while (end > begin) {
    std::size_t start = end - 1;
    while (start > begin && is_continuation(static_cast<unsigned char>(text[start]))) --start;
    std::size_t pos = start;
    auto cp = decode_utf8_at(text, pos);
    if (!cp || pos != end || !is_unicode_whitespace(*cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

}  // namespace okapi
