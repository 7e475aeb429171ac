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

/// Every step this server knows for one kind of database, oldest first; both kinds have the
/// same versions. Steps are only ever appended: a shop's database may have been made by any
/// earlier release.
std::span<const Migration> migrations(Dialect dialect);

/// The version recorded in the database (0 for a new one).
int schemaVersion(Database &db);
void setSchemaVersion(Database &db, int version);

/// Keeps any other server from setting up the same shop (schema steps, first cashier, demo data)
/// while it lives. Take it before the transaction that sets up: on PostgreSQL that transaction
/// then sees everything the server before it made, its tables included. SQLite needs none: its
/// write transaction excludes every other writer already.
class ShopSetupLock
{
public:
    explicit ShopSetupLock(Database &db);
    ~ShopSetupLock();
    ShopSetupLock(const ShopSetupLock &) = delete;
    ShopSetupLock &operator=(const ShopSetupLock &) = delete;

private:
    Database &m_db;
};

/// Brings the database to the newest version in one transaction, so a failing step leaves it as
/// it was. Throws when the database comes from a newer server, which this one must not touch.
void migrateSchema(Database &db);
void migrateSchema(Database &db, std::span<const Migration> steps);

} // namespace tillwise
