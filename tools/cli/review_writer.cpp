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
  const std::size_t slot = reviewed.number - 1 - next_;
  if (waiting_.size() <= slot) waiting_.resize(slot + 1);
  waiting_[slot] = std::move(reviewed);
  while (!waiting_.empty() && waiting_.front()) {
    write(*waiting_.front());
    waiting_.pop_front();
    ++next_;
  }
}

void OrderedWriter::write(ReviewedGame& reviewed) {
  if (json_) {
    if (next_ == 0) output_.write(opening_);
    output_.write(jsonGame(reviewed, next_ == 0));
    return;
  }
  if (reviewed.error || !reviewed.game || !reviewed.summary) return;
  // Every game ends with a blank line, so that the outputs of runs over consecutive parts of a file,
  // put one after the other (GNU parallel --keep-order), are the output of one run over the whole.
  output_.write(reviewedPgn(*reviewed.game, *reviewed.summary));
  output_.write("\n");
}

}  // namespace quorvel::cli
