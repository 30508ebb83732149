/*
 * Wraps SQLite handles so that each is released once by its owner, and turns result codes into
 * DbStatus or DbResult values carrying SQLite's message. A Connection prepares Statements, which
 * are bound, stepped and read; a Transaction borrows the Connection and must not outlive it.
 */
#include "photo_db/sqlite.h"

#include <cstdio>

namespace velmora::photo_db {

// The source is left with a null statement, which sqlite3_finalize ignores, so only the new owner
// finalises it.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

DbStatus Statement::check(int rc) const {
  if (rc == SQLITE_OK) return {};
  return fail(PhotoDbError::database(sqlite3_errmsg(db_)));
}

DbStatus Statement::bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's buffer need not outlive
  // the call.
  return check(
      sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

DbStatus Statement::bind(int index, double value) {
  return check(sqlite3_bind_double(stmt_, index, value));
}

DbStatus Statement::bind(int index, std::int64_t value) {
  return check(sqlite3_bind_int64(stmt_, index, value));
}

DbStatus Statement::bind(int index, std::nullptr_t) {
  return check(sqlite3_bind_null(stmt_, index));
}

DbResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return fail(PhotoDbError::database(sqlite3_errmsg(db_)));
}

std::string_view Statement::column_text(int column) const {
  // The text is fetched before its byte count, because fetching may convert the value and change
  // its length. The view lasts only until the next step, conversion or finalisation.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  // A NULL column gives the same empty view as an empty text; column_type tells them apart.
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

DbResult<Connection> Connection::open(const std::filesystem::path& path) {
  sqlite3* db = nullptr;
  constexpr int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open can still return a handle that must be closed. The message is copied first,
    // because it belongs to that handle.
    std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    return fail(PhotoDbError::database(message + ": " + path.string()));
  }
  // Only refines the codes behind the messages; a failure here changes nothing that matters.
  sqlite3_extended_result_codes(db, 1);
  if (sqlite3_busy_timeout(db, 5000) != SQLITE_OK) {
    std::string message = sqlite3_errmsg(db);
    sqlite3_close(db);
    return fail(PhotoDbError::database(std::move(message)));
  }
  return Connection(db);
}

Connection::~Connection() { sqlite3_close(db_); }

PhotoDbError Connection::error() const { return PhotoDbError::database(sqlite3_errmsg(db_)); }

DbResult<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // The length is passed because a string_view need not end in a zero byte. Only the first
  // statement in the text is compiled.
  if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &stmt, nullptr) !=
      SQLITE_OK) {
    return fail(error());
  }
  return Statement(db_, stmt);
}

DbResult<Transaction> Transaction::begin(Connection& conn) {
  // IMMEDIATE takes the write lock now, so a busy database shows up here and not at a later write.
  if (auto begun = conn.run("BEGIN IMMEDIATE"); !begun) return fail(std::move(begun).error());
  return Transaction(conn);
}

DbStatus Transaction::commit() {
  auto committed = conn_->run("COMMIT");
  // Cleared only on success, so after a failed COMMIT the destructor still rolls back.
  if (committed) conn_ = nullptr;
  return committed;
}

Transaction::~Transaction() {
  // SQLite may already have rolled back on its own after some errors.
  if (conn_ == nullptr || !conn_->in_transaction()) return;
  if (auto rolled_back = conn_->run("ROLLBACK"); !rolled_back) {
    std::fprintf(stderr, "Warning: Failed to roll back a transaction: %s\n",
                 rolled_back.error().display().c_str());
  }
}

}  // namespace velmora::photo_db
