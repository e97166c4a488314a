#include "core/controller/openings_book.h"

#include <iostream>
#include <string>
#include <utility>

#include "openings/opening_list.h"

namespace quorvel::core {

struct OpeningsBook::Built {
  std::optional<openings::OpeningIndex> index;
  std::optional<openings::SanCollator> collator;
  std::string error;
};

namespace {

void warn(std::string_view error) {
  std::cerr << "Libro di aperture non disponibile: " << error << '\n';
}

}  // namespace

OpeningsBook::OpeningsBook(Scheduler& scheduler, OpeningsPorts ports, std::function<void()> onReady)
    : scheduler_(&scheduler), ports_(ports), onReady_(std::move(onReady)) {}

OpeningsBook::~OpeningsBook() {
  *alive_ = false;
  if (idleTimer_ != 0) scheduler_->cancel(idleTimer_);
}

void OpeningsBook::loadWhenIdle() {
  if (started_ || idleTimer_ != 0 || ports_.resources == nullptr) return;
  idleTimer_ = scheduler_->setTimeout(kIdleTimeoutMs, [this] {
    idleTimer_ = 0;
    load();
  });
}

void OpeningsBook::load() {
  if (started_ || ports_.resources == nullptr) return;
  started_ = true;
  if (idleTimer_ != 0) {
    scheduler_->cancel(idleTimer_);
    idleTimer_ = 0;
  }
  // The text is read for the build alone and freed with it: only the index stays.
  std::optional<std::string> file = ports_.resources->copyOf(kListPath);
  if (!file) {
    warn("file non trovato: " + std::string(kListPath));
    return;
  }
  if (auto error = openings::checkOpeningList(*file)) {
    warn(*error);
    return;
  }
  // The worker owns the text and builds with its own rules objects.
  auto built = std::make_shared<std::unique_ptr<Built>>(std::make_unique<Built>());
  auto build = [built, text = std::move(*file)] {
    try {
      (*built)->index = openings::OpeningIndex::parse(text);
      (*built)->collator.emplace();
    } catch (const std::exception& error) {
      (*built)->index.reset();
      (*built)->error = error.what();
    }
  };
  auto finish = [this, built, alive = std::weak_ptr<bool>(alive_)] {
    auto token = alive.lock();
    if (token && *token) adopt(std::move(*built));
  };
  if (ports_.background == nullptr) {
    build();
    finish();
    return;
  }
  ports_.background->run(std::move(build), std::move(finish));
}

void OpeningsBook::adopt(std::unique_ptr<Built> built) {
  if (!built->index) {
    warn(built->error.empty() ? "errore sconosciuto" : built->error);
    return;
  }
  // Copied rather than moved: the index's small allocations were made on the worker among the build's
  // temporaries, and would keep the worker's freed memory from being given back for the whole run. The
  // copy is made here in one go and is small; the worker's memory is then free as a whole.
  index_ = std::make_unique<openings::OpeningIndex>(*built->index);
  collator_ = std::make_unique<openings::SanCollator>(std::move(*built->collator));
  if (onReady_) onReady_();
}

std::optional<openings::OpeningName> OpeningsBook::currentOpening(const game::GameState& state) const {
  if (!index_) return std::nullopt;
  for (const game::GameNode* node = &state.current(); node != nullptr; node = node->parent()) {
    if (const openings::OpeningName* opening = index_->lookup(state.fenAt(*node))) return *opening;
  }
  return std::nullopt;
}

std::vector<openings::Continuation> OpeningsBook::bookMoves(const game::GameState& state) const {
  if (!index_) return {};
  return index_->continuations(state.fen(), *collator_);
}

}  // namespace quorvel::core
