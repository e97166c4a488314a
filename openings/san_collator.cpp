#include "openings/san_collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <mutex>
#include <string_view>

namespace quorvel::openings {

struct SanCollator::Impl {
  std::once_flag opened;
  std::unique_ptr<icu::Collator> collator;  // null until the first comparison, and where ICU fails
};

namespace {

// The C and POSIX locales name no language; ICU maps them to a collation in plain character-code order,
// which puts every knight move before the pawn moves. They get the root collation instead.
icu::Locale userLocale() {
  const icu::Locale locale = icu::Locale::getDefault();
  const std::string_view variant = locale.getVariant();
  if (variant == "POSIX" || std::string_view(locale.getLanguage()).empty()) return icu::Locale::getRoot();
  return locale;
}

std::unique_ptr<icu::Collator> openCollator() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(userLocale(), status));
  if (!U_SUCCESS(status) || !collator) return nullptr;
  // Tertiary strength: case decides only between texts that are otherwise equal.
  collator->setStrength(icu::Collator::TERTIARY);
  return collator;
}

}  // namespace

SanCollator::SanCollator() : impl_(std::make_unique<Impl>()) {}

SanCollator::~SanCollator() = default;
SanCollator::SanCollator(SanCollator&&) noexcept = default;
SanCollator& SanCollator::operator=(SanCollator&&) noexcept = default;

bool SanCollator::less(std::string_view a, std::string_view b) const {
  if (!impl_) return a < b;
  // Opening the collation loads a good part of ICU; a run that never sorts two moves does without.
  std::call_once(impl_->opened, [this] { impl_->collator = openCollator(); });
  if (impl_->collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult order =
        impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return order == UCOL_LESS;
  }
  return a < b;
}

}  // namespace quorvel::openings
