#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "photo_db/errors.h"

namespace velmora::photo_db {

// One prepared statement, finalised when it goes out of scope. Parameters are bound by position
// from 1.
class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  ~Statement();

  DbStatus bind(int index, std::string_view text);
  DbStatus bind(int index, const char* text) { return bind(index, std::string_view(text)); }
  DbStatus bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
  DbStatus bind(int index, double value);
  // A 32-bit float is stored as the REAL it widens to exactly.
  DbStatus bind(int index, float value) { return bind(index, static_cast<double>(value)); }
  DbStatus bind(int index, std::int64_t value);
  DbStatus bind(int index, std::int32_t value) { return bind(index, std::int64_t{value}); }
  DbStatus bind(int index, std::nullptr_t);
  template <class T>
  DbStatus bind(int index, const std::optional<T>& value) {
    return value ? bind(index, *value) : bind(index, nullptr);
  }

  // True when a row is ready, false when the statement has run to its end.
  DbResult<bool> step();

  int column_type(int column) const { return sqlite3_column_type(stmt_, column); }
  std::string_view column_text(int column) const;
  std::int64_t column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }
  double column_double(int column) const { return sqlite3_column_double(stmt_, column); }

 private:
  DbStatus check(int rc) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_;
};

// The library's one connection: opened read-write (created when missing), URI names allowed, in
// multi-thread mode, with extended result codes and a busy timeout of 5000 ms.
class Connection {
 public:
  static DbResult<Connection> open(const std::filesystem::path& path);

  Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  // The database error carrying SQLite's message for the last failing call.
  PhotoDbError error() const;

  DbResult<Statement> prepare(std::string_view sql);

  // Prepares, binds the parameters in order and steps the statement to its end.
  template <class... P>
  DbStatus run(std::string_view sql, const P&... params);

  // As run, calling `on_row(statement)` for each row; its first failure ends the query.
  template <class F, class... P>
  DbStatus query(std::string_view sql, F&& on_row, const P&... params);

  // The first row mapped by `map_row`, or the database error NO_ROWS.
  template <class T, class F, class... P>
  DbResult<T> query_one(std::string_view sql, F&& map_row, const P&... params);

  bool in_transaction() const { return sqlite3_get_autocommit(db_) == 0; }
  // Rows changed by the last INSERT, UPDATE or DELETE.
  std::int64_t changes() const { return sqlite3_changes64(db_); }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}

  template <class... P>
  DbResult<Statement> prepare_bound(std::string_view sql, const P&... params);

  sqlite3* db_;
};

// Runs its statements as one transaction: what was written is rolled back unless commit()
// succeeded.
class Transaction {
 public:
  static DbResult<Transaction> begin(Connection& conn);
  Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction();
  DbStatus commit();

 private:
  explicit Transaction(Connection& conn) : conn_(&conn) {}
  Connection* conn_;
};

template <class... P>
DbResult<Statement> Connection::prepare_bound(std::string_view sql, const P&... params) {
  auto statement = prepare(sql);
  if (!statement) return statement;
  DbStatus bound;
  int index = 0;
  (void)((bound = statement->bind(++index, params), bound.ok()) && ...);
  if (!bound) return fail(std::move(bound).error());
  return statement;
}

template <class... P>
DbStatus Connection::run(std::string_view sql, const P&... params) {
  auto statement = prepare_bound(sql, params...);
  if (!statement) return fail(std::move(statement).error());
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return {};
  }
}

template <class F, class... P>
DbStatus Connection::query(std::string_view sql, F&& on_row, const P&... params) {
  auto statement = prepare_bound(sql, params...);
  if (!statement) return fail(std::move(statement).error());
  for (;;) {
    auto row = statement->step();
    if (!row) return fail(std::move(row).error());
    if (!*row) return {};
    if (DbStatus mapped = on_row(*statement); !mapped) return mapped;
  }
}

template <class T, class F, class... P>
DbResult<T> Connection::query_one(std::string_view sql, F&& map_row, const P&... params) {
  auto statement = prepare_bound(sql, params...);
  if (!statement) return fail(std::move(statement).error());
  auto row = statement->step();
  if (!row) return fail(std::move(row).error());
  if (!*row) return fail(PhotoDbError::database(std::string(NO_ROWS)));
  return map_row(*statement);
}

}  // namespace velmora::photo_db
