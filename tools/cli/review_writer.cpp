#include "tools/cli/review_writer.h"

#include <ostream>

#include "tools/cli/review_output.h"

namespace quorvel::cli {

void ReviewOutput::write(std::string_view text) {
  if (file_) {
    file_->write(text);
    return;
  }
  out_ << text;
  out_.flush();
}

bool ReviewOutput::close(bool keep) {
  if (!file_) return static_cast<bool>(out_);
  return !keep || file_->commit();
}

void OrderedWriter::add(ReviewedGame reviewed) {
  slots_.at(reviewed.number - 1) = std::move(reviewed);
  while (next_ < slots_.size() && slots_[next_]) {
    write(*slots_[next_]);
    slots_[next_].reset();
    ++next_;
  }
}

void OrderedWriter::write(ReviewedGame& reviewed) {
  if (json_) {
    output_.write(jsonGame(reviewed, firstWritten_));
    firstWritten_ = false;
    return;
  }
  if (reviewed.error || !reviewed.game || !reviewed.summary) return;
  // Every game ends with a blank line, so that the outputs of runs over consecutive parts of a file,
  // put one after the other (GNU parallel --keep-order), are the output of one run over the whole.
  output_.write(reviewedPgn(*reviewed.game, *reviewed.summary));
  output_.write("\n");
}

}  // namespace quorvel::cli
