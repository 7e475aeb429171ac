/*
 * Gives a repeated request its first answer again instead of letting it act twice. Inside one
 * transaction takeKey claims a row, the caller acts if nothing came back, and storeAnswer
 * completes that row. Both functions work out the same expiry cutoff from the time they are given.
 */
#include "idempotency.h"

#include "store.h"

namespace tillwise {

bool isValidIdempotencyKey(const std::string &key)
{
    if (key.empty() || key.size() > 255)
        return false;
    // Printable ASCII without the space, so the bytes of a multi-byte UTF-8 character are refused
    // too.
    for (unsigned char c : key) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

std::optional<StoredAnswer> takeKey(Database &db, const IdempotentRequest &request,
                                    std::int64_t now)
{
    const std::int64_t expired = now - kIdempotencyKeepSeconds;
    // A new key, or one whose answer has expired, is taken with an empty answer that the same
    // transaction fills in; a live one is left as it is.
    auto take = db.prepare(
        "INSERT INTO idempotency_keys"
        " (user_id, idempotency_key, request_digest, status, body, created_at)"
        " VALUES (?, ?, ?, 0, '', ?) ON CONFLICT (user_id, idempotency_key) DO UPDATE"
        " SET request_digest = excluded.request_digest, status = 0, body = '',"
        " created_at = excluded.created_at WHERE idempotency_keys.created_at <= ? RETURNING 1");
    take.with(request.userId, request.key, request.digest, now, expired);
    // RETURNING gives a row only if the insert or the update happened. A live key fails the WHERE,
    // gives none and falls through to the lookup.
    if (take.firstInteger())
        return std::nullopt;
    auto st = db.prepare("SELECT request_digest, status, body FROM idempotency_keys"
                         " WHERE user_id = ? AND idempotency_key = ?");
    st.with(request.userId, request.key);
    if (!st.step())
        throw std::logic_error("an Idempotency-Key was neither taken nor found");
    if (st.text(0) != request.digest)
        throw ApiError(422, "idempotency_key_reused",
                       "this Idempotency-Key was already used for a different request");
    return StoredAnswer{static_cast<int>(st.integer(1)), st.text(2)};
}

void storeAnswer(Database &db, const IdempotentRequest &request, const StoredAnswer &answer,
                 std::int64_t now)
{
    auto expired = db.prepare("DELETE FROM idempotency_keys WHERE created_at <= ?");
    expired.with(now - kIdempotencyKeepSeconds);
    expired.run();
    // Relies on the row from takeKey; without it this matches nothing. Given the same `now`, the
    // delete above spares that row, as its created_at lies past the cutoff.
    auto st = db.prepare("UPDATE idempotency_keys SET status = ?, body = ?"
                         " WHERE user_id = ? AND idempotency_key = ?");
    st.with(answer.status, answer.body, request.userId, request.key);
    st.run();
}

} // namespace tillwise
