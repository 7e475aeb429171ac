#include "idempotency.h"

#include "store.h"

namespace tillwise {

bool isValidIdempotencyKey(const std::string &key)
{
    if (key.empty() || key.size() > 255)
        return false;
    for (unsigned char c : key) {
        if (c < 0x21 || c > 0x7e)
            return false;
    }
    return true;
}

std::optional<StoredAnswer> storedAnswer(Database &db, const IdempotentRequest &request,
                                         std::int64_t now)
{
    auto st = db.prepare("SELECT request_digest, status, body FROM idempotency_keys"
                         " WHERE user_id = ? AND idempotency_key = ? AND created_at > ?");
    st.with(request.userId, request.key, now - kIdempotencyKeepSeconds);
    if (!st.step())
        return std::nullopt;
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
    auto st = db.prepare("INSERT INTO idempotency_keys"
                         " (user_id, idempotency_key, request_digest, status, body, created_at)"
                         " VALUES (?, ?, ?, ?, ?, ?)");
    st.with(request.userId, request.key, request.digest, answer.status, answer.body, now);
    st.run();
}

} // namespace tillwise
