/*
 * Builds the PNG of the current position and the animated GIF of the main line, then hands either
 * file to the host's saver. Each export has its own running flag, which is set on start and
 * cleared on every failure or once delivery reports. The GIF is drawn one frame per posted task,
 * and a weak pointer to `self_` lets late tasks and callbacks skip an object that is gone.
 */
#include "core/export/picture_export.h"

#include <utility>

#include "core/export/file_delivery.h"
#include "core/export/picture_pieces.h"
#include "core/settings/board_themes.h"
#include "io/position_png.h"

namespace quorvel::core {
namespace {

// Checks only the first four characters, so "e2e4" followed by a promotion letter or other text
// still counts; the arrow uses just those squares.
bool isCoordinateMove(std::string_view text) {
  return text.size() >= 4 && text[0] >= 'a' && text[0] <= 'h' && text[1] >= '1' && text[1] <= '8' &&
         text[2] >= 'a' && text[2] <= 'h' && text[3] >= '1' && text[3] <= '8';
}

// A PictureError with no message falls back to the generic export-failed text.
std::string errorText(const io::PictureError& error) {
  return error.message.empty() ? std::string(io::kExportFailedText) : error.message;
}

}  // namespace

PictureExport::PictureExport(PageServiceHost& host, Resources& files, Scheduler& scheduler)
    : host_(&host), files_(&files), scheduler_(&scheduler) {}

void PictureExport::show(std::string text, bool error) {
  message_ = std::move(text);
  messageIsError_ = error;
  events_.emit(kChangeEvent);
}

std::pair<io::ColourKey, io::ColourKey> PictureExport::boardColours() const {
  // A theme colour whose hex does not parse falls back to a fixed light or dark colour, so the
  // export never stops on a bad theme.
  const BoardTheme& theme = boardThemeOrFallback(host_->settings().get().boardTheme);
  return {io::parseHexColour(theme.light).value_or(0xf0d9b5),
          io::parseHexColour(theme.dark).value_or(0xb58863)};
}

void PictureExport::exportPng(Done done) {
  // A second PNG request while one runs hears none at once and leaves the running export
  // untouched.
  if (pngRunning_) {
    if (done) done(std::nullopt);
    return;
  }
  pngRunning_ = true;
  const Settings& settings = host_->settings().get();
  const game::GameNode& node = host_->game().current();
  const auto [light, dark] = boardColours();
  io::BoardPicture picture{.fen = host_->game().fen(),
                           .blackAtBottom = host_->orientation() == Orientation::Black,
                           .light = light,
                           .dark = dark};
  // The root position has no last move, so no highlight is drawn.
  if (!node.isRoot()) picture.lastMove = std::pair{node.from(), node.to()};
  if (settings.showArrow) {
    // The test hook replaces the host's live lines when it is set.
    const std::vector<std::string> moves = analysisMoves_ ? analysisMoves_() : host_->analysisFirstMoves();
    bool first = true;
    for (const std::string& move : moves) {
      if (isCoordinateMove(move)) {
        picture.arrows.push_back(
            {move.substr(0, 2), move.substr(2, 2), first ? io::kBestLineArrow : io::kOtherLineArrow});
      }
      // Cleared even when the first line's move is skipped, so only the first line can ever get
      // the best-line arrow.
      first = false;
    }
  }
  auto artwork = pieceArtworkForSet(settings.pieceSet, *files_);
  if (auto* error = std::get_if<io::PictureError>(&artwork)) {
    pngRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  auto png = io::positionPng(picture, io::kPngSide, std::get<io::PieceArtwork>(artwork));
  if (auto* error = std::get_if<io::PictureError>(&png)) {
    pngRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  // The member pointer tells `deliver` which running flag to clear when the save reports back.
  deliver(ExportedFile{"scacchiera.png", "image/png", std::move(std::get<std::string>(png))}, "",
          &PictureExport::pngRunning_, std::move(done));
}

void PictureExport::deliver(ExportedFile file, std::string detail, bool PictureExport::*running, Done done) {
  // If this object is destroyed before the save reports, the callback skips the flag and message
  // but still passes `forPage` on to `done`.
  std::weak_ptr<PictureExport*> self = self_;
  host_->saveFile(std::move(file),
                  [self, detail = std::move(detail), running, done = std::move(done)](Delivery delivery) {
                    if (auto alive = self.lock()) {
                      PictureExport& pictures = **alive;
                      pictures.*running = false;
                      pictures.show(deliveryText(delivery.outcome, detail),
                                    delivery.outcome.kind == SaveOutcome::Kind::Failed);
                    }
                    if (done) done(std::move(delivery.forPage));
                  });
}

void PictureExport::exportGif(std::optional<double> typedDelay, Done done) {
  if (gifRunning_) {
    if (done) done(std::nullopt);
    return;
  }
  // Stored before any failure, so the field shows the clamped delay even when the export then
  // fails.
  gifDelayMs_ = io::clampGifDelay(typedDelay);
  gifRunning_ = true;
  const auto [light, dark] = boardColours();
  const io::GameGifLook look{host_->orientation() == Orientation::Black, light, dark, io::kGifSide};
  auto artwork = pieceArtworkForSet(host_->settings().get().pieceSet, *files_);
  if (auto* error = std::get_if<io::PictureError>(&artwork)) {
    gifRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  // The main line is copied into the builder here; later edits to the game do not change this GIF.
  auto builder =
      io::GameGifBuilder::create(io::mainLinePositions(host_->game().tree(), host_->game().chess960()), look,
                                 gifDelayMs_, std::move(std::get<io::PieceArtwork>(artwork)));
  if (auto* error = std::get_if<io::PictureError>(&builder)) {
    gifRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  drawNextFrame(std::make_shared<io::GameGifBuilder>(std::move(std::get<io::GameGifBuilder>(builder))),
                std::move(done));
}

// Draws one frame per call, then posts the next call, so other work runs between frames.
void PictureExport::drawNextFrame(std::shared_ptr<io::GameGifBuilder> builder, Done done) {
  if (auto error = builder->drawNext()) {
    gifRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  std::weak_ptr<PictureExport*> self = self_;
  if (!builder->finished()) {
    // For example, after 3 of 12 frames the line reads "Frame 3/12…".
    show("Frame " + std::to_string(builder->drawn()) + "/" + std::to_string(builder->total()) + "…", false);
    scheduler_->post([self, builder, done = std::move(done)]() mutable {
      if (auto alive = self.lock()) (*alive)->drawNextFrame(std::move(builder), std::move(done));
    });
    return;
  }
  show("Codifica GIF…", false);
  // Encoding runs in its own posted task, so the "Codifica GIF…" message is emitted before the
  // encoding work starts.
  scheduler_->post([self, builder, done = std::move(done)]() mutable {
    if (auto alive = self.lock()) (*alive)->finishGif(std::move(builder), std::move(done));
  });
}

void PictureExport::finishGif(std::shared_ptr<io::GameGifBuilder> builder, Done done) {
  auto gif = builder->encode();
  if (auto* error = std::get_if<io::PictureError>(&gif)) {
    gifRunning_ = false;
    show(errorText(*error), true);
    if (done) done(std::nullopt);
    return;
  }
  show("Salvataggio di partita.gif…", false);
  // With 12 positions and a 200 ms delay the success line ends " (12 posizioni, 200 ms per
  // mossa)."; a single position uses "posizione".
  deliver(ExportedFile{"partita.gif", "image/gif", std::move(std::get<std::string>(gif))},
          " (" + std::to_string(builder->total()) +
              (builder->total() == 1 ? " posizione, " : " posizioni, ") + std::to_string(gifDelayMs_) +
              " ms per mossa)",
          &PictureExport::gifRunning_, std::move(done));
}

}  // namespace quorvel::core
