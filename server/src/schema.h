#pragma once

#include "database.h"

#include <span>

namespace tillwise {

/// One step of the schema: the SQL that takes a database from version - 1 to version.
struct Migration
{
    int version;
    const char *sql;
};

/// Every step this server knows, oldest first. Steps are only ever appended: a shop's database
/// may have been made by any earlier release.
std::span<const Migration> migrations();

/// The version recorded in the database (0 for a new file).
int schemaVersion(Database &db);

/// Brings the database to the newest version in one transaction, so a failing step leaves it as
/// it was. Throws when the database comes from a newer server, which this one must not touch.
void migrateSchema(Database &db);
void migrateSchema(Database &db, std::span<const Migration> steps);

} // namespace tillwise
