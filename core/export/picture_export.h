#pragma once
// The two picture exports of the moves panel: the PNG of the current position (640 px, with the last move
// and the first move of each live analysis line as arrows when arrows are shown) and the animated GIF of
// the main line (400 px), in the board colours and piece set of the settings and the board's orientation.
// The GIF is drawn one frame per turn of the logic thread, so the program stays responsive and the
// progress can be shown; the main line is read when the export starts. Each export blocks only itself,
// until its file is saved (or handed to the page).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ports/file_saver.h"
#include "core/ports/resources.h"
#include "core/ports/scheduler.h"
#include "core/seams/page_service_host.h"
#include "io/game_gif.h"

namespace quorvel::core {

class PictureExport {
 public:
  static constexpr std::string_view kChangeEvent = "change";
  using Events = game::EventChannel<>;
  using Done = std::function<void(std::optional<ExportedFile>)>;
  // The first move (coordinate form, possibly with other text after it) of each live analysis line.
  using AnalysisMoves = std::function<std::vector<std::string>()>;

  // Everything must outlive this object.
  PictureExport(PageServiceHost& host, Resources& files, Scheduler& scheduler);

  Events& events() { return events_; }
  bool pngRunning() const { return pngRunning_; }
  bool gifRunning() const { return gifRunning_; }
  const std::string& message() const { return message_; }
  bool messageIsError() const { return messageIsError_; }
  // The delay the GIF field shows: the last one used, clamped.
  int gifDelayMs() const { return gifDelayMs_; }
  // Replaces the live analysis lines as the source of the PNG's arrows (tests).
  void setAnalysisMoves(AnalysisMoves moves) { analysisMoves_ = std::move(moves); }

  // Saves the file through the host's file saver and says how that went; without a saver `done`
  // hears the file, for the page to download. Otherwise, and after a failure (the message then says
  // why), `done` hears none. A second call while the same export runs is refused with none.
  void exportPng(Done done);
  void exportGif(std::optional<double> typedDelay, Done done);

 private:
  void drawNextFrame(std::shared_ptr<io::GameGifBuilder> builder, Done done);
  void finishGif(std::shared_ptr<io::GameGifBuilder> builder, Done done);
  // `detail` follows the file name in the success message.
  void deliver(ExportedFile file, std::string detail, bool PictureExport::*running, Done done);
  void show(std::string text, bool error);
  std::pair<io::ColourKey, io::ColourKey> boardColours() const;

  PageServiceHost* host_;
  Resources* files_;
  Scheduler* scheduler_;
  AnalysisMoves analysisMoves_;
  Events events_;
  bool pngRunning_ = false;
  bool gifRunning_ = false;
  std::string message_;
  bool messageIsError_ = false;
  int gifDelayMs_ = io::kDefaultGifDelayMs;
  std::shared_ptr<PictureExport*> self_ = std::make_shared<PictureExport*>(this);
};

}  // namespace quorvel::core
