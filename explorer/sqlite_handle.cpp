/*
 * Wraps the SQLite C calls in two owners whose deleters close the connection or finalize the
 * statement when they go. Connection::open builds the open flags and returns either a connection
 * or the reason in the caller's `error`, and prepare hands back a Statement. A statement is bound,
 * then stepped until step returns false, then reset. Step records whether that end was an error,
 * so failed and run can report it.
 */
#include "explorer/sqlite_handle.h"

#include <sqlite3.h>

namespace quorvel::explorer {

void Connection::Close::operator()(sqlite3* db) const {
  sqlite3_close_v2(db);
}

void Statement::Finalize::operator()(sqlite3_stmt* statement) const {
  sqlite3_finalize(statement);
}

std::optional<Connection> Connection::open(const std::string& path, bool create, bool readOnly,
                                           std::string& error) {
  sqlite3* db = nullptr;
  // A read-only open never gets SQLITE_OPEN_CREATE, so `create` is ignored then; NOMUTEX means one
  // connection must not be used from two threads at once.
  int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
  if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
  flags |= SQLITE_OPEN_NOMUTEX;
  const int status = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (status != SQLITE_OK) {
    // The handle, when SQLite gives one, carries the more precise message and must still be
    // closed; close_v2 accepts null.
    error = db ? sqlite3_errmsg(db) : sqlite3_errstr(status);
    sqlite3_close_v2(db);
    return std::nullopt;
  }
  // Zero makes a locked database fail at once with SQLITE_BUSY instead of waiting, until
  // setBusyTimeout changes it.
  sqlite3_busy_timeout(db, 0);
  return Connection(db);
}

bool Connection::exec(std::string_view sql) {
  // The copy gives sqlite3_exec the NUL-terminated text it needs, since a string_view need not end
  // in one.
  return sqlite3_exec(db_.get(), std::string(sql).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::optional<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  // Passing the length avoids a copy; only the first statement in `sql` is compiled and any tail
  // is ignored.
  if (sqlite3_prepare_v2(db_.get(), sql.data(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement);
    return std::nullopt;
  }
  return Statement(statement);
}

std::string Connection::lastError() const {
  return sqlite3_errmsg(db_.get());
}

void Connection::setBusyTimeout(int milliseconds) {
  sqlite3_busy_timeout(db_.get(), milliseconds);
}

std::int64_t Connection::lastRowId() const {
  return sqlite3_last_insert_rowid(db_.get());
}

Statement& Statement::bind(int index, std::int64_t value) {
  sqlite3_bind_int64(statement_.get(), index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's view may end before step
  // runs.
  sqlite3_bind_text(statement_.get(), index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindBlob(int index, const void* data, std::size_t size) {
  sqlite3_bind_blob(statement_.get(), index, data, static_cast<int>(size), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindNull(int index) {
  sqlite3_bind_null(statement_.get(), index);
  return *this;
}

bool Statement::step() {
  const int status = sqlite3_step(statement_.get());
  if (status == SQLITE_ROW) return true;
  // Anything other than a row or SQLITE_DONE counts as an error, and the flag stays set until
  // reset.
  failed_ = status != SQLITE_DONE;
  return false;
}

bool Statement::run() {
  step();
  const bool ok = !failed_;
  reset();
  return ok;
}

void Statement::reset() {
  sqlite3_reset(statement_.get());
  // Clearing bindings means a reused statement starts with NULL parameters, not the previous
  // call's values.
  sqlite3_clear_bindings(statement_.get());
  failed_ = false;
}

std::int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(statement_.get(), column);
}

std::string_view Statement::text(int column) const {
  // The view points into SQLite's memory and is valid only until the next step or reset; a NULL
  // column gives an empty view.
  const auto* data = sqlite3_column_text(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return data ? std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string_view();
}

std::string_view Statement::blob(int column) const {
  const void* data = sqlite3_column_blob(statement_.get(), column);
  const int size = sqlite3_column_bytes(statement_.get(), column);
  return data ? std::string_view(static_cast<const char*>(data), static_cast<std::size_t>(size))
              : std::string_view();
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(statement_.get(), column) == SQLITE_NULL;
}

}  // namespace quorvel::explorer
