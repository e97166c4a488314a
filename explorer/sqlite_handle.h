#pragma once
// Thin RAII owners of a SQLite connection and a prepared statement. Failures come back as false or
// none with the library's message kept for the caller's error; nothing is thrown.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvel::explorer {

class Statement;

class Connection {
 public:
  // Opens (or, when `create`, creates) the file; none with the reason in `error`.
  static std::optional<Connection> open(const std::string& path, bool create, bool readOnly,
                                        std::string& error);

  // Runs one or more statements without results.
  bool exec(std::string_view sql);
  std::optional<Statement> prepare(std::string_view sql);
  std::string lastError() const;
  std::int64_t lastRowId() const;
  // How long a write waits for another connection's write to end; 0 (the default) fails at once.
  void setBusyTimeout(int milliseconds);
  sqlite3* raw() const { return db_.get(); }

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  explicit Connection(sqlite3* db) : db_(db) {}
  std::unique_ptr<sqlite3, Close> db_;
};

class Statement {
 public:
  // Binding is 1-based, as in SQL.
  Statement& bind(int index, std::int64_t value);
  Statement& bind(int index, std::string_view text);
  Statement& bindBlob(int index, const void* data, std::size_t size);
  Statement& bindNull(int index);
  // True while there is a row; false at the end or on an error (`failed` tells which).
  bool step();
  bool failed() const { return failed_; }
  // Runs a statement without rows; false on an error.
  bool run();
  void reset();

  std::int64_t integer(int column) const;
  std::string_view text(int column) const;
  std::string_view blob(int column) const;
  bool isNull(int column) const;

 private:
  friend class Connection;
  struct Finalize {
    void operator()(sqlite3_stmt* statement) const;
  };
  explicit Statement(sqlite3_stmt* statement) : statement_(statement) {}
  std::unique_ptr<sqlite3_stmt, Finalize> statement_;
  bool failed_ = false;
};

}  // namespace quorvel::explorer
