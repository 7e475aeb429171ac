#pragma once

// Closing the day: shifts of the tills' drawers, the X and Z reports of the business day, and
// the dashboard's figures.

#include "store.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tillwise {

/// The largest float, cash movement or count of a drawer: the largest amount the wire writes
/// (seven digits of rupees), so a count of absurdly many notes is refused rather than booked.
inline constexpr std::int64_t kMaxDrawerPaise = 9'999'999'99;

/// One bill, return or cancelled draft as the day's reports count it.
struct DayEntry
{
    const char *kind; // bill, return, cancel
    std::int64_t saleId = 0;
    std::optional<std::int64_t> creditNoteId;
    std::int64_t at = 0; // the server's clock
    std::int64_t userId = 0;  // 0: nobody signed in (the demo's own sales)
    std::int64_t shiftId = 0; // 0: made without a till that keeps shifts
    std::int64_t totalPaise = 0;
};

void enterDay(Database &db, const DayEntry &entry);

/// The open shift of the till, if it has one; on PostgreSQL its row is held (shared) until the
/// transaction ends, so the shift cannot close under a sale being filed in it.
std::optional<std::int64_t> openShiftOf(Database &db, const std::string &till);
/// As openShiftOf(), but a till without an open shift is refused: 409 "no_open_shift".
std::int64_t shiftOfTill(Database &db, const std::string &till);

/// The drawer as counted at the close: notes by face value, and the coins as one amount.
struct CashCount
{
    Json detail;              // as sent, normalised: every denomination with its count
    std::int64_t totalPaise = 0;
};

Json openShift(Database &db, const std::string &till, std::int64_t floatPaise, const Actor &actor);
Json shiftCash(Database &db, const std::string &till, const std::string &kind,
               std::int64_t amountPaise, const std::string &reason, const Actor &actor);
/// The open shift of the till with its figures so far; 404 "no_open_shift" without one.
Json currentShift(Database &db, const std::string &till, std::int64_t now);
/// Closes the shift and answers its report (JSON text), which is kept as issued. Only the
/// cashier who opened it, or a manager, may close it (403 "forbidden").
std::string closeShift(Database &db, const std::string &till, const CashCount &counted,
                       const Actor &actor);

/// The business day so far; changes nothing.
Json xReport(Database &db, std::int64_t now);
/// Closes the business day under the next Z number and answers its report (JSON text), kept as
/// issued. A manager's, or a cashier's with an approval (403 "forbidden" otherwise); 409
/// "day_closed" when today's business day is already closed.
std::string zReport(Database &db, const Actor &actor);
/// A Z report as it was issued; 404 "not_found" for a number never issued.
std::string storedZReport(Database &db, std::int64_t zNo);

/// The dashboard's figures at `now` on the shop's calendar.
Json summary(Database &db, std::int64_t now);

} // namespace tillwise
