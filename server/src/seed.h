#pragma once

#include "database.h"

#include <string>

namespace tillwise {

/// True when the database holds no catalogue and no sales, i.e. seeding cannot clash with a
/// shop's own data.
bool isEmptyShop(Database &db);

/// Fills an empty database with a small shop: its facts (name, address, GSTIN, invoice prefix),
/// units, categories, a few dozen products with barcodes, customers and past sales in every
/// status.
void seedDemoShop(Database &db);

/// The units every shop needs before it can enter products.
void seedUnits(Database &db);

} // namespace tillwise
