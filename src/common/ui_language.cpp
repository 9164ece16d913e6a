#include "common/ui_language.h"

#include <atomic>

namespace okapi {
namespace {
std::atomic<UiLanguage> g_language{UiLanguage::English};
}

UiLanguage ui_language() {
  return g_language.load(std::memory_order_relaxed);
}
void set_ui_language(UiLanguage language) {
  g_language.store(language, std::memory_order_relaxed);
}

std::string BilingualText::text() const {
  return std::string(in(ui_language()));
}

}  // namespace okapi
