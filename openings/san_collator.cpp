#include "openings/san_collator.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>

#include <string_view>

namespace quorvel::openings {

struct SanCollator::Impl {
  std::unique_ptr<icu::Collator> collator;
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

}  // namespace

SanCollator::SanCollator() : impl_(std::make_unique<Impl>()) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(userLocale(), status));
  if (U_SUCCESS(status) && collator) {
    // Tertiary strength: case decides only between texts that are otherwise equal.
    collator->setStrength(icu::Collator::TERTIARY);
    impl_->collator = std::move(collator);
  }
}

SanCollator::~SanCollator() = default;
SanCollator::SanCollator(SanCollator&&) noexcept = default;
SanCollator& SanCollator::operator=(SanCollator&&) noexcept = default;

bool SanCollator::less(std::string_view a, std::string_view b) const {
  if (impl_ && impl_->collator) {
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult order =
        impl_->collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                     icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_SUCCESS(status)) return order == UCOL_LESS;
  }
  return a < b;
}

}  // namespace quorvel::openings
