#pragma once

#include "database.h"
#include "store.h"
#include "timezone.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tillwise {

/// What every invoice says about the seller. One row for the whole shop, so every till bills
/// under the same name, GSTIN and number series.
struct ShopFacts
{
    std::string name;
    std::string address;
    std::string gstin;     // empty: not registered for GST
    std::string stateCode; // two digits
    std::string invoicePrefix;
    bool composition = false;
    std::string timezone = "Asia/Kolkata";
    std::string upiId; // empty: the tills offer no UPI QR code
    /// The largest discount a cashier may give without a manager's approval.
    std::int64_t cashierMaxDiscountBp = 1000;

    /// A shop without a GSTIN, or under the composition scheme, may not charge GST: it issues
    /// bills of supply.
    [[nodiscard]] bool chargesGst() const { return !gstin.empty() && !composition; }
};

/// Options of `shop set`; what is absent keeps its value.
struct ShopChange
{
    std::optional<std::string> name, address, gstin, stateCode, invoicePrefix, timezone, upiId;
    std::optional<std::string> cashierMaxDiscount; // a percentage as typed: "10", "12.5"
    std::optional<bool> composition;
};

/// The facts as they stand; defaults while none were ever set.
ShopFacts shopFacts(Database &db);

/// Checks and stores a change in one transaction. Throws ApiError (422) naming the first
/// refused value; nothing is stored then.
ShopFacts changeShop(Database &db, const ShopChange &change);

/// The shop's time zone from the system's database.
std::shared_ptr<const TimeZone> shopZone(const ShopFacts &facts);

Json shopJson(const ShopFacts &facts);

/// Sets the demo shop's facts (a Karnataka store with a valid GSTIN, prefix "TW").
void seedDemoShopFacts(Database &db);

} // namespace tillwise
