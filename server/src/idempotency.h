#pragma once

#include "database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tillwise {

/// How long the answer to an Idempotency-Key is kept: a till repeats an action within minutes.
inline constexpr std::int64_t kIdempotencyKeepSeconds = 24 * 3600;

/// An answer as it went out, to be sent again for the same key.
struct StoredAnswer
{
    int status = 0;
    std::string body;
};

/// One keyed request of one cashier. `digest` identifies the request itself (method, target and
/// body), so a key sent again with a different request is told apart from a repeat.
struct IdempotentRequest
{
    std::int64_t userId = 0;
    std::string key;
    std::string digest;
};

/// False for a key no client of ours would send: empty, over 255 characters or not printable.
bool isValidIdempotencyKey(const std::string &key);

/// Must run inside the transaction that then does the action, before it. Takes the key for this
/// request and returns nothing, or returns the stored answer of a repeat; throws ApiError 422
/// when the key was used for a different request. An expired key counts as new. The key's row
/// stays locked until the transaction ends, so a repeat that reaches another server at the same
/// moment waits for this one and then gets its answer.
std::optional<StoredAnswer> takeKey(Database &db, const IdempotentRequest &request,
                                    std::int64_t now);

/// Records the answer in the same transaction as the action, so one is never kept without the
/// other. Also drops answers older than the keeping time.
void storeAnswer(Database &db, const IdempotentRequest &request, const StoredAnswer &answer,
                 std::int64_t now);

} // namespace tillwise
