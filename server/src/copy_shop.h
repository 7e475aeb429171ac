#pragma once

#include <iosfwd>
#include <string>

namespace tillwise {

/// Copies the shop in the SQLite file at `sqlitePath` into the empty PostgreSQL database at
/// `url`, in one transaction: every table with its ids, then the counters of ids. Before it
/// commits, the row count of every table and the sum of every stored amount are compared with
/// the file's; any difference, or a database that is not empty, throws and leaves nothing
/// behind. Says what was copied on `out`.
void copyShopToPostgres(const std::string &sqlitePath, const std::string &url, std::ostream &out);

} // namespace tillwise
