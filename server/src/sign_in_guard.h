#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tillwise {

/// Slows down password guessing: after 5 failed sign-ins for one contact, or from one address,
/// within 10 minutes, further attempts are refused until the oldest of them is 10 minutes old.
/// Kept in memory: a restart forgets it, which costs a guesser far more time than it gains.
class SignInGuard
{
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kMaxFailures = 5;
    static constexpr std::chrono::minutes kWindow{10};

    /// Whole minutes (at least 1) until attempts for this contact and address are heard again;
    /// nothing when they may try now.
    std::optional<int> blockedMinutes(const std::string &contact, const std::string &address,
                                      Clock::time_point now);
    void recordFailure(const std::string &contact, const std::string &address,
                       Clock::time_point now);
    /// A correct password clears the contact's count; the address keeps its own.
    void recordSuccess(const std::string &contact);

private:
    using Failures = std::deque<Clock::time_point>;
    std::optional<Clock::duration> waitFor(std::unordered_map<std::string, Failures> &map,
                                           const std::string &key, Clock::time_point now);
    void forgetOld(Clock::time_point now);

    std::mutex m_mutex;
    std::unordered_map<std::string, Failures> m_byContact;
    std::unordered_map<std::string, Failures> m_byAddress;
    Clock::time_point m_lastSweep{};
};

} // namespace tillwise
